// The flight's sound store: the music store with its two cache slots, the
// 128 sound slots and the banks that fill them, and the three flight sound
// switches that say what the flight loads and plays.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"

// The flight sound switches (the front end writes them before a flight; all
// three are 1 at program start): music, sound effects and speech.
extern uint8_t FlightMusicOn;
extern uint8_t FlightEffectsOn;
extern uint8_t FlightSpeechOn;

// 1 once LoadFlightSoundBanks has loaded a bank; the frame loop runs the
// speech and fly-by services only then.
extern uint8_t FlightSoundBanksLoaded;

// Sound ids the engine gets in flight: a sound slot, or this plus a music
// store index.
constexpr int32_t kSoundSlotCount = 128;
constexpr int32_t kMusicSoundBase = 500;
// Bytes of one music cache slot.
constexpr int32_t kMusicCacheSlotSize = 8192;

// The flight's sound slots: a memory handle each, 0 when empty.
extern XHandle SoundSlots[kSoundSlotCount];

// Resources in the music store (at most 150); the flight music runs only
// while the store holds any.
extern uint16_t MusicStoreCount;

// The switches on and nothing loaded, as at program start.
void ResetSoundStoreState();

// Empties the music store and its two cache slots.
void ResetMusicStore();
// Reads every resource of the music bank at `path` ("RESOURCE\ADLIB.PQD")
// into the store: the number stored, 0 on failure.
int16_t LoadMusicStore(const char* path);
// Frees every stored resource and leaves the store empty.
void FreeMusicStore();
// Empties the sound slots and loads the effects bank at `path`
// ("RESOURCE\SFXBLAST.PQD"), then RESOURCE\SFXDOE.PQD; a bank that cannot
// be opened leaves its slots empty.
void LoadFlightSoundBanks(const char* path);
// Frees the sound slots that are loaded.
void FreeSoundSlots();

// Loads the voice bank of the current mission (not in the training course),
// showing its progress at the text position.
void LoadMissionVoiceBank();

// The flight sound mode's engine callbacks: the sound id of the stored
// music resource of exactly that name (kMusicSoundBase + its index), 0 when
// none; and the free callback, which keeps the data (1).
intptr_t FindMusicResource(const char* name);
int32_t ReleaseMusicResource(intptr_t sound);
// Brings store entry `index` into a cache slot (nothing for an index beyond
// the store).
void CacheMusicResource(int32_t index);
// The cached copy of store entry `index`, or null when no slot holds it.
const uint8_t* GetMusicCacheData(int32_t index);
