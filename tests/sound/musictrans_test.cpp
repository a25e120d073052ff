// The front end's music transitions on a recording engine: each type of
// change as the engine sees it, one row per case, the scan before a cue
// change, the pause around every start and every armed trigger, and the
// caller's reference given up.
#include "game/sound/musictrans.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/sound/kalix.h"
#include "tests/sound/frontengine.h"
#include "tests/support/programstate.h"

namespace {

using frontsoundtest::Engine;
using Lines = std::vector<std::string>;

// The handles are distinct values; SetUp names them so that engine lines read old, new and other.
constexpr intptr_t kOld = 0x1000;
constexpr intptr_t kNew = 0x2000;
constexpr intptr_t kOther = 0x3000;

// The playing checks, hook clearing and trigger removal that open every
// change from a playing old sequence.
const Lines kOpening = {"GetParam(old,0x100)", "SetHook(old,0)", "ClearTrigger(-1,-1,-1)"};

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    // Parts are appended in the order given, so Join({kOpening, Crossfade(400, 30)}) yields the
    // opening lines followed by the cross-fade.
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Every start and every trigger lies between a pause and its resume.
::testing::AssertionResult Bracketed(const Lines& lines) {
    // depth counts the pauses still open. A start or trigger at depth 0 or below fails, and a
    // resume before any pause drives depth negative, so everything after it fails too.
    int depth = 0;
    for (const std::string& l : lines) {
        if (l == "Pause()") ++depth;
        if (l == "Resume()") --depth;
        if ((l.rfind("StartSound(", 0) == 0 || l.rfind("SetTrigger(", 0) == 0) && depth <= 0)
            return ::testing::AssertionFailure() << l << " outside a pause";
    }
    // A pause left without its resume fails even when every start lay inside it.
    if (depth != 0) return ::testing::AssertionFailure() << "pauses left open: " << depth;
    return ::testing::AssertionSuccess();
}

class MusicTransitionTest : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        // The recording engine is installed before the names, which are presumably attached to it.
        Engine::Install();
        Engine::Name(kOld, "old");
        Engine::Name(kNew, "new");
        Engine::Name(kOther, "other");
    }
};

// The new sequence started in the music group, faded in when fadeIn is
// not 0.
Lines StartNew(int fadeIn) {
    Lines l = {"Pause()", "StartSound(new,0)", "SetParam(new,0x400,4)"};
    // A non-zero fade-in adds two lines, a set to 0 and then a fade to 127 over fadeIn;
    // StartNew(30) gives six lines and StartNew(0) gives four.
    if (fadeIn != 0)
        l.insert(l.end(), {"SetParam(new,0x600,0)", "FadeParam(new,0x600,127," + std::to_string(fadeIn) + ")"});
    l.push_back("Resume()");
    return l;
}

Lines Crossfade(int fadeOut, int fadeIn) {
    // The old sequence is faded to 0 over fadeOut before the new one starts.
    return Join({{"print: chg Xfade...", "FadeParam(old,0x600,0," + std::to_string(fadeOut) + ")"}, StartNew(fadeIn)});
}

// The triggers on the old sequence at marker 1: start, group, (fade-out,)
// (the new one's hook).
Lines ArmAtMarker1(bool fadeOld, int secondHook) {
    // ArmAtMarker1(true, 3) gives eight lines: the print, the pause, two triggers, the fade-out
    // trigger, the hook print with its trigger, and the resume.
    Lines l = {"print: Set trig 1...", "Pause()", "SetTrigger(old,1,8,new)", "SetTrigger(old,1,12,new,0x400,4)"};
    if (fadeOld) l.push_back("SetTrigger(old,1,14,old,0x600,0,60)");
    if (secondHook != 0) {
        const std::string h = std::to_string(secondHook);
        l.insert(l.end(), {"print: 2nd hook " + h + "...", "SetTrigger(old,1,15,new," + h + ")"});
    }
    l.push_back("Resume()");
    return l;
}

struct ChangeCase {
    const char* what;
    MusicTransition transition;
    Lines expected;
    // By default a case changes from kOld to kNew while only kOld plays.
    intptr_t old = kOld, next = kNew;
    std::vector<intptr_t> playing = {kOld};  // in start order
    // A non-zero value is handed to Engine::forced as the result of the start operation.
    intptr_t forcedStart = 0;                // the engine's answer to a start (0: started)
};

