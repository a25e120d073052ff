// Runs a fuzz target without libFuzzer: over the files named on the command
// line (to replay a finding), or else over the target's seeds and a fixed set
// of mutations of each (truncations, bit flips, bytes and words set to edge
// values). The inputs are the same on every run. A fault ends the program
// through the sanitizers or the target's own trap. `--write-seeds DIR`
// writes the seeds into the folder DIR instead, as the libFuzzer build does.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/driver/seedfiles.h"
#include "fuzz/driver/seeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kMutationsPerSeed = 250;

// Every input lives in a buffer of exactly its size, so that a read past the
// end is caught.
void RunOne(const std::vector<uint8_t>& input) {
    std::vector<uint8_t> exact(input);
    exact.shrink_to_fit();
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
}

struct Random {
    uint64_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
    size_t Below(size_t n) { return n == 0 ? 0 : Next() % n; }
};

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed, Random& random) {
    static const uint32_t edges[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x7FFD, 0x7FFE, 0x7FFF, 0x8000, 0xFFFF,
                                     0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    std::vector<uint8_t> input = seed;
    if (input.empty()) {
        input.push_back(static_cast<uint8_t>(random.Next()));
        return input;
    }
    size_t at = random.Below(input.size());
    uint32_t edge = edges[random.Below(sizeof(edges) / sizeof(edges[0]))];
    switch (random.Below(5)) {
    case 0:
        input.resize(random.Below(input.size()));
        break;
    case 1:
        input[at] = static_cast<uint8_t>(input[at] ^ (1u << random.Below(8)));
        break;
    case 2:
        input[at] = static_cast<uint8_t>(edge);
        break;
    case 3:
        for (size_t i = 0; i < 4 && at + i < input.size(); ++i) {
            input[at + i] = static_cast<uint8_t>(edge >> (8 * i));
        }
        break;
    default:
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                    input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + 1 + random.Below(16))));
        break;
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0) return WriteSeedFiles(argv[2]);
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "%s: cannot open\n", argv[i]);
                return 1;
            }
            RunOne(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        std::printf("%d inputs run\n", argc - 1);
        return 0;
    }
    std::vector<std::vector<uint8_t>> seeds = FuzzSeeds();
    Random random{0x9E3779B97F4A7C15ull};
    size_t runs = 0;
    RunOne({});
    ++runs;
    for (const std::vector<uint8_t>& seed : seeds) {
        RunOne(seed);
        ++runs;
        for (size_t cut = 0; cut < seed.size() && cut < 64; ++cut) {
            RunOne(std::vector<uint8_t>(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(cut)));
            ++runs;
        }
        for (int m = 0; m < kMutationsPerSeed; ++m) {
            RunOne(Mutate(seed, random));
            ++runs;
        }
    }
    std::printf("%zu seeds, %zu inputs run\n", seeds.size(), runs);
    return 0;
}
