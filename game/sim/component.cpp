/*
 * Resolves hits against the individual components of large craft and static emplacements, and
 * handles the fire those objects send back. ModelSweptTest carries the SweepA segment into a
 * craft's model frame and tests it against each intact component's box and faces, leaving the
 * nearest contact in ContactOffset. CollideWithStaticObject does the same for a static object,
 * using either a box or its first mesh. DamageComponent and ProjectileHitsStaticObject then wear
 * down or remove what was struck and spawn explosions. FireCapitalTurrets and
 * UpdateStaticObjectFire count down, check range and line of fire, lead the target and launch
 * bolts. Much of this leans on shared state: SelectShape must run first to set CurrentShape and
 * the scale read by the shape accesses after it, RotateToWorld leaves its result in WorldOffset,
 * GetObjectPosition leaves its result in ObjectPos, and the static-object matrix sits in
 * ObjectAxes.
 */
#include "game/sim/component.h"

#include <algorithm>

#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/render/backdrop.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/render/spanedge.h"
#include "game/render/trig.h"
#include "game/sim/ai.h"
#include "game/sim/aicond.h"
#include "game/sim/aisearch.h"
#include "game/sim/arrival.h"
#include "game/sim/collide.h"
#include "game/sim/damage.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/training.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"

uint8_t GetCraftTypeIndex(uint16_t objectType) {
    const ObjectTypeRow* row = GetObjectType(objectType);
    // An object type with no table row reports NotCraft rather than failing.
    return row != nullptr ? row->craftType : NotCraft;
}

// ------------------------------------------------------------------ the model test

namespace {

constexpr uint16_t kGateType = 98;
constexpr uint16_t kGateFrameKind = 1;
constexpr uint16_t kFineCollisionType = 28;  // takes meshes of up to 23 faces
constexpr uint16_t kFirstMeshType = 66;      // takes its nearest mesh
constexpr uint8_t kCoarseFaces = 16;
constexpr uint8_t kFineFaces = 24;
// Bounds the walk of a level-of-detail list that lacks its last-depth terminator.
constexpr int kMostLodEntries = 64;

// Part record fields of the collision test.
constexpr size_t kPartBoxMin = 24;
// Each box is three 16-bit values, so the minimum occupies bytes 24..29 of the part record and the
// maximum bytes 30..35.
constexpr size_t kPartBoxMax = 30;

// The mesh a part is tested with: the first polygon mesh of its level-of-
// detail list with few enough faces, else the list's last entry.
const uint8_t* CollisionMesh(const uint8_t* part, uint8_t objectType) {
    // The list offset is relative to the part record, and each entry's mesh offset at +4 is
    // relative to that entry.
    const uint8_t* entry = part + ShapeU16(part + shape_part::kLodList);
    // Type 28 accepts meshes of fewer than 24 faces; every other type accepts fewer than 16.
    const uint8_t limit = objectType == kFineCollisionType ? kFineFaces : kCoarseFaces;
    for (int k = 0; k < kMostLodEntries; ++k, entry += kLodEntrySize) {
        const uint8_t* mesh = entry + ShapeU16(entry + 4);
        // Type 66 always takes the first entry. The entry marked as the last depth is taken
        // whatever its face count or mesh kind, so a list with no small mesh falls back to its
        // final mesh.
        if (objectType == kFirstMeshType || ShapeI32(entry) == kLodLastDepth) return mesh;
        if (IsPolygonMesh(mesh[0]) && mesh[4] < limit) return mesh;
    }
    // Reached only after 64 entries with neither a match nor the terminator.
    return nullptr;
}

// A world offset into b's model frame: x side, y rear, z up, in model units.
void ToModel(const ObjectSlot& b, int8_t scale, const WorldVec& point, int32_t out[3]) {
    // 64-bit differences keep far-apart positions from overflowing before the rotation.
    const int64_t d[3] = {int64_t{point.x} - b.position.x, int64_t{point.y} - b.position.y,
                          int64_t{point.z} - b.position.z};
    const Unit15* f = &b.orient[0];
    const Unit15* s = &b.orient[3];
    const Unit15* u = &b.orient[6];
    // Each row of the 1.15 fixed-point orientation projects the offset onto one axis. The forward
    // projection is negated so that model y points rearward.
    int64_t m[3] = {(s[0] * d[0] + s[1] * d[1] + s[2] * d[2]) >> 15, -((f[0] * d[0] + f[1] * d[1] + f[2] * d[2]) >> 15),
                    (u[0] * d[0] + u[1] * d[1] + u[2] * d[2]) >> 15};
    for (int i = 0; i < 3; ++i) {
        // Model units are world units shifted right by scale - 1. For example, at scale 3 a side
        // offset of 0x1000 becomes 0x400; at scale 0 or below the offset is doubled.
        const int64_t v = scale >= 1 ? m[i] >> (scale - 1) : m[i] * 2;
        // The clamp keeps each coordinate within ±0x3FFFFFFF whatever the distance.
        out[i] = static_cast<int32_t>(std::clamp<int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF));
    }
}

// A segment end turned about the model's up axis.
void TurnAboutUp(int32_t p[3], Angle16 angle) {
    const int64_t c = Cosine(angle);
    const int64_t s = Sine(angle);
    const int64_t x = p[0];
    const int64_t y = p[1];
    // This is a plain 2D rotation of the side and rear coordinates using 1.15 sine and cosine; the
    // up coordinate is untouched.
    p[0] = static_cast<int32_t>((x * c - y * s) >> 15);
    p[1] = static_cast<int32_t>((x * s + y * c) >> 15);
}

bool OutsideBox(const uint8_t* part, const int32_t a[3], const int32_t b[3]) {
    for (int i = 0; i < 3; ++i) {
        const int32_t low = ShapeI16(part + kPartBoxMin + 2 * i);
        const int32_t high = ShapeI16(part + kPartBoxMax + 2 * i);
        // The segment is rejected only when both ends lie beyond the same face. Passing this check
        // does not mean the segment meets the box.
        if ((a[i] < low && b[i] < low) || (a[i] > high && b[i] > high)) return true;
    }
    return false;
}

}  // namespace

