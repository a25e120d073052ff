// Polygon models: drawing one 3D object of the flight view. The object's
// parts are put in order by the shape's ordering tree for the camera's place,
// each part's mesh is chosen by level of detail (shape.h), turning parts are
// turned, and each mesh is culled by its box, its faces tested against the
// camera, shaded by the sun and up to eight point lights, and submitted to
// the span renderer (spanedge.h). Also: line sets and line faces as wide
// lines, face markings, the per-mesh face-order records that the span row
// loop reads, the colour bands and schemes, and the rule that orders two
// overlapping objects.
//
// Meshes are numbered in the order they are submitted (the object counter);
// of two surfaces of one object the lower number is in front, and within a
// mesh the face drawn first: parts and faces go front to back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/orient.h"
#include "game/render/spanedge.h"

// 45 bands of 16 palette indexes; band n (1..45) starts at (n - 1) x 16 and
// holds the indexes for light levels 15 (first) down to 0.
constexpr int32_t kShadeBandCount = 45;
extern uint8_t ShadeRamps[kShadeBandCount * 16];

// Band 13 takes the values of band 14 (scheme 0), its own (1) or band 15
// (2) before a slot object is drawn; scheme 0 is set again after each object.
void SetColourScheme(uint8_t scheme);
// The band of a colour code (low seven bits), clamped to 1..45.
uint8_t ColourBand(uint8_t code);
// The ramp entry of a band for a light level 0..15 (clamped).
uint8_t ShadeRampEntry(uint8_t band, int32_t level);

// ------------------------------------------------------------------ switches and highlight

// Face markings on (in-flight options and detail presets).
extern uint16_t MarkingsSwitch;
// Bit 0x40: per-vertex lighting on.
extern uint8_t VertexLightingSwitch;
constexpr uint8_t kVertexLightingOn = 0x40;

// The object whose faces are highlighted (0xFFFF none) and the targeted
// component; the highlight state of the part being drawn: 0 none, 1 beam
// target, 2 targeted component.
extern uint16_t HighlightId;
extern uint16_t HighlightComponent;
extern uint8_t HighlightState;
// The number of the part being drawn.
extern uint16_t CurrentPartNumber;

// ------------------------------------------------------------------ frame counters and records

// The number of the next mesh (the high byte of its faces' keys) and the
// markings attached to faces this frame; BeginSpanFrame sets them to 1 and 0.
extern uint16_t ObjectCounter;
extern uint16_t MarkingsCounter;

// The face-order buffer is the first kFaceOrderBufferBytes of the flight
// work buffer (SpanWorkBuffer, spanfill.h); FaceOrderUsed bytes of it are
// taken (0 at frame start). FaceOrderOffsets holds the offset of each object
// number's face-order record, MarkingOffsets that of each marking index's
// markings record.
constexpr int32_t kFaceOrderBufferBytes = 0xC000;
extern int32_t FaceOrderUsed;
extern int32_t FaceOrderOffsets[129];
extern int32_t MarkingOffsets[128];

// Face-order record: box (six int16: minimum x, y, depth, maximum x, y,
// depth, units of 32), object id, part number, face count F (u16 each), then
// from kFaceOrderPairOffset one (colour byte, face number) pair per draw
// index (draw index 0 unused). It takes 2F + 4E + 536 bytes.
constexpr int32_t kFaceOrderIdOffset = 12;
constexpr int32_t kFaceOrderPartOffset = 14;
constexpr int32_t kFaceOrderCountOffset = 16;
constexpr int32_t kFaceOrderStampOffset = 23;  // F + 1 int32 row stamps, -1 (the row loop keeps its own)
constexpr int32_t kFaceOrderPairOffset = 534;
// Markings record: object number, draw index of the face, one colour per
// marking polygon (layers 1..16), then 16 bytes of layer list (zero).
constexpr int32_t kMarkingsRecordBytes = 34;
constexpr int32_t kMarkingsColourOffset = 2;
constexpr int32_t kMarkingsLayerOffset = 18;

// The face-order record of object number n, or nullptr.
uint8_t* FaceOrderRecord(int32_t objectNumber);

// ------------------------------------------------------------------ drawing

// The part list of the object being drawn: part numbers front to back.
constexpr int32_t kPartListSize = 255;
extern uint8_t PartList[kPartListSize];
extern int32_t PartListCount;

// Draws a craft slot (id below 0x3800) or a static object (0x3800 + n) whose
// orientation (SetupObjectOrientation) and view position (ObjectViewPos,
// ObjectWorldOffset) are current.
void DrawObject(uint16_t id);
// The pivot of a part of the current shape (point and axis of its pivot
// record, zero without one), with the part's centre y and the shape's scale
// shift.
PartPivot PartPivotOf(const uint8_t* part);
// The two halves of DrawObject: the parts in the order of the tree from
// `node`, then drawn.
void OrderPartsByTree(const uint8_t* node);
void DrawOrderedParts(uint16_t id, uint16_t type);
// A projectile slot, from its type's built-in line sets or its shape's part 0.
void DrawProjectile(uint16_t slot);
// Hyperspace streak n as a built-in line.
void DrawHyperStreak(uint16_t n);
// One mesh (any mesh type) whose model origin lies at the camera-space point
// (x, y, depth).
void DrawMesh(uint8_t* mesh, int32_t x, int32_t y, int32_t depth);

// The built-in level-of-detail list of a projectile type (137..154 but 150),
// or nullptr.
uint8_t* BuiltInProjectileList(uint16_t objectType);

// Face k of the mesh being drawn: 2 when it looks at the camera, else 0.
int32_t IsFaceFront(uint8_t face);
// The colour byte of face k with colour code `code`: a palette index (64 and
// up) or a band for the span renderer's per-pixel shading (vertex-lit faces).
uint8_t ShadeFace(uint8_t code, uint8_t face);
// The faces of a tree mesh from a record of its face tree.
void DrawFacesByTree(const uint8_t* node);
// The markings of face k (after the face, whose draw index is MeshWork's).
void DrawFaceMarkings(uint8_t face);
// Line face k (its ends projected), as a wide line under the mesh's key.
void DrawLineFace(uint8_t face);
// A segment from `start` to `end` as a band `width` pixels thick (a
// standalone surface under EdgeWalk's key): rows above and below the centre
// line for a shallow segment, columns for a steep one, the ends cut straight,
// the shade from one end's light word to the other's. Nothing when the band
// lies outside the view or the standalone counter stands at 111; else the
// counter advances.
void SubmitWideLine(ScreenPoint start, ScreenPoint end, int32_t width, int32_t startLight, int32_t endLight,
                    bool shaded);
// The pixel width of a line of `width` whose ends lie at two depths.
int32_t LinePixelWidth(int16_t width, int32_t depthA, int32_t depthB);

// ------------------------------------------------------------------ ordering

// Which of two overlapping surfaces of different objects is in front:
// surfaceA or surfaceB (object numbers), given each one's current face
// number, object id and part number.
uint16_t CompareObjectSurfaces(uint16_t faceA, uint16_t surfaceA, uint16_t idA, uint16_t partA, uint16_t faceB,
                               uint16_t surfaceB, uint16_t idB, uint16_t partB);

// Colour bands, switches, highlight and counters back to their start values.
void ResetModelState();
