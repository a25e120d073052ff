// The span renderer's row loop: front-most surfaces, the cockpit mask, the
// background extents, flat and shaded fills, see-through surfaces, face
// markings, shared mesh edges and near-clipped faces, in both display modes
// and both window granularities.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pc/vga.h"
#include "tests/render/span_fixture.h"

namespace {

struct DisplayCase {
    const char* name;
    uint16_t mode;
    uint16_t granularityKb;
    int32_t width, height;
};
const DisplayCase kDisplays[] = {
    {"320x200", 0x13, 64, 320, 189},
    {"640x480 64 KB", 0x101, 64, 640, 455},
    {"640x480 4 KB", 0x101, 4, 640, 455},
};

constexpr uint8_t kUntouched = 7;
constexpr uint8_t kBackground = 251;

const Box kFar = {{-100, -100, 400}, {100, 100, 500}};
const Box kNear = {{-100, -100, 100}, {100, 100, 200}};

class SpanFillTest : public SpanTest {};

// ------------------------------------------------------------------ ordering, mask, modes

// Rows 0..3 behind the panel, rows 100..109 with a window, row 120 with a
// covered run of 300 (two-byte code), row 130 with one of 600 (three-byte).
std::vector<std::vector<uint8_t>> PanelMask(int32_t w, int32_t h) {
    std::vector<std::vector<uint8_t>> rows(size_t(h), tools::MaskRow(false, {w}));
    for (int y = 0; y < 4; ++y) rows[size_t(y)] = tools::MaskRow(true, {w});
    for (int y = 100; y < 110; ++y) rows[size_t(y)] = tools::MaskRow(true, {30, 170, w - 200});
    rows[120] = tools::MaskRow(false, {5, 300, std::max(w - 305, 1)});
    rows[130] = tools::MaskRow(true, {600, std::max(w - 600, 1)});
    return rows;
}

TEST_F(SpanFillTest, OverlappingSurfacesBehindACockpitMaskInEveryMode) {
    for (const DisplayCase& d : kDisplays) {
        View(d.mode, d.granularityKb, d.width, d.height);
        WriteMask(PanelMask(d.width, d.height));
        FillScreen(kUntouched);
        const uint64_t banksBefore = machine->vga().counters.bankCalls;
        Frame([&] {
            Standalone(1, 100, 10, 10, 120, 80, 1000);
            Standalone(2, 101, 60, 40, 200, 120, 50);
            Standalone(3, 90, 5, 130, 315, 185);  // backdrop: behind every object
            Standalone(4, 120, 240, 10, 310, 70, 1000);
            RectEdges(1, 0, 1, 150, 20, 260, 100);
            RectEdges(2, 0, 1, 230, 60, 300, 150);
            ObjectRecord(1, 5, kFar, {200});
            ObjectRecord(2, 6, kNear, {210});
        });
        const uint64_t banks = machine->vga().counters.bankCalls - banksBefore;
        Painter want(d.width, d.height, kBackground);
        want.Rect(5, 130, 315, 185, 90);
        want.Rect(10, 10, 120, 80, 100);
        want.Rect(240, 10, 310, 70, 120);
        want.Rect(150, 20, 260, 100, 200);  // in front of the far standalone surface
        want.Rect(60, 40, 200, 120, 101);   // standalone point nearer than object 1
        want.Rect(230, 60, 300, 150, 210);  // the nearer object
        want.Rect(0, 0, d.width, 4, kUntouched);
        for (int y = 100; y < 110; ++y) {
            want.Rect(0, y, 30, y + 1, kUntouched);
            want.Rect(200, y, d.width, y + 1, kUntouched);
        }
        want.Rect(5, 120, 305, 121, kUntouched);
        want.Rect(0, 130, std::min(600, d.width), 131, kUntouched);
        const std::vector<uint8_t> got = ViewPixels();
        EXPECT_EQ(got, want.model.px) << d.name << ": " << FirstDifference(got, want.model);
        // Banked: one selection per bank the view's rows start in at most.
        if (d.mode == 0x101) {
            const int64_t step = d.granularityKb == 4 ? 0xF000 : 0x10000;
            EXPECT_GT(banks, 0u) << d.name;
            EXPECT_LE(int64_t(banks), 455 * 1024 / step + 1) << d.name;
        } else {
            EXPECT_EQ(banks, 0u) << d.name;
        }
    }
}

TEST_F(SpanFillTest, ObjectsWithOverlappingBoxesAskTheModelRenderer) {
    View(0x13, 64, 320, 189);
    Frame([&] {
        RectEdges(1, 0, 1, 10, 10, 50, 20);
        RectEdges(2, 0, 1, 30, 10, 70, 20);
        ObjectRecord(1, 5, kFar, {200});
        ObjectRecord(2, 6, kFar, {210});
    });
    EXPECT_EQ(SpanStats.objectCompares, 10);  // once a row
    // Two surfaces of one object id: the lower object number wins.
    Frame([&] {
        RectEdges(1, 0, 1, 10, 10, 50, 20);
        RectEdges(2, 0, 1, 30, 10, 70, 20);
        ObjectRecord(1, 5, kNear, {200});
        ObjectRecord(2, 5, kFar, {210});
    });
    EXPECT_EQ(SpanStats.objectCompares, 0);
    const std::vector<uint8_t> got = ViewPixels();
    EXPECT_EQ(got[10 * 320 + 45], 200);
    EXPECT_EQ(got[10 * 320 + 55], 210);
}

// ------------------------------------------------------------------ extents

TEST_F(SpanFillTest, BackgroundIsRewrittenOnlyWhereTheLastFrameDrew) {
    View(0x13, 64, 320, 189);
    Frame([&] { Standalone(1, 100, 100, 10, 200, 20); });
    FillScreen(kUntouched);
    Frame([&] {
        Standalone(1, 101, 150, 10, 170, 20);
        Standalone(2, 102, 60, 50, 80, 60);
    });
    Painter want(320, 189, kUntouched);
    // Rows 10..19: from last frame's left extent (100) and up to its right
    // extent (200).
    want.Rect(100, 10, 200, 20, kBackground);
    want.Rect(150, 10, 170, 20, 101);
    // Rows 50..59 had no edge: their left extent stayed 0, their right
    // extent fell to 0.
    want.Rect(0, 50, 60, 60, kBackground);
    want.Rect(60, 50, 80, 60, 102);
    std::vector<uint8_t> got = ViewPixels();
    EXPECT_EQ(got, want.model.px) << FirstDifference(got, want.model);
    EXPECT_EQ(FlightViewport.leftExtent[10], 150);
    EXPECT_EQ(FlightViewport.rightExtent[10], 170);
    EXPECT_EQ(FlightViewport.rightExtent[100], 0);

    // After BuildShadeTables the whole of every row gets its background again.
    FillScreen(kUntouched);
    Run([] { BuildShadeTables(); });
    Frame([] {});
    got = ViewPixels();
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](uint8_t p) { return p == kBackground; }));
}

