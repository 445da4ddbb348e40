// The files of a site beneath its folder: written whole (a temporary renamed into place) through
// folders opened without following links, left as they are where they already hold the bytes
// (so a run again changes the times of nothing it did not change), and removed beneath it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SiteOutput {
public:
    // The folder open as `folder_fd` (not taken: the caller closes it), named `folder` in messages.
    SiteOutput(int folder_fd, std::string folder, bool sync);

    // Writes `path` (plain folder names) beneath the folder; false with reason set.
    bool write(const std::string& path, std::string_view bytes, std::string& reason) const;
    // Whether `path` beneath the folder is a regular file (no link followed on the way).
    bool holds(const std::string& path) const;
    // Removes the regular file `path` beneath the folder, if there is one.
    void remove(const std::string& path) const;

    const std::string& folder() const { return folder_; }

private:
    // The folder of `path`'s last part, opened beneath without making it: -1 where it is not there.
    int open_parent(const std::string& path) const;

    int folder_fd_;
    std::string folder_;
    bool sync_;
    unsigned mode_;
};

// A regular file of the host read whole, when it holds at most `most` bytes; false with reason set.
bool read_host_bytes(const std::string& path, std::uint64_t most, std::vector<std::uint8_t>& bytes, std::string& reason);
