#!/usr/bin/env python3
"""Draws packview's built-in art and writes it as CP437 ANSI sources: menu.ans, viewer.ans, logo.ans.

The .ans files are the sources the build compiles (tools/artc.cpp); this script is only a drawing
aid. Each row is written left to right in ESC[..m colours and ends with CR LF; blanks at the end of
a row are left out when they are the picture's fill cell, or erased with ESC[K in the colour in
force when they share another black-background colour. A SAUCE record follows the 1Ah end mark.

    python3 art/make_art.py          # rewrites the three sources next to this script
"""
import datetime
import os
import struct

COLUMNS = 80

# CP437 for the characters used here, control-code pictures included.
SPECIAL = {"▲": 0x1E, "▼": 0x1F}


def cp437(ch):
    if ch in SPECIAL:
        return SPECIAL[ch]
    code = ch.encode("cp437")
    assert len(code) == 1, ch
    return code[0]


class Picture:
    def __init__(self, rows, fill):
        self.rows = rows
        self.fill = fill  # (character, attribute) of every cell not drawn
        self.cells = [[fill] * COLUMNS for _ in range(rows)]

    def put(self, row, column, text, colour):
        """Draws text from (column, row), both from 1. colour: one attribute, or one per character."""
        for i, ch in enumerate(text):
            attribute = colour[i] if isinstance(colour, (list, tuple)) else colour
            assert 1 <= column + i <= COLUMNS, (row, column, text)
            self.cells[row - 1][column - 1 + i] = (cp437(ch), attribute)

    def blank(self, row, first, last, attribute):
        for column in range(first, last + 1):
            self.cells[row - 1][column - 1] = (0x20, attribute)


# ANSI colour numbers of the PC's eight base colours.
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def sgr(old, new):
    """The ESC[..m that turns attribute old into new (None: unknown, after the file's start)."""
    fg, bg, blink = new & 0x0F, (new >> 4) & 7, bool(new & 0x80)
    parts = []
    if old is None or (old & 0x08 and not fg & 0x08) or (old & 0x80 and not blink):
        parts.append("0")
        old = 0x07
    if fg & 0x08 and not old & 0x08:
        parts.append("1")
    if blink and not old & 0x80:
        parts.append("5")
    if (fg & 7) != (old & 7):
        parts.append(str(30 + PC_TO_ANSI[fg & 7]))
    if bg != (old >> 4) & 7:
        parts.append(str(40 + PC_TO_ANSI[bg]))
    return "\x1b[" + ";".join(parts) + "m" if parts else ""


def encode_ansi(picture):
    out = bytearray()
    attribute = None
    for row in picture.cells:
        end = COLUMNS
        while end > 0 and row[end - 1] == picture.fill:
            end -= 1
        erase = None
        if end > 0 and row[end - 1][0] == 0x20 and row[end - 1][1] & 0xF0 == 0:
            # Trailing blanks of one black-background colour: erased rather than written.
            tail = row[end - 1][1]
            start = end
            while start > 0 and row[start - 1] == (0x20, tail):
                start -= 1
            if end == COLUMNS or start < end:
                erase, end = tail, start
        for character, cell_attribute in row[:end]:
            out += sgr(attribute, cell_attribute).encode("ascii")
            attribute = cell_attribute
            out.append(character)
        if erase is not None:
            out += sgr(attribute, erase).encode("ascii")
            attribute = erase
            out += b"\x1b[K"
        if end < COLUMNS or erase is not None:
            out += b"\r\n"
    out += b"\x1b[0m"
    return bytes(out)


def sauce(title, rows, size):
    def field(text, width):
        return text.encode("cp437").ljust(width, b" ")[:width]

    record = b"SAUCE00" + field(title, 35) + field("packview crew", 20) + field("packview", 20)
    record += datetime.date.today().strftime("%Y%m%d").encode("ascii")
    record += struct.pack("<IBBHHHHBB", size, 1, 1, COLUMNS, rows, 0, 0, 0, 0)
    record += b"IBM VGA".ljust(22, b"\0")  # font name, NUL-padded
    assert len(record) == 128
    return b"\x1a" + record


