#include "frontends/web/extracted_archive_source.h"

#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/archive_isolation.h"
#include "machine/archive_listing.h"
#include "machine/archive_source.h"
#include "machine/dos_files.h"
#include "machine/file_signatures.h"

namespace {

// The kinds of entry the JavaScript side tells apart (libarchive.js's names).
enum EntryKind { ENTRY_FILE = 0, ENTRY_FOLDER = 1, ENTRY_LINK = 2, ENTRY_SPECIAL = 3 };

// The JavaScript side: an archive read through and held, by handle; 0 when it was refused, with
// a reason, or is no archive at all.
EM_ASYNC_JS(int, web_open_archive, (const char* path, int entries_max, double bytes_max, const char* too_big), {
    return await Module.packviewArchives.open(UTF8ToString(path), entries_max, bytes_max, UTF8ToString(too_big));
});
EM_JS(int, web_archive_unrecognised, (), { return Module.packviewArchives.unrecognised ? 1 : 0; });
EM_JS(char*, web_archive_refusal, (), {
    const reason = Module.packviewArchives.refusal;
    const size = lengthBytesUTF8(reason) + 1;
    const text = _malloc(size);
    stringToUTF8(reason, text, size);
    return text;
});
EM_JS(int, web_archive_entries, (int archive), { return Module.packviewArchives.entries(archive); });
EM_JS(int, web_archive_entry_kind, (int archive, int entry), { return Module.packviewArchives.kind(archive, entry); });
EM_JS(char*, web_archive_entry_path, (int archive, int entry), {
    const path = Module.packviewArchives.path(archive, entry);
    const size = lengthBytesUTF8(path) + 1;
    const text = _malloc(size);
    stringToUTF8(path, text, size);
    return text;
});
EM_JS(double, web_archive_entry_size, (int archive, int entry), { return Module.packviewArchives.size(archive, entry); });
EM_JS(int, web_archive_read, (int archive, int entry, double position, std::uint8_t* buffer, int count), {
    return Module.packviewArchives.read(archive, entry, position, HEAPU8.subarray(buffer, buffer + count));
});
EM_JS(void, web_archive_close, (int archive), { Module.packviewArchives.close(archive); });

std::string taken_text(char* text) {
    std::string copy(text);
    std::free(text);
    return copy;
}

// The archive as the JavaScript side holds it, released with the last source or open file.
class HeldArchive {
public:
    explicit HeldArchive(int handle) : handle_(handle) {}
    HeldArchive(const HeldArchive&) = delete;
    HeldArchive& operator=(const HeldArchive&) = delete;
    ~HeldArchive() { web_archive_close(handle_); }
    int handle() const { return handle_; }

private:
    int handle_;
};

struct Member {
    std::string name;
    std::string path;  // where it is in the archive
    int entry = 0;  // the JavaScript side's index of the member's entry
    std::uint64_t size = 0;
};

class HeldMemberReader : public PackReader {
public:
    HeldMemberReader(std::shared_ptr<HeldArchive> archive, Member member)
        : archive_(std::move(archive)), member_(std::move(member)) {}

    std::uint64_t size() const override { return member_.size; }

    std::int64_t read_at(std::uint64_t position, std::uint8_t* buffer, std::size_t count, std::uint8_t&) override {
        if (position >= member_.size) {
            return 0;
        }
        const auto wanted = static_cast<int>(std::min<std::uint64_t>({count, member_.size - position, INT32_MAX}));
        return web_archive_read(archive_->handle(), member_.entry, static_cast<double>(position), buffer, wanted);
    }

private:
    std::shared_ptr<HeldArchive> archive_;
    Member member_;
};

class HeldArchiveSource : public PackSource {
public:
    HeldArchiveSource(std::shared_ptr<HeldArchive> archive, std::vector<Member> members)
        : archive_(std::move(archive)), members_(std::move(members)) {}

    std::vector<PackFile> list_files() override {
        std::vector<PackFile> files;
        files.reserve(members_.size());
        for (std::size_t i = 0; i < members_.size(); ++i) {
            files.push_back({members_[i].name, i, members_[i].path});
        }
        return files;
    }

    bool locate(const PackFile& file) override { return find(file) != members_.size(); }

