// What the user's terminal type says it can do, from its name and its terminfo description.
#pragma once

// TERM unset, empty or "dumb": no cursor addressing, so no full screen.
bool terminal_type_is_dumb(const char* term);

// 24-bit colour: a "-direct" terminal type (the terminfo convention for direct colour), or a
// terminfo description with the RGB or Tc capability. False when there is no description.
bool terminal_has_direct_colour(const char* term);

// bce (back-colour erase): erasing fills cells with the pen's background colour. Without it an
// erase shows the terminal's own default colours. False when there is no description.
bool terminal_has_back_colour_erase(const char* term);
