// The compiled ROM fonts against FreeType's own rendering of the TrueType fonts they come from,
// drawn here another way: anti-aliased outlines at four times the size, without hinting, each
// 4x4 block read at its centre. The glyph's place in the cell (left bearing, baseline) follows
// from the outline's own coordinates, so a misplaced glyph shows as a shifted picture.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>
#include <string>

#include "frontends/common/cp437.h"
#include "frontends/pixels/rom_font.h"

namespace {

constexpr int SCALE = 4;
constexpr int CELL_LINES = 16;

// A glyph as 16 lines of 9 dots (bit 8 leftmost) from the outline.
using OutlineGlyph = std::array<unsigned, CELL_LINES>;

class OutlineFont {
public:
    explicit OutlineFont(const char* path) {
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path, 0, &face_) != 0 ||
            FT_Set_Pixel_Sizes(face_, 0, CELL_LINES * SCALE) != 0) {
            ADD_FAILURE() << "cannot open " << path;
            face_ = nullptr;
        }
    }
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;
    ~OutlineFont() {
        if (face_ != nullptr) FT_Done_Face(face_);
        if (library_ != nullptr) FT_Done_FreeType(library_);
    }

    bool ok() const { return face_ != nullptr; }

    // The cell of `code`: the outline rendered in grey levels, dots where a block's centre is
    // more than half covered. The top of the cell is the font's ascent above the baseline.
    OutlineGlyph glyph(std::uint8_t code) const {
        OutlineGlyph lines{};
        const FT_UInt index = FT_Get_Char_Index(face_, cp437_to_unicode(code));
        EXPECT_NE(index, 0u) << "no glyph for " << int(code);
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) != 0) {
            ADD_FAILURE() << "glyph " << int(code) << " does not render";
            return lines;
        }
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int ascent = static_cast<int>(face_->ascender) * CELL_LINES * SCALE / face_->units_per_EM;
        for (int line = 0; line < CELL_LINES; ++line) {
            for (int dot = 0; dot < 9; ++dot) {
                const int x = dot * SCALE + SCALE / 2 - slot->bitmap_left;
                const int y = line * SCALE + SCALE / 2 - (ascent - slot->bitmap_top);
                if (x < 0 || y < 0 || x >= static_cast<int>(bitmap.width) || y >= static_cast<int>(bitmap.rows)) {
                    continue;
                }
                if (bitmap.buffer[y * bitmap.pitch + x] > 127) {
                    lines[static_cast<std::size_t>(line)] |= 0x100u >> dot;
                }
            }
        }
        return lines;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

std::string picture(const OutlineGlyph& lines, int dots) {
    std::string out;
    for (unsigned line : lines) {
        for (int dot = 0; dot < dots; ++dot) out += (line & (0x100u >> dot)) ? '#' : '.';
        out += '\n';
    }
    return out;
}

OutlineGlyph compiled(const VgaFont& font, std::uint8_t code, bool ninth_repeats) {
    OutlineGlyph lines{};
    for (int line = 0; line < CELL_LINES; ++line) {
        const unsigned stored = font.rows[static_cast<std::size_t>(code) * FONT_MAX_HEIGHT + static_cast<std::size_t>(line)];
        lines[static_cast<std::size_t>(line)] = stored << 1 | (ninth_repeats ? stored & 1u : 0u);
    }
    return lines;
}

void expect_font_matches_outlines(const char* path, const VgaFont& font, int dots) {
    const OutlineFont outlines(path);
    ASSERT_TRUE(outlines.ok());
    EXPECT_EQ(font.height, CELL_LINES);
    for (int code = 0; code < 256; ++code) {
        const auto character = static_cast<std::uint8_t>(code);
        const OutlineGlyph expected = outlines.glyph(character);
        // In the 9-dot font the outline's ninth column must be what the attribute controller
        // makes of the eighth; the 8-dot font has none.
        const OutlineGlyph actual = compiled(font, character, dots == 9 && code >= 0xC0 && code <= 0xDF);
        EXPECT_EQ(picture(actual, dots), picture(expected, dots)) << path << ": glyph " << std::hex << code;
    }
}

TEST(RomFontTest, EightDotGlyphsAreTheOutlinesInTheirCells) {
    expect_font_matches_outlines(PACKVIEW_FONT_8, rom_font(8), 8);
}

TEST(RomFontTest, NineDotGlyphsAreTheOutlinesWithTheNinthColumnRule) {
    expect_font_matches_outlines(PACKVIEW_FONT_9, rom_font(9), 9);
}

TEST(RomFontTest, BlanksAndTheFullBlockSpanTheCell) {
    for (int dots : {8, 9}) {
        const VgaFont& font = rom_font(dots);
        for (std::uint8_t blank : {0x00, 0x20, 0xFF}) {
            for (int line = 0; line < CELL_LINES; ++line) {
                EXPECT_EQ(font.rows[blank * FONT_MAX_HEIGHT + line], 0) << int(blank) << " line " << line;
            }
        }
        for (int line = 0; line < CELL_LINES; ++line) {
            EXPECT_EQ(font.rows[0xDB * FONT_MAX_HEIGHT + line], 0xFF) << "line " << line;
        }
    }
}

}  // namespace
