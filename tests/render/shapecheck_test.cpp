// The shape validator against a corpus of damaged shapes: each row breaks one
// thing the renderer or the model loader relies on in a shape that passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/render/shape.h"
#include "tools/lib/model.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tools::Model;
using tools::ModelLod;
using tools::ModelMesh;
using tools::ModelPart;

// Two boxes in one tree mesh (so the tree has both kinds of subtree), a line
// face, back-references and a marking; a flat box; a line set of 17 vertices
// with back-references; a planar polygon. Parts: a hull with hardpoints, a
// turret, a burning-sprite part with the line set, the planar polygon.
Model RichModel() {
    ModelMesh tree = tools::BoxMesh({-100, -100, -100}, {0, 100, 100}, kMeshTreeOriented, 5);
    const ModelMesh second = tools::BoxMesh({50, -100, -100}, {150, 100, 100}, kMeshTreeOriented, 9);
    for (const auto& v : second.vertices) tree.vertices.push_back(v);
    for (auto f : second.faces) {
        // The second box's corner indices are shifted past the first box's 8 vertices, which are
        // already in tree.vertices, so they name the appended copies.
        for (uint8_t& c : f.corners) c = static_cast<uint8_t>(c + 8);
        f.vertexLit = true;
        tree.faces.push_back(f);
    }
    tools::ModelFace line;
    // Joins vertex 0 of the first box to vertex 9, the second vertex of the second box. Pushed
    // after the 12 box faces, this line face is face 12 of 13, which the damage table reaches
    // through FaceDef(tree, 12).
    line.corners = {0, 9};
    line.width = 6;
    line.colour = 7;
    line.twoSided = true;
    tree.faces.push_back(line);
    tools::FaceMarking marking;
    marking.colours = {21, 24};
    tools::MarkingPolygon stripe;
    stripe.corners = {{0, 0, 8}, {1, 8, 0}, {2, 0, 8}};
    tools::MarkingPolygon bar;
    bar.gateDepth = 20000;
    bar.lineWidth = 2;
    bar.corners = {{0, 16, 0}, {2, 16, 0}};
    marking.polygons = {stripe, bar};
    // Only face 0 carries the marking, so the tree's marking block holds one record;
    // AcceptsWhatTheWriterWrites checks that count of 1.
    tree.faces[0].marking = marking;
    tree.backReferences = true;

    ModelMesh lines;
    lines.type = kMeshLinesOriented;
    // Seventeen vertices whose x alternates between 0 and 40 while y climbs by 10. The damages
    // later address vertex 16 and write a line vertex index of 17, just past the count.
    for (int i = 0; i < 17; ++i) lines.vertices.push_back({int16_t(i % 2 == 0 ? 0 : 40), int16_t(i * 10), 0});
    // Sixteen lines join each vertex to the next, for i from 0 to 15.
    for (uint8_t i = 0; i + 1 < 17; ++i) lines.lines.push_back({4, i, uint8_t(i + 1), 200});
    lines.backReferences = true;

    ModelMesh planar;
    planar.type = kMeshPlanar;
    planar.planarCorners = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    planar.planarColour = 90;

    Model model;
    model.size = 600;
    model.scaleShift = 0;
    model.rootThresholds = {30000, 0};
    // The mesh order fixes the indices the level lists use: 0 the tree, 1 the flat box, 2 the line
    // set, 3 the planar polygon.
    model.meshes = {tree, tools::BoxMesh({-20, -20, -20}, {20, 20, 20}, kMeshFlatOriented, 13), lines, planar};
    ModelPart hull;
    // The hull switches from the tree to the box past depth 5000; each other part has a single
    // level.
    hull.lods = {ModelLod{5000, 0}, ModelLod{0, 1}};
    // Two hardpoints with different codes, 1 and 31. A damage later sets byte 43 of this part's
    // record to 255 so that the hardpoint list runs past the end.
    hull.hardpoints = {{1, -50, 0, 100}, {31, 0, 20, 60}};
    ModelPart turret;
    turret.kind = kTurretPartKind;
    turret.lods = {ModelLod{0, 1}};
    // The turret gets its pivot record; damages later clear or misplace the offset to it at byte
    // 50 of part 1's record.
    turret.pivot = tools::ModelPivot{};
    ModelPart burner;
    burner.kind = 3;
    burner.lods = {ModelLod{0, 2}};
    ModelPart plate;
    plate.lods = {ModelLod{0, 3}};
    model.parts = {hull, turret, burner, plate};
    return model;
}

