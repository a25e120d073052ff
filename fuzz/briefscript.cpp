// Fuzz target: the briefing map's script over a mission file's briefing
// block. The input is the block (810 bytes: length, clock, read position,
// two spare words, 400 event words; shorter inputs are padded with the
// end code) followed by view words; the script is restarted, sought
// quietly, skipped stop by stop and played with the view's animation. The
// read position must stay within the event words and every seek must end
// past its frame or at the script's end. No flight groups and no strings
// are read, so that the events that would play sounds do nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/front/briefmap.h"
#include "tools/lib/demo_briefing.h"
#include "tools/lib/demo_front.h"

namespace {

int16_t Word(const uint8_t* data, size_t size, size_t i, int16_t otherwise) {
    const size_t at = 2 * i;
    return at + 1 < size ? static_cast<int16_t>(data[at] | data[at + 1] << 8) : otherwise;
}

void Check() {
    const BriefingBlock& b = BriefingMap.block;
    if (b.position < 0 || b.position > kBriefingEventWords) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetBriefingMapState();
    BriefingMap.groupCount = 0;
    BriefingBlock& b = BriefingMap.block;
    int16_t* words = &b.length;
    static_assert(sizeof(BriefingBlock) == 2 * BriefingWordCount);
    for (size_t i = 0; i < BriefingWordCount; ++i) words[i] = Word(data, size, i, kBriefingEndCode);
    // Short lengths keep each run quick; the words decide the rest.
    b.length = static_cast<int16_t>(b.length & 0x3FF);
    BriefingMap.scaleX = Word(data, size, BriefingWordCount, 16);
    BriefingMap.scaleY = Word(data, size, BriefingWordCount + 1, 16);
    BriefingMap.centreX = Word(data, size, BriefingWordCount + 2, 0);

    RestartBriefingScript();
    Check();
    for (int16_t frame : {int16_t{0}, int16_t{7}, static_cast<int16_t>(b.length / 2), static_cast<int16_t>(b.length - 1),
                          static_cast<int16_t>(b.length + 3)}) {
        const int16_t done = SeekBriefingFrame(frame, 1);
        Check();
        if (done != 0 && b.clock <= frame && b.clock < b.length) std::abort();
    }
    for (int i = 0; i < 8; ++i) {
        SkipToNextBriefingStop();
        Check();
    }
    for (int i = 0; i < 64; ++i) {
        AnimateBriefingView();
        TickBriefingScript();
        Check();
        const XRect r{0, 0, 147, 292};
        int16_t x = 0, y = 0;
        BriefingWorldToScreen(&r, static_cast<int16_t>(i * 1000), static_cast<int16_t>(-i * 1000), &x, &y);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    tools::QenMission convoy = tools::DemoConvoyMission();
    std::vector<uint8_t> seed;
    for (int16_t w : convoy.briefing.block) {
        seed.push_back(static_cast<uint8_t>(w & 0xFF));
        seed.push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
    }
    std::vector<std::vector<uint8_t>> seeds = {seed};
    // A zoom to -256 (the view's step divisor would be 0) and no end code.
    std::vector<uint8_t> zoom(2 * BriefingWordCount, 0);
    const int16_t head[] = {100, 0, 0, 2, 0, 1, 7, -256, -256, 2, 7, 0, 0};
    for (size_t i = 0; i < std::size(head); ++i) {
        zoom[2 * i] = static_cast<uint8_t>(head[i] & 0xFF);
        zoom[2 * i + 1] = static_cast<uint8_t>((head[i] >> 8) & 0xFF);
    }
    seeds.push_back(zoom);
    return seeds;
}
