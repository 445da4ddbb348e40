// The terminfo reader against terminfo's own library, over every description the system holds,
// and on descriptions cut short or damaged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frontends/terminal/terminfo_entry.h"
#include "test_support.h"

// curses.h and term.h define many short names as macros: they come after every other header.
#include <curses.h>
#include <term.h>

namespace {

namespace fs = std::filesystem;

// What terminfo's library finds in the description: the standard flags that are set and the
// extended capabilities that are there (a set flag, a number above 0, a string).
std::optional<std::set<std::string>> library_capabilities(const fs::path& folder, const std::string& term) {
    const test_support::EnvironmentGuard terminfo("TERMINFO", folder.string());
    int error = 0;
    TERMINAL* previous = cur_term;
    if (setupterm(term.c_str(), -1, &error) != OK) {
        // Refused (a generic type, say), it may still have set up a terminal to give back.
        if (cur_term != previous) {
            del_curterm(cur_term);
            set_curterm(previous);
        }
        return std::nullopt;
    }
    const auto* entry = reinterpret_cast<const TERMTYPE*>(cur_term);
    std::set<std::string> present;
    const int standard_flags = entry->num_Booleans - entry->ext_Booleans;
    for (int i = 0; i < standard_flags; ++i) {
        if (entry->Booleans[i] == 1) {
            present.emplace(boolnames[i]);
        }
    }
    for (int i = 0; i < entry->ext_Booleans; ++i) {
        if (entry->Booleans[standard_flags + i] == 1) {
            present.emplace(entry->ext_Names[i]);
        }
    }
    const int standard_numbers = entry->num_Numbers - entry->ext_Numbers;
    for (int i = 0; i < entry->ext_Numbers; ++i) {
        if (entry->Numbers[standard_numbers + i] > 0) {
            present.emplace(entry->ext_Names[entry->ext_Booleans + i]);
        }
    }
    const int standard_strings = entry->num_Strings - entry->ext_Strings;
    for (int i = 0; i < entry->ext_Strings; ++i) {
        const char* text = entry->Strings[standard_strings + i];
        if (text != nullptr && text != reinterpret_cast<const char*>(-1)) {
            present.emplace(entry->ext_Names[entry->ext_Booleans + entry->ext_Numbers + i]);
        }
    }
    del_curterm(cur_term);
    set_curterm(previous);
    return present;
}

struct SystemEntry {
    fs::path folder;
    std::string term;
    fs::path file;
};

// A description among the system's, or "" where it has none.
fs::path system_description(const std::string& term) {
    for (const char* folder : {"/lib/terminfo", "/usr/share/terminfo"}) {
        const fs::path file = fs::path(folder) / term.substr(0, 1) / term;
        if (fs::exists(file)) {
            return file;
        }
    }
    return {};
}

std::vector<SystemEntry> system_entries() {
    std::vector<SystemEntry> entries;
    for (const char* folder : {"/usr/share/terminfo", "/lib/terminfo"}) {
        std::error_code ignored;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder, ignored)) {
            if (file.is_regular_file() && !file.is_symlink()) {
                entries.push_back({folder, file.path().filename().string(), file.path()});
            }
        }
    }
    return entries;
}

// The files a Debian package installed (dpkg's list of them), by their canonical paths; nullopt
// when the package is not installed.
std::optional<std::set<fs::path>> package_files(const std::string& package) {
    const fs::path list = "/var/lib/dpkg/info/" + package + ".list";
    if (!fs::exists(list)) {
        return std::nullopt;
    }
    std::set<fs::path> files;
    std::istringstream listed(test_support::read_host_file(list));
    std::string line;
    while (std::getline(listed, line)) {
        std::error_code error;
        const fs::path file = fs::canonical(line, error);
        if (!error) {
            files.insert(file);
        }
    }
    return files;
}

