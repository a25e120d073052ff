// Byte-exact captures of the demo models, each drawn alone at several
// distances and attitudes, with flat, vertex-lit and point-lit faces: the
// pictures only the renderer itself defines, pinned by their hashes.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/render/modeldraw_fixture.h"

namespace {

enum class Light { Flat, Vertex, Points };

struct Shot {
    uint16_t type;
    int32_t radii;  // the camera's distance in radii of the object
    Angle16 heading;
    Angle16 pitch;
    Angle16 roll;
    Light light;
    uint64_t hash;
};

// Fighters, heavy craft, shuttles, freighters and cargo, capital ships (a
// carrier, a large-scale one), platforms and the other model objects.
// clang-format off
const Shot kShots[] = {
    {1,   3, 0x2000, 0x3000, 0x0800, Light::Vertex, 0xdaed922bced060b4},
    {1,  12, 0x9000, 0x4800, 0xF000, Light::Flat,   0xe15dee640e5c5349},
    {1,  60, 0x5000, 0x2000, 0x0000, Light::Vertex, 0xf783b2f688e2ec5d},
    {1,   3, 0xC800, 0x4400, 0x1000, Light::Points, 0x8f8a306a68d1a8a7},
    {6,   4, 0x3000, 0x3800, 0x0000, Light::Vertex, 0xd6bf4e55b26b68c8},
    {7,   4, 0xB000, 0x4C00, 0x2000, Light::Flat,   0x07a8bf19ac8f86bc},
    {17,  3, 0x1800, 0x3800, 0x0400, Light::Vertex, 0x43e4e59c4afddd8a},
    {17,  3, 0xE000, 0x5000, 0x0000, Light::Points, 0x795724579aaa6ada},
    {18,  3, 0x2800, 0x3C00, 0xF800, Light::Vertex, 0x280af6baf3508c4c},
    {18, 20, 0x7000, 0x4000, 0x0000, Light::Flat,   0xc8166bf2cefd7485},
    {24,  3, 0x2400, 0x3800, 0x0000, Light::Vertex, 0x33303fbe299c5775},
    {24,  3, 0xA000, 0x4800, 0x0C00, Light::Points, 0xee78d1e1d749e408},
    {27,  3, 0x1C00, 0x3400, 0x0000, Light::Vertex, 0x4ab4b6227f6d0ae7},
    {27, 40, 0x6000, 0x4400, 0x0000, Light::Flat,   0x002842ba818e2b05},
    {28,  3, 0x3000, 0x3000, 0x0000, Light::Vertex, 0x1100c0be25222248},
    {29,  3, 0x1000, 0x3000, 0x0400, Light::Vertex, 0x7c389747a161cc59},
    {30,  3, 0x2000, 0x2C00, 0x0000, Light::Flat,   0x41213890687c9bd8},
    {35,  3, 0x4800, 0x3C00, 0x0000, Light::Vertex, 0xc2ff8872ee3caf8e},
    {58,  3, 0x2800, 0x3000, 0x0000, Light::Points, 0x9814dd1abe5dd1da},
    {44,  3, 0x2000, 0x3400, 0x0000, Light::Vertex, 0xaf905c453c7668bc},
    {44, 12, 0xD000, 0x4800, 0x0800, Light::Flat,   0x664e1687e565c680},
    {44, 50, 0x5000, 0x3800, 0x0000, Light::Vertex, 0xb2df7387c442735f},
    {45,  3, 0x1800, 0x3000, 0x0000, Light::Points, 0xff11083a0a0b4d75},
    {53,  3, 0x2C00, 0x3400, 0x0000, Light::Vertex, 0x0542d62f5a42eb49},
    {53, 16, 0x9800, 0x4400, 0x0000, Light::Flat,   0xa29ff1d5c0fc8727},
    {60,  3, 0x1400, 0x3000, 0x0000, Light::Vertex, 0x24cfc254f33ed705},
    {66,  3, 0x3400, 0x2C00, 0x0000, Light::Points, 0xe660d8ff89eb5d83},
    {70,  4, 0x2000, 0x3400, 0x0000, Light::Vertex, 0x4cb4d39030a39a64},
    {75,  4, 0x1000, 0x3000, 0x0000, Light::Vertex, 0x911982d5bbe68ce9},
    {80,  4, 0x2000, 0x3400, 0x0000, Light::Flat,   0x05ffbfd8b810aeee},
    {83,  4, 0x3000, 0x3800, 0x0000, Light::Vertex, 0x09517fef98d69297},
    {86,  4, 0x1000, 0x3000, 0x0000, Light::Vertex, 0xd7f291d53745fc21},
    {98,  3, 0x1000, 0x4000, 0x0000, Light::Vertex, 0xd9dc5f886e628f1d},
    {101, 4, 0x2000, 0x3000, 0x0000, Light::Points, 0xe3f2715987f93c9c},
    {150, 4, 0x3000, 0x3800, 0x0000, Light::Vertex, 0xd6f7ea7e69227308},
};
// clang-format on

class ModelCaptureTest : public ModelDrawTest {};

// The object at the origin, the camera `radii` radii away along the world's
// -y, looking along +y; the object turned to the shot's attitude.
std::vector<uint8_t> Shoot(ModelDrawTest& t, const Shot& shot) {
    const int32_t r = ObjectType[shot.type].radius;
    ModelDrawTest::Camera({0, -shot.radii * r, 0});
    ModelDrawTest::Place(0, uint8_t(shot.type), {0, 0, 0}, shot.heading, shot.pitch, shot.roll);
    VertexLightingSwitch = shot.light == Light::Flat ? 0 : kVertexLightingOn;
    PointLightCount = 0;
    if (shot.light == Light::Points) {
        // Three explosions around the object, in its model coordinates
        // (twice world units).
        const int32_t m = 2 * r;
        PointLights[0] = {3 * m, -m, m, 48};
        PointLights[1] = {-2 * m, m, 0, 16};
        PointLights[2] = {0, 3 * m, -2 * m, 24};
        PointLightCount = 3;
    }
    std::vector<uint8_t> pixels = t.Draw({0});
    PointLightCount = 0;
    return pixels;
}

TEST_F(ModelCaptureTest, DemoModelsRenderByteExactly) {
    FlightView();
    DetailMode = 0;
    uint16_t loaded = 0;
    for (const Shot& shot : kShots) {
        // One shape in memory at a time (the shots of a type follow each
        // other).
        if (shot.type != loaded) {
            if (loaded != 0) {
                XMemHdlFree(ObjectType[loaded].shapeHandle);
                ObjectType[loaded].shapeHandle = 0;
            }
            ASSERT_NE(LoadDemo(shot.type), 0);
            loaded = shot.type;
        }
        const std::vector<uint8_t> pixels = Shoot(*this, shot);
        const std::string name = "type " + std::to_string(shot.type) + " at " + std::to_string(shot.radii) + " radii";
        // Every shot shows the object.
        EXPECT_LT(std::count(pixels.begin(), pixels.end(), uint8_t{251}), int64_t(pixels.size())) << name;
        const uint64_t hash = PictureHash(pixels);
        if (shot.hash == 0) std::printf("    pin %s: 0x%016" PRIx64 "\n", name.c_str(), hash);
        EXPECT_EQ(hash, shot.hash) << name;
    }
}

// The 640x480 bank's models in mode 101h.
TEST_F(ModelCaptureTest, TheLargeSetRendersByteExactlyAt640x480) {
    View(0x101, 64, 640, 455);
    DetailMode = 0;
    const struct {
        uint16_t type;
        uint64_t hash;
    } shots[] = {{1, 0x064db5f6e1750a8d}, {44, 0x05ac27ca6a79045f}};
    for (const auto& s : shots) {
        ASSERT_NE(LoadDemo(s.type, true), 0);
        const Shot shot = {s.type, 3, 0x2000, 0x3400, 0x0400, Light::Vertex, s.hash};
        const uint64_t hash = PictureHash(Shoot(*this, shot));
        if (s.hash == 0) std::printf("    pin type %d at 640x480: 0x%016" PRIx64 "\n", s.type, hash);
        EXPECT_EQ(hash, s.hash) << s.type;
    }
}

}  // namespace
