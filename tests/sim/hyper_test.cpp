// The hyperspace sequence: levelling out, the obstruction test before the
// jump, the streak field, the phase times and the arrival at the other end.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/filmplay.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/random.h"
#include "game/render/viddrv.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "tests/sim/combatscene.h"

namespace {

// Slot of the player's craft. Player() reads it, and the arrival checks expect the view to come
// back to it, so the other craft in these tests go in slots 5 and 7.
constexpr uint16_t kPlayerSlot = 3;
// The obstruction cases use twice this radius as the sideways bound. A type-1 craft offset by 2 *
// 140 - 1 = 279 still blocks, while one at 280 on x, or -280 on z, is clear.
constexpr int32_t kFighterRadius = 140;  // object type 1

// Builds two groups and a player craft at the origin. Each call to RunHyperspaceSequence then
// moves the timer by FrameTicks. The video hooks are emptied so the sequence's blackouts, palette
// changes and view switches run without a screen.
class HyperTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        Group(0, 1, 1);
        Group(1, 1, 2);
        Craft(kPlayerSlot, 0, {0, 0, 0});
        MakePlayer(kPlayerSlot);
        // With 4 ticks per call, every timer the tests expect is a multiple of 4. For example, 820
        // in the levelling table is 205 calls.
        FrameTicks = 4;
        FlightViewport.width = 320;
        FlightViewport.height = 200;
        // A cockpit of views 0 and 18 with nothing to draw, so that the
        // sequence's view changes are taken.
        PlayerCockpit.views[0].kind = 1;
        PlayerCockpit.views[18].kind = 1;
        // Empty lambdas, so the sequence's calls into the video driver do nothing instead of
        // drawing.
        ActiveVideoDriver.blackOut = [] {};
        ActiveVideoDriver.refreshPalette = [] {};
        ActiveVideoDriver.setPaletteRange = [](const uint8_t*, int32_t, int32_t) {};
        ActiveVideoDriver.drawRle = [](const uint8_t*, int32_t, int32_t, int32_t, uint8_t, int32_t) {};
        ActiveVideoDriver.clearWindow = [] {};
    }

    static ObjectSlot& Player() { return ObjectTable[kPlayerSlot]; }

    // Phase 1 is the departure, in which the craft levels out. Aborting is allowed until the point
    // of no return; the obstruction test sees HyperspaceAbortAllowed cleared there.
    static void StartDeparture() {
        HyperspacePhase = 1;
        HyperspaceTimer = 0;
        HyperspaceAbortAllowed = 1;
    }

    // Runs the sequence until the phase leaves `phase` (or a bound of calls
    // is reached); the timer at that moment.
    static uint16_t RunWhile(uint8_t phase) {
        // The 2000-call bound (8000 ticks at FrameTicks 4) ends the loop if a phase never moves
        // on, so a broken sequence fails an expectation instead of hanging.
        for (int n = 0; n < 2000 && HyperspacePhase == phase; ++n) RunHyperspaceSequence();
        return HyperspaceTimer;
    }
};

// ------------------------------------------------------------------ the obstruction test

struct ObstructionCase {
    const char* name;
    bool isStatic;
    int32_t x, y, z;  // relative to the player (world units)
    bool blocks;
};

