// XACTOR: the actor type registry, actor records and their cels, the actor
// list, the timeline, the tick and draw passes and the motion operations.
#include "lib/present/xactor.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "lib/platform/xlib.h"
#include "lib/platform/xmemptr.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xname.h"
#include "lib/present/xshared.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

// Cels used by more than one actor (lib/present/xshared.h).
struct XActorCelSet {
    // A record of cels shared between actors. The cel, celArray and celCount fields copy the first
    // owner's handles. The users and owned fields start at 0 in XActorShareCels and are kept by
    // XSharedJoin and XSharedLetGo.
    XHandle cel;
    XHandle celArray;
    int16_t celCount;
    int16_t users;
    int16_t owned;
};

namespace {

const char* const kModule = "XACTOR.C";
// A walk of a list that has not ended after this many steps is a loop.
constexpr int32_t kLongestList = 32768;

// Module state: the type registry, a singly linked list with the newest type first; the actor
// list, ordered by descending layer; and resort, set when a layer changes without the list being
// re-sorted.
struct XActorState {
    int16_t started = 0;
    XActorType* types = nullptr;
    XActor* head = nullptr;
    int16_t resort = 0;
};

XActorState xactor;

bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xactor.started != 0); }

// A null actor always fails. The block-validity test goes through XLIB_CHECK3, and the function
// returns true whatever that test gives.
bool ActorOk(const XActor* actor) {
    if (!XLIB_OK(kModule, XERR_POINTER, actor != nullptr)) return false;
    XLIB_CHECK3(kModule, XERR_POINTER, XMemPtrIsValid(actor));
    return true;
}

// The handle setters: 0 or a live handle.
bool HandleOk(XHandle handle) {
    // Accepts 0 or a live handle; the liveness test goes through XLIB_CHECK3, and the result is
    // true either way.
    XLIB_CHECK3(kModule, XERR_HANDLE, handle == 0 || XMemHdlIsValid(handle));
    return true;
}

// Step `steps` (from 1) of a walk from `head` reached `node`: false, after
// check 11, when the walk went on too long or came back to the head.
template <typename Node>
bool WalkOk(const Node* node, const Node* head, int32_t steps) {
    // A cycle that passes through the head is caught on the step that returns to it. Any other
    // cycle is caught once the step count passes 32768.
    return XLIB_OK(kModule, XERR_NOT_IN_LIST, steps <= kLongestList && (steps == 1 || node != head));
}

// visit(actor) for every listed actor; the next actor is taken before the
// visit, so a callback may unlink and free the actor it was given. False
// after a loop (check 11).
template <typename Visit>
bool ForEachActor(Visit visit) {
    int32_t steps = 0;
    for (XActor* a = xactor.head; a != nullptr;) {
        if (!WalkOk(a, xactor.head, ++steps)) return false;
        XActor* next = a->next;
        visit(a);
        a = next;
    }
    return true;
}

// Frees the single cel, then each nonzero entry among the first count entries of the array, then
// the array itself. With a count of 0, only the array block is freed.
void FreeCelHandles(XHandle cel, XHandle array, int16_t count) {
    if (cel != 0) XMemHdlFree(cel);
    if (array == 0) return;
    for (int32_t i = 0; i < count; ++i)
        if (const XHandle h = XMemHdlTableGet(array, i); h != 0) XMemHdlFree(h);
    XMemHdlFree(array);
}

void SwitchOn(XActor* a) { a->flags |= XACTOR_VISIBLE | XACTOR_ACTIVE; }
void SwitchOff(XActor* a) { a->flags &= static_cast<uint16_t>(~(XACTOR_VISIBLE | XACTOR_ACTIVE)); }

void SetFlag(XActor* actor, uint16_t flag, bool on) {
    if (!ActorOk(actor)) return;
    // The flag argument may combine several bits, which are all set or all cleared together.
    actor->flags = on ? static_cast<uint16_t>(actor->flags | flag) : static_cast<uint16_t>(actor->flags & ~flag);
}

uint16_t Flag(const XActor* actor, uint16_t flag) { return ActorOk(actor) ? actor->flags & flag : 0; }

