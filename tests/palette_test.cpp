#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "program/palette.h"
#include "machine/machine.h"
#include "program/program.h"

namespace {

constexpr std::uint64_t ENTRY_ACCESSES = 4;                       // index, then three data bytes
constexpr std::uint64_t STEP_ACCESSES = DAC_ENTRIES * 2 * ENTRY_ACCESSES;  // read and write of each entry

// Keeps what every presented frame showed of the DAC, with the machine time of the frame.
class DacRecorder : public Host {
public:
    struct Sample {
        std::uint64_t frame;
        std::uint64_t time_us;
        DacTable dac;
    };
    bool real_time() const override { return false; }
    void present(const DisplayFrame& frame) override { samples.push_back({frame.frame_number, frame.time_us, *frame.dac}); }
    void pump_input() override {}
    void idle(std::uint64_t) override {}
    void beep() override {}
    std::vector<Sample> samples;
};

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine.start(&recorder);
        program.reset_program_state();
    }

    void set_dac(std::uint8_t index, DacColour colour) {
        machine.port_out(PORT_DAC_WRITE_INDEX, index);
        machine.port_out(PORT_DAC_DATA, colour.red);
        machine.port_out(PORT_DAC_DATA, colour.green);
        machine.port_out(PORT_DAC_DATA, colour.blue);
    }
    DacColour dac(int index) const {
        const DacColour colour = machine.dac_table()[static_cast<std::size_t>(index)];
        return {colour.red, colour.green, colour.blue};
    }

    DacRecorder recorder;
    Machine machine;
    Program program{machine};
};

TEST_F(PaletteTest, EntryAccessSetsTheIndexFirstThenMovesThreeBytes) {
    // Leave both DAC indexes part-way through an entry: each access must start afresh at its index.
    machine.port_out(PORT_DAC_WRITE_INDEX, 200);
    machine.port_out(PORT_DAC_DATA, 1);
    machine.port_out(PORT_DAC_READ_INDEX, 201);
    (void)machine.port_in(PORT_DAC_DATA);
    const std::uint64_t before = machine.machine_time_us();
    program.write_dac_entry(7, 11, 22, 33);
    EXPECT_EQ(machine.machine_time_us() - before, ENTRY_ACCESSES * PORT_ACCESS_US);
    EXPECT_EQ(dac(7), (DacColour{11, 22, 33}));
    EXPECT_EQ(machine.dac_table()[8], power_on_dac_entry(8));  // the next entry is untouched

    set_dac(9, {40, 50, 60});
    machine.port_out(PORT_DAC_READ_INDEX, 3);
    (void)machine.port_in(PORT_DAC_DATA);
    const std::uint64_t start = machine.machine_time_us();
    EXPECT_EQ(program.read_dac_entry(9), (DacColour{40, 50, 60}));
    EXPECT_EQ(machine.machine_time_us() - start, ENTRY_ACCESSES * PORT_ACCESS_US);
    EXPECT_EQ(program.read_dac_entry(7), (DacColour{11, 22, 33}));
}

TEST_F(PaletteTest, SavePaletteCopiesAllEntriesWithoutWaiting) {
    set_dac(0, {1, 2, 3});
    set_dac(255, {63, 62, 61});
    const std::uint64_t before = machine.machine_time_us();
    program.save_palette();
    EXPECT_EQ(machine.machine_time_us() - before, DAC_ENTRIES * ENTRY_ACCESSES * PORT_ACCESS_US);
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        EXPECT_EQ(program.saved_palette[static_cast<std::size_t>(index)], dac(index)) << "entry " << index;
    }
    program.reset_program_state();
    EXPECT_EQ(program.saved_palette[255], (DacColour{0, 0, 0}));
}

// Each case sits in its own DAC entry: one component starts at `start` and its saved value is
// `target`; every step must move it one unit towards the target, never past it, and leave a
// component above its target where it is.
struct StepCase {
    std::uint8_t start;
    std::uint8_t target;
};
const StepCase STEP_CASES[] = {{0, 20}, {0, 63}, {0, 0}, {10, 20}, {20, 20}, {30, 20}, {63, 0}, {63, 63}, {1, 1}, {5, 63}};

