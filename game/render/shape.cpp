/*
 * Reads and checks the polygon models held in shape handles. PolygonMeshLayout and the face
 * helpers turn a mesh's count bytes into table offsets. SelectShape resolves an object type to a
 * handle address and fills CurrentShape, which CurrentPartCount and CurrentScaleShift read, so
 * those two answer 0 until a select succeeds. SelectPartLod adds the part's own depth, lets
 * SelectLod walk the level-of-detail list under DetailMode and DetailBias, and then puts
 * DetailBias back. ValidateShape walks the whole handle through an anonymous validator class that
 * keeps only the first fault, and ValidateCraftShape runs it before its own craft checks, reading
 * offsets only once they have passed.
 */
#include "game/render/shape.h"

#include <vector>

#include "game/render/fixmath.h"
#include "game/render/orient.h"
#include "game/sim/types.h"
#include "lib/platform/xmemhdl.h"

// Start values match ResetShapeState: fine mode, and a bias of 16 faces before the coarse mode
// steps down.
uint16_t DetailMode = 0xFFFF;
uint16_t DetailBias = 16;
// Stays all null until SelectShape succeeds, and any failed select clears it again.
CurrentShapeRecord CurrentShape;

// ------------------------------------------------------------------ layout

MeshLayout PolygonMeshLayout(const uint8_t* mesh) {
    // Reads only bytes 0, 2, 3 and 4 and derives every table offset from the counts. For V=4, E=5,
    // F=2 it gives colours 5, box 7, vertices 19, normals 43, faces 67 and definitions 83. No
    // bound is checked here.
    MeshLayout m;
    m.type = mesh[0];
    m.vertexCount = mesh[2];
    m.edgeCount = mesh[3];
    m.faceCount = mesh[4];
    m.colours = 5;
    m.box = m.colours + m.faceCount;
    m.vertices = m.box + 12;
    m.normals = m.vertices + 6 * size_t{m.vertexCount};
    m.faces = m.normals + 6 * size_t{m.vertexCount};
    m.definitions = m.faces + kFaceRecordSize * m.faceCount;
    return m;
}

const uint8_t* MeshAfterFaces(const uint8_t* mesh, const MeshLayout& m) {
    // With no faces the definitions area is empty, so it ends where it begins.
    if (m.faceCount == 0) return mesh + m.definitions;
    // The end is the last face's definition start plus its size: 11 bytes for four corners, 7 for
    // a line face.
    const uint8_t* last = FaceDefinition(mesh, m, static_cast<uint8_t>(m.faceCount - 1));
    return last + FaceDefinitionSize(last[0]);
}

const uint8_t* MeshMarkingBlock(const uint8_t* mesh, const MeshLayout& m) {
    const uint8_t* after = MeshAfterFaces(mesh, m);
    // A tree mesh keeps 3 bytes per face before the marking block, so F=2 moves the block 6 bytes
    // on.
    if (m.type == kMeshTree || m.type == kMeshTreeOriented) after += 3 * size_t{m.faceCount};
    return after;
}

// ------------------------------------------------------------------ current shape

bool SelectShape(uint16_t objectType) {
    // A missing row or a zero handle clears CurrentShape, so the part-count and scale getters
    // answer 0 afterwards.
    const ObjectTypeRow* row = GetObjectType(objectType);
    if (row == nullptr || row->shapeHandle == 0) {
        CurrentShape = {};
        return false;
    }
    // The pointer is kept after the unlock; a null address clears the current shape, as a missing
    // handle does.
    auto* address = static_cast<uint8_t*>(XMemHdlLock(row->shapeHandle));
    XMemHdlUnlock(row->shapeHandle);
    if (address == nullptr) {
        CurrentShape = {};
        return false;
    }
    CurrentShape.address = address;
    CurrentShape.header = address + kShapeBaseOffset;
    // Part records follow the header and the roots: with 3 roots, part 0 lies at address + 2 + 32
    // + 18 = address + 52.
    CurrentShape.parts = CurrentShape.header + kShapeHeaderSize + kShapeRootSize * CurrentShape.header[shape_header::kRootCount];
    CurrentShape.part = 0;
    return true;
}

