// XSNDOBJ: sound objects, which give screens and films sounds without tying
// the library to a sound system.
//
// A sound object names a sound resource ("GMID" music, kind 1; "VOIC"
// voice or effect samples, kind 2) and holds its bytes in a handle.
// Everything that makes noise goes through one driver function that the
// program installs (XSndObjSetDriver); without one every playback call does
// nothing and answers 0. The driver is given the object itself as the
// sound's identity, so an object's data must stay valid while it plays: the
// library asks the driver to stop an object (operation 6) before it frees
// the object or its data.
//
// All objects are in one list, newest first. The view loop updates them
// once per frame and frees the marked ones; the end of every screen frees
// the list, except the held objects: an object held once survives one free
// (which clears the hold), an object held by the program survives every
// free until the program clears the hold itself.
//
// Records are small blocks, zero-filled; the caller's extra bytes (at most
// 213, the record counting 43 bytes) are a second zero-filled small block
// reached through XSndObjExtra. Data shared with XSndObjShareData is
// counted: it is freed when the last object using it goes (if the object
// that owned it did).
//
// The module makes no library checks: bad calls answer none or do nothing.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"

struct XSoundObject;

// The driver: operation 1 to 10, the object or none, two 16-bit values.
// Its answer is passed back to the library's caller unchanged.
using XSndObjDriver = int32_t (*)(int16_t operation, XSoundObject* object, int16_t a, int16_t b);
// Called once per view frame.
using XSndObjUpdateFn = void (*)(XSoundObject* object, int32_t frame);

constexpr uint32_t XSNDOBJ_TYPE_GMID = 0x474D4944;  // "GMID"
constexpr uint32_t XSNDOBJ_TYPE_VOIC = 0x564F4943;  // "VOIC"
constexpr uint8_t XSNDOBJ_KIND_MUSIC = 1;
constexpr uint8_t XSNDOBJ_KIND_VOICE = 2;

constexpr int16_t XSNDOBJ_HEADER_BYTES = 43;
constexpr int16_t XSNDOBJ_MAX_EXTRA = 256 - XSNDOBJ_HEADER_BYTES;

// Driver operations.
constexpr int16_t XSNDOBJ_OP_PAUSE_ALL = 1;
constexpr int16_t XSNDOBJ_OP_RESUME_ALL = 2;
constexpr int16_t XSNDOBJ_OP_START_MUSIC = 3;
constexpr int16_t XSNDOBJ_OP_START_EFFECT = 4;
constexpr int16_t XSNDOBJ_OP_START_SPEECH = 5;
constexpr int16_t XSNDOBJ_OP_STOP = 6;
constexpr int16_t XSNDOBJ_OP_SET_VOLUME = 7;
constexpr int16_t XSNDOBJ_OP_FADE_VOLUME = 8;
constexpr int16_t XSNDOBJ_OP_SET_PAN = 9;
constexpr int16_t XSNDOBJ_OP_FADE_PAN = 10;

// Flags.
constexpr uint16_t XSNDOBJ_FREE_MARKED = 0x0001;  // freed at the end of the current view frame
constexpr uint16_t XSNDOBJ_OWNS_DATA = 0x0002;
constexpr uint16_t XSNDOBJ_KEEP_UPDATE = 0x0004;  // a refused free keeps the update callback
constexpr uint16_t XSNDOBJ_HOLD_ONCE = 0x1000;    // the next free only clears this flag
constexpr uint16_t XSNDOBJ_GAME_HOLD = 0x2000;    // frees only clear the hold-once flag

struct XSndObjShared;

struct XSoundObject {
    uint32_t type;  // "GMID" or "VOIC"; set by loading or XSndObjSetName
    char name[8];   // lower case, NUL-filled
    XSoundObject* next;
    uint8_t kind;  // 1 music, 2 voice; 0 for objects the program fills itself
    uint16_t flags;
    int16_t holdMode;    // film command 23
    int16_t speechFlag;  // film command 24: 1 makes film starts speech
    void* extraPointer;  // a small block attached by the program, freed with the object
    XHandle extraHandle;  // a handle attached by the program, freed with the object
    XSndObjUpdateFn update;
    XHandle data;  // the resource's bytes
    uint32_t dataSize;
    // Bookkeeping of the module (not for callers).
    void* extraBytes;       // the caller's extra bytes, or none
    XSndObjShared* shared;  // the shared data this object uses, or none
    uint8_t listed;
};

