// The goal pass and the message pass over missions built with the mission
// writer: group goals and goal records deciding the levels, the
// announcements, the failure repeat and the mission file's messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/flight/strings.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "tests/flight/flightinput_fixture.h"
#include "tests/sim/missiontest.h"

namespace {

using tools::QenMission;
using tools::QenNever;
using tools::QenTrigger;

// (message, speech clip) of the line and the queue.
using Shown = std::vector<std::pair<uint16_t, uint16_t>>;

// Goal-record triggers of known results: 0 holds (1), 10 never (0), 20
// fails while no reinforcements were asked for (2), 25 stays pending (4).
constexpr uint8_t kHolds = 0;
constexpr uint8_t kFails = 20;
constexpr uint8_t kPending = 25;

MissionGoalRecord Record(uint8_t first, uint8_t second, uint8_t join) {
    MissionGoalRecord r;
    r.triggers[0] = QenTrigger(first);
    r.triggers[1] = QenTrigger(second);
    r.join = join;
    return r;
}

MissionMessage Message(const char* text, Trigger trigger, uint8_t delay) {
    MissionMessage message;
    tools::QenSetText(message.text, text);
    message.triggers[0] = trigger;
    message.triggers[1] = QenNever();
    message.join = 1;
    message.delay = delay;
    return message;
}

class GoalPassTest : public MissionTest {
protected:
    void Start(const QenMission& m) {
        ASSERT_EQ(Load(m), 1) << LastMissionError();
        ResetMissionState();
        SetStringsFileTexts(ManifestTexts());
    }

    // `ticks` pass on the general timers, then the goals.
    void Pass(uint16_t ticks) {
        for (uint16_t& t : GeneralTimers) t = t > ticks ? static_cast<uint16_t>(t - ticks) : 0;
        EvaluateGoals();
    }

    // What was shown or queued since the last call.
    static Shown Taken() {
        Shown shown;
        if (MessageQueue[0].number != kNoMessage) {
            for (uint16_t k = 0; k <= MessagesWaiting; ++k)
                shown.push_back({MessageQueue[k].number, MessageQueue[k].speechClip});
        }
        ClearMessageQueue();
        return shown;
    }

