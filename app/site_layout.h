// What a site of packs holds and where each of its files lies inside DIR: the packs in the order
// given, each with its art files in the batch's order; every path here is relative to DIR and
// made of plain folder names (a URL's path once url_path has encoded it).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/list_command.h"

// One art file of a pack, as the site shows it.
struct SiteFile {
    std::size_t pack = 0;  // its pack among the site's
    ListedFile listed;     // name, path in the pack, size, kind, width, height, SAUCE record
    int picture_width = 0;  // pixels of its picture and its thumbnail
    int picture_height = 0;
    int thumbnail_width = 0;
    int thumbnail_height = 0;
    std::vector<std::string> notes;  // what the picture could not show
    bool drawn = false;              // it has a picture (a file that failed has none)
};

struct SitePack {
    std::string name;     // as given: the folder's or the archive's own name
    std::string folder;   // its folder under packs/: the name made plain and unique
    std::string archive;  // an archive pack: the archive's file, copied under archive/; else ""
    std::vector<std::size_t> files;  // its files among the site's, in order
    bool viewer = false;  // the page's viewer can open it (its page files were found, it is small enough)
};

struct Site {
    std::vector<SitePack> packs;
    std::vector<SiteFile> files;
    std::string version;  // packview's, for the pages' footer
};

// The pack's name as a folder name: unsafe characters kept (they are encoded in links), but never
// empty, "." or "..", nor hidden.
std::string plain_pack_folder(const std::string& name);

std::string pack_page_path(const SitePack& pack);                          // packs/F/index.html
std::string file_page_path(const SitePack& pack, const SiteFile& file);    // packs/F/files/PATH.html
std::string picture_path(const SitePack& pack, const SiteFile& file);      // packs/F/pictures/PATH.png
std::string thumbnail_path(const SitePack& pack, const SiteFile& file);    // packs/F/thumbnails/PATH.png
std::string raw_path(const SitePack& pack, const SiteFile& file);          // packs/F/raw/PATH
std::string raw_folder(const SitePack& pack);                              // packs/F/raw/
std::string archive_path(const SitePack& pack);                            // packs/F/archive/NAME

// The way from the page at `path` back to DIR: "", "../", "../../" ...
std::string way_to_root(const std::string& path);

// Whether the page's viewer lists the file when it opens its pack: a pack holding LIT files lists
// those alone (as the viewer's catalogue does), any other pack all of its art.
bool viewer_lists(const Site& site, const SiteFile& file);

// The files the viewer of the page opens for a pack: under the site folder, relative to page/.
inline constexpr const char* SITE_PAGE_FOLDER = "page/";
