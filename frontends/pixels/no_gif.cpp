// A build without giflib (PACKVIEW_GIF=OFF, and the WebAssembly build): no GIF is written.
#include "frontends/pixels/gif_image.h"

namespace {
constexpr const char* NO_GIF = "this packview is built without GIF";
}

bool gif_supported() { return false; }

struct AnimatedGif::State {};

AnimatedGif::AnimatedGif(int, int, const AttributePalette&, bool) {}
AnimatedGif::~AnimatedGif() = default;

bool AnimatedGif::add_frame(const std::uint8_t*, int) { return false; }

std::optional<std::string> AnimatedGif::finish(std::string& error) {
    error = NO_GIF;
    return std::nullopt;
}
