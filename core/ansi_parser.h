// Turns the bytes of an ANSI file into events: a run of text, a control byte, an escape, a control
// sequence with its parameters and final byte. The parser knows nothing of pages or cursors; a
// handler acts on the events. It keeps its state between calls, so a file may come in blocks of
// any size, a sequence split anywhere.
//
// A handler has
//   void print(const std::uint8_t* bytes, std::size_t count);  // text bytes to draw, count >= 1
//   void execute(std::uint8_t control);                       // 08h, 09h, 0Ah, 0Ch, 0Dh or 1Ah
//   void escape(std::uint8_t byte);                           // ESC and a byte other than '['
//   void sequence(const AnsiParser& parser, std::uint8_t final_byte);  // ESC [ ... final byte
// and may have
//   void line_break();  // 0Dh then 0Ah: what execute(0x0D) and then execute(0x0A) do
// Every other byte below 20h, and 7Fh-FFh, is text. NUL is padding and makes no event.
//
// A handler that declares `static constexpr bool SCREEN = true` reads the bytes as a BBS terminal
// does: every byte from 40h to 7Eh ends a sequence, a private marker (<, =, > or ?) and
// intermediate bytes (20h-2Fh) are kept for the handler, a value stops at 255 rather than wrapping,
// BEL (07h) is a control, an ESC inside a sequence begins a new escape, ESC with intermediate
// bytes (a character set's designation) is consumed whole, and the strings a screen cannot show
// (ESC P, ESC ], ESC X, ESC ^ and ESC _ up to ESC \, an OSC up to BEL too, a palette entry
// ESC ] P and seven hex digits) are skipped, each up to ANSI_STRING_LIMIT bytes.
//
// Two readings of a sequence's parameters: the viewer's own for LIT files (ten parameters, ':'
// dropped as any other byte a sequence cannot use, so its digits run on into the parameter), and
// today's for every other file (`extended`: sixteen parameters, ':' between the parts of one,
// as in 38:2::R:G:B).
#pragma once
#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline constexpr int ANSI_MAX_PARAMETERS = 10;
inline constexpr int ANSI_EXTENDED_PARAMETERS = 16;

enum class AnsiState : std::uint8_t {
    text = 0,
    escape = 1,
    sequence = 2,
    // Screen handlers only:
    escape_intermediate = 3,  // ESC and bytes 20h-2Fh: up to a byte from 30h on
    string = 4,               // inside a string the screen skips
    string_escape = 5,        // ESC inside such a string: ESC \ ends it
    palette = 6,              // ESC ] P: hex digits of a palette entry
};

// The longest string a screen skips: past it the string is given up and its bytes go on as text,
// so that a stray string introducer cannot hide the rest of a file.
inline constexpr std::uint32_t ANSI_STRING_LIMIT = 256 * 1024;
// The hex digits of a palette entry ESC ] P: the colour's number and its red, green and blue.
inline constexpr std::uint8_t ANSI_PALETTE_DIGITS = 7;

// The parameters of sequences read before, by their parameter bytes: art repeats a few colour
// and cursor sequences thousands of times, and a sequence found here needs no parsing. Two slots
// share each place a key hashes to, so that a file's hundred or so sequences seldom push one
// another out.
struct SequenceMemo {
    // The parameter bytes (digits and ';', at most eight) in the low bytes, zero above them; all
    // ones for a slot never filled, which no parameter bytes give.
    std::uint64_t key = ~std::uint64_t{0};
    std::array<std::uint8_t, ANSI_EXTENDED_PARAMETERS> parameters{};
    std::uint8_t parameter_number = 1;
    // What the handler made of these parameters, for it to use again; 0 until it says.
    std::uint32_t effect = 0;
};
inline constexpr std::size_t SEQUENCE_MEMO_PLACES = 256;
inline constexpr std::size_t SEQUENCE_MEMO_SLOTS = 2 * SEQUENCE_MEMO_PLACES;

struct AnsiParser {
    AnsiState state = AnsiState::text;
    // Parameter values of the sequence being read, 0 where not given; each keeps its last eight
    // bits, as the digits wrap a byte.
    std::array<std::uint8_t, ANSI_EXTENDED_PARAMETERS> parameters{};
    // Number of the parameter being read, 1..max_parameters(); one more once a sequence has
    // more, whose further values are dropped.
    std::uint8_t parameter_number = 1;
    // Today's reading (see above) in place of the viewer's own; a reset keeps it.
    bool extended = false;
    // Bit i-1 set: parameter i came after a ':', a part of the parameter before it.
    std::uint16_t subparameters = 0;

