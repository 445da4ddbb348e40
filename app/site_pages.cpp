/*
 * Makes the HTML of the site's three kinds of page: the index of packs, a pack's page and a file's
 * page. Each page function gathers text from the Site, escapes it, fills a card or main template
 * with it and hands the result to page(), which sets it into the layout. Templates take their
 * values verbatim, so text must be escaped exactly once before it reaches fill_template. Links are
 * relative to the page that holds them, which lets the site work from disk as well as from a
 * server. Nothing here writes files or changes the Site.
 */
#include "app/site_pages.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "app/html_text.h"
#include "app/info_command.h"
#include "app/printable_text.h"
#include "app/sauce_words.h"
#include "app/site_files.h"

namespace {

using Values = std::map<std::string, std::string>;

std::string html(std::string_view text) { return html_escaped(text); }

// A SAUCE field as text (CP437 to UTF-8), empty without a record.
std::string field(const SauceRecord& record, const std::string& value) { return record.present ? cp437_text(value) : std::string(); }

// Used for headings, cards and the links to neighbours, so a file without a SAUCE title appears
// under its name in all of them. The result is plain text, still to be escaped.
std::string file_title(const SiteFile& file) {
    const std::string title = field(file.listed.record, file.listed.record.title);
    return title.empty() ? file.listed.name : title;
}

// Works in tenths of a unit, with half a unit added for rounding: 1536 bytes give (15360 + 512) /
// 1024 = 15, shown as "1.5 KB". Below 10 KB one decimal is shown, from there up to 1024 KB none,
// and MB always have one: 1572864 bytes give "1.5 MB".
std::string size_text(std::uint64_t bytes) {
    if (bytes < 1024) {
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    }
    const std::uint64_t tenths = (bytes * 10 + 512) / 1024;
    if (tenths < 10240) {
        return std::to_string(tenths / 10) + (tenths < 100 ? "." + std::to_string(tenths % 10) : std::string()) + " KB";
    }
    const std::uint64_t mib_tenths = (bytes * 10 + (1U << 19)) >> 20;
    return std::to_string(mib_tenths / 10) + "." + std::to_string(mib_tenths % 10) + " MB";
}

std::string count_text(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The page: the layout around its main part.
std::string page(const Site& site, const std::string& path, const std::string& kind, const std::string& title,
                 const std::string& crumbs, const std::string& main, const std::string& scripts = {}) {
    // `title` is plain text and is escaped here; kind, crumbs, main and scripts go in as they are
    // and must already be HTML. Escaping a title before passing it would show its entities in the
    // browser's tab.
    const std::string root = way_to_root(path);
    return fill_template("layout.html", {{"version", html(site.version)},
                                         {"title", html(title)},
                                         {"root", html(url_path(root))},
                                         {"kind", kind},
                                         {"site", "packview"},
                                         {"crumbs", crumbs},
                                         {"main", main},
                                         {"scripts", scripts}});
}

// A link from the page at `from` to the site's file at `to`.
std::string href(const std::string& from, const std::string& to) { return html(url_path(way_to_root(from) + to)); }

// Width and height are given so that the browser can reserve the space before a lazily loaded
// image arrives. A file that failed to draw has no thumbnail to link to and gets a text instead.
std::string thumbnail_image(const Site& site, const std::string& from, const SiteFile& file) {
    if (!file.drawn) {
        return "<span class=\"none\">no picture</span>";
    }
    const SitePack& pack = site.packs[file.pack];
    return "<img src=\"" + href(from, thumbnail_path(pack, file)) + "\" width=\"" + std::to_string(file.thumbnail_width) +
           "\" height=\"" + std::to_string(file.thumbnail_height) + "\" alt=\"\" loading=\"lazy\">";
}

// The result is already escaped, fact by fact, so pack_page puts it into its template without
// calling html() again. Years and group are left out when unknown; the file count is always there.
std::string pack_facts(const Site& site, const SitePack& pack) {
    std::vector<std::string> facts;
    if (const std::string years = pack_years(site, pack); !years.empty()) {
        facts.push_back(years);
    }
    if (const std::string group = pack_group(site, pack); !group.empty()) {
        facts.push_back(group);
    }
    facts.push_back(count_text(pack.files.size(), "file", "files"));
    std::string text;
    for (const std::string& fact : facts) {
        text += (text.empty() ? "" : " · ") + html(fact);
    }
    return text;
}

// Nothing is escaped here: address and text must be HTML already, and `attributes` must start with
// a space, because it directly follows the closing quote of href.
std::string link(const std::string& address, const std::string& text, const std::string& attributes = {}) {
    return "<a href=\"" + address + "\"" + attributes + ">" + text + "</a>";
}

// The address starts at the site's folder, but the pack's own path is seen from page/, hence the
// "../" in front of it. A folder pack F gives page/index.html?pack=../packs/F/raw/, an archive
// x.zip gives page/index.html?pack=../packs/F/archive/x.zip. Callers put way_to_root before it and
// escape the whole.
std::string pack_viewer_address(const SitePack& pack) {
    const std::string source = pack.archive.empty() ? raw_folder(pack) : archive_path(pack);
    return std::string(SITE_PAGE_FOLDER) + "index.html?pack=" + url_path("../" + source);
}

}  // namespace

// Replaces each {{name}} in one pass. For "<b>{{x}}</b>" with x = "1", open is 3, the name starts
// at 5, close is 6 and the search goes on at 8, giving "<b>1</b>". A name without a value
// disappears, and spaces inside the braces count as part of the name.
std::string fill_template(std::string_view name, const std::map<std::string, std::string>& values) {
    const std::string_view text = site_file_text(name);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (;;) {
        const std::size_t open = text.find("{{", at);
        // close becomes npos both when there is no "{{" left and when one is not closed, so a
        // single test ends the loop and copies the rest unchanged.
        const std::size_t close = open == std::string_view::npos ? open : text.find("}}", open + 2);
        if (close == std::string_view::npos) {
            out += text.substr(at);
            return out;
        }
        out += text.substr(at, open - at);
        if (const auto value = values.find(std::string(text.substr(open + 2, close - open - 2))); value != values.end()) {
            out += value->second;
        }
        // The search moves on in the template, not in `out`, so braces inside an inserted value,
        // such as an art title, are never taken for a placeholder.
        at = close + 2;
    }
}

std::string pack_years(const Site& site, const SitePack& pack) {
    int first = 0;
    int last = 0;
    for (const std::size_t index : pack.files) {
        const SauceRecord& record = site.files[index].listed.record;
        // The length is tested before the iterators reach four characters in, and the digit test
        // makes sure that stoi below cannot throw.
        if (!record.present || record.date.size() < 4 ||
            !std::all_of(record.date.begin(), record.date.begin() + 4, [](unsigned char c) { return std::isdigit(c); })) {
            continue;
        }
        const int year = std::stoi(record.date.substr(0, 4));
        // 0 marks "no year yet" in `first`, so a date of 0000 must not get through.
        if (year == 0) {
            continue;
        }
        first = first == 0 ? year : std::min(first, year);
        last = std::max(last, year);
    }
    if (first == 0) {
        return {};
    }
    return first == last ? std::to_string(first) : std::to_string(first) + "\u2013" + std::to_string(last);
}

// The group named by the greatest number of the pack's files, empty when none names one. Names are
// compared exactly, so a different spelling counts as another group.
std::string pack_group(const Site& site, const SitePack& pack) {
    std::map<std::string, std::size_t> counts;
    std::vector<std::string> order;
    for (const std::size_t index : pack.files) {
        const SauceRecord& record = site.files[index].listed.record;
        const std::string group = field(record, record.group);
        if (group.empty()) {
            continue;
        }
        // The map sorts by name, so `order` remembers who came first.
        if (counts[group]++ == 0) {
            order.push_back(group);
        }
    }
    std::string most;
    for (const std::string& group : order) {
        // The strict > lets the earlier group win a tie: for A, B, B, A both count 2 and A is
        // kept.
        if (most.empty() || counts[group] > counts[most]) {
            most = group;
        }
    }
    return most;
}

// Starts at the site's folder and is not yet HTML: the "&" separators still need escaping, which
// file_page does after adding way_to_root.
std::string viewer_address(const Site& site, const SiteFile& file, bool play) {
    return pack_viewer_address(site.packs[file.pack]) + "&file=" + url_path(file.listed.name) + (play ? "&play" : "");
}

std::string index_page(const Site& site) {
    const std::string path = "index.html";
    std::string cards;
    std::size_t files = 0;
    for (const SitePack& pack : site.packs) {
        files += pack.files.size();
        const std::string group = pack_group(site, pack);
        const std::string years = pack_years(site, pack);
        // The pack's first file stands for it on its card, as "no picture" if it could not be
        // drawn; an empty pack gets "no art" instead, since front() needs at least one file.
        cards += fill_template("card-pack.html",
                               {{"href", href(path, pack_page_path(pack))},
                                {"thumbnail", pack.files.empty() ? std::string("<span class=\"none\">no art</span>")
                                                                 : thumbnail_image(site, path, site.files[pack.files.front()])},
                                {"name", html(pack.name)},
                                {"year", html(years)},
                                {"group", html((years.empty() || group.empty() ? "" : " · ") + group)},
                                {"count", html(count_text(pack.files.size(), "file", "files"))}});
    }
    const std::string main = fill_template(
        "index.html", {{"site", "packview"},
                       {"facts", html(count_text(site.packs.size(), "pack", "packs") + " · " + count_text(files, "file", "files"))},
                       {"packs", cards}});
    // The script's address has no way_to_root because this page lies in the site's folder itself.
    return page(site, path, "index", "packview: " + count_text(site.packs.size(), "pack", "packs"), {}, main,
                "<script src=\"site/catalogue.js\"></script>\n");
}

// `index` must be a valid place in site.packs. Cards come in the order of pack.files, which is
// also the order that file_page steps through.
std::string pack_page(const Site& site, std::size_t index) {
    const SitePack& pack = site.packs[index];
    const std::string path = pack_page_path(pack);
    std::string cards;
    for (const std::size_t file_index : pack.files) {
        const SiteFile& file = site.files[file_index];
        const SauceRecord& record = file.listed.record;
        const std::string author = field(record, record.author);
        const std::string group = field(record, record.group);
        // Author and group share a line. A group equal to the author is dropped, and the dot
        // appears only between two names: X and Y give "X · Y", Y alone gives "Y". With neither, a
        // no-break space keeps the line from being empty.
        cards += fill_template("card-file.html", {{"href", href(path, file_page_path(pack, file))},
                                                   {"thumbnail", thumbnail_image(site, path, file)},
                                                   {"title", html(file_title(file))},
                                                   {"author", html(author.empty() && group.empty() ? "\u00a0" : author)},
                                                   {"group", html(group == author ? std::string()
                                                                  : (author.empty() || group.empty() ? "" : " · ") + group)},
                                                   {"name", html(file.listed.path)},
                                                   {"kind", html(file.listed.kind)},
                                                   {"size", html(size_text(file.listed.size))}});
    }
    std::string actions;
    if (!pack.archive.empty()) {
        actions += link(href(path, archive_path(pack)), "Download " + html(plain_pack_folder(pack.archive)), " download");
    }
    if (pack.viewer) {
        // pack_viewer_address has encoded its path already, so only html() is applied here; href()
        // would run url_path over the whole address, query included.
        actions += link(html(way_to_root(path) + pack_viewer_address(pack)), "Open the pack in packview", " class=\"viewer\"");
    }
    const std::string main =
        fill_template("pack.html", {{"name", html(pack.name)}, {"facts", pack_facts(site, pack)}, {"actions", actions}, {"files", cards}});
    return page(site, path, "pack", pack.name + " - packview", html(pack.name), main);
}

// `index` counts in site.files, not within the pack, and the pack must list it: otherwise `place`
// ends up as the pack's size and the "N of M" text runs past the end.
std::string file_page(const Site& site, std::size_t index) {
    const SiteFile& file = site.files[index];
    const SitePack& pack = site.packs[file.pack];
    const std::string path = file_page_path(pack, file);
    const auto place = std::find(pack.files.begin(), pack.files.end(), index) - pack.files.begin();
    // Links to the file `step` places away. The arithmetic is signed so that step -1 at the first
    // file gives -1 and is caught; in a pack of 3, step 1 from place 2 gives 3 and is caught too.
    // An empty span then takes the link's place.
    const auto neighbour = [&](std::ptrdiff_t step, const char* rel, const char* arrow_before, const char* arrow_after) {
        const std::ptrdiff_t at = place + step;
        if (at < 0 || at >= static_cast<std::ptrdiff_t>(pack.files.size())) {
            return std::string("<span class=\"absent\"></span>");
        }
        const SiteFile& other = site.files[pack.files[static_cast<std::size_t>(at)]];
        return link(href(path, file_page_path(pack, other)), arrow_before + html(file_title(other)) + arrow_after,
                    std::string(" rel=\"") + rel + "\"");
    };
    const SauceRecord& record = file.listed.record;
    const std::string title = file_title(file);
    const std::string author = field(record, record.author);
    const std::string group = field(record, record.group);
    std::string byline = author.empty() ? std::string() : "by " + author;
    // Many a piece names the same author and group; the name is then given once. The byline stays
    // plain text until the template is filled.
    if (!group.empty() && group != author) {
        byline += (byline.empty() ? "" : " · ") + group;
    }
    // Labels and values are collected as plain text and escaped together in the loop that builds
    // the rows; escaping them here would do it twice.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"File", file.listed.path},
        {"Kind", file.listed.kind},
        {"Size", size_text(file.listed.size)},
        {"Columns", std::to_string(file.listed.width) + " \u00d7 " + std::to_string(file.listed.height) + " rows"}};
    if (record.present) {
        for (const auto& [label, value] : {std::pair<std::string, std::string>{"Title", record.title}, {"Author", record.author},
                                           {"Group", record.group}}) {
            // An empty SAUCE field gets no row, while a file without any record gets a single
            // "SAUCE: none" row from the else branch.
            if (!value.empty()) {
                fields.emplace_back(label, cp437_text(value));
            }
        }
        if (!record.date.empty()) {
            fields.emplace_back("Date", cp437_text(sauce_date_text(record.date)));
        }
        for (const SauceDetail& detail : sauce_details(record)) {
            fields.emplace_back(detail.label, cp437_text(detail.text));
        }
    } else {
        fields.emplace_back("SAUCE", "none");
    }
    std::string field_rows;
    for (const auto& [label, value] : fields) {
        // Cuts trailing spaces: "ABC  " has its last other character at 2, so 3 characters remain.
        // For a value of spaces alone, npos + 1 wraps to 0 and leaves an empty string.
        const std::string shown = value.substr(0, value.find_last_not_of(' ') + 1);
        field_rows += "      <dt>" + html(label) + "</dt><dd>" + html(shown) + "</dd>\n";
    }
    for (const std::string& note : file.notes) {
        field_rows += "      <dt>Note</dt><dd class=\"note\">" + html(note) + "</dd>\n";
    }
    std::string comments;
    if (record.present && !record.comments.empty()) {
        std::string lines;
        for (const std::string& line : record.comments) {
            lines += (lines.empty() ? "" : "\n") + cp437_text(line);
        }
        // The line breaks survive because the text stands in a pre element; it is escaped once,
        // after joining.
        comments = "    <pre class=\"comments\" aria-label=\"comments\">" + html(lines) + "</pre>\n";
    }
    // The download name is the file's own name, although the link's path may lead through folders
    // of the pack.
    std::string actions = link(href(path, raw_path(pack, file)), "Raw file", " download=\"" + html(file.listed.name) + "\"");
    // Both conditions are needed: the page must be able to open the pack, and must list this file
    // once it has. In a pack with LIT files the others therefore get only the raw link.
    if (pack.viewer && viewer_lists(site, file)) {
        actions += " " + link(html(way_to_root(path) + viewer_address(site, file, false)), "View in packview", " class=\"viewer\"");
        actions += " " + link(html(way_to_root(path) + viewer_address(site, file, true)), "Play as it arrived", " class=\"player\"");
    }
    // A file that was not drawn passes an empty picture address. `place` counts from 0, so 1 is
    // added for the reader.
    const std::string main = fill_template(
        "file.html",
        {{"previous", neighbour(-1, "prev", "\u2190 ", "")},
         {"next", neighbour(1, "next", "", " \u2192")},
         {"place", html(std::to_string(place + 1) + " of " + std::to_string(pack.files.size()))},
         {"picture", file.drawn ? href(path, picture_path(pack, file)) : std::string()},
         {"width", std::to_string(file.picture_width)},
         {"height", std::to_string(file.picture_height)},
         {"alt", html(title + (author.empty() ? "" : " by " + author))},
         {"title", html(title)},
         {"byline", html(byline)},
         {"fields", field_rows},
         {"comments", comments},
         {"actions", actions}});
    // Crumbs go into the layout verbatim, so both names are escaped here, unlike the title in the
    // call below, which page() escapes.
    const std::string crumbs = link(href(path, pack_page_path(pack)), html(pack.name)) + "<span class=\"sep\">/</span>" +
                               html(file.listed.path);
    return page(site, path, "file", title + (author.empty() ? "" : " by " + author) + " - " + pack.name + " - packview", crumbs, main);
}
