/*
 * Turns each frame's input into the player's flight. ReadFrameInput takes the key, stick and
 * buttons from the film record during playback, or from the devices otherwise, where pause,
 * calibration, version and brightness keys act at once. HandleButtons then turns stick button
 * changes into keys, and HandleFlightKey receives the key. ApplyFlightControls smooths the stick
 * into turn and pitch and rotates the player's craft; in roll mode it rolls and sets the throttle
 * instead, and while the chase camera lags it steers the camera. The targeting helpers measure how
 * near an object lies to the sights and leave that error in AimError. The globals below carry
 * state from frame to frame, and ResetControlsState restores their start values.
 */
#include "game/flight/controls.h"

#include <algorithm>
#include <cstdlib>

#include "game/flight/cockpit.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightinput.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/msgbuild.h"
#include "game/flight/options.h"
#include "game/flight/pilotscore.h"
#include "game/flight/targetview.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/spanedge.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/ai.h"
#include "game/sim/aistates.h"
#include "game/sim/component.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"
#include "game/sound/kalix.h"
#include "pc/pc.h"

// The selected target, NoObject when none; only SelectTarget changes it in this file.
uint16_t CurrentTarget = NoObject;
uint16_t PreviousTarget = NoObject;
uint16_t IgnoreTarget = NoObject;
// DrawTargetBracket draws nothing while this is 0.
uint8_t TargetIndicatorOn = 1;
// Last frame's ControlButtons. HandleButtons compares against it to catch button changes and to
// tell whether the second button is still held.
uint16_t PrevButtons = 0;
// Ticks the second button has been held alone. A release below kButton2RollTicks picks a target; a
// longer hold rolls the craft.
uint16_t Button2HeldTicks = 0;
// 1 while the last control step was in roll mode; a change of mode zeroes the smoothed stick.
uint8_t RollMode = 0;
int16_t SmoothTurn = 0;
int16_t SmoothPitch = 0;
// Grows by kZoomStep each frame a zoom button stays down, up to kZoomMost, and drops back to 32 on
// release, so the chase zoom speeds up the longer it is held.
uint16_t ChaseZoomSpeed = 32;
// Error measured by the last MeasureSights call: horizontal ratio plus the aspect-corrected
// vertical ratio. It is 0xFFFF when the object was not measured or lay outside the sights window.
uint16_t AimError = 0xFFFF;

