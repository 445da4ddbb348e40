// Where ansilove is installed, a render's picture has the width and height of its: text at
// ansilove's -c columns (--columns) or at 80, and an XBin at its own width and height.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "art_fixtures.h"
#include "test_support.h"

namespace {

// Width and height of a PNG file, from its header.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::filesystem::path& path) {
    const std::string png = test_support::read_host_file(path);
    // The width and height are the first fields of the IHDR chunk, after 8 bytes of signature, 4
    // of length and 4 of type: bytes 16 to 23. A shorter file gives 0 by 0.
    if (png.size() < 24) {
        return {0, 0};
    }
    // PNG integers are big-endian. Each char passes through uint8_t first, because a negative one
    // would be sign-extended over the higher bytes. 00 00 04 20 gives 1056, which is 132 columns
    // of 8 pixels.
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[at + 2])) << 8 | static_cast<std::uint8_t>(png[at + 3]);
    };
    return {word(16), word(20)};
}

TEST(AnsiloveWidthTest, PicturesAreAsWideAndTallAsAnsilovesOwn) {
    if (access("/usr/bin/ansilove", X_OK) != 0) {
        GTEST_SKIP() << "ansilove is not installed (apt-get install ansilove)";
    }
    struct Case {
        const char* file;
        std::string bytes;
        std::vector<std::string> ours;
        std::vector<std::string> theirs;
    };
    // The 300 letters take three rows at 132 columns and four at 80, so a wrong wrap changes the
    // height too. One XBin is wider than 80 columns and the other narrower, so neither passes at a
    // fixed 80.
    const Case cases[] = {
        {"WIDE.ANS", test_support::repeat("a", 300) + "\r\nend\r\n", {"--columns", "132"}, {"-c", "132"}},
        {"PLAIN.ANS", test_support::repeat("a", 300) + "\r\nend\r\n", {}, {}},
        {"BIG.XB", art_fixtures::xbin_header(205, 90, 16, 0) + art_fixtures::cells(test_support::repeat("x", 205 * 90), 0x1F), {}, {}},
        {"NARROW.XB", art_fixtures::xbin_header(26, 40, 16, 0) + art_fixtures::cells(test_support::repeat("n", 26 * 40), 0x2E), {}, {}},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so no picture from an earlier one can be measured.
        test_support::TempDir pack;
        pack.write(c.file, c.bytes);
        std::vector<std::string> ours = {"--render", c.file, "--to", "png", "-o", "ours.png"};
        ours.insert(ours.end(), c.ours.begin(), c.ours.end());
        const auto run = test_support::run_packview(ours, pack.path());
        ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
        std::vector<std::string> theirs = {"ansilove"};
        theirs.insert(theirs.end(), c.theirs.begin(), c.theirs.end());
        theirs.insert(theirs.end(), {c.file, "-o", "theirs.png"});
        const auto reference = test_support::run_command(theirs, pack.path());
        ASSERT_EQ(reference.status, 0) << c.file << ": " << reference.err;
        // Only the sizes are compared, not the pixels.
        EXPECT_EQ(png_size(pack / "ours.png"), png_size(pack / "theirs.png")) << c.file;
    }
}

}  // namespace
