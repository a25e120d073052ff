// Cockpit layout files, panels and views: the player's cockpit.
#pragma once

#include <cstdint>

// 1 once the player's cockpit is loaded for this flight.
extern uint8_t PlayerCockpitLoaded;

// Loads the cockpit of the player's craft type (its layout and panels).
void LoadPlayerCockpit();
// Back to the player's forward cockpit view.
void ResetCockpitView();

// Puts the cockpit state back as the program starts (tests call it first).
void ResetCockpitState();
