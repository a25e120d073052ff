// The frame input step and the player's controls: the second button's short
// press and long hold, button combinations, the stick, rolls, the chase
// camera, targeting (sights, cycling, selecting) and a flight fed live and
// then played back from its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightinput.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/orient.h"
#include "game/render/vesa.h"
#include "game/sound/kalix.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "lib/platform/xtimer.h"
#include "pc/kalix/kalix.h"
#include "pc/pc.h"
#include "tests/flight/cockpit_fixture.h"

namespace {

constexpr uint16_t kEnemy = 5;

class ControlsTest : public CockpitTest {};

// ------------------------------------------------------------------ buttons

TEST_F(ControlsTest, ShortPressOfTheSecondButtonTargetsALongHoldRolls) {
    struct Row {
        uint8_t ticks;
        int frames;      // held for this many frames, then let go
        bool targets;    // the craft in the sights becomes the target on release
        int firstRoll;   // the first held frame (1-based) that rolls; 0 none
    };
    const Row rows[] = {
        {29, 2, true, 0},   // 58 ticks
        {59, 1, false, 1},  // 59 ticks at once
        {20, 3, false, 3},  // 40, then 60
        {4, 14, true, 0},   // 56
        {4, 15, false, 15}, // 60
    };
    for (const Row& r : rows) {
        Start(kFlightMode320);
        Scene();
        Enemy(kEnemy, {0, 20000, 0});
        std::vector<InputFrame> frames(static_cast<size_t>(r.frames), InputFrame{0, 0, 0, 2, r.ticks});
        frames.push_back({0, 0, 0, 0, r.ticks});
        int firstRoll = 0;
        Play(frames, [&](size_t i) {
            if (RollMode != 0 && firstRoll == 0) firstRoll = static_cast<int>(i) + 1;
        });
        const std::string row = std::to_string(r.ticks) + " x " + std::to_string(r.frames);
        EXPECT_EQ(CurrentTarget, r.targets ? kEnemy : NoObject) << row;
        EXPECT_EQ(firstRoll, r.firstRoll) << row;
        EXPECT_EQ(Button2HeldTicks, 0) << row;
    }
    // In the training course a short press targets nothing.
    Start(kFlightMode320);
    Scene();
    Enemy(kEnemy, {0, 20000, 0});
    TrainingFlight = 1;
    Play({{0, 0, 0, 2, 20}, {0, 0, 0, 0, 20}});
    EXPECT_EQ(CurrentTarget, NoObject);
}

TEST_F(ControlsTest, TheHeldTimeStopsAtItsLimit) {
    Button2HeldTicks = 0xFFF0;
    PrevButtons = 2;
    Play({{0, 0, 0, 2, 255}, {0, 0, 0, 2, 255}});
    EXPECT_EQ(Button2HeldTicks, 0xFFFF);
    EXPECT_EQ(RollMode, 1);
}

TEST_F(ControlsTest, ButtonCombinationsBecomeTheirKeysOncePerChange) {
    // Button 3 alone is 'r', 4 is '.', the hat's 15, 11 and 7 are 'w',
    // Shift+F10 and 's'; 5 (buttons 1 and 3) and a held combination are no
    // key.
    struct Row {
        std::vector<uint8_t> buttons;
        std::vector<uint16_t> keys;
    };
    const Row rows[] = {
        {{4, 4, 0, 4}, {'r', 0, 0, 'r'}},
        {{8, 8}, {'.', 0}},
        {{15, 11, 7, 7}, {'w', kKeyShiftF10, 's', 0}},
        {{5, 5, 0}, {0, 0, 0}},
        {{1, 3, 9}, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        std::vector<InputFrame> frames;
        for (uint8_t b : r.buttons) frames.push_back({0, 0, 0, b, 8});
        std::vector<uint16_t> keys;
        PrevButtons = 0;
        Play(frames, [&](size_t) { keys.push_back(FlightKey); });
        EXPECT_EQ(keys, r.keys) << int(r.buttons[0]);
    }
    // The key is carried out: the shield balance steps once for three
    // frames held.
    PrevButtons = 0;
    PlayerCraft().shieldBalance = 0;
    Play({{0, 0, 0, 7, 8}, {0, 0, 0, 7, 8}, {0, 0, 0, 7, 8}});
    EXPECT_EQ(PlayerCraft().shieldBalance, 1);
}

// ------------------------------------------------------------------ stick and rolls

TEST_F(ControlsTest, NoTurnKeepsTheAttitudeItWasGiven) {
    // The angles recovered from the axes are those the axes were built from
    // (to a step of the tables).
    const std::tuple<uint16_t, uint16_t, uint16_t> attitudes[] = {
        {0x4000, 0, 0},      {0x4000, 0x2000, 0x1000}, {0x3000, 0xC000, 0x7000},
        {0x5800, 0x9000, 0xE000}, {0x2000, 0x4000, 0x4000},
    };
    auto near = [](uint16_t a, uint16_t b) { return std::abs(AsInt16(a - b)) <= 8; };
    for (const auto& [pitch, heading, roll] : attitudes) {
        ObjectSlot& p = Player();
        p.pitch = pitch;
        p.heading = heading;
        p.roll = roll;
        p.orientStale = 1;
        ApplyStickToOrientation(0, 0, &PlayerCraft(), kPlayer);
        EXPECT_TRUE(near(PlayerCraft().pitchCommand, pitch)) << pitch << " " << PlayerCraft().pitchCommand;
        EXPECT_TRUE(near(p.heading, heading)) << heading << " " << p.heading;
        EXPECT_TRUE(near(p.roll, roll)) << roll << " " << p.roll;
    }
}

TEST_F(ControlsTest, TheStickTurnsAndPitchesTheCraftSmoothly) {
    // Stick right: the heading grows and the craft banks into the turn; the
    // smoothed turn follows the stick in steps.
    std::vector<int16_t> smooth;
    Play(std::vector<InputFrame>(10, InputFrame{0, 20000, 0, 0, 8}), [&](size_t) { smooth.push_back(SmoothTurn); });
    EXPECT_GT(AsInt16(Player().heading), 0);
    EXPECT_LT(AsInt16(Player().roll), 0);
    EXPECT_TRUE(std::is_sorted(smooth.begin(), smooth.end()));
    EXPECT_GT(smooth.front(), 0);
    EXPECT_LT(smooth.front(), smooth.back());
    // Stick forward (negative pitch) lowers the nose, back raises it.
    Scene();
    SmoothTurn = 0;
    Play(std::vector<InputFrame>(10, InputFrame{0, 0, -12000, 0, 8}));
    EXPECT_GT(PlayerCraft().pitchCommand, 0x4000);
    Scene();
    SmoothPitch = 0;
    Play(std::vector<InputFrame>(10, InputFrame{0, 0, 12000, 0, 8}));
    EXPECT_LT(PlayerCraft().pitchCommand, 0x4000);
    // Inside the small dead zone nothing moves.
    Scene();
    SmoothTurn = 0;
    SmoothPitch = 0;
    const ObjectSlot before = Player();
    Play(std::vector<InputFrame>(5, InputFrame{0, 64, 12, 0, 8}));
    EXPECT_EQ(Player().heading, before.heading);
    EXPECT_EQ(Player().roll, before.roll);
}

TEST_F(ControlsTest, ADamagedFlightControlIgnoresTheStickButTheArrowsStillRoll) {
    PlayerCraft().primaryWorking = static_cast<uint16_t>(0x3FF & ~SystemFlightControl);
    const ObjectSlot before = Player();
    Play(std::vector<InputFrame>(8, InputFrame{0, 30000, 20000, 0, 8}));
    EXPECT_EQ(Player().heading, before.heading);
    EXPECT_EQ(Player().roll, before.roll);
    EXPECT_EQ(PlayerCraft().pitchCommand, 0x4000);
    Play({{kFlightKeyRight, 0, 0, 0, 8}});
    EXPECT_NE(Player().roll, before.roll);
}

TEST_F(ControlsTest, TheLeftRollIsTheMirrorOfTheRightRoll) {
    const uint16_t rates[] = {0, 1, 7, 0x100, 0x0FFF, 0x2FFF, 0x3000, 0x8000, 0xFFFF};
    const uint8_t ticks[] = {4, 7, 59, 236};
    for (uint16_t rate : rates) {
        for (uint8_t t : ticks) {
            PlayerCraft().rollController.rate = rate;
            Player().roll = 0;
            Play({{kFlightKeyRight, 0, 0, 0, t}});
            const uint16_t right = Player().roll;
            Player().roll = 0;
            Play({{kFlightKeyLeft, 0, 0, 0, t}});
            EXPECT_EQ(Player().roll, Wrap16(-int32_t{right})) << rate << " at " << int(t);
            if (rate >= 0x100) {
                EXPECT_NE(right, 0) << rate << " at " << int(t);
            }
        }
    }
}

TEST_F(ControlsTest, RollModeRollsAndTheStickSetsTheThrottle) {
    PlayerCraft().throttle = 0x8000;
    // Held long enough to roll: the stick's turn rolls (twice as fast), its
    // pitch moves the throttle.
    Play(std::vector<InputFrame>(8, InputFrame{0, 0, 0, 2, 8}));
    Play(std::vector<InputFrame>(4, InputFrame{0, 20000, -5000, 2, 8}));
    EXPECT_EQ(RollMode, 1);
    EXPECT_LT(AsInt16(Player().roll), 0);
    EXPECT_EQ(Player().heading, 0);
    // -5000 doubled is -10000: throttle up 0x100 a frame while rolling.
    const uint16_t up = PlayerCraft().throttle;
    EXPECT_GT(up, 0x8000);
    Play(std::vector<InputFrame>(3, InputFrame{0, 0, 5000, 2, 8}));
    EXPECT_EQ(PlayerCraft().throttle, up - 3 * 0x100);
    // Entering or leaving roll mode clears the smoothing.
    Play({{0, 20000, 0, 0, 8}});
    EXPECT_EQ(RollMode, 0);
    EXPECT_EQ(SmoothTurn, 0);
}

TEST_F(ControlsTest, TheStickSteersTheChaseCameraAndTheButtonsZoom) {
    FlightView.externalView = 1;
    FlightView.chaseLag = 1;
    const ObjectSlot before = Player();
    StickTurn = 2360;
    StickPitch = -1180;
    ControlButtons = 1;
    FrameTicks = 59;
    ApplyFlightControls();
    EXPECT_EQ(FlightView.viewTurnOffset, 590);
    EXPECT_EQ(FlightView.viewPitchOffset, Wrap16(-295));
    EXPECT_EQ(ChaseZoomSpeed, 64);
    EXPECT_EQ(FlightView.chaseDistance, 0x400 - 16);
    for (int i = 0; i < 100; ++i) ApplyFlightControls();
    EXPECT_EQ(ChaseZoomSpeed, 1024);
    EXPECT_EQ(FlightView.chaseDistance, 48);
    ControlButtons = 2;
    for (int i = 0; i < 100; ++i) ApplyFlightControls();
    EXPECT_EQ(FlightView.chaseDistance, 5120);
    ControlButtons = 0;
    ApplyFlightControls();
    EXPECT_EQ(ChaseZoomSpeed, 32);
    EXPECT_EQ(Player(), before);  // the craft flies on untouched
}

// ------------------------------------------------------------------ targeting

TEST_F(ControlsTest, TheSightsTakeWhatLiesAheadWithinItsSize) {
    // Enemy half-extents of 4096: at 65,536 units ahead the tolerance is 8
    // (strict) or 24; an offset of 1600 aims 6 off, 3200 aims 12 off.
    CraftType[CraftStates[kEnemy].craftType].halfExtent[0] = 4096;
    struct Row {
        int32_t x, y, z;
        uint8_t strict, loose;
        uint16_t aimError;
    };
    const Row rows[] = {
        {0, 0x10000, 0, 1, 1, 0},           {1600, 0x10000, 0, 1, 1, 6},   {-1600, 0x10000, 0, 1, 1, 6},
        {3200, 0x10000, 0, 0, 1, 12},       {0, 0x10000, 3200, 0, 1, 10},  {0, -0x10000, 0, 0, 0, 0xFFFF},
        {50000, 0x10000, 0, 0, 0, 0xFFFF},  {0, 0x10000, 30000, 0, 0, 0xFFFF},
    };
    for (const Row& r : rows) {
        Enemy(kEnemy, {r.x, r.y, r.z});
        CraftType[CraftStates[kEnemy].craftType].halfExtent[0] = 4096;
        CraftType[CraftStates[kEnemy].craftType].halfExtent[1] = 4096;
        CraftType[CraftStates[kEnemy].craftType].halfExtent[2] = 4096;
        const std::string row = std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.z);
        EXPECT_EQ(IsTargetInSights(kEnemy, 1), r.strict) << row;
        EXPECT_EQ(AimError, r.aimError) << row;
        EXPECT_EQ(IsTargetInSights(kEnemy, 0), r.loose) << row;
    }
    // Nothing there, or no player: never in the sights.
    EXPECT_EQ(IsTargetInSights(0x383F, 0), 0);
    PlayerRefs.slotIndex = 0xFF;
    EXPECT_EQ(IsTargetInSights(kEnemy, 0), 0);
}

TEST_F(ControlsTest, FindingInTheSightsTakesTheNearestElseTheClosestAim) {
    Enemy(kEnemy, {0, 40000, 0});
    Enemy(6, {0, 20000, 0});
    Enemy(7, {0, 10000, 0}).status = 0;
    ObjectTable[7].objectType = 0;  // a free slot is nothing
    EXPECT_EQ(FindTargetInSights(), 6);
    // Outside every tolerance (no size), but aimed within 50.
    Enemy(6, {1200, 20000, 0});
    Enemy(kEnemy, {2000, 20000, 0});
    EXPECT_EQ(FindTargetInSights(), 6);
    Enemy(6, {9000, 20000, 0});
    Enemy(kEnemy, {9000, 20000, 0});
    EXPECT_EQ(FindTargetInSights(), NoObject);
}

TEST_F(ControlsTest, CyclingWrapsThroughSlotsAndStaticObjects) {
    Enemy(3, {0, 5000, 0});
    Enemy(31, {0, 6000, 0});
    flightscene::Static(63, kEnemyGroup, 70, 0, 40, 0);
    const uint16_t lastStatic = flightscene::StaticId(63);
    ASSERT_NE(GetObjectType(70)->kindBits & KindCraftLike, 0);
    struct Row {
        uint16_t from;
        int16_t step;
        uint16_t want;
    };
    const Row rows[] = {
        {lastStatic, 1, 3},  {NoObject, 1, 3},     {NoObject, -1, lastStatic}, {3, 1, 31},
        {31, 1, lastStatic}, {3, -1, lastStatic},  {kPlayer, 1, 3},            {0x3800, -1, 31},
    };
    for (const Row& r : rows) EXPECT_EQ(CycleTarget(r.from, r.step), r.want) << r.from << " " << r.step;
    // Dying craft and explosions are passed over.
    CraftStates[3].status = 3;
    EXPECT_EQ(CycleTarget(NoObject, 1), 31);
    ObjectTable[31].slotClass = 13;
    EXPECT_EQ(CycleTarget(NoObject, 1), lastStatic);
    // With nothing targetable 't' leaves the target as it is.
    StaticObjects[63].objectType = 0;
    CurrentTarget = 3;
    EXPECT_EQ(CycleTarget(3, 1), NoObject);
    Key('t');
    EXPECT_EQ(CurrentTarget, 3);
}

TEST_F(ControlsTest, SelectingStartsTheLockAfreshButNotForTheSameTarget) {
    Enemy(kEnemy, {0, 20000, 0});
    LockState = 2;
    PlayerCraft().lockTimer = 600;
    Run([] { SelectTarget(kEnemy); });
    EXPECT_EQ(CurrentTarget, kEnemy);
    EXPECT_EQ(LockState, 0);
    EXPECT_EQ(PlayerCraft().lockTimer, 0);
    // The same target again changes nothing.
    LockState = 1;
    PlayerCraft().lockTimer = 100;
    Run([] { SelectTarget(kEnemy); });
    EXPECT_EQ(LockState, 1);
    EXPECT_EQ(PlayerCraft().lockTimer, 100);
    // The target view follows a new target (not during playback).
    FlightView.targetView = 1;
    Enemy(6, {0, 30000, 0});
    Run([] { SelectTarget(6); });
    EXPECT_EQ(FlightView.viewObjectId, 6);
}

TEST_F(ControlsTest, WithoutTargetingOnlyTheDamagedReplyShows) {
    Enemy(kEnemy, {0, 20000, 0});
    PlayerCraft().primaryWorking = static_cast<uint16_t>(0x3FF & ~SystemTargeting);
    Key('r');
    EXPECT_EQ(CurrentTarget, NoObject);
    EXPECT_EQ(Shown(), 24);
    EXPECT_EQ(MessageParams[0], 33);
    EXPECT_EQ(MessageParams[1], 25);
}

TEST_F(ControlsTest, InTheSecondForwardViewANewTargetIsAnnounced) {
    CockpitView.current = 19;
    PlayerCraft().secondaryWorking = 1;
    std::snprintf(Mission.groups[kEnemyGroup].name, sizeof Mission.groups[kEnemyGroup].name, "RED");
    Enemy(kEnemy, {0, 20000, 0}).numberInGroup = 2;
    Mission.groups[kEnemyGroup].craftCount = 3;
    Run([] {
        ClearMessageQueue();
        SelectTarget(kEnemy);
    });
    EXPECT_EQ(Shown(), 104);
    EXPECT_NE(ShownText().find(" 3 of RED"), std::string::npos) << ShownText();
    Mission.groups[kEnemyGroup].craftCount = 1;
    Enemy(6, {0, 30000, 0});
    Run([] {
        ClearMessageQueue();
        SelectTarget(6);
    });
    EXPECT_EQ(Shown(), 105);
    EXPECT_NE(ShownText().find(" RED "), std::string::npos) << ShownText();
    // Not in the forward view: nothing on the line.
    CockpitView.current = 0;
    Run([] {
        ClearMessageQueue();
        SelectTarget(kEnemy);
    });
    EXPECT_EQ(Shown(), kNoMessage);
}

// ------------------------------------------------------------------ the input step

TEST_F(ControlsTest, AViewedObjectThatHasGoneHandsTheViewBackToThePlayer) {
    Enemy(kEnemy, {0, 20000, 0});
    FlightView.viewObjectId = kEnemy;
    FlightView.externalView = 1;
    FlightView.targetView = 1;
    FlightView.viewTurnOffset = 0x1234;
    CockpitView.current = 20;
    ObjectTable[kEnemy].objectType = 0;
    Run([] { ReadFrameInput(); });
    EXPECT_EQ(FlightView.viewObjectId, kPlayer);
    EXPECT_EQ(FlightView.externalView, 0);
    EXPECT_EQ(FlightView.targetView, 0);
    EXPECT_EQ(FlightView.viewTurnOffset, 0);
    EXPECT_EQ(CockpitView.current, 0);
}

TEST_F(ControlsTest, AfterEjectingTheFlightOnlyWaitsForItsEnd) {
    PlayerEjected = 1;
    const ObjectSlot before = Player();
    Play({{'t', 30000, 0, 2, 8}, {0, 0, 0, 0, 8}});
    EXPECT_EQ(MissionOver, 0);
    EXPECT_EQ(Player(), before);
    Play({{'h', 0, 0, 0, 8}});
    EXPECT_EQ(MissionOver, 1);
    MissionOver = 0;
    Player().objectType = 0;
    Play({{0, 0, 0, 0, 8}});
    EXPECT_EQ(MissionOver, 1);
}

TEST_F(ControlsTest, PlaybackStopsAtTheFilmsEndAndRefillsEveryChunk) {
    Play({{0, 0, 0, 0, 8}, {0, 0, 0, 0, 8}});
    EXPECT_EQ(RecordsPlayed, 2u);
    EXPECT_EQ(RecordsInBuffer, 2);
    EXPECT_EQ(FilmRecord, film.data() + 2 * kInputRecordBytes);
    // The chunk's last record sends the reading back to the buffer's start.
    std::vector<uint8_t> buffer(2 * kInputRecordBytes, 0);
    FilmRecord = buffer.data();
    FilmInputBuffer = buffer.data();
    RecordsInBuffer = kInputChunkRecords - 1;
    RecordsPlayed = 5000;
    FilmRecordCount = 10000;
    std::ofstream(dir.path / "c" / "QENDEMO" / "INPUT.SPL") << std::string(8, '\0');  // the spool the refill opens
    Run([] { ReadFrameInput(); });
    EXPECT_EQ(RecordsInBuffer, 0);
    EXPECT_EQ(FilmRecord, buffer.data());
    EXPECT_EQ(RecordsPlayed, 5001u);
}

// The engine calls of the live keys: group volumes and pauses.
std::vector<std::pair<int32_t, intptr_t>> engineCalls;
intptr_t RecordEngine(int32_t op, const intptr_t* args, int32_t count) {
    if (op == pc::KX_OP_GROUP_VOLUME && count == 2 && args[0] == pc::KX_VOLUME_MASTER) {
        engineCalls.push_back({op, args[1]});
        return args[1] < 0 ? 90 : 0;  // the volume asked for
    }
    if (op == pc::KX_OP_PAUSE || op == pc::KX_OP_RESUME) engineCalls.push_back({op, 0});
    return 0;
}

// Live frames until one read a key (at most 100).
void LiveFramesUntilAKey() {
    FlightKey = 0;
    for (int i = 0; i < 100 && FlightKey == 0; ++i) {
        ClearMessageQueue();
        ReadFrameInput();
        if (FlightKey == 0) pc::idle();
    }
}

TEST_F(ControlsTest, TheLiveKeysPauseCalibrateAndSetTheBrightness) {
    StartDevices(true);
    engineCalls.clear();
    KxSetEntry(RecordEngine);
    // The pause holds the engine silent until the next key.
    ScriptFromNow({{10, "type p"}, {200, "type x"}});
    VesaWindowCache[0] = 3;
    Run(LiveFramesUntilAKey);
    const std::vector<std::pair<int32_t, intptr_t>> paused = {
        {pc::KX_OP_GROUP_VOLUME, -1}, {pc::KX_OP_GROUP_VOLUME, 0}, {pc::KX_OP_PAUSE, 0},
        {pc::KX_OP_GROUP_VOLUME, 90}, {pc::KX_OP_RESUME, 0}};
    EXPECT_EQ(engineCalls, paused);
    EXPECT_EQ(FlightKey, 'p');
    EXPECT_EQ(RawInput.key, 0);
    EXPECT_EQ(FrameTimingValid, 0);
    EXPECT_EQ(VesaWindowCache[0], -1);
    EXPECT_EQ(Shown(), 2);  // "resumed" follows "paused"

    // Brightness steps by 64 up to 704, then back to 256.
    BrightnessFactor = 640;
    std::vector<uint16_t> factors;
    std::vector<uint16_t> steps;
    for (int i = 0; i < 3; ++i) {
        ScriptFromNow({{10, "key down Alt"}, {20, "key press B"}, {30, "key up Alt"}});
        Run(LiveFramesUntilAKey);
        factors.push_back(BrightnessFactor);
        steps.push_back(MessageParams[0]);
        EXPECT_EQ(Shown(), 214);
    }
    EXPECT_EQ(factors, (std::vector<uint16_t>{704, 256, 320}));
    EXPECT_EQ(steps, (std::vector<uint16_t>{8, 1, 2}));
    ScriptFromNow({{10, "key down Alt"}, {20, "key press V"}, {30, "key up Alt"}});
    Run(LiveFramesUntilAKey);
    EXPECT_EQ(Shown(), 0);

    // The calibration: four stick presses, then the cockpit view is shown
    // again and the engine plays on.
    engineCalls.clear();
    CockpitView.current = 3;
    std::vector<std::pair<double, std::string>> events = {{10, "key down Alt"}, {20, "key press C"}, {30, "key up Alt"}};
    for (int step = 0; step < 4; ++step) {
        events.push_back({100.0 + 100 * step, "stick 0 down 1"});
        events.push_back({150.0 + 100 * step, "stick 0 up 1"});
    }
    ScriptFromNow(events);
    Run(LiveFramesUntilAKey);
    KxSetEntry(nullptr);
    EXPECT_EQ(CockpitView.current, 3);
    ASSERT_FALSE(engineCalls.empty());
    EXPECT_EQ(engineCalls.front(), (std::pair<int32_t, intptr_t>{pc::KX_OP_GROUP_VOLUME, -1}));
    EXPECT_EQ(engineCalls.back(), (std::pair<int32_t, intptr_t>{pc::KX_OP_RESUME, 0}));
}

TEST_F(ControlsTest, WithoutAStickTheCalibrationKeyDoesNothing) {
    StartDevices(false);
    engineCalls.clear();
    KxSetEntry(RecordEngine);
    ScriptFromNow({{10, "key down Alt"}, {20, "key press C"}, {30, "key up Alt"}});
    Run(LiveFramesUntilAKey);
    KxSetEntry(nullptr);
    EXPECT_EQ(FlightKey, kKeyAltC);
    EXPECT_TRUE(engineCalls.empty());
}

// The key handler's live path: a mouse and keys fed to the devices while the
// frames run, each frame's words kept as a film keeps them; the same records
// played back give the same flight frame by frame.
struct FlightState {
    std::array<ObjectSlot, ObjectSlotCount> objects;
    std::array<CraftState, CraftSlotCount> crafts;
    std::vector<uint16_t> words;
    bool operator==(const FlightState&) const = default;
};

FlightState Snapshot() {
    return {ObjectTable,
            CraftStates,
            {CurrentTarget, PreviousTarget, PrevButtons, Button2HeldTicks, RollMode, Wrap16(SmoothTurn),
             Wrap16(SmoothPitch), PlayerWeaponGroup, PlayerWarheadMode, StoredTargets[0], MissionOver}};
}

TEST_F(ControlsTest, TheSameRecordsLiveAndPlayedBackFlyTheSameFlight) {
    auto scene = [this] {
        Start(kFlightMode320);
        Scene();
        flightscene::Craft(kEnemy, kEnemyGroup, {300, 20000, 100});
        flightscene::Craft(6, kEnemyGroup, {-9000, 40000, -2000});
        flightscene::Craft(7, kEnemyGroup, {4000, -3000, 500});
        PlayerCraft().laserGroupCount = 1;
        PlayerCraft().warheadGroupCount = 1;
        PlayerCraft().throttle = 0x4000;
    };
    scene();
    StartDevices(false);
    ScriptFromNow({{30, "mouse move 40 -10"}, {60, "type t"},          {90, "mouse down 2"},
                   {120, "mouse up 2"},        {150, "mouse move -25 6"}, {180, "type ]"},
                   {210, "mouse down 2"},      {600, "mouse move 30 0"},  {700, "mouse up 2"},
                   {760, "type w"},            {800, "key press Right"}, {840, "mouse down 1"},
                   {900, "mouse up 1"},        {930, "type s"},           {960, "key press Left"},
                   {1000, "type y"},           {1040, "mouse move 0 -20"}});
    std::vector<InputFrame> records;
    std::vector<FlightState> live;
    Run([&] {
        for (int frame = 0; frame < 50; ++frame) {
            int32_t ticks = 0;
            while (ticks < 6) {
                ticks += XTimerTakeTicks();
                if (ticks < 6) pc::idle();
            }
            FrameTicks = static_cast<uint16_t>(ticks);
            FrameRate = static_cast<uint16_t>(std::max(236 / ticks, 1));
            ClearMessageQueue();
            ReadFrameInput();
            MixControls();  // the frame's words as the devices gave them
            records.push_back({FlightKey, StickTurn, StickPitch, static_cast<uint8_t>(ControlButtons),
                               static_cast<uint8_t>(ticks)});
            live.push_back(Snapshot());
        }
    });
    // The script did reach the flight: keys, motion and both buttons.
    auto any = [&](auto test) { return std::any_of(records.begin(), records.end(), test); };
    EXPECT_TRUE(any([](const InputFrame& r) { return r.key == 't'; }));
    EXPECT_TRUE(any([](const InputFrame& r) { return r.turn != 0; }));
    EXPECT_TRUE(any([](const InputFrame& r) { return r.buttons == 2; }));
    EXPECT_TRUE(any([](const InputFrame& r) { return r.buttons == 1; }));
    EXPECT_NE(live.back(), live.front());

    scene();
    Play(records, [&](size_t i) { ASSERT_EQ(Snapshot(), live[i]) << "first difference at frame " << i; });
}

}  // namespace
