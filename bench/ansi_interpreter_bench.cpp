// ANSI interpretation throughput: packview's interpreter beside libvterm and beside a floor loop,
// each fed the same stream (every file of a set behind a colour reset and a cursor home) in the
// same 4096-byte blocks, into one page or one 1500x80 screen made ready before the timing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/synthetic_art.h"
#include "core/ansi_interpreter.h"
#include "core/art_reader.h"
#include "core/cell_page.h"
#include "core/screen_cell.h"
#include "machine/machine.h"
#include "machine/pack_opening.h"
#include "program/art_file.h"
#include "program/page_buffer.h"

#ifdef PACKVIEW_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::size_t SYNTHETIC_BYTES = 1 << 20;

struct ArtFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
};
using ArtSet = std::vector<ArtFile>;

std::vector<std::uint8_t> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The regular files of dir whose names end in one of the extensions (any case), by name.
ArtSet read_art_files(const fs::path& dir, std::initializer_list<std::string> extensions) {
    ArtSet files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
            files.push_back({entry.path().string(), read_whole(entry.path())});
        }
    }
    std::sort(files.begin(), files.end(), [](const ArtFile& a, const ArtFile& b) { return a.path < b.path; });
    return files;
}

// The bytes of a set that an interpreter reads: each file up to its 1Ah, without its SAUCE record.
std::int64_t interpreted_bytes(const ArtSet& set) {
    std::int64_t total = 0;
    for (const ArtFile& file : set) {
        total += static_cast<std::int64_t>(interpreted_part(file.bytes).size());
    }
    return total;
}

const ArtSet& sample_pack() {
    static const ArtSet set = read_art_files(fs::path(PACKVIEW_SOURCE_DIR) / "samples", {".lit"});
    return set;
}

// The shared corpus beside the source tree, or the folder PACKVIEW_CORPUS names.
const ArtSet& corpus() {
    const char* named = std::getenv("PACKVIEW_CORPUS");
    static const ArtSet set = read_art_files(named != nullptr && *named != '\0' ? named : PACKVIEW_CORPUS_DIR, {".ans", ".lit"});
    return set;
}

const ArtSet& colour_dense() {
    static const ArtSet set = {{"colour-dense", colour_dense_art(SYNTHETIC_BYTES)}};
    return set;
}

const ArtSet& plain() {
    static const ArtSet set = {{"plain-text", plain_text(SYNTHETIC_BYTES)}};
    return set;
}

// A machine of its own with one page of its DOS memory, for the viewer's own call, made before a
// benchmark's timing.
struct DosPage {
    DosPage() {
        allocate_page(machine, page, PAGE_BYTES);
        if (page.is_none()) {
            throw std::runtime_error("no page");
        }
    }
    Machine machine;
    PageRef page;
};

bool skip_when_empty(benchmark::State& state, const ArtSet& set) {
    if (set.empty()) {
        state.SkipWithError("no files");
        return true;
    }
    return false;
}

// Every file of a set behind a colour reset and a cursor home, as one stream: a reader that goes
// from file to file without starting afresh sees just these bytes. Each file is taken up to its
// 1Ah and without its SAUCE record, so that every byte of the stream is interpreted.
constexpr std::string_view FILE_PREFIX = "\x1b[0m\x1b[H";

std::vector<std::uint8_t> as_stream(const ArtSet& set) {
    std::vector<std::uint8_t> stream;
    for (const ArtFile& file : set) {
        stream.insert(stream.end(), FILE_PREFIX.begin(), FILE_PREFIX.end());
        const std::vector<std::uint8_t> part = interpreted_part(file.bytes);
        stream.insert(stream.end(), part.begin(), part.end());
    }
    return stream;
}

template <typename Feed>
void in_blocks(const std::vector<std::uint8_t>& bytes, Feed&& feed) {
    for (std::size_t at = 0; at < bytes.size(); at += ART_BLOCK_BYTES) {
        feed(bytes.data() + at, std::min<std::size_t>(ART_BLOCK_BYTES, bytes.size() - at));
    }
}

