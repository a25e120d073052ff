// Shapes: the current shape, part records, the choice of a mesh by level of
// detail and the resolution of vertex back-references.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/render/model_fixture.h"

namespace {

using tools::Model;
using tools::ModelLod;
using tools::ModelMesh;
using tools::ModelPart;

// A level-of-detail list and stub meshes laid out as in a shape: each mesh is
// its type and, in its fifth byte, its face count.
struct LodFixture {
    struct Level {
        int32_t depth;
        uint8_t type;
        uint8_t faces;
    };
    std::vector<uint8_t> bytes;
    size_t meshAt[8] = {};

    explicit LodFixture(const std::vector<Level>& levels) {
        bytes.resize(kLodEntrySize * levels.size());
        for (size_t l = 0; l < levels.size(); ++l) {
            const size_t entry = kLodEntrySize * l;
            const uint32_t depth = static_cast<uint32_t>(levels[l].depth);
            for (int b = 0; b < 4; ++b) bytes[entry + b] = static_cast<uint8_t>(depth >> (8 * b));
            meshAt[l] = bytes.size();
            PutShapeU16(bytes.data() + entry + 4, static_cast<uint16_t>(bytes.size() - entry));
            bytes.insert(bytes.end(), {levels[l].type, 0, 0, 0, levels[l].faces});
        }
    }
    // The level whose mesh SelectLod answers.
    int Choose(int32_t depth) {
        const uint8_t* mesh = SelectLod(bytes.data(), depth);
        for (int l = 0; l < 8; ++l)
            if (bytes.data() + meshAt[l] == mesh) return l;
        return -1;
    }
};

class SelectLod : public ProgramStateTest {};

TEST_F(SelectLod, ChoosesByDepthAndDetailSetting) {
    // Level 0: 16 faces to 1000; 1: a line set to 5000; 2: 17 faces to 8000;
    // 3: 3 faces beyond.
    LodFixture list({{1000, kMeshFlatOriented, 16}, {5000, kMeshLinesOriented, 0}, {8000, kMeshFlatOriented, 17},
                     {kLodLastDepth, kMeshFlatOriented, 3}});
    struct Row {
        const char* what;
        uint16_t mode;
        uint16_t bias;
        int32_t depth;
        int level;
    };
    const Row rows[] = {
        {"normal: behind the camera", 0, 16, -5, 0},
        {"normal: at a level's depth", 0, 16, 1000, 0},
        {"normal: just past it", 0, 16, 1001, 1},
        {"normal: the last level", 0, 16, 8001, 3},
        {"normal: the greatest depth", 0, 16, 0x7FFFFFFF, 3},
        {"coarse: as many faces as the bias is kept", 1, 16, 1000, 0},
        {"coarse: a line set steps to the next level", 1, 16, 3000, 2},
        {"coarse: one face more than the bias steps on", 1, 16, 6000, 3},
        {"coarse: the last level never steps", 1, 16, 9000, 3},
        {"coarse: one step only, even onto a line set", 1, 8, 500, 1},
        {"coarse: any other mode word is coarse", 2, 16, 3000, 2},
        {"fine: 10000 chooses as 5000", 0xFFFF, 16, 10000, 1},
        {"fine: 2001 chooses as 1000", 0xFFFF, 16, 2001, 0},
        {"fine: no coarse step", 0xFFFF, 8, 12000, 2},
        {"fine: halving rounds down", 0xFFFF, 16, -1, 0},
    };
    for (const Row& row : rows) {
        DetailMode = row.mode;
        DetailBias = row.bias;
        EXPECT_EQ(list.Choose(row.depth), row.level) << row.what;
        EXPECT_EQ(DetailBias, row.bias) << row.what;
    }
}

TEST_F(SelectLod, ASingleEntryListAlwaysYieldsItsMesh) {
    LodFixture lines({{kLodLastDepth, kMeshLinesOriented, 0}});
    LodFixture faces({{kLodLastDepth, kMeshFlatOriented, 200}});
    for (uint16_t mode : {uint16_t{0}, uint16_t{1}, uint16_t{0xFFFF}}) {
        DetailMode = mode;
        DetailBias = 8;
        for (int32_t depth : {INT32_MIN, 0, 4096, INT32_MAX}) {
            EXPECT_EQ(lines.Choose(depth), 0) << mode << " " << depth;
            EXPECT_EQ(faces.Choose(depth), 0) << mode << " " << depth;
        }
    }
}

// A mesh of `faces` boxes' faces (6 each), so that its face count is known.
ModelMesh Boxes(int boxes) {
    ModelMesh mesh;
    mesh.type = kMeshFlatOriented;
    for (int b = 0; b < boxes; ++b) {
        const ModelMesh box = tools::BoxMesh({int16_t(b * 100), 0, 0}, {int16_t(b * 100 + 50), 50, 50},
                                             kMeshFlatOriented, 3);
        const auto base = static_cast<uint8_t>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), box.vertices.begin(), box.vertices.end());
        for (auto face : box.faces) {
            for (uint8_t& c : face.corners) c = static_cast<uint8_t>(c + base);
            mesh.faces.push_back(face);
        }
    }
    return mesh;
}

