// The pack catalogue: the pack's art files with their SAUCE titles and authors. A pack holding
// LIT files lists them; one holding none lists its art files of every kind; a match given on the
// command line chooses instead.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// One file of the catalogue: the name the DOS calls find it by (its 8.3 alias, at most
// NAME_FIELD_MAX characters) and the SAUCE title and author the menu shows beside it.
struct CatalogueEntry {
    std::string name;
    std::string title;   // TITLE_FIELD_MAX characters once the labels are read
    std::string author;  // AUTHOR_FIELD_MAX characters
};

// The files the menu lists, numbered from 1 as the menu counts them; at most CATALOGUE_CAPACITY.
class Catalogue {
public:
    int count() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    // Entry `number`, 1 to count(); past the last, an entry with no name, title or author (the
    // menu's blank rows).
    const CatalogueEntry& entry(int number) const {
        return number >= 1 && number <= count() ? entries_[static_cast<std::size_t>(number - 1)] : blank_;
    }
    // Adds a file by its name, kept to its first NAME_FIELD_MAX characters, and gives its entry
    // (valid until the next add); nullptr when the catalogue is full.
    CatalogueEntry* add(std::string_view name) {
        if (count() == CATALOGUE_CAPACITY) {
            return nullptr;
        }
        return &entries_.emplace_back(CatalogueEntry{std::string(name.substr(0, NAME_FIELD_MAX)), {}, {}});
    }
    void clear() { entries_.clear(); }
    std::vector<CatalogueEntry>::iterator begin() { return entries_.begin(); }
    std::vector<CatalogueEntry>::iterator end() { return entries_.end(); }
    std::vector<CatalogueEntry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<CatalogueEntry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<CatalogueEntry> entries_;
    CatalogueEntry blank_;
};

struct SauceLabels {
    std::string title;   // 34 characters
    std::string author;  // 16 characters
};
// The labels a file's last 128 bytes give: the record's, or the defaults when there is none.
// tail holds the file's last min(size, 128) bytes.
SauceLabels sauce_labels_from_tail(const std::uint8_t* tail, std::size_t length);
