// The model renderer through the span renderer: visibility and the per-frame
// limits, face lighting and colour schemes, highlights, point lights, part
// order, components, markings, wide lines, projectiles and streaks, the
// ordering of two objects, and byte-exact captures of the demo craft.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/front/preview.h"
#include "game/render/vesa.h"
#include "tests/render/modeldraw_fixture.h"

namespace {

using tools::Model;
using tools::ModelLod;
using tools::ModelMesh;
using tools::ModelPart;

// A model of one part with one mesh.
Model OneMesh(const ModelMesh& mesh, uint16_t size = 400) {
    Model model;
    model.size = size;
    model.meshes = {mesh};
    ModelPart part;
    part.lods = {ModelLod{}};
    model.parts = {part};
    return model;
}

// A box whose faces are, in order, -x, +x, -y, +y, -z, +z (BoxMesh).
constexpr uint8_t kTop = 5;
constexpr uint8_t kRear = 3;  // +y: the model's rear

ModelMesh Cube(int16_t h, uint8_t colour) { return tools::BoxMesh({int16_t(-h), int16_t(-h), int16_t(-h)}, {h, h, h}, kMeshFlatOriented, colour); }

// Only face k of a box.
ModelMesh BoxFace(int16_t h, uint8_t colour, uint8_t k, bool twoSided) {
    ModelMesh mesh = Cube(h, colour);
    tools::ModelFace face = mesh.faces[k];
    face.twoSided = twoSided;
    mesh.faces = {face};
    return mesh;
}

class ModelRenderTest : public ModelDrawTest {
public:
    void SetUp() override {
        ModelDrawTest::SetUp();
        FlightView();
    }

    // Face number -> colour byte of object number n's record.
    static std::map<int, int> RecordColours(int n) {
        std::map<int, int> colours;
        const uint8_t* r = FaceOrderRecord(n);
        if (r == nullptr) return colours;
        const int faces = ShapeU16(r + kFaceOrderCountOffset);
        for (int d = 1; d <= faces; ++d) {
            const uint8_t* pair = r + kFaceOrderPairOffset + 2 * d;
            if (pair[0] != 0) colours[pair[1]] = pair[0];
        }
        return colours;
    }
    // Meshes drawn in the last frame.
    static int Meshes() { return ObjectCounter - 1; }

    // A camera above the origin looking straight down.
    static void CameraAbove(int32_t height) { Camera({0, 0, height}, 0, 0x8000); }
    // A camera behind the origin (world -y) looking along +y: it sees the
    // model's rear (+y) of a craft at heading 0.
    static void CameraBehind(int32_t distance) { Camera({0, -distance, 0}); }
};

// ------------------------------------------------------------------ visibility and limits

TEST_F(ModelRenderTest, AnObjectAtItsShapesMaximumDepthIsNotDrawn) {
    Model model = OneMesh(Cube(100, 3));
    model.maxDepth = 5000;
    LoadModel(1, model);
    CameraBehind(4000);
    Place(0, 1, {0, 0, 0});
    for (const auto& [depth, meshes] : std::vector<std::pair<int32_t, int>>{{4999, 1}, {5000, 0}, {5001, 0}}) {
        Frame([&, d = depth] {
            Prepare(0);
            ObjectViewPos[2] = d;
            DrawObject(0);
        });
        EXPECT_EQ(Meshes(), meshes) << depth;
    }
}

TEST_F(ModelRenderTest, TypesWithoutAShapeAndFreeSlotsDrawNothing) {
    CameraBehind(2000);
    Place(0, 1, {0, 0, 0});  // type 1 has no shape handle here
    const std::vector<uint8_t> px = Draw({0});
    EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](uint8_t c) { return c == 251; }));
    EXPECT_EQ(Meshes(), 0);
    Frame([] { DrawObject(200); });
    EXPECT_EQ(Meshes(), 0);
}

