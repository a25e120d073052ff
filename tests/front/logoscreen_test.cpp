// The logo screen: the fighters' tables on their own, then whole runs on
// the demo's QENLOGO.PQD with a probe in every frame (one unskipped run
// serves the fighters, the frame period, the effect, the stamped picture
// and the end), the skip keys and the missing files and resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/front/logoscreen.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "tests/front/opening_fixture.h"

namespace {

using fronttest::OpeningFixture;
using frontsoundtest::Engine;

constexpr int kW = 320;

TEST(LogoFighterTest, ThePhaseLastsTheSumOfTheFightersTimes) {
    // 140 / 17 x 14 + 140 / 18 x 11 + 140 / 19 x 7.
    EXPECT_EQ(LogoFighterPhaseLength(), 8 * 14 + 7 * 11 + 7 * 7);
    EXPECT_EQ(LogoFighterPhaseLength(), 238);
}

class LogoScreenTest : public OpeningFixture {
protected:
    // What the probe saw in one frame.
    struct Seen {
        LogoFighter fighter0;
        int16_t period;
        size_t started;  // sounds started so far
        bool fightersVisible, partVisible, pictureVisible;
        int16_t ended;
        std::vector<uint8_t> stopCentres;  // the picture at each fighter's stop
        uint8_t partRow;                   // the picture under the middle of "qen3"'s bar
    };

    // Where fighter p stops: c pixels from the actor's place (0, 0) along
    // its direction, where the demo's cels put it on its place.
    static std::pair<int, int> Stop(int p) {
        int x = 0, y = 0;
        tools::DemoLogoFighterHome(p, &x, &y);
        return {x, y};
    }

    std::vector<Seen> RunWatched(ScreenId* next) {
        std::vector<Seen> seen;
        ProbeEachFrame([&seen](int32_t frame) {
            EXPECT_EQ(size_t(frame), seen.size());
            const LogoScreenState& s = GetLogoScreenState();
            XActor* fighters = XActorFind(XACTOR_TAG_ANIM, "fighter2");
            XActor* part = XActorFind(XACTOR_TAG_ANIM, "qen3");
            Seen now{s.fighters[0],
                     XTimerGetFramePeriod(),
                     Engine::Of("StartSound").size(),
                     fighters != nullptr && XActorIsVisible(fighters) != 0,
                     part != nullptr && XActorIsVisible(part) != 0,
                     s.pictureActor != nullptr && XActorIsVisible(s.pictureActor) != 0,
                     s.ended,
                     {},
                     0};
            const uint8_t* p = XBmLock(&s.picture);
            for (int f = 0; f < kLogoFighterCount; ++f) {
                const auto [x, y] = Stop(f);
                now.stopCentres.push_back(p[y * kW + x]);
            }
            now.partRow = p[105 * kW + 160];
            XBmUnlock(&s.picture);
            seen.push_back(std::move(now));
        });
        *next = Run(80, RunLogoScreen);
        return seen;
    }
};

TEST_F(LogoScreenTest, TheFightersFlyInAndAreStampedAndTheFilmsEndGoesOn) {
    Held before{};
    ASSERT_TRUE(Runs([&] { before = Counters(); }));
    ScreenId next = 0;
    const std::vector<Seen> seen = RunWatched(&next);
    EXPECT_EQ(next, kLogoGoOn);
    EXPECT_EQ(record.skip, 0);
    // The film's end is seen in the frame that ran its last film frame.
    ASSERT_EQ(seen.size(), size_t(tools::kDemoLogoFrames));

    // Fighter 0: launched first, at frame 52, from (-182, 0); 13 pixels a
    // frame to the right for 13 frames; stamped at (-13, 0) in frame 66.
    for (size_t f = 0; f < 52; ++f) ASSERT_EQ(seen[f].fighter0.countdown, -1) << f;
    EXPECT_EQ(seen[52].fighter0.countdown, 13);
    EXPECT_EQ(seen[52].fighter0.x, -182);
    EXPECT_EQ(seen[52].fighter0.y, 0);
    for (int k = 1; k <= 13; ++k) {
        EXPECT_EQ(seen[size_t(52 + k)].fighter0.x, -182 + 13 * k) << k;
        EXPECT_EQ(seen[size_t(52 + k)].fighter0.countdown, 13 - k) << k;
    }
    EXPECT_EQ(seen[65].fighter0.x, -13);
    EXPECT_EQ(seen[66].fighter0.countdown, -1);
    // Its cel went into the picture where it stopped (the fighter's body
    // is colour 26 at its centre), in the frame it was stamped.
    EXPECT_NE(seen[65].stopCentres[0], 26);
    EXPECT_EQ(seen[66].stopCentres[0], 26);
    // Every fighter was stamped, and stays in the picture.
    for (int p = 0; p < kLogoFighterCount; ++p) EXPECT_EQ(seen[200].stopCentres[size_t(p)], 26) << "fighter " << p;
    for (size_t f = 200; f < seen.size(); ++f) ASSERT_EQ(seen[f].stopCentres, seen[200].stopCentres) << f;

    // The flying actor is shown from frame 52 on (to D + 51, past the
    // demo film's end).
    EXPECT_FALSE(seen[51].fightersVisible);
    EXPECT_TRUE(seen[52].fightersVisible);
    EXPECT_TRUE(seen.back().fightersVisible);

    // The frame period: 4 ticks from frame 52, 20 again at 200.
    EXPECT_EQ(seen[51].period, 20);
    for (size_t f = 52; f < 200; ++f) ASSERT_EQ(seen[f].period, 4) << f;
    EXPECT_EQ(seen[200].period, 20);

    // Effect 19 starts in each sound frame + 24 and in no other frame.
    std::vector<size_t> sounds;
    for (size_t f = 1; f < seen.size(); ++f)
        if (seen[f].started != seen[f - 1].started) sounds.push_back(f);
    EXPECT_EQ(sounds, (std::vector<size_t>{1 + 24, 42 + 24, 50 + 24, 60 + 24, 68 + 24, 73 + 24, 80 + 24, 87 + 24, 95 + 24,
                                           103 + 24, 109 + 24}));
    EXPECT_EQ(seen[24].started, 0u);

    // "qen3" reaches its last cel in frame 30, is stamped and hidden in 31.
    EXPECT_TRUE(seen[30].partVisible);
    EXPECT_NE(seen[30].partRow, 78);
    EXPECT_FALSE(seen[31].partVisible);
    EXPECT_EQ(seen[31].partRow, 78);
    EXPECT_EQ(seen.back().partRow, 78);

    // The picture is shown until the film's end, which hides it and clears
    // the screen.
    EXPECT_TRUE(seen[size_t(tools::kDemoLogoFrames) - 2].pictureVisible);
    EXPECT_FALSE(seen.back().pictureVisible);
    EXPECT_EQ(seen.back().ended, 1);
    const std::vector<uint8_t> screen = Screen();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), std::ptrdiff_t(screen.size())) << "a black screen";

    // Everything went with the loop but the effect, kept among the sound
    // objects; the period is the front end's.
    Held after{};
    ASSERT_TRUE(Runs([&] {
        XSndObjFreeChain(XSndObjGetList());
        XSndObjFreeChain(XSndObjGetList());
        after = Counters();
        EXPECT_EQ(XActorFirst(), nullptr);
        EXPECT_EQ(XTimerGetFramePeriod(), 20);
    }));
    EXPECT_EQ(after, before) << "the probe, made after the count, was freed as well";
}

