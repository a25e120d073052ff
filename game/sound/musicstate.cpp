#include "game/sound/musicstate.h"

#include "lib/platform/notyet.h"

void SelectScreenMusicCues(int16_t screen) {
    NOT_YET_BUILT();
    (void)screen;
}

void LeaveScreenMusic(int16_t left, int16_t next) {
    NOT_YET_BUILT();
    (void)left;
    (void)next;
}

void ApplyScreenMusicEntry(int16_t screen) {
    NOT_YET_BUILT();
    (void)screen;
}
