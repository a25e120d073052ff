// XSTYLE: buttons, panels, fields, labels and dialog pieces.
#include "lib/present/xstyle.h"

#include "lib/platform/xlib.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xactraw.h"
#include "lib/present/xfont.h"
#include "lib/present/xpaint.h"
#include "lib/present/xremap.h"

namespace {

// Module name passed with every check in this file, so failures are reported under it.
const char* const kModule = "XSTYLE.C";

// Only referenced here; resetting drops the pointer without freeing the actor.
struct XStyleState {
    XActor* pieces = nullptr;
};

XStyleState xstyle;

// Maps a logical colour to a palette index through XRemapColour on every call, so a palette change
// shows at the next paint.
int16_t Colour(int16_t logical) { return static_cast<int16_t>(XRemapColour(logical)); }

// A null rectangle fails a pointer check and makes the caller return without painting.
bool RectOk(const void* rect) { return XLIB_OK(kModule, XERR_POINTER, rect != nullptr); }

// Half of v rounded down (also below 0).
int32_t FloorHalf(int32_t v) { return v >> 1; }

// The filled double bevel of the buttons: outer top, inner top, outer
// bottom, inner bottom, face as logical colours.
void DoubleBevel(const XRect* rect, int16_t pressed, int16_t outerTop, int16_t innerTop, int16_t outerBottom,
                 int16_t innerBottom, int16_t face) {
    if (!RectOk(rect)) return;
    // Logical colours are remapped here, in the painter's argument order, with pressed last.
    XPaintBevel2Filled(rect, Colour(outerTop), Colour(innerTop), Colour(outerBottom), Colour(innerBottom),
                       Colour(face), pressed);
}

void SingleBevel(const XRect* rect, int16_t pressed, int16_t face) {
    if (!RectOk(rect)) return;
    // XStyleDrawField passes pressed 1 and face 0, so a field is always sunken with a black face.
    XPaintBevelFilled(rect, Colour(4), Colour(2), Colour(face), pressed);
}

}  // namespace

void XStyleReset() { xstyle = XStyleState{}; }

int16_t XStyleFaceColour() { return Colour(3); }
int16_t XStyleDarkColour() { return Colour(2); }
int16_t XStyleLightColour() { return Colour(4); }

// ------------------------------------------------------------------ buttons and panels

void XStyleDrawButton(const XRect* rect, int16_t pressed) { DoubleBevel(rect, pressed, 5, 4, 1, 2, 3); }
// The same double bevel with the blue ramp: outer top 23, inner top 22, outer bottom 19, inner
// bottom 20, face 21.
void XStyleDrawBlueButton(const XRect* rect, int16_t pressed) { DoubleBevel(rect, pressed, 23, 22, 19, 20, 21); }
void XStyleDrawHighlightButton(const XRect* rect, int16_t pressed) { DoubleBevel(rect, pressed, 5, 4, 1, 2, 36); }

void XStyleDrawOutlinedButton(const XRect* rect, int16_t pressed) {
    if (!RectOk(rect)) return;
    XPaintFrame(rect, Colour(0));
    XRect inside = *rect;
    XRectInset(&inside, 1, 1);
    // The bevel goes inside the frame, inset by 1, so it does not paint over the outline; only the
    // face changes with pressed.
    DoubleBevel(&inside, pressed, 5, 4, 1, 2, pressed != 0 ? 2 : 3);
}

void XStyleDrawPanel(const XRect* rect, int16_t pressed) { SingleBevel(rect, pressed, 3); }
void XStyleDrawField(const XRect* rect) { SingleBevel(rect, 1, 0); }

// ------------------------------------------------------------------ text

void XStyleDrawLabel(const char* text, const XRect* rect, int16_t pressed) {
    if (!XLIB_OK(kModule, XERR_STRING, text != nullptr) || !RectOk(rect)) return;
    XRect r = *rect;
    if (pressed != 0) {
        // Moving only right and bottom in by 2 shifts the centre by 1 up and left: a rect 0 to 100
        // wide centres at 49, not 50.
        r.right = static_cast<int16_t>(r.right - 2);
        r.bottom = static_cast<int16_t>(r.bottom - 2);
    }
    XFontDrawInRect(text, &r, 0, Colour(pressed != 0 ? 4 : 1));
}

