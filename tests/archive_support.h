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

#include <zlib.h>

#include <cstdint>
#include <fstream>

namespace archive_support {

namespace detail {

inline void put16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
inline void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Raw deflate of `bytes`, flushed to a byte boundary, from a stream in progress.
inline std::string deflate_more(z_stream& stream, const std::string& bytes, int flush) {
    std::string out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    char block[65536];
    do {
        stream.next_out = reinterpret_cast<Bytef*>(block);
        stream.avail_out = sizeof block;
        deflate(&stream, flush);
        out.append(block, sizeof block - stream.avail_out);
    } while (stream.avail_out == 0);
    return out;
}

}  // namespace detail

// A ZIP of one member: `head`, then `zero_blocks` MiB of zero bytes, deflated to about a
// thousandth of that. The zeros are compressed once: a deflate block that writes a MiB of zeros
// after 32 KB of zeros decodes the same wherever it stands, so it is repeated.
inline void write_zero_bomb(const std::filesystem::path& file, const std::string& name, const std::string& head,
                            std::uint32_t zero_blocks) {
    constexpr std::uint32_t BLOCK = 1u << 20;
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const std::string window(65536, '\0');
    const std::string start = detail::deflate_more(stream, head + window, Z_FULL_FLUSH);
    const std::string repeated = detail::deflate_more(stream, std::string(BLOCK, '\0'), Z_FULL_FLUSH);
    const std::string end = detail::deflate_more(stream, "", Z_FINISH);
    deflateEnd(&stream);

    const std::string zeros(BLOCK, '\0');
    const uLong block_crc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), BLOCK);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(window.data()), static_cast<uInt>(window.size()));
    // The first repeated block is the one compressed; each further one adds another MiB.
    for (std::uint32_t i = 0; i < zero_blocks; ++i) {
        crc = crc32_combine(crc, block_crc, BLOCK);
    }
    const std::uint64_t size = head.size() + window.size() + std::uint64_t{zero_blocks} * BLOCK;
    const std::uint64_t packed = start.size() + std::uint64_t{zero_blocks} * repeated.size() + end.size();
    if (size > 0xFFFFFFFFu || packed > 0xFFFFFFFFu) {
        throw std::runtime_error("bomb too large for a ZIP without ZIP64");
    }

    auto header = [&](bool central) {
        std::string out;
        detail::put32(out, central ? 0x02014b50 : 0x04034b50);
        if (central) {
            detail::put16(out, 20);  // made by
        }
        detail::put16(out, 20);  // version needed
        detail::put16(out, 0);   // flags
        detail::put16(out, 8);   // deflate
        detail::put16(out, 0);   // time
        detail::put16(out, 0x21);  // date: 1980-01-01
        detail::put32(out, static_cast<std::uint32_t>(crc));
        detail::put32(out, static_cast<std::uint32_t>(packed));
        detail::put32(out, static_cast<std::uint32_t>(size));
        detail::put16(out, static_cast<unsigned>(name.size()));
        detail::put16(out, 0);  // extra
        if (central) {
            detail::put16(out, 0);  // comment
            detail::put16(out, 0);  // disk
            detail::put16(out, 0);  // internal attributes
            detail::put32(out, 0);  // external attributes
            detail::put32(out, 0);  // local header offset
        }
        return out + name;
    };
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string local = header(false);
    out << local << start;
    for (std::uint32_t i = 0; i < zero_blocks; ++i) {
        out << repeated;
    }
    out << end;
    const std::string central = header(true);
    out << central;
    std::string end_record;
    detail::put32(end_record, 0x06054b50);
    detail::put16(end_record, 0);
    detail::put16(end_record, 0);
    detail::put16(end_record, 1);
    detail::put16(end_record, 1);
    detail::put32(end_record, static_cast<std::uint32_t>(central.size()));
    detail::put32(end_record, static_cast<std::uint32_t>(local.size() + packed));
    detail::put16(end_record, 0);
    out << end_record;
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace archive_support
