// Shapes: the polygon models of the flight's 3D objects, as they lie in the
// memory handles of the model banks, the current shape, and the choice of a
// part's mesh by level of detail.
//
// A shape handle holds (all values little-endian, offsets unsigned 16-bit
// distances forward from the record that holds them):
//   0     2 bytes not read
//   2     header, 32 bytes; its first byte is the shape base
//   34    ordering-tree roots, 6 bytes each (offset, depth threshold)
//   ...   part records, 64 bytes each
//   ...   trees, level-of-detail lists, meshes, hardpoints and pivots
// Model coordinates are x to the object's side, y to its rear, z up, in half
// world units (twice world units in shapes with scale shift 2).
//
// Meshes begin with a type byte: 0x80/0x81 flat polygon meshes, 0x82/0x83
// polygon meshes drawn through a face-order tree, 0x40/0x41 line sets, 0xFF a
// single planar polygon; bit 0 of the polygon and line types says the mesh
// turns with the object. Any other type draws nothing.
//
// Every model bank entry is checked by ValidateShape when it is loaded; the
// renderer trusts what passed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/platform/lebytes.h"

// ------------------------------------------------------------------ layout

constexpr size_t kShapeBaseOffset = 2;  // the header's place in the handle
constexpr size_t kShapeHeaderSize = 32;
constexpr size_t kShapeRootSize = 6;
constexpr size_t kShapePartSize = 64;
constexpr size_t kShapeNodeSize = 16;
constexpr size_t kLodEntrySize = 6;
constexpr int32_t kLodLastDepth = 0x7FFFFFFF;
constexpr size_t kHardpointSize = 16;
constexpr size_t kPivotSize = 12;
constexpr size_t kTurretPivotSize = 24;
constexpr uint16_t kTurretPartKind = 21;
// Limits the renderer's per-mesh tables rely on.
constexpr uint8_t kShapeMaxVertices = 127;
constexpr uint8_t kLineSetMaxBackReference = 15;
constexpr uint8_t kPlanarMaxCorners = 16;
constexpr uint8_t kMarkingMaxPolygons = 16;
constexpr uint8_t kBandCount = 45;

// Header fields, from the shape base.
namespace shape_header {
constexpr size_t kExtentX = 4;
constexpr size_t kExtentZ = 6;
constexpr size_t kExtentY = 8;
constexpr size_t kSize = 10;
constexpr size_t kMaxDepth = 12;
constexpr size_t kDockingWord = 20;
constexpr size_t kTrainingLength = 24;
constexpr size_t kSecondDockingWord = 26;
constexpr size_t kPartCount = 28;
constexpr size_t kRootCount = 29;
constexpr size_t kScaleShift = 30;
}  // namespace shape_header

// Part record fields.
namespace shape_part {
constexpr size_t kKind = 0;
constexpr size_t kMaxDepth = 12;
constexpr size_t kCentre = 16;
constexpr size_t kHardpointCount = 43;
constexpr size_t kLodList = 44;
constexpr size_t kHardpoints = 46;
constexpr size_t kPivot = 50;
constexpr size_t kGroup = 52;
constexpr size_t kGroupCentre = 54;
}  // namespace shape_part

// Mesh types.
constexpr uint8_t kMeshFlat = 0x80;
constexpr uint8_t kMeshFlatOriented = 0x81;
constexpr uint8_t kMeshTree = 0x82;
constexpr uint8_t kMeshTreeOriented = 0x83;
constexpr uint8_t kMeshLines = 0x40;
constexpr uint8_t kMeshLinesOriented = 0x41;
constexpr uint8_t kMeshPlanar = 0xFF;

inline bool IsPolygonMesh(uint8_t type) { return type >= 0x80 && type <= 0x83; }
inline bool IsLineSet(uint8_t type) { return type == kMeshLines || type == kMeshLinesOriented; }

// Little-endian fields of shape data.
inline uint16_t ShapeU16(const uint8_t* p) { return LeU16(p); }
inline int16_t ShapeI16(const uint8_t* p) { return LeI16(p); }
inline int32_t ShapeI32(const uint8_t* p) { return LeI32(p); }
inline void PutShapeU16(uint8_t* p, uint16_t v) { LePutU16(p, v); }

// ------------------------------------------------------------------ polygon mesh layout
//   type, resolve flag, V, E, F; F colour codes; bounding box (6 int16);
//   V vertices (x, y, z int16); V vertex normals (Unit15); F face records
//   (normal, offset of the definition); the face definitions; for tree
//   meshes F records of 3 bytes (face, jump i16); the marking block (count
//   i16, then records of face byte and offset i16).
// A face definition: header byte (bits 0-5 corners n, bit 6 per-vertex
// lighting, bit 7 two-sided); n >= 3: n pairs (vertex, edge), the first
// vertex again and one byte more; n = 2 (a line face): width i16, the two
// vertexes, the line index and one byte more.

