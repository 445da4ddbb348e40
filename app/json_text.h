// JSON text written directly, in the layout of a two-space indented dump: for the outputs that
// write a fixed shape of record (--list --json), without a document tree in memory.
#pragma once
#include <string>
#include <string_view>

// `text` as a JSON string, quotes included: '"', '\\' and control characters escaped (\b \t \n
// \f \r, else \u00XX), other bytes as they are; bytes that are not UTF-8 become U+FFFD, one for
// each ill-formed sequence as far as it went (a byte that breaks a sequence starts the next).
void append_json_string(std::string& out, std::string_view text);
