// Player loss, ejection and rescue. When the player's craft is lost (the
// damage code) or abandoned (the eject key): the training course ends;
// with a working ejection system the pilot is rescued (MissionState 2,
// scored as 0) or captured (1, scored as 1); without one the pilot is
// killed (0, scored as 2). The flight then runs on, the camera watching the
// wreck, until the player's slot is freed or 'h' is pressed.
#pragma once

#include <cstdint>

// Whether an ejecting pilot of craft `id` is picked up by friends (1) or
// captured (0): always with the mission's rescue flag, else when the
// nearest friend (IFF 1) is less than twice as far as the nearest enemy
// (IFF 0 or 4).
uint8_t CanBeRescued(uint16_t id);
// Switches the flight to the view after the loss of the player's craft and
// marks the player as having left it: the loss sting, a free camera left at
// the craft's last position and aimed at it, the message queue cleared,
// then view 18 and message 162 with a working ejection system, else view 0
// and message 167.
void StartEjectSequence();
// The message that names a warhead type: 143 -> 8, 144 -> 9, 148..152 ->
// 184..188, any other 0.
uint16_t GetWeaponMessage(uint16_t objectType);
