// Any bytes as an archive of a batch, through the reader every command shares: listed in a child
// process under the program's own bounds (memory, bytes decoded, time), then read here member by
// member as the batch reads them. Listing refuses with a one-line, printable reason or gives
// members; the reading then gives each listed member once, in order, as exactly its listed size
// in bytes or with a reason, and never more bytes than a member may hold.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/archive_members.h"
#include "fuzz/fuzz_check.h"

namespace {

FUZZ_UNTRACED bool printable_line(const std::string& text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r' || c == '\x1b'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("archive", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, data, size) == static_cast<ssize_t>(size));
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    ArchiveMembers listed;
    std::string reason;
    if (!list_archive_members(path, listed, reason)) {
        close(fd);
        FUZZ_CHECK(printable_line(reason));
        return 0;
    }
    for (const ArchiveMembers::Unreadable& unreadable : listed.unreadable) {
        FUZZ_CHECK(printable_line(unreadable.reason));
    }
    std::size_t next = 0;
    const bool read = read_archive_members(
        path, listed,
        [&](std::size_t index, std::vector<std::uint8_t>&& bytes, const std::string& error) {
            FUZZ_CHECK(index == next);
            ++next;
            FUZZ_CHECK(bytes.size() <= ARCHIVE_MEMBER_BYTES_MAX);
            if (error.empty()) {
                FUZZ_CHECK(bytes.size() == listed.members[index].size);
            } else {
                FUZZ_CHECK(bytes.empty());
            }
            return true;
        },
        reason);
    // The reading of an archive the listing read through gives every member it listed.
    FUZZ_CHECK(!read || next == listed.members.size());
    close(fd);
    return 0;
}
