// The hardpoint scan of craft models: radii and extents from the header,
// special points, weapon kinds and mounts, and models that end early.
#include <gtest/gtest.h>

#include <vector>

#include "game/flight/resources.h"
#include "game/sim/types.h"
#include "tools/lib/lebytes.h"

namespace {

struct Point {
    uint8_t code;
    int16_t x, y, z;
    uint8_t parameter = 0;
};

struct Component {
    uint16_t kind;
    std::vector<Point> points;
};

// A model as its handle holds it: 2 bytes, the 32-byte header, r = 1
// ordering root, the component records, then their hardpoint lists.
struct ModelBuilder {
    uint16_t extents[3] = {200, 200, 200};  // words at +4, +6, +8
    uint16_t sizeWord = 300;
    int8_t scale = 0;
    int16_t dockingWord = 0;
    int16_t secondDockingWord = 0;
    std::vector<Component> components;

    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> m(2 + 32 + 6 + 64 * components.size(), 0);
        auto set16 = [&](size_t at, uint16_t v) {
            m[at] = uint8_t(v);
            m[at + 1] = uint8_t(v >> 8);
        };
        set16(2 + 4, extents[0]);
        set16(2 + 6, extents[1]);
        set16(2 + 8, extents[2]);
        set16(2 + 10, sizeWord);
        set16(2 + 20, uint16_t(dockingWord));
        set16(2 + 26, uint16_t(secondDockingWord));
        m[2 + 28] = uint8_t(components.size());
        m[2 + 29] = 1;
        m[2 + 30] = uint8_t(scale);
        for (size_t c = 0; c < components.size(); ++c) {
            const size_t record = 40 + 64 * c;
            set16(record, components[c].kind);
            m[record + 43] = uint8_t(components[c].points.size());
            set16(record + 46, uint16_t(m.size() - record));
            for (const Point& p : components[c].points) {
                const size_t at = m.size();
                m.resize(at + 16, 0);
                m[at] = p.code;
                set16(at + 2, uint16_t(p.x));
                set16(at + 4, uint16_t(p.y));
                set16(at + 6, uint16_t(p.z));
                m[at + 12] = p.parameter;
            }
        }
        return m;
    }
};

constexpr uint8_t kCraft = 40;  // a capital craft (object type 41, slot class 4)
constexpr uint16_t kType = kCraft + 1;

class HardpointScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTypeTables();
        // A craft row that the model fills alone.
        CraftType[kCraft] = CraftTypeRow{};
        ObjectType[kType].slotClass = 0;
    }
    void Scan(const std::vector<uint8_t>& model, uint8_t craft = kCraft) {
        ScanModelHardpoints(model.data(), int32_t(model.size()), craft, kType);
    }
    CraftTypeRow& Craft() { return CraftType[kCraft]; }
};

TEST_F(HardpointScanTest, HeaderGivesRadiiExtentsAndDockingWords) {
    ModelBuilder b;
    b.sizeWord = 301;
    b.extents[0] = 3000;  // x: halved to 1500, above 640
    b.extents[1] = 800;   // z
    b.extents[2] = 400;   // y
    b.dockingWord = -41;
    b.secondDockingWord = 60;
    Scan(b.Build());
    EXPECT_EQ(ObjectType[kType].radius, 150);
    EXPECT_EQ(ObjectType[kType].innerRadius, 75);
    // 1500, 400, 200 -> 750, 200, 100 -> 375, 100, 50: two halvings.
    EXPECT_EQ(Craft().modelScaleShift, 2);
    EXPECT_EQ(Craft().halfExtent[0], 375);
    EXPECT_EQ(Craft().halfExtent[1], 50);
    EXPECT_EQ(Craft().halfExtent[2], 100);
    EXPECT_EQ(Craft().dockingOffsets[3], -21);  // halved toward minus infinity
    EXPECT_EQ(Craft().dockingOffsets[4], -21);
    EXPECT_EQ(Craft().dockingOffsets[1], 30);
    EXPECT_EQ(Craft().dockingOffsets[2], 30);

    // Offsets the row already has stay; a scale byte shifts the radius.
    Craft().dockingOffsets[3] = 7;
    b.scale = 2;
    Scan(b.Build());
    EXPECT_EQ(Craft().dockingOffsets[3], 7);
    EXPECT_EQ(ObjectType[kType].radius, 600);
    EXPECT_EQ(Craft().modelScaleShift, 4);

    // Not a craft: only the radii.
    ResetTypeTables();
    const CraftTypeRow before = Craft();
    b.scale = 0;
    Scan(b.Build(), NotCraft);
    EXPECT_EQ(ObjectType[kType].radius, 150);
    EXPECT_EQ(Craft(), before);
}

TEST_F(HardpointScanTest, SpecialPointsByCode) {
    ModelBuilder b;
    b.components = {{1,
                     {{25, 10, 20, 30}, {26, -10, -20, -30}, {27, 0, 2, 4}, {28, 0, 6, 8}, {29, 0, 10, 12},
                      {30, 0, 14, 16}, {31, 0, 18, -22}}}};
    Scan(b.Build());
    EXPECT_EQ(Craft().dockingPort[0], 5);
    EXPECT_EQ(Craft().dockingPort[1], 10);
    EXPECT_EQ(Craft().dockingPort[2], 15);
    EXPECT_EQ(Craft().exitDirection[2], -15);
    // Codes 27, 28, 29, 30 set offsets 3, 2, 5, 4 (from 1) by y; the last
    // of them sets offset 1 by z.
    EXPECT_EQ(Craft().dockingOffsets[2], 1);
    EXPECT_EQ(Craft().dockingOffsets[1], 3);
    EXPECT_EQ(Craft().dockingOffsets[4], 5);
    EXPECT_EQ(Craft().dockingOffsets[3], 7);
    EXPECT_EQ(Craft().dockingOffsets[0], 8);
    EXPECT_EQ(Craft().viewpointUp, 9);
    EXPECT_EQ(Craft().viewpointForward, -11);
}

