// The craft preview's demo data: every path is one the preview uses, every
// SHIP model passes the renderer's shape checks and fits the slot it is
// read into, and the craft texts name models their files hold.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "game/front/preview.h"
#include "game/render/shape.h"
#include "lib/platform/lebytes.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/pqd.h"

namespace {

// Returns the first resource with this type and name, or nullptr when there is none.
const tools::PqdResource* Find(const tools::PqdContainer& c, const std::string& type, const std::string& name) {
    for (const tools::PqdResource& e : c.resources)
        if (e.type == type && e.name == name) return &e;
    return nullptr;
}

// A SHIP resource's shape passes the checks and fits `slot` bytes.
void ExpectUsableShip(const std::vector<uint8_t>& ship, int32_t slot, const std::string& what) {
    ASSERT_GE(ship.size(), 2u) << what;
    const uint16_t length = LeU16(ship.data());
    EXPECT_EQ(ship.size(), 2u + length) << what;
    EXPECT_LE(int32_t{length}, slot) << what;
    const ShapeCheck check = ValidateShape(ship.data() + 2, length);
    EXPECT_TRUE(check.ok) << what << ": " << check.reason << " at " << check.at;
}

// A path's size must equal a 6-byte header plus frames x frameBytes exactly. The object count lies
// between 2 and kPreviewMostObjects.
TEST(PreviewData, PathsAreUsableWithTwoToFourCraft) {
    const tools::PqdContainer matrix = tools::DemoMatrixContainer();
    for (const char* name : {"trnfly1", "cmbtfly1", "cmbtfly2", "cmbtfly3", "cmbtfly4"}) {
        const tools::PqdResource* e = Find(matrix, "MTRX", name);
        ASSERT_NE(e, nullptr) << name;
        PreviewPathLayout layout;
        ASSERT_TRUE(CheckPreviewPath(e->data.data(), static_cast<int32_t>(e->data.size()), &layout)) << name;
        EXPECT_EQ(6 + layout.frames * layout.frameBytes, static_cast<int32_t>(e->data.size())) << name;
        EXPECT_GE(layout.objects, 2) << name;
        EXPECT_LE(layout.objects, kPreviewMostObjects) << name;
    }
}

// The gate model uses slot 1 and every craft model slot 0. Text groups 1 to 3 give a file name in
// field 0 and a model name in field 1.
TEST(PreviewData, ShipModelsPassTheShapeChecksAndFitTheirSlots) {
    const tools::PqdContainer species = tools::DemoSpeciesContainer();
    const tools::PqdResource* gate = Find(species, "SHIP", "OBSTRT");
    ASSERT_NE(gate, nullptr);
    ExpectUsableShip(gate->data, kPreviewSlotBytes[1], "the course gate");
    for (int ship : {1, 2, 6}) {
        const tools::PqdContainer file = tools::DemoShipContainer(ship);
        const std::vector<tools::TextGroup> text = tools::DemoShipText(ship);
        for (size_t group = 1; group <= 3; ++group) {
            const std::string fileName = text[group][0];
            EXPECT_EQ(fileName, "ship" + std::to_string(ship) + ".pqd");
            std::string model = text[group][1];
            // The model name is upper-cased before the lookup, since it is matched against the
            // resource names exactly.
            for (char& c : model) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const tools::PqdResource* e = Find(file, "SHIP", model);
            ASSERT_NE(e, nullptr) << fileName << " " << model;
            ExpectUsableShip(e->data, kPreviewSlotBytes[0], model);
        }
    }
}

}  // namespace
