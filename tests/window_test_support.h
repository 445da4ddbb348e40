// Shared by the window's scenario tests: an X server of their own, runs of the real binary with
// an environment, screenshots read back and the pictures of headless snapshots.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "frontends/window/window_geometry.h"
#include "png_support.h"
#include "test_support.h"

namespace window_test_support {

using test_support::TempDir;

inline constexpr int RUN_TIMEOUT_S = 120;

inline bool program_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

// An X server of its own for one test: Xvfb on a display it picks, ended with the test.
class VirtualXServer {
public:
    VirtualXServer() {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes the display number once it takes connections.
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        close(ready[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;
    ~VirtualXServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

struct WindowRun {
    int status = -1;
    std::string out;
    std::string err;
};

// packview started with `environment` added, its output caught in files; wait() gives the run.
class PackviewProcess {
public:
    PackviewProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
        out_path_ = (capture_ / "stdout").string();
        err_path_ = (capture_ / "stderr").string();
        std::vector<std::string> command = {PACKVIEW_BINARY};
        command.insert(command.end(), arguments.begin(), arguments.end());
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& part : command) {
                argv.push_back(part.data());
            }
            argv.push_back(nullptr);
            for (const std::string& setting : environment) {
                putenv(const_cast<char*>(setting.c_str()));
            }
            const int in = open("/dev/null", O_RDONLY);
            const int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
                _exit(126);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    PackviewProcess(const PackviewProcess&) = delete;
    PackviewProcess& operator=(const PackviewProcess&) = delete;
    ~PackviewProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Waits for the end, killing the process after RUN_TIMEOUT_S.
    WindowRun wait() {
        WindowRun run;
        int raw = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RUN_TIMEOUT_S);
        while (waitpid(pid_, &raw, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &raw, 0);
                run.err = "killed after " + std::to_string(RUN_TIMEOUT_S) + " s\n";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        run.out = test_support::read_host_file(out_path_);
        run.err += test_support::read_host_file(err_path_);
        return run;
    }

private:
    TempDir capture_;
    std::string out_path_;
    std::string err_path_;
    pid_t pid_ = -1;
};

inline WindowRun run_with_environment(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    PackviewProcess process(arguments, environment);
    return process.wait();
}

using Picture = test_support::DecodedPng;

// A PNG file's pixels; width 0 when it is missing or unreadable.
inline Picture read_png(const std::filesystem::path& file) {
    return test_support::decode_png(test_support::read_host_file(file)).value_or(Picture{});
}

// The picture a monitor shows of a headless snapshot whose cursor is hidden and whose attribute
// bit 7 selects bright backgrounds (so no phase of the clock shows in it), worked out from its
// cells and DAC by the tests' own reference drawing.
inline Picture snapshot_picture(const test_support::Snapshot& s, int dots) {
    EXPECT_EQ(s.cursor_shape, "2000");
    EXPECT_EQ(s.bright_backgrounds, std::optional<bool>(true));
    return test_support::expected_picture(s.cells(), 25, test_support::dac_from_hex(s.dac), true, dots);
}

// How many pixels of the window differ from `expected` scaled up in its letterbox, or from black
// around it.
inline long differing_pixels(const Picture& shot, const Picture& expected) {
    const Placement place = letterbox({expected.width, expected.height}, {shot.width, shot.height});
    const int scale = place.width / expected.width;
    long differing = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* got = &shot.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) + static_cast<std::size_t>(x)) * 3];
            static constexpr std::uint8_t BLACK[3] = {0, 0, 0};
            const std::uint8_t* want = BLACK;
            if (x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height) {
                const int ex = (x - place.x) / scale;
                const int ey = (y - place.y) / scale;
                want = &expected.rgb[(static_cast<std::size_t>(ey) * static_cast<std::size_t>(expected.width) + static_cast<std::size_t>(ex)) * 3];
            }
            if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
                ++differing;
            }
        }
    }
    return differing;
}

}  // namespace window_test_support
