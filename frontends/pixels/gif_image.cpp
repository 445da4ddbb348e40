#include "frontends/pixels/gif_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "frontends/pixels/gif_library.h"

namespace {

constexpr int GIF_COLOUR_BITS = 4;  // 16 colours
constexpr int GIF_MAX_DELAY = 65535;

int append_bytes(GifFileType* gif, const GifByteType* bytes, int count) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    return count;
}

}  // namespace

bool gif_supported() { return true; }

struct AnimatedGif::State {
    const GifLibrary* gif = nullptr;
    GifFileType* file = nullptr;
    std::string bytes;
    std::string error;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> previous;  // the frame before, once one has come
    int frames = 0;

    bool fail(const std::string& what) {
        if (error.empty()) {
            error = what + (gif != nullptr && file != nullptr ? std::string(": ") + gif->GifErrorString(file->Error) : "");
        }
        return false;
    }
};

AnimatedGif::AnimatedGif(int width, int height, const AttributePalette& palette, bool loop) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.width = width;
    s.height = height;
    s.gif = gif_library(s.error);
    if (s.gif == nullptr) {
        return;
    }
    int error = 0;
    s.file = s.gif->EGifOpen(&s.bytes, append_bytes, &error);
    if (s.file == nullptr) {
        s.error = std::string("giflib cannot begin a file: ") + s.gif->GifErrorString(error);
        return;
    }
    std::array<GifColorType, ATTRIBUTE_COLOURS> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
    }
    ColorMapObject* map = s.gif->GifMakeMapObject(ATTRIBUTE_COLOURS, colours.data());
    s.gif->EGifSetGifVersion(s.file, true);
    const bool described = map != nullptr && s.gif->EGifPutScreenDesc(s.file, width, height, GIF_COLOUR_BITS, 0, map) == GIF_OK;
    if (map != nullptr) {
        s.gif->GifFreeMapObject(map);
    }
    if (!described) {
        s.fail("giflib cannot describe the screen");
        return;
    }
    if (loop) {
        // The application extension by which viewers play an animation over and over.
        static constexpr GifByteType NAME[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static constexpr GifByteType FOREVER[] = {1, 0, 0};
        if (s.gif->EGifPutExtensionLeader(s.file, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
            s.gif->EGifPutExtensionBlock(s.file, sizeof NAME, NAME) != GIF_OK ||
            s.gif->EGifPutExtensionBlock(s.file, sizeof FOREVER, FOREVER) != GIF_OK ||
            s.gif->EGifPutExtensionTrailer(s.file) != GIF_OK) {
            s.fail("giflib cannot write the loop");
        }
    }
}

AnimatedGif::~AnimatedGif() {
    if (state_->file != nullptr) {
        int error = 0;
        state_->gif->EGifCloseFile(state_->file, &error);
    }
}

bool AnimatedGif::add_frame(const std::uint8_t* colours, int centiseconds) {
    State& s = *state_;
    if (s.file == nullptr || !s.error.empty()) {
        return false;
    }
    const auto width = static_cast<std::size_t>(s.width);
    // The rectangle of the pixels that changed; the whole picture for the first frame. A frame
    // like the one before keeps a pixel of it, for a frame must hold one.
    int top = 0;
    int bottom = s.height - 1;
    int left = 0;
    int right = s.width - 1;
    if (!s.previous.empty()) {
        top = s.height;
        bottom = -1;
        left = s.width;
        right = -1;
        for (int y = 0; y < s.height; ++y) {
            const std::uint8_t* now = colours + static_cast<std::size_t>(y) * width;
            const std::uint8_t* before = s.previous.data() + static_cast<std::size_t>(y) * width;
            if (std::memcmp(now, before, width) == 0) {
                continue;
            }
            top = std::min(top, y);
            bottom = y;
            int x = 0;
            while (now[x] == before[x]) {
                ++x;
            }
            left = std::min(left, x);
            int last = s.width - 1;
            while (now[last] == before[last]) {
                --last;
            }
            right = std::max(right, last);
        }
        if (bottom < 0) {
            top = bottom = left = right = 0;
        }
    } else {
        s.previous.resize(width * static_cast<std::size_t>(s.height));
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(centiseconds, 0, GIF_MAX_DELAY);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const auto length = static_cast<int>(s.gif->EGifGCBToExtension(&control, extension));
    if (s.gif->EGifPutExtension(s.file, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_OK) {
        return s.fail("giflib cannot write a frame's delay");
    }
    const int frame_width = right - left + 1;
    if (s.gif->EGifPutImageDesc(s.file, left, top, frame_width, bottom - top + 1, false, nullptr) != GIF_OK) {
        return s.fail("giflib cannot begin a frame");
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame_width));
    for (int y = top; y <= bottom; ++y) {
        std::memcpy(line.data(), colours + static_cast<std::size_t>(y) * width + static_cast<std::size_t>(left), line.size());
        if (s.gif->EGifPutLine(s.file, line.data(), frame_width) != GIF_OK) {
            return s.fail("giflib cannot write a frame");
        }
    }
    std::memcpy(s.previous.data(), colours, s.previous.size());
    ++s.frames;
    return true;
}

std::optional<std::string> AnimatedGif::finish(std::string& error) {
    State& s = *state_;
    if (s.file == nullptr || !s.error.empty() || s.frames == 0) {
        error = s.error.empty() ? "no frame" : s.error;
        return std::nullopt;
    }
    int code = 0;
    const int closed = s.gif->EGifCloseFile(s.file, &code);
    s.file = nullptr;
    if (closed != GIF_OK) {
        error = std::string("giflib cannot end the file: ") + s.gif->GifErrorString(code);
        return std::nullopt;
    }
    return std::move(s.bytes);
}
