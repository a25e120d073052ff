#include "game/render/frame.h"

int32_t ObjectViewPos[3] = {0, 0, 0};
uint8_t SunLightingFlag = 1;
