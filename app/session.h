// A viewing session: the program on its own machine, shown by one host (headless, the terminal or
// a window); and --list, the catalogue that session's menu would hold. Each session owns all it
// runs on, so several can run at once in one process.
#pragma once
#include <memory>
#include <string>

#include "app/command_line.h"

class Host;
class Machine;

// Exit statuses of a session beside the program's own exit codes.
inline constexpr int SESSION_SETUP_FAILURE = 2;
inline constexpr int SESSION_SCRIPT_ENDED = 124;

// Each runs the program on the pack of the command line to its end and returns its exit code, or
// another status after a one-line message on standard error when the session cannot begin (the
// pack cannot be opened: 2, or 1 when it is no art or --match chooses nothing) or, headless,
// SESSION_SCRIPT_ENDED when the key script is used up first.
int run_headless_session(const CommandLine& line);
int run_terminal_session(const CommandLine& line);
int run_window_session(const CommandLine& line);

// --list: the catalogue printed instead of shown; 0, or a status after a message.
int run_list_session(const CommandLine& line);

// A session shown by a host made elsewhere (the page's, in the WebAssembly build): the pack of the
// command line opened as the sessions above open it, the program run on the host the caller
// makes for machine().
class HostedSession {
public:
    explicit HostedSession(const CommandLine& line);
    ~HostedSession();
    HostedSession(const HostedSession&) = delete;
    HostedSession& operator=(const HostedSession&) = delete;

    // 0, or the exit status after a message on standard error; `note` is what to tell the user of
    // the pack (what an archive left out).
    int open_pack(std::string& note);
    Machine& machine();
    // The pack's files as --list --json gives them, in the menu's order ("[]" when a file cannot
    // be read): before run(), or while it waits at an idle point, since they are listed by a
    // program of their own on the machine (the running program's catalogue is left alone).
    std::string catalogue_json();
    // Where the program stands: the entry in view, or minus the entry the menu highlights.
    int place() const;
    // The menu's row (1..6) that the highlight is on.
    int menu_row() const;
    // What the program says after a run whose catalogue was empty ("" when it is not), as
    // catalogue_json() last listed it.
    std::string empty_pack_note() const;
    // Starts the machine with the host and runs the program to its end: its exit code.
    int run(Host& host);
    // The program's farewell, if it left one.
    std::string farewell() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    bool listed_empty_ = false;
};
