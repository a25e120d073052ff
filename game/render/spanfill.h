// Span renderer, back half: row resolution, fill and shade.
//
// RenderSpans walks the view rows from top to bottom, keeps the active
// edges sorted by x, decides at every edge crossing which surface is in
// front (no depth buffer), and fills each span straight into the draw
// target: the screen through the VESA window (one bank selection a row), or
// the off-screen buffer of SelectDrawTarget (never banked). Pixels behind the
// cockpit panel are skipped by a run-length mask per row; background pixels
// outside the covered part of a row are written only where the previous
// frame drew (the per-row extents of the viewport).
//
// CockpitRowMask, one record per view row, one after another: a signed
// state byte (negative: the row begins with a covered run), then run
// lengths alternating covered and visible: a byte 1..255 is the length, a 0
// byte and a byte n (1..255) is n + 255, two 0 bytes and a byte n is n + 511.
// A row is read up to the view width; a row that ends short, or a mask that
// ends, leaves the rest covered.
#pragma once

#include <cstdint>

#include "game/render/spanedge.h"

// The flight work buffer: the face-order records from its start (model.h),
// the cockpit row masks at FlightViewport.rowMaskOffset. Without one, every
// row is visible and no object surface can be resolved.
extern uint8_t* SpanWorkBuffer;
extern int32_t SpanWorkBufferBytes;
void SetSpanWorkBuffer(uint8_t* address, int32_t bytes);

// Opens a frame: the view constants, empty row lists, both stores locked,
// the counters at their start (standalone and object counters 1;
// CurrentObjectId, the face-order buffer use and the markings counter 0).
void BeginSpanFrame();
// Fills the frame's spans into the draw target and releases the stores.
void RenderSpans();
// Every row's left extent 0 and right extent the view width, so that the
// next frame rewrites the whole row's background.
void BuildShadeTables();
// The key high byte of the front one of two surfaces.
uint16_t CompareSurfaces(uint16_t u, uint16_t v);
// The row loop's fill: from the span start to the current column with the
// front surface (only while RenderSpans runs).
void FillSpan();

// The renderer's program-wide state as at start-up: stores unlocked and
// forgotten, no work buffer, the vertical offset, counters, standalone
// tables and the polygon and mesh work state cleared.
void ResetSpanRenderer();
