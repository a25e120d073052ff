// XCURSOR: the software cursor, its shapes, the screen and canvas ways of
// drawing it and the show brackets.
#include "lib/present/xcursor.h"

#include "lib/platform/xbm.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xupcall.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfade.h"

namespace {

const char* const kModule = "XCURSOR.C";
// The image and the save-under are created 32 x 32, but the shapes fill only the top-left 16 x 16
// (kShapeSize), the part their clip covers.
constexpr int16_t kSize = 32;
constexpr int16_t kShapeSize = 16;

// '.' transparent, 'o' palette index 2, '#' 15, 'x' 1.
const char* const kArrow[kShapeSize] = {
    "oo..............", "o#o.............", "o##o............", "o###o...........",
    "o####o..........", "o#####o.........", "o######o........", "o#######o.......",
    "o########o......", "o######oo.......", "o####oo.........", "o##oo...........",
    "ooo.............", "................", "................", "................",
};
const char* const kBusy[kShapeSize] = {
    "..oooo..........", "..o###o.........", "..o###o.........", "..o#x#o.........",
    "..o#x#o.........", ".o##x##o........", "o###x###o.......", "o#xxx###o.......",
    "o#######o.......", ".o#####o........", "..o###o.........", "..o###o.........",
    "..o###o.........", "..o###o.........", "..oooo..........", "................",
};

// One record holds the whole module. Init, Shutdown and Reset replace it with a fresh default, so
// each default below is also the state right after those calls.
struct XCursorState {
    int16_t started = 0;
    XBitmap image{};
    XBitmap saveUnder{};
    int16_t enabled = 1;
    // The cursor is drawn only while this is 0. Hide raises it and Show lowers it.
    int16_t hideCount = 0;
    int16_t hiddenByShow = 0;
    // XCursorDraw sets a target's bit and XCursorErase clears it. An erase whose bit is clear
    // writes nothing, so a second erase does not paste the save-under again.
    int16_t drawn = 0;  // bit 0 on the screen, bit 1 in the canvas
    int16_t x = 0;
    int16_t y = 0;
    int16_t hotX = 0;
    int16_t hotY = 0;
    // Makes the next XCursorMoveTo erase and draw even at the same position. It is set at init, on
    // a new hot spot, by XCursorForceRedraw, and when the hide count leaves or reaches 0.
    int16_t redrawPending = 0;
    // The image's corner where it was drawn, per target.
    int16_t cornerX[2] = {0, 0};
    int16_t cornerY[2] = {0, 0};
};

XCursorState xcursor;

bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xcursor.started != 0); }

// XCURSOR_CANVAS maps to bit 2 and slot 1; any other target value counts as the screen.
int16_t Bit(int16_t target) { return target == XCURSOR_CANVAS ? 2 : 1; }
int16_t Slot(int16_t target) { return target == XCURSOR_CANVAS ? 1 : 0; }

// '.' and any unlisted character give 0.
uint8_t ShapePixel(char c) {
    switch (c) {
        case 'o':
            return 2;
        case '#':
            return 15;
        case 'x':
            return 1;
        default:
            return 0;
    }
}

}  // namespace

void XCursorInit() {
    // started is set only after both bitmaps exist, so a failed creation leaves the module
    // unstarted and later calls are refused by Started.
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xcursor.started == 0)) return;
    xcursor = XCursorState{};
    if (!XLIB_OK(kModule, XERR_HANDLE, XBmCreateScratchTransparent(&xcursor.image, kSize, kSize) != 0)) return;
    if (!XLIB_OK(kModule, XERR_HANDLE, XBmCreateScratch(&xcursor.saveUnder, kSize, kSize) != 0)) return;
    XBmErase(&xcursor.image);
    XBmErase(&xcursor.saveUnder);
    xcursor.enabled = 1;
    xcursor.redrawPending = 1;
    xcursor.x = XIoPointerX();
    xcursor.y = XIoPointerY();
    const XRect drawn{0, 0, kShapeSize, kShapeSize};
    xcursor.image.clip = drawn;
    xcursor.saveUnder.clip = drawn;
    // started must already be 1 here, because XCursorSetShape checks it. Shape 2 is neither
    // built-in, so the cursor starts blank.
    xcursor.started = 1;
    XCursorSetShape(2);
    // The upcalls are filled last, once the bitmaps and the state are ready.
    XUpcalls.cursorIsEnabled = XCursorIsEnabled;
    XUpcalls.cursorMoveTo = XCursorMoveTo;
    XUpcalls.cursorSetShape = XCursorSetShape;
}

