// The flight's sound in whole flights: the demo mission flown by a script
// with the engine and every bank, without the engine, and without the
// effects bank and the mission's voice bank is the same flight frame by
// frame; flyrun's sound trace shows the music start from silence, hand over
// at the engine's markers and change mood when the fighting begins, and its
// captured sound is heard throughout without clipping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/sound/gamesnd.h"
#include "game/sound/effects.h"
#include "game/sound/kalix.h"
#include "pc/kalix/kxengine.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/script.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/demo_scenario.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/sound/wavfile.h"
#include "tests/support/democache.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/flighthash.h"

namespace fs = std::filesystem;

namespace {

// Throttle up, shots at two targets, then leave the battle.
const std::vector<std::pair<int, std::string>> kSoundFlight = {
    {100, "type ]"},       {200, "type ]"},       {400, "type t"},      {600, "mouse down 1"},
    {3000, "mouse up 1"},  {3500, "type t"},      {3700, "mouse down 1"}, {7000, "mouse up 1"},
    {16000, "type q"},     {16300, "key press Space"},
};

enum class Sound { EngineAndBanks, NoEngine, NoEffectsNorVoice };

struct SoundFlight {
    std::vector<uint64_t> hashes;  // after every frame
    int exitCode = 0;
    uint8_t missionOver = 0;
    int musicStarts = 0, effectStarts = 0, voiceStarts = 0;  // sounds the engine was told to start
    bool listEmptyAfter = false;                             // no loaded sound left after the flight
};

class FlightSoundScenario : public MissionFlightTest {
protected:
    SoundFlight Fly(Sound sound) {
        TearDown();
        SetUp();
        tools::DemoWriteSound(tree);  // the engine and its configuration
        if (sound == Sound::NoEffectsNorVoice) {
            for (const fs::path& root : {tree.install, tree.cd}) fs::remove(root / "RESOURCE" / "SFXBLAST.PQD");
            fs::remove_all(tree.cd / "VOICE");
        }
        machine->mouse().present = true;
        machine->kalix().setTrace(true, false);
        SoundFlight flight;
        FlightKind = FlightKindCampaign;  // the demo's missions are the campaign's: its voice bank 1M1
        flight.exitCode = MissionFlightTest::Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
            if (sound != Sound::NoEngine) {
                StartSoundSystem();
                EnterSilentSoundMode();
            }
            StartMissionFlight();
            pc::Script s;
            std::string error;
            std::string text;
            const int64_t start = pc::Machine::current().now();
            for (const auto& [ms, command] : kSoundFlight)
                text += std::to_string(start + int64_t{ms} * 1000000) + "ns " + command + "\n";
            EXPECT_TRUE(pc::parseScript(text, s, error)) << error;
            pc::Machine::current().setScript(s);
            for (int frame = 0; frame < 3000 && MissionOver == 0; ++frame) {
                RunFlightFrame();
                flight.hashes.push_back(tools::FlightStateHash());
            }
            flight.missionOver = MissionOver;
            pc::Machine::current().keyboard().type("q");  // leaves the closing goals page
            EndMissionFlight();
            flight.listEmptyAfter = KxLoadedSounds().head == nullptr;
            if (sound != Sound::NoEngine) ShutdownSoundSystem();
        });
        // Started sounds by their ids: effects and clips of the banks below
        // 109, the mission's voice clips 109..127, music segments from 500.
        for (const std::string& line : machine->kalix().trace()) {
            if (line.rfind("StartSound(", 0) != 0) continue;
            const long id = std::strtol(line.c_str() + 11, nullptr, 10);
            if (id >= 500) ++flight.musicStarts;
            else if (id >= 109 && id <= 127) ++flight.voiceStarts;
            else ++flight.effectStarts;
        }
        return flight;
    }
};

TEST_F(FlightSoundScenario, TheFlightIsTheSameWithAndWithoutSound) {
    const SoundFlight full = Fly(Sound::EngineAndBanks);
    ASSERT_EQ(full.exitCode, 7) << machine->stdoutText();
    EXPECT_EQ(full.missionOver, 1) << "the script leaves the battle";
    // The sounds were there to be missed: music, effects and radio clips.
    EXPECT_GT(full.musicStarts, 1);
    EXPECT_GT(full.effectStarts, 0);
    EXPECT_GT(full.voiceStarts, 0);
    EXPECT_TRUE(full.listEmptyAfter);

    for (Sound sound : {Sound::NoEngine, Sound::NoEffectsNorVoice}) {
        const SoundFlight other = Fly(sound);
        ASSERT_EQ(other.exitCode, 7) << int(sound) << ": " << machine->stdoutText();
        ASSERT_EQ(other.hashes.size(), full.hashes.size()) << int(sound);
        for (size_t frame = 0; frame < full.hashes.size(); ++frame)
            ASSERT_EQ(other.hashes[frame], full.hashes[frame]) << int(sound) << ": first difference at frame " << frame;
        if (sound == Sound::NoEngine) {
            EXPECT_EQ(other.musicStarts + other.effectStarts + other.voiceStarts, 0);
        } else {
            EXPECT_GT(other.musicStarts, 1) << "the music store is still there";
            EXPECT_EQ(other.voiceStarts, 0);
            EXPECT_TRUE(other.listEmptyAfter);
        }
    }
}

