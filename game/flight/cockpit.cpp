#include "game/flight/cockpit.h"

#include "lib/platform/notyet.h"

uint8_t PlayerCockpitLoaded = 0;

void LoadPlayerCockpit() { NOT_YET_BUILT(); }

void ResetCockpitView() { NOT_YET_BUILT(); }

void ResetCockpitState() { PlayerCockpitLoaded = 0; }
