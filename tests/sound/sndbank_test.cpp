// The front end's sound banks and sound-object driver: the driver's
// operations as the engine sees them, the nested pause, the effects by
// index, the music callbacks of the front-end sound mode, the compaction
// callback, and which banks open and close.
#include "game/sound/sndbank.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/sound/musicstate.h"
#include "lib/platform/xmemcom.h"
#include "lib/platform/xres.h"
#include "lib/present/xsndobj.h"
#include "tests/sound/frontsound_fixture.h"
#include "tools/lib/frontmusic.h"
#include "tools/lib/pqd.h"

namespace {

using frontsoundtest::Engine;
using frontsoundtest::FrontSoundFixture;

// ------------------------------------------------------------------ the driver

class SoundObjectDriverTest : public ProgramStateTest {
protected:
    // Installs the recording engine and names this object's handle "object", so the recorded lines
    // read "StartSound(object,0)" rather than an address.
    void SetUp() override {
        ProgramStateTest::SetUp();
        Engine::Install();
        Engine::Name(Handle(), "object");
    }
    // The object's address, as an integer, is the handle the engine sees; Name ties this value to
    // "object".
    intptr_t Handle() { return reinterpret_cast<intptr_t>(&object); }
    XSoundObject object{};
};

// Operations 3, 4 and 5 all start the sound and differ only in the value written to parameter
// 0x400 (3, 1 and 2). Operations 8 and 10 pass their value and time through unchanged, even when
// negative. Operations 0, 11 and -1 lie outside the table and reach the engine not at all.
TEST_F(SoundObjectDriverTest, EachOperationReachesTheEngineAsTabled) {
    struct Case {
        int16_t op, value, time;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {3, 0, 0, {"StartSound(object,0)", "SetParam(object,0x400,3)"}},
        {4, 0, 0, {"StartSound(object,0)", "SetParam(object,0x400,1)"}},
        {5, 0, 0, {"StartSound(object,0)", "SetParam(object,0x400,2)"}},
        {6, 0, 0, {"StopSound(object)"}},
        {7, 90, 0, {"SetParam(object,0x600,90)"}},
        {8, -3, 600, {"FadeParam(object,0x600,-3,600)"}},
        {9, 20, 0, {"SetParam(object,0x700,20)"}},
        {10, 100, -50, {"FadeParam(object,0x700,100,-50)"}},
        {0, 1, 1, {}},
        {11, 1, 1, {}},
        {-1, 1, 1, {}},
    };
    // Restart clears the recording before each case, so each expectation holds only that
    // operation's lines. Play comes first because, without it, the stop gets the engine's
    // not-playing error (checked below).
    for (const Case& c : cases) {
        Engine::Restart();
        Engine::Play(Handle());
        SoundObjectDriver(c.op, &object, c.value, c.time);
        EXPECT_EQ(Engine::lines, c.expected) << "operation " << c.op;
    }
    // The engine's answer comes back.
    Engine::Restart();
    // After Restart with no Play, the stop fails. The driver returns the engine's own error code
    // rather than a code of its own.
    EXPECT_EQ(SoundObjectDriver(6, &object, 0, 0), pc::KX_ERR_NOT_PLAYING);
}

// Pausing is nested. Only the outermost pause saves the master volume and zeroes it, and only the
// matching outermost resume puts it back. Inner pauses and resumes reach the engine only as Pause
// and Resume.
TEST_F(SoundObjectDriverTest, ResumeGivesBackTheMasterVolumeOfTheOutermostPause) {
    Engine::masterVolume = 93;
    // Outermost pause: the engine is paused first, then the volume is set to 0, after 93 has been
    // saved.
    SoundObjectDriver(1, nullptr, 0, 0);
    EXPECT_EQ(Engine::lines, (std::vector<std::string>{"Pause()", "GroupVolume(0,0)"}));
    EXPECT_EQ(Engine::masterVolume, 0);
    // A prompt inside a paused screen pauses again: the volume saved stays.
    Engine::lines.clear();
    SoundObjectDriver(1, nullptr, 0, 0);
    SoundObjectDriver(2, nullptr, 0, 0);
    EXPECT_EQ(Engine::lines, (std::vector<std::string>{"Pause()", "Resume()"}));
    EXPECT_EQ(Engine::masterVolume, 0);
    Engine::lines.clear();
    // Outermost resume, in the reverse order: the saved 93 is restored before Resume, and the
    // depth returns to 0.
    SoundObjectDriver(2, nullptr, 0, 0);
    EXPECT_EQ(Engine::lines, (std::vector<std::string>{"GroupVolume(0,93)", "Resume()"}));
    EXPECT_EQ(Engine::masterVolume, 93);
    EXPECT_EQ(Engine::pauseDepth, 0);
    // A resume without a pause does nothing.
    Engine::lines.clear();
    // At depth 0 an extra resume is ignored, so the saved volume cannot be applied twice.
    SoundObjectDriver(2, nullptr, 0, 0);
    EXPECT_TRUE(Engine::lines.empty());
    EXPECT_EQ(Engine::masterVolume, 93);
}

// An argument of 0 pauses, and 1 and 7 both resume. Two resumes after one pause both reach the
// engine, so this callback does not follow the driver's nesting rule.
TEST_F(SoundObjectDriverTest, TheCompactionCallbackPausesBeforeAndResumesAfter) {
    OnSoundMemoryMove(0);
    OnSoundMemoryMove(1);
    OnSoundMemoryMove(7);
    EXPECT_EQ(Engine::lines, (std::vector<std::string>{"Pause()", "Resume()", "Resume()"}));
}

// ------------------------------------------------------------------ the banks

class FrontBanksTest : public FrontSoundFixture {
protected:
    // The names of the listed sound objects the engine was told to start,
    // in order.
    static std::vector<std::string> Started() {
        // Returns the name of each listed object whose handle appears in a "StartSound(" line. An
        // id with no listed object is skipped.
        std::vector<std::string> names;
        for (const std::string& l : Engine::Of("StartSound(")) {
            // 11 is the length of "StartSound(", so id is the text from there up to the first
            // comma, the handle as the engine printed it.
            const std::string id = l.substr(11, l.find(',') - 11);
            for (XSoundObject* o = XSndObjGetList(); o != nullptr; o = o->next)
                if (id == Id(o)) names.emplace_back(o->name, strnlen(o->name, 8));
        }
        return names;
    }
    // Whether a registered file holds the resource.
    static bool Holds(uint32_t type, const char* name) { return XResFind(type, name) != nullptr; }
    // The address in decimal, matching how the engine writes a handle that has no name.
    static std::string Id(const XSoundObject* o) { return std::to_string(reinterpret_cast<intptr_t>(o)); }
    // Writes a one-entry, directory-form bank holding 64 bytes of 1 into the resource folder. A
    // failed encode aborts only this helper, not the calling test.
    void AddBank(const std::string& file, const std::string& type, const std::string& name) {
        tools::PqdContainer bank;
        tools::PqdAdd(bank, type, name, std::vector<uint8_t>(64, 1));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::PqdEncode(bank, tools::PqdForm::Directory, bytes, error)) << error;
        PutHostFile(Resource(file), std::string(bytes.begin(), bytes.end()));
    }
};

