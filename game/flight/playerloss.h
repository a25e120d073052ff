// Player loss, ejection and rescue, and the information pages shown at the
// end of a mission.
#pragma once

#include <cstdint>

// Shows the information pages from `page` on; the code they ended with.
int16_t RunInfoPages(int16_t page);
// Whether an ejecting pilot of craft `id` is picked up by friends (1) or
// captured (0): always with the mission's rescue flag, else when the
// nearest friend (IFF 1) is less than twice as far as the nearest enemy
// (IFF 0 or 4).
uint8_t CanBeRescued(uint16_t id);
// Switches the flight to the view after the loss of the player's craft and
// marks the player as having left it.
void StartEjectSequence();
// The message that names a warhead type: 143 -> 8, 144 -> 9, 148..152 ->
// 184..188, any other 0.
uint16_t GetWeaponMessage(uint16_t objectType);