// Returns the 1-based number of the component struck nearest to SweepA's previous position, or 0.
// On a hit it sets ContactOffset.
uint16_t ModelSweptTest(uint16_t a, uint16_t b) {
    ObjectSlot* target = GetObjectSlot(b);
    const CraftState* craft = GetCraftState(b);
    // SelectShape makes b's shape current, and the part records and scale below are read from it.
    if (target == nullptr || craft == nullptr || !SelectShape(target->objectType)) return 0;
    // Brings b's orientation up to date before ToModel reads it.
    RefreshSlotOrientation(*target);
    uint8_t* shape = CurrentShape.address;
    const int8_t scale = CurrentScaleShift();
    // The cap keeps component indices inside the componentStrength and componentTurn arrays.
    const uint16_t count = std::min<uint16_t>(CurrentPartCount(), CraftComponentCount);
    int32_t start[3];
    int32_t end[3];
    // Start is the current position and end the previous one, because SegmentHitsFaces measures
    // its t from `end`. The t it returns is therefore the fraction travelled from the previous
    // position.
    ToModel(*target, scale, SweepA.current, start);
    ToModel(*target, scale, SweepA.previous, end);
    const bool training = TrainingFlight != 0;

    uint32_t best = 0;
    uint16_t struck = 0;
    for (uint16_t c = 0; c < count; ++c) {
        // A destroyed component (strength 0) can no longer be struck. FireCapitalTurrets relies on
        // this to leave a turret out of its own line-of-fire test.
        if (craft->componentStrength[c] == 0) continue;
        const uint8_t* part = ShapePartRecord(shape, c);
        const uint8_t turn = craft->componentTurn[c];
        int32_t from[3] = {start[0], start[1], start[2]};
        int32_t to[3] = {end[0], end[1], end[2]};
        // In training, a turned component is tested by turning the segment back by the component's
        // turn, which brings it into the component's unturned frame. Outside training, turned
        // components are skipped when a is a player slot and otherwise tested as if unturned.
        if (training && turn != 0) {
            const Angle16 angle = Wrap16(-int32_t{turn} * 256);
            TurnAboutUp(from, angle);
            TurnAboutUp(to, angle);
        } else if (!training && turn != 0 && IsPlayerSlot(a)) {
            continue;
        }
        if (OutsideBox(part, from, to)) continue;
        // For a type-98 gate in training, a part whose first word is 1 answers with its first face
        // hit, and the loop stops there.
        const bool gateFrame = training && target->objectType == kGateType && ShapeU16(part) == kGateFrameKind;
        const uint32_t hit = SegmentHitsFaces(CollisionMesh(part, target->objectType), from, to, gateFrame ? 1 : 0);
        // A smaller t means a contact nearer the previous position, so the earliest contact wins.
        // For example, of hits 0x4001 and 0x2001, 0x2001 is kept.
        if (hit == 0 || (best != 0 && hit >= best)) continue;
        best = hit;
        struck = static_cast<uint16_t>(c + 1);
        if (gateFrame) break;
    }
    if (struck == 0) return 0;
    const int64_t t = best;
    // This scales the frame's movement by t/32768. For example, t = 0x4001 with a move of 1000
    // along x gives an x offset of 500.
    ContactOffset = {Wrap32((t * (int64_t{SweepA.current.x} - SweepA.previous.x)) >> 15),
                     Wrap32((t * (int64_t{SweepA.current.y} - SweepA.previous.y)) >> 15),
                     Wrap32((t * (int64_t{SweepA.current.z} - SweepA.previous.z)) >> 15)};
    return struck;
}

// ------------------------------------------------------------------ component damage