// With seed 55 fixed, the 40 plays are expected to reach all four door variants and nothing else.
TEST_F(FrontBanksTest, TheDoorSoundIsOneOfFourAtRandom) {
    Open();
    std::minstd_rand generator(55);
    // The lambda captures nothing, so it reaches the generator through this function-local static.
    static std::minstd_rand* source = nullptr;
    source = &generator;
    // Masking with 0x7FFF keeps each draw within 0..32767, so it fits a non-negative int16.
    SetFrontSoundRandom([] { return static_cast<int16_t>((*source)() & 0x7FFF); });
    ASSERT_TRUE(Runs([&] {
        for (int i = 0; i < 40; ++i) PlayFrontSound(1, 0);
    }));
    const std::vector<std::string> started = Started();
    ASSERT_EQ(started.size(), 40u);
    const std::set<std::string> doors(started.begin(), started.end());
    EXPECT_EQ(doors, (std::set<std::string>{"door-1", "door-1a", "door-1b", "door-1c"}));
    // Without a source of the front end's the module's own serves.
    SetFrontSoundRandom(nullptr);
    Engine::lines.clear();
    ASSERT_TRUE(Runs([&] {
        for (int i = 0; i < 40; ++i) PlayFrontSound(1, 0);
    }));
    const std::vector<std::string> own = Started();
    EXPECT_EQ(std::set<std::string>(own.begin(), own.end()).size(), 4u);
}

