/*
 * Serialises the flight state into a fixed-size snapshot of numbered blocks and reads it back. A
 * constexpr table gives each block's offset, size, description and one generic layout lambda.
 * Instantiated for RecordWriter or RecordReader, that lambda writes or reads the same fields in
 * the same order, so the two directions share one layout. Reading applies every block to the live
 * globals, then checks that each stored index lies inside its table. CheckFlightSnapshot and
 * ReadFlightSnapshot save the state first and put it back when a snapshot is refused;
 * CheckFlightSnapshot puts it back every time.
 */
#include "game/flight/filmsnap.h"

#include <array>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/flightglobals.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/pilotscore.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/sim/arrival.h"
#include "game/sim/backdroptable.h"
#include "game/sim/damage.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/motion.h"
#include "game/sim/objrecord.h"
#include "game/sim/objtable.h"
#include "game/sim/recordio.h"
#include "game/sim/training.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"
#include "game/sound/sndstore.h"

namespace {

// ------------------------------------------------------------------ visiting

// A record block refused by its Validate while it is read.
bool g_refused = false;

// Integers go to the visitor's field; C arrays and std::array are walked element by element, so a
// nested array such as uint16_t[4][2] is visited in row order as eight fields.
template <class V, class T>
void Visit(V& v, T& value) {
    if constexpr (std::is_integral_v<std::remove_const_t<T>>) {
        v.field(value);
    } else if constexpr (std::is_array_v<T>) {
        for (auto& e : value) Visit(v, e);
    } else {
        for (auto& e : value) Visit(v, e);  // std::array
    }
}

// A world vector is stored as three fields, x, y, then z.
template <class V, class R>
void VisitWorld(V& v, R& vec) {
    v.field(vec.x);
    v.field(vec.y);
    v.field(vec.z);
}

// A variable kept in more bytes than it has (a byte stored as a word).
template <class V, class T>
void Widened(V& v, T& value, size_t bytes) {
    // The value's own bytes come first, then bytes - sizeof(T) spare bytes: a 1-byte variable kept
    // in 2 bytes is followed by 1 spare byte.
    Visit(v, value);
    v.spare(bytes - sizeof(T));
}

// Whole records through their own serialisers.
template <class R, size_t Size>
void RecordOut(RecordWriter& w, const R& record) {
    // WriteRecord packs the record into exactly Size bytes, which are then passed on one by one,
    // so the snapshot holds the record's packed layout, not its in-memory one.
    uint8_t bytes[Size];
    WriteRecord(record, bytes, Size);
    for (uint8_t b : bytes) w.field(b);
}

template <class R, size_t Size>
void RecordIn(RecordReader& r, R& record) {
    // All Size bytes are taken before ReadRecord sees them; a short block or a record ReadRecord
    // refuses sets g_refused, which ApplySnapshot tests after each block.
    uint8_t bytes[Size];
    for (uint8_t& b : bytes) r.field(b);
    if (!r.ok() || !ReadRecord(bytes, Size, record)) g_refused = true;
}

template <class R, size_t Size, class V, class Table>
void Records(V& v, Table& table) {
    // The visitor type picks the direction at compile time, so one lambda in the table serves both
    // writing and reading.
    for (auto& record : table) {
        if constexpr (std::is_same_v<V, RecordWriter>) {
            RecordOut<R, Size>(v, record);
        } else {
            RecordIn<R, Size>(v, record);
        }
    }
}

// A switch that is written but never read back.
template <class V>
void SoundSwitch(V& v, uint8_t& value) {
    // The filmed switch is kept in the file. On reading, the byte is consumed into a local, so any
    // later fields stay in line while the live switch keeps its value.
    if constexpr (std::is_same_v<V, RecordWriter>) {
        v.field(value);
    } else {
        uint8_t ignored = 0;
        v.field(ignored);
    }
}

// ------------------------------------------------------------------ blocks 7, 8, 9, 72, 73

constexpr size_t kHeaderStoredBytes = 206;

// The header is packed whole, but only its first 206 bytes reach the block.
void HeaderOut(RecordWriter& w) {
    uint8_t bytes[MissionHeaderSize];
    WriteRecord(Mission.header, bytes, MissionHeaderSize);
    for (size_t i = 0; i < kHeaderStoredBytes; ++i) w.field(bytes[i]);
}

// The header's later bytes (the rest of the goal texts and the side names)
// are not stored: they read as 0, so that a replay never depends on the
// flight before it.
void HeaderIn(RecordReader& r) {
    // A short block or a header that ReadRecord refuses sets g_refused.
    uint8_t bytes[MissionHeaderSize] = {};
    for (size_t i = 0; i < kHeaderStoredBytes; ++i) r.field(bytes[i]);
    if (!r.ok() || !ReadRecord(bytes, MissionHeaderSize, Mission.header)) g_refused = true;
}

// The flight-state globals that no other block holds.
template <class V>
void FlightStateGlobals(V& v) {
    // These calls, in this order, are block 8's byte layout. Moving, adding or removing one shifts
    // every later field, and the block's fixed size of 1,030 bytes must still hold them all.
    Visit(v, TrainingFlight);
    Visit(v, TrainingCraft);
    Visit(v, TrainingLevel);
    Visit(v, PlayerIff);
    Visit(v, TrainingScore);
    Visit(v, GatesPassed);
    Visit(v, GatesLeft);
    Visit(v, TrainingHits);
    Visit(v, LevelScore);
    Visit(v, MissionState);
    Visit(v, MissionOver);
    Visit(v, CombatStarted);
    Visit(v, Difficulty);
    Visit(v, FlightKind);
    Visit(v, FrameTicks);
    Visit(v, FrameRate);
    Visit(v, MissionClock.ticksToSecond);
    Visit(v, MissionClock.seconds);
    Visit(v, MissionClock.minutes);
    Visit(v, MissionClock.hours);
    Visit(v, MissionCountdown.minutes);
    Visit(v, MissionCountdown.seconds);
    // Each repair entry adds its priority, status and repair time, entry by entry.
    for (auto& e : SystemRepairTable) {
        Visit(v, e.priority);
        Visit(v, e.status);
        Visit(v, e.repairTime);
    }
    Visit(v, HyperspacePhase);
    Visit(v, HyperspaceTimer);
    Visit(v, HyperspaceAbortAllowed);
    Visit(v, HyperSavedGroupCount);
    Visit(v, HyperSavedBackdrop);
    Visit(v, HyperSavedSpaceDust);
    Visit(v, StreakNearVertex);
    Visit(v, StreakFarVertex);
    VisitWorld(v, ViewpointOffset);
    VisitWorld(v, PreviousViewpointOffset);
    Visit(v, Mission.loadedGroups);
    Visit(v, Mission.loadedMessages);
    Visit(v, Mission.loadedGoals);
    Visit(v, GoalLevelStates);
    Visit(v, MessageFired);
    Visit(v, MessageCountdown);
    Visit(v, GoalSpeechClip);
    Visit(v, GroupGoalDisplay);
    Visit(v, GlobalGoalDisplay);
    Visit(v, FlightGroupFlags);
    Visit(v, PersistentLossCounters);
    Visit(v, CapturesByCraftType);
    Visit(v, PlayerFriendlyKills);
    Visit(v, ShieldHitSide);
    Visit(v, TargetBlinkCountdown);
}

// The player references, then the player's controls, targets, weapons and
// view choices.
template <class V>
void PlayerGlobals(V& v) {
    // The same rule holds here: the field order is block 9's layout, and whatever the fields leave
    // of the block's 292 bytes is spare.
    Visit(v, PlayerRefs.slotIndex);
    Visit(v, PlayerRefs.flightGroup);
    Visit(v, PlayerRefs.craftType);
    Visit(v, PlayerRefs.craftTypeByte);
    Visit(v, CurrentTarget);
    Visit(v, PreviousTarget);
    Visit(v, IgnoreTarget);
    Visit(v, TargetIndicatorOn);
    Visit(v, PrevButtons);
    Visit(v, Button2HeldTicks);
    Visit(v, RollMode);
    Visit(v, SmoothTurn);
    Visit(v, SmoothPitch);
    Visit(v, ChaseZoomSpeed);
    Visit(v, AimError);
    Visit(v, UpLookFlag);
    Visit(v, SavedCockpitView);
    Visit(v, SavedViewPitchOffset);
    Visit(v, SavedViewTurnOffset);
    Visit(v, StoredTargets);
    Visit(v, ReinforcementsRequested);
    Visit(v, PlayerWeaponGroup);
    Visit(v, PlayerWarheadMode);
    Visit(v, LockState);
    Visit(v, PlayerEjected);
    Visit(v, WarningState);
    Visit(v, WarningSlot);
    Visit(v, PlayerTargetComponent);
    Visit(v, PlayerShotTotals.laserShots);
    Visit(v, PlayerShotTotals.laserHits);
    Visit(v, PlayerShotTotals.ionShots);
    Visit(v, PlayerShotTotals.ionHits);
    Visit(v, PlayerShotTotals.warheadsFired);
    Visit(v, PlayerShotTotals.warheadHits);
    Visit(v, CockpitView.current);
}

template <class V>
void TypeFlags(V& v) {
    // Only each type row's flags are stored, one after another in table order; the rest of a row
    // is not part of the snapshot.
    for (ObjectTypeRow& row : ObjectType) Visit(v, row.flags);
}

template <class V>
void ViewState(V& v) {
    FlightViewState& s = FlightView;
    Visit(v, s.viewObjectId);
    Visit(v, s.externalView);
    Visit(v, s.chaseDistance);
    Visit(v, s.targetView);
    Visit(v, s.chaseLag);
    Visit(v, s.cameraRoll);
    Visit(v, s.cameraPitch);
    Visit(v, s.cameraHeading);
    Visit(v, s.extraTurn);
    Visit(v, s.viewPitchOffset);
    Visit(v, s.viewTurnOffset);
    // Each chase-ring entry is stored as roll, pitch and heading. The ring index follows, and
    // CheckLoadedState bounds it by kChaseRingLength.
    for (ChaseAngles& a : s.chaseRing) {
        Visit(v, a.roll);
        Visit(v, a.pitch);
        Visit(v, a.heading);
    }
    Visit(v, s.chaseRingIndex);
}

// ------------------------------------------------------------------ the table

// A block: its number, where it lies in the snapshot, its size, what it
// holds, and the layout that writes and reads it (any bytes the layout
// leaves are spare: written as 0, skipped when read).
struct SnapshotBlock {
    uint16_t number;
    // Byte offset from the snapshot's start; BlocksFollowEachOther proves that each block begins
    // where the previous one ends.
    uint32_t offset;
    uint32_t size;
    // Text returned by FlightSnapshotBlockName for reports.
    const char* holds;
    // Both pointers come from the same generic lambda, one instantiation per visitor type.
    void (*write)(RecordWriter&);
    void (*read)(RecordReader&);
};

template <class Layout>
constexpr SnapshotBlock Block(uint16_t number, uint32_t offset, uint32_t size, const char* holds, Layout layout) {
    // The lambdas capture nothing, so each one converts to both function-pointer types.
    return {number, offset, size, holds, layout, layout};
}

// clang-format off
constexpr std::array<SnapshotBlock, kFlightSnapshotBlocks> kBlocks = {{
    Block(1, 0, 10560, "ObjectTable: 120 slots", [](auto& v) { Records<ObjectSlot, ObjectSlotSize>(v, ObjectTable); }),
    Block(2, 10560, 1152, "the 64 static objects", [](auto& v) { Records<StaticObject, StaticObjectSize>(v, StaticObjects); }),
    Block(3, 11712, 17216, "the 32 craft states", [](auto& v) { Records<CraftState, CraftStateSize>(v, CraftStates); }),
    Block(4, 28928, 384, "the 48 projectile records", [](auto& v) { Records<ProjectileInfo, ProjectileInfoSize>(v, ProjectileInfos); }),
    Block(5, 29312, 8, "spare", [](auto&) {}),
    Block(6, 29320, 8, "spare", [](auto&) {}),
    Block(7, 29328, 206, "the mission header's first 206 bytes", [](auto& v) {
        // The header needs a different function in each direction, so the visitor's type chooses
        // HeaderOut or HeaderIn.
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(v)>, RecordWriter>) HeaderOut(v); else HeaderIn(v);
    }),
    // The flight-state globals: training flight, craft and level, the
    // player's side, the course's score, gates, hits and lap score, mission
    // state, over and combat flags, difficulty, flight kind, frame ticks and
    // rate, the mission clock and countdown, the repair table, the
    // hyperspace state, the viewpoint offsets, the loaded table counts, the
    // goal and message states, the per-group flags, the persistent losses,
    // captures, friendly kills, the shield side hit last and the target
    // blink countdown.
    Block(8, 29534, 1030, "flight-state globals from TrainingFlight", [](auto& v) { FlightStateGlobals(v); }),
    Block(9, 30564, 292, "player references, controls, targets, weapons", [](auto& v) { PlayerGlobals(v); }),
    Block(10, 30856, 2, "spare", [](auto&) {}),
    Block(11, 30858, 2, "spare", [](auto&) {}),
    Block(12, 30860, 1, "spare", [](auto&) {}),
    Block(13, 30861, 2, "HighlightId", [](auto& v) { Visit(v, HighlightId); }),
    Block(14, 30863, 2, "HighlightComponent", [](auto& v) { Visit(v, HighlightComponent); }),
    Block(15, 30865, 2, "BeamTarget", [](auto& v) { Visit(v, BeamTarget); }),
    Block(16, 30867, 2, "TargetBlinkWord", [](auto& v) { Visit(v, TargetBlinkWord); }),
    Block(17, 30869, 2, "TargetMarkWord", [](auto& v) { Visit(v, TargetMarkWord); }),
    Block(18, 30871, 2, "spare (the blink word is block 16)", [](auto&) {}),
    Block(19, 30873, 40, "GeneralTimers", [](auto& v) { Visit(v, GeneralTimers); }),
    Block(20, 30913, 2, "NextDustSlot", [](auto& v) { Visit(v, NextDustSlot); }),
    Block(21, 30915, 64, "backdrop entries' cells", [](auto& v) { Visit(v, BackdropTable.cell); }),
    Block(22, 30979, 64, "backdrop entries' object types", [](auto& v) { Visit(v, BackdropTable.objectType); }),
    Block(23, 31043, 2, "backdrop section size 0", [](auto& v) { Visit(v, BackdropTable.sectionSizes[0]); }),
    Block(24, 31045, 2, "backdrop section size 1", [](auto& v) { Visit(v, BackdropTable.sectionSizes[1]); }),
    Block(25, 31047, 2, "backdrop section size 2", [](auto& v) { Visit(v, BackdropTable.sectionSizes[2]); }),
    Block(26, 31049, 2, "backdrop section size 3", [](auto& v) { Visit(v, BackdropTable.sectionSizes[3]); }),
    Block(27, 31051, 2, "backdrop section size 4", [](auto& v) { Visit(v, BackdropTable.sectionSizes[4]); }),
    Block(28, 31053, 2, "backdrop section size 5", [](auto& v) { Visit(v, BackdropTable.sectionSizes[5]); }),
    Block(29, 31055, 2, "StarPointStep", [](auto& v) { Widened(v, StarPointStep, 2); }),
    Block(30, 31057, 1, "BackdropOption", [](auto& v) { Visit(v, BackdropOption); }),
    Block(31, 31058, 1, "SpaceDustOption", [](auto& v) { Visit(v, SpaceDustOption); }),
    Block(32, 31059, 2, "ComponentSparkThreshold", [](auto& v) { Visit(v, ComponentSparkThreshold); }),
    Block(33, 31061, 2, "DetailMode", [](auto& v) { Visit(v, DetailMode); }),
    Block(34, 31063, 2, "DetailBias", [](auto& v) { Visit(v, DetailBias); }),
    Block(35, 31065, 2, "OptionTwoWord", [](auto& v) { Visit(v, OptionTwoWord); }),
    Block(36, 31067, 2, "StarCount", [](auto& v) { Widened(v, StarCount, 2); }),
    Block(37, 31069, 2, "MarkingsSwitch", [](auto& v) { Visit(v, MarkingsSwitch); }),
    Block(38, 31071, 1, "DetailPreset", [](auto& v) { Visit(v, DetailPreset); }),
    Block(39, 31072, 2, "OptionsUsedFlag", [](auto& v) { Widened(v, OptionsUsedFlag, 2); }),
    Block(40, 31074, 1, "PaletteCyclingOption", [](auto& v) { Visit(v, PaletteCyclingOption); }),
    Block(41, 31075, 1, "EffectsOption", [](auto& v) { Visit(v, EffectsOption); }),
    Block(42, 31076, 1, "SpeechOption", [](auto& v) { Visit(v, SpeechOption); }),
    Block(43, 31077, 1, "EffectsUnmuted", [](auto& v) { Visit(v, EffectsUnmuted); }),
    Block(44, 31078, 1, "MusicUnmuted", [](auto& v) { Visit(v, MusicUnmuted); }),
    Block(45, 31079, 1, "UnlimitedWarheadsOption", [](auto& v) { Visit(v, UnlimitedWarheadsOption); }),
    Block(46, 31080, 1, "InvulnerabilityOption", [](auto& v) { Visit(v, InvulnerabilityOption); }),
    Block(47, 31081, 1, "CollisionDamageOption", [](auto& v) { Visit(v, CollisionDamageOption); }),
    Block(48, 31082, 1, "FrameSkipCountdown", [](auto& v) { Visit(v, FrameSkipCountdown); }),
    Block(49, 31083, 1, "FrameSkipFactor", [](auto& v) { Visit(v, FrameSkipFactor); }),
    // Blocks 50 to 53 keep the sound switches of the flight that was
    // filmed; the machine's own stay in force when a film is read (they say
    // what the machine can play, and no replay depends on sound).
    Block(50, 31084, 1, "FlightMusicOn (not read)", [](auto& v) { SoundSwitch(v, FlightMusicOn); }),
    Block(51, 31085, 1, "FlightEffectsOn (not read)", [](auto& v) { SoundSwitch(v, FlightEffectsOn); }),
    Block(52, 31086, 1, "FlightSpeechOn (not read)", [](auto& v) { SoundSwitch(v, FlightSpeechOn); }),
    Block(53, 31087, 1, "spare (the sound-timer switch)", [](auto&) {}),
    Block(54, 31088, 1, "VertexLightingSwitch", [](auto& v) { Visit(v, VertexLightingSwitch); }),
    Block(55, 31089, 1, "SpeechQueueLength", [](auto& v) { Visit(v, SpeechQueueLength); }),
    Block(56, 31090, 32, "SpeechQueue", [](auto& v) { Visit(v, SpeechQueue); }),
    Block(57, 31122, 2, "NextObjectSerial", [](auto& v) { Visit(v, NextObjectSerial); }),
    Block(58, 31124, 2, "MessageLogNewest", [](auto& v) { Visit(v, MessageLogNewest); }),
    Block(59, 31126, 2, "MessageLogCount", [](auto& v) { Visit(v, MessageLogCount); }),
    Block(60, 31128, 16, "PlayerHistory x", [](auto& v) { Visit(v, PlayerHistory.x); }),
    Block(61, 31144, 16, "PlayerHistory y", [](auto& v) { Visit(v, PlayerHistory.y); }),
    Block(62, 31160, 16, "PlayerHistory z", [](auto& v) { Visit(v, PlayerHistory.z); }),
    Block(63, 31176, 8, "PlayerHistory roll", [](auto& v) { Visit(v, PlayerHistory.roll); }),
    Block(64, 31184, 8, "PlayerHistory pitch", [](auto& v) { Visit(v, PlayerHistory.pitch); }),
    Block(65, 31192, 8, "PlayerHistory heading", [](auto& v) { Visit(v, PlayerHistory.heading); }),
    Block(66, 31200, 2, "CurrentGate", [](auto& v) { Visit(v, CurrentGate); }),
    Block(67, 31202, 6, "TrainingPartTimers", [](auto& v) { Visit(v, TrainingPartTimers); }),
    Block(68, 31208, 14016, "the 48 flight groups", [](auto& v) { Records<FlightGroup, FlightGroupSize>(v, Mission.groups); }),
    Block(69, 45224, 1440, "the 16 mission messages", [](auto& v) { Records<MissionMessage, MissionMessageSize>(v, Mission.messages); }),
    Block(70, 46664, 112, "the 4 goal records", [](auto& v) { Records<MissionGoalRecord, MissionGoalRecordSize>(v, Mission.goals); }),
    Block(71, 46776, 2304, "the 48 flight-group status records", [](auto& v) { Records<FlightGroupStatusRecord, FlightGroupStatusSize>(v, FlightGroupStatus); }),
    Block(72, 49080, 161, "the object types' flags bytes", [](auto& v) { TypeFlags(v); }),
    Block(73, 49241, 408, "FlightViewState", [](auto& v) { ViewState(v); }),
}};
// clang-format on