// A flat grid of quads facing the model's rear: (columns + 1) x (rows + 1)
// vertices.
ModelMesh Grid(int columns, int rows) {
    ModelMesh mesh;
    mesh.type = kMeshFlatOriented;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) mesh.vertices.push_back({int16_t(c * 20 - 90), 0, int16_t(r * 20 - 90)});
    const auto at = [&](int c, int r) { return uint8_t(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            tools::ModelFace f;
            f.corners = {at(c, r), at(c, r + 1), at(c + 1, r + 1), at(c + 1, r)};
            f.colour = 3;
            mesh.faces.push_back(f);
        }
    return mesh;
}

TEST_F(ModelRenderTest, AMeshOf128EdgesTakesTwoObjectNumbers) {
    // 8 x 8 quads: 144 edges; 8 x 7 quads: 127 edges.
    LoadModel(1, OneMesh(Grid(8, 8)));
    LoadModel(2, OneMesh(Grid(8, 7)));
    CameraBehind(1500);
    Place(0, 1, {0, 0, 0});
    Draw({0});
    EXPECT_EQ(ObjectCounter, 3);
    EXPECT_EQ(FaceOrderOffsets[2], FaceOrderOffsets[1]);
    Place(0, 2, {0, 0, 0});
    Draw({0});
    EXPECT_EQ(ObjectCounter, 2);
}

TEST_F(ModelRenderTest, FrameLimitsStopFurtherMeshes) {
    LoadModel(1, OneMesh(Cube(50, 3)));
    CameraBehind(1500);
    Place(0, 1, {0, 0, 0});
    // The 127th object number is never given; later meshes are not drawn
    // either.
    Frame([] {
        ObjectCounter = 126;
        for (int k = 0; k < 3; ++k) {
            Prepare(0);
            DrawObject(0);
        }
    });
    EXPECT_EQ(ObjectCounter, 127);
    // The face-order buffer holds 0xC000 bytes: records of a box take 596.
    Frame([] {
        for (int k = 0; k < 100; ++k) {
            Prepare(0);
            DrawObject(0);
        }
    });
    EXPECT_EQ(Meshes(), 0xC000 / 596);
    EXPECT_LE(FaceOrderUsed, 0xC000);
}

// ------------------------------------------------------------------ lighting

TEST_F(ModelRenderTest, FlatFacesTakeTheRampEntryOfTheirLight) {
    LoadModel(1, OneMesh(Cube(100, 2)));
    CameraAbove(1500);
    Place(0, 1, {0, 0, 0});
    struct Row {
        const char* what;
        int32_t sun[3];
        int level;
    };
    const Row rows[] = {
        {"straight down onto the top", {0, 0, -32767}, 15},
        {"from below", {0, 0, 32767}, 0},
        {"along the face", {32767, 0, 0}, 0},
        {"at 45 degrees", {0, 23170, -23170}, 11},
    };
    for (const Row& row : rows) {
        for (int k = 0; k < 3; ++k) SunVector[k] = row.sun[k];
        Draw({0});
        EXPECT_EQ(RecordColours(1)[kTop], ShadeRampEntry(2, row.level)) << row.what;
    }
}

TEST_F(ModelRenderTest, ATwoSidedFaceSeenFromBehindIsLitWithTheReversedLight) {
    LoadModel(1, OneMesh(BoxFace(100, 2, kRear, false)));
    LoadModel(2, OneMesh(BoxFace(100, 2, kRear, true)));
    for (int k = 0; k < 3; ++k) SunVector[k] = std::array<int32_t, 3>{0, -20000, -12000}[size_t(k)];
    Camera({0, 1500, 0}, 0x8000);  // in front of the nose: the rear face looks away
    Place(0, 1, {0, 0, 0});
    Draw({0});
    EXPECT_EQ(Meshes(), 0);  // one-sided: not drawn
    Place(0, 2, {0, 0, 0});
    Draw({0});
    ASSERT_EQ(Meshes(), 1);
    const int fromBehind = RecordColours(1)[0];
    // Seen from the rear with the sun reversed, the same face shows the
    // same colour.
    for (int32_t& v : SunVector) v = -v;
    CameraBehind(1500);
    Draw({0});
    EXPECT_EQ(RecordColours(1)[0], fromBehind);
    EXPECT_NE(fromBehind, ShadeRampEntry(2, 0));
}

