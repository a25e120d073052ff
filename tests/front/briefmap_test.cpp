// The briefing map player: its script engine, its drawing on small
// canvases, its reading of the mission file and the loadout.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/sound/cdvoice.h"
#include "lib/platform/xbm.h"
#include "lib/present/xactor.h"
#include "lib/present/xcel.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfont.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/qen.h"

namespace {

using Words = std::vector<int16_t>;

// A mission of four groups on a line along x, 512 map units apart, shown on
// the map, of IFF kinds 0, 1, 2 and 3, the first the player's (craft code 5,
// warhead 3, beam 1).
tools::QenMission FourGroups() {
    tools::QenMission m;
    for (int g = 0; g < 4; ++g) {
        FlightGroup group = tools::DemoFlightGroup(("G" + std::to_string(g)).c_str(), 5, 1, static_cast<uint8_t>(g));
        group.waypointX[kBriefingMapWaypoint] = static_cast<int16_t>(512 * g);
        group.waypointY[kBriefingMapWaypoint] = 0;
        group.waypointSet[kBriefingMapWaypoint] = 1;
        m.groups.push_back(group);
    }
    m.groups[0].playerPlace = 1;
    m.groups[0].warheadCode = 3;
    m.groups[0].beamCode = 1;
    m.briefing.tags[0] = "ALPHA";
    m.briefing.tags[1] = "TEN CHARS!";
    m.briefing.strings[0] = "Title";
    m.briefing.strings[1] = "Caption";
    m.briefing.strings[2] = "Second title";
    return m;
}

// The script's words (time, code, arguments ...) after the length.
void SetScript(tools::QenMission& m, int16_t length, const Words& words) {
    m.briefing.block = {};
    m.briefing.block[0] = length;
    m.briefing.block[3] = 2;
    for (size_t i = 0; i < words.size() && i + 5 < BriefingWordCount; ++i) m.briefing.block[i + 5] = words[i];
}

class BriefingMapTest : public fronttest::BriefingFixture {
protected:
    // The mission written as MISSION\TEST.QEN and made current, then read
    // by the player as the briefing room reads it.
    void Use(const tools::QenMission& m, tools::QenLayout layout = tools::QenLayout::Newer) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::QenEncode(m, layout, bytes, error)) << error;
        UseBytes(bytes);
    }
    void UseBytes(const std::vector<uint8_t>& bytes) {
        Put("MISSION/TEST.QEN", bytes);
        ASSERT_TRUE(Runs([&] {
            ASSERT_TRUE(SetMissionName("TEST"));
            ResetBriefingMap();
            read = ReadBriefingMission();
            RestartBriefingScript();
            SetBriefingLoadout();
        }));
    }
    std::string Text(int16_t n) {
        char text[BriefingStringSize];
        GetBriefingText(n, text, sizeof text);
        return text;
    }
    std::string Tag(int16_t n) {
        char text[BriefingTagSize];
        GetBriefingTag(n, text, sizeof text);
        return text;
    }
    void Step(int n = 1) {
        ASSERT_TRUE(Runs([&] {
            for (int i = 0; i < n; ++i) {
                AnimateBriefingView();
                TickBriefingScript();
            }
        }));
    }

    int16_t read = -1;
    const BriefingMapState& S = BriefingMap;
};

// ---------------------------------------------------------------- the script

