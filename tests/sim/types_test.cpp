// The ObjectType and CraftType tables: the rows the flight relies on, the
// consistency the model loader and the demo data builder rely on, the
// animation sequences, and the per-flight copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "game/sim/types.h"
#include "tests/support/programstate.h"

namespace {

// Checks the built-in object and craft type tables against fixed expectations: a few pinned craft
// rows, the slot class, category and kind bits of every object type span, the object-to-craft
// column, the model bank entries, the craft weapon groups and names, and the animation sequences.
// The sequence helpers read a type's animation array up to its closing entry, and build expected
// arrays from AnimationFrame codes, so whole sequences compare as vectors. The last test writes
// into the per-flight rows from GetObjectType and GetCraftType and checks that ResetTypeTables
// makes every row equal to its base row again.
class CraftTypeTable : public ProgramStateTest {};

// Pins craft row 0, whose laser group spans mounts 0 to 3 and whose warhead group spans mounts 4
// to 5 with three warheads each, and the block of rows 59 to 68, which share kill points and hull
// strengths and have a top speed of 0.
TEST_F(CraftTypeTable, TellingRows) {
    const CraftTypeRow& c0 = *GetBaseCraftType(0);
    EXPECT_EQ(c0.killPoints, 15);
    EXPECT_EQ(c0.shieldStrength, 2500);
    EXPECT_EQ(c0.hullStrengthA, 2100);
    EXPECT_EQ(c0.hullStrengthB, 700);
    EXPECT_EQ(c0.maxSpeed, 225);
    EXPECT_EQ(c0.laserKind[0], 137);
    EXPECT_EQ(c0.firstLaserMount[0], 0);
    EXPECT_EQ(c0.lastLaserMount[0], 3);
    EXPECT_EQ(c0.warheadKind[0], 143);
    EXPECT_EQ(c0.firstWarheadMount[0], 4);
    EXPECT_EQ(c0.lastWarheadMount[0], 5);
    EXPECT_EQ(c0.warheadsPerMount[0], 3);
    for (uint16_t c = 59; c <= 68; ++c) {
        const CraftTypeRow& p = *GetBaseCraftType(c);
        EXPECT_EQ(p.killPoints, 130) << c;
        EXPECT_EQ(p.hullStrengthA, 10000) << c;
        EXPECT_EQ(p.hullStrengthB, 6000) << c;
        EXPECT_EQ(p.maxSpeed, 0) << c;
    }
    // Craft type 11 has the only second warhead group.
    for (uint16_t c = 0; c < CraftTypeCount; ++c) EXPECT_EQ(GetBaseCraftType(c)->warheadKind[1] != 0, c == 11) << c;
    // The kind of that second group is pinned as well, not only that it is non-zero.
    EXPECT_EQ(GetBaseCraftType(11)->warheadKind[1], 149);
}

class ObjectTypeTable : public ProgramStateTest {};

// Each Range is an inclusive span of object types whose rows must all have its slot class,
// category and kind bits. Spans are not listed in numeric order: 26–41 and 55–59 are class 3 while
// 42–54 between them is class 4, and 70–74 and 80–84 enclose 75–79.
TEST_F(ObjectTypeTable, RowsFollowTheRangesOfTheDesign) {
    // -1 lies outside the 0 to 255 a uint8_t kind byte can hold, so it can mark a span whose rows
    // differ in kind bits and skip that check.
    constexpr int kAnyKind = -1;
    struct Range {
        int first, last, slotClass, category, kindBits;
    };
    const Range ranges[] = {
        {0, 0, 0, 0, 0},           {1, 16, 0, 0, 0x43},     {17, 23, 1, 0, 0x43},       {24, 25, 2, 0, 0x43},
        {26, 41, 3, 0, 0x43},      {55, 59, 3, 0, 0x43},    {42, 54, 4, 0, 0x43},       {60, 69, 5, 0, 0x43},
        {70, 74, 9, 2, 0x83},      {80, 84, 9, 2, 0x83},    {75, 79, 8, 1, 0x83},       {85, 85, 11, 3, kAnyKind},
        {90, 97, 11, 3, kAnyKind}, {86, 86, 10, 3, 0x80},   {87, 87, 12, 3, 0x20},      {88, 88, 14, 3, 0x40},
        {89, 89, 11, 3, 0x40},     {98, 99, 14, 6, 0x43},   {100, 109, 10, 3, 0x80},    {110, 113, 11, 3, 0x80},
        {114, 126, 12, 4, 0x20},   {127, 136, 13, 5, 0x40}, {137, 160, 7, 1, kAnyKind},
    };
    for (const Range& r : ranges) {
        for (int t = r.first; t <= r.last; ++t) {
            const ObjectTypeRow& row = *GetBaseObjectType(static_cast<uint16_t>(t));
            EXPECT_EQ(row.slotClass, r.slotClass) << t;
            EXPECT_EQ(row.category, r.category) << t;
            if (r.kindBits != kAnyKind) {
                EXPECT_EQ(row.kindBits, r.kindBits) << t;
            }
        }
    }
    // Types 137 to 160 are spared the kind check above, but each of their kind bytes must still be
    // one of three values.
    for (int t = 137; t <= 160; ++t) {
        const uint8_t k = GetBaseObjectType(static_cast<uint16_t>(t))->kindBits;
        EXPECT_TRUE(k == 0x00 || k == 0x40 || k == 0x43) << t;
    }
    // A useByte of 0 marks an unused type. The loop checks both directions, so a listed type that
    // gains a use byte fails, and so does an unlisted type whose use byte is 0.
    const std::set<int> notInUse = {0,  10, 11, 31, 36, 39, 54,  72,  73,  74,  78,  79,  85,  90,  91,
                                    92, 93, 94, 95, 96, 97, 106, 107, 108, 109, 155, 156, 157, 158, 159, 160};
    for (int t = 0; t < ObjectTypeCount; ++t)
        EXPECT_EQ(GetBaseObjectType(static_cast<uint16_t>(t))->useByte == 0, notInUse.count(t) != 0) << t;
}

TEST_F(ObjectTypeTable, CraftTypeColumn) {
    for (int t = 0; t < ObjectTypeCount; ++t) {
        const uint8_t c = GetBaseObjectType(static_cast<uint16_t>(t))->craftType;
        // Object types 1 to 69, less the unused 31, 36 and 39, are craft and map to craft type t −
        // 1; for example object type 5 maps to craft type 4. Every other row must hold NotCraft.
        const bool craft = t >= 1 && t <= 69 && t != 31 && t != 36 && t != 39;
        EXPECT_EQ(c, craft ? t - 1 : NotCraft) << t;
    }
}

TEST_F(ObjectTypeTable, BankEntriesAreDistinctDenseAndOfOneKindPerBank) {
    // Maps a (bank, entry) pair to the object type that claimed it. This catches two types sharing
    // an entry, and it supplies the per-bank counts for the density check below.
    std::map<std::pair<int, int>, int> owner;
    for (int t = 0; t < ObjectTypeCount; ++t) {
        const ObjectTypeRow& row = *GetBaseObjectType(static_cast<uint16_t>(t));
        // Only rows with UseModelBank take a bank entry, and such a row must also carry UseInUse.
        if ((row.useByte & UseModelBank) == 0) continue;
        EXPECT_NE(row.useByte & UseInUse, 0) << t;
        const bool model = (row.flags & TypePolygonModel) != 0;
        const bool frames = (row.flags & TypeBitmapFrames) != 0;
        EXPECT_NE(model, frames) << t << ": a bank entry is either a model or a set of frames";
        // Bitmap frames go with the BankFrames bank and with no other. Banks run 0 to 2, the same
        // three the density loop walks.
        EXPECT_EQ(frames, row.modelBank == BankFrames) << t;
        EXPECT_LE(row.modelBank, 2) << t;
        // Type 87's colour variants take its entry and the seven after it.
        const int entries = t == 87 ? 8 : 1;
        for (int e = 0; e < entries; ++e) {
            const auto key = std::make_pair(int{row.modelBank}, row.bankEntry + e);
            EXPECT_EQ(owner.count(key), 0u) << t << " shares bank entry " << key.second << " with " << owner[key];
            owner[key] = t;
        }
    }
    // Dense means a bank holding n entries holds exactly entries 0 to n − 1. With three entries,
    // keys 0, 1 and 2 must all be present, so a gap or an entry past the count fails.
    for (int bank = 0; bank < 3; ++bank) {
        int count = 0;
        for (const auto& entry : owner) count += entry.first.first == bank;
        for (int e = 0; e < count; ++e) EXPECT_EQ(owner.count({bank, e}), 1u) << "bank " << bank << " entry " << e;
    }
    // Always loaded: explosions, dust, the model warhead and the training gates.
    for (int t : {98, 110, 127, 136, 150})
        EXPECT_NE(GetBaseObjectType(static_cast<uint16_t>(t))->flags & TypeAlwaysLoaded, 0) << t;
    EXPECT_NE(GetBaseObjectType(98)->flags & TypeTrainingOnly, 0);
}

// For each group present, the laser kind must be a type in 137–142 or 145–147 and the warhead kind
// one of the listed types. Each group's first and last mount must span exactly its mount count, so
// mounts 4 to 5 give a count of 2, and all groups together may use at most the 16 mounts. In the
// base table every mount's muzzle vertex must be 0xFF.
TEST_F(CraftTypeTable, WeaponGroupsFitTheSixteenMounts) {
    for (uint16_t c = 0; c < CraftTypeCount; ++c) {
        const CraftTypeRow& row = *GetBaseCraftType(c);
        SCOPED_TRACE(testing::Message() << "craft type " << c << " " << row.shortName);
        int mounts = 0;
        for (int g = 0; g < 2; ++g) {
            if (row.laserKind[g] != 0) {
                EXPECT_TRUE((row.laserKind[g] >= 137 && row.laserKind[g] <= 142) ||
                            (row.laserKind[g] >= 145 && row.laserKind[g] <= 147));
                EXPECT_EQ(row.lastLaserMount[g] - row.firstLaserMount[g] + 1, row.laserMountCount[g]);
                mounts += row.laserMountCount[g];
            }
            if (row.warheadKind[g] != 0) {
                const std::set<int> warheads = {143, 144, 148, 149, 150, 151, 152, 153, 154};
                EXPECT_EQ(warheads.count(row.warheadKind[g]), 1u);
                EXPECT_EQ(row.lastWarheadMount[g] - row.firstWarheadMount[g] + 1, row.warheadMountCount[g]);
                EXPECT_GE(row.warheadsPerMount[g], 1);
                mounts += row.warheadMountCount[g];
            }
        }
        EXPECT_LE(mounts, 16);
        for (int m = 0; m < 16; ++m) EXPECT_EQ(row.mounts[m].muzzleVertex, 0xFF);
    }
}

// Covers only the object types that map to a craft. The short name must be non-empty and end
// inside its array.
TEST_F(CraftTypeTable, CraftInUseHaveNamesForMessagesAndFiles) {
    for (int t = 1; t <= 69; ++t) {
        const ObjectTypeRow& object = *GetBaseObjectType(static_cast<uint16_t>(t));
        if (object.craftType == NotCraft) continue;
        const CraftTypeRow& row = *GetBaseCraftType(object.craftType);
        SCOPED_TRACE(testing::Message() << "object type " << t);
        EXPECT_GT(std::strlen(row.shortName), 0u);
        EXPECT_LT(std::strlen(row.shortName), sizeof row.shortName);
        // strnlen stops at the array size, so a model name that fills the array without a
        // terminator is still measured and limited to 8 upper-case letters or digits.
        const size_t n = strnlen(row.modelName, sizeof row.modelName);
        EXPECT_GT(n, 0u);
        EXPECT_LE(n, 8u);  // a DOS base name
        for (size_t i = 0; i < n; ++i)
            EXPECT_TRUE((row.modelName[i] >= 'A' && row.modelName[i] <= 'Z') ||
                        (row.modelName[i] >= '0' && row.modelName[i] <= '9'));
        // A craft has the shield flag exactly when it has a non-zero shield strength.
        EXPECT_EQ(row.shieldFlag != 0, row.shieldStrength != 0);
    }
}

// The entries of a sequence up to and including its closing entry.
std::vector<uint16_t> SequenceOf(uint16_t type) {
    std::vector<uint16_t> entries;
    // A type with no animation yields an empty vector, which the loop over all types below relies
    // on.
    const uint16_t* p = GetBaseObjectType(type)->animation;
    if (p == nullptr) return entries;
    // At most 256 entries are read. The walk ends at AnimationEnd or at any entry from 0xFF00 to
    // 0xFFFC, and that closing entry is kept. When the first entry is AnimationNothing, the entry
    // at index 1 is never taken as the close, so an idle prefix whose second entry lies in the
    // closing range does not end the read.
    for (size_t k = 0; k < 256; ++k) {
        entries.push_back(p[k]);
        const bool idlePrefix = k == 1 && p[0] == AnimationNothing;
        if (!idlePrefix && (p[k] == AnimationEnd || (p[k] >= 0xFF00 && p[k] <= 0xFFFC))) break;
    }
    return entries;
}

// Builds frame codes from first to last inclusive, each repeated `repeat` times; for example
// Frames(136, 0, 5, 2) gives frames 0, 0, 1, 1 and so on up to 5, 5, twelve entries in all.
std::vector<uint16_t> Frames(uint16_t type, uint16_t first, uint16_t last, int repeat = 1) {
    std::vector<uint16_t> v;
    for (uint16_t f = first; f <= last; ++f)
        for (int k = 0; k < repeat; ++k) v.push_back(AnimationFrame(type, f));
    return v;
}

// Concatenates the parts in order, so one expected sequence can be assembled from a prefix, frame
// runs and a closing entry.
std::vector<uint16_t> Join(std::vector<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

TEST_F(ObjectTypeTable, AnimationSequences) {
    const std::vector<uint16_t> idle = {0xFFFE, 0xFF00};
    const std::vector<uint16_t> end = {0xFFFF};
    // Type 127 shows frame 6 twice: frames 0 to 6, then frames 6 to 8, ten frame entries between
    // the idle prefix and the end entry.
    EXPECT_EQ(SequenceOf(127), Join({idle, Frames(127, 0, 6), Frames(127, 6, 8), end}));
    EXPECT_EQ(SequenceOf(128), Join({idle, Frames(128, 0, 9), end}));
    EXPECT_EQ(SequenceOf(129), Join({idle, Frames(129, 0, 12), end}));
    EXPECT_EQ(SequenceOf(130), Join({idle, Frames(130, 0, 11), end}));
    EXPECT_EQ(SequenceOf(131), Join({idle, Frames(131, 0, 3), end}));
    EXPECT_EQ(SequenceOf(132), Join({idle, Frames(132, 0, 4), end}));
    // Types 133 and 134 have no idle prefix: a single frame, closed by 0xFF00.
    EXPECT_EQ(SequenceOf(133), (std::vector<uint16_t>{AnimationFrame(133, 0), 0xFF00}));
    EXPECT_EQ(SequenceOf(134), (std::vector<uint16_t>{AnimationFrame(134, 0), 0xFF00}));
    // Type 136 begins with type 135's ten frames, then its own six frames each shown twice, closed
    // by 0xFF0C. Two idle entries plus ten frames put AnimationFrame(136, 0) at index 12, which
    // the next check pins.
    EXPECT_EQ(SequenceOf(136), Join({idle, Frames(135, 0, 9), Frames(136, 0, 5, 2), {0xFF0C}}));
    EXPECT_EQ(SequenceOf(136)[12], AnimationFrame(136, 0));
    // Types 110 to 113 close with 0xFF02 and not with the end entry.
    EXPECT_EQ(SequenceOf(110), Join({idle, Frames(110, 0, 5), {0xFF02}}));
    EXPECT_EQ(SequenceOf(111), Join({idle, Frames(111, 0, 7), {0xFF02}}));
    EXPECT_EQ(SequenceOf(112), Join({idle, Frames(112, 0, 7), {0xFF02}}));
    EXPECT_EQ(SequenceOf(113), Join({idle, Frames(113, 0, 5), {0xFF02}}));
    // The beacon light, a static object of bitmap frames, blinks from its
    // first frame.
    EXPECT_EQ(SequenceOf(82), Join({Frames(82, 0, 3), {0xFF00}}));
    // The set lists every type that has a sequence, and all other types must have a null animation
    // pointer; type 135 is not in it, although type 136's sequence uses its frames.
    const std::set<int> animated = {82, 110, 111, 112, 113, 127, 128, 129, 130, 131, 132, 133, 134, 136};
    for (int t = 0; t < ObjectTypeCount; ++t)
        EXPECT_EQ(GetBaseObjectType(static_cast<uint16_t>(t))->animation != nullptr, animated.count(t) != 0) << t;
    // A frame code is bit 15 plus the type shifted left by 7 plus the frame number: for type 136,
    // frame 5 gives 0x8000 | 0x4400 | 5 = 0xC405.
    EXPECT_EQ(AnimationFrame(136, 5), 0x8000 | 136 << 7 | 5);
}

class TypeTables : public ProgramStateTest {};

TEST_F(TypeTables, PerFlightCopiesAreRebuiltFromTheBaseRows) {
    // Both the per-flight and the base accessors return null past the tables, so object types run
    // 0 to 160 and craft types run 0 to 68.
    EXPECT_EQ(GetObjectType(161), nullptr);
    EXPECT_EQ(GetObjectType(0xFFFF), nullptr);
    EXPECT_EQ(GetCraftType(69), nullptr);
    EXPECT_EQ(GetCraftType(0xFF), nullptr);
    EXPECT_EQ(GetBaseObjectType(161), nullptr);
    EXPECT_EQ(GetBaseCraftType(69), nullptr);
    ASSERT_NE(GetObjectType(160), nullptr);
    ASSERT_NE(GetCraftType(68), nullptr);

    // The model loader and the backdrop placement change the copies.
    GetObjectType(1)->radius = 999;
    GetObjectType(1)->shapeHandle = 42;
    GetObjectType(114)->bankEntry = 3;
    GetObjectType(5)->flags |= TypeNeeded;
    GetCraftType(0)->displayName = "text";
    GetCraftType(0)->laserKind[1] = 139;
    // The base row keeps its old radius after the write, so the per-flight rows are held apart
    // from the base rows.
    EXPECT_NE(GetBaseObjectType(1)->radius, 999);
    // The reset must restore every field written above, including flags, names and weapon groups,
    // because the rows are compared whole with operator==.
    ResetTypeTables();
    for (uint16_t t = 0; t < ObjectTypeCount; ++t) EXPECT_TRUE(*GetObjectType(t) == *GetBaseObjectType(t)) << t;
    for (uint16_t c = 0; c < CraftTypeCount; ++c) EXPECT_TRUE(*GetCraftType(c) == *GetBaseCraftType(c)) << c;
}

}  // namespace
