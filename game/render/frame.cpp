/*
 * Draws one flight frame. PlaceFrameCamera sets CameraMatrix and ViewCameraPosition for the view
 * mode; DrawFlightFrame then draws the backdrop, object slots, statics or hyperspace streaks and
 * queued sprites into the span renderer, renders the spans and adds the star field last.
 * Per-object work passes through globals: the view tests write ObjectWorldOffset and
 * ObjectViewPos, ObjectRadius holds the radius in use, and PointLights serves one DrawObject call.
 * StaticTurn carries the spin of rotating statics from frame to frame.
 */
#include "game/render/frame.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "game/flight/filmplay.h"
#include "game/flight/filmview.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/targetview.h"
#include "game/render/backdrop.h"
#include "game/render/camera.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/ai.h"
#include "game/sim/component.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/motion.h"
#include "game/sim/objtable.h"
#include "game/sim/training.h"
#include "game/sim/types.h"
#include "lib/platform/xtimer.h"

// Camera-space side, down and depth of the object last placed by a view test or by
// TransformCraftToView.
int32_t ObjectViewPos[3] = {0, 0, 0};
uint8_t SunLightingFlag = 1;
uint8_t ViewBackgroundColor = 251;
// Nonzero makes the next frame clear the view buffer and rebuild the shade tables, then drops back
// to 0.
uint16_t ViewRedrawFlag = 0;
FlightViewState FlightView;
uint16_t CurrentObjectId = 0;
int32_t ObjectWorldOffset[3] = {0, 0, 0};
uint16_t ObjectRadius = 0;
PointLight PointLights[kPointLightCount];
int32_t PointLightCount = 0;
// Turn bytes added to each static record's own angles, indexed by record number; only TurnStatic
// advances them, and only for types 100 to 105.
std::array<StaticTurnBytes, 64> StaticTurn{};

