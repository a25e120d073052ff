// The flight's sound store: the music store with its two cache slots, the
// 128 sound slots and the banks that fill them, and the three flight sound
// switches that say what the flight loads and plays.
//
// Sound slots (a memory handle each, 0 when empty):
//   0..3      never loaded
//   4..50     the first 47 entries of RESOURCE\SFXBLAST.PQD (effects)
//   51..106   its further entries (speech clips), only with speech on
//   107, 108  the entries of RESOURCE\SFXDOE.PQD
//   109..124  the voice clip of mission message 0..15
//   125..127  the voice clips of the mission header's three goal texts
//
// The music store holds every music segment of RESOURCE\ADLIB.PQD (at most
// 150, each at most kMusicCacheSlotSize bytes) in a movable handle of its
// own, found by its lower-case name. The engine plays music only from the
// two 8 KB cache slots at the start of the flight's 32 KB cache buffer: the
// store copies a segment into one when the engine asks for its data.
//
// The banks are PQD containers read strictly in order: a 16-byte first
// record whose size is the directory's length, the directory (16 bytes per
// entry: type, name, 32-bit size), then each entry as its 16-byte header
// and its data. Every loader measures the file first: an entry that does not
// lie whole inside the file ends that bank (the store: fails the load).
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"

// The flight sound switches (the front end writes them before a flight; all
// three are 1 at program start): music, sound effects and speech.
extern uint8_t FlightMusicOn;
extern uint8_t FlightEffectsOn;
extern uint8_t FlightSpeechOn;

// 1 once LoadFlightSoundBanks has loaded the effects bank; the frame loop
// runs the speech and fly-by services only then.
extern uint8_t FlightSoundBanksLoaded;

// Sound ids the engine gets in flight: a sound slot, or this plus a music
// store index.
constexpr int32_t kSoundSlotCount = 128;
constexpr int32_t kMusicSoundBase = 500;
// Bytes of one music cache slot, and the most a stored segment may hold.
constexpr int32_t kMusicCacheSlotSize = 8192;
constexpr int32_t kMostMusicResources = 150;
// Slot ranges.
constexpr int32_t kFirstEffectSlot = 4;
constexpr int32_t kEffectSlotCount = 47;   // 4..50
constexpr int32_t kBlastSlotCount = 103;   // 4..106 with speech on
constexpr int32_t kFirstDoeSlot = 107;
constexpr int32_t kDoeSlotCount = 2;       // 107, 108
constexpr int32_t kFirstVoiceSlot = 109;   // message 0
constexpr int32_t kFirstGoalTextSlot = 125;
constexpr int32_t kLastVoiceSlot = 127;

// The flight's sound slots: a memory handle each, 0 when empty.
extern XHandle SoundSlots[kSoundSlotCount];

// Resources in the music store (at most 150); the flight music runs only
// while the store holds any.
extern uint16_t MusicStoreCount;

// The switches on and nothing loaded, as at program start (no handle is
// freed).
void ResetSoundStoreState();

// Empties the music store and its two cache slots (no handle is freed).
void ResetMusicStore();
// Reads every resource of the music bank at `path` ("RESOURCE\ADLIB.PQD")
// into the store: the number stored, 0 on failure (no cache buffer, no
// file, nothing stored, a resource past the end of the file or no memory;
// the cache pointer is cleared then and nothing stays stored). Resources
// over kMusicCacheSlotSize bytes, empty ones and those past the 150th are
// skipped.
int16_t LoadMusicStore(const char* path);
// Frees every stored resource, last first, and leaves the store empty.
void FreeMusicStore();
// Empties the sound slots and loads the effects bank at `path`
// ("RESOURCE\SFXBLAST.PQD": 103 entries from slot 4, 47 with speech off),
// then RESOURCE\SFXDOE.PQD (2 entries from slot 107). A bank that cannot
// be opened leaves its slots empty; without the first bank nothing more is
// loaded. An entry whose memory cannot be had leaves its slot empty.
void LoadFlightSoundBanks(const char* path);
// Frees every loaded sound slot; the banks count as not loaded.
void FreeSoundSlots();

// Empties slots 109..127, then (outside the training course, with speech
// on) loads the voice bank of the current mission from the CD: one entry
// for each mission message and each goal text of the header that is not
// empty, in slot order.
void LoadMissionVoiceBank();
// The voice bank's name for the flight kind and the pilot's place ("1M1",
// "FM3", "12M10"); false when the place is outside the naming rule (a
// letter index past "FIBAGDM", a number outside 1..19).
bool MissionVoiceBankName(char (&name)[8]);

// Empties one slot: stops its sound and frees its handle.
void EmptySoundSlot(int32_t slot);
// The handle of sound slot 0..127; 0 for an empty slot or any other id.
XHandle SoundSlotHandle(intptr_t sound);

// The flight sound mode's engine callbacks: the sound id of the stored
// music resource of exactly that name (kMusicSoundBase + its index), 0 when
// none; and the free callback, which keeps the data (1).
intptr_t FindMusicResource(const char* name);
int32_t ReleaseMusicResource(intptr_t sound);
// Brings store entry `index` into a cache slot (nothing for an index beyond
// the store or without a cache buffer): into the first empty slot, else the
// one not filled last.
void CacheMusicResource(int32_t index);
// The cached copy of store entry `index`, or null when no slot holds it.
const uint8_t* GetMusicCacheData(int32_t index);
// The bytes of that copy: the segment's own size (a slot holds the rest of
// an earlier, longer segment behind a shorter one), 0 when no slot holds it.
int32_t GetMusicCacheSize(int32_t index);
