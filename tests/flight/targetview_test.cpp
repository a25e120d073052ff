// The target display: its read-outs over a hand-built scene (distance,
// shields, hull, systems, names by side and group size), the target-window
// masks against the row-mask coding and the demo cockpits, the target
// camera's placement, and pinned captures of the front cockpit's target
// window (with a capital ship's component bracket) and of the target camera
// view at 320x200 and 640x480.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/controls.h"
#include "game/flight/instruments.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/flight/strings.h"
#include "game/flight/targetmask.h"
#include "game/flight/targetview.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/shape.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/ai.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "pc/capture.h"
#include "tests/flight/flightinput_fixture.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/support/flightscene.h"
#include "tests/support/programstate.h"
#include "tools/lib/demo_cockpit.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/flightfont.h"

namespace {

// ------------------------------------------------------------------ read-outs

class TargetReadoutTest : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        SetStringsFileTexts(ManifestTexts());
        flightscene::Group(0, 1, 1);
        flightscene::Group(1, 2, 0);
        flightscene::Craft(0, 0, {0, 0, 0});
        flightscene::MakePlayer(0);
        Difficulty = 1;
    }

    static CraftState& Target(uint16_t slot = 1, uint16_t group = 1) {
        return flightscene::Craft(slot, group, {0, 1000000, 0});
    }

    // StrBuf without its colour codes, and the colours it sets in order.
    static std::string Plain(std::string* colours = nullptr) {
        std::string s;
        for (int i = 0; i < kStrBufSize && StrBuf[i] != 0; ++i) {
            if (static_cast<uint8_t>(StrBuf[i]) == 254 && i + 1 < kStrBufSize) {
                if (colours != nullptr) colours->push_back(StrBuf[i + 1]);
                ++i;
                continue;
            }
            s += StrBuf[i];
        }
        return s;
    }
};

TEST_F(TargetReadoutTest, DistanceIsHundredthsOfTheShownUnitUpTo9999) {
    const struct {
        uint32_t distance;
        uint16_t shown;
    } cases[] = {
        {0, 0},
        {1000000, 2456},                 // 24.56
        {4070591, 9999},                 // 4,070,591 x 161 = 655,365,151: past the limit
        {4070558, 9999},                 // x 161 = 655,359,838, >> 16 = 9999 still below it
        {4070000, 9998},
        {0xFFFFFFFFu, 9999},             // the product does not wrap
    };
    for (const auto& c : cases) EXPECT_EQ(ShownDistance(c.distance), c.shown) << c.distance;
}

TEST_F(TargetReadoutTest, PercentagesOfShieldsHullAndSystems) {
    CraftState& t = Target();
    const uint16_t strength = 100;
    GetCraftType(t.craftType)->shieldStrength = strength;
    struct Case {
        const char* what;
        uint16_t front, rear, damage, hullStrength, working;
        uint8_t disabled;
        uint16_t shields, hull, systems;
    };
    const Case cases[] = {
        {"all working, shields full", strength, strength, 0, 100, 0x3FF, 0, 100, 100, 100},
        {"shields doubled show 200", uint16_t(2 * strength), uint16_t(2 * strength), 0, 100, 0x3FF, 0, 200, 100, 100},
        {"one shield unit shows 1", 1, 0, 0, 100, 0x3FF, 0, 1, 100, 100},
        {"no shields", 0, 0, 0, 100, 0x3FF, 0, 0, 100, 100},
        {"hull nearly gone shows 1", 0, 0, 99, 100, 0x3FF, 0, 0, 1, 100},
        {"damage past the strength shows 1", 0, 0, 150, 100, 0x3FF, 0, 0, 1, 100},
        {"hull strength 0 shows 0", 0, 0, 0, 0, 0x3FF, 0, 0, 0, 100},
        {"half the systems", 0, 0, 0, 100, 0x01F, 0, 0, 100, 50},
        {"disabled with every system: at most 25", 0, 0, 0, 100, 0x3FF, 1, 0, 100, 25},
        {"disabled with none", 0, 0, 0, 100, 0, 1, 0, 100, 0},
    };
    for (const Case& c : cases) {
        t.frontShield = c.front;
        t.rearShield = c.rear;
        t.hullDamage = c.damage;
        t.hullStrengthA = c.hullStrength;
        t.primaryWorking = c.working;
        t.disabledMark = c.disabled;
        EXPECT_EQ(TargetShieldPercent(1), c.shields) << c.what;
        EXPECT_EQ(TargetHullPercent(1, true), c.hull) << c.what;
        EXPECT_EQ(TargetSystemsPercent(1), c.systems) << c.what;
    }
    // The camera view's hull shows 0 where the display shows at least 1.
    t.hullDamage = 150;
    EXPECT_EQ(TargetHullPercent(1, false), 0);
    // No equipment: 0 systems; a craft type without shield strength: 0.
    t.primaryPresent = 0;
    EXPECT_EQ(TargetSystemsPercent(1), 0);
    GetCraftType(t.craftType)->shieldStrength = 0;
    t.frontShield = 50;
    EXPECT_EQ(TargetShieldPercent(1), 0);
}

