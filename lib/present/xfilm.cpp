// XFILM: film records, the film list, loading with its checks, and the
// block objects. Playback is XFILMPLAY.
#include "lib/present/xfilm.h"

#include <cstring>

#include "lib/platform/lebytes.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemptr.h"
#include "lib/platform/xres.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xactraw.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"

namespace {

const char* const kModule = "XFILM.C";
// A walk of a list that has not ended after this many steps is a loop.
constexpr int32_t kLongestList = 32768;

// The single list of films and its re-sort request: `head` is kept in descending priority by
// XFilmInsert, and `resort` is raised by XFilmSetPriority and lowered by XFilmResortIfNeeded,
// which rebuilds the order.
struct XFilmState {
    XFilm* head = nullptr;
    int16_t resort = 0;
};

XFilmState xfilm;

// Gives false only for a null film, which is reported through XLIB_OK; the pointer's validity goes
// to XLIB_CHECK3, and its outcome is not part of the return value.
bool FilmOk(const XFilm* film) {
    if (!XLIB_OK(kModule, XERR_POINTER, film != nullptr)) return false;
    XLIB_CHECK3(kModule, XERR_POINTER, XMemPtrIsValid(film));
    return true;
}

// ------------------------------------------------------------------ objects by type

enum class ObjectClass { None, Actor, Palette, Sound };

// Sorts a four-letter block type into the family of object it stands for. Creating, freeing and
// XFilmBlockRuns all go by this family; "VIEW" and unknown types fall to None.
ObjectClass ClassOf(uint32_t type) {
    switch (type) {
        case XACTOR_TAG_CUST:
        case XACTOR_TAG_DELT:
        case XACTOR_TAG_RAW:
        case XACTOR_TAG_ANIM:
            return ObjectClass::Actor;
        case XFILM_TYPE_PLTT:
            return ObjectClass::Palette;
        case XFILM_TYPE_GMID:
        case XFILM_TYPE_VOIC:
            return ObjectClass::Sound;
        default:
            return ObjectClass::None;
    }
}

// Bounded by kLongestList, so a palette list that loops ends with false after 32768 steps instead
// of walking forever.
bool PaletteListed(const XPalette* palette) {
    int32_t steps = 0;
    for (const XPalette* p = XPalGetList(); p != nullptr && ++steps <= kLongestList; p = p->next)
        if (p == palette) return true;
    return false;
}

// Objects are freed by the block's type, whatever its kind.
void FreeObject(uint32_t type, void* object) {
    if (object == nullptr) return;
    // The family comes from the block's type and not from its kind, so an actor object in a block
    // of palette kind is still freed as an actor.
    switch (ClassOf(type)) {
        case ObjectClass::Actor:
            XActorFree(static_cast<XActor*>(object));
            break;
        case ObjectClass::Palette: {
            auto* palette = static_cast<XPalette*>(object);
            // A listed palette is taken out of the palette list before it is freed, so the list
            // never holds a freed palette.
            if (PaletteListed(palette)) XPalRemove(palette);
            XPalFree(palette);
            break;
        }
        case ObjectClass::Sound:
            XSndObjFree(static_cast<XSoundObject*>(object));
            break;
        case ObjectClass::None:
            break;
    }
}

// Names of blocks and of listed records: byte for byte, at most 8; a block
// name shorter than 8 must end where the record's does.
bool SameName(const char (&stored)[8], const char* name) {
    // Example: stored "ABC" padded with NULs and name "ABC" match at i = 3, where both end. A name
    // of 9 or more characters is compared on its first 8 only and matches a full 8-character
    // stored name.
    for (int i = 0; i < 8; ++i) {
        if (name[i] == '\0') return stored[i] == '\0';
        if (stored[i] != name[i]) return false;
    }
    return true;
}

// Shares the first listed actor with the same tag and name. Only "DELT", "RAW " and "ANIM" can be
// cloned; any other tag leaves the clone null, and the caller then loads the actor instead.
XActor* CloneActor(uint32_t tag, const char* name) {
    XActor* found = nullptr;
    int32_t steps = 0;
    for (XActor* a = XActorFirst(); a != nullptr && ++steps <= kLongestList; a = a->next) {
        if (a->tag == tag && SameName(a->name, name)) {
            found = a;
            break;
        }
    }
    if (found == nullptr) return nullptr;
    // A clone is made over the current canvas clip, whereas a loaded actor gets the whole canvas
    // rectangle.
    XRect clip{};
    XCanvasGetClip(&clip);
    XActor* clone = nullptr;
    if (tag == XACTOR_TAG_DELT) clone = XActDeltCreate(0, &clip, 0, 0, 0);
    if (tag == XACTOR_TAG_RAW) clone = XActRawCreate(0, &clip, 0, 0, 0);
    if (tag == XACTOR_TAG_ANIM) clone = XActAnimCreate(0, &clip, 0, 0, 0);
    if (clone == nullptr) return nullptr;
    XActorShareCels(clone, found);
    XActorSetName(clone, tag, name);
    return clone;
}

XSoundObject* CloneVoice(uint32_t tag, const char* name) {
    XSoundObject* found = nullptr;
    int32_t steps = 0;
    for (XSoundObject* s = XSndObjGetList(); s != nullptr && ++steps <= kLongestList; s = s->next) {
        if (s->type == tag && SameName(s->name, name)) {
            found = s;
            break;
        }
    }
    // A matching object that is not a voice gives null, so music objects are never shared and are
    // always loaded anew.
    if (found == nullptr || found->type != XFILM_TYPE_VOIC) return nullptr;
    XSoundObject* clone = XSndObjCreate(0);
    if (clone == nullptr) return nullptr;
    XSndObjShareData(clone, found);
    XSndObjSetName(clone, tag, name);
    return clone;
}

// The object a block of that type stands for; false when it cannot be made.
bool CreateObject(uint32_t type, const char* name, void** object) {
    *object = nullptr;
    // A block that names no resource cannot have one loaded for it (the
    // loaders take an empty name for a program's fault and end it).
    if (name[0] == '\0' && type != XACTOR_TAG_CUST && ClassOf(type) != ObjectClass::None) return false;
    // The whole canvas rectangle given to each newly loaded or created actor.
    XRect whole{};
    XCanvasGetRect(&whole);
    XActor* actor = nullptr;
    switch (type) {
        case XACTOR_TAG_CUST:
            actor = XActCustCreate(0, &whole, 0, 0, 0);
            // A custom actor is made with its draw callback cleared.
            if (actor != nullptr) XActorSetDrawFunc(actor, nullptr);
            break;
        case XACTOR_TAG_DELT:
            actor = CloneActor(type, name);
            // The resource is loaded only when no listed actor of the same type and name can lend
            // its cels.
            if (actor == nullptr) actor = XActDeltLoad(name, &whole, 0, 0, 0);
            break;
        case XACTOR_TAG_RAW:
            actor = CloneActor(type, name);
            if (actor == nullptr) actor = XActRawLoad(name, &whole, 0, 0, 0);
            break;
        case XACTOR_TAG_ANIM:
            actor = CloneActor(type, name);
            if (actor == nullptr) actor = XActAnimLoad(name, &whole, 0, 0, 0);
            break;
        case XFILM_TYPE_PLTT:
            *object = XPalLoad(name);
            // A palette or sound that does not load fails the whole film.
            return *object != nullptr;
        case XFILM_TYPE_GMID:
            *object = XSndObjLoadMusic(name);
            return *object != nullptr;
        case XFILM_TYPE_VOIC: {
            XSoundObject* voice = CloneVoice(type, name);
            if (voice == nullptr) voice = XSndObjLoadVoice(name);
            *object = voice;
            return voice != nullptr;
        }
        default:
            // Success with the object left null: these blocks run without an object, as
            // XFilmBlockRuns allows for view blocks.
            return true;  // "VIEW" and unknown types: no object
    }
    // Covers a failed custom create, clone or load alike.
    if (actor == nullptr) return false;
    // Each actor made here gets the timeline -1, -1 before it is stored in its block.
    XActorSetTimeline(actor, -1, -1);
    *object = actor;
    return true;
}

// ------------------------------------------------------------------ the block table

void TableSet(XFilm* film, int16_t index, XHandle h) {
    // Indices at or past blockCount are ignored, which is why ReadFilm sets the count before any
    // block is stored.
    if (index < film->blockCount) XMemHdlTableSet(film->blocks, index, h);
}

// ------------------------------------------------------------------ records in a stream

// The stream of a block of that kind as loading checks it: every record
// from the start is at least 4 bytes, within the stream and as long as its
// arguments need, up to an end record.
bool StreamOk(uint16_t kind, const uint8_t* stream, int32_t length) {
    // Example: length 10, a record of size 6 with opcode 3 (needs 6) passes and `at` becomes 6; a
    // record of size 4 with opcode 2 then ends the stream with true. A stream that runs out before
    // an end record gives false.
    int32_t at = 0;
    while (length - at >= XFILM_RECORD_HEADER_BYTES) {
        const uint16_t size = LeU16(stream + at), opcode = LeU16(stream + at + 2);
        // The size must cover the header, stay inside what is left of the stream, and meet the
        // opcode's minimum for the block's kind.
        if (size < XFILM_RECORD_HEADER_BYTES || size > length - at || size < XFilmRecordBytes(kind, opcode))
            return false;
        if (opcode == XFILM_OP_END) return true;
        at += size;
    }
    return false;
}

// Walks the whole list instead of stopping at a match, so a loop is reported (XERR_NOT_IN_LIST)
// and the walk breaks after kLongestList steps.
bool Listed(const XFilm* film) {
    bool found = false;
    int32_t steps = 0;
    for (const XFilm* f = xfilm.head; f != nullptr; f = f->next) {
        if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, ++steps <= kLongestList)) break;
        found = found || f == film;
    }
    return found;
}

