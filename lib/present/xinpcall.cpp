// XINPCALL: the input step (button events, key, capture, press and hover
// dispatch), the draw pass with its shared stack, the tick pass, focus and
// parent lookup.
#include "lib/present/xinpcall.h"

#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"

namespace {

const char* const kModule = "XINPCALL.C";
// Nesting deeper than this is a loop of child links.
constexpr int16_t kDeepest = 1024;

struct XInpCallState {
    XInputNode* captured = nullptr;
    XRect capturedRect = {};
    XRect capturedClip = {};
    uint8_t buttons = XINPCALL_IDLE;
    XInputNode* stack[XINPCALL_DRAW_STACK] = {};
    int16_t top = 0;
};

XInpCallState xinpcall;

bool NodeOk(const XInputNode* node) { return XInputNodeOk(kModule, node) != 0; }

bool DepthOk(int16_t depth) { return XLIB_OK(kModule, XERR_NOT_IN_LIST, depth <= kDeepest); }

// visit(node) for each node of the list until it answers true; false after
// a loop (check 11) or when no visit answered true.
template <typename Visit>
bool Walk(XInputNode* list, Visit visit) {
    int32_t steps = 0;
    for (XInputNode* n = list; n != nullptr; n = n->next) {
        if (XInputWalkOk(kModule, n, list, ++steps) == 0) return false;
        if (visit(n)) return true;
    }
    return false;
}

bool Live(const XInputNode* n) { return (n->state & (XIN_SHOWN | XIN_ENABLED)) == (XIN_SHOWN | XIN_ENABLED); }

// The parent rect and clip of a list of roots.
void RootGeometry(XRect* rect, XRect* clip) {
    XInputGetOriginRect(rect);
    XCanvasGetRect(clip);
    XRectIntersect(clip, rect);
}

// The node's rect in its parent's rect, and its clip.
void Place(const XInputNode* n, const XRect& parentRect, const XRect& parentClip, XRect* rect, XRect* clip) {
    auto h = static_cast<int16_t>(n->layout & XIN_ALIGN_H);
    auto v = static_cast<int16_t>((n->layout & XIN_ALIGN_V) >> 4);
    *rect = n->rect;
    XRectAlign(rect, &parentRect, h == 3 ? 0 : h, v == 3 ? 0 : v);
    *clip = parentClip;
    XRectIntersect(clip, rect);
}

uint8_t Absorbed(int16_t second) {
    return second == XIN_EVENT_PRESS ? XINPCALL_SECOND_ABSORBED : XINPCALL_FIRST_ABSORBED;
}

// What one input step dispatches.
struct Step {
    int16_t x, y;
    int16_t first, second;
    uint16_t key;
};

// One button's event: down gives press while idle, else held; its release
// gives release after its own capture, and after its own absorbed press
// hands the state to the other button's absorbed press while that one is
// still down.
int16_t ButtonEvent(int16_t down, int16_t released, uint8_t captured, uint8_t absorbed, uint8_t otherAbsorbed,
                    int16_t otherDown) {
    uint8_t& state = xinpcall.buttons;
    if (down != 0) return state == XINPCALL_IDLE ? XIN_EVENT_PRESS : XIN_EVENT_HELD;
    if (released == 0) return XIN_EVENT_NONE;
    if (state == captured) return XIN_EVENT_RELEASE;
    if (state == absorbed) state = otherDown != 0 ? otherAbsorbed : XINPCALL_IDLE;
    return XIN_EVENT_NONE;
}

// The button events of this frame and the key (peeked while nothing is
// pressed, held or released). A button is not examined while the other
// one's press is captured or absorbed.
Step ReadStep() {
    Step s{XIoPointerX(), XIoPointerY(), XIN_EVENT_NONE, XIN_EVENT_NONE, 0};
    const uint8_t& state = xinpcall.buttons;
    if (XIoButtons() == 0 && XIoReleased() == 0 && state == XINPCALL_IDLE) {
        s.key = XIoPeekKey();
        return s;
    }
    if (state != XINPCALL_SECOND_CAPTURED && state != XINPCALL_SECOND_ABSORBED)
        s.first = ButtonEvent(XIoButton1(), XIoReleased1(), XINPCALL_FIRST_CAPTURED, XINPCALL_FIRST_ABSORBED,
                              XINPCALL_SECOND_ABSORBED, XIoButton2());
    if (state != XINPCALL_FIRST_CAPTURED && state != XINPCALL_FIRST_ABSORBED)
        s.second = ButtonEvent(XIoButton2(), XIoReleased2(), XINPCALL_SECOND_CAPTURED, XINPCALL_SECOND_ABSORBED,
                               XINPCALL_FIRST_ABSORBED, XIoButton1());
    return s;
}

int16_t Call(XInputNode* n, const XRect& rect, const XRect& clip, uint16_t key, int16_t first, int16_t second,
             const Step& s) {
    return n->input(n, &rect, &clip, key, first, second, static_cast<int16_t>(s.x - rect.left),
                    static_cast<int16_t>(s.y - rect.top));
}

// visit(node, rect, clip) for each shown and enabled node of the list (with
// the pointer inside its clip when `pointer` is given) until it answers true.
template <typename Visit>
bool WalkLive(XInputNode* list, const XRect& parentRect, const XRect& parentClip, const Step* pointer, int16_t depth,
              Visit visit) {
    if (!DepthOk(depth)) return false;
    return Walk(list, [&](XInputNode* n) {
        if (!Live(n)) return false;
        XRect rect{}, clip{};
        Place(n, parentRect, parentClip, &rect, &clip);
        if (pointer != nullptr && XRectContains(&clip, pointer->x, pointer->y) == 0) return false;
        return visit(n, rect, clip);
    });
}

// The key offered to the focused nodes of the list, each before its
// children; true when one took it. `offered` notes that any was asked.
bool DispatchKey(XInputNode* list, const XRect& parentRect, const XRect& parentClip, const Step& s, bool& offered,
                 int16_t depth) {
    return WalkLive(list, parentRect, parentClip, nullptr, depth,
                    [&](XInputNode* n, const XRect& rect, const XRect& clip) {
        if (n->input != nullptr && (n->state & XIN_KEY_FOCUS) != 0) {
            offered = true;
            if (Call(n, rect, clip, s.key, XIN_EVENT_NONE, XIN_EVENT_NONE, s) != 0) return true;
        }
        return n->child != nullptr && DispatchKey(n->child, rect, clip, s, offered, static_cast<int16_t>(depth + 1));
    });
}

// The press to the topmost live node under the pointer, children first;
// true when it was taken or absorbed.
bool DispatchPress(XInputNode* list, const XRect& parentRect, const XRect& parentClip, const Step& s,
                   int16_t depth) {
    return WalkLive(list, parentRect, parentClip, &s, depth,
                    [&](XInputNode* n, const XRect& rect, const XRect& clip) {
        if ((n->layout & XIN_RAISE_ON_CLICK) != 0 && (n->layout & XIN_ON_TOP) == 0) {
            XInpAttrBringToFront(n);
            n->state |= XIN_ACTIVATED;
        }
        if (n->child != nullptr && DispatchPress(n->child, rect, clip, s, static_cast<int16_t>(depth + 1)))
            return true;
        if (n->input != nullptr && n->mode != XIN_MODE_NONE && Call(n, rect, clip, 0, s.first, s.second, s) != 0) {
            if (n->mode == XIN_MODE_CLICK) {
                xinpcall.buttons = Absorbed(s.second);
            } else {
                xinpcall.captured = n;
                xinpcall.capturedRect = rect;
                xinpcall.capturedClip = clip;
                xinpcall.buttons =
                    s.second == XIN_EVENT_PRESS ? XINPCALL_SECOND_CAPTURED : XINPCALL_FIRST_CAPTURED;
            }
            return true;
        }
        xinpcall.buttons = Absorbed(s.second);
        return true;
    });
}

// The topmost live node under the pointer, children first, is called in
// hover mode; true when a node was under the pointer.
bool DispatchHover(XInputNode* list, const XRect& parentRect, const XRect& parentClip, const Step& s,
                   int16_t depth) {
    return WalkLive(list, parentRect, parentClip, &s, depth,
                    [&](XInputNode* n, const XRect& rect, const XRect& clip) {
        if (n->child != nullptr && DispatchHover(n->child, rect, clip, s, static_cast<int16_t>(depth + 1)))
            return true;
        if (n->input != nullptr && n->mode == XIN_MODE_HOVER) Call(n, rect, clip, 0, XIN_EVENT_NONE, XIN_EVENT_NONE, s);
        return true;
    });
}

void DrawList(XInputNode* list, const XRect& parentRect, const XRect& parentClip, int16_t redraw, int16_t depth) {
    if (!DepthOk(depth)) return;
    int32_t count = 0;
    bool whole = true;
    Walk(list, [&](XInputNode*) {
        ++count;
        whole = XLIB_OK(kModule, XERR_BOUNDS, count < XINPCALL_LONGEST_DRAWN);
        return !whole;
    });
    if (!whole) return;
    if (xinpcall.top + count > XINPCALL_DRAW_STACK) return;
    const int16_t base = xinpcall.top;
    for (XInputNode* n = list; n != nullptr && xinpcall.top < base + count; n = n->next)
        xinpcall.stack[xinpcall.top++] = n;
    for (int16_t i = static_cast<int16_t>(base + count - 1); i >= base; --i) {
        XInputNode* n = xinpcall.stack[i];
        XTimerUpdate();
        if ((n->state & XIN_SHOWN) != 0) {
            XRect rect{}, clip{};
            Place(n, parentRect, parentClip, &rect, &clip);
            if (XRectIsEmpty(&clip) == 0) {
                const int16_t flag = (redraw != 0 || (n->state & (XIN_REDRAW | XIN_ALWAYS_REDRAW)) != 0) ? 1 : 0;
                if (n->draw != nullptr) {
                    XCanvasSetClip(&clip);
                    n->draw(n, &rect, &clip, flag);
                }
                if (n->child != nullptr) DrawList(n->child, rect, clip, flag, static_cast<int16_t>(depth + 1));
            }
        }
        n->state &= static_cast<uint16_t>(~XIN_REDRAW);
    }
    xinpcall.top = base;
}

void TickList(XInputNode* list, int32_t frame, int16_t depth) {
    if (!DepthOk(depth)) return;
    Walk(list, [&](XInputNode* n) {
        if (!Live(n)) return false;
        if (n->tick != nullptr) n->tick(n, frame);
        if (n->child != nullptr) TickList(n->child, frame, static_cast<int16_t>(depth + 1));
        return false;
    });
}

// Takes the focus from the focusable nodes of the list and their subtrees,
// the given node's subtree left alone.
void TakeFocus(XInputNode* list, const XInputNode* keep, int16_t depth) {
    if (!DepthOk(depth)) return;
    constexpr uint16_t kFocused = XIN_FOCUSABLE | XIN_KEY_FOCUS;
    Walk(list, [&](XInputNode* n) {
        if (n == keep) return false;
        if ((n->state & kFocused) == kFocused) {
            n->state &= static_cast<uint16_t>(~XIN_KEY_FOCUS);
            n->state |= XIN_REDRAW;
        }
        if (n->child != nullptr) TakeFocus(n->child, keep, static_cast<int16_t>(depth + 1));
        return false;
    });
}

XInputNode* FindParent(XInputNode* list, const XInputNode* node, int16_t depth) {
    if (!DepthOk(depth)) return nullptr;
    XInputNode* found = nullptr;
    Walk(list, [&](XInputNode* n) {
        if (Walk(n->child, [&](XInputNode* c) { return c == node; })) {
            found = n;
        } else if (n->child != nullptr) {
            found = FindParent(n->child, node, static_cast<int16_t>(depth + 1));
        }
        return found != nullptr;
    });
    return found;
}

}  // namespace

