#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/machine.h"
#include "platform/video_text.h"
#include "shell/catalogue.h"
#include "shell/menu.h"
#include "shell/program.h"

namespace {

constexpr std::uint8_t UP = 0x48;
constexpr std::uint8_t DOWN = 0x50;
constexpr std::uint8_t PGUP = 0x49;
constexpr std::uint8_t PGDN = 0x51;
constexpr std::uint8_t HOME = 0x47;
constexpr std::uint8_t END = 0x4F;
constexpr std::uint8_t ENTER = 0x0D;
constexpr std::uint8_t ESCAPE = 0x1B;

using Action = MenuAction;

struct KeyCase {
    const char* name;
    std::int16_t count;
    std::int16_t first_shown;  // at the start
    std::int8_t highlight_row;
    std::vector<std::uint8_t> keys;
    std::int16_t end_first_shown;
    std::int8_t end_highlight_row;
    Action last_action;  // what the last key did
    std::int16_t selected = 0;  // when nonzero: `selected` as the last key found it
};

std::vector<std::uint8_t> repeated(std::uint8_t key, int times) { return std::vector<std::uint8_t>(static_cast<std::size_t>(times), key); }

std::vector<std::uint8_t> then(std::vector<std::uint8_t> keys, std::initializer_list<std::uint8_t> more) {
    keys.insert(keys.end(), more);
    return keys;
}

const KeyCase KEY_CASES[] = {
    // Twenty entries.
    {"20: six downs scroll once", 20, 1, 1, repeated(DOWN, 6), 2, 6, Action::redraw},
    {"20: then page down scrolls six", 20, 1, 1, then(repeated(DOWN, 6), {PGDN}), 8, 6, Action::redraw},
    {"20: page down stops at 15", 20, 13, 6, {PGDN}, 15, 6, Action::redraw},
    {"20: page down on an upper row moves the highlight only", 20, 4, 2, {PGDN}, 4, 6, Action::redraw},
    {"20: end", 20, 1, 1, {END, ENTER}, 15, 6, Action::view, 20},
    {"20: down at the last entry", 20, 1, 1, {END, DOWN}, 15, 6, Action::nothing},
    {"20: page up on row 6 moves the highlight only", 20, 15, 6, {PGUP}, 15, 1, Action::redraw},
    {"20: second page up scrolls six", 20, 15, 6, {PGUP, PGUP}, 9, 1, Action::redraw},
    {"20: page up never before entry 1", 20, 3, 1, {PGUP}, 1, 1, Action::redraw},
    {"20: up on window row 1 scrolls", 20, 5, 1, {UP}, 4, 1, Action::redraw},
    {"20: up on entry 1", 20, 1, 1, {UP}, 1, 1, Action::nothing},
    {"20: down on window row 6 scrolls", 20, 3, 6, {DOWN, ENTER}, 4, 6, Action::view, 9},
    {"20: home", 20, 9, 4, {HOME}, 1, 1, Action::redraw},
    {"20: home on the first row still redraws", 20, 1, 1, {HOME}, 1, 1, Action::redraw},
    {"20: page down at the end still redraws", 20, 15, 6, {PGDN}, 15, 6, Action::redraw},
    {"20: enter hands over the highlighted entry", 20, 7, 3, {ENTER}, 7, 3, Action::view, 9},
    {"20: escape quits", 20, 7, 3, {ESCAPE}, 7, 3, Action::quit},
    // The capital letters share the navigation keys' codes; lower case and other keys do nothing.
    {"20: H is up", 20, 1, 3, {'H'}, 1, 2, Action::redraw},
    {"20: P is down", 20, 1, 3, {'P'}, 1, 4, Action::redraw},
    {"20: I is page up", 20, 4, 3, {'I', 'I'}, 1, 1, Action::redraw},
    {"20: Q is page down", 20, 1, 3, {'Q', 'Q'}, 7, 6, Action::redraw},
    {"20: G is home", 20, 8, 3, {'G'}, 1, 1, Action::redraw},
    {"20: O is end", 20, 1, 3, {'O'}, 15, 6, Action::redraw},
    {"20: h", 20, 4, 3, {'h'}, 4, 3, Action::nothing},
    {"20: p", 20, 4, 3, {'p'}, 4, 3, Action::nothing},
    {"20: i", 20, 4, 3, {'i'}, 4, 3, Action::nothing},
    {"20: q", 20, 4, 3, {'q'}, 4, 3, Action::nothing},
    {"20: g", 20, 4, 3, {'g'}, 4, 3, Action::nothing},
    {"20: o", 20, 4, 3, {'o'}, 4, 3, Action::nothing},
    {"20: left arrow's scan code", 20, 4, 3, {0x4B}, 4, 3, Action::nothing},
    {"20: a zero byte", 20, 4, 3, {0x00}, 4, 3, Action::nothing},
    // Exactly six.
    {"6: end", 6, 1, 1, {END}, 1, 6, Action::redraw},
    {"6: page down on row 6 changes nothing but redraws", 6, 1, 6, {PGDN}, 1, 6, Action::redraw},
    {"6: down stops at the last entry", 6, 1, 1, repeated(DOWN, 10), 1, 6, Action::nothing},
    {"6: second page up stays at entry 1", 6, 1, 1, {END, PGUP, PGUP}, 1, 1, Action::redraw},
    // Three.
    {"3: down stops on row 3", 3, 1, 1, repeated(DOWN, 3), 1, 3, Action::nothing},
    {"3: page down goes below the list", 3, 1, 1, {PGDN}, 1, 6, Action::redraw},
    {"3: end goes below the list", 3, 1, 1, {END}, 1, 6, Action::redraw},
    {"3: enter below the list hands over an empty entry", 3, 1, 1, {END, ENTER}, 1, 6, Action::view, 6},
    {"3: down below the list does nothing", 3, 1, 1, {PGDN, DOWN}, 1, 6, Action::nothing},
    {"3: many downs below the list never scroll", 3, 1, 5, repeated(DOWN, 20), 1, 5, Action::nothing},
    {"3: up from below the list, one row at a time", 3, 1, 1, {END, UP}, 1, 5, Action::redraw},
    {"3: four ups from below the list", 3, 1, 1, {END, UP, UP, UP, UP}, 1, 2, Action::redraw},
    {"3: page up from below the list", 3, 1, 6, {PGUP}, 1, 1, Action::redraw},
    // An empty pack.
    {"0: up", 0, 1, 1, {UP}, 1, 1, Action::nothing},
    {"0: down", 0, 1, 1, {DOWN}, 1, 1, Action::nothing},
    {"0: page down", 0, 1, 1, {PGDN}, 1, 6, Action::redraw},
    {"0: down after page down", 0, 1, 1, {PGDN, DOWN}, 1, 6, Action::nothing},
    {"0: end", 0, 1, 1, {END}, 1, 6, Action::redraw},
    {"0: second page down", 0, 1, 1, {PGDN, PGDN}, 1, 6, Action::redraw},
    {"0: home", 0, 1, 1, {HOME}, 1, 1, Action::redraw},
    {"0: enter", 0, 1, 1, {ENTER}, 1, 1, Action::view, 1},
};

TEST(MenuKeysTest, KeyRulesMoveTheWindowAndHighlight) {
    for (const KeyCase& c : KEY_CASES) {
        MenuState state{c.first_shown, c.highlight_row, 0};
        Action action = Action::nothing;
        std::int16_t selected_seen = 0;
        for (std::uint8_t key : c.keys) {
            action = apply_menu_key(state, key, c.count);
            selected_seen = state.selected;
        }
        EXPECT_EQ(state.first_shown, c.end_first_shown) << c.name;
        EXPECT_EQ(state.highlight_row, c.end_highlight_row) << c.name;
        EXPECT_EQ(action, c.last_action) << c.name;
        if (c.selected != 0) {
            EXPECT_EQ(selected_seen, c.selected) << c.name;
        }
    }
}

// A long walk of keys over lists of every interesting length: the window never starts before
// entry 1, never shows or selects past the last entry (or past the first page of a short list),
// and a key that does nothing changes nothing.
TEST(MenuKeysTest, NoKeySequenceLeavesTheBounds) {
    const std::uint8_t keys[] = {UP, DOWN, PGUP, PGDN, HOME, END, DOWN, DOWN, UP, 'x'};
    for (std::int16_t count : {0, 1, 3, 5, 6, 7, 12, 20, 399, 400}) {
        MenuState state{1, 1, 1};
        std::uint32_t seed = 12345u + static_cast<std::uint32_t>(count);
        const int last_page_start = std::max<int>(count, LIST_ROWS) - (LIST_ROWS - 1);
        for (int step = 0; step < 3000; ++step) {
            seed = seed * 1103515245u + 12345u;
            const std::uint8_t key = keys[(seed >> 16) % std::size(keys)];
            const MenuState before = state;
            const Action action = apply_menu_key(state, key, count);
            const int selected = state.first_shown + state.highlight_row - 1;
            ASSERT_GE(state.first_shown, 1) << "count " << count << " step " << step;
            ASSERT_LE(state.first_shown, last_page_start) << "count " << count << " step " << step;
            ASSERT_GE(state.highlight_row, 1) << "count " << count << " step " << step;
            ASSERT_LE(state.highlight_row, LIST_ROWS) << "count " << count << " step " << step;
            ASSERT_LE(state.first_shown + LIST_ROWS - 1, CATALOGUE_CAPACITY) << "count " << count;
            if (count >= LIST_ROWS) {
                ASSERT_LE(selected, count) << "count " << count << " step " << step;
            }
            if (action == Action::nothing) {
                ASSERT_EQ(state.first_shown, before.first_shown) << "count " << count << " step " << step;
                ASSERT_EQ(state.highlight_row, before.highlight_row) << "count " << count << " step " << step;
            }
        }
    }
}

TEST(MenuKeysTest, PadRightFillsToTheWidth) {
    EXPECT_EQ(pad_right("A.LIT", 12), "A.LIT       ");
    EXPECT_EQ(pad_right("", 12), std::string(12, ' '));
    EXPECT_EQ(pad_right("ABCDEFGH.LIT", 12), "ABCDEFGH.LIT");
}

// The six window rows as draw_menu_list writes them.
class DrawMenuListTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_startup(nullptr);
        empty_catalogue();
        // A background that shows which cells the list leaves alone.
        for (std::size_t i = 0; i < video_text.size(); i += 2) {
            video_text[i] = 0xB0;
            video_text[i + 1] = 0x13;
        }
    }
    void TearDown() override { reset_program_state(); }

    static void add_entry(const std::string& name, const std::string& title, const std::string& author) {
        ++entry_count;
        entry_names[static_cast<std::size_t>(entry_count)] = name;
        entry_titles[static_cast<std::size_t>(entry_count)] = title;
        entry_authors[static_cast<std::size_t>(entry_count)] = author;
    }
    static unsigned cell(int column, int row) {
        const std::size_t at = cell_offset(column, row);
        return static_cast<unsigned>(video_text[at] << 8 | video_text[at + 1]);
    }
};

