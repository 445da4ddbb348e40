#include "machine/dos_directory.h"

#include <algorithm>
#include <set>

#include "machine/machine.h"

namespace {

constexpr std::uint8_t NO_MORE_FILES = 18;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper_case(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

bool valid_name_character(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool all_valid(std::string_view part) { return std::all_of(part.begin(), part.end(), valid_name_character); }

// Whether the name is a valid 8.3 name, which is its own DOS name (upper-cased).
bool is_short_name(std::string_view host) {
    const std::size_t dot = host.find('.');
    const std::string_view base = host.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3 || extension.find('.') != std::string_view::npos ||
        !all_valid(base) || !all_valid(extension) || (dot != std::string_view::npos && extension.empty())) {
        return false;
    }
    return true;
}

// "LONGNA~1.LIT": the base without spaces and dots, other invalid characters as '_', cut so that
// the tail fits in 8; the extension is the first three characters after the last dot.
std::string alias_of(std::string_view host, const std::set<std::string>& taken) {
    const std::size_t last_dot = host.rfind('.');
    const std::string_view base = last_dot == std::string_view::npos || last_dot == 0 ? host : host.substr(0, last_dot);
    const std::string_view extension =
        last_dot == std::string_view::npos || last_dot == 0 ? std::string_view() : host.substr(last_dot + 1);
    auto clean = [](std::string_view part, std::size_t limit) {
        std::string out;
        for (char c : part) {
            if (out.size() == limit) {
                break;
            }
            if (c == ' ' || c == '.') {
                continue;
            }
            out.push_back(valid_name_character(c) ? upper(c) : '_');
        }
        return out;
    };
    std::string clean_base = clean(base, 8);
    if (clean_base.empty()) {
        clean_base.push_back('_');
    }
    const std::string clean_extension = clean(extension, 3);
    for (int n = 1;; ++n) {
        std::string tail = "~";
        tail += std::to_string(n);
        std::string name = clean_base.substr(0, 8 - tail.size()) + tail;
        if (!clean_extension.empty()) {
            name += "." + clean_extension;
        }
        if (taken.count(name) == 0) {
            return name;
        }
    }
}

bool case_ignored_less(const DirectoryEntry& a, const DirectoryEntry& b) {
    if (a.sort_key != b.sort_key) {
        return a.sort_key < b.sort_key;
    }
    return a.host_name != b.host_name ? a.host_name < b.host_name : a.member < b.member;
}

// The first 16 bytes of an entry's sort key as two numbers whose order is the bytes' order (zeros
// past the key's end, which sort before every character of a name), and where it stands.
struct SortPrefix {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t index;
};

std::uint64_t big_endian_bytes(std::string_view text, std::size_t from) {
    std::uint64_t value = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        value = value << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0U);
    }
    return value;
}

// The entries in the directory's order: compared by their key prefixes, which settle nearly every
// comparison without touching the strings, and by the whole entry where the prefixes are equal.
void sort_directory(std::vector<DirectoryEntry>& directory) {
    std::vector<SortPrefix> order;
    order.reserve(directory.size());
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const std::string& key = directory[i].sort_key;
        order.push_back({big_endian_bytes(key, 0), big_endian_bytes(key, 8), static_cast<std::uint32_t>(i)});
    }
    std::sort(order.begin(), order.end(), [&directory](const SortPrefix& a, const SortPrefix& b) {
        if (a.high != b.high) {
            return a.high < b.high;
        }
        if (a.low != b.low) {
            return a.low < b.low;
        }
        return case_ignored_less(directory[a.index], directory[b.index]);
    });
    std::vector<DirectoryEntry> sorted;
    sorted.reserve(directory.size());
    for (const SortPrefix& prefix : order) {
        sorted.push_back(std::move(directory[prefix.index]));
    }
    directory = std::move(sorted);
}

// DOS wildcard match of one name part: '*' matches the rest, '?' any one character.
bool part_matches(std::string_view pattern, std::string_view name) {
    std::size_t i = 0;
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == '*') {
            return true;
        }
        if (i >= name.size()) {
            return pattern[i] == '?' && pattern.find_first_not_of('?', i) == std::string_view::npos;
        }
        if (pattern[i] != '?' && upper(pattern[i]) != upper(name[i])) {
            return false;
        }
    }
    return i == name.size();
}

