// A flight display with the span renderer's stores allocated, a flight work
// buffer for the face-order records and the cockpit mask, and helpers that
// build surfaces from plain rectangles, so that a scene's expected picture
// can be painted independently of the row loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "tests/render/flightvid_fixture.h"
#include "tools/lib/rowmask.h"

// Where the face-order record of object number n is written.
constexpr int32_t kTestRecordBytes = 1100;

struct Box {
    int16_t min[3];
    int16_t max[3];
};

class SpanTest : public FlightVideoTest {
public:
    void SetUp() override {
        FlightVideoTest::SetUp();
        ASSERT_EQ(XMemStartup(&pools, 4096, 4096, 0x200000, 1), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
        EdgeStoreHandle = XMemHdlAlloc(kEdgeStoreBytes, XMEM_TYPE_ANY);
        SampleStoreHandle = XMemHdlAlloc(kSampleStoreBytes, XMEM_TYPE_ANY);
        ASSERT_NE(EdgeStoreHandle, 0);
        ASSERT_NE(SampleStoreHandle, 0);
        work.assign(0x18000, 0);
        SetSpanWorkBuffer(work.data(), int32_t(work.size()));
        for (auto& offset : FaceOrderOffsets) offset = -1;
        for (auto& offset : MarkingOffsets) offset = -1;
    }
    void TearDown() override {
        ResetSpanRenderer();
        XMemRelease(&pools);
    }

    // The display, a view of w x h at the screen's top-left, its view
    // buffer, every row visible, extents reset.
    void View(uint16_t mode, uint16_t granularityKb, int32_t w, int32_t h) {
        Display(mode, granularityKb);
        viewBuffer.assign(size_t(w) * size_t(h), 0);
        Run([&] {
            SetViewport(w, h, 0);
            SetViewBuffer(viewBuffer.data());
            BuildShadeTables();
        });
        VisibleMask();
    }

    // ---------------------------------------------------------------- cockpit mask

    void WriteMask(const std::vector<std::vector<uint8_t>>& rows) {
        size_t at = FlightViewport.rowMaskOffset;
        for (const auto& row : rows)
            for (uint8_t b : row) work.at(at++) = b;
    }
    void VisibleMask() {
        std::vector<std::vector<uint8_t>> rows(FlightViewport.height, tools::MaskRow(false, {FlightViewport.width}));
        WriteMask(rows);
    }

    // ---------------------------------------------------------------- surfaces

    // Two constant edges: columns x0..x1 - 1 of rows y0..y1 - 1.
    static void RectEdges(int32_t keyHigh, int32_t keyLow, int32_t face, int32_t x0, int32_t y0, int32_t x1,
                          int32_t y1, int32_t shade0 = 0, int32_t shade1 = 0) {
        EdgeWalk.keyHigh = keyHigh;
        EdgeWalk.keyLow = keyLow;
        EdgeWalk.face = face;
        AddConstantEdge(y0, y1 - y0, x0, shade0);
        AddConstantEdge(y0, y1 - y0, x1, shade1);
    }
    // Standalone surface n with its colour and ordering point.
    static void Standalone(int32_t n, uint8_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                           int16_t depth = kBehindEveryObjectPolygon, int16_t px = 0, int16_t py = 0) {
        StandaloneSurfaces[n] = StandaloneSurface{colour, 0, 0x0FFF, px, py, depth};
        RectEdges(128 + n, 0, 0, x0, y0, x1, y1);
    }
    // The face-order record of object number n (ids, box, face colours by
    // draw index 1..), written where the model renderer would.
    void ObjectRecord(int32_t n, uint16_t id, const Box& box, const std::vector<uint8_t>& colours) {
        const int32_t at = n * kTestRecordBytes;
        uint8_t* r = work.data() + at;
        for (int i = 0; i < 3; ++i) {
            r[2 * i] = uint8_t(box.min[i]);
            r[2 * i + 1] = uint8_t(uint16_t(box.min[i]) >> 8);
            r[6 + 2 * i] = uint8_t(box.max[i]);
            r[7 + 2 * i] = uint8_t(uint16_t(box.max[i]) >> 8);
        }
        r[12] = uint8_t(id);
        r[13] = uint8_t(id >> 8);
        r[14] = r[15] = 0;
        r[16] = uint8_t(colours.size());
        r[17] = 0;
        for (size_t i = 0; i < colours.size(); ++i) {
            r[kFaceOrderPairOffset + 2 * (i + 1)] = colours[i];
            r[kFaceOrderPairOffset + 2 * (i + 1) + 1] = uint8_t(i);
        }
        FaceOrderOffsets[n] = at;
        if (ObjectCounter <= n) ObjectCounter = uint16_t(n + 1);
    }

    // ---------------------------------------------------------------- frames

    // Begins a frame, runs `submit`, renders.
    void Frame(const std::function<void()>& submit) {
        Run([&] {
            BeginSpanFrame();
            submit();
            RenderSpans();
        });
    }

    // The view area of the screen (w x h from the top-left).
    std::vector<uint8_t> ViewPixels() {
        const std::vector<uint8_t> screen = Screen();
        const int32_t w = FlightViewport.width, h = FlightViewport.height;
        std::vector<uint8_t> out(size_t(w) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) out[size_t(y) * w + x] = screen[size_t(y) * FlightScreen.width + x];
        return out;
    }

    XMemPools pools{};
    std::vector<uint8_t> work;
    std::vector<uint8_t> viewBuffer;
};

// The view pixels painted in order: rectangles (x0, y0, x1, y1, colour).
struct Painter {
    ScreenModel model;
    Painter(int32_t w, int32_t h, uint8_t fill) : model(w, h, fill) {}
    void Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) model.Set(x, y, colour);
    }
};

// FNV-1a of a picture, for the captures of scenes whose exact edges only the
// renderer itself defines.
inline uint64_t PictureHash(const std::vector<uint8_t>& pixels) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : pixels) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}
