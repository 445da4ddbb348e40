/*
 * Connects the machine to a real terminal: frames go out through the encoder, and input bytes come
 * back through the decoder as keystrokes for the machine. start and finish bracket the session,
 * and present, pump_input and idle do nothing outside it. present does not wait for a slow
 * terminal but keeps the unsent rest in pending_output_, which later calls flush. If the screen
 * does not fit, present blocks on the notice until the terminal grows or the user leaves. Once
 * leaving_ is set nothing more is drawn, and idle feeds Escape to the machine.
 */
#include "frontends/terminal/terminal_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <poll.h>
#include <unistd.h>

#include "frontends/common/whole_file.h"
#include "frontends/terminal/terminal_capabilities.h"
#include "machine/machine.h"

namespace {

// Input read per call at most, so that a flood of bytes cannot hold the program up; the rest
// waits in the terminal for the next call.
constexpr std::size_t INPUT_CHUNK = 256;
// Together with the chunk size this allows 16 * 256 = 4096 bytes per call.
constexpr int INPUT_CHUNKS_PER_CALL = 16;

// How long finish waits for the terminal to take the rest of the last frame.
constexpr int DRAIN_WAIT_MS = 50;
// Twenty waits of 50 ms make about one second at most.
constexpr int DRAIN_WAIT_TRIES = 20;

// Accepts null because getenv returns it for a variable that is not set.
bool contains(const char* text, std::string_view part) {
    return text != nullptr && std::string_view(text).find(part) != std::string_view::npos;
}

}  // namespace

// A name that is not recognised is no error: it selects automatic.
ColourChoice parse_colour_mode(std::string_view name) {
    if (name == "truecolor") {
        return ColourChoice::truecolor;
    }
    if (name == "256") {
        return ColourChoice::palette256;
    }
    return name == "16" ? ColourChoice::ansi16 : ColourChoice::automatic;
}

// An explicit choice wins over the environment. Otherwise COLORTERM or a terminal known for direct
// colour gives truecolor, a TERM such as xterm-256color gives the palette, and anything else, null
// included, gives the 16 colours.
ColourMode choose_colour_mode(ColourChoice choice, const char* colorterm, const char* term) {
    switch (choice) {
    case ColourChoice::truecolor: return ColourMode::truecolor;
    case ColourChoice::palette256: return ColourMode::palette256;
    case ColourChoice::ansi16: return ColourMode::ansi16;
    case ColourChoice::automatic: break;
    }
    const std::string_view depth = colorterm != nullptr ? colorterm : "";
    if (depth == "truecolor" || depth == "24bit" || terminal_has_direct_colour(term)) {
        return ColourMode::truecolor;
    }
    return contains(term, "256color") ? ColourMode::palette256 : ColourMode::ansi16;
}

EraseFill erase_fill_for_terminal(const char* term) {
    return terminal_has_back_colour_erase(term) ? EraseFill::pen_background : EraseFill::default_colours;
}

// Drops control characters, tabs and carriage returns included, but keeps line feeds inside the
// text. Of an escape sequence just the ESC goes: its "[31m" stays as plain text. C2 A9 is kept,
// because A9 lies above the C1 range. Trailing line feeds go, since finish adds one.
std::string printable_message(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // C1 controls (U+0080 to U+009F, C2 80h-9Fh in UTF-8) act as sequences on some
        // terminals, as C0 controls and DEL do everywhere.
        if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0 &&
            static_cast<unsigned char>(utf8[i + 1]) >= 0x80) {
            ++i;
            continue;
        }
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
            continue;
        }
        text.push_back(static_cast<char>(byte));
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

TerminalHost::TerminalHost(Machine& machine, ColourChoice colours, ScrollRegion scroll)
    : machine_(machine),
      encoder_(choose_colour_mode(colours, std::getenv("COLORTERM"), std::getenv("TERM")),
               erase_fill_for_terminal(std::getenv("TERM")), scroll) {}

// Covers the ways out that skip finish, such as an exception. After a normal finish this is a
// second call, which leave has to accept.
TerminalHost::~TerminalHost() { session_.leave(); }

// A second call while started does nothing. If the session cannot be entered, the exception leaves
// started_ false. The encoder, decoder and flags are reset, so a start after finish inherits no
// half-read sequence and no old picture.
void TerminalHost::start() {
    if (started_) {
        return;
    }
    if (!session_.enter()) {
        throw std::runtime_error("packview: the terminal cannot be set up");
    }
    size_ = session_.size();
    session_.take_resize();
    encoder_.request_full_redraw();
    decoder_.reset();
    decoder_.set_suspend_byte(session_.suspend_character());
    pending_output_ = {};
    last_input_ = Clock::now();
    leaving_ = false;
    started_ = true;
}