// Positions in the rich shape.
struct Where {
    const Bytes& b;
    // Two prefix bytes, a 32-byte header, 6 bytes per ordering root (their count at header byte
    // 29), then 64-byte part records. With two roots, for example, part 1 starts at 2 + 32 + 12 +
    // 64 = 110.
    size_t Part(int i) const { return 2 + 32 + 6 * b[2 + 29] + 64 * size_t(i); }
    // The u16 at byte 44 of a part record is the offset from that record to its level-of-detail
    // list, whose entries are 6 bytes each.
    size_t Lod(int part, int level) const { return Part(part) + ShapeU16(&b[Part(part) + 44]) + 6 * size_t(level); }
    // The u16 at byte 4 of a level entry is the offset from that entry to its mesh.
    size_t Mesh(int part, int level = 0) const { return Lod(part, level) + ShapeU16(&b[Lod(part, level) + 4]); }
    MeshLayout Layout(size_t mesh) const { return PolygonMeshLayout(&b[mesh]); }
    size_t FaceDef(size_t mesh, int k) const {
        return size_t(FaceDefinition(&b[mesh], Layout(mesh), uint8_t(k)) - b.data());
    }
    size_t Root(int r) const { return 2 + 32 + 6 * size_t(r); }
    // A root entry's u16 is an offset from the entry itself; 2 more bytes are added to it to reach
    // the first node.
    size_t RootNode(int r) const { return Root(r) + ShapeU16(&b[Root(r)]) + 2; }
    size_t Tree(size_t mesh) const { return size_t(MeshAfterFaces(&b[mesh], Layout(mesh)) - b.data()); }
    size_t Marks(size_t mesh) const { return size_t(MeshMarkingBlock(&b[mesh], Layout(mesh)) - b.data()); }
    // The marking block opens with an i16 record count, and the first record begins 2 bytes in.
    // Its byte 0 names the face, and its i16 at byte 1 is the offset from the record to the
    // polygon data.
    size_t MarkData(size_t mesh) const {
        const size_t record = Marks(mesh) + 2;
        return record + size_t(ShapeI16(&b[record + 1]));
    }
};

// Truncates to 16 bits, so a negative offset such as -1 is stored as 0xFFFF.
void Put16(Bytes& b, size_t at, int v) { PutShapeU16(&b[at], static_cast<uint16_t>(v)); }

// One row of the corpus: apply edits a copy of the good shape, and reason only has to appear as a
// substring of the validator's message.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    const char* reason;  // words the validator's reason must hold
};

// Besides passing, the good shape is checked for each feature the damages aim at. A writer change
// that drops one then fails here instead of quietly weakening a damage row.
TEST(ValidateShape, AcceptsWhatTheWriterWrites) {
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(tools::ModelEncode(RichModel(), bytes, error)) << error;
    const ShapeCheck check = ValidateShape(bytes.data(), bytes.size());
    EXPECT_TRUE(check.ok) << check.reason << " at " << check.at;
    // The rich shape has what the damages below need.
    const Where w{bytes};
    EXPECT_EQ(bytes[w.Mesh(0)], kMeshTreeOriented);
    EXPECT_EQ(bytes[w.Mesh(0) + 1], 1);  // back-references to resolve
    EXPECT_EQ(ShapeI16(&bytes[w.Marks(w.Mesh(0))]), 1);
    EXPECT_EQ(bytes[w.Mesh(2)], kMeshLinesOriented);
    EXPECT_EQ(bytes[w.Mesh(3)], kMeshPlanar);
    // The first node of root 1 has a nonzero first-child link at byte 12, so it is a split; the
    // damages rewrite its second child at byte 14.
    EXPECT_EQ(ShapeU16(&bytes[w.RootNode(1) + 12]), 16);  // a split node
}

