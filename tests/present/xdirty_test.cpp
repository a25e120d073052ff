// XDIRTY: merging, overflow into the full-redraw list, the two pages, the
// always-full mode and the reading operations.
#include "lib/present/xdirty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/present/present_fixture.h"

namespace {

using Box = std::tuple<int, int, int, int>;  // left, top, right, bottom

Box BoxOf(const XRect& r) { return Box{r.left, r.top, r.right, r.bottom}; }
XRect RectOf(const Box& b) {
    return XRect{int16_t(std::get<1>(b)), int16_t(std::get<0>(b)), int16_t(std::get<3>(b)), int16_t(std::get<2>(b))};
}

class XDirtyTest : public presenttest::PresentFixture {
protected:
    void SetUp() override {
        PresentFixture::SetUp();
        // The start-up's full first frame is over on both pages: one page
        // mode, page 0, an empty list.
        XDirtyClearTwoPage();
        XDirtyFlip(0);
        XDirtyFlip(0);
    }
    static int16_t Add(const Box& b) {
        const XRect r = RectOf(b);
        return XDirtyAdd(&r);
    }
    static int16_t AddFull(const Box& b) {
        const XRect r = RectOf(b);
        return XDirtyAddFull(&r);
    }
    // Prepares the frame and reads what it shows (which flips the page).
    static std::vector<Box> Shown() {
        std::vector<Box> boxes;
        XDirtyPrepare();
        XRect r{};
        while (XDirtyNext(&r) != 0) boxes.push_back(BoxOf(r));
        std::sort(boxes.begin(), boxes.end());
        return boxes;
    }
};

TEST_F(XDirtyTest, AddsMergeByTheMeasuresFromTheNewRectangle) {
    struct Row {
        const char* what;
        std::vector<Box> adds;
        std::vector<Box> shown;
    };
    const std::vector<Row> rows = {
        {"the same twice", {{0, 0, 10, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}},
        {"half the width", {{0, 0, 10, 10}, {5, 0, 15, 10}}, {{0, 0, 15, 10}}},
        {"a smaller overlap", {{0, 0, 10, 10}, {6, 0, 16, 10}}, {{0, 0, 16, 10}}},
        {"down-right corner", {{0, 0, 10, 10}, {9, 9, 20, 20}}, {{0, 0, 20, 20}}},
        {"up-left corner", {{9, 9, 20, 20}, {0, 0, 10, 10}}, {{0, 0, 10, 10}, {9, 9, 20, 20}}},
        {"touching sides", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}},
        {"touching top and bottom", {{0, 0, 10, 10}, {0, 10, 10, 20}}, {{0, 0, 10, 10}, {0, 10, 10, 20}}},
        {"empty", {{5, 5, 5, 9}, {3, 3, 4, 2}}, {}},
        {"a wide one over two", {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 0, 35, 10}}, {{0, 0, 40, 10}}},
        {"inside", {{0, 0, 40, 40}, {10, 10, 12, 12}}, {{0, 0, 40, 40}}},
    };
    for (const Row& row : rows) {
        for (const Box& b : row.adds) EXPECT_EQ(Add(b), 1) << row.what;
        EXPECT_EQ(Shown(), row.shown) << row.what;
    }
}

TEST_F(XDirtyTest, TheRectangleAfterTheLastRoomSwitchesTheFrameToTheFullList) {
    XDirtyClearFull();
    EXPECT_EQ(AddFull({0, 0, 320, 200}), 1);
    for (int16_t i = 0; i < 64; ++i) EXPECT_EQ(Add({3 * i, 0, 3 * i + 1, 1}), 1) << i;
    EXPECT_EQ(Add({0, 50, 10, 60}), 0);    // the 65th
    EXPECT_EQ(Add({0, 100, 10, 110}), 0);  // and every later add of the frame
    EXPECT_EQ(Shown(), (std::vector<Box>{{0, 0, 320, 200}}));
    // The next frame collects again.
    EXPECT_EQ(Add({1, 2, 3, 4}), 1);
    EXPECT_EQ(Shown(), (std::vector<Box>{{1, 2, 3, 4}}));
    // The full list holds at most 64 too.
    for (int16_t i = 1; i < 64; ++i) EXPECT_EQ(AddFull({0, 0, 1, 1}), 1);
    EXPECT_EQ(AddFull({0, 0, 1, 1}), 0);
}

