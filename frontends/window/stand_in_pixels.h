// Temporary: a frame as RGB pixels until the shared pixel conversion is in. Cells are drawn in
// their DAC colours, glyphs of a loaded font as they are and ROM glyphs as a solid box.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/host.h"

// 0xRRGGBB per pixel, row-major, 80 x dots_per_column wide and 400 high.
std::vector<std::uint32_t> stand_in_frame_pixels(const DisplayFrame& frame, int dots_per_column);
