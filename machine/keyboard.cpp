#include "machine/keyboard.h"

#include <algorithm>
#include <array>

#include "machine/machine.h"

namespace {

// A poll's wait ends RETRACE_LEAD_US before the next retrace.
constexpr std::uint64_t IDLE_MARGIN_US = RETRACE_LEAD_US;

// The longest wait of a quiet poll: a second.
constexpr std::uint64_t QUIET_WAIT_MAX_US = 1'000'000;
constexpr std::uint8_t BLINK_BIT = 0x80;

// The next moment a poll may wait for: just before the next retrace begins, so that a program
// polling once a frame keeps its pace while a tight poll moves on a frame at a time.
std::uint64_t idle_deadline(std::uint64_t now_us) {
    const std::uint64_t k = retraces_begun_by(now_us + IDLE_MARGIN_US + 1);
    return retrace_start_us(k + 1) - IDLE_MARGIN_US - 1;
}

}  // namespace

std::uint16_t KeyboardRing::next_slot(std::uint16_t offset) {
    offset = static_cast<std::uint16_t>(offset + 2);
    return offset == RING_END ? RING_START : offset;
}

bool KeyboardRing::store(std::uint16_t word) {
    const std::uint16_t next = next_slot(tail_);
    if (next == head_) {
        return false;  // full: the BIOS drops the key
    }
    words_[static_cast<std::size_t>((tail_ - RING_START) / 2)] = word;
    tail_ = next;
    return true;
}

std::uint16_t KeyboardRing::take() {
    const std::uint16_t word = words_[static_cast<std::size_t>((head_ - RING_START) / 2)];
    head_ = next_slot(head_);
    return word;
}

// An idle point: the host may type keys; otherwise machine time runs on to the deadline. A poll
// that only follows the last one, on a screen that stays as it is, lets a host that can wait for
// a key past the frame.
void Machine::idle_until_next_frame() {
    const std::uint64_t deadline = idle_deadline(machine_time_us());
    if (host_ != nullptr) {
        const bool quiet = quiet_poll();
        host_->idle(wall_wait_until_us(quiet ? quiet_wait_end(deadline) : deadline));
        if (!keyboard_.ring.empty()) {
            catch_up_with_wall_clock();
            remember_poll();
            return;
        }
        if (quiet) {
            // Machine time comes to the wall's at once, and the screen at that moment is
            // presented (it may be a blink phase's first frame).
            catch_up_with_wall_clock();
        }
    }
    if (deadline > machine_time_us()) {
        advance_machine_time(deadline - machine_time_us());
    }
    catch_up_with_wall_clock();
    remember_poll();
}

bool Machine::quiet_poll() const {
    const QuietPoll& last = keyboard_.last_poll;
    return real_time() && host_->waits_while_quiet() && last.seen && last.left_at_us == clock_.now_us &&
           last.cursor_column == console_.column && last.cursor_row == console_.row && last.cursor_shape == console_.shape &&
           last.bright_backgrounds == console_.bright_backgrounds && last.font_changes == font_.changes &&
           last.screen == video_text;
}

// How long a quiet poll may wait: up to QUIET_WAIT_MAX_US, but never past the next change of a
// blink phase the screen shows (the cursor's, or blinking characters'), so that every frame that
// shows something new is still presented.
std::uint64_t Machine::quiet_wait_end(std::uint64_t deadline) const {
    const std::uint64_t frame = retraces_begun_by(clock_.now_us);
    std::uint64_t end = clock_.now_us + QUIET_WAIT_MAX_US;
    if (console_.shape != CURSOR_HIDDEN) {
        end = std::min(end, retrace_start_us((frame / CURSOR_BLINK_FRAMES + 1) * CURSOR_BLINK_FRAMES));
    }
    bool blinking = false;
    for (std::size_t at = 1; at < SCREEN_BYTES && !console_.bright_backgrounds; at += CELL_BYTES) {
        blinking = blinking || (video_text[at] & BLINK_BIT) != 0;
    }
    if (blinking) {
        end = std::min(end, retrace_start_us((frame / CHARACTER_BLINK_FRAMES + 1) * CHARACTER_BLINK_FRAMES));
    }
    return std::max(deadline, end > IDLE_MARGIN_US ? end - IDLE_MARGIN_US - 1 : end);
}