namespace {

// Message numbers for ShowMessage. 25 and 33 only fill the parameters of message 24, and 103 those
// of the announce messages.
constexpr uint16_t kVersionMessage = 0;
constexpr uint16_t kPausedMessage = 1;
constexpr uint16_t kResumedMessage = 2;
constexpr uint16_t kDamagedMessage = 24;
constexpr uint16_t kDamagedWord = 25;
constexpr uint16_t kTargetingName = 33;
constexpr uint16_t kTargetedWord = 103;
constexpr uint16_t kAnnounceInGroup = 104;
constexpr uint16_t kAnnounceAlone = 105;
constexpr uint16_t kBrightnessMessage = 214;
constexpr uint8_t kSelectSound = 34;

// BrightnessFactor runs 256, 320, … 704; reaching 768 wraps it to 256, so the shown level runs 1
// to 8.
constexpr uint16_t kBrightnessBase = 256;
constexpr uint16_t kBrightnessStep = 64;
constexpr uint16_t kBrightnessWrap = 768;

// Low four stick button bits; the value 2 alone is the second button.
constexpr uint16_t kButtonBits = 0xF;
constexpr uint16_t kButtonTwo = 2;

constexpr uint16_t kZoomStep = 32;
constexpr uint16_t kZoomMost = 1024;
constexpr int32_t kChaseNearest = 48;
constexpr int32_t kChaseFarthest = 5120;

constexpr uint16_t kAnnounceView = 19;
constexpr uint16_t kTargetCameraView = 20;
constexpr uint8_t kBracketColour = 206;

// One pass over every slot and static id, so CycleTarget gives up after visiting each id once.
constexpr uint16_t kRingLength = ObjectSlotCount + StaticObjectCount;  // 184
constexpr uint8_t kGroupNameSize = sizeof(FlightGroup::name);

// A slot counts only when it exists and its object type is nonzero.
bool InUse(const ObjectSlot* slot) { return slot != nullptr && slot->objectType != 0; }

bool Playback() { return FilmPlayback != 0; }

uint16_t PlayerIndex() { return PlayerRefs.slotIndex; }

// False whenever there is no player slot, even if `id` equals the stored index.
bool IsPlayer(uint16_t id) { return PlayerSlot() != nullptr && id == PlayerIndex(); }

// The object type of an id (a slot or a static object); 0 for nothing.
uint8_t ObjectTypeOf(uint16_t id) {
    if (const ObjectSlot* s = GetObjectSlot(id); s != nullptr) return s->objectType;
    if (const StaticObject* o = GetStaticObjectById(id); o != nullptr) return o->objectType;
    return 0;
}

bool CraftLike(uint8_t objectType) {
    const ObjectTypeRow* type = GetObjectType(objectType);
    return type != nullptr && (type->kindBits & KindCraftLike) != 0;
}

// A quotient that saturates at 0x7FFFFF00 when it does not fit 32 bits.
int64_t SightsQuotient(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return q > 0x7FFFFFFF ? 0x7FFFFF00 : q;
}

// The player's axes (F, S, U as Unit15 rows), from the stored matrix or,
// when it is stale, from the angles; `refresh` stores them back.
void PlayerRows(ObjectSlot& player, bool refresh, int32_t rows[9]) {
    if (player.orientStale != 0) {
        ObjectSlot* store = refresh ? &player : nullptr;
        MatrixFromHeadingPitch(player.pitch, player.heading, store);
        ApplyRoll(player.roll, 0, store);
        for (int k = 0; k < 9; ++k) rows[k] = ObjectAxes.stored[k];
        return;
    }
    for (int k = 0; k < 9; ++k) rows[k] = player.orient[k];
}

// Row . v with each product shifted right 15 before the sum.
int32_t RowDot(const int32_t* row, const int32_t v[3]) {
    int32_t sum = 0;
    // Rows are Unit15, so the shift brings each product back to v's scale. For example, row
    // (32767, 0, 0) with v (1000, 5, 5) gives 999.
    for (int k = 0; k < 3; ++k) sum += static_cast<int32_t>((int64_t{row[k]} * v[k]) >> 15);
    return sum;
}

// The size the sights compare against: a craft's mean half-extent at its
// model scale, else the object type's radius.
int64_t SightsSize(uint16_t id) {
    // A craft uses the mean of its three half-extents (sum wrapped to 16 bits) shifted left by its
    // model scale, capped at 16. Half-extents 30, 40 and 50 with shift 2 give 40 << 2 = 160.
    if (id < CraftSlotCount) {
        if (const CraftState* craft = GetCraftState(id); craft != nullptr && InUse(GetObjectSlot(id))) {
            if (const CraftTypeRow* type = GetCraftType(craft->craftType); type != nullptr) {
                const uint16_t sum = Wrap16(int32_t{type->halfExtent[0]} + type->halfExtent[1] + type->halfExtent[2]);
                return int64_t{sum / 3} << std::min<uint16_t>(type->modelScaleShift, 16);
            }
        }
    }
    const ObjectTypeRow* type = GetObjectType(ObjectTypeOf(id));
    return type != nullptr ? type->radius : 0;
}

// The offset from the player to `id` in world units; false when either does
// not exist.
bool OffsetFromPlayer(uint16_t id, int32_t d[3]) {
    const ObjectSlot* player = PlayerSlot();
    if (player == nullptr || !GetObjectPosition(id, 0)) return false;
    d[0] = Wrap32(int64_t{ObjectPos.x} - player->position.x);
    d[1] = Wrap32(int64_t{ObjectPos.y} - player->position.y);
    d[2] = Wrap32(int64_t{ObjectPos.z} - player->position.z);
    return true;
}

// Defaults stand for nothing measured: not in the sights, and the largest distance.
struct SightsResult {
    bool inSights = false;
    uint32_t distance = 0xFFFFFFFF;  // the approximate distance measured
};

// Expresses the offset to `id` in the player's forward, side and up axes. It turns side and up
// into ratios ×256 of the forward depth, rejects anything outside a 160 by 100 window, and
// compares the ratios with a tolerance derived from the target's size. The AimError it leaves is
// read by FindTargetInSights straight after the call.
SightsResult MeasureSights(uint16_t id, uint8_t strict) {
    // Cleared first so every early return leaves 0xFFFF, which FindTargetInSights' threshold of 50
    // never accepts.
    AimError = 0xFFFF;
    SightsResult result;
    int32_t d[3];
    ObjectSlot* player = PlayerSlot();
    if (player == nullptr || !OffsetFromPlayer(id, d)) return result;
    result.distance = static_cast<uint32_t>(ApproxDistance(d[0], d[1], d[2]));
    // Far offsets (from 0xA0000) lose 8 bits and near ones 4, so each component fits the 16 bits
    // AsInt16 keeps.
    const int shift = result.distance >= 0xA0000 ? 8 : 4;
    const int32_t v[3] = {AsInt16(d[0] >> shift), AsInt16(d[1] >> shift), AsInt16(d[2] >> shift)};
    int32_t rows[9];
    PlayerRows(*player, true, rows);
    const int32_t f = RowDot(&rows[0], v);
    const int32_t x = std::abs(RowDot(&rows[3], v));
    const int32_t y = std::abs(RowDot(&rows[6], v));
    // Behind the player (f < 1) or beyond 0x20000 ahead, the object is not in the sights and
    // AimError stays 0xFFFF.
    if (f < 1 || f > 0x20000) return result;
    // Ratios ×256: a side offset of 50 at depth 1000 gives 12.
    const int64_t xs = SightsQuotient(int64_t{x} * 256, f);
    const int64_t ys = SightsQuotient(int64_t{y} * 256, f);
    if (xs > 160 || ys > 100) return result;

    // Size is scaled by the same shift as the offset and halved once more when the depth is under
    // 8192. The tolerance is its ratio to the depth, at least 1.
    const int64_t size = SightsSize(id) >> (shift + (f < 8192 ? 1 : 0));
    int64_t tolerance = std::max<int64_t>(SightsQuotient(size * 256, f), 1);
    // The lenient mode triples the tolerance, and a tripled value below 10 (3, 6 or 9) becomes 9.
    if (strict == 0) {
        tolerance *= 3;
        if (tolerance < 10) tolerance = 9;
    }
    // Vertical ratio times 59578/65536, about 0.91. With xs 12 and ys 20, yAspect is 18 and
    // AimError 30.
    const int64_t yAspect = ys * 59578 / 65536;
    AimError = static_cast<uint16_t>(xs + yAspect);
    result.inSights = xs < tolerance && yAspect < tolerance;
    return result;
}

// Whether CycleTarget may stop at `id` (a slot 0..119 or a static id).
bool Cyclable(uint16_t id) {
    if (IsPlayer(id)) return false;
    const uint8_t type = ObjectTypeOf(id);
    if (type == 0 || !CraftLike(type)) return false;
    if (id >= CraftSlotCount) return true;
    const ObjectSlot& slot = ObjectTable[id];
    const uint8_t status = CraftStates[id].status;
    return slot.slotClass != 13 && (slot.status != 0 || (status != 3 && status != 4));
}

// The first component of a craft's model whose part kind is 1 or 3 (0 when
// none).
uint16_t FirstAimComponent(uint8_t objectType) {
    // 0 is returned both for no match and when the shape cannot be selected, which is the same
    // value as a match at part 0.
    if (!SelectShape(objectType)) return 0;
    const uint8_t count = CurrentPartCount();
    for (uint16_t part = 0; part < count; ++part) {
        const uint8_t* record = ShapePartRecord(CurrentShape.address, part);
        if (record == nullptr) break;
        const uint16_t kind = ShapeU16(record + shape_part::kKind);
        if (kind == 1 || kind == 3) return part;
    }
    return 0;
}

const char* GroupName(const FlightGroup* group) { return group != nullptr ? group->name : ""; }

// The new target on the line: "<type> <n> of <group> targeted" for a craft of
// a group of more than one, else "<type> <group> targeted".
void AnnounceTarget(uint16_t id) {
    const ObjectSlot* slot = GetObjectSlot(id);
    const StaticObject* object = GetStaticObjectById(id);
    const uint8_t type = ObjectTypeOf(id);
    // 0xFF when the id is neither a slot nor a static object.
    const uint8_t groupIndex = slot != nullptr ? slot->flightGroup : object != nullptr ? object->flightGroup : 0xFF;
    const FlightGroup* group = GetFlightGroup(groupIndex);
    const CraftState* craft = GetCraftState(id);
    // The numbered form needs a craft whose group holds more than one. numberInGroup counts from
    // 0, so the third craft shows as 3.
    if (craft != nullptr && group != nullptr && group->craftCount > 1) {
        SetMessageName(0, ObjectTypeDisplayName(type));
        MessageParams[1] = static_cast<uint16_t>(craft->numberInGroup + 1);
        SetMessageName(2, group->name, kGroupNameSize);
        MessageParams[3] = kTargetedWord;
        ShowMessage(kAnnounceInGroup);
        return;
    }
    // Otherwise the type and group name are shown, with an empty name when there is no group.
    SetMessageName(0, ObjectTypeDisplayName(type));
    SetMessageName(1, GroupName(group), kGroupNameSize);
    MessageParams[2] = kTargetedWord;
    ShowMessage(kAnnounceAlone);
}

// ------------------------------------------------------------------ the input step

bool PlayerCockpitShown() { return FlightView.externalView == 0 && FlightView.viewObjectId == PlayerIndex(); }

// The viewed object has gone: back to the player's forward view.
void ReturnLostView() {
    const uint16_t id = FlightView.viewObjectId;
    // Acts only when a viewed id is set, a player exists and the viewed object's type has become
    // 0.
    if (id == NoObject || PlayerSlot() == nullptr || ObjectTypeOf(id) != 0) return;
    FlightView.targetView = 0;
    FlightView.externalView = 0;
    FlightView.chaseLag = 0;
    FlightView.viewObjectId = PlayerIndex();
    SelectCockpitView(0);
    FlightView.viewPitchOffset = 0;
    FlightView.viewTurnOffset = 0;
}

// Little-endian 16-bit word at byte `at`.
int16_t RecordWord(const uint8_t* r, int at) { return static_cast<int16_t>(r[at] | r[at + 1] << 8); }

// The film's record of this frame becomes the frame's input.
void TakeFilmRecord() {
    // Record layout: key at byte 0, stick turn at 2, stick pitch at 4 and buttons at 6, each
    // record kInputRecordBytes long.
    const uint8_t* r = FilmRecord;
    if (r == nullptr) {  // nothing to play
        FlightKey = 0;
        StickTurn = 0;
        StickPitch = 0;
        ControlButtons = 0;
        return;
    }
    FlightKey = static_cast<uint16_t>(RecordWord(r, 0));
    StickTurn = RecordWord(r, 2);
    StickPitch = RecordWord(r, 4);
    ControlButtons = r[6];
    FilmRecord = r + kInputRecordBytes;
    ++RecordsPlayed;
    ++RecordsInBuffer;
    // Playback stops after FilmRecordCount records. Otherwise, after every kInputChunkRecords
    // records the buffer is refilled from the spool and reading restarts at its start.
    if (RecordsPlayed >= FilmRecordCount) {
        StopPlayback();
    } else if (RecordsInBuffer >= kInputChunkRecords) {
        ReadInputSpool();
        RecordsInBuffer = 0;
        FilmRecord = FilmInputBuffer;
    }
}

// The engine silent and paused for a stall of the loop; the volume it had.
intptr_t HoldSound() {
    // The returned volume must go back through ReleaseSound once the stall ends.
    const intptr_t volume = KxGetMasterVolume();
    KxSetMasterVolume(0);
    KxPause();
    return volume;
}

void ReleaseSound(intptr_t volume) {
    KxSetMasterVolume(static_cast<int32_t>(volume));
    KxResume();
}

void Pause() {
    const intptr_t volume = HoldSound();
    ShowMessage(kPausedMessage);
    while (PollInput() == 0) pc::idle();  // until a key
    ShowMessage(kResumedMessage);
    // The raw key is dropped so the key that ended the pause is not read again.
    FrameTimingValid = 0;
    RawInput.key = 0;
    ReleaseSound(volume);
    ResetVesaBanks();
}

void Calibrate() {
    const intptr_t volume = HoldSound();
    CalibrateJoystick();
    BlackOutPalette();
    // The cockpit is built again: the next selection repaints.
    const uint8_t previous = CockpitView.current;
    CockpitView.shown = 0xFFFF;
    CockpitView.current = 0xFF;
    SelectCockpitView(PlayerCockpitShown() ? previous : kNoPanelView);
    InitMessageArea();
    ReleaseSound(volume);
}

void StepBrightness() {
    BrightnessFactor = static_cast<uint16_t>(BrightnessFactor + kBrightnessStep);
    if (BrightnessFactor >= kBrightnessWrap) BrightnessFactor = kBrightnessBase;
    RefreshPalette();
    // Level shown from the factor: 256 gives 1 and 704 gives 8.
    MessageParams[0] = static_cast<uint16_t>((BrightnessFactor - kBrightnessBase) / kBrightnessStep + 1);
    ShowMessage(kBrightnessMessage);
}

void ReadDevices() {
    PollInput();
    MixControls();
    // These keys act here, before HandleFlightKey, and only for live input, because playback never
    // calls ReadDevices. FlightKey keeps the key afterwards.
    switch (FlightKey) {
        case 'p':
        case kKeyAltP: Pause(); break;
        case kKeyAltC:
            if (JoystickInUse != 0) Calibrate();  // without a stick there is nothing to calibrate
            break;
        case kKeyAltV: ShowMessage(kVersionMessage); break;
        case kKeyAltB: StepBrightness(); break;
        default: break;
    }
}

// The stick buttons: fire, the combinations as keys, and the second button's
// short press (targets) against its long hold (rolls).
void HandleButtons() {
    // Only the low four button bits of this frame and the last are compared.
    const uint16_t b = ControlButtons & kButtonBits;
    const uint16_t p = PrevButtons & kButtonBits;
    // Fires while button 1 is down and buttons 3 and 4 (mask 0xD) are up; the second button may be
    // held. There is no firing while the chase camera lags.
    if ((b & 0xD) == 1 && FlightView.chaseLag == 0) FirePlayerWeapons();
    // Combinations act only on the frame the button set changes, so a held combination gives one
    // key. The key replaces any keyboard key of that frame.
    if (b != p) {
        switch (b) {
            case 4: FlightKey = 'r'; break;
            case 8: FlightKey = '.'; break;
            case 15: FlightKey = 'w'; break;
            case 11: FlightKey = kKeyShiftF10; break;
            case 7: FlightKey = 's'; break;
            default: break;
        }
    }
    // Held means the second button is the only one down among bits 1 to 3 (mask 0xE); the first
    // button is ignored.
    const bool held = (ControlButtons & 0xE) == kButtonTwo;
    const bool wasHeld = (PrevButtons & 0xE) == kButtonTwo;
    if (held) {
        // The first held frame starts the count at this frame's ticks, and later frames add to it,
        // capped at 0xFFFF.
        Button2HeldTicks = wasHeld ? Wrap16(std::min<int32_t>(int32_t{Button2HeldTicks} + FrameTicks, 0xFFFF))
                                   : FrameTicks;
        PrevButtons = ControlButtons;
        // Until the hold reaches kButton2RollTicks, the second button bit is cleared so
        // ApplyFlightControls does not enter roll mode. PrevButtons is saved before the clearing
        // so the next frame still sees the hold.
        if (Button2HeldTicks < kButton2RollTicks) ControlButtons = ControlButtons & ~kButtonTwo;
        return;
    }
    // Releasing after a short hold selects what FindTargetInSights finds, except in a training
    // flight.
    if (wasHeld && Button2HeldTicks < kButton2RollTicks && TrainingFlight == 0) {
        const uint16_t id = FindTargetInSights();
        if (id != NoObject) SelectTarget(id);
    }
    PrevButtons = ControlButtons;
    Button2HeldTicks = 0;
}

// ------------------------------------------------------------------ the control step

// One step of a smoothed control toward `target`.
int16_t Smooth(int16_t current, int32_t target) {
    // Within 8 of the target the value snaps to it. At a frame rate of 4 or less it jumps there at
    // once; otherwise it moves 4 × size / FrameRate per step, at least 4. From 0 toward 3000 at
    // rate 30 the step is 400.
    const int32_t difference = target - current;
    const int32_t size = std::abs(difference);
    if (size < 8) return AsInt16(target);
    const int32_t step = FrameRate <= 4 ? size : 4 * std::max<int32_t>(1, size / FrameRate);
    return AsInt16(difference > 0 ? current + step : current - step);
}

// The stick turns the chase camera about the viewed object; the first and
// second buttons zoom it in and out.
void SteerChaseCamera() {
    FlightView.viewTurnOffset = Wrap16(FlightView.viewTurnOffset + ScaleToFrameTicks(StickTurn));
    FlightView.viewPitchOffset = Wrap16(FlightView.viewPitchOffset + ScaleToFrameTicks(StickPitch));
    const uint16_t b = ControlButtons & kButtonBits;
    // Zoom needs exactly button 1 (in) or button 2 (out); any other set resets the zoom speed.
    if (b != 1 && b != 2) {
        ChaseZoomSpeed = kZoomStep;
        return;
    }
    ChaseZoomSpeed = std::min<uint16_t>(static_cast<uint16_t>(ChaseZoomSpeed + kZoomStep), kZoomMost);
    const int32_t step = ScaleToFrameTicks(ChaseZoomSpeed);
    const int32_t distance = FlightView.chaseDistance;
    FlightView.chaseDistance = static_cast<int16_t>(b == 1 ? std::max(distance - step, kChaseNearest)
                                                           : std::min(distance + step, kChaseFarthest));
}

// Both flags are set so the matrix and forward vector are rebuilt from the angles.
void MarkStale(ObjectSlot& slot) {
    slot.forwardStale = 1;
    slot.orientStale = 1;
}

}  // namespace

