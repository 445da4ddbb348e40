#include "app/list_command.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "app/info_command.h"
#include "app/printable_text.h"
#include "core/art.h"
#include "machine/machine.h"
#include "program/art_file.h"
#include "program/program.h"

namespace {

std::uint64_t pack_file_size(Machine& machine, const PackFile& file) {
    std::uint8_t error = 0;
    const std::unique_ptr<PackReader> reader = machine.pack_source().open(file, error);
    return reader ? reader->size() : 0;
}

// Columns a UTF-8 text takes: one a character.
std::size_t shown_width(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The fields of a file as the text lines show them.
std::array<std::string, 9> text_fields(const ListedFile& file) {
    const SauceRecord& r = file.record;
    return {file.alias,
            printable_text(file.name),
            std::to_string(file.size),
            file.kind,
            std::to_string(file.width) + "x" + std::to_string(file.height),
            r.present ? cp437_text(r.title) : std::string(),
            r.present ? cp437_text(r.author) : std::string(),
            r.present ? cp437_text(r.group) : std::string(),
            r.present ? cp437_text(sauce_date_text(r.date)) : std::string()};
}

// Size is the one field aligned to the right.
constexpr std::size_t SIZE_FIELD = 2;
constexpr std::size_t COLUMN_GAP = 2;

}  // namespace

std::vector<ListedFile> list_catalogue(Machine& machine, Program& program) {
    program.empty_catalogue();
    program.scan_catalogue();
    std::vector<ListedFile> files;
    for (const CatalogueEntry& entry : program.catalogue) {
        ListedFile file;
        file.alias = entry.name;
        const PackFile pack_file = machine.pack_file_for(file.alias);
        file.name = pack_file.name;
        file.path = pack_file.path.empty() ? pack_file.name : pack_file.path;
        file.size = pack_file_size(machine, pack_file);
        // Each file read once, as the viewer draws it.
        const Art art = read_art_file(machine, file.alias);
        file.record = art.sauce;
        file.kind = std::string(format_properties(art.format).name);
        file.width = art.width;
        file.height = art.height;
        files.push_back(std::move(file));
    }
    return files;
}

std::string list_text(const std::vector<ListedFile>& files) {
    std::vector<std::array<std::string, 9>> rows;
    std::array<std::size_t, 9> widths{};
    for (const ListedFile& file : files) {
        rows.push_back(text_fields(file));
        for (std::size_t k = 0; k < widths.size(); ++k) {
            widths[k] = std::max(widths[k], shown_width(rows.back()[k]));
        }
    }
    std::string out;
    for (const std::array<std::string, 9>& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            const std::string padding(widths[k] - shown_width(row[k]), ' ');
            line += k == SIZE_FIELD ? padding + row[k] : row[k] + padding;
            line += std::string(COLUMN_GAP, ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

nlohmann::ordered_json listed_file_json(const ListedFile& file) {
    const SauceRecord& r = file.record;
    nlohmann::ordered_json entry;
    entry["alias"] = file.alias;
    entry["name"] = file.name;
    entry["path"] = file.path;
    entry["size"] = file.size;
    entry["kind"] = file.kind;
    entry["width"] = file.width;
    entry["height"] = file.height;
    entry["sauce"] = r.present;
    entry["title"] = r.present ? nlohmann::ordered_json(cp437_text(r.title)) : nullptr;
    entry["author"] = r.present ? nlohmann::ordered_json(cp437_text(r.author)) : nullptr;
    entry["group"] = r.present ? nlohmann::ordered_json(cp437_text(r.group)) : nullptr;
    entry["date"] = r.present ? nlohmann::ordered_json(cp437_text(sauce_date_text(r.date))) : nullptr;
    nlohmann::ordered_json comments = nlohmann::ordered_json::array();
    for (const std::string& line : r.comments) {
        comments.push_back(cp437_text(line));
    }
    entry["comments"] = r.present ? comments : nullptr;
    return entry;
}

std::string list_json(const std::vector<ListedFile>& files) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ListedFile& file : files) {
        list.push_back(listed_file_json(file));
    }
    // A host file name need not be UTF-8: what is not becomes U+FFFD rather than an error.
    return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
