// The pilot file as the flight reads and writes it.
//
// A pilot file ("<pilot>.KPL" in the install directory) holds two pilot
// records of 1928 bytes back to back: the current record and the front
// end's backup copy. The flight reads both into PilotFileBuffer, changes
// only the first and writes both back.
//
// Writing is the crash-safe save of game/flight/safesave.h: the records go
// to "<pilot>.KPN", which takes the place of the .KPL by two renames (the
// .KPL becoming "<pilot>.KPO" between them), and a save that stopped between
// them is finished before the file is read or written again, that of an
// earlier naming ("<pilot>.NEW" and "<pilot>.OLD") too where those copies
// hold a pilot's records (other programs' files may have those names). A
// reader whose disk refuses to finish it takes a whole new copy, else the
// old one. What is then read is what JudgePilotFile says: a copy shorter
// than its records (empty, cut short, one record of two) is damaged, and
// never written over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kPilotRecordSize = 1928;
constexpr size_t kPilotFileSize = 2 * kPilotRecordSize;
constexpr uint8_t kPilotTrainingCraft = 7;  // training craft the flight scores (best scores)
constexpr uint8_t kPilotCraft = 12;         // craft of the front end's choices (training levels)
constexpr uint8_t kPilotGroups = 12;    // combat-screen groups with scores
constexpr uint8_t kPilotChoices = 32;   // combat-screen choices (groups and battles)
constexpr uint8_t kPilotTours = 20;
constexpr uint8_t kPilotMissions = 8;   // missions of a group or a tour
constexpr uint8_t kPilotCraftTypes = 69;
constexpr uint8_t kPilotTopRank = 5;
constexpr uint8_t kPilotTopOrderLevel = 9;
constexpr uint8_t kPilotTopDifficulty = 2;  // 0 easy, 1 medium, 2 hard
constexpr uint8_t kPilotTopOutcome = 2;     // active, captured, killed

// Tour states.
enum : uint8_t { TourNone = 0, TourOpen = 1, TourRepeat = 2, TourComplete = 3 };

// One pilot record, every byte of it: the fields the flight and the front
// end use by name, the bytes nobody uses kept as they were read.
struct PilotRecord {
    uint8_t created = 0;      // 0: 1 in a new record
    uint8_t lastOutcome = 0;  // 1: the first argument of the last campaign scoring
    uint8_t rank = 0;         // 2: 0..5
    uint8_t difficulty = 0;   // 3: 0 easy, 1 medium, 2 hard
    uint32_t scoreTotal = 0;  // 4
    uint16_t bestRating = 0;  // 8
    uint8_t orderLevel = 0;   // 10: 0..9
    uint8_t front11[1] = {};
    uint16_t orderMissions = 0;  // 12
    uint32_t orderScore = 0;     // 14
    uint8_t front18[10] = {};
    uint8_t trainingCraft = 0;                     // 28: the training craft chosen last, 0..11
    uint8_t trainingLevelChosen[kPilotCraft] = {};  // 29: the training level chosen last, per craft
    uint8_t front41[1] = {};
    uint32_t trainingBest[kPilotTrainingCraft] = {};  // 42
    uint8_t front70[20] = {};
    // 90: the highest training level open, per craft: the flight raises
    // those of its seven training craft, the front end opens all twelve.
    uint8_t trainingLevel[kPilotCraft] = {};
    uint8_t combatGroup = 0;                     // 102: 0..11 craft, 12..31 battles
    uint8_t combatMission[kPilotChoices] = {};   // 103: per combat-screen choice
    uint8_t front135[1] = {};
    uint32_t combatBest[kPilotGroups][kPilotMissions] = {};  // 136
    uint8_t combatWon[kPilotGroups][kPilotMissions] = {};    // 520
    uint8_t currentTour = 0;                     // 616
    uint8_t tourStatus[kPilotTours] = {};        // 617
    uint8_t tourMissions[kPilotTours] = {};      // 637: missions completed
    uint8_t lossCounters[256] = {};              // 657
    uint8_t secondaryMask[kPilotTours] = {};     // 913
    uint8_t bonusMask[kPilotTours] = {};         // 933
    uint8_t front953[33] = {};
    uint32_t tourBest[kPilotTours][kPilotMissions] = {};  // 986
    uint16_t totalKills = 0;                     // 1626
    uint16_t totalCaptures = 0;                  // 1628
    uint8_t front1630[2] = {};
    uint16_t kills[kPilotCraftTypes] = {};       // 1632
    uint16_t captures[kPilotCraftTypes] = {};    // 1770
    uint32_t laserShots = 0;                     // 1908
    uint32_t laserHits = 0;                      // 1912
    uint8_t front1916[4] = {};
    uint16_t warheadsFired = 0;                  // 1920
    uint16_t warheadHits = 0;                    // 1922
    uint8_t front1924[2] = {};
    uint16_t craftLost = 0;                      // 1926
    bool operator==(const PilotRecord&) const = default;
};

