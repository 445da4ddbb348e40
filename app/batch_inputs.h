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
    std::size_t index = 0;    // its place in the listing
};

// A pack that could not be listed (an unreadable folder, a broken archive), with the reason.
struct BatchListingFailure {
    std::string label;
    std::string reason;
};

// The listing keeps per file only a small entry and its name, and makes an item's strings when it
// is asked for one, so that a batch of many files holds little for each.
struct BatchListing {
    std::size_t size() const { return entries.size(); }
    BatchItem item(std::size_t index) const;  // index below size(), in the order listed
    // Without making the item's strings: an archive member's archive among `archives`, or NO_ARCHIVE
    // for a host file; its place among that archive's members; its bytes as listed.
    static constexpr std::uint32_t NO_ARCHIVE = UINT32_MAX;
    std::uint32_t archive_of(std::size_t index) const { return entries[index].archive; }
    std::size_t member_of(std::size_t index) const { return entries[index].member; }
    std::uint64_t size_of(std::size_t index) const { return entries[index].size; }

    std::vector<BatchListingFailure> failures;
    std::vector<ArchiveMembers> archives;  // each archive operand's members as listed

    // What an item is made of: each operand's files by output name, in the operands' order.
    enum class Kind : std::uint8_t { folder_file, lone_file, member };
    struct Entry {
        std::uint64_t size = 0;
        std::size_t name_at = 0;  // its name in `names`: the path inside its folder, the lone file's
        std::uint32_t name_size = 0;  // name, or the member's contained path (the output's, less the extension)
        std::uint32_t operand = 0;    // in `operands`
        std::uint32_t archive = NO_ARCHIVE;
        std::uint32_t member = 0;
        Kind kind = Kind::folder_file;
    };
    std::vector<Entry> entries;
    std::string names;
    std::vector<std::string> operands;
    std::string extension;
    std::string_view name_of(std::size_t index) const { return std::string_view(names).substr(entries[index].name_at, entries[index].name_size); }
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

// `more`'s items after those of `listing` (of the same extension), their failures and archives
// with them; no clash between the two is looked for (their outputs go to places of their own).
void append_listing(BatchListing& listing, BatchListing&& more);