    int max_parameters() const { return extended ? ANSI_EXTENDED_PARAMETERS : ANSI_MAX_PARAMETERS; }
    // Parameter number i (from 1) of the sequence just ended; 0 when it was not given.
    std::uint8_t parameter(int i) const {
        return i <= ANSI_EXTENDED_PARAMETERS ? parameters[static_cast<std::size_t>(i - 1)] : 0;
    }
    // Whether parameter i came after a ':'.
    bool subparameter(int i) const { return i <= ANSI_EXTENDED_PARAMETERS && ((subparameters >> (i - 1)) & 1) != 0; }
    // How many parameters the sequence just ended has, at most max_parameters().
    int parameter_count() const { return std::min<int>(parameter_number, max_parameters()); }

    // Screen handlers: the private marker of the sequence (0 for none) and its last intermediate
    // byte (0 for none); the string being skipped: its introducer and its length so far.
    std::uint8_t marker = 0;
    std::uint8_t intermediate = 0;
    std::uint8_t string_kind = 0;
    std::uint32_t string_length = 0;

    std::array<SequenceMemo, SEQUENCE_MEMO_SLOTS> memo{};
    // The memo slot of the sequence being handed over when it was found there, else null.
    SequenceMemo* found = nullptr;
};

// Back to the state of a parser just made, for the next file: the memo is emptied by its keys.
inline void reset_ansi_parser(AnsiParser& parser) {
    parser.state = AnsiState::text;
    parser.parameters.fill(0);
    parser.parameter_number = 1;
    parser.subparameters = 0;
    parser.found = nullptr;
    parser.marker = 0;
    parser.intermediate = 0;
    parser.string_kind = 0;
    parser.string_length = 0;
    for (SequenceMemo& slot : parser.memo) {
        slot.key = ~std::uint64_t{0};
    }
}

namespace ansi_parse {

inline constexpr std::uint8_t ESCAPE = 0x1B;
inline constexpr std::uint8_t OPEN_BRACKET = 0x5B;
inline constexpr std::uint8_t SEPARATOR = 0x3B;
inline constexpr std::uint8_t PART_SEPARATOR = 0x3A;
inline constexpr std::uint8_t LINE_FEED = 0x0A;
inline constexpr std::uint8_t CARRIAGE_RETURN = 0x0D;

enum class ByteClass : std::uint8_t { text, nul, control, escape };

constexpr std::array<ByteClass, 256> make_byte_classes() {
    std::array<ByteClass, 256> classes{};
    classes.fill(ByteClass::text);
    classes[0x00] = ByteClass::nul;
    for (std::uint8_t control : {0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x1A}) {
        classes[control] = ByteClass::control;
    }
    classes[ESCAPE] = ByteClass::escape;
    return classes;
}
inline constexpr std::array<ByteClass, 256> BYTE_CLASS = make_byte_classes();

// A screen's: BEL is a control too.
constexpr std::array<ByteClass, 256> make_screen_byte_classes() {
    std::array<ByteClass, 256> classes = make_byte_classes();
    classes[0x07] = ByteClass::control;
    return classes;
}
inline constexpr std::array<ByteClass, 256> SCREEN_BYTE_CLASS = make_screen_byte_classes();

// The final bytes of the sequences the viewer knows. Any other byte inside a sequence (a letter,
// '?', a control byte, ESC) is dropped and the sequence goes on.
constexpr std::array<bool, 256> make_final_bytes() {
    std::array<bool, 256> finals{};
    for (const char final_byte : {'A', 'B', 'C', 'D', 'H', 'f', 'J', 'K', 'm', 's', 'u'}) {
        finals[static_cast<std::uint8_t>(final_byte)] = true;
    }
    return finals;
}
inline constexpr std::array<bool, 256> FINAL_BYTE = make_final_bytes();

// A screen's: every byte from 40h to 7Eh.
constexpr std::array<bool, 256> make_screen_final_bytes() {
    std::array<bool, 256> finals{};
    for (int byte = 0x40; byte <= 0x7E; ++byte) {
        finals[static_cast<std::size_t>(byte)] = true;
    }
    return finals;
}
inline constexpr std::array<bool, 256> SCREEN_FINAL_BYTE = make_screen_final_bytes();

// Whether the handler reads the bytes as a BBS terminal's screen.
template <class Handler>
concept ScreenHandler = Handler::SCREEN;

template <class Handler>
constexpr const std::array<ByteClass, 256>& byte_classes() {
    if constexpr (ScreenHandler<Handler>) {
        return SCREEN_BYTE_CLASS;
    } else {
        return BYTE_CLASS;
    }
}
template <class Handler>
constexpr const std::array<bool, 256>& final_bytes() {
    if constexpr (ScreenHandler<Handler>) {
        return SCREEN_FINAL_BYTE;
    } else {
        return FINAL_BYTE;
    }
}

// The first byte below 20h from p on, or end: sixteen bytes at a time where it can. Every byte
// the parser acts on lies below 20h, so all the bytes before it are text.
inline const std::uint8_t* find_byte_below_space(const std::uint8_t* p, const std::uint8_t* end) {
#if defined(__SSE2__)
    const __m128i highest_control = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // min(byte, 1Fh) == byte exactly where byte <= 1Fh, unsigned.
        const int below = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highest_control), bytes));
        if (below != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(below));
        }
        p += 16;
    }
