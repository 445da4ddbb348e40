// Text into HTML and links: escaped and encoded so that no name or SAUCE text can end an
// attribute, open a tag, or turn a path into a query, a fragment or another scheme.
#include <gtest/gtest.h>

#include "app/html_text.h"
#include "app/site_layout.h"
#include "app/site_pages.h"

namespace {

TEST(HtmlTextTest, EscapesEveryCharacterThatEndsTextOrAnAttribute) {
    EXPECT_EQ(html_escaped("<script>alert('x')</script> & \"q\""),
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
    EXPECT_EQ(html_escaped("caf\xc3\xa9 \xe2\x96\x88"), "caf\xc3\xa9 \xe2\x96\x88");
}

TEST(HtmlTextTest, PathsAreEncodedPartByPartWithTheirSlashesKept) {
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"packs/my pack/A.ANS", "packs/my%20pack/A.ANS"},
        {"B&\"C?#.ANS", "B%26%22C%3F%23.ANS"},
        {"100%.ANS", "100%25.ANS"},
        {"javascript:alert(1)", "javascript%3Aalert%281%29"},
        {"back\\slash<>'", "back%5Cslash%3C%3E%27"},
        {"caf\xc3\xa9", "caf%C3%A9"},
        {"a-b_c.d~e/f", "a-b_c.d~e/f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(url_path(c.path), c.url) << c.path;
    }
}

TEST(HtmlTextTest, PackFoldersAreNeverEmptyHiddenOrAWayUp) {
    EXPECT_EQ(plain_pack_folder(""), "pack");
    EXPECT_EQ(plain_pack_folder(".."), "pack");
    EXPECT_EQ(plain_pack_folder(".hidden"), "_hidden");
    EXPECT_EQ(plain_pack_folder("a/b"), "a_b");
    EXPECT_EQ(way_to_root("packs/F/files/sub/X.ANS.html"), "../../../../");
    EXPECT_EQ(way_to_root("index.html"), "");
}

TEST(HtmlTextTest, TemplatesAreFilledWithTheValuesGivenAndUnknownKeysLeftOut) {
    const std::string page = fill_template("card-pack.html", {{"href", "H"}, {"name", "N"}});
    EXPECT_NE(page.find("href=\"H\""), std::string::npos) << page;
    EXPECT_NE(page.find(">N<"), std::string::npos);
    EXPECT_EQ(page.find("{{"), std::string::npos);
}

}  // namespace