TEST_F(ModelRenderTest, ColourSchemesReplaceBand13ForOneObject) {
    LoadModel(1, OneMesh(Cube(100, 13)));
    CameraAbove(1500);
    for (int k = 0; k < 3; ++k) SunVector[k] = std::array<int32_t, 3>{0, 0, -32767}[size_t(k)];
    const uint8_t band13 = ShadeRamps[12 * 16];
    const uint8_t band14 = ShadeRamps[13 * 16];
    const uint8_t band15 = ShadeRamps[14 * 16];
    for (const auto& [scheme, expected] : std::vector<std::pair<uint8_t, uint8_t>>{{0, band14}, {1, band13}, {2, band15}}) {
        Place(0, 1, {0, 0, 0}).colourScheme = scheme;
        Draw({0});
        EXPECT_EQ(RecordColours(1)[kTop], expected) << int(scheme);
        // After the object band 13 holds scheme 0 again.
        EXPECT_EQ(ShadeRamps[12 * 16], band14) << int(scheme);
    }
}

TEST_F(ModelRenderTest, HighlightedObjectsTakeTheBandOfTheirGroupAndState) {
    LoadModel(1, OneMesh(Cube(100, 5)));  // code 5: highlight group 1
    CameraAbove(1500);
    for (int k = 0; k < 3; ++k) SunVector[k] = std::array<int32_t, 3>{0, 0, -32767}[size_t(k)];
    Place(0, 1, {0, 0, 0});
    struct Row {
        const char* what;
        uint16_t highlight;
        uint16_t beam;
        uint16_t component;
        uint8_t band;
    };
    const Row rows[] = {
        {"not highlighted", 7, 0xFFFF, 0xFFFF, 5},
        {"highlighted", 0, 0xFFFF, 0xFFFF, 25},
        {"the beam's target", 7, 0, 0xFFFF, 41},
        {"its targeted component", 0, 0xFFFF, 0, 44},
        {"a component named for any object", 0x0200, 0xFFFF, 0, 44},
    };
    for (const Row& row : rows) {
        HighlightId = row.highlight;
        BeamTarget = row.beam;
        HighlightComponent = row.component;
        Draw({0});
        EXPECT_EQ(RecordColours(1)[kTop], ShadeRampEntry(row.band, 15)) << row.what;
        EXPECT_EQ(HighlightId, row.highlight) << row.what;
    }
}

TEST_F(ModelRenderTest, VertexLitFacesCarryTheirBandAndLightWords) {
    ModelMesh cube = Cube(100, 5);
    for (auto& f : cube.faces) f.vertexLit = true;
    ModelMesh flat = cube;
    for (auto& f : flat.faces) f.colour = 0x80 | 5;
    LoadModel(1, OneMesh(cube));
    LoadModel(2, OneMesh(flat));
    CameraAbove(1500);
    for (int k = 0; k < 3; ++k) SunVector[k] = std::array<int32_t, 3>{0, 0, -32767}[size_t(k)];
    Place(0, 1, {0, 0, 0});
    // The top face's corners are vertexes 4..7 (z = +100).
    Draw({0});
    EXPECT_EQ(RecordColours(1)[kTop], 5);  // shaded per pixel by the span renderer
    const int32_t sunOnly = MeshWork.light[4];
    EXPECT_GT(sunOnly, 0);
    EXPECT_LT(sunOnly, 0x7FFF);
    // Bit 7: a flat colour, the light words still made.
    Place(0, 2, {0, 0, 0});
    Draw({0});
    EXPECT_GE(RecordColours(1)[kTop], 64);
    EXPECT_EQ(MeshWork.light[4], sunOnly);
    // Per-vertex lighting switched off: flat, no light words.
    VertexLightingSwitch = 0;
    Place(0, 1, {0, 0, 0});
    Draw({0});
    EXPECT_GE(RecordColours(1)[kTop], 64);
    EXPECT_EQ(MeshWork.light[4], -1);
    VertexLightingSwitch = kVertexLightingOn;
    // A point light on vertex 4 saturates it and brightens its neighbour;
    // one out of its reach changes nothing.
    PointLights[0] = {-100, -100, 100, 16};
    PointLightCount = 1;
    Draw({0});
    EXPECT_EQ(MeshWork.light[4], 0x7FFF);
    const int32_t lit5 = MeshWork.light[5];
    PointLights[0] = {-100 + 16 * 128 + 1, -100, 100, 16};
    Draw({0});
    EXPECT_EQ(MeshWork.light[4], sunOnly);
    EXPECT_GT(lit5, MeshWork.light[5]);
    // Eight lights at once stay within the light word's range.
    for (int j = 0; j < kPointLightCount; ++j) PointLights[j] = {100 + 40 * j, -100, 140, 480};
    PointLightCount = kPointLightCount;
    Draw({0});
    for (int v = 0; v < 8; ++v) EXPECT_LE(MeshWork.light[v], 0x7FFF) << v;
    PointLightCount = 0;
}

