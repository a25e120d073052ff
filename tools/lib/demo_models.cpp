#include "tools/lib/demo_models.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "game/sim/types.h"
#include "tools/lib/demo_craft.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/model.h"

namespace tools {

namespace {

// Bytes written at a position of a growing buffer.
struct Bytes {
    std::vector<uint8_t> data;
    size_t Size() const { return data.size(); }
    void U8(uint8_t v) { PutU8(data, v); }
    void U16(uint16_t v) { PutU16(data, v); }
    void I16(int32_t v) { PutU16(data, static_cast<uint16_t>(static_cast<int16_t>(v))); }
    void U32(uint32_t v) { PutU32(data, v); }
    void Zero(size_t n) { data.insert(data.end(), n, 0); }
    void SetU16(size_t at, uint16_t v) {
        data[at] = static_cast<uint8_t>(v);
        data[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void SetU32(size_t at, uint32_t v) {
        SetU16(at, static_cast<uint16_t>(v));
        SetU16(at + 2, static_cast<uint16_t>(v >> 16));
    }
};

// The largest r with r * r <= v (v >= 0).
int64_t IntSqrt(int64_t v) {
    int64_t low = 0, high = 3037000499;  // high * high fits 63 bits
    while (low < high) {
        const int64_t mid = low + (high - low + 1) / 2;
        if (mid * mid <= v) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

}  // namespace

// ------------------------------------------------------------------ models

std::vector<uint8_t> DemoModelEntry(uint16_t objectType, bool large) {
    std::vector<uint8_t> entry;
    std::string error;
    if (!ModelBankEntry(DemoModel(objectType, large), entry, error))
        throw std::logic_error("object type " + std::to_string(objectType) + ": " + error);
    return entry;
}

// ------------------------------------------------------------------ frame sets

namespace {

constexpr uint32_t kSetHeaderBytes = 52;
constexpr uint32_t kFrameRecordBytes = 48;
constexpr uint32_t kColours = 4;
constexpr uint8_t kRunFormat = 4;

// How many frames of a bitmap type the animation sequences name.
uint8_t FrameCountOf(uint16_t objectType) {
    int32_t last = 0;
    for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
        const uint16_t* sequence = GetBaseObjectType(t)->animation;
        for (uint16_t i = 0; i < AnimationLength(t); ++i) {
            const uint16_t word = sequence[i];
            if (word < 0x8000 || word >= 0xFF00) continue;
            if (((word & 0x7FFF) >> 7) == objectType) last = std::max<int32_t>(last, word & 0x7F);
        }
    }
    return static_cast<uint8_t>(last + 1);
}

// Four colours (8-bit R, G, B) by the kind of object.
std::array<std::array<uint8_t, 3>, kColours> ColoursOf(uint16_t objectType, uint8_t variant) {
    if (objectType >= 127 && objectType <= 136)  // explosions
        return {{{255, 255, 200}, {255, 200, 60}, {230, 110, 20}, {140, 40, 10}}};
    if (objectType >= 110 && objectType <= 113)  // dust
        return {{{200, 200, 200}, {150, 150, 150}, {110, 110, 110}, {70, 70, 70}}};
    // Planets and far objects: a hue per variant or type.
    const uint8_t k = static_cast<uint8_t>((variant + objectType) % 6);
    const uint8_t r = static_cast<uint8_t>(k & 1 ? 220 : 90);
    const uint8_t g = static_cast<uint8_t>(k & 2 ? 200 : 100);
    const uint8_t b = static_cast<uint8_t>(k & 4 ? 120 : 230);
    return {{{r, g, b},
             {static_cast<uint8_t>(r * 3 / 4), static_cast<uint8_t>(g * 3 / 4), static_cast<uint8_t>(b * 3 / 4)},
             {static_cast<uint8_t>(r / 2), static_cast<uint8_t>(g / 2), static_cast<uint8_t>(b / 2)},
             {static_cast<uint8_t>(r / 4), static_cast<uint8_t>(g / 4), static_cast<uint8_t>(b / 4)}}};
}

// A filled disc of diameter d in rows of gap and run codes, lightest in the
// middle; the origin puts the anchor at its centre.
void AppendDisc(Bytes& out, int32_t d) {
    out.I16(-d / 2);  // origin x
    out.Zero(2);
    out.I16(-d / 2);  // origin y
    out.Zero(10);
    const int32_t r2 = (d / 2) * (d / 2);
    for (int32_t y = 0; y < d; ++y) {
        const int32_t dy = 2 * y - (d - 1);
        const int32_t half = static_cast<int32_t>(IntSqrt(std::max<int64_t>(0, int64_t{4} * r2 - int64_t{dy} * dy)) / 2);
        const int32_t width = std::max(1, 2 * half);
        const int32_t gap = (d - width) / 2;
        if (gap > 0) {
            out.U8(0xFC);
            out.U8(static_cast<uint8_t>(gap));
        }
        const int32_t shade = 1 + std::min<int32_t>(2, std::abs(dy) * 3 / (d + 1));
        out.U8(0xFD);
        out.U8(static_cast<uint8_t>(width - 1));  // a run covers its length + 1
        out.U8(static_cast<uint8_t>(shade));
        out.U8(0xFE);
    }
    out.U8(0xFF);
}

}  // namespace

std::vector<uint8_t> DemoFrameSetEntry(uint16_t objectType, uint8_t variant, bool large) {
    const ObjectTypeRow* row = GetBaseObjectType(objectType);
    if (row == nullptr || (row->flags & TypeBitmapFrames) == 0)
        throw std::invalid_argument("object type " + std::to_string(objectType) + " has no frames");
    const uint8_t frames = FrameCountOf(objectType);
    const int32_t scale = large ? 2 : 1;
    const bool far = row->category == 4 || objectType == PlanetObjectType;  // drawn on the sky

    Bytes out;
    out.Zero(kSetHeaderBytes);
    out.SetU32(4, uint32_t{frames} * kColours);
    out.SetU32(16, kSetHeaderBytes);
    out.SetU32(24, frames);
    const size_t list = out.Size();
    out.Zero(size_t{frames} * 4);
    const auto colours = ColoursOf(objectType, variant);
    for (uint8_t f = 0; f < frames; ++f) {
        const size_t frame = out.Size();
        out.SetU32(list + size_t{f} * 4, static_cast<uint32_t>(frame));
        const int32_t diameter = scale * (far ? 24 : 6 + 2 * (f % 6));
        out.Zero(kFrameRecordBytes);
        out.SetU32(frame + 4, kFrameRecordBytes);                          // colour table
        out.SetU32(frame + 8, kFrameRecordBytes + kColours * 4);           // image header
        out.SetU16(frame + 16, static_cast<uint16_t>(diameter));
        out.SetU16(frame + 20, static_cast<uint16_t>(diameter));
        out.SetU32(frame + 32, kRunFormat);
        out.SetU32(frame + 36, 24);
        out.SetU32(frame + 40, kColours);
        for (const auto& c : colours) {
            out.U8(c[0]);
            out.U8(c[1]);
            out.U8(c[2]);
            out.U8(0);
        }
        AppendDisc(out, diameter);
    }
    out.SetU32(0, static_cast<uint32_t>(out.Size()));
    return out.data;
}

}  // namespace tools
