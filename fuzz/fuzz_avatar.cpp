// Any bytes as an Avatar/0 file: commands, repeats and text keep to the page and its rows, and
// text without control bytes lands byte for byte in 80-column rows.
#include <algorithm>

#include "fuzz/fuzz_art_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PageRef page = fuzz_art::fresh_page();
    ArtSource source;
    memory_art_source(source, data, size);
    const ArtLayout layout = load_avatar(source, page, fuzz_art::LIMIT);
    fuzz_art::check_layout(page, layout);
    FUZZ_CHECK(layout.columns == SCREEN_COLUMNS);
    const bool plain = std::all_of(data, data + size, [](std::uint8_t b) { return b >= 0x20; });
    if (plain && size < static_cast<std::size_t>(SCREEN_COLUMNS * (fuzz_art::LIMIT - 1))) {
        for (std::size_t n = 0; n < size; ++n) {
            const std::uint8_t* cell = page_cell(page, static_cast<int>(n / 80) + 1, static_cast<int>(n % 80) + 1);
            FUZZ_CHECK(cell[0] == data[n] && cell[1] == NORMAL_ATTRIBUTE);
        }
    }
    release_page(page);
    return 0;
}