TEST_F(TargetReadoutTest, EasyDifficultyScalesTheStrengthBySide) {
    CraftState& t = Target();
    GetCraftType(t.craftType)->shieldStrength = 100;
    t.frontShield = t.rearShield = 100;
    const struct {
        uint8_t difficulty, iff;
        uint16_t shields;
    } cases[] = {
        {1, 0, 100}, {0, 0, 158}, {0, 4, 158},  // strength x 0.625 = 63: 100 / 126 x 100, in steps of 2
        {0, 1, 66},                             // strength x 1.5: 100 / 300 x 100, in steps of 2
        {0, 2, 100},  {0, 3, 100},
    };
    for (const auto& c : cases) {
        Difficulty = c.difficulty;
        ObjectTable[1].iff = c.iff;
        EXPECT_EQ(TargetShieldPercent(1), c.shields) << int(c.difficulty) << " " << int(c.iff);
    }
}

TEST_F(TargetReadoutTest, StaticObjectsAndOtherObjects) {
    flightscene::Group(2, 70, 2);
    StaticObject& s = flightscene::Static(3, 2, 70, 10, 10, 0);
    s.strength = 0x3FF;
    const uint16_t id = StaticIdBase + 3;
    EXPECT_EQ(TargetSystemsPercent(id), 100);
    EXPECT_EQ(TargetHullPercent(id, true), 100);
    EXPECT_EQ(TargetShieldPercent(id), 0);
    s.strength = 0;  // disabled by an ion hit
    EXPECT_EQ(TargetSystemsPercent(id), 0);
}

