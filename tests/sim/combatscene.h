// Hand-built combat scenes: the AI scenes' groups and craft, a memory
// manager for model shapes from the model writer, fighters armed as the
// arrivals arm them, shots placed in flight and a look at the messages
// shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/render/shape.h"
#include "game/sim/collide.h"
#include "game/sim/damage.h"
#include "game/sim/weapons.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "pc/machine.h"
#include "tests/sim/aiscene.h"
#include "tools/lib/model.h"

class CombatScene : public AiScene {
protected:
    void SetUp() override {
        pc::MachineConfig config;
        config.echoStdout = false;
        machine = std::make_unique<pc::Machine>(config);
        AiScene::SetUp();
        ASSERT_EQ(XMemStartup(&pools, 4096, 8192, 0x80000, 1), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
        FrameTicks = 8;
        FrameRate = 29;
    }
    void TearDown() override {
        XMemShutdown();
        XMemRelease(&pools);
        AiScene::TearDown();
        machine.reset();
    }

    // The writer's shape given to object type `type` in a handle of its own.
    void LoadShape(uint16_t type, const tools::Model& model) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::ModelEncode(model, bytes, error)) << error;
        const XHandle h = XMemHdlAllocCopy(bytes.data(), static_cast<int32_t>(bytes.size()), XMEM_TYPE_ANY);
        ASSERT_NE(h, 0);
        ObjectType[type].shapeHandle = h;
    }

    // A craft as Craft() places it, flying level along +y (heading 0) at
    // `speed`, its orientation built, with shields and hull of the given
    // strength.
    static CraftState& Fighter(uint16_t slot, uint16_t g, WorldVec position, uint16_t speed = 0) {
        CraftState& craft = Craft(slot, g, position);
        ObjectSlot& object = ObjectTable[slot];
        object.previous = position;
        object.speed = speed;
        object.heading = 0;
        object.pitch = 0x4000;
        object.forwardStale = 1;
        object.orientStale = 1;
        RefreshSlotOrientation(object);
        craft.status = 0;
        craft.bumpPartner = NoObject;
        craft.carriedObject = NoObject;
        return craft;
    }

    // Arms laser group 0 of a craft with `mounts` mounts of bolt `type`
    // (mounts 0.. of its craft type), each at `charge`.
    static void ArmLasers(uint16_t slot, uint8_t type, uint8_t mounts, uint8_t charge = 0x7F) {
        CraftState& craft = CraftStates[slot];
        CraftTypeRow& row = CraftType[craft.craftType];
        row.laserKind[0] = type;
        row.firstLaserMount[0] = 0;
        row.lastLaserMount[0] = static_cast<uint8_t>(mounts - 1);
        row.laserMountCount[0] = mounts;
        craft.laserKind[0] = type;
        craft.laserGroupCount = 1;
        craft.totalLaserMounts = mounts;
        craft.currentMount[0] = 0;
        for (uint8_t m = 0; m < mounts; ++m) {
            craft.mounts[m] = WeaponMount{type, charge, 0, 0, NoObject};
            row.mounts[m] = CraftTypeMount{static_cast<int16_t>(-60 + 40 * m), 0, 80, 0xFF, 0};
        }
    }

    // A shot of `type` fired by `owner`, in projectile slot `slot`, moving
    // from `previous` to `position` this frame.
    static ObjectSlot& Shot(uint16_t slot, uint8_t type, uint16_t owner, WorldVec previous, WorldVec position,
                            uint16_t target = NoObject) {
        ObjectSlot& shot = ObjectTable[slot];
        shot = ObjectSlot{};
        shot.objectType = type;
        shot.slotClass = IsPlayerSlot(owner) ? 6 : 7;
        shot.status = 1;
        shot.ownerSlot = owner;
        shot.iff = owner < ObjectSlotCount ? ObjectTable[owner].iff : 0;
        shot.previous = previous;
        shot.position = position;
        shot.impactValue = GetWeaponRow(type) != nullptr ? GetWeaponRow(type)->impact : 0;
        ProjectileInfos[slot - ProjectileSlotFirst] = ProjectileInfo{0, NoObject, target, 0};
        return shot;
    }

    // Whether message n is on the line or waiting.
    static bool Shown(uint16_t n) {
        for (uint16_t k = 0; k <= MessagesWaiting && k < kMessageQueueSize; ++k)
            if (MessageQueue[k].number == n) return true;
        return false;
    }

    // Whether a report about a craft (messages 95 and 96) with text n was
    // shown last.
    static bool Reported(uint16_t n) {
        return (Shown(95) || Shown(96)) && (MessageParams[2] == n || MessageParams[3] == n);
    }

    std::unique_ptr<pc::Machine> machine;
    XMemPools pools{};
};
