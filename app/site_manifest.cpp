/*
 * Reads and writes the JSON record of what each picture was drawn from. read_site_manifest loads
 * it through read_at and gives back either a complete manifest or an empty one, so that a damaged
 * file costs a redraw and not an error. site_manifest_json produces the text with the same keys
 * the reader asks for, and input_fingerprint makes the value that tells whether an input changed.
 */
#include "app/site_manifest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

constexpr std::size_t MANIFEST_BYTES_MAX = std::size_t{256} << 20;

// A missing file, a link in its place, a read error and a text over the limit all come back as an
// empty string, which read_site_manifest takes for no manifest.
std::string read_at(int folder_fd, const char* name) {
    const int fd = openat(folder_fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string text;
    char block[65536];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got <= 0 || text.size() + static_cast<std::size_t>(got) > MANIFEST_BYTES_MAX) {
            // 0 is the normal end of the file; in the other cases the part already read is
            // dropped, since a cut manifest is no use.
            if (got != 0) {
                text.clear();
            }
            break;
        }
        text.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

}  // namespace

// The xor comes before the multiplication, as FNV-1a has it; another order would make stored
// fingerprints stop matching. No bytes at all give "0:cbf29ce484222325".
std::string input_fingerprint(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::to_string(bytes.size()) + ":" + hex;
}

SiteManifest read_site_manifest(int folder_fd) {
    SiteManifest manifest;
    const std::string text = read_at(folder_fd, SITE_MANIFEST_NAME);
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    // Bad text parses to a discarded value, which is not an object. contains() comes before each
    // [], because [] on a const object requires the key to exist.
    if (!json.is_object() || !json.contains("drawing") || !json["drawing"].is_string() || !json.contains("files") ||
        !json["files"].is_object()) {
        return manifest;
    }
    try {
        manifest.drawing = json["drawing"].get<std::string>();
        for (const auto& [place, entry] : json["files"].items()) {
            SiteManifestEntry read;
            // at() and get() throw on a missing key or a wrong type, so a single bad entry drops
            // the whole manifest in the catch below. A field added here makes older manifests
            // count as empty.
            read.input = entry.at("input").get<std::string>();
            read.width = entry.at("width").get<int>();
            read.height = entry.at("height").get<int>();
            read.picture_width = entry.at("picture_width").get<int>();
            read.picture_height = entry.at("picture_height").get<int>();
            read.thumbnail_width = entry.at("thumbnail_width").get<int>();
            read.thumbnail_height = entry.at("thumbnail_height").get<int>();
            read.notes = entry.at("notes").get<std::vector<std::string>>();
            read.outputs = entry.at("outputs").get<std::vector<std::string>>();
            manifest.files.emplace(place, std::move(read));
        }
    } catch (const nlohmann::json::exception&) {
        return {};  // not one this packview wrote: every picture is drawn again
    }
    return manifest;
}

std::string site_manifest_json(const SiteManifest& manifest) {
    // The ordered type keeps "drawing" first and the files in the map's sorted order, so equal
    // manifests give equal text.
    nlohmann::ordered_json json;
    json["drawing"] = manifest.drawing;
    nlohmann::ordered_json files = nlohmann::ordered_json::object();
    for (const auto& [place, entry] : manifest.files) {
        files[place] = {{"input", entry.input},
                        {"width", entry.width},
                        {"height", entry.height},
                        {"picture_width", entry.picture_width},
                        {"picture_height", entry.picture_height},
                        {"thumbnail_width", entry.thumbnail_width},
                        {"thumbnail_height", entry.thumbnail_height},
                        {"notes", entry.notes},
                        {"outputs", entry.outputs}};
    }
    json["files"] = std::move(files);
    // Names and notes may hold bytes that are not UTF-8; dump would throw on them, and `replace`
    // writes U+FFFD instead.
    return json.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
