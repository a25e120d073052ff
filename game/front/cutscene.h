// The cut-scene sequencer: most states of the front end are scenes, a film
// from a PQD file, some with a full-screen streamed video inside one of its
// actors. One routine plays any of them: it looks the current state up in
// the scene table, opens the scene's files, loads the film, starts the
// scene's stream and queues the next scene's, runs the view loop until the
// film ends or the player skips, and gives the next state. The table also
// chains the opening sequence and the after-mission scenes through its next
// and skip columns (910 in either: the next state comes from the screen
// queue).
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XFilm;
struct XFilmBlock;

constexpr int16_t kSceneRowCount = 86;
constexpr int16_t kScenePqdNameSize = 14;
constexpr int16_t kSceneFilmNameSize = 10;
constexpr int16_t kSceneStreamPathSize = 40;

// One scene: its state, the state after the film's end (or Space, or the
// first pointer button), the state on Enter (or the second button), the PQD
// file in the resource folder, the film, and the video stream ("" for none).
struct SceneRow {
    ScreenId id;
    ScreenId next;
    ScreenId skip;
    char pqdFile[kScenePqdNameSize];
    char film[kSceneFilmNameSize];
    char stream[kSceneStreamPathSize];
};

// The 86 scenes in their order, then an end row whose id is 0.
extern const SceneRow SceneTable[kSceneRowCount + 1];

// The row of the scene, or -1 for 0 and an id without a row.
int16_t FindSceneRow(ScreenId id);

// The user words that give film actors their parts in a scene.
constexpr int16_t kUnpackedActorB = 25;      // B: its cels are unpacked before the scene plays
constexpr int16_t kColourOffsetActorA = 15;  // A: drawn as a colour offset in scenes 130 and 270
constexpr int16_t kRankEmblemActorA = 1;     // A in scene 420: shows the secret-order rank
// Cels whose unpacked form reaches this size stay packed.
constexpr int32_t kMostUnpackedCelBytes = 48000;

// Plays the scene of the current state and gives the next state: the one
// the skip keys or the film's end chose (910 taken from the screen queue);
// the row's next id when the film cannot be loaded (nothing plays); for 900
// and a state without a row the library's result at once (-1 in a fresh
// state).
ScreenId RunCutScene(ShellRecord* shell);
// RunCutScene as the screen switch runs it: the canvas's screen shadow off
// around the scenes whose films write the whole screen every frame (10, 20,
// 30-32, 40, 61, 70-72, 600-603, 610, 620-623) and on again after them.
ScreenId RunCutSceneState(ShellRecord* shell);

// The view frame hook while a scene runs: the skip keys and the film's end.
void OnCutSceneTick(int32_t frame);
// The block hook of the scene's film: gives the actors their parts by their
// user words and drops the blocks the scene does not show (nonzero).
int16_t OnCutSceneActor(XFilm* film, XFilmBlock* block);
// The scene's film with its actors' parts: the hook, then the memory they
// need (unpacked cels, the video), which a block hook may not take. None
// when the film cannot be loaded.
XFilm* LoadSceneFilm(const char* name, const XRect* rect);
// Starts the scene's stream (queueing it first when it is not queued yet)
// and queues the next scene's, so that the disc reads it ahead. With
// install kind 2 the paths lose their leading backslash: streams are then
// read from the current directory of their drive.
void PrepareSceneStream();
// Replaces the actor's packed cels by unpacked copies (the DELT's one cel,
// or each cel of its cel array), expanded in the canvas's pixels as scratch.
// A cel whose unpacked form does not end below 48,000 bytes stays packed, as
// does a DELT cel that other actors share; an allocation that fails ends the
// work.
void PreUnpackActorFrames(XActor* actor);
// Writes the cel of `celBytes` bytes unpacked into the destination (at
// least 64,000 bytes): the bounds, then each row with its head's packed bit
// cleared, its position and its pixels, then the 0 head. Its size in bytes;
// 0 when the cel does not end on its 0 head within its bytes, its runs do
// not come to its rows' pixel counts, or it reaches 63,000 bytes.
int32_t ExpandCelRows(uint8_t* destination, const uint8_t* cel, int32_t celBytes);
// Tick callback of the rank emblem of scene 420: on frame 0 its frame
// becomes 2 for a secret-order rank above 3, else the rank - 1 (0 for 0).
void OnSecretOrderActorTick(XActor* actor, int32_t frame);

// What the sequencer keeps while a scene runs, for tests.
struct SceneState {
    int16_t row = -1;
    XFilm* film = nullptr;
    int16_t streamReady = 0;
    XActor* videoActor = nullptr;  // the actor chosen for the video while the film loads
};
const SceneState& GetSceneState();
// No scene (tests call it first).
void ResetCutSceneState();
