#include "game/sound/sndstore.h"

#include "lib/platform/notyet.h"

uint8_t FlightMusicOn = 1;
uint8_t FlightEffectsOn = 1;
uint8_t FlightSpeechOn = 1;
uint8_t FlightSoundBanksLoaded = 0;
XHandle SoundSlots[kSoundSlotCount] = {};
uint16_t MusicStoreCount = 0;

void ResetSoundStoreState() {
    FlightMusicOn = 1;
    FlightEffectsOn = 1;
    FlightSpeechOn = 1;
    FlightSoundBanksLoaded = 0;
    for (XHandle& h : SoundSlots) h = 0;
    MusicStoreCount = 0;
}

void ResetMusicStore() { NOT_YET_BUILT(); }

int16_t LoadMusicStore(const char* path) {
    NOT_YET_BUILT();
    (void)path;
    // An empty store the silent engine never asks for: the flight goes on
    // without music instead of ending for want of it.
    return 1;
}

void FreeMusicStore() { NOT_YET_BUILT(); }

void LoadFlightSoundBanks(const char* path) {
    NOT_YET_BUILT();
    (void)path;  // every slot stays empty: the flight runs silent
}

void FreeSoundSlots() { NOT_YET_BUILT(); }

void LoadMissionVoiceBank() { NOT_YET_BUILT(); }

intptr_t FindMusicResource(const char* name) {
    NOT_YET_BUILT();
    (void)name;
    return 0;  // nothing stored
}

int32_t ReleaseMusicResource(intptr_t sound) {
    NOT_YET_BUILT();
    (void)sound;
    return 1;
}

void CacheMusicResource(int32_t index) {
    NOT_YET_BUILT();
    (void)index;
}

const uint8_t* GetMusicCacheData(int32_t index) {
    NOT_YET_BUILT();
    (void)index;
    return nullptr;  // no cache slot holds it
}
