/*
 * Shows the front end's craft previews: a camera flying a stored path past craft, a turning model,
 * or a blueprint model, each drawn by the flight renderer into a custom actor of the current
 * screen. OpenCraftPreview saves the renderer state listed in RendererKept, loads the mode's path
 * and models into memory handles and creates the views. On every frame TickPreviewView advances
 * the path or turns the model, and DrawPreviewView swaps in the preview's band table, draws, and
 * swaps it back. CloseCraftPreview, which RunPreviewScreenLoop calls as the loop ends, frees the
 * handles and puts the renderer back. All of this state lives in the single file-level
 * PreviewState.
 */
#include "game/front/preview.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/front/choices.h"
#include "game/front/frontopts.h"
#include "game/front/frontrand.h"
#include "game/front/shell.h"
#include "game/render/backdrop.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/lebytes.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"
#include "lib/platform/xres.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xpal.h"
#include "lib/present/xview.h"

// 1 from the end of OpenCraftPreview until CloseCraftPreview; opening while it is set closes the
// earlier preview first.
int32_t CraftPreviewOpen = 0;

namespace {

constexpr uint32_t kTypeMtrx = 0x4D545258;  // "MTRX"
constexpr uint32_t kTypeShip = 0x53484950;  // "SHIP"
// The path resource's head: the frame, position and object counts, each a little-endian 16-bit
// value.
constexpr int32_t kPathHeadBytes = 6;
// Actor layers: one for the path and model views, another for the blueprint view.
constexpr int16_t kViewLayer = 10;
constexpr int16_t kBlueprintLayer = 20;
constexpr uint16_t kPreviewMemory = 0x1000;
// VerticalViewOffset while a view draws in blueprint mode; the other modes use 0.
constexpr int32_t kBlueprintViewOffset = -30;

// The renderer's option words as the preview sets them: per-vertex
// lighting, markings, normal detail with the finest bias, every star-grid
// point, no backdrop images (the front end has no backdrop table).
constexpr uint8_t kPreviewVertexLighting = kVertexLightingOn;
constexpr uint16_t kPreviewMarkings = 1;
constexpr uint16_t kPreviewDetailMode = 0;
constexpr uint16_t kPreviewDetailBias = 16;
constexpr uint8_t kPreviewStarStep = 1;
constexpr uint8_t kPreviewBackdrop = 0;
// Used for all three of SunVector's components while the preview is open.
constexpr int32_t kPreviewLight = 18918;

// Palette entries 252..255 of the star points on the path view's first frame.
constexpr uint8_t kStarColours[4][3] = {{11, 12, 23}, {15, 15, 31}, {24, 24, 37}, {37, 37, 44}};

// Per-band additions to the palette entries, one row for each flying mode (PreviewBandOffset picks
// the row by mode - 1). An offset of 48 moves a band's 79..64 to 127..112.
constexpr uint8_t kBandOffsets[2][kPreviewOffsetBands] = {
    {0, 16, 16, 32, 0, 16, 16, 32, 0, 16, 16, 32, 32, 32, 32, 32, 32, 32, 32, 32,
     0, 0,  0,  32, 32, 32, 32, 0, 16, 16, 32, 0, 16, 16, 32, 0, 16, 16, 32},
    {0, 16, 32, 48, 0, 16, 32, 48, 0, 16, 32, 48, 48, 48, 48, 48, 48, 48, 48, 48,
     0, 0,  0,  48, 48, 48, 48, 0, 16, 32, 48, 0, 16, 32, 48, 0, 16, 32, 48},
};

// Every band a ramp of palette entries 64..79, brightest (79) for light level
// 15 first; the modes' offsets move bands onto the ramps 80..95, 96..111 and
// 112..127 of the training and combat palettes.
constexpr std::array<uint8_t, kPreviewBandCount * 16> MakeBandTable() {
    // Entry i of band b is 79 - i: i = 0 gives 79 and i = 15 gives 64, the same ramp in every
    // band.
    std::array<uint8_t, kPreviewBandCount * 16> table{};
    for (int32_t b = 0; b < kPreviewBandCount; ++b)
        for (int32_t i = 0; i < 16; ++i) table[static_cast<size_t>(b * 16 + i)] = static_cast<uint8_t>(79 - i);
    return table;
}
// Built at compile time; SwapBands copies it into ShadeRamps for each view's draw.
constexpr std::array<uint8_t, kPreviewBandCount * 16> kBandTable = MakeBandTable();

// One view of a mode. kind indexes PreviewState::views. style 0 follows the path; styles 1 and 2
// show one model with its own turning. The view also has a screen rectangle and an actor layer.
struct ViewLayout {
    int16_t kind;
    int16_t style;
    int16_t left, top, right, bottom;
    int16_t layer;
};

// A mode's views, of which only the first viewCount are used, and the MTRX resource of its camera
// path (null: no path).
struct ModeLayout {
    ViewLayout views[2];
    int16_t viewCount;
    const char* path;
};

// Indexed by mode - 1; the blueprint entry has a single view and no path. The training path view,
// 62..256 by 4..116, is 194 by 112 pixels.
constexpr ModeLayout kModes[3] = {
    {{{kPreviewPathView, 0, 62, 4, 256, 116, kViewLayer}, {kPreviewModelView, 1, 85, 131, 182, 178, kViewLayer}},
     2,
     "trnfly1"},
    {{{kPreviewPathView, 0, 59, 2, 260, 115, kViewLayer}, {kPreviewModelView, 1, 146, 130, 247, 179, kViewLayer}},
     2,
     "cmbtfly1"},
    {{{kPreviewBlueprintView, 2, 131, 30, 278, 200, kBlueprintLayer}, {}}, 1, nullptr},
};

// What the preview changes of the renderer, kept at open and put back at close.
struct RendererKept {
    std::array<uint8_t, kShadeBandCount * 16> bands{};
    int32_t sun[3] = {};
    uint8_t stars[256][2] = {};
    uint16_t highlightId = 0;
    uint16_t highlightComponent = 0;
    uint8_t highlightState = 0;
    int32_t verticalOffset = 0;
    uint8_t vertexLighting = 0;
    uint16_t markings = 0;
    uint16_t detailMode = 0;
    uint16_t detailBias = 0;
    uint8_t starStep = 0;
    uint8_t backdrop = 0;
    uint8_t sunLighting = 0;
    uint8_t background = 0;
    uint16_t redraw = 0;
    uint8_t* target = nullptr;
    int32_t targetStride = 0;
    int32_t targetRows = 0;
    // Assigned whole, so PutRendererBack returns the viewport, display and projection to their
    // state before SetupFlightDisplay and SetViewport changed them.
    FlightViewportRecord viewport;
    FlightDisplayRecord display;
    FlightProjectionRecord projection;
    char cockpitFolder[7] = {};
    XHandle edges = 0;
    XHandle samples = 0;
    uint8_t* workBuffer = nullptr;
    int32_t workBufferBytes = 0;
    int32_t camera[9] = {};
    WorldVec cameraPosition{};
    uint16_t objectId = 0;
    CurrentShapeRecord shape;
};

// mode 0 means no preview is open: the default and CloseCraftPreview both leave it so.
struct PreviewState {
    int16_t mode = 0;
    PreviewViewRecord views[kPreviewViewCount];
    // Holds only the path's frames, without the 6-byte head; frame n starts at n *
    // pathLayout.frameBytes.
    XHandle path = 0;
    PreviewPathLayout pathLayout;
    // Advanced by the path view's tick and wrapped at pathLayout.frames.
    int16_t pathFrame = 0;
    // Set by EnablePreviewViews; the next path-view draw clears the star points one extra time.
    bool starRedraw = false;
    XHandle rowMask = 0;
    XHandle samples = 0;
    XHandle edges = 0;
    // Slot 0 gets a handle in every mode, slot 1 only in training mode, since its capacity is 0
    // otherwise.
    XHandle slots[2] = {};
    int32_t slotCapacity[2] = {};
    // Bytes of shape copied into each slot; 0 means nothing is loaded, and while slot 0 is empty a
    // view is only filled black.
    int32_t modelSize[2] = {};
    // -1 means none. highlightedPart copies selectedPart on half of the frames, so the selection
    // blinks.
    int16_t highlightedPart = -1;
    int16_t selectedPart = -1;
    // The craft's position, read on each frame from the training or combat numbers.
    int16_t modelPosition[3] = {};
    RendererKept kept;
};
PreviewState preview;

// Little-endian signed 16-bit read; every field of a path is read through it.
int16_t I16(const uint8_t* p) { return LeI16(p); }

// Saves into k the renderer globals listed in RendererKept. OpenCraftPreview calls it before
// changing any of them.
void KeepRenderer(RendererKept& k) {
    std::copy(std::begin(ShadeRamps), std::end(ShadeRamps), k.bands.begin());
    std::copy(SunVector, SunVector + 3, k.sun);
    std::memcpy(k.stars, StarFieldTable, sizeof k.stars);
    k.highlightId = HighlightId;
    k.highlightComponent = HighlightComponent;
    k.highlightState = HighlightState;
    k.verticalOffset = VerticalViewOffset;
    k.vertexLighting = VertexLightingSwitch;
    k.markings = MarkingsSwitch;
    k.detailMode = DetailMode;
    k.detailBias = DetailBias;
    k.starStep = StarPointStep;
    k.backdrop = BackdropOption;
    k.sunLighting = SunLightingFlag;
    k.background = ViewBackgroundColor;
    k.redraw = ViewRedrawFlag;
    k.target = FlightScreen.buffer;
    k.targetStride = FlightScreen.targetStride;
    k.targetRows = FlightScreen.targetRows;
    k.viewport = FlightViewport;
    k.display = FlightDisplay;
    k.projection = FlightProjection;
    std::memcpy(k.cockpitFolder, CockpitFolder, sizeof k.cockpitFolder);
    k.edges = EdgeStoreHandle;
    k.samples = SampleStoreHandle;
    k.workBuffer = SpanWorkBuffer;
    k.workBufferBytes = SpanWorkBufferBytes;
    std::copy(CameraMatrix, CameraMatrix + 9, k.camera);
    k.cameraPosition = ViewCameraPosition;
    k.objectId = CurrentObjectId;
    k.shape = CurrentShape;
}

// Writes back all that KeepRenderer saved. The draw target goes through SelectDrawTarget and the
// span buffer through SetSpanWorkBuffer rather than plain assignment, and the star points are
// cleared at the end.
void PutRendererBack(const RendererKept& k) {
    std::copy(k.bands.begin(), k.bands.end(), std::begin(ShadeRamps));
    std::copy(k.sun, k.sun + 3, SunVector);
    std::memcpy(StarFieldTable, k.stars, sizeof k.stars);
    HighlightId = k.highlightId;
    HighlightComponent = k.highlightComponent;
    HighlightState = k.highlightState;
    VerticalViewOffset = k.verticalOffset;
    VertexLightingSwitch = k.vertexLighting;
    MarkingsSwitch = k.markings;
    DetailMode = k.detailMode;
    DetailBias = k.detailBias;
    StarPointStep = k.starStep;
    BackdropOption = k.backdrop;
    SunLightingFlag = k.sunLighting;
    ViewBackgroundColor = k.background;
    ViewRedrawFlag = k.redraw;
    if (k.target != nullptr) {
        SelectDrawTarget(k.target, k.targetStride, k.targetRows);
    } else {
        SelectDrawTarget(nullptr, 0, 0);
    }
    FlightViewport = k.viewport;
    FlightDisplay = k.display;
    FlightProjection = k.projection;
    std::memcpy(CockpitFolder, k.cockpitFolder, sizeof k.cockpitFolder);
    EdgeStoreHandle = k.edges;
    SampleStoreHandle = k.samples;
    SetSpanWorkBuffer(k.workBuffer, k.workBufferBytes);
    std::copy(k.camera, k.camera + 9, CameraMatrix);
    ViewCameraPosition = k.cameraPosition;
    CurrentObjectId = k.objectId;
    CurrentShape = k.shape;
    ClearStarPoints();
}

// Frees the handle if there is one and zeroes it, so a second call, or a call on a handle never
// allocated, does nothing.
void FreeHandle(XHandle& h) {
    if (h != 0) XMemHdlFree(h);
    h = 0;
}

// Drops the path and its layout; with pathLayout.frames back at 0, ticks stop advancing the frame.
void FreePath() {
    FreeHandle(preview.path);
    preview.pathLayout = PreviewPathLayout{};
    preview.pathFrame = 0;
}

// The view records' start values.
void InitialiseView(PreviewViewRecord& v) {
    std::fill(std::begin(v.cameraAngles), std::end(v.cameraAngles), uint16_t{0});
    std::fill(std::begin(v.modelAngles), std::end(v.modelAngles), uint16_t{0});
    // Draws of the path view take the camera from the path, so the camera values set here serve
    // the model views.
    v.cameraAngles[0] = 0x4000;
    v.cameraPosition[0] = 0;
    v.cameraPosition[1] = v.style == 0 ? -4096 : -2048;
    v.cameraPosition[2] = 0;
    if (v.style == 1) {
        v.modelAngles[1] = 0x4000;
        v.modelAngles[2] = 0x6000;
    } else if (v.style == 2) {
        v.modelAngles[1] = 0x4C00;
    }
}

// Any mode other than training and combat loads the blueprint preview.
void LoadModelsOfMode(int16_t mode) {
    if (mode == kPreviewTraining) {
        LoadTrainingPreview();
        LoadTrainingGateModel();
    } else if (mode == kPreviewCombat) {
        LoadCombatPreview();
    } else {
        LoadBlueprintPreview();
    }
}

// Walks the whole actor list. Close uses it so that an actor the screen has already freed is not
// freed again.
bool InActorList(const XActor* actor) {
    for (const XActor* a = XActorFirst(); a != nullptr; a = a->next)
        if (a == actor) return true;
    return false;
}

// Finds the existing view whose actor is `actor`; for any other actor it returns null, and the
// callbacks then do nothing.
PreviewViewRecord* ViewOf(const XActor* actor) {
    for (PreviewViewRecord& v : preview.views)
        if (v.exists != 0 && v.actor == actor) return &v;
    return nullptr;
}

// ------------------------------------------------------------------ drawing

// The camera relative to the object in model coordinates, halved until it
// fits 16 bits (at most 31 times), for the ordering tree.
struct CameraInModel {
    int32_t c[3] = {};
    int32_t exponent = 0;
};

// v is the camera minus the object, doubled (offset is the object minus the camera). Example:
// offset (0, 20000, 0) gives v[1] = -40000, which does not fit 16 bits at k = 0 but fits at k = 1
// as -20000. With a shape scale shift of 0 the exponent is then 1.
CameraInModel CameraInModelOf(const int32_t offset[3], int8_t scaleShift) {
    // The camera minus the object, in half world units.
    const int64_t v[3] = {-2 * int64_t{offset[0]}, -2 * int64_t{offset[1]}, -2 * int64_t{offset[2]}};
    int32_t k = 0;
    const auto fits = [&](int32_t halvings) {
        for (int64_t c : v)
            if ((c >> halvings) > 32767 || (c >> halvings) < -32768) return false;
        return true;
    };
    while (k < 31 && !fits(k)) ++k;
    const int32_t h[3] = {static_cast<int32_t>(v[0] >> k), static_cast<int32_t>(v[1] >> k),
                          static_cast<int32_t>(v[2] >> k)};
    CameraInModel m;
    // Each component is ClampedProduct of one object axis with the halved offset h.
    m.c[0] = ClampedProduct(ObjectAxes.side, h);
    m.c[1] = ClampedProduct(ObjectAxes.rear, h);
    m.c[2] = ClampedProduct(ObjectAxes.up, h);
    // A larger scale shift lowers the exponent, but never below 0: k = 3 with shift 5 gives 0.
    m.exponent = std::max(0, k - scaleShift);
    return m;
}

// The parts of the shape from the camera's side of each ordering plane.
void OrderParts(uint8_t* shape, const uint8_t* node, const CameraInModel& camera, int32_t depth, int32_t guard) {
    // guard counts the nodes this call may still walk. It is passed down by value, which bounds
    // the depth of a walk at the 64 that DrawPreviewObject gives. When it runs out, the current
    // node is read as a leaf.
    while (guard-- > 0) {
        // Node layout: the plane's normal at bytes 0..5, a point on the plane at 6..11, and the
        // offsets of the two subtrees at 12 and 14. An a of 0 marks a leaf, whose part number is
        // at byte 14.
        const uint16_t a = ShapeU16(node + 12);
        const uint16_t b = ShapeU16(node + 14);
        if (a == 0) break;
        int32_t normal[3];
        int32_t d[3];
        for (int j = 0; j < 3; ++j) {
            normal[j] = ShapeI16(node + 2 * j);
            const int32_t point = ShapeI16(node + 6 + 2 * j);
            // The plane point is scaled down by the same exponent as the camera; the min keeps the
            // shift below the width of int32_t.
            d[j] = camera.c[j] - (point >> std::min(camera.exponent, 31));
        }
        // With the camera on the normal's side (a product of 0 included), the a subtree's parts
        // are listed before the b subtree's; otherwise the order is reversed. The loop, not a
        // recursive call, walks the second subtree.
        if (ClampedProduct(d, normal) >= 0) {
            OrderParts(shape, node + a, camera, depth, guard);
            node += b;
        } else {
            OrderParts(shape, node + b, camera, depth, guard);
            node += a;
        }
    }
    const uint8_t* part = ShapePartRecord(shape, ShapeU16(node + 14));
    if (part == nullptr) return;
    // A part is left out when the object lies deeper than the part's own maximum depth, and the
    // list stops growing at kPartListSize entries.
    if (depth > ShapeI32(part + shape_part::kMaxDepth)) return;
    if (PartListCount < kPartListSize) PartList[PartListCount++] = static_cast<uint8_t>(ShapeU16(node + 14));
}

// Draws the shape of a slot whose orientation (ObjectToCamera) is current at
// world offset `offset` from the camera: the parts in tree order, on the
// training screen kinds other than 1 first and kind 1 after, never kinds 18
// and 19 there; the highlighted kind with the highlight brightness.
void DrawPreviewObject(int16_t slot, const int32_t offset[3], uint16_t id) {
    // A slot without a handle or a loaded shape draws nothing.
    if (preview.slots[slot] == 0 || preview.modelSize[slot] == 0) return;
    auto* shape = static_cast<uint8_t*>(XMemHdlLock(preview.slots[slot]));
    if (shape == nullptr) return;
    // CurrentShape points into the locked slot for the whole draw and is cleared after the unlock.
    CurrentShape.address = shape;
    CurrentShape.header = shape + kShapeBaseOffset;
    CurrentShape.parts =
        CurrentShape.header + kShapeHeaderSize + kShapeRootSize * CurrentShape.header[shape_header::kRootCount];
    CurrentShape.part = 0;
    ObjectViewPos[0] = CameraSpaceX(offset[0], offset[1], offset[2]);
    ObjectViewPos[1] = CameraSpaceY(offset[0], offset[1], offset[2]);
    ObjectViewPos[2] = CameraSpaceZ(offset[0], offset[1], offset[2]);
    std::copy(offset, offset + 3, ObjectWorldOffset);
    const int32_t depth = ObjectViewPos[2];
    const uint8_t* header = CurrentShape.header;
    // Only objects in front of the camera (depth above 0) and nearer than the shape's maximum
    // depth are drawn.
    if (depth > 0 && depth < ShapeI32(header + shape_header::kMaxDepth)) {
        const int32_t roots = header[shape_header::kRootCount];
        const uint8_t* root = header + kShapeHeaderSize;
        // Takes the first root whose depth value (at byte 2) is below the object's depth, or the
        // last root if none is. Its ordering tree starts the 16-bit value at the root's start,
        // plus 2, bytes after the root.
        for (int32_t r = 0; r < roots; ++r, root += kShapeRootSize)
            if (ShapeI32(root + 2) < depth || r + 1 == roots) break;
        const CameraInModel camera = CameraInModelOf(offset, static_cast<int8_t>(header[shape_header::kScaleShift]));
        PartListCount = 0;
        OrderParts(shape, root + ShapeU16(root) + 2, camera, depth, 64);
        CurrentObjectId = id;
        const ScreenId screen = GetCurrentScreen();
        // Screens 121 and 122 draw in two passes; any other screen starts at pass 1 and draws each
        // listed part once, in tree order.
        const bool twoPasses = screen == 121 || screen == 122;
        for (int pass = twoPasses ? 0 : 1; pass < 2; ++pass) {
            for (int32_t n = 0; n < PartListCount; ++n) {
                const uint8_t* part = ShapePartRecord(shape, PartList[n]);
                if (part == nullptr) continue;
                const uint16_t kind = ShapeU16(part + shape_part::kKind);
                if (twoPasses) {
                    if (kind == 18 || kind == 19) continue;
                    // Pass 0 draws the kinds other than 1, and pass 1 only kind 1. A kind-1 part
                    // in pass 0 gives true == true and is skipped.
                    if ((pass == 0) == (kind == 1)) continue;
                }
                // The selected kind is lit only on frames where TickPreviewView has set
                // highlightedPart; HighlightId then carries this object's id.
                const bool lit = preview.highlightedPart >= 0 && kind == static_cast<uint16_t>(preview.highlightedPart);
                HighlightState = lit ? 1 : 0;
                HighlightId = lit ? id : 0xFFFF;
                CurrentPartNumber = PartList[n];
                DrawMesh(SelectPartLod(part, depth), ObjectViewPos[0], ObjectViewPos[1], ObjectViewPos[2]);
            }
        }
        // The highlight is reset after each object, so the next draw starts unlit.
        HighlightState = 0;
        HighlightId = 0xFFFF;
    }
    XMemHdlUnlock(preview.slots[slot]);
    CurrentShape = CurrentShapeRecord{};
}

void SetObjectAxesFromMatrix(const int32_t m[9]) {
    // Rows: forward, side, up; the model's y runs to the rear.
    for (int j = 0; j < 3; ++j) {
        ObjectAxes.rear[j] = -m[j];
        ObjectAxes.side[j] = m[3 + j];
        ObjectAxes.up[j] = m[6 + j];
    }
    // ObjectToCamera must be recomputed from the new axes before DrawPreviewObject reads it.
    ComputeObjectToCamera();
}

// Clipped to the 320 by 200 screen; a rectangle with nothing left inside draws nothing.
void FillRect(uint8_t* pixels, int32_t pitch, const XRect& r, uint8_t colour) {
    const int16_t left = std::max<int16_t>(r.left, 0);
    const int16_t top = std::max<int16_t>(r.top, 0);
    const int16_t right = std::min<int16_t>(r.right, 320);
    const int16_t bottom = std::min<int16_t>(r.bottom, 200);
    for (int32_t y = top; y < bottom; ++y)
        if (right > left) std::memset(pixels + y * pitch + left, colour, static_cast<size_t>(right - left));
}

// Adds sign times the mode's offset to each of the 16 entries of the first kPreviewOffsetBands
// bands. Example: a band with offset 16 goes from 79..64 to 95..80 with sign 1, and sign -1 undoes
// it, since the 8-bit sums wrap the same way both ways. Blueprint mode leaves the bands alone.
void AddBandOffsets(int32_t sign) {
    if (preview.mode != kPreviewTraining && preview.mode != kPreviewCombat) return;
    for (int16_t b = 0; b < kPreviewOffsetBands; ++b) {
        const int32_t offset = sign * PreviewBandOffset(preview.mode, b);
        for (int i = 0; i < 16; ++i) {
            uint8_t& e = ShadeRamps[b * 16 + i];
            e = static_cast<uint8_t>(e + offset);
        }
    }
}

// The renderer's band table while a view draws.
std::array<uint8_t, kShadeBandCount * 16> renderersBands{};

// Saves the renderer's ShadeRamps into renderersBands and loads kBandTable. SwapBandsBack must
// follow every call, or the renderer keeps the preview's bands.
void SwapBands() {
    static_assert(kShadeBandCount == kPreviewBandCount);
    std::copy(std::begin(ShadeRamps), std::end(ShadeRamps), renderersBands.begin());
    std::copy(kBandTable.begin(), kBandTable.end(), std::begin(ShadeRamps));
}

void SwapBandsBack() { std::copy(renderersBands.begin(), renderersBands.end(), std::begin(ShadeRamps)); }

}  // namespace

