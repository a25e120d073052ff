/*
 * Turns shapes into span-renderer submissions one object at a time and decides which of two
 * overlapping objects covers the other. DrawObject picks a shape's ordering root by depth, puts
 * the camera into model coordinates, and OrderPartsByTree walks the shape's plane tree to list
 * visible parts in PartList. DrawOrderedParts then draws each part's level-of-detail mesh through
 * DrawMesh, handling highlights, removed and turned craft components, and burning sprites.
 * DrawPolygonMesh writes a face-order record into SpanWorkBuffer at FaceOrderUsed, filed under
 * ObjectCounter in FaceOrderOffsets, and submits faces in tree or list order, shaded from the
 * colour bands in ShadeRamps; markings add records of their own. ObjectCounter, MarkingsCounter
 * and FaceOrderUsed grow with each drawn mesh, and within this file only ResetModelState sets them
 * back.
 */
#include "game/render/model.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "game/front/preview.h"
#include "game/render/backdrop.h"
#include "game/render/blockfill.h"
#include "game/render/camera.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/spanfill.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"

namespace {

using Band = std::array<uint8_t, 16>;

// Sixteen consecutive palette indices, for example Run(64) gives 64..79.
constexpr Band Run(int first) {
    Band b{};
    for (int i = 0; i < 16; ++i) b[i] = uint8_t(first + i);
    return b;
}
constexpr Band Fill(int value) {
    Band b{};
    for (auto& v : b) v = uint8_t(value);
    return b;
}
// Adds to every entry with 8-bit wraparound, so the bands derived from the explicit tables keep
// their spacing.
constexpr Band Plus(Band b, int add) {
    for (auto& v : b) v = uint8_t(v + add);
    return b;
}

constexpr Band kBand9 = {72, 72, 73, 74, 74, 75, 76, 77, 77, 78, 79, 80, 80, 81, 82, 83};
constexpr Band kBand13 = {144, 145, 146, 146, 147, 148, 149, 149, 150, 151, 152, 152, 153, 154, 155, 155};
constexpr Band kBand16 = {180, 180, 181, 181, 182, 182, 183, 183, 184, 184, 185, 185, 185, 185, 185, 185};
constexpr Band kBand17 = {180, 180, 180, 181, 181, 181, 182, 182, 183, 183, 184, 184, 185, 185, 185, 185};
constexpr Band kBand24 = {156, 156, 157, 157, 158, 158, 159, 159, 160, 160, 161, 161, 162, 162, 163, 163};
constexpr Band kBand25 = {159, 159, 160, 160, 160, 161, 161, 161, 162, 162, 162, 163, 163, 163, 164, 164};
constexpr Band kBand26 = {162, 162, 163, 163, 163, 164, 164, 164, 165, 165, 165, 166, 166, 166, 167, 167};
constexpr Band kBand27 = {139, 139, 140, 140, 140, 141, 141, 141, 142, 142, 142, 142, 143, 143, 143, 143};

// Entry n - 1 is colour band n. ColourBand codes select bands by this position, so reordering
// entries changes every colour that uses them.
constexpr std::array<Band, kShadeBandCount> kBands = {
    Run(64),  Run(84),  Run(104), Run(124), Run(68),  Run(88),  Run(108), Run(128),              // 1..8
    kBand9,   Plus(kBand9, 20), Plus(kBand9, 40), Plus(kBand9, 60),                               // 9..12
    kBand13,  Plus(kBand13, 12), Plus(kBand13, 24), kBand16, kBand17,                             // 13..17
    Run(124), Run(128), Plus(kBand9, 60), Fill(248), Fill(249), Fill(250),                        // 18..23
    kBand24,  kBand25,  kBand26,  kBand27,                                                        // 24..27
    Run(65),  Run(85),  Run(105), Run(125), Run(66),  Run(86),  Run(106), Run(126),              // 28..35
    Run(67),  Run(87),  Run(107), Run(127),                                                       // 36..39
    Plus(kBand24, 12), Plus(kBand25, 12), Plus(kBand26, 12),                                      // 40..42
    Plus(kBand24, -12), Plus(kBand25, -12), Plus(kBand26, -12)};                                  // 43..45

// Lays the bands end to end, band b (counting from 0) at bytes 16b..16b + 15.
constexpr std::array<uint8_t, kShadeBandCount * 16> Flatten() {
    std::array<uint8_t, kShadeBandCount * 16> flat{};
    for (int b = 0; b < kShadeBandCount; ++b)
        for (int i = 0; i < 16; ++i) flat[size_t(b * 16 + i)] = kBands[size_t(b)][size_t(i)];
    return flat;
}

// The unchanged ramps, used to restore band 13 in SetColourScheme and all bands in
// ResetModelState.
const std::array<uint8_t, kShadeBandCount * 16> kBaseRamps = Flatten();

}  // namespace

// The working ramps that ShadeRampEntry reads; in this file only band 13 is ever overwritten after
// initialisation.
uint8_t ShadeRamps[kShadeBandCount * 16] = {};

uint16_t MarkingsSwitch = 1;
uint8_t VertexLightingSwitch = kVertexLightingOn;
uint16_t HighlightId = 0xFFFF;
uint16_t HighlightComponent = 0xFFFF;
uint8_t HighlightState = 0;
uint16_t CurrentPartNumber = 0;

// Object numbers start at 1 because FaceOrderRecord rejects 0; a mesh record takes one number, or
// two for 128 edges and more.
uint16_t ObjectCounter = 1;
uint16_t MarkingsCounter = 0;
// Bytes of SpanWorkBuffer taken this frame by face-order and markings records; every new record
// starts at this offset.
int32_t FaceOrderUsed = 0;
int32_t FaceOrderOffsets[129] = {};
int32_t MarkingOffsets[128] = {};

uint8_t PartList[kPartListSize] = {};
int32_t PartListCount = 0;

namespace {

// Byte offsets of bands 13, 14 and 15 in the flattened ramps (band n starts at (n - 1) * 16).
constexpr size_t kRamp13 = 12 * 16;
constexpr size_t kRamp14 = 13 * 16;
constexpr size_t kRamp15 = 14 * 16;

// ------------------------------------------------------------------ the object being drawn

// The camera's place in the current object's model frame (DrawObject) and
// the scale exponent between it and the tree's plane points.
struct CameraInModel {
    int32_t c[3] = {};
    int32_t exponent = 0;
};
CameraInModel cameraInModel;

// Face flags of the mesh being drawn.
constexpr uint8_t kFaceFront = 0x01;
constexpr uint8_t kFaceSpans = 0x04;
constexpr uint8_t kFaceBack = 0x10;
constexpr uint8_t kFaceVertexShaded = 0x20;

// Scratch of the one polygon mesh being drawn. DrawPolygonMesh fills it, and DrawFace, ShadeFace,
// DrawFaceMarkings and DrawFacesByTree read it. The per-face arrays are indexed by face number, so
// a mesh addresses at most 256 faces.
struct MeshDrawState {
    uint8_t* mesh = nullptr;
    MeshLayout layout;
    bool oriented = false;
    uint8_t* record = nullptr;  // the face-order record
    // The next pair slot in the face-order record; slot 0 is never written, so drawing starts at
    // 1.
    int32_t drawIndex = 1;
    uint8_t flags[256] = {};
    uint8_t marking[256] = {};       // marking index, 0 none
    const uint8_t* markingData[256] = {};
    uint8_t shade[256] = {};         // the flat shade level of the face's last colour
    ScreenPoint lineEnds[256][2] = {};
};
MeshDrawState meshDraw;

// The smaller of the buffer's size and the face-order limit; 0 without a buffer, so every room
// check fails.
int32_t WorkCapacity() {
    if (SpanWorkBuffer == nullptr) return 0;
    return std::min<int32_t>(kFaceOrderBufferBytes, SpanWorkBufferBytes);
}

const uint8_t* FaceDef(uint8_t k) { return FaceDefinition(meshDraw.mesh, meshDraw.layout, k); }

// Saturates instead of wrapping, so extreme camera-space values stay at the edges instead of
// jumping to the other side.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void ReadVector(const uint8_t* at, int32_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = ShapeI16(at + 2 * i);
}

}  // namespace

// ------------------------------------------------------------------ colour bands

static const bool shadeRampsFilled = [] {
    std::copy(kBaseRamps.begin(), kBaseRamps.end(), ShadeRamps);
    return true;
}();

// Only band 13 changes: scheme 1 copies the unchanged band 13 back, scheme 2 copies band 15, and
// any other value, 0 included, copies band 14. Bands 14 and 15 are read from ShadeRamps, which
// this file never rewrites there.
void SetColourScheme(uint8_t scheme) {
    const uint8_t* from = scheme == 1 ? kBaseRamps.data() + kRamp13 : ShadeRamps + (scheme == 2 ? kRamp15 : kRamp14);
    std::copy(from, from + 16, ShadeRamps + kRamp13);
}

