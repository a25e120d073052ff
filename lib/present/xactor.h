// XACTOR: actors, the picture elements of a screen, their types and the
// actor list.
//
// An actor is an image with a position, a layer, a current frame and three
// callbacks (draw, update, tick). Its type, named by a four-letter tag
// (first letter in the high byte), supplies the bounds of the current cel
// and the setting of a frame. Records are small blocks of the pointer pool,
// zero-filled; the caller's extra bytes (at most 138, so that the record of
// 118 bytes and the extra stay within one small block of 256) are a second
// zero-filled small block reached through XActorExtra and freed with the
// actor.
//
// Cels: an actor loaded from a resource owns its cels (the cel handle,
// every handle of the cel array and the array). XActorShareCels makes an
// actor use another's cels without owning them. Shared cels are counted:
// they are freed when the last actor using them goes, so an owner may be
// freed before its clones (its owns-cels flag keeps its meaning: the clones
// never free what the owner did not own).
//
// The actor list holds the actors of the running screen in descending
// layer order: the head has the highest layer and is drawn first, the
// lowest layer is drawn last, on top. Among equal layers an actor linked
// later stands before those linked earlier; a re-sort keeps the order of
// equal layers. The view main loop runs the timeline (switching actors on
// and off by their start and end frames and running the update callbacks
// of active actors), the tick pass and the draw pass, which maps every
// visible actor through the view's four viewports.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XActor;

// Draws the actor into the canvas: the screen rectangle (the actor's clip
// rectangle mapped to the screen), its visible part (installed as the
// canvas clip), the actor's position on the screen, and whether it must be
// drawn now (the library's types draw nothing when 0). Nonzero when
// something was drawn.
using XActorDrawFn = int16_t (*)(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                                 int16_t redraw);
using XActorUpdateFn = void (*)(XActor* actor);
using XActorTickFn = void (*)(XActor* actor, int32_t frame);
// The bounds of the actor's current cel, relative to its position.
using XActorBoundsFn = void (*)(XActor* actor, XRect* out);
using XActorSetFrameFn = void (*)(XActor* actor, int16_t index, int16_t fraction);

constexpr uint32_t XACTOR_TAG_ANIM = 0x414E494D;  // "ANIM"
constexpr uint32_t XACTOR_TAG_DELT = 0x44454C54;  // "DELT"
constexpr uint32_t XACTOR_TAG_RAW = 0x52415720;   // "RAW "
constexpr uint32_t XACTOR_TAG_CUST = 0x43555354;  // "CUST"

// The record's size as the extra-byte limit counts it.
constexpr int16_t XACTOR_HEADER_BYTES = 118;
constexpr int16_t XACTOR_MAX_EXTRA = 256 - XACTOR_HEADER_BYTES;

// Flags.
constexpr uint16_t XACTOR_VISIBLE = 0x0001;
constexpr uint16_t XACTOR_ACTIVE = 0x0002;
constexpr uint16_t XACTOR_OWNS_CELS = 0x0004;
constexpr uint16_t XACTOR_MARK_DIRTY = 0x0008;
constexpr uint16_t XACTOR_ALWAYS_REDRAW = 0x0010;
constexpr uint16_t XACTOR_CHANGED = 0x0020;
constexpr uint16_t XACTOR_MIRROR_H = 0x0100;
constexpr uint16_t XACTOR_MIRROR_V = 0x0200;
constexpr uint16_t XACTOR_SILHOUETTE = 0x0400;
constexpr uint16_t XACTOR_DEFAULT_FLAGS = XACTOR_MARK_DIRTY | XACTOR_ALWAYS_REDRAW | XACTOR_CHANGED;

// A registered actor type (a small block; the registry is newest first).
struct XActorType {
    uint32_t tag;
    XActorType* next;
    XActorBoundsFn bounds;      // may be none
    XActorSetFrameFn setFrame;  // may be none
};

struct XActorCelSet;

struct XActor {
    uint32_t tag;
    char name[8];  // lower case, NUL-padded, not terminated when 8 long
    XActor* next;
    int32_t startFrame;  // the timeline switches it on at this view frame; -1 never
    int32_t endFrame;    // and off at this one; -1 never
    XRect clip;          // world rectangle inside which the actor is visible
    XRect rectVelocity;  // added edge by edge to the clip by XActorMoveRect
    XRect extent;        // union of the bounds of all its cels, relative to its position
    int16_t x, y;
    int16_t xFraction, yFraction;  // 1/256 parts, within -255..255
    int16_t velocityX, velocityY;
    int16_t velocityFractionX, velocityFractionY;
    int16_t celWidth, celHeight;
    int16_t layer;
    uint16_t flags;
    int16_t user;  // cleared when linked into the actor list
    int16_t frameIndex, frameFraction;
    int16_t frameStep, frameStepFraction;
    int16_t colour;        // silhouette colour, fill colour of custom actors
    int16_t secondColour;  // stored and read back only
    int16_t scaleX, scaleY;  // 256 = 1.0
    int16_t userA, userB;    // set by film commands
    void* extraPointer;      // a small block attached by the program, freed with the actor
    XHandle extraHandle;     // a handle attached by the program, freed with the actor
    XHandle cel;             // the single cel (DELT, RAW) or caller data (CUSTOM)
    XHandle celArray;        // an array of cel handles (ANIM: one per frame)
    int16_t celCount;
    XActorDrawFn draw;
    XActorUpdateFn update;
    XActorTickFn tick;
    // Bookkeeping of the module (not for callers).
    void* extraBytes;          // the caller's extra bytes, or none
    XActorCelSet* celSet;      // the shared cels this actor uses, or none
    uint8_t linked;            // in the actor list
};