// ------------------------------------------------------------------ parts

// Three boxes along the model's y axis: part 0 at the nose, 2 at the rear.
Model Row3() {
    Model model;
    model.size = 800;
    model.meshes = {tools::BoxMesh({-50, -350, -50}, {50, -250, 50}, kMeshFlatOriented, 2),
                    tools::BoxMesh({-50, -50, -50}, {50, 50, 50}, kMeshFlatOriented, 3),
                    tools::BoxMesh({-50, 250, -50}, {50, 350, 50}, kMeshFlatOriented, 4)};
    for (size_t k = 0; k < 3; ++k) {
        ModelPart part;
        part.lods = {ModelLod{0, k}};
        model.parts.push_back(part);
    }
    return model;
}

TEST_F(ModelRenderTest, PartsAreOrderedFrontToBackFromTheCamerasSide) {
    LoadModel(1, Row3());
    Place(0, 1, {0, 0, 0});
    CameraBehind(3000);  // sees the rear first
    Draw({0});
    EXPECT_EQ(std::vector<int>(PartList, PartList + PartListCount), (std::vector<int>{2, 1, 0}));
    Camera({0, 3000, 0}, 0x8000);  // ahead of the nose
    Draw({0});
    EXPECT_EQ(std::vector<int>(PartList, PartList + PartListCount), (std::vector<int>{0, 1, 2}));
    // The same turned round: the tree follows the object's attitude.
    Place(0, 1, {0, 0, 0}, 0x8000);
    Draw({0});
    EXPECT_EQ(std::vector<int>(PartList, PartList + PartListCount), (std::vector<int>{2, 1, 0}));
}

TEST_F(ModelRenderTest, PartsBeyondTheirDepthAndSingleLevelGroupsInTheCoarseModeAreLeftOut) {
    Model model;
    model.size = 800;
    model.meshes = {Cube(50, 2), Cube(60, 3)};
    ModelPart near;
    near.maxDepth = 4000;
    near.lods = {ModelLod{0, 0}};
    ModelPart grouped;
    grouped.group = 2;
    grouped.lods = {ModelLod{0, 1}};
    ModelPart far;
    far.maxDepth = 10000;
    far.lods = {ModelLod{0, 0}};
    model.parts = {near, grouped, far};
    LoadModel(1, model);
    Place(0, 1, {0, 0, 0});
    CameraBehind(6000);
    struct Row {
        const char* what;
        uint16_t mode;
        std::vector<int> parts;
    };
    const Row rows[] = {
        {"normal", 0, {1, 2}},
        {"fine: depths halved", 0xFFFF, {0, 1, 2}},
        {"coarse: the grouped single level is skipped", 1, {2}},
    };
    for (const Row& row : rows) {
        DetailMode = row.mode;
        Draw({0});
        std::vector<int> got(PartList, PartList + PartListCount);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, row.parts) << row.what;
    }
}

TEST_F(ModelRenderTest, RemovedComponentsAreLeftOutAndTurnedOnesTurn) {
    LoadDemo(45);  // the carrier: turrets are parts 1..
    Camera({0, 12000, 8000}, 0x8000, 0x5400);
    Place(0, 45, {0, 0, 0});
    const std::vector<uint8_t> whole = Draw({0});
    const int meshes = Meshes();
    CraftStates[0].componentState[1] = 2;
    const std::vector<uint8_t> without = Draw({0});
    EXPECT_EQ(Meshes(), meshes - 1);
    EXPECT_NE(without, whole);
    CraftStates[0].componentState[1] = 0;
    CraftStates[0].componentTurn[1] = 0x40;
    const std::vector<uint8_t> turned = Draw({0});
    EXPECT_EQ(Meshes(), meshes);
    EXPECT_NE(turned, whole);
    CraftStates[0].componentTurn[1] = 0;
    EXPECT_EQ(Draw({0}), whole);
}

