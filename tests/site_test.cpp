// packview --site PACK... -o DIR/, run as the real binary: the index, a page a pack and a page a
// file, every link of them leading to a file of the site; hostile names and SAUCE texts escaped;
// nothing written outside DIR; a run again draws only what changed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "archive_support.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_host_file;
using test_support::run_packview;
using test_support::TempDir;

// A SAUCE record with title, author and group (and date), padded as stored.
std::string record(const std::string& title, const std::string& author, const std::string& group, const std::string& date) {
    std::string sauce = test_support::sauce_record(title, author);
    sauce.replace(62, 20, std::string(20, '\0'));
    sauce.replace(62, group.size(), group);
    sauce.replace(82, 8, date);
    sauce.replace(90, 38, std::string(38, '\0'));  // file size, types, flags: none
    sauce[94] = 1;                                  // character art
    sauce[95] = 1;                                  // ANSI
    return "\x1a" + sauce;
}

const std::string HOSTILE_TITLE = "<script>alert(1)</script>";

// A folder pack with a hostile record and names, and a ZIP with a member that climbs (every
// member of an archive is drawn, as --render PACK -o DIR/ draws it).
struct Packs {
    fs::path folder;
    fs::path zip;
};

Packs make_packs(const TempDir& directory) {
    Packs packs;
    packs.folder = directory.make_directory("my pack");
    directory.make_directory("my pack/sub");
    directory.write("my pack/A.ANS", "\x1b[1;33;44mA\r\n" + record(HOSTILE_TITLE, "Bob & \"Al\"", "G<1>", "19960704"));
    directory.write("my pack/sub/B&\"C?#.ANS", "\x1b[31mB" + record("Bee", "Cee", "G<1>", "19970101"));
    directory.write("my pack/C.ANS", "\x1b[32mC");
    packs.zip = directory / "ZIPPED.ZIP";
    archive_support::write_archive(packs.zip, archive_support::Format::zip,
                                   {{"../../ESCAPE.ANS", "\x1b[36mescape" + record("Out", "Mallory", "Evil", "20010911")},
                                    {"art/IN.ANS", "\x1b[35min"},
                                    {"art/notes.doc", "not art"}});
    return packs;
}

// Every regular file under a folder, by its path relative to it.
std::set<std::string> files_under(const fs::path& folder) {
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.insert(fs::relative(entry.path(), folder).string());
        }
    }
    return files;
}

std::string percent_decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string html_unescaped(std::string text) {
    for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), character);
        }
    }
    return text;
}

