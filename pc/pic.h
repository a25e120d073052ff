// The interrupt controller (8259): request lines with pending counts, the
// in-service register and end of interrupt. Requests are never lost: a
// line raised while interrupts are held off is delivered, as often as it
// was raised, once they are allowed again.
#pragma once

#include <cstdint>

namespace pc {

class Pic {
public:
    static constexpr int kLines = 8;
    void raise(int irq) {
        ++pending[irq];
        waiting = static_cast<uint8_t>(waiting | (1u << irq));
    }
    // Highest-priority line that may be delivered now (pending and no line
    // of equal or higher priority in service, not masked), or -1.
    int next() const {
        if ((waiting & ~mask) == 0) return -1;
        for (int irq = 0; irq < kLines; ++irq) {
            if (inService & (1u << irq)) return -1;  // equal or higher priority busy
            if (pending[irq] > 0 && !(mask & (1u << irq))) return irq;
        }
        return -1;
    }
    void acknowledge(int irq);  // delivery: into service
    void endOfInterrupt();      // non-specific: the highest line in service
    uint32_t pending[kLines] = {};
    uint8_t inService = 0;
    uint8_t mask = 0;  // port 0x21
    uint8_t waiting = 0;  // the lines whose pending count is above 0
};

}  // namespace pc
