#include "machine/archive_reading.h"

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t INPUT_BLOCK_BYTES = 64 * 1024;

std::int64_t modification_ns(const struct stat& info) {
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// The archive formats and compressions that are read. Formats: every one libarchive reads whose
// members' bytes are in the archive; left out are mtree (a list of files elsewhere) and the raw
// and empty fallbacks, which would make any file an archive. Compressions: those libarchive
// decodes itself; left out are those it would run an outside program for (lrzip, lzop, grzip),
// so that opening a pack never starts another program.
void enable_archive_kinds(const ArchiveLibrary& library, archive* reading) {
    library.archive_read_support_format_7zip(reading);
    library.archive_read_support_format_ar(reading);
    library.archive_read_support_format_cab(reading);
    library.archive_read_support_format_cpio(reading);
    library.archive_read_support_format_iso9660(reading);
    library.archive_read_support_format_lha(reading);
    library.archive_read_support_format_rar(reading);
    library.archive_read_support_format_rar5(reading);
    library.archive_read_support_format_tar(reading);
    library.archive_read_support_format_warc(reading);
    library.archive_read_support_format_xar(reading);
    library.archive_read_support_format_zip(reading);
    library.archive_read_support_filter_gzip(reading);
    library.archive_read_support_filter_bzip2(reading);
    library.archive_read_support_filter_xz(reading);
    library.archive_read_support_filter_lzma(reading);
    library.archive_read_support_filter_lzip(reading);
    library.archive_read_support_filter_compress(reading);
    library.archive_read_support_filter_zstd(reading);
    library.archive_read_support_filter_lz4(reading);
    library.archive_read_support_filter_uu(reading);
}

// Whether the bytes are UTF-8: every sequence whole, in its shortest form.
bool is_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2)) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// Code page 437 bytes as UTF-8, by the C library's converter; the bytes as they are where it has
// none.
std::string cp437_as_utf8(const std::string& bytes) {
    const iconv_t converter = iconv_open("UTF-8", "CP437");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return bytes;
    }
    std::string out(bytes.size() * 3, '\0');  // CP437 maps into the Basic Multilingual Plane
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* at = out.data();
    std::size_t out_left = out.size();
    const std::size_t done = iconv(converter, &in, &in_left, &at, &out_left);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1) || in_left != 0) {
        return bytes;
    }
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace

Utf8Names::Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (utf8_ != nullptr) {
        previous_ = uselocale(utf8_);
    }
}

Utf8Names::~Utf8Names() {
    if (utf8_ != nullptr) {
        uselocale(previous_);
        freelocale(utf8_);
    }
}

ArchiveFile::ArchiveFile(int descriptor) : fd(descriptor) {
    struct stat info {};
    if (fstat(fd, &info) == 0) {
        size = info.st_size;
        modified_ns = modification_ns(info);
    }
}

ArchiveFile::~ArchiveFile() { close(fd); }

bool ArchiveFile::unchanged() const {
    struct stat info {};
    return fstat(fd, &info) == 0 && info.st_size == size && modification_ns(info) == modified_ns;
}

std::string printable(std::string_view text) {
    std::string out(text);
    std::replace_if(out.begin(), out.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7F; }, '?');
    return out;
}

ArchiveReading::ArchiveReading(const ArchiveLibrary& library, std::shared_ptr<ArchiveFile> file)
    : library_(library), file_(std::move(file)), reading_(library.archive_read_new()), block_(INPUT_BLOCK_BYTES) {}

ArchiveReading::~ArchiveReading() {
    if (reading_ != nullptr) {
        library_.archive_read_free(reading_);
    }
}

ArchiveReading::Start ArchiveReading::start() {
    if (reading_ == nullptr) {
        return Start::failed;
    }
    enable_archive_kinds(library_, reading_);
    library_.archive_read_set_callback_data(reading_, this);
    library_.archive_read_set_read_callback(reading_, read_input);
    library_.archive_read_set_skip_callback(reading_, skip_input);
    library_.archive_read_set_seek_callback(reading_, seek_input);
    if (library_.archive_read_open1(reading_) >= ARCHIVE_WARN) {
        return Start::started;
    }
    // libarchive opens by choosing the format: a file no format bids for is "Unrecognized archive
    // format", with the error number it keeps for files of the wrong format (EILSEQ here).
    return library_.archive_errno(reading_) == EILSEQ ? Start::not_an_archive : Start::failed;
}

