// The demo pilot's mission CONVOY (DEMO.QEN's battle with the changes of
// tools/lib/demo_front.cpp) flown headless, decided by the player: left
// alone the raiders reach the freighters and the primary goal fails; flown
// at the raiders at full throttle, on a stick that turns the craft towards
// the nearest of them, the player meets them with both freighters alive and
// the convoy gets through. No wingman is lost in the first half minute.
// Whichever way a flight ends (the convoy lost and the player shot down,
// the convoy through, the pilot out of the flight early while the convoy
// is on its way), the debriefings' answers say only what it did. And
// every demo mission's goals page lists each goal once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/goalpages.h"
#include "game/flight/missionflight.h"
#include "game/front/talk.h"
#include "game/render/ftext.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"
#include "pc/gameport.h"
#include "pc/script.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/convoyflight_fixture.h"
#include "tests/scenarios/demo_scenario.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/qen.h"

namespace {

using namespace demo_scenario;

class ConvoyScenario : public ConvoyFlightTest {};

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

// What a flight of CONVOY leaves for its debriefing to tell: the
// freighters out through hyperspace, destroyed and still flying, and
// whether every raider and heavy of every wave was destroyed.
struct Ending {
    int freightersOut = 0;
    int freightersLost = 0;
    int freightersFlying = 0;
    bool raidersDestroyed = false;
};

Ending EndingNow() {
    const FlightGroupStatusRecord& freight = FlightGroupStatus[kFreight];
    Ending e;
    e.freightersOut = freight.countersA[EventJumpedOut];
    e.freightersLost = freight.countersA[EventDestroyed];
    e.freightersFlying = static_cast<int>(CraftOf(kFreight).size());
    e.raidersDestroyed = true;
    for (uint16_t g : {kRaiders, kHeavies}) {
        const FlightGroupStatusRecord& status = FlightGroupStatus[g];
        e.raidersDestroyed = e.raidersDestroyed && status.countersA[EventDestroyed] == status.countersA[0];
    }
    return e;
}

// What a flight of CONVOY came to.
struct ConvoyRun {
    int metAt = -1;                 // the player first within gun range of a raider
    size_t freightersWhenMet = 0;
    size_t wingmenLostBy30 = 0;     // of the player's wingmen and the strike group
    uint8_t primary = 0;            // the goals' states at the end
    uint8_t secondary = 0;
    uint32_t decidedAt = 0;
    size_t freightersAtEnd = 0;
    int craftLostAt = -1;           // the pilot out of his craft, shot down or ejected
    Ending ending;
};

// How a flight of CONVOY is flown and when it stops: with no input until
// the flight is over as the game ends it (the convoy's fate decided, the
// player shot down and the camera at the wreck until the pilot is picked
// up); flown at the raiders until the primary goal is decided; or with no
// input but for the pilot ejecting at 0:30 and leaving the wreck at 0:32.
enum class Flown { LeftAlone, AtTheRaiders, Ejecting };

// Keys from now: (milliseconds, script command).
void KeysFromNow(std::initializer_list<std::pair<int64_t, const char*>> keys) {
    pc::Machine& machine = pc::Machine::current();
    std::string text;
    for (const auto& [ms, command] : keys) text += std::to_string(machine.now() + ms * 1'000'000) + "ns " + command + "\n";
    pc::Script s;
    std::string error;
    EXPECT_TRUE(pc::parseScript(text, s, error)) << error;
    machine.setScript(s);
}

// The player's wingmen and the strike group present.
std::vector<uint16_t> Wingmen() {
    std::vector<uint16_t> slots = CraftOf(kLancers);
    for (uint16_t s : CraftOf(kAlpha))
        if (s != PlayerRefs.slotIndex) slots.push_back(s);
    return slots;
}

// Flies CONVOY as `how` says (or `limit` seconds): left alone the
// player's group waits where it starts, away from the convoy's route;
// flown at the raiders, full throttle, the stick (connected before the
// program starts) turning the craft towards the nearest of them.
ConvoyRun FlyConvoy(Flown how, uint32_t limit) {
    const bool flown = how == Flown::AtTheRaiders;
    ConvoyRun run;
    constexpr double kMet = 8000;  // close enough to draw them off the convoy
    StartMissionFlight();
    if (flown) KeysFromNow({{100, "key press Backspace"}});
    if (how == Flown::Ejecting)
        KeysFromNow({{30'000, "key down Alt"}, {30'100, "key press E"}, {30'200, "key up Alt"}, {32'000, "key press H"}});
    RunFlightFrame();
    std::vector<uint16_t> wingmen;
    while (Seconds() < limit && MissionOver == 0 && (!flown || GoalLevelStates[0] == 0)) {
        if (run.craftLostAt < 0 && PlayerEjected != 0) run.craftLostAt = static_cast<int>(Seconds());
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
    run.secondary = GoalLevelStates[1];
    run.decidedAt = Seconds();
    run.freightersAtEnd = CraftOf(kFreight).size();
    run.ending = EndingNow();
    if (MissionOver != 0) KeysFromNow({{100, "key press Enter"}});  // the closing goals page
    EndMissionFlight();
    return run;
}

std::string Describe(const ConvoyRun& r) {
    return "met at " + std::to_string(r.metAt) + " s with " + std::to_string(r.freightersWhenMet) +
           " freighters; wingmen lost by 0:30 " + std::to_string(r.wingmenLostBy30) + "; craft lost at " +
           std::to_string(r.craftLostAt) + " s; primary " + std::to_string(r.primary) + ", secondary " +
           std::to_string(r.secondary) + " at " + std::to_string(r.decidedAt) + " s, freighters out " +
           std::to_string(r.ending.freightersOut) + ", lost " + std::to_string(r.ending.freightersLost) +
           ", flying " + std::to_string(r.ending.freightersFlying) + "; raiders and heavies all destroyed " +
           std::to_string(r.ending.raidersDestroyed);
}

// What a debriefing may say of the convoy and the raiders, and when it is
// true.
struct Claim {
    const char* words;
    bool (*holds)(const Ending&);
};
const Claim kClaims[] = {
    {"at least one freighter jumped out", [](const Ending& e) { return e.freightersOut >= 1; }},
    {"not one freighter had jumped out", [](const Ending& e) { return e.freightersOut == 0; }},
    {"the freighters made it out", [](const Ending& e) { return e.freightersOut >= 1 && e.freightersLost == 0 &&
                                                               e.freightersFlying == 0; }},
    {"we lost the convoy", [](const Ending& e) { return e.freightersOut == 0 && e.freightersFlying == 0; }},
    {"every raider and every heavy was destroyed", [](const Ending& e) { return e.raidersDestroyed; }},
    {"not every raider and heavy was destroyed", [](const Ending& e) { return !e.raidersDestroyed; }},
    {"those left will", [](const Ending& e) { return !e.raidersDestroyed; }},
};

// An answer's lines as the answer box shows them (AnswerTextLine, without
// the colour codes), joined by spaces, in lower case.
std::string ShownAnswer(const std::string& text) {
    std::string shown;
    char line[256];
    int16_t expression = 0;
    for (int16_t n = 0; AnswerTextLine(text.c_str(), n, line, sizeof line, &expression); ++n) {
        if (!shown.empty()) shown += ' ';
        for (const char* c = line; *c != 0; ++c)
            if (*c != 1 && *c != 2) shown += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return shown;
}

// The debriefings after the flight (the officer's answers 10..14, the
// agent's 15..19 of CONVOY.QEN) list the answers whose conditions the
// goals' states meet. Each listed answer that depends on the goals makes a
// claim of the table, and every claim of a listed answer holds for what
// the flight did.
void ExpectTheDebriefingsTellTheFlight(const ConvoyRun& run) {
    const tools::QenMission mission = tools::DemoConvoyMission();
    GoalLevelStates = {run.primary, run.secondary, 0};
    for (size_t k = 10; k < 20; ++k) {
        const std::string& text = mission.briefing.answers[k];
        const int16_t condition = TalkCondition(text.c_str());
        if (!TalkConditionHolds(condition)) continue;
        const std::string shown = ShownAnswer(text);
        SCOPED_TRACE("answer " + std::to_string(k) + ": " + shown);
        int claims = 0;
        for (const Claim& claim : kClaims) {
            if (shown.find(claim.words) == std::string::npos) continue;
            ++claims;
            EXPECT_TRUE(claim.holds(run.ending)) << "untrue: \"" << claim.words << "\"";
        }
        if (condition != 1) {
            EXPECT_GT(claims, 0) << "an answer chosen by the goals says what they came to";
        }
    }
}

// With no input the raiders reach the freighters: the primary goal fails.
// The flight goes on until the raiders shoot the player down.
TEST_F(ConvoyScenario, LeftAloneTheConvoyIsLost) {
    machine->stopAfterTicks(kConvoyTicks, 99);
    ConvoyRun run;
    const int code = Fly(kFlightMode320, "mission\\CONVOY.QEN", [&] { run = FlyConvoy(Flown::LeftAlone, kConvoySeconds); });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    SCOPED_TRACE(Describe(run));
    EXPECT_EQ(run.wingmenLostBy30, 0u) << "no wingman lost in the first half minute";
    EXPECT_EQ(run.primary, 2) << "the primary goal failed";
    EXPECT_EQ(run.freightersAtEnd, 0u);
    EXPECT_GE(run.craftLostAt, 0) << "shot down in the end";
    ExpectTheDebriefingsTellTheFlight(run);
}

// The pilot ejects at 0:30 and leaves the wreck: the flight ends with both
// freighters still on their way, the convoy neither through nor lost, and
// the debriefings say no more than that.
TEST_F(ConvoyScenario, OutOfTheFlightEarlyTheDebriefingsSayNoMore) {
    machine->stopAfterTicks(kConvoyTicks, 99);
    ConvoyRun run;
    const int code = Fly(kFlightMode320, "mission\\CONVOY.QEN", [&] { run = FlyConvoy(Flown::Ejecting, kConvoySeconds); });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    SCOPED_TRACE(Describe(run));
    EXPECT_GE(run.craftLostAt, 30);
    EXPECT_LT(run.decidedAt, 60u) << "the flight over soon after";
    EXPECT_EQ(run.primary, 0) << "the primary goal still open";
    EXPECT_EQ(run.ending.freightersFlying, 2);
    ExpectTheDebriefingsTellTheFlight(run);
}

// Flown at the raiders the player meets them with both freighters alive,
// and the convoy gets through: the primary goal is complete.
TEST_F(ConvoyScenario, APlayerFlyingAtTheRaidersSavesTheConvoy) {
    machine->stopAfterTicks(kConvoyTicks, 99);
    machine->gamePort().hostConnected(0, true);
    ConvoyRun run;
    const int code = Fly(kFlightMode320, "mission\\CONVOY.QEN", [&] { run = FlyConvoy(Flown::AtTheRaiders, kConvoySeconds); });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    SCOPED_TRACE(Describe(run));
    ASSERT_GE(run.metAt, 0) << "the player never came near the raiders";
    EXPECT_EQ(run.freightersWhenMet, 2u);
    EXPECT_EQ(run.wingmenLostBy30, 0u) << "no wingman lost in the first half minute";
    EXPECT_EQ(run.primary, 1) << "the primary goal complete";
    ExpectTheDebriefingsTellTheFlight(run);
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