// ------------------------------------------------------------------ public

void ReadFrameInput() {
    // Playback takes the recorded input only, without restoring a lost view or reading the device
    // keys.
    if (Playback()) {
        TakeFilmRecord();
    } else {
        ReturnLostView();
        ReadDevices();
    }
    // After ejection the mission ends once the player slot is gone or 'h' is pressed, and no
    // buttons or keys are handled.
    if (PlayerEjected != 0) {
        if (!InUse(PlayerSlot()) || FlightKey == 'h') MissionOver = 1;
        return;
    }
    // Buttons are ignored during any hyperspace phase, but the key is still handled.
    if (HyperspacePhase == 0) HandleButtons();
    HandleFlightKey();
}

void ApplyFlightControls() {
    // While the chase camera lags, the stick moves the camera and not the craft.
    if (FlightView.chaseLag != 0) {
        SteerChaseCamera();
        return;
    }
    ObjectSlot* slot = PlayerSlot();
    CraftState* craft = PlayerCraftState();
    if (slot == nullptr || craft == nullptr) return;
    // Without working flight control, turn and pitch stay 0, but roll mode can still change the
    // throttle.
    const bool control = (craft->primaryWorking & SystemFlightControl) != 0;
    int32_t turn = 0;
    int32_t pitch = 0;
    if (control) {
        // Stick values are scaled by half of RatioFrac16 of each controller's rate against 0x3000
        // for turn and 0x1000 for pitch, then shifted right 15.
        const int32_t turnFactor = RatioFrac16(craft->rollController.rate, 0x3000) / 2;
        const int32_t pitchFactor = RatioFrac16(craft->pitchController.rate, 0x1000) / 2;
        turn = (int32_t{StickTurn} * turnFactor) >> 15;
        pitch = (int32_t{StickPitch} * pitchFactor) >> 15;
    }
    // HandleButtons clears the second button bit during a short hold, so only a long hold reaches
    // roll mode here.
    const uint8_t rollMode = (ControlButtons & 0xE) == kButtonTwo ? 1 : 0;
    // A change of mode zeroes the smoothed values so a turn does not carry over into a roll.
    if (rollMode == RollMode) {
        SmoothTurn = Smooth(SmoothTurn, turn);
        SmoothPitch = Smooth(SmoothPitch, pitch);
    } else {
        SmoothTurn = 0;
        SmoothPitch = 0;
    }
    RollMode = rollMode;
    const int32_t turnStep = control ? ScaleToFrameTicks(SmoothTurn) : 0;
    const int32_t pitchStep = control ? ScaleToFrameTicks(SmoothPitch) : 0;

    if (RollMode != 0) {
        // Roll mode rolls at twice the turn step. Stick pitch beyond ±8192 moves the throttle by
        // 0x100 per frame within 0 to 0xFFFF; negative pitch raises it.
        slot->roll = Wrap16(slot->roll - 2 * turnStep);
        MarkStale(*slot);
        if (StickPitch <= -8192) {
            craft->throttle = static_cast<Frac16>(std::min<int32_t>(craft->throttle + 0x100, 0xFFFF));
        } else if (StickPitch >= 8192) {
            craft->throttle = static_cast<Frac16>(std::max<int32_t>(craft->throttle - 0x100, 0));
        }
        return;
    }
    if (turnStep == 0 && pitchStep == 0) return;
    // Turn is passed negated.
    ApplyStickToOrientation(AsInt16(pitchStep), AsInt16(-turnStep), craft, PlayerIndex());
    slot->roll = Wrap16(slot->roll - turnStep);  // turning banks the craft
    MarkStale(*slot);
}

