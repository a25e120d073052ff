#include "game/front/video.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xstream.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xpal.h"

namespace {

constexpr int32_t kBlockPixels = 64;
// From a block's top-left pixel to its bottom-right one.
constexpr int32_t kBlockSpan = 7 * kVideoWidth + 7;

StreamVideo video;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Offset of pixel k (row order) of a block from the block's top-left pixel.
int32_t PixelOffset(int32_t k) { return (k >> 3) * kVideoWidth + (k & 7); }

bool Inside(int32_t index) { return index >= 0 && index < kVideoPictureBytes; }

// The frame data still to be read.
struct Input {
    const uint8_t* at;
    const uint8_t* end;
    bool Has(int32_t n) const { return end - at >= n; }
};

// Pixels k .. k + n - 1 of a block, which run on at the start of the
// block's next row: whole(to, pixel, i) for each whole row of 8 (one
// 8-byte move), one(to, pixel, i) for each pixel of a part of a row; `to`
// is where the pixel goes, `i` counts the pixels done before it.
template <typename Whole, typename One>
inline void ForPixels(uint8_t* block, int32_t k, int32_t n, Whole whole, One one) {
    for (int32_t i = 0; i < n;) {
        const int32_t pixel = k + i;
        uint8_t* to = block + PixelOffset(pixel);
        if ((pixel & 7) == 0 && n - i >= 8) {
            whole(to, pixel, i);
            i += 8;
            continue;
        }
        const int32_t piece = std::min(n - i, 8 - (pixel & 7));
        for (int32_t j = 0; j < piece; ++j) one(to + j, pixel + j, i + j);
        i += piece;
    }
}

// From consecutive bytes.
inline void PutPixels(uint8_t* block, int32_t k, int32_t n, const uint8_t* from) {
    ForPixels(
        block, k, n, [from](uint8_t* to, int32_t, int32_t i) { std::memcpy(to, from + i, 8); },
        [from](uint8_t* to, int32_t, int32_t i) { *to = from[i]; });
}

inline void FillPixels(uint8_t* block, int32_t k, int32_t n, uint8_t colour) {
    const uint64_t row = 0x0101010101010101ull * colour;
    ForPixels(
        block, k, n, [row](uint8_t* to, int32_t, int32_t) { std::memcpy(to, &row, 8); },
        [colour](uint8_t* to, int32_t, int32_t) { *to = colour; });
}

// From the previous picture, whose pixel k of the block lies at index
// from + PixelOffset(k).
inline void CopyPixels(uint8_t* block, int32_t k, int32_t n, const uint8_t* reference, int32_t from) {
    ForPixels(
        block, k, n,
        [reference, from](uint8_t* to, int32_t pixel, int32_t) {
            std::memcpy(to, reference + (from + PixelOffset(pixel)), 8);
        },
        [reference, from](uint8_t* to, int32_t pixel, int32_t) { *to = reference[from + PixelOffset(pixel)]; });
}

// The runs of one run-coded block; false when they break the rules.
bool DecodeRuns(Input& in, const uint8_t* reference, int32_t origin, int32_t offset, uint8_t* output) {
    uint8_t* const block = output + origin;
    // The common whole block of literal pixels.
    if (in.Has(1 + kBlockPixels) && in.at[0] == 2 * kBlockPixels) {
        for (int32_t r = 0; r < 8; ++r) std::memcpy(block + r * kVideoWidth, in.at + 1 + 8 * r, 8);
        in.at += 1 + kBlockPixels;
        return true;
    }
    int32_t k = 0;
    while (k < kBlockPixels) {
        if (!in.Has(1)) return false;
        const uint8_t b = *in.at++;
        if ((b & 1) == 0) {
            const int32_t n = b >> 1;
            if (n > kBlockPixels - k || !in.Has(n)) return false;
            PutPixels(block, k, n, in.at);
            in.at += n;
            k += n;
        } else if (b == 1) {
            if (!in.Has(2)) return false;
            const int32_t n = in.at[0];
            const uint8_t colour = in.at[1];
            in.at += 2;
            if (n > kBlockPixels - k) return false;
            FillPixels(block, k, n, colour);
            k += n;
        } else {
            // A copy run reads at the offset, a skip keeps the pixels where
            // they were.
            const int32_t n = b >> 2;
            if (n > kBlockPixels - k) return false;
            const int32_t from = (b & 3) == 3 ? origin + offset : origin;
            if (n > 0 && (!Inside(from + PixelOffset(k)) || !Inside(from + PixelOffset(k + n - 1)))) return false;
            CopyPixels(block, k, n, reference, from);
            k += n;
        }
    }
    return true;
}

// Byte i of entry m is 0xFF where bit i of m is set.
struct ByteMasks {
    uint64_t of[256];
    constexpr ByteMasks() : of() {
        for (int m = 0; m < 256; ++m)
            for (int i = 0; i < 8; ++i)
                if (((m >> i) & 1) != 0) of[m] |= uint64_t{0xFF} << (8 * i);
    }
};
constexpr ByteMasks kByteMasks;

// An offset or masked copy; false when the record is cut off or the block
// it copies from is not wholly inside the picture.
bool DecodeCopy(Input& in, uint16_t c, const uint8_t* reference, int32_t origin, uint8_t* output) {
    const int32_t length = c == kVideoOffsetCopy ? 2 : 10;
    if (!in.Has(length)) return false;
    const int32_t from = origin + static_cast<int16_t>(Word(in.at));
    if (!Inside(from) || !Inside(from + kBlockSpan)) return false;
    if (c == kVideoOffsetCopy) {
        for (int32_t r = 0; r < 8; ++r)
            std::memcpy(output + origin + r * kVideoWidth, reference + from + r * kVideoWidth, 8);
    } else {
        // Pixels whose mask bit is set keep their place.
        for (int32_t r = 0; r < 8; ++r) {
            uint64_t moved = 0, kept = 0;
            std::memcpy(&moved, reference + from + r * kVideoWidth, 8);
            std::memcpy(&kept, reference + origin + r * kVideoWidth, 8);
            const uint64_t keep = kByteMasks.of[in.at[2 + r]];
            const uint64_t row = (kept & keep) | (moved & ~keep);
            std::memcpy(output + origin + r * kVideoWidth, &row, 8);
        }
    }
    in.at += length;
    return true;
}

void CopyBlock(const uint8_t* reference, int32_t origin, uint8_t* output) {
    for (int32_t r = 0; r < 8; ++r) std::memcpy(output + origin + r * kVideoWidth, reference + origin + r * kVideoWidth, 8);
}

bool DecodeBlocks(const uint8_t* reference, const uint8_t* data, int32_t size, uint8_t* output) {
    if (data == nullptr || size < 0) return false;
    Input in{data, data + size};
    for (int32_t top = 0; top < kVideoPictureBytes; top += 8 * kVideoWidth) {
        for (int32_t origin = top; origin < top + kVideoWidth; origin += 8) {
            if (!in.Has(2)) return false;
            const uint16_t c = Word(in.at);
            in.at += 2;
            bool ok = true;
            if (c == kVideoUnchanged) {
                CopyBlock(reference, origin, output);
            } else if (c == kVideoOffsetCopy || c == kVideoMaskedCopy) {
                ok = DecodeCopy(in, c, reference, origin, output);
            } else {
                ok = DecodeRuns(in, reference, origin, static_cast<int16_t>(c), output);
            }
            if (!ok) return false;
        }
    }
    return in.at == in.end;
}

// The video ends: the actor is switched off and, with `again`, the header
// is read anew should the actor be switched on once more.
void EndVideo(XActor* actor, bool again) {
    if (again) video.headerRead = 0;
    XActorDeactivate(actor);
}

void FreeVideoMemory() {
    if (video.frame != 0) XMemHdlFree(video.frame);
    video.frame = 0;
    XBmFree(&video.shown);
    XBmFree(&video.next);
}

}  // namespace

