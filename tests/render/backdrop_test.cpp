// The sprite draw list (limits, order, the state after drawing), bitmap
// objects queued from their slots, and the sky: which faces a camera visits,
// the view cone, the backdrop option, and byte-exact captures of sprites and
// sky from the demo bitmap sets in both resolutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/flight/options.h"
#include "game/render/backdrop.h"
#include "game/render/camera.h"
#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/render/vesa.h"
#include "game/sim/backdroptable.h"
#include "game/sim/objtable.h"
#include "tests/render/modeldraw_fixture.h"
#include "tests/render/sprite_fixture.h"
#include "tools/lib/demo_bitmaps.h"
#include "tools/lib/flightpal.h"
#include "tools/lib/lebytes.h"

namespace {

constexpr uint16_t kTestSprite = 127;  // a bitmap type of its own in these tests

class SpriteListTest : public SpriteTest {
public:
    void SetUp() override {
        SpriteTest::SetUp();
        SpriteView(0x101, 640, 455);
        InstallSet(kTestSprite, LoadedSet({FilledImage(6, 6), FilledImage(4, 4)}));
    }
    // The owners of the surfaces the frame made, in the order drawn.
    static std::vector<uint16_t> DrawOrder() {
        std::vector<uint16_t> ids;
        for (uint16_t s = 1; s < StandaloneCounter; ++s) ids.push_back(StandaloneSurfaces[s].ownerId);
        return ids;
    }
};

// Distinct depths, but sprites 3 and 7 share one.
int32_t DepthOf(uint16_t n) { return 5000 + 100 * int32_t(((n == 7 ? 3 : n) * 13) % 40); }

// 40 sprites queued in a frame: the first 32 are drawn, farthest first; of
// two at one depth the later queued is drawn first (and covered).
TEST_F(SpriteListTest, DrawsTheFirst32FarthestFirst) {
    std::vector<uint16_t> order;
    Frame([&] {
        SpriteCount = 0;
        for (uint16_t n = 0; n < 40; ++n) {
            QueueSprite(n, AnimationFrame(kTestSprite, 0), 256, int16_t(20 + 15 * n), int16_t(100 + n), DepthOf(n), 0);
        }
        EXPECT_EQ(SpriteCount, 32);
        DrawQueuedSprites();
        order = DrawOrder();
    });
    std::vector<uint16_t> want(32);
    for (uint16_t n = 0; n < 32; ++n) want[n] = n;
    std::sort(want.begin(), want.end(), [](uint16_t a, uint16_t b) {
        return DepthOf(a) != DepthOf(b) ? DepthOf(a) > DepthOf(b) : a > b;
    });
    EXPECT_EQ(order, want);
    EXPECT_EQ(SpriteCount, -1);
    // A sprite queued after the list was drawn (the target display's model)
    // is dropped, not written in front of the list.
    const SpriteEntry first = SpriteList[0];
    QueueSprite(99, AnimationFrame(kTestSprite, 0), 256, 0, 0, 1, 0);
    EXPECT_EQ(SpriteCount, -1);
    EXPECT_EQ(SpriteList[0].id, first.id);
}

// What a queued sprite cannot draw: a frame past its set, a type without a
// shape, a type outside the table.
TEST_F(SpriteListTest, EntriesWithoutAFrameDrawNothing) {
    Frame([&] {
        SpriteCount = 0;
        QueueSprite(1, AnimationFrame(kTestSprite, 2), 256, 100, 100, 1000, 0);  // the set has 2 frames
        QueueSprite(2, AnimationFrame(128, 0), 256, 100, 100, 1000, 0);          // no shape loaded
        QueueSprite(3, 0xFEFF, 256, 100, 100, 1000, 0);                          // type 253
        DrawQueuedSprites();
        EXPECT_EQ(StandaloneCounter, 1);
    });
}

// The ordering point of a sprite's surface: a static object's position
// words x 256, a slot's position, minus the camera, in units of 32.
TEST_F(SpriteListTest, SurfacesTakeTheObjectsPlaceForOrdering) {
    ViewCameraPosition = {1000, -2000, 300};
    GetStaticObject(5)->x = 10, GetStaticObject(5)->y = -4, GetStaticObject(5)->z = 2;
    GetObjectSlot(9)->position = {6000, 7000, -8000};
    Frame([&] {
        SpriteCount = 0;
        QueueSprite(StaticIdBase + 5, AnimationFrame(kTestSprite, 0), 256, 100, 100, 2000, 0);
        QueueSprite(9, AnimationFrame(kTestSprite, 1), 256, 200, 100, 1000, 0);
        DrawQueuedSprites();
    });
    ASSERT_EQ(StandaloneCounter, 3);
    const StandaloneSurface& s = StandaloneSurfaces[1];
    EXPECT_EQ(s.ownerId, StaticIdBase + 5);
    EXPECT_EQ(s.x, (10 * 256 - 1000) >> 5);
    EXPECT_EQ(s.y, (-4 * 256 + 2000) >> 5);
    EXPECT_EQ(s.depth, (2 * 256 - 300) >> 5);
    const StandaloneSurface& t = StandaloneSurfaces[2];
    EXPECT_EQ(t.ownerId, 9);
    EXPECT_EQ(t.x, 5000 >> 5);
    EXPECT_EQ(t.y, 9000 >> 5);
    EXPECT_EQ(t.depth, -8300 >> 5);
}

// A bitmap object is queued at its projected place with the scale of its
// explosion size step; an idle cursor, a place behind the camera or one off
// the 16-bit screen queue nothing.
TEST_F(SpriteListTest, AnimatedObjectsQueueTheirFrame) {
    ObjectSlot& slot = *GetObjectSlot(100);
    slot.objectType = 127;
    slot.slotClass = 13;
    ObjectToCamera[0][0] = 32767, ObjectToCamera[1][2] = 32767, ObjectToCamera[2][1] = -32767;
    struct Case {
        uint8_t step, cursor;
        int32_t view[3];
        int16_t count;
        uint16_t scale;
    };
    const Case cases[] = {
        {0, 2, {0, 0, 1000}, 1, 256},     {1, 3, {0, 0, 1000}, 1, 64},    {3, 2, {0, 0, 1000}, 1, 192},
        {4, 2, {0, 0, 1000}, 1, 512},     {6, 2, {0, 0, 1000}, 1, 640},   {0, 0, {0, 0, 1000}, 0, 0},
        {0, 2, {0, 0, -1}, 0, 0},         {0, 2, {0x7FFFFFFF, 0, 1}, 0, 0}, {0, 40, {0, 0, 1000}, 0, 0},
    };
    for (const Case& c : cases) {
        SpriteCount = 0;
        slot.explosionSizeStep = c.step;
        slot.animationCursor = c.cursor;
        std::copy(std::begin(c.view), std::end(c.view), ObjectViewPos);
        DrawAnimatedObject(100);
        const std::string row = "step " + std::to_string(c.step) + " cursor " + std::to_string(c.cursor);
        ASSERT_EQ(SpriteCount, c.count) << row;
        if (c.count == 0) continue;
        const SpriteEntry& e = SpriteList[0];
        EXPECT_EQ(e.id, 100) << row;
        EXPECT_EQ(e.frame, GetObjectType(127)->animation[c.cursor]) << row;
        EXPECT_EQ(e.scale, c.scale) << row;
        EXPECT_EQ(e.x, 320) << row;
        EXPECT_EQ(e.y, 455 - 227) << row;
        EXPECT_EQ(e.depth, 1000) << row;
        EXPECT_EQ(e.angle, 0) << row;  // the model x axis runs along the screen's columns
        EXPECT_EQ(CurrentObjectId, 100) << row;
    }
}

// A debris piece draws the component of its owner's model that it shows,
// and the flame over it while its flame index points at a frame; a
// component the model does not have draws nothing.
class DebrisTest : public ModelDrawTest {};

TEST_F(DebrisTest, APieceDrawsItsComponentAndItsFlame) {
    View(0x13, 64, 320, 189);
    LoadDemo(45);
    ASSERT_TRUE(SelectShape(45));
    const uint8_t parts = CurrentPartCount();
    ASSERT_GE(parts, 2);
    Camera({0, -6000, 0});
    struct Case {
        uint8_t component, flame;
        bool mesh;
        int16_t sprites;
    };
    const Case cases[] = {{1, 2, true, 1}, {1, 0, true, 0}, {0, 3, true, 1}, {parts, 2, false, 0}};
    for (const Case& c : cases) {
        ObjectSlot& piece = Place(85, 89, {0, 0, 0}, 0x1000, 0x3000);
        piece.ownerType = 45;
        piece.animationCursor = uint8_t(2 * c.component);
        piece.debrisFlameIndex = c.flame;
        Frame([&] {
            Prepare(85);
            SpriteCount = 0;
            DrawAnimatedObject(85);
            EXPECT_EQ(ObjectCounter > 1, c.mesh) << int(c.component);
            ASSERT_EQ(SpriteCount, c.sprites) << int(c.component);
            if (c.sprites != 0) {
                EXPECT_EQ(SpriteList[0].frame, GetObjectType(132)->animation[c.flame]);
                EXPECT_EQ(SpriteList[0].id, 85);
            }
        });
    }
}

// ------------------------------------------------------------------ the sky

// A camera looking along (x, y, z): its side axis level, its down axis below.
void LookAlong(double x, double y, double z) {
    const double fl = std::sqrt(x * x + y * y + z * z);
    const double f[3] = {x / fl, y / fl, z / fl};
    double s[3] = {f[1], -f[0], 0};  // f x up; +x looking straight up or down
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1]);
    if (sl < 1e-9) {
        s[0] = 1, s[1] = 0;
    } else {
        s[0] /= sl, s[1] /= sl;
    }
    const double d[3] = {f[1] * s[2] - f[2] * s[1], f[2] * s[0] - f[0] * s[2], f[0] * s[1] - f[1] * s[0]};
    auto u = [](double v) { return int32_t(std::lround(v * 32766)); };
    const int32_t m[9] = {u(s[0]), u(d[0]), u(f[0]), u(s[2]), u(d[2]), u(f[2]), u(s[1]), u(d[1]), u(f[1])};
    std::copy(std::begin(m), std::end(m), CameraMatrix);
}