// Rebuilds the matrix if it is stale and loads the axes with forward negated as the rear axis. It
// rotates about the side axis for pitch, and about the up axis for turn only outside roll mode. It
// then reads pitch, heading and roll back from the turned axes.
void ApplyStickToOrientation(int16_t pitchAmount, int16_t turnAmount, CraftState* state, uint16_t slot) {
    ObjectSlot* object = GetObjectSlot(slot);
    if (object == nullptr || state == nullptr) return;
    if (object->orientStale != 0) {
        MatrixFromHeadingPitch(object->pitch, object->heading, object);
        ApplyRoll(object->roll, 0, object);
    }
    for (int k = 0; k < 3; ++k) {
        ObjectAxes.rear[k] = -object->orient[k];
        ObjectAxes.side[k] = object->orient[3 + k];
        ObjectAxes.up[k] = object->orient[6 + k];
    }
    RotateAboutAxis(ObjectAxes.side[0], ObjectAxes.side[1], ObjectAxes.side[2], Wrap16(pitchAmount));
    if (RollMode == 0) RotateAboutAxis(ObjectAxes.up[0], ObjectAxes.up[1], ObjectAxes.up[2], Wrap16(turnAmount));

    const int32_t forward[3] = {-ObjectAxes.rear[0], -ObjectAxes.rear[1], -ObjectAxes.rear[2]};
    const int32_t side[3] = {ObjectAxes.side[0], ObjectAxes.side[1], ObjectAxes.side[2]};
    // Forward z is clamped so ArcCos gets a value within Unit15 range.
    const Angle16 pitch = ArcCos(std::clamp(forward[2], -32767, 32767));
    const Angle16 heading = Wrap16(-int32_t{ArcTan2(-forward[0], forward[1])});
    // The side row turned back by the new heading and pitch: what is left of
    // it in the unrolled side and up axes is the roll.
    MatrixFromHeadingPitch(pitch, heading, nullptr);
    const int32_t along = ClampedProduct(side, ObjectAxes.side);
    const int32_t across = ClampedProduct(side, ObjectAxes.up);
    state->pitchCommand = pitch;
    object->heading = heading;
    object->roll = Wrap16(-int32_t{ArcTan2(-across, along)});
    MarkStale(*object);
}