// The demo mission's briefing: once the view has come to rest, every label
// lies whole inside the map, between the title bar and the caption bar of
// the mission map's window and inside the part of the map that the
// briefing room's wall screen shows, clear of the other groups' icons; and
// at no frame, moving or not, does a label show a pixel row under the
// mission map's title bar.
TEST_F(BriefingMapTest, TheDemoBriefingsLabelsLieInsideTheMapClearOfIcons) {
    Use(tools::DemoConvoyMission());
    // The mission map's window (13, 18 .. 307, 167 inset by one) and its
    // map area; the room's layout and the rectangle it warps.
    const XRect window{19, 14, 166, 306};
    const XRect windowMap{19 + kBriefingTitleBar, 14, 166 - kBriefingCaptionBar, 306};
    const XRect room{0, 0, kBriefingMapHeight, kBriefingMapWidth};
    const XRect roomMap{16, 32, 131, 260};
    std::vector<std::string> outside, underTitle, overIcons;
    std::vector<int16_t> seen;
    auto at = [](int16_t frame, const std::string& text, int16_t x, int16_t y) {
        return text + " at frame " + std::to_string(frame) + " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    };
    ASSERT_TRUE(Runs([&] {
        XFontSelect(1);
        for (int16_t frame = 0; frame < S.block.length; ++frame) {
            AnimateBriefingView();
            TickBriefingScript();
            const bool resting = fronttest::BriefingViewResting(S);
            for (const BriefingLabel& label : S.labels) {
                if (label.active == 0) continue;
                const std::string text = fronttest::BriefingLabelText(label);
                XRect size{};
                XFontStringRect(text.c_str(), &size);
                int16_t x = 0, y = 0;
                BriefingWorldToScreen(&window, label.x, label.y, &x, &y);
                const bool shown = x + size.right > window.left && x < window.right && y + size.bottom > window.top &&
                                   y < window.bottom;
                if (shown && y < windowMap.top) underTitle.push_back(at(frame, text, x, y));
                if (!resting) continue;
                for (const auto& [area, map] : {std::pair{window, windowMap}, std::pair{room, roomMap}}) {
                    BriefingWorldToScreen(&area, label.x, label.y, &x, &y);
                    if (x < map.left || y < map.top || x + size.right > map.right || y + size.bottom > map.bottom)
                        outside.push_back(at(frame, text, x, y));
                }
                // The icons of the other shown groups: a box of 9 x 9
                // pixels about each below scale 32, 15 x 15 from there.
                BriefingWorldToScreen(&window, label.x, label.y, &x, &y);
                const int16_t half = S.scaleX < 32 ? 4 : 7;
                for (int16_t g = 0; g < S.groupCount; ++g) {
                    const FlightGroup& group = S.groups[g];
                    if (group.waypointSet[kBriefingMapWaypoint] == 0 || text == group.name) continue;
                    int16_t gx = 0, gy = 0;
                    BriefingWorldToScreen(&window, group.waypointX[kBriefingMapWaypoint],
                                          group.waypointY[kBriefingMapWaypoint], &gx, &gy);
                    if (gx + half >= x && gx - half <= x + size.right && gy + half >= y && gy - half <= y + size.bottom)
                        overIcons.push_back(at(frame, text, x, y) + " over " + group.name);
                }
                if (std::find(seen.begin(), seen.end(), label.tag) == seen.end()) seen.push_back(label.tag);
            }
        }
    }));
    EXPECT_EQ(seen.size(), 8u) << "every label seen at rest";
    for (const auto* list : {&outside, &underTitle, &overIcons})
        EXPECT_TRUE(list->empty()) << list->front() << " and " << list->size() - 1 << " more";
}

TEST_F(BriefingMapTest, MovesAndZoomsAtTimeZeroAreAtOnceLaterOnesScroll) {
    tools::QenMission m = FourGroups();
    SetScript(m, 100, {0, 6, 1024, -512, 0, 7, 32, 32, 5, 6, 0, 0, 5, 7, 8, 8, 9999, 34});
    Use(m);
    EXPECT_EQ(S.centreX, 1024);
    EXPECT_EQ(S.centreY, -512);
    EXPECT_EQ(S.scaleX, 32);
    EXPECT_EQ(S.block.clock, 1);
    Step(5);  // frames 1..5: the events of frame 5 set targets
    EXPECT_EQ(S.targetX, 0);
    EXPECT_EQ(S.targetScaleX, 8);
    EXPECT_EQ(S.centreX, 1024) << "the view scrolls from the next frame on";
    EXPECT_EQ(S.scaleX, 32);
    Step();
    // Scale: 24 apart, step 8; centre: k = 256 / 24 + 1 = 11, 1024 / 11 >= 16: 44.
    EXPECT_EQ(S.scaleX, 24);
    EXPECT_EQ(S.centreX, 1024 - 44);
    EXPECT_EQ(S.centreY, -512 + 44);
    Step(60);
    EXPECT_EQ(S.scaleX, 8);
    EXPECT_EQ(S.centreX, 0);
}

TEST_F(BriefingMapTest, EventsTheClockHasPassedAreSkippedNeverRunLate) {
    tools::QenMission m = FourGroups();
    // Time 10 shows title 0; the event of time 5 after it is passed over.
    SetScript(m, 100, {10, 4, 0, 5, 4, 2, 20, 5, 1, 9999, 34});
    Use(m);
    Step(10);
    EXPECT_EQ(S.block.clock, 11);
    EXPECT_EQ(S.titleShown, 1);
    EXPECT_EQ(S.title, 0);
    Step(15);
    EXPECT_EQ(S.title, 0) << "title 2 never shows";
    EXPECT_EQ(S.captionShown, 1);
    // A seek behind the clock restarts, one ahead steps on.
    ASSERT_TRUE(Runs([] { EXPECT_EQ(SeekBriefingFrame(8, 1), 1); }));
    EXPECT_EQ(S.block.clock, 9);
    EXPECT_EQ(S.titleShown, 0);
    EXPECT_EQ(S.captionShown, 0);
    ASSERT_TRUE(Runs([] { EXPECT_EQ(SeekBriefingFrame(98, 1), 1); }));
    EXPECT_EQ(S.block.clock, 99);
    ASSERT_TRUE(Runs([] { EXPECT_EQ(SeekBriefingFrame(99, 1), 0) << "length - 1 is refused"; }));
    EXPECT_EQ(S.block.clock, 99);
}

TEST_F(BriefingMapTest, TheClockAtTheLengthRestartsQuietly) {
    tools::QenMission m = FourGroups();
    SetScript(m, 20, {0, 4, 0, 0, 6, 512, 0, 0, 9, 1, 0, 18, 0, 0, 0, 0, 10, 3, 10, 4, 2, 10, 6, 1024, 0, 10, 8, 10, 17,
                      9999, 34});
    Use(m);
    const BriefingMapState first = S;
    EXPECT_EQ(first.highlights[0].age, kBriefingQuietAge);
    EXPECT_EQ(first.labels[0].age, kBriefingQuietAge);
    Step(19);
    EXPECT_EQ(S.block.clock, 20);
    EXPECT_EQ(S.title, 2);
    EXPECT_EQ(S.highlights[0].active, 0);
    EXPECT_EQ(S.labels[0].active, 0);
    frontsoundtest::Engine::lines.clear();
    ASSERT_TRUE(Runs([] { TickBriefingScript(); }));
    EXPECT_EQ(S.block.clock, 1);
    EXPECT_EQ(S.title, first.title);
    EXPECT_EQ(S.titleShown, 1);
    EXPECT_EQ(S.centreX, 512);
    EXPECT_EQ(S.targetX, 512);
    EXPECT_EQ(S.highlights[0].active, 1);
    EXPECT_EQ(S.highlights[0].age, kBriefingQuietAge);
    EXPECT_EQ(S.labels[0].age, kBriefingQuietAge);
    EXPECT_TRUE(Played().empty()) << "a quiet step plays nothing";
}

TEST_F(BriefingMapTest, LiveStepsPlayTheHighlightAndTypingSounds) {
    tools::QenMission m = FourGroups();
    SetScript(m, 100, {1, 9, 0, 2, 10, 1, 3, 11, 2, 4, 18, 1, 0, 0, 0, 5, 19, 31, 0, 0, 0, 9999, 34});
    Use(m);
    struct Row {
        int16_t warped;
        int16_t volume;
    };
    for (const Row row : {Row{0, 70}, Row{1, 48}}) {
        SCOPED_TRACE(row.warped);
        BriefingMap.warped = row.warped;
        frontsoundtest::Engine::lines.clear();
        ASSERT_TRUE(Runs([] { EXPECT_EQ(SeekBriefingFrame(0, 1), 1); }));
        Step(5);
        EXPECT_EQ(S.highlights[0].age, 4) << "started at 0 in a live step, aged from the next frame";
        EXPECT_EQ(S.labels[0].age, 1);
        EXPECT_EQ(S.labels[1].active, 1) << "an empty tag";
        const std::vector<std::string> played = Played();
        const std::vector<std::string> expected = {FrontEffectNames[14], FrontEffectNames[13], FrontEffectNames[13],
                                                   FrontEffectNames[17]};
        EXPECT_EQ(played, expected) << "the hostile IFF 0 (kind 1) plays 14; an empty tag nothing";
        std::string volumes;
        for (const std::string& line : SoundLines()) volumes += line + "\n";
        const std::string highlight = FrontEffectNames[13], typing = FrontEffectNames[17];
        EXPECT_NE(volumes.find("SetParam(" + highlight + ",0x600," + std::to_string(row.volume) + ")"),
                  std::string::npos)
            << volumes;
        EXPECT_EQ(volumes.find("SetParam(" + typing + ",0x600"), std::string::npos) << "at its own volume";
        EXPECT_NE(volumes.find("FadeParam(" + typing + ",0x600,0,40)"), std::string::npos)
            << "faded over 4 x the tag's 10 characters\n"
            << volumes;
    }
}

TEST_F(BriefingMapTest, SkipStopsAtPageMarksMovesZoomsAndNewTitles) {
    tools::QenMission m = FourGroups();
    SetScript(m, 200,
              {0, 4, 0, 10, 9, 0, 20, 1, 25, 9, 1, 30, 6, 512, 0, 40, 7, 32, 32, 50, 3, 60, 4, 2, 70, 8, 9999, 34});
    Use(m);
    std::vector<int> stops;
    ASSERT_TRUE(Runs([&] {
        for (int i = 0; i < 6; ++i) {
            SkipToNextBriefingStop();
            stops.push_back(BriefingMap.block.clock);
        }
    }));
    // Each stop is followed by one live step (a page mark or a new title)
    // or a live seek through the next event: title 0 of frame 0, the page
    // mark at 20, the move at 30 (then the zoom at 40 runs live), the zoom
    // (then the clear at 50), title 2 at 60; past the last stop the script
    // restarts.
    EXPECT_EQ(stops, (std::vector<int>{2, 22, 41, 51, 62, 1}));
    ASSERT_TRUE(Runs([] {
        SeekBriefingFrame(45, 1);
        SkipToNextBriefingStop();
    }));
    EXPECT_EQ(S.title, 2);
    EXPECT_EQ(S.titleShown, 1);
}

TEST_F(BriefingMapTest, DamagedScriptsEndAndBadArgumentsDoNothing) {
    tools::QenMission m = FourGroups();
    // No end code: the words run out. Text 40, tag 33 and group 7 are not
    // read; a highlight of group 3 is; caption 31 (empty) shows.
    Words words = {0, 4, 40, 0, 18, 33, 0, 0, 0, 0, 12, 7, 0, 5, 31, 1, 9, 3};
    while (words.size() < kBriefingEventWords) words.insert(words.end(), {2, 2, 0});
    words.resize(kBriefingEventWords);
    words[kBriefingEventWords - 1] = 18;  // a label event cut off by the end of the words
    SetScript(m, 500, words);
    Use(m);
    EXPECT_EQ(S.titleShown, 0);
    EXPECT_EQ(S.labels[0].active, 0);
    EXPECT_EQ(S.highlights[3].active, 0);
    EXPECT_EQ(S.captionShown, 1);
    EXPECT_EQ(CdVoice.lineNumber, 31) << "a caption sets the voice line";
    Step(2);
    EXPECT_EQ(S.highlights[0].group, 3);
    Step(600);
    ASSERT_TRUE(Runs([] {
        SkipToNextBriefingStop();
        SeekBriefingFrame(490, 0);
    }));
    EXPECT_LE(S.block.position, kBriefingEventWords);
    // Zooms to scales of 0 and below: the view still moves, by its least step.
    for (int16_t scale : {0, -256, -100}) {
        SCOPED_TRACE(scale);
        SetScript(m, 100, {0, 6, 100, 0, 0, 7, scale, scale, 1, 6, 0, 0, 9999, 34});
        Use(m);
        Step(3);
        EXPECT_EQ(S.scaleX, scale);
        EXPECT_LT(S.centreX, 100);
    }
}

// ---------------------------------------------------------------- the reader

TEST_F(BriefingMapTest, ReadsTheMissionAndRefusedFilesLeaveTheDefaults) {
    Use(FourGroups());
    EXPECT_EQ(read, 1);
    EXPECT_EQ(GetBriefingGroupCount(), 4);
    EXPECT_EQ(Text(1), "Caption");
    EXPECT_EQ(Tag(1), "TEN CHARS!");
    EXPECT_EQ(Career.playerCraft, 0);

    tools::QenMission m = FourGroups();
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(tools::QenEncode(m, tools::QenLayout::Newer, good, error));
    struct Row {
        const char* what;
        size_t at;  // a 16-bit word patched
        int16_t value;
    };
    const Row rows[] = {
        {"49 groups", 2, 49},
        {"a negative group count", 2, -1},
        {"17 messages", 4, 17},
        {"5 goals", 6, 5},
        {"cut short", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = good;
        if (row.at == 0) {
            bytes.resize(bytes.size() / 2);
        } else {
            tools::SetU16(bytes, row.at, static_cast<uint16_t>(row.value));
        }
        machine->clearStdout();
        UseBytes(bytes);
        EXPECT_EQ(read, 0);
        EXPECT_EQ(GetBriefingGroupCount(), 1) << "one empty group";
        EXPECT_EQ(S.block.length, kBriefingDefaultLength);
        EXPECT_EQ(Text(1), "");
        EXPECT_EQ(GetWarheadChoice(), 0);
        EXPECT_EQ(GetBeamChoice(), 0);
    }
    // No file at all: the defaults too.
    ASSERT_TRUE(Runs([&] {
        ASSERT_TRUE(SetMissionName("NOSUCH"));
        ResetBriefingMap();
        EXPECT_EQ(ReadBriefingMission(), 0);
    }));
    EXPECT_EQ(GetBriefingGroupCount(), 1);
}

TEST_F(BriefingMapTest, ReadsTheOlderLayoutWithoutAnswers) {
    ASSERT_TRUE(Runs([&] {
        ASSERT_TRUE(SetMissionName("OLDSTYLE"));
        BriefingBlock* block = LoadBriefingForTalk();
        ASSERT_NE(block, nullptr);
        EXPECT_GT(block->length, 0);
    }));
    EXPECT_GE(GetBriefingGroupCount(), 1);
    char answer[BriefingAnswerSize];
    for (int16_t n = 0; n < static_cast<int16_t>(BriefingAnswerCount); ++n) {
        GetTalkAnswerText(n, answer, sizeof answer);
        EXPECT_STREQ(answer, "") << n;
    }
    ASSERT_TRUE(Runs([] { FreeBriefingTexts(); }));
    EXPECT_EQ(Text(0), "") << "freed";
}

TEST_F(BriefingMapTest, FriendlyKindsFollowTheNameSlots) {
    tools::QenMission m = FourGroups();
    tools::QenSetText(m.header.sideNames[0], "1Allies");  // kind 2
    tools::QenSetText(m.header.sideNames[1], "Pirates");  // kind 3
    tools::QenSetText(m.header.sideNames[2], "Raiders");  // kind 4
    tools::QenSetText(m.header.sideNames[3], "1Guild");   // kind 5
    Use(m);
    const int16_t expected[8] = {1, 0, 1, 0, 1, 1, 0, 0};
    for (int16_t kind = 0; kind < 8; ++kind) EXPECT_EQ(IsFriendlyIff(kind), expected[kind]) << kind;
    for (auto& name : m.header.sideNames) tools::QenSetText(name, "");
    Use(m);
    const int16_t unnamed[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    for (int16_t kind = 0; kind < 8; ++kind) EXPECT_EQ(IsFriendlyIff(kind), unnamed[kind]) << kind;
}

// The player flies IFF 1; IFF 0, IFF 4 and the sides named "1..." are
// hostile to him. The pages count his side and draw it as kind 0.
TEST_F(BriefingMapTest, ThePlayersSideIsTheFlightsIff1AndItsFriends) {
    struct Row {
        const char* names[4];  // kinds 2..5
        int16_t playerSide[8];
    };
    const Row rows[] = {
        {{"1Allies", "Pirates", "Raiders", "1Guild"}, {0, 1, 0, 1, 0, 0, 0, 0}},
        {{"", "", "", ""}, {0, 1, 1, 1, 0, 1, 0, 0}},
        {{"Traders", "Guards", "Smugglers", "1Pirates"}, {0, 1, 1, 1, 0, 0, 0, 0}},  // the demo battle
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.names[3]);
        tools::QenMission m = FourGroups();
        for (int k = 0; k < 4; ++k) tools::QenSetText(m.header.sideNames[k], row.names[k]);
        Use(m);
        for (int16_t iff = -1; iff < 8; ++iff)
            EXPECT_EQ(IsPlayerSideIff(iff), iff < 0 ? 0 : row.playerSide[iff]) << iff;
    }
    const uint8_t kinds[8] = {1, 0, 2, 3, 4, 5, 6, 7};
    for (uint8_t iff = 0; iff < 8; ++iff) EXPECT_EQ(SideKind(iff), kinds[iff]) << int(iff);
}

// ---------------------------------------------------------------- the loadout

TEST_F(BriefingMapTest, TheLoadoutComesFromThePlayersGroupAndWraps) {
    struct Row {
        uint8_t warhead, beam;
        uint8_t tour;
        int16_t warheadMax;
    };
    const Row rows[] = {{7, 2, 2, 7}, {5, 0, 2, 6}, {3, 1, 2, 4}, {3, 1, 4, 6}, {0, 0, 0, 4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.warhead) + " in tour " + std::to_string(row.tour));
        tools::QenMission m = FourGroups();
        m.groups[0].warheadCode = row.warhead;
        m.groups[0].beamCode = row.beam;
        CurrentPilotRecord.currentTour = row.tour;
        Use(m);
        EXPECT_EQ(GetWarheadChoice(), row.warhead);
        EXPECT_EQ(GetBeamChoice(), row.beam);
        EXPECT_EQ(S.warheadMax, row.warheadMax);
        EXPECT_EQ(S.beamMax, row.beam);
    }
    // Tour 2 with warhead 3 (maximum 4), beam 2: next and previous wrap.
    tools::QenMission m = FourGroups();
    m.groups[0].beamCode = 2;
    CurrentPilotRecord.currentTour = 2;
    Use(m);
    std::vector<int> steps;
    ASSERT_TRUE(Runs([&] {
        NextWarheadChoice();
        steps.push_back(GetWarheadChoice());
        NextWarheadChoice();
        steps.push_back(GetWarheadChoice());
        PrevWarheadChoice();
        steps.push_back(GetWarheadChoice());
        PrevWarheadChoice();
        steps.push_back(GetBeamChoice());
        NextBeamChoice();
        steps.push_back(GetBeamChoice());
        PrevBeamChoice();
        PrevBeamChoice();
        steps.push_back(GetBeamChoice());
    }));
    EXPECT_EQ(steps, (std::vector<int>{4, 1, 4, 2, 1, 1}));
    EXPECT_EQ(Loadout.warheadChoice, 3) << "the flight's own bytes";
    // No player's group: choices 0, the maxima kept.
    m.groups[0].playerPlace = 0;
    Use(m);
    EXPECT_EQ(GetWarheadChoice(), 0);
    EXPECT_EQ(S.warheadMax, 4);
    EXPECT_EQ(S.beamMax, 2);
}

// ---------------------------------------------------------------- the view and drawing

// Drawing on a small canvas of 64 x 48 (or the map's 292 x 147), filled
// with colour 0 first.
class BriefingDrawTest : public BriefingMapTest {
protected:
    void Canvas(int16_t width, int16_t height) {
        ASSERT_TRUE(Runs([&] {
            ASSERT_EQ(XBmCreate(&bitmap, width, height), 1);
        }));
        w = width;
        h = height;
    }
    void TearDown() override {
        if (bitmap.data != 0) {
            EXPECT_TRUE(Runs([&] { XBmFree(&bitmap); }));
        }
        BriefingMapTest::TearDown();
    }
    // Runs body with the canvas current, clipped to the whole of it, after
    // clearing it to 0.
    void Draw(const std::function<void()>& body) {
        ASSERT_TRUE(Runs([&] {
            uint8_t* p = XBmLock(&bitmap);
            std::memset(p, 0, size_t(w) * size_t(h));
            XBmUnlock(&bitmap);
            XCanvasPush(&bitmap);
            const XRect all = Whole();
            XCanvasSetClip(&all);
            body();
            XCanvasPop();
        }));
    }
    XRect Whole() const { return XRect{0, 0, h, w}; }
    uint8_t At(int x, int y) {
        uint8_t v = 0;
        EXPECT_TRUE(Runs([&] {
            v = XBmLock(&bitmap)[y * w + x];
            XBmUnlock(&bitmap);
        }));
        return v;
    }
    // The columns of row y (or rows of column x) in colour c.
    std::vector<int> ColumnsIn(int y, uint8_t c) {
        std::vector<int> xs;
        for (int x = 0; x < w; ++x)
            if (At(x, y) == c) xs.push_back(x);
        return xs;
    }
    int Count(uint8_t c) {
        int n = 0;
        EXPECT_TRUE(Runs([&] {
            const uint8_t* p = XBmLock(&bitmap);
            n = static_cast<int>(std::count(p, p + size_t(w) * size_t(h), c));
            XBmUnlock(&bitmap);
        }));
        return n;
    }

    XBitmap bitmap{};
    int16_t w = 0, h = 0;
};

TEST_F(BriefingDrawTest, WorldToScreenRoundsTowardZeroAndPickingPrefersTheEarlierGroup) {
    Use(FourGroups());
    BriefingMap.centreX = 0;
    BriefingMap.centreY = 0;
    BriefingMap.scaleX = BriefingMap.scaleY = 16;
    const XRect r{0, 0, 147, 292};  // centre (146, 73)
    struct Row {
        int16_t mapX, mapY, x, y;
    };
    // (m x 16) / 256: -17 gives -1.06 -> -1; 17 gives 1; -15 gives 0.
    const Row rows[] = {{0, 0, 146, 73}, {-17, 17, 145, 74}, {-15, 15, 146, 73}, {-256, 512, 130, 105}};
    for (const Row& row : rows) {
        int16_t x = 0, y = 0;
        BriefingWorldToScreen(&r, row.mapX, row.mapY, &x, &y);
        EXPECT_EQ(x, row.x) << row.mapX;
        EXPECT_EQ(y, row.y) << row.mapY;
    }
    // Groups at x 146, 178, 210, 242: halfway between 0 and 1 the first wins.
    EXPECT_EQ(PickBriefingGroup(&r, 162, 73), 0);
    EXPECT_EQ(PickBriefingGroup(&r, 170, 80), 1);
    EXPECT_EQ(PickBriefingGroup(&r, 250, 70), 3);
    BriefingMap.groups[3].waypointSet[kBriefingMapWaypoint] = 0;
    EXPECT_EQ(PickBriefingGroup(&r, 250, 70), 2) << "a hidden group is not picked";
    EXPECT_EQ(PickBriefingGroup(&r, 2000, 10), -1) << "999 pixels and more";
}

TEST_F(BriefingDrawTest, GridLinesByScale) {
    Use(FourGroups());
    Canvas(64, 48);
    const XRect area = Whole();
    struct Row {
        int16_t scale;
        int16_t warped;
        std::vector<int> minor;  // columns of row 20 in colour 232 (the frame at 0 and 63)
        std::vector<int> major;  // in colour 234
    };
    // Centre 0 at column 32; lines every scale pixels: index 0 at 32.
    const Row rows[] = {
        {8, 0, {63}, {0, 32}},                 // every fourth line only: -4 at 0
        {16, 0, {0, 63}, {32}},                // index -2 at 0 over the frame
        {32, 0, {0, 63}, {32}},                // index 1 at 64: outside; -1 at 0
        {4, 0, {63}, {0, 16, 32, 48}},         // major lines 16 pixels apart
        {16, 1, {0, 1, 63}, {31, 32, 33}},     // warped: 3 pixels wide
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.scale) + (row.warped != 0 ? " warped" : ""));
        BriefingMap.warped = row.warped;
        BriefingMap.scaleX = BriefingMap.scaleY = row.scale;
        BriefingMap.centreX = BriefingMap.centreY = 0;
        Draw([&] { DrawBriefingGrid(&area, &area); });
        EXPECT_EQ(ColumnsIn(20, 232), row.minor);
        EXPECT_EQ(ColumnsIn(20, 234), row.major);
    }
    // Scale 16 with the centre moved: the index-2 line shows.
    BriefingMap.warped = 0;
    BriefingMap.scaleX = BriefingMap.scaleY = 16;
    BriefingMap.centreX = 256;  // index 0 at 32 - 16 = 16, index 2 at 48
    Draw([&] { DrawBriefingGrid(&area, &area); });
    EXPECT_EQ(ColumnsIn(20, 232), (std::vector<int>{0, 48, 63}));
    EXPECT_EQ(ColumnsIn(20, 234), (std::vector<int>{16}));
    BriefingMap.scaleX = BriefingMap.scaleY = 32;
    BriefingMap.centreX = 0;
    BriefingMap.centreY = 256;  // rows: index 0 at 24 - 32 (outside), 1 at 24
    Draw([&] { DrawBriefingGrid(&area, &area); });
    EXPECT_EQ(At(10, 24), 232) << "odd lines at scale 32";
}