// Bit 7 is a separate flag of the colour code, so only the low seven bits select the band; 0
// becomes band 1 and values past kShadeBandCount become the last band.
uint8_t ColourBand(uint8_t code) {
    const uint8_t band = code & 0x7F;
    return static_cast<uint8_t>(std::clamp<int>(band, 1, kShadeBandCount));
}

// Level 15 reads the band's first entry and level 0 its last. Example: band 1 is Run(64) at
// ShadeRamps[0..15], so level 0 gives ShadeRamps[15] = 79 and level 15 gives ShadeRamps[0] = 64.
uint8_t ShadeRampEntry(uint8_t band, int32_t level) {
    const int32_t b = std::clamp<int32_t>(band, 1, kShadeBandCount);
    const int32_t s = std::clamp<int32_t>(level, 0, 15);
    return ShadeRamps[16 * b - 1 - s];
}

namespace {

// Highlight groups of colour codes 1..39: 1 for 5-8, 21, 25, 34-39; 2 for
// 9-12, 23, 26, 27; 0 for the others.
int32_t HighlightGroup(uint8_t band) {
    if ((band >= 5 && band <= 8) || band == 21 || band == 25 || (band >= 34 && band <= 39)) return 1;
    if ((band >= 9 && band <= 12) || band == 23 || band == 26 || band == 27) return 2;
    return 0;
}

// Beam-target objects (state 1) use bands 40..42, targeted components (state 2) bands 43..45, and
// otherwise bands 24..26. Example: band 10 is group 2, so state 1 gives band 42.
uint8_t HighlightBand(uint8_t band) {
    const int32_t group = HighlightGroup(band);
    const int32_t first = HighlightState == 1 ? 40 : HighlightState == 2 ? 43 : 24;
    return static_cast<uint8_t>(first + group);
}

}  // namespace

// ------------------------------------------------------------------ face-order records

uint8_t* FaceOrderRecord(int32_t objectNumber) {
    if (SpanWorkBuffer == nullptr || objectNumber < 1 || objectNumber >= 129) return nullptr;
    return SpanWorkBuffer + FaceOrderOffsets[objectNumber];
}

// ------------------------------------------------------------------ faces

int32_t IsFaceFront(uint8_t face) {
    const uint8_t* record = meshDraw.mesh + meshDraw.layout.faces + kFaceRecordSize * face;
    int32_t normal[3];
    ReadVector(record, normal);
    int32_t camera[3];
    for (int j = 0; j < 3; ++j) {
        const int32_t column[3] = {ObjectToCamera[0][j], ObjectToCamera[1][j], ObjectToCamera[2][j]};
        camera[j] = ClampedProduct(normal, column);
    }
    const int32_t* v = MeshWork.vertex[FaceDef(face)[3]];
    int64_t sum = 0;
    for (int j = 0; j < 3; ++j) sum += (int64_t{camera[j]} * v[j]) >> 15;
    return sum < 0 ? 0 : 2;
}

namespace {

// The light word of vertex v: the sun on its normal, then the point lights.
int32_t VertexLight(int32_t v, uint8_t header) {
    const MeshLayout& m = meshDraw.layout;
    int32_t normal[3];
    ReadVector(meshDraw.mesh + m.normals + 6 * size_t(v), normal);
    int32_t light = ClampedProduct(normal, ObjectLight);
    // Negative sun light is floored at 0, except on two-corner faces flagged both two-sided and
    // vertex-lit, which keep it.
    if (light < 0 && header != (kFaceTwoSided | kFaceVertexLit | 2)) light = 0;
    int32_t position[3];
    ReadVector(meshDraw.mesh + m.vertices + 6 * size_t(v), position);
    const int32_t count = std::clamp<int32_t>(PointLightCount, 0, kPointLightCount);
    for (int32_t j = 0; j < count; ++j) {
        const PointLight& p = PointLights[j];
        const int64_t d[3] = {int64_t{position[0]} - p.x, int64_t{position[1]} - p.y, int64_t{position[2]} - p.z};
        const int64_t r = ApproxDistance(Wrap32(d[0]), Wrap32(d[1]), Wrap32(d[2]));
        // Lights farther than 128 times their strength add nothing. A vertex exactly on a light
        // gets full light, and the rest are skipped.
        if (r > int64_t{p.strength} * 128) continue;
        if (r <= 0) {
            light = 0x7FFF;
            break;
        }
        // d scaled to a unit vector of length 32768. The 0x8000 bias makes w positive unless the
        // normal points away from the light. Example: w = 0x8000 (the light square to the normal),
        // strength 64 and r = 4096 add 32768 * 64 / (4096 + 1) = 511.
        const int32_t u[3] = {Wrap32(d[0] * 32768 / r), Wrap32(d[1] * 32768 / r), Wrap32(d[2] * 32768 / r)};
        const int64_t w = int64_t{ClampedProduct(normal, u)} + 0x8000;
        if (w > 0) {
            const int64_t added = w * p.strength / (((r * r) >> 12) + 1);
            const int64_t sum = int64_t{light} + added;
            // Reaching 0x7FFF saturates the light and stops adding further lights.
            if (sum > 0x7FFF) {
                light = 0x7FFF;
                break;
            }
            light = static_cast<int32_t>(sum);
        }
    }
    return light;
}

}  // namespace

// Returns a palette index, or the code itself when the mesh keeps world orientation or the face is
// vertex-lit without bit 7. A highlighted object swaps the band but keeps bit 7.
uint8_t ShadeFace(uint8_t code, uint8_t face) {
    if (!meshDraw.oriented) return code;
    if (CurrentObjectId == HighlightId)
        code = static_cast<uint8_t>((code & 0x80) | HighlightBand(ColourBand(code)));
    const uint8_t* def = FaceDef(face);
    const uint8_t header = def[0];
    // Each corner's light is computed once per mesh while its cache holds -1. Two-sided faces
    // recompute it every time, because DrawFace flips the sun direction for their back side.
    if ((header & kFaceVertexLit) != 0 && (VertexLightingSwitch & kVertexLightingOn) != 0) {
        const int32_t n = header & kFaceCornerMask;
        for (int32_t i = 0; i < n; ++i) {
            // Two-corner faces keep their ends at def[3] and def[4]; polygons keep a vertex in
            // every other byte from def[1].
            const uint8_t v = n == 2 ? def[3 + i] : def[1 + 2 * i];
            if (MeshWork.light[v] == -1 || (header & kFaceTwoSided) != 0) MeshWork.light[v] = VertexLight(v, header);
        }
        meshDraw.flags[face] |= kFaceVertexShaded;
        if ((code & 0x80) == 0) return code;
    }
    const uint8_t* record = meshDraw.mesh + meshDraw.layout.faces + kFaceRecordSize * face;
    int32_t normal[3];
    ReadVector(record, normal);
    const int32_t g = ClampedProduct(normal, ObjectLight);
    // Flat level = sun light >> 11, capped at 15 and floored at 0. Example: 0x4000 gives level 8.
    // The level is kept for the face's markings.
    const int32_t s = g < 0 ? 0 : std::min(g >> 11, 15);
    meshDraw.shade[face] = static_cast<uint8_t>(s);
    return ShadeRampEntry(ColourBand(code), s);
}

// ------------------------------------------------------------------ wide lines

int32_t LinePixelWidth(int16_t width, int32_t depthA, int32_t depthB) {
    int32_t w = AsInt16(int32_t{width} * FlightProjection.pixelScale);
    const int64_t average = (int64_t{std::max(depthA, 1)} + std::max(depthB, 1)) / 2;
    const int64_t divisor = average >> 8;
    if (divisor >= 1) w = static_cast<int32_t>(w / divisor);
    return std::max(w + 1, 1);
}

