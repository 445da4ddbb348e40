// A program that waits for the retrace and polls the keyboard once a frame runs at the display
// rate, and a tight poll lets machine time pass a frame at a time.
#include <gtest/gtest.h>

#include "effects/palette.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/machine_clock.h"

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
void scroll_loop_frame() {
    wait_vertical_retrace();
    EXPECT_FALSE(key_waiting());
    flush_key_buffer();
}

TEST(FramePaceTest, RetraceWaitThenEmptyPollKeepsSeventyFramesASecond) {
    CountingHost host;
    platform_startup(&host);
    scroll_loop_frame();
    const std::uint64_t start = machine_time_us();
    for (int frame = 0; frame < 70; ++frame) {
        scroll_loop_frame();
    }
    // 70 frames at 70.086 Hz: just under a second, not two.
    const std::uint64_t elapsed = machine_time_us() - start;
    EXPECT_NEAR(static_cast<double>(elapsed), 70 * 1e6 / 70.086, 100.0);
}

TEST(FramePaceTest, TightPollMovesOnAFrameAPoll) {
    CountingHost host;
    platform_startup(&host);
    for (int poll = 0; poll < 140; ++poll) {
        EXPECT_FALSE(key_waiting());
    }
    EXPECT_GE(host.frames, 139);
    EXPECT_LE(host.frames, 140);
}

}  // namespace
