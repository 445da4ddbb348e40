#include "frontends/headless/headless_host.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "frontends/headless/snapshot.h"
#include "frontends/pixels/png_image.h"
#include "frontends/pixels/vga_pixels.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/machine_clock.h"

HeadlessHost::HeadlessHost(KeyScript script, std::string snapshot_dir, int font_width)
    : script_(std::move(script)), snapshot_dir_(std::move(snapshot_dir)), font_width_(font_width) {}

// Nothing is shown: the screen is read at snapshots.
void HeadlessHost::present(const DisplayFrame&) {}

void HeadlessHost::idle(std::uint64_t) {
    if (next_step_ == script_.steps.size()) {
        write_final_snapshot(std::nullopt);
        throw KeyScriptEnded{};
    }
    while (next_step_ < script_.steps.size()) {
        const ScriptStep& step = script_.steps[next_step_];
        switch (step.kind) {
        case ScriptStep::Kind::snap: {
            char name[24];
            std::snprintf(name, sizeof name, "%04d", ++snapshots_written_);
            write_snapshot_file(std::string(name) + ".json", std::nullopt);
            write_picture_file(std::string(name) + ".png");
            ++next_step_;
            break;
        }
        case ScriptStep::Kind::wait:
            if (!waiting_) {
                waiting_ = true;
                wait_until_us_ = machine_time_us() + step.wait_ms * 1000;
            }
            if (machine_time_us() < wait_until_us_) {
                return;
            }
            waiting_ = false;
            ++next_step_;
            break;
        case ScriptStep::Kind::keys:
            for (std::uint16_t word : step.keystrokes) {
                if (word == KEYSTROKE_CTRL_BREAK) {
                    bios_ctrl_break();
                } else {
                    bios_store_keystroke(word);
                }
            }
            ++next_step_;
            return;
        }
    }
}

void HeadlessHost::write_final_snapshot(std::optional<int> exit_code) {
    write_snapshot_file(exit_code ? "exit.json" : "end.json", exit_code);
}

void HeadlessHost::write_snapshot_file(const std::string& name, std::optional<int> exit_code) {
    if (snapshot_dir_.empty()) {
        return;
    }
    const std::string path = snapshot_dir_ + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << machine_snapshot_json(exit_code);
    if (!out) {
        throw std::runtime_error("cannot write snapshot " + path);
    }
}

// The picture of the same moment as the snapshot: the frame a monitor would be showing now, with
// the DAC as it stands (mid-fade included) and the blink and cursor phases of this retrace.
void HeadlessHost::write_picture_file(const std::string& name) {
    if (snapshot_dir_.empty()) {
        return;
    }
    const std::string path = snapshot_dir_ + "/" + name;
    std::string error;
    const std::optional<std::string> png = encode_png(display_frame_image(current_display_frame(), font_width_), error);
    if (!png) {
        throw std::runtime_error("cannot encode snapshot picture " + path + ": " + error);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << *png;
    if (!out) {
        throw std::runtime_error("cannot write snapshot picture " + path);
    }
}
