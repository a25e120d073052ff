// The title crawl: the lines' motion and perspective drawing on their own,
// then whole runs on the demo's TITLE.PQD with a probe in every frame (one
// run on a fast machine and one on a slow one serve most checks), the skip
// keys, the queued stream and the missing files and resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/front/titlecrawl.h"
#include "lib/platform/xio.h"
#include "lib/platform/xstream.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfade.h"
#include "lib/present/xfont.h"
#include "tests/front/opening_fixture.h"

namespace {

using fronttest::OpeningFixture;

constexpr int kW = 320, kH = 200;

// ------------------------------------------------------------------ the lines on their own

TEST(CrawlLineTest, ALineRisesARowAFrameThenSlowsEvenlyUntilItStops) {
    CrawlLine line = CrawlLineAtStart(0, false);
    EXPECT_EQ(line.y, 300);
    EXPECT_EQ(line.sourceRow, 0);
    EXPECT_EQ(CrawlLineAtStart(13, false).y, 300 + 28 * 13);
    EXPECT_EQ(CrawlLineAtStart(13, false).sourceRow, 60);
    EXPECT_EQ(CrawlLineAtStart(2, true).y, 260 + 56);
    // Line 0 reaches row 199 with the move of frame 100.
    for (int f = 0; f <= 100; ++f) {
        EXPECT_EQ(line.y, 300 - f) << f;
        MoveCrawlLine(&line);
    }
    EXPECT_EQ(line.y, 199);
    EXPECT_EQ(line.rowsPerFrame, 0);
    // From there it rises ever less (in sub-rows), and stops with the move
    // of frame 356, some 127 rows higher.
    int32_t last = int32_t{line.y} * 4096 - line.accumulator, rise = 4096;
    int moves = 0;
    while (line.active != 0 && moves < 1000) {
        MoveCrawlLine(&line);
        ++moves;
        const int32_t now = int32_t{line.y} * 4096 - line.accumulator;
        EXPECT_LE(last - now, rise) << "move " << moves;
        rise = last - now;
        last = now;
    }
    EXPECT_EQ(moves, 256);
    EXPECT_EQ(line.y, 72);
    // A stopped line stays where it is.
    MoveCrawlLine(&line);
    EXPECT_EQ(line.y, 72);
}

TEST(CrawlLineTest, WidthStepsOfTheRowWidths) {
    struct Row {
        int16_t width, step;
        uint16_t fraction;
    };
    for (const Row& r : {Row{320, 0, 0}, Row{1, 319, 0}, Row{220, 0, 29789}, Row{160, 1, 0}, Row{6, 52, 21845},
                         Row{0, 0, 0}, Row{-4, 0, 0}, Row{321, 0, 0}}) {
        int16_t step = -1;
        uint16_t fraction = 1;
        GetCrawlWidthStep(r.width, &step, &fraction);
        EXPECT_EQ(step, r.step) << r.width;
        EXPECT_EQ(fraction, r.fraction) << r.width;
    }
}

class CrawlDrawTest : public OpeningFixture {
protected:
    // The line drawn onto a cleared canvas from `bitmap`; the canvas.
    std::vector<uint8_t> Draw(const CrawlLine& line, const std::vector<uint8_t>& bitmap, int16_t fade) {
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(Runs([&] {
            XCanvasResetClip();
            XCanvasClear();
            DrawCrawlLine(line, bitmap.data(), fade);
            const uint8_t* p = XBmLock(XCanvasGetCurrent());
            pixels.assign(p, p + kW * kH);
            XBmUnlock(XCanvasGetCurrent());
        }));
        return pixels;
    }

    // A bitmap with only these source rows of line 0 set (every pixel).
    static std::vector<uint8_t> Rows(std::initializer_list<int> rows) {
        std::vector<uint8_t> b(kW * kH, 0);
        for (int j : rows) std::fill_n(b.begin() + j * kW, kW, uint8_t(7));
        return b;
    }

