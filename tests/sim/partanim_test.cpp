// Part animation, debris and space dust: sequences stepped to their end,
// turrets and sweeping parts, dying craft shedding pieces and sparks, the
// dust kept around the player.
#include <gtest/gtest.h>

#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/render/random.h"
#include "game/sim/explode.h"
#include "game/sim/partanim.h"
#include "tests/sim/combatscene.h"

namespace {

WorldVec V(int32_t x, int32_t y, int32_t z) { return {x, y, z}; }

// n box components side by side along x; kinds and flags per component.
tools::Model Row(std::initializer_list<std::pair<uint16_t, uint8_t>> parts) {
    // Each part becomes a box 80 units long in x, spaced 100 apart from x = -400, so eight parts
    // span -400 to 380. Every part has one level of detail, and only turrets get a pivot.
    tools::Model model;
    model.size = 2000;
    model.scaleShift = 1;
    int16_t x = -400;
    for (const auto& [kind, flags] : parts) {
        model.meshes.push_back(tools::BoxMesh({x, -100, -100}, {static_cast<int16_t>(x + 80), 100, 100}, kMeshFlatOriented, 1));
        tools::ModelPart part;
        part.kind = kind;
        part.damageFlags = flags;
        // meshes.size() - 1 is the box just pushed, so part n draws mesh n.
        part.lods = {{0x7FFFFFFF, model.meshes.size() - 1}};
        if (kind == kTurretPartKind) part.pivot = tools::ModelPivot{};
        model.parts.push_back(part);
        x = static_cast<int16_t>(x + 100);
    }
    return model;
}

// The draws made since the generator stood at `before`.
int DrawsSince(uint16_t before) {
    // Rewinds the generator to `before` and steps until it reaches its present value again,
    // leaving it there. The cap makes an unreachable state report 1000 instead of looping forever.
    // It assumes only GetRandom moved the state.
    const uint16_t now = RandomState;
    RandomState = before;
    int n = 0;
    while (RandomState != now && n < 1000) {
        GetRandom();
        ++n;
    }
    return n;
}

class PartAnimTest : public CombatScene {
protected:
    // One walk of the pass.
    static void Step() {
        // A non-zero timer makes the pass skip its animation step, as the pacing check shows, so
        // each Step clears it first.
        GeneralTimers[3] = 0;
        AnimateObjectParts();
    }
    static ObjectSlot& Explosion(uint16_t slot, uint8_t type, uint8_t cursor) {
        // The slot is reset entirely, then made a live class-13 object at the given cursor.
        ObjectSlot& e = ObjectTable[slot];
        e = ObjectSlot{};
        e.objectType = type;
        e.slotClass = 13;
        e.status = 5;
        e.animationCursor = cursor;
        return e;
    }
    // A craft of group g with model `model` at the origin.
    CraftState& ModelCraft(uint16_t slot, int8_t code, const tools::Model& model) {
        // The model is loaded as the shape of group 1's object type before the fighter is made.
        // Full component strength keeps every part intact, and AI state 3 lets turrets move.
        Group(1, code, 2);
        LoadShape(FlightGroupObjectType(1), model);
        CraftState& craft = Fighter(slot, 1, V(0, 0, 0));
        std::fill(std::begin(craft.componentStrength), std::end(craft.componentStrength), 255);
        craft.aiState = 3;
        return craft;
    }
    static uint16_t Count(uint16_t first, uint16_t limit) {
        // A slot in [first, limit) counts when its object type is non-zero.
        uint16_t n = 0;
        for (uint16_t s = first; s < limit; ++s) n += ObjectTable[s].objectType != 0 ? 1 : 0;
        return n;
    }
};

TEST_F(PartAnimTest, SequencesShowEachFrameOnceAndFreeTheirObject) {
    // The cursor-2 explosion advances one frame per step while the cursor-0 object stays at 0.
    // After twelve frames the thirteenth step frees the explosion.
    ObjectSlot& e = Explosion(96, 129, 2);
    ObjectSlot& idle = Explosion(97, 129, 0);
    StaticObject& s = Static(3, 0, 131, 0, 0, 0);
    s.animationCursor = 2;
    ObjectTable[3] = ObjectSlot{};  // the slot of the static's index stays free
    const uint16_t* seq = ObjectType[129].animation;
    for (int step = 1; step <= 12; ++step) {
        Step();
        ASSERT_EQ(e.objectType, 129) << step;
        // Matching AnimationFrame(129, step) each step shows every frame exactly once, none
        // skipped or repeated.
        EXPECT_EQ(seq[e.animationCursor], AnimationFrame(129, step)) << step;
        EXPECT_EQ(idle.animationCursor, 0) << "the idle loop";
    }
    Step();
    EXPECT_EQ(e.objectType, 0) << "freed on reaching the end";
    EXPECT_EQ(idle.objectType, 129) << "never ends";
    EXPECT_EQ(s.objectType, 0) << "the static's own sequence ended (frames 0..3)";
    // The timer paces the walk.
    Explosion(96, 131, 2);
    // With the timer at 5 the cursor stays at 2. After a cleared timer it moves to 3, and the pass
    // reloads the timer.
    GeneralTimers[3] = 5;
    AnimateObjectParts();
    EXPECT_EQ(ObjectTable[96].animationCursor, 2);
    Step();
    EXPECT_EQ(ObjectTable[96].animationCursor, 3);
    EXPECT_EQ(GeneralTimers[3], AnimationStepTicks);
}

TEST_F(PartAnimTest, WorkingStorageEdges) {
    struct Row {
        const char* what;
        uint8_t type;
        uint16_t cursor;
        uint16_t cursorAfter;
        bool freed;
    };
    const Row rows[] = {
        {"blast 133 holds its frame", 133, 0, 0, false},
        {"dust loops from entry 2", 110, 7, 2, false},
        {"136 loops from entry 12", 136, 23, 12, false},
        {"past the end counts as the end", 131, 9, 10, true},
        {"a byte cursor wraps", 131, 255, 0, false},
    };
    for (const Row& r : rows) {
        ObjectSlot& o = Explosion(100, r.type, 0);
        // Loading AnimationWork directly with a sequence, its length and a chosen cursor tests one
        // edge of StepAnimationSequence at a time.
        AnimationWork = {ObjectType[r.type].animation, AnimationLength(r.type), r.cursor, 13};
        StepAnimationSequence(100);
        // In the 255 row the cursor behaves as a byte: 255 + 1 becomes 0, which is not past the
        // end, so the object survives.
        EXPECT_EQ(AnimationWork.cursor, r.cursorAfter) << r.what;
        EXPECT_EQ(o.objectType == 0, r.freed) << r.what;
    }
    // A cleared AnimationWork has no sequence, so stepping leaves the object as it was.
    AnimationWork = {};
    Explosion(100, 131, 2);
    StepAnimationSequence(100);
    EXPECT_EQ(ObjectTable[100].objectType, 131) << "no sequence: nothing";
}

TEST_F(PartAnimTest, TurretsWithoutATargetSweepInStepsOfFour) {
    CraftState& craft = ModelCraft(4, 41, Row({{1, 0}, {kTurretPartKind, 0}}));
    CraftType[craft.craftType].mounts[0].component = 1;
    craft.totalLaserMounts = 1;
    // Mount 0 is tied to component 1, the turret. Its NoObject target leaves the turret with
    // nothing to aim at.
    craft.mounts[0] = WeaponMount{2, 0, 0, 0, NoObject};
    // Bit 0 of the turn holds the sweep direction: odd moves +4, even moves -4, wrapping as a
    // byte. So 0x81 goes to 0x85.
    craft.componentTurn[1] = 0x81;
    int flips = 0;
    for (int k = 0; k < 200; ++k) {
        const uint8_t before = craft.componentTurn[1];
        const uint16_t r = RandomState;
        Step();
        const uint8_t moved = static_cast<uint8_t>((before & 1) != 0 ? before + 4 : before - 4);
        const uint8_t after = craft.componentTurn[1];
        // Only bits above bit 0 are compared, because a direction flip in the same step changes
        // bit 0.
        ASSERT_EQ(after & 0xFE, moved & 0xFE) << k;
        ASSERT_EQ(DrawsSince(r), 1) << "one draw per turret per step";
        flips += (after & 1) != (before & 1) ? 1 : 0;
    }
    EXPECT_GT(flips, 0);
    // At 0x600 in 0x10000 per step, 200 steps expect about 4.7 flips.
    EXPECT_LT(flips, 30);  // about 0x600 / 0x10000 of the steps
    // Below AI state 3 the turret holds.
    craft.aiState = 2;
    const uint8_t held = craft.componentTurn[1];
    Step();
    EXPECT_EQ(craft.componentTurn[1], held);
}

TEST_F(PartAnimTest, TurretsAimThroughTheirZeroAndQuarterDirections) {
    CraftState& craft = ModelCraft(4, 41, Row({{1, 0}, {kTurretPartKind, 0}}));
    CraftType[craft.craftType].mounts[0].component = 1;
    craft.totalLaserMounts = 1;
    // Group 0's fighter in slot 0 is the target, moved in each case to a point 10000 away.
    Group(0, 1, 1);
    // The ship heads along +y: model y is rear, zero direction -y (ahead),
    // quarter +x (the side).
    struct Case {
        WorldVec at;
        uint8_t turn;
    };
    // A target ahead at +y needs turn 0x00, one at +x a quarter turn 0x40, behind 0x80 and at -x
    // 0xC0. EXPECT_NEAR allows one unit of rounding.
    for (const Case& c : {Case{V(0, 10000, 0), 0x00}, Case{V(10000, 0, 0), 0x40}, Case{V(0, -10000, 0), 0x80},
                          Case{V(-10000, 0, 0), 0xC0}}) {
        Fighter(0, 0, c.at);
        craft.mounts[0] = WeaponMount{2, 0, 0, 0, 0};
        Step();
        EXPECT_NEAR(craft.componentTurn[1], c.turn, 1) << c.at.x << "," << c.at.y;
    }
}

TEST_F(PartAnimTest, DyingSmallCraftShedTheirPiecesOnTheFirstStep) {
    // Component 0 has flags 0, and components 1 to 3 have flags 2. Here the three flag-2
    // components break off while component 0 stays at state 0.
    CraftState& craft = ModelCraft(4, 1, Row({{1, 0}, {2, 2}, {2, 2}, {3, 2}}));
    ObjectType[ObjectTable[4].objectType].radius = 500;
    craft.status = 3;
    craft.componentState[4] = 2;  // the burning sprite started
    Step();
    EXPECT_EQ(Count(80, 96), 3) << "every intact detachable component";
    for (uint16_t c = 1; c < 4; ++c) EXPECT_EQ(craft.componentState[c], 4);
    EXPECT_EQ(craft.componentState[4], 3) << "the burning sprite stepped once per kind-3 part";
    const ObjectSlot& piece = ObjectTable[80];
    EXPECT_EQ(piece.objectType, 89);
    EXPECT_EQ(piece.animationCursor, 2) << "component 1 shown";
    EXPECT_EQ(piece.debrisFlameIndex, 0) << "the same walk reached the piece and put its flame out";
    EXPECT_TRUE(piece.lifetime == 236 || piece.lifetime == 472);
    Step();
    // Shed components sit at state 4, so the second step finds nothing left to shed.
    EXPECT_EQ(Count(80, 96), 3) << "later steps shed nothing more";
    EXPECT_EQ(craft.componentState[0], 0);
}

TEST_F(PartAnimTest, DyingLargeCraftOnlySpark) {
    // Eight flag-2 components would be detachable, yet this craft sheds none. It fills 2 of the
    // sixteen slots from 96, one per four components.
    tools::Model model = Row({{1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}, {1, 2}});
    CraftState& craft = ModelCraft(4, 41, model);
    ObjectType[ObjectTable[4].objectType].radius = 3000;
    craft.status = 3;
    ComponentSparkThreshold = 0xFFFF;
    Step();
    EXPECT_EQ(Count(80, 96), 0) << "no debris";
    EXPECT_EQ(Count(96, 112), 2) << "sparks once per four components";
    for (uint16_t s = 96; s < 98; ++s) {
        const uint8_t kind = ObjectTable[s].objectType;
        EXPECT_TRUE(kind == 127 || kind == 128) << int(kind);
    }
}

// ------------------------------------------------------------------ debris and dust

TEST_F(PartAnimTest, DebrisBreaksOffDetachableComponents) {
    // A one-component model has nothing to break off, and its component stays at state 0.
    CraftState& one = ModelCraft(4, 1, Row({{2, 2}}));
    SpawnDebris(4, 0);
    EXPECT_EQ(Count(80, 96), 0) << "a one-component model sheds nothing";
    EXPECT_EQ(one.componentState[0], 0);

    // TearDown and SetUp rebuild the scene so the second craft starts from a clean table.
    TearDown();
    SetUp();
    CraftState& craft = ModelCraft(4, 1, Row({{1, 0}, {2, 2}, {2, 2}}));
    ObjectTable[4].pitch = 0x7F00;
    // One call sheds one piece: component 1 goes to state 4 and component 2 stays intact. The
    // piece in slot 80 takes the craft's position and the craft's type as owner type.
    SpawnDebris(4, 1);
    EXPECT_EQ(Count(80, 96), 1) << "single";
    EXPECT_EQ(craft.componentState[1], 4);
    EXPECT_EQ(craft.componentState[2], 0);
    EXPECT_LT(ObjectTable[80].pitch, 0x8000) << "brought back below straight down";
    EXPECT_EQ(ObjectTable[80].debrisFlameIndex, 2);
    EXPECT_TRUE(ObjectTable[80].lifetime == 236 || ObjectTable[80].lifetime == 472);
    EXPECT_EQ(ObjectTable[80].ownerType, ObjectTable[4].objectType);
    EXPECT_EQ(ObjectTable[80].position, ObjectTable[4].position);

    // A full class: the component stays.
    for (uint16_t s = 80; s < 96; ++s) ObjectTable[s].objectType = 89;
    SpawnDebris(4, 0);
    EXPECT_EQ(craft.componentState[2], 0);
}

TEST_F(PartAnimTest, WreckageContinuesTheFlight) {
    ModelCraft(4, 1, Row({{1, 0}}));
    ObjectTable[4].speed = 100;
    const uint16_t n = SpawnWreckage(4);
    ASSERT_NE(n, NoObject);
    const ObjectSlot& w = ObjectTable[n];
    EXPECT_TRUE(w.objectType == 133 || w.objectType == 134);
    EXPECT_EQ(w.slotClass, 13);
    // From speed 100 the wreck's speed must fall between 150 and 100 + 255 + 50 = 405. Its
    // lifetime must be a whole multiple of 236.
    EXPECT_GE(w.speed, 150);
    EXPECT_LE(w.speed, 100 + 255 + 50);
    EXPECT_EQ(w.animationCursor, 0);
    EXPECT_EQ(w.lifetime % 236, 0);
}

TEST_F(PartAnimTest, DustStaysNearThePlayerAndMovesAheadWhenLeftBehind) {
    Group(0, 1, 0);
    Fighter(0, 0, V(5000, 5000, 0));
    MakePlayer(0);
    // The player is at (5000, 5000, 0), and slots 112 to 119 hold dust 2000 away in x, except 113
    // at 2100.
    for (uint16_t s = 112; s < 120; ++s) {
        ObjectTable[s] = ObjectSlot{};
        ObjectTable[s].objectType = 110;
        ObjectTable[s].slotClass = 11;
        ObjectTable[s].position = V(5000 + 2000, 5000, 0);
    }
    ObjectTable[113].position = V(5000 + 2100, 5000, 0);
    // Each update examines only the slot at NextDustSlot and then advances it, cycling 112 to 119
    // and back to 112.
    EXPECT_EQ(NextDustSlot, 112);
    UpdateSpaceDust();
    EXPECT_EQ(ObjectTable[112].position, V(7000, 5000, 0)) << "2000 away stays";
    EXPECT_EQ(NextDustSlot, 113);
    // Slot 113 at 2100 is too far. It is placed again ahead of the player, within 2048 + 512, and
    // its cursor restarts at 2.
    UpdateSpaceDust();
    const ObjectSlot& moved = ObjectTable[113];
    EXPECT_EQ(moved.animationCursor, 2);
    EXPECT_GE(moved.position.y, 5000 + 2048 - 520) << "ahead of the player (heading +y)";
    EXPECT_LE(ApproxDistance(moved.position.x - 5000, moved.position.y - 5000, moved.position.z), 2048 + 512);
    for (uint16_t examined : {114, 115, 116, 117, 118, 119, 112}) {
        EXPECT_EQ(NextDustSlot, examined);
        UpdateSpaceDust();
    }
    PlayerRefs.slotIndex = 0xFF;
    // With slotIndex 0xFF, an unchanged generator shows the update returned before any draw.
    const uint16_t r = RandomState;
    UpdateSpaceDust();
    EXPECT_EQ(RandomState, r) << "no player: nothing";
}

}  // namespace