// ------------------------------------------------------------------ fills

TEST_F(SpanFillTest, ShadedFacesDitherAcrossTheBand) {
    View(0x13, 64, 320, 189);
    FillScreen(kUntouched);
    Frame([&] {
        // Object 1: band 5 (68..83), bright on the left, dark on the right.
        RectEdges(1, 0, 1, 10, 10, 110, 12, 0x7E00, 0);
        // Object 2: band 9 with equal shades: g = 0x4200 dithers entries 8
        // and 9; object 3: g = 0x4000 is one solid entry.
        RectEdges(2, 0, 1, 10, 20, 30, 22, 0x3C00, 0x3C00);
        RectEdges(3, 0, 1, 40, 20, 60, 22, 0x3E00, 0x3E00);
        // Object 4: band 22 is one colour at every shade.
        RectEdges(4, 0, 1, 10, 30, 110, 31, 0x7E00, 0);
        // Object 5: a colour that selects no band is drawn from band 45
        // (g = 0x7E00: its last entry).
        RectEdges(5, 0, 1, 10, 40, 20, 41, 0, 0);
        ObjectRecord(1, 1, kFar, {5});
        ObjectRecord(2, 2, kFar, {9});
        ObjectRecord(3, 3, kFar, {9});
        ObjectRecord(4, 4, kFar, {22});
        ObjectRecord(5, 5, kFar, {50});
    });
    const std::vector<uint8_t> got = ViewPixels();
    auto at = [&](int x, int y) { return got[size_t(y) * 320 + size_t(x)]; };
    EXPECT_EQ(at(10, 10), 68);
    EXPECT_GE(at(109, 10), 82);
    for (int y = 10; y < 12; ++y)
        for (int x = 10; x < 110; ++x) {
            ASSERT_GE(at(x, y), 68) << x << "," << y;
            ASSERT_LE(at(x, y), 83) << x << "," << y;
        }
    bool rowsDiffer = false;
    for (int x = 10; x < 110; ++x) rowsDiffer = rowsDiffer || at(x, 10) != at(x, 11);
    EXPECT_TRUE(rowsDiffer);  // odd rows start with half a carry
    const uint8_t e8 = ShadeRamps[8 * 16 + 8], e9 = ShadeRamps[8 * 16 + 9];
    const std::vector<uint8_t> even = {e8, e8, e8, e9, e8, e8, e8, e9};
    const std::vector<uint8_t> odd = {e8, e9, e8, e8, e8, e9, e8, e8};
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 20 * 320 + 10, got.begin() + 20 * 320 + 18), even);
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 21 * 320 + 10, got.begin() + 21 * 320 + 18), odd);
    for (int x = 40; x < 60; ++x) EXPECT_EQ(at(x, 21), e8);
    for (int x = 10; x < 110; ++x) ASSERT_EQ(at(x, 30), 249);
    EXPECT_EQ(at(15, 40), ShadeRamps[44 * 16 + 15]);
}

