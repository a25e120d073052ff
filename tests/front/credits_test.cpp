// The credits: the groups' places and colours on their own, then whole runs
// on the demo's CREDITS.PQD with a credits text of the test's (one group of
// one line shows the bars and the text without overlaps), the demo's own
// text for the length and the overlap of groups, the skip keys, the queued
// id of state 91 and the missing files and resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/front/career.h"
#include "game/front/credits.h"
#include "lib/platform/xio.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactor.h"
#include "tests/front/opening_fixture.h"
#include "tools/lib/text.h"

namespace {

using fronttest::OpeningFixture;

constexpr int kW = 320, kH = 200;

TEST(CreditsPlaceTest, AGroupRisesRestsAndRisesOnThroughTheRamp) {
    struct Row {
        int16_t age, y, colour;
    };
    for (const Row& r : {Row{0, 140, 96}, Row{59, 81, 155}, Row{60, 80, 156}, Row{90, 80, 186}, Row{91, 80, 198},
                         Row{99, 80, 206}, Row{100, 80, 207}, Row{129, 51, 236}}) {
        const CreditsPlace place = GetCreditsPlace(r.age);
        EXPECT_EQ(place.y, r.y) << r.age;
        EXPECT_EQ(place.colour, r.colour) << r.age;
    }
}

class CreditsTest : public OpeningFixture {
protected:
    // RESOURCE\QENTEXT0.PQD with only this credits text.
    void CreditsText(const std::vector<tools::TextGroup>& groups) {
        tools::PqdContainer pqd;
        tools::PqdAdd(pqd, "TEXT", "credits", tools::TextBytes(groups));
        Pqd("QENTEXT0.PQD", pqd);
    }

    // The screen as each frame drew it, by the counter it drew with, and
    // the counter the probe saw.
    std::vector<std::vector<uint8_t>> RunWatched(ScreenId id, ScreenId* next, std::vector<int16_t>* periods = nullptr) {
        std::vector<std::vector<uint8_t>> screens;
        ProbeEachFrame([&, periods](int32_t frame) {
            EXPECT_EQ(GetCreditsState().counter, frame);
            if (periods != nullptr) periods->push_back(XTimerGetFramePeriod());
            if (frame > 0) screens.push_back(Screen());
        });
        *next = Run(id, RunCredits);
        screens.push_back(Screen());
        return screens;
    }

    static uint8_t At(const std::vector<uint8_t>& s, int x, int y) { return s[size_t(y * kW + x)]; }
    // The rows that hold a pixel of that colour.
    static std::vector<int> RowsOf(const std::vector<uint8_t>& s, uint8_t colour) {
        std::vector<int> rows;
        for (int y = 0; y < kH; ++y)
            if (std::find(s.begin() + y * kW, s.begin() + (y + 1) * kW, colour) != s.begin() + (y + 1) * kW)
                rows.push_back(y);
        return rows;
    }
};

TEST_F(CreditsTest, OneGroupRisesOverTheStarsWithTheBarsBehindItAndEndsAtFrame138) {
    CreditsText({{"ONE"}});
    ScreenId next = 0;
    std::vector<int16_t> periods;
    const std::vector<std::vector<uint8_t>> screens = RunWatched(90, &next, &periods);
    EXPECT_EQ(next, kCreditsGoOn);
    EXPECT_EQ(record.skip, 0);
    // The hook of frame 138 ends it.
    ASSERT_EQ(screens.size(), 139u);
    for (int16_t period : periods) ASSERT_EQ(period, kCreditsFramePeriod);
    ASSERT_TRUE(Runs([] { EXPECT_EQ(XTimerGetFramePeriod(), 20); }));

    for (int q = 0; q < 130; ++q) {
        SCOPED_TRACE("counter " + std::to_string(q));
        const std::vector<uint8_t>& s = screens[size_t(q)];
        // The line in its colour, in its band.
        const CreditsPlace place = GetCreditsPlace(int16_t(q));
        const std::vector<int> rows = RowsOf(s, uint8_t(place.colour));
        ASSERT_FALSE(rows.empty());
        EXPECT_GE(rows.front(), place.y);
        EXPECT_LT(rows.back(), place.y + 10);
        // The red bar's top row (colour 4) from x = 8q - 600, 240 wide, on
        // row 79; the blue bar's (colour 1) from 680 - 8q on row 91, cut
        // below row 93 (83 + 10 x one line): its third row (colour 9) never
        // shows.
        const int red = 8 * q - 600, blue = 680 - 8 * q;
        for (int x = 0; x < kW; ++x) {
            const bool onRed = q >= 45 && x >= red && x < red + 240;
            const bool onBlue = q >= 45 && x >= blue && x < blue + 240;
            const uint8_t r = At(s, x, 79), b = At(s, x, 91);
            if (r != place.colour) {
                ASSERT_EQ(r == 4, onRed) << "x " << x;
            }
            if (b != place.colour) {
                ASSERT_EQ(b == 1, onBlue) << "x " << x;
            }
            ASSERT_NE(At(s, x, 93), 9) << "x " << x;
        }
    }
    // Before the group comes near, the stars fill both halves alike.
    const std::vector<uint8_t>& first = screens[0];
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + 40 * kW, first.begin() + 100 * kW));
    EXPECT_GT(std::count_if(first.begin(), first.begin() + 100 * kW, [](uint8_t v) { return v != 0; }), 100);
    // The group is gone after 130 frames: stars only; then at 138 black.
    const std::vector<uint8_t>& gone = screens[130];
    EXPECT_TRUE(std::equal(gone.begin(), gone.begin() + 100 * kW, gone.begin() + 100 * kW));
    EXPECT_TRUE(std::equal(gone.begin(), gone.begin() + 100 * kW, first.begin()));
    EXPECT_EQ(std::count(screens.back().begin(), screens.back().end(), 0), std::ptrdiff_t(kW * kH)) << "black at the end";
}

