// packview --render --to png: a rendered page as a picture in the VGA's pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr std::string_view RENDER_FORMAT_PNG = "png";

// Whether the SAUCE record in a file's last bytes (`tail`, up to 128 of them) asks for iCE colours:
// a character or binary-text record with bit 0 of its TFlags set.
bool sauce_asks_for_ice_colours(const std::uint8_t* tail, std::size_t length);
// The same for a host file, read from its end; false when it has no record or cannot be read.
bool file_asks_for_ice_colours(const std::string& file);

// Rows 1..rows of `cells` (160 bytes a row) as PNG bytes: `font_width` (8 or 9) pixels a column,
// 16 a row, the ROM font and the power-on DAC; bright backgrounds when ice_colours, else blinking
// characters shown. Nothing, with error set, when libpng refuses.
std::optional<std::string> page_png(const std::uint8_t* cells, int rows, bool ice_colours, int font_width, std::string& error);
