// The HTML pages of a site: the index of its packs (with the search), a page a pack and a page a
// file, from the templates of web/site/. Every name and SAUCE text in them is HTML-escaped, every
// path in a link URL-encoded; links are relative, so the site works from any folder, served or
// opened from disk.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "app/site_layout.h"

// The template `name` with each {{key}} replaced by values[key] (values are put in as they are:
// escape them first). A key the values lack is left out.
std::string fill_template(std::string_view name, const std::map<std::string, std::string>& values);

std::string index_page(const Site& site);
std::string pack_page(const Site& site, std::size_t pack);
std::string file_page(const Site& site, std::size_t file);

// The pack's years by its files' SAUCE dates ("1996", "1995-1997"; "" when none has a date), and
// its group: the one most of its files name ("" when none does).
std::string pack_years(const Site& site, const SitePack& pack);
std::string pack_group(const Site& site, const SitePack& pack);

// The address of the page's viewer on the file, from the site's folder: page/index.html with
// ?pack= its pack and &file= its name (and &play for the player).
std::string viewer_address(const Site& site, const SiteFile& file, bool play);
