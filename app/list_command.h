// packview --list: the pack's catalogue as the menu holds it, one file a line, or as JSON.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/sauce_record.h"

class Machine;
class Program;

// One file of the catalogue: its name in the menu, what it stands for, and what it holds.
struct ListedFile {
    std::string alias;       // the 8.3 name the menu shows
    std::string name;        // the host file name or archive member's base name
    std::string path;        // where it is in the pack ("group1/X.ANS"), its name at the top
    std::uint64_t size = 0;  // bytes
    std::string kind;        // the format it is drawn as: "ANSI text", "BinaryText", "XBin", ...
    int width = 0;           // columns and rows the viewer draws (rows: at most the page's)
    int height = 0;
    SauceRecord record;
};

// The catalogue of the program's pack (the menu's files, in its order, with the --match set),
// each file read once, as the viewer reads it, on the machine with no host; a failed file
// operation stops it with ProgramExit, as in the viewer.
std::vector<ListedFile> list_catalogue(Machine& machine, Program& program);

// One line a file: alias, name, size, kind, width x height, title, author, group, date, in
// columns; names and fields in their printable form.
std::string list_text(const std::vector<ListedFile>& files);
// One JSON array of objects with those fields, the path in the pack and the record's comment
// lines (title, author, group, date and comments null without a SAUCE record).
std::string list_json(const std::vector<ListedFile>& files);
// One file's object of that array.
nlohmann::ordered_json listed_file_json(const ListedFile& file);
