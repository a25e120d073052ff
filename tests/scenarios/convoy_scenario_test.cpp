// The demo pilot's mission CONVOY (DEMO.QEN's battle with the changes of
// tools/lib/demo_front.cpp) flown headless: the player flying at the raiders
// at full throttle, on a stick that turns the craft towards the nearest of
// them, meets them with both freighters alive, and the freighters are still
// flying their route past the first minute; and the goals page lists each
// goal once.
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

TEST_F(ConvoyScenario, APlayerFlyingAtTheRaidersMeetsThemWithTheConvoyAlive) {
    machine->gamePort().hostConnected(0, true);
    constexpr uint32_t kSeconds = 75;
    constexpr double kMet = 2000;  // gun range
    int metAt = -1;
    size_t freightersWhenMet = 0;
    size_t freightersAtEnd = 0;
    const int code = Fly(kFlightMode320, "mission\\CONVOY.QEN", [&] {
        StartMissionFlight();
        pc::Script s;
        std::string error;
        ASSERT_TRUE(pc::parseScript(std::to_string(pc::Machine::current().now() + 100'000'000) +
                                        "ns key press Backspace\n",
                                    s, error))
            << error;
        pc::Machine::current().setScript(s);
        while (Seconds() < kSeconds && MissionOver == 0) {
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
                if (nearest != NoObject) SteerAt(nearest);
            }
            if (metAt < 0 && best < kMet) {
                metAt = static_cast<int>(Seconds());
                freightersWhenMet = CraftOf(kFreight).size();
            }
            RunFlightFrame();
        }
        freightersAtEnd = CraftOf(kFreight).size();
        EndMissionFlight();
    });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    ASSERT_GE(metAt, 0) << "the player never came within gun range of the raiders";
    EXPECT_EQ(freightersWhenMet, 2u) << "met at " << metAt << " s";
    // The freighters fly on past the turn of their route, where they ran
    // into each other at 1:01.
    EXPECT_EQ(freightersAtEnd, 2u);
}

TEST_F(ConvoyScenario, TheGoalsPageListsEachGoalOnce) {
    std::vector<std::string> lines;
    const int code = Fly(kFlightMode320, "mission\\CONVOY.QEN", [&] {
        StartMissionFlight();
        RunFlightFrame();
        SelectFlightFont(1);
        ComposeGoalsPage();
        for (size_t i = 0; i < GoalPage.lines.size(); ++i)
            if (!GoalLineText(i).empty()) lines.push_back(GoalLineText(i));
        EndMissionFlight();
    });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    const std::vector<std::string> expected = {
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
    EXPECT_EQ(lines, expected);
}

}  // namespace