uint8_t CurrentPartCount() {
    return CurrentShape.header == nullptr ? 0 : CurrentShape.header[shape_header::kPartCount];
}

int8_t CurrentScaleShift() {
    // The byte is read as signed; ValidateShape accepts only 0 to 2.
    return CurrentShape.header == nullptr ? 0 : static_cast<int8_t>(CurrentShape.header[shape_header::kScaleShift]);
}

uint8_t* ShapePartRecord(uint8_t* shape, uint16_t part) {
    if (shape == nullptr) return nullptr;
    uint8_t* header = shape + kShapeBaseOffset;
    if (part >= header[shape_header::kPartCount]) return nullptr;
    // Uses the same formula as SelectShape's parts pointer, plus 64 per part: part 2 with one root
    // lies at shape + 2 + 32 + 6 + 128 = shape + 168.
    return header + kShapeHeaderSize + kShapeRootSize * header[shape_header::kRootCount] + kShapePartSize * part;
}

uint8_t* SelectShapePart(uint8_t* shape, uint16_t part) {
    uint8_t* record = ShapePartRecord(shape, part);
    if (record == nullptr) return nullptr;
    // The current part changes only when the record exists; the list offset is counted from the
    // record's own start.
    CurrentShape.part = part;
    return record + ShapeU16(record + shape_part::kLodList);
}

// ------------------------------------------------------------------ level of detail

int32_t PartDepthOffset(const uint8_t* part) {
    const bool grouped = ShapeU16(part + shape_part::kGroup) != 0;
    const uint8_t* at = part + (grouped ? shape_part::kGroupCentre : shape_part::kCentre);
    const int32_t centre[3] = {ShapeI16(at), ShapeI16(at + 2), ShapeI16(at + 4)};
    const int32_t forward[3] = {ObjectToCamera[0][2], ObjectToCamera[1][2], ObjectToCamera[2][2]};
    // The clamped product is halved, so a product of 1001 gives 500.
    return ClampedProduct(centre, forward) >> 1;
}

uint8_t* SelectLod(uint8_t* list, int32_t depth) {
    // Fine mode (0xFFFF) halves the depth and then chooses as the normal mode does, so each
    // threshold is met only at twice the distance: depth 1000 is compared as 500.
    uint16_t mode = DetailMode;
    if (mode == 0xFFFF) {
        depth >>= 1;
        mode = 0;
    }
    // Takes the first entry whose threshold is not below the depth. The terminating entry's
    // threshold is INT32_MAX, so the scan stops there at the latest.
    uint8_t* entry = list;
    while (ShapeI32(entry) < depth) entry += kLodEntrySize;
    // The mesh offset is counted from the entry's start, not from the field that holds it.
    uint8_t* mesh = entry + ShapeU16(entry + 4);
    // Coarse mode steps one entry further when the chosen mesh is a line set, or when its byte 4
    // (the face count of a polygon mesh) exceeds DetailBias, as 20 faces against 16 does. The
    // terminating entry has no next entry, and the mesh stepped to is not tested again.
    if (mode != 0 && ShapeI32(entry) != kLodLastDepth) {
        if (IsLineSet(mesh[0]) || mesh[4] > DetailBias) {
            uint8_t* next = entry + kLodEntrySize;
            mesh = next + ShapeU16(next + 4);
        }
    }
    return mesh;
}

uint8_t* SelectPartLod(const uint8_t* part, int32_t depth) {
    // The bias is saved and restored around the choice, so a group part's bias of 4 never carries
    // into later choices.
    const uint16_t bias = DetailBias;
    if (ShapeU16(part + shape_part::kGroup) != 0) DetailBias = 4;
    // The sum is formed in 64 bits before Wrap32, so the addition itself cannot overflow.
    const int32_t d = Wrap32(int64_t{depth} + PartDepthOffset(part));
    uint8_t* list = const_cast<uint8_t*>(part) + ShapeU16(part + shape_part::kLodList);
    uint8_t* mesh = SelectLod(list, d);
    DetailBias = bias;
    return mesh;
}

