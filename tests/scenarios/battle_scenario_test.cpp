// The demo mission flown headless without any input from the player for its
// fifteen minutes (or until the primary goals are decided): the
// computer-flown craft pick targets, fire and evade on their own, and the
// whole flight is the same twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/objtable.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/demo_scenario.h"
#include "tools/lib/flighthash.h"

namespace {

using namespace demo_scenario;

struct Battle {
    std::vector<uint64_t> hashes;
    int decidedAt = -1;  // mission second the primary goals were decided
    uint8_t primary = 0;
    bool warheadFlew = false;  // a homing shot was in flight at some frame
    int destroyed = 0;         // craft destroyed over all groups
    int code = 0;
};

class BattleScenario : public MissionFlightTest {
protected:
    Battle Fly() {
        TearDown();
        SetUp();
        machine->stopAfterTicks(600000, 99);
        Battle b;
        b.code = MissionFlightTest::Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
            Difficulty = 1;
            StartMissionFlight();
            while (MissionOver == 0 && Seconds() < 900) {
                RunFlightFrame();
                b.hashes.push_back(tools::FlightStateHash());
                for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s)
                    if (ObjectTable[s].objectType != 0 && ProjectileInfos[s - ProjectileSlotFirst].homingLevel != 0)
                        b.warheadFlew = true;
                if (b.decidedAt < 0 && (GoalLevelStates[0] == 1 || GoalLevelStates[0] == 2)) {
                    b.decidedAt = static_cast<int>(Seconds());
                    b.primary = GoalLevelStates[0];
                    break;
                }
            }
            for (uint16_t g = 0; g < FlightGroupCount(); ++g)
                b.destroyed += FlightGroupStatus[g].countersA[EventDestroyed];
            EndMissionFlight();
        });
        return b;
    }
};

TEST_F(BattleScenario, TheBattleIsFoughtWithoutThePlayerAndAlikeTwice) {
    const Battle first = Fly();
    // The battle is fought: craft are destroyed without the player firing
    // a shot. (Whether the primary goals are decided within the flight
    // time depends on the demo mission's balance; see the note.)
    EXPECT_GT(first.destroyed, 0);
    EXPECT_TRUE(first.warheadFlew);

    const Battle second = Fly();
    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    for (size_t frame = 0; frame < first.hashes.size(); ++frame)
        ASSERT_EQ(first.hashes[frame], second.hashes[frame]) << "first difference at frame " << frame;
}

}  // namespace