// Going through the address of each link lets the head and inner nodes be unlinked by the same
// code. A film not in the list is left as it is.
void Unlink(XFilm* film) {
    for (XFilm** link = &xfilm.head; *link != nullptr; link = &(*link)->next) {
        if (*link == film) {
            *link = film->next;
            film->next = nullptr;
            return;
        }
    }
}

void SetFlag(XFilm* film, uint16_t flag, bool on) {
    if (!FilmOk(film)) return;
    film->flags = on ? static_cast<uint16_t>(film->flags | flag) : static_cast<uint16_t>(film->flags & ~flag);
}

// Returns the masked bits rather than 1; for example a looping film gives 0x0020.
uint16_t Flag(const XFilm* film, uint16_t flag) { return FilmOk(film) ? film->flags & flag : 0; }

// ------------------------------------------------------------------ loading

// Reads the blocks of an open FILM resource with `rest` bytes after its
// header into the film's table; false on the first fault.
bool ReadBlocks(XFilm* film, XResFile* file, int32_t rest) {
    // `rest` counts the resource bytes still unread. Each block must fit its 22-byte header and
    // then its stream in `rest`, so no read runs past the resource.
    for (int16_t i = 0; i < film->blockCount; ++i) {
        if (rest < XFILM_BLOCK_BYTES) return false;
        XFilmBlock header{};
        // The type is swapped so that its first letter lands in the high byte, as the XFILM_TYPE_*
        // constants expect.
        header.type = XFileSwap32(XResReadLong(file));
        XResRead(file, header.name, 8);
        XResReadLong(file);
        header.kind = XResReadWord(file);
        XResReadWord(file);
        // Taken as signed, so a length of 0x8000 or more turns negative and fails the check below.
        const auto length = static_cast<int16_t>(XResReadWord(file));
        rest -= XFILM_BLOCK_BYTES;
        if (length < XFILM_RECORD_HEADER_BYTES || length > rest) return false;
        rest -= length;
        header.length = static_cast<uint16_t>(length);
        // One handle holds the header and, straight after it, the stream; this is the layout
        // XFilmBlockStream relies on. The value-initialised header starts with position 0 and no
        // object.
        const XHandle h = XMemHdlAlloc(static_cast<int32_t>(sizeof(XFilmBlock)) + length, XMEM_TYPE_ANY);
        if (h == 0) return false;
        bool ok = false;
        if (auto* block = static_cast<XFilmBlock*>(XMemHdlLock(h)); block != nullptr) {
            *block = header;
            XResRead(file, XFilmBlockStream(block), length);
            ok = StreamOk(block->kind, XFilmBlockStream(block), length);
            XMemHdlUnlock(h);
        }
        // A block whose stream fails the record checks is freed here and never reaches the table.
        // Blocks read before it stay in the table for the caller to free.
        if (!ok) {
            XMemHdlFree(h);
            return false;
        }
        TableSet(film, i, h);
    }
    return true;
}

