// Runs of the real binary over packs of every kind: archives, folders of art other than LIT
// files, one file, a match; an archive bomb; archives that cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "archive_support.h"
#include "art_fixtures.h"
#include "pty_support.h"
#include "session_support.h"
#include "program/menu.h"
#include "test_support.h"

namespace {

using archive_support::Format;
using archive_support::Member;
using test_support::Snapshot;
using test_support::TempDir;

struct HeadlessRun {
    test_support::RunResult run;
    double seconds = 0;
    std::unique_ptr<TempDir> snapshots = std::make_unique<TempDir>();
    Snapshot snapshot(const std::string& name) const { return test_support::read_snapshot(*snapshots / name); }
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(snapshots->path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

HeadlessRun run_headless(const std::filesystem::path& pack, const std::string& script,
                         const std::vector<std::string>& extra = {}, int limit_ms = 60'000) {
    HeadlessRun result;
    std::vector<std::string> arguments = {"--headless", "--keys", script, "--snapshots", result.snapshots->path().string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(pack.string());
    const auto start = std::chrono::steady_clock::now();
    result.run = test_support::run_packview(arguments, {}, {}, limit_ms);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

// The name fields of the menu's six window rows, blanks trimmed.
std::vector<std::string> menu_names(const Snapshot& s) {
    std::vector<std::string> names;
    for (int row = 0; row < LIST_ROWS; ++row) {
        std::string name = s.characters(NAME_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW + row, 12);
        name.erase(name.find_last_not_of(' ') + 1);
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

// Every snapshot of a run, by file name.
std::vector<std::pair<std::string, std::string>> all_snapshots(const HeadlessRun& run) {
    std::vector<std::pair<std::string, std::string>> snapshots;
    for (const std::string& name : run.files()) {
        snapshots.emplace_back(name, test_support::read_host_file(*run.snapshots / name));
    }
    return snapshots;
}

const std::string VIEW_EVERYTHING = "snap enter snap end snap esc down enter snap down snap esc snap";

// ---- Archives show what folders show -------------------------------------------------------

// Art files of the same names in a folder and in archives of several formats (in folders
// inside the archive): the menu, every viewing and every snapshot are the same.
TEST(PackScenarioTest, ArchiveShowsTheSameScreensAsAFolder) {
    std::vector<std::pair<std::string, std::string>> art = {
        {"CITY.LIT", "\x1b[1;33mCity lights\r\n\x1b[44m blue \x1b[0m\r\n" + test_support::sauce_record("City", "Anna")},
        {"long.lit", [] {
             std::string lines;
             for (int i = 1; i <= 200; ++i) {
                 lines += "\x1b[3" + std::to_string(i % 8) + "mline " + std::to_string(i) + "\r\n";
             }
             return lines;
         }()},
        {"Nameless Wonder.lit", "\x1b[5;35mblink\x1b[0m"},
    };
    TempDir folder;
    std::vector<Member> members;
    for (const auto& [name, bytes] : art) {
        folder.write(name, bytes);
        members.emplace_back("pack/sub/" + name, bytes);
    }
    const HeadlessRun from_folder = run_headless(folder.path(), VIEW_EVERYTHING);
    ASSERT_EQ(from_folder.run.status, 124) << from_folder.run.err;
    EXPECT_EQ(menu_names(from_folder.snapshot("0001.json")), (std::vector<std::string>{"CITY.LIT", "LONG.LIT", "NAMELE~1.LIT"}));
    EXPECT_EQ(from_folder.snapshot("0002.json").characters(1, 1, 11), "City lights");

    for (const Format format : {Format::zip, Format::tar_gz, Format::seven_zip}) {
        TempDir holder;
        archive_support::write_archive(holder / "pack.arc", format, members);
        const HeadlessRun from_archive = run_headless(holder / "pack.arc", VIEW_EVERYTHING);
        ASSERT_EQ(from_archive.run.status, 124) << from_archive.run.err;
        EXPECT_EQ(all_snapshots(from_archive), all_snapshots(from_folder)) << static_cast<int>(format);
    }
}

// Art of the other formats (their loaders read the SAUCE record and then the file from its
// start; XBin brings its own palette) views from an archive as from a folder.
TEST(PackScenarioTest, OtherFormatsFromAnArchiveShowAsFromAFolder) {
    std::string cells;
    for (int i = 0; i < 80 * 3; ++i) {
        cells += static_cast<char>('A' + i % 26);
        cells += static_cast<char>(i % 128);
    }
    std::string xbin = std::string("XBIN\x1a") + std::string("\x04\x00\x02\x00\x10\x01", 6);
    for (int i = 0; i < 48; ++i) {
        xbin += static_cast<char>((i * 5) % 64);
    }
    for (int i = 0; i < 8; ++i) {
        xbin += static_cast<char>('0' + i);
        xbin += static_cast<char>(0x10 * (i % 8) + 15 - i);
    }
    const std::vector<std::pair<std::string, std::string>> art = {
        {"CELLS.BIN", cells},
        {"BOARD.PCB", "@X1FWhite on blue@X0E yellow\r\n@X4Cred"},
        {"PALETTE.XB", xbin},
        {"TEXT.ANS", "\x1b[1;36mplain ANSI\r\n" + test_support::sauce_record("Text", "Someone")},
    };
    TempDir folder;
    std::vector<Member> members;
    for (const auto& [name, bytes] : art) {
        folder.write(name, bytes);
        members.emplace_back("art/" + name, bytes);
    }
    const std::string script = "snap enter snap esc down enter snap esc down enter snap esc down enter snap esc snap";
    const HeadlessRun from_folder = run_headless(folder.path(), script);
    ASSERT_EQ(from_folder.run.status, 124) << from_folder.run.err;
    EXPECT_EQ(menu_names(from_folder.snapshot("0001.json")),
              (std::vector<std::string>{"BOARD.PCB", "CELLS.BIN", "PALETTE.XB", "TEXT.ANS"}));
    TempDir holder;
    archive_support::write_archive(holder / "art.zip", Format::zip, members);
    const HeadlessRun from_zip = run_headless(holder / "art.zip", script);
    ASSERT_EQ(from_zip.run.status, 124) << from_zip.run.err;
    EXPECT_EQ(all_snapshots(from_zip), all_snapshots(from_folder));
    EXPECT_EQ(from_zip.snapshot("0002.json").characters(1, 1, 20), "White on blue yellow");
    EXPECT_EQ(from_zip.snapshot("0003.json").characters(1, 2, 4), "CDEF");
    // The XBin viewing fades in to the file's own palette, not the one the menu shows.
    EXPECT_NE(from_zip.snapshot("0004.json").dac, from_zip.snapshot("0001.json").dac);
}

// Real art from the corpus, zipped as a group would: the menu lists it with its SAUCE labels
// and each file views as it does from a folder.
TEST(PackScenarioTest, ZipOfRealArtViewsAsTheFolder) {
    const std::filesystem::path corpus = PACKVIEW_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpus)) {
        GTEST_SKIP() << "no corpus of real art at " << corpus;
    }
    TempDir folder;
    std::vector<Member> members;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() == ".ans") {
            const std::string bytes = test_support::read_host_file(entry.path());
            folder.write(entry.path().filename().string(), bytes);
            members.emplace_back("ART/" + entry.path().filename().string(), bytes);
        }
    }
    ASSERT_GE(members.size(), 6u);
    TempDir holder;
    archive_support::write_archive(holder / "PACK.ZIP", Format::zip, members);

    std::string script = "snap";
    for (std::size_t i = 0; i < members.size(); ++i) {
        script += " enter snap end snap esc down";
    }
    const HeadlessRun from_folder = run_headless(folder.path(), script);
    const HeadlessRun from_zip = run_headless(holder / "PACK.ZIP", script);
    ASSERT_EQ(from_zip.run.status, 124) << from_zip.run.err;
    const Snapshot menu = from_zip.snapshot("0001.json");
    EXPECT_EQ(menu_names(menu).size(), 6u);
    // acknowledgements.ans comes first and carries a SAUCE title.
    EXPECT_EQ(menu.characters(NAME_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW, 12), "ACKNOW~1.ANS");
    EXPECT_EQ(menu.characters(TITLE_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW, 16), "Acknowledgements");
    // Each snap's JSON and picture, and end.json.
    EXPECT_EQ(from_zip.files().size(), 2 * (2 * members.size() + 1) + 1);
    EXPECT_EQ(all_snapshots(from_zip), all_snapshots(from_folder));
}

// ---- Which files are listed ----------------------------------------------------------------

struct ListingCase {
    const char* label;
    std::vector<std::string> files;
    std::vector<std::string> options;
    std::vector<std::string> listed;
};

TEST(PackScenarioTest, FoldersAndArchivesListTheirArt) {
    const std::vector<ListingCase> cases = {
        {"only ANS files", {"b.ans", "A.ANS", "c.ans"}, {}, {"A.ANS", "B.ANS", "C.ANS"}},
        {"LIT files among others", {"X.LIT", "Y.ANS", "Z.TXT", "W.LIT"}, {}, {"W.LIT", "X.LIT"}},
        {"mixed art without LIT", {"m.doc", "a.nfo", "b.bin", "FILE_ID.DIZ", "readme"}, {}, {"A.NFO", "B.BIN", "FILE_ID.DIZ"}},
        {"--match", {"A.LIT", "B.ANS", "C.ICE", "D.TXT"}, {"--match", "*.ANS,*.ICE"}, {"B.ANS", "C.ICE"}},
        {"--match=", {"A.LIT", "B.ANS", "N.ME"}, {"--match=*.ME"}, {"N.ME"}},
    };
    for (const ListingCase& c : cases) {
        TempDir folder;
        std::vector<Member> members;
        for (const std::string& name : c.files) {
            folder.write(name, "art of " + name);
            members.emplace_back("dir/" + name, "art of " + name);
        }
        TempDir holder;
        archive_support::write_archive(holder / "pack.zip", Format::zip, members);
        for (const std::filesystem::path& pack : {folder.path(), holder / "pack.zip"}) {
            const HeadlessRun run = run_headless(pack, "snap", c.options);
            ASSERT_EQ(run.run.status, 124) << c.label << ": " << run.run.err;
            EXPECT_EQ(menu_names(run.snapshot("0001.json")), c.listed) << c.label << " in " << pack;
        }
    }
}

// One art file is a pack of that file alone, whatever lies beside it.
TEST(PackScenarioTest, OneFileIsAPackOfThatFile) {
    TempDir folder;
    folder.write("ONE.ANS", "\x1b[1;32mjust this one" + test_support::sauce_record("The one", "Me"));
    folder.write("OTHER.ANS", "other");
    folder.write("THIRD.LIT", "a LIT file");
    const HeadlessRun run = run_headless(folder / "ONE.ANS", "snap enter snap");
    ASSERT_EQ(run.run.status, 124) << run.run.err;
    const Snapshot menu = run.snapshot("0001.json");
    EXPECT_EQ(menu_names(menu), std::vector<std::string>{"ONE.ANS"});
    EXPECT_EQ(menu.characters(TITLE_FIELD_COLUMN, LIST_FIRST_SCREEN_ROW, 7), "The one");
    EXPECT_EQ(run.snapshot("0002.json").characters(1, 1, 13), "just this one");

    const HeadlessRun lit = run_headless(folder / "THIRD.LIT", "snap");
    ASSERT_EQ(lit.run.status, 124) << lit.run.err;
    EXPECT_EQ(menu_names(lit.snapshot("0001.json")), std::vector<std::string>{"THIRD.LIT"});

    // Named on the command line, a file is listed even when its name would hide it in a folder.
    folder.write(".hidden.ans", "shown all the same");
    const HeadlessRun hidden = run_headless(folder / ".hidden.ans", "snap");
    ASSERT_EQ(hidden.run.status, 124) << hidden.run.err;
    EXPECT_EQ(menu_names(hidden.snapshot("0001.json")), std::vector<std::string>{"HIDDEN~1.ANS"});
}

// A match that chooses nothing is refused before anything is shown, naming the pattern; a
// match by a file's long name or its alias chooses that file, in a folder and in an archive.
TEST(PackScenarioTest, MatchChoosesByLongNameOrAliasAndNothingIsAnError) {
    TempDir folder;
    folder.write("numpad_mappings.ans", "numpad");
    folder.write("other.ans", "other");
    TempDir holder;
    archive_support::write_archive(holder / "pack.zip", Format::zip,
                                   {{"art/numpad_mappings.ans", "numpad"}, {"other.ans", "other"}});
    for (const std::filesystem::path& pack : {folder.path(), holder / "pack.zip"}) {
        for (const char* pattern : {"numpad_mappings.ans", "NUMPAD~1.ANS", "numpad*", "*~1.ANS"}) {
            const HeadlessRun run = run_headless(pack, "snap", {"--match", pattern});
            ASSERT_EQ(run.run.status, 124) << pattern << ": " << run.run.err;
            EXPECT_EQ(menu_names(run.snapshot("0001.json")), std::vector<std::string>{"NUMPAD~1.ANS"}) << pattern;
        }
        const HeadlessRun none = run_headless(pack, "snap", {"--match", "*.XYZ,nothing*"});
        EXPECT_EQ(none.run.status, 1);
        EXPECT_EQ(none.run.err, "packview: --match '*.XYZ,nothing*' chooses no file in " + pack.string() + "\n");
        EXPECT_TRUE(none.run.out.empty()) << none.run.out;
        EXPECT_TRUE(none.files().empty()) << pack;
    }
    // In a terminal the refusal comes before the terminal is set up: the message is all it gets.
    pty_support::PtyChild child({"--match", "*.XYZ", folder.path().string()});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_exit(20'000));
    EXPECT_TRUE(pty_support::exited_with(child.status(), 1)) << pty_support::describe_status(child.status());
    EXPECT_EQ(child.output(), "packview: --match '*.XYZ' chooses no file in " + folder.path().string() + "\r\n");
}

// A pack without art shows the empty menu, as a folder without LIT files always did, and says
// afterwards what it looked for: a folder, an empty archive, the current folder.
TEST(PackScenarioTest, PackWithoutArtSaysSoAfterTheEmptyMenu) {
    const std::string looked_for =
        " (it looks for *.LIT, *.ANS, *.ASC, *.ICE, *.DIZ, *.NFO, *.TXT, *.BIN, *.XB, *.PCB, *.ADF, *.IDF, *.AVT, *.TND)\n";
    TempDir folder;
    folder.write("notes.md", "not art");
    TempDir holder;
    archive_support::write_archive(holder / "empty.zip", Format::zip, {});
    for (const std::filesystem::path& pack : {folder.path(), holder / "empty.zip"}) {
        const HeadlessRun run = run_headless(pack, "snap esc");
        EXPECT_EQ(run.run.status, 0) << run.run.err;
        EXPECT_TRUE(menu_names(run.snapshot("0001.json")).empty());
        EXPECT_EQ(run.run.err, "packview: no art files in " + pack.string() + looked_for);
    }
    const test_support::RunResult here = test_support::run_packview({"--headless", "--keys=esc"}, folder.path());
    EXPECT_EQ(here.status, 0);
    EXPECT_EQ(here.err, "packview: no art files in the current folder" + looked_for);
    // In a terminal the line comes after the screen is restored, below the banner.
    pty_support::PtyChild child({folder.path().string()});
    ASSERT_TRUE(child.started());
    child.read_for(500);
    child.type("\x1b");
    ASSERT_TRUE(child.wait_exit(20'000));
    EXPECT_TRUE(pty_support::exited_with(child.status(), 0)) << pty_support::describe_status(child.status());
    EXPECT_FALSE(child.screen().in_alternate_screen());
    EXPECT_TRUE(child.screen().normal_shows("packview: no art files in " + folder.path().string())) << child.output();
}

// A file that is no archive is one art file whatever its name: drawn as its SAUCE record says, or
// as text. One that none of these names as art and that plainly is another kind of file is
// refused before anything is shown.
struct OneFileCase {
    const char* name;
    std::string bytes;
    const char* listed;     // the menu's one entry; nullptr when refused
    const char* first_row;  // the start of the viewing's first row
};

void PrintTo(const OneFileCase& c, std::ostream* out) { *out << c.name; }

class OneFileTest : public ::testing::TestWithParam<OneFileCase> {};

TEST_P(OneFileTest, IsArtOrRefused) {
    const OneFileCase& c = GetParam();
    TempDir folder;
    folder.write(c.name, c.bytes);
    const std::string path = (folder / c.name).string();
    const HeadlessRun run = run_headless(path, "snap enter snap");
    if (c.listed == nullptr) {
        EXPECT_EQ(run.run.status, 1);
        EXPECT_EQ(run.run.err, "packview: " + path + ": not an art file or archive\n");
        EXPECT_TRUE(run.files().empty());
        return;
    }
    ASSERT_EQ(run.run.status, 124) << run.run.err;
    EXPECT_EQ(menu_names(run.snapshot("0001.json")), std::vector<std::string>{c.listed});
    const std::string first_row = c.first_row;
    EXPECT_EQ(run.snapshot("0002.json").characters(1, 1, static_cast<int>(first_row.size())), first_row);
}

INSTANTIATE_TEST_SUITE_P(
    Files, OneFileTest,
    ::testing::Values(
        OneFileCase{"notes.md", "# Notes\r\n\r\nSome words here.\r\n", "NOTES.MD", "# Notes"},
        OneFileCase{"README", "\x1b[1;33mRead me\r\n", "README", "Read me"},
        OneFileCase{"empty", "", "EMPTY", "     "},
        OneFileCase{"list.mtree", "#mtree\nSECRET.ANS type=file contents=/etc/passwd\n", "LIST~1.MTR", "#mtree"},
        OneFileCase{"piece.dat", "a piece" + test_support::sauce_record("Named by SAUCE", "Me"), "PIECE.DAT", "a piece"},
        // An uncompressed XBin of 4 by 1 cells without palette or font: drawn as its cells (as text
        // it would show "XBIN" and end at the 1Ah after it).
        OneFileCase{"renamed.dat", art_fixtures::xbin_header(4, 1, 16, 0) + art_fixtures::cells("ABCD", 0x1E), "RENAMED.DAT",
                    "ABCD"},
        OneFileCase{"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), nullptr, ""},
        OneFileCase{"program", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16), nullptr, ""},
        OneFileCase{"paper.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n", nullptr, ""},
        OneFileCase{"notes.md.gz", archive_support::gzip("# Notes\n"), nullptr, ""}),
    [](const auto& p) { return test_support::test_name(p.param.name); });

TEST(PackScenarioTest, MatchWithoutPatternsIsAUsageError) {
    TempDir folder;
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--headless", "--match", ",", folder.path().string()},
                                               {"--headless", "--match=", folder.path().string()},
                                               {"--render", "x.ans", "--match", "*.ANS"}}) {
        const test_support::RunResult result = test_support::run_packview(arguments);
        EXPECT_EQ(result.status, 2) << arguments[1];
        EXPECT_NE(result.err.find("--match"), std::string::npos) << result.err;
    }
}

// ---- A bomb --------------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// A member of 255 MiB of zeros (the most an archive may expand to is 256 MiB) in a ZIP of about
// 260 KB: the menu comes up within bounds of time and memory, and the viewer shows its first page
// with the memory still bounded.
TEST(PackScenarioTest, ZeroBombViewsWithinBoundedMemory) {
    TempDir holder;
    archive_support::write_zero_bomb(holder / "BOMB.ZIP", "BOMB.ANS", "\x1b[1;31mBOOM\r\n", 255);
    ASSERT_LT(std::filesystem::file_size(holder / "BOMB.ZIP"), 500'000u);
    TempDir small;
    small.write("SMALL.ANS", "\x1b[1;31mBOOM\r\n");

    // Each session in this process, on a machine of its own; what it takes is how far this
    // process's resident size rises. The first session loads what every one needs (the picture
    // library among them): it is run once before the measures.
    TempDir warm_up;
    session_support::run_headless_in_process(small.path(), "snap enter snap", warm_up.path());
    TempDir baseline;
    TempDir viewing;
    int status = 0;
    const long baseline_kb = session_support::peak_growth_kb(
        [&] { session_support::run_headless_in_process(small.path(), "snap enter snap", baseline.path()); });
    const auto start = std::chrono::steady_clock::now();
    const long viewing_kb = session_support::peak_growth_kb(
        [&] { status = session_support::run_headless_in_process(holder / "BOMB.ZIP", "snap enter snap", viewing.path()); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(status, SESSION_SCRIPT_ENDED);
    EXPECT_EQ(menu_names(test_support::read_snapshot(viewing / "0001.json")), std::vector<std::string>{"BOMB.ANS"});
    const Snapshot shown = test_support::read_snapshot(viewing / "0002.json");
    EXPECT_EQ(shown.characters(1, 1, 4), "BOOM");
    EXPECT_EQ(shown.screen, test_support::read_snapshot(baseline / "0002.json").screen);

    std::printf("bomb: start-up and viewing %.2f s, %ld KB above the process; small pack %ld KB\n", seconds, viewing_kb,
                baseline_kb);
    // Memory bounds; the time is a benchmark figure (bench/run-all), as a busy machine would make
    // it a flaky test.
    ASSERT_GE(viewing_kb, 0) << "the kernel gives no peak resident size";
    EXPECT_LT(viewing_kb, baseline_kb + 8 * 1024);
    if (!SANITIZED) {  // the address sanitizer's shadow memory and quarantine count as resident
        EXPECT_LT(viewing_kb, 32 * 1024);
    }
}

// ---- Archives that claim too much ----------------------------------------------------------

// Whatever an archive's headers claim, it is refused at once, in a few megabytes, with one line
// that says why: a dictionary or window larger than the reading may use, a member larger than an
// archive may expand to, and (decoded and counted to the bound) a member that states no size.
struct HostileArchive {
    const char* name;
    std::string (*bytes)(const TempDir& scratch);
    const char* reason;
};

void PrintTo(const HostileArchive& c, std::ostream* out) { *out << c.name; }

class HostileArchiveTest : public ::testing::TestWithParam<HostileArchive> {};

TEST_P(HostileArchiveTest, IsRefusedAtOnceInBoundedMemory) {
    const HostileArchive& c = GetParam();
    TempDir holder;
    holder.write("hostile", c.bytes(holder));
    const std::string path = (holder / "hostile").string();
    const HeadlessRun run = run_headless(path, "snap");
    std::printf("%s: %zu bytes refused in %.2f s (%.2f s of CPU), %ld KB peak\n", c.name,
                static_cast<std::size_t>(std::filesystem::file_size(holder / "hostile")), run.seconds, run.run.cpu_seconds,
                run.run.peak_rss_kb);
    EXPECT_EQ(run.run.status, 2);
    EXPECT_EQ(run.run.err, "packview: " + path + ": " + c.reason + "\n");
    EXPECT_TRUE(run.files().empty());
    if (!SANITIZED) {
        EXPECT_LT(run.run.peak_rss_kb, 32 * 1024);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Archives, HostileArchiveTest,
    ::testing::Values(
        HostileArchive{"seven_zip_dictionary_4_gib",
                       [](const TempDir& scratch) { return archive_support::seven_zip_asking(scratch.path(), 0xFFFFFFFF); },
                       "ART.ANS: needs more memory than an archive may use (limit 64 MiB)"},
        HostileArchive{"zstd_window_128_mib", [](const TempDir& scratch) { return archive_support::tar_zst_asking(scratch.path(), 27); },
                       "reading it needs more memory than an archive may use (limit 64 MiB)"},
        HostileArchive{"tar_gz_member_64_gib",
                       [](const TempDir&) { return archive_support::tar_gz_stating("BIG.ANS", 64ull << 30, std::string(20'000, '\0')); },
                       "BIG.ANS: 64 GiB (limit 256 MiB)"},
        HostileArchive{"tar_gz_member_4200_mib",
                       [](const TempDir&) { return archive_support::tar_gz_stating("BIG.ANS", 4200ull << 20, std::string(20'000, '\0')); },
                       "BIG.ANS: 4200 MiB (limit 256 MiB)"},
        HostileArchive{"streamed_zip_of_300_mib",
                       [](const TempDir& scratch) {
                           archive_support::write_zero_bomb(scratch / "bomb", "BOMB.ANS", "BOOM\r\n", 300,
                                                            archive_support::ZipLayout::streamed);
                           return test_support::read_host_file(scratch / "bomb");
                       },
                       "BOMB.ANS: it expands to more than 256 MiB"}),
    [](const auto& p) { return std::string(p.param.name); });

// What an archive leaves out is said on standard error, once, and the rest is listed.
TEST(PackScenarioTest, WhatAnArchiveLeavesOutIsSaid) {
    TempDir holder;
    archive_support::write_archive(holder / "pack.zip", Format::zip,
                                   {{"A.ANS", "a"}, {"__MACOSX/._A.ANS", "fork"}, {"link.ans", "", AE_IFLNK, "A.ANS"}});
    const std::string path = (holder / "pack.zip").string();
    const HeadlessRun run = run_headless(path, "snap");
    ASSERT_EQ(run.run.status, 124) << run.run.err;
    EXPECT_EQ(menu_names(run.snapshot("0001.json")), std::vector<std::string>{"A.ANS"});
    EXPECT_EQ(run.run.err, "packview: " + path + ": left out 2 members: 1 hidden (names starting with \".\"), 1 link\n"
                           "packview: key script ended\n");
}

// ---- Archives that cannot be read ----------------------------------------------------------

struct BrokenArchive {
    const char* label;
    std::string file;  // name in the holder folder
    const char* reason;
};

// Builds the broken archives of BROKEN in `holder`; false when a tool is missing.
bool make_broken_archives(const TempDir& holder) {
    archive_support::write_archive(holder / "whole.zip", Format::zip,
                                   {{"GOOD.ANS", "good"}, {"ART.ANS", std::string(30'000, 'a') + test_support::noise(30'000)}});
    const std::string whole = test_support::read_host_file(holder / "whole.zip");
    holder.write("truncated.zip", whole.substr(0, whole.size() * 2 / 3));
    std::string corrupt = whole;
    for (std::size_t i = 300; i < 340; ++i) {
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x33);
    }
    holder.write("corrupt.zip", corrupt);
    holder.write("SECRET.ANS", "secret art");
    if (std::system("command -v zip >/dev/null") != 0) {
        return false;
    }
    const std::string command = "cd '" + holder.path().string() + "' && zip -q -P password locked.zip SECRET.ANS";
    return std::system(command.c_str()) == 0;
}

// An archive damaged in one member, or cut short, still shows the members before the damage:
// --list lists them and says, a line each, what was left out and why.
TEST(PackScenarioTest, DamagedArchiveListsWhatCanBeRead) {
    TempDir holder;
    if (!make_broken_archives(holder)) {
        GTEST_SKIP() << "the zip tool is not installed";
    }
    for (const char* file : {"truncated.zip", "corrupt.zip"}) {
        const std::string path = (holder / file).string();
        const test_support::RunResult run = test_support::run_packview({"--list", path});
        EXPECT_EQ(run.status, 0) << file << run.err;
        EXPECT_NE(run.out.find("GOOD.ANS"), std::string::npos) << file << run.out;
        EXPECT_EQ(run.out.find("ART.ANS"), std::string::npos) << file << run.out;
        EXPECT_NE(run.err.find("packview: " + path + ": left out ART.ANS"), std::string::npos) << file << run.err;
    }
}

// An archive with nothing that can be read: one line naming the archive and the reason, status
// 2, and nothing shown: no snapshot.
TEST(PackScenarioTest, BrokenArchiveIsASetUpError) {
    TempDir holder;
    if (!make_broken_archives(holder)) {
        GTEST_SKIP() << "the zip tool is not installed";
    }
    const std::string path = (holder / "locked.zip").string();
    const HeadlessRun run = run_headless(path, "snap");
    EXPECT_EQ(run.run.status, 2);
    EXPECT_EQ(run.run.err, "packview: " + path + ": SECRET.ANS: encrypted\n");
    EXPECT_TRUE(run.run.out.empty()) << run.run.out;
    EXPECT_TRUE(run.files().empty());
}

// In a terminal the refusal comes before the terminal is set up: the message is all it gets.
TEST(PackScenarioTest, BrokenArchiveLeavesTheTerminalUntouched) {
    TempDir holder;
    if (!make_broken_archives(holder)) {
        GTEST_SKIP() << "the zip tool is not installed";
    }
    const std::string path = (holder / "locked.zip").string();
    pty_support::PtyChild child({path});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.wait_exit(20'000));
    EXPECT_TRUE(pty_support::exited_with(child.status(), 2)) << pty_support::describe_status(child.status());
    const std::string& output = child.output();
    const std::string prefix = "packview: " + path + ": ";
    EXPECT_EQ(output.substr(0, prefix.size()), prefix) << output;
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_TRUE(pty_support::same_modes(child.modes_before(), child.modes_after()));
}

}  // namespace
