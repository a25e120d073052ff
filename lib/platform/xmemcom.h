// XMEMCOM: compaction of handle memory and the callbacks that hear of it.
#pragma once

#include <cstdint>

// Phase 0 before memory moves, 1 after.
using XMemComCallback = void (*)(int16_t phase);

int16_t XMemComRegister(XMemComCallback callback, uint16_t filterType);
int16_t XMemComUnregister(XMemComCallback callback);
void XMemComNotify(uint16_t type, int16_t phase);
void XMemComCompactBlock(int16_t block, int16_t notify);
void XMemComCompactAll();
