// A child process of a test in a pseudo-terminal whose output is read back into libvterm's
// terminal: the real binary, or a function of the test that runs the terminal frontend itself.
// Every child is killed once its time is up, so that no test can hang.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"
#include "vterm_terminal.h"

extern char** environ;

namespace pty_support {

// The unprivileged user that runs a test's child when root's reading of everything would hide a
// fault.
inline constexpr uid_t NOBODY = 65534;

using test_support::CHILD_LIMIT_MS;
using test_terminal::VtermTerminal;

// The full path of a program on PATH, or empty.
inline std::string find_program(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
    }
    return {};
}

// The command line for execv: prefix (its first word looked up on PATH), then packview and its
// arguments.
inline std::vector<std::string> packview_command(const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> command = prefix;
    if (!command.empty() && command.front().find('/') == std::string::npos) {
        command.front() = find_program(command.front());
    }
    command.push_back(PACKVIEW_BINARY);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// The test's environment with the NAME=VALUE entries of overrides put in.
inline std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const std::string& o) {
            return o.substr(0, o.find('=')) == name;
        });
        if (!replaced) {
            environment.emplace_back(text);
        }
    }
    environment.insert(environment.end(), overrides.begin(), overrides.end());
    return environment;
}

inline std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// In a child after fork: the signal state of a fresh process and no core files, then exec.
[[noreturn]] inline void exec_child(std::vector<std::string> command, std::vector<std::string> environment,
                                    const std::filesystem::path& directory) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        signal(signal_number, SIG_DFL);
    }
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
        _exit(126);
    }
    std::vector<char*> argv = c_strings(command);
    std::vector<char*> envp = c_strings(environment);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// How a child ended: a wait status.
inline std::string describe_status(int status) {
    if (WIFEXITED(status)) {
        return "exit " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "signal " + std::to_string(WTERMSIG(status));
    }
    return "status " + std::to_string(status);
}

inline bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

struct PtyOptions {
    int columns = 80;
    int rows = 25;
    std::filesystem::path directory;       // the child's working directory; empty: the test's
    std::vector<std::string> environment;  // NAME=VALUE entries put into the test's environment
    std::vector<std::string> prefix;       // a command before packview (setpriv, strace)
    bool terminal_for_nobody = false;      // the terminal device belongs to NOBODY, as a user's own
};

// The environment of a colour terminal, the same for every run.
inline const std::vector<std::string> TERMINAL_ENVIRONMENT = {"TERM=xterm-256color", "COLORTERM=truecolor"};

// packview (or prefix + packview) with a new pseudo-terminal as its controlling terminal and
// standard input, output and error. Killed when the object goes.
class PtyChild {
public:
    using Clock = std::chrono::steady_clock;

