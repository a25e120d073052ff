// Frame render order: DrawFlightFrame draws one frame of the 3D flight view.
// It chooses and builds the camera (film, free, chase, target view or
// cockpit), starts a span frame, submits the backdrop, the dynamic objects
// by slot class, the static objects (or the hyperspace streaks) and the
// queued sprites, runs the span renderer into the draw target and last draws
// the moving star points.
//
// The frame only reads the simulation's records: slots whose orientation
// cache is stale are turned from their angles without refreshing the cache,
// the turning of the rotating static objects is kept here, and the craft
// state the simulation had current is current again when the frame returns.
// So a flight comes out the same whether and how often it is drawn.
#pragma once

#include <array>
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

// One attitude of the chase ring.
struct ChaseAngles {
    uint16_t roll = 0;
    uint16_t pitch = 0;
    uint16_t heading = 0;
    bool operator==(const ChaseAngles&) const = default;
};
constexpr uint16_t kChaseRingLength = 60;
// The chase camera looks with the viewed object's attitude of this many
// drawn frames ago.
constexpr uint16_t kChaseLagFrames = 5;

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
    // The viewed object's attitudes of the last drawn chase frames; the key
    // handler fills every entry with the camera angles when the external
    // view is entered.
    std::array<ChaseAngles, kChaseRingLength> chaseRing{};
    uint16_t chaseRingIndex = 0;  // 0..59: the entry the next chase frame writes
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

// How far the rotating static objects (types 100..105) have turned on screen:
// roll, pitch and heading bytes added to each record's own angles when it is
// drawn. Only drawn frames of the flight turn them, so they are the view's,
// not the record's: the record keeps its angles whatever is drawn. A frame
// drawn again as it stands (a still film) turns nothing, and the table
// starts from none again whenever the flight state is restored from a
// snapshot (a film's start, its rewind), so that a film shows the same
// frames every time it is played.
struct StaticTurnBytes {
    uint8_t roll = 0;
    uint8_t pitch = 0;
    uint8_t heading = 0;
};
extern std::array<StaticTurnBytes, 64> StaticTurn;

// ------------------------------------------------------------------ the frame

// Draws one frame of the 3D flight view into the draw target.
void DrawFlightFrame();
// The frame drawn again as the flight stands (the camera of a still film
// moves): the same drawing, but the rotating static objects do not turn.
void RedrawFlightFrame();
// The rotating static objects' turn back to none.
void ResetStaticTurn();
// The camera of the frame (the first of film, free, chase, target view and
// cockpit that applies): CameraMatrix and ViewCameraPosition.
void PlaceFrameCamera();
// The frame's submissions after the backdrop: the dynamic objects by slot
// class (the dust slots only with the dust option, outside hyperspace and
// the training course), then the static objects, or in the streak phases of
// hyperspace the streaks.
void DrawFrameObjects();
void DrawFrameStatics();

// ------------------------------------------------------------------ single objects

// Makes the slot's CraftState current, computes ObjectWorldOffset and
// ObjectViewPos of the slot and copies the view coordinates into the
// CraftState (craft slots only).
void TransformCraftToView(uint16_t slot);
// Whether an object of radius r lies in the view: offset = position - camera
// (for IsPointInView the coordinates are units of 256), d = its depth,
// s = d + r; not visible when s < 0, (s >> 8) > r, |x| - r > s or
// |y| - r > s. ObjectWorldOffset and what the test computed of ObjectViewPos
// (the depth always) stay in the registers. A slot that does not exist is
// not visible.
bool IsSlotInView(uint16_t slot, uint16_t radius);
bool IsPointInView(int16_t x, int16_t y, int16_t z, uint16_t radius);
// The lights that explosions and debris (slot class 13) within range cast on
// the craft in `slot`, at most eight in slot order, in the craft's model
// coordinates; the range is 0x4000 world units for scale shift 0 and doubles
// with each further step.
void SetupExplosionLights(uint16_t slot);

// Puts the frame renderer's view state back as the program starts (tests call it first).
void ResetFrameState();
