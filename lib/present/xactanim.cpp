// XACTANIM: the ANIM actor type: loading, frames, bounds, drawing, update.
#include "lib/present/xactanim.h"

#include <cstdint>

#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcel.h"

namespace {

const char* const kModule = "XACTANIM.C";

// Holds only the started flag: XActAnimInit sets it, XActAnimShutdown clears it, and Load and
// Create refuse to work while it is 0.
struct XActAnimState {
    int16_t started = 0;
};

XActAnimState xactanim;

bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xactanim.started != 0); }

bool ActorOk(const XActor* actor) { return XLIB_OK(kModule, XERR_POINTER, actor != nullptr); }

// The cel of frame i, 0 when there is none or i lies outside the frames.
XHandle FrameCel(const XActor* actor, int32_t i) {
    return i < actor->celCount ? XMemHdlTableGet(actor->celArray, i) : 0;
}

// Bounds of a frame's cel: left, top, right + 1, bottom + 1, or all 0 when
// the frame is empty.
XRect CelBounds(XHandle cel) {
    // The cel's right and bottom are inclusive, so 1 is added to get an end-exclusive rectangle: a
    // cel from left 2 to right 5 gives right 6, a width of 4.
    XRect r{};
    if (cel == 0) return r;
    // The lock is held only within this function, so the cel is released again when the bounds are
    // returned.
    const XCelLock c(cel);
    if (c.data() == nullptr) return r;
    const XCelImage h = c.header();
    if (XCelIsEmpty(h) == 0)
        XRectSet(&r, h.left, h.top, static_cast<int16_t>(h.right + 1), static_cast<int16_t>(h.bottom + 1));
    return r;
}

// Recomputes the actor's size from the bounds of its current frame, so it must run after every
// change of frameIndex or of the cels.
void MeasureFrame(XActor* actor) {
    XRect bounds{};
    XActAnimBounds(actor, &bounds);
    XActorSizeFromBounds(actor, &bounds);
}

// The index brought into 0..count - 1 by whole turns; 0 without frames.
int16_t Wrapped(int32_t index, int32_t count) {
    // C++ keeps the sign of %, so negatives are moved up by one turn: with 5 frames, -1 gives 4
    // and 7 gives 2.
    if (count <= 0) return 0;
    index %= count;
    return static_cast<int16_t>(index < 0 ? index + count : index);
}

bool ArgumentsOk(const XRect* clip) { return Started() && XLIB_OK(kModule, XERR_POINTER, clip != nullptr); }

// Shared by load and create.
void SetUp(XActor* actor, XHandle celArray, const XRect* clip, int16_t x, int16_t y, int16_t layer) {
    // The array is stored before XActorSetUp and MeasureFrame because measuring reads frameIndex's
    // cel through it.
    actor->celArray = celArray;
    XActorSetUp(actor, clip, x, y, layer, 1, XActAnimDraw, XActAnimUpdate);
    MeasureFrame(actor);
}

// Frees the cels read so far and the array.
void FreeFrames(XHandle array, int32_t count) {
    // Slots left at 0 (frames with no cel) are skipped, so only cels that were actually read are
    // freed.
    if (array == 0) return;
    for (int32_t i = 0; i < count; ++i)
        if (const XHandle cel = XMemHdlTableGet(array, i); cel != 0) XMemHdlFree(cel);
    XMemHdlFree(array);
}

// Reads the frames of the open resource (size bytes) into a new cel
// array: true with the array (0 for no frames) and the count, or false with
// nothing left allocated.
bool ReadFrames(XResFile* file, int32_t size, XHandle* array, int32_t* count) {
    *array = 0;
    *count = 0;
    // The resource holds a 16-bit cel count, then for each frame a 32-bit size and that many bytes
    // of cel. `rest` counts what is left of the resource, so no read goes past its size. With size
    // 2 and a count of 0, the answer is true with no array.
    if (size < 2) return false;
    const int32_t n = XResReadWord(file);
    int32_t rest = size - 2;
    // The cel count is a signed 16-bit number.
    if (n > INT16_MAX) return false;
    if (n > 0) {
        *array = XMemHdlAllocZero(2 * n, XMEM_TYPE_ANY);
        if (*array == 0) return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (rest < 4) {
            FreeFrames(*array, i);
            return false;
        }
        const auto s = static_cast<int32_t>(XResReadLong(file));
        rest -= 4;
        if (s <= 0) continue;
        // A cel shorter than XCEL_MIN_BYTES or longer than what remains of the resource is not
        // read, and the whole load fails.
        const XHandle cel = s >= XCEL_MIN_BYTES && s <= rest ? XResReadHandle(file, s, XMEM_TYPE_ANY) : 0;
        if (cel == 0 || XCelValidate(cel, s) == 0) {
            if (cel != 0) XMemHdlFree(cel);
            // Frees the frames read before this one as well, so a failed read leaves nothing
            // allocated.
            FreeFrames(*array, i);
            return false;
        }
        rest -= s;
        XMemHdlTableSet(*array, i, cel);
    }
    *count = n;
    return true;
}

}  // namespace

// ------------------------------------------------------------------ module

