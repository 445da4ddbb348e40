// What `packview --render PACK... -o DIR/` renders: the art files of folders (at any depth),
// archives (every member, its folders kept) and files named alone, each with the path its output
// takes inside DIR: its own path there with the kind's extension added (CAT.ANS -> CAT.ANS.png).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/archive_members.h"

struct BatchItem {
    std::string label;        // how messages name it: the file's path, or ARCHIVE:MEMBER
    std::string output_name;  // its output inside DIR, a relative path of plain folder names
    std::string host_path;    // the file to read; empty for an archive member
    std::string archive;      // the archive it is a member of, else empty
    std::size_t member = 0;   // an archive member's place among the archive's regular members
    std::size_t listing = 0;  // an archive member's archive among the listing's archives
    std::uint64_t size = 0;   // its bytes, as listed
};

// A pack that could not be listed (an unreadable folder, a broken archive), with the reason.
struct BatchListingFailure {
    std::string label;
    std::string reason;
};

struct BatchListing {
    std::vector<BatchItem> items;  // in the order listed: each operand's by output name
    std::vector<BatchListingFailure> failures;
    std::vector<ArchiveMembers> archives;  // each archive operand's members as listed
};

// Whether a name has the extension of one of the kinds of art file (LIT, ANS, ASC, ICE, DIZ,
// NFO, TXT, BIN, XB, PCB, ADF, IDF, AVT, TND), case ignored.
bool has_art_extension(std::string_view name);

// A member's path inside an archive as a relative path of plain folder names: empty, "." and
// ".." parts and a leading "/" are dropped, so that no member's output lands outside DIR.
// Empty when nothing is left.
std::string contained_path(std::string_view member_path);

// The inputs of the operands: a folder gives its art files (hidden files and folders left out,
// linked folders not followed), a regular file with an art extension itself, any other file the
// members of the archive it is. `extension` (png, bin or utf8) is added to each output name. Two inputs
// whose outputs would have one name, or where one's output would be a folder of the other's: the
// later one is a failure, decided here, before anything is rendered.
BatchListing list_batch_inputs(const std::vector<std::string>& operands, std::string_view extension);
