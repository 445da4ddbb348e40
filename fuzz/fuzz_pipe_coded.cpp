// Any text of up to 255 characters through write_pipe_coded at any console position and in any
// attribute. Byte 0 picks the column, byte 1 the row, byte 2 the attribute; the rest is the text.
// The cursor must stay on the screen, and the result must be what the pipe-code rules give: the
// text is read a second time by those rules and its characters and codes replayed through the
// console, and both runs must leave the same screen, cursor and attribute.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "machine/machine.h"
#include "core/screen_cell.h"
#include "program/program.h"
#include "program/ticker.h"

namespace {

constexpr std::size_t TEXT_MAX = 255;

struct Step {
    bool is_code;
    std::uint8_t value;  // the character to write, or the code's value
};

FUZZ_UNTRACED bool decimal(char c) { return c >= '0' && c <= '9'; }
FUZZ_UNTRACED bool hexadecimal(char c) { return decimal(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
FUZZ_UNTRACED unsigned digit_value(char c) {
    if (decimal(c)) return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return static_cast<unsigned>(c - 'a' + 10);
}

// Leading spaces, an optional sign, then decimal digits or '$' and hexadecimal digits, and nothing
// else; the value modulo 256, a negative one as its two's complement.
FUZZ_UNTRACED std::optional<std::uint8_t> number(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    const bool hex = i < t.size() && t[i] == '$';
    if (hex) ++i;
    if (i == t.size()) return std::nullopt;
    unsigned v = 0;
    for (; i < t.size(); ++i) {
        if (!(hex ? hexadecimal(t[i]) : decimal(t[i]))) return std::nullopt;
        v = (v * (hex ? 16 : 10) + digit_value(t[i])) % 256;
    }
    return static_cast<std::uint8_t>(negative ? (256 - v) % 256 : v);
}

// The steps of the text, positions counted from 1 as the rules count them.
FUZZ_UNTRACED std::vector<Step> steps_of(std::string_view text) {
    std::vector<Step> steps;
    const std::size_t n = text.size();
    if (n == 0) return steps;
    std::size_t i = 1;
    for (;;) {
        const char c = text[i - 1];
        if (c != '|') {
            steps.push_back({false, static_cast<std::uint8_t>(c)});
        } else {
            const std::string_view t = i + 2 <= n ? text.substr(i, 2) : (i == n - 1 ? text.substr(i, 1) : std::string_view{});
            if (const auto v = number(t)) {
                steps.push_back({true, *v});
                i = i + 2 <= n ? i + 2 : i + 1;
            } else {
                steps.push_back({false, static_cast<std::uint8_t>(c)});
            }
        }
        if (i == n) break;
        ++i;
    }
    return steps;
}

FUZZ_UNTRACED std::uint8_t apply_code(std::uint8_t attribute, std::uint8_t v) {
    if (v < 16) return static_cast<std::uint8_t>((attribute & 0x70) | v);
    return static_cast<std::uint8_t>((attribute & 0x8F) | (((v - 16) & 7) * 16));
}

// One machine and program for every input, started once: each run puts back the screen the
// start gave and the console's state, which is all that the pipe codes touch.
struct Fixture {
    Fixture() { machine.start(nullptr); }
    Machine machine;
    Program program{machine};
    const VideoText power_on = machine.video_text;
};

void start(Fixture& fixture, int column, int row, std::uint8_t attribute) {
    Machine& machine = fixture.machine;
    machine.video_text = fixture.power_on;
    machine.reset_console();
    machine.console_goto(column, row);
    machine.text_attribute = attribute;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int column = data[0] % SCREEN_COLUMNS + 1;
    const int row = data[1] % SCREEN_ROWS + 1;
    const std::uint8_t attribute = data[2];
    const std::string_view text(reinterpret_cast<const char*>(data + 3), std::min(size - 3, TEXT_MAX));

    static Fixture fixture;
    Machine& machine = fixture.machine;
    Program& program = fixture.program;
    start(fixture, column, row, attribute);
    FUZZ_CHECK(machine.cursor_column() == column && machine.cursor_row() == row);
    program.write_pipe_coded(text);
    FUZZ_CHECK(machine.cursor_column() >= 1 && machine.cursor_column() <= SCREEN_COLUMNS);
    FUZZ_CHECK(machine.cursor_row() >= 1 && machine.cursor_row() <= SCREEN_ROWS);
    const std::array<std::uint8_t, SCREEN_BYTES> screen = machine.video_text;
    const int end_column = machine.cursor_column();
    const int end_row = machine.cursor_row();
    const std::uint8_t end_attribute = machine.text_attribute;

    start(fixture, column, row, attribute);
    for (const Step& step : steps_of(text)) {
        if (step.is_code) {
            machine.text_attribute = apply_code(machine.text_attribute, step.value);
        } else {
            machine.console_write_char(step.value);
        }
    }
    FUZZ_CHECK(machine.video_text == screen);
    FUZZ_CHECK(machine.cursor_column() == end_column && machine.cursor_row() == end_row);
    FUZZ_CHECK(machine.text_attribute == end_attribute);
    return 0;
}