std::uint8_t expected_fade_in(StepCase c, int steps) {
    return c.start >= c.target ? c.start : static_cast<std::uint8_t>(std::min<int>(c.target, c.start + steps));
}
std::uint8_t expected_fade_out(StepCase c, int steps) { return static_cast<std::uint8_t>(std::max<int>(0, c.start - steps)); }

TEST_F(PaletteTest, EveryStepMovesEachComponentOneUnit) {
    for (const bool fading_in : {true, false}) {
        std::size_t entry = 1;
        for (const StepCase c : STEP_CASES) {
            // red carries the case, green and blue the same case shifted, to see them move alone
            set_dac(static_cast<std::uint8_t>(entry), {c.start, c.target, static_cast<std::uint8_t>(63 - c.start)});
            program.saved_palette[entry] = {c.target, c.start, static_cast<std::uint8_t>(63 - c.target)};
            ++entry;
        }
        for (int step = 1; step <= FADE_STEPS; ++step) {
            fading_in ? program.fade_in_step() : program.fade_out_step();
            entry = 1;
            for (const StepCase c : STEP_CASES) {
                const StepCase green{c.target, c.start};
                const StepCase blue{static_cast<std::uint8_t>(63 - c.start), static_cast<std::uint8_t>(63 - c.target)};
                const DacColour want = fading_in
                                              ? DacColour{expected_fade_in(c, step), expected_fade_in(green, step), expected_fade_in(blue, step)}
                                              : DacColour{expected_fade_out(c, step), expected_fade_out(green, step), expected_fade_out(blue, step)};
                ASSERT_EQ(dac(static_cast<int>(entry)), want)
                    << (fading_in ? "fade in" : "fade out") << ", step " << step << ", start " << int(c.start) << ", target " << int(c.target);
                ++entry;
            }
        }
    }
}

// The value a component shows at a presented frame, from the number of its writes already made:
// a frame is presented while one port access is under way, so the write that access makes may or
// may not have landed yet.
struct Observed {
    int entry;
    int component;  // 0 red, 1 green, 2 blue
    std::uint8_t start;
    std::uint8_t target;
};

void expect_frames_follow_steps(const std::vector<DacRecorder::Sample>& samples, std::uint64_t fade_start, bool fading_in,
                                const Observed& o) {
    int checked = 0;
    for (const DacRecorder::Sample& sample : samples) {
        const std::uint64_t accesses = (sample.time_us - fade_start) / PORT_ACCESS_US;
        // the access (from 1) that writes this component in step s (from 0)
        const std::uint64_t offset = static_cast<std::uint64_t>(o.entry) * 2 * ENTRY_ACCESSES + ENTRY_ACCESSES + 2 +
                                     static_cast<std::uint64_t>(o.component);
        auto writes_by = [&](std::uint64_t done) -> int {
            if (done < offset) return 0;
            return static_cast<int>(std::min<std::uint64_t>(FADE_STEPS, (done - offset) / STEP_ACCESSES + 1));
        };
        const DacColour colour = sample.dac[static_cast<std::size_t>(o.entry)];
        const std::uint8_t shown = o.component == 0 ? colour.red : o.component == 1 ? colour.green : colour.blue;
        const StepCase c{o.start, o.target};
        const int low = accesses == 0 ? 0 : writes_by(accesses - 1);
        const int high = writes_by(accesses);
        const std::uint8_t a = fading_in ? expected_fade_in(c, low) : expected_fade_out(c, low);
        const std::uint8_t b = fading_in ? expected_fade_in(c, high) : expected_fade_out(c, high);
        EXPECT_TRUE(shown == a || shown == b) << "frame " << sample.frame << " after " << low << " steps shows " << int(shown)
                                              << ", expected " << int(a);
        ++checked;
    }
    EXPECT_GE(checked, 30);  // a fade spans some 36 frames
}

