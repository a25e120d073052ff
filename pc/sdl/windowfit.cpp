#include "pc/sdl/windowfit.h"

#include <algorithm>

namespace pc {

FitBox pictureBox(int32_t outW, int32_t outH, int32_t screenW, int32_t scale) {
    int32_t w = 0, h = 0;
    if (scale > 0 && screenW > 0) {
        int32_t k = std::min(outW / screenW, outH * 4 / 3 / screenW);
        w = k * screenW;
        h = w * 3 / 4;
    }
    if (w <= 0) {
        if (outW * 3 <= outH * 4) {
            w = outW;
            h = outW * 3 / 4;
        } else {
            h = outH;
            w = outH * 4 / 3;
        }
    }
    return FitBox{(outW - w) / 2, (outH - h) / 2, w, h};
}

void screenPoint(const FitBox& box, int32_t screenW, int32_t screenH, int32_t px, int32_t py, int32_t* sx,
                 int32_t* sy) {
    int64_t x = 0, y = 0;
    if (box.w > 0 && box.h > 0) {
        // The stretch samples the screen at the centre of each output pixel:
        // output pixel p shows screen pixel floor((p - origin + 1/2) x size / extent).
        int64_t dx = std::clamp<int64_t>(px - box.x, 0, box.w - 1);
        int64_t dy = std::clamp<int64_t>(py - box.y, 0, box.h - 1);
        x = (2 * dx + 1) * screenW / (2 * int64_t{box.w});
        y = (2 * dy + 1) * screenH / (2 * int64_t{box.h});
    }
    *sx = static_cast<int32_t>(std::clamp<int64_t>(x, 0, std::max(screenW - 1, 0)));
    *sy = static_cast<int32_t>(std::clamp<int64_t>(y, 0, std::max(screenH - 1, 0)));
}

void outputPoint(const FitBox& box, int32_t screenW, int32_t screenH, int32_t sx, int32_t sy, int32_t* px,
                 int32_t* py) {
    int64_t x = 0, y = 0;
    if (screenW > 0 && screenH > 0) {
        // The centre of screen pixel s lies at (s + 1/2) x extent / size.
        x = (2 * int64_t{std::clamp(sx, 0, screenW - 1)} + 1) * box.w / (2 * int64_t{screenW});
        y = (2 * int64_t{std::clamp(sy, 0, screenH - 1)} + 1) * box.h / (2 * int64_t{screenH});
    }
    *px = box.x + static_cast<int32_t>(x);
    *py = box.y + static_cast<int32_t>(y);
}

bool keepsEveryPixel(const FitBox& box, int32_t screenW, int32_t screenH) {
    return box.w >= screenW && box.h >= screenH;
}

}  // namespace pc
