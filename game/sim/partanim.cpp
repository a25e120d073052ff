/*
 * Steps part animations once per animation period: sequence cursors of effect and static objects,
 * turret aiming and sweeping, sweeping parts, a burning sprite and dying-craft debris. All
 * sequence stepping goes through the single AnimationWork record. LoadSequence fills it from an
 * object type and a stored byte cursor, StepAnimationSequence advances it, and the caller copies
 * the cursor back. Each load must therefore be followed by its step and store before the next
 * load. AnimateObjectParts drives the walk behind a general timer, and it also runs the training
 * update on every call.
 */
#include "game/sim/partanim.h"

#include <algorithm>

#include "game/flight/missionflight.h"
#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/render/trig.h"
#include "game/sim/component.h"
#include "game/sim/explode.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/training.h"
#include "game/sim/types.h"

AnimationWorkRecord AnimationWork;

namespace {

// Index into GeneralTimers that paces the walk.
constexpr uint16_t kAnimationTimer = 3;
constexpr uint8_t kDebrisType = 89;
constexpr uint16_t kBurningSpriteType = 136;
constexpr uint8_t kTurretMount = 2;
constexpr uint16_t kTurretKind = 21;
constexpr uint16_t kBurningKind = 3;
constexpr uint8_t kDying = 3;
constexpr uint8_t kFirstFightingState = 3;
// A dying craft whose type radius exceeds this sheds sparks instead of debris.
constexpr uint16_t kLargeRadius = 1400;
constexpr uint16_t kWreckageChance = 0x800;
constexpr uint16_t kDyingBlastChance = 0x1800;
constexpr uint16_t kTurretFlipChance = 0x600;
constexpr uint16_t kSweepFlipChance = 0x200;
constexpr uint8_t kSweepStep = 4;

// The pivot record's zero and quarter-turn directions (words 6..8, 9..11).
constexpr size_t kPivotZero = 12;
constexpr size_t kPivotQuarter = 18;

// Parts of kinds 11 to 13 and 23 to 25 swing back and forth while their craft is fighting.
bool IsSweepingKind(uint16_t kind) { return (kind >= 11 && kind <= 13) || (kind >= 23 && kind <= 25); }

// A type without a row leaves the sequence null, and StepAnimationSequence then returns without
// doing anything.
void LoadSequence(uint16_t type, uint16_t cursor) {
    const ObjectTypeRow* row = GetObjectType(type);
    AnimationWork.sequence = row != nullptr ? row->animation : nullptr;
    AnimationWork.length = AnimationLength(type);
    AnimationWork.cursor = cursor;
}

// A sweep of 4 in the direction of bit 0, then the chance of turning back.
void Sweep(uint8_t& turn, uint16_t flipChance) {
    // Adding or taking 4 leaves bit 0 unchanged, so the direction holds until a random flip: turn
    // 0x11 goes to 0x15, and turn 0x10 goes to 0x0C.
    turn = Wrap8((turn & 1) != 0 ? turn + kSweepStep : turn - kSweepStep);
    const uint16_t r = GetRandom();
    if (r < flipChance) turn ^= 1;
}

// Each product is shifted right by 15 before summing, so a component of 0x7FFF in v keeps the
// matching component of d nearly whole.
int64_t Dot(const int32_t d[3], const int16_t v[3]) {
    return (int64_t{d[0]} * v[0] >> 15) + (int64_t{d[1]} * v[1] >> 15) + (int64_t{d[2]} * v[2] >> 15);
}

// A turret turned toward its target: the target in the craft's model axes,
// from half the pivot point, measured along the zero and quarter directions.
void AimTurret(ObjectSlot& object, const uint8_t* part, uint16_t target, uint8_t& turn) {
    // GetObjectPosition leaves the target's position in ObjectPos.
    GetObjectPosition(target, object.flightGroup);
    const int32_t d[3] = {Wrap32(int64_t{ObjectPos.x} - object.position.x), Wrap32(int64_t{ObjectPos.y} - object.position.y),
                          Wrap32(int64_t{ObjectPos.z} - object.position.z)};
    // Rebuilds the orientation rows from pitch, heading and roll when they are marked stale, so
    // that f, s and u below are current.
    if (object.orientStale != 0) {
        MatrixFromHeadingPitch(object.pitch, object.heading, &object);
        ApplyRoll(object.roll, 0, &object);
    }
    const int16_t* f = &object.orient[0];
    const int16_t* s = &object.orient[3];
    const int16_t* u = &object.orient[6];
    const uint16_t pivotOffset = ShapeU16(part + shape_part::kPivot);
    if (pivotOffset == 0) return;  // the validator refuses turrets without one
    const uint8_t* pivot = part + pivotOffset;
    // The offset to the target, expressed in the model's axes: side, negated forward, then up.
    int32_t local[3] = {Wrap32(Dot(d, s)), Wrap32(-Dot(d, f)), Wrap32(Dot(d, u))};
    int16_t zero[3];
    int16_t quarter[3];
    for (int i = 0; i < 3; ++i) {
        // Each axis is measured from half of the pivot record's first three words.
        local[i] = Wrap32(int64_t{local[i]} - (ShapeI16(pivot + 2 * i) >> 1));
        zero[i] = ShapeI16(pivot + kPivotZero + 2 * i);
        quarter[i] = ShapeI16(pivot + kPivotQuarter + 2 * i);
    }
    const int32_t a = Wrap32(Dot(local, zero));
    const int32_t b = Wrap32(Dot(local, quarter));
    // The arctangent of the two projections, shifted right by 8, becomes the part's byte turn.
    turn = static_cast<uint8_t>(ArcTan2(b, a) >> 8);
}

// A craft whose model cannot be selected gets no part animation at all.
void StepCraft(uint16_t slot, ObjectSlot& object, CraftState& craft) {
    if (!SelectShape(object.objectType)) return;
    uint8_t* shape = CurrentShape.address;
    // The validator refuses models of 40 components or more, so the burning
    // cursor (the state byte after the last component's) stays in the array.
    const uint16_t n = std::min<uint16_t>(CurrentPartCount(), CraftComponentCount - 1);
    // Turrets and sweeping parts move only while the primary system works and the AI state is at
    // least 3.
    const bool fighting = craft.primaryWorking != 0 && craft.aiState >= kFirstFightingState;
    const CraftTypeRow* type = GetCraftType(craft.craftType);

    if (fighting && type != nullptr) {
        const uint16_t mounts = std::min<uint16_t>(craft.totalLaserMounts, CraftMountCount);
        for (uint16_t k = 0; k < mounts; ++k) {
            const uint8_t c = type->mounts[k].component;
            // Skips non-turret mounts, mounts whose component lies beyond the model, and destroyed
            // components.
            if (craft.mounts[k].kind != kTurretMount || c >= n || craft.componentStrength[c] == 0) continue;
            const uint8_t* part = ShapePartRecord(shape, c);
            if (ShapeU16(part + shape_part::kKind) != kTurretKind) continue;
            if (craft.mounts[k].lock == NoObject)
                Sweep(craft.componentTurn[c], kTurretFlipChance);
            else
                AimTurret(object, part, craft.mounts[k].lock, craft.componentTurn[c]);
        }
    }

    const ObjectTypeRow* row = GetObjectType(object.objectType);
    // A missing type row counts as small.
    const bool large = row != nullptr && row->radius > kLargeRadius;
    for (uint16_t c = 0; c < n; ++c) {
        const uint16_t kind = ShapeU16(ShapePartRecord(shape, c) + shape_part::kKind);
        // The burning sprite replaces the craft's sequence in AnimationWork. Its cursor is kept in
        // componentState[n], one past the last stepped component, and it is stepped once for each
        // burning part found.
        if (kind == kBurningKind) {
            LoadSequence(kBurningSpriteType, craft.componentState[n]);
            StepAnimationSequence(slot);
            craft.componentState[n] = static_cast<uint8_t>(AnimationWork.cursor);
        }
        bool skip = false;
        // A dying craft gives off effects once per visited component. A large craft sparks and
        // then passes over the next three components; a small one drops debris and sometimes
        // wreckage.
        if (craft.status == kDying) {
            if (large) {
                ComponentSparks(slot, 0);
                skip = true;
            } else {
                SpawnDebris(slot, 0);
                const uint16_t r = GetRandom();
                if (r < kDyingBlastChance) SpawnWreckage(slot);
            }
        }
        if (fighting && IsSweepingKind(kind)) Sweep(craft.componentTurn[c], kSweepFlipChance);
        // Together with the loop's own increment, c advances by 4 after a spark, so sparks fall at
        // components 0, 4, 8 and so on.
        if (skip) c = static_cast<uint16_t>(c + 3);
    }
}

}  // namespace

