/*
 * Turns an object's heading, pitch and roll into Unit15 axis rows, keeps them in the slot's
 * caches, and combines them with the camera matrix into ObjectToCamera and a model-space sun
 * direction (ObjectLight). SetupObjectOrientation (or SetupDrawnOrientation) must run before an
 * object is drawn, because the part-rotation pair saves exactly that frame. BeginPartRotation
 * replaces it with the part's turned frame, and EndPartRotation puts it back. The same file shifts
 * the player craft's position history each call and reads and writes it in a fixed field order.
 */
#include "game/render/orient.h"

#include <cstring>

#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/trig.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/recordio.h"
#include "lib/platform/xlib.h"

ObjectAxesRecord ObjectAxes;
int32_t ObjectToCamera[3][3] = {};
int32_t ObjectLight[3] = {};
// ResetOrientState writes these same three values back.
int32_t SunVector[3] = {18000, -18000, -18000};
PlayerHistoryRecord PlayerHistory;

namespace {

// A rotation matrix in Unit15; rows turn as r'_j = sum over i of r_i M[i][j].
using Rotation = int32_t[3][3];

// The part-rotation save area (one level).
struct PartFrame {
    // Set only between BeginPartRotation and EndPartRotation; while set, the other fields hold the
    // outer frame.
    bool saved = false;
    int32_t objectToCamera[3][3] = {};
    int32_t light[3] = {};
    int32_t viewPos[3] = {};
};
PartFrame partFrame;

// Both inputs in Unit15: 16384 x 16384 gives 8192, i.e. 0.5 x 0.5 = 0.25.
int32_t Unit15Product(int32_t a, int32_t b) { return Wrap32((int64_t{a} * b) >> 15); }

// n_i n_j (1 - c) in 2^30 scale, formed so that no product overflows.
int64_t OneMinusCosineTerm(int32_t ni, int32_t nj, int32_t c) {
    // For unit axes p is near 2^30; with 32767 standing for 1, p = 32767 x 32767 and c = 0 give
    // 32766 x 32767, just under 2^30.
    const int64_t p = int64_t{ni} * nj;
    if (c >= 0) return (p >> 15) * (32767 - c);
    return p - (p >> 15) * c;
}

// s n_k in 2^30 scale.
int64_t SineTerm(int32_t s, int32_t nk) { return ((int64_t{s} * nk) >> 15) * 32768; }

// Each element is n_i n_j (1 - c), plus c on the diagonal or ± s n_k off it, clamped back to
// Unit15. For n = (0, 0, 32767) with c = 0 and s = 32767, m[0][1] = 32766 and m[0][0] = 0, so the
// x row turns onto y.
void BuildRotation(const int32_t n[3], Angle16 angle, Rotation& m) {
    const int32_t c = Cosine(angle);
    const int32_t s = Sine(angle);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            int64_t e = OneMinusCosineTerm(n[i], n[j], c);
            if (i == j) {
                e += int64_t{c} * 32768;
            } else {
                // The third axis k, and whether the sine enters with + (for
                // (x,y), (y,z), (z,x)) or with - (the transposed elements).
                const int k = 3 - i - j;
                const bool plus = (j == (i + 1) % 3);
                e += plus ? SineTerm(s, n[k]) : -SineTerm(s, n[k]);
            }
            m[i][j] = ClampUnit15(e);
        }
    }
}

// r' = r M, clamped.
void TurnRow(int32_t row[3], const Rotation& m) {
    // Every output element reads all three inputs, so results wait here until all three are
    // formed.
    int32_t turned[3];
    for (int j = 0; j < 3; ++j) {
        const int32_t column[3] = {m[0][j], m[1][j], m[2][j]};
        turned[j] = ClampedProduct(row, column);
    }
    for (int j = 0; j < 3; ++j) row[j] = turned[j];
}

// p M for a position, 64-bit products shifted right 15.
void TurnPosition(const int32_t p[3], const Rotation& m, int64_t out[3]) {
    // Not clamped: positions range far beyond Unit15.
    for (int j = 0; j < 3; ++j)
        out[j] = (int64_t{p[0]} * m[0][j] + int64_t{p[1]} * m[1][j] + int64_t{p[2]} * m[2][j]) >> 15;
}

