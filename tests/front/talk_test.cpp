// The talking heads: the question list by the goals, the statistics entry
// of a debriefing, pages turned by clicks and by the page timer, answer
// lines with their colour and expression codes, blinking faces, the voice
// line's parameters, the statistics pages, and scripted runs of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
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
#include "lib/platform/xformat.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfilm.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xfont.h"
#include "lib/present/xinput.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/demo_briefing.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/demo_talk.h"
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
    // The pixels (y x 320 + x) that `draw` leaves in `colour` on a cleared
    // canvas inside `clip`, font slot 0 with its shadow on, as the screen's
    // nodes draw: what a part of the screen must show.
    std::vector<size_t> Ink(const XRect& clip, int16_t colour, const std::function<void()>& draw) {
        std::vector<size_t> ink;
        EXPECT_TRUE(Runs([&] {
            XCanvasClear();
            XCanvasSetClip(&clip);
            const int16_t shadow = XFontGetShadow(0);
            XFontShadowOn(0);
            draw();
            if (shadow == 0) XFontShadowOff(0);
            XCanvasResetClip();
            const uint8_t* px = XCanvasActivePixels();
            const int32_t pitch = XCanvasActivePitch();
            for (int y = clip.top; y < clip.bottom; ++y)
                for (int x = clip.left; x < clip.right; ++x)
                    if (px[y * pitch + x] == colour) ink.push_back(size_t(y) * 320 + size_t(x));
        }));
        EXPECT_GT(ink.size(), 20u) << "something to look for";
        return ink;
    }
    // The answer box's page as the box shows it: up to ten lines (those of
    // `lines` from `first`), each with whether it is centred, and the footer
    // with the page and the page count.
    std::vector<size_t> PageInk(const std::vector<std::pair<std::string, bool>>& lines, int16_t page, int16_t pages) {
        const XRect box = kBox;
        return Ink(box, 9, [&] {
            for (size_t j = 0; j < lines.size() && j < kTalkLinesPerPage; ++j) {
                const auto y = static_cast<int16_t>(box.top + 10 * j);
                const XRect band{y, box.left, static_cast<int16_t>(y + 10), box.right};
                if (lines[j].second) XFontDrawInRect(lines[j].first.c_str(), &band, 0, 9);
                else XFontDrawAt(lines[j].first.c_str(), box.left, y, 0, 9);
            }
            char footer[128], numbers[64];
            CopyGameText(footer, sizeof footer, 120);
            FormatGameText(numbers, sizeof numbers, 165, {XFmtInt(page + 1), XFmtInt(pages)});
            const std::string text = std::string(footer) + " " + numbers;
            XFontDrawAt(text.c_str(), static_cast<int16_t>(box.right - 84), static_cast<int16_t>(box.top + 100), 0, 9);
        });
    }
    // Page `page` of an answer text's lines.
    static std::vector<std::pair<std::string, bool>> AnswerPage(const std::string& text, int16_t page) {
        std::vector<std::pair<std::string, bool>> lines;
        for (int16_t j = 0; j < kTalkLinesPerPage; ++j) {
            char line[kTalkAnswerBytes];
            int16_t expression = 0;
            if (!AnswerTextLine(text.c_str(), static_cast<int16_t>(page * kTalkLinesPerPage + j), line, sizeof line,
                                &expression))
                break;
            lines.emplace_back(line, false);
        }
        return lines;
    }
    // Row `row` of the question list placed at `list`, in `colour`.
    std::vector<size_t> RowInk(const XRect& list, int16_t row, const std::string& text, int16_t colour) {
        return Ink(list, colour, [&] {
            XFontDrawAt(text.c_str(), static_cast<int16_t>(list.left + 3), static_cast<int16_t>(list.top + 2 + 10 * row),
                        0, colour);
        });
    }
    // The pixels of `ink` that `other` does not have: what tells a page
    // from the one before it.
    static std::vector<size_t> Without(const std::vector<size_t>& ink, const std::vector<size_t>& other) {
        std::vector<size_t> out;
        std::set_difference(ink.begin(), ink.end(), other.begin(), other.end(), std::back_inserter(out));
        return out;
    }
    // The share of the ink's pixels that a screen shows in the colour.
    static double Shown(const std::vector<uint8_t>& screen, const std::vector<size_t>& ink, int colour) {
        if (ink.empty()) return 0;
        size_t n = 0;
        for (size_t at : ink) n += at < screen.size() && screen[at] == colour;
        return double(n) / double(ink.size());
    }
    static constexpr XRect kBox{6, 122, 116, 318};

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
        {191, 1, 1, {0, 2, 4, 5}, 3},        // won: "the convoy", "the raiders", statistics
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
    EXPECT_EQ(first, "Did the convoy get through?");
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
        {0, 0, "Guard the convoy until the", 0},
        {0, 1, "freighters jump out.", 0},
        {0, 2, "The raiders want the", 1},
        {0, 3, "\2medicine\1, not us.", 1},
        {0, 4, "Stay close to the freighters.", 1},
        {1, 6, "Heavies carry warheads:", 3},
        {1, 7, "\2kill them first\1.", 3},
        {1, 8, "Their pilots are young and", 3},
        {1, 16, "That is all we know.", 0},
        {1, 17, "Good hunting.", 0},
        {2, 0, "It holds back \2behind the", 0},
        {2, 1, "\2rocks and launches fighters\1", 0},
        {2, 2, "once the heavies are in.", 0},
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
    // Nine kills by the player's side (IFF 1) of as many types (two pages),
    // the losses by the hostile IFF 0 and 4 (one page), none captured; hits
    // without shots.
    for (size_t t = 0; t < 9; ++t) CraftKillCounters[t][1] = 1;
    CraftKillCounters[20][0] = 2;
    CraftKillCounters[20][4] = 1;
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