// The header and blocks of the resource; false when it is refused (the
// blocks read so far stay in the table).
bool ReadFilm(XFilm* film, const char* name) {
    XResFile* found = XResFind(XFILM_TAG, name);
    int32_t position = 0, size = 0;
    // The resource must be found and located, and large enough for its 6-byte header, before it is
    // opened.
    if (found == nullptr || XResLocate(found, XFILM_TAG, name, &position, &size) == 0) return false;
    if (size < XFILM_HEADER_BYTES) return false;
    XResFile* file = XResOpen(XFILM_TAG, name);
    if (file == nullptr) return false;
    // The open file must be the one that was located; otherwise `size` would not describe what is
    // being read.
    bool ok = file == found;
    if (ok) {
        const uint16_t version = XResReadWord(file);
        const uint16_t length = XResReadWord(file);
        const auto count = static_cast<int16_t>(XResReadWord(file));
        const int32_t rest = size - XFILM_HEADER_BYTES;
        // All the block headers must fit in the rest of the resource before the table is
        // allocated. The product is taken in 32 bits so a large count cannot overflow.
        ok = version == XFILM_VERSION && count >= 0 && int32_t{count} * XFILM_BLOCK_BYTES <= rest;
        if (ok && count > 0) {
            // Two bytes per entry, zero-filled, so any entry left unread reads as a freed block. A
            // count of 0 allocates no table at all.
            film->blocks = XMemHdlAllocZero(2 * int32_t{count}, XMEM_TYPE_ANY);
            ok = film->blocks != 0;
        }
        if (ok) {
            film->blockCount = count;
            film->length = length;
            film->frame = 0;
            ok = ReadBlocks(film, file, rest);
        }
    }
    // The file is closed on every path once it has been opened, whatever the outcome.
    XResClose(file);
    return ok;
}

