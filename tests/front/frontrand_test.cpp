// The front end's random numbers: repeatable from a seed, in 0..32767, and
// drawn without touching the flight's generator, whose sequence films
// replay.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/front/frontrand.h"
#include "game/render/random.h"
#include "tests/support/programstate.h"

namespace {

class FrontRandomTest : public ProgramStateTest {};

std::vector<int16_t> Draw(int n) {
    std::vector<int16_t> values;
    for (int i = 0; i < n; ++i) values.push_back(FrontRandom());
    return values;
}

TEST_F(FrontRandomTest, ASeedRepeatsItsSequenceAndTheFlightsGeneratorIsLeftAlone) {
    SetFrontRandomSeed(12345);
    const std::vector<int16_t> first = Draw(200);
    const uint16_t flightState = RandomState;
    SetFrontRandomSeed(12345);
    EXPECT_EQ(Draw(200), first);
    EXPECT_EQ(RandomState, flightState) << "the flight's generator did not move";
    SetFrontRandomSeed(54321);
    EXPECT_NE(Draw(200), first);
    for (int16_t v : first) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
    // Four door sounds are picked modulo 4: every one of them comes up.
    std::vector<int> doors(4);
    for (int16_t v : first) ++doors[v % 4];
    for (int count : doors) EXPECT_GT(count, 20);
}

}  // namespace