    static CrawlLine LineAt(int16_t y, int16_t accumulator = 0) {
        CrawlLine line = CrawlLineAtStart(0, false);
        line.y = y;
        line.accumulator = accumulator;
        return line;
    }
};

// The rows of the canvas that hold anything: row -> (left, right exclusive, colour).
struct Span {
    int left, right, colour;
    bool operator==(const Span&) const = default;
};
std::map<int, Span> Spans(const std::vector<uint8_t>& pixels) {
    std::map<int, Span> spans;
    for (int y = 0; y < kH; ++y) {
        int left = -1, right = -1, colour = -1;
        for (int x = 0; x < kW; ++x) {
            const uint8_t v = pixels[size_t(y * kW + x)];
            if (v == 0) continue;
            if (left < 0) left = x, colour = v;
            right = x + 1;
        }
        if (left >= 0) spans[y] = {left, right, colour};
    }
    return spans;
}

TEST_F(CrawlDrawTest, ALineAtRow150DrawsTheRowsUpToItsKeyDownFromIt) {
    // Key 220: the 15 source rows whose thresholds are at most 220, one
    // after another from row 150, each as wide as its screen row allows.
    std::vector<int> kept;
    for (int j = 0; j < kCrawlLineRows; ++j)
        if (CrawlRowDrops[j] <= 220) kept.push_back(j);
    ASSERT_EQ(kept.size(), 15u);
    std::vector<int> all(20);
    for (int j = 0; j < 20; ++j) all[size_t(j)] = j;
    const std::map<int, Span> spans = Spans(Draw(LineAt(150), Rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                                     15, 16, 17, 18, 19}),
                                                 0));
    ASSERT_EQ(spans.size(), 15u);
    for (int r = 150; r < 165; ++r) {
        const int w = 320 - 2 * (200 - r);
        EXPECT_EQ(spans.at(r), (Span{160 - w / 2, 160 - w / 2 + w, std::max(96, (r - 40) / 2 + 96)})) << r;
    }
    EXPECT_EQ(spans.at(150).right - spans.at(150).left, 220);
    // Which source row lands on which screen row: each kept row on its own.
    for (int j = 0; j < kCrawlLineRows; ++j) {
        const std::map<int, Span> one = Spans(Draw(LineAt(150), Rows({j}), 0));
        const auto at = std::find(kept.begin(), kept.end(), j);
        if (at == kept.end()) {
            EXPECT_TRUE(one.empty()) << "source row " << j << " is above the key";
        } else {
            ASSERT_EQ(one.size(), 1u) << j;
            EXPECT_EQ(one.begin()->first, 150 + (at - kept.begin())) << j;
        }
    }
    // A fade lowers the colour, never below 96.
    EXPECT_EQ(Spans(Draw(LineAt(150), Rows({1}), 30)).at(150).colour, 96 + 55 - 30);
    EXPECT_EQ(Spans(Draw(LineAt(150), Rows({1}), 80)).at(150).colour, 96);
}

TEST_F(CrawlDrawTest, ALineAtRow43ShowsOnlyItsLastDroppingRowAndLinesBelowOrOffShowNothing) {
    const std::vector<uint8_t> solid = Rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    // Key 6: source row 18 alone, 6 pixels wide in the middle, colour 97.
    std::map<int, Span> spans = Spans(Draw(LineAt(43), solid, 0));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans.begin()->first, 43);
    EXPECT_EQ(spans.begin()->second, (Span{157, 163, 97}));
    EXPECT_EQ(Spans(Draw(LineAt(43), Rows({18}), 0)).size(), 1u);
    // Half a row further on (the accumulator past 2048) the key is 5: nothing.
    EXPECT_TRUE(Spans(Draw(LineAt(43, 2048), solid, 0)).empty());
    EXPECT_EQ(Spans(Draw(LineAt(43, 2047), solid, 0)).size(), 1u);
    // Rows at 200 and below are not drawn; an inactive line draws nothing.
    spans = Spans(Draw(LineAt(195), solid, 0));
    EXPECT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans.rbegin()->first, 199);
    EXPECT_TRUE(Spans(Draw(LineAt(200), solid, 0)).empty());
    CrawlLine stopped = LineAt(150);
    stopped.active = 0;
    EXPECT_TRUE(Spans(Draw(stopped, solid, 0)).empty());
    // The pixels of 0 in the source leave the screen alone: a source whose
    // right half is 0 lights the left half of the row.
    std::vector<uint8_t> half = solid;
    for (int j = 0; j < 20; ++j) std::fill_n(half.begin() + j * kW + 160, 160, uint8_t(0));
    const std::map<int, Span> left = Spans(Draw(LineAt(160), half, 0));
    ASSERT_EQ(left.count(160), 1u);
    EXPECT_EQ(left.at(160).left, 40);
    EXPECT_NEAR(left.at(160).right, 160, 1);
}

