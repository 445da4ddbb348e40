// XBin (.XB): an 11-byte header ("XBIN", 1Ah, width, height, font height, flags), then the
// palette of the 16 text colours when flag 1 is set, a font when flag 2 is set (512 glyphs with
// flag 10h), and the cells, raw or, with flag 4, compressed in runs. Flag 8 (non-blink) asks for
// bright backgrounds in place of blinking.
#include <algorithm>
#include <array>

#include "core/grid_writer.h"
#include "core/loaders.h"

namespace {

constexpr std::array<std::uint8_t, 5> XBIN_ID = {'X', 'B', 'I', 'N', 0x1A};
constexpr std::size_t HEADER_BYTES = 11;
constexpr std::uint8_t FLAG_PALETTE = 0x01;
constexpr std::uint8_t FLAG_FONT = 0x02;
constexpr std::uint8_t FLAG_COMPRESSED = 0x04;
constexpr std::uint8_t FLAG_NON_BLINK = 0x08;
constexpr std::uint8_t FLAG_512_GLYPHS = 0x10;
constexpr std::size_t PALETTE_BYTES = ATTRIBUTE_COLOURS * 3;
constexpr int DEFAULT_FONT_HEIGHT = 16;

// Compressed runs: the top two bits of the run byte give the kind, the low six the count - 1.
constexpr std::uint8_t RUN_KIND_MASK = 0xC0;
constexpr std::uint8_t RUN_COUNT_MASK = 0x3F;
constexpr std::uint8_t RUN_NONE = 0x00;       // count pairs of character and attribute
constexpr std::uint8_t RUN_CHARACTER = 0x40;  // one character, count attributes
constexpr std::uint8_t RUN_ATTRIBUTE = 0x80;  // one attribute, count characters
                                              // C0h: one character and one attribute, count times

struct XbinHeader {
    bool valid = false;
    int width = 0;
    int height = 0;
    int font_height = DEFAULT_FONT_HEIGHT;
    std::uint8_t flags = 0;
    std::uint64_t palette_at = 0;
    std::uint64_t font_at = 0;
    std::uint64_t font_bytes = 0;
    std::uint64_t cells_at = 0;
};

XbinHeader read_header(ArtReader& reader) {
    XbinHeader h;
    std::array<std::uint8_t, HEADER_BYTES> bytes{};
    reader.seek(0);
    if (reader.read(bytes.data(), bytes.size()) != bytes.size() ||
        !std::equal(XBIN_ID.begin(), XBIN_ID.end(), bytes.begin())) {
        return h;
    }
    h.valid = true;
    h.width = bytes[5] | bytes[6] << 8;
    h.height = bytes[7] | bytes[8] << 8;
    h.font_height = bytes[9] == 0 ? DEFAULT_FONT_HEIGHT : bytes[9];
    h.flags = bytes[10];
    std::uint64_t at = HEADER_BYTES;
    if ((h.flags & FLAG_PALETTE) != 0) {
        h.palette_at = at;
        at += PALETTE_BYTES;
    }
    if ((h.flags & FLAG_FONT) != 0) {
        h.font_at = at;
        h.font_bytes = static_cast<std::uint64_t>(h.font_height) * ((h.flags & FLAG_512_GLYPHS) != 0 ? 512 : 256);
        at += h.font_bytes;
    }
    h.cells_at = at;
    return h;
}

// Raw cells; those right of column 80, and those below the page, are passed over without being
// read.
void load_raw_cells(ArtReader& reader, GridWriter& grid, std::uint64_t cells) {
    for (std::uint64_t n = 0; n < cells; ++n) {
        const int character = reader.next_byte();
        const int attribute = reader.next_byte();
        if (attribute < 0) {
            return;
        }
        if (!put_grid_cell(grid, static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(attribute))) {
            pass_grid_cells(grid, std::min(cells - n - 1, reader.bytes_left() / CELL_BYTES));
            return;
        }
        const auto skipped = std::min<std::uint64_t>(static_cast<std::uint64_t>(skip_unseen_cells(grid)), cells - n - 1);
        // Only the cells the content holds count: it may end among those passed over.
        const std::uint64_t held = std::min<std::uint64_t>(skipped, reader.bytes_left() / CELL_BYTES);
        grid.cells -= skipped - held;
        reader.seek(reader.position() + 2ull * skipped);
        n += skipped;
    }
}

// The bytes each cell of a run takes after the run byte and the bytes it shares.
std::uint64_t bytes_a_cell(std::uint8_t kind) {
    switch (kind) {
    case RUN_NONE: return 2;
    case RUN_CHARACTER:
    case RUN_ATTRIBUTE: return 1;
    default: return 0;
    }
}

// Once the page is full, the runs' cells are counted and their bytes passed over, as far as the
// content holds them.
void pass_compressed_cells(ArtReader& reader, GridWriter& grid, std::uint64_t cells) {
    while (cells > 0) {
        const int run = reader.next_byte();
        if (run < 0) {
            return;
        }
        const auto kind = static_cast<std::uint8_t>(run & RUN_KIND_MASK);
        const std::uint64_t shared = kind == RUN_NONE ? 0 : kind == (RUN_CHARACTER | RUN_ATTRIBUTE) ? 2 : 1;
        const std::uint64_t count = std::min<std::uint64_t>((run & RUN_COUNT_MASK) + 1, cells);
        const std::uint64_t each = bytes_a_cell(kind);
        if (reader.bytes_left() < shared) {
            return;
        }
        const std::uint64_t there = each == 0 ? count : std::min(count, (reader.bytes_left() - shared) / each);
        pass_grid_cells(grid, there);
        reader.seek(reader.position() + shared + there * each);
        if (there < count) {
            return;
        }
        cells -= count;
    }
}

void load_compressed_cells(ArtReader& reader, GridWriter& grid, std::uint64_t cells) {
    std::uint64_t n = 0;
    while (n < cells) {
        const int run = reader.next_byte();
        if (run < 0) {
            return;
        }
        const auto kind = static_cast<std::uint8_t>(run & RUN_KIND_MASK);
        const int count = (run & RUN_COUNT_MASK) + 1;
        int character = kind == RUN_CHARACTER || kind == (RUN_CHARACTER | RUN_ATTRIBUTE) ? reader.next_byte() : 0;
        int attribute = kind == RUN_ATTRIBUTE || kind == (RUN_CHARACTER | RUN_ATTRIBUTE) ? reader.next_byte() : 0;
        for (int i = 0; i < count && n < cells; ++i, ++n) {
            if (kind == RUN_NONE || kind == RUN_ATTRIBUTE) {
                character = reader.next_byte();
            }
            if (kind == RUN_NONE || kind == RUN_CHARACTER) {
                attribute = reader.next_byte();
            }
            if (character < 0 || attribute < 0) {
                return;
            }
            if (!put_grid_cell(grid, static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(attribute))) {
                // The rest of this run, then the runs after it.
                const auto rest = std::min<std::uint64_t>(static_cast<std::uint64_t>(count - i - 1), cells - n - 1);
                const std::uint64_t each = bytes_a_cell(kind);
                const std::uint64_t there = each == 0 ? rest : std::min(rest, reader.bytes_left() / each);
                pass_grid_cells(grid, there);
                reader.seek(reader.position() + there * each);
                if (there == rest) {
                    pass_compressed_cells(reader, grid, cells - n - 1 - rest);
                }
                return;
            }
        }
    }
}

// Only the first 256 glyphs of a 512-glyph font: the text mode here has one character set.
void read_look(ArtReader& reader, const XbinHeader& h, Art& art) {
    if (h.palette_at != 0) {
        std::array<std::uint8_t, PALETTE_BYTES> palette{};
        reader.seek(h.palette_at);
        if (reader.read(palette.data(), palette.size()) == palette.size()) {
            add_attribute_palette(art.palette, palette.data());
        }
    }
    if (h.font_at != 0 && h.font_height <= FONT_MAX_HEIGHT) {
        const std::size_t bytes = static_cast<std::size_t>(h.font_height) * FONT_GLYPHS;
        std::vector<std::uint8_t> glyphs(bytes);
        reader.seek(h.font_at);
        if (reader.read(glyphs.data(), bytes) == bytes) {
            art.font = {h.font_height, std::move(glyphs)};
        }
    }
}

}  // namespace

void load_xbin(ArtReader& reader, Art& art) {
    const XbinHeader h = read_header(reader);
    GridWriter grid;
    begin_grid(grid, start_art_page(art, h.width), h.width);
    art.width = h.width;
    if (!h.valid) {
        note_missing_cells(grid, 0, art.notes);
        return;
    }
    read_look(reader, h, art);
    art.ice_colours = (h.flags & FLAG_NON_BLINK) != 0;
    if (h.width == 0 || h.height == 0) {
        note_missing_cells(grid, 0, art.notes);
        return;
    }
    reader.seek(h.cells_at);
    const std::uint64_t cells = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
    if ((h.flags & FLAG_COMPRESSED) != 0) {
        load_compressed_cells(reader, grid, cells);
    } else {
        load_raw_cells(reader, grid, cells);
    }
    note_missing_cells(grid, static_cast<std::uint64_t>(h.height), art.notes);
    art.height = grid.rows_used;
    art.drawn_height = art.height;
    art.rows_below = grid_rows_below(grid);
}
