/*
 * Reads and writes the training table and the per-choice mission score files, and keeps one
 * choice's mission file loaded for the combat screen. On a results screen the matching file is
 * read fresh and the flight's result is inserted. The whole file is written back only when the
 * result entered, and the loaded choice is then forgotten so the next ReadMissionScores reads the
 * file again. Every name goes through PutName into a zero-padded 10-byte field, so comparisons and
 * written bytes do not depend on what followed the name. Each read first finishes any interrupted
 * crash-safe save of the file.
 */
#include "game/front/highscore.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/flight/installnames.h"
#include "game/flight/pilotscore.h"
#include "game/flight/safesave.h"
#include "game/front/career.h"
#include "game/front/pilotfile.h"
#include "game/sim/mission.h"
#include "game/sim/training.h"
#include "lib/platform/xfile.h"
#include "pc/pc.h"

namespace {

constexpr ScreenId kTrainingResults = 123;
constexpr ScreenId kCombatResults = 134;
// No valid choice is -1, so this makes the next ReadMissionScores read the file.
constexpr int16_t kNoChoice = -1;
constexpr int32_t kBuiltInScore = 100;
constexpr int16_t kBuiltInLevel = 1;
// One mission file per combat-screen choice, each under a name of the list.
static_assert(kCraftScoreFiles == kCraftTextCount && kBattleScoreFiles == kBattleTextCount);

constexpr const char* kBuiltInNames[kTrainingScoreRows] = {
    "Tavi", "Brannoc", "Ilse", "Dorrin", "Maelis", "Quade", "Sorrel", "Venn",
};

struct MissionScoreState {
    MissionScoreFile file;
    int16_t loadedChoice = kNoChoice;
};
MissionScoreState Scores;

// A name into its 10-byte field: at most 9 characters and the NUL, the rest
// zero.
void PutName(char (&field)[kScoreNameSize], const char* name) {
    std::memset(field, 0, sizeof field);
    // At most 9 characters are copied into a zeroed field, so the last byte stays NUL. An
    // 11-character name keeps its first 9.
    if (name != nullptr) std::strncpy(field, name, kScoreNameSize - 1);
}

bool SameName(const char (&field)[kScoreNameSize], const char* name) {
    char key[kScoreNameSize];
    // The name is padded the same way before the comparison, so a 12-character name matches a
    // stored field holding its first 9 characters.
    PutName(key, name);
    return std::strncmp(key, field, kScoreNameSize) == 0;
}

// Any choice outside 0..kChoiceCount-1 counts as choice 0.
int16_t ValidChoice(int16_t choice) { return choice >= 0 && choice < kChoiceCount ? choice : int16_t{0}; }

// Reads the 8 rows field by field; false when the file does not open (the
// table then unchanged).
bool ReadTrainingFile(TrainingScoreTable* table) {
    FinishInterruptedSave(kTrainingScoreFile, kTrainingScoreFileSize);
    pc::File* file = OpenInstallFile(kTrainingScoreFile, "rb");
    if (file == nullptr) return false;
    TrainingScoreTable read;
    for (TrainingScoreRow& row : read.rows) {
        uint32_t score = 0;
        uint16_t level = 0;
        // Each 16-byte row is read in file order: name, score, then level.
        XFileRead(file, row.name, kScoreNameSize);
        XFileReadLong(file, &score);
        XFileReadWord(file, &level);
        row.score = static_cast<int32_t>(score);
        row.level = static_cast<int16_t>(level);
    }
    CloseInstallFile(file);
    *table = read;
    return true;
}

void SaveScoreFile(const char* name, const std::vector<uint8_t>& bytes) {
    if (SaveInstallFile(name, bytes.data(), bytes.size()) == 0)
        pc::eprintf("%s: cannot be written; the high scores on the disk are kept\n", name);
}

void WriteTrainingFile(const TrainingScoreTable& table) {
    std::vector<uint8_t> bytes(kTrainingScoreFileSize);
    int32_t at = 0;
    for (const TrainingScoreRow& row : table.rows) {
        XFileBufPut(bytes.data(), row.name, &at, kScoreNameSize);
        XFileBufPutLong(bytes.data(), &at, static_cast<uint32_t>(row.score));
        XFileBufPutWord(bytes.data(), &at, static_cast<uint16_t>(row.level));
    }
    SaveScoreFile(kTrainingScoreFile, bytes);
}

void DecodeMissionRecord(const uint8_t* bytes, MissionScoreRecord* record) {
    int32_t at = 0;
    XFileBufGet(bytes, record->mission, &at, kScoreNameSize);
    for (MissionScoreEntry& entry : record->entries) {
        XFileBufGet(bytes, entry.pilot, &at, kScoreNameSize);
        entry.score = XFileBufGetLong(bytes, &at);
        entry.kills = XFileBufGetWord(bytes, &at);
    }
}

void WriteMissionFile(int16_t choice, const MissionScoreFile& file) {
    const int16_t count = file.count >= 0 && file.count <= file.limit ? file.count : int16_t{0};
    // Two bytes of count plus one 138-byte record per counted record: a count of 3 gives 416
    // bytes.
    std::vector<uint8_t> bytes(2 + kMissionScoreRecordSize * static_cast<size_t>(count));
    int32_t at = 0;
    XFileBufPutWord(bytes.data(), &at, static_cast<uint16_t>(count));
    for (int16_t r = 0; r < count; ++r) {
        const MissionScoreRecord& record = file.records[r];
        XFileBufPut(bytes.data(), record.mission, &at, kScoreNameSize);
        for (const MissionScoreEntry& entry : record.entries) {
            XFileBufPut(bytes.data(), entry.pilot, &at, kScoreNameSize);
            XFileBufPutLong(bytes.data(), &at, entry.score);
            XFileBufPutWord(bytes.data(), &at, entry.kills);
        }
    }
    char name[kMissionScoreFileNameSize];
    GetMissionScoreFileName(name, sizeof name, choice);
    SaveScoreFile(name, bytes);
}

void UpdateTrainingScores(const HighScoreResult& result) {
    TrainingScoreTable table{};
    // Without a file the table starts all zero rather than from the built-in names, so any score
    // above 0 takes row 0.
    if (!ReadTrainingFile(&table)) table = TrainingScoreTable{};
    // A result that does not enter leaves the file unwritten.
    if (InsertTrainingScore(&table, result.pilot, result.score, result.level) < 0) return;
    WriteTrainingFile(table);
}

void UpdateMissionScores(const HighScoreResult& result) {
    const int16_t choice = ValidChoice(result.choice);
    MissionScoreFile file;
    ReadMissionScoreFile(choice, &file);
    // Searching up to the limit with `take` lets a new mission claim the first nameless record.
    const int16_t found = FindMissionScoreRecord(&file, result.mission, file.limit, true);
    if (found < 0) return;
    if (InsertMissionScore(&file.records[found], result.pilot, static_cast<uint32_t>(result.score), result.kills) < 0)
        return;
    WriteMissionFile(choice, file);
}

}  // namespace