// ------------------------------------------------------------------ markings

TEST_F(ModelRenderTest, MarkingsFollowTheirSwitchAndTheSideOfType17) {
    LoadDemo(17);
    Camera({-900, -700, 600}, 0x2500, 0x5000);
    Place(0, 17, {0, 0, 0});
    Draw({0});
    const uint16_t all = MarkingsCounter;
    EXPECT_GT(all, 0);
    int written = 0;
    for (uint16_t m = 1; m <= all; ++m) {
        if (MarkingOffsets[m] < 0) continue;  // its face was not drawn
        ++written;
        const uint8_t* record = SpanWorkBuffer + MarkingOffsets[m];
        EXPECT_GE(record[0], 1) << m;
        EXPECT_LT(record[0], ObjectCounter) << m;
        EXPECT_NE(record[2], 0) << m;  // the first layer's colour
    }
    EXPECT_GT(written, 0);
    // The fin (kind 2 of type 17) shows its marking only on the player's
    // side, whatever the switch says.
    ObjectTable[0].iff = 1;
    Draw({0});
    EXPECT_EQ(MarkingsCounter, all - 1);
    MarkingsSwitch = 0;
    Draw({0});
    EXPECT_EQ(MarkingsCounter, 0);
    ObjectTable[0].iff = 0;
    Draw({0});
    EXPECT_EQ(MarkingsCounter, 1);
}

// ------------------------------------------------------------------ lines

class LinePixelWidthTest : public ProgramStateTest {};

TEST_F(LinePixelWidthTest, ScalesByTheAverageDepthOfTheEnds) {
    struct Row {
        int16_t width;
        int32_t a;
        int32_t b;
        int32_t factor;
        int32_t pixels;
    };
    const Row rows[] = {
        {20, 100, 100, 1, 21},   // average depth below 256: unscaled, plus 1
        {20, 256, 256, 1, 21},
        {20, 1024, 1024, 1, 6},
        {20, 1024, 1024, 2, 11},  // 640x480 doubles the width
        {20, -50, 600, 1, 21},    // an end behind the camera counts at depth 1
        {4, 100000, 100000, 1, 1},
        {30000, 0, 0, 2, 1},      // a 16-bit product that wraps negative: 1
    };
    for (const Row& row : rows) {
        FlightProjection.pixelScale = row.factor;
        EXPECT_EQ(LinePixelWidth(row.width, row.a, row.b), row.pixels) << row.width << " " << row.a << " " << row.b;
    }
}

TEST_F(ModelRenderTest, WideLinesAreBandsAcrossTheirDirection) {
    const auto line = [&](ScreenPoint a, ScreenPoint b, int32_t w) {
        Frame([&] {
            const uint16_t n = StandaloneCounter;
            StandaloneSurfaces[n] = StandaloneSurface{90, 0, 0, 0, 0, kBehindEveryObjectPolygon};
            EdgeWalk = {n + 128, 0, 0};
            SubmitWideLine(a, b, w, 0, 0, false);
        });
        return ViewPixels();
    };
    Painter flat(320, 189, 251);
    flat.Rect(10, 47, 100, 52, 90);  // 3 rows above the centre line, 5 in all
    EXPECT_EQ(FirstDifference(line({10, 50}, {100, 50}, 5), flat.model), "equal");
    Painter steep(320, 189, 251);
    steep.Rect(48, 10, 52, 100, 90);  // 2 columns left of it, 4 in all
    EXPECT_EQ(FirstDifference(line({50, 100}, {50, 10}, 4), steep.model), "equal");
    // Off the view, or the 111th surface: nothing, and no number taken.
    Frame([] {
        SubmitWideLine({-100, 50}, {-20, 50}, 5, 0, 0, false);
        EXPECT_EQ(StandaloneCounter, 1);
        StandaloneCounter = kStandaloneLimit;
        SubmitWideLine({10, 50}, {100, 50}, 5, 0, 0, false);
        EXPECT_EQ(StandaloneCounter, kStandaloneLimit);
    });
    EXPECT_EQ(SpanStats.edges, 0);
}

