// Reads PNG files back with libpng, for the tests of the pictures packview writes.
#pragma once
#include <png.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontends/pixels/rom_font.h"
#include "core/screen_cell.h"
#include "machine/vga_ports.h"

namespace test_support {

struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    std::array<std::uint8_t, 3> at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// The PNG in `bytes` as 8-bit RGB, or nothing when libpng cannot read it.
inline std::optional<DecodedPng> decode_png(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    DecodedPng decoded;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    return decoded;
}

// What the VGA shows for `rows` rows of cells of `cell_height` lines, worked out here pixel by
// pixel from the font (null: the ROM font; glyph lines past its height blank) and the DAC, to
// check the drawing code against: no cursor, blinking cells shown.
inline DecodedPng expected_picture(const std::vector<std::uint8_t>& cells, int rows, const DacTable& dac, bool bright_backgrounds,
                                   int dots, const VgaFont* user_font = nullptr, int cell_height = 16) {
    DecodedPng picture;
    picture.width = SCREEN_COLUMNS * dots;
    picture.height = rows * cell_height;
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3);
    const VgaFont& font = user_font != nullptr ? *user_font : rom_font(dots);
    const auto scale = [](std::uint8_t v) { return static_cast<std::uint8_t>(v << 2 | v >> 4); };
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            const std::size_t cell = static_cast<std::size_t>(row) * ROW_BYTES + static_cast<std::size_t>(column) * CELL_BYTES;
            const std::uint8_t character = cells[cell];
            const std::uint8_t attribute = cells[cell + 1];
            const DacColour ink = dac[ATTRIBUTE_DAC_INDEX[attribute & 0x0F]];
            const DacColour paper = dac[ATTRIBUTE_DAC_INDEX[bright_backgrounds ? attribute >> 4 : (attribute >> 4) & 7]];
            for (int line = 0; line < cell_height; ++line) {
                const unsigned bits =
                    line < font.height ? font.rows[static_cast<std::size_t>(character) * FONT_MAX_HEIGHT + static_cast<std::size_t>(line)] : 0u;
                for (int x = 0; x < dots; ++x) {
                    const bool on = x < 8 ? ((bits >> (7 - x)) & 1u) != 0 : (character >= 0xC0 && character <= 0xDF && (bits & 1u) != 0);
                    const DacColour& c = on ? ink : paper;
                    const std::size_t i = ((static_cast<std::size_t>(row * cell_height) + static_cast<std::size_t>(line)) * static_cast<std::size_t>(picture.width) +
                                           static_cast<std::size_t>(column * dots + x)) * 3;
                    picture.rgb[i] = scale(c.red);
                    picture.rgb[i + 1] = scale(c.green);
                    picture.rgb[i + 2] = scale(c.blue);
                }
            }
        }
    }
    return picture;
}

// The DAC of a snapshot's hex string.
inline DacTable dac_from_hex(const std::string& hex) {
    DacTable dac{};
    for (std::size_t i = 0; i < dac.size() && i * 6 + 6 <= hex.size(); ++i) {
        dac[i] = {static_cast<std::uint8_t>(std::stoi(hex.substr(i * 6, 2), nullptr, 16)),
                  static_cast<std::uint8_t>(std::stoi(hex.substr(i * 6 + 2, 2), nullptr, 16)),
                  static_cast<std::uint8_t>(std::stoi(hex.substr(i * 6 + 4, 2), nullptr, 16))};
    }
    return dac;
}

}  // namespace test_support
