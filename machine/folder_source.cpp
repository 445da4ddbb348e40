#include "machine/folder_source.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/dos_files.h"

namespace {

std::uint8_t dos_code_for(int host_error) {
    switch (host_error) {
    case ENOENT: return DOS_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return DOS_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_TOO_MANY_OPEN_FILES;
    case ENOMEM: return DOS_INSUFFICIENT_MEMORY;
    case EIO: return DOS_READ_FAULT;
    default: return DOS_ACCESS_DENIED;
    }
}

bool is_regular_file(int folder_fd, const struct dirent& entry) {
    if (entry.d_type == DT_REG) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat info {};
    return fstatat(folder_fd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);  // a link counts as its target
}

// The most files a folder's sub-folders give, and how deep they are looked through: a pack is a
// tree of a few folders, not a disk.
constexpr std::size_t DEEP_FILES_MAX = 16384;
constexpr int DEPTH_MAX = 16;

bool is_lit_name(std::string_view name) {
    return name.size() > 4 && name[name.size() - 4] == '.' &&
           std::equal(name.end() - 3, name.end(), "LIT", [](char a, char b) { return (a & ~0x20) == b; });
}

bool is_folder(int folder_fd, const struct dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_UNKNOWN) {
        return false;  // a link to a folder is not followed
    }
    struct stat info {};
    return fstatat(folder_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

// The regular, non-hidden files under the folder open as `fd` (which this closes), at any depth
// below `prefix`, as an archive's members are: linked folders are not followed.
void add_files_under(int fd, const std::string& prefix, int depth, std::vector<PackFile>& files,
                     std::vector<std::string>& paths) {
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    std::vector<std::string> folders;
    while (const struct dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;  // hidden, and "." and ".."
        }
        if (is_folder(dirfd(dir), *entry)) {
            folders.emplace_back(entry->d_name);
        } else if (paths.size() < DEEP_FILES_MAX && is_regular_file(dirfd(dir), *entry)) {
            files.push_back({entry->d_name, paths.size(), prefix + entry->d_name});
            paths.push_back(prefix + entry->d_name);
        }
    }
    for (const std::string& folder : folders) {
        const int sub = depth < DEPTH_MAX && paths.size() < DEEP_FILES_MAX
                            ? openat(dirfd(dir), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                            : -1;
        if (sub >= 0) {
            add_files_under(sub, prefix + folder + "/", depth + 1, files, paths);
        }
    }
    closedir(dir);
}

class HostFileReader : public PackReader {
public:
    HostFileReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    HostFileReader(const HostFileReader&) = delete;
    HostFileReader& operator=(const HostFileReader&) = delete;
    ~HostFileReader() override { close(fd_); }

    std::uint64_t size() const override { return size_; }

    std::int64_t read_at(std::uint64_t position, std::uint8_t* buffer, std::size_t count,
                         std::uint8_t& error) override {
        for (;;) {
            const ssize_t got = pread(fd_, buffer, count, static_cast<off_t>(position));
            if (got >= 0) {
                return got;
            }
            if (errno != EINTR) {
                error = dos_code_for(errno == EISDIR ? EACCES : errno);
                return -1;
            }
        }
    }

private:
    int fd_;
    std::uint64_t size_;
};

}  // namespace

FolderSource::FolderSource(int folder_fd, std::string only_file)
    : folder_fd_(folder_fd), only_file_(std::move(only_file)) {}

FolderSource::~FolderSource() { close(folder_fd_); }

std::vector<PackFile> FolderSource::list_files() {
    std::vector<PackFile> files;
    deep_paths_.clear();
    // A listing of its own, from the start, each time.
    const int listing_fd = openat(folder_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing_fd < 0 ? nullptr : fdopendir(listing_fd);
    if (dir == nullptr) {
        if (listing_fd >= 0) {
            close(listing_fd);
        }
        return files;
    }
    std::vector<std::string> folders;
    while (const struct dirent* entry = readdir(dir)) {
        // The one file named on the command line is listed even when its name makes it hidden.
        const bool wanted = only_file_.empty() ? entry->d_name[0] != '.' : only_file_ == entry->d_name;
        if (wanted && is_regular_file(folder_fd_, *entry)) {
            files.push_back({entry->d_name, ANY_MEMBER, {}});
        } else if (wanted && only_file_.empty() && is_folder(folder_fd_, *entry)) {
            folders.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    // A folder of LIT files is the pack as the program knows it: its own files alone. Any other
    // is read as an archive is, its sub-folders' files too.
    if (!only_file_.empty() || std::any_of(files.begin(), files.end(), [](const PackFile& f) { return is_lit_name(f.name); })) {
        return files;
    }
    std::sort(folders.begin(), folders.end());
    for (const std::string& folder : folders) {
        const int sub = openat(folder_fd_, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            add_files_under(sub, folder + "/", 1, files, deep_paths_);
        }
    }
    return files;
}

std::string FolderSource::relative_path(const PackFile& file) const {
    if (file.member == ANY_MEMBER) {
        return only_file_.empty() || file.name == only_file_ ? file.name : std::string();
    }
    if (file.member >= deep_paths_.size()) {
        return {};
    }
    const std::string& path = deep_paths_[file.member];
    const std::size_t slash = path.rfind('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, file.name) == 0 ? path : std::string();
}

bool FolderSource::locate(const PackFile& file) {
    const std::string path = relative_path(file);
    struct stat info {};
    return !path.empty() && fstatat(folder_fd_, path.c_str(), &info, 0) == 0 && !S_ISDIR(info.st_mode);
}

std::unique_ptr<PackReader> FolderSource::open(const PackFile& file, std::uint8_t& error) {
    const std::string path = relative_path(file);
    if (path.empty()) {
        error = DOS_FILE_NOT_FOUND;
        return nullptr;
    }
    // Non-blocking, so that a FIFO or device put in a file's place can never hang the open.
    const int fd = openat(folder_fd_, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = dos_code_for(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        error = DOS_ACCESS_DENIED;
        return nullptr;
    }
    return std::make_unique<HostFileReader>(fd, static_cast<std::uint64_t>(info.st_size));
}
