/*
 * Moves craft and other objects each frame. UpdateCraftMotion steers the occupied craft slots
 * through their roll, pitch and heading controllers and sets their speed by craft status.
 * UpdateObjects then expires, spins and advances every occupied slot by its slot class. Movement
 * passes through the shared MoveDelta: ForwardDelta, plus any pending shift, fills it, and
 * MoveObject adds it to the position, so each fill must be moved before the next one.
 * RotateToWorld results are read from WorldOffset straight after the call. Speeds change only
 * through AccelerateObject and DecelerateObject, which carry a 16-bit fraction from frame to
 * frame.
 */
#include "game/sim/motion.h"

#include <algorithm>

#include "game/flight/missionflight.h"
#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/render/trig.h"
#include "game/sim/ai.h"
#include "game/sim/damage.h"
#include "game/sim/explode.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"

namespace {

// A column of the weapon table for the warhead types (0 for the others).
constexpr std::array<uint8_t, ObjectTypeCount> ByWarheadType(uint8_t WeaponRow::*column) {
    std::array<uint8_t, ObjectTypeCount> table{};
    // Only types FirstWeaponType..LastWeaponType are visited. A row whose warheadKind is 0 leaves
    // its entry at 0, so in WarheadKind a 0 marks a type that Expire frees instead of exploding.
    for (uint16_t t = FirstWeaponType; t <= LastWeaponType; ++t) {
        const WeaponRow& row = *GetWeaponRow(t);
        if (row.warheadKind != 0) table[t] = row.*column;
    }
    return table;
}

// Explosion kinds an expiring object becomes.
constexpr uint8_t kSmallBlast = 127;  // 127 or 128 by one draw
constexpr uint8_t kImpactBlast = 129;
constexpr uint8_t kLargeBlast = 130;
// An expiring object of slot class 1..5 above this radius gets a blast sized from its shape;
// smaller ones keep the default size.
constexpr uint16_t kLargeObjectRadius = 1400;

// Limits of the pending shift while docking or launching.
constexpr uint8_t kDockingManeuver = 18;
// Maneuver 18 caps the shift rate at 250 units a second and maneuver 30 at 750, in place of the
// craft type's shiftRate.
constexpr uint8_t kLaunchManeuver = 30;

// Spent in FrameRate steps by UpdateSpin; at a FrameRate of 16, for example, each frame takes 256
// off the spin.
constexpr uint16_t kBumpSpinDecay = 0x1000;  // per second
constexpr uint16_t kStopDeceleration = 20;   // speed units per second
// A homing projectile that is still turning slows toward this speed but never below it.
constexpr uint16_t kHomingFloorSpeed = 200;

// Widens before negating, so -32768 gives 32768 instead of overflowing int16.
uint16_t Magnitude16(int16_t v) { return static_cast<uint16_t>(v < 0 ? -int32_t{v} : int32_t{v}); }

// FracMul16(FracMul16(rate / FrameRate, a), b): a controller's step this frame.
uint16_t ControllerStep(const AttitudeController& c) {
    // The rate is divided by FrameRate before the two scales are applied, so a rate below
    // FrameRate gives a step of 0 and the controller never moves.
    return FracMul16(FracMul16(static_cast<uint16_t>(c.rate / FrameRate), c.scaleA), c.scaleB);
}

// The craft type of whatever sits in a slot: a craft slot's own record, else
// its object type's craft-type column; nullptr when it has none.
CraftTypeRow* SlotCraftType(uint16_t slot) {
    // A craft slot's own craft type takes precedence; only slots without craft state fall back to
    // the object type's column.
    if (const CraftState* craft = GetCraftState(slot); craft != nullptr) return GetCraftType(craft->craftType);
    const ObjectSlot* object = GetObjectSlot(slot);
    const ObjectTypeRow* type = object != nullptr ? GetObjectType(object->objectType) : nullptr;
    return type != nullptr ? GetCraftType(type->craftType) : nullptr;
}

// Table entries by object type; 0 for a type past the tables.
uint8_t ByType(const std::array<uint8_t, ObjectTypeCount>& table, uint8_t objectType) {
    return objectType < ObjectTypeCount ? table[objectType] : 0;
}

void RefreshForward(ObjectSlot& object) {
    // Rebuilds the matrix from pitch and heading only while forwardStale is set; code that reads
    // object.forward calls this first.
    if (object.forwardStale != 0) MatrixFromHeadingPitch(object.pitch, object.heading, &object);
}

void MarkStale(ObjectSlot& object) {
    // Both flags are set together, so the forward vector and the orientation are rebuilt after any
    // attitude change.
    object.forwardStale = 1;
    object.orientStale = 1;
}

// Moves `value` toward `target` by at most `step` (16-bit angles, the short
// way); answers whether it arrived.
bool TurnToward(uint16_t& value, uint16_t target, uint16_t step) {
    // The difference is taken as signed 16-bit, which picks the short way round: value 0xFFF0 with
    // target 0x0010 gives diff 32, so a step of 8 moves the value to 0xFFF8.
    const int16_t diff = AsInt16(target - value);
    if (Magnitude16(diff) <= step) {
        value = target;
        return true;
    }
    value = Wrap16(diff > 0 ? value + step : value - step);
    return false;
}

// ------------------------------------------------------------------ attitude

void UpdateRoll(ObjectSlot& object, CraftState& craft) {
    AttitudeController& c = craft.rollController;
    // Only states 1..3 drive the roll; 0 is idle and 4 means arrived, and UpdateHeading banks the
    // craft only in those two states.
    if (c.state < 1 || c.state > 3) return;
    const uint16_t step = ControllerStep(c);
    // State 3 is a continuous roll that never finishes: the target only chooses the direction,
    // below 0x8000 increasing and otherwise decreasing.
    if (c.state == 3) {
        object.roll = Wrap16(c.target < 0x8000 ? object.roll + step : object.roll - step);
        return;
    }
    // States 1 and 2 approach the target and switch to state 4 once within one step.
    const int16_t diff = AsInt16(c.target - object.roll);
    if (Magnitude16(diff) > step) {
        object.roll = Wrap16(diff > 0 ? object.roll + step : object.roll - step);
    } else {
        object.roll = c.target;
        c.state = 4;
    }
}

// The pitch command passed straight up (state 1) or straight down (state
// 2): it is mirrored and the craft turns half a circle about its heading.
void PitchOverTheTop(ObjectSlot& object, CraftState& craft, uint8_t newState) {
    AttitudeController& c = craft.pitchController;
    // Negating the command reflects it back into 0..0x8000; turning heading and roll by half a
    // circle keeps the craft pointing the same way.
    craft.pitchCommand = Wrap16(-int32_t{craft.pitchCommand});
    object.heading = Wrap16(object.heading + 0x8000);
    object.roll = Wrap16(object.roll + 0x8000);
    c.extra = 0;
    c.state = newState;
}

void UpdatePitch(ObjectSlot& object, CraftState& craft) {
    AttitudeController& c = craft.pitchController;
    // State 1 drives the command down and state 2 drives it up; state 3 means the target has been
    // reached.
    if (c.state != 1 && c.state != 2) return;
    const uint16_t d = Magnitude16(AsInt16(c.target - craft.pitchCommand));
    const uint16_t step = ControllerStep(c);
    // While extra is nonzero the command keeps moving even when it is within a step of the target.
    // PitchOverTheTop clears extra, so after a flip the next arrival ends the turn.
    if (d <= step && c.extra == 0) {
        craft.pitchCommand = c.target;
        c.state = 3;
        return;
    }
    if (c.state == 1) {
        craft.pitchCommand = Wrap16(craft.pitchCommand - step);
        // Passing below 0 wraps to 0xE000 or above. For example, 0x0010 minus a step of 0x20 gives
        // 0xFFF0, which flips back to 0x0010 in state 2.
        if (craft.pitchCommand >= 0xE000) PitchOverTheTop(object, craft, 2);
    } else {
        craft.pitchCommand = Wrap16(craft.pitchCommand + step);
        // Passing 0x8000 flips back: 0x8000 + e becomes 0x8000 - e, and the command keeps falling
        // in state 1.
        if (craft.pitchCommand >= 0x8000) PitchOverTheTop(object, craft, 1);
    }
}

void UpdateHeading(ObjectSlot& object, CraftState& craft, const CraftTypeRow& type) {
    AttitudeController& c = craft.headingController;
    // Status 2 holds the heading; a zero difference returns before any state change or bank.
    if (craft.status == 2 || c.state == 0) return;
    const int16_t diff = AsInt16(c.target - object.heading);
    if (diff == 0) return;
    uint16_t step = ControllerStep(c);
    if (Magnitude16(diff) > step) {
        object.heading = Wrap16(diff > 0 ? object.heading + step : object.heading - step);
    } else {
        object.heading = c.target;
        c.state = 3;
        // On arrival the bank for this frame is zero, so the craft stops banking in the same frame
        // it stops turning.
        step = 0;
    }
    // Turning banks the craft while no roll is commanded.
    if (craft.rollController.state == 0 || craft.rollController.state == 4) {
        const uint16_t bank = FracMul16(step, type.bankCoupling);
        // Rolls against the turn: a rising heading lowers the roll by the step scaled by
        // bankCoupling.
        object.roll = Wrap16(diff > 0 ? object.roll - bank : object.roll + bank);
    }
}

// ------------------------------------------------------------------ speed

void UpdateSpeed(uint16_t slot, ObjectSlot& object, CraftState& craft, Frac16 throttle) {
    switch (craft.status) {
        case 0: {
            object.pitch = craft.pitchCommand;
            // Each unit of total power below 6 adds one share of cruise speed and each unit above
            // 6 takes one away; type 7 uses a share half as large.
            const int32_t power = int32_t{craft.shieldPower} + craft.laserPower + craft.beamPower;
            const Frac16 share = object.objectType == 7 ? 0x1000 : 0x2000;
            const uint16_t cruise = Wrap16(int64_t{craft.cruiseSpeed} +
                                           int64_t{FracMul16(craft.cruiseSpeed, share)} * (6 - power));
            uint16_t target = FracMul16(cruise, throttle);
            // Going by the code, a boostSwitch of 0 doubles the target.
            if (craft.boostSwitch == 0) target = Wrap16(target * 2);
            if (target < object.speed) {
                // A target below the speed always brakes at the fixed 20 a second, so
                // ApproachSpeed here only ever accelerates.
                DecelerateObject(slot, kStopDeceleration);
            } else {
                ApproachSpeed(slot, target, 1, throttle);
            }
            break;
        }
        case 2:
            if (object.speed > 0) DecelerateObject(slot, kStopDeceleration);
            break;
        case 5:
            if (craft.primaryWorking != 0) {
                // Acceleration is 50 a second while shortTimer runs, 200 while maneuverTimer runs,
                // and otherwise 500.
                AccelerateObject(slot, craft.shortTimer != 0 ? 50 : craft.maneuverTimer != 0 ? 200 : 500);
            } else {
                if (object.speed > 0) DecelerateObject(slot, kStopDeceleration);
                // With no primary system working the craft brakes, and it returns to status 0 once
                // stopped.
                if (object.speed == 0) craft.status = 0;
            }
            break;
        case 1:
        case 3:
        case 4:
        case 6:
            // These statuses drop every climb, descent, roll and pitch command but leave the speed
            // as it is.
            craft.climbCommand = 0;
            craft.descentCommand = 0;
            craft.rollController.state = 0;
            craft.pitchController.state = 0;
            break;
        default:
            break;
    }
}

void MoveCraft(uint16_t slot) {
    ObjectSlot& object = ObjectTable[slot];
    CraftState& craft = CraftStates[slot];
    CraftTypeRow* type = GetCraftType(craft.craftType);
    if (type == nullptr) return;
    const Angle16 heading = object.heading;
    const Angle16 pitch = object.pitch;
    const Angle16 roll = object.roll;
    // Without a working engine the throttle reads 0, and UpdateSpeed then targets a speed of 0.
    const Frac16 throttle = (craft.primaryWorking & SystemEngine) != 0 ? craft.throttle : 0;

    // The player's slot, a craft without flight control and one with bit 0 of beamFlags set are
    // not steered, but their speed is still updated.
    const bool steered = slot != PlayerRefs.slotIndex && (craft.primaryWorking & SystemFlightControl) != 0 &&
                         (craft.beamFlags & 0x01) == 0;
    if (steered) {
        UpdateRoll(object, craft);
        UpdatePitch(object, craft);
        UpdateHeading(object, craft, *type);
        // A climb ends once the craft reaches the target height; the pitch command is then set
        // back to 0x4000.
        if (craft.climbCommand == 1 && object.position.z >= craft.targetPoint.z) {
            craft.climbCommand = 0;
            craft.pitchCommand = 0x4000;
        }
        if (craft.descentCommand == 1) UpdateDescent(slot);
    }
    UpdateSpeed(slot, object, craft, throttle);

    craft.headingCopy = object.heading;
    // The attitude is compared with the values taken before the controllers ran, so the matrices
    // are rebuilt only after a real change.
    if (object.heading != heading || object.pitch != pitch || object.roll != roll) MarkStale(object);

    // A carried object takes the carrier's attitude.
    if (craft.carriedObject < StaticIdBase) {
        // Copies the carrier's attitude and pitch command so the carried object turns with it;
        // PlaceCarriedObject sets its position after the move.
        if (ObjectSlot* carried = GetObjectSlot(craft.carriedObject); carried != nullptr) {
            carried->heading = object.heading;
            carried->pitch = object.pitch;
            carried->roll = object.roll;
            if (CraftState* carriedCraft = GetCraftState(craft.carriedObject); carriedCraft != nullptr)
                carriedCraft->pitchCommand = craft.pitchCommand;
            MarkStale(*carried);
        }
    }
}

// ------------------------------------------------------------------ objects

// The object's expiry; false when the slot was freed.
bool Expire(uint16_t slot, ObjectSlot& object, uint8_t slotClass) {
    // A lifetime of 0 means the object never expires.
    if (object.lifetime == 0) return true;
    // Clamped at 0, so a lifetime shorter than one frame's ticks still expires in this pass.
    object.lifetime = static_cast<uint16_t>(std::max<int32_t>(int32_t{object.lifetime} - FrameTicks, 0));
    if (object.lifetime != 0) return true;
    if (slotClass == 0) {
        SpawnDebris(slot, 1);
        const uint16_t r = GetRandom();
        // One random bit picks blast 127 or 128.
        ConvertToExplosion(slot, static_cast<uint8_t>(kSmallBlast + (r & 1)));
    } else if (slotClass <= 5) {
        const ObjectTypeRow* type = GetObjectType(object.objectType);
        if (type != nullptr && type->radius > kLargeObjectRadius && SelectShape(object.objectType)) {
            // The blast's size: the shape's size word in steps of 64 world units.
            const uint32_t size = ShapeU16(CurrentShape.header + shape_header::kSize);
            const int32_t shift = 9 - CurrentScaleShift();
            // The shift is 9 minus the shape's scale shift: a size word of 6400 at scale shift 3
            // shifts right by 6, giving a step of 100, and larger results cap at 255.
            const uint32_t step = shift >= 0 ? size >> std::min(shift, 31) : size << std::min(-shift, 16);
            ConvertToExplosion(slot, kLargeBlast);
            object.explosionSizeStep = static_cast<uint8_t>(std::min<uint32_t>(step, 255));
        } else {
            ConvertToExplosion(slot, kLargeBlast);
        }
    } else if (slotClass == 6 || slotClass == 7) {
        // A projectile type without a warhead kind is freed silently, which makes the caller skip
        // its movement.
        if (ByType(WarheadKind, object.objectType) == 0) {
            object.objectType = 0;
            return false;
        }
        ConvertToExplosion(slot, kImpactBlast);
    } else if (slotClass == 11) {
        const uint16_t r = GetRandom();
        ConvertToExplosion(slot, static_cast<uint8_t>(kSmallBlast + (r & 1)));
    } else {
        // Every other slot class is freed on expiry.
        object.objectType = 0;
        return false;
    }
    return true;
}

void UpdateSpin(uint16_t slot, ObjectSlot& object) {
    if (object.spin == 0) return;
    CraftState* craft = GetCraftState(slot);
    // The spin decays only for a craft that has a bump partner; any other spin lasts until
    // something else clears it.
    if (craft != nullptr && craft->bumpPartner != NoObject) {
        // After a bump the spin dies away.
        const int32_t decay = kBumpSpinDecay / FrameRate;
        const int32_t spin = object.spin > 0 ? object.spin - decay : object.spin + decay;
        // Reaching 0 or crossing sign ends the spin and clears the bump partner.
        if (spin == 0 || (spin > 0) != (object.spin > 0)) {
            object.spin = 0;
            craft->bumpPartner = NoObject;
        } else {
            object.spin = static_cast<int16_t>(spin);
        }
    }
    // The spin is divided by FrameRate before it is scaled by 4. At a FrameRate of 16 a spin of
    // 1000 turns the roll by 248 each frame, while a spin below FrameRate turns nothing.
    object.roll = Wrap16(object.roll + 4 * (object.spin / FrameRate));
    object.orientStale = 1;
}

void ForwardDelta(ObjectSlot& object, int32_t v) {
    RefreshForward(object);
    // Forward components are fractions of 32768: a component of 32767 at v 100 gives 99.
    MoveDelta.x = Wrap32(int64_t{object.forward[0]} * v >> 15);
    MoveDelta.y = Wrap32(int64_t{object.forward[1]} * v >> 15);
    MoveDelta.z = Wrap32(int64_t{object.forward[2]} * v >> 15);
}

// Works off one axis of a pending shift at most `limit` units a second.
int32_t ShiftStep(int32_t& pending, int32_t limit) {
    if (pending == 0) return 0;
    // The pending amount is capped at the per-second limit and then split into FrameRate parts. If
    // the share rounds to 0, the whole rest is taken: pending 10 at FrameRate 16 finishes at once,
    // while pending 1000 with limit 250 takes 15 a frame.
    const int16_t a = AsInt16(std::clamp(pending, -limit, limit));
    int32_t step = a / FrameRate;
    if (step == 0) step = pending;
    pending -= step;
    return step;
}

// The carried object sits in the carrier's docking place.
void PlaceCarriedObject(uint16_t slot, const ObjectSlot& carrier, const CraftState& craft) {
    if (craft.carriedObject >= StaticIdBase) return;
    ObjectSlot* carried = GetObjectSlot(craft.carriedObject);
    if (carried == nullptr) return;
    // The history takes the old position before the carried object jumps, so its previous point
    // stays where it was.
    carried->previous = carried->position;
    const CraftTypeRow* carrierType = GetCraftType(craft.craftType);
    const CraftTypeRow* carriedType = SlotCraftType(craft.carriedObject);
    // Docking offsets: 0 forward, 1 and 2 up A and B when carried, 3 and 4
    // up A and B when carrying.
    auto offset = [](const CraftTypeRow* type, int i) { return type != nullptr ? int32_t{type->dockingOffsets[i]} : 0; };
    int32_t up = 0;
    // Which up offsets are used depends on the slot classes: a carried object of class 0..2 uses
    // the carrier's offset 3, a carrier of class 0..2 its offset 4, and otherwise the carried
    // object uses its own offset 2 instead of 1.
    if (carried->slotClass <= 2) {
        up = offset(carrierType, 3) - offset(carriedType, 1);
    } else if (carrier.slotClass <= 2) {
        up = offset(carrierType, 4) - offset(carriedType, 1);
    } else {
        up = offset(carrierType, 4) - offset(carriedType, 2);
    }
    RotateToWorld(slot, 0, AsInt16(up), AsInt16(offset(carriedType, 0)));
    carried->position.x = Wrap32(int64_t{carrier.position.x} + WorldOffset.x);
    carried->position.y = Wrap32(int64_t{carrier.position.y} + WorldOffset.y);
    carried->position.z = Wrap32(int64_t{carrier.position.z} + WorldOffset.z);
}

void MoveCraftSlot(uint16_t slot, ObjectSlot& object, int32_t v) {
    ForwardDelta(object, v);
    CraftState* craft = GetCraftState(slot);
    // A pending shift is worked off only while some primary system works; otherwise it waits.
    if (craft != nullptr && craft->primaryWorking != 0) {
        const CraftTypeRow* type = GetCraftType(craft->craftType);
        int32_t limit = type != nullptr ? type->shiftRate : 0;
        if (craft->maneuver == kDockingManeuver) limit = 250;
        if (craft->maneuver == kLaunchManeuver) limit = 750;
        MoveDelta.x = Wrap32(int64_t{MoveDelta.x} + ShiftStep(craft->pendingShift.x, limit));
        MoveDelta.y = Wrap32(int64_t{MoveDelta.y} + ShiftStep(craft->pendingShift.y, limit));
        MoveDelta.z = Wrap32(int64_t{MoveDelta.z} + ShiftStep(craft->pendingShift.z, limit));
    }
    MoveObject(slot);
    // Placed after the carrier's move, so the carried object follows the carrier's new position in
    // the same frame.
    if (craft != nullptr) PlaceCarriedObject(slot, object, *craft);
}

// Adds the centre of the aimed-at component of a craft to `aim`: its model
// centre, halved, turned into the world with the craft and scaled by its
// shape. No component (0xFFFF) or one past the model's count adds nothing.
void AddComponentOffset(uint16_t target, uint16_t component, WorldVec& aim) {
    // SelectShape sets CurrentShape and the scale that CurrentScaleShift reports, so the reads
    // below rely on it having succeeded.
    if (!SelectShape(ObjectTable[target].objectType)) return;
    const uint8_t* part = ShapePartRecord(CurrentShape.address, component);
    if (part == nullptr) return;
    const int16_t x = ShapeI16(part + shape_part::kCentre);
    const int16_t y = ShapeI16(part + shape_part::kCentre + 2);
    const int16_t z = ShapeI16(part + shape_part::kCentre + 4);
    const int32_t scale = CurrentScaleShift();
    // The model's y goes, negated, into the third axis and its z into the second, matching the
    // argument order of RotateToWorld.
    RotateToWorld(target, static_cast<int16_t>(x / 2), static_cast<int16_t>(z / 2), static_cast<int16_t>(-(y / 2)));
    auto scaled = [scale](int32_t v) {
        // The scale is applied after rotation: a rotated offset of 50 at scale shift 2 adds 200,
        // and at -2 it adds 12.
        return scale >= 0 ? int64_t{v} * (int64_t{1} << std::min(scale, 16)) : int64_t{v} >> std::min(-scale, 31);
    };
    aim.x = Wrap32(aim.x + scaled(WorldOffset.x));
    aim.y = Wrap32(aim.y + scaled(WorldOffset.y));
    aim.z = Wrap32(aim.z + scaled(WorldOffset.z));
}

// Steers a homing projectile toward its target; false when it blew up
// instead (its target craft is gone).
bool SteerHoming(uint16_t slot, ObjectSlot& object) {
    const ProjectileInfo* info = GetProjectileInfo(slot);
    // A level outside 1..6 (only a damaged snapshot holds one) does not home.
    if (info == nullptr || info->homingLevel == 0 || info->homingLevel > MaxHomingLevel ||
        info->targetId == NoObject)
        return true;
    // A target slot whose object type is 0 means the target is gone, so the projectile explodes
    // where it is.
    if (info->targetId < ObjectSlotCount && ObjectTable[info->targetId].objectType == 0) {
        ConvertToExplosion(slot, kImpactBlast);
        return false;
    }
    // The projectile's group is added to its homing level to index the rate tables. At group 7 and
    // level 3 the index is 10: a turn of 2048 and an acceleration of 100 a second, each divided by
    // FrameRate.
    const uint32_t k = uint32_t{info->homingLevel} + ByType(HomingGroup, object.objectType);
    // When the index is out of range or the target position cannot be found, the projectile keeps
    // its course.
    if (k >= HomingTableSize || !GetObjectPosition(info->targetId, object.flightGroup)) return true;
    WorldVec aim = ObjectPos;
    // Only craft slots are aimed at a component centre; other targets are aimed at their position.
    if (info->targetId < CraftSlotCount) AddComponentOffset(info->targetId, info->targetComponent, aim);

    const VectorAngles wanted = VectorToAngles(Wrap32(int64_t{aim.x} - object.position.x),
                                               Wrap32(int64_t{aim.y} - object.position.y),
                                               Wrap32(int64_t{aim.z} - object.position.z));
    const uint16_t turn = static_cast<uint16_t>(HomingTurnRate[k] / FrameRate);
    const int32_t acceleration = HomingAcceleration[k] / FrameRate;
    // Speed rises toward launchSpeed only once the heading is on target, and falls toward the
    // floor while it is still turning. The rise can overshoot launchSpeed by up to one step,
    // capped at MaxSpeed.
    if (TurnToward(object.heading, wanted.heading, turn)) {
        if (object.speed < info->launchSpeed)
            object.speed = static_cast<uint16_t>(std::min<int32_t>(object.speed + acceleration, MaxSpeed));
    } else if (object.speed > kHomingFloorSpeed) {
        object.speed = static_cast<uint16_t>(std::max<int32_t>(object.speed - acceleration, kHomingFloorSpeed));
    }
    // Pitch turns every frame whatever the heading did.
    TurnToward(object.pitch, wanted.pitch, turn);
    MarkStale(object);
    // The matrix is rebuilt at once, so the ForwardDelta that follows moves the projectile along
    // its new course.
    MatrixFromHeadingPitch(object.pitch, object.heading, &object);
    return true;
}

}  // namespace

