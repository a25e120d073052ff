// The cockpit key handler on a hand-built flight, observed through the
// flight's state, the message line and the sound engine's recorded calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightinput.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/pilotscore.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/sim/ai.h"
#include "game/sim/aistates.h"
#include "game/sim/component.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/kalix.h"
#include "lib/platform/xmemhdl.h"
#include "pc/kalix/kalix.h"
#include "tests/flight/cockpit_fixture.h"

namespace {

constexpr uint16_t kEnemy = 5;
constexpr uint16_t kWingman = 2;

class CockpitKeysTest : public CockpitTest {
protected:
    void TearDown() override {
        for (XHandle h : shapes) XMemHdlFree(h);
        shapes.clear();
        CockpitTest::TearDown();
    }

    // A shape of parts (kind, group) given to object type `type`.
    void InstallShape(uint8_t type, const std::vector<std::pair<uint16_t, uint16_t>>& parts) {
        std::vector<uint8_t> shape(kShapeBaseOffset + kShapeHeaderSize + parts.size() * kShapePartSize);
        uint8_t* header = shape.data() + kShapeBaseOffset;
        header[shape_header::kPartCount] = static_cast<uint8_t>(parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            uint8_t* part = header + kShapeHeaderSize + i * kShapePartSize;
            PutShapeU16(part + shape_part::kKind, parts[i].first);
            PutShapeU16(part + shape_part::kGroup, parts[i].second);
        }
        const XHandle h = XMemHdlAllocCopy(shape.data(), static_cast<int32_t>(shape.size()), XMEM_TYPE_ANY);
        ASSERT_NE(h, 0);
        ObjectType[type].shapeHandle = h;
        shapes.push_back(h);
    }

    // The player flies the craft type of object type 12 (the boost, and
    // shield units of 32).
    static void FlyBoostCraft() { PlayerCraft().craftType = GetCraftTypeIndex(12); }

    static void Target(uint16_t id) { CurrentTarget = id; }

