/*
 * Changes canvas pixels in place rather than painting new colours. An actor's cel can add its
 * colour value to each pixel it covers, and a panel's inside can be mapped through a 256-entry
 * table toward black or full red. BuildShadeTable fills that table from the current palette and
 * must run before ShadePanel; after ResetShadeState, every entry maps to 0. The cel path walks the
 * cel's span list directly and skips its pixel data. When the cel crosses the drawing clip, it
 * uses the canvas scratch memory as a row buffer.
 */
#include "game/front/shade.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/front/shell.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcel.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpaint.h"
#include "lib/present/xpal.h"

namespace {

// The share of the way to the target colour: 160 / 256.
constexpr int32_t kShadeShare = 160;
// Entries farther than this from every usable entry map to themselves.
constexpr int32_t kShadeReach = 4095;

// The index is a pixel's current palette entry and the value is the entry it becomes. ShadePanel
// and ShadeTable both use this array.
uint8_t shadeTable[XPAL_ENTRIES] = {};

// One span of a cel: n pixels from (dx, dy), its pixel data skipped.
struct CelSpan {
    int32_t n, dx, dy;
};

// Reads a little-endian 16-bit value, so the span format does not depend on the host's byte order.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads the span at p and steps past it and its pixel data (plain bytes, or
// packets of a packed span); false at the end head.
bool NextCelSpan(const uint8_t*& p, CelSpan& s) {
    const uint16_t head = U16(p);
    if (head == 0) return false;
    // The count sits above the lowest bit of the head, so heads of 6 and 7 both mean 3 pixels.
    s.n = head >> 1;
    s.dx = static_cast<int16_t>(U16(p + 2));
    s.dy = static_cast<int16_t>(U16(p + 4));
    p += XCEL_SPAN_HEAD_BYTES;
    if ((head & XCEL_PACKED) == 0) {
        p += s.n;
        return true;
    }
    // Each packet byte b covers b >> 1 pixels. An odd byte has one data byte after it, and an even
    // one has b >> 1 bytes. For example, 0x07 covers 3 pixels with 1 byte after it, and 0x06
    // covers 3 pixels with 3 bytes.
    for (int32_t i = 0; i < s.n;) {
        const uint8_t b = *p++;
        i += b >> 1;
        p += (b & 1) != 0 ? 1 : b >> 1;
    }
    return true;
}

// The cel wholly inside the clip: every covered pixel changed in place.
void OffsetWhole(const uint8_t* spans, int32_t x, int32_t y, uint8_t offset) {
    uint8_t* canvas = XCanvasActivePixels();
    const int32_t pitch = XCanvasActivePitch();
    CelSpan s{};
    while (NextCelSpan(spans, s)) {
        // There is no clipping here: the caller takes this path only when XActDeltClipBox reports
        // the cel wholly inside. Each sum wraps modulo 256, so 250 + 10 gives 4.
        uint8_t* out = canvas + (y + s.dy) * pitch + x + s.dx;
        for (int32_t i = 0; i < s.n; ++i) out[i] = static_cast<uint8_t>(out[i] + offset);
    }
}

// The cel partly inside: the sums of a row formed in the row buffer, then
// the non-zero ones copied.
void OffsetClipped(const uint8_t* spans, int32_t x, int32_t y, uint8_t offset, const XRect& clip, uint8_t* row) {
    uint8_t* canvas = XCanvasActivePixels();
    const int32_t pitch = XCanvasActivePitch();
    const int32_t width = clip.right - clip.left;
    // A zero in the buffer means there is nothing to write. So the buffer spans the drawing clip's
    // width and is cleared again entry by entry as each row is flushed.
    std::memset(row, 0, size_t(width));
    // low above high marks an empty row, so the first flush, with rowY still 0, writes nothing.
    int32_t rowY = 0, low = width, high = -1;
    const auto flush = [&] {
        uint8_t* out = canvas + rowY * pitch + clip.left;
        for (int32_t c = low; c <= high; ++c) {
            if (row[c] != 0) out[c] = row[c];
            row[c] = 0;
        }
        low = width;
        high = -1;
    };
    CelSpan s{};
    while (NextCelSpan(spans, s)) {
        const int32_t sy = y + s.dy;
        // Writes wait until the spans move to another row. Two spans overlapping on one row
        // therefore both read the unchanged canvas and add the offset only once.
        if (sy != rowY) flush();
        rowY = sy;
        if (sy < clip.top || sy >= clip.bottom) continue;
        const int32_t a = std::max<int32_t>(x + s.dx, clip.left), b = std::min<int32_t>(x + s.dx + s.n, clip.right);
        const uint8_t* in = canvas + sy * pitch;
        for (int32_t c = a; c < b; ++c) row[c - clip.left] = static_cast<uint8_t>(in[c] + offset);
        if (a < b) {
            low = std::min(low, a - clip.left);
            high = std::max(high, b - 1 - clip.left);
        }
    }
    flush();
}

}  // namespace

