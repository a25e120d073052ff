// Craft and object motion: attitude controllers, speed, pending shifts,
// expiry, spin, carried objects and homing warheads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/sim/ai.h"
#include "game/sim/motion.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "pc/machine.h"
#include "tests/support/programstate.h"

namespace {

// How many draws of the generator lead from one register value to another
// (at most 8).
int DrawsBetween(uint16_t from, uint16_t to) {
    const uint16_t saved = RandomState;
    RandomState = from;
    int n = 0;
    while (RandomState != to && n < 8) {
        GetRandom();
        ++n;
    }
    RandomState = saved;
    return n;
}

class MotionTest : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        SetFrame(236);
    }

    static void SetFrame(uint16_t ticks) {
        FrameTicks = ticks;
        FrameRate = std::max<uint16_t>(uint16_t(236 / ticks), 1);
    }

    // A working craft of object type `type` in slot n, level at the origin,
    // heading along +y, every controller idle with both scales at 1.0.
    static ObjectSlot& Craft(uint16_t n, uint8_t type = 2) {
        ObjectSlot& s = ObjectTable[n];
        s = ObjectSlot{};
        s.objectType = type;
        s.slotClass = ObjectType[type].slotClass;
        s.pitch = 0x4000;
        s.forwardStale = 1;
        s.orientStale = 1;
        CraftState& c = CraftStates[n];
        c = CraftState{};
        c.craftType = uint8_t(type - 1);
        c.pitchCommand = 0x4000;
        c.primaryWorking = 0x3FF;
        c.carriedObject = NoObject;
        c.bumpPartner = NoObject;
        c.boostSwitch = 0xFFFF;
        c.shieldPower = c.laserPower = c.beamPower = 2;
        for (AttitudeController* a : {&c.pitchController, &c.rollController, &c.headingController}) {
            a->scaleA = 0xFFFF;
            a->scaleB = 0xFFFF;
        }
        return s;
    }
};

// ------------------------------------------------------------------ attitude

TEST_F(MotionTest, HeadingTurnsByItsRatePerFrameAndBanksIntoTheTurn) {
    struct Row {
        uint16_t ticks, rate, target;
        uint16_t heading;  // after one pass
        uint8_t state;
        uint16_t roll;
    };
    const Row rows[] = {
        // One frame a second: a rate of 0x4000 turns a quarter turn at once.
        {236, 0x4000, 0x6000, 0x4000, 1, uint16_t(-0x1000)},
        {236, 0x4000, 0x3000, 0x3000, 3, 0},  // arrived: no step, no bank
        {236, 0x4000, 0xA000, 0xC000, 1, 0x1000},  // the short way round, banking the other way
        // A rate below the frame rate gives a step of 0: it never arrives.
        {7, 20, 0x1000, 0, 1, 0},
    };
    for (const Row& r : rows) {
        SetFrame(r.ticks);
        Craft(1);
        CraftType[1].bankCoupling = 0x4000;
        CraftStates[1].headingController.rate = r.rate;
        CraftStates[1].headingController.target = r.target;
        CraftStates[1].headingController.state = 1;
        for (int frame = 0; frame < (r.ticks == 7 ? 50 : 1); ++frame) UpdateCraftMotion();
        const std::string row = "rate " + std::to_string(r.rate) + " target " + std::to_string(r.target);
        EXPECT_EQ(ObjectTable[1].heading, r.heading) << row;
        EXPECT_EQ(CraftStates[1].headingController.state, r.state) << row;
        EXPECT_EQ(ObjectTable[1].roll, r.roll) << row;
        EXPECT_EQ(CraftStates[1].headingCopy, r.heading) << row;
    }
}

