// Helpers of the mission tests: a machine whose drive C: holds a MISSION
// folder, the flight's tables as at program start, and small missions built
// with the mission writer.
#pragma once

#include "game/flight/cockpit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flight/pilotscore.h"
#include "game/render/random.h"
#include "game/sim/arrival.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tests/front/hostdisk.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/hostfile.h"
#include "tools/lib/qen.h"

// One group of `count` craft of `code` on side `iff` that arrives at the
// start (trigger 1 always, trigger 2 never, either suffices), waypoint 0 set.
inline FlightGroup TestGroup(const char* name, int8_t code, int8_t count, uint8_t iff = 0) {
    FlightGroup g;
    tools::QenSetText(g.name, name);
    g.craftCode = code;
    g.craftCount = count;
    g.iff = iff;
    g.arrival[1] = tools::QenNever();
    g.arrivalJoin = 1;
    tools::QenSetWaypoint(g, 0, 0, 0, 0);
    return g;
}

// The player's group (two craft of code 1, the player in the first) and
// `more` groups of hostiles after it.
inline tools::QenMission FlyableMission(int more = 1) {
    tools::QenMission m;
    FlightGroup player = TestGroup("PLAYER", 1, 2, 1);
    player.playerPlace = 1;
    m.groups.push_back(player);
    for (int i = 0; i < more; ++i) m.groups.push_back(TestGroup("HOSTILE", 2, 2, 0));
    return m;
}

class MissionTest : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        machine.reset();
        machine = std::make_unique<pc::Machine>(QuietMachine());
        std::filesystem::create_directories(dir.path / "MISSION");
        machine->dos().mount('C', dir.path.string(), pc::DriveKind::HardDisk);
        Difficulty = 1;
        PlayerCockpitLoaded = 1;  // no cockpit files here: the mission reset loads none
    }

    void Put(const std::string& file, const std::vector<uint8_t>& bytes) {
        std::string error;
        ASSERT_TRUE(tools::WriteHostFile(dir.path / "MISSION" / file, bytes, error)) << error;
    }

    static std::vector<uint8_t> Encode(const tools::QenMission& m, tools::QenLayout layout = tools::QenLayout::Newer) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tools::QenEncode(m, layout, bytes, error)) << error;
        return bytes;
    }

    // Writes the bytes as TEST.QEN and loads it.
    uint8_t LoadBytes(const std::vector<uint8_t>& bytes) {
        Put("TEST.QEN", bytes);
        return LoadMissionFile("mission\\TEST.QEN");
    }
    uint8_t Load(const tools::QenMission& m, tools::QenLayout layout = tools::QenLayout::Newer) {
        return LoadBytes(Encode(m, layout));
    }

    ScratchDir dir;
    std::unique_ptr<pc::Machine> machine;
};
