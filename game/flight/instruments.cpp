/*
 * Draws the cockpit instruments from the player's craft state, once per frame through
 * UpdateCockpit. UpdateCockpit first drops a lost target and then draws only what the current
 * cockpit view shows. Every indicator draw goes through IndicatorCache, so a slot is repainted
 * only when its value changes. RedrawCockpit and ResetInstrumentsState fill the cache with
 * kIndicatorRedraw to force every slot to repaint. The radar keeps two dot lists per scope and
 * alternates between them each frame, so last frame's dots can be erased before the new ones are
 * drawn. AimFlag is cleared at the start of each forward-view update, set by the weapon lights,
 * and then read by the lock light, so those three must run in that order.
 */
#include "game/flight/instruments.h"

#include <algorithm>
#include <cstdlib>

#include "game/flight/cockpit.h"
#include "game/flight/controls.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightglobals.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/flight/targetview.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/orient.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/ai.h"
#include "game/sim/aimove.h"
#include "game/sim/collide.h"
#include "game/sim/damage.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"

// The value last drawn at each indicator slot; a mismatch triggers a redraw.
int16_t IndicatorCache[kCockpitIndicators];
RadarStateRecord RadarState;

// Set to 1 only while RedrawCockpit runs its forced update.
uint8_t FullRedraw = 0;

namespace {

constexpr uint16_t kTargetLostMessage = 170;
constexpr uint16_t kProjectileSlotEnd = 80;
constexpr uint16_t kTargetCameraView = 20;
constexpr uint16_t kSecondForwardView = 19;
constexpr int32_t kRimRows = 37;
constexpr int32_t kRimStep = 443;
constexpr uint8_t kClockBackground = 64;
constexpr uint8_t kCountColour = 74;
// The threat lights: the laser bolt kinds watched, the turret mount kind,
// the group status of craft built without turrets and the lock timer above which a lock is shown steady (it blinks every 59 ticks
// while it builds up).
constexpr uint8_t kThreatLaserA = 137;
constexpr uint8_t kThreatLaserB = 139;
constexpr uint8_t kTurretMount = 2;
constexpr int8_t kTurretsRemovedStatus = 5;
constexpr int32_t kLockLightSteady = 944;
constexpr uint16_t kLockBlinkTicks = 59;
constexpr uint8_t kGaugeColours[11] = {44, 53, 54, 55, 57, 58, 59, 61, 62, 63, 47};
constexpr uint8_t kRim320[kRimRows][2] = {
    {0, 18},  {1, 18},  {2, 18},  {3, 18},  {4, 17},  {5, 17},  {6, 17},  {7, 17},  {8, 16},  {9, 16},
    {10, 16}, {10, 15}, {11, 15}, {12, 15}, {12, 14}, {13, 14}, {14, 14}, {14, 13}, {15, 13}, {15, 12},
    {16, 12}, {16, 11}, {17, 11}, {17, 10}, {18, 10}, {18, 9},  {18, 8},  {19, 8},  {19, 7},  {19, 6},
    {20, 6},  {20, 5},  {21, 4},  {21, 3},  {21, 2},  {21, 1},  {21, 0}};

// The rim table and the mode it was built for.
uint8_t RimTable[kRimRows][2];
// BuildRimTable rebuilds the table only when the display mode differs from this.
uint16_t RimMode = 0;
// The recording-percentage area's cache.
int16_t RecordingCache = kIndicatorRedraw;
// A mount's shot would hit the target, or a warhead is locked.
uint8_t AimFlag = 0;

// True for every display mode except the 640 mode.
bool Mode320() { return FlightDisplay.currentMode != kFlightMode640; }

// The bytes of the image at `address`, up to and including its end byte.
int32_t ImageBytes(const uint8_t* address) {
    // Counts bytes up to and including the 0xFF end byte, never past ImageMemoryEnd. For example,
    // bytes 3, 5, 0xFF give 3. An address outside image memory, or unset image memory, gives 1.
    if (address == nullptr) return 0;
    const uint8_t* end = ImageMemoryEnd;
    if (ImageWriteAddress != nullptr && end != nullptr && address < end) {
        int32_t n = 0;
        while (address + n < end && address[n] != 0xFF) ++n;
        return n + 1;
    }
    return 1;
}

// An index past the table gives nullptr, and ImageBytes turns that into 0 bytes.
const uint8_t* SharedImage(uint32_t index) { return index < kSharedImageCount ? SharedImageTable[index] : nullptr; }

void DrawImageAt(uint32_t index, int32_t x, int32_t y, uint8_t transparent) {
    const uint8_t* image = SharedImage(index);
    ActiveVideoDriver.drawRle(image, ImageBytes(image), x, y, transparent, 0);
}

// Prints at a slot: the text window of `digits` cells, the colour, the number.
void PrintAt(const CockpitIndicator& at, uint16_t value, uint16_t digits, uint16_t forced, uint8_t colour) {
    // A cell is 4 pixels wide in the 320 modes and 8 in 640. The window is digits times cell plus
    // 1 wide, so 3 digits in 640 give 25 pixels.
    const int16_t cell = Mode320() ? 4 : 8;
    SetTextWindow(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), static_cast<int16_t>(at.x + cell * digits + 1),
                  static_cast<int16_t>(at.y + FlightText.lineHeight));
    SetTextColor(colour);
    SetTextPos(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y));
    DrawNumber(value, digits, forced);
}

