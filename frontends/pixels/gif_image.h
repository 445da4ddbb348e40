// Animations as GIF files, with giflib (loaded on the first animation): frames of the 16 attribute
// colours, each stored as the rectangle that changed from the frame before it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frontends/pixels/vga_pixels.h"

// Whether this build writes GIF (it has giflib).
bool gif_supported();

class AnimatedGif {
public:
    // A picture of width x height pixels in the 16 colours of `palette`; `loop`: played over and
    // over, else once, ending on its last frame.
    AnimatedGif(int width, int height, const AttributePalette& palette, bool loop);
    ~AnimatedGif();
    AnimatedGif(const AnimatedGif&) = delete;
    AnimatedGif& operator=(const AnimatedGif&) = delete;

    // The next frame: width x height colour numbers (0-15), one byte a pixel, row after row, shown
    // for `centiseconds` (0: the last frame, shown for good). False once giflib has failed.
    bool add_frame(const std::uint8_t* colours, int centiseconds);
    // The GIF bytes; nothing, with error set, when giflib failed or no frame came.
    std::optional<std::string> finish(std::string& error);

    struct State;

private:
    std::unique_ptr<State> state_;
};
