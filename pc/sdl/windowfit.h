// Where the window shows the screen, and the way back: the picture's
// rectangle in the window's output, a point of the output as a screen
// pixel and a screen pixel as a point of the output, and whether the
// picture keeps every pixel of the screen.
#pragma once

#include <cstdint>

namespace pc {

struct FitBox {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// Every mode fills a 4:3 screen, centred in the output. With a scale factor
// (scale > 0) the picture is the largest whole multiple of the screen's
// width that fits, else (or when not even one fits) the largest 4:3
// rectangle.
FitBox pictureBox(int32_t outW, int32_t outH, int32_t screenW, int32_t scale);

// The screen pixel under the output pixel (px, py) of a picture `box`
// showing a screen of screenW x screenH: the exact inverse of the stretch,
// clamped into the screen (the letterbox counts as the nearest edge).
void screenPoint(const FitBox& box, int32_t screenW, int32_t screenH, int32_t px, int32_t py, int32_t* sx,
                 int32_t* sy);

// The output pixel in the middle of those that show screen pixel (sx, sy)
// of a picture `box`: screenPoint maps it back to (sx, sy) whenever the
// picture keeps every pixel of the screen.
void outputPoint(const FitBox& box, int32_t screenW, int32_t screenH, int32_t sx, int32_t sy, int32_t* px,
                 int32_t* py);

// True when the picture is at least the screen's size both ways, so that
// nearest-pixel scaling drops no row or column.
bool keepsEveryPixel(const FitBox& box, int32_t screenW, int32_t screenH);

}  // namespace pc
