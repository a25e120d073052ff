// The flight-state snapshot of a film (start.rpy, and bytes 6.. of a film
// file): 73 blocks of the flight's state records, back to back, each in its
// fixed little-endian stored form.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kFlightSnapshotBytes = 49649;
constexpr size_t kFlightSnapshotBlocks = 73;

// Writes the current flight state (kFlightSnapshotBytes bytes).
void WriteFlightSnapshot(uint8_t* out);
// Checks a snapshot without changing anything: nullptr when every field
// that indexes a table lies inside it, else the reason.
const char* CheckFlightSnapshot(const uint8_t* in, size_t size);
// Checks, then reads a snapshot into the flight state: false, with the state
// untouched, when refused. Slot extensions and player references are
// rebuilt from indices; the mission header's bytes past the stored ones are
// zeroed; the view's turn of the rotating static objects starts again.
bool ReadFlightSnapshot(const uint8_t* in, size_t size);
// What a film's first frame never carries over from the flight before it,
// cleared when a film is made and whenever it is played: the mission
// header's bytes past the 206 a snapshot keeps (the rest of the goal texts
// and the side names) and the message queue (no message on the line, none
// waiting).
void ClearFilmStartState();
// The block (1..73) that holds byte `offset` of a snapshot; 0 past its end.
uint16_t FlightSnapshotBlockAt(size_t offset);
// What block n holds, where it lies and its size ("", 0, 0 for others).
const char* FlightSnapshotBlockName(uint16_t number);
uint32_t FlightSnapshotBlockOffset(uint16_t number);
uint32_t FlightSnapshotBlockSize(uint16_t number);
// The block whose stored record the last read or check refused (0 when the
// refusal was a value of the state, or there was none).
uint16_t FlightSnapshotRefusedBlock();
// Every block's layout fits its size (written into a scratch buffer).
bool FlightSnapshotWritesWhole();