// Part 0: centre (0, -2000, 0), no group. Part 1: group 3 with the group
// centre (0, 4000, 0). Both: 12 faces to 3000, 6 faces beyond.
Model TwoPartModel() {
    Model model;
    model.size = 400;
    model.meshes = {Boxes(2), Boxes(1)};
    ModelPart near;
    near.centre = tools::ModelPoint{0, -2000, 0};
    near.lods = {ModelLod{3000, 0}, ModelLod{0, 1}};
    ModelPart grouped = near;
    grouped.centre = tools::ModelPoint{0, 100, 0};
    grouped.group = 3;
    grouped.groupCentre = {0, 4000, 0};
    model.parts = {near, grouped};
    return model;
}

TEST_F(ModelTest, SelectPartLodCorrectsTheDepthByTheCentreAlongTheView) {
    const XHandle h = Load(1, Encode(TwoPartModel()));
    ASSERT_TRUE(SelectShape(1));
    DetailMode = 0;
    // The model's rear axis points along the view: a centre at y = -2000 lies
    // 1000 world units nearer, the group centre at 4000 about 2000 farther
    // (the products round down).
    ObjectToCamera[1][2] = 32767;
    uint8_t* shape = Data(h);
    const uint8_t* part0 = ShapePartRecord(shape, 0);
    const uint8_t* part1 = ShapePartRecord(shape, 1);
    EXPECT_EQ(PartDepthOffset(part0), -1000);
    EXPECT_EQ(PartDepthOffset(part1), 1999);
    const auto faces = [](const uint8_t* mesh) { return mesh[4]; };
    EXPECT_EQ(faces(SelectPartLod(part0, 4000)), 12);  // 3000
    EXPECT_EQ(faces(SelectPartLod(part0, 4001)), 6);
    EXPECT_EQ(faces(SelectPartLod(part1, 1001)), 12);  // 3000
    EXPECT_EQ(faces(SelectPartLod(part1, 1002)), 6);
    // In the coarse mode a grouped part chooses with a bias of 4: its 12
    // faces step on; the ungrouped part keeps the bias of 16.
    DetailMode = 1;
    DetailBias = 16;
    EXPECT_EQ(faces(SelectPartLod(part0, 0)), 12);
    EXPECT_EQ(faces(SelectPartLod(part1, 0)), 6);
    EXPECT_EQ(DetailBias, 16);
}

TEST_F(ModelTest, SelectShapeMakesPartZeroCurrentAndNamesNothingWithoutAHandle) {
    EXPECT_FALSE(SelectShape(1));
    EXPECT_EQ(CurrentShape.address, nullptr);
    EXPECT_FALSE(SelectShape(ObjectTypeCount));
    const XHandle h = Load(5, Encode(TwoPartModel()));
    CurrentShape.part = 7;
    ASSERT_TRUE(SelectShape(5));
    uint8_t* shape = Data(h);
    EXPECT_EQ(CurrentShape.address, shape);
    EXPECT_EQ(CurrentShape.header, shape + 2);
    EXPECT_EQ(CurrentShape.parts, shape + 2 + 32 + 6);
    EXPECT_EQ(CurrentShape.part, 0);
    EXPECT_EQ(CurrentPartCount(), 2);
    EXPECT_EQ(XMemLockCount, 0);
    // The part's level-of-detail list; a part past the count names none.
    uint8_t* list = SelectShapePart(shape, 1);
    EXPECT_EQ(CurrentShape.part, 1);
    EXPECT_EQ(list, ShapePartRecord(shape, 1) + ShapeU16(ShapePartRecord(shape, 1) + 44));
    EXPECT_EQ(ShapeI32(list), 3000);
    EXPECT_EQ(SelectShapePart(shape, 2), nullptr);
    EXPECT_EQ(CurrentShape.part, 1);
}

TEST_F(ModelTest, BackReferencesResolveOnceInPlace) {
    Model model;
    ModelMesh mesh = tools::BoxMesh({-10, -20, -30}, {10, 20, 30}, kMeshFlatOriented, 2);
    mesh.backReferences = true;
    model.meshes = {mesh};
    ModelPart part;
    part.lods = {ModelLod{}};
    model.parts = {part};
    const std::vector<uint8_t> bytes = Encode(model);
    std::vector<uint8_t> data = bytes;
    uint8_t* m = ShapePartRecord(data.data(), 0);
    m += ShapeU16(m + 44);
    m += ShapeU16(m + 4);
    const MeshLayout layout = PolygonMeshLayout(m);
    ASSERT_EQ(m[1], 1);
    // Vertices 0 (-10, -20, -30), 1 (10, -20, -30), 2 (-10, 20, -30): the x
    // of vertex 2 repeats vertex 0's (two places back), its z vertex 1's.
    const uint8_t* v2 = m + layout.vertices + 12;
    EXPECT_EQ(ShapeU16(v2), 0x7F04);
    EXPECT_EQ(ShapeU16(v2 + 4), 0x7F02);
    ResolveMeshBackReferences(m);
    EXPECT_EQ(m[1], 0);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const uint8_t* v = m + layout.vertices + 6 * i;
        EXPECT_EQ(ShapeI16(v), mesh.vertices[i].x) << i;
        EXPECT_EQ(ShapeI16(v + 2), mesh.vertices[i].y) << i;
        EXPECT_EQ(ShapeI16(v + 4), mesh.vertices[i].z) << i;
    }
    // A second call finds the flag clear and changes nothing.
    const std::vector<uint8_t> once = data;
    ResolveMeshBackReferences(m);
    EXPECT_EQ(data, once);
}

}  // namespace
