// The high-score files of the install directory: "train.hgh" for the
// training course, and one file per combat-screen choice for its missions
// ("ship01.hgh".."ship12.hgh" for the craft, "battle01.hgh".."battle20.hgh"
// for the battles). They are written when the results screen of a training
// flight (123) or of a combat-screen flight (134) opens, and read by the
// training and combat screens.
//
// "train.hgh": 8 rows of a 10-byte name, a signed 32-bit score and a signed
// 16-bit level, 128 bytes, no count. A mission file: a signed 16-bit record
// count, then that many records of 138 bytes: the mission's 10-byte name
// and 8 entries of a 10-byte pilot name, a 32-bit score and 16-bit kills,
// best first. An empty name marks a free record or entry. All values are
// little-endian. A count below 0 or above the choice's limit (8 records for
// a craft, 20 for a battle) reads as 0, so an over-full file reads as empty.
//
// Names are stored bounded (at most 9 characters and the NUL); names read
// from a file are compared over their 10-byte field. Files are written the
// crash-safe way (game/flight/safesave.h); one that cannot be written is
// named on standard error and the game goes on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/front/shell.h"

constexpr size_t kScoreNameSize = 10;
constexpr int16_t kTrainingScoreRows = 8;
constexpr size_t kTrainingScoreRowSize = 16;
constexpr size_t kTrainingScoreFileSize = kTrainingScoreRows * kTrainingScoreRowSize;
constexpr int16_t kMissionScoreEntries = 8;
constexpr size_t kMissionScoreRecordSize = 138;
constexpr int16_t kCraftScoreRecords = 8;
constexpr int16_t kBattleScoreRecords = 20;
constexpr size_t kMissionScoreFileNameSize = 16;

struct TrainingScoreRow {
    char name[kScoreNameSize] = {};
    int32_t score = 0;
    int16_t level = 0;
};
struct TrainingScoreTable {
    TrainingScoreRow rows[kTrainingScoreRows];
};

struct MissionScoreEntry {
    char pilot[kScoreNameSize] = {};
    uint32_t score = 0;
    uint16_t kills = 0;
};
struct MissionScoreRecord {
    char mission[kScoreNameSize] = {};
    MissionScoreEntry entries[kMissionScoreEntries];
};
// One choice's mission file as read: its records (those past the count
// free) and its limit.
struct MissionScoreFile {
    int16_t count = 0;
    int16_t limit = 0;
    MissionScoreRecord records[kBattleScoreRecords];
};

// What a flight leaves for the high scores.
struct HighScoreResult {
    const char* pilot = "";
    const char* mission = "";
    int32_t score = 0;
    int16_t level = 0;   // the training level reached
    int16_t choice = 0;  // the combat choice 0..31
    uint16_t kills = 0;  // the player's kills, summed in 16 bits
};

// The training table before any file is read: eight names, score 100,
// level 1.
TrainingScoreTable BuiltInTrainingScores();
// The training screen's reading: "train.hgh" into `table` (true); when it
// does not open the table keeps what it holds (false).
bool ReadTrainingScores(TrainingScoreTable* table);
// Puts a row into the table at the first row whose score is below `score`
// (signed), the rows below moving down and the last dropping out; the row's
// index, or -1 when it does not enter.
int16_t InsertTrainingScore(TrainingScoreTable* table, const char* name, int32_t score, int16_t level);

// The choice's file name and record limit (a choice outside 0..31 counts
// as 0).
void GetMissionScoreFileName(char* buffer, size_t size, int16_t choice);
int16_t GetMissionScoreLimit(int16_t choice);
// The choice's file into `file` (zero-filled first); false when it does
// not open.
bool ReadMissionScoreFile(int16_t choice, MissionScoreFile* file);
// The record of `mission` within the first `searched` records: its index;
// with `take`, the first free record instead when the mission has none (its
// name set, the count raised). -1 when there is none.
int16_t FindMissionScoreRecord(MissionScoreFile* file, const char* mission, int16_t searched, bool take);
// Puts an entry into the record at the first entry whose score is below
// `score` (unsigned); its index, or -1 when it does not enter.
int16_t InsertMissionScore(MissionScoreRecord* record, const char* pilot, uint32_t score, uint16_t kills);

// On the results screen of a training flight (123) the flight's row goes
// into "train.hgh", on that of a combat-screen flight (134) its entry into
// the choice's mission file; other states change nothing.
void UpdateHighScores();
// The same for `id` with the values given.
void UpdateHighScoresFor(ScreenId id, const HighScoreResult& result);
// The values of the flight that just ended and of the career.
HighScoreResult GetFlightHighScoreResult();

// The current combat choice's mission file for the combat screen; read
// again only when the choice changed since, the file was written or the
// scores were freed.
void ReadMissionScores();
void FreeMissionScores();
// The loaded scores (count 0 when none are loaded).
const MissionScoreFile& GetMissionScores();
// The current mission's record among the loaded ones; null without one.
const MissionScoreRecord* FindCurrentMissionScores();

// Nothing loaded (tests call it first).
void ResetHighScoreState();
