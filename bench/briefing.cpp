// The briefing map player's frame, on the library started as the game
// starts it with the demo's shell fonts and the briefing map's pictures:
// 48 shown flight groups of every IFF kind, 8 highlights in their age
// bands and 8 labels typing, drawn warped (off-screen, then into the
// briefing room's wall screen) and windowed (with its title and caption
// bars); each frame with the view's animation and a script step. Goal:
// each under 5% of a 70 Hz frame period (share_of_5_percent below 1).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/frontground.h"
#include "game/front/briefmap.h"
#include "game/front/libstart.h"
#include "game/front/shell.h"
#include "game/front/startenv.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfont.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_briefing.h"
#include "tools/lib/demo_present.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 5% of one frame at 70 Hz, in microseconds.
constexpr double kFrameShareMicros = 0.05 * 1e6 / 70.0;

// The demo's shell and briefing pictures on C:.
struct BriefingGround : FrontGround {
    BriefingGround() : FrontGround("bench_briefing", tools::DemoWriteBriefingRoom, 0x200000) {}
};

// 48 groups in a grid about the centre, of every IFF kind and a few craft
// codes, all shown; highlights and labels in slots 0..7 at several ages.
void FillTheMap() {
    BriefingMapState& s = BriefingMap;
    s.groupCount = MaxFlightGroups;
    for (int g = 0; g < MaxFlightGroups; ++g) {
        FlightGroup& group = s.groups[g];
        group = FlightGroup{};
        group.craftCode = static_cast<int8_t>(5 + g % 8);
        group.iff = static_cast<uint8_t>(g % 6);
        group.waypointX[kBriefingMapWaypoint] = static_cast<int16_t>((g % 8 - 4) * 300);
        group.waypointY[kBriefingMapWaypoint] = static_cast<int16_t>((g / 8 - 3) * 300);
        group.waypointSet[kBriefingMapWaypoint] = 1;
    }
    for (int16_t slot = 0; slot < kBriefingSlots; ++slot) {
        s.highlights[slot] = BriefingHighlight{1, static_cast<int16_t>(slot * 5), static_cast<int16_t>(slot * 2)};
        s.labels[slot] = BriefingLabel{1, slot, static_cast<int16_t>((slot - 4) * 250), static_cast<int16_t>(slot * 40),
                                       static_cast<int16_t>(slot % 4), static_cast<int16_t>(slot)};
        auto* tag = static_cast<char*>(XMemHdlLock(s.tags[slot]));
        std::strcpy(tag, "[GROUP] NAME");
        XMemHdlUnlock(s.tags[slot]);
    }
    auto* title = static_cast<char*>(XMemHdlLock(s.texts[0]));
    std::strcpy(title, "The raiders gather along the [convoy's] route.$>Meet them");
    XMemHdlUnlock(s.texts[0]);
    s.titleShown = s.captionShown = 1;
    s.title = s.caption = 0;
    s.scaleX = s.scaleY = s.targetScaleX = s.targetScaleY = 16;
}

// Argument: 1 warped, 0 windowed.
void BM_BriefingMapFrame(benchmark::State& state) {
    BriefingGround ground;
    const bool warped = state.range(0) != 0;
    Clock::duration total{};
    ground.machine.run([&] {
        const XRect window{20, 10, 169, 304};
        XInputNode* node = XInputCreateNode(nullptr, &window, 0, 0);
        XQuad quad{};
        XQuadSet(&quad, 34, 50, 127, 58, 125, 106, 36, 120);
        RunBriefingMap(node, warped ? &quad : nullptr);
        FillTheMap();
        const XRect screen{0, 0, 200, 320};
        for (auto _ : state) {
            // The ages stay in their bands: the slots are set back each frame.
            for (int16_t slot = 0; slot < kBriefingSlots; ++slot) {
                BriefingMap.highlights[slot].age = static_cast<int16_t>(slot * 2);
                BriefingMap.labels[slot].age = slot;
            }
            const auto start = Clock::now();
            AnimateBriefingView();
            TickBriefingScript();
            BriefingMapDraw(node, &window, &screen, 1);
            total += Clock::now() - start;
        }
        EndBriefingMap();
        XActorFreeChain(XActorFirst());
        XInputDestroyAll();
        return 0;
    });
    const double micros =
        std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
    state.counters["frame_us"] = micros;
    state.counters["share_of_5_percent"] = micros / kFrameShareMicros;
}
BENCHMARK(BM_BriefingMapFrame)->ArgName("warped")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
