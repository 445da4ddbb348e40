// packview's whole life on the emulated PC: start-up, the menu loop, quit.
#pragma once
#include <string_view>

// Scans the pack, then shows the menu and views the chosen files until the user quits; ends
// through end_program.
[[noreturn]] void run_program();

// packview's 53-character farewell line.
extern const std::string_view quit_banner;