TEST_F(TalkTest, AClickedQuestionShowsItsAnswerPagesAndTheRowsTheirColours) {
    Goals(1, 1);
    record.palette = palette;
    std::array<std::string, BriefingAnswerCount> answers;
    tools::DemoConvoyAnswers(answers);
    // The rows: the four questions of the officer's briefing and the exit.
    std::vector<std::vector<uint8_t>> shots;
    XRect list{};
    OnProbe([&] {
        shots.push_back(Screen());
        list = GetTalkState().list->rect;
    });
    Script s = {{800, "mouse at 260 162"}};  // the pointer on the second row
    s = Then(s, Probe(1500));
    s = Then(s, Click(1600, 260, 152));       // the first row, "What are our orders?"
    s = Then(s, Probe(2500));
    s = Then(s, Click(2600, 260, 162));       // the second, twelve lines long
    s.emplace_back(3100, "mouse at 260 152");  // resting on the first row again
    s = Then(s, Probe(3600));
    s = Then(s, Click(3700, 200, 60));        // the box: its next page
    s = Then(s, Probe(4600));
    s = Then(s, Click(5000, 310, 190));       // the exit row
    EXPECT_EQ(RunScripted(RunTalkingHead, s, 182, 180), 180);
    ASSERT_EQ(shots.size(), 4u);
    char exitRow[64];
    ASSERT_TRUE(Runs([&] { CopyGameText(exitRow, sizeof exitRow, 144); }));
    ASSERT_EQ(list.bottom - list.top, 10 * 5 + 3) << "four questions and the exit row";

    // Before any click: the pointed row in the hover colour, the others in
    // the row colour, the box without an answer.
    const auto first = RowInk(list, 0, "What are our orders?", 28);
    const auto second = RowInk(list, 1, "Tell me about the raiders.", 28);
    EXPECT_EQ(Shown(shots[0], second, 28), 1.0) << "the pointed row";
    EXPECT_EQ(Shown(shots[0], RowInk(list, 0, "What are our orders?", 24), 24), 1.0);
    EXPECT_EQ(Shown(shots[0], RowInk(list, 4, exitRow, 24), 24), 1.0);
    const auto orders = PageInk(AnswerPage(answers[0], 0), 0, 1);
    EXPECT_LT(Shown(shots[0], orders, 9), 0.1) << "no answer yet";

    // The first answer in the box, its row hovered under the pointer.
    EXPECT_EQ(Shown(shots[1], orders, 9), 1.0) << "the answer and its footer";
    EXPECT_EQ(Shown(shots[1], first, 28), 1.0);
    // The second answer's first page; the pointer on the first row, the
    // selected row in its own colour.
    const auto raiders1 = PageInk(AnswerPage(answers[1], 0), 0, 2);
    EXPECT_EQ(Shown(shots[2], raiders1, 9), 1.0);
    EXPECT_EQ(Shown(shots[2], first, 28), 1.0);
    EXPECT_EQ(Shown(shots[2], RowInk(list, 1, "Tell me about the raiders.", 9), 9), 1.0) << "selected";
    // A click on the box turns to its second page.
    const auto raiders2 = PageInk(AnswerPage(answers[1], 1), 1, 2);
    EXPECT_LT(Shown(shots[2], Without(raiders2, raiders1), 9), 0.5);
    EXPECT_EQ(Shown(shots[3], raiders2, 9), 1.0);
}