namespace {

// A component of strength 255 never takes wear.
constexpr uint8_t kUnwearable = 255;
// A componentState value of 2 marks a destroyed component.
constexpr uint8_t kComponentDestroyed = 2;
// The destroyable flag is bit 0x02 of the flags byte at offset 2 of the part record.
constexpr uint8_t kDestroyableFlag = 0x02;
constexpr size_t kPartFlags = 2;
// The word at offset 10 of a part record sizes its explosion.
constexpr size_t kPartSize = 10;

constexpr uint8_t kSmallBlast = 127;  // or 128, by one draw
constexpr uint8_t kImpactBlast = 129;
constexpr uint8_t kBoltBlast = 131;
constexpr uint8_t kIonBlast = 132;
constexpr uint8_t kFirstImpactSound = 19;
constexpr uint8_t kBlowUpSound = 18;
constexpr uint8_t kBoltHitSound = 25;
constexpr uint8_t kSparkComponentKind = 1;
constexpr uint16_t kMostSparkComponents = 16;
// Used both as the length of a mission-clock second and as a lifetime and restart count.
constexpr uint16_t kTicksPerSecond = 236;

// A model point (model units) of the shape current for a slot, halved into
// the craft's axes, turned into the world and scaled by the shape:
// world = model << (s - 1).
WorldVec ModelPointToWorld(uint16_t slot, int32_t x, int32_t y, int32_t z, int8_t scale) {
    // Halving the model point and reordering it as side, up, forward (the rear axis negated) suits
    // RotateToWorld, which leaves its result in WorldOffset. For example, model (0, -200, 0)
    // becomes 100 forward.
    RotateToWorld(slot, x / 2, z / 2, -(y / 2));
    const auto scaled = [scale](int32_t v) {
        // The shift amounts are capped at 16 and 31 so the shifts stay defined. At scale 3 the 100
        // above becomes 800.
        return Wrap32(scale >= 0 ? int64_t{v} * (int64_t{1} << std::min<int>(scale, 16)) : int64_t{v} >> std::min(-scale, 31));
    };
    return {scaled(WorldOffset.x), scaled(WorldOffset.y), scaled(WorldOffset.z)};
}

WorldVec Add(const WorldVec& a, const WorldVec& b) {
    return {Wrap32(int64_t{a.x} + b.x), Wrap32(int64_t{a.y} + b.y), Wrap32(int64_t{a.z} + b.z)};
}

WorldVec Sub(const WorldVec& a, const WorldVec& b) {
    return {Wrap32(int64_t{a.x} - b.x), Wrap32(int64_t{a.y} - b.y), Wrap32(int64_t{a.z} - b.z)};
}

// The first mesh of a part's level-of-detail list.
const uint8_t* FirstMesh(const uint8_t* part) {
    // Unlike CollisionMesh, this takes the first entry whatever its face count.
    const uint8_t* entry = part + ShapeU16(part + shape_part::kLodList);
    return entry + ShapeU16(entry + 4);
}

// Vertex v of a polygon mesh, back-references followed (a coordinate word
// 0x7Fnn names the same coordinate of the vertex nn / 2 places earlier).
void MeshVertex(const uint8_t* mesh, uint8_t v, int32_t out[3]) {
    const MeshLayout layout = PolygonMeshLayout(mesh);
    const uint8_t* vertices = mesh + layout.vertices;
    for (int i = 0; i < 3; ++i) {
        // Each vertex is three 16-bit words (6 bytes). A chain that steps back past vertex 0
        // leaves the coordinate at 0.
        int32_t at = v;
        int32_t value = 0;
        while (at >= 0) {
            const uint16_t word = ShapeU16(vertices + 6 * at + 2 * i);
            if ((word >> 8) != 0x7F) {
                value = static_cast<int16_t>(word);
                break;
            }
            // For example, the word 0x7F04 at vertex 5 sends the lookup to the same coordinate of
            // vertex 3.
            const int32_t back = (word & 0xFF) / 2;
            if (back == 0) break;  // refused by the validator; never followed for ever
            at -= back;
        }
        out[i] = value;
    }
}

// A non-polygon mesh reports no vertices, so callers skip picking a vertex from it.
uint8_t MeshVertexCount(const uint8_t* mesh) { return IsPolygonMesh(mesh[0]) ? PolygonMeshLayout(mesh).vertexCount : 0; }

// The component centre of part c (0-based) of the current shape, in model
// units.
void PartCentre(const uint8_t* part, int32_t out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = ShapeI16(part + shape_part::kCentre + 2 * i);
}

// An explosion of `kind` in a fresh class-13 slot at `position`, at rest,
// unturned, animated from cursor 2; its slot or 0xFFFF.
uint16_t NewExplosion(uint8_t kind, const WorldVec& position) {
    // Class 13 holds explosions. When no slot is free, the blast is simply not made.
    const uint16_t n = AllocObjectSlot(13);
    if (n == NoObject) return NoObject;
    ObjectSlot& e = ObjectTable[n];
    // Clearing the whole slot drops any fields left by the slot's previous occupant.
    e = ObjectSlot{};
    e.objectType = kind;
    e.slotClass = 13;
    e.status = 5;
    e.animationCursor = 2;
    e.position = position;
    // With previous equal to position, the blast's first frame sweeps no distance.
    e.previous = position;
    // The stale flags make the orientation be rebuilt before the slot's axes are next used.
    e.forwardStale = 1;
    e.orientStale = 1;
    return n;
}

uint8_t SizeStep(uint32_t size, int8_t scale, int base) {
    const int shift = base - scale;
    // The size is shifted right by base - scale, or left when the scale exceeds base. For example,
    // size 0x800 at scale 2 with base 6 gives 0x80.
    const uint32_t v = shift >= 0 ? size >> std::min(shift, 31) : size << std::min(-shift, 16);
    return static_cast<uint8_t>(v);
}

// The target display's component moves on from a destroyed one to the next
// intact one it accepts, wrapping, stopping where it started.
void MoveTargetComponent(const CraftState& craft, uint16_t destroyed, uint16_t count) {
    uint16_t c = destroyed;
    // At most count steps. If no intact primary component turns up, c comes back round to the
    // destroyed one and the target stays there. A count of 0 skips the loop and so avoids the
    // modulo.
    for (uint16_t k = 0; k < count; ++k) {
        c = static_cast<uint16_t>((c + 1) % count);
        if (c == destroyed) break;
        if (craft.componentState[c] != kComponentDestroyed && IsPrimaryComponent(c) != 0) break;
    }
    PlayerTargetComponent = c;
}

void AddCountdownSeconds(uint8_t seconds) {
    uint32_t s = uint32_t{MissionCountdown.seconds} + seconds;
    // Seconds carry into minutes. For example, 58 + 2 gives one more minute and 0 seconds.
    MissionCountdown.minutes = Wrap8(MissionCountdown.minutes + s / 60);
    MissionCountdown.seconds = static_cast<uint8_t>(s % 60);
}

}  // namespace

// Returns the damage the component did not absorb, so the caller can pass it on. Strength counts
// in units of 16 damage.
int32_t DamageComponent(uint16_t slot, uint16_t component, int32_t damage) {
    CraftState* craft = GetCraftState(slot);
    ObjectSlot* object = GetObjectSlot(slot);
    // Component numbers are 1-based, as ModelSweptTest returns them. Number 0, or one past the
    // table, passes all the damage back.
    if (craft == nullptr || component == 0 || component > CraftComponentCount) return damage;
    const uint16_t c = static_cast<uint16_t>(component - 1);
    uint8_t& k = craft->componentStrength[c];
    // A destroyed or unwearable component absorbs nothing.
    if (k == 0 || k == kUnwearable) return damage;
    // At least one unit is removed. For example, damage 100 against strength 10 takes 6 units and
    // leaves 4, returning 0; damage 200 takes 12 units, destroys the component and returns (12 -
    // 10) * 16 = 32. Damage equal to the strength destroys it with 0 left over.
    const int32_t h = std::max<int32_t>(damage / 16, 1);
    if (k > h) {
        k = static_cast<uint8_t>(k - h);
        return 0;
    }
    const int32_t left = (h - k) * 16;
    k = 0;
    // Strength is already 0 here, so a component that cannot be destroyed is worn out without
    // being marked destroyed and without an explosion.
    if (!SelectShape(object->objectType)) return left;
    const uint8_t* part = ShapePartRecord(CurrentShape.address, c);
    if (part == nullptr || (part[kPartFlags] & kDestroyableFlag) == 0) return left;
    const int8_t scale = CurrentScaleShift();
    const uint16_t count = std::min<uint16_t>(CurrentPartCount(), CraftComponentCount);
    craft->componentState[c] = kComponentDestroyed;
    const bool training = TrainingFlight != 0;
    const uint8_t turn = craft->componentTurn[c];
    const uint16_t size = ShapeU16(part + kPartSize);
    int32_t centre[3];
    PartCentre(part, centre);
    // The target display moves on so that it does not rest on the component just lost.
    if (CurrentTarget == slot && PlayerTargetComponent == c) MoveTargetComponent(*craft, c, count);
    if (training) {
        ++TrainingHits;
        // In training, a turned component scores 100 and an unturned one 50, and each hit adds two
        // seconds to the countdown.
        TrainingScore += turn != 0 ? 100 : 50;
        AddCountdownSeconds(2);
        // The centre is turned forward by the component's turn, the opposite of the collision
        // test, which turns the segment back, so the blast sits where the turned part is.
        if (turn != 0) TurnAboutUp(centre, static_cast<Angle16>(turn * 256));
    }
    const WorldVec at = Add(object->position, ModelPointToWorld(slot, centre[0], centre[1], centre[2], scale));
    const uint16_t n = NewExplosion(kImpactBlast, at);
    // The random draw happens even when no explosion slot is free, so the random sequence advances
    // the same either way.
    const uint16_t r = GetRandom();
    if (n == NoObject) return left;
    ObjectSlot& e = ObjectTable[n];
    // The blast takes the craft's motion so it travels with the hull.
    e.speed = object->speed;
    e.heading = object->heading;
    e.pitch = object->pitch;
    // The size is shifted right by 9 - scale, with the shift held to 0..31, and capped at 255. For
    // example, size 0x1000 at scale 3 gives 0x40.
    e.explosionSizeStep = static_cast<uint8_t>(std::min<uint32_t>(size >> std::clamp(9 - scale, 0, 31), 255));
    PlayObjectSound(static_cast<uint8_t>(kFirstImpactSound + (r & 3)), n);
    return left;
}

