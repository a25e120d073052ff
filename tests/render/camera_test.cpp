// The camera matrix from the view angles.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/render/camera.h"
#include "game/render/orient.h"
#include "game/sim/objtable.h"
#include "tests/support/programstate.h"

namespace {

struct CameraAxes {
    int32_t side[3], down[3], forward[3];
};

// The three camera axes (x, y, z) read back from CameraMatrix.
CameraAxes Axes() {
    const int32_t* m = CameraMatrix;
    return {{m[0], m[6], m[3]}, {m[1], m[7], m[4]}, {m[2], m[8], m[5]}};
}

void ExpectAxis(const int32_t* got, int x, int y, int z, const char* what) {
    const int expected[3] = {x * 32766, y * 32766, z * 32766};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], expected[k], 8) << what << " component " << k;
}

// Camera-space position of a world offset.
int64_t CameraX(int32_t dx, int32_t dy, int32_t dz) {
    return (int64_t{dx} * CameraMatrix[0] + int64_t{dy} * CameraMatrix[6] + int64_t{dz} * CameraMatrix[3]) >> 15;
}
int64_t CameraY(int32_t dx, int32_t dy, int32_t dz) {
    return (int64_t{dx} * CameraMatrix[1] + int64_t{dy} * CameraMatrix[7] + int64_t{dz} * CameraMatrix[4]) >> 15;
}
int64_t Depth(int32_t dx, int32_t dy, int32_t dz) {
    return (int64_t{dx} * CameraMatrix[2] + int64_t{dy} * CameraMatrix[8] + int64_t{dz} * CameraMatrix[5]) >> 15;
}

class SetupCameraTest : public ProgramStateTest {};

TEST_F(SetupCameraTest, LevelNorth) {
    SetupCamera(0, 0x4000, 0, 0, 0, 0, nullptr);
    const int32_t expected[9] = {32766, 0, 0, 0, -32766, 0, 0, 0, 32765};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(CameraMatrix[k], expected[k]) << "m" << k;
    // Ahead is depth, right is camera x, up is minus camera y.
    EXPECT_NEAR(Depth(0, 1000, 0), 1000, 1);
    EXPECT_NEAR(CameraX(1000, 0, 0), 1000, 1);
    EXPECT_NEAR(CameraY(0, 0, 1000), -1000, 1);
    EXPECT_EQ(CameraX(0, 1000, 0), 0);
}

TEST_F(SetupCameraTest, HeadingPitchRollAndTheViewOffsets) {
    struct Row {
        uint32_t roll, pitch, heading, viewPitch, viewTurn;
        int side[3], down[3], forward[3];
    };
    const Row rows[] = {
        // looking east
        {0, 0x4000, 0x4000, 0, 0, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        // looking straight up
        {0, 0, 0, 0, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // rolled a quarter turn: the side axis points up
        {0x4000, 0x4000, 0, 0, 0, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        // the view turned a quarter to the right
        {0, 0x4000, 0, 0, 0x4000, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        // the view pitched a quarter up
        {0, 0x4000, 0, 0x4000, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "roll " << r.roll << " pitch " << r.pitch << " heading " << r.heading
                                        << " view " << r.viewPitch << "/" << r.viewTurn);
        SetupCamera(static_cast<Angle16>(r.roll), static_cast<Angle16>(r.pitch), static_cast<Angle16>(r.heading), 0,
                    static_cast<Angle16>(r.viewPitch), static_cast<Angle16>(r.viewTurn), nullptr);
        const CameraAxes a = Axes();
        ExpectAxis(a.side, r.side[0], r.side[1], r.side[2], "side");
        ExpectAxis(a.down, r.down[0], r.down[1], r.down[2], "down");
        ExpectAxis(a.forward, r.forward[0], r.forward[1], r.forward[2], "forward");
    }
}

TEST_F(SetupCameraTest, RefreshesTheCachesOfItsSlot) {
    ObjectSlot slot;
    slot.forwardStale = 1;
    slot.orientStale = 1;
    SetupCamera(0, 0x4000, 0x4000, 0, 0x1000, 0x2000, &slot);
    EXPECT_EQ(slot.forwardStale, 0);
    EXPECT_EQ(slot.orientStale, 0);
    // The slot keeps the craft's own axes, not the view-turned camera axes.
    EXPECT_NEAR(slot.orient[0], 32765, 2);
    EXPECT_NEAR(slot.forward[0], 32765, 2);
    EXPECT_NEAR(slot.orient[4], -32766, 2);
}

}  // namespace
