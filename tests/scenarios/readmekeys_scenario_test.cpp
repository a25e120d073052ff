// The CD's read-me (tools/data/readme.txt, READ.ME on the CD) held to what
// the keys do in the one flight a player of the CD reaches: CONVOY, which
// the briefing room's Launch flies (the main menu passes straight on, and
// the debriefing's "Fly it again" and "Next mission" fly CONVOY again).
//
// The read-me's FLYING section is read line by line: every key line and
// every sentence of its prose (and the SYSTEM REQUIREMENTS line on steering)
// has an entry in a table under its text, whose rows press keys in a fresh
// CONVOY flight, headless, and say what the text promises of them. A line
// or sentence without an entry fails, as does an entry whose text the
// read-me no longer holds: a line changed or added needs its rows.
//
// DEMO and HYPER (the combat screen's missions) and the training course are
// flown only through the development programs: flyrun, and screenrun's
// combat and training screens. The last cases hold the keys to what they do
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/controls.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/strings.h"
#include "game/front/career.h"
#include "game/front/frontopts.h"
#include "game/front/pilotfile.h"
#include "game/front/trainscreen.h"
#include "game/render/frame.h"
#include "game/render/viddrv.h"
#include "game/sim/ai.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"
#include "lib/platform/xio.h"
#include "pc/gameport.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/script.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/convoyflight_fixture.h"
#include "tests/scenarios/demo_scenario.h"
#include "tools/lib/demo_install.h"
#include "tools/lib/flyhost.h"
#include "tools/lib/mapicons.h"

namespace {

using namespace demo_scenario;

// ------------------------------------------------------------------ the flights

// CONVOY as the briefing room launches it (the player flies ALPHA's Lance);
// and for the development programs DEMO (ALPHA's Lance) and HYPER (RED's
// Dart) as flyrun or the combat screen starts them, and the training
// course in the training screen's first and second craft, the only ones it
// offers.
enum class Flight { Convoy, Demo, Hyper, Training0, Training1 };

const char* Name(Flight f) {
    switch (f) {
        case Flight::Convoy: return "CONVOY";
        case Flight::Demo: return "DEMO";
        case Flight::Hyper: return "HYPER";
        case Flight::Training0: return "training, first craft";
        case Flight::Training1: return "training, second craft";
    }
    return "?";
}

// What the keys did. The last key of a row that is not a set-up (see Row)
// is the one judged, against the flight as it was just before it, and the
// flight a quarter second after the row's last key; the keys before it set
// up what it needs, a "wait" after it lets the flight go on first. The
// effects named by their keys look at the flight after each of them.
enum class Effect {
    // throttle and speed
    ThrottleThird,     // the set throttle one third
    ThrottleStop,      // the set throttle 0
    ThrottleTwoThirds,
    ThrottleFull,
    ThrottleUp,        // the set throttle higher than before
    ThrottleDown,
    MatchesSpeed,      // the craft, faster than the target before, now flies at its speed
    // targets
    NextThenPrevious,  // keys "t", "t", "y": a target, the next one, the first again
    NearestEnemy,      // a target of the hostile side, and none of that side nearer
    AttackerOfPlayer,  // the new target attacks the player
    TargetsAttacker,   // the new target attacks the old one; no wingman ordered
    PartThenBack,      // keys ",", ",", "<": a part, the next one, the first again
    NoTarget,          // no target chosen
    // weapons and energy
    WeaponGroup,       // lasers or warheads and their group changed
    FireMode,          // the fire mode of the selected laser group changed
    LasersToShields,   // laser charge down, shields up
    ShieldsToLasers,   // shields down, laser charge up
    ShieldBalance,     // the balance stepped, its energy moved between front and rear
    BeamPower,         // the one setting stepped, the other two as they were
    LaserPower,
    ShieldPower,
    Fires,             // the player's laser shots counted up
    // steering
    Steers,            // the heading changed
    RollsUp,           // the roll grew; pitch and heading as they were
    RollsDown,         // the roll shrank; pitch and heading as they were
    Steady,            // roll, pitch and heading as they were
    // views and pages
    LooksAround,       // keys "1" to "9", "0": each a look direction of its own
    OutsideView,       // the camera outside the player's craft, not on the target
    TargetView,        // the camera on the current target
    DamagePage,        // the page drawn lists the craft's systems, the hyperdrive not fitted
    GoalsPage,         // the page drawn states the mission's goals
    KeyListPage,       // the page drawn lists the keys
    LogPage,           // the page drawn holds the messages so far
    MapPage,           // the page drawn is the map of the craft about
    // the program
    EffectsOff,        // sound effects muted, the music as it was
    EffectsOn,
    MusicOff,          // music muted, the effects as they were
    MusicOn,
    DetailStepped,
    Screenshot,        // one more screenshot file in the install directory
    // the flight
    NoJump,            // no hyperspace phase, the flight goes on
    Jumps,             // the jump under way
    JumpCancelled,     // the jump started and was called off: the flight goes on
    Ends,              // the flight over as the pilot leaves it
    Asks,              // the leave prompt up, the flight goes on
    GoesOn,            // no prompt, the flight goes on
    // wingmen
    Attack,            // every wingman ordered at the current target
    Ignore,            // the current target ignored, no wingman with a commanded target
    Cover,             // every wingman ordered at a craft that was attacking the player
    Holds,             // every wingman's state, commanded target and place as they were
};

// A key sequence: one character is that key typed (Shift with a capital),
// a name ("Space", "Enter", "Backspace", "F3", ...) that key pressed,
// "Alt+X" X pressed with Alt held, "hold K" key K held 0.6 s, "wait N" N
// milliseconds of flight. "page K" types K, looks at the page it opens and
// leaves it with q. "mouse right" and "stick right" push the mouse or the
// stick to the right for half a second; "mouse button 1" and "stick
// button 1" press that button for 0.3 s. Set-ups, as "wait N" is one:
// "attacked" flies until a craft attacks the player, "target attacked"
// until one attacks the current target, "target GROUP" presses t until a
// craft of that flight group is the target. Keys come 0.25 s apart.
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

// ------------------------------------------------------------------ what the checks read

// The characters drawn through the video driver's glyph slot while a page
// key's recorder is in (without the line ends).
std::string drawnText;
void (*driverGlyph)(uint8_t) = nullptr;
void RecordGlyph(uint8_t c) {
    if (c >= ' ') drawnText += static_cast<char>(c);
    driverGlyph(c);
}

// The install directory on the host, where the screenshots go.
std::filesystem::path installDirectory;

size_t ScreenshotFiles() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(installDirectory)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
        if (name.rfind("SCREEN", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".PCX") ++n;
    }
    return n;
}

