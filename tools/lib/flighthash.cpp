/*
 * Folds the flight's simulation state into one 64-bit FNV-1a value by feeding every table, record
 * and variable through a single Hasher in a fixed order. Records go in as the bytes WriteRecord
 * gives them, plain numbers as eight little-endian bytes, and byte arrays as they lie. Because
 * each byte is mixed into the running value, changing the order of the calls changes every hash,
 * so two hashes only compare when both came from the same sequence of calls.
 */
#include "tools/lib/flighthash.h"

#include <cstddef>

#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/render/frame.h"
#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "game/sim/motion.h"
#include "game/sim/objrecord.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"

namespace tools {

namespace {

// FNV-1a, 64 bits.
struct Hasher {
    uint64_t h = 0xCBF29CE484222325ull;
    // Each byte is XORed in and then multiplied, so the same bytes in another order give another
    // value.
    void Bytes(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001B3ull;
        }
    }
    // Every number takes exactly eight bytes, low byte first, whatever its source type: 1 hashes
    // as 01 00 00 00 00 00 00 00, and a negative value widened to int64 brings bytes of 0xFF into
    // the high end.
    void Value(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            const uint8_t b = static_cast<uint8_t>(v >> (8 * i));
            Bytes(&b, 1);
        }
    }
    // Hashes the record as WriteRecord lays it out in a Size-byte buffer, not the struct's memory,
    // so only the bytes WriteRecord writes enter the hash.
    template <typename Record, size_t Size>
    void Stored(const Record& record) {
        uint8_t bytes[Size];
        WriteRecord(record, bytes, Size);
        Bytes(bytes, Size);
    }
    // The three coordinates in the order x, y, z, eight bytes each.
    void Vec(const WorldVec& v) {
        Value(v.x);
        Value(v.y);
        Value(v.z);
    }
};

}  // namespace

uint64_t FlightStateHash() {
    Hasher h;
    // Each table is walked whole, element by element in its own order.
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
    // These arrays go in as raw bytes, one byte per element, with no length prefix.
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
    // Each timer widens to eight bytes like any other value.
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

    // The player's controls, targets and weapon selection, and the view
    // the keys chose (the camera's own angles and the chase ring are the
    // drawing's).
    for (int64_t v : {int64_t{CurrentTarget}, int64_t{PreviousTarget}, int64_t{IgnoreTarget},
                      int64_t{TargetIndicatorOn}, int64_t{PrevButtons}, int64_t{Button2HeldTicks}, int64_t{RollMode},
                      int64_t{SmoothTurn}, int64_t{SmoothPitch}, int64_t{ChaseZoomSpeed}, int64_t{UpLookFlag},
                      int64_t{SavedCockpitView}, int64_t{SavedViewPitchOffset}, int64_t{SavedViewTurnOffset},
                      int64_t{TargetMarkWord}, int64_t{ReinforcementsRequested}, int64_t{PlayerWeaponGroup},
                      int64_t{PlayerWarheadMode}, int64_t{LockState}, int64_t{PlayerEjected}, int64_t{WarningState},
                      int64_t{WarningSlot}, int64_t{HyperspaceTimer}, int64_t{HyperspaceAbortAllowed},
                      int64_t{DetailPreset}, int64_t{MusicUnmuted}, int64_t{EffectsUnmuted}})
        h.Value(v);
    for (uint16_t id : StoredTargets) h.Value(id);
    const FlightViewState& view = FlightView;
    for (int64_t v : {int64_t{view.viewObjectId}, int64_t{view.externalView}, int64_t{view.chaseDistance},
                      int64_t{view.targetView}, int64_t{view.chaseLag}, int64_t{view.extraTurn},
                      int64_t{view.viewPitchOffset}, int64_t{view.viewTurnOffset}})
        h.Value(v);
    // The value after the last byte: the start value when nothing was added.
    return h.h;
}

}  // namespace tools
