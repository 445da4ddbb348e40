// The faces of Debian's packaged PC fonts that the build rasterised (tools/fontc --faces): every
// character each face has, by Unicode code point, 8 dots wide at the face's own height. The art
// library puts a code page's 256 glyphs together from them (core/sauce_fonts).
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int PACKAGED_MAX_LINES = 16;

struct PackagedGlyph {
    char32_t code_point;
    std::array<std::uint8_t, PACKAGED_MAX_LINES> lines;  // bit 7 the leftmost dot; `height` used
};

struct PackagedFace {
    std::string_view name;     // the face's family name, "Px IBM VGA8"
    std::string_view package;  // the Debian package it comes from
    std::string_view file;     // its file there
    int height;                // lines a glyph
    std::span<const PackagedGlyph> glyphs;  // by code point, ascending
};

// Every face the build rasterised (defined in the generated source).
std::span<const PackagedFace> packaged_faces();