// Forward is the negated rear row; the F, S, U order matches a slot's OrientMatrix.
void StoreAxes() {
    for (int k = 0; k < 3; ++k) {
        ObjectAxes.stored[k] = static_cast<Unit15>(-ObjectAxes.rear[k]);
        ObjectAxes.stored[3 + k] = static_cast<Unit15>(ObjectAxes.side[k]);
        ObjectAxes.stored[6 + k] = static_cast<Unit15>(ObjectAxes.up[k]);
    }
}

// A pivot coordinate in camera units: world = model x 2^(k-1).
int32_t ScalePivot(int16_t v, int8_t k) {
    // k = 1 leaves v as it is, k = 3 gives v x 4 and k = 0 gives v >> 1; shifts beyond 15 are held
    // at 15.
    const int shift = k - 1;
    if (shift < 0) return v >> (-shift > 15 ? 15 : -shift);
    return v * (1 << (shift > 15 ? 15 : shift));
}

// The stored order of the history, field by field.
constexpr auto kHistoryLayout = [](auto& v, auto& h) {
    v.field(h.x);
    v.field(h.y);
    v.field(h.z);
    v.field(h.roll);
    v.field(h.pitch);
    v.field(h.heading);
};
static_assert(StoredSizeOf<PlayerHistoryRecord>(kHistoryLayout) == PlayerHistorySize);

}  // namespace

// ------------------------------------------------------------------ object axes

void MatrixFromHeadingPitch(Angle16 pitch, Angle16 heading, ObjectSlot* slot) {
    const int32_t c1 = Cosine(Wrap16(-int32_t{heading}));  // cos h
    const int32_t s1 = Sine(Wrap16(-int32_t{heading}));    // -sin h
    const int32_t c2 = Cosine(Wrap16(0xC000 - pitch));     // -sin p
    const int32_t s2 = Sine(Wrap16(0xC000 - pitch));       // -cos p
    // Without roll the side axis stays level, so its z is always 0.
    ObjectAxes.side[0] = c1;
    ObjectAxes.side[1] = s1;
    ObjectAxes.side[2] = 0;
    ObjectAxes.rear[0] = Unit15Product(-s1, c2);
    ObjectAxes.rear[1] = Unit15Product(c1, c2);
    ObjectAxes.rear[2] = s2;
    ObjectAxes.up[0] = -Unit15Product(s1, s2);
    ObjectAxes.up[1] = -Unit15Product(-c1, s2);
    ObjectAxes.up[2] = -c2;
    // Without a slot only ObjectAxes changes.
    if (slot == nullptr) return;
    for (int k = 0; k < 3; ++k) slot->forward[k] = static_cast<Unit15>(-ObjectAxes.rear[k]);
    slot->forwardStale = 0;
}

void RotateAboutAxis(int32_t nx, int32_t ny, int32_t nz, Angle16 angle) {
    // Returns before any matrix is built or applied, so the rows stay exactly as they are.
    if (angle == 0) return;
    // The axis is copied first; ApplyRoll passes rows of ObjectAxes itself, and those rows are
    // turned below.
    const int32_t n[3] = {nx, ny, nz};
    Rotation m;
    BuildRotation(n, angle, m);
    TurnRow(ObjectAxes.side, m);
    TurnRow(ObjectAxes.up, m);
    TurnRow(ObjectAxes.rear, m);
}

void ApplyRoll(Angle16 roll, Angle16 extraTurn, ObjectSlot* slot) {
    RotateAboutAxis(ObjectAxes.up[0], ObjectAxes.up[1], ObjectAxes.up[2], extraTurn);
    RotateAboutAxis(ObjectAxes.rear[0], ObjectAxes.rear[1], ObjectAxes.rear[2], roll);
    // The stored copy is refreshed only after both turns.
    StoreAxes();
    if (slot == nullptr) return;
    for (int k = 0; k < 9; ++k) slot->orient[k] = ObjectAxes.stored[k];
    slot->orientStale = 0;
}

void SetupObjectOrientation(Angle16 roll, Angle16 pitch, Angle16 heading, Angle16 extraTurn, ObjectSlot* slot) {
    // The cached path ignores the angles and extraTurn. Otherwise the rebuild also writes both
    // slot caches when a slot is given.
    if (slot != nullptr && slot->orientStale == 0) {
        for (int k = 0; k < 3; ++k) {
            ObjectAxes.rear[k] = -slot->orient[k];
            ObjectAxes.side[k] = slot->orient[3 + k];
            ObjectAxes.up[k] = slot->orient[6 + k];
        }
        for (int k = 0; k < 9; ++k) ObjectAxes.stored[k] = slot->orient[k];
    } else {
        MatrixFromHeadingPitch(pitch, heading, slot);
        ApplyRoll(roll, extraTurn, slot);
    }
    ComputeObjectToCamera();
}

