#include "app/printable_text.h"

#include <cstddef>
#include <cstdint>

#include "frontends/common/cp437.h"

namespace {

// The length of the UTF-8 sequence a lead byte begins; 0 for a byte that begins none.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    return (lead & 0xF8) == 0xF0 ? 4 : 0;
}

// The controls of bidirectional text that override or isolate a direction (U+202A to U+202E,
// U+2066 to U+2069): shown, they reorder what follows on the line, so that a name could show as
// another name.
bool is_direction_control(char32_t code) {
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

bool shown_as_itself(char32_t code) {
    return code >= 0x20 && !(code >= 0x7F && code < 0xA0) && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
           !is_direction_control(code);
}

}  // namespace

std::string printable_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequence_length(lead);
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        const bool shortest = length <= 1 || (length == 2 && code >= 0x80) || (length == 3 && code >= 0x800) ||
                              (length == 4 && code >= 0x10000);
        if (!valid || !shortest) {
            out += '?';  // a byte that is no UTF-8
            ++i;
            continue;
        }
        if (!shown_as_itself(code)) {
            out += '?';  // a control character, one '?' however many bytes it takes
            i += length;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

std::string cp437_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        out += cp437_utf8(static_cast<std::uint8_t>(c));
    }
    return out;
}
