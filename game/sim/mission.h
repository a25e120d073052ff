// Mission file and mission set-up: the mission globals the rest of the
// flight reads.
#pragma once

#include <cstdint>

// Nonzero while the training course is flown (the training craft's code).
extern uint8_t TrainingFlight;

// Waypoint n (0..14) of flight group `group` as the mission file stores it:
// units of 256 world units, the y axis with the opposite sign to the world's.
// false when the group or the waypoint does not exist.
bool GetFlightGroupWaypoint(uint16_t group, uint16_t n, int16_t& x, int16_t& y, int16_t& z);