// The href and src addresses of a page, unescaped.
std::vector<std::string> addresses_of(const std::string& page) {
    static const std::regex attribute(R"re((?:href|src)="([^"]*)")re");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), attribute); it != std::sregex_iterator(); ++it) {
        found.push_back(html_unescaped((*it)[1]));
    }
    return found;
}

// Every link of every page of the site leads to a file of the site (the viewer's addresses to
// page/index.html); the pages hold no template key left unfilled.
void expect_links_inside(const fs::path& site) {
    const fs::path root = fs::canonical(site);
    for (const std::string& name : files_under(site)) {
        if (fs::path(name).extension() != ".html" || name.rfind("page/", 0) == 0) {
            continue;
        }
        const std::string page = read_host_file(site / name);
        EXPECT_EQ(page.find("{{"), std::string::npos) << name;
        for (const std::string& address : addresses_of(page)) {
            if (address.rfind("data:", 0) == 0) {
                continue;
            }
            EXPECT_EQ(address.find("://"), std::string::npos) << name << ": " << address;
            const std::string path = percent_decoded(address.substr(0, address.find('?')));
            const fs::path target = fs::weakly_canonical(site / fs::path(name).parent_path() / path);
            EXPECT_EQ(target.string().rfind(root.string() + "/", 0), 0U) << name << ": " << address;
            EXPECT_TRUE(fs::is_regular_file(target)) << name << ": " << address << " leads to no file";
        }
    }
}

bool is_png(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

TEST(SiteTest, PacksAndFilesArePagesWhoseLinksStayInTheSiteWithEveryTextEscaped) {
    TempDir directory;
    const Packs packs = make_packs(directory);
    const fs::path site = directory / "site";
    const test_support::RunResult run =
        run_packview({"--site", packs.folder.string(), packs.zip.string(), "-o", site.string() + "/", "-j", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("site of 2 packs, 6 files in " + site.string() + "/: 6 drawn, 0 unchanged, 0 failed"),
              std::string::npos)
        << run.err;

    // The layout: a page a pack and a file, each file's picture, thumbnail and raw bytes.
    const std::set<std::string> files = files_under(site);
    for (const std::string file : {"index.html", "catalogue.json", "site/catalogue.js", "site/site.css", "site/site.js",
                                    "packs/my pack/index.html", "packs/my pack/files/A.ANS.html",
                                    "packs/my pack/files/sub/B&\"C?#.ANS.html", "packs/ZIPPED.ZIP/files/ESCAPE.ANS.html",
                                    "packs/ZIPPED.ZIP/files/art/IN.ANS.html", "packs/ZIPPED.ZIP/raw/art/IN.ANS",
                                    "packs/ZIPPED.ZIP/pictures/ESCAPE.ANS.png", "packs/ZIPPED.ZIP/thumbnails/art/IN.ANS.png"}) {
        EXPECT_EQ(files.count(file), 1U) << file;
    }
    EXPECT_EQ(read_host_file(site / "packs/my pack/raw/sub/B&\"C?#.ANS"), read_host_file(packs.folder / "sub/B&\"C?#.ANS"));
    // Nothing of the climbing member outside DIR.
    EXPECT_EQ(files_under(directory.path()).count("ESCAPE.ANS.png"), 0U);
    EXPECT_FALSE(fs::exists(directory / "ESCAPE.ANS"));

    // The picture is --render --to png's, the thumbnail --thumbnail 320's.
    const fs::path alone = directory / "alone.png";
    ASSERT_EQ(run_packview({"--render", (packs.folder / "A.ANS").string(), "--to", "png", "-o", alone.string()}).status, 0);
    EXPECT_EQ(read_host_file(site / "packs/my pack/pictures/A.ANS.png"), read_host_file(alone));
    ASSERT_EQ(
        run_packview({"--render", (packs.folder / "A.ANS").string(), "--to", "png", "--thumbnail", "320", "-o", alone.string()}).status,
        0);
    EXPECT_EQ(read_host_file(site / "packs/my pack/thumbnails/A.ANS.png"), read_host_file(alone));
    EXPECT_TRUE(is_png(read_host_file(site / "packs/ZIPPED.ZIP/pictures/art/IN.ANS.png")));

    // No text of a file reaches a page unescaped.
    const std::string file_page = read_host_file(site / "packs/my pack/files/A.ANS.html");
    EXPECT_NE(file_page.find("<h1>&lt;script&gt;alert(1)&lt;/script&gt;</h1>"), std::string::npos) << file_page;
    EXPECT_NE(file_page.find("Bob &amp; &quot;Al&quot;"), std::string::npos);
    EXPECT_NE(file_page.find("Content-Security-Policy"), std::string::npos);
    for (const std::string& page : files) {
        if (fs::path(page).extension() == ".html") {
            EXPECT_EQ(read_host_file(site / page).find("<script>alert"), std::string::npos) << page;
        }
    }
    // A name with " & ? # is encoded in links and escaped in text.
    const std::string pack_page = read_host_file(site / "packs/my pack/index.html");
    EXPECT_NE(pack_page.find("href=\"../../packs/my%20pack/files/sub/B%26%22C%3F%23.ANS.html\""), std::string::npos) << pack_page;
    EXPECT_NE(pack_page.find("sub/B&amp;&quot;C?#.ANS"), std::string::npos);
    // The pack's year range and group, on the index.
    const std::string index = read_host_file(site / "index.html");
    EXPECT_NE(index.find("1996\u20131997 · G&lt;1&gt;"), std::string::npos) << index;
    EXPECT_NE(index.find("2001 · Evil"), std::string::npos);
    // Previous and next within the pack, in its order: A.ANS, C.ANS, sub/B&"C?#.ANS.
    const std::string middle = read_host_file(site / "packs/my pack/files/C.ANS.html");
    EXPECT_NE(middle.find("href=\"../../../packs/my%20pack/files/A.ANS.html\" rel=\"prev\""), std::string::npos) << middle;
    EXPECT_NE(middle.find("href=\"../../../packs/my%20pack/files/sub/B%26%22C%3F%23.ANS.html\" rel=\"next\""), std::string::npos);
    expect_links_inside(site);

    // The search's index: the records with their pack and path; the script's copy closes no element.
    const nlohmann::json catalogue = nlohmann::json::parse(read_host_file(site / "catalogue.json"));
    ASSERT_EQ(catalogue.size(), 6U);
    EXPECT_EQ(catalogue[0]["pack"], "my pack");
    EXPECT_EQ(catalogue[0]["path"], "A.ANS");
    EXPECT_EQ(catalogue[0]["title"], HOSTILE_TITLE);
    EXPECT_EQ(catalogue[0]["group"], "G<1>");
    EXPECT_EQ(catalogue[3]["pack"], "ZIPPED.ZIP");
    EXPECT_EQ(catalogue[3]["path"], "ESCAPE.ANS");
    EXPECT_EQ(catalogue[3]["author"], "Mallory");
    const std::string script = read_host_file(site / "site/catalogue.js");
    EXPECT_EQ(script.find('<'), std::string::npos);
    EXPECT_NE(script.find("\\u003cscript>alert(1)\\u003c/script>"), std::string::npos);
}

TEST(SiteTest, ARunAgainDrawsOnlyTheFilesThatChangedAndDropsThoseGone) {
    TempDir directory;
    const Packs packs = make_packs(directory);
    const fs::path site = directory / "site";
    const std::vector<std::string> arguments = {"--site", packs.folder.string(), packs.zip.string(), "-o", site.string()};
    ASSERT_EQ(run_packview(arguments).status, 0);
    const fs::path picture = site / "packs/my pack/pictures/C.ANS.png";
    const auto modified = [](const fs::path& file) {
        struct stat info {};
        stat(file.c_str(), &info);
        return std::pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    const auto drawn_before = modified(picture);
    const auto page_before = modified(site / "packs/my pack/files/C.ANS.html");

    test_support::RunResult again = run_packview(arguments);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find(": 0 drawn, 6 unchanged, 0 failed"), std::string::npos) << again.err;
    EXPECT_EQ(modified(picture), drawn_before);
    EXPECT_EQ(modified(site / "packs/my pack/files/C.ANS.html"), page_before) << "a page that would not change is left as it is";

    // One byte changed, the size kept: that file alone is drawn again, as --render draws it now.
    directory.write("my pack/C.ANS", "\x1b[34mC");
    again = run_packview(arguments);
    EXPECT_NE(again.err.find(": 1 drawn, 5 unchanged, 0 failed"), std::string::npos) << again.err;
    const fs::path alone = directory / "alone.png";
    ASSERT_EQ(run_packview({"--render", (packs.folder / "C.ANS").string(), "--to", "png", "-o", alone.string()}).status, 0);
    EXPECT_EQ(read_host_file(picture), read_host_file(alone));
    EXPECT_EQ(read_host_file(site / "packs/my pack/raw/C.ANS"), "\x1b[34mC");

    // A picture removed from DIR is drawn again; a file gone from its pack leaves the site.
    fs::remove(site / "packs/my pack/thumbnails/A.ANS.png");
    fs::remove(packs.folder / "C.ANS");
    again = run_packview(arguments);
    EXPECT_NE(again.err.find("5 files in " + site.string() + ": 1 drawn, 4 unchanged, 0 failed"), std::string::npos) << again.err;
    EXPECT_TRUE(fs::exists(site / "packs/my pack/thumbnails/A.ANS.png"));
    for (const std::string gone : {"pictures/C.ANS.png", "thumbnails/C.ANS.png", "raw/C.ANS", "files/C.ANS.html"}) {
        EXPECT_FALSE(fs::exists(site / "packs/my pack" / gone)) << gone;
    }
    EXPECT_EQ(read_host_file(site / "packs/my pack/index.html").find("C.ANS"), std::string::npos);
    expect_links_inside(site);

    // A manifest that is not one draws everything again.
    directory.write("site/.packview-site.json", "{not json");
    again = run_packview(arguments);
    EXPECT_NE(again.err.find(": 5 drawn, 0 unchanged, 0 failed"), std::string::npos) << again.err;
}

TEST(SiteTest, OutputsStayInsideTheFolderAndFailuresAreNamed) {
    TempDir directory;
    const Packs packs = make_packs(directory);
    directory.write("my pack/EMPTY.BIN", "");
    const fs::path elsewhere = directory.make_directory("elsewhere");
    const fs::path site = directory.make_directory("site");
    directory.make_directory("site/packs");
    fs::create_directory_symlink(elsewhere, site / "packs/ZIPPED.ZIP");
    const test_support::RunResult run = run_packview({"--site", packs.folder.string(), packs.zip.string(), "-o", site.string()});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing written through a link";
    EXPECT_NE(run.err.find("ZIPPED.ZIP is a symbolic link, which is not followed"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("EMPTY.BIN: "), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(site / "packs/my pack/files/A.ANS.html"));

    // A site inside one of its packs: its own files are not taken as the pack's art.
    const fs::path inner = packs.folder / "site";
    ASSERT_EQ(run_packview({"--site", packs.folder.string(), "-o", inner.string()}).status, 1);
    const test_support::RunResult again = run_packview({"--site", packs.folder.string(), "-o", inner.string()});
    EXPECT_NE(again.err.find("site of 1 pack, 3 files"), std::string::npos) << again.err;
}

TEST(SiteTest, TheViewerLinksComeWithThePagesFilesAndAreLeftOutWithoutThem) {
    TempDir directory;
    const Packs packs = make_packs(directory);
    // An installed packview beside the page's files, as the web build installs them.
    const fs::path bin = directory / "prefix/bin";
    fs::create_directories(bin);
    fs::copy_file(PACKVIEW_BINARY, bin / "packview");
    fs::permissions(bin / "packview", fs::perms::owner_all);
    fs::create_directories(directory / "prefix/share/packview/web/samples");
    for (const std::string name : {"index.html", "packview-page.js", "packview.js", "packview.wasm", "samples/X.LIT"}) {
        directory.write("prefix/share/packview/web/" + name, "page file " + name);
    }
    directory.write("prefix/share/packview/web/samples/pack.json", "[\"X.LIT\", \"../secret\"]");
    const fs::path site = directory / "site";
    const test_support::RunResult run =
        test_support::run_command({(bin / "packview").string(), "--site", packs.folder.string(), packs.zip.string(), "-o", site.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("not installed"), std::string::npos) << run.err;
    EXPECT_EQ(read_host_file(site / "page/packview.wasm"), "page file packview.wasm");
    EXPECT_EQ(read_host_file(site / "page/samples/X.LIT"), "page file samples/X.LIT");
    EXPECT_FALSE(fs::exists(site / "secret"));
    EXPECT_EQ(nlohmann::json::parse(read_host_file(site / "packs/my pack/raw/pack.json")),
              nlohmann::json::parse(R"(["A.ANS", "C.ANS", "sub/B&\"C?#.ANS"])"));
    EXPECT_TRUE(fs::exists(site / "packs/ZIPPED.ZIP/archive/ZIPPED.ZIP"));
    const std::string page = read_host_file(site / "packs/my pack/files/sub/B&\"C?#.ANS.html");
    EXPECT_NE(page.find("href=\"../../../../page/index.html?pack=../packs/my%20pack/raw/&amp;file=B%26%22C%3F%23.ANS\""),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("?pack=../packs/my%20pack/raw/&amp;file=B%26%22C%3F%23.ANS&amp;play\""), std::string::npos);
    expect_links_inside(site);

    // The binary alone: one line says so, and no page links to a viewer.
    fs::create_directories(directory / "alone/bin");
    fs::copy_file(PACKVIEW_BINARY, directory / "alone/bin/packview");
    fs::permissions(directory / "alone/bin/packview", fs::perms::owner_all);
    const fs::path bare = directory / "bare";
    const test_support::RunResult without = test_support::run_command(
        {(directory / "alone/bin/packview").string(), "--site", packs.folder.string(), "-o", bare.string()});
    EXPECT_EQ(without.status, 0) << without.err;
    EXPECT_NE(without.err.find("the site has no viewer or player links"), std::string::npos) << without.err;
    for (const std::string& name : files_under(bare)) {
        EXPECT_EQ(read_host_file(bare / name).find("page/index.html"), std::string::npos) << name;
    }
}

}  // namespace