// ------------------------------------------------------------------ paths

bool CheckPreviewPath(const uint8_t* data, int32_t size, PreviewPathLayout* out) {
    // Accepts a head with at least 1 frame and no negative count, and a size that holds every
    // frame. A frame has 12 bytes of camera and angles, 6 bytes per position and 24 per object.
    // With 2 positions and 3 objects that is 96 bytes, so 10 frames need 6 + 960 = 966. The sums
    // are done in 64 bits, so large counts cannot overflow. out may be null for a plain check.
    if (data == nullptr || size < kPathHeadBytes) return false;
    const int32_t f = I16(data);
    const int32_t p = I16(data + 2);
    const int32_t m = I16(data + 4);
    if (f <= 0 || p < 0 || m < 0) return false;
    const int64_t frameBytes = 12 + 6 * int64_t{p} + 24 * int64_t{m};
    if (kPathHeadBytes + int64_t{f} * frameBytes > size) return false;
    if (out != nullptr) {
        out->frames = static_cast<int16_t>(f);
        out->positions = static_cast<int16_t>(p);
        out->objects = static_cast<int16_t>(m);
        out->frameBytes = static_cast<int32_t>(frameBytes);
    }
    return true;
}

PreviewPathFrame ReadPreviewPathFrame(const uint8_t* frame, const PreviewPathLayout& layout) {
    PreviewPathFrame out;
    for (int j = 0; j < 3; ++j) out.camera[j] = I16(frame + 2 * j);
    // The angles are stored in reverse: angles[0] comes from byte 10 and angles[2] from byte 6.
    for (int j = 0; j < 3; ++j) out.angles[j] = static_cast<uint16_t>(I16(frame + 6 + 2 * (2 - j)));
    const uint8_t* p = frame + 12;
    // Every position record is read, but only the last one is kept; with no positions,
    // lastPosition keeps its default.
    for (int16_t i = 0; i < layout.positions; ++i, p += 6)
        for (int j = 0; j < 3; ++j) out.lastPosition[j] = I16(p + 2 * j);
    // Objects beyond kPreviewMostObjects are not read.
    out.objectCount = std::min<int16_t>(layout.objects, kPreviewMostObjects);
    for (int16_t o = 0; o < out.objectCount; ++o, p += 24) {
        for (int j = 0; j < 9; ++j) out.matrix[o][j] = I16(p + 2 * j);
        for (int j = 0; j < 3; ++j) out.position[o][j] = I16(p + 18 + 2 * j);
    }
    return out;
}

