// BBS captures played to their end, and playbacks as GIF animations: decoded again with giflib,
// each frame is `--render --at T` of its moment with the cursor over it; a batch writes the same
// GIFs as one-file renders; a still file that blinks blinks at the VGA's rate.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <utility>
#include <span>
#include <string>
#include <vector>

#include "app/render_picture.h"
#include "core/art_playback.h"
#include "core/byte_source.h"
#include "core/screen_cell.h"
#include "frontends/pixels/vga_pixels.h"
#include "machine/console.h"
#include "machine/machine_clock.h"
#include "png_support.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::run_packview;
using test_support::TempDir;

const fs::path CAPTURES = fs::path(PACKVIEW_SOURCE_DIR) / "tests" / "fixtures" / "bbs";

std::vector<std::uint8_t> file_bytes(const fs::path& path) {
    const std::string text = test_support::read_host_file(path);
    return {text.begin(), text.end()};
}

// The capture played to its end on the screen of a caller's terminal.
TEST(BbsCaptureTest, CapturesEndOnTheirScreens) {
    for (const char* name : {"MSGREAD", "DOORGAME"}) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = file_bytes(CAPTURES / (std::string(name) + ".ANS"));
        MemorySource source(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        ArtPlayback playback(source, std::string(name) + ".ANS");
        playback.play_to_end();
        const std::string screen = test_support::read_host_file(CAPTURES / (std::string(name) + ".screen"));
        ASSERT_EQ(screen.size(), static_cast<std::size_t>(SCREEN_ROWS * (SCREEN_COLUMNS + 1)));
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            std::string shown;
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                shown += static_cast<char>(playback.screen().row(row)[(column - 1) * CELL_BYTES]);
            }
            EXPECT_EQ(shown, screen.substr(static_cast<std::size_t>(row - 1) * (SCREEN_COLUMNS + 1), SCREEN_COLUMNS))
                << "row " << row;
        }
    }
}

// The reader's header keeps its colours over the scrolled body; the door game hides its cursor.
TEST(BbsCaptureTest, HeaderColoursStayAndTheCursorHides) {
    const std::vector<std::uint8_t> reader = file_bytes(CAPTURES / "MSGREAD.ANS");
    MemorySource reader_source(std::span<const std::uint8_t>(reader.data(), reader.size()));
    ArtPlayback reading(reader_source, "MSGREAD.ANS");
    reading.play_to_end();
    EXPECT_EQ(reading.screen().row(1)[1], 0x1E);   // bright yellow on blue
    EXPECT_EQ(reading.screen().row(25)[1], 0x70);  // black on grey
    EXPECT_EQ(reading.screen().row(12)[1], 0x07);
    EXPECT_TRUE(reading.cursor_shown());

    const std::vector<std::uint8_t> door = file_bytes(CAPTURES / "DOORGAME.ANS");
    MemorySource door_source(std::span<const std::uint8_t>(door.data(), door.size()));
    ArtPlayback game(door_source, "DOORGAME.ANS");
    game.play_to_end();
    EXPECT_FALSE(game.cursor_shown());
}

struct GifFrame {
    std::uint64_t at_ms;
    int delay_cs;
    std::vector<std::uint8_t> rgb;  // the whole picture as it stands once the frame is drawn
};

struct DecodedGif {
    int width = 0;
    int height = 0;
    bool loops = false;
    std::vector<GifFrame> frames;
};

// The GIF file's frames, each drawn over the ones before it, as a viewer shows them.
std::optional<DecodedGif> decode_gif(const fs::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        return std::nullopt;
    }
    if (DGifSlurp(gif) != GIF_OK || gif->SColorMap == nullptr) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }
    DecodedGif decoded;
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight) * 3);
    std::uint64_t at_cs = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            decoded.loops = decoded.loops || image.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE;
        }
        const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        for (int y = 0; y < image.ImageDesc.Height; ++y) {
            for (int x = 0; x < image.ImageDesc.Width; ++x) {
                const GifColorType colour = map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
                const std::size_t at = (static_cast<std::size_t>(y + image.ImageDesc.Top) * static_cast<std::size_t>(gif->SWidth) +
                                        static_cast<std::size_t>(x + image.ImageDesc.Left)) * 3;
                canvas[at] = colour.Red;
                canvas[at + 1] = colour.Green;
                canvas[at + 2] = colour.Blue;
            }
        }
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        decoded.frames.push_back({at_cs * 10, control.DelayTime, canvas});
        at_cs += static_cast<std::uint64_t>(control.DelayTime);
    }
    DGifCloseFile(gif, &error);
    return decoded;
}

