/*
 * Encodes 3-D models into the shape layout that the renderer's validator checks. ModelEncode first
 * checks the parts and encodes each mesh on its own: a polygon mesh with shared edges, inward
 * normals, face records, an optional face tree and markings; a line set; a planar polygon; or five
 * bytes for any other type. It then writes the header, one part-ordering tree per root, and each
 * part record with its level-of-detail, hardpoint and pivot lists. The meshes go last, and 16-bit
 * offsets are patched once positions are known. ConvexHullMesh and BoxMesh build meshes for it.
 * The finished bytes must pass ValidateShape before success is returned.
 */
#include "tools/lib/model.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "game/render/shape.h"

namespace tools {

namespace {

using Bytes = std::vector<uint8_t>;

bool Fail(std::string& error, const std::string& reason) {
    error = reason;
    return false;
}

// Local little-endian writers over a plain byte vector: the Set functions overwrite bytes already
// reserved, the Add functions append.
void SetU16(Bytes& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void SetI32(Bytes& out, size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
void Add16(Bytes& out, int v) {
    out.push_back(static_cast<uint8_t>(v));
    // Negative values keep their two's-complement low bytes: -3 gives FD FF.
    out.push_back(static_cast<uint8_t>(static_cast<unsigned>(v) >> 8));
}
void Add32(Bytes& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (size_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// ------------------------------------------------------------------ integer vectors

struct Vec {
    // 64-bit components, so differences and cross products of 16-bit coordinates cannot overflow.
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
};

Vec Sub(ModelPoint a, ModelPoint b) { return {int64_t{a.x} - b.x, int64_t{a.y} - b.y, int64_t{a.z} - b.z}; }
int64_t Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Integer square root by Newton's method, starting from n and working down; it returns the floor,
// so 10 gives 3.
uint64_t ISqrt(uint64_t n) {
    if (n < 2) return n;
    uint64_t x = n;
    uint64_t y = (x + 1) / 2;
    while (y < x) {
        x = y;
        y = (x + n / x) / 2;
    }
    return x;
}

// Brings the components below 2^30 so that their squares can be summed.
Vec Reduced(Vec v) {
    // Halving all three components roughly keeps the direction, and once each is below 2^30 the
    // sum 3 * 2^60 fits in int64.
    while (std::llabs(v.x) >= (int64_t{1} << 30) || std::llabs(v.y) >= (int64_t{1} << 30) ||
           std::llabs(v.z) >= (int64_t{1} << 30)) {
        v.x /= 2;
        v.y /= 2;
        v.z /= 2;
    }
    return v;
}

// The direction of v as Unit15 (length 32766); zero stays zero.
std::array<int16_t, 3> Unit(Vec v) {
    v = Reduced(v);
    const uint64_t length = ISqrt(static_cast<uint64_t>(Dot(v, v)));
    if (length == 0) return {0, 0, 0};
    // Each component is scaled so the length becomes 32766, rounding toward zero: (3, 4, 0) gives
    // (19659, 26212, 0).
    const auto scale = [&](int64_t c) { return static_cast<int16_t>(c * 32766 / static_cast<int64_t>(length)); };
    return {scale(v.x), scale(v.y), scale(v.z)};
}

// Newell's normal of a polygon: outward for corners counter-clockwise seen
// from outside.
Vec OutwardNormal(const std::vector<ModelPoint>& vertices, const std::vector<uint8_t>& corners) {
    Vec n;
    for (size_t i = 0; i < corners.size(); ++i) {
        const ModelPoint a = vertices[corners[i]];
        const ModelPoint b = vertices[corners[(i + 1) % corners.size()]];
        // Sums over each edge to the next, wrapping the last corner to the first, so any corner
        // count from 3 up works.
        n.x += (int64_t{a.y} - b.y) * (int64_t{a.z} + b.z);
        n.y += (int64_t{a.z} - b.z) * (int64_t{a.x} + b.x);
        n.z += (int64_t{a.x} - b.x) * (int64_t{a.y} + b.y);
    }
    return n;
}

struct Box {
    // Starts inverted so the first add sets both corners; empty marks a box that never received a
    // point.
    ModelPoint min{32767, 32767, 32767};
    ModelPoint max{-32768, -32768, -32768};
    bool empty = true;
    void add(ModelPoint p) {
        empty = false;
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    int16_t lo(int axis) const { return axis == 0 ? min.x : axis == 1 ? min.y : min.z; }
    int16_t hi(int axis) const { return axis == 0 ? max.x : axis == 1 ? max.y : max.z; }
    ModelPoint centre() const {
        if (empty) return {};
        // The centre rounds toward zero: min 1 and max 4 give 2.
        return {static_cast<int16_t>((min.x + max.x) / 2), static_cast<int16_t>((min.y + max.y) / 2),
                static_cast<int16_t>((min.z + max.z) / 2)};
    }
};

std::vector<ModelPoint> MeshPoints(const ModelMesh& mesh) {
    // Planar meshes keep 2-D corners; these are lifted to z = 0 so boxes and extents treat every
    // mesh alike.
    if (mesh.type != kMeshPlanar) return mesh.vertices;
    std::vector<ModelPoint> points;
    for (const auto& c : mesh.planarCorners) points.push_back({c[0], c[1], 0});
    return points;
}

Box BoxOf(const std::vector<ModelPoint>& points) {
    Box box;
    for (const ModelPoint& p : points) box.add(p);
    return box;
}

// ------------------------------------------------------------------ vertex lists

bool IsBackReferenceWord(int16_t v) { return (static_cast<uint16_t>(v) >> 8) == 0x7F; }

// Writes each coordinate as a 16-bit word. When back references are on, a coordinate may instead
// be written as 0x7F00 + 2 * j, where j is the nearest of the last reach vertices with the same
// value on that axis: vertex 5 whose x equals vertex 3's gives 0x7F04. Coordinates already in
// 0x7F00..0x7FFF are refused, since they would read as references.
bool AddVertices(Bytes& out, const std::vector<ModelPoint>& vertices, bool backReferences, size_t reach,
                 bool* anyBack, std::string& error) {
    for (size_t i = 0; i < vertices.size(); ++i) {
        const int16_t coords[3] = {vertices[i].x, vertices[i].y, vertices[i].z};
        for (int c = 0; c < 3; ++c) {
            if (IsBackReferenceWord(coords[c])) {
                error = "vertex " + std::to_string(i) + " has a coordinate 0x7F00..0x7FFF";
                return false;
            }
            size_t back = 0;
            for (size_t j = 1; backReferences && j <= reach && j <= i; ++j) {
                const ModelPoint& earlier = vertices[i - j];
                const int16_t e = c == 0 ? earlier.x : c == 1 ? earlier.y : earlier.z;
                if (e == coords[c]) {
                    back = j;
                    break;
                }
            }
            if (back != 0) {
                Add16(out, 0x7F00 + static_cast<int>(2 * back));
                *anyBack = true;
            } else {
                Add16(out, coords[c]);
            }
        }
    }
    return true;
}

// ------------------------------------------------------------------ face trees

enum class Side { Front, Behind, Across };

// Classifies a face against another face's plane by the sign of each corner's offset along the
// outward normal. Corners on the plane count for neither side, so a face lying wholly in the plane
// is Behind.
Side SideOf(const ModelMesh& mesh, const ModelFace& plane, const ModelFace& face) {
    const Vec n = Reduced(OutwardNormal(mesh.vertices, plane.corners));
    const ModelPoint p = mesh.vertices[plane.corners[0]];
    bool front = false;
    bool behind = false;
    for (uint8_t v : face.corners) {
        const Vec d = Sub(mesh.vertices[v], p);
        // d stays below 2^17 and n below 2^30: the products fit.
        const int64_t s = Dot(d, n);
        if (s > 0) front = true;
        if (s < 0) behind = true;
    }
    if (front && behind) return Side::Across;
    return front ? Side::Front : Side::Behind;
}

// Records (face, jump) in pre-order: the face, the faces in front of it
// (drawn before it while it looks at the camera), then those behind it.
void AddFaceTree(Bytes& out, const ModelMesh& mesh, std::vector<uint8_t> faces) {
    if (faces.empty()) return;
    // The split face: a polygon face that cuts the fewest others.
    size_t best = 0;
    int bestCost = 1 << 30;
    for (size_t i = 0; i < faces.size(); ++i) {
        const ModelFace& f = mesh.faces[faces[i]];
        // Line faces define no plane and cost 2^20, so one becomes the split face only when no
        // polygon is left.
        int cost = f.corners.size() < 3 ? 1 << 20 : 0;
        if (f.corners.size() >= 3)
            for (uint8_t g : faces)
                if (g != faces[i] && SideOf(mesh, f, mesh.faces[g]) == Side::Across) ++cost;
        // The strict less-than keeps the earliest face among equal costs.
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    const uint8_t split = faces[best];
    std::vector<uint8_t> front;
    std::vector<uint8_t> behind;
    for (uint8_t g : faces) {
        if (g == split) continue;
        const bool isFront =
            mesh.faces[split].corners.size() >= 3 && SideOf(mesh, mesh.faces[split], mesh.faces[g]) == Side::Front;
        (isFront ? front : behind).push_back(g);
    }
    int jump = 0;
    // Each record is 3 bytes (face, 16-bit jump). With 2 front faces, the behind subtree starts 3
    // + 6 = 9 bytes after this record. -3 and 3 flag a node with only front or only behind faces,
    // and 0 a leaf.
    if (!front.empty() && !behind.empty()) jump = 3 + 3 * static_cast<int>(front.size());
    else if (!front.empty()) jump = -3;
    else if (!behind.empty()) jump = 3;
    out.push_back(split);
    Add16(out, jump);
    AddFaceTree(out, mesh, front);
    AddFaceTree(out, mesh, behind);
}

// ------------------------------------------------------------------ meshes

bool AddMarking(Bytes& out, const FaceMarking& marking, size_t corners, std::string& error) {
    if (marking.polygons.empty() || marking.polygons.size() > kMarkingMaxPolygons ||
        marking.colours.size() != marking.polygons.size()) {
        error = "a marking needs 1..16 polygons and one colour each";
        return false;
    }
    // Marking layout: the polygon count, one colour per polygon, then each polygon as an optional
    // 0xFF-prefixed 32-bit gate depth, a corner-count byte and 3 bytes per corner.
    out.push_back(static_cast<uint8_t>(marking.polygons.size()));
    for (uint8_t c : marking.colours) out.push_back(c);
    for (const MarkingPolygon& p : marking.polygons) {
        if (p.gateDepth) {
            out.push_back(0xFF);
            Add32(out, *p.gateDepth);
        }
        const size_t n = p.corners.size();
        // A line has a nonzero width and exactly 2 corners; a polygon has 3..kMarkingMaxPolygons
        // corners.
        if (p.lineWidth != 0 ? n != 2 : (n < 3 || n > kMarkingMaxPolygons)) {
            error = "a marking polygon has 3..16 corners, a marking line 2";
            return false;
        }
        if (p.lineWidth != 0 && p.lineWidth > 255 - kMarkingMaxPolygons) {
            error = "marking line too wide";
            return false;
        }
        // A line's width is stored as kMarkingMaxPolygons + width, above any corner count, so any
        // byte above that limit marks a line.
        out.push_back(static_cast<uint8_t>(p.lineWidth != 0 ? kMarkingMaxPolygons + p.lineWidth : n));
        for (const MarkingCorner& c : p.corners) {
            if (c.corner >= corners) {
                error = "marking corner past the face's corners";
                return false;
            }
            out.push_back(c.corner);
            out.push_back(c.a);
            out.push_back(c.b);
        }
    }
    return true;
}

bool EncodePolygonMesh(const ModelMesh& mesh, Bytes& out, std::string& error) {
    const size_t V = mesh.vertices.size();
    const size_t F = mesh.faces.size();
    if (V > kShapeMaxVertices) return Fail(error, "more than 127 vertices");
    if (F > 255) return Fail(error, "more than 255 faces");
    // Edges: one number per vertex pair, shared by the faces that meet there.
    std::map<std::pair<uint8_t, uint8_t>, uint8_t> edges;
    std::vector<std::vector<uint8_t>> faceEdges(F);
    for (size_t k = 0; k < F; ++k) {
        const ModelFace& f = mesh.faces[k];
        const size_t n = f.corners.size();
        if (n < 2 || n > kFaceCornerMask) return Fail(error, "face " + std::to_string(k) + " needs 2..63 corners");
        for (uint8_t v : f.corners)
            if (v >= V) return Fail(error, "face " + std::to_string(k) + " names a vertex past the count");
        // A two-corner face is a line with one edge; a polygon's last edge wraps back to its first
        // corner.
        const size_t sides = n == 2 ? 1 : n;
        for (size_t i = 0; i < sides; ++i) {
            const uint8_t a = f.corners[i];
            const uint8_t b = f.corners[(i + 1) % n];
            const auto key = std::minmax(a, b);
            auto found = edges.find(key);
            if (found == edges.end()) {
                // Edge numbers are bytes, given in first-seen order.
                if (edges.size() == 255) return Fail(error, "more than 255 edges");
                found = edges.emplace(key, static_cast<uint8_t>(edges.size())).first;
            }
            faceEdges[k].push_back(found->second);
        }
        const uint8_t band = f.colour & 0x7F;
        const bool oriented = (mesh.type & 1) != 0;
        // Oriented meshes (odd types) need a band 1..kBandCount in the low 7 bits; other meshes
        // take a band or any colour from 64 up.
        const bool valid = oriented ? (band >= 1 && band <= kBandCount)
                                    : ((f.colour >= 1 && f.colour <= kBandCount) || f.colour >= 64);
        if (!valid) return Fail(error, "face " + std::to_string(k) + " has a colour outside the bands");
    }
    // Normals, stored pointing into the model.
    std::vector<Vec> vertexSums(V);
    std::vector<std::array<int16_t, 3>> faceNormals(F, {0, 0, 0});
    for (size_t k = 0; k < F; ++k) {
        const ModelFace& f = mesh.faces[k];
        if (f.corners.size() < 3) continue;
        // Face normals are unit length and negated to point inward. Each vertex sums the outward
        // unit normals of the polygon faces that use it, and the sum is normalised and negated
        // when written.
        const std::array<int16_t, 3> outward = Unit(OutwardNormal(mesh.vertices, f.corners));
        faceNormals[k] = {static_cast<int16_t>(-outward[0]), static_cast<int16_t>(-outward[1]),
                          static_cast<int16_t>(-outward[2])};
        for (uint8_t v : f.corners) {
            vertexSums[v].x += outward[0];
            vertexSums[v].y += outward[1];
            vertexSums[v].z += outward[2];
        }
    }
    out.push_back(mesh.type);
    // This byte is set to 1 later if any coordinate was written as a back reference.
    const size_t resolveAt = out.size();
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(V));
    out.push_back(static_cast<uint8_t>(edges.size()));
    out.push_back(static_cast<uint8_t>(F));
    for (const ModelFace& f : mesh.faces) out.push_back(f.colour);
    const Box box = BoxOf(mesh.vertices);
    // The bounding box is written as min x, y, z then max x, y, z, taken from the vertices only.
    for (int16_t c : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z}) Add16(out, c);
    bool anyBack = false;
    // A reach of kShapeMaxVertices lets a coordinate refer back to any earlier vertex of the mesh.
    if (!AddVertices(out, mesh.vertices, mesh.backReferences, kShapeMaxVertices, &anyBack, error)) return false;
    if (anyBack) out[resolveAt] = 1;
    for (const Vec& s : vertexSums) {
        const std::array<int16_t, 3> u = Unit(s);
        for (int16_t c : u) Add16(out, -c);
    }
    const size_t records = out.size();
    // All face records of kFaceRecordSize bytes are reserved first. Each face's definition is
    // appended after them, and its record gets the distance from the record to the definition.
    out.resize(out.size() + kFaceRecordSize * F);
    for (size_t k = 0; k < F; ++k) {
        const ModelFace& f = mesh.faces[k];
        const size_t record = records + kFaceRecordSize * k;
        for (int c = 0; c < 3; ++c) SetU16(out, record + 2 * c, static_cast<uint16_t>(faceNormals[k][c]));
        if (out.size() - record > 0xFFFF) return Fail(error, "face definitions too far from their records");
        // Offset 6 holds that distance; it grows with each face, hence the 16-bit check.
        SetU16(out, record + 6, static_cast<uint16_t>(out.size() - record));
        const size_t n = f.corners.size();
        uint8_t header = static_cast<uint8_t>(n);
        if (f.vertexLit) header |= kFaceVertexLit;
        if (f.twoSided) header |= kFaceTwoSided;
        out.push_back(header);
        // A line face holds its width, two corners, its edge and a zero pad.
        if (n == 2) {
            Add16(out, f.width);
            out.push_back(f.corners[0]);
            out.push_back(f.corners[1]);
            out.push_back(faceEdges[k][0]);
            out.push_back(0);
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            out.push_back(f.corners[i]);
            out.push_back(faceEdges[k][i]);
        }
        // Polygons repeat the first corner and edge at the end, closing the loop: a triangle
        // writes 4 pairs.
        out.push_back(f.corners[0]);
        out.push_back(faceEdges[k][0]);
    }
    // Only the tree mesh types get the face tree, after the definitions.
    if (mesh.type == kMeshTree || mesh.type == kMeshTreeOriented) {
        std::vector<uint8_t> all(F);
        for (size_t k = 0; k < F; ++k) all[k] = static_cast<uint8_t>(k);
        AddFaceTree(out, mesh, all);
    }
    // Marking block: the records, then the data they point at.
    std::vector<size_t> marked;
    for (size_t k = 0; k < F; ++k)
        if (mesh.faces[k].marking) {
            if (mesh.faces[k].corners.size() < 3) return Fail(error, "a line face cannot carry a marking");
            marked.push_back(k);
        }
    Add16(out, static_cast<int>(marked.size()));
    const size_t markRecords = out.size();
    // The 3-byte marking records (face number, 16-bit distance) come first. Each face's marking
    // data is then appended and its distance patched, within 0x7FFF.
    out.resize(out.size() + 3 * marked.size());
    for (size_t r = 0; r < marked.size(); ++r) {
        const size_t record = markRecords + 3 * r;
        out[record] = static_cast<uint8_t>(marked[r]);
        if (out.size() - record > 0x7FFF) return Fail(error, "marking data too far from its record");
        SetU16(out, record + 1, static_cast<uint16_t>(out.size() - record));
        const ModelFace& f = mesh.faces[marked[r]];
        if (!AddMarking(out, *f.marking, f.corners.size(), error)) return false;
    }
    return true;
}

bool EncodeLineSet(const ModelMesh& mesh, Bytes& out, std::string& error) {
    if (mesh.vertices.size() > kShapeMaxVertices) return Fail(error, "more than 127 vertices");
    if (mesh.lines.size() > 255) return Fail(error, "more than 255 lines");
    out.push_back(mesh.type);
    // Line set header: type, a zero byte, vertex count, line count. Back references reach only
    // kLineSetMaxBackReference vertices.
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(mesh.vertices.size()));
    out.push_back(static_cast<uint8_t>(mesh.lines.size()));
    bool anyBack = false;
    if (!AddVertices(out, mesh.vertices, mesh.backReferences, kLineSetMaxBackReference, &anyBack, error)) return false;
    for (const ModelLine& l : mesh.lines) {
        if (l.a >= mesh.vertices.size() || l.b >= mesh.vertices.size()) return Fail(error, "line vertex past the count");
        Add16(out, l.width);
        out.push_back(l.a);
        out.push_back(l.b);
        out.push_back(l.colour);
    }
    return true;
}

bool EncodePlanar(const ModelMesh& mesh, Bytes& out, std::string& error) {
    const size_t n = mesh.planarCorners.size();
    if (n < 3 || n > kPlanarMaxCorners) return Fail(error, "a planar polygon has 3..16 corners");
    if (mesh.planarScale != 0 && mesh.planarScale != 8 && mesh.planarScale != 16)
        return Fail(error, "planar scale code not 0, 8 or 16");
    // Planar layout: type, colour, corner count, scale code, then a 16-bit x and y per corner.
    out.push_back(kMeshPlanar);
    out.push_back(mesh.planarColour);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(mesh.planarScale);
    for (const auto& c : mesh.planarCorners) {
        Add16(out, c[0]);
        Add16(out, c[1]);
    }
    return true;
}

bool EncodeMesh(const ModelMesh& mesh, Bytes& out, std::string& error) {
    if (IsPolygonMesh(mesh.type)) return EncodePolygonMesh(mesh, out, error);
    if (IsLineSet(mesh.type)) return EncodeLineSet(mesh, out, error);
    if (mesh.type == kMeshPlanar) return EncodePlanar(mesh, out, error);
    // Any other type draws nothing; it still carries the five bytes that the
    // level-of-detail choice reads.
    out.insert(out.end(), {mesh.type, 0, 0, 0, 0});
    return true;
}

// ------------------------------------------------------------------ the part tree

struct PartBox {
    int part;
    Box box;
};

// A node: normal, plane point (half model units), offset A (0 for a leaf),
// offset B (the part number of a leaf). A: the side the normal points to.
void AddLeaf(Bytes& out, int part) {
    // A leaf zeroes the normal, the point and offset A, and stores the part number as offset B.
    for (int i = 0; i < 6; ++i) Add16(out, 0);
    Add16(out, 0);
    Add16(out, part);
}

void AddSplit(Bytes& out, const std::array<int16_t, 3>& normal, const ModelPoint& point, const std::vector<PartBox>& a,
              const std::vector<PartBox>& b, bool byBoxes);

void AddPartTree(Bytes& out, const std::vector<PartBox>& parts, bool byBoxes) {
    if (parts.size() == 1) {
        AddLeaf(out, parts[0].part);
        return;
    }
    if (!byBoxes) {
        // A fixed order: a zero normal puts the first part in front.
        const std::vector<PartBox> first(parts.begin(), parts.begin() + 1);
        const std::vector<PartBox> rest(parts.begin() + 1, parts.end());
        AddSplit(out, {0, 0, 0}, {}, first, rest, false);
        return;
    }
    // A plane between the boxes, as balanced as can be.
    int bestAxis = -1;
    int bestPlane = 0;
    size_t bestBalance = 0;
    std::vector<PartBox> bestHigh;
    std::vector<PartBox> bestLow;
    for (int axis = 0; axis < 3; ++axis) {
        // Parts are sorted by their low bound on this axis. A cut is valid when every box before
        // it ends at or below the start of every box after it.
        std::vector<PartBox> sorted = parts;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [axis](const PartBox& l, const PartBox& r) { return l.box.lo(axis) < r.box.lo(axis); });
        int prefixMax = -32769;
        for (size_t cut = 1; cut < sorted.size(); ++cut) {
            prefixMax = std::max<int>(prefixMax, sorted[cut - 1].box.hi(axis));
            int suffixMin = 32768;
            for (size_t k = cut; k < sorted.size(); ++k) suffixMin = std::min<int>(suffixMin, sorted[k].box.lo(axis));
            if (prefixMax > suffixMin) continue;
            // Balance is the size of the smaller side: 5 parts cut after 2 give 2, which beats a
            // cut after 1.
            const size_t balance = std::min(cut, sorted.size() - cut);
            if (bestAxis < 0 || balance > bestBalance) {
                bestAxis = axis;
                // The plane lies midway in the gap: a prefix max of 10 and a suffix min of 20 give
                // 15.
                bestPlane = (prefixMax + suffixMin) / 2;
                bestBalance = balance;
                bestLow.assign(sorted.begin(), sorted.begin() + static_cast<long>(cut));
                bestHigh.assign(sorted.begin() + static_cast<long>(cut), sorted.end());
            }
        }
    }
    if (bestAxis < 0) {
        // No plane separates them: split at the median centre along the
        // widest spread (an approximate order).
        Box all;
        for (const PartBox& p : parts) all.add(p.box.centre());
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (all.hi(k) - all.lo(k) > all.hi(axis) - all.lo(axis)) axis = k;
        std::vector<PartBox> sorted = parts;
        std::stable_sort(sorted.begin(), sorted.end(), [axis](const PartBox& l, const PartBox& r) {
            return l.box.centre().x * (axis == 0) + l.box.centre().y * (axis == 1) + l.box.centre().z * (axis == 2) <
                   r.box.centre().x * (axis == 0) + r.box.centre().y * (axis == 1) + r.box.centre().z * (axis == 2);
        });
        // There are at least 2 parts here, so cut is at least 1 and both halves are non-empty.
        const size_t cut = sorted.size() / 2;
        bestAxis = axis;
        const ModelPoint c = sorted[cut].box.centre();
        bestPlane = axis == 0 ? c.x : axis == 1 ? c.y : c.z;
        bestLow.assign(sorted.begin(), sorted.begin() + static_cast<long>(cut));
        bestHigh.assign(sorted.begin() + static_cast<long>(cut), sorted.end());
    }
    std::array<int16_t, 3> normal = {0, 0, 0};
    // A unit normal along the chosen axis; the high half goes to side A, the side the normal
    // points to.
    normal[static_cast<size_t>(bestAxis)] = 32766;
    // Plane points are kept at half model units, the scale in which the
    // renderer places the camera.
    ModelPoint point;
    // A bestPlane of 15 is stored as 7, halved toward zero.
    const auto half = static_cast<int16_t>(bestPlane / 2);
    if (bestAxis == 0) point.x = half;
    if (bestAxis == 1) point.y = half;
    if (bestAxis == 2) point.z = half;
    AddSplit(out, normal, point, bestHigh, bestLow, true);
}

// Writes a 16-byte node, then subtree A right after it and subtree B after A. Offsets 12 and 14
// hold their distances from the node's start, so the first is always 16.
void AddSplit(Bytes& out, const std::array<int16_t, 3>& normal, const ModelPoint& point, const std::vector<PartBox>& a,
              const std::vector<PartBox>& b, bool byBoxes) {
    const size_t node = out.size();
    for (int16_t c : normal) Add16(out, c);
    for (int16_t c : {point.x, point.y, point.z}) Add16(out, c);
    Add16(out, 0);
    Add16(out, 0);
    SetU16(out, node + 12, static_cast<uint16_t>(out.size() - node));
    AddPartTree(out, a, byBoxes);
    SetU16(out, node + 14, static_cast<uint16_t>(out.size() - node));
    AddPartTree(out, b, byBoxes);
}

}  // namespace

// ------------------------------------------------------------------ building meshes

namespace {

// ((b - a) x (c - a)) . (p - a): positive when p lies on the outward side of
// the triangle (a, b, c) taken counter-clockwise from outside.
int64_t Orient(ModelPoint a, ModelPoint b, ModelPoint c, ModelPoint p) {
    const Vec u = Sub(b, a);
    const Vec v = Sub(c, a);
    const Vec w = Sub(p, a);
    const Vec n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return Dot(n, w);
}

int64_t Gcd(int64_t a, int64_t b) {
    a = std::llabs(a);
    b = std::llabs(b);
    while (b != 0) {
        const int64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

using Triangle = std::array<size_t, 3>;

}  // namespace

bool ConvexHullMesh(const std::vector<ModelPoint>& input, uint8_t type, uint8_t colour, ModelMesh& out,
                    std::string& error) {
    // Exact duplicates are dropped in first-seen order, so points[0] starts the tetrahedron.
    std::vector<ModelPoint> points;
    for (const ModelPoint& p : input)
        if (std::find(points.begin(), points.end(), p) == points.end()) points.push_back(p);
    // A first tetrahedron.
    size_t b = 0;
    size_t c = 0;
    size_t d = 0;
    // b becomes 1 when there are at least two distinct points.
    for (size_t i = 1; i < points.size() && b == 0; ++i) b = i;
    for (size_t i = 1; i < points.size() && c == 0 && b != 0; ++i) {
        const Vec u = Sub(points[b], points[0]);
        const Vec v = Sub(points[i], points[0]);
        // c is the first point not collinear with points 0 and b, shown by a non-zero cross
        // product.
        if (u.y * v.z - u.z * v.y != 0 || u.z * v.x - u.x * v.z != 0 || u.x * v.y - u.y * v.x != 0) c = i;
    }
    for (size_t i = 1; i < points.size() && d == 0 && c != 0; ++i)
        if (Orient(points[0], points[b], points[c], points[i]) != 0) d = i;
    if (d == 0) return Fail(error, "the points of a hull span no volume");
    std::vector<Triangle> faces;
    const size_t corner[4] = {0, b, c, d};
    for (int skip = 0; skip < 4; ++skip) {
        Triangle t{};
        size_t k = 0;
        for (int i = 0; i < 4; ++i)
            if (i != skip) t[k++] = corner[i];
        // A triangle is flipped if the tetrahedron's fourth corner lies on its outward side, so
        // all four faces point outward.
        if (Orient(points[t[0]], points[t[1]], points[t[2]], points[corner[skip]]) > 0) std::swap(t[1], t[2]);
        faces.push_back(t);
    }
    for (size_t p = 0; p < points.size(); ++p) {
        if (p == 0 || p == b || p == c || p == d) continue;
        std::vector<bool> visible(faces.size());
        bool any = false;
        for (size_t f = 0; f < faces.size(); ++f) {
            // A face is visible from p when p lies strictly outside its plane; a point on or
            // inside every face changes nothing.
            visible[f] = Orient(points[faces[f][0]], points[faces[f][1]], points[faces[f][2]], points[p]) > 0;
            any = any || visible[f];
        }
        if (!any) continue;
        std::map<std::pair<size_t, size_t>, size_t> edgeFace;
        for (size_t f = 0; f < faces.size(); ++f)
            for (int e = 0; e < 3; ++e) edgeFace[{faces[f][e], faces[f][(e + 1) % 3]}] = f;
        std::vector<Triangle> next;
        for (size_t f = 0; f < faces.size(); ++f) {
            if (!visible[f]) {
                next.push_back(faces[f]);
                continue;
            }
            for (int e = 0; e < 3; ++e) {
                const size_t u = faces[f][e];
                const size_t v = faces[f][(e + 1) % 3];
                const auto other = edgeFace.find({v, u});
                // Each horizon edge, between a visible face and a hidden one, forms a new triangle
                // with p. The edge keeps its direction, and so the outward winding.
                if (other != edgeFace.end() && !visible[other->second]) next.push_back({u, v, p});
            }
        }
        faces = std::move(next);
    }
    // One face per plane: the boundary of its triangles, counter-clockwise.
    std::map<std::array<int64_t, 4>, size_t> planeIndex;
    std::vector<std::vector<Triangle>> planes;
    for (const Triangle& t : faces) {
        const Vec u = Sub(points[t[1]], points[t[0]]);
        const Vec v = Sub(points[t[2]], points[t[0]]);
        Vec n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        // Normals are reduced by their gcd so that coplanar triangles share a key: (2, 4, 6) and
        // (1, 2, 3) both become (1, 2, 3). The plane offset is the fourth part of the key.
        const int64_t g = Gcd(Gcd(n.x, n.y), n.z);
        n = {n.x / g, n.y / g, n.z / g};
        const std::array<int64_t, 4> key = {n.x, n.y, n.z, Dot(n, Sub(points[t[0]], ModelPoint{}))};
        const auto [it, added] = planeIndex.emplace(key, planes.size());
        if (added) planes.emplace_back();
        planes[it->second].push_back(t);
    }
    out = ModelMesh{};
    out.type = type;
    std::map<size_t, uint8_t> used;
    for (const auto& group : planes) {
        std::map<std::pair<size_t, size_t>, int> count;
        for (const Triangle& t : group)
            for (int e = 0; e < 3; ++e) count[{t[e], t[(e + 1) % 3]}] += 1;
        std::map<size_t, size_t> after;
        for (const auto& [edge, n] : count)
            if (count.find({edge.second, edge.first}) == count.end()) after[edge.first] = edge.second;
        ModelFace face;
        face.colour = colour;
        const size_t start = after.begin()->first;
        size_t at = start;
        do {
            // Hull vertices are numbered in the order the faces first reach them.
            const auto [it, added] = used.emplace(at, static_cast<uint8_t>(used.size()));
            if (added) out.vertices.push_back(points[at]);
            face.corners.push_back(it->second);
            at = after[at];
        } while (at != start && face.corners.size() <= after.size());
        if (used.size() > kShapeMaxVertices) return Fail(error, "a hull with more than 127 vertices");
        out.faces.push_back(face);
    }
    return true;
}

ModelMesh BoxMesh(ModelPoint min, ModelPoint max, uint8_t type, uint8_t colour) {
    ModelMesh mesh;
    mesh.type = type;
    for (int i = 0; i < 8; ++i)
        mesh.vertices.push_back({(i & 1) != 0 ? max.x : min.x, (i & 2) != 0 ? max.y : min.y,
                                 (i & 4) != 0 ? max.z : min.z});
    // Vertex i takes the max on x, y or z when bit 0, 1 or 2 is set. Each side lists its corners
    // counter-clockwise as seen from outside, so the side 0, 4, 6, 2 has normal -x.
    const uint8_t sides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& s : sides) {
        ModelFace face;
        face.corners.assign(s, s + 4);
        face.colour = colour;
        mesh.faces.push_back(face);
    }
    return mesh;
}

// ------------------------------------------------------------------ the shape

bool ModelEncode(const Model& model, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    error.clear();
    const size_t P = model.parts.size();
    const size_t R = model.rootThresholds.size();
    if (P == 0 || P > 255) return Fail(error, "a model has 1..255 parts");
    if (R == 0 || R > 255) return Fail(error, "a model has 1..255 ordering roots");
    if (model.scaleShift < 0 || model.scaleShift > 2) return Fail(error, "scale shift outside 0..2");
    for (size_t i = 0; i < P; ++i) {
        const ModelPart& part = model.parts[i];
        if (part.lods.empty()) return Fail(error, "part " + std::to_string(i) + " has no level of detail");
        for (const ModelLod& lod : part.lods)
            if (lod.mesh >= model.meshes.size()) return Fail(error, "part " + std::to_string(i) + " names no mesh");
        if (part.hardpoints.size() > 255) return Fail(error, "too many hardpoints");
        // A turret part must carry a pivot, whose zero and quarter vectors are written below.
        if (part.kind == kTurretPartKind && !part.pivot) return Fail(error, "a turret part needs a pivot");
    }
    // Meshes first, to know their boxes.
    std::vector<Bytes> meshes(model.meshes.size());
    for (size_t m = 0; m < model.meshes.size(); ++m)
        if (!EncodeMesh(model.meshes[m], meshes[m], error)) return Fail(error, "mesh " + std::to_string(m) + ": " + error);
    Box extents;
    for (const ModelMesh& mesh : model.meshes)
        for (const ModelPoint& p : MeshPoints(mesh)) extents.add(p);
    std::vector<PartBox> boxes;
    for (size_t i = 0; i < P; ++i)
        boxes.push_back({static_cast<int>(i), BoxOf(MeshPoints(model.meshes[model.parts[i].lods.front().mesh]))});

    out.assign(kShapeBaseOffset + kShapeHeaderSize, 0);
    const size_t base = kShapeBaseOffset;
    const auto extent = [&](int axis) {
        if (extents.empty) return uint16_t{0};
        // Each extent is the larger absolute bound on its axis: x from -30 to 20 gives 30.
        return static_cast<uint16_t>(std::max(std::abs(int{extents.lo(axis)}), std::abs(int{extents.hi(axis)})));
    };
    SetU16(out, base + shape_header::kExtentX, extent(0));
    SetU16(out, base + shape_header::kExtentZ, extent(2));
    SetU16(out, base + shape_header::kExtentY, extent(1));
    SetU16(out, base + shape_header::kSize, model.size);
    SetI32(out, base + shape_header::kMaxDepth, model.maxDepth);
    SetU16(out, base + shape_header::kDockingWord, static_cast<uint16_t>(model.dockingWord));
    SetU16(out, base + shape_header::kTrainingLength, static_cast<uint16_t>(model.trainingLength));
    SetU16(out, base + shape_header::kSecondDockingWord, static_cast<uint16_t>(model.secondDockingWord));
    out[base + shape_header::kPartCount] = static_cast<uint8_t>(P);
    out[base + shape_header::kRootCount] = static_cast<uint8_t>(R);
    out[base + shape_header::kScaleShift] = static_cast<uint8_t>(model.scaleShift);
    const size_t rootsAt = out.size();
    out.resize(rootsAt + kShapeRootSize * R);
    const size_t partsAt = out.size();
    out.resize(partsAt + kShapePartSize * P);

    // Ordering trees: the far roots keep the parts in list order, the last
    // root orders them by their boxes.
    for (size_t r = 0; r < R; ++r) {
        const size_t root = rootsAt + kShapeRootSize * r;
        // A root's first word is the distance from just after that word to its tree, which is
        // appended right away.
        SetU16(out, root, static_cast<uint16_t>(out.size() - root - 2));
        SetI32(out, root + 2, model.rootThresholds[r]);
        AddPartTree(out, boxes, r + 1 == R);
    }
    // Part records with their lists; meshes after everything.
    std::vector<std::vector<size_t>> lodEntries(P);
    for (size_t i = 0; i < P; ++i) {
        const ModelPart& part = model.parts[i];
        const size_t record = partsAt + kShapePartSize * i;
        const Box& box = boxes[i].box;
        const ModelPoint centre = part.centre ? *part.centre : box.centre();
        SetU16(out, record + shape_part::kKind, part.kind);
        out[record + 2] = part.damageFlags;
        uint64_t reach = 0;
        for (const ModelPoint& p : MeshPoints(model.meshes[part.lods.front().mesh])) {
            const Vec d = Sub(p, centre);
            // Reach is the distance from the centre to the farthest first-level vertex, rounded
            // down and capped at 0xFFFF.
            reach = std::max<uint64_t>(reach, ISqrt(static_cast<uint64_t>(Dot(d, d))));
        }
        SetU16(out, record + 10, static_cast<uint16_t>(std::min<uint64_t>(reach, 0xFFFF)));
        SetI32(out, record + shape_part::kMaxDepth, part.maxDepth);
        const int16_t words[9] = {centre.x, centre.y, centre.z, box.min.x, box.min.y, box.min.z,
                                  box.max.x, box.max.y, box.max.z};
        for (int w = 0; w < 3; ++w) SetU16(out, record + shape_part::kCentre + 2 * w, static_cast<uint16_t>(words[w]));
        for (int w = 3; w < 9; ++w) SetU16(out, record + 24 + 2 * (w - 3), static_cast<uint16_t>(words[w]));
        out[record + shape_part::kHardpointCount] = static_cast<uint8_t>(part.hardpoints.size());
        SetU16(out, record + shape_part::kGroup, part.group);
        const int16_t group[3] = {part.groupCentre.x, part.groupCentre.y, part.groupCentre.z};
        for (int w = 0; w < 3; ++w) SetU16(out, record + shape_part::kGroupCentre + 2 * w, static_cast<uint16_t>(group[w]));

        if (out.size() - record > 0xFFFF) return Fail(error, "model too large for 16-bit offsets");
        // The lists follow the record in order (levels of detail, hardpoints, pivot), each found
        // by its offset from the record.
        SetU16(out, record + shape_part::kLodList, static_cast<uint16_t>(out.size() - record));
        for (size_t l = 0; l < part.lods.size(); ++l) {
            lodEntries[i].push_back(out.size());
            // Each entry is a 32-bit depth and a 16-bit mesh offset filled in later; the last
            // level always gets kLodLastDepth, whatever its own maxDepth.
            Add32(out, l + 1 == part.lods.size() ? kLodLastDepth : part.lods[l].maxDepth);
            Add16(out, 0);
        }
        if (!part.hardpoints.empty()) {
            SetU16(out, record + shape_part::kHardpoints, static_cast<uint16_t>(out.size() - record));
            for (const ModelHardpoint& h : part.hardpoints) {
                // Each hardpoint is a kHardpointSize-byte block: code at 0, side, up and forward
                // words at 2, 4 and 6, parameter at 12, the rest zero.
                Bytes point(kHardpointSize, 0);
                point[0] = h.code;
                SetU16(point, 2, static_cast<uint16_t>(h.side));
                SetU16(point, 4, static_cast<uint16_t>(h.up));
                SetU16(point, 6, static_cast<uint16_t>(h.forward));
                point[12] = h.parameter;
                out.insert(out.end(), point.begin(), point.end());
            }
        }
        if (part.pivot) {
            SetU16(out, record + shape_part::kPivot, static_cast<uint16_t>(out.size() - record));
            const ModelPivot& p = *part.pivot;
            for (int16_t c : {p.point.x, p.point.y, p.point.z}) Add16(out, c);
            for (int16_t c : p.axis) Add16(out, c);
            if (part.kind == kTurretPartKind) {
                for (int16_t c : p.zero) Add16(out, c);
                for (int16_t c : p.quarter) Add16(out, c);
            }
        }
    }
    std::vector<size_t> meshAt(meshes.size());
    for (size_t m = 0; m < meshes.size(); ++m) {
        meshAt[m] = out.size();
        out.insert(out.end(), meshes[m].begin(), meshes[m].end());
    }
    for (size_t i = 0; i < P; ++i) {
        for (size_t l = 0; l < lodEntries[i].size(); ++l) {
            const size_t entry = lodEntries[i][l];
            const size_t mesh = meshAt[model.parts[i].lods[l].mesh];
            if (mesh - entry > 0xFFFF) return Fail(error, "model too large for 16-bit offsets");
            // Mesh offsets are measured from each level-of-detail entry; a mesh shared by several
            // parts is stored once.
            SetU16(out, entry + 4, static_cast<uint16_t>(mesh - entry));
        }
    }
    // The renderer's own validator checks the written bytes, so any layout mismatch fails here
    // rather than at load time.
    const ShapeCheck check = ValidateShape(out.data(), out.size());
    if (!check.ok) return Fail(error, std::string("written shape fails the validator: ") + check.reason);
    return true;
}

bool ModelBankEntry(const Model& model, std::vector<uint8_t>& out, std::string& error) {
    std::vector<uint8_t> shape;
    if (!ModelEncode(model, shape, error)) return false;
    // A bank entry is two zero bytes followed by the shape.
    out.assign(2, 0);
    out.insert(out.end(), shape.begin(), shape.end());
    return true;
}

}  // namespace tools