// Places an explosion at part c's centre, or with atVertex at a random vertex of the part's first
// mesh. If no part record comes back, it uses the craft's position.
uint16_t SpawnComponentExplosion(uint16_t slot, uint16_t c, uint16_t size, uint8_t atVertex) {
    const ObjectSlot* object = GetObjectSlot(slot);
    if (object == nullptr || !SelectShape(object->objectType)) return NoObject;
    const int8_t scale = CurrentScaleShift();
    const uint8_t* part = ShapePartRecord(CurrentShape.address, c);
    WorldVec at = object->position;
    uint8_t kind = kImpactBlast;
    if (part != nullptr) {
        int32_t p[3];
        PartCentre(part, p);
        if (atVertex != 0) {
            const uint8_t* mesh = FirstMesh(part);
            const uint8_t count = MeshVertexCount(mesh);
            if (count != 0) {
                const uint16_t r = GetRandom();
                MeshVertex(mesh, static_cast<uint8_t>(r % count), p);
            }
            const uint16_t rk = GetRandom();
            // Sparks at a vertex are kind 127 or 128, chosen by one random bit; centre blasts stay
            // at the impact kind.
            kind = static_cast<uint8_t>(kSmallBlast + (rk & 1));
        }
        at = Add(at, ModelPointToWorld(slot, p[0], p[1], p[2], scale));
    }
    const uint16_t n = NewExplosion(kind, at);
    // The size is shifted against base 6, so at scale 2 it is divided by 16.
    if (n != NoObject) ObjectTable[n].explosionSizeStep = SizeStep(size, scale, 6);
    return n;
}

void ComponentSparks(uint16_t slot, uint8_t final) {
    // Ordinary sparks appear only when a random draw falls below ComponentSparkThreshold. The
    // final blast always happens.
    if (final == 0) {
        const uint16_t r = GetRandom();
        if (r >= ComponentSparkThreshold) return;
    }
    const ObjectSlot* object = GetObjectSlot(slot);
    const CraftState* craft = GetCraftState(slot);
    if (object == nullptr || craft == nullptr || !SelectShape(object->objectType)) return;
    const uint16_t modelSize = ShapeU16(CurrentShape.header + shape_header::kSize);
    const uint16_t count = std::min<uint16_t>(CurrentPartCount(), CraftComponentCount);
    uint16_t listed[kMostSparkComponents];
    uint16_t n = 0;
    // Only the first 16 components of kind 1 are candidates.
    for (uint16_t c = 0; c < count && n < kMostSparkComponents; ++c) {
        if (ShapeU16(ShapePartRecord(CurrentShape.address, c) + shape_part::kKind) == kSparkComponentKind) listed[n++] = c;
    }
    if (final != 0) {
        ObjectTable[SlotClassRanges[13].first].objectType = 0;
        // Without a kind-1 component the blast is at the craft's position.
        SpawnComponentExplosion(slot, n != 0 ? listed[0] : NoObject, modelSize, 0);
        PlayObjectSound(kBlowUpSound, slot);
        return;
    }
    if (n == 0) return;
    const uint16_t c = listed[RandomBelow(n)];
    // A destroyed component gives no spark, even though it was picked.
    if (craft->componentStrength[c] == 0) return;
    const ObjectTypeRow* row = GetObjectType(object->objectType);
    // Sparks are sized at 1/64 of the type's radius.
    const uint16_t spark = SpawnComponentExplosion(slot, c, row != nullptr ? row->radius / 64 : 0, 1);
    const uint16_t r = GetRandom();
    if (spark != NoObject) PlayObjectSound(static_cast<uint8_t>(kFirstImpactSound + (r & 3)), spark);
}

// ------------------------------------------------------------------ turrets

