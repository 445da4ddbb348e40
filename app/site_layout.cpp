/*
 * Builds the relative paths of a site's files as plain strings, without touching the disk. Each
 * path of a pack starts from pack_root, which keeps its pages, pictures and raw files under one
 * folder, and way_to_root gives the steps back from a page, so that links work at any depth.
 * viewer_lists decides separately which files the viewer shows.
 */
#include "app/site_layout.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

std::string pack_root(const SitePack& pack) { return "packs/" + pack.folder + "/"; }

bool is_lit(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::toupper(c); });
    return extension == "LIT";
}

}  // namespace

// Different names can come out alike ("a/b" and "a_b" both give "a_b"), so a unique
// SitePack::folder is up to the caller. ".." becomes "pack" and ".art" becomes "_art".
std::string plain_pack_folder(const std::string& name) {
    std::string folder = name;
    std::replace(folder.begin(), folder.end(), '/', '_');
    std::replace(folder.begin(), folder.end(), '\\', '_');
    if (folder.empty() || folder == "." || folder == "..") {
        return "pack";
    }
    if (folder.front() == '.') {
        folder.front() = '_';
    }
    return folder;
}

std::string pack_page_path(const SitePack& pack) { return pack_root(pack) + "index.html"; }

std::string file_page_path(const SitePack& pack, const SiteFile& file) {
    return pack_root(pack) + "files/" + file.listed.path + ".html";
}

// The art's own extension stays in the name: A.ANS and A.ASC get A.ANS.png and A.ASC.png instead
// of sharing one picture.
std::string picture_path(const SitePack& pack, const SiteFile& file) {
    return pack_root(pack) + "pictures/" + file.listed.path + ".png";
}

std::string thumbnail_path(const SitePack& pack, const SiteFile& file) {
    return pack_root(pack) + "thumbnails/" + file.listed.path + ".png";
}

std::string raw_path(const SitePack& pack, const SiteFile& file) { return raw_folder(pack) + file.listed.path; }

std::string raw_folder(const SitePack& pack) { return pack_root(pack) + "raw/"; }

std::string archive_path(const SitePack& pack) {
    return pack_root(pack) + "archive/" + plain_pack_folder(std::filesystem::path(pack.archive).filename().string());
}

// One step up for each slash: packs/F/index.html has two and gives "../../".
std::string way_to_root(const std::string& path) {
    std::string way;
    for (const char c : path) {
        if (c == '/') {
            way += "../";
        }
    }
    return way;
}

// Looks through the whole pack on each call; file.pack must be a valid index into site.packs.
bool viewer_lists(const Site& site, const SiteFile& file) {
    const SitePack& pack = site.packs[file.pack];
    const bool has_lit = std::any_of(pack.files.begin(), pack.files.end(),
                                     [&](std::size_t other) { return is_lit(site.files[other].listed.name); });
    return !has_lit || is_lit(file.listed.name);
}
