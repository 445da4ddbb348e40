// The command line as users meet it: the real binary's status and messages for each kind of call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/menu.h"
#include "test_support.h"

namespace {

struct CallCase {
    std::vector<std::string> arguments;
    int status;
    std::string out_starts;   // standard output begins with this
    std::string err_contains; // empty: standard error is empty
};

// The version the build gives the project.
std::string project_version() {
    const std::string cmake = test_support::read_host_file(std::filesystem::path(PACKVIEW_SOURCE_DIR) / "CMakeLists.txt");
    const std::string key = "project(packview VERSION ";
    const std::size_t at = cmake.find(key);
    if (at == std::string::npos) {
        return "?";
    }
    const std::size_t start = at + key.size();
    return cmake.substr(start, cmake.find_first_of(" )", start) - start);
}

std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        text += (text.empty() ? "" : " ") + argument;
    }
    return text;
}

TEST(CommandLineTest, EachCallGivesItsStatusAndMessage) {
    const std::string version = "packview " + project_version() + "\n";
    const CallCase cases[] = {
        {{"--help"}, 0, "Usage: packview", ""},
        {{"-h"}, 0, "Usage: packview", ""},
        {{"--headless", "--help"}, 0, "Usage: packview", ""},
        {{"--version"}, 0, version, ""},
        {{"-V"}, 0, version, ""},
        {{"--bogus"}, 2, "", "packview: unknown option --bogus"},
        {{"--keys", "down"}, 2, "", "need --headless"},
        {{"--snapshots=/tmp"}, 2, "", "need --headless"},
        {{"--headless", "--color=256"}, 2, "", "--color is for the terminal"},
        {{"--color=mono"}, 2, "", "--color must be"},
        {{"--headless", "--dos-memory", "641"}, 2, "", "--dos-memory takes"},
        {{"--headless", "--dos-memory", "abc"}, 2, "", "--dos-memory takes"},
        {{"--headless", "--dos-memory=-1"}, 2, "", "--dos-memory takes"},
        {{"--headless", "--dos-memory"}, 2, "", "--dos-memory needs a value"},
        {{"--headless", "--keys"}, 2, "", "--keys needs a value"},
        {{"--headless", "one", "two"}, 2, "", "only one pack directory"},
        {{"--render", "x.lit", "--headless"}, 2, "", "--render takes no pack directory"},
        {{"--render", "x.lit", "--to", "png"}, 2, "", "--to must be bin or utf8"},
        {{}, 2, "", "standard output is not a terminal"},
        {{"--headless", "/nonexistent/pack"}, 2, "", "cannot open pack directory /nonexistent/pack"},
        {{"--headless", "--snapshots", "/nonexistent/snaps"}, 2, "", "cannot write snapshots to /nonexistent/snaps"},
    };
    test_support::TempDir pack;
    for (const CallCase& c : cases) {
        const test_support::RunResult run = test_support::run_packview(c.arguments, pack.path());
        const std::string label = "packview " + joined(c.arguments);
        EXPECT_EQ(run.status, c.status) << label << "\n" << run.err;
        EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts) << label;
        if (c.status != 0) {
            EXPECT_TRUE(run.out.empty()) << label << " wrote to standard output: " << run.out;
        }
        if (c.err_contains.empty()) {
            EXPECT_TRUE(run.err.empty()) << label << ": " << run.err;
        } else {
            EXPECT_NE(run.err.find(c.err_contains), std::string::npos) << label << ": " << run.err;
        }
    }
}

TEST(CommandLineTest, PackIsTheCurrentDirectoryUnlessOneIsGiven) {
    test_support::TempDir pack;
    pack.write("HERE.LIT", "here");
    test_support::TempDir elsewhere;
    test_support::TempDir snapshots;
    struct PackCase {
        std::vector<std::string> arguments;
        const std::filesystem::path* directory;  // where the binary runs
    };
    const PackCase cases[] = {
        {{"--headless", "--keys=esc", "--snapshots=" + snapshots.path().string()}, &pack.path()},
        {{"--headless", "--keys", "esc", "--snapshots", snapshots.path().string(), pack.path().string()}, &elsewhere.path()},
        {{"--headless", "--dos-memory=640", "--keys=esc", "--snapshots=" + snapshots.path().string(), pack.path().string()},
         &elsewhere.path()},
    };
    for (const PackCase& c : cases) {
        std::filesystem::remove(snapshots / "exit.json");
        const test_support::RunResult run = test_support::run_packview(c.arguments, *c.directory);
        const std::string label = "packview " + joined(c.arguments);
        EXPECT_EQ(run.status, 0) << label << "\n" << run.err;
        EXPECT_EQ(run.out, std::string(quit_banner) + "\n") << label;
        const test_support::Snapshot exit = test_support::read_snapshot(snapshots / "exit.json");
        EXPECT_EQ(exit.exit_code, 0) << label;
    }
    // Without --keys the script is empty: the run ends at the menu's first key wait, showing the pack.
    const test_support::RunResult run = test_support::run_packview(
        {"--headless", "--snapshots", snapshots.path().string(), pack.path().string()}, elsewhere.path());
    EXPECT_EQ(run.status, 124) << run.err;
    const test_support::Snapshot end = test_support::read_snapshot(snapshots / "end.json");
    ASSERT_EQ(end.text.size(), 25u);
    EXPECT_EQ(end.characters(5, 15, 12), "HERE.LIT    ");
}

}  // namespace