// Index 11 is "button-1". Playing it starts the sound, sets 0x400 to 1 and sets 0x600 to the
// volume 80, and the object stays held for reuse.
TEST_F(FrontBanksTest, AnEffectIsStartedHeldOnceAndGivenItsVolume) {
    Open();
    XSoundObject* button = nullptr;
    ASSERT_TRUE(Runs([&] {
        PlayFrontSound(11, 80);
        button = XSndObjFind("button-1", XSNDOBJ_TYPE_VOIC);
    }));
    ASSERT_NE(button, nullptr);
    const std::string b = Id(button);
    EXPECT_EQ(Engine::lines, (std::vector<std::string>{"StartSound(" + b + ",0)", "SetParam(" + b + ",0x400,1)",
                                                       "SetParam(" + b + ",0x600,80)"}));
    EXPECT_NE(XSndObjIsHeld(button), 0);
    // Played again it is the same object; volume 0 leaves the volume.
    const XSoundObject* reg = nullptr;
    ASSERT_TRUE(Runs([&] {
        Engine::lines.clear();
        // Volume 0 leaves out the 0x600 line, so the earlier 80 stands. The same held object is
        // started again, not a new one.
        PlayFrontSound(11, 0);
        EXPECT_EQ(XSndObjFind("button-1", XSNDOBJ_TYPE_VOIC), button);
        FadeFrontSound(11, 0, 30);
        StopFrontSound(11);
        PlayFrontVoice(1);  // "reg1" as speech at priority 4
        reg = XSndObjFind("reg1", XSNDOBJ_TYPE_VOIC);
    }));
    ASSERT_NE(reg, nullptr);
    const std::string r = Id(reg);
    EXPECT_EQ(Engine::lines, (std::vector<std::string>{"StartSound(" + b + ",0)", "SetParam(" + b + ",0x400,1)",
                                                       "FadeParam(" + b + ",0x600,0,30)", "StopSound(" + b + ")",
                                                       "StartSound(" + r + ",0)", "SetParam(" + r + ",0x400,2)",
                                                       "SetParam(" + r + ",0x500,4)"}));
}

// With QENSFX2.PQD gone and every index here out of range or never played, no call may create an
// object or send a line. The list head stays the same, and the engine log stays empty.
TEST_F(FrontBanksTest, MissingEffectsAndIndicesOutOfRangeDoNothing) {
    std::filesystem::remove(Resource("QENSFX2.PQD"));
    Open();
    ASSERT_TRUE(Runs([] {
        XSoundObject* const before = XSndObjGetList();
        PlayFrontSound(11, 80);  // "button-1" is in the missing bank
        for (int16_t index : {int16_t{0}, int16_t{20}, int16_t{-1}}) PlayFrontSound(index, 80);
        for (int16_t index : {int16_t{0}, int16_t{21}}) PlayFrontVoice(index);
        FadeFrontSound(20, 0, 10);
        FadeFrontSound(-1, 0, 10);
        // This object exists in a bank, but it has no sound object yet. A fade therefore has
        // nothing to act on.
        FadeFrontSound(2, 0, 10);  // "door-1a" is there but was never played
        StopFrontSound(20);
        StopFrontSound(9);
        EXPECT_EQ(XSndObjGetList(), before);
    }));
    EXPECT_TRUE(Engine::lines.empty()) << ::testing::PrintToString(Engine::lines);
}

// The name is upper-cased only to look up the resource; the object keeps the spelling it was asked
// for ("tocity"). Names of 1 to 8 characters can load, while an empty name, a null name or a
// 9-character name gives 0.
TEST_F(FrontBanksTest, TheMusicCallbacksLoadByUpperCaseNameAndFreeWhatTheyLoaded) {
    AddBank("QENMUS2.PQD", "GMID", "ABCDEFGH");
    Open();
    ASSERT_TRUE(Runs([] {
        const intptr_t tocity = LoadFrontMusic("tocity");
        ASSERT_NE(tocity, 0);
        XSoundObject* o = reinterpret_cast<XSoundObject*>(tocity);
        EXPECT_EQ(o->type, XSNDOBJ_TYPE_GMID);
        EXPECT_EQ(std::string(o->name, 6), "tocity");
        EXPECT_NE(XSndObjIsGameHeld(o), 0);
        const intptr_t mixed = LoadFrontMusic("PoInK");
        EXPECT_NE(mixed, 0) << "found as POINK";
        EXPECT_NE(LoadFrontMusic("abcdefgh"), 0) << "eight characters";
        EXPECT_EQ(LoadFrontMusic("abcdefghi"), 0) << "nine characters";
        EXPECT_EQ(LoadFrontMusic(""), 0);
        EXPECT_EQ(LoadFrontMusic(nullptr), 0);
        EXPECT_EQ(LoadFrontMusic("nothing"), 0);
        // Freed: gone from the list; an unknown handle is left alone.
        EXPECT_EQ(FreeFrontMusic(tocity), 1);
        EXPECT_EQ(XSndObjFind("tocity", XSNDOBJ_TYPE_GMID), nullptr);
        EXPECT_EQ(FreeFrontMusic(tocity), 1);
        EXPECT_EQ(FreeFrontMusic(mixed), 1);
        EXPECT_EQ(FreeFrontMusic(reinterpret_cast<intptr_t>(XSndObjFind("abcdefgh", XSNDOBJ_TYPE_GMID))), 1);
    }));
}