void SetupDrawnOrientation(const ObjectSlot& slot) {
    // A valid cache is only read.
    ObjectSlot* cached = slot.orientStale == 0 ? const_cast<ObjectSlot*>(&slot) : nullptr;
    SetupObjectOrientation(slot.roll, slot.pitch, slot.heading, 0, cached);
}

const Unit15* DrawnOrientMatrix(const ObjectSlot& slot) {
    if (slot.orientStale == 0) return slot.orient;
    // Rebuilding overwrites ObjectAxes, so the returned pointer shows this slot only until the
    // axes are next changed.
    MatrixFromHeadingPitch(slot.pitch, slot.heading, nullptr);
    ApplyRoll(slot.roll, 0, nullptr);
    return ObjectAxes.stored;
}

void RefreshSlotOrientation(ObjectSlot& slot) {
    // A stale OrientMatrix rebuilds both caches, since MatrixFromHeadingPitch also writes the
    // forward cache. A stale forward alone rebuilds just that, leaving the OrientMatrix and roll
    // untouched.
    if (slot.orientStale != 0) {
        MatrixFromHeadingPitch(slot.pitch, slot.heading, &slot);
        ApplyRoll(slot.roll, 0, &slot);
    } else if (slot.forwardStale != 0) {
        MatrixFromHeadingPitch(slot.pitch, slot.heading, &slot);
    }
}

void ComputeObjectToCamera() {
    // Model rows in S, R, U order; each camera row gathers one camera axis out of CameraMatrix.
    const int32_t* model[3] = {ObjectAxes.side, ObjectAxes.rear, ObjectAxes.up};
    const int32_t camera[3][3] = {
        {CameraMatrix[0], CameraMatrix[6], CameraMatrix[3]},  // side
        {CameraMatrix[1], CameraMatrix[7], CameraMatrix[4]},  // down
        {CameraMatrix[2], CameraMatrix[8], CameraMatrix[5]},  // forward
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ObjectToCamera[i][j] = ClampedProduct(model[i], camera[j]);
    for (int i = 0; i < 3; ++i)
        ObjectLight[i] = SunLightingFlag != 0 ? ClampedProduct(model[i], SunVector) : SunVector[i];
}

// ------------------------------------------------------------------ turning parts

void BeginPartRotation(Angle16 angle, const PartPivot& part) {
    // One level of saved frame: a nested call would lose the outer one.
    XLIB_CHECK("ORIENT", XERR_BOUNDS, !partFrame.saved, 1);
    // Returning here keeps the outer saved frame from being overwritten.
    if (partFrame.saved) return;
    partFrame.saved = true;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) partFrame.objectToCamera[i][j] = ObjectToCamera[i][j];
        partFrame.light[i] = ObjectLight[i];
        partFrame.viewPos[i] = ObjectViewPos[i];
    }

    int32_t n[3];
    int32_t p[3];
    // In training flights the pivot record is ignored: the turn is about the model y axis through
    // (0, -centreY / 2, 0). For example, centreY 200 puts the pivot at y = -100.
    if (TrainingFlight != 0) {
        n[0] = 0;
        n[1] = 32767;
        n[2] = 0;
        p[0] = 0;
        p[1] = -int32_t{part.centreY} / 2;
        p[2] = 0;
    } else {
        for (int k = 0; k < 3; ++k) {
            n[k] = part.axis[k];
            p[k] = ScalePivot(part.point[k], part.scaleShift);
        }
    }
    Rotation m;
    BuildRotation(n, angle, m);

    // The pivot point stays where it was: the origin moves by the camera-space
    // image of P - P M.
    int64_t turnedPivot[3];
    // A point v goes to (v - P)M + P = vM + (P - PM). The offset d is in model units, and the
    // saved matrix carries it into camera space.
    TurnPosition(p, m, turnedPivot);
    int64_t d[3];
    for (int k = 0; k < 3; ++k) d[k] = p[k] - turnedPivot[k];
    for (int j = 0; j < 3; ++j) {
        const int64_t shift = (d[0] * partFrame.objectToCamera[0][j] + d[1] * partFrame.objectToCamera[1][j] +
                               d[2] * partFrame.objectToCamera[2][j]) >>
                              15;
        ObjectViewPos[j] = Wrap32(partFrame.viewPos[j] + shift);
    }
    // The part's model axes turned about n: M times the saved matrix; the
    // light likewise.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int32_t column[3] = {partFrame.objectToCamera[0][j], partFrame.objectToCamera[1][j],
                                       partFrame.objectToCamera[2][j]};
            // The rows of M combine the saved rows, so the part's turn is applied in model space
            // before the camera mapping.
            ObjectToCamera[i][j] = ClampedProduct(m[i], column);
        }
        ObjectLight[i] = ClampedProduct(m[i], partFrame.light);
    }
}

