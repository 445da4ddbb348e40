// The real binary in a window: under a virtual X server (Xvfb, SDL's X11 driver) and on SDL's
// offscreen driver, a key script typed into the window gives screenshots equal to the pictures of
// the same moments of a headless run, and closing the window or Ctrl-C end the program as they
// should.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "frontends/pixels/vga_pixels.h"
#include "frontends/window/window_geometry.h"
#include "test_support.h"

namespace {

using test_support::TempDir;

constexpr int RUN_TIMEOUT_S = 120;

bool program_on_path(const std::string& name) {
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

// Runs packview with `environment` added, killed after RUN_TIMEOUT_S.
WindowRun run_with_environment(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    TempDir capture;
    const std::string out_path = (capture / "stdout").string();
    const std::string err_path = (capture / "stderr").string();
    std::vector<std::string> command = {PACKVIEW_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& part : command) {
            argv.push_back(part.data());
        }
        argv.push_back(nullptr);
        for (const std::string& setting : environment) {
            putenv(const_cast<char*>(setting.c_str()));
        }
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    WindowRun run;
    int raw = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RUN_TIMEOUT_S);
    while (waitpid(child, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &raw, 0);
            run.err = "killed after " + std::to_string(RUN_TIMEOUT_S) + " s\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.out = test_support::read_host_file(out_path);
    run.err += test_support::read_host_file(err_path);
    return run;
}

struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

Ppm read_ppm(const std::filesystem::path& file) {
    const std::string bytes = test_support::read_host_file(file);
    Ppm image;
    int maximum = 0;
    int header = 0;
    if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &image.width, &image.height, &maximum, &header) != 3 || maximum != 255) {
        return {};
    }
    const std::size_t size = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
    if (bytes.size() != static_cast<std::size_t>(header) + 1 + size) {
        return {};
    }
    image.rgb.assign(bytes.begin() + header + 1, bytes.end());
    return image;
}

// The picture a monitor shows of a headless snapshot whose cursor is hidden and whose attribute
// bit 7 selects bright backgrounds (so no phase of the clock shows in it).
RgbImage snapshot_picture(const test_support::Snapshot& s, int dots) {
    EXPECT_EQ(s.cursor_shape, "2000");
    EXPECT_EQ(s.bright_backgrounds, std::optional<bool>(true));
    DacTable dac{};
    for (std::size_t i = 0; i < dac.size(); ++i) {
        const auto component = [&](std::size_t k) {
            return static_cast<std::uint8_t>(std::stoi(s.dac.substr(i * 6 + k * 2, 2), nullptr, 16));
        };
        dac[i] = {component(0), component(1), component(2)};
    }
    const std::vector<std::uint8_t> cells = s.cells();
    return page_image(cells.data(), 25, true, dots, nullptr, &dac);
}

