/*
 * Converts between 24-bit colours and the sixteen that text attributes can name, and picks the
 * sixteen that serve a set of weighted colours best. Choosing runs in three steps: drop unseen
 * colours, pick up to sixteen by weight and distance, then give each a slot and map every input
 * colour to its nearest slot. Closeness is the same squared RGB distance throughout, and ties go
 * to the lower slot or earlier colour.
 */
#include "core/text_colours.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "core/pc_colours.h"

namespace {

int red_of(Rgb24 c) { return static_cast<int>(c >> 16 & 0xFF); }
int green_of(Rgb24 c) { return static_cast<int>(c >> 8 & 0xFF); }
int blue_of(Rgb24 c) { return static_cast<int>(c & 0xFF); }

// The square root is left out since distances are just compared with each other. The largest value
// is 3 * 255 * 255 = 195075, which an int holds.
std::uint64_t distance(Rgb24 a, Rgb24 b) {
    const int r = red_of(a) - red_of(b);
    const int g = green_of(a) - green_of(b);
    const int bl = blue_of(a) - blue_of(b);
    return static_cast<std::uint64_t>(r * r + g * g + bl * bl);
}

}  // namespace

// Its DAC entry n has red 42*b2 + 21*b5, green 42*b1 + 21*b4, blue 42*b0 + 21*b3 (bk the bits
// of n).
Rgb24 power_on_text_colour(int k) {
    // As an example, n = 20 has bits 2 and 4 set, giving six-bit components of red 42, green 21
    // and blue 0 before they are widened to 8 bits.
    const int n = ATTRIBUTE_DAC_INDEX[static_cast<std::size_t>(k)];
    const auto bit = [n](int b) { return (n >> b) & 1; };
    const auto component = [](int six_bits) { return static_cast<Rgb24>(dac_component_8bit(static_cast<std::uint8_t>(six_bits))); };
    return component(42 * bit(2) + 21 * bit(5)) << 16 | component(42 * bit(1) + 21 * bit(4)) << 8 |
           component(42 * bit(0) + 21 * bit(3));
}

// Only the first `count` colours compete, so a caller can limit the answer to a lower part of the
// table. A count of 0 returns 0.
std::uint8_t nearest_power_on_colour(Rgb24 colour, int count) {
    std::uint8_t best = 0;
    std::uint64_t best_distance = std::numeric_limits<std::uint64_t>::max();
    for (int k = 0; k < count; ++k) {
        const std::uint64_t d = distance(colour, power_on_text_colour(k));
        if (d < best_distance) {
            best_distance = d;
            best = static_cast<std::uint8_t>(k);
        }
    }
    return best;
}

Rgb24 indexed_colour(std::uint8_t index) {
    constexpr int CUBE_FIRST = 16;
    constexpr int GREY_FIRST = 232;
    if (index < CUBE_FIRST) {
        // The low three bits go through the order table, while bit 3 is carried over unchanged.
        return power_on_text_colour(ANSI_TO_PC_COLOUR[index & 7] | (index & 8));
    }
    if (index >= GREY_FIRST) {
        // The greys run from 8 at index 232 to 238 at index 255.
        const auto level = static_cast<Rgb24>(8 + 10 * (index - GREY_FIRST));
        return level << 16 | level << 8 | level;
    }
    constexpr std::array<Rgb24, 6> LEVELS = {0, 95, 135, 175, 215, 255};
    // The rest is a base-6 number with red as the highest digit. Index 208 gives n = 192, digits
    // 5, 2 and 0, and so the levels 255, 135 and 0.
    const int n = index - CUBE_FIRST;
    return LEVELS[static_cast<std::size_t>(n / 36)] << 16 | LEVELS[static_cast<std::size_t>(n / 6 % 6)] << 8 |
           LEVELS[static_cast<std::size_t>(n % 6)];
}