bool PartHasSingleLod(const uint8_t* part) {
    // A single entry is one whose first threshold is already the terminating one.
    return ShapeI32(part + ShapeU16(part + shape_part::kLodList)) == kLodLastDepth;
}

void ResolveMeshBackReferences(uint8_t* mesh) {
    // The flag is cleared first, and the rewrite is made in the shape data itself, so later draws
    // skip it.
    if (mesh[1] == 0) return;
    mesh[1] = 0;
    const MeshLayout m = PolygonMeshLayout(mesh);
    uint8_t* vertices = mesh + m.vertices;
    // Vertices are rewritten in order, so a reference to a vertex that was itself a reference
    // copies its already resolved value. For example, vertex 5's y word 0x7F04 takes vertex 3's y.
    for (size_t i = 0; i < m.vertexCount; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            uint8_t* word = vertices + 6 * i + 2 * c;
            if (word[1] != 0x7F) continue;
            const size_t back = word[0] >> 1;
            const uint8_t* source = vertices + 6 * (i - back) + 2 * c;
            word[0] = source[0];
            word[1] = source[1];
        }
    }
}

void ResetShapeState() {
    DetailMode = 0xFFFF;
    DetailBias = 16;
    CurrentShape = {};
}

// ------------------------------------------------------------------ validation

namespace {

class ShapeValidator {
public:
    // Both flag vectors hold one entry per byte offset of the data, indexed by a node's or mesh's
    // offset.
    ShapeValidator(const uint8_t* data, size_t size) : data_(data), size_(size), seen_(size, false), meshSeen_(size, false) {}

    ShapeCheck run();

private:
    // Only the first fault is kept; it always returns false, so a check can end with return
    // fail(...).
    bool fail(size_t at, const char* reason) {
        if (result_.ok) result_ = {false, at, reason};
        return false;
    }
    // `n` bytes at `at` lie inside the data.
    bool inside(size_t at, size_t n) const { return at <= size_ && n <= size_ - at; }
    // The target of a forward u16 offset stored at `field`, counted from `from`.
    size_t target(size_t from, size_t field) const { return from + ShapeU16(data_ + field); }

    bool tree(size_t node, int parts);
    bool part(size_t record, int index);
    bool mesh(size_t at, size_t from);
    bool polygonMesh(size_t at);
    bool lineSet(size_t at);
    bool planar(size_t at);
    bool vertexList(size_t at, uint8_t count, uint8_t maxBack, bool* anyBack);
    bool faceTree(size_t at, size_t end, size_t node, uint8_t faces, size_t* next, int depth);
    bool markings(size_t mesh, const MeshLayout& m, size_t block);
    bool marking(size_t at, size_t from, uint8_t corners);

