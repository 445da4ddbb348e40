// packview --render: draws one art file, of any format the viewer draws, into a page as the viewer
// does and writes the used rows as raw cells or as UTF-8 text in colour.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "core/art.h"

inline constexpr int RENDER_FAILURE_STATUS = 2;

// Renders line.render_file ("-": standard input) and writes page rows 1..rows_used to
// line.render_output, or to standard output when that is empty. Returns the exit status: 0
// (after a note on standard error when the file runs on below the page or is wider than it), or 2
// after a one-line message on standard error, with nothing written and an existing output file
// left as it was.
int run_render_command(const CommandLine& line);

// A file's art as a render draws it (its own size, its record's font or `font`), refused as a
// render refuses a file: not art by the viewer's rule, or a grid without a cell; nothing with
// reason set.
std::optional<Art> load_art_to_render(ByteSource& source, std::string_view name, std::string_view font, std::string& reason);
// What a picture of the art cannot show, in words, as --render --to png says it.
std::vector<std::string> picture_notes(const Art& art);
