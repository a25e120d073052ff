// Fuzz target: the options.cfg reader. Whatever the bytes, every option
// comes out inside its range and the brightness step at most 7; a file of
// in-range values reads back as written, and what the reader gives, written
// again, reads back the same.
#include <cstdint>
#include <cstdlib>

#include "fuzz/driver/seeds.h"
#include "game/flight/options.h"
#include "tools/lib/optionscfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const OptionSettings s = DecodeOptionsFile(data, size);
    bool allInRange = size >= kOptionsFileSize;
    for (size_t i = 0; i < kOptionCount; ++i) {
        if (s.values[i] > kOptionMaximum[i]) std::abort();
        if (i < size && data[i] > kOptionMaximum[i]) allInRange = false;
    }
    if (s.brightnessStep > kMaxBrightnessStep) std::abort();
    if (allInRange && data[kOptionCount] <= kMaxBrightnessStep) {
        for (size_t i = 0; i < kOptionCount; ++i) {
            if (s.values[i] != data[i]) std::abort();
        }
        if (s.brightnessStep != data[kOptionCount]) std::abort();
    }
    const auto again = EncodeOptionsFile(s);
    if (DecodeOptionsFile(again.data(), again.size()) != s) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(tools::DefaultOptionsCfgFile());
    seeds.push_back(tools::OptionsCfgFile({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 16, 0}, 9));
    seeds.push_back(tools::OptionsCfgFile({2, 3, 4, 2, 2, 2, 2, 2, 2, 2, 2, 17, 255, 200}, 255));
    seeds.push_back({1, 2, 3});
    seeds.push_back({});
    return seeds;
}