// Works only on AnimationWork; the caller loads it beforehand and stores the cursor back
// afterwards.
void StepAnimationSequence(uint16_t id) {
    AnimationWorkRecord& w = AnimationWork;
    if (w.sequence == nullptr) return;
    // The cursor moves before the entry is read, so after a restart to 0 the next read is entry 1.
    w.cursor = Wrap8(w.cursor + 1);
    // A cursor at or past the last entry counts as the end.
    const uint16_t e = w.cursor < w.length ? w.sequence[w.cursor] : AnimationEnd;
    if (e == AnimationEnd) {
        // Ids whose high byte matches StaticIdBase's high byte are static objects; all other ids
        // are slots.
        if ((id >> 8) == (StaticIdBase >> 8)) {
            if (StaticObject* s = GetStaticObjectById(id); s != nullptr) s->objectType = 0;
        } else if (ObjectSlot* o = GetObjectSlot(id); o != nullptr) {
            o->objectType = 0;
        }
    } else if (e == AnimationRestart) {
        w.cursor = 0;
    } else if (e >= 0xFF00 && e <= 0xFFFC) {
        // A jump entry carries its target in the low byte. For example, 0xFF05 sets the cursor to
        // 5, and entry 6 is read on the next step. Any other entry leaves the cursor where it is.
        w.cursor = static_cast<uint16_t>(e - 0xFF00);
    }
}

