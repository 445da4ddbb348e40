// The manifest a site keeps in its folder, so that a run again draws only what changed: for each
// file's picture, what identifies the input it was drawn from (its size and a hash of its bytes)
// and what its pages need of the drawing (sizes, notes), and how the pictures were drawn (a new
// packview, or other settings, draws them all again).
#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

inline constexpr const char* SITE_MANIFEST_NAME = ".packview-site.json";

struct SiteManifestEntry {
    std::string input;  // input_fingerprint of the bytes drawn
    int width = 0;      // the art's columns and rows
    int height = 0;
    int picture_width = 0;
    int picture_height = 0;
    int thumbnail_width = 0;
    int thumbnail_height = 0;
    std::vector<std::string> notes;
    std::vector<std::string> outputs;  // the files drawn for it, relative to the site's folder
};

struct SiteManifest {
    std::string drawing;  // how the pictures were drawn
    std::map<std::string, SiteManifestEntry> files;  // by the file's place in the site: packs/F/PATH
};

// The bytes' size and their 64-bit FNV-1a hash, as "SIZE:HEX".
std::string input_fingerprint(std::span<const std::uint8_t> bytes);

// The manifest in the folder open as `folder_fd`; an empty one where there is none, or it cannot
// be read, or it is not one.
SiteManifest read_site_manifest(int folder_fd);
std::string site_manifest_json(const SiteManifest& manifest);
