// The regular members of an archive for batch rendering, through the pack's own reader of
// archives (machine/archive_listing.h: the same formats, bounds and names as the viewer's): first
// their list, read in a child process within the bounds, then their bytes, one member after
// another, as an archive reads front to back.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/archive_listing.h"

// The most bytes of one member that are read into memory to be rendered.
inline constexpr std::uint64_t ARCHIVE_MEMBER_BYTES_MAX = std::uint64_t{64} << 20;

struct ArchiveMember {
    std::string path;          // as the archive names it, in UTF-8 where it says so
    std::uint64_t size = 0;    // its bytes
    std::uint64_t header = 0;  // its place among the archive's entries
};

// The file an archive was listed from, so that a reading of it again reads that file.
struct ArchiveIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
};

struct ArchiveMembers {
    std::vector<ArchiveMember> members;  // regular, none hidden, in the archive's order
    // Members that could not be read, each with its reason, and where the archive is damaged.
    struct Unreadable {
        std::string name;
        std::string reason;
    };
    std::vector<Unreadable> unreadable;
    std::string damage;
    ArchiveIdentity identity;
};

// The archive's members, read within `limits` (a pack's, in a child process). False with reason
// set when it cannot be read at all (not an archive, nothing in it readable, out of the bounds
// before its first member).
bool list_archive_members(const std::string& archive, ArchiveMembers& listed, std::string& reason,
                          const ArchiveLimits& limits = {});

// Reads the archive through once, handing each listed member (numbered as listed, from 0) to
// take with its bytes, or with `error` set when that member cannot be read whole (a member longer
// than ARCHIVE_MEMBER_BYTES_MAX among them). take returns false to stop the reading. False with
// reason set when the archive fails before its end or is no longer the file that was listed.
using TakeMember = std::function<bool(std::size_t index, std::vector<std::uint8_t>&& bytes, const std::string& error)>;
bool read_archive_members(const std::string& archive, const ArchiveMembers& listed, const TakeMember& take,
                          std::string& reason);
