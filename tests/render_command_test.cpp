#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the real binary's --render and keeps what it wrote.
class RenderCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = std::filesystem::temp_directory_path() /
                    ("packview-render-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string path(const std::string& name) const { return (directory / name).string(); }

    void write_file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    static std::string read_file(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The exit status of `packview ARGUMENTS`, with standard output and error kept in files.
    int run(const std::string& arguments) const {
        const std::string command = std::string("'") + PACKVIEW_BINARY + "' " + arguments + " >'" + path("stdout") +
                                    "' 2>'" + path("stderr") + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path directory;
};

// Light red on black, then grey on blue, a block glyph, and grey on a bright (bit 7) red.
const std::string ART = "\x1b[1;31mAB\r\n\x1b[0;44mC\xDB\r\n\x1b[0;5;41mD";

const std::string GREY = "38;2;170;170;170";
const std::string LIGHT_RED = "38;2;255;85;85";

TEST_F(RenderCommandTest, BinaryWritesTheCellsOfRowsOneToRowsUsed) {
    write_file("ART.LIT", ART);
    ASSERT_EQ(run("--render '" + path("ART.LIT") + "' -o '" + path("out.bin") + "'"), 0) << read_file(path("stderr"));
    const std::string cells = read_file(path("out.bin"));
    ASSERT_EQ(cells.size(), 3u * 160);
    EXPECT_EQ(cells.substr(0, 6), std::string("A\x0C" "B\x0C \x07"));
    EXPECT_EQ(cells.substr(160, 6), std::string("C\x17\xDB\x17 \x07"));
    EXPECT_EQ(cells.substr(320, 4), std::string("D\xC7 \x07"));
    EXPECT_EQ(cells.substr(478, 2), std::string(" \x07"));
    EXPECT_TRUE(read_file(path("stdout")).empty());
}

TEST_F(RenderCommandTest, Utf8WritesGlyphsWithColourWhereItChanges) {
    write_file("ART.LIT", ART);
    ASSERT_EQ(run("--render '" + path("ART.LIT") + "' --to utf8"), 0) << read_file(path("stderr"));
    const std::string expected =
        "\x1b[" + LIGHT_RED + ";48;2;0;0;0mAB\x1b[" + GREY + "m" + std::string(78, ' ') + "\x1b[0m\n" +
        "\x1b[" + GREY + ";48;2;0;0;170mC\xE2\x96\x88\x1b[48;2;0;0;0m" + std::string(78, ' ') + "\x1b[0m\n" +
        "\x1b[" + GREY + ";48;2;255;85;85mD\x1b[48;2;0;0;0m" + std::string(79, ' ') + "\x1b[0m\n";
    EXPECT_EQ(read_file(path("stdout")), expected);

    ASSERT_EQ(run("--render '" + path("ART.LIT") + "' --to utf8 -o '" + path("out.txt") + "'"), 0);
    EXPECT_EQ(read_file(path("out.txt")), expected);
}

TEST_F(RenderCommandTest, UnreadableFileIsReportedWithNothingWritten) {
    std::filesystem::create_directories(path("DIR.LIT"));
    struct Case {
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {path("GONE.LIT"), "No such file or directory"},
        {path("DIR.LIT"), "Is a directory"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("--render '" + c.file + "' -o '" + path("out.bin") + "'"), 2) << c.file;
        EXPECT_EQ(read_file(path("stderr")), "packview: cannot read " + c.file + ": " + c.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(path("out.bin"))) << c.file;
        EXPECT_TRUE(read_file(path("stdout")).empty()) << c.file;
    }
}

}  // namespace
