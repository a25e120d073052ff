/*
 * Drives the front-end music from three tables: numbered states, each with a sequence name and
 * transition slots; override modes, each with a list of cue points; and per-screen rows that fire
 * states, overrides or cue points on screen entry or at film frames. SetMusicState moves between
 * states through a slot of the state being left, while SetMusicOverride enters a mode at cue 0 and
 * GotoMusicCue steps through the mode's list using the previous cue's transition. While a mode is
 * active, state changes are only recorded and take effect when the mode is left. The single
 * Controller holds the current state, mode, cue and the film rows of the current screen, and
 * loaded sequence handles are kept in the records and cues for later transitions.
 */
#include "game/sound/musicstate.h"

#include "game/front/career.h"
#include "game/sound/kalix.h"
#include "game/sound/sndbank.h"
#include "lib/present/xsndobj.h"

// ------------------------------------------------------------------ tables

namespace {

// Name indices.
enum : int16_t {
    // The order must match MusicNames, since NameOf indexes that table by these values. NONE is
    // the empty name, which TakeSequence and GotoMusicCue treat as having no sequence.
    NONE, DRONE, POINK, TITLE, TOCITY, BATTLE, STATELY, BRIDGE, BRIEFMAP, SECRET, LAUNCH, AWE, REGISTER, MAINMEN,
    SOVRANK, PHEW, TRAINPOD, FIGHTPOD, EVILMONK, FIGHTMAP, MEDALS, QENSHOW, VUMBSPY, VUMBTALK, VUMBKILL, DRESKOY,
    STARLOG, CEREMONY, MEDICAL, FUNERAL, BWEAPON, BUMMER, VOSKLOGO, BATTLE2, DRESKOY2, SOVRANK2, ZVTSHORT,
    CLOAKTST, KABLAM,
};

// Unset parameters are 0. A target of 0 matters in two places: in SetMusicState a slot with target
// 0 catches any new state, and in SetMusicOverride a current cue with target 0 makes leaving the
// mode restart the state.
constexpr MusicTransition T(int16_t target, int16_t type, int16_t p1 = 0, int16_t p2 = 0, int16_t p3 = 0,
                            int16_t p4 = 0) {
    return {target, type, p1, p2, p3, p4};
}
// All zero, so a cue carrying it restarts the current state when its override ends.
constexpr MusicTransition kNoChange{};

// Slots 0 and 7 only, as most states have them.
constexpr MusicStateRecord Steady(int16_t name, MusicTransition leave, MusicTransition intoOverride) {
    // An empty slot has target 0, so a leave transition with a nonzero target serves only that
    // state. For example, state 5 uses T(2,1,120) only when going to 2; any other state matches
    // empty slot 1 first.
    return {0, name, {leave, {}, {}, {}, {}, {}, {}, intoOverride, {}}};
}

}  // namespace

// Indexed by the name enum; entry 0 is NONE.
const char MusicNames[kFrontMusicNameCount][kFrontMusicNameSize] = {
    "",         "drone",    "POINK",    "title",    "tocity",   "battle",   "stately",  "bridge",
    "briefmap", "secret",   "launch",   "awe",      "register", "mainmen",  "sovrank",  "phew",
    "trainpod", "fightpod", "evilmonk", "fightmap", "medals",   "qenshow",  "vumbspy",  "vumbtalk",
    "vumbkill", "dreskoy",  "starlog",  "ceremony", "medical",  "funeral",  "bweapon",  "bummer",
    "vosklogo", "2battle",  "2dreskoy", "2sovrank", "zvtshort", "cloaktst", "kablam",
};

