// The music engine as the game reaches it.
//
// The engine and its drivers are modules in the bundle inside KALIX.EXE. The
// game's loader copies a module into memory and applies its fix-ups; the
// module's first object opens with a descriptor (below) that names the
// module. `pc::kalixBind` turns a loaded engine module into the engine's entry
// point; every operation then goes through that one entry:
//
//     intptr_t result = entry(op, args, count);
//
// with `count` pointer-size arguments (handles may be addresses). Missing
// arguments read as 0; arguments past an operation's own are ignored.
//
// The record shared with the host (`KxInitRecord`) is 18 pointer-size slots;
// the slot of byte offset N in the original 32-bit layout is slot N / 4.
//   slot 0  (+0)   host: sound data callback, (sound) -> address of its data, 0: none
//   slot 2  (+8)   host: sound size callback, (sound) -> bytes readable at that
//                  address now (a streamed sound's size grows while it plays)
//   slot 4  (+16)  engine: the service routine, void(), set by KX_OP_INITIALIZE
//   slot 5  (+20)  host: service period in music-clock units (8060); informative
//   slot 7  (+28)  loader: engine module
//   slot 8  (+32)  loader: first driver module
//   slot 9  (+36)  loader: second driver module (0: none)
//   slot 10 (+40)  loader: address of the first driver's 46-byte kalix.ini entry
//   slot 11 (+44)  loader: address of the second driver's entry
//   slot 12 (+48) = 1, slot 13 (+52) = 4: host
//
// Time. The service routine is the engine's only clock: the host calls it
// from its timer interrupt every second timer tick (the interval timer's
// counter 0, whatever divisor the program set). Each call advances the
// sequences by that time, collects the triggers that fell due and then runs
// them (a routine may call the entry again), runs fades and deferred
// commands (times in 10 ms units) and renders the call's audio (16-bit
// stereo at 44,100 Hz) into the machine's audio output. While paused it only
// lets sounding notes decay. The engine never runs between calls: all its
// work is on the program's own thread, and a run on the virtual clock is
// bit-exact.
//
// Sound data. The engine asks the host for a sound's data by its handle
// through slots 0 and 2 and never reads past the size it is told. A
// sequence ("KXSQ", pc/kalix/kxseq.h) is read once, when it starts; a
// digital sound (the .voc block layout, pc/kalix/kxvoc.h) is read afresh on
// every service call while it plays, so the host may move its data between
// calls while the engine is paused, and may let it grow: bytes past the
// size play as silence, and a sound starved for 2 s ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

// ------------------------------------------------------------------ the record
constexpr int kKxRecordSlots = 18;
struct KxInitRecord {
    intptr_t slot[kKxRecordSlots];
};

enum : int {
    KX_SLOT_SOUND_DATA = 0,
    KX_SLOT_SOUND_SIZE = 2,
    KX_SLOT_SERVICE = 4,
    KX_SLOT_PERIOD = 5,
    KX_SLOT_ENGINE = 7,
    KX_SLOT_DRIVER1 = 8,
    KX_SLOT_DRIVER2 = 9,
    KX_SLOT_DRIVER1_ENTRY = 10,
    KX_SLOT_DRIVER2_ENTRY = 11,
};

using KxEntry = intptr_t (*)(int32_t op, const intptr_t* args, int32_t count);
using KxSoundDataCallback = intptr_t (*)(intptr_t sound);  // address, 0: none
using KxSoundSizeCallback = intptr_t (*)(intptr_t sound);  // bytes, 0 or less: none
using KxServiceRoutine = void (*)();
// A trigger routine gets the notification type of the marker that fired it.
using KxTriggerRoutine = void (*)(intptr_t notification);

// A trigger's action is an operation code (0..28) or the address of a
// routine; this gives a routine as an action argument.
inline intptr_t KxRoutineAction(KxTriggerRoutine routine) { return reinterpret_cast<intptr_t>(routine); }