// Every description found is compared. How many must be is asked of ncurses-term alone, the
// package of descriptions that ./dev installs for the tests (TEST_PACKAGES): ncurses-base, which
// every Debian system has, holds some forty of them, few with extended capabilities.
TEST(TerminfoEntryTest, EverySystemDescriptionReadsAsTheLibraryReadsIt) {
    const std::optional<std::set<fs::path>> term_files = package_files("ncurses-term");
    int compared = 0;
    int of_package = 0;
    int with_extensions = 0;
    for (const SystemEntry& e : system_entries()) {
        const std::optional<std::set<std::string>> expected = library_capabilities(e.folder, e.term);
        if (!expected) {
            continue;  // a name the library will not look up (it also refuses some names)
        }
        const std::optional<TerminfoEntry> read = TerminfoEntry::parse(test_support::read_host_file(e.file));
        ASSERT_TRUE(read) << e.file;
        EXPECT_EQ(read->present(), *expected) << e.file;
        ++compared;
        std::error_code error;
        if (term_files && term_files->contains(fs::canonical(e.file, error))) {
            ++of_package;
            with_extensions += read->has("RGB") || read->has("Tc") || read->has("XT") ? 1 : 0;
        }
    }
    if (!fs::exists("/var/lib/dpkg/info")) {
        GTEST_SKIP() << "compared " << compared << " descriptions; no Debian package database to ask more of";
    }
    ASSERT_TRUE(term_files) << "ncurses-term is not installed (./dev check and ./dev test install it); compared "
                            << compared << " descriptions";
    EXPECT_GT(of_package, 1000);
    EXPECT_GT(with_extensions, 10);
}

// The description is found where ncurses looks for it: $TERMINFO first, then $TERMINFO_DIRS,
// under the first letter or its hexadecimal digits; a name that would leave the folder is none.
TEST(TerminfoEntryTest, FindSearchesTheFoldersInOrder) {
    const fs::path xterm = system_description("xterm-256color");
    if (xterm.empty()) {
        GTEST_SKIP() << "no xterm-256color description";
    }
    test_support::TempDir first;
    test_support::TempDir second;
    const std::string bytes = test_support::read_host_file(xterm);
    fs::create_directories(first / "70");  // 'p' as hexadecimal digits
    first.write("70/pvterm", bytes);
    fs::create_directories(second / "p");
    second.write("p/pvterm", "not a description");
    second.write("p/pvother", bytes);

    const test_support::EnvironmentGuard terminfo("TERMINFO", first.path().string());
    const test_support::EnvironmentGuard dirs("TERMINFO_DIRS", second.path().string() + ":");
    const std::optional<TerminfoEntry> found = TerminfoEntry::find("pvterm");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->has("bce"));
    EXPECT_TRUE(TerminfoEntry::find("pvother"));
    EXPECT_TRUE(TerminfoEntry::find("xterm-256color"));  // the empty part: the system's folders
    EXPECT_FALSE(TerminfoEntry::find("nosuch-terminal"));
    for (const char* refused : {"", "..", "p/../pvterm", "../x/xterm"}) {
        EXPECT_FALSE(TerminfoEntry::find(refused)) << refused;
    }
    EXPECT_FALSE(TerminfoEntry::find(nullptr));
}

// Every shortening and every damaged byte of a description with extended capabilities is read
// within its bytes (the sanitizer build checks every access): nothing, or what can be told.
TEST(TerminfoEntryTest, CutOrDamagedDescriptionsAreReadWithinTheirBytes) {
    const fs::path xterm = system_description("xterm-direct");
    if (xterm.empty()) {
        GTEST_SKIP() << "no xterm-direct description";
    }
    const std::string whole = test_support::read_host_file(xterm);
    ASSERT_TRUE(TerminfoEntry::parse(whole));
    int refused = 0;
    for (std::size_t length = 0; length < whole.size(); ++length) {
        refused += TerminfoEntry::parse(std::string_view(whole).substr(0, length)) ? 0 : 1;
    }
    EXPECT_GT(refused, 0);
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (const char value : {'\x00', '\x7f', '\xff'}) {
            std::string damaged = whole;
            damaged[at] = value;
            (void)TerminfoEntry::parse(damaged);
        }
    }
    EXPECT_FALSE(TerminfoEntry::parse("not a terminfo description at all"));
}

}  // namespace
