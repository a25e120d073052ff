// Fuzz target: bitmap sets, as the bank loader checks them and the rotated
// sprite renderer draws them. The first four bytes of the input are an angle
// and a scale, the rest is the set as it lies in memory after the load. The
// check must answer without reading outside the set; every frame of the set
// (accepted or not) is then drawn at that angle and scale, and at three more,
// and the renderer must stay inside the set, the view buffer and the span
// stores whatever the bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/driver/flightview.h"
#include "fuzz/driver/seeds.h"
#include "game/render/model.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/sprite.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/types.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xvideo.h"
#include "pc/machine.h"
#include "tools/lib/demo_bitmaps.h"
#include "tools/lib/lebytes.h"

namespace {

constexpr int32_t kWidth = FlightViewEnv::kWidth;
constexpr int32_t kHeight = FlightViewEnv::kHeight;
constexpr uint32_t kFramesDrawn = 16;

FlightViewEnv& TheEnv() {
    static FlightViewEnv env(0x120000, 0xC000 + 4096, 251);
    return env;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    FlightViewEnv& env = TheEnv();
    const Angle16 angle = Angle16(data[0] | data[1] << 8);
    const uint16_t scale = uint16_t(data[2] | data[3] << 8);
    // The set in a buffer of its own size, so that reading past it is caught.
    const std::vector<uint8_t> set(data + 4, data + size);
    const int32_t setSize = int32_t(set.size());
    (void)CheckBitmapSet(set.data(), setSize);
    std::fill(env.view.begin(), env.view.end(), uint8_t(251));
    env.machine.run([&] {
        BeginSpanFrame();
        const uint32_t count = set.size() >= 28 ? tools::GetU32(&set[24]) : 0;
        const Angle16 angles[4] = {angle, Angle16(angle + 0x2000), Angle16(angle ^ 0x8000), 0x2100};
        const uint16_t scales[4] = {scale, 256, 0, 1024};
        for (uint32_t n = 0; n < std::min(count, kFramesDrawn); ++n) {
            BitmapFrame frame;
            if (!FindBitmapFrame(set.data(), setSize, n, frame)) continue;
            for (int k = 0; k < 4; ++k) {
                SetSpriteAngle(angles[k]);
                SetSpriteColours(frame);
                DrawRotatedSprite(int32_t(n * 37 % kWidth), int32_t(n * 23 % kHeight), scales[k], frame);
            }
        }
        RenderSpans();
        return 0;
    });
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    const uint16_t types[] = {82, 110, 119, 126, 131, 133, 136};
    for (const uint16_t t : types) {
        std::vector<uint8_t> entry = tools::DemoBitmapSetEntry(t, 0, false);
        entry.resize(tools::GetU32(&entry[0]) + tools::GetU32(&entry[4]), 100);
        std::vector<uint8_t> seed = {uint8_t(t * 7), uint8_t(t), 0, 1};
        seed.insert(seed.end(), entry.begin(), entry.end());
        seeds.push_back(seed);
    }
    return seeds;
}