// Indexed by state 0..22. SetMusicState searches slots 0..6 in order for the move out of a state.
// GotoMusicCue uses the override slot 7 and the one after it when their target equals the mode
// being entered: state 2 serves mode 2 from slot 7 and mode 3 from slot 8. Record 0's slots 7 and
// 8 are the fallback for every other case. Sequence handles are written in at run time.
MusicStateRecord MusicStates[kMusicStateCount] = {
    /* 0 */ {0, NONE, {T(0, 1), {}, {}, {}, {}, {}, {}, T(0, 1), T(0, 4)}},
    /* 1 */ {0, REGISTER, {T(2, 2, 1, 1)}},
    /* 2 */ {0, MAINMEN, {T(5, 1), T(12, 6, 1, 1, 3), T(8, 1), T(13, 1), T(3, 2, 1, 1), T(4, 1), {}, T(2, 7, 3, 1),
                          T(3, 7, 3, 1)}},
    /* 3 */ Steady(STATELY, T(0, 1), T(0, 1)),
    /* 4 */ Steady(DRONE, T(0, 1), T(0, 1)),
    /* 5 */ Steady(TRAINPOD, T(2, 1, 120), T(0, 1)),
    /* 6 */ Steady(PHEW, T(2, 2, 1, 1), T(0, 1)),
    /* 7 */ {0, PHEW, {T(18, 2, 3), T(19, 2, 2, 1), T(2, 2, 1, 1), {}, {}, {}, {}, T(0, 1), {}}},
    /* 8 */ Steady(FIGHTPOD, T(0, 1), T(0, 1)),
    /* 9 */ Steady(PHEW, T(2, 2, 1, 1), T(0, 1)),
    /* 10 */ Steady(FIGHTMAP, T(0, 1), T(0, 1)),
    /* 11 */ {0, PHEW, {T(18, 2, 3), T(19, 2, 2, 1), T(2, 2, 1, 1), {}, {}, {}, {}, T(0, 1), {}}},
    /* 12 */ {0, BRIDGE, {T(2, 6, 1, 1, 2), T(13, 6, 1, 1, 2), {}, {}, {}, {}, {}, T(0, 1), {}}},
    /* 13 */ {0, MAINMEN, {T(14, 6, 1, 1, 2), T(15, 2, 1, 1), T(16, 2, 1, 1), {}, {}, {}, {}, T(5, 2, 1, 1), {}}},
    /* 14 */ Steady(BRIDGE, T(13, 6, 1, 1, 2), T(0, 1)),
    /* 15 */ Steady(SECRET, T(13, 6, 1, 1, 3), T(0, 1)),
    /* 16 */ Steady(BRIEFMAP, T(13, 6, 1, 1, 2), T(0, 1)),
    /* 17 */ {0, PHEW, {T(18, 2, 3), T(19, 2, 2, 1), T(13, 2, 1, 1), {}, {}, {}, {}, T(0, 1), {}}},
    /* 18 */ Steady(PHEW, T(17, 6), T(0, 1)),
    /* 19 */ Steady(AWE, T(13, 1, 120), T(0, 1)),
    /* 20 */ {0, BUMMER, {T(21, 2, 3), T(22, 2, 2, 1), T(13, 2, 1, 1), {}, {}, {}, {}, T(0, 1), {}}},
    /* 21 */ Steady(BUMMER, T(20, 6), T(0, 1)),
    /* 22 */ Steady(EVILMONK, T(20, 1, 120), T(0, 1)),
};

