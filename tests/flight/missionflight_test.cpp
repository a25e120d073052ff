// The mission flight: frame time, frame skipping, the flight timers, the
// mission clock and repairs, the target blink, the music mood, the palette
// blink of the timer callback, and whole flights of the demo missions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/flight/controls.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightglobals.h"
#include "game/flight/messages.h"
#include "game/flight/cockpit.h"
#include "game/flight/instruments.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/render/model.h"
#include "game/render/ftext.h"
#include "game/render/orient.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/training.h"
#include "game/sim/weapons.h"
#include "game/sound/gamesnd.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xtimer.h"
#include "pc/capture.h"
#include "pc/keyboard.h"
#include "tests/flight/missionflight_fixture.h"
#include "tools/lib/flightpal.h"

namespace {

// ------------------------------------------------------------------ frames

class FrameTest : public FlightVideoTest {
protected:
    // Every frame test starts from a call to Display with 0x13, so each frame under test draws
    // into a screen of that mode.
    void SetUp() override {
        FlightVideoTest::SetUp();
        Display(0x13);
    }

    // One frame as the program, with `pending` ticks gathered before it.
    void Frame(uint16_t pending) {
        // The gathered ticks are set directly so the frame sees exactly `pending` of them, and Run
        // executes the frame inside the machine.
        PendingTicks = pending;
        Run([] { RunFlightFrame(); });
    }

    // Whether the frame drew the view (the frame render leaves the view's
    // background colour at 251).
    bool DrawnFrame(uint16_t pending) {
        // The colour is cleared first so that a skipped frame leaves 0 and is not taken for drawn
        // because of an earlier frame's 251.
        ViewBackgroundColor = 0;
        Frame(pending);
        return ViewBackgroundColor == 251;
    }
};

// The step is the gathered ticks capped at 236, and the rate is 236 divided by the step, at least
// 1. For example, 300 and 237 both give 236 at rate 1, 7 gives rate 33 and 118 gives rate 2.
TEST_F(FrameTest, FrameTimeIsTheTicksGatheredAtMostOneSecond) {
    struct Row {
        uint8_t valid;
        uint16_t pending;
        uint16_t ticks, rate;
    };
    // The row with valid 0 follows the row with 118 on purpose: with the timing invalid its 300
    // ticks are ignored and the previous step of 118 is reused.
    const Row rows[] = {
        {1, 300, 236, 1}, {1, 4, 4, 59},   {1, 7, 7, 33},   {1, 236, 236, 1}, {1, 237, 236, 1},
        {1, 118, 118, 2}, {0, 300, 118, 2},  // timing not valid: the last step is kept, once
        {1, 5, 5, 47},
    };
    MissionOver = 1;  // only the frame time and the input step run
    for (const Row& r : rows) {
        // After every frame the flag reads 1 again, so an invalid timing affects only the one
        // frame it is set for.
        FrameTimingValid = r.valid;
        Frame(r.pending);
        EXPECT_EQ(FrameTicks, r.ticks) << "pending " << r.pending;
        EXPECT_EQ(FrameRate, r.rate) << "pending " << r.pending;
        EXPECT_EQ(FrameTimingValid, 1);
        // The gathered ticks are consumed by each frame, so the next row starts from its own
        // `pending` only.
        EXPECT_EQ(PendingTicks, 0);
    }
    // Fewer than 4 ticks: the frame waits for the timer.
    Run([] { XTimerInstall(nullptr); });
    Frame(1);
    // With 1 tick gathered the frame waits until at least 4 have passed. One more tick may land
    // before the frame reads the count, so 5 is accepted too.
    EXPECT_GE(FrameTicks, 4);
    EXPECT_LE(FrameTicks, 5);
    // The timer is removed inside the machine so later tests start without it.
    Run([] { XTimerRemove(); });
}

// In playback the step comes from the record's tick byte, not from the gathered ticks. A value of
// 0 becomes 4 (rate 59), and 255 is not capped at 236 here (rate 1).
TEST_F(FrameTest, PlaybackTakesTheRecordsTicksAndZeroCountsAsFour) {
    uint8_t record[kInputRecordBytes] = {};
    FilmPlayback = 1;
    FilmRecordCount = 100;
    MissionOver = 1;
    for (const auto& [ticks, expectTicks, expectRate] :
         std::vector<std::tuple<uint8_t, uint16_t, uint16_t>>{{0, 4, 59}, {10, 10, 23}, {255, 255, 1}, {4, 4, 59}}) {
        FilmRecord = record;  // the input step moves on to the next record
        // The tick byte is written after FilmRecord is reset, so each frame reads this row's
        // value.
        record[kInputRecordTicks] = ticks;
        Frame(3);
        EXPECT_EQ(FrameTicks, expectTicks) << int(ticks);
        EXPECT_EQ(FrameRate, expectRate) << int(ticks);
        // Playback leaves the 3 gathered ticks where they are, unlike a live frame, which zeroes
        // them.
        EXPECT_EQ(PendingTicks, 3);  // untouched by playback
    }
}

// The test checks that an ended mission stops the frame before its timer and clock pass, and that
// the same frame with the mission running does both.
TEST_F(FrameTest, AFrameThatEndsTheMissionRunsNoFurtherPass) {
    GeneralTimers[3] = 100;
    MissionClock.ticksToSecond = 5;
    MissionOver = 1;
    EXPECT_FALSE(DrawnFrame(10));
    // The timer still reads 100 and the clock is unchanged, so neither the timers nor the mission
    // clock ran.
    EXPECT_EQ(GeneralTimers[3], 100);
    EXPECT_EQ(MissionClock.ticksToSecond, 5);
    MissionOver = 0;
    EXPECT_TRUE(DrawnFrame(10));
    // With the mission running, the 10-tick step takes timer 3 from 100 to 90. The clock's 5 ticks
    // to the next second are used up, so one second is counted.
    EXPECT_EQ(GeneralTimers[3], 90);
    EXPECT_EQ(MissionClock.seconds, 1);
}

// With a factor of 3 and the countdown at 0, the first frame draws and the next two are skipped,
// so frames 0, 3 and 6 draw.
TEST_F(FrameTest, FrameSkippingDrawsOneFrameInTheFactorAndCountsSkippedTimeTwice) {
    FrameSkipFactor = 3;
    FrameSkipCountdown = 0;
    std::vector<int> drawn;
    std::vector<uint16_t> pending;
    for (int frame = 0; frame < 7; ++frame) {
        drawn.push_back(DrawnFrame(10));
        // The gathered ticks are read after each frame: 0 after a drawn frame, 10 after a skipped
        // one, which hands its step to the next frame.
        pending.push_back(PendingTicks);
    }
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 0, 1, 0, 0, 1}));
    // A skipped frame gives its own step back to the next frame.
    EXPECT_EQ(pending, (std::vector<uint16_t>{0, 10, 10, 0, 10, 10, 0}));

    // The film viewer's fast mode draws about one frame a second of flight
    // time.
    uint8_t records[9][kInputRecordBytes] = {};
    // Each record carries 59 ticks, so four records make 236 ticks of flight time.
    for (auto& record : records) record[kInputRecordTicks] = 59;
    FilmPlayback = 1;
    FilmRecord = records[0];
    FilmRecordCount = 9;
    FilmFastMode = 1;
    // The fast-mode budget starts at 0 so the first frame draws. It then draws again every fourth
    // record (frames 0, 4 and 8), one frame per 236 ticks.
    FilmFastBudget = 0;
    // The skip factor is set back to 1 so that only fast mode decides which frames draw.
    FrameSkipFactor = 1;
    drawn.clear();
    // Nothing is gathered here because playback takes each step from its record.
    for (int frame = 0; frame < 9; ++frame) drawn.push_back(DrawnFrame(0));
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

