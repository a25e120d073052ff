// The cockpit instruments in a started flight on the demo cockpits: gauges
// drawn once after a switch and not again while unchanged, the throttle in
// percent, radar blips on the rim and in full lists, and a target that
// explodes dropped with its message once; radar projection on the rims of
// both scopes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/controls.h"
#include "game/flight/instruments.h"
#include "game/flight/messages.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/flight/missionflight.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "pc/capture.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/support/programstate.h"

namespace {

class RadarProjectTest : public ProgramStateTest {};

// Each row is a point with a large side or down offset and a small depth, so the projected point
// lands far outside the scope unless it is held on the rim. The test checks two things for every
// row: the signs of the outputs follow the signs of the inputs, and the point stays inside the
// scope's outline.
TEST_F(RadarProjectTest, FarPointsLandOnTheRimNeverOutside) {
    struct Row {
        int32_t side, down, depth;
    };
    // The last row has depth 0 and several rows have depth 1, the extreme cases for a projection
    // that scales by depth.
    const Row rows[] = {{100000, 0, 10},   {-100000, 0, 10}, {0, 100000, 10},   {0, -100000, 1},
                        {70000, 70000, 5}, {-9000, 30000, 2}, {30000, -100, 1}, {5, 5, 0}};
    // The focal shift is set together with each mode: 8 for the 320-wide display and 9 for the
    // 640-wide one.
    for (const uint16_t mode : {kFlightMode320, kFlightMode640}) {
        FlightDisplay.currentMode = mode;
        FlightProjection.focalShift = mode == kFlightMode320 ? 8 : 9;
        for (const Row& row : rows) {
            int32_t a = 0, b = 0;
            RadarProject(row.side, row.down, row.depth, a, b);
            // A zero output carries no sign, so the sign check applies only to non-zero
            // coordinates.
            if (a != 0) {
                EXPECT_EQ(a < 0, row.side < 0);
            }
            if (b != 0) {
                EXPECT_EQ(b < 0, row.down < 0);
            }
            // The ellipse test is multiplied out to stay in integers. The point (21, 0) gives
            // 441·324 = 142884, and (0, 18) gives 324·441 = 142884. Both are under the bound
            // 484·324 = 156816, which leaves a unit of slack around the 21 by 18 rim.
            if (mode == kFlightMode320) {
                // The ellipse 21 wide, 18 high.
                EXPECT_LE(a * a * 18 * 18 + b * b * 21 * 21, 22 * 22 * 18 * 18) << row.side << " " << row.down;
            } else {
                // The larger scope is checked against a circle of radius 45. The point straight to
                // the side lands at 44, as the check below expects, so there is one unit of slack.
                EXPECT_LE(a * a + b * b, 45 * 45) << row.side << " " << row.down;
            }
        }
        // Fresh outputs for the two exact cases: a point straight to the side must sit on the rim
        // itself, and a point nearly dead ahead must land in the centre column.
        int32_t a = 0, b = 0;
        RadarProject(100000, 0, 10, a, b);
        EXPECT_EQ(a, mode == kFlightMode320 ? 21 : 44) << "straight to the side: on the rim";
        EXPECT_EQ(b, 0);
        // The point is 1000 deep and only 1 and 2 off the axis, so its horizontal position must
        // round to 0.
        RadarProject(1, 2, 1000, a, b);
        EXPECT_EQ(a, 0) << "ahead: the centre";
    }
}

// Counts the calls made to the video driver's RLE drawer while CountDrawRle is installed. Each
// test sets it back to 0 just before the step it measures.
int Draws = 0;
// Holds the driver's own drawer while the counter is installed, so every counted draw still
// reaches the screen. Flight saves it and puts it back.
void (*RealDrawRle)(const uint8_t*, int32_t, int32_t, int32_t, uint8_t, int32_t) = nullptr;
void CountDrawRle(const uint8_t* data, int32_t size, int32_t x, int32_t y, uint8_t transparent, int32_t mirror) {
    ++Draws;
    RealDrawRle(data, size, x, y, transparent, mirror);
}

class InstrumentsTest : public MissionFlightTest {
public:
    // Runs body inside a started flight of the demo mission in the given mode, with the RLE drawer
    // replaced by the counter. A failing ASSERT inside body returns only from body, so the drawer
    // is still restored before EndMissionFlight. The result is true only when Fly returns 7; any
    // other code fails with the machine's stdout printed.
    bool Flight(uint16_t mode, const std::function<void()>& body) {
        const int code = Fly(mode, "mission\\DEMO.QEN", [&] {
            StartMissionFlight();
            RealDrawRle = ActiveVideoDriver.drawRle;
            ActiveVideoDriver.drawRle = CountDrawRle;
            body();
            ActiveVideoDriver.drawRle = RealDrawRle;
            EndMissionFlight();
        });
        EXPECT_EQ(code, 7) << machine->stdoutText();
        return code == 7;
    }
    // The player's craft state, reached through the player's slot index.
    static CraftState& Player() { return CraftStates[PlayerRefs.slotIndex]; }
};

TEST_F(InstrumentsTest, GaugesAreDrawnOnceAfterASwitchAndNotAgainWhileUnchanged) {
    ASSERT_TRUE(Flight(kFlightMode320, [] {
        Draws = 0;
        // Right after the flight starts, an update redraws nothing, which shows the gauges are
        // compared with their cached values first.
        UpdateCockpit();
        EXPECT_EQ(Draws, 0) << "nothing changed since the view was shown";
        // Switching to view 1 and back to 0 forces a full repaint of the panel. After it, the
        // listed slots must hold real values rather than the redraw marker.
        SelectCockpitView(1);
        Draws = 0;
        SelectCockpitView(0);
        const int repaint = Draws;
        EXPECT_GT(repaint, 30) << "the panel and every image slot";
        for (uint16_t slot : {19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 36}) EXPECT_NE(IndicatorCache[slot], kIndicatorRedraw) << slot;
        Draws = 0;
        UpdateCockpit();
        EXPECT_EQ(Draws, 0);
        // Swaps the laser power between 3 and 4, so the value changes whatever it was before. The
        // update should then draw only the two affected bars.
        Player().laserPower = static_cast<uint8_t>(Player().laserPower == 4 ? 3 : 4);
        UpdateCockpit();
        EXPECT_EQ(Draws, 12 + 12) << "the laser and engine bars, 12 segments each";
    }));
}

TEST_F(InstrumentsTest, ThrottleShowsPercentDoubledWithTheBoostOff) {
    ASSERT_TRUE(Flight(kFlightMode640, [] {
        // At throttle 32767, slot 25 reads 100 with the boost switch at 0xFFFF and 50 with it at
        // 0.
        Player().throttle = 32767;
        Player().boostSwitch = 0xFFFF;
        UpdateCockpit();
        EXPECT_EQ(IndicatorCache[25], 100);
        Player().boostSwitch = 0;
        UpdateCockpit();
        EXPECT_EQ(IndicatorCache[25], 50);
    }));
}

TEST_F(InstrumentsTest, AFullScopeListTakesFurtherBlipsInItsLastEntry) {
    ASSERT_TRUE(Flight(kFlightMode320, [] {
        RadarState.toggle = 0;
        // Leaves one free entry in the first scope list, so the first blip fills the list and the
        // second arrives when it is already full.
        RadarState.counts[0] = kRadarListLength - 1;
        const uint16_t me = PlayerRefs.slotIndex;
        // a is 1 unless the player is 1, and b is 3 unless the player is 3. The two are never
        // equal and neither is the player.
        const uint16_t a = me == 1 ? 2 : 1;
        const uint16_t b = me == 3 ? 4 : 3;
        // a is placed to the left and b to the right at the same depth, so b's blip has the larger
        // x.
        CraftStates[a].view[0] = -5000, CraftStates[a].view[1] = 0, CraftStates[a].view[2] = 100;
        CraftStates[b].view[0] = 5000, CraftStates[b].view[1] = 0, CraftStates[b].view[2] = 100;
        AddRadarBlip(a);
        EXPECT_EQ(RadarState.counts[0], kRadarListLength);
        const uint16_t left = RadarState.lists[0][kRadarListLength - 1].x;
        // The count must stay at the list length. The extra blip overwrites the last entry instead
        // of going past the end.
        AddRadarBlip(b);
        EXPECT_EQ(RadarState.counts[0], kRadarListLength);
        EXPECT_GT(RadarState.lists[0][kRadarListLength - 1].x, left) << "the 49th replaced the 48th";
        // b lands 21 right of the scope's origin, the same rim distance RadarProjectTest expects
        // in the 320 mode.
        EXPECT_EQ(RadarState.lists[0][kRadarListLength - 1].x, PlayerCockpit.indicators[0].x + 21);
    }));
}

TEST_F(InstrumentsTest, AnExplodingTargetIsDroppedWithItsMessageOnce) {
    ASSERT_TRUE(Flight(kFlightMode320, [] {
        const uint16_t me = PlayerRefs.slotIndex;
        // The target is the first occupied slot other than the player's.
        uint16_t target = NoObject;
        for (uint16_t n = 0; n < CraftSlotCount && target == NoObject; ++n)
            if (n != me && ObjectTable[n].objectType != 0) target = n;
        ASSERT_NE(target, NoObject);
        ClearMessageQueue();
        CurrentTarget = target;
        UpdateCockpit();
        EXPECT_EQ(CurrentTarget, target) << "a live target stays";
        // Setting this slot class on the target is what makes the cockpit drop it.
        ObjectTable[target].slotClass = 13;
        UpdateCockpit();
        // A second update checks that the dropped target's message, number 170, is queued only
        // once and not again on the next frame.
        UpdateCockpit();
        EXPECT_EQ(CurrentTarget, NoObject);
        EXPECT_EQ(PreviousTarget, target);
        const auto shown = std::count_if(MessageQueue.begin(), MessageQueue.end(),
                                         [](const MessageEntry& e) { return e.number == 170; });
        EXPECT_EQ(shown, 1);
    }));
}

// The threat lights over one craft of the demo mission, everything else
// quiet: lasers of the watched bolt kinds firing at the player, a turret
// aiming at the player (not for craft built without turrets), a warhead lock
// building up (blinking with the mission clock's ticks) or complete.
TEST_F(InstrumentsTest, ThreatLightsWatchLasersTurretsAndWarheadLocksOnThePlayer) {
    ASSERT_TRUE(Flight(kFlightMode320, [] {
        const uint16_t me = PlayerRefs.slotIndex;
        std::vector<uint16_t> others;
        for (uint16_t n = 0; n < CraftSlotCount; ++n)
            if (n != me && ObjectTable[n].objectType != 0) others.push_back(n);
        ASSERT_FALSE(others.empty());
        // The watched craft is the first other craft. Its flight group's status code is what the
        // turret rows change.
        const uint16_t a = others[0];
        FlightGroup* group = GetFlightGroup(ObjectTable[a].flightGroup);
        ASSERT_NE(group, nullptr);
        // Used as the target of the last row. It is NoObject when the mission has only one other
        // craft.
        const uint16_t elsewhere = others.size() > 1 ? others[1] : NoObject;
        // Clears every other craft's aim, fire modes, manoeuvre, lock timer and mount locks, and
        // also the group status and the clock ticks, so each row starts with no threat on the
        // player.
        auto quiet = [&] {
            for (uint16_t n : others) {
                CraftState& c = CraftStates[n];
                c.targetId = NoObject;
                c.fireMode[0] = c.fireMode[1] = 0;
                c.maneuver = 0;
                c.lockTimer = 0;
                for (WeaponMount& m : c.mounts) m.lock = NoObject;
            }
            group->statusCode = 0;
            MissionClock.ticksToSecond = 0;
        };
        struct Row {
            const char* what;
            std::function<void(CraftState&)> set;
            int16_t laser, turret, warhead;
        };
        // Aims the craft's second laser at the player with the given bolt kind and fire mode.
        auto firing = [me](uint8_t kind, uint8_t mode) {
            return [=](CraftState& c) {
                c.targetId = me;
                c.laserKind[1] = kind;
                c.fireMode[1] = mode;
            };
        };
        // Gives mount 5 a kind and a lock on the player, and sets the group's status code.
        auto turret = [me](uint8_t kind, int8_t status, FlightGroup* g) {
            return [=](CraftState& c) {
                c.mounts[5].kind = kind;
                c.mounts[5].lock = me;
                g->statusCode = status;
            };
        };
        // A target of 0 in a row means the player. The rows pin the lock display at these values:
        // timer 945 with 0 ticks lights it fully, timer 944 with 59 ticks lights it half, and
        // timer 1 with 118 ticks leaves it dark.
        auto run = [me](uint8_t maneuver, int16_t timer, uint16_t ticks, uint16_t target) {
            return [=](CraftState& c) {
                c.targetId = target == 0 ? me : target;
                c.maneuver = maneuver;
                c.lockTimer = timer;
                MissionClock.ticksToSecond = ticks;
            };
        };
        const Row rows[] = {
            {"nothing aims at the player", [](CraftState&) {}, 0, 0, 0},
            {"weak bolts of the first kind firing", firing(137, 2), 1, 0, 0},
            {"weak bolts of the second kind firing", firing(139, 1), 1, 0, 0},
            {"the lasers not firing", firing(137, 0), 0, 0, 0},
            {"charged bolts are not watched", firing(138, 3), 0, 0, 0},
            {"a turret locked on the player", turret(2, 0, group), 0, 1, 0},
            {"a turret of a craft built without turrets", turret(2, 5, group), 0, 0, 0},
            {"a laser mount's lock is no turret", turret(137, 0, group), 0, 0, 0},
            {"a warhead lock complete", run(23, 945, 0, 0), 0, 0, 2},
            {"a lock building up, lit half", run(23, 944, 59, 0), 0, 0, 1},
            {"a lock building up, dark half", run(23, 1, 118, 0), 0, 0, 0},
            {"a lock timer of an attack run", run(12, 2000, 59, 0), 0, 0, 0},
            {"a lock on another craft", run(23, 2000, 59, elsewhere), 0, 0, 0},
        };
        // quiet does not reset mount 5 or the second laser kind, which row.set overwrites. Both
        // are saved here and restored after the three threat slots are checked, so one row cannot
        // affect the next.
        for (const Row& row : rows) {
            quiet();
            CraftState& c = CraftStates[a];
            const WeaponMount mount = c.mounts[5];
            const uint8_t kind = c.laserKind[1];
            row.set(c);
            UpdateCockpit();
            EXPECT_EQ(IndicatorCache[66], row.laser) << row.what;
            EXPECT_EQ(IndicatorCache[67], row.turret) << row.what;
            EXPECT_EQ(IndicatorCache[68], row.warhead) << row.what;
            c.mounts[5] = mount;
            c.laserKind[1] = kind;
        }
    }));
}

// The view area (panel and window; the message line left out). The 3D view
// is not drawn here, so the window shows the flight's start-up text.
pc::Image ViewArea() {
    pc::Image image = pc::captureScreen(pc::Machine::current());
    // Keeps only the rows above the view height. The RGB buffer is then cut to height × width × 3
    // bytes, so the hash covers just those rows.
    image.height = std::min<int32_t>(FlightScreen.viewHeight, image.height);
    image.rgb.resize(size_t(image.height) * image.width * 3);
    return image;
}

// The front cockpit with every instrument showing something, pinned to an
// exact picture of the view area in both display modes: shields above and below
// strength, hull damage, speed, throttle with the boost on, power settings,
// beam energy, warhead counts, the mission clock, and blips of two craft
// placed by hand (one ahead of friend colour, one behind of foe colour on
// the rim),
// every other object taken out of the sky.
TEST_F(InstrumentsTest, TheFrontCockpitWithItsInstrumentsIsPinned) {
    // One display mode together with the hash that its view area must have after the update.
    struct Shot {
        uint16_t mode;
        const char* hash;
    };
    const Shot shots[] = {{kFlightMode320, "9a4b438d0eda1e5c"}, {kFlightMode640, "1208cc27e6e130cc"}};
    for (const Shot& shot : shots) {
        std::string before, after;
        // Each shot tears the fixture down and sets it up again, so the second mode does not start
        // from the state the first one left behind.
        TearDown();
        SetUp();
        ASSERT_TRUE(Flight(shot.mode, [&] {
            ASSERT_EQ(CockpitView.current, 0);
            const uint16_t player = PlayerRefs.slotIndex;
            const uint16_t ahead = player == 1 ? 2 : 1;
            const uint16_t behind = player == 3 ? 4 : 3;
            // Clears every other object slot and every static object, so only the two placed craft
            // can appear on the radar.
            for (uint16_t n = 0; n < ObjectSlotCount; ++n)
                if (n != player && n != ahead && n != behind) ObjectTable[n].objectType = 0;
            for (uint16_t n = 0; n < StaticObjectCount; ++n) StaticObjects[n].objectType = 0;
            struct Placed {
                uint16_t slot;
                uint8_t iff;
                int32_t side, down, depth;
            };
            // Each placed craft copies the player's object row and is then moved 100 along x, so
            // it does not share the player's position. Its view coordinates put it ahead (depth
            // 12000) or behind (depth -9000).
            for (const Placed& p : {Placed{ahead, 1, -20000, -10000, 12000}, Placed{behind, 2, 30000, 15000, -9000}}) {
                ObjectTable[p.slot] = ObjectTable[player];
                ObjectTable[p.slot].iff = p.iff;
                ObjectTable[p.slot].position.x += 100;
                CraftStates[p.slot].status = 0;
                CraftStates[p.slot].view[0] = p.side;
                CraftStates[p.slot].view[1] = p.down;
                CraftStates[p.slot].view[2] = p.depth;
            }
            CraftState& me = Player();
            const CraftTypeRow* type = GetCraftType(me.craftType);
            ASSERT_NE(type, nullptr);
            // Sets the front shield to three times the shield strength and the rear to two thirds
            // of it, using integer arithmetic. For a strength of 100 this gives 300 and 66.
            me.frontShield = static_cast<uint16_t>(type->shieldStrength * 2 * 3 / 2);
            me.rearShield = static_cast<uint16_t>(type->shieldStrength * 2 / 3);
            me.hullDamage = static_cast<uint16_t>(me.hullStrengthA / 2);
            me.throttle = 40000;
            me.boostSwitch = 0;
            me.laserPower = 3;
            me.shieldPower = 1;
            me.beamPower = 4;
            me.beamEnergy = 4321;
            ObjectTable[player].speed = 90;
            MissionClock.minutes = 3;
            MissionClock.seconds = 7;
            CurrentTarget = NoObject;
            // The hash is taken before the update, so the later check can show that the update
            // changed the picture.
            before = pc::imageHash(ViewArea());
            UpdateCockpit();
            after = pc::imageHash(ViewArea());
            // With toggle 0 the pair checked is lists 2 and 3; with toggle 1 it is lists 0 and 1.
            // The first list of the pair is the front scope.
            const uint16_t filled = static_cast<uint16_t>((RadarState.toggle ^ 1) * 2);
            EXPECT_EQ(RadarState.counts[filled], 1) << "the craft ahead on the front scope";
            EXPECT_EQ(RadarState.counts[filled + 1], 1) << "the craft behind on the rear scope";
            // Only when the environment variable is set, the whole screen is written to a PNG
            // whose name contains the mode.
            if (const char* out = std::getenv("ORVIK_FRAME_PNG"))
                pc::writePng(std::string(out) + "_cockpit_" + std::to_string(shot.mode) + ".png",
                             pc::captureScreen(pc::Machine::current()));
        }));
        EXPECT_NE(after, before) << "the instruments changed with the flight";
        EXPECT_EQ(after, shot.hash) << "mode " << std::hex << shot.mode;
    }
}

}  // namespace