CraftState* PlayerCraft() { return GetCraftState(PlayerRefs.slotIndex); }

bool SlotPlaced(uint16_t slot) {
    const CockpitIndicator& at = PlayerCockpit.indicators[slot];
    // A slot whose x and y add up to 0 counts as unplaced and is skipped.
    return at.x + at.y != 0;
}

// ------------------------------------------------------------------ target

// The current target is gone when its slot or static object no longer holds
// a live object, or the player's targeting system is out.
bool TargetLost(const CraftState& player) {
    const uint16_t id = CurrentTarget;
    // When bit 0x04 of primaryWorking is clear, the target is dropped whatever the object's state.
    if ((player.primaryWorking & 0x04) == 0) return true;
    if (const ObjectSlot* s = GetObjectSlot(id); s != nullptr) {
        if (s->objectType == 0 || s->slotClass == 13) return true;
        const CraftState* craft = GetCraftState(id);
        // A live slot is lost only when its own status is 0 and its craft state is 3 or 4.
        return s->status == 0 && craft != nullptr && (craft->status == 3 || craft->status == 4);
    }
    if (const StaticObject* s = GetStaticObject(id); s != nullptr) return s->objectType == 0 || s->slotClass == 13;
    return false;
}

void CheckTarget() {
    const CraftState* player = PlayerCraft();
    if (CurrentTarget == NoObject || player == nullptr || !TargetLost(*player)) return;
    // The lost id is kept as PreviousTarget before the current target is cleared.
    PreviousTarget = CurrentTarget;
    CurrentTarget = NoObject;
    PlayerTargetComponent = 0;
    // Only outside film playback does the target camera fall back to the player's cockpit view 0.
    if (CockpitView.current == kTargetCameraView && FilmPlayback == 0) {
        FlightView.externalView = 0;
        FlightView.targetView = 0;
        FlightView.chaseLag = 0;
        FlightView.viewObjectId = PlayerRefs.slotIndex;
        SelectCockpitView(0);
    }
    ShowMessage(kTargetLostMessage);
}

// ------------------------------------------------------------------ radar

void BuildRimTable() {
    // The table is rebuilt only on a mode change, so it is built once per mode switch.
    if (RimMode == FlightDisplay.currentMode) return;
    RimMode = FlightDisplay.currentMode;
    for (int32_t i = 0; i < kRimRows; ++i) {
        if (Mode320()) {
            RimTable[i][0] = kRim320[i][0];
            RimTable[i][1] = kRim320[i][1];
        } else {
            // Rows step the angle by 443, so row 36 sits at 15948, just under 0x4000. Each row
            // stores the absolute sine and cosine parts of a radius of 44.
            const Angle16 angle = static_cast<Angle16>(i * kRimStep);
            RimTable[i][0] = static_cast<uint8_t>(std::abs(MulSine(44, angle)));
            RimTable[i][1] = static_cast<uint8_t>(std::abs(MulCosine(44, angle)));
        }
    }
}

uint8_t BlipColour(uint16_t id) {
    uint8_t colour = 209;
    const ObjectSlot* s = GetObjectSlot(id);
    // Colour rules in order: a missing slot or class 9 gives 47, status 1 gives 59, then the iff
    // value decides; anything else stays 209.
    if (s == nullptr || s->slotClass == 9) {
        colour = 47;
    } else if (s->status == 1) {
        colour = 59;
    } else if (s->iff == 0) {
        colour = 63;
    } else if (s->iff == 1 || s->iff == 4) {
        colour = 55;
    } else if (s->iff == 2) {
        colour = 51;
    }
    const uint32_t distance = ApproxObjectDistance(PlayerRefs.slotIndex, id);
    // Distances of 122167 or more dim by 2 steps, above 61083 by 1. Colour 209 dims upward, all
    // others downward: iff 2 at distance 70000 gives 51 - 1 = 50.
    uint8_t dim = distance >= 122167 ? 2 : distance > 61083 ? 1 : 0;
    if (dim == 0) return colour;
    if (colour == 47) return static_cast<uint8_t>(47 - dim);
    if (colour == 209) return static_cast<uint8_t>(209 + dim);
    return static_cast<uint8_t>(colour - dim);
}