    const uint8_t* data_;
    size_t size_;
    std::vector<bool> seen_;      // tree nodes visited
    std::vector<bool> meshSeen_;  // meshes already checked
    ShapeCheck result_;
};

ShapeCheck ShapeValidator::run() {
    const size_t base = kShapeBaseOffset;
    // The data must hold the 2 unread bytes and the 32-byte header.
    if (!inside(0, base + kShapeHeaderSize)) {
        fail(0, "shorter than its header");
        return result_;
    }
    const uint8_t* header = data_ + base;
    const int parts = header[shape_header::kPartCount];
    const int roots = header[shape_header::kRootCount];
    const int8_t shift = static_cast<int8_t>(header[shape_header::kScaleShift]);
    // All three header checks run, but only the first failing one, in this order, is reported.
    if (parts == 0) fail(base + shape_header::kPartCount, "no parts");
    if (roots == 0) fail(base + shape_header::kRootCount, "no ordering root");
    if (shift < 0 || shift > 2) fail(base + shape_header::kScaleShift, "scale shift outside 0..2");
    if (!result_.ok) return result_;
    const size_t rootsAt = base + kShapeHeaderSize;
    const size_t partsAt = rootsAt + kShapeRootSize * static_cast<size_t>(roots);
    // One check covers both roots and parts, because the roots lie before partsAt: 2 roots and 3
    // parts need 46 + 192 = 238 bytes.
    if (!inside(partsAt, kShapePartSize * static_cast<size_t>(parts))) {
        fail(rootsAt, "roots and part records run past the end");
        return result_;
    }
    // seen_ is shared by every root, so two roots that reach one node fail.
    for (int r = 0; r < roots; ++r) {
        const size_t root = rootsAt + kShapeRootSize * static_cast<size_t>(r);
        if (!tree(root, parts)) return result_;
    }
    for (int i = 0; i < parts; ++i) {
        if (!part(partsAt + kShapePartSize * static_cast<size_t>(i), i)) return result_;
    }
    return result_;
}

bool ShapeValidator::tree(size_t root, int parts) {
    // Walks every node once; offsets only lead forward, so the walk ends.
    // Each pending node comes with the field that leads to it.
    struct Pending {
        size_t node;
        size_t from;
    };
    // The first node lies at the root's stored offset plus 2 from the root record; a fault there
    // is charged to the root.
    std::vector<Pending> pending = {{root + ShapeU16(data_ + root) + 2, root}};
    while (!pending.empty()) {
        const auto [at, from] = pending.back();
        pending.pop_back();
        // Each fault names the field whose offset led to the node.
        if (!inside(at, kShapeNodeSize)) return fail(from, "ordering-tree node past the end");
        if (seen_[at]) return fail(from, "ordering-tree node reached twice");
        seen_[at] = true;
        const uint16_t a = ShapeU16(data_ + at + 12);
        const uint16_t b = ShapeU16(data_ + at + 14);
        // A zero first-child offset marks a leaf whose second word is a part number: with 3 parts
        // it must be 0 to 2.
        if (a == 0) {
            if (b >= parts) return fail(at + 14, "ordering-tree leaf names a part past the count");
            continue;
        }
        if (b == 0) return fail(at + 14, "ordering-tree split node without a second child");
        // The second child is pushed first so that the first child is walked first; both offsets
        // are non-zero, so each child lies after its node.
        pending.push_back({at + b, at + 14});
        pending.push_back({at + a, at + 12});
    }
    return true;
}

bool ShapeValidator::part(size_t record, int index) {
    (void)index;
    const uint8_t* p = data_ + record;
    const uint16_t kind = ShapeU16(p + shape_part::kKind);
    // Level-of-detail list: entries up to the terminating one.
    size_t entry = target(record, record + shape_part::kLodList);
    // Each entry's mesh is checked, the terminating entry's included. Without a terminating entry,
    // the walk ends when an entry falls past the data.
    for (;;) {
        if (!inside(entry, kLodEntrySize))
            return fail(record + shape_part::kLodList, "level-of-detail list runs past the end");
        // Mesh offsets count from the entry start; faults are charged to the entry's offset field.
        if (!mesh(target(entry, entry + 4), entry + 4)) return false;
        if (ShapeI32(data_ + entry) == kLodLastDepth) break;
        entry += kLodEntrySize;
    }
    // Hardpoints are 16 bytes each, at an offset counted from the record, so 3 need 48 bytes. The
    // offset is not read when the count is 0.
    const uint8_t hardpoints = p[shape_part::kHardpointCount];
    if (hardpoints != 0 &&
        !inside(target(record, record + shape_part::kHardpoints), kHardpointSize * hardpoints))
        return fail(record + shape_part::kHardpoints, "hardpoint list runs past the end");
    // A zero pivot offset means no pivot, which only turret parts (kind 21) may not have. A
    // turret's pivot record is 24 bytes, any other part's 12.
    const uint16_t pivot = ShapeU16(p + shape_part::kPivot);
    if (pivot == 0) {
        if (kind == kTurretPartKind) return fail(record + shape_part::kPivot, "turret part without a pivot record");
    } else if (!inside(record + pivot, kind == kTurretPartKind ? kTurretPivotSize : kPivotSize)) {
        return fail(record + shape_part::kPivot, "pivot record runs past the end");
    }
    return true;
}

bool ShapeValidator::mesh(size_t at, size_t from) {
    // Every mesh has the five bytes the level-of-detail choice reads.
    if (!inside(at, 5)) return fail(from, "mesh past the end");
    // A mesh shared by several entries or parts is checked once; a revisit passes.
    if (meshSeen_[at]) return true;
    meshSeen_[at] = true;
    const uint8_t type = data_[at];
    if (IsPolygonMesh(type)) return polygonMesh(at);
    if (IsLineSet(type)) return lineSet(at);
    if (type == kMeshPlanar) return planar(at);
    // Unknown types pass once their five bytes are inside.
    return true;  // draws nothing
}

bool ShapeValidator::vertexList(size_t at, uint8_t count, uint8_t maxBack, bool* anyBack) {
    // Callers check first that the list lies inside; this reads each x, y and z word's high byte.
    for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            const size_t word = at + 6 * i + 2 * c;
            if (data_[word + 1] != 0x7F) continue;
            const uint8_t low = data_[word];
            const size_t back = low >> 1;
            // A reference's low byte is twice a count of places back, and that count must be from
            // 1 up to both the vertex index and maxBack. Vertex 2 with low byte 6 (3 back) fails,
            // and vertex 0 may hold no reference.
            if ((low & 1) != 0 || back == 0 || back > i || back > maxBack)
                return fail(word, "vertex back-reference outside the list");
            *anyBack = true;
        }
    }
    return true;
}