namespace {

// Indexed by cue point. Each cue's transition is taken when moving from it to the next cue, or out
// of the mode while it is current. Consecutive cues of one name, such as cues 5..9 of tocity, keep
// one loaded handle.
MusicCue mode1[] = {
    {0, DRONE, T(0, 1, 400)},
    {0, POINK, T(0, 1, 400)},
    {0, VOSKLOGO, T(0, 1, 400)},
    {0, NONE, T(0, 1)},
    {0, TITLE, T(0, 1, 200)},
    {0, TOCITY, T(0, 1, 0, 0, 263, 267)},
    {0, TOCITY, T(0, 1, 0, 0, 270, 275)},
    {0, TOCITY, T(0, 1)},
    {0, TOCITY, T(0, 2, 2)},
    {0, TOCITY, T(0, 2, 1, 1, 284, 290)},
    {0, BATTLE, T(0, 2)},
    {0, BATTLE, T(0, 2, 0, 0, 267, 274)},
    {0, BATTLE, T(0, 2, 2, 0, 283, 287)},
    {0, BATTLE, T(0, 2, 3, 0, 287, 292)},
    {0, BATTLE, T(0, 2, 5, 0, 299, 305)},
    {0, BATTLE, T(0, 2, 5, 0, 299, 310)},
    {0, BATTLE, T(0, 2, 6)},
    {0, BATTLE, T(0, 2, 6)},
    {0, BATTLE, T(0, 6, 1, 1, 2)},
    {0, TRAINPOD, kNoChange},
};
// Single-cue lists are entered only at cue 0. A nonzero target (modes 2 and 3) lets leaving hand
// over into the state's sequence, while kNoChange restarts the state.
MusicCue mode2[] = {{0, TRAINPOD, T(5, 1)}};
MusicCue mode3[] = {{0, FIGHTPOD, T(8, 1, 60)}};
MusicCue mode5[] = {{0, LAUNCH, kNoChange}};
MusicCue mode6[] = {{0, VUMBSPY, kNoChange}};
MusicCue mode7[] = {{0, VUMBTALK, kNoChange}};
MusicCue mode8[] = {{0, DRESKOY, kNoChange}};
MusicCue mode9[] = {{0, QENSHOW, T(0, 5)}, {0, QENSHOW, kNoChange}};
MusicCue mode10[] = {{0, VUMBKILL, T(0, 5)}, {0, VUMBKILL, kNoChange}};
MusicCue mode11[] = {{0, BWEAPON, kNoChange}};
MusicCue mode12[] = {{0, SOVRANK, kNoChange}, {0, SOVRANK, kNoChange}, {0, SOVRANK, kNoChange},
                     {0, SOVRANK, kNoChange}, {0, SOVRANK, kNoChange}, {0, SOVRANK, kNoChange},
                     {0, SOVRANK, kNoChange}};
MusicCue mode13[] = {{0, MEDICAL, kNoChange}, {0, MEDICAL, kNoChange}, {0, MEDICAL, kNoChange}};
MusicCue mode14[] = {
    {0, CEREMONY, kNoChange},
    {0, CEREMONY, kNoChange},
    {0, CEREMONY, T(0, 2, 1, 1, 265, 268)},
    {0, CEREMONY, kNoChange},
    {0, CEREMONY, T(0, 6, 1, 1, 2)},
    {0, MEDALS, kNoChange},
    {0, MEDALS, kNoChange},
    {0, MEDALS, kNoChange},
    {0, MEDALS, T(0, 1, 200)},
    {0, TITLE, T(0, 6, 1, 1, 2)},
    {0, TRAINPOD, kNoChange},
};
MusicCue mode16[] = {
    {0, MEDALS, kNoChange}, {0, MEDALS, kNoChange}, {0, MEDALS, kNoChange},
    {0, MEDALS, kNoChange}, {0, MEDALS, T(0, 2, 2)}, {0, MEDALS, kNoChange},
    {0, MEDALS, kNoChange}, {0, MEDALS, kNoChange}, {0, MEDALS, T(17, 1, 120)},
};
MusicCue mode19[] = {{0, STARLOG, kNoChange}};
MusicCue mode20[] = {{0, FUNERAL, kNoChange}};
MusicCue mode21[] = {
    {0, BATTLE2, T(0, 2, 1)},
    {0, BATTLE2, kNoChange},
    {0, BATTLE2, T(0, 0, 0, 0, 278, 287)},
    {0, BATTLE2, kNoChange},
    {0, BATTLE2, T(0, 2, 2)},
    {0, BATTLE2, kNoChange},
};
MusicCue mode22[] = {
    {0, DRESKOY2, kNoChange},
    {0, DRESKOY2, T(0, 2, 1)},
    {0, DRESKOY2, T(0, 0, 0, 0, 273, 275)},
    {0, DRESKOY2, T(0, 2, 2)},
    {0, DRESKOY2, kNoChange},
};
MusicCue mode23[] = {{0, SOVRANK2, kNoChange}, {0, SOVRANK2, kNoChange}, {0, SOVRANK2, kNoChange},
                     {0, SOVRANK2, kNoChange}, {0, SOVRANK2, kNoChange}};
MusicCue mode24[] = {{0, CLOAKTST, T(0, 2, 1, 0, 271, 274)},
                     {0, CLOAKTST, kNoChange},
                     {0, CLOAKTST, kNoChange},
                     {0, CLOAKTST, kNoChange}};
MusicCue mode25[] = {{0, ZVTSHORT, kNoChange}, {0, ZVTSHORT, kNoChange}, {0, ZVTSHORT, kNoChange}};
MusicCue mode26[] = {
    {0, KABLAM, T(0, 2, 1)}, {0, KABLAM, T(0, 2, 2)}, {0, KABLAM, T(0, 2, 3)}, {0, KABLAM, kNoChange},
    {0, KABLAM, kNoChange},
};
MusicCue mode27[] = {{0, ZVTSHORT, kNoChange}, {0, ZVTSHORT, kNoChange}, {0, ZVTSHORT, kNoChange},
                     {0, ZVTSHORT, kNoChange}};

// The count comes from the array length, so kCueLists cannot disagree with a list's size.
template <size_t N>
constexpr MusicCueList List(MusicCue (&cues)[N]) {
    return {cues, static_cast<int16_t>(N)};
}

// By mode 1..27 (index 0 unused; mode 4 has no list).
const MusicCueList kCueLists[kMusicOverrideModes + 1] = {
    {nullptr, 0},  List(mode1),  List(mode2),  List(mode3),  {nullptr, 0},  List(mode5),  List(mode6),
    List(mode7),   List(mode8),  List(mode9),  List(mode10), List(mode11), List(mode12), List(mode13),
    List(mode14),  List(mode14), List(mode16), List(mode16), List(mode16), List(mode19), List(mode20),
    List(mode21),  List(mode22), List(mode23), List(mode24), List(mode25), List(mode26), List(mode27),
};

// Rows keyed E apply on screen entry; any other key is a film frame matched by OnFilmMusicCue.
constexpr int16_t E = kScreenCueEntry;
// C, S and O build rows whose value is a cue point, a state or an override mode respectively.
constexpr ScreenMusicCue C(int16_t screen, int16_t key, int16_t cue) { return {screen, SCREEN_CUE_POINT, key, cue}; }
constexpr ScreenMusicCue S(int16_t screen, int16_t key, int16_t state) {
    return {screen, SCREEN_CUE_STATE, key, state};
}
constexpr ScreenMusicCue O(int16_t screen, int16_t key, int16_t mode) {
    return {screen, SCREEN_CUE_OVERRIDE, key, mode};
}

}  // namespace