int16_t DecodeStreamFrame(const uint8_t* reference, const uint8_t* data, int32_t size, uint8_t* output) {
    return DecodeBlocks(reference, data, size, output) ? 1 : 0;
}

int16_t StartStreamVideo(XActor* actor) {
    if (actor == nullptr || video.on != 0) return 0;
    video.frame = XMemHdlAlloc(kVideoFrameBytes, XMEM_TYPE_ANY);
    if (video.frame == 0) return 0;
    XBmClear(&video.shown);
    XBmClear(&video.next);
    if (XBmCreate(&video.shown, kVideoWidth, kVideoHeight) == 0 ||
        XBmCreate(&video.next, kVideoWidth, kVideoHeight) == 0) {
        FreeVideoMemory();
        return 0;
    }
    XBmErase(&video.shown);
    XBmErase(&video.next);
    XActorSetUpdateFunc(actor, ReadStreamFrame);
    XActorSetDrawFunc(actor, DrawStreamFrame);
    XActorSetLayer(actor, kVideoActorLayer);
    XPalSetColourRange(0, XPAL_ENTRIES - 1, 0, 0, 0);
    XCanvasClear();
    video.on = 1;
    video.headerRead = 0;
    video.framesLeft = 0;
    return 1;
}

void StopStreamVideo() {
    if (video.on == 0) return;
    XStreamDropHead();
    video.on = 0;
    FreeVideoMemory();
}