constexpr bool BlocksFollowEachOther() {
    // Checked at compile time. Entry i must carry number i+1 and start at the sum of the sizes
    // before it. The sizes must add up to kFlightSnapshotBytes, 49,649 bytes. Entry 67, which is
    // block 68, must start at 31,208.
    uint32_t at = 0;
    for (size_t i = 0; i < kBlocks.size(); ++i) {
        if (kBlocks[i].number != i + 1 || kBlocks[i].offset != at) return false;
        at += kBlocks[i].size;
    }
    return at == kFlightSnapshotBytes && kBlocks[67].offset == 31208;
}
static_assert(BlocksFollowEachOther(), "the snapshot's blocks lie back to back, 31,208 bytes of table blocks first");

}  // namespace

namespace {

// ------------------------------------------------------------------ checks

bool IsOption(uint8_t b) { return b <= 1; }

// 255 passes alongside the real view numbers.
bool ValidViewNumber(uint8_t view) { return view < kCockpitViewCount || view == 255; }

bool ValidViewObject(uint16_t id) {
    // Accepts a slot number, a static object id, or 0xFFFF.
    return id < ObjectSlotCount || (id >= StaticIdBase && id < StaticIdBase + StaticObjectCount) || id == 0xFFFF;
}

// Every value of the state just read that indexes a table lies inside it.
const char* CheckLoadedState() {
    // This runs after every block is read, because the indices and the counts that bound them come
    // from different blocks; the first failing check's reason is returned.
    const MissionHeader& h = Mission.header;
    if (h.groupCount < 0 || h.groupCount > MaxFlightGroups || h.messageCount < 0 ||
        h.messageCount > MaxMissionMessages || h.goalCount < 0 || h.goalCount > MaxMissionGoals)
        return "mission header counts out of range";
    if (Mission.loadedGroups > MaxFlightGroups || Mission.loadedMessages > MaxMissionMessages ||
        Mission.loadedGoals > MaxMissionGoals)
        return "loaded table counts out of range";
    if (const char* why = CheckMissionTables(Mission); why != nullptr) return why;
    if (PlayerRefs.slotIndex >= CraftSlotCount) return "player slot out of range";
    // NoFlightGroup is allowed; any other group must lie below the loaded group count read from
    // block 8.
    if (PlayerRefs.flightGroup != NoFlightGroup && PlayerRefs.flightGroup >= Mission.loadedGroups)
        return "player group out of range";
    if (PlayerRefs.craftType >= CraftTypeCount) return "player craft type out of range";
    if (!ValidMessageLogPosition(MessageLogNewest, MessageLogCount)) return "message log position out of range";
    if (SpeechQueueLength > kSpeechQueueSize) return "speech queue too long";
    if (!ValidViewNumber(CockpitView.current) || !ValidViewNumber(SavedCockpitView)) return "view number out of range";
    if (!ValidViewObject(FlightView.viewObjectId) || FlightView.chaseRingIndex >= kChaseRingLength)
        return "view state out of range";
    if (FrameSkipFactor != 1 && FrameSkipFactor != 2 && FrameSkipFactor != 4) return "frame skip factor not 1, 2 or 4";
    // The countdown must stay below the factor: with a factor of 2 only 0 and 1 pass.
    if (FrameSkipCountdown >= FrameSkipFactor) return "frame skip countdown out of range";
    if (DetailPreset > 3) return "detail preset out of range";
    const struct {
        uint8_t value;
        const char* why;
    } options[] = {{BackdropOption, "backdrop option not 0 or 1"},
                   {SpaceDustOption, "space dust option not 0 or 1"},
                   {PaletteCyclingOption, "palette cycling option not 0 or 1"},
                   {EffectsOption, "effects option not 0 or 1"},
                   {SpeechOption, "speech option not 0 or 1"},
                   {UnlimitedWarheadsOption, "unlimited warheads option not 0 or 1"},
                   {InvulnerabilityOption, "invulnerability option not 0 or 1"},
                   {CollisionDamageOption, "collisions option not 0 or 1"}};
    // Each of these option bytes must be 0 or 1; the reason of the first one that is not is
    // returned.
    for (const auto& option : options)
        if (!IsOption(option.value)) return option.why;
    if (StarPointStep != 1 && StarPointStep != 2) return "star-field setting out of range";
    if (NextDustSlot < FirstDustSlot || NextDustSlot >= ObjectSlotCount) return "dust slot out of range";
    if (!Validate(BackdropTable)) return "backdrop table out of range";
    // CurrentGate must lie in 1..kTrainingGateCount, and GatesLeft may be at most that count.
    if (CurrentGate < 1 || CurrentGate > kTrainingGateCount || GatesLeft > kTrainingGateCount)
        return "training gate out of range";
    if (Difficulty > 2) return "difficulty out of range";
    if (FrameTicks == 0 || FrameRate == 0) return "frame step of 0";
    return nullptr;
}

// Number of the block refused by the last ApplySnapshot, or 0 when none was;
// FlightSnapshotRefusedBlock reports it.
uint16_t g_refusedBlock = 0;

// Reads every block into the flight state; nullptr when all of it is
// accepted.
const char* ApplySnapshot(const uint8_t* in) {
    // Both markers are cleared first, so a refusal left from an earlier read cannot refuse this
    // one.
    g_refused = false;
    g_refusedBlock = 0;
    for (const SnapshotBlock& b : kBlocks) {
        // Each reader gets only its own block's bytes. A block is refused when its layout sets
        // g_refused or when the reader reports not ok.
        RecordReader r(in + b.offset, b.size);
        b.read(r);
        // Reading stops at the first refused block, leaving earlier blocks applied and later ones
        // as they were; both callers then restore the saved state.
        if (g_refused || !r.ok()) {
            g_refusedBlock = b.number;
            return "a stored record is refused";
        }
    }
    // The slot extensions and the player references are reached by index
    // alone; nothing stored names an address.
    return CheckLoadedState();
}

// The state a refused snapshot must not change: the snapshot's own blocks
// and the header's later bytes.
struct SavedState {
    // A full snapshot of the live state, 49,649 bytes, held on the heap through make_unique.
    std::vector<uint8_t> snapshot = std::vector<uint8_t>(kFlightSnapshotBytes);
    // The header is kept whole, because a snapshot holds only its first 206 bytes.
    MissionHeader header;
};

void SaveState(SavedState& saved) {
    WriteFlightSnapshot(saved.snapshot.data());
    saved.header = Mission.header;
}

void RestoreState(const SavedState& saved) {
    // Goes back through the same block reader, then puts the whole saved header over the one the
    // snapshot restored, whose tail reads as 0.
    ApplySnapshot(saved.snapshot.data());
    Mission.header = saved.header;
}

}  // namespace