// Each row from top to bottom gets a 1 and then its width: one byte for a width below 256, else 0
// and width - 256. Example: the blueprint view (147 wide, rows 30..200) takes 170 × 2 = 340 bytes.
// Rows stop when the next one would not fit in capacity, and the bytes written are returned.
int32_t FillPreviewRowMask(uint8_t* mask, int32_t capacity, int16_t top, int16_t bottom, int16_t width) {
    int32_t n = 0;
    const int32_t perRow = width < 256 ? 2 : 3;
    for (int32_t row = top; row < bottom && n + perRow <= capacity; ++row) {
        mask[n++] = 1;
        if (width < 256) {
            // A negative width is stored as 0.
            mask[n++] = static_cast<uint8_t>(std::max<int16_t>(width, 0));
        } else {
            mask[n++] = 0;
            mask[n++] = static_cast<uint8_t>(width - 256);
        }
    }
    return n;
}

// Replaces the path with the MTRX resource `name` of matrix.pqd. FreePath runs first, so any
// failure leaves no path and HasPreviewPath false.
void SetPreviewPath(const char* name) {
    FreePath();
    XResFile* file = OpenResourceFile("matrix.pqd");
    if (file == nullptr) return;
    int32_t position = 0;
    int32_t size = 0;
    if (XResLocate(file, kTypeMtrx, name, &position, &size) != 0 && size >= kPathHeadBytes) {
        const XHandle whole = XResLoad(kTypeMtrx, name, kPreviewMemory);
        if (whole != 0) {
            const auto* data = static_cast<const uint8_t*>(XMemHdlLock(whole));
            PreviewPathLayout layout;
            // Checked against the smaller of the located size and the loaded handle's size, so a
            // short load cannot pass.
            const bool usable = data != nullptr && CheckPreviewPath(data, std::min(size, XMemHdlSize(whole)), &layout);
            XMemHdlUnlock(whole);
            // The frames alone, in a handle of their own (nothing may be
            // allocated while a handle is locked).
            if (usable) preview.path = XMemHdlAlloc(layout.frames * layout.frameBytes, kPreviewMemory);
            if (preview.path != 0) {
                data = static_cast<const uint8_t*>(XMemHdlLock(whole));
                auto* frames = static_cast<uint8_t*>(XMemHdlLock(preview.path));
                if (data != nullptr && frames != nullptr) {
                    std::memcpy(frames, data + kPathHeadBytes, static_cast<size_t>(layout.frames * layout.frameBytes));
                    preview.pathLayout = layout;
                }
                XMemHdlUnlock(preview.path);
                XMemHdlUnlock(whole);
                // A failed lock leaves the layout at 0 frames; the copy is then dropped, so a path
                // handle is kept only together with its layout.
                if (preview.pathLayout.frames == 0) FreeHandle(preview.path);
            }
            XMemHdlFree(whole);
        }
    }
    XResCloseFile(file);
}

