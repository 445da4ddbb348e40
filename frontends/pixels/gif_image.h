// Animations as GIF files, written here (the format's LZW included), the same bytes in every
// build: frames of the 16 attribute colours, each stored as the rectangle that changed from the
// frame before it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/pixels/vga_pixels.h"

class AnimatedGif {
public:
    // A picture of width x height pixels in the 16 colours of `palette`; `loop`: played over and
    // over, else once, ending on its last frame.
    AnimatedGif(int width, int height, const AttributePalette& palette, bool loop);

    // The next frame: width x height colour numbers (0-15), one byte a pixel, row after row, shown
    // for `centiseconds` (0: the last frame, shown for good). False once the file is finished.
    bool add_frame(const std::uint8_t* colours, int centiseconds);
    // The GIF bytes; nothing, with error set, when no frame came.
    std::optional<std::string> finish(std::string& error);

private:
    int width_;
    int height_;
    std::string bytes_;
    std::vector<std::uint8_t> previous_;  // the frame before, once one has come
    int frames_ = 0;
    bool finished_ = false;
};

// The LZW code of `pixels` (colour numbers below 16) as a GIF image holds it: the minimum code
// size, the codes in sub-blocks of at most 255 bytes and the empty block that ends them.
void append_gif_pixels(std::string& out, const std::vector<std::uint8_t>& pixels);
