// The frame render: the camera choice (free, chase with its ring, cockpit),
// the visibility tests and their edges, the objects drawn by slot class and
// the dust limit, the streaks of hyperspace, the turning static objects, the
// explosion lights, and what a frame leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/orient.h"
#include "game/render/spanedge.h"
#include "game/render/trig.h"
#include "game/sim/ai.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/motion.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "tests/render/modeldraw_fixture.h"

namespace {

constexpr uint16_t kBlob = 1;        // a box model, radius set per test
constexpr uint16_t kViewer = 20;     // the slot the cockpit camera sits in
constexpr uint16_t kExplosion = 127;

class FrameTest : public ModelDrawTest {
public:
    void SetUp() override {
        ModelDrawTest::SetUp();
        FlightView();
        LoadModel(kBlob, BlobModel());
        ObjectType[kBlob].radius = 40;
        // The cockpit of a craft at the origin looking along +y.
        Place(kViewer, kBlob, {0, 0, 0});
        ::FlightView.viewObjectId = kViewer;
    }

    // A box of 200 model units (100 world units) every way.
    static tools::Model BlobModel() {
        tools::Model m;
        m.size = 400;
        m.meshes.push_back(tools::BoxMesh({-200, -200, -200}, {200, 200, 200}, 0x81, 5));
        tools::ModelPart part;
        part.lods = {tools::ModelLod{0x7FFFFFFF, 0}};
        m.parts.push_back(part);
        return m;
    }

    // One frame; the view's pixels.
    std::vector<uint8_t> DrawFrame() {
        Run([] { DrawFlightFrame(); });
        return ViewPixels();
    }

    // The camera of the frame alone.
    void Camera() {
        Run([] { PlaceFrameCamera(); });
    }

    // A camera whose axes are exact: side +x, down -z, forward +y, so that a
    // world offset (dx, dy, dz) lies at camera (dx, -dz) and depth dy.
    static void ExactCamera(WorldVec at) {
        const int32_t m[9] = {32768, 0, 0, 0, -32768, 0, 0, 0, 32768};
        std::copy(std::begin(m), std::end(m), CameraMatrix);
        ViewCameraPosition = at;
    }

