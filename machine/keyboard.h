// The BIOS keyboard: the 16-word ring at 0040:001Eh with head (001Ah) and tail (001Ch) pointers.
// The program's keyboard calls (key_waiting, fetch_key, ...) are the Machine's.
#pragma once
#include <array>
#include <cstdint>

#include "machine/video_text.h"

// Keystroke words: scan code x 256 + character.
inline constexpr std::uint16_t KEYSTROKE_UP = 0x4800;
inline constexpr std::uint16_t KEYSTROKE_DOWN = 0x5000;
inline constexpr std::uint16_t KEYSTROKE_PAGE_UP = 0x4900;
inline constexpr std::uint16_t KEYSTROKE_PAGE_DOWN = 0x5100;
inline constexpr std::uint16_t KEYSTROKE_HOME = 0x4700;
inline constexpr std::uint16_t KEYSTROKE_END = 0x4F00;
inline constexpr std::uint16_t KEYSTROKE_ENTER = 0x1C0D;
inline constexpr std::uint16_t KEYSTROKE_ESCAPE = 0x011B;
inline constexpr std::uint16_t KEYSTROKE_BACKSPACE = 0x0E08;
inline constexpr std::uint16_t KEYSTROKE_TAB = 0x0F09;
inline constexpr std::uint16_t KEYSTROKE_SPACE = 0x3920;
inline constexpr std::uint16_t KEYSTROKE_CTRL_BREAK = 0x0000;

// One-byte key codes as the program compares them: a key's character, or the scan code that
// follows the 0 of a key without one.
inline constexpr std::uint8_t KEY_ENTER = 0x0D;
inline constexpr std::uint8_t KEY_ESCAPE = 0x1B;
inline constexpr std::uint8_t KEY_HOME = 0x47;
inline constexpr std::uint8_t KEY_UP = 0x48;
inline constexpr std::uint8_t KEY_PAGE_UP = 0x49;
inline constexpr std::uint8_t KEY_END = 0x4F;
inline constexpr std::uint8_t KEY_DOWN = 0x50;
inline constexpr std::uint8_t KEY_PAGE_DOWN = 0x51;

inline constexpr int KEYBOARD_RING_WORDS = 16;  // one slot always stays free: 15 usable

// The keystroke word of a printable character (its US-layout scan code), 0 if it has none.
std::uint16_t keystroke_for_character(std::uint8_t character);
// The keystroke word of Alt held with a character's key, as the BIOS reports it to a program: 00h
// and the letter's scan code, or 78h-83h for the digit row, - and =. 0 for the keys whose Alt
// form the BIOS does not report (punctuation, controls).
std::uint16_t alt_keystroke_for_character(std::uint8_t character);

// The BIOS data area's keyboard words and what the keyboard interrupt does with them.
class KeyboardRing {
public:
    // Appends a keystroke to the ring, or drops it when the ring is full (returns false).
    bool store(std::uint16_t word);
    bool empty() const { return head_ == tail_; }
    // The oldest keystroke; the ring must not be empty.
    std::uint16_t take();
    void flush() { tail_ = head_; }

private:
    // Head and tail hold offsets into the ring, which lies at 0040:001Eh to 0040:003Dh.
    static constexpr std::uint16_t RING_START = 0x1E;
    static constexpr std::uint16_t RING_END = RING_START + 2 * KEYBOARD_RING_WORDS;
    static std::uint16_t next_slot(std::uint16_t offset);

    std::uint16_t head_ = RING_START;  // 0040:001Ah
    std::uint16_t tail_ = RING_START;  // 0040:001Ch
    std::array<std::uint16_t, KEYBOARD_RING_WORDS> words_{};
};

// What the screen and the clock were as the last idle point ended, to tell a poll that follows it
// with nothing done between (no machine time taken, nothing drawn).
struct QuietPoll {
    bool seen = false;
    std::uint64_t left_at_us = 0;
    VideoText screen{};
    int cursor_column = 0;
    int cursor_row = 0;
    std::uint16_t cursor_shape = 0;
    bool bright_backgrounds = false;
    std::uint32_t font_changes = 0;
};

struct KeyboardState {
    KeyboardRing ring;
    QuietPoll last_poll;
    bool break_flag = false;
    // The scan code of an extended key whose 0 fetch_key has already given.
    bool scan_code_pending = false;
    std::uint8_t pending_scan_code = 0;
};
