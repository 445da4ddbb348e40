// libpng, loaded the first time a picture is written. Linked in, it and zlib would be loaded and
// relocated at every start of packview, which writes no picture in most of its runs.
#pragma once
#include <png.h>

#include <string>

// The functions of libpng that the PNG writer calls.
#define PACKVIEW_PNG_FUNCTIONS(X)   \
    X(png_create_info_struct)       \
    X(png_create_write_struct)      \
    X(png_destroy_write_struct)     \
    X(png_get_error_ptr)            \
    X(png_get_io_ptr)               \
    X(png_longjmp)                  \
    X(png_set_IHDR)                 \
    X(png_set_PLTE)                 \
    X(png_set_filter)               \
    X(png_set_longjmp_fn)           \
    X(png_set_user_limits)          \
    X(png_set_write_fn)             \
    X(png_write_end)                \
    X(png_write_info)               \
    X(png_write_row)

struct PngLibrary {
#define PACKVIEW_PNG_POINTER(name) decltype(&::name) name = nullptr;
    PACKVIEW_PNG_FUNCTIONS(PACKVIEW_PNG_POINTER)
#undef PACKVIEW_PNG_POINTER
};

// The library, loaded on the first call (from any thread); null with reason set when it cannot be
// loaded.
const PngLibrary* png_library(std::string& reason);
