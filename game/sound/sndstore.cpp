#include "game/sound/sndstore.h"

#include "lib/platform/notyet.h"

void LoadMissionVoiceBank() { NOT_YET_BUILT(); }
