// The frame render in a started flight: the renderer's scene (RENDER.QEN
// with its objects put in by hand) drawn frame by frame from the cockpit and
// the chase camera, pinned to exact pictures in both display modes; and a
// flight replayed from the same records comes out the same however often
// it is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/flight/missionflight.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/vesa.h"
#include "game/sim/ai.h"
#include "game/sim/motion.h"
#include "game/sim/objtable.h"
#include "pc/capture.h"
#include "tests/flight/missionflight_fixture.h"
#include "tools/lib/flighthash.h"
#include "tools/lib/renderscene.h"

namespace {

class FrameFlightTest : public MissionFlightTest {
public:
    void SetUp() override {
        MissionFlightTest::SetUp();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::QenEncode(tools::RenderSceneMission(), tools::QenLayout::Newer, bytes, error)) << error;
        WriteDataFile("MISSION/RENDER.QEN", bytes);
    }

    // Flies the scene's mission with `body` between its start and its end
    // (the scene in place); false when the flight ended on its own.
    bool Scene(uint16_t mode, const std::function<void()>& body) {
        TearDown();
        SetUp();
        const int code = Fly(mode, tools::kRenderSceneMissionName, [&] {
            StartMissionFlight();
            tools::PlaceRenderScene();
            body();
            EndMissionFlight();
        });
        EXPECT_EQ(code, 7) << machine->stdoutText();
        return code == 7;
    }

    static std::string ScreenHash() { return pc::imageHash(pc::captureScreen(pc::Machine::current())); }

    // Frame `frame` of the scene, drawn.
    static void DrawSceneFrame(uint32_t frame, bool chase) {
        tools::StepRenderScene(frame);
        tools::ViewRenderScene(chase);
        DrawFlightFrame();
    }
};

// The view's colours: many where the whole scene is on screen.
size_t DistinctColours(const pc::Image& image) {
    std::vector<bool> seen(1 << 24, false);
    size_t n = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        const size_t c = size_t(image.rgb[i]) << 16 | size_t(image.rgb[i + 1]) << 8 | image.rgb[i + 2];
        if (!seen[c]) {
            seen[c] = true;
            ++n;
        }
    }
    return n;
}

TEST_F(FrameFlightTest, TheScenesFramesArePinned) {
    struct Shot {
        uint16_t mode;
        uint32_t frame;
        bool chase;
        const char* hash;
    };
    const Shot shots[] = {
        {kFlightMode320, 0, false, "c1248cbde7070f41"},
        {kFlightMode320, 40, true, "aa8ff24dced01e0a"},
        {kFlightMode640, 12, false, "4de7c7ca6c332a21"},
        {kFlightMode640, 70, true, "f0d848d3d33fbb69"},
    };
    for (const Shot& shot : shots) {
        std::string hash;
        size_t colours = 0;
        ASSERT_TRUE(Scene(shot.mode, [&] {
            // The chase ring fills over the frames before the shot.
            for (uint32_t f = 0; f <= shot.frame; ++f) DrawSceneFrame(f, shot.chase);
            hash = ScreenHash();
            colours = DistinctColours(pc::captureScreen(pc::Machine::current()));
            if (const char* out = std::getenv("ORVIK_FRAME_PNG")) {
                pc::writePng(std::string(out) + "_" + std::to_string(shot.mode) + "_" + std::to_string(shot.frame) +
                                 ".png",
                             pc::captureScreen(pc::Machine::current()));
            }
        }));
        EXPECT_GT(colours, 20u) << shot.frame;
        EXPECT_EQ(hash, shot.hash) << "mode " << std::hex << shot.mode << std::dec << " frame " << shot.frame;
    }
}

// A replay takes its steps from the film's records, so its simulation must
// not depend on the frames drawn: every frame-skip setting, the fast mode
// and drawing only the first frame give the same state after every frame,
// and the craft the simulation had current stays current.
TEST_F(FrameFlightTest, AReplayIsTheSameHoweverOftenItIsDrawn) {
    struct Setting {
        uint8_t skip;
        uint8_t fast;
    };
    const Setting settings[] = {{1, 0}, {2, 0}, {3, 0}, {7, 0}, {255, 0}, {1, 1}};
    constexpr int kFrames = 90;
    std::vector<std::vector<uint64_t>> runs;
    for (const Setting& s : settings) {
        std::vector<uint64_t> hashes;
        ASSERT_TRUE(Scene(kFlightMode320, [&] {
            tools::StepRenderScene(0);
            // The craft hover in sight while their controllers turn them,
            // so that drawn frames meet stale orientations; a gate of the
            // course (drawn, never run by the AI) in the last craft slot.
            for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
                ObjectSlot& object = ObjectTable[slot];
                CraftState& craft = CraftStates[slot];
                object.speed = 0;
                craft.pitchCommand = object.pitch;
                craft.primaryWorking = SystemFlightControl;
                craft.headingController = AttitudeController{0x800, 0xFFFF, 1, 0, Wrap16(object.heading + 0x7FFF), 0xFFFF};
            }
            ObjectTable[31] = ObjectTable[1];
            ObjectTable[31].slotClass = 14;
            ObjectTable[31].status = 6;
            // Cockpit camera angles for the replay (the film's camera keeps
            // what it is given).
            SetupCamera(0, 0x4000, 0, 0, 0, 0, nullptr);
            FilmPlayback = 1;
            FilmFastMode = s.fast;
            FrameSkipFactor = s.skip;
            FrameSkipCountdown = 0;
            // Every frame replays one record (no keys, stick or buttons)
            // with its own step. The input step takes a record only on drawn
            // frames, so the record is put back in place every frame: the
            // frames differ only in what is drawn.
            uint8_t record[kInputRecordBytes] = {};
            FilmRecordCount = 0xFFFFFFFF;
            for (int frame = 0; frame < kFrames; ++frame) {
                FilmRecord = record;
                record[kInputRecordTicks] = static_cast<uint8_t>(4 + frame % 9 * 3);
                CurrentCraftState = &CraftStates[frame % 5];
                RunFlightFrame();
                // The skip counters are the drawing's own.
                const uint8_t factor = FrameSkipFactor, countdown = FrameSkipCountdown;
                FrameSkipFactor = 1;
                FrameSkipCountdown = 0;
                hashes.push_back(tools::FlightStateHash() ^ uint64_t(CurrentCraftState - CraftStates.data()));
                FrameSkipFactor = factor;
                FrameSkipCountdown = countdown;
            }
            FilmPlayback = 0;
            FilmRecord = nullptr;
        }));
        runs.push_back(hashes);
    }
    for (size_t r = 1; r < runs.size(); ++r) {
        ASSERT_EQ(runs[r].size(), runs[0].size());
        for (size_t f = 0; f < runs[0].size(); ++f)
            ASSERT_EQ(runs[r][f], runs[0][f]) << "skip " << int(settings[r].skip) << " fast " << int(settings[r].fast)
                                              << ": first difference at frame " << f;
    }
    EXPECT_NE(runs[0].front(), runs[0].back());
}

}  // namespace