TEST_F(MotionTest, PitchCommandPassingStraightUpOrDownTurnsTheCraftAbout) {
    // Nose up past straight up (state 1) and nose down past straight down
    // (state 2): the command is mirrored, heading and roll turn half a circle
    // and the controller goes on the other way.
    struct Row {
        uint8_t state;
        uint16_t command;
        uint16_t expectCommand;
        uint8_t expectState;
    };
    const Row rows[] = {{1, 0x0100, 0x0300, 2}, {2, 0x7F00, 0x7D00, 1}};
    for (const Row& r : rows) {
        Craft(3);
        ObjectTable[3].heading = 0x1000;
        ObjectTable[3].roll = 0x0200;
        CraftState& c = CraftStates[3];
        c.pitchCommand = r.command;
        c.pitchController = {0x400, 0xFFFF, r.state, 1, 0x4000, 0xFFFF};
        UpdateCraftMotion();
        EXPECT_EQ(c.pitchCommand, r.expectCommand);
        EXPECT_EQ(c.pitchController.state, r.expectState);
        EXPECT_EQ(c.pitchController.extra, 0);
        EXPECT_EQ(ObjectTable[3].heading, 0x9000);
        EXPECT_EQ(ObjectTable[3].roll, 0x8200);
        // Status 0 flies the command.
        EXPECT_EQ(ObjectTable[3].pitch, r.expectCommand);
    }
    // Within a step of the target (and not going over the top) it arrives.
    Craft(3);
    CraftStates[3].pitchCommand = 0x4100;
    CraftStates[3].pitchController = {0x400, 0xFFFF, 1, 0, 0x3E00, 0xFFFF};
    UpdateCraftMotion();
    EXPECT_EQ(CraftStates[3].pitchCommand, 0x3E00);
    EXPECT_EQ(CraftStates[3].pitchController.state, 3);
}

TEST_F(MotionTest, RollControllerTurnsTheShortWayOrKeepsRolling) {
    struct Row {
        uint8_t state;
        uint16_t target;
        uint16_t roll;  // after two frames at a step of 0x1000
        uint8_t expectState;
    };
    const Row rows[] = {{1, 0x1800, 0x1800, 4}, {2, 0xE000, 0xE000, 4}, {3, 0x0001, 0x2000, 3}, {3, 0x9000, 0xE000, 3}};
    for (const Row& r : rows) {
        Craft(4);
        CraftStates[4].rollController = {0x1000, 0xFFFF, r.state, 0, r.target, 0xFFFF};
        UpdateCraftMotion();
        UpdateCraftMotion();
        EXPECT_EQ(ObjectTable[4].roll, r.roll) << "state " << int(r.state) << " target " << r.target;
        EXPECT_EQ(CraftStates[4].rollController.state, r.expectState);
    }
}

TEST_F(MotionTest, ThePlayerDisabledOrBeamHeldCraftIgnoreTheirControllers) {
    const auto setUp = [](uint16_t n) {
        Craft(n);
        CraftStates[n].headingController = {0x1000, 0xFFFF, 1, 0, 0x2000, 0xFFFF};
    };
    setUp(0);
    PlayerRefs.slotIndex = 0;
    setUp(1);
    CraftStates[1].primaryWorking = 0x3FF & ~SystemFlightControl;
    setUp(2);
    CraftStates[2].beamFlags = 0x01;
    setUp(3);
    ObjectTable[3].status = 1;  // not a live craft: not moved at all
    setUp(4);
    UpdateCraftMotion();
    for (uint16_t n = 0; n < 4; ++n) EXPECT_EQ(ObjectTable[n].heading, 0) << "slot " << n;
    EXPECT_EQ(ObjectTable[4].heading, 0x1000);
}

// ------------------------------------------------------------------ speed

TEST_F(MotionTest, PowerSettingsSetTheCruiseSpeed) {
    // All at 2: the cruise speed; all at 0: 1.75 times it (object type 7:
    // 1.375); all at 4: a quarter (type 7: 0.625). A large acceleration at
    // one frame a second reaches the target in one pass.
    struct Row {
        uint8_t type;
        uint8_t power;
        uint16_t boost;
        uint16_t speed;
    };
    const Row rows[] = {{2, 2, 0xFFFF, 400}, {2, 0, 0xFFFF, 700}, {2, 4, 0xFFFF, 100}, {7, 0, 0xFFFF, 550},
                        {7, 4, 0xFFFF, 250}, {7, 2, 0xFFFF, 400}, {2, 2, 0, 800}};
    for (const Row& r : rows) {
        Craft(5, r.type);
        CraftType[r.type - 1].acceleration = 20000;
        CraftState& c = CraftStates[5];
        c.cruiseSpeed = 400;
        c.throttle = 0xFFFF;
        c.boostSwitch = r.boost;
        c.shieldPower = c.laserPower = c.beamPower = r.power;
        UpdateCraftMotion();
        EXPECT_EQ(ObjectTable[5].speed, r.speed) << "type " << int(r.type) << " power " << int(r.power);
    }
}

