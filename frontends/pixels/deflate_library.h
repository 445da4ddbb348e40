// libdeflate, loaded the first time a picture is compressed with it, as libpng is: a start that
// writes no picture loads neither.
#pragma once
#include <libdeflate.h>

#include <string>

// The functions of libdeflate that the PNG writer calls: its checksums (SIMD where the
// processor has it).
#define PACKVIEW_DEFLATE_FUNCTIONS(X) \
    X(libdeflate_adler32)             \
    X(libdeflate_crc32)

struct DeflateLibrary {
#define PACKVIEW_DEFLATE_POINTER(name) decltype(&::name) name = nullptr;
    PACKVIEW_DEFLATE_FUNCTIONS(PACKVIEW_DEFLATE_POINTER)
#undef PACKVIEW_DEFLATE_POINTER
};

// The library, loaded on the first call (from any thread); null with reason set when it cannot be
// loaded.
const DeflateLibrary* deflate_library(std::string& reason);
