// packview: picks a frontend, changes into the pack directory and runs the program on the
// emulated PC.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "app/render_command.h"
#include "frontends/common/farewell_text.h"
#include "frontends/headless/headless_host.h"
#include "frontends/terminal/terminal_host.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/program_exit.h"
#include "shell/program.h"

namespace {

constexpr int SETUP_FAILURE = 2;
constexpr int SCRIPT_ENDED = 124;

int fail(const std::string& message) {
    std::cerr << "packview: " << message << '\n';
    return SETUP_FAILURE;
}

bool enter_pack_directory(const std::string& directory, std::string& error) {
    if (directory.empty() || chdir(directory.c_str()) == 0) {
        return true;
    }
    error = "cannot open pack directory " + directory + ": " + std::strerror(errno);
    return false;
}

// Runs the program to its end; returns its exit code.
int run_on_machine() {
    try {
        run_program();
    } catch (const ProgramExit& exit) {
        return exit.code;
    }
}

int run_headless(const CommandLine& line) {
    std::string error;
    std::optional<KeyScript> script = parse_key_script(line.keys, error);
    if (!script) {
        return fail(error);
    }
    if (!line.snapshot_dir.empty() && access(line.snapshot_dir.c_str(), W_OK) != 0) {
        return fail("cannot write snapshots to " + line.snapshot_dir + ": " + std::strerror(errno));
    }
    if (!enter_pack_directory(line.pack_directory, error)) {
        return fail(error);
    }
    HeadlessHost host(std::move(*script), line.snapshot_dir);
    platform_startup(&host, MachineSettings{line.dos_memory_kb});
    try {
        const int code = run_on_machine();
        host.write_final_snapshot(code);
        const std::string farewell = farewell_text(console_last_message());
        if (!farewell.empty()) {
            std::cout << farewell << '\n';
        }
        return code;
    } catch (const KeyScriptEnded&) {
        std::cerr << "packview: key script ended\n";
        return SCRIPT_ENDED;
    } catch (const std::runtime_error& failure) {
        return fail(failure.what());
    }
}

int run_terminal(const CommandLine& line) {
    if (!standard_output_is_terminal()) {
        return fail("standard output is not a terminal (use --headless or --render)");
    }
    std::string error;
    if (!enter_pack_directory(line.pack_directory, error)) {
        return fail(error);
    }
    TerminalHost host(parse_colour_mode(line.color));
    host.start();
    platform_startup(&host, MachineSettings{line.dos_memory_kb});
    const int code = run_on_machine();
    host.finish(code, farewell_text(console_last_message()));
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<CommandLine> line = parse_command_line(argc, argv, error);
    if (!line) {
        std::cerr << "packview: " << error << "; " << USAGE_HINT << '\n';
        return SETUP_FAILURE;
    }
    switch (line->mode) {
    case CommandLine::Mode::help:
        std::cout << USAGE_TEXT;
        return 0;
    case CommandLine::Mode::version:
        std::cout << "packview " PACKVIEW_VERSION "\n";
        return 0;
    case CommandLine::Mode::render:
        return run_render_command(line->render_file, line->render_format, line->render_output);
    case CommandLine::Mode::headless:
        return run_headless(*line);
    case CommandLine::Mode::terminal:
        return run_terminal(*line);
    }
    return SETUP_FAILURE;
}
