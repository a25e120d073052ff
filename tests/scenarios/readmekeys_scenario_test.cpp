// Holds the read-me's FLYING section (tools/data/readme.txt, and its
// SYSTEM REQUIREMENTS line on steering) to what the keys do in the flights a
// player reaches: DEMO, HYPER and CONVOY prepared as the front end prepares
// a mission, and the training course in each craft the training screen
// offers. Each row presses its keys in a fresh flight, headless, and says
// what the read-me promises of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/flight/controls.h"
#include "game/flight/missionflight.h"
#include "game/front/career.h"
#include "game/front/frontopts.h"
#include "game/front/pilotfile.h"
#include "game/front/trainscreen.h"
#include "game/sim/ai.h"
#include "game/sim/hyper.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"
#include "lib/platform/xio.h"
#include "pc/keyboard.h"
#include "pc/script.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/convoyflight_fixture.h"
#include "tests/scenarios/demo_scenario.h"
#include "tools/lib/flyhost.h"

namespace {

using namespace demo_scenario;

// The flights: the missions as a tour or the combat screen starts them (the
// player flies ALPHA's Lance in DEMO and CONVOY, RED's Dart in HYPER), and
// the training course in the training screen's first and second craft, the
// only ones it offers in the demo.
enum class Flight { Demo, Convoy, Hyper, Training0, Training1 };

const char* Name(Flight f) {
    switch (f) {
        case Flight::Demo: return "DEMO";
        case Flight::Convoy: return "CONVOY";
        case Flight::Hyper: return "HYPER";
        case Flight::Training0: return "training, first craft";
        case Flight::Training1: return "training, second craft";
    }
    return "?";
}

// What the keys did, judged against the flight as it was before them.
enum class Effect {
    NoJump,         // no hyperspace phase, the flight goes on
    Jumps,          // the jump under way
    JumpCancelled,  // the jump started and was called off: the flight goes on
    Ends,           // the flight over as the pilot leaves it
    RollsUp,        // the roll grew; pitch and heading as they were
    RollsDown,      // the roll shrank; pitch and heading as they were
    Steady,         // roll, pitch and heading as they were
    Asks,           // the leave prompt up, the flight goes on
    GoesOn,         // no prompt, the flight goes on
    Attack,         // every wingman ordered at the current target
    Ignore,         // the current target ignored, no wingman with a commanded target
    Cover,          // every wingman ordered at a craft that was attacking the player
    Holds,          // a target chosen; every wingman's state and commanded target as they were
    TargetsAttacker,  // the new target attacks the old one; no wingman ordered
    NoTarget,       // no target chosen
};

// A key sequence: one character is that key typed (Shift with a capital),
// "Space" that key pressed, "hold K" key K held 0.6 s, "wait N" N
// milliseconds of flight. "attacked" flies until a craft attacks the player,
// "target attacked" until one attacks the current target; the flight as it
// is then is the one the effect is judged against. Keys come 0.25 s apart.
struct Row {
    Flight flight;
    std::vector<std::string> keys;
    Effect expected;
};

std::string Describe(const Row& row) {
    std::string text = Name(row.flight);
    text += ":";
    for (const std::string& key : row.keys) text += " [" + key + "]";
    return text;
}

// What the checks read of a flight.
struct Seen {
    int16_t roll = 0, pitch = 0, heading = 0;
    uint8_t hyperPhase = 0, missionOver = 0, missionState = 0, warning = 0;
    uint16_t target = NoObject, ignored = NoObject;
    std::vector<uint16_t> wingmen;
    std::vector<uint8_t> wingmanStates;
    std::vector<uint16_t> commanded;
};

Seen SeeNow() {
    Seen s;
    const ObjectSlot& player = ObjectTable[PlayerRefs.slotIndex];
    s.roll = player.roll;
    s.pitch = player.pitch;
    s.heading = player.heading;
    s.hyperPhase = HyperspacePhase;
    s.missionOver = MissionOver;
    s.missionState = MissionState;
    s.warning = WarningState;
    s.target = CurrentTarget;
    s.ignored = IgnoreTarget;
    for (uint16_t slot : CraftOf(player.flightGroup)) {
        if (slot == PlayerRefs.slotIndex) continue;
        s.wingmen.push_back(slot);
        s.wingmanStates.push_back(CraftStates[slot].aiState);
        s.commanded.push_back(CraftStates[slot].commandedTarget);
    }
    return s;
}

// A row flown: the flight before and after its keys, the craft that
// attacked the player meanwhile, and for the last target the craft it was
// attacking then.
struct Flown {
    Seen before, after;
    std::set<uint16_t> attackers;
    uint16_t targetsTarget = NoObject;
    std::string failure;  // a precondition the flight never met
};

// Flight for `ms` milliseconds of program time, or until it is over.
void FlyFor(int64_t ms, Flown& flown) {
    pc::Machine& machine = pc::Machine::current();
    const int64_t until = machine.now() + ms * 1'000'000;
    while (machine.now() < until && MissionOver == 0) {
        RunFlightFrame();
        const uint16_t a = FindNearestAttacker(PlayerRefs.slotIndex);
        if (a != NoObject) flown.attackers.insert(a);
    }
}

// Flight until `met` holds, at most 20 s; false when it never did.
template <typename Met>
bool FlyUntil(Met met, Flown& flown) {
    for (int n = 0; n < 80 && MissionOver == 0; ++n) {
        if (met()) return true;
        FlyFor(250, flown);
    }
    return met();
}

// Script lines played from now.
void Play(const std::string& lines) {
    pc::Script s;
    std::string error;
    EXPECT_TRUE(pc::parseScript(lines, s, error)) << error;
    pc::Machine::current().setScript(s);
}

// The flight prepared as the front end prepares it: a mission with the
// briefing's loadout, or the training screen's course; the arrival
// cut-scenes as the default options have them.
void Prepare(Flight f) {
    switch (f) {
        case Flight::Demo: tools::PrepareFlight(kFlightMode320, "DEMO"); break;
        case Flight::Convoy: tools::PrepareFlight(kFlightMode320, "CONVOY"); break;
        case Flight::Hyper: tools::PrepareFlight(kFlightMode320, "HYPER"); break;
        case Flight::Training0:
        case Flight::Training1:
            CurrentPilotRecord.trainingCraft = f == Flight::Training0 ? 0 : 1;
            PrepareFlight(kTrainingFlight);
            break;
    }
    ArrivalCutScenes = static_cast<uint8_t>(CurrentFrontOptions.cutScenes & 0xFF);
}

// One row: the flight started, a quarter second flown, the keys pressed,
// a quarter second more; then the flight ended as the player ends it.
Flown FlyRow(const Row& row) {
    Flown flown;
    Prepare(row.flight);
    StartMissionFlight();
    FlyFor(250, flown);
    flown.before = SeeNow();
    flown.attackers.clear();
    for (const std::string& key : row.keys) {
        const std::string at = std::to_string(pc::Machine::current().now() + 20'000'000) + "ns ";
        if (key.rfind("wait ", 0) == 0) {
            FlyFor(std::stoi(key.substr(5)), flown);
        } else if (key == "attacked" || key == "target attacked") {
            const bool player = key == "attacked";
            if (!FlyUntil([&] { return FindNearestAttacker(player ? PlayerRefs.slotIndex : CurrentTarget) != NoObject; },
                          flown)) {
                flown.failure = "nobody attacked " + std::string(player ? "the player" : "the target");
                break;
            }
            flown.before = SeeNow();
            flown.attackers.clear();
        } else if (key.rfind("hold ", 0) == 0) {
            Play(at + "key down " + key.substr(5) + "\n+600ms key up " + key.substr(5) + "\n");
            FlyFor(700, flown);
        } else {
            Play(at + (key.size() == 1 ? "type " + key : "key press " + key) + "\n");
            FlyFor(250, flown);
        }
    }
    FlyFor(250, flown);
    flown.after = SeeNow();
    if (flown.after.target < CraftSlotCount) flown.targetsTarget = CraftStates[flown.after.target].targetId;
    MissionOver = 1;
    pc::Machine::current().keyboard().type("q");  // closes the goals page at the end
    EndMissionFlight();
    while (XIoKeyWaiting() != 0) XIoReadKey();  // the q when no page took it
    return flown;
}

void Judge(const Row& row, const Flown& f) {
    SCOPED_TRACE(Describe(row));
    ASSERT_EQ(f.failure, "");
    const Seen& before = f.before;
    const Seen& after = f.after;
    const bool goesOn = after.missionOver == 0;
    const auto expectSameCourse = [&] {
        EXPECT_EQ(after.pitch, before.pitch);
        EXPECT_EQ(after.heading, before.heading);
    };
    const auto expectNoOrder = [&] {
        EXPECT_EQ(after.wingmen, before.wingmen);
        EXPECT_EQ(after.commanded, before.commanded);
    };
    switch (row.expected) {
        case Effect::NoJump:
            EXPECT_EQ(after.hyperPhase, 0);
            EXPECT_TRUE(goesOn);
            break;
        case Effect::Jumps: EXPECT_TRUE(after.hyperPhase != 0 || after.missionOver == 2); break;
        case Effect::JumpCancelled:
            EXPECT_EQ(after.hyperPhase, 0);
            EXPECT_TRUE(goesOn);
            break;
        case Effect::Ends:
            EXPECT_EQ(after.missionOver, 1);
            EXPECT_EQ(after.missionState, 3);
            break;
        case Effect::RollsUp:
            EXPECT_GT(int16_t(after.roll - before.roll), 0);
            expectSameCourse();
            break;
        case Effect::RollsDown:
            EXPECT_LT(int16_t(after.roll - before.roll), 0);
            expectSameCourse();
            break;
        case Effect::Steady:
            EXPECT_EQ(after.roll, before.roll);
            expectSameCourse();
            break;
        case Effect::Asks:
            EXPECT_EQ(before.warning, 0);
            EXPECT_NE(after.warning, 0);
            EXPECT_TRUE(goesOn);
            break;
        case Effect::GoesOn:
            EXPECT_EQ(after.warning, 0);
            EXPECT_TRUE(goesOn);
            break;
        case Effect::Attack:
            ASSERT_FALSE(after.wingmen.empty());
            EXPECT_NE(after.target, NoObject);
            for (uint16_t c : after.commanded) EXPECT_EQ(c, after.target);
            break;
        case Effect::Ignore:
            ASSERT_FALSE(after.wingmen.empty());
            EXPECT_NE(after.target, NoObject);
            EXPECT_EQ(after.ignored, after.target);
            for (uint16_t c : after.commanded) EXPECT_EQ(c, NoTarget);
            break;
        case Effect::Cover:
            ASSERT_FALSE(after.wingmen.empty());
            for (uint16_t c : after.commanded) EXPECT_EQ(f.attackers.count(c), 1u) << c;
            break;
        case Effect::Holds:
            ASSERT_FALSE(after.wingmen.empty());
            EXPECT_NE(after.target, NoObject);
            expectNoOrder();
            EXPECT_EQ(after.wingmanStates, before.wingmanStates);
            break;
        case Effect::TargetsAttacker:
            ASSERT_FALSE(after.wingmen.empty());
            EXPECT_NE(after.target, before.target);
            EXPECT_EQ(f.targetsTarget, before.target);
            expectNoOrder();
            break;
        case Effect::NoTarget: EXPECT_EQ(after.target, NoObject); break;
    }
}

class ReadmeKeysScenario : public ConvoyFlightTest {
protected:
    // Flies the rows one after another in one run of the program, as the
    // front end flies one mission after another, then judges each.
    void ExpectRows(const std::vector<Row>& rows) {
        std::vector<Flown> flown;
        // Half a minute of program time a row at most (timer interrupts).
        machine->stopAfterTicks(rows.size() * 30 * 250, 99);
        const int code = Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
            for (const Row& row : rows) flown.push_back(FlyRow(row));
        });
        ASSERT_EQ(code, 7) << machine->stdoutText();
        ASSERT_EQ(flown.size(), rows.size());
        for (size_t n = 0; n < rows.size(); ++n) Judge(rows[n], flown[n]);
    }
};

