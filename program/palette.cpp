#include "program/palette.h"

#include "program/program.h"

namespace {

// An entry's access is four port accesses, 256 entries a fade step. The fades hand these the
// machine as a reference of their own, which no store into the DAC can be taken to change.
inline DacColour read_entry(Machine& machine, std::uint8_t index) {
    machine.port_out(PORT_DAC_READ_INDEX, index);
    DacColour entry{};
    entry.red = machine.port_in(PORT_DAC_DATA);
    entry.green = machine.port_in(PORT_DAC_DATA);
    entry.blue = machine.port_in(PORT_DAC_DATA);
    return entry;
}

inline void write_entry(Machine& machine, std::uint8_t index, DacColour colour) {
    machine.port_out(PORT_DAC_WRITE_INDEX, index);
    machine.port_out(PORT_DAC_DATA, colour.red);
    machine.port_out(PORT_DAC_DATA, colour.green);
    machine.port_out(PORT_DAC_DATA, colour.blue);
}

}  // namespace

DacColour Program::read_dac_entry(std::uint8_t index) { return read_entry(machine_, index); }

void Program::write_dac_entry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    write_entry(machine_, index, DacColour{red, green, blue});
}

void Program::set_fade_target(const DacTable& target) {
    viewing_palette_ = target;
    fade_to_viewing_palette_ = true;
}

void Program::wait_vertical_retrace() {
    // Let a retrace already under way run out, then catch the start of the next one.
    while ((machine_.port_in(PORT_INPUT_STATUS) & VERTICAL_RETRACE_BIT) != 0) {
    }
    while ((machine_.port_in(PORT_INPUT_STATUS) & VERTICAL_RETRACE_BIT) == 0) {
    }
}

void Program::save_palette() {
    Machine& machine = machine_;
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        saved_palette[static_cast<std::size_t>(index)] = read_entry(machine, static_cast<std::uint8_t>(index));
    }
}

// A step reads and writes back every entry through the ports; the machine makes the loop as one
// operation where no frame falls within it.
void Program::fade_in_step() {
    const DacTable& target_palette = fade_target();
    machine_.rewrite_dac_entries([&target_palette](std::uint8_t index, DacColour entry) {
        const DacColour& target = target_palette[index];
        if (entry.red < target.red) ++entry.red;
        if (entry.green < target.green) ++entry.green;
        if (entry.blue < target.blue) ++entry.blue;
        return entry;
    });
}

void Program::fade_out_step() {
    machine_.rewrite_dac_entries([](std::uint8_t, DacColour entry) {
        if (entry.red > 0) --entry.red;
        if (entry.green > 0) --entry.green;
        if (entry.blue > 0) --entry.blue;
        return entry;
    });
}

void Program::fade_in_palette() {
    for (int step = 0; step < FADE_STEPS; ++step) {
        fade_in_step();
    }
}

void Program::fade_out_palette() {
    for (int step = 0; step < FADE_STEPS; ++step) {
        fade_out_step();
    }
}

void Program::black_out_palette() {
    wait_vertical_retrace();
    Machine& machine = machine_;
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        write_entry(machine, static_cast<std::uint8_t>(index), DacColour{0, 0, 0});
    }
}

void Program::reset_palette_state() {
    saved_palette.fill(DacColour{0, 0, 0});
    viewing_palette_.fill(DacColour{0, 0, 0});
    fade_to_viewing_palette_ = false;
}