// Each case first clears slot 5 and static 0, so an obstacle from the previous case cannot block
// this one. It then places a single obstacle relative to the player and starts the timer one frame
// before kHyperNoReturnTicks. That way the one call crosses the point of no return and runs the
// path test.
TEST_F(HyperTest, ObjectsInThePathStopTheJumpAtThePointOfNoReturn) {
    const ObstructionCase cases[] = {
        {"craft ahead, overlapping", false, 0, 100000, 0, true},
        {"craft just overlapping on x", false, 2 * kFighterRadius - 1, 100000, 0, true},
        {"craft just clear on x", false, 2 * kFighterRadius, 100000, 0, false},
        {"craft just clear on z", false, 0, 100000, -2 * kFighterRadius, false},
        {"craft behind", false, 0, -100000, 0, false},
        {"craft level with the player", false, 0, 0, 0, false},
        {"craft just within reach", false, 0, 0x40000 - 1, 0, true},
        {"craft at the reach", false, 0, 0x40000, 0, false},
        {"static object ahead", true, 0, 100 * 256, 0, true},
        {"static object behind", true, 0, -100 * 256, 0, false},
    };
    for (const ObstructionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectTable[5] = ObjectSlot{};
        StaticObjects[0] = StaticObject{};
        Player().position = {1000, 2000, 3000};
        Player().speed = 50;
        // Static objects store 16-bit coordinates in units of 256 world units. The player is moved
        // to the origin and the offsets are divided by 256: 100 * 256 becomes 100.
        if (c.isStatic) {
            Player().position = {};
            Static(0, 1, 1, static_cast<int16_t>(c.x / 256), static_cast<int16_t>(c.y / 256),
                   static_cast<int16_t>(c.z / 256));
        } else {
            Craft(5, 1, {Player().position.x + c.x, Player().position.y + c.y, Player().position.z + c.z});
        }
        StartDeparture();
        // One frame short, so the single call below reaches the no-return time.
        HyperspaceTimer = kHyperNoReturnTicks - FrameTicks;  // this call is the first test
        const int32_t y = Player().position.y;
        RunHyperspaceSequence();
        EXPECT_EQ(HyperspaceAbortAllowed, 0);
        EXPECT_EQ(HyperspacePhase, c.blocks ? 0 : 1);
        // A blocked jump drops the craft to speed 10 and ends the sequence in phase 0. A clear
        // path keeps speed 50 and phase 1.
        EXPECT_EQ(Player().speed, c.blocks ? 10 : 50);
        EXPECT_EQ(Shown(53), c.blocks);
        EXPECT_EQ(Player().position.y, y + 4 * 1792);  // it shoots forward either way
        // Clears the shown messages, so Shown(53) in the next case reflects only that case.
        ResetMessageState();
    }
}

// Runs the whole departure with a craft straight ahead. The stop comes only once the timer has
// passed kHyperNoReturnTicks and before kHyperJumpTicks. Because the jump phase never ran, slot 5
// keeps its craft.
TEST_F(HyperTest, ACraftAheadStopsTheDepartureBetweenThreeAndFiveSeconds) {
    Craft(5, 1, {0, 100000, 0});
    StartDeparture();
    const uint16_t t = RunWhile(1);
    EXPECT_EQ(HyperspacePhase, 0);
    EXPECT_GE(t, kHyperNoReturnTicks);
    EXPECT_LT(t, kHyperJumpTicks);
    EXPECT_EQ(Player().speed, 10);
    EXPECT_TRUE(Shown(53));
    EXPECT_EQ(ObjectTable[5].objectType, 1);  // nothing was freed
}

// ------------------------------------------------------------------ levelling out

struct LevelCase {
    const char* name;
    Angle16 roll, heading, pitch;
    uint16_t levelAt;  // timer when the craft is level
};

TEST_F(HyperTest, TheCraftLevelsOutThenJumpsAtFiveSeconds) {
    // Levelling moves 80 units per call. Pitch 0x5000 or 0x3000 is 4096 from 0x4000: 51.2 calls,
    // rounded up to 52, gives 208. Pitch 0xF000 rises through 0xFFFF to 0x4000, a distance of
    // 0x5000 = 20480, which is 256 calls, or 1024.
    const LevelCase cases[] = {
        {"already level", 0, 0, 0x4000, 0},
        {"banked 90 degrees", 0x4000, 0, 0x4000, 820},  // 16384 / 20 ticks, in calls of 4
        {"banked the other way", 0xC000, 0, 0x4000, 820},
        {"turned right a little", 0, 0x0100, 0x4000, 16},  // 256 / 80 per call, rounded up
        {"nose down (pitch falls)", 0, 0, 0x5000, 208},
        {"nose up (pitch rises)", 0, 0, 0x3000, 208},
        {"upside down (pitch rises past 0xFFFF)", 0, 0, 0xF000, 1024},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player().position = {};
        Player().roll = c.roll;
        Player().heading = c.heading;
        Player().pitch = c.pitch;
        StartDeparture();
        uint16_t levelAt = 0xFFFF;
        // The loop checks only after a call, so a craft already level is recorded here as level at
        // timer 0.
        if (Player().roll == 0 && Player().heading == 0 && Player().pitch == 0x4000) levelAt = 0;
        while (HyperspacePhase == 1) {
            RunHyperspaceSequence();
            const ObjectSlot& p = Player();
            if (levelAt == 0xFFFF && p.roll == 0 && p.heading == 0 && p.pitch == 0x4000) levelAt = HyperspaceTimer;
            // Phase 1 must never run past the jump time. The loop stops as soon as the phase
            // changes.
            ASSERT_LE(HyperspaceTimer, kHyperJumpTicks);
        }
        EXPECT_EQ(levelAt, c.levelAt);
        EXPECT_EQ(HyperspaceTimer, kHyperJumpTicks);
        EXPECT_EQ(HyperspacePhase, 2);
        // At kHyperJumpTicks the craft is at speed 100 with its pitch command level. Its
        // orientation is marked stale, message 169 is shown and phase 2 is set for the jump.
        EXPECT_EQ(Player().speed, 100);
        EXPECT_EQ(CraftStates[kPlayerSlot].pitchCommand, 0x4000);
        EXPECT_EQ(Player().orientStale, 1);
        EXPECT_TRUE(Shown(169));
        ResetMessageState();
    }
}

