// The tour desk: the rocker's frames and the tour steps it makes over the
// selection rules, where the right door leads (the briefing, the new tour's
// scene after browsing, a complete tour's scenes), the reveal drawn phase
// by phase over a known glass with the red shade table, a tour with an
// empty panel rectangle, and the missing desk file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/flight/pilot.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/shade.h"
#include "game/front/tourdesk.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/cel.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_tourdesk.h"
#include "tools/lib/demoart.h"

namespace {

constexpr int kW = 320;
constexpr uint8_t kPictureColour = 200;

class TourDeskTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        tools::DemoWriteTourDesk(tree);
        Tours({TourOpen, TourOpen, TourNone}, {2, 4, 0}, 1);
    }

    // The statuses and missions done of tours 0..2 and the current tour.
    static void Tours(std::vector<uint8_t> status, std::vector<uint8_t> done, uint8_t current) {
        for (size_t t = 0; t < status.size(); ++t) {
            CurrentPilotRecord.tourStatus[t] = status[t];
            CurrentPilotRecord.tourMissions[t] = done[t];
        }
        CurrentPilotRecord.currentTour = current;
    }

    ScreenId Desk(const Script& script) { return RunScripted(RunTourDesk, script, kTourDeskScreen, 110); }

    static std::pair<int, int> At(int16_t id) {
        const XRect r = TourDeskHotSpotRect(id);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static Script ClickOn(int ms, int16_t id) { return Click(ms, At(id).first, At(id).second); }

    // `look` called at each "capture probe" of the script.
    void OnProbe(std::function<void()> look) {
        machine->onScriptEvent = [look](const pc::ScriptEvent& e) {
            if (e.text == "probe") look();
        };
    }
    static Script Probe(int ms) { return {{ms, "capture probe"}}; }

    static int16_t RockerFrame() {
        int16_t index = 0, fraction = 0;
        XActorGetFrame(GetTourDeskView().rocker, &index, &fraction);
        return index;
    }
    static int Count(const std::vector<std::string>& names, int16_t effect) {
        int n = 0;
        for (const std::string& name : names) n += name == FrontEffectNames[effect];
        return n;
    }

    // BATTLE2.PQD with tour 2's text (its panel rectangle replaced) and a
    // picture of one colour, 112 x 56 with its origin at (8, 4).
    void SolidTourPicture(const std::string& rectangle) {
        std::vector<tools::TextGroup> text = tools::DemoBattleText(2);
        text[kBattlePictureGroup][2] = rectangle;
        tools::PqdContainer c;
        tools::PqdAdd(c, "TEXT", "battle2", tools::TextBytes(text));
        tools::CelPicture p = tools::CelBlank(112, 56, 8, 4);
        std::fill(p.pixels.begin(), p.pixels.end(), kPictureColour);
        tools::PqdAdd(c, "DELT", text[kBattlePictureGroup][0],
                      tools::DeltBytes(p, tools::CelOptions{-1, tools::CelPacking::Smaller}));
        tools::DemoWritePqd(tree, tree.install / "RESOURCE" / "BATTLE2.PQD", c, tools::PqdForm::Directory, "");
        ASSERT_TRUE(Runs([] {
            FreeCraftTexts();
            LoadCraftTexts();
        }));
    }

    // TOURDESK.PQD whose reveal glass is the pattern Glass(x, y).
    void PatternGlass() {
        tools::PqdContainer pqd = tools::DemoTourDeskPqd();
        tools::CelPicture glass = tools::CelBlank(184, 75);
        for (int y = 0; y < 75; ++y)
            for (int x = 0; x < 184; ++x) tools::CelPut(glass, x, y, Glass(72 + x, 45 + y));
        for (tools::PqdResource& r : pqd.resources)
            if (r.type == "DELT" && r.name == "todglass")
                r.data = tools::DeltBytes(glass, tools::CelOptions{-1, tools::CelPacking::Smaller});
        tools::DemoWritePqd(tree, tree.install / "RESOURCE" / "TOURDESK.PQD", pqd, tools::PqdForm::Directory, "");
    }
    static uint8_t Glass(int x, int y) { return static_cast<uint8_t>(32 + (x * 3 + y * 5) % 160); }

    // The screens of the reveal at the counts asked for: what the screen
    // shows at the probe of frame c + 1 is the frame of count c.
    std::map<int32_t, std::vector<uint8_t>> Reveal(const std::set<int32_t>& counts, const uint8_t** table) {
        std::map<int32_t, std::vector<uint8_t>> shown;
        const int32_t last = *counts.rbegin() + 1;
        ProbeEachFrame([&](int32_t frame) {
            if (frame >= 1 && counts.count(frame - 1) != 0) shown[frame - 1] = Screen();
            if (frame == last) XLibSetResult(1);
        });
        EXPECT_EQ(Desk({}), 1);
        *table = ShadeTable();
        return shown;
    }
};

