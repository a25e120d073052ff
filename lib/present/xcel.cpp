// XCEL: cel validation, the plain, clipped, mirrored, silhouette and scaled
// decoders, expansion into raw images and the raw copies.
#include "lib/present/xcel.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

#include "lib/platform/lebytes.h"
#include "lib/platform/xrect.h"
#include "lib/present/xcanvas.h"
#include "pc/pc.h"

namespace {

// The largest canvas the scaled decoder draws on.
constexpr int32_t kScaleWidth = 320;
constexpr int32_t kScaleHeight = 200;

struct Span {
    int32_t n;
    bool packed;
    int32_t dx, dy;
};

// Reads the span head at p and steps past it; false at the end head.
inline bool NextSpan(const uint8_t*& p, Span& s) {
    const uint16_t m = LeU16(p);
    if (m == 0) return false;
    s.n = m >> 1;
    s.packed = (m & XCEL_PACKED) != 0;
    s.dx = LeI16(p + 2);
    s.dy = LeI16(p + 4);
    p += XCEL_SPAN_HEAD_BYTES;
    return true;
}

// Copies and fills of the few bytes of a packet: 32 (copies) or 16 (fills)
// bytes at a time, the last piece overlapping, shorter ones in two
// overlapping pieces or by their bits.
inline void CopyBytes(uint8_t* d, const uint8_t* s, int32_t k) {
    if (k >= 32) {
        for (int32_t j = 0; j + 32 <= k; j += 32) std::memcpy(d + j, s + j, 32);
        std::memcpy(d + k - 32, s + k - 32, 32);
        return;
    }
    if (k >= 16) {
        std::memcpy(d, s, 16);
        std::memcpy(d + k - 16, s + k - 16, 16);
        return;
    }
    if (k >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + k - 8, s + k - 8, 8);
        return;
    }
    if (k >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + k - 4, s + k - 4, 4);
    } else if (k >= 2) {
        std::memcpy(d, s, 2);
        std::memcpy(d + k - 2, s + k - 2, 2);
    } else if (k == 1) {
        d[0] = s[0];
    }
}

inline void FillBytes(uint8_t* d, uint8_t v, int32_t k) {
    const uint64_t w = 0x0101010101010101ull * v;
    if (k >= 16) {
        const uint64_t pair[2] = {w, w};
        for (int32_t j = 0; j + 16 <= k; j += 16) std::memcpy(d + j, pair, 16);
        std::memcpy(d + k - 16, pair, 16);
        return;
    }
    if (k >= 8) {
        std::memcpy(d, &w, 8);
        std::memcpy(d + k - 8, &w, 8);
        return;
    }
    if ((k & 4) != 0) std::memcpy(d + (k & 3), &w, 4);
    if ((k & 2) != 0) std::memcpy(d + (k & 1), &w, 2);
    if ((k & 1) != 0) d[0] = v;
}

// Walks the packets of a packed span of n pixels: run(i, k, value) and
// literal(i, k, bytes) for the pixels i..i + k - 1. The address after the
// span's data.
template <typename Run, typename Literal>
inline const uint8_t* WalkPackets(const uint8_t* p, int32_t n, Run run, Literal literal) {
    for (int32_t i = 0; i < n;) {
        const uint8_t b = *p++;
        const int32_t k = b >> 1;
        if ((b & 1) != 0) {
            if (k != 0) run(i, k, *p);
            ++p;
        } else {
            if (k != 0) literal(i, k, p);
            p += k;
        }
        i += k;
    }
    return p;
}

// Calls pixels(i, k, value, bytes) for each piece of the span (a run has
// bytes none); the address after the span's data.
template <typename Pieces>
inline const uint8_t* WalkSpan(const uint8_t* p, const Span& s, Pieces pieces) {
    if (!s.packed) {
        pieces(0, s.n, uint8_t{0}, p);
        return p + s.n;
    }
    return WalkPackets(
        p, s.n, [&](int32_t i, int32_t k, uint8_t v) { pieces(i, k, v, static_cast<const uint8_t*>(nullptr)); },
        [&](int32_t i, int32_t k, const uint8_t* bytes) { pieces(i, k, uint8_t{0}, bytes); });
}

