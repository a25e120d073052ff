// The model renderer: one object of 1,000 vertices and 600 faces (ten parts
// of 100 vertices and 60 vertex-lit faces each; a mesh holds at most 127
// vertices) submitted to the span renderer by DrawObject, with 0 and 8 point
// lights, and with per-vertex lighting off (flat faces) for comparison.
// Timed: DrawObject alone (the row loop is the span benchmark's). The floor
// is the vertex transform of the same 1,000 vertices: the counter
// "x_transform" is DrawObject's time over it. Counters: ns per vertex, edges
// made, meshes drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <vector>

#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xvideo.h"
#include "pc/machine.h"
#include "tools/lib/model.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ten tubes, each encoded as one mesh referenced by one part, so a part index and its mesh index
// are the same number.
constexpr int kParts = 10;
constexpr int kAround = 20;  // vertices a ring
// Twenty vertices a ring times five rings gives 100 vertices a part; vertex i of ring r sits at
// index r * 20 + i.
constexpr int kRings = 5;    // 100 vertices a part

// Part k: a tube along the model's y axis at (x, z), three bands of faces.
tools::ModelMesh Tube(int k) {
    tools::ModelMesh mesh;
    mesh.type = kMeshTreeOriented;
    // Lays the tubes out in two rows of five. For example, k = 7 gives x = (2 - 2) * 220 = 0 and z
    // = 1 * 240 - 120 = 120; the columns run from -440 to 440 and the rows sit at z = -120 and
    // 120.
    const int x = (k % 5 - 2) * 220;
    const int z = (k / 5) * 240 - 120;
    for (int ring = 0; ring < kRings; ++ring)
        for (int i = 0; i < kAround; ++i) {
            // Steps a full 0x10000 turn in twenty equal angles; i = 5 gives 0x4000, a quarter
            // turn.
            const auto a = static_cast<Angle16>(i * 0x10000 / kAround);
            // Cosine and Sine are scaled by 100 / 32768 around the tube's centre, and the rings
            // stand at y = -300, -150, 0, 150 and 300.
            mesh.vertices.push_back({static_cast<int16_t>(x + Cosine(a) * 100 / 32768),
                                     static_cast<int16_t>(ring * 150 - 300),
                                     static_cast<int16_t>(z + Sine(a) * 100 / 32768)});
        }
    // Band 2, between rings 2 and 3, is left without faces, so each part has 3 * 20 = 60 faces and
    // the model has 600.
    for (int band : {0, 1, 3})
        for (int i = 0; i < kAround; ++i) {
            tools::ModelFace f;
            // The j % kAround wrap joins vertex 19 back to vertex 0 and closes the tube; the
            // largest index, 99, fits in a byte.
            const auto at = [&](int ring, int j) { return static_cast<uint8_t>(ring * kAround + j % kAround); };
            f.corners = {at(band, i), at(band + 1, i), at(band + 1, i + 1), at(band, i + 1)};
            // The colours 1 to 4 cycle with the part number.
            f.colour = static_cast<uint8_t>(1 + k % 4);
            f.vertexLit = true;
            mesh.faces.push_back(f);
        }
    return mesh;
}

