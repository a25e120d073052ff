// The film viewer: a film replayed in a 320 x 123 view under the camera
// panel, with a camera that follows an object, flies freely or turns to
// track a second object, pause and play, a fast mode, restart, and a
// take-control command that lets the player fly on live from the film's
// current moment. Playback itself (the film file, the working files, the
// records) is game/flight/filmplay.h.
//
// Screen layout (320 x 200): the camera panel (view bank FILM of the
// cockpit folder) fills the screen; the 3D view is 320 x 123 from row 8;
// the followed object's label at x 139..211 and its status word at x
// 241..279 on rows 167..172; the tracked object's at the same x on rows
// 181..186; the film name centred in x 130..169, rows 150..155; the
// remaining-capacity counter at x 115..126 of the same rows; the status
// line on rows 190..199. Texts are in the small flight font.
//
// Keys: P play and pause; A fast mode on and off; R rewind; C and c the
// followed object back and on, O and o the tracked object, T tracking on
// and off; F the free camera; E, L and Esc leave (MissionState 15, 14, 16);
// S takes the controls. The first button holds zoom in (towards the object,
// or forward with the free camera), the second zoom out; the stick turns
// the camera about the followed object or turns the free camera.
#pragma once

#include <cstdint>

#include "game/render/fixmath.h"

// The camera panel's images in the shared image table.
constexpr uint16_t kFilmPanelImageFirst = 227;
constexpr uint16_t kFilmPanelImageCount = 38;
// The 3D view under the camera panel.
constexpr int32_t kFilmViewWidth = 320;
constexpr int32_t kFilmViewHeight = 123;
constexpr int32_t kFilmViewRow = 8;

// The camera limits.
constexpr uint16_t kFilmZoomRest = 64;
constexpr uint16_t kFilmZoomMost = 0x6000;
constexpr uint16_t kFilmZoomStep = 128;
constexpr uint16_t kFilmCameraStartDistance = 1280;
constexpr uint16_t kFilmCameraFarthest = 5120;
constexpr int32_t kFilmCameraReach = 0x1000000;

// The craft types the player may take the controls of.
bool FilmTakeControlType(uint8_t objectType);

struct FilmCameraRecord {
    WorldVec position;           // the free position; kept within +-kFilmCameraReach when moved
    uint16_t followed = 0;       // the player's slot at the start
    Angle16 pitch = 0;           // of the free camera, or the followed object's
    Angle16 heading = 0;
    Angle16 roll = 0;
    Angle16 viewPitchOffset = 0;  // stick-controlled turns about the followed object
    Angle16 viewTurnOffset = 0;
    uint16_t freeCamera = 0;
    uint16_t zoomSpeed = kFilmZoomRest;
    uint16_t distance = kFilmCameraStartDistance;
    uint16_t tracked = 0xFFFF;
    // The object types of the followed and the tracked object when their
    // labels were drawn: a different type means the object is gone.
    uint16_t followedType = 0;
    uint16_t trackedType = 0;
};
extern FilmCameraRecord FilmCamera;

// The viewer's own state: the exit and take-control flags, the message on
// the status line (0xFFFF none) and its ticks left, whether each label is
// shown and the status word index shown last in it (0xFFFF none).
struct FilmViewerRecord {
    uint8_t exit = 0;
    uint8_t takeControl = 0;
    uint16_t statusMessage = 0xFFFF;
    uint16_t statusTimer = 0;
    uint8_t followedShown = 0;
    uint8_t trackedShown = 0;
    uint16_t followedStatus = 0xFFFF;
    uint16_t trackedStatus = 0xFFFF;
};
extern FilmViewerRecord FilmViewer;

// The label events of UpdateFilmLabels.
constexpr uint16_t kFilmShowFollowed = 17;
constexpr uint16_t kFilmClearFollowed = 16;
constexpr uint16_t kFilmShowTracked = 15;
constexpr uint16_t kFilmClearTracked = 14;

// The status line's time.
constexpr uint16_t kFilmStatusTicks = 944;

// The flight's mode 1: loads the film of FilmName and runs the viewer until
// E, L or Esc (MissionState 15, 14, 16); S flies on live, after which the
// film is loaded again and shown from its start. A film that cannot be
// loaded, at the start or after a live flight, ends the viewer at once with
// MissionState 16.
void RunFilmViewer();
// The viewer's set-up: the sound muted, the film loaded with the model
// banks, the voice bank and the player's cockpit, the camera panel built
// and the film rewound, paused. False when the film cannot be loaded.
bool StartFilmViewer();
// One stay in the viewer: the camera at the player, paused, labels and the
// name drawn, then passes until the exit flag is set.
void RunFilmViewerLoop();
// The camera reset and the panel texts of the loop's start.
void StartFilmViewerLoop();
// One pass of the loop: keys, sound, one frame (played, or the camera of
// the still film drawn), the capacity counter and the status line.
void FilmViewerPass();
// Reads the devices (PollInput, MixControls), then ApplyFilmInput.
void HandleFilmKey();
// FlightKey, ControlButtons and the stick words acted on.
void ApplyFilmInput();
// The camera of a replayed frame, called by the frame renderer while a film
// plays back: CameraMatrix, ViewCameraPosition and the camera of
// FlightView. A followed object that is gone gives way to the player's
// craft; a tracked object that is gone ends tracking.
void PlaceFilmCamera();
// The free position behind object `id` along the camera's forward axis, at
// about its radius plus the camera distance.
void PlaceCameraBehind(uint16_t id);
// In-flight message n on the status line at once, coloured by its first
// byte; the status timer set.
void ShowFilmStatus(uint16_t n);
// Label events: kFilmShowFollowed, kFilmClearFollowed, kFilmShowTracked,
// kFilmClearTracked; others change nothing.
void UpdateFilmLabels(uint16_t event);
// Object `id`'s label, centred in the current text window.
void DrawFilmObjectLabel(uint16_t id);
// The status word of object `id` (strings-file slot 577 + index): 0 active,
// 2 disabled, 3 captured, 4 a dumb warhead, 5 a homing one, 6 no shields.
uint16_t FilmObjectStatus(uint16_t id);
// The film name centred in its box.
void DrawFilmName();
// The player's cockpit back after the camera panel: its panel images, its
// view (18 from outside or on another object), the message area.
void RestorePlayerCockpit();
// The remaining-capacity counter's value: 100 less the percentage of
// FilmRecordLimit played, at most 99.
uint16_t FilmCapacityLeft();

// The camera and viewer state as at program start (tests call it first).
void ResetFilmViewerState();
