#include "app/art_notes.h"

std::string art_note_text(const ArtNote& note) {
    switch (note.kind) {
    case ArtNoteKind::wider_than_page:
        return "art is " + std::to_string(note.value) + " columns wide; shown at " + std::to_string(SCREEN_COLUMNS);
    case ArtNoteKind::taller_than_page:
        return std::to_string(note.value) + " rows; the page holds " + std::to_string(PAGE_ROWS - 1) + ", the rest is not drawn";
    case ArtNoteKind::colours_merged:
        return "art has " + std::to_string(note.value) + " colours; shown in " + std::to_string(ATTRIBUTE_COLOURS) +
               " of them, each of the others as the nearest";
    }
    return {};
}

std::string font_note_text(const FontChoice& choice) {
    return "font \"" + choice.asked + "\" not available; drawn in " + choice.drawn_in;
}