// The convoy is what the demo mission needs (its freighters' primary goal
// is to leave the battle): hits on a freighter are reported, hits on its
// escort are not.
TEST_F(FlightSoundScenario, HitsOnTheConvoyAreReportedAsCritical) {
    uint8_t freighter = 9, escort = 9;
    const int code = MissionFlightTest::Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
        StartMissionFlight();
        const std::vector<uint16_t> freight = demo_scenario::CraftOf(demo_scenario::kFreight);
        const std::vector<uint16_t> escorts = demo_scenario::CraftOf(demo_scenario::kEscort);
        if (!freight.empty() && !escorts.empty()) {
            freighter = SpeakCriticalHitMessage(freight[0], 70);
            escort = SpeakCriticalHitMessage(escorts[0], 70);
        }
        EndMissionFlight();
    });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    EXPECT_EQ(freighter, 1);
    EXPECT_EQ(escort, 0);
}

// ------------------------------------------------------------------ the program

class FlyrunSoundScenario : public ProgramStateTest {};

// A second whose loudest sample stays below 1/64 of full scale is silent.
constexpr int kHeard = 512;

// The segments the music director loaded, in order, from the engine's
// debug lines "Music: NAME is sound ID"; every id is one of the store's.
std::vector<std::string> LoadedSegments(const std::string& output) {
    std::vector<std::string> names;
    const std::string mark = "debug: Music: ";
    for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
        const size_t name = at + mark.size();
        const size_t is = output.find(" is sound ", name);
        const size_t end = output.find('\n', name);
        if (is == std::string::npos || is > end) continue;
        const long id = std::strtol(output.c_str() + is + 10, nullptr, 10);
        names.push_back(output.substr(name, is - name) + (id >= 500 ? "" : " (not a store id)"));
    }
    return names;
}

size_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    return names.size();
}

TEST_F(FlyrunSoundScenario, TheSoundTraceShowsTheMusicFollowTheFlight) {
    ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/tools/flyrun"));
    ScratchDir scratch;
    tools::DemoTree tree = tools::DemoTreeCreate(scratch.path);
    demo_cache::Build(tree);
    const fs::path script = scratch.path / "leave.txt";
    // Leave the battle after half a minute of flight (loading takes a few
    // seconds; keys wait in the keyboard's queue), then the goals page.
    std::ofstream(script) << "40s type q\n+300ms key press Space\n+600ms key press Enter\n";
    const std::string base = "--backend=headless --sound-trace --drive=C:" + tree.c.string() + " --drive=D:" +
                             tree.d.string() + ":cd --cwd=C:\\\\QENDEMO --stop-ticks=40000 /320 --script=" +
                             script.string();

    // OLDSTYLE.QEN starts with the drones out of range: the quiet mood from
    // silence, its first segment queued; the drones close in and the music
    // leaves the quiet mood through its way out.
    const scenario::ProgramRun quiet = scenario::RunFlyrun(base + " OLDSTYLE");
    EXPECT_NE(quiet.output.find("mission state 3"), std::string::npos) << quiet.output;
    const std::vector<std::string> segments = LoadedSegments(quiet.output);
    ASSERT_GE(segments.size(), 3u) << quiet.output;
    EXPECT_EQ(segments[0], "tro-in");
    EXPECT_EQ(segments[1], "tro-01");
    EXPECT_LT(IndexOf(segments, "tro-out"), segments.size()) << "no way out of the quiet mood";
    // The first hand-over: at a marker, the queued segment swapped in.
    const size_t marker = quiet.output.find("trigger: routine with 1");
    ASSERT_NE(marker, std::string::npos);
    EXPECT_NE(quiet.output.find("Swap(", marker), std::string::npos);

    // DEMO.QEN starts in the middle of the fight (the raiders and the
    // freighters of another side within music range): a fighting mood from
    // silence. Its sound, captured, is heard in every second of the flight
    // and never reaches full scale. The CD answers as fast as the hard disk
    // here: read from a double-speed drive, the mission's voice bank alone
    // keeps the first second of loading silent.
    const fs::path capture = scratch.path / "demo.wav";
    const scenario::ProgramRun fight =
        scenario::RunFlyrun("--fast-cd " + base + " --audio-capture=" + capture.string() + " DEMO");
    const std::vector<std::string> demo = LoadedSegments(fight.output);
    ASSERT_FALSE(demo.empty()) << fight.output;
    EXPECT_EQ(demo[0], "chal-in");

    soundtest::WavFile wav;
    std::string error;
    ASSERT_TRUE(soundtest::ReadWav(capture.string(), wav, error)) << error;
    const std::vector<soundtest::SecondLoudness> seconds = soundtest::LoudnessBySecond(wav);
    EXPECT_GE(seconds.size(), 40u) << "the whole flight";
    // The capture starts with the program: the flight's loading (the
    // mission's voice bank read from the CD among it) is silent, and takes
    // less than three seconds; from the flight's first sound on, every
    // second is heard.
    size_t first = 0;
    while (first < seconds.size() && seconds[first].peak < kHeard) ++first;
    EXPECT_LT(first, 3u) << "the flight's sound starts late";
    for (size_t second = first; second < seconds.size(); ++second) {
        EXPECT_GE(seconds[second].peak, kHeard) << "silent in second " << second;
    }
    for (size_t second = 0; second < seconds.size(); ++second) {
        EXPECT_EQ(seconds[second].fullScale, 0) << "clipped in second " << second;
    }
}

}  // namespace