// Builds a band w pixels thick from two parallel side edges. Shallow lines (|dx| >= |dy|) are
// ordered left to right, offset vertically and closed by two constant edges w rows tall at their
// ends; steep lines are offset horizontally. Offsets are -a and w - a with a = (w + 1) / 2: width
// 4 gives -2 and +2, width 3 gives -2 and +1. Nothing is submitted once StandaloneCounter has
// reached its limit, or when the band's box lies outside the view.
void SubmitWideLine(ScreenPoint start, ScreenPoint end, int32_t width, int32_t startLight, int32_t endLight,
                    bool shaded) {
    if (StandaloneCounter == kStandaloneLimit) return;
    const int64_t w = std::max(width, 1);
    const int64_t a = (w + 1) / 2;
    const int64_t dx = int64_t{end.x} - start.x;
    const int64_t dy = int64_t{end.y} - start.y;
    const bool shallow = std::llabs(dx) >= std::llabs(dy);
    if (shallow && dx < 0) {
        std::swap(start, end);
        std::swap(startLight, endLight);
    }
    // The band's extent: rows [top, bottom), columns [left, right).
    int64_t top, bottom, left, right;
    if (shallow) {
        top = std::min(start.y, end.y) - a;
        bottom = std::max(start.y, end.y) - a + w;
        left = start.x;
        right = end.x;
    } else {
        top = std::min(start.y, end.y);
        bottom = std::max(start.y, end.y);
        left = std::min(start.x, end.x) - a;
        right = std::max(start.x, end.x) - a + w;
    }
    // Rejects the whole band when its bounding box misses the view, before any edge is added.
    if (bottom <= 0 || top >= SpanStores.viewHeight || right <= 0 || left >= SpanStores.viewWidth) return;
    const auto at = [](int64_t x, int64_t y) { return ScreenPoint{Clamp32(x), Clamp32(y)}; };
    if (shallow) {
        const int64_t up = -a;
        const int64_t down = w - a;
        AddSideEdge(at(start.x, start.y + up), at(end.x, end.y + up), startLight, endLight, shaded);
        AddSideEdge(at(start.x, start.y + down), at(end.x, end.y + down), startLight, endLight, shaded);
        const int32_t count = static_cast<int32_t>(w);
        AddConstantEdge(Clamp32(start.y + up), count, start.x, shaded ? startLight : 0);
        AddConstantEdge(Clamp32(end.y + up), count, end.x, shaded ? endLight : 0);
    } else {
        const int64_t leftOff = -a;
        const int64_t rightOff = w - a;
        AddSideEdge(at(start.x + leftOff, start.y), at(end.x + leftOff, end.y), startLight, endLight, shaded);
        AddSideEdge(at(start.x + rightOff, start.y), at(end.x + rightOff, end.y), startLight, endLight, shaded);
    }
    // Each submitted line takes the next standalone number; a rejected line takes none.
    AdvanceStandaloneCounter();
}

// Keys the line with the object number and the face's draw index so it sorts with the rest of the
// mesh. StandaloneCounter is put back afterwards, so mesh lines do not use up the numbers of
// standalone lines.
void DrawLineFace(uint8_t face) {
    const uint8_t* def = FaceDef(face);
    const uint8_t a = def[3];
    const uint8_t b = def[4];
    EdgeWalk.keyHigh = ObjectCounter;
    EdgeWalk.keyLow = def[5];
    EdgeWalk.face = MeshWork.drawIndex;
    const uint16_t counter = StandaloneCounter;
    const int32_t width = LinePixelWidth(ShapeI16(def + 1), MeshWork.vertex[a][2], MeshWork.vertex[b][2]);
    SubmitWideLine(meshDraw.lineEnds[face][0], meshDraw.lineEnds[face][1], width, MeshWork.light[a], MeshWork.light[b],
                   (meshDraw.flags[face] & kFaceVertexShaded) != 0);
    StandaloneCounter = counter;
}

// ------------------------------------------------------------------ markings

namespace {

// A marking corner: face corner `corner` moved toward the previous corner by
// a/32 and toward the next by b/32 of the way (camera space).
void MarkingPoint(const uint8_t* def, int32_t corners, const uint8_t* triple, int32_t out[3]) {
    const int32_t c = triple[0];
    const int32_t* here = MeshWork.vertex[def[1 + 2 * c]];
    const int32_t* prev = MeshWork.vertex[def[1 + 2 * ((c + corners - 1) % corners)]];
    const int32_t* next = MeshWork.vertex[def[1 + 2 * ((c + 1) % corners)]];
    for (int k = 0; k < 3; ++k) {
        const int64_t moved = int64_t{here[k]} + ((int64_t{prev[k]} - here[k]) * triple[1] >> 5) +
                              ((int64_t{next[k]} - here[k]) * triple[2] >> 5);
        out[k] = Clamp32(moved);
    }
}

// An end behind the camera is clipped toward the other end before projection, so projection never
// sees a negative depth.
ScreenPoint ProjectMarkingEnd(const int32_t p[3], const int32_t other[3]) {
    int32_t q[3] = {p[0], p[1], p[2]};
    if (q[2] < 0) ClipToNearPlane(q, other[0], other[1], other[2]);
    return {ProjectX(q[0], q[2]), ProjectY(q[1], q[2])};
}

}  // namespace

// Draws the marking polygons of one face and files a markings record with one colour per polygon
// at MarkingOffsets[index]. The frame must have room for at least 32 bytes per polygon and one
// record; otherwise nothing is drawn or filed.
void DrawFaceMarkings(uint8_t face) {
    const uint8_t index = meshDraw.marking[face];
    const uint8_t* data = meshDraw.markingData[face];
    if (index == 0 || data == nullptr || index >= 128) return;
    const int32_t polygons = std::min<int32_t>(data[0], kMarkingMaxPolygons);
    const int32_t capacity = WorkCapacity();
    if (FaceOrderUsed + std::max(32 * polygons, kMarkingsRecordBytes) > capacity) return;
    const uint8_t* def = FaceDef(face);
    const int32_t corners = def[0] & kFaceCornerMask;
    const uint8_t* colours = data + 1;
    const uint16_t counter = StandaloneCounter;
    const uint8_t subId = CurrentSubId;
    const uint8_t* p = data + 1 + polygons;
    for (int32_t i = 0; i < polygons; ++i) {
        // A 0xFF prefix carries a depth gate: once the face's first corner lies deeper than the
        // gate, this polygon and all later ones are skipped.
        if (p[0] == 0xFF) {
            const int32_t gate = ShapeI32(p + 1);
            p += 5;
            if (MeshWork.vertex[def[1]][2] > gate) break;
        }
        const int32_t n = p[0];
        // A count above kMarkingMaxPolygons marks a line between two points, whose width is the
        // excess times the pixel scale.
        const int32_t points = n > kMarkingMaxPolygons ? 2 : n;
        int32_t camera[kMarkingMaxPolygons][3];
        int32_t inFront = 0;
        for (int32_t k = 0; k < points; ++k) {
            MarkingPoint(def, corners, p + 1 + 3 * k, camera[k]);
            if (camera[k][2] >= 0) ++inFront;
        }
        p += 1 + 3 * points;
        // Polygons with every point behind the camera are skipped, but their colour still goes
        // into the record.
        if (inFront == 0) continue;
        // Each polygon takes its own standalone number (127 - i) and the marking index as sub-id;
        // both are restored after the loop.
        StandaloneCounter = static_cast<uint16_t>(127 - i);
        CurrentSubId = index;
        if (n > kMarkingMaxPolygons) {
            EdgeWalk.keyHigh = 255 - i;
            EdgeWalk.keyLow = index;
            EdgeWalk.face = 0;
            SubmitWideLine(ProjectMarkingEnd(camera[0], camera[1]), ProjectMarkingEnd(camera[1], camera[0]),
                           (n - kMarkingMaxPolygons) * FlightProjection.pixelScale, 0, 0, false);
        } else {
            ProjectPolygon(camera, points);
            SpanPolygon.colour = colours[i];
            SubmitPolygon();
        }
    }
    StandaloneCounter = counter;
    CurrentSubId = subId;
    // The markings record: object number, draw index, one colour per layer.
    uint8_t* record = SpanWorkBuffer + FaceOrderUsed;
    std::fill(record, record + kMarkingsRecordBytes, uint8_t{0});
    record[0] = Wrap8(ObjectCounter);
    record[1] = Wrap8(MeshWork.drawIndex);
    const bool highlighted = CurrentObjectId == HighlightId;
    const bool vertexShaded = (meshDraw.flags[face] & kFaceVertexShaded) != 0;
    for (int32_t i = 0; i < polygons; ++i) {
        const uint8_t c = colours[i];
        uint8_t colour;
        // Highlighted faces take the highlight band, vertex-shaded faces keep the raw code, and
        // the others take the face's flat level minus bits 6..7. Example: code 0x45 is band 5
        // minus 1; at level 0 band 5 (Run(68)) gives 83, so the colour is 82.
        if (highlighted) {
            colour = HighlightBand(ColourBand(c & 0x3F));
        } else if (vertexShaded) {
            colour = c;
        } else {
            colour = Wrap8(ShadeRampEntry(ColourBand(c & 0x3F), meshDraw.shade[face]) - ((c >> 6) & 3));
        }
        record[kMarkingsColourOffset + i] = colour;
    }
    MarkingOffsets[index] = FaceOrderUsed;
    FaceOrderUsed += kMarkingsRecordBytes;
}

// ------------------------------------------------------------------ drawing faces

