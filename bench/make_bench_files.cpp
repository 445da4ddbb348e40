// Writes the packs that bench/run-all measures:
//   make_bench_files pack DIR COUNT BYTES   COUNT LIT files of BYTES each, colour-dense art with a
//                                           SAUCE record
//   make_bench_files tall FILE ROWS         one LIT file of ROWS numbered rows with a SAUCE record
//   make_bench_files bomb FILE              a ZIP of about 260 KB holding BOMB.ANS: a line of text
//                                           and 255 MiB of zero bytes (an archive may expand to 256)
//   make_bench_files stream art FILE BYTES DIR...  the ANSI art of the DIRs (.ANS and .LIT files,
//                                           by name) without 1Ah and SAUCE, each behind ESC [ H,
//                                           over and over to BYTES
//   make_bench_files stream colour-art FILE BYTES DIR...  the same of those of the art whose
//                                           colour codes are dense (one at least in 10 bytes), as
//                                           editors wrote them
//   make_bench_files stream colour|plain FILE BYTES  colour-dense art or plain text of BYTES
//   make_bench_files binary-text IN OUT     IN, 80-column rows of cells, as BinaryText with a SAUCE
//                                           record that gives its width
//   make_bench_files xbin IN OUT            IN, 80-column rows of cells, as an uncompressed XBin
//                                           with neither palette nor font
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/synthetic_art.h"
#include "tests/archive_support.h"

namespace {

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The .ANS and .LIT files of the folders, each folder's by name.
std::vector<std::vector<std::uint8_t>> ansi_files(char** folders, int count) {
    std::vector<std::vector<std::uint8_t>> files;
    for (int i = 0; i < count; ++i) {
        std::vector<std::filesystem::path> paths;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folders[i], error)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (entry.is_regular_file() && (extension == ".ans" || extension == ".lit")) {
                paths.push_back(entry.path());
            }
        }
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) {
            files.push_back(read_file(path.string()));
        }
    }
    return files;
}

int stream(const std::string& kind, const std::string& path, std::size_t bytes, char** folders, int folder_count) {
    std::vector<std::uint8_t> out;
    if (kind == "art") {
        out = art_stream(ansi_files(folders, folder_count), bytes);
    } else if (kind == "colour-art") {
        constexpr std::size_t BYTES_A_CODE = 10;
        std::vector<std::vector<std::uint8_t>> dense;
        for (auto& file : ansi_files(folders, folder_count)) {
            std::vector<std::uint8_t> part = interpreted_part(file);
            if (!part.empty() && colour_codes(part) * BYTES_A_CODE >= part.size()) {
                dense.push_back(std::move(file));
            }
        }
        out = art_stream(dense, bytes);
    } else if (kind == "colour") {
        out = colour_dense_art(bytes);
    } else if (kind == "plain") {
        out = plain_text(bytes);
    }
    if (out.size() != bytes) {
        std::fprintf(stderr, "make_bench_files: no %s stream of %zu bytes\n", kind.c_str(), bytes);
        return 1;
    }
    return write_file(path, out) ? 0 : 1;
}

constexpr std::size_t ROW_BYTES = 160;

// 80-column rows of cells as an XBin: the header (width, height, 16-line font, no flags), the cells.
std::vector<std::uint8_t> as_xbin(const std::vector<std::uint8_t>& cells) {
    const std::size_t rows = cells.size() / ROW_BYTES;
    std::vector<std::uint8_t> out = {'X', 'B', 'I', 'N', 0x1A, 80, 0, static_cast<std::uint8_t>(rows & 0xFF),
                                     static_cast<std::uint8_t>(rows >> 8), 16, 0};
    out.insert(out.end(), cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(rows * ROW_BYTES));
    return out;
}

int usage() {
    std::fprintf(stderr, "usage: make_bench_files pack DIR COUNT BYTES | tall FILE ROWS | bomb FILE |\n"
                         "       stream art|colour-art|colour|plain FILE BYTES [DIR...] | binary-text IN OUT | xbin IN OUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "pack") {
        const int count = std::atoi(argv[3]);
        const long bytes = std::atol(argv[4]);
        const std::vector<std::uint8_t> record = sauce_record("Bench art", "packview");
        if (count <= 0 || bytes <= static_cast<long>(record.size())) {
            return usage();
        }
        std::vector<std::uint8_t> file = colour_dense_art(static_cast<std::size_t>(bytes) - record.size());
        file.insert(file.end(), record.begin(), record.end());
        for (int i = 1; i <= count; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "/ART%04d.LIT", i);
            if (!write_file(argv[2] + std::string(name), file)) {
                std::perror(argv[2]);
                return 1;
            }
        }
        return 0;
    }
    if (argc == 3 && std::string_view(argv[1]) == "bomb") {
        archive_support::write_zero_bomb(argv[2], "BOMB.ANS", "\x1b[1;31mBOOM\r\n", 255);
        return 0;
    }
    if (argc == 4 && std::string_view(argv[1]) == "tall") {
        const int rows = std::atoi(argv[3]);
        if (rows <= 0) {
            return usage();
        }
        std::vector<std::uint8_t> file = tall_art(rows);
        const std::vector<std::uint8_t> record = sauce_record("Tall art", "packview");
        file.insert(file.end(), record.begin(), record.end());
        if (!write_file(argv[2], file)) {
            std::perror(argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc >= 5 && std::string_view(argv[1]) == "stream") {
        const long bytes = std::atol(argv[4]);
        if (bytes <= 0) {
            return usage();
        }
        return stream(argv[2], argv[3], static_cast<std::size_t>(bytes), argv + 5, argc - 5);
    }
    if (argc == 4 && (std::string_view(argv[1]) == "binary-text" || std::string_view(argv[1]) == "xbin")) {
        std::vector<std::uint8_t> cells = read_file(argv[2]);
        if (cells.empty() || cells.size() % ROW_BYTES != 0) {
            std::fprintf(stderr, "make_bench_files: %s is not rows of 80 cells\n", argv[2]);
            return 1;
        }
        if (std::string_view(argv[1]) == "xbin") {
            return write_file(argv[3], as_xbin(cells)) ? 0 : 1;
        }
        const std::vector<std::uint8_t> record = sauce_record("Bench art", "packview", true);
        cells.insert(cells.end(), record.begin(), record.end());
        return write_file(argv[3], cells) ? 0 : 1;
    }
    return usage();
}
