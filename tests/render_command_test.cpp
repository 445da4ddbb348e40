#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive_support.h"
#include "art_fixtures.h"
#include "png_support.h"
#include "pty_support.h"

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

// --color maps the colours as the terminal frontend does: light red on black, then grey.
TEST_F(RenderCommandTest, Utf8TakesTheColourDepthOfColor) {
    write_file("ART.LIT", "\x1b[1;31mAB\x1b[0mC");
    struct DepthCase {
        const char* option;
        std::string row_start;
    };
    const DepthCase cases[] = {
        {"", "\x1b[" + LIGHT_RED + ";48;2;0;0;0mAB\x1b[" + GREY + "mC"},
        {"--color=auto", "\x1b[" + LIGHT_RED + ";48;2;0;0;0mAB\x1b[" + GREY + "mC"},
        {"--color=truecolor", "\x1b[" + LIGHT_RED + ";48;2;0;0;0mAB\x1b[" + GREY + "mC"},
        {"--color=256", "\x1b[38;5;203;48;5;16mAB\x1b[38;5;248mC"},
        {"--color=16", "\x1b[91;40mAB\x1b[37mC"},
    };
    for (const DepthCase& c : cases) {
        ASSERT_EQ(run("--render '" + path("ART.LIT") + "' --to utf8 " + c.option), 0) << read_file(path("stderr"));
        const std::string out = read_file(path("stdout"));
        EXPECT_EQ(out.substr(0, c.row_start.size()), c.row_start) << c.option;
    }
}

// Art that holds every byte a cell can: controls, an OSC that would retitle the window, DEL,
// C1 bytes and CP437 graphics.
std::string hostile_art() {
    std::string art = "A\x1b]0;retitled\x07B\x1b\\\x9b" "31m\x90\x7f\r\n";
    for (int byte = 1; byte < 256; ++byte) {
        art += static_cast<char>(byte);
    }
    return art;
}

// As UTF-8 text no byte of the file reaches the output as itself: a terminal model that accepts
// only CSI colour sequences, line feeds and well-formed UTF-8 without C1 controls finds no fault,
// and every row holds 80 glyphs.
TEST_F(RenderCommandTest, Utf8LetsNoFileByteThrough) {
    write_file("HOSTILE.LIT", hostile_art());
    for (const char* color : {"truecolor", "256", "16"}) {
        ASSERT_EQ(run("--render '" + path("HOSTILE.LIT") + "' --to utf8 --color=" + color), 0) << read_file(path("stderr"));
        const std::string out = read_file(path("stdout"));
        test_terminal::VtermTerminal screen(80, 60);
        std::string fed;
        for (const char c : out) {
            fed += c;
            if (c == '\n') {
                fed += '\r';  // the model's line feed keeps the column, as a terminal without onlcr
            }
        }
        screen.feed(fed);
        EXPECT_TRUE(screen.faults().empty()) << color << ": " << screen.faults().front();
        EXPECT_EQ(screen.bells(), 0) << color;
        EXPECT_EQ(screen.row_text(1).substr(0, 1), "A") << color;
    }
}

// Raw cells onto a terminal would let the art's bytes steer it: refused, by whatever name the
// terminal is given, naming the ways that work; UTF-8 text onto a terminal is allowed, and is
// what --render writes there when no --to is given.
TEST_F(RenderCommandTest, RawCellsAreNotWrittenToATerminal) {
    write_file("HOSTILE.LIT", hostile_art());
    struct Refusal {
        std::vector<std::string> arguments;
        std::string output;
    };
    const Refusal refusals[] = {
        {{"--render", path("HOSTILE.LIT"), "--to", "bin"}, "standard output"},
        {{"--render", path("HOSTILE.LIT"), "--to", "bin", "-o", "-"}, "standard output"},
        {{"--render", path("HOSTILE.LIT"), "--to", "bin", "-o", "/dev/tty"}, "/dev/tty"},
    };
    for (const Refusal& refusal : refusals) {
        pty_support::PtyChild child(refusal.arguments);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.wait_exit(pty_support::CHILD_LIMIT_MS));
        EXPECT_TRUE(pty_support::exited_with(child.status(), 2)) << pty_support::describe_status(child.status());
        EXPECT_EQ(child.output(), "packview: " + refusal.output +
                                      ": will not write raw cells to a terminal; give -o FILE, or --to utf8 to see the render\r\n");
    }
    std::string shown;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--render", path("HOSTILE.LIT"), "--to", "utf8"},
          std::vector<std::string>{"--render", path("HOSTILE.LIT")}}) {
        pty_support::PtyChild child(arguments);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.wait_exit(pty_support::CHILD_LIMIT_MS));
        EXPECT_TRUE(pty_support::exited_with(child.status(), 0)) << pty_support::describe_status(child.status());
        EXPECT_TRUE(child.screen().faults().empty()) << child.screen().faults().front();
        EXPECT_EQ(child.screen().bells(), 0);
        EXPECT_EQ(child.screen().row_text(1).substr(0, 1), "A");
        if (shown.empty()) {
            shown = child.output();
        } else {
            EXPECT_EQ(child.output(), shown) << "--render without --to onto a terminal";
        }
    }
    // With -o the cells go to the file, whatever standard output is.
    pty_support::PtyChild child({"--render", path("HOSTILE.LIT"), "-o", path("out.bin")});
    ASSERT_TRUE(child.wait_exit(pty_support::CHILD_LIMIT_MS));
    EXPECT_TRUE(pty_support::exited_with(child.status(), 0)) << child.output();
    EXPECT_EQ(std::filesystem::file_size(path("out.bin")) % 160, 0u);
}

