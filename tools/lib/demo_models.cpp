#include "tools/lib/demo_models.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "game/sim/types.h"
#include "tools/lib/lebytes.h"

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

struct Vec {
    int32_t x, y, z;
};

// A vector scaled to the length of a Unit15 (32767).
Vec Unit(Vec v) {
    const int64_t length = IntSqrt(int64_t{v.x} * v.x + int64_t{v.y} * v.y + int64_t{v.z} * v.z);
    if (length == 0) return {0, 0, 0};
    return {static_cast<int32_t>(int64_t{v.x} * 32767 / length), static_cast<int32_t>(int64_t{v.y} * 32767 / length),
            static_cast<int32_t>(int64_t{v.z} * 32767 / length)};
}

// ------------------------------------------------------------------ models

constexpr uint8_t kFlatTurningMesh = 0x81;
constexpr uint8_t kHullPartKind = 1;
constexpr int32_t kNeverHidden = 0x7FFFFFFF;
constexpr uint8_t kViewpointCode = 31;

struct DemoHardpoint {
    uint8_t code;
    int32_t x, y, z;  // model units: twice the offsets the loader stores
};

// The weapon mounts and viewpoint of a craft type's base row as hardpoints.
std::vector<DemoHardpoint> CraftHardpoints(const CraftTypeRow& craft) {
    std::vector<DemoHardpoint> points;
    auto groups = [&](const uint8_t* kind, const uint8_t* first, const uint8_t* count) {
        for (int g = 0; g < 2; ++g) {
            if (kind[g] == 0) continue;
            for (int k = first[g]; k < first[g] + count[g] && k < 16; ++k) {
                const CraftTypeMount& m = craft.mounts[k];
                points.push_back({static_cast<uint8_t>(kind[g] + 120), m.side * 2, m.up * 2, m.forward * 2});
            }
        }
    };
    groups(craft.laserKind, craft.firstLaserMount, craft.laserMountCount);
    groups(craft.warheadKind, craft.firstWarheadMount, craft.warheadMountCount);
    if (craft.viewpointForward != 0 || craft.viewpointUp != 0)
        points.push_back({kViewpointCode, 0, craft.viewpointUp * 2, craft.viewpointForward * 2});
    return points;
}

// A tetrahedron of radius r (model units), nose forward (-y), one flat
// shaded face per side in colour bands 5..8.
void AppendTetrahedron(Bytes& out, int32_t r) {
    const std::array<Vec, 4> v = {Vec{0, -r, 0}, Vec{-r, r / 2, -r / 2}, Vec{r, r / 2, -r / 2}, Vec{0, r / 2, r}};
    // Edges as vertex pairs; faces as three corners with the edge from each
    // corner to the next.
    const std::array<std::array<uint8_t, 3>, 4> faces = {{{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}}};
    const std::array<std::array<uint8_t, 2>, 6> edges = {{{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}}};
    auto edgeOf = [&](uint8_t a, uint8_t b) {
        for (uint8_t e = 0; e < edges.size(); ++e)
            if ((edges[e][0] == a && edges[e][1] == b) || (edges[e][0] == b && edges[e][1] == a)) return e;
        throw std::logic_error("tetrahedron edge");
    };
    out.U8(kFlatTurningMesh);
    out.U8(0);  // no back-references
    out.U8(4);
    out.U8(6);
    out.U8(4);
    for (uint8_t f = 0; f < 4; ++f) out.U8(static_cast<uint8_t>(5 + f));
    out.I16(-r);
    out.I16(-r);
    out.I16(-r / 2);
    out.I16(r);
    out.I16(r / 2);
    out.I16(r);
    for (const Vec& p : v) {
        out.I16(p.x);
        out.I16(p.y);
        out.I16(p.z);
    }
    for (const Vec& p : v) {
        const Vec n = Unit(p);
        out.I16(n.x);
        out.I16(n.y);
        out.I16(n.z);
    }
    const size_t records = out.Size();
    out.Zero(4 * 8);
    for (size_t f = 0; f < faces.size(); ++f) {
        const Vec& a = v[faces[f][0]];
        const Vec& b = v[faces[f][1]];
        const Vec& c = v[faces[f][2]];
        const int64_t ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
        const int64_t wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
        Vec n = Unit({static_cast<int32_t>((uy * wz - uz * wy) / 64), static_cast<int32_t>((uz * wx - ux * wz) / 64),
                      static_cast<int32_t>((ux * wy - uy * wx) / 64)});
        // Outward: away from the centre of the solid.
        const int64_t outward = int64_t{n.x} * (a.x + b.x + c.x) + int64_t{n.y} * (a.y + b.y + c.y) +
                                int64_t{n.z} * (a.z + b.z + c.z);
        if (outward < 0) n = {-n.x, -n.y, -n.z};
        const size_t record = records + f * 8;
        out.SetU16(record, static_cast<uint16_t>(n.x));
        out.SetU16(record + 2, static_cast<uint16_t>(n.y));
        out.SetU16(record + 4, static_cast<uint16_t>(n.z));
        out.SetU16(record + 6, static_cast<uint16_t>(out.Size() - record));
        out.U8(3);
        for (int k = 0; k < 3; ++k) {
            out.U8(faces[f][k]);
            out.U8(edgeOf(faces[f][k], faces[f][(k + 1) % 3]));
        }
        out.U8(faces[f][0]);
        out.U8(0);
    }
    out.I16(0);  // no markers
}

}  // namespace

