// The demo mission flown headless without any input from the player until
// its primary goals are decided (within its fifteen minutes): the
// computer-flown craft pick targets, fire and evade on their own, the fixed
// guns (turrets, point defence, gun emplacements) fire, the battle decides
// the convoy's fate, and the whole flight is the same twice and
// whether its frames are drawn or not.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/flight/missionflight.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/demo_scenario.h"
#include "tools/lib/flighthash.h"

namespace {

using namespace demo_scenario;

// The shots of the fixed guns: turret bolts and point-defence warheads of
// the capital ships (slot classes 4 and 5, whose lasers are all turrets),
// and the bolts of the gun emplacements.
struct GunShots {
    int turret = 0;
    int pointDefence = 0;
    int emplacement = 0;
};

struct Battle {
    std::vector<uint64_t> hashes;
    int decidedAt = -1;  // mission second the primary goals were decided
    uint8_t primary = 0;
    bool warheadFlew = false;  // a homing shot was in flight at some frame
    int destroyed = 0;         // craft destroyed over all groups
    int escortLeft = 0;        // escort craft gone out through hyperspace
    GunShots guns;
    int code = 0;
};

// Counts the shots that appeared in the projectile slots since the last
// frame, by who fired them.
class ShotCounter {
public:
    void Frame(GunShots& guns) {
        for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s) {
            const ObjectSlot& shot = ObjectTable[s];
            const bool flying = shot.objectType != 0 && (shot.slotClass == 6 || shot.slotClass == 7);
            const Seen now{flying ? shot.objectType : uint8_t{0}, shot.ownerSlot};
            Seen& before = seen_[s - ProjectileSlotFirst];
            if (flying && (before.type != now.type || before.owner != now.owner)) Count(shot, guns);
            before = now;
        }
    }

private:
    struct Seen {
        uint8_t type = 0;
        uint16_t owner = NoObject;
    };
    static void Count(const ObjectSlot& shot, GunShots& guns) {
        const bool warhead = WeaponWarheadKind(shot.objectType) != 0;
        if (shot.ownerSlot >= StaticIdBase && shot.ownerSlot < StaticIdBase + StaticObjectCount) {
            if (!warhead) ++guns.emplacement;
            return;
        }
        if (shot.ownerSlot >= CraftSlotCount) return;
        const uint8_t ownerClass = ObjectTable[shot.ownerSlot].slotClass;
        if (ownerClass != 4 && ownerClass != 5) return;
        ++(warhead ? guns.pointDefence : guns.turret);
    }
    std::array<Seen, ProjectileInfoCount> seen_{};
};

// How the frames are stepped: live from the stand-in PC's clock and keys
// (none pressed), or replayed from blank input records of the live frame's
// length with one frame in `skip` drawn.
struct Stepping {
    bool replay = false;
    uint8_t skip = 1;
};

constexpr uint32_t kFlightSeconds = 15 * 60;

class BattleScenario : public MissionFlightTest {
protected:
    Battle Fly(Stepping stepping) {
        TearDown();
        SetUp();
        machine->stopAfterTicks(600000, 99);
        Battle b;
        ShotCounter shots;
        b.code = MissionFlightTest::Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
            Difficulty = 1;
            StartMissionFlight();
            uint8_t record[kInputRecordBytes] = {};
            record[kInputRecordTicks] = MinFrameTicks;
            if (stepping.replay) {
                FilmPlayback = 1;
                FilmRecordCount = 0xFFFFFFFF;
                FrameSkipFactor = stepping.skip;
                FrameSkipCountdown = 0;
            }
            while (MissionOver == 0 && Seconds() < kFlightSeconds) {
                // The input step takes a record only on drawn frames: the
                // record is put back every frame (and the buffer never runs
                // out, so the spool is never read).
                if (stepping.replay) {
                    FilmRecord = record;
                    RecordsInBuffer = 0;
                }
                RunFlightFrame();
                // The skip counters are the drawing's own.
                const uint8_t factor = FrameSkipFactor, countdown = FrameSkipCountdown;
                FrameSkipFactor = 1;
                FrameSkipCountdown = 0;
                b.hashes.push_back(tools::FlightStateHash());
                FrameSkipFactor = factor;
                FrameSkipCountdown = countdown;
                for (uint16_t s = ProjectileSlotFirst; s < ProjectileSlotFirst + ProjectileInfoCount; ++s)
                    if (ObjectTable[s].objectType != 0 && ProjectileInfos[s - ProjectileSlotFirst].homingLevel != 0)
                        b.warheadFlew = true;
                shots.Frame(b.guns);
                if (GoalLevelStates[0] == 1 || GoalLevelStates[0] == 2) {
                    b.decidedAt = static_cast<int>(Seconds());
                    b.primary = GoalLevelStates[0];
                    break;
                }
            }
            for (uint16_t g = 0; g < FlightGroupCount(); ++g)
                b.destroyed += FlightGroupStatus[g].countersA[EventDestroyed];
            b.escortLeft = FlightGroupStatus[kEscort].countersA[EventJumpedOut];
            FilmPlayback = 0;
            FilmRecord = nullptr;
            FrameSkipFactor = 1;
            EndMissionFlight();
        });
        return b;
    }
};

void ExpectSameFlight(const Battle& a, const Battle& b, const char* what) {
    ASSERT_EQ(a.hashes.size(), b.hashes.size()) << what;
    for (size_t frame = 0; frame < a.hashes.size(); ++frame)
        ASSERT_EQ(a.hashes[frame], b.hashes[frame]) << what << ": first difference at frame " << frame;
}

TEST_F(BattleScenario, TheBattleDecidesThePrimaryGoalsWithoutThePlayerAndAlikeEveryTime) {
    const Battle first = Fly({});
    EXPECT_EQ(first.code, 7);
    // The convoy's fate is decided by the fighting alone: both freighters
    // destroyed (failed) or one out through hyperspace (complete).
    ASSERT_GE(first.decidedAt, 0) << "the primary goals still pending after " << kFlightSeconds << " s";
    EXPECT_TRUE(first.primary == 1 || first.primary == 2);
    EXPECT_GT(first.destroyed, 0);
    EXPECT_TRUE(first.warheadFlew);
    // The convoy's escort aborts when its warheads are spent, not at once.
    EXPECT_EQ(first.escortLeft, 0);
    // The fixed guns take part: the carrier's turrets and point-defence
    // launchers answer the strike group, and the gun emplacements fire.
    EXPECT_GT(first.guns.turret, 0);
    EXPECT_GT(first.guns.pointDefence, 0);
    EXPECT_GT(first.guns.emplacement, 0);

    ExpectSameFlight(first, Fly({}), "flown again");
    // Replayed with every frame drawn and with almost none drawn: the
    // drawing changes nothing of the flight.
    const Battle drawn = Fly({true, 1});
    EXPECT_EQ(drawn.decidedAt, first.decidedAt);
    ExpectSameFlight(drawn, Fly({true, 255}), "drawn and not drawn");
}

}  // namespace