// "-" is standard input, a pipe included; /dev/stdin and a FIFO read as well.
TEST_F(RenderCommandTest, StandardInputIsRead) {
    write_file("ART.LIT", ART);
    ASSERT_EQ(run("--render '" + path("ART.LIT") + "' -o '" + path("expected.bin") + "'"), 0);
    const std::string expected = read_file(path("expected.bin"));
    const std::string art = "'" + path("ART.LIT") + "'";
    const std::string ways[] = {
        "--render - < " + art,
        "--render /dev/stdin < " + art,
    };
    for (const std::string& way : ways) {
        ASSERT_EQ(run(way + " -o '" + path("out.bin") + "'"), 0) << way << ": " << read_file(path("stderr"));
        EXPECT_EQ(read_file(path("out.bin")), expected) << way;
    }
    const std::string binary = std::string("'") + PACKVIEW_BINARY + "'";
    const std::string piped[] = {
        "cat " + art + " | " + binary + " --render - -o '" + path("out.bin") + "'",
        "cat " + art + " | " + binary + " --render /dev/stdin -o '" + path("out.bin") + "'",
    };
    for (const std::string& command : piped) {
        std::filesystem::remove(path("out.bin"));
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        EXPECT_EQ(read_file(path("out.bin")), expected) << command;
    }
}

