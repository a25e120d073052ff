// The span renderer's front half: camera space, projection, near-plane
// clipping, the edge walkers and polygons turned into edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/render/camera.h"
#include "game/render/orient.h"
#include "game/render/vesa.h"
#include "tests/render/span_fixture.h"

namespace {

// The samples of an edge, top to bottom: (x in columns, shade).
struct EdgeView {
    int32_t top = -1;
    std::vector<int32_t> x;
    std::vector<int32_t> shade;
    const EdgeRecord* record = nullptr;
};

EdgeView EdgeAt(int32_t index) {
    EdgeView v;
    if (index == kNoEdge) return v;
    v.record = &SpanStores.edges[index];
    for (int32_t row = 0; row < kEdgeRowHeadCount && v.top < 0; ++row)
        for (int32_t e = EdgeRowHeads[row]; e != kNoEdge; e = SpanStores.edges[e].next)
            if (e == index) v.top = row;
    for (int32_t i = 0; i < v.record->rows; ++i) {
        const EdgeSample& s = SpanStores.samples[v.record->sample + i];
        v.x.push_back(s.x >> 8);
        v.shade.push_back(s.shade);
    }
    return v;
}

class SpanEdgeTest : public SpanTest {};

// ------------------------------------------------------------------ projection

TEST_F(SpanEdgeTest, ProjectionFollowsTheDisplaysConstants) {
    struct Case {
        const char* name;
        uint16_t mode;
        int32_t v;
        int32_t depth;
        int32_t offset;
        int32_t x, y;  // ProjectX, ProjectY
    };
    // 320x189: s 8, k 128, aspect 0xE8BA, centre (160, 94); 640x455: s 9,
    // k 256, no aspect, centre (320, 227).
    const Case cases[] = {
        {"320 centre", 0x13, 0, 100, 0, 160 + 1, 94 + 1},
        {"320 positive", 0x13, 100, 256, 0, 160 + 100, 94 + 91},
        {"320 negative", 0x13, -100, 256, 0, 160 - 100, 94 - 91},
        {"320 offset", 0x13, 100, 256, -30, 160 + 100, 94 + 91 - 30},
        {"320 depth 0", 0x13, 5, 0, 0, 160 + 0x7FFFFF00, 94 + 0x745CFF17},
        {"320 too large", 0x13, -0x40000000, 10, 0, 160 - 0x7FFFFF00, 94 - 0x745CFF17},
        {"640 positive", 0x101, 100, 256, 0, 320 + 201, 227 + 201},
        {"640 negative", 0x101, -3, 2, 7, 320 - 896, 227 - 896 + 7},
        // The quotient limit plus the half width passes 32 bits: saturated.
        {"640 too large", 0x101, 0x40000000, 1, 0, INT32_MAX, 0x7FFFFF00 + 227},
        {"640 too large negative", 0x101, -0x40000000, 1, 0, -0x7FFFFF00 + 320, -0x7FFFFF00 + 227},
        // Quotients between 2^31 and 2^32 fit the division but not the sign.
        {"640 past 31 bits", 0x101, 0x7FFFFF, 1, 0, INT32_MAX, 0x7FFFFF00 + 227},
    };
    for (const Case& c : cases) {
        View(c.mode, 64, c.mode == 0x13 ? 320 : 640, c.mode == 0x13 ? 189 : 455);
        SetVerticalViewOffset(c.offset);
        EXPECT_EQ(ProjectX(c.v, c.depth), c.x) << c.name;
        EXPECT_EQ(ProjectY(c.v, c.depth), c.y) << c.name;
    }
}

TEST_F(SpanEdgeTest, CameraSpaceIsTheDotProductWithTheCameraAxes) {
    // side = world x, down = -world z, forward = world y.
    const int32_t m[9] = {32767, 0, 0, 0, -32767, 0, 0, 0, 32767};
    std::copy(m, m + 9, CameraMatrix);
    EXPECT_EQ(CameraSpaceX(1000, 2000, 3000), 999);
    EXPECT_EQ(CameraSpaceY(1000, 2000, 3000), -3000);  // shifts round down
    EXPECT_EQ(CameraSpaceZ(1000, 2000, 3000), 1999);
    // Each product is shifted before the sum: -1 x 32767 >> 15 is -1.
    EXPECT_EQ(CameraSpaceX(-1, 0, 0), -1);
    // Sums wrap at 32 bits.
    const int32_t big[9] = {32767, 0, 0, 32767, 0, 0, 32767, 0, 0};
    std::copy(big, big + 9, CameraMatrix);
    EXPECT_EQ(CameraSpaceX(0x7FFF0000, 0x7FFF0000, 0), -262140);
}

TEST_F(SpanEdgeTest, NearPlaneClipMovesThePointToDepthOne) {
    int32_t p[3] = {-100, 50, -300};
    ClipToNearPlane(p, 300, 250, 100);  // three quarters of the way
    EXPECT_EQ(p[0], 200);
    EXPECT_EQ(p[1], 200);
    EXPECT_EQ(p[2], 1);
    int32_t front[3] = {5, 6, 7};
    ClipToNearPlane(front, 0, 0, 100);  // not behind: left alone
    EXPECT_EQ(front[0], 5);
    EXPECT_EQ(front[2], 7);
}

TEST_F(SpanEdgeTest, APolygonCornerBehindTheCameraBecomesTwoPoints) {
    View(0x101, 64, 640, 455);
    // A square whose third corner lies behind the camera.
    const int32_t square[4][3] = {{-100, -100, 200}, {100, -100, 200}, {100, 100, -200}, {-100, 100, 200}};
    ASSERT_EQ(ProjectPolygon(square, 4), 5);
    // The clip points lie on the near plane where the sides cross depth 0:
    // halfway from (100, -100, 200) and from (-100, 100, 200) to (100, 100).
    // Depth-1 projection: x << 9, far beyond the view.
    EXPECT_EQ(SpanPolygon.point[2].x, (100 << 9) + 320);
    EXPECT_EQ(SpanPolygon.point[2].y, (0 << 9) + 227);
    EXPECT_EQ(SpanPolygon.point[3].x, (0 << 9) + 320);
    EXPECT_EQ(SpanPolygon.point[3].y, (100 << 9) + 227);
    // Extremes and equal-position counts.
    EXPECT_EQ(SpanPolygon.left, 0);
    EXPECT_EQ(SpanPolygon.right, 2);
    EXPECT_EQ(SpanPolygon.top, 0);
    EXPECT_EQ(SpanPolygon.bottom, 3);
    EXPECT_EQ(SpanPolygon.sameColumn, 2);  // points 0 and 4 share the leftmost column
    EXPECT_EQ(SpanPolygon.sameRow, 2);

    // A neighbour at depth 0: the fraction is 1.0 (0x10000, past 16 bits)
    // and the clip point is that neighbour.
    const int32_t edge[3][3] = {{10, 20, -50}, {40, 80, 0}, {40, 80, 100}};
    ASSERT_EQ(ProjectPolygon(edge, 3), 4);
    EXPECT_EQ(SpanPolygon.point[1].x, (40 << 9) + 320);
    EXPECT_EQ(SpanPolygon.point[1].y, (80 << 9) + 227);

    // Huge coordinates on the near plane stop at the clip margin.
    const int32_t far[3][3] = {{0x7FFFFFFF, 0, -1}, {0x7FFFFFFF, 0, 10}, {0, 0, 10}};
    ProjectPolygon(far, 3);
    EXPECT_EQ(SpanPolygon.point[1].x, 0x7FFFFFFF - 512 + 320);
}

// ------------------------------------------------------------------ walkers

TEST_F(SpanEdgeTest, WalkersWriteOneSamplePerRowInsideTheView) {
    View(0x13, 64, 320, 189);
    Run([&] {
        BeginSpanFrame();
        // |dx| = |dy| / 2: steep with two rows a column, the first run half
        // a step (one row).
        const EdgeView steep = EdgeAt(AddSideEdge({10, 20}, {13, 26}, 0, 0, false));
        EXPECT_EQ(steep.top, 20);
        EXPECT_EQ(steep.x, (std::vector<int32_t>{10, 11, 11, 12, 12, 13}));
        // Shallow: x starts half a step along and moves a step a row.
        const EdgeView shallow = EdgeAt(AddSideEdge({10, 50}, {40, 53}, 0, 0, false));
        EXPECT_EQ(shallow.x, (std::vector<int32_t>{15, 25, 35}));
        // Given bottom-up with both ends inside: walked down from the top.
        const EdgeView reversed = EdgeAt(AddSideEdge({40, 53}, {10, 50}, 0, 0, false));
        EXPECT_EQ(reversed.top, 50);
        EXPECT_EQ(reversed.x, (std::vector<int32_t>{15, 25, 35}));
        // Running up out of the view from an inside start: filed at row 0,
        // samples computed from the bottom.
        const EdgeView up = EdgeAt(AddSideEdge({100, 3}, {100, -50}, 0, 0, false));
        EXPECT_EQ(up.top, 0);
        EXPECT_EQ(up.x, (std::vector<int32_t>{100, 100, 100}));
        // Across the whole view: cut to rows 0..188.
        const EdgeView across = EdgeAt(AddSideEdge({0, -1000}, {0, 1000}, 0, 0, false));
        EXPECT_EQ(across.top, 0);
        EXPECT_EQ(across.x.size(), 189u);
        // Horizontal and wholly outside sides make nothing.
        EXPECT_EQ(AddSideEdge({0, 10}, {50, 10}, 0, 0, false), kNoEdge);
        EXPECT_EQ(AddSideEdge({0, -10}, {50, 0}, 0, 0, false), kNoEdge);
        EXPECT_EQ(AddSideEdge({0, 189}, {50, 300}, 0, 0, false), kNoEdge);
        EXPECT_EQ(AddConstantEdge(5, 0, 3, 0), kNoEdge);
        // A bare record for samples written by the caller, cut at the view.
        const int32_t bare = AddEdge(180, 20);
        ASSERT_NE(bare, kNoEdge);
        EXPECT_EQ(SpanStores.edges[bare].rows, 9);
        EXPECT_EQ(AddEdge(-1, 5), kNoEdge);
        RenderSpans();
    });
}

TEST_F(SpanEdgeTest, AcrossTheViewTheStartMovesAlongTheSlope) {
    View(0x13, 64, 320, 189);
    Run([&] {
        BeginSpanFrame();
        // Shallow, 2 columns a row, from 100 rows above the view: starts 200
        // columns along.
        const EdgeView shallow = EdgeAt(AddSideEdge({0, -100}, {800, 300}, 0, 0, false));
        ASSERT_EQ(shallow.x.size(), 189u);
        EXPECT_EQ(shallow.x[0], 201);
        EXPECT_EQ(shallow.x[188], 201 + 2 * 188);
        // The same side given from below: walked up from row 189.
        const EdgeView up = EdgeAt(AddSideEdge({800, 300}, {0, -100}, 0, 0, false));
        ASSERT_EQ(up.x.size(), 189u);
        EXPECT_EQ(up.x[188], 800 - 2 * 111 - 1);
        // Steep, 4 rows a column, from 40 rows above: 10 columns along.
        const EdgeView steep = EdgeAt(AddSideEdge({50, -40}, {150, 360}, 0, 0, false));
        ASSERT_EQ(steep.x.size(), 189u);
        EXPECT_EQ(steep.x[0], 60);
        RenderSpans();
    });
}

TEST_F(SpanEdgeTest, ShadesStartAtTheUpperEndAndStepTowardTheLower) {
    View(0x13, 64, 320, 189);
    Run([&] {
        BeginSpanFrame();
        // 10 rows from 0x1000 to 0x3000: D = 0x1000, 0x1000 / 10 = 409, made
        // even (408) and doubled.
        const EdgeView down = EdgeAt(AddSideEdge({50, 10}, {50, 20}, 0x1000, 0x3000, true));
        EXPECT_EQ(down.shade.front(), 0x1000);
        EXPECT_EQ(down.shade[1] - down.shade[0], 816);
        // Given bottom-up: still starts at the upper end's light word.
        const EdgeView up = EdgeAt(AddSideEdge({50, 20}, {50, 10}, 0x1000, 0x3000, true));
        EXPECT_EQ(up.shade.front(), 0x3000);
        EXPECT_EQ(up.shade[1] - up.shade[0], -816);
        // A difference of less than two a row gives no step.
        const EdgeView flat = EdgeAt(AddSideEdge({50, 10}, {50, 110}, 0x1000, 0x10C0, true));
        EXPECT_EQ(flat.shade.back(), 0x1000);
        // D = 0x203, 2 rows: 257 made even.
        const EdgeView two = EdgeAt(AddSideEdge({60, 10}, {60, 12}, 0, 0x406, true));
        EXPECT_EQ(two.shade[1], 512);
        // Unshaded sides carry shade 0.
        const EdgeView plain = EdgeAt(AddSideEdge({70, 10}, {70, 20}, 0x1000, 0x3000, false));
        EXPECT_EQ(plain.shade.back(), 0);
        RenderSpans();
    });
}

// ------------------------------------------------------------------ polygons

void ProjectedPolygon(const std::vector<ScreenPoint>& points, uint8_t colour) {
    SpanPolygon.count = int32_t(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        SpanPolygon.point[i] = points[i];
        TrackExtremeColumn(points[i].x, int32_t(i));
        TrackExtremeRow(points[i].y, int32_t(i));
    }
    SpanPolygon.colour = colour;
}

TEST_F(SpanEdgeTest, CollapsedPolygonsKeepOnePixelOfWidthOrHeight) {
    View(0x13, 64, 320, 189);
    FillScreen(7);
    Frame([&] {
        ProjectedPolygon({{40, -5}, {40, 30}, {40, 12}}, 100);  // one column
        SubmitPolygon();
        ProjectedPolygon({{60, 50}, {90, 50}, {75, 50}}, 101);  // one row
        SubmitPolygon();
        EXPECT_EQ(StandaloneCounter, 3);
        EXPECT_EQ(StandaloneSurfaces[1].depth, kBehindEveryObjectPolygon);
    });
    Painter want(320, 189, 251);
    want.Rect(40, 0, 41, 30, 100);
    want.Rect(60, 50, 90, 51, 101);
    EXPECT_EQ(ViewPixels(), want.model.px) << FirstDifference(ViewPixels(), want.model);
}

TEST_F(SpanEdgeTest, PolygonsOutsideTheViewOrPastTheLimitAreDropped) {
    View(0x13, 64, 320, 189);
    Run([&] {
        BeginSpanFrame();
        const std::vector<std::vector<ScreenPoint>> outside = {
            {{10, -20}, {30, -20}, {20, -1}},    // above
            {{10, 189}, {30, 189}, {20, 200}},   // below
            {{-30, 10}, {-1, 10}, {-10, 30}},    // left
            {{320, 10}, {330, 10}, {325, 30}}};  // right
        for (const auto& p : outside) {
            ProjectedPolygon(p, 100);
            SubmitPolygon();
        }
        EXPECT_EQ(StandaloneCounter, 1);
        EXPECT_EQ(SpanStats.edges, 0);
        // 110 polygons take numbers 1..110; the 111th and later are dropped.
        for (int i = 0; i < 115; ++i) {
            ProjectedPolygon({{10, 10}, {30, 10}, {20, 30}}, uint8_t(64 + i));
            SubmitPolygon();
        }
        EXPECT_EQ(StandaloneCounter, kStandaloneLimit);
        EXPECT_EQ(SpanStats.edges, 110 * 2);  // the top side is horizontal
        // Sprites and brackets that advance the counter themselves stop at
        // 111 too.
        AdvanceStandaloneCounter();
        EXPECT_EQ(StandaloneCounter, kStandaloneLimit);
        // Bracket edges take the next number's key without taking it.
        CurrentSubId = 9;
        const int32_t bracket = AddVerticalEdge(50, 10, 5);
        ASSERT_NE(bracket, kNoEdge);
        EXPECT_EQ(SpanStores.edges[bracket].keyHigh, 128 + kStandaloneLimit);
        EXPECT_EQ(SpanStores.edges[bracket].keyLow, 9);
        EXPECT_EQ(StandaloneCounter, kStandaloneLimit);
        RenderSpans();
    });
}

// ------------------------------------------------------------------ stores

TEST_F(SpanEdgeTest, FullStoresDropAndCountAndTheFrameStillRenders) {
    View(0x101, 64, 640, 455);
    FillScreen(7);
    Frame([&] {
        // 30,000 single-row pairs: more than the 26,000 records.
        for (int32_t i = 0; i < 15000; ++i) Standalone(1 + i % 100, uint8_t(64 + i % 100), i % 600, i % 455, i % 600 + 5, i % 455 + 1);
        EXPECT_EQ(SpanStats.edges, 26000);
        EXPECT_EQ(SpanStats.droppedEdges, 4000);
    });
    // Long edges run out of samples: the one that crosses the end is cut.
    Frame([&] {
        for (int32_t i = 0; i < 70; ++i) Standalone(1 + i, uint8_t(64 + i), 2 * i, 0, 2 * i + 400, 455);
        // 67 whole edges, the 68th cut to the 235 samples left, 72 dropped.
        EXPECT_EQ(SpanStats.samples, kSampleStoreBytes / 8);
        EXPECT_EQ(SpanStats.edges, 68);
        EXPECT_EQ(SpanStats.cutRows, 455 - 235);
        EXPECT_EQ(SpanStats.droppedEdges, 72);
    });
    // Stores without handles drop everything, and the view still gets its
    // background.
    EdgeStoreHandle = 0;
    Frame([&] {
        Standalone(1, 100, 10, 10, 50, 50);
        EXPECT_EQ(SpanStats.edges, 0);
        EXPECT_EQ(SpanStats.droppedEdges, 2);
    });
}

}  // namespace
