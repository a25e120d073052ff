/*
 * Turns an object type's demo model into its model bank entry bytes, for the normal or large bank
 * or for the preview copy. Both entry kinds go through the same build-and-check step. That step
 * stops the build with a logic_error naming the type when the encoding fails or when a craft's
 * shape fails the flight's shape check.
 */
#include "tools/lib/demo_models.h"

#include <stdexcept>
#include <string>

#include "game/render/shape.h"
#include "game/sim/types.h"
#include "tools/lib/demo_craft.h"
#include "tools/lib/model.h"

namespace tools {

// ------------------------------------------------------------------ models

namespace {

std::vector<uint8_t> Entry(uint16_t objectType, const Model& model) {
    std::vector<uint8_t> entry;
    std::string error;
    if (!ModelBankEntry(model, entry, error))
        throw std::logic_error("object type " + std::to_string(objectType) + ": " + error);
    // The flight reads a craft's shape (after the entry's first two bytes)
    // for its state and turrets as well.
    const ObjectTypeRow* row = GetBaseObjectType(objectType);
    // Only types that have a base row naming a craft are checked. Every other type passes on the
    // encoding alone.
    if (row != nullptr && row->craftType != NotCraft) {
        // The check skips the entry's leading two-byte word, so it sees only the shape that the
        // flight reads.
        const ShapeCheck check = ValidateCraftShape(entry.data() + 2, entry.size() - 2);
        if (!check.ok) throw std::logic_error("object type " + std::to_string(objectType) + ": " + check.reason);
    }
    return entry;
}

}  // namespace

std::vector<uint8_t> DemoModelEntry(uint16_t objectType, bool large) {
    return Entry(objectType, DemoModel(objectType, large));
}

std::vector<uint8_t> DemoPreviewModelEntry(uint16_t objectType) { return Entry(objectType, DemoPreviewModel(objectType)); }

}  // namespace tools