void XInpCallReset() { xinpcall = XInpCallState{}; }

void XInpCallStep(XInputNode* list) {
    if (list == nullptr) return;
    const Step s = ReadStep();
    XRect rect{}, clip{};
    RootGeometry(&rect, &clip);
    if (s.key != 0) {
        bool offered = false;
        const bool taken = DispatchKey(list, rect, clip, s, offered, 0);
        if (taken || offered) XIoTakeKey();
    }
    const bool release = s.first == XIN_EVENT_RELEASE || s.second == XIN_EVENT_RELEASE;
    if (XInputNode* n = xinpcall.captured; n != nullptr) {
        if (n->input != nullptr &&
            ((n->mode == XIN_MODE_RELEASE && release) || n->mode == XIN_MODE_DRAG || n->mode == XIN_MODE_HOVER)) {
            n->input(n, &xinpcall.capturedRect, &xinpcall.capturedClip, 0, s.first, s.second,
                     static_cast<int16_t>(s.x - xinpcall.capturedRect.left),
                     static_cast<int16_t>(s.y - xinpcall.capturedRect.top));
        }
        if (release) XInpCallResetCapture();
        return;
    }
    if (s.first == XIN_EVENT_PRESS || s.second == XIN_EVENT_PRESS) {
        if (!DispatchPress(list, rect, clip, s, 0)) xinpcall.buttons = Absorbed(s.second);
        return;
    }
    DispatchHover(list, rect, clip, s, 0);
}