void XStyleDrawCaption(const char* text, const XRect* rect, int16_t highlight) {
    if (!XLIB_OK(kModule, XERR_STRING, text != nullptr) || !RectOk(rect)) return;
    XFontDrawInRect(text, rect, 1, Colour(highlight != 0 ? 4 : 2));
}

void XStyleButtonInterior(XRect* rect) {
    // Inset 2 matches the outer and inner edge lines of a double bevel, leaving the face area.
    if (RectOk(rect)) XRectInset(rect, 2, 2);
}

void XStylePanelInterior(XRect* rect) {
    if (RectOk(rect)) XRectInset(rect, 1, 1);
}

// ------------------------------------------------------------------ dialog pieces

void XStyleSetPieceActor(XActor* actor) { xstyle.pieces = actor; }
void XStyleClearPieceActor() { xstyle.pieces = nullptr; }
XActor* XStyleGetPieceActor() { return xstyle.pieces; }

void XStyleDrawPiece(int16_t piece, const XRect* rect, const XRect* clip, int16_t state) {
    // Piece and state share one bounds check; piece 13 with state 1 is the largest allowed and
    // gives frame 27.
    if (!XLIB_OK(kModule, XERR_BOUNDS, piece >= 0 && piece < XSTYLE_PIECES && state >= 0 && state <= 1)) return;
    // No piece actor set is not an error: nothing is drawn and nothing is reported.
    if (xstyle.pieces == nullptr) return;
    XStyleDrawActorCentred(xstyle.pieces, rect, clip, static_cast<int16_t>(piece * 2 + state));
}

void XStyleDrawActorCentred(XActor* actor, const XRect* rect, const XRect* clip, int16_t frame) {
    if (!XLIB_OK(kModule, XERR_POINTER, actor != nullptr) || !RectOk(rect)) return;
    const uint32_t tag = actor->tag;
    if (!XLIB_OK(kModule, XERR_BOUNDS, tag == XACTOR_TAG_ANIM || tag == XACTOR_TAG_DELT || tag == XACTOR_TAG_RAW))
        return;
    int16_t savedFrame = 0, savedFraction = 0;
    if (tag == XACTOR_TAG_ANIM) {
        // A frame past the end is tested before it is selected: selecting
        // it would wrap to another piece.
        if (frame < 0 || frame >= actor->celCount) return;
        // The actor's own frame and fraction are saved so its animation is left as it was after
        // the draw.
        XActorGetFrame(actor, &savedFrame, &savedFraction);
        XActorSetFrame(actor, frame, 0);
    }
    int16_t w = 0, h = 0, offsetX = 0, offsetY = 0;
    XActorGetSize(actor, &w, &h);
    XActorGetCelOffset(actor, &offsetX, &offsetY);
    // FloorHalf rounds down even for a cel wider than the rect: left 10, right 40, w 41 gives 10 +
    // (-11 >> 1) = 10 - 6 = 4, before the cel offset is subtracted.
    const int32_t x = rect->left + FloorHalf(rect->right - rect->left - w) - offsetX;
    const int32_t y = rect->top + FloorHalf(rect->bottom - rect->top - h) - offsetY;
    const auto at = [](int32_t v) { return static_cast<int16_t>(v); };
    // DELT and RAW actors ignore the frame argument and draw their current cel.
    if (tag == XACTOR_TAG_DELT) {
        XActDeltDraw(actor, rect, clip, at(x), at(y), 1);
    } else if (tag == XACTOR_TAG_RAW) {
        XActRawDraw(actor, rect, clip, at(x), at(y), 1);
    } else {
        XActAnimDraw(actor, rect, clip, at(x), at(y), 1);
        XActorSetFrame(actor, savedFrame, savedFraction);
    }
}