// A screen's rows must be contiguous, because FindScreenMusicCues stops at the first row of
// another screen; the -1 row ends the search. For example, screen 80 enters cue 15 and moves to
// cues 16, 17 and 18 at frames 60, 140 and 190.
const ScreenMusicCue ScreenMusicCues[kScreenMusicCueRows + 1] = {
    O(6, 0, 1), C(6, 0, 0), S(6, 0, 1), C(6, 46, 1),
    C(7, E, 2),
    C(8, E, 3), C(8, 40, 4),
    C(10, E, 5), C(20, E, 6), C(40, E, 9), C(60, E, 12), C(70, E, 13), C(71, E, 14), C(90, E, 19),
    C(30, E, 7), C(30, 71, 8),
    C(50, E, 10), C(50, 159, 11),
    C(80, E, 15), C(80, 60, 16), C(80, 140, 17), C(80, 190, 18),
    O(91, E, 1), C(91, 0, 19),
    S(100, 0, 1),
    S(101, E, 1),
    S(110, E, 2),
    O(120, E, 2), S(120, E, 5),
    S(121, E, 5), S(122, E, 6), S(123, E, 7),
    O(130, E, 3), S(130, E, 8),
    S(131, E, 8), S(132, E, 9), S(133, E, 10), S(134, E, 11),
    S(140, E, 4), S(150, E, 3), S(160, E, 12),
    S(180, E, 13), S(181, E, 16), S(182, E, 14), S(183, E, 15),
    S(190, E, 17), S(191, E, 18), S(192, E, 19),
    O(270, E, 5), O(500, E, 6), O(510, E, 7), O(520, E, 8), O(530, E, 9), O(550, E, 11), O(25, E, 12),
    C(531, E, 1),
    O(540, E, 10), C(540, 209, 1),
    C(700, E, 1), C(700, 50, 2), C(700, 398, 5), C(700, 435, 6),
    C(710, E, 1), C(710, 50, 3), C(710, 372, 5), C(710, 409, 6),
    C(720, E, 1), C(720, 50, 4), C(720, 331, 5), C(720, 368, 6),
    C(730, E, 1), C(730, 50, 2), C(730, 352, 5), C(730, 389, 6),
    O(280, E, 13), O(281, E, 14), O(282, E, 15), O(283, E, 16), O(284, E, 17), O(285, E, 18),
    C(231, E, 1), C(231, 30, 2),
    O(210, E, 19), O(240, E, 20),
    C(560, E, 1), C(560, 43, 2),
    C(250, E, 1),
    C(251, E, 3), C(251, 79, 4), C(252, E, 3), C(252, 79, 4), C(253, E, 3), C(253, 79, 4),
    C(254, E, 3), C(254, 79, 4), C(255, E, 3), C(255, 79, 4), C(256, E, 3), C(256, 79, 4),
    C(257, E, 3), C(257, 79, 4), C(258, E, 3), C(258, 79, 4), C(259, E, 3), C(259, 79, 4),
    C(260, E, 3), C(260, 79, 4), C(261, E, 3), C(261, 79, 4), C(262, E, 3), C(262, 79, 4),
    C(263, E, 3), C(263, 79, 4),
    C(390, E, 5),
    C(400, E, 6), C(401, E, 6), C(402, E, 6), C(403, E, 6), C(404, E, 6), C(405, E, 6),
    C(407, E, 6), C(408, E, 6), C(409, E, 6),
    C(420, E, 7), C(420, 49, 8),
    O(570, E, 21), C(570, E, 0),
    C(571, E, 1), C(572, E, 2),
    C(573, E, 3), C(573, 195, 4), C(573, 344, 5),
    O(580, E, 22), C(580, 50, 0), C(580, 75, 1), C(580, 119, 2),
    C(581, 1, 3), C(581, 205, 4),
    O(590, E, 23), C(590, 80, 0),
    C(591, 5, 1), C(591, 55, 2), C(591, 170, 3), C(591, 235, 4),
    O(600, E, 24),
    C(601, 0, 1),
    C(603, 0, 2), C(603, 454, 3),
    O(610, E, 25), C(610, 235, 1), C(610, 400, 2),
    O(620, E, 26),
    C(621, 0, 1),
    C(622, 83, 2), C(622, 220, 3),
    C(623, 95, 4),
    O(740, E, 27), C(740, 0, 1), C(740, 446, 2), C(740, 542, 3),
    {-1, -1, -1, -1},
};

