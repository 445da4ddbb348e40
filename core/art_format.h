// The kinds of art file, each one row of properties (its name, extensions, signature, SAUCE type,
// layout, look and loader), and how a file's kind is told: by its signature, then by its SAUCE
// data and file type, then by its name's extension. A kind without a loader of its own is ANSI
// text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/sauce_record.h"

struct Art;
class ArtReader;

enum class ArtFormat {
    ansi,         // ANSI text: LIT, ANS, ASC, ICE, DIZ, NFO, TXT
    binary_text,  // BIN
    xbin,         // XB
    pcboard,      // PCB
    artworx,      // ADF
    ice_draw,     // IDF
    avatar,       // AVT
    tundra,       // TND
};

// Reads a file's content through the reader and fills the Art (loaders.h has one a format).
using ArtLoader = void (*)(ArtReader& reader, Art& art);

// How a format's content is laid out.
enum class ArtLayout {
    text,   // characters at a cursor that wraps at column 80: a width its record gives is the art's own
    cells,  // a grid of cells, the art's width a row, which a playback shows in reading order
};

// A format's properties: adding a format is its row of the table, its loader in a file of its own.
struct ArtFormatProperties {
    ArtFormat format;
    std::string_view name;          // in words: "ANSI text", "XBin"
    std::span<const std::string_view> extensions;  // upper case
    std::string_view signature;     // the bytes every file of it begins with; "" for none
    // Its SAUCE data type; none where it has none, and then its extension is taken before the
    // record's type.
    SauceDataType sauce_data_type;
    std::uint16_t character_file_types;  // of the character type: bit n for SAUCE file type n
    ArtLayout layout;
    bool brings_look;  // colours or glyphs of its own
    ArtLoader load;
};

// Every format, one row each, in the order of ArtFormat.
std::span<const ArtFormatProperties> art_formats();
const ArtFormatProperties& format_properties(ArtFormat format);

// The most leading bytes a signature takes: an Artworx file's version byte and palette.
inline constexpr std::size_t SIGNATURE_BYTES = 193;

// By the file's first bytes, where they are a format's signature: XBin's "XBIN" 1Ah,
// TundraDraw's 18h "TUNDRA24", iCE Draw's 04h "1.4", and Artworx's layout (version byte 1, a
// palette of 6-bit values, then font and 80-column rows filling the content exactly). `size` is
// the file's size and `record` its SAUCE fields, which tell where its content ends.
std::optional<ArtFormat> format_by_signature(std::span<const std::uint8_t> first_bytes, std::uint64_t size,
                                             const SauceRecord& record);
// The format whose extensions hold the file name's, case ignored; nothing for any other.
std::optional<ArtFormat> format_named_by_extension(std::string_view name);
// By the file name's extension, case ignored; ANSI text for every other extension.
ArtFormat format_by_extension(std::string_view name);
// By the record's data and file type, where they name a format with a loader here.
std::optional<ArtFormat> format_by_sauce(const SauceRecord& record);
// LIT files are always ANSI text and nothing of them is looked at first, as the viewer always did.
bool always_ansi(std::string_view name);

// The colour codes ANSI text is read with: the viewer's own for its LIT files (sixteen colours, and
// 38;5;196 is 38, 5 and 196, as it always read them), or today's for every other file: 38;5;N,
// 48;5;N, 38;2;R;G;B and 48;2;R;G;B (and their forms with ':') are one colour each.
enum class AnsiCodes : std::uint8_t { lit, extended };
inline AnsiCodes ansi_codes_of(std::string_view name) { return always_ansi(name) ? AnsiCodes::lit : AnsiCodes::extended; }

// The kind of a file of `size` bytes whose first bytes and SAUCE fields are known (see the order
// above). Artworx and iCE Draw have no SAUCE type of their own: their extension is taken before
// the record.
ArtFormat choose_format(std::string_view name, std::span<const std::uint8_t> first_bytes, std::uint64_t size,
                        const SauceRecord& record);

// Whether files of the format bring colours or glyphs of their own (XBin, Artworx, iCE Draw,
// TundraDraw).
bool format_brings_look(ArtFormat format);
