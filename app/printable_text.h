// Text from outside (file names, paths, archive members, library messages) as it may reach a
// terminal.
#pragma once
#include <string>
#include <string_view>

// The text's UTF-8 characters, with '?' for control characters (the overrides and isolates of
// bidirectional text among them) and for bytes that are no UTF-8, so that no name can retitle,
// reprogram or query the terminal it is shown on, or show as another name.
std::string printable_text(std::string_view text);

// CP437 bytes (a SAUCE field, a comment) as the PC's glyphs in UTF-8, the control codes as their
// pictures: no byte reaches the terminal as itself.
std::string cp437_text(std::string_view bytes);
