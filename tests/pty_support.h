// The real binary as a child process of a test: in a pseudo-terminal whose output is read back
// into a model of the terminal's screen, or without one under a time limit, with its resource
// use. Every child is killed once its time is up, so that no test can hang.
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

extern char** environ;

namespace pty_support {

// The unprivileged user that runs a test's child when root's reading of everything would hide a
// fault.
inline constexpr uid_t NOBODY = 65534;

// Any child runs no longer than this; no test depends on how fast anything runs.
inline constexpr int CHILD_LIMIT_MS = 60'000;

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

struct LimitedRun {
    bool finished = false;  // false: killed when its time was up
    int status = -1;        // wait status
    long peak_rss_kb = 0;   // the child's own peak resident set
    std::string out;
    std::string err;
};

// Runs packview without a terminal (standard input /dev/null) and waits at most limit_ms.
inline LimitedRun run_limited(const std::vector<std::string>& arguments, int limit_ms = CHILD_LIMIT_MS,
                              const std::vector<std::string>& prefix = {}) {
    test_support::TempDir capture;
    const std::string out_path = (capture / "stdout").string();
    const std::string err_path = (capture / "stderr").string();
    LimitedRun run;
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(126);
        }
        exec_child(packview_command(arguments, prefix), environment_with({}), {});
    }
    if (child < 0) {
        return run;
    }
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    pid_t ended = 0;
    while ((ended = wait4(child, &run.status, WNOHANG, &usage)) == 0 && std::chrono::steady_clock::now() < deadline) {
        poll(nullptr, 0, 5);
    }
    run.finished = ended == child;
    if (!run.finished) {
        kill(child, SIGKILL);
        wait4(child, &run.status, 0, &usage);
    }
    run.peak_rss_kb = usage.ru_maxrss;
    run.out = test_support::read_host_file(out_path);
    run.err = test_support::read_host_file(err_path);
    return run;
}

// What a terminal shows after taking a stream of output, and every byte or sequence of it that
// is not one of the terminal frontend's own: only the encoder's CSI sequences (cursor position
// and forward, colours, erase of the whole screen, scroll region, the private modes 25, 7 and
// 1049), reverse index, CR, LF, BEL and well-formed UTF-8 without C1 controls.
class TerminalScreen {
public:
    TerminalScreen(int columns, int rows)
        : columns_(columns), rows_(rows), normal_(blank_grid()), alternate_(blank_grid()), bottom_(rows) {}

    void feed(std::string_view bytes) {
        for (const char c : bytes) {
            take(static_cast<unsigned char>(c));
            ++offset_;
        }
    }

