// packview --version: the project's version, then the optional features this build has.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

// The version that CMakeLists.txt gives the project.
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
    EXPECT_EQ(run.out, "packview " + project_version() + "\n" + expected_features() + "\n");
}

}  // namespace