// ------------------------------------------------------------------ the controller

namespace {

// A cue of -1 means no cue point has been reached in the current mode. The run is the half-open
// row range of the screen whose film frames are matched.
struct Controller {
    int16_t state = 0;
    int16_t mode = 0;  // the override mode
    int16_t cue = -1;
    ScreenMusicRun run = {-1, -1};
};
Controller music;

// The record of a state; a stop state (above 22) has none and reads as
// record 0.
MusicStateRecord& RecordOf(int16_t state) {
    return state >= 0 && state <= kMostMusicState ? MusicStates[state] : MusicStates[0];
}

// NONE and out-of-range values give "", never an index past MusicNames.
const char* NameOf(int16_t name) { return name > 0 && name < kFrontMusicNameCount ? MusicNames[name] : ""; }

// The handle of a sequence about to be changed to: the playing one of that
// name when `shared` (no new reference), else a fresh reference.
intptr_t TakeSequence(int16_t name, bool shared) {
    // NONE gives handle 0, which every caller treats as a failed load.
    if (name == NONE) return 0;
    intptr_t handle = shared ? KxFindSound(NameOf(name)) : 0;
    if (handle == 0) handle = KxLoadSound(NameOf(name));
    return handle;
}

}  // namespace

// Mode 4 has a null list, so it and any mode outside 1..27 print an error and give an empty list;
// callers must check cues for null.
MusicCueList GetOverrideCueList(int16_t mode) {
    if (mode < 1 || mode > kMusicOverrideModes || kCueLists[mode].cues == nullptr) {
        KxDebugPrint("GET SEQ ERR!...");
        return {nullptr, 0};
    }
    return kCueLists[mode];
}

