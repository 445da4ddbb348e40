// The site's one index of its files, which its search reads: each file's record as `--list
// --json` gives it, with its pack, the addresses of its page and thumbnail (URL-encoded,
// relative to the site's folder) and the thumbnail's size; as catalogue.json, and as
// site/catalogue.js, the same array set as window.packviewSite.files, which a page opened from
// disk can read where it could not fetch the JSON.
#pragma once
#include <string>

#include "app/site_layout.h"

std::string site_catalogue_json(const Site& site);
std::string site_catalogue_script(const Site& site);
