// The front end's pilot: the current PilotRecord (game/flight/pilot.h, the
// record the flight scores), the current pilot's name, and the pilot file
// "<name>.kpl" in the install directory with the current record and a
// backup copy; "__temp__.kpl" holds one record while a mission is flown.
//
// Pilot files are read through the flight's reader and written through its
// crash-safe save (game/flight/safesave.h), whole, from a buffer of the
// front end's own. Reads go into a record of their own: nothing changes
// unless the whole copy was read. A pilot file that is there but cannot be
// read whole is damaged: it is never written over; a save that must
// replace it (CreatePilot) first keeps it as "<name>.BAD". Failures are
// named on standard error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/flight/pilot.h"

// Pilot names: at most 8 characters (the pilot file's name).
constexpr size_t kPilotNameSize = 9;
constexpr const char* kDemoPilotName = "DEMO";
constexpr uint8_t kNewTrainingLevel = 2;  // the levels a new pilot may fly in every craft

// The current pilot's record; valid once a pilot is loaded or created.
extern PilotRecord CurrentPilotRecord;

// A zero record with the difficulty option and training levels 2.
void ClearPilotRecord();
// The current pilot's name ("" no pilot), cut to 8 characters.
void SetPilotName(const char* name);
void GetPilotName(char* buffer, size_t size);
bool HasCurrentPilot();
// Whether `name` (letter case ignored) names the temporary pilot file
// rather than a pilot: no pilot may have it.
bool IsReservedPilotName(const char* name);

// Reads "<name>.kpl" (its current copy) as the current pilot, the
// difficulty option taken from its difficulty byte (one out of range reads
// as 1): 1; 0 when it is missing or damaged (the difficulty option is then
// 1, the record as it was).
int16_t LoadPilot(const char* name);
// A fresh record saved as the pilot `name` (a damaged file kept as .BAD
// first): 1.
int16_t CreatePilot(const char* name);
// Outcome byte 0, interrupted tours open again, saved.
void ReopenPilotTours(const char* name);
// SavePilot of the current name, when there is one.
void SaveCurrentPilot();
// Writes the current record as the file's current copy, keeping its backup
// copy (with the difficulty option); without a file both copies: 1 written
// (for every save here: the disk holds the new file, or its whole new copy
// that the next read takes, when the disk stopped between its renames).
int16_t SavePilot(const char* name);
// Writes the current record as both copies of the current pilot's file.
int16_t SavePilotWithBackup();
// The backup copy becomes the current record and the file's current copy
// (Restored; also when the disk stopped the save after the restored file
// was whole, the next read then taking it). NotRead: the file cannot be
// read whole (also without a current pilot); nothing changes. NotWritten:
// the restored file cannot be written; the disk holds the pilot file as it
// was before the restore (the pilot as he is now, his backup beside), the
// record in memory is unchanged and `unwritten`, when given, receives the
// restored record.
enum class PilotRestore : int16_t { Restored, NotRead, NotWritten };
PilotRestore RevertPilot(PilotRecord* unwritten = nullptr);
// The temporary copy: written (1), read back (1; 0 when missing, the
// record then taking the difficulty option, and when it cannot be read
// whole the pilot file is loaded again), deleted.
int16_t WriteTempPilot();
int16_t ReadTempPilot();
void DeleteTempPilot();
// After a won mission flight, the flight's persistent losses into the record.
void StoreFlightResults();
// The demonstration pilot "DEMO", made afresh: tour 1 open with 4 missions
// completed and its next mission selected. Runs the stick calibration when
// joystick mode switches on.
void CreateDemoPilot();

// No pilot, as the program starts (tests call it first).
void ResetPilotState();
