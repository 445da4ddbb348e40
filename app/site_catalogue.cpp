#include "app/site_catalogue.h"

#include <nlohmann/json.hpp>

#include "app/html_text.h"

namespace {

nlohmann::ordered_json records(const Site& site) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const SiteFile& file : site.files) {
        if (!file.drawn) {
            continue;
        }
        const SitePack& pack = site.packs[file.pack];
        nlohmann::ordered_json record = listed_file_json(file.listed);
        record.erase("alias");  // the viewer's 8.3 name, which only a pack opened in the viewer has
        nlohmann::ordered_json entry;
        entry["pack"] = pack.name;
        for (auto field = record.begin(); field != record.end(); ++field) {
            entry[field.key()] = field.value();
        }
        entry["page"] = url_path(file_page_path(pack, file));
        entry["pack_page"] = url_path(pack_page_path(pack));
        entry["thumbnail"] = url_path(thumbnail_path(pack, file));
        entry["thumbnail_width"] = file.thumbnail_width;
        entry["thumbnail_height"] = file.thumbnail_height;
        files.push_back(std::move(entry));
    }
    return files;
}

// Names need not be UTF-8: what is not becomes U+FFFD.
std::string dumped(const nlohmann::ordered_json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string site_catalogue_json(const Site& site) { return dumped(records(site), 2) + "\n"; }

std::string site_catalogue_script(const Site& site) {
    // JSON is a JavaScript expression; "<" written as \u003c all the same, so that no text of a
    // record can close a script element wherever the file is put.
    std::string json = dumped(records(site), -1);
    std::string safe;
    safe.reserve(json.size());
    for (const char c : json) {
        safe += c == '<' ? std::string("\\u003c") : std::string(1, c);
    }
    return "// The site's files, as catalogue.json holds them (written by packview).\nwindow.packviewSite = { files: " + safe + " };\n";
}