void LoadPreviewModel(const char* file, const char* model, int16_t slot) {
    if (slot < 0 || slot > 1) return;
    // Cleared first, so any failure below leaves the slot counted as empty.
    preview.modelSize[slot] = 0;
    // A craft text without a preview model names no file.
    if (preview.slots[slot] == 0 || file == nullptr || file[0] == 0 || model == nullptr) return;
    char name[9] = {};
    // The resource name is the model name in upper case, cut to 8 characters.
    for (size_t i = 0; i < 8 && model[i] != 0; ++i)
        name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(model[i])));
    XResFile* pqd = OpenResourceFile(file);
    if (pqd == nullptr) return;
    int32_t position = 0;
    int32_t size = 0;
    if (XResLocate(pqd, kTypeShip, name, &position, &size) != 0 && size >= 2) {
        const XHandle whole = XResLoad(kTypeShip, name, kPreviewMemory);
        if (whole != 0) {
            const auto* data = static_cast<const uint8_t*>(XMemHdlLock(whole));
            const int32_t have = std::min(size, XMemHdlSize(whole));
            // A SHIP resource starts with a 16-bit shape length, followed by the shape. A length
            // of 1500 needs 1502 bytes loaded, a slot of at least 1500 bytes, and a shape that
            // ValidateShape accepts.
            const int32_t length = data != nullptr ? LeU16(data) : 0;
            if (length > 0 && 2 + length <= have && length <= preview.slotCapacity[slot] &&
                ValidateShape(data + 2, static_cast<size_t>(length)).ok) {
                auto* target = static_cast<uint8_t*>(XMemHdlLock(preview.slots[slot]));
                if (target != nullptr) {
                    std::memcpy(target, data + 2, static_cast<size_t>(length));
                    preview.modelSize[slot] = length;
                }
                XMemHdlUnlock(preview.slots[slot]);
            }
            XMemHdlUnlock(whole);
            XMemHdlFree(whole);
        }
    }
    XResCloseFile(pqd);
}

