/*
 * Runs the player's hyperspace sequence as a phase machine kept in HyperspacePhase: 1 levels the
 * craft and counts down, 2 empties the object table and hides the mission's flight groups, 3
 * stretches the streak field, 4 flies a free camera past, 5 shrinks the streaks and 6 brings the
 * craft out and ends the mission. RunHyperspaceSequence adds FrameTicks to HyperspaceTimer on each
 * call and then dispatches on the phase. Each phase sets the timer to its own end mark as it hands
 * on, so the next phase counts from a fixed value. The group count and the backdrop and space dust
 * options are saved at the jump and restored on the way out.
 */
#include "game/sim/hyper.h"

#include <algorithm>
#include <cstdlib>

#include "game/flight/cockpit.h"
#include "game/flight/filmplay.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/render/camera.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/random.h"
#include "game/render/viddrv.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sound/effects.h"

// 0 no sequence, 1 to 6 the phases below; any other value is set back to 0 on the next call.
uint8_t HyperspacePhase = 0;
uint16_t HyperspaceTimer = 0;
// Cleared once a level craft's timer reaches the no-return mark; in this code only
// ResetHyperspaceState sets it again.
uint8_t HyperspaceAbortAllowed = 1;
uint16_t StreakNearVertex = 0x7E10;
uint16_t StreakFarVertex = 0x7E00;
// Restored into the mission header only when Arrive finishes.
uint16_t HyperSavedGroupCount = 0;
uint8_t HyperSavedBackdrop = 0;
uint8_t HyperSavedSpaceDust = 0;

namespace {

constexpr Angle16 kLevelPitch = 0x4000;
// The per-frame step is FrameTicks times this, e.g. 3 ticks give 60 units.
constexpr int32_t kLevelRate = 20;        // angle units per tick
constexpr int32_t kCountdownDrive = 1792;  // units per tick along +y
constexpr int32_t kStreakRate = 224;       // per tick
constexpr int32_t kObstructionReach = 0x40000;
constexpr uint16_t kFarShortest = 0x7E00;
constexpr uint16_t kFarLongest = 0x8200;
constexpr uint16_t kNearVertex = 0x7E10;
constexpr uint16_t kNoPanelView = 18;
constexpr uint16_t kOffsetDown = 0xF800;
constexpr uint16_t kOffsetBehind = 0x7800;
// Taken off y on entering phase 6; Arrive then drives y back up toward 0.
constexpr int32_t kArrivalDrop = 52864;
constexpr int32_t kArrivalSlowFrom = -768;
constexpr uint8_t kHyperdriveObjectType = 16;

// Messages and effects of the sequence.
constexpr uint16_t kMessageArrived = 44;
constexpr uint16_t kMessageBlocked = 53;
constexpr uint16_t kMessageJump = 169;
constexpr uint8_t kSoundBlocked = 39;
constexpr uint8_t kSoundHyperdrive = 44;
constexpr uint8_t kSoundStreaks = 48;
constexpr uint8_t kSoundFlyBy = 49;
constexpr uint8_t kSoundShrink = 50;

// Moves angle a toward target by at most step, the short way round.
Angle16 TurnToward(Angle16 a, Angle16 target, int32_t step) {
    // The difference read as signed 16 bits picks the short way: a = 0xFFF0, target = 0 gives +16,
    // so a steps upward through the wrap.
    const int32_t diff = AsInt16(int32_t{target} - a);
    if (std::abs(diff) <= step) return target;
    return Wrap16(int32_t{a} + (diff > 0 ? step : -step));
}

// The pitch levels out to 0x4000: one between 0x4000 and 0xC000 comes down,
// any other goes up (wrapping past 0xFFFF).
Angle16 PitchToward(Angle16 p, int32_t step) {
    if (p == kLevelPitch) return p;
    if (p > kLevelPitch && p < 0xC000) return static_cast<Angle16>(std::max<int32_t>(kLevelPitch, p - step));
    // E.g. p = 0xF000 gives distance 0x5000, so p rises and wraps past 0xFFFF; p = 0xC000 itself
    // also goes up.
    const int32_t distance = Wrap16(int32_t{kLevelPitch} - p);  // upward distance
    return distance <= step ? kLevelPitch : Wrap16(int32_t{p} + step);
}

int32_t TypeRadius(uint8_t objectType) {
    const ObjectTypeRow* row = GetObjectType(objectType);
    // An object type without a row counts as radius 0.
    return row != nullptr ? row->radius : 0;
}

// Whether the object with id lies in the player's path: overlapping in x and
// z, and ahead (+y) by less than 0x40000.
bool BlocksJump(const ObjectSlot& player, uint16_t id, uint8_t objectType) {
    // GetObjectPosition leaves the object's position in ObjectPos; an object without a position
    // never blocks.
    if (!GetObjectPosition(id, 0)) return false;
    const int64_t dx = int64_t{ObjectPos.x} - player.position.x;
    const int64_t dy = int64_t{ObjectPos.y} - player.position.y;
    const int64_t dz = int64_t{ObjectPos.z} - player.position.z;
    const int64_t ro = TypeRadius(objectType);
    const int64_t rp = TypeRadius(player.objectType);
    // The sum of both radii is compared with the x and z offsets; 64-bit differences cannot
    // overflow, and y must be strictly ahead.
    return std::llabs(dx) - ro < rp && std::llabs(dz) - ro < rp && dy > 0 && dy < kObstructionReach;
}

bool JumpObstructed(const ObjectSlot& player) {
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        // Only craft slots below CraftSlotCount are tested, and empty slots and static objects of
        // type 0 are skipped.
        if (ObjectTable[s].objectType != 0 && BlocksJump(player, s, ObjectTable[s].objectType)) return true;
    }
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        const uint8_t type = StaticObjects[n].objectType;
        if (type != 0 && BlocksJump(player, static_cast<uint16_t>(StaticIdBase + n), type)) return true;
    }
    return false;
}