// The offset of a player-relative point (side, down, depth) on a scope.
void AddBlip(uint16_t id, int32_t side, int32_t down, int32_t depth) {
    BuildRimTable();
    int32_t a = 0, b = 0;
    RadarProject(side, down, depth, a, b);
    const bool ahead = depth >= 0;
    const uint16_t scope = ahead ? 0 : 1;
    const CockpitIndicator& centre = PlayerCockpit.indicators[scope];
    // List index is toggle * 2 + scope, where scope 0 is the front scope (depth >= 0) and scope 1
    // the rear.
    const uint8_t list = static_cast<uint8_t>(RadarState.toggle * 2 + scope);
    uint16_t& count = RadarState.counts[list];
    // Once a list is full, each further dot overwrites its last entry and the count stays at
    // kRadarListLength.
    ScopeDot& dot = RadarState.lists[list][count < kRadarListLength ? count : kRadarListLength - 1];
    if (count < kRadarListLength) ++count;
    dot.x = static_cast<uint16_t>(centre.x + a);
    dot.y = static_cast<uint16_t>(centre.y + b);
    dot.colour = BlipColour(id);
    dot.state = 0;
    // The target's dot position is kept for the marker that DrawRadar draws after the dots.
    if (id == CurrentTarget) {
        RadarState.targetX = dot.x;
        RadarState.targetY = dot.y;
        RadarState.targetSeen = 1;
    }
}

// An object's offset from the player in the player's axes (side, down,
// depth), from world offsets in units of 256.
void AddObjectBlip(uint16_t id, int32_t dx, int32_t dy, int32_t dz) {
    const ObjectSlot* player = GetObjectSlot(PlayerRefs.slotIndex);
    if (player == nullptr) return;
    const Unit15* m = DrawnOrientMatrix(*player);  // F, S, U; never writes the slot
    auto dot = [&](const Unit15* axis) {
        // Dot product of the world offset with one axis row of the matrix, shifted right by 15.
        return static_cast<int32_t>((int64_t{dx} * axis[0] + int64_t{dy} * axis[1] + int64_t{dz} * axis[2]) >> 15);
    };
    // Row 3 gives the side, row 6 the up axis (negated into down), and row 0 the forward depth.
    AddBlip(id, dot(m + 3), -dot(m + 6), dot(m));
}

void DrawRadar(const CraftState& player) {
    // The radar needs both bits 0x80 and 0x100 of secondaryWorking.
    if ((player.secondaryWorking & 0x180) != 0x180) return;
    const uint8_t fresh = RadarState.toggle;
    const uint8_t old = static_cast<uint8_t>(fresh ^ 1);
    // Only the fresh pair of lists is emptied; the old pair still holds last frame's dots, which
    // are erased below.
    RadarState.counts[fresh * 2] = 0;
    RadarState.counts[fresh * 2 + 1] = 0;
    RadarState.targetSeen = 0;
    const uint16_t playerSlot = PlayerRefs.slotIndex;
    auto onRadar = [](uint8_t objectType) {
        const ObjectTypeRow* type = objectType != 0 ? GetObjectType(objectType) : nullptr;
        return type != nullptr && (type->kindBits & 1) != 0;
    };
    for (uint16_t n = 0; n < CraftSlotCount; ++n)
        if (n != playerSlot && onRadar(ObjectTable[n].objectType) && CraftStates[n].status != 3) AddRadarBlip(n);
    for (uint16_t n = ProjectileSlotFirst; n < kProjectileSlotEnd; ++n)
        if (onRadar(ObjectTable[n].objectType)) AddRadarBlip(n);
    for (uint16_t n = 0; n < StaticObjectCount; ++n)
        if (onRadar(StaticObjects[n].objectType)) AddRadarBlip(static_cast<uint16_t>(StaticIdBase + n));
    // The old marker is erased before the dots are redrawn, and is redrawn only if the target got
    // a dot this frame.
    if (RadarState.markerDrawn != 0) EraseScopeMarker();
    RadarState.markerDrawn = 0;
    for (uint8_t scope = 0; scope < 2; ++scope) {
        EraseScopeDots(RadarState.lists[old * 2 + scope], RadarState.counts[old * 2 + scope]);
        DrawScopeDots(RadarState.lists[fresh * 2 + scope], RadarState.counts[fresh * 2 + scope]);
    }
    if (CurrentTarget != NoObject && RadarState.targetSeen != 0) {
        ScopeMarker.x = RadarState.targetX;
        ScopeMarker.y = RadarState.targetY;
        DrawScopeMarker();
        RadarState.markerDrawn = 1;
    }
    // Flipping the toggle makes the next frame fill the other pair of lists and erase this one.
    RadarState.toggle = old;
}

// ------------------------------------------------------------------ weapons

uint8_t LaserGroupOf(const CraftTypeRow& type, uint16_t mount) {
    // Returns the laser group whose mount range holds the mount, or 0xFF when no group does.
    for (uint8_t g = 0; g < 2; ++g)
        if (type.laserKind[g] != 0 && mount >= type.firstLaserMount[g] && mount <= type.lastLaserMount[g]) return g;
    return 0xFF;
}

