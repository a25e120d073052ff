#include "game/flight/targetview.h"

#include "lib/platform/notyet.h"

uint16_t TargetDisplayShownId = 0xFFFF;

void ResetTargetViewState() { TargetDisplayShownId = 0xFFFF; }

void ComputeTargetDirection(uint16_t id, uint16_t forTargetView) {
    NOT_YET_BUILT();
    (void)id;
    (void)forTargetView;
}

void DrawTargetDisplay() { NOT_YET_BUILT(); }

void DrawTargetCameraReadouts() { NOT_YET_BUILT(); }
void AddBracketEdges(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t colour) {
    NOT_YET_BUILT();
    (void)x;
    (void)y;
    (void)width;
    (void)height;
    (void)colour;
}
