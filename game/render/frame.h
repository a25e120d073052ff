// Frame render order: the view-space registers of the object being drawn.
#pragma once

#include <cstdint>

// Camera-space position of the current object's origin: x to the right, y
// down the screen, depth.
extern int32_t ObjectViewPos[3];

// When set, ComputeObjectToCamera turns the sun into the object's model
// coordinates for shading; 1 except while a training gate is drawn.
extern uint8_t SunLightingFlag;

// The palette index of empty view pixels (251 at the end of every frame) and
// the flag of a disturbed view, which the star field and the view clear read.
extern uint8_t ViewBackgroundColor;
extern uint16_t ViewRedrawFlag;

// The view selection: what the camera is attached to and how it looks.
struct FlightViewState {
    uint16_t viewObjectId = 0;  // a slot, 0x3800 + n a static object, 0xFFFF the free camera
    uint16_t externalView = 0;  // the camera is outside the viewed object
    int16_t chaseDistance = 0;  // extra distance of the external camera, world units
    uint16_t targetView = 0;    // the view follows the current target
    uint16_t chaseLag = 0;      // with targetView: the lagging chase camera
    uint16_t cameraRoll = 0;
    uint16_t cameraPitch = 0;
    uint16_t cameraHeading = 0;
    uint16_t extraTurn = 0;
    uint16_t viewPitchOffset = 0;
    uint16_t viewTurnOffset = 0;
};
extern FlightViewState FlightView;

// The id of the object whose surfaces are being submitted: 0x3000 for the
// backdrop, a slot index, 0x3800 + n for static object n (raised by 0x7000
// for large-scale shapes).
extern uint16_t CurrentObjectId;

// The current object's position minus the camera position (world axes).
extern int32_t ObjectWorldOffset[3];
// The radius word of the current object's type.
extern uint16_t ObjectRadius;

// A light that an explosion casts on the craft being drawn: position in the
// lit model's coordinates and strength.
struct PointLight {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t strength = 0;
};
constexpr int32_t kPointLightCount = 8;
extern PointLight PointLights[kPointLightCount];
// The lights in use (0 except while one craft is drawn).
extern int32_t PointLightCount;

// Draws one frame of the 3D flight view into the draw target.
void DrawFlightFrame();

// Puts the frame renderer's view state back as the program starts (tests call it first).
void ResetFrameState();
