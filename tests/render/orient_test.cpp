// Orientation matrices, axis rotation, the object-to-camera matrix and light,
// part rotation about pivots and the player history.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/orient.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "pc/machine.h"
#include "tests/support/checks.h"
#include "tests/support/programstate.h"

namespace {

const long double kPi = 3.14159265358979323846264338327950288L;

struct Vec {
    long double x, y, z;
};

// Angles are 16-bit turns, 65536 to the circle, so 0x4000 gives 2π·16384/65536 = π/2 and 0x8000
// gives π.
long double Radians(uint32_t angle) { return 2.0L * kPi * angle / 65536.0L; }

Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
long double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-handed rotation of v about the unit axis n.
Vec Turn(Vec v, Vec n, long double a) {
    // Rotates v by angle a about axis n using v·cos a + (n×v)·sin a + n·(n·v)(1−cos a). The
    // formula holds only for a unit n, which every axis ReferenceAxes passes is.
    const Vec c = Cross(n, v);
    const long double d = Dot(n, v) * (1.0L - std::cos(a));
    return {v.x * std::cos(a) + c.x * std::sin(a) + n.x * d, v.y * std::cos(a) + c.y * std::sin(a) + n.y * d,
            v.z * std::cos(a) + c.z * std::sin(a) + n.z * d};
}

// The forward, side and up axes of (pitch, heading), then turned about up by
// the extra turn and about the rear axis by the roll.
void ReferenceAxes(uint32_t pitch, uint32_t heading, uint32_t roll, uint32_t extra, Vec& f, Vec& s, Vec& u) {
    // Pitch is measured from +z. Pitch 0 makes forward (0,0,1), straight up. Pitch 0x4000 with
    // heading 0 gives forward (0,1,0), side (1,0,0) and up (0,0,1), the level-north rows the first
    // matrix test pins.
    const long double p = Radians(pitch);
    const long double h = Radians(heading);
    f = {std::sin(p) * std::sin(h), std::sin(p) * std::cos(h), std::cos(p)};
    s = {std::cos(h), -std::sin(h), 0};
    u = {-std::cos(p) * std::sin(h), -std::cos(p) * std::cos(h), std::sin(p)};
    // The extra turn uses the up axis from before any turn, and it leaves up itself unchanged.
    const Vec up = u;
    f = Turn(f, up, Radians(extra));
    s = Turn(s, up, Radians(extra));
    // The rear axis is taken after the extra turn, so the roll turns about the already turned
    // forward direction. Roll is right-handed about rear, not about forward.
    const Vec rear = {-f.x, -f.y, -f.z};
    s = Turn(s, rear, Radians(roll));
    u = Turn(u, rear, Radians(roll));
}

// Scales each unit component by 32766 and checks the three Unit15 values at got within tolerance.
// got is one row of a slot's orient array.
void ExpectNear(const Unit15* got, Vec expected, const char* what, int tolerance) {
    const long double e[3] = {expected.x, expected.y, expected.z};
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::fabs(got[k] - 32766.0L * e[k]), tolerance) << what << " component " << k;
}

class OrientMatrixTest : public ProgramStateTest {};

// Level north is pitch 0x4000 and heading 0. Both stale flags start set, so the calls must rebuild
// the matrix and the forward cache and then clear the flags. The forward y entries are pinned at
// 32765 while the other axes reach 32766.
TEST_F(OrientMatrixTest, LevelNorthIsTheWorldAxes) {
    ObjectSlot slot;
    slot.forwardStale = 1;
    slot.orientStale = 1;
    MatrixFromHeadingPitch(0x4000, 0, &slot);
    ApplyRoll(0, 0, &slot);
    const Unit15 expected[9] = {0, 32765, 0, 32766, 0, 0, 0, 0, 32766};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(slot.orient[k], expected[k]) << k;
    EXPECT_EQ(slot.forward[0], 0);
    EXPECT_EQ(slot.forward[1], 32765);
    EXPECT_EQ(slot.forward[2], 0);
    EXPECT_EQ(slot.forwardStale, 0);
    EXPECT_EQ(slot.orientStale, 0);
}

