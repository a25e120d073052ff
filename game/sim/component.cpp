#include "game/sim/component.h"

#include "game/sim/types.h"

uint8_t GetCraftTypeIndex(uint16_t objectType) {
    const ObjectTypeRow* row = GetObjectType(objectType);
    return row != nullptr ? row->craftType : NotCraft;
}
