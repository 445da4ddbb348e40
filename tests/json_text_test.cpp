// The JSON the list writes by hand is the JSON a library's dump of the same values gives, byte
// for byte: strings with every kind of escape and of broken UTF-8, and whole lists.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/json_text.h"
#include "app/list_command.h"
#include "core/sauce_record.h"

namespace {

std::string reference_string(const std::string& text) {
    return nlohmann::ordered_json(text).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string written_string(const std::string& text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

TEST(JsonTextTest, StringsAreWrittenAsTheLibraryDumpsThem) {
    const std::vector<std::string> cases = {
        "", "plain", "quote \" backslash \\ slash /", std::string("\0\x01\x08\t\n\x0b\x0c\r\x1f\x7f", 10),
        "caf\xC3\xA9 \xE2\x96\x91 \xF0\x9F\x98\x80",  // well-formed: kept as they are
        "\x80", "\xFF", "\xC0\xAF", "\xC1\xBF", "\xC2", "\xC2z", "\xE0\x80\x80", "\xE0\xA0", "\xED\xA0\x80",
        "\xED\x9F\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF5\x80", "\xE2\x96",
        "\xE2\x96\xC3\xA9", "a\xF0\x9F\x98", "\xF0\x9F\x98\"", "\xC3\xC3\xA9"};
    for (const std::string& text : cases) {
        EXPECT_EQ(written_string(text), reference_string(text)) << nlohmann::json(written_string(text)).dump();
    }
    // Random bytes, weighted towards the bytes of multi-byte sequences.
    std::mt19937 random(31);
    const std::string alphabet = "a\"\\\n\x01\x80\x9F\xA0\xBF\xC2\xDF\xE0\xED\xEF\xF0\xF4\xF5\xFF";
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 9, ' ');
        for (char& c : text) {
            c = random() % 3 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        }
        ASSERT_EQ(written_string(text), reference_string(text)) << nlohmann::json(written_string(text)).dump();
    }
}

// The list as the library dumps the objects the site writes of each file.
std::string reference_list(const std::vector<ListedFile>& files) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ListedFile& file : files) {
        list.push_back(listed_file_json(file));
    }
    return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

TEST(JsonTextTest, ListsAreWrittenAsTheLibraryDumpsThem) {
    ListedFile bare;
    bare.alias = "LONGNA~1.ANS";
    bare.name = "Long \"Name\"\x01\xFF.ans";
    bare.path = "a/b/Long.ans";
    bare.size = 18446744073709551615u;
    bare.kind = "ANSI text";
    bare.width = 80;
    bare.height = 1500;
    ListedFile recorded = bare;
    recorded.record.present = true;
    recorded.record.title = "Night \xB0\xB1\xB2 City";
    recorded.record.author = "Drawer";
    recorded.record.group = "";
    recorded.record.date = "20261231";
    ListedFile commented = recorded;
    commented.record.comments = {"first line", "", "\x1b[31m \\ \""};
    ListedFile one_comment = recorded;
    one_comment.record.comments = {"only"};
    for (const std::vector<ListedFile>& files : std::vector<std::vector<ListedFile>>{
             {}, {bare}, {recorded}, {commented}, {one_comment}, {bare, recorded, commented, one_comment}}) {
        EXPECT_EQ(list_json(files), reference_list(files)) << list_json(files);
    }
}

}  // namespace
