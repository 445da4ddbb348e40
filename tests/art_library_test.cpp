// The art library on its own: how a file's kind is told, what a loading says the page could not
// show, a source that fails, and many loadings at once in threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "art_fixtures.h"
#include "core/art.h"
#include "test_support.h"

namespace {

using namespace art_fixtures;
using test_support::repeat;

Art load(const std::string& bytes, std::string_view name, int rows = PAGE_ROWS) {
    return load_art(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), name, viewer_page(rows));
}

// A source that counts what is read of it, and fails from a given position on.
class CountingSource : public ByteSource {
public:
    CountingSource(std::string bytes, std::uint64_t failing_from = ~std::uint64_t{0}, bool stream = false)
        : bytes_(std::move(bytes)), failing_from_(failing_from), stream_(stream) {}
    std::optional<std::uint64_t> size() const override {
        return stream_ ? std::nullopt : std::optional<std::uint64_t>(bytes_.size());
    }
    SourceRead read(std::uint64_t position, std::uint8_t* out, std::size_t count) override {
        reads.push_back(position);
        if (position + count > failing_from_) {
            return {0, SourceError{"read", 30}};
        }
        MemorySource memory(std::span(reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()));
        return memory.read(position, out, count);
    }
    std::vector<std::uint64_t> reads;

private:
    std::string bytes_;
    std::uint64_t failing_from_;
    bool stream_;
};

TEST(ArtLibraryTest, KindIsToldBySignatureThenSauceThenExtension) {
    SauceFields pcboard;
    pcboard.file_type = 4;
    const std::string xbin = xbin_header(2, 1, 16, 0) + cells("ok", 0x1F);
    const struct {
        const char* name;
        std::string file_name;
        std::string bytes;
        ArtFormat format;
    } cases[] = {
        {"an XBin renamed is XBin", "ART.ANS", xbin, ArtFormat::xbin},
        {"the signature before the record", "ART.PCB", with_sauce(xbin, pcboard), ArtFormat::xbin},
        {"the record before the extension", "ART.BIN", with_sauce("@X1Fhi", pcboard), ArtFormat::pcboard},
        {"the extension without a record", "ART.AVT", "\x16\x01\x1fhi", ArtFormat::avatar},
        {"Artworx by its extension alone", "ART.ADF", with_sauce(artworx(cells("a", 0x1F)), pcboard), ArtFormat::artworx},
        {"ANSI text for any other name", "ART.DAT", "hi", ArtFormat::ansi},
        {"a LIT file is ANSI text whatever it holds", "ART.LIT", with_sauce(xbin, pcboard), ArtFormat::ansi},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(c.bytes, c.file_name).format, c.format) << c.name;
    }
}

TEST(ArtLibraryTest, LitFilesAndStreamsAreReadOnceFrontToBack) {
    const std::string art = repeat("x", 10000) + "\x1a" + sauce(SauceFields{});
    for (const bool stream : {false, true}) {
        CountingSource source(art, ~std::uint64_t{0}, stream);
        const Art read = load_art(source, stream ? "ART.ANS" : "ART.LIT");
        EXPECT_FALSE(read.error);
        EXPECT_EQ(source.reads, (std::vector<std::uint64_t>{0, 4096, 8192})) << stream;
        EXPECT_TRUE(read.sauce.present) << "the record is found in the bytes read, " << stream;
        EXPECT_EQ(read.sauce.title, "Title");
    }
}

TEST(ArtLibraryTest, FailedReadIsGivenBackWithWhatWasDrawnBeforeIt) {
    const std::string art = "\x1b[1;32m" + repeat("g", 5000);
    CountingSource source(art, 4096 + 100);
    const Art read = load_art(source, "ART.LIT");
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->operation, "read");
    EXPECT_EQ(read.error->code, 30);
    EXPECT_EQ(read.page.cell(1, 1)[0], 'g');
    EXPECT_EQ(read.attribute, 0x0A);  // the colour of the first block
}