#else
    constexpr std::uint64_t ONES = 0x0101010101010101u;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (((word - ONES * 0x20) & ~word & (ONES * 0x80)) != 0) {
            break;  // some byte is below 20h
        }
        p += 8;
    }
#endif
    while (p < end && *p >= 0x20) {
        ++p;
    }
    return p;
}

// The end of the run of text from p on: the bytes below 20h that are drawn as glyphs belong to it.
template <class Handler>
inline const std::uint8_t* text_run_end(const std::uint8_t* p, const std::uint8_t* end) {
    constexpr const std::array<ByteClass, 256>& classes = byte_classes<Handler>();
    for (;;) {
        p = find_byte_below_space(p, end);
        if (p == end || classes[*p] != ByteClass::text) {
            return p;
        }
        ++p;
    }
}

// The end of a run of NUL bytes, eight at a time where it can.
inline const std::uint8_t* skip_nul_run(const std::uint8_t* p, const std::uint8_t* end) {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word != 0) {
            break;
        }
        p += 8;
    }
    while (p < end && *p == 0x00) {
        ++p;
    }
    return p;
}

inline void start_sequence(AnsiParser& parser) {
    parser.parameters.fill(0);
    parser.parameter_number = 1;
    parser.subparameters = 0;
    parser.marker = 0;
    parser.intermediate = 0;
    parser.state = AnsiState::sequence;
}

// A byte of a sequence that is neither a digit nor a separator, for a screen: a final byte ends it,
// a marker or an intermediate byte is kept, a control byte acts, ESC begins a new escape. Returns
// whether the sequence has ended (the handler has had it, or it was given up).
template <class Handler>
bool screen_sequence_byte(AnsiParser& parser, std::uint8_t byte, Handler& handler) {
    if (SCREEN_FINAL_BYTE[byte]) {
        parser.state = AnsiState::text;
        handler.sequence(parser, byte);
        return true;
    }
    if (byte >= 0x3C && byte <= 0x3F) {
        if (parser.marker == 0 && parser.parameter_number == 1 && parser.parameters[0] == 0) {
            parser.marker = byte;
        }
    } else if (byte >= 0x20 && byte <= 0x2F) {
        parser.intermediate = byte;
    } else if (byte == ESCAPE) {
        parser.state = AnsiState::escape;
        return true;
    } else if (byte == 0x18) {
        parser.state = AnsiState::text;  // CAN gives the sequence up
        return true;
    } else if (SCREEN_BYTE_CLASS[byte] == ByteClass::control) {
        handler.execute(byte);
    }
    return false;
}