// ------------------------------------------------------------------ timers

// The timers run as the program (the repairs show their message).
class FlightTimerTest : public FlightVideoTest {
protected:
    void SetUp() override {
        FlightVideoTest::SetUp();
        Display(0x13);
        // A step of 7 ticks at rate 33, with a full 236 ticks to the next second, is the starting
        // point every timer test assumes.
        Tick(7);
        MissionClock.ticksToSecond = 236;
    }
    static void Tick(uint16_t ticks) {
        FrameTicks = ticks;
        // The rate is derived the same way the frame does it, 236 divided by the step with a floor
        // of 1, so the timers see a consistent pair.
        FrameRate = std::max<uint16_t>(uint16_t(236 / ticks), 1);
    }
    // Frames of FrameTicks until one mission second has passed.
    static void OneSecond() {
        const uint8_t seconds = MissionClock.seconds;
        // The loop stops at the first change of the seconds (about 34 calls at 7 ticks). The bound
        // of 1000 ends it if the clock never moves.
        for (int i = 0; i < 1000 && MissionClock.seconds == seconds; ++i) UpdateFlightTimers();
    }
};

// The general timers fall by the step and stop at 0: 3 and 7 both end at 0, and a timer already at
// 0 stays there. The craft's decision countdown is not clamped.
TEST_F(FlightTimerTest, TimersCountDownByTheFrameStep) {
    GeneralTimers[0] = 100;
    GeneralTimers[5] = 3;
    GeneralTimers[19] = 7;
    ObjectTable[2].objectType = 2;
    CraftState& c = CraftStates[2];
    c.decisionCountdown = 3;
    c.maneuverTimer = 5;
    c.shortTimer = 10;
    c.warningTimer = 1;
    // Slot 3 has no object type, so its craft record is skipped even though it holds a count.
    CraftStates[3].decisionCountdown = 50;  // a free slot's record is left alone
    UpdateFlightTimers();
    EXPECT_EQ(GeneralTimers[0], 93);
    // The fall of 7 is larger than 3, yet the result is 0, not a wrapped value.
    EXPECT_EQ(GeneralTimers[5], 0);
    EXPECT_EQ(GeneralTimers[19], 0);
    EXPECT_EQ(GeneralTimers[1], 0);
    EXPECT_EQ(c.decisionCountdown, -4);  // the AI adds its reload to what is left
    EXPECT_EQ(c.maneuverTimer, 0);
    // 10 minus 7 leaves 3 on the short timer.
    EXPECT_EQ(c.shortTimer, 3);
    EXPECT_EQ(c.warningTimer, 0);
    EXPECT_EQ(CraftStates[3].decisionCountdown, 50);
    c.decisionCountdown = -32766;
    UpdateFlightTimers();
    // -32766 minus 7 is -32773, which wraps in 16 bits to 65536 - 32773 = 32763.
    EXPECT_EQ(c.decisionCountdown, 32763);  // wraps as a 16-bit value
}

