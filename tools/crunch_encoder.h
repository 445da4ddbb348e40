// Encoding rows of screen cells as a crunched screen, the stream decode_crunched_screen draws.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Characters that go into runs (code 1Ah) when four or more of them stand together in one colour.
inline constexpr std::uint8_t CRUNCH_RUN_CHARACTERS[] = {'-', '_'};
inline constexpr int CRUNCH_SHORTEST_RUN = 4;   // a run code takes three bytes
inline constexpr int CRUNCH_LONGEST_RUN = 64;

// cells: whole rows of 80 ScreenCells. The stream opens with foreground 0 and background 0, sets
// each colour part only where it changes, and ends every row with code 18h, so that decoding it at
// a row's first cell draws every cell back as it was. Characters below 20h, which have no byte of
// their own, go out as runs of their own.
std::vector<std::uint8_t> encode_crunched_screen(std::span<const std::uint8_t> cells);
