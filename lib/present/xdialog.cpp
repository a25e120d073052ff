// XDIALOG: the dialog stack, the dialog loop and the joystick calibration
// prompt.
#include "lib/present/xdialog.h"

#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xupcall.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xstyle.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

const char* const kModule = "XDIALOG.C";
// Longer stacks are taken for a loop of sibling links.
constexpr int32_t kDeepest = 1024;

struct XDialogState {
    // A singly linked list through the nodes' next fields. The newest dialog is the last one, and
    // pushing appends to the end.
    XInputNode* stack = nullptr;  // oldest first
    int16_t result = 0;
    int16_t redraw = 0;
    int16_t saved = 0;           // dialogs that saved the screen through the shadow
    int16_t shadowWasOn = 0;     // maintenance before the first of them
    int16_t joyCalHidden = 0;    // the prompt hid the cursor and has not shown it again
    int16_t started = 0;
};

XDialogState xdialog;

bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xdialog.started != 0); }

// Walks from the oldest dialog to the newest; a stack of 3 takes 2 steps. After kDeepest steps it
// reports XERR_NOT_IN_LIST and returns null, the same as an empty stack.
XInputNode* Last() {
    XInputNode* n = xdialog.stack;
    for (int32_t steps = 1; n != nullptr && n->next != nullptr; ++steps) {
        if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, steps < kDeepest)) return nullptr;
        n = n->next;
    }
    return n;
}

// Maps the number of presses recorded so far to the prompt text: 0 asks for the centre, 1 for the
// top-left, 2 for the bottom-right, and any other count for the centre.
int16_t Kind(int16_t step) {
    switch (step) {
    case 1: return XJOYCAL_TEXT_TOP_LEFT;
    case 2: return XJOYCAL_TEXT_BOTTOM_RIGHT;
    default: return XJOYCAL_TEXT_CENTRE;
    }
}

}  // namespace

void XDialogInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xdialog.started == 0)) return;
    xdialog = XDialogState{};
    xdialog.started = 1;
    XUpcalls.dialogIsOpen = XDialogIsOpen;
    XUpcalls.joyCalRun = XJoyCalRun;
}

void XDialogShutdown() {
    // The stack is kept; only XDialogReset forgets it.
    if (xdialog.started == 0) return;
    XUpcalls.dialogIsOpen = nullptr;
    XUpcalls.joyCalRun = nullptr;
    xdialog.started = 0;
}

void XDialogReset() { xdialog = XDialogState{}; }

void XDialogPush(XInputNode* root) {
    if (!Started() || XInputNodeOk(kModule, root) == 0) return;
    // root->next must be null, so a node that is already linked or heads a chain is refused.
    if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, root->next == nullptr)) return;
    if (XInputNode* last = Last(); last != nullptr) {
        last->next = root;
    } else {
        xdialog.stack = root;
    }
    XInputSetModalRoot(root);
}

void XDialogPop(XInputNode* root) {
    if (!Started() || XInputNodeOk(kModule, root) == 0) return;
    // Walking a pointer to the link that holds root lets the head and middle cases share one
    // unlink. If root is not found, nothing changes. The modal root becomes the newest dialog
    // left, or null.
    XInputNode** link = &xdialog.stack;
    for (int32_t steps = 1; *link != nullptr && *link != root; ++steps) {
        if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, steps < kDeepest)) return;
        link = &(*link)->next;
    }
    if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, *link == root)) return;
    *link = root->next;
    root->next = nullptr;
    XInputSetModalRoot(Last());
}

void XDialogDrawAll(int16_t redraw) {
    if (xdialog.stack != nullptr) XInpCallDrawTree(xdialog.stack, nullptr, nullptr, redraw);
}

int16_t XDialogIsOpen() { return xdialog.stack != nullptr ? 1 : 0; }

