// XINPUT: input trees, the interactive elements of a screen (hot spots,
// buttons, sliders, text fields, dialog panels).
//
// Every element is an XInputNode in a tree: siblings are linked through
// `next` in descending priority (a node joins a run of equal priority at its
// front), a parent reaches its first child through `child`. Each node has a
// rect placed in its parent's rect by its alignment (layout bits 0-1 and
// 4-5), state bits, an input mode, an id and two action words for the
// application, draw, input and tick callbacks, and optional data freed with
// it. A node's class (a four-letter tag, first letter in the high byte) may
// be registered with a create-from-record callback for INPT resources and a
// destroy callback. Records come from the small-block pool; the class's
// extra bytes (at most 205, so that the node's 51 bytes and its extra bytes
// stay within one small block of 256) are a second zero-filled small block
// reached through XInputExtra and freed with the node.
//
// The root list holds the trees the view loop serves every frame (input
// step, ticks, draw pass: XINPCALL); dialogs run a detached tree as the
// modal root. Root trees are placed in the origin rect, the whole canvas
// when the module starts.
//
// INPT resource (little-endian):
//   0   2   a word not interpreted
//   2   2   number of trees
//   4   ... the trees, one after another, each a node level
// A node level is a u16 entry count and that many entries; an entry is an
// 8-character name (not used), a u16 record length r (at most 256), r
// record bytes, a u16 text length t (at most 256, 0 for an empty text), t
// text bytes including the terminating zero, and the node level of the
// entry's children. The record:
//   0   4   class tag (u32, first letter in the high byte)
//   4   8   rect: top, left, bottom, right (i16 each)
//   12  2   priority      14  2   layout word     16  2   state word
//   18  2   id            20  1   input mode
//   21  2   action flag   23  2   action code     25  ... class data
// The reader bounds every read by the handle's size. A record or text
// longer than 256 bytes, a count or length running past the handle, or
// entries nested deeper than 32 levels fail the build: it answers none and
// destroys the nodes it made.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XInputNode;

// State word bits.
constexpr uint16_t XIN_SHOWN = 0x0001;          // drawn and hit-tested
constexpr uint16_t XIN_ENABLED = 0x0002;        // takes input and ticks (with XIN_SHOWN)
constexpr uint16_t XIN_OWNS_DATA = 0x0004;      // destroying the node frees its data pointer and handle
constexpr uint16_t XIN_MARK_DIRTY = 0x0008;     // draw callbacks add their clip as a dirty rectangle
constexpr uint16_t XIN_ALWAYS_REDRAW = 0x0010;  // drawn with the redraw flag every frame
constexpr uint16_t XIN_REDRAW = 0x0020;         // drawn with the redraw flag in the next draw pass
constexpr uint16_t XIN_ACTIVATED = 0x0100;      // event latch set by widgets
constexpr uint16_t XIN_KEY_FOCUS = 0x0200;      // offered keys
constexpr uint16_t XIN_FOCUSABLE = 0x0400;      // takes part in the exclusive focus
constexpr uint16_t XIN_USER_A = 0x4000;
constexpr uint16_t XIN_USER_B = 0x8000;
// A new node: shown, enabled, mark dirty, redraw and key focus.
constexpr uint16_t XIN_DEFAULT_STATE = 0x022B;

// Layout word bits.
constexpr uint16_t XIN_ALIGN_H = 0x0003;  // 0 from the left, 1 centred, 2 from the right
constexpr uint16_t XIN_ALIGN_V = 0x0030;  // 0 from the top, 1 centred, 2 from the bottom
constexpr uint16_t XIN_RAISE_ON_CLICK = 0x0100;
constexpr uint16_t XIN_ON_TOP = 0x0200;  // the sibling that was raised last

// Input modes: how the press dispatch treats a node that takes a press.
constexpr uint8_t XIN_MODE_NONE = 0;     // never offered presses or hover
constexpr uint8_t XIN_MODE_CLICK = 1;    // offered the press only
constexpr uint8_t XIN_MODE_RELEASE = 2;  // captures; called again only at the release
constexpr uint8_t XIN_MODE_DRAG = 3;     // captures; called every input step until the release
constexpr uint8_t XIN_MODE_HOVER = 4;    // as 3, and called while the pointer is over it