TEST_F(PaletteTest, FadeInSeenFrameByFrameReachesTwentyAtStepTwentyAndTakesItsPortTime) {
    program.save_palette();
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        program.saved_palette[static_cast<std::size_t>(index)] = {0, 0, 0};
        set_dac(static_cast<std::uint8_t>(index), {0, 0, 0});
    }
    program.saved_palette[100] = {20, 63, 0};
    program.saved_palette[7] = {42, 42, 42};
    set_dac(7, {42, 42, 42});    // already there: read and written back unchanged
    set_dac(200, {30, 5, 0});    // above the (black) saved colour: kept
    recorder.samples.clear();
    const std::uint64_t start = machine.machine_time_us();
    program.fade_in_palette();
    EXPECT_EQ(machine.machine_time_us() - start, FADE_STEPS * STEP_ACCESSES * PORT_ACCESS_US);  // no waits of its own
    expect_frames_follow_steps(recorder.samples, start, true, {100, 0, 0, 20});
    expect_frames_follow_steps(recorder.samples, start, true, {100, 1, 0, 63});
    for (const DacRecorder::Sample& sample : recorder.samples) {
        EXPECT_EQ(sample.dac[7], (DacColour{42, 42, 42}));
        EXPECT_EQ(sample.dac[200], (DacColour{30, 5, 0}));
    }
    EXPECT_EQ(dac(100), (DacColour{20, 63, 0}));
    EXPECT_EQ(dac(200), (DacColour{30, 5, 0}));
}

TEST_F(PaletteTest, FadeOutSeenFrameByFrameTakesSixtyThreeStepsFromTheTop) {
    program.save_palette();  // the power-on palette
    set_dac(63, {63, 63, 63});
    recorder.samples.clear();
    const std::uint64_t start = machine.machine_time_us();
    program.fade_out_palette();
    EXPECT_EQ(machine.machine_time_us() - start, FADE_STEPS * STEP_ACCESSES * PORT_ACCESS_US);
    expect_frames_follow_steps(recorder.samples, start, false, {63, 0, 63, 0});
    expect_frames_follow_steps(recorder.samples, start, false, {20, 0, 42, 0});
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        EXPECT_EQ(dac(index), (DacColour{0, 0, 0})) << "entry " << index;
    }
    program.fade_in_palette();
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        EXPECT_EQ(dac(index), program.saved_palette[static_cast<std::size_t>(index)]) << "entry " << index;
    }
}

TEST_F(PaletteTest, RetraceWaitReturnsJustAfterARetraceBeginsOnceAFrame) {
    machine.advance_machine_time(retrace_start_us(3) + 5);  // inside retrace 3
    ASSERT_TRUE(machine.in_vertical_retrace());
    program.wait_vertical_retrace();
    const std::uint64_t first = machine.machine_time_us();
    EXPECT_EQ(retraces_begun_by(first), 4u);
    EXPECT_TRUE(machine.in_vertical_retrace());
    EXPECT_LE(first - retrace_start_us(4), 2 * PORT_ACCESS_US);
    program.wait_vertical_retrace();
    EXPECT_EQ(retraces_begun_by(machine.machine_time_us()), 5u);
    EXPECT_LE(machine.machine_time_us() - retrace_start_us(5), 2 * PORT_ACCESS_US);
}

TEST_F(PaletteTest, BlackOutCalledDuringARetraceWaitsForTheNextOne) {
    machine.advance_machine_time(retrace_start_us(5) + 10);
    ASSERT_TRUE(machine.in_vertical_retrace());
    const DacTable before = machine.dac_table();
    recorder.samples.clear();
    program.black_out_palette();
    ASSERT_FALSE(recorder.samples.empty());
    EXPECT_EQ(recorder.samples.front().frame, 6u);
    EXPECT_EQ(recorder.samples.front().dac, before);  // nothing written before retrace 6 began
    EXPECT_GE(machine.machine_time_us(), retrace_start_us(6) + DAC_ENTRIES * ENTRY_ACCESSES * PORT_ACCESS_US);
    EXPECT_LT(machine.machine_time_us(), retrace_start_us(6) + DAC_ENTRIES * ENTRY_ACCESSES * PORT_ACCESS_US + 4 * PORT_ACCESS_US);
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        EXPECT_EQ(dac(index), (DacColour{0, 0, 0})) << "entry " << index;
    }
}

}  // namespace

