#include "app/session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "app/art_notes.h"
#include "app/list_command.h"
#include "app/printable_text.h"
#include "app/standard_streams.h"
#include "frontends/common/farewell_text.h"
#include "frontends/headless/headless_host.h"
#ifdef PACKVIEW_HAVE_TERMINAL
#include "frontends/terminal/terminal_capabilities.h"
#include "frontends/terminal/terminal_host.h"
#endif
#ifdef PACKVIEW_HAVE_WINDOW
#include "frontends/window/window_host.h"
#endif
#include "machine/machine.h"
#include "machine/pack_opening.h"
#include "program/file_viewer.h"
#include "program/playback.h"
#include "program/program.h"

namespace {

constexpr int NOTHING_MATCHED = 1;
constexpr int NOT_ART = 1;
// What a pack of one file lists: that file, whatever its name.
constexpr std::string_view ONE_FILE_MATCH = "*.*";

int fail(const std::string& message, int status = SESSION_SETUP_FAILURE) {
    report(message);
    return status;
}

// A note of several lines (one a member left out) is said a line at a time, each its own message.
void say(const std::string& note) {
    for (std::size_t start = 0; start < note.size();) {
        const std::size_t end = std::min(note.find('\n', start), note.size());
        if (end > start) {
            report(note.substr(start, end - start));
        }
        start = end + 1;
    }
}

// The pack as messages name it.
std::string shown_pack(const CommandLine& line) {
    return line.pack_directory.empty() ? std::string("the current folder") : line.pack_directory;
}

// The machine and the program of one session.
struct Session {
    explicit Session(const CommandLine& line)
        : machine(MachineSettings{line.dos_memory_kb}), program(machine), play(line.play), playback{line.baud} {}

    // Opens the pack the command line names, with the files its catalogue is to list: 0, or the
    // exit status after a message. A --match that chooses nothing is refused before anything is
    // shown. `note` is what to tell the user of the pack (what an archive left out).
    int open_pack_of(const CommandLine& line, std::string& note) {
        program.set_catalogue_match(line.match);
        program.set_font_override(line.font);
        PackOpening pack = open_pack(line.pack_directory, art_file_patterns());
        if (pack.refusal != PackOpening::Refusal::none) {
            return fail(pack.error, pack.refusal == PackOpening::Refusal::not_art ? NOT_ART : SESSION_SETUP_FAILURE);
        }
        machine.use_pack_source(std::move(pack.source));
        if (pack.one_file && line.match.empty()) {
            program.set_catalogue_match(ONE_FILE_MATCH);
        }
        note = pack.note;
        if (!line.match.empty() && !program.match_chooses_any(line.match)) {
            report("--match '" + line.match + "' chooses no file in " + shown_pack(line));
            return NOTHING_MATCHED;
        }
        if (!line.open.empty()) {
            program.empty_catalogue();
            program.scan_catalogue();
            if (program.find_entry(line.open) == 0) {
                report("--open '" + printable_text(line.open) + "' names no file the menu of " + shown_pack(line) + " lists");
                return NOTHING_MATCHED;
            }
            program.set_opening(line.open);
        }
        return 0;
    }

    // Starts the machine with its host and runs the program (or, for --play, the playback) to its
    // end; returns its exit code.
    int run(Host& host) {
        machine.start(&host);
        try {
            if (play) {
                PlaybackProgram(machine, program, playback).run_playback();
            }
            program.run_program();
        } catch (const ProgramExit& exit) {
            return exit.code;
        }
    }

    // The program's farewell, if it left one.
    std::string farewell() const { return farewell_text(machine.console_last_message()); }

    // The farewell on standard output; the run's exit code, or OUTPUT_FAILURE_STATUS when the
    // farewell cannot be written.
    int print_farewell(int code) const {
        const std::string text = farewell();
        if (!text.empty() && !print_standard_output(text + "\n")) {
            return OUTPUT_FAILURE_STATUS;
        }
        return code;
    }