TEST_F(BriefingDrawTest, TypedLabelsRevealTwoCharactersAFrameAndSettle) {
    Use(FourGroups());
    Canvas(120, 16);
    // Ramp 1: colours 232..239. "TEN CHARS!" has 10 characters.
    struct Row {
        int16_t age;
        std::vector<int> colours;  // the colours that show, the cursor's 239 among them
    };
    // Age a reveals n = 2a characters: the cut drawn from base + 6 - 2 min(n, 3)
    // and shorter cuts one colour higher over it (the blank after "TEN"
    // shows nothing); then 239, 238 (n = length + 3 never comes), 237, 236.
    const Row rows[] = {
        {0, {239}},
        {1, {234, 235, 239}},
        {4, {232, 233, 234, 235, 237, 238, 239}},
        {5, {232, 233, 234, 235, 236, 237, 238}},
        {6, {239}},
        {7, {237}},
        {8, {236}},
        {30, {236}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.age);
        Draw([&] { DrawTypedText("TEN CHARS!", 1, 2, 2, row.age, 1); });
        std::vector<int> seen;
        for (int c = 1; c < 256; ++c)
            if (Count(static_cast<uint8_t>(c)) > 0) seen.push_back(c);
        EXPECT_EQ(seen, row.colours);
    }
    // The cursor block follows the revealed text by 2 pixels, 6 wide.
    int16_t width = 0;
    ASSERT_TRUE(Runs([&] {
        XFontSelect(1);
        width = static_cast<int16_t>(XFontStringWidth("TE"));
    }));
    Draw([&] { DrawTypedText("TEN CHARS!", 1, 2, 2, 1, 1); });
    EXPECT_EQ(ColumnsIn(4, 239).front(), 2 + width + 2);
    EXPECT_EQ(ColumnsIn(4, 239).size(), 6u);
}

