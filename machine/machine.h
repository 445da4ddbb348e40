// The emulated PC as one object: text screen, VGA ports and DAC, character generator, BIOS
// keyboard ring, clock, console, DOS files, directory search and memory, the pack they read and
// the host that shows it. Every operation the program calls is a member of that name; the state
// of each part is a member too, so any number of machines live in one process, each on its own.
// The members are defined in the file of their part (console.cpp, keyboard.cpp, ...).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "machine/console.h"
#include "machine/dos_directory.h"
#include "machine/dos_files.h"
#include "machine/dos_memory.h"
#include "machine/host.h"
#include "machine/keyboard.h"
#include "machine/machine_clock.h"
#include "machine/pack_source.h"
#include "machine/program_exit.h"
#include "machine/vga_font.h"
#include "machine/vga_ports.h"
#include "machine/video_text.h"

struct MachineSettings {
    unsigned dos_memory_kb = DEFAULT_DOS_MEMORY_KB;
};

class Machine {
public:
    // The PC as DOS leaves it (see start), with no host and a pack of no files.
    explicit Machine(const MachineSettings& settings = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- The whole machine (machine.cpp)
    // The PC as DOS leaves it: screen all 0720h, cursor (1, 1) normal, blinking on, power-on DAC,
    // ROM font, empty keyboard ring, no open files, all DOS memory free, clock at 0 and the wall
    // clock's start now. host may be null (tests): nothing is presented, the clock is virtual.
    // The pack stays as it is.
    void start(Host* host);
    Host* host() const { return host_; }
    // The screen as a monitor would show it now.
    DisplayFrame current_display_frame() const;
    // The console as DOS leaves it: cursor (1, 1) normal, blinking on, and text_attribute the
    // attribute of the cell under the cursor with bit 7 cleared.
    void reset_console();

    // ---- The pack (machine.cpp)
    // Makes `source` the pack the DOS calls read; nullptr makes it a pack of no files.
    void use_pack_source(std::unique_ptr<PackSource> source);
    PackSource& pack_source() { return *pack_; }

    // ---- The text screen at B800h (video_text.cpp)
    // Written directly by the program.
    VideoText video_text = power_on_video_text();
    // A bulk copy into video_text (a screen or a run of rows). Like every call into the machine it
    // lets the display catch up first, so a monitor frame never shows half of an older copy.
    void copy_to_video_text(std::size_t offset, const std::uint8_t* source, std::size_t count);

    // ---- The console (console.cpp)
    // The one current attribute console output writes with.
    std::uint8_t text_attribute = NORMAL_ATTRIBUTE;
    // Writes each character at the cursor in text_attribute, acting on bell, backspace, line feed
    // and carriage return, wrapping at column 80 and scrolling at row 25.
    void console_write(std::string_view text);
    void console_write_char(std::uint8_t character);
    void console_write_line();
    void console_goto(int column, int row);
    void console_clear();
    void set_foreground(std::uint8_t value);
    void set_background(std::uint8_t value);
    void set_cursor_shape(std::uint16_t shape) { console_.shape = shape; }
    void set_bright_backgrounds(bool on) { console_.bright_backgrounds = on; }
    int cursor_column() const { return console_.column; }
    int cursor_row() const { return console_.row; }
    std::uint16_t cursor_shape() const { return console_.shape; }
    bool bright_backgrounds() const { return console_.bright_backgrounds; }
    // The text most recently written as one message: what console_write wrote since the last
    // cursor move, clear or whole-screen copy. It is what the user should still read after the
    // program ends.
    const std::string& console_last_message() const { return console_.last_message; }
    // The screen was overwritten wholesale: the message so far no longer stands on it.
    void console_forget_message() { console_.last_message.clear(); }

    // ---- The BIOS keyboard (keyboard.cpp)
    // What the keyboard interrupt does with a keystroke: appends it to the ring, or drops it when
    // the ring is full (returns false).
    bool bios_store_keystroke(std::uint16_t word) { return keyboard_.ring.store(word); }
    // Ctrl-Break: sets the break flag and stores the word 0000h.
    void bios_ctrl_break();
    bool ctrl_break_pending() const { return keyboard_.break_flag; }
    void clear_ctrl_break() { keyboard_.break_flag = false; }
    // A poll that finds nothing is an idle point: the host may type keys, and machine time runs
    // on to just before the next retrace.
    bool key_waiting();
    std::uint8_t fetch_key();
    // fetch_key, and once more after a 0: the key's one-byte code.
    std::uint8_t fetch_key_code();
    void flush_key_buffer() { keyboard_.ring.flush(); }

    // ---- The clock (machine_clock.cpp)
    // Machine time now, from 0 at start.
    std::uint64_t machine_time_us() const { return clock_.now_us; }
    bool in_vertical_retrace() const;
    // Machine time at which the retrace bit next changes.
    std::uint64_t next_retrace_change_us() const;
    // nullptr: the steady clock. Takes effect from the next start.
    void use_wall_clock(WallClock* clock) { wall_clock_ = clock != nullptr ? clock : &steady_wall_clock_; }
    // How long a real-time host may wait for machine time to reach `deadline`, counted from the
    // wall clock where that has run ahead of the machine, so that the lag of one wait is not added
    // to the next; for a virtual clock, deadline minus machine time.
    std::uint64_t wall_wait_until_us(std::uint64_t deadline);
    // Lets machine time pass; every retrace begun on the way is presented to the host, and in real
    // time the machine sleeps where it has run ahead of the wall clock.
    void advance_machine_time(std::uint64_t microseconds) {
        clock_.now_us += microseconds;
        if (clock_.now_us >= clock_.next_retrace_us) {
            notice_passed_retraces();
        }
    }
    // Returns after n milliseconds of machine time.
    void pause_ms(std::uint16_t milliseconds);
    // In real time, brings the machine clock up to the wall clock where the host has fallen
    // behind. A retrace that the wall clock has overrun by less than a frame is taken as reached,
    // not skipped: the machine stops RETRACE_LEAD_US before it, so that a retrace wait sees it
    // begin, and makes up the lag with shorter sleeps.
    void catch_up_with_wall_clock();

    // ---- The VGA ports (vga_ports.cpp)
    inline std::uint8_t port_in(std::uint16_t port);
    inline void port_out(std::uint16_t port, std::uint8_t value);
    // What the DAC holds now (for the display and for snapshots; the program reads it through
    // ports).
    const DacTable& dac_table() const { return vga_.dac; }
    // Every DAC entry in turn read through the ports (index, three data bytes), given to
    // `change(index, colour)`, and what it returns written back the same way: eight accesses an
    // entry, as a fade's loop makes them. The machine time, the port state and every frame
    // presented are those of that loop; but an entry within whose accesses no retrace begins,
    // where nothing can see them one by one, is moved at once.
    template <typename Change>
    void rewrite_dac_entries(Change change);

    // ---- The character generator (vga_font.cpp)
    // Loads a user font of `height` (1..32) scan lines a glyph, `glyphs` given as 256*height bytes.
    void load_user_font(const std::uint8_t* glyphs, int height, int code_page = CODE_PAGE_437);
    // Back to the ROM font.
    void restore_rom_font() {
        font_.user_font_loaded = false;
        ++font_.changes;
    }
    // The loaded user font, or null while the ROM font is in use.
    const VgaFont* user_font() const { return font_.user_font_loaded ? &font_.loaded : nullptr; }

    // ---- DOS files (dos_files.cpp)
    FileHandle file_open(std::string_view name);
    std::uint32_t file_size(FileHandle handle);
    void file_seek(FileHandle handle, std::uint32_t position);
    std::uint16_t file_read(FileHandle handle, std::uint8_t* buffer, std::uint16_t count);
    bool file_at_end(FileHandle handle);
    void file_close(FileHandle handle);
    // The code of the last failed operation since the previous call, then 0 (like IOResult).
    std::uint8_t dos_io_result();
    // Records a failure (used by the host mapping and by tests).
    void set_dos_io_result(std::uint8_t code) { files_.last_error = code; }

    // ---- The DOS directory (dos_directory.cpp)
    // DOS 4Eh / 4Fh: 0 and the next name in dir_search_found_name(), or a nonzero code (18: no
    // more). The pattern may be a comma-separated list ("*.ANS,*.ICE"): a name matches when it
    // matches any.
    std::uint8_t dir_search_first(std::string_view pattern, std::uint8_t attribute);
    std::uint8_t dir_search_next() { return directory_.next_match(); }
    const std::string& dir_search_found_name() const { return directory_.found_name; }
    // DOS 4300h: the name when it names a file (not a directory) of the pack, else "".
    std::string locate_file(std::string_view name);
    // The pack file a DOS name refers to: the aliased file for an alias, else the name itself.
    PackFile pack_file_for(std::string_view dos_name) const { return directory_.pack_file_for(dos_name); }

    // ---- DOS memory (dos_memory.cpp)
    // A granted block's segment, or 0 when DOS refuses.
    std::uint16_t dos_allocate(std::uint16_t paragraphs) { return memory_.allocate(paragraphs); }
    // Gives a block back; returns false (and changes nothing) for a segment that starts no block.
    bool dos_release(std::uint16_t segment) { return memory_.release(segment); }
    // The byte at segment:offset inside a granted block, nullptr outside every block.
    std::uint8_t* dos_memory_at(std::uint16_t segment, std::uint32_t offset) { return memory_.at(segment, offset); }
    unsigned dos_free_paragraphs() const { return memory_.free_paragraphs(); }
    // How many times a block was requested (tests use it to see that no DOS call happened).
    unsigned dos_memory_calls() const { return memory_.calls(); }

    // ---- Ending the program (program_exit.cpp)
    // The DOS exit: unwinds to the session with ProgramExit{code}.
    [[noreturn]] void end_program(std::uint8_t code);
    // Tests the last file operation: on failure writes "Runtime error N at OPERATION NAME." and a
    // line end at the cursor and ends the program with the error code.
    void io_failure_stop(std::string_view operation, std::string_view name);
    // Writes "^C" and a line end and ends the program with 255 when Ctrl-Break was pressed.
    void check_ctrl_break();

private:
    bool real_time() const { return host_ != nullptr && host_->real_time(); }
    std::uint64_t wall_elapsed_us();
    void synchronise_with_wall_clock();
    void notice_passed_retraces();
    void idle_until_next_frame();
    bool quiet_poll() const;
    std::uint64_t quiet_wait_end(std::uint64_t deadline) const;
    void remember_poll();
    void put_character(std::uint8_t character);
    void next_row();
    bool fill_window(OpenFile& file, std::size_t wanted);
    OpenFile* file_for(FileHandle handle);
    std::uint8_t read_input_status();

    MachineSettings settings_;
    Host* host_ = nullptr;
    std::unique_ptr<PackSource> pack_;
    ConsoleState console_;
    KeyboardState keyboard_;
    SteadyWallClock steady_wall_clock_;
    WallClock* wall_clock_ = &steady_wall_clock_;
    ClockState clock_;
    VgaState vga_;
    FontState font_;
    DosFileTable files_;
    DosDirectory directory_;
    DosMemory memory_;
};

// The ports are on the palette fades' path, 131072 accesses a fade: inline.
inline std::uint8_t Machine::port_in(std::uint16_t port) {
    if (port == PORT_INPUT_STATUS) {
        return read_input_status();
    }
    vga_.last_access_was_status_read = false;
    advance_machine_time(PORT_ACCESS_US);
    if (port == PORT_DAC_DATA) {
        const std::uint8_t value = vga_.dac_bytes()[vga_.read_position];
        vga_.read_position = vga_.read_position + 1 == DAC_BYTES ? 0 : vga_.read_position + 1;
        return value;
    }
    return 0xFF;  // an unconnected port
}

template <typename Change>
void Machine::rewrite_dac_entries(Change change) {
    constexpr unsigned COMPONENTS = DAC_BYTES / DAC_ENTRIES;
    constexpr std::uint64_t ENTRY_US = 2 * (1 + COMPONENTS) * PORT_ACCESS_US;
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        const auto dac_index = static_cast<std::uint8_t>(index);
        if (clock_.now_us + ENTRY_US < clock_.next_retrace_us) {
            DacColour& entry = vga_.dac[dac_index];
            const DacColour changed = change(dac_index, entry);
            entry = {static_cast<std::uint8_t>(changed.red & 0x3F), static_cast<std::uint8_t>(changed.green & 0x3F),
                     static_cast<std::uint8_t>(changed.blue & 0x3F)};
            const unsigned next = index + 1 == DAC_ENTRIES ? 0 : COMPONENTS * (static_cast<unsigned>(index) + 1);
            vga_.read_position = next;
            vga_.write_position = next;
            vga_.last_access_was_status_read = false;
            clock_.now_us += ENTRY_US;
            continue;
        }
        port_out(PORT_DAC_READ_INDEX, dac_index);
        DacColour entry{};
        entry.red = port_in(PORT_DAC_DATA);
        entry.green = port_in(PORT_DAC_DATA);
        entry.blue = port_in(PORT_DAC_DATA);
        const DacColour changed = change(dac_index, entry);
        port_out(PORT_DAC_WRITE_INDEX, dac_index);
        port_out(PORT_DAC_DATA, changed.red);
        port_out(PORT_DAC_DATA, changed.green);
        port_out(PORT_DAC_DATA, changed.blue);
    }
}

inline void Machine::port_out(std::uint16_t port, std::uint8_t value) {
    vga_.last_access_was_status_read = false;
    advance_machine_time(PORT_ACCESS_US);
    switch (port) {
    case PORT_DAC_READ_INDEX:
        vga_.read_position = 3u * value;
        break;
    case PORT_DAC_WRITE_INDEX:
        vga_.write_position = 3u * value;
        break;
    case PORT_DAC_DATA:
        vga_.dac_bytes()[vga_.write_position] = value & 0x3F;
        vga_.write_position = vga_.write_position + 1 == DAC_BYTES ? 0 : vga_.write_position + 1;
        break;
    default:
        break;
    }
}