// Returns the first contiguous run of the screen's rows as [first, end), or {-1, -1} when no row
// names the screen; callers' row >= 0 test then skips the loop.
ScreenMusicRun FindScreenMusicCues(ScreenId screen) {
    ScreenMusicRun run = {-1, -1};
    for (int16_t row = 0; row < kScreenMusicCueRows && ScreenMusicCues[row].screen != -1; ++row) {
        if (ScreenMusicCues[row].screen != screen) continue;
        run.first = row;
        run.end = row;
        while (run.end < kScreenMusicCueRows && ScreenMusicCues[run.end].screen == screen) ++run.end;
        break;
    }
    return run;
}

// Leaves the screen run and the stored handles untouched; ResetMusicStatesState clears those as
// well.
void InitMusicStates() {
    music.state = 0;
    music.mode = 0;
    music.cue = -1;
}

// Sounds stop and are released, but the state, mode and cue keep their values, so a later
// SetMusicState of the same state returns early.
void StopMusicScript() {
    KxDebugPrint("Stop script!...");
    KxStopAllSounds();
    KxReleaseAllSounds();
}

// OnFilmMusicCue calls this after each frame's rows, freeing sounds that the transitions left
// idle.
int16_t ServiceMusicStates() {
    KxFreeIdleSounds();
    return 0;
}

int16_t SetMusicState(int16_t state) {
    // A negative or unchanged state is a no-op that reports the current state.
    if (state < 0 || state == music.state) return music.state;
    // States above the last record are stop states: all sounds stop and the state is recorded
    // without a record or transition.
    if (state > kMostMusicState) {
        KxStopAllSounds();
        music.state = state;
        return music.state;
    }
    // During an override, or when leaving a stop state, only the state is recorded.
    // SetMusicOverride(0) later moves into it or restarts it.
    if (music.mode != 0 || music.state > kMostMusicState) {
        music.state = state;
        return music.state;
    }
    MusicStateRecord& from = RecordOf(music.state);
    MusicStateRecord& to = MusicStates[state];
    // The handle is stored in the target's record so later moves out of it, and GotoMusicCue(0),
    // can pass it as the old sequence. A shared name, as with states 6 and 7 (both phew), reuses
    // the playing handle.
    to.sequence = TakeSequence(to.name, to.name == from.name);
    // A failed load, or a target of state 0 (NONE), stops all sounds and keeps the current state.
    if (to.sequence == 0) {
        KxStopAllSounds();
        return music.state;
    }
    // The first slot whose target is the new state or 0 wins. From state 2, going to 13 checks
    // targets 5, 12, 8 and 13 and takes slot 3; going to 7 reaches empty slot 6 first. With no
    // match, the override slot is used.
    int slot = kMusicOverrideSlot;
    for (int i = 0; i < kMusicOverrideSlot; ++i) {
        if (from.slots[i].target == state || from.slots[i].target == 0) {
            slot = i;
            break;
        }
    }
    PerformMusicTransition(from.slots[slot], from.sequence, to.sequence);
    music.state = state;
    return music.state;
}