namespace {

// Face k of the mesh being drawn, when it gives spans: its colour into the
// record's next pair, its edges (or its line), its markings.
void DrawFace(uint8_t face) {
    if ((meshDraw.flags[face] & kFaceSpans) == 0) return;
    const bool front = (meshDraw.flags[face] & kFaceFront) != 0;
    const uint8_t code = meshDraw.mesh[meshDraw.layout.colours + face];
    if (!front)
        for (int32_t& l : ObjectLight) l = -l;
    const uint8_t colour = ShadeFace(code, face);
    if (!front)
        for (int32_t& l : ObjectLight) l = -l;
    const int32_t d = meshDraw.drawIndex;
    uint8_t* pair = meshDraw.record + kFaceOrderPairOffset + 2 * d;
    pair[0] = colour;
    pair[1] = face;
    // MeshWork.drawIndex tells the edge submission which pair of the record the face's spans
    // belong to.
    MeshWork.drawIndex = d;
    MeshWork.faceShaded = (meshDraw.flags[face] & kFaceVertexShaded) != 0;
    const uint8_t* def = FaceDef(face);
    const int32_t n = def[0] & kFaceCornerMask;
    if (n == 2) {
        DrawLineFace(face);
    } else {
        SubmitMeshFace(def + 1, n);
    }
    if (meshDraw.marking[face] != 0) DrawFaceMarkings(face);
    meshDraw.drawIndex = d + 1;
}

bool TwoSided(uint8_t face) { return (FaceDef(face)[0] & kFaceTwoSided) != 0; }

}  // namespace

// Each node is a face byte and a 16-bit jump. A face looking at the camera first draws the nodes
// after it when the jump is above 3 or negative, then the face, then continues at node + jump, or
// returns when the jump is 0 or less. A face looking away first draws the subtree at node + jump
// when the jump is positive, draws itself only if two-sided, then continues at node + 3 unless the
// jump is 0..3. A face whose flags carry neither front nor back is tested only to choose the
// branch and is never drawn.
void DrawFacesByTree(const uint8_t* node) {
    for (;;) {
        const uint8_t face = node[0];
        const int16_t jump = ShapeI16(node + 1);
        const uint8_t flags = meshDraw.flags[face];
        bool looks = (flags & kFaceFront) != 0;
        const bool known = (flags & (kFaceFront | kFaceBack)) != 0;
        if (!known) looks = IsFaceFront(face) != 0;
        if (looks) {
            if (jump > 3 || jump < 0) DrawFacesByTree(node + 3);
            if (known) DrawFace(face);
            if (jump <= 0) return;
            node += jump;
        } else {
            if (jump > 0) DrawFacesByTree(node + jump);
            if (known && TwoSided(face)) DrawFace(face);
            if (jump >= 0 && jump <= 3) return;
            node += 3;
        }
    }
}

// ------------------------------------------------------------------ meshes

namespace {

// Mesh bytes: 1 colour, 2 corner count (capped), 3 passed to the transform, corners from 4. It is
// submitted as one polygon with no face-order record, and nothing is drawn when the transform
// returns 0.
void DrawPlanar(const uint8_t* mesh) {
    const int32_t n = std::min<int32_t>(mesh[2], kPlanarMaxCorners);
    int32_t corners[kPlanarMaxCorners][3];
    if (TransformPlanarPolygon(mesh + 4, n, mesh[3], corners) == 0) return;
    ProjectPolygon(corners, n);
    SpanPolygon.colour = mesh[1];
    SubmitPolygon();
}

// Each line takes 5 bytes: width word, two vertex indices and colour. Lines naming a vertex past
// the count, or whose ends do not project, are skipped. Every other line gets its own standalone
// surface in its colour, keyed by counter + 128, and is drawn unshaded.
void DrawLineSet(const uint8_t* mesh) {
    const int32_t vertices = std::min<int32_t>(mesh[2], kMeshMaxVertices);
    const int32_t lines = mesh[3];
    BeginMeshEdges(0);
    if (TransformMeshVertices(mesh + 4, vertices, true) == 0) return;
    const uint8_t* line = mesh + 4 + 6 * vertices;
    for (int32_t i = 0; i < lines; ++i, line += 5) {
        ScreenPoint ends[2];
        if (line[2] >= vertices || line[3] >= vertices) continue;
        if (!ProjectEdgeEnds(line[2], line[3], ends)) continue;
        const uint16_t n = StandaloneCounter;
        FillStandaloneSurface(n, line[4]);
        EdgeWalk.keyHigh = n + 128;
        EdgeWalk.keyLow = CurrentSubId;
        EdgeWalk.face = 0;
        const int32_t width = LinePixelWidth(ShapeI16(line), MeshWork.vertex[line[2]][2], MeshWork.vertex[line[3]][2]);
        SubmitWideLine(ends[0], ends[1], width, 0, 0, false);
    }
}

// Needs 2 bytes per face, 4 per edge and 536 fixed bytes of the work buffer. Object numbers must
// be below 127, so a 128-edge mesh drawn at 126 ends at 128, the last number FaceOrderRecord
// accepts.
void DrawPolygonMesh(uint8_t* mesh) {
    const MeshLayout m = PolygonMeshLayout(mesh);
    const int32_t need = 2 * m.faceCount + 4 * m.edgeCount + 536;
    if (ObjectCounter >= 127 || SpanWorkBuffer == nullptr || FaceOrderUsed + need > WorkCapacity()) return;
    meshDraw.mesh = mesh;
    meshDraw.layout = m;
    meshDraw.record = SpanWorkBuffer + FaceOrderUsed;
    meshDraw.drawIndex = 1;
    // a. The record's head; the caches.
    uint8_t* record = meshDraw.record;
    std::fill(record, record + need, uint8_t{0});
    PutShapeU16(record + kFaceOrderIdOffset, CurrentObjectId);
    PutShapeU16(record + kFaceOrderPartOffset, CurrentPartNumber);
    PutShapeU16(record + kFaceOrderCountOffset, m.faceCount);
    // Row stamps for the row loop, -1, as far as they lie before the pairs.
    for (int32_t i = 0; i <= m.faceCount && kFaceOrderStampOffset + 4 * (i + 1) <= kFaceOrderPairOffset; ++i)
        std::fill(record + kFaceOrderStampOffset + 4 * i, record + kFaceOrderStampOffset + 4 * (i + 1), uint8_t{0xFF});
    FillFromBlock(meshDraw.flags, kZeroBlock);
    FillFromBlock(meshDraw.marking, kZeroBlock);
    BeginMeshEdges(m.edgeCount);
    ResolveMeshBackReferences(mesh);
    // b. The box in camera space: wholly behind or beside the view draws nothing.
    int16_t corners[6];
    for (int k = 0; k < 6; ++k) corners[k] = ShapeI16(mesh + m.box + 2 * k);
    int32_t box[6];
    TransformBoundingBox(corners, box);
    // box[2] is the near depth, so a negative value means the mesh crosses the camera plane.
    // box[5] is the far depth, and a mesh is dropped when its x or y range lies wholly outside
    // plus or minus that depth.
    MeshWork.crossing = box[2] < 0;
    const int32_t far = box[5];
    if (far < 0) return;
    if (box[0] > far || box[3] < -far || box[1] > far || box[4] < -far) return;
    // c. The ordering box, world axes relative to the camera, units of 32.
    const int32_t position[3] = {ObjectWorldOffset[0] >> 5, ObjectWorldOffset[1] >> 5, ObjectWorldOffset[2] >> 5};
    int16_t order[6];
    if (meshDraw.oriented) {
        const int32_t axes[3][3] = {{ObjectAxes.side[0], ObjectAxes.side[1], ObjectAxes.side[2]},
                                    {ObjectAxes.rear[0], ObjectAxes.rear[1], ObjectAxes.rear[2]},
                                    {ObjectAxes.up[0], ObjectAxes.up[1], ObjectAxes.up[2]}};
        TransformOrderingBox(corners, axes, position, order);
    } else {
        const int shift = CurrentObjectId >= 0x5000 ? 4 : 6;
        for (int k = 0; k < 6; ++k) order[k] = AsInt16(position[k % 3] + (corners[k] >> shift));
    }
    for (int k = 0; k < 6; ++k) PutShapeU16(record + 2 * k, static_cast<uint16_t>(order[k]));
    // d. The vertices.
    TransformMeshVertices(mesh + m.vertices, m.vertexCount, false);
    // e. Which faces look at the camera and which give spans.
    int32_t counted = 0;
    for (int32_t k = 0; k < m.faceCount; ++k) {
        const uint8_t face = static_cast<uint8_t>(k);
        const bool front = IsFaceFront(face) != 0;
        meshDraw.flags[k] = front ? kFaceFront : kFaceBack;
        const uint8_t* def = FaceDef(face);
        // One-sided faces that look away get no spans. Two-corner faces need both ends projected;
        // polygons need PrepareFaceEdges to return 4.
        if (!front && (def[0] & kFaceTwoSided) == 0) continue;
        const int32_t n = def[0] & kFaceCornerMask;
        bool spans;
        if (n == 2) {
            spans = ProjectEdgeEnds(def[3], def[4], meshDraw.lineEnds[k]);
        } else {
            spans = PrepareFaceEdges(def + 1, n) == 4;
        }
        if (spans) {
            meshDraw.flags[k] |= kFaceSpans;
            ++counted;
        }
    }
    // f., g. A mesh without a visible face leaves no record.
    if (counted == 0) return;
    FaceOrderOffsets[ObjectCounter] = FaceOrderUsed;
    FaceOrderUsed += need;
    // h. Markings, while the frame has room for them.
    if (MarkingsSwitch != 0) {
        const uint8_t* block = MeshMarkingBlock(mesh, m);
        const int32_t count = ShapeI16(block);
        // Markings are all or nothing per mesh. They are numbered from MarkingsCounter only when
        // the whole block stays below 128. Each entry is 3 bytes: a face, then a 16-bit offset
        // from the entry to its data.
        if (count > 0 && MarkingsCounter + count < 128) {
            for (int32_t r = 0; r < count; ++r) {
                const uint8_t* at = block + 2 + 3 * r;
                ++MarkingsCounter;
                meshDraw.marking[at[0]] = static_cast<uint8_t>(MarkingsCounter);
                meshDraw.markingData[at[0]] = at + ShapeI16(at + 1);
            }
        }
    }
    // i. The faces, front to back.
    if (m.type == kMeshTree || m.type == kMeshTreeOriented) {
        DrawFacesByTree(MeshAfterFaces(mesh, m));
    } else {
        for (int32_t k = 0; k < m.faceCount; ++k) DrawFace(static_cast<uint8_t>(k));
    }
    // j. The next object number (two for meshes of 128 edges and more).
    FillFromBlock(meshDraw.marking, kZeroBlock);
    ++ObjectCounter;
    // A mesh of 128 edges or more also claims the next object number, which points at the same
    // record.
    if (m.edgeCount >= 128) {
        FaceOrderOffsets[ObjectCounter] = FaceOrderOffsets[ObjectCounter - 1];
        ++ObjectCounter;
    }
}

}  // namespace

