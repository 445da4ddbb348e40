// A program that waits for the retrace and polls the keyboard once a frame runs at the display
// rate, and a tight poll lets machine time pass a frame at a time; held to a wall clock whose
// sleeps overshoot, as a busy host's do, it still keeps that rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "machine/machine.h"
#include "program/program.h"
#include "test_support.h"

namespace {

class CountingHost : public Host {
public:
    bool real_time() const override { return false; }
    void present(const DisplayFrame&) override { ++frames; }
    void pump_input() override {}
    void idle(std::uint64_t) override {}
    void beep() override {}
    int frames = 0;
};

// One frame of the viewer's scroll loop, without its drawing.
void scroll_loop_frame(Machine& machine, Program& program) {
    program.wait_vertical_retrace();
    EXPECT_FALSE(machine.key_waiting());
    machine.flush_key_buffer();
}

TEST(FramePaceTest, RetraceWaitThenEmptyPollKeepsSeventyFramesASecond) {
    CountingHost host;
    Machine machine;
    Program program(machine);
    machine.start(&host);
    scroll_loop_frame(machine, program);
    const std::uint64_t start = machine.machine_time_us();
    for (int frame = 0; frame < 70; ++frame) {
        scroll_loop_frame(machine, program);
    }
    // 70 frames at 70.086 Hz: just under a second, not two.
    const std::uint64_t elapsed = machine.machine_time_us() - start;
    EXPECT_NEAR(static_cast<double>(elapsed), 70 * 1e6 / 70.086, 100.0);
}

TEST(FramePaceTest, TightPollMovesOnAFrameAPoll) {
    CountingHost host;
    Machine machine;
    machine.start(&host);
    for (int poll = 0; poll < 140; ++poll) {
        EXPECT_FALSE(machine.key_waiting());
    }
    EXPECT_GE(host.frames, 139);
    EXPECT_LE(host.frames, 140);
}

// A wall clock of a busy host: every sleep lasts `overshoot_us` longer than asked; nothing else
// takes time.
class OvershootingWallClock : public WallClock {
public:
    explicit OvershootingWallClock(std::uint64_t overshoot_us) : overshoot_us_(overshoot_us) {}
    std::uint64_t now_us() override { return now_; }
    void sleep_us(std::uint64_t microseconds) override { now_ += microseconds + overshoot_us_; }

private:
    std::uint64_t overshoot_us_;
    std::uint64_t now_ = 1'000'000;
};

// A real-time host whose idle waits sleep the whole time allowed on that clock, as the terminal
// host does when no key comes.
class RealTimeModelHost : public Host {
public:
    explicit RealTimeModelHost(WallClock& clock) : clock_(clock) {}
    bool real_time() const override { return true; }
    void present(const DisplayFrame&) override { ++frames; }
    void pump_input() override {}
    void idle(std::uint64_t max_wait_us) override { clock_.sleep_us(max_wait_us); }
    void beep() override {}
    int frames = 0;

private:
    WallClock& clock_;
};

// A machine and its program on a model wall clock.
class ModelWallClock {
public:
    explicit ModelWallClock(std::uint64_t overshoot_us) : clock(overshoot_us), host(clock) {
        machine.use_wall_clock(&clock);
        machine.start(&host);
    }
    double elapsed_frames(std::uint64_t since_us) { return static_cast<double>(clock.now_us() - since_us) * 70.086 / 1e6; }

