// XSNDOBJ: sound object records, the list, the driver, loading, freeing
// with its hold rules, and shared data.
#include "lib/present/xsndobj.h"

#include <cstring>

#include "lib/platform/xmemptr.h"
#include "lib/platform/xres.h"
#include "lib/present/xname.h"
#include "lib/present/xshared.h"

// Data used by more than one object (lib/present/xshared.h).
struct XSndObjShared {
    // The one handle that every user of this record plays.
    XHandle data;
    // Counts the objects using the record. A source that made it counts as the first, so its first
    // sharer brings this to 2.
    int16_t users;
    // Set once any user that owned the data lets go; only then does the last user free the data.
    int16_t owned;
};

namespace {

// A walk of the list that has not ended after this many steps is a loop:
// it stops there (the module makes no checks).
constexpr int32_t kLongestList = 32768;

// The list head (newest first) and the installed driver; XSndObjReset forgets both without freeing
// anything.
struct XSndObjState {
    XSoundObject* head = nullptr;
    XSndObjDriver driver = nullptr;
};

XSndObjState xsndobj;

// Without a driver every operation answers 0 and nothing plays. a and b default to 0 for
// operations that take no values.
int32_t Drive(int16_t operation, XSoundObject* object, int16_t a = 0, int16_t b = 0) {
    return xsndobj.driver != nullptr ? xsndobj.driver(operation, object, a, b) : 0;
}

void SetFlag(XSoundObject* object, uint16_t flag, bool on) {
    if (object == nullptr) return;
    object->flags = on ? static_cast<uint16_t>(object->flags | flag) : static_cast<uint16_t>(object->flags & ~flag);
}

uint16_t Flag(const XSoundObject* object, uint16_t flag) { return object != nullptr ? object->flags & flag : 0; }

// Walking the address of each link lets the head and an inner object be removed by one assignment.
// An unlisted object is skipped, and an object not found within the step bound is still marked
// unlisted.
void Unlink(XSoundObject* object) {
    if (object->listed == 0) return;
    XSoundObject** link = &xsndobj.head;
    for (int32_t steps = 0; *link != nullptr && steps < kLongestList; ++steps) {
        if (*link == object) {
            *link = object->next;
            break;
        }
        link = &(*link)->next;
    }
    object->next = nullptr;
    object->listed = 0;
}

// The object lets go of its data: owned data is freed, shared data when
// its last user goes. The caller has asked the driver to stop the object.
void ReleaseData(XSoundObject* object) {
    // Ownership is read before the shared record is touched, because XSndObjShareData clears the
    // flag only after this call.
    const bool owns = (object->flags & XSNDOBJ_OWNS_DATA) != 0;
    // A sharing object never frees the handle itself; the record decides through its users and
    // owned fields.
    if (object->shared != nullptr) {
        if (XSndObjShared last{}; XSharedLetGo(object->shared, owns, last) && last.data != 0) XMemHdlFree(last.data);
    } else if (owns && object->data != 0) {
        XMemHdlFree(object->data);
    }
    // Cleared in every case, so the object no longer points at bytes that may now be gone.
    object->data = 0;
    object->dataSize = 0;
}

// visit(object) for each object from `first` along the links, the next
// taken before the visit.
template <typename Visit>
void ForEachFrom(XSoundObject* first, Visit visit) {
    for (int32_t steps = 0; first != nullptr && steps < kLongestList; ++steps) {
        // Taking next first lets visit free the object it is given.
        XSoundObject* next = first->next;
        visit(first);
        first = next;
    }
}

}  // namespace

void XSndObjReset() { xsndobj = XSndObjState{}; }

void XSndObjSetDriver(XSndObjDriver driver) { xsndobj.driver = driver; }

XSoundObject* XSndObjGetList() { return xsndobj.head; }

XSoundObject* XSndObjCreate(int16_t extra) {
    // Extra bytes must fit in the rest of a 256-byte small block: 0 to 213.
    if (extra < 0 || extra > XSNDOBJ_MAX_EXTRA) return nullptr;
    static_assert(sizeof(XSoundObject) <= 256, "a sound object is one small block");
    auto* object = static_cast<XSoundObject*>(XMemPtrAllocZero(sizeof(XSoundObject)));
    if (object == nullptr) return nullptr;
    if (extra > 0) {
        object->extraBytes = XMemPtrAllocZero(static_cast<uint16_t>(extra));
        // On failure the record goes too, so nothing stays allocated.
        if (object->extraBytes == nullptr) {
            XMemPtrFree(object);
            return nullptr;
        }
    }
    // The block is zero-filled and not yet listed, so Clear resets next to none before the object
    // is pushed on the head.
    XSndObjClear(object);
    object->next = xsndobj.head;
    object->listed = 1;
    xsndobj.head = object;
    return object;
}

