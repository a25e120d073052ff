// The demo pilot's mission CONVOY (DEMO.QEN's battle with the changes of
// tools/lib/demo_front.cpp) flown headless, decided by the player: left
// alone the raiders reach the freighters and the primary goal fails; flown
// at the raiders at full throttle, on a stick that turns the craft towards
// the nearest of them, the player meets them with both freighters alive and
// the convoy gets through. No wingman is lost in the first half minute.
// And every demo mission's goals page lists each goal once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/flight/goalpages.h"
#include "game/flight/missionflight.h"
#include "game/render/ftext.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/objtable.h"
#include "pc/gameport.h"
#include "pc/script.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/demo_scenario.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/qen.h"

namespace {

using namespace demo_scenario;

class ConvoyScenario : public MissionFlightTest {
protected:
    void SetUp() override {
        MissionFlightTest::SetUp();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::QenEncode(tools::DemoConvoyMission(), tools::QenLayout::Newer, bytes, error)) << error;
        WriteDataFile("MISSION/CONVOY.QEN", bytes);
    }
};

double Distance(uint16_t a, uint16_t b) {
    const WorldVec& p = ObjectTable[a].position;
    const WorldVec& q = ObjectTable[b].position;
    const double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The stick deflected towards `target`: its bearing in the craft's frame
// (the orientation's forward, side and up rows).
void SteerAt(uint16_t target) {
    const ObjectSlot* player = PlayerSlot();
    const WorldVec& p = player->position;
    const WorldVec& q = ObjectTable[target].position;
    const double d[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
    double local[3] = {};
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k) local[row] += d[k] * player->orient[row * 3 + k] / 32768.0;
    const double side = std::clamp(std::atan2(local[1], local[0]) * 600.0, -240.0, 240.0);
    const double up = std::clamp(std::atan2(local[2], local[0]) * 600.0, -240.0, 240.0);
    pc::Machine::current().gamePort().setCounts(0, 256 + int(side), 256 + int(up));
}

// The longest flight the convoy's fate takes to be decided, and the program
// time that leaves for it.
constexpr uint32_t kConvoySeconds = 240;
constexpr uint64_t kConvoyTicks = (kConvoySeconds + 40) * 250;

// What a flight of CONVOY came to.
struct ConvoyRun {
    int metAt = -1;                 // the player first within gun range of a raider
    size_t freightersWhenMet = 0;
    size_t wingmenLostBy30 = 0;     // of the player's wingmen and the strike group
    uint8_t primary = 0;            // the primary goal's state at the end
    uint32_t decidedAt = 0;
    size_t freightersAtEnd = 0;
};

// The player's wingmen and the strike group present.
std::vector<uint16_t> Wingmen() {
    std::vector<uint16_t> slots = CraftOf(kLancers);
    for (uint16_t s : CraftOf(kAlpha))
        if (s != PlayerRefs.slotIndex) slots.push_back(s);
    return slots;
}

// Flies CONVOY until its primary goal is decided (or `limit` seconds):
// with no input at all (the player's group waits where it starts, away
// from the convoy's route), or `flown` at the raiders: full throttle, the
// stick (connected before the program starts) turning the craft towards
// the nearest of them.
ConvoyRun FlyConvoy(bool flown, uint32_t limit) {
    ConvoyRun run;
    pc::Machine& machine = pc::Machine::current();
    constexpr double kMet = 8000;  // close enough to draw them off the convoy
    StartMissionFlight();
    if (flown) {
        pc::Script s;
        std::string error;
        EXPECT_TRUE(pc::parseScript(std::to_string(machine.now() + 100'000'000) + "ns key press Backspace\n", s,
                                    error))
            << error;
        machine.setScript(s);
    }
    RunFlightFrame();
    std::vector<uint16_t> wingmen;
    while (Seconds() < limit && MissionOver == 0 && GoalLevelStates[0] == 0) {
        uint16_t nearest = NoObject;
        double best = 1e18;
        if (PlayerSlot() != nullptr) {
            for (uint16_t r : CraftOf(kRaiders)) {
                const double d = Distance(PlayerRefs.slotIndex, r);
                if (d < best) {
                    best = d;
                    nearest = r;
                }
            }
            if (flown && nearest != NoObject) SteerAt(nearest);
        }
        if (run.metAt < 0 && best < kMet) {
            run.metAt = static_cast<int>(Seconds());
            run.freightersWhenMet = CraftOf(kFreight).size();
        }
        if (Seconds() < 30) {
            const std::vector<uint16_t> now = Wingmen();
            for (uint16_t s : wingmen)
                if (std::find(now.begin(), now.end(), s) == now.end()) ++run.wingmenLostBy30;
            wingmen = now;
        }
        RunFlightFrame();
    }
    run.primary = GoalLevelStates[0];
    run.decidedAt = Seconds();
    run.freightersAtEnd = CraftOf(kFreight).size();
    EndMissionFlight();
    return run;
}

std::string Describe(const ConvoyRun& r) {
    return "met at " + std::to_string(r.metAt) + " s with " + std::to_string(r.freightersWhenMet) +
           " freighters; wingmen lost by 0:30 " + std::to_string(r.wingmenLostBy30) +
           "; primary " + std::to_string(r.primary) + " at " + std::to_string(r.decidedAt) + " s, freighters left " +
           std::to_string(r.freightersAtEnd);
}

// With no input the raiders reach the freighters: the primary goal fails.
TEST_F(ConvoyScenario, LeftAloneTheConvoyIsLost) {
    machine->stopAfterTicks(kConvoyTicks, 99);
    ConvoyRun run;
    const int code = Fly(kFlightMode320, "mission\\CONVOY.QEN", [&] { run = FlyConvoy(false, kConvoySeconds); });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    SCOPED_TRACE(Describe(run));
    EXPECT_EQ(run.wingmenLostBy30, 0u) << "no wingman lost in the first half minute";
    EXPECT_EQ(run.primary, 2) << "the primary goal failed";
    EXPECT_EQ(run.freightersAtEnd, 0u);
}

// Flown at the raiders the player meets them with both freighters alive,
// and the convoy gets through: the primary goal is complete.
TEST_F(ConvoyScenario, APlayerFlyingAtTheRaidersSavesTheConvoy) {
    machine->stopAfterTicks(kConvoyTicks, 99);
    machine->gamePort().hostConnected(0, true);
    ConvoyRun run;
    const int code = Fly(kFlightMode320, "mission\\CONVOY.QEN", [&] { run = FlyConvoy(true, kConvoySeconds); });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    SCOPED_TRACE(Describe(run));
    ASSERT_GE(run.metAt, 0) << "the player never came near the raiders";
    EXPECT_EQ(run.freightersWhenMet, 2u);
    EXPECT_EQ(run.wingmenLostBy30, 0u) << "no wingman lost in the first half minute";
    EXPECT_EQ(run.primary, 1) << "the primary goal complete";
}

TEST_F(ConvoyScenario, EveryDemoMissionsGoalsPageListsEachGoalOnce) {
    const std::vector<std::string> battle = {
        "PRIMARY GOALS",
        "Half of the Barge freighters of FREIGHT must be ",
        "out of the battle",
        "SECONDARY GOALS",
        "All the Needle interceptors of RAIDERS must be ",
        "destroyed",
        "All the Maul bombers of HEAVIES must be destroyed",
        "BONUS GOALS",
        "All the Carrier of CARRIER must be destroyed",
    };
    struct Row {
        const char* mission;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"mission\\CONVOY.QEN", battle},
        {"mission\\DEMO.QEN", battle},
        {"mission\\HYPER.QEN", {"PRIMARY GOALS", "All the Wisp scouts of PIRATES must be destroyed"}},
        {"mission\\OLDSTYLE.QEN", {"PRIMARY GOALS", "All the Falcon fighters of DRONES must be destroyed"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mission);
        std::vector<std::string> lines;
        const int code = Fly(kFlightMode320, row.mission, [&] {
            StartMissionFlight();
            RunFlightFrame();
            SelectFlightFont(1);
            ComposeGoalsPage();
            for (size_t i = 0; i < GoalPage.lines.size(); ++i)
                if (!GoalLineText(i).empty()) lines.push_back(GoalLineText(i));
            EndMissionFlight();
        });
        ASSERT_EQ(code, 7) << machine->stdoutText();
        EXPECT_EQ(lines, row.lines);
    }
}

}  // namespace
