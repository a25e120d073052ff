// The launch screen: its actors and buttons with and without a beam, the
// buttons' press, slide and release, the loadout's steps, and where launch
// and back lead, with what they save and read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/pilot.h"
#include "game/front/briefmap.h"
#include "game/front/launch.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "tests/front/briefing_fixture.h"

namespace {

class LaunchScreenTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        Loadout(3, 1);
    }
    // The loadout the briefing would have set: warhead maximum 4, beam
    // maximum 2 (or 0 without a beam).
    static void Loadout(uint8_t warhead, uint8_t beam) {
        ::Loadout.warheadChoice = warhead;
        ::Loadout.beamChoice = beam;
        BriefingMap.warheadMax = 4;
        BriefingMap.beamMax = beam != 0 ? 2 : 0;
    }
    ScreenId Launch(const Script& script, ScreenId previous = 180) {
        return RunScripted(RunLaunchScreen, script, kLaunchScreenId, previous);
    }
    // Centre of button id.
    static std::pair<int, int> At(int16_t id) {
        const XRect r = LaunchButtonRect(id);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static Script ClickOn(int ms, int16_t id) { return Click(ms, At(id).first, At(id).second); }
    // The film's actors kept by the block hook, by name.
    std::vector<std::string> Actors() {
        std::vector<std::string> names;
        EXPECT_TRUE(Runs([&] {
            XResFile* launch = OpenResourceFile("launch.pqd");
            XResFile* craft = OpenPlayerCraftFile();
            ASSERT_NE(craft, nullptr);
            const XRect whole{0, 0, 200, 320};
            ASSERT_NE(XFilmLoadEx("lscreen1", &whole, 0, 0, 0, LaunchBlockHook), nullptr);
            for (XActor* a = XActorFirst(); a != nullptr; a = a->next) names.emplace_back(a->name, strnlen(a->name, 8));
            XFilmFreeChain(XFilmGetList());
            XActorFreeChain(XActorFirst());
            XResCloseFile(craft);
            XResCloseFile(launch);
        }));
        std::sort(names.begin(), names.end());
        return names;
    }
    // The held-arrow actor's state when the script's "capture probe" comes:
    // -1 hidden, else its frame.
    void ProbeArrows(std::vector<int>* seen) {
        machine->onScriptEvent = [seen](const pc::ScriptEvent& e) {
            if (e.text != "probe") return;
            XActor* arrows = XActorFind(XACTOR_TAG_ANIM, "lsarrow");
            int16_t frame = -1, fraction = 0;
            if (arrows != nullptr && XActorIsVisible(arrows) != 0) XActorGetFrame(arrows, &frame, &fraction);
            seen->push_back(frame);
        };
    }
};

TEST_F(LaunchScreenTest, ACraftWithoutABeamHasNoBeamButtonsOrPicture) {
    const std::vector<std::string> withBeam = {"l1craft", "lsarrow", "lsbay", "lsbeam", "lsgo", "lswarhd"};
    const std::vector<std::string> noBeam = {"l1craft", "lsarrow", "lsbay", "lsgo", "lsnobeam", "lswarhd"};
    const std::vector<std::string> nothing = {"l1craft", "lsarrow", "lsbay", "lsgo", "lsnobeam", "lsnowhd"};
    EXPECT_EQ(Actors(), withBeam);
    Loadout(3, 0);
    EXPECT_EQ(Actors(), noBeam);
    Loadout(0, 0);
    EXPECT_EQ(Actors(), nothing);
    // Without a beam the beam arrows do nothing; the beam stays 0.
    Loadout(3, 0);
    EXPECT_EQ(Launch(Then(Then(ClickOn(1000, kNextBeamButton), ClickOn(1500, kPrevBeamButton)),
                          ClickOn(2000, kBackButton))),
              180);
    EXPECT_EQ(GetBeamChoice(), 0);
    EXPECT_EQ(GetWarheadChoice(), 3);
}

