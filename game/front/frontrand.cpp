/*
 * One 32-bit generator state is shared by FrontRandom, the seeding call and the reset, and the
 * start-up seed is read as four little-endian bytes of BIOS low memory (0 when that memory cannot
 * be reached).
 */
#include "game/front/frontrand.h"

#include "pc/pc.h"

namespace {

uint32_t state = 1;

}  // namespace

int16_t FrontRandom() {
    state = state * 1103515245u + 12345u;
    return static_cast<int16_t>((state >> 16) & 0x7FFF);
}

void SetFrontRandomSeed(uint32_t seed) { state = seed; }

uint32_t BiosTickCount() {
    const uint8_t* ticks = pc::linear(0x46C, 4);
    if (ticks == nullptr) return 0;
    return static_cast<uint32_t>(ticks[0] | (ticks[1] << 8) | (ticks[2] << 16)) | (uint32_t{ticks[3]} << 24);
}

void ResetFrontRandomState() { state = 1; }
