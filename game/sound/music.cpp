#include "game/sound/music.h"

#include "lib/platform/notyet.h"

void InitMusicDirector() { NOT_YET_BUILT(); }

void PlayMusicSting(int16_t event) {
    NOT_YET_BUILT();
    (void)event;
}
