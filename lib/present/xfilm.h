// XFILM: films, scripts that bring a screen to life frame by frame.
//
// A FILM resource (little-endian) is a header and blocks:
//   0  u16  version: only 4 is played
//   2  u16  length: the film runs frames 0 to length - 1
//   4  i16  block count n, then n blocks:
//      0   4  type, four letters in reading order
//      4   8  name of the object the block stands for, NUL-padded
//      12  4  (not read)
//      16  u16 kind: 2 view, 3 actor, 4 palette, 5 sound
//      18  2  (not read)
//      20  i16 stream length L, then L bytes of command stream
// A command record is u16 size (the 4 header bytes included), u16 opcode
// and its arguments. A stream is a run of groups, each a frame marker
// (opcode 3, u16 frame at offset 4) and the commands of that frame, ended
// by an end record (opcode 2). The opcodes of each kind and their
// arguments are the XFILM_OP_* below.
//
// Loading checks the whole resource before it makes any object: the
// header and every block inside the resource, counts and lengths not
// negative, every record at least 4 bytes, within its stream and as long
// as its arguments need in its block's kind, every stream ending with an
// end record. A film that fails is refused with nothing left allocated.
//
// Each block becomes a memory handle (memory type 0) holding an
// XFilmBlock header and a copy of the stream, and gets the object its
// type names: "CUST", "DELT", "RAW ", "ANIM" an actor, "PLTT" a palette,
// "GMID", "VOIC" a sound object, "VIEW" and unknown types none. An image
// block whose name matches an actor of the same type already listed (byte
// for byte with the actor's lower-case name) shares that actor's cels; a
// "VOIC" block likewise shares a listed voice object's data. A block runs
// only when its object fits its kind (view blocks need none, actor,
// palette and sound blocks their object); other blocks stay idle.
//
// Loaded films are in one list in descending priority, neither shown nor
// running; XFILMPLAY (lib/present/xfilmplay.h) plays them.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"
#include "lib/present/xfilmplay.h"

struct XFilm;
struct XPalette;

constexpr uint32_t XFILM_TAG = 0x46494C4D;  // "FILM"
constexpr uint16_t XFILM_VERSION = 4;

// Block types.
constexpr uint32_t XFILM_TYPE_VIEW = 0x56494557;  // "VIEW"
constexpr uint32_t XFILM_TYPE_PLTT = 0x504C5454;  // "PLTT"
constexpr uint32_t XFILM_TYPE_GMID = 0x474D4944;  // "GMID"
constexpr uint32_t XFILM_TYPE_VOIC = 0x564F4943;  // "VOIC"

// Block kinds.
constexpr uint16_t XFILM_KIND_VIEW = 2;
constexpr uint16_t XFILM_KIND_ACTOR = 3;
constexpr uint16_t XFILM_KIND_PALETTE = 4;
constexpr uint16_t XFILM_KIND_SOUND = 5;

// Bytes of a block's header in the resource.
constexpr int32_t XFILM_BLOCK_BYTES = 22;
constexpr int32_t XFILM_HEADER_BYTES = 6;
// Bytes of a command record's size and opcode.
constexpr int32_t XFILM_RECORD_HEADER_BYTES = 4;

// Opcodes; arguments at offset 4 on, i16 unless said otherwise.
constexpr uint16_t XFILM_OP_END = 2;          // any kind
constexpr uint16_t XFILM_OP_FRAME = 3;        // any kind: u16 frame
constexpr uint16_t XFILM_OP_POSITION = 4;     // actor: x, y, x fraction, y fraction
constexpr uint16_t XFILM_OP_VELOCITY = 5;     // actor: x, y, x fraction, y fraction
constexpr uint16_t XFILM_OP_LAYER = 6;        // actor: layer
constexpr uint16_t XFILM_OP_SET_FRAME = 7;    // actor: frame, fraction
constexpr uint16_t XFILM_OP_FRAME_STEP = 8;   // actor: step, fraction
constexpr uint16_t XFILM_OP_USER_A = 9;       // actor: value
constexpr uint16_t XFILM_OP_USER_B = 10;      // actor: value
constexpr uint16_t XFILM_OP_CLIP = 11;        // actor: left, top, right, bottom
constexpr uint16_t XFILM_OP_RECT_VELOCITY = 12;  // actor: left, top, right, bottom
constexpr uint16_t XFILM_OP_SHOW = 13;        // actor: show (0 hides)
constexpr uint16_t XFILM_OP_FLIP = 14;        // actor: horizontal, vertical
constexpr uint16_t XFILM_OP_PALETTE = 15;     // palette: none
constexpr uint16_t XFILM_OP_FILL = 16;        // view: u8 first, last, red, green, blue
constexpr uint16_t XFILM_OP_BLACK = 17;       // view: none
constexpr uint16_t XFILM_OP_TRANSITION = 18;  // view: type, palette kind
constexpr uint16_t XFILM_OP_START = 19;       // sound: none
constexpr uint16_t XFILM_OP_STOP = 20;        // sound: none
constexpr uint16_t XFILM_OP_VOLUME = 21;      // sound: volume
constexpr uint16_t XFILM_OP_FADE = 22;        // sound: target, time
constexpr uint16_t XFILM_OP_HOLD = 23;        // sound: hold mode
constexpr uint16_t XFILM_OP_SPEECH = 24;      // sound: speech flag
constexpr uint16_t XFILM_OP_PLAY = 25;        // sound: start, volume, fade target, fade time
constexpr uint16_t XFILM_OP_NOP26 = 26;       // sound: none
constexpr uint16_t XFILM_OP_NOP27 = 27;       // sound: none
constexpr uint16_t XFILM_OP_PLAY_PAN = 28;    // sound: as 25, then pan, pan fade target, pan fade time