// ------------------------------------------------------------------ open and close

void OpenCraftPreview(int16_t mode) {
    // Modes outside training..blueprint are ignored. An open preview is closed first, so
    // KeepRenderer saves the renderer's own state rather than the earlier preview's.
    if (mode < kPreviewTraining || mode > kPreviewBlueprint) return;
    if (CraftPreviewOpen != 0) CloseCraftPreview();
    KeepRenderer(preview.kept);
    preview.mode = mode;
    const ModeLayout& layout = kModes[mode - 1];

    // 1. The renderer's display for the front end's mode: no mode switch.
    const XVideoScreen* screen = XVideoGetScreen();
    // The flight display is given the mode the front end already shows (640 wide, else 320) as
    // both requested and current, so SetupFlightDisplay has no mode to change.
    const uint16_t current = screen != nullptr && screen->width == 640 ? kFlightMode640 : kFlightMode320;
    FlightDisplay.requestedMode = current;
    FlightDisplay.currentMode = current;
    SetupFlightDisplay();

    // 2. The views.
    XRect whole{};
    XRectSet(&whole, 0, 0, 320, 200);
    for (int16_t i = 0; i < layout.viewCount; ++i) {
        const ViewLayout& l = layout.views[i];
        PreviewViewRecord& v = preview.views[l.kind];
        // Each view in the layout is reset and marked as existing. The other kinds keep exists at
        // 0 from the last close or reset.
        v = PreviewViewRecord{};
        v.exists = 1;
        v.style = l.style;
        v.left = l.left;
        v.top = l.top;
        v.right = l.right;
        v.bottom = l.bottom;
        // Each view is a custom actor over the whole 320 by 200 screen, placed at the view's
        // corner and sized to its rectangle (194 by 112 for the training path view). If creation
        // fails the record still exists, but no callback ever finds it through ViewOf.
        v.actor = XActCustCreate(0, &whole, l.left, l.top, l.layer);
        if (v.actor != nullptr) {
            XActorSetSize(v.actor, static_cast<int16_t>(l.right - l.left), static_cast<int16_t>(l.bottom - l.top));
            XActorSetDrawFunc(v.actor, DrawPreviewView);
            XActorSetTickFunc(v.actor, TickPreviewView);
            XActorSetAlwaysRedraw(v.actor);
        }
    }
    if (layout.path != nullptr) SetPreviewPath(layout.path);
    preview.selectedPart = -1;
    preview.highlightedPart = -1;

    // 3. Work stores and model slots.
    preview.rowMask = XMemHdlAllocZero(kPreviewRowMaskBytes, kPreviewMemory);
    preview.samples = XMemHdlAlloc(kSampleStoreBytes, kPreviewMemory);
    preview.edges = XMemHdlAlloc(kEdgeStoreBytes, kPreviewMemory);
    // Slot 0 is sized for a blueprint model or a flying-mode model; slot 1 only in training mode.
    // Both are zeroed when allocated.
    preview.slotCapacity[0] = mode == kPreviewBlueprint ? kPreviewBlueprintSlotBytes : kPreviewSlotBytes[0];
    preview.slotCapacity[1] = mode == kPreviewTraining ? kPreviewSlotBytes[1] : 0;
    for (int s = 0; s < 2; ++s) {
        preview.modelSize[s] = 0;
        preview.slots[s] = preview.slotCapacity[s] > 0 ? XMemHdlAllocZero(preview.slotCapacity[s], kPreviewMemory) : 0;
    }
    // The renderer's edge and sample stores are the preview's until PutRendererBack restores the
    // kept handles.
    EdgeStoreHandle = preview.edges;
    SampleStoreHandle = preview.samples;

    // 4. The models.
    LoadModelsOfMode(mode);

    // 5. The row mask of the last view.
    const ViewLayout& last = layout.views[layout.viewCount - 1];
    // The last view's rows go in at the viewport's row-mask offset; an offset at or beyond the
    // mask's size writes nothing.
    if (auto* mask = static_cast<uint8_t*>(XMemHdlLock(preview.rowMask)); mask != nullptr) {
        const int32_t origin = static_cast<int32_t>(FlightViewport.rowMaskOffset);
        if (origin < kPreviewRowMaskBytes)
            FillPreviewRowMask(mask + origin, kPreviewRowMaskBytes - origin, last.top, last.bottom,
                               static_cast<int16_t>(last.right - last.left));
        XMemHdlUnlock(preview.rowMask);
    }

    // 6. Light and stars.
    SunVector[0] = SunVector[1] = SunVector[2] = kPreviewLight;
    for (auto& star : StarFieldTable) {
        star[0] = static_cast<uint8_t>(FrontRandom() & 63);
        star[1] = static_cast<uint8_t>(FrontRandom() & 7);
    }

    // 7. The view records.
    for (PreviewViewRecord& v : preview.views)
        if (v.exists != 0) InitialiseView(v);

    // 8. The renderer's options.
    VertexLightingSwitch = kPreviewVertexLighting;
    MarkingsSwitch = kPreviewMarkings;
    DetailMode = kPreviewDetailMode;
    DetailBias = kPreviewDetailBias;
    StarPointStep = kPreviewStarStep;
    BackdropOption = kPreviewBackdrop;
    SunLightingFlag = 1;
    VerticalViewOffset = 0;

    // Marked open before the views are enabled. EnablePreviewViews also starts the path at frame 0
    // and asks for a star redraw.
    CraftPreviewOpen = 1;
    // 9.
    EnablePreviewViews();
}