void Machine::remember_poll() {
    QuietPoll& last = keyboard_.last_poll;
    last.seen = true;
    last.left_at_us = clock_.now_us;
    last.screen = video_text;
    last.cursor_column = console_.column;
    last.cursor_row = console_.row;
    last.cursor_shape = console_.shape;
    last.bright_backgrounds = console_.bright_backgrounds;
    last.font_changes = font_.changes;
}

std::uint16_t keystroke_for_character(std::uint8_t character) {
    // US layout scan codes of the printable characters, shifted and unshifted alike.
    static constexpr std::array<std::uint8_t, 95> SCAN = {
        0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // space to /
        0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,                                      // 0 to 9
        0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                                                        // : to @
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                    // A to M
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                    // N to Z
        0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                                              // [ to `
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                    // a to m
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                    // n to z
        0x1A, 0x2B, 0x1B, 0x29,                                                                          // { to ~
    };
    switch (character) {
    case 0x08: return KEYSTROKE_BACKSPACE;
    case 0x09: return KEYSTROKE_TAB;
    case 0x0D: return KEYSTROKE_ENTER;
    case 0x1B: return KEYSTROKE_ESCAPE;
    default: break;
    }
    if (character >= 0x20 && character <= 0x7E) {
        return static_cast<std::uint16_t>(SCAN[character - 0x20] << 8 | character);
    }
    if (character >= 0x80) {
        return character;  // typed as Alt + keypad digits: no scan code
    }
    return 0;
}

std::uint16_t alt_keystroke_for_character(std::uint8_t character) {
    // The digit row 1-9, 0, then - and = (scan codes 02h-0Dh) report as 78h-83h.
    constexpr std::uint8_t ALT_DIGIT_ROW_FIRST = 0x78;
    if (character >= '1' && character <= '9') {
        return static_cast<std::uint16_t>((ALT_DIGIT_ROW_FIRST + (character - '1')) << 8);
    }
    switch (character) {
    case '0': return static_cast<std::uint16_t>((ALT_DIGIT_ROW_FIRST + 9) << 8);
    case '-': return static_cast<std::uint16_t>((ALT_DIGIT_ROW_FIRST + 10) << 8);
    case '=': return static_cast<std::uint16_t>((ALT_DIGIT_ROW_FIRST + 11) << 8);
    default: break;
    }
    const bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
    return letter ? static_cast<std::uint16_t>(keystroke_for_character(character) & 0xFF00) : 0;
}

void Machine::bios_ctrl_break() {
    keyboard_.break_flag = true;
    bios_store_keystroke(KEYSTROKE_CTRL_BREAK);
}

bool Machine::key_waiting() {
    if (keyboard_.scan_code_pending || !keyboard_.ring.empty()) {
        return true;
    }
    idle_until_next_frame();
    return !keyboard_.ring.empty();
}

std::uint8_t Machine::fetch_key() {
    check_ctrl_break();
    if (keyboard_.scan_code_pending) {
        keyboard_.scan_code_pending = false;
        return keyboard_.pending_scan_code;
    }
    while (keyboard_.ring.empty()) {
        idle_until_next_frame();
    }
    check_ctrl_break();
    const std::uint16_t word = keyboard_.ring.take();
    const auto character = static_cast<std::uint8_t>(word & 0xFF);
    if (character == 0) {
        keyboard_.scan_code_pending = true;
        keyboard_.pending_scan_code = static_cast<std::uint8_t>(word >> 8);
    }
    return character;
}

std::uint8_t Machine::fetch_key_code() {
    const std::uint8_t code = fetch_key();
    return code == 0 ? fetch_key() : code;
}