// value + step + trunc(fraction / 256) with the fraction brought back
// within -255..255 keeping its sign; all 16-bit.
void Advance(int16_t* value, int16_t* fraction, int16_t step, int16_t fractionStep) {
    // Example: value 10, fraction 200, step 1, fraction step 100 give f = 300, so value becomes 12
    // and fraction 44. Going the other way, a fraction of -200 with a fraction step of -100 gives
    // f = -300, so the value drops by one extra and the fraction becomes -44.
    const auto f = static_cast<int16_t>(*fraction + fractionStep);
    *value = static_cast<int16_t>(*value + step + f / 256);
    *fraction = static_cast<int16_t>(f % 256);
}

// Stable merge of two lists in descending layer order: of equal layers,
// those of `a` (which stood first) stay first.
XActor* Merge(XActor* a, XActor* b) {
    XActor* head = nullptr;
    XActor** tail = &head;
    while (a != nullptr && b != nullptr) {
        // Taking from b only when its layer is strictly higher keeps equal layers in the order
        // they stood, so re-sorting never reorders actors on the same layer.
        XActor** from = b->layer > a->layer ? &b : &a;
        *tail = *from;
        *from = (*from)->next;
        tail = &(*tail)->next;
    }
    *tail = a != nullptr ? a : b;
    return head;
}

// The n actors from `list` sorted; *rest is the actor after them.
XActor* Sort(XActor* list, int32_t n, XActor** rest) {
    // Requires n >= 1 and at least n actors from list; Resort passes the full count, and each
    // split keeps both halves at one or more.
    if (n <= 1) {
        *rest = list->next;
        list->next = nullptr;
        return list;
    }
    XActor* middle = nullptr;
    // The first half is sorted and cut off; middle receives the actor after it, where the second
    // half starts.
    XActor* a = Sort(list, n / 2, &middle);
    XActor* b = Sort(middle, n - n / 2, rest);
    return Merge(a, b);
}

}  // namespace

// ------------------------------------------------------------------ module and types

void XActorInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xactor.started == 0)) return;
    // The state is cleared before starting, so a stale type or actor list from a previous run is
    // dropped without being freed.
    xactor = XActorState{};
    xactor.started = 1;
}

// Only the started flag is cleared; registered types and listed actors stay as they are.
void XActorShutdown() { xactor.started = 0; }

void XActorReset() { xactor = XActorState{}; }

// New types are pushed at the front, so a duplicated tag is found as its newest registration and
// unregistered newest first.
int16_t XActorRegisterType(uint32_t tag, XActorBoundsFn bounds, XActorSetFrameFn setFrame) {
    if (!Started()) return 0;
    auto* type = static_cast<XActorType*>(XMemPtrAllocZero(sizeof(XActorType)));
    if (!XLIB_OK(kModule, XERR_POINTER_MEMORY, type != nullptr)) return 0;
    type->tag = tag;
    type->bounds = bounds;
    type->setFrame = setFrame;
    type->next = xactor.types;
    xactor.types = type;
    return 1;
}

void XActorUnregisterType(uint32_t tag) {
    XActorType** link = &xactor.types;
    for (int32_t steps = 1; *link != nullptr; ++steps) {
        // A looped registry ends the search with the type still in place.
        if (!WalkOk(*link, xactor.types, steps)) return;
        if ((*link)->tag == tag) {
            XActorType* type = *link;
            *link = type->next;
            XMemPtrFree(type);
            return;
        }
        link = &(*link)->next;
    }
    // A tag that is not registered fails the not-in-list check.
    XLIB_CHECK(kModule, XERR_NOT_IN_LIST, false, 1);
}

XActorType* XActorFindType(uint32_t tag) {
    int32_t steps = 0;
    for (XActorType* type = xactor.types; type != nullptr; type = type->next) {
        if (!WalkOk(type, xactor.types, ++steps)) return nullptr;
        if (type->tag == tag) return type;
    }
    return nullptr;
}

// ------------------------------------------------------------------ records