const std::array<uint8_t, ObjectTypeCount> HomingGroup = ByWarheadType(&WeaponRow::homingGroup);
// Seven entries for each group, indexed by group plus homing level; level 0 never steers. Groups
// 21 and 28 have no acceleration, so homing turns them but never changes their speed.
const std::array<uint16_t, HomingTableSize> HomingTurnRate = {
    0, 1024, 2048, 3072, 5120,  7168,  9216,   // group 0
    0, 512,  1024, 2048, 3072,  4608,  6144,   // group 7
    0, 2048, 4096, 5120, 10240, 14336, 18432,  // group 14
    0, 32,   64,   80,   96,    112,   128,    // group 21
    0, 512,  1024, 1280, 1536,  1792,  2048};  // group 28
const std::array<uint16_t, HomingTableSize> HomingAcceleration = {
    0, 50,  100, 200, 300, 400, 500,   // group 0
    0, 25,  50,  100, 150, 200, 250,   // group 7
    0, 100, 200, 400, 600, 800, 1000,  // group 14
    0, 0,   0,   0,   0,   0,   0,     // group 21
    0, 0,   0,   0,   0,   0,   0};    // group 28
const std::array<uint8_t, ObjectTypeCount> WarheadKind = ByWarheadType(&WeaponRow::warheadKind);