TEST_F(SpanFillTest, SeeThroughSurfacesCopyTheViewBufferUnlessTheBackgroundIsZero) {
    View(0x13, 64, 320, 189);
    for (size_t i = 0; i < viewBuffer.size(); ++i) viewBuffer[i] = uint8_t(64 + i % 100);
    FillScreen(kUntouched);
    Frame([&] {
        Standalone(1, 0, 20, 5, 40, 8);
        Standalone(2, 100, 30, 5, 35, 8);  // later: in front of the sprite
    });
    std::vector<uint8_t> got = ViewPixels();
    for (int x = 20; x < 40; ++x) {
        const uint8_t want = x >= 30 && x < 35 ? 100 : viewBuffer[6 * 320 + size_t(x)];
        EXPECT_EQ(got[6 * 320 + size_t(x)], want) << x;
    }
    EXPECT_EQ(got[6 * 320 + 19], kBackground);

    // Background colour 0: empty spans and see-through surfaces stay as they
    // were.
    FillScreen(kUntouched);
    ViewBackgroundColor = 0;
    Run([] { BuildShadeTables(); });
    Frame([&] {
        Standalone(1, 0, 20, 5, 40, 8);
        Standalone(2, 100, 30, 5, 35, 8);
    });
    got = ViewPixels();
    Painter want(320, 189, kUntouched);
    want.Rect(30, 5, 35, 8, 100);
    EXPECT_EQ(got, want.model.px) << FirstDifference(got, want.model);
}

TEST_F(SpanFillTest, MarkingLayersRecolourTheirFaceForTheRow) {
    View(0x13, 64, 320, 189);
    const int32_t markingAt = 40 * kTestRecordBytes;
    uint8_t* record = work.data() + markingAt;
    record[0] = 1;    // object number
    record[1] = 1;    // draw index
    record[2] = 150;  // layer 1
    record[3] = 160;  // layer 2
    Frame([&] {
        RectEdges(1, 0, 1, 10, 10, 100, 20);
        RectEdges(255, 3, 0, 20, 10, 60, 20);  // layer 1 of marking 3
        RectEdges(254, 3, 0, 40, 10, 50, 20);  // layer 2
        ObjectRecord(1, 1, kFar, {200});
        MarkingOffsets[3] = markingAt;
    });
    Painter want(320, 189, kBackground);
    want.Rect(10, 10, 100, 20, 200);
    want.Rect(20, 10, 60, 20, 150);
    want.Rect(40, 10, 50, 20, 160);
    const std::vector<uint8_t> got = ViewPixels();
    EXPECT_EQ(got, want.model.px) << FirstDifference(got, want.model);
    // Every row ends with the face's own colour and an empty layer list.
    EXPECT_EQ(work[1 * kTestRecordBytes + kFaceOrderPairOffset + 2], 200);
    EXPECT_EQ(record[2], 150);
    EXPECT_EQ(record[3], 160);
    EXPECT_TRUE(std::all_of(record + kMarkingsLayerOffset, record + 34, [](uint8_t b) { return b == 0; }));
}

// ------------------------------------------------------------------ masks