XActor* XActorAlloc(int16_t extra) {
    if (!Started()) return nullptr;
    // The extra bytes size must be in 0..XACTOR_MAX_EXTRA. A failure of either allocation below
    // leaves nothing allocated.
    if (!XLIB_OK(kModule, XERR_BOUNDS, extra >= 0 && extra <= XACTOR_MAX_EXTRA)) return nullptr;
    static_assert(sizeof(XActor) <= 256, "an actor is one small block");
    auto* actor = static_cast<XActor*>(XMemPtrAllocZero(sizeof(XActor)));
    if (actor == nullptr) return nullptr;
    if (extra > 0) {
        actor->extraBytes = XMemPtrAllocZero(static_cast<uint16_t>(extra));
        if (actor->extraBytes == nullptr) {
            XMemPtrFree(actor);
            return nullptr;
        }
    }
    actor->startFrame = 0;
    // An end frame of -1 matches no timeline frame at or above 0, so a fresh actor is never
    // switched off by the timeline.
    actor->endFrame = -1;
    actor->flags = XACTOR_DEFAULT_FLAGS;
    actor->colour = 15;
    actor->secondColour = 0;
    actor->scaleX = 256;
    actor->scaleY = 256;
    return actor;
}

void* XActorExtra(const XActor* actor) { return ActorOk(actor) ? actor->extraBytes : nullptr; }

void XActorFree(XActor* actor) {
    if (!ActorOk(actor)) return;
    // The actor is unlinked before its block is freed, so the list never points at freed memory.
    if (actor->linked != 0) XActorUnlink(actor);
    XViewForgetActor(actor);
    XActorFreeCels(actor);
    if (actor->extraPointer != nullptr) XMemPtrFree(actor->extraPointer);
    if (actor->extraHandle != 0) XMemHdlFree(actor->extraHandle);
    if (actor->extraBytes != nullptr) XMemPtrFree(actor->extraBytes);
    XMemPtrFree(actor);
}

void XActorFreeCels(XActor* actor) {
    if (!ActorOk(actor)) return;
    const bool owns = (actor->flags & XACTOR_OWNS_CELS) != 0;
    // Shared cels are freed only when XSharedLetGo fills last with handles to free. Unshared cels
    // are freed only when the actor owns them. Either way the actor's cel fields end up 0.
    if (actor->celSet != nullptr) {
        if (XActorCelSet last{}; XSharedLetGo(actor->celSet, owns, last))
            FreeCelHandles(last.cel, last.celArray, last.celCount);
    } else if (owns) {
        FreeCelHandles(actor->cel, actor->celArray, actor->celCount);
    }
    actor->cel = 0;
    actor->celArray = 0;
    actor->celCount = 0;
}

void XActorSetUp(XActor* actor, const XRect* clip, int16_t x, int16_t y, int16_t layer, int16_t ownsCels,
                 XActorDrawFn draw, XActorUpdateFn update) {
    // With a null clip nothing is set and the actor is not linked. Otherwise XActorLink places it
    // by layer.
    if (!ActorOk(actor) || !XLIB_OK(kModule, XERR_POINTER, clip != nullptr)) return;
    actor->clip = *clip;
    actor->x = x;
    actor->y = y;
    actor->layer = layer;
    SetFlag(actor, XACTOR_OWNS_CELS, ownsCels != 0);
    actor->draw = draw;
    actor->update = update;
    XActorLink(actor);
}

void XActorSizeFromBounds(XActor* actor, const XRect* bounds) {
    if (!ActorOk(actor) || !XLIB_OK(kModule, XERR_POINTER, bounds != nullptr)) return;
    actor->celWidth = static_cast<int16_t>(bounds->right - bounds->left);
    actor->celHeight = static_cast<int16_t>(bounds->bottom - bounds->top);
}

