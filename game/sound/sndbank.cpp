#include "game/sound/sndbank.h"

#include "lib/platform/notyet.h"

void OpenFrontSoundBanks(int16_t musicFlag) {
    NOT_YET_BUILT();
    (void)musicFlag;
}

void CloseFrontSoundBanks() { NOT_YET_BUILT(); }

intptr_t LoadFrontMusic(const char* name) {
    NOT_YET_BUILT();
    (void)name;
    return 0;  // not loaded: the music code goes on without it
}

int32_t FreeFrontMusic(intptr_t sound) {
    NOT_YET_BUILT();
    (void)sound;
    return 1;
}
