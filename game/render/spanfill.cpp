#include "game/render/spanfill.h"

#include "game/render/viddrv.h"
#include "lib/platform/notyet.h"

void BuildShadeTables() {
    NOT_YET_BUILT();
    if (FlightViewport.leftExtent == nullptr || FlightViewport.rightExtent == nullptr) return;
    for (int32_t row = 0; row < FlightViewport.height && row < kFlightMaxViewRows; ++row) {
        FlightViewport.leftExtent[row] = 0;
        FlightViewport.rightExtent[row] = FlightViewport.width;
    }
}
