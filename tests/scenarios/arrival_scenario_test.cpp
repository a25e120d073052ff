// The demo mission flown headless through its arrivals and goals: the groups
// of the start stand in formation after the reset, triggered and delayed
// groups come through hyperspace in the second they are due, a wave returns
// when the test has destroyed a group's craft, the carrier launches its
// fighters, the goal levels and the mission's messages follow the scripted
// events, and the whole flight is the same twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/sim/ai.h"
#include "game/sim/aistates.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/objtable.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/demo_scenario.h"
#include "tools/lib/flighthash.h"

namespace {

using namespace demo_scenario;

struct Flight {
    std::vector<uint64_t> hashes;                 // after every frame
    std::array<int, MaxFlightGroups> arrivedAt{};  // the mission second of each group's arrival, -1 never
    std::vector<std::string> log;                 // what was said, in order
    std::vector<std::string> problems;            // what the flight did wrong
    int firstCheck = -1;                          // the mission second of the first arrival checks
};

class ArrivalScenario : public MissionFlightTest {
protected:
    static size_t StaticsOf(uint16_t g) {
        size_t n = 0;
        for (const StaticObject& o : StaticObjects) n += o.objectType != 0 && o.flightGroup == g;
        return n;
    }

    // The damage code's part when a craft is destroyed: the group counts it,
    // the slot is freed.
    static void Destroy(uint16_t slot) {
        CountFlightGroupEvent(slot, ObjectTable[slot].flightGroup, EventDestroyed);
        ObjectTable[slot].objectType = 0;
    }
    static void DestroyAll(uint16_t g) {
        for (uint16_t s : CraftOf(g)) Destroy(s);
    }

    // Flies frames until the mission clock shows `second`, noting arrivals.
    void FlyUntil(uint32_t second, Flight& f) {
        while (Seconds() < second && MissionOver == 0) {
            RunFlightFrame();
            f.hashes.push_back(tools::FlightStateHash());
            for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
                if (f.arrivedAt[g] < 0 && FlightGroupStatus[g].arrived != 0) f.arrivedAt[g] = static_cast<int>(Seconds());
            }
        }
    }

    void Check(Flight& f, bool ok, const std::string& what) {
        if (!ok) f.problems.push_back(what + " at " + std::to_string(Seconds()) + " s");
    }

    // Every craft of group g came through hyperspace.
    void Arrived(Flight& f, uint16_t g, uint8_t state, const char* what) {
        const std::vector<uint16_t> slots = CraftOf(g);
        Check(f, !slots.empty(), std::string(what) + ": no craft");
        for (uint16_t s : slots) Check(f, CraftStates[s].aiState == state, std::string(what) + ": AI state");
    }

    // The groups of the start: formations, the player, static objects.
    void AtTheStart(Flight& f) {
        for (uint16_t g : {kAlpha, kRaiders, kCarrier, kFreight, kEscort}) {
            Check(f, FlightGroupStatus[g].arrived == 1, "group " + std::to_string(g) + " at the start");
        }
        for (uint16_t g : {kHeavies, kVipers, kShuttle, kBandits, kHelpers}) {
            Check(f, FlightGroupStatus[g].arrived == 0, "group " + std::to_string(g) + " too early");
        }
        // ALPHA flies north in formation 0 at spacing 1: the wingmen
        // beside and behind their leader, the player's craft.
        const std::vector<uint16_t> alpha = CraftOf(kAlpha);
        Check(f, alpha.size() == 3, "ALPHA's three craft");
        if (alpha.size() == 3) {
            const WorldVec lead = ObjectTable[alpha[0]].position;
            const WorldVec right = ObjectTable[alpha[1]].position;
            const WorldVec left = ObjectTable[alpha[2]].position;
            Check(f, PlayerRefs.slotIndex == alpha[0], "the player leads ALPHA");
            Check(f, right.x > lead.x && left.x < lead.x, "ALPHA's wingmen to both sides");
            Check(f, right.y < lead.y && right.y == left.y, "ALPHA's wingmen behind, side by side");
            Check(f, right.z == lead.z && left.z == lead.z, "ALPHA level");
            Check(f, CraftStates[alpha[1]].leader == alpha[0], "ALPHA's leader");
        }
        // RAIDERS in line abreast (formation 3): beside their leader, none
        // ahead or behind it along its course.
        const std::vector<uint16_t> raiders = CraftOf(kRaiders);
        Check(f, raiders.size() == 4, "RAIDERS' first wave");
        if (!raiders.empty()) {
            const WorldVec lead = ObjectTable[raiders[0]].position;
            RotateToWorld(raiders[0], 0, 0, 1000);
            const WorldVec ahead = WorldOffset;
            for (uint16_t s : raiders) {
                const WorldVec at = ObjectTable[s].position;
                const int64_t along = (int64_t{at.x} - lead.x) * ahead.x + (int64_t{at.y} - lead.y) * ahead.y +
                                      (int64_t{at.z} - lead.z) * ahead.z;
                Check(f, std::llabs(along / 1000) <= 4, "RAIDERS abreast");
                Check(f, s == raiders[0] || at.x != lead.x || at.y != lead.y, "RAIDERS apart");
                Check(f, CraftStates[s].aiState != AiStateArriving, "RAIDERS of the start");
            }
        }
        Check(f, StaticsOf(kMines) == 9, "the mine grid");
        Check(f, StaticsOf(kRelay) == 1, "the relay");
        Check(f, StaticsOf(kRocks) == 6, "the asteroid field");
        Check(f, CraftOf(kPlanet).empty(), "backdrop objects are no craft");
    }