// ObjectViewPos is set to the mesh's anchor for the draw and restored afterwards. Types other than
// planar, line sets and polygon meshes draw nothing.
void DrawMesh(uint8_t* mesh, int32_t x, int32_t y, int32_t depth) {
    if (mesh == nullptr) return;
    int32_t savedPosition[3];
    std::copy(ObjectViewPos, ObjectViewPos + 3, savedPosition);
    ObjectViewPos[0] = x;
    ObjectViewPos[1] = y;
    ObjectViewPos[2] = depth;
    const uint8_t type = mesh[0];
    if (type == kMeshPlanar) {
        DrawPlanar(mesh);
    } else if (IsLineSet(type) || IsPolygonMesh(type)) {
        int32_t saved[3][3];
        std::copy(&ObjectToCamera[0][0], &ObjectToCamera[0][0] + 9, &saved[0][0]);
        // Odd types use the part's ObjectToCamera. Even types replace it with CameraMatrix rows 0,
        // 2 and 1, swapping the model's y and z axes. The caller's matrix is restored afterwards
        // so later parts keep their own orientation.
        meshDraw.oriented = (type & 1) != 0;
        if (!meshDraw.oriented) {
            // The mesh keeps world orientation: model x, y, z are the world's.
            const int32_t* m = CameraMatrix;
            const int32_t world[3][3] = {{m[0], m[1], m[2]}, {m[6], m[7], m[8]}, {m[3], m[4], m[5]}};
            std::copy(&world[0][0], &world[0][0] + 9, &ObjectToCamera[0][0]);
        }
        if (IsLineSet(type)) {
            DrawLineSet(mesh);
        } else {
            DrawPolygonMesh(mesh);
        }
        std::copy(&saved[0][0], &saved[0][0] + 9, &ObjectToCamera[0][0]);
    }
    std::copy(savedPosition, savedPosition + 3, ObjectViewPos);
}

// ------------------------------------------------------------------ built-in line sets

namespace {

// A level-of-detail list of three line sets (type 0x41) for depths up to
// 4096, up to 16384 and beyond, laid out as a shape's list and meshes.
struct BuiltInLine {
    uint8_t a;
    uint8_t b;
    int16_t width;
    uint8_t colour;
};
struct BuiltInLevel {
    std::vector<int16_t> y;  // vertices on the model's y axis
    std::vector<BuiltInLine> lines;
};

// Each level entry holds its depth as four little-endian bytes and the 16-bit distance from the
// entry to its mesh. The meshes follow all three entries: type, 0, vertex count, line count,
// vertices (0, y, 0) of 6 bytes each, then lines of 5 bytes.
std::vector<uint8_t> BuildList(const BuiltInLevel (&levels)[3]) {
    std::vector<uint8_t> out(3 * kLodEntrySize, 0);
    const int32_t depths[3] = {4096, 16384, kLodLastDepth};
    for (size_t l = 0; l < 3; ++l) {
        const size_t entry = l * kLodEntrySize;
        for (int b = 0; b < 4; ++b) out[entry + b] = static_cast<uint8_t>(static_cast<uint32_t>(depths[l]) >> (8 * b));
        PutShapeU16(out.data() + entry + 4, static_cast<uint16_t>(out.size() - entry));
        const BuiltInLevel& level = levels[l];
        out.push_back(kMeshLinesOriented);
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(level.y.size()));
        out.push_back(static_cast<uint8_t>(level.lines.size()));
        for (int16_t y : level.y) {
            const uint16_t words[3] = {0, static_cast<uint16_t>(y), 0};
            for (uint16_t w : words) {
                out.push_back(static_cast<uint8_t>(w));
                out.push_back(static_cast<uint8_t>(w >> 8));
            }
        }
        for (const BuiltInLine& line : level.lines) {
            out.push_back(static_cast<uint8_t>(line.width));
            out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(line.width) >> 8));
            out.push_back(line.a);
            out.push_back(line.b);
            out.push_back(line.colour);
        }
    }
    return out;
}

// The near level holds five segments around y = 2048; each shorter segment is wider and one index
// higher in colour, from 0..4096 at w[4] in c - 4 up to 1024..3072 at w[0] in c. The middle level
// keeps three of them, the far level one segment 512..3584 at w[2]. Heavy widths are 1.5 times the
// light ones.
std::vector<uint8_t> BoltList(int c, bool heavy) {
    const int16_t w[5] = {int16_t(heavy ? 30 : 20), int16_t(heavy ? 24 : 16), int16_t(heavy ? 18 : 12),
                          int16_t(heavy ? 12 : 8), int16_t(heavy ? 6 : 4)};
    const auto col = [c](int k) { return static_cast<uint8_t>(c - k); };
    const BuiltInLevel levels[3] = {
        {{0, 4096, 256, 3840, 512, 3584, 768, 3328, 1024, 3072},
         {{8, 9, w[0], col(0)}, {6, 7, w[1], col(1)}, {4, 5, w[2], col(2)}, {2, 3, w[3], col(3)}, {0, 1, w[4], col(4)}}},
        {{0, 4096, 256, 3840, 512, 3584}, {{4, 5, w[0], col(0)}, {2, 3, w[2], col(2)}, {0, 1, w[4], col(4)}}},
        {{512, 3584}, {{0, 1, w[2], col(2)}}}};
    return BuildList(levels);
}

// Missile lists; colours near (7), middle (4) and far (1).
std::vector<uint8_t> MissileList(const uint8_t (&near)[7], const uint8_t (&middle)[4], uint8_t far) {
    const BuiltInLevel levels[3] = {
        {{1792, 640, 1664, 1536, 512, 384, 160, 0, 704},
         {{3, 1, 10, near[0]},
          {2, 1, 6, near[1]},
          {0, 1, 2, near[2]},
          {1, 4, 24, near[3]},
          {8, 5, 16, near[4]},
          {1, 6, 12, near[5]},
          {1, 7, 6, near[6]}}},
        {{640, 1664, 1536, 384, 160},
         {{2, 0, 10, middle[0]}, {1, 0, 6, middle[1]}, {0, 3, 18, middle[2]}, {0, 4, 10, middle[3]}}},
        {{0, 1536}, {{0, 1, 6, far}}}};
    return BuildList(levels);
}

// Colours counted down from c: near c..c-4 and then c-4 for the last two lines, middle c-3, c-1,
// c-4, c-4, far c-2.
std::vector<uint8_t> MissileListOf(int c) {
    const auto k = [c](int d) { return static_cast<uint8_t>(c - d); };
    return MissileList({k(0), k(1), k(2), k(3), k(4), k(4), k(4)}, {k(3), k(1), k(4), k(4)}, k(2));
}