    // After the run, where the words stay readable: what its viewings could not show as the
    // files have it (a 24-bit file's colours merged into the screen's 16, a font shown in
    // another), a line a note.
    void say_viewing_notes() const {
        for (const Program::ViewingNote& seen : program.viewing_notes()) {
            const FontChoice* font = std::get_if<FontChoice>(&seen.what);
            report(printable_text(seen.name) + ": " + (font != nullptr ? font_note_text(*font) : art_note_text(std::get<ArtNote>(seen.what))));
        }
    }

    // After a run, where it stays readable: the files beyond the menu's capacity, when there
    // were; or, when the catalogue was empty (a folder or an archive without art), a line that
    // says so and what was looked for. The run's exit code, or OUTPUT_FAILURE_STATUS when the
    // line cannot be written.
    int note_empty_pack(const CommandLine& line, int code) const {
        if (const std::uint64_t left_out = program.catalogue_left_out(); left_out != 0) {
            const bool noted = report(shown_pack(line) + ": left out " + std::to_string(left_out) +
                                      (left_out == 1 ? " file" : " files") + " (the menu holds " +
                                      std::to_string(CATALOGUE_CAPACITY) + ")");
            return noted || code != 0 ? code : OUTPUT_FAILURE_STATUS;
        }
        if (!program.catalogue.empty()) {
            return code;
        }
        const bool noted = report(empty_pack_text(line));
        return noted || code != 0 ? code : OUTPUT_FAILURE_STATUS;
    }

    // The line that says a pack holds no art and what was looked for.
    static std::string empty_pack_text(const CommandLine& line) {
        std::string looked_for = art_file_patterns();
        for (std::size_t comma = looked_for.find(','); comma != std::string::npos;
             comma = looked_for.find(',', comma + 2)) {
            looked_for.replace(comma, 1, ", ");
        }
        return "no art files in " + shown_pack(line) + " (it looks for " + looked_for + ")";
    }

    Machine machine;
    Program program;
    bool play;
    PlaybackSettings playback;
};

// The snapshot folder as an absolute path, made with its parents when missing.
bool prepare_snapshot_folder(const std::string& folder, std::string& resolved, std::string& error) {
    if (folder.empty()) {
        resolved.clear();
        return true;
    }
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, failure);
    if (!failure) {
        std::filesystem::create_directories(absolute, failure);
    }
    if (failure || access(absolute.c_str(), W_OK) != 0) {
        error = folder + ": cannot write snapshots there: " +
                (failure ? failure.message() : std::string(std::strerror(errno)));
        return false;
    }
    resolved = absolute.string();
    return true;
}

// What a scripted run (headless or window) needs before the machine starts: the snapshot folder
// ready and the pack open. 0, or the exit status after a message.
int prepare_scripted_run(Session& session, const CommandLine& line, std::string& snapshot_folder) {
    std::string error;
    if (!prepare_snapshot_folder(line.snapshot_dir, snapshot_folder, error)) {
        return fail(error);
    }
    std::string note;
    const int status = session.open_pack_of(line, note);
    say(note);
    return status;
}

}  // namespace

int run_headless_session(const CommandLine& line) {
    std::string error;
    std::optional<KeyScript> script = parse_key_script(line.keys, error);
    if (!script) {
        return fail(error);
    }
    Session session(line);
    std::string snapshot_folder;
    if (const int status = prepare_scripted_run(session, line, snapshot_folder); status != 0) {
        return status;
    }
    HeadlessHost host(session.machine, std::move(*script), snapshot_folder, line.font_width);
    try {
        const int code = session.run(host);
        host.write_final_snapshot(code);
        const int status = session.print_farewell(code);
        session.say_viewing_notes();
        return session.note_empty_pack(line, status);
    } catch (const KeyScriptEnded&) {
        session.say_viewing_notes();
        report("key script ended");
        return session.note_empty_pack(line, SESSION_SCRIPT_ENDED);
    } catch (const std::runtime_error& failure) {
        return fail(failure.what());
    }
}

