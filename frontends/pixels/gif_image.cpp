#include "frontends/pixels/gif_image.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int GIF_COLOUR_BITS = 4;  // 16 colours
constexpr int GIF_COLOURS = 1 << GIF_COLOUR_BITS;
constexpr int GIF_MAX_DELAY = 65535;
constexpr int LZW_MAX_BITS = 12;
constexpr int LZW_CODES = 1 << LZW_MAX_BITS;
constexpr std::size_t SUB_BLOCK_BYTES = 255;

void put_byte(std::string& out, int value) { out.push_back(static_cast<char>(value & 0xFF)); }

void put_word(std::string& out, int value) {
    put_byte(out, value);
    put_byte(out, value >> 8);
}

// Codes of varying width, least significant bit first, into sub-blocks of at most 255 bytes.
class CodeWriter {
public:
    explicit CodeWriter(std::string& out) : out_(out) {}

    void put(int code, int width) {
        bits_ |= static_cast<std::uint32_t>(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            block_.push_back(static_cast<char>(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
            if (block_.size() == SUB_BLOCK_BYTES) {
                flush_block();
            }
        }
    }

    // The last bits, the last block and the empty block after it.
    void end() {
        if (count_ > 0) {
            block_.push_back(static_cast<char>(bits_ & 0xFF));
            bits_ = 0;
            count_ = 0;
        }
        flush_block();
        put_byte(out_, 0);
    }

private:
    void flush_block() {
        if (!block_.empty()) {
            put_byte(out_, static_cast<int>(block_.size()));
            out_ += block_;
            block_.clear();
        }
    }

    std::string& out_;
    std::string block_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

}  // namespace

void append_gif_pixels(std::string& out, const std::vector<std::uint8_t>& pixels) {
    constexpr int CLEAR = GIF_COLOURS;
    constexpr int END = CLEAR + 1;
    constexpr int FIRST_FREE = CLEAR + 2;
    put_byte(out, GIF_COLOUR_BITS);
    CodeWriter writer(out);
    // The string table as a tree: child[code * 16 + colour] is the code of the string `code`
    // stands for followed by `colour`, 0 for none yet (no string's code is 0 but colour 0's).
    std::vector<std::uint16_t> child(static_cast<std::size_t>(LZW_CODES) * GIF_COLOURS);
    int width = GIF_COLOUR_BITS + 1;
    int next = FIRST_FREE;
    writer.put(CLEAR, width);
    if (pixels.empty()) {
        writer.put(END, width);
        writer.end();
        return;
    }
    int current = pixels[0] & 0x0F;
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        const int colour = pixels[i] & 0x0F;
        std::uint16_t& longer = child[static_cast<std::size_t>(current) * GIF_COLOURS + static_cast<std::size_t>(colour)];
        if (longer != 0) {
            current = longer;
            continue;
        }
        writer.put(current, width);
        longer = static_cast<std::uint16_t>(next++);
        // A reader learns each string a code late, so it widens its codes when the table holds
        // one more than it has read: the same moment, counted from this side.
        if (next > (1 << width) && width < LZW_MAX_BITS) {
            ++width;
        }
        if (next == LZW_CODES) {
            writer.put(CLEAR, width);
            std::fill(child.begin(), child.end(), 0);
            width = GIF_COLOUR_BITS + 1;
            next = FIRST_FREE;
        }
        current = colour;
    }
    writer.put(current, width);
    // The reader adds a string after the last code as after any other, and may widen for it.
    if (next + 1 > (1 << width) && width < LZW_MAX_BITS) {
        ++width;
    }
    writer.put(END, width);
    writer.end();
}

AnimatedGif::AnimatedGif(int width, int height, const AttributePalette& palette, bool loop) : width_(width), height_(height) {
    bytes_ = "GIF89a";
    put_word(bytes_, width);
    put_word(bytes_, height);
    // A global table of 16 colours, 4 bits of colour resolution, no background, square pixels.
    put_byte(bytes_, 0x80 | ((GIF_COLOUR_BITS - 1) << 4) | (GIF_COLOUR_BITS - 1));
    put_byte(bytes_, 0);
    put_byte(bytes_, 0);
    for (std::size_t i = 0; i < GIF_COLOURS; ++i) {
        for (const std::uint8_t component : palette[i]) {
            put_byte(bytes_, component);
        }
    }
    if (loop) {
        // The application extension by which viewers play an animation over and over.
        bytes_ += "\x21\xFF\x0B" "NETSCAPE2.0";
        bytes_ += std::string("\x03\x01\x00\x00\x00", 5);
    }
}

bool AnimatedGif::add_frame(const std::uint8_t* colours, int centiseconds) {
    if (finished_) {
        return false;
    }
    const auto width = static_cast<std::size_t>(width_);
    // The rectangle of the pixels that changed; the whole picture for the first frame. A frame
    // like the one before keeps a pixel of it, for a frame must hold one.
    int top = 0;
    int bottom = height_ - 1;
    int left = 0;
    int right = width_ - 1;
    if (!previous_.empty()) {
        top = height_;
        bottom = -1;
        left = width_;
        right = -1;
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* now = colours + static_cast<std::size_t>(y) * width;
            const std::uint8_t* before = previous_.data() + static_cast<std::size_t>(y) * width;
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
            int last = width_ - 1;
            while (now[last] == before[last]) {
                --last;
            }
            right = std::max(right, last);
        }
        if (bottom < 0) {
            top = bottom = left = right = 0;
        }
    } else {
        previous_.resize(width * static_cast<std::size_t>(height_));
    }
    // The graphic control extension: kept in place for the next frame, the delay, no transparency.
    bytes_ += "\x21\xF9\x04";
    put_byte(bytes_, 1 << 2);
    put_word(bytes_, std::clamp(centiseconds, 0, GIF_MAX_DELAY));
    put_byte(bytes_, 0xFF);  // the transparent colour's number, unused
    put_byte(bytes_, 0);
    const int frame_width = right - left + 1;
    const int frame_height = bottom - top + 1;
    put_byte(bytes_, 0x2C);
    put_word(bytes_, left);
    put_word(bytes_, top);
    put_word(bytes_, frame_width);
    put_word(bytes_, frame_height);
    put_byte(bytes_, 0);  // no table of its own, not interlaced
    std::vector<std::uint8_t> rectangle;
    rectangle.reserve(static_cast<std::size_t>(frame_width) * static_cast<std::size_t>(frame_height));
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* line = colours + static_cast<std::size_t>(y) * width + static_cast<std::size_t>(left);
        rectangle.insert(rectangle.end(), line, line + frame_width);
    }
    append_gif_pixels(bytes_, rectangle);
    std::memcpy(previous_.data(), colours, previous_.size());
    ++frames_;
    return true;
}

std::optional<std::string> AnimatedGif::finish(std::string& error) {
    if (frames_ == 0 || finished_) {
        error = "no frame";
        return std::nullopt;
    }
    finished_ = true;
    put_byte(bytes_, 0x3B);
    return std::move(bytes_);
}