    OvershootingWallClock clock;
    RealTimeModelHost host;
    Machine machine;
    Program program{machine};
};

constexpr std::initializer_list<std::uint64_t> OVERSHOOTS_US = {0, 60, 200, 600, 1000};

TEST(FramePaceTest, OvershootingSleepsStillGiveEveryRetraceToTheScrollLoop) {
    for (const std::uint64_t overshoot : OVERSHOOTS_US) {
        ModelWallClock model(overshoot);
        scroll_loop_frame(model.machine, model.program);
        const std::uint64_t start = model.clock.now_us();
        const int frames_before = model.host.frames;
        for (int frame = 0; frame < 140; ++frame) {
            scroll_loop_frame(model.machine, model.program);
        }
        // 140 loop frames take two seconds of wall time, not four, and every retrace is shown.
        EXPECT_NEAR(model.elapsed_frames(start), 140.0, 1.5) << "overshoot " << overshoot << " us";
        EXPECT_NEAR(model.host.frames - frames_before, 140, 1) << "overshoot " << overshoot << " us";
    }
}

// The menu's fade and slide take as long on the wall clock as they take in machine time.
TEST(FramePaceTest, OvershootingSleepsKeepTheFadeAndSlidePace) {
    const auto fade_and_slide = [](Program& program) {
        program.save_palette();
        program.black_out_palette();
        program.fade_in_palette();
        program.slide_in_logo();
        program.fade_out_palette();
    };
    CountingHost virtual_host;
    Machine machine;
    Program program(machine);
    machine.start(&virtual_host);
    const std::uint64_t virtual_start = machine.machine_time_us();
    fade_and_slide(program);
    const double machine_frames = static_cast<double>(machine.machine_time_us() - virtual_start) * 70.086 / 1e6;
    ASSERT_GT(machine_frames, 30.0);
    for (const std::uint64_t overshoot : OVERSHOOTS_US) {
        ModelWallClock model(overshoot);
        const std::uint64_t start = model.clock.now_us();
        fade_and_slide(model.program);
        EXPECT_NEAR(model.elapsed_frames(start), machine_frames, 1.5) << "overshoot " << overshoot << " us";
    }
}

// The viewer left alone, as a user in a terminal leaves it: the whole program on a wall clock
// whose sleeps overshoot, a pack of one file, Enter in the menu and then no key for MEASURE_S
// seconds of wall time. The panel ticker steps every fifth retrace, 70.086 / 5 times a second.
class PacedViewerHost : public Host {
public:
    static constexpr double MEASURE_S = 30.0;

    PacedViewerHost(WallClock& clock, Machine& machine, const Program& program)
        : clock_(clock), machine_(machine), program_(program) {}

    bool real_time() const override { return true; }
    void pump_input() override {}
    void beep() override {}

    // Counts the ticker's steps from the first one on.
    void present(const DisplayFrame&) override {
        const std::uint8_t frame = program_.ticker_frame;
        if (frame != last_frame_ && frame != 0) {
            if (steps_ == 0) {
                first_step_us_ = clock_.now_us();
            }
            ++steps_;
            last_step_us_ = clock_.now_us();
        }
        last_frame_ = frame;
    }

    // Enter at the menu; Escape once the measure is over, and Escape again in the menu.
    void idle(std::uint64_t max_wait_us) override {
        clock_.sleep_us(max_wait_us);
        if (!entered_) {
            entered_ = true;
            machine_.bios_store_keystroke(KEYSTROKE_ENTER);
        } else if (steps_ > 0 && static_cast<double>(clock_.now_us() - first_step_us_) / 1e6 >= MEASURE_S) {
            machine_.bios_store_keystroke(KEYSTROKE_ESCAPE);
        }
    }

    // Steps a second between the first and the last.
    double rate() const {
        return steps_ < 2 ? 0.0 : (steps_ - 1) / (static_cast<double>(last_step_us_ - first_step_us_) / 1e6);
    }
    int steps() const { return steps_; }

private:
    WallClock& clock_;
    Machine& machine_;
    const Program& program_;
    bool entered_ = false;
    std::uint8_t last_frame_ = 0;
    int steps_ = 0;
    std::uint64_t first_step_us_ = 0;
    std::uint64_t last_step_us_ = 0;
};

TEST(FramePaceTest, ViewerTickerStepsFourteenTimesASecondOfWallTime) {
    test_support::TempDir pack;
    pack.write("A.LIT", "PACE FILE\r\n");
    for (const std::uint64_t overshoot : OVERSHOOTS_US) {
        OvershootingWallClock clock(overshoot);
        Machine machine;
        Program program(machine);
        PacedViewerHost host(clock, machine, program);
        test_support::use_folder_pack(machine, pack.path());
        machine.use_wall_clock(&clock);
        machine.start(&host);
        try {
            program.run_program();
            FAIL() << "the program did not end";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.code, 0);
        }
        EXPECT_GT(host.steps(), 400) << "overshoot " << overshoot << " us";
        EXPECT_NEAR(host.rate(), 70.086 / 5, 0.1) << "overshoot " << overshoot << " us";
        EXPECT_EQ(machine.video_text[0], 0x20);  // the quit's plain screen
    }
}

// A real-time host that may wait long while the program only polls: it records each wait it is
// allowed and sleeps it whole on the wall clock (no key comes), presenting what it is shown.
class QuietWaitHost : public Host {
public:
    QuietWaitHost(WallClock& clock, bool waits_while_quiet) : clock_(clock), waits_while_quiet_(waits_while_quiet) {}
    bool real_time() const override { return true; }
    void present(const DisplayFrame& frame) override { presented.push_back(frame.frame_number); }
    void pump_input() override {}
    void idle(std::uint64_t max_wait_us) override {
        waits_us.push_back(max_wait_us);
        clock_.sleep_us(max_wait_us);
    }
    void beep() override {}
    bool waits_while_quiet() const override { return waits_while_quiet_; }
    std::vector<std::uint64_t> waits_us;
    std::vector<std::uint64_t> presented;

private:
    WallClock& clock_;
    bool waits_while_quiet_;
};

