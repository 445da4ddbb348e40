// libarchive, loaded the first time a pack is an archive. Linked in, it and the libraries it
// needs (compression, XML, ICU, the shared C++ runtime) would be loaded and relocated at every
// start, archive or not: several times the work of reading a folder pack's records.
#pragma once
#include <archive.h>
#include <archive_entry.h>

#include <string>

// The functions of libarchive that the archive pack source calls.
#define PACKVIEW_ARCHIVE_FUNCTIONS(X)       \
    X(archive_entry_filetype)               \
    X(archive_entry_hardlink)               \
    X(archive_entry_is_encrypted)           \
    X(archive_entry_pathname)               \
    X(archive_entry_pathname_utf8)          \
    X(archive_entry_size)                   \
    X(archive_entry_size_is_set)            \
    X(archive_errno)                        \
    X(archive_error_string)                 \
    X(archive_filter_bytes)                 \
    X(archive_filter_count)                 \
    X(archive_format)                       \
    X(archive_read_data)                    \
    X(archive_read_free)                    \
    X(archive_read_new)                     \
    X(archive_read_next_header)             \
    X(archive_read_open1)                   \
    X(archive_read_set_callback_data)       \
    X(archive_read_set_read_callback)       \
    X(archive_read_set_seek_callback)       \
    X(archive_read_set_skip_callback)       \
    X(archive_read_support_filter_bzip2)    \
    X(archive_read_support_filter_compress) \
    X(archive_read_support_filter_gzip)     \
    X(archive_read_support_filter_lz4)      \
    X(archive_read_support_filter_lzip)     \
    X(archive_read_support_filter_lzma)     \
    X(archive_read_support_filter_uu)       \
    X(archive_read_support_filter_xz)       \
    X(archive_read_support_filter_zstd)     \
    X(archive_read_support_format_7zip)     \
    X(archive_read_support_format_all)      \
    X(archive_read_support_format_ar)       \
    X(archive_read_support_format_cab)      \
    X(archive_read_support_format_cpio)     \
    X(archive_read_support_format_iso9660)  \
    X(archive_read_support_format_lha)      \
    X(archive_read_support_format_rar)      \
    X(archive_read_support_format_rar5)     \
    X(archive_read_support_format_tar)      \
    X(archive_read_support_format_warc)     \
    X(archive_read_support_format_xar)      \
    X(archive_read_support_format_zip)      \
    X(archive_set_error)

struct ArchiveLibrary {
#define PACKVIEW_ARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
    PACKVIEW_ARCHIVE_FUNCTIONS(PACKVIEW_ARCHIVE_POINTER)
#undef PACKVIEW_ARCHIVE_POINTER
};

// The library, loaded on the first call; null with reason set when it cannot be loaded.
const ArchiveLibrary* archive_library(std::string& reason);