TEST_F(MusicTransitionTest, EachTypeOfChangeReachesTheEngineAsItShould) {
    const Lines firstHook1 = {"print: JumpMrk to 2000...", "print: Set 1st hook 1...", "SetHook(old,1)"};
    const std::vector<ChangeCase> cases = {
        {"type 0 only gives up the new sequence", {0, 0, 5, 5, 5, 5}, {}},
        {"cross-fade", {0, 1, 400, 30, 0, 0}, Join({kOpening, Crossfade(400, 30)})},
        {"cross-fade without a fade-in", {0, 1, 200, 0, 0, 0}, Join({kOpening, Crossfade(200, 0)})},
        {"an old sequence that does not play is taken as none",
         {0, 1, 400, 0, 0, 0},
         Join({{"GetParam(old,0x100)", "print: ERR: Sound1 not playing...", "NextSound(0)", "StopAll()",
                "SetHook(0,0)", "ClearTrigger(-1,-1,-1)", "print: chg Xfade..."},
               StartNew(0)}),
         kOld, kNew, {}},
        {"no old sequence and the new one already playing: kept, its hook cleared",
         {0, 2, 1, 1, 0, 0},
         {"NextSound(0)", "NextSound(other)", "print: doChange punt...", "SetHook(new,0)"},
         0, kNew, {kOther, kNew}},
        {"a cross-fade from a sequence to itself does nothing",
         {0, 1, 400, 30, 0, 0},
         Join({kOpening, {"print: chg Xfade..."}}),
         kOld, kOld},
        {"type 4 clears the new sequence's hook at its marker 1",
         {0, 4, 100, 50, 0, 0},
         Join({kOpening, Crossfade(100, 50), {"Pause()", "SetTrigger(new,1,12,new,0xf00,0)", "Resume()"}})},
        {"type 2 arms start, group and fade-out at the marker after the first hook",
         {0, 2, 1, 1, 0, 0},
         Join({kOpening, firstHook1, ArmAtMarker1(true, 0), {"GetParam(old,0x100)"}})},
        {"type 6 also gives the new sequence its hook at the marker",
         {0, 6, 1, 1, 3, 0},
         Join({kOpening, firstHook1, ArmAtMarker1(true, 3), {"GetParam(old,0x100)"}})},
        {"type 6 with nothing playing starts the new sequence with its hook at once",
         {0, 6, 1, 1, 2, 0},
         {"NextSound(0)", "StopAll()", "SetHook(0,0)", "ClearTrigger(-1,-1,-1)", "print: JumpMrk to 2000...",
          "print: Set 1st hook 1...", "SetHook(0,1)", "print: Hook ERR 1...", "print: Start sound 2 with hook...",
          "Pause()", "StartSound(new,0)", "SetParam(new,0x400,4)", "SetHook(new,2)", "Resume()"},
         0, kNew, {}},
        {"type 2 within one sequence only sets the hook",
         {0, 2, 2, 0, 0, 0},
         Join({kOpening, {"print: JumpMrk to 1000...", "print: Set 1st hook 2...", "SetHook(old,2)"}}),
         kOld, kOld},
        {"type 5 resumes the playing sequence with hook 64",
         {0, 5, 0, 0, 0, 0},
         Join({kOpening, {"print: resume...", "SetParam(old,0xf00,64)"}})},
        {"type 7 jumps to the chunk on the current beat and starts the new one at the marker",
         {2, 7, 3, 1, 0, 0},
         Join({kOpening,
               {"print: JumpOnBeat to 2000...", "Pause()", "GetParam(old,0xe00)", "print: Jump to end chunk 3...",
                "Jump(old,3,1,4,3,1)", "Resume()"},
               ArmAtMarker1(false, 0)})},
        {"type 3 is the default change", {0, 3, 9, 9, 0, 0},
         Join({kOpening, {"print: Default change!..."}, Crossfade(100, 0)})},
        {"a refused start is reported and the change goes on",
         {0, 1, 10, 0, 0, 0},
         Join({kOpening,
               {"print: chg Xfade...", "FadeParam(old,0x600,0,10)", "Pause()", "StartSound(new,0)",
                "print: ERR start sound returned 6...", "SetParam(new,0x400,4)", "Resume()"}}),
         kOld, kNew, {kOld}, pc::KX_START_NO_VOICE},
    };
    // Every case restarts the engine, plays its list in order, and then checks both the exact
    // lines and the pause bracketing.
    for (const ChangeCase& c : cases) {
        Engine::Restart();
        for (intptr_t s : c.playing) Engine::Play(s);
        // The beat is set for every case so that the beat read in the type 7 row has a value to
        // return.
        Engine::params[{kOld, pc::KX_PARAM_BEAT}] = 3;
        if (c.forcedStart != 0) Engine::forced[pc::KX_OP_START_SOUND] = c.forcedStart;
        PerformMusicTransition(c.transition, c.old, c.next);
        EXPECT_EQ(Engine::lines, c.expected) << c.what;
        EXPECT_TRUE(Bracketed(Engine::lines)) << c.what;
    }
}

