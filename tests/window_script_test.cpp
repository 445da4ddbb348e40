// The window's script: the headless key script's tokens and `close`; a timed snapshot, which the
// headless frontend takes on its virtual clock, is refused.
#include <gtest/gtest.h>

#include <string>

#include "frontends/window/window_script.h"

namespace {

TEST(WindowScriptTest, TimedSnapshotIsRefusedAndTheOtherTokensRead) {
    std::string error;
    for (const char* text : {"snap@200", "enter snap@0 close", "SNAP@5"}) {
        error.clear();
        EXPECT_FALSE(parse_window_script(text, error)) << text;
        EXPECT_NE(error.find("--headless only"), std::string::npos) << text << ": " << error;
    }
    error.clear();
    const std::optional<WindowScript> script = parse_window_script("enter wait:10 snap close", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->steps.size(), 4U);
    EXPECT_EQ(script->steps[2].step.kind, ScriptStep::Kind::snap);
    EXPECT_TRUE(script->steps[3].close);
}

}  // namespace