// For tests: forgets the list and the driver without freeing anything.
void XSndObjReset();

void XSndObjSetDriver(XSndObjDriver driver);
XSoundObject* XSndObjGetList();
// A zero-filled object with `extra` zero-filled extra bytes (0 to 213) at
// the head of the list; none when the pool is short or extra is out of range.
XSoundObject* XSndObjCreate(int16_t extra);
// The extra bytes given to XSndObjCreate, or none.
void* XSndObjExtra(const XSoundObject* object);
// The defaults: kind 0, flags 0, hold mode and speech flag 0, no extra
// pointer or handle, no update callback, no data. Type, name and the place
// in the list stay.
void XSndObjClear(XSoundObject* object);
// A listed object owning the resource's bytes (memory type 0 for "VOIC",
// 0x1000 for other types); none when the resource is missing, the pool is
// short or the bytes cannot be loaded (then nothing stays allocated).
XSoundObject* XSndObjLoad(uint32_t type, const char* name, uint8_t kind);
XSoundObject* XSndObjLoadMusic(const char* name);
XSoundObject* XSndObjLoadVoice(const char* name);
// XSndObjFreeEx(object, 1).
void XSndObjFree(XSoundObject* object);
// A held object only loses its hold-once flag (and, unless it keeps it,
// its update callback). Otherwise it leaves the list, the driver is asked
// to stop it (whatever `stop` says), its data, extra pointer, handle and
// bytes are freed, then the record.
void XSndObjFreeEx(XSoundObject* object, int16_t stop);
// XSndObjFree for each object from this one along the links.
void XSndObjFreeChain(XSoundObject* first);
void XSndObjMarkForFree(XSoundObject* object);  // none is ignored
// XSndObjFree for each object from this one whose free mark is set.
void XSndObjFreeMarked(XSoundObject* first);
// update(object, frame) for each listed object that has one.
void XSndObjUpdateAll(int32_t frame);
// The object drops its own data and plays the source's (type, name, data,
// size and kind) without owning it.
void XSndObjShareData(XSoundObject* object, XSoundObject* source);
// The first listed object of that type whose name equals `name` compared
// without case (at most 8 characters; a shorter name must end where the
// object's does); none when there is none.
XSoundObject* XSndObjFind(const char* name, uint32_t type);
// The type and up to 8 characters of the name, A to Z lower-cased, the
// rest NUL.
void XSndObjSetName(XSoundObject* object, uint32_t type, const char* name);
void XSndObjSetUpdate(XSoundObject* object, XSndObjUpdateFn update);
XSndObjUpdateFn XSndObjGetUpdate(const XSoundObject* object);

// Flag operations; the tests answer the masked bit.
void XSndObjSetOwnsData(XSoundObject* object);
void XSndObjClearOwnsData(XSoundObject* object);
uint16_t XSndObjOwnsData(const XSoundObject* object);
void XSndObjSetKeepUpdate(XSoundObject* object);
void XSndObjClearKeepUpdate(XSoundObject* object);
uint16_t XSndObjKeepsUpdate(const XSoundObject* object);
void XSndObjSetHold(XSoundObject* object);
void XSndObjClearHold(XSoundObject* object);
uint16_t XSndObjIsHeld(const XSoundObject* object);
void XSndObjSetGameHold(XSoundObject* object);
void XSndObjClearGameHold(XSoundObject* object);
uint16_t XSndObjIsGameHeld(const XSoundObject* object);

// Playback through the driver: its answer, or 0 without a driver.
int32_t XSndObjPauseAll();
int32_t XSndObjResumeAll();
int32_t XSndObjStartMusic(XSoundObject* object);
int32_t XSndObjStartEffect(XSoundObject* object);
int32_t XSndObjStartSpeech(XSoundObject* object);
int32_t XSndObjStop(XSoundObject* object);
int32_t XSndObjSetVolume(XSoundObject* object, int16_t volume);
int32_t XSndObjFadeVolume(XSoundObject* object, int16_t target, int16_t time);
int32_t XSndObjSetPan(XSoundObject* object, int16_t pan);
int32_t XSndObjFadePan(XSoundObject* object, int16_t target, int16_t time);