void XCursorShutdown() {
    if (xcursor.started == 0) return;
    // The upcalls are cleared before the bitmaps are freed, so pointer updates stop calling
    // XCursorMoveTo first.
    XUpcalls.cursorIsEnabled = nullptr;
    XUpcalls.cursorMoveTo = nullptr;
    XUpcalls.cursorSetShape = nullptr;
    XBmFree(&xcursor.image);
    XBmFree(&xcursor.saveUnder);
    xcursor = XCursorState{};
}

void XCursorReset() { xcursor = XCursorState{}; }

void XCursorSetShape(int16_t shape) {
    if (!Started() || !XLIB_OK(kModule, XERR_HANDLE, xcursor.image.data != 0)) return;
    // Any shape other than the arrow or busy clears the 16 x 16 area. Rows are indexed by
    // image.width, since the bitmap is 32 wide. Nothing here marks a redraw, so the new shape
    // appears at the next draw.
    const char* const* rows = shape == XCURSOR_ARROW ? kArrow : shape == XCURSOR_BUSY ? kBusy : nullptr;
    uint8_t* pixels = XBmLock(&xcursor.image);
    if (pixels == nullptr) return;
    for (int16_t row = 0; row < kShapeSize; ++row)
        for (int16_t column = 0; column < kShapeSize; ++column)
            pixels[row * xcursor.image.width + column] = rows != nullptr ? ShapePixel(rows[row][column]) : 0;
    XBmUnlock(&xcursor.image);
}

void XCursorSetHotSpot(int16_t x, int16_t y) {
    // Setting the same hot spot again does not mark a redraw.
    if (!Started() || (x == xcursor.hotX && y == xcursor.hotY)) return;
    xcursor.hotX = x;
    xcursor.hotY = y;
    xcursor.redrawPending = 1;
}

void XCursorGetHotSpot(int16_t* x, int16_t* y) {
    if (x != nullptr) *x = xcursor.hotX;
    if (y != nullptr) *y = xcursor.hotY;
}

// Push and Pop must pair. Anything drawn in between goes into the cursor image.
void XCursorPushImage() {
    if (Started()) XCanvasPush(&xcursor.image);
}

void XCursorPopImage() {
    if (Started()) XCanvasPop();
}

void XCursorMoveTo(int16_t x, int16_t y) {
    if (!Started()) return;
    // Erasing before drawing puts the old pixels back before the new save-under is grabbed. While
    // the cursor is hidden the erase still runs but the draw is refused, so this is how Hide takes
    // the cursor off the screen.
    if (x == xcursor.x && y == xcursor.y && xcursor.redrawPending == 0) return;
    XCursorErase(XCURSOR_SCREEN);
    XCursorDraw(x, y, XCURSOR_SCREEN);
    xcursor.redrawPending = 0;
}

void XCursorDraw(int16_t x, int16_t y, int16_t target) {
    // A refused draw sets no drawn bit and keeps the old position. For example, position (100, 50)
    // with hot spot (3, 2) puts the corner at (97, 48), and the save rectangle spans the whole 32
    // x 32 image from there.
    if (!Started() || XRectIsEmpty(&xcursor.image.clip) != 0 || xcursor.hideCount != 0) return;
    xcursor.drawn = static_cast<int16_t>(xcursor.drawn | Bit(target));
    xcursor.x = x;
    xcursor.y = y;
    const int16_t cornerX = static_cast<int16_t>(x - xcursor.hotX), cornerY = static_cast<int16_t>(y - xcursor.hotY);
    xcursor.cornerX[Slot(target)] = cornerX;
    xcursor.cornerY[Slot(target)] = cornerY;
    const XRect save{cornerY, cornerX, static_cast<int16_t>(cornerY + xcursor.image.height),
                     static_cast<int16_t>(cornerX + xcursor.image.width)};
    if (target == XCURSOR_CANVAS) {
        XCanvasGrabRect(&xcursor.saveUnder, &save, 0, 0);
        XCanvasDrawBitmapClip(&xcursor.image, cornerX, cornerY);
    } else {
        XVideoGrabRect(&xcursor.saveUnder, &save, 0, 0);
        XVideoShowBitmap(&xcursor.image, cornerX, cornerY);
    }
}