// How many pixels of the window differ from `expected` scaled up in its letterbox, or from black
// around it.
long differing_pixels(const Ppm& shot, const RgbImage& expected) {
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

// Menu moves, a capital letter that shares Home's scan code, a viewing with its ticker running, a
// jump to the end of the file, scrolling back a frame a key, and the menu after it. Keys are typed
// at the program's key polls, so each snap is at the same point of the program in both runs; a
// wait would not be: in the window a host that falls behind the wall clock drops frames, and the
// viewer's ticker counts frames.
const std::string SCRIPT =
    "snap down snap pgdn snap key:G snap down enter snap end snap up up up up up up snap esc snap key:O snap";
constexpr int SNAPS = 9;

struct Driver {
    const char* name;  // SDL_VIDEODRIVER
    bool needs_x;
};

void PrintTo(const Driver& driver, std::ostream* out) { *out << driver.name; }

// Runs of the window on one SDL video driver, under an X server of their own where it needs one.
class WindowRuns {
public:
    // Empty when the driver can be used; else why not.
    std::string set_up(const Driver& driver) {
        environment_ = {std::string("SDL_VIDEODRIVER=") + driver.name};
        // The display libraries that SDL loads at run time and unloads at its end leave
        // allocations behind that the leak checker can only trace to an unloaded module; the
        // program's own memory is leak-checked in the headless and terminal runs.
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment_.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") +
                               "detect_leaks=0");
        if (driver.needs_x) {
            if (!program_on_path("Xvfb")) {
                return "skipped: no Xvfb (Debian xvfb; ./dev test installs it)";
            }
            x_ = std::make_unique<VirtualXServer>();
            if (x_->display().empty()) {
                return "Xvfb did not start";
            }
            environment_.push_back("DISPLAY=" + x_->display());
        }
        return {};
    }

    WindowRun run_window(const std::string& script, const TempDir& shots, std::vector<std::string> extra = {}) const {
        std::vector<std::string> arguments = {"--window", "--keys", script, "--snapshots", shots.path().string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(std::string(PACKVIEW_SOURCE_DIR) + "/samples");
        return run_with_environment(arguments, environment_);
    }

private:
    std::unique_ptr<VirtualXServer> x_;
    std::vector<std::string> environment_;
};

const Driver X11{"x11", true};
const Driver OFFSCREEN{"offscreen", false};

class WindowPictureTest : public ::testing::TestWithParam<std::tuple<Driver, int>>, public WindowRuns {
protected:
    void SetUp() override {
        const std::string problem = set_up(std::get<0>(GetParam()));
        if (problem.rfind("skipped", 0) == 0) {
            GTEST_SKIP() << problem;
        }
        ASSERT_EQ(problem, "");
    }
};

class WindowExitTest : public ::testing::TestWithParam<Driver>, public WindowRuns {
protected:
    void SetUp() override {
        const std::string problem = set_up(GetParam());
        if (problem.rfind("skipped", 0) == 0) {
            GTEST_SKIP() << problem;
        }
        ASSERT_EQ(problem, "");
    }
};

TEST_P(WindowPictureTest, ScreenshotsEqualTheHeadlessPicturesOfTheSameMoments) {
    const int dots = std::get<1>(GetParam());
    TempDir headless_shots;
    const test_support::RunResult headless = test_support::run_packview(
        {"--headless", "--keys", SCRIPT + " esc", "--snapshots", headless_shots.path().string(),
         std::string(PACKVIEW_SOURCE_DIR) + "/samples"});
    ASSERT_EQ(headless.status, 0) << headless.err;

    TempDir window_shots;
    std::vector<std::string> extra;
    if (dots == 9) {
        extra = {"--font-width", "9"};
    }
    const WindowRun window = run_window(SCRIPT + " close", window_shots, extra);
    ASSERT_EQ(window.status, 0) << window.err;
    // Closing the window ends the program as Escape in the menu does: the same banner.
    EXPECT_EQ(window.out, headless.out);
    EXPECT_NE(window.out.find("packview"), std::string::npos);

    for (int i = 1; i <= SNAPS; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d", i);
        const test_support::Snapshot snapshot = test_support::read_snapshot(headless_shots / (std::string(name) + ".json"));
        const Ppm shot = read_ppm(window_shots / (std::string(name) + ".ppm"));
        ASSERT_GT(shot.width, 0) << name << ".ppm missing or unreadable";
        const RgbImage expected = snapshot_picture(snapshot, dots);
        // The window opens at a whole scale of the picture.
        EXPECT_EQ(shot.width % expected.width, 0) << name;
        EXPECT_EQ(shot.width / expected.width * expected.height, shot.height) << name;
        EXPECT_EQ(differing_pixels(shot, expected), 0) << name;
    }
}

TEST_P(WindowPictureTest, CrtAspectShowsThePictureAtFourToThree) {
    const int dots = std::get<1>(GetParam());
    TempDir shots;
    std::vector<std::string> extra = {"--crt-aspect"};
    if (dots == 9) {
        extra.insert(extra.end(), {"--font-width", "9"});
    }
    const WindowRun run = run_window("snap close", shots, extra);
    ASSERT_EQ(run.status, 0) << run.err;
    const Ppm shot = read_ppm(shots / "0001.ppm");
    ASSERT_GT(shot.width, 0);
    EXPECT_EQ(shot.width % (80 * dots), 0);
    EXPECT_EQ(shot.height * 4, shot.width * 3);
    // The menu is on it: its help line's bright magenta (DAC entry 3Dh) somewhere near the bottom.
    bool magenta = false;
    for (std::size_t at = shot.rgb.size() * 9 / 10; at + 2 < shot.rgb.size(); at += 3) {
        magenta = magenta || (shot.rgb[at] == 255 && shot.rgb[at + 1] == 85 && shot.rgb[at + 2] == 255);
    }
    EXPECT_TRUE(magenta);
}

TEST_P(WindowExitTest, CtrlCInTheWindowStopsWith255) {
    TempDir shots;
    const WindowRun run = run_window("down enter ctrl-c", shots);
    EXPECT_EQ(run.status, 255) << run.err;
    EXPECT_EQ(run.out, "^C\n");
}

TEST_P(WindowExitTest, ClosingTheWindowInTheViewerEndsAsEscapeInTheMenu) {
    TempDir shots;
    const test_support::RunResult headless =
        test_support::run_packview({"--headless", "--keys", "esc", std::string(PACKVIEW_SOURCE_DIR) + "/samples"});
    ASSERT_EQ(headless.status, 0);
    const WindowRun run = run_window("enter wait:200 close", shots);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, headless.out);
}

INSTANTIATE_TEST_SUITE_P(Drivers, WindowPictureTest, ::testing::Combine(::testing::Values(X11, OFFSCREEN), ::testing::Values(8, 9)),
                         [](const auto& param_info) {
                             return std::string(std::get<0>(param_info.param).name) + "_" +
                                    std::to_string(std::get<1>(param_info.param)) + "dots";
                         });
INSTANTIATE_TEST_SUITE_P(Drivers, WindowExitTest, ::testing::Values(X11, OFFSCREEN),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

namespace {

// Without a display the window cannot open: a set-up failure, and nothing of the program runs.
TEST(WindowSetUpTest, NoDisplayIsASetUpFailure) {
    const WindowRun run = run_with_environment({"--window", std::string(PACKVIEW_SOURCE_DIR) + "/samples"},
                                               {"SDL_VIDEODRIVER=no-such-driver"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("packview: cannot open a window: SDL video"), std::string::npos) << run.err;
}

}  // namespace
