// Where --render writes: standard output, or a file replaced only once the whole render is in.
#pragma once
#include <sys/stat.h>

#include <optional>
#include <string>

// The file an output path names, followed through symbolic links; nothing when there is none yet.
std::optional<struct stat> existing_output(const std::string& path);

// Writes data to path through a temporary file in the same folder, renamed over path when all of
// it is written; a device or pipe (/dev/null, a FIFO) is written to directly. An empty path is
// standard output. With sync the file is on disk before it is renamed. False with reason set,
// leaving any earlier file at path as it was.
bool write_render_output(const std::string& path, const std::string& data, std::string& reason, bool sync);

// Whether what is written to path (empty: standard output) lands on a terminal.
bool output_is_terminal(const std::string& path);
