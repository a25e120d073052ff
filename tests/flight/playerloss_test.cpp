// Rescue or capture of an ejecting pilot by the distances of the craft
// around, and the view after the loss of the player's craft.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/messages.h"
#include "game/flight/playerloss.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"
#include "tests/flight/cockpit_fixture.h"

namespace {

// Fixture that registers one group per side before each test; the rows then set how far each craft
// is by its y alone, since `Place` fixes x and z at 0.
class PlayerLossTest : public CockpitTest {
protected:
    // Craft of slot class 1 (craft code 17) on each side; class-0 fighters
    // (code 2) on side 0.
    static constexpr uint16_t kEnemyGroup = 2;
    static constexpr uint16_t kFriendGroup = 3;
    static constexpr uint16_t kSideFourGroup = 4;
    static constexpr uint16_t kSideTwoGroup = 5;
    static constexpr uint16_t kFighterGroup = 6;

    // Each `Group` call pairs a group id with a craft code and a side, as the constants' comment
    // lists, so the rows can pick a side just by choosing a group.
    void SetUp() override {
        CockpitTest::SetUp();
        flightscene::Group(kEnemyGroup, 17, 0);
        flightscene::Group(kFriendGroup, 17, 1);
        flightscene::Group(kSideFourGroup, 17, 4);
        flightscene::Group(kSideTwoGroup, 17, 2);
        flightscene::Group(kFighterGroup, 2, 0);
    }

    static void Place(uint16_t slot, uint16_t group, int32_t y) { flightscene::Craft(slot, group, {0, y, 0}); }
};

// Worked case: an enemy at 1000 and a friend at 1990 give rescue because 1990 is under twice 1000
// (2000), while a friend at 2100 does not.
TEST_F(PlayerLossTest, RescueByTheDistancesAround) {
    struct Craft {
        uint16_t group;
        int32_t y;
        uint8_t status = 0;
    };
    struct Row {
        const char* name;
        uint8_t flags;
        std::vector<Craft> craft;
        uint8_t rescued;
    };
    const Row rows[] = {
        {"nobody near", 0, {}, 1},
        {"an enemy alone", 0, {{kEnemyGroup, 1000}}, 0},
        {"the rescue flag rescues regardless", 1, {{kEnemyGroup, 1000}}, 1},
        {"a friend less than twice as far", 0, {{kEnemyGroup, 1000}, {kFriendGroup, 1990}}, 1},
        {"a friend twice as far or more", 0, {{kEnemyGroup, 1000}, {kFriendGroup, 2100}}, 0},
        {"the nearest of each side counts", 0, {{kEnemyGroup, 1000}, {kFriendGroup, 5000}, {kFriendGroup, 1500}}, 1},
        {"side 4 is an enemy", 0, {{kSideFourGroup, 1000}}, 0},
        {"side 2 is neither", 0, {{kSideTwoGroup, 1000}}, 1},
        {"slot class 0 is not counted", 0, {{kFighterGroup, 1000}}, 1},
        {"a craft that is not flying is not counted", 0, {{kEnemyGroup, 1000, 3}}, 1},
    };
    for (const Row& r : rows) {
        // Slots 1 to 7 are cleared so craft placed by an earlier row cannot count in this one; no
        // row places more than three craft.
        for (uint16_t slot = 1; slot < 8; ++slot) ObjectTable[slot] = ObjectSlot{};
        // Only the "rescue flag" row sets flag 1, which rescues even with an enemy alone.
        Mission.header.flags = r.flags;
        uint16_t slot = 1;
        for (const Craft& c : r.craft) {
            Place(slot, c.group, c.y);
            // The craft state is kept at 0 in every row, so only the object slot's status decides;
            // the row with status 3 shows that a craft that is not flying is skipped.
            CraftStates[slot].status = 0;
            ObjectTable[slot].status = c.status;
            ++slot;
        }
        // Each failure is tagged with the row name so the failing case in the table can be read
        // off.
        EXPECT_EQ(CanBeRescued(kPlayer), r.rescued) << r.name;
    }
}

// The two rows differ only in whether the ejection system bit is working; both end with the player
// out and the camera left at the wreck.
TEST_F(PlayerLossTest, TheCameraStaysAtTheWreck) {
    struct Row {
        const char* name;
        bool ejection;
        uint8_t view;
        uint16_t message;
    };
    const Row rows[] = {
        {"ejected", true, 18, 162},
        {"killed", false, 0, 167},
    };
    for (const Row& r : rows) {
        // View, eject flag, camera state and position are reset at the start of each row so the
        // first row cannot leak into the second.
        CockpitView.current = 5;
        PlayerEjected = 0;
        FlightView = FlightViewState{};
        FlightView.viewObjectId = kPlayer;
        FlightView.viewTurnOffset = 0x1000;
        Player().previous = {100, 200, 300};
        // 0x3FF sets the low ten system bits; the killed row clears just `SystemEjection` from
        // that mask.
        PlayerCraft().primaryWorking = r.ejection ? 0x3FF : static_cast<uint16_t>(0x3FF & ~SystemEjection);
        // A message already on screen lets the test check that the loss message replaces it and
        // that nothing is left waiting.
        ShowMessage(30);
        Run([] { StartEjectSequence(); });
        EXPECT_EQ(PlayerEjected, 1) << r.name;
        EXPECT_EQ(FlightView.viewObjectId, 0xFFFF) << r.name;
        EXPECT_EQ(FlightView.externalView, 1) << r.name;
        EXPECT_EQ(FlightView.chaseLag, 1) << r.name;
        EXPECT_EQ(FlightView.viewTurnOffset, 0) << r.name;
        // The camera must sit at the player's previous position set above, not follow the view
        // object, which is cleared to 0xFFFF.
        EXPECT_EQ(ViewCameraPosition, (WorldVec{100, 200, 300})) << r.name;
        EXPECT_EQ(CockpitView.current, r.view) << r.name;
        EXPECT_EQ(Shown(), r.message) << r.name;
        EXPECT_EQ(MessagesWaiting, 0) << r.name;
    }
}

}  // namespace
