// Captions: the fades of the titles, the speakers' lines and when they
// show, the first run of a screen, at most three at once, and the screen
// under them put back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/front/captions.h"
#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "game/sound/gamesnd.h"
#include "lib/platform/xbm.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xview.h"
#include "tests/front/career_fixture.h"

namespace {

// Canvas() and PaintCanvas() treat the front bitmap as kWidth*kHeight bytes in one block, one byte
// per pixel.
constexpr int kWidth = 320, kHeight = 200;

class CaptionTest : public fronttest::CareerFixture {
protected:
    // Loads the shell resources and game text, then sets SecondSoundDriver to 1, so speaker lines
    // show only when the captions option is on.
    void SetUp() override {
        CareerFixture::SetUp();
        LoadShellResources();
        ASSERT_TRUE(Runs([] { LoadGameText(); }));
        SecondSoundDriver = 1;
    }
    void TearDown() override {
        // Stops captions that a test started and never ended, so the next test begins with none
        // running.
        if (started && !ended) {
            EXPECT_TRUE(Runs([] { StopScreenCaptions(0); }));
        }
        // Drops any table a test installed with SetCaptionTable before the fixture is torn down.
        SetCaptionTable(nullptr);
        CareerFixture::TearDown();
    }
    // The captions of frame f.
    static const ScreenCaptionState& At(int32_t f) {
        // Advances the lower actor to frame f and returns the one shared state. Each call
        // overwrites what an earlier returned reference shows, so read the fields before calling
        // again.
        UpdateScreenCaptions(GetScreenCaptionState().lower, f);
        return GetScreenCaptionState();
    }
    // Copies the front bitmap while it is locked, so a later comparison is unaffected by the view
    // drawing into it.
    static std::vector<uint8_t> Canvas() {
        XBitmap* front = XCanvasGetFront();
        const uint8_t* p = XBmLock(front);
        std::vector<uint8_t> pixels(p, p + kWidth * kHeight);
        XBmUnlock(front);
        return pixels;
    }
    static void PaintCanvas() {
        XBitmap* front = XCanvasGetFront();
        uint8_t* p = XBmLock(front);
        // Fills the canvas with the varied values 40..136 (40 + i % 97), so a caption drawn over
        // any part of it changes bytes a restore must put back.
        for (int i = 0; i < kWidth * kHeight; ++i) p[i] = static_cast<uint8_t>(40 + i % 97);
        XBmUnlock(front);
    }
};

TEST_F(CaptionTest, TitlesFadeInAndOut) {
    struct Row {
        int32_t frame;
        int16_t shown;
        int16_t colour;  // of the first caption
    };
    // Screen 10: two style-0 titles of frames 4..100, two style-1 titles
    // of 130..190 (twice as fast).
    const Row rows[] = {{3, 0, 0},     {4, 2, 16},    {5, 2, 17},    {18, 2, 30},   {19, 2, 31},  {50, 2, 31},
                        {85, 2, 31},   {86, 2, 30},   {99, 2, 17},   {100, 0, 0},   {130, 2, 16}, {131, 2, 18},
                        {137, 2, 30},  {138, 2, 31},  {182, 2, 31},  {183, 2, 30},  {189, 2, 18}, {190, 0, 0}};
    // Style 0 gains one colour step per frame: 16 at frame 4, 31 by frame 19. It holds at 31, then
    // falls to 17 at frame 99 and is gone at frame 100. Style 1 gains two steps per frame: 16 at
    // frame 130, 18 at 131, 31 by 138. It is gone at 190.
    ASSERT_TRUE(Runs([&] {
        StartScreenCaptions(10);
        for (const Row& row : rows) {
            const ScreenCaptionState& s = At(row.frame);
            ASSERT_EQ(s.shown, row.shown) << row.frame;
            if (row.shown == 0) continue;
            EXPECT_EQ(s.captions[0].colour, row.colour) << row.frame;
            EXPECT_EQ(s.captions[1].colour, row.colour) << row.frame;
            // Each title is centred on x 160, half of kWidth.
            EXPECT_EQ(s.captions[0].x, 160 - s.captions[0].width / 2) << row.frame;
            EXPECT_EQ(s.captions[0].y, row.frame < 130 ? 4 : 180);
            EXPECT_EQ(s.captions[1].y, row.frame < 130 ? 14 : 190);
        }
    }));
}

TEST_F(CaptionTest, SpeakersShowWithTheCaptionsOptionOrWithoutASecondDriver) {
    struct Row {
        int16_t option;
        uint16_t secondDriver;
        int16_t shown;
    };
    // Speaker lines are hidden only when the option is 0 and a second driver is present. Clearing
    // either one shows both lines.
    const Row rows[] = {{0, 1, 0}, {1, 1, 2}, {0, 0, 2}, {1, 0, 2}};
    ASSERT_TRUE(Runs([&] {
        StartScreenCaptions(30);  // a dialogue: two lines of one speaker on frames 8..55
        for (const Row& row : rows) {
            CurrentFrontOptions.captions = row.option;
            SecondSoundDriver = row.secondDriver;
            const ScreenCaptionState& s = At(20);
            EXPECT_EQ(s.shown, row.shown) << row.option << " " << row.secondDriver;
            for (int16_t i = 0; i < s.shown; ++i) {
                // Speaker lines here take colour 13 or 3 and come from file 0.
                EXPECT_TRUE(s.captions[i].colour == 13 || s.captions[i].colour == 3);
                EXPECT_EQ(s.captions[i].file, 0);
            }
        }
    }));
}

TEST_F(CaptionTest, AScreenShowsOnlyItsFirstRun) {
    // Adds up to 153, the record index of screen 406 within the whole table.
    const int16_t firstOf406InFile1 = 108 + 1 + 14 + 9 + 5 + 7 + 9;
    struct Row {
        int16_t screen;
        int16_t first;
        int16_t file;
    };
    // Screens 406 to 408 start at the records 153, 154 and 155. Screen 409 starts at record 213 in
    // file 2, and screen 580 at record 108 in file 1.
    const Row rows[] = {{406, firstOf406InFile1, 1}, {407, firstOf406InFile1 + 1, 1}, {408, firstOf406InFile1 + 2, 1},
                        {409, 213, 2}, {580, 108, 1}, {10, 0, 0}};
    ASSERT_TRUE(Runs([&] {
        for (const Row& row : rows) {
            StartScreenCaptions(row.screen);
            const ScreenCaptionState& s = GetScreenCaptionState();
            EXPECT_EQ(s.first, row.first) << row.screen;
            EXPECT_EQ(kCaptionTable[s.first].screen, row.screen);
            // A one-record screen ends one past its first record. Screen 10 has four records, 0 to
            // 3, so its end is 4.
            EXPECT_EQ(s.end, row.screen == 10 ? 4 : row.first + 1) << row.screen;
            const ScreenCaptionState& shown = At(kCaptionTable[row.first].firstFrame);
            ASSERT_GE(shown.shown, 1) << row.screen;
            EXPECT_EQ(shown.captions[0].file, row.file) << row.screen;
            // A caption's index counts from the start of its own file, not from the start of the
            // table.
            EXPECT_EQ(shown.captions[0].index, row.first - kCaptionFileBase[row.file]) << row.screen;
            StopScreenCaptions(row.screen);
        }
        // A screen with no records sets first to -1, creates no upper actor and shows nothing on
        // any frame.
        StartScreenCaptions(11);  // no captions
        EXPECT_EQ(GetScreenCaptionState().first, -1);
        EXPECT_EQ(GetScreenCaptionState().upper, nullptr);
        EXPECT_EQ(At(5).shown, 0);
    }));
}

TEST_F(CaptionTest, TheTableFollowsItsLayout) {
    int styles[4] = {};
    int offsets = 0;
    // Every record before the sentinel has a style below 4, an xOffset in -40..50, and a first
    // frame before its end frame. Its file number follows the kCaptionFileBase boundaries.
    for (int16_t k = 0; k < kCaptionRecords; ++k) {
        const CaptionRecord& r = kCaptionTable[k];
        ASSERT_LT(r.style, 4) << k;
        ++styles[r.style];
        if (r.xOffset != 0) ++offsets;
        EXPECT_GE(r.xOffset, -40) << k;
        EXPECT_LE(r.xOffset, 50) << k;
        EXPECT_LT(r.firstFrame, r.endFrame) << k;
        const int16_t file = k < kCaptionFileBase[1] ? 0 : k < kCaptionFileBase[2] ? 1 : 2;
        EXPECT_EQ(r.file, file) << k;
    }
    // These style counts add up to 216 records.
    EXPECT_EQ(std::vector<int>(styles, styles + 4), (std::vector<int>{4, 23, 119, 70}));
    EXPECT_EQ(offsets, 24);
    // The table ends with a sentinel record whose screen is -1.
    EXPECT_EQ(kCaptionTable[kCaptionRecords].screen, -1);
    const CaptionRecord screen580 = kCaptionTable[108];
    EXPECT_EQ(screen580.screen, 580);
    EXPECT_EQ(screen580.firstFrame, 4);
    EXPECT_EQ(screen580.endFrame, 60);
    EXPECT_EQ(screen580.y, 190);
}

TEST_F(CaptionTest, AtMostThreeShowAtOnce) {
    static const CaptionRecord table[] = {
        {77, 0, 0, 10, 0, 20, 1},  {77, 0, 0, 10, 0, 40, 1}, {77, 0, 0, 10, 0, 60, 1},
        {77, 0, 0, 10, 0, 80, 1},  {-1, -1, -1, -1, -1, -1, 0xFF},
    };
    // Four records of screen 77, then the sentinel. The checks below show that the third caption
    // kept is record 2 (y 60), so the fourth record is left out.
    SetCaptionTable(table);
    ASSERT_TRUE(Runs([&] {
        StartScreenCaptions(77);
        const ScreenCaptionState& s = At(2);
        ASSERT_EQ(s.shown, 3);
        EXPECT_EQ(s.captions[2].y, 60);
        EXPECT_EQ(s.captions[2].index, 2);
    }));
}

// Frames run by hand: the tick, then the actors drawn upper first.
TEST_F(CaptionTest, TheScreenUnderTheCaptionsComesBack) {
    // The shown counts expect one record on frames 2 to 4 and the other on frames 3 to 5.
    static const CaptionRecord table[] = {
        {77, 0, 2, 5, 0, 50, 2},
        {77, 0, 3, 6, 20, 60, 3},
        {-1, -1, -1, -1, -1, -1, 0xFF},
    };
    SetCaptionTable(table);
    CurrentFrontOptions.captions = 1;
    ASSERT_TRUE(Runs([&] {
        // With erasing off, starting the captions keeps a background. With erasing on, none is
        // kept.
        XViewEraseScreenOff();
        StartScreenCaptions(77);
        ASSERT_NE(GetScreenCaptionState().background, 0);
        PaintCanvas();
        const std::vector<uint8_t> before = Canvas();
        for (int32_t f = 0; f <= 8; ++f) {
            XActorTickAll(f);
            XActorDrawAll(0);
            const ScreenCaptionState& s = GetScreenCaptionState();
            const bool captioned = f >= 2 && f < 6;
            EXPECT_EQ(s.shown, f < 2 || f >= 6 ? 0 : f == 2 || f == 5 ? 1 : 2) << f;
            // The canvas differs from the painted one exactly on captioned frames. On frame 6 the
            // saved area must restore every byte.
            EXPECT_EQ(Canvas() != before, captioned) << f;
            // The area under the captions is saved on every frame that draws them.
            EXPECT_TRUE(s.areaSaved || !captioned) << f;
        }
        // Once the last caption ends, the upper and lower actors are both hidden.
        EXPECT_EQ(XActorIsVisible(GetScreenCaptionState().upper), 0);
        EXPECT_EQ(XActorIsVisible(GetScreenCaptionState().lower), 0);
        // Turns erasing back on, so the tests that follow run with the view's usual behaviour.
        XViewEraseScreenOn();
    }));
}

TEST_F(CaptionTest, AnAreaTooLargeToSaveIsRedrawnInstead) {
    // Captions at y 10 and y 180 span most of the screen, so the area under them is never saved.
    static const CaptionRecord table[] = {
        {77, 0, 0, 4, 0, 10, 0},
        {77, 0, 0, 4, 0, 180, 0},
        {-1, -1, -1, -1, -1, -1, 0xFF},
    };
    SetCaptionTable(table);
    ASSERT_TRUE(Runs([&] {
        XViewEraseScreenOff();
        StartScreenCaptions(77);
        XView* view = XViewGetCurrent();
        for (int32_t f = 0; f < 4; ++f) {
            XActorTickAll(f);
            XActorDrawAll(0);
            EXPECT_FALSE(GetScreenCaptionState().areaSaved) << f;
        }
        // Clears redrawAll first, so the check after frame 4 shows that removing the captions set
        // it.
        view->redrawAll = 0;
        XActorTickAll(4);
        EXPECT_EQ(GetScreenCaptionState().shown, 0);
        EXPECT_EQ(view->redrawAll, 1) << "the captions go with a whole redraw";
        XViewEraseScreenOn();
        StopScreenCaptions(77);
        // A view that erases its screen every frame keeps no background.
        StartScreenCaptions(77);
        EXPECT_EQ(GetScreenCaptionState().background, 0);
    }));
}

}  // namespace
