// The conversations' frames, on the library started as the game starts it
// with the demo's shell fonts, missions, game texts and the screens'
// pictures: a talking-head frame (the face's tick, both shaded panels, ten
// answer lines and the question list) and a mission-map frame (the panel's
// tick, the four buttons' pictures and the status line); goal: each under
// 5% of a 70 Hz frame period (share_of_5_percent below 1). And the start of
// a voice line from the CD (its first 128 KB read through the stream
// module): goal under 2% of the 20-tick frame period at 250 ticks a second
// (share_of_2_percent below 1).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/frontground.h"
#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/gametext.h"
#include "game/front/libstart.h"
#include "game/front/missionmap.h"
#include "game/front/screens.h"
#include "game/front/shade.h"
#include "game/front/shell.h"
#include "game/front/startenv.h"
#include "game/front/talk.h"
#include "game/sound/cdvoice.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xsndobj.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_cdvoice.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/demo_present.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// 5% of a 70 Hz period of 14,285.7 µs, which is about 714.3 µs per frame.
constexpr double kFrameShareMicros = 0.05 * 1e6 / 70.0;
// 2% of 20 ticks at 250 ticks a second: 20 ticks are 80,000 µs, so the goal is 1,600 µs.
constexpr double kVoiceShareMicros = 0.02 * 20 * 1e6 / 250.0;

// The demo tree gets the mission, front-end and CD voice files; the second lambda runs as the
// program starts and the third as it ends, freeing the two text sets in the reverse order of
// loading.
struct Ground : FrontGround {
    Ground()
        : FrontGround(
              "bench_conversation",
              [](tools::DemoTree& tree) {
                  tools::DemoWriteMissions(tree);
                  tools::DemoWriteFront(tree);
                  tools::DemoWriteCdVoice(tree);
              },
              0x400000,
              [] {
                  LoadCraftTexts();
                  LoadGameText();
                  SetMissionName("CONVOY");
              },
              [] {
                  FreeGameText();
                  FreeCraftTexts();
              }) {}
};

// Only the calls to frame() are summed, so set-up and tear-down in the caller stay out of the
// figures; the mean per iteration becomes frame_us, and the named counter divides it by the goal,
// e.g. 357 µs against 714.3 µs gives 0.5, within goal.
template <typename Frame>
void Measure(benchmark::State& state, Frame frame, double share, const char* name) {
    Clock::duration total{};
    for (auto _ : state) {
        const auto start = Clock::now();
        frame();
        total += Clock::now() - start;
    }
    const double micros =
        std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
    state.counters["frame_us"] = micros;
    state.counters[name] = micros / share;
}

void BM_TalkingHeadFrame(benchmark::State& state) {
    Ground ground;
    // Everything from opening talk.pqd to closing it runs inside the machine's program, whose
    // return value is 0 here.
    ground.machine.run([&] {
        XResFile* talk = OpenResourceFile("talk.pqd");
        const XRect whole{0, 0, 200, 320};
        XFilmLoadEx("brf_off", &whole, 0, 0, 0, nullptr);
        PrepareTalk(182);
        TalkState& s = TalkStateForTest();
        // The answer box and the question list get their own input nodes, whose rectangles are
        // passed again to the draw calls below.
        const XRect box{6, 122, 116, 318}, list{150, 180, 198, 318};
        s.box = XInputCreateNode(nullptr, &box, 0, 0);
        s.list = XInputCreateNode(nullptr, &list, 0, 0);
        s.selected = 1;  // twelve lines: a full page
        s.page = 0;
        s.pageCount = 2;
        XActor* eyes = XActorFind(XACTOR_TAG_ANIM, "eyes");
        s.mouth = XActorFind(XACTOR_TAG_ANIM, "mouth");
        eyes->user = 0;
        // The shade table is built before timing starts, so its cost is kept out of every measured
        // frame.
        BuildShadeTable();
        // The face tick gets a frame count that rises by one each iteration from 1, so no two
        // timed ticks see the same frame.
        int32_t f = 1;
        Measure(
            state,
            [&] {
                TalkFaceTick(eyes, f++);
                TalkAnswerDraw(s.box, &box, &whole, 1);
                TalkQuestionDraw(s.list, &list, &whole, 1);
            },
            kFrameShareMicros, "share_of_5_percent");
        // Tear-down frees input nodes, briefing texts, films and actors before the resource file
        // is closed last.
        XInputDestroyAll();
        FreeBriefingTexts();
        XFilmFreeChain(XFilmGetList());
        XActorFreeChain(XActorFirst());
        XResCloseFile(talk);
        return 0;
    });
}
BENCHMARK(BM_TalkingHeadFrame)->Unit(benchmark::kMicrosecond);

void BM_MissionMapFrame(benchmark::State& state) {
    Ground ground;
    ground.machine.run([&] {
        XResFile* map = OpenResourceFile("map.pqd");
        const XRect whole{0, 0, 200, 320};
        XActor* panel = XActDeltLoad("brfpnl", &whole, 0, 0, 20);
        XActor* strip = XActDeltLoad("brfmap2", &whole, 0, 0, 50);
        MissionMap.pictureActor = XActAnimLoad("brfbutns", &whole, 0, 12, 0);
        // Four buttons with ids 0, 1, 2 and 5, each placed where MissionMapButtonRect puts it and
        // tagged with its id for the button draw.
        XInputNode* buttons[4] = {};
        const int16_t ids[4] = {0, 1, 2, 5};
        for (int i = 0; i < 4; ++i) {
            XRect r{};
            MissionMapButtonRect(true, ids[i], &r);
            buttons[i] = XInputCreateNode(nullptr, &r, 0, 0);
            buttons[i]->id = ids[i];
        }
        ResetBriefingMap();
        // The panel's tick count starts at 10 and rises by one each timed frame.
        int32_t f = 10;
        Measure(
            state,
            [&] {
                MissionMapPanelTick(panel, f++);
                XActDeltDraw(panel, &whole, &whole, panel->x, panel->y, 1);
                for (XInputNode* b : buttons) MissionMapButtonDraw(b, &b->rect, &whole, 1);
                // Status row and countdown are set again each iteration, so every timed status
                // draw starts from the same values.
                MissionMap.statusRow = 138;
                MissionMap.statusCountdown = 12;
                MissionMapStatusDraw(strip, &whole, &whole, 0, 0, 1);
            },
            kFrameShareMicros, "share_of_5_percent");
        // The briefing map is ended and the mission-map state reset before nodes and actors are
        // freed and the file closed.
        EndBriefingMap();
        ResetMissionMapState();
        XInputDestroyAll();
        XActorFreeChain(XActorFirst());
        XResCloseFile(map);
        return 0;
    });
}
BENCHMARK(BM_MissionMapFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayCdVoiceLine(benchmark::State& state) {
    Ground ground;
    ground.machine.run([&] {
        // The stream reads from drive D and is started with the small ring and read-ahead sizes
        // before the voice is opened.
        XStreamSetSource(1, 'D');
        XStreamInit(kSmallRingBytes, kSmallReadAheadBytes);
        OpenCdVoice();
        // One fixed set of voice parameters serves every iteration, so each timed call starts the
        // same line.
        CdVoice = CdVoiceParameters{2, 5, 'o', 'b', 3};
        Measure(state, [] { PlayCdVoiceLine(); }, kVoiceShareMicros, "share_of_2_percent");
        // Closed in the reverse order of opening; the sound objects left by the plays are freed
        // last.
        CloseCdVoice();
        XStreamShutdown();
        XSndObjFreeChain(XSndObjGetList());
        return 0;
    });
}
BENCHMARK(BM_PlayCdVoiceLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
