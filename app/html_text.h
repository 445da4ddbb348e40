// Text put into HTML pages and their links: every character that could end an attribute, open a
// tag or an entity escaped, every byte of a path that is not plainly safe in a URL encoded.
#pragma once
#include <string>
#include <string_view>

// `text` (UTF-8) as HTML element text or a quoted attribute's value: & < > " ' as entities.
std::string html_escaped(std::string_view text);

// A relative path of plain folder names as a URL's path: each part percent-encoded (everything
// but letters, digits and - . _ ~), the slashes between them kept. "a b/c&d.ANS" ->
// "a%20b/c%26d.ANS"; "?", "#", "%", "\\" and ":" are encoded, so that no name becomes a query,
// a fragment or a scheme.
std::string url_path(std::string_view path);
