// The front end's music controller: its tables, the screen cue rows, and
// the controller's changes on the recording engine with stand-in pieces.
#include "game/sound/musicstate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/front/career.h"
#include "game/sim/goals.h"
#include "tests/sound/frontsound_fixture.h"

namespace {

using frontsoundtest::Engine;
using frontsoundtest::FrontSoundFixture;
using frontsoundtest::PieceHandle;

// Every id the screen switch knows.
bool IsScreenId(int16_t id) {
    // The set is built once, on the first call, by an immediately invoked lambda; any screen row
    // naming an id outside it fails the table check below.
    static const std::set<int16_t> ids = [] {
        std::set<int16_t> s = {2,   3,   4,   6,   7,   8,   10,  20,  25,  40,  50,  60,  61,  80,  90,
                               91,  100, 101, 110, 120, 121, 122, 123, 130, 131, 132, 133, 134, 140, 150,
                               160, 170, 179, 180, 181, 182, 183, 190, 191, 192, 210, 231, 240, 270, 275,
                               290, 390, 420, 500, 510, 520, 530, 531, 540, 550, 560, 580, 581, 590, 591,
                               610, 700, 710, 720, 730, 740, 900};
        // Single ids go in first, then inclusive ranges; 250..263, for example, adds 14 ids.
        for (int16_t r : {30, 31, 32, 70, 71, 72}) s.insert(r);
        for (int16_t i = 250; i <= 263; ++i) s.insert(i);
        for (int16_t i = 280; i <= 285; ++i) s.insert(i);
        for (int16_t i = 400; i <= 411; ++i) s.insert(i);
        for (int16_t i = 570; i <= 573; ++i) s.insert(i);
        for (int16_t i = 600; i <= 603; ++i) s.insert(i);
        for (int16_t i = 620; i <= 623; ++i) s.insert(i);
        return s;
    }();
    return ids.count(id) != 0;
}

// Index 0 counts as valid, so a record can name nothing with 0; the upper bound is one below
// kFrontMusicNameCount.
bool ValidName(int16_t name) { return name >= 0 && name < kFrontMusicNameCount; }
// Types 0 to 7 pass except 3, so no table entry may use type 3, although the transition test
// drives type 3 directly.
bool KnownType(int16_t type) { return type >= 0 && type <= 7 && type != 3; }

class MusicTablesTest : public ProgramStateTest {};

TEST_F(MusicTablesTest, TheTablesHoldTogether) {
    // Entry 0 is the only empty name; the loop below therefore starts at 1 and requires every
    // other name to be non-empty.
    EXPECT_STREQ(MusicNames[0], "");
    EXPECT_STREQ(MusicNames[2], "POINK");
    EXPECT_STREQ(MusicNames[38], "kablam");
    for (int i = 1; i < kFrontMusicNameCount; ++i) {
        EXPECT_GT(std::strlen(MusicNames[i]), 0u) << i;
        EXPECT_LE(std::strlen(MusicNames[i]), 8u) << i << ": a resource name has at most 8 characters";
    }

    // States: a sequence each (none for record 0), slots 0..6 lead to
    // states, slots 7 and 8 into override modes.
    for (int s = 0; s < kMusicStateCount; ++s) {
        const MusicStateRecord& r = MusicStates[s];
        // Ties the two conditions together: record 0 must have name 0, and every later record must
        // have a positive name.
        EXPECT_EQ(r.name > 0, s > 0) << "state " << s;
        EXPECT_TRUE(ValidName(r.name)) << "state " << s;
        for (int slot = 0; slot < kMusicStateSlots; ++slot) {
            const MusicTransition& t = r.slots[slot];
            // The state slots may point at any state up to kMostMusicState; from
            // kMusicOverrideSlot on, the target is an override mode bounded by kMusicOverrideModes
            // instead.
            const int16_t most = slot < kMusicOverrideSlot ? kMostMusicState : kMusicOverrideModes;
            EXPECT_TRUE(t.target >= 0 && t.target <= most) << "state " << s << " slot " << slot;
            EXPECT_TRUE(KnownType(t.type)) << "state " << s << " slot " << slot;
        }
    }

    // Override lists: the lengths as tabled, the shared lists shared, mode
    // 4 without one.
    const int16_t lengths[kMusicOverrideModes + 1] = {0, 20, 1, 1, 0, 1, 1, 1, 1, 2, 2, 1, 7, 3, 11,
                                                      11, 9, 9, 9, 1, 1, 6, 5, 5, 4, 3, 5, 4};
    // The lengths array has 28 entries, so kMusicOverrideModes is 27 and modes 1..27 are checked;
    // entry 0 is never compared, and mode 0 is checked separately at the end.
    for (int16_t mode = 1; mode <= kMusicOverrideModes; ++mode) {
        const MusicCueList list = GetOverrideCueList(mode);
        EXPECT_EQ(list.count, lengths[mode]) << "mode " << mode;
        // Within 1..27, only mode 4 returns a null cue pointer, and its tabled length is 0, so the
        // inner loop never reads through it.
        EXPECT_EQ(list.cues == nullptr, mode == 4) << "mode " << mode;
        for (int16_t c = 0; c < list.count; ++c) {
            EXPECT_TRUE(ValidName(list.cues[c].name)) << "mode " << mode << " cue " << c;
            const MusicTransition& t = list.cues[c].transition;
            EXPECT_TRUE(t.target >= 0 && t.target <= kMostMusicState) << "mode " << mode << " cue " << c;
            EXPECT_TRUE(KnownType(t.type)) << "mode " << mode << " cue " << c;
        }
    }
    // Pointer equality shows that modes 14 and 15 share one array (11 cues each) and modes 16 and
    // 18 share another (9 cues), while 14 and 16 are distinct arrays.
    EXPECT_EQ(GetOverrideCueList(14).cues, GetOverrideCueList(15).cues);
    EXPECT_EQ(GetOverrideCueList(16).cues, GetOverrideCueList(18).cues);
    EXPECT_NE(GetOverrideCueList(14).cues, GetOverrideCueList(16).cues);
    // Mode 0 and mode 28, one past the last mode, both give a null list instead of reading outside
    // the table.
    EXPECT_EQ(GetOverrideCueList(0).cues, nullptr);
    EXPECT_EQ(GetOverrideCueList(28).cues, nullptr);

    // Screen rows: 160 of them for 101 screens of the switch, each screen's
    // rows together, then the end row.
    std::vector<int16_t> screens;
    for (int row = 0; row < kScreenMusicCueRows; ++row) {
        const ScreenMusicCue& r = ScreenMusicCues[row];
        // ASSERT stops the test at once if the end row (screen -1) turns up before
        // kScreenMusicCueRows, rather than walking past it.
        ASSERT_NE(r.screen, -1) << "row " << row;
        EXPECT_TRUE(IsScreenId(r.screen)) << "row " << row << ": screen " << r.screen;
        // A key is either the entry marker kScreenCueEntry or a non-negative value.
        EXPECT_TRUE(r.key == kScreenCueEntry || r.key >= 0) << "row " << row;
        // A new screen is recorded only when it differs from the previous row's screen; if it had
        // already appeared earlier, its rows are split, which fails.
        if (screens.empty() || screens.back() != r.screen) {
            EXPECT_EQ(std::count(screens.begin(), screens.end(), r.screen), 0) << "screen " << r.screen << " split";
            screens.push_back(r.screen);
        }
        // The value range depends on the kind: states 1..kMostMusicState, override modes 1..27
        // except 4 (which has no list), and points 0..19.
        switch (r.kind) {
        case SCREEN_CUE_STATE: EXPECT_TRUE(r.value >= 1 && r.value <= kMostMusicState) << "row " << row; break;
        case SCREEN_CUE_OVERRIDE:
            EXPECT_TRUE(r.value >= 1 && r.value <= kMusicOverrideModes && r.value != 4) << "row " << row;
            break;
        case SCREEN_CUE_POINT: EXPECT_TRUE(r.value >= 0 && r.value < 20) << "row " << row; break;
        default: ADD_FAILURE() << "row " << row << ": kind " << r.kind;
        }
    }
    // The terminating row sits just past the counted rows, at index kScreenMusicCueRows.
    EXPECT_EQ(ScreenMusicCues[kScreenMusicCueRows].screen, -1);
    EXPECT_EQ(screens.size(), 101u);
}

// The run is half-open. Screen 6 owns rows 0..3, screen 7 owns row 4, and screen 740 owns
// 156..159, ending at 160, the row count. An unknown id or -1 yields -1 for both first and end.
TEST_F(MusicTablesTest, AScreensRunIsFoundByItsId) {
    struct Case {
        int16_t screen, first, end;
    };
    for (const Case& c : {Case{6, 0, 4}, Case{7, 4, 5}, Case{251, 87, 89}, Case{740, 156, 160},
                          Case{999, -1, -1}, Case{-1, -1, -1}}) {
        const ScreenMusicRun run = FindScreenMusicCues(c.screen);
        EXPECT_EQ(run.first, c.first) << c.screen;
        EXPECT_EQ(run.end, c.end) << c.screen;
    }
}

// ------------------------------------------------------------------ the controller

class MusicControllerTest : public FrontSoundFixture {
protected:
    void SetUp() override {
        FrontSoundFixture::SetUp();
        Open();
        UseStandInMusic();
    }
    // Runs the body as the program; the engine's lines from its start.
    std::vector<std::string> During(const std::function<void()>& body) {
        // Clearing first means the returned lines hold only what the body caused; Runs' result is
        // still checked, so a failing body is reported.
        Engine::lines.clear();
        EXPECT_TRUE(Runs(body));
        return Engine::lines;
    }
    // Only the start lines are kept, so a test can compare the starts alone, ignoring hooks,
    // triggers and prints.
    static std::vector<std::string> Starts() { return Engine::Of("StartSound("); }
    static void Won(bool won) {
        // Goal 0's level state of 1 marks a win and 0 a loss.
        MissionState = 2;  // neither killed nor captured
        GoalLevelStates[0] = won ? 1 : 0;
    }
};

// Screen 190 picks state 17 with "phew" on a win and state 20 with "bummer" on a loss; screen 192
// picks 19 with "awe" or 22 with "evilmonk".
TEST_F(MusicControllerTest, TheDebriefPlaysReliefOrRegretByTheMissionsOutcome) {
    struct Case {
        bool won;
        int16_t screen, state;
        const char* piece;
    };
    for (const Case& c : {Case{true, 190, 17, "phew"}, Case{false, 190, 20, "bummer"}, Case{true, 192, 19, "awe"},
                          Case{false, 192, 22, "evilmonk"}}) {
        // Restarting the engine and calling InitMusicStates for each case keeps one case's state
        // and starts out of the next.
        Engine::Restart();
        ASSERT_TRUE(Runs([&] {
            InitMusicStates();
            Won(c.won);
            ApplyScreenMusicEntry(c.screen);
            // An argument of -1 only reads the current state back, as the queries test below
            // shows.
            EXPECT_EQ(SetMusicState(-1), c.state) << c.screen << (c.won ? " won" : " lost");
        }));
        // Exactly one start is expected per case, with 0 as its second argument.
        EXPECT_EQ(Starts(), std::vector<std::string>{"StartSound(" + std::string(c.piece) + ",0)"}) << c.screen;
    }
}

TEST_F(MusicControllerTest, ReliefToTheMenuJumpsAtTheMarkerOfThePlayingPiece) {
    ASSERT_TRUE(Runs([] { SetMusicState(6); }));
    ASSERT_TRUE(Engine::IsPlaying(PieceHandle("phew")));
    const std::vector<std::string> lines = During([] { EXPECT_EQ(SetMusicState(2), 2); });
    // State 6's slot 0: type 2, hook 1 on "phew", "mainmen" at its marker 1.
    const std::vector<std::string> arming = {"SetHook(phew,1)", "print: Set trig 1...", "Pause()",
                                             "SetTrigger(phew,1,8,mainmen)", "SetTrigger(phew,1,12,mainmen,0x400,4)",
                                             "SetTrigger(phew,1,14,phew,0x600,0,60)", "Resume()"};
    // std::search requires the arming lines to appear contiguously and in this order, with the
    // pause and resume enclosing the three triggers.
    EXPECT_NE(std::search(lines.begin(), lines.end(), arming.begin(), arming.end()), lines.end())
        << ::testing::PrintToString(lines);
    // The record was cleared by During, so no start line during the change means "mainmen" is left
    // to the armed trigger.
    EXPECT_TRUE(Starts().empty()) << "the engine starts it at the marker";
}

TEST_F(MusicControllerTest, AStateChosenDuringAnOverrideWaitsForItsEnd) {
    // The training pod from the main menu: override 2 entered through state
    // 2's slot 7, a beat jump of "mainmen" to its ending that starts
    // "trainpod" at marker 1; state 5 recorded.
    ASSERT_TRUE(Runs([] { SetMusicState(2); }));
    // Entering screen 120 from state 2 leaves override 2 at cue 0 and state 5 recorded, as the
    // three queries below check.
    const std::vector<std::string> entry = During([] { ApplyScreenMusicEntry(120); });
    EXPECT_EQ(SetMusicOverride(-1), 2);
    EXPECT_EQ(GotoMusicCue(-1), 0);
    EXPECT_EQ(SetMusicState(-1), 5);
    const std::vector<std::string> jump = {"Jump(mainmen,3,1,4,-1,1)", "Resume()", "print: Set trig 1...", "Pause()",
                                           "SetTrigger(mainmen,1,8,trainpod)"};
    EXPECT_NE(std::search(entry.begin(), entry.end(), jump.begin(), jump.end()), entry.end())
        << ::testing::PrintToString(entry);
    // Stopping "mainmen" and playing "trainpod" by hand is how the test makes the engine behave as
    // if the marker trigger had fired.
    Engine::Stop(PieceHandle("mainmen"));  // the marker comes
    Engine::Play(PieceHandle("trainpod"));

    // During an override, a new state is only stored; the engine sees nothing.
    const std::vector<std::string> recorded = During([] { EXPECT_EQ(SetMusicState(13), 13); });
    EXPECT_TRUE(recorded.empty()) << ::testing::PrintToString(recorded);

    // Screen 110 ends the override, so the cue query reports -1, and state 2 replaces the recorded
    // 13; the change is a cross-fade from "trainpod" to "mainmen".
    const std::vector<std::string> lines = During([] { ApplyScreenMusicEntry(110); });
    EXPECT_EQ(SetMusicState(-1), 2);
    EXPECT_EQ(SetMusicOverride(-1), 0);
    EXPECT_EQ(GotoMusicCue(-1), -1);
    EXPECT_TRUE(Engine::Printed("Auto set state 2..."));
    const std::vector<std::string> crossfade = {"print: chg Xfade...", "FadeParam(trainpod,0x600,0,0)", "Pause()",
                                                "StartSound(mainmen,0)", "SetParam(mainmen,0x400,4)", "Resume()"};
    EXPECT_NE(std::search(lines.begin(), lines.end(), crossfade.begin(), crossfade.end()), lines.end())
        << ::testing::PrintToString(lines);
}

// State 13 is set while override 1 plays "drone", so it is only recorded until the override ends.
TEST_F(MusicControllerTest, AnOverrideWhoseCueDoesNotLeadOnRestartsTheRecordedState) {
    ASSERT_TRUE(Runs([] {
        SetMusicOverride(1);
        SetMusicState(13);
    }));
    EXPECT_TRUE(Engine::IsPlaying(PieceHandle("drone")));
    const std::vector<std::string> lines = During([] { EXPECT_EQ(SetMusicOverride(0), 0); });
    EXPECT_TRUE(Engine::Printed("Force state..."));
    // Ending override 1 prints "Force state" and starts the recorded state's piece anew;
    // afterwards only "mainmen" plays, so "drone" was stopped.
    EXPECT_EQ(Starts(), std::vector<std::string>{"StartSound(mainmen,0)"});
    EXPECT_EQ(Engine::playing, std::vector<intptr_t>{PieceHandle("mainmen")});
    EXPECT_EQ(SetMusicState(-1), 13);
}

TEST_F(MusicControllerTest, ASkippedCueTakesTheTransitionOfTheCueBeforeIt) {
    ASSERT_TRUE(Runs([] { SetMusicOverride(14); }));  // cue 0: "ceremony"
    ASSERT_EQ(GotoMusicCue(-1), 0);
    // The reported position is set to chunk 1, measure 4, so the scan taken from cue 2's
    // transition has a known position to start from.
    Engine::params[{PieceHandle("ceremony"), pc::KX_PARAM_CHUNK}] = 1;
    Engine::params[{PieceHandle("ceremony"), pc::KX_PARAM_MEASURE}] = 4;
    // Cue 2's transition (type 2, hook 1, a scan to chunk 1 measure 12),
    // not cue 0's (no change).
    const std::vector<std::string> lines = During([] { EXPECT_EQ(GotoMusicCue(3), 3); });
    // The scan line shows that cue 2's transition was used; cue 0's would make no change at all.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Scan(ceremony,1,12,1,0)"), lines.end())
        << ::testing::PrintToString(lines);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SetHook(ceremony,1)"), lines.end());
    EXPECT_TRUE(Starts().empty());
}

// States 7 and 18 both use "phew", so the change only sets hook 3 on it; no line may start or stop
// a sound.
TEST_F(MusicControllerTest, StatesSharingAPieceSteerItWithoutRestartingIt) {
    ASSERT_TRUE(Runs([] { SetMusicState(7); }));
    const std::vector<std::string> lines = During([] { EXPECT_EQ(SetMusicState(18), 18); });
    EXPECT_EQ(Engine::playing, std::vector<intptr_t>{PieceHandle("phew")});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SetHook(phew,3)"), lines.end()) << ::testing::PrintToString(lines);
    for (const std::string& l : lines) {
        // rfind with position 0 tests whether the line starts with the prefix.
        EXPECT_EQ(l.rfind("StartSound", 0), std::string::npos) << l;
        EXPECT_EQ(l.rfind("Stop", 0), std::string::npos) << l;
    }
}

TEST_F(MusicControllerTest, ACuePastTheListChangesNothing) {
    // Screens 251..263 ask for cues 3 and 4 whatever the override; the
    // medical scene's list has three.
    ASSERT_TRUE(Runs([] { ApplyScreenMusicEntry(280); }));
    ASSERT_EQ(SetMusicOverride(-1), 13);
    const std::vector<std::string> lines = During([] { ApplyScreenMusicEntry(251); });
    // The error print is the only engine line, and the cue stays at 0 with "medical" still
    // playing.
    EXPECT_EQ(lines, std::vector<std::string>{"print: GET SEQ ERR! no cue 3..."});
    EXPECT_EQ(GotoMusicCue(-1), 0);
    EXPECT_EQ(Engine::playing, std::vector<intptr_t>{PieceHandle("medical")});
}

// Negative arguments are queries, re-selecting the current state is a no-op, and with no override,
// override 0 and any cue request change nothing; the cue request returns -1.
TEST_F(MusicControllerTest, QueriesAndOutOfRangeValuesChangeNothing) {
    ASSERT_TRUE(Runs([] { SetMusicState(2); }));
    const std::vector<std::string> lines = During([] {
        EXPECT_EQ(SetMusicState(-1), 2);
        EXPECT_EQ(SetMusicState(-7), 2);
        EXPECT_EQ(SetMusicState(2), 2);
        EXPECT_EQ(SetMusicOverride(-1), 0);
        EXPECT_EQ(SetMusicOverride(0), 0);
        EXPECT_EQ(GotoMusicCue(4), -1) << "no override";
    });
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
}

// Leaving screen 270 stops the voice when skip is 1, or when the next screen is 2, 3 or 4; the
// music object is never stopped in any case.
TEST_F(MusicControllerTest, LeavingAScreenStopsTheVoicesWhenSkippedOrBeforeAFlight) {
    struct Case {
        int16_t skip;
        ScreenId next;
        bool stops;
    };
    ShellRecord shell;
    // The global points at a local record, so it is reset to null before the test returns.
    Shell = &shell;
    for (const Case& c : {Case{0, 110, false}, Case{1, 110, true}, Case{0, 2, true}, Case{0, 3, true},
                          Case{0, 4, true}, Case{0, 5, false}}) {
        shell.skip = c.skip;
        std::vector<std::string> lines;
        ASSERT_TRUE(Runs([&] {
            XSoundObject* voice = XSndObjCreate(0);
            XSoundObject* music = XSndObjCreate(0);
            voice->kind = XSNDOBJ_KIND_VOICE;
            music->kind = XSNDOBJ_KIND_MUSIC;
            // Naming the objects makes the stop lines read "StopSound(voice)" rather than showing
            // raw pointers.
            Engine::Name(reinterpret_cast<intptr_t>(voice), "voice");
            Engine::Name(reinterpret_cast<intptr_t>(music), "music");
            lines = During([&] { LeaveScreenMusic(270, c.next); });
            XSndObjFree(voice);
            XSndObjFree(music);
        }));
        std::vector<std::string> stops;
        for (const std::string& l : lines)
            if (l.rfind("StopSound(", 0) == 0) stops.push_back(l);
        EXPECT_EQ(stops,
                  c.stops ? std::vector<std::string>{"StopSound(voice)"} : std::vector<std::string>{})
            << "skip " << c.skip << ", next " << c.next;
    }
    Shell = nullptr;
}

TEST_F(MusicControllerTest, WithoutTheMusicFlagScreensLeaveTheMusicAlone) {
    ASSERT_TRUE(Runs([] {
        // Reopening the banks with 0 leaves no music cue object, so screen entry and cue selection
        // must write nothing.
        CloseFrontSoundBanks();
        OpenFrontSoundBanks(0);
    }));
    EXPECT_EQ(GetMusicCueObject(), nullptr);
    const std::vector<std::string> lines = During([] {
        ApplyScreenMusicEntry(110);
        SelectScreenMusicCues(6);
    });
    EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
}

}  // namespace