std::vector<uint8_t> BenchShape() {
    tools::Model model;
    // Matches the ObjectRadius of 1200 set before drawing.
    model.size = 1200;
    for (int k = 0; k < kParts; ++k) {
        model.meshes.push_back(Tube(k));
        tools::ModelPart part;
        // One level of detail a part, at 0, naming mesh k.
        part.lods = {tools::ModelLod{0, size_t(k)}};
        model.parts.push_back(part);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // An encoding failure throws and ends the benchmark run.
    if (!tools::ModelEncode(model, bytes, error)) throw std::runtime_error(error);
    return bytes;
}

void DrawObjectBench(benchmark::State& state) {
    const int lights = int(state.range(0));
    const bool vertexLit = state.range(1) != 0;
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    XMemPools pools{};
    // The view buffer is 320 x 189, the same size SetViewport is given.
    std::vector<uint8_t> work(0x18000, 0);
    std::vector<uint8_t> view(320 * 189, 0);
    const std::vector<uint8_t> shape = BenchShape();
    double seconds = 0;
    // Starts high so that std::min keeps the fastest of the 50 rounds.
    double transform = 1e9;
    SpanCounters last;
    uint16_t meshes = 0;
    machine.run([&] {
        XMemStartup(&pools, 4096, 4096, 0x120000, 1);
        XMemInit(&pools);
        ResetSpanRenderer();
        ResetTypeTables();
        ResetShapeState();
        ResetModelState();
        EdgeStoreHandle = XMemHdlAlloc(kEdgeStoreBytes, XMEM_TYPE_ANY);
        SampleStoreHandle = XMemHdlAlloc(kSampleStoreBytes, XMEM_TYPE_ANY);
        // The encoded shape is copied into a handle for object type 1, the type the slot below
        // uses.
        ObjectType[1].shapeHandle = XMemHdlAllocCopy(shape.data(), int32_t(shape.size()), XMEM_TYPE_ANY);
        XVideoInit(0x13);
        FlightDisplay.requestedMode = kFlightMode320;
        SetupFlightDisplay();
        SelectVideoDriver(3);
        ActiveVideoDriver.reset();
        SetViewport(320, 189, 0);
        SetViewBuffer(view.data());
        SetSpanWorkBuffer(work.data(), int32_t(work.size()));
        DetailMode = 0;
        VertexLightingSwitch = vertexLit ? kVertexLightingOn : 0;
        ObjectSlot& slot = ObjectTable[0];
        slot = ObjectSlot{};
        slot.objectType = 1;
        slot.pitch = 0x3800;
        slot.heading = 0x1800;
        slot.orientStale = 1;
        SetupCamera(0, 0x4000, 0, 0, 0, 0, nullptr);
        ViewCameraPosition = {0, -2400, 0};
        SetupObjectOrientation(slot.roll, slot.pitch, slot.heading, 0, &slot);
        ObjectWorldOffset[1] = 2400;
        ObjectViewPos[2] = CameraSpaceZ(0, 2400, 0);
        ObjectRadius = 1200;
        // Only the first `lights` entries are written, spread from (-1200, -600, 200) at j = 0 to
        // (900, 100, -150) at j = 7, each with 64 as its fourth value.
        for (int j = 0; j < lights; ++j) PointLights[j] = {(j - 4) * 300, -600 + 100 * j, 200 - 50 * j, 64};
        PointLightCount = lights;
        // The floor: the parts' vertex transforms alone.
        for (int round = 0; round < 50; ++round) {
            const auto start = Clock::now();
            SelectShape(1);
            for (int k = 0; k < kParts; ++k) {
                // Each part's level 0 mesh goes through the same back-reference resolution and
                // vertex transform, and only these steps are timed.
                uint8_t* mesh = SelectLod(SelectShapePart(CurrentShape.address, uint16_t(k)), 0);
                ResolveMeshBackReferences(mesh);
                TransformMeshVertices(mesh + PolygonMeshLayout(mesh).vertices, mesh[2], false);
            }
            transform = std::min(transform, std::chrono::duration<double>(Clock::now() - start).count());
        }
        for (auto _ : state) {
            // Span frame setup and RenderSpans lie outside the timed interval, so each iteration's
            // time is DrawObject alone while every frame is still drawn to the end.
            BeginSpanFrame();
            const auto start = Clock::now();
            CurrentObjectId = 0;
            DrawObject(0);
            const double each = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(each);
            seconds += each;
            // The span stats and ObjectCounter are read before RenderSpans, so the counters report
            // the last iteration's DrawObject.
            last = SpanStats;
            meshes = ObjectCounter;
            RenderSpans();
        }
        ResetSpanRenderer();
        XMemShutdown();
        XMemRelease(&pools);
        return 0;
    });
    // The max with 1 keeps the division defined if no iteration ran.
    const double each = seconds / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["x_transform"] = each / transform;
    // The divisor is 10 * 20 * 5 = 1,000 vertices: a draw of 50 microseconds reports 50 ns per
    // vertex.
    state.counters["ns_per_vertex"] = each * 1e9 / (kParts * kAround * kRings);
    state.counters["edges"] = last.edges;
    // ObjectCounter less one, the same adjustment the frame benchmark applies to ObjectCounter.
    state.counters["object_numbers"] = meshes - 1;
}
// Three runs: no lights with vertex lighting, eight lights with vertex lighting, and no lights
// with flat faces.
BENCHMARK(DrawObjectBench)
    ->ArgNames({"lights", "vertex_lit"})
    ->Args({0, 1})
    ->Args({8, 1})
    ->Args({0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
