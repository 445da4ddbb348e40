#include "app/host_file_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

HostFileSource::HostFileSource(int fd) : fd_(fd), window_(new std::uint8_t[READ_AHEAD_BYTES]) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        size_ = static_cast<std::uint64_t>(info.st_size);
    }
}

std::size_t HostFileSource::stream_room(std::uint64_t at, std::size_t wanted) {
    if (size_ || at < STREAM_BYTES_MAX) {
        return size_ ? wanted : static_cast<std::size_t>(std::min<std::uint64_t>(wanted, STREAM_BYTES_MAX - at));
    }
    std::uint8_t more = 0;
    ssize_t got = 0;
    do {
        got = ::read(fd_, &more, 1);
    } while (got < 0 && errno == EINTR);
    cut_short_ = got > 0;
    at_end_ = true;
    return 0;
}

// A pipe delivers in pieces: `done` grows until `count` bytes are in or the input ends.
bool HostFileSource::read_into(std::uint64_t position, std::uint8_t* out, std::size_t count, std::size_t& done,
                               SourceRead& result) {
    while (done < count && !at_end_) {
        const std::uint64_t at = position + done;
        const std::size_t room = stream_room(at, count - done);
        if (room == 0) {
            break;
        }
        const ssize_t got = size_ ? pread(fd_, out + done, room, static_cast<off_t>(at)) : ::read(fd_, out + done, room);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            result.error = SourceError{"read", errno};
            return false;
        }
        if (got == 0) {
            at_end_ = !size_;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool HostFileSource::fill_window(std::uint64_t position, SourceRead& result) {
    window_start_ = position;
    window_length_ = 0;
    return read_into(position, window_.get(), READ_AHEAD_BYTES, window_length_, result);
}

// A read of a whole window or more that the window does not hold goes straight into `out`: the
// art reader asks for READ_AHEAD_BYTES at a time, which a copy through the window would only slow.
bool HostFileSource::read_directly(std::uint64_t position, std::uint8_t* out, std::size_t count, SourceRead& result) {
    if (!read_into(position, out, count, result.count, result)) {
        return false;
    }
    // The window is left empty where the read ended, so that a stream goes on from there.
    window_start_ = position + result.count;
    window_length_ = 0;
    return true;
}

SourceRead HostFileSource::read(std::uint64_t position, std::uint8_t* out, std::size_t count) {
    SourceRead result;
    const std::uint64_t held_end = window_start_ + window_length_;
    if (count >= READ_AHEAD_BYTES && (position < window_start_ || position >= held_end)) {
        if (!size_ && position != held_end) {
            result.error = SourceError{"seek", ESPIPE};
            return result;
        }
        read_directly(position, out, count, result);
        return result;
    }
    while (result.count < count) {
        const std::uint64_t at = position + result.count;
        const std::uint64_t window_end = window_start_ + window_length_;
        if (at < window_start_ || at >= window_end) {
            // A stream can only go on where its window ends; one that has ended keeps its window, so
            // that a read past its end leaves what it holds readable again from the start.
            if (!size_ && at != window_end) {
                result.error = SourceError{"seek", ESPIPE};
                return result;
            }
            if (!size_ && at_end_) {
                break;
            }
            if (!fill_window(at, result)) {
                return result;
            }
            if (window_length_ == 0) {
                break;
            }
        }
        const auto offset = static_cast<std::size_t>(at - window_start_);
        const std::size_t taken = std::min(count - result.count, window_length_ - offset);
        std::memcpy(out + result.count, window_.get() + offset, taken);
        result.count += taken;
    }
    return result;
}