// With film playback on, phase 1 runs its full time but ends in phase 0 without the jump. No
// message 169 is shown, no object appears in slot 0 and the group count stays 2.
TEST_F(HyperTest, DuringFilmPlaybackTheDepartureEndsWithoutTheJump) {
    FilmPlayback = 1;
    StartDeparture();
    EXPECT_EQ(RunWhile(1), kHyperJumpTicks);
    EXPECT_EQ(HyperspacePhase, 0);
    EXPECT_EQ(Player().speed, 100);
    EXPECT_FALSE(Shown(169));
    EXPECT_EQ(ObjectTable[0].objectType, 0);
    EXPECT_EQ(Mission.header.groupCount, 2);  // the flight goes on
}

// ------------------------------------------------------------------ the jump

TEST_F(HyperTest, TheJumpFreesAllButThePlayerAndPlacesTheSameStreaksWithoutMovingTheRandomSequence) {
    // Streak points from the first pass. The second pass starts from a different RandomState and
    // must place the same field.
    std::vector<std::array<int16_t, 3>> first;
    for (int jump = 0; jump < 2; ++jump) {
        Craft(7, 1, {5000, 5000, 5000});
        Static(4, 1, 1, 10, 10, 10);
        BackdropOption = 1;
        SpaceDustOption = 1;
        // Two different seeds. The register is unchanged after the call and the points come out
        // equal, so the field depends on neither the seed nor any draws.
        RandomState = jump == 0 ? 0x1234 : 0x4321;
        const uint16_t before = RandomState;
        HyperspacePhase = 2;
        RunHyperspaceSequence();
        EXPECT_EQ(RandomState, before);
        EXPECT_EQ(HyperspacePhase, 3);
        EXPECT_EQ(HyperspaceTimer, kHyperJumpTicks);
        EXPECT_EQ(ObjectTable[7].objectType, 0);
        EXPECT_EQ(Player().objectType, 1);
        EXPECT_EQ(Player().position, (WorldVec{0, 0, 0}));
        // The jump zeroes the group count and keeps 2 in HyperSavedGroupCount. The full-sequence
        // test sees the 2 come back at the end.
        EXPECT_EQ(Mission.header.groupCount, 0);
        EXPECT_EQ(HyperSavedGroupCount, 2);
        EXPECT_EQ(BackdropOption, 0);
        EXPECT_EQ(SpaceDustOption, 0);
        EXPECT_EQ(StreakFarVertex, 0x7E00);
        EXPECT_EQ(StreakNearVertex, 0x7E10);
        // Every static slot becomes a streak point with objectType 0, within x ±160, y 256..287
        // and z ±100.
        for (const StaticObject& s : StaticObjects) {
            EXPECT_EQ(s.objectType, 0);
            EXPECT_GE(s.x, -160);
            EXPECT_LE(s.x, 160);
            EXPECT_GE(s.y, 256);
            EXPECT_LE(s.y, 256 + 31);
            EXPECT_GE(s.z, -100);
            EXPECT_LE(s.z, 100);
        }
        std::vector<std::array<int16_t, 3>> points;
        for (const StaticObject& s : StaticObjects) points.push_back({s.x, s.y, s.z});
        if (jump == 0) first = points;
        EXPECT_EQ(points, first);
        // Restores the count, so the second pass saves 2 again like the first.
        Mission.header.groupCount = 2;
    }
    // A field, not one point repeated.
    EXPECT_NE(StaticObjects[0].x, StaticObjects[1].x);
}

// ------------------------------------------------------------------ the whole sequence

