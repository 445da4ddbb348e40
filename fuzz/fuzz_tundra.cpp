// Any bytes as a TundraDraw file: the drawing keeps to the page, each cell of its rows has its two
// 24-bit colours, the attributes show at most 16 of them, and the palette sets only those.
#include <cstring>

#include "fuzz/fuzz_art_page.h"

namespace {

// The checks of a TundraDraw file's drawing, outside the fuzzer's coverage (their branches are
// no paths of the loader), on plain arrays and pointers: the standard library's templates would
// be instrumented wherever they are used.
FUZZ_UNTRACED void check_colours(const Art& art) {
    FUZZ_CHECK(art.cell_colours.size() == static_cast<std::size_t>(art.height) * SCREEN_COLUMNS * 2);
    FUZZ_CHECK(!art.palette.empty() && art.palette.size() <= 16);
    bool set_entries[256] = {};
    const PaletteEntry* palette = art.palette.data();
    for (std::size_t i = 0; i < art.palette.size(); ++i) {
        set_entries[palette[i].index] = true;
    }
    const std::uint8_t* dac_index = ATTRIBUTE_DAC_INDEX.data();
    for (int row = 1; row <= art.height; ++row) {
        const std::uint8_t* cells = art.page.row(row);
        for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            const std::uint8_t attribute = cells[column * CELL_BYTES + 1];
            FUZZ_CHECK(set_entries[dac_index[attribute & 0x0F]] && set_entries[dac_index[attribute >> 4]]);
        }
    }
    // Whether more than 16 colours are used: the first 17 distinct ones are enough to tell.
    std::uint32_t seen[17];
    std::size_t distinct = 0;
    const std::uint32_t* colours = art.cell_colours.data();
    for (std::size_t i = 0; i < art.cell_colours.size() && distinct <= 16; ++i) {
        std::size_t k = 0;
        while (k < distinct && seen[k] != colours[i]) {
            ++k;
        }
        if (k == distinct) {
            seen[distinct++] = colours[i];
        }
    }
    const bool merged = !art.notes.empty() && art.notes.back().kind == ArtNoteKind::colours_merged;
    FUZZ_CHECK(!merged || art.notes.back().value > 16);
    if (distinct <= 16) {
        FUZZ_CHECK(!merged);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Art art = fuzz_art::load_with(load_tundra, data, size);
    fuzz_art::check_layout(art);
    fuzz_art::check_look(art);
    FUZZ_CHECK(art.ice_colours && art.width == SCREEN_COLUMNS);
    const bool tundra = size >= 9 && std::memcmp(data, "\x18TUNDRA24", 9) == 0;
    if (!tundra) {
        FUZZ_CHECK(art.height == 1 && fuzz_art::row_blank(art, 1) && art.cell_colours.empty() && art.palette.empty());
        return 0;
    }
    check_colours(art);
    return 0;
}
