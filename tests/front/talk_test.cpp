// The talking heads: the question list by the goals, the statistics entry
// of a debriefing, pages turned by clicks and by the page timer, answer
// lines with their colour and expression codes, blinking faces, the voice
// line's parameters, the statistics pages, and scripted runs of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilot.h"
#include "game/flight/pilotscore.h"
#include "game/front/frontrand.h"
#include "game/front/talk.h"
#include "game/sim/damage.h"
#include "game/sim/goals.h"
#include "game/sim/objtable.h"
#include "game/sound/cdvoice.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/demo_briefing.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/qen.h"

namespace {

class TalkTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        // The demo pilot's place: tour 2 (index 1) with 4 missions done.
        CurrentPilotRecord.currentTour = 1;
        CurrentPilotRecord.tourMissions[1] = 4;
        CurrentFrontOptions.speechOn = 1;
    }
    void Goals(uint8_t primary, uint8_t secondary) {
        MissionState = 3;
        GoalLevelStates = {primary, secondary, 0};
    }
    std::vector<int16_t> Entries() {
        const TalkState& s = GetTalkState();
        return std::vector<int16_t>(s.entries, s.entries + s.count);
    }
    // The conversation of the state prepared and its nodes made.
    void Prepare(ScreenId id) {
        ASSERT_TRUE(Runs([&] {
            PrepareTalk(id);
            const XRect box{6, 122, 116, 318}, list{135, 122, 195, 318};
            TalkState& s = TalkStateForTest();
            s.box = XInputCreateNode(nullptr, &box, 0, 0);
            s.list = XInputCreateNode(nullptr, &list, 0, 0);
        }));
    }
    void Finish() {
        ASSERT_TRUE(Runs([] {
            XInputDestroyAll();
            FreeBriefingTexts();
        }));
    }
    // A click of a button on the list's row or on the box, then the ticks of
    // frame f.
    void ClickRow(int16_t row, int32_t f, bool right = false) {
        ASSERT_TRUE(Runs([&] {
            const TalkState& s = GetTalkState();
            const int16_t y = static_cast<int16_t>(row * 10 + 5);
            const int16_t none = XIN_EVENT_NONE;
            TalkQuestionInput(s.list, &s.list->rect, nullptr, 0, right ? none : XIN_EVENT_PRESS,
                              right ? XIN_EVENT_PRESS : none, 20, y);
            TalkQuestionInput(s.list, &s.list->rect, nullptr, 0, right ? none : XIN_EVENT_RELEASE,
                              right ? XIN_EVENT_RELEASE : none, 20, y);
            TalkQuestionTick(s.list, f);
            TalkAnswerTick(s.box, f);
        }));
    }
    void ClickBox(int32_t f, bool right = false) {
        ASSERT_TRUE(Runs([&] {
            const TalkState& s = GetTalkState();
            const int16_t none = XIN_EVENT_NONE;
            TalkAnswerInput(s.box, &s.box->rect, nullptr, 0, right ? none : XIN_EVENT_PRESS,
                            right ? XIN_EVENT_PRESS : none, 20, 20);
            TalkAnswerInput(s.box, &s.box->rect, nullptr, 0, right ? none : XIN_EVENT_RELEASE,
                            right ? XIN_EVENT_RELEASE : none, 20, 20);
            TalkQuestionTick(s.list, f);
            TalkAnswerTick(s.box, f);
        }));
    }
    void Frame(int32_t f) {
        ASSERT_TRUE(Runs([&] {
            TalkQuestionTick(GetTalkState().list, f);
            TalkAnswerTick(GetTalkState().box, f);
        }));
    }
    // A mission like CONVOY whose officer's debriefing lists five answers.
    void FiveDebriefAnswers() {
        tools::QenMission m = tools::DemoConvoyMission();
        tools::DemoAddConvoyBriefing(m);
        for (int k = 10; k < 15; ++k) m.briefing.answers[k] = "Question " + std::to_string(k) + "\nAnswer.";
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::QenEncode(m, tools::QenLayout::Newer, bytes, error)) << error;
        Put("MISSION/TEST.QEN", bytes);
        ASSERT_TRUE(Runs([] { ASSERT_TRUE(SetMissionName("TEST")); }));
    }
};

