#include "app/render_animation.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/render_picture.h"
#include "core/art_playback.h"
#include "core/screen_cell.h"
#include "frontends/pixels/gif_image.h"
#include "machine/console.h"
#include "machine/machine_clock.h"

namespace {

constexpr std::uint64_t MS_TO_US = 1000;
// One period of the VGA's character blink, in ms: a still screen's loop.
std::uint64_t blink_period_ms() { return retrace_start_us(2 * CHARACTER_BLINK_FRAMES) / MS_TO_US; }

// The display frame a monitor shows at `ms` of the line's time, the blinks' phases counted from it.
std::uint64_t display_frame_at(std::uint64_t ms) { return retraces_begun_by(ms * MS_TO_US); }

// The first ms after `ms` at which the cursor's or the characters' blink has changed its phase.
std::uint64_t next_blink_change_ms(std::uint64_t ms) {
    const std::uint64_t frame = (display_frame_at(ms) / CURSOR_BLINK_FRAMES + 1) * CURSOR_BLINK_FRAMES;
    return (retrace_start_us(frame) + MS_TO_US - 1) / MS_TO_US;
}

bool has_blinking_cells(const std::uint8_t* cells) {
    for (std::size_t at = 1; at < SCREEN_BYTES; at += CELL_BYTES) {
        if ((cells[at] & 0x80) != 0) {
            return true;
        }
    }
    return false;
}

// What a frame shows: the screen's cells, where the cursor is (column 0: none shown, or in the
// off phase of its blink) and whether blinking characters show.
struct Look {
    std::vector<std::uint8_t> cells;
    int cursor_column = 0;
    int cursor_row = 0;
    bool blink_shown = true;
};

class FrameDrawer {
public:
    FrameDrawer(const Art& art, int font_width)
        : bright_(renders_bright_backgrounds(art)), font_width_(font_width), font_(art_font(art)),
          cell_height_(picture_cell_height(font_ ? &*font_ : nullptr)), width_(text_pixel_width(font_width)),
          height_(text_pixel_height(SCREEN_ROWS, cell_height_)), pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

    int width() const { return width_; }
    int height() const { return height_; }
    const std::uint8_t* pixels() const { return pixels_.data(); }