    PtyChild(const std::vector<std::string>& arguments, PtyOptions options = {})
        : screen_(options.columns, options.rows) {
        std::vector<std::string> environment = TERMINAL_ENVIRONMENT;
        environment.insert(environment.end(), options.environment.begin(), options.environment.end());
        std::vector<std::string> command = packview_command(arguments, options.prefix);
        std::vector<std::string> full_environment = environment_with(environment);
        start(options, [&] { exec_child(std::move(command), std::move(full_environment), options.directory); });
    }
    // body runs in the child, its result the child's exit code.
    PtyChild(const std::function<int()>& body, PtyOptions options = {}) : screen_(options.columns, options.rows) {
        start(options, [&] {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            _exit(body());
        });
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;
    ~PtyChild() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
        }
        if (master_ >= 0) {
            close(master_);
        }
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Reads what the child writes until ready(screen) holds; false when it does not within
    // limit_ms or the child closes its terminal first.
    bool wait_until(const std::function<bool(const VtermTerminal&)>& ready, int limit_ms = CHILD_LIMIT_MS) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
        while (!ready(screen_)) {
            if (closed_ || !read_some(deadline)) {
                return ready(screen_);
            }
        }
        return true;
    }
    // The shown screen has text on some row.
    bool wait_for_text(std::string_view text, int limit_ms) {
        const std::string wanted(text);
        return wait_until([&wanted](const VtermTerminal& s) { return s.shows(wanted); }, limit_ms);
    }
    // The output from byte `from` on holds these bytes (the enter sequence, say): where they end,
    // or npos when they do not come within limit_ms.
    std::size_t wait_for_output(std::string_view bytes, int limit_ms = CHILD_LIMIT_MS, std::size_t from = 0) {
        const std::string wanted(bytes);
        std::size_t found = std::string::npos;
        wait_until([&](const VtermTerminal&) { return (found = output_.find(wanted, from)) != std::string::npos; },
                   limit_ms);
        return found == std::string::npos ? found : found + wanted.size();
    }
    // Reads for ms, whatever comes.
    void read_for(int ms) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (!closed_ && read_some(deadline)) {
        }
    }

    void type(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = write(master_, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(written));
            } else if (written < 0 && errno == EAGAIN) {
                read_for(1);  // the terminal's input queue is full: let the child take some
            } else if (written < 0 && errno != EINTR) {
                return;
            }
        }
    }

    void send_signal(int signal_number) const { kill(pid_, signal_number); }

    // The window changes size; the kernel sends the child SIGWINCH.
    void resize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);
        screen_.resize(columns, rows);
    }

    // Reads until the child closes its terminal and ends; false, with the child killed, when
    // that does not happen within limit_ms. A stalled terminal reads nothing until the child has
    // ended, then what it left.
    bool wait_exit(int limit_ms = CHILD_LIMIT_MS, bool stalled = false) {
        if (reaped_) {
            return true;
        }
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
        while (!stalled && !closed_ && read_some(deadline)) {
        }
        while (Clock::now() < deadline) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                reaped_ = true;
                break;
            }
            poll(nullptr, 0, 5);
        }
        if (!reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            reaped_ = true;
            return false;
        }
        while (stalled && !closed_ && read_some(Clock::now() + std::chrono::milliseconds(50))) {
        }
        tcgetattr(master_, &after_);
        return true;
    }

    int status() const { return status_; }
    const std::string& output() const { return output_; }
    const VtermTerminal& screen() const { return screen_; }
    const termios& modes_before() const { return before_; }
    const termios& modes_after() const { return after_; }

private:
    // A new pseudo-terminal of the options' size, and a child with it as its controlling terminal
    // and standard input, output and error, which then runs in_child.
    void start(const PtyOptions& options, const std::function<void()>& in_child) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(options.columns);
        size.ws_row = static_cast<unsigned short>(options.rows);
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
            master_ = -1;
            return;
        }
        tcgetattr(slave, &before_);
        if (options.terminal_for_nobody && fchown(slave, NOBODY, NOBODY) != 0) {
            close(slave);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, STDIN_FILENO);
            dup2(slave, STDOUT_FILENO);
            dup2(slave, STDERR_FILENO);
            if (slave > STDERR_FILENO) {
                close(slave);
            }
            in_child();
            _exit(127);
        }
        close(slave);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }

    // One read, waiting until deadline for it; false when the time is up or the terminal closed.
    bool read_some(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        pollfd readable{master_, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left)) <= 0) {
            return false;
        }
        char bytes[16384];
        const ssize_t count = read(master_, bytes, sizeof bytes);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        }
        if (count <= 0) {
            closed_ = true;  // EIO: every descriptor of the terminal is closed
            return false;
        }
        output_.append(bytes, static_cast<std::size_t>(count));
        screen_.feed(std::string_view(bytes, static_cast<std::size_t>(count)));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    bool closed_ = false;
    bool reaped_ = false;
    int status_ = -1;
    std::string output_;
    VtermTerminal screen_;
    termios before_{};
    termios after_{};
};

// What the user does once the output shows `after` (searched from where the previous step
// matched): the window is resized when columns is nonzero, then `typed` is typed.
struct PtyStep {
    std::string after;
    std::string typed;
    int columns = 0;
    int rows = 0;
};

// Takes the steps in order as the output comes; false when one does not come within limit_ms.
inline bool take_steps(PtyChild& child, const std::vector<PtyStep>& steps, int limit_ms = CHILD_LIMIT_MS) {
    std::size_t from = 0;
    for (const PtyStep& step : steps) {
        from = child.wait_for_output(step.after, limit_ms, from);
        if (from == std::string::npos) {
            return false;
        }
        if (step.columns != 0) {
            child.resize(step.columns, step.rows);
        }
        child.type(step.typed);
    }
    return true;
}

inline bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b) &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

}  // namespace pty_support
