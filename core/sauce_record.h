// The SAUCE metadata record at the end of an art file, read in full: every field of the 128-byte
// record and the comment block before it. A malformed record gives what can be read, and each
// part that could not be read is named in `problems`. How a user reads the fields (names, units,
// the words of a problem) is for the program that shows them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_source.h"

inline constexpr std::size_t SAUCE_BYTES = 128;
inline constexpr std::size_t SAUCE_COMMENT_ID_BYTES = 5;
inline constexpr std::size_t SAUCE_COMMENT_LINE_BYTES = 64;
inline constexpr std::size_t SAUCE_MAX_COMMENTS = 255;
// The most of a file's tail a record can reach: the record, the comment id, 255 lines and the
// end-of-file character before them.
inline constexpr std::size_t SAUCE_MAX_TAIL_BYTES =
    SAUCE_BYTES + SAUCE_COMMENT_ID_BYTES + SAUCE_MAX_COMMENTS * SAUCE_COMMENT_LINE_BYTES + 1;
inline constexpr std::uint8_t END_OF_FILE_CHARACTER = 0x1A;

// The stored fields, as offsets and lengths within the record.
inline constexpr std::size_t SAUCE_TITLE_AT = 7;
inline constexpr std::size_t SAUCE_TITLE_BYTES = 35;
inline constexpr std::size_t SAUCE_AUTHOR_AT = 42;
inline constexpr std::size_t SAUCE_AUTHOR_BYTES = 20;

// The data types of the record's DataType byte.
enum class SauceDataType : std::uint8_t {
    none = 0,
    character = 1,
    bitmap = 2,
    vector = 3,
    audio = 4,
    binary_text = 5,
    xbin = 6,
    archive = 7,
    executable = 8,
};
inline constexpr std::uint8_t SAUCE_LAST_DATA_TYPE = 8;

// File types of the character data type.
inline constexpr std::uint8_t SAUCE_ASCII = 0;
inline constexpr std::uint8_t SAUCE_ANSI = 1;
inline constexpr std::uint8_t SAUCE_ANSIMATION = 2;
inline constexpr std::uint8_t SAUCE_RIP = 3;
inline constexpr std::uint8_t SAUCE_PCBOARD = 4;
inline constexpr std::uint8_t SAUCE_AVATAR = 5;
inline constexpr std::uint8_t SAUCE_HTML = 6;
inline constexpr std::uint8_t SAUCE_SOURCE = 7;
inline constexpr std::uint8_t SAUCE_TUNDRA = 8;

// TFlags of the character and BinaryText types.
inline constexpr std::uint8_t SAUCE_ICE_COLOURS_FLAG = 0x01;
inline constexpr int SAUCE_LETTER_SPACING_SHIFT = 1;
inline constexpr int SAUCE_ASPECT_RATIO_SHIFT = 3;
inline constexpr std::uint8_t SAUCE_TWO_BITS = 0x03;
inline constexpr std::uint8_t SAUCE_UNUSED_FLAGS = 0xE0;

// What could not be read, with the values that show it.
enum class SauceProblemKind : std::uint8_t {
    version,              // text: the version stored
    date,                 // text: the date stored
    data_type,            // number: the data type
    file_type,            // number: the file type; other: the data type
    letter_spacing,       // letter spacing bits 11
    aspect_ratio,         // aspect ratio bits 11
    unused_flags,         // flag bits 5-7 set
    comments_past_start,  // number: the comment lines announced, more than the file holds
    comments_missing,     // number: the comment lines announced, with no comment block
    file_size,            // number: the file size field; other: the content's length
    tail_unreadable,      // number: the bytes of the tail that could not be read
};

struct SauceProblem {
    SauceProblemKind kind;
    std::string text;
    std::uint64_t number = 0;
    std::uint64_t other = 0;
    friend bool operator==(const SauceProblem&, const SauceProblem&) = default;
};

struct SauceRecord {
    bool present = false;  // the record's id "SAUCE" stands at the file's last 128 bytes
    std::string version;   // 2 characters, as stored
    // Character fields as stored, with the trailing spaces and NUL bytes that pad them removed.
    std::string title;
    std::string author;
    std::string group;
    std::string date;  // CCYYMMDD as stored
    std::uint32_t file_size = 0;
    std::uint8_t data_type = 0;
    std::uint8_t file_type = 0;
    std::array<std::uint16_t, 4> tinfo{};  // TInfo1..TInfo4
    std::uint8_t comment_count = 0;        // as the record announces it
    std::uint8_t flags = 0;                // TFlags
    std::string font_name;                 // TInfoS up to its first NUL
    std::vector<std::string> comments;     // the lines found, trailing padding removed
    // Where the file's own content ends: before the comment block (when found) or the record, and
    // before the end-of-file character that precedes them. The whole file without a record.
    std::uint64_t content_end = 0;
    std::vector<SauceProblem> problems;
    // The record's 128 bytes as stored (zero without a record).
    std::array<std::uint8_t, SAUCE_BYTES> stored{};
};

// Reads the record from `tail`, the last `length` bytes of a file of `file_size` bytes (length is
// at most SAUCE_MAX_TAIL_BYTES and less only when the file is shorter).
SauceRecord parse_sauce(const std::uint8_t* tail, std::size_t length, std::uint64_t file_size);
// The record's fields from the last min(file_size, 128) bytes alone, enough to choose a loader: no
// comments, no problems, and content_end the file's size.
SauceRecord parse_sauce_fields(const std::uint8_t* tail, std::size_t length, std::uint64_t file_size);

struct SauceRead {
    SauceRecord record;
    std::optional<SourceError> error;
};
// The record of a source of `size` bytes: the last 128 bytes, and only for a record, the comment
// block it announces and the end-of-file character before them.
SauceRead read_sauce(ByteSource& source, std::uint64_t size);
// The fields alone, from the last 128 bytes (see parse_sauce_fields): nothing before them is read,
// which in an archive member would mean reading the whole member.
SauceRead read_sauce_fields(ByteSource& source, std::uint64_t size);

// Whether the record's type has the ANSI flags (ASCII, ANSI and ANSImation character files,
// BinaryText), and whether they ask for iCE colours: bright backgrounds in place of blinking.
bool sauce_has_ansi_flags(const SauceRecord& record);
bool sauce_asks_for_ice_colours(const SauceRecord& record);
// The letter spacing a record with the ANSI flags asks for: 9 (the VGA's 9-dot mode), 8, or 0
// where it says nothing.
int sauce_letter_dots(const SauceRecord& record);
// Whether such a record asks for the legacy aspect ratio: the picture stretched to a CRT's 4:3.
bool sauce_asks_for_legacy_aspect(const SauceRecord& record);
// The width in characters the record gives a text file (TInfo1 of an ASCII, ANSI, ANSImation,
// PCBoard or Avatar file); 0 for none.
int sauce_text_width(const SauceRecord& record);

// The title and author fields as stored, padding and all.
std::string_view stored_title(const SauceRecord& record);
std::string_view stored_author(const SauceRecord& record);
