// The front end's 3D craft preview, which draws through the flight renderer.
//
// The training, combat and blueprint screens show craft in 3D in rectangles
// of the 320x200 front-end screen. Each view is a custom actor whose draw
// callback renders into the canvas through the flight renderer: the path
// view plays a recorded flight of an MTRX resource (a camera and up to four
// craft over the star field), a model view shows one craft model turning in
// front of a fixed camera.
//
// Everything of the renderer the preview changes (option words, colour-band
// table, light vector, star pattern, highlight, vertical view offset, draw
// target, viewport, work stores, display mode words) is kept at
// OpenCraftPreview and put back by CloseCraftPreview, so that a flight after
// a preview runs exactly as one without.
//
// MTRX resource (little-endian int16): frame count F, position count P,
// object count M, then F frames of S = 12 + 6P + 24M bytes: the camera's
// position triplet, its angle triplet (heading, roll, pitch), P position
// triplets (the last one counts), M objects of a 3x3 orientation matrix
// (forward, side and up rows, Unit15) and a position triplet.
//
// SHIP resource: a 16-bit length L, then L bytes of shape data as a model
// bank handle holds it (two unread bytes, then the shape).
#pragma once

#include <array>
#include <cstdint>

struct XActor;
struct XResFile;

constexpr int16_t kPreviewTraining = 1;
constexpr int16_t kPreviewCombat = 2;
constexpr int16_t kPreviewBlueprint = 3;

// View kinds (index of the view records).
constexpr int16_t kPreviewPathView = 0;
constexpr int16_t kPreviewModelView = 1;
constexpr int16_t kPreviewBlueprintView = 2;
constexpr int16_t kPreviewViewCount = 3;

constexpr int16_t kPreviewMostObjects = 4;
constexpr int32_t kPreviewRowMaskBytes = 65000;
constexpr int32_t kPreviewSlotBytes[2] = {15000, 9000};
constexpr int32_t kPreviewBlueprintSlotBytes = 33000;
constexpr int16_t kPreviewBandCount = 45;
constexpr int16_t kPreviewOffsetBands = 39;

// 1 while the preview is open (OpenCraftPreview until CloseCraftPreview); the
// renderer's surface comparison reads it.
extern int32_t CraftPreviewOpen;

struct PreviewViewRecord {
    int16_t exists = 0;
    int16_t enabled = 0;
    int16_t style = 0;  // 0 path, 1 turning model, 2 spinning and nodding model
    int32_t cameraPosition[3] = {};
    uint16_t cameraAngles[6] = {};  // pitch, roll, heading, extra turn, view pitch, view turn
    uint16_t modelAngles[4] = {};   // roll, pitch, heading, extra turn of the object
    XActor* actor = nullptr;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};

// The layout of an MTRX resource, when it may be used.
struct PreviewPathLayout {
    int16_t frames = 0;
    int16_t positions = 0;
    int16_t objects = 0;
    int32_t frameBytes = 0;
};
// Whether `size` bytes of MTRX data make a usable path: F > 0, P >= 0,
// M >= 0 and the 6-byte head and F frames inside the data.
bool CheckPreviewPath(const uint8_t* data, int32_t size, PreviewPathLayout* out);

// One frame of a path as the draw reads it: the camera's place and angles,
// the last position triplet (when P > 0), and at most four objects.
struct PreviewPathFrame {
    int32_t camera[3] = {};
    uint16_t angles[3] = {};  // pitch, roll, heading: the angle triplet reversed
    int32_t lastPosition[3] = {};
    int16_t objectCount = 0;
    int32_t matrix[kPreviewMostObjects][9] = {};
    int32_t position[kPreviewMostObjects][3] = {};
};
PreviewPathFrame ReadPreviewPathFrame(const uint8_t* frameData, const PreviewPathLayout& layout);

// The row mask of a view (rows top..bottom - 1): per row byte 1, then the
// width as one byte when below 256, else byte 0 and width - 256. Writes at
// most `capacity` bytes; the bytes written.
int32_t FillPreviewRowMask(uint8_t* mask, int32_t capacity, int16_t top, int16_t bottom, int16_t width);

// The preview of a mode: its views as custom actors, the path of modes 1
// and 2, the work stores, the models, the renderer set up for the front end.
void OpenCraftPreview(int16_t mode);
// Frees the preview and puts the renderer back as the preview found it, with
// its wanted display mode from the front end's display choice.
void CloseCraftPreview();
// Frees the path and loads the named MTRX of "matrix.pqd" (none when it is
// missing or not usable: the path view shows its backdrop and stars).
void SetPreviewPath(const char* name);
// All views enabled, the path view at frame 0.
void EnablePreviewViews();
// The path view disabled (not in mode 3), and at frame 0.
void HidePreviewPath();

// Reads the SHIP resource `model` of the PQD file `file` (resource folder)
// into model slot `slot`; a missing file or resource, a SHIP longer than the
// slot or shape data the renderer's checks refuse loads nothing (size 0).
void LoadPreviewModel(const char* file, const char* model, int16_t slot);

// The view loop of a screen with the preview open, with its frame hook
// (ShowCursorFirstFrame when none); afterwards the input capture released,
// the hook cleared, the preview closed, erasing on again, the cursor
// hidden and the screen's resource file (when given) closed. The loop's result.
int16_t RunPreviewScreenLoop(void (*hook)(int32_t frame), XResFile* file);
// A frame hook: the cursor shown on frame 0.
void ShowCursorFirstFrame(int32_t frame);

// The blueprint screen's selected part kind (-1 none); the highlighted one
// blinks with it.
void SetPreviewSelectedPart(int16_t kind);
// Adds `delta` to the nodding (second) orientation value of the model
// views of style 2 (the blueprint screen's tilt).
void TiltPreviewModel(int16_t delta);
// The first `count` bytes of the model in `slot` into `out`: false (out
// untouched) when the model is shorter or none is loaded.
bool ReadPreviewModelHead(int16_t slot, uint8_t* out, int32_t count);

// The actors' callbacks.
void TickPreviewView(XActor* actor, int32_t frame);
int16_t DrawPreviewView(XActor* actor, const struct XRect* screen, const struct XRect* clip, int16_t x, int16_t y,
                        int16_t redraw);

// For the screens and tests.
int16_t GetPreviewMode();
const PreviewViewRecord& GetPreviewView(int16_t kind);
int32_t GetPreviewModelSize(int16_t slot);
int16_t GetPreviewPathFrame();
// The position of the model views' craft as last drawn.
std::array<int16_t, 3> GetPreviewModelPosition();
bool HasPreviewPath();
int16_t GetPreviewHighlightedPart();
// The preview's own colour-band table (45 bands of 16 palette indexes) and
// the offsets modes 1 and 2 add to the first 39 bands.
const uint8_t* PreviewBandTable();
int16_t PreviewBandOffset(int16_t mode, int16_t band);

// The preview closed, as the program starts (tests call it first).
void ResetCraftPreviewState();