// The order line says what the target's order has it do: a row for every
// order that the demo's missions give a craft (an order that a mission
// takes up without a row here fails the test), the attack order both in
// normal flight, which shows a text of its own, and while the craft jumps
// in, and the order the craft carries out now, not its first.
TEST_F(TargetReadoutTest, TheOrderLineSaysWhatEveryOrderOfTheDemoHasTheCraftDo) {
    const struct {
        uint8_t order;
        uint8_t status;
        const char* text;
    } rows[] = {
        {0, 0, "NO ORDERS"},  // the player's wingmen waiting for his word
        {1, 0, "LEAVING"},    {2, 0, "ON ROUTE"},    {7, 0, "ATTACKING"},  {7, 5, "ATTACKING"},
        {10, 0, "ESCORTING"}, {13, 0, "COLLECTING"}, {18, 0, "LAUNCHING"}, {19, 0, "HOLDING"},
        {21, 0, "DEPARTING"},  // its route, then out through hyperspace
        {32, 0, "REPAIRING"},
    };
    CraftState& t = Target();
    FlightGroup& g = Mission.groups[1];
    std::set<uint8_t> described;
    for (const auto& row : rows) {
        g.orders[0].code = row.order;
        t.status = row.status;
        EXPECT_STREQ(TargetOrderText(1), row.text) << "order " << int(row.order) << ", status " << int(row.status);
        described.insert(row.order);
    }
    t.status = 0;
    g.orders[0].code = 13;
    g.orders[1].code = 1;
    t.orderStep = 1;
    EXPECT_STREQ(TargetOrderText(1), "LEAVING") << "the second order, once the first is done";

    std::vector<tools::QenMission> missions;
    for (const tools::DemoMissionFile& file : tools::DemoMissionFiles()) missions.push_back(file.mission);
    missions.push_back(tools::DemoConvoyMission());
    for (const tools::QenMission& m : missions)
        for (const FlightGroup& group : m.groups)
            for (size_t k = 0; k < std::size(group.orders); ++k) {
                if (k != 0 && group.orders[k].code == 0) continue;
                EXPECT_EQ(described.count(group.orders[k].code), 1u)
                    << std::string(group.name, strnlen(group.name, sizeof group.name)) << " order " << k << ": code "
                    << int(group.orders[k].code) << " has no row";
            }

    // Anything but a live craft: the none text.
    flightscene::Group(2, 70, 2);
    flightscene::Static(3, 2, 70, 10, 10, 0);
    EXPECT_STREQ(TargetOrderText(StaticIdBase + 3), "NONE");
    g.orders[1].code = OrderCodeCount;
    EXPECT_STREQ(TargetOrderText(1), "NONE") << "an order code past the table";
}

// Every text the order line can show, and the display's other fixed line
// texts, fit the line: 40 pixels at 320x200 and 70 at 640x480 in the small
// flight font (the line is the text's window, so what overflows is cut).
TEST_F(TargetReadoutTest, EveryOrderFixedLineAndCargoTextFitsTheLineAtBothSizes) {
    constexpr uint16_t kNoneIndex = 40;
    for (const bool wide : {false, true}) {
        const std::vector<uint8_t> font = tools::FlightFontFile(wide ? tools::FlightFont::Micro64 : tools::FlightFont::Micro);
        FlightFonts[1] = {font.data(), static_cast<int32_t>(font.size())};
        FlightDisplay.currentMode = wide ? kFlightMode640 : kFlightMode320;
        SelectFlightFont(2);
        const int32_t room = wide ? 70 : 40;
        std::vector<uint16_t> slots;
        for (uint16_t index = 0; index < OrderCodeCount; ++index) slots.push_back(kOrderLineSlot + index);
        slots.push_back(kOrderLineSlot + kNoneIndex);
        for (uint16_t slot = kTargetLabelSlot + 4; slot < kTargetLabelSlot + 8; ++slot) slots.push_back(slot);
        for (const uint16_t slot : slots) {
            const char* text = StringsFileText(slot);
            EXPECT_NE(text[0], 0) << "slot " << slot;
            EXPECT_LE(FlightTextWidth(text), room) << "slot " << slot << " \"" << text << "\" at " << (wide ? 640 : 320);
        }
        // The cargo line shows a demo craft's cargo names as they stand.
        std::vector<tools::QenMission> missions;
        for (const tools::DemoMissionFile& file : tools::DemoMissionFiles()) missions.push_back(file.mission);
        missions.push_back(tools::DemoConvoyMission());
        for (const tools::QenMission& m : missions)
            for (const FlightGroup& group : m.groups)
                for (const auto* cargo : {&group.cargo, &group.specialCargo}) {
                    const std::string name(*cargo, strnlen(*cargo, sizeof *cargo));
                    EXPECT_LE(FlightTextWidth(name.c_str()), room)
                        << std::string(group.name, strnlen(group.name, sizeof group.name)) << "'s cargo \"" << name
                        << "\" at " << (wide ? 640 : 320);
                }
    }
    FlightFonts[1] = {};
}

