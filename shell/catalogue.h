// The pack catalogue: every *.LIT file of the current directory with its SAUCE title and author.
#pragma once
#include <array>
#include <cstdint>
#include <string>

inline constexpr int CATALOGUE_CAPACITY = 400;
inline constexpr std::size_t NAME_FIELD_MAX = 12;
inline constexpr std::size_t TITLE_FIELD_MAX = 34;
inline constexpr std::size_t AUTHOR_FIELD_MAX = 16;
inline constexpr std::size_t SAUCE_RECORD_BYTES = 128;

// Indexed 1..CATALOGUE_CAPACITY; element 0 is unused.
extern std::array<std::string, CATALOGUE_CAPACITY + 1> entry_names;
extern std::array<std::string, CATALOGUE_CAPACITY + 1> entry_titles;
extern std::array<std::string, CATALOGUE_CAPACITY + 1> entry_authors;
extern std::int16_t entry_count;

void empty_catalogue();
void scan_catalogue();
void read_sauce_labels();

struct SauceLabels {
    std::string title;   // 34 characters
    std::string author;  // 16 characters
};
// The labels a file's last 128 bytes give: the record's, or the defaults when there is none.
// tail holds the file's last min(size, 128) bytes.
SauceLabels sauce_labels_from_tail(const std::uint8_t* tail, std::size_t length);