// A per-second value becomes this frame's share: v × FrameTicks / FlightTicksPerSecond.
int32_t ScaleToFrameTicks(int32_t v) { return MulDivSat(v, FrameTicks, FlightTicksPerSecond); }

uint8_t IsTargetInSights(uint16_t id, uint8_t strict) { return MeasureSights(id, strict).inSights ? 1 : 0; }

// Prefers the nearest craft-like object in the strict sights. Failing that, it takes the object
// with the smallest AimError below 50, or NoObject when there is none.
uint16_t FindTargetInSights() {
    uint16_t nearest = NoObject;
    uint32_t nearestDistance = 0;
    uint16_t closest = NoObject;
    uint16_t closestError = 50;
    auto consider = [&](uint16_t id) {
        if (IsPlayer(id) || !CraftLike(ObjectTypeOf(id))) return;
        const SightsResult r = MeasureSights(id, 1);
        if (r.inSights && (nearest == NoObject || r.distance < nearestDistance)) {
            nearest = id;
            nearestDistance = r.distance;
        }
        // AimError is read right after MeasureSights; objects outside the window leave 0xFFFF and
        // never qualify.
        if (AimError < closestError) {
            closest = id;
            closestError = AimError;
        }
    };
    for (uint16_t slot = 0; slot < ObjectSlotCount; ++slot) consider(slot);
    for (uint16_t n = 0; n < StaticObjectCount; ++n) consider(static_cast<uint16_t>(StaticIdBase + n));
    return nearest != NoObject ? nearest : closest;
}

