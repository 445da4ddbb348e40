// The site's templates, style and script, built into packview from web/site/.
#pragma once
#include <string_view>

// The text of the file of web/site/ called `name` ("layout.html", "site.css", ...); empty for
// a name it does not hold.
std::string_view site_file_text(std::string_view name);
