// The model writer: shapes for the model banks SPECIES, SPECIES2 and
// SPECIES3, built from a description made in code.
//
// The writer works out what follows from the geometry: face and vertex
// normals (stored pointing into the model), edge numbers shared between
// neighbouring faces, bounding boxes, the face-order trees of tree meshes
// (0x82/0x83), the ordering tree of the parts (from their boxes), the model's
// extents, and the back-references of repeated coordinates. Its result always
// passes the game's shape validator.
//
// Conventions of the description:
// - Model coordinates: x to the side, y to the rear, z up, in model units
//   (half world units; twice world units with scale shift 2).
// - Polygon corners run counter-clockwise seen from outside (the outward
//   normal is (b - a) x (c - a) of the first corners).
// - Hardpoints are given as (side, up, forward) in model units, as the model
//   loader reads them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct ModelPoint {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    bool operator==(const ModelPoint&) const = default;
};

// One polygon of a face marking. Its corners are corners of the face, each
// moved toward the previous face corner by a/32 and toward the next by b/32.
struct MarkingCorner {
    uint8_t corner = 0;
    uint8_t a = 0;
    uint8_t b = 0;
};
struct MarkingPolygon {
    std::optional<int32_t> gateDepth;  // the rest is not drawn when the face is deeper
    uint8_t lineWidth = 0;             // 0: a polygon (3..16 corners); else a line of 2 corners
    std::vector<MarkingCorner> corners;
};
struct FaceMarking {
    std::vector<uint8_t> colours;  // one colour code per polygon
    std::vector<MarkingPolygon> polygons;
};

struct ModelFace {
    std::vector<uint8_t> corners;  // vertex indexes; 2 for a line face
    uint8_t colour = 1;            // colour code: band 1..45, bit 7 flat even when vertex-lit
    bool vertexLit = false;
    bool twoSided = false;
    int16_t width = 0;  // line faces
    std::optional<FaceMarking> marking;
};

struct ModelLine {
    int16_t width = 0;
    uint8_t a = 0;
    uint8_t b = 0;
    uint8_t colour = 0;  // palette index
};

struct ModelMesh {
    uint8_t type = 0x81;
    std::vector<ModelPoint> vertices;
    std::vector<ModelFace> faces;  // polygon meshes
    std::vector<ModelLine> lines;  // line sets
    // Single planar polygon (type 0xFF): corners in the x-y plane, scale
    // code 0, 8 or 16, and its colour (the byte after the type).
    std::vector<std::array<int16_t, 2>> planarCorners;
    uint8_t planarScale = 0;
    uint8_t planarColour = 0;
    // Write coordinates that repeat one of the previous 127 vertices' (15 in
    // line sets) as back-references.
    bool backReferences = false;
};

struct ModelHardpoint {
    uint8_t code = 0;
    int16_t side = 0;
    int16_t up = 0;
    int16_t forward = 0;
    uint8_t parameter = 0;
};

// A part's pivot: point and axis; turret parts (kind 21) add their zero and
// quarter-turn directions.
struct ModelPivot {
    ModelPoint point;
    std::array<int16_t, 3> axis = {0, 0, 32767};
    std::array<int16_t, 3> zero = {0, -32767, 0};
    std::array<int16_t, 3> quarter = {32767, 0, 0};
};

struct ModelLod {
    int32_t maxDepth = 0x7FFFFFFF;  // the last entry is always written as 0x7FFFFFFF
    size_t mesh = 0;                // index into Model::meshes
};

struct ModelPart {
    uint16_t kind = 1;
    uint8_t damageFlags = 0;  // bit 0 hits go to the component first, bit 1 can be destroyed
    int32_t maxDepth = 0x7FFFFFFF;
    std::optional<ModelPoint> centre;  // default: the centre of the first mesh's box
    std::vector<ModelLod> lods;
    std::vector<ModelHardpoint> hardpoints;
    std::optional<ModelPivot> pivot;
    uint16_t group = 0;
    ModelPoint groupCentre;
};

struct Model {
    uint16_t size = 0;  // radius basis: the model loader takes size / 2 (shifted by the scale) as the radius
    int32_t maxDepth = 0x7FFFFFFF;
    int16_t dockingWord = 0;
    int16_t secondDockingWord = 0;
    int16_t trainingLength = 0;
    int8_t scaleShift = 0;
    std::vector<ModelPart> parts;
    std::vector<ModelMesh> meshes;
    // Depth thresholds of the ordering roots, one tree each (at least one).
    // Root r above its threshold; the deepest roots may order fewer parts
    // apart (all roots order every part).
    std::vector<int32_t> rootThresholds = {0};
};

// The shape as it lies in its handle (the bank entry without its first word).
bool ModelEncode(const Model& model, std::vector<uint8_t>& out, std::string& error);
// The bank entry: a 16-bit word the loader drops, then the shape.
bool ModelBankEntry(const Model& model, std::vector<uint8_t>& out, std::string& error);

// ------------------------------------------------------------------ building meshes

// The convex hull of a set of points as a polygon mesh of the given type:
// coplanar hull triangles merged into one face each, every face of one
// colour. Points inside the hull are left out. False (with the reason) when
// the points span no volume.
bool ConvexHullMesh(const std::vector<ModelPoint>& points, uint8_t type, uint8_t colour, ModelMesh& out,
                    std::string& error);
// An axis-aligned box from two opposite corners.
ModelMesh BoxMesh(ModelPoint min, ModelPoint max, uint8_t type, uint8_t colour);

// The hardpoint code of a weapon object type (137..154): (type + 120) mod 256.
constexpr uint8_t WeaponHardpointCode(uint8_t objectType) { return static_cast<uint8_t>(objectType + 120); }
// Special hardpoint codes.
constexpr uint8_t kHardpointHangarExit = 25;
constexpr uint8_t kHardpointHangarDirection = 26;
constexpr uint8_t kHardpointCarriedB = 27;  // docking offset 3 (up), 1 (forward)
constexpr uint8_t kHardpointCarriedA = 28;  // docking offset 2
constexpr uint8_t kHardpointCarrierB = 29;  // docking offset 5
constexpr uint8_t kHardpointCarrierA = 30;  // docking offset 4
constexpr uint8_t kHardpointViewpoint = 31;

}  // namespace tools
