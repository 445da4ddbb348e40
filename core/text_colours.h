// The 16 text colours a picture of 24-bit colours is shown in where the display has no more: at
// most 16 of the picture's own colours, each of its colours shown as the nearest of them.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/palette.h"

// A colour as 0xRRGGBB.
using Rgb24 = std::uint32_t;
// A cell colour that the cell's attribute gives: no colour of its own.
inline constexpr Rgb24 ATTRIBUTE_COLOUR = 0xFF000000;

struct TextColours {
    // The colour each attribute colour 0-15 shows, where `taken`; `used` of them are.
    std::array<Rgb24, ATTRIBUTE_COLOURS> chosen{};
    std::array<bool, ATTRIBUTE_COLOURS> taken{};
    int used = 0;
    // Every colour of the picture and the attribute colour it is shown as.
    std::unordered_map<Rgb24, std::uint8_t> colour_of;
    // How many colours the picture shows (those seen at least once).
    std::size_t distinct = 0;

    // Whether some colours share an attribute colour with others.
    bool merged() const { return distinct > static_cast<std::size_t>(used); }
};

// A picture's colours and how much each is seen (cells that show it; 0 for a colour no cell
// shows, such as the foreground of a blank), in the order first seen.
struct ColourCount {
    Rgb24 colour;
    std::uint64_t weight;
};

// Up to 16 of the colours seen: all of them when there are no more, else the most seen first and then,
// one at a time, the colour farthest from those taken, weighed by how much it is seen. A colour
// that is one of the power-on text colours keeps that colour's number (so text art drawn in the
// standard colours keeps its attributes); the others take the numbers left, in the order chosen.
TextColours choose_text_colours(std::span<const ColourCount> colours);

// Attribute colour k (0-15) at power-on, in 8 bits.
Rgb24 power_on_text_colour(int k);
// The nearest of the power-on attribute colours 0..count-1 (16, or 8 for a background).
std::uint8_t nearest_power_on_colour(Rgb24 colour, int count = ATTRIBUTE_COLOURS);
// Colour N of the 256 that terminals agree on: 0-15 the sixteen text colours in ANSI order (as
// the PC shows them), 16-231 the 6x6x6 cube, 232-255 the grey ramp.
Rgb24 indexed_colour(std::uint8_t index);

// An 8-bit colour as the 6-bit DAC holds it (each component's top six bits, which the DAC's
// scaling gives back exactly for any colour that came from it).
DacColour dac_colour_of(Rgb24 colour);
