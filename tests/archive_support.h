// Archives made for tests with libarchive's writer: members at any path, of any type.
#pragma once
#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace archive_support {

struct Member {
    Member(std::string member_path, std::string member_data = {}, unsigned member_type = AE_IFREG, std::string target = {})
        : path(std::move(member_path)), data(std::move(member_data)), type(member_type), link(std::move(target)) {}
    std::string path;
    std::string data;
    unsigned type = AE_IFREG;  // AE_IFDIR, AE_IFLNK ...
    std::string link;          // a symbolic link's target
};

enum class Format { zip, tar_gz, seven_zip, cpio };

inline void write_archive(const std::filesystem::path& file, Format format, const std::vector<Member>& members) {
    archive* out = archive_write_new();
    switch (format) {
    case Format::zip: archive_write_set_format_zip(out); break;
    case Format::tar_gz:
        archive_write_set_format_pax_restricted(out);
        archive_write_add_filter_gzip(out);
        break;
    case Format::seven_zip: archive_write_set_format_7zip(out); break;
    case Format::cpio: archive_write_set_format_cpio_newc(out); break;
    }
    if (archive_write_open_filename(out, file.c_str()) != ARCHIVE_OK) {
        throw std::runtime_error(std::string("cannot write archive: ") + archive_error_string(out));
    }
    for (const Member& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.path.c_str());
        archive_entry_set_filetype(entry, member.type);
        archive_entry_set_perm(entry, member.type == AE_IFDIR ? 0755 : 0644);
        archive_entry_set_mtime(entry, 1700000000, 0);
        if (member.type == AE_IFLNK) {
            archive_entry_set_symlink(entry, member.link.c_str());
        }
        archive_entry_set_size(entry, member.type == AE_IFREG ? static_cast<la_int64_t>(member.data.size()) : 0);
        if (archive_write_header(out, entry) != ARCHIVE_OK) {
            throw std::runtime_error(std::string("cannot write member: ") + archive_error_string(out));
        }
        if (member.type == AE_IFREG && !member.data.empty()) {
            archive_write_data(out, member.data.data(), member.data.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(out);
    archive_write_free(out);
}

}  // namespace archive_support