namespace {

constexpr uint16_t kBackdropId = 0x3000;
// Slots from this index up are drawn only while space dust shows.
constexpr uint16_t kDustFirstSlot = 112;
constexpr uint8_t kGateClass = 14;

// Phases 3 and 5 draw streaks instead of the statics and the star field, and they drop the cockpit
// eye offset.
bool StreakPhase() { return HyperspacePhase == 3 || HyperspacePhase == 5; }

// Cleared while a frame is drawn again as it stands.
bool staticsTurn = true;

int32_t Difference(int32_t a, int32_t b) { return Wrap32(int64_t{a} - b); }

void SetOffset(int32_t dx, int32_t dy, int32_t dz) {
    ObjectWorldOffset[0] = dx;
    ObjectWorldOffset[1] = dy;
    ObjectWorldOffset[2] = dz;
}

// The visibility test on ObjectWorldOffset; equality counts as visible.
bool OffsetInView(uint16_t radius) {
    const int32_t* o = ObjectWorldOffset;
    const int64_t r = radius;
    // Later axes are computed only if the earlier tests pass, so a rejected point can leave a
    // stale x or y in ObjectViewPos.
    ObjectViewPos[2] = CameraSpaceZ(o[0], o[1], o[2]);
    const int64_t s = ObjectViewPos[2] + r;
    // Rejects a sphere wholly behind the camera or beyond about 256 radii: with radius 100, any
    // depth from 25,756 up fails.
    if (s < 0 || (s >> 8) > r) return false;
    ObjectViewPos[0] = CameraSpaceX(o[0], o[1], o[2]);
    // A centre within depth plus two radii of the view axis passes, equality included: with radius
    // 100 and depth 1000, x = 1200 passes and 1201 fails.
    if (std::abs(int64_t{ObjectViewPos[0]}) - r > s) return false;
    ObjectViewPos[1] = CameraSpaceY(o[0], o[1], o[2]);
    return std::abs(int64_t{ObjectViewPos[1]}) - r <= s;
}

uint16_t TypeRadius(uint16_t objectType) {
    const ObjectTypeRow* row = GetObjectType(objectType);
    return row == nullptr ? 0 : row->radius;
}

// The attitude of the viewed object: a slot's angles, a static object's
// angle bytes shifted left 8; false for an id that names neither.
bool ViewedAttitude(uint16_t id, ChaseAngles& angles) {
    if (const ObjectSlot* slot = GetObjectSlot(id)) {
        angles = {slot->roll, slot->pitch, slot->heading};
        return true;
    }
    if (const StaticObject* object = GetStaticObjectById(id)) {
        // A byte of 0x40 shifted left 8 becomes 0x4000, a quarter turn.
        angles = {static_cast<uint16_t>(object->roll << 8), static_cast<uint16_t>(object->pitch << 8),
                  static_cast<uint16_t>(object->heading << 8)};
        return true;
    }
    return false;
}

uint16_t ViewedRadius(uint16_t id) {
    if (const ObjectSlot* slot = GetObjectSlot(id)) return TypeRadius(slot->objectType);
    if (const StaticObject* object = GetStaticObjectById(id)) return TypeRadius(object->objectType);
    return 0;
}

// The free camera: aimed at the player's craft outside hyperspace, else the
// stored angles.
void FreeCamera() {
    FlightViewState& v = FlightView;
    const ObjectSlot* player = PlayerSlot();
    // Outside hyperspace the angles aim at the player's craft with no roll and are stored in the
    // view state, which the other branch reuses.
    if (HyperspacePhase == 0 && player != nullptr) {
        const VectorAngles a = VectorToAngles(Difference(player->position.x, ViewCameraPosition.x),
                                              Difference(player->position.y, ViewCameraPosition.y),
                                              Difference(player->position.z, ViewCameraPosition.z));
        v.cameraHeading = a.heading;
        v.cameraPitch = a.pitch;
        v.cameraRoll = 0;
    }
    SetupCamera(v.cameraRoll, v.cameraPitch, v.cameraHeading, 0, v.viewPitchOffset, v.viewTurnOffset, nullptr);
}

// The chase camera: the viewed object's attitude of five drawn frames ago,
// backed off along the view axis by the chase distance and the object's
// radius.
void ChaseCamera() {
    FlightViewState& v = FlightView;
    // The lagged entry is read before the current attitude is written, so the camera follows the
    // attitude from kChaseLagFrames calls ago.
    const uint16_t index = v.chaseRingIndex % kChaseRingLength;
    const uint16_t lagged = (index + kChaseRingLength - kChaseLagFrames) % kChaseRingLength;
    const ChaseAngles angles = v.chaseRing[lagged];
    ChaseAngles now;
    // An id with no attitude leaves its ring entry unchanged, but the index still moves on.
    if (ViewedAttitude(v.viewObjectId, now)) v.chaseRing[index] = now;
    v.chaseRingIndex = static_cast<uint16_t>((index + 1) % kChaseRingLength);
    // Set before the position, because the backing-off below reads its forward axis.
    SetupCamera(angles.roll, angles.pitch, angles.heading, 0, v.viewPitchOffset, v.viewTurnOffset, nullptr);
    WorldVec at{};
    // In hyperspace phases 4 and 6 the camera backs off from the world origin.
    if (HyperspacePhase != 4 && HyperspacePhase != 6) {
        GetObjectPosition(v.viewObjectId, 0);
        at = ObjectPos;
    }
    const int32_t quarter = ViewedRadius(v.viewObjectId) >> 2;
    int32_t* c[3] = {&at.x, &at.y, &at.z};
    const int32_t forward[3] = {CameraMatrix[2], CameraMatrix[8], CameraMatrix[5]};
    for (int k = 0; k < 3; ++k) {
        const int32_t a = forward[k];
        // The radius part is multiplied back by 4 after its own shift. Distance 2000, radius 1000
        // and a = 32767 give 1999 + 249 x 4 = 2995 units back.
        const int64_t back = ((int64_t{v.chaseDistance} * a) >> 15) + ((int64_t{quarter} * a) >> 15) * 4;
        *c[k] = Wrap32(*c[k] - back);
    }
    ViewCameraPosition = at;
}

// The cockpit camera: the viewed object's attitude and place, with the
// player's eye offset outside the streak phases.
void CockpitCamera() {
    FlightViewState& v = FlightView;
    ChaseAngles a{v.cameraRoll, v.cameraPitch, v.cameraHeading};
    ViewedAttitude(v.viewObjectId, a);
    SetupCamera(a.roll, a.pitch, a.heading, v.extraTurn, v.viewPitchOffset, v.viewTurnOffset, nullptr);
    if (!GetObjectPosition(v.viewObjectId, 0)) return;
    WorldVec at = ObjectPos;
    // The eye offset applies only when the viewed object is the player's own slot.
    if (v.viewObjectId == PlayerRefs.slotIndex && PlayerSlot() != nullptr && !StreakPhase()) {
        at.x = Wrap32(int64_t{at.x} + ViewpointOffset.x);
        at.y = Wrap32(int64_t{at.y} + ViewpointOffset.y);
        at.z = Wrap32(int64_t{at.z} + ViewpointOffset.z);
    }
    ViewCameraPosition = at;
}

// The light strength of an explosion or debris object.
int32_t LightStrength(const ObjectSlot& slot) {
    const uint8_t c = slot.animationCursor;
    int32_t strength = 16;
    // Types 127 to 130 follow the flash curve by animation cursor, with 16 past its end; a size
    // step of 4 or more scales it by (step + 4) / 4, so cursor 4 at step 4 gives 960.
    if (slot.objectType >= 127 && slot.objectType <= 130) {
        static constexpr int32_t kFlash[12] = {16, 16, 192, 320, 480, 320, 320, 320, 320, 192, 96, 48};
        strength = c < 12 ? kFlash[c] : 16;
        if (slot.explosionSizeStep >= 4) strength = strength * (slot.explosionSizeStep + 4) / 4;
    } else if (slot.objectType == 131 || slot.objectType == 132) {
        static constexpr int32_t kSpark[6] = {16, 16, 24, 48, 32, 16};
        strength = c < 6 ? kSpark[c] : 16;
    }
    return strength;
}

// The streaks of the hyperspace phases 3 and 5 at the static records below
// the star count: two each, two more for the first half.
void DrawHyperStreaks() {
    const uint16_t count = std::min<uint16_t>(StarCount, StaticObjectCount);
    ObjectRadius = 0xFFFF;
    for (uint16_t n = 0; n < count; ++n) {
        const StaticObject& s = StaticObjects[n];
        // The test only places the point: a point it gives up on early
        // still gets its whole camera-space position.
        const auto streak = [n](int16_t x, int16_t y, int16_t z) {
            IsPointInView(x, y, z, ObjectRadius);
            const int32_t* o = ObjectWorldOffset;
            ObjectViewPos[0] = CameraSpaceX(o[0], o[1], o[2]);
            ObjectViewPos[1] = CameraSpaceY(o[0], o[1], o[2]);
            DrawHyperStreak(n);
        };
        streak(s.x, s.y, s.z);
        streak(s.x, s.y, AsInt16(-s.z));
        AdvanceStandaloneCounter();
        // Only the first half of the records add two more streaks: for x = 100 and z = 40 these
        // lie at (-50, y, -20) and (-25, y, 10).
        if (n >= count / 2) continue;
        const int16_t x1 = static_cast<int16_t>(AsInt16(-s.x) >> 1);
        const int16_t z1 = static_cast<int16_t>(AsInt16(-s.z) >> 1);
        streak(x1, s.y, z1);
        streak(static_cast<int16_t>(x1 >> 1), s.y, static_cast<int16_t>(AsInt16(-z1) >> 1));
        AdvanceStandaloneCounter();
    }
}

// The rotating static objects turn by the frame's ticks on every drawn frame.
void TurnStatic(uint16_t n) {
    // Roll and heading split four sixteenths of a byte per tick by n >> 4, and pitch grows with n
    // >> 3: n = 20 over 32 ticks adds 2, 2 and 6. Each step truncates, so a short frame can add
    // nothing.
    const int32_t k = n >> 4;
    const int32_t t = FrameTicks;
    StaticTurnBytes& turn = StaticTurn[n];
    turn.roll = Wrap8(turn.roll + k * t / 16);
    turn.pitch = Wrap8(turn.pitch + (n >> 3) * t / 32);
    turn.heading = Wrap8(turn.heading + (4 - k) * t / 16);
}

void DrawStaticObjects() {
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        const StaticObject& s = StaticObjects[n];
        if (s.objectType == 0 || s.slotClass < 8 || s.slotClass > 11) continue;
        ObjectRadius = TypeRadius(s.objectType);
        if (!IsPointInView(s.x, s.y, s.z, ObjectRadius)) continue;
        // Turns do not advance on a redraw, so a frame drawn again shows the spinning statics
        // where they were.
        if (staticsTurn && s.objectType >= 100 && s.objectType <= 105) TurnStatic(n);
        const StaticTurnBytes& turn = StaticTurn[n];
        const auto angle = [](uint8_t own, uint8_t turned) { return static_cast<Angle16>(Wrap8(own + turned) << 8); };
        SetupObjectOrientation(angle(s.roll, turn.roll), angle(s.pitch, turn.pitch), angle(s.heading, turn.heading), 0,
                               nullptr);
        DrawStaticObject(n);
    }
}

