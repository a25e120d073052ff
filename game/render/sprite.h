// Rotated sprites: every bitmap of the flight scene (explosions, blasts,
// bitmap objects, debris flames, backdrop images), turned by any angle and
// scaled by distance.
//
// Two passes. First the run-coded rows of a frame are written into the
// off-screen view buffer as the frame's small colour numbers (below 64):
// each source row becomes a precomputed digital line of the rotation angle
// (the rotation pattern), successive rows are the same line moved one pixel
// along its minor axis, and the row starts walk along the perpendicular.
// Second, the screen box of the turned image is scanned: every run of pixels
// below 64 is replaced by the frame's palette colours and becomes a pair of
// span edges of one standalone surface of colour 0, so that the span
// renderer copies those pixels from the view buffer wherever the sprite is in
// front.
//
// A bitmap set (the memory of a bitmap object type's shape handle; offsets
// from the set's start, little-endian):
//   0 u32 offset of the palette-index area, 4 u32 colours to remap,
//   16 u32 offset of the frame offset table (u32 per frame), 24 u32 frames.
// A frame (offsets from the frame's start):
//   8 u32 image header, 12 u32 palette indexes (one byte per colour),
//   16 u16 width, 20 u16 height, 32 u32 run format n (0..8),
//   40 u32 colour count (at most 256).
// Image header: 0 int16 origin x, 4 int16 origin y (the first stored pixel
// from the anchor, y upwards), 16 the run data: rows of codes, each ended by
// 0xFE; a row whose first code is 0xFF ends the image. A colour base starts
// at 0 on every row. Codes: 0x00..0xFA (and 0xFF inside a row) a run of
// colour base + (code >> n), length code & (2^n - 1); 0xFB lo hi sets the
// base (its low byte counts); 0xFC k a gap of k; 0xFD L c a run of length L
// in colour c. A run of length L covers L + 1 steps and the next run starts
// on its last step.
#pragma once

#include <cstdint>

#include "game/render/fixmath.h"

// ------------------------------------------------------------------ bitmap sets

constexpr int32_t kBitmapSetFrameTable = 16;
constexpr int32_t kBitmapSetFrameCount = 24;
constexpr int32_t kBitmapFrameHeader = 8;
constexpr int32_t kBitmapFramePalette = 12;
constexpr int32_t kBitmapFrameWidth = 16;
constexpr int32_t kBitmapFrameHeight = 20;
constexpr int32_t kBitmapFrameFormat = 32;
constexpr int32_t kBitmapFrameColours = 40;
constexpr int32_t kBitmapFrameFieldBytes = 44;
constexpr int32_t kBitmapImageRuns = 16;
constexpr int32_t kRunListSize = 512;  // runs a row may have

constexpr uint8_t kRunBase = 0xFB;
constexpr uint8_t kRunGap = 0xFC;
constexpr uint8_t kRunLong = 0xFD;
constexpr uint8_t kRunRowEnd = 0xFE;
constexpr uint8_t kRunImageEnd = 0xFF;

// One frame of a loaded set: the set, its size, and where the frame starts.
struct BitmapFrame {
    const uint8_t* set = nullptr;
    int32_t setSize = 0;
    int32_t offset = 0;
};

// Frame n of a set; false when n is at or above the set's frame count or the
// frame's table entry lies outside the set.
bool FindBitmapFrame(const uint8_t* set, int32_t setSize, uint32_t n, BitmapFrame& frame);

// Why a set cannot be drawn safely, or nullptr: every frame's fields, image
// header and palette indexes inside the set, run format 0..8, at most 256
// colours, and run data that ends its image inside the set.
const char* CheckBitmapSet(const uint8_t* set, int32_t setSize);

// ------------------------------------------------------------------ renderer state

// The slope tables: 65536 tan(64 i angle units) for square pixels, divided by
// 1.1 for x-major lines and multiplied by 1.1 for y-major lines with aspect
// pixels (both rounded, at most 65535).
extern const uint16_t SquareSlopes[137];
extern const uint16_t AspectXSlopes[137];
extern const uint16_t AspectYSlopes[137];

