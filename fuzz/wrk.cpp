// Fuzz target: the .wrk stream and frame decoders. A stream they accept must
// code again, through the encoder, into a stream that decodes to the same
// pictures.
#include <cstdint>
#include <cstdlib>

#include "fuzz/driver/seeds.h"
#include "tools/lib/wrk.h"

using tools::WrkPicture;

namespace {

// Recoding is the slow part: a few frames, a small offset search.
constexpr size_t kMostFramesToRecode = 2;
constexpr int kRecodeSearchRadius = 1;

WrkPicture Pattern(int seed) {
    WrkPicture picture(tools::WRK_PICTURE_SIZE);
    for (size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<uint8_t>((i % 320 / 8 + i / 320 / 8 * 3 + static_cast<size_t>(seed)) % 7);
    }
    return picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const WrkPicture reference = Pattern(0);
    static const WrkPicture shown = Pattern(1);
    std::string error;
    WrkPicture output = shown;
    tools::WrkDecodeFrame(reference.data(), data, size, output.data(), nullptr, error);

    std::vector<WrkPicture> pictures;
    tools::WrkCounts counts;
    if (!tools::WrkDecodeStream(data, size, pictures, &counts, error)) {
        return 0;
    }
    if (pictures.size() > kMostFramesToRecode) {
        pictures.resize(kMostFramesToRecode);
    }
    std::vector<uint8_t> stream;
    std::vector<WrkPicture> again;
    tools::WrkEncodeOptions options;
    options.searchRadius = kRecodeSearchRadius;
    if (!tools::WrkEncodeStream(pictures, options, stream, error) ||
        !tools::WrkDecodeStream(stream.data(), stream.size(), again, nullptr, error) || again != pictures) {
        std::abort();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    // A square moving over black, then noise sprinkled over the picture.
    std::vector<WrkPicture> pictures;
    WrkPicture picture(tools::WRK_PICTURE_SIZE, 0);
    for (int f = 0; f < 3; ++f) {
        for (int y = 40; y < 72; ++y) {
            for (int x = 0; x < 32; ++x) {
                picture[static_cast<size_t>((y + f) * 320 + x + 5 * f + 16)] = static_cast<uint8_t>(x ^ y);
            }
        }
        if (f == 2) {
            for (int i = 0; i < 100; ++i) {
                picture[static_cast<size_t>(i * 97 % 64000)] = static_cast<uint8_t>(i * 13);
            }
        }
        pictures.push_back(picture);
    }
    std::vector<std::vector<uint8_t>> seeds;
    for (uint32_t codings : {tools::WRK_USE_ALL, tools::WRK_USE_MASKED_COPY, tools::WRK_USE_COPY_RUNS,
                             tools::WRK_USE_FILL_RUNS | tools::WRK_USE_SKIP_RUNS}) {
        tools::WrkEncodeOptions options;
        options.codings = codings;
        std::vector<uint8_t> stream;
        std::string error;
        tools::WrkEncodeStream(pictures, options, stream, error);
        seeds.push_back(stream);
    }
    return seeds;
}