TEST_F(FlightTimerTest, TheMissionClockCountsSecondsMinutesAndHours) {
    // The record's fields are ticks to the next second, then seconds, minutes and hours.
    MissionClock = {10, 0, 0, 0};
    UpdateFlightTimers();
    // 10 - 7 leaves 3 ticks, so no second has passed yet.
    EXPECT_EQ(MissionClock, (MissionClockRecord{3, 0, 0, 0}));
    UpdateFlightTimers();
    // 3 - 7 is -4, so a second passes and the next one starts at 236 - 4 = 232.
    EXPECT_EQ(MissionClock, (MissionClockRecord{232, 1, 0, 0}));
    MissionClock = {1, 59, 59, 23};
    ObjectTable[7].objectType = 137;
    // The object of type 137 ages once for each second that passes, shown by its age going from 9
    // to 10.
    ObjectTable[7].age = 9;
    UpdateFlightTimers();
    // 1 - 7 leaves 230 ticks. The seconds roll into minutes, the minutes into hours, and 24 hours
    // roll back to 0.
    EXPECT_EQ(MissionClock, (MissionClockRecord{230, 0, 0, 0}));
    EXPECT_EQ(ObjectTable[7].age, 10);
    MissionClock = {1, 59, 59, 2};
    UpdateFlightTimers();
    // From hour 2 the same roll only carries into hour 3.
    EXPECT_EQ(MissionClock, (MissionClockRecord{230, 0, 0, 3}));
    // Not while the hyperspace sequence runs.
    HyperspacePhase = 4;
    // With the hyperspace phase at 4 the clock stays at 230 ticks and hour 3.
    UpdateFlightTimers();
    EXPECT_EQ(MissionClock, (MissionClockRecord{230, 0, 0, 3}));
}

// Each row starts a countdown (minutes, seconds) and runs two mission seconds. The rows cover a
// minute borrowing, stopping at zero without ending, and a training flight ending one second after
// reaching zero.
TEST_F(FlightTimerTest, TheCountdownEndsATrainingFlightOneSecondAfterZero) {
    struct Row {
        uint8_t training;
        MissionCountdownRecord start;
        MissionCountdownRecord after;  // two seconds later
        uint8_t over;
    };
    const Row rows[] = {
        {0, {1, 1}, {0, 59}, 0}, {0, {0, 1}, {0, 0}, 0}, {0, {0, 0}, {0, 0}, 0},
        {1, {0, 2}, {0, 0}, 0},  {1, {0, 1}, {0, 0}, 1},
    };
    for (const Row& r : rows) {
        // Each row resets the program state so no row's clock or flags carry into the next, and
        // the step is set again afterwards.
        ResetProgramState();
        Tick(7);
        TrainingFlight = r.training;
        MissionCountdown = r.start;
        MissionState = 3;
        // In the training row starting at 0:01, the first second brings the countdown to 0:00 and
        // the second one ends the flight. The row starting at 0:02 only just reaches 0:00.
        OneSecond();
        OneSecond();
        const std::string row = std::to_string(r.start.minutes) + ":" + std::to_string(r.start.seconds) +
                                (r.training != 0 ? " training" : "");
        EXPECT_EQ(MissionCountdown, r.after) << row;
        EXPECT_EQ(MissionOver, r.over) << row;
        // Ending the flight changes MissionOver only; the mission state stays 3 in every row.
        EXPECT_EQ(MissionState, 3) << row;
    }
}

TEST_F(FlightTimerTest, OnlyTheFirstSystemByPriorityIsRepaired) {
    // The repairs act on the player's craft, so slot 0 is given a craft type and made the player's
    // slot.
    ObjectTable[0].objectType = 2;
    PlayerRefs.slotIndex = 0;
    CraftStates[0].primaryWorking = 0;
    // Each entry is priority, status and repair time. Every system starts working (status 100),
    // and the three overrides below break systems 2, 3 and 8.
    for (uint16_t i = 0; i < CraftSystemCount; ++i) SystemRepairTable[i] = {uint8_t(9 - i), 100, 0};
    // A lower priority number is repaired first, and of two equal numbers the lower index goes
    // first.
    SystemRepairTable[2] = {5, 0, 1};   // laser recharge, priority 5
    SystemRepairTable[3] = {5, 0, 4};   // flight control, priority 5 too: later index waits
    SystemRepairTable[8] = {9, 0, 0};   // beam: out of order, but lower in priority
    // In the first second system 2's repair time falls from 1 to 0, but it is not yet repaired.
    OneSecond();
    EXPECT_EQ(SystemRepairTable[2].repairTime, 0);
    EXPECT_EQ(SystemRepairTable[2].status, 0);
    OneSecond();
    // A system is repaired in the second after its repair time reaches 0, and its bit is then set
    // in the working mask.
    EXPECT_EQ(SystemRepairTable[2].status, 100);
    EXPECT_EQ(CraftStates[0].primaryWorking, 0x10);
    // The repair shows its message through the message parameters, filled with these two values.
    EXPECT_EQ(MessageParams[0], 166);
    EXPECT_EQ(MessageParams[1], 26);
    OneSecond();
    // System 3 starts only once system 2 is done: its time goes 4 to 3, and system 8 is still
    // waiting.
    EXPECT_EQ(SystemRepairTable[3].repairTime, 3);
    EXPECT_EQ(SystemRepairTable[8].status, 0);
    // Three more seconds bring system 3's time to 0, and the fourth repairs it.
    for (int s = 0; s < 4; ++s) OneSecond();
    EXPECT_EQ(SystemRepairTable[3].status, 100);
    EXPECT_EQ(CraftStates[0].primaryWorking, 0x30);
    EXPECT_EQ(SystemRepairTable[8].status, 0);
    OneSecond();
    // System 8 starts at 0, so a single second repairs it and sets bit 0x100.
    EXPECT_EQ(SystemRepairTable[8].status, 100);
    EXPECT_EQ(CraftStates[0].primaryWorking, 0x130);
    EXPECT_EQ(MessageParams[0], 166);
}

