#include "tools/lib/flighthash.h"

#include <cstddef>

#include "game/flight/missionflight.h"
#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "game/sim/motion.h"
#include "game/sim/objrecord.h"
#include "game/sim/objtable.h"

namespace tools {

namespace {

// FNV-1a, 64 bits.
struct Hasher {
    uint64_t h = 0xCBF29CE484222325ull;
    void Bytes(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001B3ull;
        }
    }
    void Value(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            const uint8_t b = static_cast<uint8_t>(v >> (8 * i));
            Bytes(&b, 1);
        }
    }
    template <typename Record, size_t Size>
    void Stored(const Record& record) {
        uint8_t bytes[Size];
        WriteRecord(record, bytes, Size);
        Bytes(bytes, Size);
    }
    void Vec(const WorldVec& v) {
        Value(v.x);
        Value(v.y);
        Value(v.z);
    }
};

}  // namespace

uint64_t FlightStateHash() {
    Hasher h;
    for (const ObjectSlot& slot : ObjectTable) h.Stored<ObjectSlot, ObjectSlotSize>(slot);
    for (const CraftState& craft : CraftStates) h.Stored<CraftState, CraftStateSize>(craft);
    for (const ProjectileInfo& info : ProjectileInfos) h.Stored<ProjectileInfo, ProjectileInfoSize>(info);
    for (const StaticObject& object : StaticObjects) h.Stored<StaticObject, StaticObjectSize>(object);
    h.Stored<PlayerHistoryRecord, PlayerHistorySize>(PlayerHistory);
    h.Value(RandomState);
    h.Value(NextObjectSerial);
    h.Value(PlayerRefs.slotIndex);
    h.Value(PlayerRefs.flightGroup);
    h.Value(PlayerRefs.craftType);
    for (const FlightGroupStatusRecord& s : FlightGroupStatus) h.Stored<FlightGroupStatusRecord, FlightGroupStatusSize>(s);
    h.Bytes(GoalLevelStates.data(), GoalLevelStates.size());
    for (const auto& level : GroupGoalDisplay) h.Bytes(level.data(), level.size());
    h.Bytes(GlobalGoalDisplay.data(), GlobalGoalDisplay.size());
    h.Bytes(MessageFired.data(), MessageFired.size());
    h.Bytes(MessageCountdown.data(), MessageCountdown.size());

    h.Value(FrameTicks);
    h.Value(FrameRate);
    h.Value(FrameSkipFactor);
    h.Value(FrameSkipCountdown);
    h.Value(MissionOver);
    h.Value(MissionState);
    h.Value(CombatStarted);
    h.Value(HyperspacePhase);
    for (uint16_t t : GeneralTimers) h.Value(t);
    h.Value(MissionClock.ticksToSecond);
    h.Value(MissionClock.seconds);
    h.Value(MissionClock.minutes);
    h.Value(MissionClock.hours);
    h.Value(MissionCountdown.minutes);
    h.Value(MissionCountdown.seconds);
    for (const SystemRepairEntry& e : SystemRepairTable) {
        h.Value(e.priority);
        h.Value(e.status);
        h.Value(e.repairTime);
    }
    h.Value(TargetBlinkWord);
    h.Value(TargetBlinkCountdown);
    h.Vec(ViewpointOffset);
    h.Vec(PreviousViewpointOffset);
    return h.h;
}

}  // namespace tools