TEST_F(HyperTest, TheSequenceMovesOnAtItsTimesAndEndsLeftThroughHyperspace) {
    // The camera and view values below hold for this object type and chase distance. The chase
    // distance ends at 400 rather than this 500.
    Player().objectType = 16;
    BackdropOption = 1;
    SpaceDustOption = 1;
    FlightView.chaseDistance = 500;
    // Phase 2 with the timer at 0: this call performs the jump, which sets the timer to
    // kHyperJumpTicks and the phase to 3.
    HyperspacePhase = 2;
    HyperspaceTimer = 0;
    RunHyperspaceSequence();

    // Phase 3: the far vertex has reached its end by the time the streaks
    // stop stretching.
    std::vector<uint16_t> times;
    // The first timer at which the player's y leaves 0 must be exactly kHyperStretchedTicks. By
    // the end of phase 3 it is back at 0.
    uint16_t stretchedAt = 0;
    while (HyperspacePhase == 3) {
        RunHyperspaceSequence();
        if (stretchedAt == 0 && Player().position.y != 0) stretchedAt = HyperspaceTimer;
    }
    EXPECT_EQ(stretchedAt, kHyperStretchedTicks);
    EXPECT_EQ(HyperspaceTimer, kHyperFlyByTicks);
    EXPECT_EQ(StreakFarVertex, 0x8200);
    // At fly-by, the view is external with no view object, the camera sits at a fixed offset, both
    // view offsets are 0xF800 and the cockpit shows view 18.
    EXPECT_EQ(FlightView.viewObjectId, NoObject);
    EXPECT_EQ(FlightView.externalView, 1);
    EXPECT_EQ(ViewCameraPosition, (WorldVec{128, -896, 128}));
    EXPECT_EQ(FlightView.viewPitchOffset, 0xF800);
    EXPECT_EQ(FlightView.viewTurnOffset, 0xF800);
    EXPECT_EQ(CockpitView.current, 18);
    EXPECT_EQ(Player().position.y, 0);

    ASSERT_EQ(HyperspacePhase, 4);
    // Phase 4 lasts until kHyperShrinkTicks and gives the view back to the player's craft and
    // cockpit view 0.
    EXPECT_EQ(RunWhile(4), kHyperShrinkTicks);
    EXPECT_EQ(FlightView.viewObjectId, kPlayerSlot);
    EXPECT_EQ(FlightView.externalView, 0);
    EXPECT_EQ(CockpitView.current, 0);

    ASSERT_EQ(HyperspacePhase, 5);
    // Records the first timer at which the far vertex leaves 0x8200; the streaks start shrinking
    // at kHyperShrunkTicks.
    uint16_t shrinkingAt = 0;
    while (HyperspacePhase == 5) {
        RunHyperspaceSequence();
        if (shrinkingAt == 0 && StreakFarVertex != 0x8200) shrinkingAt = HyperspaceTimer;
    }
    EXPECT_EQ(shrinkingAt, kHyperShrunkTicks);
    EXPECT_EQ(HyperspaceTimer, kHyperArrivalTicks);
    EXPECT_EQ(ViewCameraPosition, (WorldVec{-128, 896, 128}));
    EXPECT_EQ(FlightView.viewTurnOffset, 0x7800);
    // Backdrop and dust come back at arrival, while the group count stays 0 until the final step.
    EXPECT_EQ(BackdropOption, 1);
    EXPECT_EQ(SpaceDustOption, 1);
    EXPECT_EQ(Mission.header.groupCount, 0);

    // Phase 6: drawn in toward -768, then carried on by the craft's own speed
    // (here by hand) until it passes 0.
    ASSERT_EQ(HyperspacePhase, 6);
    // After 300 calls the player has moved forward but not past -768. Speed is 30 and the mission
    // is not yet over.
    int32_t last = Player().position.y;
    ASSERT_LT(last, -768);
    for (int n = 0; n < 300; ++n) RunHyperspaceSequence();
    EXPECT_GT(Player().position.y, last);
    EXPECT_LE(Player().position.y, -768);
    EXPECT_EQ(Player().speed, 30);
    EXPECT_EQ(MissionOver, 0);
    // Once y is past 0, the sequence ends in phase 0 with MissionOver 2 and speed 0. The saved
    // group count is back, the chase distance is 400 and message 44 is shown.
    Player().position.y = 100;
    RunHyperspaceSequence();
    EXPECT_EQ(HyperspacePhase, 0);
    EXPECT_EQ(MissionOver, 2);
    EXPECT_EQ(Player().speed, 0);
    EXPECT_EQ(Mission.header.groupCount, 2);
    EXPECT_EQ(FlightView.chaseDistance, 400);
    EXPECT_TRUE(Shown(44));
}

// A slot index of 0xFF means there is no player craft. Phase 2 then ends the sequence at once.
TEST_F(HyperTest, WithoutAPlayerCraftTheSequenceEnds) {
    PlayerRefs.slotIndex = 0xFF;
    HyperspacePhase = 2;
    RunHyperspaceSequence();
    EXPECT_EQ(HyperspacePhase, 0);
}

}  // namespace