namespace {

// The low 7 bits of a mount's charge hold the turret countdown; the top bit is kept through every
// update.
constexpr uint8_t kCountdownMask = 0x7F;
constexpr uint8_t kTurretRestart = 59;
constexpr uint32_t kTurretRange = 0x20000;
// Half of a 236-tick second.
constexpr uint16_t kHalfSecondTicks = 118;
constexpr uint16_t kTurretLifetimeFactor = 708;
constexpr uint16_t kTurretKind = 21;

uint16_t TurretStep(Frac16 skill) {
    // Skill divides into thirds, and more skilled crews count down faster. For example, with 12
    // ticks per frame a low-skill turret removes 2 a frame and takes about 30 frames from 59,
    // while a high-skill one removes 6 and takes about 10.
    if (skill < 0x5555) return FrameTicks / 6;
    if (skill < 0xAAAA) return FrameTicks / 4;
    return FrameTicks / 2;
}

uint8_t TurretBoltType(const CraftTypeRow& type, uint8_t m, bool ion, uint8_t iff) {
    bool heavy = false;
    // A mount is heavy when it falls in the mount range of either laser group whose kind is 145 or
    // 146.
    for (int g = 0; g < 2; ++g) {
        const uint8_t kind = type.laserKind[g];
        if ((kind == 145 || kind == 146) && m >= type.firstLaserMount[g] && m <= type.lastLaserMount[g]) heavy = true;
    }
    if (ion) return heavy ? 142 : 141;
    if (iff == 0 || iff == 2) return heavy ? 145 : 138;
    return heavy ? 146 : 140;
}

// The lead in frames of a shot at a moving slot: the travel time (distance x
// frame rate >> shift) plus a random -1..2, none at a target at rest.
int32_t LeadFrames(uint32_t distance, uint16_t targetSpeed, int shift) {
    // The travel time is scaled down by the shift. For example, distance 0x4000 at a frame rate of
    // 16 with shift 14 gives 16 frames.
    const int64_t travel = (int64_t{distance} * FrameRate) >> shift;
    const uint16_t r = GetRandom();
    // The random value is drawn even for a target at rest, which gets no lead.
    if (targetSpeed == 0) return 0;
    return static_cast<int32_t>(std::clamp<int64_t>(travel + (r & 3) - 1, 0, 0xFFFF));
}

// Where a shot from `from` at object `target` is aimed: a static object's
// position, or a slot's position plus `lead` frames of its last movement.
WorldVec AimPoint(uint16_t target, const WorldVec& targetPos, int32_t lead) {
    const ObjectSlot* t = GetObjectSlot(target);
    // Static targets have no slot, and with no lead the shot aims straight at the position.
    if (t == nullptr || lead == 0) return targetPos;
    // The target's last frame of movement is repeated `lead` times ahead of it.
    const WorldVec step = Sub(t->position, t->previous);
    return {Wrap32(targetPos.x + int64_t{step.x} * lead), Wrap32(targetPos.y + int64_t{step.y} * lead),
            Wrap32(targetPos.z + int64_t{step.z} * lead)};
}

// A bolt of `type` in a class-7 slot from `muzzle` along the aim; its slot or
// 0xFFFF.
uint16_t LaunchBolt(uint8_t type, const WorldVec& muzzle, const VectorAngles& aim, uint16_t owner, uint8_t ownerType,
                    uint8_t iff, uint8_t flightGroup, uint16_t lifetimeFactor, uint16_t target) {
    const WeaponRow* weapon = GetWeaponRow(type);
    if (weapon == nullptr) return NoObject;
    const uint16_t n = AllocObjectSlot(7);
    if (n == NoObject) return NoObject;
    ObjectSlot& shot = ObjectTable[n];
    shot = ObjectSlot{};
    shot.status = 1;
    shot.slotClass = 7;
    shot.objectType = type;
    shot.iff = iff;
    shot.flightGroup = flightGroup;
    shot.age = 1;
    shot.ownerSlot = owner;
    shot.ownerType = ownerType;
    shot.heading = aim.heading;
    shot.pitch = aim.pitch;
    shot.speed = weapon->speed;
    shot.impactValue = weapon->impact;
    // Lifetime is the weapon's range times the factor, truncated to 16 bits.
    shot.lifetime = static_cast<uint16_t>(weapon->range * lifetimeFactor);
    shot.forwardStale = 1;
    shot.orientStale = 1;
    // The forward vector must be fresh before the muzzle offset below reads it.
    RefreshSlotOrientation(shot);
    const int64_t offset = weapon->muzzleOffset;
    // Previous sits at the muzzle and position lies muzzleOffset ahead, so the shot's first swept
    // test covers the stretch in front of the gun.
    shot.previous = muzzle;
    shot.position = {Wrap32(muzzle.x + (offset * shot.forward[0] >> 15)), Wrap32(muzzle.y + (offset * shot.forward[1] >> 15)),
                     Wrap32(muzzle.z + (offset * shot.forward[2] >> 15))};
    ProjectileInfo& info = *GetProjectileInfo(n);
    info = ProjectileInfo{};
    info.targetId = target;
    info.targetComponent = NoObject;
    info.launchSpeed = shot.speed;
    PlayWeaponSound(n);
    return n;
}

}  // namespace

