// A render holds the cells of the art and a band of its picture, never the whole picture: 100000
// rows of text (a picture of 1.6 million pixel rows) stay under 64 MB.
#include <gtest/gtest.h>

#include <string>

#include "core/art.h"
#include "test_support.h"

namespace {

TEST(RenderMemoryTest, AHundredThousandRowsRenderWhole) {
    test_support::TempDir pack;
    std::string text;
    for (int row = 1; row <= OWN_PAGE_MAX_ROWS; ++row) {
        text += "\x1b[1;3" + std::to_string(row % 8) + "mrow " + std::to_string(row) + "\x1b[0m\r\n";
    }
    pack.write("LONG.ANS", text);
    const auto run = test_support::run_packview({"--render", "LONG.ANS", "--to", "png", "-o", "long.png"}, pack.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");  // nothing is cut
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer's shadow memory counts as resident
    EXPECT_LT(run.peak_rss_kb, 64 * 1024);
#endif
    const std::string png = test_support::read_host_file(pack / "long.png");
    ASSERT_GT(png.size(), 24u);
    const auto height = static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[20])) << 24 |
                        static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[21])) << 16 |
                        static_cast<std::uint32_t>(static_cast<std::uint8_t>(png[22])) << 8 | static_cast<std::uint8_t>(png[23]);
    EXPECT_EQ(height, static_cast<std::uint32_t>(OWN_PAGE_MAX_ROWS) * 16);
}

}  // namespace
