// Packs and input that try to break the viewer: things that are not files under a LIT name,
// files that change after the scan, huge and sparse files, thousands of files, names and bytes
// made to reach the user's terminal, a key held down. The real binary runs headless where the
// screen is enough and in a pseudo-terminal where timing or the terminal itself matters.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "machine/dos_files.h"
#include "pty_support.h"
#include "session_support.h"
#include "program/menu.h"
#include "program/program.h"
#include "test_support.h"

namespace {

using pty_support::PtyChild;
using pty_support::VtermTerminal;
using test_support::Snapshot;
using test_support::TempDir;

constexpr int STEP_LIMIT_MS = 8'000;

// One directory entry of a pack.
struct PackEntry {
    enum class Kind { file, fifo, directory, link };
    std::string name;
    Kind kind = Kind::file;
    std::string content;  // a file's bytes, or a link's target
};

void build_pack(const TempDir& pack, const std::vector<PackEntry>& entries) {
    for (const PackEntry& entry : entries) {
        const std::filesystem::path path = pack / entry.name;
        switch (entry.kind) {
        case PackEntry::Kind::file: pack.write(entry.name, entry.content); break;
        case PackEntry::Kind::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << entry.name; break;
        case PackEntry::Kind::directory: std::filesystem::create_directory(path); break;
        case PackEntry::Kind::link: std::filesystem::create_symlink(entry.content, path); break;
        }
    }
}

struct HeadlessResult {
    test_support::RunResult run;
    std::unique_ptr<TempDir> snapshots = std::make_unique<TempDir>();
    Snapshot snapshot(const std::string& name) const { return test_support::read_snapshot(*snapshots / name); }
};

HeadlessResult run_headless(const TempDir& pack, const std::string& script) {
    HeadlessResult result;
    result.run = test_support::run_packview(
        {"--headless", "--keys", script, "--snapshots", result.snapshots->path().string(), pack.path().string()});
    return result;
}

std::string name_field(const Snapshot& s, int window_row) {
    return s.characters(NAME_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW + window_row - 1, 12);
}

std::string padded(const std::string& name) { return name + std::string(12 - name.size(), ' '); }

// ---- Things that are not files -------------------------------------------------------------

struct NonFileCase {
    const char* name;
    PackEntry entry;  // named X.LIT
    bool listed;      // a link to a regular file counts as the file
};

void PrintTo(const NonFileCase& c, std::ostream* out) { *out << c.name; }

class HostileNonFileTest : public ::testing::TestWithParam<NonFileCase> {};

// Whatever stands under the LIT name, only a regular file (or a link to one) is listed; nothing
// hangs, and the real file is listed and viewed. (That none of the others is ever opened is
// shown by the traced session of disk_safety_test.cpp.)
TEST_P(HostileNonFileTest, OnlyRegularFilesAreListed) {
    const NonFileCase& c = GetParam();
    TempDir pack;
    TempDir elsewhere;
    elsewhere.write("TARGET", "LINKED FILE");
    PackEntry entry = c.entry;
    if (entry.kind == PackEntry::Kind::link && entry.content == "TARGET") {
        entry.content = (elsewhere / "TARGET").string();
    }
    build_pack(pack, {{"A.LIT", PackEntry::Kind::file, "A FILE"}, entry});

    // Down reaches X.LIT only when it is listed; Enter views the highlighted entry.
    const HeadlessResult result = run_headless(pack, "snap down enter snap enter esc");
    ASSERT_TRUE(result.run.finished) << "hung";
    EXPECT_TRUE(pty_support::exited_with(result.run.wait_status, 0)) << pty_support::describe_status(result.run.wait_status)
                                                                << result.run.err;
    const Snapshot menu = result.snapshot("0001.json");
    EXPECT_EQ(name_field(menu, 1), padded("A.LIT"));
    EXPECT_EQ(name_field(menu, 2), c.listed ? padded("X.LIT") : padded(""));
    const Snapshot viewer = result.snapshot("0002.json");
    EXPECT_EQ(viewer.characters(1, 1, 11), c.listed ? "LINKED FILE" : "A FILE     ");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HostileNonFileTest,
    ::testing::Values(NonFileCase{"fifo", {"X.LIT", PackEntry::Kind::fifo, ""}, false},
                      NonFileCase{"directory", {"X.LIT", PackEntry::Kind::directory, ""}, false},
                      NonFileCase{"link_loop", {"X.LIT", PackEntry::Kind::link, "X.LIT"}, false},
                      NonFileCase{"dangling_link", {"X.LIT", PackEntry::Kind::link, "MISSING"}, false},
                      NonFileCase{"link_to_directory", {"X.LIT", PackEntry::Kind::link, "."}, false},
                      NonFileCase{"link_to_device", {"X.LIT", PackEntry::Kind::link, "/dev/zero"}, false},
                      NonFileCase{"link_to_file", {"X.LIT", PackEntry::Kind::link, "TARGET"}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Files changed between the scan and the viewing ----------------------------------------

bool menu_shown(const VtermTerminal& screen) {
    return screen.cells(NAME_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW, 12) == padded("A.LIT") &&
           screen.cells(NAME_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW + 1, 12) == padded("X.LIT");
}

std::string numbered_lines(int count) {
    std::string text;
    char line[16];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(line, sizeof line, "LINE %04d\r\n", i);
        text += line;
    }
    return text;
}

struct ChangeCase {
    const char* name;
    std::string before;                             // X.LIT at the scan
    void (*change)(const std::filesystem::path&);   // done to X.LIT while the menu is shown
    // The viewing: rows 1 and 2 of the page, or empty when there is none.
    const char* row1;
    const char* row2;
    // After End: a screen row and what it begins with.
    int end_row;
    const char* end_text;
    int exit_code;  // after Down, Enter and Escape typed at once when there is no viewing
    const char* last_words;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class HostileChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// The catalogue is built once: a file that then goes away takes the not-found path and the menu
// comes back, one that changes is drawn as it is at the viewing, and one replaced by a FIFO
// stops the program without waiting for a writer.
TEST_P(HostileChangeTest, ViewingSeesTheFileAsItIsThen) {
    const ChangeCase& c = GetParam();
    TempDir pack;
    build_pack(pack, {{"A.LIT", PackEntry::Kind::file, "A FILE"}, {"X.LIT", PackEntry::Kind::file, c.before}});
    PtyChild child({pack.path().string()});
    ASSERT_TRUE(child.wait_until(menu_shown, STEP_LIMIT_MS)) << child.screen().row_text(LIST_FIRST_SCREEN_ROW);
    c.change(pack / "X.LIT");

    if (*c.row1 == '\0') {
        // No viewing: the Escape typed behind Enter waits in the ring for the menu to come back.
        child.type("\x1b[B\r\x1b");
        ASSERT_TRUE(child.wait_exit(STEP_LIMIT_MS)) << "still running: " << child.screen().row_text(1);
        EXPECT_TRUE(pty_support::exited_with(child.status(), c.exit_code))
            << pty_support::describe_status(child.status());
        EXPECT_TRUE(child.screen().normal_shows(c.last_words)) << child.screen().normal_row_text(1);
        EXPECT_TRUE(child.screen().faults().empty()) << child.screen().faults().front();
        return;
    }
    child.type("\x1b[B\r");
    const std::string row1 = c.row1;
    const std::string row2 = c.row2;
    const auto viewing = [&](const VtermTerminal& s) {
        return s.row_text(1).find(row1) == 0 && s.row_text(2).find(row2) == 0;
    };
    ASSERT_TRUE(child.wait_until(viewing, STEP_LIMIT_MS)) << child.screen().row_text(1) << "\n"
                                                          << child.screen().row_text(2);
    child.type("O");  // End: the view moves over the rows the file has now
    const std::string end_text = c.end_text;
    EXPECT_TRUE(child.wait_until([&](const VtermTerminal& s) { return s.row_text(c.end_row).find(end_text) == 0; },
                                 STEP_LIMIT_MS))
        << child.screen().row_text(c.end_row);
    child.read_for(100);
    EXPECT_EQ(child.screen().row_text(c.end_row).find(end_text), 0u) << child.screen().row_text(c.end_row);
    child.type("\r");
    ASSERT_TRUE(child.wait_until([&](const VtermTerminal& s) { return s.row_text(1).find(row1) != 0; },
                                 STEP_LIMIT_MS));
    child.type("\x1b");
    ASSERT_TRUE(child.wait_exit(STEP_LIMIT_MS)) << "still running";
    EXPECT_TRUE(pty_support::exited_with(child.status(), 0)) << pty_support::describe_status(child.status());
    EXPECT_TRUE(child.screen().faults().empty()) << child.screen().faults().front();
}

const std::string BANNER(quit_banner);
const std::string FORTY_LINES = numbered_lines(40);

INSTANTIATE_TEST_SUITE_P(
    Changes, HostileChangeTest,
    ::testing::Values(
        ChangeCase{"removed", "gone soon", [](const std::filesystem::path& f) { std::filesystem::remove(f); }, "", "",
                   0, "", 0, BANNER.c_str()},
        ChangeCase{"replaced_by_directory", "gone soon",
                   [](const std::filesystem::path& f) {
                       std::filesystem::remove(f);
                       std::filesystem::create_directory(f);
                   },
                   "", "", 0, "", 0, BANNER.c_str()},
        ChangeCase{"replaced_by_fifo", "gone soon",
                   [](const std::filesystem::path& f) {
                       std::filesystem::remove(f);
                       mkfifo(f.c_str(), 0644);
                   },
                   "", "", 0, "", 5, "Runtime error 5 at open X.LIT."},
        // Page rows 1 to 42 hold text and the cursor ends on row 43: End shows rows 25 to 43.
        ChangeCase{"grown", "BEFORE\r\n",
                   [](const std::filesystem::path& f) {
                       std::ofstream(f, std::ios::binary | std::ios::app) << "GROWN TAIL\r\n" << FORTY_LINES;
                   },
                   "BEFORE", "GROWN TAIL", 18, "LINE 0040", 0, ""},
        ChangeCase{"shrunk", FORTY_LINES,
                   [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 11); },
                   "LINE 0001", "          ", 1, "LINE 0001", 0, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Size ----------------------------------------------------------------------------------

// A sparse file of 2 GB is drawn to its last byte with no more memory than a small one takes.
TEST(HostilePackTest, SparseTwoGigabyteFileIsDrawnInBoundedMemory) {
    constexpr std::uintmax_t TWO_GB = 2ull << 30;
    const std::string head = "HELLO BIG";
    const std::string tail = "\r\nTHE END";
    TempDir big;
    big.write("BIG.LIT", head);
    std::filesystem::resize_file(big / "BIG.LIT", TWO_GB);
    {
        std::fstream out(big / "BIG.LIT", std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(TWO_GB - tail.size()));
        out << tail;
    }
    TempDir small;
    small.write("BIG.LIT", head + tail);

    // Each session in this process, on a machine of its own, the first one unmeasured: what a
    // session takes is how far this process's resident size rises while it runs.
    TempDir warm_up;
    session_support::run_headless_in_process(small.path(), "enter snap enter esc", warm_up.path());
    TempDir small_shots;
    TempDir big_shots;
    int status = -1;
    const long small_kb = session_support::peak_growth_kb(
        [&] { session_support::run_headless_in_process(small.path(), "enter snap enter esc", small_shots.path()); });
    const long big_kb = session_support::peak_growth_kb(
        [&] { status = session_support::run_headless_in_process(big.path(), "enter snap enter esc", big_shots.path()); });
    EXPECT_EQ(status, 0);
    const Snapshot viewer = test_support::read_snapshot(big_shots / "0001.json");
    // NUL bytes draw nothing: the head stays on row 1 and the tail's line feed takes it to row 2.
    EXPECT_EQ(viewer.characters(1, 1, 9), "HELLO BIG");
    EXPECT_EQ(viewer.characters(1, 2, 7), "THE END");
    EXPECT_EQ(viewer.screen, test_support::read_snapshot(small_shots / "0001.json").screen);
    ASSERT_GE(big_kb, 0) << "the kernel gives no peak resident size";
    EXPECT_LT(big_kb, small_kb + 4096) << "small " << small_kb << " KB";
}

// DOS sizes and positions are 32-bit: a host file longer than that ends at the largest size DOS
// can hold, so that reading it front to back comes to an end.
// FAULT (found by this test): the position wraps past 4 GiB to the start of the file, so
// file_at_end never becomes true and the viewer draws such a file again and again forever.
TEST(HostilePackTest, FileOverFourGigabytesEndsAtTheDosSizeLimit) {
    TempDir pack;
    pack.write("HUGE.LIT", "HEAD");
    std::filesystem::resize_file(pack / "HUGE.LIT", (4ull << 30) + 8192);
    Machine machine;
    test_support::use_folder_pack(machine, pack.path());
    const FileHandle handle = machine.file_open("HUGE.LIT");
    ASSERT_EQ(machine.dos_io_result(), 0);
    EXPECT_EQ(machine.file_size(handle), 0xFFFFFFFFu);

    std::array<std::uint8_t, 4096> block{};
    machine.file_seek(handle, 0xFFFFF000u);
    const std::uint16_t last = machine.file_read(handle, block.data(), 4096);
    EXPECT_EQ(machine.dos_io_result(), 0);
    EXPECT_GT(last, 0);
    EXPECT_TRUE(machine.file_at_end(handle));
    const std::uint16_t beyond = machine.file_read(handle, block.data(), 4096);
    EXPECT_EQ(beyond, 0) << "read on from offset 0: " << std::string(block.begin(), block.begin() + 4);
    machine.file_close(handle);
}

// ---- Many files ----------------------------------------------------------------------------

// The catalogue holds 400 entries: of 10 000 files the first 400 in directory order are listed,
// and the list ends there.
TEST(HostilePackTest, TenThousandFilesListTheFirstFourHundred) {
    TempDir pack;
    char name[32];
    for (int i = 0; i < 10'000; ++i) {
        std::snprintf(name, sizeof name, "F%05d.LIT", i);
        std::ofstream(pack / name) << name;
    }
    const HeadlessResult result = run_headless(pack, "snap end snap down snap enter snap enter esc");
    ASSERT_TRUE(result.run.finished);
    EXPECT_TRUE(pty_support::exited_with(result.run.wait_status, 0)) << pty_support::describe_status(result.run.wait_status);
    EXPECT_EQ(name_field(result.snapshot("0001.json"), 1), padded("F00000.LIT"));
    for (const char* snap : {"0002.json", "0003.json"}) {
        const Snapshot end = result.snapshot(snap);
        for (int row = 1; row <= LIST_ROWS; ++row) {
            std::snprintf(name, sizeof name, "F%05d.LIT", 393 + row);
            EXPECT_EQ(name_field(end, row), padded(name)) << snap << ", row " << row;
        }
    }
    EXPECT_EQ(result.snapshot("0004.json").characters(1, 1, 10), "F00399.LIT");
}

// ---- Names and bytes that try to reach the terminal ----------------------------------------

const std::vector<std::string> ODD_NAMES = {
    "with space.lit",     "caf\xc3\xa9.lit",           "esc\x1b]0;owned\x07.lit", "csi\x1b[6n.lit",
    "c1\x9b" "6n.LIT",    "ctl\x01\x08\x7f\t\n.lit",   "lower.lit",
};

// Each odd name is listed as a printable 8.3 alias of its own, and the alias opens its file.
TEST(HostilePackTest, OddNamesAreListedAsAliasesThatOpenTheirFiles) {
    TempDir pack;
    std::vector<PackEntry> entries;
    for (std::size_t i = 0; i < ODD_NAMES.size(); ++i) {
        entries.push_back({ODD_NAMES[i], PackEntry::Kind::file, "CONTENT " + std::to_string(i)});
    }
    build_pack(pack, entries);
    std::string script = "snap";
    for (std::size_t i = 0; i < ODD_NAMES.size(); ++i) {
        script += " enter snap enter down";
    }
    script += " snap esc";
    const HeadlessResult result = run_headless(pack, script);
    ASSERT_TRUE(result.run.finished);
    ASSERT_TRUE(pty_support::exited_with(result.run.wait_status, 0)) << pty_support::describe_status(result.run.wait_status);

    // Seven entries: the first menu shows entries 1 to 6, the last (after seven Downs) 2 to 7.
    const Snapshot first_menu = result.snapshot("0001.json");
    const Snapshot last_menu = result.snapshot("0009.json");
    std::set<std::string> aliases;
    std::set<std::string> contents;
    for (std::size_t i = 0; i < ODD_NAMES.size(); ++i) {
        const bool last = i + 1 > static_cast<std::size_t>(LIST_ROWS);
        std::string alias = name_field(last ? last_menu : first_menu, last ? LIST_ROWS : static_cast<int>(i) + 1);
        alias.erase(alias.find_last_not_of(' ') + 1);
        char viewing[16];
        std::snprintf(viewing, sizeof viewing, "%04zu.json", i + 2);
        const std::string content = result.snapshot(viewing).characters(1, 1, 9);
        aliases.insert(alias);
        contents.insert(content);
        EXPECT_TRUE(std::all_of(alias.begin(), alias.end(), [](char ch) { return ch > ' ' && ch < 0x7F; })) << alias;
        ASSERT_GE(alias.size(), 5u);
        EXPECT_LE(alias.size(), 12u) << alias;
        EXPECT_EQ(alias.substr(alias.size() - 4), ".LIT") << alias;
        if (content == "CONTENT 6") {
            EXPECT_EQ(alias, "LOWER.LIT");
        } else {
            EXPECT_NE(alias.find('~'), std::string::npos) << alias;
        }
    }
    EXPECT_EQ(aliases.size(), ODD_NAMES.size()) << "two entries share an alias";
    EXPECT_EQ(contents.size(), ODD_NAMES.size()) << "an alias opened another entry's file";
}

// Bytes a file or its name carries that a terminal would act on. Each payload stands on its own
// row, ended by a colour sequence so that an open sequence cannot swallow the next one.
const std::vector<std::string> TERMINAL_PAYLOADS = {
    "\x1b]0;retitled\x07",                  // OSC window title
    "\x1b]52;c;cHduZWQ=\x07",               // OSC 52 clipboard
    "\x1b]4;1;rgb:ff/00/00\x1b\\",          // OSC 4 palette
    "\x1bP$q m\x1b\\",                      // DCS request
    "\x1b_app\x1b\\\x1b^pm\x1b\\\x1bXsos\x1b\\",  // APC, PM, SOS
    "\x1b[6n\x1b[c\x1b[>c\x1b[5n",          // status, cursor and device queries
    "\x1b[?1049l\x1b[?25h\x1b[?1000h",      // leave the alternate screen, show the cursor, mouse
    "\x1b" "c\x1b[!p\x1b" "7\x1b" "8\x1b#8",  // resets, cursor save, alignment test
    "\x9b" "6n\x9d" "0;c1\x9c\x90x\x9c",    // C1 controls as raw bytes
    "\x0e\x0f\x05\x7f\x08\x09\x0b\x0c",     // shift out/in, ENQ, DEL and other C0 bytes
};

std::string payload_file() {
    std::string text = "PAYLOADS\r\n";
    for (const std::string& payload : TERMINAL_PAYLOADS) {
        text += payload + "\x1b[0m\r\n";
    }
    return text;
}

std::string every_byte_file() {
    std::string text = "EVERY BYTE\r\n";
    for (int byte = 0; byte < 256; ++byte) {
        if (byte != 0x1A) {
            text.push_back(static_cast<char>(byte));
        }
    }
    return text + "\x1b[0m";
}

struct TerminalCase {
    const char* name;
    std::vector<PackEntry> pack;  // its first entry is viewed; none is viewed when it is a SAUCE case
    const char* marker;           // row 1 of the viewing, or empty
    const char* shown;            // shown as glyphs in the menu or the viewing
    int columns;
    int rows;
};

void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.name; }

class HostileTerminalTest : public ::testing::TestWithParam<TerminalCase> {};

// Everything written to the terminal is packview's own: its CSI sequences, reverse index, CR,
// LF, BEL and UTF-8 glyphs. No name, label or art byte reaches the terminal as it is.

// An ended session: exit status 0, no fault of the terminal, and its screen left once, at the
// end: no byte of the file took the terminal out of it.
void expect_left_cleanly(PtyChild& child) {
    EXPECT_TRUE(pty_support::exited_with(child.status(), 0)) << pty_support::describe_status(child.status());
    for (const std::string& fault : child.screen().faults()) {
        ADD_FAILURE() << fault;
    }
    EXPECT_EQ(child.screen().sequences().alternate_screen_exits(), 1);
    EXPECT_EQ(child.screen().sequences().sequences_after_leaving(), 0);
}

TEST_P(HostileTerminalTest, OnlyPackviewsOwnSequencesReachTheTerminal) {
    const TerminalCase& c = GetParam();
    TempDir pack;
    build_pack(pack, c.pack);
    pty_support::PtyOptions options;
    options.columns = c.columns;
    options.rows = c.rows;
    PtyChild child({pack.path().string()}, options);
    const auto listed = [](const VtermTerminal& s) {
        return s.cells(NAME_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW, 1) != " ";
    };
    ASSERT_TRUE(child.wait_until(listed, STEP_LIMIT_MS)) << child.screen().row_text(LIST_FIRST_SCREEN_ROW);
    if (*c.marker != '\0') {
        child.type("\r");
        const std::string marker = c.marker;
        ASSERT_TRUE(child.wait_until([&](const VtermTerminal& s) { return s.row_text(1).find(marker) == 0; },
                                     STEP_LIMIT_MS))
            << child.screen().row_text(1);
        child.read_for(100);
        EXPECT_TRUE(child.screen().shows(c.shown)) << child.screen().row_text(2);
        child.type("\r");
        ASSERT_TRUE(child.wait_until([&](const VtermTerminal& s) { return s.row_text(1).find(marker) != 0; },
                                     STEP_LIMIT_MS));
    } else {
        EXPECT_TRUE(child.screen().shows(c.shown)) << child.screen().row_text(LIST_FIRST_SCREEN_ROW);
    }
    child.type("\x1b");
    ASSERT_TRUE(child.wait_exit(STEP_LIMIT_MS)) << "still running";
    expect_left_cleanly(child);
    EXPECT_TRUE(child.screen().normal_shows(BANNER));
}

// SAUCE labels full of sequences: the title is 34 bytes, the author 16.
std::string sauce_payload_file(const std::string& title, const std::string& author) {
    return "art\r\n" + test_support::sauce_record(title, author);
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, HostileTerminalTest,
    ::testing::Values(
        TerminalCase{"art", {{"ART.LIT", PackEntry::Kind::file, payload_file()}}, "PAYLOADS", "]0;retitled\u2022", 80, 25},
        TerminalCase{"art_wide_terminal", {{"ART.LIT", PackEntry::Kind::file, payload_file()}}, "PAYLOADS", "]0;retitled\u2022", 132, 43},
        TerminalCase{"every_byte", {{"ALL.LIT", PackEntry::Kind::file, every_byte_file()}}, "EVERY BYTE", "\u263a\u263b\u2665\u2666\u2663\u2660", 80, 25},
        TerminalCase{"names",
                     {{"with space.lit", PackEntry::Kind::file, "x"},
                      {"esc\x1b]0;owned\x07.lit", PackEntry::Kind::file, "x"},
                      {"csi\x1b[6n.lit", PackEntry::Kind::file, "x"},
                      {"c1\x9b" "6n.lit", PackEntry::Kind::file, "x"},
                      {"ctl\x01\x08\x7f\n.lit", PackEntry::Kind::file, "x"}},
                     "", "~1.LIT", 80, 25},
        TerminalCase{"sauce",
                     {{"A.LIT", PackEntry::Kind::file, sauce_payload_file(std::string(34, '\x1b'), std::string(16, '\x1b'))},
                      {"B.LIT", PackEntry::Kind::file, sauce_payload_file("\x1b]0;retitled\x07\x1b]52;c;eA==\x07", "\x1b[6n\x1b[c\x1bP$q\x1b\\")},
                      {"C.LIT", PackEntry::Kind::file, sauce_payload_file("\x1b[?1049l\x1b[?25h\x1b" "c\x9b" "6n\x9d", "\x0e\x0f\x7f\x05\x1b_x")}},
                     "", "\u2190\u2190\u2190\u2190\u2190\u2190\u2190\u2190", 80, 25}),
    [](const auto& p) { return std::string(p.param.name); });

// --play reads a file as a BBS caller's terminal did: the strings and codes it acts on or skips
// stay in the emulated screen, and only packview's own sequences reach the user's terminal,
// whether the file arrives at once or at a modem's speed.
TEST(HostilePlaybackTest, OnlyPackviewsOwnSequencesReachTheTerminal) {
    TempDir pack;
    pack.write("PAYLOADS.ANS", payload_file() + "THE END");
    pack.write("EVERY.ANS", every_byte_file() + "\x1b[2JTHE END");
    const std::string captures = std::string(PACKVIEW_SOURCE_DIR) + "/tests/fixtures/bbs/";
    struct Played {
        std::string file;
        const char* baud;
        const char* shown;  // on the screen at the end
    };
    const Played played[] = {{(pack / "PAYLOADS.ANS").string(), "0", "THE END"},
                             {(pack / "PAYLOADS.ANS").string(), "28800", "THE END"},
                             {(pack / "EVERY.ANS").string(), "0", "THE END"},
                             {captures + "DOORGAME.ANS", "28800", "e: 12100 gold"},
                             {captures + "MSGREAD.ANS", "28800", "Line 40 of the message body"}};
    for (const Played& p : played) {
        SCOPED_TRACE(p.file + " at " + p.baud + " baud");
        PtyChild child({"--play", "--baud", p.baud, p.file});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.wait_for_text(p.shown, STEP_LIMIT_MS)) << child.screen().row_text(1);
        child.read_for(300);
        child.type("x");
        ASSERT_TRUE(child.wait_exit(STEP_LIMIT_MS)) << "still running";
        expect_left_cleanly(child);
    }
}

// ---- A key held down -----------------------------------------------------------------------

struct HeldKey {
    const char* name;
    const char* down;  // the bytes of one Down keystroke
};

void PrintTo(const HeldKey& k, std::ostream* out) { *out << k.name; }

class HostileKeyboardTest : public ::testing::TestWithParam<HeldKey> {};

// Thirty Downs typed while the menu fades in: the BIOS ring keeps 15 of them, drops the rest,
// and the menu then acts on the 15 in order, from entry 1 to entry 16.
TEST_P(HostileKeyboardTest, RingKeepsFifteenKeystrokes) {
    TempDir pack;
    std::vector<PackEntry> entries;
    char name[32];
    for (int i = 1; i <= 40; ++i) {
        std::snprintf(name, sizeof name, "N%02d.LIT", i);
        entries.push_back({name, PackEntry::Kind::file, "FILE " + std::to_string(i)});
    }
    build_pack(pack, entries);
    PtyChild child({pack.path().string()});
    ASSERT_TRUE(child.wait_for_output("\x1b[?1049h", STEP_LIMIT_MS));
    std::string burst;
    for (int i = 0; i < 30; ++i) {
        burst += GetParam().down;
    }
    child.type(burst);
    // Window rows show entries 11 to 16 with the highlight on the last.
    const auto window_ends_at_16 = [](const VtermTerminal& s) {
        return s.cells(NAME_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW, 7) == "N11.LIT" &&
               s.cells(NAME_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW + LIST_ROWS - 1, 7) == "N16.LIT";
    };
    ASSERT_TRUE(child.wait_until(window_ends_at_16, STEP_LIMIT_MS))
        << child.screen().row_text(LIST_FIRST_SCREEN_ROW) << "\n"
        << child.screen().row_text(LIST_FIRST_SCREEN_ROW + LIST_ROWS - 1);
    child.read_for(300);
    EXPECT_TRUE(window_ends_at_16(child.screen())) << child.screen().row_text(LIST_FIRST_SCREEN_ROW);
    child.type("\r");
    EXPECT_TRUE(child.wait_for_text("FILE 16", STEP_LIMIT_MS)) << child.screen().row_text(1);
    child.type("\r");
    ASSERT_TRUE(child.wait_until([](const VtermTerminal& s) { return !s.shows("FILE 16"); }, STEP_LIMIT_MS));
    child.type("\x1b");
    ASSERT_TRUE(child.wait_exit(STEP_LIMIT_MS));
    EXPECT_TRUE(pty_support::exited_with(child.status(), 0)) << pty_support::describe_status(child.status());
}

// The number on screen row 1 of a viewing of numbered_lines, or 0.
int top_line_number(const VtermTerminal& screen) {
    const std::string row = screen.row_text(1);
    return row.rfind("LINE ", 0) == 0 ? std::atoi(row.c_str() + 5) : 0;
}

// Down held in the viewer at a thousand keystrokes a second: the viewer acts on one key a frame
// and drops the rest with the flush, so the view moves at most once per frame of the 70 Hz
// machine; and once the key is let go, Escape leaves the viewer and then the menu at once.
TEST_P(HostileKeyboardTest, HeldKeyScrollsOncePerFrame) {
    constexpr double FRAMES_PER_SECOND = 70.086;
    constexpr int HOLD_MS = 1500;
    TempDir pack;
    build_pack(pack, {{"A.LIT", PackEntry::Kind::file, numbered_lines(1499)}});
    PtyChild child({pack.path().string()});
    ASSERT_TRUE(child.wait_for_text("A.LIT", STEP_LIMIT_MS));
    child.type("\r");
    ASSERT_TRUE(child.wait_until([](const VtermTerminal& s) { return top_line_number(s) == 1; }, STEP_LIMIT_MS))
        << child.screen().row_text(1);

    const auto start = PtyChild::Clock::now();
    int typed = 0;
    for (;;) {
        const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(PtyChild::Clock::now() - start).count();
        if (held >= HOLD_MS) {
            break;
        }
        for (; typed < held; ++typed) {
            child.type(GetParam().down);
        }
        child.read_for(1);
    }
    child.read_for(100);
    const double seconds = std::chrono::duration<double>(PtyChild::Clock::now() - start).count();
    const int view_top = top_line_number(child.screen()) - 1;
    EXPECT_GE(typed, HOLD_MS - 10);
    EXPECT_GE(view_top, 10) << "the held key did not scroll";
    EXPECT_LE(view_top, static_cast<int>(FRAMES_PER_SECOND * seconds) + 5)
        << "more than one key a frame after " << seconds << " s";

    child.type("\x1b");
    ASSERT_TRUE(child.wait_until([](const VtermTerminal& s) { return top_line_number(s) == 0; }, 3'000))
        << "the viewer did not leave: " << child.screen().row_text(1);
    child.type("\x1b");
    ASSERT_TRUE(child.wait_exit(5'000)) << "the menu did not leave";
    EXPECT_TRUE(pty_support::exited_with(child.status(), 0)) << pty_support::describe_status(child.status());
    EXPECT_TRUE(child.screen().faults().empty()) << child.screen().faults().front();
}

INSTANTIATE_TEST_SUITE_P(Keys, HostileKeyboardTest,
                         ::testing::Values(HeldKey{"letter_p", "P"}, HeldKey{"cursor_down", "\x1b[B"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
