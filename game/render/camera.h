// Camera set-up: the camera matrix of the view camera.
//
// CameraMatrix holds the camera's side axis (screen columns grow along it),
// down axis (screen rows grow along it) and forward axis (depth), component
// by component in the world order x, z, y:
//   m0 side.x  m1 down.x  m2 forward.x
//   m3 side.z  m4 down.z  m5 forward.z
//   m6 side.y  m7 down.y  m8 forward.y
// so a world offset (dx, dy, dz) lies at camera x = dx m0 + dy m6 + dz m3,
// y = dx m1 + dy m7 + dz m4, depth = dx m2 + dy m8 + dz m5 (Unit15).
#pragma once

#include <cstdint>

#include "game/render/fixmath.h"

struct ObjectSlot;

extern int32_t CameraMatrix[9];
// Where the view camera is.
extern WorldVec ViewCameraPosition;

// Builds CameraMatrix: the axes of (roll, pitch, heading, extra turn) as for
// an object (with a slot, its caches are refreshed too), the up and rear rows
// negated into the down and forward axes, then turned by the view pitch about
// the side axis and by the view turn about the down axis.
void SetupCamera(Angle16 roll, Angle16 pitch, Angle16 heading, Angle16 extraTurn, Angle16 viewPitch, Angle16 viewTurn,
                 ObjectSlot* slot);

// Puts the camera matrix and position back as the program starts (tests call it first).
void ResetCameraState();