// The stream through the interpreter into one page, blanked once before the timing.
void interpreter(benchmark::State& state, const ArtSet& (*set_of)()) {
    const ArtSet& set = set_of();
    if (skip_when_empty(state, set)) {
        return;
    }
    const std::vector<std::uint8_t> stream = as_stream(set);
    CellPage page;
    AnsiRenderer renderer;
    begin_ansi_render(renderer, page);
    for (auto _ : state) {
        in_blocks(stream, [&](const std::uint8_t* bytes, std::size_t count) {
            interpret_ansi_block(renderer, bytes, count);
            finish_ansi_block(renderer);
        });
        benchmark::DoNotOptimize(renderer.writer.rows_used);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

// The least any interpreter must do with the stream: find the bytes below 20h, draw every other
// byte as a cell in the current attribute, follow CR and LF, and skip each escape sequence
// without acting on it. It keeps no colour, so its page is not the art's.
struct FloorReader {
    static constexpr std::size_t COLUMNS = SCREEN_COLUMNS;
    std::uint8_t* page = nullptr;
    std::size_t row = 0;
    std::size_t column = 0;
    std::uint8_t attribute = 0x07;
    bool in_sequence = false;

    void read(const std::uint8_t* bytes, std::size_t count) {
        const std::uint8_t* const end = bytes + count;
        const std::uint8_t* at = bytes;
        while (at < end) {
            if (in_sequence) {
                // Parameters and intermediates run to the final byte, 40h..7Eh.
                while (at < end && (*at < 0x40 || *at > 0x7E || *at == '[')) {
                    ++at;
                }
                if (at < end) {
                    in_sequence = false;
                    ++at;
                }
                continue;
            }
            const std::uint8_t* run = at;
            while (at < end && *at >= 0x20) {
                ++at;
            }
            draw(run, at);
            if (at == end) {
                break;
            }
            const std::uint8_t control = *at++;
            if (control == 0x1B) {
                in_sequence = true;
            } else if (control == '\n') {
                row = row + 1 < PAGE_ROWS ? row + 1 : row;
            } else if (control == '\r') {
                column = 0;
            } else {
                draw(&control, &control + 1);
            }
        }
    }

    void draw(const std::uint8_t* from, const std::uint8_t* to) {
        while (from < to) {
            const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(to - from), COLUMNS - column);
            std::uint8_t* cell = page + (row * COLUMNS + column) * CELL_BYTES;
            for (std::size_t i = 0; i < count; ++i) {
                cell[2 * i] = from[i];
                cell[2 * i + 1] = attribute;
            }
            from += count;
            column += count;
            if (column == COLUMNS) {
                column = 0;
                row = row + 1 < PAGE_ROWS ? row + 1 : row;
            }
        }
    }
};

void floor_loop(benchmark::State& state, const ArtSet& (*set_of)()) {
    const ArtSet& set = set_of();
    if (skip_when_empty(state, set)) {
        return;
    }
    const std::vector<std::uint8_t> stream = as_stream(set);
    std::vector<std::uint8_t> page(static_cast<std::size_t>(PAGE_ROWS) * ROW_BYTES);
    FloorReader reader;
    reader.page = page.data();
    for (auto _ : state) {
        in_blocks(stream, [&](const std::uint8_t* bytes, std::size_t count) { reader.read(bytes, count); });
        benchmark::DoNotOptimize(reader.row);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

// The viewer's own call: render_art_file reads each sample file through the emulated DOS into
// the library's page and copies it into the DOS page, as the viewer does.
void render_file_from_disk(benchmark::State& state) {
    const ArtSet& set = sample_pack();
    if (skip_when_empty(state, set)) {
        return;
    }
    DosPage dos;
    dos.machine.use_pack_source(open_pack((fs::path(PACKVIEW_SOURCE_DIR) / "samples").string(), "").source);
    std::vector<std::string> names;
    for (const ArtFile& file : set) {
        names.push_back(fs::path(file.path).filename().string());
    }
    std::uint16_t rows_used = 0;
    for (auto _ : state) {
        for (const std::string& name : names) {
            render_art_file(dos.machine, name, dos.page, PAGE_ROWS, rows_used);
            benchmark::DoNotOptimize(rows_used);
        }
    }
    state.SetBytesProcessed(state.iterations() * interpreted_bytes(set));
}

#ifdef PACKVIEW_HAVE_VTERM
// A 1500-row, 80-column libvterm screen taking bytes as 8-bit characters, as the art is CP437,
// reset once when it is made.
class VtermScreen {
public:
    VtermScreen() : vt_(vterm_new(PAGE_ROWS, SCREEN_COLUMNS)) {
        vterm_set_utf8(vt_, 0);
        vterm_output_set_callback(vt_, &VtermScreen::discard_output, nullptr);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~VtermScreen() { vterm_free(vt_); }
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void write(const std::uint8_t* bytes, std::size_t count) {
        vterm_input_write(vt_, reinterpret_cast<const char*>(bytes), count);
    }
    // A file read with read() in the viewer's blocks, behind the same prefix as the streams.
    void write_file(const std::string& path) {
        write(reinterpret_cast<const std::uint8_t*>(FILE_PREFIX.data()), FILE_PREFIX.size());
        const int fd = open(path.c_str(), O_RDONLY);
        char block[ART_BLOCK_BYTES];
        for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) {
            vterm_input_write(vt_, block, static_cast<std::size_t>(n));
        }
        close(fd);
    }
    int cursor_row() {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos.row;
    }

private:
    static void discard_output(const char*, std::size_t, void*) {}
    VTerm* vt_;
    VTermScreen* screen_;
};

void vterm_peer(benchmark::State& state, const ArtSet& (*set_of)()) {
    const ArtSet& set = set_of();
    if (skip_when_empty(state, set)) {
        return;
    }
    const std::vector<std::uint8_t> stream = as_stream(set);
    VtermScreen screen;
    for (auto _ : state) {
        in_blocks(stream, [&](const std::uint8_t* bytes, std::size_t count) { screen.write(bytes, count); });
        benchmark::DoNotOptimize(screen.cursor_row());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
}

void vterm_from_disk(benchmark::State& state) {
    const ArtSet& set = sample_pack();
    if (skip_when_empty(state, set)) {
        return;
    }
    VtermScreen screen;
    for (auto _ : state) {
        for (const ArtFile& file : set) {
            screen.write_file(file.path);
            benchmark::DoNotOptimize(screen.cursor_row());
        }
    }
    state.SetBytesProcessed(state.iterations() * interpreted_bytes(set));
}
#else
void vterm_peer(benchmark::State& state, const ArtSet& (*)()) { state.SkipWithError("libvterm not built in"); }
void vterm_from_disk(benchmark::State& state) { state.SkipWithError("libvterm not built in"); }
#endif

}  // namespace

BENCHMARK_CAPTURE(interpreter, samples, sample_pack);
BENCHMARK_CAPTURE(floor_loop, samples, sample_pack);
BENCHMARK_CAPTURE(vterm_peer, samples, sample_pack);
BENCHMARK_CAPTURE(interpreter, corpus, corpus);
BENCHMARK_CAPTURE(floor_loop, corpus, corpus);
BENCHMARK_CAPTURE(vterm_peer, corpus, corpus);
BENCHMARK_CAPTURE(interpreter, colour_dense, colour_dense);
BENCHMARK_CAPTURE(floor_loop, colour_dense, colour_dense);
BENCHMARK_CAPTURE(vterm_peer, colour_dense, colour_dense);
BENCHMARK_CAPTURE(interpreter, plain_text, plain);
BENCHMARK_CAPTURE(floor_loop, plain_text, plain);
BENCHMARK_CAPTURE(vterm_peer, plain_text, plain);
BENCHMARK(render_file_from_disk)->Name("interpreter/samples_from_disk");
BENCHMARK(vterm_from_disk)->Name("vterm_peer/samples_from_disk");

BENCHMARK_MAIN();
