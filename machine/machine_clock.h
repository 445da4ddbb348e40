// The emulated machine's clock, in microseconds, and its 70.086 Hz display frames. Each frame ends
// with a short vertical retrace; at the start of every retrace the host is shown the screen. The
// clock's operations (machine_time_us, pause_ms, ...) are the Machine's; here are its state, the
// frame arithmetic and the wall clock that real time holds it to.
#pragma once
#include <cstdint>

#include "machine/vga_ports.h"

inline constexpr std::uint64_t FRAME_RATE_MILLIHERTZ = 70086;
inline constexpr std::uint64_t RETRACE_US = 64;
// The VGA's blinks, counted in display frames: blinking characters show for 16 frames and hide
// for 16 (2.19 Hz at 70.086 Hz), the cursor shows for 8 and hides for 8 (4.38 Hz).
inline constexpr std::uint64_t CHARACTER_BLINK_FRAMES = 16;
inline constexpr std::uint64_t CURSOR_BLINK_FRAMES = 8;
constexpr bool blinking_characters_shown(std::uint64_t frame) { return (frame / CHARACTER_BLINK_FRAMES) % 2 == 0; }
constexpr bool cursor_blink_shown(std::uint64_t frame) { return (frame / CURSOR_BLINK_FRAMES) % 2 == 0; }
// Time left before a retrace when a wait stops short of it (an idle poll, a catch-up with a wall
// clock that has overrun it), so that a retrace wait right after it (each status read costs
// PORT_ACCESS_US) sees that retrace begin instead of finding it under way and waiting a whole
// frame for the next.
inline constexpr std::uint64_t RETRACE_LEAD_US = 16 * PORT_ACCESS_US;

// Start of vertical retrace number k (k >= 1); the first frame's retrace is number 1.
std::uint64_t retrace_start_us(std::uint64_t k);
// Index of the last retrace that has begun at machine time t (0 before the first).
std::uint64_t retraces_begun_by(std::uint64_t t);

// The wall clock that real time holds the machine to: the host's steady clock unless a test gives
// a model of one.
class WallClock {
public:
    virtual ~WallClock() = default;
    // Microseconds since any fixed moment.
    virtual std::uint64_t now_us() = 0;
    virtual void sleep_us(std::uint64_t microseconds) = 0;
};

class SteadyWallClock : public WallClock {
public:
    std::uint64_t now_us() override;
    void sleep_us(std::uint64_t microseconds) override;
};

struct ClockState {
    std::uint64_t now_us = 0;
    std::uint64_t last_presented_retrace = 0;
    // Machine time at which the retrace after last_presented_retrace begins: until then there is
    // nothing to present.
    std::uint64_t next_retrace_us = 0;
    std::uint64_t wall_start_us = 0;
};
