// Rectangle arithmetic: intersections, unions, containment, alignment and
// the pointer checks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lib/platform/xlib.h"
#include "lib/platform/xrect.h"
#include "tests/platform/xmem_fixture.h"

namespace {

// Rectangles in the tests are written left, top, right, bottom.
XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

// Printed in left, top, right, bottom order like the R arguments, so a failing comparison reads in
// the tests' own notation and one string compare covers all four fields.
std::string Str(const XRect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// A machine for the checks; the memory manager is not needed here.
using XRectTest = XMemFixture;

// XRectSet takes left, top, right, bottom, but XRect is stored top, left, bottom, right. The raw
// indexing checks that memory order.
TEST_F(XRectTest, StoredTopLeftBottomRightFromLeftTopRightBottom) {
    XRect r;
    XRectSet(&r, 1, 2, 3, 4);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(r.right, 3);
    static_assert(sizeof(XRect) == 8);
    const int16_t* raw = &r.top;
    EXPECT_EQ(raw[0], 2);
    EXPECT_EQ(raw[1], 1);
    EXPECT_EQ(raw[2], 4);
    EXPECT_EQ(raw[3], 3);

    // The maximum rectangle uses -32767 to 32767, not -32768.
    XRectSetMax(&r);
    EXPECT_EQ(Str(r), Str(R(-32767, -32767, 32767, 32767)));
    XRect copy;
    XRectCopy(&copy, &r);
    EXPECT_EQ(XRectEqual(&copy, &r), 1);
    copy.bottom = 0;
    EXPECT_EQ(XRectEqual(&copy, &r), 0);
    XRectClear(&r);
    EXPECT_EQ(Str(r), Str(R(0, 0, 0, 0)));
}

// The result takes the larger near edges and the smaller far edges, and a far edge below its near
// edge is set equal to it. For disjoint, left = 20 and right = min(10, 30) = 10, which becomes 20.
// For inverted first, right = min(2, 10) becomes 8. The result is 1 only when both axes keep a
// positive width.
TEST_F(XRectTest, IntersectCollapsesEmptyResults) {
    struct Row {
        const char* name;
        XRect a, b, expected;
        int16_t result;
    };
    const Row rows[] = {
        {"disjoint", R(0, 0, 10, 10), R(20, 20, 30, 30), R(20, 20, 20, 20), 0},
        {"disjoint, other first", R(20, 20, 30, 30), R(0, 0, 10, 10), R(20, 20, 20, 20), 0},
        {"partial", R(0, 0, 10, 10), R(5, -5, 15, 8), R(5, 0, 10, 8), 1},
        {"contained", R(0, 0, 100, 100), R(10, 20, 30, 40), R(10, 20, 30, 40), 1},
        {"touching at the right edge", R(0, 0, 10, 10), R(10, 0, 20, 10), R(10, 0, 10, 10), 0},
        {"apart on one axis only", R(0, 0, 10, 10), R(2, 30, 8, 40), R(2, 30, 8, 30), 0},
        {"one pixel", R(0, 0, 10, 10), R(9, 9, 20, 20), R(9, 9, 10, 10), 1},
        {"empty first", R(5, 5, 5, 9), R(0, 0, 10, 10), R(5, 5, 5, 9), 0},
        {"inverted first", R(8, 8, 2, 2), R(0, 0, 10, 10), R(8, 8, 8, 8), 0},
    };
    for (const Row& row : rows) {
        XRect r = row.a;
        EXPECT_EQ(XRectIntersect(&r, &row.b), row.result) << row.name;
        EXPECT_EQ(Str(r), Str(row.expected)) << row.name;
        // The return value and XRectIsEmpty agree, so a touching edge (zero width) also counts as
        // empty.
        EXPECT_EQ(XRectIsEmpty(&r), row.result == 0 ? 1 : 0) << row.name;
    }
}

// An empty or inverted r is replaced by other, even when other is empty too. An empty other leaves
// r as it was. Otherwise the union is the bounding box, so for disjoint the top comes from other
// (-5) and the right edge is 30.
TEST_F(XRectTest, UnionCoversBothAndIgnoresEmptyOnes) {
    struct Row {
        const char* name;
        XRect r, other, expected;
    };
    const Row rows[] = {
        {"empty r takes other", R(0, 0, 0, 0), R(5, 5, 6, 6), R(5, 5, 6, 6)},
        {"inverted r takes other", R(9, 9, 1, 1), R(5, 5, 6, 6), R(5, 5, 6, 6)},
        {"empty other changes nothing", R(1, 2, 3, 4), R(50, 50, 50, 60), R(1, 2, 3, 4)},
        {"disjoint", R(0, 0, 10, 10), R(20, -5, 30, 5), R(0, -5, 30, 10)},
        {"contained", R(0, 0, 100, 100), R(10, 10, 20, 20), R(0, 0, 100, 100)},
        {"both empty: r takes other", R(0, 0, 0, 0), R(3, 3, 3, 3), R(3, 3, 3, 3)},
    };
    for (const Row& row : rows) {
        XRect r = row.r;
        XRectUnion(&r, &row.other);
        EXPECT_EQ(Str(r), Str(row.expected)) << row.name;
    }
}

// Left and top edges are inside and right and bottom edges are outside, so (20, 15) and (15, 20)
// miss the 10..20 box while (19, 19) hits.
TEST_F(XRectTest, OverlapAndContainmentUseExclusiveEdges) {
    const XRect box = R(10, 10, 20, 20);
    struct Point {
        int16_t x, y, inside;
    };
    const Point points[] = {{10, 10, 1}, {19, 19, 1}, {20, 15, 0}, {15, 20, 0}, {9, 15, 0}, {15, 9, 0}};
    for (const Point& p : points) {
        EXPECT_EQ(XRectContains(&box, p.x, p.y), p.inside) << p.x << ", " << p.y;
    }

    struct Row {
        const char* name;
        XRect a, b;
        int16_t overlaps;
    };
    // Rectangles that touch share no pixel and so do not overlap. An empty or inverted rectangle
    // never overlaps anything, even when it lies inside the other. Each row is checked both ways
    // round, so the order of arguments must not matter.
    const Row rows[] = {
        {"touching at an edge", R(0, 0, 10, 10), R(10, 0, 20, 10), 0},
        {"touching at a corner", R(0, 0, 10, 10), R(10, 10, 20, 20), 0},
        {"sharing one pixel", R(0, 0, 10, 10), R(9, 9, 20, 20), 1},
        {"one inside the other", R(0, 0, 10, 10), R(2, 2, 3, 3), 1},
        {"empty inside the other", R(0, 0, 10, 10), R(2, 2, 2, 8), 0},
        {"inverted across the other", R(0, 0, 10, 10), R(8, 8, 2, 2), 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(XRectOverlaps(&row.a, &row.b), row.overlaps) << row.name;
        EXPECT_EQ(XRectOverlaps(&row.b, &row.a), row.overlaps) << row.name << " (swapped)";
    }
}

// Unlike XRectContains, clamping keeps the right and bottom edges inclusive, so (25, 5) becomes
// (20, 10) and (20, 20) stays where it is.
TEST_F(XRectTest, ClampPointKeepsRightAndBottomInclusive) {
    struct Row {
        int16_t x, y, ex, ey;
    };
    const Row rows[] = {{25, 5, 20, 10}, {15, 15, 15, 15}, {-100, 100, 10, 20}, {20, 20, 20, 20}};
    const XRect box = R(10, 10, 20, 20);
    for (const Row& row : rows) {
        int16_t x = row.x, y = row.y;
        XRectClampPoint(&box, &x, &y);
        EXPECT_EQ(x, row.ex) << row.x << ", " << row.y;
        EXPECT_EQ(y, row.ey) << row.x << ", " << row.y;
    }
}

// Start gives ref.start + r.start, centre gives ref.start + (refWidth - width) / 2 + r.start, and
// end gives ref.end - width - r.start. For centre with offsets: 100 + (100 - 10) / 2 + 3 = 148.
// For centre 101 wide, (100 - 101) / 2 rounds down to -1, not toward zero.
TEST_F(XRectTest, AlignPlacesFromStartCentreOrEnd) {
    struct Row {
        const char* name;
        XRect r, reference;
        int16_t horizontal, vertical;
        XRect expected;
    };
    const Row rows[] = {
        {"centre 41 wide", R(0, 0, 41, 10), R(0, 0, 100, 10), 1, 0, R(29, 0, 70, 10)},
        {"centre 101 wide rounds down", R(0, 0, 101, 10), R(0, 0, 100, 10), 1, 0, R(-1, 0, 100, 10)},
        {"centre with offsets", R(3, 0, 13, 10), R(100, 0, 200, 10), 1, 0, R(148, 0, 158, 10)},
        {"start", R(5, 7, 45, 17), R(100, 50, 300, 150), 0, 0, R(105, 57, 145, 67)},
        {"end", R(0, 0, 40, 10), R(0, 0, 100, 50), 2, 2, R(60, 40, 100, 50)},
        {"end, non-zero start counts back", R(5, 0, 45, 10), R(10, 0, 110, 10), 2, 0, R(65, 0, 105, 10)},
        {"axes independent", R(0, 0, 20, 10), R(0, 0, 100, 100), 2, 1, R(80, 45, 100, 55)},
    };
    for (const Row& row : rows) {
        XRect r = row.r;
        XRectAlign(&r, &row.reference, row.horizontal, row.vertical);
        EXPECT_EQ(Str(r), Str(row.expected)) << row.name;
    }
}

// Modes outside 0..2 fail with XERR_BOUNDS on either axis. At level 0, mode 7 leaves the
// horizontal axis alone while mode 2 still moves the vertical axis from 0..10 to 90..100.
TEST_F(XRectTest, AlignWithUnknownModeFailsCheckOrLeavesThatAxis) {
    const XRect reference = R(0, 0, 100, 100);
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] {
        XRect r = R(0, 0, 10, 10);
        XRectAlign(&r, &reference, 3, 0);
    }));
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] {
        XRect r = R(0, 0, 10, 10);
        XRectAlign(&r, &reference, 0, -1);
    }));

    XLibSetCheckLevel(0);
    XRect r = R(0, 0, 10, 10);
    XRectAlign(&r, &reference, 7, 2);
    EXPECT_EQ(Str(r), Str(R(0, 90, 10, 100)));
}

