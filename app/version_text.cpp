#include "app/version_text.h"

#include "core/sauce_fonts.h"

// The build defines PACKVIEW_HAVE_ARCHIVES, PACKVIEW_HAVE_PNG and PACKVIEW_HAVE_WINDOW for this
// file when the library behind the feature is found and linked (see the feature flags in
// CMakeLists.txt).
namespace {

#ifdef PACKVIEW_HAVE_ARCHIVES
constexpr bool HAVE_ARCHIVES = true;
#else
constexpr bool HAVE_ARCHIVES = false;
#endif
#ifdef PACKVIEW_HAVE_PNG
constexpr bool HAVE_PNG = true;
#else
constexpr bool HAVE_PNG = false;
#endif
#ifdef PACKVIEW_HAVE_WINDOW
constexpr bool HAVE_WINDOW = true;
#else
constexpr bool HAVE_WINDOW = false;
#endif

std::string feature(bool built_in, const char* name) {
    return std::string(" ") + (built_in ? '+' : '-') + name;
}

}  // namespace

std::string version_text() {
    return "packview " PACKVIEW_VERSION "\nfeatures:" + feature(HAVE_ARCHIVES, "archives") + feature(HAVE_PNG, "png") +
           feature(HAVE_WINDOW, "window") + "\n";
}

std::string font_listing_text() {
    std::string text;
    for (const std::string& line : font_listing()) {
        text += line + "\n";
    }
    return text;
}
