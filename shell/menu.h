// The pack menu: six window rows onto the catalogue, its keys, and the program's whole life.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int LIST_ROWS = 6;
inline constexpr int LIST_FIRST_SCREEN_ROW = 15;
inline constexpr int NAME_FIELD_COLUMN = 5;
inline constexpr int TITLE_FIELD_COLUMN = 22;
inline constexpr int AUTHOR_FIELD_COLUMN = 60;

struct MenuState {
    std::int16_t first_shown;
    std::int8_t highlight_row;
    std::int16_t selected;
};
extern MenuState menu_state;

// What a menu key does to the state.
enum class MenuAction { nothing, redraw, view, quit };
MenuAction apply_menu_key(MenuState& state, std::uint8_t code, std::int16_t count);

[[noreturn]] void run_program();
void draw_menu_list();
void set_colours(std::uint8_t foreground, std::uint8_t background);
std::string pad_right(std::string_view text, std::size_t width);
void fill_screen_blank();

// packview's 53-character farewell line.
extern const std::string_view quit_banner;
