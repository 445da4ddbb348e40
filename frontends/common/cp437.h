// CP437 as Unicode: the PC's glyphs, including the pictures of the control codes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

char32_t cp437_to_unicode(std::uint8_t code);
// The UTF-8 bytes of a CP437 code's glyph (1 to 3 bytes). Code 00h shows as a space.
std::string_view cp437_utf8(std::uint8_t code);
void append_utf8(std::string& out, char32_t code_point);
