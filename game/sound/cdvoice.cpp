#include "game/sound/cdvoice.h"

CdVoiceParameters CdVoice;

void ResetCdVoiceState() { CdVoice = CdVoiceParameters{}; }
