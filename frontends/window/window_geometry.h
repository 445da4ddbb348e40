// Where the emulated picture goes in the window: its size at scale 1, the integer scale that fits
// the screen, and the letterboxed place in a window of any size.
#pragma once

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The VGA's text-mode picture: 80 columns of 8 or 9 dots, 25 rows of 16 scan lines.
PixelSize text_mode_picture(int dots_per_column);

// The picture as shown at scale 1: its pixels as they are, or stretched to the 4:3 of a CRT
// (640x480 for 640x400, 720x540 for 720x400).
PixelSize shown_size(PixelSize picture, bool crt_aspect);

// The largest whole scale at which `shown` fits in `available` (the screen's usable area); 1 when
// even scale 1 is larger.
int fitting_scale(PixelSize shown, PixelSize available);

// Where the picture goes in a window of `window` pixels: the largest whole multiple of `shown`
// that fits, centred, black around it; in a window smaller than `shown`, the largest size of the
// same aspect that fits.
Placement letterbox(PixelSize shown, PixelSize window);
