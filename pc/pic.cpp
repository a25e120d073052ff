/*
 * Acknowledging takes one pending request and puts its line in service; end of interrupt clears
 * the lowest-numbered line in service.
 */
#include "pc/pic.h"

namespace pc {

void Pic::acknowledge(int irq) {
    // The waiting bit drops only with the last pending request.
    if (pending[irq] > 0 && --pending[irq] == 0) waiting = static_cast<uint8_t>(waiting & ~(1u << irq));
    inService = static_cast<uint8_t>(inService | (1u << irq));
}

void Pic::endOfInterrupt() {
    for (int irq = 0; irq < kLines; ++irq) {
        if (inService & (1u << irq)) {
            inService = static_cast<uint8_t>(inService & ~(1u << irq));
            return;
        }
    }
}

}  // namespace pc
