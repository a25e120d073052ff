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
#include <string>
#include <vector>

#include "game/flight/filmplay.h"

namespace tools {

constexpr uint32_t kFilmHashInterval = 32;

// One scripted input, repeated for `frames` frames.
struct FilmScriptStep {
    InputRecord record;
    uint32_t frames = 1;
};

struct FilmScript {
    std::string name;     // the film's 8.3 base name
    std::string mission;  // "mission\\NAME.QEN"
    uint8_t difficulty = 1;
    std::vector<FilmScriptStep> steps;
};

// The script's records in frame order.
std::vector<uint8_t> FilmScriptRecords(const FilmScript& script);

struct FilmHashPoint {
    uint32_t frame = 0;
    uint64_t hash = 0;
    bool operator==(const FilmHashPoint&) const = default;
};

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

// Flies the script's mission from its start in playback of the script's
// records: the film file's bytes and the run. False (with `error`) when the
// mission cannot be flown or ends before the script does.
bool MakeFilm(const FilmScript& script, std::vector<uint8_t>& clip, FilmRun& run, bool keepSnapshots,
              std::string& error);

// Plays the film FilmName as the viewer does: a flight started for a film,
// LoadFilmClip, start.rpy, the model banks, StartPlayback, then frames while
// the film plays, in fast mode when asked. False when the film is refused.
bool PlayFilm(bool fast, FilmRun& run, bool keepSnapshots);

// The hash list as text: one line "frame hash" (hash in 16 hex digits) per
// point; and back (false on a malformed line).
std::string FilmHashText(const std::vector<FilmHashPoint>& hashes);
bool ParseFilmHashText(const std::string& text, std::vector<FilmHashPoint>& hashes);

// The demo films' scripts.
std::vector<FilmScript> DemoFilmScripts();

}  // namespace tools