// Writes the packets from span pixel i on (i the start of a packet) until
// they reach pixel hi, the last one cut at hi; pixel j lands at d + j.
// Leaves i at the end of the last packet written (hi or beyond) and
// returns the address after it. The packets cover their pixels exactly, so
// while eight more pixels up to hi remain, a run of up to 8 writes a whole
// eight bytes and a literal of 4 to 8 two overlapping four: the packets
// after it write the rest again. Longer and shorter packets, and the ones
// near hi, are written exactly. Nothing is read past a packet's own bytes.
inline const uint8_t* DrawPackets(uint8_t* d, const uint8_t* p, int32_t& i, int32_t hi) {
    const int32_t fastEnd = hi - 8;
    int32_t j = i;
    for (;;) {
        while (j <= fastEnd) {
            const uint8_t b = *p;
            const uint32_t k = b >> 1;
            if ((b & 1) != 0) {
                if (k > 8) break;
                const uint64_t w = 0x0101010101010101ull * p[1];
                std::memcpy(d + j, &w, 8);
                p += 2;
            } else {
                if (k - 4 > 4) break;  // outside 4..8
                uint32_t first = 0, last = 0;
                std::memcpy(&first, p + 1, 4);
                std::memcpy(&last, p + 1 + k - 4, 4);
                std::memcpy(d + j, &first, 4);
                std::memcpy(d + j + k - 4, &last, 4);
                p += 1 + k;
            }
            j += static_cast<int32_t>(k);
        }
        if (j >= hi) break;
        const uint8_t b = *p++;
        const int32_t k = b >> 1;
        const int32_t cut = std::min(k, hi - j);
        if ((b & 1) != 0) {
            FillBytes(d + j, *p++, cut);
        } else {
            CopyBytes(d + j, p, cut);
            p += k;
        }
        j += k;
        if (j >= hi) break;
    }
    i = j;
    return p;
}

// The address after the packets of a packed span from pixel i on. Stepped
// by branches rather than arithmetic: a run's step does not wait for its
// length byte.
inline const uint8_t* SkipPackets(const uint8_t* p, int32_t i, int32_t n) {
    while (i < n) {
        const uint8_t b = *p++;
        const int32_t k = b >> 1;
        if ((b & 1) != 0)
            ++p;
        else
            p += k;
        i += k;
    }
    return p;
}

// Writes a span's pixels from d on; the address after its data.
inline const uint8_t* DrawSpan(uint8_t* d, const uint8_t* p, const Span& s) {
    if (!s.packed) {
        CopyBytes(d, p, s.n);
        return p + s.n;
    }
    int32_t i = 0;
    return DrawPackets(d, p, i, s.n);
}

// Writes span pixels lo..hi - 1 (0 <= lo < hi <= n) from d on: the packets
// before lo are only stepped over, the ones after hi not looked into; the
// address after the span's data.
inline const uint8_t* DrawSpanPart(uint8_t* d, const uint8_t* p, const Span& s, int32_t lo, int32_t hi) {
    if (!s.packed) {
        CopyBytes(d + lo, p + lo, hi - lo);
        return p + s.n;
    }
    int32_t i = 0;
    for (;;) {
        const uint8_t b = *p;
        const int32_t k = b >> 1;
        if (i + k > lo) break;
        i += k;
        if ((b & 1) != 0)
            p += 2;
        else
            p += 1 + k;
    }
    // The packet across lo, cut at both ends.
    {
        const uint8_t b = *p++;
        const int32_t k = b >> 1;
        const int32_t e = std::min(i + k, hi);
        if ((b & 1) != 0) {
            FillBytes(d + lo, *p++, e - lo);
        } else {
            CopyBytes(d + lo, p + (lo - i), e - lo);
            p += k;
        }
        i += k;
    }
    if (i < hi) p = DrawPackets(d, p, i, hi);
    return SkipPackets(p, i, s.n);
}