TEST_F(ReadmeKeysScenario, HyperspaceOnlyWithAHyperdriveCancelledSoonAfterAndTheEndOfTraining) {
    ExpectRows({
        {Flight::Demo, {"h"}, Effect::NoJump},
        {Flight::Convoy, {"h"}, Effect::NoJump},
        {Flight::Hyper, {"h"}, Effect::Jumps},
        {Flight::Hyper, {"h", "h"}, Effect::JumpCancelled},
        {Flight::Hyper, {"h", "wait 3500", "h"}, Effect::Jumps},  // past the point of no return
        {Flight::Training0, {"h"}, Effect::Ends},
        {Flight::Training1, {"h"}, Effect::Ends},
    });
}

TEST_F(ReadmeKeysScenario, LeftAndRightRollUpAndDownDoNotSteer) {
    ExpectRows({
        {Flight::Demo, {"hold Left"}, Effect::RollsUp},
        {Flight::Demo, {"hold Right"}, Effect::RollsDown},
        {Flight::Demo, {"hold Up"}, Effect::Steady},
        {Flight::Demo, {"hold Down"}, Effect::Steady},
    });
}

TEST_F(ReadmeKeysScenario, QAsksAndSpaceConfirms) {
    ExpectRows({
        {Flight::Demo, {"q", "wait 1000"}, Effect::Asks},
        {Flight::Demo, {"q", "Space"}, Effect::Ends},
        {Flight::Demo, {"Space", "wait 1000"}, Effect::GoesOn},
    });
}

TEST_F(ReadmeKeysScenario, WingmenTakeShiftedOrdersExceptInConvoy) {
    ExpectRows({
        {Flight::Demo, {"r", "A"}, Effect::Attack},
        {Flight::Hyper, {"r", "A"}, Effect::Attack},
        {Flight::Demo, {"r", "A", "I"}, Effect::Ignore},
        {Flight::Hyper, {"attacked", "C"}, Effect::Cover},
        {Flight::Hyper, {"t", "target attacked", "a"}, Effect::TargetsAttacker},
        {Flight::Convoy, {"r", "A"}, Effect::Holds},
        {Flight::Convoy, {"r", "A", "I"}, Effect::Holds},
    });
}

TEST_F(ReadmeKeysScenario, TheTargetKeysChooseNothingInTraining) {
    ExpectRows({
        {Flight::Training0, {"t", "y", "r", "e", "a"}, Effect::NoTarget},
        {Flight::Training1, {"t", "y", "r", "e", "a"}, Effect::NoTarget},
    });
}

}  // namespace
