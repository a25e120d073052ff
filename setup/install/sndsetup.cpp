/*
 * Defines RunSoundCardSetup, which runs the NOT_YET_BUILT step and answers 1.
 */
#include "setup/install/sndsetup.h"

#include "lib/platform/notyet.h"

int16_t RunSoundCardSetup() {
    NOT_YET_BUILT();
    return 1;
}