// The order matters: the last frame's bytes go out first, then the session is left, and then the
// message is printed, so that it does not land in the middle of a frame. Without a start, just the
// message is written.
void TerminalHost::finish(int /*exit_code*/, const std::string& message_utf8) {
    if (started_) {
        drain_pending_output();
        session_.leave();
        started_ = false;
    }
    const std::string text = printable_message(message_utf8);
    if (!text.empty()) {
        write_fully(STDOUT_FILENO, text + "\n");
    }
}

// After a resize what the terminal shows can no longer be relied on, so the size is read again and
// the next encode starts from a clear screen.
void TerminalHost::note_resize() {
    if (session_.take_resize()) {
        size_ = session_.size();
        encoder_.request_full_redraw();
    }
}

void TerminalHost::present(const DisplayFrame& frame) {
    if (!started_ || leaving_) {
        return;
    }
    note_resize();
    if (!screen_fits(size_)) {
        wait_until_screen_fits(frame);
        if (leaving_) {
            return;
        }
    }
    // While the terminal is still taking an earlier frame, this one is dropped: the next frame
    // drawn shows everything that changed meanwhile.
    if (!flush_pending_output()) {
        return;
    }
    // pending_output_ views the encoder's buffer, so encode may be called just when the earlier
    // bytes are gone; the early return above ensures that. Dropping a half-sent frame instead
    // would leave the encoder's picture of the terminal wrong.
    pending_output_ = encoder_.encode(frame, size_);
    flush_pending_output();
}

void TerminalHost::wait_until_screen_fits(const DisplayFrame& frame) {
    while (!leaving_) {
        note_resize();
        if (screen_fits(size_)) {
            return;
        }
        if (flush_pending_output()) {
            pending_output_ = encoder_.encode(frame, size_);  // the notice, once for each size
            flush_pending_output();
        }
        // Waits without limit unless the decoder holds an unfinished sequence, which has to be
        // settled when its time runs out.
        int wait_ms = -1;
        if (decoder_.sequence_pending()) {
            const auto left = last_input_ + std::chrono::microseconds(ESCAPE_TIMEOUT_US) - Clock::now();
            // The cast rounds down, so 1 ms is added: 24.6 ms left becomes a wait of 25, which
            // ends after the timeout and not just before it. A time already past gives at least 0,
            // as a negative value would wait forever.
            wait_ms = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
        }
        // POLLOUT is asked for just while bytes are pending; an idle terminal is writable, so poll
        // would otherwise return at once each time.
        pollfd watched[2] = {
            {session_.terminal_fd(), static_cast<short>(POLLIN | (pending_output_.empty() ? 0 : POLLOUT)), 0},
            {session_.wakeup_fd(), POLLIN, 0},
        };
        if (poll(watched, 2, wait_ms) < 0 && errno != EINTR) {
            leaving_ = true;
            return;
        }
        if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            leaving_ = true;  // the terminal is gone: nothing can be shown on it any more
            return;
        }
        read_notice_input();
    }
}

// Repeats a read that a signal interrupted. Each successful read restarts the escape timeout,
// which counts from the last bytes received.
ssize_t TerminalHost::read_terminal(unsigned char* bytes, std::size_t size) {
    ssize_t count = 0;
    do {
        count = read(session_.terminal_fd(), bytes, size);
    } while (count < 0 && errno == EINTR);
    if (count > 0) {
        last_input_ = Clock::now();
    }
    return count;
}

// Reads until nothing is left, which needs a terminal descriptor that does not block. Bytes after
// the key that leaves are not decoded.
void TerminalHost::read_notice_input() {
    unsigned char bytes[INPUT_CHUNK];
    for (ssize_t count = 0; (count = read_terminal(bytes, sizeof bytes)) > 0;) {
        for (ssize_t i = 0; i < count && !leaving_; ++i) {
            take_notice_keys(decoder_.feed(bytes[i]));
        }
    }
    if (decoder_.sequence_pending() &&
        Clock::now() - last_input_ >= std::chrono::microseconds(ESCAPE_TIMEOUT_US)) {
        take_notice_keys(decoder_.timeout_elapsed());
    }
}

// While the notice is up, just break, suspend and Escape act; other keys are dropped and do not
// reach the machine.
void TerminalHost::take_notice_keys(const DecodedKeys& keys) {
    for (int i = 0; i < keys.count; ++i) {
        const KeyEvent& event = keys.events[static_cast<std::size_t>(i)];
        if (event.kind == KeyEventKind::ctrl_break) {
            machine_.bios_ctrl_break();
            leaving_ = true;
        } else if (event.kind == KeyEventKind::suspend) {
            session_.suspend();
        } else if (event.word == KEYSTROKE_ESCAPE) {
            leaving_ = true;
        }
    }
}

// Returns false just when the terminal cannot take more now. True means that nothing is pending,
// which is also the case after a failed write has dropped the rest, so callers do not wait for a
// terminal that is gone.
bool TerminalHost::flush_pending_output() {
    const int fd = session_.terminal_fd();
    while (!pending_output_.empty()) {
        const ssize_t written = write(fd, pending_output_.data(), pending_output_.size());
        if (written > 0) {
            pending_output_.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        } else {
            // The terminal is gone: nothing more can be shown.
            pending_output_ = {};
        }
    }
    return true;
}