// The built-in projectile lists: per level, the line widths and colours.
TEST(BuiltInProjectileList, LevelsOfBoltsAndWarheads) {
    struct Row {
        uint16_t type;
        int level;
        std::vector<int> widths;
        std::vector<int> colours;
    };
    const Row rows[] = {
        {137, 0, {20, 16, 12, 8, 4}, {197, 196, 195, 194, 193}},
        {137, 1, {20, 12, 4}, {197, 195, 193}},
        {137, 2, {12}, {195}},
        {138, 0, {30, 24, 18, 12, 6}, {197, 196, 195, 194, 193}},
        {146, 2, {18}, {190}},  // shares 140's list
        {141, 1, {20, 12, 4}, {203, 201, 199}},
        {143, 0, {10, 6, 2, 24, 16, 12, 6}, {203, 202, 201, 200, 199, 199, 199}},
        {149, 1, {10, 6, 18, 10}, {194, 196, 193, 193}},  // 144's list
        {151, 0, {10, 6, 2, 24, 16, 12, 6}, {194, 193, 206, 205, 204, 204, 204}},
        {151, 2, {6}, {206}},
        {154, 2, {6}, {211}},  // 152's list
    };
    for (const Row& row : rows) {
        uint8_t* list = BuiltInProjectileList(row.type);
        ASSERT_NE(list, nullptr) << row.type;
        const uint8_t* entry = list + 6 * row.level;
        EXPECT_EQ(ShapeI32(entry), row.level == 0 ? 4096 : row.level == 1 ? 16384 : 0x7FFFFFFF) << row.type;
        const uint8_t* mesh = entry + ShapeU16(entry + 4);
        EXPECT_EQ(mesh[0], kMeshLinesOriented);
        const uint8_t* lines = mesh + 4 + 6 * mesh[2];
        std::vector<int> widths;
        std::vector<int> colours;
        for (int i = 0; i < mesh[3]; ++i) {
            widths.push_back(ShapeI16(lines + 5 * i));
            colours.push_back(lines[5 * i + 4]);
        }
        EXPECT_EQ(widths, row.widths) << row.type << " level " << row.level;
        EXPECT_EQ(colours, row.colours) << row.type << " level " << row.level;
    }
    EXPECT_EQ(BuiltInProjectileList(150), nullptr);
    EXPECT_EQ(BuiltInProjectileList(136), nullptr);
}

TEST_F(ModelRenderTest, ProjectilesDrawALineEachAndStreaksTakeNoNumber) {
    // Looking along -x at a bolt that reaches from the slot 4096 units along
    // the world's -y (normal detail: the depths count as they are).
    DetailMode = 0;
    for (const auto& [distance, lines] : std::vector<std::pair<int32_t, int>>{{3000, 5}, {10000, 3}, {30000, 1}}) {
        Camera({distance, -2000, 0}, 0xC000);
        Place(40, 137, {0, 0, 0});
        Frame([&] {
            Prepare(40);
            DrawProjectile(40);
            EXPECT_EQ(StandaloneCounter, 1 + lines) << distance;
            EXPECT_EQ(StandaloneSurfaces[1].colour, lines == 1 ? 195 : 197) << distance;
            EXPECT_EQ(StandaloneSurfaces[1].ownerId, 40);
        });
    }
    // The model warhead is drawn from its shape's first part.
    LoadDemo(150);
    Camera({3000, 0, 0}, 0xC000);
    Place(41, 150, {0, 0, 0});
    Frame([] {
        Prepare(41);
        DrawProjectile(41);
    });
    EXPECT_EQ(Meshes(), 1);
    // A streak: one line of colour 252 + (n & 3); the counter is put back.
    Camera({0, -2000, 0});
    Frame([] {
        ObjectViewPos[0] = 200;
        ObjectViewPos[1] = 0;
        ObjectViewPos[2] = 800;
        ObjectWorldOffset[1] = 800;
        DrawHyperStreak(6);
        EXPECT_EQ(StandaloneCounter, 1);
        EXPECT_EQ(StandaloneSurfaces[1].colour, 254);
        EXPECT_EQ(CurrentObjectId, 0x3806);
    });
    EXPECT_GT(SpanStats.edges, 0);
}

