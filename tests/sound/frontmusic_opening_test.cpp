// The opening chain's music on the stand-in engine with the demo's banks:
// the scenes entered and left as the driver does (the first scene's entry
// rows at start-up, each scene's rows selected on entry, its frames run
// through the cue object's update, the next scene's entry rows on leaving),
// in virtual time with the engine serviced from the timer. Each scene ends
// with the tabled override, cue or state and its piece playing, the
// piece changes at the engine's own markers where the tables ask for it,
// and no scene from the first on is silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/sound/gamesnd.h"
#include "game/sound/kalix.h"
#include "game/sound/musicstate.h"
#include "game/sound/sndbank.h"
#include "lib/present/xsndobj.h"
#include "pc/audio.h"
#include "pc/kalix/kxengine.h"
#include "tests/front/library_fixture.h"
#include "tools/lib/demo_frontsound.h"
#include "tools/lib/demo_sound.h"

namespace {

// A scene of the opening: its id, the frames its view loop runs here, and
// what holds when it ends.
struct Scene {
    ScreenId id;
    int frames;
    int16_t override, cue, state;
    const char* playing;  // the piece that plays at its end
};

// The chain without a key pressed (100 makes the demo pilot: no frames).
const std::vector<Scene> kOpening = {
    {6, 60, 1, 1, 1, "POINK"},    {8, 50, 1, 4, 1, "title"},    {10, 20, 1, 5, 1, "tocity"},
    {20, 20, 1, 6, 1, "tocity"},  {30, 80, 1, 8, 1, "tocity"},  {40, 20, 1, 9, 1, "tocity"},
    {50, 170, 1, 11, 1, "battle"}, {60, 20, 1, 12, 1, "battle"}, {61, 20, 1, 12, 1, "battle"},
    {70, 20, 1, 13, 1, "battle"}, {71, 20, 1, 14, 1, "battle"}, {72, 20, 1, 14, 1, "battle"},
    {80, 200, 1, 18, 1, "battle"}, {90, 90, 1, 19, 1, "trainpod"}, {100, 0, 1, 19, 1, "trainpod"},
    {110, 40, 0, -1, 2, "mainmen"}, {180, 40, 0, -1, 13, "mainmen"},
};
constexpr int64_t kFrameNanos = 1'000'000'000 / 15;

class OpeningMusicTest : public fronttest::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        tools::DemoWriteSound(tree);
        tools::DemoWriteFrontSound(tree);
    }

    static bool Plays(const char* piece) {
        const intptr_t handle = KxFindSound(piece);
        return handle != 0 && KxGetParam(handle, pc::KX_PARAM_PLAYING) > 0;
    }
    static void Wait(int64_t nanos) {
        const int64_t until = pc::nowNanos() + nanos;
        while (pc::nowNanos() < until) pc::idle();
    }
    // The loudest sample kept since frame `from` of the recording.
    int Peak(size_t from) const {
        const std::vector<int16_t>& kept = machine->audio().kept;
        int peak = 0;
        for (size_t i = from * 2; i < kept.size(); ++i) peak = std::max(peak, std::abs(int(kept[i])));
        return peak;
    }
};

TEST_F(OpeningMusicTest, TheOpeningScenesPlayTheirCuesInOrder) {
    Start();
    machine->kalix().setTrace(true, false);
    machine->audio().keep(true);
    ASSERT_TRUE(Runs([&] {
        StartSoundSystem();
        EnterFrontSoundMode();
        OpenFrontSoundBanks(1);
        ApplyScreenMusicEntry(kOpening.front().id);
        for (size_t s = 0; s < kOpening.size(); ++s) {
            const Scene& scene = kOpening[s];
            const size_t audioFrom = machine->audio().kept.size() / 2;
            SelectScreenMusicCues(scene.id);
            for (int frame = 0; frame < scene.frames; ++frame) {
                XSndObjUpdateAll(frame);
                Wait(kFrameNanos);
            }
            EXPECT_EQ(SetMusicOverride(-1), scene.override) << "scene " << scene.id;
            EXPECT_EQ(GotoMusicCue(-1), scene.cue) << "scene " << scene.id;
            EXPECT_EQ(SetMusicState(-1), scene.state) << "scene " << scene.id;
            EXPECT_TRUE(Plays(scene.playing)) << "scene " << scene.id << ": " << scene.playing;
            EXPECT_TRUE(scene.frames == 0 || Peak(audioFrom) > 500) << "scene " << scene.id << " is silent";
            if (s + 1 < kOpening.size()) LeaveScreenMusic(scene.id, kOpening[s + 1].id);
        }
        CloseFrontSoundBanks();
        XSndObjFreeChain(XSndObjGetList());
        XSndObjFreeChain(XSndObjGetList());
        EnterSilentSoundMode();
        ShutdownSoundSystem();
    }));

    // The changes the tables ask for, in the engine's debug output: the
    // title crawl's empty cue stops the logo's music, the battle begins
    // at the city piece's marker and the training pod at the battle's.
    const std::vector<std::string>& log = machine->kalix().debugLog();
    auto at = [&](const std::string& text, size_t from = 0) {
        return static_cast<size_t>(std::find(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(), text) -
                                   log.begin());
    };
    const size_t drone = at("loading drone...");
    const size_t poink = at("loading POINK...", drone);
    const size_t none = at("Sound Load ERR 2!...", poink);
    const size_t title = at("loading title...", none);
    const size_t battle = at("loading battle...", title);
    const size_t trainpod = at("loading trainpod...", battle);
    EXPECT_LT(trainpod, log.size()) << ::testing::PrintToString(log);
    EXPECT_LT(at("Set trig 1...", battle), trainpod) << "the battle waits for the city piece's marker";
    EXPECT_LT(at("Force state...", trainpod), log.size()) << "the menu's state takes over";
    // Each piece was started once: drone, POINK, title, tocity, battle,
    // trainpod, mainmen.
    size_t starts = 0;
    for (const std::string& line : machine->kalix().trace()) starts += line.rfind("StartSound(", 0) == 0 ? 1 : 0;
    EXPECT_EQ(starts, 7u);
}

}  // namespace