void TakeRenderTicks() { PendingTicks = static_cast<uint16_t>(std::min<int32_t>(PendingTicks + XTimerTakeTicks(), 0xFFFF)); }

}  // namespace

void PlaceFrameCamera() {
    const FlightViewState& v = FlightView;
    // Film playback overrides every view mode; a target view with chase lag uses the chase camera,
    // and a plain target view uses ComputeTargetDirection.
    if (FilmPlayback != 0) {
        PlaceFilmCamera();
    } else if (v.viewObjectId == NoObject) {
        FreeCamera();
    } else if ((v.externalView != 0 && v.targetView == 0) || (v.targetView != 0 && v.chaseLag != 0)) {
        ChaseCamera();
    } else if (v.targetView != 0) {
        ComputeTargetDirection(v.viewObjectId, 0);
    } else {
        CockpitCamera();
    }
}

void DrawFlightFrame() {
    // Drawing switches CurrentCraftState craft by craft; the simulation's choice is restored at
    // the end.
    CraftState* const simulationCraft = CurrentCraftState;
    PlaceFrameCamera();
    if (ViewRedrawFlag != 0) {
        ClearViewBuffer();
        BuildShadeTables();
        ViewRedrawFlag = 0;
    }
    BeginSpanFrame();
    CurrentObjectId = kBackdropId;
    DrawBackdrop();
    // Zeroing the count opens the list for the objects and statics below; DrawQueuedSprites draws
    // it after all models and sets it to -1, which stops queueing until the next frame.
    SpriteCount = 0;
    DrawFrameObjects();
    DrawFrameStatics();
    DrawQueuedSprites();
    TakeRenderTicks();
    RenderSpans();
    TakeRenderTicks();
    ViewBackgroundColor = 251;
    if (!StreakPhase()) DrawStarfield();
    CurrentCraftState = simulationCraft;
}