inline const uint8_t* SkipSpan(const uint8_t* p, const Span& s) {
    if (!s.packed) return p + s.n;
    return SkipPackets(p, 0, s.n);
}

// An inclusive rectangle in 32 bits.
struct Box {
    int32_t left, top, right, bottom;
    bool Empty() const { return left > right || top > bottom; }
};

// The target: the active bitmap's pixel (0, 0) and pitch.
struct Target {
    uint8_t* base = XCanvasActivePixels();
    int32_t pitch = XCanvasActivePitch();
    uint8_t* Row(int32_t row) const { return base + static_cast<ptrdiff_t>(row) * pitch; }
};

// The active bitmap's whole area, inclusive.
Box Whole() {
    XRect r{};
    XCanvasGetRect(&r);
    return Box{r.left, r.top, r.right - 1, r.bottom - 1};
}

// The given clip cut to the active bitmap.
Box Inside(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const Box whole = Whole();
    return Box{std::max(left, whole.left), std::max(top, whole.top), std::min(right, whole.right),
               std::min(bottom, whole.bottom)};
}

// The canvas's drawing clip, inclusive (empty when it has none).
Box DrawingClip() {
    XRect r{};
    if (XCanvasGetDrawingClip(&r) == 0) return Box{0, 0, -1, -1};
    return Box{r.left, r.top, r.right - 1, r.bottom - 1};
}

// The part [a, b) of the pieces [i, i + k) that lies in [lo, hi); false
// when none.
inline bool Cut(int32_t i, int32_t k, int32_t lo, int32_t hi, int32_t* a, int32_t* b) {
    *a = std::max(i, lo);
    *b = std::min(i + k, hi);
    return *a < *b;
}

// The first `count` + 1 positions of a scale axis: position c is where
// source column (row) c starts, relative to the scaled image's edge (so
// that c repeats positions[c + 1] - positions[c] times), held within
// lo..hi: the clip removes whole destination columns from either end.
void ScalePositions(int16_t scale, int32_t count, int32_t lo, int32_t hi, std::vector<int32_t>& positions) {
    const int32_t whole = scale / 256, fraction = scale % 256;
    positions.resize(static_cast<size_t>(count) + 1);
    for (int32_t c = 0; c <= count; ++c) positions[size_t(c)] = std::clamp(whole * c + ((fraction * c) >> 8), lo, hi);
}

}  // namespace

XCelImage XCelReadHeader(const uint8_t* cel) {
    return XCelImage{LeI16(cel), LeI16(cel + 2), LeI16(cel + 4), LeI16(cel + 6)};
}

XCelLock::XCelLock(XHandle cel) : cel_(cel), data_(static_cast<const uint8_t*>(XMemHdlLock(cel))) {}

XCelLock::~XCelLock() {
    if (data_ != nullptr) XMemHdlUnlock(cel_);
}

int16_t XCelIsEmpty(const XCelImage& header) { return header.left == -1 || header.top == -1 ? 1 : 0; }

// ------------------------------------------------------------------ validation

int16_t XCelValidateBytes(const uint8_t* cel, int32_t size) {
    if (cel == nullptr || size < XCEL_MIN_BYTES) return 0;
    const XCelImage h = XCelReadHeader(cel);
    if (h.right >= INT16_MAX || h.bottom >= INT16_MAX) return 0;
    int32_t at = XCEL_HEADER_BYTES;
    int32_t lastRow = INT32_MIN;
    for (;;) {
        if (size - at < 2) return 0;
        const uint16_t m = LeU16(cel + at);
        if (m == 0) return 1;
        if (size - at < XCEL_SPAN_HEAD_BYTES) return 0;
        const int32_t n = m >> 1, dx = LeI16(cel + at + 2), dy = LeI16(cel + at + 4);
        at += XCEL_SPAN_HEAD_BYTES;
        if (dy < h.top || dy > h.bottom || dy < lastRow) return 0;
        if (dx < h.left || dx + n - 1 > h.right) return 0;
        lastRow = dy;
        if ((m & XCEL_PACKED) == 0) {
            if (size - at < n) return 0;
            at += n;
            continue;
        }
        int32_t i = 0;
        while (i < n) {
            if (size - at < 1) return 0;
            const uint8_t b = cel[at++];
            const int32_t k = b >> 1;
            const int32_t data = (b & 1) != 0 ? 1 : k;
            if (size - at < data) return 0;
            at += data;
            i += k;
        }
        if (i != n) return 0;
    }
}