struct BuiltInLists {
    std::vector<uint8_t> bolt137 = BoltList(197, false);
    std::vector<uint8_t> bolt138 = BoltList(197, true);
    std::vector<uint8_t> bolt139 = BoltList(192, false);
    std::vector<uint8_t> bolt140 = BoltList(192, true);
    std::vector<uint8_t> bolt141 = BoltList(203, false);
    std::vector<uint8_t> bolt142 = BoltList(203, true);
    std::vector<uint8_t> missile143 = MissileListOf(203);
    std::vector<uint8_t> missile144 = MissileListOf(197);
    std::vector<uint8_t> missile151 = MissileList({194, 193, 206, 205, 204, 204, 204}, {193, 206, 204, 204}, 206);
    std::vector<uint8_t> missile152 = MissileListOf(213);
    // The hyperspace streak: world-aligned, (0, 0, 0) to (0, 3584, 0), width
    // 64; its colour is set per streak.
    std::vector<uint8_t> streak = {kMeshLines, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0E, 0, 0, 64, 0, 0, 1, 252};
};
// The lists are built on first use and live for the program; the returned pointers stay valid
// because the vectors are not resized.
BuiltInLists& Lists() {
    static BuiltInLists lists;
    return lists;
}

}  // namespace

// Several types share one list, for example 138 and 145. Any other type gives nullptr, so the
// caller falls back to the type's shape.
uint8_t* BuiltInProjectileList(uint16_t objectType) {
    BuiltInLists& l = Lists();
    switch (objectType) {
        case 137:
            return l.bolt137.data();
        case 138:
        case 145:
            return l.bolt138.data();
        case 139:
            return l.bolt139.data();
        case 140:
        case 146:
            return l.bolt140.data();
        case 141:
            return l.bolt141.data();
        case 142:
        case 147:
            return l.bolt142.data();
        case 143:
        case 148:
            return l.missile143.data();
        case 144:
        case 149:
            return l.missile144.data();
        case 151:
            return l.missile151.data();
        case 152:
        case 153:
        case 154:
            return l.missile152.data();
        default:
            return nullptr;
    }
}

// Uses the ObjectViewPos already computed for the slot; the level of detail is picked by its
// depth. Without a built-in list, part 0 of the type's shape is drawn.
void DrawProjectile(uint16_t slot) {
    const ObjectSlot* s = GetObjectSlot(slot);
    if (s == nullptr) return;
    CurrentObjectId = slot;
    CurrentPartNumber = 0;
    uint8_t* list = BuiltInProjectileList(s->objectType);
    if (list == nullptr) {
        if (!SelectShape(s->objectType)) return;
        list = SelectShapePart(CurrentShape.address, 0);
        if (list == nullptr) return;
    }
    DrawMesh(SelectLod(list, ObjectViewPos[2]), ObjectViewPos[0], ObjectViewPos[1], ObjectViewPos[2]);
}

// The streak's colour byte is overwritten in the shared list, cycling 252..255 with n.
// StandaloneCounter is restored so streaks do not use up standalone numbers.
void DrawHyperStreak(uint16_t n) {
    CurrentObjectId = static_cast<uint16_t>(StaticIdBase + n);
    std::vector<uint8_t>& streak = Lists().streak;
    streak[streak.size() - 1] = static_cast<uint8_t>(252 + (n & 3));
    const uint16_t counter = StandaloneCounter;
    DrawMesh(streak.data(), ObjectViewPos[0], ObjectViewPos[1], ObjectViewPos[2]);
    StandaloneCounter = counter;
}

// ------------------------------------------------------------------ objects

namespace {

bool CoarseDetail() { return DetailMode != 0 && DetailMode != 0xFFFF; }

// The type whose sequence the burning sprite of a dying craft runs through.
constexpr uint16_t kBurningSpriteType = 136;


// The word of a type's animation sequence at `cursor`, or AnimationNothing
// past the sequence's end.
uint16_t SequenceWord(uint16_t type, uint8_t cursor) {
    const ObjectTypeRow* row = GetObjectType(type);
    if (row == nullptr || row->animation == nullptr || cursor >= AnimationLength(type)) return AnimationNothing;
    return row->animation[cursor];
}

// True when the upper 16 bits are all clear or all set: 320 and -5 pass, 70000 (0x11170) does not.
bool On16BitScreen(int32_t v) {
    const uint32_t high = static_cast<uint32_t>(v) >> 16;
    return high == 0 || high == 0xFFFF;
}

}  // namespace

// A pivot offset of 0 leaves point and axis at PartPivot's defaults; the centre and scale shift
// are always read.
PartPivot PartPivotOf(const uint8_t* part) {
    PartPivot pivot;
    const uint16_t offset = ShapeU16(part + shape_part::kPivot);
    if (offset != 0) {
        const uint8_t* p = part + offset;
        for (int k = 0; k < 3; ++k) {
            pivot.point[k] = ShapeI16(p + 2 * k);
            pivot.axis[k] = ShapeI16(p + 6 + 2 * k);
        }
    }
    pivot.centreY = ShapeI16(part + shape_part::kCentre + 2);
    pivot.scaleShift = CurrentScaleShift();
    return pivot;
}

// Slot ids below StaticIdBase apply the slot's colour scheme, which is set back to scheme 0 on
// every exit after that. Objects at or beyond the shape's maximum depth draw nothing.
void DrawObject(uint16_t id) {
    uint16_t type = 0;
    if (id < StaticIdBase) {
        const ObjectSlot* slot = GetObjectSlot(id);
        if (slot == nullptr) return;
        type = slot->objectType;
        SetColourScheme(slot->colourScheme);
    } else {
        const StaticObject* object = GetStaticObjectById(id);
        if (object == nullptr) return;
        type = object->objectType;
    }
    if (!SelectShape(type)) {
        SetColourScheme(0);
        return;
    }
    const uint8_t* header = CurrentShape.header;
    const int32_t depth = ObjectViewPos[2];
    if (depth >= ShapeI32(header + shape_header::kMaxDepth)) {
        SetColourScheme(0);
        return;
    }
    // The ordering root: the first whose threshold lies below the depth.
    const int32_t roots = header[shape_header::kRootCount];
    const uint8_t* root = header + kShapeHeaderSize;
    for (int32_t r = 0; r < roots; ++r, root += kShapeRootSize)
        if (ShapeI32(root + 2) < depth || r + 1 == roots) break;
    // The camera in model coordinates, halved to 16 bits.
    GetObjectPosition(id, 0);
    // The offset is doubled, then halved k times until each component's doubled high word vanishes
    // under k shifts, a net shift of k - 1. Example: offset 1000 gives v = 2000, which fits at k =
    // 1, so h = 1000 and the exponent is -scale shift. The halved vector is turned into model axes
    // for the plane tests.
    const int32_t v[3] = {Wrap32(2 * (int64_t{ViewCameraPosition.x} - ObjectPos.x)),
                          Wrap32(2 * (int64_t{ViewCameraPosition.y} - ObjectPos.y)),
                          Wrap32(2 * (int64_t{ViewCameraPosition.z} - ObjectPos.z))};
    int32_t k = 1;
    const auto fits = [&](int32_t halvings) {
        for (int32_t c : v)
            if ((2 * std::abs(int32_t{AsInt16(c >> 16)})) >> halvings != 0) return false;
        return true;
    };
    while (!fits(k)) ++k;
    const int32_t h[3] = {v[0] >> k, v[1] >> k, v[2] >> k};
    cameraInModel.c[0] = ClampedProduct(ObjectAxes.side, h);
    cameraInModel.c[1] = ClampedProduct(ObjectAxes.rear, h);
    cameraInModel.c[2] = ClampedProduct(ObjectAxes.up, h);
    cameraInModel.exponent = k - 1 - CurrentScaleShift();
    PartListCount = 0;
    OrderPartsByTree(root + ShapeU16(root) + 2);
    DrawOrderedParts(id, type);
    SetColourScheme(0);
}

