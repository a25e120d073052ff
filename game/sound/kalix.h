// The music engine gate: the operations the game calls on the external
// music engine. Without an engine every operation does nothing and the
// game runs silent.
#pragma once

#include <cstdint>

// The volume groups 1 (effects), 2 (speech) and 3 (music), 0..127; always 0.
int32_t KxSetSfxVolume(int32_t volume);
int32_t KxSetVoiceVolume(int32_t volume);
int32_t KxSetMusicVolume(int32_t volume);