TEST(ArtLibraryTest, NotesSayWhatThePageCannotShow) {
    // 1600 lines, then back home: the last block ends on row 1, yet the text went on 101
    // rows below the page's last usable row.
    const Art tall = load(repeat("x\r\n", 1600) + "\x1b[H", "TALL.LIT");
    EXPECT_EQ(tall.rows_below, 101u);
    EXPECT_EQ(tall.notes, (std::vector<ArtNote>{{ArtNoteKind::taller_than_page, 1600, 1499}}));
    // Line feeds with nothing written after them lose nothing.
    EXPECT_TRUE(load(repeat("x\r\n", 1499) + repeat("\n", 100), "FITS.LIT").notes.empty());
    const Art wide = load(xbin_header(100, 1, 16, 0) + cells(repeat("w", 100), 0x1F), "WIDE.XB");
    EXPECT_EQ(wide.notes, (std::vector<ArtNote>{{ArtNoteKind::wider_than_page, 100, 80}}));
    EXPECT_TRUE(load("fits", "ART.LIT").notes.empty());
}

// No loading keeps state another can see: the same files loaded on many threads at once give
// what each gives alone.
TEST(ArtLibraryTest, LoadingsOnManyThreadsGiveWhatEachGivesAlone) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"A.LIT", repeat("\x1b[1;3" + std::string(1, '1') + "mA\x1b[44mB\r\n", 3000)},
        {"B.XB", xbin_header(4, 2, 8, 0x03) + ramp_palette16() + numbered_font(8) + cells("abcdefgh", 0x1F)},
        {"C.PCB", repeat("@X1Fhi@X4eyo\r\n", 200)},
        {"D.AVT", repeat("\x16\x01\x1fhi\x19x\x05\r\n", 200)},
        {"E.IDF", ice_draw(40, cells("ab", 0x1F) + "\x01" + std::string(1, '\0') + word(40) + "c\x4e")},
    };
    std::vector<Art> alone;
    for (const auto& [name, bytes] : files) {
        alone.push_back(load(bytes, name));
    }
    std::vector<std::thread> threads;
    std::vector<int> differences(8, 0);
    for (std::size_t t = 0; t < differences.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (std::size_t f = 0; f < files.size(); ++f) {
                    const Art art = load(files[f].second, files[f].first);
                    const Art& expected = alone[f];
                    if (!std::ranges::equal(art.page.bytes(), expected.page.bytes()) || art.height != expected.height ||
                        art.palette != expected.palette || art.font.glyphs != expected.font.glyphs ||
                        art.attribute != expected.attribute) {
                        ++differences[t];
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(std::count(differences.begin(), differences.end(), 0), static_cast<long>(differences.size()));
}

}  // namespace

namespace {

Art load_own(const std::string& bytes, std::string_view name, int text_columns = 0) {
    return load_art(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), name, own_size(text_columns));
}

}  // namespace

// At its own size a grid keeps every cell: 205 columns of 2013 rows, past the viewer's 80 x 1499,
// which the same file in the viewer's page cuts and notes.
TEST(ArtOwnSizeTest, AGridPastTheViewersPageKeepsEveryCell) {
    constexpr int WIDTH = 205;
    constexpr int HEIGHT = 2013;
    std::string grid;
    for (int row = 0; row < HEIGHT; ++row) {
        for (int column = 0; column < WIDTH; ++column) {
            grid += static_cast<char>('A' + (row + column) % 26);
            grid += static_cast<char>(1 + row % 15);
        }
    }
    const std::string file = xbin_header(WIDTH, HEIGHT, 16, 0) + grid;
    const Art own = load_own(file, "BIG.XB");
    EXPECT_EQ(own.page.columns(), WIDTH);
    EXPECT_EQ(own.width, WIDTH);
    EXPECT_EQ(own.drawn_height, HEIGHT);
    EXPECT_TRUE(own.notes.empty());
    for (const auto& [row, column] : {std::pair{1, 1}, {1, WIDTH}, {1500, 81}, {HEIGHT, WIDTH}}) {
        EXPECT_EQ(own.page.cell(row, column)[0], 'A' + (row - 1 + column - 1) % 26) << row << "," << column;
        EXPECT_EQ(own.page.cell(row, column)[1], 1 + (row - 1) % 15) << row << "," << column;
    }
    const Art viewer = load(file, "BIG.XB");
    EXPECT_EQ(viewer.page.columns(), SCREEN_COLUMNS);
    EXPECT_EQ(viewer.drawn_height, PAGE_ROWS - 1);
    EXPECT_EQ(viewer.notes, (std::vector<ArtNote>{{ArtNoteKind::wider_than_page, WIDTH, SCREEN_COLUMNS},
                                                  {ArtNoteKind::taller_than_page, HEIGHT, PAGE_ROWS - 1}}));
}

