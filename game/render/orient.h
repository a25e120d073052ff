// Orientation: turning an object's heading, pitch and roll into its axes,
// rotating axes about arbitrary unit axes, the object-to-camera matrix and the
// light direction of the object being drawn, turning shape parts about their
// pivots, and the history of the player craft's previous places.
//
// Axes (pitch p, heading h, no roll): forward F = (sin p sin h, sin p cos h,
// cos p), side S = (cos h, -sin h, 0), up U = (-cos p sin h, -cos p cos h,
// sin p). Model coordinates are x = S, y = -F (toward the rear), z = U. A
// slot's OrientMatrix holds F, S, U (nine Unit15); its forward cache holds F.
//
// All values are Unit15 fixed point. The clamped product of two Unit15
// vectors is the sum of the three products (formed in 64 bits): a sum of 2^30
// or more gives 32766, of -2^30 or less gives -32766, any other is shifted
// right 15 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/render/fixmath.h"

struct ObjectSlot;

// The object axes that the operations below act on (int32 Unit15 rows, each
// x, y, z), with the stored copy (F, S, U) ready to be written to a slot.
struct ObjectAxesRecord {
    int32_t up[3] = {};
    int32_t rear[3] = {};
    int32_t side[3] = {};
    Unit15 stored[9] = {};
};
extern ObjectAxesRecord ObjectAxes;

// Element (i, j): model axis i (S, R, U of the current object) dotted with
// camera axis j (side, down, forward).
extern int32_t ObjectToCamera[3][3];
// The sun direction in model coordinates, or the raw sun vector while
// SunLightingFlag is clear.
extern int32_t ObjectLight[3];
// The world direction of the sun (x, y, z); set at mission start.
extern int32_t SunVector[3];

// ------------------------------------------------------------------ clamped products

constexpr int32_t ClampUnit15(int64_t sum) {
    if (sum >= (int64_t{1} << 30)) return 32766;
    if (sum <= -(int64_t{1} << 30)) return -32766;
    return static_cast<int32_t>(sum >> 15);
}
inline int32_t ClampedProduct(const int32_t a[3], const int32_t b[3]) {
    return ClampUnit15(int64_t{a[0]} * b[0] + int64_t{a[1]} * b[1] + int64_t{a[2]} * b[2]);
}

// ------------------------------------------------------------------ object axes

// Sets the object axes from pitch and heading (no roll). With a slot, also
// stores F into its forward cache and clears the cache's stale flag.
void MatrixFromHeadingPitch(Angle16 pitch, Angle16 heading, ObjectSlot* slot);
// Turns the axes about U by the extra turn, then about R (as it is after the
// first turn) by the roll. With a slot, stores the OrientMatrix (F, S, U) and
// clears its stale flag.
void ApplyRoll(Angle16 roll, Angle16 extraTurn, ObjectSlot* slot);
// Turns all three axis rows right-handed by `angle` about the unit axis n
// (taken as it is when the call starts); an angle of 0 changes nothing.
void RotateAboutAxis(int32_t nx, int32_t ny, int32_t nz, Angle16 angle);
// Makes an object's axes current (from the slot's OrientMatrix when it is not
// stale, else from the angles) and computes ObjectToCamera and ObjectLight.
void SetupObjectOrientation(Angle16 roll, Angle16 pitch, Angle16 heading, Angle16 extraTurn, ObjectSlot* slot);
// Brings a slot's forward vector and OrientMatrix up to date from its
// angles where their stale flags are set (the object axes are left as the
// slot's).
void RefreshSlotOrientation(ObjectSlot& slot);
// ObjectToCamera and ObjectLight from the object axes, CameraMatrix,
// SunVector and SunLightingFlag.
void ComputeObjectToCamera();
// SetupObjectOrientation for drawing a slot: its cached matrix is read while
// valid, and while stale the axes come from its angles with the cache left
// as it is, so that drawing never changes what the simulation keeps.
void SetupDrawnOrientation(const ObjectSlot& slot);
// A drawn slot's OrientMatrix (F, S, U): the cached one while valid, else
// the same rows built from its angles into ObjectAxes (the cache left alone).
const Unit15* DrawnOrientMatrix(const ObjectSlot& slot);

// ------------------------------------------------------------------ turning parts

// A turning shape part as the part rotation sees it: its pivot record (point
// in model units, axis as Unit15), its centre's y, and the scale shift k of
// its shape (world = model x 2^(k-1)).
struct PartPivot {
    int16_t point[3] = {};
    int16_t axis[3] = {};
    int16_t centreY = 0;
    int8_t scaleShift = 0;
};

// Draws one part turned about its pivot: saves ObjectToCamera, ObjectLight and
// ObjectViewPos and replaces them by the part's turned frame. One level only:
// a second call before EndPartRotation fails a library check.
void BeginPartRotation(Angle16 angle, const PartPivot& part);
// Puts the saved frame back; without a pending BeginPartRotation it does
// nothing.
void EndPartRotation();
// The model point (x, y, z) turned by `angle` about the part's pivot axis
// through half its pivot point.
WorldVec RotatePointAboutPartAxis(Angle16 angle, const PartPivot& part, int32_t x, int32_t y, int32_t z);

// ------------------------------------------------------------------ player history

constexpr size_t PlayerHistoryLength = 4;
constexpr size_t PlayerHistorySize = 72;  // stored size

// The player craft's previous positions and angles, newest first, kept field
// by field as the film snapshot stores them.
struct PlayerHistoryRecord {
    int32_t x[PlayerHistoryLength] = {};
    int32_t y[PlayerHistoryLength] = {};
    int32_t z[PlayerHistoryLength] = {};
    Angle16 roll[PlayerHistoryLength] = {};
    Angle16 pitch[PlayerHistoryLength] = {};
    Angle16 heading[PlayerHistoryLength] = {};
    bool operator==(const PlayerHistoryRecord&) const = default;
};
extern PlayerHistoryRecord PlayerHistory;

// Entries 0..2 move to 1..3; entry 0 takes the player slot's previous
// position and its heading, pitch and roll. Nothing happens while there is no
// player craft.
void ShiftPlayerHistory();

// The stored form (little-endian, 72 bytes). Every value is valid.
bool Validate(const PlayerHistoryRecord& history);
bool WriteRecord(const PlayerHistoryRecord& history, uint8_t* out, size_t size);
bool ReadRecord(const uint8_t* in, size_t size, PlayerHistoryRecord& history);

// Puts the object axes, light, sun vector, player history and part frame back as the program starts (tests call it first).
void ResetOrientState();