int16_t StreamVideoStarted() { return video.on; }

void ReadStreamFrame(XActor* actor) {
    if (XActorIsVisible(actor) == 0 || video.on == 0 || XFilmHasPendingTransition() != 0) return;
    if (video.headerRead == 0) {
        if (XStreamRead(video.frame, 0, kVideoHeaderBytes, 1) != static_cast<uint32_t>(kVideoHeaderBytes)) {
            EndVideo(actor, false);
            return;
        }
        const auto* header = static_cast<const uint8_t*>(XMemHdlLock(video.frame));
        if (header == nullptr) {
            EndVideo(actor, false);
            return;
        }
        video.framesLeft = static_cast<int16_t>(Word(header + 2));
        XMemHdlUnlock(video.frame);
        video.headerRead = 1;
    }
    if (video.framesLeft <= 0) {
        EndVideo(actor, true);
        return;
    }
    if (XStreamRead(video.frame, 0, 4, 1) != 4) {
        EndVideo(actor, true);
        return;
    }
    uint32_t n = 0;
    if (const auto* length = static_cast<const uint8_t*>(XMemHdlLock(video.frame)); length != nullptr) {
        n = static_cast<uint32_t>(length[0] | (length[1] << 8) | (length[2] << 16)) |
            (static_cast<uint32_t>(length[3]) << 24);
        XMemHdlUnlock(video.frame);
    } else {
        EndVideo(actor, true);
        return;
    }
    if (n > static_cast<uint32_t>(kVideoFrameBytes) || XStreamRead(video.frame, 0, n, 1) != n) {
        EndVideo(actor, true);
        return;
    }
    const auto* data = static_cast<const uint8_t*>(XMemHdlLock(video.frame));
    const uint8_t* shown = XBmLock(&video.shown);
    uint8_t* next = XBmLock(&video.next);
    const int16_t decoded = data != nullptr && shown != nullptr && next != nullptr
                                ? DecodeStreamFrame(shown, data, static_cast<int32_t>(n), next)
                                : 0;
    if (next != nullptr) XBmUnlock(&video.next);
    if (shown != nullptr) XBmUnlock(&video.shown);
    if (data != nullptr) XMemHdlUnlock(video.frame);
    if (decoded == 0) {
        EndVideo(actor, true);
        return;
    }
    // The new frame is shown and the next one is coded against it.
    std::swap(video.shown, video.next);
    --video.framesLeft;
}

int16_t DrawStreamFrame(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                        int16_t redraw) {
    (void)actor;
    (void)screen;
    (void)clip;
    (void)x;
    (void)y;
    if (redraw == 0 || video.shown.data == 0) return 0;
    XCanvasDrawBitmap(&video.shown, 0, 0);
    XDirtyUseFull();
    return 1;
}

const StreamVideo& GetStreamVideo() { return video; }

void ResetVideoState() { video = StreamVideo{}; }