TEST_F(FlightTimerTest, TheTargetBlinksShortForFarTargetsAndLongForNearOnes) {
    // The bit's phases in ticks: the countdown runs below 0 at the toggle.
    const auto phases = [](int toggles) {
        std::vector<int> lengths;
        int ticks = 0;
        uint16_t bit = TargetBlinkWord & TargetBlinkBit;
        while (int(lengths.size()) < toggles) {
            UpdateFlightTimers();
            ticks += FrameTicks;
            if ((TargetBlinkWord & TargetBlinkBit) != bit) {
                lengths.push_back(ticks);
                ticks = 0;
                bit = TargetBlinkWord & TargetBlinkBit;
            }
        }
        return lengths;
    };
    // One tick per frame measures the phases to the tick. The rate is set to 236 by hand because
    // Tick(1) would give 236 anyway only through the division.
    Tick(1);
    FrameRate = 236;
    // With the countdown at 0 the first toggle comes after the first tick, which is why every list
    // starts with 1.
    TargetBlinkCountdown = 0;
    // No target: an even blink.
    EXPECT_EQ(phases(3), (std::vector<int>{1, 119, 119}));
    ObjectTable[0].objectType = 2;
    PlayerRefs.slotIndex = 0;
    ObjectTable[5].objectType = 2;
    ObjectType[2].radius = 1000;
    CurrentTarget = 5;
    // Near (radius above distance / 32): lit long, dark short.
    ObjectTable[5].position = {0, 31000, 0};
    TargetBlinkWord = 0;
    TargetBlinkCountdown = 0;
    EXPECT_EQ(phases(4), (std::vector<int>{1, 119, 15, 119}));
    // Far: lit short, dark long.
    ObjectTable[5].position = {0, 33000, 0};
    TargetBlinkWord = 0;
    TargetBlinkCountdown = 0;
    EXPECT_EQ(phases(4), (std::vector<int>{1, 15, 119, 15}));
    // The renderer's highlight word and component.
    TargetMarkWord = 0x1000;
    PlayerTargetComponent = 3;
    UpdateFlightTimers();
    // The highlight word combines the target's id, the current blink bit and the mark word.
    EXPECT_EQ(HighlightId, 5 | (TargetBlinkWord & TargetBlinkBit) | 0x1000);
    EXPECT_EQ(HighlightComponent, 3);
    // A static target counts too.
    StaticObjects[2].objectType = 75;
    // A radius of 0xFFFF keeps the static object near at any distance, giving the near pattern of
    // 119 then 15.
    ObjectType[75].radius = 0xFFFF;
    CurrentTarget = StaticIdBase + 2;
    TargetBlinkWord = 0;
    TargetBlinkCountdown = 0;
    EXPECT_EQ(phases(3), (std::vector<int>{1, 119, 15}));
}

// ------------------------------------------------------------------ music

class MusicMoodTest : public ProgramStateTest {
protected:
    // A working craft of `type` on `side` at (x, 0, 0).
    static void Craft(uint16_t slot, uint8_t type, uint8_t side, int32_t x) {
        // The slot class is copied from the object type so the craft is grouped the same way as
        // one the mission places.
        ObjectTable[slot].objectType = type;
        ObjectTable[slot].slotClass = ObjectType[type].slotClass;
        ObjectTable[slot].iff = side;
        ObjectTable[slot].position = {x, 0, 0};
        // 0x3FF marks the craft as working. The disabled-hostile scene clears it to 0 to show that
        // such a craft is not counted.
        CraftStates[slot].primaryWorking = 0x3FF;
    }
    void SetUp() override {
        ProgramStateTest::SetUp();
        PlayerIff = 1;
        PlayerRefs.slotIndex = 0;
        // The player's craft sits at the origin, so each hostile's x is its distance from the
        // player.
        Craft(0, 2, 1, 0);
    }
};

