// Host files as the art library reads them: a regular file read anywhere through the read-ahead
// window, and a pipe that delivers in pieces read once, front to back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/host_file_source.h"
#include "test_support.h"

namespace {

std::string numbered_bytes(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

std::string read_at(ByteSource& source, std::uint64_t position, std::size_t count) {
    std::string out(count, '\0');
    const SourceRead got = source.read(position, reinterpret_cast<std::uint8_t*>(out.data()), count);
    EXPECT_FALSE(got.error);
    out.resize(got.count);
    return out;
}

TEST(HostFileSourceTest, RegularFileReadsAnywhereAndEndsAtItsSize) {
    test_support::TempDir directory;
    const std::string bytes = numbered_bytes(3 * HostFileSource::READ_AHEAD_BYTES + 1234);
    const auto path = directory.write("ART.BIN", bytes);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    HostFileSource source(fd);
    ASSERT_EQ(source.size(), bytes.size());
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> position(0, bytes.size() + 100);
    std::uniform_int_distribution<std::size_t> count(1, 2 * HostFileSource::READ_AHEAD_BYTES);
    for (int round = 0; round < 200; ++round) {
        const std::size_t at = position(random);
        const std::size_t n = count(random);
        EXPECT_EQ(read_at(source, at, n), at < bytes.size() ? bytes.substr(at, n) : "") << at << " " << n;
    }
    close(fd);
}

TEST(HostFileSourceTest, PipeIsReadOnceFrontToBack) {
    const std::string bytes = numbered_bytes(100000);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The writer hands the bytes over in uneven pieces.
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t n = std::min<std::size_t>(1 + at % 3001, bytes.size() - at);
            ASSERT_EQ(write(ends[1], bytes.data() + at, n), static_cast<ssize_t>(n));
            at += n;
        }
        close(ends[1]);
    });
    HostFileSource source(ends[0]);
    EXPECT_FALSE(source.size());
    std::string read;
    for (std::string block; !(block = read_at(source, read.size(), 4096)).empty();) {
        read += block;
    }
    writer.join();
    EXPECT_EQ(read, bytes);
    std::uint8_t byte = 0;
    const SourceRead back = source.read(0, &byte, 1);
    ASSERT_TRUE(back.error);
    EXPECT_EQ(back.error->operation, "seek");
    close(ends[0]);
}

// A stream that ends within the window stays readable from its start after a read that asked for
// more than it holds: its first bytes are looked at (is it art?) before it is drawn.
TEST(HostFileSourceTest, ShortPipeIsReadAgainFromItsStartAfterAReadPastItsEnd) {
    const std::string bytes = "short stream";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(ends[1]);
    HostFileSource source(ends[0]);
    EXPECT_EQ(read_at(source, 0, 200), bytes);
    EXPECT_EQ(read_at(source, 0, HostFileSource::READ_AHEAD_BYTES), bytes);
    EXPECT_EQ(read_at(source, bytes.size(), 10), "");
    close(ends[0]);
}

}  // namespace
