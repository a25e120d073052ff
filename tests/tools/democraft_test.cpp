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
                // The muzzle: the turret mesh's vertex nearest the nose.
                const tools::ModelMesh& mesh = model.meshes[part.lods.at(0).mesh];
                const uint8_t muzzle = part.hardpoints[1].parameter;
                ASSERT_LT(muzzle, mesh.vertices.size()) << name;
                for (const tools::ModelPoint& v : mesh.vertices) EXPECT_LE(mesh.vertices[muzzle].y, v.y) << name;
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

// What the combat on components needs of the demo craft: capital ships
// with a part of every kind that wears, sweeps or breaks away (a carrier
// without the masts), sweeping
// parts that can turn, fighters that shed pieces when they blow up, and
// among the large craft (which spark at their kind-1 parts when dying) one
// with a single kind-1 part and one with none.
TEST(DemoModels, CapitalShipsCarryEveryComponentKindAndFightersShedPieces) {
    const std::set<uint16_t> wearing = {4, 5, 8, 10, 11, 12, 13, 21, 22, 23, 24, 25};
    const std::set<uint16_t> sweeping = {11, 12, 13, 23, 24, 25};
    std::set<size_t> kindOneCounts;
    bool carrierWithHangar = false;
    int fighters = 0;
    for (uint16_t t : ModelTypes()) {
        const ObjectTypeRow* row = GetBaseObjectType(t);
        if (row->craftType == NotCraft) continue;
        const tools::Model model = tools::DemoModel(t, false);
        const std::string name = "type " + std::to_string(t);
        size_t kindOne = 0;
        for (const tools::ModelPart& part : model.parts) kindOne += part.kind == 1;
        if (row->radius > 1400) kindOneCounts.insert(kindOne);
        if (row->slotClass == 0) {
            ++fighters;
            bool detachable = false;
            for (const tools::ModelPart& part : model.parts) detachable = detachable || (part.damageFlags & 0x02) != 0;
            EXPECT_TRUE(detachable) << name;
        }
        if (row->slotClass != 4) continue;
        std::set<uint16_t> kinds;
        for (const tools::ModelPart& part : model.parts) {
            kinds.insert(part.kind);
            if (sweeping.count(part.kind) != 0) {
                EXPECT_TRUE(part.pivot.has_value()) << name << " kind " << part.kind;
            }
            if (wearing.count(part.kind) != 0 && &part != &model.parts[0]) {
                EXPECT_NE(part.damageFlags & 0x02, 0) << name << " kind " << part.kind;
            }
        }
        for (uint16_t k : {2, 3, 4, 8, 10, 11, 21, 22}) EXPECT_EQ(kinds.count(k), 1u) << name << " kind " << k;
        EXPECT_EQ(kinds.count(5), size_t{GetBaseCraftType(row->craftType)->warheadKind[0] != 0}) << name;
        // The masts of their own kinds, but on a carrier's clear deck.
        const bool carrier = kinds.count(14) != 0;
        for (uint16_t k : {12, 13, 23, 24, 25}) EXPECT_EQ(kinds.count(k), carrier ? 0u : 1u) << name << " kind " << k;
        carrierWithHangar = carrierWithHangar || carrier;
    }
    EXPECT_GT(fighters, 5);
    EXPECT_TRUE(carrierWithHangar);
    EXPECT_EQ(kindOneCounts.count(0), 1u) << "a large craft without a kind-1 part";
    EXPECT_EQ(kindOneCounts.count(1), 1u) << "a large craft with exactly one";
}

}  // namespace