struct MeshLayout {
    uint8_t type = 0;
    uint8_t vertexCount = 0;
    uint8_t edgeCount = 0;
    uint8_t faceCount = 0;
    size_t colours = 0;  // offsets from the mesh's first byte
    size_t box = 0;
    size_t vertices = 0;
    size_t normals = 0;
    size_t faces = 0;
    size_t definitions = 0;
};
MeshLayout PolygonMeshLayout(const uint8_t* mesh);

constexpr uint8_t kFaceCornerMask = 0x3F;
constexpr uint8_t kFaceVertexLit = 0x40;
constexpr uint8_t kFaceTwoSided = 0x80;
constexpr size_t kFaceRecordSize = 8;

// The definition of face k (its header byte first).
inline const uint8_t* FaceDefinition(const uint8_t* mesh, const MeshLayout& m, uint8_t k) {
    const uint8_t* record = mesh + m.faces + kFaceRecordSize * k;
    return record + ShapeU16(record + 6);
}
inline size_t FaceDefinitionSize(uint8_t header) {
    const size_t n = header & kFaceCornerMask;
    return n == 2 ? 7 : 2 * n + 3;
}
// The first byte after the last face definition: the face tree of a tree
// mesh, the marking block of a flat one.
const uint8_t* MeshAfterFaces(const uint8_t* mesh, const MeshLayout& m);
const uint8_t* MeshMarkingBlock(const uint8_t* mesh, const MeshLayout& m);

// ------------------------------------------------------------------ detail setting

// 1 coarse, 0 normal, 0xFFFF fine (the in-flight options and the detail
// presets set both).
extern uint16_t DetailMode;
// The face count above which the coarse mode steps to the next level: 8, 12
// or 16.
extern uint16_t DetailBias;

// ------------------------------------------------------------------ current shape

struct CurrentShapeRecord {
    uint8_t* address = nullptr;  // the handle's data
    uint8_t* header = nullptr;   // the shape base
    uint8_t* parts = nullptr;    // part record 0
    uint16_t part = 0;           // the current part number
};
extern CurrentShapeRecord CurrentShape;

// Makes the shape of an object type current (part 0). The handle is locked
// and unlocked at once; its address stays good while nothing allocates. A
// type without a shape handle answers false and leaves no shape current.
bool SelectShape(uint16_t objectType);

// Header fields of the current shape (0 when none is current).
uint8_t CurrentPartCount();
int8_t CurrentScaleShift();

// Part record n of the shape at `shape` (the handle's data); nullptr past the
// part count.
uint8_t* ShapePartRecord(uint8_t* shape, uint16_t part);
// The level-of-detail list of a part; the part becomes current. nullptr for
// a part number past the count.
uint8_t* SelectShapePart(uint8_t* shape, uint16_t part);

// The centre's depth in the object's frame (the clamped product of the group
// centre, or the part centre when the part has no group, with the forward
// column of ObjectToCamera), halved.
int32_t PartDepthOffset(const uint8_t* part);
// The mesh of a part at an object depth, corrected by the part's own depth; a
// part with a group chooses with a bias of 4.
uint8_t* SelectPartLod(const uint8_t* part, int32_t depth);
// The mesh of a level-of-detail list at a depth, for the detail setting.
uint8_t* SelectLod(uint8_t* list, int32_t depth);
// Whether a part's level-of-detail list has a single entry.
bool PartHasSingleLod(const uint8_t* part);

// Replaces the back-references of a polygon mesh (coordinates 0x7F00 + 2j:
// the same coordinate of the vertex j places earlier) by the coordinates, the
// first time the mesh is drawn, and clears its resolve flag.
void ResolveMeshBackReferences(uint8_t* mesh);

// Detail setting and current shape back to their start values.
void ResetShapeState();

// ------------------------------------------------------------------ validation

struct ShapeCheck {
    bool ok = true;
    size_t at = 0;               // offset in the data of the first fault
    const char* reason = "";     // what is wrong there
};
// Checks shape data (the handle's contents) against everything the renderer
// and the model loader rely on: records and offsets inside the data, trees
// that end and never share a node, part numbers below the part count,
// level-of-detail lists that end inside, meshes with at most 127 vertices,
// vertex and edge indexes in range, faces with two corners or more,
// back-references inside the list (15 places at most in line sets) and
// flagged for resolution in polygon meshes, colour codes of valid bands, face
// trees and marking blocks that stay inside, markings of at most 16 polygons.
ShapeCheck ValidateShape(const uint8_t* data, size_t size);

// A craft's shape passes ValidateShape and has what the craft's state and
// its turrets rely on as well: fewer than 40 parts (the state keeps a byte
// per part and the burning-sprite cursor right after the last), and every
// turret mount's muzzle vertex (the parameter of the hardpoint that follows
// a laser mount on a part of kind 4 or 21, with the same code) either 0xFF
// or a vertex of the turret part's first mesh.
constexpr uint8_t kCraftShapeMostParts = 39;
ShapeCheck ValidateCraftShape(const uint8_t* data, size_t size);