TEST_F(MusicMoodTest, TheSituationChoosesTheMood) {
    struct Scene {
        const char* name;
        std::function<void()> set;
        MusicMoodChoice mood;
        uint8_t combat;  // CombatStarted afterwards
    };
    const std::vector<Scene> scenes = {
        {"nobody about", [] {}, {1, 0}, 0},
        {"nobody about after combat", [] { CombatStarted = 1; }, {2, 0}, 1},
        {"primary goals done", [] { GoalLevelStates[0] = 1; }, {11, 0}, 0},
        {"primary goals failed", [] { GoalLevelStates[0] = 2; Craft(1, 2, 0, 100); }, {10, 0}, 0},
        {"goal music holds", [] { GeneralTimers[12] = 5; }, {11, 0}, 0},
        {"a disabled hostile does not count", [] { Craft(1, 2, 0, 100); CraftStates[1].primaryWorking = 0; }, {1, 0}, 0},
        {"a side outside 0..5 does not count", [] { Craft(1, 2, 9, 100); }, {1, 0}, 0},
        {"hostile far away", [] { Craft(1, 2, 0, 0x20000 + 3 * 0x8000); }, {1, 2}, 0},
        {"hostile very far away", [] { Craft(1, 2, 0, 0x400000); }, {1, 0}, 0},
        {"hostile just in range", [] { Craft(1, 2, 0, 0x20000); }, {3, 0}, 1},
        {"far for the first time is near after combat", [] { CombatStarted = 1; Craft(1, 2, 0, 0x30000); }, {3, 0}, 1},
        {"a large hostile counts a quarter", [] { Craft(1, 43, 0, 0x60000); }, {3, 0}, 1},
        {"a large hostile close by", [] { Craft(1, 43, 0, 0x1C000); }, {8, 0}, 1},
        {"side 4 in range", [] { Craft(1, 2, 4, 0x18000); }, {5, 0}, 1},
        {"side 2 in range", [] { Craft(1, 2, 2, 0x18000); }, {4, 0}, 1},
        {"an incoming warhead", [] {
             Craft(1, 2, 0, 0x8000);
             // Type 144 in a projectile slot, with its info entry filled, makes an incoming
             // warhead that sets the mood to 8.
             ObjectTable[60].objectType = 144;
             ProjectileInfos[60 - ProjectileSlotFirst] = {3, 0xFFFF, 0, 300};
         }, {8, 0}, 1},
        {"outnumbered close by", [] { Craft(1, 2, 0, 0x4000); Craft(2, 27, 0, 0x9000); }, {8, 0}, 1},
        {"evenly matched", [] { Craft(1, 2, 0, 0x4000); Craft(2, 2, 1, 0x9000); }, {7, 0}, 1},
        {"outnumbered eight to seven", [] {
             for (uint16_t s = 1; s <= 4; ++s) Craft(s, 27, 0, 0x8000);
             for (uint16_t s = 5; s <= 7; ++s) Craft(s, 27, 1, 0x9000);
         }, {7, 0}, 1},
        {"outnumbered three to two", [] {
             Craft(1, 27, 0, 0x4000);
             Craft(2, 2, 0, 0x4000);
             Craft(3, 2, 1, 0x9000);
         }, {6, 0}, 1},
        {"a side named hostile", [] {
             for (uint16_t s = 1; s <= 3; ++s) Craft(s, 2, 3, 0x4000);
             // The hostile scene differs from the next one only in the first character of side
             // name 1.
             Mission.header.sideNames[1][0] = '1';
         }, {8, 0}, 1},
        {"a side not named hostile", [] {
             for (uint16_t s = 1; s <= 3; ++s) Craft(s, 2, 3, 0x4000);
         }, {7, 0}, 1},
        {"group goals nearly all done", [] {
             Craft(1, 2, 0, 0x4000);
             Mission.header.groupCount = 5;
             // Four of the five groups have goal state 1 and the fifth has 4, which gives mood 9.
             for (uint16_t g = 0; g < 5; ++g) FlightGroupStatus[g].goalStates[0] = g == 4 ? 4 : 1;
         }, {9, 0}, 1},
    };
    for (const Scene& scene : scenes) {
        // SetUp runs again for each scene because every lambda only adds to the state it finds.
        SetUp();
        scene.set();
        EXPECT_EQ(ChooseMusicMood(), scene.mood) << scene.name;
        EXPECT_EQ(CombatStarted, scene.combat) << scene.name;
    }
    // Training: by the clock and the gates left.
    const struct {
        MissionCountdownRecord left;
        uint16_t gates;
        int16_t mood;
    } training[] = {{{0, 19}, 5, 8}, {{0, 20}, 1, 9}, {{1, 0}, 2, 7}, {{1, 0}, 3, 6}};
    for (const auto& t : training) {
        SetUp();
        TrainingFlight = 1;
        MissionCountdown = t.left;
        GatesLeft = t.gates;
        EXPECT_EQ(ChooseMusicMood().mood, t.mood) << int(t.gates);
    }
}

TEST_F(MusicMoodTest, TheMoodIsChosenFourTimesASecondWhileMusicPlays) {
    FrameTicks = 4;
    GeneralTimers[1] = 0;
    // No music store is counted yet, so the call returns before touching the mood timer.
    UpdateMusicMood();  // no music store: nothing
    EXPECT_EQ(GeneralTimers[1], 0);
    MusicStoreCount = 1;
    FlightMusicOn = 0;
    UpdateMusicMood();
    EXPECT_EQ(GeneralTimers[1], 0);
    FlightMusicOn = 1;
    UpdateMusicMood();
    // The mood timer is set to 59, a quarter of the 236 ticks in a second, so the mood is chosen
    // four times a second.
    EXPECT_EQ(GeneralTimers[1], 59);
}

// ------------------------------------------------------------------ palette blink

// Entry 248's green of sets 0..4.
constexpr uint8_t kBlinkGreen[5] = {63, 48, 34, 20, 6};

// The log counts timer ticks and records the tick at which entry 248's green changed, its new
// value, and whether the flight was loading at that moment.
struct BlinkLog {
    int ticks = 0;
    struct Change {
        int tick;
        uint8_t green;
        uint8_t loading;
    };
    std::vector<Change> changes;
};
BlinkLog blinkLog;

// The game's timer callback, watched: every change of DAC entry 248.
void WatchedTimerCallback(pc::Regs& regs) {
    // The DAC holds three bytes per entry, so 248 * 3 + 1 is entry 248's green.
    const uint8_t before = pc::Machine::current().vga().dac()[248 * 3 + 1];
    ++blinkLog.ticks;
    // The game's own callback runs between the two reads, so any change in green is its work.
    SoundTimerCallback(regs);
    const uint8_t after = pc::Machine::current().vga().dac()[248 * 3 + 1];
    if (after != before) blinkLog.changes.push_back({blinkLog.ticks, after, FlightLoading});

}

