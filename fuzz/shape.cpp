// Fuzz target: model bank entries. The input is a shape as the loader keeps
// it in its handle; the shape validator must refuse it with a reason that
// points inside it, or accept it, and then everything the flight does with
// an accepted shape must stay inside it: the craft is drawn from three
// places with its parts turned and highlighted, with point lights, markings
// and every detail setting, drawn as a projectile, and ordered against a
// second craft of the same shape face by face.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/driver/flightview.h"
#include "fuzz/driver/seeds.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xvideo.h"
#include "pc/machine.h"
#include "tools/lib/demo_craft.h"
#include "tools/lib/model.h"

namespace {

constexpr size_t kLargestShape = 0xFFFF;

FlightViewEnv& TheEnv() {
    static FlightViewEnv env(0x140000, 0x18000, 0);
    return env;
}

void Place(uint16_t slot, uint8_t type, WorldVec at, Angle16 heading, Angle16 pitch) {
    ObjectSlot& s = ObjectTable[slot];
    s = ObjectSlot{};
    s.objectType = type;
    s.slotClass = ObjectType[type].slotClass;
    s.position = at;
    s.heading = heading;
    s.pitch = pitch;
    s.orientStale = 1;
}

void Prepare(uint16_t slot) {
    ObjectSlot& s = ObjectTable[slot];
    SetupObjectOrientation(s.roll, s.pitch, s.heading, 0, &s);
    for (int k = 0; k < 3; ++k) {
        const int32_t p = k == 0 ? s.position.x : k == 1 ? s.position.y : s.position.z;
        const int32_t c = k == 0 ? ViewCameraPosition.x : k == 1 ? ViewCameraPosition.y : ViewCameraPosition.z;
        ObjectWorldOffset[k] = p - c;
    }
    ObjectViewPos[0] = CameraSpaceX(ObjectWorldOffset[0], ObjectWorldOffset[1], ObjectWorldOffset[2]);
    ObjectViewPos[1] = CameraSpaceY(ObjectWorldOffset[0], ObjectWorldOffset[1], ObjectWorldOffset[2]);
    ObjectViewPos[2] = CameraSpaceZ(ObjectWorldOffset[0], ObjectWorldOffset[1], ObjectWorldOffset[2]);
    ObjectRadius = ObjectType[s.objectType].radius;
    CurrentObjectId = slot;
}

// Draws and orders the accepted shape (object type 1, a craft).
void Exercise() {
    ResetModelState();
    ResetShapeState();
    ObjectTable = {};
    CraftStates = {};
    for (int k = 0; k < 2; ++k) CraftStates[size_t(k)].carriedObject = 0xFFFF;
    for (uint16_t i = 0; i < CraftComponentCount; ++i) {
        CraftStates[0].componentTurn[i] = static_cast<uint8_t>(i * 37);
        CraftStates[0].componentState[i] = static_cast<uint8_t>(i % 5 == 4 ? 2 : 0);
    }
    HighlightId = 0;
    HighlightComponent = 1;
    PointLights[0] = {100, -200, 50, 320};
    PointLights[1] = {-400, 0, 0, 16};
    PointLightCount = 2;
    const struct {
        WorldVec camera;
        Angle16 heading;
        Angle16 pitch;
        uint16_t mode;
    } views[] = {{{0, -1500, 300}, 0, 0x4400, 0}, {{2500, 0, -800}, 0xC000, 0x3800, 1}, {{0, 30000, 0}, 0x8000, 0x4000, 0xFFFF}};
    for (const auto& v : views) {
        SetupCamera(0, v.pitch, v.heading, 0, 0, 0, nullptr);
        ViewCameraPosition = v.camera;
        DetailMode = v.mode;
        Place(0, 1, {0, 0, 0}, 0x1000, 0x3C00);
        Place(1, 1, {300, 200, 100}, 0x9000, 0x4400);
        Place(40, 150, {-200, 0, 0}, 0x4000, 0x4000);
        BuildShadeTables();
        BeginSpanFrame();
        Prepare(0);
        DrawObject(0);
        Prepare(1);
        DrawObject(1);
        Prepare(40);
        DrawProjectile(40);
        for (uint16_t face : {uint16_t(0), uint16_t(3), uint16_t(255)})
            for (uint16_t part : {uint16_t(0), uint16_t(1), uint16_t(250)}) CompareObjectSurfaces(face, 1, 0, part, face, 2, 1, 0);
        RenderSpans();
    }
    PointLightCount = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ShapeCheck check = ValidateShape(data, size);
    if (!check.ok) {
        if (check.reason == nullptr || check.reason[0] == '\0' || check.at > size) std::abort();
        return 0;
    }
    // A craft's shape is checked further, over data that passed.
    const ShapeCheck craft = ValidateCraftShape(data, size);
    if (!craft.ok && (craft.reason == nullptr || craft.reason[0] == '\0' || craft.at > size)) std::abort();
    if (size > kLargestShape) return 0;
    FlightViewEnv& env = TheEnv();
    env.machine.run([&] {
        ResetTypeTables();
        const XHandle h = XMemHdlAllocCopy(data, int32_t(size), XMEM_TYPE_ANY);
        if (h == 0) return 0;
        ObjectType[1].shapeHandle = h;
        ObjectType[150].shapeHandle = h;
        Exercise();
        XMemHdlFree(h);
        ResetTypeTables();
        return 0;
    });
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (uint16_t type : {1, 17, 24, 45, 60, 80, 98, 150}) {
        std::vector<uint8_t> shape;
        std::string error;
        if (tools::ModelEncode(tools::DemoModel(type, false), shape, error)) seeds.push_back(shape);
    }
    return seeds;
}
