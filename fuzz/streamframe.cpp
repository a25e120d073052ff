// Fuzz target: the game's decoder of one streamed video frame. The input is
// the frame data. The decoder must take exactly the frames the tools' strict
// decoder takes, make the same picture of them into a spare picture that
// held something else, and never write the previous picture.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/front/video.h"
#include "tools/lib/wrk.h"

namespace {

using Picture = std::vector<uint8_t>;

// Each pixel differs from its neighbours, so a copy from the wrong place shows.
Picture Pattern(int seed) {
    Picture picture(kVideoPictureBytes);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 320 * 13 + size_t(seed));
    return picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Picture previous = Pattern(0);
    if (size > static_cast<size_t>(kVideoFrameBytes)) return 0;
    static const Picture older = Pattern(1);
    Picture reference = previous;
    Picture output = older;
    const int16_t ok = DecodeStreamFrame(reference.data(), data, static_cast<int32_t>(size), output.data());

    Picture strict = previous;
    std::string error;
    const bool strictOk = tools::WrkDecodeFrame(previous.data(), data, size, strict.data(), nullptr, error);
    if ((ok == 1) != strictOk || reference != previous) std::abort();
    if (ok == 1 && output != strict) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    // Frames between two pictures of a sprite moving over bands and noise,
    // coded with each set of codings.
    Picture before(kVideoPictureBytes), after(kVideoPictureBytes);
    for (int i = 0; i < kVideoPictureBytes; ++i) {
        before[size_t(i)] = static_cast<uint8_t>(32 + i / 320 / 8);
        after[size_t(i)] = before[size_t(i)];
    }
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 40; ++x) {
            before[size_t((60 + y) * 320 + 100 + x)] = static_cast<uint8_t>(x ^ y);
            after[size_t((61 + y) * 320 + 103 + x)] = static_cast<uint8_t>(x ^ y);
        }
    }
    for (int i = 0; i < 200; ++i) after[size_t(i * 313 % 64000)] = static_cast<uint8_t>(i * 29);
    std::vector<std::vector<uint8_t>> seeds;
    for (uint32_t codings : {tools::WRK_USE_ALL, tools::WRK_USE_MASKED_COPY, tools::WRK_USE_COPY_RUNS,
                             tools::WRK_USE_FILL_RUNS | tools::WRK_USE_SKIP_RUNS, tools::WRK_USE_OFFSET_COPY}) {
        tools::WrkEncodeOptions options;
        options.codings = codings;
        options.searchRadius = 4;
        seeds.push_back(tools::WrkEncodeFrame(Pattern(0).data(), after.data(), options));
        seeds.push_back(tools::WrkEncodeFrame(before.data(), after.data(), options));
    }
    return seeds;
}
