// packview --render --to png, and the colours and glyphs any render of an Art is shown in.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/picture_shape.h"
#include "core/art.h"
#include "frontends/pixels/vga_pixels.h"
#include "machine/vga_font.h"
#include "machine/vga_ports.h"

inline constexpr std::string_view RENDER_FORMAT_PNG = "png";
inline constexpr std::string_view RENDER_FORMAT_GIF = "gif";

// The DAC the art is shown with: the power-on colours, with the entries the file sets.
DacTable art_dac(const Art& art);
// The file's own font as the character generator would hold it; nothing when it brings none.
std::optional<VgaFont> art_font(const Art& art);

// `rows` rows of `columns` cells (one after another) as PNG bytes: `font_width` (8 or 9)
// pixels a column, 16 a row, in `font` (null: the ROM font) and the colours of `dac`; bright
// backgrounds when ice_colours, else blinking characters shown. Nothing, with error set, when
// libpng refuses.
std::optional<std::string> page_png(const std::uint8_t* cells, int columns, int rows, bool ice_colours, const PictureShape& shape,
                                    const VgaFont* font, const DacTable& dac, std::string& error);
// How aspect is chosen: as the file's record asks (the legacy aspect ratio: a CRT's 4:3), square
// pixels, or the CRT's 4:3.
enum class AspectChoice { automatic, square, crt };
// The shape of the art's picture: `dots` (0: as its record's letter spacing asks, else 8), its
// aspect, the scale and the thumbnail's width (0: none).
PictureShape art_picture_shape(const Art& art, int dots, AspectChoice aspect, int scale, int thumbnail_width);
// The art's rows 1..drawn_height so (the page's width), in its own font and colours, with bright backgrounds when it asks
// for iCE colours; art of 24-bit colours in exactly those, each cell its own.
std::optional<std::string> art_png(const Art& art, const PictureShape& shape, std::string& error);
std::optional<std::string> art_png(const Art& art, int font_width, std::string& error);
// The width and height in pixels of that picture at `font_width` dots a column, unshaped.
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize art_picture_size(const Art& art, int font_width);
// The same picture as RGB pixels, a band of text rows at a time handed to `band` (its pixels, row
// after row, and how many pixel rows they are), top to bottom, so that only a band is held;
// false when `band` says stop.
bool draw_art_bands(const Art& art, int font_width, const std::function<bool(const std::uint8_t* rgb, int pixel_rows)>& band);
// The same picture as RGB pixels in memory.
RgbImage art_image(const Art& art, int font_width);
// `rows` rows of 80 cells so (a playback's screen), in the art's font: each in its own colours
// where `colours` gives them (two a cell, every one resolved), else in those its attribute shows.
std::optional<std::string> cells_png(const Art& art, const std::uint8_t* cells, int rows, std::span<const std::uint32_t> colours,
                                     const PictureShape& shape, std::string& error);
