#include "game/render/backdrop.h"

#include <cstring>

int32_t AxisStepTables[3][16][3] = {};
int32_t StarGrid[125][3] = {};

void ResetBackdropState() {
    std::memset(AxisStepTables, 0, sizeof(AxisStepTables));
    std::memset(StarGrid, 0, sizeof(StarGrid));
}
