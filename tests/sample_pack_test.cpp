// The bundled sample pack as a new user first meets it in a terminal: the menu redraws without a
// sound. The SAUCE title with a bell byte is a test fixture instead, and still rings there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty_support.h"

namespace {

constexpr int STEP_LIMIT_MS = 8'000;

// Bells the terminal gets while the menu of `pack` is shown and redrawn a few times.
int bells_in_menu(const std::filesystem::path& pack, const std::string& shown_name) {
    pty_support::PtyChild child({pack.string()});
    EXPECT_TRUE(child.started());
    EXPECT_TRUE(child.wait_for_text(shown_name, STEP_LIMIT_MS)) << shown_name;
    for (const char* key : {"\x1b[B", "\x1b[B", "\x1b[A", "\x1b[F", "\x1b[H"}) {
        child.type(key);
        child.read_for(150);
    }
    child.type("\x1b");
    EXPECT_TRUE(child.wait_exit(STEP_LIMIT_MS));
    EXPECT_TRUE(pty_support::exited_with(child.status(), 0)) << pty_support::describe_status(child.status());
    return child.screen().bells();
}

TEST(SamplePackTest, MenuOfTheSamplePackMakesNoSound) {
    const std::filesystem::path samples = std::filesystem::path(PACKVIEW_SOURCE_DIR) / "samples";
    EXPECT_EQ(bells_in_menu(samples, "WELCOME.LIT"), 0);
}

TEST(SamplePackTest, BellInASauceTitleRingsOnEachMenuDraw) {
    const std::filesystem::path fixture = std::filesystem::path(PACKVIEW_SOURCE_DIR) / "tests/fixtures/odd-sauce";
    EXPECT_GT(bells_in_menu(fixture, "ODDSAUCE.LIT"), 0);
}

}  // namespace