// Makes each block's object and calls the hook; false when an object
// cannot be made.
bool CreateObjects(XFilm* film, XFilmBlockHook hook) {
    for (int16_t i = 0; i < film->blockCount; ++i) {
        const XHandle h = XFilmGetBlock(film, i);
        if (h == 0) continue;
        uint32_t type = 0;
        // Nine bytes, zero-filled, so a full 8-character name still ends with a NUL for the
        // loaders.
        char name[9] = {};
        {
            XFilmBlockLock lock(h);
            if (lock.get() == nullptr) return false;
            type = lock.get()->type;
            std::memcpy(name, lock.get()->name, 8);
        }
        void* object = nullptr;
        if (!CreateObject(type, name, &object)) return false;
        int16_t drop = 0;
        {
            XFilmBlockLock lock(h);
            if (lock.get() == nullptr) {
                // When the block cannot be locked again, the new object belongs to nothing and is
                // freed here.
                FreeObject(type, object);
                return false;
            }
            lock.get()->object = object;
            if (hook != nullptr) drop = hook(film, lock.get());
        }
        // A block the hook drops is freed only after its lock is released.
        if (drop != 0) XFilmFreeBlock(film, i);
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------------ module

void XFilmResetModule() {
    xfilm = XFilmState{};
    // Also clears the pending transition kept by the playback side.
    XFilmClearPendingTransition();
}

// End and frame records have the same size in every kind. Example: PLAY_PAN is 4 header bytes plus
// seven i16 arguments, 18 in all; FILL is 4 plus five u8, 9.
int16_t XFilmRecordBytes(uint16_t kind, uint16_t opcode) {
    if (opcode == XFILM_OP_END) return 4;
    if (opcode == XFILM_OP_FRAME) return 6;
    switch (kind) {
        case XFILM_KIND_ACTOR:
            switch (opcode) {
                case XFILM_OP_POSITION:
                case XFILM_OP_VELOCITY:
                case XFILM_OP_CLIP:
                case XFILM_OP_RECT_VELOCITY:
                    return 12;
                case XFILM_OP_LAYER:
                case XFILM_OP_USER_A:
                case XFILM_OP_USER_B:
                case XFILM_OP_SHOW:
                    return 6;
                case XFILM_OP_SET_FRAME:
                case XFILM_OP_FRAME_STEP:
                case XFILM_OP_FLIP:
                    return 8;
                default:
                    return 4;
            }
        case XFILM_KIND_VIEW:
            if (opcode == XFILM_OP_FILL) return 9;
            if (opcode == XFILM_OP_TRANSITION) return 8;
            return 4;
        case XFILM_KIND_SOUND:
            switch (opcode) {
                case XFILM_OP_VOLUME:
                case XFILM_OP_HOLD:
                case XFILM_OP_SPEECH:
                    return 6;
                case XFILM_OP_FADE:
                    return 8;
                case XFILM_OP_PLAY:
                    return 12;
                case XFILM_OP_PLAY_PAN:
                    return 18;
                default:
                    return 4;
            }
        default:
            return 4;
    }
}

// ------------------------------------------------------------------ blocks

XHandle XFilmGetBlock(const XFilm* film, int16_t index) {
    // Indices at or past blockCount give 0 without touching the table, which also covers a film
    // that has no table.
    return index < film->blockCount ? XMemHdlTableGet(film->blocks, index) : 0;
}

int16_t XFilmBlockRuns(const XFilmBlock* block, uint16_t kind) {
    // A block asked about under a kind other than its own never runs.
    if (block == nullptr || block->kind != kind) return 0;
    const ObjectClass c = ClassOf(block->type);
    switch (kind) {
        case XFILM_KIND_VIEW:
            return 1;
        case XFILM_KIND_ACTOR:
            return c == ObjectClass::Actor && block->object != nullptr ? 1 : 0;
        case XFILM_KIND_PALETTE:
            return c == ObjectClass::Palette && block->object != nullptr ? 1 : 0;
        case XFILM_KIND_SOUND:
            return c == ObjectClass::Sound && block->object != nullptr ? 1 : 0;
        default:
            return 0;
    }
}

XFilmBlockLock::XFilmBlockLock(XHandle h)
    : handle_(h), block_(h != 0 ? static_cast<XFilmBlock*>(XMemHdlLock(h)) : nullptr) {}

XFilmBlockLock::~XFilmBlockLock() {
    // Only a lock that succeeded is undone, so a failed lock is never unlocked.
    if (block_ != nullptr) XMemHdlUnlock(handle_);
}

// ------------------------------------------------------------------ loading and freeing

XFilm* XFilmLoad(const char* name, const XRect* rect, int16_t x, int16_t y, int16_t priority) {
    if (!XLIB_OK(kModule, XERR_STRING, name != nullptr && name[0] != '\0')) return nullptr;
    return XFilmLoadEx(name, rect, x, y, priority, nullptr);
}

XFilm* XFilmLoadEx(const char* name, const XRect* rect, int16_t x, int16_t y, int16_t priority,
                   XFilmBlockHook hook) {
    if (!XLIB_OK(kModule, XERR_STRING, name != nullptr && name[0] != '\0')) return nullptr;
    if (!XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return nullptr;
    XFilm* film = XFilmAlloc(0);
    if (film == nullptr) return nullptr;
    // On failure the film is not listed yet and does not own its blocks, so XFilmFree would leave
    // them. The blocks read so far, with their objects, are freed directly first.
    if (!ReadFilm(film, name) || !CreateObjects(film, hook)) {
        XFilmFreeBlocks(film);
        XMemPtrFree(film);
        return nullptr;
    }
    // The table ReadFilm allocated is passed back in, so the film keeps it and from here on owns
    // it.
    XFilmSetup(film, film->blocks, rect, x, y, priority);
    XFilmSetName(film, XFILM_TAG, name);
    return film;
}

XFilm* XFilmAlloc(int16_t extra) {
    // Extra is 0 to 182, so record and extra stay within 256 bytes.
    if (!XLIB_OK(kModule, XERR_BOUNDS, extra >= 0 && extra <= XFILM_MAX_EXTRA)) return nullptr;
    static_assert(sizeof(XFilm) <= 256, "a film is one small block");
    auto* film = static_cast<XFilm*>(XMemPtrAllocZero(sizeof(XFilm)));
    if (film == nullptr) return nullptr;
    if (extra > 0) {
        // The extra bytes are a separate zero-filled block, freed by XFilmFree.
        film->extraBytes = XMemPtrAllocZero(static_cast<uint16_t>(extra));
        if (film->extraBytes == nullptr) {
            XMemPtrFree(film);
            return nullptr;
        }
    }
    film->startFrame = 0;
    film->stopFrame = -1;
    // A new film is marked changed only: not shown, not running, not owning blocks.
    film->flags = XFILM_CHANGED;
    return film;
}

void* XFilmExtra(const XFilm* film) { return FilmOk(film) ? film->extraBytes : nullptr; }

void XFilmSetup(XFilm* film, XHandle blocks, const XRect* rect, int16_t x, int16_t y, int16_t priority) {
    if (!FilmOk(film) || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return;
    film->rect = *rect;
    film->x = x;
    film->y = y;
    film->priority = priority;
    // From here XFilmFree frees the blocks along with the film.
    film->flags |= XFILM_OWNS_BLOCKS;
    film->draw = nullptr;
    film->step = XFilmStep;
    film->blocks = blocks;
    // A film that is already listed is moved to its new priority place, never listed twice.
    XFilmInsert(film);
}

void XFilmSetName(XFilm* film, uint32_t tag, const char* name) {
    if (!FilmOk(film) || !XLIB_OK(kModule, XERR_STRING, name != nullptr)) return;
    film->tag = tag;
    size_t i = 0;
    // A name of 8 or more characters fills all 8 bytes and leaves no NUL.
    for (; i < sizeof film->name && name[i] != '\0'; ++i) film->name[i] = name[i];
    for (; i < sizeof film->name; ++i) film->name[i] = '\0';
}

void XFilmFree(XFilm* film) {
    if (!FilmOk(film)) return;
    // The film is not unlinked here, so a listed film must be removed first, as XFilmFreeChain
    // does. basePalette is never freed here.
    if (film->extraPointer != nullptr) XMemPtrFree(film->extraPointer);
    if (film->extraHandle != 0) XMemHdlFree(film->extraHandle);
    if ((film->flags & XFILM_OWNS_BLOCKS) != 0) XFilmFreeBlocks(film);
    if (film->extraBytes != nullptr) XMemPtrFree(film->extraBytes);
    XMemPtrFree(film);
}

void XFilmFreeBlocks(XFilm* film) {
    // A film with no table is left alone, its blockCount unchanged.
    if (!FilmOk(film) || film->blocks == 0) return;
    XLIB_CHECK3(kModule, XERR_HANDLE, XMemHdlIsValid(film->blocks));
    for (int16_t i = 0; i < film->blockCount; ++i) XFilmFreeBlock(film, i);
    XMemHdlFree(film->blocks);
    film->blocks = 0;
    film->blockCount = 0;
}

void XFilmFreeBlock(XFilm* film, int16_t index) {
    if (!FilmOk(film)) return;
    const XHandle h = XFilmGetBlock(film, index);
    if (h == 0) return;
    XLIB_CHECK3(kModule, XERR_HANDLE, XMemHdlIsValid(h));
    uint32_t type = 0;
    void* object = nullptr;
    {
        // The object is taken out and its field cleared under the lock; it is freed after the
        // unlock. When the lock fails, no object is freed, but the handle still is.
        XFilmBlockLock lock(h);
        if (lock.get() != nullptr) {
            type = lock.get()->type;
            object = lock.get()->object;
            lock.get()->object = nullptr;
        }
    }
    FreeObject(type, object);
    XMemHdlFree(h);
    // Zeroing the entry makes later XFilmGetBlock calls return 0, so the block cannot be freed
    // twice.
    TableSet(film, index, 0);
}

void XFilmFreeChain(XFilm* first) {
    int32_t steps = 0;
    for (XFilm* film = first; film != nullptr;) {
        if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, ++steps <= kLongestList)) return;
        // The link is read before the film is freed, since the record is gone afterwards.
        XFilm* next = film->next;
        XFilmRemove(film);
        XFilmFree(film);
        film = next;
    }
}

uint8_t* XFilmBlockStream(XFilmBlock* block) {
    return block != nullptr ? reinterpret_cast<uint8_t*>(block) + sizeof(XFilmBlock) : nullptr;
}

// ------------------------------------------------------------------ the film list

XFilm* XFilmGetList() { return xfilm.head; }

void XFilmInsert(XFilm* film) {
    if (!FilmOk(film)) return;
    // Unlinking first means a film that is inserted again is never in the list twice.
    if (Listed(film)) Unlink(film);
    XFilm** link = &xfilm.head;
    while (*link != nullptr && (*link)->priority > film->priority) link = &(*link)->next;
    film->next = *link;
    *link = film;
}

void XFilmRemove(XFilm* film) {
    if (!FilmOk(film)) return;
    if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, Listed(film))) return;
    Unlink(film);
}