    std::vector<XHandle> shapes;
};

// ------------------------------------------------------------------ the handler's steps

TEST_F(CockpitKeysTest, TheTrainingCourseIgnoresTheTargetingKeys) {
    Enemy(kEnemy, {0, 20000, 0});
    StoredTargets[0] = kEnemy;
    TrainingFlight = 1;
    for (uint16_t key : std::vector<uint16_t>{'t', 'y', 'a', 'e', 'r', 'u', kKeyF5, kKeyF5 + 1, kKeyF5 + 2}) {
        Key(key);
        EXPECT_EQ(CurrentTarget, NoObject) << key;
    }
    // 'h' in a craft with a hyperdrive and Alt+E end the course.
    Key('h');
    EXPECT_EQ(MissionOver, 1);
    EXPECT_EQ(MissionState, 3);
    EXPECT_EQ(HyperspacePhase, 0);
    MissionOver = 0;
    MissionState = 0;
    Key(kKeyAltE);
    EXPECT_EQ(MissionOver, 1);
    EXPECT_EQ(MissionState, 3);
    EXPECT_EQ(PlayerEjected, 0);
}

TEST_F(CockpitKeysTest, TheJumpStartsAndTheSameKeyAbortsItWhileThatIsAllowed) {
    FlightView.externalView = 1;
    FlightView.viewTurnOffset = 0x4000;
    HyperspaceTimer = 500;
    Key('h');
    EXPECT_EQ(HyperspacePhase, 1);
    EXPECT_EQ(HyperspaceAbortAllowed, 1);
    EXPECT_EQ(HyperspaceTimer, 0);
    EXPECT_EQ(Shown(), 42);
    EXPECT_EQ(FlightView.externalView, 0);
    EXPECT_EQ(FlightView.viewTurnOffset, 0);
    EXPECT_EQ(FlightView.viewObjectId, kPlayer);
    Key('h');
    EXPECT_EQ(Shown(), 43);
    EXPECT_EQ(HyperspacePhase, 0);
    // Past the point of no return the key is not a command: the sequence
    // runs instead (and flies the craft, no control step).
    HyperspacePhase = 1;
    HyperspaceAbortAllowed = 0;
    const ObjectSlot before = Player();
    Run([] {
        ClearMessageQueue();
        FlightKey = 'h';
        StickTurn = 20000;
        HandleFlightKey();
    });
    EXPECT_NE(Shown(), 43);
    EXPECT_EQ(Player().heading, before.heading);
}

TEST_F(CockpitKeysTest, TheJumpNeedsAWorkingHyperdriveAndNoInterdictor) {
    PlayerCraft().primaryWorking = static_cast<uint16_t>(0x3FF & ~SystemHyperdrive);
    Key('h');
    EXPECT_EQ(Shown(), 24);
    EXPECT_EQ(MessageParams[0], 36);
    EXPECT_EQ(HyperspacePhase, 0);
    PlayerCraft().primaryWorking = 0x3FF;
    flightscene::Group(2, 51, 0);
    flightscene::Craft(9, 2, {0, 90000, 0});
    Key('h');
    EXPECT_EQ(Shown(), 204);
    EXPECT_EQ(HyperspacePhase, 0);
    ObjectTable[9].iff = 1;  // one of the player's side does not stop it
    Key('h');
    EXPECT_EQ(HyperspacePhase, 1);
}

TEST_F(CockpitKeysTest, WithoutAHyperdriveTheKeyNamesThePickUp) {
    PlayerCraft().primaryPresent = static_cast<uint16_t>(0x3FF & ~SystemHyperdrive);
    Key('h');
    EXPECT_EQ(Shown(), kNoMessage);  // no mothership named
    FlightGroup& g = Mission.groups[kPlayerGroup];
    g.departureMothership = 2;
    g.departsToMothership = 1;
    g.otherMothership = 3;
    g.otherMothershipFlag = 1;
    flightscene::Group(2, 42, 1);
    flightscene::Group(3, 43, 1);
    std::strcpy(Mission.groups[2].name, "HOME");
    std::strcpy(Mission.groups[3].name, "PORT");
    flightscene::Craft(10, 2, {0, 0, 0});
    Key('h');
    EXPECT_EQ(Shown(), 189);
    EXPECT_NE(ShownText().find("HOME"), std::string::npos) << ShownText();
    flightscene::Craft(11, 3, {0, 0, 0});
    Key('h');
    EXPECT_EQ(Shown(), 190);
    EXPECT_NE(ShownText().find("HOME"), std::string::npos) << ShownText();
    EXPECT_NE(ShownText().find("PORT"), std::string::npos) << ShownText();
    EXPECT_EQ(HyperspacePhase, 0);
}

// ------------------------------------------------------------------ program switches

TEST_F(CockpitKeysTest, FrameSkippingCyclesOneTwoFourAndBackWithoutReloading) {
    struct Step {
        uint8_t factor, countdown;
        uint16_t message;
    };
    const Step steps[] = {{2, 2, 199}, {4, 4, 199}, {1, 3, 200}, {2, 2, 199}};
    for (const Step& s : steps) {
        FrameSkipCountdown = 3;
        Key(kKeyAltT);
        EXPECT_EQ(FrameSkipFactor, s.factor);
        EXPECT_EQ(FrameSkipCountdown, s.countdown);
        EXPECT_EQ(Shown(), s.message);
    }
}

TEST_F(CockpitKeysTest, DetailCyclesTheFourPresets) {
    DetailPreset = 3;
    std::vector<uint8_t> presets;
    std::vector<std::string> texts;
    for (int i = 0; i < 5; ++i) {
        Key(kKeyAltD);
        presets.push_back(DetailPreset);
        texts.push_back(ShownText());
        EXPECT_EQ(Shown(), 37);
    }
    EXPECT_EQ(presets, (std::vector<uint8_t>{0, 1, 2, 3, 0}));
    EXPECT_NE(texts[0], texts[1]);
    EXPECT_EQ(texts[0], texts[4]);
}

// The engine's group volumes as the switches set them.
std::vector<std::pair<intptr_t, intptr_t>> volumes;
intptr_t RecordVolumes(int32_t op, const intptr_t* args, int32_t count) {
    if (op == pc::KX_OP_GROUP_VOLUME && count == 2 && args[1] >= 0) volumes.push_back({args[0], args[1]});
    return 0;
}

TEST_F(CockpitKeysTest, TheSoundSwitchesMuteAndRestoreTheOptionVolumes) {
    MusicVolume = 16;
    EffectsVolume = 8;
    VoiceVolume = 0;
    volumes.clear();
    KxSetEntry(RecordVolumes);
    Key(kKeyAltM);
    Key(kKeyAltM);
    Key(kKeyAltS);
    Key(kKeyAltS);
    KxSetEntry(nullptr);
    const std::vector<std::pair<intptr_t, intptr_t>> want = {
        {pc::KX_VOLUME_MUSIC, 0},   {pc::KX_VOLUME_MUSIC, 127}, {pc::KX_VOLUME_EFFECTS, 0},
        {pc::KX_VOLUME_SPEECH, 0}, {pc::KX_VOLUME_EFFECTS, 63}, {pc::KX_VOLUME_SPEECH, 0}};
    EXPECT_EQ(volumes, want);
    EXPECT_EQ(MusicUnmuted, 1);
    EXPECT_EQ(EffectsUnmuted, 1);
}

// ------------------------------------------------------------------ weapons and energy

TEST_F(CockpitKeysTest, FireModesFollowTheGroupsMountCount) {
    struct Row {
        uint8_t mounts;
        std::vector<uint8_t> modes;  // after each press, from mode 1
        std::vector<uint16_t> shown;
    };
    const Row rows[] = {
        {1, {1, 1}, {kNoMessage, kNoMessage}},
        {2, {3, 1, 3}, {12, 10, 12}},
        {3, {3, 1, 3}, {12, 10, 12}},
        {4, {2, 3, 1, 2}, {11, 12, 10, 11}},
    };
    CraftTypeRow& type = CraftType[PlayerCraft().craftType];
    for (const Row& r : rows) {
        type.laserMountCount[0] = r.mounts;
        type.firstLaserMount[0] = 2;
        PlayerCraft().fireMode[0] = 1;
        std::vector<uint8_t> modes;
        std::vector<uint16_t> shown;
        for (size_t i = 0; i < r.modes.size(); ++i) {
            PlayerCraft().currentMount[0] = 9;
            Key('x');
            modes.push_back(PlayerCraft().fireMode[0]);
            shown.push_back(Shown());
        }
        EXPECT_EQ(modes, r.modes) << int(r.mounts);
        EXPECT_EQ(shown, r.shown) << int(r.mounts);
        EXPECT_EQ(PlayerCraft().currentMount[0], r.mounts == 1 ? 9 : 2) << int(r.mounts);
    }
    // A warhead group flips between single and paired fire.
    PlayerWarheadMode = 1;
    PlayerCraft().warheadKind[0] = 143;
    PlayerCraft().fireSide[0] = 1;
    Key('x');
    EXPECT_EQ(PlayerCraft().fireSide[0], 3);
    EXPECT_EQ(Shown(), 7);
    EXPECT_EQ(MessageParams[0], 8);
    Key('x');
    EXPECT_EQ(Shown(), 6);
}

TEST_F(CockpitKeysTest, TheWeaponGroupKeyStepsThroughLaserAndWarheadGroups) {
    PlayerCraft().laserGroupCount = 2;
    PlayerCraft().warheadGroupCount = 1;
    PlayerCraft().warheadKind[0] = 149;
    struct Step {
        uint8_t group, warheads;
        uint16_t shown;
    };
    const Step steps[] = {{1, 0, 4}, {0, 1, 5}, {0, 0, 3}, {1, 0, 4}};
    for (const Step& s : steps) {
        Key('w');
        EXPECT_EQ(PlayerWeaponGroup, s.group);
        EXPECT_EQ(PlayerWarheadMode, s.warheads);
        EXPECT_EQ(Shown(), s.shown);
    }
    PlayerCraft().primaryWorking = static_cast<uint16_t>(0x3FF & ~SystemLauncher);
    Key('w');
    EXPECT_EQ(Shown(), 24);
    EXPECT_EQ(MessageParams[0], 31);
}

TEST_F(CockpitKeysTest, EnergyMovesBetweenLasersAndShieldsUpToTheCaps) {
    // A Dart: shield strength 2500, cap 5000 at medium difficulty.
    CraftState& p = PlayerCraft();
    p.totalLaserMounts = 4;
    auto charges = [&] {
        return std::vector<uint8_t>{p.mounts[0].charge, p.mounts[1].charge, p.mounts[2].charge, p.mounts[3].charge};
    };
    auto setCharges = [&](std::vector<uint8_t> c) {
        for (size_t i = 0; i < c.size(); ++i) p.mounts[i].charge = c[i];
    };
    // 100 points to the front: 12 units of 8, taken round the charged mounts.
    p.shieldBalance = 0;
    p.frontShield = 4900;
    setCharges({10, 0, 10, 10});
    Key('\'');
    EXPECT_EQ(p.frontShield, 4996);
    EXPECT_EQ(charges(), (std::vector<uint8_t>{6, 0, 6, 6}));
    EXPECT_EQ(Shown(), 94);
    // At the cap nothing happens at all.
    p.frontShield = 5000;
    Key(kKeyShiftF10);
    EXPECT_EQ(charges(), (std::vector<uint8_t>{6, 0, 6, 6}));
    EXPECT_EQ(Shown(), kNoMessage);
    // Difficulty 0 raises the cap to four times the strength; even balance
    // splits each unit, and more than 800 missing counts 800.
    Difficulty = 0;
    p.shieldBalance = 1;
    p.frontShield = 0;
    p.rearShield = 0;
    setCharges({127, 127, 127, 127});
    Key('\'');
    EXPECT_EQ(p.frontShield, 400);
    EXPECT_EQ(p.rearShield, 400);
    EXPECT_EQ(charges(), (std::vector<uint8_t>{102, 102, 102, 102}));
    // The craft of object type 12 moves units of 32 points.
    FlyBoostCraft();
    Difficulty = 1;
    p.shieldBalance = 2;
    p.rearShield = 100;
    const int32_t cap = 2 * CraftType[p.craftType].shieldStrength;
    Key('\'');
    EXPECT_EQ(p.rearShield, 100 + 32 * std::min((cap - 100) / 32, 25));

    // Shields to the lasers: 10 charge missing take 80 points from the
    // front; every step counts, whether or not its mount takes it.
    Scene();
    p.totalLaserMounts = 4;
    p.shieldBalance = 0;
    p.frontShield = 1000;
    setCharges({117, 127, 127, 127});
    Key(';');
    EXPECT_EQ(p.frontShield, 920);
    EXPECT_EQ(charges(), (std::vector<uint8_t>{120, 127, 127, 127}));
    EXPECT_EQ(Shown(), 93);
    // Full mounts: nothing.
    setCharges({127, 127, 127, 127});
    Key(kKeyShiftF9);
    EXPECT_EQ(p.frontShield, 920);
    EXPECT_EQ(Shown(), kNoMessage);
    // A damaged shield system still gives its energy, but takes none.
    p.primaryWorking = static_cast<uint16_t>(0x3FF & ~SystemShields);
    setCharges({107, 127, 127, 127});
    Key(';');
    EXPECT_EQ(p.frontShield, 760);
    Key('\'');
    EXPECT_EQ(Shown(), 24);
    EXPECT_EQ(MessageParams[0], 35);
    p.primaryPresent = static_cast<uint16_t>(0x3FF & ~SystemShields);
    Key(';');
    EXPECT_EQ(Shown(), 172);
    EXPECT_EQ(p.frontShield, 760);
}

TEST_F(CockpitKeysTest, TheShieldBalanceMovesTheEnergyItNames) {
    CraftState& p = PlayerCraft();  // cap 5000
    p.shieldBalance = 0;
    p.frontShield = 3000;
    p.rearShield = 1001;
    Key('s');  // even
    EXPECT_EQ(p.shieldBalance, 1);
    EXPECT_EQ(p.frontShield + p.rearShield, 4001);
    EXPECT_EQ(p.frontShield, 2001);
    EXPECT_EQ(Shown(), 13);
    Key('s');  // to the rear, up to the cap
    EXPECT_EQ(p.shieldBalance, 2);
    EXPECT_EQ(p.rearShield, 4001);
    EXPECT_EQ(p.frontShield, 0);
    p.frontShield = 4000;
    Key('s');  // to the front: only what fits under the cap
    EXPECT_EQ(p.shieldBalance, 0);
    EXPECT_EQ(p.frontShield, 5000);
    EXPECT_EQ(p.rearShield, 3001);
}

TEST_F(CockpitKeysTest, TheBoostNeedsItsCraftAndLaserCharge) {
    CraftState& p = PlayerCraft();
    p.totalLaserMounts = 2;
    Key('n');
    EXPECT_EQ(p.boostSwitch, 0xFFFF);
    EXPECT_EQ(Shown(), kNoMessage);
    FlyBoostCraft();
    Key('n');
    EXPECT_EQ(p.boostSwitch, 0xFFFF);
    EXPECT_EQ(Shown(), 213);
    p.mounts[1].charge = 1;
    Key('n');
    EXPECT_EQ(p.boostSwitch, 0);
    EXPECT_EQ(Shown(), 211);
    Key('n');
    EXPECT_EQ(p.boostSwitch, 0xFFFF);
    EXPECT_EQ(Shown(), 212);
}

TEST_F(CockpitKeysTest, PowerKeysStepTheirSettingsAndTheBeamSwitches) {
    CraftState& p = PlayerCraft();
    p.laserPower = 4;
    Key(kKeyF9);
    EXPECT_EQ(p.laserPower, 0);
    EXPECT_EQ(Shown(), 17);
    p.primaryWorking = static_cast<uint16_t>(0x3FF & ~SystemLaserRecharge);
    Key(kKeyF9);  // still steps, but says the recharge is damaged
    EXPECT_EQ(p.laserPower, 1);
    EXPECT_EQ(Shown(), 24);
    EXPECT_EQ(MessageParams[0], 29);
    Key(kKeyF10);
    EXPECT_EQ(p.shieldPower, 3);
    EXPECT_EQ(Shown(), 18);
    p.primaryPresent = static_cast<uint16_t>(0x3FF & ~SystemBeam);
    Key(kKeyF8);
    EXPECT_EQ(p.beamPower, 2);
    EXPECT_EQ(Shown(), 172);
    Key('b');
    EXPECT_EQ(p.beamFlags, 0);
    p.primaryPresent = 0x3FF;
    p.beamKind = 1;
    Key('b');
    EXPECT_EQ(p.beamFlags, 0x80);
    EXPECT_EQ(Shown(), 191);
    EXPECT_EQ(MessageParams[0], 193);
    Key('b');
    EXPECT_EQ(Shown(), 192);
}

TEST_F(CockpitKeysTest, ThrottleKeysAndMatchingTheTargetsSpeed) {
    CraftState& p = PlayerCraft();
    struct Row {
        uint16_t key;
        Frac16 from, throttle;
        uint16_t shown;
    };
    const Row rows[] = {
        {8, 0, 0xFFFF, 80},       {'[', 0, 0x5555, 80},   {']', 0, 0xAAAA, 80}, {'\\', 0x8000, 0, 80},
        {'+', 0xFC00, 0xFFFF, 0}, {'=', 0x1000, 0x1800, 0}, {'-', 0x0400, 0, 0},
    };
    for (const Row& r : rows) {
        p.throttle = r.from;
        Key(r.key);
        EXPECT_EQ(p.throttle, r.throttle) << r.key;
        if (r.shown != 0) {
            EXPECT_EQ(Shown(), r.shown) << r.key;
        }
    }
    // Enter: no target nothing, a static object stops the craft, a warhead
    // is followed at full throttle, a craft's speed is matched up to the
    // power settings' top speed.
    p.throttle = 0x1234;
    Key(kFlightKeyEnter);
    EXPECT_EQ(p.throttle, 0x1234);
    flightscene::Static(4, kEnemyGroup, 70, 0, 40, 0);
    Target(flightscene::StaticId(4));
    Key(kFlightKeyEnter);
    EXPECT_EQ(p.throttle, 0);
    ObjectTable[40] = ObjectTable[kPlayer];
    ObjectTable[40].objectType = 143;
    ObjectTable[40].slotClass = 7;
    Target(40);
    Key(kFlightKeyEnter);
    EXPECT_EQ(p.throttle, 0xFFFF);
    Enemy(kEnemy, {0, 20000, 0});
    ObjectTable[kEnemy].speed = 100;
    Target(kEnemy);
    Key(kFlightKeyEnter);  // top speed 200 at the default settings
    EXPECT_EQ(p.throttle, RatioFrac16(100, 200));
    EXPECT_EQ(Shown(), 206);
    p.shieldPower = 3;  // two steps up: top speed 200 - 2/8
    p.laserPower = 3;
    Key(kFlightKeyEnter);
    EXPECT_EQ(p.throttle, RatioFrac16(100, 150));
    ObjectTable[kEnemy].speed = 150;
    Key(kFlightKeyEnter);
    EXPECT_EQ(p.throttle, 0xFFFF);
    EXPECT_EQ(Shown(), 207);
}

// ------------------------------------------------------------------ targets

TEST_F(CockpitKeysTest, StoredTargetsAreKeptAndRecalled) {
    Enemy(kEnemy, {0, 20000, 0});
    StoredTargets[0] = 7;
    Key(kKeyShiftF5);  // no target: the entry stays
    EXPECT_EQ(StoredTargets[0], 7);
    Key(kKeyF5 + 1);  // empty: nothing
    EXPECT_EQ(CurrentTarget, NoObject);
    Target(kEnemy);
    Key(kKeyShiftF5 + 2);
    EXPECT_EQ(StoredTargets[2], kEnemy);
    Target(NoObject);
    Key(kKeyF5 + 2);
    EXPECT_EQ(CurrentTarget, kEnemy);
    // A stored object that has gone is not taken.
    Key(kKeyF5);  // slot 7 is free
    EXPECT_EQ(CurrentTarget, kEnemy);
    StoredTargets[1] = flightscene::StaticId(3);
    Key(kKeyF5 + 1);
    EXPECT_EQ(CurrentTarget, kEnemy);
    flightscene::Static(3, kEnemyGroup, 70, 0, 40, 0);
    Key(kKeyF5 + 1);
    EXPECT_EQ(CurrentTarget, flightscene::StaticId(3));
}

TEST_F(CockpitKeysTest, EnemiesAttackersAndLeadersAreFound) {
    // 'r': the nearest enemy craft that is not disabled, dying or large, then
    // armed static objects of another side.
    Enemy(kEnemy, {0, 90000, 0});
    Enemy(6, {0, 30000, 0}).primaryWorking = 0;
    Enemy(7, {0, 20000, 0}).status = 3;
    flightscene::Group(2, 42, 0);
    flightscene::Craft(8, 2, {0, 10000, 0});  // a large craft
    flightscene::Group(3, 2, 2);              // side 2: hostile only when marked
    flightscene::Craft(9, 3, {0, 5000, 0});
    Key('r');
    EXPECT_EQ(CurrentTarget, kEnemy);
    Mission.header.sideNames[0][0] = '1';
    Key('r');
    EXPECT_EQ(CurrentTarget, 9);
    flightscene::Static(2, kEnemyGroup, 70, 0, 4, 0).strength = 10;
    StaticObjects[2].slotClass = 8;
    Key('r');
    EXPECT_EQ(CurrentTarget, flightscene::StaticId(2));

    // 'e' and 'a': the nearest craft attacking the player, or the target.
    auto attack = [](uint16_t slot, uint16_t target, uint8_t maneuver) {
        CraftStates[slot].targetId = target;
        CraftStates[slot].maneuver = maneuver;
    };
    attack(kEnemy, kPlayer, 12);
    attack(9, kPlayer, 5);  // not an attack maneuver
    Key('e');
    EXPECT_EQ(CurrentTarget, kEnemy);
    attack(9, kEnemy, 23);
    Key('a');
    EXPECT_EQ(CurrentTarget, 9);

    // 'u': the group leader that arrived last.
    ObjectTable[kEnemy].age = 40;
    ObjectTable[6].age = 40;
    ObjectTable[9].age = 3;
    CraftStates[8].leader = 0;
    CraftStates[7].leader = 0;
    Key('u');
    EXPECT_EQ(CurrentTarget, 9);
}

TEST_F(CockpitKeysTest, ComponentKeysSkipDestroyedAndSecondaryParts) {
    // Kinds and groups: a plain part, two kinds never taken, a group-1 part,
    // the first of a group-1 kind 1 and its twin, a second group's first part
    // of a kind and its twin, a further kind.
    const std::vector<std::pair<uint16_t, uint16_t>> parts = {{2, 0}, {18, 0}, {19, 3}, {2, 1}, {1, 1},
                                                              {1, 1}, {4, 2},  {4, 2},  {5, 2}};
    const uint8_t type = FlightGroupObjectType(kEnemyGroup);
    InstallShape(type, parts);
    ASSERT_TRUE(SelectShape(type));
    std::vector<uint8_t> primary;
    for (uint16_t i = 0; i < parts.size(); ++i) primary.push_back(IsPrimaryComponent(i));
    EXPECT_EQ(primary, (std::vector<uint8_t>{1, 0, 0, 1, 1, 0, 1, 0, 1}));

    Enemy(kEnemy, {0, 20000, 0});
    Target(kEnemy);
    PlayerTargetComponent = 0;
    CraftStates[kEnemy].componentState[3] = 2;  // destroyed
    std::vector<uint16_t> forward;
    for (int i = 0; i < 5; ++i) {
        Key(',');
        forward.push_back(PlayerTargetComponent);
    }
    EXPECT_EQ(forward, (std::vector<uint16_t>{4, 6, 8, 0, 4}));
    Key('<');
    EXPECT_EQ(PlayerTargetComponent, 0);
    Key('<');
    EXPECT_EQ(PlayerTargetComponent, 8);
    // Nothing selectable: the search ends where it began.
    for (uint16_t i : {0, 4, 6, 8}) CraftStates[kEnemy].componentState[i] = 4;
    Key(',');
    EXPECT_EQ(PlayerTargetComponent, 8);
    // A new craft target starts on its first part of kind 1 or 3.
    Enemy(6, {0, 30000, 0});
    Run([] { SelectTarget(6); });
    EXPECT_EQ(PlayerTargetComponent, 4);
}

TEST_F(CockpitKeysTest, ClearingTheTargetLeavesTheTargetView) {
    Enemy(kEnemy, {0, 20000, 0});
    Key('z');
    EXPECT_EQ(Shown(), 173);  // no target
    EXPECT_EQ(FlightView.targetView, 0);
    Target(kEnemy);
    FlightView.viewTurnOffset = 0x300;
    CockpitView.current = 3;
    Key('z');
    EXPECT_EQ(FlightView.targetView, 1);
    EXPECT_EQ(FlightView.externalView, 1);
    EXPECT_EQ(FlightView.viewObjectId, kEnemy);
    EXPECT_EQ(TargetMarkWord, 0x400);
    EXPECT_EQ(CockpitView.current, 20);
    EXPECT_EQ(SavedCockpitView, 3);
    EXPECT_EQ(SavedViewTurnOffset, 0x300);
    Key('o');
    EXPECT_EQ(CurrentTarget, NoObject);
    EXPECT_EQ(FlightView.targetView, 0);
    EXPECT_EQ(FlightView.viewObjectId, kPlayer);
    EXPECT_EQ(TargetMarkWord, 0);
    EXPECT_EQ(CockpitView.current, 0);
    // During playback 'o' only clears the target.
    Target(kEnemy);
    Key('z');
    FilmPlayback = 1;
    Key('o');
    EXPECT_EQ(CurrentTarget, NoObject);
    EXPECT_EQ(FlightView.targetView, 1);
}

// ------------------------------------------------------------------ views

TEST_F(CockpitKeysTest, LookKeysTurnTheViewAndPickTheCockpitView) {
    struct Row {
        uint16_t key;
        uint8_t view;
        uint16_t turn;
    };
    const Row rows[] = {{'1', 3, Wrap16(-24576)}, {'2', 4, 0x8000}, {'3', 5, 24576},  {'4', 2, Wrap16(-16384)},
                        {'6', 6, 16384},          {'7', 1, Wrap16(-8192)}, {'8', 0, 0}, {'9', 7, 8192}};
    for (const Row& r : rows) {
        Key(r.key);
        EXPECT_EQ(CockpitView.current, r.view) << char(r.key);
        EXPECT_EQ(FlightView.viewTurnOffset, r.turn) << char(r.key);
        EXPECT_EQ(FlightView.viewPitchOffset, 0) << char(r.key);
    }
    Key('0');  // raised views
    EXPECT_EQ(UpLookFlag, 8);
    EXPECT_EQ(CockpitView.current, 15);
    EXPECT_EQ(FlightView.viewPitchOffset, 8192);
    Key('3');
    EXPECT_EQ(CockpitView.current, 13);
    Key('5');
    EXPECT_EQ(CockpitView.current, 16);
    EXPECT_EQ(FlightView.viewPitchOffset, 0x4000);
    Key('0');  // not from the up view
    EXPECT_EQ(UpLookFlag, 8);
    Key('8');
    Key('0');
    EXPECT_EQ(UpLookFlag, 0);
    EXPECT_EQ(CockpitView.current, 0);
    Key('.');
    EXPECT_EQ(CockpitView.current, 19);
    Key('.');
    EXPECT_EQ(CockpitView.current, 0);
    // None of them during playback.
    FilmPlayback = 1;
    for (uint16_t key : std::vector<uint16_t>{'1', '5', '0', '.', '/', '*', 'z', kFlightKeyF1, kKeyF2}) {
        Key(key);
        EXPECT_EQ(CockpitView.current, 0) << key;
        EXPECT_EQ(FlightView.viewTurnOffset, 0) << key;
        EXPECT_EQ(UpLookFlag, 0) << key;
        EXPECT_EQ(FlightView.externalView, 0) << key;
    }
}

TEST_F(CockpitKeysTest, TheExternalViewFillsTheChaseRingAndComesBackToTheSavedView) {
    FlightView.cameraRoll = 1;
    FlightView.cameraPitch = 0x4000;
    FlightView.cameraHeading = 0x2345;
    FlightView.chaseRing[17] = {9, 9, 9};
    CockpitView.current = 6;
    FlightView.viewTurnOffset = 16384;
    Key('/');
    EXPECT_EQ(FlightView.externalView, 1);
    EXPECT_EQ(CockpitView.current, 18);
    for (const ChaseAngles& a : FlightView.chaseRing) EXPECT_EQ(a, (ChaseAngles{1, 0x4000, 0x2345}));
    Key('*');
    EXPECT_EQ(FlightView.chaseLag, 1);
    FlightView.viewTurnOffset = 0x777;
    Key(kKeyF3);
    EXPECT_EQ(FlightView.externalView, 0);
    EXPECT_EQ(FlightView.chaseLag, 0);
    EXPECT_EQ(CockpitView.current, 6);
    EXPECT_EQ(FlightView.viewTurnOffset, 16384);
    Key('*');  // inside the cockpit the lag stays off
    EXPECT_EQ(FlightView.chaseLag, 0);
    // The player's warheads in flight are followed in turn from outside.
    for (uint16_t slot : {33, 36}) {
        ObjectSlot& w = ObjectTable[slot];
        w.objectType = 144;
        w.slotClass = 6;
        w.ownerSlot = kPlayer;
    }
    ObjectTable[34] = ObjectTable[33];
    ObjectTable[34].ownerSlot = kEnemy;
    ObjectTable[35] = ObjectTable[33];
    ObjectTable[35].objectType = 137;  // a bolt, not a warhead
    Key(kKeyF2);
    EXPECT_EQ(FlightView.viewObjectId, 33);
    EXPECT_EQ(FlightView.externalView, 1);
    EXPECT_EQ(CockpitView.current, 18);
    Key(kKeyF2);
    EXPECT_EQ(FlightView.viewObjectId, 36);
    Key(kKeyF2);
    EXPECT_EQ(FlightView.viewObjectId, 33);
    Key(kFlightKeyF1);
    EXPECT_EQ(FlightView.viewObjectId, kPlayer);
    EXPECT_EQ(FlightView.externalView, 0);
    EXPECT_EQ(CockpitView.current, 0);
}

// ------------------------------------------------------------------ orders and prompts

TEST_F(CockpitKeysTest, OrdersToTheTargetChangeItsStateAndAreAnswered) {
    CraftState& w = flightscene::Craft(kWingman, kPlayerGroup, {500, 0, 0});
    w.aiState = AiStateAttack;
    Enemy(kEnemy, {0, 20000, 0});
    Target(kEnemy);
    Key('W');  // an enemy takes no orders
    EXPECT_EQ(Shown(), 175);
    EXPECT_EQ(CraftStates[kEnemy].aiState, 0);
    Target(kWingman);
    Key('W');
    EXPECT_EQ(w.aiState, AiStateHold);
    EXPECT_EQ(w.heldState, AiStateAttack);
    EXPECT_EQ(Shown(), 111);
    Key('W');  // already waiting: nothing
    EXPECT_EQ(Shown(), kNoMessage);
    Key('G');
    EXPECT_EQ(w.aiState, AiStateAttack);
    EXPECT_EQ(Shown(), 111);
    Key('G');  // not waiting: nothing
    EXPECT_EQ(Shown(), kNoMessage);
    Key('E');
    EXPECT_EQ(w.commandedTarget, CancelledCommand);
    Key('H');
    EXPECT_EQ(w.aiState, 47);
    EXPECT_EQ(w.abortFlag, 1);
    Key('H');  // already going home: only the answer
    EXPECT_EQ(w.aiState, 47);
    EXPECT_EQ(Shown(), 111);
    // A disabled craft takes no orders.
    w.primaryWorking = 0;
    Key('E');
    EXPECT_EQ(Shown(), 175);
}

TEST_F(CockpitKeysTest, WingmenAttackIgnoreAndCover) {
    CraftState& a = flightscene::Craft(kWingman, kPlayerGroup, {500, 0, 0});
    CraftState& b = flightscene::Craft(3, kPlayerGroup, {-500, 0, 0});
    CraftState& c = flightscene::Craft(4, kPlayerGroup, {0, -500, 0});
    a.aiState = AiStateAttack;
    b.aiState = AiStateHold;
    b.heldState = 9;
    c.aiState = 49;  // busy: not ordered
    Enemy(kEnemy, {0, 20000, 0});
    Key('A');  // no target: nothing
    EXPECT_EQ(a.commandedTarget, NoTarget);
    Target(kEnemy);
    IgnoreTarget = kEnemy;
    Key('A');
    EXPECT_EQ(IgnoreTarget, NoObject);
    EXPECT_EQ(a.commandedTarget, kEnemy);
    EXPECT_EQ(b.commandedTarget, kEnemy);
    EXPECT_EQ(b.aiState, 9);  // the waiting one resumes
    EXPECT_EQ(c.commandedTarget, NoTarget);
    EXPECT_EQ(Shown(), 205);  // more than one: the group answers
    Key('I');
    EXPECT_EQ(IgnoreTarget, kEnemy);
    EXPECT_EQ(a.commandedTarget, NoTarget);
    // Cover: against the nearest attacker of the player.
    Key('C');
    EXPECT_EQ(a.commandedTarget, NoTarget);
    CraftStates[kEnemy].targetId = kPlayer;
    CraftStates[kEnemy].maneuver = 23;
    b.aiState = 49;
    Key('C');
    EXPECT_EQ(a.commandedTarget, kEnemy);
    EXPECT_EQ(Shown(), 111);  // one craft answers
    // An order against one of the player's side is not given.
    Target(4);
    a.commandedTarget = NoTarget;
    Key('A');
    EXPECT_EQ(a.commandedTarget, NoTarget);
}

TEST_F(CockpitKeysTest, TheStatusReportNamesWhatAFriendIsDoing) {
    CraftState& w = flightscene::Craft(kWingman, kPlayerGroup, {500, 0, 0});
    Target(kWingman);
    const std::pair<uint8_t, uint16_t> rows[] = {{0, 122}, {44, 150}, {37, 152}, {68, 133}, {60, 124}};
    for (const auto& [state, text] : rows) {
        w.aiState = state;
        Key('R');
        EXPECT_EQ(MessageParams[2] == text || MessageParams[3] == text, true) << int(state);
        EXPECT_NE(Shown(), kNoMessage) << int(state);
    }
    w.aiState = 69;  // no such state: no report
    Key('R');
    EXPECT_EQ(Shown(), kNoMessage);
    Enemy(kEnemy, {0, 20000, 0});
    Target(kEnemy);  // not a friend
    Key('R');
    EXPECT_EQ(Shown(), kNoMessage);
}

TEST_F(CockpitKeysTest, PromptsAreAskedAndAnsweredWithSpace) {
    Key(' ');  // nothing asked
    EXPECT_EQ(Shown(), kNoMessage);
    Key('q');
    EXPECT_EQ(WarningState, 2);
    EXPECT_EQ(GeneralTimers[9], 1888);
    EXPECT_EQ(Shown(), 202);
    Key('S');  // a prompt is up: nothing
    EXPECT_EQ(WarningState, 2);
    Key(' ');
    EXPECT_EQ(MissionOver, 1);
    EXPECT_EQ(MissionState, 3);

    MissionOver = 0;
    WarningState = 0;
    Key('S');  // no group comes on request
    EXPECT_EQ(Shown(), 178);
    EXPECT_EQ(WarningState, 0);
    flightscene::Group(3, 2, 1).arrival[1].condition = 20;
    Key('S');
    EXPECT_EQ(Shown(), 197);
    EXPECT_EQ(WarningState, 3);
    Key(' ');
    EXPECT_EQ(ReinforcementsRequested, 1);
    EXPECT_EQ(Shown(), 179);
    EXPECT_EQ(WarningState, 0);
    Key('S');
    EXPECT_EQ(Shown(), 180);

    // The incoming warhead becomes the target.
    ObjectTable[50].objectType = 144;
    WarningState = 1;
    WarningSlot = 50;
    LockState = 2;
    Key(' ');
    EXPECT_EQ(CurrentTarget, 50);
    EXPECT_EQ(LockState, 0);
    EXPECT_EQ(WarningState, 0);
    EXPECT_EQ(Shown(), 201);
}

TEST_F(CockpitKeysTest, EjectingScoresTumblesTheCraftAndDrawsTwiceInOrder) {
    CraftType[PlayerCraft().craftType].spinLimit = 0x1800;
    const uint16_t seed = RandomState;
    const uint16_t r1 = GetRandom();
    const uint16_t r2 = GetRandom();
    RandomState = seed;
    uint16_t spin = static_cast<uint16_t>((0x20 + ((r1 >> 8) & 0x3F)) << 8 | (r1 & 0xFF));
    while (spin > 0x1800) spin = static_cast<uint16_t>(spin >> 1);
    Key(kKeyAltE);
    EXPECT_EQ(MissionState, 2);  // rescued
    EXPECT_EQ(PlayerEjected, 1);
    EXPECT_EQ(Player().spin, static_cast<int16_t>(spin));
    EXPECT_EQ(Player().lifetime, ((r2 & 3) + 3) * 236);
    EXPECT_EQ(PlayerCraft().status, 3);
    EXPECT_EQ(MissionOver, 0);
    // A damaged or missing ejection system: the damaged reply, no ejection.
    const uint16_t without = static_cast<uint16_t>(0x3FF & ~SystemEjection);
    for (const uint16_t present : {uint16_t{0x3FF}, without}) {
        Scene();
        PlayerEjected = 0;
        MissionState = 0;
        PlayerCraft().primaryPresent = present;
        PlayerCraft().primaryWorking = without;
        Key(kKeyAltE);
        EXPECT_EQ(Shown(), 24) << "present mask " << present;
        EXPECT_EQ(MessageParams[0], 34) << "present mask " << present;
        EXPECT_EQ(MessageParams[1], 25) << "present mask " << present;
        EXPECT_EQ(PlayerEjected, 0) << "present mask " << present;
        EXPECT_EQ(MissionState, 0) << "present mask " << present;
    }
    // A film: no ejection.
    PlayerCraft().primaryPresent = 0x3FF;
    PlayerCraft().primaryWorking = 0x3FF;
    FilmPlayback = 1;
    const uint16_t before = RandomState;
    Key(kKeyAltE);
    EXPECT_EQ(PlayerEjected, 0);
    EXPECT_EQ(RandomState, before);

}

}  // namespace