TEST_F(TalkTest, ConditionsOfQuestions) {
    struct Row {
        const char* text;
        int16_t condition;
    };
    const Row rows[] = {
        {"", 0}, {"Why?\nBecause.", 1}, {"\4\1Why?", 2}, {"\4\2Why?", 3}, {"\5\1Why?", 4}, {"\5\2Why?", 5},
        {"Why?\n\4\1Not in the question", 1}, {"\4", 1}, {"Why\4\7?", 8},
    };
    for (const Row& row : rows) EXPECT_EQ(TalkCondition(row.text), row.condition) << row.text;
    struct Holds {
        uint8_t primary, secondary;
        std::vector<bool> by;  // conditions 0..6
    };
    const Holds holds[] = {
        {1, 1, {false, true, true, true, false, false, false}},
        {2, 0, {false, true, false, false, true, true, false}},
        {0, 1, {false, true, false, true, true, false, false}},
    };
    for (const Holds& h : holds) {
        GoalLevelStates = {h.primary, h.secondary, 0};
        for (int16_t c = 0; c <= 6; ++c) EXPECT_EQ(TalkConditionHolds(c), h.by[static_cast<size_t>(c)]) << c;
    }
}

TEST_F(TalkTest, QuestionListsByKindAndGoals) {
    struct Row {
        ScreenId id;
        uint8_t primary, secondary;
        std::vector<int16_t> entries;
        int16_t selected;
    };
    const Row rows[] = {
        {182, 0, 0, {0, 1, 2, 4}, -1},       // the empty text 3 is not listed
        {183, 0, 0, {0, 1}, -1},
        {191, 1, 1, {0, 2, 4, 5}, 3},        // won: "how did we do", "the raiders", statistics
        {191, 2, 2, {1, 3, 4, 5}, 3},        // lost
        {192, 1, 2, {0, 1, 2, 5}, 3},        // the secondary goals open
        {192, 1, 1, {0, 2, 5}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " " + std::to_string(row.primary) + std::to_string(row.secondary));
        Goals(row.primary, row.secondary);
        std::vector<std::string> texts;
        ASSERT_TRUE(Runs([&] {
            PrepareTalk(row.id);
            for (int16_t r = 0; r <= GetTalkState().count; ++r) {
                char text[256];
                TalkQuestionText(r, text, sizeof text);
                texts.emplace_back(text);
            }
            FreeBriefingTexts();
        }));
        EXPECT_EQ(Entries(), row.entries);
        EXPECT_EQ(GetTalkState().selected, row.selected);
        EXPECT_EQ(GetTalkState().hovered, row.selected);
        EXPECT_EQ(texts.back(), "That will be all");
        if (row.selected >= 0) {
            EXPECT_EQ(texts[static_cast<size_t>(row.selected)], "Flight statistics");
            EXPECT_EQ(GetTalkState().page, 0);
            EXPECT_EQ(GetTalkState().pageTimer, kTalkNever) << "the statistics never turn by themselves";
        } else {
            EXPECT_EQ(GetTalkState().pageTimer, kTalkPageFrames);
        }
    }
    // Conditions are not shown.
    Goals(1, 1);
    std::string first;
    ASSERT_TRUE(Runs([&] {
        PrepareTalk(191);
        char text[256];
        TalkQuestionText(0, text, sizeof text);
        first = text;
        FreeBriefingTexts();
    }));
    EXPECT_EQ(first, "How did the convoy fare?");
}

TEST_F(TalkTest, FiveListedAnswersGiveWayToTheStatistics) {
    FiveDebriefAnswers();
    Goals(1, 1);
    ASSERT_TRUE(Runs([] {
        PrepareTalk(191);
        FreeBriefingTexts();
    }));
    EXPECT_EQ(Entries(), (std::vector<int16_t>{0, 1, 2, 3, 5}));
    EXPECT_EQ(GetTalkState().selected, 4);
    EXPECT_EQ(GetTalkState().pageCount, GetTalkStatistics().pageCount);
}