void XCursorErase(int16_t target) {
    if (!Started() || (xcursor.drawn & Bit(target)) == 0) return;
    xcursor.drawn = static_cast<int16_t>(xcursor.drawn & ~Bit(target));
    const int16_t cornerX = xcursor.cornerX[Slot(target)], cornerY = xcursor.cornerY[Slot(target)];
    if (target == XCURSOR_CANVAS) {
        XCanvasDrawBitmapClip(&xcursor.saveUnder, cornerX, cornerY);
        // The restored area is copied on to the shadow as well, keeping the shadow free of the
        // cursor. The area is the image clip offset by the corner, e.g. the 16 x 16 square at (97,
        // 48).
        if (XCanvasShadowMaintained() != 0 && XRectIsEmpty(&xcursor.image.clip) == 0) {
            XRect drawn = xcursor.image.clip;
            XRectOffset(&drawn, cornerX, cornerY);
            XCanvasCopyRectToShadow(&drawn);
        }
    } else {
        XVideoShowBitmap(&xcursor.saveUnder, cornerX, cornerY);
    }
}

// ------------------------------------------------------------------ show brackets

void XCursorBeginShow() {
    if (!Started()) return;
    // While a fade needs direct drawing, the cursor is hidden instead. hiddenByShow makes repeated
    // begins raise the hide count only once.
    if (XFadeNeedsDirect() == 0) {
        // A pending redraw (a new hot spot) is done on the screen first, so
        // that both draws share one corner, as they share the save-under.
        if (xcursor.redrawPending != 0) XCursorMoveTo(xcursor.x, xcursor.y);
        XCursorDraw(xcursor.x, xcursor.y, XCURSOR_CANVAS);
    } else if (xcursor.hiddenByShow == 0) {
        xcursor.hiddenByShow = 1;
        XCursorHide();
    }
}

void XCursorEndShow() {
    // Under a direct fade this returns early, so the bracket's hide lasts until an end call runs
    // without one.
    if (!Started() || XFadeNeedsDirect() != 0) return;
    if (xcursor.hiddenByShow == 0) {
        XCursorErase(XCURSOR_CANVAS);
    } else {
        xcursor.hiddenByShow = 0;
        XCursorShow();
    }
}

// Undoes only the bracket's hide and never erases a cursor drawn into the canvas.
void XCursorEndShowHidden() {
    if (!Started() || XFadeNeedsDirect() != 0 || xcursor.hiddenByShow != 1) return;
    xcursor.hiddenByShow = 0;
    XCursorShow();
}

// ------------------------------------------------------------------ state

int16_t XCursorIsEnabled() { return xcursor.started != 0 && xcursor.enabled == 1 ? 1 : 0; }
int16_t XCursorIsVisible() { return xcursor.started != 0 && xcursor.hideCount == 0 ? 1 : 0; }

// enabled is set before Show because Show ignores calls unless enabled is 1. Disable hides before
// setting -1 for the same reason.
void XCursorEnable() {
    xcursor.enabled = 1;
    XCursorShow();
}

void XCursorDisable() {
    XCursorHide();
    xcursor.enabled = -1;
}

void XCursorForceRedraw() { xcursor.redrawPending = 1; }

void XCursorShow() {
    if (xcursor.started == 0 || xcursor.enabled != 1) return;
    --xcursor.hideCount;
    // Reaching 0 marks a redraw so that MoveTo draws the cursor even at an unchanged position.
    if (xcursor.hideCount == 0) xcursor.redrawPending = 1;
    XCursorMoveTo(xcursor.x, xcursor.y);
}

void XCursorHide() {
    if (xcursor.started == 0 || xcursor.enabled != 1) return;
    // Leaving 0 marks a redraw so that MoveTo's erase runs even at an unchanged position.
    if (xcursor.hideCount == 0) xcursor.redrawPending = 1;
    ++xcursor.hideCount;
    XCursorMoveTo(xcursor.x, xcursor.y);
}
