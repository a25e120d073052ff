#include "game/flight/cockpit.h"

#include "game/flight/messages.h"
#include "lib/platform/notyet.h"

uint8_t PlayerCockpitLoaded = 0;

void LoadPlayerCockpit() { NOT_YET_BUILT(); }

void ResetCockpitView() {
    NOT_YET_BUILT();
    InitMessageArea();  // the view's reset sets the message line up again
}

void ResetCockpitState() { PlayerCockpitLoaded = 0; }
