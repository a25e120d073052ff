// The game's side of the sound system: the engine's start-up and shut-down,
// the timer callback and the sound modes.
#pragma once

#include <cstdint>

// The engine's terminate operation; its result, -1 when there is no engine.
int16_t ShutdownSoundSystem();