TEST_F(SpanFillTest, MaskRowsStopAtTheWidthAndAMaskCutByTheBufferLeavesTheRestCovered) {
    View(0x13, 64, 320, 189);
    std::vector<std::vector<uint8_t>> rows(189, tools::MaskRow(false, {320}));
    rows[5] = tools::MaskRow(false, {100, 600});  // runs past the width: cut there
    WriteMask(rows);
    // The buffer ends inside row 10's record.
    size_t end = FlightViewport.rowMaskOffset;
    for (int y = 0; y < 10; ++y) end += rows[size_t(y)].size();
    SetSpanWorkBuffer(work.data(), int32_t(end + 1));
    FillScreen(kUntouched);
    Frame([&] { Standalone(1, 100, 0, 0, 320, 189); });
    Painter want(320, 189, kUntouched);
    want.Rect(0, 0, 320, 10, 100);
    want.Rect(100, 5, 320, 6, kUntouched);
    want.Rect(0, 10, 320, 11, kUntouched);  // the row whose record is cut
    const std::vector<uint8_t> got = ViewPixels();
    EXPECT_EQ(got, want.model.px) << FirstDifference(got, want.model);
}

// ------------------------------------------------------------------ meshes

// Camera-space vertices of a mesh at depth 256.
void Vertices(const std::vector<std::array<int32_t, 3>>& v) {
    for (size_t i = 0; i < v.size(); ++i)
        for (int a = 0; a < 3; ++a) MeshWork.vertex[i][a] = v[i][size_t(a)];
}

TEST_F(SpanFillTest, NeighbouringMeshFacesShareTheirEdge) {
    View(0x101, 64, 640, 455);
    // A--B--C over D--E--F; face 1 ABED, face 2 BCFE (edge 1 shared).
    const uint8_t face1[] = {0, 0, 1, 1, 4, 2, 3, 3, 0};
    const uint8_t face2[] = {1, 4, 2, 5, 5, 6, 4, 1, 1};
    int32_t sharedRecord = kNoEdge;
    Frame([&] {
        BeginMeshEdges(7);
        Vertices({{-50, -50, 256}, {0, -50, 256}, {50, -50, 256}, {-50, 50, 256}, {0, 50, 256}, {50, 50, 256}});
        EXPECT_EQ(PrepareFaceEdges(face1, 4), 4);
        EXPECT_EQ(PrepareFaceEdges(face2, 4), 4);
        MeshWork.drawIndex = 1;
        SubmitMeshFace(face1, 4);
        MeshWork.drawIndex = 2;
        SubmitMeshFace(face2, 4);
        sharedRecord = MeshWork.record[1];
        ASSERT_NE(sharedRecord, kNoEdge);
        EXPECT_EQ(SpanStores.edges[sharedRecord].faceA, 1);
        EXPECT_EQ(SpanStores.edges[sharedRecord].faceB, 2);
        EXPECT_EQ(SpanStats.edges, 3);  // the horizontal sides give none
        ObjectRecord(1, 1, kFar, {200, 210});
    });
    const int32_t xa = ProjectX(-50, 256), xb = ProjectX(0, 256), xc = ProjectX(50, 256);
    const int32_t ya = ProjectY(-50, 256), yd = ProjectY(50, 256);
    Painter want(640, 455, kBackground);
    want.Rect(xa, ya, xb, yd, 200);
    want.Rect(xb, ya, xc, yd, 210);
    const std::vector<uint8_t> got = ViewPixels();
    EXPECT_EQ(got, want.model.px) << FirstDifference(got, want.model);
}

TEST_F(SpanFillTest, AFaceCutByTheNearPlaneIsClosedAlongIt) {
    View(0x101, 64, 640, 455);
    // A far to the left, B just above the view's centre, C behind the
    // camera, D just below: the sides B-C and C-D meet the near plane at
    // camera y = -1 and +1, which project above and below the view in column
    // 576; the closing edge between them bounds the face on the right.
    const uint8_t face[] = {0, 0, 1, 1, 2, 2, 3, 3, 0};
    Frame([&] {
        BeginMeshEdges(5);
        Vertices({{-200, 0, 100}, {0, -2, 100}, {0, 0, -100}, {0, 2, 100}});
        MeshWork.crossing = true;
        EXPECT_EQ(PrepareFaceEdges(face, 4), 4);
        MeshWork.drawIndex = 1;
        SubmitMeshFace(face, 4);
        // Four sides and the closing edge, filed under the first index that
        // no side uses.
        EXPECT_EQ(SpanStats.edges, 5);
        ASSERT_TRUE(MeshWork.built[4]);
        ASSERT_NE(MeshWork.record[4], kNoEdge);
        EXPECT_EQ(SpanStores.edges[MeshWork.record[4]].keyLow, 4);
        EXPECT_EQ(SpanStores.edges[MeshWork.record[4]].rows, 455);
        ObjectRecord(1, 1, kFar, {200});
    });
    const std::vector<uint8_t> got = ViewPixels();
    auto at = [&](int x, int y) { return got[size_t(y) * 640 + size_t(x)]; };
    for (int y = 0; y < 455; y += 9) {
        EXPECT_EQ(at(575, y), 200) << y;
        EXPECT_EQ(at(576, y), kBackground) << y;
    }
    EXPECT_EQ(at(300, 227), 200);
    // A face with every corner behind gives no edge.
    Frame([&] {
        BeginMeshEdges(4);
        Vertices({{-50, -50, -1}, {50, -50, -1}, {50, 50, -1}, {-50, 50, -1}});
        MeshWork.drawIndex = 1;
        SubmitMeshFace(face, 4);
        EXPECT_EQ(SpanStats.edges, 0);
    });
}