// ------------------------------------------------------------------ operations
// Results: -1 while the engine is not initialised (never, or terminated),
// except KX_OP_CODE25, which answers 0 in every state; 0 for the codes
// without a job.
enum : int32_t {
    KX_OP_INITIALIZE = 0,     // (record): 0, or -1 (null record, no or bad first driver, bad second driver)
    KX_OP_TERMINATE = 1,      // (): 0; stops everything; idempotent
    KX_OP_DEBUG_PRINT = 2,    // (format, v1..v6): 0; printf-style into the debug log
    KX_OP_PAUSE = 3,          // (): 0; pauses nest
    KX_OP_RESUME = 4,         // (): 0; never below 0
    KX_OP_CODE5 = 5,
    KX_OP_CODE6 = 6,
    KX_OP_GROUP_VOLUME = 7,   // (group 0..3, volume 0..127 or -1 to ask): previous volume; -1 bad group
    KX_OP_START_SOUND = 8,    // (sound, priority): 0 started, else a KX_START_ code
    KX_OP_STOP_SOUND = 9,     // (sound): 0, or 1 when not playing
    KX_OP_STOP_ALL = 10,      // (): 0
    KX_OP_NEXT_SOUND = 11,    // (sound, 0 = first): next playing sound in start order; 0 at the end
    KX_OP_SET_PARAM = 12,     // (sound, param, value): 0, or a KX_ERR_ code
    KX_OP_GET_PARAM = 13,     // (sound, param): the value (not playing: 0; chunk, measure, beat: -1)
    KX_OP_FADE_PARAM = 14,    // (sound, param, target, time in 10 ms): 0, or a KX_ERR_ code
    KX_OP_SET_HOOK = 15,      // (sound, hook): 0, or KX_ERR_NOT_PLAYING
    KX_OP_CODE16 = 16,
    KX_OP_SET_TRIGGER = 17,   // (sound, marker (0 = next), action, up to 10 operands): 0 or a KX_ERR_ code
    KX_OP_CODE18 = 18,
    KX_OP_CLEAR_TRIGGER = 19, // (sound, marker, action), -1 matches any: 0
    KX_OP_DEFER = 20,         // (delay in 10 ms, op, up to 10 operands): 0, or KX_ERR_FULL
    KX_OP_JUMP = 21,          // (sound, chunk, 1, 4, beat, 1): at the end of that beat, to the chunk's start
    KX_OP_SCAN = 22,          // (sound, chunk, measure, 1, 0): silently to that chunk and measure
    KX_OP_CODE23 = 23,
    KX_OP_SWAP = 24,          // (current, next): stops current, next plays on
    KX_OP_CODE25 = 25,
    KX_OP_CODE26 = 26,
    KX_OP_CODE27 = 27,
    KX_OP_CODE28 = 28,
    KX_OP_COUNT = 29,
};

// Results of KX_OP_START_SOUND besides 0.
enum : int32_t {
    KX_START_BAD_HANDLE = 1,  // handle 0 or negative
    KX_START_NO_DATA = 2,     // no callback, no address or no size
    KX_START_UNKNOWN = 3,     // neither a sequence nor a .voc
    KX_START_MALFORMED = 4,   // the data does not read
    KX_START_NO_DRIVER = 5,   // no driver for that kind of sound
    KX_START_NO_VOICE = 6,    // every player busy with a higher priority
};

// Other results.
enum : int32_t {
    KX_ERR_NOT_PLAYING = 1,
    KX_ERR_BAD_PARAM = 2,     // unknown, read-only or not fadable
    KX_ERR_BAD_VALUE = 3,
    KX_ERR_FULL = 4,          // no room for another trigger or deferred command
};

// ------------------------------------------------------------------ parameters
enum : int32_t {
    KX_PARAM_PLAYING = 0x100,      // read: 1 while playing, else 0
    KX_PARAM_BUSY = 0x200,         // read: 1 while the engine still needs the data (a .voc playing, a start armed)
    KX_PARAM_GROUP = 0x400,        // 1 effects, 2 speech, 3 flight music, 4 front-end music
    KX_PARAM_PRIORITY = 0x500,     // 0..127
    KX_PARAM_VOLUME = 0x600,       // 0..127, fadable
    KX_PARAM_PAN = 0x700,          // 0..127, 64 centre, fadable
    KX_PARAM_CARRY = 0xA00,        // a sequence's carry word (header, carry-set events)
    KX_PARAM_CHUNK = 0xB00,        // read: current chunk, from 0
    KX_PARAM_MEASURE = 0xC00,      // read: current measure in the chunk, from 1
    KX_PARAM_BEAT = 0xE00,         // read: current beat in the measure, from 1
    KX_PARAM_HOOK = 0xF00,         // a sequence's jump hook, 0: none
    KX_PARAM_PART_ENABLE = 0x1100, // + part 0..15: 0..127, fadable
};

// Volume groups of KX_OP_GROUP_VOLUME; sound groups 1..3 play in volume
// groups 1..3, sound group 4 in 3.
enum : int32_t { KX_VOLUME_MASTER = 0, KX_VOLUME_EFFECTS = 1, KX_VOLUME_SPEECH = 2, KX_VOLUME_MUSIC = 3 };

// ------------------------------------------------------------------ modules
// Descriptor at the start of a module's first object (little-endian):
//   0   8  "KXENG001" (engine) or "KXDRV001" (driver)
//   8   4  version (1)
//   12  4  class (engine 0; drivers: KX_CLASS_)
//   16  4  name field: a fix-up makes it the 32-bit address of the module's
//          name, kept inside the descriptor
//   20 44  the name, NUL-terminated
// A module binds only when (name field - low 32 bits of the image's address)
// is an offset inside the descriptor where the module's own name stands:
// so the fix-ups were applied against the address the module sits at.
constexpr size_t kKxDescriptorSize = 64;
constexpr uint32_t kKxDescriptorVersion = 1;
constexpr const char* kKxEngineMagic = "KXENG001";
constexpr const char* kKxDriverMagic = "KXDRV001";
constexpr const char* kKxEngineName = "kalix.eng";
enum : uint32_t {
    KX_CLASS_ENGINE = 0,
    KX_CLASS_MUSIC = 1,    // the synthesiser
    KX_CLASS_DIGITAL = 2,  // digital voices
    KX_CLASS_SPEAKER = 3,  // a driver this engine has no use for
};

// The engine's entry for a loaded engine module ("kalix.eng"), or null when
// the image is not one or its fix-ups were not applied where it sits. The
// image must hold at least kKxDescriptorSize bytes (the loader allocates
// no less for a module).
KxEntry kalixBind(const void* image);

}  // namespace pc