bool ShapeValidator::polygonMesh(size_t at) {
    const uint8_t* mesh = data_ + at;
    const MeshLayout m = PolygonMeshLayout(mesh);
    if (m.vertexCount > kShapeMaxVertices) return fail(at + 2, "mesh with more than 127 vertices");
    // Everything from the header to the face records must be inside before any table is read.
    if (!inside(at, m.definitions)) return fail(at, "mesh tables run past the end");
    const bool oriented = (m.type & 1) != 0;
    for (size_t k = 0; k < m.faceCount; ++k) {
        const uint8_t code = mesh[m.colours + k];
        const uint8_t band = code & 0x7F;
        // Oriented meshes use the low 7 bits as the band, 1 to 45. Flat meshes take 1 to 45 or any
        // code of 64 and above, so flat 50 fails and 70 passes.
        const bool valid = oriented ? (band >= 1 && band <= kBandCount) : ((code >= 1 && code <= kBandCount) || code >= 64);
        if (!valid) return fail(at + m.colours + k, "face colour outside the shade bands");
    }
    bool anyBack = false;
    if (!vertexList(at + m.vertices, m.vertexCount, kShapeMaxVertices, &anyBack)) return false;
    // ResolveMeshBackReferences returns early when the flag is 0, so references in such a mesh
    // would stay unresolved.
    if (anyBack && mesh[1] == 0) return fail(at + 1, "back-references without the resolve flag");
    for (size_t k = 0; k < m.faceCount; ++k) {
        const size_t record = at + m.faces + kFaceRecordSize * k;
        // Definition offsets count from their face record.
        const size_t def = target(record, record + 6);
        if (!inside(def, 1)) return fail(record + 6, "face definition past the end");
        const uint8_t header = data_[def];
        const size_t n = header & kFaceCornerMask;
        if (n < 2) return fail(def, "face with fewer than two corners");
        // The size follows the corner count: 7 bytes for 2 corners, 2n + 3 for n corners.
        if (!inside(def, FaceDefinitionSize(header))) return fail(def, "face definition runs past the end");
        const uint8_t* d = data_ + def;
        // A line face holds its width in bytes 1-2, its vertices in bytes 3 and 4, and in byte 5 a
        // line index checked against the edge count.
        if (n == 2) {
            if (d[3] >= m.vertexCount || d[4] >= m.vertexCount) return fail(def + 3, "line face vertex past the count");
            if (d[5] >= m.edgeCount) return fail(def + 5, "line face index past the edge count");
            continue;
        }
        // Pairs (vertex, edge) sit at 1 + 2c and 2 + 2c, and the first vertex repeats at 1 + 2n:
        // for 3 corners, the pairs fill bytes 1 to 6 and byte 7 closes the ring.
        for (size_t c = 0; c < n; ++c) {
            if (d[1 + 2 * c] >= m.vertexCount) return fail(def + 1 + 2 * c, "face vertex past the count");
            if (d[2 + 2 * c] >= m.edgeCount) return fail(def + 2 + 2 * c, "face edge past the count");
        }
        if (d[1 + 2 * n] != d[1]) return fail(def + 1 + 2 * n, "face ring does not close on its first vertex");
    }
    // Uses the renderer's own MeshAfterFaces, so both agree on where the tree or the marking block
    // starts.
    const size_t after = static_cast<size_t>(MeshAfterFaces(mesh, m) - data_);
    size_t block = after;
    if (m.type == kMeshTree || m.type == kMeshTreeOriented) {
        const size_t end = after + 3 * size_t{m.faceCount};
        if (!inside(after, end - after)) return fail(after, "face tree runs past the end");
        if (m.faceCount != 0) {
            size_t next = 0;
            // The tree must use exactly the F records; next is where the walk stopped.
            if (!faceTree(after, end, after, m.faceCount, &next, 0)) return false;
            if (next != end) return fail(next, "face tree does not cover every record");
        }
        block = end;
    }
    return markings(at, m, block);
}

