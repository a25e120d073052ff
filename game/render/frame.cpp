#include "game/render/frame.h"

int32_t ObjectViewPos[3] = {0, 0, 0};
uint8_t SunLightingFlag = 1;
uint8_t ViewBackgroundColor = 251;
uint16_t ViewRedrawFlag = 0;
FlightViewState FlightView;
uint16_t CurrentObjectId = 0;
