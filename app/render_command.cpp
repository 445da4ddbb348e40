#include "app/render_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/art_notes.h"
#include "app/batch_render.h"
#include "app/host_file_source.h"
#include "app/render_output.h"
#include "app/render_picture.h"
#include "app/standard_streams.h"
#include "core/art.h"
#include "app/render_animation.h"
#include "core/art_colours.h"
#include "core/art_playback.h"
#include "frontends/terminal/terminal_host.h"
#include "frontends/terminal/text_rows.h"
#include "machine/file_signatures.h"
#include "machine/pack_opening.h"
#include "program/catalogue.h"

namespace {

constexpr std::string_view STANDARD_INPUT_NAME = "-";

int fail(const std::string& what) {
    report(what);
    return RENDER_FAILURE_STATUS;
}

std::string shown_name(const std::string& file) {
    return file == STANDARD_INPUT_NAME ? std::string("standard input") : file;
}

// The input, open for reading: standard input for "-". -1 with reason set when it cannot be read.
int open_input(const std::string& file, std::string& reason) {
    if (file == STANDARD_INPUT_NAME) {
        return STDIN_FILENO;
    }
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        reason = std::strerror(S_ISDIR(info.st_mode) ? EISDIR : errno);
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the file is refused as no art (kind_other_than_art, the viewer's rule), with reason set.
bool refused_as_not_art(ByteSource& source, std::string_view name, std::string& reason) {
    const std::string_view kind = kind_other_than_art(source, name);
    if (kind.empty()) {
        return false;
    }
    reason = not_art_text(kind);
    return true;
}

// The picture's shape: the command line's choices, else the file's record's.
PictureShape picture_shape(const CommandLine& line, const Art& art) {
    const AspectChoice aspect = line.aspect == "square" ? AspectChoice::square
                                : line.aspect == "crt"  ? AspectChoice::crt
                                                        : AspectChoice::automatic;
    return art_picture_shape(art, line.font_width_given ? line.font_width : 0, aspect, line.scale, line.thumbnail_width);
}

ColourMode render_colour_mode(const std::string& color) {
    const ColourChoice choice = parse_colour_mode(color);
    return choice == ColourChoice::automatic ? ColourMode::truecolor : choose_colour_mode(choice, nullptr, nullptr);
}

// A grid file without a cell has nothing to render: a failure, said in its note's words.
bool refused_as_empty(const Art& art, std::string& reason) {
    for (const ArtNote& note : art.notes) {
        if (note.kind == ArtNoteKind::no_cells) {
            reason = art_note_text(note);
            return true;
        }
    }
    return false;
}

// What the render could not show, in words: a picture and text show every colour of the art.
std::vector<std::string> note_texts(const CommandLine& line, const Art& art) {
    std::vector<std::string> notes;
    if (!art.font_choice.available) {
        notes.push_back(font_note_text(art.font_choice));
    }
    for (const ArtNote& note : art.notes) {
        if (note.kind != ArtNoteKind::colours_merged || line.render_format == "bin") {
            notes.push_back(art_note_text(note));
        }
    }
    return notes;
}

// Draws the open input `fd` (named `file`) as the viewer does; false with reason set. A regular
// file is read where its loader asks; anything else (standard input, a pipe) can be read only
// once, front to back, so it has no record to look up first and is read as ANSI text.
// A stream that goes on past its bound is drawn as far as it was read, and `cut_short` says so.
bool draw_file(const CommandLine& line, const std::string& file, int fd, Art& art, bool& cut_short, std::string& reason) {
    HostFileSource source(fd);
    const std::string_view name = file == STANDARD_INPUT_NAME ? std::string_view() : std::string_view(file);
    if (refused_as_not_art(source, name, reason)) {
        return false;
    }
    art = load_art(source, name, own_size(line.render_columns), line.font);
    cut_short = source.cut_short();
    if (art.error) {
        reason = std::strerror(art.error->code);
        return false;
    }
    return !refused_as_empty(art, reason);
}

std::string cut_short_note() {
    return "read its first " + std::to_string(HostFileSource::STREAM_BYTES_MAX >> 20) +
           " MiB, as much of a stream as is drawn; the rest is left out";
}

// `rows` rows of `cells`, shown with the art's look, in the format the command line asks for;
// nothing with reason set when the picture cannot be made. The art's whole page (`page`) is
// pictured in its own colours, which may be more than the VGA's 16, and so are other cells whose
// `colours` (two a cell, resolved) are given; raw cells keep the attributes' nearest 16.
std::optional<std::string> encode_cells(const CommandLine& line, const Art& art, const std::uint8_t* cells, int columns, int rows,
                                        bool page, std::span<const Rgb24> colours, std::string& reason) {
    const std::size_t row_bytes = static_cast<std::size_t>(columns) * CELL_BYTES;
    if (page) {
        colours = art.cell_colours;
    }
    if (line.render_format == RENDER_FORMAT_PNG) {
        std::optional<std::string> png =
            page ? art_png(art, picture_shape(line, art), reason) : cells_png(art, cells, rows, colours, picture_shape(line, art), reason);
        if (!png) {
            reason = "cannot be drawn as PNG: " + reason;
        }
        return png;
    }
    if (line.render_format == "utf8") {
        const ColourMode mode = render_colour_mode(line.color);
        const ArtLook look = art_look(art);
        const int code_page = look.code_page;
        if (!colours.empty()) {
            return encode_text_rows_in_colours(cells, rows, colours.data(), mode, columns, code_page);
        }
        const DacTable dac = art_dac(art);
        std::string text;
        for (int row = 0; row < rows; ++row) {
            text += encode_text_rows(cells + static_cast<std::size_t>(row) * row_bytes, 1, dac, mode, look.bright_backgrounds,
                                     columns, code_page);
        }
        return text;
    }
    return std::string(reinterpret_cast<const char*>(cells), static_cast<std::size_t>(rows) * row_bytes);
}

// The output of a drawn file: its page's rows 1..height.
std::optional<std::string> encode_drawn(const CommandLine& line, const Art& art, std::string& reason) {
    return encode_cells(line, art, art.page.row(1), art.page.columns(), art.drawn_height, true, {}, reason);
}

// --at: the 80x25 screen of the file's playback at that moment, or at its end.
std::optional<std::string> render_playback(const CommandLine& line, ByteSource& source, std::string_view name,
                                           std::string& reason) {
    ArtPlayback playback(source, name, line.font);
    playback.play_to(line.render_at_end ? ALL_BYTES : bytes_in_time(line.render_at_ms * 1000, line.baud));
    if (playback.error()) {
        reason = std::strerror(playback.error()->code);
        return std::nullopt;
    }
    if (refused_as_empty(playback.art(), reason)) {
        return std::nullopt;
    }
    const std::uint8_t* cells = playback.screen().row(1);
    const std::vector<Rgb24> colours = playback.screen_colours().empty()
                                           ? std::vector<Rgb24>()
                                           : resolved_cell_colours(playback.art(), cells, playback.screen_colours());
    return encode_cells(line, playback.art(), cells, SCREEN_COLUMNS, SCREEN_ROWS, false, colours, reason);
}

// --to gif: the file's playback as an animation at the command line's speed.
std::optional<std::string> render_animation(const CommandLine& line, ByteSource& source, std::string_view name,
                                            std::vector<std::string>& notes, std::string& reason) {
    std::string note;
    std::optional<std::string> gif = playback_gif(source, name, line.baud, line.font_width, note, reason);
    if (!gif) {
        reason = "cannot be drawn as GIF: " + reason;
        return std::nullopt;
    }
    if (!note.empty()) {
        notes.push_back(note);
    }
    return gif;
}

// The open input `fd` (named `file`), drawn and encoded; nothing with reason set.
std::optional<std::string> render_open_file(const CommandLine& line, const std::string& file, int fd,
                                            std::vector<std::string>& notes, std::string& reason) {
    const std::string_view name = file == STANDARD_INPUT_NAME ? std::string_view() : std::string_view(file);
    if (line.render_screen || line.render_format == RENDER_FORMAT_GIF) {
        HostFileSource source(fd);
        if (refused_as_not_art(source, name, reason)) {
            return std::nullopt;
        }
        if (line.render_format == RENDER_FORMAT_GIF) {
            return render_animation(line, source, name, notes, reason);
        }
        return render_playback(line, source, name, reason);
    }
    Art art;
    bool cut_short = false;
    if (!draw_file(line, file, fd, art, cut_short, reason)) {
        return std::nullopt;
    }
    notes = note_texts(line, art);
    if (cut_short) {
        notes.push_back(cut_short_note());
    }
    return encode_drawn(line, art, reason);
}

std::optional<std::string> render_host_file(const CommandLine& line, const std::string& file, std::vector<std::string>& notes,
                                            std::string& reason) {
    const int fd = open_input(file, reason);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> output = render_open_file(line, file, fd, notes, reason);
    close(fd);
    return output;
}

// An archive member's bytes, drawn as the file they are, under the member's own name.
std::optional<std::string> render_member(const CommandLine& line, const BatchItem& item, const std::vector<std::uint8_t>& bytes,
                                         std::vector<std::string>& notes, std::string& reason) {
    const std::string name = std::filesystem::path(item.output_name).stem().string();
    MemorySource source(std::span(bytes.data(), bytes.size()));
    if (refused_as_not_art(source, name, reason)) {
        return std::nullopt;
    }
    if (line.render_format == RENDER_FORMAT_GIF) {
        return render_animation(line, source, name, notes, reason);
    }
    if (line.render_screen) {
        return render_playback(line, source, name, reason);
    }
    const Art art = load_art(source, name, own_size(line.render_columns), line.font);
    if (refused_as_empty(art, reason)) {
        return std::nullopt;
    }
    notes = note_texts(line, art);
    return encode_drawn(line, art, reason);
}

// Why a host file cannot be rendered as one file, where the viewer would not open it as one: a
// folder or an archive is a pack, whose art is rendered into a folder; a file that is neither art
// nor an archive is refused in the viewer's words. Nothing for standard input and for what is not
// a regular file (a pipe, a device), whose bytes are looked at as they are drawn.
std::optional<std::string> refusal_as_one_file(const std::string& file) {
    struct stat info {};
    if (file == STANDARD_INPUT_NAME || stat(file.c_str(), &info) != 0) {
        return std::nullopt;
    }
    const std::string give_folder = "'s art is rendered into a folder: give -o DIR/ (with the trailing slash)";
    if (S_ISDIR(info.st_mode)) {
        return file + ": a folder" + give_folder;
    }
    if (!S_ISREG(info.st_mode) || format_named_by_extension(file)) {
        return std::nullopt;
    }
    const PackOpening pack = open_pack(file, art_file_patterns());
    if (pack.refusal != PackOpening::Refusal::none) {
        return pack.error;
    }
    if (!pack.one_file) {
        return file + ": an archive" + give_folder;
    }
    return std::nullopt;
}

int run_one_render(const CommandLine& line) {
    const std::string& file = line.render_file;
    const bool to_standard_output = line.render_output.empty();
    const std::string output_name = to_standard_output ? std::string("standard output") : line.render_output;
    // Raw cells hold the art's own bytes, ESC among them: onto a terminal, by whatever name, they
    // would steer it. A PNG's bytes would do the same.
    if (line.render_format != "utf8" && output_is_terminal(line.render_output)) {
        return fail(output_name + ": will not write " + (line.render_format == "bin" ? "raw cells" : line.render_format == RENDER_FORMAT_GIF ? "GIF" : "PNG") +
                    " to a terminal; give -o FILE" + (line.render_format == "bin" ? ", or --to utf8 to see the render" : ""));
    }
    std::string reason;
    if (const std::optional<std::string> refusal = refusal_as_one_file(file)) {
        return fail(*refusal);
    }
    const int fd = open_input(file, reason);
    if (fd < 0) {
        return fail(shown_name(file) + ": " + reason);
    }
    struct InputCloser {
        int fd;
        ~InputCloser() {
            if (fd != STDIN_FILENO) {
                close(fd);
            }
        }
    } closer{fd};
    if (const std::optional<struct stat> output = existing_output(line.render_output)) {
        struct stat input {};
        if (fstat(fd, &input) == 0 && S_ISREG(output->st_mode) && input.st_dev == output->st_dev &&
            input.st_ino == output->st_ino) {
            return fail(line.render_output + ": will not write the render of " + shown_name(file) + " over itself");
        }
    }
    std::vector<std::string> notes;
    const std::optional<std::string> data = render_open_file(line, file, fd, notes, reason);
    if (!data) {
        return fail(shown_name(file) + ": " + reason);
    }
    if (!write_render_output(line.render_output, *data, reason, line.sync)) {
        return fail(output_name + ": " + reason);
    }
    bool noted = true;
    for (const std::string& note : notes) {
        noted = report(shown_name(file) + ": " + note) && noted;
    }
    return noted ? 0 : OUTPUT_FAILURE_STATUS;
}

}  // namespace

std::optional<Art> load_art_to_render(ByteSource& source, std::string_view name, std::string_view font, std::string& reason) {
    if (refused_as_not_art(source, name, reason)) {
        return std::nullopt;
    }
    Art art = load_art(source, name, own_size(), font);
    if (art.error) {
        reason = std::strerror(art.error->code);
        return std::nullopt;
    }
    if (refused_as_empty(art, reason)) {
        return std::nullopt;
    }
    return art;
}

std::vector<std::string> picture_notes(const Art& art) {
    CommandLine line;
    line.render_format = RENDER_FORMAT_PNG;
    return note_texts(line, art);
}

int run_render_command(const CommandLine& line) {
    if (!line.render_batch) {
        return run_one_render(line);
    }
    BatchSettings settings;
    settings.operands = line.render_files;
    settings.output_folder = line.render_output;
    settings.extension = line.render_format;
    settings.jobs = line.jobs;
    settings.quiet = line.quiet;
    settings.sync = line.sync;
    return run_batch_render(settings, [&line](const BatchItem& item, const std::vector<std::uint8_t>* bytes, std::string& reason,
                                              std::vector<std::string>& notes) -> std::optional<std::string> {
        return bytes != nullptr ? render_member(line, item, *bytes, notes, reason) : render_host_file(line, item.host_path, notes, reason);
    });
}
