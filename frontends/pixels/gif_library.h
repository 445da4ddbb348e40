// giflib, loaded the first time an animation is written, as libpng is for pictures: most runs of
// packview write none.
#pragma once
#include <gif_lib.h>

#include <string>

// The functions of giflib that the GIF writer calls.
#define PACKVIEW_GIF_FUNCTIONS(X) \
    X(EGifOpen)                   \
    X(EGifSetGifVersion)          \
    X(EGifPutScreenDesc)          \
    X(EGifPutExtension)           \
    X(EGifPutExtensionLeader)     \
    X(EGifPutExtensionBlock)      \
    X(EGifPutExtensionTrailer)    \
    X(EGifPutImageDesc)           \
    X(EGifPutLine)                \
    X(EGifCloseFile)              \
    X(EGifGCBToExtension)         \
    X(GifMakeMapObject)           \
    X(GifFreeMapObject)           \
    X(GifErrorString)

struct GifLibrary {
#define PACKVIEW_GIF_POINTER(name) decltype(&::name) name = nullptr;
    PACKVIEW_GIF_FUNCTIONS(PACKVIEW_GIF_POINTER)
#undef PACKVIEW_GIF_POINTER
};

// The library, loaded on the first call (from any thread); null with reason set when it cannot be
// loaded.
const GifLibrary* gif_library(std::string& reason);