void DrawWeaponIndicators(const CraftState& player) {
    const CraftTypeRow* type = GetCraftType(player.craftType);
    if (type == nullptr) return;
    // Charge bars show only in view 0 and only when both bits 0x02 and 0x04 are set.
    const bool bars = CockpitView.current == 0 && (player.secondaryWorking & 0x06) == 0x06;
    const bool recharge = (player.primaryWorking & 0x10) != 0;
    const uint16_t mounts = std::min<uint16_t>(player.totalLaserMounts, 8);
    const int32_t step = Mode320() ? 3 : 6;
    for (uint16_t i = 0; i < mounts; ++i) {
        if (!SlotPlaced(static_cast<uint16_t>(3 + i))) continue;
        const int8_t c = static_cast<int8_t>(player.mounts[i].charge);
        if (bars) {
            int16_t level = 0;
            // The signed charge picks the bar level: charge 30 gives (31) / 6 = 5 bars. Charge 64
            // or more gives 16 plus the excess bars, so charge 70 gives 17, one bar in the second
            // image. A byte above 127 reads as negative and shows no bars.
            if (c > 0 && recharge) level = c >= 64 ? static_cast<int16_t>(16 + std::min((c - 63) / 6, 10)) : static_cast<int16_t>(std::min((c + 1) / 6, 10));
            const uint16_t slot = static_cast<uint16_t>(3 + i);
            if (IndicatorCache[slot] != level) {
                IndicatorCache[slot] = level;
                const CockpitIndicator& at = PlayerCockpit.indicators[slot];
                const int32_t lit = level & 15;
                const uint32_t litImage = uint32_t{at.imageBase} + (level >= 16 ? 2 : 1);
                // A non-zero colour field makes the bar run leftward from its slot.
                const int32_t direction = at.colour != 0 ? -1 : 1;
                for (int32_t k = 0; k < 10; ++k)
                    DrawImageAt(k < lit ? litImage : at.imageBase, at.x + direction * k * step, at.y, kPanelTransparent);
            }
        }
        int16_t light = 0;
        const uint8_t g = LaserGroupOf(*type, i);
        if (c > 0 && recharge && g < 2) {
            const uint8_t current = player.currentMount[g];
            const uint16_t count = type->laserMountCount[g];
            // Light 3 is bright and 1 is dim. Fire mode 1 lights only the current mount, mode 2
            // also lights current + 2 when the group has 4 or more mounts, and any other mode
            // lights all of them.
            switch (player.fireMode[g]) {
                case 1: light = i == current ? 3 : 1; break;
                case 2: light = (i == current || (count >= 4 && i == current + 2)) ? 3 : 1; break;
                default: light = 3; break;
            }
            if (light == 3 && player.recharge[g] > 0) light = 2;
            // Every mount dims while a warhead is locked or selected, or when its group is not the
            // selected one.
            if (LockState != 0 || PlayerWarheadMode != 0 || PlayerWeaponGroup != g) light = 1;
        }
        // Sets AimFlag, which DrawLockLight reads next in the same update.
        if (light == 3 && CurrentTarget != NoObject && PredictShotHit(PlayerRefs.slotIndex, CurrentTarget, i) != 0)
            AimFlag = 1;
        DrawIndicatorImage(static_cast<uint16_t>(37 + i), light);
    }
}

void DrawLockLight() {
    int16_t state = 0;
    if (PlayerWarheadMode != 0) {
        // With no target the light shows state 1; otherwise it shows LockState + 1, and a full
        // lock (state 2) also sets AimFlag.
        state = CurrentTarget == NoObject ? 1 : static_cast<int16_t>(LockState + 1);
        if (LockState == 2) AimFlag = 1;
    } else {
        state = AimFlag != 0 ? 4 : 0;
    }
    DrawIndicatorImage(36, state);
    // The warning tone follows the light's state, so it goes silent at state 0.
    SetWarningTone(static_cast<uint8_t>(state));
}

void DrawWarheadCounters(const CraftState& player) {
    if ((player.secondaryWorking & 0x08) == 0) return;
    const CraftTypeRow* type = GetCraftType(player.craftType);
    const ObjectTypeRow* twelve = GetObjectType(12);
    if (type == nullptr) return;
    // Four counters show when object type 12 shares the player's craft type; otherwise two.
    // Counter b is mount b % 2 of group b / 2.
    const bool four = twelve != nullptr && twelve->craftType == player.craftType;
    for (uint16_t b = 0; b < (four ? 4 : 2); ++b) {
        const uint8_t g = static_cast<uint8_t>(b / 2);
        const uint16_t mount = static_cast<uint16_t>(type->firstWarheadMount[g] + b % 2);
        // A counter whose group or mount does not exist shows 0.
        const bool present = player.warheadGroupCount > g && type->warheadMountCount[g] > b % 2 && mount < CraftMountCount;
        const uint16_t count = present ? player.mounts[mount].ammunition : 0;
        const uint16_t slot = static_cast<uint16_t>(15 + b);
        if (IndicatorCache[slot] != static_cast<int16_t>(count)) {
            IndicatorCache[slot] = static_cast<int16_t>(count);
            PrintAt(PlayerCockpit.indicators[slot], count, four ? 2 : 1, 1, kCountColour);
        }
        int16_t light = 0;
        if (count > 0 && (player.primaryWorking & 0x08) != 0) {
            light = 1;
            const uint8_t side = player.fireSide[g];
            // A side value of 3 in its low seven bits marks both mounts as next; otherwise bit 7
            // picks mount 1 or mount 0.
            const bool next = (side & 0x7F) == 3 || ((side & 0x80) != 0 ? 1 : 0) == b % 2;
            if (PlayerWarheadMode != 0 && PlayerWeaponGroup == g && next) light = 2;
        }
        DrawIndicatorImage(static_cast<uint16_t>(11 + b), light);
    }
}