    static FlightGroupStatusRecord& Status(uint16_t g) { return FlightGroupStatus[g]; }
};

TEST_F(GoalPassTest, SurvivalGoalsFallBackOthersStayDone) {
    for (uint8_t condition : {WhenSurviving, WhenArrived}) {
        QenMission m = FlyableMission(0);
        FlightGroup g = TestGroup("CONVOY", 2, 3, 1);
        g.primaryGoal = {condition, 3};  // all but one
        m.groups.push_back(g);
        Start(m);
        Status(1).countersA[EventCreated] = 2;  // two of three came
        Pass(0);
        EXPECT_EQ(Status(1).goalStates[0], 1) << int(condition);
        EXPECT_EQ(GroupGoalDisplay[0][1], 1);
        EXPECT_EQ(GoalLevelStates[0], 1);
        Status(1).countersA[EventDestroyed] = 1;
        Pass(236);
        EXPECT_EQ(Status(1).goalStates[0], condition == WhenSurviving ? 4 : 1) << int(condition);
        EXPECT_EQ(GroupGoalDisplay[0][1], condition == WhenSurviving ? 2 : 1);
        EXPECT_EQ(GoalLevelStates[0], 1) << "a level once complete stays complete";
    }
}

TEST_F(GoalPassTest, ANegativeBonusFlagWaivesAPendingGoalNotAFailedOne) {
    struct Row {
        const char* what;
        int8_t flag;
        bool failFirst;  // group 1's goal fails before group 2's is met
        uint8_t bonus;
    };
    const Row rows[] = {
        {"pending, waived", -1, false, 1},
        {"pending, not waived", 0, false, 0},
        {"failed first", -1, true, 2},  // a failed goal fails its level at the next pass
    };
    for (const Row& r : rows) {
        QenMission m = FlyableMission(0);
        FlightGroup waived = TestGroup("WAIVED", 2, 2);  // 1
        waived.bonusGoal = {WhenDestroyed, 0};
        waived.bonusFlag = r.flag;
        FlightGroup target = TestGroup("TARGET", 2, 1);  // 2
        target.bonusGoal = {WhenDestroyed, 0};
        m.groups.insert(m.groups.end(), {waived, target});
        Start(m);
        if (r.failFirst) {
            Status(1).countersA[EventJumpedOut] = 1;
            Pass(0);
            EXPECT_EQ(Status(1).goalStates[2], 2) << r.what;
            EXPECT_EQ(GoalLevelStates[2], 0) << r.what << ": a failed bonus goal does not fail the level at once";
        }
        Status(2).countersA[EventDestroyed] = 1;
        Pass(236);
        Pass(236);
        EXPECT_EQ(GoalLevelStates[2], r.bonus) << r.what;
        EXPECT_EQ(Status(2).goalStates[2], 1) << r.what;
    }
}

TEST_F(GoalPassTest, GoalRecordsJoinTheirTriggers) {
    struct Row {
        uint8_t first, second, join;
        uint8_t combined;  // what the goals page shows
        uint8_t level;     // the primary level afterwards
    };
    const Row rows[] = {
        // Either: one true suffices; failed only when both failed.
        {kHolds, kPending, 1, 1, 1},
        {kFails, kFails, 1, 2, 2},
        {kFails, kPending, 1, 4, 0},
        {kPending, kPending, 1, 4, 0},
        {WhenNever, kFails, 1, 4, 0},
        // Both: true only when both are; failed when either failed.
        {kHolds, kHolds, 0, 1, 1},
        {kHolds, kPending, 0, 4, 0},
        {kHolds, kFails, 0, 2, 2},
        {kFails, kPending, 0, 2, 2},
        {WhenNever, kHolds, 0, 4, 0},
        // Both never: the record is no goal, and a level without any goal
        // never completes.
        {WhenNever, WhenNever, 1, 0, 0},
    };
    for (const Row& r : rows) {
        QenMission m = FlyableMission(1);
        m.goals = {Record(r.first, r.second, r.join)};
        Start(m);
        Pass(0);
        Pass(236);
        const std::string what = std::to_string(r.first) + "," + std::to_string(r.second) + " join " +
                                 std::to_string(r.join);
        EXPECT_EQ(GlobalGoalDisplay[0], r.combined) << what;
        EXPECT_EQ(GoalLevelStates[0], r.level) << what;
    }
}

TEST_F(GoalPassTest, RecordsPastTheFilesCountAreNoGoals) {
    // Only the primary record is in the file; the two others read as no
    // goal (a cleared record would read "always" and complete its level).
    QenMission m = FlyableMission(1);
    m.goals = {Record(kPending, WhenNever, 1)};
    Start(m);
    for (int second = 0; second < 5; ++second) Pass(236);
    EXPECT_EQ(GoalLevelStates, (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(GlobalGoalDisplay, (std::array<uint8_t, 3>{4, 0, 0}));
}

TEST_F(GoalPassTest, CompletedLevelsAreAnnouncedOnceWithTheirGoalTexts) {
    QenMission m = FlyableMission(1);
    const std::string first(64, 'A');
    tools::QenSetText(m.header.goalText[0], first + "and the rest");  // two halves
    tools::QenSetText(m.header.goalText[1], "Secondary");
    tools::QenSetText(m.header.goalText[2], "Failure");
    m.goals = {Record(kHolds, WhenNever, 1), Record(kHolds, WhenNever, 1), Record(kHolds, WhenNever, 1)};
    Start(m);
    Pass(0);
    // The first half fills its 64 characters without a NUL: the name keeps
    // exactly those.
    EXPECT_EQ(std::string(MessageQueue[1].text), "\x01" "1" + first);
    EXPECT_EQ(std::string(MessageQueue[2].text), "\x01" "1and the rest");
    EXPECT_EQ(Taken(), (Shown{{160, 0}, {161, 125}, {161, 0}, {176, 0}, {161, 126}, {177, 0}}));
    EXPECT_EQ(GoalLevelStates, (std::array<uint8_t, 3>{1, 1, 1}));
    EXPECT_EQ(GeneralTimers[11], 7080);
    EXPECT_EQ(GeneralTimers[12], 7080);
    EXPECT_EQ(GeneralTimers[13], 14160);
    EXPECT_EQ(GeneralTimers[2], 236);
    EXPECT_EQ(MissionOver, 0) << "only one mission ends with its primary goals";
    for (int second = 0; second < 40; ++second) Pass(236);
    EXPECT_TRUE(Taken().empty());

    // A hold still running: no messages, but the level completes.
    Start(m);
    GeneralTimers[12] = 5;
    Pass(0);
    EXPECT_EQ(Taken(), (Shown{{160, 0}, {161, 125}, {161, 0}, {177, 0}}));
    EXPECT_EQ(GoalLevelStates[1], 1);
}

TEST_F(GoalPassTest, OneMissionEndsWhenItsPrimaryGoalsAreComplete) {
    struct Row {
        uint8_t kind;
        CampaignPlaceRecord place;
        uint8_t over;
    };
    const Row rows[] = {
        {5, {12, 7}, 1},
        {1, {12, 7}, 1},
        {5, {12, 6}, 0},
        {FlightKindCampaign, {12, 7}, 0},  // a campaign's place is a tour and its mission
    };
    for (const Row& r : rows) {
        QenMission m = FlyableMission(1);
        m.goals = {Record(kHolds, WhenNever, 1)};
        Start(m);
        FlightKind = r.kind;
        CampaignPlace = r.place;
        Pass(0);
        EXPECT_EQ(MissionOver, r.over) << int(r.kind) << " " << int(r.place.mission);
        EXPECT_EQ(MissionState, 3);
    }
}

TEST_F(GoalPassTest, PrimaryFailureIsRepeatedEvery21240Ticks) {
    QenMission m = FlyableMission(1);
    const std::string text(70, 'F');
    tools::QenSetText(m.header.goalText[2], text);
    m.goals = {Record(kFails, kFails, 1)};
    Start(m);
    const Shown failure{{74, 0}, {161, 127}, {161, 0}};
    Pass(0);
    EXPECT_EQ(Taken(), failure);
    EXPECT_EQ(GoalLevelStates[0], 2);
    EXPECT_EQ(GeneralTimers[14], 21240);
    // The message pass is quiet (no messages in the file); a second a pass.
    for (int second = 1; second < 90; ++second) {
        Pass(236);
        ASSERT_TRUE(Taken().empty()) << second;
    }
    Pass(236);
    EXPECT_EQ(Taken(), failure) << "90 seconds later";
    HyperspacePhase = 1;
    for (int second = 0; second < 100; ++second) Pass(236);
    EXPECT_TRUE(Taken().empty()) << "not during the hyperspace sequence";
}

TEST_F(GoalPassTest, NothingIsDecidedOutsideARunningMission) {
    struct Row {
        const char* what;
        void (*set)();
    };
    const Row rows[] = {
        {"training", [] { TrainingFlight = 5; }},
        {"hyperspace", [] { HyperspacePhase = 2; }},
        {"mission decided", [] { MissionState = 1; }},
    };
    for (const Row& r : rows) {
        QenMission m = FlyableMission(1);
        m.goals = {Record(kHolds, WhenNever, 1)};
        m.messages = {Message("Hello", QenTrigger(kHolds), 0)};
        Start(m);
        r.set();
        for (int second = 0; second < 10; ++second) Pass(236);
        EXPECT_EQ(GoalLevelStates[0], 0) << r.what;
        EXPECT_EQ(MessageFired[0], 0) << r.what;
        TrainingFlight = 0;
    }
}

TEST_F(GoalPassTest, AbsentGroupsAndGroupsWithoutGoals) {
    QenMission m = FlyableMission(0);
    FlightGroup hard = TestGroup("HARD", 2, 1);  // 1: absent on medium
    hard.difficultyFilter = 3;
    hard.primaryGoal = {WhenDestroyed, 0};
    FlightGroup none = TestGroup("NONE", 2, 1);  // 2: no goals (conditions 0 and 10)
    none.secondaryGoal = {WhenNever, 0};
    FlightGroup odd = TestGroup("ODD", 2, 1);  // 3: an amount code past the table stays pending
    odd.primaryGoal = {WhenArrived, 5};
    m.groups.insert(m.groups.end(), {hard, none, odd});
    Start(m);
    Pass(0);
    for (uint8_t level = 0; level < 3; ++level) {
        EXPECT_EQ(Status(1).goalStates[level], 0) << int(level);
        EXPECT_EQ(Status(2).goalStates[level], 0) << int(level);
        EXPECT_EQ(GroupGoalDisplay[level][2], 0) << int(level);
    }
    EXPECT_EQ(Status(3).goalStates[0], 4);
    EXPECT_EQ(GroupGoalDisplay[0][3], 2);
    EXPECT_EQ(GoalLevelStates[0], 0);
}

TEST_F(GoalPassTest, MessagesFireOnceOnTheirTriggersAfterTheirDelay) {
    QenMission m = FlyableMission(1);
    const std::string full(64, 'M');  // fills its field without a NUL
    m.messages = {
        Message("First", QenTrigger(kHolds), 0),
        Message(full.c_str(), QenTrigger(kHolds), 0),
        Message("Later", QenTrigger(kHolds), 2),
        Message("Both", QenTrigger(kHolds), 0),
        Message("Arrived", QenTrigger(WhenArrived, SelectGroup, 1, 0), 0),
    };
    m.messages[3].triggers[1] = QenTrigger(kPending);
    m.messages[3].join = 0;
    Start(m);
    // Group 1 arrived at the reset: its message fires with the others.
    Pass(0);
    EXPECT_EQ(std::string(MessageQueue[1].text), "\x01" "0" + full);
    EXPECT_EQ(Taken(), (Shown{{174, 109}, {174, 110}, {174, 113}}));
    EXPECT_EQ(MessageFired, (std::array<uint8_t, MaxMissionMessages>{1, 1, 1, 0, 1}));
    EXPECT_EQ(MessageCountdown[2], 2);
    EXPECT_EQ(GeneralTimers[10], 1180);
    // Five seconds a step: the delayed one shows two steps later.
    for (int step = 1; step <= 3; ++step) {
        for (int second = 0; second < 5; ++second) Pass(236);
        const Shown shown = Taken();
        EXPECT_EQ(shown, step == 2 ? (Shown{{174, 111}}) : Shown{}) << step;
    }
    EXPECT_EQ(MessageFired[3], 0) << "both triggers needed";
}

}  // namespace
