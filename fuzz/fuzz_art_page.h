// Shared by the format fuzz targets, which run the art library alone: each input is loaded into
// a page of exactly LIMIT rows (a heap block of its own, so that any write past it is caught where
// it happens), and the properties every loader's drawing must have.
#pragma once
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "core/art.h"
#include "core/art_reader.h"
#include "core/loaders.h"
#include "fuzz/fuzz_check.h"

namespace fuzz_art {

// The names an input's first byte picks, one for each extension the library knows and one it
// does not.
inline constexpr std::array<std::string_view, 10> NAMES = {"ART.LIT", "ART.ANS", "ART.BIN", "ART.XB", "ART.PCB",
                                                           "ART.ADF", "ART.IDF", "ART.AVT", "ART.DAT", "ART.TND"};

// A short page, so that inputs reach the bottom of the page often.
inline constexpr int LIMIT = 40;

// The input through one loader, with the SAUCE record it is given.
inline Art load_with(ArtLoader loader, const std::uint8_t* data, std::size_t size, const SauceRecord& sauce = {}) {
    Art art(LIMIT);
    art.sauce = sauce;
    MemorySource source(std::span(data, size));
    ArtReader reader(source, size);
    loader(reader, art);
    FUZZ_CHECK(!reader.error());
    return art;
}

FUZZ_UNTRACED inline bool row_blank(const Art& art, int row) {
    const std::uint8_t* cells = art.page.row(row);
    for (std::size_t i = 0; i < ROW_BYTES; i += CELL_BYTES) {
        if (cells[i] != BLANK_CHARACTER || cells[i + 1] != NORMAL_ATTRIBUTE) {
            return false;
        }
    }
    return true;
}

// The page as made, height within the usable rows, and nothing drawn below the height.
FUZZ_UNTRACED inline void check_layout(const Art& art) {
    FUZZ_CHECK(art.page.rows() == LIMIT);
    FUZZ_CHECK(art.height >= 1 && art.height <= LIMIT - 1);
    for (int row = art.height + 1; row <= LIMIT; ++row) {
        FUZZ_CHECK(row_blank(art, row));
    }
}

// Text that the loader takes byte for byte (no codes, no control bytes) lands in 80-column rows.
FUZZ_UNTRACED inline void check_plain_text(const Art& art, const std::uint8_t* data, std::size_t size) {
    if (size >= static_cast<std::size_t>(SCREEN_COLUMNS * (LIMIT - 1))) {
        return;
    }
    for (std::size_t n = 0; n < size; ++n) {
        const std::uint8_t* cell = art.page.cell(static_cast<int>(n / SCREEN_COLUMNS) + 1, static_cast<int>(n % SCREEN_COLUMNS) + 1);
        FUZZ_CHECK(cell[0] == data[n] && cell[1] == NORMAL_ATTRIBUTE);
    }
}

FUZZ_UNTRACED inline void check_look(const Art& art) {
    // At most the 16 text colours (TundraDraw sets only those its cells use), or Artworx's 64.
    FUZZ_CHECK(art.palette.size() <= ATTRIBUTE_COLOURS || art.palette.size() == 64);
    for (const PaletteEntry& entry : art.palette) {
        FUZZ_CHECK(entry.index < 64);
        FUZZ_CHECK(entry.colour.red < 64 && entry.colour.green < 64 && entry.colour.blue < 64);
    }
    FUZZ_CHECK(art.font.height >= 0 && art.font.height <= FONT_MAX_HEIGHT);
    FUZZ_CHECK(art.font.height == 0 ? art.font.glyphs.empty()
                                    : art.font.glyphs.size() == static_cast<std::size_t>(FONT_GLYPHS * art.font.height));
}

}  // namespace fuzz_art