TEST_F(MusicTransitionTest, AChangeGivesUpTheCallersReferenceUnlessItKeepsThePlayingSequence) {
    // Every load answers kNew, so loading "new" lists kNew with one reference taken by this call.
    KxSetFileCallbacks([](const char*) { return kNew; }, [](intptr_t) { return int32_t{1}; }, nullptr, nullptr);
    for (int16_t type = 0; type <= 7; ++type) {
        for (bool punt : {false, true}) {
            // Type 0 is not run with no old sequence.
            if (punt && type == 0) continue;
            Engine::Restart();
            KxReleaseAllSounds();
            Engine::Play(punt ? kNew : kOld);  // keeps the new sequence listed after the release
            Engine::Play(kNew);
            ASSERT_EQ(KxLoadSound("new"), kNew);
            // The count is taken after the load, so the expected drop of one is the caller's
            // reference given up by the change.
            const int32_t before = KxLoadedSounds().head->references;
            PerformMusicTransition({0, type, 1, 1, 2, 0}, punt ? 0 : kOld, kNew);
            ASSERT_NE(KxLoadedSounds().head, nullptr) << "a playing sequence stays listed";
            // With no old sequence and kNew already playing, the count stays the same; in every
            // other run it falls by exactly one.
            EXPECT_EQ(KxLoadedSounds().head->references, before - (punt ? 0 : 1))
                << "type " << type << (punt ? ", new already playing without an old one" : "");
        }
    }
}

struct ScanCase {
    const char* what;
    int16_t p3, p4;
    // -1 leaves the engine's value unset, which is the "not known" case.
    intptr_t chunk, measure;  // as the engine reports them (-1: not known)
    Lines expected;
};

TEST_F(MusicTransitionTest, TheScanMovesThePlayingSequenceOnlyWithinTheLimits) {
    // Both position reads happen on every request, even when the scan is refused.
    const Lines read = {"GetParam(old,0xb00)", "GetParam(old,0xc00)"};
    auto scan = [&](const std::string& measureHex, int measure) {
        return Join({read,
                     {"SetParam(old,0x600,0)", "print: Scan to chk 1...", "print: meas " + measureHex + "...",
                      "Scan(old,1," + std::to_string(measure) + ",1,0)", "FadeParam(old,0x600,127,30)"}});
    };
    // 263 and 267 are 0x0107 and 0x010B, a limit of chunk 1, measure 7 and a target of chunk 1,
    // measure 11, printed as "b". A high byte of 0xFF reads as chunk -1.
    const std::vector<ScanCase> cases = {
        {"no request", 0, 267, 0, 1, {}},
        {"chunk 0, measure 3 within chunk 1, measure 7: to chunk 1, measure 11", 263, 267, 0, 3, scan("b", 11)},
        {"at the limits themselves", 263, 267, 1, 7, scan("b", 11)},
        {"past the chunk limit", 263, 267, 2, 1, read},
        {"past the measure limit", 263, 267, 1, 8, read},
        {"position not known", 263, 267, -1, -1, read},
        {"measure bytes are unsigned: limit 240, to measure 200", 0x01F0, 0x01C8, 1, 200, scan("c8", 200)},
        {"chunk bytes are signed: a chunk limit of -1 lets nothing through", static_cast<int16_t>(0xFF7F), 0x0102,
         0, 1, read},
    };
    for (const ScanCase& c : cases) {
        Engine::Restart();
        Engine::Play(kOld);
        // Position values are written only when known, so the -1 row leaves both unset.
        if (c.chunk >= 0) Engine::params[{kOld, pc::KX_PARAM_CHUNK}] = c.chunk;
        if (c.measure >= 0) Engine::params[{kOld, pc::KX_PARAM_MEASURE}] = c.measure;
        // Only p3 and p4 vary; with p3 = 0 and no request, nothing reaches the engine.
        ScanMusicToMeasure({0, 1, 0, 0, c.p3, c.p4}, kOld);
        EXPECT_EQ(Engine::lines, c.expected) << c.what;
    }
}

}  // namespace
