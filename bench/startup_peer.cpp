// The start-up peer: the least any viewer of a pack must do before it can show its menu. Lists the
// LIT files of a directory and, for each, opens it, reads its last 128 bytes (where a SAUCE record
// lies) and closes it.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr off_t SAUCE_RECORD_BYTES = 128;

bool is_lit_name(const char* name) {
    const std::size_t length = std::strlen(name);
    return length > 4 && strcasecmp(name + length - 4, ".LIT") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* directory = argc > 1 ? argv[1] : ".";
    DIR* listing = opendir(directory);
    if (listing == nullptr || chdir(directory) != 0) {
        std::perror(directory);
        return 2;
    }
    unsigned files = 0;
    unsigned sauce_records = 0;
    while (const dirent* entry = readdir(listing)) {
        if (!is_lit_name(entry->d_name)) {
            continue;
        }
        const int fd = open(entry->d_name, O_RDONLY);
        if (fd < 0) {
            continue;
        }
        char record[SAUCE_RECORD_BYTES];
        if (lseek(fd, -SAUCE_RECORD_BYTES, SEEK_END) >= 0 && read(fd, record, sizeof record) == SAUCE_RECORD_BYTES &&
            std::memcmp(record, "SAUCE", 5) == 0) {
            ++sauce_records;
        }
        close(fd);
        ++files;
    }
    closedir(listing);
    return files > 0 && sauce_records > 0 ? 0 : 1;
}