TEST_F(HardpointScanTest, WeaponKindsAndMountsFromTheHardpoints) {
    struct Row {
        const char* what;
        uint8_t presetLaser;  // laser kind 0 the row already has
        std::vector<Component> components;
        uint8_t laserKind[2];
        uint8_t laserCount[2];
        uint8_t warheadKind[2];
        uint8_t warheadCount[2];
        uint8_t firstWarhead;
    };
    const Component eighteenLasers = {1, std::vector<Point>(18, Point{1, 2, 4, 6})};
    const std::vector<Row> rows = {
        {"two laser groups and a warhead group", 0,
         {{1, {{1, 0, 0, 0}, {3, 0, 0, 0}, {1, 0, 0, 0}, {7, 0, 0, 0}}}},
         {137, 139}, {2, 1}, {143, 0}, {1, 0}, 3},
        {"more than 16 hardpoints keep the first 16; no room clears a group", 0,
         {eighteenLasers, {1, {{5, 0, 0, 0}, {8, 0, 0, 0}}}},
         {137, 0}, {16, 0}, {0, 0}, {0, 0}, 0},
        {"a laser kind the row has is not entered again", 137,
         {{1, {{1, 0, 0, 0}, {1, 0, 0, 0}}}},
         {137, 0}, {2, 0}, {0, 0}, {0, 0}, 0},
        {"codes above 33 and the special points count as nothing", 0,
         {{1, {{34, 0, 0, 0}, {120, 0, 0, 0}, {200, 0, 0, 0}, {0, 0, 0, 0}, {20, 0, 0, 0}, {9, 0, 0, 0}}}},
         {145, 0}, {1, 0}, {0, 0}, {0, 0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Craft() = CraftTypeRow{};
        Craft().laserKind[0] = row.presetLaser;
        ModelBuilder b;
        b.components = row.components;
        Scan(b.Build());
        for (int g = 0; g < 2; ++g) {
            EXPECT_EQ(Craft().laserKind[g], row.laserKind[g]) << g;
            EXPECT_EQ(Craft().laserMountCount[g], row.laserCount[g]) << g;
            EXPECT_EQ(Craft().warheadKind[g], row.warheadKind[g]) << g;
            EXPECT_EQ(Craft().warheadMountCount[g], row.warheadCount[g]) << g;
        }
        if (row.warheadCount[0] != 0) {
            EXPECT_EQ(Craft().firstWarheadMount[0], row.firstWarhead);
        }
    }
    // The mount positions are the hardpoints halved, in component order.
    EXPECT_EQ(Craft().mounts[0], (CraftTypeMount{0, 0, 0, 0xFF, 0}));
}

TEST_F(HardpointScanTest, TurretMountsAndFireKinds) {
    ModelBuilder b;
    // A turret (kind 21) whose second hardpoint gives the first's kind byte;
    // a hull laser of code 5 (ion: fire kind 1).
    b.components = {{1, {{5, 8, 8, 8}}}, {21, {{1, 100, 200, 300}, {1, 0, 0, 0, 2}, {1, 50, 60, 70}}}};
    Scan(b.Build());
    EXPECT_EQ(Craft().laserKind[0], 141);
    EXPECT_EQ(Craft().laserFireKind[0], 1);
    EXPECT_EQ(Craft().laserKind[1], 137);
    EXPECT_EQ(Craft().laserFireKind[1], 2);
    EXPECT_EQ(Craft().mounts[0], (CraftTypeMount{4, 4, 4, 0xFF, 0}));
    EXPECT_EQ(Craft().mounts[1], (CraftTypeMount{50, 100, 150, 2, 1}));
    EXPECT_EQ(Craft().mounts[2], (CraftTypeMount{25, 30, 35, 0xFF, 1}));
    EXPECT_EQ(Craft().firstLaserMount[1], 1);
    EXPECT_EQ(Craft().lastLaserMount[1], 2);
    EXPECT_EQ(Craft().laserMountCount[1], 2);
}

TEST_F(HardpointScanTest, NothingOutsideTheModelIsRead) {
    ModelBuilder b;
    b.components = {{1, {{1, 2, 2, 2}, {7, 4, 4, 4}}}};
    const std::vector<uint8_t> whole = b.Build();
    // Cut inside the header: nothing changes. Cut inside the hardpoint
    // list: the hardpoints that are there count.
    const ObjectTypeRow typeBefore = ObjectType[kType];
    Scan(std::vector<uint8_t>(whole.begin(), whole.begin() + 30));
    EXPECT_EQ(ObjectType[kType], typeBefore);
    EXPECT_EQ(Craft(), CraftTypeRow{});

    Scan(std::vector<uint8_t>(whole.begin(), whole.end() - 16));
    EXPECT_EQ(Craft().laserKind[0], 137);
    EXPECT_EQ(Craft().warheadKind[0], 0);

    // A list offset far past the end.
    std::vector<uint8_t> wild = whole;
    wild[40 + 46] = 0xFF;
    wild[40 + 47] = 0xFF;
    Craft() = CraftTypeRow{};
    Scan(wild);
    EXPECT_EQ(Craft().laserKind[0], 0);
}

}  // namespace