TrainingScoreTable BuiltInTrainingScores() {
    TrainingScoreTable table;
    for (int16_t i = 0; i < kTrainingScoreRows; ++i) {
        PutName(table.rows[i].name, kBuiltInNames[i]);
        table.rows[i].score = kBuiltInScore;
        table.rows[i].level = kBuiltInLevel;
    }
    return table;
}

bool ReadTrainingScores(TrainingScoreTable* table) { return ReadTrainingFile(table); }

int16_t InsertTrainingScore(TrainingScoreTable* table, const char* name, int32_t score, int16_t level) {
    for (int16_t i = 0; i < kTrainingScoreRows; ++i) {
        // Only a strictly lower score gives way: with scores 500, 300 and 100, a new 300 lands at
        // index 2, behind the old 300.
        if (table->rows[i].score >= score) continue;
        // Rows from i down shift one place and the last row is dropped.
        for (int16_t j = kTrainingScoreRows - 1; j > i; --j) table->rows[j] = table->rows[j - 1];
        PutName(table->rows[i].name, name);
        table->rows[i].score = score;
        table->rows[i].level = level;
        return i;
    }
    return -1;
}

void GetMissionScoreFileName(char* buffer, size_t size, int16_t choice) {
    choice = ValidChoice(choice);
    // Choice 0 gives the craft format with 1, and choice kCraftTextCount gives the battle format
    // with 1.
    if (choice < kCraftTextCount)
        std::snprintf(buffer, size, kCraftScoreFileFormat, choice + 1);
    else
        std::snprintf(buffer, size, kBattleScoreFileFormat, choice - kCraftTextCount + 1);
}

int16_t GetMissionScoreLimit(int16_t choice) {
    return ValidChoice(choice) < kCraftTextCount ? kCraftScoreRecords : kBattleScoreRecords;
}

