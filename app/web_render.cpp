// The page's renderer (packview-render.js, the WebAssembly build): one art file's bytes in, its
// picture out as RGBA pixels, drawn as `packview --render FILE --to png` draws it, by the art
// library and the pixels alone: no machine is started and no program runs. A page turns the
// pixels into an ImageData, and so into a PNG with its canvas.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

#include "app/render_picture.h"
#include "core/art.h"
#include "frontends/pixels/vga_pixels.h"

namespace {
constexpr int RGBA_BYTES = 4;
}

extern "C" {

// The picture of the art in `bytes` (its file name `name` gives the extension), `dots` (8 or 9)
// pixels a column: width x height RGBA pixels in a block the caller frees (free), or null when
// that memory cannot be had.
EMSCRIPTEN_KEEPALIVE std::uint8_t* packview_render(const std::uint8_t* bytes, int length, const char* name, int dots,
                                                   int* width, int* height) {
    const Art art = load_art(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(length)), name, own_size());
    const RgbImage image = art_image(art, dots == 9 ? 9 : 8);
    const std::size_t pixels = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    auto* rgba = static_cast<std::uint8_t*>(std::malloc(pixels * RGBA_BYTES));
    if (rgba == nullptr) {
        return nullptr;
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        std::memcpy(rgba + i * RGBA_BYTES, image.rgb.data() + i * RGB_BYTES, RGB_BYTES);
        rgba[i * RGBA_BYTES + 3] = 0xFF;
    }
    *width = image.width;
    *height = image.height;
    return rgba;
}

}  // extern "C"
