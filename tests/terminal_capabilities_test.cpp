// The terminal type's capabilities: a full screen needs more than a dumb terminal, and 24-bit
// colour is taken from a "-direct" type or from terminfo's RGB and Tc.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/terminal_capabilities.h"
#include "frontends/terminal/terminal_host.h"
#include "pty_support.h"
#include "test_support.h"

namespace {

TEST(TerminalCapabilitiesTest, DumbOrUnsetTerminalTypes) {
    EXPECT_TRUE(terminal_type_is_dumb(nullptr));
    EXPECT_TRUE(terminal_type_is_dumb(""));
    EXPECT_TRUE(terminal_type_is_dumb("dumb"));
    EXPECT_FALSE(terminal_type_is_dumb("xterm"));
    EXPECT_FALSE(terminal_type_is_dumb("vt100"));
}

TEST(TerminalCapabilitiesTest, DirectColourTerminalTypesGetTwentyFourBits) {
    EXPECT_EQ(choose_colour_mode(ColourChoice::automatic, nullptr, "xterm-direct"), ColourMode::truecolor);
    EXPECT_EQ(choose_colour_mode(ColourChoice::automatic, "", "tmux-direct"), ColourMode::truecolor);
    // The name is enough where the system has no description of it.
    EXPECT_EQ(choose_colour_mode(ColourChoice::automatic, nullptr, "unknown-direct"), ColourMode::truecolor);
    EXPECT_EQ(choose_colour_mode(ColourChoice::automatic, nullptr, "xterm-256color"), ColourMode::palette256);
    EXPECT_EQ(choose_colour_mode(ColourChoice::automatic, nullptr, "nosuch-terminal"), ColourMode::ansi16);
    EXPECT_EQ(choose_colour_mode(ColourChoice::palette256, nullptr, "xterm-direct"), ColourMode::palette256);
}

// Descriptions whose names say nothing of their colours: only the capabilities can.
TEST(TerminalCapabilitiesTest, RgbAndTcInTerminfoGiveTwentyFourBits) {
    if (pty_support::find_program("tic").empty()) {
        GTEST_SKIP() << "tic is not installed";
    }
    test_support::TempDir database;
    database.write("test.src",
                   "pvrgb|a terminal with RGB,\n\tRGB, colors#0x1000000, cup=\\E[%i%p1%d;%p2%dH,\n"
                   "pvtc|a terminal with Tc,\n\tTc, colors#256, cup=\\E[%i%p1%d;%p2%dH,\n"
                   "pvplain|a terminal with neither,\n\tcolors#8, cup=\\E[%i%p1%d;%p2%dH,\n");
    const std::string compile = "tic -x -o '" + database.path().string() + "' '" + (database / "test.src").string() + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
    const test_support::EnvironmentGuard terminfo("TERMINFO", database.path().string());
    EXPECT_TRUE(terminal_has_direct_colour("pvrgb"));
    EXPECT_TRUE(terminal_has_direct_colour("pvtc"));
    EXPECT_FALSE(terminal_has_direct_colour("pvplain"));
    EXPECT_EQ(choose_colour_mode(ColourChoice::automatic, nullptr, "pvtc"), ColourMode::truecolor);
    EXPECT_EQ(choose_colour_mode(ColourChoice::automatic, nullptr, "pvplain"), ColourMode::ansi16);
}

// A dumb terminal is refused before it is touched, with the way that works for it.
TEST(TerminalCapabilitiesTest, DumbTerminalIsRefusedWithAPointerToRender) {
    test_support::TempDir pack;
    pack.write("A.LIT", "art");
    // env sets the terminal type over the one the pty harness gives.
    const std::vector<std::vector<std::string>> prefixes = {
        {"env", "TERM=dumb"}, {"env", "TERM="}, {"env", "-u", "TERM"}};
    for (const std::vector<std::string>& prefix : prefixes) {
        const std::string term = prefix.back();
        pty_support::PtyOptions options;
        options.prefix = prefix;
        pty_support::PtyChild child({pack.path().string()}, options);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.wait_exit(8'000)) << term;
        EXPECT_TRUE(pty_support::exited_with(child.status(), 2)) << pty_support::describe_status(child.status());
        EXPECT_EQ(child.output(),
                  "packview: this terminal cannot show a full screen (TERM is dumb or unset); "
                  "to see a file here: packview --render FILE --to utf8\r\n")
            << term;
    }
}

}  // namespace
