#include "game/render/backdrop.h"

int32_t AxisStepTables[3][16][3] = {};
int32_t StarGrid[125][3] = {};
