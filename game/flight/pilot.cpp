#include "game/flight/pilot.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "game/flight/flightfile.h"
#include "game/flight/installnames.h"
#include "game/flight/safesave.h"
#include "game/sim/recordio.h"
#include "pc/pc.h"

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
    v.field(r.trainingCraft);
    v.field(r.trainingLevelChosen);
    v.field(r.front41);
    v.field(r.trainingBest);
    v.field(r.front70);
    v.field(r.trainingLevel);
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

}  // namespace

bool Validate(const PilotRecord&) { return true; }

bool IsPilotRecord(const uint8_t* bytes, size_t size) {
    PilotRecord record;
    if (!ReadRecord(bytes, size, record)) return false;
    const auto stateKnown = [](uint8_t state) { return state <= TourComplete; };
    return record.lastOutcome <= kPilotTopOutcome && record.rank <= kPilotTopRank &&
           record.difficulty <= kPilotTopDifficulty && record.orderLevel <= kPilotTopOrderLevel &&
           record.currentTour < kPilotTours &&
           std::all_of(std::begin(record.tourStatus), std::end(record.tourStatus), stateKnown);
}

size_t PilotFileRecords(const char* path) {
    if (path == nullptr || path[0] == 0) return 0;
    pc::File* file = pc::fopen(path, "rb");
    if (file == nullptr) return 0;
    // One byte more than a pilot file, so that a longer file shows.
    uint8_t bytes[kPilotFileSize + 1];
    const size_t size = pc::fread(bytes, 1, sizeof bytes, file);
    const bool failed = pc::ferror(file) != 0;
    pc::fclose(file);
    if (failed || (size != kPilotRecordSize && size != kPilotFileSize)) return 0;
    for (size_t at = 0; at < size; at += kPilotRecordSize)
        if (!IsPilotRecord(bytes + at, kPilotRecordSize)) return 0;
    return size / kPilotRecordSize;
}

bool ReadsAsPilotFile(const char* path) { return PilotFileRecords(path) != 0; }

bool ReadsAsPilotsEarlierCopy(const char* path) { return PilotFileRecords(path) == 2; }

bool IsPilotsEarlierCopy(const char* copy) {
    char path[kFlightPathSize];
    return copy != nullptr && BuildFlightInstallPath(copy, path) && ReadsAsPilotsEarlierCopy(path);
}

void FinishEarlierPilotSave(const char* name) {
    if (name == nullptr || name[0] == 0 || FlightInstallFileThere(name) != 0) return;
    const std::string fresh = SaveCopyName(name, kEarlierNewCopyExtension);
    const std::string old = SaveCopyName(name, kEarlierOldCopyExtension);
    FinishSaveFromCopies(name, fresh, IsPilotsEarlierCopy(fresh.c_str()), old, IsPilotsEarlierCopy(old.c_str()));
}

namespace {

// How often a copy's read is tried again before it is damaged: a short read
// of a file of the right length is the drive's, and may pass.
constexpr int kCopyReads = 15;

// The copy at the DOS path as a pilot file of `records` records: Read when
// it holds that many (into `out`, when given); Damaged otherwise. Every
// stored record is taken (Validate): the game checks each value it uses
// where it uses it.
PilotFileState JudgeCopy(const std::string& path, size_t records, uint8_t* out) {
    pc::File* file = pc::fopen(path.c_str(), "rb");
    if (file == nullptr) return PilotFileState::Damaged;
    uint8_t copy[kPilotFileSize];
    const size_t size = records * kPilotRecordSize;
    size_t arrived = 0;
    for (int read = 0; read < kCopyReads && arrived < size; ++read) {
        arrived += pc::fread(copy + arrived, 1, size - arrived, file);
        if (arrived < size && pc::feof(file) != 0) break;
        pc::clearerr(file);
    }
    pc::fclose(file);
    if (arrived != size) return PilotFileState::Damaged;
    if (out != nullptr) std::memcpy(out, copy, size);
    return PilotFileState::Read;
}

// The copy the game's reader takes for the pilot file at `path`: the file,
// else the one its finishing of a stopped save puts in its place; empty
// when there is none. `told` is false when the disk cannot tell.
std::string CopyReadFor(const std::string& path, size_t records, bool& told) {
    told = true;
    const int16_t there = DosPathThere(path);
    if (there != 0) {
        told = there > 0;
        return path;
    }
    const std::string fresh = NewCopyName(path.c_str()), old = OldCopyName(path.c_str());
    const bool whole = ListedFileSize(fresh) == static_cast<int64_t>(records * kPilotRecordSize);
    switch (CopyThatFinishesSave(whole, DosPathExists(old))) {
        case FinishingCopy::Fresh: return fresh;
        case FinishingCopy::Old: return old;
        case FinishingCopy::None: break;
    }
    // The earlier naming's copies hold both records, when they are a pilot's.
    if (records != 2) return std::string();
    const std::string earlierFresh = SaveCopyName(path.c_str(), kEarlierNewCopyExtension);
    const std::string earlierOld = SaveCopyName(path.c_str(), kEarlierOldCopyExtension);
    switch (CopyThatFinishesSave(ReadsAsPilotsEarlierCopy(earlierFresh.c_str()),
                                 ReadsAsPilotsEarlierCopy(earlierOld.c_str()))) {
        case FinishingCopy::Fresh: return earlierFresh;
        case FinishingCopy::Old: return earlierOld;
        case FinishingCopy::None: break;
    }
    return std::string();
}

}  // namespace

PilotFileJudgement JudgePilotFile(const std::string& path, size_t records, uint8_t* out) {
    PilotFileJudgement judgement;
    if (path.empty() || records < 1 || records > 2) return judgement;
    bool told = true;
    judgement.copy = CopyReadFor(path, records, told);
    if (judgement.copy.empty()) return judgement;
    judgement.state = told ? JudgeCopy(judgement.copy, records, out) : PilotFileState::Damaged;
    return judgement;
}

bool PilotInPlace(const std::string& path) { return JudgePilotFile(path).state == PilotFileState::Read; }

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

PilotFileState ReadPilotRecords(const char* name, uint8_t* out, size_t records) {
    if (name == nullptr || name[0] == 0 || out == nullptr || records < 1 || records > 2) {
        return PilotFileState::Missing;
    }
    FinishInterruptedSave(name, records * kPilotRecordSize);
    // A pilot file's save stopped between its renames under the earlier
    // copy names ("<pilot>.NEW" and "<pilot>.OLD", which other programs'
    // files may carry too) is finished as well, from the copies that hold
    // a pilot's records. The temporary copy (one record) never had a save
    // to finish.
    if (records == 2) FinishEarlierPilotSave(name);
    // What is there now is read as the judge reads it: a disk that refused
    // to finish the save leaves the copy that would have taken the file's
    // place, and that one is read.
    char path[kFlightPathSize];
    if (!BuildFlightInstallPath(name, path)) return PilotFileState::Missing;
    return JudgePilotFile(path, records, out).state;
}

PilotFileState ReadPilotFileState(const char* name) { return ReadPilotRecords(name, PilotFileBuffer, 2); }

int16_t ReadPilotFile(const char* name) { return ReadPilotFileState(name) == PilotFileState::Read ? 1 : 0; }

int16_t WritePilotFile(const char* name) { return SaveInstallFile(name, PilotFileBuffer, kPilotFileSize); }

void ResetPilotFileState() {
    std::memset(PilotFileBuffer, 0, sizeof(PilotFileBuffer));
    std::memset(PilotFileName, 0, sizeof(PilotFileName));
}
