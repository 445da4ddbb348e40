// ANSI interpretation throughput: packview's interpreter beside libvterm, fed the same bytes in
// the same 4096-byte blocks, each file drawn from a fresh start (our page blanked, libvterm's
// 1500x80 screen reset).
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
#include <vector>

#include "bench/synthetic_art.h"
#include "platform/machine.h"
#include "viewer/ansi_interpreter.h"
#include "viewer/page_buffer.h"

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

std::int64_t total_bytes(const ArtSet& set) {
    std::int64_t total = 0;
    for (const ArtFile& file : set) {
        total += static_cast<std::int64_t>(file.bytes.size());
    }
    return total;
}

const ArtSet& sample_pack() {
    static const ArtSet set = read_art_files(fs::path(PACKVIEW_SOURCE_DIR) / "samples", {".lit"});
    return set;
}

const ArtSet& corpus() {
    static const ArtSet set = read_art_files(PACKVIEW_CORPUS_DIR, {".ans", ".lit"});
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

// One page of the emulated DOS, allocated once.
PageRef bench_page() {
    static const PageRef page = [] {
        platform_startup(nullptr);
        PageRef allocated;
        allocate_page(allocated, PAGE_BYTES);
        if (allocated.is_none()) {
            throw std::runtime_error("no page");
        }
        return allocated;
    }();
    return page;
}

bool skip_when_empty(benchmark::State& state, const ArtSet& set) {
    if (set.empty()) {
        state.SkipWithError("no files");
        return true;
    }
    return false;
}

void draw_with_interpreter(AnsiRenderer& renderer, PageRef page, const std::vector<std::uint8_t>& bytes) {
    begin_ansi_render(renderer, page, PAGE_ROWS);
    for (std::size_t at = 0; at < bytes.size(); at += ANSI_BLOCK_BYTES) {
        interpret_ansi_block(renderer, bytes.data() + at, std::min<std::size_t>(ANSI_BLOCK_BYTES, bytes.size() - at));
        finish_ansi_block(renderer);
    }
}

void interpreter(benchmark::State& state, const ArtSet& (*set_of)()) {
    const ArtSet& set = set_of();
    if (skip_when_empty(state, set)) {
        return;
    }
    const PageRef page = bench_page();
    AnsiRenderer renderer;
    for (auto _ : state) {
        for (const ArtFile& file : set) {
            draw_with_interpreter(renderer, page, file.bytes);
            benchmark::DoNotOptimize(renderer.writer.rows_used);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes(set));
    state.counters["files"] = static_cast<double>(set.size());
}

// The viewer's own call: render_ansi_file reads each sample file through the emulated DOS.
void render_file_from_disk(benchmark::State& state) {
    const ArtSet& set = sample_pack();
    if (skip_when_empty(state, set)) {
        return;
    }
    const PageRef page = bench_page();
    const fs::path before = fs::current_path();
    fs::current_path(fs::path(PACKVIEW_SOURCE_DIR) / "samples");
    std::vector<std::string> names;
    for (const ArtFile& file : set) {
        names.push_back(fs::path(file.path).filename().string());
    }
    std::uint16_t rows_used = 0;
    for (auto _ : state) {
        for (const std::string& name : names) {
            render_ansi_file(name, page, PAGE_ROWS, rows_used);
            benchmark::DoNotOptimize(rows_used);
        }
    }
    fs::current_path(before);
    state.SetBytesProcessed(state.iterations() * total_bytes(set));
}

#ifdef PACKVIEW_HAVE_VTERM
// A 1500-row, 80-column libvterm screen taking bytes as 8-bit characters, as the art is CP437.
class VtermScreen {
public:
    VtermScreen() : vt_(vterm_new(PAGE_ROWS, 80)) {
        vterm_set_utf8(vt_, 0);
        vterm_output_set_callback(vt_, &VtermScreen::discard_output, nullptr);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~VtermScreen() { vterm_free(vt_); }
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void draw(const std::vector<std::uint8_t>& bytes) {
        vterm_screen_reset(screen_, 1);
        for (std::size_t at = 0; at < bytes.size(); at += ANSI_BLOCK_BYTES) {
            vterm_input_write(vt_, reinterpret_cast<const char*>(bytes.data() + at),
                              std::min<std::size_t>(ANSI_BLOCK_BYTES, bytes.size() - at));
        }
    }
    void draw_file(const std::string& path) {
        vterm_screen_reset(screen_, 1);
        const int fd = open(path.c_str(), O_RDONLY);
        char block[ANSI_BLOCK_BYTES];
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
    VtermScreen screen;
    for (auto _ : state) {
        for (const ArtFile& file : set) {
            screen.draw(file.bytes);
            benchmark::DoNotOptimize(screen.cursor_row());
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes(set));
    state.counters["files"] = static_cast<double>(set.size());
}

void vterm_from_disk(benchmark::State& state) {
    const ArtSet& set = sample_pack();
    if (skip_when_empty(state, set)) {
        return;
    }
    VtermScreen screen;
    for (auto _ : state) {
        for (const ArtFile& file : set) {
            screen.draw_file(file.path);
            benchmark::DoNotOptimize(screen.cursor_row());
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes(set));
}
#else
void vterm_peer(benchmark::State& state, const ArtSet& (*)()) { state.SkipWithError("libvterm not built in"); }
void vterm_from_disk(benchmark::State& state) { state.SkipWithError("libvterm not built in"); }
#endif

}  // namespace

BENCHMARK_CAPTURE(interpreter, samples, sample_pack);
BENCHMARK_CAPTURE(vterm_peer, samples, sample_pack);
BENCHMARK_CAPTURE(interpreter, corpus, corpus);
BENCHMARK_CAPTURE(vterm_peer, corpus, corpus);
BENCHMARK_CAPTURE(interpreter, colour_dense, colour_dense);
BENCHMARK_CAPTURE(vterm_peer, colour_dense, colour_dense);
BENCHMARK_CAPTURE(interpreter, plain_text, plain);
BENCHMARK_CAPTURE(vterm_peer, plain_text, plain);
BENCHMARK(render_file_from_disk)->Name("interpreter/samples_from_disk");
BENCHMARK(vterm_from_disk)->Name("vterm_peer/samples_from_disk");

BENCHMARK_MAIN();
