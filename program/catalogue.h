// The pack catalogue: the pack's art files with their SAUCE titles and authors. A pack holding
// LIT files lists them; one holding none lists its art files of every kind; a match given on the
// command line chooses instead.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int CATALOGUE_CAPACITY = 400;
inline constexpr std::size_t NAME_FIELD_MAX = 12;
inline constexpr std::size_t TITLE_FIELD_MAX = 34;
inline constexpr std::size_t AUTHOR_FIELD_MAX = 16;
inline constexpr std::size_t SAUCE_RECORD_BYTES = 128;

inline constexpr std::string_view LIT_FILES = "*.LIT";
// The other kinds of art file, by the extensions of the art library's formats: "*.ANS,*.ASC,...".
std::string other_art_file_patterns();

// Every kind of art file: LIT_FILES, then the others.
std::string art_file_patterns();

struct SauceLabels {
    std::string title;   // 34 characters
    std::string author;  // 16 characters
};
// The labels a file's last 128 bytes give: the record's, or the defaults when there is none.
// tail holds the file's last min(size, 128) bytes.
SauceLabels sauce_labels_from_tail(const std::uint8_t* tail, std::size_t length);
