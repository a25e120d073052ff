// The test ground of the cel decoders and the image actors: the present
// test ground with the dirty list in one-page mode and an empty frame, so
// that a test reads exactly what its drawing added; cels made by the data
// tools' encoder, held in handles or put into registered containers.
#pragma once

#include <string>
#include <vector>

#include "lib/present/xcel.h"
#include "lib/present/xdirty.h"
#include "tests/present/present_fixture.h"
#include "tools/lib/cel.h"
#include "tools/lib/demo_present.h"

namespace celtest {

// A cel of these spans within these bounds (the tools' writer: spans must
// obey the reader's rules).
inline std::vector<uint8_t> Spans(int left, int top, int right, int bottom, const std::vector<tools::CelSpan>& spans) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(tools::CelFromSpans(left, top, right, bottom, spans, out, error)) << error;
    return out;
}

// A picture written as text rows (tools::DemoPicture: '.' is 0, digits and
// letters their values) encoded with the key 0 unless said otherwise.
inline std::vector<uint8_t> Cel(int left, int top, const std::vector<std::string>& rows,
                                tools::CelPacking packing = tools::CelPacking::Smaller, int key = 0) {
    tools::CelOptions options;
    options.packing = packing;
    options.transparent = key;
    return tools::CelBytes(tools::DemoPicture(left, top, rows), options);
}

class CelFixture : public presenttest::PresentFixture {
protected:
    void SetUp() override {
        PresentFixture::SetUp();
        XDirtyClearTwoPage();
        XDirtyFlip(0);
    }

    // The bytes in a new handle; the test frees it (or hands it on).
    static XHandle Hold(const std::vector<uint8_t>& bytes) {
        return XMemHdlAllocCopy(bytes.data(), static_cast<int32_t>(bytes.size()), XMEM_TYPE_ANY);
    }
    // The rectangle of the active bitmap in one colour, whatever the clip.
    static void Fill(XRect r, int16_t colour) {
        XRect clip{};
        XCanvasGetClip(&clip);
        XCanvasResetClip();
        XPaintFillRect(&r, colour);
        XCanvasSetClip(&clip);
    }
    // A part of the front canvas as text (PresentFixture::Picture).
    static std::string Front(XRect r) { return Picture(XCanvasGetFront(), r); }
    // What the drawing added to the dirty list since the last call, as
    // "left,top,right,bottom" each.
    static std::vector<std::string> Dirty() {
        std::vector<std::string> out;
        XDirtyPrepare();
        XRect r{};
        while (XDirtyNext(&r) != 0)
            out.push_back(std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                          std::to_string(r.bottom));
        return out;
    }
    // The expected picture of a region: '.' where `base` shows through.
    static std::string Expect(const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows) text += row + "\n";
        return text;
    }
};

}  // namespace celtest