TEST_F(OrientMatrixTest, AnglesGiveTheKnownAxes) {
    struct Row {
        uint32_t pitch, heading, roll, extra;
    };
    // The rows cover plain quarter turns, pitch 0 (straight up), roll alone, the extra turn alone,
    // and mixed angles near the pitch range's ends.
    const Row rows[] = {
        {0x4000, 0x4000, 0, 0},
        {0x4000, 0x8000, 0, 0},
        {0x2000, 0, 0, 0},
        {0, 0, 0, 0},
        {0x4000, 0, 0x4000, 0},
        {0x4000, 0, 0, 0x4000},
        {0x3000, 0x1234, 0x0800, 0},
        {0x5555, 0xC000, 0x9000, 0x0400},
        {0x7F00, 0x6000, 0x2000, 0xF000},
    };
    for (const Row& r : rows) {
        ObjectSlot slot;
        MatrixFromHeadingPitch(static_cast<Angle16>(r.pitch), static_cast<Angle16>(r.heading), &slot);
        // ApplyRoll takes the roll first and the extra turn second, matching ReferenceAxes' order
        // of roll then extra.
        ApplyRoll(static_cast<Angle16>(r.roll), static_cast<Angle16>(r.extra), &slot);
        Vec f, s, u;
        ReferenceAxes(r.pitch, r.heading, r.roll, r.extra, f, s, u);
        SCOPED_TRACE(testing::Message() << "pitch " << r.pitch << " heading " << r.heading << " roll " << r.roll
                                        << " extra " << r.extra);
        // Turns by large angles about axes a little shorter than 1 lose a few
        // units of length; 24 is 0.07%.
        ExpectNear(&slot.orient[0], f, "forward", 24);
        ExpectNear(&slot.orient[3], s, "side", 24);
        ExpectNear(&slot.orient[6], u, "up", 24);
        // The forward cache holds the forward axis before roll and extra turn.
        MatrixFromHeadingPitch(static_cast<Angle16>(r.pitch), static_cast<Angle16>(r.heading), nullptr);
        // Called with nullptr, MatrixFromHeadingPitch fills only ObjectAxes. Its rear row is the
        // negated forward axis from pitch and heading alone, so the slot's forward cache must
        // equal that and not the rolled row.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(slot.forward[k], -ObjectAxes.rear[k]);
    }
}

TEST_F(OrientMatrixTest, ClampedProductsStopAt32766) {
    // Inputs at exactly ±2^30 are clamped to ±32766. One unit inside, the plain 15-bit shift
    // stands, giving 32767 and −32768.
    EXPECT_EQ(ClampUnit15(int64_t{1} << 30), 32766);
    EXPECT_EQ(ClampUnit15((int64_t{1} << 30) - 1), 32767);
    EXPECT_EQ(ClampUnit15(-(int64_t{1} << 30)), -32766);
    EXPECT_EQ(ClampUnit15(-(int64_t{1} << 30) + 1), -32768);
    EXPECT_EQ(ClampUnit15(-1), -1);  // arithmetic shift
    const int32_t a[3] = {32768, 0, 0};
    // 32768·32768 = 2^30, the first clamped value.
    EXPECT_EQ(ClampedProduct(a, a), 32766);
    const int32_t big[3] = {32767, 32767, 32767};  // a sum past 32 bits
    // 3·32767² is about 3.2e9, past int32 range. The product still clamps to 32766 instead of
    // wrapping negative.
    EXPECT_EQ(ClampedProduct(big, big), 32766);
}

class RotateAboutAxisTest : public ProgramStateTest {};