void XActAnimInit() {
    // A second call while started is refused, and the ANIM tag's bounds and set-frame callbacks
    // are registered only once.
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xactanim.started == 0)) return;
    XActorRegisterType(XACTOR_TAG_ANIM, XActAnimBounds, XActAnimSetFrame);
    xactanim.started = 1;
}

void XActAnimShutdown() {
    if (xactanim.started != 0) XActorUnregisterType(XACTOR_TAG_ANIM);
    xactanim.started = 0;
}

// Clears the started flag without unregistering the ANIM type.
void XActAnimReset() { xactanim = XActAnimState{}; }

// ------------------------------------------------------------------ actors

XActor* XActAnimLoad(const char* name, const XRect* clip, int16_t x, int16_t y, int16_t layer) {
    if (!Started() || !XLIB_OK(kModule, XERR_STRING, name != nullptr && name[0] != '\0') ||
        !XLIB_OK(kModule, XERR_POINTER, clip != nullptr))
        return nullptr;
    // The resource's own size bounds the reads.
    int32_t position = 0, size = 0;
    // XResLocate supplies the resource's size, which bounds ReadFrames.
    XResFile* found = XResFind(XACTOR_TAG_ANIM, name);
    if (found == nullptr || XResLocate(found, XACTOR_TAG_ANIM, name, &position, &size) == 0) return nullptr;
    // The actor is allocated before the frames are read, and it is freed again when the read
    // fails.
    XActor* actor = XActorAlloc(0);
    if (actor == nullptr) return nullptr;
    XResFile* file = XResOpen(XACTOR_TAG_ANIM, name);
    XHandle array = 0;
    int32_t count = 0;
    const bool read = file != nullptr && ReadFrames(file, size, &array, &count);
    if (file != nullptr) XResClose(file);
    if (!read) {
        XActorFree(actor);
        return nullptr;
    }
    // The count first: the set-up measures frame 0.
    actor->celCount = static_cast<int16_t>(count);
    SetUp(actor, array, clip, x, y, layer);
    XActorSetName(actor, XACTOR_TAG_ANIM, name);
    // The extent is the union of every frame's bounds, so it covers the whole animation and not
    // only the current frame.
    XRect extent{};
    for (int32_t i = 0; i < actor->celCount; ++i) {
        const XRect bounds = CelBounds(FrameCel(actor, i));
        XRectUnion(&extent, &bounds);
    }
    actor->extent = extent;
    return actor;
}

XActor* XActAnimCreate(XHandle celArray, const XRect* clip, int16_t x, int16_t y, int16_t layer) {
    if (!ArgumentsOk(clip)) return nullptr;
    XActor* actor = XActorAlloc(0);
    if (actor == nullptr) return nullptr;
    SetUp(actor, celArray, clip, x, y, layer);
    // The XACTOR_OWNS_CELS flag is cleared, because the cel array comes from the caller.
    actor->flags &= static_cast<uint16_t>(~XACTOR_OWNS_CELS);
    XActorSetName(actor, XACTOR_TAG_ANIM, "");
    return actor;
}

void XActAnimBounds(XActor* actor, XRect* out) {
    if (!ActorOk(actor) || !XLIB_OK(kModule, XERR_POINTER, out != nullptr)) return;
    *out = CelBounds(FrameCel(actor, actor->frameIndex));
}

void XActAnimSetFrame(XActor* actor, int16_t index, int16_t fraction) {
    if (!ActorOk(actor)) return;
    // The index is wrapped by whole turns, so with 4 frames, setting 5 shows frame 1.
    actor->frameIndex = Wrapped(index, actor->celCount);
    actor->frameFraction = fraction;
    MeasureFrame(actor);
}

int16_t XActAnimDraw(XActor* actor, const XRect*, const XRect*, int16_t x, int16_t y, int16_t redraw) {
    // With redraw 0 nothing is drawn, and the answer is 0.
    if (!ActorOk(actor) || redraw == 0 || actor->celArray == 0 || actor->celCount <= 0) return 0;
    if (!XLIB_OK(kModule, XERR_BOUNDS, actor->frameIndex >= 0 && actor->frameIndex < actor->celCount)) return 0;
    const XHandle cel = FrameCel(actor, actor->frameIndex);
    if (cel == 0) return 0;
    {
        // The lock is scoped to the emptiness check, so it is released before the cel is handed to
        // XActDeltDrawActorCel.
        const XCelLock c(cel);
        if (c.data() == nullptr || XCelIsEmpty(c.header()) != 0) return 0;
    }
    return XActDeltDrawActorCel(actor, cel, x, y, redraw);
}

void XActAnimUpdate(XActor* actor) {
    if (!ActorOk(actor)) return;
    // The actor is remeasured only when moving and stepping changed its frame. The stepped index
    // is wrapped back into the frames first.
    const int16_t before = actor->frameIndex;
    XActorMove(actor);
    XActorMoveRect(actor);
    XActorStepFrame(actor);
    actor->frameIndex = Wrapped(actor->frameIndex, actor->celCount);
    if (actor->frameIndex != before) MeasureFrame(actor);
}