// The sequence state: parameters up to the final byte; returns where it stopped. The parameter
// being read is kept in a local and stored when the sequence ends or the stretch does.
template <class Handler>
const std::uint8_t* parse_sequence(AnsiParser& parser, const std::uint8_t* p, const std::uint8_t* end, Handler& handler) {
    const auto limit = static_cast<std::uint8_t>(parser.max_parameters());
    std::uint8_t number = parser.parameter_number;
    std::uint8_t value = number <= limit ? parser.parameters[number - 1] : 0;
    const auto store = [&] {
        if (number <= limit) {
            parser.parameters[number - 1] = value;
        }
        parser.parameter_number = number;
    };
    while (p < end) {
        const std::uint8_t byte = *p++;
        const auto digit = static_cast<std::uint8_t>(byte - '0');
        if (digit <= 9) {
            if constexpr (ScreenHandler<Handler>) {
                value = static_cast<std::uint8_t>(std::min(value * 10 + digit, 255));
            } else {
                value = static_cast<std::uint8_t>(value * 10 + digit);
            }
            continue;
        }
        if (byte == SEPARATOR || (byte == PART_SEPARATOR && parser.extended)) {
            if (number <= limit) {
                parser.parameters[number - 1] = value;
            }
            if (number <= limit) {
                ++number;
                if (byte == PART_SEPARATOR && number <= limit) {
                    parser.subparameters = static_cast<std::uint16_t>(parser.subparameters | 1U << (number - 1));
                }
            }
            value = 0;
            continue;
        }
        if constexpr (ScreenHandler<Handler>) {
            store();
            if (screen_sequence_byte(parser, byte, handler)) {
                return p;
            }
            continue;
        } else if (FINAL_BYTE[byte]) {
            store();
            parser.state = AnsiState::text;
            handler.sequence(parser, byte);
            return p;
        }
    }
    store();
    return p;
}

// Whether the handler acts on a sequence found in the memo by what it made of it before
// (`bool memoised(const SequenceMemo&, std::uint8_t final_byte)`, true where it did), without
// its parameters.
template <class Handler>
concept TakesMemoisedSequence = requires(Handler& handler, const SequenceMemo& slot) {
    { handler.memoised(slot, std::uint8_t{}) } -> std::same_as<bool>;
};

// Whether the handler draws a run of text itself (`const std::uint8_t* text(p, end)`: the run
// from p on, p[0] being text, and where it ends), finding its end as it draws.
template <class Handler>
concept DrawsText = requires(Handler& handler, const std::uint8_t* p) {
    { handler.text(p, p) } -> std::same_as<const std::uint8_t*>;
};

#if defined(__SSE2__)
// Bits of sixteen bytes, one a byte: those below 20h, and those that are digits or separators
// (the parameter bytes a memoised sequence holds).
[[gnu::always_inline]] inline unsigned bytes_below_space(__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes)));
}
[[gnu::always_inline]] inline unsigned parameter_bytes(__m128i bytes) {
    const __m128i digits = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits);
    const __m128i is_separator = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(SEPARATOR)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is_digit, is_separator)));
}

// The sequence whose parameter bytes, `length` (at most eight) digits and separators, start at p
// and are followed by a final byte: found in the memo by those bytes, or parsed and kept there.
// The eight bytes from p may be read. Returns past the final byte.
template <class Handler>
[[gnu::always_inline]] inline const std::uint8_t* memoised_sequence(AnsiParser& parser, const std::uint8_t* p,
                                                                   const std::uint8_t* end, unsigned length, Handler& handler) {
    std::uint64_t key;
    std::memcpy(&key, p, sizeof key);
    key = length == 8 ? key : key & ((std::uint64_t{1} << (8 * length)) - 1);
    SequenceMemo* const place = &parser.memo[2 * ((key * 0x9E3779B97F4A7C15u) >> 56)];
    const std::uint8_t final_byte = p[length];
    // The slot that holds the key, chosen without a branch: the second where the first does not.
    SequenceMemo* const found = place[0].key == key ? place : place + 1;
    if (found->key == key) {
        SequenceMemo& slot = *found;
        if constexpr (TakesMemoisedSequence<Handler>) {
            if (handler.memoised(slot, final_byte)) {
                return p + length + 1;  // the handler needed no parameters
            }
        }
        parser.parameters = slot.parameters;
        parser.parameter_number = slot.parameter_number;
        parser.subparameters = 0;
        if constexpr (ScreenHandler<Handler>) {
            parser.marker = 0;
            parser.intermediate = 0;
        }
        parser.state = AnsiState::text;
        parser.found = &slot;
        handler.sequence(parser, final_byte);
        parser.found = nullptr;
        return p + length + 1;
    }
    start_sequence(parser);
    const std::uint8_t* after = parse_sequence(parser, p, end, handler);
    // The newest key takes the first slot, the one there moves to the second.
    place[1] = place[0];
    SequenceMemo& slot = place[0];
    slot.key = key;
    slot.parameters = parser.parameters;
    slot.parameter_number = parser.parameter_number;
    slot.effect = 0;
    return after;
}