// A node holds a normal (3 words), a point (3 words) and jumps a and b at 12 and 14; a = 0 marks a
// leaf whose word 14 is a part number. The camera minus the point is brought to a common scale
// with the exponent. When the camera lies on the normal's side (dot >= 0), subtree a is listed
// first and the walk continues at b; otherwise b first, then a.
void OrderPartsByTree(const uint8_t* node) {
    for (;;) {
        const uint16_t a = ShapeU16(node + 12);
        const uint16_t b = ShapeU16(node + 14);
        if (a == 0) break;
        int32_t normal[3];
        int32_t point[3];
        ReadVector(node, normal);
        ReadVector(node + 6, point);
        const int32_t e = cameraInModel.exponent;
        int32_t d[3];
        for (int j = 0; j < 3; ++j) {
            const int32_t c = cameraInModel.c[j];
            d[j] = e < 0 ? (c >> std::min(-e, 31)) - point[j] : e > 0 ? c - (point[j] >> std::min(e, 31)) : c - point[j];
        }
        if (ClampedProduct(d, normal) >= 0) {
            OrderPartsByTree(node + a);
            node += b;
        } else {
            OrderPartsByTree(node + b);
            node += a;
        }
    }
    // A leaf: part b, unless it lies beyond its own visible depth.
    const uint16_t i = ShapeU16(node + 14);
    const uint8_t* part = ShapePartRecord(CurrentShape.address, i);
    if (part == nullptr) return;
    int32_t depth = ObjectViewPos[2];
    // Parts of a group measure depth with the group's offset, and in coarse detail a group part
    // with a single level of detail is dropped. DetailMode 0xFFFF halves the depth, keeping parts
    // out to twice their depth.
    if (ShapeU16(part + shape_part::kGroup) != 0) {
        depth = Wrap32(int64_t{depth} + PartDepthOffset(part));
        if (CoarseDetail() && PartHasSingleLod(part)) return;
    }
    if (DetailMode == 0xFFFF) depth >>= 1;
    if (depth > ShapeI32(part + shape_part::kMaxDepth)) return;
    // Parts past kPartListSize are dropped silently.
    if (PartListCount < kPartListSize) PartList[PartListCount++] = static_cast<uint8_t>(i);
}

// The beam target draws in highlight state 1. State 2 marks the targeted component and parts of
// its group and kind when the group is above 1, or group 1 with kind 1, and lasts only for that
// part. HighlightId is restored after each part and at the end.
void DrawOrderedParts(uint16_t id, uint16_t type) {
    const uint16_t savedHighlight = HighlightId;
    HighlightState = 0;
    if (id == BeamTarget) {
        HighlightId = id;
        HighlightState = 1;
    }
    if (!SelectShape(type)) {
        HighlightId = savedHighlight;
        return;
    }
    CurrentObjectId = id;
    // Large-scale shapes raise the id by 0x7000 so surfaces and highlights match the 0x70xx ids
    // that CompareObjectSurfaces reads.
    if (CurrentScaleShift() == 2) {
        CurrentObjectId = static_cast<uint16_t>(CurrentObjectId + 0x7000);
        if (TrainingFlight != 0) HighlightId = static_cast<uint16_t>(HighlightId + 0x7000);
    }
    const uint16_t objectHighlight = HighlightId;
    ObjectSlot* slot = id < CraftSlotCount ? GetObjectSlot(id) : nullptr;
    CraftState* craft = id < CraftSlotCount ? GetCraftState(id) : nullptr;
    const uint8_t parts = CurrentPartCount();
    const uint8_t* target = ShapePartRecord(CurrentShape.address, HighlightComponent);
    bool angleKnown = false;
    Angle16 angle = 0;
    for (int32_t n = 0; n < PartListCount; ++n) {
        const uint8_t i = PartList[n];
        const uint8_t* part = ShapePartRecord(CurrentShape.address, i);
        if (part == nullptr) continue;
        // a. The targeted component and the parts of its group.
        if (HighlightState == 2) HighlightState = 0;
        const uint16_t kind = ShapeU16(part + shape_part::kKind);
        const uint16_t group = ShapeU16(part + shape_part::kGroup);
        if (i == HighlightComponent) {
            HighlightState = 2;
        } else if (target != nullptr) {
            const uint16_t targetKind = ShapeU16(target + shape_part::kKind);
            const uint16_t targetGroup = ShapeU16(target + shape_part::kGroup);
            if (targetGroup == group && targetKind == kind && (group > 1 || (group == 1 && kind == 1)))
                HighlightState = 2;
        }
        // b. Craft: removed components are not drawn, turned ones turn.
        bool turned = false;
        if (craft != nullptr) {
            // A craft component with a nonzero state is not drawn. A nonzero turn rotates the part
            // about its pivot, 256 angle units per step, when the part has a pivot or in training
            // flights.
            if (i < CraftComponentCount && craft->componentState[i] != 0) continue;
            const uint8_t turn = i < CraftComponentCount ? craft->componentTurn[i] : 0;
            if ((ShapeU16(part + shape_part::kPivot) != 0 || TrainingFlight != 0) && turn != 0) {
                BeginPartRotation(static_cast<Angle16>(turn * 256), PartPivotOf(part));
                turned = true;
            }
        }
        // c. Kind-2 parts of type 17 show markings only on the player's side.
        const uint16_t markings = MarkingsSwitch;
        if (type == 17 && kind == 2 && slot != nullptr) MarkingsSwitch = slot->iff == 0 ? 1 : 0;
        // d. A highlight that names a component of any object.
        if (HighlightState == 2 && (HighlightId & 0x200) != 0 && HighlightId != 0xFFFF) HighlightId = CurrentObjectId;
        // e. The part's mesh.
        CurrentPartNumber = i;
        uint8_t* mesh = SelectPartLod(part, ObjectViewPos[2]);
        DrawMesh(mesh, ObjectViewPos[0], ObjectViewPos[1], ObjectViewPos[2]);
        MarkingsSwitch = markings;
        HighlightId = objectHighlight;
        if (turned) EndPartRotation();
        // f. The burning sprite on kind-3 parts of a craft.
        if (kind == 3 && craft != nullptr && slot != nullptr && parts < CraftComponentCount && ObjectViewPos[2] > 0) {
            const uint16_t w = SequenceWord(kBurningSpriteType, craft->componentState[parts]);
            const int32_t x = ProjectX(ObjectViewPos[0], ObjectViewPos[2]);
            const int32_t y = ProjectY(ObjectViewPos[1], ObjectViewPos[2]);
            if (w >= 0x8000 && w < 0xFF00 && On16BitScreen(x) && On16BitScreen(y)) {
                if (!angleKnown) {
                    angle = static_cast<Angle16>(SpriteScreenAngle() + slot->roll);
                    angleKnown = true;
                }
                QueueSprite(id, w, 256, AsInt16(x), AsInt16(2 * FlightViewport.halfHeight - y), ObjectViewPos[2], angle);
            }
        }
    }
    HighlightId = savedHighlight;
}

// ------------------------------------------------------------------ ordering two objects