TEST_F(TalkTest, PagesTurnByClicksAndByTheTimer) {
    Prepare(182);
    // Answer 1 has 12 lines: two pages.
    ClickRow(1, 10);
    EXPECT_EQ(GetTalkState().selected, 1);
    EXPECT_EQ(GetTalkState().page, 0);
    EXPECT_EQ(GetTalkState().pageCount, 2);
    EXPECT_EQ(GetTalkState().pageTimer, 10 + kTalkPageFrames);
    EXPECT_EQ(CdVoice.lineNumber, 2);
    Frame(10 + kTalkPageFrames);
    EXPECT_EQ(GetTalkState().page, 0) << "at the timer's frame";
    Frame(11 + kTalkPageFrames);
    EXPECT_EQ(GetTalkState().page, 1);
    EXPECT_EQ(GetTalkState().pageTimer, 10 + 2 * kTalkPageFrames);
    Frame(11 + 2 * kTalkPageFrames);
    EXPECT_EQ(GetTalkState().selected, -1) << "closed after the last page";
    EXPECT_EQ(GetTalkState().page, -1);
    EXPECT_EQ(GetTalkState().pageTimer, kTalkNever);

    // The left button on the box or on the selected row turns the page; the
    // right one on the box goes back and stops the timer.
    ClickRow(1, 1000);
    ClickBox(1001);
    EXPECT_EQ(GetTalkState().page, 1);
    EXPECT_EQ(GetTalkState().pageTimer, 1000 + 2 * kTalkPageFrames);
    ClickBox(1002, true);
    EXPECT_EQ(GetTalkState().page, 0);
    EXPECT_EQ(GetTalkState().pageTimer, kTalkNever);
    ClickBox(1003, true);
    EXPECT_EQ(GetTalkState().page, 0) << "not before page 0";
    Frame(5000);
    EXPECT_EQ(GetTalkState().page, 0) << "the timer stopped";
    ClickRow(1, 5001);
    EXPECT_EQ(GetTalkState().page, 1) << "the selected row turns the page";
    EXPECT_EQ(GetTalkState().pageTimer, kTalkNever) << "never stays never";
    ClickRow(1, 5002);
    EXPECT_EQ(GetTalkState().selected, -1);

    // The exit row ends the screen.
    ASSERT_TRUE(Runs([] { XLibResetResult(); }));
    ClickRow(4, 6000);
    ASSERT_TRUE(Runs([] { EXPECT_EQ(XLibGetResult(), 180); }));
    Finish();
}

TEST_F(TalkTest, WithSpeechOffPagesTurnOnlyByClicks) {
    CurrentFrontOptions.speechOn = 0;
    Prepare(182);
    EXPECT_EQ(GetTalkState().pageTimer, kTalkNever);
    ClickRow(1, 10);
    EXPECT_EQ(GetTalkState().pageTimer, kTalkNever);
    Frame(2000);
    EXPECT_EQ(GetTalkState().page, 0);
    Finish();
}

TEST_F(TalkTest, ThePointerLeavingClearsTheHover) {
    Prepare(182);
    ASSERT_TRUE(Runs([] {
        const TalkState& s = GetTalkState();
        TalkQuestionInput(s.list, &s.list->rect, nullptr, 0, XIN_EVENT_NONE, XIN_EVENT_NONE, 20, 25);
        TalkQuestionTick(s.list, 1);
        EXPECT_EQ(GetTalkState().hovered, 2);
        TalkQuestionInput(s.list, &s.list->rect, nullptr, 0, XIN_EVENT_NONE, XIN_EVENT_NONE, 20, 200);
        EXPECT_EQ(GetTalkState().hovered, -1) << "below the rows";
        TalkQuestionInput(s.list, &s.list->rect, nullptr, 0, XIN_EVENT_NONE, XIN_EVENT_NONE, 20, 5);
        TalkQuestionTick(s.list, 2);
        EXPECT_EQ(GetTalkState().hovered, 0);
        TalkQuestionTick(s.list, 3);
        EXPECT_EQ(GetTalkState().hovered, -1) << "no input this frame";
    }));
    Finish();
}

