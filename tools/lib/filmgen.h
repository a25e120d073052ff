// The film generator: flies a demo mission headless in playback on a script
// of input records and writes the film (.clp) and its hash list; and the
// viewer's own way of playing a film back, for the replay check and the
// benchmark.
//
// The state hash is FNV-1a 64 over the serialised flight-state snapshot
// (the drawing's own camera angles and chase ring taken as 0, so that a frame
// drawn or not hashes alike) followed by the random register. It is taken at
// frame 0, every 32 frames and after the last frame.
//
// Every function here runs inside a program on a machine whose current
// directory holds the demo data set's flight files (see DemoWriteFilms).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/flight/filmplay.h"

namespace tools {

constexpr uint32_t kFilmHashInterval = 32;

// A visit to the information pages: the step's key ('g', 'd', 'l' or 'm')
// opens its page, and the five page-event records that follow it in the
// film are what the visit leaves, written as the frame that reads the key
// comes up.
enum class FilmPageVisit : uint8_t {
    None,
    LeaveAtOnce,  // the page left at once with its own key: nothing changed
    RepairFirst,  // damage control: the second system in the page's order made first
    NextTarget,   // the tactical map: the next target taken ('t'), then left
};

// One scripted input, repeated for `frames` frames (each visit to the pages
// with its five records).
struct FilmScriptStep {
    InputRecord record;
    uint32_t frames = 1;
    FilmPageVisit visit = FilmPageVisit::None;
};

struct FilmScript {
    std::string name;     // the film's 8.3 base name
    std::string mission;  // "mission\\NAME.QEN"
    uint8_t difficulty = 1;
    std::vector<FilmScriptStep> steps;
};

// The script's records in frame order; a visit's five page-event records
// are left 0 until its flight writes them.
std::vector<uint8_t> FilmScriptRecords(const FilmScript& script);
// The records of the script's page keys that open a visit, in order.
std::vector<uint32_t> FilmPageKeyRecords(const FilmScript& script);

struct FilmHashPoint {
    uint32_t frame = 0;
    uint64_t hash = 0;
    bool operator==(const FilmHashPoint&) const = default;
};

// What a replay keeps: nothing but its frame count (as the viewer plays),
// the hash points, or the hash points and the snapshots at their frames.
enum class FilmRecording : uint8_t { None, Hashes, Snapshots };

// What a flight or a replay gave: the hash points, and when kept the
// snapshots at the same frames.
struct FilmRun {
    std::vector<FilmHashPoint> hashes;
    std::vector<std::vector<uint8_t>> snapshots;
    uint32_t frames = 0;
    uint8_t playerType = 0;    // the player's object type after the last frame
    uint8_t playerStatus = 0;  // and its status
};

// The hashed state of the flight now.
std::vector<uint8_t> FilmStateBytes();
uint64_t FilmStateHash();

// Called before each frame of a flight or a replay with the frames run so
// far; true when it put the film back to its start (the run's hash points
// then start again at frame 0).
using FilmFrameHook = std::function<bool(uint32_t frame)>;

// Flies the script's mission from its start in playback of the script's
// records: the film file's bytes and the run. False (with `error`) when the
// mission cannot be flown, ends before the script does, or a page key opens
// no page.
bool MakeFilm(const FilmScript& script, std::vector<uint8_t>& clip, FilmRun& run, bool keepSnapshots,
              std::string& error);

// Plays the film FilmName as the viewer does: a flight started for a film,
// LoadFilmClip, start.rpy, the model banks, StartPlayback, then frames while
// the film plays, in fast mode when asked, with `hook` before each frame.
// False when the film is refused.
bool PlayFilm(bool fast, FilmRun& run, FilmRecording recording, const FilmFrameHook& hook = {});

// The hash list as text: one line "frame hash" (hash in 16 hex digits) per
// point; and back (false on a malformed line).
std::string FilmHashText(const std::vector<FilmHashPoint>& hashes);
bool ParseFilmHashText(const std::string& text, std::vector<FilmHashPoint>& hashes);

// The demo films' scripts.
std::vector<FilmScript> DemoFilmScripts();

}  // namespace tools
