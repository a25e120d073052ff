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

// One copy of a pilot file: `records` records into `out`, which is left as
// it was unless all of them were read. A copy that is there but cannot be
// opened, or is shorter than its records, is damaged; it is read without
// the disc retry's box, which a short file would only raise.
PilotFileState ReadCopy(const char* name, uint8_t* out, size_t records) {
    const int16_t there = FlightInstallFileThere(name);
    if (there == 0) return PilotFileState::Missing;
    FlightFile file;
    if (there < 0 || OpenFlightInstallFile(file, name, "rb", 0) == 0) return PilotFileState::Damaged;
    const int64_t length = FlightFileLength(file);
    if (length < static_cast<int64_t>(records * kPilotRecordSize)) {
        CloseFileChecked(file);
        return PilotFileState::Damaged;
    }
    uint8_t copy[kPilotFileSize];
    const size_t read = ReadFileWithRetry(file, copy, kPilotRecordSize, records);
    CloseFileChecked(file);
    if (read != records) return PilotFileState::Damaged;
    std::memcpy(out, copy, records * kPilotRecordSize);
    return PilotFileState::Read;
}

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

// The listed length of the file at the DOS path; -1 when it is not there.
int64_t ListedLength(const std::string& path) {
    pc::FindData find{};
    const bool found = pc::dosFindFirst(path.c_str(), pc::A_NORMAL | pc::A_HIDDEN | pc::A_SYSTEM | pc::A_RDONLY,
                                        &find) == 0;
    pc::dosFindClose(&find);
    return found ? static_cast<int64_t>(find.size) : -1;
}

bool ThereAt(const std::string& path) {
    unsigned attributes = 0;
    return pc::dosGetFileAttr(path.c_str(), &attributes) == 0;
}

}  // namespace

std::string PilotFileReadAt(const std::string& path) {
    if (ThereAt(path)) return path;
    // As ReadPilotRecords finishes a save of both records: the copies of
    // the save's own naming, then those of the earlier naming.
    const std::string fresh = NewCopyName(path.c_str()), old = OldCopyName(path.c_str());
    switch (CopyThatFinishesSave(ListedLength(fresh) == static_cast<int64_t>(kPilotFileSize), ThereAt(old))) {
        case FinishingCopy::Fresh: return fresh;
        case FinishingCopy::Old: return old;
        case FinishingCopy::None: break;
    }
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
    const size_t size = records * kPilotRecordSize;
    FinishInterruptedSave(name, size);
    // A pilot file's save stopped between its renames under the earlier
    // copy names ("<pilot>.NEW" and "<pilot>.OLD", which other programs'
    // files may carry too) is finished as well, from the copies that hold
    // a pilot's records. The temporary copy (one record) never had a save
    // to finish.
    if (records == 2) FinishEarlierPilotSave(name);
    const PilotFileState state = ReadCopy(name, out, records);
    if (state != PilotFileState::Missing) return state;
    // Still no file: the disk refused to finish a save that stopped between
    // its renames. A whole new copy is the newer copy; a short one never
    // replaced anything.
    if (ReadCopy(NewCopyName(name).c_str(), out, records) == PilotFileState::Read) return PilotFileState::Read;
    const PilotFileState old = ReadCopy(OldCopyName(name).c_str(), out, records);
    if (old != PilotFileState::Missing || records != 2) return old;
    const std::string earlierNew = SaveCopyName(name, kEarlierNewCopyExtension);
    if (IsPilotsEarlierCopy(earlierNew.c_str()) && ReadCopy(earlierNew.c_str(), out, records) == PilotFileState::Read) {
        return PilotFileState::Read;
    }
    const std::string earlierOld = SaveCopyName(name, kEarlierOldCopyExtension);
    if (IsPilotsEarlierCopy(earlierOld.c_str())) return ReadCopy(earlierOld.c_str(), out, records);
    return PilotFileState::Missing;
}

PilotFileState ReadPilotFileState(const char* name) { return ReadPilotRecords(name, PilotFileBuffer, 2); }

int16_t ReadPilotFile(const char* name) { return ReadPilotFileState(name) == PilotFileState::Read ? 1 : 0; }

int16_t WritePilotFile(const char* name) { return SaveInstallFile(name, PilotFileBuffer, kPilotFileSize); }

void ResetPilotFileState() {
    std::memset(PilotFileBuffer, 0, sizeof(PilotFileBuffer));
    std::memset(PilotFileName, 0, sizeof(PilotFileName));
}
