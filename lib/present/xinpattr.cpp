// XINPATTR: the accessors of input nodes.
#include "lib/present/xinpattr.h"

#include "lib/platform/xlib.h"
#include "lib/present/xinpcall.h"

namespace {

// The module name that every check in this file reports under, passed to XInputNodeOk, XLIB_OK and
// XInputWalkOk.
const char* const kModule = "XINPATTR.C";
// The priority the brought-to-front node receives; each later sibling in its list gets one more
// (101, 102, ...).
constexpr int16_t kFrontPriority = 100;

// Each accessor calls this first, so a node that fails the check is left unchanged, and the
// getters answer 0 or nullptr.
bool NodeOk(const XInputNode* node) { return XInputNodeOk(kModule, node) != 0; }

// Sets or clears the given bits and leaves the others as they were. The casts are needed because
// ~bits is promoted to int. For example, word 0x0013 with bits 0x0002 and on false gives 0x0011.
void Set(uint16_t& word, uint16_t bits, bool on) {
    word = on ? static_cast<uint16_t>(word | bits) : static_cast<uint16_t>(word & ~bits);
}

void SetState(XInputNode* node, uint16_t bits, bool on) {
    if (NodeOk(node)) Set(node->state, bits, on);
}

void SetLayout(XInputNode* node, uint16_t bits, bool on) {
    if (NodeOk(node)) Set(node->layout, bits, on);
}

// These answer the masked bits rather than 0 or 1: a set bit 0x0004 answers 4. Callers should test
// for nonzero, not compare with 1.
uint16_t State(const XInputNode* node, uint16_t bits) { return NodeOk(node) ? node->state & bits : 0; }
uint16_t Layout(const XInputNode* node, uint16_t bits) { return NodeOk(node) ? node->layout & bits : 0; }

}  // namespace

// ------------------------------------------------------------------ state and layout bits

void XInpAttrShow(XInputNode* node) { SetState(node, XIN_SHOWN, true); }
void XInpAttrHide(XInputNode* node) { SetState(node, XIN_SHOWN, false); }
uint16_t XInpAttrIsShown(const XInputNode* node) { return State(node, XIN_SHOWN); }

void XInpAttrEnable(XInputNode* node) { SetState(node, XIN_ENABLED, true); }
void XInpAttrDisable(XInputNode* node) { SetState(node, XIN_ENABLED, false); }
uint16_t XInpAttrIsEnabled(const XInputNode* node) { return State(node, XIN_ENABLED); }

void XInpAttrSetOwnsData(XInputNode* node) { SetState(node, XIN_OWNS_DATA, true); }
void XInpAttrClearOwnsData(XInputNode* node) { SetState(node, XIN_OWNS_DATA, false); }
uint16_t XInpAttrOwnsData(const XInputNode* node) { return State(node, XIN_OWNS_DATA); }

void XInpAttrSetMarkDirty(XInputNode* node) { SetState(node, XIN_MARK_DIRTY, true); }
void XInpAttrClearMarkDirty(XInputNode* node) { SetState(node, XIN_MARK_DIRTY, false); }
uint16_t XInpAttrGetMarkDirty(const XInputNode* node) { return State(node, XIN_MARK_DIRTY); }

void XInpAttrSetAlwaysRedraw(XInputNode* node) { SetState(node, XIN_ALWAYS_REDRAW, true); }
void XInpAttrClearAlwaysRedraw(XInputNode* node) { SetState(node, XIN_ALWAYS_REDRAW, false); }
uint16_t XInpAttrGetAlwaysRedraw(const XInputNode* node) { return State(node, XIN_ALWAYS_REDRAW); }

void XInpAttrSetRedraw(XInputNode* node) { SetState(node, XIN_REDRAW, true); }
void XInpAttrClearRedraw(XInputNode* node) { SetState(node, XIN_REDRAW, false); }
uint16_t XInpAttrNeedsRedraw(const XInputNode* node) { return State(node, XIN_REDRAW); }

void XInpAttrSetActivated(XInputNode* node) { SetState(node, XIN_ACTIVATED, true); }
void XInpAttrClearActivated(XInputNode* node) { SetState(node, XIN_ACTIVATED, false); }
uint16_t XInpAttrIsActivated(const XInputNode* node) { return State(node, XIN_ACTIVATED); }

void XInpAttrSetUserFlagA(XInputNode* node) { SetState(node, XIN_USER_A, true); }
void XInpAttrClearUserFlagA(XInputNode* node) { SetState(node, XIN_USER_A, false); }
uint16_t XInpAttrGetUserFlagA(const XInputNode* node) { return State(node, XIN_USER_A); }

void XInpAttrSetUserFlagB(XInputNode* node) { SetState(node, XIN_USER_B, true); }
void XInpAttrClearUserFlagB(XInputNode* node) { SetState(node, XIN_USER_B, false); }
uint16_t XInpAttrGetUserFlagB(const XInputNode* node) { return State(node, XIN_USER_B); }

void XInpAttrSetRaiseOnClick(XInputNode* node) { SetLayout(node, XIN_RAISE_ON_CLICK, true); }
void XInpAttrClearRaiseOnClick(XInputNode* node) { SetLayout(node, XIN_RAISE_ON_CLICK, false); }
uint16_t XInpAttrGetRaiseOnClick(const XInputNode* node) { return Layout(node, XIN_RAISE_ON_CLICK); }