int16_t SetMusicOverride(int16_t mode) {
    if (mode == -1 || mode == music.mode) return music.mode;
    // The mode must be set before GotoMusicCue(0), which returns at once while the mode is 0.
    // Resetting the cue to -1 keeps cue 0 from counting as redundant.
    if (mode != 0) {
        music.mode = mode;
        music.cue = -1;
        GotoMusicCue(0);
        return music.mode;
    }
    bool restart = false;
    if (music.cue < 0) {
        KxDebugPrint("CUE ERR!...");
        restart = true;
    } else {
        const MusicCueList list = GetOverrideCueList(music.mode);
        if (list.cues == nullptr) return music.mode;
        KxDebugPrint("Auto set state %lx...", music.state);
        // A cue index past the list's end reads as the last cue.
        MusicCue& cue = list.cues[music.cue < list.count ? music.cue : list.count - 1];
        // Only whether the target is 0 matters here. The state moved into is the current one,
        // possibly recorded during the override, not the state the target names.
        if (cue.transition.target == 0) {
            KxDebugPrint("Force state...");
            restart = true;
        } else {
            MusicStateRecord& record = RecordOf(music.state);
            record.sequence = TakeSequence(record.name, record.name == cue.name);
            PerformMusicTransition(cue.transition, cue.sequence, record.sequence);
        }
    }
    // The mode is cleared before the restart so that SetMusicState below performs a transition
    // instead of only recording the state.
    music.mode = 0;
    music.cue = -1;
    // Zeroing the state first gets past SetMusicState's same-state early return, so the move is
    // taken from record 0's slots. No restart happens when the state is 0.
    if (restart && music.state != 0) {
        KxStopAllSounds();
        const int16_t state = music.state;
        music.state = 0;
        SetMusicState(state);
    }
    return 0;
}

int16_t GotoMusicCue(int16_t k) {
    // -1 only queries the cue; without an active mode there is no list to step through.
    if (k == -1 || music.mode == 0) return music.cue;
    if (k == music.cue) {
        if (music.cue != 0) KxDebugPrint("ERR: redundant Cue Point!...");
        return music.cue;
    }
    const MusicCueList list = GetOverrideCueList(music.mode);
    if (list.cues == nullptr) return music.cue;
    if (k < 0 || k >= list.count) {
        KxDebugPrint("GET SEQ ERR! no cue %lx...", k);
        return music.cue;
    }

    MusicTransition transition{};
    intptr_t old = 0;
    // Cue 0 takes the current state's slot 7 when its target is this mode, or slot 8 when slot 7's
    // target is nonzero and slot 8's matches, with the state's sequence as the old one.
    if (k == 0) {
        KxDebugPrint("Trans from state %lx...", music.state);
        const MusicStateRecord& record = RecordOf(music.state);
        const MusicTransition* slot = nullptr;
        if (record.slots[kMusicOverrideSlot].target == music.mode) slot = &record.slots[kMusicOverrideSlot];
        else if (record.slots[kMusicOverrideSlot].target != 0 &&
                 record.slots[kMusicOverrideSlot + 1].target == music.mode)
            slot = &record.slots[kMusicOverrideSlot + 1];
        if (slot != nullptr) {
            transition = *slot;
            old = record.sequence;
        } else {
            const bool resetsHook = music.mode == 9 || music.mode == 10;
            transition = MusicStates[0].slots[kMusicOverrideSlot + (resetsHook ? 1 : 0)];
        }
    } else {
        // Later cues use the transition stored on the cue before. That cue's handle is found by
        // name when it was never reached, as when screen 700 jumps from cue 2 to cue 5.
        MusicCue& previous = list.cues[k - 1];
        transition = previous.transition;
        old = previous.sequence != 0 ? previous.sequence : KxFindSound(NameOf(previous.name));
    }

    MusicCue& cue = list.cues[k];
    intptr_t next = 0;
    if (cue.name != NONE) {
        next = KxFindSound(NameOf(cue.name));
        // A fresh reference is loaded unless the name finds exactly the old handle, so consecutive
        // cues of one sequence continue it.
        if (next == 0 || next != old) next = KxLoadSound(NameOf(cue.name));
    }
    KxDebugPrint("loading %s...", reinterpret_cast<intptr_t>(NameOf(cue.name)));
    // A failed load stops all sounds and leaves the current cue unchanged.
    if (next == 0) {
        KxDebugPrint("Sound Load ERR 2!...");
        KxStopAllSounds();
        return music.cue;
    }
    // Stored so the next cue, and leaving the mode, can use this cue's handle.
    cue.sequence = next;
    // The scan runs only when there is an old sequence, and always before the transition.
    if (old != 0) ScanMusicToMeasure(transition, old);
    PerformMusicTransition(transition, old, next);
    music.cue = k;
    return music.cue;
}