TEST_F(LogoScreenTest, ThePeriodReturnsTo20AtThePhasesEnd) {
    // A film long enough to see the phase end (D + 52 = 290): the period
    // forced back to 4 after frame 200 shows the set at D + 52.
    tools::PqdContainer pqd = tools::DemoLogoContainer();
    tools::Film film = tools::DemoLogoFilm();
    film.length = 300;
    for (tools::PqdResource& r : pqd.resources)
        if (r.type == "FILM") r.data = tools::FilmBytes(film);
    Pqd("QENLOGO.PQD", pqd);
    const int32_t end = 52 + LogoFighterPhaseLength();
    std::vector<int16_t> periods;
    std::vector<bool> visible;
    ProbeEachFrame([&](int32_t frame) {
        periods.push_back(XTimerGetFramePeriod());
        visible.push_back(XActorIsVisible(XActorFind(XACTOR_TAG_ANIM, "fighter2")) != 0);
        if (frame >= 201 && frame < end) XTimerSetFramePeriod(4);
    });
    EXPECT_EQ(Run(80, RunLogoScreen), kLogoGoOn);
    ASSERT_EQ(periods.size(), 300u);
    EXPECT_EQ(periods[size_t(end) - 1], 4);
    EXPECT_EQ(periods[size_t(end)], 20);
    // The flying actor is hidden as the phase ends.
    EXPECT_TRUE(visible[size_t(end) - 1]);
    EXPECT_FALSE(visible[size_t(end)]);
}

TEST_F(LogoScreenTest, SpaceGoesOnAndEnterSkips) {
    struct Row {
        int ms;
        const char* key;
        ScreenId next;
    };
    for (const Row& row : {Row{300, "Enter", kLogoSkip}, Row{300, "Space", kLogoGoOn}, Row{6000, "Enter", kLogoSkip}}) {
        SCOPED_TRACE(std::string(row.key) + " after " + std::to_string(row.ms) + " ms");
        ScriptFromNow({{row.ms, std::string("key press ") + row.key}});
        int32_t frames = 0;
        ProbeEachFrame([&frames](int32_t) { ++frames; });
        EXPECT_EQ(Run(80, RunLogoScreen), row.next);
        EXPECT_EQ(record.skip, 1);
        EXPECT_LT(frames, int32_t(tools::kDemoLogoFrames));
        EXPECT_TRUE(Runs([] { EXPECT_EQ(XTimerGetFramePeriod(), 20); }));
    }
}

TEST_F(LogoScreenTest, AMissingFileOrResourceGoesOnAtOnce) {
    const tools::PqdContainer full = tools::DemoLogoContainer();
    struct Row {
        const char* type;
        const char* name;
        std::string message;
    };
    const Row rows[] = {
        {nullptr, nullptr, "RESOURCE\\QENLOGO.PQD: missing\n"},
        {"FILM", "logo", "RESOURCE\\QENLOGO.PQD: no FILM \"logo\"\n"},
        {"ANIM", "fighter", "RESOURCE\\QENLOGO.PQD: no ANIM \"fighter\"\n"},
        {"ANIM", "fighter2", "RESOURCE\\QENLOGO.PQD: no ANIM \"fighter2\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        if (row.type == nullptr) {
            std::filesystem::remove(tree.install / "RESOURCE" / "QENLOGO.PQD");
        } else {
            Pqd("QENLOGO.PQD", Without(full, row.type, row.name));
        }
        ExpectGoesOnAtOnce(80, RunLogoScreen, kLogoGoOn, row.message, row.type != nullptr);
    }
}

}  // namespace