TEST_F(TourDeskTest, TheRockerStepsThroughTheToursItMayBrowse) {
    // Tour 0 is being repeated: the steps pass it by; tours 3.. have no
    // text. From tour 1: next gives 2, next again 1 (round past 0), and
    // previous 2.
    Tours({TourRepeat, TourOpen, TourNone}, {2, 4, 0}, 1);
    struct Seen {
        int16_t rocker, tour;
        int32_t counter;
        bool picture;
    };
    std::vector<Seen> seen;
    OnProbe([&] {
        seen.push_back({RockerFrame(), GetCurrentTour(), GetTourDeskView().counter, GetTourDeskView().pictureLoaded});
    });
    const auto next = At(kTourDeskNextTour), previous = At(kTourDeskPreviousTour);
    Script s = {{300, "capture probe"}, {400, "mouse at " + std::to_string(next.first) + " " + std::to_string(next.second)}};
    for (int k = 0; k < 2; ++k) {
        const int t = 600 + 800 * k;
        s = Then(s, {{t, "mouse down 1"}, {t + 200, "capture probe"}, {t + 300, "mouse up 1"}, {t + 500, "capture probe"}});
    }
    s = Then(s, {{2200, "mouse at " + std::to_string(previous.first) + " " + std::to_string(previous.second)},
                 {2400, "mouse down 1"},
                 {2600, "capture probe"},
                 {2700, "mouse up 1"},
                 {2900, "capture probe"}});
    s = Then(s, ClickOn(3200, kTourDeskLeftDoor));
    frontsoundtest::Engine::lines.clear();
    EXPECT_EQ(Desk(s), 110);
    ASSERT_EQ(seen.size(), 7u);
    const Seen expected[7] = {
        {kRockerRest, 1, 0, true},  {kRockerNext, 1, 0, true},     {kRockerRest, 2, 0, true},
        {kRockerNext, 2, 0, true},  {kRockerRest, 1, 0, true},     {kRockerPrevious, 1, 0, true},
        {kRockerRest, 2, 0, true},
    };
    for (size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE("probe " + std::to_string(k));
        EXPECT_EQ(seen[k].rocker, expected[k].rocker);
        EXPECT_EQ(seen[k].tour, expected[k].tour);
        EXPECT_EQ(seen[k].picture, expected[k].picture);
    }
    // A step restarts the reveal: some frames after the release, not the
    // whole time the screen ran.
    EXPECT_LT(seen[2].counter, seen[1].counter);
    EXPECT_LT(seen[4].counter, seen[3].counter);
    EXPECT_LT(seen[6].counter, seen[5].counter);
    EXPECT_EQ(Count(Played(), 11), 3) << "one rocker sound a step";
    EXPECT_EQ(CurrentPilotRecord.currentTour, 2) << "the pilot record changed at once";
}

