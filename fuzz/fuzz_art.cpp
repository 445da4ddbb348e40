// Any bytes as a file of any name the art library knows (the first byte picks the extension),
// through load_art: the kind is told from the bytes as choose_format tells it, every loader keeps
// to its page, and a look holds only 6-bit colours and a whole font.
#include <array>
#include <span>
#include <string_view>

#include "fuzz/fuzz_art_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view name = fuzz_art::NAMES[data[0] % fuzz_art::NAMES.size()];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const Art art = load_art(bytes, name, viewer_page(fuzz_art::LIMIT));
    FUZZ_CHECK(!art.error);
    if (art.format == ArtFormat::ansi) {
        // ANSI text counts the rows its blocks end on: the cursor may draw below them and go back.
        FUZZ_CHECK(art.height >= 1 && art.height <= fuzz_art::LIMIT - 1 && fuzz_art::row_blank(art, fuzz_art::LIMIT));
    } else {
        fuzz_art::check_layout(art);
    }
    fuzz_art::check_look(art);
    if (name == "ART.LIT") {
        FUZZ_CHECK(art.format == ArtFormat::ansi);
    } else {
        const SauceRecord fields =
            parse_sauce_fields(bytes.data() + bytes.size() - std::min(bytes.size(), SAUCE_BYTES),
                               std::min(bytes.size(), SAUCE_BYTES), bytes.size());
        FUZZ_CHECK(art.format == choose_format(name, bytes.first(std::min(bytes.size(), SIGNATURE_BYTES)), bytes.size(), fields));
    }
    // A record's iCE flag always counts; an XBin's own non-blink flag can ask for them too.
    // Colours past sixteen are shown in sixteen of the file's own, backgrounds among them.
    if (art.format == ArtFormat::tundra || !art.cell_colours.empty()) {
        FUZZ_CHECK(art.ice_colours);
    } else {
        FUZZ_CHECK(art.format == ArtFormat::xbin ? art.ice_colours || !sauce_asks_for_ice_colours(art.sauce)
                                                 : art.ice_colours == sauce_asks_for_ice_colours(art.sauce));
    }
    for (const ArtNote& note : art.notes) {
        switch (note.kind) {
        case ArtNoteKind::wider_than_page: FUZZ_CHECK(note.value > SCREEN_COLUMNS); break;
        case ArtNoteKind::colours_merged: FUZZ_CHECK(note.value > ATTRIBUTE_COLOURS); break;
        case ArtNoteKind::taller_than_page: FUZZ_CHECK(note.value >= static_cast<std::uint64_t>(fuzz_art::LIMIT)); break;
        // A grid that ends early or holds nothing shows nothing past what it holds.
        case ArtNoteKind::ends_early: FUZZ_CHECK(note.value < note.of && art.height <= static_cast<int>(note.value) + 1); break;
        case ArtNoteKind::no_cells: FUZZ_CHECK(note.value == 0 && art.height == 1); break;
        }
    }
    if (!format_brings_look(art.format)) {
        FUZZ_CHECK(art.palette.empty() && art.font.height == 0);
    }
    // At its own size the same file is of the same kind, every drawn row held, the page within its
    // bounds.
    const Art own = load_art(bytes, name, own_size(data[0] % 3 == 0 ? 0 : data[0] % 200 + 1));
    FUZZ_CHECK(own.format == art.format && !own.error);
    FUZZ_CHECK(own.page.columns() >= 1 && own.page.columns() <= OWN_PAGE_MAX_COLUMNS);
    FUZZ_CHECK(static_cast<std::uint64_t>(own.page.columns()) * static_cast<std::uint64_t>(own.page.rows() - 1) <= OWN_PAGE_MAX_CELLS);
    FUZZ_CHECK(own.drawn_height >= 1 && own.drawn_height <= own.page.held_rows() && own.height <= own.page.held_rows());
    FUZZ_CHECK(own.drawn_height <= own.page.rows() - 1);
    return 0;
}
