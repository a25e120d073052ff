#include "game/front/preview.h"

int32_t CraftPreviewOpen = 0;

void ResetCraftPreviewState() { CraftPreviewOpen = 0; }