namespace {

// The colours to keep, in the order chosen, from those that are seen.
std::vector<Rgb24> pick(std::span<const ColourCount> colours) {
    std::vector<Rgb24> picked;
    if (colours.size() <= static_cast<std::size_t>(ATTRIBUTE_COLOURS)) {
        for (const ColourCount& c : colours) {
            picked.push_back(c.colour);
        }
        return picked;
    }
    // How far each colour is from the nearest one picked so far.
    std::vector<std::uint64_t> nearest(colours.size(), std::numeric_limits<std::uint64_t>::max());
    // The heaviest colour goes first. The early return above ensures the list is not empty here.
    std::size_t next = static_cast<std::size_t>(
        std::max_element(colours.begin(), colours.end(), [](const ColourCount& a, const ColourCount& b) { return a.weight < b.weight; }) -
        colours.begin());
    while (picked.size() < static_cast<std::size_t>(ATTRIBUTE_COLOURS)) {
        const Rgb24 taken = colours[next].colour;
        picked.push_back(taken);
        std::uint64_t best = 0;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            // Comparing with the latest pick is enough, as earlier picks are already in the
            // minimum. A picked colour drops to distance 0, so its score is 0 and it cannot be
            // chosen again.
            nearest[i] = std::min(nearest[i], distance(colours[i].colour, taken));
            // Weight times distance, both at most about 2^38: no overflow in 64 bits for weights
            // below 2^25, more cells than any page holds.
            const std::uint64_t score = nearest[i] * std::min<std::uint64_t>(colours[i].weight, std::uint64_t{1} << 24);
            if (score > best) {
                best = score;
                next = i;
            }
        }
        // A best score of 0 means each remaining colour equals one already picked, so fewer than
        // sixteen are returned.
        if (best == 0) {
            break;
        }
    }
    return picked;
}

}  // namespace

TextColours choose_text_colours(std::span<const ColourCount> colours) {
    TextColours result;
    std::vector<ColourCount> seen;
    std::copy_if(colours.begin(), colours.end(), std::back_inserter(seen), [](const ColourCount& c) { return c.weight > 0; });
    result.distinct = seen.size();
    const std::vector<Rgb24> picked = pick(seen);
    std::array<bool, ATTRIBUTE_COLOURS>& taken = result.taken;
    std::vector<Rgb24> rest;
    for (const Rgb24 colour : picked) {
        int standard = -1;
        for (int k = 0; k < ATTRIBUTE_COLOURS; ++k) {
            // A picked colour that matches a power-on colour keeps that colour's own slot. These
            // are placed before the others, which could otherwise occupy the slot.
            if (!taken[static_cast<std::size_t>(k)] && power_on_text_colour(k) == colour) {
                standard = k;
                break;
            }
        }
        if (standard >= 0) {
            taken[static_cast<std::size_t>(standard)] = true;
            result.chosen[static_cast<std::size_t>(standard)] = colour;
        } else {
            rest.push_back(colour);
        }
    }
    std::size_t k = 0;
    for (const Rgb24 colour : rest) {
        // The search stays in range because at most sixteen colours are picked and each takes one
        // slot.
        while (taken[k]) {
            ++k;
        }
        taken[k] = true;
        result.chosen[k] = colour;
    }
    result.used = static_cast<int>(picked.size());
    // This walks the full input, so colours of weight 0 get a slot too. A picked colour finds
    // itself at distance 0, and if nothing was picked every colour maps to slot 0.
    for (const ColourCount& c : colours) {
        std::uint8_t best = 0;
        std::uint64_t best_distance = std::numeric_limits<std::uint64_t>::max();
        for (std::size_t slot = 0; slot < taken.size(); ++slot) {
            if (!taken[slot]) {
                continue;
            }
            const std::uint64_t d = distance(c.colour, result.chosen[slot]);
            if (d < best_distance) {
                best_distance = d;
                best = static_cast<std::uint8_t>(slot);
            }
        }
        result.colour_of.emplace(c.colour, best);
    }
    return result;
}

DacColour dac_colour_of(Rgb24 colour) {
    // Dropping the low two bits turns 0 to 255 into the DAC's 0 to 63: 255 becomes 63 and 135
    // becomes 33.
    return {static_cast<std::uint8_t>(red_of(colour) >> 2), static_cast<std::uint8_t>(green_of(colour) >> 2),
            static_cast<std::uint8_t>(blue_of(colour) >> 2)};
}