// ------------------------------------------------------------------ whole runs

class TitleCrawlTest : public OpeningFixture {
protected:
    // What the probe saw in one frame.
    struct Seen {
        int16_t counter, fade;
        int16_t line0Y, line0Active, line17Y, line17Active;
        int16_t logoScale, logoVisible, starsVisible, alongVisible;
        uint8_t fadeType, fadePalette;
        int16_t fadeBatch;
        bool logoBlack;
        size_t viewport0Width;
    };

    std::vector<Seen> RunWatched(ScreenId* next) {
        std::vector<Seen> seen;
        ProbeEachFrame([&seen](int32_t frame) {
            EXPECT_EQ(size_t(frame), seen.size());
            const TitleCrawlState& s = GetTitleCrawlState();
            XActor* logo = XActorFind(XACTOR_TAG_DELT, "vaskelor");
            XActor* stars = XActorFind(XACTOR_TAG_DELT, "stars");
            XActor* along = XActorFind(XACTOR_TAG_DELT, "along");
            const XFadeState* fade = XFadeGetState();
            XRect view{};
            XViewGetRect(0, &view);
            seen.push_back({s.frame, s.fade, s.lines[0].y, s.lines[0].active, s.lines[17].y, s.lines[17].active, logo->scaleX,
                            int16_t(XActorIsVisible(logo)), int16_t(XActorIsVisible(stars)),
                            int16_t(XActorIsVisible(along)), fade->screen.type, fade->palette.type, fade->screen.batch,
                            XPalIsTargetColour(81, 96, 0, 0, 0) != 0 && XPalIsTargetColour(97, 97, 0, 0, 0) == 0,
                            size_t(view.right - view.left)});
        });
        *next = Run(8, RunTitleCrawl);
        return seen;
    }
};

TEST_F(TitleCrawlTest, AFastMachineCrawlsItsWholeCourse) {
    ScreenId next = 0;
    const std::vector<Seen> seen = RunWatched(&next);
    EXPECT_EQ(next, kCrawlGoOn);
    EXPECT_EQ(record.skip, 0);
    // 691 frames: the end is seen by the hook of frame 690.
    ASSERT_EQ(seen.size(), 691u);
    for (size_t f = 0; f < seen.size(); ++f) ASSERT_EQ(seen[f].counter, int16_t(f)) << "no jump on a fast machine";

    // The logo: hidden until frame 39, shown at 460 and shrinking by a step
    // that starts at 12 and drops by one every 256 / 48 frames between
    // frames 40 and 99, down to 1; hidden from frame 100.
    for (int f = 0; f < 39; ++f) EXPECT_EQ(seen[size_t(f)].logoVisible, 0) << f;
    EXPECT_NE(seen[39].logoVisible, 0);
    EXPECT_EQ(seen[39].logoScale, 460);
    std::vector<int> steps;
    for (int f = 40; f <= 100; ++f) steps.push_back(seen[size_t(f) - 1].logoScale - seen[size_t(f)].logoScale);
    EXPECT_EQ(steps.front(), 12);
    EXPECT_TRUE(std::is_sorted(steps.rbegin(), steps.rend())) << "the step only drops";
    EXPECT_EQ(steps.back(), 1);
    // It drops 11 times in 60 frames of 48: after frames 45, 50, 56, ...
    EXPECT_EQ(steps[size_t(45 - 40)], 12);
    EXPECT_EQ(steps[size_t(46 - 40)], 11);
    EXPECT_EQ(std::set<int>(steps.begin(), steps.end()).size(), 12u);
    EXPECT_EQ(seen[99].logoVisible, 1);
    EXPECT_EQ(seen[100].logoVisible, 0);
    // Its colours go black from frame 84 in a cross-fade of 16 shows.
    EXPECT_FALSE(seen[83].logoBlack);
    EXPECT_TRUE(seen[84].logoBlack);
    EXPECT_EQ(seen[84].fadeType, XFADE_TYPE_MIDDLE);
    EXPECT_EQ(seen[84].fadePalette, XFADE_PAL_CROSS);
    EXPECT_EQ(seen[84].fadeBatch, 0);

    // The opening picture until frame 38, the stars from 39 after a fade
    // through black at 38, in one show.
    EXPECT_NE(seen[37].alongVisible, 0);
    EXPECT_EQ(seen[38].alongVisible, 0);
    EXPECT_EQ(seen[38].starsVisible, 0);
    EXPECT_EQ(seen[38].fadeType, XFADE_TYPE_MIDDLE);
    EXPECT_EQ(seen[38].fadePalette, XFADE_PAL_OUT_IN);
    EXPECT_EQ(seen[38].fadeBatch, 1);
    for (size_t f = 39; f < seen.size(); ++f) ASSERT_NE(seen[f].starsVisible, 0) << f;

    // The lines: line 0 comes onto the screen at frame 100, line 17 28 x 17
    // frames later; all stop at frame 689.
    EXPECT_EQ(seen[100].line0Y, 199);
    EXPECT_EQ(seen[100 + 28 * 17].line17Y, 199);
    EXPECT_EQ(seen[356].line0Active, 0);
    EXPECT_NE(seen[689].line17Active, 0);
    EXPECT_EQ(seen[690].line17Active, 0);
    EXPECT_EQ(seen[100].viewport0Width, 320u);

    // The fade counter: one more on each odd frame from 621 (seen a frame later).
    for (size_t f = 1; f < seen.size(); ++f) {
        const int counter = int(f) - 1;
        const int expected = counter >= 620 ? (counter - 620 + 1) / 2 : 0;
        ASSERT_EQ(seen[f].fade, expected) << "frame " << f;
    }
    EXPECT_EQ(seen[690].fade, 35);

    // The font stays for the next run.
    EXPECT_TRUE(Runs([] { EXPECT_NE(XFontGetSlot(2), nullptr); }));
}

