// packview's own program beside the viewer: one file of the pack played onto the screen as a
// caller's terminal showed it arriving over a serial line (core/art_playback), its bytes coming in
// time with the machine clock from the moment the machine starts. Keys: Space pauses and resumes,
// '+' and '-' double and halve the speed, Enter jumps to the end, Escape leaves; at the end the
// last screen stays until a key. The file is the first the pack's catalogue lists.
#pragma once
#include <cstdint>

#include "core/art_playback.h"
#include "machine/machine.h"
#include "program/program.h"

inline constexpr std::uint8_t KEY_PAUSE = ' ';
inline constexpr std::uint8_t KEY_FASTER = '+';
inline constexpr std::uint8_t KEY_SLOWER = '-';
// The speeds '+' and '-' keep to, in bits a second.
inline constexpr std::uint32_t SLOWEST_BAUD = 50;
inline constexpr std::uint32_t FASTEST_BAUD = MAX_BAUD;

struct PlaybackSettings {
    std::uint32_t baud = DEFAULT_BAUD;  // 0: everything at once
};

// The bytes that have arrived by a moment of machine time, at a speed that changes and with
// pauses: counted on from the last change.
class ArrivalClock {
public:
    explicit ArrivalClock(std::uint32_t baud) : baud_(baud) {}

    std::uint64_t bytes_at(std::uint64_t now_us) const;
    std::uint32_t baud() const { return baud_; }
    bool paused() const { return paused_; }
    void toggle_pause(std::uint64_t now_us);
    // Twice or half the speed, kept to SLOWEST_BAUD..FASTEST_BAUD; at baud 0 nothing changes.
    void faster(std::uint64_t now_us);
    void slower(std::uint64_t now_us);

private:
    void change_from(std::uint64_t now_us);

    std::uint32_t baud_;
    bool paused_ = false;
    std::uint64_t since_us_ = 0;    // the last change
    std::uint64_t bytes_before_ = 0;  // the bytes that had arrived by then
};

class PlaybackProgram {
public:
    // `program` lists the pack's files as its catalogue does (with its match) and sets the DAC.
    PlaybackProgram(Machine& machine, Program& program, PlaybackSettings settings);
    PlaybackProgram(const PlaybackProgram&) = delete;
    PlaybackProgram& operator=(const PlaybackProgram&) = delete;

    // Plays the file and ends through the machine's end_program: 0 when the user leaves or the pack
    // has no file to play, a DOS error code after a failed read.
    [[noreturn]] void run_playback();

private:
    void apply_look(const Art& art);
    // The screen as the playback stands once `bytes` have arrived, into video_text.
    void show(ArtPlayback& playback, std::uint64_t bytes);
    // Acts on one key; false for Escape.
    bool take_key(std::uint8_t key, ArtPlayback& playback);

    Machine& machine_;
    Program& program_;
    ArrivalClock arrivals_;
    std::uint64_t shown_position_ = ALL_BYTES;  // the playback's position on the screen
    bool cursor_shown_ = true;                  // the cursor as the screen shows it
};
