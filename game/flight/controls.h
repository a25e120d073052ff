// Player flight controls and targeting: the target state that the mission
// reset clears.
#pragma once

#include <array>
#include <cstdint>

// The player's current target and the one the cockpit dropped last; 0xFFFF
// none.
extern uint16_t CurrentTarget;
extern uint16_t PreviousTarget;
// The target the wingmen ignore until the next attack order against it.
extern uint16_t IgnoreTarget;
// The tactical map's three target memories.
extern std::array<uint16_t, 3> TargetMemory;

// The bracket around a far target (`id`), drawn by the sprite list after the
// sprites.
void DrawTargetBracket(uint16_t id);

// 1 when object `id` lies in the player's sights (strict 0 triples the
// tolerance).
uint8_t IsTargetInSights(uint16_t id, uint8_t strict);

// The frame input step: the player's input of this frame, from the devices
// or from the film, and the keys' and the stick's effects.
void ReadFrameInput();

// Puts the target state back as the program starts (tests call it first).
void ResetControlsState();