// The bytes a record of that opcode needs when a block of that kind runs
// it (4 for opcodes the kind does not run).
int16_t XFilmRecordBytes(uint16_t kind, uint16_t opcode);

// Film flags.
constexpr uint16_t XFILM_SHOWN = 0x0001;
constexpr uint16_t XFILM_RUNNING = 0x0002;
constexpr uint16_t XFILM_OWNS_BLOCKS = 0x0004;
constexpr uint16_t XFILM_ALWAYS_REDRAW = 0x0008;
constexpr uint16_t XFILM_CHANGED = 0x0010;
constexpr uint16_t XFILM_LOOP = 0x0020;

// The record's size as the extra-byte limit counts it.
constexpr int16_t XFILM_RECORD_BYTES = 74;
constexpr int16_t XFILM_MAX_EXTRA = 256 - XFILM_RECORD_BYTES;

// The header of a block's handle; the command stream follows it.
struct XFilmBlock {
    uint32_t type;       // first letter in the high byte
    char name[8];        // as in the resource
    uint16_t kind;
    uint16_t position;   // offset of the next record in the stream
    void* object;        // XActor, XPalette or XSoundObject, or none
    uint16_t length;     // bytes of the stream
};

using XFilmDrawFn = int16_t (*)(XFilm* film, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                                int16_t redraw);
using XFilmStepFn = void (*)(XFilm* film);
using XFilmBroadcastFn = void (*)(XFilm* film, int32_t frame);
// Called once per block right after its object is made, with the block's
// header locked: it must not allocate memory. Nonzero frees the block and
// its object at once.
using XFilmBlockHook = int16_t (*)(XFilm* film, XFilmBlock* block);

struct XFilm {
    uint32_t tag;  // "FILM"
    char name[8];  // case unchanged, NUL-filled
    XFilm* next;
    XPalette* basePalette;  // laid over a black target at every reset; none by default
    int32_t startFrame;     // view frame at which the film starts; 0 by default
    int32_t stopFrame;      // and stops; -1 (never) by default
    XRect rect;             // world rectangle of the film's own drawing
    uint16_t flags;
    int16_t priority;  // list order, higher first; also the layer of its drawing
    int16_t x, y;      // origin of the film's own drawing
    uint16_t length;   // film frames
    uint16_t frame;    // the next film frame to run
    void* extraPointer;   // a small block attached by the program, freed with the film
    XHandle extraHandle;  // a handle attached by the program, freed with the film
    XHandle blocks;       // u16 block handles, 0 for a freed block
    int16_t blockCount;
    XFilmDrawFn draw;
    XFilmStepFn step;
    XFilmBroadcastFn broadcast;
    // Bookkeeping of the module (not for callers).
    void* extraBytes;  // the caller's extra bytes, or none
};

// ---------------------------------------------------------------- module
// For tests: forgets the film list and the pending transition without
// freeing anything.
void XFilmResetModule();

// ---------------------------------------------------------------- loading and freeing
// XFilmLoadEx without block hook; check 8 for a none or empty name.
XFilm* XFilmLoad(const char* name, const XRect* rect, int16_t x, int16_t y, int16_t priority);
// The FILM resource of that name from the registered PQD files, listed,
// neither shown nor running; none when it is missing, refused or an
// object cannot be made (nothing stays allocated). Check 8 for a none or
// empty name, 9 for no rectangle.
XFilm* XFilmLoadEx(const char* name, const XRect* rect, int16_t x, int16_t y, int16_t priority,
                   XFilmBlockHook hook);
