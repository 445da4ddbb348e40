// The ANSI parser as a table: bytes in, events out. Each event is written as one line:
//   text "AB"         a run of text bytes (non-printable ones as \xNN)
//   control 0a        a control byte
//   escape 51         ESC and the byte after it
//   sequence m 1;33   a control sequence: final byte, then its parameters
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ansi_parser.h"
#include "test_support.h"

namespace {

// Two lowercase digits with a leading zero, so 0x0a becomes "0a" as the table spells it. Three
// chars are enough: two digits and the terminator.
std::string hex(std::uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", byte);
    return text;
}

// The handler that parse_ansi reports to. Each callback becomes one line in the table's notation,
// so a whole parse can be compared with a case as a vector of strings, and order and count are
// checked along with content.
struct Recorder {
    bool join_runs = false;  // when fed in pieces, a run is cut at each piece's end
    std::vector<std::string> events;

    void print(const std::uint8_t* bytes, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += std::isprint(bytes[i]) != 0 ? std::string(1, static_cast<char>(bytes[i])) : "\\x" + hex(bytes[i]);
        }
        // Only a run directly after another run is joined; any other event in between starts a new
        // line. The closing quote comes off first: "Hel" then "lo" gives `text "Hel`, then `text
        // "Hello"`.
        if (join_runs && !events.empty() && events.back().starts_with("text \"")) {
            events.back().pop_back();
            events.back() += text + "\"";
        } else {
            events.push_back("text \"" + text + "\"");
        }
    }
    void execute(std::uint8_t control) { events.push_back("control " + hex(control)); }
    void escape(std::uint8_t byte) { events.push_back("escape " + hex(byte)); }
    // The parameters are read from the parser during the callback and are numbered from 1. A
    // sequence written without parameters is expected to report one parameter of value 0, hence
    // "sequence m 0" for ESC [ m.
    void sequence(const AnsiParser& parsed, std::uint8_t final_byte) {
        std::string line = std::string("sequence ") + static_cast<char>(final_byte) + " ";
        for (int i = 1; i <= parsed.parameter_count(); ++i) {
            line += (i > 1 ? ";" : "") + std::to_string(parsed.parameter(i));
        }
        events.push_back(line);
    }
};

// A case names state_after only when its bytes stop partway through an escape or a sequence;
// otherwise the parser must be back in text.
struct ParserCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> events;
    AnsiState state_after = AnsiState::text;
};

