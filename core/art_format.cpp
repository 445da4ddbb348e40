#include "core/art_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <initializer_list>
#include <utility>

#include "core/loaders.h"

namespace {

// The extension of the last path component, upper case; empty when it has none.
std::string upper_extension(std::string_view name) {
    const std::size_t slash = name.find_last_of('/');
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = base.find_last_of('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    std::string extension(base.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension;
}

constexpr std::uint16_t file_types(std::initializer_list<std::uint8_t> types) {
    std::uint16_t bits = 0;
    for (const std::uint8_t type : types) {
        bits = static_cast<std::uint16_t>(bits | (1U << type));
    }
    return bits;
}

using namespace std::string_view_literals;
using enum ArtLayout;

// Format, name, extensions, signature, SAUCE data type and character file types, layout, whether
// it brings a look of its own, loader. Artworx has no signature: its layout marks it
// (artworx_layout). Artworx and iCE Draw have no SAUCE type of their own.
constexpr std::array<std::string_view, 7> TEXT_EXTENSIONS = {"LIT", "ANS", "ASC", "ICE", "DIZ", "NFO", "TXT"};
constexpr std::array<std::string_view, 1> BIN{"BIN"}, XB{"XB"}, PCB{"PCB"}, ADF{"ADF"}, IDF{"IDF"}, AVT{"AVT"}, TND{"TND"};

constexpr std::array<ArtFormatProperties, 8> FORMATS = {{
    {ArtFormat::ansi, "ANSI text", TEXT_EXTENSIONS, ""sv, SauceDataType::character,
     file_types({SAUCE_ASCII, SAUCE_ANSI, SAUCE_ANSIMATION}), text, false, load_ansi},
    {ArtFormat::binary_text, "BinaryText", BIN, ""sv, SauceDataType::binary_text, 0, cells, false, load_binary_text},
    {ArtFormat::xbin, "XBin", XB, "XBIN\x1a"sv, SauceDataType::xbin, 0, cells, true, load_xbin},
    {ArtFormat::pcboard, "PCBoard", PCB, ""sv, SauceDataType::character, file_types({SAUCE_PCBOARD}), text, false, load_pcboard},
    {ArtFormat::artworx, "Artworx", ADF, ""sv, SauceDataType::none, 0, cells, true, load_artworx},
    {ArtFormat::ice_draw, "iCE Draw", IDF, "\x04" "1.4"sv, SauceDataType::none, 0, cells, true, load_ice_draw},
    {ArtFormat::avatar, "Avatar", AVT, ""sv, SauceDataType::character, file_types({SAUCE_AVATAR}), text, false, load_avatar},
    {ArtFormat::tundra, "TundraDraw", TND, "\x18TUNDRA24"sv, SauceDataType::character, file_types({SAUCE_TUNDRA}), cells,
     true, load_tundra},
}};

constexpr bool rows_in_order() {
    for (std::size_t i = 0; i < FORMATS.size(); ++i) {
        if (static_cast<std::size_t>(FORMATS[i].format) != i) {
            return false;
        }
    }
    return true;
}
static_assert(rows_in_order(), "one row a format, in the order of ArtFormat");

// Whether a record's data and file type are the format's. The character type's file types tell
// its formats apart; the other types are one format each, whatever their file type says.
bool sauce_names(const ArtFormatProperties& row, const SauceRecord& record) {
    const auto type = static_cast<SauceDataType>(record.data_type);
    if (type == SauceDataType::none || row.sauce_data_type != type) {
        return false;
    }
    return type != SauceDataType::character ||
           (record.file_type < 16 && ((row.character_file_types >> record.file_type) & 1U) != 0);
}

// Artworx: a version byte of 1, 64 colours of three 6-bit values, a font of 256 glyphs of 16
// lines, then rows of 80 cells.
constexpr std::uint8_t ARTWORX_VERSION = 1;
constexpr std::size_t ARTWORX_PALETTE_BYTES = 64 * 3;
constexpr std::uint64_t ARTWORX_CELLS_AT = 1 + ARTWORX_PALETTE_BYTES + 256 * 16;  // 4289
constexpr std::uint64_t ARTWORX_ROW_BYTES = 80 * 2;
constexpr std::uint8_t SIX_BIT_MAX = 63;

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// Where the content can end: before the record (and its comment block) and, when there, the
// end-of-file character before them; the whole file without a record.
bool content_can_be(std::uint64_t size, const SauceRecord& record, auto&& fits) {
    if (!record.present) {
        return fits(size);
    }
    const std::uint64_t tail = SAUCE_BYTES + (record.comment_count > 0
                                                  ? SAUCE_COMMENT_ID_BYTES + std::uint64_t{record.comment_count} * SAUCE_COMMENT_LINE_BYTES
                                                  : 0);
    return size >= tail && (fits(size - tail) || (size > tail && fits(size - tail - 1)));
}

// The layout alone marks an Artworx file: a palette of 6-bit values after a version byte of 1
// (text has letters and escape codes there, cells attributes and glyphs above 3Fh), and content
// that is the header and whole rows, which no BinaryText of 80 or 160 columns can be (its content
// is a whole number of rows, 4289 is odd).
bool artworx_layout(std::span<const std::uint8_t> first_bytes, std::uint64_t size, const SauceRecord& record) {
    if (first_bytes.size() < 1 + ARTWORX_PALETTE_BYTES || first_bytes[0] != ARTWORX_VERSION ||
        !std::all_of(first_bytes.begin() + 1, first_bytes.begin() + 1 + ARTWORX_PALETTE_BYTES,
                     [](std::uint8_t v) { return v <= SIX_BIT_MAX; })) {
        return false;
    }
    return content_can_be(size, record, [](std::uint64_t content) {
        return content >= ARTWORX_CELLS_AT && (content - ARTWORX_CELLS_AT) % ARTWORX_ROW_BYTES == 0;
    });
}

}  // namespace

std::optional<ArtFormat> format_by_signature(std::span<const std::uint8_t> first_bytes, std::uint64_t size,
                                             const SauceRecord& record) {
    for (const ArtFormatProperties& row : FORMATS) {
        if (!row.signature.empty() && starts_with(first_bytes, row.signature)) {
            return row.format;
        }
    }
    if (artworx_layout(first_bytes, size, record)) {
        return ArtFormat::artworx;
    }
    return std::nullopt;
}

std::span<const ArtFormatProperties> art_formats() { return FORMATS; }

const ArtFormatProperties& format_properties(ArtFormat format) { return FORMATS.at(static_cast<std::size_t>(format)); }

std::optional<ArtFormat> format_named_by_extension(std::string_view name) {
    const std::string extension = upper_extension(name);
    if (extension.empty()) {
        return std::nullopt;
    }
    for (const ArtFormatProperties& row : FORMATS) {
        if (std::find(row.extensions.begin(), row.extensions.end(), extension) != row.extensions.end()) {
            return row.format;
        }
    }
    return std::nullopt;
}

ArtFormat format_by_extension(std::string_view name) { return format_named_by_extension(name).value_or(ArtFormat::ansi); }

bool always_ansi(std::string_view name) { return upper_extension(name) == "LIT"; }

std::optional<ArtFormat> format_by_sauce(const SauceRecord& record) {
    if (!record.present) {
        return std::nullopt;
    }
    for (const ArtFormatProperties& row : FORMATS) {
        if (sauce_names(row, record)) {
            return row.format;
        }
    }
    return std::nullopt;
}

ArtFormat choose_format(std::string_view name, std::span<const std::uint8_t> first_bytes, std::uint64_t size,
                        const SauceRecord& record) {
    if (const std::optional<ArtFormat> signed_as = format_by_signature(first_bytes, size, record)) {
        return *signed_as;
    }
    const ArtFormat by_extension = format_by_extension(name);
    if (format_properties(by_extension).sauce_data_type == SauceDataType::none) {
        return by_extension;
    }
    return format_by_sauce(record).value_or(by_extension);
}

bool format_brings_look(ArtFormat format) { return format_properties(format).brings_look; }
