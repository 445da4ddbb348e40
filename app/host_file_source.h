// A host file as the art library's ByteSource: a regular file read where asked (pread), anything
// else (standard input, a pipe, a device) as a stream read once front to back. Reads go through a
// window of READ_AHEAD_BYTES, so that a file read in the viewer's 4096-byte blocks costs the host
// one read for sixteen of them. Errors are errno values.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "core/byte_source.h"

class HostFileSource : public ByteSource {
public:
    static constexpr std::size_t READ_AHEAD_BYTES = 64 * 1024;
    // The most of a stream that is read: past it the stream counts as ended (standard input that
    // never ends, /dev/zero), as much as an archive member may hold.
    static constexpr std::uint64_t STREAM_BYTES_MAX = std::uint64_t{64} << 20;

    // Over an open descriptor, which stays the caller's.
    explicit HostFileSource(int fd);

    // Whether a stream went on past STREAM_BYTES_MAX, so that its end was not read.
    bool cut_short() const { return cut_short_; }

    std::optional<std::uint64_t> size() const override { return size_; }
    SourceRead read(std::uint64_t position, std::uint8_t* out, std::size_t count) override;
    // A whole window (sixteen of the viewer's blocks): a long file takes few system calls, and
    // the buffer stays in the cache (larger reads cost more here).
    std::size_t read_bytes() const override { return READ_AHEAD_BYTES; }

private:
    // Fills the window from `position` on as far as the input goes: false with error set.
    bool fill_window(std::uint64_t position, SourceRead& result);
    bool read_directly(std::uint64_t position, std::uint8_t* out, std::size_t count, SourceRead& result);
    // Reads at `position` into `out` from `done` bytes on, up to `count` or the input's end:
    // false with error set.
    bool read_into(std::uint64_t position, std::uint8_t* out, std::size_t count, std::size_t& done, SourceRead& result);

    int fd_;
    std::optional<std::uint64_t> size_;  // none for a stream
    std::unique_ptr<std::uint8_t[]> window_;
    std::uint64_t window_start_ = 0;
    std::size_t window_length_ = 0;
    bool at_end_ = false;  // a stream that has ended
    bool cut_short_ = false;
    // How much more of a stream may be read into `out`: `wanted`, or less at the bound, where
    // the stream is ended (and found cut short when it holds more).
    std::size_t stream_room(std::uint64_t at, std::size_t wanted);
};
