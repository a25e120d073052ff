#include "game/sound/music.h"

#include "lib/platform/notyet.h"

void InitMusicDirector() { NOT_YET_BUILT(); }

void PlayMusicSting(int16_t event) {
    NOT_YET_BUILT();
    (void)event;
}

int16_t RequestMusicMood(int16_t mood) {
    NOT_YET_BUILT();
    (void)mood;
    return 0;
}

int16_t MusicIntensity(int16_t index, int16_t value) {
    NOT_YET_BUILT();
    (void)index;
    (void)value;
    return 0;
}

void ServiceFlightMusic() { NOT_YET_BUILT(); }