TEST_F(MotionTest, SpeedStaysWithinItsRangeWhateverTheRates) {
    for (uint16_t ticks : {4, 7, 59, 236}) {
        SetFrame(ticks);
        Craft(6);
        CraftType[1].acceleration = 0xFFFF;
        CraftStates[6].cruiseSpeed = 3600;
        CraftStates[6].throttle = 0xFFFF;
        CraftStates[6].boostSwitch = 0;
        CraftStates[6].shieldPower = CraftStates[6].laserPower = CraftStates[6].beamPower = 0;
        for (int frame = 0; frame < 200; ++frame) {
            UpdateCraftMotion();
            ASSERT_LE(ObjectTable[6].speed, MaxSpeed) << "ticks " << ticks << " frame " << frame;
        }
        EXPECT_EQ(ObjectTable[6].speed, MaxSpeed) << "ticks " << ticks;
        AccelerateObject(6, 0xFFFF);
        EXPECT_EQ(ObjectTable[6].speed, MaxSpeed);
        // Stopping: 20 a second, never below 0.
        CraftStates[6].status = 2;
        for (int frame = 0; frame < 200 * 59; ++frame) UpdateCraftMotion();
        EXPECT_EQ(ObjectTable[6].speed, 0) << "ticks " << ticks;
        DecelerateObject(6, 0xFFFF);
        EXPECT_EQ(ObjectTable[6].speed, 0);
    }
}

TEST_F(MotionTest, SpeedFractionCarriesAcrossFrames) {
    SetFrame(59);  // 4 frames a second
    Craft(7);
    for (int frame = 0; frame < 4; ++frame) AccelerateObject(7, 10);
    // 2.5 a frame: 2, 5, 7, 10.
    EXPECT_EQ(ObjectTable[7].speed, 10);
    for (int frame = 0; frame < 4; ++frame) DecelerateObject(7, 10);
    EXPECT_EQ(ObjectTable[7].speed, 0);
    EXPECT_EQ(ObjectTable[7].speedFraction, 0);
}

TEST_F(MotionTest, LaunchHoldAcceleratesByItsTimersAndADisabledCraftStops) {
    struct Row {
        uint16_t working;
        int32_t timer;
        uint16_t shortTimer;
        uint16_t startSpeed;
        uint16_t speed;
        uint8_t status;
    };
    const Row rows[] = {{0x3FF, 1, 1, 0, 50, 5}, {0x3FF, 1, 0, 0, 200, 5}, {0x3FF, 0, 0, 0, 500, 5},
                        {0, 0, 0, 30, 10, 5},   {0, 0, 0, 20, 0, 0},     {0, 0, 0, 0, 0, 0}};
    for (const Row& r : rows) {
        Craft(8);
        ObjectTable[8].speed = r.startSpeed;
        CraftState& c = CraftStates[8];
        c.status = 5;
        c.primaryWorking = r.working;
        c.maneuverTimer = r.timer;
        c.shortTimer = r.shortTimer;
        UpdateCraftMotion();
        EXPECT_EQ(ObjectTable[8].speed, r.speed) << "working " << r.working << " start " << r.startSpeed;
        EXPECT_EQ(c.status, r.status);
    }
}

