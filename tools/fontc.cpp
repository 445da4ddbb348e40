// fontc: the font compiler. Rasterises the VGA's ROM fonts from their pixel-exact TrueType
// conversions with FreeType (monochrome, at their native 16-pixel size) into the 256 CP437 glyphs
// of the character generator, each placed in its 8x16 cell as the ROM has it, and writes them as
// C++ constants.
//
//     fontc VGA8.ttf VGA9.ttf OUTPUT.cpp
//
// With --faces, rasterises every character of each packaged face (8 dots wide, at its own
// height: the font's ascent and descent at 100 units a pixel) for the art library, which puts a
// code page's glyphs together from them:
//
//     fontc --faces OUTPUT.cpp PACKAGE FACE.ttf [PACKAGE FACE.ttf ...]
//
// The 9-dot font's ninth column is not stored: the character generator holds 8 dots a line and
// the attribute controller makes the ninth.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// ---- Packaged faces, every character they have.

constexpr int FONT_UNITS_A_PIXEL = 100;  // the pixel-exact conversions' grid
constexpr int FACE_MAX_LINES = 16;

struct FaceGlyph {
    char32_t code_point;
    std::array<std::uint8_t, FACE_MAX_LINES> lines;
};

struct Face {
    std::string package;
    std::string file;
    std::string family;
    int lines = 0;
    std::vector<FaceGlyph> glyphs;  // by code point
};

Face rasterise_face(FT_Library library, const std::string& package, const std::string& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        throw FontError("cannot open font " + path);
    }
    Face result;
    result.package = package;
    result.file = std::filesystem::path(path).filename().string();
    result.family = face->family_name != nullptr ? face->family_name : result.file;
    const int ppem = face->units_per_EM / FONT_UNITS_A_PIXEL;
    const int ascent = face->ascender / FONT_UNITS_A_PIXEL;
    result.lines = (face->ascender - face->descender) / FONT_UNITS_A_PIXEL;
    if (ppem <= 0 || result.lines <= 0 || result.lines > FACE_MAX_LINES || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) {
        FT_Done_Face(face);
        throw FontError(path + ": not a pixel font of at most 16 lines");
    }
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        FaceGlyph glyph{static_cast<char32_t>(code), {}};
        const int top = ascent - slot->bitmap_top;
        bool fits = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        for (int y = 0; fits && y < static_cast<int>(bitmap.rows); ++y) {
            const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
                if (((source[x / 8] >> (7 - x % 8)) & 1) == 0) {
                    continue;
                }
                const int line = top + y;
                const int column = slot->bitmap_left + x;
                if (line < 0 || line >= result.lines || column < 0 || column >= STORED_DOTS) {
                    fits = false;  // a character wider or taller than the cell: not the font's own
                    break;
                }
                glyph.lines[static_cast<std::size_t>(line)] = static_cast<std::uint8_t>(glyph.lines[static_cast<std::size_t>(line)] | (0x80 >> column));
            }
        }
        if (fits) {
            result.glyphs.push_back(glyph);
        }
    }
    FT_Done_Face(face);
    return result;
}

void write_faces(std::ostream& out, const std::vector<Face>& faces) {
    out << "// Generated by fontc --faces from Debian's packaged fonts: rebuild, do not edit.\n"
           "#include \"core/packaged_fonts.h\"\n\nnamespace {\n";
    for (std::size_t f = 0; f < faces.size(); ++f) {
        out << "\nconstexpr PackagedGlyph FACE_" << f << "[] = {";
        for (const FaceGlyph& glyph : faces[f].glyphs) {
            char line[64];
            std::snprintf(line, sizeof line, "\n    {0x%04X, {", static_cast<unsigned>(glyph.code_point));
            out << line;
            for (int y = 0; y < faces[f].lines; ++y) {
                std::snprintf(line, sizeof line, "%s0x%02X", y == 0 ? "" : ", ", static_cast<unsigned>(glyph.lines[static_cast<std::size_t>(y)]));
                out << line;
            }
            out << "}},";
        }
        out << "\n};\n";
    }
    out << "\nconstexpr PackagedFace FACES[] = {\n";
    for (std::size_t f = 0; f < faces.size(); ++f) {
        out << "    {\"" << faces[f].family << "\", \"" << faces[f].package << "\", \"" << faces[f].file << "\", " << faces[f].lines
            << ", FACE_" << f << "},\n";
    }
    out << "};\n\n}  // namespace\n\nstd::span<const PackagedFace> packaged_faces() { return FACES; }\n";
}

int compile_faces(FT_Library library, int argc, char** argv) {
    std::vector<Face> faces;
    for (int a = 3; a + 1 < argc; a += 2) {
        faces.push_back(rasterise_face(library, argv[a], argv[a + 1]));
        std::sort(faces.back().glyphs.begin(), faces.back().glyphs.end(),
                  [](const FaceGlyph& x, const FaceGlyph& y) { return x.code_point < y.code_point; });
    }
    std::ostringstream out;
    write_faces(out, faces);
    const std::filesystem::path output = argv[2];
    if (output.has_parent_path()) {
        std::filesystem::create_directories(output.parent_path());
    }
    std::ofstream file(output, std::ios::binary);
    file << out.str();
    file.close();
    if (!file) {
        throw FontError("cannot write " + output.string());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && argc % 2 == 1 && std::string(argv[1]) == "--faces") {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            std::cerr << "fontc: FreeType does not start\n";
            return 1;
        }
        int status = 0;
        try {
            status = compile_faces(library, argc, argv);
        } catch (const std::exception& error) {
            std::cerr << "fontc: " << error.what() << "\n";
            status = 1;
        }
        FT_Done_FreeType(library);
        return status;
    }
    if (argc != 4) {
        std::cerr << "usage: fontc VGA8.ttf VGA9.ttf OUTPUT.cpp\n"
                     "       fontc --faces OUTPUT.cpp PACKAGE FACE.ttf [PACKAGE FACE.ttf ...]\n";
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