// Ids run through the slots, then the static ids, and wrap around at both ends. The boundary tests
// match exact values, so they join the ranges only for steps of +1 and -1.
uint16_t CycleTarget(uint16_t from, int16_t step) {
    int32_t id = AsInt16(from);
    for (uint16_t n = 0; n < kRingLength; ++n) {
        id += step;
        if (id < 0) {
            id = StaticIdBase + StaticObjectCount - 1;
        } else if (id == StaticIdBase - 1) {
            id = ObjectSlotCount - 1;
        } else if (id == ObjectSlotCount) {
            id = StaticIdBase;
        } else if (id == StaticIdBase + StaticObjectCount) {
            id = 0;
        }
        if (Cyclable(static_cast<uint16_t>(id))) return static_cast<uint16_t>(id);
    }
    return NoObject;
}

// Damaged targeting shows message 24 naming the targeting system. NoObject or the current target
// changes nothing and plays no sound.
void SelectTarget(uint16_t id) {
    CraftState* player = PlayerCraftState();
    if (player == nullptr) return;
    if ((player->primaryWorking & SystemTargeting) == 0) {
        MessageParams[0] = kTargetingName;
        MessageParams[1] = kDamagedWord;
        ShowMessage(kDamagedMessage);
        return;
    }
    if (id == NoObject || id == CurrentTarget) return;
    PlayObjectSound(kSelectSound, NoObject);
    CurrentTarget = id;
    // A craft's aim component restarts at its first aimable part, and other objects use 0.
    PlayerTargetComponent = id < CraftSlotCount ? FirstAimComponent(ObjectTypeOf(id)) : 0;
    // A live target view follows the new target.
    if (!Playback() && FlightView.targetView != 0) FlightView.viewObjectId = id;
    LockState = 0;
    player->lockTimer = 0;
    // Announces only with bit 0 of the secondary systems working and the cockpit showing view 19.
    if ((player->secondaryWorking & 0x001) != 0 && CockpitView.current == kAnnounceView) AnnounceTarget(id);
}

