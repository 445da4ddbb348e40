// packview --site PACK... -o DIR/: a static web site of the packs in DIR, served by any web server
// or opened from disk. The batch renderer draws every art file's picture and thumbnail (on -j
// threads, with its progress, its failures named and every output written whole beneath DIR);
// the pages, the search's index and the page's own viewer are written after it. A manifest in DIR
// remembers what each picture was drawn from, so that a run again draws only what changed.
#pragma once
#include "app/command_line.h"

// Writes the site of line.site_packs into line.render_output. 0 when every file was drawn (or
// was unchanged) and every page written, 1 when any failed (the others are written), 2 when the
// folder cannot be made; 128 + the signal after SIGINT or SIGTERM.
int run_site_command(const CommandLine& line);