// A new pilot: created 1, medium difficulty, everything else 0.
PilotRecord NewPilotRecord();

// Every stored record is accepted: the front end's fields are its own, and
// the flight checks each index it takes from the record where it uses it.
bool Validate(const PilotRecord& record);
// The stored form; false (nothing written or read) when `size` is below
// kPilotRecordSize.
bool WriteRecord(const PilotRecord& record, uint8_t* out, size_t size);
bool ReadRecord(const uint8_t* in, size_t size, PilotRecord& record);

// Whether a record holds what the game keeps in every pilot record it
// writes: an outcome, a rank, a difficulty, a secret-order rank, a current
// tour and tour states within their ranges. Text fails at its second byte,
// and other binary data on one of these 25 bytes.
bool IsPilotRecord(const uint8_t* bytes, size_t size);
// The one test of whether a file under a name other programs could also
// use ("*.KPL", "<pilot>.NEW", "<pilot>.OLD") is a pilot file, whose files
// they are, taken by the roster and the installer's rule of what is the
// demo's (what the game reads is JudgePilotFile's): the count of
// its records (1 or 2) when the file at the DOS path holds one or two
// records and nothing else, each reading as a pilot record; 0 for any
// other file (a longer one included), and for one that is not there or
// cannot be read.
size_t PilotFileRecords(const char* path);
// Whether the file at the DOS path is a pilot file (PilotFileRecords).
bool ReadsAsPilotFile(const char* path);
// Whether the file at the DOS path is a pilot's whole file, as an earlier
// save copy of his must be: a pilot file of both records.
bool ReadsAsPilotsEarlierCopy(const char* path);
// Whether "<pilot>.NEW" or "<pilot>.OLD" of the install directory (the
// copies of an earlier naming of a pilot file's save, which any program's
// files may carry) named `copy` is a pilot's: a pilot file of both records
// (PilotFileRecords). Any other file of that name is another program's and
// is never renamed, read as a pilot or deleted (ReadsAsPilotsEarlierCopy).
bool IsPilotsEarlierCopy(const char* copy);
// A save of the pilot file `name` ("<pilot>.KPL") of the earlier naming
// stopped between its renames, finished from the copies that are his: a
// whole new copy becomes the file (his old copy then goes), else his old
// copy does. Nothing when the file is there.
void FinishEarlierPilotSave(const char* name);
// The flight's copy of both records, as read or to be written.
extern uint8_t PilotFileBuffer[kPilotFileSize];

// Longest pilot-file name the flight keeps ("<pilot>.kpl"), with its
// terminator. Set by the front end before a flight; empty: no pilot file.
constexpr size_t kPilotFileNameSize = 16;
extern char PilotFileName[kPilotFileNameSize];

enum class PilotFileState : uint8_t {
    Read,     // the records were read whole
    Missing,  // no copy of the file exists (or the name is empty or refused)
    Damaged,  // a copy exists but cannot be read whole: keep it as it is
};

// The one judge of a pilot file, which the game's reader and the installer
// both take: what the game reads for the pilot file at the DOS path `path`
// ("<folder>\<pilot>.KPL"), told without changing the disk. The copy read
// is the file when it is there; else the copy that the reader's finishing
// of a save stopped between its renames puts in its place: the new copy
// when it is whole (exactly the records' length), else the old copy, then,
// for both records, the earlier naming's copies that are a pilot's. That
// copy is Read when it holds at least `records` records, whatever they hold
// (Validate); Damaged when it is shorter (empty, cut short, one record of
// two) or cannot be opened or told; Missing when there is no copy. With
// `out`, a Read copy's records are put there (nothing else changes it).
struct PilotFileJudgement {
    PilotFileState state = PilotFileState::Missing;
    std::string copy;  // the DOS path of the copy read; empty when Missing
};
PilotFileJudgement JudgePilotFile(const std::string& path, size_t records = 2, uint8_t* out = nullptr);
// The game reads a pilot at the DOS path (JudgePilotFile answers Read).
bool PilotInPlace(const std::string& path);

// Reads `records` (1 or 2) records of the pilot file `name` into `out`
// (the file, or the copy a broken save left). `out` changes only when all
// of them were read (Read); any other count is Missing.
PilotFileState ReadPilotRecords(const char* name, uint8_t* out, size_t records);
// Both records of the pilot file `name` into PilotFileBuffer.
PilotFileState ReadPilotFileState(const char* name);
// 1 when both records were read, 0 otherwise.
int16_t ReadPilotFile(const char* name);
// Writes PilotFileBuffer as the pilot file `name`, safely: 1 written; 0
// when any step failed, the file on the disk being the one that was there.
int16_t WritePilotFile(const char* name);

// Puts the buffer and the name back as the program starts (tests call it first).
void ResetPilotFileState();