// Draws a small bracket over the target only in cockpit views 0 and 19, and only while its
// projected size is under 5 in 320 mode or 10 otherwise.
void DrawTargetBracket(uint16_t id) {
    if (id == NoObject || Playback() || TargetIndicatorOn == 0) return;
    if (CockpitView.current != 0 && CockpitView.current != kAnnounceView) return;
    ObjectSlot* player = PlayerSlot();
    int32_t d[3];
    if (player == nullptr || !OffsetFromPlayer(id, d)) return;
    // The drawing leaves the flight's records and the last vector result as
    // they were.
    const VectorAngles kept = LastVectorAngles;
    const uint32_t distance = VectorToAngles(d[0], d[1], d[2]).distance;
    LastVectorAngles = kept;
    const int shift = distance > 0x7FFFF ? 8 : 4;
    const int32_t v[3] = {AsInt16(d[0] >> shift), AsInt16(d[1] >> shift), AsInt16(d[2] >> shift)};
    int32_t rows[9];
    PlayerRows(*player, false, rows);
    const int32_t depth = RowDot(&rows[0], v);
    if (depth < 1) return;
    const int32_t x = ProjectX(RowDot(&rows[3], v), depth);
    // The up component is negated before ProjectY.
    const int32_t y = ProjectY(-RowDot(&rows[6], v), depth);
    if (x < 0 || y < 0 || x >= FlightViewport.width || y >= FlightViewport.height) return;
    const int64_t size = (SightsSize(id) >> shift) << FlightProjection.focalShift;
    const int64_t apparent = size / depth;
    if (apparent >= (FlightDisplay.currentMode == kFlightMode320 ? 5 : 10)) return;
    // The bracket is 1/48 of the viewport each way and centred on the target: 6 wide for a width
    // of 320.
    const int32_t w = FlightViewport.width / 48;
    const int32_t h = FlightViewport.height / 48;
    AddBracketEdges(x - w / 2, y - h / 2, w, h, kBracketColour);
}

