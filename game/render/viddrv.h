// Flight video drivers: every 2-D output of the flight screens that does not
// come from the span renderer.
//
// A driver is a table of 13 operations, one table per display mode (mode 13h
// and VESA 101h; only the glyph slot differs). The layer keeps the screen
// geometry and the draw target (the VGA window at 0xA0000, or an off-screen
// buffer chosen with SelectDrawTarget), the software palette with its
// black-out and brightness, and the flight viewport with its off-screen view
// buffer.
//
// Screen access: a byte of the draw target lies at the row offset of its row
// (row x stride) plus its column. While the draw target is the screen and the
// mode is not 13h, that offset is split into a bank (offset / bank step) and
// the offset in it, and window A is placed on the bank with SetVesaBank
// (game/render/vesa.h) once per row; the bank cache makes repeated requests
// for the same bank free.
//
// Every write is clipped to the draw target (its width and rows); rectangles
// are also clipped to the text window, view lines to the view.
#pragma once

#include "game/render/frame.h"

#include <cstdint>

// ------------------------------------------------------------------ driver tables

struct VideoDriver {
    void (*reset)();                                                            // 0
    void (*blackOut)();                                                         // 1
    void (*refreshPalette)();                                                   // 2
    void (*setPaletteRange)(const uint8_t* rgb, int32_t first, int32_t count);  // 3
    void (*getPalette)(uint8_t* rgb768);                                        // 4
    void (*setPalette)(const uint8_t* rgb768);                                  // 5
    int32_t (*pixelOffset)(int32_t x, int32_t y);                               // 6
    // 7: `size` bounds the reading of the byte stream.
    void (*drawRle)(const uint8_t* data, int32_t size, int32_t x, int32_t y, uint8_t transparent, int32_t mirror);
    void (*glyph)(uint8_t c);                                                                      // 8
    void (*clearWindow)();                                                                         // 9
    void (*fillRect)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);                              // 10
    void (*getBlock)(uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height);        // 11
    void (*putBlock)(const uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height);  // 12
};

extern const VideoDriver VideoDriver320;  // mode 13h
extern const VideoDriver VideoDriver640;  // VESA 101h
// The active slots.
extern VideoDriver ActiveVideoDriver;

// Copies the table's 13 operations into the active slots.
void InstallVideoDriver(const VideoDriver& driver);
// The 640x480 table in mode 101h, the 320x200 table in every other mode;
// stores the detail level (0..3) in the display record.
void SelectVideoDriver(uint8_t detailLevel);

// ------------------------------------------------------------------ screen

constexpr int32_t kFlightMaxRows = 480;      // rows of the row offset table
constexpr int32_t kFlightMaxViewRows = 484;  // rows of an extent array
constexpr uint8_t kScopeBackgroundColor = 44;
constexpr uint8_t kScopeMarkerColor = 206;

struct FlightScreenRecord {
    int32_t width = 320;
    int32_t height = 200;
    int32_t pitch = 320;                     // bytes per scan line of the screen
    int32_t viewHeight = 189;                // the 3D view's height
    int32_t rowOffset[kFlightMaxRows] = {};  // row x the draw target's stride
    // Null while the screen window is the draw target.
    uint8_t* buffer = nullptr;
    int32_t targetStride = 320;  // bytes per row of the draw target
    int32_t targetRows = 200;
    // The radar marker shape: (dx, dy) pairs.
    const int8_t (*marker)[2] = nullptr;
    int32_t markerPoints = 0;
};
extern FlightScreenRecord FlightScreen;

// With a buffer, output goes to it (stride bytes a row, `rows` rows, at most
// kFlightMaxRows); with none, back to the screen window with the screen's
// pitch and height.
void SelectDrawTarget(uint8_t* buffer, int32_t stride, int32_t rows);

// The first byte of row y of the draw target, placed in the VESA window
// when banked; null outside the draw target. `reading` places window B on
// the same bank too.
uint8_t* DrawTargetRow(int32_t y, bool reading);
// Bytes a row of the draw target holds: the screen's width or the buffer's
// stride.
int32_t DrawTargetWidth();

// ------------------------------------------------------------------ palette

struct FlightPaletteRecord {
    uint8_t entries[768] = {};  // 6-bit components
    uint8_t blackOut = 0;
    uint8_t shown = 0;          // the timer callback steps entries 248..250 only while set
    uint16_t brightness = 256;  // 256, 320, ... 704
};
extern FlightPaletteRecord FlightPalette;