// The hyperdrive among the craft systems (its bit in the systems masks is
// SystemHyperdrive).
constexpr uint16_t kHyperdriveSystem = 7;
static_assert(SystemHyperdrive == 1 << kHyperdriveSystem);

// The player's side and the hostile side of the demo's battle.
constexpr uint8_t kHostileSide = 0;

uint8_t SideOf(uint16_t id) {
    if (id < CraftSlotCount) return ObjectTable[id].iff;
    if (id >= StaticIdBase && id < StaticIdBase + StaticObjectCount) {
        const FlightGroup* group = GetFlightGroup(StaticObjects[id - StaticIdBase].flightGroup);
        return group != nullptr ? group->iff : 0xFF;
    }
    return 0xFF;
}

// The ids of the hostile side's fighters (slot classes 0 to 2) flying and
// of its armed objects (class 8) in the flight.
std::vector<uint16_t> HostileObjects() {
    std::vector<uint16_t> ids;
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& s = ObjectTable[slot];
        if (s.objectType != 0 && s.iff == kHostileSide && s.slotClass < 3 && CraftStates[slot].status == 0)
            ids.push_back(slot);
    }
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        const StaticObject& o = StaticObjects[n];
        if (o.objectType != 0 && o.slotClass == 8 && o.strength != 0 && SideOf(StaticIdBase + n) == kHostileSide)
            ids.push_back(static_cast<uint16_t>(StaticIdBase + n));
    }
    return ids;
}

struct Seen {
    int16_t roll = 0, pitch = 0, heading = 0;
    uint16_t speed = 0;
    uint8_t hyperPhase = 0, missionOver = 0, missionState = 0, warning = 0;
    uint16_t target = NoObject, ignored = NoObject, part = 0;
    uint16_t targetSpeed = 0;
    // The current target's distance, and the nearest of the hostile side's.
    uint32_t targetDistance = 0, nearestHostile = 0;
    Frac16 throttle = 0;
    uint8_t weaponGroup = 0, warheadMode = 0, fireMode = 0, balance = 0;
    uint8_t beamPower = 0, laserPower = 0, shieldPower = 0;
    uint32_t front = 0, rear = 0, laserCharge = 0;
    uint16_t laserShots = 0;
    uint8_t cockpitView = 0;
    uint16_t externalView = 0, targetView = 0, viewObject = 0, turnOffset = 0, pitchOffset = 0;
    bool effectsOn = false, musicOn = false;
    uint8_t detail = 0;
    size_t screenshots = 0;
    std::vector<uint16_t> wingmen;
    std::vector<uint8_t> wingmanStates;
    std::vector<uint16_t> commanded;
    std::vector<WorldVec> wingmanPlaces;
};