void AddToY(ObjectSlot& player, int64_t amount) { player.position.y = Wrap32(player.position.y + amount); }

// The far vertex never stops strictly between its two ends.
uint16_t ClampFarVertex(uint16_t v) { return v > kFarShortest && v < kFarLongest ? kFarLongest : v; }

void FreeCameraAt(int32_t x, int32_t y, int32_t z) {
    FlightView.viewObjectId = NoObject;
    ViewCameraPosition = {x, y, z};
    FlightView.externalView = 1;
}

// Phase 1: level out, then count down to the jump.
void LevelOutAndCountDown(ObjectSlot& player, uint16_t slot) {
    // Exact equality is reached because TurnToward and PitchToward snap to the target once within
    // a step.
    const bool level = player.roll == 0 && player.heading == 0 && player.pitch == kLevelPitch;
    if (!level) {
        // The timer keeps running while the craft levels, so a slow level-out can reach the jump
        // mark at once.
        const int32_t step = int32_t{FrameTicks} * kLevelRate;
        player.roll = TurnToward(player.roll, 0, step);
        player.heading = TurnToward(player.heading, 0, step);
        player.pitch = PitchToward(player.pitch, step);
    } else if (HyperspaceTimer >= kHyperJumpTicks) {
        player.speed = 100;
        if (FilmPlayback != 0) {
            HyperspacePhase = 0;  // a film does not show the jump
        } else {
            HyperspacePhase = 2;
            ShowMessage(kMessageJump);
        }
    } else if (HyperspaceTimer >= kHyperNoReturnTicks) {
        HyperspaceAbortAllowed = 0;
        // Tested on every frame between the no-return and jump marks; a block drops to phase 0 at
        // speed 10, but the drive below still moves the craft that frame.
        if (JumpObstructed(player)) {
            ShowMessage(kMessageBlocked);
            PlayObjectSound(kSoundBlocked, NoObject);
            HyperspacePhase = 0;
            player.speed = 10;
        }
        AddToY(player, int64_t{FrameTicks} * kCountdownDrive);
    }
    // Set on every phase 1 call, level or not, and the craft state's pitch command follows the
    // changed pitch.
    player.forwardStale = 1;
    player.orientStale = 1;
    CraftStates[slot].pitchCommand = player.pitch;
}