    // The look drawn into pixels(), as a still --render of the screen draws it and the cursor over it.
    void draw(const Look& look) {
        std::vector<std::uint8_t> cells = look.cells;
        if (!look.blink_shown && !bright_) {
            for (std::size_t at = 1; at < SCREEN_BYTES; at += CELL_BYTES) {
                if ((cells[at] & 0x80) != 0) {
                    cells[at] = static_cast<std::uint8_t>((cells[at] & 0xF0) | ((cells[at] >> 4) & 0x07));
                }
            }
        }
        draw_page_colours(cells.data(), SCREEN_ROWS, bright_, font_width_, font_ ? &*font_ : nullptr, pixels_.data(),
                          static_cast<std::size_t>(width_));
        int first = 0;
        int last = 0;
        if (look.cursor_column > 0 && cursor_scan_lines(CURSOR_NORMAL, first, last, cell_height_)) {
            const std::uint8_t colour = cells[cell_offset(look.cursor_column, look.cursor_row) + 1] & 0x0F;
            const int cell_width = width_ / SCREEN_COLUMNS;
            for (int line = first; line <= last; ++line) {
                const auto y = static_cast<std::size_t>((look.cursor_row - 1) * cell_height_ + line);
                std::uint8_t* at = pixels_.data() + y * static_cast<std::size_t>(width_) +
                                   static_cast<std::size_t>((look.cursor_column - 1) * cell_width);
                std::memset(at, colour, static_cast<std::size_t>(cell_width));
            }
        }
    }

private:
    bool bright_;  // attribute bit 7 a bright background, not blinking
    int font_width_;
    std::optional<VgaFont> font_;
    int cell_height_;  // the font's lines, as a still picture's cells
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

// The look of the playback at `ms`: the cursor and blinking characters in the phases the VGA
// shows then, or both shown when `steady` (a still end frame).
Look look_of(const ArtPlayback& playback, std::uint64_t ms, bool steady) {
    Look look;
    const std::uint8_t* cells = playback.screen().row(1);
    look.cells.assign(cells, cells + SCREEN_BYTES);
    const std::uint64_t frame = display_frame_at(ms);
    if (playback.cursor_shown() && (steady || cursor_blink_shown(frame))) {
        look.cursor_column = playback.cursor_column();
        look.cursor_row = playback.cursor_row();
    }
    look.blink_shown = steady || renders_bright_backgrounds(playback.art()) || !has_blinking_cells(cells) ||
                       blinking_characters_shown(frame);
    return look;
}

bool same_look(const Look& a, const Look& b) {
    return a.cells == b.cells && a.cursor_column == b.cursor_column && a.cursor_row == b.cursor_row &&
           a.blink_shown == b.blink_shown;
}

}  // namespace

AnimationResult playback_animation(ByteSource& source, std::string_view name, std::uint32_t baud, int font_width,
                                   const std::function<bool(const AnimationFrame&)>& frame) {
    AnimationResult result;
    ArtPlayback playback(source, name);
    if (playback.error()) {
        result.error = std::strerror(playback.error()->code);
        return result;
    }
    FrameDrawer drawer(playback.art(), font_width);
    const AttributePalette palette = attribute_palette(art_dac(playback.art()));
    const std::size_t frame_pixels = static_cast<std::size_t>(drawer.width()) * static_cast<std::size_t>(drawer.height());

    // The frame drawn last and the one before it, held back until the next change says how long
    // it stays.
    std::vector<std::uint8_t> pending;
    std::uint64_t pending_at = 0;
    Look shown;
    bool stopped = false;
    const auto offer = [&](const Look& look, std::uint64_t ms) {
        if (!pending.empty() && same_look(look, shown)) {
            return;
        }
        drawer.draw(look);
        shown = look;
        const std::uint8_t* pixels = drawer.pixels();
        if (!pending.empty() && std::equal(pending.begin(), pending.end(), pixels)) {
            return;  // a change that shows no different pixel
        }
        if (!pending.empty() && !stopped) {
            stopped = !frame({pending.data(), drawer.width(), drawer.height(), pending_at, ms - pending_at, &palette, result.loops});
            ++result.frames;
        }
        pending.assign(pixels, pixels + frame_pixels);
        pending_at = ms;
    };

    std::uint64_t ms = 0;
    if (baud == 0) {
        playback.play_to_end();
    } else {
        playback.play_to(bytes_in_time(0, baud));
    }
    for (;;) {
        offer(look_of(playback, ms, false), ms);
        if (playback.finished() || stopped) {
            break;
        }
        if (ms + ANIMATION_TICK_MS > ANIMATION_MAX_MS) {
            result.note = "played its first " + std::to_string(ANIMATION_MAX_MS / 60'000) + " minutes at " +
                          std::to_string(baud) + " baud; the rest is left out";
            break;
        }
        ms += ANIMATION_TICK_MS;
        playback.play_to(bytes_in_time(ms * MS_TO_US, baud));
    }
    if (playback.error()) {
        result.error = std::strerror(playback.error()->code);
        return result;
    }
    // The end: a screen that blinks goes on blinking (its cursor too), over and over when it is all
    // there is, else for a while; then it stays, its characters and cursor shown.
    const bool blinks = !renders_bright_backgrounds(playback.art()) && has_blinking_cells(playback.screen().row(1));
    std::uint64_t end = ms;
    if (blinks && !stopped) {
        result.loops = result.frames == 0;
        end = ms + (result.loops ? blink_period_ms() : ANIMATION_END_BLINK_MS);
        // Nothing arrives any more: the picture changes only where a blink changes its phase
        // (every CURSOR_BLINK_FRAMES, the characters' phase changing at every other), looked at
        // there, a tick at least after the last look.
        for (;;) {
            const std::uint64_t next = std::max(next_blink_change_ms(ms), ms + ANIMATION_TICK_MS);
            if (next >= end) {
                break;
            }
            ms = next;
            offer(look_of(playback, ms, false), ms);
        }
    }
    if (!result.loops && !stopped) {
        const Look still = look_of(playback, ms, true);
        if (!same_look(still, shown)) {
            ms += ANIMATION_TICK_MS;
            offer(still, ms);
        }
    }
    if (!stopped && !pending.empty()) {
        // A loop's last frame lasts to the end of the blink's period; a playback's stays.
        const std::uint64_t last_ms = result.loops ? end - pending_at : 0;
        frame({pending.data(), drawer.width(), drawer.height(), pending_at, last_ms, &palette, result.loops});
        ++result.frames;
    }
    result.ok = true;
    return result;
}

std::optional<std::string> playback_gif(ByteSource& source, std::string_view name, std::uint32_t baud, int font_width,
                                        std::string& note, std::string& error) {
    std::optional<AnimatedGif> gif;
    std::uint64_t written_cs = 0;  // the frames' delays so far, so that rounding does not add up
    const AnimationResult result = playback_animation(source, name, baud, font_width, [&](const AnimationFrame& f) {
        if (!gif) {
            gif.emplace(f.width, f.height, *f.palette, f.loops);
        }
        int delay = 0;
        if (f.shown_ms != 0) {
            const std::uint64_t end_cs = (f.at_ms + f.shown_ms + 5) / 10;
            delay = static_cast<int>(end_cs - written_cs);
            written_cs = end_cs;
        }
        return gif->add_frame(f.colours, delay);
    });
    note = result.note;
    if (!result.ok) {
        error = result.error;
        return std::nullopt;
    }
    if (!gif) {
        error = "no frame";
        return std::nullopt;
    }
    return gif->finish(error);
}
