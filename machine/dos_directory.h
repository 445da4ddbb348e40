// The DOS directory search over the pack (pack_source.h), and file location: the Machine's
// dir_search_first, dir_search_next and locate_file. Host names that are not valid 8.3 names
// are given short aliases ("LONGNA~1.LIT").
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "machine/pack_source.h"

inline constexpr std::uint8_t ATTRIBUTE_ARCHIVE = 0x20;

// Whether a file name matches one of the comma-separated DOS wildcards, case ignored.
bool name_matches_any(std::string_view patterns, std::string_view name);

struct DirectoryEntry {
    std::string host_name;
    std::size_t member = ANY_MEMBER;
    std::string dos_name;
    std::string sort_key;  // the host name upper-cased
    std::string path;      // where it is in the pack, "" at the top
};

// The emulated disk's directory: the regular, non-hidden files of the pack sorted by name with
// case ignored, each with its 8.3 name, read afresh by every search; and the search under way.
struct DosDirectory {
    std::vector<DirectoryEntry> entries;
    std::unordered_map<std::string, std::size_t> by_dos_name;
    std::vector<std::string> search_patterns;
    std::size_t search_position = 0;
    std::string found_name;

    // Reads the pack's files into entries and by_dos_name.
    void read(PackSource& source);
    // The next entry from search_position on that matches the patterns: 0 and its name in
    // found_name, or 18 (no more files).
    std::uint8_t next_match();
    // The pack file a DOS name refers to: the aliased file for an alias, else the name itself.
    PackFile pack_file_for(std::string_view dos_name) const;
};
