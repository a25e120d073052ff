#include "game/front/screenarea.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "lib/present/xcanvas.h"
#include "pc/pc.h"

namespace {

// The rows of the pictures the silhouette spans are read from.
constexpr int32_t kSourceRowBytes = 320;

// An area in 32 bits, right and bottom exclusive.
struct Area {
    int32_t left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
    Area Cut(const Area& other) const {
        return Area{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                    std::min(bottom, other.bottom)};
    }
    Area Moved(int32_t dx, int32_t dy) const { return Area{left + dx, top + dy, right + dx, bottom + dy}; }
};

Area FromRect(const XRect& r) { return Area{r.left, r.top, r.right, r.bottom}; }

// The part of the memory bitmap and the canvas area of the same size that
// the save and restore pair copies between.
struct ScreenCopy {
    Area part;    // inside the bitmap
    Area screen;  // inside the canvas's drawing clip
};

// The rectangle cut to the bitmap and to the canvas's drawing clip, with
// the offset between the two kept; false when nothing is left.
bool ClipScreenCopy(XHandle handle, const XRect* rect, int16_t x, int16_t y, int16_t width, int16_t height,
                    ScreenCopy* copy) {
    if (handle == 0 || rect == nullptr || width <= 0 || height <= 0) return false;
    if (XMemHdlIsValid(handle) == 0 || XMemHdlSize(handle) < int32_t{width} * int32_t{height}) return false;
    XRect clip{};
    if (XCanvasActivePixels() == nullptr || XCanvasGetDrawingClip(&clip) == 0) return false;
    const int32_t dx = int32_t{x} - rect->left, dy = int32_t{y} - rect->top;
    const Area part = FromRect(*rect).Cut(Area{0, 0, width, height});
    const Area screen = part.Moved(dx, dy).Cut(FromRect(clip));
    if (part.Empty() || screen.Empty()) return false;
    copy->part = screen.Moved(-dx, -dy);
    copy->screen = screen;
    return true;
}

// Row by row between the locked canvas and the bitmap (rows of `width`
// bytes); in one piece when both areas are whole rows.
void CopyScreenRows(XHandle handle, int16_t width, const ScreenCopy& copy, bool toBitmap) {
    auto* bitmap = static_cast<uint8_t*>(XMemHdlLock(handle));
    if (bitmap == nullptr) return;
    uint8_t* canvas = XCanvasActivePixels();
    const int32_t pitch = XCanvasActivePitch();
    const int32_t bytes = copy.part.right - copy.part.left, rows = copy.part.bottom - copy.part.top;
    uint8_t* b = bitmap + copy.part.top * width + copy.part.left;
    uint8_t* c = canvas + copy.screen.top * pitch + copy.screen.left;
    if (bytes == width && bytes == pitch) {
        std::memmove(toBitmap ? b : c, toBitmap ? c : b, size_t(bytes) * size_t(rows));
    } else {
        for (int32_t row = 0; row < rows; ++row) {
            uint8_t* inBitmap = b + row * width;
            uint8_t* onCanvas = c + row * pitch;
            std::memmove(toBitmap ? inBitmap : onCanvas, toBitmap ? onCanvas : inBitmap, size_t(bytes));
        }
    }
    XMemHdlUnlock(handle);
}

// Both edge tables from the top corner to the bottom corner, going round
// the corners one way. An edge going down fills the rows it spans (an edge
// without height, or one going up on a shape that is not convex, fills
// none); the last row takes the corner where this way first reaches the
// bottom row.
void WalkEdges(const XQuad& quad, const int16_t* u, const int16_t* v, int top, int bottom, int step,
               WarpEdgeTable* table) {
    const int16_t topY = quad.y[top], bottomY = quad.y[bottom];
    int last = -1;
    for (int a = top; a != bottom;) {
        const int b = (a + step) & 3;
        if (quad.y[b] > quad.y[a]) {
            const int32_t row = quad.y[a] - topY;
            const auto count = static_cast<int16_t>(quad.y[b] - quad.y[a]);
            FillEdgeTable(table->x + row, count, quad.x[a], quad.x[b]);
            FillEdgeTable(table->u + row, count, u[a], u[b]);
            FillEdgeTable(table->v + row, count, v[a], v[b]);
        }
        if (last < 0 && quad.y[b] == bottomY) last = b;
        a = b;
    }
    const int32_t row = bottomY - topY;
    table->x[row] = quad.x[last];
    table->u[row] = u[last];
    table->v[row] = v[last];
}

// Steps a texel coordinate evenly over a span of t pixels (1..65536):
// |delta| + 1 texels in the direction of delta, so that pixel k lies
// floor(k x (|delta| + 1) / t) texels on. The whole steps and the error term
// that moves one texel more whenever it reaches t are kept as one 32.32
// fixed-point count: with the step rounded up, its whole part is exactly
// that floor for every k below t (the rounding adds less than k / 2^32,
// below 1 / t, and the true fraction is at most (t - 1) / t).
struct TexelStep {
    uint64_t step;
    int32_t direction;