// A zero-filled record (start frame 0, stop frame -1, flags 0x0010) with
// `extra` zero-filled extra bytes; none when the pool is short. Check 7
// when 74 + extra passes 256.
XFilm* XFilmAlloc(int16_t extra);
// The extra bytes given to XFilmAlloc, or none.
void* XFilmExtra(const XFilm* film);
// Rectangle, position, priority, owns blocks, no draw callback, XFilmStep
// as step callback, the block table; then the film is listed.
void XFilmSetup(XFilm* film, XHandle blocks, const XRect* rect, int16_t x, int16_t y, int16_t priority);
// The tag and up to 8 characters of the name unchanged, the rest NUL;
// check 8 for a none name.
void XFilmSetName(XFilm* film, uint32_t tag, const char* name);
// Frees the extra pointer, handle and bytes, the blocks when the film owns
// them, then the record; does not unlink it.
void XFilmFree(XFilm* film);
// Every block, then the block table.
void XFilmFreeBlocks(XFilm* film);
// The block and its object (freed by the block's type), its entry set to 0.
void XFilmFreeBlock(XFilm* film, int16_t index);
// From the film along the links: each removed from the list and freed.
void XFilmFreeChain(XFilm* first);
// The command stream that follows a block's header.
uint8_t* XFilmBlockStream(XFilmBlock* block);

// ---------------------------------------------------------------- blocks
// The handle of block `index` of the film's table: 0 for a freed block or
// an index outside the table.
XHandle XFilmGetBlock(const XFilm* film, int16_t index);
// 1 when the block runs as a block of that kind: its object fits the kind
// (view blocks need none; actor, palette and sound blocks their object).
int16_t XFilmBlockRuns(const XFilmBlock* block, uint16_t kind);
// A block's handle locked for the life of the record (the block none for
// handle 0 or when the lock failed).
class XFilmBlockLock {
public:
    explicit XFilmBlockLock(XHandle h);
    ~XFilmBlockLock();
    XFilmBlockLock(const XFilmBlockLock&) = delete;
    XFilmBlockLock& operator=(const XFilmBlockLock&) = delete;
    XFilmBlock* get() const { return block_; }

private:
    XHandle handle_;
    XFilmBlock* block_;
};

// ---------------------------------------------------------------- the film list
XFilm* XFilmGetList();
// Before the first film whose priority is not above its own.
void XFilmInsert(XFilm* film);
// Check 11 when the film is not listed.
void XFilmRemove(XFilm* film);
// When a priority changed: descending priority, equal ones in list order.
void XFilmResortIfNeeded();

// ---------------------------------------------------------------- accessors (check 9 for a none film)
void XFilmSetRect(XFilm* film, const XRect* rect);
void XFilmGetRect(const XFilm* film, XRect* out);
void XFilmSetPosition(XFilm* film, int16_t x, int16_t y);
void XFilmGetPosition(const XFilm* film, int16_t* x, int16_t* y);
// Setting the priority asks for a re-sort of the list.
void XFilmSetPriority(XFilm* film, int16_t priority);
int16_t XFilmGetPriority(const XFilm* film);
void XFilmSetTimeline(XFilm* film, int32_t startFrame, int32_t stopFrame);
void XFilmGetTimeline(const XFilm* film, int32_t* startFrame, int32_t* stopFrame);
void XFilmSetBlockTable(XFilm* film, XHandle blocks);
XHandle XFilmGetBlockTable(const XFilm* film);
void XFilmSetPalette(XFilm* film, XPalette* palette);
XPalette* XFilmGetPalette(const XFilm* film);
void XFilmSetDrawFunc(XFilm* film, XFilmDrawFn draw);
XFilmDrawFn XFilmGetDrawFunc(const XFilm* film);
void XFilmSetStepFunc(XFilm* film, XFilmStepFn step);
XFilmStepFn XFilmGetStepFunc(const XFilm* film);
void XFilmSetBroadcastFunc(XFilm* film, XFilmBroadcastFn broadcast);
XFilmBroadcastFn XFilmGetBroadcastFunc(const XFilm* film);
void XFilmShow(XFilm* film);
void XFilmHide(XFilm* film);
uint16_t XFilmIsShown(const XFilm* film);
void XFilmSetRunning(XFilm* film);
void XFilmClearRunning(XFilm* film);
uint16_t XFilmIsRunning(const XFilm* film);
void XFilmSetOwnsBlocks(XFilm* film);
void XFilmClearOwnsBlocks(XFilm* film);
uint16_t XFilmOwnsBlocks(const XFilm* film);
void XFilmSetAlwaysRedraw(XFilm* film);
void XFilmClearAlwaysRedraw(XFilm* film);
uint16_t XFilmGetAlwaysRedraw(const XFilm* film);
void XFilmSetChanged(XFilm* film);
void XFilmClearChanged(XFilm* film);
uint16_t XFilmIsChanged(const XFilm* film);
void XFilmSetLoop(XFilm* film);
void XFilmClearLoop(XFilm* film);
uint16_t XFilmGetLoop(const XFilm* film);
