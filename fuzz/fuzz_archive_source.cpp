// Any bytes as an archive pack: opening refuses with a one-line, printable reason or lists the
// members; every listed member then opens and reads through the DOS file operations as exactly
// its size in bytes, from the start and again from its last 128 bytes, the same both times.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "machine/archive_source.h"
#include "machine/dos_directory.h"
#include "machine/dos_files.h"
#include "machine/machine.h"

namespace {

constexpr int MEMBERS_READ_MAX = 16;
constexpr std::uint32_t BYTES_READ_MAX = 1 << 20;

// One line with no control byte (the printer of messages shows the rest as UTF-8 or '?').
FUZZ_UNTRACED bool printable_line(const std::string& text) {
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7F; });
}

void check_member(Machine& machine, const std::string& name) {
    const FileHandle handle = machine.file_open(name);
    FUZZ_CHECK(machine.dos_io_result() == 0);
    const std::uint32_t size = machine.file_size(handle);
    const std::uint32_t reading = std::min(size, BYTES_READ_MAX);
    std::vector<std::uint8_t> bytes(reading);
    std::uint32_t total = 0;
    while (total < reading) {
        const auto wanted = static_cast<std::uint16_t>(std::min<std::uint32_t>(reading - total, 4096));
        const std::uint16_t got = machine.file_read(handle, bytes.data() + total, wanted);
        FUZZ_CHECK(machine.dos_io_result() == 0);
        FUZZ_CHECK(got == wanted);
        total += got;
    }
    FUZZ_CHECK(machine.file_at_end(handle) == (size == reading));
    if (size == reading && size > 0) {
        const std::uint32_t from = size > 128 ? size - 128 : 0;
        std::array<std::uint8_t, 128> tail{};
        machine.file_seek(handle, from);
        const std::uint16_t got = machine.file_read(handle, tail.data(), 128);
        FUZZ_CHECK(machine.dos_io_result() == 0);
        FUZZ_CHECK(got == size - from);
        FUZZ_CHECK(std::equal(tail.begin(), tail.begin() + got, bytes.begin() + from));
        // Back to the start: the archive is read again from its beginning.
        machine.file_seek(handle, 0);
        std::uint8_t first = 0;
        FUZZ_CHECK(machine.file_read(handle, &first, 1) == 1 && machine.dos_io_result() == 0);
        FUZZ_CHECK(first == bytes[0]);
    }
    machine.file_close(handle);
    FUZZ_CHECK(machine.dos_io_result() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("archive", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(write(fd, data, size) == static_cast<ssize_t>(size));
    // Read in this process, where the fuzzer sees it and bounds its memory.
    ArchiveLimits limits;
    limits.isolated = false;
    ArchiveOpening opening = open_archive_source(fd, limits);
    if (!opening.source) {
        FUZZ_CHECK(printable_line(opening.reason));
        return 0;
    }
    // What was left out: a line a member or a damage, each printable.
    for (std::size_t start = 0; start < opening.left_out.size();) {
        const std::size_t end = std::min(opening.left_out.find('\n', start), opening.left_out.size());
        FUZZ_CHECK(printable_line(opening.left_out.substr(start, end - start)));
        start = end + 1;
    }
    Machine machine;
    machine.use_pack_source(std::move(opening.source));
    std::vector<std::string> names;
    for (std::uint8_t code = machine.dir_search_first("*.*,*", ATTRIBUTE_ARCHIVE); code == 0; code = machine.dir_search_next()) {
        names.push_back(machine.dir_search_found_name());
    }
    for (std::size_t i = 0; i < names.size() && i < MEMBERS_READ_MAX; ++i) {
        FUZZ_CHECK(machine.locate_file(names[i]) == names[i]);
        check_member(machine, names[i]);
    }
    return 0;
}
