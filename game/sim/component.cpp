#include "game/sim/component.h"

#include "game/sim/types.h"
#include "lib/platform/notyet.h"

uint8_t GetCraftTypeIndex(uint16_t objectType) {
    const ObjectTypeRow* row = GetObjectType(objectType);
    return row != nullptr ? row->craftType : NotCraft;
}

void DrawStaticObject(uint16_t n) {
    NOT_YET_BUILT();
    (void)n;
}