void FireCapitalTurrets(uint16_t slot, uint8_t m, uint16_t target) {
    ObjectSlot* object = GetObjectSlot(slot);
    CraftState* craft = GetCraftState(slot);
    const CraftTypeRow* type = craft != nullptr ? GetCraftType(craft->craftType) : nullptr;
    // No fire without a known craft type, a valid mount and working primary weapons.
    if (type == nullptr || m >= CraftMountCount || craft->primaryWorking == 0) return;
    const CraftTypeMount& mount = type->mounts[m];
    // A mount whose turret component is destroyed stays silent.
    if (mount.component >= CraftComponentCount || craft->componentStrength[mount.component] == 0) return;

    WeaponMount& weapon = craft->mounts[m];
    const uint8_t countdown = weapon.charge & kCountdownMask;
    const uint16_t step = TurretStep(craft->skillFraction);
    // While the countdown exceeds this frame's step it only counts down. For example, 10 with step
    // 4 goes to 6, and the next frame's 2 fires.
    if (countdown > step) {
        weapon.charge = static_cast<uint8_t>((weapon.charge & 0x80) | (countdown - step));
        return;
    }
    // The restart is set before the range and line-of-fire checks, so a turret that cannot shoot
    // still waits a full cycle.
    weapon.charge = static_cast<uint8_t>((weapon.charge & 0x80) | kTurretRestart);

    // The muzzle.
    if (!SelectShape(object->objectType)) return;
    const int8_t scale = CurrentScaleShift();
    WorldVec offset;
    const uint8_t* part = ShapePartRecord(CurrentShape.address, mount.component);
    // The mission clock counts ticks down toward the next second, so this gives the ticks elapsed
    // in the current second.
    const uint16_t tickInSecond = static_cast<uint16_t>(kTicksPerSecond - std::min<uint16_t>(MissionClock.ticksToSecond, kTicksPerSecond));
    const uint8_t* mesh = part != nullptr ? FirstMesh(part) : nullptr;
    // In the first half of each second a valid muzzle vertex is used; at other times the mount's
    // fixed offsets are used.
    if (mount.muzzleVertex != 0xFF && tickInSecond < kHalfSecondTicks && mesh != nullptr &&
        mount.muzzleVertex < MeshVertexCount(mesh)) {
        int32_t v[3];
        MeshVertex(mesh, mount.muzzleVertex, v);
        if (ShapeU16(part + shape_part::kKind) == kTurretKind) {
            // On a turret-kind part the vertex is turned with the turret about its pivot, so the
            // shot leaves from where the turned barrel is.
            const WorldVec turned = RotatePointAboutPartAxis(static_cast<Angle16>(craft->componentTurn[mount.component] * 256),
                                                             PartPivotOf(part), v[0], v[1], v[2]);
            v[0] = turned.x;
            v[1] = turned.y;
            v[2] = turned.z;
        }
        offset = ModelPointToWorld(slot, v[0], v[1], v[2], scale);
    } else {
        // The mount's offsets are in the model's axes already.
        RotateToWorld(slot, mount.side, mount.up, mount.forward);
        offset = WorldOffset;
    }
    const WorldVec muzzle = Add(object->position, offset);

    // Range and line of fire.
    if (!GetObjectPosition(target, object->flightGroup)) return;
    const WorldVec targetPos = ObjectPos;
    const WorldVec d = Sub(targetPos, muzzle);
    // Targets beyond approximate distance 0x20000 are not engaged.
    if (static_cast<uint32_t>(ApproxDistance(d.x, d.y, d.z)) > kTurretRange) return;
    // The turret itself is left out of the test: a muzzle vertex lies on its
    // surface, where every line of fire would touch it.
    SweepA.previous = muzzle;
    // This overwrites SweepA, which any caller using the sweep registers must allow for.
    SweepA.current = targetPos;
    uint8_t& turretStrength = craft->componentStrength[mount.component];
    const uint8_t strength = turretStrength;
    // Zeroing the turret's strength makes ModelSweptTest skip it. The value is restored straight
    // after, before anything else reads it.
    turretStrength = 0;
    // The craft is tested against its own hull: any other intact component between muzzle and
    // target blocks the shot.
    const uint16_t blocked = ModelSweptTest(slot, slot);
    turretStrength = strength;
    if (blocked != 0) return;

    // The aim.
    const bool ion = weapon.ammunition != 0;
    int32_t lead = 0;
    if (const ObjectSlot* t = GetObjectSlot(target); t != nullptr) {
        const VectorAngles toTarget = VectorToAngles(d.x, d.y, d.z);
        // Ion bolts use shift 15, which gives half the lead of shift 14.
        lead = LeadFrames(toTarget.distance, t->speed, ion ? 15 : 14);
        // The lead is scaled by the crew's skill fraction, so a skill of 0x8000 about halves it.
        lead = FracMul16(static_cast<uint16_t>(lead), craft->skillFraction);
    }
    const WorldVec aim = Sub(AimPoint(target, targetPos, lead), muzzle);
    const VectorAngles angles = VectorToAngles(aim.x, aim.y, aim.z);
    LaunchBolt(TurretBoltType(*type, m, ion, object->iff), muzzle, angles, slot, object->objectType, object->iff,
               object->flightGroup, kTurretLifetimeFactor, target);
}

// ------------------------------------------------------------------ static objects

namespace {

constexpr uint32_t kStaticReach = 0x20000;
constexpr uint16_t kSmallStaticRadius = 1400;
constexpr uint8_t kArmouredClass = 10;
constexpr uint8_t kIonGunType = 76;
constexpr uint8_t kReturnFireType = 77;
constexpr uint8_t kStaticFireRestart = 236;
constexpr uint32_t kStaticFireRange = 0xFFFF;
// Targets slower than 188 count as slow for accuracy.
constexpr uint16_t kSlowTarget = 188;

// Static coordinates are stored in steps of 256 world units.
WorldVec StaticPosition(const StaticObject& s) { return {int32_t{s.x} * 256, int32_t{s.y} * 256, int32_t{s.z} * 256}; }

// A point relative to a static object, in its model frame (the transpose of
// its orientation), doubled.
void ToStaticModel(const int32_t d[3], int32_t out[3]) {
    // ObjectAxes must already hold the object's matrix; CollideWithStaticObject builds it just
    // before calling this.
    const Unit15* f = &ObjectAxes.stored[0];
    const Unit15* s = &ObjectAxes.stored[3];
    const Unit15* u = &ObjectAxes.stored[6];
    const int32_t fs[3] = {f[0], f[1], f[2]};
    const int32_t ss[3] = {s[0], s[1], s[2]};
    const int32_t us[3] = {u[0], u[1], u[2]};
    out[0] = Wrap32(int64_t{ClampedProduct(d, ss)} * 2);
    out[1] = Wrap32(-int64_t{ClampedProduct(d, fs)} * 2);
    out[2] = Wrap32(int64_t{ClampedProduct(d, us)} * 2);
}

bool OutsideMeshBox(const uint8_t* mesh, const int32_t a[3], const int32_t b[3]) {
    const uint8_t* box = mesh + PolygonMeshLayout(mesh).box;
    for (int i = 0; i < 3; ++i) {
        const int32_t low = ShapeI16(box + 2 * i);
        // A mesh box holds three 16-bit minimums followed by three maximums.
        const int32_t high = ShapeI16(box + 6 + 2 * i);
        if ((a[i] < low && b[i] < low) || (a[i] > high && b[i] > high)) return true;
    }
    return false;
}

// A shot or warhead in a projectile slot becomes an explosion where it is.
void ShotBecomesExplosion(uint16_t shot, uint8_t kind) {
    // The slot stays where the shot was, but its motion, age and turn are cleared so the blast
    // stands still.
    ObjectSlot& e = ObjectTable[shot];
    e.objectType = kind;
    e.slotClass = 13;
    e.status = 5;
    e.animationCursor = 2;
    e.explosionSizeStep = 0;
    e.speed = 0;
    e.age = 0;
    e.lifetime = 0;
    e.heading = 0;
    e.pitch = 0;
    e.roll = 0;
    e.spin = 0;
    e.forwardStale = 1;
    e.orientStale = 1;
    // Bolt and ion blasts play sound 25; every other kind plays one of four impact sounds at
    // random.
    if (kind == kBoltBlast || kind == kIonBlast) {
        PlayObjectSound(kBoltHitSound, shot);
    } else {
        const uint16_t r = GetRandom();
        PlayObjectSound(static_cast<uint8_t>(kFirstImpactSound + (r & 3)), shot);
    }
}

// The order's target search: its primary selection, else its secondary.
uint16_t StaticTarget(const StaticObject& s, uint16_t n) {
    const FlightGroup* group = GetFlightGroup(s.flightGroup);
    if (group == nullptr) return NoObject;
    const FlightGroupOrder& o = group->orders[0];
    // The search is measured from the emplacement, and ion guns search in disable mode.
    AiContext.searchPoint = StaticPosition(StaticObjects[n]);
    AiContext.disableMode = s.objectType == kIonGunType ? 1 : 0;
    return SearchOrderSelections(NearestToMount, o);
}

// A random 0..0x3FF with a random sign.
int32_t ThrowOff() {
    const uint16_t r = GetRandom();
    const uint16_t sign = GetRandom();
    const int32_t v = r & 0x3FF;
    // The result is 0..1023 in size with either sign; 0 is possible.
    return (sign & 1) != 0 ? -v : v;
}

}  // namespace

