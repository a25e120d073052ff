// The model bank writer: which entries each bank holds, of which kind, and
// where the demo data set keeps the banks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/sim/types.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/modelbank.h"
#include "tools/lib/pqd.h"

namespace {

TEST(ModelBanks, EveryClaimedEntryHoldsAShapeOfItsKind) {
    for (uint8_t bank = 0; bank < 3; ++bank) {
        for (bool large : {false, true}) {
            SCOPED_TRACE(std::to_string(bank) + (large ? " large" : " small"));
            const std::vector<tools::ModelBankEntry> layout = tools::ModelBankLayout(bank);
            const tools::PqdContainer container = tools::ModelBankContainer(bank, large);
            ASSERT_EQ(container.resources.size(), layout.size());
            // Every row that names this bank finds its entry, of its kind.
            for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
                const ObjectTypeRow& row = *GetBaseObjectType(t);
                if ((row.useByte & UseModelBank) == 0 || row.modelBank != bank) continue;
                ASSERT_LT(row.bankEntry, layout.size()) << t;
                EXPECT_EQ(layout[row.bankEntry].objectType, t);
                const std::vector<uint8_t>& data = container.resources[row.bankEntry].data;
                if ((row.flags & TypePolygonModel) != 0) {
                    EXPECT_EQ(container.resources[row.bankEntry].type, "SHAP") << t;
                    ASSERT_GE(data.size(), 2u + 34u) << t;
                    // The size word gives the radius back (scaled by the
                    // shape's scale shift).
                    EXPECT_EQ((tools::GetU16(&data[2 + 2 + 10]) >> 1) << data[2 + 2 + 30], row.radius) << t;
                } else {
                    EXPECT_EQ(container.resources[row.bankEntry].type, "BMAP") << t;
                    ASSERT_GE(data.size(), 8u) << t;
                    // a is the entry's size; the palette indexes follow it.
                    EXPECT_EQ(tools::GetU32(&data[0]), data.size()) << t;
                    EXPECT_GT(tools::GetU32(&data[4]), 0u) << t;
                }
            }
        }
    }
    // The planet's colour variants follow its own entry.
    const ObjectTypeRow& planet = *GetBaseObjectType(PlanetObjectType);
    const auto frames = tools::ModelBankLayout(planet.modelBank);
    for (uint8_t v = 0; v < PlanetColourVariants; ++v) {
        EXPECT_EQ(frames[planet.bankEntry + v].objectType, PlanetObjectType);
        EXPECT_EQ(frames[planet.bankEntry + v].variant, v);
    }
}

TEST(ModelBanks, LieUnderBothResolutionsOfBothDataDirectories) {
    ScratchDir dir;
    tools::DemoTree tree = tools::DemoTreeCreate(dir.path);
    tools::DemoWriteModelBanks(tree);
    EXPECT_EQ(tree.written.size(), 12u);
    for (const auto& root : {tree.install, tree.cd}) {
        for (const char* folder : {"RES320", "RES640"}) {
            for (const char* name : {"SPECIES.PQD", "SPECIES2.PQD", "SPECIES3.PQD"}) {
                tools::PqdContainer read;
                std::string error;
                EXPECT_TRUE(tools::PqdReadFile(root / folder / name, tools::PqdForm::Directory, read, error))
                    << folder << "/" << name << ": " << error;
            }
        }
    }
}

}  // namespace