// ------------------------------------------------------------------ screens

void SelectScreenMusicCues(ScreenId screen) {
    // When front music is off, the run is left as it was.
    if (GetFrontMusicFlag() != 0) music.run = FindScreenMusicCues(screen);
}

void LeaveScreenMusic(ScreenId left, ScreenId next) {
    (void)left;
    // Voice objects stop when the skip flag is set or the next screen is 2, 3 or 4; the next
    // screen's entry rows apply either way.
    if (GetSkipFlag() != 0 || next == 2 || next == 3 || next == 4) {
        for (XSoundObject* o = XSndObjGetList(); o != nullptr; o = o->next)
            if (o->kind == XSNDOBJ_KIND_VOICE) XSndObjStop(o);
    }
    ApplyScreenMusicEntry(next);
}

// Among entry rows, the last of each kind wins. They are applied as override, then state, then
// cue, so an entry state alongside an override is only recorded: screen 120 enters mode 2 and
// records state 5 for when the mode ends. A state with neither an override nor a cue row leaves
// any running override.
void ApplyScreenMusicEntry(ScreenId screen) {
    if (GetFrontMusicFlag() == 0) return;
    const ScreenMusicRun run = FindScreenMusicCues(screen);
    int16_t cue = -1, state = 0, mode = 0;
    bool cueRow = false, overrideRow = false;
    for (int16_t row = run.first; row >= 0 && row < run.end; ++row) {
        const ScreenMusicCue& r = ScreenMusicCues[row];
        if (r.key != kScreenCueEntry) continue;
        switch (r.kind) {
        case SCREEN_CUE_POINT:
            cue = r.value;
            cueRow = true;
            break;
        case SCREEN_CUE_STATE: state = r.value; break;
        case SCREEN_CUE_OVERRIDE:
            mode = r.value;
            overrideRow = true;
            break;
        default: break;
        }
    }
    if (mode != 0) SetMusicOverride(mode);
    if (state != 0) {
        // When the mission is not won, states 17..19 become 20..22; for example, screen 190's
        // state 17 (phew) becomes 20 (bummer).
        if (state >= 17 && state <= 19 && !IsMissionWon()) state = static_cast<int16_t>(state + 3);
        SetMusicState(state);
        if (!overrideRow && !cueRow) SetMusicOverride(0);
    }
    if (cue != -1) GotoMusicCue(cue);
}

// Rows keyed to this frame are applied in table order as they are met; for example, screen 30 goes
// to cue 8 at frame 71. When only state rows matched, the override is left so the recorded state
// takes effect.
void OnFilmMusicCue(XSoundObject* object, int32_t frame) {
    (void)object;
    bool stateRow = false, otherRow = false;
    for (int16_t row = music.run.first; row >= 0 && row < music.run.end; ++row) {
        const ScreenMusicCue& r = ScreenMusicCues[row];
        if (r.key == kScreenCueEntry || r.key != frame) continue;
        switch (r.kind) {
        case SCREEN_CUE_POINT:
            GotoMusicCue(r.value);
            otherRow = true;
            break;
        case SCREEN_CUE_STATE:
            SetMusicState(r.value);
            stateRow = true;
            break;
        case SCREEN_CUE_OVERRIDE:
            SetMusicOverride(r.value);
            otherRow = true;
            break;
        default: break;
        }
    }
    if (stateRow && !otherRow) SetMusicOverride(0);
    ServiceMusicStates();
}

// Clears the controller and every stored handle. Lists shared by modes 14 and 15, and by modes
// 16..18, are cleared more than once, and mode 4's count of 0 skips it.
void ResetMusicStatesState() {
    music = Controller{};
    for (MusicStateRecord& r : MusicStates) r.sequence = 0;
    for (int16_t mode = 1; mode <= kMusicOverrideModes; ++mode)
        for (int16_t c = 0; c < kCueLists[mode].count; ++c) kCueLists[mode].cues[c].sequence = 0;
}