TEST_F(RotateAboutAxisTest, QuarterTurnAboutUpAndZeroTurn) {
    // Loads ObjectAxes with the level-north axes: side along x, rear along −y, up along z.
    MatrixFromHeadingPitch(0x4000, 0, nullptr);
    const ObjectAxesRecord before = ObjectAxes;
    RotateAboutAxis(0, 0, 32766, 0);
    // The angle works out to 0. A zero turn leaves the rows unchanged even about an arbitrary,
    // non-unit axis.
    RotateAboutAxis(12345, -3, 7, 0x10000 - 0x10000);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ObjectAxes.side[k], before.side[k]);
        EXPECT_EQ(ObjectAxes.up[k], before.up[k]);
        EXPECT_EQ(ObjectAxes.rear[k], before.rear[k]);
    }
    // A quarter turn about up carries side (32766,0,0) to (0,32762,0). The turn loses a few units
    // of length.
    RotateAboutAxis(0, 0, 32766, 0x4000);
    EXPECT_EQ(ObjectAxes.side[0], 0);
    EXPECT_EQ(ObjectAxes.side[1], 32762);
    EXPECT_EQ(ObjectAxes.side[2], 0);
    // The rear row (0, -32765, 0) turns to +x; the up row stays on the axis.
    EXPECT_NEAR(ObjectAxes.rear[0], 32762, 2);
    EXPECT_NEAR(ObjectAxes.up[2], 32762, 4);
}

TEST_F(RotateAboutAxisTest, ARowMayServeAsItsOwnAxis) {
    MatrixFromHeadingPitch(0x3000, 0x2000, nullptr);
    const int32_t up[3] = {ObjectAxes.up[0], ObjectAxes.up[1], ObjectAxes.up[2]};
    // The axis values are copied out before the call, so turning the up row about itself keeps it
    // within 6 units even as the row is rewritten.
    RotateAboutAxis(ObjectAxes.up[0], ObjectAxes.up[1], ObjectAxes.up[2], 0x2000);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(ObjectAxes.up[k], up[k], 6) << k;
}

class SetupObjectOrientationTest : public ProgramStateTest {};

TEST_F(SetupObjectOrientationTest, AValidStoredMatrixIsKeptWhateverTheAngles) {
    ObjectSlot slot;
    MatrixFromHeadingPitch(0x4000, 0x4000, &slot);
    ApplyRoll(0, 0, &slot);
    const ObjectSlot stored = slot;
    // Angles that would give other axes, but the stale flag is clear.
    SetupObjectOrientation(0x1000, 0x2000, 0x3000, 0, &slot);
    EXPECT_EQ(slot, stored);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ObjectAxes.rear[k], -stored.orient[k]);
        EXPECT_EQ(ObjectAxes.side[k], stored.orient[3 + k]);
        EXPECT_EQ(ObjectAxes.up[k], stored.orient[6 + k]);
    }
    // Marked stale, the angles count and both caches are refreshed.
    slot.orientStale = 1;
    slot.forwardStale = 1;
    SetupObjectOrientation(0, 0x4000, 0, 0, &slot);
    EXPECT_EQ(slot.orientStale, 0);
    EXPECT_EQ(slot.forwardStale, 0);
    EXPECT_EQ(slot.orient[1], 32765);
    EXPECT_EQ(slot.forward[1], 32765);
}

class ComputeObjectToCameraTest : public ProgramStateTest {};

