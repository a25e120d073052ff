// Flight-group arrivals and object creation: the per-group runtime state
// (FlightGroupStatus) that the rest of the flight reads.
#pragma once

#include <cstdint>

// The current-waypoint word of a flight group (0x8000 + n for waypoint n).
uint16_t GetFlightGroupCurrentWaypoint(uint16_t group);