class PaletteBlinkTest : public FlightVideoTest {
protected:
    void SetUp() override {
        FlightVideoTest::SetUp();
        // The log is global and the callback writes to it, so it is cleared before every test.
        blinkLog = BlinkLog{};
    }
    // The ticks of the blink steps within `ticks` timer ticks.
    std::vector<int> StepsWithin(int ticks) {
        // The log is cleared again so the steps counted come from this run only.
        blinkLog = BlinkLog{};
        Run([&] {
            XTimerInstall(WatchedTimerCallback);
            while (blinkLog.ticks < ticks) pc::idle();
            // The watcher is removed before returning so no later code keeps logging.
            XTimerRemove();
        });
        std::vector<int> steps;
        for (const auto& c : blinkLog.changes) steps.push_back(c.tick);
        return steps;
    }
};

TEST_F(PaletteBlinkTest, StepsEvery19TicksWithThePaletteUpAnd37WhileLoading) {
    FlightLoading = 1;
    // While loading, the first step comes on tick 1 and then one every 37 ticks: 1, 38, 75 and 112
    // within 120 ticks.
    EXPECT_EQ(StepsWithin(120), (std::vector<int>{1, 38, 75, 112}));
    // The sets run 1, 2, 3, 4, 0, 1 ...
    std::vector<uint8_t> greens;
    for (const auto& c : blinkLog.changes) greens.push_back(c.green);
    EXPECT_EQ(greens, (std::vector<uint8_t>{kBlinkGreen[1], kBlinkGreen[2], kBlinkGreen[3], kBlinkGreen[4]}));

    // The sound state is reset so the blink counter and the set start over, which makes the next
    // steps begin on tick 1 again.
    ResetGameSoundState();
    FlightLoading = 0;
    FlightPaletteUp = 1;
    PaletteCyclingOption = 1;
    // With the palette up and cycling on, a step comes every 19 ticks: 1, 20, 39, 58.
    EXPECT_EQ(StepsWithin(60), (std::vector<int>{1, 20, 39, 58}));
    // Entries 249 and 250 follow their own sets.
    const uint8_t* dac = machine->vga().dac();
    EXPECT_EQ(dac[249 * 3 + 1], 32);  // set 4 of entry 249: 63, 32, 31
    PaletteCyclingOption = 0;
    // Cycling turned off stops the steps, and so does the palette being down, even with cycling
    // on.
    EXPECT_TRUE(StepsWithin(60).empty());
    PaletteCyclingOption = 1;
    FlightPaletteUp = 0;
    EXPECT_TRUE(StepsWithin(60).empty());
    // The software palette is not touched.
    EXPECT_EQ(FlightPalette.entries[248 * 3 + 1], 0);
}

// ------------------------------------------------------------------ whole flights

TEST_F(MissionFlightTest, TheDemoMissionStartsFliesAndEndsInBothModes) {
    // The palette file has to appear in the flight palette from entry 64 on, three bytes per
    // entry.
    const std::vector<uint8_t> vgaPac = tools::FlightPaletteFile();
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        const std::string row = mode == kFlightMode320 ? "320x200" : "640x480";
        std::vector<uint8_t> screen;
        int32_t viewHeight = 0, width = 0, scopeCentre[2] = {};
        // The body runs inside the flight and stores what it needs in the captured variables,
        // because the screen and the geometry are checked after the program exits.
        const int code = Fly(mode, "mission\\DEMO.QEN", [&] {
            StartMissionFlight();
            EXPECT_EQ(FlightLoading, 0) << row;
            EXPECT_EQ(MissionFlown, 1) << row;
            EXPECT_EQ(MissionState, 3) << row;
            EXPECT_EQ(MissionOver, 0) << row;
            EXPECT_EQ(FlightPaletteUp, 1) << row;
            EXPECT_EQ(InputSpoolOn, 1) << row;
            EXPECT_EQ(FilmRecordLimit, 0x20000u) << row;
            EXPECT_EQ(SunVector[0], 18000);
            EXPECT_EQ(SunVector[2], -18000);
            EXPECT_TRUE(std::equal(vgaPac.begin(), vgaPac.end(), FlightPalette.entries + 64 * 3)) << row;
            EXPECT_TRUE(std::all_of(std::begin(StarFieldTable), std::end(StarFieldTable),
                                    [](const uint8_t* e) { return e[0] <= 124 && e[1] <= 3; }));
            // The first two star entries differ, so the star field was not filled with a single
            // value.
            EXPECT_NE(StarFieldTable[0][0], StarFieldTable[1][0]);
            // Sixty frames are enough for at least one mission second to pass.
            for (int frame = 0; frame < 60; ++frame) RunFlightFrame();
            EXPECT_GE(MissionClock.seconds, 1) << row;
            screen = pc::captureIndexed(pc::Machine::current()).pixels;
            viewHeight = FlightScreen.viewHeight;
            width = FlightScreen.width;
            scopeCentre[0] = PlayerCockpit.indicators[0].x;
            // Indicator 0's position is kept as the centre of the radar scope that is checked
            // below.
            scopeCentre[1] = PlayerCockpit.indicators[0].y;
            // The screen and the geometry are captured before EndMissionFlight, which sets the
            // palette down, clears the view buffer and switches back to the 320 mode.
            EndMissionFlight();
            EXPECT_EQ(FlightPaletteUp, 0) << row;
            EXPECT_EQ(FlightGlobals.handles.viewBuffer, 0) << row;
            EXPECT_EQ(FlightDisplay.currentMode, kFlightMode320) << row;
        });
        // 7 is the exit code of a flight that ran to its end. The program's output is shown if it
        // differs.
        EXPECT_EQ(code, 7) << row << ": " << machine->stdoutText();
        EXPECT_EQ(machine->vga().mode(), 0x13) << row;
        // The view shows mostly background with stars (and the backdrop's
        // images), the cockpit's radar scopes in the panel's scope colour.
        ASSERT_EQ(screen.size(), size_t(width) * (mode == kFlightMode320 ? 200 : 480)) << row;
        // The view takes the first viewHeight rows of the screen, and the panel lies below them.
        const auto viewEnd = screen.begin() + ptrdiff_t(width) * viewHeight;
        // Pixels of 252 and above count as stars, and 251 is the background.
        const auto stars = std::count_if(screen.begin(), viewEnd, [](uint8_t p) { return p >= 252; });
        const auto background = std::count(screen.begin(), viewEnd, uint8_t{251});
        EXPECT_GT(stars, 20) << row;
        EXPECT_GT(background, width * viewHeight / 2) << row;
        int scope = 0;
        // The window is 16 by 16, 256 pixels around the scope's centre, and more than 200 of them
        // must be the scope background.
        for (int32_t y = scopeCentre[1] - 8; y < scopeCentre[1] + 8; ++y)
            for (int32_t x = scopeCentre[0] - 8; x < scopeCentre[0] + 8; ++x)
                scope += screen[size_t(y) * width + x] == kScopeBackgroundColor;
        EXPECT_GT(scope, 200) << row;
    }
}