    // The camera matrix SetupCamera builds for these angles.
    static std::vector<int32_t> MatrixFor(Angle16 roll, Angle16 pitch, Angle16 heading, Angle16 extra = 0) {
        SetupCamera(roll, pitch, heading, extra, 0, 0, nullptr);
        return {std::begin(CameraMatrix), std::end(CameraMatrix)};
    }
    static std::vector<int32_t> Matrix() { return {std::begin(CameraMatrix), std::end(CameraMatrix)}; }
};

size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// ------------------------------------------------------------------ visibility

TEST_F(FrameTest, VisibilityCountsTheBoundaryAsVisible) {
    // r = 100: visible while d + r >= 0, (d + r) >> 8 <= r and |x|, |y| <= d + 2r.
    struct Case {
        WorldVec offset;
        bool visible;
    };
    const Case cases[] = {
        {{0, 25755, 0}, true},   {{0, 25756, 0}, false},  // (s >> 8) = 100 and 101
        {{0, -100, 0}, true},    {{0, -101, 0}, false},   // s = 0 and -1
        {{1200, 1000, 0}, true}, {{1201, 1000, 0}, false}, {{-1201, 1000, 0}, false},
        {{0, 1000, 1200}, true}, {{0, 1000, -1201}, false},
    };
    const WorldVec camera{-70000, 3000, 512};
    for (const Case& c : cases) {
        ExactCamera(camera);
        ObjectTable[5].objectType = kBlob;
        ObjectTable[5].position = {camera.x + c.offset.x, camera.y + c.offset.y, camera.z + c.offset.z};
        EXPECT_EQ(IsSlotInView(5, 100), c.visible) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
        EXPECT_EQ(ObjectWorldOffset[1], c.offset.y);
        EXPECT_EQ(ObjectViewPos[2], c.offset.y);
    }
    // Points are in units of 256: (x, y, z) = (-2, 40, 1) against a camera
    // at (0, 0, 0) lies 10240 deep, 512 left and 256 up.
    ExactCamera({0, 0, 0});
    EXPECT_TRUE(IsPointInView(-2, 40, 1, 100));
    EXPECT_EQ(ObjectViewPos[0], -512);
    EXPECT_EQ(ObjectViewPos[1], -256);
    EXPECT_EQ(ObjectViewPos[2], 10240);
    EXPECT_FALSE(IsPointInView(0, -1, 0, 100));  // 256 behind
    EXPECT_FALSE(IsSlotInView(ObjectSlotCount, 0xFFFF));
}

// The craft test is strict where the projectile test is not: at depth
// exactly 256 r a craft is not drawn, a projectile is.
TEST_F(FrameTest, ACraftAt256RadiiIsNotDrawnAProjectileIs) {
    ObjectType[kBlob].radius = 4;
    const std::vector<uint8_t> empty = DrawFrame();
    int32_t atLimit = 0, justInside = 0;
    Camera();
    for (int32_t dy = 900; dy < 1200 && (atLimit == 0 || justInside == 0); ++dy) {
        const int32_t d = CameraSpaceZ(0, dy, 0);
        if (d == 1023 && justInside == 0) justInside = dy;
        if (d == 1024 && atLimit == 0) atLimit = dy;
    }
    ASSERT_NE(atLimit, 0);
    ASSERT_NE(justInside, 0);
    struct Case {
        int32_t dy;
        uint8_t slotClass;
        uint16_t slot;
        bool drawn;
    };
    for (const Case& c : {Case{atLimit, 0, 3, false}, Case{justInside, 0, 3, true}, Case{atLimit, 7, 50, true}}) {
        ObjectTable[3] = ObjectSlot{};
        ObjectTable[50] = ObjectSlot{};
        Place(c.slot, kBlob, {0, c.dy, 0}).slotClass = c.slotClass;
        const std::vector<uint8_t> picture = DrawFrame();
        EXPECT_EQ(Differing(picture, empty) > 0, c.drawn) << "depth " << c.dy << " class " << int(c.slotClass);
    }
}

// ------------------------------------------------------------------ cameras

TEST_F(FrameTest, TheChaseCameraLooksWithTheAttitudeOfFiveFramesAgo) {
    ::FlightView.externalView = 1;
    ::FlightView.chaseDistance = 100;
    ObjectType[kBlob].radius = 400;
    const ChaseAngles entered{0x100, 0x4000, 0x2000};
    ::FlightView.chaseRing.fill(entered);
    ::FlightView.chaseRingIndex = 57;  // the ring wraps during the flight
    std::vector<ChaseAngles> attitudes;
    for (int frame = 0; frame < 9; ++frame) {
        ObjectSlot& viewed = ObjectTable[kViewer];
        viewed.heading = static_cast<Angle16>(0x1000 * frame);
        viewed.pitch = static_cast<Angle16>(0x3000 + 0x100 * frame);
        viewed.roll = static_cast<Angle16>(0x40 * frame);
        attitudes.push_back({viewed.roll, viewed.pitch, viewed.heading});
        Camera();
        const std::vector<int32_t> got = Matrix();
        const ChaseAngles want = frame < 5 ? entered : attitudes[size_t(frame - 5)];
        EXPECT_EQ(got, MatrixFor(want.roll, want.pitch, want.heading)) << "frame " << frame;
    }
    EXPECT_EQ(::FlightView.chaseRingIndex, 6);
    EXPECT_EQ(::FlightView.chaseRing[57], attitudes[0]);
    EXPECT_EQ(::FlightView.chaseRing[59], attitudes[2]);
    EXPECT_EQ(::FlightView.chaseRing[0], attitudes[3]);
    EXPECT_EQ(::FlightView.chaseRing[5], attitudes[8]);

    // Backing off: along +y (m8 = 32765) by 100 -> 99 and by 4 x (100 x
    // 32765 >> 15) = 396 for the radius; in phases 4 and 6 from the origin.
    ::FlightView.chaseRing.fill(ChaseAngles{0, 0x4000, 0});
    ObjectTable[kViewer].position = {1000, 2000, 3000};
    Camera();
    EXPECT_EQ(ViewCameraPosition, (WorldVec{1000, 2000 - 99 - 396, 3000}));
    HyperspacePhase = 4;
    Camera();
    EXPECT_EQ(ViewCameraPosition, (WorldVec{0, -495, 0}));
}

TEST_F(FrameTest, TheChaseRingTakesAStaticObjectsAngleBytes) {
    ::FlightView.externalView = 1;
    ::FlightView.viewObjectId = StaticIdBase + 7;
    StaticObjects[7] = StaticObject{};
    StaticObjects[7].objectType = 86;
    StaticObjects[7].heading = 0x12;
    StaticObjects[7].pitch = 0x34;
    StaticObjects[7].roll = 0x56;
    StaticObjects[7].y = 10;
    ::FlightView.chaseRingIndex = 59;
    Camera();
    EXPECT_EQ(::FlightView.chaseRing[59], (ChaseAngles{0x5600, 0x3400, 0x1200}));
    EXPECT_EQ(::FlightView.chaseRingIndex, 0);
    // The target view with the lag flag is the chase camera too.
    ::FlightView.externalView = 0;
    ::FlightView.targetView = 1;
    ::FlightView.chaseLag = 1;
    Camera();
    EXPECT_EQ(::FlightView.chaseRingIndex, 1);
}

TEST_F(FrameTest, TheFreeCameraKeepsThePlayersCraftInSight) {
    ::FlightView.viewObjectId = NoObject;
    ::FlightView.cameraHeading = 0x1111;
    ::FlightView.cameraPitch = 0x2222;
    ::FlightView.cameraRoll = 0x3333;
    ViewCameraPosition = {5000, -3000, 800};
    // No player craft: the stored angles stay.
    Camera();
    EXPECT_EQ(Matrix(), MatrixFor(0x3333, 0x2222, 0x1111));
    PlayerRefs.slotIndex = 4;
    Place(4, kBlob, {1000, 9000, -2200});
    Camera();
    const VectorAngles a = VectorToAngles(1000 - 5000, 9000 + 3000, -2200 - 800);
    EXPECT_EQ(::FlightView.cameraHeading, a.heading);
    EXPECT_EQ(::FlightView.cameraPitch, a.pitch);
    EXPECT_EQ(::FlightView.cameraRoll, 0);
    EXPECT_EQ(Matrix(), MatrixFor(0, a.pitch, a.heading));
    EXPECT_EQ(ViewCameraPosition, (WorldVec{5000, -3000, 800}));
    // In hyperspace the camera keeps its angles.
    ::FlightView.cameraHeading = 0x4444;
    HyperspacePhase = 4;
    Camera();
    EXPECT_EQ(Matrix(), MatrixFor(0, a.pitch, 0x4444));
}

TEST_F(FrameTest, TheCockpitCameraSitsAtThePlayersEye) {
    PlayerRefs.slotIndex = kViewer;
    ObjectSlot& player = ObjectTable[kViewer];
    player.position = {100, 200, 300};
    player.heading = 0x2000;
    player.pitch = 0x3000;
    player.roll = 0x0800;
    ViewpointOffset = {7, -8, 9};
    ::FlightView.extraTurn = 0x0100;
    struct Case {
        uint8_t phase;
        uint16_t viewed;
        WorldVec camera;
    };
    Place(9, kBlob, {-50, -60, -70});
    for (const Case& c : {Case{0, kViewer, {107, 192, 309}}, Case{3, kViewer, {100, 200, 300}},
                          Case{5, kViewer, {100, 200, 300}}, Case{4, kViewer, {107, 192, 309}},
                          Case{0, 9, {-50, -60, -70}}}) {
        HyperspacePhase = c.phase;
        ::FlightView.viewObjectId = c.viewed;
        player.orientStale = 1;
        const ObjectSlot before = ObjectTable[c.viewed];
        Camera();
        EXPECT_EQ(ViewCameraPosition, c.camera) << "phase " << int(c.phase) << " slot " << c.viewed;
        const ObjectSlot& s = ObjectTable[c.viewed];
        EXPECT_EQ(Matrix(), MatrixFor(s.roll, s.pitch, s.heading, 0x0100));
        // The camera reads the craft; its orientation cache stays as it was.
        EXPECT_EQ(ObjectTable[c.viewed], before);
    }
}

// ------------------------------------------------------------------ objects

TEST_F(FrameTest, TheViewedObjectIsLeftOutOnlyFromItsOwnCockpit) {
    struct Case {
        uint16_t external;
        uint16_t film;
        bool transformed;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}}) {
        ::FlightView.externalView = c.external;
        FilmPlayback = c.film;
        std::fill(std::begin(CraftStates[kViewer].view), std::end(CraftStates[kViewer].view), 77);
        DrawFrame();
        EXPECT_EQ(CraftStates[kViewer].view[0] != 77, c.transformed) << c.external << " " << c.film;
    }
}