    TexelStep(int32_t delta, int32_t t) {
        const uint64_t a = static_cast<uint64_t>(std::abs(delta)) + 1;
        step = ((a << 32) + static_cast<uint64_t>(t) - 1) / static_cast<uint64_t>(t);
        direction = delta < 0 ? -1 : 1;
    }
};

}  // namespace

int16_t SaveScreenRect(XHandle bitmap, const XRect* rect, int16_t x, int16_t y, int16_t width, int16_t height) {
    ScreenCopy copy{};
    if (!ClipScreenCopy(bitmap, rect, x, y, width, height, &copy)) return 0;
    CopyScreenRows(bitmap, width, copy, true);
    return 1;
}

int16_t RestoreScreenRect(XHandle bitmap, const XRect* rect, int16_t x, int16_t y, int16_t width, int16_t height) {
    ScreenCopy copy{};
    if (!ClipScreenCopy(bitmap, rect, x, y, width, height, &copy)) return 0;
    CopyScreenRows(bitmap, width, copy, false);
    return 1;
}

void FillEdgeTable(int16_t* table, int16_t count, int16_t from, int16_t to) {
    if (table == nullptr || count <= 0) return;
    if (from == to) {
        std::fill(table, table + count, from);
        return;
    }
    const int32_t d = std::abs(int32_t{to} - from), direction = to > from ? 1 : -1;
    int32_t error = d / 2, value = from;
    for (int32_t i = 0; i < count; ++i) {
        table[i] = static_cast<int16_t>(value);
        error += d;
        while (error >= count) {
            value += direction;
            error -= count;
        }
    }
}

void WarpQuad(const uint8_t* pixels, const XQuad* quad, const XRect* source, int16_t pitch, int16_t height) {
    (void)height;
    static_assert(2 * sizeof(WarpEdgeTable) <= kWarpScratchBytes);
    if (pixels == nullptr || quad == nullptr || source == nullptr) return;
    uint16_t size = 0;
    const XHandle scratch = XCanvasGetScratch(&size);
    if (scratch == 0 || size < kWarpScratchBytes) {
        pc::eprintf("Error:  Clip buffer too small\n");
        return;
    }
    if (source->right <= source->left || source->bottom <= source->top) return;
    const int16_t right = static_cast<int16_t>(source->right - 1), bottom = static_cast<int16_t>(source->bottom - 1);
    const int16_t u[4] = {source->left, right, right, source->left};
    const int16_t v[4] = {source->top, source->top, bottom, bottom};
    int top = 0, low = 0;
    for (int i = 1; i < 4; ++i) {
        if (quad->y[i] < quad->y[top]) top = i;
        if (quad->y[i] > quad->y[low]) low = i;
    }
    if (quad->y[top] == quad->y[low]) return;
    const int32_t rows = int32_t{quad->y[low]} - quad->y[top] + 1;
    if (rows > kWarpRows) return;
    auto* tables = static_cast<WarpEdgeTable*>(XMemHdlLock(scratch));
    if (tables == nullptr) return;
    WalkEdges(*quad, u, v, top, low, 1, &tables[1]);
    WalkEdges(*quad, u, v, top, low, 3, &tables[0]);
    int leftTable = 0;
    for (int32_t r = 0; r < rows; ++r)
        if (tables[0].x[r] != tables[1].x[r]) {
            leftTable = tables[1].x[r] < tables[0].x[r] ? 1 : 0;
            break;
        }
    DrawWarpSpans(&tables[leftTable], &tables[1 - leftTable], quad->y[top], static_cast<int16_t>(rows), pixels,
                  pitch);
    XMemHdlUnlock(scratch);
}

