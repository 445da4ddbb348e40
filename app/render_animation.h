// packview --render FILE --to gif: a file's playback as a moving picture. The playback is looked
// at every ANIMATION_TICK_MS of its line's time; a frame is made whenever the picture differs from
// the last one (its cells, the cursor and its blink, a blinking cell's phase), shown until the
// next. The cursor and blinking cells blink as the VGA blinks them (machine/machine_clock.h); the
// last frame stays, both shown. A still screen whose cells blink (bit 7 without iCE colours)
// blinks at the VGA's rate, over and over.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_source.h"
#include "frontends/pixels/vga_pixels.h"

// The playback is looked at every 20 ms (GIF delays are counted in hundredths of a second, and
// viewers show a shorter delay than two of them slower still).
inline constexpr std::uint64_t ANIMATION_TICK_MS = 20;
// How much of the line's time an animation shows at most: the rest is left out, with a note.
inline constexpr std::uint64_t ANIMATION_MAX_MS = 10 * 60 * 1000;
// How long the last screen of a playback blinks on before it stays.
inline constexpr std::uint64_t ANIMATION_END_BLINK_MS = 10 * 1000;

struct AnimationFrame {
    const std::uint8_t* colours;  // width x height colour numbers (0-15), row after row
    int width;
    int height;
    std::uint64_t at_ms;     // when it begins, in the line's time
    std::uint64_t shown_ms;  // how long it stays; 0 for the last frame, which stays for good
    const AttributePalette* palette;  // the 16 colours the numbers stand for
    bool loops;  // the frames are a still screen's blinking, to be shown over and over
};

struct AnimationResult {
    bool ok = false;
    std::string error;             // when not ok
    std::string note;              // when the playback was cut at ANIMATION_MAX_MS
    bool loops = false;            // a still screen that blinks: its two frames over and over
    int frames = 0;
};

// The playback of the art `source` holds (`name` gives its kind, as for ArtPlayback) at `baud`
// (0: at once), in `font_width` (8 or 9) pixels a column, frame by frame to `frame`, which returns
// false to stop. For any frontend: the GIF writer below is one taker of the frames, a page's own
// encoder may be another.
AnimationResult playback_animation(ByteSource& source, std::string_view name, std::uint32_t baud, int font_width,
                                   const std::function<bool(const AnimationFrame&)>& frame);

// The same as a GIF file's bytes; nothing with error set when it cannot be made. `note` says what
// was left out, when something was.
std::optional<std::string> playback_gif(ByteSource& source, std::string_view name, std::uint32_t baud, int font_width,
                                        std::string& note, std::string& error);