TEST_F(FrameTest, DustSlotsAreDrawnOnlyWithTheDustOptionInPlainFlight) {
    const std::vector<uint8_t> empty = DrawFrame();
    // A craft-class object in the first dust slot, in plain sight.
    Place(112, kBlob, {0, 3000, 0}).slotClass = 0;
    struct Case {
        uint8_t option;
        uint8_t phase;
        uint8_t training;
        bool drawn;
    };
    for (const Case& c : {Case{1, 0, 0, true}, Case{0, 0, 0, false}, Case{1, 2, 0, false}, Case{1, 0, 5, false}}) {
        SpaceDustOption = c.option;
        HyperspacePhase = c.phase;
        TrainingFlight = c.training;
        EXPECT_EQ(Differing(DrawFrame(), empty) > 0, c.drawn)
            << int(c.option) << " " << int(c.phase) << " " << int(c.training);
    }
}

TEST_F(FrameTest, FreeSlotsAndClassesOutsideTheLoopAreNotDrawn) {
    const std::vector<uint8_t> empty = DrawFrame();
    for (uint8_t cls : {uint8_t{8}, uint8_t{9}, uint8_t{10}, uint8_t{12}, uint8_t{15}}) {
        Place(40, kBlob, {0, 3000, 0}).slotClass = cls;
        EXPECT_EQ(Differing(DrawFrame(), empty), 0u) << "class " << int(cls);
    }
    Place(40, kBlob, {0, 3000, 0}).slotClass = 6;
    EXPECT_GT(Differing(DrawFrame(), empty), 0u);
    ObjectTable[40].objectType = 0;
    EXPECT_EQ(Differing(DrawFrame(), empty), 0u);
}