void XActorShareCels(XActor* actor, XActor* source) {
    // Sharing with itself is ignored, because the next step would free the very cels it was about
    // to share.
    if (!ActorOk(actor) || !ActorOk(source) || actor == source) return;
    XActorFreeCels(actor);
    actor->flags &= static_cast<uint16_t>(~XACTOR_OWNS_CELS);
    // Cels someone owns are counted from now on; a caller's own data (a
    // source that owns nothing) is not the library's to free.
    const bool hasCels = source->cel != 0 || source->celArray != 0;
    const XActorCelSet cels{source->cel, source->celArray, source->celCount, 0, 0};
    bool noMemory = false;
    // Only a source that has cels and owns them registers them as owned, so a caller's own data is
    // never freed by the library. On no memory the actor is left without cels and without the owns
    // flag.
    actor->celSet =
        XSharedJoin(source->celSet, hasCels && (source->flags & XACTOR_OWNS_CELS) != 0, cels, noMemory);
    if (!XLIB_OK(kModule, XERR_POINTER_MEMORY, !noMemory)) return;
    // The stored name is copied into a zeroed buffer one byte longer, so XActorSetName always
    // receives a terminated string.
    char name[xname::kLength + 1] = {};
    std::memcpy(name, source->name, xname::kLength);
    XActorSetName(actor, source->tag, name);
    actor->cel = source->cel;
    actor->celArray = source->celArray;
    actor->celCount = source->celCount;
    actor->extent = source->extent;
    actor->celWidth = source->celWidth;
    actor->celHeight = source->celHeight;
}

void XActorSetName(XActor* actor, uint32_t tag, const char* name) {
    if (!ActorOk(actor) || !XLIB_OK(kModule, XERR_STRING, name != nullptr)) return;
    // The length check runs only at check level 2 and above; xname::Store is then given the name
    // as is.
    if (XLibGetCheckLevel() >= 2) XLIB_CHECK(kModule, XERR_STRING, std::strlen(name) <= xname::kLength, 2);
    actor->tag = tag;
    xname::Store(actor->name, name);
}

void XActorSetFrame(XActor* actor, int16_t index, int16_t fraction) {
    if (!ActorOk(actor)) return;
    const XActorType* type = XActorFindType(actor->tag);
    // A type's set-frame callback replaces the plain store entirely, for example to wrap the
    // index.
    if (type != nullptr && type->setFrame != nullptr) {
        type->setFrame(actor, index, fraction);
        return;
    }
    actor->frameIndex = index;
    actor->frameFraction = fraction;
}

void XActorGetCelOffset(XActor* actor, int16_t* x, int16_t* y) {
    if (!ActorOk(actor)) return;
    XRect bounds{};
    const XActorType* type = XActorFindType(actor->tag);
    // Without a registered bounds callback the offset is (0, 0).
    if (type != nullptr && type->bounds != nullptr) type->bounds(actor, &bounds);
    if (x != nullptr) *x = bounds.left;
    if (y != nullptr) *y = bounds.top;
}

XHandle XActorGetCelAt(XActor* actor, int16_t i) {
    if (!ActorOk(actor) || actor->celArray == 0) return 0;
    const int32_t entries = XMemHdlTableCount(actor->celArray);
    // The index must be below both the actor's cel count and the table's real entry count, so a
    // stale count cannot read past the table.
    if (!XLIB_OK(kModule, XERR_BOUNDS, i >= 0 && i < actor->celCount && i < entries)) return 0;
    return XMemHdlTableGet(actor->celArray, i);
}

// ------------------------------------------------------------------ accessors

void XActorSetClip(XActor* actor, const XRect* rect) {
    if (ActorOk(actor) && XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) actor->clip = *rect;
}
void XActorGetClip(const XActor* actor, XRect* out) {
    if (ActorOk(actor) && XLIB_OK(kModule, XERR_POINTER, out != nullptr)) *out = actor->clip;
}
void XActorSetExtent(XActor* actor, const XRect* rect) {
    if (ActorOk(actor) && XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) actor->extent = *rect;
}
void XActorGetExtent(const XActor* actor, XRect* out) {
    if (ActorOk(actor) && XLIB_OK(kModule, XERR_POINTER, out != nullptr)) *out = actor->extent;
}