TEST_F(ComputeObjectToCameraTest, AnObjectFacingLikeTheCamera) {
    // The camera is level north, the same attitude the object gets below, so the object-to-camera
    // rows are plain axis swaps with signs.
    SetupCamera(0, 0x4000, 0, 0, 0, 0, nullptr);
    SunLightingFlag = 1;
    SetupObjectOrientation(0, 0x4000, 0, 0, nullptr);
    // Model x (side) is camera side, model y (rear) is minus depth, model z
    // (up) is minus down.
    const int expected[3][3] = {{32766, 0, 0}, {0, 0, -32766}, {0, -32766, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(ObjectToCamera[i][j], expected[i][j], 5) << i << ", " << j;
    // The sun (18000, -18000, -18000) in model coordinates: side, rear, up.
    EXPECT_NEAR(ObjectLight[0], 18000, 3);
    EXPECT_NEAR(ObjectLight[1], 18000, 3);
    EXPECT_NEAR(ObjectLight[2], -18000, 3);
}

TEST_F(ComputeObjectToCameraTest, WithoutSunLightingTheLightIsTheSunVector) {
    SetupCamera(0, 0x4000, 0, 0, 0, 0, nullptr);
    SunLightingFlag = 0;
    SunVector[0] = 123;
    SunVector[1] = -456;
    SunVector[2] = 789;
    // Headings 0, 0x3000 up to 0xF000 give six attitudes. The light stays the raw SunVector for
    // each of them.
    for (uint32_t heading = 0; heading < 0x10000; heading += 0x3000) {
        SetupObjectOrientation(0x1111, 0x2222, static_cast<Angle16>(heading), 0, nullptr);
        EXPECT_EQ(ObjectLight[0], 123);
        EXPECT_EQ(ObjectLight[1], -456);
        EXPECT_EQ(ObjectLight[2], 789);
    }
}

// Camera position of a model point in the current frame.
void CameraPoint(const int32_t v[3], int64_t out[3]) {
    // Each row of ObjectToCamera is a model axis in camera space in Unit15. Weighted sums are
    // formed in 64 bits, shifted down 15 bits and offset by ObjectViewPos.
    for (int j = 0; j < 3; ++j)
        out[j] = ObjectViewPos[j] + ((int64_t{v[0]} * ObjectToCamera[0][j] + int64_t{v[1]} * ObjectToCamera[1][j] +
                                      int64_t{v[2]} * ObjectToCamera[2][j]) >>
                                     15);
}

struct PartRotationFixture : testing::Test {
    // The object is turned to heading 0x1000, so its axes do not line up with the camera's. The
    // view position is arbitrary but fixed, so the tests can check it is restored.
    void SetUp() override {
        ResetProgramState();
        SunLightingFlag = 1;
        SetupCamera(0, 0x4000, 0, 0, 0, 0, nullptr);
        SetupObjectOrientation(0, 0x4000, 0x1000, 0, nullptr);
        ObjectViewPos[0] = 100;
        ObjectViewPos[1] = -200;
        ObjectViewPos[2] = 5000;
    }
};

TEST_F(PartRotationFixture, ThePivotStaysAndThePartTurnsAboutIt) {
    PartPivot part;
    // With scale shift 0 the pivot is half of point, (200, 0, 30), the same as pivot below.
    part.point[0] = 400;  // model units; scale shift 0 halves them
    part.point[1] = 0;
    part.point[2] = 60;
    part.axis[2] = 32767;
    part.scaleShift = 0;
    const int32_t pivot[3] = {200, 0, 30};
    const int32_t beside[3] = {300, 0, 30};  // 100 to the side of the pivot
    int64_t pivotBefore[3];
    int64_t besideBefore[3];
    CameraPoint(pivot, pivotBefore);
    CameraPoint(beside, besideBefore);
    int32_t saved[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) saved[i][j] = ObjectToCamera[i][j];

    // BeginPartRotation rewrites ObjectToCamera and ObjectViewPos, so model points map as if
    // turned about the pivot. CameraPoint then reads the turned frame.
    BeginPartRotation(0x4000, part);
    int64_t pivotAfter[3];
    int64_t besideAfter[3];
    CameraPoint(pivot, pivotAfter);
    CameraPoint(beside, besideAfter);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(pivotAfter[j], pivotBefore[j], 2) << j;
    // A right-handed quarter turn about up (model z) takes the model x axis
    // to the model y axis: the point goes from the side of the pivot to 100
    // units behind it.
    const int32_t behind[3] = {200, 100, 30};
    int64_t behindBefore[3];
    EndPartRotation();
    // behindBefore is taken after EndPartRotation, in the unturned frame, where the turned beside
    // point should land.
    CameraPoint(behind, behindBefore);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(besideAfter[j], behindBefore[j], 2) << j;
    // The frame is back exactly.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(ObjectToCamera[i][j], saved[i][j]);
    EXPECT_EQ(ObjectViewPos[0], 100);
    EXPECT_EQ(ObjectViewPos[1], -200);
    EXPECT_EQ(ObjectViewPos[2], 5000);
}

TEST_F(PartRotationFixture, TheScaleShiftSetsThePivotUnits) {
    PartPivot part;
    part.point[0] = 100;
    part.axis[2] = 32767;
    // Shift 2 doubles point, so the pivot is (200, 0, 0). Angle 0x6000 is three eighths of a turn;
    // the pivot still must not move.
    part.scaleShift = 2;  // world = model x 2
    const int32_t pivot[3] = {200, 0, 0};
    int64_t before[3];
    CameraPoint(pivot, before);
    BeginPartRotation(0x6000, part);
    int64_t after[3];
    CameraPoint(pivot, after);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(after[j], before[j], 2) << j;
    EndPartRotation();
}

TEST_F(PartRotationFixture, TheTrainingCourseTurnsAboutTheModelYAxis) {
    TrainingFlight = 1;
    PartPivot part;
    part.axis[2] = 32767;  // ignored in the training course
    part.point[0] = 5000;
    // The pivot that stays put is (0, −150, 0), so centreY 300 places it at −150 and point[0] does
    // not.
    part.centreY = 300;
    int32_t rearRow[3];
    for (int j = 0; j < 3; ++j) rearRow[j] = ObjectToCamera[1][j];
    const int32_t pivot[3] = {0, -150, 0};
    int64_t before[3];
    CameraPoint(pivot, before);
    BeginPartRotation(0x3000, part);
    int64_t after[3];
    CameraPoint(pivot, after);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(ObjectToCamera[1][j], rearRow[j], 3) << j;  // the axis itself does not move
        EXPECT_NEAR(after[j], before[j], 2) << j;
    }
    EndPartRotation();
    // TrainingFlight is program state, so it is cleared before the next test.
    TrainingFlight = 0;
}

TEST_F(PartRotationFixture, EndWithoutBeginChangesNothing) {
    // Marker values in all three outputs show that EndPartRotation restores nothing when no
    // rotation was begun.
    ObjectViewPos[0] = 77;
    ObjectToCamera[2][2] = 1234;
    ObjectLight[1] = -5;
    EndPartRotation();
    EXPECT_EQ(ObjectViewPos[0], 77);
    EXPECT_EQ(ObjectToCamera[2][2], 1234);
    EXPECT_EQ(ObjectLight[1], -5);
}

class PartRotation : public ProgramStateTest {};

TEST_F(PartRotation, ANestedBeginFailsALibraryCheck) {
    pc::MachineConfig cfg;
    cfg.echoStdout = false;
    pc::Machine m(cfg);
    PartPivot part;
    part.axis[2] = 32767;
    // The run happens in its own machine. Paired Begin/End calls finish normally and return 123,
    // while a second Begin before End ends the run with an XERR_BOUNDS check.
    const int paired = m.run([&] {
        BeginPartRotation(0x1000, part);
        EndPartRotation();
        BeginPartRotation(0x1000, part);
        EndPartRotation();
        return 123;
    });
    EXPECT_EQ(paired, 123);
    EXPECT_TRUE(checktest::EndsWithCheck(m, XERR_BOUNDS, [&] {
        BeginPartRotation(0x1000, part);
        BeginPartRotation(0x2000, part);
    }));
}

TEST_F(PartRotation, PointsTurnAboutHalfThePivot) {
    PartPivot part;
    part.point[0] = 100;
    part.point[1] = 40;
    // Halving by the arithmetic shift floors −1.5 to −2.
    part.point[2] = -3;  // halved by shift: -2
    part.axis[2] = 32767;
    const WorldVec centre = RotatePointAboutPartAxis(0x4000, part, 50, 20, -2);
    EXPECT_EQ(centre, (WorldVec{50, 20, -2}));
    // A point 1000 along +x from the pivot goes to 1000 along +y after a quarter turn, and to −y
    // after three quarters.
    const WorldVec turned = RotatePointAboutPartAxis(0x4000, part, 1050, 20, -2);
    EXPECT_NEAR(turned.x, 50, 1);
    EXPECT_NEAR(turned.y, 20 + 1000, 2);
    EXPECT_EQ(turned.z, -2);
    const WorldVec back = RotatePointAboutPartAxis(0xC000, part, 1050, 20, -2);
    EXPECT_NEAR(back.y, 20 - 1000, 2);
    // Results are clamped products: a point far off saturates.
    const WorldVec far = RotatePointAboutPartAxis(0x4000, part, 50 + 40000, 20, -2);
    EXPECT_EQ(far.y, 20 + 32766);
}

class PlayerHistoryTest : public ProgramStateTest {};

TEST_F(PlayerHistoryTest, ShiftsNewestFirst) {
    // Before any player slot is set, the history stays at its zero value.
    ShiftPlayerHistory();  // no player craft yet: nothing happens
    EXPECT_EQ(PlayerHistory, PlayerHistoryRecord{});

    PlayerRefs.slotIndex = 5;
    ObjectSlot& player = ObjectTable[5];
    for (int32_t step = 1; step <= 5; ++step) {
        player.position = {step * 1000, 0, 0};
        // The history records the slot's previous position, not its current one. The position
        // values differ so the test can tell them apart.
        player.previous = {step, -step, 10 * step};
        player.heading = static_cast<Angle16>(0x100 * step);
        player.pitch = static_cast<Angle16>(0x4000 + step);
        player.roll = static_cast<Angle16>(0xF000 + step);
        ShiftPlayerHistory();
    }
    // Newest first: after five shifts, entries 0 to 3 hold steps 5 down to 2, and step 1 has
    // fallen off the end.
    for (int k = 0; k < 4; ++k) {
        const int32_t step = 5 - k;
        EXPECT_EQ(PlayerHistory.x[k], step) << k;
        EXPECT_EQ(PlayerHistory.y[k], -step) << k;
        EXPECT_EQ(PlayerHistory.z[k], 10 * step) << k;
        EXPECT_EQ(PlayerHistory.heading[k], 0x100 * step) << k;
        EXPECT_EQ(PlayerHistory.pitch[k], 0x4000 + step) << k;
        EXPECT_EQ(PlayerHistory.roll[k], 0xF000 + step) << k;
    }
}

TEST_F(PlayerHistoryTest, StoredFormRoundTripsFieldByField) {
    PlayerHistoryRecord h;
    for (int k = 0; k < 4; ++k) {
        h.x[k] = -1000000 * (k + 1);
        h.y[k] = 0x01020304 + k;
        h.z[k] = k;
        h.roll[k] = static_cast<Angle16>(0xA000 + k);
        h.pitch[k] = static_cast<Angle16>(0xB000 + k);
        h.heading[k] = static_cast<Angle16>(0xC000 + k);
    }
    std::vector<uint8_t> bytes(PlayerHistorySize + 4, 0xEE);
    // A buffer one byte short is refused. The full write is checked to touch only the first
    // PlayerHistorySize bytes.
    EXPECT_FALSE(WriteRecord(h, bytes.data(), PlayerHistorySize - 1));
    ASSERT_TRUE(WriteRecord(h, bytes.data(), bytes.size()));
    EXPECT_EQ(bytes[PlayerHistorySize], 0xEE);  // nothing past the record
    // y[0] at 16, little-endian; the rolls from 48, pitches from 56, headings from 64.
    EXPECT_EQ(bytes[16], 0x04);
    EXPECT_EQ(bytes[19], 0x01);
    EXPECT_EQ(bytes[48], 0x00);
    EXPECT_EQ(bytes[49], 0xA0);
    EXPECT_EQ(bytes[57], 0xB0);
    EXPECT_EQ(bytes[70], 0x03);
    EXPECT_EQ(bytes[71], 0xC0);
    PlayerHistoryRecord read;
    // A short read fails and leaves the record at its zero value. The exact size then reads back
    // every field.
    EXPECT_FALSE(ReadRecord(bytes.data(), PlayerHistorySize - 1, read));
    EXPECT_EQ(read, PlayerHistoryRecord{});
    ASSERT_TRUE(ReadRecord(bytes.data(), PlayerHistorySize, read));
    EXPECT_EQ(read, h);
}

}  // namespace
