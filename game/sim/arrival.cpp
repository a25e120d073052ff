#include "game/sim/arrival.h"

#include "lib/platform/notyet.h"

std::array<FlightGroupStatusRecord, MaxFlightGroups> FlightGroupStatus;
ArrivalContextRecord ArrivalContext;

uint16_t GetFlightGroupCurrentWaypoint(uint16_t group) {
    if (group >= MaxFlightGroups) return 0x8000;
    return FlightGroupStatus[group].currentWaypoint;
}

uint8_t SpawnFlightGroup(uint16_t number) {
    NOT_YET_BUILT();
    (void)number;
    FlightGroupStatusRecord* status =
        ArrivalContext.currentGroup < MaxFlightGroups ? &FlightGroupStatus[ArrivalContext.currentGroup] : nullptr;
    if (status != nullptr) status->arrived = 1;
    return 1;
}

void ResetArrivalState() {
    FlightGroupStatus.fill(FlightGroupStatusRecord{});
    ArrivalContext = ArrivalContextRecord{};
}