TEST_F(XRectTest, MirrorInsetOffsetAndToOrigin) {
    const XRect reference = R(10, 20, 110, 70);
    XRect r = R(15, 25, 35, 30);
    // Mirroring keeps the distance to the opposite edge: r's left is 5 in from the reference's
    // left at 10, so its right becomes 110 - 5 = 105 and its left 105 - 20 = 85. A mode of 0
    // leaves that axis unchanged.
    XRectMirror(&r, &reference, 1, 0);
    EXPECT_EQ(Str(r), Str(R(85, 25, 105, 30)));
    XRectMirror(&r, &reference, 0, 1);
    EXPECT_EQ(Str(r), Str(R(85, 60, 105, 65)));
    XRectMirror(&r, &reference, 0, 0);
    EXPECT_EQ(Str(r), Str(R(85, 60, 105, 65)));

    // A positive inset shrinks each side: 85 + 2 = 87 and 105 - 2 = 103. A negative inset grows
    // it: 87 - 7 = 80 and 64 + 11 = 75.
    XRectInset(&r, 2, 1);
    EXPECT_EQ(Str(r), Str(R(87, 61, 103, 64)));
    XRectInset(&r, -7, -11);
    EXPECT_EQ(Str(r), Str(R(80, 50, 110, 75)));

    XRectOffset(&r, -100, 5);
    EXPECT_EQ(Str(r), Str(R(-20, 55, 10, 80)));
    // ToOrigin moves the top-left corner to (0, 0) and keeps the size: width 10 - (-20) = 30 and
    // height 80 - 55 = 25.
    XRectToOrigin(&r);
    EXPECT_EQ(Str(r), Str(R(0, 0, 30, 25)));
}