constexpr std::uint64_t FRAME_US = 14'269;  // 1 / 70.086 s

// Polls with nothing between them wait up to a second on a host that can (a frame on one that
// cannot), up to the next blink of a cursor or of blinking characters on the screen; anything
// done between two polls (drawn, moved, timed) brings back the wait of a frame.
TEST(FramePaceTest, QuietPollsWaitLongWhereNothingCanChange) {
    struct Case {
        const char* what;
        bool host_waits;
        void (*between)(Machine&);  // done before the third poll
        std::uint64_t longest_us;   // the third poll's wait at most
        std::uint64_t shortest_us;  // and at least
    };
    const std::vector<Case> cases = {
        {"nothing", true, [](Machine&) {}, 1'000'000, 1'000'000 - FRAME_US},
        {"a host that waits a frame", false, [](Machine&) {}, FRAME_US, 0},
        {"a cell drawn", true, [](Machine& m) { m.video_text[0] = 'x'; }, FRAME_US, 0},
        {"the cursor moved", true, [](Machine& m) { m.console_goto(5, 5); }, FRAME_US, 0},
        {"time taken", true, [](Machine& m) { m.pause_ms(1); }, FRAME_US, 0},
        {"a port read", true, [](Machine& m) { (void)m.port_in(PORT_DAC_DATA); }, FRAME_US, 0},
        {"a font loaded", true, [](Machine& m) { m.restore_rom_font(); }, FRAME_US, 0},
    };
    for (const Case& c : cases) {
        OvershootingWallClock clock(0);
        QuietWaitHost host(clock, c.host_waits);
        Machine machine;
        machine.use_wall_clock(&clock);
        machine.start(&host);
        machine.set_cursor_shape(CURSOR_HIDDEN);
        machine.set_bright_backgrounds(true);
        const std::uint64_t start_us = machine.machine_time_us();
        EXPECT_FALSE(machine.key_waiting());
        EXPECT_FALSE(machine.key_waiting());
        c.between(machine);
        EXPECT_FALSE(machine.key_waiting());
        ASSERT_EQ(host.waits_us.size(), 3u) << c.what;
        EXPECT_LE(host.waits_us[0], FRAME_US) << c.what;
        EXPECT_LE(host.waits_us[2], c.longest_us) << c.what;
        EXPECT_GE(host.waits_us[2], c.shortest_us) << c.what;
        // Machine time has passed with the waits, and the frame it came to is presented.
        const std::uint64_t waited = host.waits_us[0] + host.waits_us[1] + host.waits_us[2];
        EXPECT_GE(machine.machine_time_us() - start_us + FRAME_US, waited) << c.what;
        ASSERT_FALSE(host.presented.empty()) << c.what;
        EXPECT_GE(host.presented.back() + 2, machine.machine_time_us() / FRAME_US) << c.what;
        EXPECT_LE(host.presented.back(), machine.machine_time_us() / FRAME_US) << c.what;
    }
    // A visible cursor blinks every 8 frames, blinking characters every 16: a quiet poll waits no
    // longer than that phase's next change.
    for (const bool cursor : {true, false}) {
        OvershootingWallClock clock(0);
        QuietWaitHost host(clock, true);
        Machine machine;
        machine.use_wall_clock(&clock);
        machine.start(&host);
        machine.set_cursor_shape(cursor ? CURSOR_NORMAL : CURSOR_HIDDEN);
        machine.set_bright_backgrounds(cursor);
        machine.video_text[1] = 0x87;  // blinking where bright backgrounds are off
        for (int poll = 0; poll < 40; ++poll) {
            EXPECT_FALSE(machine.key_waiting());
        }
        const std::uint64_t phase_frames = cursor ? 8 : 16;
        for (std::size_t poll = 2; poll < host.waits_us.size(); ++poll) {
            EXPECT_LE(host.waits_us[poll], phase_frames * FRAME_US) << (cursor ? "cursor" : "blink") << " poll " << poll;
        }
        // Every change of the phase is presented.
        for (std::uint64_t change = phase_frames; change < host.presented.back(); change += phase_frames) {
            EXPECT_TRUE(std::find(host.presented.begin(), host.presented.end(), change) != host.presented.end())
                << (cursor ? "cursor" : "blink") << " frame " << change;
        }
    }
}

}  // namespace