void CloseCraftPreview() {
    // Closing when nothing is open does nothing.
    if (CraftPreviewOpen == 0) return;
    for (PreviewViewRecord& v : preview.views) {
        // A screen's view frees its actors as its loop ends: only views
        // still in the actor list are freed here.
        if (v.actor != nullptr && InActorList(v.actor)) XActorFree(v.actor);
        v = PreviewViewRecord{};
    }
    FreePath();
    FreeHandle(preview.rowMask);
    FreeHandle(preview.samples);
    FreeHandle(preview.edges);
    for (int s = 0; s < 2; ++s) {
        FreeHandle(preview.slots[s]);
        preview.modelSize[s] = 0;
        preview.slotCapacity[s] = 0;
    }
    // The kept stores and options come back only after the preview's own handles are freed, so the
    // renderer points at its own stores again.
    PutRendererBack(preview.kept);
    // The draw target is the screen again, and the flight's wanted mode is the
    // display choice's.
    SelectDrawTarget(nullptr, 0, 0);
    ApplyDisplayChoice();
    // mode 0 tells GetPreviewMode and AddBandOffsets that no preview is open.
    preview.mode = 0;
    CraftPreviewOpen = 0;
}

// Turns on every existing view and restarts the path at its first frame.
void EnablePreviewViews() {
    for (PreviewViewRecord& v : preview.views)
        if (v.exists != 0) v.enabled = 1;
    preview.pathFrame = 0;
    preview.starRedraw = true;
}