std::vector<uint8_t> DemoModelEntry(uint16_t objectType, bool large) {
    (void)large;  // both bank sets carry the same models
    const ObjectTypeRow* row = GetBaseObjectType(objectType);
    if (row == nullptr || (row->flags & TypePolygonModel) == 0)
        throw std::invalid_argument("object type " + std::to_string(objectType) + " has no model");
    const int32_t r = std::min<int32_t>(2 * row->radius, 0x7FFF);  // model units
    const CraftTypeRow* craft = row->craftType == NotCraft ? nullptr : GetBaseCraftType(row->craftType);
    const std::vector<DemoHardpoint> points = craft != nullptr ? CraftHardpoints(*craft) : std::vector<DemoHardpoint>{};

    Bytes out;
    out.U16(0);  // dropped by the loader
    out.U16(0);  // not read
    // Header, from the shape base.
    const size_t base = out.Size();
    out.Zero(32);
    out.SetU16(base + 4, static_cast<uint16_t>(std::min(2 * r, 0xFFFF)));
    out.SetU16(base + 6, static_cast<uint16_t>(std::min(2 * r, 0xFFFF)));
    out.SetU16(base + 8, static_cast<uint16_t>(std::min(2 * r, 0xFFFF)));
    out.SetU16(base + 10, static_cast<uint16_t>(2 * row->radius));
    out.SetU32(base + 12, kNeverHidden);
    out.data[base + 28] = 1;  // parts
    out.data[base + 29] = 1;  // ordering roots
    // The ordering root, the part, its tree leaf, its level-of-detail list,
    // the mesh and the hardpoints.
    const size_t root = out.Size();
    out.Zero(6);
    const size_t part = out.Size();
    out.Zero(64);
    const size_t leaf = out.Size();
    out.Zero(16);  // offset A 0: a leaf of part 0
    const size_t lod = out.Size();
    out.U32(kNeverHidden);
    out.U16(6);
    AppendTetrahedron(out, r * 3 / 4);
    const size_t hardpoints = out.Size();
    for (const DemoHardpoint& p : points) {
        const size_t at = out.Size();
        out.Zero(16);
        out.data[at] = p.code;
        out.SetU16(at + 2, static_cast<uint16_t>(static_cast<int16_t>(p.x)));
        out.SetU16(at + 4, static_cast<uint16_t>(static_cast<int16_t>(p.y)));
        out.SetU16(at + 6, static_cast<uint16_t>(static_cast<int16_t>(p.z)));
    }
    out.SetU16(root, static_cast<uint16_t>(leaf - root - 2));
    out.SetU16(part, kHullPartKind);
    out.SetU32(part + 12, kNeverHidden);
    out.data[part + 43] = static_cast<uint8_t>(points.size());
    out.SetU16(part + 44, static_cast<uint16_t>(lod - part));
    out.SetU16(part + 46, static_cast<uint16_t>(hardpoints - part));
    return out.data;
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
