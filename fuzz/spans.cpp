// Fuzz target: the span renderer over a cockpit row mask and polygons taken
// from the input. The first part of the input is the mask (the rest of the
// work buffer stays zero), the remainder a list of polygons (corner count,
// colour, then camera-space corners of three int32 each), each projected
// with near-plane clipping and submitted; a few mesh faces share their
// edges. Whatever the bytes, the frame must render inside the view and the
// stores.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/flightview.h"
#include "fuzz/driver/seeds.h"
#include "game/render/model.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xvideo.h"
#include "pc/machine.h"
#include "tools/lib/rowmask.h"

namespace {

constexpr int32_t kWidth = FlightViewEnv::kWidth;
constexpr int32_t kHeight = FlightViewEnv::kHeight;
constexpr size_t kMaskBytesTaken = 1024;

FlightViewEnv& TheEnv() {
    static FlightViewEnv env(0x120000, 0xC000 + 4096, 70);
    return env;
}

int32_t Int32At(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// The polygons of the input's remainder.
void SubmitPolygons(const uint8_t* data, size_t size) {
    size_t at = 0;
    int polygons = 0;
    while (at + 2 <= size && polygons < 64) {
        const int32_t corners = 1 + data[at] % 8;
        const uint8_t colour = data[at + 1];
        at += 2;
        if (at + size_t(corners) * 12 > size) break;
        int32_t v[8][3];
        for (int32_t i = 0; i < corners; ++i)
            for (int a = 0; a < 3; ++a) v[i][a] = Int32At(data + at + size_t(i) * 12 + size_t(a) * 4);
        at += size_t(corners) * 12;
        ++polygons;
        if (colour < 16) {
            // A mesh face of object 1 over the same corners: vertex i, edge i.
            BeginMeshEdges(corners);
            uint8_t face[2 * 8 + 1];
            for (int32_t i = 0; i < corners; ++i) {
                std::copy(v[i], v[i] + 3, MeshWork.vertex[i]);
                MeshWork.light[i] = v[i][0] & 0x7FFF;
                face[2 * i] = uint8_t(i);
                face[2 * i + 1] = uint8_t(i);
            }
            face[2 * corners] = 0;
            MeshWork.crossing = true;
            MeshWork.faceShaded = (colour & 1) != 0;
            MeshWork.drawIndex = 1;
            if (PrepareFaceEdges(face, corners) == 4) SubmitMeshFace(face, corners);
            continue;
        }
        SpanPolygon.colour = colour;
        ProjectPolygon(v, corners);
        SubmitPolygon();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FlightViewEnv& env = TheEnv();
    std::fill(env.work.begin(), env.work.end(), 0);
    const size_t maskBytes = std::min(size, kMaskBytesTaken);
    const size_t maskRoom = env.work.size() - 0xC000;
    if (maskBytes > 0) std::memcpy(env.work.data() + 0xC000, data, std::min(maskBytes, maskRoom));
    // A face-order record for object 1: two faces, band 3 and flat 200.
    env.work[16] = 2;
    env.work[kFaceOrderPairOffset + 2] = 3;
    env.work[kFaceOrderPairOffset + 4] = 200;
    env.machine.run([&] {
        SetSpanWorkBuffer(env.work.data(), int32_t(env.work.size()));
        BuildShadeTables();
        BeginSpanFrame();
        FaceOrderOffsets[1] = 0;
        SubmitPolygons(data + maskBytes, size - maskBytes);
        ObjectCounter = 2;
        RenderSpans();
        return 0;
    });
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    // A mask of visible rows, one row with a window, then a triangle, a
    // square with a corner behind the camera and a mesh face.
    std::vector<uint8_t> seed;
    for (int32_t y = 0; y < kHeight; ++y) {
        const std::vector<uint8_t> row = y == 50 ? tools::MaskRow(true, {40, 200, 80}) : tools::MaskRow(false, {kWidth});
        seed.insert(seed.end(), row.begin(), row.end());
    }
    seed.resize(kMaskBytesTaken, 0);
    auto put = [&](int32_t v) {
        for (int k = 0; k < 4; ++k) seed.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    };
    seed.insert(seed.end(), {2, 120});
    for (int32_t v : {-40, -60, 300, 70, -10, 300, -10, 80, 300}) put(v);
    seed.insert(seed.end(), {3, 130});
    for (int32_t v : {-150, 20, 120, -20, 20, 120, -20, 90, -60, -150, 90, 120}) put(v);
    seed.insert(seed.end(), {3, 5});
    for (int32_t v : {0, -2, 100, 0, 0, -100, 0, 2, 100, -200, 0, 100}) put(v);
    seeds.push_back(seed);
    // Extreme coordinates.
    std::vector<uint8_t> extreme(kMaskBytesTaken, 0xFF);
    extreme.insert(extreme.end(), {7, 99});
    for (int i = 0; i < 8 * 3; ++i) extreme.insert(extreme.end(), {0xFF, 0xFF, 0xFF, uint8_t(i % 2 ? 0x7F : 0x80)});
    seeds.push_back(extreme);
    return seeds;
}