void RedrawFlightFrame() {
    // The rest of the frame runs as usual, the chase camera's ring included.
    staticsTurn = false;
    DrawFlightFrame();
    staticsTurn = true;
}

void ResetStaticTurn() { StaticTurn.fill(StaticTurnBytes{}); }

void DrawFrameObjects() {
    // Space dust needs the option on, normal space and no training flight; otherwise the scan
    // stops at slot 112.
    const bool dust = SpaceDustOption != 0 && HyperspacePhase == 0 && TrainingFlight == 0;
    const uint16_t limit = dust ? ObjectSlotCount : kDustFirstSlot;
    // In a cockpit view outside film playback, the viewed object itself is skipped.
    const bool skipViewed = FlightView.externalView == 0 && FilmPlayback == 0;
    for (uint16_t n = 0; n < limit; ++n) {
        if (skipViewed && n == FlightView.viewObjectId) continue;
        const ObjectSlot& slot = ObjectTable[n];
        if (slot.objectType == 0) continue;
        ObjectRadius = TypeRadius(slot.objectType);
        const int32_t r = ObjectRadius;
        const uint8_t cls = slot.slotClass;
        if (cls <= 5 || cls == kGateClass) {
            TransformCraftToView(n);
            const int64_t depth = ObjectViewPos[2];
            const int64_t s = depth + r;
            // This test is stricter than OffsetInView: equality rejects, and the far test reads
            // depth alone, so with radius 100 any depth from 25,600 up fails.
            if ((depth >> 8) >= r || s <= 0 || std::abs(int64_t{ObjectViewPos[0]}) - r >= s ||
                std::abs(int64_t{ObjectViewPos[1]}) - r >= s)
                continue;
            if (cls == kGateClass) SunLightingFlag = 0;
            SetupDrawnOrientation(slot);
            if (cls == kGateClass) {
                DrawTrainingGate(n);
            } else {
                SetupExplosionLights(n);
                DrawObject(n);
                PointLightCount = 0;
            }
            // Set back after both branches, so only a gate is drawn with the flag at 0.
            SunLightingFlag = 1;
        } else if (cls == 6 || cls == 7) {
            if (!IsSlotInView(n, ObjectRadius)) continue;
            SetupDrawnOrientation(slot);
            DrawProjectile(n);
        } else if (cls == 11 || cls == 13) {
            if (!IsSlotInView(n, ObjectRadius)) continue;
            SetupDrawnOrientation(slot);
            DrawAnimatedObject(n);
        }
    }
}