namespace {
// Fields of an actor set or read together; none outputs are skipped.
using Field = int16_t XActor::*;

// Writes values[i] into member fields[i]; the arrays below fix which members go together and in
// what order.
template <size_t N>
void SetFields(XActor* actor, const Field (&fields)[N], const int16_t (&values)[N]) {
    if (!ActorOk(actor)) return;
    for (size_t i = 0; i < N; ++i) actor->*fields[i] = values[i];
}

template <size_t N>
void GetFields(const XActor* actor, const Field (&fields)[N], int16_t* const (&out)[N]) {
    if (!ActorOk(actor)) return;
    // Null output pointers are skipped, so a caller can read only the fields it wants.
    for (size_t i = 0; i < N; ++i)
        if (out[i] != nullptr) *out[i] = actor->*fields[i];
}

constexpr Field kPosition[] = {&XActor::x, &XActor::y, &XActor::xFraction, &XActor::yFraction};
constexpr Field kVelocity[] = {&XActor::velocityX, &XActor::velocityY, &XActor::velocityFractionX,
                               &XActor::velocityFractionY};
constexpr Field kSize[] = {&XActor::celWidth, &XActor::celHeight};
constexpr Field kFrame[] = {&XActor::frameIndex, &XActor::frameFraction};
constexpr Field kFrameStep[] = {&XActor::frameStep, &XActor::frameStepFraction};
constexpr Field kColours[] = {&XActor::colour, &XActor::secondColour};
constexpr Field kScale[] = {&XActor::scaleX, &XActor::scaleY};
}  // namespace

void XActorSetPosition(XActor* actor, int16_t x, int16_t y, int16_t xFraction, int16_t yFraction) {
    SetFields(actor, kPosition, {x, y, xFraction, yFraction});
}
void XActorGetPosition(const XActor* actor, int16_t* x, int16_t* y, int16_t* xFraction, int16_t* yFraction) {
    GetFields(actor, kPosition, {x, y, xFraction, yFraction});
}
void XActorSetVelocity(XActor* actor, int16_t x, int16_t y, int16_t xFraction, int16_t yFraction) {
    SetFields(actor, kVelocity, {x, y, xFraction, yFraction});
}
void XActorGetVelocity(const XActor* actor, int16_t* x, int16_t* y, int16_t* xFraction, int16_t* yFraction) {
    GetFields(actor, kVelocity, {x, y, xFraction, yFraction});
}
void XActorSetRectVelocity(XActor* actor, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (ActorOk(actor)) XRectSet(&actor->rectVelocity, left, top, right, bottom);
}
void XActorGetRectVelocity(const XActor* actor, int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) {
    if (!ActorOk(actor)) return;
    const XRect& v = actor->rectVelocity;
    for (auto [out, value] : {std::pair{left, v.left}, {top, v.top}, {right, v.right}, {bottom, v.bottom}})
        if (out != nullptr) *out = value;
}
void XActorSetSize(XActor* actor, int16_t width, int16_t height) { SetFields(actor, kSize, {width, height}); }
void XActorGetSize(const XActor* actor, int16_t* width, int16_t* height) { GetFields(actor, kSize, {width, height}); }
void XActorSetLayer(XActor* actor, int16_t layer) {
    if (!ActorOk(actor)) return;
    actor->layer = layer;
    // The actor is not moved in the list here. The order is corrected later by
    // XActorResortIfNeeded, and until then the list may be out of layer order.
    xactor.resort = 1;
}
int16_t XActorGetLayer(const XActor* actor) { return ActorOk(actor) ? actor->layer : 0; }
void XActorSetTimeline(XActor* actor, int32_t startFrame, int32_t endFrame) {
    if (!ActorOk(actor)) return;
    actor->startFrame = startFrame;
    actor->endFrame = endFrame;
}
void XActorGetTimeline(const XActor* actor, int32_t* startFrame, int32_t* endFrame) {
    if (!ActorOk(actor)) return;
    if (startFrame != nullptr) *startFrame = actor->startFrame;
    if (endFrame != nullptr) *endFrame = actor->endFrame;
}
void XActorGetFrame(const XActor* actor, int16_t* index, int16_t* fraction) {
    GetFields(actor, kFrame, {index, fraction});
}
void XActorSetFrameStep(XActor* actor, int16_t step, int16_t fraction) {
    SetFields(actor, kFrameStep, {step, fraction});
}
void XActorGetFrameStep(const XActor* actor, int16_t* step, int16_t* fraction) {
    GetFields(actor, kFrameStep, {step, fraction});
}
void XActorSetColours(XActor* actor, int16_t colour, int16_t secondColour) {
    SetFields(actor, kColours, {colour, secondColour});
}
void XActorGetColours(const XActor* actor, int16_t* colour, int16_t* secondColour) {
    GetFields(actor, kColours, {colour, secondColour});
}
void XActorSetSilhouette(XActor* actor, int16_t colour) {
    if (!ActorOk(actor)) return;
    actor->colour = colour;
    // The colour is overwritten as well. XActorClearSilhouette clears only the flag and leaves the
    // colour.
    actor->flags |= XACTOR_SILHOUETTE;
}
void XActorClearSilhouette(XActor* actor) { SetFlag(actor, XACTOR_SILHOUETTE, false); }
int16_t XActorGetColour(const XActor* actor) { return ActorOk(actor) ? actor->colour : 0; }
void XActorSetScale(XActor* actor, int16_t x, int16_t y) { SetFields(actor, kScale, {x, y}); }
void XActorGetScale(const XActor* actor, int16_t* x, int16_t* y) { GetFields(actor, kScale, {x, y}); }
void XActorSetFlip(XActor* actor, int16_t horizontal, int16_t vertical) {
    if (!ActorOk(actor)) return;
    SetFlag(actor, XACTOR_MIRROR_H, horizontal != 0);
    SetFlag(actor, XACTOR_MIRROR_V, vertical != 0);
}
uint16_t XActorGetFlip(const XActor* actor) { return Flag(actor, XACTOR_MIRROR_H | XACTOR_MIRROR_V); }
void XActorSetCel(XActor* actor, XHandle cel) {
    // A handle that fails the check is not stored. The previous cel is kept and not freed.
    if (ActorOk(actor) && HandleOk(cel)) actor->cel = cel;
}
XHandle XActorGetCel(const XActor* actor) { return ActorOk(actor) ? actor->cel : 0; }
void XActorSetCelArray(XActor* actor, XHandle array) {
    if (ActorOk(actor) && HandleOk(array)) actor->celArray = array;
}
XHandle XActorGetCelArray(const XActor* actor) { return ActorOk(actor) ? actor->celArray : 0; }
void XActorSetDrawFunc(XActor* actor, XActorDrawFn draw) {
    if (ActorOk(actor)) actor->draw = draw;
}
XActorDrawFn XActorGetDrawFunc(const XActor* actor) { return ActorOk(actor) ? actor->draw : nullptr; }
void XActorSetUpdateFunc(XActor* actor, XActorUpdateFn update) {
    if (ActorOk(actor)) actor->update = update;
}
XActorUpdateFn XActorGetUpdateFunc(const XActor* actor) { return ActorOk(actor) ? actor->update : nullptr; }
void XActorSetTickFunc(XActor* actor, XActorTickFn tick) {
    if (ActorOk(actor)) actor->tick = tick;
}
XActorTickFn XActorGetTickFunc(const XActor* actor) { return ActorOk(actor) ? actor->tick : nullptr; }