namespace {

// A number field of the cockpit (view 0) or of the target camera view (20):
// `set` puts a value into the flight's state (nothing for the fields drawn
// here straight through their slot), `draw` shows the field as the flight
// does. Each row: a value drawn after a wider one.
struct NumberField {
    // The name of the row, used in the failure trace.
    const char* name;
    uint16_t view;
    std::function<void(uint16_t)> set;
    std::function<void(uint16_t)> draw;
    // wider is drawn first, then value is drawn over it without repainting the view.
    uint16_t wider, value;
};

// The state's raw speed that the speed field shows as `shown`.
uint16_t RawSpeedShowing(uint16_t shown) {
    // Tries every raw value in order and returns the first one that scales to the wanted speed.
    // The counter is 32-bit because a 16-bit counter would wrap at 0xFFFF and the loop would never
    // end. If no raw value matches, the test fails and 0 is returned.
    for (uint32_t raw = 0; raw <= 0xFFFF; ++raw)
        if (FracMul16(static_cast<uint16_t>(raw), 29127) == shown) return static_cast<uint16_t>(raw);
    ADD_FAILURE() << "no raw speed shows " << shown;
    return 0;
}

std::vector<NumberField> NumberFields() {
    // Used by the fields whose draw writes the slot directly, since no flight state needs setting
    // for them.
    const auto none = [](uint16_t) {};
    const auto update = [](uint16_t) { UpdateCockpit(); };
    // Splits a count of seconds into minutes and seconds; for example, 599 becomes 9:59.
    const auto clock = [](uint16_t v) {
        MissionClock.minutes = static_cast<uint8_t>(v / 60);
        MissionClock.seconds = static_cast<uint8_t>(v % 60);
    };
    const auto speed = [](uint16_t v) { ObjectTable[PlayerRefs.slotIndex].speed = RawSpeedShowing(v); };
    const auto throttle = [](uint16_t v) {
        CraftState& me = CraftStates[PlayerRefs.slotIndex];
        me.boostSwitch = 0;
        // Turns the boost off and scales the value by 655. For example, 100 gives 65500 and 40
        // gives 26200, both of which fit in 16 bits.
        me.throttle = static_cast<uint16_t>(v * 655);
    };
    const auto warheads = [](uint16_t v) {
        CraftState& me = CraftStates[PlayerRefs.slotIndex];
        const CraftTypeRow* type = GetCraftType(me.craftType);
        ASSERT_NE(type, nullptr);
        // The count goes into the craft type's first warhead mount. If the type is missing, the
        // ASSERT returns from this lambda only.
        me.mounts[type->firstWarheadMount[0]].ammunition = v;
    };
    // A slot's field as its drawer prints it: the slot's digits, `forced`
    // of them always.
    const auto slot = [](uint16_t s, uint16_t forced) {
        return [s, forced](uint16_t v) {
            // Font 2 is selected before each slot draw, so the digits are printed in the same font
            // every time.
            SelectFlightFont(2);
            DrawIndicatorNumber(s, v, forced);
        };
    };
    return {
        {"mission clock 0:20 then 0:21", 0, clock, update, 20, 21},
        {"mission clock 0:10 then 0:11", 0, clock, update, 10, 11},
        {"mission clock 10:00 then 9:59", 0, clock, update, 600, 599},
        {"speed 100 then 101", 0, speed, update, 100, 101},
        {"speed 100 then 99", 0, speed, update, 100, 99},
        {"throttle 100 then 1", 0, throttle, update, 100, 1},
        {"throttle 40 then 11", 0, throttle, update, 40, 11},
        {"warhead count 4 then 1", 0, warheads, update, 4, 1},
        {"target shields 100 then 1", 0, none, slot(61, 1), 100, 1},
        {"target hull 100 then 11", 0, none, slot(62, 1), 100, 11},
        {"target systems 80 then 71", 0, none, slot(58, 1), 80, 71},
        {"target distance 10 then 1", 0, none, slot(59, 1), 10, 1},
        {"target distance hundredths 40 then 15", 0, none, slot(60, 2), 40, 15},
        {"camera distance 10 then 1", 20, none, slot(70, 1), 10, 1},
        {"camera distance hundredths 20 then 11", 20, none, slot(71, 2), 20, 11},
        {"camera shields 100 then 1", 20, none, slot(77, 1), 100, 1},
        {"camera hull 100 then 41", 20, none, slot(78, 1), 100, 41},
        {"camera clock minutes 10 then 1", 20, none, slot(81, 2), 10, 1},
        {"camera clock seconds 20 then 21", 20, none, slot(82, 2), 20, 21},
    };
}

// Every number field of the cockpit and of the target displays, at both
// sizes: a value drawn after a wider one leaves the picture that value
// leaves drawn alone on the freshly shown view (no column of the digit or
// the longer value before it).
TEST_F(InstrumentsTest, EveryNumberFieldCoversTheWiderValueDrawnBeforeIt) {
    for (const uint16_t mode : {kFlightMode320, kFlightMode640}) {
        // Each mode gets a fresh fixture and a fresh flight.
        TearDown();
        SetUp();
        ASSERT_TRUE(Flight(mode, [&] {
            CurrentTarget = NoObject;
            // Switches to another view and back, so the field's view is repainted from scratch
            // before each draw. View 1 is reached through 0; every other view is reached through
            // 1.
            const auto show = [](uint16_t view) {
                SelectCockpitView(view == 1 ? 0 : 1);
                SelectCockpitView(view);
            };
            for (const NumberField& field : NumberFields()) {
                SCOPED_TRACE(std::string(field.name) + (mode == kFlightMode320 ? " at 320x200" : " at 640x480"));
                // First the value is drawn alone on a fresh view, then the wider value on a fresh
                // view, and then the value is drawn over the wider one without a repaint.
                field.set(field.value);
                show(field.view);
                field.draw(field.value);
                const std::string alone = pc::imageHash(ViewArea());
                field.set(field.wider);
                show(field.view);
                field.draw(field.wider);
                const std::string wider = pc::imageHash(ViewArea());
                field.set(field.value);
                field.draw(field.value);
                // Proves the wider value really changed the picture, so the final equality with
                // the lone value cannot pass trivially.
                EXPECT_NE(wider, alone) << "the wider value is shown";
                EXPECT_EQ(pc::imageHash(ViewArea()), alone);
            }
        }));
    }
}

}  // namespace