TEST_F(BriefingDrawTest, TitleTextWrapsBreaksCentresAndCarriesHighlights) {
    Use(FourGroups());
    Canvas(120, 60);
    int16_t wordWidth = 0;
    ASSERT_TRUE(Runs([&] {
        XFontSelect(0);
        wordWidth = static_cast<int16_t>(XFontStringWidth("WWWW WWWW"));
    }));
    // Two words fit a line, three reach its width.
    ASSERT_LT(wordWidth + 4, 120);
    const XRect r{0, 0, 60, static_cast<int16_t>(wordWidth + 4)};
    // Rows of text start at 2, 12, 22 ...: which 10-pixel lines hold colour c.
    auto lines = [&](uint8_t c) {
        std::vector<int> found;
        for (int line = 0; line < 6; ++line) {
            bool any = false;
            for (int y = line * 10; y < line * 10 + 10 && !any; ++y)
                for (int x = 0; x < w && !any; ++x) any = At(x, y) == c;
            if (any) found.push_back(line);
        }
        return found;
    };
    Draw([&] { DrawBriefingTitleText(&r, "WWWW WWWW WWWW WWWW WWWW$>MID"); });
    EXPECT_EQ(lines(31), (std::vector<int>{0, 1, 2})) << "wrapped at blanks";
    EXPECT_EQ(lines(14), (std::vector<int>{3})) << "\"$\" breaks, \">\" centres in colour 14";
    // The centred line: its ink is about the middle.
    int left = w, right = -1;
    for (int y = 30; y < 40; ++y)
        for (int x = 0; x < w; ++x)
            if (At(x, y) == 14) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR((left + right) / 2.0, (wordWidth + 4) / 2.0, 3);
    EXPECT_EQ(At(2, 32) == 31, false);
    // A highlight open at a break goes on in the font's alternate colour.
    uint8_t alternate = 0;
    ASSERT_TRUE(Runs([&] { alternate = static_cast<uint8_t>(XFontGetAltColour(0)); }));
    Draw([&] { DrawBriefingTitleText(&r, "[WWWW WWWW WWWW] WWWW"); });
    std::vector<int> lit = lines(alternate);
    EXPECT_EQ(lit, (std::vector<int>{0, 1}));
    EXPECT_EQ(lines(31), (std::vector<int>{1})) << "the line's words after the highlight";
    Draw([&] { DrawBriefingTitleText(&r, "$$A"); });
    EXPECT_EQ(lines(31), (std::vector<int>{2}));
}