// Filled by ForwardDelta and the shift steps and consumed by MoveObject; each fill has to be moved
// before the next one.
WorldVec MoveDelta;
// The player's viewpoint offset in world axes for this frame; the previous frame's offset is kept
// beside it.
WorldVec ViewpointOffset;
WorldVec PreviousViewpointOffset;

void UpdateCraftMotion() {
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& object = ObjectTable[slot];
        // Only craft slots with status 0 are steered, and their speed is set here.
        if (object.objectType != 0 && object.status == 0) MoveCraft(slot);
    }
}

void ApproachSpeed(uint16_t slot, uint16_t target, uint8_t mode, Frac16 throttle) {
    const ObjectSlot* object = GetObjectSlot(slot);
    const CraftState* craft = GetCraftState(slot);
    const CraftTypeRow* type = craft != nullptr ? GetCraftType(craft->craftType) : nullptr;
    if (object == nullptr || type == nullptr) return;
    const int16_t diff = AsInt16(target - object->speed);
    if (diff > 0) {
        // A quarter of the acceleration, and at least 1, is always given; throttle adds a share of
        // the rest. Acceleration 400 at throttle 0x8000 gives 100 + 150 = 250 a second.
        const uint16_t quarter = std::max<uint16_t>(FracMul16(type->acceleration, 0x4000), 1);
        const uint16_t rest = type->acceleration > quarter ? type->acceleration - quarter : 0;
        uint16_t step = Wrap16(quarter + FracMul16(rest, throttle));
        if (craft->boostSwitch == 0) step = Wrap16(step * 3);
        // The step is capped by the remaining difference, so the speed never passes the target.
        AccelerateObject(slot, std::min<uint16_t>(static_cast<uint16_t>(diff), step));
    } else if (diff < 0 && mode == 1) {
        // Braking is proportional to the excess, scaled by the type's deceleration and at least 1
        // a second, and happens only in mode 1.
        const uint16_t less = FracMul16(static_cast<uint16_t>(-int32_t{diff}), type->deceleration);
        DecelerateObject(slot, std::max<uint16_t>(less, 1));
    }
}

