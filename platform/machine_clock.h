// The emulated machine's clock, in microseconds, and its 70.086 Hz display frames. Each frame ends
// with a short vertical retrace; at the start of every retrace the host is shown the screen.
#pragma once
#include <cstdint>

inline constexpr std::uint64_t FRAME_RATE_MILLIHERTZ = 70086;
inline constexpr std::uint64_t RETRACE_US = 64;

// Machine time now, from 0 at start-up.
std::uint64_t machine_time_us();
// Start of vertical retrace number k (k >= 1); the first frame's retrace is number 1.
std::uint64_t retrace_start_us(std::uint64_t k);
// Index of the last retrace that has begun at machine time t (0 before the first).
std::uint64_t retraces_begun_by(std::uint64_t t);
bool in_vertical_retrace();
// Machine time at which the retrace bit next changes.
std::uint64_t next_retrace_change_us();

// Lets machine time pass; every retrace begun on the way is presented to the host, and in real
// time the platform sleeps where the machine has run ahead of the wall clock.
void advance_machine_time(std::uint64_t microseconds);
// Returns after n milliseconds of machine time.
void pause_ms(std::uint16_t milliseconds);
// In real time, brings the machine clock up to the wall clock where the host has fallen behind.
void catch_up_with_wall_clock();

void reset_machine_clock();