// Button events passed to input callbacks.
constexpr int16_t XIN_EVENT_NONE = 0;
constexpr int16_t XIN_EVENT_PRESS = 1;
constexpr int16_t XIN_EVENT_HELD = 2;
constexpr int16_t XIN_EVENT_RELEASE = 3;

constexpr uint32_t XINPUT_TAG_INPT = 0x494E5054;  // "INPT": a plain node (and the resource type)
constexpr uint32_t XINPUT_TAG_BACK = 0x4241434B;  // "BACK": a sunken background
constexpr uint32_t XINPUT_TYPE_INPT = 0x494E5054;

// The node's size as the extra-byte limit counts it.
constexpr int16_t XINPUT_HEADER_BYTES = 51;
constexpr int16_t XINPUT_MAX_EXTRA = 256 - XINPUT_HEADER_BYTES;
// INPT limits.
constexpr int16_t XINPUT_RECORD_MAX = 256;
constexpr int16_t XINPUT_TEXT_MAX = 256;
constexpr int16_t XINPUT_MAX_DEPTH = 32;
// Offset of the class data in a record.
constexpr int16_t XINPUT_CLASS_DATA = 25;

// Paints the node (the redraw flag nonzero: its whole look). The canvas
// clip is the node's clip. The answer is not used.
using XInputDrawFn = int16_t (*)(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
// A key (0 for none) or the two buttons' events (XIN_EVENT_...), with the
// pointer relative to the rect's top-left; nonzero when it took them.
using XInputInputFn = int16_t (*)(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key,
                                  int16_t first, int16_t second, int16_t x, int16_t y);
// Once a frame while the node and its ancestors are shown and enabled. The
// answer is not used.
using XInputTickFn = int16_t (*)(XInputNode* node, int32_t frame);

// One entry's record of an INPT resource: the fields read from it, and the
// record as stored (zero past its length) for the class data.
struct XInputRecord {
    uint32_t tag;
    XRect rect;
    int16_t priority;
    uint16_t layout;
    uint16_t state;
    int16_t id;
    uint8_t mode;
    int16_t actionFlag;
    int16_t actionCode;
    int16_t length;  // as stored, 0 to 256
    uint8_t bytes[XINPUT_RECORD_MAX];
};

using XInputCreateFn = XInputNode* (*)(XInputNode* parent, const XInputRecord* record, const char* text);
// 0 keeps the node (the library does not free it), nonzero lets it go.
using XInputDestroyFn = int16_t (*)(XInputNode* node);
// Asked before each entry with no node (it may make one itself), and after
// each node is made with that node. The answer counts only before.
using XInputBuildHook = XInputNode* (*)(XInputNode* node, const XInputRecord* record, const char* text);

// A registered class (a small block; the registry is newest first).
struct XInputClass {
    uint32_t tag;
    XInputClass* next;
    XInputCreateFn create;    // may be none
    XInputDestroyFn destroy;  // may be none
};

struct XInputNode {
    uint32_t tag;
    XInputNode* next;   // next sibling
    XInputNode* child;  // first child
    XRect rect;         // relative to the parent's rect as the alignment says
    uint16_t layout;
    uint16_t state;
    int16_t priority;  // orders siblings, higher first
    int16_t id;
    uint8_t mode;
    int16_t actionFlag;  // two words for the application's callbacks
    int16_t actionCode;
    void* data;         // a small block, freed with the node under XIN_OWNS_DATA
    XHandle dataHandle;  // a handle, likewise
    XInputDrawFn draw;
    XInputInputFn input;
    XInputTickFn tick;
    // Bookkeeping of the module (not for callers).
    void* extraBytes;  // the class's extra bytes, or none
};

// ---------------------------------------------------------------- module and classes
// Check 12 when started. Empties registry, root list and modal root, the
// origin rect becomes the whole canvas; registers INPT and BACK without
// callbacks.
void XInputInit();
// Unregisters INPT and BACK; trees are not destroyed.
void XInputShutdown();
// For tests: forgets the module's state without freeing anything.
void XInputReset();
// Check 14 before init, check 2 when the record cannot be had; 1.
int16_t XInputRegisterClass(uint32_t tag, XInputCreateFn create, XInputDestroyFn destroy);
// Removes and frees the first record with the tag; check 11 when none.
void XInputUnregisterClass(uint32_t tag);
XInputClass* XInputFindClass(uint32_t tag);

// ---------------------------------------------------------------- nodes
// A zero-filled node with `extra` zero-filled extra bytes (check 7 outside
// 0 to 205), set up as XInputInitNode does, linked under the parent or,
// without one, into the root list. Check 14 before init, 9 without a rect,
// 2 when the pool is exhausted.
XInputNode* XInputCreateNode(XInputNode* parent, const XRect* rect, int16_t priority, int16_t extra);
// The same, but without a parent the node stays detached.
XInputNode* XInputCreateChild(XInputNode* parent, const XRect* rect, int16_t priority, int16_t extra);
// Tag INPT, unlinked, the rect, layout 0, state 0x022B, the priority, id 0,
// mode 2, no callbacks.
void XInputInitNode(XInputNode* node, const XRect* rect, int16_t priority);
// 1 for a node; 0, after check 9 of `module`, for none (and, at check
// level 3, an address that is not a live small block).
int16_t XInputNodeOk(const char* module, const XInputNode* node);
// Step `steps` (from 1) of a walk along a sibling list from `head` reached
// `node`: 0, after check 11 of `module`, when the walk came back to the
// head or went on too long (a loop).
int16_t XInputWalkOk(const char* module, const XInputNode* node, const XInputNode* head, int32_t steps);
// The extra bytes given at creation, or none.
void* XInputExtra(const XInputNode* node);
// Insert before the first sibling whose priority is lower than or equal.
void XInputLinkRoot(XInputNode* node);
void XInputLinkChild(XInputNode* parent, XInputNode* node);
// Destroys the node and every sibling after it, each with its subtree,
// children before their parent, siblings in list order. A node of the root
// list, or of a child list of the root trees, is cut off its list first.
void XInputDestroyTree(XInputNode* node);
// Destroys every tree of the root list and empties it.
void XInputDestroyAll();
// One node (its children are left alone): when its class's destroy
// callback answers 0 nothing happens; otherwise it leaves the list it is
// in, its data goes with it under XIN_OWNS_DATA, and it is freed. A
// captured node's capture ends.
void XInputDestroyNode(XInputNode* node);

// ---------------------------------------------------------------- roots
void XInputSetModalRoot(XInputNode* node);
XInputNode* XInputGetModalRoot();
// The modal root when set, else the head of the root list.
XInputNode* XInputGetRoot();
// The head of the root list.
XInputNode* XInputGetRootList();
void XInputGetOriginRect(XRect* out);

// ---------------------------------------------------------------- per frame
// The view loop's calls on the root list: the input step, the ticks and
// the draw pass (with the redraw flag or'ed with the redraw-all request,
// which it clears).
void XInputStepAll(int32_t frame);
void XInputTickAll(int32_t frame);
void XInputDrawAll(int16_t redraw);
void XInputRequestRedrawAll();

// The draw callback of plain nodes: with the redraw flag a BACK node as a
// sunken field, any other as a raised panel; then the clip as a dirty
// rectangle under XIN_MARK_DIRTY.
int16_t XInputDrawPanel(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);

// ---------------------------------------------------------------- INPT resources
// The INPT resource of that name in a new handle (memory type 0); 0 when
// absent. Check 8 for an empty name.
XHandle XInputLoadResource(const char* name);
// Tree n of a loaded resource: the node of its top level's last entry, or
// none. Handle 0 fails check 3, n outside the tree count check 7. Top-level
// nodes are made without a parent: the caller links them.
XInputNode* XInputBuildTree(XHandle handle, int16_t n);
XInputNode* XInputBuildTreeHooked(XHandle handle, int16_t n, XInputBuildHook hook);
// The create-from-record of classes without their own: a child of the
// parent (detached without one) with the record's rect and priority, then
// its tag, layout, state with XIN_REDRAW, id, mode and action words, and
// the draw callback XInputDrawPanel.
XInputNode* XInputCreateDefault(XInputNode* parent, const XInputRecord* record, const char* text);
// Fills the record from `length` stored bytes (at most 256; the rest 0).
void XInputParseRecord(XInputRecord* record, const uint8_t* bytes, int16_t length);
// Little-endian values at an offset of the stored record (0 past it).
uint8_t XInputRecordByte(const XInputRecord* record, int16_t offset);
int16_t XInputRecordWord(const XInputRecord* record, int16_t offset);
