#include "game/front/preview.h"

#include "lib/platform/notyet.h"

int32_t CraftPreviewOpen = 0;

void LoadPreviewModel(const char* file, const char* model, int16_t slot) {
    NOT_YET_BUILT();
    (void)file;
    (void)model;
    (void)slot;
}

void ResetCraftPreviewState() { CraftPreviewOpen = 0; }
