// XSTYLE: the one look of the library's widgets and dialogs. Bevelled
// buttons, panels and sunken fields are painted with the paint-list
// painters (lib/present/xpaint.h) in logical colours (lib/present/xremap.h)
// turned into palette indices at every paint, so the look follows the
// current palette. Labels and captions are centred with XFontDrawInRect.
//
// Logical colours: 0 black (outlines, field faces), 1 darkest grey (outer
// bottom and sides of buttons, label text), 2 dark grey (inner bottom and
// sides, panel dark edges, pressed outlined face, captions), 3 face grey, 4
// light grey (inner tops, panel light edges, pressed labels, highlighted
// captions), 5 lightest (outer tops); 19 to 23 the blue ramp (outer bottom,
// inner bottom, face, inner top, outer top); 36 the highlight face.
//
// The dialog pieces are the frames of one actor (ANIM, DELT or "RAW "):
// piece p in state s is frame p x 2 + s, drawn centred in a rectangle.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

struct XActor;

constexpr int16_t XSTYLE_PIECES = 14;

// For tests: forgets the piece actor (it is not freed here).
void XStyleReset();

// Palette indices of logical colours 3, 2 and 4.
int16_t XStyleFaceColour();
int16_t XStyleDarkColour();
int16_t XStyleLightColour();

// Buttons and panels (pressed swaps the top and bottom edge colours).
void XStyleDrawButton(const XRect* rect, int16_t pressed);
void XStyleDrawBlueButton(const XRect* rect, int16_t pressed);
// A frame in logical 0, inside it the button with face 3 (2 when pressed).
void XStyleDrawOutlinedButton(const XRect* rect, int16_t pressed);
void XStyleDrawHighlightButton(const XRect* rect, int16_t pressed);
void XStyleDrawPanel(const XRect* rect, int16_t pressed);
// A sunken single bevel with a black face.
void XStyleDrawField(const XRect* rect);

// Font slot 0 in logical 1; pressed: logical 4, centred in the rect with
// its right and bottom moved in by 2. Check 8 for no text, 9 for no rect.
void XStyleDrawLabel(const char* text, const XRect* rect, int16_t pressed);
// Font slot 1 in logical 4 when highlighted, else 2.
void XStyleDrawCaption(const char* text, const XRect* rect, int16_t highlight);

// The face of a double bevel (inset by 2) and of a single one (by 1).
void XStyleButtonInterior(XRect* rect);
void XStylePanelInterior(XRect* rect);

void XStyleSetPieceActor(XActor* actor);
void XStyleClearPieceActor();
XActor* XStyleGetPieceActor();
// Frame piece x 2 + state of the piece actor centred in the rect; check 7
// for a piece outside 0 to 13 or a state outside 0 to 1; nothing without a
// piece actor.
void XStyleDrawPiece(int16_t piece, const XRect* rect, const XRect* clip, int16_t state);
// The actor's cel centred in the rect (halves rounded down), placed by its
// cel offset, drawn by its type's draw routine with redraw 1: DELT and RAW
// actors their current cel; an ANIM actor the frame asked for, its own
// frame and fraction kept (a frame outside its frames draws nothing). Check
// 7 for another type.
void XStyleDrawActorCentred(XActor* actor, const XRect* rect, const XRect* clip, int16_t frame);