// One entry through the brightness transform (w = 256 copies it).
void BrightnessTransform(const uint8_t in[3], uint16_t brightness, uint8_t out[3]);

// Slots 1 and 2 of the active driver.
void BlackOutPalette();
void RefreshPalette();

// ------------------------------------------------------------------ viewport

struct FlightViewportRecord {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t halfWidth = 0;
    uint16_t halfHeight = 0;
    uint16_t widthMinusOne = 0;
    uint16_t heightMinusOne = 0;
    int32_t screenOffset = 0;
    int32_t row = 0;
    int32_t column = 0;
    uint8_t* viewBuffer = nullptr;    // width x height bytes
    uint32_t rowMaskOffset = 0xC000;  // of the cockpit row mask in the flight work buffer
    int32_t* leftExtent = nullptr;    // per view row (the span renderer's extents)
    int32_t* rightExtent = nullptr;
};
extern FlightViewportRecord FlightViewport;


void SetViewBuffer(uint8_t* address);
// A viewport reaching past the screen is clamped to it.
void SetViewport(int32_t width, int32_t height, int32_t screenOffset);
void ClearViewBuffer();
// The view rows (width x height bytes of source) to the screen at the
// viewport offset.
void BlitViewToScreen(const uint8_t* source);
// `oldView` holds what the screen shows; only the changed words of
// `newView` are written.
void BlitViewDelta(const uint8_t* oldView, const uint8_t* newView);
void DrawViewLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
// One level: a second push before the pop fails a library check.
void PushViewport(int32_t width, int32_t height, int32_t rebuild, int32_t screenOffset);
void PopViewport();

// ------------------------------------------------------------------ images

// Turns the 24-bit colour tables of the bitmap block in `handle` into palette
// indexes (nearest software palette entry among 64..255).
void RemapImageToPalette(uint16_t handle);
void DrawRleSilhouette(const uint8_t* data, int32_t size, int32_t x, int32_t y, uint8_t transparent, uint8_t colour);
// Moves a screen-sized buffer (screen width x height bytes) by `rows` rows,
// up when `up` is set; uncovered rows keep their bytes.
void ScrollBufferRows(uint8_t* buffer, int32_t rows, int32_t up);
// Fills from the text cursor to the text window's right edge, one line
// height, with the text background colour.
void EraseToLineEnd();

// ------------------------------------------------------------------ radar

struct ScopeDot {
    uint16_t x;
    uint16_t y;
    uint8_t colour;
    uint8_t state;  // bit 0 drawn at (x, y), bit 1 at (x, y + 1)
};
void DrawScopeDots(ScopeDot* dots, int32_t count);
void EraseScopeDots(const ScopeDot* dots, int32_t count);

// The marker's centre (set by the radar before DrawScopeMarker) and the
// screen bytes it covers.
struct ScopeMarkerRecord {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t saved[12] = {};
    uint8_t savedValid[12] = {};
};
extern ScopeMarkerRecord ScopeMarker;
void DrawScopeMarker();
void EraseScopeMarker();

// ------------------------------------------------------------------ slot operations

void DrvReset();
void DrvBlackOut();
void DrvRefreshPalette();
void DrvSetPaletteRange(const uint8_t* rgb, int32_t first, int32_t count);
void DrvGetPalette(uint8_t* rgb768);
void DrvSetPalette(const uint8_t* rgb768);
int32_t DrvPixelOffset(int32_t x, int32_t y);
// RLE sprite codes: 0..250 a run of (code & 3) + 1 pixels of colour base +
// code / 4; 251 b: base = b; 252 c n: n + 1 pixels c, c + 1, c, ...; 253 n c:
// n + 1 pixels of c; 254 next row; 255 end. Runs of the transparent colour
// only advance (252 runs are never transparent).
void DrvDrawRle8(const uint8_t* data, int32_t size, int32_t x, int32_t y, uint8_t transparent, int32_t mirror);
void DrvClearWindow8();
void DrvFillRect8(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void DrvGetBlock8(uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height);
void DrvPutBlock8(const uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height);

// Puts the active driver, screen, palette, viewport and row extents back as the program starts (tests call it first).
void ResetVideoDriverState();