TEST_F(MotionTest, DyingAndHeldCraftDropTheirCommands) {
    for (uint8_t status : {1, 3, 4, 6}) {
        Craft(9);
        CraftState& c = CraftStates[9];
        c.status = status;
        c.climbCommand = 1;
        c.descentCommand = 1;
        c.rollController.state = 2;
        c.pitchController.state = 1;
        c.headingController.state = 1;
        UpdateCraftMotion();
        EXPECT_EQ(c.climbCommand, 0);
        EXPECT_EQ(c.descentCommand, 0);
        EXPECT_EQ(c.rollController.state, 0);
        EXPECT_EQ(c.pitchController.state, 0);
    }
}

TEST_F(MotionTest, ClimbAndDescentLevelOutAtTheTargetAltitude) {
    Craft(10);
    CraftState& c = CraftStates[10];
    c.climbCommand = 1;
    c.pitchCommand = 0x2000;
    c.targetPoint.z = 500;
    ObjectTable[10].position.z = 499;
    UpdateCraftMotion();
    EXPECT_EQ(c.climbCommand, 1);
    ObjectTable[10].position.z = 500;
    UpdateCraftMotion();
    EXPECT_EQ(c.climbCommand, 0);
    EXPECT_EQ(c.pitchCommand, 0x4000);

    // Nose down from far above: the pull-up starts once the height left is
    // within the lead, halfway to level.
    SetFrame(8);  // 29 frames a second
    Craft(10);
    ObjectTable[10].pitch = 0x6000;
    c.pitchCommand = 0x6000;
    c.descentCommand = 1;
    c.targetPoint.z = 0;
    ObjectTable[10].position.z = 0x800000;
    UpdateDescent(10);
    EXPECT_EQ(c.pitchController.state, 0);
    ObjectTable[10].position.z = 100000;  // the lead is -forward.z x 29 x 3 (about 2.1 million)
    UpdateDescent(10);
    EXPECT_EQ(c.pitchController.state, 1);
    EXPECT_EQ(c.pitchController.target, 0x5000);
    // Within 0x100 of it: level, done.
    ObjectTable[10].position.z = 0x100;
    UpdateDescent(10);
    EXPECT_EQ(c.pitchCommand, 0x4000);
    EXPECT_EQ(c.pitchController.state, 0);
    EXPECT_EQ(c.descentCommand, 2);
}

// ------------------------------------------------------------------ movement

TEST_F(MotionTest, CraftMoveAlongTheirNoseAndWorkOffPendingShifts) {
    SetFrame(8);  // 29 frames a second
    Craft(11);
    ObjectTable[11].speed = 100;
    CraftState& c = CraftStates[11];
    CraftType[1].shiftRate = 300;
    c.pendingShift = {1, -10000, 0};
    UpdateObjects();
    const int32_t v = PerSecondToPerFrame(100, 29);
    // Heading 0 and level: the nose points along +y. A shift of 1 unit is
    // taken whole (its step would be 0); a large one at the shift rate.
    EXPECT_EQ(ObjectTable[11].forward[0], 0);
    EXPECT_EQ(ObjectTable[11].position.x, 1);
    EXPECT_EQ(ObjectTable[11].position.y, ((ObjectTable[11].forward[1] * v) >> 15) - 300 / 29);
    EXPECT_EQ(c.pendingShift.x, 0);
    EXPECT_EQ(c.pendingShift.y, -10000 + 300 / 29);
    EXPECT_EQ(ObjectTable[11].previous, WorldVec{});

    // Docking and launching have their own limits; a disabled craft keeps
    // its shift.
    c.pendingShift = {100000, 0, 0};
    c.maneuver = 18;
    ObjectTable[11].speed = 0;
    UpdateObjects();
    EXPECT_EQ(c.pendingShift.x, 100000 - 250 / 29);
    c.maneuver = 30;
    UpdateObjects();
    EXPECT_EQ(c.pendingShift.x, 100000 - 250 / 29 - 750 / 29);
    c.primaryWorking = 0;
    UpdateObjects();
    EXPECT_EQ(c.pendingShift.x, 100000 - 250 / 29 - 750 / 29);
}

