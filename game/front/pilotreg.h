// The pilot registration screen and its roster of pilots.
#pragma once

// After the pilot was restored from the backup on the registration screen's
// states: the roster's selected entry loses its byte 11.
void RosterPilotRestored();
