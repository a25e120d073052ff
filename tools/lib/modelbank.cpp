/*
 * Builds the model banks from the base object-type rows. ModelBankLayout walks every type and lets
 * each row that uses the given bank claim its entry; the planet claims one entry per colour
 * variant. It then checks that the claims fill the bank with no gap and no repeat.
 * ModelBankContainer turns that layout into a directory-form PQD container with one SHAP or BMAP
 * entry per bank entry. DemoWriteModelBanks writes all three banks for both resolutions under both
 * data roots.
 */
#include "tools/lib/modelbank.h"

#include <cstdio>
#include <stdexcept>

#include "game/sim/types.h"
#include "tools/lib/demo_bitmaps.h"
#include "tools/lib/demo_models.h"

namespace tools {

std::vector<ModelBankEntry> ModelBankLayout(uint8_t bank) {
    std::vector<ModelBankEntry> entries;
    std::vector<bool> claimed;
    // Both vectors grow together, so claimed always stays as long as entries; the {0, 0, 0} filler
    // left in an unclaimed slot is caught by the scan after the loop.
    auto claim = [&](size_t entry, const ModelBankEntry& what) {
        if (entry >= entries.size()) {
            entries.resize(entry + 1, ModelBankEntry{0, 0, 0});
            claimed.resize(entry + 1, false);
        }
        if (claimed[entry]) throw std::logic_error("model bank entry claimed twice");
        claimed[entry] = true;
        entries[entry] = what;
    };
    for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
        const ObjectTypeRow& row = *GetBaseObjectType(t);
        if ((row.useByte & UseModelBank) == 0 || row.modelBank != bank) continue;
        // The row's flag bits choose the kind: a polygon model when TypePolygonModel is set,
        // otherwise bitmap frames.
        const uint8_t kind = (row.flags & TypePolygonModel) != 0 ? TypePolygonModel : TypeBitmapFrames;
        const uint8_t variants = t == PlanetObjectType ? PlanetColourVariants : 1;
        // Variant v lands at bankEntry + v, so a row at entry 10 with three variants claims 10, 11
        // and 12; any other row claims just its own entry.
        for (uint8_t v = 0; v < variants; ++v) claim(size_t{row.bankEntry} + v, {t, kind, v});
    }
    // A gap is any entry below the highest claimed one that no row took; a bank that no row uses
    // gives an empty layout and no throw.
    for (size_t i = 0; i < claimed.size(); ++i) {
        if (!claimed[i]) throw std::logic_error("model bank entry " + std::to_string(i) + " is unclaimed");
    }
    return entries;
}

std::string ModelBankName(uint8_t bank) {
    static const char* const kNames[3] = {"SPECIES", "SPECIES2", "SPECIES3"};
    if (bank > 2) throw std::invalid_argument("no model bank " + std::to_string(bank));
    return kNames[bank];
}

PqdContainer ModelBankContainer(uint8_t bank, bool large) {
    PqdContainer container;
    for (const ModelBankEntry& e : ModelBankLayout(bank)) {
        // A craft's model name, else "T" and the type (and "V" and the
        // planet's variant).
        char name[12];
        // The later assignments overwrite this one, so a craft's model name beats the planet form,
        // which beats the plain form (type 7 gives "T7").
        std::snprintf(name, sizeof name, "T%u", unsigned{e.objectType});
        if (e.objectType == PlanetObjectType) std::snprintf(name, sizeof name, "T%uV%u", unsigned{e.objectType}, unsigned{e.variant});
        const ObjectTypeRow& row = *GetBaseObjectType(e.objectType);
        if (row.craftType != NotCraft) std::snprintf(name, sizeof name, "%s", GetBaseCraftType(row.craftType)->modelName);
        if (e.kind == TypePolygonModel) {
            PqdAdd(container, "SHAP", name, DemoModelEntry(e.objectType, large));
        } else {
            PqdAdd(container, "BMAP", name, DemoBitmapSetEntry(e.objectType, e.variant, large));
        }
    }
    return container;
}

void DemoWriteModelBanks(DemoTree& tree) {
    for (const auto& root : {tree.install, tree.cd}) {
        for (const bool large : {false, true}) {
            for (uint8_t bank = 0; bank < 3; ++bank) {
                DemoWritePqd(tree, root / (large ? "RES640" : "RES320") / (ModelBankName(bank) + ".PQD"),
                             ModelBankContainer(bank, large), PqdForm::Directory,
                             "model bank " + std::to_string(bank) + (large ? ", 640x480" : ", 320x200"));
            }
        }
    }
}

}  // namespace tools