int16_t XCelValidate(XHandle cel, int32_t size) {
    if (cel == 0 || size < 0 || size > XMemHdlSize(cel)) return 0;
    const auto* bytes = static_cast<const uint8_t*>(XMemHdlLock(cel));
    const int16_t valid = XCelValidateBytes(bytes, size);
    XMemHdlUnlock(cel);
    return valid;
}

// ------------------------------------------------------------------ plain

void XCelDraw(const uint8_t* p, int32_t x, int32_t y) {
    const Target t;
    if (t.base == nullptr || p == nullptr) return;
    Span s{};
    while (NextSpan(p, s)) {
        p = DrawSpan(t.Row(y + s.dy) + (x + s.dx), p, s);
    }
}

const uint8_t* XCelSkipRows(const uint8_t* p, int32_t y, int32_t top) {
    if (p == nullptr) return nullptr;
    for (;;) {
        const uint16_t m = LeU16(p);
        if (m == 0 || y + LeI16(p + 4) >= top) return p;
        Span s{};
        NextSpan(p, s);
        p = SkipSpan(p, s);
    }
}

void XCelDrawClipped(const uint8_t* p, int32_t x, int32_t y) {
    const Target t;
    const Box clip = DrawingClip();
    if (t.base == nullptr || p == nullptr || clip.Empty()) return;
    p = XCelSkipRows(p, y, clip.top);
    Span s{};
    while (NextSpan(p, s)) {
        const int32_t row = y + s.dy;
        if (row > clip.bottom) return;  // every later span lies lower still
        const int32_t start = x + s.dx;
        // Span pixels lo..hi - 1 are visible; pixel i lands at d + i.
        const int32_t lo = std::max(0, clip.left - start), hi = std::min(s.n, clip.right + 1 - start);
        if (lo >= hi) {
            p = SkipSpan(p, s);
            continue;
        }
        uint8_t* d = t.Row(row) + start;
        p = lo == 0 && hi == s.n ? DrawSpan(d, p, s) : DrawSpanPart(d, p, s, lo, hi);
    }
}

// ------------------------------------------------------------------ mirrored

void XCelDrawFlipped(const uint8_t* p, int32_t x, int32_t y, int32_t sumX, int32_t sumY, int16_t mirrorX,
                     int16_t mirrorY) {
    const Target t;
    if (t.base == nullptr || p == nullptr) return;
    Span s{};
    while (NextSpan(p, s)) {
        const int32_t row = mirrorY != 0 ? y + sumY - s.dy : y + s.dy;
        const int32_t column = mirrorX != 0 ? x + sumX - s.dx : x + s.dx;
        uint8_t* d = t.Row(row) + column;
        if (mirrorX == 0) {
            p = DrawSpan(d, p, s);
            continue;
        }
        // Pixel i lands at d - i.
        p = WalkSpan(p, s, [d](int32_t i, int32_t k, uint8_t v, const uint8_t* bytes) {
            if (bytes == nullptr) {
                FillBytes(d - (i + k - 1), v, k);
                return;
            }
            for (int32_t j = 0; j < k; ++j) d[-(i + j)] = bytes[j];
        });
    }
}