// Among craft slots in use that target `id`, have some primary system working, fly maneuver 12 or
// 23 and have status 0 or 6, returns the nearest to `id`.
uint16_t FindNearestAttacker(uint16_t id) {
    if (IsNoObject(id)) return NoObject;
    uint16_t nearest = NoObject;
    uint32_t nearestDistance = 0;
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const CraftState& craft = CraftStates[slot];
        if (slot == id || !InUse(&ObjectTable[slot]) || craft.targetId != id || craft.primaryWorking == 0) continue;
        if (craft.maneuver != 12 && craft.maneuver != 23) continue;
        if (craft.status != 0 && craft.status != 6) continue;
        const uint32_t distance = GetObjectDistance(slot, id).distance;
        if (nearest == NoObject || distance < nearestDistance) {
            nearest = slot;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The target must be a craft slot in use with some primary system working, either in the player's
// flight group or in a group that takes orders.
uint8_t CanOrderTarget() {
    const uint16_t target = CurrentTarget;
    const ObjectSlot* player = PlayerSlot();
    const ObjectSlot* slot = target < CraftSlotCount ? GetObjectSlot(target) : nullptr;
    if (player == nullptr || !InUse(slot)) return 0;
    const FlightGroup* group = GetFlightGroup(slot->flightGroup);
    if (slot->flightGroup != player->flightGroup && (group == nullptr || group->takesOrders == 0)) return 0;
    return CraftStates[target].primaryWorking != 0 ? 1 : 0;
}

// Does nothing when the target is a craft in use with the player's own IFF. Otherwise every other
// craft in the player's IFF and group, except those in AI states up to 6 or 47, 49 or 51, gets the
// target as its commanded target.
void OrderWingmen(uint16_t target, uint16_t text) {
    const ObjectSlot* player = PlayerSlot();
    if (player == nullptr) return;
    if (const ObjectSlot* t = target < CraftSlotCount ? GetObjectSlot(target) : nullptr;
        InUse(t) && t->iff == player->iff)
        return;
    uint16_t count = 0;
    uint16_t last = NoObject;
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& s = ObjectTable[slot];
        CraftState& craft = CraftStates[slot];
        if (!InUse(&s) || slot == PlayerIndex() || s.iff != player->iff || s.flightGroup != player->flightGroup)
            continue;
        const uint8_t state = craft.aiState;
        if (state <= 6 || state == 47 || state == 49 || state == 51) continue;
        // A holding craft goes back to its held state before taking the order.
        if (state == AiStateHold) {
            craft.aiState = craft.heldState;
            SetAiContext(slot);
            EnterAiState();
        }
        craft.commandedTarget = target;
        ++count;
        last = slot;
    }
    // The report names the last craft ordered and uses the group form when more than one was
    // ordered; nothing is shown when none was.
    if (count != 0) ReportCraftOrGroup(last, &CraftStates[last], text, count > 1 ? 1 : 0);
}

// For an external view, the panel is 20 in the target view and none otherwise, and the chase ring
// is filled with the current camera angles. Otherwise the lag is cleared: the player's own view
// gets back its saved offsets and panel, and another object's view becomes external.
void ApplyCameraMode() {
    if (FlightView.externalView != 0) {
        SelectCockpitView(FlightView.targetView != 0 ? kTargetCameraView : kNoPanelView);
        const ChaseAngles now{FlightView.cameraRoll, FlightView.cameraPitch, FlightView.cameraHeading};
        FlightView.chaseRing.fill(now);
        return;
    }
    FlightView.chaseLag = 0;
    if (FlightView.viewObjectId == PlayerIndex()) {
        FlightView.viewPitchOffset = SavedViewPitchOffset;
        FlightView.viewTurnOffset = SavedViewTurnOffset;
        SelectCockpitView(SavedCockpitView);
        return;
    }
    FlightView.viewPitchOffset = 0;
    FlightView.viewTurnOffset = 0;
    SelectCockpitView(kNoPanelView);
    FlightView.externalView = 1;
}

void MoveShieldEnergy(uint8_t to, uint8_t from) {
    CraftState* craft = PlayerCraftState();
    if (craft == nullptr || to == from) return;
    const uint16_t cap = ShieldLimit(PlayerIndex());
    // 0 means the front shield and any other value the rear.
    uint16_t& into = to == 0 ? craft->frontShield : craft->rearShield;
    uint16_t& out = from == 0 ? craft->frontShield : craft->rearShield;
    if (out == 0 || into >= cap) return;
    // Moves as much as fits under the cap: cap 400, into 350 and out 120 move 50, leaving 400 and
    // 70.
    const uint16_t moved = std::min<uint16_t>(static_cast<uint16_t>(cap - into), out);
    into = static_cast<uint16_t>(into + moved);
    out = static_cast<uint16_t>(out - moved);
}

// Same values as the initializers above.
void ResetControlsState() {
    CurrentTarget = NoObject;
    PreviousTarget = NoObject;
    IgnoreTarget = NoObject;
    TargetIndicatorOn = 1;
    PrevButtons = 0;
    Button2HeldTicks = 0;
    RollMode = 0;
    SmoothTurn = 0;
    SmoothPitch = 0;
    ChaseZoomSpeed = 32;
    AimError = 0xFFFF;
}