void* XSndObjExtra(const XSoundObject* object) { return object != nullptr ? object->extraBytes : nullptr; }

void XSndObjClear(XSoundObject* object) {
    if (object == nullptr) return;
    // A listed object keeps its link: the objects behind it stay listed.
    if (object->listed == 0) object->next = nullptr;
    object->kind = 0;
    object->flags = 0;
    object->holdMode = 0;
    object->speechFlag = 0;
    object->extraPointer = nullptr;
    object->extraHandle = 0;
    object->update = nullptr;
    object->data = 0;
    object->dataSize = 0;
}

XSoundObject* XSndObjLoad(uint32_t type, const char* name, uint8_t kind) {
    if (name == nullptr) return nullptr;
    XResFile* file = XResFind(type, name);
    int32_t position = 0, size = 0;
    if (file == nullptr || XResLocate(file, type, name, &position, &size) == 0) return nullptr;
    XSoundObject* object = XSndObjCreate(0);
    if (object == nullptr) return nullptr;
    XSndObjSetName(object, type, name);
    // Set before the load. If the load fails, XSndObjFree finds no data, so it only unlinks and
    // frees the record.
    object->flags |= XSNDOBJ_OWNS_DATA;
    object->kind = kind;
    object->dataSize = static_cast<uint32_t>(size);
    // VOIC bytes may go in any memory; other types are loaded into pool 1.
    object->data = XResLoad(type, name, type == XSNDOBJ_TYPE_VOIC ? XMEM_TYPE_ANY : XMEM_TYPE_POOL1);
    if (object->data == 0) {
        XSndObjFree(object);
        return nullptr;
    }
    return object;
}

XSoundObject* XSndObjLoadMusic(const char* name) { return XSndObjLoad(XSNDOBJ_TYPE_GMID, name, XSNDOBJ_KIND_MUSIC); }

XSoundObject* XSndObjLoadVoice(const char* name) { return XSndObjLoad(XSNDOBJ_TYPE_VOIC, name, XSNDOBJ_KIND_VOICE); }

void XSndObjFree(XSoundObject* object) { XSndObjFreeEx(object, 1); }

void XSndObjFreeEx(XSoundObject* object, int16_t /*stop: the driver is always asked*/) {
    if (object == nullptr) return;
    // Either hold refuses the free. Flags 0x3000 become 0x2000, and the game hold then refuses
    // every later free; 0x1000 alone becomes 0, and the next free proceeds. The free mark stays
    // set, so XSndObjFreeMarked tries again at its next call.
    if ((object->flags & (XSNDOBJ_HOLD_ONCE | XSNDOBJ_GAME_HOLD)) != 0) {
        object->flags &= static_cast<uint16_t>(~XSNDOBJ_HOLD_ONCE);
        if ((object->flags & XSNDOBJ_KEEP_UPDATE) == 0) object->update = nullptr;
        return;
    }
    // The driver is asked to stop before ReleaseData, so it lets go of the object's bytes before
    // they are freed.
    Unlink(object);
    Drive(XSNDOBJ_OP_STOP, object);
    ReleaseData(object);
    if (object->extraPointer != nullptr) XMemPtrFree(object->extraPointer);
    if (object->extraHandle != 0) XMemHdlFree(object->extraHandle);
    if (object->extraBytes != nullptr) XMemPtrFree(object->extraBytes);
    XMemPtrFree(object);
}

void XSndObjFreeChain(XSoundObject* first) {
    // Held objects in the chain only lose their hold-once flag and stay listed.
    ForEachFrom(first, [](XSoundObject* o) { XSndObjFree(o); });
}

void XSndObjMarkForFree(XSoundObject* object) { SetFlag(object, XSNDOBJ_FREE_MARKED, true); }

void XSndObjFreeMarked(XSoundObject* first) {
    ForEachFrom(first, [](XSoundObject* o) {
        if ((o->flags & XSNDOBJ_FREE_MARKED) != 0) XSndObjFree(o);
    });
}

void XSndObjUpdateAll(int32_t frame) {
    ForEachFrom(xsndobj.head, [frame](XSoundObject* o) {
        if (o->update != nullptr) o->update(o, frame);
    });
}