TEST_F(MotionTest, PositionsSaturateAtTheEdgeOfTheWorld) {
    Craft(12);
    ObjectTable[12].position = {WorldLimit - 5, -WorldLimit + 5, 0};
    MoveDelta = {100, -100, 0x7FFFFFFF};
    MoveObject(12);
    EXPECT_EQ(ObjectTable[12].position, (WorldVec{WorldLimit, -WorldLimit, WorldLimit}));
}

TEST_F(MotionTest, BumpSpinDiesAwayFreeSpinRolls) {
    SetFrame(59);  // 4 frames a second: the decay is 0x400 a frame
    Craft(13);
    ObjectTable[13].spin = 0x500;
    CraftStates[13].bumpPartner = 20;
    UpdateObjects();
    EXPECT_EQ(ObjectTable[13].spin, 0x100);
    EXPECT_EQ(ObjectTable[13].roll, 4 * (0x100 / 4));
    UpdateObjects();
    EXPECT_EQ(ObjectTable[13].spin, 0);
    EXPECT_EQ(CraftStates[13].bumpPartner, NoObject);
    EXPECT_EQ(ObjectTable[13].roll, 0x100);

    // Without a bump partner the spin keeps turning the object.
    ObjectTable[13].spin = -0x100;
    UpdateObjects();
    UpdateObjects();
    EXPECT_EQ(ObjectTable[13].spin, -0x100);
    EXPECT_EQ(ObjectTable[13].roll, uint16_t(0x100 - 2 * 0x100));
    EXPECT_EQ(ObjectTable[13].orientStale, 1);
}

TEST_F(MotionTest, ACarriedObjectRidesInItsCarriersDockingPlace) {
    Craft(14, 43);  // a class 4 carrier
    Craft(15, 2);   // a class 0 craft
    ObjectTable[14].position = {1000, 2000, 3000};
    ObjectTable[14].heading = 0x4000;  // nose along +x
    CraftStates[14].carriedObject = 15;
    CraftType[42].dockingOffsets[3] = 40;  // up A when carrying
    CraftType[42].dockingOffsets[4] = 70;  // up B when carrying
    CraftType[1].dockingOffsets[0] = 64;   // forward when carried
    CraftType[1].dockingOffsets[1] = 8;    // up A when carried
    UpdateCraftMotion();
    EXPECT_EQ(ObjectTable[15].heading, 0x4000);
    EXPECT_EQ(ObjectTable[15].pitch, 0x4000);
    EXPECT_EQ(ObjectTable[15].forwardStale, 1);

    UpdateObjects();
    // The carried craft is of class 0 (2 or less): carrier's up A minus its
    // own up A, 64 along the carrier's nose.
    RotateToWorld(14, 0, 40 - 8, 64);
    const WorldVec expected = {1000 + WorldOffset.x, 2000 + WorldOffset.y, 3000 + WorldOffset.z};
    EXPECT_EQ(ObjectTable[15].position, expected);
    EXPECT_NEAR(ObjectTable[15].position.x, 1064, 1);
    EXPECT_NEAR(ObjectTable[15].position.z, 3032, 1);
    // A carried id past the table is ignored.
    CraftStates[14].carriedObject = 200;
    UpdateCraftMotion();
    UpdateObjects();
}