// An insertion sort that rebuilds the list; it runs only after a priority has changed.
void XFilmResortIfNeeded() {
    if (xfilm.resort == 0) return;
    xfilm.resort = 0;
    XFilm* rest = xfilm.head;
    xfilm.head = nullptr;
    int32_t steps = 0;
    while (rest != nullptr && ++steps <= kLongestList) {
        XFilm* film = rest;
        rest = rest->next;
        // After the last film whose priority is greater or equal.
        XFilm** link = &xfilm.head;
        while (*link != nullptr && (*link)->priority >= film->priority) link = &(*link)->next;
        film->next = *link;
        *link = film;
    }
}

// ------------------------------------------------------------------ accessors

void XFilmSetRect(XFilm* film, const XRect* rect) {
    if (FilmOk(film) && XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) film->rect = *rect;
}
void XFilmGetRect(const XFilm* film, XRect* out) {
    if (FilmOk(film) && XLIB_OK(kModule, XERR_POINTER, out != nullptr)) *out = film->rect;
}
void XFilmSetPosition(XFilm* film, int16_t x, int16_t y) {
    if (!FilmOk(film)) return;
    film->x = x;
    film->y = y;
}
void XFilmGetPosition(const XFilm* film, int16_t* x, int16_t* y) {
    if (!FilmOk(film)) return;
    if (x != nullptr) *x = film->x;
    if (y != nullptr) *y = film->y;
}
void XFilmSetPriority(XFilm* film, int16_t priority) {
    if (!FilmOk(film)) return;
    film->priority = priority;
    // Only requests the re-sort; the list keeps its old order until XFilmResortIfNeeded runs.
    xfilm.resort = 1;
}
int16_t XFilmGetPriority(const XFilm* film) { return FilmOk(film) ? film->priority : 0; }
void XFilmSetTimeline(XFilm* film, int32_t startFrame, int32_t stopFrame) {
    if (!FilmOk(film)) return;
    film->startFrame = startFrame;
    film->stopFrame = stopFrame;
}
void XFilmGetTimeline(const XFilm* film, int32_t* startFrame, int32_t* stopFrame) {
    if (!FilmOk(film)) return;
    if (startFrame != nullptr) *startFrame = film->startFrame;
    if (stopFrame != nullptr) *stopFrame = film->stopFrame;
}
void XFilmSetBlockTable(XFilm* film, XHandle blocks) {
    // Neither blockCount nor the old table is touched here.
    if (FilmOk(film)) film->blocks = blocks;
}
XHandle XFilmGetBlockTable(const XFilm* film) { return FilmOk(film) ? film->blocks : 0; }
void XFilmSetPalette(XFilm* film, XPalette* palette) {
    if (FilmOk(film)) film->basePalette = palette;
}
XPalette* XFilmGetPalette(const XFilm* film) { return FilmOk(film) ? film->basePalette : nullptr; }
void XFilmSetDrawFunc(XFilm* film, XFilmDrawFn draw) {
    if (FilmOk(film)) film->draw = draw;
}
XFilmDrawFn XFilmGetDrawFunc(const XFilm* film) { return FilmOk(film) ? film->draw : nullptr; }
void XFilmSetStepFunc(XFilm* film, XFilmStepFn step) {
    if (FilmOk(film)) film->step = step;
}
XFilmStepFn XFilmGetStepFunc(const XFilm* film) { return FilmOk(film) ? film->step : nullptr; }
void XFilmSetBroadcastFunc(XFilm* film, XFilmBroadcastFn broadcast) {
    if (FilmOk(film)) film->broadcast = broadcast;
}
XFilmBroadcastFn XFilmGetBroadcastFunc(const XFilm* film) { return FilmOk(film) ? film->broadcast : nullptr; }

