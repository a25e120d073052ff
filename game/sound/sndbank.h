// Front-end sound banks and the sound-object driver: the game's side of the
// presentation library's sound objects. Opening the banks registers the
// front end's sound files, installs the driver that plays sound objects on
// the engine (the engine's handle of a sound is its object's address) and
// keeps the engine paused while music memory is compacted; with the music
// flag it also starts the music controller (musicstate) and its cue object,
// which lives across every screen. The screens play a small table of named
// effects.
//
// Banks, in RESOURCE\: QENMUSIC.PQD (music sequences, GMID resources named
// in upper case), QENSFX.PQD and QENSFX2.PQD (effects, VOIC resources named
// in lower case), QENSPCH.PQD (speech), and QENSPCH2.PQD and QENMUS2.PQD
// when present.
#pragma once

#include <cstdint>

struct XSoundObject;

constexpr int16_t kFrontEffectCount = 20;
constexpr int kFrontEffectNameSize = 10;
// The VOIC names of the effects by index; 1 is the first of the four door
// sounds (1..4).
extern const char FrontEffectNames[kFrontEffectCount][kFrontEffectNameSize];
constexpr int16_t kFrontDoorSound = 1;
constexpr int16_t kFrontDoorSounds = 4;
// The priority of the voice that PlayFrontVoice starts.
constexpr int16_t kFrontVoicePriority = 4;

// Registers the banks (the optional two only when their files open),
// installs the driver and the compaction callback for music memory (type
// 0x1000); a nonzero music flag starts the music controller and creates
// the cue object, held by the game, whose update callback is
// OnFilmMusicCue.
void OpenFrontSoundBanks(int16_t musicFlag);
// Closes the banks that opened; with the music flag the cue object is freed
// and the music script stopped; the driver and the callback are removed.
void CloseFrontSoundBanks();
// The flag given to OpenFrontSoundBanks (0 before, and after closing).
int16_t GetFrontMusicFlag();
// The cue object (none without the music flag).
XSoundObject* GetMusicCueObject();

// The library's sound driver: 1 pause all (the master volume saved and set
// to 0), 2 resume all (the saved volume back), 3 start as music, 4 as an
// effect, 5 as speech, 6 stop, 7 set volume, 8 fade volume, 9 set pan, 10
// fade pan; any other operation does nothing (0). Pauses nest: only the
// outermost pause saves the volume and only the matching resume gives it
// back; a resume without a pause does nothing. The engine's answer is
// passed back.
int32_t SoundObjectDriver(int16_t operation, XSoundObject* object, int16_t value, int16_t time);
// The compaction callback: phase 0 pauses the engine, any other resumes it.
void OnSoundMemoryMove(int16_t phase);

// The front-end sound mode's engine callbacks: loads the music sequence of
// that name (upper-cased; more than 8 characters is refused) as a sound
// object held by the game (the object's address; 0 when it cannot be
// loaded), and frees such an object again (1).
intptr_t LoadFrontMusic(const char* name);
int32_t FreeFrontMusic(intptr_t sound);

// Effect `index` (1..19; 1 is one of the four door sounds at random) found
// among the sound objects or loaded, started as an effect, held over the
// next free, and given the volume when it is not 0. A missing effect, or an
// index out of range, does nothing.
void PlayFrontSound(int16_t index, int16_t volume);
// The playing effect object of `index` (0..19) faded or stopped; nothing
// when there is none.
void FadeFrontSound(int16_t index, int16_t target, int16_t time);
void StopFrontSound(int16_t index);
// Effect `index` - 1 (index 1..20) started as speech at priority 4.
void PlayFrontVoice(int16_t index);

// The random source of the door sound: any number >= 0 (taken modulo 4).
// The front end installs its own; without one a generator of this module
// serves, never the flight's.
using FrontSoundRandom = int16_t (*)();
void SetFrontSoundRandom(FrontSoundRandom source);

// Nothing open, no driver state, as at program start (tests call it first).
void ResetFrontSoundState();
