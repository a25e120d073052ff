// The music engine gate and the host's sound lists.
//
// The engine is reached through one entry point with an operation code and
// pointer-size arguments (pc/kalix/kalix.h). Each operation here passes its
// own number of arguments. Until KxInitialize has found an engine, and again
// after KxTerminate, every operation does nothing and answers -1, except
// KxCode25, which answers 0: the game then runs silent.
//
// The sound lists keep the sounds loaded through the host's load callback by
// name, with reference counts, in a pool of 10 nodes; a sound whose count
// has fallen to 0 is given back through the free callback once the engine
// no longer plays or reads it. Every failure is reported through the
// engine's debug print only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "pc/kalix/kalix.h"

// The record shared with the engine: host callbacks, the engine's service
// routine, the loaded modules (slot = byte offset / 4, pc/kalix/kalix.h).
extern pc::KxInitRecord KxRecord;

// ------------------------------------------------------------------ the gate
// 0: the record's engine module (slot 7) becomes the entry point and the
// engine is initialised; -1 for a null record, no module, a module that is
// not an engine, or an engine that refuses.
intptr_t KxInitialize(pc::KxInitRecord* record);
// 1: shuts the engine down; afterwards there is no engine.
intptr_t KxTerminate();
// 2: a printf-style text with up to six values ("%s" takes an address).
intptr_t KxDebugPrint(const char* format, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0, intptr_t d = 0,
                      intptr_t e = 0, intptr_t f = 0);
intptr_t KxPause();   // 3
intptr_t KxResume();  // 4
intptr_t KxCode5(intptr_t a, intptr_t b);
intptr_t KxCode6(intptr_t a);
// 7: the group's volume before the call; a volume of -1 only asks.
intptr_t KxGroupVolume(intptr_t group, intptr_t volume);
// 8: 0 when started.
intptr_t KxStartSound(intptr_t sound, intptr_t priority);
intptr_t KxStopSound(intptr_t sound);  // 9
intptr_t KxStopAllSounds();            // 10
// 11: the playing sound after `sound` (0: the first); 0 or less at the end.
intptr_t KxNextSound(intptr_t sound);
intptr_t KxSetParam(intptr_t sound, intptr_t param, intptr_t value);               // 12: 0 on success
intptr_t KxGetParam(intptr_t sound, intptr_t param);                               // 13
intptr_t KxFadeParam(intptr_t sound, intptr_t param, intptr_t target, intptr_t time);  // 14
intptr_t KxSetHook(intptr_t sound, intptr_t hook);                                 // 15: 0 on success
intptr_t KxCode16(intptr_t a);
// 17: when the sound reaches the marker, the action runs: an operation code
// with the operands as its arguments, or a routine (pc::KxRoutineAction).
// Ten operands are always passed (missing ones as 0, more are dropped).
intptr_t KxSetTrigger(intptr_t sound, intptr_t marker, intptr_t action, std::initializer_list<intptr_t> operands = {});
intptr_t KxCode18(intptr_t a, intptr_t b, intptr_t c);
// 19: -1 in any place matches everything.
intptr_t KxClearTrigger(intptr_t sound, intptr_t marker, intptr_t action);
// 20: two values and ten more (missing ones as 0).
intptr_t KxDeferCommand(intptr_t a, intptr_t b, std::initializer_list<intptr_t> more = {});
intptr_t KxJump(intptr_t sound, intptr_t chunk, intptr_t a, intptr_t b, intptr_t beat, intptr_t c);  // 21
intptr_t KxScan(intptr_t sound, intptr_t chunk, intptr_t measure, intptr_t a, intptr_t b);          // 22
intptr_t KxCode23(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
intptr_t KxSwapSound(intptr_t current, intptr_t next);  // 24
intptr_t KxCode25(intptr_t a, intptr_t b, intptr_t c);  // 0 without an engine
intptr_t KxCode26(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e);
intptr_t KxCode27();
intptr_t KxCode28(intptr_t a, intptr_t b, intptr_t c, intptr_t d);

// The entry point in use (null: no engine). Tests put a recording entry in
// its place with KxSetEntry.
pc::KxEntry KxGetEntry();
void KxSetEntry(pc::KxEntry entry);

// ------------------------------------------------------------------ sound lists
// Host callbacks: load a sound by name (its handle, 0 when it cannot) and
// free a loaded one; open and close are kept for sounds the engine would
// stream (the game installs none).
using KxLoadCallback = intptr_t (*)(const char* name);
using KxFreeCallback = int32_t (*)(intptr_t sound);

constexpr int kKxSoundNodes = 10;
constexpr int kKxSoundNameSize = 24;  // 23 characters and the NUL

struct KxSoundNode {
    KxSoundNode* previous;
    KxSoundNode* next;
    intptr_t sound;  // 0: the node is free
    char name[kKxSoundNameSize];
    int32_t references;
};

struct KxSoundList {
    KxSoundNode* head;
};

// Installs the callbacks, empties the list and frees every node; the lists
// work from the first call on.
void KxSetFileCallbacks(KxLoadCallback load, KxFreeCallback free, KxLoadCallback open, KxFreeCallback close);
// The sound's handle, loaded through the load callback or, when a sound of
// that name is listed, that one with one reference more; 0 on failure.
intptr_t KxLoadSound(const char* name);
// One reference less (never below 0), then KxFreeIdleSounds.
void KxReleaseSound(intptr_t sound);
// Every reference dropped, then KxFreeIdleSounds.
int32_t KxReleaseAllSounds();
// The handle of the first listed sound of exactly that name; 0 for none.
intptr_t KxFindSound(const char* name);
// Frees every listed sound without references that the engine reports
// neither playing nor busy.
void KxFreeIdleSounds();
// Puts the node at the head: 0, or -5 for a null node or one still linked.
int32_t KxListAdd(KxSoundList* list, KxSoundNode* node);
// Unlinks the node: 0; -5 for a null node or an empty list; -3 for a node
// not on the list.
int32_t KxListRemove(KxSoundList* list, KxSoundNode* node);

// The loaded list and the node pool, for tests.
const KxSoundList& KxLoadedSounds();
const KxSoundNode* KxSoundNodePool();

// ------------------------------------------------------------------ volumes and groups
// Volume groups 0 (master), 1 (effects), 2 (speech), 3 (music), 0..127;
// always 0.
int32_t KxSetMasterVolume(int32_t volume);
int32_t KxSetSfxVolume(int32_t volume);
int32_t KxSetVoiceVolume(int32_t volume);
int32_t KxSetMusicVolume(int32_t volume);
// The master volume (-1 without an engine).
intptr_t KxGetMasterVolume();
// Starts the sound and puts it in sound group 1 (effects), 2 (speech) or
// 3 (flight music): 0 when both steps succeeded, else -1.
int32_t KxStartSfx(intptr_t sound, intptr_t priority);
int32_t KxStartVoice(intptr_t sound, intptr_t priority);
int32_t KxStartMusic(intptr_t sound, intptr_t priority);

// No engine, an empty record, no callbacks and an empty pool, as at program
// start (tests call it first).
void ResetKalixState();
