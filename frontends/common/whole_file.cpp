#include "frontends/common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

int write_fully(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written > 0) {
            data.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            return written < 0 ? errno : EIO;
        }
    }
    return 0;
}

// The process's umask as the kernel reports it (Linux 4.7 on), read without changing it: setting
// it to learn it would leave a moment in which another thread's files get other modes. Where it
// cannot be read, the strictest mask (077) stands in.
mode_t new_file_mode() {
    constexpr mode_t STRICTEST_MASK = 077;
    mode_t mask = STRICTEST_MASK;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(line.c_str() + 6, &end, 8);
            if (end != line.c_str() + 6 && value <= 0777) {
                mask = static_cast<mode_t>(value);
            }
            break;
        }
    }
    return 0666 & ~mask;
}

bool write_whole_file(const std::string& path, std::string_view data, mode_t mode, std::string& reason, bool sync) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + target.filename().string() + ".packview-XXXXXX")).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    int error = write_fully(fd, data);
    if (error == 0 && fchmod(fd, mode) != 0) {
        error = errno;
    }
    // Asked for, the bytes reach the disk before the rename (a full disk may show only here);
    // without it the rename still makes the file appear whole or not at all.
    if (error == 0 && sync && fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        reason = std::strerror(error);
        return false;
    }
    return true;
}