// The streak field: 64 points spread over the view, drawn from a register of
// their own so that the main sequence does not move.
void PlaceStreaks() {
    // RandomState is saved, seeded and restored, so every call places the same field and the main
    // sequence is left where it was.
    const uint16_t saved = RandomState;
    RandomState = kStreakRandomSeed;
    const uint16_t w = FlightViewport.width;
    const uint16_t h = FlightViewport.height;
    for (StaticObject& s : StaticObjects) {
        const uint16_t r1 = GetRandom();
        const uint16_t r2 = GetRandom();
        const uint16_t r3 = GetRandom();
        s.x = AsInt16(int32_t{FracMul16(r1, w)} - w / 2);
        // y lies in 256..287, from bits 4 to 8 of the second draw; x and z are centred on 0 across
        // the viewport.
        s.y = AsInt16(((r2 >> 4) & 0x1F) + 256);
        s.z = AsInt16(int32_t{FracMul16(r3, h)} - h / 2);
        s.objectType = 0;
    }
    RandomState = saved;
}

// Phase 2: the jump.
void Jump(ObjectSlot& player, uint16_t slot) {
    HyperspaceTimer = kHyperJumpTicks;
    // Every slot but the player's is emptied.
    for (uint16_t s = 0; s < ObjectSlotCount; ++s) {
        if (s == slot) continue;
        ObjectTable[s].objectType = 0;
        ObjectTable[s].age = 0;
        ObjectTable[s].lifetime = 0;
    }
    for (StaticObject& s : StaticObjects) s.objectType = 0;
    // With the count at 0, trigger evaluation over the groups below it finds no groups.
    HyperSavedGroupCount = static_cast<uint16_t>(Mission.header.groupCount);
    Mission.header.groupCount = 0;
    PlaceStreaks();
    HyperSavedBackdrop = BackdropOption;
    HyperSavedSpaceDust = SpaceDustOption;
    BackdropOption = 0;
    SpaceDustOption = 0;
    StreakFarVertex = kFarShortest;
    StreakNearVertex = kNearVertex;
    // The player restarts at the origin, so the later y moves are relative to it.
    player.position = {0, 0, 0};
    HyperspacePhase = 3;
    PlayObjectSound(kSoundStreaks, NoObject);
}

void StretchStreaks(ObjectSlot& player, int32_t s) {
    // Before the stretched mark the far vertex falls by s each frame; afterwards the craft moves
    // by s and the vertices are held.
    if (HyperspaceTimer < kHyperStretchedTicks) {
        StreakFarVertex = ClampFarVertex(Wrap16(int32_t{StreakFarVertex} - s));
    } else {
        AddToY(player, s);
        StreakFarVertex = kFarLongest;
        StreakNearVertex = kNearVertex;
    }
    if (HyperspaceTimer < kHyperFlyByTicks) return;
    HyperspaceTimer = kHyperFlyByTicks;
    FreeCameraAt(128, -896, 128);
    player.position.y = 0;
    SelectCockpitView(kNoPanelView);
    FlightView.viewPitchOffset = kOffsetDown;
    FlightView.viewTurnOffset = kOffsetDown;
    HyperspacePhase = 4;
    StopObjectSound(kSoundStreaks);
    PlayObjectSound(kSoundFlyBy, NoObject);
    // The hyperdrive sound plays only for object type 16.
    if (player.objectType == kHyperdriveObjectType) PlayObjectSound(kSoundHyperdrive, NoObject);
}

