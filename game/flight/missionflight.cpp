#include "game/flight/missionflight.h"

#include <cstring>

#include "game/render/viddrv.h"

uint8_t StarFieldTable[256][2] = {};
uint8_t FlightLoading = 0;
uint8_t& FlightPaletteUp = FlightPalette.shown;

uint16_t FrameRate = 15;
uint16_t PendingTicks = 0;
uint8_t FrameTimingValid = 0;
uint8_t FrameSkipFactor = 1;
uint8_t MissionOver = 0;
uint8_t MissionState = 0;
uint8_t CombatStarted = 0;
std::array<uint16_t, GeneralTimerCount> GeneralTimers{};
MissionClockRecord MissionClock;
MissionCountdownRecord MissionCountdown;
std::array<SystemRepairEntry, CraftSystemCount> SystemRepairTable{};
uint16_t TargetBlinkWord = 0;

void ResetMissionFlightState() {
    std::memset(StarFieldTable, 0, sizeof(StarFieldTable));
    FlightLoading = 0;
    FrameRate = 15;
    PendingTicks = 0;
    FrameTimingValid = 0;
    FrameSkipFactor = 1;
    MissionOver = 0;
    MissionState = 0;
    CombatStarted = 0;
    GeneralTimers.fill(0);
    MissionClock = MissionClockRecord{};
    MissionCountdown = MissionCountdownRecord{};
    SystemRepairTable.fill(SystemRepairEntry{});
    TargetBlinkWord = 0;
}