TEST(ValidateShape, RefusesEveryDamagedShapeWithItsReason) {
    Bytes good;
    std::string error;
    ASSERT_TRUE(tools::ModelEncode(RichModel(), good, error)) << error;
    const Where g{good};
    // Offsets are taken once from the undamaged shape. Each lambda captures them by reference and
    // applies them to its copy, which keeps the same layout until it is edited.
    const size_t tree = g.Mesh(0);
    const size_t box = g.Mesh(1);
    const size_t lines = g.Mesh(2);
    const size_t plate = g.Mesh(3);
    const MeshLayout treeLayout = g.Layout(tree);
    const MeshLayout boxLayout = g.Layout(box);
    const size_t boxFace = g.FaceDef(box, 0);
    const size_t marks = g.Marks(tree);
    const size_t markData = g.MarkData(tree);
    const size_t lineFace = g.FaceDef(tree, 12);
    // Several damages point an offset at end minus a few bytes, so the record it names starts
    // inside the shape but runs past its last byte.
    const size_t end = good.size();

    // Each row breaks one field. Header bytes 28, 29 and 30, after the 2-byte prefix, hold the
    // part count, the root count and the scale shift.
    const std::vector<Damage> damages = {
        {"cut inside the header", [](Bytes& b) { b.resize(20); }, "header"},
        {"no parts", [](Bytes& b) { b[2 + 28] = 0; }, "no parts"},
        {"no ordering root", [](Bytes& b) { b[2 + 29] = 0; }, "no ordering root"},
        {"scale shift 3", [](Bytes& b) { b[2 + 30] = 3; }, "scale shift"},
        {"cut inside the part records", [&](Bytes& b) { b.resize(g.Part(3) + 10); }, "part records run past"},
        {"a leaf names part 4 of 4",
         [&](Bytes& b) { Put16(b, g.RootNode(0) + 16 + 14, 4); },
         "leaf names a part past"},
        {"a split node without its second child", [&](Bytes& b) { Put16(b, g.RootNode(1) + 14, 0); }, "second child"},
        {"two children at one node",
         [&](Bytes& b) { Put16(b, g.RootNode(1) + 14, ShapeU16(&b[g.RootNode(1) + 12])); },
         "reached twice"},
        {"a root past the end", [&](Bytes& b) { Put16(b, g.Root(0), 0xFFF0); }, "node past the end"},
        {"a level-of-detail list past the end",
         [&](Bytes& b) { Put16(b, g.Part(0) + 44, int(end - g.Part(0) - 3)); },
         "level-of-detail list runs past"},
        {"a list without its last entry",
         [&](Bytes& b) {
             // An entry at the very end that is not the last one (its mesh
             // is the entry itself, a type that draws nothing).
             b.insert(b.end(), 6, 0);
             // The offset is measured from part 3's record, so end - Part(3) lands on the first of
             // the six appended zero bytes.
             Put16(b, g.Part(3) + 44, int(end - g.Part(3)));
         },
         "level-of-detail list runs past"},
        {"a mesh past the end", [&](Bytes& b) { Put16(b, g.Lod(1, 0) + 4, int(end - g.Lod(1, 0) - 2)); }, "mesh past"},
        {"128 vertices", [&](Bytes& b) { b[box + 2] = 128; }, "more than 127 vertices"},
        {"mesh tables past the end", [&](Bytes& b) { b.resize(box + boxLayout.faces + 3); }, "run past the end"},
        {"a face vertex past the count", [&](Bytes& b) { b[boxFace + 1] = boxLayout.vertexCount; }, "face vertex"},
        {"a face edge past the count", [&](Bytes& b) { b[boxFace + 2] = boxLayout.edgeCount; }, "face edge"},
        {"a face of one corner", [&](Bytes& b) { b[boxFace] = uint8_t((b[boxFace] & 0xC0) | 1); }, "two corners"},
        {"a face definition past the end",
         [&](Bytes& b) { Put16(b, box + boxLayout.faces + 6, 0xFFFF); },
         "definition past the end"},
        {"a face ring that does not close", [&](Bytes& b) { b[boxFace + 9] = uint8_t(b[boxFace + 1] + 1); }, "close"},
        {"a line face vertex past the count", [&](Bytes& b) { b[lineFace + 4] = treeLayout.vertexCount; }, "line face"},
        {"a line face index past the edges", [&](Bytes& b) { b[lineFace + 5] = treeLayout.edgeCount; }, "line face"},
        {"colour code 0", [&](Bytes& b) { b[box + boxLayout.colours] = 0; }, "colour"},
        {"colour code 46", [&](Bytes& b) { b[box + boxLayout.colours] = 46; }, "colour"},
        {"colour code 46 flat", [&](Bytes& b) { b[box + boxLayout.colours] = 0x80 | 46; }, "colour"},
        {"a back-reference before vertex 0", [&](Bytes& b) { Put16(b, box + boxLayout.vertices, 0x7F02); }, "back-ref"},
        {"an odd back-reference", [&](Bytes& b) { Put16(b, box + boxLayout.vertices + 6, 0x7F03); }, "back-ref"},
        {"a vertex naming itself", [&](Bytes& b) { Put16(b, box + boxLayout.vertices + 6 + 2, 0x7F00); }, "back-ref"},
        {"a line set vertex naming itself", [&](Bytes& b) { Put16(b, lines + 4 + 6 * 3, 0x7F00); }, "back-ref"},
        {"back-references not flagged", [&](Bytes& b) { b[tree + 1] = 0; }, "resolve flag"},
        {"a line set reference 16 places back",
         [&](Bytes& b) { Put16(b, lines + 4 + 6 * 16, 0x7F20); },
         "back-reference"},
        {"a line vertex past the count", [&](Bytes& b) { b[lines + 4 + 6 * 17 + 3] = 17; }, "line vertex"},
        {"a face tree jump between records",
         [&](Bytes& b) { Put16(b, g.Tree(tree) + 1, 4); },
         "between records"},
        {"a face tree naming face 13 of 13", [&](Bytes& b) { b[g.Tree(tree) + 3] = 13; }, "face past the count"},
        {"a face tree that ends early", [&](Bytes& b) { Put16(b, g.Tree(tree) + 1, 0); }, "cover every record"},
        {"a negative marking count", [&](Bytes& b) { Put16(b, marks, -1); }, "negative marking"},
        {"a marking on face 13 of 13", [&](Bytes& b) { b[marks + 2] = 13; }, "marking on a face past"},
        {"a marking on the line face", [&](Bytes& b) { b[marks + 2] = 12; }, "line face"},
        {"a marking before the start", [&](Bytes& b) { Put16(b, marks + 3, -int(marks + 10)); }, "before the start"},
        {"a marking of 17 polygons", [&](Bytes& b) { b[markData] = 17; }, "16 polygons"},
        {"a marking colour outside the bands", [&](Bytes& b) { b[markData + 1] = 0; }, "marking colour"},
        {"a marking polygon of two corners", [&](Bytes& b) { b[markData + 3] = 2; }, "fewer than three"},
        {"a marking corner past the face's", [&](Bytes& b) { b[markData + 4] = 4; }, "marking corner"},
        {"a planar polygon of two corners", [&](Bytes& b) { b[plate + 2] = 2; }, "corner count"},
        {"a planar scale code of 4", [&](Bytes& b) { b[plate + 3] = 4; }, "scale code"},
        {"a turret without its pivot", [&](Bytes& b) { Put16(b, g.Part(1) + 50, 0); }, "turret part without"},
        {"a pivot past the end",
         [&](Bytes& b) { Put16(b, g.Part(1) + 50, int(end - g.Part(1) - 12)); },
         "pivot record runs past"},
        {"hardpoints past the end", [&](Bytes& b) { b[g.Part(0) + 43] = 255; }, "hardpoint list"},
    };
    // Every damage starts from a fresh copy of the good bytes, so no row depends on another row's
    // edits.
    for (const Damage& d : damages) {
        Bytes bytes = good;
        d.apply(bytes);
        const ShapeCheck check = ValidateShape(bytes.data(), bytes.size());
        EXPECT_FALSE(check.ok) << d.what;
        EXPECT_NE(std::string(check.reason).find(d.reason), std::string::npos)
            << d.what << ": the reason is \"" << check.reason << "\"";
        // The reported position may not pass the buffer's end. Equality is allowed here, unlike
        // the strict bound the craft test uses.
        EXPECT_LE(check.at, bytes.size()) << d.what;
    }
}