    std::unique_ptr<PackReader> open(const PackFile& file, std::uint8_t& error) override {
        const std::size_t index = find(file);
        if (index == members_.size()) {
            error = DOS_FILE_NOT_FOUND;
            return nullptr;
        }
        return std::make_unique<HeldMemberReader>(archive_, members_[index]);
    }

private:
    // The member's index, or members_.size() when there is none.
    std::size_t find(const PackFile& file) const {
        if (file.member != ANY_MEMBER) {
            return file.member < members_.size() && members_[file.member].name == file.name ? file.member
                                                                                           : members_.size();
        }
        const auto found = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.name == file.name; });
        return static_cast<std::size_t>(found - members_.begin());
    }

    std::shared_ptr<HeldArchive> archive_;
    std::vector<Member> members_;
};

// The kind of file the program knows by the signature the file begins with ("" for none).
std::string signature_kind(const std::string& path) {
    std::array<std::uint8_t, SIGNATURE_BYTES_MAX> head{};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const ssize_t length = read(fd, head.data(), head.size());
    close(fd);
    return length > 0 ? std::string(other_kind_by_signature(head.data(), static_cast<std::size_t>(length))) : std::string();
}

bool ends_with(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Archives, and the compressed data an archive may be inside (a .tar.gz).
bool may_be_archive(const std::string& kind) { return ends_with(kind, " archive") || ends_with(kind, " data"); }

ArchiveOpening refusal(std::string reason) {
    ArchiveOpening opening;
    opening.reason = std::move(reason);
    return opening;
}

}  // namespace

ArchiveOpening open_archive_source(const std::string& path, const ArchiveLimits& limits) {
    const std::uint64_t bytes_max = std::min(limits.decoded_bytes, WEB_PACK_BYTES_MAX);
    const std::string too_big = "it expands to more than " + size_text(bytes_max);
    // A picture, a program or a document is no archive: libarchive.js is not loaded for it.
    const std::string kind = signature_kind(path);
    if (!kind.empty() && !may_be_archive(kind)) {
        ArchiveOpening opening = refusal("no archive");
        opening.recognised = false;
        return opening;
    }
    const int handle = web_open_archive(path.c_str(), static_cast<int>(ENTRIES_MAX), static_cast<double>(bytes_max),
                                        too_big.c_str());
    if (handle == 0) {
        // libarchive.js fails the same way for a file of no archive format and for an archive
        // that breaks at its start: one that begins with an archive's (or another kind's)
        // signature is taken as an archive, refused, and anything else as no archive at all.
        ArchiveOpening opening = refusal(taken_text(web_archive_refusal()));
        opening.recognised = web_archive_unrecognised() == 0 || !kind.empty();
        return opening;
    }
    auto archive = std::make_shared<HeldArchive>(handle);
    std::vector<Member> members;
    LeftOut left_out;
    const int entries = web_archive_entries(handle);
    for (int entry = 0; entry < entries; ++entry) {
        switch (web_archive_entry_kind(handle, entry)) {
        case ENTRY_FOLDER: continue;
        case ENTRY_LINK: ++left_out.links; continue;
        case ENTRY_SPECIAL: ++left_out.special; continue;
        default: break;
        }
        const std::string entry_path = taken_text(web_archive_entry_path(handle, entry));
        Member member{member_base_name(entry_path), kept_member_path(entry_path), entry,
                      static_cast<std::uint64_t>(web_archive_entry_size(handle, entry))};
        if (member.name.empty()) {
            ++left_out.nameless;
        } else if (member.name[0] == '.') {
            ++left_out.hidden;  // like a host file whose name starts with '.'
        } else if (members.size() == MEMBERS_MAX) {
            return refusal("it holds more than " + std::to_string(MEMBERS_MAX) + " files");
        } else {
            members.push_back(std::move(member));
        }
    }
    ArchiveOpening opening;
    opening.left_out = left_out_text(left_out);
    opening.source = std::make_unique<HeldArchiveSource>(std::move(archive), std::move(members));
    return opening;
}

ArchiveOpening open_archive_source(int, const ArchiveLimits&) {
    return refusal("an archive is opened by its path here");
}

// The WebAssembly builds start no child processes: a batch's archive (which libarchive, not
// loaded here, would have to read) is listed in the process.
ArchiveListing list_archive_bounded(const ArchiveLibrary& library, const std::shared_ptr<ArchiveFile>& file,
                                    const ArchiveLimits& limits) {
    return list_archive_members_here(library, file, limits);
}