TEST_F(TitleCrawlTest, ASlowMachineJumpsFrom40To64AndShowsThePlainLogo) {
    ASSERT_TRUE(Runs([] { XIoSetMachineClass(1); }));
    ScreenId next = 0;
    const std::vector<Seen> seen = RunWatched(&next);
    EXPECT_EQ(next, kCrawlGoOn);
    ASSERT_EQ(seen.size(), 691u - 24u);
    EXPECT_EQ(seen[39].counter, 39);
    EXPECT_EQ(seen[40].counter, 64);
    EXPECT_EQ(seen.back().counter, kCrawlEndFrame);
    // The lines start 40 rows higher.
    EXPECT_EQ(seen[0].line0Y, 260 - 1);
    // The plain logo: shown at 39, never scaled, its fade at counter 84 in
    // one show of 32 steps.
    EXPECT_EQ(seen[38].logoVisible, 0);
    EXPECT_NE(seen[39].logoVisible, 0);
    for (const Seen& s : seen) ASSERT_EQ(s.logoScale, 256);
    const size_t at84 = 84 - 24;
    EXPECT_EQ(seen[at84].counter, 84);
    EXPECT_FALSE(seen[at84 - 1].logoBlack);
    EXPECT_TRUE(seen[at84].logoBlack);
    EXPECT_EQ(seen[at84].fadeType, XFADE_TYPE_MIDDLE32);
    EXPECT_EQ(seen[at84].fadeBatch, 1);
}

TEST_F(TitleCrawlTest, SpaceGoesOnAndEnterSkipsAtAnyFrame) {
    struct Row {
        int ms;
        const char* key;
        ScreenId next;
    };
    for (const Row& row : {Row{300, "Space", kCrawlGoOn}, Row{300, "Enter", kCrawlSkip},
                           Row{20000, "Space", kCrawlGoOn}, Row{20000, "Enter", kCrawlSkip}}) {
        SCOPED_TRACE(std::string(row.key) + " after " + std::to_string(row.ms) + " ms");
        ScriptFromNow({{row.ms, std::string("key press ") + row.key}});
        int32_t frames = 0;
        ProbeEachFrame([&frames](int32_t) { ++frames; });
        EXPECT_EQ(Run(8, RunTitleCrawl), row.next);
        EXPECT_EQ(record.skip, 1);
        EXPECT_LT(frames, 300);
        EXPECT_GT(frames, row.ms / 100);
    }
}