// With QENSFX.PQD missing, its sounds are absent, but the other banks still open. Close removes
// exactly those, and a second close neither fails nor records a failure.
TEST_F(FrontBanksTest, OnlyTheBanksThatOpenedAreClosed) {
    std::filesystem::remove(Resource("QENSFX.PQD"));
    Start();
    ASSERT_TRUE(Runs([&] {
        OpenFrontSoundBanks(1);
        EXPECT_FALSE(Holds(XSNDOBJ_TYPE_VOIC, "door-1"));
        EXPECT_TRUE(Holds(XSNDOBJ_TYPE_VOIC, "button-1"));
        EXPECT_TRUE(Holds(XSNDOBJ_TYPE_GMID, "TOCITY"));
        EXPECT_TRUE(Holds(XSNDOBJ_TYPE_VOIC, "speech-1"));
        CloseFrontSoundBanks();
        EXPECT_FALSE(Holds(XSNDOBJ_TYPE_VOIC, "button-1"));
        EXPECT_FALSE(Holds(XSNDOBJ_TYPE_GMID, "TOCITY"));
        EXPECT_FALSE(Holds(XSNDOBJ_TYPE_VOIC, "speech-1"));
        CloseFrontSoundBanks();  // a second close finds nothing to do
    }));
    EXPECT_EQ(XLibLastFailure().code, 0);
}

// The two optional banks cause no failure when absent, and are registered and later removed when
// present.
TEST_F(FrontBanksTest, TheOptionalBanksOpenWhenTheirFilesArePresent) {
    Start();
    ASSERT_TRUE(Runs([&] {
        OpenFrontSoundBanks(0);
        EXPECT_FALSE(Holds(XSNDOBJ_TYPE_VOIC, "more"));
        CloseFrontSoundBanks();
    }));
    AddBank("QENSPCH2.PQD", "VOIC", "more");
    AddBank("QENMUS2.PQD", "GMID", "MORE");
    ASSERT_TRUE(Runs([&] {
        OpenFrontSoundBanks(0);
        EXPECT_TRUE(Holds(XSNDOBJ_TYPE_VOIC, "more"));
        EXPECT_TRUE(Holds(XSNDOBJ_TYPE_GMID, "MORE"));
        CloseFrontSoundBanks();
        EXPECT_FALSE(Holds(XSNDOBJ_TYPE_VOIC, "more"));
        EXPECT_FALSE(Holds(XSNDOBJ_TYPE_GMID, "MORE"));
    }));
}

// Open(1) sets the music flag and creates the cue object. The cue is game-held and keeps its
// update callback, OnFilmMusicCue.
TEST_F(FrontBanksTest, TheCueObjectLivesFromOpeningToClosingWithTheMusicFlag) {
    Open(1);
    XSoundObject* cue = GetMusicCueObject();
    ASSERT_NE(cue, nullptr);
    EXPECT_NE(XSndObjIsGameHeld(cue), 0);
    EXPECT_NE(XSndObjKeepsUpdate(cue), 0);
    EXPECT_EQ(XSndObjGetUpdate(cue), &OnFilmMusicCue);
    EXPECT_EQ(GetFrontMusicFlag(), 1);
    ASSERT_TRUE(Runs([&] {
        // Freeing the whole chain, as a screen's end does, passes over the game-held cue, so the
        // cue is left as the only object.
        XSndObjFreeChain(XSndObjGetList());  // a screen's end
        EXPECT_EQ(XSndObjGetList(), cue);
        CloseFrontSoundBanks();
        EXPECT_EQ(XSndObjGetList(), nullptr);
        EXPECT_EQ(GetMusicCueObject(), nullptr);
        EXPECT_EQ(GetFrontMusicFlag(), 0);
    }));
    EXPECT_TRUE(Engine::Printed("Stop script!..."));
    // The driver is gone: a sound object no longer reaches the engine.
    Engine::lines.clear();
    XSoundObject stray{};
    // Once the banks close, the driver is uninstalled. Stopping any object then returns 0 and
    // reaches no engine.
    EXPECT_EQ(XSndObjStop(&stray), 0);
    EXPECT_TRUE(Engine::lines.empty());
}

// Compacting a block calls the bank's callback once with 0 and once with a nonzero value, giving
// one Pause and one Resume. Closing the banks unregisters the callback.
TEST_F(FrontBanksTest, ACompactionOfMusicMemoryPausesTheEngineOnce) {
    Open();
    ASSERT_TRUE(Runs([] {
        Engine::lines.clear();
        XMemComCompactBlock(0, 1);
        EXPECT_EQ(Engine::lines, (std::vector<std::string>{"Pause()", "Resume()"}));
        CloseFrontSoundBanks();
        Engine::lines.clear();
        XMemComCompactBlock(0, 1);
        EXPECT_TRUE(Engine::lines.empty()) << "the callback went with the banks";
    }));
}

}  // namespace