    // The messages logged so far (their numbers and speech clips).
    static std::vector<std::string> Logged() {
        std::vector<std::string> lines;
        const uint16_t count = std::min<uint16_t>(MessageLogCount, kMessageLogEntries);
        for (uint16_t k = 0; k < count && MessageLogNewest < kMessageLogEntries; ++k) {
            const uint16_t i = static_cast<uint16_t>((MessageLogNewest + kMessageLogEntries - count + 1 + k) %
                                                     kMessageLogEntries);
            MessageEntry e;
            if (!ReadMessageLogEntry(i, e)) continue;
            // The text without its class byte and colour digit.
            const std::string text(e.text);
            lines.push_back(std::to_string(e.number) + "/" + std::to_string(e.speechClip) + " " +
                            text.substr(std::min<size_t>(2, text.size())));
        }
        return lines;
    }

    Flight FlyTheScript() {
        TearDown();
        SetUp();
        machine->stopAfterTicks(200000, 99);
        Flight f;
        f.arrivedAt.fill(-1);
        const int code = MissionFlightTest::Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
            OnlyManeuvers();
            Difficulty = 1;  // medium: the bandits come, the helpers do not
            StartMissionFlight();
            AtTheStart(f);

            // The first frame makes the first checks of triggers and delays
            // (the frame that takes the loading's ticks may last a second).
            RunFlightFrame();
            f.hashes.push_back(tools::FlightStateHash());
            f.firstCheck = static_cast<int>(Seconds());

            // The shuttle's delay of 0:30 runs from the first check.
            FlyUntil(35, f);
            Arrived(f, kShuttle, AiStateArriving, "SHUTTLE");
            Check(f, FlightGroupStatus[kRaiders].goalStates[1] == 4, "the raiders' goal pending");

            // The first wave of raiders destroyed: the second comes in.
            DestroyAll(kRaiders);
            FlyUntil(Seconds() + 2, f);
            Arrived(f, kRaiders, AiStateArriving, "RAIDERS' second wave");
            Check(f, FlightGroupStatus[kRaiders].wavesLeft == 1, "one wave left");

            // Half the raiders of all waves destroyed: the heavies come 0:05
            // after the next check.
            const std::vector<uint16_t> second = CraftOf(kRaiders);
            Destroy(second[0]);
            Destroy(second[1]);
            const uint32_t half = Seconds();
            FlyUntil(half + 8, f);
            Check(f, f.arrivedAt[kHeavies] >= int(half) + 5 && f.arrivedAt[kHeavies] <= int(half) + 7,
                  "the heavies six seconds after half the raiders");
            Arrived(f, kHeavies, AiStateArriving, "HEAVIES");

            // The carrier launches the vipers 0:10 after the heavies.
            FlyUntil(static_cast<uint32_t>(f.arrivedAt[kHeavies]) + 13, f);
            Check(f, f.arrivedAt[kVipers] >= f.arrivedAt[kHeavies] + 10 &&
                         f.arrivedAt[kVipers] <= f.arrivedAt[kHeavies] + 12,
                  "the vipers ten seconds after the heavies");
            Arrived(f, kVipers, AiStateLaunched, "VIPERS");

            // The bandits' delay of 1:00.
            FlyUntil(static_cast<uint32_t>(f.firstCheck) + 63, f);
            Arrived(f, kBandits, AiStateArriving, "BANDITS");

            // The secondary goals: every raider of all waves and the heavies.
            DestroyAll(kRaiders);
            FlyUntil(Seconds() + 2, f);
            DestroyAll(kRaiders);
            DestroyAll(kHeavies);
            Check(f, GoalLevelStates[1] == 0, "the secondary goals not yet");
            FlyUntil(Seconds() + 2, f);
            Check(f, FlightGroupStatus[kRaiders].countersA[EventDestroyed] == 12, "twelve raiders");
            Check(f, GoalLevelStates[1] == 1, "the secondary goals complete");
            Check(f, GoalLevelStates[0] == 0, "the primary goals not yet");
            Check(f, CraftOf(kRaiders).empty(), "no fourth wave");

            // A freighter out through hyperspace: the primary goals. The
            // carrier destroyed: the bonus goal, and the vipers' second wave
            // will never come.
            const std::vector<uint16_t> freight = CraftOf(kFreight);
            CountFlightGroupEvent(freight[0], kFreight, EventJumpedOut);
            ObjectTable[freight[0]].objectType = 0;
            Destroy(CraftOf(kCarrier)[0]);
            Check(f, FlightGroupStatus[kVipers].wavesLeft == 0, "the vipers' last wave cancelled");
            FlyUntil(Seconds() + 12, f);
            Check(f, GoalLevelStates[0] == 1, "the primary goals complete");
            Check(f, GoalLevelStates[2] == 1, "the bonus goal complete");
            Check(f, MessageFired[4] == 1, "the raiders' message fired");
            f.log = Logged();
            EndMissionFlight();
        });
        if (code != 7) f.problems.push_back("the flight ended with " + std::to_string(code));
        return f;
    }
};