class SkyTest : public SpriteTest {
public:
    void SetUp() override {
        SpriteTest::SetUp();
        BackdropOption = 1;
    }
    // Each face's image, type 114 + face, a square in its own colour:
    // palette index 101 + 10 x face.
    void InstallFaceImages() {
        for (uint16_t f = 0; f < 6; ++f)
            InstallSet(uint16_t(114 + f), LoadedSet({FilledImage(8, 8)}, uint8_t(100 + 10 * f)));
    }
    // One entry per face at the cells given.
    static void OneImagePerFace(uint8_t evenCell, uint8_t oddCell) {
        for (uint16_t f = 0; f < 6; ++f) {
            BackdropTable.sectionSizes[f] = 1;
            BackdropTable.objectType[f] = uint8_t(114 + f);
            BackdropTable.cell[f] = f % 2 == 0 ? evenCell : oddCell;
        }
    }
    // The faces whose image colour the frame shows.
    std::set<int> FacesShown(const std::vector<uint8_t>& pixels) {
        std::set<int> faces;
        for (uint8_t p : pixels)
            if (p >= 101 && p <= 151 && (p - 101) % 10 == 0) faces.insert((p - 101) / 10);
        return faces;
    }
    std::vector<uint8_t> Sky() {
        return SpriteFrame([] {
            CurrentObjectId = 0x3000;
            DrawBackdrop();
        });
    }
};