// Where the terminal shows the cursor `ms` into the file's playback at `baud`, if it shows one.
std::optional<std::pair<int, int>> shown_cursor(const fs::path& file, std::uint64_t ms, std::uint32_t baud) {
    const std::vector<std::uint8_t> bytes = file_bytes(file);
    MemorySource source(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    ArtPlayback playback(source, file.filename().string());
    playback.play_to(bytes_in_time(ms * 1000, baud));
    if (!playback.cursor_shown()) {
        return std::nullopt;
    }
    return std::pair{playback.cursor_column(), playback.cursor_row()};
}

// Whether the VGA's cursor is in the shown phase of its blink `ms` into the playback.
bool cursor_phase_on(std::uint64_t ms) { return cursor_blink_shown(retraces_begun_by(ms * 1000)); }

// The screen of `--render FILE --at MS --baud BAUD --to png`, with the cursor the terminal shows
// then drawn over it in its cell's foreground when `cursor_drawn`, as the animation draws it.
std::optional<test_support::DecodedPng> screen_with_cursor(const fs::path& file, std::uint64_t ms, std::uint32_t baud,
                                                           bool cursor_drawn, const TempDir& scratch) {
    const fs::path png = scratch / "at.png";
    const test_support::RunResult run = run_packview({"--render", file.string(), "--at", std::to_string(ms), "--baud",
                                                      std::to_string(baud), "--to", "png", "-o", png.string()});
    if (run.status != 0) {
        ADD_FAILURE() << run.err;
        return std::nullopt;
    }
    std::optional<test_support::DecodedPng> picture = test_support::decode_png(test_support::read_host_file(png));
    const std::vector<std::uint8_t> bytes = file_bytes(file);
    MemorySource source(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    ArtPlayback playback(source, file.filename().string());
    playback.play_to(bytes_in_time(ms * 1000, baud));
    int first = 0;
    int last = 0;
    if (picture && cursor_drawn && playback.cursor_shown() && cursor_scan_lines(CURSOR_NORMAL, first, last)) {
        const int cell_width = picture->width / SCREEN_COLUMNS;
        const std::uint8_t attribute = playback.screen().row(playback.cursor_row())[(playback.cursor_column() - 1) * CELL_BYTES + 1];
        const AttributePalette palette = attribute_palette(art_dac(playback.art()));
        const auto& colour = palette[attribute & 0x0F];
        for (int line = first; line <= last; ++line) {
            const int y = (playback.cursor_row() - 1) * PIXEL_CELL_HEIGHT + line;
            for (int x = (playback.cursor_column() - 1) * cell_width; x < playback.cursor_column() * cell_width; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture->width) + static_cast<std::size_t>(x)) * 3;
                picture->rgb[at] = colour[0];
                picture->rgb[at + 1] = colour[1];
                picture->rgb[at + 2] = colour[2];
            }
        }
    }
    return picture;
}