// What is still unsent after the last try is given up, so that a stalled terminal cannot hold up
// the exit.
void TerminalHost::drain_pending_output() {
    for (int tries = 0; tries < DRAIN_WAIT_TRIES && !flush_pending_output(); ++tries) {
        pollfd output{session_.terminal_fd(), POLLOUT, 0};
        poll(&output, 1, DRAIN_WAIT_MS);
    }
    pending_output_ = {};
}

// The count includes break and suspend events, so idle returns for them as it does for a
// keystroke.
int TerminalHost::deliver(const DecodedKeys& keys) {
    for (int i = 0; i < keys.count; ++i) {
        const KeyEvent& event = keys.events[static_cast<std::size_t>(i)];
        if (event.kind == KeyEventKind::ctrl_break) {
            machine_.bios_ctrl_break();
        } else if (event.kind == KeyEventKind::suspend) {
            session_.suspend();  // returns once continued; the resize wakeup redraws the screen
        } else {
            machine_.bios_store_keystroke(event.word);  // a full ring drops the key, as the BIOS does
        }
    }
    return keys.count;
}

int TerminalHost::read_input() {
    int delivered = 0;
    unsigned char bytes[INPUT_CHUNK];
    for (int chunk = 0; chunk < INPUT_CHUNKS_PER_CALL; ++chunk) {
        const ssize_t count = read_terminal(bytes, sizeof bytes);
        if (count <= 0) {
            break;
        }
        for (ssize_t i = 0; i < count; ++i) {
            delivered += deliver(decoder_.feed(bytes[i]));
        }
    }
    return delivered;
}

// An Escape byte may be the Escape key or the start of a longer sequence. When no byte has
// followed for ESCAPE_TIMEOUT_US, the decoder is told to settle what it holds.
int TerminalHost::escape_timeout_check(Clock::time_point now) {
    if (decoder_.sequence_pending() &&
        now - last_input_ >= std::chrono::microseconds(ESCAPE_TIMEOUT_US)) {
        return deliver(decoder_.timeout_elapsed());
    }
    return 0;
}

// The counterpart of idle for a busy program: it takes the input that is there and does not wait.
void TerminalHost::pump_input() {
    if (!started_ || leaving_) {
        return;
    }
    read_input();
    escape_timeout_check(Clock::now());
}

// Waits until a key is delivered, the time is up, ppoll fails or the terminal closes. A resize or
// finished output does not end the wait; the loop goes on with the time that remains.
void TerminalHost::idle(std::uint64_t max_wait_us) {
    if (!started_) {
        return;
    }
    if (leaving_) {
        // The way out of every screen: Escape leaves the viewer and then the menu. The ring is
        // empty at an idle point, so one Escape is typed at each.
        machine_.bios_store_keystroke(KEYSTROKE_ESCAPE);
        return;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::microseconds(max_wait_us);
    for (;;) {
        int delivered = read_input();
        delivered += escape_timeout_check(Clock::now());
        if (delivered > 0) {
            return;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return;
        }
        Clock::time_point until = deadline;
        // Wakes early for a held Escape, so that the key arrives after its timeout even when
        // max_wait_us is much longer.
        if (decoder_.sequence_pending()) {
            until = std::min(until, last_input_ + std::chrono::microseconds(ESCAPE_TIMEOUT_US));
        }
        const auto wait = std::max(std::chrono::nanoseconds(0),
                                   std::chrono::duration_cast<std::chrono::nanoseconds>(until - now));
        // timespec wants whole seconds and the rest apart: 1,500,000,000 ns becomes 1 s and
        // 500,000,000 ns.
        const timespec timeout{static_cast<time_t>(wait.count() / 1'000'000'000),
                               static_cast<long>(wait.count() % 1'000'000'000)};
        pollfd watched[2] = {
            {session_.terminal_fd(),
             static_cast<short>(POLLIN | (pending_output_.empty() ? 0 : POLLOUT)), 0},
            {session_.wakeup_fd(), POLLIN, 0},
        };
        if (ppoll(watched, 2, &timeout, nullptr) < 0 && errno != EINTR) {
            return;
        }
        if ((watched[1].revents & POLLIN) != 0) {
            note_resize();
        }
        // Sending the rest of a frame during the wait frees the encoder's buffer, so the next
        // present need not drop its frame.
        if ((watched[0].revents & POLLOUT) != 0) {
            flush_pending_output();
        }
        if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return;  // nothing more will arrive: no waiting on a closed terminal
        }
    }
}

// The bell goes out with the next encoded frame and not at once, as a direct write could fall
// inside a half-sent sequence. Several beeps before that frame ring once.
void TerminalHost::beep() { encoder_.add_bell(); }
