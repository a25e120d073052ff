#include "tools/lib/demo_models.h"

#include <stdexcept>
#include <string>

#include "game/sim/types.h"
#include "tools/lib/demo_craft.h"
#include "tools/lib/model.h"

namespace tools {

// ------------------------------------------------------------------ models

std::vector<uint8_t> DemoModelEntry(uint16_t objectType, bool large) {
    std::vector<uint8_t> entry;
    std::string error;
    if (!ModelBankEntry(DemoModel(objectType, large), entry, error))
        throw std::logic_error("object type " + std::to_string(objectType) + ": " + error);
    return entry;
}

}  // namespace tools
