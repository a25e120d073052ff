// The flight music director: the music of a flight is put together while it
// plays from short segments of the music store. Each of 11 moods is a graph
// of segments; the director walks it at random without repeats, queueing
// the next segment while one plays and handing over at the engine's marker
// notifications. Stings (short segments of combat and goal events) take over
// at the next marker and lead back into the mood. In moods 1 and 2 the
// intensity switches parts of the playing segment on and off.
//
// Moods: 1 tro, 2 wait, 3 klt, 4 pol, 5 intr, 6 chal, 7 conf, 8 panic,
// 9 clim, 10 fail, 11 succ; 0 no music.
//
// Everything the director has to say goes to the engine's debug output.
// It draws only its own random numbers (MusicRandom), never GetRandom.
#pragma once

#include <cstdint>

constexpr int16_t kMusicMoodCount = 11;
constexpr int16_t kMusicStingCount = 17;
constexpr int16_t kMostMusicIntensity = 5;
constexpr int kMusicNameSize = 10;
constexpr int kMoodDestinations = 4;

// Entry codes of a mood table's entry records: from silence, 1..11 coming
// from that mood, the default entry and the entry after a sting.
constexpr uint8_t kEntryFromSilence = 0;
constexpr uint8_t kEntryDefault = 12;
constexpr uint8_t kEntryAfterSting = 13;

// A node of a mood table. Named nodes come first; an entry record has an
// empty name and the entry code as the first byte of its sequence name.
// The remaining-destination mask (bit i: destination i not yet taken in
// this cycle; 0 starts a new cycle) is kept from one flight to the next.
struct MoodNode {
    char name[kMusicNameSize];
    char sequence[kMusicNameSize];  // the segment to load (the name)
    uint8_t count;                  // destinations 1..4
    uint8_t mask;
    char destinations[kMoodDestinations][kMusicNameSize];
};

struct MoodTable {
    MoodNode* nodes;
    int16_t count;  // named nodes and entry records
};

// Mood 1..11's table (an empty table for any other mood).
MoodTable GetMoodTable(int16_t mood);
// The segment name of sting 1..17 (sting 2: null, it is one of
// "s-win-1".."s-win-4"), and its priority (0 for any other number).
const char* MusicStingName(int16_t sting);
int16_t MusicStingPriority(int16_t sting);
// Every segment the director may load (each name once: the mood tables' in
// mood order, then the stings'), for the tools that write the music store.
int MusicSegmentCount();
const char* MusicSegmentName(int index);

// The part masks of moods 1 and 2 by intensity 0..5 (bit i: part i on).
uint16_t MusicPartMask(int16_t mood, int16_t intensity);

// The director's state, for tests.
struct MusicDirectorState {
    int16_t mood = 0;
    MoodNode* lastChosen = nullptr;
    intptr_t playing = 0;  // segment handles (sound ids)
    intptr_t queued = 0;
    intptr_t sting = 0;
    int16_t stingNumber = 0;
    int16_t stingPriority = 0;
    int16_t playingMood = 0;  // the mood whose segment plays (0 after a sting)
    int16_t intensity = 0;
    uint32_t randomA = 0;
    uint32_t randomB = 0;
};
const MusicDirectorState& GetMusicDirectorState();

// Starts the flight music state after the music store is loaded: silence,
// nothing pending, the random registers seeded with their fixed values.
void InitMusicDirector();
// Switches the flight music to mood 0..11 when it differs from the current
// one (0 stops all music); the current mood.
int16_t RequestMusicMood(int16_t mood);
// Index 0: a value of 0 or more sets the intensity (above 5: 5); the value
// held. Any other index: 0.
int16_t MusicIntensity(int16_t index, int16_t value);
// Queues the next segment of the mood when none is queued, then gives back
// the segments the engine is done with; 0.
int16_t ServiceFlightMusic();
// Starts the sting of a flight event 1..17 while a segment plays and no
// sting of its priority or above waits; the current sting number.
int16_t PlayMusicSting(int16_t sting);
// The routine the engine calls at the playing segment's next marker with
// the marker's notification type: re-arms itself, then hands over to the
// waiting sting, or (type 1, or type 2 after a mood change) to the queued
// segment.
void OnMusicMarker(intptr_t notification);

// lo + a number below hi - lo + 1 from the director's two registers.
int16_t MusicRandom(int16_t lo, int16_t hi);
// The next destination of a node without repeats (bit index), and the next
// node in the mood's table (the node itself on a script error).
int32_t ChooseMoodDestination(MoodNode& node);
MoodNode* PickMoodDestination(MoodNode& node, int16_t mood);

// The director, the masks of every table and the last part-mask update as
// at program start (tests call it first).
void ResetMusicState();