TEST_F(DrawMenuListTest, EmptyPackWritesOnlyBlankNameFields) {
    menu_state = {1, 1, 1};
    draw_menu_list();
    EXPECT_TRUE(bright_backgrounds());
    for (int row = 15; row <= 20; ++row) {
        const unsigned attribute = row == 15 ? 0x8F : 0x08;
        EXPECT_EQ(cell(4, row), 0xB013u) << row;
        for (int column = 5; column <= 16; ++column) {
            EXPECT_EQ(cell(column, row), 0x2000u | attribute) << column << "," << row;
        }
        EXPECT_EQ(cell(17, row), 0xB013u) << row;
        EXPECT_EQ(cell(22, row), 0xB013u) << row;
        EXPECT_EQ(cell(60, row), 0xB013u) << row;
    }
    EXPECT_EQ(cursor_column(), 60);
    EXPECT_EQ(cursor_row(), 20);
    EXPECT_EQ(text_attribute, 0x08);
}

TEST_F(DrawMenuListTest, FieldsGoToTheirColumnsInTheRowColours) {
    for (int i = 1; i <= 8; ++i) {
        const std::string digit(1, static_cast<char>('0' + i));
        add_entry("FILE" + digit + ".LIT", std::string(33, 'T') + digit, std::string(15, 'a') + digit);
    }
    menu_state = {3, 6, 8};
    draw_menu_list();
    for (int row = 15; row <= 20; ++row) {
        const char digit = static_cast<char>('0' + row - 12);  // entries 3 to 8
        const unsigned attribute = row == 20 ? 0x8F : 0x08;
        const std::string name = std::string("FILE") + digit + ".LIT   ";
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(cell(5 + i, row), static_cast<unsigned>(static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)]) << 8) | attribute)
                << row;
        }
        EXPECT_EQ(cell(22, row) >> 8, static_cast<unsigned>('T')) << row;
        EXPECT_EQ(cell(55, row), static_cast<unsigned>(digit << 8) | attribute) << row;
        EXPECT_EQ(cell(56, row), 0xB013u) << row;
        EXPECT_EQ(cell(75, row), static_cast<unsigned>(digit << 8) | attribute) << row;
        EXPECT_EQ(cell(76, row), 0xB013u) << row;
    }
    // Just after the author of window row 6.
    EXPECT_EQ(cursor_column(), 76);
    EXPECT_EQ(cursor_row(), 20);
}

TEST_F(DrawMenuListTest, LabelBytesGoToTheScreenAsTheyAre) {
    // A NUL is stored as a cell; a carriage return sends the rest of the title to column 1.
    add_entry("A.LIT", std::string("ab\0cd", 5) + std::string(27, ' ') + "\rX", std::string(16, 'z'));
    menu_state = {1, 1, 1};
    draw_menu_list();
    EXPECT_EQ(cell(22, 15), 0x618Fu);
    EXPECT_EQ(cell(24, 15), 0x008Fu);
    EXPECT_EQ(cell(26, 15), 0x648Fu);
    EXPECT_EQ(cell(53, 15), 0x208Fu);
    EXPECT_EQ(cell(54, 15), 0xB013u);
    EXPECT_EQ(cell(1, 15), 0x588Fu);
    EXPECT_EQ(cell(2, 15), 0xB013u);
    EXPECT_EQ(cell(60, 15), 0x7A8Fu);
}

}  // namespace