void HidePreviewPath() {
    // Only the flying modes have a path view to turn off. A disabled view still draws its backdrop
    // and stars but no objects, and the path restarts at frame 0.
    if (preview.mode != kPreviewBlueprint) preview.views[kPreviewPathView].enabled = 0;
    preview.pathFrame = 0;
}

int16_t RunPreviewScreenLoop(void (*hook)(int32_t frame), XResFile* file) {
    // Runs the screen's loop with `hook`, or ShowCursorFirstFrame, as frame hook. Afterwards it
    // clears the input capture and the hook, closes the preview before the view is erased, hides
    // the cursor and closes `file` if given. Returns the loop's result.
    XViewSetFrameHook(hook != nullptr ? hook : ShowCursorFirstFrame);
    const int16_t result = RunScreenLoop();
    XInpCallResetCapture();
    XViewClearFrameHook();
    CloseCraftPreview();
    XViewEraseAllOn();
    if (XCursorIsVisible() != 0) XCursorHide();
    if (file != nullptr) XResCloseFile(file);
    return result;
}

void ShowCursorFirstFrame(int32_t frame) {
    // Acts on frame 0 only, and only while the cursor is hidden.
    if (frame == 0 && XCursorIsVisible() == 0) XCursorShow();
}

void SetPreviewSelectedPart(int16_t kind) { preview.selectedPart = kind; }

// Turns angle 1 of the blueprint-style views by delta; the 16-bit angle wraps.
void TiltPreviewModel(int16_t delta) {
    for (PreviewViewRecord& v : preview.views)
        if (v.exists != 0 && v.style == 2) v.modelAngles[1] = static_cast<uint16_t>(v.modelAngles[1] + delta);
}

// Copies the first count bytes of a slot's shape. Returns false for a bad slot, a null out, a
// negative count, a slot without a handle, a shape shorter than count, or a failed lock. A count
// of 0 succeeds and copies nothing.
bool ReadPreviewModelHead(int16_t slot, uint8_t* out, int32_t count) {
    if (slot < 0 || slot > 1 || out == nullptr || count < 0 || preview.slots[slot] == 0) return false;
    if (preview.modelSize[slot] < count) return false;
    const auto* data = static_cast<const uint8_t*>(XMemHdlLock(preview.slots[slot]));
    if (data != nullptr) std::memcpy(out, data, static_cast<size_t>(count));
    XMemHdlUnlock(preview.slots[slot]);
    return data != nullptr;
}

// ------------------------------------------------------------------ callbacks

void TickPreviewView(XActor* actor, int32_t frame) {
    PreviewViewRecord* v = ViewOf(actor);
    if (v == nullptr) return;
    // On frame 1 the path view writes the four star colours to entries 252..255 of the current,
    // source and target palettes, then uploads them.
    if (v->style == 0 && frame == 1) {
        for (XPalette* palette : {XPalGetCurrent(), XPalGetSource(), XPalGetTarget()}) {
            if (palette == nullptr) continue;
            for (int16_t i = 0; i < 4; ++i)
                XPalSetEntry(palette, kStarColours[i][0], kStarColours[i][1], kStarColours[i][2],
                             static_cast<int16_t>(252 + i));
        }
        XPalUpload(252, 4);
    }
    // A disabled view neither moves the path nor turns its model, but the highlight below still
    // blinks.
    if (v->enabled != 0) {
        if (v->style == 0) {
            if (preview.pathLayout.frames > 0)
                preview.pathFrame = static_cast<int16_t>((preview.pathFrame + 1) % preview.pathLayout.frames);
        } else if (v->style == 1) {
            // Style 1 turns by 1024 a frame during frames 0..15 of every 64, so 16 × 1024 = 0x4000
            // per 64 frames, and rests for the other 48.
            if ((frame & 63) < 16) v->modelAngles[2] = static_cast<uint16_t>(v->modelAngles[2] + 1024);
        } else {
            // Style 2 turns by 496 every frame, while angle 1 rocks by 64 a frame, rising for 64
            // frames and falling for the next 64.
            v->modelAngles[2] = static_cast<uint16_t>(v->modelAngles[2] + 496);
            v->modelAngles[1] = static_cast<uint16_t>(v->modelAngles[1] + ((frame & 64) != 0 ? 64 : -64));
        }
    }
    // The selection is lit for 8 frames and dark for 8: lit on frames 0..7 and 16..23, for
    // example.
    preview.highlightedPart = (frame & 15) < 8 ? preview.selectedPart : int16_t{-1};
}