// A face tree in pre-order: a record (face, jump), then the subtree drawn
// before it when the face looks at the camera (at +3), then the one drawn
// after it (at +jump). Jump 0: a leaf; negative: only the first subtree; 3:
// only the second; above 3: both, the second exactly where the first ends.
bool ShapeValidator::faceTree(size_t start, size_t end, size_t node, uint8_t faces, size_t* next, int depth) {
    // Depth is limited to 256 levels, so the recursion is bounded.
    if (depth > 255) return fail(node, "face tree too deep");
    // A record must lie wholly before the tree's end.
    if (node + 3 > end) return fail(node, "face tree record past the tree");
    if (data_[node] >= faces) return fail(node, "face tree names a face past the count");
    const int16_t jump = ShapeI16(data_ + node + 1);
    (void)start;
    if (jump == 0) {
        *next = node + 3;
        return true;
    }
    // With a negative jump or 3, the only subtree starts at the next record, and its end is this
    // node's end.
    if (jump < 0 || jump == 3) return faceTree(start, end, node + 3, faces, next, depth + 1);
    // Jumps must land on record boundaries, so they must be multiples of 3.
    if (jump % 3 != 0) return fail(node + 1, "face tree jump between records");
    size_t first = 0;
    if (!faceTree(start, end, node + 3, faces, &first, depth + 1)) return false;
    // The second subtree must start where the first ends: a node at 10 with jump 9 needs the first
    // subtree, from 13, to end at 19.
    if (first != node + static_cast<size_t>(jump)) return fail(node + 1, "face tree jump does not follow its subtree");
    // The end of the second subtree is the end of this node.
    return faceTree(start, end, first, faces, next, depth + 1);
}

bool ShapeValidator::markings(size_t mesh, const MeshLayout& m, size_t block) {
    if (!inside(block, 2)) return fail(block, "marking block past the end");
    // The count must be 0 to 127, followed by 3-byte records after the count word.
    const int16_t count = ShapeI16(data_ + block);
    if (count < 0) return fail(block, "negative marking count");
    if (count > 127) return fail(block, "more markings than a frame holds");
    if (!inside(block + 2, 3 * static_cast<size_t>(count))) return fail(block, "marking records run past the end");
    for (size_t r = 0; r < static_cast<size_t>(count); ++r) {
        const size_t record = block + 2 + 3 * r;
        const uint8_t face = data_[record];
        // The face header is read through the face records, which polygonMesh checked before
        // calling here.
        if (face >= m.faceCount) return fail(record, "marking on a face past the count");
        const uint8_t header = *FaceDefinition(data_ + mesh, m, face);
        const uint8_t corners = header & kFaceCornerMask;
        // A marking needs a face of three corners or more, and that corner count bounds the corner
        // indexes checked in marking.
        if (corners < 3) return fail(record, "marking on a line face");
        // The offset is signed and counted from the record, so the data may lie before the record;
        // marking checks the far end.
        const int64_t at = static_cast<int64_t>(record) + ShapeI16(data_ + record + 1);
        if (at < 0) return fail(record + 1, "marking data before the start");
        if (!marking(static_cast<size_t>(at), record + 1, corners)) return false;
    }
    return true;
}

