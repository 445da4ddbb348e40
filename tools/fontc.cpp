// fontc: the font compiler. Rasterises the VGA's ROM fonts from their pixel-exact TrueType
// conversions with FreeType (monochrome, at their native 16-pixel size) into the 256 CP437 glyphs
// of the character generator, each placed in its 8x16 cell as the ROM has it, and writes them as
// C++ constants.
//
//     fontc VGA8.ttf VGA9.ttf OUTPUT.cpp
//
// The 9-dot font's ninth column is not stored: the character generator holds 8 dots a line and
// the attribute controller makes the ninth.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "frontends/common/cp437.h"

namespace {

constexpr int GLYPHS = 256;
constexpr int CELL_LINES = 16;
constexpr int STORED_DOTS = 8;

using Glyphs = std::array<std::uint8_t, GLYPHS * CELL_LINES>;

struct FontError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class FreeTypeFace {
public:
    FreeTypeFace(FT_Library library, const std::string& path) : path_(path) {
        if (FT_New_Face(library, path.c_str(), 0, &face_) != 0) {
            throw FontError("cannot open font " + path);
        }
        if (FT_Set_Pixel_Sizes(face_, 0, CELL_LINES) != 0) {
            FT_Done_Face(face_);
            throw FontError(path + ": cannot be set to 16 pixels");
        }
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    ~FreeTypeFace() { FT_Done_Face(face_); }

    FT_Face get() const { return face_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    FT_Face face_ = nullptr;
};

// The glyph of one CP437 code as 16 lines of 8 dots, bit 7 leftmost. The bitmap lands in the cell
// at its left bearing, its top `bitmap_top` lines above the baseline, and the baseline lies the
// face's ascent below the top of the cell. Dots outside the stored 8 columns may only be the 9-dot
// font's ninth column (`cell_dots` 9).
void rasterise_glyph(const FreeTypeFace& face, int code, int cell_dots, std::uint8_t* lines) {
    const char32_t code_point = cp437_to_unicode(static_cast<std::uint8_t>(code));
    const FT_UInt index = FT_Get_Char_Index(face.get(), code_point);
    char name[64];
    std::snprintf(name, sizeof name, "%s: CP437 %02Xh (U+%04X)", face.path().c_str(), static_cast<unsigned>(code),
                  static_cast<unsigned>(code_point));
    if (index == 0) {
        throw FontError(std::string(name) + " has no glyph");
    }
    if (FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
        throw FontError(std::string(name) + " does not render");
    }
    const FT_GlyphSlot slot = face.get()->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
        throw FontError(std::string(name) + " is not a monochrome bitmap");
    }
    const int ascent = static_cast<int>(face.get()->size->metrics.ascender >> 6);
    const int top = ascent - slot->bitmap_top;
    const int left = slot->bitmap_left;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    if (width > 0 && height > 0 && (left < 0 || top < 0 || left + width > cell_dots || top + height > CELL_LINES)) {
        throw FontError(std::string(name) + " does not fit its cell");
    }
    for (int y = 0; y < height; ++y) {
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < width; ++x) {
            const bool dot = ((source[x / 8] >> (7 - x % 8)) & 1) != 0;
            const int column = left + x;
            if (dot && column < STORED_DOTS) {
                lines[top + y] = static_cast<std::uint8_t>(lines[top + y] | (0x80 >> column));
            }
        }
    }
}

Glyphs rasterise_font(FT_Library library, const std::string& path, int cell_dots) {
    const FreeTypeFace face(library, path);
    Glyphs glyphs{};
    for (int code = 0; code < GLYPHS; ++code) {
        rasterise_glyph(face, code, cell_dots, glyphs.data() + code * CELL_LINES);
    }
    return glyphs;
}

void write_font(std::ostream& out, const char* name, const Glyphs& glyphs) {
    out << "const VgaFont " << name << " = {16, {{";
    for (int code = 0; code < GLYPHS; ++code) {
        char line[256];
        std::snprintf(line, sizeof line, "\n    // %02Xh\n   ", static_cast<unsigned>(code));
        out << line;
        // The character generator keeps FONT_MAX_HEIGHT lines a glyph; the ROM uses 16.
        for (int y = 0; y < 32; ++y) {
            const unsigned value = y < CELL_LINES ? glyphs[static_cast<std::size_t>(code * CELL_LINES + y)] : 0;
            std::snprintf(line, sizeof line, " 0x%02X,", value);
            out << line;
        }
    }
    out << "\n}}};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: fontc VGA8.ttf VGA9.ttf OUTPUT.cpp\n";
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::cerr << "fontc: FreeType does not start\n";
        return 1;
    }
    int status = 0;
    try {
        const Glyphs font8 = rasterise_font(library, argv[1], 8);
        const Glyphs font9 = rasterise_font(library, argv[2], 9);
        std::ostringstream out;
        out << "// Generated by fontc from " << std::filesystem::path(argv[1]).filename().string() << " and "
            << std::filesystem::path(argv[2]).filename().string()
            << " (fonts-pc, CC BY-SA 4.0): rebuild, do not edit.\n"
               "#include \"frontends/pixels/rom_font.h\"\n\n";
        write_font(out, "ROM_FONT_8_DOTS", font8);
        out << "\n";
        write_font(out, "ROM_FONT_9_DOTS", font9);
        const std::filesystem::path output = argv[3];
        if (output.has_parent_path()) {
            std::filesystem::create_directories(output.parent_path());
        }
        std::ofstream file(output, std::ios::binary);
        file << out.str();
        file.close();
        if (!file) {
            throw FontError("cannot write " + output.string());
        }
    } catch (const std::exception& error) {
        std::cerr << "fontc: " << error.what() << "\n";
        status = 1;
    }
    FT_Done_FreeType(library);
    return status;
}
