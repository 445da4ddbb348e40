// The developer script as a new developer first meets it: without a command it prints its usage
// (its header comment) and nothing else, status 2; `./dev run` hands packview what it is given;
// `./dev check` runs the plain tests alone; `./dev web` on a port in use says so; every package the
// tests use is in its lists.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// A copy of the script in a scratch folder whose bin/ stands in for the build tools: each of
// cmake, ctest, npm, emcmake and dpkg-query appends its name and arguments to calls.log and
// succeeds (dpkg-query saying every package is installed).
class StandIns {
public:
    StandIns() {
        std::filesystem::copy_file(std::string(PACKVIEW_SOURCE_DIR) + "/dev", top_ / "dev");
        top_.make_directory("build-run");
        top_.make_directory("samples");
        top_.make_directory("bin");
        top_.write("build-run/packview", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
        std::filesystem::permissions(top_ / "build-run/packview", std::filesystem::perms(0755));
        for (const char* tool : {"cmake", "ctest", "npm", "emcmake", "dpkg-query"}) {
            const std::string answer = std::string(tool) == "dpkg-query" ? "printf 'install ok installed'\n" : "";
            top_.write(std::string("bin/") + tool, "#!/bin/sh\necho \"$(basename \"$0\") $*\" >>'" +
                                                       (top_ / "calls.log").string() + "'\n" + answer);
            std::filesystem::permissions(top_ / "bin" / tool, std::filesystem::perms(0755));
        }
    }
    const test_support::TempDir& top() const { return top_; }
    test_support::RunResult dev(const std::vector<std::string>& arguments, int limit_ms = test_support::CHILD_LIMIT_MS) {
        std::vector<std::string> command = {"env", "PATH=" + (top_ / "bin").string() + ":" + std::getenv("PATH"),
                                            (top_ / "dev").string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return test_support::run_command(command, {}, limit_ms);
    }
    std::string calls() const {
        return std::filesystem::exists(top_ / "calls.log") ? test_support::read_host_file(top_ / "calls.log") : "";
    }

private:
    test_support::TempDir top_;
};

TEST(DevScriptTest, UsageIsTheHeaderAndNothingElse) {
    const std::string dev = std::string(PACKVIEW_SOURCE_DIR) + "/dev";
    test_support::TempDir capture;
    for (const char* arguments : {"", " no-such-command"}) {
        const std::string command = "'" + dev + "'" + arguments + " >'" + (capture / "out").string() + "' 2>'" +
                                    (capture / "err").string() + "' </dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), 2) << command;
        const std::string err = test_support::read_host_file(capture / "err");
        EXPECT_TRUE(err.empty()) << err;
        std::istringstream lines(test_support::read_host_file(capture / "out"));
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line.rfind("packview's developer commands.", 0), 0u) << line;
        int commands = 0;
        while (std::getline(lines, line)) {
            // Each further line names a command or continues the one before.
            EXPECT_EQ(line.rfind("  ", 0), 0u) << "stray line: " << line;
            commands += line.rfind("  ./dev ", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(commands, 6);
    }
}

// `./dev run` on a copy of the script whose build-run/packview prints its arguments: what it
// starts packview with.
TEST(DevScriptTest, RunPassesEveryArgumentOn) {
    StandIns stand_ins;
    struct RunCase {
        std::vector<std::string> arguments;
        std::string started_with;
    };
    const RunCase cases[] = {
        {{}, "[" + (stand_ins.top() / "samples").string() + "]"},
        {{"DIR", "--match", "*.ANS"}, "[DIR][--match][*.ANS]"},
        {{"--window", "two words"}, "[--window][two words]"},
    };
    for (const RunCase& c : cases) {
        std::vector<std::string> arguments = {"run"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const test_support::RunResult run = stand_ins.dev(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.started_with);
    }
}

// The inner loop builds the program and the plain tests and runs those, without the web build
// (whose tests it leaves out), the sanitizers, the package check or fuzzing.
TEST(DevScriptTest, CheckRunsThePlainTestsAlone) {
    StandIns stand_ins;
    const test_support::RunResult run = stand_ins.dev({"check"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string calls = stand_ins.calls();
    const std::string top = stand_ins.top().path().string();
    for (const std::string& expected :
         {"cmake -S " + top + " -B " + top + "/build-run", "cmake -S " + top + " -B " + top + "/build-test",
          "-DPACKVIEW_TEST_BINARY=" + top + "/build-run/packview", std::string("-DPACKVIEW_WEB_BUILD=\n"),
          "cmake --build " + top + "/build-test", "ctest --test-dir " + top + "/build-test"}) {
        EXPECT_NE(calls.find(expected), std::string::npos) << expected << " not in:\n" << calls;
    }
    for (const char* left_out : {"/build-web", "/build-sanitize", "/build-fuzz", "\nnpm ", "\nemcmake "}) {
        EXPECT_EQ(("\n" + calls).find(left_out), std::string::npos) << left_out << " in:\n" << calls;
    }
}

// A port that another program listens on is said in one line with the way to choose another, as
// is a port that is no port; neither ends in a traceback.
TEST(DevScriptTest, WebOnAPortInUseSaysSo) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));

    StandIns stand_ins;
    const test_support::RunResult taken = stand_ins.dev({"web", port});
    close(listener);
    EXPECT_EQ(taken.status, 1);
    EXPECT_TRUE(taken.out.empty()) << taken.out;
    EXPECT_NE(taken.err.find("dev web: port " + port + " is taken"), std::string::npos) << taken.err;
    EXPECT_NE(taken.err.find("choose another: ./dev web PORT"), std::string::npos) << taken.err;
    EXPECT_EQ(taken.err.find("Traceback"), std::string::npos) << taken.err;

    for (const char* not_a_port : {"eighty", "0", "65536"}) {
        const test_support::RunResult refused = stand_ins.dev({"web", not_a_port});
        EXPECT_EQ(refused.status, 2) << not_a_port;
        EXPECT_NE(refused.err.find(std::string("dev web: '") + not_a_port + "' is not a port"), std::string::npos)
            << refused.err;
    }
}

// The Debian packages a command installs, as the script lists them (bash reads its lists).
std::vector<std::string> dev_packages(const std::string& list) {
    const std::string dev = std::string(PACKVIEW_SOURCE_DIR) + "/dev";
    const test_support::RunResult run = test_support::run_command(
        {"bash", "-c",
         "eval \"$(sed -n '/^BUILD_PACKAGES=(/,/^WEB_PACKAGES=(/p' \"$1\")\"; declare -n list=$2; printf '%s\\n' \"${list[@]}\"",
         "bash", dev, list});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> packages;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        packages.push_back(line);
    }
    return packages;
}

// A fresh machine has only what the script installs: each package a test needs is in the list of
// the commands that run it (./dev test builds the page too, and so has the page's packages).
TEST(DevScriptTest, TheListsHoldEveryPackageTheTestsUse) {
    struct Need {
        const char* list;
        const char* package;
        const char* for_what;
    };
    const Need needs[] = {
        {"TEST_PACKAGES", "ncurses-term", "the terminfo tests' descriptions (xterm-direct and most others)"},
        {"TEST_PACKAGES", "ncurses-bin", "tic, which compiles the capability tests' descriptions"},
        {"TEST_PACKAGES", "libvterm-dev", "the terminal the tests read the terminal frontend's output with"},
        {"TEST_PACKAGES", "libgtest-dev", "the tests themselves"},
        {"TEST_PACKAGES", "screen", "the background colour erase test"},
        {"TEST_PACKAGES", "strace", "the tests that nothing is written to disk"},
        {"TEST_PACKAGES", "util-linux", "setpriv, for the tests run as another user"},
        {"TEST_PACKAGES", "zip", "the archive tests' ZIPs"},
        {"TEST_PACKAGES", "zsh", "the completion's test"},
        {"TEST_PACKAGES", "groff", "the manual page's test"},
        {"TEST_PACKAGES", "man-db", "the manual page's test"},
        {"TEST_PACKAGES", "dpkg-dev", "the Debian package's check"},
        {"TEST_PACKAGES", "lintian", "the Debian package's check"},
        {"TEST_PACKAGES", "xvfb", "the window's tests under X"},
        {"TEST_PACKAGES", "pngcheck", "the PNG writer's test"},
        {"TEST_PACKAGES", "ansilove", "the tests that compare pictures with the reference renderer's"},
        {"TEST_PACKAGES", "clang", "the fuzz targets"},
        {"WEB_PACKAGES", "chromium", "the page's tests"},
        {"WEB_PACKAGES", "emscripten", "the web build"},
    };
    for (const Need& need : needs) {
        const std::vector<std::string> packages = dev_packages(need.list);
        EXPECT_NE(std::find(packages.begin(), packages.end(), need.package), packages.end())
            << need.package << " (" << need.for_what << ") is not in " << need.list;
    }
}

}  // namespace