void DrawFrameStatics() {
    if (StreakPhase())
        DrawHyperStreaks();
    else
        DrawStaticObjects();
}

void TransformCraftToView(uint16_t slot) {
    const ObjectSlot* s = GetObjectSlot(slot);
    if (s == nullptr) return;
    CraftState* craft = GetCraftState(slot);
    // A craft with its own state becomes CurrentCraftState and gets a copy of its view position;
    // nothing here tests visibility.
    if (craft != nullptr) CurrentCraftState = craft;
    SetOffset(Difference(s->position.x, ViewCameraPosition.x), Difference(s->position.y, ViewCameraPosition.y),
              Difference(s->position.z, ViewCameraPosition.z));
    const int32_t* o = ObjectWorldOffset;
    ObjectViewPos[0] = CameraSpaceX(o[0], o[1], o[2]);
    ObjectViewPos[1] = CameraSpaceY(o[0], o[1], o[2]);
    ObjectViewPos[2] = CameraSpaceZ(o[0], o[1], o[2]);
    if (craft != nullptr) std::copy(std::begin(ObjectViewPos), std::end(ObjectViewPos), craft->view);
}

bool IsSlotInView(uint16_t slot, uint16_t radius) {
    const ObjectSlot* s = GetObjectSlot(slot);
    if (s == nullptr) return false;
    SetOffset(Difference(s->position.x, ViewCameraPosition.x), Difference(s->position.y, ViewCameraPosition.y),
              Difference(s->position.z, ViewCameraPosition.z));
    return OffsetInView(radius);
}

bool IsPointInView(int16_t x, int16_t y, int16_t z, uint16_t radius) {
    SetOffset(Difference(x * 256, ViewCameraPosition.x), Difference(y * 256, ViewCameraPosition.y),
              Difference(z * 256, ViewCameraPosition.z));
    return OffsetInView(radius);
}

void SetupExplosionLights(uint16_t slot) {
    PointLightCount = 0;
    const ObjectSlot* craft = GetObjectSlot(slot);
    if (craft == nullptr || !SelectShape(craft->objectType)) return;
    const int32_t k = CurrentScaleShift();
    // The range doubles with each scale-shift step while the light offsets below shrink by the
    // same factor: shift 2 gives range 0x10000 and halves them, and shift 0 or less gives 0x4000
    // and doubles them.
    const uint32_t range = k <= 0 ? 0x4000u : 0x8000u << (k - 1);
    const Unit15* m = DrawnOrientMatrix(*craft);
    const int32_t forward[3] = {m[0], m[1], m[2]};
    const int32_t side[3] = {m[3], m[4], m[5]};
    const int32_t up[3] = {m[6], m[7], m[8]};
    int32_t count = 0;
    // Only class 13 slots give light, taken in slot order, up to kPointLightCount.
    for (uint16_t j = 0; j < ObjectSlotCount && count < kPointLightCount; ++j) {
        const ObjectSlot& e = ObjectTable[j];
        if (e.objectType == 0 || e.slotClass != 13) continue;
        const int32_t d[3] = {Difference(e.position.x, craft->position.x), Difference(e.position.y, craft->position.y),
                              Difference(e.position.z, craft->position.z)};
        if (static_cast<uint32_t>(ApproxDistance(d[0], d[1], d[2])) >= range) continue;
        // The offset expressed in the craft's own axes: side, negated forward, then up.
        int32_t v[3] = {ClampedProduct(d, side), -ClampedProduct(d, forward), ClampedProduct(d, up)};
        for (int32_t& c : v) c = k <= 0 ? c * 2 : c >> (k - 1);
        PointLights[count++] = PointLight{v[0], v[1], v[2], LightStrength(e)};
    }
    PointLightCount = count;
}

// Puts every global of this file back to its start value, the static turns and staticsTurn
// included.
void ResetFrameState() {
    std::fill(std::begin(ObjectViewPos), std::end(ObjectViewPos), 0);
    SunLightingFlag = 1;
    ViewBackgroundColor = 251;
    ViewRedrawFlag = 0;
    FlightView = FlightViewState{};
    CurrentObjectId = 0;
    std::fill(std::begin(ObjectWorldOffset), std::end(ObjectWorldOffset), 0);
    ObjectRadius = 0;
    std::fill(std::begin(PointLights), std::end(PointLights), PointLight{});
    PointLightCount = 0;
    ResetStaticTurn();
    staticsTurn = true;
}
