// The demo models: every model object type has one that the writer accepts
// and the validator passes, in both bank sets, with the parts the flight
// looks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/render/shape.h"
#include "game/sim/types.h"
#include "tools/lib/demo_craft.h"
#include "tools/lib/model.h"

namespace {

std::vector<uint16_t> ModelTypes() {
    std::vector<uint16_t> types;
    for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
        const ObjectTypeRow* row = GetBaseObjectType(t);
        if ((row->useByte & UseModelBank) != 0 && (row->flags & TypePolygonModel) != 0) types.push_back(t);
    }
    return types;
}

TEST(DemoModels, EveryModelTypeEncodesAndValidatesInBothSets) {
    const std::vector<uint16_t> types = ModelTypes();
    ASSERT_GT(types.size(), 70u);
    for (uint16_t t : types) {
        for (bool large : {false, true}) {
            const tools::Model model = tools::DemoModel(t, large);
            std::vector<uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(tools::ModelEncode(model, bytes, error)) << "type " << t << ": " << error;
            const ShapeCheck check = ValidateShape(bytes.data(), bytes.size());
            EXPECT_TRUE(check.ok) << "type " << t << ": " << check.reason;
            // The loader takes the radius back from the size word.
            const int32_t radius = (ShapeU16(&bytes[2 + 10]) >> 1) << bytes[2 + 30];
            EXPECT_EQ(radius, GetBaseObjectType(t)->radius) << "type " << t;
            // Craft keep the component arrays of their craft state.
            if (GetBaseObjectType(t)->craftType != NotCraft) {
                EXPECT_LT(model.parts.size(), 40u) << "type " << t;
                const ShapeCheck craftCheck = ValidateCraftShape(bytes.data(), bytes.size());
                EXPECT_TRUE(craftCheck.ok) << "type " << t << ": " << craftCheck.reason;
            }
        }
    }
}

TEST(DemoModels, TheLargeSetReachesTwiceAsFar) {
    const tools::Model small = tools::DemoModel(1, false);
    const tools::Model large = tools::DemoModel(1, true);
    ASSERT_EQ(small.parts.size(), large.parts.size());
    EXPECT_EQ(large.parts[0].lods[0].maxDepth, 2 * small.parts[0].lods[0].maxDepth);
    EXPECT_EQ(large.meshes.size(), small.meshes.size());
}

// What each family brings: turrets of kind 21 with pivots after the hull for
// every turret mount, engines that carry the burning sprite on all that
// move, levels of detail, markings, the viewpoint of craft with a cockpit
// view.
TEST(DemoModels, CraftHaveTheirTurretsEnginesLevelsAndMarkings) {
    int turretCraft = 0;
    for (uint16_t t : ModelTypes()) {
        const ObjectTypeRow* row = GetBaseObjectType(t);
        if (row->craftType == NotCraft) continue;
        const CraftTypeRow* craft = GetBaseCraftType(row->craftType);
        const tools::Model model = tools::DemoModel(t, false);
        const std::string name = "type " + std::to_string(t);
        if (craft->laserKind[0] != 0 && craft->laserFireKind[0] == 2) {
            ++turretCraft;
            for (int k = 0; k < craft->laserMountCount[0]; ++k) {
                const tools::ModelPart& part = model.parts.at(size_t(1 + k));
                EXPECT_EQ(part.kind, kTurretPartKind) << name << " mount " << k;
                EXPECT_TRUE(part.pivot.has_value()) << name;
                ASSERT_EQ(part.hardpoints.size(), 2u) << name;
                EXPECT_EQ(part.hardpoints[0].code, uint8_t(craft->laserKind[0] + 120)) << name;
                EXPECT_EQ(part.hardpoints[1].parameter, 0xFF) << name;
                EXPECT_EQ(craft->mounts[craft->firstLaserMount[0] + k].component, 1 + k) << name;
            }
        }
        bool engine = false;
        bool marked = false;
        bool levels = false;
        for (const tools::ModelPart& part : model.parts) {
            engine = engine || part.kind == 3;
            levels = levels || part.lods.size() > 1;
            for (const tools::ModelLod& lod : part.lods)
                for (const tools::ModelFace& f : model.meshes[lod.mesh].faces) marked = marked || f.marking.has_value();
        }
        EXPECT_TRUE(engine || craft->maxSpeed == 0) << name;  // platforms and cargo have none
        EXPECT_TRUE(marked) << name;
        EXPECT_TRUE(levels) << name;
        bool viewpoint = false;
        for (const tools::ModelHardpoint& h : model.parts[0].hardpoints) viewpoint = viewpoint || h.code == 31;
        EXPECT_EQ(viewpoint, craft->viewpointForward != 0 || craft->viewpointUp != 0) << name;
    }
    EXPECT_GT(turretCraft, 10);
}

}  // namespace