namespace {

// The fade's loop as the ports make it: each entry read (index, three data bytes), changed and
// written back (index, three data bytes).
template <typename Change>
void rewrite_through_ports(Machine& machine, Change change) {
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        const auto dac_index = static_cast<std::uint8_t>(index);
        machine.port_out(PORT_DAC_READ_INDEX, dac_index);
        DacColour entry{};
        entry.red = machine.port_in(PORT_DAC_DATA);
        entry.green = machine.port_in(PORT_DAC_DATA);
        entry.blue = machine.port_in(PORT_DAC_DATA);
        const DacColour changed = change(dac_index, entry);
        machine.port_out(PORT_DAC_WRITE_INDEX, dac_index);
        machine.port_out(PORT_DAC_DATA, changed.red);
        machine.port_out(PORT_DAC_DATA, changed.green);
        machine.port_out(PORT_DAC_DATA, changed.blue);
    }
}

// The machine's one operation for the loop leaves what the port accesses one by one leave: the
// DAC, the machine time, the ports' positions and every frame presented with what it showed,
// wherever in a frame the step begins (the unconnected port's accesses move the start).
TEST(DacRewriteTest, OneOperationIsTheLoopOfPortAccessesWhereverAFrameFalls) {
    const auto change = [](std::uint8_t index, DacColour entry) {
        // up by one towards a target of its own, and a value past 6 bits that the port masks
        const std::uint8_t target = static_cast<std::uint8_t>((index * 7) % 64);
        if (entry.red < target) ++entry.red;
        if (entry.green > 0) --entry.green;
        entry.blue = static_cast<std::uint8_t>(entry.blue + (index % 3 == 0 ? 65 : 0));
        return entry;
    };
    constexpr int FRAME_ACCESSES = 3600;  // a frame of 70 Hz is some 3571 accesses of 4 us
    for (int offset = 0; offset < FRAME_ACCESSES; offset += 13) {
        DacRecorder seen_bulk;
        DacRecorder seen_ports;
        Machine bulk;
        Machine ports;
        bulk.start(&seen_bulk);
        ports.start(&seen_ports);
        for (Machine* machine : {&bulk, &ports}) {
            for (int access = 0; access < offset; ++access) {
                machine->port_out(0x3C0, 0);
            }
            for (int step = 0; step < 3; ++step) {
                if (machine == &bulk) {
                    bulk.rewrite_dac_entries(change);
                } else {
                    rewrite_through_ports(ports, change);
                }
            }
        }
        ASSERT_EQ(bulk.machine_time_us(), ports.machine_time_us()) << offset;
        ASSERT_TRUE(bulk.dac_table() == ports.dac_table()) << offset;
        ASSERT_EQ(seen_bulk.samples.size(), seen_ports.samples.size()) << offset;
        for (std::size_t i = 0; i < seen_bulk.samples.size(); ++i) {
            ASSERT_EQ(seen_bulk.samples[i].frame, seen_ports.samples[i].frame) << offset;
            ASSERT_EQ(seen_bulk.samples[i].time_us, seen_ports.samples[i].time_us) << offset;
            ASSERT_TRUE(seen_bulk.samples[i].dac == seen_ports.samples[i].dac) << offset << ", frame " << i;
        }
        // The read and write positions: the next data bytes come from and go to the same places.
        ASSERT_EQ(bulk.port_in(PORT_DAC_DATA), ports.port_in(PORT_DAC_DATA)) << offset;
        bulk.port_out(PORT_DAC_DATA, 33);
        ports.port_out(PORT_DAC_DATA, 33);
        ASSERT_TRUE(bulk.dac_table() == ports.dac_table()) << offset;
    }
}

}  // namespace