void AccelerateObject(uint16_t slot, uint16_t perSecond) {
    ObjectSlot* object = GetObjectSlot(slot);
    if (object == nullptr) return;
    // The per-frame quotient is added now; the fraction builds up in speedFraction and carries 1
    // when it passes 0xFFFF. At 20 a second and a FrameRate of 16, that is 1 a frame plus 1 more
    // every fourth frame.
    const DivRemFrac16Result step = DivRemFrac16(perSecond, FrameRate);
    const uint32_t fraction = uint32_t{object->speedFraction} + step.fraction;
    object->speedFraction = Wrap16(fraction);
    const uint32_t speed = uint32_t{object->speed} + step.quotient + (fraction > 0xFFFF ? 1 : 0);
    object->speed = static_cast<uint16_t>(std::min<uint32_t>(speed, MaxSpeed));
}

void DecelerateObject(uint16_t slot, uint16_t perSecond) {
    ObjectSlot* object = GetObjectSlot(slot);
    if (object == nullptr) return;
    const DivRemFrac16Result step = DivRemFrac16(perSecond, FrameRate);
    const int32_t fraction = int32_t{object->speedFraction} - step.fraction;
    object->speedFraction = Wrap16(fraction);
    // A fraction that goes negative borrows one speed unit; the result is clamped at 0.
    const int32_t speed = int32_t{object->speed} - step.quotient - (fraction < 0 ? 1 : 0);
    object->speed = static_cast<uint16_t>(std::clamp<int32_t>(speed, 0, MaxSpeed));
}