int16_t DrawColourOffsetActor(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                              int16_t redraw) {
    (void)screen;
    (void)clip;
    // screen and clip go unused; the cut comes from the cel itself and from the canvas's drawing
    // clip.
    if (actor == nullptr || redraw == 0) return 0;
    const XHandle cel = XActorGetCelAt(actor, actor->frameIndex);
    if (cel == 0) return 0;
    const XCelLock lock(cel);
    if (lock.data() == nullptr || XCelIsEmpty(lock.header()) != 0) return 0;
    XRect cut{};
    int16_t whole = 0;
    if (XActDeltClipBox(lock.data(), x, y, &cut, &whole) == 0) return 0;
    // Only the low byte of the actor's colour is used, and it is added modulo 256.
    const auto offset = static_cast<uint8_t>(actor->colour);
    if (whole != 0) {
        OffsetWhole(lock.body(), x, y, offset);
    } else {
        XRect drawing{};
        XCanvasGetDrawingClip(&drawing);
        uint16_t size = 0;
        const XHandle scratch = XCanvasGetScratch(&size);
        // The scratch must hold one row of the drawing clip. If it is smaller, the cel is not
        // drawn and nothing is marked dirty.
        if (scratch == 0 || size < drawing.right - drawing.left) return 0;
        auto* row = static_cast<uint8_t*>(XMemHdlLock(scratch));
        if (row == nullptr) return 0;
        OffsetClipped(lock.body(), x, y, offset, drawing, row);
        XMemHdlUnlock(scratch);
    }
    // After either path, the cut from XActDeltClipBox is marked dirty, but only for actors
    // carrying the flag.
    if ((actor->flags & XACTOR_MARK_DIRTY) != 0) XDirtyAdd(&cut);
    return 1;
}

