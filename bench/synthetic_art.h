// Made-up ANSI art for the benchmarks, the same bytes on every run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Colour-dense art: a colour change every few characters (foreground, background, bright, blink,
// reset), CP437 shades and blocks, cursor moves (forward, back, up and down again), CR LF line
// ends, and a cursor home every 1000 lines so that no 1500-row screen ever scrolls.
std::vector<std::uint8_t> colour_dense_art(std::size_t bytes);

// Plain text: lines of words of printable ASCII up to 79 columns, CR LF line ends, no escape
// sequence but a cursor home every 1000 lines.
std::vector<std::uint8_t> plain_text(std::size_t bytes);

// An ANSI file of `rows` coloured 79-column lines, each numbered, CR LF line ends.
std::vector<std::uint8_t> tall_art(int rows);

// A 128-byte SAUCE record behind its 1Ah, with the given title and author: an ANSI file of 80
// columns, or (binary_text) BinaryText of 80 columns.
std::vector<std::uint8_t> sauce_record(const char* title, const char* author, bool binary_text = false);

// The part of an art file that an interpreter reads: the bytes before its first 1Ah, and without
// a SAUCE record (and its comment block) at its end where no 1Ah comes before it.
std::vector<std::uint8_t> interpreted_part(const std::vector<std::uint8_t>& file);

// The interpreted parts of `files` one after another, each behind a cursor home (ESC [ H), over
// and over until the stream is `bytes` long.
std::vector<std::uint8_t> art_stream(const std::vector<std::vector<std::uint8_t>>& files, std::size_t bytes);

// The colour codes (ESC [ digits and separators m) in bytes.
std::size_t colour_codes(const std::vector<std::uint8_t>& bytes);
