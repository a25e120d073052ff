// Collision detection. Once per frame, after the frame is drawn, the scan
// finds every contact of the frame's movement (each object's previous
// position to its current one) and hands it to the damage code: craft
// bumping into craft, large craft running over small ones, shots and
// warheads striking craft, warheads and static objects. It also drives the
// player's close inspection of the current target and the docking prompt.
// The same swept tests answer whether a shot fired now would hit and which
// large craft an AI craft is about to run into.
//
// A swept test moves two points over one frame: SweepA (the object a, often
// a shot) and SweepB (the object b it may strike). Large objects (radius
// above 1400) are tested against the faces of their models, others as boxes
// of three eighths of their radius.
#pragma once

#include <cstdint>

#include "game/render/fixmath.h"

struct SweepPoints {
    WorldVec current;
    WorldVec previous;
};
extern SweepPoints SweepA;
extern SweepPoints SweepB;
// The approximate distance of the last TestSweptCollision (0x40000 when the
// coarse test rejected the pair).
extern int32_t SweepDistance;
// On a hit, how far SweepA had moved from its previous position at the
// contact.
extern WorldVec ContactOffset;
// Set only while PredictShotHit runs.
extern uint8_t PredictionMode;

// Pairs farther apart than this along any axis never meet in one frame.
constexpr int32_t SweepReach = 0x40000;
// Objects of a larger radius are tested against their models.
constexpr uint16_t LargeObjectRadius = 1400;

// The per-frame scan (nothing while the hyperspace sequence runs).
void ScanCollisions();
// 0 for no contact of SweepA (object a) with SweepB (object b) during the
// frame; 0xFFFF for a contact found by the box test; for a large craft b the
// 1-based number of the model component struck.
uint16_t TestSweptCollision(uint16_t a, uint16_t b);
// 0 or 0xFFFF: the moving-box test of SweepA against SweepB with box
// half-size r, in 256 steps of the frame; sets ContactOffset on a contact.
uint16_t SweptBoxTest(int32_t r);
// 0 for no hit of the segment from `start` to `end` (model coordinates) on
// the faces of a polygon mesh, else the position of the nearest hit as
// (t | 1), t in 1/32768 of the segment measured from `end`. With
// `firstHitOnly` in the training course the first hit found answers.
uint32_t SegmentHitsFaces(const uint8_t* mesh, const int32_t start[3], const int32_t end[3], uint8_t firstHitOnly);
// 1 when c x d - a x b >= 0, else 0.
uint8_t IsCrossNonNegative(int32_t a, int32_t b, int32_t c, int32_t d);
// Whether a shot from the shooter's mount, fired now with the player's
// selected weapon, would strike the target within three seconds: as
// TestSweptCollision, or for a static object as CollideWithStaticObject.
uint16_t PredictShotHit(uint16_t shooter, uint16_t target, uint16_t mount);
// The first craft of slot class 3, 4 or 5 that the craft in `slot` would
// strike within `seconds` of straight flight, or 0xFFFF.
uint16_t PredictPathCollision(uint16_t slot, uint16_t seconds);

// The sweep registers back as at program start (tests call it first).
void ResetCollideState();
