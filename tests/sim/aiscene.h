// Hand-built scenes for the AI tests (tests/support/flightscene.h), with
// everything the AI reads as at program start.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "game/flight/controls.h"
#include "game/flight/pilotscore.h"
#include "game/sim/ai.h"
#include "game/sim/arrival.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "tests/support/flightscene.h"
#include "tests/support/programstate.h"

// Base fixture for the AI tests: its static helpers only forward to flightscene, so every group,
// craft, static object and waypoint a test builds lands in the shared program state the AI reads.
class AiScene : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // Resetting again after each test keeps globals a test changed, such as Difficulty or
    // AiContext, from leaking into the next one.
    void TearDown() override { Fresh(); }

    // The program's initial state, at medium difficulty.
    static void Fresh() {
        ResetProgramState();
        // 1 is medium; tests that need another difficulty set it after SetUp.
        Difficulty = 1;
    }

    // With the defaults, a group gets code 1 and iff 0.
    static FlightGroup& Group(uint16_t g, int8_t code = 1, uint8_t iff = 0) { return flightscene::Group(g, code, iff); }
    static void Waypoint(uint16_t g, uint16_t n, int16_t x, int16_t y, int16_t z) {
        flightscene::Waypoint(g, n, x, y, z);
    }
    static CraftState& Craft(uint16_t slot, uint16_t g, WorldVec position) {
        return flightscene::Craft(slot, g, position);
    }
    static StaticObject& Static(uint16_t n, uint16_t g, uint8_t type, int16_t x, int16_t y, int16_t z) {
        return flightscene::Static(n, g, type, x, y, z);
    }
    static uint16_t StaticId(uint16_t n) { return flightscene::StaticId(n); }
    static void MakePlayer(uint16_t slot) { flightscene::MakePlayer(slot); }
};
