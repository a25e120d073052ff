#include "game/sim/damage.h"

#include "game/render/random.h"
#include "game/sim/objtable.h"
#include "game/sound/effects.h"

std::array<std::array<uint8_t, 8>, CraftTypeCount> CraftKillCounters{};

void ConvertToExplosion(uint16_t slot, uint8_t kind) {
    ObjectSlot* object = GetObjectSlot(slot);
    if (object == nullptr) return;
    object->objectType = kind;
    object->animationCursor = 2;
    object->slotClass = 13;
    object->explosionSizeStep = 0;
    object->status = 5;
    object->age = 0;
    object->speed = 0;
    object->lifetime = 0;
    object->roll = 0;
    object->spin = 0;
    object->orientStale = 1;
    const uint16_t r = GetRandom();
    PlayObjectSound(static_cast<uint8_t>(19 + (r & 3)), slot);
}

void ResetDamageState() {
    for (auto& counters : CraftKillCounters) counters.fill(0);
}
