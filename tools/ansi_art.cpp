#include "ansi_art.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uint8_t END_OF_TEXT = 0x1A;
constexpr std::uint8_t ESCAPE = 0x1B;
constexpr std::uint8_t CARRIAGE_RETURN = 0x0D;
constexpr std::uint8_t LINE_FEED = 0x0A;

// ANSI colour numbers 0-7 (black, red, green, yellow, blue, magenta, cyan, white) as PC colours.
constexpr std::array<std::uint8_t, 8> ANSI_TO_PC = {0, 4, 2, 6, 1, 5, 3, 7};

struct Pen {
    std::uint8_t foreground = 7;  // PC colour 0-7
    std::uint8_t background = 0;
    bool bold = false;
    bool blink = false;

    std::uint8_t attribute() const {
        return static_cast<std::uint8_t>((blink ? 0x80 : 0x00) | (background << 4) | foreground | (bold ? 0x08 : 0x00));
    }
};

class ArtCanvas {
public:
    ArtCanvas(int rows, std::uint8_t fill_character, std::uint8_t fill_attribute) : cells_{rows, {}} {
        cells_.bytes.resize(static_cast<std::size_t>(rows) * ROW_BYTES);
        for (std::size_t i = 0; i < cells_.bytes.size(); i += CELL_BYTES) {
            cells_.bytes[i] = fill_character;
            cells_.bytes[i + 1] = fill_attribute;
        }
    }

    void put(std::uint8_t character, std::uint8_t attribute, std::size_t offset) {
        if (row_ >= cells_.rows) {
            throw ArtError("drawing runs below row " + std::to_string(cells_.rows) + " at byte " + std::to_string(offset));
        }
        const std::size_t at = static_cast<std::size_t>(row_) * ROW_BYTES + static_cast<std::size_t>(column_) * CELL_BYTES;
        cells_.bytes[at] = character;
        cells_.bytes[at + 1] = attribute;
        if (++column_ == SCREEN_COLUMNS) {
            column_ = 0;
            ++row_;
        }
    }

    void erase_to_end_of_row(std::uint8_t attribute, std::size_t offset) {
        const int row = row_;
        const int column = column_;
        while (column_ < SCREEN_COLUMNS && row_ == row) {
            put(BLANK_CHARACTER, attribute, offset);
        }
        row_ = row;
        column_ = column;
    }

    void carriage_return() { column_ = 0; }
    void line_feed() {
        column_ = 0;
        ++row_;
    }
    void forward(int count) { column_ = std::min(column_ + count, SCREEN_COLUMNS - 1); }

    ArtCells take() { return std::move(cells_); }

private:
    ArtCells cells_;
    int row_ = 0;
    int column_ = 0;
};

void apply_sgr(Pen& pen, const std::vector<int>& parameters, std::size_t offset) {
    for (const int value : parameters) {
        if (value == 0) {
            pen = Pen{};
        } else if (value == 1) {
            pen.bold = true;
        } else if (value == 5) {
            pen.blink = true;
        } else if (value == 22) {
            pen.bold = false;
        } else if (value == 25) {
            pen.blink = false;
        } else if (value >= 30 && value <= 37) {
            pen.foreground = ANSI_TO_PC[static_cast<std::size_t>(value - 30)];
        } else if (value == 39) {
            pen.foreground = 7;
        } else if (value >= 40 && value <= 47) {
            pen.background = ANSI_TO_PC[static_cast<std::size_t>(value - 40)];
        } else if (value == 49) {
            pen.background = 0;
        } else {
            throw ArtError("unsupported colour " + std::to_string(value) + " at byte " + std::to_string(offset));
        }
    }
}

}  // namespace

ArtCells draw_ansi_art(std::span<const std::uint8_t> source, int rows, std::uint8_t fill_character,
                       std::uint8_t fill_attribute) {
    ArtCanvas canvas(rows, fill_character, fill_attribute);
    Pen pen;
    std::size_t at = 0;
    while (at < source.size() && source[at] != END_OF_TEXT) {
        const std::size_t start = at;
        const std::uint8_t byte = source[at++];
        if (byte == CARRIAGE_RETURN) {
            canvas.carriage_return();
        } else if (byte == LINE_FEED) {
            canvas.line_feed();
        } else if (byte == ESCAPE && at < source.size() && source[at] == '[') {
            ++at;
            std::vector<int> parameters{0};
            while (at < source.size() && ((source[at] >= '0' && source[at] <= '9') || source[at] == ';')) {
                if (source[at] == ';') {
                    parameters.push_back(0);
                } else {
                    parameters.back() = std::min(parameters.back() * 10 + (source[at] - '0'), 9999);
                }
                ++at;
            }
            if (at >= source.size()) {
                throw ArtError("control sequence cut off at byte " + std::to_string(start));
            }
            const std::uint8_t final_byte = source[at++];
            if (final_byte == 'm') {
                apply_sgr(pen, parameters, start);
            } else if (final_byte == 'C') {
                canvas.forward(parameters[0] == 0 ? 1 : parameters[0]);
            } else if (final_byte == 'K' && parameters[0] == 0) {
                canvas.erase_to_end_of_row(pen.attribute(), start);
            } else {
                throw ArtError("unsupported control sequence at byte " + std::to_string(start));
            }
        } else {
            canvas.put(byte, pen.attribute(), start);
        }
    }
    return canvas.take();
}

std::vector<std::uint8_t> read_art_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw ArtError("cannot open " + path);
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        throw ArtError("cannot read " + path);
    }
    return bytes;
}