TEST_F(TargetReadoutTest, NamesAreColouredBySideWithGroupAndNumber) {
    const struct {
        uint8_t iff;
        uint8_t first, second;
    } sides[] = {{0, 81, 82}, {1, 73, 74}, {4, 73, 74}, {2, 69, 70}, {3, 85, 86}, {5, 85, 86}};
    FlightGroup& g = Mission.groups[1];
    std::strcpy(g.name, "Kestrel");
    CraftState& t = Target();
    const std::string type(GetCraftType(t.craftType)->shortName);
    ASSERT_FALSE(type.empty());
    for (const auto& side : sides) {
        ObjectTable[1].iff = side.iff;
        std::string colours;
        BuildTargetName(1, kNameType | kNameGroup);
        EXPECT_EQ(Plain(&colours), type + ": Kestrel") << int(side.iff);
        EXPECT_EQ(colours, std::string({char(side.first), char(side.second)})) << int(side.iff);
    }
    // A group of three: the number in the group from '1'.
    g.craftCount = 3;
    t.numberInGroup = 2;
    BuildTargetName(1, kNameType | kNameGroup);
    EXPECT_EQ(Plain(), type + ": Kestrel 3");
    BuildTargetName(1, kNameGroup);
    EXPECT_EQ(Plain(), "Kestrel 3");
    BuildTargetName(1, kNameType);
    EXPECT_EQ(Plain(), type);
    BuildTargetName(1, kNameGroup | kNameNoNumber);
    EXPECT_EQ(Plain(), "Kestrel");
    // A long group name never runs past the flight text buffer.
    std::memset(g.name, 'W', sizeof g.name);
    BuildTargetName(1, kNameType | kNameGroup);
    EXPECT_LT(std::strlen(StrBuf), size_t(kStrBufSize));
    // Warheads and waypoints.
    ObjectSlot& shot = ObjectTable[40];
    shot.objectType = 143;
    shot.slotClass = 7;
    shot.iff = 0;
    BuildTargetName(40, kNameType | kNameGroup);
    EXPECT_EQ(Plain(), StringsFileText(kWarheadTypeNameSlot));
    BuildTargetName(0x8002, kNameType | kNameGroup);
    EXPECT_EQ(Plain(), "WP 3");
}

TEST_F(TargetReadoutTest, TheCameraBacksOffByTheWindowHeightAndAZeroHeightFallsBack) {
    CraftTypeRow& type = *GetCraftType(Target().craftType);
    type.halfExtent[0] = 100, type.halfExtent[1] = 300, type.halfExtent[2] = 200;
    type.modelScaleShift = 2;
    FlightDisplay.currentMode = kFlightMode320;
    auto back = [](uint8_t height) {
        PlayerCockpit.indicators[2].colour = height;
        ComputeTargetDirection(1, 1);
        return 1000000 - ViewCameraPosition.y;
    };
    const int32_t at60 = back(60);
    EXPECT_GT(at60, 0);
    EXPECT_EQ(back(0), at60) << "a zero height byte takes 60 in 13h";
    EXPECT_NEAR(back(30), 2 * at60, 2) << "half the window, twice as far";
    EXPECT_EQ(ViewCameraPosition.x, 0);
    EXPECT_EQ(ViewCameraPosition.z, 0);
    FlightDisplay.currentMode = kFlightMode640;
    const int32_t at144 = back(144);
    EXPECT_EQ(back(0), at144);
    // The flight's target camera ignores the window.
    PlayerCockpit.indicators[2].colour = 7;
    ComputeTargetDirection(1, 0);
    EXPECT_EQ(1000000 - ViewCameraPosition.y, at144);
    // An id that names nothing leaves the camera alone.
    const WorldVec before = ViewCameraPosition;
    ComputeTargetDirection(0x7000, 1);
    EXPECT_EQ(ViewCameraPosition, before);
}

// ------------------------------------------------------------------ masks