// A stale orientation is built from the angles for the picture and left
// stale in the slot: the picture equals the one from a valid cache.
TEST_F(FrameTest, StaleOrientationsAreDrawnWithoutRefreshingTheCache) {
    ObjectSlot& s = Place(3, kBlob, {300, 2500, -200}, 0x1234, 0x3456, 0x789A);
    const ObjectSlot stale = s;
    const std::vector<uint8_t> fromAngles = DrawFrame();
    EXPECT_EQ(ObjectTable[3], stale);
    MatrixFromHeadingPitch(s.pitch, s.heading, &s);
    ApplyRoll(s.roll, 0, &s);
    ASSERT_EQ(s.orientStale, 0);
    EXPECT_EQ(DrawFrame(), fromAngles);
    EXPECT_GT(Differing(fromAngles, std::vector<uint8_t>(fromAngles.size(), 251)), 0u);
}

// ------------------------------------------------------------------ static objects and streaks

TEST_F(FrameTest, RotatingStaticObjectsTurnOnScreenOnlyWhileDrawn) {
    FrameTicks = 32;
    auto put = [](uint16_t n, uint8_t type, int16_t y) {
        StaticObject& s = StaticObjects[n];
        s = StaticObject{};
        s.objectType = type;
        s.slotClass = 10;
        s.y = y;
        s.heading = 0x40;
    };
    put(20, 100, 40);   // ahead
    put(21, 105, -40);  // behind
    put(22, 86, 40);    // a rock that does not turn
    const StaticObject record = StaticObjects[20];
    DrawFrame();
    const std::vector<uint8_t> drawn = DrawFrame();
    // k = 20 >> 4 = 1: roll (1 x 32) / 16, pitch ((20 >> 3) x 32) / 32, heading (3 x 32) / 16.
    EXPECT_EQ(StaticTurn[20].roll, 4);
    EXPECT_EQ(StaticTurn[20].pitch, 4);
    EXPECT_EQ(StaticTurn[20].heading, 12);
    EXPECT_EQ(StaticObjects[20], record);
    EXPECT_EQ(StaticTurn[21].heading, 0);
    EXPECT_EQ(StaticTurn[22].heading, 0);
    // The frame drawn again as it stands turns nothing and shows the same.
    Run([] { RedrawFlightFrame(); });
    EXPECT_EQ(Differing(ViewPixels(), drawn), 0u);
    EXPECT_EQ(StaticTurn[20].heading, 12);
    // The streak phases draw no static object.
    HyperspacePhase = 3;
    DrawFrame();
    EXPECT_EQ(StaticTurn[20].heading, 12);
    Run([] { ResetStaticTurn(); });
    EXPECT_EQ(StaticTurn[20].heading, 0);
}

