#include "core/art.h"

#include <algorithm>
#include <array>

#include "core/art_colours.h"
#include "core/art_reader.h"

namespace {

// The file's first bytes, as many as a signature takes.
std::size_t read_first_bytes(ByteSource& source, std::array<std::uint8_t, SIGNATURE_BYTES>& bytes,
                             std::optional<SourceError>& error) {
    const SourceRead got = source.read(0, bytes.data(), bytes.size());
    error = got.error;
    return got.error ? 0 : got.count;
}

void add_notes(Art& art) {
    if (art.width > SCREEN_COLUMNS) {
        art.notes.push_back({ArtNoteKind::wider_than_page, static_cast<std::uint64_t>(art.width)});
    }
    // Lines held back went on below the page's last usable row, wherever the cursor ended.
    if (art.rows_below > 0) {
        art.notes.push_back({ArtNoteKind::taller_than_page, static_cast<std::uint64_t>(art.page.rows() - 1) + art.rows_below});
    }
}

}  // namespace

ArtKind read_art_kind(ByteSource& source, std::string_view name) {
    ArtKind kind;
    kind.codes = ansi_codes_of(name);
    const std::optional<std::uint64_t> size = source.size();
    if (always_ansi(name) || !size) {
        kind.content_end = size.value_or(UNKNOWN_END);
        return kind;
    }
    kind.content_end = *size;
    SauceRead fields = read_sauce_fields(source, *size);
    kind.sauce = std::move(fields.record);
    if (fields.error) {
        kind.error = fields.error;
        return kind;
    }
    std::array<std::uint8_t, SIGNATURE_BYTES> first{};
    const std::size_t length = read_first_bytes(source, first, kind.error);
    if (kind.error) {
        return kind;
    }
    kind.format = choose_format(name, std::span(first.data(), length), *size, kind.sauce);
    if (kind.format == ArtFormat::ansi) {
        return kind;
    }
    SauceRead whole = read_sauce(source, *size);
    kind.error = whole.error;
    kind.sauce = std::move(whole.record);
    kind.content_end = std::min(kind.sauce.content_end, *size);
    return kind;
}

void load_art_of_kind(ByteSource& source, const ArtKind& kind, Art& art) {
    art.format = kind.format;
    art.codes = kind.codes;
    art.sauce = kind.sauce;
    if (kind.error) {
        art.error = kind.error;
        return;
    }
    ArtReader reader(source, kind.content_end);
    const ArtFormatProperties& properties = format_properties(art.format);
    properties.load(reader, art);
    art.error = reader.error();
    // Text wraps at column 80 whatever width its record gives; that width is the art's own.
    if (properties.layout == ArtLayout::text) {
        art.width = std::max(art.width, sauce_text_width(art.sauce));
    }
    // The file's own word first (an XBin's non-blink flag), then its record's.
    art.ice_colours = art.ice_colours || sauce_asks_for_ice_colours(art.sauce);
    // Text in colours past the sixteen: each cell's colours as a picture shows them, the page in
    // 16 of them.
    if (art.format == ArtFormat::ansi && !art.cell_colours.empty()) {
        resolve_attribute_colours(art);
        show_in_text_colours(art);
    }
    add_notes(art);
}

Art load_art(ByteSource& source, std::string_view name, int page_rows) {
    Art art(page_rows);
    load_art_of_kind(source, read_art_kind(source, name), art);
    return art;
}

Art load_art(std::span<const std::uint8_t> bytes, std::string_view name, int page_rows) {
    MemorySource source(bytes);
    return load_art(source, name, page_rows);
}