// The output is never the input, by whatever name; it is replaced only once the whole render is
// written, so a failed write leaves the old file and no temporary behind.
TEST_F(RenderCommandTest, OutputNeverClobbersTheInputOrAnOldFile) {
    write_file("ART.LIT", ART);
    std::filesystem::create_hard_link(path("ART.LIT"), path("HARD.LIT"));
    std::filesystem::create_symlink(path("ART.LIT"), path("LINK.LIT"));
    for (const char* output : {"ART.LIT", "HARD.LIT", "LINK.LIT"}) {
        EXPECT_EQ(run("--render '" + path("ART.LIT") + "' -o '" + path(output) + "'"), 2) << output;
        EXPECT_NE(read_file(path("stderr")).find("over itself"), std::string::npos) << read_file(path("stderr"));
        EXPECT_EQ(read_file(path("ART.LIT")), ART) << output;
    }
    EXPECT_EQ(run("--render - -o '" + path("ART.LIT") + "' < '" + path("ART.LIT") + "'"), 2);
    EXPECT_EQ(read_file(path("ART.LIT")), ART);

    // A render of 99 rows (15840 bytes: the rows end at the last one written to, not on the row
    // the last line break reaches) under a file size limit of 1 KiB: the write fails.
    std::string tall;
    for (int row = 0; row < 99; ++row) {
        tall += "row\r\n";
    }
    write_file("TALL.LIT", tall);
    write_file("old.bin", "OLD");
    const std::string limited = "sh -c \"trap '' XFSZ; ulimit -f 2; exec '" + std::string(PACKVIEW_BINARY) +
                                "' --render '" + path("TALL.LIT") + "' -o '" + path("old.bin") + "'\" 2>'" +
                                path("stderr") + "'";
    const int status = std::system(limited.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << read_file(path("stderr"));
    EXPECT_EQ(read_file(path("stderr")), "packview: " + path("old.bin") + ": File too large\n");
    EXPECT_EQ(read_file(path("old.bin")), "OLD");
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        EXPECT_EQ(entry.path().filename().string().find(".packview-"), std::string::npos) << entry.path();
    }

    // A successful render replaces the old file and keeps its permissions; through a link the
    // link stays and its target is replaced.
    std::filesystem::permissions(path("old.bin"), std::filesystem::perms(0640));
    ASSERT_EQ(run("--render '" + path("TALL.LIT") + "' -o '" + path("old.bin") + "'"), 0) << read_file(path("stderr"));
    EXPECT_EQ(std::filesystem::file_size(path("old.bin")), 99u * 160);
    EXPECT_EQ(std::filesystem::status(path("old.bin")).permissions(), std::filesystem::perms(0640));
    std::filesystem::create_symlink(path("old.bin"), path("old-link.bin"));
    ASSERT_EQ(run("--render '" + path("ART.LIT") + "' -o '" + path("old-link.bin") + "'"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(path("old-link.bin")));
    EXPECT_EQ(std::filesystem::file_size(path("old.bin")), 3u * 160);
    ASSERT_EQ(run("--render '" + path("ART.LIT") + "' -o /dev/null"), 0) << read_file(path("stderr"));
}

// A file taller than the page: the page's rows are written and the rest is reported, status 0.
TEST_F(RenderCommandTest, RowsPastThePageAreReported) {
    std::string tall = "row 1";
    for (int row = 2; row <= 2000; ++row) {
        tall += "\r\nrow " + std::to_string(row);
    }
    write_file("TALL.LIT", tall);
    ASSERT_EQ(run("--render '" + path("TALL.LIT") + "' -o '" + path("out.bin") + "'"), 0);
    EXPECT_EQ(read_file(path("stderr")),
              "packview: " + path("TALL.LIT") + ": 2000 rows; the page holds 1499, the rest is not drawn\n");
    EXPECT_EQ(std::filesystem::file_size(path("out.bin")), 1499u * 160);

    // A file that fits says nothing.
    write_file("ART.LIT", ART);
    ASSERT_EQ(run("--render '" + path("ART.LIT") + "' -o '" + path("out.bin") + "'"), 0);
    EXPECT_TRUE(read_file(path("stderr")).empty()) << read_file(path("stderr"));
}

TEST_F(RenderCommandTest, UnreadableFileIsReportedWithNothingWritten) {
    std::filesystem::create_directories(path("DIR.LIT"));
    struct Case {
        std::string file;
        std::string reason;
    };
    const Case cases[] = {
        {path("GONE.LIT"), "No such file or directory"},
        {path("DIR.LIT"), "a folder's art is rendered into a folder: give -o DIR/ (with the trailing slash)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("--render '" + c.file + "' -o '" + path("out.bin") + "'"), 2) << c.file;
        EXPECT_EQ(read_file(path("stderr")), "packview: " + c.file + ": " + c.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(path("out.bin"))) << c.file;
        EXPECT_TRUE(read_file(path("stdout")).empty()) << c.file;
    }
}

// The text of row `row` (from 1) of raw cells, its trailing spaces dropped.
std::string row_text(const std::string& cells, int row) {
    std::string text;
    for (std::size_t at = static_cast<std::size_t>(row - 1) * 160; at < static_cast<std::size_t>(row) * 160; at += 2) {
        text += cells[at];
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// --at: the 80x25 screen of the file's playback, as a terminal showed it arriving.
TEST_F(RenderCommandTest, AtAMomentWritesThePlaybacksScreen) {
    std::string thirty = "Line 1";
    for (int line = 2; line <= 30; ++line) {
        thirty += "\r\nLine " + std::to_string(line);
    }
    write_file("THIRTY.ANS", thirty);
    ASSERT_EQ(run("--render '" + path("THIRTY.ANS") + "' --at end -o '" + path("out.bin") + "'"), 0) << read_file(path("stderr"));
    const std::string screen = read_file(path("out.bin"));
    ASSERT_EQ(screen.size(), 4000u);
    EXPECT_EQ(row_text(screen, 1), "Line 6");  // scrolled five rows
    EXPECT_EQ(row_text(screen, 25), "Line 30");

    // A frame of exactly 240 bytes, then home and the next: at 2400 baud the first has fully
    // arrived after one second and not a millisecond before; the end shows the second.
    std::string first = "\x1b[2J";
    for (int row = 1; row <= 19; ++row) {
        first += std::string(10, 'A') + "\r\n";
    }
    first.resize(240, 'A');  // and 8 on row 20
    write_file("ANIM.ANS", first + "\x1b[H" + std::string(10, 'B'));
    const auto screen_at = [&](const std::string& at) {
        EXPECT_EQ(run("--render '" + path("ANIM.ANS") + "' --baud 2400 --at " + at + " -o '" + path("at.bin") + "'"), 0) << at;
        return read_file(path("at.bin"));
    };
    const std::string at_second = screen_at("1000");
    const std::string before = screen_at("999");
    const std::string at_end = screen_at("end");
    EXPECT_EQ(row_text(at_second, 1), std::string(10, 'A'));
    EXPECT_EQ(row_text(at_second, 20), std::string(8, 'A'));
    EXPECT_EQ(row_text(before, 20), std::string(7, 'A'));
    EXPECT_EQ(row_text(at_end, 1), std::string(10, 'B'));
    EXPECT_EQ(row_text(at_end, 2), std::string(10, 'A'));
    // Baud 0: everything has arrived at once.
    EXPECT_EQ(run("--render '" + path("ANIM.ANS") + "' --baud 0 --at 0 -o '" + path("at.bin") + "'"), 0);
    EXPECT_EQ(read_file(path("at.bin")), at_end);

    ASSERT_EQ(run("--render '" + path("ANIM.ANS") + "' --at 1000 --to png -o '" + path("at.png") + "'"), 0);
    const std::optional<test_support::DecodedPng> picture = test_support::decode_png(read_file(path("at.png")));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 400);
}

TEST_F(RenderCommandTest, AtRendersAWholePackIntoAFolder) {
    std::filesystem::create_directories(path("pack"));
    write_file("pack/ONE.ANS", "one");
    write_file("pack/TWO.ANS", "\x1b[25;1Htwo\r\n");
    ASSERT_EQ(run("--render '" + path("pack") + "' --at end -o '" + path("out") + "/' --quiet"), 0) << read_file(path("stderr"));
    const std::string one = read_file(path("out/ONE.ANS.bin"));
    const std::string two = read_file(path("out/TWO.ANS.bin"));
    ASSERT_EQ(one.size(), 4000u);
    ASSERT_EQ(two.size(), 4000u);
    EXPECT_EQ(row_text(one, 1), "one");
    EXPECT_EQ(row_text(two, 24), "two");
}

// What the viewer refuses as no art, --render and --info refuse too, with nothing written: a PNG
// by any name that is not an art file's, whichever way it comes; a folder or an archive is a
// pack, which renders into a folder. A name of art is art, as in the viewer.
TEST_F(RenderCommandTest, WhatTheViewerRefusesAsNoArtIsNotRendered) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(200, '\x01');
    write_file("pic.png", png);
    write_file("PIC.ANS", png);
    write_file("notes.dat", "plain words");
    std::filesystem::create_directories(path("folder"));
    archive_support::write_archive(path("pack.zip"), archive_support::Format::zip, {{"ART.ANS", "art"}});
    const std::string pic = "'" + path("pic.png") + "'";
    struct Case {
        std::string arguments;
        int status;
        std::string message;  // standard error, after "packview: "
    };
    const Case cases[] = {
        {"--list " + pic, 1, path("pic.png") + ": not an art file or archive"},
        {"--render " + pic + " --to png -o '" + path("x.png") + "'", 2, path("pic.png") + ": not an art file or archive"},
        {"--render " + pic + " -o '" + path("x.bin") + "'", 2, path("pic.png") + ": not an art file or archive"},
        {"--render " + pic + " --at end -o '" + path("x.bin") + "'", 2, path("pic.png") + ": not an art file or archive"},
        {"--render - -o '" + path("x.png") + "' < " + pic, 2, "standard input: not an art file (PNG image)"},
        {"--render - --at 10 -o '" + path("x.bin") + "' < " + pic, 2, "standard input: not an art file (PNG image)"},
        {"--info " + pic, 2, path("pic.png") + ": not an art file (PNG image)"},
        {"--render '" + path("folder") + "' -o '" + path("o.png") + "'", 2,
         path("folder") + ": a folder's art is rendered into a folder: give -o DIR/ (with the trailing slash)"},
        {"--render '" + path("pack.zip") + "' -o '" + path("o.png") + "'", 2,
         path("pack.zip") + ": an archive's art is rendered into a folder: give -o DIR/ (with the trailing slash)"},
        {"--render '" + path("PIC.ANS") + "' -o '" + path("x.bin") + "'", 0, ""},
        {"--render '" + path("notes.dat") + "' -o '" + path("x.bin") + "'", 0, ""},
    };
    for (const Case& c : cases) {
        for (const char* output : {"x.png", "x.bin", "o.png"}) {
            std::filesystem::remove(path(output));
        }
        EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
        EXPECT_EQ(read_file(path("stderr")), c.message.empty() ? std::string() : "packview: " + c.message + "\n") << c.arguments;
        EXPECT_TRUE(read_file(path("stdout")).empty()) << c.arguments;
        EXPECT_EQ(std::filesystem::exists(path("x.png")) || std::filesystem::exists(path("x.bin")) ||
                      std::filesystem::exists(path("o.png")),
                  c.status == 0)
            << c.arguments;
    }
}

// A grid file whose content ends before its header's rows is drawn as far as it goes, with a
// note; one that holds no cell at all is a failure, in a batch too.
TEST_F(RenderCommandTest, GridThatEndsEarlyIsSaidAndOneWithoutCellsFails) {
    write_file("CUT.XB", art_fixtures::xbin_header(80, 25, 16, 0) + art_fixtures::cells(std::string(80 * 3 + 5, 'c'), 0x07));
    write_file("BIG.XB", art_fixtures::xbin_header(65535, 65535, 16, 0));
    write_file("CUT.ADF", art_fixtures::artworx("").substr(0, 3000));
    EXPECT_EQ(run("--render '" + path("CUT.XB") + "' -o '" + path("cut.bin") + "'"), 0);
    EXPECT_EQ(read_file(path("stderr")), "packview: " + path("CUT.XB") + ": ends after 3 of 25 rows\n");
    EXPECT_EQ(read_file(path("cut.bin")).size(), 4u * 160);
    const std::pair<std::string, std::string> empty[] = {{"BIG.XB", "ends after 0 of 65535 rows"}, {"CUT.ADF", "holds no cells"}};
    for (const auto& [file, message] : empty) {
        for (const std::string to : {"bin", "png", "utf8"}) {
            EXPECT_EQ(run("--render '" + path(file) + "' --to " + to + " -o '" + path("out") + "'"), 2) << file;
            EXPECT_EQ(read_file(path("stderr")), "packview: " + path(file) + ": " + message + "\n") << file << " " << to;
            EXPECT_FALSE(std::filesystem::exists(path("out"))) << file;
        }
        EXPECT_EQ(run("--render '" + path(file) + "' --at end -o '" + path("out") + "'"), 2) << file;
    }
    EXPECT_EQ(run("--render '" + path("CUT.XB") + "' '" + path("BIG.XB") + "' '" + path("CUT.ADF") + "' -o '" + path("batch") +
                  "/' --quiet"),
              1);
    const std::string said = read_file(path("stderr"));
    EXPECT_NE(said.find(path("BIG.XB") + ": ends after 0 of 65535 rows\n"), std::string::npos) << said;
    EXPECT_NE(said.find(path("CUT.ADF") + ": holds no cells\n"), std::string::npos) << said;
    EXPECT_NE(said.find("1 file rendered, 2 failed"), std::string::npos) << said;
}

// Without --to, the output file's extension names what is written; --to wins; an extension that
// names nothing (.ans is CP437 art, not UTF-8) keeps the default, raw cells.
TEST_F(RenderCommandTest, OutputExtensionNamesTheKindWithoutTo) {
    write_file("ART.LIT", ART);
    struct Case {
        std::string output;
        std::string to;
        std::string starts;  // the output's first bytes
    };
    const Case cases[] = {
        {"out.png", "", "\x89PNG"},      {"OUT.PNG", "", "\x89PNG"},        {"out.txt", "", "\x1b["},
        {"out.utf8", "", "\x1b["},       {"out.bin", "", "A\x0C"},          {"out.ans", "", "A\x0C"},
        {"out", "", "A\x0C"},            {"out.png", "bin", "A\x0C"},       {"out.txt", "png", "\x89PNG"},
        {"out.bin", "utf8", "\x1b["},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path(c.output));
        const std::string to = c.to.empty() ? std::string() : " --to " + c.to;
        ASSERT_EQ(run("--render '" + path("ART.LIT") + "' -o '" + path(c.output) + "'" + to), 0) << c.output << to;
        EXPECT_EQ(read_file(path(c.output)).substr(0, c.starts.size()), c.starts) << c.output << to;
    }
    // A batch's outputs are named after their inputs: -o DIR/ names no kind.
    std::filesystem::remove(path("out.png"));
    ASSERT_EQ(run("--render '" + path("ART.LIT") + "' -o '" + path("out.png") + "/' --quiet"), 0);
    EXPECT_TRUE(std::filesystem::exists(path("out.png/ART.LIT.bin")));
}

TEST_F(RenderCommandTest, AtAndBaudRefuseWhatTheyCannotTake) {
    write_file("ART.ANS", "art");
    for (const std::string arguments : {"--at soon", "--at -1", "--at 86400001", "--baud 2400", "--at 5 --baud fast",
                                        "--at 5 --baud 10000001"}) {
        EXPECT_EQ(run("--render '" + path("ART.ANS") + "' -o '" + path("out.bin") + "' " + arguments), 2) << arguments;
        EXPECT_NE(read_file(path("stderr")).find("try 'packview --help'"), std::string::npos) << arguments;
    }
    EXPECT_FALSE(std::filesystem::exists(path("out.bin")));
}

}  // namespace