std::optional<DecodedGif> render_gif(const fs::path& file, std::uint32_t baud, const fs::path& out) {
    const test_support::RunResult run =
        run_packview({"--render", file.string(), "--to", "gif", "--baud", std::to_string(baud), "-o", out.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return decode_gif(out);
}

// Every frame of a playback (or, of a long one, the first, the last, some between and the first
// with the cursor in the off phase of its blink) is the screen --render --at gives for its moment,
// the cursor drawn where the terminal shows it while the VGA's blink shows it, and in the last
// frame, which stays.
TEST(PlaybackGifTest, FramesAreTheScreensOfTheirMoments) {
    TempDir scratch;
    for (const char* name : {"DOORGAME.ANS", "MSGREAD.ANS", "BOUNCE.ANS", "CYCLE.ANS"}) {
        SCOPED_TRACE(name);
        const fs::path file = CAPTURES / name;
        const std::optional<DecodedGif> gif = render_gif(file, 28800, scratch / "play.gif");
        ASSERT_TRUE(gif.has_value());
        ASSERT_GE(gif->frames.size(), 2u);
        EXPECT_FALSE(gif->loops);
        EXPECT_EQ(gif->frames.back().delay_cs, 0) << "the last frame stays";
        const std::size_t count = gif->frames.size();
        std::set<std::size_t> checked;
        const std::size_t step = std::max<std::size_t>(1, count / 8);
        for (std::size_t i = 0; i < count; i += step) {
            checked.insert(i);
        }
        checked.insert(count - 1);
        bool cursor_off_checked = false;
        for (std::size_t i = 0; i + 1 < count && !cursor_off_checked; ++i) {
            if (!cursor_phase_on(gif->frames[i].at_ms) && shown_cursor(file, gif->frames[i].at_ms, 28800)) {
                checked.insert(i);
                cursor_off_checked = true;
            }
        }
        if (std::string_view(name) == "MSGREAD.ANS" || std::string_view(name) == "CYCLE.ANS") {
            EXPECT_TRUE(cursor_off_checked) << "the file shows its cursor: some frame has it in the off phase";
        }
        for (const std::size_t i : checked) {
            const GifFrame& frame = gif->frames[i];
            SCOPED_TRACE("frame " + std::to_string(i) + " at " + std::to_string(frame.at_ms) + " ms");
            if (i + 1 < count) {
                EXPECT_GE(frame.delay_cs, 2);
            }
            const bool cursor_drawn = i == count - 1 || cursor_phase_on(frame.at_ms);
            const std::optional<test_support::DecodedPng> expected = screen_with_cursor(file, frame.at_ms, 28800, cursor_drawn, scratch);
            ASSERT_TRUE(expected.has_value());
            ASSERT_EQ(expected->width, gif->width);
            ASSERT_EQ(expected->height, gif->height);
            EXPECT_TRUE(expected->rgb == frame.rgb);
        }
        // Frames are made only where the picture changed: no two in a row are the same.
        for (std::size_t i = 1; i < count; ++i) {
            ASSERT_FALSE(gif->frames[i].rgb == gif->frames[i - 1].rgb) << "frame " << i;
        }
    }
}

// A 30 KB ANSImation at 28800 baud makes a GIF smaller than its file's PNG times the screens it
// shows: each frame holds only what changed.
TEST(PlaybackGifTest, AnAnimationIsSmallerThanItsScreensAsPictures) {
    TempDir scratch;
    for (const char* name : {"BOUNCE.ANS", "CYCLE.ANS"}) {
        SCOPED_TRACE(name);
        const fs::path file = CAPTURES / name;
        const std::optional<DecodedGif> gif = render_gif(file, 28800, scratch / "play.gif");
        ASSERT_TRUE(gif.has_value());
        ASSERT_GE(gif->frames.size(), 100u);
        const fs::path png = scratch / "file.png";
        const test_support::RunResult run = run_packview({"--render", file.string(), "--to", "png", "-o", png.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::uintmax_t gif_bytes = fs::file_size(scratch / "play.gif");
        const std::uintmax_t png_bytes = fs::file_size(png);
        EXPECT_LT(gif_bytes, png_bytes * gif->frames.size())
            << gif_bytes << " bytes of GIF, " << gif->frames.size() << " screens of a " << png_bytes << "-byte PNG";
    }
}

// A batch into a folder writes each file's GIF as a render of that file alone does.
TEST(PlaybackGifTest, BatchGifsAreOneFileRenders) {
    TempDir scratch;
    const fs::path pack = scratch / "pack";
    fs::create_directories(pack);
    for (const char* name : {"DOORGAME.ANS", "MSGREAD.ANS"}) {
        fs::copy_file(CAPTURES / name, pack / name);
    }
    const fs::path out = scratch / "out";
    const test_support::RunResult batch =
        run_packview({"--render", pack.string(), "-o", out.string() + "/", "--to", "gif", "--quiet"});
    ASSERT_EQ(batch.status, 0) << batch.err;
    for (const char* name : {"DOORGAME.ANS", "MSGREAD.ANS"}) {
        const fs::path one = scratch / (std::string(name) + ".gif");
        const test_support::RunResult single = run_packview({"--render", (pack / name).string(), "--to", "gif", "-o", one.string()});
        ASSERT_EQ(single.status, 0) << single.err;
        const std::string batch_gif = test_support::read_host_file(out / (std::string(name) + ".gif"));
        EXPECT_FALSE(batch_gif.empty()) << name;
        EXPECT_EQ(batch_gif, test_support::read_host_file(one)) << name;
    }
}

// The cell at (column, row) of a decoded frame: whether its cursor lines (13 and 14) are all of
// one colour different from the cell's top line, as the drawn cursor makes them.
bool cursor_drawn_at(const DecodedGif& gif, const GifFrame& frame, int column, int row) {
    const int cell_width = gif.width / SCREEN_COLUMNS;
    const auto pixel = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(gif.width) + static_cast<std::size_t>(x)) * 3;
        return std::array<std::uint8_t, 3>{frame.rgb[at], frame.rgb[at + 1], frame.rgb[at + 2]};
    };
    const int left = (column - 1) * cell_width;
    const int top = (row - 1) * PIXEL_CELL_HEIGHT;
    const auto colour = pixel(left, top + 13);
    for (int x = left; x < left + cell_width; ++x) {
        if (pixel(x, top + 13) != colour || pixel(x, top + 14) != colour) {
            return false;
        }
    }
    return colour != pixel(left, top);
}

// Whether any cell of the word at columns first..last of row 1 shows a pixel other than its
// background (the top-left pixel of its first cell) above the cursor's lines.
bool word_shown(const DecodedGif& gif, const GifFrame& frame, int first, int last) {
    const int cell_width = gif.width / SCREEN_COLUMNS;
    for (int y = 0; y < 13; ++y) {
        for (int x = (first - 1) * cell_width; x < last * cell_width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(gif.width) + static_cast<std::size_t>(x)) * 3;
            const std::size_t corner = static_cast<std::size_t>((first - 1) * cell_width) * 3;
            if (!std::equal(frame.rgb.begin() + static_cast<std::ptrdiff_t>(at), frame.rgb.begin() + static_cast<std::ptrdiff_t>(at) + 3,
                            frame.rgb.begin() + static_cast<std::ptrdiff_t>(corner))) {
                return true;
            }
        }
    }
    return false;
}

// A still file with blinking characters: one period of the VGA's blinks played over and over,
// the characters shown for 16 of its 70 Hz frames and hidden for 16, the cursor after them shown
// for 8 and hidden for 8 (delays rounded to the GIF's hundredths).
TEST(PlaybackGifTest, AStillFileBlinksAtTheVgaRate) {
    TempDir scratch;
    const fs::path file = scratch / "BLINK.ANS";
    {
        std::ofstream out(file, std::ios::binary);
        out << "\x1b[0mplain \x1b[5;33mblinking\x1b[0m plain";
    }
    const std::optional<DecodedGif> gif = render_gif(file, 0, scratch / "blink.gif");
    ASSERT_TRUE(gif.has_value());
    EXPECT_TRUE(gif->loops);
    ASSERT_EQ(gif->frames.size(), 4u);
    int period = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const GifFrame& frame = gif->frames[i];
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(word_shown(*gif, frame, 7, 14), i < 2);
        EXPECT_EQ(cursor_drawn_at(*gif, frame, 21, 1), i % 2 == 0);
        EXPECT_TRUE(word_shown(*gif, frame, 1, 5)) << "plain text never blinks";
        EXPECT_NEAR(frame.delay_cs, 100.0 * 8 / 70.086, 1.0);
        period += frame.delay_cs;
    }
    EXPECT_NEAR(100.0 / period, 70.086 / 32, 0.05) << "characters blink at the VGA's 2.19 Hz";
    // Nothing else changes between the phases.
    const int cell_width = gif->width / SCREEN_COLUMNS;
    for (int x = 0; x < gif->width; ++x) {
        const int column = x / cell_width + 1;
        if ((column >= 7 && column <= 14) || column == 21) {
            continue;
        }
        for (int y = 0; y < PIXEL_CELL_HEIGHT; ++y) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(gif->width) + static_cast<std::size_t>(x)) * 3;
            ASSERT_EQ(gif->frames[0].rgb[at], gif->frames[3].rgb[at]) << "x " << x << " y " << y;
        }
    }
}