TEST_F(ArrivalScenario, TheDemoMissionsArrivalsAndGoalsFollowTheScript) {
    const Flight first = FlyTheScript();
    for (const std::string& problem : first.problems) ADD_FAILURE() << problem;

    // The delayed groups in the second they are due: the shuttle (0:30) and
    // the bandits (1:00), a second after the first trigger check.
    ASSERT_GE(first.firstCheck, 0);
    EXPECT_EQ(first.arrivedAt[kShuttle], first.firstCheck + 31);
    EXPECT_EQ(first.arrivedAt[kBandits], first.firstCheck + 61);
    EXPECT_EQ(first.arrivedAt[kHelpers], -1);
    EXPECT_EQ(first.arrivedAt[kAlpha], first.firstCheck) << "at the start";

    // The messages in order: the raiders' warning five seconds in, the
    // heavies' and the carrier's with their groups, the goals, the raiders
    // all destroyed ten seconds after the last.
    auto position = [&](const std::string& prefix) {
        for (size_t k = 0; k < first.log.size(); ++k)
            if (first.log[k].rfind(prefix, 0) == 0) return static_cast<int>(k);
        return -1;
    };
    const int raidersInbound = position("174/109 Raiders inbound");
    const int heavies = position("174/110 Heavy fighters");
    const int launching = position("174/111 The carrier");
    const int primary = position("160/0");
    const int allRaiders = position("174/113 All raiders destroyed");
    EXPECT_GE(raidersInbound, 0);
    EXPECT_GT(heavies, raidersInbound);
    EXPECT_GT(launching, heavies);
    EXPECT_GT(primary, launching);
    EXPECT_GT(allRaiders, primary);
    EXPECT_GE(position("161/125 "), 0) << "the primary goal text with its clip";
    EXPECT_GE(position("176/0"), 0);
    EXPECT_GE(position("177/0"), 0);

    // The same flight again: the same state after every frame.
    const Flight second = FlyTheScript();
    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    for (size_t frame = 0; frame < first.hashes.size(); ++frame)
        ASSERT_EQ(first.hashes[frame], second.hashes[frame]) << "first difference at frame " << frame;
    EXPECT_EQ(first.log, second.log);
}

}  // namespace