bool name_matches(std::string_view pattern, std::string_view name) {
    auto split = [](std::string_view text) {
        const std::size_t dot = text.rfind('.');
        return dot == std::string_view::npos ? std::pair{text, std::string_view()}
                                             : std::pair{text.substr(0, dot), text.substr(dot + 1)};
    };
    const auto [pattern_base, pattern_extension] = split(pattern);
    const auto [base, extension] = split(name);
    return part_matches(pattern_base, base) && part_matches(pattern_extension, extension);
}

// The host name must match too: "x.lite" has the alias "X~1.LIT" but is no LIT file.
bool entry_matches(const DirectoryEntry& entry, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
        return name_matches(pattern, entry.dos_name) && name_matches(pattern, entry.host_name);
    });
}

std::vector<std::string> split_patterns(std::string_view list) {
    std::vector<std::string> patterns;
    for (;;) {
        const std::size_t comma = list.find(',');
        if (const std::string_view pattern = list.substr(0, comma); !pattern.empty()) {
            patterns.emplace_back(pattern);
        }
        if (comma == std::string_view::npos) {
            return patterns;
        }
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

bool name_matches_any(std::string_view patterns, std::string_view name) {
    const std::vector<std::string> list = split_patterns(patterns);
    return std::any_of(list.begin(), list.end(), [&](const std::string& pattern) { return name_matches(pattern, name); });
}

void DosDirectory::read(PackSource& source) {
    entries.clear();
    by_dos_name.clear();
    for (PackFile& file : source.list_files()) {
        std::string key = upper_case(file.name);
        entries.push_back({std::move(file.name), file.member, {}, std::move(key), std::move(file.path)});
    }
    sort_directory(entries);
    // A valid 8.3 name is its own DOS name, upper-cased: its sort key. Entries of one key are
    // neighbours in the sorted directory, so the first of them takes the name and the others
    // (the same name in other cases, or in other folders of an archive) get aliases.
    bool aliases_needed = false;
    const std::string* last_taken = nullptr;
    for (DirectoryEntry& entry : entries) {
        if (is_short_name(entry.host_name) && (last_taken == nullptr || *last_taken != entry.sort_key)) {
            entry.dos_name = entry.sort_key;
            last_taken = &entry.sort_key;
        } else {
            aliases_needed = true;
        }
    }
    if (aliases_needed) {
        std::set<std::string> taken;
        for (const DirectoryEntry& entry : entries) {
            if (!entry.dos_name.empty()) {
                taken.insert(entry.dos_name);
            }
        }
        for (DirectoryEntry& entry : entries) {
            if (entry.dos_name.empty()) {
                entry.dos_name = alias_of(entry.host_name, taken);
                taken.insert(entry.dos_name);
            }
        }
    }
    by_dos_name.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        by_dos_name.emplace(entries[i].dos_name, i);
    }
}

std::uint8_t DosDirectory::next_match() {
    while (search_position < entries.size()) {
        const DirectoryEntry& entry = entries[search_position++];
        if (entry_matches(entry, search_patterns)) {
            found_name = entry.dos_name;
            return 0;
        }
    }
    return NO_MORE_FILES;
}

PackFile DosDirectory::pack_file_for(std::string_view dos_name) const {
    const auto found = by_dos_name.find(upper_case(dos_name));
    if (found == by_dos_name.end()) {
        return {std::string(dos_name), ANY_MEMBER, {}};
    }
    const DirectoryEntry& entry = entries[found->second];
    return {entry.host_name, entry.member, entry.path};
}

std::uint8_t Machine::dir_search_first(std::string_view pattern, std::uint8_t /*attribute: ordinary files only*/) {
    directory_.read(*pack_);
    directory_.search_patterns = split_patterns(pattern);
    directory_.search_position = 0;
    return directory_.next_match();
}

std::string Machine::locate_file(std::string_view name) {
    if (name.empty() || !pack_->locate(directory_.pack_file_for(name))) {
        return {};
    }
    return std::string(name);
}
