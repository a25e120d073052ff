#include "game/sim/component.h"

#include <algorithm>

#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/trig.h"
#include "game/sim/collide.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "lib/platform/notyet.h"

uint8_t GetCraftTypeIndex(uint16_t objectType) {
    const ObjectTypeRow* row = GetObjectType(objectType);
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
constexpr int kMostLodEntries = 64;

// Part record fields of the collision test.
constexpr size_t kPartBoxMin = 24;
constexpr size_t kPartBoxMax = 30;

// The mesh a part is tested with: the first polygon mesh of its level-of-
// detail list with few enough faces, else the list's last entry.
const uint8_t* CollisionMesh(const uint8_t* part, uint8_t objectType) {
    const uint8_t* entry = part + ShapeU16(part + shape_part::kLodList);
    const uint8_t limit = objectType == kFineCollisionType ? kFineFaces : kCoarseFaces;
    for (int k = 0; k < kMostLodEntries; ++k, entry += kLodEntrySize) {
        const uint8_t* mesh = entry + ShapeU16(entry + 4);
        if (objectType == kFirstMeshType || ShapeI32(entry) == kLodLastDepth) return mesh;
        if (IsPolygonMesh(mesh[0]) && mesh[4] < limit) return mesh;
    }
    return nullptr;
}

// A world offset into b's model frame: x side, y rear, z up, in model units.
void ToModel(const ObjectSlot& b, int8_t scale, const WorldVec& point, int32_t out[3]) {
    const int64_t d[3] = {int64_t{point.x} - b.position.x, int64_t{point.y} - b.position.y,
                          int64_t{point.z} - b.position.z};
    const Unit15* f = &b.orient[0];
    const Unit15* s = &b.orient[3];
    const Unit15* u = &b.orient[6];
    int64_t m[3] = {(s[0] * d[0] + s[1] * d[1] + s[2] * d[2]) >> 15, -((f[0] * d[0] + f[1] * d[1] + f[2] * d[2]) >> 15),
                    (u[0] * d[0] + u[1] * d[1] + u[2] * d[2]) >> 15};
    for (int i = 0; i < 3; ++i) {
        const int64_t v = scale >= 1 ? m[i] >> (scale - 1) : m[i] * 2;
        out[i] = static_cast<int32_t>(std::clamp<int64_t>(v, -0x3FFFFFFF, 0x3FFFFFFF));
    }
}

// A segment end turned about the model's up axis.
void TurnAboutUp(int32_t p[3], Angle16 angle) {
    const int64_t c = Cosine(angle);
    const int64_t s = Sine(angle);
    const int64_t x = p[0];
    const int64_t y = p[1];
    p[0] = static_cast<int32_t>((x * c - y * s) >> 15);
    p[1] = static_cast<int32_t>((x * s + y * c) >> 15);
}

bool OutsideBox(const uint8_t* part, const int32_t a[3], const int32_t b[3]) {
    for (int i = 0; i < 3; ++i) {
        const int32_t low = ShapeI16(part + kPartBoxMin + 2 * i);
        const int32_t high = ShapeI16(part + kPartBoxMax + 2 * i);
        if ((a[i] < low && b[i] < low) || (a[i] > high && b[i] > high)) return true;
    }
    return false;
}

}  // namespace

uint16_t ModelSweptTest(uint16_t a, uint16_t b) {
    ObjectSlot* target = GetObjectSlot(b);
    const CraftState* craft = GetCraftState(b);
    if (target == nullptr || craft == nullptr || !SelectShape(target->objectType)) return 0;
    RefreshSlotOrientation(*target);
    uint8_t* shape = CurrentShape.address;
    const int8_t scale = CurrentScaleShift();
    const uint16_t count = std::min<uint16_t>(CurrentPartCount(), CraftComponentCount);
    int32_t start[3];
    int32_t end[3];
    ToModel(*target, scale, SweepA.current, start);
    ToModel(*target, scale, SweepA.previous, end);
    const bool training = TrainingFlight != 0;

    uint32_t best = 0;
    uint16_t struck = 0;
    for (uint16_t c = 0; c < count; ++c) {
        if (craft->componentStrength[c] == 0) continue;
        const uint8_t* part = ShapePartRecord(shape, c);
        const uint8_t turn = craft->componentTurn[c];
        int32_t from[3] = {start[0], start[1], start[2]};
        int32_t to[3] = {end[0], end[1], end[2]};
        if (training && turn != 0) {
            const Angle16 angle = Wrap16(-int32_t{turn} * 256);
            TurnAboutUp(from, angle);
            TurnAboutUp(to, angle);
        } else if (!training && turn != 0 && IsPlayerSlot(a)) {
            continue;
        }
        if (OutsideBox(part, from, to)) continue;
        const bool gateFrame = training && target->objectType == kGateType && ShapeU16(part) == kGateFrameKind;
        const uint32_t hit = SegmentHitsFaces(CollisionMesh(part, target->objectType), from, to, gateFrame ? 1 : 0);
        if (hit == 0 || (best != 0 && hit >= best)) continue;
        best = hit;
        struck = static_cast<uint16_t>(c + 1);
        if (gateFrame) break;
    }
    if (struck == 0) return 0;
    const int64_t t = best;
    ContactOffset = {Wrap32((t * (int64_t{SweepA.current.x} - SweepA.previous.x)) >> 15),
                     Wrap32((t * (int64_t{SweepA.current.y} - SweepA.previous.y)) >> 15),
                     Wrap32((t * (int64_t{SweepA.current.z} - SweepA.previous.z)) >> 15)};
    return struck;
}

// ------------------------------------------------------------------ not built yet

int32_t DamageComponent(uint16_t slot, uint16_t component, int32_t damage) {
    NOT_YET_BUILT();
    (void)slot;
    (void)component;
    return damage;
}

void FireCapitalTurrets(uint16_t slot, uint8_t m, uint16_t target) {
    NOT_YET_BUILT();
    (void)slot;
    (void)m;
    (void)target;
}

uint16_t CollideWithStaticObject(uint16_t slot, uint16_t n) {
    NOT_YET_BUILT();
    (void)slot;
    (void)n;
    return 0;
}

void ProjectileHitsStaticObject(uint16_t projectile, uint16_t n) {
    NOT_YET_BUILT();
    (void)projectile;
    (void)n;
}

void UpdateStaticObjectFire(uint16_t n) {
    NOT_YET_BUILT();
    (void)n;
}

void DrawStaticObject(uint16_t n) {
    NOT_YET_BUILT();
    (void)n;
}