// Returns 0 for no contact. A small object's box test answers 0 or 0xFFFF, and a large object's
// face test answers 1; on a contact, ContactOffset is set.
uint16_t CollideWithStaticObject(uint16_t slot, uint16_t n) {
    const ObjectSlot* object = GetObjectSlot(slot);
    const StaticObject* s = GetStaticObject(n);
    if (object == nullptr || s == nullptr || s->objectType == 0) return 0;
    // A craft answers for itself; a shot for its launcher.
    const uint16_t owner = GetProjectileInfo(slot) != nullptr ? object->ownerSlot : slot;
    const uint16_t id = static_cast<uint16_t>(StaticIdBase + n);
    // Only owners with an id below this object's id are tested, so a static object's own shots
    // (owner StaticIdBase + n) never strike it.
    if (owner >= id) return 0;
    // Objects of slot classes 11 and 14 never collide.
    if (s->slotClass == 11 || s->slotClass == 14) return 0;
    // A computer craft, or its shot, collides only with the static object it is targeting; the
    // player collides with all of them.
    if (const CraftState* craft = GetCraftState(owner); craft != nullptr && !IsPlayerSlot(owner) && craft->targetId != id)
        return 0;

    const WorldVec at = StaticPosition(*s);
    // If either end of the frame's movement is beyond approximate distance 0x20000, there is no
    // test.
    for (const WorldVec& p : {SweepA.current, SweepA.previous}) {
        const WorldVec d = Sub(p, at);
        if (static_cast<uint32_t>(ApproxDistance(d.x, d.y, d.z)) > kStaticReach) return 0;
    }
    const ObjectTypeRow* row = GetObjectType(s->objectType);
    const uint16_t r = row != nullptr ? row->radius : 0;
    if (r <= kSmallStaticRadius) {
        SweepB.previous = at;
        SweepB.current = at;
        // A small object is a box at rest with half-size 3/8 of its radius. For example, radius
        // 1200 gives 150 + 300 = 450.
        return SweptBoxTest(r / 8 + r / 4);
    }
    if (!SelectShape(s->objectType)) return 0;
    const uint8_t* part = ShapePartRecord(CurrentShape.address, 0);
    const uint8_t* mesh = part != nullptr ? FirstMesh(part) : nullptr;
    if (mesh == nullptr || !IsPolygonMesh(mesh[0])) return 0;
    // The matrix is built from the object's byte angles, each a 256th of a turn, and lands in
    // ObjectAxes for ToStaticModel.
    MatrixFromHeadingPitch(static_cast<Angle16>(s->pitch << 8), static_cast<Angle16>(s->heading << 8), nullptr);
    ApplyRoll(static_cast<Angle16>(s->roll << 8), 0, nullptr);
    const WorldVec dc = Sub(SweepA.current, at);
    const WorldVec dp = Sub(SweepA.previous, at);
    const int32_t vc[3] = {dc.x, dc.y, dc.z};
    const int32_t vp[3] = {dp.x, dp.y, dp.z};
    int32_t start[3];
    int32_t end[3];
    ToStaticModel(vc, start);
    // As in ModelSweptTest, end is the previous position, so t runs from it.
    ToStaticModel(vp, end);
    if (OutsideMeshBox(mesh, start, end)) return 0;
    const uint32_t t = SegmentHitsFaces(mesh, start, end, 0);
    if (t == 0) return 0;
    ContactOffset = {Wrap32((int64_t{t} * (int64_t{SweepA.current.x} - SweepA.previous.x)) >> 15),
                     Wrap32((int64_t{t} * (int64_t{SweepA.current.y} - SweepA.previous.y)) >> 15),
                     Wrap32((int64_t{t} * (int64_t{SweepA.current.z} - SweepA.previous.z)) >> 15)};
    return 1;
}

void ProjectileHitsStaticObject(uint16_t projectile, uint16_t n) {
    ObjectSlot* shot = GetObjectSlot(projectile);
    StaticObject* s = GetStaticObject(n);
    if (shot == nullptr || s == nullptr) return;
    const uint8_t type = shot->objectType;
    // Class-10 objects are never damaged and only choose the blast by weapon. Ion shots disable
    // other objects; anything else destroys them.
    const bool ion = IsIonWeapon(type);
    const uint16_t id = static_cast<uint16_t>(StaticIdBase + n);
    uint8_t kind = kImpactBlast;
    if (s->slotClass == kArmouredClass) {
        kind = ion ? kIonBlast : kBoltBlast;
    } else if (ion) {
        // An object is disabled, and counted, once.
        if (s->strength != 0) CountFlightGroupEvent(id, s->flightGroup, EventDisabled);
        s->strength = 0;
        kind = kIonBlast;
    } else {
        CountFlightGroupEvent(id, s->flightGroup, EventDestroyed);
        // Return fire is started before the type is cleared, while the object still counts as
        // present.
        if (s->objectType == kReturnFireType) FireFromStaticObject(n, shot->ownerSlot);
        // A type of 0 removes the object from collision, firing and drawing.
        s->objectType = 0;
        RecordKill(shot->ownerSlot, NoObject);
        // The shot moves to the object's centre so that the blast appears there.
        shot->position = StaticPosition(*s);
        shot->previous = shot->position;
    }
    // Any warhead leaves an impact blast, whatever was struck.
    if (WeaponWarheadKind(type) != 0) kind = kImpactBlast;
    ShotBecomesExplosion(projectile, kind);
}

