// XPAINT: paint-list building, the painters and the executor.
#include "lib/present/xpaint.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "lib/platform/xlib.h"
#include "lib/present/xcanvas.h"

namespace {

const char* const kModule = "XPAINT.C";

// The painters' list.
uint16_t xpaintList[XPAINT_LIST_WORDS];

// Fails the pointer check through XLIB_OK when either the list or the running count is missing;
// every appender tests this before it writes a word.
bool ListOk(const void* list, const int16_t* count) {
    return XLIB_OK(kModule, XERR_POINTER, list != nullptr && count != nullptr);
}

// Appends each word cut to 16 bits and advances the count, so a negative colour such as -1 is
// stored as 0xFFFF and comes back as the byte 0xFF when run.
void Put(XPaintList list, int16_t* count, std::initializer_list<int32_t> words) {
    for (int32_t w : words) list[(*count)++] = static_cast<uint16_t>(w);
}

// Works on a copy of the rect, which is intersected with the clip; when nothing remains no command
// is added. The six words are opcode, left, top, width and height of what is left, then value. For
// example, rect left 5, top 10, right 50, bottom 20 under a clip ending at right 40 gives width
// 35, height 10.
void AddArea(const XRect* clip, XPaintList list, int16_t* count, const XRect* rect, uint16_t opcode, int16_t value) {
    if (!ListOk(list, count) || !XLIB_OK(kModule, XERR_POINTER, clip != nullptr && rect != nullptr)) return;
    XRect r = *rect;
    if (XRectIntersect(&r, clip) == 0) return;
    Put(list, count, {opcode, r.left, r.top, r.right - r.left, r.bottom - r.top, value});
}

// The colours of one ring of the frame geometry.
struct Ring {
    // The colour of both vertical edges, of the bottom edge and of the top edge.
    int16_t sides, bottom, top;
};

// Appends the ring of the frame geometry around r.
void AddRing(const XRect& clip, int16_t* count, const XRect& r, const Ring& colours) {
    // An empty or inverted rect adds nothing. With h of 1 only the top edge is added, with h of 2
    // the top and bottom, and side edges only from h of 3, so no pixel is covered twice. With w 10
    // and h 3 the sides are one pixel each at top + 1.
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (h > 2) {
        XPaintAddVLine(&clip, xpaintList, count, r.left, int16_t(r.top + 1), int16_t(h - 2), colours.sides);
        // With w of 1 the right edge would fall on the left one.
        if (w > 1)
            XPaintAddVLine(&clip, xpaintList, count, int16_t(r.right - 1), int16_t(r.top + 1), int16_t(h - 2),
                           colours.sides);
    }
    if (h > 1) XPaintAddHLine(&clip, xpaintList, count, r.left, int16_t(r.bottom - 1), int16_t(w), colours.bottom);
    XPaintAddHLine(&clip, xpaintList, count, r.left, r.top, int16_t(w), colours.top);
}

// The face of a bevel: r inset on every side, when anything remains.
void AddFace(const XRect& clip, int16_t* count, const XRect& r, int16_t inset, int16_t face) {
    // The single bevel passes an inset of 1 and the double bevel 2, so the face starts inside the
    // rings.
    XRect inner = r;
    XRectInset(&inner, inset, inset);
    if (!XRectIsEmpty(&inner)) XPaintAddFill(&clip, xpaintList, count, &inner, face);
}

// Builds the painters' list with `build` (clip, count) and runs it.
template <typename Build>
int16_t Paint(Build build) {
    // No drawing clip means nothing is painted and the answer is 0. Each call rebuilds the shared
    // list from word 0. A count still 0 after building means the clip removed every command, so no
    // end word is added and XPaintRun is not called.
    XRect clip{};
    if (XCanvasGetDrawingClip(&clip) == 0) return 0;
    int16_t count = 0;
    build(clip, &count);
    if (count == 0) return 0;
    XPaintEnd(xpaintList, &count);
    XPaintRun(xpaintList);
    return 1;
}

// The sides are always dark. Unpressed, the bottom is dark and the top light; pressed, those two
// swap.
int16_t Bevel(const XRect* rect, int16_t light, int16_t dark, int16_t face, int16_t pressed, bool filled) {
    if (!XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return 0;
    return Paint([&](const XRect& clip, int16_t* count) {
        AddRing(clip, count, *rect, Ring{dark, pressed != 0 ? light : dark, pressed != 0 ? dark : light});
        if (filled) AddFace(clip, count, *rect, 1, face);
    });
}

// The outer ring uses outerBottom for its sides and swaps its top and bottom colours when pressed.
// The inner sides always stay innerBottom, while the inner top and bottom swap.
int16_t Bevel2(const XRect* rect, int16_t outerTop, int16_t innerTop, int16_t outerBottom, int16_t innerBottom,
               int16_t face, int16_t pressed, bool filled) {
    if (!XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return 0;
    const bool down = pressed != 0;
    return Paint([&](const XRect& clip, int16_t* count) {
        const XRect& r = *rect;
        AddRing(clip, count, r, Ring{outerBottom, down ? outerTop : outerBottom, down ? outerBottom : outerTop});
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        // Needs w above 2 so that the inner horizontal edges, w - 2 long, have pixels.
        if (w > 2 && h > 0) {
            const int16_t bottom = down ? innerTop : innerBottom, top = down ? innerBottom : innerTop;
            // The inner sides start at top + 2 and end before bottom - 2, so they need h above 4.
            // With a 10 by 10 rect each is 6 pixels long and the face is 6 by 6.
            if (h > 4) {
                XPaintAddVLine(&clip, xpaintList, count, int16_t(r.left + 1), int16_t(r.top + 2), int16_t(h - 4),
                               innerBottom);
                // With w of 3 the inner right edge at right - 2 would fall on the inner left one
                // at left + 1.
                if (w > 3)
                    XPaintAddVLine(&clip, xpaintList, count, int16_t(r.right - 2), int16_t(r.top + 2), int16_t(h - 4),
                                   innerBottom);
            }
            // With h of 3 the inner bottom at bottom - 2 would fall on the inner top at top + 1.
            if (h > 3)
                XPaintAddHLine(&clip, xpaintList, count, int16_t(r.left + 1), int16_t(r.bottom - 2), int16_t(w - 2),
                               bottom);
            XPaintAddHLine(&clip, xpaintList, count, int16_t(r.left + 1), int16_t(r.top + 1), int16_t(w - 2), top);
        }
        if (filled) AddFace(clip, count, r, 2, face);
    });
}

// n bytes of colour from p: whole 32-bit words, then the rest.
inline void FillRow(uint8_t* p, int32_t n, uint8_t colour) { std::memset(p, colour, size_t(n)); }

inline void XorRow(uint8_t* p, int32_t n, uint8_t value) {
    // Repeats the byte in all four bytes of a word, so 0x0F becomes 0x0F0F0F0F. The word is copied
    // in and out with memcpy, so p needs no alignment. With n of 7 one word is done, then three
    // single bytes.
    const uint32_t pattern = 0x01010101u * value;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t word;
        std::memcpy(&word, p + i, 4);
        word ^= pattern;
        std::memcpy(p + i, &word, 4);
    }
    for (; i < n; ++i) p[i] = static_cast<uint8_t>(p[i] ^ value);
}

}  // namespace

// ------------------------------------------------------------------ building

void XPaintAddHLine(const XRect* clip, XPaintList list, int16_t* count, int16_t x, int16_t y, int16_t length,
                    int16_t colour) {
    if (!ListOk(list, count) || !XLIB_OK(kModule, XERR_POINTER, clip != nullptr)) return;
    // Only the rows in [top, bottom) of the clip are kept.
    if (y < clip->top || y >= clip->bottom) return;
    // The span is computed in 32 bits so that x + length cannot wrap. For example x -5 with length
    // 20 under a clip of left 0 and right 10 keeps 0 to 10, length 10.
    const int32_t from = std::max<int32_t>(x, clip->left);
    const int32_t to = std::min<int32_t>(int32_t(x) + length, clip->right);
    if (to <= from) return;
    Put(list, count, {XPAINT_HLINE, from, y, to - from, colour});
}

void XPaintAddVLine(const XRect* clip, XPaintList list, int16_t* count, int16_t x, int16_t y, int16_t length,
                    int16_t colour) {
    if (!ListOk(list, count) || !XLIB_OK(kModule, XERR_POINTER, clip != nullptr)) return;
    // Only the columns in [left, right) of the clip are kept, and the span is clamped to the
    // clip's rows in 32 bits, as for horizontal lines.
    if (x < clip->left || x >= clip->right) return;
    const int32_t from = std::max<int32_t>(y, clip->top);
    const int32_t to = std::min<int32_t>(int32_t(y) + length, clip->bottom);
    if (to <= from) return;
    Put(list, count, {XPAINT_VLINE, x, from, to - from, colour});
}

void XPaintAddFill(const XRect* clip, XPaintList list, int16_t* count, const XRect* rect, int16_t colour) {
    AddArea(clip, list, count, rect, XPAINT_FILL, colour);
}

void XPaintAddXor(const XRect* clip, XPaintList list, int16_t* count, const XRect* rect, int16_t value) {
    AddArea(clip, list, count, rect, XPAINT_XOR, value);
}

// Adds the end word that XPaintRun stops at; one word is added, so the list must have room for it.
void XPaintEnd(XPaintList list, int16_t* count) {
    if (!ListOk(list, count)) return;
    list[(*count)++] = XPAINT_END;
}

// ------------------------------------------------------------------ painters

int16_t XPaintPixel(int16_t x, int16_t y, int16_t colour) { return XPaintHLine(x, y, 1, colour); }

// Answers 1 only when some of the line survived the clip.
int16_t XPaintHLine(int16_t x, int16_t y, int16_t length, int16_t colour) {
    return Paint(
        [&](const XRect& clip, int16_t* count) { XPaintAddHLine(&clip, xpaintList, count, x, y, length, colour); });
}

int16_t XPaintVLine(int16_t x, int16_t y, int16_t length, int16_t colour) {
    return Paint(
        [&](const XRect& clip, int16_t* count) { XPaintAddVLine(&clip, xpaintList, count, x, y, length, colour); });
}

int16_t XPaintFillRect(const XRect* rect, int16_t colour) {
    return Paint([&](const XRect& clip, int16_t* count) { XPaintAddFill(&clip, xpaintList, count, rect, colour); });
}

int16_t XPaintXorRect(const XRect* rect, int16_t value) {
    return Paint([&](const XRect& clip, int16_t* count) { XPaintAddXor(&clip, xpaintList, count, rect, value); });
}

// One colour for all four edges, with the ring's geometry: each pixel is written once.
int16_t XPaintFrame(const XRect* rect, int16_t colour) {
    if (!XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return 0;
    return Paint([&](const XRect& clip, int16_t* count) { AddRing(clip, count, *rect, Ring{colour, colour, colour}); });
}

int16_t XPaintBevelFilled(const XRect* rect, int16_t light, int16_t dark, int16_t face, int16_t pressed) {
    return Bevel(rect, light, dark, face, pressed, true);
}

int16_t XPaintBevel(const XRect* rect, int16_t light, int16_t dark, int16_t pressed) {
    return Bevel(rect, light, dark, 0, pressed, false);
}

int16_t XPaintBevel2Filled(const XRect* rect, int16_t outerTop, int16_t innerTop, int16_t outerBottom,
                           int16_t innerBottom, int16_t face, int16_t pressed) {
    return Bevel2(rect, outerTop, innerTop, outerBottom, innerBottom, face, pressed, true);
}

int16_t XPaintBevel2(const XRect* rect, int16_t outerTop, int16_t innerTop, int16_t outerBottom, int16_t innerBottom,
                     int16_t pressed) {
    return Bevel2(rect, outerTop, innerTop, outerBottom, innerBottom, 0, pressed, false);
}

// ------------------------------------------------------------------ executor

void XPaintRun(const uint16_t* list) {
    if (!XLIB_OK(kModule, XERR_POINTER, list != nullptr)) return;
    // A canvas without cached pixels paints nothing. Every command's first byte is computed as y
    // rows of pitch bytes plus x.
    uint8_t* pixels = XCanvasActivePixels();
    const int32_t pitch = XCanvasActivePitch();
    if (pixels == nullptr) return;
    for (const uint16_t* w = list; *w != XPAINT_END;) {
        const uint16_t opcode = w[0];
        uint8_t* first = pixels + int32_t(w[2]) * pitch + w[1];
        switch (opcode) {
            case XPAINT_FILL:
            case XPAINT_XOR: {
                const int32_t width = w[3], height = w[4];
                const uint8_t value = static_cast<uint8_t>(w[5]);
                // When a fill is as wide as the pitch, its rows lie back to back and take one run;
                // width 320, pitch 320 and height 10 write 3200 bytes at once. XOR regions always
                // go row by row.
                if (opcode == XPAINT_FILL && width == pitch) {
                    // Whole rows lie back to back: one run.
                    FillRow(first, width * height, value);
                    w += 6;
                    break;
                }
                for (int32_t row = 0; row < height; ++row, first += pitch) {
                    if (opcode == XPAINT_FILL)
                        FillRow(first, width, value);
                    else
                        XorRow(first, width, value);
                }
                w += 6;
                break;
            }
            case XPAINT_HLINE:
                FillRow(first, w[3], static_cast<uint8_t>(w[4]));
                w += 5;
                break;
            case XPAINT_VLINE: {
                const uint8_t colour = static_cast<uint8_t>(w[4]);
                int32_t n = w[3];
                // Writes four rows per turn, then the rest singly, so a length of 6 does one group
                // of four and then two single pixels.
                for (; n >= 4; n -= 4, first += 4 * pitch) {
                    first[0] = colour;
                    first[pitch] = colour;
                    first[2 * pitch] = colour;
                    first[3 * pitch] = colour;
                }
                for (; n > 0; --n, first += pitch) *first = colour;
                w += 5;
                break;
            }
            default:
                // An unknown opcode ends the list: nothing past it is trusted.
                return;
        }
    }
}