TEST_F(MotionTest, ExpiryFreesOrExplodesByClass) {
    struct Row {
        uint16_t slot;
        uint8_t type;
        uint8_t slotClass;
        uint8_t after;  // object type afterwards: 0 freed, 127 one of 127/128
        int draws;
    };
    const Row rows[] = {
        {1, 2, 0, 127, 2},      // craft: debris, then a small blast (and its sound's draw)
        {2, 27, 3, 130, 1},     // a small class 3 craft: a large blast without size step
        {40, 137, 6, 0, 0},     // a bolt is simply gone
        {50, 143, 7, 129, 1},   // a warhead explodes
        {80, 89, 11, 127, 2},   // a bitmap object: small blast
        {97, 129, 13, 0, 0},    // an explosion past its lifetime is gone
        {112, 110, 12, 0, 0},   // dust (no class of its own here)
    };
    for (const Row& r : rows) {
        ResetProgramState();
        SetFrame(236);
        ObjectSlot& s = ObjectTable[r.slot];
        s.objectType = r.type;
        s.slotClass = r.slotClass;
        s.lifetime = 100;
        s.speed = 50;
        s.position = {7, 8, 9};
        const uint16_t seed = RandomState;
        UpdateObjects();
        const int draws = DrawsBetween(seed, RandomState);
        const std::string row = "slot " + std::to_string(r.slot);
        if (r.after == 127) {
            EXPECT_TRUE(s.objectType == 127 || s.objectType == 128) << row;
        } else {
            EXPECT_EQ(s.objectType, r.after) << row;
        }
        EXPECT_EQ(draws, r.draws) << row;
        if (r.after != 0) {
            EXPECT_EQ(s.slotClass, 13) << row;
            EXPECT_EQ(s.status, 5) << row;
            EXPECT_EQ(s.speed, 0) << row;
            EXPECT_EQ(s.position, (WorldVec{7, 8, 9})) << row;
        }
    }
    // A lifetime longer than the frame only counts down.
    ResetProgramState();
    SetFrame(59);
    ObjectTable[33].objectType = 137;
    ObjectTable[33].slotClass = 6;
    ObjectTable[33].lifetime = 100;
    UpdateObjects();
    EXPECT_EQ(ObjectTable[33].lifetime, 41);
    EXPECT_EQ(ObjectTable[33].objectType, 137);
}

TEST_F(MotionTest, PlayerEyeOffsetFollowsTheCraftAndKeepsTheLastOne) {
    Craft(0);
    PlayerRefs.slotIndex = 0;
    CraftType[1].viewpointUp = 30;
    CraftType[1].viewpointForward = 100;
    UpdateObjects();
    EXPECT_NEAR(ViewpointOffset.y, 100, 1);
    EXPECT_NEAR(ViewpointOffset.z, 30, 1);
    const WorldVec first = ViewpointOffset;
    ObjectTable[0].heading = 0x4000;
    ObjectTable[0].orientStale = 1;
    UpdateObjects();
    EXPECT_EQ(PreviousViewpointOffset, first);
    EXPECT_NEAR(ViewpointOffset.x, 100, 1);
}

// ------------------------------------------------------------------ homing

class HomingTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        pc::MachineConfig config;
        config.echoStdout = false;
        machine = std::make_unique<pc::Machine>(config);
        XLibSetCheckLevel(1);
        ASSERT_EQ(XMemStartup(&pools, 4096, 4096, 0x20000, 1), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
    }
    void TearDown() override {
        XMemShutdown();
        XMemRelease(&pools);
    }

    // A warhead of type 144 (group 0) in slot 48 at the origin flying along
    // +y, homing at `level` on `target`.
    static ProjectileInfo& Warhead(uint8_t level, uint16_t target, uint16_t component = NoObject) {
        ObjectSlot& w = ObjectTable[48];
        w = ObjectSlot{};
        w.objectType = 144;
        w.slotClass = 7;
        w.status = 1;
        w.pitch = 0x4000;
        w.speed = 300;
        w.forwardStale = 1;
        w.orientStale = 1;
        ProjectileInfo& info = ProjectileInfos[48 - ProjectileSlotFirst];
        info = {level, component, target, 500};
        return info;
    }

    // A shape with two parts whose part 1 is centred at (x, y, z) model
    // units, scale shift 1, as the shape of object type 2.
    void GiveShape(int16_t x, int16_t y, int16_t z) {
        std::vector<uint8_t> shape(kShapeBaseOffset + kShapeHeaderSize + 2 * kShapePartSize);
        uint8_t* header = shape.data() + kShapeBaseOffset;
        header[shape_header::kPartCount] = 2;
        header[shape_header::kRootCount] = 0;
        header[shape_header::kScaleShift] = 1;
        uint8_t* part1 = header + kShapeHeaderSize + kShapePartSize;
        const int16_t centre[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            part1[shape_part::kCentre + 2 * i] = uint8_t(centre[i]);
            part1[shape_part::kCentre + 2 * i + 1] = uint8_t(uint16_t(centre[i]) >> 8);
        }
        const XHandle handle = XMemHdlAlloc(int32_t(shape.size()), XMEM_TYPE_ANY);
        ASSERT_NE(handle, 0);
        std::memcpy(XMemHdlLock(handle), shape.data(), shape.size());
        XMemHdlUnlock(handle);
        ObjectType[2].shapeHandle = handle;
    }

    std::unique_ptr<pc::Machine> machine;
    XMemPools pools{};
};