TEST_F(LaunchScreenTest, OneStepPerClickOnReleaseWithWrapping) {
    Script s;
    int ms = 1000;
    auto add = [&](int16_t id, int times) {
        for (int i = 0; i < times; ++i, ms += 400) s = Then(s, ClickOn(ms, id));
    };
    add(kNextWarheadButton, 2);  // 3 -> 4 -> 1
    add(kPrevBeamButton, 1);     // 1 -> 2 (wraps to the maximum)
    add(kNextBeamButton, 1);     // 2 -> 1
    add(kPrevWarheadButton, 1);  // 1 -> 4
    add(kPrevWarheadButton, 1);  // 4 -> 3
    add(kNextWarheadButton, 1);  // 3 -> 4
    s = Then(s, ClickOn(ms, kBackButton));
    EXPECT_EQ(Launch(s), 180);
    EXPECT_EQ(GetWarheadChoice(), 4);
    EXPECT_EQ(GetBeamChoice(), 1);
}

TEST_F(LaunchScreenTest, PressSlideOffSlideBackAndReleaseOutside) {
    std::vector<int> seen;
    ProbeArrows(&seen);
    const auto [x, y] = At(kNextWarheadButton);
    const Script s = {
        {800, "capture probe"},                       // nothing held: hidden
        {1000, "mouse at " + std::to_string(x) + " " + std::to_string(y)},
        {1100, "mouse down 1"},
        {1300, "capture probe"},                      // held: frame 3
        {1400, "mouse at 150 60"},
        {1600, "capture probe"},                      // slid off: hidden
        {1700, "mouse up 1"},                         // released outside: nothing
        {2000, "mouse at " + std::to_string(x) + " " + std::to_string(y)},
        {2100, "mouse down 1"},
        {2200, "mouse at 150 60"},
        {2400, "mouse at " + std::to_string(x) + " " + std::to_string(y)},
        {2600, "capture probe"},                      // slid back: held again
        {2700, "mouse up 1"},                         // released over it: one step
        {2900, "capture probe"},
    };
    EXPECT_EQ(Launch(Then(s, ClickOn(3200, kBackButton))), 180);
    EXPECT_EQ(seen, (std::vector<int>{-1, 3, -1, 3, -1}));
    EXPECT_EQ(GetWarheadChoice(), 4) << "one step, from the second press";
    // The press sound: effect 11 once per press.
    int presses = 0;
    for (const std::string& name : Played()) presses += name == FrontEffectNames[11];
    EXPECT_EQ(presses, 3);
}

TEST_F(LaunchScreenTest, LaunchAndBackByThePreviousScreen) {
    struct Row {
        const char* what;
        ScreenId previous;
        int16_t id;
        int16_t scene;
        ScreenId next;
        bool saved;     // the pilot file written before leaving
        bool reloaded;  // the record read again from the file
    };
    const Row rows[] = {
        {"launch, scene", 180, kLaunchButton, 1, 270, false, false},
        {"launch, no scene", 180, kLaunchButton, 0, 4, false, false},
        {"launch from the debrief", 190, kLaunchButton, 1, 270, true, false},
        {"back", 180, kBackButton, 1, 180, false, false},
        {"back to the debrief", 190, kBackButton, 1, 190, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Career.launchScene = row.scene;
        ASSERT_TRUE(Runs([] { SaveCurrentPilot(); }));
        const std::vector<uint8_t> before = Bytes("ACE.KPL");
        const uint8_t tour = CurrentPilotRecord.currentTour;
        CurrentPilotRecord.currentTour = static_cast<uint8_t>(tour + 1);
        EXPECT_EQ(Launch(ClickOn(1000, row.id), row.previous), row.next);
        const std::vector<uint8_t> after = Bytes("ACE.KPL");
        EXPECT_EQ(before != after, row.saved);
        EXPECT_EQ(CurrentPilotRecord.currentTour, row.reloaded ? tour : tour + 1);
        CurrentPilotRecord.currentTour = tour;
    }
}

}  // namespace
