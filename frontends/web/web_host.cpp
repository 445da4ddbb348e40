#include "frontends/web/web_host.h"

#include <emscripten.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "frontends/pixels/vga_pixels.h"
#include "frontends/web/extracted_archive_source.h"
#include "frontends/web/web_keys.h"
#include "core/screen_cell.h"
#include "machine/keyboard.h"
#include "machine/machine.h"

namespace {

// A key in the page's queue: a keystroke word, or the break.
constexpr int QUEUED_BREAK = 0x10000;
constexpr int QUEUE_EMPTY = -1;

constexpr int RGBA_BYTES = 4;

std::size_t picture_bytes(int dots, int bytes_per_pixel) {
    return static_cast<std::size_t>(text_pixel_width(dots)) * static_cast<std::size_t>(text_pixel_height(SCREEN_ROWS)) *
           static_cast<std::size_t>(bytes_per_pixel);
}

// Waits shorter than this are not worth a round through the browser's event loop.
constexpr double SHORTEST_WAIT_MS = 1.0;

}  // namespace

// The page's side of the host.
EM_JS(int, web_take_key, (), { return Module.packviewPage.takeKey(); });
EM_ASYNC_JS(void, web_wait_for_key, (double milliseconds), { await Module.packviewPage.waitForKey(milliseconds); });
EM_ASYNC_JS(void, web_sleep, (double milliseconds), { await Module.packviewPage.sleep(milliseconds); });
EM_JS(int, web_hold_asked, (), { return Module.packviewPage.holdAsked() ? 1 : 0; });
EM_ASYNC_JS(void, web_hold, (), { await Module.packviewPage.hold(); });
EM_JS(void, web_put_image, (const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
    Module.packviewPage.putImage(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, x, y, w, h);
});
EM_JS(void, web_ask_for_paint, (WebHost* host), { Module.packviewPage.askForPaint(host); });

std::uint64_t WebWallClock::now_us() { return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0); }

void WebWallClock::sleep_us(std::uint64_t microseconds) {
    const double milliseconds = static_cast<double>(microseconds) / 1000.0;
    if (milliseconds >= SHORTEST_WAIT_MS) {
        web_sleep(milliseconds);
    }
}

WebHost::WebHost(Machine& machine, int dots_per_column)
    : machine_(machine),
      dots_(dots_per_column),
      rgb_(new std::uint8_t[picture_bytes(dots_, RGB_BYTES)]),
      rgba_(new std::uint8_t[picture_bytes(dots_, RGBA_BYTES)]) {
    // Opaque: the alpha bytes stay 0xFF, the colours are written over at each paint. (A memset,
    // where filling a vector goes a byte at a time in this build.)
    std::memset(rgba_.get(), 0xFF, picture_bytes(dots_, RGBA_BYTES));
}

void WebHost::present(const DisplayFrame& frame) {
    if (!paint_pending_ && painted_.damage(frame).none()) {
        return;
    }
    shown_.take(frame);
    if (!paint_pending_) {
        paint_pending_ = true;
        web_ask_for_paint(this);
    }
}

void WebHost::paint() {
    if (!paint_pending_) {
        return;
    }
    paint_pending_ = false;
    draw(shown_.frame());
}

void WebHost::show_now(const DisplayFrame& frame) {
    shown_.take(frame);
    paint_pending_ = false;
    draw(shown_.frame());
}

void WebHost::draw(const DisplayFrame& frame) {
    const FrameDamage damage = painted_.damage(frame);
    painted_.remember(frame);
    const int width = text_pixel_width(dots_);
    const std::size_t pitch = static_cast<std::size_t>(width) * RGB_BYTES;
    if (damage.whole) {
        draw_display_frame(frame, dots_, rgb_.get(), pitch);
        put(0, 0, width, text_pixel_height(SCREEN_ROWS));
        return;
    }
    for (const CellSpan& span : damage.spans) {
        draw_display_cells(frame, dots_, rgb_.get(), pitch, span.row, span.first_column, span.last_column);
        put((span.first_column - 1) * dots_, (span.row - 1) * PIXEL_CELL_HEIGHT,
            (span.last_column - span.first_column + 1) * dots_, PIXEL_CELL_HEIGHT);
    }
}

void WebHost::put(int x, int y, int width, int height) {
    const auto picture_width = static_cast<std::size_t>(text_pixel_width(dots_));
    for (int row = y; row < y + height; ++row) {
        const std::size_t first = static_cast<std::size_t>(row) * picture_width + static_cast<std::size_t>(x);
        const std::uint8_t* from = rgb_.get() + first * RGB_BYTES;
        std::uint8_t* to = rgba_.get() + first * RGBA_BYTES;
        for (int column = 0; column < width; ++column, from += RGB_BYTES, to += RGBA_BYTES) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    web_put_image(rgba_.get(), text_pixel_width(dots_), text_pixel_height(SCREEN_ROWS), x, y, width, height);
}

int WebHost::deliver_keys() {
    int delivered = 0;
    for (int queued = web_take_key(); queued != QUEUE_EMPTY; queued = web_take_key()) {
        if (queued == QUEUED_BREAK) {
            machine_.bios_ctrl_break();
        } else {
            machine_.bios_store_keystroke(static_cast<std::uint16_t>(queued));  // a full ring drops it
        }
        ++delivered;
    }
    return delivered;
}

void WebHost::idle(std::uint64_t max_wait_us) {
    if (first_idle_) {
        const std::function<void()> work = std::move(first_idle_);
        first_idle_ = nullptr;
        work();
    }
    if (deliver_keys() > 0) {
        return;
    }
    if (web_hold_asked() != 0) {
        show_now(machine_.current_display_frame());
        web_hold();
        if (deliver_keys() > 0) {
            return;
        }
    }
    const double milliseconds = static_cast<double>(max_wait_us) / 1000.0;
    if (milliseconds >= SHORTEST_WAIT_MS) {
        web_wait_for_key(milliseconds);
    }
    deliver_keys();
}

// What the page calls.
extern "C" {

// A key press of the page: the keystroke word, QUEUED_BREAK, or QUEUE_EMPTY for a key the
// program does not take (the browser keeps it).
EMSCRIPTEN_KEEPALIVE int packview_web_key(const char* key, int ctrl, int alt, int meta) {
    const WebKey mapped = key_for_web_key(key, WebModifiers{ctrl != 0, alt != 0, meta != 0});
    switch (mapped.kind) {
    case WebKey::Kind::keystroke: return mapped.word;
    case WebKey::Kind::ctrl_break: return QUEUED_BREAK;
    case WebKey::Kind::none: return QUEUE_EMPTY;
    }
    return QUEUE_EMPTY;
}

EMSCRIPTEN_KEEPALIVE void packview_web_paint(WebHost* host) { host->paint(); }

// The most bytes a pack may bring into the page: its files, or what its archive expands to.
EMSCRIPTEN_KEEPALIVE double packview_web_pack_bytes_max() { return static_cast<double>(WEB_PACK_BYTES_MAX); }

}  // extern "C"