void AnimateObjectParts() {
    // The training update runs on every call, ahead of the timer gate.
    if (TrainingFlight != 0) UpdateTrainingCourse();
    if (GeneralTimers[kAnimationTimer] != 0) return;
    GeneralTimers[kAnimationTimer] = AnimationStepTicks;
    for (uint16_t s = 0; s < ObjectSlotCount; ++s) {
        ObjectSlot& object = ObjectTable[s];
        const uint8_t t = object.objectType;
        if (t == 0) continue;
        AnimationWork.slotClass = object.slotClass;
        LoadSequence(t, object.animationCursor);
        // Craft slot classes 0 to 5 step their parts. Classes 11 and 13 step their sequence or,
        // for debris, roll for wreckage. Other classes are not animated.
        if (object.slotClass <= 5) {
            if (CraftState* craft = GetCraftState(s); craft != nullptr) StepCraft(s, object, *craft);
        } else if (object.slotClass == 11 || object.slotClass == 13) {
            // Debris gets no sequence step: its flame index is cleared, and it may spawn wreckage.
            if (t == kDebrisType) {
                object.debrisFlameIndex = 0;
                const uint16_t r = GetRandom();
                if (r < kWreckageChance) SpawnWreckage(s);
            } else {
                StepAnimationSequence(s);
                object.animationCursor = static_cast<uint8_t>(AnimationWork.cursor);
            }
        }
    }
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        StaticObject& s = StaticObjects[n];
        const ObjectTypeRow* row = GetObjectType(s.objectType);
        // Static objects without an animation are passed over. Static n is stepped under the id
        // StaticIdBase + n.
        if (s.objectType == 0 || row == nullptr || row->animation == nullptr) continue;
        LoadSequence(s.objectType, s.animationCursor);
        StepAnimationSequence(static_cast<uint16_t>(StaticIdBase + n));
        s.animationCursor = static_cast<uint8_t>(AnimationWork.cursor);
    }
}

// Restores a null sequence with zero length, cursor and class.
void ResetPartAnimState() { AnimationWork = AnimationWorkRecord{}; }