TEST_F(HomingTest, AWarheadWhoseTargetCraftIsGoneExplodesWhereItIs) {
    SetFrame(8);
    ProjectileInfo& info = Warhead(3, 5);
    ObjectTable[48].position = {100, 200, 300};
    const uint16_t before = RandomState;
    UpdateObjects();
    EXPECT_EQ(DrawsBetween(before, RandomState), 1);  // the impact sound's draw
    EXPECT_EQ(ObjectTable[48].objectType, 129);
    EXPECT_EQ(ObjectTable[48].slotClass, 13);
    EXPECT_EQ(ObjectTable[48].position, (WorldVec{100, 200, 300}));
    EXPECT_EQ(info.homingLevel, 3);
}

TEST_F(HomingTest, TurnsAtMostItsRateSlowingDownUntilItIsOnCourse) {
    SetFrame(59);  // 4 frames a second
    Craft(5);
    ObjectTable[5].position = {100000, 0, 0};  // straight to the side: heading 0x4000
    Warhead(6, 5);                             // group 0 level 6: 9216 a second, 500 a second
    ObjectTable[48].speed = 400;
    UpdateObjects();
    EXPECT_EQ(ObjectTable[48].heading, 9216 / 4);
    EXPECT_EQ(ObjectTable[48].speed, 400 - 500 / 4);
    EXPECT_EQ(ObjectTable[48].pitch, 0x4000);
    EXPECT_EQ(ObjectTable[48].forwardStale, 0);  // rebuilt for the move
    UpdateObjects();
    EXPECT_EQ(ObjectTable[48].speed, 200);  // never below 200 while turning
    for (int frame = 0; frame < 10; ++frame) UpdateObjects();
    // On course it speeds up again, up to about the launch speed.
    EXPECT_GT(ObjectTable[48].speed, 200);
    EXPECT_LE(ObjectTable[48].speed, 500 + 500 / 4);
    EXPECT_GT(ObjectTable[48].position.x, 0);

    // Levels outside 1..6 (a damaged record) and no target do not steer.
    for (uint8_t level : {0, 7, 200}) {
        Warhead(level, 5);
        UpdateObjects();
        EXPECT_EQ(ObjectTable[48].heading, 0) << "level " << int(level);
    }
    Warhead(6, NoObject);
    UpdateObjects();
    EXPECT_EQ(ObjectTable[48].heading, 0);
}

TEST_F(HomingTest, AimsAtTheTargetedComponentOrElseAtTheCentre) {
    SetFrame(236);  // one frame a second: a level-6 warhead of group 14 turns 18432 at once
    Craft(5);
    ObjectTable[5].position = {0, 100000, 0};
    GiveShape(-8000, 0, 0);  // part 1 lies 8000 to the craft's left (x is the side)
    const auto headingFor = [](uint16_t component) {
        ProjectileInfo& info = Warhead(6, 5, component);
        ObjectTable[48].objectType = 149;
        (void)info;
        UpdateObjects();
        return ObjectTable[48].heading;
    };
    const uint16_t centre = headingFor(NoObject);
    EXPECT_EQ(centre, 0);
    EXPECT_EQ(headingFor(9), centre);  // past the part count: the centre
    const uint16_t part = headingFor(1);
    EXPECT_NE(part, centre);
    EXPECT_GT(AsInt16(part), -0x1000);
    EXPECT_LT(AsInt16(part), 0);  // a little to the left
}

}  // namespace
