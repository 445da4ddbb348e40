// A file written whole or not at all (snapshots, screenshots, renders).
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

// Writes all of data to fd, again after an interruption: the errno of the first failing write
// (EIO for a write that took nothing), or 0 when all of it went out.
int write_fully(int fd, std::string_view data);

// The permission bits a new file gets here: 0666 less the umask, which stays as it is.
mode_t new_file_mode();

// Writes data to a temporary file beside path, checking every write and the close (and with sync
// the flush to disk first), gives it mode, then renames it over path. On failure nothing is left
// behind (an earlier file at path stays as it was), reason is the system's word for what went
// wrong and the result is false.
bool write_whole_file(const std::string& path, std::string_view data, mode_t mode, std::string& reason, bool sync = false);

// The same for the file `name` of the folder open as `folder_fd`. The temporary's name is short
// (".packview-" and six characters), whatever the length of `name`; a symbolic link at `name` is
// replaced, not followed.
bool write_whole_file_at(int folder_fd, const std::string& name, std::string_view data, mode_t mode, std::string& reason,
                         bool sync = false);

// The folder `relative` (plain names separated by '/') beneath the folder open as `base_fd`, each
// part made when missing and opened without following a symbolic link, so that nothing opened
// through it lies outside the base: its descriptor, or -1 with reason set.
int open_folder_beneath(int base_fd, std::string_view relative, std::string& reason);
inline bool write_whole_file(const std::string& path, std::string_view data, std::string& reason) {
    return write_whole_file(path, data, new_file_mode(), reason);
}