// Text wraps where its record says, else at the asked width, else at 80; a LIT file keeps the
// viewer's page whatever is asked.
TEST(ArtOwnSizeTest, TextWrapsAtItsRecordsWidth) {
    struct Case {
        const char* name;
        std::string file_name;
        std::string bytes;
        int text_columns;
        int columns;  // the page's, and so where the text wrapped
    };
    SauceFields forty;
    forty.file_type = 1;
    forty.tinfo1 = 40;
    const Case cases[] = {
        {"record of 40 columns", "ART.ANS", with_sauce(repeat("a", 100), forty), 0, 40},
        {"record first, then --columns", "ART.ANS", with_sauce(repeat("a", 100), forty), 132, 40},
        {"no record: --columns", "ART.ANS", repeat("a", 100), 132, 132},
        {"no record: 80", "ART.ANS", repeat("a", 100), 0, 80},
        {"LIT file", "ART.LIT", with_sauce(repeat("a", 100), forty), 132, 80},
    };
    for (const Case& c : cases) {
        const Art art = load_own(c.bytes, c.file_name, c.text_columns);
        EXPECT_EQ(art.page.columns(), c.columns) << c.name;
        EXPECT_EQ(art.drawn_height, (100 + c.columns - 1) / c.columns) << c.name;
        EXPECT_EQ(art.page.cell(2, 1)[0], c.columns < 100 ? 'a' : ' ') << c.name;
    }
}

// Past the bound a render notes the rows it leaves out; within it nothing is cut.
TEST(ArtOwnSizeTest, RowsPastTheBoundAreNoted) {
    const Art within = load_own(repeat("x\r\n", 2000), "LONG.ANS");
    EXPECT_EQ(within.drawn_height, 2000);
    EXPECT_TRUE(within.notes.empty());
    const Art past = load_own(repeat("x\r\n", OWN_PAGE_MAX_ROWS + 5), "LONG.ANS");
    EXPECT_EQ(past.drawn_height, OWN_PAGE_MAX_ROWS);
    EXPECT_EQ(past.notes, (std::vector<ArtNote>{{ArtNoteKind::taller_than_page, OWN_PAGE_MAX_ROWS + 5, OWN_PAGE_MAX_ROWS}}));
    // A wide grid gets fewer rows: its page holds at most OWN_PAGE_MAX_CELLS cells.
    const int wide = 4000;
    const Art grid = load_own(xbin_header(wide, 5000, 16, 0x04) + repeat(std::string("\xff" "x\x1f", 3), wide * 5000 / 64 + 1), "W.XB");
    EXPECT_EQ(grid.page.columns(), wide);
    EXPECT_EQ(static_cast<std::uint64_t>(grid.page.rows() - 1), OWN_PAGE_MAX_CELLS / wide);
    ASSERT_EQ(grid.notes.size(), 1u);
    EXPECT_EQ(grid.notes[0].kind, ArtNoteKind::taller_than_page);
    EXPECT_EQ(grid.notes[0].value, 5000u);
}