TEST_F(TourDeskTest, TheRightDoorLeadsToTheBriefingOrTheNewToursScene) {
    struct Row {
        const char* what;
        std::vector<uint8_t> status, done;
        bool browse;
        int doorClicks;
        ScreenId next;
        const char* mission;  // the mission to fly afterwards, or null
        uint8_t tourStatusAfter;
    };
    const Row rows[] = {
        {"the entry tour's next mission", {TourOpen, TourOpen, TourNone}, {2, 1, 0}, false, 1, 180, "HYPER", TourOpen},
        {"another tour's first mission", {TourOpen, TourOpen, TourNone}, {2, 1, 0}, true, 1, 170, "CONVOY", TourOpen},
        {"a complete tour's scenes", {TourOpen, TourComplete, TourNone}, {2, 6, 0}, false, 1, 510, nullptr,
         TourComplete},
        // Every mission done but the tour still open: the first click
        // closes the tour and the desk stays; the second plays its scenes.
        {"a finished open tour", {TourOpen, TourOpen, TourNone}, {2, 6, 0}, false, 2, 510, nullptr, TourComplete},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Tours(row.status, row.done, 1);
        Script s;
        if (row.browse) s = ClickOn(400, kTourDeskNextTour);
        for (int k = 0; k < row.doorClicks; ++k) s = Then(s, ClickOn(1000 + 800 * k, kTourDeskRightDoor));
        EXPECT_EQ(Desk(s), row.next);
        if (row.mission != nullptr) {
            EXPECT_STREQ(GetMissionName(), row.mission);
        }
        EXPECT_EQ(CurrentPilotRecord.tourStatus[GetCurrentTour()], row.tourStatusAfter);
        EXPECT_EQ(GetCurrentTour(), row.browse ? 2 : 1);
    }
}