void XInpAttrSetOnTop(XInputNode* node) { SetLayout(node, XIN_ON_TOP, true); }
void XInpAttrClearOnTop(XInputNode* node) { SetLayout(node, XIN_ON_TOP, false); }
uint16_t XInpAttrGetOnTop(const XInputNode* node) { return Layout(node, XIN_ON_TOP); }

void XInpAttrShowEnable(XInputNode* node) { SetState(node, XIN_SHOWN | XIN_ENABLED, true); }
void XInpAttrHideDisable(XInputNode* node) { SetState(node, XIN_SHOWN | XIN_ENABLED, false); }

// Reads the bit and then clears it. A node that fails the check answers 0 and is checked by both
// calls.
uint16_t XInpAttrTakeActivated(XInputNode* node) {
    const uint16_t was = State(node, XIN_ACTIVATED);
    SetState(node, XIN_ACTIVATED, false);
    return was;
}

void XInpAttrSetAlign(XInputNode* node, int16_t horizontal, int16_t vertical) {
    if (!NodeOk(node)) return;
    // Both fields are cleared first, so a value other than 1 or 2 leaves that field 0. For
    // example, horizontal 2 and vertical 1 add 0x0002 | 0x0010 to the other layout bits.
    uint16_t layout = node->layout & static_cast<uint16_t>(~(XIN_ALIGN_H | XIN_ALIGN_V));
    if (horizontal == 1 || horizontal == 2) layout |= static_cast<uint16_t>(horizontal);
    if (vertical == 1 || vertical == 2) layout |= static_cast<uint16_t>(vertical << 4);
    node->layout = layout;
}

void XInpAttrGetAlign(const XInputNode* node, int16_t* horizontal, int16_t* vertical) {
    if (!NodeOk(node)) return;
    if (horizontal != nullptr) *horizontal = static_cast<int16_t>(node->layout & XIN_ALIGN_H);
    // Shifted back down by 4 so the vertical answer is 0, 1 or 2, the same as the value stored.
    if (vertical != nullptr) *vertical = static_cast<int16_t>((node->layout & XIN_ALIGN_V) >> 4);
}

// ------------------------------------------------------------------ geometry, priority, callbacks

void XInpAttrSetRect(XInputNode* node, const XRect* rect) {
    // A null rect fails the pointer check and the node keeps its old rect; otherwise the rect is
    // copied by value.
    if (NodeOk(node) && XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) node->rect = *rect;
}

void XInpAttrGetRect(const XInputNode* node, XRect* rect) {
    if (NodeOk(node) && XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) *rect = node->rect;
}

void XInpAttrMoveTo(XInputNode* node, int16_t x, int16_t y) {
    if (!NodeOk(node)) return;
    XRect& r = node->rect;
    // Right and bottom must be computed before left and top are overwritten, because the width and
    // height come from the old edges. For example, left 10, right 50 and x 100 give right 140.
    r.right = static_cast<int16_t>(x + (r.right - r.left));
    r.bottom = static_cast<int16_t>(y + (r.bottom - r.top));
    r.left = x;
    r.top = y;
}

void XInpAttrSetPriority(XInputNode* node, int16_t priority) {
    if (NodeOk(node)) node->priority = priority;
}

void XInpAttrGetPriority(const XInputNode* node, int16_t* priority) {
    if (NodeOk(node) && XLIB_OK(kModule, XERR_POINTER, priority != nullptr)) *priority = node->priority;
}

void XInpAttrSetDrawFunc(XInputNode* node, XInputDrawFn draw) {
    if (NodeOk(node)) node->draw = draw;
}
XInputDrawFn XInpAttrGetDrawFunc(const XInputNode* node) { return NodeOk(node) ? node->draw : nullptr; }

void XInpAttrSetInputFunc(XInputNode* node, XInputInputFn input) {
    if (NodeOk(node)) node->input = input;
}
XInputInputFn XInpAttrGetInputFunc(const XInputNode* node) { return NodeOk(node) ? node->input : nullptr; }

void XInpAttrSetTickFunc(XInputNode* node, XInputTickFn tick) {
    if (NodeOk(node)) node->tick = tick;
}
XInputTickFn XInpAttrGetTickFunc(const XInputNode* node) { return NodeOk(node) ? node->tick : nullptr; }

void XInpAttrBringToFront(XInputNode* node) {
    if (!NodeOk(node)) return;
    // A node of the top-level list has no parent, so it returns here with the order unchanged.
    XInputNode* parent = XInpCallGetParent(node);
    if (parent == nullptr) return;
    // Walking by the address of each link lets the node be unlinked the same way whether it is the
    // head or a later sibling.
    XInputNode** link = &parent->child;
    for (int32_t steps = 1; *link != node; ++steps) {
        // Each visited sibling is checked with the list head and its step count. Reaching the end
        // without finding the node, or failing a check, returns with the list unchanged.
        if (*link == nullptr || XInputWalkOk(kModule, *link, parent->child, steps) == 0) return;
        link = &(*link)->next;
    }
    *link = node->next;
    node->next = parent->child;
    parent->child = node;
    int32_t steps = 0;
    int16_t priority = kFrontPriority;
    // Renumbers from the node to the end of the list and clears every on-top bit, the node's own
    // included. If a walk check fails, the remaining siblings keep their old priority and bit.
    for (XInputNode* n = node; n != nullptr; n = n->next) {
        if (XInputWalkOk(kModule, n, node, ++steps) == 0) break;
        n->priority = priority++;
        n->layout &= static_cast<uint16_t>(~XIN_ON_TOP);
    }
    // Set only after the loop, because the loop cleared it on the node as well.
    node->layout |= XIN_ON_TOP;
    node->state |= XIN_REDRAW;
}