void FlyBy(ObjectSlot& player, uint16_t slot, int32_t s) {
    AddToY(player, s);
    // Until the shrink mark the craft moves by s each frame; then the view goes back to the
    // player's cockpit.
    if (HyperspaceTimer < kHyperShrinkTicks) return;
    HyperspaceTimer = kHyperShrinkTicks;
    FlightView.viewObjectId = slot;
    FlightView.externalView = 0;
    SelectCockpitView(0);
    FlightView.viewPitchOffset = 0;
    FlightView.viewTurnOffset = 0;
    HyperspacePhase = 5;
    PlayObjectSound(kSoundShrink, NoObject);
}

void ShrinkStreaks(ObjectSlot& player, int32_t s) {
    // From the shrunk mark on, the far vertex grows by s; before it the craft moves back by s.
    if (HyperspaceTimer >= kHyperShrunkTicks) {
        StreakFarVertex = ClampFarVertex(Wrap16(int32_t{StreakFarVertex} + s));
    } else {
        AddToY(player, -s);
    }
    if (HyperspaceTimer < kHyperArrivalTicks) return;
    HyperspaceTimer = kHyperArrivalTicks;
    FreeCameraAt(-128, 896, 128);
    SelectCockpitView(kNoPanelView);
    FlightView.viewPitchOffset = kOffsetDown;
    FlightView.viewTurnOffset = kOffsetBehind;
    // The backdrop and space dust options come back here, before Arrive ends.
    AddToY(player, -kArrivalDrop);
    BackdropOption = HyperSavedBackdrop;
    SpaceDustOption = HyperSavedSpaceDust;
    HyperspacePhase = 6;
}

// Phase 6: the craft comes out at the other end and the sequence ends once
// it passes y = 0.
void Arrive(ObjectSlot& player) {
    player.speed = 30;
    const int32_t y = player.position.y;
    if (y < kArrivalSlowFrom) {
        // The step shrinks as y nears -768: y = -52864 gives 814, capped at 224 per tick; y =
        // -5000 gives 66.
        const int32_t step = std::min<int32_t>((kArrivalSlowFrom - y) >> 6, kStreakRate);
        AddToY(player, int64_t{step} * FrameTicks);
        return;
    }
    // Above -768 this code does not move y; the phase ends only once y is positive.
    if (y <= 0) return;
    HyperspacePhase = 0;
    player.speed = 0;
    Mission.header.groupCount = static_cast<int16_t>(HyperSavedGroupCount);
    MissionOver = 2;
    // The chase distance loses the overshoot, e.g. y = 40 takes 40 off it.
    FlightView.chaseDistance = AsInt16(int32_t{FlightView.chaseDistance} - AsInt16(y));
    ShowMessage(kMessageArrived);
}

}  // namespace

void RunHyperspaceSequence() {
    ObjectSlot* player = PlayerSlot();
    // Without a player slot the sequence stops.
    if (player == nullptr) {
        HyperspacePhase = 0;  // nothing to carry through hyperspace
        return;
    }
    const uint16_t slot = PlayerRefs.slotIndex;
    // The timer wraps at 16 bits.
    HyperspaceTimer = Wrap16(int32_t{HyperspaceTimer} + FrameTicks);
    // E.g. 2 ticks give s = 448.
    const int32_t s = int32_t{FrameTicks} * kStreakRate;
    switch (HyperspacePhase) {
        case 1:
            LevelOutAndCountDown(*player, slot);
            break;
        case 2:
            Jump(*player, slot);
            break;
        case 3:
            StretchStreaks(*player, s);
            break;
        case 4:
            FlyBy(*player, slot, s);
            break;
        case 5:
            ShrinkStreaks(*player, s);
            break;
        case 6:
            Arrive(*player);
            break;
        default:
            HyperspacePhase = 0;
            break;
    }
}

// The same values the variables start with.
void ResetHyperspaceState() {
    HyperspacePhase = 0;
    HyperspaceTimer = 0;
    HyperspaceAbortAllowed = 1;
    StreakNearVertex = 0x7E10;
    StreakFarVertex = 0x7E00;
    HyperSavedGroupCount = 0;
    HyperSavedBackdrop = 0;
    HyperSavedSpaceDust = 0;
}