// ------------------------------------------------------------------ gauges

void ShieldLevels(uint16_t value, uint16_t strength, int16_t& first, int16_t& second) {
    // Two 9-step bars per shield. Below full strength only the first fills, in proportion; above
    // it the first is full and the second shows the excess. With strength 100 and value 150, the
    // second shows about half of 9.
    if (value < strength) {
        first = static_cast<int16_t>(FracMul16(9, RatioFrac16(value, strength)));
        second = 0;
    } else {
        first = 9;
        second = static_cast<int16_t>(FracMul16(9, RatioFrac16(static_cast<uint16_t>(value - strength), strength)));
    }
}

void DrawShieldsAndHull(const CraftState& player) {
    if ((player.secondaryWorking & 0x20) == 0) return;
    const CraftTypeRow* type = GetCraftType(player.craftType);
    uint16_t strength = type != nullptr ? type->shieldStrength : 0;
    // On difficulty 0 the strength is doubled, so the same shield value fills the bars half as
    // far.
    if (Difficulty == 0) strength = static_cast<uint16_t>(strength * 2);
    int16_t levels[4];
    const uint16_t values[2] = {player.frontShield, player.rearShield};
    for (int side = 0; side < 2; ++side) {
        uint16_t v = values[side];
        // A value negative as a signed word, or a shield system with bit 0x01 off, shows as empty.
        if (static_cast<int16_t>(v) < 0 || (player.primaryWorking & 0x01) == 0) v = 0;
        ShieldLevels(v, strength, levels[side * 2], levels[side * 2 + 1]);
    }
    if (GeneralTimers[4] > 0) {
        const int side = ShieldHitSide != 0 ? 1 : 0;
        (levels[side * 2 + 1] != 0 ? levels[side * 2 + 1] : levels[side * 2]) = 10;
    }
    for (uint16_t k = 0; k < 4; ++k)
        DrawIndicatorSilhouette(static_cast<uint16_t>(19 + k), kGaugeColours[std::clamp<int16_t>(levels[k], 0, 10)]);
    int16_t hull = 2;
    if (GeneralTimers[5] > 0) {
        hull = 3;
    } else if (player.hullStrengthA >= 3) {
        // The hull image drops one step per third of hullStrengthA in damage: strength 300 and
        // damage 150 give 2 - 1 = 1. A strength below 3 keeps image 2 and avoids dividing by zero.
        hull = static_cast<int16_t>(std::max(0, 2 - player.hullDamage / (player.hullStrengthA / 3)));
    }
    DrawIndicatorImage(23, hull);
}

void DrawBeamEnergy(const CraftState& player) {
    if ((player.secondaryWorking & 0x10) == 0) return;
    DrawIndicatorImage(91, (player.beamFlags & 0x80) != 0 && (player.primaryWorking & 0x100) != 0 ? 1 : 0);
    // Energy is capped at 9999 before it is cached and split.
    const int16_t energy = static_cast<int16_t>(std::min<uint16_t>(player.beamEnergy, 9999));
    if (IndicatorCache[35] == energy) return;
    IndicatorCache[35] = energy;
    const CockpitIndicator& at = PlayerCockpit.indicators[35];
    const int32_t dx = Mode320() ? 2 : 3;
    const int32_t dy = Mode320() ? 1 : 3;
    const uint8_t* image = SharedImage(at.imageBase);
    for (int32_t k = 0; k < 9; ++k) {
        // Nine segments of 1000 units each, where k = 8 holds the first thousand. Energy 2500
        // gives segments 8 and 7 full (colour 50), segment 6 at 500 (colour 45), and the rest at 0
        // (colour 48).
        const int32_t share = std::clamp<int32_t>(energy - (8 - k) * 1000, 0, 1000);
        uint8_t colour = 50;
        if (share == 0 || share < 333) colour = 48;
        else if (share < 666) colour = 45;
        else if (share < 999) colour = 49;
        DrawRleSilhouette(image, ImageBytes(image), at.x + k * dx, at.y + k * dy, kPanelTransparent, colour);
    }
}