namespace {

// What the comparison knows of one surface's object.
struct SurfaceObject {
    uint16_t surface = 0;
    uint16_t face = 0;
    uint16_t id = 0;
    uint16_t part = 0;
    uint16_t slot = 0;  // the slot (ids 0x00xx and 0x70xx)
    bool large = false;  // a large-scale object (0x70xx)
    const ObjectSlot* record = nullptr;
    uint16_t type = 0;
    uint16_t size = 0;
};

// Classes that every other object covers: the backdrop (0x30), the sprites
// and brackets (0x10, 0x20), static objects (0x38, raised to 0xA8 when large)
// and the streaks (0x78); ids of no known class count as such too.
bool AlwaysBehind(uint16_t id) {
    const uint16_t high = id >> 8;
    return high != 0x00 && high != 0x70;
}

// Only craft slots carry. A match is the carried object, or the target of maneuver 18 in phase 2,
// by slot or by id.
bool Carries(const SurfaceObject& carrier, const SurfaceObject& other) {
    if (carrier.slot >= CraftSlotCount) return false;
    const CraftState* craft = GetCraftState(carrier.slot);
    if (craft == nullptr) return false;
    if (craft->carriedObject == other.slot || craft->carriedObject == other.id) return true;
    return craft->maneuver == 18 && craft->maneuverPhase == 2 &&
           (craft->targetId == other.slot || craft->targetId == other.id);
}

// Products and sum in 64 bits, so the sign of each side test is kept.
int64_t Dot64(const int32_t a[3], const int64_t b[3]) {
    return int64_t{a[0]} * b[0] + int64_t{a[1]} * b[1] + int64_t{a[2]} * b[2];
}

// Whether the camera lies on the side of P's face plane where Q lies; the
// face is P's face number (at most F - 1) of P's part's mesh at its depth.
bool SameSideOfFace(const SurfaceObject& p, const SurfaceObject& q) {
    if (!SelectShape(p.type)) return false;
    const ObjectSlot* s = p.record;
    // Overwrites ObjectViewPos and the drawn orientation with P's, without restoring them.
    SetupDrawnOrientation(*s);
    const int32_t offset[3] = {Wrap32(int64_t{s->position.x} - ViewCameraPosition.x),
                               Wrap32(int64_t{s->position.y} - ViewCameraPosition.y),
                               Wrap32(int64_t{s->position.z} - ViewCameraPosition.z)};
    ObjectViewPos[0] = CameraSpaceX(offset[0], offset[1], offset[2]);
    ObjectViewPos[1] = CameraSpaceY(offset[0], offset[1], offset[2]);
    ObjectViewPos[2] = CameraSpaceZ(offset[0], offset[1], offset[2]);
    const uint8_t* part = ShapePartRecord(CurrentShape.address, p.part);
    if (part == nullptr) return false;
    bool turned = false;
    const CraftState* craft = p.slot < CraftSlotCount ? GetCraftState(p.slot) : nullptr;
    if (craft != nullptr && p.part < CraftComponentCount && craft->componentTurn[p.part] != 0 &&
        (ShapeU16(part + shape_part::kPivot) != 0 || TrainingFlight != 0)) {
        BeginPartRotation(static_cast<Angle16>(craft->componentTurn[p.part] * 256), PartPivotOf(part));
        turned = true;
    }
    uint8_t* mesh = SelectPartLod(part, ObjectViewPos[2]);
    bool same = false;
    if (mesh != nullptr && IsPolygonMesh(mesh[0]) && mesh[4] != 0) {
        ResolveMeshBackReferences(mesh);
        const MeshLayout m = PolygonMeshLayout(mesh);
        // The face number is capped at the mesh's last face, and the plane point is the face's
        // first corner or line end.
        const uint8_t face = static_cast<uint8_t>(std::min<int32_t>(p.face, m.faceCount - 1));
        const uint8_t* def = FaceDefinition(mesh, m, face);
        int32_t normal[3];
        int32_t vertex[3];
        ReadVector(mesh + m.faces + kFaceRecordSize * face, normal);
        ReadVector(mesh + m.vertices + 6 * size_t(def[(def[0] & kFaceCornerMask) == 2 ? 3 : 1]), vertex);
        // The face's plane in camera space (the camera at the origin).
        const int shift = (p.large || CurrentObjectId >= 0x5000) ? 14 : 16;
        int32_t n[3];
        int64_t at[3];
        for (int j = 0; j < 3; ++j) {
            const int32_t column[3] = {ObjectToCamera[0][j], ObjectToCamera[1][j], ObjectToCamera[2][j]};
            n[j] = ClampedProduct(normal, column);
            const int64_t sum = int64_t{vertex[0]} * ObjectToCamera[0][j] + int64_t{vertex[1]} * ObjectToCamera[1][j] +
                                int64_t{vertex[2]} * ObjectToCamera[2][j];
            at[j] = (sum >> shift) + ObjectViewPos[j];
        }
        const int32_t qOffset[3] = {Wrap32(int64_t{q.record->position.x} - ViewCameraPosition.x),
                                    Wrap32(int64_t{q.record->position.y} - ViewCameraPosition.y),
                                    Wrap32(int64_t{q.record->position.z} - ViewCameraPosition.z)};
        const int64_t toQ[3] = {CameraSpaceX(qOffset[0], qOffset[1], qOffset[2]) - at[0],
                                CameraSpaceY(qOffset[0], qOffset[1], qOffset[2]) - at[1],
                                CameraSpaceZ(qOffset[0], qOffset[1], qOffset[2]) - at[2]};
        const int64_t toCamera[3] = {-at[0], -at[1], -at[2]};
        // Same side means the camera and Q's centre give dot products of equal sign against the
        // plane's normal.
        same = (Dot64(n, toQ) < 0) == (Dot64(n, toCamera) < 0);
    }
    if (turned) EndPartRotation();
    return same;
}

}  // namespace

// Returns whichever surface lies in front. An open craft preview picks A, and always-behind
// classes lose. A missing slot or a slot of type 0 picks A, and two non-craft slots pick B. Type
// 89 measures size by its owner's type, and non-craft slots count as size 0.
uint16_t CompareObjectSurfaces(uint16_t faceA, uint16_t surfaceA, uint16_t idA, uint16_t partA, uint16_t faceB,
                               uint16_t surfaceB, uint16_t idB, uint16_t partB) {
    if (CraftPreviewOpen != 0) return surfaceA;
    if (AlwaysBehind(idA)) return surfaceB;
    if (AlwaysBehind(idB)) return surfaceA;
    SurfaceObject a{surfaceA, faceA, idA, partA};
    SurfaceObject b{surfaceB, faceB, idB, partB};
    for (SurfaceObject* o : {&a, &b}) {
        o->large = (o->id >> 8) == 0x70;
        o->slot = static_cast<uint16_t>(o->large ? o->id - 0x7000 : o->id);
        o->record = GetObjectSlot(o->slot);
        if (o->record == nullptr || o->record->objectType == 0) return surfaceA;
        o->type = o->record->objectType;
        const uint16_t sizeType = o->type == 89 ? o->record->ownerType : o->type;
        const ObjectTypeRow* row = GetObjectType(sizeType);
        o->size = (o->slot < CraftSlotCount && row != nullptr) ? row->radius : 0;
    }
    if (a.slot >= CraftSlotCount && b.slot >= CraftSlotCount) return surfaceB;
    const bool aCarriesB = Carries(a, b);
    const bool bCarriesA = Carries(b, a);
    bool pIsA;
    // P is the carrier, or else A when A is large, or larger than B while B is not large; Q is the
    // other object.
    if (bCarriesA) {
        pIsA = false;
    } else if (aCarriesB || a.large || (a.size > b.size && !b.large)) {
        pIsA = true;
    } else {
        pIsA = false;
    }
    const SurfaceObject& p = pIsA ? a : b;
    const SurfaceObject& q = pIsA ? b : a;
    if (aCarriesB || bCarriesA) {
        // Docked craft: by the camera's height over the carrier's docking
        // plane, when both craft types take their docking offsets from the
        // shapes.
        const ObjectTypeRow* pRow = GetObjectType(p.type);
        const ObjectTypeRow* qRow = GetObjectType(q.type);
        const CraftTypeRow* pCraft = pRow == nullptr ? nullptr : GetCraftType(pRow->craftType);
        const CraftTypeRow* qCraft = qRow == nullptr ? nullptr : GetCraftType(qRow->craftType);
        // The docking test needs both craft rows and both shapes' docking words to equal twice the
        // craft table's offsets. Q's shape is read first because selecting P's shape replaces
        // CurrentShape.
        if (pCraft != nullptr && qCraft != nullptr && SelectShape(q.type)) {
            const int16_t qWord = ShapeI16(CurrentShape.header + shape_header::kSecondDockingWord);
            if (SelectShape(p.type) && qCraft->dockingOffsets[1] == qWord / 2) {
                const int16_t pWord = ShapeI16(CurrentShape.header + shape_header::kDockingWord);
                if (pCraft->dockingOffsets[3] == pWord / 2) {
                    // d1 = Q - P and d2 = camera - P, halved together until d1
                    // fits 14 bits, in P's model frame.
                    int64_t d1[3] = {int64_t{q.record->position.x} - p.record->position.x,
                                     int64_t{q.record->position.y} - p.record->position.y,
                                     int64_t{q.record->position.z} - p.record->position.z};
                    int64_t d2[3] = {int64_t{ViewCameraPosition.x} - p.record->position.x,
                                     int64_t{ViewCameraPosition.y} - p.record->position.y,
                                     int64_t{ViewCameraPosition.z} - p.record->position.z};
                    int32_t halvings = 0;
                    // Example: d1 = (40000, 0, 0) takes two halvings to reach 10000 < 2^14, so d2
                    // and the docking height are both shifted by 2.
                    while ((std::llabs(d1[0]) >> 14) != 0 || (std::llabs(d1[1]) >> 14) != 0 ||
                           (std::llabs(d1[2]) >> 14) != 0) {
                        for (int k = 0; k < 3; ++k) {
                            d1[k] >>= 1;
                            d2[k] >>= 1;
                        }
                        ++halvings;
                    }
                    const Unit15* up = DrawnOrientMatrix(*p.record) + 6;
                    const int64_t cameraUp = (int64_t{up[0]} * d2[0] + int64_t{up[1]} * d2[1] + int64_t{up[2]} * d2[2]) >> 15;
                    const int64_t dockingUp = (int64_t{pWord} / 2) >> halvings;
                    // A camera at or above the docking height sees P's surface in front; below it,
                    // Q's.
                    return cameraUp >= dockingUp ? p.surface : q.surface;
                }
            }
        }
    }
    // When the camera is on Q's side of P's face plane, Q's surface is in front; otherwise P's.
    return SameSideOfFace(p, q) ? q.surface : p.surface;
}

// ------------------------------------------------------------------ reset

void ResetModelState() {
    std::copy(kBaseRamps.begin(), kBaseRamps.end(), ShadeRamps);
    MarkingsSwitch = 1;
    VertexLightingSwitch = kVertexLightingOn;
    HighlightId = 0xFFFF;
    HighlightComponent = 0xFFFF;
    HighlightState = 0;
    CurrentPartNumber = 0;
    ObjectCounter = 1;
    MarkingsCounter = 0;
    FaceOrderUsed = 0;
    std::fill(std::begin(FaceOrderOffsets), std::end(FaceOrderOffsets), 0);
    std::fill(std::begin(MarkingOffsets), std::end(MarkingOffsets), 0);
    PartListCount = 0;
    cameraInModel = {};
    meshDraw = {};
}
