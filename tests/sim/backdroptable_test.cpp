// The backdrop table: the random entries from the mission's seed, the
// placement of the backdrop groups (type 87's variants, faces from waypoint
// 0, full faces), the stored form and its checks.
#include <gtest/gtest.h>

#include <vector>

#include "game/sim/backdroptable.h"
#include "tests/sim/missiontest.h"
#include "tools/lib/demo_missions.h"

namespace {

class BackdropTableTest : public MissionTest {};

// The table a seed gives, worked out here from the raw random sequence:
// every cell's two coordinates first (each redrawn until its bits 1..3 are at
// most 8), then every entry's type.
TEST_F(BackdropTableTest, BuildsTheEntriesFromTheSeed) {
    for (const uint16_t seed : {uint16_t(37), uint16_t(0xFFFB), uint16_t(0x2357)}) {
        RandomState = seed;
        std::vector<uint16_t> draws;
        for (int i = 0; i < 400; ++i) draws.push_back(GetRandom());
        size_t next = 0;
        auto coordinate = [&] {
            while ((draws[next] & 0x0E) > 8) ++next;
            return draws[next++] & 0x0E;
        };
        BackdropTableRecord want;
        const uint16_t sizes[6] = {4, 4, 3, 3, 4, 4};
        std::copy(std::begin(sizes), std::end(sizes), want.sectionSizes);
        for (int e = 0; e < 22; ++e) {
            const int a = coordinate(), b = coordinate();
            want.cell[e] = uint8_t((b + 4) << 4 | (a + 4));
        }
        for (int e = 0; e < 22; ++e) {
            const uint16_t r = draws[next++];
            const int k = r & 0x1F;
            want.objectType[e] = uint8_t(k < 3 ? 117 : k <= 11 ? 117 + k / 3 : 125 + (r & 1));
        }
        RandomState = seed;
        BackdropTable.cell[40] = 9;  // left over from an earlier mission
        BuildBackdropTable();
        EXPECT_EQ(BackdropTable, want) << seed;
        // Exactly the draws counted above.
        RandomState = seed;
        for (size_t i = 0; i < next; ++i) GetRandom();
        const uint16_t after = RandomState;
        RandomState = seed;
        BuildBackdropTable();
        EXPECT_EQ(RandomState, after) << seed;
        for (int e = 0; e < 22; ++e) {
            for (const int nibble : {BackdropTable.cell[e] & 15, BackdropTable.cell[e] >> 4})
                EXPECT_TRUE(nibble == 4 || nibble == 6 || nibble == 8 || nibble == 10 || nibble == 12) << e;
        }
    }
}

TEST_F(BackdropTableTest, FacesOwnTheirSections) {
    BuildBackdropTable();
    const uint16_t first[6] = {0, 4, 8, 12, 16, 19};
    const uint16_t size[6] = {4, 4, 4, 4, 3, 3};
    for (uint16_t f = 0; f < 6; ++f) {
        EXPECT_EQ(BackdropFaceFirst(f), first[f]) << f;
        EXPECT_EQ(BackdropFaceSize(f), size[f]) << f;
    }
    EXPECT_EQ(BackdropFaceSize(6), 0);
}

// The demo mission's three type-87 groups (variants 2, 5 and 7 on faces 0, 1
// and 4): 114 and 115 with the bank entries of 87 + 2 and + 5, then 116; each
// takes the first entry of its face.
TEST_F(BackdropTableTest, PlanetGroupsBecomeTheFreeVariantTypes) {
    const tools::DemoMissionFile demo = tools::DemoMissionFiles()[0];
    ASSERT_EQ(Load(demo.mission), 1) << LastMissionError();
    const uint8_t planetEntry = GetBaseObjectType(87)->bankEntry;
    struct Want {
        uint8_t type;
        uint8_t variant;
        uint16_t entry;
        uint8_t cell;
    };
    const Want wants[] = {{114, 2, 0, 0x53}, {115, 5, 4, 0x26}, {116, 7, 16, 0x4A}};
    for (const Want& w : wants) {
        const ObjectTypeRow& row = *GetObjectType(w.type);
        EXPECT_EQ(row.bankEntry, planetEntry + w.variant) << int(w.type);
        EXPECT_EQ(row.colourTable, PlanetColourTables[w.variant]) << int(w.type);
        EXPECT_NE(row.flags & TypeNeeded, 0) << int(w.type);
        EXPECT_EQ(BackdropTable.objectType[w.entry], w.type) << int(w.type);
        EXPECT_EQ(BackdropTable.cell[w.entry], w.cell) << int(w.type);
    }
    EXPECT_TRUE(Validate(BackdropTable));
}

// Waypoint z picks the face (5 for anything above, as an unsigned value); a
// face whose section is full takes no more; a variant outside 0..7 keeps the
// type's own bank entry; other backdrop types place themselves.
TEST_F(BackdropTableTest, PlacementByWaypointWithFullFaces) {
    tools::QenMission m = FlyableMission(0);
    auto backdrop = [&](int8_t code, int8_t variant, int16_t x, int16_t y, int16_t z) {
        FlightGroup g = TestGroup("SKY", code, 1);
        g.statusCode = variant;
        tools::QenSetWaypoint(g, 0, x, y, z);
        m.groups.push_back(g);
    };
    backdrop(87, -1, 1, 1, 9);  // face 5, variant outside the tables
    backdrop(87, 3, -3, -2, -1);  // z 0xFFFF: face 5
    for (int i = 0; i < 5; ++i) backdrop(87, 6, int16_t(i), 0, 2);  // face 2 holds four
    ASSERT_EQ(Load(m), 1) << LastMissionError();
    const uint8_t planetEntry = GetBaseObjectType(87)->bankEntry;
    EXPECT_EQ(BackdropTable.objectType[19], 114);
    EXPECT_EQ(BackdropTable.cell[19], 0x11);
    EXPECT_EQ(GetObjectType(114)->bankEntry, GetBaseObjectType(114)->bankEntry);
    EXPECT_EQ(GetObjectType(114)->colourTable, nullptr);
    EXPECT_EQ(BackdropTable.objectType[20], 115);
    EXPECT_EQ(BackdropTable.cell[20], 0xED);  // x -3, y -2 as nibbles
    EXPECT_EQ(GetObjectType(115)->bankEntry, planetEntry + 3);
    for (uint16_t e = 8; e < 12; ++e) {
        EXPECT_EQ(BackdropTable.objectType[e], 116) << e;
        EXPECT_EQ(BackdropTable.cell[e], e - 8) << e;
    }
    // The fifth group of face 2 is dropped: face 3 keeps its drawn image.
    EXPECT_NE(BackdropTable.objectType[12], 116);
    EXPECT_GE(BackdropTable.objectType[12], 117);
    EXPECT_EQ(GetObjectType(116)->bankEntry, planetEntry + 6);
    EXPECT_TRUE(Validate(BackdropTable));
}

TEST_F(BackdropTableTest, StoredFormAndItsChecks) {
    RandomState = 99;
    BuildBackdropTable();
    std::vector<uint8_t> bytes(BackdropTableSize);
    ASSERT_TRUE(WriteRecord(BackdropTable, bytes.data(), bytes.size()));
    EXPECT_EQ(bytes[0], BackdropTable.cell[0]);
    EXPECT_EQ(bytes[64], BackdropTable.objectType[0]);
    EXPECT_EQ(bytes[128], 4);  // face 0's size
    EXPECT_EQ(bytes[132], 3);  // the third stored size is face 4's
    BackdropTableRecord back;
    ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back, BackdropTable);
    EXPECT_FALSE(ReadRecord(bytes.data(), bytes.size() - 1, back));
    EXPECT_FALSE(WriteRecord(BackdropTable, bytes.data(), bytes.size() - 1));

    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"sections past 64 entries", 139, 1},  // face 3's size 0x0104
        {"a type below 114", 64 + 5, 113},
        {"a type above 126", 64 + 21, 127},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = bytes;
        bad[c.at] = c.value;
        BackdropTableRecord untouched = back;
        EXPECT_FALSE(ReadRecord(bad.data(), bad.size(), untouched)) << c.name;
        EXPECT_EQ(untouched, back) << c.name;
    }
    // Entries past the sections are not looked at.
    std::vector<uint8_t> spare = bytes;
    spare[64 + 40] = 3;
    EXPECT_TRUE(ReadRecord(spare.data(), spare.size(), back));
}

}  // namespace
