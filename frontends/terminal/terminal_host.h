// The terminal frontend: the emulated screen in the user's terminal, keys from its input.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontends/terminal/terminal_encoder.h"
#include "frontends/terminal/terminal_keys.h"
#include "frontends/terminal/terminal_session.h"
#include "machine/host.h"

class Machine;

enum class ColourChoice : std::uint8_t {
    automatic,  // from COLORTERM and TERM
    truecolor,
    palette256,
    ansi16,
};

// The --color names: "auto", "truecolor", "256", "16"; any other name is automatic.
ColourChoice parse_colour_mode(std::string_view name);

// automatic: 24-bit when COLORTERM is truecolor or 24bit or the terminal type has direct colour
// (terminal_has_direct_colour), else 256 colours when TERM names a 256color terminal, else 16.
// Either variable may be null (unset).
ColourMode choose_colour_mode(ColourChoice choice, const char* colorterm, const char* term);

// pen_background only when the terminfo entry that term names has bce; an unknown or unset TERM
// gets default_colours, which shows right on every terminal. The colour mode plays no part.
EraseFill erase_fill_for_terminal(const char* term);

// A message for the normal screen: its control characters dropped (line feeds kept) and line
// ends at its end trimmed.
std::string printable_message(std::string_view utf8);

class TerminalHost : public Host {
public:
    // `scroll`: the rows the program scrolls as one, which the terminal is made to scroll.
    explicit TerminalHost(Machine& machine, ColourChoice colours = ColourChoice::automatic, ScrollRegion scroll = {});
    ~TerminalHost() override;
    TerminalHost(const TerminalHost&) = delete;
    TerminalHost& operator=(const TerminalHost&) = delete;

    // Enters the session (raw mode, alternate screen). Throws std::runtime_error when standard
    // output is no terminal that can be set up. A terminal smaller than the screen
    // (screen_fits) shows a notice, and the program waits at its next frame until it fits.
    void start();
    // Restores the terminal, then prints message_utf8 and a line feed on standard output unless
    // the message is empty. exit_code is the code the program ends with; the caller returns it.
    void finish(int exit_code, const std::string& message_utf8);

    ColourMode colour_mode() const { return encoder_.colour_mode(); }
    EraseFill erase_fill() const { return encoder_.erase_fill(); }

    // Once the user has left from the size notice the program is typed Escape until it ends,
    // without waiting for the wall clock, and nothing more is drawn.
    bool real_time() const override { return !leaving_; }
    void present(const DisplayFrame& frame) override;
    void pump_input() override;
    void idle(std::uint64_t max_wait_us) override;
    void beep() override;

private:
    using Clock = std::chrono::steady_clock;

    // While the screen does not fit the terminal: the notice shows and the program waits until the
    // terminal is made large enough, or the user leaves with Escape or Ctrl-C.
    void wait_until_screen_fits(const DisplayFrame& frame);
    // The keys typed at the notice: Escape and Ctrl-C leave, the suspend key suspends, the rest
    // are dropped.
    void take_notice_keys(const DecodedKeys& keys);
    void read_notice_input();
    // What the terminal has sent, into `bytes` (an interrupted read is tried again): the count, 0
    // or less when nothing more is there. Input that comes is timed (last_input_).
    ssize_t read_terminal(unsigned char* bytes, std::size_t size);
    bool flush_pending_output();
    void drain_pending_output();
    void note_resize();
    // Reads what has arrived and stores its keys; the number of keys and breaks delivered.
    int read_input();
    int deliver(const DecodedKeys& keys);
    int escape_timeout_check(Clock::time_point now);

    Machine& machine_;
    TerminalSession session_;
    TerminalEncoder encoder_;
    KeyDecoder decoder_;
    TerminalSize size_{};
    // The part of the last encoded frame that the terminal has not taken yet.
    std::string_view pending_output_;
    Clock::time_point last_input_{};
    bool started_ = false;
    bool leaving_ = false;
};