// A camera sees the image in the middle of the face it looks at, and none of
// the faces beside it; looking along a diagonal it sees the three faces
// whose images lie toward it.
TEST_F(SkyTest, TheCameraChoosesThreeFacesAndTheViewConeTheImages) {
    struct Case {
        double x, y, z;
        uint8_t evenCell, oddCell;
        std::set<int> faces;
    };
    const Case cases[] = {
        {0, 1, 0, 0x00, 0x00, {0}},        {0, -1, 0, 0x00, 0x00, {1}},       {1, 0, 0, 0x00, 0x00, {2}},
        {-1, 0, 0, 0x00, 0x00, {3}},       {0, 0, 1, 0x00, 0x00, {4}},        {0, 0, -1, 0x00, 0x00, {5}},
        {1, 1, 1, 0x66, 0xEE, {0, 2, 4}},  {-1, -1, -1, 0x66, 0xEE, {1, 3, 5}}, {1, 1, 1, 0xEE, 0x66, {}},
        {-1, 1.3, 1, 0x6E, 0x00, {0}},  // a cell whose coordinates differ in sign
    };
    for (const uint16_t mode : {uint16_t(0x13), uint16_t(0x101)}) {
        SpriteView(mode, mode == 0x13 ? 320 : 640, mode == 0x13 ? 189 : 455);
        InstallFaceImages();
        for (const Case& c : cases) {
            OneImagePerFace(c.evenCell, c.oddCell);
            std::fill(viewBuffer.begin(), viewBuffer.end(), kViewBackground);
            LookAlong(c.x, c.y, c.z);
            EXPECT_EQ(FacesShown(Sky()), c.faces) << mode << " looking " << c.x << " " << c.y << " " << c.z;
        }
    }
}