int16_t XDialogRun(XInputNode* root) {
    if (!Started() || XInputNodeOk(kModule, root) == 0) return 0;
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, XViewGetCurrent() != nullptr)) return 0;
    // A dialog run from a callback of another must not end that one.
    const int16_t outerResult = xdialog.result;
    int32_t frame = 0;
    XIoFlush();
    // A hidden cursor is shown for the dialog and hidden again afterwards, keeping the caller's
    // hide count.
    const bool wasVisible = XCursorIsVisible() != 0;
    if (!wasVisible) XCursorShow();
    XPalCycleReset();
    xdialog.result = 0;
    XDialogPush(root);
    XRect saved{};
    XDialogSaveScreen(root, &saved);
    xdialog.redraw = 1;
    // The loop runs until a callback sets a non-zero result or the library stops. frame counts
    // only unpaused frames, so a tick sees frame 0 on the first unpaused one. The dialog tree gets
    // redraw 1 only on the first frame, unless a full view redraw replaces it.
    while (XLibRunning() != 0 && xdialog.result == 0) {
        XIoPoll();
        XView* view = XViewGetCurrent();
        const bool paused = view->paused != 0;
        if (!paused) {
            XInpCallStep(root);
            XInpCallTick(root, frame);
        }
        if (view->redrawAll != 0) {
            XViewAddErase();
            XViewAddDrawAll(view->redrawAll);
            view->redrawAll = 0;
        } else {
            XInpCallDrawTree(root, nullptr, nullptr, xdialog.redraw);
        }
        xdialog.redraw = 0;
        XViewAddDrawDebug(frame);
        XViewAddShow(1);
        if (!paused) ++frame;
    }
    XIoPoll();
    XInpCallResetCapture();
    // The dialog is popped before the restore, so XDialogRestoreScreen sees only the outer dialogs
    // and redraws them.
    XDialogPop(root);
    XDialogRestoreScreen(&saved);
    if (!wasVisible) XCursorHide();
    const int16_t result = xdialog.result;
    xdialog.result = outerResult;
    return result;
}

void XDialogSetResult(int16_t value) { xdialog.result = value; }
int16_t XDialogGetResult() { return xdialog.result; }
void XDialogClearResult() { xdialog.result = 0; }

// saved receives the view clip before it is narrowed to the dialog's clip. With double buffering,
// only the first saving dialog copies the canvas to the shadow and pauses shadow maintenance;
// nested ones only count. Otherwise the shadow is invalidated and a redraw is requested.
void XDialogSaveScreen(const XInputNode* root, XRect* saved) {
    if (!Started() || !XLIB_OK(kModule, XERR_POINTER, saved != nullptr)) return;
    XViewGetClip(saved);
    XRect rect{}, clip{};
    XInpCallPlaceRoot(root, &rect, &clip);
    XViewSetClip(&clip);
    if (XCanvasIsDoubleBuffered() != 0) {
        if (xdialog.saved == 0) {
            xdialog.shadowWasOn = XCanvasShadowMaintained();
            if (xdialog.shadowWasOn != 0) XCanvasShadowDisable();
            XCanvasCopyToShadow();
        }
        ++xdialog.saved;
    } else {
        XCanvasShadowInvalidate();
        XViewRequestRedraw();
    }
}

// With double buffering, each restore copies back the shadow taken at the first save, then redraws
// the dialogs still open over it; maintenance resumes only once the stack is empty. Otherwise the
// clip is widened to cover the dialog's area and the whole view is redrawn.
void XDialogRestoreScreen(const XRect* saved) {
    if (!Started() || !XLIB_OK(kModule, XERR_POINTER, saved != nullptr)) return;
    const bool doubled = XCanvasIsDoubleBuffered() != 0;
    if (doubled) {
        XViewResetClip();
        if (xdialog.saved > 0) --xdialog.saved;
        XCanvasCopyFromShadow();
        if (xdialog.stack != nullptr) {
            XDialogDrawAll(1);
        } else if (xdialog.shadowWasOn != 0) {
            XCanvasShadowEnable();
        }
    } else {
        XRect clip{};
        XViewGetClip(&clip);
        XRectUnion(&clip, saved);
        XViewSetClip(&clip);
        XDirtyUseFull();
        XViewAddErase();
        XViewAddDrawAll(1);
        XViewAddDrawDebug(XViewGetFrame());
    }
    XDirtyUseFull();
    XCanvasShow(1);
    XViewSetClip(saved);
    XCanvasShadowInvalidate();
}