// Icons, highlights and tags of the demo's PLAYER.PQD, loaded as the
// windowed player loads them.
TEST_F(BriefingDrawTest, IconsAndTagsBySideAndAge) {
    tools::QenMission m = FourGroups();
    for (FlightGroup& g : m.groups) g.waypointX[kBriefingMapWaypoint] = static_cast<int16_t>(g.waypointX[kBriefingMapWaypoint] / 4);
    SetScript(m, 100, {9999, 34});
    Put("MISSION/TEST.QEN", {});
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::QenEncode(m, tools::QenLayout::Newer, bytes, error));
    Put("MISSION/TEST.QEN", bytes);
    XInputNode* node = nullptr;
    ASSERT_TRUE(Runs([&] {
        ASSERT_TRUE(SetMissionName("TEST"));
        const XRect r{0, 0, 149, 294};
        node = XInputCreateNode(nullptr, &r, 0, 0);
        ASSERT_EQ(RunBriefingMap(node, nullptr), 1);
    }));
    ASSERT_NE(S.icons[0], nullptr);
    Canvas(kBriefingMapWidth, kBriefingMapHeight);
    const XRect area = Whole();
    // Groups at x 146, 154, 162, 170 (scale 16: 128 map units 8 pixels).
    struct Row {
        int16_t scale;
        bool small;
    };
    for (const Row row : {Row{16, true}, Row{32, false}}) {
        BriefingMap.scaleX = BriefingMap.scaleY = row.scale;
        Draw([&] { DrawBriefingIcons(&area); });
        int16_t width = 0;
        ASSERT_TRUE(Runs([&] {
            const int16_t cel = static_cast<int16_t>(4 + (row.small ? 88 : 0));
            XCelImage image{};
            XCelLock lock(XActorGetCelAt(S.icons[0], cel));
            image = lock.header();
            width = static_cast<int16_t>(image.right - image.left + 1);
        }));
        EXPECT_EQ(width <= 7, row.small) << "the small set below scale 32";
    }
    // Each IFF kind's set: group g drawn alone, its colours those of set g.
    BriefingMap.scaleX = BriefingMap.scaleY = 32;
    std::vector<std::vector<int>> inks;
    for (int16_t g = 0; g < 4; ++g) {
        for (int16_t k = 0; k < 4; ++k) BriefingMap.groups[k].waypointSet[kBriefingMapWaypoint] = k == g ? 1 : 0;
        Draw([&] { DrawBriefingIcons(&area); });
        std::vector<int> colours;
        for (int c = 1; c < 256; ++c)
            if (Count(static_cast<uint8_t>(c)) > 0) colours.push_back(c);
        inks.push_back(colours);
    }
    EXPECT_NE(inks[0], inks[1]);
    EXPECT_NE(inks[1], inks[2]);
    EXPECT_NE(inks[2], inks[3]);
    // A group whose craft code gives no cel: nothing drawn.
    BriefingMap.groups[0].waypointSet[kBriefingMapWaypoint] = 1;
    BriefingMap.groups[0].craftCode = 0;
    for (int16_t k = 1; k < 4; ++k) BriefingMap.groups[k].waypointSet[kBriefingMapWaypoint] = 0;
    Draw([&] { DrawBriefingIcons(&area); });
    EXPECT_EQ(Count(0), kBriefingMapWidth * kBriefingMapHeight);
    BriefingMap.groups[0].craftCode = 5;

    // Tags by age band, group 0 (the player's IFF 1: base 224) at (146, 73).
    BriefingMap.groups[0].iff = 1;
    struct Band {
        int16_t age;
        std::vector<uint8_t> colours;  // colours that must show
        std::vector<uint8_t> absent;
    };
    const Band bands[] = {
        {0, {231}, {224 + 2, 224 + 6}},             // one ring at 16 in base + 7
        {3, {225, 227, 229, 231}, {}},              // four rings from base + 1
        {5, {225, 227, 229, 231}, {226}},           // four rings, no box
        {8, {225, 231}, {}},                        // the box shrunk by 3 under four rings
        {12, {226, 230}, {231}},                    // the grown box
    };
    for (const Band& band : bands) {
        SCOPED_TRACE(band.age);
        BriefingMap.highlights[0] = BriefingHighlight{1, 0, band.age};
        Draw([&] { DrawGroupTag(0, &area); });
        for (uint8_t c : band.colours) EXPECT_GT(Count(c), 0) << int(c);
        for (uint8_t c : band.absent) EXPECT_EQ(Count(c), 0) << int(c);
    }
    BriefingMap.highlights[0] = BriefingHighlight{1, 0, 12};
    Draw([&] { DrawGroupTag(0, &area); });
    EXPECT_EQ(At(146 - 6, 73), 230) << "the frame of the box grown by 2";
    EXPECT_EQ(At(146 - 5, 73), 226);
    // The tag colours by IFF: the hostile 0 red, the player's 1 green.
    BriefingMap.groups[0].iff = 0;
    const uint8_t bases[4] = {232, 224, 248, 240};
    for (int16_t g = 0; g < 4; ++g) {
        BriefingMap.highlights[0] = BriefingHighlight{1, g, 12};
        BriefingMap.groups[g].waypointSet[kBriefingMapWaypoint] = 1;
        Draw([&] { DrawGroupTag(0, &area); });
        EXPECT_GT(Count(static_cast<uint8_t>(bases[g] + 6)), 0) << g;
    }
    ASSERT_TRUE(Runs([&] {
        EndBriefingMap();
        XActorFreeChain(XActorFirst());
        XInputDestroyTree(node);
    }));
}

}  // namespace