void DrawSpeedAndThrottle(const CraftState& player) {
    if ((player.secondaryWorking & 0x40) == 0) return;
    const ObjectSlot* me = GetObjectSlot(PlayerRefs.slotIndex);
    if (me != nullptr) DrawIndicatorNumber(24, FracMul16(me->speed, 29127), 1);
    // 655 throttle units per step, so a throttle of 32750 reads 50; the boost switch doubles the
    // reading.
    uint16_t throttle = static_cast<uint16_t>(player.throttle / 655);
    if (player.boostSwitch != 0) throttle = static_cast<uint16_t>(throttle * 2);
    DrawIndicatorNumber(25, throttle, 1);
}

void DrawPowerBars(const CraftState& player) {
    const uint16_t step = Mode320() ? 2 : 6;
    const bool shields = (player.primaryPresent & 0x001) != 0;
    const bool beam = (player.primaryPresent & 0x100) != 0;
    if ((player.secondaryWorking & 0x400) != 0) {
        // The engine bar gets 8 less the laser power, less each present system's power above 2,
        // clamped to 0..12. Laser 2, shields 2 and beam 2 give 6. The other bars show 3 segments
        // per power step.
        int32_t engine = 8 - player.laserPower;
        if (shields) engine -= player.shieldPower - 2;
        if (beam) engine -= player.beamPower - 2;
        DrawIndicatorBar(static_cast<uint16_t>(std::clamp(engine, 0, 12)), 26, 12, step);
    }
    if ((player.secondaryWorking & 0x200) != 0) DrawIndicatorBar(static_cast<uint16_t>(3 * player.laserPower), 27, 12, step);
    if ((player.secondaryWorking & 0x800) != 0 && shields)
        DrawIndicatorBar(static_cast<uint16_t>(3 * player.shieldPower), 28, 12, step);
    if ((player.secondaryWorking & 0x1000) != 0 && beam)
        DrawIndicatorBar(static_cast<uint16_t>(3 * player.beamPower), 29, 12, step);
}

void DrawMissionClock() {
    const bool limit = TrainingFlight != 0;
    // The training course shows its countdown instead of the mission clock.
    const uint8_t minutes = limit ? MissionCountdown.minutes : MissionClock.minutes;
    const uint8_t seconds = limit ? MissionCountdown.seconds : MissionClock.seconds;
    // Cached as total seconds, so the clock repaints once a second.
    const int16_t time = static_cast<int16_t>(minutes * 60 + seconds);
    if (IndicatorCache[30] == time) return;
    IndicatorCache[30] = time;
    const CockpitIndicator& at = PlayerCockpit.indicators[30];
    SelectFlightFont(2);
    SetTextBackColor(kClockBackground);
    const uint8_t colour = Mode320() ? 77 : 78;
    // The seconds start after the width of "00:", plus one pixel in the 640 mode.
    const int32_t secondsAt = at.x + FlightTextWidth("00:") + (Mode320() ? 0 : 1);
    SetTextWindow(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y),
                  static_cast<int16_t>(secondsAt + FlightTextWidth("00") + 1), static_cast<int16_t>(at.y + FlightText.lineHeight));
    SetTextColor(colour);
    SetTextPos(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y));
    DrawNumber(minutes, 2, 1);
    ActiveVideoDriver.glyph(':');
    SetTextPos(static_cast<int16_t>(secondsAt), static_cast<int16_t>(at.y));
    DrawNumber(seconds, 2, 2);
}

// A craft's lasers of the two bolt kinds that the threat light watches,
// switched on (a fire mode set) while it targets the player.
bool FiresLaserAtPlayer(const CraftState& c) {
    for (uint8_t g = 0; g < 2; ++g)
        if ((c.laserKind[g] == kThreatLaserA || c.laserKind[g] == kThreatLaserB) && c.fireMode[g] != 0) return true;
    return false;
}

// A turret of the craft in slot n aims at the player; the craft of a group
// that starts with its turrets removed are left out.
bool TurretAimsAtPlayer(uint16_t n, uint16_t me) {
    if (const FlightGroup* group = GetFlightGroup(ObjectTable[n].flightGroup);
        group != nullptr && group->statusCode == kTurretsRemovedStatus)
        return false;
    for (const WeaponMount& m : CraftStates[n].mounts)
        if (m.kind == kTurretMount && m.lock == me) return true;
    return false;
}

// Light 66: lasers fire at the player; light 67: a turret aims at the
// player; light 68: a warhead lock on the player builds up (blinking) or is
// complete (steady).
void DrawThreatLights() {
    const uint16_t me = PlayerRefs.slotIndex;
    int16_t laser = 0, turret = 0;
    int32_t lock = 0;
    for (uint16_t n = 0; n < CraftSlotCount; ++n) {
        if (n == me || ObjectTable[n].objectType == 0) continue;
        const CraftState& c = CraftStates[n];
        if (c.targetId == me) {
            if (FiresLaserAtPlayer(c)) laser = 1;
            // The lock light follows the largest lock timer among craft on a warhead run at the
            // player.
            if (c.maneuver == ManeuverWarheadRun) lock = std::max<int32_t>(lock, c.lockTimer);
        }
        if (TurretAimsAtPlayer(n, me)) turret = 1;
    }
    DrawIndicatorImage(66, laser);
    DrawIndicatorImage(67, turret);
    int16_t warhead = 0;
    if (lock > kLockLightSteady) warhead = 2;
    else if (lock >= 1) warhead = static_cast<int16_t>((MissionClock.ticksToSecond / kLockBlinkTicks) & 1);
    DrawIndicatorImage(68, warhead);
}

