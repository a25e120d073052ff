// A machine on which the demo missions can be flown: the flight start-up's
// data set (tests/flight/flightstart_fixture.h) with the demo missions and
// options.cfg, the timer installed with the game's timer callback and the
// input started, as the front end leaves them before a flight.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/flight/missionflight.h"
#include "game/sim/mission.h"
#include "game/sound/gamesnd.h"
#include "lib/platform/xio.h"
#include "lib/platform/xtimer.h"
#include "tests/flight/flightstart_fixture.h"
#include "tools/lib/demo_cockpit.h"
#include "tools/lib/demo_missions.h"

class MissionFlightTest : public FlightStartTest {
public:
    void SetUp() override {
        FlightStartTest::SetUp();
        demo_cache::Write("missions", tree, [](tools::DemoTree& t) {
            tools::DemoWriteMissions(t);
            tools::DemoWriteOptions(t);
            tools::DemoWriteCockpits(t);
        });
    }

    // Runs `body` as the program after the front end's part: the flight
    // display mode and the mission chosen, the timer (with `callback`) and
    // input started; stops them afterwards. The program's exit code, 7 when
    // the body returned.
    int Fly(uint16_t mode, const char* mission, const std::function<void()>& body,
            XTimerCallback callback = SoundTimerCallback) {
        Start(0x13);
        return RunToEnd([&] {
            XTimerInstall(callback);
            XIoInit();
            FlightDisplay.requestedMode = mode;
            std::strcpy(MissionFileName, mission);
            body();
            XIoShutdown();
            XTimerRemove();
        });
    }

    // Flies DEMO.QEN in `mode` with `body` between the flight's start and
    // its end; false when the program ended otherwise.
    bool FlyDemo(uint16_t mode, const std::function<void()>& body) {
        const int code = Fly(mode, "mission\\DEMO.QEN", [&] {
            StartMissionFlight();
            body();
            EndMissionFlight();
        });
        EXPECT_EQ(code, 7) << machine->stdoutText();
        return code == 7;
    }
};
