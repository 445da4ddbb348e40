// The wildcards of --match: which files of the pack they choose.
#pragma once
#include <string_view>

// Whether one of the comma-separated patterns ("*.ANS,night*", "group1/*") matches the file's
// long name (or its path in the pack, given as the long name) or its 8.3 alias, case ignored: '*' matches any run of characters (dots too), '?' any one, and
// every other character, '~' among them, only itself. As in DOS, a pattern that ends in ".*"
// also matches a name without an extension, so "*.*" is every file.
bool patterns_choose(std::string_view patterns, std::string_view long_name, std::string_view alias);