void WriteFlightSnapshot(uint8_t* out) {
    for (const SnapshotBlock& b : kBlocks) {
        RecordWriter w(out + b.offset, b.size);
        b.write(w);
        // A layout that writes fewer bytes than its block's size has the rest filled with spare
        // bytes.
        if (w.size() < b.size) w.spare(b.size - w.size());
    }
}

const char* CheckFlightSnapshot(const uint8_t* in, size_t size) {
    // Applies the snapshot to the live state only to run every check, then restores the saved
    // state whatever the outcome, so a check leaves the flight unchanged.
    if (in == nullptr || size < kFlightSnapshotBytes) return "snapshot too short";
    const auto saved = std::make_unique<SavedState>();
    SaveState(*saved);
    const char* why = ApplySnapshot(in);
    RestoreState(*saved);
    return why;
}

bool ReadFlightSnapshot(const uint8_t* in, size_t size) {
    if (in == nullptr || size < kFlightSnapshotBytes) return false;
    const auto saved = std::make_unique<SavedState>();
    SaveState(*saved);
    // On refusal the saved state comes back and false is returned. On success the header's
    // unstored tail now reads as 0.
    if (ApplySnapshot(in) != nullptr) {
        RestoreState(*saved);
        return false;
    }
    // What the view turned on its own belongs to the frames drawn before.
    ResetStaticTurn();
    return true;
}