void XSndObjShareData(XSoundObject* object, XSoundObject* source) {
    if (object == nullptr || source == nullptr || object == source) return;
    // Stop is asked only when the object had data to play.
    if (object->data != 0 || object->shared != nullptr) Drive(XSNDOBJ_OP_STOP, object);
    ReleaseData(object);
    // From here on the object never frees the shared handle itself; the source's ownership is
    // carried by the record.
    object->flags &= static_cast<uint16_t>(~XSNDOBJ_OWNS_DATA);
    // Data someone owns is counted from now on; data the program filled in
    // itself (a source that owns nothing) is not the library's to free.
    bool noMemory = false;
    // Example: a source that owns data and has no record gets one with users 1, and this join
    // makes it 2. Freeing this object leaves 1, and freeing the source then frees the data. A
    // source that owns nothing gives no record, and the object plays its handle uncounted.
    object->shared = XSharedJoin(source->shared, source->data != 0 && (source->flags & XSNDOBJ_OWNS_DATA) != 0,
                                 XSndObjShared{source->data, 0, 0}, noMemory);
    // The object's own data is already released, so it is left with none and keeps its own type,
    // name and kind.
    if (noMemory) return;  // the object stays without data
    object->type = source->type;
    std::memcpy(object->name, source->name, sizeof object->name);
    object->data = source->data;
    object->dataSize = source->dataSize;
    object->kind = source->kind;
}

XSoundObject* XSndObjFind(const char* name, uint32_t type) {
    XSoundObject* found = nullptr;
    ForEachFrom(xsndobj.head, [&](XSoundObject* o) {
        // The first match wins; later matches leave found as it is.
        if (found == nullptr && o->type == type && xname::Matches(o->name, name)) found = o;
    });
    return found;
}

void XSndObjSetName(XSoundObject* object, uint32_t type, const char* name) {
    if (object == nullptr) return;
    object->type = type;
    xname::Store(object->name, name);
}

void XSndObjSetUpdate(XSoundObject* object, XSndObjUpdateFn update) {
    if (object != nullptr) object->update = update;
}

XSndObjUpdateFn XSndObjGetUpdate(const XSoundObject* object) { return object != nullptr ? object->update : nullptr; }

void XSndObjSetOwnsData(XSoundObject* object) { SetFlag(object, XSNDOBJ_OWNS_DATA, true); }
void XSndObjClearOwnsData(XSoundObject* object) { SetFlag(object, XSNDOBJ_OWNS_DATA, false); }
uint16_t XSndObjOwnsData(const XSoundObject* object) { return Flag(object, XSNDOBJ_OWNS_DATA); }
void XSndObjSetKeepUpdate(XSoundObject* object) { SetFlag(object, XSNDOBJ_KEEP_UPDATE, true); }
void XSndObjClearKeepUpdate(XSoundObject* object) { SetFlag(object, XSNDOBJ_KEEP_UPDATE, false); }
uint16_t XSndObjKeepsUpdate(const XSoundObject* object) { return Flag(object, XSNDOBJ_KEEP_UPDATE); }
void XSndObjSetHold(XSoundObject* object) { SetFlag(object, XSNDOBJ_HOLD_ONCE, true); }
void XSndObjClearHold(XSoundObject* object) { SetFlag(object, XSNDOBJ_HOLD_ONCE, false); }
uint16_t XSndObjIsHeld(const XSoundObject* object) { return Flag(object, XSNDOBJ_HOLD_ONCE); }
void XSndObjSetGameHold(XSoundObject* object) { SetFlag(object, XSNDOBJ_GAME_HOLD, true); }
void XSndObjClearGameHold(XSoundObject* object) { SetFlag(object, XSNDOBJ_GAME_HOLD, false); }
uint16_t XSndObjIsGameHeld(const XSoundObject* object) { return Flag(object, XSNDOBJ_GAME_HOLD); }

// Global operations pass no object to the driver.
int32_t XSndObjPauseAll() { return Drive(XSNDOBJ_OP_PAUSE_ALL, nullptr); }
int32_t XSndObjResumeAll() { return Drive(XSNDOBJ_OP_RESUME_ALL, nullptr); }
int32_t XSndObjStartMusic(XSoundObject* object) { return Drive(XSNDOBJ_OP_START_MUSIC, object); }
int32_t XSndObjStartEffect(XSoundObject* object) { return Drive(XSNDOBJ_OP_START_EFFECT, object); }
int32_t XSndObjStartSpeech(XSoundObject* object) { return Drive(XSNDOBJ_OP_START_SPEECH, object); }
int32_t XSndObjStop(XSoundObject* object) { return Drive(XSNDOBJ_OP_STOP, object); }
int32_t XSndObjSetVolume(XSoundObject* object, int16_t volume) {
    return Drive(XSNDOBJ_OP_SET_VOLUME, object, volume);
}
int32_t XSndObjFadeVolume(XSoundObject* object, int16_t target, int16_t time) {
    return Drive(XSNDOBJ_OP_FADE_VOLUME, object, target, time);
}
int32_t XSndObjSetPan(XSoundObject* object, int16_t pan) { return Drive(XSNDOBJ_OP_SET_PAN, object, pan); }
int32_t XSndObjFadePan(XSoundObject* object, int16_t target, int16_t time) {
    return Drive(XSNDOBJ_OP_FADE_PAN, object, target, time);
}
