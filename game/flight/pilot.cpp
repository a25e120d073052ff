#include "game/flight/pilot.h"

#include <cstring>
#include <type_traits>

#include "game/flight/flightfile.h"
#include "game/flight/safesave.h"
#include "game/sim/recordio.h"

uint8_t PilotFileBuffer[kPilotFileSize] = {};
char PilotFileName[kPilotFileNameSize] = {};

namespace {

template <class V, class R>
constexpr void Layout(V& v, R& r) requires std::is_same_v<std::remove_const_t<R>, PilotRecord> {
    v.field(r.created);
    v.field(r.lastOutcome);
    v.field(r.rank);
    v.field(r.difficulty);
    v.field(r.scoreTotal);
    v.field(r.bestRating);
    v.field(r.orderLevel);
    v.field(r.front11);
    v.field(r.orderMissions);
    v.field(r.orderScore);
    v.field(r.front18);
    v.field(r.trainingBest);
    v.field(r.front70);
    v.field(r.trainingLevel);
    v.field(r.front97);
    v.field(r.combatGroup);
    v.field(r.combatMission);
    v.field(r.front135);
    v.field(r.combatBest);
    v.field(r.combatWon);
    v.field(r.currentTour);
    v.field(r.tourStatus);
    v.field(r.tourMissions);
    v.field(r.lossCounters);
    v.field(r.secondaryMask);
    v.field(r.bonusMask);
    v.field(r.front953);
    v.field(r.tourBest);
    v.field(r.totalKills);
    v.field(r.totalCaptures);
    v.field(r.front1630);
    v.field(r.kills);
    v.field(r.captures);
    v.field(r.laserShots);
    v.field(r.laserHits);
    v.field(r.front1916);
    v.field(r.warheadsFired);
    v.field(r.warheadHits);
    v.field(r.front1924);
    v.field(r.craftLost);
}

constexpr auto kLayout = [](auto& v, auto& record) { Layout(v, record); };
static_assert(StoredSizeOf<PilotRecord>(kLayout) == kPilotRecordSize);

// One copy of the pilot file into the buffer. A copy that is there but
// cannot be opened, or is shorter than both records, is damaged; it is
// read without the disc retry's box, which a short file would only raise.
PilotFileState ReadCopy(const char* name) {
    const int16_t there = FlightInstallFileThere(name);
    if (there == 0) return PilotFileState::Missing;
    FlightFile file;
    if (there < 0 || OpenFlightInstallFile(file, name, "rb", 0) == 0) return PilotFileState::Damaged;
    const int64_t length = FlightFileLength(file);
    if (length < static_cast<int64_t>(kPilotFileSize)) {
        CloseFileChecked(file);
        return PilotFileState::Damaged;
    }
    uint8_t records[kPilotFileSize];
    const size_t read = ReadFileWithRetry(file, records, kPilotRecordSize, 2);
    CloseFileChecked(file);
    if (read != 2) return PilotFileState::Damaged;
    std::memcpy(PilotFileBuffer, records, sizeof(records));
    return PilotFileState::Read;
}

}  // namespace

bool Validate(const PilotRecord&) { return true; }

PilotRecord NewPilotRecord() {
    PilotRecord record;
    record.created = 1;
    record.difficulty = 1;
    return record;
}

bool WriteRecord(const PilotRecord& record, uint8_t* out, size_t size) {
    return WriteLaidOut(record, out, size, kLayout);
}

bool ReadRecord(const uint8_t* in, size_t size, PilotRecord& record) { return ReadLaidOut(in, size, record, kLayout); }

PilotFileState ReadPilotFileState(const char* name) {
    if (name == nullptr || name[0] == 0) return PilotFileState::Missing;
    FinishInterruptedSave(name, kPilotFileSize);
    const PilotFileState state = ReadCopy(name);
    if (state != PilotFileState::Missing) return state;
    // Still no .KPL: the disk refused to finish a save that stopped between
    // its renames. A whole .NEW is the newer copy; a short one never
    // replaced anything.
    if (ReadCopy(SaveCopyName(name, ".NEW").c_str()) == PilotFileState::Read) return PilotFileState::Read;
    return ReadCopy(SaveCopyName(name, ".OLD").c_str());
}

int16_t ReadPilotFile(const char* name) { return ReadPilotFileState(name) == PilotFileState::Read ? 1 : 0; }

int16_t WritePilotFile(const char* name) { return SaveInstallFile(name, PilotFileBuffer, kPilotFileSize); }

void ResetPilotFileState() {
    std::memset(PilotFileBuffer, 0, sizeof(PilotFileBuffer));
    std::memset(PilotFileName, 0, sizeof(PilotFileName));
}