void XFilmShow(XFilm* film) { SetFlag(film, XFILM_SHOWN, true); }
void XFilmHide(XFilm* film) { SetFlag(film, XFILM_SHOWN, false); }
uint16_t XFilmIsShown(const XFilm* film) { return Flag(film, XFILM_SHOWN); }
void XFilmSetRunning(XFilm* film) { SetFlag(film, XFILM_RUNNING, true); }
void XFilmClearRunning(XFilm* film) { SetFlag(film, XFILM_RUNNING, false); }
uint16_t XFilmIsRunning(const XFilm* film) { return Flag(film, XFILM_RUNNING); }
void XFilmSetOwnsBlocks(XFilm* film) { SetFlag(film, XFILM_OWNS_BLOCKS, true); }
void XFilmClearOwnsBlocks(XFilm* film) { SetFlag(film, XFILM_OWNS_BLOCKS, false); }
uint16_t XFilmOwnsBlocks(const XFilm* film) { return Flag(film, XFILM_OWNS_BLOCKS); }
void XFilmSetAlwaysRedraw(XFilm* film) { SetFlag(film, XFILM_ALWAYS_REDRAW, true); }
void XFilmClearAlwaysRedraw(XFilm* film) { SetFlag(film, XFILM_ALWAYS_REDRAW, false); }
uint16_t XFilmGetAlwaysRedraw(const XFilm* film) { return Flag(film, XFILM_ALWAYS_REDRAW); }
void XFilmSetChanged(XFilm* film) { SetFlag(film, XFILM_CHANGED, true); }
void XFilmClearChanged(XFilm* film) { SetFlag(film, XFILM_CHANGED, false); }
uint16_t XFilmIsChanged(const XFilm* film) { return Flag(film, XFILM_CHANGED); }
void XFilmSetLoop(XFilm* film) { SetFlag(film, XFILM_LOOP, true); }
void XFilmClearLoop(XFilm* film) { SetFlag(film, XFILM_LOOP, false); }
uint16_t XFilmGetLoop(const XFilm* film) { return Flag(film, XFILM_LOOP); }