void XActorShow(XActor* actor) { SetFlag(actor, XACTOR_VISIBLE, true); }
void XActorHide(XActor* actor) { SetFlag(actor, XACTOR_VISIBLE, false); }
uint16_t XActorIsVisible(const XActor* actor) { return Flag(actor, XACTOR_VISIBLE); }
void XActorActivate(XActor* actor) { SetFlag(actor, XACTOR_ACTIVE, true); }
void XActorDeactivate(XActor* actor) { SetFlag(actor, XACTOR_ACTIVE, false); }
uint16_t XActorIsActive(const XActor* actor) { return Flag(actor, XACTOR_ACTIVE); }
void XActorSwitchOn(XActor* actor) { SetFlag(actor, XACTOR_VISIBLE | XACTOR_ACTIVE, true); }
void XActorSwitchOff(XActor* actor) { SetFlag(actor, XACTOR_VISIBLE | XACTOR_ACTIVE, false); }
void XActorSetOwnsCels(XActor* actor) { SetFlag(actor, XACTOR_OWNS_CELS, true); }
void XActorClearOwnsCels(XActor* actor) { SetFlag(actor, XACTOR_OWNS_CELS, false); }
uint16_t XActorOwnsCels(const XActor* actor) { return Flag(actor, XACTOR_OWNS_CELS); }
void XActorSetMarkDirty(XActor* actor) { SetFlag(actor, XACTOR_MARK_DIRTY, true); }
void XActorClearMarkDirty(XActor* actor) { SetFlag(actor, XACTOR_MARK_DIRTY, false); }
uint16_t XActorGetMarkDirty(const XActor* actor) { return Flag(actor, XACTOR_MARK_DIRTY); }
void XActorSetAlwaysRedraw(XActor* actor) { SetFlag(actor, XACTOR_ALWAYS_REDRAW, true); }
void XActorClearAlwaysRedraw(XActor* actor) { SetFlag(actor, XACTOR_ALWAYS_REDRAW, false); }
uint16_t XActorGetAlwaysRedraw(const XActor* actor) { return Flag(actor, XACTOR_ALWAYS_REDRAW); }
void XActorSetChanged(XActor* actor) { SetFlag(actor, XACTOR_CHANGED, true); }
void XActorClearChanged(XActor* actor) { SetFlag(actor, XACTOR_CHANGED, false); }
uint16_t XActorIsChanged(const XActor* actor) { return Flag(actor, XACTOR_CHANGED); }

