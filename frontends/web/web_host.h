// The page's frontend: the emulated screen drawn into the page's canvas at the VGA's own pixels,
// keys from the page, the machine clock held to the browser's clock. Every wait yields to the
// browser (the program is suspended on a promise, by Asyncify), so the page stays responsive and
// the machine idles without spinning.
//
// The page's side (web/packview-page.js) is the object `Module.packviewPage` of the running
// module: it queues the keys the canvas receives, waits, and puts images into the canvas.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "frontends/web/frame_copy.h"
#include "frontends/window/frame_damage.h"
#include "machine/host.h"
#include "machine/machine_clock.h"

class Machine;

// The browser's clock (performance.now); a sleep suspends the program on a timer.
class WebWallClock : public WallClock {
public:
    std::uint64_t now_us() override;
    void sleep_us(std::uint64_t microseconds) override;
};

class WebHost : public Host {
public:
    // The machine is to use wall_clock() before it starts.
    WebHost(Machine& machine, int dots_per_column = 8);

    WallClock& wall_clock() { return clock_; }

    bool real_time() const override { return true; }
    // Keeps a copy of a frame that shows something new and asks the browser for a paint; the
    // browser paints the newest copy at its next display frame, so frames it cannot show are
    // skipped and the next carries their change. A paint draws and puts only the cells that
    // changed since the last one.
    void present(const DisplayFrame& frame) override;
    void pump_input() override { deliver_keys(); }
    // Waits for a key from the page, up to max_wait_us. When the page has asked for a hold (a
    // script waiting for the program to settle), the screen as it stands is drawn and the program
    // stays here until the page lets it go on.
    void idle(std::uint64_t max_wait_us) override;
    void beep() override {}
    // A key, or the page asking for the program's next idle point, wakes a wait.
    bool waits_while_quiet() const override { return true; }

    // Something to do once, at the program's first idle point (a key poll with none waiting),
    // before the host waits: what the page wants soon but not before the first frame.
    void at_first_idle(std::function<void()> work) { first_idle_ = std::move(work); }

    // Draws the screen as it stands now, at once: the program's last frame, when it has ended.
    void show_now(const DisplayFrame& frame);
    // The browser's paint: draws the newest frame kept, if it is not drawn yet.
    void paint();

private:
    int deliver_keys();
    void draw(const DisplayFrame& frame);
    // Converts the rectangle of pixels to RGBA and puts it into the canvas.
    void put(int x, int y, int width, int height);

    Machine& machine_;
    WebWallClock clock_;
    int dots_;
    FrameHistory painted_;  // what the canvas shows
    FrameCopy shown_;       // the newest frame, drawn at the next paint
    bool paint_pending_ = false;
    std::function<void()> first_idle_;
    std::unique_ptr<std::uint8_t[]> rgb_;   // the screen's pixels, RGB
    std::unique_ptr<std::uint8_t[]> rgba_;  // the same as the canvas takes them
};
