// The page's renderer (packview-render.js, the WebAssembly build): one art file's bytes in, its
// picture out as RGBA pixels, drawn as `packview --render FILE --to png` draws it, or its playback
// as the GIF `packview --render FILE --to gif` writes, byte for byte, by the art library and the
// pixels alone: no machine is started and no program runs. A page turns the pixels into an
// ImageData, and so into a PNG with its canvas.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "app/render_animation.h"
#include "app/render_picture.h"
#include "core/art.h"
#include "core/art_playback.h"
#include "core/byte_source.h"
#include "frontends/pixels/vga_pixels.h"

namespace {
constexpr int RGBA_BYTES = 4;

// A copy of `text` in a block the caller frees.
char* given_text(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}
}  // namespace

extern "C" {

// The picture of the art in `bytes` (its file name `name` gives the extension), `dots` (8 or 9)
// pixels a column: width x height RGBA pixels in a block the caller frees (free), or null when
// that memory cannot be had. The picture is drawn a band at a time straight into the block, so
// nothing but the block grows with the art.
EMSCRIPTEN_KEEPALIVE std::uint8_t* packview_render(const std::uint8_t* bytes, int length, const char* name, int dots,
                                                   int* width, int* height) {
    const Art art = load_art(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)), name, own_size());
    const int font_width = dots == 9 ? 9 : 8;
    const PictureSize size = art_picture_size(art, font_width);
    const std::size_t pixels = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    auto* rgba = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(pixels, 1) * RGBA_BYTES));
    if (rgba == nullptr) {
        return nullptr;
    }
    std::uint8_t* to = rgba;
    draw_art_bands(art, font_width, [&](const std::uint8_t* rgb, int rows) {
        const std::size_t band = static_cast<std::size_t>(rows) * static_cast<std::size_t>(size.width);
        for (std::size_t i = 0; i < band; ++i, to += RGBA_BYTES) {
            std::memcpy(to, rgb + i * RGB_BYTES, RGB_BYTES);
            to[3] = 0xFF;
        }
        return true;
    });
    *width = size.width;
    *height = size.height;
    return rgba;
}

// The playback of the art in `bytes` at `baud` bits a second (0: at once; below 0: the command
// line's default), `dots` (8 or 9) pixels a column, as a GIF file: its bytes in a block the caller
// frees, *length of them; null when it cannot be made. *message (a block the caller frees, or
// null) says why not, or what was left out of one that was made.
EMSCRIPTEN_KEEPALIVE std::uint8_t* packview_render_gif(const std::uint8_t* bytes, int length, const char* name, int dots,
                                                       int baud, int* gif_length, char** message) {
    *message = nullptr;
    if (baud > static_cast<int>(MAX_BAUD)) {
        *message = given_text("--baud takes bits a second from 0 (at once) to " + std::to_string(MAX_BAUD) + ", not '" +
                              std::to_string(baud) + "'");
        return nullptr;
    }
    MemorySource source(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)));
    std::string note;
    std::string error;
    const std::optional<std::string> gif = playback_gif(source, name, baud < 0 ? DEFAULT_BAUD : static_cast<std::uint32_t>(baud),
                                                        dots == 9 ? 9 : 8, note, error);
    if (!gif) {
        *message = given_text("cannot be drawn as GIF: " + error);
        return nullptr;
    }
    if (!note.empty()) {
        *message = given_text(note);
    }
    auto* copy = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(gif->size(), 1)));
    if (copy != nullptr) {
        std::memcpy(copy, gif->data(), gif->size());
        *gif_length = static_cast<int>(gif->size());
    }
    return copy;
}

}  // extern "C"
