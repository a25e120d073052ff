// Drawing the training gates: the current and the next gate whole, the
// others only as their frame, the passed ones marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/sim/mission.h"
#include "game/sim/training.h"
#include "tests/render/modeldraw_fixture.h"

namespace {

class TrainingGateTest : public ModelDrawTest {
protected:
    void SetUp() override {
        ModelDrawTest::SetUp();
        FlightView();
        LoadDemo(98);
        TrainingFlight = 1;
        Camera({0, -5000, 0});
        for (uint16_t g = 3; g <= 6; ++g) {
            Place(g, 98, {0, 0, 0}, 0x1000, 0x3800);
            std::fill(std::begin(CraftStates[g].componentState), std::end(CraftStates[g].componentState), uint8_t{0});
        }
    }

    std::vector<uint8_t> DrawGate(uint16_t g) {
        Frame([&] {
            Prepare(g);
            DrawTrainingGate(g);
        });
        return ViewPixels();
    }
    // The gate drawn whole with only the components in `shown`.
    std::vector<uint8_t> DrawWhole(uint16_t g, bool frameOnly) {
        uint8_t saved[CraftComponentCount];
        std::copy(std::begin(CraftStates[g].componentState), std::end(CraftStates[g].componentState), saved);
        if (frameOnly) {
            std::fill(std::begin(CraftStates[g].componentState), std::end(CraftStates[g].componentState), uint8_t{2});
            CraftStates[g].componentState[0] = 0;  // the demo gate's frame
        }
        const std::vector<uint8_t> pixels = Draw({g});
        std::copy(std::begin(saved), std::end(saved), CraftStates[g].componentState);
        return pixels;
    }
};

TEST_F(TrainingGateTest, TheCurrentAndTheNextGateAreDrawnWhole) {
    CurrentGate = 4;
    const std::vector<uint8_t> whole = DrawWhole(5, false);
    EXPECT_EQ(DrawGate(4), DrawWhole(4, false));
    EXPECT_EQ(DrawGate(5), whole);
    EXPECT_NE(whole, DrawWhole(5, true));
}

TEST_F(TrainingGateTest, OtherGatesShowOnlyTheirFrameAndPassedOnesAreMarked) {
    const std::vector<uint8_t> frame = DrawWhole(6, true);
    ASSERT_LT(std::count(frame.begin(), frame.end(), uint8_t{251}), int64_t(frame.size()));
    CurrentGate = 4;
    HighlightId = 0xFFFF;
    EXPECT_EQ(DrawGate(6), frame);  // ahead: the frame alone, hidden parts or not
    const std::vector<uint8_t> passed = DrawGate(3);
    EXPECT_NE(passed, frame);
    EXPECT_EQ(HighlightId, 0xFFFF);
    CurrentGate = 1;
    EXPECT_EQ(DrawGate(3), frame);
}

}  // namespace