TEST_F(TalkTest, AnswerLinesCarryColourAndExpression) {
    Prepare(182);
    struct Row {
        int16_t entryRow;
        int16_t line;
        std::string text;
        int16_t expression;
    };
    const Row rows[] = {
        {0, 0, "Guard the convoy until the freighters jump out.", 0},
        {0, 1, "The raiders want the \2medicine\1, not us.", 1},
        {0, 2, "Stay close to the freighters.", 1},
        {1, 4, "Heavies carry warheads: \2kill them first\1.", 3},
        {1, 5, "Their pilots are young and eager.", 3},
        {1, 10, "That is all we know.", 0},
        {1, 11, "Good hunting.", 0},
        {2, 1, "\2and launches fighters\1 once the heavies are in.", 0},
        {2, 5, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.entryRow) + ":" + std::to_string(row.line));
        std::string text;
        ASSERT_TRUE(Runs([&] {
            TalkStateForTest().selected = row.entryRow;
            char buffer[256];
            EXPECT_FALSE(TalkAnswerLine(row.line, buffer, sizeof buffer));
            text = buffer;
        }));
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(GetTalkState().expression, row.expression);
    }
    Finish();
}

TEST_F(TalkTest, FacesBlinkThreeOrFourFrames) {
    struct Row {
        const char* film;
        const char* face;
        int16_t blinkCel;
        int blink;
    };
    const Row rows[] = {{"brf_off", "eyes", 4, 3}, {"brf_ss", "ssface", 4, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.film);
        std::vector<int16_t> cels, mouth;
        ASSERT_TRUE(Runs([&] {
            SetFrontRandomSeed(7);
            XResFile* file = OpenResourceFile("talk.pqd");
            const XRect whole{0, 0, 200, 320};
            ASSERT_NE(XFilmLoadEx(row.film, &whole, 0, 0, 0, nullptr), nullptr);
            XActor* face = XActorFind(XACTOR_TAG_ANIM, row.face);
            ASSERT_NE(face, nullptr);
            XActorShow(face);
            face->user = std::strcmp(row.face, "eyes") == 0 ? 0 : 1;
            face->userA = 0;
            TalkStateForTest().mouth = XActorFind(XACTOR_TAG_ANIM, "mouth");
            SetTalkExpression(0);
            for (int32_t f = 0; f < 400; ++f) {
                TalkFaceTick(face, f);
                int16_t cel = 0, fraction = 0;
                XActorGetFrame(face, &cel, &fraction);
                cels.push_back(cel);
            }
            TalkStateForTest().mouth = nullptr;
            XFilmFreeChain(XFilmGetList());
            XActorFreeChain(XActorFirst());
            XResCloseFile(file);
        }));
        std::vector<int> runs;
        int run = 0;
        for (int16_t c : cels) {
            if (c == row.blinkCel) {
                ++run;
            } else {
                if (run != 0) runs.push_back(run);
                run = 0;
            }
            EXPECT_TRUE(c == row.blinkCel || c == 0) << c;
        }
        ASSERT_GE(runs.size(), 3u);
        for (int r : runs) EXPECT_EQ(r, row.blink);
    }
}

TEST_F(TalkTest, VoiceLineParameters) {
    struct Row {
        ScreenId id;
        uint8_t primary, secondary;
        uint8_t done;  // missions done in the tour as the screen starts
        CdVoiceParameters voice;
    };
    const Row rows[] = {
        {182, 0, 0, 4, {2, 5, 'o', 'b', 0}},
        {183, 0, 0, 4, {2, 5, 'p', 'b', 0}},
        {191, 1, 1, 5, {2, 5, 'o', 'd', 0}},  // won: the mission just done
        {191, 2, 1, 4, {2, 5, 'o', 'h', 0}},  // lost
        {192, 1, 1, 5, {2, 5, 'p', 'd', 0}},
        {192, 1, 2, 5, {2, 5, 'p', 'h', 0}},  // the secondary goals open
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " " + std::to_string(row.primary) + std::to_string(row.secondary));
        Goals(row.primary, row.secondary);
        CurrentPilotRecord.tourMissions[1] = row.done;
        CdVoice = CdVoiceParameters{};
        ASSERT_TRUE(Runs([&] {
            PrepareTalk(row.id);
            FreeBriefingTexts();
        }));
        EXPECT_EQ(CdVoice, row.voice);
    }
}

