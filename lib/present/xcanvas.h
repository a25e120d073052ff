// XCANVAS: the off-screen images the library draws into and the path by
// which they reach the screen.
//
// The front canvas is an 8-bit bitmap of the screen's size. With double
// buffering a second bitmap, the screen shadow, mirrors the screen, so that
// a show writes only the bytes that differ from what the screen shows.
// "Shadow maintenance" says that the shows keep the shadow equal to the
// screen; "shadow in sync" that it is known to be equal now (code that
// writes the screen another way invalidates it).
//
// Drawing goes to the active bitmap, normally the current canvas (the front
// canvas unless a bitmap was pushed on the stack of 4). Its pixel address,
// row stride, height and clip are cached for the drawing primitives, and a
// compaction callback activates it again after memory moved. The clip is
// stored as given, even beyond the bitmap (XCanvasGetClip and
// XCanvasClipRect see it so); everything that writes pixels uses the
// drawing clip, the stored clip cut to the active bitmap.
//
// The module fills the canvasGetRect and screenshot entries of XUpcalls
// (lib/platform/xupcall.h): the input poll's Alt+O calls the screenshot
// hook with the active bitmap's pixels, width and height and the current
// palette.
#pragma once

#include <cstdint>

#include "lib/platform/xbm.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XPalette;

// The program's screenshot writer.
using XCanvasScreenshotHook = void (*)(uint8_t* pixels, int16_t width, int16_t height, XPalette* palette);

constexpr int16_t XCANVAS_STACK_DEPTH = 4;

// ---------------------------------------------------------------- life cycle
// Check 12 when started; 10 when a bitmap or the scratch memory cannot be
// had; 11 when no compaction callback slot is free. 1.
int16_t XCanvasInit(uint16_t scratchBytes, int16_t width, int16_t height, int16_t doubleBuffer);
void XCanvasShutdown();
// For tests: forgets the module's state without freeing anything.
void XCanvasReset();

// ---------------------------------------------------------------- canvases and stack
XBitmap* XCanvasGetCurrent();
XBitmap* XCanvasGetFront();
XBitmap* XCanvasGetShadow();  // null without double buffering
// The bitmap becomes current and active (1); a fifth push fails check 7.
int16_t XCanvasPush(XBitmap* bitmap);
// Check 7 with an empty stack.
void XCanvasPop();
void XCanvasRefresh();
// Caches the bitmap's pixel address, size and clip and makes it the active
// bitmap (check 9 for none, 10 without pixels).
void XCanvasActivate(XBitmap* bitmap);
XBitmap* XCanvasGetActive();
// The active bitmap's cached pixel (0, 0) and row stride, for the
// executors that write without tests.
uint8_t* XCanvasActivePixels();
int16_t XCanvasActivePitch();

// ---------------------------------------------------------------- clip and geometry
// (0, 0, width, height) of the active bitmap.
void XCanvasGetRect(XRect* out);
void XCanvasSetClip(const XRect* rect);
void XCanvasGetClip(XRect* out);
void XCanvasResetClip();
// Intersects the rectangle with the stored clip; 1 when not empty.
int16_t XCanvasClipRect(XRect* rect);
// The stored clip cut to the active bitmap: what every pixel write uses.
// 1 when it is not empty.
int16_t XCanvasGetDrawingClip(XRect* out);

// ---------------------------------------------------------------- drawing
void XCanvasClear();
// Fills the rectangle with logical colour 0, the clip lifted meanwhile.
void XCanvasEraseRect(const XRect* rect);
// Copies into the active bitmap, clipped to the source's clip and the
// drawing clip, transparent by the source's flag; the grab copies a
// rectangle of the active bitmap into another bitmap.
void XCanvasDrawBitmap(const XBitmap* bitmap, int16_t x, int16_t y);
void XCanvasDrawBitmapClip(const XBitmap* bitmap, int16_t x, int16_t y);
void XCanvasDrawBitmapRect(const XBitmap* bitmap, const XRect* rect, int16_t x, int16_t y);
void XCanvasGrabRect(XBitmap* bitmap, const XRect* rect, int16_t x, int16_t y);

// ---------------------------------------------------------------- screen shadow
int16_t XCanvasIsDoubleBuffered();
int16_t XCanvasShadowMaintained();
int16_t XCanvasShadowInSync();
void XCanvasShadowEnable();
void XCanvasShadowDisable();
void XCanvasShadowInvalidate();
void XCanvasShadowValidate();
void XCanvasCopyToShadow();
void XCanvasCopyFromShadow();
void XCanvasCopyRectToShadow(const XRect* rect);
void XCanvasCopyRectFromShadow(const XRect* rect);

// ---------------------------------------------------------------- showing
// The view loop's show: the whole canvas through XFadeRun, bracketed by the
// cursor's show calls.
void XCanvasShow(int16_t full);
// The dirty rectangles inside the rectangle (a compare-and-copy while the
// shadow is in sync); the dirty list is flipped at the end.
void XCanvasShowDirty(const XRect* rect);
// One rectangle of the front canvas, cut to the drawing clip, now.
void XCanvasShowRect(const XRect* rect);
// A rectangle of the front canvas to the screen at (x, y), and into the
// shadow at its own position.
void XCanvasShowRectAt(const XRect* rect, int16_t x, int16_t y);

// ---------------------------------------------------------------- others
XHandle XCanvasGetScratch(uint16_t* size);
void XCanvasSetScreenshotHook(XCanvasScreenshotHook hook);
