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
    if (art.width > art.page.columns()) {
        art.notes.push_back({ArtNoteKind::wider_than_page, static_cast<std::uint64_t>(art.width),
                             static_cast<std::uint64_t>(art.page.columns())});
    }
    // Lines held back went on below the page's last usable row, wherever the cursor ended.
    if (art.rows_below > 0) {
        const auto usable = static_cast<std::uint64_t>(art.page.rows() - 1);
        art.notes.push_back({ArtNoteKind::taller_than_page, usable + art.rows_below, usable});
    }
}

}  // namespace

CellPage& start_art_page(Art& art, int columns) {
    if (art.size.fit == PageFit::viewer) {
        art.page.clear();
        return art.page;
    }
    const int width = std::clamp(columns, 1, OWN_PAGE_MAX_COLUMNS);
    const auto rows = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(art.size.rows, 1)),
                                              OWN_PAGE_MAX_CELLS / static_cast<std::uint64_t>(width));
    // One row more, which stays blank, as the viewer's page's last row.
    art.page = CellPage::growing(width, static_cast<int>(rows) + 1);
    return art.page;
}

bool renders_bright_backgrounds(const Art& art) { return art.ice_colours || art.codes == AnsiCodes::lit; }

ArtLook art_look(const Art& art) {
    ArtLook look;
    look.palette = &art.palette;
    look.font = &art.font;
    look.code_page = art.font_choice.code_page;
    look.bright_backgrounds = renders_bright_backgrounds(art);
    look.letter_dots = sauce_letter_dots(art.sauce) == 9 ? 9 : 8;
    look.crt_aspect = sauce_asks_for_legacy_aspect(art.sauce);
    look.screen_lines = art.font_choice.screen_lines;
    return look;
}

int text_page_columns(const Art& art) {
    if (art.size.fit == PageFit::viewer) {
        return SCREEN_COLUMNS;
    }
    if (const int record = sauce_text_width(art.sauce); record > 0) {
        return record;
    }
    return art.size.text_columns > 0 ? art.size.text_columns : SCREEN_COLUMNS;
}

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
    if (kind.codes == AnsiCodes::lit && art.size.fit != PageFit::viewer) {
        art.size = viewer_page();
        art.page = CellPage(PAGE_ROWS);
    }
    if (kind.error) {
        art.error = kind.error;
        return;
    }
    ArtReader reader(source, kind.content_end);
    const ArtFormatProperties& properties = format_properties(art.format);
    properties.load(reader, art);
    art.error = reader.error();
    // Every row up to the height is there to be shown, blank where nothing was drawn.
    art.page.reach(std::max(art.height, art.drawn_height));
    // In the viewer's page text wraps at column 80 whatever width its record gives; that width
    // is the art's own.
    if (properties.layout == ArtLayout::text) {
        art.width = std::max(art.width, sauce_text_width(art.sauce));
    }
    // The file's own word first (an XBin's non-blink flag), then its record's.
    art.ice_colours = art.ice_colours || sauce_asks_for_ice_colours(art.sauce);
    choose_art_font(art, kind.font);
    // Text in colours past the sixteen: each cell's colours as a picture shows them, the page in
    // 16 of them.
    if (art.format == ArtFormat::ansi && !art.cell_colours.empty()) {
        resolve_attribute_colours(art);
        show_in_text_colours(art);
    }
    add_notes(art);
}

namespace {

// The font name of the record: its TInfoS, where its data type (character or BinaryText) gives it
// that meaning.
std::string_view sauce_font_name(const SauceRecord& record) {
    const auto type = static_cast<SauceDataType>(record.data_type);
    return record.present && (type == SauceDataType::character || type == SauceDataType::binary_text) ? std::string_view(record.font_name)
                                                                                                      : std::string_view();
}

}  // namespace

void choose_art_font(Art& art, std::string_view font) {
    if (font.empty() && art.font.height > 0) {
        art.font_choice = FontChoice{};
        art.font_choice.drawn_in = "the file's own";
        return;
    }
    art.font_choice = choose_font(sauce_font_name(art.sauce), font);
    art.font = font_glyphs(art.font_choice);
}

Art load_art(ByteSource& source, std::string_view name, const ArtSize& size, std::string_view font) {
    Art art(size);
    ArtKind kind = read_art_kind(source, name);
    kind.font = std::string(font);
    load_art_of_kind(source, kind, art);
    return art;
}

Art load_art(std::span<const std::uint8_t> bytes, std::string_view name, const ArtSize& size, std::string_view font) {
    MemorySource source(bytes);
    return load_art(source, name, size, font);
}