Seen SeeNow() {
    Seen s;
    const ObjectSlot& player = ObjectTable[PlayerRefs.slotIndex];
    s.roll = player.roll;
    s.pitch = player.pitch;
    s.heading = player.heading;
    s.speed = player.speed;
    s.hyperPhase = HyperspacePhase;
    s.missionOver = MissionOver;
    s.missionState = MissionState;
    s.warning = WarningState;
    s.target = CurrentTarget;
    s.ignored = IgnoreTarget;
    s.part = PlayerTargetComponent;
    if (CurrentTarget < CraftSlotCount) s.targetSpeed = ObjectTable[CurrentTarget].speed;
    if (CurrentTarget != NoObject) s.targetDistance = GetObjectDistance(PlayerRefs.slotIndex, CurrentTarget).distance;
    s.nearestHostile = UINT32_MAX;
    for (uint16_t id : HostileObjects())
        s.nearestHostile = std::min(s.nearestHostile, GetObjectDistance(PlayerRefs.slotIndex, id).distance);
    if (const CraftState* craft = PlayerCraftState(); craft != nullptr) {
        s.throttle = craft->throttle;
        s.fireMode = craft->fireMode[std::min<uint8_t>(PlayerWeaponGroup, 1)];
        s.balance = craft->shieldBalance;
        s.beamPower = craft->beamPower;
        s.laserPower = craft->laserPower;
        s.shieldPower = craft->shieldPower;
        s.front = craft->frontShield;
        s.rear = craft->rearShield;
        for (uint16_t m = 0; m < std::min<uint16_t>(craft->totalLaserMounts, CraftMountCount); ++m)
            s.laserCharge += craft->mounts[m].charge;
    }
    s.weaponGroup = PlayerWeaponGroup;
    s.warheadMode = PlayerWarheadMode;
    s.laserShots = PlayerShotTotals.laserShots;
    s.cockpitView = CockpitView.current;
    s.externalView = FlightView.externalView;
    s.targetView = FlightView.targetView;
    s.viewObject = FlightView.viewObjectId;
    s.turnOffset = FlightView.viewTurnOffset;
    s.pitchOffset = FlightView.viewPitchOffset;
    s.effectsOn = EffectsUnmuted != 0;
    s.musicOn = MusicUnmuted != 0;
    s.detail = DetailPreset;
    s.screenshots = ScreenshotFiles();
    for (uint16_t slot : CraftOf(player.flightGroup)) {
        if (slot == PlayerRefs.slotIndex) continue;
        s.wingmen.push_back(slot);
        s.wingmanStates.push_back(CraftStates[slot].aiState);
        s.commanded.push_back(CraftStates[slot].commandedTarget);
        s.wingmanPlaces.push_back(ObjectTable[slot].position);
    }
    return s;
}