// ---------------------------------------------------------------- module and types
// Check 12 when started. Empties the registry and the list (frees nothing).
void XActorInit();
// Marks the module unstarted; frees nothing.
void XActorShutdown();
// For tests: forgets the module's state without freeing anything.
void XActorReset();
// Check 14 before init; check 2 when the record cannot be had. 1.
int16_t XActorRegisterType(uint32_t tag, XActorBoundsFn bounds, XActorSetFrameFn setFrame);
// Removes and frees the first record of that tag; check 11 when none.
void XActorUnregisterType(uint32_t tag);
XActorType* XActorFindType(uint32_t tag);

// ---------------------------------------------------------------- records
// A zero-filled record with the defaults (invisible, inactive, flags 0x38,
// start frame 0, end frame -1, colour 15, scale 256 x 256) and `extra`
// zero-filled extra bytes; none when the pool is short. Check 14 before
// init, check 7 for extra bytes outside 0..138.
XActor* XActorAlloc(int16_t extra);
// The extra bytes given to XActorAlloc, or none.
void* XActorExtra(const XActor* actor);
// Unlinks the actor when it is listed, ends every viewport's tracking of
// it, frees its cels (XActorFreeCels), the extra pointer, handle and
// bytes, then the record.
void XActorFree(XActor* actor);
// Frees the cels the actor owns (shared cels when their last user goes)
// and clears cel, cel array and cel count.
void XActorFreeCels(XActor* actor);
// The set-up of a new actor by its type's constructor: the clip rectangle
// (copied), position, layer, the owns-cels flag set (nonzero) or cleared,
// the draw and update callbacks; then the actor is linked into the list.
void XActorSetUp(XActor* actor, const XRect* clip, int16_t x, int16_t y, int16_t layer, int16_t ownsCels,
                 XActorDrawFn draw, XActorUpdateFn update);
// The cel size from a bounds rectangle: its width and height.
void XActorSizeFromBounds(XActor* actor, const XRect* bounds);
// The actor drops its own cels and uses the source's (tag, name, cel,
// cel array, cel count, extent and cel size) without owning them.
void XActorShareCels(XActor* actor, XActor* source);
// The tag and up to 8 characters of the name, A to Z lower-cased, the rest
// NUL. Check 8 for none (and, at check level 2, for more than 8 characters).
void XActorSetName(XActor* actor, uint32_t tag, const char* name);
// Through the type's set-frame operation when it has one; otherwise both
// values are stored.
void XActorSetFrame(XActor* actor, int16_t index, int16_t fraction);
// Left and top of the current cel's bounds; 0, 0 when the type has none.
void XActorGetCelOffset(XActor* actor, int16_t* x, int16_t* y);
// The handle at index i of the cel array (check 7 outside 0..count - 1);
// 0 without a cel array.
XHandle XActorGetCelAt(XActor* actor, int16_t i);

