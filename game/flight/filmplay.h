// Film playback and the film viewer: the playback state the flight reads.
#pragma once

#include <cstdint>

// An input record: key (u16), stick turn and pitch (i16 each), buttons, and
// the frame's ticks at byte 7.
constexpr uint32_t kInputRecordBytes = 8;
constexpr uint32_t kInputRecordTicks = 7;
// The input buffer is refilled from the spool after this many records.
constexpr uint16_t kInputChunkRecords = 3071;

// Set while the viewer runs a film.
extern uint16_t FilmPlayback;
// The current input record (kInputRecordBytes bytes), or null.
extern const uint8_t* FilmRecord;
// Fast mode and its budget of ticks: about one frame per second of flight
// time is drawn.
extern uint8_t FilmFastMode;
extern uint16_t FilmFastBudget;
// The records of every film are spooled through input.spl.
extern uint8_t InputSpoolOn;
// The records a film may hold (0x20000 during a flight).
extern uint32_t FilmRecordLimit;
// The records of the loaded film, the records played so far, and those
// taken from the input buffer since it was last filled; the buffer's start.
extern uint32_t FilmRecordCount;
extern uint32_t RecordsPlayed;
extern uint16_t RecordsInBuffer;
extern const uint8_t* FilmInputBuffer;

// The film viewer (the flight's mode 1).
void RunFilmViewer();
// The camera of a replayed frame (CameraMatrix and the camera position),
// placed by the film viewer's camera controls.
void PlaceFilmCamera();
// Ends the run at the film's end.
void StopPlayback();
// Fills the input buffer with the next chunk of records from the spool: 1
// when a whole chunk was read, 0 when the spool ended.
uint8_t ReadInputSpool();

// The playback state as at program start (tests call it first).
void ResetFilmState();
