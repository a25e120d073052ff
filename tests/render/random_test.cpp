// The flight's random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/render/random.h"
#include "tests/support/programstate.h"

namespace {

// Fixture from the shared program-state support; under it RandomState starts at 0x2357, which the
// first test checks.
class GetRandomTest : public ProgramStateTest {};

TEST_F(GetRandomTest, FirstValuesFromTheStartState) {
    // GetRandom returns the state it found and then steps it, so the first value equals the
    // starting state 0x2357.
    EXPECT_EQ(RandomState, 0x2357);
    const uint16_t expected[] = {0x2357, 0x8C4F, 0x126B, 0xC5E0, 0x05EB};
    for (uint16_t e : expected) EXPECT_EQ(GetRandom(), e);
}

TEST_F(GetRandomTest, StateZeroIsAFixedPoint) {
    RandomState = 0;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetRandom(), 0);
    EXPECT_EQ(RandomState, 0);
}

TEST_F(GetRandomTest, SavedStateRepeatsTheSequence) {
    RandomState = 0xBEEF;
    const uint16_t a = GetRandom();
    const uint16_t b = GetRandom();
    RandomState = 0xBEEF;
    EXPECT_EQ(GetRandom(), a);
    EXPECT_EQ(GetRandom(), b);
}

// Walks every nonzero 16-bit state. The three cycle lengths add up to 31 + 2047 + 63457 = 65535,
// so every nonzero state lies on exactly one of them, and the start state lies on the longest.
TEST_F(GetRandomTest, NonZeroStatesLieOnCyclesOf63457And2047And31Calls) {
    std::vector<bool> seen(65536, false);
    std::vector<uint32_t> cycles;
    uint32_t cycleOfStart = 0;
    for (uint32_t start = 1; start < 65536; ++start) {
        // States already reached on an earlier cycle are skipped, so each cycle is counted once.
        if (seen[start]) continue;
        RandomState = static_cast<uint16_t>(start);
        uint32_t length = 0;
        bool containsStart = false;
        do {
            seen[RandomState] = true;
            containsStart = containsStart || RandomState == 0x2357;
            GetRandom();
            ++length;
        } while (RandomState != start && length <= 65536);
        ASSERT_EQ(RandomState, start) << "state " << start << " is not on a cycle";
        cycles.push_back(length);
        if (containsStart) cycleOfStart = length;
    }
    std::sort(cycles.begin(), cycles.end());
    EXPECT_EQ(cycles, (std::vector<uint32_t>{31, 2047, 63457}));
    EXPECT_EQ(cycleOfStart, 63457u);
}

}  // namespace