def write_ans(picture, path, title):
    data = encode_ansi(picture)
    with open(path, "wb") as f:
        f.write(data + sauce(title, picture.rows, len(data)))


# --------------------------------------------------------------------------------------------------
# Colours.
BLACK, BLUE, GREY, DARK, BRIGHT_BLUE, LIGHT_MAGENTA, MAGENTA, WHITE = 0x00, 0x01, 0x07, 0x08, 0x09, 0x0D, 0x05, 0x0F
BLUE_ON_BLUE = 0x19
SCREEN_FILL = (0x20, WHITE)


def shaded(text):
    """A help label: light magenta at its start, magenta in the middle, dark grey at its end."""
    n = len(text)
    return [LIGHT_MAGENTA if i * 3 < n else MAGENTA if i * 3 < 2 * n else DARK for i in range(n)]


def key(picture, row, column, name, label, gap=1):
    """'[name]', a gap, then the label; returns the column after it."""
    picture.put(row, column, "[", DARK)
    picture.put(row, column + 1, name, GREY)
    picture.put(row, column + 1 + len(name), "]", DARK)
    column += len(name) + 2 + gap
    picture.put(row, column, label, shaded(label))
    return column + len(label)


def mirrored(text):
    swap = {"`": "'", "'": "`", ".": ".", ",": ",", "▌": "▐", "▐": "▌", "/": "\\", "\\": "/"}
    return "".join(swap.get(ch, ch) for ch in reversed(text))


# --------------------------------------------------------------------------------------------------
# The menu: the logo's rows, then a frame of punctuation around the six list rows, the help line.
FRAME_COLOURS = {" ": WHITE, "$": GREY, "%": GREY, ";": DARK, ":": DARK, ",": DARK, ".": DARK, "`": DARK,
                 "'": DARK, "-": DARK, "~": GREY, "|": GREY, "·": WHITE}


def frame(picture, row, column, text, bright=()):
    """Frame art in its usual greys; characters listed in bright are white. Mirrored on the right."""
    colours = [WHITE if ch in bright else FRAME_COLOURS[ch] for ch in text]
    for i, ch in enumerate(text):
        if ch != " ":
            picture.put(row, column + i, ch, colours[i])
    right = COLUMNS - column - len(text) + 1
    for i, ch in enumerate(mirrored(text)):
        if ch != " ":
            picture.put(row, right + i, ch, colours[len(text) - 1 - i])


def rule(picture, row, first, last):
    """A line of hyphens, grey by the corners and tees, dark grey between them."""
    for column in range(first, last + 1):
        near = min(column - first, last - column)
        picture.put(row, column, "-", GREY if near < 3 else DARK)


def tee(picture, column, rows, texts, bright=()):
    for row, text in zip(rows, texts):
        for i, ch in enumerate(text):
            if ch != " ":
                picture.put(row, column + i, ch, WHITE if ch in bright else FRAME_COLOURS[ch])


def draw_menu():
    menu = Picture(25, SCREEN_FILL)
    for row in range(1, 12):
        menu.blank(row, 1, COLUMNS, BLACK)
    # upper edge
    frame(menu, 12, 1, " .,;:;,.")
    frame(menu, 13, 1, ";$$%%%$$;.", bright="$")
    frame(menu, 14, 1, "$$'    `:", bright="$")
    rule(menu, 13, 11, 69)
    # lower edge
    frame(menu, 21, 1, "$$.    .:")
    frame(menu, 22, 1, ":$$%%%$$:'")
    frame(menu, 23, 1, " `':;:'`")
    rule(menu, 22, 11, 69)
    # tees over and under the two dividers, which run down between the fields
    for column in (18, 56):
        tee(menu, column, (12, 13, 14), (".::.", "%$$%", "`$$'"), bright="$")
        tee(menu, column, (21, 22, 23), (".$$.", "%$$%", "`::'"))
    for row in range(15, 21):
        middle = row in (17, 18)
        sides = "$" if middle else ""
        frame(menu, row, 1, "$$:", bright=sides)
        tee(menu, 19, (row,), ("$$",), bright=sides)
        tee(menu, 57, (row,), ("$$",), bright=sides)
    # sparkles on the frame
    for row, column in ((12, 31), (12, 45), (23, 36), (23, 66), (12, 67), (23, 13)):
        menu.put(row, column, "·", WHITE if column % 2 else GREY)
    # help line
    key(menu, 24, 6, "▲", "Move Up")
    key(menu, 24, 21, "▼", "Move Down")
    key(menu, 24, 38, "Enter", "View Lit")
    key(menu, 24, 57, "ESC", "Quit to Dos")
    return menu


