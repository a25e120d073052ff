// Film playback: the film file (.clp), the working files start.rpy (the
// start snapshot) and input.spl (the input records; both named in
// game/flight/installnames.h), the playback state the
// flight reads, and the steps that fill, rewind and refill it.
//
// A film file, little-endian: record count N (u32), random seed (u16), the
// flight-state snapshot (kFlightSnapshotBytes, game/flight/filmsnap.h), then
// N input records of kInputRecordBytes. Every film is checked whole before
// anything is written: a refused film leaves no start.rpy or input.spl.
#pragma once

#include <cstdint>

#include "game/flight/flightfile.h"
#include "game/flight/installnames.h"

// An input record: key (u16), stick turn and pitch (i16 each), buttons, and
// the frame's ticks at byte 7 (0 counts as 4).
constexpr uint32_t kInputRecordBytes = 8;
constexpr uint32_t kInputRecordTicks = 7;
// The input buffer (FlightGlobals.buffers.inputBuffer, 3,072 records) is
// refilled from the spool after this many records.
constexpr uint16_t kInputChunkRecords = 3071;
// Offset of the first input record in a film file.
constexpr uint32_t kFilmHeaderBytes = 6;

// The working files in the install directory are kStartSnapshotFile and
// kInputSpoolFile (installnames.h).

// One input record as stored.
struct InputRecord {
    uint16_t key = 0;
    int16_t stickTurn = 0;
    int16_t stickPitch = 0;
    uint8_t buttons = 0;
    uint8_t frameTicks = 4;
    bool operator==(const InputRecord&) const = default;
};
void WriteInputRecord(const InputRecord& record, uint8_t* out);
InputRecord ReadInputRecord(const uint8_t* in);

// Set while the viewer runs a film.
extern uint16_t FilmPlayback;
// The current input record (kInputRecordBytes bytes), or null.
extern const uint8_t* FilmRecord;
// 1 while the film runs, 0 while paused.
extern uint8_t FilmPlaying;
// Fast mode and its budget of ticks: about one frame per second of flight
// time is drawn.
extern uint8_t FilmFastMode;
extern uint16_t FilmFastBudget;
// The records of every film are spooled through input.spl.
extern uint8_t InputSpoolOn;
// The records a film may hold (0x20000 during a flight).
extern uint32_t FilmRecordLimit;
// The records of the loaded film and its random seed; the records played
// so far, and those taken from the input buffer since it was last filled;
// the buffer's start.
extern uint32_t FilmRecordCount;
extern uint16_t FilmSeed;
extern uint32_t RecordsPlayed;
extern uint16_t RecordsInBuffer;
extern const uint8_t* FilmInputBuffer;
// The film's name: up to 8 characters (a plain 8.3 base name) and a NUL;
// "test" before any film was chosen.
constexpr uint32_t kFilmNameSize = 9;
extern char FilmName[kFilmNameSize];
// The viewer's sound: running flag and the master volume saved while it is
// muted; the capacity value last shown (0xFFFF: draw it again).
extern uint8_t FilmSoundRunning;
extern uint16_t FilmSavedVolume;
extern uint16_t FilmShownCapacity;

// Reads the film of FilmName: checks it whole (size, seed, every snapshot
// field), then copies its snapshot into start.rpy and its records into
// input.spl and sets FilmRecordCount and FilmSeed. 1 on success; 0 when the
// film is missing, refused or cannot be copied, and then start.rpy and
// input.spl are removed.
uint8_t LoadFilmClip();
// Moves n bytes from one open file to another in chunks of 256: 1 when all
// arrived; otherwise both files are closed and 0. n = 0 answers 1.
uint8_t CopyFileBlock(uint32_t n, FlightFile& from, FlightFile& to);
// Reads a flight-state snapshot file back into the flight's state. The file
// is required (missing: the fatal missing-file error). 0, with the state
// untouched, when the file is short or a field is refused.
uint8_t LoadFlightState(const char* name);
// Rewinds to the first frame: the snapshot, the seed, the first chunk of
// records; paused. 0 when start.rpy is refused: then nothing plays
// (FilmRecordCount 0) and MissionState is kFilmRefusedState.
uint8_t StartPlayback();
// The viewer's answer to a film it cannot play, as after Esc.
constexpr uint8_t kFilmRefusedState = 16;
// The checks of a whole film file (bytes, size) before anything is written:
// nullptr when N fits the file, the seed lies on the random register's long
// cycle and the snapshot is accepted (the count and seed are set then).
const char* CheckFilmClip(const uint8_t* bytes, size_t size, uint32_t& records, uint16_t& seed);
// Whether a random seed lies on the register's long cycle (not 0, not on
// one of the short ones).
bool SeedOnLongCycle(uint16_t seed);
// The viewer's sound: muted and paused (the master volume saved), or
// resumed at the saved volume; each does nothing when already so.
void MuteViewerSound();
void ResumeViewerSound();
// Ends the run at the film's end: paused, status 62, sound muted.
void StopPlayback();
// Fills the input buffer with the next chunk of records from the spool: 1
// when a whole chunk was read, 0 when the spool ended.
uint8_t ReadInputSpool();

// The playback state as at program start (tests call it first).
void ResetFilmState();
