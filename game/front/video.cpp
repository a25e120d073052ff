#include "game/front/video.h"

#include <algorithm>
#include <cstring>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xstream.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xpal.h"

namespace {

constexpr int32_t kBlockColumns = kVideoWidth / 8;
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

// Pixels k .. k + n - 1 of a block, a piece per block row: each(offset of
// the piece's first pixel from the block's top-left pixel, pixels).
template <typename Each>
void ForRowPieces(int32_t k, int32_t n, Each each) {
    while (n > 0) {
        const int32_t piece = std::min(n, 8 - (k & 7));
        each(PixelOffset(k), piece);
        k += piece;
        n -= piece;
    }
}

// The runs of one run-coded block; false when they break the rules.
bool DecodeRuns(Input& in, const uint8_t* reference, int32_t origin, int32_t offset, uint8_t* output) {
    uint8_t* const block = output + origin;
    int32_t k = 0;
    while (k < kBlockPixels) {
        if (!in.Has(1)) return false;
        const uint8_t b = *in.at++;
        if ((b & 1) == 0) {
            const int32_t n = b >> 1;
            if (n > kBlockPixels - k || !in.Has(n)) return false;
            ForRowPieces(k, n, [&](int32_t to, int32_t piece) {
                std::memcpy(block + to, in.at, static_cast<size_t>(piece));
                in.at += piece;
            });
            k += n;
        } else if (b == 1) {
            if (!in.Has(2)) return false;
            const int32_t n = in.at[0];
            const uint8_t colour = in.at[1];
            in.at += 2;
            if (n > kBlockPixels - k) return false;
            ForRowPieces(k, n, [&](int32_t to, int32_t piece) {
                std::memset(block + to, colour, static_cast<size_t>(piece));
            });
            k += n;
        } else {
            const int32_t n = b >> 2;
            if (n > kBlockPixels - k) return false;
            if ((b & 3) == 3 && n > 0) {
                const int32_t first = origin + PixelOffset(k) + offset;
                const int32_t last = origin + PixelOffset(k + n - 1) + offset;
                if (!Inside(first) || !Inside(last)) return false;
                ForRowPieces(k, n, [&](int32_t to, int32_t piece) {
                    std::memcpy(block + to, reference + (origin + offset + to), static_cast<size_t>(piece));
                });
            }
            k += n;
        }
    }
    return true;
}

// An offset or masked copy; false when the record is cut off or the block
// it copies from is not wholly inside the picture.
bool DecodeCopy(Input& in, uint16_t c, const uint8_t* reference, int32_t origin, uint8_t* output) {
    const int32_t length = c == kVideoOffsetCopy ? 2 : 10;
    if (!in.Has(length)) return false;
    const int32_t from = origin + static_cast<int16_t>(Word(in.at));
    if (!Inside(from) || !Inside(from + kBlockSpan)) return false;
    const uint8_t* masks = in.at + 2;
    in.at += length;
    for (int32_t r = 0; r < 8; ++r) {
        uint8_t* to = output + origin + r * kVideoWidth;
        const uint8_t* source = reference + from + r * kVideoWidth;
        const uint8_t keep = c == kVideoOffsetCopy ? 0 : masks[r];
        if (keep == 0) {
            std::memcpy(to, source, 8);
        } else if (keep != 0xFF) {
            for (int32_t i = 0; i < 8; ++i) {
                if (((keep >> i) & 1) == 0) to[i] = source[i];
            }
        }
    }
    return true;
}

bool DecodeBlocks(const uint8_t* reference, const uint8_t* data, int32_t size, uint8_t* output) {
    if (data == nullptr || size < 0) return false;
    Input in{data, data + size};
    for (int32_t b = 0; b < kVideoBlocks; ++b) {
        const int32_t origin = (b / kBlockColumns) * 8 * kVideoWidth + (b % kBlockColumns) * 8;
        if (!in.Has(2)) return false;
        const uint16_t c = Word(in.at);
        in.at += 2;
        if (c == kVideoUnchanged) continue;
        const bool ok = (c == kVideoOffsetCopy || c == kVideoMaskedCopy)
                            ? DecodeCopy(in, c, reference, origin, output)
                            : DecodeRuns(in, reference, origin, static_cast<int16_t>(c), output);
        if (!ok) return false;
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
    XBmFree(&video.reference);
    XBmFree(&video.output);
}

}  // namespace

int16_t DecodeStreamFrame(uint8_t* reference, const uint8_t* data, int32_t size, uint8_t* output) {
    const bool ok = DecodeBlocks(reference, data, size, output);
    if (ok) {
        std::memcpy(reference, output, kVideoPictureBytes);
    } else {
        std::memcpy(output, reference, kVideoPictureBytes);
    }
    return ok ? 1 : 0;
}

int16_t StartStreamVideo(XActor* actor) {
    if (actor == nullptr || video.on != 0) return 0;
    video.frame = XMemHdlAlloc(kVideoFrameBytes, XMEM_TYPE_ANY);
    if (video.frame == 0) return 0;
    XBmClear(&video.reference);
    XBmClear(&video.output);
    if (XBmCreate(&video.reference, kVideoWidth, kVideoHeight) == 0 ||
        XBmCreate(&video.output, kVideoWidth, kVideoHeight) == 0) {
        FreeVideoMemory();
        return 0;
    }
    XBmErase(&video.reference);
    XBmErase(&video.output);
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
    uint8_t* reference = XBmLock(&video.reference);
    uint8_t* output = XBmLock(&video.output);
    const int16_t decoded = data != nullptr && reference != nullptr && output != nullptr
                                ? DecodeStreamFrame(reference, data, static_cast<int32_t>(n), output)
                                : 0;
    if (output != nullptr) XBmUnlock(&video.output);
    if (reference != nullptr) XBmUnlock(&video.reference);
    if (data != nullptr) XMemHdlUnlock(video.frame);
    if (decoded == 0) {
        EndVideo(actor, true);
        return;
    }
    --video.framesLeft;
}

int16_t DrawStreamFrame(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                        int16_t redraw) {
    (void)actor;
    (void)screen;
    (void)clip;
    (void)x;
    (void)y;
    if (redraw == 0 || video.output.data == 0) return 0;
    XCanvasDrawBitmap(&video.output, 0, 0);
    XDirtyUseFull();
    return 1;
}

const StreamVideo& GetStreamVideo() { return video; }

void ResetVideoState() { video = StreamVideo{}; }