TEST_F(FrameTest, HyperspaceStreaksComeFromTheFirstStaticRecords) {
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        StaticObjects[n] = StaticObject{};
        StaticObjects[n].x = static_cast<int16_t>(n - 32);
        StaticObjects[n].y = 60;
        StaticObjects[n].z = static_cast<int16_t>(n % 7 - 3);
    }
    const std::vector<uint8_t> plain = DrawFrame();
    EXPECT_EQ(StandaloneCounter, 1);
    struct Case {
        uint8_t phase;
        uint8_t starCount;
        uint16_t counter;  // one per record, one more for the first half
    };
    for (const Case& c : {Case{3, 50, 1 + 50 + 25}, Case{5, 25, 1 + 25 + 12}, Case{3, 200, 1 + 64 + 32}}) {
        HyperspacePhase = c.phase;
        StarCount = c.starCount;
        const std::vector<uint8_t> streaks = DrawFrame();
        EXPECT_EQ(StandaloneCounter, c.counter) << int(c.starCount);
        EXPECT_GT(Differing(streaks, plain), 0u);
    }
}

// ------------------------------------------------------------------ lights

TEST_F(FrameTest, ExplosionsLightTheCraftFromTheFirstEightInSlotOrder) {
    Place(2, kBlob, {1000, 1000, 1000});
    // Nine explosions ahead of the craft (+y), 100 units apart.
    for (uint16_t j = 0; j < 9; ++j) {
        ObjectSlot& e = Place(static_cast<uint16_t>(96 + j), kExplosion, {1000, 1000 + 100 * (j + 1), 1000});
        e.slotClass = 13;
        e.animationCursor = 4;
    }
    Place(80, 89, {1000, 1050, 1000}).slotClass = 11;  // debris does not light
    SetupExplosionLights(2);
    ASSERT_EQ(PointLightCount, 8);
    for (int32_t j = 0; j < 8; ++j) {
        // y = -(D . F), F = (0, 32765, 0): -(100 (j + 1) x 32765 >> 15), doubled for scale 0.
        EXPECT_EQ(PointLights[j].x, 0);
        EXPECT_EQ(PointLights[j].y, -2 * ((100 * (j + 1) * 32765) >> 15));
        EXPECT_EQ(PointLights[j].z, 0);
        EXPECT_EQ(PointLights[j].strength, 480);
    }
}