TEST_F(MissionFlightTest, EveryDemoMissionStartsWithAndWithoutTheArrival) {
    for (const char* name : {"mission\\DEMO.QEN", "mission\\HYPER.QEN", "mission\\OLDSTYLE.QEN"}) {
        for (uint8_t cutScenes : {0, 1}) {
            // Each mission runs with the arrival off and on, so both start paths are exercised.
            ArrivalCutScenes = cutScenes;
            const int code = Fly(kFlightMode320, name, [] {
                StartMissionFlight();
                for (int frame = 0; frame < 5; ++frame) RunFlightFrame();
                EndMissionFlight();
            });
            EXPECT_EQ(code, 7) << name << " " << int(cutScenes) << ": " << machine->stdoutText();
            // After each flight the hyperspace phase is back at 0 and the mission state is 3.
            EXPECT_EQ(HyperspacePhase, 0) << name;
            EXPECT_EQ(MissionState, 3) << name;
        }
    }
}

TEST_F(MissionFlightTest, AMissionThatCannotBeReadEndsTheFlightAsAMissingFile) {
    // The key is typed before the flight so it is waiting when the disk-error box asks, and F
    // chooses fail.
    machine->keyboard().type("F");  // the disk-error box: fail
    const int code = Fly(kFlightMode320, "mission\\NOSUCH.QEN", [] { StartMissionFlight(); });
    // A mission that cannot be read makes the program exit with code 0, and its output names the
    // missing path.
    EXPECT_EQ(code, 0);
    EXPECT_NE(machine->stdoutText().find("mission\\NOSUCH.QEN"), std::string::npos) << machine->stdoutText();
}

// What the machine was told of the mouse's steering, as the timer ticks
// saw it change (from off).
std::vector<bool> steeringSeen;

void SteeringTimerCallback(pc::Regs& regs) {
    SoundTimerCallback(regs);
    const bool on = pc::Machine::current().mouseSteers();
    // Only changes are appended, measured against the last value seen or against off when the list
    // is empty. {true, false} therefore means steering came on once and went off once.
    if (on != (steeringSeen.empty() ? false : steeringSeen.back())) steeringSeen.push_back(on);
}

TEST_F(MissionFlightTest, ATrainingFlightRunsUntilItsTimeIsUp) {
    // Level 10 leaves 0:50 on the clock; the flight ends a second after 0:00.
    TrainingCraft = 1;
    // Level 10 is the level the comment above ties to 0:50 left on the clock.
    TrainingLevel = 10;
    steeringSeen.clear();
    // RunMissionFlight covers the start, all the frames and the end, and the steering watcher
    // takes the place of the timer callback.
    const int code = Fly(kFlightMode320, "mission\\TRAIN.QEN", [] { RunMissionFlight(0); }, SteeringTimerCallback);
    EXPECT_EQ(code, 7) << machine->stdoutText();
    // The mouse steered for the frames of the flight only (a window holds it
    // for them), and the hint left no trace on the flight.
    EXPECT_EQ(steeringSeen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(machine->mouseSteers());
    EXPECT_EQ(MissionOver, 1);
    EXPECT_EQ(MissionState, 3);
    EXPECT_EQ(MissionClock.minutes, 0);
    // The clock shows 51 seconds: the 50 seconds of the countdown plus the second after 0:00 that
    // ends the flight.
    EXPECT_EQ(MissionClock.seconds, 51);
    EXPECT_EQ(TrainingScore, 90000);
    EXPECT_EQ(FlightPaletteUp, 0);
    // After the flight the palette is down and the strings handle has been cleared.
    EXPECT_EQ(FlightGlobals.handles.strings, 0);
}

TEST_F(MissionFlightTest, ThePaletteBlinksWhileTheFlightLoadsAndWhileItFlies) {
    blinkLog = BlinkLog{};
    const int code = Fly(
        kFlightMode320, "mission\\DEMO.QEN",
        [] {
            // From the CD, as an installation of kind 0 runs: loading takes
            // the drive's time.
            pc::Machine::current().dos().selectDrive(3);
            pc::chdir("\\QENDEMO");
            StartMissionFlight();
            const int start = blinkLog.ticks;
            while (blinkLog.ticks < start + 200) RunFlightFrame();
            EndMissionFlight();
        },
        WatchedTimerCallback);
    ASSERT_EQ(code, 7) << machine->stdoutText();
    ASSERT_GE(blinkLog.changes.size(), 5u);

    bool loading = false, flying = false;
    // Only pairs of changes made in the same state are checked. The gap that crosses from loading
    // to flying belongs to neither rate.
    for (size_t i = 1; i < blinkLog.changes.size(); ++i) {
        const auto& c = blinkLog.changes[i];
        const int gap = c.tick - blinkLog.changes[i - 1].tick;
        if (c.loading != 0 && blinkLog.changes[i - 1].loading != 0) {
            EXPECT_EQ(gap, 37) << "at tick " << c.tick;
            loading = true;
        }
        if (c.loading == 0 && blinkLog.changes[i - 1].loading == 0) {
            EXPECT_EQ(gap, 19) << "at tick " << c.tick;
            flying = true;
        }
    }
    // Both flags must be set, so a run that never blinked in one of the two states fails.
    EXPECT_TRUE(loading);
    EXPECT_TRUE(flying);
}

}  // namespace

