// The flight fixture with the demo's CONVOY mission written beside DEMO.QEN,
// for the scenarios that fly it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/flight/missionflight_fixture.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/qen.h"

class ConvoyFlightTest : public MissionFlightTest {
protected:
    void SetUp() override {
        MissionFlightTest::SetUp();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::QenEncode(tools::DemoConvoyMission(), tools::QenLayout::Newer, bytes, error)) << error;
        WriteDataFile("MISSION/CONVOY.QEN", bytes);
    }
};