// Marking data: polygon count m (1..16), m colour bytes, then m polygons:
// an optional depth gate (0xFF, int32), a corner count n (3..16, or above 16
// for a line of width n - 16 with 2 corners), and n (corner, weight a,
// weight b) triples whose corners name corners of the face.
bool ShapeValidator::marking(size_t at, size_t from, uint8_t corners) {
    if (!inside(at, 1)) return fail(from, "marking data past the end");
    const uint8_t polygons = data_[at];
    // A marking holds 1 to 16 polygons, and each has one colour byte ahead of the polygon data.
    if (polygons == 0 || polygons > kMarkingMaxPolygons) return fail(at, "marking with no or more than 16 polygons");
    if (!inside(at + 1, polygons)) return fail(at, "marking colours run past the end");
    for (size_t i = 0; i < polygons; ++i) {
        // Only the low 6 bits are the band; the top two bits are not checked.
        const uint8_t band = data_[at + 1 + i] & 0x3F;
        if (band < 1 || band > kBandCount) return fail(at + 1 + i, "marking colour outside the shade bands");
    }
    size_t p = at + 1 + polygons;
    for (size_t i = 0; i < polygons; ++i) {
        if (!inside(p, 1)) return fail(p, "marking polygon past the end");
        // A gate is the 0xFF byte and an int32; inside(p, 6) also covers the corner count byte
        // that follows.
        if (data_[p] == 0xFF) {
            if (!inside(p, 6)) return fail(p, "marking depth gate past the end");
            p += 5;
        }
        const uint8_t n = data_[p];
        if (n < 3) return fail(p, "marking polygon with fewer than three corners");
        // Above 16 the polygon is a line with 2 triples: n = 19 is width 3 and takes 7 bytes.
        const size_t triples = n > kMarkingMaxPolygons ? 2 : n;
        if (!inside(p + 1, 3 * triples)) return fail(p, "marking corners run past the end");
        // Each triple's first byte is a corner index of the face.
        for (size_t c = 0; c < triples; ++c)
            if (data_[p + 1 + 3 * c] >= corners) return fail(p + 1 + 3 * c, "marking corner past the face's corners");
        p += 1 + 3 * triples;
    }
    return true;
}

bool ShapeValidator::lineSet(size_t at) {
    // The counts sit at bytes 2 and 3; mesh already checked that these five bytes are inside.
    const uint8_t vertices = data_[at + 2];
    const uint8_t lines = data_[at + 3];
    if (vertices > kShapeMaxVertices) return fail(at + 2, "line set with more than 127 vertices");
    // A 4-byte header is followed by 6 bytes per vertex and 5 per line.
    if (!inside(at + 4, 6 * size_t{vertices} + 5 * size_t{lines})) return fail(at, "line set runs past the end");
    bool anyBack = false;
    if (!vertexList(at + 4, vertices, kLineSetMaxBackReference, &anyBack)) return false;
    const size_t first = at + 4 + 6 * size_t{vertices};
    for (size_t i = 0; i < lines; ++i) {
        const uint8_t* line = data_ + first + 5 * i;
        // Bytes 2 and 3 of each line are its vertex indexes.
        if (line[2] >= vertices || line[3] >= vertices) return fail(first + 5 * i + 2, "line vertex past the count");
    }
    return true;
}

