#include "game/front/pilotfile.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/flight/flightfile.h"
#include "game/flight/installnames.h"
#include "game/flight/pilotscore.h"
#include "game/flight/safesave.h"
#include "game/front/career.h"
#include "game/front/frontopts.h"
#include "game/front/shell.h"
#include "lib/platform/xio.h"
#include "lib/present/xdialog.h"
#include "pc/pc.h"

PilotRecord CurrentPilotRecord;

namespace {

constexpr size_t kBackupDifficulty = kPilotRecordSize + 3;
constexpr uint8_t kDemoTour = 1;
constexpr uint8_t kDemoToursDone = 4;

struct PilotFileModule {
    char name[kPilotNameSize] = {};
    // The front end's own buffer for a whole pilot file.
    uint8_t buffer[kPilotFileSize] = {};
};
PilotFileModule pilot;

std::string FileOf(const char* name) { return std::string(name != nullptr ? name : "") + kPilotFileExtension; }

// The pilot file's records into `out` (nothing changes unless all were
// read), under the install directory's notification rule.
PilotFileState ReadFile(const std::string& file, uint8_t* out, size_t records) {
    BeginInstallFileAccess();
    const PilotFileState state = ReadPilotRecords(file.c_str(), out, records);
    EndInstallFileAccess();
    if (state == PilotFileState::Damaged) pc::eprintf("%s: damaged; kept as it is\n", file.c_str());
    return state;
}

// Whether the disk holds `data` as the file: whole under its name, or whole
// as the new copy of a save that the disk stopped between its renames,
// which every read takes.
bool DiskHolds(const std::string& file, const uint8_t* data, size_t size) {
    if (size == 0 || size % kPilotRecordSize != 0 || size > kPilotFileSize) return false;
    uint8_t held[kPilotFileSize];
    return ReadFile(file, held, size / kPilotRecordSize) == PilotFileState::Read && std::memcmp(held, data, size) == 0;
}

// 1 when written, also when the disk stopped after the new copy was whole
// (the next read takes it); 0, the file on the disk as it was, with a line
// on standard error.
int16_t WriteFile(const std::string& file, const uint8_t* data, size_t size) {
    BeginInstallFileAccess();
    const int16_t written = SaveInstallFile(file.c_str(), data, size);
    EndInstallFileAccess();
    if (written != 0) return written;
    if (DiskHolds(file, data, size)) {
        pc::eprintf("%s: saved as its new copy, which the next read takes\n", file.c_str());
        return 1;
    }
    pc::eprintf("%s: cannot be written; the file on the disk is kept\n", file.c_str());
    return 0;
}

// A damaged pilot file moves aside to "<name>.BAD" (an older one goes), so
// that a new file can be written whole. False when it cannot be moved.
bool KeepDamagedFile(const std::string& file) {
    const std::string bad = SaveCopyName(file.c_str(), kPilotAsideExtension);
    BeginInstallFileAccess();
    DeleteFlightInstallFile(bad.c_str());
    const bool moved = RenameFlightInstallFile(file.c_str(), bad.c_str()) != 0;
    EndInstallFileAccess();
    pc::eprintf(moved ? "%s: kept as %s; a new pilot file is written\n" : "%s: cannot be moved to %s; nothing is written\n",
                file.c_str(), bad.c_str());
    return moved;
}

void PutRecord(uint8_t* at) { WriteRecord(CurrentPilotRecord, at, kPilotRecordSize); }

int16_t DifficultyOption() { return CurrentFrontOptions.difficulty; }

}  // namespace

void ClearPilotRecord() {
    CurrentPilotRecord = PilotRecord{};
    CurrentPilotRecord.difficulty = static_cast<uint8_t>(DifficultyOption());
    std::memset(CurrentPilotRecord.trainingLevel, kNewTrainingLevel, sizeof CurrentPilotRecord.trainingLevel);
}

void SetPilotName(const char* name) {
    std::snprintf(pilot.name, sizeof pilot.name, "%.*s", static_cast<int>(kPilotNameSize - 1), name != nullptr ? name : "");
}

void GetPilotName(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    std::snprintf(buffer, size, "%s", pilot.name);
}

bool HasCurrentPilot() { return pilot.name[0] != '\0'; }

bool IsReservedPilotName(const char* name) {
    if (name == nullptr) return false;
    const std::string file = FileOf(name);
    if (file.size() != std::strlen(kTempPilotFileName)) return false;
    for (size_t i = 0; i < file.size(); ++i) {
        const char c = file[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kTempPilotFileName[i]) return false;
    }
    return true;
}

int16_t LoadPilot(const char* name) {
    CurrentFrontOptions.difficulty = 1;
    uint8_t copy[kPilotFileSize];
    if (ReadFile(FileOf(name), copy, 2) != PilotFileState::Read) return 0;
    PilotRecord record;
    ReadRecord(copy, kPilotRecordSize, record);
    CurrentPilotRecord = record;
    SetPilotName(name);
    CurrentFrontOptions.difficulty = ValidFrontDifficulty(CurrentPilotRecord.difficulty);
    return 1;
}

