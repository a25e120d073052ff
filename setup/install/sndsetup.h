// The sound set-up launch: the installer leaves its graphics, runs the
// music engine's set-up program on the install directory and waits for
// it, then restores its display.
#pragma once

#include <cstdint>

// 1 in every case.
int16_t RunSoundCardSetup();