void UpdateStaticObjectFire(uint16_t n) {
    StaticObject* s = GetStaticObject(n);
    // Destroyed objects (type 0) and disabled ones (strength 0) do not fire.
    if (s == nullptr || s->objectType == 0 || s->strength == 0) return;
    const uint16_t step = FrameTicks / 2;
    // The countdown falls by half the frame's ticks and restarts at 236. For example, at 8 ticks a
    // frame it removes 4 and fires every 59 frames.
    if (s->fireControl > step) {
        s->fireControl = static_cast<uint8_t>(s->fireControl - step);
        return;
    }
    s->fireControl = kStaticFireRestart;

    const uint16_t target = StaticTarget(*s, n);
    if (target == NoObject || !GetObjectPosition(target, s->flightGroup)) return;
    const WorldVec at = StaticPosition(*s);
    const WorldVec targetPos = ObjectPos;
    const WorldVec d = Sub(targetPos, at);
    const uint32_t distance = static_cast<uint32_t>(ApproxDistance(d.x, d.y, d.z));
    if (distance > kStaticFireRange) return;

    const ObjectSlot* t = GetObjectSlot(target);
    int32_t lead = 0;
    if (t != nullptr) {
        const VectorAngles toTarget = VectorToAngles(d.x, d.y, d.z);
        lead = LeadFrames(toTarget.distance, t->speed, s->objectType == kIonGunType ? 15 : 14);
    }
    const WorldVec aim = Sub(AimPoint(target, targetPos, lead), at);
    VectorAngles angles = VectorToAngles(aim.x, aim.y, aim.z);

    // The muzzle: the side of the emplacement the shot leaves by.
    const int32_t h = s->objectType <= kIonGunType ? 150 : 170;
    WorldVec muzzle = at;
    if (angles.pitch < 0x2000) {
        muzzle.z += h;
    } else if (angles.pitch > 0x6000) {
        // Types above 76 hold fire when the aim points steeply down.
        if (s->objectType > kIonGunType) return;
        muzzle.z -= h;
    } else if (angles.heading < 0x2000 || angles.heading > 0xE000) {
        muzzle.y += h;
    } else if (angles.heading < 0x6000) {
        muzzle.x += h;
    } else if (angles.heading < 0xA000) {
        muzzle.y -= h;
    } else {
        muzzle.x -= h;
    }

    // Accuracy: nearer and slower targets are hit more often.
    const uint16_t speed = t != nullptr ? t->speed : 0;
    // Static and slow targets keep full weight. Faster targets lose 128 for each unit of speed
    // above 188; for example, speed 300 gives 0xFFFF - 0x3800 = 0xC7FF.
    const Frac16 f = t == nullptr || speed < kSlowTarget
                         ? Frac16{0xFFFF}
                         : static_cast<Frac16>(std::max<int32_t>(0xFFFF - (int32_t{speed} - kSlowTarget) * 128, 0));
    // The hit chance falls with distance. For example, at distance 0x8000 against a slow target p
    // is about 0x7FFF, so about half the shots are thrown off.
    const uint16_t p = FracMul16(static_cast<uint16_t>(0xFFFF - std::min<uint32_t>(distance, 0xFFFF)), f);
    const uint16_t r = GetRandom();
    if (r > p) {
        angles.heading = Wrap16(angles.heading + ThrowOff());
        // Throw-off moves heading and pitch by up to 1023 each, and pitch is kept within
        // 0..0x7FFF.
        angles.pitch = static_cast<Angle16>(std::clamp<int32_t>(angles.pitch + ThrowOff(), 0, 0x7FFF));
    }

    const FlightGroup* group = GetFlightGroup(s->flightGroup);
    const uint8_t iff = group != nullptr ? group->iff : 0;
    // Ion guns always fire type 142; other emplacements pick 140 for iff 1 or 4 and 138 otherwise.
    const uint8_t bolt = s->objectType == kIonGunType ? 142 : (iff == 1 || iff == 4) ? 140 : 138;
    // The owner is the static id with owner type 0, and lifetime uses the 236 factor.
    LaunchBolt(bolt, muzzle, angles, static_cast<uint16_t>(StaticIdBase + n), 0, iff, s->flightGroup, kTicksPerSecond,
               target);
}

void DrawStaticObject(uint16_t n) {
    const StaticObject* s = GetStaticObject(n);
    if (s == nullptr || s->objectType == 0) return;
    const uint16_t id = static_cast<uint16_t>(StaticIdBase + n);
    CurrentObjectId = id;
    const int32_t* o = ObjectWorldOffset;
    // The position relative to the camera comes from ObjectWorldOffset, which must already be set
    // for this object.
    ObjectViewPos[0] = CameraSpaceX(o[0], o[1], o[2]);
    ObjectViewPos[1] = CameraSpaceY(o[0], o[1], o[2]);
    ObjectViewPos[2] = CameraSpaceZ(o[0], o[1], o[2]);
    const ObjectTypeRow* row = GetObjectType(s->objectType);
    if (row == nullptr) return;
    if (row->animation == nullptr) {
        // An object without animation is drawn only while its cursor is 0.
        if (s->animationCursor == 0) DrawObject(id);
        return;
    }
    if (s->animationCursor >= AnimationLength(s->objectType)) return;
    const uint16_t word = row->animation[s->animationCursor];
    // Words from 0xFF00 up draw nothing, words from 0x8000 up are sprite frames at scale 256, and
    // lower words name a part of the shape.
    if (word >= 0xFF00) return;
    if (word >= 0x8000) {
        QueueFrameSprite(id, word, 256);
        return;
    }
    // A model frame: part `word` of the shape.
    if (!SelectShape(s->objectType) || word >= CurrentPartCount()) return;
    const uint8_t* part = ShapePartRecord(CurrentShape.address, word);
    CurrentPartNumber = word;
    // The part's level of detail is chosen by its depth in camera space.
    DrawMesh(SelectPartLod(part, ObjectViewPos[2]), ObjectViewPos[0], ObjectViewPos[1], ObjectViewPos[2]);
}