// With the option off the direction tables are built all the same (the star
// field reads them) and no image is drawn.
TEST_F(SkyTest, WithTheOptionOffOnlyTheTablesAreBuilt) {
    SpriteView(0x13, 320, 189);
    InstallFaceImages();
    OneImagePerFace(0x00, 0x00);
    LookAlong(0, 1, 0);
    BackdropOption = 0;
    EXPECT_TRUE(FacesShown(Sky()).empty());
    EXPECT_EQ(StandaloneCounter, 1);
    // Entry k of the y table: k x 1024 world units along +y is k x 1024 deep.
    EXPECT_EQ(AxisStepTables[1][3][2], (3 * CameraMatrix[8]) >> 5);
    EXPECT_EQ(AxisStepTables[0][15][0], (15 * CameraMatrix[0]) >> 5);
    EXPECT_EQ(StarGrid[25 * 4 + 5 * 2 + 2][0], (2 * CameraMatrix[0]) >> 7);
    EXPECT_EQ(StarGrid[25 * 2 + 5 * 0 + 2][2], (-2 * CameraMatrix[8]) >> 7);
}

// A backdrop image: anchored at its projected place (no aspect fraction),
// behind every object; outside the cone or at depth 0 nothing is drawn.
TEST_F(SkyTest, ImagesLieAtTheirDirectionBehindEveryObject) {
    SpriteView(0x13, 320, 189);
    InstallFaceImages();
    OneImagePerFace(0x00, 0x00);
    std::vector<uint8_t> got = SpriteFrame([] { DrawBackdropImage(2000, -1000, 8000, 0, 1); });
    ASSERT_EQ(StandaloneCounter, 2);
    EXPECT_EQ(StandaloneSurfaces[1].depth, kBehindEveryObject);
    // Column 160 + 2000 x 256 / 8000 = 224, row 94 - 1000 x 256 / 8000 = 62.
    EXPECT_EQ(got[size_t(62) * 320 + 224], 101);
    EXPECT_EQ(got[size_t(62 - 5) * 320 + 224], kViewBackground);
    // Its side beyond the depth: not drawn though its image would reach in.
    for (const auto& [x, y, depth] : {std::tuple{8001, 0, 8000}, std::tuple{0, -8200, 8000}, std::tuple{0, 0, 0}}) {
        std::fill(viewBuffer.begin(), viewBuffer.end(), kViewBackground);
        SpriteFrame([&] { DrawBackdropImage(x, y, depth, 0, 1); });
        EXPECT_EQ(StandaloneCounter, 1) << x << " " << y << " " << depth;
    }
}

