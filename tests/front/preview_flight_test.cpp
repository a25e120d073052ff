// A flight after the craft preview runs exactly as one without: the demo
// mission's state after every frame, and its picture, are the same whether
// or not a preview was opened, drawn and closed before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/front/preview.h"
#include "game/render/vesa.h"
#include "game/sim/mission.h"
#include "pc/capture.h"
#include "tests/front/library_fixture.h"
#include "tests/support/democache.h"
#include "tools/lib/demo_cockpit.h"
#include "tools/lib/demo_flight.h"
#include "tools/lib/demo_flightsound.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/flighthash.h"
#include "tools/lib/modelbank.h"
#include "tools/lib/strings.h"

namespace {

class PreviewFlightTest : public fronttest::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        demo_cache::Write("previewflight", tree, [](tools::DemoTree& t) {
            tools::DemoWriteFlightData(t);
            tools::DemoWriteModelBanks(t);
            tools::DemoWriteStrings(t);
            tools::DemoWriteFlightSound(t);
            tools::DemoWriteMissions(t);
            tools::DemoWriteOptions(t);
            tools::DemoWriteCockpits(t);
            tools::DemoWritePreview(t);
        });
        tools::PqdContainer ships;
        PqdAdd(ships, "SHIP", "LANCE", tools::DemoShipModel(4));
        std::string error;
        ASSERT_TRUE(tools::PqdWriteFile(tree.install / "RESOURCE" / "TESTSHIP.PQD", ships, tools::PqdForm::Directory,
                                        error))
            << error;
    }

    static uint64_t ScreenHash() {
        const std::string text = pc::imageHash(pc::captureScreen(pc::Machine::current()));
        return std::hash<std::string>{}(text);
    }

    // The state hashes of 120 frames of the demo mission, after a preview
    // of each mode when `preview` is set.
    std::vector<uint64_t> Fly(bool preview, int64_t& flightStart) {
        TearDown();
        machine.reset();
        started = false;
        pools = XMemPools{};
        SetUp();
        // The game's pools: a flight needs them.
        poolBlockBytes = 0x400000;
        poolBlocks = 2;
        Start();
        std::vector<uint64_t> hashes;
        EXPECT_TRUE(Runs([&] {
            if (preview) {
                for (int16_t mode : {kPreviewTraining, kPreviewCombat, kPreviewBlueprint}) {
                    OpenCraftPreview(mode);
                    LoadPreviewModel("testship.pqd", "lance", 0);
                    for (int16_t kind = 0; kind < kPreviewViewCount; ++kind) {
                        const PreviewViewRecord& v = GetPreviewView(kind);
                        if (v.exists == 0) continue;
                        for (int32_t f = 0; f < 3; ++f) {
                            TickPreviewView(v.actor, f);
                            DrawPreviewView(v.actor, nullptr, nullptr, v.left, v.top, 1);
                        }
                    }
                    CloseCraftPreview();
                }
            }
            // The flight starts at the same machine time in both runs, so that
            // the timer's palette steps fall alike.
            pc::Machine& m = pc::Machine::current();
            while (m.now() < flightStart) m.idle();
            flightStart = m.now();
            FlightDisplay.requestedMode = kFlightMode320;
            std::strcpy(MissionFileName, "mission\\DEMO.QEN");
            StartMissionFlight();
            for (int frame = 0; frame < 120; ++frame) {
                RunFlightFrame();
                hashes.push_back(tools::FlightStateHash());
                // The picture too: what the renderer draws depends on the
                // state the preview changes.
                if (frame % 20 == 19) hashes.push_back(ScreenHash());
            }
            EndMissionFlight();
        }));
        machine->clearStdout();
        return hashes;
    }
};

TEST_F(PreviewFlightTest, AFlightRunsAlikeWithAndWithoutAPreviewBeforeIt) {
    int64_t start = 0;
    const std::vector<uint64_t> with = Fly(true, start);
    const int64_t withStart = start;
    const std::vector<uint64_t> without = Fly(false, start);
    EXPECT_LT(start - withStart, 100'000'000) << "started within 0.1 s of each other";
    ASSERT_EQ(without.size(), 126u);
    ASSERT_EQ(with.size(), 126u);
    for (size_t frame = 0; frame < without.size(); ++frame)
        ASSERT_EQ(without[frame], with[frame]) << "first difference at frame " << frame;
}

}  // namespace