void DrawRecordingLight() {
    DrawIndicatorImage(31, 0);
    // After a redraw, the percentage area is cleared to the clock background once; then the cache
    // holds 0 and it is left alone.
    if (RecordingCache != kIndicatorRedraw) return;
    RecordingCache = 0;
    const CockpitIndicator& at = PlayerCockpit.indicators[32];
    SetTextBackColor(kClockBackground);
    ActiveVideoDriver.fillRect(at.x, at.y, at.x + ScaleCoordinate(12), at.y + FlightText.lineHeight);
}

}  // namespace

// ------------------------------------------------------------------ primitives

void DrawIndicatorImage(uint16_t slot, int16_t state) {
    // Slots past the table are ignored. The image is imageBase + state, and the slot's colour
    // field is passed as the transparent colour.
    if (slot >= kCockpitIndicators || IndicatorCache[slot] == state) return;
    IndicatorCache[slot] = state;
    const CockpitIndicator& at = PlayerCockpit.indicators[slot];
    DrawImageAt(uint32_t{at.imageBase} + static_cast<uint16_t>(state), at.x, at.y, at.colour);
}

void DrawIndicatorSilhouette(uint16_t slot, uint8_t colour) {
    // For silhouettes the cache holds the colour rather than a state.
    if (slot >= kCockpitIndicators || IndicatorCache[slot] == colour) return;
    IndicatorCache[slot] = colour;
    const CockpitIndicator& at = PlayerCockpit.indicators[slot];
    const uint8_t* image = SharedImage(at.imageBase);
    DrawRleSilhouette(image, ImageBytes(image), at.x, at.y, kPanelTransparent, colour);
}

void DrawIndicatorNumber(uint16_t slot, uint16_t value, uint16_t forced) {
    if (slot >= kCockpitIndicators || IndicatorCache[slot] == static_cast<int16_t>(value)) return;
    IndicatorCache[slot] = static_cast<int16_t>(value);
    const CockpitIndicator& at = PlayerCockpit.indicators[slot];
    uint8_t colour = at.colour;
    const bool low = value <= 50;
    // Slots 58, 61 and 77 turn colour 74 at zero. These and slots 62 and 78 turn colour 78 at 50
    // or less. Speed and throttle (24, 25) use colour 82 while the boost switch is off.
    if ((slot == 58 || slot == 61 || slot == 77) && value == 0) {
        colour = 74;
    } else if ((slot == 58 || slot == 61 || slot == 62 || slot == 77 || slot == 78) && low) {
        colour = 78;
    } else if ((slot == 24 || slot == 25) && PlayerCraft() != nullptr && PlayerCraft()->boostSwitch == 0) {
        colour = 82;
    }
    // For number slots, imageBase is the digit count.
    PrintAt(at, value, at.imageBase, forced, colour);
}

void DrawIndicatorBar(uint16_t count, uint16_t slot, uint16_t segments, uint16_t step) {
    if (slot >= kCockpitIndicators || IndicatorCache[slot] == static_cast<int16_t>(count)) return;
    IndicatorCache[slot] = static_cast<int16_t>(count);
    const CockpitIndicator& at = PlayerCockpit.indicators[slot];
    for (uint16_t i = 0; i < segments; ++i)
        DrawImageAt(uint32_t{at.imageBase} + (i < count ? 1 : 0), at.x, int32_t{at.y} - int32_t{i} * step,
                    kPanelTransparent);
}

void AddRadarBlip(uint16_t id) {
    const ObjectSlot* me = GetObjectSlot(PlayerRefs.slotIndex);
    if (me == nullptr) return;
    if (id < CraftSlotCount) {
        // Craft use their stored view vector. Other slots give world offsets shifted down by 8;
        // static objects already hold coordinates in units of 256, so only the player's position
        // is shifted.
        const int32_t* v = CraftStates[id].view;
        AddBlip(id, v[0], v[1], v[2]);
    } else if (const ObjectSlot* s = GetObjectSlot(id); s != nullptr) {
        AddObjectBlip(id, (s->position.x - me->position.x) >> 8, (s->position.y - me->position.y) >> 8,
                      (s->position.z - me->position.z) >> 8);
    } else if (const StaticObject* o = GetStaticObjectById(id); o != nullptr) {
        AddObjectBlip(id, o->x - (me->position.x >> 8), o->y - (me->position.y >> 8), o->z - (me->position.z >> 8));
    }
}