void BuildShadeTable() {
    // The target is full red on kRedShadeScreen and black otherwise.
    const int32_t target[3] = {GetCurrentScreen() == kRedShadeScreen ? XPAL_MAX_COMPONENT : 0, 0, 0};
    bool usable[XPAL_ENTRIES];
    std::fill(usable, usable + XPAL_ENTRIES, true);
    // An entry inside any cycling range of a palette with cycling on is never picked as a shade,
    // so a shaded pixel cannot land on a colour the cycle moves. Ranges may run high to low, and
    // counts above XPAL_MAX_CYCLES are capped.
    for (const XPalette* p = XPalGetList(); p != nullptr; p = p->next) {
        if (p->cyclingOn == 0) continue;
        for (int k = 0; k < std::min<int>(p->cycleCount, XPAL_MAX_CYCLES); ++k) {
            const XPalCycle& cycle = p->cycles[k];
            for (int i = std::min(cycle.low, cycle.high); i <= std::max(cycle.low, cycle.high); ++i) usable[i] = false;
        }
    }
    int32_t step[XPAL_ENTRIES];
    // step[k] is 160/256 of a gap k, rounded down. A component 40 above the target moves by
    // step[40] = 25, down to 15, and a gap of 1 does not move at all.
    for (int32_t k = 0; k < XPAL_ENTRIES; ++k) step[k] = k * kShadeShare / 256;
    uint8_t colours[XPAL_ENTRIES][3];
    const XPalette* current = XPalGetCurrent();
    for (int16_t i = 0; i < XPAL_ENTRIES; ++i)
        XPalGetEntry(current, &colours[i][0], &colours[i][1], &colours[i][2], i);
    // The usable entries in index order, their components side by side.
    int32_t red[XPAL_ENTRIES], green[XPAL_ENTRIES], blue[XPAL_ENTRIES], index[XPAL_ENTRIES];
    int32_t count = 0;
    for (int32_t j = 0; j < XPAL_ENTRIES; ++j) {
        if (!usable[j]) continue;
        red[count] = colours[j][0];
        green[count] = colours[j][1];
        blue[count] = colours[j][2];
        index[count++] = j;
    }
    int32_t distance[XPAL_ENTRIES];
    // Every entry gets a shade, cycled ones included; only the choice of shade is limited to
    // usable entries.
    for (int32_t i = 0; i < XPAL_ENTRIES; ++i) {
        int32_t moved[3];
        for (int c = 0; c < 3; ++c) {
            const int32_t value = colours[i][c];
            moved[c] = value > target[c]   ? value - step[value - target[c]]
                       : value < target[c] ? value + step[target[c] - value]
                                           : value;
        }
        for (int32_t k = 0; k < count; ++k) {
            const int32_t r = moved[0] - red[k], g = moved[1] - green[k], b = moved[2] - blue[k];
            distance[k] = r * r + g * g + b * b;
        }
        // Strict less-than keeps the lowest index on ties. Starting from kShadeReach means an
        // entry maps to itself when its moved colour is at least 4095 away (squared) from every
        // usable entry, or when no entry is usable.
        int32_t best = kShadeReach, nearest = i;
        for (int32_t k = 0; k < count; ++k)
            if (distance[k] < best) {
                best = distance[k];
                nearest = index[k];
            }
        shadeTable[i] = static_cast<uint8_t>(nearest);
    }
}

const uint8_t* ShadeTable() { return shadeTable; }

void ShadePanel(const XRect* rect) {
    if (rect == nullptr) return;
    // The outline is painted first, and the remap covers only the inside, inset by one pixel on
    // each side. A rectangle 2 pixels or less across in either direction gets just the frame.
    XPaintFrame(rect, kShadeOutlineColour);
    const int32_t width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (width > 2 && height > 2)
        RemapScreenRect(shadeTable, static_cast<int16_t>(rect->left + 1), static_cast<int16_t>(rect->top + 1),
                        static_cast<int16_t>(width - 2), static_cast<int16_t>(height - 2));
}

void RemapScreenRect(const uint8_t* table, int16_t x, int16_t y, int16_t width, int16_t height) {
    uint8_t* canvas = XCanvasActivePixels();
    XRect clip{};
    if (table == nullptr || canvas == nullptr || XCanvasGetDrawingClip(&clip) == 0) return;
    // The area is cut to the drawing clip; an area wholly outside it changes nothing. Each call
    // sends each pixel through the table once, so remapping the same area twice applies the table
    // twice.
    const int32_t left = std::max<int32_t>(x, clip.left), right = std::min<int32_t>(int32_t{x} + width, clip.right);
    const int32_t top = std::max<int32_t>(y, clip.top), bottom = std::min<int32_t>(int32_t{y} + height, clip.bottom);
    const int32_t pitch = XCanvasActivePitch();
    for (int32_t row = top; row < bottom; ++row) {
        uint8_t* out = canvas + row * pitch;
        for (int32_t c = left; c < right; ++c) out[c] = table[out[c]];
    }
}

// Until BuildShadeTable runs again, every entry maps to 0, so a shaded panel's inside becomes
// entry 0.
void ResetShadeState() { std::fill(shadeTable, shadeTable + XPAL_ENTRIES, 0); }
