// ANSI text: the file read front to back in blocks of ART_BLOCK_BYTES, as the viewer always read
// it, each block drawn by the interpreter up to a 1Ah in it. The last bytes read are kept for the
// SAUCE fields, so that a stream, which can be read only once, has its record too.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "core/ansi_interpreter.h"
#include "core/loaders.h"

namespace {

// The last SAUCE_BYTES bytes of a stream and how long it was.
struct StreamTail {
    std::array<std::uint8_t, SAUCE_BYTES> bytes{};
    std::size_t length = 0;
    std::uint64_t total = 0;

    void keep(std::span<const std::uint8_t> block) {
        total += block.size();
        if (block.size() >= bytes.size()) {
            std::memcpy(bytes.data(), block.data() + block.size() - bytes.size(), bytes.size());
            length = bytes.size();
            return;
        }
        const std::size_t kept = std::min(length, bytes.size() - block.size());
        std::memmove(bytes.data(), bytes.data() + length - kept, kept);
        std::memcpy(bytes.data() + kept, block.data(), block.size());
        length = kept + block.size();
    }
};

}  // namespace

void load_ansi(ArtReader& reader, Art& art) {
    // The renderer is large (the parser's memo): kept off the stack.
    const auto held = std::make_unique<AnsiRenderer>();
    AnsiRenderer& renderer = *held;
    begin_ansi_render(renderer, start_art_page(art, text_page_columns(art)), art.codes);
    StreamTail tail;
    for (std::span<const std::uint8_t> block = reader.next_block(); !block.empty(); block = reader.next_block()) {
        tail.keep(block);
        interpret_ansi_block(renderer, block.data(), block.size());
        finish_ansi_block(renderer);
    }
    const CursorWriter& w = renderer.writer;
    art.width = art.page.columns();
    art.height = w.rows_used;
    art.drawn_height = last_drawn_row(w);
    art.rows_below = drawn_rows_below(w);
    art.attribute = w.attribute;
    if (!renderer.cell_colours.empty()) {
        renderer.cell_colours.resize(static_cast<std::size_t>(std::max(art.height, art.drawn_height)) *
                                         static_cast<std::size_t>(art.page.columns()) * 2,
                                     ATTRIBUTE_COLOUR);
        art.cell_colours = std::move(renderer.cell_colours);
    }
    if (!art.sauce.present) {
        art.sauce = parse_sauce_fields(tail.bytes.data(), tail.length, tail.total);
    }
}