# --------------------------------------------------------------------------------------------------
# The viewer: 19 rows of page, then a panel held between two blue block ends.
def end_piece(picture, row, text, colours):
    """A panel end from column 1 and its mirror ending at column 79."""
    picture.put(row, 1, text, colours)
    picture.put(row, COLUMNS - len(text), mirrored(text), list(reversed(colours)))


def dashes(picture, row, first, pattern, colours=None):
    for i, ch in enumerate(pattern):
        if ch != " ":
            picture.put(row, first + i, ch, colours[i] if colours else DARK)


def draw_viewer():
    viewer = Picture(25, SCREEN_FILL)
    B, H, S = BLUE, BRIGHT_BLUE, BLUE_ON_BLUE
    end_piece(viewer, 20, "▄█▀▀▀▀▀▀", [B, H, S, S, S, S, S, S])
    end_piece(viewer, 21, "██▌", [B, H, S])
    end_piece(viewer, 22, "██▌▓▒░░░", [B, H, S, S, S, S, B, DARK])
    end_piece(viewer, 23, "██▌", [B, H, S])
    end_piece(viewer, 24, "▀█▄▄▄▄▄▄", [B, B, B, B, B, B, B, B])
    viewer.put(20, 9, "▀", B)
    viewer.put(24, 9, "▄", DARK)
    # lines from the ends to the ticker brackets
    viewer.put(20, 10, "-" * 11, [GREY] * 3 + [DARK] * 8)
    viewer.put(20, 21, "+", GREY)
    viewer.put(21, 21, "|", DARK)
    viewer.put(20, 59, "+", GREY)
    viewer.put(20, 60, "-" * 12, [DARK] * 9 + [GREY] * 3)
    viewer.put(21, 59, "|", DARK)
    dashes(viewer, 22, 10, "-- -------", [DARK] * 7 + [GREY] * 3)
    dashes(viewer, 22, 61, "------- --", [GREY] * 3 + [DARK] * 7)
    dashes(viewer, 23, 10, "- ----")
    dashes(viewer, 23, 66, "---- -")
    # ticker windows and the makers' label between them
    for column in (21, 53):
        viewer.put(22, column, "[", DARK)
        viewer.blank(22, column + 1, column + 5, WHITE)
        viewer.put(22, column + 6, "]", DARK)
    label = "·· the packview crew ··"
    colours = [DARK, DARK, BLACK, GREY, GREY, GREY, BLACK] + [LIGHT_MAGENTA] * 3 + [MAGENTA] * 3 \
        + [DARK] * 2 + [BLACK] + [GREY] * 4 + [BLACK, DARK, DARK]
    viewer.put(22, 29, label, colours)
    for i, ch in enumerate(label):
        if ch == " ":
            viewer.blank(22, 29 + i, 29 + i, WHITE)
    # help line
    key(viewer, 23, 17, "▲", "Go Up")
    key(viewer, 23, 28, "▼", "Go Down")
    key(viewer, 23, 42, "ESC/ENT", "Quit/Next Lit")
    return viewer