int16_t CreatePilot(const char* name) {
    ClearPilotRecord();
    const std::string file = FileOf(name);
    uint8_t copy[kPilotFileSize];
    if (ReadFile(file, copy, 2) == PilotFileState::Damaged && !KeepDamagedFile(file)) return 1;
    SavePilot(name);
    return 1;
}

void ReopenPilotTours(const char* name) {
    CurrentPilotRecord.lastOutcome = 0;
    for (uint8_t& status : CurrentPilotRecord.tourStatus)
        if (status == TourRepeat) status = TourOpen;
    SavePilot(name);
}

void SaveCurrentPilot() {
    if (HasCurrentPilot()) SavePilot(pilot.name);
}

int16_t SavePilot(const char* name) {
    CurrentPilotRecord.difficulty = static_cast<uint8_t>(DifficultyOption());
    const std::string file = FileOf(name);
    uint8_t copy[kPilotFileSize];
    const PilotFileState state = ReadFile(file, copy, 2);
    if (state == PilotFileState::Damaged) return 0;
    if (state == PilotFileState::Read) {
        std::memcpy(pilot.buffer, copy, sizeof copy);
        pilot.buffer[kBackupDifficulty] = static_cast<uint8_t>(DifficultyOption());
    } else {
        PutRecord(pilot.buffer + kPilotRecordSize);
    }
    PutRecord(pilot.buffer);
    return WriteFile(file, pilot.buffer, kPilotFileSize);
}

int16_t SavePilotWithBackup() {
    if (!HasCurrentPilot()) return 0;
    CurrentPilotRecord.difficulty = static_cast<uint8_t>(DifficultyOption());
    const std::string file = FileOf(pilot.name);
    uint8_t copy[kPilotFileSize];
    if (ReadFile(file, copy, 2) == PilotFileState::Damaged) return 0;
    PutRecord(pilot.buffer);
    PutRecord(pilot.buffer + kPilotRecordSize);
    return WriteFile(file, pilot.buffer, kPilotFileSize);
}

PilotRestore RevertPilot(PilotRecord* unwritten) {
    if (!HasCurrentPilot()) return PilotRestore::NotRead;
    const std::string file = FileOf(pilot.name);
    uint8_t copy[kPilotFileSize];
    if (ReadFile(file, copy, 2) != PilotFileState::Read) {
        pc::eprintf("%s: cannot be read whole; the pilot is not restored\n", file.c_str());
        return PilotRestore::NotRead;
    }
    // The restored file is made aside and taken only once it is on the
    // disk: a restore that could not be written leaves the pilot as he was.
    copy[kBackupDifficulty] = copy[3];
    std::memcpy(copy, copy + kPilotRecordSize, kPilotRecordSize);
    PilotRecord backup;
    ReadRecord(copy, kPilotRecordSize, backup);
    if (WriteFile(file, copy, sizeof copy) == 0) {
        pc::eprintf("%s: the pilot is not restored\n", file.c_str());
        if (unwritten != nullptr) *unwritten = backup;
        return PilotRestore::NotWritten;
    }
    CurrentPilotRecord = backup;
    std::memcpy(pilot.buffer, copy, sizeof copy);
    return PilotRestore::Restored;
}

int16_t WriteTempPilot() {
    CurrentPilotRecord.difficulty = static_cast<uint8_t>(DifficultyOption());
    PutRecord(pilot.buffer);
    return WriteFile(kTempPilotFileName, pilot.buffer, kPilotRecordSize);
}

int16_t ReadTempPilot() {
    uint8_t copy[kPilotRecordSize];
    const PilotFileState state = ReadFile(kTempPilotFileName, copy, 1);
    CurrentPilotRecord.difficulty = static_cast<uint8_t>(DifficultyOption());
    if (state == PilotFileState::Missing) return 0;
    if (state == PilotFileState::Damaged) {
        const std::string name = pilot.name;
        LoadPilot(name.c_str());
        return 0;
    }
    PilotRecord record;
    ReadRecord(copy, sizeof copy, record);
    CurrentPilotRecord = record;
    return 1;
}

void DeleteTempPilot() {
    pc::File* file = OpenInstallFile(kTempPilotFileName, "rb");
    if (file == nullptr) return;
    CloseInstallFile(file);
    DeleteInstallFile(kTempPilotFileName);
}

void StoreFlightResults() {
    if (!IsMissionWon()) return;
    std::memcpy(CurrentPilotRecord.lossCounters, PersistentLossCounters.data(), sizeof CurrentPilotRecord.lossCounters);
}

void CreateDemoPilot() {
    if (XIoEnableJoystick() != 0) XJoyCalRun(0);
    SetPilotName(kDemoPilotName);
    CreatePilot(kDemoPilotName);
    CurrentPilotRecord.tourMissions[kDemoTour] = kDemoToursDone;
    CurrentPilotRecord.currentTour = kDemoTour;
    CurrentPilotRecord.tourStatus[kDemoTour] = TourOpen;
    // The tour's next mission; the file then holds the pilot as shown (a
    // complete tour was saved already).
    if (UpdateTourProgress() != 0) SaveCurrentPilot();
}

void ResetPilotState() {
    pilot = PilotFileModule{};
    CurrentPilotRecord = PilotRecord{};
}
