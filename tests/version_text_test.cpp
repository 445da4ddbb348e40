// packview --version: the project's version, then the optional features this build has.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

// The features as the build's flags have them (the same flags reach this test's compilation).
std::string expected_features() {
    std::string line = "features:";
#ifdef PACKVIEW_HAVE_ARCHIVES
    line += " +archives";
#else
    line += " -archives";
#endif
#ifdef PACKVIEW_HAVE_PNG
    line += " +png";
#else
    line += " -png";
#endif
#ifdef PACKVIEW_HAVE_WINDOW
    line += " +window";
#else
    line += " -window";
#endif
    return line;
}

TEST(VersionTextTest, VersionThenTheBuildsFeatures) {
    const test_support::RunResult run = test_support::run_packview({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "packview " + test_support::project_version() + "\n" + expected_features() + "\n");
}

}  // namespace
