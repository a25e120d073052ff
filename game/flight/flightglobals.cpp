/*
 * Holds the flight start-up's shared globals with their program-start values. ResetFlightGlobals
 * puts every one of them back to those values and frees no memory handle.
 */
#include "game/flight/flightglobals.h"

#include <algorithm>
#include <iterator>

FlightGlobalsBlock FlightGlobals;
const uint8_t* SharedImageTable[kSharedImageCount] = {};
uint8_t* ImageWriteAddress = nullptr;
uint8_t* ImageMemoryEnd = nullptr;
CockpitViewBankRecord CockpitViewBanks[kCockpitViewCount] = {};
uint8_t CockpitViewBanksLoaded = 0;
LoadoutRecord Loadout;
char FlightCdDrive = 'd';

std::array<uint8_t, 69> CapturesByCraftType{};

void ResetFlightGlobals() {
    CapturesByCraftType.fill(0);
    FlightGlobals = FlightGlobalsBlock{};
    std::fill(std::begin(SharedImageTable), std::end(SharedImageTable), nullptr);
    ImageWriteAddress = nullptr;
    ImageMemoryEnd = nullptr;
    std::fill(std::begin(CockpitViewBanks), std::end(CockpitViewBanks), CockpitViewBankRecord{});
    CockpitViewBanksLoaded = 0;
    Loadout = LoadoutRecord{};
    // Uses the same letter as the initializer, so a reset matches a fresh start.
    FlightCdDrive = 'd';
}