void RadarProject(int32_t side, int32_t down, int32_t depth, int32_t& a, int32_t& b) {
    BuildRimTable();
    const int32_t shift = FlightProjection.focalShift - 5;
    auto scale = [&](int32_t v) {
        // Each axis is scaled by 2 to the power focalShift - 5 and divided by the depth, skipped
        // when the depth is 0, then capped at 32767.
        int64_t m = std::abs(int64_t{v}) << std::max(shift, 0);
        if (depth != 0) m /= std::abs(int64_t{depth});
        return static_cast<int32_t>(std::min<int64_t>(m, 32767));
    };
    a = scale(side);
    b = scale(down);
    const Angle16 angle = AtanRatio(uint32_t(a), uint32_t(b)).angle;
    // The direction of (a, b) picks a rim row, and both values are capped by it so the dot stays
    // inside the scope's rim; the signs are put back afterwards.
    const int32_t row = std::clamp<int32_t>((0x4000 - int32_t{angle}) / kRimStep, 0, kRimRows - 1);
    a = std::min<int32_t>(a, RimTable[row][0]);
    b = std::min<int32_t>(b, RimTable[row][1]);
    if (side < 0) a = -a;
    if (down < 0) b = -b;
}

void DrawSystemLights() {
    const CraftState* player = PlayerCraft();
    if (player == nullptr || CockpitView.current != 0) return;
    // Thirteen systems: bit i of secondaryPresent drives light 45 + i, with image 0 when working
    // and 13 when out.
    for (uint16_t i = 0; i < 13; ++i) {
        const uint16_t bit = static_cast<uint16_t>(1u << i);
        if ((player->secondaryPresent & bit) == 0) continue;
        DrawIndicatorImage(static_cast<uint16_t>(45 + i), (player->secondaryWorking & bit) != 0 ? 0 : 13);
    }
}

void ClearEquipmentLights() {
    const CraftState* player = PlayerCraft();
    const ObjectSlot* me = GetObjectSlot(PlayerRefs.slotIndex);
    // Nothing is drawn outside view 0 or when the player's object type is 5.
    if (player == nullptr || me == nullptr || CockpitView.current != 0 || me->objectType == 5) return;
    // Absent beam equipment sets lights 84 and 85 to state 0, and absent shields set light 83.
    if ((player->primaryPresent & 0x100) == 0) {
        DrawIndicatorImage(84, 0);
        DrawIndicatorImage(85, 0);
    }
    if ((player->primaryPresent & 0x01) == 0) DrawIndicatorImage(83, 0);
}

void RedrawCockpit() {
    FullRedraw = 1;
    // Every cache entry becomes kIndicatorRedraw, so the UpdateCockpit below repaints every slot
    // it reaches.
    std::fill(std::begin(IndicatorCache), std::end(IndicatorCache), kIndicatorRedraw);
    RecordingCache = kIndicatorRedraw;
    // All four dot lists are emptied; the next radar pass then erases nothing and draws afresh
    // into pair 0.
    RadarState.counts[0] = RadarState.counts[1] = RadarState.counts[2] = RadarState.counts[3] = 0;
    RadarState.markerDrawn = 0;
    RadarState.toggle = 0;
    TargetDisplayShownId = 0xFFFD;
    ClearEquipmentLights();
    DrawSystemLights();
    // Runs with FullRedraw set to 1, which is cleared again right after.
    UpdateCockpit();
    FullRedraw = 0;
}

void UpdateCockpit() {
    if (PlayerCockpitLoaded == 0) return;
    CheckTarget();
    const CraftState* player = PlayerCraft();
    if (PlayerEjected != 0 || player == nullptr) return;
    const uint16_t view = CockpitView.current;
    // View 0 is the full cockpit. View 19 draws only the radar, the weapon lights, the lock light
    // and the threat lights.
    if (view == 0 || view == kSecondForwardView) {
        SelectFlightFont(2);
        // AimFlag must be cleared before the weapon lights can set it for the lock light.
        AimFlag = 0;
        DrawRadar(*player);
        DrawWeaponIndicators(*player);
        DrawLockLight();
        if (view == 0) {
            DrawTargetDisplay();
            DrawWarheadCounters(*player);
            DrawShieldsAndHull(*player);
            DrawBeamEnergy(*player);
            DrawMissionClock();
            DrawSpeedAndThrottle(*player);
            DrawPowerBars(*player);
        }
        DrawThreatLights();
        if (view == 0) DrawRecordingLight();
    } else if (view == kTargetCameraView) {
        DrawTargetCameraReadouts();
    } else {
        // Any other view silences the warning tone.
        SetWarningTone(0);
    }
}

void ForgetTargetCameraReadout() {
    // Slots 69 to 82 hold the target camera's readouts and are forced to repaint.
    for (uint16_t slot = 69; slot <= 82; ++slot) IndicatorCache[slot] = kIndicatorRedraw;
}

void ResetInstrumentsState() {
    std::fill(std::begin(IndicatorCache), std::end(IndicatorCache), kIndicatorRedraw);
    RadarState = RadarStateRecord{};
    RimMode = 0;
    RecordingCache = kIndicatorRedraw;
    FullRedraw = 0;
    AimFlag = 0;
}
