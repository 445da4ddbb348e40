// The window as an X client sees it: keys sent as X key events go through SDL's own X11 keyboard
// translation, the picture is read from the X server with XGetImage, and the window manager's
// close request ends the program. No script: the test waits for each picture to appear.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <functional>

#include "window_test_support.h"

namespace {

using namespace window_test_support;

constexpr auto PICTURE_WAIT = std::chrono::seconds(30);
constexpr const char* TITLE = "packview";

// The pictures of a headless run's snapshots of SCRIPT, one a snap.
std::vector<Picture> headless_pictures(const std::string& script, int count) {
    TempDir shots;
    const test_support::RunResult run = test_support::run_packview(
        {"--headless", "--keys", script, "--snapshots", shots.path().string(), std::string(PACKVIEW_SOURCE_DIR) + "/samples"});
    std::vector<Picture> pictures;
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.json", i);
        pictures.push_back(snapshot_picture(test_support::read_snapshot(shots / name), 8));
    }
    return pictures;
}

// A window that went away between two requests is no reason to end the test program, which is
// what Xlib does by default on an error.
int note_x_error(Display*, XErrorEvent*) { return 0; }

// SDL may create its window anew when it sets up the renderer, so each request looks the window
// up by its title again.
class X11Client {
public:
    explicit X11Client(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        XSetErrorHandler(note_x_error);
    }
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;
    ~X11Client() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    bool connected() const { return display_ != nullptr; }

    // The viewable top-level window named `title`, waited for; 0 when none appears.
    Window wait_for_window(const std::string& title) {
        const auto deadline = std::chrono::steady_clock::now() + PICTURE_WAIT;
        while (std::chrono::steady_clock::now() < deadline) {
            const Window found = find_window(title);
            if (found != 0) {
                return found;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    Window find_window(const std::string& title) {
        {
            Window root_return = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            Window found = 0;
            if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count) != 0) {
                for (unsigned i = 0; i < count && found == 0; ++i) {
                    char* name = nullptr;
                    XWindowAttributes attributes;
                    if (XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
                        if (title == name && XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                            attributes.map_state == IsViewable) {
                            found = children[i];
                        }
                        XFree(name);
                    }
                }
                XFree(children);
            }
            return found;
        }
    }

    // What the X server holds of the window's pixels.
    Picture screenshot(Window window) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, window, &attributes) == 0) {
            return {};
        }
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return {};
        }
        Picture shot;
        shot.width = attributes.width;
        shot.height = attributes.height;
        shot.rgb.reserve(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 3);
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                shot.rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
                shot.rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
                shot.rgb.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
            }
        }
        XDestroyImage(image);
        return shot;
    }

    // Waits until the window shows `expected` (and is `size` when that is given); the differing
    // pixels of the last look.
    long wait_for_picture(const Picture& expected, PixelSize size = {}) {
        long differing = -1;
        const auto deadline = std::chrono::steady_clock::now() + PICTURE_WAIT;
        while (std::chrono::steady_clock::now() < deadline) {
            const Window window = find_window(TITLE);
            const Picture shot = window != 0 ? screenshot(window) : Picture{};
            const bool sized = size.width == 0 || (shot.width == size.width && shot.height == size.height);
            differing = shot.width > 0 && sized ? differing_pixels(shot, expected) : -1;
            if (differing == 0) {
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return differing;
    }

    // A key pressed and let go, with `modifier` (XK_Shift_L, XK_Control_L, or 0) held down around
    // it, as a keyboard sends them: SDL follows the modifier keys themselves.
    void type(KeySym key, KeySym modifier = 0) {
        const Window window = find_window(TITLE);
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        const unsigned state = modifier == XK_Shift_L ? ShiftMask : modifier == XK_Control_L ? ControlMask : 0;
        if (modifier != 0) {
            send_key(window, KeyPress, modifier, 0);
        }
        send_key(window, KeyPress, key, state);
        send_key(window, KeyRelease, key, state);
        if (modifier != 0) {
            send_key(window, KeyRelease, modifier, state);
        }
        XFlush(display_);
    }

    // The window made `width` x `height`, as a window manager does when the user drags its edge.
    void resize(int width, int height) {
        XResizeWindow(display_, find_window(TITLE), static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(display_);
    }

    // What a window manager sends when the user closes the window.
    void request_close() {
        const Window window = find_window(TITLE);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

private:
    void send_key(Window window, int type, KeySym key, unsigned state) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display_;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display_);
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.state = state;
        event.xkey.keycode = XKeysymToKeycode(display_, key);
        XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }

    Display* display_;
};

class WindowX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!program_on_path("Xvfb")) {
            GTEST_SKIP() << "skipped: no Xvfb (Debian xvfb; ./dev test installs it)";
        }
        ASSERT_FALSE(x_.display().empty()) << "Xvfb did not start";
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment_ = {"SDL_VIDEODRIVER=x11", "DISPLAY=" + x_.display(),
                        std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0"};
    }

    VirtualXServer x_;
    std::vector<std::string> environment_;
};

// Down, Page Down, then G (Shift+g, which shares Home's scan code), each seen in the window before
// the next; a resize; then the window manager's close.
TEST_F(WindowX11Test, XKeysMoveTheMenuAndCloseEndsAsEscape) {
    const std::vector<Picture> expected = headless_pictures("snap down snap pgdn snap key:G snap", 4);
    const test_support::RunResult quit = test_support::run_packview({"--headless", "--keys", "esc", std::string(PACKVIEW_SOURCE_DIR) + "/samples"});

    PackviewProcess process({"--window", std::string(PACKVIEW_SOURCE_DIR) + "/samples"}, environment_);
    X11Client client(x_.display());
    ASSERT_TRUE(client.connected());
    ASSERT_NE(client.wait_for_window(TITLE), 0u) << "no window appeared";

    EXPECT_EQ(client.wait_for_picture(expected[0]), 0) << "the settled menu";
    client.type(XK_Down);
    EXPECT_EQ(client.wait_for_picture(expected[1]), 0) << "after Down";
    client.type(XK_Next);
    EXPECT_EQ(client.wait_for_picture(expected[2]), 0) << "after Page Down";
    client.type(XK_g, XK_Shift_L);
    EXPECT_EQ(client.wait_for_picture(expected[3]), 0) << "after Shift+G";
    // Resized, the window shows the picture at the largest whole scale that fits, black around it.
    client.resize(1000, 700);
    EXPECT_EQ(client.wait_for_picture(expected[3], {1000, 700}), 0) << "resized to 1000x700";
    client.request_close();
    const WindowRun run = process.wait();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, quit.out);
}

TEST_F(WindowX11Test, CtrlCFromXStopsWith255) {
    const std::vector<Picture> expected = headless_pictures("snap", 1);
    PackviewProcess process({"--window", std::string(PACKVIEW_SOURCE_DIR) + "/samples"}, environment_);
    X11Client client(x_.display());
    ASSERT_TRUE(client.connected());
    ASSERT_NE(client.wait_for_window(TITLE), 0u) << "no window appeared";
    EXPECT_EQ(client.wait_for_picture(expected[0]), 0);
    client.type(XK_c, XK_Control_L);
    const WindowRun run = process.wait();
    EXPECT_EQ(run.status, 255) << run.err;
    EXPECT_EQ(run.out, "^C\n");
}

}  // namespace
