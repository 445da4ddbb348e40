// What an archive holds, found by reading it through once: its regular members with their base
// names, sizes and last bytes, and what was left out. Every byte the reading decodes is counted,
// so that neither its time nor its memory grows without end however the archive is made.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/archive_reading.h"

inline constexpr std::uint64_t MEBIBYTE = std::uint64_t{1} << 20;

struct ArchiveLimits {
    // What an archive may decode to in all: its members, skipped or read, and the headers its
    // compression wraps. So also the largest member. The slowest of libarchive's decoders (PPMd)
    // took 3.4 s for this much where it was measured; deflate, LZMA and bzip2 under a second.
    std::uint64_t decoded_bytes = 256 * MEBIBYTE;
    // The memory the reading may take beyond the program's own: the decoders' dictionaries,
    // windows and models. It holds the largest dictionary an archiver makes by default (64 MiB,
    // at its highest setting); libarchive's working buffers come on top.
    std::uint64_t memory_bytes = 64 * MEBIBYTE;
    // Processor time for the whole reading, for work that produces no bytes to count.
    unsigned processor_seconds = 20;
    // The reading runs in a child process with its address space limited to what it holds at the
    // start plus memory_bytes. Off, it runs in this process, bounded by decoded_bytes alone (for
    // the fuzz targets, whose memory the fuzzer bounds).
    bool isolated = true;
};

// The most of a member's name that is kept: longer names keep their first bytes and their
// extension. Host file names are at most 255 bytes; archives can hold any length.
inline constexpr std::size_t NAME_BYTES_KEPT = 1024;
// The most regular members an archive may hold, and entries of any kind.
inline constexpr std::size_t MEMBERS_MAX = 16384;
inline constexpr std::size_t ENTRIES_MAX = 65536;
// The end of each member is kept from the listing, so that the reads of its metadata at the end
// (the record's last 128 bytes at start-up; before each viewing the whole tail a SAUCE record can
// reach: the record, "COMNT", 255 comment lines of 64 bytes and the end-of-file character) are
// served without decompressing the member up to there again. The whole tail is kept for members
// as far as TAIL_BUDGET_BYTES goes, the last 128 bytes for the rest.
inline constexpr std::size_t SHORT_TAIL_BYTES = 128;
inline constexpr std::size_t LONG_TAIL_BYTES = 128 + 5 + 255 * 64 + 1;
inline constexpr std::size_t TAIL_BUDGET_BYTES = 8 << 20;

struct ListedMember {
    std::string name;            // the base name, at most NAME_BYTES_KEPT bytes
    std::uint64_t header = 0;    // its place among the archive's entries, from 0
    std::uint64_t size = 0;
    std::vector<std::uint8_t> tail;  // its last bytes
    std::string path;            // its path in the archive, at most PATH_BYTES_KEPT bytes
};

// The most of a member's path that is kept: a longer path is kept as its base name.
inline constexpr std::size_t PATH_BYTES_KEPT = 4096;
// The members left out for a reason of their own that are named one by one; the further ones
// are counted.
inline constexpr std::size_t BAD_MEMBERS_NAMED = 64;
// The most bytes of the reason libarchive gives that are kept.
inline constexpr std::size_t REASON_BYTES_KEPT = 512;

// A member that could not be read, and why ("encrypted", "64 GiB (limit 256 MiB)", the decoder's
// words).
struct BadMember {
    std::string name;
    std::string reason;
};

// Entries that are not listed as files.
struct LeftOut {
    std::uint64_t hidden = 0;    // names starting with '.', as a folder hides them
    std::uint64_t nameless = 0;  // no name after the last folder
    std::uint64_t links = 0;     // symbolic and hard links
    std::uint64_t special = 0;   // devices, FIFOs, sockets
    std::vector<BadMember> bad;  // at most BAD_MEMBERS_NAMED
    std::uint64_t bad_unnamed = 0;  // bad members past those
    // Where the reading ended before the archive's end, and why ("damaged after A.ANS: Truncated
    // ZIP file data"); or where headers were damaged and passed over. "" when it read through.
    std::string damage;
};

struct ArchiveListing {
    enum class Outcome { listed, not_an_archive, refused };
    Outcome outcome = Outcome::refused;
    std::string reason;  // why it was refused: one printable line
    std::vector<ListedMember> members;
    LeftOut left_out;
};

// What is said of a reading that ended before the archive's end: in the member `name`, left out
// with what follows it; or between members, after `last`, the last member listed ("" for none).
std::string stopped_in_member(const std::string& name, const std::string& reason);
std::string stopped_after_member(const std::string& last, const std::string& reason);

// Reads the archive through once, handing each regular member to `member` as it is read; the
// listing returned holds no members. A member that cannot be read (encrypted, over the bounds,
// failing in its decoder) is left out with its reason and the reading goes on; a damaged header
// is passed over; where the archive ends early (truncated, corrupt, past the bounds) the members
// before are kept and the damage is said. Refused when the archive holds nothing that can be read
// and something could not be.
ArchiveListing list_archive(const ArchiveLibrary& library, const std::shared_ptr<ArchiveFile>& file,
                            const ArchiveLimits& limits, const std::function<void(ListedMember&&)>& member);
// The same, in this process, with the members in the listing.
ArchiveListing list_archive_members_here(const ArchiveLibrary& library, const std::shared_ptr<ArchiveFile>& file,
                                         const ArchiveLimits& limits);

// The base name of a member's path, shortened to NAME_BYTES_KEPT; "" when it has none.
std::string member_base_name(std::string_view path);
bool is_regular_member(const ArchiveLibrary& library, archive_entry* entry);
// A member's path as a listing keeps it: whole up to PATH_BYTES_KEPT, else its base name.
std::string kept_member_path(const std::string& path);
// Whether a member's path has a part (its name or a folder) starting with '.', as hidden host
// files and folders do.
bool is_hidden_path(std::string_view path);

// "4200 MiB", "64 GiB", "900 bytes".
std::string size_text(std::uint64_t bytes);

// "left out 3 members: 2 hidden (names starting with "."), 1 link", then a line for each bad
// member ("left out SECRET.ANS: encrypted") and the damage; "" when nothing was left out.
std::string left_out_text(const LeftOut& left_out);