// A craft's shape: the rich shape's turret (a flat box of 8 vertices) mounts
// a laser whose muzzle vertex comes from the next hardpoint of the same code.
Bytes CraftShape(const std::function<void(Model&)>& change) {
    Model model = RichModel();
    // Part 1 gets two hardpoints of code 1. The first is the mount, and the second carries
    // parameter 7, the last of the box's 8 vertices, as the muzzle.
    model.parts[1].hardpoints = {{1, 0, 30, 20}, {1, 0, 30, 20, 7}};
    // The row's change runs after this baseline, so it can overwrite these hardpoints or the part
    // list.
    change(model);
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(tools::ModelEncode(model, bytes, error)) << error;
    return bytes;
}

TEST(ValidateCraftShape, RefusesWhatACraftsStateAndTurretsCannotHold) {
    struct Row {
        const char* what;
        std::function<void(Model&)> change;
        const char* reason;  // nullptr: accepted
    };
    // Pads the part list to n with plain parts that draw mesh 1; the rows use 39 and 40 to bracket
    // the craft part limit.
    const auto plainParts = [](size_t n) {
        return [n](Model& m) {
            ModelPart plain;
            plain.lods = {ModelLod{0, 1}};
            m.parts.resize(n, plain);
        };
    };
    // A null reason means the craft validator must accept. A parameter of 0xFF is accepted as no
    // muzzle, while 8 and 200 lie past the turret's 8 vertices.
    const std::vector<Row> rows = {
        {"the last vertex of the turret", [](Model&) {}, nullptr},
        {"no muzzle vertex", [](Model& m) { m.parts[1].hardpoints[1].parameter = 0xFF; }, nullptr},
        {"vertex 8 of 8", [](Model& m) { m.parts[1].hardpoints[1].parameter = 8; }, "muzzle vertex"},
        {"vertex 200", [](Model& m) { m.parts[1].hardpoints[1].parameter = 200; }, "muzzle vertex"},
        {"a turret whose first mesh is a line set",
         [](Model& m) { m.parts[1].lods = {ModelLod{0, 2}}; },
         "muzzle vertex"},
        {"a turret of kind 4", [](Model& m) { m.parts[1].kind = 4; m.parts[1].hardpoints[1].parameter = 9; }, "muzzle vertex"},
        {"the muzzle hardpoint on the next part",
         [](Model& m) {
             // The muzzle hardpoint moves to part 2, so part 1's mount finds no later hardpoint of
             // its code on the same part and is refused.
             m.parts[1].hardpoints.pop_back();
             m.parts[2].hardpoints = {{1, 0, 0, 0, 8}};
         },
         "muzzle vertex"},
        {"a mount on a plain part takes no muzzle",
         [](Model& m) { m.parts[0].hardpoints = {{1, 0, 0, 0, 200}, {1, 0, 0, 0, 200}}; },
         nullptr},
        {"another code between mount and muzzle",
         [](Model& m) { m.parts[1].hardpoints = {{1, 0, 0, 0}, {2, 0, 0, 0, 200}, {1, 0, 0, 0, 7}}; },
         nullptr},
        {"39 parts", plainParts(39), nullptr},
        {"40 parts", plainParts(40), "40 or more parts"},
    };
    for (const Row& r : rows) {
        const Bytes bytes = CraftShape(r.change);
        // Each variant must pass the general validator first, so any refusal below comes from the
        // craft-only rules.
        ASSERT_TRUE(ValidateShape(bytes.data(), bytes.size()).ok) << r.what << ": any shape may hold it";
        const ShapeCheck check = ValidateCraftShape(bytes.data(), bytes.size());
        if (r.reason == nullptr) {
            EXPECT_TRUE(check.ok) << r.what << ": " << check.reason;
        } else {
            EXPECT_FALSE(check.ok) << r.what;
            EXPECT_NE(std::string(check.reason).find(r.reason), std::string::npos) << r.what << ": " << check.reason;
            // A craft refusal must point strictly inside the buffer.
            EXPECT_LT(check.at, bytes.size()) << r.what;
        }
    }
    // A shape any reader refuses is refused for a craft too.
    Bytes broken = CraftShape([](Model&) {});
    // Header byte 28 is the part count. A count of zero makes the general validator refuse, and
    // the craft check must refuse as well.
    broken[2 + 28] = 0;
    EXPECT_FALSE(ValidateCraftShape(broken.data(), broken.size()).ok);
}

}  // namespace