int run_list_session(const CommandLine& line) {
    Session session(line);
    std::string note;
    const int status = session.open_pack_of(line, note);
    say(note);
    if (status != 0) {
        return status;
    }
    std::vector<ListedFile> files;
    try {
        files = list_catalogue(session.machine, session.program);
    } catch (const ProgramExit& stop) {
        std::string message = session.machine.console_last_message();
        message.erase(message.find_last_not_of("\r\n") + 1);
        report(shown_pack(line) + ": " + message);
        return stop.code;
    } catch (const std::runtime_error& failure) {
        return fail(shown_pack(line) + ": " + failure.what());
    }
    if (!print_standard_output(line.json ? list_json(files) : list_text(files))) {
        return OUTPUT_FAILURE_STATUS;
    }
    return session.note_empty_pack(line, 0);
}

int run_terminal_session([[maybe_unused]] const CommandLine& line) {
#ifdef PACKVIEW_HAVE_TERMINAL
    if (!standard_output_is_terminal()) {
        return fail("standard output is not a terminal (use --headless or --render)");
    }
    if (terminal_type_is_dumb(std::getenv("TERM"))) {
        return fail("this terminal cannot show a full screen (TERM is dumb or unset); "
                    "to see a file here: packview --render FILE --to utf8");
    }
    Session session(line);
    std::string note;
    if (const int status = session.open_pack_of(line, note); status != 0) {
        return status;
    }
    // The rows the program scrolls as one: the viewer's page view, or a playback's whole screen.
    TerminalHost host(session.machine, parse_colour_mode(line.color), ScrollRegion{1, line.play ? SCREEN_ROWS : VIEW_ROWS});
    host.start();
    const int code = session.run(host);
    host.finish(code, session.farewell());
    say(note);  // after the session, where it stays readable
    session.say_viewing_notes();
    return session.note_empty_pack(line, code);
#else
    return fail("this packview is built without the terminal viewer (use --headless or --render)");
#endif
}

int run_window_session([[maybe_unused]] const CommandLine& line) {
#ifdef PACKVIEW_HAVE_WINDOW
    std::string error;
    std::optional<WindowScript> script = parse_window_script(line.keys, error);
    if (!script) {
        return fail(error);
    }
    Session session(line);
    std::string snapshot_folder;
    if (const int status = prepare_scripted_run(session, line, snapshot_folder); status != 0) {
        return status;
    }
    WindowHost host(session.machine,
                    WindowSettings{line.font_width, line.crt_aspect, std::move(*script), snapshot_folder});
    try {
        host.start();
        const int code = session.run(host);
        host.finish();
        const int status = session.print_farewell(code);
        session.say_viewing_notes();
        return session.note_empty_pack(line, status);
    } catch (const std::runtime_error& failure) {
        return fail(failure.what());
    }
#else
    return fail("this packview is built without the window (PACKVIEW_WINDOW=OFF)");
#endif
}

struct HostedSession::Parts {
    explicit Parts(const CommandLine& given) : line(given), session(given) {}
    CommandLine line;
    Session session;
};

HostedSession::HostedSession(const CommandLine& line) : parts_(std::make_unique<Parts>(line)) {}
HostedSession::~HostedSession() = default;

int HostedSession::open_pack(std::string& note) { return parts_->session.open_pack_of(parts_->line, note); }

Machine& HostedSession::machine() { return parts_->session.machine; }

std::string HostedSession::catalogue_json() {
    const Program& running = parts_->session.program;
    Program lister(parts_->session.machine);
    lister.set_catalogue_match(running.catalogue_match());
    lister.set_font_override(running.font_override());
    try {
        const std::vector<ListedFile> files = list_catalogue(parts_->session.machine, lister);
        listed_empty_ = files.empty();
        return list_json(files);
    } catch (const ProgramExit&) {
        return "[]";
    } catch (const std::runtime_error&) {
        return "[]";
    }
}

int HostedSession::place() const {
    const Program& program = parts_->session.program;
    return program.viewing_entry() > 0 ? program.viewing_entry() : -program.menu_state.selected;
}

int HostedSession::menu_row() const { return parts_->session.program.menu_state.highlight_row; }

std::string HostedSession::empty_pack_note() const {
    return !listed_empty_ ? std::string() : Session::empty_pack_text(parts_->line);
}

int HostedSession::run(Host& host) { return parts_->session.run(host); }

std::string HostedSession::farewell() const { return parts_->session.farewell(); }
