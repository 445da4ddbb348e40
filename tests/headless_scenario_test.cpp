// Runs of the real binary, headless, over packs built for each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "archive_support.h"
#include "frontends/common/cp437.h"
#include "program/menu.h"
#include "program/program.h"
#include "test_support.h"

namespace {

using test_support::Snapshot;
using test_support::TempDir;

// The number is padded to two digits, so entry 8 is E08.LIT and entry 12 is E12.LIT. From 1 to 99
// the names are therefore 7 characters long and sort by name in number order, which the menu tests
// rely on when they expect entry k in place k.
std::string entry_name(int i) {
    return (i < 10 ? "E0" : "E") + std::to_string(i) + ".LIT";
}
// Labels as stored: 34 and 16 characters.
std::string entry_title(int i) {
    // The text must not be longer than 34 characters: the subtraction below is unsigned and would
    // wrap to a huge count. "Title of entry 20" has 17, so 17 spaces follow.
    std::string title = "Title of entry " + std::to_string(i);
    return title + std::string(34 - title.size(), ' ');
}
std::string entry_author(int i) {
    // The limit here is 16 characters: "Author 8" has 8 and gets 8 spaces.
    std::string author = "Author " + std::to_string(i);
    return author + std::string(16 - author.size(), ' ');
}

// A pack of E01.LIT .. Enn.LIT, each with a SAUCE record.
void make_pack(const TempDir& pack, int count) {
    // A count of 0 writes nothing and leaves the pack empty, a case the menu and Escape tests use.
    for (int i = 1; i <= count; ++i) {
        // The remainder keeps the colour digit within 0 to 7, so entry 8 gets 30. The "#" marks
        // fill the labels up to the SAUCE field widths of 35 and 20, one and four characters more
        // than the tests expect in a menu row.
        pack.write(entry_name(i), "\x1b[1;3" + std::to_string(i % 8) + "mEntry " + std::to_string(i) + "\r\n" +
                                      test_support::sauce_record(entry_title(i) + "#", entry_author(i) + "####"));
    }
}

// The outcome of one run together with the directory its snapshots went to. The directory object
// is held by pointer, so a run can be returned and moved while that object stays in place; keep
// the run alive as long as its snapshots are read.
struct HeadlessRun {
    test_support::RunResult result;
    std::unique_ptr<TempDir> snapshots = std::make_unique<TempDir>();

