// The film viewer as the flight's mode 1 on the demo data set: a film that
// is missing or refused ends the viewer at once, as Esc does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/flight/filmsnap.h"
#include "game/flight/filmview.h"
#include "game/flight/missionflight.h"
#include "game/front/startenv.h"
#include "pc/script.h"
#include "tests/flight/missionflight_fixture.h"
#include "tools/lib/filmgen.h"

namespace {

class FilmViewerTest : public MissionFlightTest {
public:
    // Whether the install folder holds `name` in any letter case.
    bool Installed(const std::string& name) const {
        for (const auto& entry : std::filesystem::directory_iterator(tree.install)) {
            std::string file = entry.path().filename().string();
            for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (file == name) return true;
        }
        return false;
    }
};

TEST_F(FilmViewerTest, AMissingOrRefusedFilmEndsTheViewerAtOnce) {
    // A file too short for a snapshot, and a name no file has.
    std::ofstream(tree.install / "SHORT.CLP", std::ios::binary) << std::string(100, '\x01');
    for (const char* name : {"SHORT", "NOFILM"}) {
        uint8_t state = 0;
        uint16_t playback = 1;
        const int code = Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
            std::strcpy(FilmName, name);
            MissionState = 3;
            RunMissionFlight(1);
            state = MissionState;
            playback = FilmPlayback;
        });
        EXPECT_EQ(code, 7) << name << machine->stdoutText();
        EXPECT_EQ(state, 16) << name;
        EXPECT_EQ(playback, 0) << name;
        // Nothing is left of the film to play.
        EXPECT_FALSE(Installed("start.rpy")) << name;
        EXPECT_FALSE(Installed("input.spl")) << name;
    }
}

// Take control: S in the middle of the long film flies on live from there
// until the battle is left ('q', Space); then the film is back, paused at
// its start in the state its first frame had; Esc leaves the viewer.
TEST_F(FilmViewerTest, TakingControlFliesLiveAndThenTheFilmStandsPausedAtItsStart) {
    tools::FilmScript script;
    for (const tools::FilmScript& s : tools::DemoFilmScripts())
        if (tools::FilmScriptRecords(s).size() > kInputChunkRecords * kInputRecordBytes) script = s;
    ASSERT_FALSE(script.name.empty());
    std::vector<uint8_t> clip;
    tools::FilmRun made;
    // The frame step the film starts with: a paused viewer counts its own
    // drawing time there (the camera's step), and each played frame takes
    // its step from its record.
    uint16_t startTicks = 0;
    uint16_t startRate = 0;
    ASSERT_EQ(Fly(kFlightMode320, script.mission.c_str(),
                  [&] {
                      InstallDrive = 'c';
                      std::strcpy(InstallDirectory, "QENDEMO");
                      std::string error;
                      ASSERT_TRUE(tools::MakeFilm(script, clip, made, false, error)) << error;
                      ASSERT_TRUE(ReadFlightSnapshot(clip.data() + kFilmHeaderBytes, kFlightSnapshotBytes));
                      startTicks = FrameTicks;
                      startRate = FrameRate;
                  }),
              7);
    std::ofstream(tree.install / (script.name + ".CLP"), std::ios::binary)
        .write(reinterpret_cast<const char*>(clip.data()), static_cast<std::streamsize>(clip.size()));

    // What the viewer holds every 50 ms of the machine's time.
    struct Sample {
        uint16_t playback;
        uint32_t played;
        uint8_t playing;
        uint8_t takeControl;
        bool steers;    // what the machine was told of the mouse
        uint64_t hash;  // with the film's own frame step
    };
    std::vector<Sample> samples;
    uint8_t state = 0;
    const int code = Fly(kFlightMode320, script.mission.c_str(), [&] {
        InstallDrive = 'c';
        std::strcpy(InstallDirectory, "QENDEMO");
        std::strcpy(FilmName, script.name.c_str());
        const int64_t t0 = pc::Machine::current().now();
        std::string text;
        for (int64_t ms = 50; ms <= 1100; ms += 50) {
            const std::string time = std::to_string(t0 + ms * 1'000'000) + "ns ";
            if (ms == 100) text += time + "key press P\n";
            if (ms == 600) text += time + "key press S\n";
            if (ms == 650) text += time + "key press Q\n";
            if (ms == 700) text += time + "key press Space\n";
            if (ms == 1050) text += time + "key press Esc\n";
            text += time + "capture sample\n";
        }
        pc::Script keys;
        std::string error;
        ASSERT_TRUE(pc::parseScript(text, keys, error)) << error;
        machine->setScript(keys);
        machine->onScriptEvent = [&](const pc::ScriptEvent&) {
            const uint16_t ticks = FrameTicks;
            const uint16_t rate = FrameRate;
            FrameTicks = startTicks;
            FrameRate = startRate;
            samples.push_back({FilmPlayback, RecordsPlayed, FilmPlaying, FilmViewer.takeControl,
                               machine->mouseSteers(), tools::FilmStateHash()});
            FrameTicks = ticks;
            FrameRate = rate;
        };
        MissionState = 3;
        RunMissionFlight(1);
        machine->onScriptEvent = nullptr;
        state = MissionState;
    });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    EXPECT_EQ(state, 16);

    // The film played, then the live flight went on from the middle of it.
    const auto live = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.takeControl != 0; });
    ASSERT_NE(live, samples.end());
    ASSERT_NE(live, samples.begin());
    const Sample& before = *(live - 1);
    EXPECT_EQ(before.playback, 1);
    EXPECT_FALSE(before.steers) << "a film playing is not steered";
    EXPECT_EQ(before.playing, 1);
    EXPECT_GT(before.played, 0u);
    EXPECT_LT(before.played, made.frames);
    std::vector<uint64_t> liveHashes;
    auto back = live;
    int steered = 0;
    for (; back != samples.end() && back->takeControl != 0; ++back) {
        EXPECT_EQ(back->playback, 0);
        steered += back->steers ? 1 : 0;
        liveHashes.push_back(back->hash);
    }
    EXPECT_GE(std::set<uint64_t>(liveHashes.begin(), liveHashes.end()).size(), 2u) << "no live frames were flown";
    EXPECT_GE(steered, 1) << "the live flight steers by the mouse";

    // Back in the viewer: paused at the start, in the film's first state.
    ASSERT_NE(back, samples.end()) << "the viewer did not come back after the live flight";
    for (; back != samples.end(); ++back) {
        EXPECT_EQ(back->playback, 1);
        EXPECT_FALSE(back->steers);
        EXPECT_EQ(back->played, 0u);
        EXPECT_EQ(back->playing, 0);
        EXPECT_EQ(back->hash, made.hashes[0].hash);
    }
}

}  // namespace