namespace {

// Colours past the sixteen through every output: a picture and text in each cell's own colour,
// raw cells and the playback's screen in the nearest of sixteen; never a blink. A LIT file keeps
// the viewer's reading (38;5;196: 38 nothing, 5 a blink, 196 nothing) wherever its page is drawn.
TEST_F(RenderCommandTest, ColoursPastSixteenInEveryOutput) {
    // A full block in 38;5;196 (ff0000), one in 38;2;1;130;200 on 48;5;21 (0000ff).
    const std::string art = "\x1b[38;5;196m\xDB\x1b[38:2::1:130:200;48;5;21m\xDB";
    write_file("NEW.ANS", art);
    write_file("OLD.LIT", art);

    ASSERT_EQ(run("--render '" + path("NEW.ANS") + "' --to png -o '" + path("new.png") + "'"), 0) << read_file(path("stderr"));
    const std::optional<test_support::DecodedPng> png = test_support::decode_png(read_file(path("new.png")));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->at(3, 8), (std::array<std::uint8_t, 3>{0xFF, 0x00, 0x00}));
    EXPECT_EQ(png->at(8 + 3, 8), (std::array<std::uint8_t, 3>{1, 130, 200}));

    ASSERT_EQ(run("--render '" + path("NEW.ANS") + "' --to utf8"), 0);
    const std::string text = read_file(path("stdout"));
    EXPECT_EQ(text.substr(0, text.find("\xE2\x96\x88\x1b[38;2;170")), "\x1b[38;2;255;0;0;48;2;0;0;0m\xE2\x96\x88\x1b[38;2;1;130;200;48;2;0;0;255m");