TEST_F(FrameTest, ExplosionLightsReachByTheShapesScale) {
    // A light straight ahead at distance D: y = -(D x 32765 >> 15), a sum of
    // 2^30 or more clamped to 32766, then doubled (scale 0) or shifted right
    // by scale - 1.
    struct Case {
        int8_t scaleShift;
        int32_t distance;
        bool lit;
        int32_t y;
    };
    for (const Case& c : {Case{0, 0x3FFF, true, -2 * 16381}, Case{0, 0x4000, false, 0}, Case{1, 0x7FFF, true, -32764},
                          Case{1, 0x8000, false, 0}, Case{2, 0xFFFF, true, -32766 >> 1}, Case{2, 0x10000, false, 0}}) {
        tools::Model m = BlobModel();
        m.scaleShift = c.scaleShift;
        LoadModel(kBlob, m);
        Place(2, kBlob, {0, 0, 0});
        Place(100, 130, {0, c.distance, 0}).slotClass = 13;
        SetupExplosionLights(2);
        EXPECT_EQ(PointLightCount, c.lit ? 1 : 0) << int(c.scaleShift) << " " << c.distance;
        if (c.lit) {
            EXPECT_EQ(PointLights[0].y, c.y) << int(c.scaleShift);
        }
    }
}

TEST_F(FrameTest, ExplosionLightStrengthFollowsTheAnimation) {
    struct Case {
        uint8_t type;
        uint8_t cursor;
        uint8_t sizeStep;
        int32_t strength;
    };
    const Case cases[] = {
        {127, 2, 0, 192}, {128, 3, 0, 320}, {129, 4, 0, 480}, {130, 5, 0, 320}, {127, 8, 0, 320},
        {127, 9, 0, 192}, {127, 10, 0, 96}, {127, 11, 0, 48}, {127, 12, 0, 16}, {127, 0, 0, 16},
        {127, 4, 3, 480}, {127, 4, 4, 960}, {127, 4, 6, 1200}, {131, 2, 0, 24}, {132, 3, 0, 48},
        {131, 4, 0, 32},  {132, 5, 0, 16},  {131, 6, 6, 16},   {133, 4, 0, 16}, {126, 4, 0, 16},
    };
    Place(2, kBlob, {0, 0, 0});
    for (const Case& c : cases) {
        ObjectSlot& e = Place(100, c.type, {0, 500, 0});
        e.slotClass = 13;
        e.animationCursor = c.cursor;
        e.explosionSizeStep = c.sizeStep;
        SetupExplosionLights(2);
        ASSERT_EQ(PointLightCount, 1);
        EXPECT_EQ(PointLights[0].strength, c.strength)
            << int(c.type) << " cursor " << int(c.cursor) << " step " << int(c.sizeStep);
    }
}

// ------------------------------------------------------------------ what a frame leaves

TEST_F(FrameTest, AFrameLeavesTheSimulationsCraftCurrentAndTheBackgroundAt251) {
    Place(2, kBlob, {0, 2000, 0});
    Place(3, kBlob, {200, 2600, 0});
    CurrentCraftState = &CraftStates[7];
    ViewBackgroundColor = 48;
    DrawFrame();
    EXPECT_EQ(CurrentCraftState, &CraftStates[7]);
    EXPECT_EQ(ViewBackgroundColor, 251);
    EXPECT_NE(CraftStates[3].view[2], 0);
    // On its own the transform makes the slot's craft current.
    TransformCraftToView(2);
    EXPECT_EQ(CurrentCraftState, &CraftStates[2]);
}

TEST_F(FrameTest, ADisturbedViewIsClearedOnce) {
    std::fill(viewBuffer.begin(), viewBuffer.end(), 17);
    ViewRedrawFlag = 1;
    DrawFrame();
    EXPECT_EQ(ViewRedrawFlag, 0);
    EXPECT_TRUE(std::all_of(viewBuffer.begin(), viewBuffer.end(), [](uint8_t b) { return b == 251; }));
    std::fill(viewBuffer.begin(), viewBuffer.end(), 17);
    DrawFrame();
    EXPECT_EQ(viewBuffer.front(), 17);
}

}  // namespace
