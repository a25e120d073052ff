#include "pc/pic.h"

namespace pc {

int Pic::next() const {
    for (int irq = 0; irq < kLines; ++irq) {
        if (inService & (1u << irq)) return -1;  // equal or higher priority busy
        if (pending[irq] > 0 && !(mask & (1u << irq))) return irq;
    }
    return -1;
}

void Pic::acknowledge(int irq) {
    if (pending[irq] > 0) --pending[irq];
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