// A playback that ends on a blinking screen blinks on for 10 s, cursor and characters each at
// the VGA's rate, then stays with both shown.
TEST(PlaybackGifTest, ABlinkingEndBlinksOnAWhileThenStays) {
    TempDir scratch;
    const fs::path file = scratch / "ENDBLINK.ANS";
    {
        std::ofstream out(file, std::ios::binary);
        out << "\x1b[0mplain \x1b[5;33mblinking\x1b[0m plain";
    }
    const std::optional<DecodedGif> gif = render_gif(file, 28800, scratch / "end.gif");
    ASSERT_TRUE(gif.has_value());
    EXPECT_FALSE(gif->loops);
    std::size_t first = 0;  // the first frame with the whole line there
    while (first < gif->frames.size() && !word_shown(*gif, gif->frames[first], 16, 20)) {
        ++first;
    }
    ASSERT_LT(first + 80, gif->frames.size());
    const GifFrame& last = gif->frames.back();
    EXPECT_EQ(last.delay_cs, 0);
    EXPECT_TRUE(word_shown(*gif, last, 7, 14));
    EXPECT_TRUE(cursor_drawn_at(*gif, last, 21, 1));
    EXPECT_NEAR(static_cast<double>(last.at_ms - gif->frames[first].at_ms), 10'000.0, 150.0);
    int word_changes = 0;
    int cursor_changes = 0;
    for (std::size_t i = first + 1; i < gif->frames.size(); ++i) {
        word_changes += word_shown(*gif, gif->frames[i], 7, 14) != word_shown(*gif, gif->frames[i - 1], 7, 14) ? 1 : 0;
        cursor_changes += cursor_drawn_at(*gif, gif->frames[i], 21, 1) != cursor_drawn_at(*gif, gif->frames[i - 1], 21, 1) ? 1 : 0;
    }
    // 10 s: 2 x 2.19 changes of the characters' phase a second, 2 x 4.38 of the cursor's.
    EXPECT_NEAR(word_changes, 10 * 2 * 70.086 / 32, 2.0);
    EXPECT_NEAR(cursor_changes, 10 * 2 * 70.086 / 16, 2.0);
}

// While nothing arrives the cursor blinks at the VGA's rate, a frame at each change of its phase
// and none between; the picture's last frame shows it.
TEST(PlaybackGifTest, TheCursorBlinksWhileTheLineIsQuiet) {
    TempDir scratch;
    const fs::path file = scratch / "QUIET.ANS";
    {
        std::ofstream out(file, std::ios::binary);
        out << "Hello" << std::string(1200, '\0') << "!";  // 5 s of quiet at 2400 baud
    }
    const std::optional<DecodedGif> gif = render_gif(file, 2400, scratch / "quiet.gif");
    ASSERT_TRUE(gif.has_value());
    EXPECT_FALSE(gif->loops);
    std::vector<std::size_t> quiet;  // frames of the quiet line: all of "Hello", no "!"
    for (std::size_t i = 0; i < gif->frames.size(); ++i) {
        if (word_shown(*gif, gif->frames[i], 5, 5) && !word_shown(*gif, gif->frames[i], 6, 6)) {
            quiet.push_back(i);
        }
    }
    ASSERT_GE(quiet.size(), 30u);
    ASSERT_EQ(quiet.back() - quiet.front() + 1, quiet.size());
    // Between the first quiet frame (begun when the 'o' came) and the last (ended by the '!'),
    // each frame is one phase of the cursor's blink.
    int quiet_cs = 0;
    for (std::size_t k = 1; k + 1 < quiet.size(); ++k) {
        const GifFrame& frame = gif->frames[quiet[k]];
        EXPECT_NE(cursor_drawn_at(*gif, frame, 6, 1), cursor_drawn_at(*gif, gif->frames[quiet[k] - 1], 6, 1))
            << "frame " << quiet[k] << ": each quiet frame is a change of the cursor's phase";
        EXPECT_NEAR(frame.delay_cs, 100.0 * 8 / 70.086, 1.5) << "frame " << quiet[k];
        quiet_cs += frame.delay_cs;
    }
    EXPECT_NEAR(static_cast<double>(quiet.size() - 2) * 100.0 / quiet_cs, 2 * 70.086 / 16, 0.3)
        << "the cursor blinks at the VGA's 4.38 Hz";
    EXPECT_TRUE(cursor_drawn_at(*gif, gif->frames.back(), 7, 1)) << "the last frame shows the cursor after the '!'";
}

// A playback longer than the bound stops there, with a note; what it showed is kept.
TEST(PlaybackGifTest, ALongPlaybackIsCutWithANote) {
    TempDir scratch;
    const fs::path file = scratch / "LONG.ANS";
    {
        std::ofstream out(file, std::ios::binary);
        out << "first" << std::string(20000, '\0') << "never shown";
    }
    const fs::path gif_path = scratch / "long.gif";
    const test_support::RunResult run = run_packview({"--render", file.string(), "--to", "gif", "--baud", "300", "-o", gif_path.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("played its first 10 minutes at 300 baud; the rest is left out"), std::string::npos) << run.err;
    const std::optional<DecodedGif> gif = decode_gif(gif_path);
    ASSERT_TRUE(gif.has_value());
    EXPECT_LE(gif->frames.back().at_ms, 10u * 60 * 1000);
}

}  // namespace
