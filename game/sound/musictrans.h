// Front-end music transitions: one change of the front end's music carried
// out on the engine. The music controller (musicstate) decides when and
// from which sequence to which; a MusicTransition from its tables says how:
// a plain cross-fade, a jump that the engine makes by itself when the
// playing sequence reaches a marker (triggers armed in advance), a jump of
// the playing sequence to a chunk on its current beat, a resume, or no
// change. Before a cue change the playing sequence may first be scanned to
// a chunk and measure.
//
// Sequences are sound handles of the host sound lists: `old` is the one
// that plays now (or 0), `next` the one to change to, for which the caller
// has taken a reference. Every sequence of engine calls that starts a sound
// or arms triggers runs between KxPause and KxResume. Diagnostics go only
// to the engine's debug print.
#pragma once

#include <cstdint>

// Types of change.
enum : int16_t {
    MUSIC_CHANGE_NONE = 0,
    MUSIC_CHANGE_CROSSFADE = 1,        // p1 fade-out time, p2 fade-in time
    MUSIC_CHANGE_AT_MARKER = 2,        // p1 first hook, p2 marker
    MUSIC_CHANGE_CROSSFADE_RESET = 4,  // as 1; the new sequence's hook is cleared at its marker 1
    MUSIC_CHANGE_RESUME = 5,           // the playing sequence's hook becomes 64
    MUSIC_CHANGE_AT_MARKER_HOOK = 6,   // p1 first hook, p2 marker, p3 the new sequence's hook
    MUSIC_CHANGE_ON_BEAT = 7,          // p1 chunk, p2 marker, p3 the new sequence's hook
};

// Six signed 16-bit values. p3 and p4 also carry a scan request read as
// four bytes: p3's low byte the measure limit (unsigned), its high byte the
// chunk limit (signed); p4's low byte the measure to scan to (unsigned), its
// high byte the chunk (signed). p3 = 0: no scan.
struct MusicTransition {
    int16_t target;
    int16_t type;
    int16_t p1, p2, p3, p4;
};

// Hook values and engine values the changes use.
constexpr int16_t kMusicResumeHook = 64;
constexpr int16_t kMusicFadeOutAtMarker = 60;
constexpr int16_t kMusicScanFadeIn = 30;
constexpr int16_t kMusicDefaultFadeOut = 100;
constexpr int16_t kFrontMusicGroup = 4;

// Carries out one change and gives up the caller's reference to `next`
// (except when, with no old sequence, `next` is found already playing: it
// keeps its reference and only loses its hook). Every armed trigger is
// removed first, so at most one change is pending.
void PerformMusicTransition(const MusicTransition& transition, intptr_t old, intptr_t next);
// The scan before a cue change: when the request is there and the
// sequence's chunk and measure are known and within the limits, it is
// silenced, scanned to the chunk and measure and faded back in over 30.
void ScanMusicToMeasure(const MusicTransition& transition, intptr_t sequence);

// The kinds of change.
void CrossfadeMusic(intptr_t old, intptr_t next, int16_t fadeOutTime, int16_t fadeInTime);
void JumpMusicAtMarker(intptr_t old, intptr_t next, int16_t firstHook, int16_t marker, int16_t secondHook);
void JumpMusicOnBeat(intptr_t old, intptr_t next, int16_t chunk, int16_t marker, int16_t secondHook);