# --------------------------------------------------------------------------------------------------
# The logo: 11 rows of 80 cells over filler hyphens in black on black.
LETTERS = {
    "p": [" ______  ",
          "|   _  \\ ",
          "|  |_|  |",
          "|   ___/ ",
          "|  |     ",
          ":__:     "],
    "a": ["  _____  ",
          " /  _  \\ ",
          "|  |_|  |",
          "|   _   |",
          "|  | |  |",
          ":__: :__:"],
    "c": ["  ______ ",
          " /  ____|",
          "|  |     ",
          "|  |     ",
          "|  |____ ",
          " \\______:"],
    "k": [" __   __  ",
          "|  | /  / ",
          "|  |/  /  ",
          "|   _  \\  ",
          "|  | \\  \\ ",
          ":__:  \\__\\"],
    "v": [" __    __ ",
          "|  |  |  |",
          "|  |  |  |",
          " \\  \\/  / ",
          "  \\    /  ",
          "   \\__/   "],
    "i": [" __ ",
          "|  |",
          "|  |",
          "|  |",
          "|  |",
          ":__:"],
    "e": [" _______ ",
          "|   ____|",
          "|  |__   ",
          "|   __|  ",
          "|  |____ ",
          ":_______:"],
    "w": [" __      __ ",
          "|  |    |  |",
          "|  | /\\ |  |",
          "|  |/  \\|  |",
          "|    /\\    |",
          ":___/  \\___:"],
}

# Stars above and below the letters: (row, column, character, colour).
STARS = [
    (1, 7, ".", DARK), (1, 23, "`", DARK), (1, 38, ".", GREY), (1, 54, "·", DARK), (1, 71, ".", DARK),
    (2, 3, "·", GREY), (2, 15, ".", WHITE), (2, 30, "'", DARK), (2, 47, ".", DARK), (2, 62, "`", GREY),
    (2, 77, "·", DARK),
    (3, 10, "'", DARK), (3, 26, "·", WHITE), (3, 35, ".", DARK), (3, 58, "·", GREY), (3, 68, "\"", DARK),
    (11, 4, ".", DARK), (11, 12, "·", GREY), (11, 27, "`", DARK), (11, 40, ".", WHITE), (11, 51, "'", DARK),
    (11, 64, "·", DARK), (11, 75, ".", GREY),
]


def draw_logo():
    logo = Picture(11, (ord("-"), BLACK))
    word = "packview"
    glyph_rows = ["" for _ in range(6)]
    for i, letter in enumerate(word):
        for r in range(6):
            glyph_rows[r] += LETTERS[letter][r] + (" " if i < len(word) - 1 else "")
    left = 1 + (COLUMNS - len(glyph_rows[0])) // 2
    shades = [LIGHT_MAGENTA, LIGHT_MAGENTA, MAGENTA, MAGENTA, DARK, DARK]
    for r, text in enumerate(glyph_rows):
        for i, ch in enumerate(text):
            if ch != " ":
                colour = shades[r]
                if r == 2 and ch == "_":
                    colour = LIGHT_MAGENTA  # the counters' floors catch the light
                if r == 4 and ch != "_":
                    colour = MAGENTA
                logo.put(5 + r, left + i, ch, colour)
    title = "l i t   p a c k   v i e w e r"
    start = COLUMNS - len(title) - 3
    for i, ch in enumerate(title):
        if ch != " ":
            logo.put(4, start + i, ch, WHITE if i < len(title) - 8 else GREY)
    logo.put(4, start - 3, "·", DARK)
    logo.put(4, start + len(title) + 1, "·", DARK)
    for row, column, ch, colour in STARS:
        logo.put(row, column, ch, colour)
    return logo


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_ans(draw_menu(), os.path.join(here, "menu.ans"), "packview menu")
    write_ans(draw_viewer(), os.path.join(here, "viewer.ans"), "packview viewer panel")
    write_ans(draw_logo(), os.path.join(here, "logo.ans"), "packview logo")


if __name__ == "__main__":
    main()