// XQuadSet takes interleaved (x, y) pairs, but XQuad stores all four xs and then all four ys, so
// 1, 3, 5, 7 come before 2, 4, 6, 8.
TEST_F(XRectTest, QuadKeepsXsThenYs) {
    XQuad q;
    XQuadSet(&q, 1, 2, 3, 4, 5, 6, 7, 8);
    const int16_t expected[8] = {1, 3, 5, 7, 2, 4, 6, 8};
    static_assert(sizeof(XQuad) == 16);
    const int16_t* raw = q.x;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(raw[i], expected[i]) << i;
    XQuad copy{};
    XQuadCopy(&copy, &q);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(copy.x[i], q.x[i]);
        EXPECT_EQ(copy.y[i], q.y[i]);
    }
}

// At the default level every null argument fails with XERR_POINTER. At level 0 every call
// completes, r stays as it was even where it was a copy target or union operand, and the queries
// answer 0, 0 and 1 (empty).
TEST_F(XRectTest, NullPointersFailCheckOrAnswerZero) {
    XRect r = R(0, 0, 10, 10);
    XQuad q{};
    int16_t x = 0;
    struct Row {
        const char* name;
        std::function<void()> call;
    };
    const Row rows[] = {
        {"Clear", [] { XRectClear(nullptr); }},
        {"Set", [] { XRectSet(nullptr, 0, 0, 1, 1); }},
        {"SetMax", [] { XRectSetMax(nullptr); }},
        {"Copy to", [&] { XRectCopy(nullptr, &r); }},
        {"Copy from", [&] { XRectCopy(&r, nullptr); }},
        {"Equal", [&] { XRectEqual(&r, nullptr); }},
        {"Offset", [] { XRectOffset(nullptr, 1, 1); }},
        {"ToOrigin", [] { XRectToOrigin(nullptr); }},
        {"Align", [&] { XRectAlign(&r, nullptr, 0, 0); }},
        {"Mirror", [&] { XRectMirror(nullptr, &r, 1, 1); }},
        {"Inset", [] { XRectInset(nullptr, 1, 1); }},
        {"IsEmpty", [] { XRectIsEmpty(nullptr); }},
        {"Overlaps", [&] { XRectOverlaps(nullptr, &r); }},
        {"Union", [&] { XRectUnion(&r, nullptr); }},
        {"Intersect", [&] { XRectIntersect(nullptr, &r); }},
        {"ClampPoint rectangle", [&] { XRectClampPoint(nullptr, &x, &x); }},
        {"ClampPoint variable", [&] { XRectClampPoint(&r, &x, nullptr); }},
        {"Contains", [] { XRectContains(nullptr, 0, 0); }},
        {"QuadSet", [] { XQuadSet(nullptr, 0, 0, 0, 0, 0, 0, 0, 0); }},
        {"QuadCopy", [&] { XQuadCopy(&q, nullptr); }},
    };
    for (const Row& row : rows) EXPECT_TRUE(FailsCheck(XERR_POINTER, row.call)) << row.name;

    XLibSetCheckLevel(0);
    for (const Row& row : rows) EXPECT_TRUE(Completes(row.call)) << row.name;
    EXPECT_EQ(Str(r), Str(R(0, 0, 10, 10)));
    EXPECT_EQ(XRectIntersect(nullptr, &r), 0);
    EXPECT_EQ(XRectContains(nullptr, 0, 0), 0);
    EXPECT_EQ(XRectIsEmpty(nullptr), 1);
}

}  // namespace
