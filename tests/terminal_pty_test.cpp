// The terminal session and host on a pseudo-terminal: a child process runs them with the pty as
// its terminal; the parent sees every byte written and the terminal modes afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <array>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "frontends/terminal/terminal_host.h"
#include "frontends/terminal/terminal_session.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/console.h"
#include "platform/vga_ports.h"

namespace {

// Safety limit for a child that hangs; no test depends on how fast anything runs.
constexpr int CHILD_LIMIT_MS = 10'000;

struct PtyRun {
    std::string output;
    int status = 0;
    termios before{};
    termios after{};
};

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// What the user does once the terminal shows `after` (searched from where the previous step
// matched): the terminal is resized when columns is nonzero, then `typed` is typed.
struct PtyStep {
    std::string after;
    std::string typed;
    int columns = 0;
    int rows = 0;
};

// Runs body in a child whose controlling terminal, standard input, output and error are a new
// pty of 80x25; its result is the child's exit code. The steps are taken in order as the output
// comes; a stalled terminal reads nothing after the last step until the child has ended.
PtyRun run_in_pty(const std::function<int()>& body, const std::vector<PtyStep>& steps, bool stalled = false) {
    PtyRun run;
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        ADD_FAILURE() << "openpty failed";
        return run;
    }
    tcgetattr(slave, &run.before);
    const pid_t child = fork();
    if (child == 0) {
        close(master);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        if (slave > STDERR_FILENO) {
            close(slave);
        }
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        _exit(body());
    }
    close(slave);
    std::size_t step = 0;
    std::size_t searched_from = 0;
    for (int waited = 0; waited < CHILD_LIMIT_MS && !(stalled && step == steps.size());) {
        pollfd readable{master, POLLIN, 0};
        if (poll(&readable, 1, 50) == 0) {
            waited += 50;
            continue;
        }
        char bytes[4096];
        const ssize_t count = read(master, bytes, sizeof bytes);
        if (count <= 0) {
            break;  // EIO: the child has closed the terminal
        }
        run.output.append(bytes, static_cast<std::size_t>(count));
        while (step < steps.size()) {
            const std::size_t found = run.output.find(steps[step].after, searched_from);
            if (found == std::string::npos) {
                break;
            }
            searched_from = found + steps[step].after.size();
            if (steps[step].columns != 0) {
                winsize resized{};
                resized.ws_col = static_cast<unsigned short>(steps[step].columns);
                resized.ws_row = static_cast<unsigned short>(steps[step].rows);
                ioctl(master, TIOCSWINSZ, &resized);  // the kernel sends SIGWINCH
            }
            [[maybe_unused]] const ssize_t written = write(master, steps[step].typed.data(), steps[step].typed.size());
            ++step;
        }
    }
    // The terminal closes as the child ends; its exit may take a moment more.
    pid_t ended = 0;
    for (int waited = 0; waited < CHILD_LIMIT_MS && (ended = waitpid(child, &run.status, WNOHANG)) == 0;
         waited += 10) {
        poll(nullptr, 0, 10);
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &run.status, 0);
        ADD_FAILURE() << "child did not finish";
    }
    for (char bytes[4096]; stalled;) {
        pollfd readable{master, POLLIN, 0};
        const ssize_t count = poll(&readable, 1, 0) == 1 ? read(master, bytes, sizeof bytes) : 0;
        if (count <= 0) {
            break;
        }
        run.output.append(bytes, static_cast<std::size_t>(count));
    }
    EXPECT_EQ(step, steps.size()) << "steps taken";
    tcgetattr(master, &run.after);
    close(master);
    return run;
}

PtyRun run_in_pty(const std::function<int()>& body, std::string_view typed = {}, bool stalled = false) {
    std::vector<PtyStep> steps;
    if (!typed.empty()) {
        steps.push_back({std::string(terminal_enter_sequence()), std::string(typed)});
    }
    return run_in_pty(body, steps, stalled);
}

std::string session_bytes() {
    return std::string(terminal_enter_sequence()) + std::string(terminal_restore_sequence());
}

// An address no program may write to, hidden from the compiler.
volatile std::uintptr_t bad_address = 8;

struct WayOut {
    const char* name;
    std::function<void()> action;
    int signal_number;  // 0: exits with exit_code
    int exit_code;
};

void PrintTo(const WayOut& way, std::ostream* os) { *os << way.name; }

class TerminalSessionWayOutTest : public ::testing::TestWithParam<WayOut> {};