    Snapshot snapshot(const std::string& name) const { return test_support::read_snapshot(*snapshots / name); }
    bool has(const std::string& name) const { return std::filesystem::exists(*snapshots / name); }
    std::set<std::string> files() const {
        std::set<std::string> names;
        // The order in which a directory is listed is not specified; collecting the names in a set
        // lets tests compare them directly.
        for (const auto& entry : std::filesystem::directory_iterator(snapshots->path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

// Runs the program on the pack with a fresh snapshot directory. A script that runs out while the
// program is still up gives status 124 and end.json; a program that ends by itself gives its own
// exit code and exit.json. The tests tell the two endings apart by these.
HeadlessRun run_headless(const TempDir& pack, const std::string& script, std::vector<std::string> extra = {}) {
    HeadlessRun run;
    std::vector<std::string> arguments = {"--headless", "--keys", script, "--snapshots", run.snapshots->path().string()};
    // Extra options go in ahead of the pack path, which stays the last argument.
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(pack.path().string());
    run.result = test_support::run_packview(arguments);
    return run;
}

// The attributes of `length` cells from (column, row), when all are the same; else -1.
int field_attribute(const Snapshot& s, int column, int row, int length) {
    // A cell has its attribute in the high byte and its character in the low byte: 0x8F45 is the
    // letter E in attribute 0x8F.
    const unsigned attribute = s.cell(column, row) >> 8;
    for (int i = 1; i < length; ++i) {
        if ((s.cell(column + i, row) >> 8) != attribute) {
            return -1;
        }
    }
    return static_cast<int>(attribute);
}

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 continue a character. The
// full block, E2 96 88, counts as one.
std::size_t code_points(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TEST(HeadlessScenarioTest, SnapshotHoldsTheWholeMachineState) {
    TempDir pack;
    make_pack(pack, 8);
    const HeadlessRun run = run_headless(pack, "snap");
    EXPECT_EQ(run.result.status, 124) << run.result.err;
    EXPECT_NE(run.result.err.find("packview: key script ended"), std::string::npos) << run.result.err;
    // The snap token writes a numbered pair of JSON and PNG; the end of the script adds a JSON
    // without a picture.
    EXPECT_EQ(run.files(), (std::set<std::string>{"0001.json", "0001.png", "end.json"}));

    const Snapshot s = run.snapshot("0001.json");
    EXPECT_GT(s.time_ms, 0);
    // 80 x 25 cells of two bytes, two hex digits a byte. The reads of cells below need this
    // length, hence the ASSERT.
    ASSERT_EQ(s.screen.size(), 8000u);
    EXPECT_EQ(s.screen.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The menu stands at the full palette it found.
    EXPECT_EQ(s.dac, test_support::power_on_dac_hex());
    // Just after the author of window row 6; the menu's hidden cursor and bright backgrounds.
    EXPECT_EQ(s.cursor_column, 76);
    // The window's six rows are screen rows 15 to 20, and the author's 16 cells from column 60 end
    // at column 75, which leaves the cursor at 76,20.
    EXPECT_EQ(s.cursor_row, 20);
    EXPECT_EQ(s.cursor_shape, "2000");
    EXPECT_EQ(s.bright_backgrounds, true);
    EXPECT_EQ(s.text_attribute, "08");
    // The program was still running at this moment, so there is no exit code yet.
    EXPECT_FALSE(s.exit_code.has_value());
    ASSERT_EQ(s.text.size(), 25u);
    // Rebuilds each text line from the low bytes of the cells, so the two forms of the screen in
    // the JSON must agree. Cells count from 1, the text lines from 0.
    for (int row = 1; row <= 25; ++row) {
        std::string expected;
        for (int column = 1; column <= 80; ++column) {
            expected += cp437_utf8(static_cast<std::uint8_t>(s.cell(column, row) & 0xFF));
        }
        EXPECT_EQ(s.text[static_cast<std::size_t>(row - 1)], expected) << row;
        // Counted in characters, since many CP437 characters take two or three bytes in UTF-8.
        // This also catches a converter that turns one cell into several characters, which the
        // comparison above would let through.
        EXPECT_EQ(code_points(s.text[static_cast<std::size_t>(row - 1)]), 80u) << row;
    }
    EXPECT_EQ(s.characters(5, 15, 12), "E01.LIT     ");

    const Snapshot end = run.snapshot("end.json");
    // No key comes between the snap and the end of the script, so the screen must be the same; the
    // time may be equal or later.
    EXPECT_EQ(end.screen, s.screen);
    EXPECT_GE(end.time_ms, s.time_ms);
}

// A script and the window it must leave behind. first_shown is the number of the entry in window
// row 1, and highlight_row is a window row from 1 to 6, not a screen row or an entry number. With
// 8 entries, "end" gives 3 and 6: entries 3 to 8 are shown and entry 8 is highlighted.
struct MenuCase {
    int count;
    const char* script;
    int first_shown;
    int highlight_row;
};

// In the case of six downs and a pgdn over 20 entries, five downs reach row 6, the sixth scrolls
// the window to start at entry 2, and pgdn moves it by six to start at 8. Packs of fewer than six
// entries let the highlight stand on an empty row. The key: letters are case-sensitive: H moves
// up, h does nothing.
const MenuCase MENU_CASES[] = {
    {8, "", 1, 1},
    {8, "down down", 1, 3},
    {8, "down+down+down", 1, 4},
    {8, "end", 3, 6},
    {8, "key:O", 3, 6},
    {8, "end key:H", 3, 5},
    {8, "end key:h", 3, 6},
    {8, "end pgup pgup", 1, 1},
    {8, "pgdn pgdn", 3, 6},
    {8, "end home", 1, 1},
    {8, "end wait:500 up snap", 3, 5},
    {20, "down down down down down down pgdn", 8, 6},
    {20, "key:Q key:Q key:I", 7, 1},
    {8, "end up enter enter", 3, 5},  // a viewing leaves the menu as it was
    {8, "end up enter esc", 3, 5},
    {6, "end pgdn", 1, 6},
    {3, "end", 1, 6},
    {3, "pgdn down", 1, 6},
    {3, "end up", 1, 5},
    {3, "end enter", 1, 6},  // an empty entry is not found and the menu comes back
    {0, "", 1, 1},
    {0, "down up", 1, 1},
    {0, "end", 1, 6},
};

TEST(HeadlessScenarioTest, MenuRowsShowTheWindowOntoTheCatalogue) {
    for (const MenuCase& c : MENU_CASES) {
        const std::string label = std::to_string(c.count) + " entries, '" + c.script + "'";
        TempDir pack;
        make_pack(pack, c.count);
        const HeadlessRun run = run_headless(pack, c.script);
        ASSERT_EQ(run.result.status, 124) << label << ": " << run.result.err;
        const Snapshot s = run.snapshot("end.json");
        ASSERT_EQ(s.screen.size(), 8000u) << label;
        for (int i = 1; i <= 6; ++i) {
            const int row = i + 14;
            // The entry expected in this row: with first_shown 3, window row 6 is screen row 20
            // and holds entry 8.
            const int k = c.first_shown + i - 1;
            const int attribute = i == c.highlight_row ? 0x8F : 0x08;
            // Checked before the test for empty rows, because the highlight can stand on a row
            // without an entry, as after "end" with 3 entries.
            EXPECT_EQ(field_attribute(s, 5, row, 12), attribute) << label << ", row " << row;
            if (k > c.count) {
                EXPECT_EQ(s.characters(5, row, 12), std::string(12, ' ')) << label << ", row " << row;
                continue;
            }
            EXPECT_EQ(s.characters(5, row, 12), pad_right(entry_name(k), 12)) << label << ", row " << row;
            EXPECT_EQ(s.characters(22, row, 34), entry_title(k)) << label << ", row " << row;
            EXPECT_EQ(s.characters(60, row, 16), entry_author(k)) << label << ", row " << row;
            EXPECT_EQ(field_attribute(s, 22, row, 34), attribute) << label << ", row " << row;
            EXPECT_EQ(field_attribute(s, 60, row, 16), attribute) << label << ", row " << row;
        }
    }
}

TEST(HeadlessScenarioTest, EscapeLeavesABlankScreenWithTheBanner) {
    struct QuitCase {
        int count;
        const char* script;
        // Where the menu left the cursor: after the author field when window row 6 holds an entry,
        // at the start of that field when the row is empty, as with 3 entries or none.
        int banner_column;  // on row 20
    };
    const QuitCase cases[] = {
        {8, "esc", 76},
        {8, "end esc", 76},
        {6, "esc", 76},
        {3, "esc", 60},
        {0, "esc", 60},
    };
    // The cursor position worked out below counts on this length.
    ASSERT_EQ(quit_banner.size(), 53u);
    for (const QuitCase& c : cases) {
        const std::string label = std::to_string(c.count) + " entries, '" + c.script + "'";
        TempDir pack;
        make_pack(pack, c.count);
        const HeadlessRun run = run_headless(pack, c.script);
        EXPECT_EQ(run.result.status, 0) << label << ": " << run.result.err;
        EXPECT_EQ(run.result.out, std::string(quit_banner) + "\n") << label;
        EXPECT_FALSE(run.has("end.json")) << label;
        const Snapshot s = run.snapshot("exit.json");
        ASSERT_EQ(s.exit_code, 0) << label;
        ASSERT_EQ(s.screen.size(), 8000u) << label;

        // Where each banner character lands: from (banner_column, 20), wrapping into row 21.
        std::vector<unsigned> expected(2000, 0x0720);
        // Offset of the first banner cell, counted from 0. Column 76 gives 1595, so five
        // characters end row 20 and the other 48 go to row 21; column 60 gives 1579, with 21 and
        // 32.
        const int start = 19 * 80 + c.banner_column - 1;
        for (std::size_t i = 0; i < quit_banner.size(); ++i) {
            expected[static_cast<std::size_t>(start) + i] = 0x0700u | static_cast<std::uint8_t>(quit_banner[i]);
        }
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                // ASSERT stops at the first wrong cell; a shifted screen would otherwise report
                // hundreds of them.
                ASSERT_EQ(s.cell(column, row), expected[static_cast<std::size_t>((row - 1) * 80 + column - 1)])
                    << label << " at " << column << "," << row;
            }
        }
        // The offset just past the banner. From 1595 it is 1648, which is column 49 of row 21.
        const int after = start + 53;
        EXPECT_EQ(s.cursor_column, after % 80 + 1) << label;
        EXPECT_EQ(s.cursor_row, after / 80 + 1) << label;
        // Escape puts back the cursor shape, blinking backgrounds, text attribute and palette,
        // whereas Ctrl-C leaves the menu's cursor and bright backgrounds in place.
        EXPECT_EQ(s.cursor_shape, "0607") << label;
        EXPECT_EQ(s.bright_backgrounds, false) << label;
        EXPECT_EQ(s.text_attribute, "07") << label;
        EXPECT_EQ(s.dac, test_support::power_on_dac_hex()) << label;
    }
}

TEST(HeadlessScenarioTest, SameScriptGivesTheSameFiles) {
    TempDir pack;
    make_pack(pack, 12);
    const char* script = "down snap end wait:250 snap pgup pgup snap esc";
    const HeadlessRun first = run_headless(pack, script);
    const HeadlessRun second = run_headless(pack, script);
    ASSERT_EQ(first.result.status, 0) << first.result.err;
    ASSERT_EQ(second.result.status, 0) << second.result.err;
    const std::set<std::string> names = {"0001.json", "0001.png", "0002.json", "0002.png", "0003.json", "0003.png", "exit.json"};
    ASSERT_EQ(first.files(), names);
    ASSERT_EQ(second.files(), names);
    for (const std::string& name : names) {
        // Compared byte for byte, and the JSON includes time_ms, so the machine's time must not
        // vary with the speed of the host.
        EXPECT_EQ(test_support::read_host_file(*first.snapshots / name), test_support::read_host_file(*second.snapshots / name)) << name;
    }
    EXPECT_EQ(first.result.out, second.result.out);
    // The snapshots are of different moments.
    EXPECT_NE(first.snapshot("0001.json").screen, first.snapshot("0002.json").screen);
    EXPECT_LT(first.snapshot("0001.json").time_ms, first.snapshot("0002.json").time_ms);
    // The script waits 250 ms between these two snaps; other steps may add to that, so this is a
    // lower bound.
    EXPECT_GE(first.snapshot("0002.json").time_ms - first.snapshot("0001.json").time_ms, 250.0);
}

TEST(HeadlessScenarioTest, BadTokenIsASetUpError) {
    TempDir pack;
    make_pack(pack, 2);
    // A valid token before the bad one, as in "down bogus", must not start the run either: no
    // snapshot and no output may appear. A joined token needs a key on both sides of each plus,
    // and the time after snap@ must be plain digits without a sign.
    for (const char* script : {"down bogus", "key:", "wait:x", "down+", "up++down", "wait:", "snap@", "snap@x", "snap@-5", "snap@+5",
                               "snap@5x", "snap@ 5", "snap@5+down"}) {
        const HeadlessRun run = run_headless(pack, script);
        EXPECT_EQ(run.result.status, 2) << script;
        EXPECT_NE(run.result.err.find("bad key script token"), std::string::npos) << script << ": " << run.result.err;
        EXPECT_TRUE(run.files().empty()) << script;
        EXPECT_TRUE(run.result.out.empty()) << script;
    }
}

// A wait that would keep the machine busy for longer than a day, or wrap when counted in
// microseconds, is a usage error before the machine starts.
TEST(HeadlessScenarioTest, WaitOfMoreThanADayIsAUsageError) {
    TempDir pack;
    make_pack(pack, 2);
    // The first two would pass 64 bits once multiplied by 1000; the second is the largest unsigned
    // 64-bit number. The third is one millisecond over a day of 86400000.
    for (const char* token : {"wait:99999999999999999", "wait:18446744073709551615", "snap@86400001"}) {
        const HeadlessRun run = run_headless(pack, std::string("down ") + token + " esc");
        EXPECT_TRUE(run.result.finished) << token;
        EXPECT_EQ(run.result.status, 2) << token;
        EXPECT_NE(run.result.err.find(std::string("'") + token + "'"), std::string::npos) << run.result.err;
        EXPECT_TRUE(run.files().empty()) << token;
    }
}

// A disk that takes no more (here: a file size limit, whose signal the child ignores, so that
// the write fails as on a full disk) stops the run with the system's reason, and no snapshot is
// left half written.
TEST(HeadlessScenarioTest, SnapshotThatCannotBeWrittenLeavesNothingAndSaysWhy) {
    TempDir pack;
    make_pack(pack, 2);
    TempDir shots;
    // The shell ignores the signal, sets the limit and then replaces itself with the program; an
    // ignored signal stays ignored across exec. A limit of 4 blocks is 4 KiB at most, less than
    // the 8000 digits of the screen alone, so the first JSON cannot fit.
    const test_support::RunResult result = test_support::run_packview(
        {"--headless", "--keys", "snap esc", "--snapshots", shots.path().string(), pack.path().string()}, {},
        {"sh", "-c", "trap '' XFSZ; ulimit -f 4; exec \"$0\" \"$@\""});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("cannot write snapshot " + (shots / "0001.json").string() + ": " + std::strerror(EFBIG)),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(std::filesystem::is_empty(shots.path()));
}

TEST(HeadlessScenarioTest, CtrlCEndsWithCode255) {
    TempDir pack;
    make_pack(pack, 8);
    const HeadlessRun run = run_headless(pack, "down ctrl-c");
    EXPECT_EQ(run.result.status, 255) << run.result.err;
    EXPECT_EQ(run.result.out, "^C\n");
    const Snapshot s = run.snapshot("exit.json");
    ASSERT_EQ(s.exit_code, 255);
    // Written where the menu left the cursor; nothing of the menu is restored.
    EXPECT_EQ(s.characters(76, 20, 2), "^C");
    // The two characters take columns 76 and 77 of row 20, and the line end after them moves the
    // cursor to the start of row 21.
    EXPECT_EQ(s.cursor_column, 1);
    EXPECT_EQ(s.cursor_row, 21);
    EXPECT_EQ(s.cursor_shape, "2000");
    EXPECT_EQ(s.bright_backgrounds, true);
    // The menu's rows are still on the screen, with entry 2 where it was.
    EXPECT_EQ(s.characters(5, 16, 12), "E02.LIT     ");
}

TEST(HeadlessScenarioTest, TooLittleDosMemoryForThePage) {
    TempDir pack;
    make_pack(pack, 2);
    const HeadlessRun run = run_headless(pack, "enter", {"--dos-memory", "200"});
    // The program reports the lack of memory and still ends with code 0, so the message is what
    // tells this run from a normal exit.
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "Memory allocation error.\n");
    const Snapshot s = run.snapshot("exit.json");
    ASSERT_EQ(s.exit_code, 0);
    ASSERT_EQ(s.text.size(), 25u);
    EXPECT_EQ(s.characters(1, 1, 24), "Memory allocation error.");
}

}  // namespace

// --open FILE shows the viewer of FILE as choosing it in the menu does, and Escape leaves the menu
// standing at it; files of one name are told apart by their paths; a name the menu does not list
// is refused before anything is shown.
TEST(HeadlessScenarioTest, OpenStartsInTheViewerOfTheFileWithTheMenuAtIt) {
    TempDir pack;
    make_pack(pack, 9);
    // The first entry, one inside the first window, and one below it: reaching entry 8 makes the
    // menu scroll, and --open must arrive at the same window.
    for (const int entry : {1, 4, 8}) {
        std::string moves;
        // The menu starts at entry 1, so entry n takes n - 1 steps down.
        for (int i = 1; i < entry; ++i) {
            moves += "Down ";
        }
        const HeadlessRun chosen = run_headless(pack, moves + "Enter snap Esc snap");
        // Both scripts take their first snap in the viewer and their second back in the menu, so
        // files of the same number show the same moment.
        const HeadlessRun opened = run_headless(pack, "snap Esc snap", {"--open", entry_name(entry)});
        ASSERT_EQ(opened.result.status, 124) << opened.result.err;
        for (const std::string name : {"0001.json", "0002.json"}) {
            const Snapshot want = chosen.snapshot(name);
            const Snapshot got = opened.snapshot(name);
            // Compared inside EXPECT_TRUE so that a failure does not print two strings of 8000
            // digits.
            EXPECT_TRUE(got.screen == want.screen) << "entry " << entry << ", " << name;
            EXPECT_EQ(got.bright_backgrounds, want.bright_backgrounds) << "entry " << entry << ", " << name;
        }
    }
    // Files of one name in folders of an archive: each opened by its path in the pack.
    TempDir scratch;
    const std::filesystem::path zip = scratch.path() / "SAME.ZIP";
    archive_support::write_archive(zip, archive_support::Format::zip,
                                   {{"a/X.ANS", "red A"}, {"b/X.ANS", "green B"}, {"c/X.ANS", "blue C"}});
    for (const auto& [path, text] : {std::pair{"a/X.ANS", "red A"}, {"b/X.ANS", "green B"}, {"c/X.ANS", "blue C"}}) {
        // The pack is an archive here, while run_headless takes a directory, so the arguments are
        // spelled out.
        TempDir snapshots;
        const test_support::RunResult run = test_support::run_packview(
            {"--headless", "--keys", "snap", "--snapshots", snapshots.path().string(), "--open", path, zip.string()});
        ASSERT_EQ(run.status, 124) << run.err;
        // The three files differ in their text, so the top left corner shows which of them was
        // opened.
        EXPECT_EQ(test_support::read_snapshot(snapshots.path() / "0001.json").characters(1, 1, std::strlen(text)), text) << path;
    }
    const HeadlessRun missing = run_headless(pack, "snap", {"--open", "NOSUCH.LIT"});
    // A name that is not listed gives status 1, unlike the 2 of a bad key script.
    EXPECT_EQ(missing.result.status, 1);
    EXPECT_EQ(missing.result.err,
              "packview: --open 'NOSUCH.LIT' names no file the menu of " + pack.path().string() + " lists\n");
    EXPECT_FALSE(missing.has("0001.json"));
}