// ------------------------------------------------------------------ the actor list

XActor* XActorFirst() { return xactor.head; }

// The actor goes before the first listed actor whose layer is not higher, so it leads its layer.
// Example: with layers 5, 3, 3, 1, a new actor on layer 3 is placed right after the 5.
void XActorLink(XActor* actor) {
    if (!ActorOk(actor)) return;
    // Relinking first unlinks, so an actor never appears twice in the list.
    if (actor->linked != 0) XActorUnlink(actor);
    XActor** link = &xactor.head;
    for (int32_t steps = 1; *link != nullptr && (*link)->layer > actor->layer; ++steps) {
        // A looped list stops the insert and leaves the actor unlinked.
        if (!WalkOk(*link, xactor.head, steps)) return;
        link = &(*link)->next;
    }
    actor->next = *link;
    *link = actor;
    // Linking clears the user field.
    actor->user = 0;
    actor->linked = 1;
}

void XActorUnlink(XActor* actor) {
    if (!ActorOk(actor)) return;
    XActor** link = &xactor.head;
    for (int32_t steps = 1; *link != nullptr; ++steps) {
        if (!WalkOk(*link, xactor.head, steps)) return;
        if (*link == actor) {
            *link = actor->next;
            actor->next = nullptr;
            actor->linked = 0;
            return;
        }
        link = &(*link)->next;
    }
    // An actor not found in the list fails the not-in-list check and keeps its fields unchanged.
    XLIB_CHECK(kModule, XERR_NOT_IN_LIST, false, 1);
}

// Frees the chain that starts at first, following next pointers, which need not start at the list
// head. Listed actors are unlinked by XActorFree.
void XActorFreeChain(XActor* first) {
    const XActor* start = first;
    for (int32_t steps = 1; first != nullptr; ++steps) {
        // Tested at every check level: a freed or foreign record here means
        // the chain is broken.
        if (!XLIB_OK(kModule, XERR_POINTER, XMemPtrIsValid(first) != 0)) return;
        if (!WalkOk(first, start, steps)) return;
        // The next pointer is read before the free, since XActorFree clears next on unlink and
        // then releases the block.
        XActor* next = first->next;
        XActorFree(first);
        first = next;
    }
}

XActor* XActorFind(uint32_t tag, const char* name) {
    XActor* found = nullptr;
    ForEachActor([&](XActor* a) {
        // The first match in list order wins, which is the highest layer first and then the order
        // in which actors were linked.
        if (found == nullptr && a->tag == tag && xname::Matches(a->name, name)) found = a;
    });
    return found;
}

void XActorResortIfNeeded() {
    if (xactor.resort == 0) return;
    xactor.resort = 0;
    XActorResort();
}

void XActorResort() {
    int32_t n = 0;
    // A looped list or an empty one is left as it is.
    if (!ForEachActor([&](XActor*) { ++n; }) || n == 0) return;
    XActor* rest = nullptr;
    xactor.head = Sort(xactor.head, n, &rest);
}

