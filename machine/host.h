// Where the emulated PC meets the host. A frontend implements Host; the platform calls it.
#pragma once
#include <cstdint>

#include "machine/vga_font.h"
#include "machine/vga_ports.h"

// What a monitor shows at one vertical retrace.
struct DisplayFrame {
    const std::uint8_t* cells;  // video_text, 4000 bytes
    const DacTable* dac;        // the DAC; attribute colour c shows entry ATTRIBUTE_DAC_INDEX[c]
    const VgaFont* font;        // a loaded user font, or null for the ROM font
    int cursor_column;          // from 1
    int cursor_row;             // from 1
    std::uint16_t cursor_shape; // CURSOR_HIDDEN or a visible shape
    bool bright_backgrounds;    // attribute bit 7: bright background (true) or blink (false)
    bool blink_visible;         // blink phase: blinking characters shown (blinking_characters_shown)
    bool cursor_visible_phase;  // cursor blink phase (cursor_blink_shown)
    std::uint64_t frame_number; // retrace number
    std::uint64_t time_us;      // machine time
};

class Host {
public:
    virtual ~Host() = default;
    // True when the machine clock is held to the wall clock; false for a virtual clock.
    virtual bool real_time() const = 0;
    // Called at the start of a vertical retrace (at most once per advance of the clock).
    virtual void present(const DisplayFrame& frame) = 0;
    // Called at every retrace: collect host input that has arrived, without blocking.
    virtual void pump_input() = 0;
    // An idle point: the program polls the keyboard and the ring is empty. The host may store
    // keystrokes; a real-time host may block for input up to max_wait_us.
    virtual void idle(std::uint64_t max_wait_us) = 0;
    virtual void beep() = 0;
    // True for a real-time host whose idle waits may last longer than a frame while the program
    // only polls and the screen stays as it is (machine time then catches up with the wall clock,
    // as after a host that fell behind); the host wakes for input itself.
    virtual bool waits_while_quiet() const { return false; }
};