// Inputs holding NUL give their length, since a plain literal would end at the first one. Some
// literals are cut in two ("\x0c" "e") because a hex escape swallows every hex digit after it.
// Values wrap at 256: 300 gives 44 and 999 gives 231. In 38:5:1 the colons vanish and the digits
// read 3851, which is 15 * 256 + 11, so 11 is expected.
const ParserCase CASES[] = {
    {.name = "nothing", .bytes = "", .events = {}},
    {.name = "text run", .bytes = "Hello, world", .events = {"text \"Hello, world\""}},
    {.name = "long run over word steps", .bytes = std::string(37, 'x'), .events = {"text \"" + std::string(37, 'x') + "\""}},
    {.name = "PC glyph bytes are text",
     .bytes = "\x01\x07\x0b\x0e\x1c\x7f\xff",
     .events = {"text \"\\x01\\x07\\x0b\\x0e\\x1c\\x7f\\xff\""}},
    {.name = "control bytes",
     .bytes = "a\bb\tc\nd\x0c" "e\rf\x1ag",
     .events = {"text \"a\"", "control 08", "text \"b\"", "control 09", "text \"c\"", "control 0a", "text \"d\"",
                "control 0c", "text \"e\"", "control 0d", "text \"f\"", "control 1a", "text \"g\""}},
    {.name = "NUL makes no event", .bytes = std::string("ab\0\0\0\0\0\0\0\0\0\0c", 13), .events = {"text \"ab\"", "text \"c\""}},
    {.name = "escape and a letter", .bytes = "\x1bQx", .events = {"escape 51", "text \"x\""}},
    {.name = "escape escape", .bytes = "\x1b\x1b[m", .events = {"escape 1b", "text \"[m\""}},
    {.name = "escape and a control byte", .bytes = "\x1b\t\x1b\n", .events = {"escape 09", "escape 0a"}},
    {.name = "escape at the end", .bytes = "a\x1b", .events = {"text \"a\""}, .state_after = AnsiState::escape},
    {.name = "sequence without parameters", .bytes = "\x1b[m", .events = {"sequence m 0"}},
    {.name = "sequence with parameters", .bytes = "\x1b[1;33m", .events = {"sequence m 1;33"}},
    {.name = "empty parameters", .bytes = "\x1b[;7H", .events = {"sequence H 0;7"}},
    {.name = "trailing separator", .bytes = "\x1b[1;m", .events = {"sequence m 1;0"}},
    {.name = "every final byte",
     .bytes = "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[f\x1b[J\x1b[K\x1b[m\x1b[s\x1b[u",
     .events = {"sequence A 0", "sequence B 0", "sequence C 0", "sequence D 0", "sequence H 0", "sequence f 0",
                "sequence J 0", "sequence K 0", "sequence m 0", "sequence s 0", "sequence u 0"}},
    {.name = "values keep eight bits", .bytes = "\x1b[256;300;999A", .events = {"sequence A 0;44;231"}},
    {.name = "ten parameters kept, more dropped",
     .bytes = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12m",
     .events = {"sequence m 1;2;3;4;5;6;7;8;9;10"}},
    {.name = "colon dropped, its digits run on", .bytes = "\x1b[38:5:1m", .events = {"sequence m 11"}},
    {.name = "other bytes inside a sequence dropped", .bytes = "\x1b[4;3X7H", .events = {"sequence H 4;37"}},
    {.name = "private marker dropped", .bytes = "\x1b[?7hHi", .events = {"sequence H 7", "text \"i\""}},
    {.name = "controls and ESC inside a sequence dropped",
     .bytes = "\x1b[1\n\x1b\x1a;2m",
     .events = {"sequence m 1;2"}},
    {.name = "NUL inside a sequence dropped", .bytes = std::string("\x1b[3\0" "1m", 6), .events = {"sequence m 31"}},
    {.name = "sequence open at the end", .bytes = "x\x1b[3", .events = {"text \"x\""}, .state_after = AnsiState::sequence},
    {.name = "text after a sequence", .bytes = "\x1b[5BY", .events = {"sequence B 5", "text \"Y\""}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParserCase. A failure then shows the case's name and not a dump of its fields.
void PrintTo(const ParserCase& c, std::ostream* out) {
    *out << c.name;
}

// One parser and one recorder live through all the pieces, so whatever is unfinished at the end of
// a piece must be carried by the parser into the next call. The final state goes out through
// `state`.
std::vector<std::string> parse_in_pieces(const std::string& bytes, std::size_t piece, AnsiState& state) {
    AnsiParser parser;
    Recorder recorder;
    // A piece longer than the input means a single call, and runs are then recorded exactly as
    // reported, so a run cut without reason would show up as an extra event.
    recorder.join_runs = piece <= bytes.size();
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        parse_ansi(parser, data + at, std::min(piece, bytes.size() - at), recorder);
    }
    state = parser.state;
    return recorder.events;
}

class AnsiParserTest : public ::testing::TestWithParam<ParserCase> {};

TEST_P(AnsiParserTest, BytesBecomeEvents) {
    const ParserCase& c = GetParam();
    AnsiState state{};
    // One more than the size feeds everything in one call and keeps join_runs off, even for the
    // empty input.
    EXPECT_EQ(parse_in_pieces(c.bytes, c.bytes.size() + 1, state), c.events);
    EXPECT_EQ(state, c.state_after);
}

// The parser keeps its state across feeds: the same events come out whatever the split, but for
// text runs, which end where a piece does.
TEST_P(AnsiParserTest, SameEventsWhateverTheSplit) {
    const ParserCase& c = GetParam();
    std::vector<std::string> joined;
    // The recorder joins neighbouring runs when fed in pieces, so the expected events are joined
    // the same way. For "ab", NULs, "c" the first line loses its closing quote and the second its
    // six leading characters `text "`, which leaves `text "abc"`.
    for (const std::string& event : c.events) {
        if (!joined.empty() && joined.back().starts_with("text \"") && event.starts_with("text \"")) {
            joined.back() = joined.back().substr(0, joined.back().size() - 1) + event.substr(6);
        } else {
            joined.push_back(event);
        }
    }
    // Pieces of 1 cut between every two bytes; the others move the cuts about. A case with two
    // neighbouring text runs needs at least 7 bytes: on shorter input a piece of 7 leaves
    // join_runs off, while the events expected here are joined.
    for (const std::size_t piece : {1u, 2u, 3u, 7u}) {
        AnsiState state{};
        EXPECT_EQ(parse_in_pieces(c.bytes, piece, state), joined) << "pieces of " << piece;
        EXPECT_EQ(state, c.state_after) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AnsiParserTest, ::testing::ValuesIn(CASES), test_support::CaseName{});

}  // namespace