// Each mask codes its window's rows in the span renderer's row-mask coding:
// a state byte, then runs that add up to the width exactly, all inside the
// table.
TEST(TargetWindowMaskTest, EveryMaskCodesWholeRowsWithinItsTable) {
    for (bool wide : {false, true}) {
        std::set<const uint8_t*> tables;
        for (int type = 0; type < 20; ++type) {
            const TargetWindowMask m = TargetWindowMaskFor(uint8_t(type), wide);
            tables.insert(m.bytes);
            ASSERT_EQ(m.size, wide ? 480 : 200);
            int32_t at = 0;
            for (int32_t row = 0; row < m.height; ++row) {
                ASSERT_LT(at, m.size);
                bool visible = int8_t(m.bytes[at++]) >= 0;
                int32_t sum = 0, open = 0;
                while (sum < m.width) {
                    ASSERT_LT(at, m.size) << type << " row " << row;
                    const int32_t run = m.bytes[at++];
                    ASSERT_GT(run, 0) << type << " row " << row;
                    sum += run;
                    if (visible) open += run;
                    visible = !visible;
                }
                EXPECT_EQ(sum, m.width) << type << " row " << row;
                EXPECT_GT(open, 0) << type << " row " << row;
                if (row == m.height / 2) {
                    EXPECT_EQ(open, m.width) << "the middle row is open";
                }
            }
        }
        EXPECT_EQ(tables.size(), wide ? 6u : 4u) << "one mask per cockpit group";
    }
}

TEST(TargetWindowMaskTest, DemoLayoutsOpenTheirCockpitsWindowAtSlot2) {
    for (bool wide : {false, true})
        for (uint8_t type : {0, 4, 5, 7, 8, 11, 15, 30}) {
            const CockpitLayout layout = tools::DemoCockpitLayout(wide, false, type);
            const TargetWindowMask m = TargetWindowMaskFor(type, wide);
            EXPECT_EQ(layout.indicators[2].imageBase, m.width);
            EXPECT_EQ(layout.indicators[2].colour, m.height);
            EXPECT_LE(layout.indicators[2].x + m.width, wide ? 640 : 320);
            EXPECT_LE(layout.indicators[2].y + m.height, wide ? 455 : 189);
        }
}

// ------------------------------------------------------------------ captures

class TargetDisplayTest : public MissionFlightTest {
public:

    static std::string ScreenHash() { return pc::imageHash(pc::captureScreen(pc::Machine::current())); }

    // The colours inside a rectangle of the screen.
    static std::set<uint8_t> Colours(int32_t x, int32_t y, int32_t w, int32_t h) {
        const std::vector<uint8_t> s = pc::captureIndexed(pc::Machine::current()).pixels;
        std::set<uint8_t> c;
        const int32_t width = FlightScreen.width;
        for (int32_t r = y; r < y + h; ++r)
            for (int32_t x0 = x; x0 < x + w; ++x0) c.insert(s[size_t(r) * width + x0]);
        return c;
    }

    // Puts craft `id` `ahead` units in front of the player, turned so that
    // it shows its side.
    static void Place(uint16_t id, int32_t ahead) {
        ObjectSlot& t = ObjectTable[id];
        t.position = ObjectTable[PlayerRefs.slotIndex].position;
        t.position.y += ahead;
        t.heading = 0x3000;
        t.orientStale = 1;
    }

    static void Png(const char* what, uint16_t mode) {
        if (const char* out = std::getenv("ORVIK_TARGET_PNG"))
            pc::writePng(std::string(out) + what + std::to_string(mode) + ".png", pc::captureScreen(pc::Machine::current()));
    }

    // The pixels of a rectangle of the screen, row by row.
    static std::vector<uint8_t> Pixels(int32_t x, int32_t y, int32_t w, int32_t h) {
        const std::vector<uint8_t> s = pc::captureIndexed(pc::Machine::current()).pixels;
        std::vector<uint8_t> p;
        for (int32_t r = y; r < y + h; ++r)
            p.insert(p.end(), s.begin() + size_t(r) * FlightScreen.width + x, s.begin() + size_t(r) * FlightScreen.width + x + w);
        return p;
    }

