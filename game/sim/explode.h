// Explosions, debris and space dust: the dust slot examined next.
#pragma once

#include <cstdint>

constexpr uint16_t FirstDustSlot = 112;

// 112..119; 112 after the mission reset.
extern uint16_t NextDustSlot;

// Puts the dust slot back as the program starts (tests call it first).
void ResetExplodeState();
