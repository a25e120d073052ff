// Front-end start-up and shut-down, screen entry and options.
#pragma once

#include <cstdint>

// Frees the shell's resources and stops the library; with keepBanks 0 the
// front-end sound banks are closed too.
void StopFrontEnd(int16_t keepBanks);
