// packview --render: draws one ANSI file into a page as the viewer does and writes the used rows
// as raw cells or as UTF-8 text with 24-bit colour.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view RENDER_FORMAT_BIN = "bin";
inline constexpr std::string_view RENDER_FORMAT_UTF8 = "utf8";
inline constexpr int RENDER_FAILURE_STATUS = 2;

// Renders `file` (a host path) and writes page rows 1..rows_used to `output_path`, or to standard
// output when it is empty. `format` is "bin" (also when empty) or "utf8". Returns the exit status:
// 0, or 2 after a one-line message on standard error, with nothing written.
int run_render_command(const std::string& file, const std::string& format, const std::string& output_path);

// One page row (80 cells) as UTF-8 glyphs with 24-bit colour sequences where colours change,
// ending with ESC[0m and a line feed.
void append_utf8_row(std::string& out, const std::uint8_t* cells);