void ClearFilmStartState() {
    // Packs the live header, zeroes every byte after the stored 206, and unpacks it again, so the
    // header matches what reading a snapshot leaves; the message queue is emptied too.
    uint8_t bytes[MissionHeaderSize] = {};
    WriteRecord(Mission.header, bytes, MissionHeaderSize);
    std::memset(bytes + kHeaderStoredBytes, 0, MissionHeaderSize - kHeaderStoredBytes);
    ReadRecord(bytes, MissionHeaderSize, Mission.header);
    ClearMessageQueue();
}

uint16_t FlightSnapshotBlockAt(size_t offset) {
    // Linear search over the table: offset 10,600 lies in block 2 (bytes 10,560 to 11,711), and an
    // offset at or past the snapshot's end gives 0.
    for (const SnapshotBlock& b : kBlocks)
        if (offset >= b.offset && offset < b.offset + b.size) return b.number;
    return 0;
}

uint16_t FlightSnapshotRefusedBlock() { return g_refusedBlock; }

const char* FlightSnapshotBlockName(uint16_t number) {
    // A number outside 1..73, 0 included, gives an empty name here, and offset 0 and size 0 in the
    // two lookups below.
    return number >= 1 && number <= kBlocks.size() ? kBlocks[number - 1].holds : "";
}

uint32_t FlightSnapshotBlockOffset(uint16_t number) {
    return number >= 1 && number <= kBlocks.size() ? kBlocks[number - 1].offset : 0;
}

uint32_t FlightSnapshotBlockSize(uint16_t number) {
    return number >= 1 && number <= kBlocks.size() ? kBlocks[number - 1].size : 0;
}

bool FlightSnapshotWritesWhole() {
    // Writes the live state into a throwaway buffer and answers false as soon as any block's
    // writer reports not ok; the live state is only read.
    std::vector<uint8_t> out(kFlightSnapshotBytes);
    for (const SnapshotBlock& b : kBlocks) {
        RecordWriter w(out.data() + b.offset, b.size);
        b.write(w);
        if (!w.ok()) return false;
    }
    return true;
}