    // The glyphs of a row (from 1) of the screen shown now, blanks as spaces.
    std::string row_text(int row) const { return text_of(shown(), row); }
    std::string normal_row_text(int row) const { return text_of(normal_, row); }
    // Characters [column, column + length) of a row; the glyphs are counted, not their bytes.
    std::string cells(int column, int row, int length) const {
        std::string out;
        const Grid& grid = shown();
        for (int c = column; c < column + length && c <= columns_; ++c) {
            out += grid[index(c, row)];
        }
        return out;
    }
    bool shows(std::string_view text) const {
        for (int row = 1; row <= rows_; ++row) {
            if (row_text(row).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    bool normal_shows(std::string_view text) const {
        for (int row = 1; row <= rows_; ++row) {
            if (normal_row_text(row).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    const std::vector<std::string>& faults() const { return faults_; }
    bool in_alternate_screen() const { return in_alternate_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool autowrap() const { return autowrap_; }
    // The last colour sequence reset the colours (ESC [ m or ESC [ 0 m).
    bool colours_reset() const { return colours_reset_; }
    bool scroll_region_reset() const { return top_ == 1 && bottom_ == rows_; }
    int alternate_screen_entries() const { return alternate_entries_; }
    int alternate_screen_exits() const { return alternate_exits_; }
    // Escape sequences taken on the normal screen after the alternate one was left.
    int sequences_after_leaving() const { return sequences_after_leaving_; }
    int bells() const { return bells_; }

private:
    using Grid = std::vector<std::string>;
    enum class State { ground, escape, csi, utf8 };

    Grid blank_grid() const { return Grid(static_cast<std::size_t>(columns_ * rows_), " "); }
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>((row - 1) * columns_ + (column - 1));
    }
    const Grid& shown() const { return in_alternate_ ? alternate_ : normal_; }
    Grid& shown() { return in_alternate_ ? alternate_ : normal_; }
    std::string text_of(const Grid& grid, int row) const {
        std::string out;
        for (int column = 1; column <= columns_; ++column) {
            out += grid[index(column, row)];
        }
        return out;
    }

    void fault(const std::string& what) {
        if (faults_.size() < 20) {
            faults_.push_back(what + " at byte " + std::to_string(offset_));
        }
    }

    void take(unsigned char byte) {
        switch (state_) {
        case State::ground: take_ground(byte); break;
        case State::escape: take_escape(byte); break;
        case State::csi: take_csi(byte); break;
        case State::utf8: take_continuation(byte); break;
        }
    }

    void take_ground(unsigned char byte) {
        if (byte == 0x1B) {
            state_ = State::escape;
        } else if (byte == '\r') {
            column_ = 1;
            wrap_pending_ = false;
        } else if (byte == '\n') {
            line_feed();
        } else if (byte == '\a') {
            ++bells_;
        } else if (byte < 0x20 || byte == 0x7F) {
            char text[32];
            std::snprintf(text, sizeof text, "control byte %02Xh", byte);
            fault(text);
        } else if (byte < 0x80) {
            put(std::string(1, static_cast<char>(byte)));
        } else if (byte >= 0xC2 && byte <= 0xF4) {
            glyph_ = std::string(1, static_cast<char>(byte));
            code_point_ = byte >= 0xF0 ? byte & 0x07u : byte >= 0xE0 ? byte & 0x0Fu : byte & 0x1Fu;
            needed_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
            state_ = State::utf8;
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "byte %02Xh outside UTF-8", byte);
            fault(text);
        }
    }

    void take_continuation(unsigned char byte) {
        if ((byte & 0xC0) != 0x80) {
            fault("broken UTF-8");
            state_ = State::ground;
            take_ground(byte);
            return;
        }
        glyph_.push_back(static_cast<char>(byte));
        code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
        if (--needed_ > 0) {
            return;
        }
        state_ = State::ground;
        const std::size_t length = glyph_.size();
        const bool overlong = (length == 3 && code_point_ < 0x800) || (length == 4 && code_point_ < 0x10000);
        if (code_point_ >= 0x80 && code_point_ <= 0x9F) {
            char text[32];
            std::snprintf(text, sizeof text, "C1 control U+%04X", code_point_);
            fault(text);
        } else if (overlong || (code_point_ >= 0xD800 && code_point_ <= 0xDFFF) || code_point_ > 0x10FFFF) {
            fault("bad UTF-8 sequence");
        } else {
            put(glyph_);
        }
    }

    void take_escape(unsigned char byte) {
        state_ = State::ground;
        if (alternate_exits_ > 0 && !in_alternate_) {
            ++sequences_after_leaving_;
        }
        if (byte == '[') {
            sequence_.clear();
            state_ = State::csi;
        } else if (byte == 'M') {
            reverse_index();
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "ESC %02Xh", byte);
            fault(text);
        }
    }

    void take_csi(unsigned char byte) {
        if (byte >= 0x20 && byte <= 0x3F) {
            sequence_.push_back(static_cast<char>(byte));
            if (sequence_.size() > 64) {
                fault("overlong CSI");
                state_ = State::ground;
            }
            return;
        }
        state_ = State::ground;
        if (byte < 0x40 || byte > 0x7E) {
            char text[40];
            std::snprintf(text, sizeof text, "byte %02Xh inside CSI", byte);
            fault(text);
            return;
        }
        apply_csi(sequence_, static_cast<char>(byte));
    }

    static std::vector<int> numbers(std::string_view parameters) {
        std::vector<int> values;
        int value = 0;
        for (const char c : parameters) {
            if (c == ';') {
                values.push_back(value);
                value = 0;
            } else {
                value = std::min(value * 10 + (c - '0'), 100000);
            }
        }
        values.push_back(value);
        return values;
    }

    void apply_csi(const std::string& parameters, char final_byte) {
        const bool plain = parameters.find_first_not_of("0123456789;") == std::string::npos;
        const std::string shown_sequence = "CSI '" + parameters + "' " + final_byte;
        if (final_byte == 'h' || final_byte == 'l') {
            const bool set = final_byte == 'h';
            if (parameters == "?25") {
                cursor_visible_ = set;
            } else if (parameters == "?7") {
                autowrap_ = set;
            } else if (parameters == "?1049") {
                switch_screen(set);
            } else {
                fault(shown_sequence);
            }
            return;
        }
        if (!plain || std::string_view("HCmJrX").find(final_byte) == std::string_view::npos) {
            fault(shown_sequence);
            return;
        }
        const std::vector<int> values = numbers(parameters);
        const int first = values[0];
        switch (final_byte) {
        case 'H':
            row_ = std::clamp(first == 0 ? 1 : first, 1, rows_);
            column_ = std::clamp(values.size() > 1 && values[1] != 0 ? values[1] : 1, 1, columns_);
            wrap_pending_ = false;
            break;
        case 'C':
            column_ = std::min(column_ + (first == 0 ? 1 : first), columns_);
            wrap_pending_ = false;
            break;
        case 'X':
            for (int c = column_; c < std::min(column_ + (first == 0 ? 1 : first), columns_ + 1); ++c) {
                shown()[index(c, row_)] = " ";
            }
            wrap_pending_ = false;
            break;
        case 'm':
            colours_reset_ = parameters.empty() || parameters == "0";
            break;
        case 'J':
            if (parameters != "2") {
                fault(shown_sequence);
                break;
            }
            std::fill(shown().begin(), shown().end(), " ");
            break;
        case 'r':
            top_ = first == 0 ? 1 : first;
            bottom_ = values.size() > 1 && values[1] != 0 ? values[1] : rows_;
            if (top_ >= bottom_ || bottom_ > rows_) {
                top_ = 1;
                bottom_ = rows_;
            }
            row_ = 1;
            column_ = 1;
            wrap_pending_ = false;
            break;
        default: break;
        }
    }

    void switch_screen(bool to_alternate) {
        if (to_alternate && !in_alternate_) {
            ++alternate_entries_;
            saved_column_ = column_;
            saved_row_ = row_;
            alternate_ = blank_grid();
            in_alternate_ = true;
        } else if (!to_alternate && in_alternate_) {
            ++alternate_exits_;
            in_alternate_ = false;
            column_ = saved_column_;
            row_ = saved_row_;
        }
        wrap_pending_ = false;
    }

    void scroll_up() {
        Grid& grid = shown();
        for (int row = top_; row < bottom_; ++row) {
            std::copy_n(grid.begin() + static_cast<std::ptrdiff_t>(index(1, row + 1)), columns_,
                        grid.begin() + static_cast<std::ptrdiff_t>(index(1, row)));
        }
        std::fill_n(grid.begin() + static_cast<std::ptrdiff_t>(index(1, bottom_)), columns_, " ");
    }

    void scroll_down() {
        Grid& grid = shown();
        for (int row = bottom_; row > top_; --row) {
            std::copy_n(grid.begin() + static_cast<std::ptrdiff_t>(index(1, row - 1)), columns_,
                        grid.begin() + static_cast<std::ptrdiff_t>(index(1, row)));
        }
        std::fill_n(grid.begin() + static_cast<std::ptrdiff_t>(index(1, top_)), columns_, " ");
    }

    void line_feed() {
        wrap_pending_ = false;
        if (row_ == bottom_) {
            scroll_up();
        } else if (row_ < rows_) {
            ++row_;
        }
    }

    void reverse_index() {
        wrap_pending_ = false;
        if (row_ == top_) {
            scroll_down();
        } else if (row_ > 1) {
            --row_;
        }
    }

    void put(const std::string& glyph) {
        if (wrap_pending_) {
            column_ = 1;
            line_feed();
        }
        shown()[index(column_, row_)] = glyph;
        if (column_ < columns_) {
            ++column_;
        } else {
            wrap_pending_ = autowrap_;
        }
    }

    int columns_;
    int rows_;
    Grid normal_;
    Grid alternate_;
    bool in_alternate_ = false;
    int column_ = 1;
    int row_ = 1;
    int saved_column_ = 1;
    int saved_row_ = 1;
    bool wrap_pending_ = false;
    int top_ = 1;
    int bottom_;
    bool cursor_visible_ = true;
    bool autowrap_ = true;
    bool colours_reset_ = true;
    int alternate_entries_ = 0;
    int alternate_exits_ = 0;
    int sequences_after_leaving_ = 0;
    int bells_ = 0;

    State state_ = State::ground;
    std::string sequence_;
    std::string glyph_;
    unsigned code_point_ = 0;
    int needed_ = 0;
    std::size_t offset_ = 0;
    std::vector<std::string> faults_;
};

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
        std::vector<std::string> environment = TERMINAL_ENVIRONMENT;
        environment.insert(environment.end(), options.environment.begin(), options.environment.end());
        std::vector<std::string> command = packview_command(arguments, options.prefix);
        std::vector<std::string> full_environment = environment_with(environment);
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
            exec_child(std::move(command), std::move(full_environment), options.directory);
        }
        close(slave);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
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
    bool wait_until(const std::function<bool(const TerminalScreen&)>& ready, int limit_ms) {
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
        return wait_until([&wanted](const TerminalScreen& s) { return s.shows(wanted); }, limit_ms);
    }
    // The output so far holds these bytes (the enter sequence, say).
    bool wait_for_output(std::string_view bytes, int limit_ms) {
        const std::string wanted(bytes);
        return wait_until([this, &wanted](const TerminalScreen&) { return output_.find(wanted) != std::string::npos; },
                          limit_ms);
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

    // Reads until the child closes its terminal and ends; false, with the child killed, when
    // that does not happen within limit_ms.
    bool wait_exit(int limit_ms) {
        if (reaped_) {
            return true;
        }
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
        while (!closed_ && read_some(deadline)) {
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
        tcgetattr(master_, &after_);
        return true;
    }

    int status() const { return status_; }
    const std::string& output() const { return output_; }
    const TerminalScreen& screen() const { return screen_; }
    const termios& modes_before() const { return before_; }
    const termios& modes_after() const { return after_; }

private:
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
    TerminalScreen screen_;
    termios before_{};
    termios after_{};
};

inline bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b) &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

}  // namespace pty_support