// The training panel in the cockpit's target display, as the flight shows
// it against a full redraw of the cockpit made with the whole screen open to
// it: after the flight's start, with and without the hyperspace arrival (whose
// view switches leave the message line's text window behind), and a frame
// after the panel's counts changed (the instruments drawn before it leave a
// number's window behind).
TEST_F(MissionFlightTest, TheTrainingPanelIsDrawnWholeAfterTheArrivalAndEveryFrame) {
    struct Row {
        uint16_t mode;
        uint8_t arrival;
        bool countsChange;
    };
    const Row rows[] = {
        {kFlightMode320, 0, false}, {kFlightMode320, 1, false}, {kFlightMode640, 0, false},
        {kFlightMode640, 1, false}, {kFlightMode320, 0, true},  {kFlightMode640, 1, true},
    };
    // The six rows cover both modes, the arrival off and on, and changed counts in each mode.
    for (const Row& r : rows) {
        const std::string row = std::string(r.mode == kFlightMode320 ? "320x200" : "640x480") +
                                (r.arrival != 0 ? " with the arrival" : " without it") +
                                (r.countsChange ? ", counts changed" : "");
        TrainingCraft = 1;
        TrainingLevel = 1;
        ArrivalCutScenes = r.arrival;
        std::vector<uint8_t> shown, redrawn;
        int32_t width = 0, top = 0, bottom = 0, left = 0, right = 0;
        uint8_t phaseSeen = 0;
        const int code = Fly(r.mode, "mission\\TRAIN.QEN", [&] {
            StartMissionFlight();
            // The phase is read right after the start. It must be 0, meaning the arrival, if any,
            // finished within StartMissionFlight.
            phaseSeen = HyperspacePhase;
            if (r.countsChange) {
                // The counts are changed before the frame so it has to redraw the panel's numbers.
                GatesLeft = 7;
                GatesPassed = 5;
                TrainingHits = 3;
                TrainingScore = 1250;
            }
            RunFlightFrame();
            shown = pc::captureIndexed(pc::Machine::current()).pixels;
            // The text window is opened to the whole screen so the redraw is not clipped by any
            // window the frame left behind.
            SetTextWindow(0, 0, static_cast<int16_t>(FlightScreen.width), static_cast<int16_t>(FlightScreen.height));
            RedrawCockpit();
            redrawn = pc::captureIndexed(pc::Machine::current()).pixels;
            // The panel lies at fixed offsets from the target display's
            // corner: its level line above, its four lines below.
            const CockpitIndicator& at = PlayerCockpit.indicators[2];
            const bool wide = r.mode == kFlightMode640;
            width = FlightScreen.width;
            // In 320 mode the region runs from 8 left of the target display's corner to 173 right
            // of it (8 + 75 + 90), and from 14 above to 26 below. In 640 mode the figures are 16,
            // 356, 26 and 54.
            left = std::max<int32_t>(at.x - (wide ? 16 : 8), 0);
            right = std::min<int32_t>(at.x + (wide ? 16 + 10 + 150 + 180 : 8 + 75 + 90), width);
            top = std::max<int32_t>(at.y - (wide ? 26 : 14), 0);
            // The region is clamped to the screen width and the view height so the comparison
            // below never reads outside the capture.
            bottom = std::min<int32_t>(at.y + (wide ? 54 : 26), FlightScreen.viewHeight);
            EndMissionFlight();
        });
        ASSERT_EQ(code, 7) << row << ": " << machine->stdoutText();
        EXPECT_EQ(phaseSeen, 0) << row;
        ASSERT_EQ(shown.size(), redrawn.size()) << row;
        int differ = 0, panel = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) {
                differ += shown[size_t(y) * width + x] != redrawn[size_t(y) * width + x];
                // Requiring more than 20 pixels of colour 255 makes sure the panel is really in
                // the region; a region of matching blank pixels would not pass.
                panel += redrawn[size_t(y) * width + x] == 255;  // the panel's text
            }
        EXPECT_GT(panel, 20) << row;
        // A single differing pixel would mean the flight's frame drew the panel differently from a
        // full redraw.
        EXPECT_EQ(differ, 0) << row << ": region " << left << ".." << right << " x " << top << ".." << bottom;
    }
}
