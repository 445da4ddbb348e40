#include "frontends/pixels/png_image.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frontends/pixels/deflate_library.h"
#include "frontends/pixels/picture_deflate.h"
#include "frontends/pixels/png_library.h"

namespace {

constexpr int INDEXED_BIT_DEPTH = 4;
constexpr int PIXELS_A_BYTE = 8 / INDEXED_BIT_DEPTH;
constexpr int BYTE_BIT_DEPTH = 8;
constexpr std::size_t PALETTE_MAX = 256;

// A picture of colour numbers whose rows come to at most this many bytes is kept whole and
// compressed at once (deflate_picture_rows, with libdeflate's checksums): on text-mode pictures
// that gives fewer bytes than zlib's default level in well under its time (measured on the
// corpus). A larger one is compressed by libpng (zlib) a band at a time, so memory stays bounded.
constexpr std::size_t WHOLE_PICTURE_BYTES = 4U << 20;
constexpr std::uint8_t FILTER_NONE_BYTE = 0;

struct PngOutput {
    const PngLibrary* library = nullptr;
    std::string* bytes = nullptr;
    char message[200] = {};
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    const PngLibrary* library = nullptr;
    std::string reason;
    library = png_library(reason);  // loaded: this is called from inside it
    auto* output = static_cast<PngOutput*>(library->png_get_io_ptr(png));
    output->bytes->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

void keep_error(png_structp png, png_const_charp message) {
    std::string reason;
    const PngLibrary* library = png_library(reason);
    auto* output = static_cast<PngOutput*>(library->png_get_error_ptr(png));
    std::strncpy(output->message, message, sizeof output->message - 1);
    output->message[sizeof output->message - 1] = '\0';
    library->png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// libpng's jump buffer, as its png_jmpbuf macro finds it.
std::jmp_buf& jump_buffer(const PngLibrary& library, png_structp png) {
    return *library.png_set_longjmp_fn(png, std::longjmp, sizeof(std::jmp_buf));
}

// A write struct and its info struct, with output as their I/O and error target; false with
// output.message set when libpng does not start.
bool start_png(PngOutput& output, png_structp& png, png_infop& info) {
    const PngLibrary& library = *output.library;
    png = library.png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, keep_error, ignore_warning);
    if (png == nullptr) {
        std::strcpy(output.message, "libpng does not start");
        return false;
    }
    // libpng's own default stops at a million rows: a whole art of 100000 text rows is 1.6 million.
    library.png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    info = library.png_create_info_struct(png);
    if (info == nullptr) {
        library.png_destroy_write_struct(&png, nullptr);
        std::strcpy(output.message, "libpng does not start");
        return false;
    }
    library.png_set_write_fn(png, &output, append_bytes, flush_nothing);
    return true;
}

// libpng reports errors by a long jump back here, so nothing in this frame needs destroying:
// the byte string lives in the caller. Returns false with output.message set on an error.
bool write_rgb_png(const RgbImage& image, PngOutput& output) {
    const PngLibrary& library = *output.library;
    png_structp png = nullptr;
    png_infop info = nullptr;
    if (!start_png(output, png, info)) {
        return false;
    }
    if (setjmp(jump_buffer(library, png)) != 0) {
        library.png_destroy_write_struct(&png, &info);
        return false;
    }
    library.png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                         PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    library.png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(image.width) * RGB_BYTES;
    for (int y = 0; y < image.height; ++y) {
        library.png_write_row(png, image.rgb.data() + static_cast<std::size_t>(y) * stride);
    }
    library.png_write_end(png, nullptr);
    library.png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool png_supported() { return true; }

std::optional<std::string> encode_png(const RgbImage& image, std::string& error) {
    const std::size_t expected = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * RGB_BYTES;
    if (image.width <= 0 || image.height <= 0 || image.rgb.size() != expected) {
        error = "no picture to encode";
        return std::nullopt;
    }
    std::string bytes;
    PngOutput output;
    output.bytes = &bytes;
    output.library = png_library(error);
    if (output.library == nullptr) {
        return std::nullopt;
    }
    if (!write_rgb_png(image, output)) {
        error = output.message;
        return std::nullopt;
    }
    return bytes;
}

struct IndexedPng::State {
    PngOutput output;
    std::string bytes;
    std::string failure;  // set once writing has failed
    png_structp png = nullptr;
    png_infop info = nullptr;
    int width = 0;
    int height = 0;
    int rows_written = 0;
    // Bytes a pixel as the rows come: 1 (a colour number) or 3 (RGB); and whether two colour
    // numbers are packed in a byte for the file.
    int pixel_bytes = 1;
    bool packs = true;
    std::vector<std::uint8_t> packed;  // one row, two pixels a byte, the left one in the high bits
    // Set when the picture is compressed whole: then libpng is not used, and rows holds every row
    // as the file has it (a filter byte, none, then its bytes).
    const DeflateLibrary* deflate = nullptr;
    std::vector<std::uint8_t> rows;
    std::vector<PngColour> palette;
};

namespace {

// The header and palette (none for RGB); false on an error (state.output.message says which).
bool begin_picture(IndexedPng::State& state, std::span<const PngColour> palette) {
    const PngLibrary& library = *state.output.library;
    png_structp png = state.png;
    png_infop info = state.info;
    if (setjmp(jump_buffer(library, png)) != 0) {
        return false;
    }
    const bool rgb = state.pixel_bytes == RGB_BYTES;
    library.png_set_IHDR(png, info, static_cast<png_uint_32>(state.width), static_cast<png_uint_32>(state.height),
                         state.packs ? INDEXED_BIT_DEPTH : BYTE_BIT_DEPTH, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!rgb) {
        png_color colours[PALETTE_MAX];
        for (std::size_t i = 0; i < palette.size(); ++i) {
            colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
        }
        library.png_set_PLTE(png, info, colours, static_cast<int>(palette.size()));
        library.png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    library.png_write_info(png, info);
    return true;
}

// Rows as they come, for RGB and 8-bit colour numbers alike.
bool write_whole_rows(IndexedPng::State& state, const std::uint8_t* pixels, int rows) {
    const PngLibrary& library = *state.output.library;
    png_structp png = state.png;
    const std::size_t stride = static_cast<std::size_t>(state.width) * static_cast<std::size_t>(state.pixel_bytes);
    if (setjmp(jump_buffer(library, png)) != 0) {
        return false;
    }
    for (int row = 0; row < rows; ++row) {
        library.png_write_row(png, const_cast<std::uint8_t*>(pixels + static_cast<std::size_t>(row) * stride));
    }
    return true;
}

// One row of colour numbers, two pixels a byte, into packed.
void pack_row(const std::uint8_t* pixel, std::size_t width, std::uint8_t* packed) {
    std::size_t x = 0;
#if defined(__SSE2__)
        // Sixteen pixels into eight bytes: in each 16-bit lane the left pixel is the low byte.
        const __m128i low_nibbles = _mm_set1_epi16(0x0F);
    for (; x + 16 <= width; x += 16) {
        const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + x));
        const __m128i left = _mm_slli_epi16(_mm_and_si128(pair, low_nibbles), 4);
        const __m128i right = _mm_and_si128(_mm_srli_epi16(pair, 8), low_nibbles);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(packed + x / PIXELS_A_BYTE),
                         _mm_packus_epi16(_mm_or_si128(left, right), _mm_setzero_si128()));
    }
#endif
    for (; x + 1 < width; x += PIXELS_A_BYTE) {
        packed[x / PIXELS_A_BYTE] = static_cast<std::uint8_t>((pixel[x] & 0x0F) << 4 | (pixel[x + 1] & 0x0F));
    }
    if (width % PIXELS_A_BYTE != 0) {
        packed[width / PIXELS_A_BYTE] = static_cast<std::uint8_t>((pixel[width - 1] & 0x0F) << 4);
    }
}

bool write_packed_rows(IndexedPng::State& state, const std::uint8_t* colours, int rows) {
    const PngLibrary& library = *state.output.library;
    png_structp png = state.png;
    std::uint8_t* packed = state.packed.data();
    const auto width = static_cast<std::size_t>(state.width);
    if (setjmp(jump_buffer(library, png)) != 0) {
        return false;
    }
    for (int row = 0; row < rows; ++row) {
        pack_row(colours + static_cast<std::size_t>(row) * width, width, packed);
        library.png_write_row(png, packed);
    }
    return true;
}

// The bytes of a row as the file holds it: half the width when two pixels share a byte.
std::size_t row_bytes(const IndexedPng::State& state) {
    const auto width = static_cast<std::size_t>(state.width);
    return state.packs ? (width + PIXELS_A_BYTE - 1) / PIXELS_A_BYTE : width * static_cast<std::size_t>(state.pixel_bytes);
}

// Rows kept for the whole-picture compression, each after its filter byte.
void keep_rows(IndexedPng::State& state, const std::uint8_t* pixels, int rows) {
    const auto width = static_cast<std::size_t>(state.width);
    const std::size_t stride = row_bytes(state);
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* pixel = pixels + static_cast<std::size_t>(row) * width;
        state.rows.push_back(FILTER_NONE_BYTE);
        const std::size_t at = state.rows.size();
        state.rows.resize(at + stride);
        if (state.packs) {
            pack_row(pixel, width, state.rows.data() + at);
        } else {
            std::memcpy(state.rows.data() + at, pixel, stride);
        }
    }
}

void put32(std::string& bytes, std::uint32_t value) {
    const char big_endian[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                                static_cast<char>(value)};
    bytes.append(big_endian, sizeof big_endian);
}

// A chunk: its length, type, data and the CRC of type and data.
void put_chunk(const DeflateLibrary& library, std::string& bytes, const char (&type)[5], std::string_view data) {
    put32(bytes, static_cast<std::uint32_t>(data.size()));
    const std::size_t typed = bytes.size();
    bytes.append(type, 4);
    bytes.append(data);
    put32(bytes, library.libdeflate_crc32(0, bytes.data() + typed, bytes.size() - typed));
}

// The whole file of a picture kept whole: signature, header, palette, the compressed rows, end.
bool compress_whole(IndexedPng::State& state) {
    const DeflateLibrary& library = *state.deflate;
    const std::uint32_t adler = library.libdeflate_adler32(1, state.rows.data(), state.rows.size());
    const std::string deflated = deflate_picture_rows(state.rows, row_bytes(state) + 1, adler);
    std::vector<std::uint8_t>().swap(state.rows);
    std::string& bytes = state.bytes;
    bytes.assign("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(header, static_cast<std::uint32_t>(state.width));
    put32(header, static_cast<std::uint32_t>(state.height));
    const char colour_type = 3;  // palette
    header += {static_cast<char>(state.packs ? INDEXED_BIT_DEPTH : BYTE_BIT_DEPTH), colour_type, 0, 0, 0};
    put_chunk(library, bytes, "IHDR", header);
    std::string palette;
    for (const PngColour& colour : state.palette) {
        palette.append(reinterpret_cast<const char*>(colour.data()), colour.size());
    }
    put_chunk(library, bytes, "PLTE", palette);
    put_chunk(library, bytes, "IDAT", deflated);
    put_chunk(library, bytes, "IEND", {});
    return true;
}

bool end_indexed(IndexedPng::State& state) {
    const PngLibrary& library = *state.output.library;
    png_structp png = state.png;
    if (setjmp(jump_buffer(library, png)) != 0) {
        return false;
    }
    library.png_write_end(png, nullptr);
    return true;
}

}  // namespace

namespace {

// A picture begun: 1 or 3 bytes a pixel as the rows come, and the palette for colour numbers.
std::unique_ptr<IndexedPng::State> begin_png(int width, int height, int pixel_bytes, std::span<const PngColour> palette) {
    auto state = std::make_unique<IndexedPng::State>();
    state->width = width;
    state->height = height;
    state->pixel_bytes = pixel_bytes;
    state->packs = pixel_bytes == 1 && palette.size() <= static_cast<std::size_t>(ATTRIBUTE_COLOURS);
    state->output.bytes = &state->bytes;
    if (width <= 0 || height <= 0) {
        state->failure = "no picture to encode";
        return state;
    }
    if (pixel_bytes == 1 && (palette.empty() || palette.size() > PALETTE_MAX)) {
        state->failure = "a palette holds 1 to 256 colours";
        return state;
    }
    const bool whole = pixel_bytes == 1 && static_cast<std::size_t>(height) * (row_bytes(*state) + 1) <= WHOLE_PICTURE_BYTES;
    std::string no_deflate;  // without libdeflate, libpng compresses every picture
    if (whole && (state->deflate = deflate_library(no_deflate)) != nullptr) {
        state->palette.assign(palette.begin(), palette.end());
        state->rows.reserve(static_cast<std::size_t>(height) * (row_bytes(*state) + 1));
        return state;
    }
    state->output.library = png_library(state->failure);
    if (state->output.library == nullptr) {
        return state;
    }
    state->packed.assign((static_cast<std::size_t>(width) + PIXELS_A_BYTE - 1) / PIXELS_A_BYTE, 0);
    if (!start_png(state->output, state->png, state->info) || !begin_picture(*state, palette)) {
        state->failure = state->output.message;
    }
    return state;
}

bool write_band(IndexedPng::State& state, const std::uint8_t* pixels, int rows) {
    if (!state.failure.empty()) {
        return false;
    }
    if (rows < 0 || rows > state.height - state.rows_written) {
        state.failure = "more rows than the picture has";
        return false;
    }
    if (state.deflate != nullptr) {
        keep_rows(state, pixels, rows);
    } else if (!(state.packs ? write_packed_rows(state, pixels, rows) : write_whole_rows(state, pixels, rows))) {
        state.failure = state.output.message;
        return false;
    }
    state.rows_written += rows;
    return true;
}

std::optional<std::string> finish_png(IndexedPng::State& state, std::string& error) {
    if (state.failure.empty() && state.rows_written != state.height) {
        state.failure = "the picture is missing rows";
    }
    if (state.failure.empty() && !(state.deflate != nullptr ? compress_whole(state) : end_indexed(state))) {
        state.failure = state.output.message;
    }
    if (!state.failure.empty()) {
        error = state.failure;
        return std::nullopt;
    }
    return std::move(state.bytes);
}

void destroy_png(IndexedPng::State& state) {
    if (state.png != nullptr) {
        state.output.library->png_destroy_write_struct(&state.png, &state.info);
    }
}

std::vector<PngColour> colours_of(const AttributePalette& palette) { return {palette.begin(), palette.end()}; }

}  // namespace

IndexedPng::IndexedPng(int width, int height, const AttributePalette& palette)
    : IndexedPng(width, height, std::span<const PngColour>(colours_of(palette))) {}

IndexedPng::IndexedPng(int width, int height, std::span<const PngColour> palette) : state_(begin_png(width, height, 1, palette)) {}

IndexedPng::~IndexedPng() { destroy_png(*state_); }

bool IndexedPng::write_rows(const std::uint8_t* colours, int rows) { return write_band(*state_, colours, rows); }

std::optional<std::string> IndexedPng::finish(std::string& error) { return finish_png(*state_, error); }

RgbPng::RgbPng(int width, int height) : state_(begin_png(width, height, RGB_BYTES, {})) {}

RgbPng::~RgbPng() { destroy_png(*state_); }

bool RgbPng::write_rows(const std::uint8_t* rgb, int rows) { return write_band(*state_, rgb, rows); }

std::optional<std::string> RgbPng::finish(std::string& error) { return finish_png(*state_, error); }