int16_t DrawPreviewView(XActor* actor, const XRect*, const XRect*, int16_t x, int16_t y, int16_t) {
    PreviewViewRecord* v = ViewOf(actor);
    uint8_t* pixels = XCanvasActivePixels();
    if (v == nullptr || pixels == nullptr) return 0;
    const int32_t pitch = XCanvasActivePitch();
    XRect r{};
    XRectSet(&r, x, y, static_cast<int16_t>(x + actor->celWidth), static_cast<int16_t>(y + actor->celHeight));
    // Until slot 0 holds a model, a view is only filled black, without a dirty rectangle being
    // added.
    if (preview.modelSize[0] == 0) {
        FillRect(pixels, pitch, r, 0);
        return 1;
    }
    XDirtyAdd(&r);
    const int16_t left = std::max<int16_t>(r.left, 0);
    const int16_t top = std::max<int16_t>(r.top, 0);
    // The view's rectangle, clipped to the screen, gives the viewport's size.
    const int16_t width = static_cast<int16_t>(std::min<int16_t>(r.right, 320) - left);
    const int16_t height = static_cast<int16_t>(std::min<int16_t>(r.bottom, 200) - top);
    if (width <= 0 || height <= 0) return 0;

    // 2. The camera.
    PreviewPathFrame path;
    const bool pathView = v->style == 0;
    const uint8_t* frames = nullptr;
    // The path view reads the current frame from the locked path, which stays locked until the end
    // of the draw.
    if (pathView && preview.path != 0) {
        frames = static_cast<const uint8_t*>(XMemHdlLock(preview.path));
        if (frames != nullptr)
            path = ReadPreviewPathFrame(frames + preview.pathFrame * preview.pathLayout.frameBytes, preview.pathLayout);
    }
    uint16_t angles[6];
    int32_t camera[3];
    if (pathView) {
        std::copy(path.camera, path.camera + 3, camera);
        angles[0] = path.angles[0];
        angles[1] = path.angles[1];
        angles[2] = path.angles[2];
        angles[3] = angles[4] = angles[5] = 0;
    } else {
        std::copy(v->cameraPosition, v->cameraPosition + 3, camera);
        std::copy(v->cameraAngles, v->cameraAngles + 6, angles);
    }
    // SetupCamera takes angle 1 before angle 0.
    SetupCamera(angles[1], angles[0], angles[2], angles[3], angles[4], angles[5], nullptr);
    ViewCameraPosition = WorldVec{camera[0], camera[1], camera[2]};

    // 3. Mask, target and viewport.
    auto* mask = static_cast<uint8_t*>(XMemHdlLock(preview.rowMask));
    // The row mask also serves as the span work buffer. It is refilled for this view's rows
    // 0..height at the viewport's offset, and the viewport starts at the view's top-left pixel in
    // the canvas.
    SetSpanWorkBuffer(mask, mask != nullptr ? kPreviewRowMaskBytes : 0);
    SelectDrawTarget(pixels, pitch, 200);
    if (mask != nullptr && FlightViewport.rowMaskOffset < static_cast<uint32_t>(kPreviewRowMaskBytes))
        FillPreviewRowMask(mask + FlightViewport.rowMaskOffset,
                           kPreviewRowMaskBytes - static_cast<int32_t>(FlightViewport.rowMaskOffset), 0, height, width);
    SetViewport(width, height, top * pitch + left);
    VerticalViewOffset = preview.mode == kPreviewBlueprint ? kBlueprintViewOffset : 0;

    // 4.
    BuildShadeTables();
    ViewRedrawFlag = 0;
    BeginSpanFrame();
    DrawBackdrop();

    // 5. The preview's bands.
    SwapBands();
    AddBandOffsets(1);

    // 6. The objects.
    if (v->enabled != 0) {
        if (pathView) {
            // Path objects use slot 1 when it holds a model, else slot 0; each object's id is its
            // index in the frame.
            const int16_t slot = preview.modelSize[1] > 0 ? 1 : 0;
            for (int16_t o = 0; o < path.objectCount; ++o) {
                SetObjectAxesFromMatrix(path.matrix[o]);
                const int32_t offset[3] = {path.position[o][0] - camera[0], path.position[o][1] - camera[1],
                                           path.position[o][2] - camera[2]};
                DrawPreviewObject(slot, offset, static_cast<uint16_t>(o));
            }
        } else {
            // The craft's numbers are read every frame, so that a step to
            // another craft places its model at once.
            if (preview.mode == kPreviewTraining) GetTrainingPreviewNumbers(preview.modelPosition);
            if (preview.mode == kPreviewCombat) GetCombatPreviewNumbers(preview.modelPosition);
            int32_t position[3] = {preview.modelPosition[0], preview.modelPosition[1], preview.modelPosition[2]};
            // In blueprint mode the model sits on the camera's y line. If the 16-bit value at byte
            // 12 of the shape is 400, y = 400 × 256 / 200 = 512 plus the camera's y, so the object
            // lies 512 from the camera.
            if (preview.mode == kPreviewBlueprint) {
                const auto* shape = static_cast<const uint8_t*>(XMemHdlLock(preview.slots[0]));
                const int32_t h = shape != nullptr ? LeI16(shape + 12) : 0;
                XMemHdlUnlock(preview.slots[0]);
                position[0] = 0;
                position[1] = h * 256 / 200 + camera[1];
                position[2] = 0;
            }
            SetupObjectOrientation(v->modelAngles[0], v->modelAngles[1], v->modelAngles[2], v->modelAngles[3],
                                   nullptr);
            const int32_t offset[3] = {position[0] - camera[0], position[1] - camera[1], position[2] - camera[2]};
            DrawPreviewObject(0, offset, 0);
        }
    }

    // 7. Spans, then the path view's stars.
    RenderSpans();
    if (pathView) {
        // The stars are cleared before each starfield draw, and twice on the first draw after
        // EnablePreviewViews asked for a redraw.
        if (preview.starRedraw) ClearStarPoints();
        preview.starRedraw = false;
        ClearStarPoints();
        DrawStarfield();
    }

    // 8.
    AddBandOffsets(-1);
    SwapBandsBack();
    if (frames != nullptr) XMemHdlUnlock(preview.path);
    if (mask != nullptr) XMemHdlUnlock(preview.rowMask);
    SetSpanWorkBuffer(nullptr, 0);
    return 1;
}

// ------------------------------------------------------------------ queries

int16_t GetPreviewMode() { return preview.mode; }
const PreviewViewRecord& GetPreviewView(int16_t kind) {
    // kind is clamped into range, so every value yields a record.
    return preview.views[std::clamp<int16_t>(kind, 0, kPreviewViewCount - 1)];
}
// Slots other than 0 and 1 report 0.
int32_t GetPreviewModelSize(int16_t slot) { return slot == 0 || slot == 1 ? preview.modelSize[slot] : 0; }
int16_t GetPreviewPathFrame() { return preview.pathFrame; }

std::array<int16_t, 3> GetPreviewModelPosition() {
    return {preview.modelPosition[0], preview.modelPosition[1], preview.modelPosition[2]};
}
bool HasPreviewPath() { return preview.path != 0; }
int16_t GetPreviewHighlightedPart() { return preview.highlightedPart; }
const uint8_t* PreviewBandTable() { return kBandTable.data(); }
int16_t PreviewBandOffset(int16_t mode, int16_t band) {
    // Returns 0 in blueprint mode, with no mode, or for a band outside 0..kPreviewOffsetBands-1.
    if ((mode != kPreviewTraining && mode != kPreviewCombat) || band < 0 || band >= kPreviewOffsetBands) return 0;
    return kBandOffsets[mode - 1][band];
}

// Sets the flag and the state back to their defaults at once, without CloseCraftPreview's freeing
// and restoring steps.
void ResetCraftPreviewState() {
    CraftPreviewOpen = 0;
    preview = PreviewState{};
}
