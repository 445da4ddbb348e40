// Real art and the project's own ANSImations played to their end: every file of the shared corpus,
// the sample pack and the animation fixtures, through the real binary's --play. A file that never
// takes the cursor up ends on the last 25 rows of its page; an animation shows its frames in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/ansi_interpreter.h"
#include "core/art.h"
#include "core/art_playback.h"
#include "core/byte_source.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path ANIMATIONS = fs::path(PACKVIEW_SOURCE_DIR) / "tests/fixtures/animations";

std::vector<std::uint8_t> file_bytes(const fs::path& file) {
    const std::string text = test_support::read_host_file(file);
    return {text.begin(), text.end()};
}

// The files: the corpus (when it is there), the samples and the animations.
std::vector<fs::path> played_files() {
    std::vector<fs::path> files;
    const auto add = [&files](const fs::path& folder, const std::string& extension) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.is_regular_file() && entry.path().extension() == extension) {
                files.push_back(entry.path());
            }
        }
    };
    add(PACKVIEW_CORPUS_DIR, ".ans");
    add(fs::path(PACKVIEW_SOURCE_DIR) / "samples", ".LIT");
    add(ANIMATIONS, ".ANS");
    std::sort(files.begin(), files.end());
    return files;
}

// What the page's interpreter makes of the bytes, fed one at a time: whether the cursor ever
// went up, and the row it ends on.
struct PageCourse {
    bool went_up = false;
    // A tab: the screen moves to its next tab stop, the page has its own rule for 09h.
    bool tab = false;
    int last_row = 1;
    bool below_page = false;
};

PageCourse page_course(std::span<const std::uint8_t> bytes) {
    CellPage page;
    AnsiRenderer renderer;
    begin_ansi_render(renderer, page);
    PageCourse course;
    for (const std::uint8_t& byte : bytes) {
        const CursorRow before = renderer.writer.row;
        interpret_ansi_bytes(renderer, &byte, 1);
        course.went_up = course.went_up || renderer.writer.row < before;
        course.tab = course.tab || byte == '\t';
    }
    course.last_row = renderer.writer.row;
    course.below_page = renderer.writer.rows_held > 0;
    return course;
}

// The end of the file's playback, as the core plays it, and the bytes it played.
struct PlayedEnd {
    std::vector<std::uint8_t> screen;
    std::vector<std::uint8_t> content;
};

PlayedEnd played_end(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    MemorySource source(bytes);
    ArtPlayback playback(source, name);
    playback.play_to_end();
    const std::span<const std::uint8_t> screen = playback.screen().bytes();
    return {{screen.begin(), screen.end()}, {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(playback.length())}};
}

// The screen's cells as they look against the page's: a blank's foreground shows nothing, and the
// screen's blanks (a line scrolled in, an erased one) take the colour of the moment as a BBS
// terminal's do, where the page's are 07h.
bool look_alike(std::span<const std::uint8_t> screen, std::span<const std::uint8_t> page) {
    for (std::size_t at = 0; at + 1 < screen.size(); at += CELL_BYTES) {
        const bool blank = page[at] == ' ' || page[at] == 0;
        if (screen[at] != page[at] || (blank ? (screen[at + 1] ^ page[at + 1]) >> 4 : screen[at + 1] ^ page[at + 1])) {
            return false;
        }
    }
    return true;
}

TEST(PlaybackCorpusTest, EveryFilePlaysToItsEndOnItsPagesLastRows) {
    const std::vector<fs::path> files = played_files();
    ASSERT_GE(files.size(), 7u);
    int on_page_rows = 0;
    int with_tabs = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        test_support::TempDir snapshots;
        const test_support::RunResult run = test_support::run_packview(
            {"--headless", "--play", "--baud", "0", "--keys", "snap key:x", "--snapshots", snapshots.path().string(), file.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::uint8_t> shown = test_support::read_snapshot(snapshots / "0001.json").cells();

        const std::vector<std::uint8_t> bytes = file_bytes(file);
        const std::string name = file.filename().string();
        const PlayedEnd end = played_end(bytes, name);
        EXPECT_EQ(shown, end.screen);
        // The page of the bytes played: the file without its SAUCE record, which a playback
        // never shows (a page shows a record that no 1Ah hides).
        const PageCourse course = page_course(end.content);
        if (course.went_up || course.below_page) {
            continue;
        }
        if (course.tab) {
            ++with_tabs;
            continue;
        }
        ++on_page_rows;
        const Art page = load_art(std::span(end.content.data(), end.content.size()), name);
        const int top = std::max(1, course.last_row - SCREEN_ROWS + 1);
        EXPECT_TRUE(look_alike(shown, std::span(page.page.row(top), SCREEN_BYTES))) << "page rows " << top << " on";
    }
    // All but the sample of cursor movement and the redrawing animation keep the cursor going down.
    EXPECT_EQ(on_page_rows + with_tabs, static_cast<int>(files.size()) - 2);
}

// The character at (column, row) of the playback's screen at each moment the bytes reach, one
// byte at a time, with each run of one character taken once.
std::string glyphs_in_turn(const fs::path& file, int column, int row) {
    const std::vector<std::uint8_t> bytes = file_bytes(file);
    MemorySource source(bytes);
    ArtPlayback playback(source, file.filename().string());
    std::string seen;
    for (std::uint64_t at = 0; !playback.finished(); ++at) {
        playback.play_to(at);
        const auto glyph = static_cast<char>(*playback.screen().cell(row, column));
        if (seen.empty() || seen.back() != glyph) {
            seen += glyph;
        }
    }
    return seen;
}

TEST(PlaybackCorpusTest, TheSpinnerTurnsInPlace) {
    const std::string turns = std::string("|/-\\") + "|/-\\" + "|/-\\" + "|/-\\";
    EXPECT_EQ(glyphs_in_turn(ANIMATIONS / "SPINNER.ANS", 38, 12), " " + turns + turns + "*");
    // At 2400 baud a quarter turn (64 bytes) takes about a quarter of a second.
    const std::vector<std::uint8_t> bytes = file_bytes(ANIMATIONS / "SPINNER.ANS");
    const auto glyph_at = [&bytes](std::uint64_t ms) {
        MemorySource source(bytes);
        ArtPlayback playback(source, "SPINNER.ANS");
        playback.play_to(bytes_in_time(ms * 1000, 2400));
        return static_cast<char>(*playback.screen().cell(12, 38));
    };
    EXPECT_NE(glyph_at(1000), glyph_at(1270));
    EXPECT_EQ(glyph_at(2000), glyph_at(3070));  // a whole turn later
}

TEST(PlaybackCorpusTest, TheRedrawShowsEachFrameInTurnWhereThePageShowsTheLast) {
    // The caption's frame number: its units digit at column 32 of row 8.
    EXPECT_EQ(glyphs_in_turn(ANIMATIONS / "REDRAW.ANS", 32, 8), " 1234567890");
    const std::vector<std::uint8_t> bytes = file_bytes(ANIMATIONS / "REDRAW.ANS");
    const Art page = load_art(std::span(bytes.data(), bytes.size()), "REDRAW.ANS");
    const PlayedEnd end = played_end(bytes, "REDRAW.ANS");
    EXPECT_TRUE(std::ranges::equal(end.screen, std::span(page.page.row(1), SCREEN_BYTES)));
}

}  // namespace
