// The game's side of the sound system: the engine's start-up and shut-down,
// the timer callback that services the engine (and blinks three palette
// entries in flight), the sound data the engine asks for, and the three
// sound modes.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "pc/pc.h"

// Sound modes: whose sounds the engine's load and free callbacks and its
// sound-data requests reach.
enum : uint16_t { SOUND_MODE_FLIGHT = 0, SOUND_MODE_FRONT = 1, SOUND_MODE_SILENT = 2 };
extern uint16_t SoundMode;
// Music-clock units per timer tick; the engine's service period is in the
// record (8060: every second tick).
constexpr uint32_t kMusicClockPerTick = 4030;
constexpr intptr_t kServicePeriod = 8060;
// Advanced by the timer callback, never reset.
extern uint32_t MusicClock;
// 1 when the engine's second driver module was loaded (captions are shown
// without one).
extern uint16_t SecondSoundDriver;

// Loads the engine from KALIX.EXE with the install directory's KALIX.INI
// (else the current directory's) and initialises it; 1. A failure prints
// its text and ends the program with exit code 0.
int16_t StartSoundSystem();
// The engine's terminate operation; its result, -1 when there is no engine.
int16_t ShutdownSoundSystem();

// The timer callback the game installs with XTimerInstall. While the engine
// has a service routine it turns whole ticks of the byte clock into music
// clock (4030 a tick) and calls the service once whenever the music clock
// reaches the period (8060), at most once an interrupt. It also steps
// palette entries 248..250 through five colour sets: every 19th tick while
// the flight palette is up with the palette-cycling option on, every 37th
// while the flight loads or the disk-error box shows (FlightLoading). The
// colours go straight to the DAC; the flight's software palette is not
// changed.
void SoundTimerCallback(pc::Regs& regs);

// The engine's sound-data callback: the address of the sound's data, 0 for
// none. Flight: ids 0..127 are sound slots, 500 and up music store entries
// (brought into a cache slot first). Front end: the id is a live sound
// object. Silent: 0.
intptr_t GetSoundData(intptr_t sound);
// The engine's size callback, by the same rules: the bytes readable at that
// address (a sound object's data, bounded by its handle; a slot's handle; a
// music segment, its own size in its cache slot), 0 for none.
intptr_t GetSoundDataSize(intptr_t sound);
// The address of a handle's memory without a lock (a zero handle fails the
// library's check and gives 0).
intptr_t GetResourceSoundData(XHandle handle);

void EnterFrontSoundMode();
void EnterFlightSoundMode();
void EnterSilentSoundMode();

// Mode, clocks, blink and driver flag as at program start (tests call it first).
void ResetGameSoundState();