// A whole sequence in the stretch from p (just past ESC [) on, whose parameter bytes are at most
// eight digits and separators followed by a final byte: parsed once and then found in the memo.
// Returns past the final byte, or null where the sequence is not of that kind (it goes to the
// byte-at-a-time parser then).
template <class Handler>
const std::uint8_t* parse_memoised_sequence(AnsiParser& parser, const std::uint8_t* p, const std::uint8_t* end, Handler& handler) {
    if (end - p < 16) {
        return nullptr;
    }
    const unsigned bytes = parameter_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const auto length = static_cast<unsigned>(__builtin_ctz(~bytes));
    if (length > 8 || !final_bytes<Handler>()[p[length]]) {
        return nullptr;
    }
    return memoised_sequence(parser, p, end, length, handler);
}
#endif

// Whether the handler takes a carriage return and line feed together (the end of nearly every
// line of art) in one call.
template <class Handler>
concept TakesLineBreak = requires(Handler& handler) { handler.line_break(); };

// The text state over a stretch of bytes; returns where it stopped (at the end, after an ESC, or
// inside a sequence that the stretch ends in). A run of text ends at a byte below 20h that is not
// drawn, so the byte after a run is dispatched on directly, the likeliest first.
template <class Handler>
const std::uint8_t* parse_text(AnsiParser& parser, const std::uint8_t* p, const std::uint8_t* end, Handler& handler) {
    constexpr const std::array<ByteClass, 256>& classes = byte_classes<Handler>();
    while (p < end) {
        std::uint8_t byte = *p;
        if (byte >= 0x20 || classes[byte] == ByteClass::text) {
            if constexpr (DrawsText<Handler>) {
                p = handler.text(p, end);
            } else {
                const std::uint8_t* run_end = text_run_end<Handler>(p + 1, end);
                handler.print(p, static_cast<std::size_t>(run_end - p));
                p = run_end;
            }
            if (p == end) {
                break;
            }
            byte = *p;
        }
        if (byte == ESCAPE) {
            ++p;
            if (p == end || *p != OPEN_BRACKET) {
                parser.state = AnsiState::escape;
                return p;
            }
            // ESC [ inside the stretch: the sequence is read here, without a detour through the
            // state dispatch of parse_ansi.
#if defined(__SSE2__)
            if (const std::uint8_t* after = parse_memoised_sequence(parser, p + 1, end, handler)) {
                p = after;
                continue;
            }
#endif
            start_sequence(parser);
            p = parse_sequence(parser, p + 1, end, handler);
            if (parser.state != AnsiState::text) {
                return p;  // the stretch ends inside the sequence
            }
        } else if (byte == CARRIAGE_RETURN) {
            if constexpr (TakesLineBreak<Handler>) {
                if (end - p >= 2 && p[1] == LINE_FEED) {
                    handler.line_break();
                    p += 2;
                    continue;
                }
            }
            handler.execute(*p++);
        } else if (byte == 0x00) {
            p = skip_nul_run(p, end);  // sparse or padded files are full of it
        } else {
            handler.execute(*p++);
        }
    }
    return p;
}

// A screen's byte after an ESC: a sequence, a string, an escape with intermediate bytes or a plain
// one; ESC again starts anew and a control byte acts on the way.
template <class Handler>
void screen_escape_byte(AnsiParser& parser, std::uint8_t byte, Handler& handler) {
    switch (byte) {
    case OPEN_BRACKET:
        start_sequence(parser);
        return;
    case 'P':
    case ']':
    case 'X':
    case '^':
    case '_':
        parser.state = AnsiState::string;
        parser.string_kind = byte;
        parser.string_length = 0;
        return;
    case ESCAPE:
        return;
    default:
        break;
    }
    if (byte >= 0x20 && byte <= 0x2F) {
        parser.intermediate = byte;
        parser.state = AnsiState::escape_intermediate;
    } else if (byte >= 0x30 && byte <= 0x7E) {
        parser.state = AnsiState::text;
        handler.escape(byte);
    } else if (byte < 0x20) {
        if (SCREEN_BYTE_CLASS[byte] == ByteClass::control) {
            handler.execute(byte);
        }
    } else {
        parser.state = AnsiState::text;  // 7Fh-FFh: the ESC and the byte are dropped
    }
}

