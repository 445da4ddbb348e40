// The page's program: packview on the page's host, over the pack that the page has put into the
// module's file system. The page starts it with the options of the window viewer, read by the
// command line's own parser ([--font-width 8|9] [--match PATTERNS] [--open FILE] [--play]
// [--baud N] PACK); the exit code comes back to the page, and every message (standard error) goes
// to the page too. Before the program starts the page is given the pack's catalogue (as
// --list --json gives it) and the session, whose place (packview_web_place) it follows.
// The page is given the session as the program starts, and the catalogue at the program's first
// idle point (drawing every file of a pack takes longer than the program's first frame).
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/session.h"
#include "app/standard_streams.h"
#include "frontends/web/web_host.h"
#include "machine/machine.h"

namespace {

EM_JS(void, web_note, (const char* text), { Module.packviewPage.note(UTF8ToString(text)); });
EM_JS(void, web_farewell, (const char* text), { Module.packviewPage.farewell(UTF8ToString(text)); });
EM_JS(void, web_started, (HostedSession* session), { Module.packviewPage.started(session); });
EM_JS(void, web_catalogue, (const char* catalogue), { Module.packviewPage.listed(UTF8ToString(catalogue)); });

// The page is a window onto the machine: its arguments are the window viewer's.
constexpr const char* PAGE_MODE = "--window";

}  // namespace

extern "C" {
// Where the session's program stands (HostedSession::place), for the page to follow.
EMSCRIPTEN_KEEPALIVE int packview_web_place(const HostedSession* session) { return session->place(); }
// The menu's row of the highlight, 1..6.
EMSCRIPTEN_KEEPALIVE int packview_web_menu_row(const HostedSession* session) { return session->menu_row(); }
}

int main(int argc, char** argv) {
    std::vector<const char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), PAGE_MODE);
    std::string error;
    const std::optional<CommandLine> line =
        parse_command_line(static_cast<int>(arguments.size()), arguments.data(), error);
    if (!line || line->mode != CommandLine::Mode::window) {
        report(line ? std::string("the page runs the viewer only") : error);
        return SESSION_SETUP_FAILURE;
    }
    HostedSession session(*line);
    std::string note;
    if (const int status = session.open_pack(note); status != 0) {
        return status;
    }
    if (!note.empty()) {
        web_note(("packview: " + note).c_str());
    }
    web_started(&session);
    bool listed = false;
    const auto give_catalogue = [&session, &listed] {
        listed = true;
        web_catalogue(session.catalogue_json().c_str());
        if (const std::string empty = session.empty_pack_note(); !empty.empty()) {
            web_note(("packview: " + empty).c_str());
        }
    };
    WebHost host(session.machine(), line->font_width);
    host.at_first_idle(give_catalogue);
    session.machine().use_wall_clock(&host.wall_clock());
    const int code = session.run(host);
    if (!listed) {
        give_catalogue();
    }
    host.show_now(session.machine().current_display_frame());
    web_farewell(session.farewell().c_str());
    return code;
}
