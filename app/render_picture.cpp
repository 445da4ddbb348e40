#include "app/render_picture.h"

#include <cstdio>
#include <cstring>

#include "frontends/pixels/png_image.h"
#include "frontends/pixels/vga_pixels.h"

namespace {

constexpr std::size_t SAUCE_BYTES = 128;
constexpr std::size_t SAUCE_DATA_TYPE = 94;
constexpr std::size_t SAUCE_TFLAGS = 105;
constexpr std::uint8_t DATA_TYPE_CHARACTER = 1;
constexpr std::uint8_t DATA_TYPE_BINARY_TEXT = 5;
constexpr std::uint8_t TFLAG_ICE_COLOURS = 0x01;

}  // namespace

bool sauce_asks_for_ice_colours(const std::uint8_t* tail, std::size_t length) {
    if (length < SAUCE_BYTES) {
        return false;
    }
    const std::uint8_t* record = tail + length - SAUCE_BYTES;
    if (std::memcmp(record, "SAUCE", 5) != 0) {
        return false;
    }
    const std::uint8_t data_type = record[SAUCE_DATA_TYPE];
    return (data_type == DATA_TYPE_CHARACTER || data_type == DATA_TYPE_BINARY_TEXT) && (record[SAUCE_TFLAGS] & TFLAG_ICE_COLOURS) != 0;
}

bool file_asks_for_ice_colours(const std::string& file) {
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) {
        return false;
    }
    std::uint8_t tail[SAUCE_BYTES];
    std::size_t length = 0;
    if (std::fseek(stream, -static_cast<long>(SAUCE_BYTES), SEEK_END) == 0) {
        length = std::fread(tail, 1, SAUCE_BYTES, stream);
    }
    std::fclose(stream);
    return sauce_asks_for_ice_colours(tail, length);
}

std::optional<std::string> page_png(const std::uint8_t* cells, int rows, bool ice_colours, int font_width, std::string& error) {
    return encode_png(page_image(cells, rows, ice_colours, font_width), error);
}