void DrawWarpSpans(const WarpEdgeTable* left, const WarpEdgeTable* right, int16_t top, int16_t rows,
                   const uint8_t* pixels, int16_t pitch) {
    uint8_t* canvas = XCanvasActivePixels();
    if (canvas == nullptr || left == nullptr || right == nullptr || pixels == nullptr) return;
    XRect whole{};
    XCanvasGetRect(&whole);
    const int32_t stride = XCanvasActivePitch();
    rows = std::min(rows, kWarpRows);
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t screenY = top + r;
        const int32_t lx = left->x[r], t = int32_t{right->x[r]} - lx + 1;
        if (screenY < whole.top || screenY >= whole.bottom || t <= 0) continue;
        const int32_t first = std::max<int32_t>(0, whole.left - lx);
        const int32_t last = std::min<int32_t>(t - 1, whole.right - 1 - lx);
        if (first > last) continue;
        const uint8_t* start = pixels + int32_t{left->v[r]} * pitch + left->u[r];
        const TexelStep du(int32_t{right->u[r]} - left->u[r], t);
        const TexelStep dv(int32_t{right->v[r]} - left->v[r], t);
        const int32_t rowStep = dv.direction * pitch;
        uint64_t u = uint64_t(first) * du.step, v = uint64_t(first) * dv.step;
        uint8_t* out = canvas + screenY * stride;
        for (int32_t k = first, column = lx + first; k <= last; ++k, ++column, u += du.step, v += dv.step) {
            const uint8_t value =
                start[du.direction * static_cast<int32_t>(u >> 32) + rowStep * static_cast<int32_t>(v >> 32)];
            out[column] = value != 0 ? value : out[column];
        }
    }
}

void DrawScaledMaskSpan(const uint8_t* source, int16_t sourceX, int16_t sourceY, int16_t step, uint16_t fraction,
                        int16_t x, int16_t y, int16_t length, int16_t colour) {
    uint8_t* canvas = XCanvasActivePixels();
    if (canvas == nullptr || source == nullptr || length <= 0) return;
    XRect whole{};
    XCanvasGetRect(&whole);
    if (y < whole.top || y >= whole.bottom) return;
    // Pixel k reads the source k x (1 + step) bytes on, plus one byte for
    // each time the accumulator has passed 65535 by then.
    const int32_t first = std::max<int32_t>(0, whole.left - x);
    const int32_t last = std::min<int32_t>(length - 1, whole.right - 1 - x);
    if (first > last) return;
    const uint64_t sum = uint64_t{static_cast<uint16_t>(step)} + uint64_t(first) * fraction;
    int32_t from = int32_t{sourceY} * kSourceRowBytes + sourceX + first * (1 + step) + static_cast<int32_t>(sum >> 16);
    uint32_t accumulator = static_cast<uint32_t>(sum & 0xFFFF);
    uint8_t* out = canvas + int32_t{y} * XCanvasActivePitch();
    const auto value = static_cast<uint8_t>(colour);
    for (int32_t k = first, column = x + first; k <= last; ++k, ++column) {
        out[column] = source[from] != 0 ? value : out[column];
        accumulator += fraction;
        from += 1 + step + static_cast<int32_t>(accumulator >> 16);
        accumulator &= 0xFFFF;
    }
}
