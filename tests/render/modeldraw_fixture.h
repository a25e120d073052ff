// Drawing models through the span renderer: the span test's display and
// stores, shapes from the model writer in handles, a camera, and one object
// of the object table placed and drawn alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/spanedge.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "tests/render/span_fixture.h"
#include "tools/lib/demo_craft.h"
#include "tools/lib/flightpal.h"
#include "tools/lib/model.h"

class ModelDrawTest : public SpanTest {
public:
    // SpanTest's SetUp starts from the program's state.

    // A shape in a handle, given to object type `type`.
    XHandle LoadModel(uint16_t type, const tools::Model& model) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tools::ModelEncode(model, bytes, error)) << error;
        XHandle h = XMemHdlAllocCopy(bytes.data(), int32_t(bytes.size()), XMEM_TYPE_ANY);
        EXPECT_NE(h, 0);
        ObjectType[type].shapeHandle = h;
        return h;
    }
    XHandle LoadDemo(uint16_t type, bool large = false) { return LoadModel(type, tools::DemoModel(type, large)); }

    // The camera at `at`, looking along its heading and pitch.
    static void Camera(WorldVec at, Angle16 heading = 0, Angle16 pitch = 0x4000, Angle16 roll = 0) {
        SetupCamera(roll, pitch, heading, 0, 0, 0, nullptr);
        ViewCameraPosition = at;
    }

    // A craft (or any object) in slot `slot`.
    static ObjectSlot& Place(uint16_t slot, uint8_t type, WorldVec at, Angle16 heading = 0, Angle16 pitch = 0x4000,
                             Angle16 roll = 0) {
        ObjectSlot& s = ObjectTable[slot];
        s = ObjectSlot{};
        s.objectType = type;
        s.slotClass = ObjectType[type].slotClass;
        s.position = at;
        s.heading = heading;
        s.pitch = pitch;
        s.roll = roll;
        s.orientStale = 1;
        s.forwardStale = 1;
        return s;
    }

    // The registers the frame render sets before it draws a slot.
    static void Prepare(uint16_t slot) {
        ObjectSlot& s = ObjectTable[slot];
        SetupObjectOrientation(s.roll, s.pitch, s.heading, 0, &s);
        ObjectWorldOffset[0] = s.position.x - ViewCameraPosition.x;
        ObjectWorldOffset[1] = s.position.y - ViewCameraPosition.y;
        ObjectWorldOffset[2] = s.position.z - ViewCameraPosition.z;
        ObjectViewPos[0] = CameraSpaceX(ObjectWorldOffset[0], ObjectWorldOffset[1], ObjectWorldOffset[2]);
        ObjectViewPos[1] = CameraSpaceY(ObjectWorldOffset[0], ObjectWorldOffset[1], ObjectWorldOffset[2]);
        ObjectViewPos[2] = CameraSpaceZ(ObjectWorldOffset[0], ObjectWorldOffset[1], ObjectWorldOffset[2]);
        ObjectRadius = ObjectType[s.objectType].radius;
        CurrentObjectId = slot;
    }

    // A 320x189 view of mode 13h with the flight palette, the background 251.
    void FlightView() {
        View(0x13, 64, 320, 189);
        const std::vector<uint8_t> palette = tools::FlightPaletteFile();
        Run([&] {
            ActiveVideoDriver.setPaletteRange(palette.data(), tools::kFlightPaletteFirst, tools::kFlightPaletteCount);
            RefreshPalette();
        });
    }

    // One frame with the slots drawn in order; the view's pixels.
    std::vector<uint8_t> Draw(const std::vector<uint16_t>& slots) {
        Frame([&] {
            for (uint16_t slot : slots) {
                Prepare(slot);
                DrawObject(slot);
            }
        });
        return ViewPixels();
    }
};
