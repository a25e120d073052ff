/*
 * Detects collisions once per frame between the player, large craft, projectiles and static
 * objects. It answers them with damage, bounces, explosions, course restarts, inspection and the
 * docking prompt. Every pair test first loads SweepA and SweepB with a previous and a current
 * position, then calls TestSweptCollision. That test rejects by distance and reach, then runs
 * either a model test for big craft or a swept box test for the first 256th of the frame at which
 * B lies within a cube around A. SweepDistance, ContactOffset and PredictionMode carry results and
 * flags between the tests and their callers. PredictShotHit and PredictPathCollision reuse the
 * tests on paths projected seconds ahead.
 */
#include "game/sim/collide.h"

#include <algorithm>

#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/msgbuild.h"
#include "game/flight/options.h"
#include "game/flight/controls.h"
#include "game/flight/targetview.h"
#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/render/trig.h"
#include "game/sim/ai.h"
#include "game/sim/arrival.h"
#include "game/sim/component.h"
#include "game/sim/damage.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/motion.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"

// The two moving things of the current test, each as its previous and current position.
// TestSweptCollision, SweptBoxTest and the model and static tests read them, so callers fill both
// before each test.
SweepPoints SweepA;
SweepPoints SweepB;
// The distance of the last pair TestSweptCollision measured, or SweepReach when it rejected them
// as too far apart. PlayerPhase overwrites it with its own distance before Inspect reads it.
int32_t SweepDistance = 0;
// A's movement up to the entry moment of the last box hit.
WorldVec ContactOffset;
// Set only around PredictShotHit's test, where a target of speed 40 or more gets the box test
// instead of the model test. The flag is cleared inside that branch or after the call.
uint8_t PredictionMode = 0;

// Puts the shared sweep state back as it is at program start.
void ResetCollideState() {
    SweepA = {};
    SweepB = {};
    SweepDistance = 0;
    ContactOffset = {};
    PredictionMode = 0;
}