struct SpriteScaleTablesRecord {
    uint16_t scale = 0;       // 256 = natural size
    uint16_t cachedStep = 0;  // the run step the length tables were filled for
    uint16_t runStep = 0;     // 8.8: destination steps per source pixel
    uint16_t rowAdvance = 0;  // 8.8: destination lines per source row
    uint16_t fracTable[256] = {};  // k x run step as 16.16: the fraction
    uint16_t intTable[256] = {};   // and the integer part
    uint16_t aspectY = 256;   // 233 with aspect pixels
    uint16_t aspectV = 256;   // 282 with aspect pixels
};
extern SpriteScaleTablesRecord SpriteScaleTables;

constexpr int32_t kRotationPatternSteps = 1024;

struct RotationPatternRecord {
    Angle16 angle = 0;
    bool valid = false;  // cleared at every flight start
    // The view the pattern was built for; a different one rebuilds it.
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t rowStride = 0;
    bool squarePixels = true;
    uint16_t sinAbs = 0;
    uint16_t cosAbs = 0;
    uint16_t sinSign = 0;  // A & 0x8000
    uint16_t cosSign = 0;  // (A + 0x4000) & 0x8000
    uint8_t flip = 0;         // 1 when A >= 0x8000
    uint8_t mirror = 0;       // 2 when the row direction points to -x
    uint8_t combination = 0;  // flip + mirror / 2
    uint8_t octant = 0;       // rowKind + mirror + flip
    uint8_t rowKind = 0;      // 0 x-major, 4 y-major
    uint16_t rowCos = 0;      // cosine of the row sub-angle
    uint16_t slope = 0;
    int32_t steps = 0;        // N
    uint16_t stepX[kRotationPatternSteps] = {};
    uint16_t stepY[kRotationPatternSteps] = {};
    // Lengths of the stretches of equal minor coordinate, and where each
    // starts (runStart[runCount] = N).
    uint16_t runLength[kRotationPatternSteps] = {};
    int32_t runStart[kRotationPatternSteps + 1] = {};
    int32_t runCount = 0;
    int32_t extentX = 0;
    int32_t extentY = 0;
    int32_t stepOffset[kRotationPatternSteps] = {};
    uint8_t perpKind = 0;  // 0 or 4
    uint16_t perpSlope = 0;
    uint16_t perpExtra = 0;
    uint16_t overlap = 0;  // J
};
extern RotationPatternRecord RotationPattern;
// Rotation patterns built since the program started (for measurements).
extern uint32_t RotationPatternBuilds;

// Palette index of each colour number of the current frame.
extern uint8_t SpriteColourMap[256];

// ------------------------------------------------------------------ interface

// The scale of a sprite at a camera depth for a type radius and a scale:
// ((radius / (|depth| >> 8)) x scale) >> 8, at most 1024; 0 nearer than 256.
uint16_t SpriteScale(int32_t depth, uint16_t radius, uint16_t scale);

// Prepares the renderer for the current view and angle A: the pattern is
// rebuilt when A, the view size, the row stride or the pixel shape differ
// from the pattern's, or after a flight start.
void SetSpriteAngle(Angle16 angle);
// SpriteColourMap from the frame's palette indexes (at most 256).
void SetSpriteColours(const BitmapFrame& frame);
// Draws the frame with its anchor at view column x and sprite row y (counted
// upwards from the view's bottom) at scale c (256 natural, at most 1024) and
// submits its spans as one standalone surface.
void DrawRotatedSprite(int32_t x, int32_t y, uint16_t c, const BitmapFrame& frame);

// The flight start: the next sprite rebuilds the pattern.
void InvalidateSpritePattern();

// Internal steps, reachable for the tests.
void SetSpriteScale(uint16_t scale);
void BuildRotationPattern(Angle16 angle);
struct SpritePoint {
    int32_t x = 0;
    int32_t y = 0;
};
// The frame point (u right, v down) turned by the pattern's angle and scaled
// by the current scale, with the aspect corrections; y upwards.
SpritePoint RotateSpritePoint(int32_t u, int32_t v);

// Puts the pattern, scale tables and colour map back as the program starts (tests call it first).
void ResetSpriteState();