// A screen's string: skipped to its end, sixteen bytes at a time where it can (every byte that
// ends one lies below 20h). Returns where it stopped.
inline const std::uint8_t* skip_string(AnsiParser& parser, const std::uint8_t* p, const std::uint8_t* end) {
    while (p < end) {
        if (parser.state == AnsiState::palette) {
            const std::uint8_t byte = *p;
            const bool hex = (byte >= '0' && byte <= '9') || ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'f');
            if (!hex) {
                parser.state = AnsiState::text;  // a short entry: the byte after it is the file's
                return p;
            }
            ++p;
            if (++parser.string_length == ANSI_PALETTE_DIGITS) {
                parser.state = AnsiState::text;
                return p;
            }
            continue;
        }
        if (parser.state == AnsiState::string_escape) {
            if (*p == '\\') {
                parser.state = AnsiState::text;
                return p + 1;
            }
            parser.state = AnsiState::escape;  // the ESC ends the string and begins an escape
            return p;
        }
        if (parser.string_kind == ']' && parser.string_length == 0 && (*p == 'P' || *p == 'R')) {
            // ESC ] P and seven hex digits set a palette entry, ESC ] R resets the palette: no
            // terminator follows either.
            parser.state = *p == 'P' ? AnsiState::palette : AnsiState::text;
            return p + 1;
        }
        const std::size_t left = ANSI_STRING_LIMIT - parser.string_length;
        const std::uint8_t* stretch_end = static_cast<std::size_t>(end - p) > left ? p + left : end;
        const std::uint8_t* stop = p;
        for (;;) {
            stop = find_byte_below_space(stop, stretch_end);
            if (stop == stretch_end || *stop == ESCAPE || *stop == 0x18 || (*stop == 0x07 && parser.string_kind == ']')) {
                break;
            }
            ++stop;
        }
        parser.string_length += static_cast<std::uint32_t>(stop - p);
        p = stop;
        if (p == stretch_end) {
            if (parser.string_length >= ANSI_STRING_LIMIT) {
                parser.state = AnsiState::text;  // too long for a string: given up
                return p;
            }
            continue;
        }
        ++parser.string_length;
        const std::uint8_t byte = *p++;
        parser.state = byte == ESCAPE ? AnsiState::string_escape : AnsiState::text;
        if (parser.state == AnsiState::text) {
            return p;
        }
    }
    return p;
}

// The escape state: the byte after an ESC.
template <class Handler>
const std::uint8_t* parse_escape(AnsiParser& parser, const std::uint8_t* p, Handler& handler) {
    const std::uint8_t byte = *p++;
    if constexpr (ScreenHandler<Handler>) {
        screen_escape_byte(parser, byte, handler);
    } else if (byte == OPEN_BRACKET) {
        start_sequence(parser);
    } else {
        parser.state = AnsiState::text;
        handler.escape(byte);
    }
    return p;
}

// A screen's escape with intermediate bytes (ESC ( B, ESC # 8): consumed up to its final byte.
template <class Handler>
const std::uint8_t* parse_escape_intermediate(AnsiParser& parser, const std::uint8_t* p, Handler& handler) {
    const std::uint8_t byte = *p++;
    if (byte == ESCAPE) {
        parser.state = AnsiState::escape;
    } else if (byte >= 0x30 && byte <= 0x7E) {
        parser.state = AnsiState::text;
    } else if (byte < 0x20) {
        if (SCREEN_BYTE_CLASS[byte] == ByteClass::control) {
            handler.execute(byte);
        }
    } else if (byte > 0x7E) {
        parser.state = AnsiState::text;
    }
    return p;
}

}  // namespace ansi_parse

// Feeds count bytes to the parser, handing each event to the handler as it is found.
template <class Handler>
void parse_ansi(AnsiParser& parser, const std::uint8_t* bytes, std::size_t count, Handler& handler) {
    const std::uint8_t* p = bytes;
    const std::uint8_t* const end = bytes + count;
    while (p < end) {
        switch (parser.state) {
        case AnsiState::text:
            p = ansi_parse::parse_text(parser, p, end, handler);
            break;
        case AnsiState::escape:
            p = ansi_parse::parse_escape(parser, p, handler);
            break;
        case AnsiState::sequence:
            p = ansi_parse::parse_sequence(parser, p, end, handler);
            break;
        case AnsiState::escape_intermediate:
            p = ansi_parse::parse_escape_intermediate(parser, p, handler);
            break;
        case AnsiState::string:
        case AnsiState::string_escape:
        case AnsiState::palette:
            p = ansi_parse::skip_string(parser, p, end);
            break;
        }
    }
}