TEST_F(TourDeskTest, TheRevealGrowsHoldsMorphsUnrollsAndShows) {
    PatternGlass();
    SolidTourPicture("16 8 112 52");
    Tours({TourOpen, TourOpen, TourNone}, {2, 4, 0}, 1);
    const uint8_t* table = nullptr;
    const std::set<int32_t> counts = {0, 4, 8, 23, 28, 36, 45, 60};
    const std::map<int32_t, std::vector<uint8_t>> shown = Reveal(counts, &table);
    ASSERT_EQ(shown.size(), counts.size());
    // The panel's inside reddened: the glass's greys become entries whose
    // red is strongest.
    std::vector<uint8_t> shade(table, table + 256);
    ASSERT_TRUE(Runs([&] {
        for (int g : {40, 100, 150}) {
            uint8_t r = 0, gr = 0, b = 0;
            XPalGetEntry(XPalGetCurrent(), &r, &gr, &b, shade[static_cast<size_t>(g)]);
            EXPECT_GT(r, gr) << g;
            EXPECT_GT(r, b) << g;
        }
    }));
    struct Box {
        int left, top, right, bottom;
        bool in(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
        bool edge(int x, int y) const { return in(x, y) && (x == left || y == top || x == right - 1 || y == bottom - 1); }
    };
    // R: the panel (16, 8, 112, 52) at the reveal's (72, 45); E: the
    // picture's extent.
    const Box none{0, 0, 0, 0};
    // Its band (99..107) with the font's 9 rows centred in it.
    const Box nameLine{20, 98, 244, 108};
    struct Row {
        int32_t c;
        Box panel;
        Box picture;  // the rows of the picture drawn
        int nameColour;  // 0: no name line
        int shownColour;  // 0: not shown
    };
    const Row rows[] = {
        {0, {136, 75, 160, 86}, none, 16, 0},   {4, {112, 64, 172, 91}, none, 24, 0},
        {8, {88, 53, 184, 97}, none, 31, 0},    {23, {88, 53, 184, 97}, none, 31, 0},
        {28, {84, 51, 188, 101}, none, 0, 0},   {36, {80, 49, 192, 105}, {80, 49, 192, 77}, 0, 0},
        {45, none, {80, 49, 192, 105}, 0, 26},  {60, none, {80, 49, 192, 105}, 0, 31},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("c = " + std::to_string(row.c));
        const std::vector<uint8_t>& screen = shown.at(row.c);
        int wrong = 0, named = 0, numbered = 0;
        for (int y = 45; y < 120; ++y)
            for (int x = 72; x < 256; ++x) {
                const uint8_t got = screen[static_cast<size_t>(y * kW + x)];
                const uint8_t glass = Glass(x, y);
                int want = glass;
                if (row.panel.edge(x, y)) {
                    want = 16;
                } else if (row.panel.in(x, y)) {
                    want = shade[glass];
                }
                if (row.picture.in(x, y)) want = kPictureColour;
                if (got == want) continue;
                // Texts: the name line under the panel, or the texts of the
                // shown picture (on it and to its right), each pixel the
                // text's colour or its shadow's.
                const bool text = got == row.nameColour || got == row.shownColour || got == 16;
                if (row.nameColour != 0 && nameLine.in(x, y) && text) {
                    named += got == row.nameColour;
                    continue;
                }
                if (row.shownColour != 0 && text && (row.picture.in(x, y) || (x >= 192 && y >= 77 && y < 97))) {
                    numbered += got == row.shownColour && x >= 192;
                    continue;
                }
                if (wrong++ < 12) ADD_FAILURE() << x << "," << y << " got " << int(got) << " want " << want;
            }
        EXPECT_EQ(wrong, 0);
        if (row.nameColour != 0) {
            EXPECT_GT(named, 20) << "the tour's name under the panel";
        }
        if (row.shownColour != 0) {
            EXPECT_GT(numbered, 20) << "the tour's number and next mission";
        }
    }
}

TEST_F(TourDeskTest, AnEmptyOrBadPanelRectangleShowsNoPanelButTheNameLine) {
    PatternGlass();
    for (const char* rectangle : {"none", "40 20 10 60"}) {
        SCOPED_TRACE(std::string("rectangle \"") + rectangle + "\"");
        SolidTourPicture(rectangle);
        Tours({TourOpen, TourOpen, TourNone}, {2, 4, 0}, 1);
        const uint8_t* table = nullptr;
        const std::map<int32_t, std::vector<uint8_t>> shown = Reveal({4, 12, 28}, &table);
        for (const auto& [c, screen] : shown) {
            SCOPED_TRACE("c = " + std::to_string(c));
            int changed = 0, outside = 0;
            for (int y = 45; y < 120; ++y)
                for (int x = 72; x < 256; ++x) {
                    if (screen[static_cast<size_t>(y * kW + x)] == Glass(x, y)) continue;
                    ++changed;
                    // The name line of an empty R at the reveal's corner,
                    // or of the bad one's (112, 65, 82, 105).
                    const bool empty = rectangle[0] == 'n';
                    const int top = empty ? 47 : 107;
                    outside += y < top - 1 || y >= top + 9;
                }
            EXPECT_EQ(outside, 0) << "no panel";
            if (c < kRevealMorph) {
                EXPECT_GT(changed, 20) << "the name line";
            }
        }
    }
}

TEST_F(TourDeskTest, KeysAreNotTakenByTheHotSpots) {
    for (int16_t id = 0; id < kTourDeskHotSpotCount; ++id) {
        XInputNode node{};
        node.id = id;
        const XRect r = TourDeskHotSpotRect(id);
        EXPECT_EQ(TourDeskHotSpotInput(&node, &r, &r, 0x1C0D, XIN_EVENT_RELEASE, XIN_EVENT_NONE, 1, 1), 0) << id;
        EXPECT_EQ(node.actionFlag, 0);
        EXPECT_EQ(GetCurrentTour(), 1);
    }
}

TEST_F(TourDeskTest, AMissingDeskFileEndsTheGameNamingIt) {
    const std::vector<uint8_t> pilot = Bytes("ACE.KPL");
    std::filesystem::remove(tree.install / "RESOURCE" / "TOURDESK.PQD");
    machine->clearStdout();
    EXPECT_EQ(Desk({}), 0);
    EXPECT_NE(machine->stdoutText().find("RESOURCE\\TOURDESK.PQD: the file cannot be opened\n"), std::string::npos)
        << machine->stdoutText();
    EXPECT_EQ(Bytes("ACE.KPL"), pilot);
}

}  // namespace