// However the program goes, the terminal gets the restore bytes and its modes back, and the
// exit status is the one the program would have had.
TEST_P(TerminalSessionWayOutTest, RestoresTheTerminal) {
    const WayOut& way = GetParam();
    const PtyRun run = run_in_pty([&way] {
        TerminalSession session;
        if (!session.enter()) {
            return 90;
        }
        termios modes{};
        tcgetattr(STDIN_FILENO, &modes);
        if ((modes.c_lflag & (ISIG | ICANON | ECHO)) != 0 || (modes.c_oflag & OPOST) != 0) {
            return 91;
        }
        way.action();
        session.leave();
        return 0;
    });
    if (way.signal_number != 0) {
        ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
        EXPECT_EQ(WTERMSIG(run.status), way.signal_number);
    } else {
        ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
        EXPECT_EQ(WEXITSTATUS(run.status), way.exit_code);
    }
    EXPECT_EQ(run.output, session_bytes());
    EXPECT_TRUE(same_modes(run.before, run.after));
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, TerminalSessionWayOutTest,
    ::testing::Values(WayOut{"normal_end", [] {}, 0, 0},
                      WayOut{"exit_without_leave", [] { std::exit(3); }, 0, 3},
                      WayOut{"sigterm", [] { raise(SIGTERM); }, SIGTERM, 0},
                      WayOut{"sighup", [] { raise(SIGHUP); }, SIGHUP, 0},
                      WayOut{"sigint", [] { raise(SIGINT); }, SIGINT, 0},
                      WayOut{"sigquit", [] { raise(SIGQUIT); }, SIGQUIT, 0},
                      WayOut{"sigbus", [] { raise(SIGBUS); }, SIGBUS, 0},
                      WayOut{"sigfpe", [] { raise(SIGFPE); }, SIGFPE, 0},
                      WayOut{"sigill", [] { raise(SIGILL); }, SIGILL, 0},
                      WayOut{"abort", [] { std::abort(); }, SIGABRT, 0},
                      WayOut{"bad_write", [] { *reinterpret_cast<volatile int*>(bad_address) = 1; }, SIGSEGV, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// The host in its terminal: typed bytes become keystrokes in the BIOS ring (the lone Escape
// once its timeout has passed, Ctrl-C as Ctrl-Break); the child's exit code reports the key.
struct TypedCase {
    const char* name;
    std::string_view typed;
    int expected;  // the key code fetch_key gives (the scan code for a key without character)
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TerminalHostInputTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TerminalHostInputTest, TypedKeysReachTheRing) {
    const TypedCase& c = GetParam();
    const PtyRun run = run_in_pty(
        [] {
            platform_startup(nullptr);
            TerminalHost host(ColourChoice::truecolor);
            host.start();
            for (int i = 0; i < 100 && keystrokes_waiting() == 0; ++i) {
                host.idle(100'000);
            }
            const int code = ctrl_break_pending() ? 1 : keystrokes_waiting() == 0 ? 2 : -1;
            host.finish(0, "");
            if (code != -1) {
                return code;
            }
            const std::uint8_t key = fetch_key();
            return key != 0 ? key : 100 + fetch_key();
        },
        c.typed);
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, TerminalHostInputTest,
                         ::testing::Values(TypedCase{"up", "\x1b[A", 100 + 0x48},
                                           TypedCase{"page_down", "\x1b[6~", 100 + 0x51},
                                           TypedCase{"lone_escape", "\x1b", 0x1B},
                                           TypedCase{"enter", "\r", 0x0D},
                                           TypedCase{"letter", "q", 'q'},
                                           TypedCase{"ctrl_c", "\x03", 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// A terminal that takes no more output: frames are dropped rather than queued, keys still
// arrive and the program still ends.
TEST(TerminalHostPtyTest, StalledTerminalDropsFramesAndKeepsTakingKeys) {
    const PtyRun run = run_in_pty(
        [] {
            platform_startup(nullptr);
            TerminalHost host(ColourChoice::truecolor);
            host.start();
            std::mt19937 random(1);
            std::array<std::uint8_t, SCREEN_BYTES> cells{};
            const DacTable dac = dac_table();
            for (int frame = 0; frame < 300; ++frame) {
                for (std::uint8_t& byte : cells) {
                    byte = static_cast<std::uint8_t>(random());
                }
                host.present({cells.data(), &dac, nullptr, 1, 1, CURSOR_HIDDEN, false, true, true,
                              static_cast<std::uint64_t>(frame), 0});
                host.pump_input();
            }
            for (int i = 0; i < 100 && keystrokes_waiting() == 0; ++i) {
                host.idle(100'000);
            }
            const int waiting = keystrokes_waiting();
            host.finish(0, "");
            return waiting > 0 ? fetch_key() : 2;
        },
        "k", true);
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 'k');
}

// A frame goes out between the enter and restore bytes; the message follows on the normal
// screen with the terminal's own line end.
TEST(TerminalHostPtyTest, FrameThenRestoreThenMessage) {
    const PtyRun run = run_in_pty([] {
        platform_startup(nullptr);
        TerminalHost host(ColourChoice::palette256);
        host.start();
        host.present(current_display_frame());
        host.finish(0, "Bye.\r\n");
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    const std::string enter(terminal_enter_sequence());
    const std::string restore(terminal_restore_sequence());
    ASSERT_EQ(run.output.substr(0, enter.size()), enter);
    const std::size_t frame_end = run.output.find(restore);
    ASSERT_NE(frame_end, std::string::npos);
    EXPECT_NE(run.output.substr(enter.size(), frame_end - enter.size()).find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(run.output.substr(frame_end + restore.size()), "Bye.\r\n");
    EXPECT_TRUE(same_modes(run.before, run.after));
}

}  // namespace

namespace {

// Shrinking the terminal shows the notice; growing it back redraws the screen whole.
TEST(TerminalHostPtyTest, ResizeShowsNoticeThenRedraws) {
    // At 60 columns the notice wraps before the size.
    const std::string notice = "this one is\x1b[2H60x20";
    const PtyRun run = run_in_pty(
        [] {
            platform_startup(nullptr);
            TerminalHost host(ColourChoice::ansi16);
            host.start();
            console_write("resize me");
            // As the platform does: a frame at every retrace, idle in between.
            for (int key = 0; key < 3; ++key) {
                for (int i = 0; i < 500 && keystrokes_waiting() == 0; ++i) {
                    host.present(current_display_frame());
                    host.idle(14'000);
                }
                if (keystrokes_waiting() == 0) {
                    return 2;
                }
                flush_key_buffer();
            }
            host.finish(0, "");
            return 0;
        },
        {{"resize me", "a", 60, 20}, {"60x20", "b", 80, 25}, {"resize me", "c"}});
    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    const std::size_t shown = run.output.find(notice);
    ASSERT_NE(shown, std::string::npos);
    const std::size_t redrawn = run.output.find("\x1b[2J", shown);
    ASSERT_NE(redrawn, std::string::npos);
    EXPECT_NE(run.output.find("resize me", redrawn), std::string::npos);
}

}  // namespace
