// What the game's front end does around a mission flight, for the
// development program flyrun and the flight benchmark (the front end itself
// is a later part of the game): the program started as the game starts, and
// the flight prepared as the front end prepares one.
#pragma once

#include <cstdint>
#include <string>

#include "lib/platform/xmem.h"

namespace tools {

// The library's run state set, install.cfg read, the CD and the install
// directory found (false when there is none: nothing else is started), the
// sound engine started in front-end mode, the memory pools set up as the
// game sets them up, then the library started as the game's front end
// starts it (StartLibrary: break hooks, fatal shutdown, every module, the
// timer with the game's timer callback). Stopped again with StopLibrary,
// the pools given back and the sound engine stopped last.
bool StartFlightProgram(XMemPools& pools);
void StopFlightProgram(XMemPools& pools);

// The flight display mode (0x13 or 0x101), the mission "mission\BASE.QEN"
// flown as a campaign mission with its player group's loadout (read from the
// mission file in the current directory), scored into the pilot file
// DEMO.KPL, and the arrival cut-scenes allowed; with a training craft code
// (nonzero) the mission is flown as the training course from
// `trainingLevel`. False when the name does not fit.
bool PrepareFlight(uint16_t mode, const std::string& missionBase, uint8_t trainingCraft = 0,
                   uint8_t trainingLevel = 0);

// RunMissionFlight(0) between the sound modes the game driver sets around
// it: silent before, front end after.
void FlyPreparedMission();

// RunMissionFlight(1), the film viewer on the film of FilmName, between
// the same sound modes.
void PlayFilmInViewer();

}  // namespace tools