TEST_F(TalkTest, TheDebriefsStatisticsPagesTurnOnTheScreen) {
    Goals(1, 1);
    record.palette = palette;
    CurrentPilotRecord.tourMissions[1] = 5;
    std::array<std::string, BriefingAnswerCount> answers;
    tools::DemoConvoyAnswers(answers);
    std::vector<std::vector<uint8_t>> shots;
    int16_t pages = 0;
    OnProbe([&] {
        if (shots.empty()) pages = GetTalkState().pageCount;
        shots.push_back(Screen());
    });
    Script s = Probe(1000);                 // the statistics' first page
    s = Then(s, Click(1100, 200, 60));      // the box: the second page
    s = Then(s, Probe(2000));
    s = Then(s, Click(2100, 260, 152));     // the first question's answer
    s = Then(s, Probe(3000));
    s = Then(s, Click(3100, 310, 190));     // the exit row
    EXPECT_EQ(RunScripted(RunTalkingHead, s, 191, 190), 190);
    ASSERT_EQ(shots.size(), 3u);
    const FlightStatistics& statistics = GetTalkStatistics();
    ASSERT_GE(statistics.pageCount, 2);
    EXPECT_EQ(pages, statistics.pageCount);
    const auto statsPage = [&](int16_t page) {
        std::vector<std::pair<std::string, bool>> lines;
        const StatsPage& p = statistics.pages[page];
        for (int16_t j = 0; j < p.count; ++j) lines.emplace_back(p.lines[j].text, p.lines[j].centred != 0);
        return PageInk(lines, page, statistics.pageCount);
    };
    const auto page1 = statsPage(0), page2 = statsPage(1);
    EXPECT_EQ(Shown(shots[0], page1, 9), 1.0);
    EXPECT_LT(Shown(shots[0], Without(page2, page1), 9), 0.5);
    EXPECT_EQ(Shown(shots[1], page2, 9), 1.0) << "the second page after a click";
    const auto fare = PageInk(AnswerPage(answers[10], 0), 0, 1);
    EXPECT_LT(Shown(shots[1], Without(fare, page2), 9), 0.5);
    EXPECT_EQ(Shown(shots[2], fare, 9), 1.0) << "a question's answer in place of the statistics";
}

// A closed answer leaves the answer box as it was before the answer opened:
// in a briefing, the box before the first question was clicked; in a
// debriefing, the box after the statistics were clicked through to their
// end. The answer is closed by a click inside the box (drawn in the pressed
// colour while the button is down); the pointer rests on the list, outside
// the box, at each look.
TEST_F(TalkTest, AClosedAnswerLeavesTheBoxAsItWasBeforeTheAnswerOpened) {
    Goals(1, 1);
    record.palette = palette;
    struct Row {
        const char* name;
        ScreenId current, previous;
        int16_t tourMissions;
        int boxClicksBefore;  // clicks on the box before the first look
    };
    for (const Row& row : {Row{"briefing", 182, 180, 4, 0}, Row{"debriefing", 191, 190, 5, 8}}) {
        SCOPED_TRACE(row.name);
        CurrentPilotRecord.tourMissions[1] = row.tourMissions;
        std::vector<std::vector<uint8_t>> shots;
        OnProbe([&] { shots.push_back(Screen()); });
        Script s;
        int at = 800;
        for (int k = 0; k < row.boxClicksBefore; ++k, at += 500) s = Then(s, Click(at, 200, 60));
        s.emplace_back(at, "mouse at 260 162");
        s = Then(s, Probe(at + 500));            // before the answer
        s = Then(s, Click(at + 600, 260, 152));  // the first question: a one-page answer
        s = Then(s, Probe(at + 1500));
        s = Then(s, Click(at + 1600, 200, 60));  // the box: closes the answer
        s.emplace_back(at + 2000, "mouse at 260 162");
        s = Then(s, Probe(at + 2500));
        s = Then(s, Click(at + 2600, 310, 190));  // the exit row
        EXPECT_EQ(RunScripted(RunTalkingHead, s, row.current, row.previous), row.previous);
        ASSERT_EQ(shots.size(), 3u);
        const auto differing = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
            int n = 0;
            for (int y = kBox.top; y < kBox.bottom; ++y)
                for (int x = kBox.left; x < kBox.right; ++x) n += a.at(size_t(y) * 320 + size_t(x)) != b.at(size_t(y) * 320 + size_t(x));
            return n;
        };
        EXPECT_GT(differing(shots[0], shots[1]), 300) << "the answer shown in the box";
        EXPECT_EQ(differing(shots[0], shots[2]), 0) << "the box after the answer closed, against before it opened";
    }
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

// Answer lines are shown as they stand, never wrapped: every line of the
// demo's answers fits the box in the screen's font.
TEST_F(TalkTest, EveryDemoAnswerLineFitsTheAnswerBox) {
    Goals(1, 1);
    record.palette = palette;
    std::array<std::string, BriefingAnswerCount> answers;
    tools::DemoConvoyAnswers(answers);
    int16_t boxWidth = 0;
    std::vector<std::string> tooWide;
    OnProbe([&] {
        const XRect box = GetTalkState().box->rect;
        boxWidth = static_cast<int16_t>(box.right - box.left);
        XFontSelect(0);
        for (const std::string& answer : answers) {
            std::string line;
            bool question = true;
            for (size_t i = 0; i <= answer.size(); ++i) {
                const char c = i < answer.size() ? answer[i] : '\n';
                if (c == '\n') {
                    if (!question && XFontStringWidth(line.c_str()) > boxWidth) tooWide.push_back(line);
                    question = false;
                    line.clear();
                } else if (c == 3) {
                    ++i;  // an expression code and its byte
                } else if (c != 1 && c != 2) {
                    line += c;
                }
            }
        }
    });
    EXPECT_EQ(RunScripted(RunTalkingHead, Then(Probe(500), Click(1000, 310, 190)), 182, 180), 180);
    ASSERT_GT(boxWidth, 0);
    EXPECT_TRUE(tooWide.empty()) << ::testing::PrintToString(tooWide);
}
