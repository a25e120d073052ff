// The demo's training course and hyperdrive missions flown headless: a lap
// of the 12 gates counted into the score until the time runs out, and the
// arrival through hyperspace, the mission and the jump out of it.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/flight/missionflight.h"
#include "game/render/shape.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/training.h"
#include "game/sound/gamesnd.h"
#include "pc/keyboard.h"
#include "tests/flight/missionflight_fixture.h"

namespace {

// The phases the timer saw, one bit each (read on every tick).
uint32_t phasesSeen = 0;
void WatchPhases(pc::Regs& regs) {
    SoundTimerCallback(regs);
    phasesSeen |= 1u << HyperspacePhase;
}

class CourseScenario : public MissionFlightTest {
protected:
    void TearDown() override {
        TrainingCraft = 0;
        TrainingLevel = 0;
        MissionFlightTest::TearDown();
    }

    // Puts the player's craft a few units short of gate g's plane, turned
    // as the gate and moving through it, so that this frame's movement
    // crosses the plane near the gate's middle.
    static void LineUpWithGate(uint16_t g) {
        const ObjectSlot& gate = ObjectTable[g];
        ASSERT_TRUE(SelectShape(gate.objectType));
        const int32_t length = ShapeI16(CurrentShape.header + shape_header::kTrainingLength);
        const int32_t d = (gate.objectType == 98 ? -length : 0) + 32;
        ObjectSlot& player = ObjectTable[PlayerRefs.slotIndex];
        int32_t at[3] = {gate.position.x, gate.position.y, gate.position.z};
        for (int k = 0; k < 3; ++k) at[k] += 2 * ((d * gate.orient[k]) >> 15) - ((20 * gate.orient[k]) >> 15);
        player.position = {at[0], at[1], at[2]};
        player.previous = player.position;
        player.heading = gate.heading;
        player.pitch = gate.pitch;
        player.roll = gate.roll;
        player.forwardStale = player.orientStale = 1;
        player.speed = 100;  // 1820 units a second
        CraftState& craft = CraftStates[PlayerRefs.slotIndex];
        craft.pitchCommand = player.pitch;
        craft.headingCopy = player.heading;
    }
};

TEST_F(CourseScenario, ALapOfTheCourseRaisesTheLevelAndTheCountdownEndsTheFlight) {
    TrainingCraft = 1;
    TrainingLevel = 1;
    struct Lap {
        uint16_t secondsLeft = 0;
        int32_t score = 0;
        uint16_t levelScore = 0;
        uint8_t level = 0;
        MissionCountdownRecord countdown;
        uint16_t gatesLeft = 0, currentGate = 0;
    } lap;
    uint16_t passed = 0;
    const int code = Fly(kFlightMode320, "mission\\TRAIN.QEN", [&] {
        StartMissionFlight();
        ASSERT_EQ(PlayerRefs.slotIndex, 0);
        for (uint16_t g = 1; g <= 12; ++g) {
            ASSERT_EQ(ObjectTable[g].objectType, g % 2 == 1 ? 98 : 99) << g;
            ASSERT_EQ(ObjectTable[g].slotClass, 14) << g;
        }
        ASSERT_EQ(CurrentGate, 1);
        ASSERT_EQ(MissionCountdown.minutes, 4);
        ASSERT_EQ(MissionCountdown.seconds, 30);
        for (int frame = 0; frame < 10; ++frame) RunFlightFrame();

        // Gates 2..12, then gate 1 closes the lap.
        for (uint16_t n = 0; n < 12 && MissionOver == 0; ++n) {
            const uint16_t next = CurrentGate == 12 ? 1 : static_cast<uint16_t>(CurrentGate + 1);
            for (int tries = 0; tries < 5 && CurrentGate != next && TrainingLevel == 1; ++tries) {
                LineUpWithGate(next);
                if (next == 1) lap.secondsLeft = static_cast<uint16_t>(MissionCountdown.minutes * 60 + MissionCountdown.seconds);
                RunFlightFrame();
            }
            if (CurrentGate == next || TrainingLevel != 1) ++passed;
        }
        lap.score = TrainingScore;
        lap.levelScore = LevelScore;
        lap.level = TrainingLevel;
        lap.countdown = MissionCountdown;
        lap.gatesLeft = GatesLeft;
        lap.currentGate = CurrentGate;

        // Then the clock runs out: the flight ends a second after 0:00.
        MissionCountdown = {0, 3};
        for (int frame = 0; frame < 2000 && MissionOver == 0; ++frame) RunFlightFrame();
        EndMissionFlight();
    });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    EXPECT_EQ(passed, 12);
    EXPECT_EQ(lap.level, 2);
    EXPECT_EQ(lap.currentGate, 1);
    EXPECT_EQ(lap.gatesLeft, 12);
    EXPECT_GE(lap.countdown.minutes * 60 + lap.countdown.seconds, 239);  // 4:00, or a second less
    EXPECT_LE(lap.countdown.minutes * 60 + lap.countdown.seconds, 240);
    // The time left was counted in (the clock may have ticked once in the
    // lap's last frame).
    EXPECT_EQ(lap.score, lap.levelScore);
    EXPECT_GE(lap.levelScore, (lap.secondsLeft - 1) * 10);
    EXPECT_LE(lap.levelScore, lap.secondsLeft * 10);
    EXPECT_GT(lap.levelScore, 2000);
    EXPECT_EQ(MissionOver, 1);
    EXPECT_EQ(MissionState, 3);
}

TEST_F(CourseScenario, TheHyperdriveMissionArrivesFliesAndJumpsOut) {
    ArrivalCutScenes = 1;
    phasesSeen = 0;
    uint32_t arrivalPhases = 0;
    uint8_t overAfterFlying = 0xFF;
    uint32_t pirates = 0;
    uint32_t departureTicks = 0;
    const int code = Fly(
        kFlightMode320, "mission\\HYPER.QEN",
        [&] {
            StartMissionFlight();
            arrivalPhases = phasesSeen;
            phasesSeen = 0;
            for (int frame = 0; frame < 100; ++frame) RunFlightFrame();
            overAfterFlying = MissionOver;
            for (uint16_t s = 0; s < CraftSlotCount; ++s)
                pirates += ObjectTable[s].objectType != 0 && ObjectTable[s].flightGroup == 1 ? 1 : 0;

            // The hyperspace key: the craft levels out, jumps and arrives.
            pc::Machine::current().keyboard().type("h");
            for (int frame = 0; frame < 3000 && MissionOver == 0; ++frame) {
                RunFlightFrame();
                if (HyperspacePhase != 0) departureTicks += FrameTicks;
            }
            pc::Machine::current().keyboard().type("q");  // leaves the closing goals page
            EndMissionFlight();
        },
        WatchPhases);
    ASSERT_EQ(code, 7) << machine->stdoutText();
    // The arrival at the start: stretched streaks, the fly-by, the arrival.
    EXPECT_EQ(arrivalPhases & 0x78u, 0x78u) << std::hex << arrivalPhases;
    EXPECT_EQ(arrivalPhases & 0x06u, 0u) << std::hex << arrivalPhases;
    EXPECT_EQ(overAfterFlying, 0);
    EXPECT_GT(pirates, 0u);
    // The departure went through every phase and ended the flight.
    EXPECT_EQ(phasesSeen & 0x7Eu, 0x7Eu) << std::hex << phasesSeen;
    EXPECT_EQ(MissionOver, 2);
    EXPECT_GE(departureTicks, uint32_t{kHyperArrivalTicks} - 240);
}

}  // namespace