// A row flown: the flight after each key (seen[0] before the first, the
// last a quarter second after the last key), the look before the judged
// key, the craft that attacked the player (since an attack set-up was met),
// for the last target the craft it was attacking then, and the text of the
// last page looked at.
struct Flown {
    std::vector<Seen> seen;
    size_t judged = 0;
    std::set<uint16_t> attackers;
    uint16_t targetsTarget = NoObject;
    std::string pageText;
    std::string failure;  // a set-up the flight never met
    const Seen& before() const { return seen[judged]; }
    const Seen& after() const { return seen.back(); }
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

// Flight until `met` holds, at most `seconds`; false when it never did.
template <typename Met>
bool FlyUntil(Met met, int seconds, Flown& flown) {
    for (int n = 0; n < 4 * seconds && MissionOver == 0; ++n) {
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
        case Flight::Convoy: tools::PrepareFlight(kFlightMode320, "CONVOY"); break;
        case Flight::Demo: tools::PrepareFlight(kFlightMode320, "DEMO"); break;
        case Flight::Hyper: tools::PrepareFlight(kFlightMode320, "HYPER"); break;
        case Flight::Training0:
        case Flight::Training1:
            CurrentPilotRecord.trainingCraft = f == Flight::Training0 ? 0 : 1;
            PrepareFlight(kTrainingFlight);
            break;
    }
    ArrivalCutScenes = static_cast<uint8_t>(CurrentFrontOptions.cutScenes & 0xFF);
}

std::string GroupNameOf(uint16_t id) {
    if (id >= CraftSlotCount || ObjectTable[id].objectType == 0) return "";
    const FlightGroup* group = GetFlightGroup(ObjectTable[id].flightGroup);
    return group != nullptr ? std::string(group->name, strnlen(group->name, sizeof group->name)) : "";
}

// One key of a row, then the flight goes on until the next.
void PressKey(const std::string& key, Flown& flown) {
    pc::Machine& machine = pc::Machine::current();
    const std::string at = std::to_string(machine.now() + 20'000'000) + "ns ";
    if (key.rfind("wait ", 0) == 0) {
        FlyFor(std::stoi(key.substr(5)), flown);
    } else if (key == "attacked" || key == "target attacked") {
        const bool player = key == "attacked";
        // In CONVOY the raiders come for ALPHA some two and a half minutes
        // in. The craft attacking meanwhile are not counted.
        if (FlyUntil([&] { return FindNearestAttacker(player ? PlayerRefs.slotIndex : CurrentTarget) != NoObject; },
                     player ? 240 : 60, flown)) {
            flown.attackers.clear();
        } else {
            flown.failure = "nobody attacked " + std::string(player ? "the player" : "the target");
        }
    } else if (key.rfind("target ", 0) == 0) {
        const std::string group = key.substr(7);
        for (int n = 0; n < 40 && GroupNameOf(CurrentTarget) != group; ++n) {
            Play(std::to_string(machine.now() + 20'000'000) + "ns type t\n");
            FlyFor(100, flown);
        }
        if (GroupNameOf(CurrentTarget) != group) flown.failure = "t never targeted " + group;
    } else if (key.rfind("hold ", 0) == 0) {
        Play(at + "key down " + key.substr(5) + "\n+600ms key up " + key.substr(5) + "\n");
        FlyFor(700, flown);
    } else if (key.rfind("page ", 0) == 0) {
        // The page waits for its keys within the frame that opened it.
        std::string shown;
        driverGlyph = ActiveVideoDriver.glyph;
        ActiveVideoDriver.glyph = RecordGlyph;
        drawnText.clear();
        machine.onScriptEvent = [&](const pc::ScriptEvent& e) {
            if (e.kind == pc::ScriptKind::Capture) shown = drawnText;
        };
        Play(at + "type " + key.substr(5) + "\n+400ms capture page\n+100ms type q\n");
        FlyFor(800, flown);
        machine.onScriptEvent = nullptr;
        ActiveVideoDriver.glyph = driverGlyph;
        flown.pageText = shown;
    } else if (key == "mouse right") {
        std::string moves = at + "mouse move 60 0\n";
        for (int n = 0; n < 9; ++n) moves += "+50ms mouse move 60 0\n";
        Play(moves);
        FlyFor(700, flown);
    } else if (key == "stick right") {
        Play(at + "stick 0 pos 480 256\n+500ms stick 0 pos 256 256\n");
        FlyFor(700, flown);
    } else if (key == "mouse button 1" || key == "stick button 1") {
        const std::string device = key == "mouse button 1" ? "mouse" : "stick 0";
        Play(at + device + " down 1\n+300ms " + device + " up 1\n");
        FlyFor(500, flown);
    } else if (key.rfind("Alt+", 0) == 0) {
        Play(at + "key down Alt\n+10ms key press " + key.substr(4) + "\n+10ms key up Alt\n");
        FlyFor(250, flown);
    } else {
        Play(at + (key.size() == 1 ? "type " + key : "key press " + key) + "\n");
        FlyFor(250, flown);
    }
}

bool IsSetUp(const std::string& key) {
    return key == "attacked" || key == "target attacked" || key.rfind("target ", 0) == 0 || key.rfind("wait ", 0) == 0;
}

// One row: the flight started, a quarter second flown, the keys pressed,
// a quarter second more; then the flight ended as the player ends it.
Flown FlyRow(const Row& row) {
    Flown flown;
    Prepare(row.flight);
    StartMissionFlight();
    FlyFor(250, flown);
    flown.seen.push_back(SeeNow());
    for (size_t k = 0; k < row.keys.size(); ++k)
        if (!IsSetUp(row.keys[k])) flown.judged = k;
    for (size_t k = 0; k < row.keys.size() && flown.failure.empty(); ++k) {
        PressKey(row.keys[k], flown);
        flown.seen.push_back(SeeNow());
    }
    FlyFor(250, flown);
    flown.seen.back() = SeeNow();
    if (CurrentTarget < CraftSlotCount) flown.targetsTarget = CraftStates[CurrentTarget].targetId;
    MissionOver = 1;
    pc::Machine::current().keyboard().type("q");  // closes the goals page at the end
    EndMissionFlight();
    while (XIoKeyWaiting() != 0) XIoReadKey();  // the q when no page took it
    return flown;
}

// ------------------------------------------------------------------ judging

bool Contains(const std::string& text, const std::string& part) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

void Judge(const Row& row, const Flown& f) {
    SCOPED_TRACE(Describe(row));
    ASSERT_EQ(f.failure, "");
    const Seen& before = f.before();
    const Seen& after = f.after();
    const bool goesOn = after.missionOver == 0;
    const auto expectSameCourse = [&] {
        EXPECT_EQ(after.pitch, before.pitch);
        EXPECT_EQ(after.heading, before.heading);
    };
    const auto expectNoOrder = [&] {
        EXPECT_EQ(after.wingmen, before.wingmen);
        EXPECT_EQ(after.commanded, before.commanded);
    };
    const auto expectThrottle = [&](Frac16 expected) {
        EXPECT_NE(before.throttle, expected) << "the throttle was there already";
        EXPECT_EQ(after.throttle, expected);
    };
    const auto expectPowers = [&](int stepped) {
        const uint8_t b[3] = {before.beamPower, before.laserPower, before.shieldPower};
        const uint8_t a[3] = {after.beamPower, after.laserPower, after.shieldPower};
        for (int k = 0; k < 3; ++k) {
            if (k == stepped) {
                EXPECT_NE(a[k], b[k]) << "setting " << k;
            } else {
                EXPECT_EQ(a[k], b[k]) << "setting " << k;
            }
        }
    };
    // One of the sound flags switched to `on`, the other as it was.
    const auto expectSwitched = [&](bool Seen::*flag, bool Seen::*other, bool on) {
        EXPECT_EQ(before.*flag, !on);
        EXPECT_EQ(after.*flag, on);
        EXPECT_EQ(after.*other, before.*other);
    };
    const auto expectPage = [&](const std::vector<std::string>& texts) {
        EXPECT_TRUE(goesOn);
        EXPECT_FALSE(f.pageText.empty()) << "no page drawn";
        for (const std::string& t : texts)
            EXPECT_TRUE(Contains(f.pageText, t)) << "\"" << t << "\" not in: " << f.pageText;
    };
    switch (row.expected) {
        case Effect::ThrottleThird: expectThrottle(0x5555); break;
        case Effect::ThrottleStop: expectThrottle(0); break;
        case Effect::ThrottleTwoThirds: expectThrottle(0xAAAA); break;
        case Effect::ThrottleFull: expectThrottle(0xFFFF); break;
        case Effect::ThrottleUp: EXPECT_GT(after.throttle, before.throttle); break;
        case Effect::ThrottleDown: EXPECT_LT(after.throttle, before.throttle); break;
        case Effect::MatchesSpeed:
            ASSERT_NE(after.target, NoObject);
            EXPECT_EQ(after.target, before.target);
            EXPECT_GT(before.speed, before.targetSpeed + 20) << "the craft flew at the target's speed already";
            EXPECT_NEAR(after.speed, after.targetSpeed, 2);
            break;
        case Effect::NextThenPrevious:
            ASSERT_EQ(f.seen.size(), 4u);
            EXPECT_NE(f.seen[1].target, NoObject);
            EXPECT_NE(f.seen[2].target, NoObject);
            EXPECT_NE(f.seen[2].target, f.seen[1].target);
            EXPECT_EQ(f.seen[3].target, f.seen[1].target);
            break;
        case Effect::NearestEnemy: {
            ASSERT_NE(after.target, NoObject);
            EXPECT_EQ(SideOf(after.target), kHostileSide);
            // A quarter second after the key: the craft about have moved on
            // a little since.
            EXPECT_LE(after.targetDistance, after.nearestHostile + after.nearestHostile / 20);
            break;
        }
        case Effect::AttackerOfPlayer:
            ASSERT_NE(after.target, NoObject);
            EXPECT_NE(after.target, before.target);
            EXPECT_EQ(f.attackers.count(after.target), 1u) << after.target << " never attacked the player";
            break;
        case Effect::TargetsAttacker:
            ASSERT_FALSE(after.wingmen.empty());
            EXPECT_NE(after.target, before.target);
            EXPECT_EQ(f.targetsTarget, before.target);
            expectNoOrder();
            break;
        case Effect::PartThenBack:
            ASSERT_GE(f.seen.size(), 4u);
            {
                const size_t n = f.seen.size();
                EXPECT_NE(f.seen[n - 3].target, NoObject);
                EXPECT_NE(f.seen[n - 2].part, f.seen[n - 3].part);
                EXPECT_NE(f.seen[n - 1].part, f.seen[n - 2].part);
                EXPECT_EQ(f.seen[n - 1].part, f.seen[n - 3].part);
                EXPECT_EQ(f.seen[n - 1].target, f.seen[n - 3].target);
            }
            break;
        case Effect::NoTarget: EXPECT_EQ(after.target, NoObject); break;
        case Effect::WeaponGroup:
            EXPECT_TRUE(after.warheadMode != before.warheadMode || after.weaponGroup != before.weaponGroup);
            break;
        case Effect::FireMode:
            EXPECT_EQ(after.warheadMode, before.warheadMode);
            EXPECT_EQ(after.weaponGroup, before.weaponGroup);
            EXPECT_NE(after.fireMode, before.fireMode);
            break;
        case Effect::LasersToShields:
            EXPECT_LT(after.laserCharge, before.laserCharge);
            EXPECT_GT(after.front + after.rear, before.front + before.rear);
            break;
        case Effect::ShieldsToLasers:
            EXPECT_GT(after.laserCharge, before.laserCharge);
            EXPECT_LT(after.front + after.rear, before.front + before.rear);
            break;
        case Effect::ShieldBalance:
            EXPECT_NE(after.balance, before.balance);
            EXPECT_TRUE((after.front > before.front && after.rear < before.rear) ||
                        (after.front < before.front && after.rear > before.rear))
                << "front " << before.front << " -> " << after.front << ", rear " << before.rear << " -> "
                << after.rear;
            break;
        case Effect::BeamPower: expectPowers(0); break;
        case Effect::LaserPower: expectPowers(1); break;
        case Effect::ShieldPower: expectPowers(2); break;
        case Effect::Fires: EXPECT_GT(after.laserShots, before.laserShots); break;
        case Effect::Steers: EXPECT_GT(std::abs(int16_t(after.heading - before.heading)), 0x200); break;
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
        case Effect::LooksAround: {
            ASSERT_EQ(f.seen.size(), 11u);
            std::set<std::tuple<uint8_t, uint16_t, uint16_t>> looks;
            for (size_t k = 1; k < f.seen.size(); ++k)
                looks.insert({f.seen[k].cockpitView, f.seen[k].turnOffset, f.seen[k].pitchOffset});
            EXPECT_EQ(looks.size(), 10u) << "two keys looked the same way";
            for (size_t k = 1; k < f.seen.size(); ++k) {
                EXPECT_EQ(f.seen[k].externalView, 0) << row.keys[k - 1];
                EXPECT_LT(f.seen[k].cockpitView, 18) << row.keys[k - 1] << " left the cockpit";
            }
            break;
        }
        case Effect::OutsideView:
            EXPECT_EQ(before.externalView, 0);
            EXPECT_NE(after.externalView, 0);
            EXPECT_EQ(after.targetView, 0);
            break;
        case Effect::TargetView:
            ASSERT_NE(after.target, NoObject);
            EXPECT_EQ(before.targetView, 0);
            EXPECT_NE(after.targetView, 0);
            EXPECT_EQ(after.viewObject, after.target);
            break;
        case Effect::DamagePage: {
            std::vector<std::string> systems;
            for (uint16_t k = 0; k < CraftSystemCount; ++k) systems.push_back(StringsFileText(kSystemNameSlot + k));
            expectPage(systems);
            expectPage({std::string(StringsFileText(kSystemNameSlot + kHyperdriveSystem)) + "N/A"});
            break;
        }
        case Effect::GoalsPage: expectPage({"PRIMARY GOALS", "FREIGHT", "SECONDARY GOALS", "RAIDERS"}); break;
        case Effect::KeyListPage: expectPage({"Throttle up", "Next target", "Damage control"}); break;
        case Effect::LogPage: expectPage({"Raiders inbound"}); break;
        case Effect::MapPage: expectPage({"ALPHA (3)", "RAIDERS (4)", "FREIGHT (2)"}); break;
        case Effect::EffectsOff: expectSwitched(&Seen::effectsOn, &Seen::musicOn, false); break;
        case Effect::EffectsOn: expectSwitched(&Seen::effectsOn, &Seen::musicOn, true); break;
        case Effect::MusicOff: expectSwitched(&Seen::musicOn, &Seen::effectsOn, false); break;
        case Effect::MusicOn: expectSwitched(&Seen::musicOn, &Seen::effectsOn, true); break;
        case Effect::DetailStepped: EXPECT_NE(after.detail, before.detail); break;
        case Effect::Screenshot: EXPECT_EQ(after.screenshots, before.screenshots + 1); break;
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
            EXPECT_EQ(after.wingmanPlaces, before.wingmanPlaces);
            break;
    }
}

// ------------------------------------------------------------------ the read-me

// A key line of the read-me, "  keys ....  what they do", as
// "keys ... what they do"; prose with its white space as single spaces.
std::string Normalised(const std::string& text) {
    std::string s = std::regex_replace(text, std::regex(R"(\s+\.{2,}\s+)"), " ... ");
    s = std::regex_replace(s, std::regex(R"(\s+)"), " ");
    if (!s.empty() && s.front() == ' ') s.erase(0, 1);
    if (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool IsUnderline(const std::string& line) {
    return !line.empty() && line.find_first_not_of('-') == std::string::npos;
}

// The lines of section `heading` (below its underline, up to the next
// heading).
std::vector<std::string> Section(const std::string& text, const std::string& heading) {
    const std::vector<std::string> lines = Lines(text);
    std::vector<std::string> section;
    size_t n = 0;
    while (n + 1 < lines.size() && !(lines[n] == heading && IsUnderline(lines[n + 1]))) ++n;
    for (n += 2; n < lines.size(); ++n) {
        if (n + 1 < lines.size() && IsUnderline(lines[n + 1])) break;
        section.push_back(lines[n]);
    }
    return section;
}

// What the FLYING section tells: each key line (indented), and each sentence
// of its prose (sentences end in . ! ? or : or with their paragraph).
std::vector<std::string> FlyingItems(const std::string& text) {
    std::vector<std::string> items;
    std::string paragraph;
    auto endParagraph = [&] {
        const std::string p = Normalised(paragraph);
        paragraph.clear();
        size_t start = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const bool end = std::strchr(".!?:", p[i]) != nullptr && (i + 1 == p.size() || p[i + 1] == ' ');
            if (!end) continue;
            items.push_back(p.substr(start, i + 1 - start));
            start = i + 2;
        }
        if (start < p.size()) items.push_back(p.substr(start));
    };
    for (const std::string& line : Section(text, "FLYING")) {
        if (line.rfind("  ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos) {
            endParagraph();
            items.push_back(Normalised(line));
        } else if (line.find_first_not_of(' ') == std::string::npos) {
            endParagraph();
        } else {
            paragraph += " " + line;
        }
    }
    endParagraph();
    return items;
}

// A line or sentence of the read-me and the rows that judge it in CONVOY.
struct Promise {
    const char* text;
    std::vector<std::pair<std::vector<std::string>, Effect>> rows;
};

// The SYSTEM REQUIREMENTS line on steering, as one text.
const char* const kSteeringRequirement =
    "- A mouse or a joystick to steer the craft; the Left and Right arrow keys roll it";

const std::vector<Promise>& ConvoyPromises() {
    using E = Effect;
    static const std::vector<Promise> promises = {
        // The prose.
        {"The demo's mission is flown with a mouse or a joystick, whose first button fires; the Left and Right arrow "
         "keys roll the craft, and the keyboard gives the other commands.",
         {{{"mouse right", "wait 2000"}, E::Steers},
          {{"stick right", "wait 2000"}, E::Steers},
          {{"mouse button 1"}, E::Fires},
          {{"stick button 1"}, E::Fires},
          {{"hold Left"}, E::RollsUp},
          {{"hold Right"}, E::RollsDown},
          {{"hold Up"}, E::Steady},
          {{"hold Down"}, E::Steady}}},
        {"The keys you need most:", {}},  // the list's lead-in
        // Shift+A attack my target, Shift+I ignore it: the wingmen stay as
        // they were, where they were.
        {"Your wingmen hold their place and take no orders.",
         {{{"target RAIDERS", "A", "wait 3000"}, E::Holds}, {{"target RAIDERS", "I", "wait 3000"}, E::Holds}}},
        {"Press Space to answer a prompt.", {{{"q", "Space"}, E::Ends}, {{"Space", "wait 1000"}, E::GoesOn}}},
        {kSteeringRequirement,
         {{{"mouse right", "wait 2000"}, E::Steers},
          {{"stick right", "wait 2000"}, E::Steers},
          {{"hold Left"}, E::RollsUp},
          {{"hold Right"}, E::RollsDown}}},
        // The key lines.
        {"[ \\ ] ... throttle: one third, stop, two thirds",
         {{{"["}, E::ThrottleThird}, {{"]", "\\"}, E::ThrottleStop}, {{"]"}, E::ThrottleTwoThirds}}},
        {"+ - ... throttle faster, slower", {{{"+"}, E::ThrottleUp}, {{"]", "-"}, E::ThrottleDown}}},
        {"Backspace ... full throttle", {{{"Backspace"}, E::ThrottleFull}}},
        {"Enter ... match the speed of your target",
         {{{"target FREIGHT", "]", "wait 3000", "Enter", "wait 5000"}, E::MatchesSpeed}}},
        {"t y ... next and previous target", {{{"t", "t", "y"}, E::NextThenPrevious}}},
        {"r ... nearest enemy", {{{"r"}, E::NearestEnemy}}},
        {"e ... nearest craft attacking you", {{{"attacked", "e"}, E::AttackerOfPlayer}}},
        {"a ... nearest craft attacking your target",
         {{{"target FREIGHT", "target attacked", "a"}, E::TargetsAttacker}}},
        {", < ... next and previous part of the target", {{{"target RAIDERS", ",", ",", "<"}, E::PartThenBack}}},
        {"w x ... weapon group and fire mode", {{{"w"}, E::WeaponGroup}, {{"x"}, E::FireMode}}},
        {"; ' ... move energy between lasers and shields",
         {{{"'"}, E::LasersToShields}, {{"'", ";"}, E::ShieldsToLasers}}},
        {"s ... shield balance", {{{"s"}, E::ShieldBalance}, {{"s", "s"}, E::ShieldBalance}}},
        {"F8 F9 F10 ... beam, laser and shield power",
         {{{"F8"}, E::BeamPower}, {{"F9"}, E::LaserPower}, {{"F10"}, E::ShieldPower}}},
        {"1 - 9, 0 ... look around the cockpit",
         {{{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}, E::LooksAround}}},
        {"F3 or / ... outside view", {{{"F3"}, E::OutsideView}, {{"/"}, E::OutsideView}}},
        {"z ... target view", {{{"t", "z"}, E::TargetView}}},
        {"d g k l m ... damage, goals, key list, log and map pages",
         {{{"page d"}, E::DamagePage},
          {{"page g"}, E::GoalsPage},
          {{"page k"}, E::KeyListPage},
          {{"wait 8000", "page l"}, E::LogPage},
          {{"page m"}, E::MapPage}}},
        {"q ... leave the mission (Space confirms)", {{{"q", "wait 1000"}, E::Asks}, {{"q", "Space"}, E::Ends}}},
        {"Alt+S, Alt+M ... sound effects and music on or off",
         {{{"Alt+S"}, E::EffectsOff},
          {{"Alt+S", "Alt+S"}, E::EffectsOn},
          {{"Alt+M"}, E::MusicOff},
          {{"Alt+M", "Alt+M"}, E::MusicOn}}},
        {"Alt+D ... detail level", {{{"Alt+D"}, E::DetailStepped}}},
        {"Alt+O ... save a screenshot", {{{"Alt+O"}, E::Screenshot}}},
    };
    return promises;
}

// ------------------------------------------------------------------ the cases

class ReadmeKeysScenario : public ConvoyFlightTest {
protected:
    void SetUp() override {
        ConvoyFlightTest::SetUp();
        tools::DemoWriteMapIcons(tree);  // the map page's
        installDirectory = tree.install;
    }

    // Flies the rows one after another in one run of the program, as the
    // front end flies one mission after another, on a PC with a mouse and a
    // joystick, then judges each.
    void ExpectRows(const std::vector<Row>& rows) {
        std::vector<Flown> flown;
        machine->mouse().present = true;
        machine->gamePort().hostConnected(0, true);
        int64_t seconds = 0;
        for (const Row& row : rows) {
            seconds += 30;
            for (const std::string& key : row.keys)
                seconds += key == "attacked" ? 240 : key == "target attacked" ? 60 : 0;
        }
        machine->stopAfterTicks(seconds * 250, 99);  // timer interrupts
        const int code = Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
            for (const Row& row : rows) flown.push_back(FlyRow(row));
        });
        ASSERT_EQ(code, 7) << machine->stdoutText();
        ASSERT_EQ(flown.size(), rows.size());
        for (size_t n = 0; n < rows.size(); ++n) Judge(rows[n], flown[n]);
    }

    // The CONVOY rows of the promises whose text passes `take`.
    template <typename Take>
    void ExpectPromises(Take take) {
        std::vector<Row> rows;
        for (const Promise& p : ConvoyPromises()) {
            if (!take(p)) continue;
            for (const auto& [keys, effect] : p.rows) rows.push_back({Flight::Convoy, keys, effect});
        }
        ASSERT_FALSE(rows.empty());
        ExpectRows(rows);
    }
};

bool NeedsAnAttackOnThePlayer(const Promise& p) {
    return std::any_of(p.rows.begin(), p.rows.end(), [](const auto& row) {
        return std::find(row.first.begin(), row.first.end(), "attacked") != row.first.end();
    });
}

TEST(ReadmeKeys, EveryLineAndSentenceOfFlyingHasItsRowsAndEveryEntryItsText) {
    const std::string readme = tools::DemoReadmeText();
    const std::vector<std::string> items = FlyingItems(readme);
    ASSERT_GT(items.size(), 20u) << "the FLYING section was not found";
    std::map<std::string, const Promise*> table;
    for (const Promise& p : ConvoyPromises()) EXPECT_TRUE(table.emplace(p.text, &p).second) << "twice: " << p.text;
    std::set<std::string> told;
    for (const std::string& item : items) {
        told.insert(item);
        EXPECT_EQ(table.count(item), 1u) << "the read-me tells, and no row judges in CONVOY:\n  " << item;
    }
    const std::string whole = Normalised(readme);
    for (const Promise& p : ConvoyPromises()) {
        if (std::string(p.text) == kSteeringRequirement) {
            EXPECT_NE(whole.find(p.text), std::string::npos) << "the read-me no longer tells:\n  " << p.text;
            continue;
        }
        EXPECT_EQ(told.count(p.text), 1u) << "the read-me's FLYING section no longer tells:\n  " << p.text;
        // Only the lead-in of the key list makes no promise of its own.
        if (p.rows.empty()) {
            EXPECT_EQ(std::string(p.text).back(), ':') << p.text;
        }
    }
}

TEST(ReadmeKeys, TheReadMeNamesNoFlightAPlayerCannotReach) {
    const std::string readme = Normalised(tools::DemoReadmeText());
    EXPECT_FALSE(std::regex_search(readme, std::regex(R"(\bHYPER\b)"))) << "the mission HYPER";
    EXPECT_FALSE(Contains(readme, "training")) << "the training course";
}

TEST_F(ReadmeKeysScenario, TheFlyingSectionHoldsInConvoy) {
    ExpectPromises([](const Promise& p) { return !NeedsAnAttackOnThePlayer(p); });
}

// Nobody attacks the player in CONVOY before some two and a half minutes:
// the one long flight runs as a case of its own.
TEST_F(ReadmeKeysScenario, TheKeyForTheAttackerHoldsInConvoy) {
    ExpectPromises(NeedsAnAttackOnThePlayer);
}

// ------------------------------------------------------------------ the development programs' flights

// CONVOY's craft has no hyperdrive either (its damage page says so): the
// read-me leaves h out.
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

TEST_F(ReadmeKeysScenario, WingmenTakeShiftedOrdersInDemoAndHyper) {
    ExpectRows({
        {Flight::Demo, {"r", "A"}, Effect::Attack},
        {Flight::Hyper, {"r", "A"}, Effect::Attack},
        {Flight::Demo, {"r", "A", "I"}, Effect::Ignore},
        {Flight::Hyper, {"attacked", "C"}, Effect::Cover},
        {Flight::Hyper, {"t", "target attacked", "a"}, Effect::TargetsAttacker},
    });
}

TEST_F(ReadmeKeysScenario, TheTargetKeysChooseNothingInTraining) {
    ExpectRows({
        {Flight::Training0, {"t", "y", "r", "e", "a"}, Effect::NoTarget},
        {Flight::Training1, {"t", "y", "r", "e", "a"}, Effect::NoTarget},
    });
}

}  // namespace