bool ReadMissionScoreFile(int16_t choice, MissionScoreFile* file) {
    *file = MissionScoreFile{};
    file->limit = GetMissionScoreLimit(choice);
    char name[kMissionScoreFileNameSize];
    GetMissionScoreFileName(name, sizeof name, choice);
    // Without the size of an interrupted save's new copy, only its old copy
    // can be taken back.
    FinishInterruptedSave(name, 1);
    pc::File* stream = OpenInstallFile(name, "rb");
    if (stream == nullptr) return false;
    uint16_t count = 0;
    XFileReadWord(stream, &count);
    const int16_t n = static_cast<int16_t>(count);
    // A count of 0 or one past the limit reads no records, leaving count 0.
    if (n > 0 && n <= file->limit) {
        file->count = n;
        std::vector<uint8_t> bytes(kMissionScoreRecordSize * static_cast<size_t>(n));
        XFileRead(stream, bytes.data(), static_cast<int32_t>(bytes.size()));
        for (int16_t r = 0; r < n; ++r) DecodeMissionRecord(&bytes[kMissionScoreRecordSize * r], &file->records[r]);
    }
    CloseInstallFile(stream);
    return true;
}

int16_t FindMissionScoreRecord(MissionScoreFile* file, const char* mission, int16_t searched, bool take) {
    // The cap keeps the search inside the records array.
    if (searched > kBattleScoreRecords) searched = kBattleScoreRecords;
    for (int16_t r = 0; r < searched; ++r) {
        MissionScoreRecord& record = file->records[r];
        if (record.mission[0] == 0) {
            if (!take) continue;
            // A record without a name is empty, whatever entries a damaged
            // file left in it: the mission starts it afresh.
            record = MissionScoreRecord{};
            PutName(record.mission, mission);
            // The count grows to cover the claimed record: with count 2 and r = 5 it becomes 6.
            if (r >= file->count) file->count = static_cast<int16_t>(r + 1);
            return r;
        }
        if (SameName(record.mission, mission)) return r;
    }
    return -1;
}

int16_t InsertMissionScore(MissionScoreRecord* record, const char* pilot, uint32_t score, uint16_t kills) {
    for (int16_t i = 0; i < kMissionScoreEntries; ++i) {
        // The comparison is unsigned, and equal scores keep their place ahead of the new entry.
        if (record->entries[i].score >= score) continue;
        for (int16_t j = kMissionScoreEntries - 1; j > i; --j) record->entries[j] = record->entries[j - 1];
        PutName(record->entries[i].pilot, pilot);
        record->entries[i].score = score;
        record->entries[i].kills = kills;
        return i;
    }
    return -1;
}

void UpdateHighScores() {
    const ScreenId id = GetCurrentScreen();
    // Only the two results screens update scores.
    if (id != kTrainingResults && id != kCombatResults) return;
    UpdateHighScoresFor(id, GetFlightHighScoreResult());
}

void UpdateHighScoresFor(ScreenId id, const HighScoreResult& result) {
    if (id == kTrainingResults) UpdateTrainingScores(result);
    if (id == kCombatResults) UpdateMissionScores(result);
    // The loaded scores may be those just written.
    Scores.loadedChoice = kNoChoice;
}

HighScoreResult GetFlightHighScoreResult() {
    // Static, so result.pilot stays valid after the return; the next call overwrites it.
    static char pilot[kPilotNameSize];
    GetPilotName(pilot, sizeof pilot);
    HighScoreResult result;
    result.pilot = pilot;
    result.mission = GetMissionName();
    result.score = TrainingScore;
    result.level = TrainingLevel;
    result.choice = ValidChoice(CurrentPilotRecord.combatGroup);
    const FlightTally tally = TallyFlight();
    uint16_t kills = 0;
    // The sum wraps at 16 bits.
    for (uint8_t k : tally.kills) kills = static_cast<uint16_t>(kills + k);
    result.kills = kills;
    return result;
}

void ReadMissionScores() {
    const int16_t choice = ValidChoice(CurrentPilotRecord.combatGroup);
    // The same choice is not read twice until UpdateHighScoresFor or FreeMissionScores forgets it.
    if (choice == Scores.loadedChoice) return;
    ReadMissionScoreFile(choice, &Scores.file);
    Scores.loadedChoice = choice;
}

void FreeMissionScores() {
    Scores.file = MissionScoreFile{};
    Scores.loadedChoice = kNoChoice;
}

const MissionScoreFile& GetMissionScores() { return Scores.file; }

const MissionScoreRecord* FindCurrentMissionScores() {
    // Without `take` the search never claims a record, and it looks only at the loaded count.
    const int16_t found = FindMissionScoreRecord(&Scores.file, GetMissionName(), Scores.file.count, false);
    return found < 0 ? nullptr : &Scores.file.records[found];
}

// loadedChoice returns to -1, so the next ReadMissionScores reads from disk.
void ResetHighScoreState() { Scores = MissionScoreState{}; }
