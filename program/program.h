// packview's whole life on the emulated PC: start-up, the menu loop, quit. A Program holds the
// program's own state (the catalogue, the menu's window, the saved palette and the fade target,
// the viewer's page, the ticker's frame) and runs on the Machine it is given. Its operations are
// members, defined in the file of their part (catalogue.cpp, menu.cpp, palette.cpp, ...).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/art.h"
#include "machine/machine.h"
#include "program/catalogue.h"
#include "program/menu.h"
#include "program/page_buffer.h"

// packview's 53-character farewell line.
extern const std::string_view quit_banner;

class Program {
public:
    explicit Program(Machine& machine);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // ---- The program's life (program.cpp)
    // Scans the pack, then shows the menu and views the chosen files until the user quits; ends
    // through the machine's end_program.
    [[noreturn]] void run_program();
    // Every part of the program as it starts: an empty catalogue, the menu at its first entry, no
    // saved palette, no page in view, the ticker at its start. The start-up does this.
    void reset_program_state();
    void fill_screen_blank();

    // ---- The catalogue (catalogue.cpp)
    Catalogue catalogue;
    // Wildcards, comma-separated ("*.ANS,*.ICE"), for the files to list, matched against each
    // file's long name and its alias (program/name_match.h); "" for the pack's own.
    void set_catalogue_match(std::string_view patterns) { catalogue_match_ = std::string(patterns); }
    const std::string& catalogue_match() const { return catalogue_match_; }
    // The font every viewed file is drawn in (--font), in place of its record's; "" for each its own.
    void set_font_override(std::string_view font) { font_override_ = std::string(font); }
    const std::string& font_override() const { return font_override_; }
    // Whether the patterns choose any file of the pack.
    bool match_chooses_any(std::string_view patterns);
    void empty_catalogue();
    void scan_catalogue();
    // The files the last scan found beyond the catalogue's CATALOGUE_CAPACITY.
    std::uint64_t catalogue_left_out() const { return catalogue_left_out_; }
    void read_sauce_labels();

    // ---- The menu (menu.cpp)
    MenuState menu_state{1, 1, 1};
    // The window at the first entry, highlighted on window row 1.
    void reset_menu() { menu_state = {1, 1, 1}; }
    // The entry of a file, by its alias or its name in the pack: 1..catalogue.count(), or 0.
    std::int16_t find_entry(std::string_view name) const;
    // A file (alias or name) to view as the program starts, the menu behind it at its entry; ""
    // (the default) starts in the menu.
    void set_opening(std::string_view name) { opening_ = std::string(name); }
    // The entry in view, or 0 while the menu (or nothing) is shown: what a page around the
    // program follows.
    std::int16_t viewing_entry() const { return viewing_entry_; }
    // The six window rows with their names, titles and authors, the highlighted one brighter.
    void draw_menu_list();
    // Draws the list, then takes keys until one views the selected entry or quits.
    MenuAction run_menu_keys();

    // ---- The palette (palette.cpp)
    DacTable saved_palette{};
    // What fade_in_palette raises the DAC to: saved_palette, unless a viewing of a file that
    // brings its own colours has set them, until reset_fade_target.
    void set_fade_target(const DacTable& target);
    void reset_fade_target() { fade_to_viewing_palette_ = false; }
    const DacTable& fade_target() const { return fade_to_viewing_palette_ ? viewing_palette_ : saved_palette; }
    DacColour read_dac_entry(std::uint8_t index);
    void write_dac_entry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void wait_vertical_retrace();
    void save_palette();
    void fade_in_palette();
    void fade_out_palette();
    // One step of a fade: every entry, 0 to 255, read back from the DAC, each component moved one
    // unit towards its target (the fade target, or 0), and written back. A fade is FADE_STEPS.
    void fade_in_step();
    void fade_out_step();
    void black_out_palette();
    void reset_palette_state();

    // ---- The logo (logo.cpp)
    void slide_in_logo();

    // ---- A file's own look (art_look.cpp)
    // Before the viewer's fade-in. Nothing at all for a name that is not found (the viewer
    // reports it) or a LIT file; for other formats the file is read for its palette and font.
    void show_own_look(std::string_view name);
    // The same for art already read.
    void apply_art_look(const Art& art);
    // After the viewing: fades aim at the found palette again and the ROM font is back.
    void restore_found_look();

    // ---- The viewer (file_viewer.cpp)
    void open_viewer(std::string_view name);
    // What viewings could not show as the file has it, for the user to be told once the screen
    // is theirs again, once a file: a 24-bit file's colours merged into the screen's 16 (an
    // ArtNote), a SAUCE font that is not available and the one shown instead (its FontChoice).
    struct ViewingNote {
        std::string name;
        std::variant<ArtNote, FontChoice> what;
    };
    const std::vector<ViewingNote>& viewing_notes() const { return viewing_notes_; }
    // Notes, once for the file, that its font is shown in another (choice.available false).
    void note_font_shown_instead(std::string_view name, const FontChoice& choice);
    void scroll_page(PageRef page, std::uint16_t rows_used);
    // The viewer's own state: the page reference held from allocate_page to release_page (kept
    // afterwards, as release_page leaves it) and the rows_used the last drawing set.
    PageRef viewer_page() const { return page_; }
    std::uint16_t viewer_rows_used() const { return rows_used_; }
    void reset_viewer();

    // ---- The panel ticker (ticker.cpp)
    std::uint8_t ticker_frame = 0;
    void advance_ticker();
    void write_pipe_coded(std::string_view text);
    void reset_ticker() { ticker_frame = 0; }

private:
    void start_up();
    void enter_menu();
    void view_selected();
    [[noreturn]] void quit();
    void scan_for(std::string_view patterns);
    int scan_chosen(std::string_view patterns, int limit, bool keep);
    void show_view(PageRef shown, std::uint16_t view_top);
    void apply_pipe_code(std::uint8_t value);

    Machine& machine_;
    std::string catalogue_match_;
    std::string opening_;
    std::int16_t viewing_entry_ = 0;
    std::uint64_t catalogue_left_out_ = 0;
    std::string font_override_;
    DacTable viewing_palette_{};
    std::vector<ViewingNote> viewing_notes_;
    bool fade_to_viewing_palette_ = false;
    PageRef page_;
    std::uint16_t rows_used_ = 0;
};