TEST_F(XDirtyTest, TwoPagesShowEachAreaInTwoFramesAndAnEmptyFrameThePreviousOne) {
    XDirtySetTwoPage();
    EXPECT_EQ(Add({0, 0, 10, 10}), 1);
    EXPECT_EQ(Shown(), (std::vector<Box>{{0, 0, 10, 10}}));
    EXPECT_EQ(Add({100, 100, 110, 110}), 1);
    EXPECT_EQ(Shown(), (std::vector<Box>{{0, 0, 10, 10}, {100, 100, 110, 110}}));
    // Nothing added: the previous frame's own rectangle only.
    EXPECT_EQ(Shown(), (std::vector<Box>{{100, 100, 110, 110}}));
    EXPECT_EQ(Shown(), (std::vector<Box>{}));
    // The previous frame's rectangles merge with this frame's.
    EXPECT_EQ(Add({50, 0, 60, 10}), 1);
    EXPECT_EQ(Shown(), (std::vector<Box>{{50, 0, 60, 10}}));
    EXPECT_EQ(Add({55, 0, 70, 10}), 1);
    EXPECT_EQ(Shown(), (std::vector<Box>{{50, 0, 70, 10}}));
}

TEST_F(XDirtyTest, AnOverflowOnEitherPageShowsTheFullListInTwoPageMode) {
    XDirtySetTwoPage();
    XDirtyClearFull();
    AddFull({0, 0, 320, 200});
    XDirtyUseFull();  // this page overflows
    EXPECT_EQ(Add({1, 1, 2, 2}), 0);
    EXPECT_EQ(Shown(), (std::vector<Box>{{0, 0, 320, 200}}));
    // The other page's frame: its own add is kept, but the previous page
    // overflowed, so the frame is shown whole once more.
    EXPECT_EQ(Add({1, 1, 2, 2}), 1);
    EXPECT_EQ(Shown(), (std::vector<Box>{{0, 0, 320, 200}}));
    EXPECT_EQ(Add({5, 5, 6, 6}), 1);
    EXPECT_EQ(Shown(), (std::vector<Box>{{1, 1, 2, 2}, {5, 5, 6, 6}}));
}

TEST_F(XDirtyTest, FlipSavesKeepRestoresAndAlwaysFullReplacesEveryFrame) {
    // Flip with save keeps the frame as its page's list for the next frame.
    XDirtySetTwoPage();
    Add({0, 0, 4, 4});
    XDirtyFlip(1);
    EXPECT_EQ(Shown(), (std::vector<Box>{{0, 0, 4, 4}}));

    // NextKeep ends by restoring the frame's own rectangles.
    XDirtyClearTwoPage();
    Add({10, 10, 20, 20});
    XDirtyPrepare();
    XRect r{};
    ASSERT_EQ(XDirtyNextKeep(&r), 1);
    EXPECT_EQ(BoxOf(r), (Box{10, 10, 20, 20}));
    EXPECT_EQ(XDirtyNextKeep(&r), 0);
    EXPECT_EQ(Shown(), (std::vector<Box>{{10, 10, 20, 20}}));  // still there, now flipped

    // The page list is read on its own.
    Add({7, 7, 8, 8});
    XDirtyPrepare();
    XDirtyPageReset();
    ASSERT_EQ(XDirtyPageNext(&r), 1);
    EXPECT_EQ(BoxOf(r), (Box{7, 7, 8, 8}));
    EXPECT_EQ(XDirtyPageNext(&r), 0);  // flips
    EXPECT_EQ(Shown(), (std::vector<Box>{}));

    XDirtyClearFull();
    AddFull({0, 0, 100, 100});
    XDirtySetAlwaysFull();
    EXPECT_EQ(XDirtyIsAlwaysFull(), 1);
    XDirtyFlip(0);
    EXPECT_EQ(Add({1, 1, 2, 2}), 0);
    EXPECT_EQ(Shown(), (std::vector<Box>{{0, 0, 100, 100}}));
    EXPECT_EQ(Shown(), (std::vector<Box>{{0, 0, 100, 100}}));
    XDirtyClearAlwaysFull();
    XDirtyFlip(0);
    EXPECT_EQ(Add({1, 1, 2, 2}), 1);
}

TEST_F(XDirtyTest, ChecksNameTheModule) {
    ExpectCheck("second init", XERR_CREATE_MODULE, "XDIRTY.C", [] { XDirtyInit(64); });
    XDirtyShutdown();
    ExpectCheck("add before init", XERR_NOT_CREATED, "XDIRTY.C", [] { Add({0, 0, 1, 1}); });
    ExpectCheck("prepare before init", XERR_NOT_CREATED, "XDIRTY.C", [] { XDirtyPrepare(); });
    ExpectCheck("page reset before init", XERR_NOT_CREATED, "XDIRTY.C", [] { XDirtyPageReset(); });
    XDirtyInit(64);
}

}  // namespace