// ------------------------------------------------------------------ two objects

TEST_F(ModelRenderTest, CompareObjectSurfacesByClassCarryingAndFacePlanes) {
    LoadDemo(45);  // a carrier (P) ...
    LoadDemo(1);   // ... and a fighter (Q)
    Place(0, 45, {0, 0, 0});
    Place(1, 1, {0, 0, 2000});
    CraftStates[0].carriedObject = 0xFFFF;  // carrying nothing
    CraftStates[1].carriedObject = 0xFFFF;
    const auto compare = [](uint16_t idA, uint16_t idB, uint16_t faceA = 0, uint16_t partA = 0) {
        return CompareObjectSurfaces(faceA, 10, idA, partA, 0, 20, idB, 0);
    };
    // Classes that every object covers.
    EXPECT_EQ(compare(0x3805, 1), 20);
    EXPECT_EQ(compare(0, 0x3000), 10);
    EXPECT_EQ(compare(0xA805, 1), 20);  // a large static object
    EXPECT_EQ(compare(0x1234, 1), 20);  // an id of no known class
    CraftPreviewOpen = 1;
    EXPECT_EQ(compare(0x3805, 1), 10);
    CraftPreviewOpen = 0;
    // Two objects that are not craft: the second.
    Place(40, 137, {0, 0, 0});
    Place(41, 137, {0, 0, 50});
    EXPECT_EQ(compare(40, 41), 20);
    // The carrier's deck: the fighter above it and the camera above it lie
    // on one side, so the fighter is in front; the camera below sees the
    // carrier.
    uint8_t* shape = nullptr;
    ASSERT_TRUE(SelectShape(45));
    shape = CurrentShape.address;
    Camera({0, -30000, 30000}, 0, 0x6000);
    uint8_t* mesh = SelectPartLod(ShapePartRecord(shape, 0), 40000);
    ResolveMeshBackReferences(mesh);
    const MeshLayout m = PolygonMeshLayout(mesh);
    int deck = 0;
    for (int k = 0; k < m.faceCount; ++k)
        if (ShapeI16(mesh + m.faces + 8 * k + 4) < ShapeI16(mesh + m.faces + 8 * deck + 4)) deck = k;
    EXPECT_EQ(compare(0, 1, uint16_t(deck)), 20);
    Camera({0, -30000, -30000}, 0, 0x2000);
    EXPECT_EQ(compare(0, 1, uint16_t(deck)), 10);
    // A face number past the mesh's faces counts as its last face.
    EXPECT_NO_FATAL_FAILURE(compare(0, 1, 255));
    // Docked: the fighter carried by the carrier, both craft types taking
    // their docking offsets from the shapes: by the camera's height over the
    // carrier's docking plane.
    CraftStates[0].carriedObject = 1;
    ASSERT_TRUE(SelectShape(1));
    CraftType[0].dockingOffsets[1] = int16_t(ShapeI16(CurrentShape.header + 26) / 2);
    ASSERT_TRUE(SelectShape(45));
    CraftType[44].dockingOffsets[3] = int16_t(ShapeI16(CurrentShape.header + 20) / 2);
    Place(1, 1, {0, 0, -2000});
    Camera({0, -30000, 30000}, 0, 0x6000);
    EXPECT_EQ(compare(0, 1), 10);
    Camera({0, -30000, -30000}, 0, 0x2000);
    EXPECT_EQ(compare(0, 1), 20);
    EXPECT_EQ(compare(1, 0), 10);  // the carrier is P whichever comes first
    // Between the deck and the docking plane: the deck's plane would put the
    // fighter in front; the docking plane puts the carrier there.
    Camera({0, -30000, -500});
    EXPECT_EQ(compare(0, 1), 10);
}

}  // namespace