void UpdateDescent(uint16_t slot) {
    ObjectSlot* object = GetObjectSlot(slot);
    CraftState* craft = GetCraftState(slot);
    if (object == nullptr || craft == nullptr) return;
    const int64_t dz = int64_t{object->position.z} - craft->targetPoint.z;
    // Within 0x100 of the target height the descent ends level: pitch command 0x4000, pitch
    // controller idle and descent state 2.
    if (dz <= 0x100) {
        craft->pitchCommand = 0x4000;
        craft->pitchController.state = 0;
        craft->descentCommand = 2;
        return;
    }
    RefreshForward(*object);
    // How far ahead the pull-up starts: farther the faster the frames.
    const int64_t lead = -int64_t{object->forward[2]} * FrameRate * (object->slotClass == 0 ? 3 : 2);
    if (dz <= lead && craft->pitchCommand > 0x4000) {
        craft->pitchController.state = 1;
        // The pitch turns halfway back toward level: a command of 0x6000 gets the target 0x5000.
        craft->pitchController.target = static_cast<uint16_t>(0x4000 + (craft->pitchCommand - 0x4000) / 2);
    }
}

void UpdateObjects() {
    // The old offset is kept before the new one is built; when there is no player craft or craft
    // type, the offset is zero.
    PreviousViewpointOffset = ViewpointOffset;
    ViewpointOffset = {};
    if (const CraftState* player = PlayerCraftState(); player != nullptr) {
        if (const CraftTypeRow* type = GetCraftType(player->craftType); type != nullptr) {
            RotateToWorld(PlayerRefs.slotIndex, 0, type->viewpointUp, type->viewpointForward);
            ViewpointOffset = WorldOffset;
        }
    }

    for (uint16_t slot = 0; slot < ObjectSlotCount; ++slot) {
        ObjectSlot& object = ObjectTable[slot];
        if (object.objectType == 0) continue;
        // The class the slot had when the pass reached it rules the whole
        // pass, also after an expiry turned it into an explosion.
        const uint8_t slotClass = object.slotClass;
        if (!Expire(slot, object, slotClass)) continue;
        // The player history is not moved on here: in the training course
        // it holds the course's restart point, set when the course is built.
        object.previous = object.position;
        UpdateSpin(slot, object);
        const int32_t v = object.speed != 0 ? PerSecondToPerFrame(AsInt16(object.speed), FrameRate) : 0;
        // Slot classes 5, 8..10, 12 and those above 13 stay where they are.
        switch (slotClass) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                MoveCraftSlot(slot, object, v);
                break;
            case 6:
            case 7:
                // A projectile that exploded is not moved in this frame.
                if (!SteerHoming(slot, object)) break;
                ForwardDelta(object, v);
                MoveObject(slot);
                break;
            case 11:
            case 13:
                ForwardDelta(object, v);
                MoveObject(slot);
                break;
            default:
                break;
        }
    }
}

void MoveObject(uint16_t slot) {
    ObjectSlot* object = GetObjectSlot(slot);
    if (object == nullptr) return;
    // Added in 64 bits and clamped per axis, so a position stops at ±WorldLimit instead of
    // wrapping.
    auto move = [](int32_t& c, int32_t d) { c = static_cast<int32_t>(std::clamp<int64_t>(int64_t{c} + d, -WorldLimit, WorldLimit)); };
    move(object->position.x, MoveDelta.x);
    move(object->position.y, MoveDelta.y);
    move(object->position.z, MoveDelta.z);
}

void ResetMotionState() {
    MoveDelta = {};
    ViewpointOffset = {};
    // Clearing the previous offset as well means nothing from an earlier flight carries into the
    // first frame.
    PreviousViewpointOffset = {};
}
