// The demo mission flown headless with the craft flying their maneuvers:
// the patrol flies laps of its one-waypoint route with its wingman at its
// side, groups that come through hyperspace slow down into their orders, a
// launch started by hand brings the tender's group out one craft at a time,
// a docking errand started by hand repairs a freighter, and the whole flight
// is the same twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/sim/ai.h"
#include "game/sim/aimove.h"
#include "game/sim/aistates.h"
#include "game/sim/arrival.h"
#include "game/sim/objtable.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/demo_scenario.h"
#include "tools/lib/flighthash.h"

namespace {

using namespace demo_scenario;

// Program states started by hand.
constexpr uint8_t kLaunchState = 38;
constexpr uint8_t kDockState = 35;

struct Flight {
    std::vector<uint64_t> hashes;
    std::vector<std::string> problems;
    int patrolLaps = 0;
    int32_t worstFormationError = 0;  // after the wingman settled
    std::vector<uint32_t> launchSeconds;  // when each wasp came out
};

class ManeuverScenario : public MissionFlightTest {
protected:

    static void Check(Flight& f, bool ok, const std::string& what) {
        if (!ok) f.problems.push_back(what + " at " + std::to_string(Seconds()) + " s");
    }

    // Puts a craft into a state as an order would.
    static void Enter(uint16_t slot, uint8_t state) {
        const AiContextRecord saved = AiContext;
        CraftStates[slot].aiState = state;
        SetAiContext(slot);
        EnterAiState();
        AiContext = saved;
    }

    // How far the patrol's wingman is from its place beside its leader.
    static int32_t FormationError() {
        const std::vector<uint16_t> patrol = CraftOf(kPatrol);
        if (patrol.size() != 2) return -1;
        const uint16_t lead = patrol[0], wing = patrol[1];
        const CraftState& w = CraftStates[wing];
        const WorldVec place = FormationWorldOffset(lead, w.craftType, w.formationNumber,
                                                    CraftStates[lead].formationSpacing, w.numberInGroup);
        const WorldVec& l = ObjectTable[lead].position;
        const WorldVec& at = ObjectTable[wing].position;
        return static_cast<int32_t>(
            ApproxDistanceByHalves(int64_t{l.x} + place.x - at.x, int64_t{l.y} + place.y - at.y,
                                   int64_t{l.z} + place.z - at.z));
    }

    void Frame(Flight& f) {
        const size_t wasps = CraftOf(kWasps).size();
        RunFlightFrame();
        f.hashes.push_back(tools::FlightStateHash());
        if (CraftOf(kWasps).size() > wasps) {
            f.launchSeconds.push_back(Seconds());
            // The whole group is out: the tender's order is done (what the
            // order check does in the flight).
            const std::vector<uint16_t> tender = CraftOf(kTender);
            if (f.launchSeconds.size() == 3 && !tender.empty()) Enter(tender[0], AiStateHalted);
        }
        // The patrol flies straight for its waypoint until about 0:25.
        if (Seconds() >= 12 && Seconds() <= 20) f.worstFormationError = std::max(f.worstFormationError, FormationError());
    }

    void FlyUntil(uint32_t second, Flight& f) {
        while (Seconds() < second && MissionOver == 0) Frame(f);
    }

    Flight FlyTheScript() {
        TearDown();
        SetUp();
        machine->stopAfterTicks(400000, 99);
        Flight f;
        const int code = MissionFlightTest::Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
            OnlyManeuvers();
            Difficulty = 1;
            StartMissionFlight();
            const std::vector<uint16_t> patrol = CraftOf(kPatrol);
            Check(f, patrol.size() == 2, "the patrol's two craft");
            const std::vector<uint16_t> tender = CraftOf(kTender);
            Check(f, tender.size() == 1, "the tender");
            Check(f, CraftOf(kWasps).empty(), "the wasps wait in the hangar");

            // The launch, started by hand: one wasp at a time, five seconds
            // and the carrier's move apart.
            if (!tender.empty()) Enter(tender[0], kLaunchState);
            FlyUntil(36, f);

            // The shuttle came through hyperspace at 0:31 and has slowed down
            // into its order (take cargo: state 29) within twelve seconds.
            FlyUntil(44, f);
            const std::vector<uint16_t> shuttle = CraftOf(kShuttle);
            Check(f, shuttle.size() == 1, "the shuttle arrived");
            for (uint16_t s : shuttle) {
                Check(f, CraftStates[s].status == 0, "the shuttle out of hyperspace");
                Check(f, CraftStates[s].aiState == OrderLeaderState(13), "the shuttle in its order's state");
                Check(f, ObjectTable[s].speed < 3600, "the shuttle slowed down");
            }

            // The docking errand, started by hand: the mechanic repairs a
            // freighter that waits for it.
            const std::vector<uint16_t> freight = CraftOf(kFreight);
            const std::vector<uint16_t> mechanic = CraftOf(kMechanic);
            Check(f, !freight.empty() && mechanic.size() == 1, "the freighters and the mechanic");
            if (!freight.empty() && mechanic.size() == 1) {
                const uint16_t t = freight.back();
                Enter(t, AiStateHalted);
                CraftStates[t].primaryWorking = 0x00F;
                CraftStates[t].status = 2;
                CraftStates[mechanic[0]].targetId = t;
                Enter(mechanic[0], kDockState);
                FlyUntil(Seconds() + 120, f);
                const CraftState& m = CraftStates[mechanic[0]];
                Check(f, CraftStates[t].primaryWorking == CraftStates[t].primaryPresent, "the freighter repaired");
                Check(f, CraftStates[t].status == 0, "the freighter's status");
                Check(f, m.handledCount == 1 && m.handled[0] == ObjectTable[t].serial, "the mechanic's handled list");
                Check(f, m.orderCount[0] == 1, "the mechanic's order count");
                Check(f, FlightGroupStatus[kMechanic].countersA[EventDocked] == 1, "the mechanic's group docked");
            }

            for (uint16_t s : CraftOf(kPatrol)) {
                if (CraftStates[s].leader == 0xFF) f.patrolLaps = CraftStates[s].orderCount[0];
            }
            Check(f, CraftOf(kWasps).size() == 3, "the three wasps out");
            EndMissionFlight();
        });
        if (code != 7) f.problems.push_back("the flight ended with " + std::to_string(code));
        return f;
    }
};

TEST_F(ManeuverScenario, TheDemoMissionsCraftFlyTheirManeuvers) {
    const Flight first = FlyTheScript();
    for (const std::string& problem : first.problems) ADD_FAILURE() << problem;

    // The patrol's route is waypoint 4 alone: every pass is a lap.
    EXPECT_GE(first.patrolLaps, 3);
    // The wingman keeps its place within a few hundred units.
    EXPECT_GE(first.worstFormationError, 0);
    EXPECT_LT(first.worstFormationError, 0x800);
    // The wasps came out one at a time, at least five seconds apart.
    ASSERT_EQ(first.launchSeconds.size(), 3u);
    EXPECT_GE(first.launchSeconds[1] - first.launchSeconds[0], 5u);
    EXPECT_GE(first.launchSeconds[2] - first.launchSeconds[1], 5u);

    const Flight second = FlyTheScript();
    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    for (size_t frame = 0; frame < first.hashes.size(); ++frame)
        ASSERT_EQ(first.hashes[frame], second.hashes[frame]) << "first difference at frame " << frame;
}

}  // namespace
