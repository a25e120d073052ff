/*
 * Builds the view camera's matrix with the same helpers that orient objects: SetupCamera works in
 * ObjectAxes and leaves them holding the camera's axes, so any object orientation held there
 * before the call is lost.
 */
#include "game/render/camera.h"

#include <algorithm>
#include <iterator>

#include "game/render/orient.h"

int32_t CameraMatrix[9] = {};
WorldVec ViewCameraPosition;

void SetupCamera(Angle16 roll, Angle16 pitch, Angle16 heading, Angle16 extraTurn, Angle16 viewPitch, Angle16 viewTurn,
                 ObjectSlot* slot) {
    MatrixFromHeadingPitch(pitch, heading, slot);
    ApplyRoll(roll, extraTurn, slot);
    // The up row becomes the down axis, the rear row the forward axis.
    for (int k = 0; k < 3; ++k) {
        ObjectAxes.up[k] = -ObjectAxes.up[k];
        ObjectAxes.rear[k] = -ObjectAxes.rear[k];
    }
    // Copied before the view pitch so that the view turn uses the down axis as it stood unpitched.
    const int32_t down[3] = {ObjectAxes.up[0], ObjectAxes.up[1], ObjectAxes.up[2]};
    RotateAboutAxis(ObjectAxes.side[0], ObjectAxes.side[1], ObjectAxes.side[2], viewPitch);
    RotateAboutAxis(down[0], down[1], down[2], viewTurn);
    const int32_t* side = ObjectAxes.side;
    const int32_t* lower = ObjectAxes.up;
    const int32_t* forward = ObjectAxes.rear;
    // Components 0, 2 and 1 of each axis run down one column, which gives the x, z, y row order.
    const int32_t m[9] = {side[0], lower[0], forward[0], side[2], lower[2], forward[2], side[1], lower[1], forward[1]};
    for (int k = 0; k < 9; ++k) CameraMatrix[k] = m[k];
}

void ResetCameraState() {
    std::fill(std::begin(CameraMatrix), std::end(CameraMatrix), 0);
    ViewCameraPosition = WorldVec{};
}