void XCelDrawFlippedClipped(const uint8_t* p, int32_t x, int32_t y, int32_t sumX, int32_t sumY, int16_t mirrorX,
                            int16_t mirrorY, int32_t clipLeft, int32_t clipTop, int32_t clipRight,
                            int32_t clipBottom) {
    const Target t;
    const Box clip = Inside(clipLeft, clipTop, clipRight, clipBottom);
    if (t.base == nullptr || p == nullptr || clip.Empty()) return;
    Span s{};
    while (NextSpan(p, s)) {
        const int32_t row = mirrorY != 0 ? y + sumY - s.dy : y + s.dy;
        const int32_t column = mirrorX != 0 ? x + sumX - s.dx : x + s.dx;
        // Span pixels lo..hi - 1 land inside the clip's columns.
        const int32_t lo = std::max(0, mirrorX != 0 ? column - clip.right : clip.left - column);
        const int32_t hi = std::min(s.n, 1 + (mirrorX != 0 ? column - clip.left : clip.right - column));
        if (row < clip.top || row > clip.bottom || lo >= hi) {
            p = SkipSpan(p, s);
            continue;
        }
        uint8_t* d = t.Row(row) + column;
        const int32_t step = mirrorX != 0 ? -1 : 1;
        p = WalkSpan(p, s, [&](int32_t i, int32_t k, uint8_t v, const uint8_t* bytes) {
            int32_t a = 0, b = 0;
            if (!Cut(i, k, lo, hi, &a, &b)) return;
            for (int32_t j = a; j < b; ++j) {
                const uint8_t value = bytes != nullptr ? bytes[j - i] : v;
                if (value != 0) d[step * j] = value;
            }
        });
    }
}

// ------------------------------------------------------------------ silhouette

void XCelDrawSilhouette(const uint8_t* p, int32_t x, int32_t y, uint8_t colour) {
    const Target t;
    if (t.base == nullptr || p == nullptr) return;
    Span s{};
    while (NextSpan(p, s)) {
        std::memset(t.Row(y + s.dy) + (x + s.dx), colour, size_t(s.n));
        p = SkipSpan(p, s);
    }
}

void XCelDrawSilhouetteClipped(const uint8_t* p, int32_t x, int32_t y, uint8_t colour, int32_t clipLeft,
                               int32_t clipTop, int32_t clipRight, int32_t clipBottom) {
    const Target t;
    const Box clip = Inside(clipLeft, clipTop, clipRight, clipBottom);
    // Colour 0 is transparent on this path: nothing to write.
    if (t.base == nullptr || p == nullptr || clip.Empty() || colour == 0) return;
    Span s{};
    while (NextSpan(p, s)) {
        const int32_t row = y + s.dy;
        const int32_t a = std::max(x + s.dx, clip.left), b = std::min(x + s.dx + s.n - 1, clip.right);
        if (row >= clip.top && row <= clip.bottom && a <= b) std::memset(t.Row(row) + a, colour, size_t(b - a + 1));
        p = SkipSpan(p, s);
    }
}

// ------------------------------------------------------------------ scaled