namespace {

// A length past this already exceeds every reach the tests compare with;
// capping keeps ApproxLength inside 32 bits.
constexpr int64_t kLengthCap = 0x10000000;
constexpr int32_t kFlatPlane = 9;  // plane distances within +-9 count as 0
constexpr int64_t kFarFromFace = 0x10000000;
constexpr uint16_t kPredictionSlowSpeed = 40;

// AI states and maneuvers the scan treats apart.
constexpr uint8_t kHandOverCargoState = 28;
constexpr uint8_t kDockingManeuver = 18;
constexpr uint8_t kCarryManeuver = 21;
constexpr uint8_t kLaunchManeuver = 30;
constexpr uint8_t kWaitingStates[3] = {49, 50, 52};
constexpr uint8_t kWingmanWaitingState = 48;

// The docking prompt.
constexpr uint16_t kDockingPromptMessage = 73;
constexpr uint16_t kWarningTimer = 9;
constexpr uint16_t kDockingPromptTicks = 1888;
constexpr int32_t kDockingReach = 0x2000;
constexpr int32_t kFreighterDockingReach = 0x4000;
constexpr uint8_t kDockingPromptMinutes = 2;

// The bounce.
constexpr uint16_t kBumpMessage = 203;
constexpr uint8_t kBumpSoundA = 28;
constexpr uint8_t kBumpSoundB = 29;
// At or below this squared distance, the bounce uses a fixed impulse of (0, 100) instead of one
// along the offset.
constexpr int64_t kNearBounce = 50;
constexpr int32_t kBounceFactor = 1000;

// The inspection.
constexpr uint16_t kInspectedMessage = 171;
constexpr uint16_t kInspectedShownId = 0xFFFD;

// Explosion kinds of shots that meet.
constexpr uint8_t kImpactBlast = 129;
constexpr uint8_t kBoltBlast = 131;
constexpr uint8_t kIonBlast = 132;

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

int32_t TypeRadiusOf(uint8_t objectType) {
    const ObjectTypeRow* row = GetObjectType(objectType);
    return row != nullptr ? row->radius : 0;
}

int32_t Capped(int64_t v) { return static_cast<int32_t>(std::min(Abs64(v), kLengthCap)); }

int64_t Axis(const WorldVec& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

void SetSweep(SweepPoints& sweep, const ObjectSlot& object) {
    sweep.current = object.position;
    sweep.previous = object.previous;
}

int64_t Movement(const SweepPoints& sweep, int i) { return Axis(sweep.current, i) - Axis(sweep.previous, i); }

// The point `frames` frames of straight flight ahead of a slot.
WorldVec FlightAhead(ObjectSlot& object, uint16_t speed, int64_t frames) {
    RefreshSlotOrientation(object);
    // The speed is clamped to 0x7FFF for PerSecondToPerFrame. Each axis then moves step times the
    // Q15 forward component per frame: step 10 with forward x 16384 gives 5 per frame, or 450 over
    // 90 frames.
    const int64_t step = PerSecondToPerFrame(static_cast<int16_t>(std::min<uint16_t>(speed, 0x7FFF)), FrameRate);
    WorldVec out;
    int32_t* axes[3] = {&out.x, &out.y, &out.z};
    for (int i = 0; i < 3; ++i) {
        const int64_t perFrame = step * object.forward[i] >> 15;
        *axes[i] = Wrap32(Axis(object.position, i) + frames * perFrame);
    }
    return out;
}

// One axis of the box test: the steps (of 256) at which B enters and leaves
// the slab |offset| <= r; false when it is never inside during the frame.
bool AxisInterval(int64_t s, int64_t m, int64_t r, int64_t& entry, int64_t& exit) {
    // s is B's offset from A at the frame's start and m is its change over the frame; times are in
    // 256ths of the frame. Example: s = 300, m = -400, r = 100 give entry (100-300)*256/-400 = 128
    // and exit (-100-300)*256/-400 = 256. The caller cuts an exit past 255.
    const int64_t end = s + m;
    if (Abs64(s) <= r) {
        entry = 0;
        exit = 255;
        // Starting inside, B leaves the slab only if its end lies past the edge it moves toward.
        if (m > 0 && end > r) exit = (r - s) * 256 / m;
        if (m < 0 && end < -r) exit = (-r - s) * 256 / m;
        return true;
    }
    if (m == 0) return false;
    if (s > r) {
        // Still outside on the same side at the end means never inside, since the offset moves in
        // a straight line.
        if (end > r) return false;
        entry = (r - s) * 256 / m;
        exit = (-r - s) * 256 / m;
    } else {
        if (end < -r) return false;
        entry = (-r - s) * 256 / m;
        exit = (r - s) * 256 / m;
    }
    return true;
}

// A vertex of a polygon mesh, back-references followed while the mesh has
// not been resolved by its first drawing.
void MeshVertex(const uint8_t* mesh, const MeshLayout& layout, uint8_t index, int64_t out[3]) {
    // A word with high byte 0x7F and a low byte of 2n, for n from 1 up to the index, is a
    // back-reference to the same component of vertex index - n. Each step lowers the index, so
    // every chain ends.
    const bool unresolved = mesh[1] != 0;
    for (int c = 0; c < 3; ++c) {
        uint8_t i = index;
        const uint8_t* word = mesh + layout.vertices + 6 * size_t{i} + 2 * c;
        while (unresolved && word[1] == 0x7F && (word[0] >> 1) != 0 && (word[0] >> 1) <= i) {
            i = static_cast<uint8_t>(i - (word[0] >> 1));
            word = mesh + layout.vertices + 6 * size_t{i} + 2 * c;
        }
        out[c] = ShapeI16(word);
    }
}

// The plane distance of a point from a face: the sum of the normal's
// products, each shifted right by 15; within +-9 it is 0.
int64_t PlaneDistance(const int16_t normal[3], const int64_t on[3], const int32_t point[3]) {
    int64_t d = 0;
    // Each product is shifted before the sum, so a Q15 normal yields a distance in world units.
    for (int i = 0; i < 3; ++i) d += (int64_t{normal[i]} * (point[i] - on[i])) >> 15;
    return Abs64(d) <= kFlatPlane ? 0 : d;
}

// Whether a point of a face's plane lies inside the face, seen along the
// normal's largest axis.
bool InsideFace(const uint8_t* mesh, const MeshLayout& layout, const uint8_t* definition, const int16_t normal[3],
                const int64_t point[3]) {
    int big = 0;
    // Ties go to the later axis.
    for (int i = 1; i < 3; ++i)
        if (std::abs(int32_t{normal[i]}) >= std::abs(int32_t{normal[big]})) big = i;
    // u and v are the two axes other than big, so the face is projected onto the plane where its
    // area is largest.
    const int u = big == 0 ? 1 : 0;
    const int v = big == 2 ? 1 : 2;
    const uint8_t n = definition[0] & kFaceCornerMask;
    uint8_t side = 0;
    for (uint8_t e = 0; e < n; ++e) {
        int64_t from[3];
        int64_t to[3];
        MeshVertex(mesh, layout, definition[1 + 2 * e], from);
        // Edge e runs from corner byte 1+2e to 1+2(e+1), so the last edge reads the entry after
        // the n-th corner.
        MeshVertex(mesh, layout, definition[1 + 2 * (e + 1)], to);
        const int64_t pu = point[u] - from[u];
        const int64_t pv = point[v] - from[v];
        // Offsets past kFarFromFace count as outside, which keeps the 32-bit casts below exact.
        if (Abs64(pu) > kFarFromFace || Abs64(pv) > kFarFromFace) return false;
        const uint8_t s = IsCrossNonNegative(static_cast<int32_t>(pv), static_cast<int32_t>(to[u] - from[u]),
                                             static_cast<int32_t>(pu), static_cast<int32_t>(to[v] - from[v]));
        // The point is inside when every edge's cross sign matches the first edge's, whichever way
        // the corners wind. A point on an edge gives a cross of 0 and counts on the non-negative
        // side.
        if (e == 0) side = s;
        if (s != side) return false;
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------------ swept tests

uint8_t IsCrossNonNegative(int32_t a, int32_t b, int32_t c, int32_t d) {
    // 1 when c*d - a*b is at least 0; the sum is computed in 64 bits, so products of 32-bit inputs
    // cannot overflow.
    return int64_t{c} * d - int64_t{a} * b >= 0 ? 1 : 0;
}

uint16_t SweptBoxTest(int32_t r) {
    int64_t entry = 0;
    int64_t exit = 255;
    for (int i = 0; i < 3; ++i) {
        // Per axis, finds the interval in which B's offset from A lies within r; the hit is the
        // overlap of all three intervals.
        const int64_t s = Axis(SweepB.previous, i) - Axis(SweepA.previous, i);
        const int64_t m = Movement(SweepB, i) - Movement(SweepA, i);
        int64_t in = 0;
        int64_t out = 0;
        if (!AxisInterval(s, m, r, in, out)) return 0;
        entry = std::max(entry, in);
        exit = std::min(exit, out);
    }
    // An entry of 256, touching only as the frame ends, counts as no hit.
    if (entry > exit || entry > 255) return 0;
    // entry*128 >> 15 is entry/256 of A's movement; for example, entry 128 and a movement of 1000
    // give an offset of 500.
    ContactOffset = {Wrap32((entry * 128 * Movement(SweepA, 0)) >> 15), Wrap32((entry * 128 * Movement(SweepA, 1)) >> 15),
                     Wrap32((entry * 128 * Movement(SweepA, 2)) >> 15)};
    return 0xFFFF;
}

uint32_t SegmentHitsFaces(const uint8_t* mesh, const int32_t start[3], const int32_t end[3], uint8_t firstHitOnly) {
    if (mesh == nullptr || !IsPolygonMesh(mesh[0])) return 0;
    const MeshLayout layout = PolygonMeshLayout(mesh);
    const uint8_t* box = mesh + layout.box;
    for (int i = 0; i < 3; ++i) {
        const int32_t low = ShapeI16(box + 2 * i);
        const int32_t high = ShapeI16(box + 6 + 2 * i);
        // Quick rejection when both ends lie below, or both above, the mesh's box on any axis.
        if ((start[i] < low && end[i] < low) || (start[i] > high && end[i] > high)) return 0;
    }
    uint32_t best = 0;
    for (uint8_t f = 0; f < layout.faceCount; ++f) {
        const uint8_t* definition = FaceDefinition(mesh, layout, f);
        if ((definition[0] & kFaceCornerMask) < 3) continue;
        const uint8_t* record = mesh + layout.faces + kFaceRecordSize * f;
        const int16_t normal[3] = {ShapeI16(record), ShapeI16(record + 2), ShapeI16(record + 4)};
        int64_t on[3];
        MeshVertex(mesh, layout, definition[1], on);
        // p and q are the signed plane distances of the two ends. Equal nonzero signs mean the
        // segment does not cross this face's plane.
        const int64_t p = PlaneDistance(normal, on, start);
        const int64_t q = PlaneDistance(normal, on, end);
        if (p != 0 && q != 0 && (p > 0) == (q > 0)) continue;
        int64_t t = 0;
        // t is the crossing's place from end toward start in Q15: 32767 when start lies on the
        // plane and 0 when end does. Example: p = 300 and q = -100 give t = 32767*100/400 = 8191,
        // a quarter of the way from end.
        if (p == 0) {
            t = 32767;
        } else if (q != 0) {
            t = 32767 * Abs64(q) / Abs64(p - q);
        }
        int64_t point[3];
        for (int i = 0; i < 3; ++i) point[i] = end[i] + ((t * (int64_t{start[i]} - end[i])) >> 15);
        if (!InsideFace(mesh, layout, definition, normal, point)) continue;
        // OR-ing in 1 keeps a hit at t = 0 nonzero, so 0 still means no hit. The smallest value,
        // the crossing nearest end, wins, except in a training flight with firstHitOnly set, which
        // returns the first hit found.
        const uint32_t hit = static_cast<uint32_t>(t) | 1;
        if (firstHitOnly != 0 && TrainingFlight != 0) return hit;
        if (best == 0 || hit < best) best = hit;
    }
    return best;
}

uint16_t TestSweptCollision(uint16_t a, uint16_t b) {
    const ObjectSlot* target = GetObjectSlot(b);
    if (target == nullptr) return 0;
    int64_t d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = Abs64(Axis(SweepB.current, i) - Axis(SweepA.current, i));
        // An axis beyond SweepReach rejects the pair before ApproxLength is called.
        if (d[i] > SweepReach) {
            SweepDistance = SweepReach;
            return 0;
        }
    }
    const int32_t distance = ApproxLength(static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]), static_cast<int32_t>(d[2]));
    if (distance > SweepReach) {
        SweepDistance = SweepReach;
        return 0;
    }
    SweepDistance = distance;
    const ObjectTypeRow* row = GetObjectType(target->objectType);
    int32_t r0 = row != nullptr ? row->radius : 0;
    // Slot classes 6 and 7 count with half their type's radius.
    if (target->slotClass == 6 || target->slotClass == 7) r0 /= 2;
    int32_t reach[3];
    // reach is the most the gap can close this frame plus the radius. If its length is below the
    // distance, no contact is possible.
    for (int i = 0; i < 3; ++i) reach[i] = Capped(Abs64(Movement(SweepA, i)) + Abs64(Movement(SweepB, i)) + r0);
    if (ApproxLength(reach[0], reach[1], reach[2]) < distance) return 0;
    // Big targets in craft slots get the model test, except that PredictionMode sends fast ones to
    // the box test.
    if (r0 > LargeObjectRadius) {
        bool model = b < CraftSlotCount;
        if (PredictionMode != 0) {
            PredictionMode = 0;
            if (target->speed >= kPredictionSlowSpeed) model = false;
        }
        if (model) return ModelSweptTest(a, b);
    }
    // The box half-side is 3/8 of the radius: a radius of 800 gives 100 + 200 = 300.
    return SweptBoxTest(r0 / 8 + r0 / 4);
}

uint16_t PredictShotHit(uint16_t shooter, uint16_t target, uint16_t mount) {
    ObjectSlot* from = GetObjectSlot(shooter);
    const CraftState* craft = GetCraftState(shooter);
    const CraftTypeRow* type = craft != nullptr ? GetCraftType(craft->craftType) : nullptr;
    if (from == nullptr || type == nullptr || mount >= CraftMountCount) return 0;
    const CraftState* player = PlayerCraftState();
    uint8_t weapon = 0;
    // The shot's weapon comes from the player's craft state: the warhead or laser of the current
    // weapon group, or weapon 0 when the group index is 2 or more.
    if (player != nullptr && PlayerWeaponGroup < 2)
        weapon = PlayerWarheadMode != 0 ? player->warheadKind[PlayerWeaponGroup] : player->laserKind[PlayerWeaponGroup];
    const WeaponRow* row = GetWeaponRow(weapon);
    // The shot flies at the weapon's speed plus the shooter's, wrapped to 16 bits and clamped to
    // 0x7FFF below.
    const uint16_t shotSpeed = Wrap16(int32_t{row != nullptr ? row->speed : 0} + from->speed);

    const CraftTypeMount& m = type->mounts[mount];
    RotateToWorld(shooter, m.side, m.up, m.forward);
    RefreshSlotOrientation(*from);
    // The shot starts at the shooter's position plus WorldOffset, which the RotateToWorld of the
    // mount just above fills.
    SweepA.previous = {Wrap32(int64_t{from->position.x} + WorldOffset.x), Wrap32(int64_t{from->position.y} + WorldOffset.y),
                       Wrap32(int64_t{from->position.z} + WorldOffset.z)};
    const int64_t step = PerSecondToPerFrame(static_cast<int16_t>(std::min<uint16_t>(shotSpeed, 0x7FFF)), FrameRate);
    // Both paths cover three seconds of frames.
    const int64_t frames = 3 * int64_t{FrameRate};
    SweepA.current = {Wrap32(SweepA.previous.x + frames * (step * from->forward[0] >> 15)),
                      Wrap32(SweepA.previous.y + frames * (step * from->forward[1] >> 15)),
                      Wrap32(SweepA.previous.z + frames * (step * from->forward[2] >> 15))};
    // Static targets are numbered from StaticIdBase and use the static test with the shot's sweep.
    if (target >= StaticIdBase) return CollideWithStaticObject(shooter, static_cast<uint16_t>(target - StaticIdBase));
    ObjectSlot* to = GetObjectSlot(target);
    if (to == nullptr || to->objectType == 0) return 0;
    SweepB.previous = to->position;
    SweepB.current = FlightAhead(*to, to->speed, 3 * int64_t{FrameRate});
    PredictionMode = 1;
    const uint16_t r = TestSweptCollision(shooter, target);
    PredictionMode = 0;
    return r;
}

uint16_t PredictPathCollision(uint16_t slot, uint16_t seconds) {
    ObjectSlot* object = GetObjectSlot(slot);
    if (object == nullptr) return NoObject;
    const int64_t frames = int64_t{seconds} * FrameRate;
    // Only large craft (slot classes 3..5) are considered, and the first whose projected path
    // meets this one's is returned.
    for (uint16_t j = 0; j < CraftSlotCount; ++j) {
        ObjectSlot& other = ObjectTable[j];
        if (j == slot || other.objectType == 0 || other.slotClass < 3 || other.slotClass > 5) continue;
        SweepA.previous = object->position;
        SweepA.current = FlightAhead(*object, object->speed, frames);
        SweepB.previous = other.position;
        SweepB.current = FlightAhead(other, other.speed, frames);
        if (TestSweptCollision(slot, j) != 0) return j;
    }
    return NoObject;
}

// ------------------------------------------------------------------ the scan

namespace {

bool IsWaitingState(uint8_t state) { return std::find(std::begin(kWaitingStates), std::end(kWaitingStates), state) != std::end(kWaitingStates); }

// One half of the bounce: `turner` turns by the impulse added to its
// forward vector, `other` pitches by it and spins away, against the spin
// when the turner's heading was the lower.
void BounceHalf(ObjectSlot& turner, ObjectSlot& other, CraftState& otherState, int64_t ix, int64_t iy, int16_t spin) {
    RefreshSlotOrientation(turner);
    const uint16_t before = turner.heading;
    // The new heading points along the forward vector plus the impulse in x and y; the other craft
    // takes a pitch from the same x sum.
    turner.heading = ArcTan2(Wrap32(ix + turner.forward[0]), Wrap32(iy + turner.forward[1]));
    other.pitch = ArcCos(Wrap32(ix + turner.forward[0]));
    otherState.pitchCommand = other.pitch;
    other.spin = before < other.heading ? static_cast<int16_t>(-spin) : spin;
    // Both slots are marked stale and rebuilt, so their new angles reach their orientation data
    // this frame.
    for (ObjectSlot* rebuilt : {&other, &turner}) {
        rebuilt->forwardStale = rebuilt->orientStale = 1;
        RefreshSlotOrientation(*rebuilt);
    }
}

// The player bumps into craft j: both turn away and spin.
void Bounce(uint16_t p, uint16_t j) {
    ObjectSlot& a = ObjectTable[p];
    ObjectSlot& b = ObjectTable[j];
    CraftState& ca = CraftStates[p];
    CraftState& cb = CraftStates[j];
    // PlayerPhase skips a craft that is the player's bumpPartner, so one contact gives one bounce
    // while the pairing lasts.
    ca.bumpPartner = j;
    cb.bumpPartner = p;
    // fold is the heading difference folded into 0..0x4000 (a quarter turn), so 0x6000 becomes
    // 0x2000. closing is the player's speed less the other's speed scaled by that angle: with
    // equal headings, speeds 100 and 60 give 40.
    uint16_t fold = static_cast<uint16_t>(std::abs(int32_t{AsInt16(int32_t{b.heading} - a.heading)}));
    if (fold > 0x4000) fold = static_cast<uint16_t>(0x8000 - fold);
    const int32_t closing = std::abs(int32_t{a.speed} - MulCosine(static_cast<int16_t>(b.speed), fold));
    const int64_t dx = int64_t{a.position.x} - b.position.x;
    const int64_t dy = int64_t{a.position.y} - b.position.y;
    const int64_t dz = int64_t{a.position.z} - b.position.z;
    const int64_t d2 = dx * dx + dy * dy + dz * dz;
    int64_t ix = 0;
    int64_t iy = 100;
    // The impulse points along the offset from the other craft, scaled by closing*1000/d2: dx =
    // 100, closing 40 and d2 = 10000 give ix = 400. Pairs nearer than kNearBounce, or too far
    // apart to square within 32 bits, get (0, 100).
    if (d2 > kNearBounce && d2 <= 0xFFFFFFFF) {
        ix = dx * closing * kBounceFactor / d2;
        iy = dy * closing * kBounceFactor / d2;
    }
    // Spin grows by 100 per unit of closing speed and is held at 0x7FFF.
    const int16_t spin = static_cast<int16_t>(std::min<int64_t>(int64_t{closing} * 100, 0x7FFF));
    // The second half compares against the heading the first half gave the player, so swapping the
    // calls changes the player's spin direction.
    BounceHalf(a, b, cb, ix, iy, spin);
    BounceHalf(b, a, ca, ix, iy, spin);
    ca.headingCopy = a.heading;
    cb.headingCopy = b.heading;

    ShowMessage(kBumpMessage);
    PlayObjectSound(kBumpSoundA, p);
    PlayObjectSound(kBumpSoundB, j);
}

// The training course puts the player back at the course's start, at rest:
// where the player was, and how it was turned, when the course was built
// (kept in the player history, which nothing moves during the course).
void RestartCourse(uint16_t p) {
    ObjectSlot& object = ObjectTable[p];
    constexpr size_t start = PlayerHistoryLength - 1;
    object.position = {PlayerHistory.x[start], PlayerHistory.y[start], PlayerHistory.z[start]};
    object.previous = object.position;
    object.heading = PlayerHistory.heading[start];
    object.pitch = PlayerHistory.pitch[start];
    object.roll = PlayerHistory.roll[start];
    object.speed = 0;
    object.speedFraction = 0;
    object.forwardStale = object.orientStale = 1;
    CraftStates[p].pitchCommand = object.pitch;
    CraftStates[p].headingCopy = object.heading;
    CraftStates[p].throttle = 0;
    const uint16_t r = GetRandom();
    // The top bit of one draw picks one of the two bump sounds.
    PlayObjectSound((r & 0x8000) != 0 ? kBumpSoundA : kBumpSoundB, p);
}

// The player comes near enough to the current target to inspect it.
void Inspect(uint16_t j) {
    CraftState& craft = CraftStates[j];
    if (j != CurrentTarget || craft.inspected != 0) return;
    int32_t radius = TypeRadiusOf(ObjectTable[j].objectType);
    // Targets with a radius over 3000 count with half their radius. Inspection needs a distance
    // below four times that, so a radius of 4000 gives 8000.
    if (radius > 3000) radius /= 2;
    if (4 * radius <= SweepDistance) return;
    craft.inspected = 1;
    CountGroupEvent(ObjectTable[j].flightGroup, &craft, EventInspected);
    TargetDisplayShownId = kInspectedShownId;
    ReportCraftEvent(j, nullptr, kInspectedMessage);
}

// Whether one of the player's group links (flag 97 / group 96, flag 99 /
// group 98) names a group.
bool LinkedGroup(uint8_t group) {
    const FlightGroup* own = GetFlightGroup(PlayerRefs.flightGroup);
    if (own == nullptr) return false;
    const uint16_t count = FlightGroupCount();
    const auto names = [&](uint8_t flag, uint8_t linked) { return flag != 0 && linked < count && linked == group; };
    return names(own->arrivesByMothership, own->arrivalMothership) ||
           names(own->departsToMothership, own->departureMothership);
}

void DockingPrompt(uint16_t j) {
    const ObjectSlot& other = ObjectTable[j];
    const bool late = MissionClock.hours > 0 || MissionClock.minutes >= kDockingPromptMinutes;
    // Prompts only after two minutes of mission time, with no warning showing, for a craft of
    // status 0 whose group is one of the player's linked motherships.
    if (!late || WarningState != 0 || CraftStates[j].status != 0 || !LinkedGroup(other.flightGroup)) return;
    const CraftTypeRow* type = GetCraftType(CraftStates[j].craftType);
    if (type == nullptr) return;
    RotateToWorld(j, type->dockingPort[0], type->dockingPort[1], type->dockingPort[2]);
    // Distance from the player's viewpoint (SweepA.current, set by PlayerPhase) to the other
    // craft's docking port, its position plus the offset in WorldOffset.
    const int32_t d = ApproxDistance(Wrap32(int64_t{other.position.x} + WorldOffset.x - SweepA.current.x),
                                     Wrap32(int64_t{other.position.y} + WorldOffset.y - SweepA.current.y),
                                     Wrap32(int64_t{other.position.z} + WorldOffset.z - SweepA.current.z));
    // A slot class 4 craft gets twice the reach while goal level state 0 is 1.
    const int32_t reach = other.slotClass == 4 && GoalLevelStates[0] == 1 ? kFreighterDockingReach : kDockingReach;
    if (d >= reach) return;
    ShowMessage(kDockingPromptMessage);
    // WarningState 2 blocks further prompts here until it returns to 0; warning timer 9 is set to
    // 1888 ticks.
    WarningState = 2;
    GeneralTimers[kWarningTimer] = kDockingPromptTicks;
}

void PlayerPhase() {
    const uint16_t p = PlayerRefs.slotIndex;
    ObjectSlot* player = PlayerSlot();
    // Only a player flying a fighter (slot class 0) bumps, inspects and is
    // offered docking.
    if (player == nullptr || player->objectType == 0 || player->slotClass != 0) return;
    // Invulnerability skips the craft tests only outside training; inspection and the docking
    // prompt still run.
    const bool invulnerable = InvulnerabilityOption != 0 && TrainingFlight == 0;
    // The craft pass runs only while the player's primaryWorking is non-zero.
    if (PlayerCraftState()->primaryWorking != 0) {
        for (uint16_t j = 0; j < CraftSlotCount; ++j) {
            if (player->slotClass == 13) break;  // the player's craft blew up
            const ObjectSlot& other = ObjectTable[j];
            const CraftState& craft = CraftStates[j];
            if (other.objectType == 0 || j == p || other.slotClass == 13) continue;
            // The player's own group, the current bump partner and a craft handing cargo over to
            // the player are never tested.
            if (other.flightGroup == PlayerRefs.flightGroup || CraftStates[p].bumpPartner == j) continue;
            if (craft.baseState == kHandOverCargoState && craft.targetId == p) continue;
            // The player's sweep is its viewpoint path: its positions plus the current and
            // previous viewpoint offsets.
            SweepA.current = {Wrap32(int64_t{player->position.x} + ViewpointOffset.x),
                              Wrap32(int64_t{player->position.y} + ViewpointOffset.y),
                              Wrap32(int64_t{player->position.z} + ViewpointOffset.z)};
            SweepA.previous = {Wrap32(int64_t{player->previous.x} + PreviousViewpointOffset.x),
                               Wrap32(int64_t{player->previous.y} + PreviousViewpointOffset.y),
                               Wrap32(int64_t{player->previous.z} + PreviousViewpointOffset.z)};
            SetSweep(SweepB, other);
            const uint16_t r = invulnerable ? 0 : TestSweptCollision(p, j);
            if (r != 0) {
                if (TrainingFlight != 0) {
                    RestartCourse(p);
                } else {
                    // Only small craft (slot class 2 or less) bounce. Large craft (3..5) always
                    // deal damage, and others only with the collision-damage option. The player
                    // takes 0xFFFF on side 1 when PlayerForwardDot is negative.
                    if (other.slotClass <= 2) Bounce(p, j);
                    if (CollisionDamageOption != 0 || (other.slotClass >= 3 && other.slotClass <= 5)) {
                        ApplyDamage(j, r, p, 0);
                        const uint8_t side = PlayerForwardDot(j) < 0 ? 1 : 0;
                        ApplyDamage(p, 0xFFFF, j, side);
                    }
                }
            }
            // Recomputed for every craft, tested or not, because the test may not have run or may
            // have left SweepReach; Inspect reads this value.
            SweepDistance = ApproxDistance(Wrap32(int64_t{SweepA.current.x} - other.position.x),
                                           Wrap32(int64_t{SweepA.current.y} - other.position.y),
                                           Wrap32(int64_t{SweepA.current.z} - other.position.z));
            Inspect(j);
            DockingPrompt(j);
        }
    }
    // Static objects hurt the player only with collision damage on, and never under
    // invulnerability or in training.
    if (CollisionDamageOption == 0 || InvulnerabilityOption != 0 || TrainingFlight != 0) return;
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        // The player check skips the remaining objects once the player's slot has become empty.
        if (StaticObjects[n].objectType == 0 || player->objectType == 0) continue;
        if (CollideWithStaticObject(p, n) != 0) ApplyDamage(p, 0xFFFF, static_cast<uint16_t>(StaticIdBase + n), 0);
    }
}

// Whether craft j is out of reach of large craft i this frame.
bool SkipUnderLargeCraft(uint16_t i, uint16_t j) {
    const ObjectSlot& other = ObjectTable[j];
    const CraftState& big = CraftStates[i];
    const CraftState& craft = CraftStates[j];
    // The player is handled by PlayerPhase, and empty or exploding slots never collide.
    if (j == i || IsPlayerSlot(j) || other.objectType == 0 || other.slotClass == 13) return true;
    // The craft's carried object, its docking target, waiting craft, wingmen whose leader waits in
    // state 49 or 50, carried craft, and craft that are docking, being carried or launching all
    // pass through.
    if (j == big.carriedObject || (big.maneuver == kDockingManeuver && j == big.targetId)) return true;
    if (IsWaitingState(craft.aiState)) return true;
    if (craft.aiState == kWingmanWaitingState) {
        const CraftState* leader = GetCraftState(craft.leader);
        if (leader != nullptr && (leader->aiState == 49 || leader->aiState == 50)) return true;
    }
    if ((craft.dockingFlags & DockingFlagCarried) != 0) return true;
    return craft.maneuver == kDockingManeuver || craft.maneuver == kCarryManeuver || craft.maneuver == kLaunchManeuver;
}

void LargeCraftPhase(uint16_t i) {
    const CraftState& big = CraftStates[i];
    // A launching or carried large craft collides with nothing.
    if (big.maneuver == kLaunchManeuver || (big.dockingFlags & DockingFlagCarried) != 0) return;
    for (uint16_t j = 0; j < CraftSlotCount; ++j) {
        if (SkipUnderLargeCraft(i, j)) continue;
        // The large craft is the target (B), so its radius sets the test; it takes r and the other
        // craft takes 0xFFFF.
        SetSweep(SweepB, ObjectTable[i]);
        SetSweep(SweepA, ObjectTable[j]);
        const uint16_t r = TestSweptCollision(j, i);
        if (r == 0) continue;
        ApplyDamage(i, r, j, 0);
        ApplyDamage(j, 0xFFFF, i, 0);
    }
}

// Whether projectile i passes slot j untested.
bool SkipForShot(uint16_t i, uint16_t j) {
    const ObjectSlot& shot = ObjectTable[i];
    const ObjectSlot& other = ObjectTable[j];
    if (other.objectType == 0) return true;
    // Another projectile is a target only if it is a warhead from a different owner.
    if (j >= ProjectileSlotFirst) {
        if (WeaponWarheadKind(other.objectType) == 0 || j == i || other.ownerSlot == shot.ownerSlot) return true;
    }
    if (j == shot.ownerSlot || other.slotClass == 13) return true;
    if (IsPlayerSlot(j) && InvulnerabilityOption != 0) return true;
    // A player's shot passes through a craft that is handing cargo to the player in docking phase
    // 2.
    if (IsPlayerSlot(shot.ownerSlot) && j < CraftSlotCount) {
        const CraftState& craft = CraftStates[j];
        if (craft.baseState == kHandOverCargoState && craft.maneuver == kDockingManeuver && craft.maneuverPhase == 2 &&
            craft.targetId == shot.ownerSlot)
            return true;
    }
    // A shot not fired by the player hits only its own target, unless that target is the player,
    // in which case any slot may be hit.
    if (!IsPlayerSlot(shot.ownerSlot)) {
        const uint16_t target = ProjectileInfos[i - ProjectileSlotFirst].targetId;
        if (!IsPlayerSlot(target) && j != target) return true;
    }
    return false;
}

void ProjectilePhase(uint16_t i) {
    ObjectSlot& shot = ObjectTable[i];
    // Tests every slot before the projectile range plus the projectiles themselves; the first hit
    // ends the phase.
    for (uint16_t j = 0; j < ProjectileSlotFirst + ProjectileInfoCount; ++j) {
        if (SkipForShot(i, j)) continue;
        SetSweep(SweepA, shot);
        SetSweep(SweepB, ObjectTable[j]);
        const uint16_t r = TestSweptCollision(i, j);
        if (r == 0) continue;
        RecordShotHit(i);
        // When two shots meet, both become explosions: this shot a warhead impact, ion or bolt
        // blast by its kind, and the other an impact.
        if (j >= ProjectileSlotFirst) {
            const uint8_t kind = WeaponWarheadKind(shot.objectType) != 0 ? kImpactBlast
                                 : IsIonWeapon(shot.objectType)          ? kIonBlast
                                                                         : kBoltBlast;
            ConvertToExplosion(i, kind);
            ConvertToExplosion(j, kImpactBlast);
        } else {
            ResolveProjectileHit(i, j, r);
        }
        return;
    }
    // Static objects are tested only when no slot was hit, and never in training.
    if (TrainingFlight != 0) return;
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        if (StaticObjects[n].objectType == 0) continue;
        SetSweep(SweepA, shot);
        if (CollideWithStaticObject(i, n) == 0) continue;
        RecordShotHit(i);
        ProjectileHitsStaticObject(i, n);
        return;
    }
}

}  // namespace

void ScanCollisions() {
    // No collisions are tested while HyperspacePhase is non-zero, and the player pass runs before
    // the slot scan.
    if (HyperspacePhase != 0) return;
    PlayerPhase();
    for (uint16_t i = 0; i < ObjectSlotCount; ++i) {
        const ObjectSlot& object = ObjectTable[i];
        if (object.objectType == 0) continue;
        switch (object.slotClass) {
            case 3:
            case 4:
            case 5:
                // Large-craft classes count only in craft slots, and projectile classes only in
                // projectile slots.
                if (i < CraftSlotCount) LargeCraftPhase(i);
                break;
            case 6:
            case 7:
                if (i >= ProjectileSlotFirst && i < ProjectileSlotFirst + ProjectileInfoCount) ProjectilePhase(i);
                break;
            default:
                break;
        }
    }
}