    // A raider of DEMO.QEN in normal flight under its attack order that
    // pursues a craft or makes its run at it (as leader or as wingman).
    static uint16_t AttackingRaider() {
        for (uint16_t n = 0; n < CraftSlotCount; ++n) {
            const ObjectSlot& s = ObjectTable[n];
            if (n == PlayerRefs.slotIndex || s.objectType == 0 || s.status != 0) continue;
            const FlightGroup* g = GetFlightGroup(s.flightGroup);
            const CraftState& c = CraftStates[n];
            const FlightGroupOrder* order = GetGroupOrder(s.flightGroup, c.orderStep);
            if (g == nullptr || std::strncmp(g->name, "RAIDERS", sizeof g->name) != 0 || order == nullptr ||
                order->code != 7 || c.status != 0)
                continue;
            const bool attacks = (c.aiState >= 10 && c.aiState <= 12) || (c.aiState >= 15 && c.aiState <= 17);
            if (attacks && c.targetId < CraftSlotCount) return n;
        }
        return NoObject;
    }

    // The first live craft of the demo mission other than the player's.
    static uint16_t SomeCraft() {
        for (uint16_t n = 0; n < CraftSlotCount; ++n)
            if (n != PlayerRefs.slotIndex && ObjectTable[n].objectType != 0) return n;
        return NoObject;
    }
};

TEST_F(TargetDisplayTest, TheTargetWindowShowsTheTargetAndItsReadouts) {
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        std::string hash;
        ASSERT_TRUE(FlyDemo(mode, [&] {
            const uint16_t target = SomeCraft();
            ASSERT_NE(target, NoObject);
            Place(target, 4000);
            SelectCockpitView(0);
            RedrawCockpit();
            CurrentTarget = target;
            UpdateCockpit();
            EXPECT_EQ(TargetDisplayShownId, target);
            const CockpitIndicator& w = PlayerCockpit.indicators[2];
            const std::set<uint8_t> window = Colours(w.x + w.imageBase / 4, w.y + w.colour / 4, w.imageBase / 2, w.colour / 2);
            EXPECT_GE(window.size(), 3u) << "the craft's faces over the background";
            EXPECT_EQ(window.count(48), 1u) << "background shade 48";
            EXPECT_EQ(IndicatorCache[59] * 100 + IndicatorCache[60],
                      ShownDistance(GetObjectDistance(PlayerRefs.slotIndex, target).distance));
            EXPECT_EQ(IndicatorCache[58], TargetSystemsPercent(target));
            hash = ScreenHash();
            Png("window", mode);
        }));
        EXPECT_EQ(hash, mode == kFlightMode320 ? "ee8970badcf4b026" : "3f677a891453cb43") << "mode " << mode;
    }
}

// A raider that attacks, targeted in the flight: the order line of the
// target display says that it attacks, at both display sizes. The line on
// the capture is compared with the same line written with those words (and
// with other words, which must show).
TEST_F(TargetDisplayTest, AnAttackingRaidersOrderLineSaysItAttacks) {
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        ASSERT_TRUE(FlyDemo(mode, [&] {
            uint16_t raider = NoObject;
            while (raider == NoObject && MissionClock.minutes < 2 && MissionOver == 0) {
                RunFlightFrame();
                raider = AttackingRaider();
            }
            ASSERT_NE(raider, NoObject) << "no raider attacked in two minutes";
            SelectCockpitView(0);
            RedrawCockpit();
            CurrentTarget = raider;
            UpdateCockpit();
            ASSERT_EQ(TargetDisplayShownId, raider);
            Png("attacker", mode);
            const CockpitIndicator& at = PlayerCockpit.indicators[65];
            const int16_t x = static_cast<int16_t>(at.x), y = static_cast<int16_t>(at.y);
            const int16_t width = mode == kFlightMode640 ? 70 : 40;
            SelectFlightFont(2);
            const int16_t height = static_cast<int16_t>(FlightText.lineHeight);
            const std::vector<uint8_t> shown = Pixels(x, y, width, height);
            const auto line = [&](const char* words) {
                SetTextWindow(x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + height));
                SetTextBackColor(64);
                ActiveVideoDriver.fillRect(x, y, x + width, y + height);
                SetTextColor(78);
                SetTextPos(x, y);
                DrawFlightText(words);
                return Pixels(x, y, width, height);
            };
            EXPECT_FALSE(line("DEPARTING") == shown) << "mode " << mode << ": the line shows DEPARTING";
            EXPECT_TRUE(line("ATTACKING") == shown) << "mode " << mode << ": the line does not show ATTACKING";
        }));
    }
}