void XCelDrawScaled(const uint8_t* cel, int32_t left, int32_t top, int16_t scaleX, int16_t scaleY, int32_t clipLeft,
                    int32_t clipTop, int32_t clipRight, int32_t clipBottom) {
    const Box whole = Whole();
    if (whole.right + 1 > kScaleWidth || whole.bottom + 1 > kScaleHeight) {
        pc::printf("Can't do scale for this resolution\n");
        return;
    }
    const Target t;
    const Box clip = Inside(clipLeft, clipTop, clipRight, clipBottom);
    if (t.base == nullptr || cel == nullptr || scaleX <= 0 || scaleY <= 0 || clip.Empty()) return;
    const XCelImage h = XCelReadHeader(cel);
    const int32_t columns = h.right + 1, rows = h.bottom + 1;
    if (columns <= 0 || rows <= 0) return;
    // Where each source column and row starts, relative to (left, top),
    // held inside the clip: column c covers columnAt[c]..columnAt[c + 1] - 1
    // of the clip, none when they are equal.
    std::vector<int32_t> columnAt, rowAt;
    ScalePositions(scaleX, columns, clip.left - left, clip.right + 1 - left, columnAt);
    ScalePositions(scaleY, rows, clip.top - top, clip.bottom + 1 - top, rowAt);
    const int32_t* at = columnAt.data();
    const uint8_t* p = cel + XCEL_HEADER_BYTES;
    Span s{};
    while (NextSpan(p, s)) {
        const int32_t c0 = std::max(s.dx, 0), c1 = std::min(s.dx + s.n, columns);  // source columns c0..c1 - 1
        if (s.dy < 0 || s.dy >= rows || c0 >= c1 || rowAt[size_t(s.dy)] == rowAt[size_t(s.dy) + 1] ||
            at[c0] == at[c1]) {
            p = SkipSpan(p, s);
            continue;
        }
        // Decoded once into the first destination row, copied to the others.
        const int32_t firstRow = rowAt[size_t(s.dy)], endRow = rowAt[size_t(s.dy) + 1];
        uint8_t* d = t.Row(top + firstRow) + left;
        const int32_t jLo = c0 - s.dx, jHi = c1 - s.dx;
        p = WalkSpan(p, s, [&](int32_t i, int32_t k, uint8_t v, const uint8_t* bytes) {
            const int32_t end = std::min(i + k, jHi);
            for (int32_t j = std::max(i, jLo); j < end; ++j) {
                const int32_t c = s.dx + j;
                FillBytes(d + at[c], bytes != nullptr ? bytes[j - i] : v, at[c + 1] - at[c]);
            }
        });
        for (int32_t r = firstRow + 1; r < endRow; ++r)
            std::memcpy(t.Row(top + r) + left + at[c0], d + at[c0], size_t(at[c1] - at[c0]));
    }
}

// ------------------------------------------------------------------ raw images

XHandle XCelExpand(XHandle cel) {
    if (cel == 0) return 0;
    XCelImage h{};
    {
        const auto* bytes = static_cast<const uint8_t*>(XMemHdlLock(cel));
        if (bytes == nullptr) return 0;
        h = XCelReadHeader(bytes);
        XMemHdlUnlock(cel);
    }
    const int64_t width = std::max(0, h.right - h.left + 1), height = std::max(0, h.bottom - h.top + 1);
    const int64_t size = XCEL_HEADER_BYTES + width * height;
    if (size > INT32_MAX - 15) return 0;
    // Allocated before anything is locked: an allocation may compact.
    const XHandle image = XMemHdlAllocZero(static_cast<int32_t>(size), XMEM_TYPE_ANY);
    if (image == 0) return 0;
    auto* out = static_cast<uint8_t*>(XMemHdlLock(image));
    const auto* in = static_cast<const uint8_t*>(XMemHdlLock(cel));
    std::memcpy(out, in, XCEL_HEADER_BYTES);
    const uint8_t* p = in + XCEL_HEADER_BYTES;
    Span s{};
    while (NextSpan(p, s)) {
        p = DrawSpan(out + XCEL_HEADER_BYTES + (s.dy - h.top) * width + (s.dx - h.left), p, s);
    }
    XMemHdlUnlock(cel);
    XMemHdlUnlock(image);
    XMemHdlFree(cel);
    return image;
}

void XCelBlitRaw(const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height) {
    const Target t;
    if (t.base == nullptr || pixels == nullptr || width <= 0) return;
    for (int32_t r = 0; r < height; ++r)
        std::memcpy(t.Row(y + r) + x, pixels + static_cast<ptrdiff_t>(r) * width, size_t(width));
}

void XCelBlitRawClipped(const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height) {
    const Box clip = DrawingClip();
    if (pixels == nullptr || clip.Empty()) return;
    const int32_t left = std::max(x, clip.left), top = std::max(y, clip.top);
    const int32_t right = std::min(x + width - 1, clip.right), bottom = std::min(y + height - 1, clip.bottom);
    if (left > right || top > bottom) return;
    const Target t;
    if (t.base == nullptr) return;
    for (int32_t r = top; r <= bottom; ++r)
        std::memcpy(t.Row(r) + left, pixels + static_cast<ptrdiff_t>(r - y) * width + (left - x),
                    size_t(right - left + 1));
}
