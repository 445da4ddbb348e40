/*
 * Turns one art file's bytes into the two PNGs and the facts a site's pages show of it.
 * draw_site_file loads the art once and renders it twice, whole and shrunk, while read_site_file
 * takes only what can be read without rendering. Both put their findings into the caller's
 * SiteFile.
 */
#include "app/site_drawing.h"

#include "app/render_command.h"
#include "app/render_picture.h"
#include "core/art.h"
#include "core/art_format.h"
#include "core/byte_source.h"

namespace {

// A PNG's width and height, from its header chunk.
void png_size(const std::string& png, int& width, int& height) {
    // PNG numbers are big-endian: the bytes 00 00 02 80 give 2 * 256 + 128 = 640. Going through
    // unsigned char keeps the 80 from being sign-extended.
    const auto number = [&](std::size_t at) {
        return static_cast<int>((static_cast<std::uint32_t>(static_cast<unsigned char>(png[at])) << 24) |
                                (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 1])) << 16) |
                                (static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 2])) << 8) |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(png[at + 3])));
    };
    // 8 bytes of signature, 4 of chunk length and 4 of chunk type precede the width. A PNG under
    // 24 bytes leaves both sizes as they were.
    constexpr std::size_t IHDR_WIDTH = 16;
    if (png.size() >= IHDR_WIDTH + 8) {
        width = number(IHDR_WIDTH);
        height = number(IHDR_WIDTH + 4);
    }
}

}  // namespace

std::optional<SiteDrawing> draw_site_file(std::span<const std::uint8_t> bytes, std::string_view name, SiteFile& file,
                                          std::string& reason) {
    MemorySource source(bytes);
    const std::optional<Art> art = load_art_to_render(source, name, {}, reason);
    if (!art) {
        return std::nullopt;
    }
    SiteDrawing drawing;
    std::optional<std::string> picture = art_png(*art, art_picture_shape(*art, 0, AspectChoice::automatic, 1, 0), reason);
    // Skipped when the whole picture failed, so that reason still tells of that first failure.
    std::optional<std::string> thumbnail =
        picture ? art_png(*art, art_picture_shape(*art, 0, AspectChoice::automatic, 1, SITE_THUMBNAIL_WIDTH), reason) : std::nullopt;
    if (!picture || !thumbnail) {
        reason = "cannot be drawn as PNG: " + reason;
        return std::nullopt;
    }
    drawing.picture = std::move(*picture);
    drawing.thumbnail = std::move(*thumbnail);
    // `file` is touched only now that both pictures exist; the failure returns above leave it
    // unchanged.
    file.listed.kind = std::string(format_properties(art->format).name);
    file.listed.width = art->width;
    file.listed.height = art->drawn_height;
    file.listed.record = art->sauce;
    file.notes = picture_notes(*art);
    png_size(drawing.picture, file.picture_width, file.picture_height);
    png_size(drawing.thumbnail, file.thumbnail_width, file.thumbnail_height);
    file.drawn = true;
    return drawing;
}

// Cell sizes, pixel sizes, notes and drawn stay as they were, so the caller has to supply them; a
// manifest entry keeps the sizes and notes.
void read_site_file(std::span<const std::uint8_t> bytes, std::string_view name, SiteFile& file) {
    MemorySource source(bytes);
    const ArtKind kind = read_art_kind(source, name);
    file.listed.kind = std::string(format_properties(kind.format).name);
    const SauceRead read = read_sauce(source, bytes.size());
    file.listed.record = read.record;
}