TEST_F(CreditsTest, TheDemosGroupsFollowEachOther90FramesApart) {
    ScreenId next = 0;
    const std::vector<std::vector<uint8_t>> screens = RunWatched(90, &next);
    EXPECT_EQ(next, kCreditsGoOn);
    // Five groups: the end at 90 x 5 + 48.
    ASSERT_EQ(screens.size(), size_t(90 * 5 + 48 + 1));
    // At counter 100 group 0 is 100 frames old and group 1 10: both in
    // their colours and places.
    const std::vector<uint8_t>& s = screens[100];
    const CreditsPlace old = GetCreditsPlace(100), young = GetCreditsPlace(10);
    std::vector<int> rows = RowsOf(s, uint8_t(old.colour));
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), old.y);
    EXPECT_LT(rows.back(), old.y + 12 + 10) << "two lines";
    rows = RowsOf(s, uint8_t(young.colour));
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), young.y);
    // Group 4 (five lines) enters at 360 and leaves at 490.
    EXPECT_TRUE(RowsOf(screens[359], uint8_t(GetCreditsPlace(0).colour)).empty());
    EXPECT_FALSE(RowsOf(screens[360], uint8_t(GetCreditsPlace(0).colour)).empty());
    EXPECT_FALSE(RowsOf(screens[489], uint8_t(GetCreditsPlace(129).colour)).empty());
}

TEST_F(CreditsTest, AKeyOnTheFirstFrameEndsAtOnceAndState91TakesTheQueuedIdAtEntry) {
    struct Row {
        ScreenId id;
        std::vector<ScreenId> queue;
        const char* key;
        ScreenId next;
    };
    const Row rows[] = {
        {90, {}, "Space", 100},
        {90, {}, "Enter", 100},
        {91, {110, 180}, "Space", 110},
        {91, {}, "Enter", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " " + row.key);
        ASSERT_TRUE(Runs([&] {
            ClearScreenQueue();
            for (ScreenId id : row.queue) PushScreen(id);
        }));
        // The key waits in the keyboard's buffer as the screen starts.
        ScriptFromNow({{1, std::string("key press ") + row.key}});
        ASSERT_TRUE(Runs([] {
            while (XIoKeyWaiting() == 0) pc::Machine::current().idle();
        }));
        int frames = 0;
        size_t queued = 99;
        ProbeEachFrame([&](int32_t) {
            ++frames;
            queued = size_t(GetCreditsState().next == row.next);
        });
        EXPECT_EQ(Run(row.id, RunCredits), row.next);
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(queued, 1u) << "the id was taken before the first frame";
        EXPECT_EQ(record.skip, 1);
        if (!row.queue.empty()) {
            ASSERT_TRUE(Runs([] { EXPECT_EQ(PopScreen(), 180); }));
        }
    }
}

TEST_F(CreditsTest, AMissingFileOrResourceGoesOnAtOnce) {
    const tools::PqdContainer full = tools::DemoCreditsContainer();
    struct Row {
        const char* file;
        const char* type;
        const char* name;
        std::string message;
    };
    const Row rows[] = {
        {"CREDITS.PQD", nullptr, nullptr, "RESOURCE\\CREDITS.PQD: missing\n"},
        {"QENTEXT0.PQD", nullptr, nullptr, "RESOURCE\\QENTEXT0.PQD: missing\n"},
        {"QENTEXT0.PQD", "TEXT", "credits", "RESOURCE\\QENTEXT0.PQD: no TEXT \"credits\"\n"},
        {"CREDITS.PQD", "DELT", "stars", "RESOURCE\\CREDITS.PQD: no DELT \"stars\"\n"},
        {"CREDITS.PQD", "DELT", "redbar", "RESOURCE\\CREDITS.PQD: no DELT \"redbar\"\n"},
        {"CREDITS.PQD", "DELT", "bluebar", "RESOURCE\\CREDITS.PQD: no DELT \"bluebar\"\n"},
        {"CREDITS.PQD", "PLTT", "colors", "RESOURCE\\CREDITS.PQD: no PLTT \"colors\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const std::filesystem::path path = tree.install / "RESOURCE" / row.file;
        const std::filesystem::path kept = scratch.path / "kept.pqd";
        std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing);
        if (row.type == nullptr) {
            std::filesystem::remove(path);
        } else if (std::string(row.file) == "CREDITS.PQD") {
            Pqd(row.file, Without(full, row.type, row.name));
        } else {
            tools::PqdContainer other;
            tools::PqdAdd(other, "TEXT", "qentext0", tools::TextBytes({{"ONE"}}));
            Pqd(row.file, other);
        }
        ExpectGoesOnAtOnce(90, RunCredits, kCreditsGoOn, row.message, row.type != nullptr);
        std::filesystem::copy_file(kept, path, std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