// Sounds are paused for the prompt. actionFlag counts the presses recorded, and actionCode is 1
// while a button is held, so one press records one step. A failed node creation returns 0.
int16_t XJoyCalRun(int16_t) {
    if (!Started()) return 0;
    XSndObjPauseAll();
    XRect rect{};
    XRectSet(&rect, 0, 0, XJOYCAL_WIDTH, XJOYCAL_HEIGHT);
    XInputNode* node = XInputCreateChild(nullptr, &rect, 0, 0);
    int16_t result = 0;
    if (node != nullptr) {
        node->layout = static_cast<uint16_t>(0x0001 | 0x0010);  // centred both ways
        node->state |= XIN_SHOWN | XIN_ENABLED;
        node->actionFlag = 0;
        node->actionCode = 0;
        node->tick = XJoyCalTick;
        node->draw = XJoyCalDraw;
        xdialog.joyCalHidden = 0;
        result = XDialogRun(node);
        XDialogClearResult();
        XInputDestroyTree(node);
        // Ended before the last release (Esc): the cursor comes back.
        if (xdialog.joyCalHidden != 0) XCursorShow();
        xdialog.joyCalHidden = 0;
    }
    XSndObjResumeAll();
    XViewRequestRedraw();
    return result;
}

// On frame 0 the cursor is hidden. Each new press records the next step and asks for a redraw. The
// release after the last step puts the pointer at the canvas centre (right 320, bottom 200 gives
// 160, 100), shows the cursor again and sets result 1, which ends the loop.
int16_t XJoyCalTick(XInputNode* node, int32_t frame) {
    if (XInputNodeOk(kModule, node) == 0) return 0;
    if (frame == 0) {
        XCursorHide();
        xdialog.joyCalHidden = 1;
    }
    if (XIoButtons() != 0) {
        if (node->actionCode == 0 && node->actionFlag < XJOYCAL_STEPS) {
            switch (node->actionFlag) {
            case 0: XIoCalibCentre(); break;
            case 1: XIoCalibTopLeft(); break;
            case 2: XIoCalibBottomRight(); break;
            default: break;
            }
            ++node->actionFlag;
            node->actionCode = 1;
            node->state |= XIN_REDRAW;
        }
    } else if (XIoReleased() != 0) {
        node->actionCode = 0;
        if (node->actionFlag == XJOYCAL_STEPS) {
            XRect canvas{};
            XCanvasGetRect(&canvas);
            XIoSetPointer(static_cast<int16_t>(canvas.right / 2), static_cast<int16_t>(canvas.bottom / 2));
            if (xdialog.joyCalHidden != 0) XCursorShow();
            xdialog.joyCalHidden = 0;
            XDialogSetResult(1);
        }
    }
    return 1;
}

// Draws only on a redraw. The final byte is forced to 0 in case the text fills the buffer. The
// text is drawn offset by (1, 1) in the shadow colour, then in place on top.
int16_t XJoyCalDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (XInputNodeOk(kModule, node) == 0 || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr && clip != nullptr))
        return 0;
    if (redraw == 0) return 0;
    XStyleDrawButton(rect, 0);
    char text[XJOYCAL_TEXT_BYTES] = {};
    GetCalibrationText(text, XJOYCAL_TEXT_BYTES, Kind(node->actionFlag));
    text[XJOYCAL_TEXT_BYTES - 1] = '\0';
    XRect shadow = *rect;
    XRectOffset(&shadow, 1, 1);
    XFontDrawInRect(text, &shadow, 0, XJOYCAL_SHADOW_COLOUR);
    XFontDrawInRect(text, rect, 0, XJOYCAL_TEXT_COLOUR);
    if ((node->state & XIN_MARK_DIRTY) != 0) XDirtyAdd(clip);
    return 1;
}