ArchiveReading::Header ArchiveReading::next_header(archive_entry*& entry) {
    entry = nullptr;
    const int status = library_.archive_read_next_header(reading_, &entry);
    switch (status) {
    case ARCHIVE_OK:
    case ARCHIVE_WARN: return entry != nullptr ? Header::entry : Header::damaged;
    case ARCHIVE_EOF: return Header::end;
    case ARCHIVE_RETRY:
    case ARCHIVE_FAILED: return Header::damaged;
    default: return Header::stopped;
    }
}

archive_entry* ArchiveReading::seek_header(std::uint64_t index) {
    for (std::uint64_t header = 0;; ++header) {
        archive_entry* entry = nullptr;
        const Header step = next_header(entry);
        if (step == Header::end || step == Header::stopped) {
            return nullptr;
        }
        if (header == index) {
            return step == Header::entry ? entry : nullptr;
        }
    }
}

std::string ArchiveReading::entry_path(archive_entry* entry) const {
    const char* path = library_.archive_entry_pathname(entry);
    if (path == nullptr) {
        path = library_.archive_entry_pathname_utf8(entry);
    }
    if (path == nullptr) {
        return {};
    }
    std::string bytes(path);
    // libarchive hands a ZIP name without the UTF-8 flag on as its bytes.
    if ((library_.archive_format(reading_) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP && !is_utf8(bytes)) {
        return cp437_as_utf8(bytes);
    }
    return bytes;
}

std::string ArchiveReading::failure() const {
    if (reading_ == nullptr) {
        return std::strerror(ENOMEM);
    }
    const char* text = library_.archive_error_string(reading_);
    return printable(text != nullptr ? text : "unreadable archive");
}

bool ArchiveReading::out_of_memory() const {
    if (reading_ == nullptr || library_.archive_errno(reading_) == ENOMEM) {
        return true;
    }
    // Some decoders report a refused allocation under another error number, in their own words
    // ("Allocation error : not enough memory", "BZ_MEM_ERROR", "Can't allocate ...").
    const char* text = library_.archive_error_string(reading_);
    std::string words(text != nullptr ? text : "");
    std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return words.find("alloc") != std::string::npos || words.find("memory") != std::string::npos ||
           words.find("mem_error") != std::string::npos;
}

std::uint64_t ArchiveReading::filtered_bytes() const {
    const la_int64_t bytes = library_.archive_filter_bytes(reading_, 0);
    return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
}

la_ssize_t ArchiveReading::read_input(archive* reading, void* data, const void** buffer) {
    auto& self = *static_cast<ArchiveReading*>(data);
    for (;;) {
        const ssize_t got = pread(self.file_->fd, self.block_.data(), self.block_.size(), self.offset_);
        if (got >= 0) {
            self.offset_ += got;
            *buffer = self.block_.data();
            return got;
        }
        if (errno != EINTR) {
            self.library_.archive_set_error(reading, errno, "%s", std::strerror(errno));
            return -1;
        }
    }
}

la_int64_t ArchiveReading::skip_input(archive*, void* data, la_int64_t request) {
    auto& self = *static_cast<ArchiveReading*>(data);
    const la_int64_t skipped = std::clamp<la_int64_t>(request, 0, std::max<la_int64_t>(0, self.file_->size - self.offset_));
    self.offset_ += skipped;
    return skipped;
}

la_int64_t ArchiveReading::seek_input(archive*, void* data, la_int64_t offset, int whence) {
    auto& self = *static_cast<ArchiveReading*>(data);
    const la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self.offset_ : self.file_->size;
    if ((offset < 0 && offset < -base) || (offset > 0 && offset > INT64_MAX - base)) {
        return ARCHIVE_FATAL;
    }
    self.offset_ = base + offset;
    return self.offset_;
}
