#include "game/render/frame.h"

#include <algorithm>
#include <iterator>

int32_t ObjectViewPos[3] = {0, 0, 0};
uint8_t SunLightingFlag = 1;
uint8_t ViewBackgroundColor = 251;
uint16_t ViewRedrawFlag = 0;
FlightViewState FlightView;
uint16_t CurrentObjectId = 0;
int32_t ObjectWorldOffset[3] = {0, 0, 0};
uint16_t ObjectRadius = 0;
PointLight PointLights[kPointLightCount];
int32_t PointLightCount = 0;

void ResetFrameState() {
    std::fill(std::begin(ObjectViewPos), std::end(ObjectViewPos), 0);
    SunLightingFlag = 1;
    ViewBackgroundColor = 251;
    ViewRedrawFlag = 0;
    FlightView = FlightViewState{};
    CurrentObjectId = 0;
    std::fill(std::begin(ObjectWorldOffset), std::end(ObjectWorldOffset), 0);
    ObjectRadius = 0;
    std::fill(std::begin(PointLights), std::end(PointLights), PointLight{});
    PointLightCount = 0;
}
