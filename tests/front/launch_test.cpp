// The launch screen: its actors and buttons with and without a beam, the
// buttons' press, slide and release, the loadout's steps, where launch
// and back lead, with what they save and read again, and what it says of
// each warhead against what the flight fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/pilot.h"
#include "game/flight/playerloss.h"
#include "game/flight/strings.h"
#include "game/front/briefmap.h"
#include "game/front/gametext.h"
#include "game/front/launch.h"
#include "game/sim/arrival.h"
#include "game/sim/motion.h"
#include "game/sim/weapons.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/strings.h"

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

// What the player reads of a warhead code on the launch screen and in the
// flight, from the demo's files through the game's own readers.
struct WarheadWords {
    uint8_t code = 0;
    uint8_t type = 0;          // the object the flight fires for the code
    std::string name;          // the name box's lines, joined by a blank
    std::string description;   // the panel's three lines, joined by blanks
    std::string flightName;    // the message line's name ("Launched: *")
    std::string targetName;    // the target display's name of the object
};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The words of a text: its runs of letters, in lower case.
std::set<std::string> Words(const std::string& text) {
    std::set<std::string> words;
    std::string word;
    for (const char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    return words;
}

bool SaysAny(const std::set<std::string>& words, std::initializer_list<const char*> any) {
    return std::any_of(any.begin(), any.end(), [&](const char* w) { return words.count(w) != 0; });
}

// A warhead that turns less than a 64th of a circle a second at its best
// homing level cannot follow a craft: it flies straight.
constexpr uint16_t kLeastHomingTurn = 0x10000 / 64;

uint16_t BestTurn(uint8_t type) { return HomingTurnRate[HomingGroup[type] + MaxHomingLevel]; }

// The target display's names start at the first warhead, object type 143.
constexpr uint8_t kFirstNamedWarhead = 143;

// For every warhead code the launch screen offers a name and a description,
// and the flight a name on its message line and its target display. They
// say one weapon: the launch screen names it in the plural the flight
// makes of its name ("Selected: *s"), the target display by the same
// words, and no two codes share a name. The description (with the name)
// fits how the weapon table flies it: "heavy" for a heavy warhead and
// "light" for a light one, "heaviest" only for the hardest-hitting;
// "straight" for one that cannot turn after a craft and "home" for the
// others; "slow" ones slower than every unmarked one and those slower than
// every "fast" one, "slowest" and "fastest" the slowest and fastest of all;
// "jam" for the jamming warhead alone.
TEST_F(LaunchScreenTest, EachWarheadIsNamedAndDescribedAsTheFlightFiresIt) {
    tools::DemoWriteStrings(tree);
    std::ifstream in(tree.install / "STRINGS.DAT", std::ios::binary);
    std::vector<uint8_t> strings(std::istreambuf_iterator<char>(in), {});
    const auto bytes = static_cast<int32_t>(strings.size());
    ASSERT_GT(bytes, 0);
    strings.resize(kStringsFileCapacity);
    ASSERT_GT(BindStringsFile(strings.data(), bytes, kStringsFileCapacity), 0);

    std::vector<WarheadWords> all;
    ASSERT_TRUE(Runs([&] {
        for (uint8_t code = 1; code < WarheadCodeCount; ++code) {
            WarheadWords w;
            w.code = code;
            w.type = WarheadObjectTypes[code];
            int16_t first = -1, second = -1;
            LaunchNameRows(kWarheadNameBox, code, &first, &second);
            w.name = GetGameText(first);
            if (second >= 0) w.name += std::string(" ") + GetGameText(second);
            for (int16_t line = 0; line < 3; ++line) {
                char text[kGameTextRowBytes];
                GetLaunchDescription(text, sizeof text, static_cast<int16_t>(3 * (code - 1) + line));
                w.description += (line > 0 ? " " : "") + std::string(text);
            }
            w.flightName = StringsFileText(static_cast<uint16_t>(kMessageSlot + GetWeaponMessage(w.type)));
            w.targetName = StringsFileText(static_cast<uint16_t>(kWarheadTypeNameSlot + w.type - kFirstNamedWarhead));
            all.push_back(w);
        }
    }));
    ResetStringsFile();
    ASSERT_EQ(all.size(), 7u);

    auto speed = [](const WarheadWords& w) { return GetWeaponRow(w.type)->speed; };
    auto impact = [](const WarheadWords& w) { return GetWeaponRow(w.type)->impact; };
    uint16_t slowest = 0xFFFF, fastest = 0, hardest = 0;
    for (const WarheadWords& w : all) {
        slowest = std::min(slowest, speed(w));
        fastest = std::max(fastest, speed(w));
        hardest = std::max(hardest, impact(w));
    }
    // Speed bands: 0 "slow", 1 neither, 2 "fast".
    std::vector<int> band;
    std::set<std::string> names, flightNames;
    for (const WarheadWords& w : all) {
        SCOPED_TRACE("code " + std::to_string(w.code) + " (object " + std::to_string(w.type) + "): \"" + w.name +
                     "\", \"" + w.description + "\", flight \"" + w.flightName + "\", target \"" + w.targetName + "\"");
        const WeaponRow& row = *GetWeaponRow(w.type);
        ASSERT_FALSE(w.flightName.empty());
        EXPECT_EQ(Lower(w.name), Lower(w.flightName) + "s") << "the launch screen's name is the flight's plural";
        EXPECT_EQ(Lower(w.targetName), Lower(w.flightName)) << "the target display names the same warhead";
        names.insert(Lower(w.name));
        flightNames.insert(Lower(w.flightName));

        const std::set<std::string> words = Words(w.name + " " + w.description);
        const bool heavy = SaysAny(words, {"heavy", "heavier", "heaviest"});
        const bool light = SaysAny(words, {"light", "lighter", "lightest"});
        EXPECT_EQ(heavy, row.warheadKind == 2) << "heavy";
        EXPECT_EQ(light, row.warheadKind == 1) << "light";
        EXPECT_EQ(words.count("heaviest") != 0, row.impact == hardest) << "heaviest";

        const bool straight = words.count("straight") != 0;
        const bool homes = SaysAny(words, {"home", "homes", "homing"});
        EXPECT_EQ(straight, BestTurn(w.type) < kLeastHomingTurn) << "straight: best turn " << BestTurn(w.type);
        EXPECT_EQ(homes, !straight) << "homes";

        const bool slow = SaysAny(words, {"slow", "slowest"});
        const bool fast = SaysAny(words, {"fast", "fastest"});
        EXPECT_FALSE(slow && fast);
        band.push_back(slow ? 0 : fast ? 2 : 1);
        EXPECT_EQ(words.count("slowest") != 0, row.speed == slowest) << "slowest";
        EXPECT_EQ(words.count("fastest") != 0, row.speed == fastest) << "fastest";

        EXPECT_EQ(SaysAny(words, {"jam", "jams", "jamming", "jammer"}), w.type == JammingWarheadType) << "jamming";
    }
    EXPECT_EQ(names.size(), all.size()) << "one name a code";
    EXPECT_EQ(flightNames.size(), all.size()) << "one flight name a code";
    for (size_t a = 0; a < all.size(); ++a) {
        for (size_t b = 0; b < all.size(); ++b) {
            if (band[a] < band[b]) {
                EXPECT_LT(speed(all[a]), speed(all[b]))
                    << "\"" << all[a].name << "\" reads slower than \"" << all[b].name << "\"";
            }
        }
    }
}

}  // namespace