bool ShapeValidator::planar(size_t at) {
    const uint8_t corners = data_[at + 2];
    const uint8_t scale = data_[at + 3];
    // The corner count must be 3 to 16 and the scale code 0, 8 or 16, followed by 4 bytes per
    // corner: 5 corners take 20 bytes from at + 4.
    if (corners < 3 || corners > kPlanarMaxCorners) return fail(at + 2, "planar polygon corner count outside 3..16");
    if (scale != 0 && scale != 8 && scale != 16) return fail(at + 3, "planar polygon scale code not 0, 8 or 16");
    if (!inside(at + 4, 4 * size_t{corners})) return fail(at, "planar polygon runs past the end");
    return true;
}

}  // namespace

ShapeCheck ValidateShape(const uint8_t* data, size_t size) {
    // Null data fails at offset 0 without building the validator.
    if (data == nullptr) return {false, 0, "no data"};
    return ShapeValidator(data, size).run();
}

namespace {

// Parts of kinds 4 and 21 carry turret mounts.
bool IsTurretMountPart(uint16_t kind) { return kind == 4 || kind == kTurretPartKind; }
// Laser codes are all below 12, so they index the pending table directly.
bool IsLaserHardpoint(uint8_t code) { return (code >= 1 && code <= 6) || (code >= 9 && code <= 11); }

// Vertices a muzzle can name: only polygon meshes have them.
uint8_t MuzzleVertexLimit(const uint8_t* data, size_t part) {
    // Reads the mesh of the first level-of-detail entry. A non-polygon mesh answers 0, so any
    // muzzle other than 0xFF fails against it.
    const size_t entry = part + ShapeU16(data + part + shape_part::kLodList);
    const uint8_t* mesh = data + entry + ShapeU16(data + entry + 4);
    return IsPolygonMesh(mesh[0]) ? mesh[2] : 0;
}

}  // namespace

ShapeCheck ValidateCraftShape(const uint8_t* data, size_t size) {
    // The base check runs first; the reads below rely on offsets it has passed.
    const ShapeCheck check = ValidateShape(data, size);
    if (!check.ok) return check;
    const size_t base = kShapeBaseOffset;
    const uint8_t parts = data[base + shape_header::kPartCount];
    // Part counts above 39 fail, so the count stays below 40.
    if (parts > kCraftShapeMostParts) return {false, base + shape_header::kPartCount, "craft shape with 40 or more parts"};
    const size_t first = base + kShapeHeaderSize + kShapeRootSize * data[base + shape_header::kRootCount];
    // A laser mount on a turret part takes its muzzle vertex from the next
    // hardpoint of the same code, wherever that lies: one pending mount per
    // code, in part and hardpoint order.
    constexpr size_t kNoMount = SIZE_MAX;
    // pending[code] holds the turret part whose laser mount of that code still waits for a muzzle;
    // kNoMount means none is waiting.
    size_t pending[12];
    for (size_t& p : pending) p = kNoMount;
    for (size_t i = 0; i < parts; ++i) {
        const size_t part = first + kShapePartSize * i;
        const uint8_t count = data[part + shape_part::kHardpointCount];
        if (count == 0) continue;
        const size_t list = part + ShapeU16(data + part + shape_part::kHardpoints);
        const bool turret = IsTurretMountPart(ShapeU16(data + part + shape_part::kKind));
        for (size_t h = 0; h < count; ++h) {
            const size_t at = list + kHardpointSize * h;
            const uint8_t code = data[at];
            if (!IsLaserHardpoint(code)) continue;
            // A laser hardpoint whose code is waiting supplies the muzzle at byte 12 and ends the
            // wait, even on a turret part; otherwise, a turret part's hardpoint starts a wait. A
            // code 2 mount on turret part 3, followed by a code 2 hardpoint with muzzle 10, fails
            // if part 3's mesh has 8 vertices.
            if (pending[code] != kNoMount) {
                const uint8_t muzzle = data[at + 12];
                if (muzzle != 0xFF && muzzle >= MuzzleVertexLimit(data, pending[code]))
                    return {false, at + 12, "muzzle vertex past the turret mesh's vertices"};
                pending[code] = kNoMount;
            } else if (turret) {
                pending[code] = part;
            }
        }
    }
    // Mounts still waiting at the end are not reported.
    return check;
}
