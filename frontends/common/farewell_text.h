// What the program last wrote for the user (the quit banner, an error message) as UTF-8 lines,
// for the host's own screen once the emulated one is gone.
#pragma once
#include <string>
#include <string_view>

// CR is dropped, LF ends a line, BEL is dropped, every other byte shows as its CP437 glyph; blank
// lines at either end are dropped.
std::string farewell_text(std::string_view console_message);
