// The archive start-up peer: the least any viewer of an archive pack must do before it can show
// its menu. Reads the archive through with libarchive once, each regular member's data to its end,
// keeping its last 128 bytes (where a SAUCE record lies).
#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: archive_peer ARCHIVE\n");
        return 2;
    }
    archive* reading = archive_read_new();
    archive_read_support_format_all(reading);
    archive_read_support_filter_all(reading);
    if (archive_read_open_filename(reading, argv[1], 64 * 1024) != ARCHIVE_OK) {
        std::fprintf(stderr, "%s: %s\n", argv[1], archive_error_string(reading));
        return 2;
    }
    std::vector<char> block(64 * 1024);
    char tail[128];
    unsigned records = 0;
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reading, &entry) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG) {
            continue;
        }
        std::size_t kept = 0;
        la_ssize_t got = 0;
        while ((got = archive_read_data(reading, block.data(), block.size())) > 0) {
            const auto count = static_cast<std::size_t>(got);
            if (count >= sizeof tail) {
                std::memcpy(tail, block.data() + count - sizeof tail, sizeof tail);
                kept = sizeof tail;
            } else {
                const std::size_t keep = std::min(kept, sizeof tail - count);
                std::memmove(tail, tail + kept - keep, keep);
                std::memcpy(tail + keep, block.data(), count);
                kept = keep + count;
            }
        }
        if (got < 0) {
            std::fprintf(stderr, "%s: %s\n", argv[1], archive_error_string(reading));
            return 2;
        }
        records += kept == sizeof tail && std::memcmp(tail, "SAUCE", 5) == 0;
    }
    archive_read_free(reading);
    std::printf("%u records\n", records);
    return 0;
}
