// packview --list as a user and a script run it: the catalogue the menu holds, in its order and
// with its aliases, each file's size, kind, extent and SAUCE fields, as text and as JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "archive_support.h"
#include "art_fixtures.h"
#include "program/menu.h"
#include "test_support.h"

namespace {

using namespace art_fixtures;
using test_support::run_packview;
using test_support::TempDir;

SauceFields city_fields() {
    SauceFields f;
    f.title = "Night City";
    f.author = "Drawer";
    f.group = "Crew";
    f.date = "20261231";
    return f;
}

// A pack of several kinds of art, two of them with names that are no 8.3 names, and a file that
// is no art.
struct ArtPack {
    std::vector<std::pair<std::string, std::string>> files = {
        {"numpad_mappings.ans", with_sauce("\x1b[1;31mred\r\nsecond\r\n", city_fields())},
        {"ROWS.BIN", cells(std::string(80, 'a'), 0x1F) + cells(std::string(80, 'b'), 0x2E) + cells(std::string(80, 'c'), 0x07)},
        {"wide.xb", xbin_header(100, 2, 0, 0) + cells(std::string(200, 'x'), 0x4F)},
        {"Long Name.ans", "plain"},
        {"notes.md", "no art"},
    };
    void write_to(const TempDir& folder) const {
        for (const auto& [name, bytes] : files) {
            folder.write(name, bytes);
        }
    }
};

nlohmann::json list_json(const std::string& pack, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"--list", pack, "--json"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const test_support::RunResult run = run_packview(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return nlohmann::json::parse(run.out);
}

// The menu's names as a headless run shows them, page by page.
std::vector<std::string> menu_names(const std::string& pack) {
    TempDir shots;
    const test_support::RunResult run =
        run_packview({"--headless", "--keys", "snap", "--snapshots", shots.path().string(), pack});
    EXPECT_EQ(run.status, 124) << run.err;
    const test_support::Snapshot menu = test_support::read_snapshot(shots / "0001.json");
    std::vector<std::string> names;
    for (int row = 0; row < LIST_ROWS; ++row) {
        std::string name = menu.characters(NAME_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW + row, 12);
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(ListCommandTest, JsonHoldsEachFileOfTheMenu) {
    TempDir folder;
    ArtPack().write_to(folder);
    const nlohmann::json list = list_json(folder.path().string());
    const nlohmann::json expected = nlohmann::json::parse(R"([
      {"alias": "LONGNA~1.ANS", "name": "Long Name.ans", "path": "Long Name.ans", "size": 5, "kind": "ANSI text", "width": 80, "height": 1,
       "sauce": false, "title": null, "author": null, "group": null, "date": null, "comments": null},
      {"alias": "NUMPAD~1.ANS", "name": "numpad_mappings.ans", "path": "numpad_mappings.ans", "size": 149, "kind": "ANSI text", "width": 80,
       "height": 3, "sauce": true, "title": "Night City", "author": "Drawer", "group": "Crew", "date": "2026-12-31", "comments": []},
      {"alias": "ROWS.BIN", "name": "ROWS.BIN", "path": "ROWS.BIN", "size": 480, "kind": "BinaryText", "width": 80, "height": 3,
       "sauce": false, "title": null, "author": null, "group": null, "date": null, "comments": null},
      {"alias": "WIDE.XB", "name": "wide.xb", "path": "wide.xb", "size": 411, "kind": "XBin", "width": 100, "height": 2,
       "sauce": false, "title": null, "author": null, "group": null, "date": null, "comments": null}
    ])");
    EXPECT_EQ(list, expected) << list.dump(2);
    std::vector<std::string> aliases;
    for (const nlohmann::json& file : list) {
        aliases.push_back(file["alias"]);
    }
    EXPECT_EQ(aliases, menu_names(folder.path().string()));
}

// One line a file, the fields in columns: what an alias stands for, read at a glance.
TEST(ListCommandTest, TextIsOneFileALine) {
    TempDir folder;
    ArtPack().write_to(folder);
    const test_support::RunResult run = run_packview({"--list", folder.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "LONGNA~1.ANS  Long Name.ans          5  ANSI text   80x1\n"
              "NUMPAD~1.ANS  numpad_mappings.ans  149  ANSI text   80x3   Night City  Drawer  Crew  2026-12-31\n"
              "ROWS.BIN      ROWS.BIN             480  BinaryText  80x3\n"
              "WIDE.XB       wide.xb              411  XBin        100x2\n");
}

// An archive lists as the menu lists it: members of one name in different folders get aliases,
// --match chooses, and a match that chooses nothing is refused.
TEST(ListCommandTest, ArchivesAndMatchesListAsTheMenuDoes) {
    TempDir holder;
    archive_support::write_archive(holder / "pack.zip", archive_support::Format::zip,
                                   {{"one/ART.ANS", "first"}, {"two/ART.ANS", "second one"}, {"b/numpad_mappings.ans", "n"}});
    const std::string pack = (holder / "pack.zip").string();
    const nlohmann::json list = list_json(pack);
    ASSERT_EQ(list.size(), 3u) << list.dump(2);
    std::vector<std::string> aliases;
    for (const nlohmann::json& file : list) {
        aliases.push_back(file["alias"]);
    }
    EXPECT_EQ(aliases, (std::vector<std::string>{"ART.ANS", "ART~1.ANS", "NUMPAD~1.ANS"}));
    EXPECT_EQ(aliases, menu_names(pack));
    EXPECT_EQ(list[1]["name"], "ART.ANS");
    EXPECT_EQ(list[0]["size"].get<int>() + list[1]["size"].get<int>(), 15);

    const nlohmann::json chosen = list_json(pack, {"--match", "numpad_mappings.ans"});
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]["alias"], "NUMPAD~1.ANS");
    const test_support::RunResult none = run_packview({"--list", pack, "--match", "*.XYZ"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "packview: --match '*.XYZ' chooses no file in " + pack + "\n");
}

// A pack without art lists nothing and says so; names that hold controls are printable in the
// text and escaped in the JSON; the current folder is the pack when none is given.
TEST(ListCommandTest, EmptyPacksHostileNamesAndTheCurrentFolder) {
    TempDir empty;
    empty.write("notes.md", "no art");
    const test_support::RunResult nothing = run_packview({"--list", "--json"}, empty.path());
    EXPECT_EQ(nothing.status, 0);
    EXPECT_EQ(nlohmann::json::parse(nothing.out), nlohmann::json::array());
    EXPECT_EQ(nothing.err.rfind("packview: no art files in the current folder (it looks for *.LIT, ", 0), 0u) << nothing.err;

    TempDir hostile;
    hostile.write("evil\x1b]0;PWNED\x07.ans", "art");
    const test_support::RunResult text = run_packview({"--list"}, hostile.path());
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "EVIL__~1.ANS  evil?]0;PWNED?.ans  3  ANSI text  80x1\n");
    const test_support::RunResult json = run_packview({"--list", "--json"}, hostile.path());
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.find('\x1b'), std::string::npos) << json.out;
    EXPECT_EQ(nlohmann::json::parse(json.out)[0]["name"], "evil\x1b]0;PWNED\x07.ans");

    // Overrides and isolates of text direction would show the name reordered: "?" as controls are.
    TempDir reordering;
    reordering.write("a\xe2\x80\xae" "SNA.exe\xe2\x81\xa6" "b\xe2\x80\xaa.ans", "art");
    const test_support::RunResult bidi = run_packview({"--list"}, reordering.path());
    ASSERT_EQ(bidi.status, 0) << bidi.err;
    EXPECT_EQ(bidi.out, "A___SN~1.ANS  a?SNA.exe?b?.ans  3  ANSI text  80x1\n");
}

// A folder without LIT files of its own is read as an archive is: its sub-folders' files too
// (hidden ones and linked folders left out), --match choosing by the path in the pack as well.
// A folder with LIT files is the pack the program knows: those alone.
TEST(ListCommandTest, FolderPacksAreReadAsArchivesAre) {
    TempDir pack;
    pack.make_directory("group1");
    pack.make_directory("group2");
    pack.make_directory("group2/deeper");
    pack.make_directory(".hidden");
    pack.write("group1/A.ANS", "a");
    pack.write("group2/deeper/B.ANS", "b");
    pack.write(".hidden/H.ANS", "h");
    pack.write("README.TXT", "r");
    TempDir elsewhere;
    elsewhere.write("OUT.ANS", "outside");
    std::filesystem::create_symlink(elsewhere.path(), pack / "linked");
    const auto names = [](const std::string& out) {
        std::vector<std::string> found;
        for (std::size_t start = 0; start < out.size();) {
            const std::size_t end = out.find('\n', start);
            found.push_back(out.substr(start, out.find(' ', start) - start));
            start = end == std::string::npos ? out.size() : end + 1;
        }
        return found;
    };
    const test_support::RunResult all = run_packview({"--list", pack.path().string()});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(names(all.out), (std::vector<std::string>{"A.ANS", "B.ANS", "README.TXT"}));
    const nlohmann::json listed = list_json(pack.path().string());
    std::vector<std::string> paths;
    for (const nlohmann::json& file : listed) {
        paths.push_back(file["path"]);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"group1/A.ANS", "group2/deeper/B.ANS", "README.TXT"}));
    const test_support::RunResult chosen = run_packview({"--list", pack.path().string(), "--match", "group2/*"});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(names(chosen.out), std::vector<std::string>{"B.ANS"});

    pack.write("TOP.LIT", "lit");
    const test_support::RunResult lit = run_packview({"--list", pack.path().string()});
    ASSERT_EQ(lit.status, 0) << lit.err;
    EXPECT_EQ(names(lit.out), std::vector<std::string>{"TOP.LIT"});
}

