// Front-end music states and screen cues: the controller of the front
// end's interactive music. Long sequences play on across screens; the
// controller switches between them and steers them through the music
// transitions (musictrans).
//
// Two layers. Music states 1..22 are the steady music of groups of
// screens: each state names its sequence and how to change from it to each
// other state. Override modes 1..27 are scripted music for cut-scenes and
// special screens, each a list of cue points (0, 1, 2 ...) that select
// sequences and transitions; while an override is active, state changes
// are only recorded, and leaving the override returns to the recorded
// state's music. Which state, override or cue applies when is the screen
// cue table: rows per screen id, applied on entering a screen and at given
// frames of its view loop.
//
// Every diagnostic goes to the engine's debug print, never to the screen.
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "game/sound/musictrans.h"

struct XSoundObject;

constexpr int16_t kMusicStateCount = 23;  // records 0 (none) to 22
constexpr int16_t kMostMusicState = 22;   // above: a stop state
constexpr int16_t kMusicOverrideModes = 27;
constexpr int kFrontMusicNameCount = 39;  // 0: no sequence
constexpr int kFrontMusicNameSize = 9;
constexpr int kMusicStateSlots = 9;
constexpr int kMusicOverrideSlot = 7;  // slots 7 and 8 lead into override modes
constexpr int kScreenMusicCueRows = 160;

// The sequences by name index (GMID resource names; 0 is "").
extern const char MusicNames[kFrontMusicNameCount][kFrontMusicNameSize];

// A music state: its sequence and the transitions to the other states
// (slots 0..6, target = that state; the first slot with target 0 ends the
// search and is the transition) and into override modes (slots 7 and 8,
// target = the mode).
struct MusicStateRecord {
    intptr_t sequence;  // the handle, filled at run time
    int16_t name;
    MusicTransition slots[kMusicStateSlots];
};
extern MusicStateRecord MusicStates[kMusicStateCount];

// A cue point of an override mode: its sequence and the transition used
// when leaving it (for leaving the override its target only has to be
// nonzero).
struct MusicCue {
    intptr_t sequence;  // the handle, filled at run time
    int16_t name;
    MusicTransition transition;
};
struct MusicCueList {
    MusicCue* cues;  // null: the mode has no list
    int16_t count;
};
// The list of modes 1..27 (14 and 15 share one, so do 16, 17 and 18);
// mode 4 and any other value print "GET SEQ ERR!..." and give none.
MusicCueList GetOverrideCueList(int16_t mode);

// Rows of the screen cue table. The rows of a screen are contiguous; the
// table ends with a row whose screen is -1.
enum : int16_t { SCREEN_CUE_POINT = 0, SCREEN_CUE_STATE = 1, SCREEN_CUE_OVERRIDE = 2 };
constexpr int16_t kScreenCueEntry = -1;  // key: on entering the screen, else a frame of its view loop
struct ScreenMusicCue {
    int16_t screen;
    int16_t kind;
    int16_t key;
    int16_t value;
};
extern const ScreenMusicCue ScreenMusicCues[kScreenMusicCueRows + 1];

// The screen's run of rows, [first, end); both -1 when it has none.
struct ScreenMusicRun {
    int16_t first;
    int16_t end;
};
ScreenMusicRun FindScreenMusicCues(ScreenId screen);

// The controller: no state, no override, no cue.
void InitMusicStates();
// "Stop script!...": every sound stopped and every reference dropped.
void StopMusicScript();
// Frees the sequences nobody plays or holds any more; 0.
int16_t ServiceMusicStates();
// Each answers the current value afterwards; -1 only asks.
int16_t SetMusicState(int16_t state);
int16_t SetMusicOverride(int16_t mode);
int16_t GotoMusicCue(int16_t cue);

// Screen entry: remembers the screen's rows for the frame callback (with
// the music flag of the front-end banks set).
void SelectScreenMusicCues(ScreenId screen);
// Screen exit: the digital sounds stopped when the screen was skipped or a
// flight comes next (ids 2, 3, 4), then the next screen's entry rows.
void LeaveScreenMusic(ScreenId left, ScreenId next);
// The entry rows of a screen: the last override, state and cue among them,
// applied in that order (states 17, 18, 19 become 20, 21, 22 after a
// mission that was not won). Nothing without the music flag.
void ApplyScreenMusicEntry(ScreenId screen);
// The cue object's update callback: the current screen's rows for this
// frame, then ServiceMusicStates.
void OnFilmMusicCue(XSoundObject* object, int32_t frame);

// The controller, the remembered rows and the handles as at program start
// (tests call it first).
void ResetMusicStatesState();
