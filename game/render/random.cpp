/*
 * Holds the single generator state, which GetRandom advances by sixteen feedback shifts per call
 * and ResetRandomState restores.
 */
#include "game/render/random.h"

uint16_t RandomState = 0x2357;

uint16_t GetRandom() {
    const uint16_t previous = RandomState;
    uint32_t s = RandomState;
    for (int step = 0; step < 16; ++step) {
        const uint32_t bit = ((s >> 15) ^ (s >> 6)) & 1u;
        s = ((s << 1) | bit) & 0xFFFFu;
    }
    RandomState = static_cast<uint16_t>(s);
    return previous;
}

void ResetRandomState() { RandomState = 0x2357; }