// Past the menu's 400 entries, the files left out are said, in --list and after the viewer.
TEST(ListCommandTest, FilesBeyondTheMenuAreSaid) {
    TempDir pack;
    for (int i = 0; i < 403; ++i) {
        pack.write("F" + std::to_string(i) + ".ANS", "x");
    }
    const test_support::RunResult list = run_packview({"--list", pack.path().string()});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 400);
    EXPECT_EQ(list.err, "packview: " + pack.path().string() + ": left out 3 files (the menu holds 400)\n");
    TempDir shots;
    const test_support::RunResult viewer =
        run_packview({"--headless", "--keys", "esc", "--snapshots", shots.path().string(), pack.path().string()});
    EXPECT_NE(viewer.err.find("packview: " + pack.path().string() + ": left out 3 files (the menu holds 400)\n"), std::string::npos)
        << viewer.err;
}

TEST(ListCommandTest, UsageErrors) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--list", "a", "b"}, "--list takes one pack ('a', 'b' given)"},
        {{"--list", "--to", "png"}, "--to does nothing with --list"},
        {{"--list", "--headless"}, "--list and --headless cannot be used together"},
        {{"--json"}, "--json needs --info or --list"},
    };
    for (const auto& c : cases) {
        const test_support::RunResult run = run_packview(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "packview: " + c.message + "; try 'packview --help'\n");
    }
}

}  // namespace