TEST_F(TalkTest, StatisticsPagesBySection) {
    Goals(1, 2);
    // Nothing to list: the result and goals pages alone.
    ASSERT_TRUE(Runs([] {
        PrepareTalk(191);
        FreeBriefingTexts();
    }));
    EXPECT_EQ(GetTalkStatistics().pageCount, 2);
    // Nine friendly kills of as many types (two pages), one hostile, none
    // captured; hits without shots.
    for (size_t t = 0; t < 9; ++t) CraftKillCounters[t][0] = 1;
    CraftKillCounters[20][1] = 3;
    FlightScore = 1234;
    GroupGoalDisplay[0][0] = 1;
    GroupGoalDisplay[1][0] = 1;
    GroupGoalDisplay[1][1] = 2;
    NewRank = 2;
    std::vector<std::string> lines;
    std::vector<int16_t> expressions;
    PlayerRefs.slotIndex = 0;
    ASSERT_TRUE(Runs([&] {
        CraftState* player = PlayerCraftState();
        ASSERT_NE(player, nullptr);
        player->laserHits = 3;
        player->laserShots = 0;
        player->warheadHits = 2;
        player->warheadsFired = 1;
        PrepareTalk(191);
        const FlightStatistics& s = GetTalkStatistics();
        for (int16_t p = 0; p < s.pageCount; ++p) {
            expressions.push_back(s.pages[p].expression);
            for (int16_t l = 0; l < s.pages[p].count; ++l) lines.push_back(s.pages[p].lines[l].text);
            lines.push_back("--page--");
        }
        FreeBriefingTexts();
    }));
    EXPECT_EQ(GetTalkStatistics().pageCount, 5);
    EXPECT_EQ(expressions, (std::vector<int16_t>{0, 0, 1, 1, 3}));
    auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(has("Laser hits: 3 of 0 (0%)")) << "no shots: 0%";
    EXPECT_TRUE(has("Warhead hits: 2 of 2 (100%)")) << "shots raised to the hits";
    // Won: the mission just done (4 in the tour), the colour digits as codes.
    EXPECT_TRUE(has("Tour \2" "2\1, mission \2" "4\1: \2" "1234\1 points"));
    EXPECT_TRUE(has("Promoted to \2Lieutenant\1"));
    EXPECT_TRUE(has("  Falcon fighter: 1(0)")) << "the ninth on a page of its own";
    EXPECT_TRUE(has("  Bison gunship: 3"));
    EXPECT_TRUE(has("Primary goals complete"));
    EXPECT_TRUE(has("Secondary goals: 1 of 2"));
    EXPECT_FALSE(has("Bonus goals: none met")) << "no bonus goals";
}

TEST_F(TalkTest, ScriptedConversations) {
    Goals(1, 1);
    record.palette = palette;
    // The pointer starts on the first question; a click shows it, a click on
    // the exit row leaves.
    EXPECT_EQ(RunScripted(RunTalkingHead, Then(Click(1000, -1, -1), Click(3000, 310, 190)), 182, 180), 180);
    CurrentPilotRecord.tourMissions[1] = 5;
    EXPECT_EQ(RunScripted(RunTalkingHead, Then(Click(1000, 310, 190), Click(3000, 310, 190)), 191, 190), 190);
    EXPECT_EQ(RunScripted(RunTalkingHead, Click(1000, 310, 190), 192, 190), 190);
}

TEST_F(TalkTest, AMissingFileEndsTheGameNamingIt) {
    const std::vector<uint8_t> pilot = Bytes("ACE.KPL");
    std::filesystem::remove(tree.install / "RESOURCE" / "TALK.PQD");
    machine->clearStdout();
    EXPECT_EQ(RunScripted(RunTalkingHead, Click(1000, 310, 190), 182, 180), 0);
    EXPECT_NE(machine->stdoutText().find("RESOURCE\\TALK.PQD: the file cannot be opened\n"), std::string::npos)
        << machine->stdoutText();
    EXPECT_EQ(Bytes("ACE.KPL"), pilot);
}

}  // namespace
