// Target display and targeting view: the target camera.
#pragma once

#include <cstdint>

// Places and orients the camera on object `id` as the target view shows it
// (forTargetView 0: the flight view's target camera; 1: the cockpit's target
// window).
void ComputeTargetDirection(uint16_t id, uint16_t forTargetView);