void EndPartRotation() {
    // Without a pending save, the current frame is left as it is.
    if (!partFrame.saved) return;
    partFrame.saved = false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) ObjectToCamera[i][j] = partFrame.objectToCamera[i][j];
        ObjectLight[i] = partFrame.light[i];
        ObjectViewPos[i] = partFrame.viewPos[i];
    }
}

WorldVec RotatePointAboutPartAxis(Angle16 angle, const PartPivot& part, int32_t x, int32_t y, int32_t z) {
    const int32_t n[3] = {part.axis[0], part.axis[1], part.axis[2]};
    // The pivot centre is half the stored point, with no scale shift: point (10, 0, 0) turns about
    // (5, 0, 0).
    const int32_t half[3] = {part.point[0] >> 1, part.point[1] >> 1, part.point[2] >> 1};
    Rotation m;
    BuildRotation(n, angle, m);
    const int32_t v[3] = {Wrap32(int64_t{x} - half[0]), Wrap32(int64_t{y} - half[1]), Wrap32(int64_t{z} - half[2])};
    int32_t r[3];
    for (int j = 0; j < 3; ++j) {
        const int32_t column[3] = {m[0][j], m[1][j], m[2][j]};
        r[j] = ClampedProduct(v, column);
    }
    return {r[0] + half[0], r[1] + half[1], r[2] + half[2]};
}

// ------------------------------------------------------------------ player history

void ShiftPlayerHistory() {
    const ObjectSlot* player = PlayerSlot();
    if (player == nullptr) return;
    // Runs from the oldest entry down, so each entry is copied before it is overwritten; entry 3's
    // old value is dropped.
    for (size_t k = PlayerHistoryLength - 1; k > 0; --k) {
        PlayerHistory.x[k] = PlayerHistory.x[k - 1];
        PlayerHistory.y[k] = PlayerHistory.y[k - 1];
        PlayerHistory.z[k] = PlayerHistory.z[k - 1];
        PlayerHistory.roll[k] = PlayerHistory.roll[k - 1];
        PlayerHistory.pitch[k] = PlayerHistory.pitch[k - 1];
        PlayerHistory.heading[k] = PlayerHistory.heading[k - 1];
    }
    // Position comes from the slot's previous place, while the angles are its current ones.
    PlayerHistory.x[0] = player->previous.x;
    PlayerHistory.y[0] = player->previous.y;
    PlayerHistory.z[0] = player->previous.z;
    PlayerHistory.roll[0] = player->roll;
    PlayerHistory.pitch[0] = player->pitch;
    PlayerHistory.heading[0] = player->heading;
}

// Every bit pattern of the record is accepted.
bool Validate(const PlayerHistoryRecord&) { return true; }

bool WriteRecord(const PlayerHistoryRecord& history, uint8_t* out, size_t size) {
    return WriteLaidOut(history, out, size, kHistoryLayout);
}

bool ReadRecord(const uint8_t* in, size_t size, PlayerHistoryRecord& history) {
    return ReadLaidOut(in, size, history, kHistoryLayout);
}

void ResetOrientState() {
    ObjectAxes = ObjectAxesRecord{};
    std::memset(ObjectToCamera, 0, sizeof(ObjectToCamera));
    std::memset(ObjectLight, 0, sizeof(ObjectLight));
    SunVector[0] = 18000;
    SunVector[1] = -18000;
    SunVector[2] = -18000;
    PlayerHistory = PlayerHistoryRecord{};
    // Clears any pending part rotation without restoring it.
    partFrame = PartFrame{};
}
