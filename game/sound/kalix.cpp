#include "game/sound/kalix.h"

#include "lib/platform/notyet.h"

int32_t KxSetSfxVolume(int32_t volume) {
    NOT_YET_BUILT();
    (void)volume;
    return 0;
}

int32_t KxSetVoiceVolume(int32_t volume) {
    NOT_YET_BUILT();
    (void)volume;
    return 0;
}

int32_t KxSetMusicVolume(int32_t volume) {
    NOT_YET_BUILT();
    (void)volume;
    return 0;
}
