// packview --render: draws one art file, of any format the viewer draws, into a page as the viewer
// does and writes the used rows as raw cells or as UTF-8 text in colour.
#pragma once
#include "app/command_line.h"

inline constexpr int RENDER_FAILURE_STATUS = 2;

// Renders line.render_file ("-": standard input) and writes page rows 1..rows_used to
// line.render_output, or to standard output when that is empty. Returns the exit status: 0
// (after a note on standard error when the file runs on below the page or is wider than it), or 2
// after a one-line message on standard error, with nothing written and an existing output file
// left as it was.
int run_render_command(const CommandLine& line);