void XInpCallDrawTree(XInputNode* list, const XRect* parentRect, const XRect* parentClip, int16_t redraw) {
    xinpcall.top = 0;
    if (list == nullptr) return;
    XRect rect{}, clip{};
    RootGeometry(&rect, &clip);
    if (parentRect != nullptr) rect = *parentRect;
    if (parentClip != nullptr) clip = *parentClip;
    DrawList(list, rect, clip, redraw, 0);
}

void XInpCallTick(XInputNode* list, int32_t frame) { TickList(list, frame, 0); }

void XInpCallPlaceRoot(const XInputNode* node, XRect* rect, XRect* clip) {
    if (XInputNodeOk(kModule, node) == 0 || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr && clip != nullptr)) return;
    XRect parentRect{}, parentClip{};
    RootGeometry(&parentRect, &parentClip);
    Place(node, parentRect, parentClip, rect, clip);
}

void XInpCallResetCapture() {
    xinpcall.captured = nullptr;
    xinpcall.buttons = XINPCALL_IDLE;
}

XInputNode* XInpCallGetCaptured() { return xinpcall.captured; }
uint8_t XInpCallGetButtonState() { return xinpcall.buttons; }

void XInpCallForgetNode(const XInputNode* node) {
    if (node != nullptr && node == xinpcall.captured) XInpCallResetCapture();
}

void XInpCallSetFocus(XInputNode* node) {
    if (!NodeOk(node)) return;
    XInputNode* root = XInputGetRoot();
    XLIB_CHECK(kModule, XERR_NOT_IN_LIST, root != nullptr, 2);
    if (root != nullptr) TakeFocus(root, node, 0);
    node->state |= XIN_KEY_FOCUS | XIN_REDRAW;
}

XInputNode* XInpCallGetParent(const XInputNode* node) {
    if (!NodeOk(node)) return nullptr;
    return FindParent(XInputGetRoot(), node, 0);
}