// ------------------------------------------------------------------ captures

// The demo sets loaded as the banks load them (remapped to the flight
// palette), the sky of a seed and a frame of sprites: pinned by hash.
class CaptureTest : public SpriteTest {
public:
    void LoadDemoSets(bool large) {
        const std::vector<uint8_t> pac = tools::FlightPaletteFile();
        std::copy(pac.begin(), pac.end(), FlightPalette.entries + 64 * 3);
        for (uint16_t t = 110; t <= 136; ++t) {
            if (GetObjectType(t)->shapeHandle != 0) XMemHdlFree(GetObjectType(t)->shapeHandle);
            std::vector<uint8_t> entry = tools::DemoBitmapSetEntry(t, uint8_t(t % 8), large);
            entry.resize(tools::GetU32(&entry[0]) + tools::GetU32(&entry[4]), 0);
            InstallSet(t, entry);
            RemapImageToPalette(GetObjectType(t)->shapeHandle);
        }
    }
};

TEST_F(CaptureTest, SkyAndSpritesRenderByteExactly) {
    struct Pin {
        uint16_t mode;
        int32_t w, h;
        uint64_t hash;
    };
    const Pin pins[] = {{0x13, 320, 189, 3533743674668161792ull}, {0x101, 640, 455, 14145780502707658217ull}};
    for (const Pin& p : pins) {
        SpriteView(p.mode, p.w, p.h);
        LoadDemoSets(p.mode == 0x101);
        BackdropOption = 1;
        RandomState = 37;  // the demo mission's seed and its planet
        BuildBackdropTable();
        BackdropTable.objectType[1] = 114;
        BackdropTable.cell[1] = 0x53;
        LookAlong(0.25, 1, 0.45);
        const std::vector<uint8_t> got = SpriteFrame([&] {
            CurrentObjectId = 0x3000;
            DrawBackdrop();
            SpriteCount = 0;
            for (uint16_t n = 0; n < 12; ++n) {
                const uint16_t type = uint16_t(127 + n % 10);
                const uint16_t frame = uint16_t(n % std::max<int>(1, tools::DemoBitmapFrameCount(type)));
                QueueSprite(uint16_t(96 + n), AnimationFrame(type, frame), uint16_t(128 + 64 * (n % 5)),
                            int16_t(p.w / 8 + (n % 4) * p.w / 4), int16_t(p.h / 5 + (n / 4) * p.h / 4),
                            300 * (n + 1), Angle16(n * 0x1555));
            }
            QueueSprite(112, AnimationFrame(111, 3), 512, int16_t(p.w / 2), int16_t(p.h / 2), 500, 0);
            DrawQueuedSprites();
        });
        EXPECT_EQ(PictureHash(got), p.hash) << p.w;
        if (const char* dump = std::getenv("ORVIK_DUMP_CAPTURE")) {
            FILE* f = std::fopen((std::string(dump) + std::to_string(p.w) + ".ppm").c_str(), "wb");
            std::fprintf(f, "P6 %d %d 63\n", p.w, p.h);
            for (uint8_t b : got) std::fwrite(FlightPalette.entries + 3 * b, 1, 3, f);
            std::fclose(f);
        }
        // Images and sprites both reached the screen.
        EXPECT_GT(std::count_if(got.begin(), got.end(), [](uint8_t b) { return b != kViewBackground; }), 500);
    }
}

}  // namespace
