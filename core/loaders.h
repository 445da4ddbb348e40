// One loader a format. Each reads its file's content (the bytes before the SAUCE record) through
// the reader and fills the Art: the page (made blank, of the Art's rows), width, height, and the
// palette and font the file brings. None treats any content as an error: what a file cannot give
// stays blank. A failed read ends the content where it happened.
#pragma once
#include "core/art.h"
#include "core/art_reader.h"
#include "core/cursor_writer.h"

inline constexpr int BINARY_TEXT_DEFAULT_COLUMNS = 80;  // 160 bytes a row

// ANSI text: read block by block, each block interpreted up to a 1Ah in it.
void load_ansi(ArtReader& reader, Art& art);
// BinaryText: character and attribute pairs; the width is SAUCE's, else 80.
void load_binary_text(ArtReader& reader, Art& art);
// XBin: header, optional palette and font, raw or compressed cells.
void load_xbin(ArtReader& reader, Art& art);
// Artworx: version byte, 64-colour palette, 8x16 font, then 80-column cells.
void load_artworx(ArtReader& reader, Art& art);
// iCE Draw: header with the art's extent, run-length coded cells, then font and palette.
void load_ice_draw(ArtReader& reader, Art& art);
// The BBS text formats (PCBoard, Avatar) draw with a cursor on a page as wide as their text,
// byte after byte up to the end-of-file mark (1Ah), and give the art the rows the cursor reached.
inline void begin_bbs_text(CursorWriter& cursor, Art& art) {
    begin_cursor(cursor, start_art_page(art, text_page_columns(art)), NORMAL_ATTRIBUTE);
}
// The next byte of the text, or -1 at its end or at the end-of-file mark.
inline int next_bbs_text_byte(ArtReader& reader) {
    const int byte = reader.next_byte();
    return byte == 0x1A ? -1 : byte;
}
inline void end_bbs_text(const CursorWriter& cursor, Art& art) {
    art.width = art.page.columns();
    art.height = cursor.rows_used;
    art.drawn_height = last_drawn_row(cursor);
    art.rows_below = drawn_rows_below(cursor);
    art.attribute = cursor.attribute;
}

// PCBoard: text with @X colour codes, @CLS@, @POS:n@ and @CLREOL@.
void load_pcboard(ArtReader& reader, Art& art);
// Avatar/0: text with ^V commands, ^Y repeats and ^L.
void load_avatar(ArtReader& reader, Art& art);
// TundraDraw: a 9-byte id, then characters with commands that place the cursor and give 24-bit
// foreground and background colours.
void load_tundra(ArtReader& reader, Art& art);