TEST_F(TitleCrawlTest, TheLinesTextIsDrawnOnceAsTheyComeIntoView) {
    ScriptFromNow({{9500, "key press Space"}});  // about frame 115
    std::vector<uint8_t> rows0, rows1;
    int drawn0At = -1;
    ProbeEachFrame([&](int32_t frame) {
        const TitleCrawlState& s = GetTitleCrawlState();
        if (drawn0At < 0 && s.lines[0].drawn != 0) drawn0At = frame;
        if (frame == 110) {
            const uint8_t* p = XBmLock(&s.bitmap);
            rows0.assign(p, p + 20 * kW);
            rows1.assign(p + 20 * kW, p + 40 * kW);
            XBmUnlock(&s.bitmap);
        }
    });
    Run(8, RunTitleCrawl);
    // Drawn in frame 99, when its top reached row 200: seen in frame 100.
    EXPECT_EQ(drawn0At, 100);
    ASSERT_EQ(rows0.size(), size_t(20 * kW));
    const auto count = [](const std::vector<uint8_t>& v, uint8_t value) { return std::count(v.begin(), v.end(), value); };
    EXPECT_GT(count(rows0, 15), 200) << "line 0's words in colour 15";
    EXPECT_EQ(count(rows0, 15) + count(rows0, 0), std::ptrdiff_t(rows0.size()));
    EXPECT_EQ(count(rows1, 15), 0) << "line 1 is not in view yet";
}

TEST_F(TitleCrawlTest, TheFirstSceneStreamIsQueued) {
    // The stream reader drops a file it cannot open: let it be there.
    std::filesystem::create_directories(tree.cd / "ASTREAM");
    std::ofstream(tree.cd / "ASTREAM" / "OS1-V3.WRK", std::ios::binary) << std::string(64 * 1024, '\0');
    for (const auto& [kind, name] : {std::pair<uint8_t, std::string>{1, "\\qendemo\\astream\\os1-v3.wrk"},
                                     {2, "qendemo\\astream\\os1-v3.wrk"}}) {
        InstallKind = kind;
        ScriptFromNow({{200, "key press Space"}});
        std::string queued;
        ProbeEachFrame([&queued](int32_t frame) {
            XStreamEntry entry{};
            const int16_t n = XStreamViewForTest().queued;
            if (frame == 0 && XStreamEntryForTest(int16_t(n - 1), &entry) != 0) queued = entry.name;
        });
        Run(8, RunTitleCrawl);
        EXPECT_EQ(queued, name) << "install kind " << int(kind);
    }
}

TEST_F(TitleCrawlTest, AMissingFileOrResourceGoesOnAtOnce) {
    const tools::PqdContainer full = tools::DemoTitleContainer();
    struct Row {
        const char* type;
        const char* name;
        std::string message;
    };
    const Row rows[] = {
        {nullptr, nullptr, "RESOURCE\\TITLE.PQD: missing\n"},
        {"TEXT", "title", "RESOURCE\\TITLE.PQD: no TEXT \"title\"\n"},
        {"FONT", "helv-20", "RESOURCE\\TITLE.PQD: no FONT \"helv-20\"\n"},
        {"DELT", "along", "RESOURCE\\TITLE.PQD: no DELT \"along\"\n"},
        {"DELT", "vaskelor", "RESOURCE\\TITLE.PQD: no DELT \"vaskelor\"\n"},
        {"DELT", "stars", "RESOURCE\\TITLE.PQD: no DELT \"stars\"\n"},
        {"PLTT", "title", "RESOURCE\\TITLE.PQD: no PLTT \"title\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        if (row.type == nullptr) {
            std::filesystem::remove(tree.install / "RESOURCE" / "TITLE.PQD");
        } else {
            Pqd("TITLE.PQD", Without(full, row.type, row.name));
        }
        // Without the file nothing runs, not even the loop that frees a probe.
        ExpectGoesOnAtOnce(8, RunTitleCrawl, kCrawlGoOn, row.message, row.type != nullptr);
    }
}

}  // namespace
