#include "game/sound/gamesnd.h"

#include "lib/platform/notyet.h"

int16_t ShutdownSoundSystem() {
    NOT_YET_BUILT();
    return -1;  // no engine
}