// ------------------------------------------------------------------ targets

TEST_F(SpanFillTest, AnOffScreenTargetIsNeverBanked) {
    View(0x101, 4, 320, 190);
    std::vector<uint8_t> canvas(320 * 200, kUntouched);
    Run([&] { SelectDrawTarget(canvas.data(), 320, 200); });
    const uint64_t before = machine->vga().counters.bankCalls;
    Frame([&] { Standalone(1, 100, 10, 150, 300, 189); });
    EXPECT_EQ(machine->vga().counters.bankCalls, before);
    EXPECT_EQ(canvas[160 * 320 + 20], 100);
    EXPECT_EQ(canvas[10 * 320 + 20], kBackground);
    EXPECT_EQ(canvas[199 * 320 + 20], kUntouched);  // below the view
}

// ------------------------------------------------------------------ captures

// Triangles, a shaded face, a near-clipped polygon and a sprite: edges whose
// exact pixels only the renderer defines, pinned by their hash. The three
// displays of one resolution give the same picture.
void CaptureScene() {
    SpanPolygon.colour = 120;
    const int32_t tri[3][3] = {{-40, -60, 300}, {70, -10, 300}, {-10, 80, 300}};
    ProjectPolygon(tri, 3);
    SubmitPolygon();
    SpanPolygon.colour = 130;
    const int32_t cut[4][3] = {{-150, 20, 120}, {-20, 20, 120}, {-20, 90, -60}, {-150, 90, 120}};
    ProjectPolygon(cut, 4);
    SubmitPolygon();
    BeginMeshEdges(3);
    MeshWork.vertex[0][0] = 10, MeshWork.vertex[0][1] = -70, MeshWork.vertex[0][2] = 200;
    MeshWork.vertex[1][0] = 90, MeshWork.vertex[1][1] = 30, MeshWork.vertex[1][2] = 220;
    MeshWork.vertex[2][0] = -30, MeshWork.vertex[2][1] = 50, MeshWork.vertex[2][2] = 180;
    MeshWork.light[0] = 0x7FFF, MeshWork.light[1] = 0x2000, MeshWork.light[2] = 0;
    const uint8_t face[] = {0, 0, 1, 1, 2, 2, 0};
    if (PrepareFaceEdges(face, 3) == 4) {
        MeshWork.drawIndex = 1;
        MeshWork.faceShaded = true;
        SubmitMeshFace(face, 3);
    }
}

TEST_F(SpanFillTest, CapturedScenesRenderByteExactly) {
    struct Pin {
        int32_t width;
        uint64_t hash;
    };
    const Pin pins[] = {{320, 13835164622802850506ull}, {640, 18196749486296265169ull}};
    for (const Pin& pin : pins) {
        std::vector<uint8_t> first;
        for (const DisplayCase& d : kDisplays) {
            if (d.width != pin.width) continue;
            View(d.mode, d.granularityKb, d.width, d.height);
            WriteMask(PanelMask(d.width, d.height));
            for (size_t i = 0; i < viewBuffer.size(); ++i) viewBuffer[i] = uint8_t(64 + (i * 7) % 90);
            FillScreen(kUntouched);
            Frame([&] {
                CaptureScene();
                ObjectRecord(1, 1, kNear, {12});
                Standalone(20, 0, d.width / 2, 20, d.width / 2 + 30, 60, 150, 0, 0);
            });
            const std::vector<uint8_t> got = ViewPixels();
            if (first.empty()) {
                first = got;
                EXPECT_EQ(PictureHash(got), pin.hash) << d.name;
            } else {
                EXPECT_EQ(got, first) << d.name;
            }
        }
    }
}

}  // namespace
