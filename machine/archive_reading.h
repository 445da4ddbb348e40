// One pass of libarchive over an archive file, from its start: the formats and compressions it
// may use, the file read through our own callbacks (never by name), and its failures as text.
#pragma once
#include <locale.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/archive_library.h"

// The archive's open file, shared by every reading of it.
struct ArchiveFile {
    explicit ArchiveFile(int descriptor);
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    ~ArchiveFile();
    // Whether the file is still the one that was listed: same size and modification time.
    bool unchanged() const;

    int fd;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
};

// While it lives, the calling thread's character type is UTF-8 (the thread's alone: the process's
// locale stays as it is), so that libarchive gives every name it can convert as UTF-8. Without it,
// in the C locale, a name outside ASCII that an archive stores as Unicode (a ZIP's UTF-8 flag, 7z,
// XAR, RAR) comes back as no name at all. Held over every reading of headers.
class Utf8Names {
public:
    Utf8Names();
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;
    ~Utf8Names();

private:
    locale_t utf8_;
    locale_t previous_ = nullptr;
};

class ArchiveReading {
public:
    ArchiveReading(const ArchiveLibrary& library, std::shared_ptr<ArchiveFile> file);
    ArchiveReading(const ArchiveReading&) = delete;
    ArchiveReading& operator=(const ArchiveReading&) = delete;
    ~ArchiveReading();

    enum class Start { started, not_an_archive, failed };
    // Opens the reading: not_an_archive when no archive format is recognised in the file.
    Start start();

    archive* get() const { return reading_; }

    // What the next header is. libarchive's statuses: OK and WARN give an entry (WARN: something
    // of it was lost, its name perhaps); RETRY and FAILED a damaged header, after which the reading
    // can go on; FATAL ends the reading.
    enum class Header { entry, damaged, end, stopped };
    Header next_header(archive_entry*& entry);
    // Steps to the header at `index` as a listing numbers them (every entry and every damaged
    // header from 0): the entry there, or null when the reading ends first or that one is damaged.
    archive_entry* seek_header(std::uint64_t index);

    // The entry's path as UTF-8 where the archive says what its names are (a ZIP's UTF-8 flag,
    // the Unicode names of 7z, XAR, RAR, ISO 9660's Joliet names, pax); a ZIP name without the
    // flag that is no UTF-8 as code page 437, which DOS packers wrote; any other name as its
    // bytes. "" when libarchive has none. To be called with Utf8Names held.
    std::string entry_path(archive_entry* entry) const;

    // The reason libarchive gives for the last failure, printable.
    std::string failure() const;
    // Whether the last failure was a refused allocation.
    bool out_of_memory() const;
    // What the compression filters have decoded so far: the bytes the archive format was given
    // (the file's own bytes when nothing is compressed around it).
    std::uint64_t filtered_bytes() const;

private:
    static la_ssize_t read_input(archive* reading, void* data, const void** buffer);
    static la_int64_t skip_input(archive* reading, void* data, la_int64_t request);
    static la_int64_t seek_input(archive* reading, void* data, la_int64_t offset, int whence);

    const ArchiveLibrary& library_;
    std::shared_ptr<ArchiveFile> file_;
    archive* reading_;
    std::vector<std::uint8_t> block_;
    std::int64_t offset_ = 0;
};

// Text from inside an archive, fit for one line of a message: control bytes become '?', so that
// no member name can break the line or start a terminal sequence. Other bytes are kept, for the
// message's printer to show as UTF-8 where they are.
std::string printable(std::string_view text);