TEST_F(TargetDisplayTest, ACapitalShipShowsItsTargetedComponentBracketed) {
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        std::string hash;
        ASSERT_TRUE(FlyDemo(mode, [&] {
            uint16_t ship = NoObject;
            for (uint16_t n = 0; n < CraftSlotCount && ship == NoObject; ++n)
                if (n != PlayerRefs.slotIndex && ObjectTable[n].objectType != 0 && SelectShape(ObjectTable[n].objectType) &&
                    CurrentPartCount() >= 3)
                    ship = n;
            ASSERT_NE(ship, NoObject) << "the demo mission has a craft of several parts";
            Place(ship, 30000);
            SelectCockpitView(0);
            RedrawCockpit();
            CurrentTarget = ship;
            PlayerTargetComponent = 0;
            UpdateCockpit();
            const CockpitIndicator& w = PlayerCockpit.indicators[2];
            EXPECT_EQ(Colours(w.x, w.y, w.imageBase, w.colour).count(206), 0u) << "part 0: no bracket";
            for (uint16_t part = 1; part < 3; ++part) {
                PlayerTargetComponent = part;
                UpdateCockpit();
                EXPECT_EQ(Colours(w.x, w.y, w.imageBase, w.colour).count(206), 1u) << "the bracket of part " << part;
            }
            hash = ScreenHash();
            Png("component", mode);
        }));
        EXPECT_EQ(hash, mode == kFlightMode320 ? "6cd1eb33c57b5509" : "f49fde90a9962264") << "mode " << mode;
    }
}

TEST_F(TargetDisplayTest, TheTargetCameraViewShowsItsReadoutsAndLights) {
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        std::string hash;
        ASSERT_TRUE(FlyDemo(mode, [&] {
            const uint16_t target = SomeCraft();
            ASSERT_NE(target, NoObject);
            Place(target, 4000);
            CraftState& t = CraftStates[target];
            t.beamKind = 1;
            t.maneuver = 23;
            for (WeaponMount& m : t.mounts) m = WeaponMount{};
            t.laserKind[0] = t.laserKind[1] = 0;
            t.mounts[0].kind = 141;
            t.mounts[0].charge = 20;
            t.decisionCountdown = 0;
            CurrentTarget = target;
            SelectTarget(target);
            FlightView.viewObjectId = target;
            FlightView.targetView = 1;
            FlightView.externalView = 1;
            SelectCockpitView(20);
            RedrawCockpit();
            DrawFlightFrame();
            UpdateCockpit();
            EXPECT_EQ(IndicatorCache[74], 1) << "ion weapon";
            EXPECT_EQ(IndicatorCache[75], 1) << "maneuver 23 with a charged mount";
            EXPECT_EQ(IndicatorCache[76], 1) << "a beam";
            EXPECT_EQ(IndicatorCache[73], 0);
            EXPECT_EQ(IndicatorCache[78], TargetHullPercent(target, false));
            hash = ScreenHash();
            Png("camera", mode);
            // Forgotten read-outs are drawn again, the same.
            ForgetTargetCameraReadout();
            UpdateCockpit();
            EXPECT_EQ(ScreenHash(), hash);
        }));
        EXPECT_EQ(hash, mode == kFlightMode320 ? "a2970b31fb78b738" : "92613ed016c27abd") << "mode " << mode;
    }
}

}  // namespace