    ASSERT_EQ(run("--render '" + path("NEW.ANS") + "' --to bin -o '" + path("new.bin") + "'"), 0);
    const std::string cells = read_file(path("new.bin"));
    ASSERT_GE(cells.size(), 4u);
    EXPECT_EQ(cells[1] & 0x80, 0) << "no blink";
    EXPECT_NE(cells[1] & 0x0F, cells[3] & 0x0F) << "two colours, two attribute colours";

    ASSERT_EQ(run("--render '" + path("NEW.ANS") + "' --at end -o '" + path("at.bin") + "'"), 0);
    const std::string screen = read_file(path("at.bin"));
    ASSERT_EQ(screen.size(), 4000u);
    EXPECT_EQ(static_cast<std::uint8_t>(screen[1]), 0x04) << "the nearest of the sixteen: red, no blink";
    EXPECT_EQ(static_cast<std::uint8_t>(screen[3]), 0x13) << "cyan on blue";

    ASSERT_EQ(run("--render '" + path("OLD.LIT") + "' --to bin -o '" + path("old.bin") + "'"), 0);
    const std::string old_cells = read_file(path("old.bin"));
    ASSERT_GE(old_cells.size(), 4u);
    EXPECT_EQ(static_cast<std::uint8_t>(old_cells[1]), 0x87);
    ASSERT_EQ(run("--render '" + path("OLD.LIT") + "' --to png -o '" + path("old.png") + "'"), 0);
    const std::optional<test_support::DecodedPng> old_png = test_support::decode_png(read_file(path("old.png")));
    ASSERT_TRUE(old_png);
    EXPECT_EQ(old_png->at(3, 8), (std::array<std::uint8_t, 3>{0xAA, 0xAA, 0xAA}));
}

}  // namespace
