/*
 * Writes, checks and removes a site's files relative to one open folder, and reads host files into
 * memory under a size limit. Each SiteOutput method splits its path into parent and last part,
 * opens the parent beneath the folder and works on the last part through that descriptor. write()
 * goes through open_folder_beneath, while holds() and remove() use open_parent, which creates
 * nothing. The object keeps no state between calls beyond what its constructor took, so the
 * folder's descriptor must stay open as long as it is used.
 */
#include "app/site_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/host_file.h"
#include "frontends/common/whole_file.h"

namespace {

// "packs/F/index.html" gives "packs/F"; a path without a slash gives "", the site's folder itself.
std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string last_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the regular file `name` of the folder holds exactly `bytes`.
bool holds_bytes(int folder_fd, const std::string& name, std::string_view bytes) {
    const int fd = openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // Comparing sizes first settles most changed files without reading them.
    bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) == bytes.size();
    char block[65536];
    std::size_t at = 0;
    while (same && at < bytes.size()) {
        const ssize_t got = read(fd, block, sizeof block);
        // A file that grew since fstat would run past the end of `bytes`, so the length is checked
        // before memcmp. A read error also counts as different, which merely leads to a fresh
        // write.
        if (got <= 0 || at + static_cast<std::size_t>(got) > bytes.size() ||
            std::memcmp(block, bytes.data() + at, static_cast<std::size_t>(got)) != 0) {
            same = false;
            break;
        }
        at += static_cast<std::size_t>(got);
    }
    close(fd);
    return same;
}

}  // namespace

SiteOutput::SiteOutput(int folder_fd, std::string folder, bool sync)
    : folder_fd_(folder_fd), folder_(std::move(folder)), sync_(sync), mode_(new_file_mode()) {}

bool SiteOutput::write(const std::string& path, std::string_view bytes, std::string& reason) const {
    const int folder = open_folder_beneath(folder_fd_, parent_of(path), reason);
    if (folder < 0) {
        return false;
    }
    const std::string name = last_part(path);
    // The file is written only when its content differs, which is what keeps the times of
    // unchanged files.
    const bool written = holds_bytes(folder, name, bytes) ||
                         write_whole_file_at(folder, name, bytes, static_cast<mode_t>(mode_), reason, sync_);
    close(folder);
    return written;
}

int SiteOutput::open_parent(const std::string& path) const {
    // A duplicate, so that callers can close the result in each case, even when the path has no
    // folder part and the walk below does not run.
    int fd = fcntl(folder_fd_, F_DUPFD_CLOEXEC, 0);
    const std::string parent = parent_of(path);
    std::size_t start = 0;
    while (fd >= 0 && start < parent.size()) {
        // find gives npos at the last part, and min turns that into the end of the string. For
        // "packs/F" the parts are "packs" (start 0, end 5) and "F" (start 6, end 7).
        const std::size_t end = std::min(parent.find('/', start), parent.size());
        const std::string part = parent.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == "." || part == "..") {
            continue;
        }
        // Opening one part at a time with O_NOFOLLOW refuses a link at each level; a single open
        // of the whole path would refuse it only at the last one. The parent is closed at once,
        // and a failure leaves fd at -1, which ends the loop.
        const int next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    return fd;
}

bool SiteOutput::holds(const std::string& path) const {
    const int folder = open_parent(path);
    if (folder < 0) {
        return false;
    }
    struct stat info {};
    const bool regular = fstatat(folder, last_part(path).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
    close(folder);
    return regular;
}

void SiteOutput::remove(const std::string& path) const {
    const int folder = open_parent(path);
    if (folder < 0) {
        return;
    }
    struct stat info {};
    const std::string name = last_part(path);
    // Folders, links and other things that are not regular files are left alone. Nothing is
    // reported when the file is absent or cannot be unlinked.
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
        unlinkat(folder, name.c_str(), 0);
    }
    close(folder);
}

bool read_host_bytes(const std::string& path, std::uint64_t most, std::vector<std::uint8_t>& bytes, std::string& reason) {
    const int fd = open_regular_file(path, reason);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        close(fd);
        return false;
    }
    // Refuses a large file before reading any of it; the shift turns bytes into MiB, so 67108864
    // shows as 64.
    if (static_cast<std::uint64_t>(info.st_size) > most) {
        reason = "it is larger than " + std::to_string(most >> 20) + " MiB";
        close(fd);
        return false;
    }
    bytes.clear();
    std::uint8_t block[65536];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            reason = std::strerror(errno);
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        // Checked again while reading, because the file can grow after fstat. On this and on a
        // read error `bytes` may hold a part of the file, so it counts only when the result is
        // true.
        if (bytes.size() + static_cast<std::size_t>(got) > most) {
            reason = "it is larger than " + std::to_string(most >> 20) + " MiB";
            close(fd);
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    close(fd);
    return true;
}