void XActorTimelineStep(int32_t frame) {
    // The start frame takes precedence. An actor whose start and end are both this frame ends up
    // switched off. The update callback runs only for active actors, and not on their start or end
    // frame.
    ForEachActor([frame](XActor* a) {
        if (a->startFrame == frame) {
            SwitchOn(a);
            if (a->endFrame == frame) SwitchOff(a);
        } else if (a->endFrame == frame) {
            SwitchOff(a);
        } else if (a->update != nullptr && (a->flags & XACTOR_ACTIVE) != 0) {
            a->update(a);
        }
    });
}

void XActorTickAll(int32_t frame) {
    ForEachActor([frame](XActor* a) {
        if (a->tick != nullptr) a->tick(a, frame);
    });
}

void XActorDrawAll(int16_t redraw) {
    // Each viewport with a non-empty rectangle walks the whole list, so an actor can be drawn once
    // per viewport it appears in.
    for (int16_t viewport = 0; viewport < XVIEW_VIEWPORTS; ++viewport) {
        XRect area{};
        XViewGetRect(viewport, &area);
        if (XRectIsEmpty(&area) != 0) continue;
        const bool whole = ForEachActor([&](XActor* a) {
            // The timer is updated once per actor, hidden ones included.
            XTimerUpdate();
            if (a->draw == nullptr || (a->flags & XACTOR_VISIBLE) == 0) return;
            XRect screen{}, clip{};
            // An actor whose clip falls outside this viewport's layer area is skipped.
            if (XViewAddClipActor(viewport, a->layer, &a->clip, &screen, &clip) == 0) return;
            // Any nonzero value means redraw. A changed or always-redraw actor is redrawn even
            // when the caller passed 0.
            const auto r = static_cast<int16_t>(redraw | (a->flags & XACTOR_CHANGED) | (a->flags & XACTOR_ALWAYS_REDRAW));
            XCanvasSetClip(&clip);
            int16_t x = 0, y = 0;
            XActorGetScreenPos(a, &screen, &x, &y);
            a->draw(a, &screen, &clip, x, y, r);
        });
        // A looped list stops the whole pass before the changed flags are cleared.
        if (!whole) return;
    }
    // Changed flags are cleared only after every viewport has drawn, so each viewport sees them.
    ForEachActor([](XActor* a) { a->flags &= static_cast<uint16_t>(~XACTOR_CHANGED); });
}

void XActorGetScreenPos(const XActor* actor, const XRect* screen, int16_t* x, int16_t* y) {
    if (!ActorOk(actor) || !XLIB_OK(kModule, XERR_POINTER, screen != nullptr)) return;
    // The position is taken relative to the actor's clip and moved to the screen rectangle.
    // Example: x = 50, clip left 40 and screen left 100 give 110.
    if (x != nullptr) *x = static_cast<int16_t>(actor->x + screen->left - actor->clip.left);
    if (y != nullptr) *y = static_cast<int16_t>(actor->y + screen->top - actor->clip.top);
}

// ------------------------------------------------------------------ motion

void XActorMove(XActor* actor) {
    if (!ActorOk(actor)) return;
    Advance(&actor->x, &actor->xFraction, actor->velocityX, actor->velocityFractionX);
    Advance(&actor->y, &actor->yFraction, actor->velocityY, actor->velocityFractionY);
}

void XActorMoveRect(XActor* actor) {
    if (!ActorOk(actor)) return;
    // Each clip edge moves by its own velocity, so a clip can slide or grow; the sums wrap in 16
    // bits.
    XRect& c = actor->clip;
    const XRect& v = actor->rectVelocity;
    c.top = static_cast<int16_t>(c.top + v.top);
    c.left = static_cast<int16_t>(c.left + v.left);
    c.bottom = static_cast<int16_t>(c.bottom + v.bottom);
    c.right = static_cast<int16_t>(c.right + v.right);
}

void XActorStepFrame(XActor* actor) {
    if (!ActorOk(actor)) return;
    // The frame index advances with no wrap. Types that need the index kept in range wrap it in
    // their own update.
    Advance(&actor->frameIndex, &actor->frameFraction, actor->frameStep, actor->frameStepFraction);
}