// ---------------------------------------------------------------- accessors
// Each fails check 9 on a none actor; the handle setters check 10 at check
// level 3 for a handle that is neither 0 nor valid.
void XActorSetClip(XActor* actor, const XRect* rect);
void XActorGetClip(const XActor* actor, XRect* out);
void XActorSetExtent(XActor* actor, const XRect* rect);
void XActorGetExtent(const XActor* actor, XRect* out);
void XActorSetPosition(XActor* actor, int16_t x, int16_t y, int16_t xFraction, int16_t yFraction);
void XActorGetPosition(const XActor* actor, int16_t* x, int16_t* y, int16_t* xFraction, int16_t* yFraction);
void XActorSetVelocity(XActor* actor, int16_t x, int16_t y, int16_t xFraction, int16_t yFraction);
void XActorGetVelocity(const XActor* actor, int16_t* x, int16_t* y, int16_t* xFraction, int16_t* yFraction);
void XActorSetRectVelocity(XActor* actor, int16_t left, int16_t top, int16_t right, int16_t bottom);
void XActorGetRectVelocity(const XActor* actor, int16_t* left, int16_t* top, int16_t* right, int16_t* bottom);
void XActorSetSize(XActor* actor, int16_t width, int16_t height);
void XActorGetSize(const XActor* actor, int16_t* width, int16_t* height);
// Setting the layer asks for a re-sort of the list (XActorResortIfNeeded).
void XActorSetLayer(XActor* actor, int16_t layer);
int16_t XActorGetLayer(const XActor* actor);
void XActorSetTimeline(XActor* actor, int32_t startFrame, int32_t endFrame);
void XActorGetTimeline(const XActor* actor, int32_t* startFrame, int32_t* endFrame);
void XActorGetFrame(const XActor* actor, int16_t* index, int16_t* fraction);
void XActorSetFrameStep(XActor* actor, int16_t step, int16_t fraction);
void XActorGetFrameStep(const XActor* actor, int16_t* step, int16_t* fraction);
void XActorSetColours(XActor* actor, int16_t colour, int16_t secondColour);
void XActorGetColours(const XActor* actor, int16_t* colour, int16_t* secondColour);
void XActorSetSilhouette(XActor* actor, int16_t colour);
void XActorClearSilhouette(XActor* actor);
int16_t XActorGetColour(const XActor* actor);
void XActorSetScale(XActor* actor, int16_t x, int16_t y);
void XActorGetScale(const XActor* actor, int16_t* x, int16_t* y);
// Nonzero sets the mirror flag of that axis, zero clears it; the getter
// answers the two flag bits (0x0100 | 0x0200).
void XActorSetFlip(XActor* actor, int16_t horizontal, int16_t vertical);
uint16_t XActorGetFlip(const XActor* actor);
void XActorSetCel(XActor* actor, XHandle cel);
XHandle XActorGetCel(const XActor* actor);
void XActorSetCelArray(XActor* actor, XHandle array);
XHandle XActorGetCelArray(const XActor* actor);
void XActorSetDrawFunc(XActor* actor, XActorDrawFn draw);
XActorDrawFn XActorGetDrawFunc(const XActor* actor);
void XActorSetUpdateFunc(XActor* actor, XActorUpdateFn update);
XActorUpdateFn XActorGetUpdateFunc(const XActor* actor);
void XActorSetTickFunc(XActor* actor, XActorTickFn tick);
XActorTickFn XActorGetTickFunc(const XActor* actor);

// Flag operations; the tests answer the masked bit.
void XActorShow(XActor* actor);
void XActorHide(XActor* actor);
uint16_t XActorIsVisible(const XActor* actor);
void XActorActivate(XActor* actor);
void XActorDeactivate(XActor* actor);
uint16_t XActorIsActive(const XActor* actor);
void XActorSwitchOn(XActor* actor);   // visible and active
void XActorSwitchOff(XActor* actor);
void XActorSetOwnsCels(XActor* actor);
void XActorClearOwnsCels(XActor* actor);
uint16_t XActorOwnsCels(const XActor* actor);
void XActorSetMarkDirty(XActor* actor);
void XActorClearMarkDirty(XActor* actor);
uint16_t XActorGetMarkDirty(const XActor* actor);
void XActorSetAlwaysRedraw(XActor* actor);
void XActorClearAlwaysRedraw(XActor* actor);
uint16_t XActorGetAlwaysRedraw(const XActor* actor);
void XActorSetChanged(XActor* actor);
void XActorClearChanged(XActor* actor);
uint16_t XActorIsChanged(const XActor* actor);

// ---------------------------------------------------------------- the actor list
XActor* XActorFirst();
// Inserts the actor before the first actor whose layer is not greater than
// its own and clears its user word. An actor already listed is moved.
void XActorLink(XActor* actor);
// Check 11 when the actor is not listed.
void XActorUnlink(XActor* actor);
// From the actor to the end of the list: each must be a live small block
// (check 9 at every level); unlinked and freed.
void XActorFreeChain(XActor* first);
// The first listed actor of that tag whose name equals `name` compared
// without case (at most 8 characters; a shorter name must end where the
// actor's does); none when there is none.
XActor* XActorFind(uint32_t tag, const char* name);
void XActorResortIfNeeded();
// Descending layer order, equal layers in their present order.
void XActorResort();
// The timeline at this view frame.
void XActorTimelineStep(int32_t frame);
// tick(actor, frame) for every listed actor that has a tick callback.
void XActorTickAll(int32_t frame);
// The draw pass through the four viewports; then every actor's changed
// flag is cleared.
void XActorDrawAll(int16_t redraw);
void XActorGetScreenPos(const XActor* actor, const XRect* screen, int16_t* x, int16_t* y);

// ---------------------------------------------------------------- motion
// Position plus velocity, with 1/256 fractions kept within -255..255.
void XActorMove(XActor* actor);
// The clip rectangle plus the rect velocity, edge by edge.
void XActorMoveRect(XActor* actor);
// Frame plus frame step, with 1/256 fractions; the index is not wrapped.
void XActorStepFrame(XActor* actor);
