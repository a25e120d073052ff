// The high-score files as tables over the install folder: training rows
// (signed, a strictly greater score moves rows), mission records and entries
// (unsigned; limits 8 and 20; over-full files read as empty), names stored
// bounded, a failing write that keeps the old file, and the combat screen's
// loaded scores.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/front/highscore.h"
#include "game/front/pilotfile.h"
#include "game/front/shell.h"
#include "lib/platform/xfile.h"
#include "pc/dos.h"
#include "tests/front/career_fixture.h"
#include "tools/lib/hgh.h"

namespace {

using tools::MissionScoreBlock;
using tools::MissionScoreFileBytes;
using tools::TrainingScoreFileBytes;
using tools::TrainingScoreLine;
using Bytes_ = std::vector<uint8_t>;

class HighScoreTest : public fronttest::CareerFixture {
protected:
    // Runs the update under the fixture's Runs, which must complete. State 123 writes TRAIN.HGH
    // and state 134 writes the mission files.
    void Update(ScreenId id, const HighScoreResult& result) {
        ASSERT_TRUE(Runs([&] { UpdateHighScoresFor(id, result); }));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Host(name)); }
};

// Builds a result with defaults of pilot DEMO, mission CONVOY, choice 0, 3 kills and level 4.
// These defaults are what the expected file rows carry.
HighScoreResult Result(int32_t score, const char* pilot = "DEMO", const char* mission = "CONVOY", int16_t choice = 0,
                       uint16_t kills = 3, int16_t level = 4) {
    HighScoreResult r;
    r.pilot = pilot;
    r.mission = mission;
    r.score = score;
    r.choice = choice;
    r.kills = kills;
    r.level = level;
    return r;
}

TEST_F(HighScoreTest, TrainingRowsGoInBySignedScore) {
    const std::vector<TrainingScoreLine> stored = {{"Ana", 500, 3}, {"Bo", 300, 2}, {"Cy", 100, 1}};
    struct Row {
        const char* what;
        bool file;
        int32_t score;
        std::optional<std::vector<TrainingScoreLine>> after;  // none: no file written
    };
    // Rows are ordered by a strict greater-than on the signed score. So 400 lands between 500 and
    // 300, an equal 300 lands after the stored 300, and −5 changes nothing, creating no file where
    // none existed.
    const Row rows[] = {
        {"no file: the pilot's row and seven empty rows", false, 1500, std::vector<TrainingScoreLine>{{"DEMO", 1500, 4}}},
        {"a higher score", true, 400, std::vector<TrainingScoreLine>{{"Ana", 500, 3}, {"DEMO", 400, 4}, {"Bo", 300, 2}, {"Cy", 100, 1}}},
        {"an equal score goes below", true, 300,
         std::vector<TrainingScoreLine>{{"Ana", 500, 3}, {"Bo", 300, 2}, {"DEMO", 300, 4}, {"Cy", 100, 1}}},
        {"a negative score ranks below every row", true, -5, std::nullopt},
        {"no file and a negative score", false, -5, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts without TRAIN.HGH, so a "no file" row is not affected by the previous
        // row's write.
        std::filesystem::remove(Host("TRAIN.HGH"));
        if (row.file) Put("TRAIN.HGH", TrainingScoreFileBytes(stored));
        Update(123, Result(row.score));
        if (!row.after) {
            if (row.file) EXPECT_EQ(Bytes("TRAIN.HGH"), TrainingScoreFileBytes(stored));
            else EXPECT_FALSE(Exists("TRAIN.HGH"));
            continue;
        }
        EXPECT_EQ(Bytes("TRAIN.HGH"), TrainingScoreFileBytes(*row.after));
    }
}

TEST_F(HighScoreTest, TheEighthRowDropsOutAndOtherStatesWriteNothing) {
    std::vector<TrainingScoreLine> full;
    for (int i = 0; i < 8; ++i) full.push_back({"P" + std::to_string(i), 800 - i * 100, 1});
    Put("TRAIN.HGH", TrainingScoreFileBytes(full));
    // States 121 and 133 write nothing, not even a new file: only TRAIN.HGH stays in the folder,
    // unchanged.
    Update(121, Result(5000));
    Update(133, Result(5000));
    EXPECT_EQ(Bytes("TRAIN.HGH"), TrainingScoreFileBytes(full));
    EXPECT_EQ(Names(), (std::vector<std::string>{"TRAIN.HGH"}));
    // 650 goes after the rows for 800 and 700, and the name is stored as its first 9 characters.
    // The old eighth row, P7 with 100, falls out, leaving P2 to P6 below the new row.
    Update(123, Result(650, "LONGPILOTNAME"));
    std::vector<TrainingScoreLine> want(full.begin(), full.begin() + 2);
    want.push_back({"LONGPILOT", 650, 4});
    want.insert(want.end(), full.begin() + 2, full.begin() + 7);
    EXPECT_EQ(Bytes("TRAIN.HGH"), TrainingScoreFileBytes(want));
}

TEST_F(HighScoreTest, MissionRecordsAndEntries) {
    auto others = [](int n) {
        std::vector<MissionScoreBlock> records;
        for (int i = 0; i < n; ++i) records.push_back({"M" + std::to_string(i), {{"X", 100, 1}}});
        return records;
    };
    const std::vector<MissionScoreBlock> two = {{"FIRST", {{"A", 50, 1}}}, {"CONVOY", {{"A", 900, 5}, {"B", 500, 2}}}};
    struct Row {
        const char* what;
        int16_t choice;
        const char* file;
        std::optional<Bytes_> before;
        HighScoreResult result;
        std::optional<Bytes_> after;  // none: the file as it was (or none)
    };
    auto withEntry = [](std::vector<MissionScoreBlock> records, const MissionScoreBlock& add) {
        records.push_back(add);
        return records;
    };
    // Craft files (choices 0–11) hold at most 8 records and battle files at most 20. A file with
    // no room for a new mission is left alone, while a file counting more records than its limit
    // reads as empty and is rewritten with only the new record.
    const Row rows[] = {
        {"a new record", 0, "SHIP01.HGH", std::nullopt, Result(700),
         MissionScoreFileBytes({{"CONVOY", {{"DEMO", 700, 3}}}})},
        {"the mission's own record", 1, "SHIP02.HGH", MissionScoreFileBytes(two), Result(600),
         MissionScoreFileBytes({two[0], {"CONVOY", {{"A", 900, 5}, {"DEMO", 600, 3}, {"B", 500, 2}}}})},
        {"a full craft file of other missions", 2, "SHIP03.HGH", MissionScoreFileBytes(others(8)), Result(700),
         std::nullopt},
        {"ship05.hgh with 9 records reads as empty", 4, "SHIP05.HGH", MissionScoreFileBytes(others(9)), Result(700),
         MissionScoreFileBytes({{"CONVOY", {{"DEMO", 700, 3}}}})},
        {"battle05.hgh with 12 records reads whole", 16, "BATTLE05.HGH", MissionScoreFileBytes(others(12)),
         Result(700), MissionScoreFileBytes(withEntry(others(12), {"CONVOY", {{"DEMO", 700, 3}}}))},
        {"a full battle file of other missions", 31, "BATTLE20.HGH", MissionScoreFileBytes(others(20)),
         Result(700), std::nullopt},
        {"a negative score ranks above every entry", 1, "SHIP02.HGH", MissionScoreFileBytes(two), Result(-5),
         MissionScoreFileBytes({two[0], {"CONVOY", {{"DEMO", 0xFFFFFFFBu, 3}, {"A", 900, 5}, {"B", 500, 2}}}})},
        {"a score of 0 never enters", 0, "SHIP01.HGH", std::nullopt, Result(0), std::nullopt},
        {"long names are stored bounded", 0, "SHIP01.HGH", std::nullopt, Result(10, "PILOTNAMEXYZ", "MISSIONNAMEXY"),
         MissionScoreFileBytes({{"MISSIONNA", {{"PILOTNAME", 10, 3}}}})},
        {"a stored name without a NUL is another mission", 0, "SHIP01.HGH",
         MissionScoreFileBytes({{"CONVOYCONV", {{"A", 50, 1}}}}), Result(20, "DEMO", "CONVOYCONVOY"),
         MissionScoreFileBytes({{"CONVOYCONV", {{"A", 50, 1}}}, {"CONVOYCON", {{"DEMO", 20, 3}}}})},
        {"a counted record without a name is started afresh", 0, "SHIP01.HGH",
         MissionScoreFileBytes({{"", {{"X", 0xA7A7A7A7u, 1}}}}), Result(700),
         MissionScoreFileBytes({{"CONVOY", {{"DEMO", 700, 3}}}})},
        {"a negative count reads as empty", 0, "SHIP01.HGH", MissionScoreFileBytes(-1, others(1)), Result(70),
         MissionScoreFileBytes({{"CONVOY", {{"DEMO", 70, 3}}}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears every file from the previous row so that the rows do not affect each other.
        for (const std::string& n : Names()) std::filesystem::remove(Host(n));
        if (row.before) Put(row.file, *row.before);
        HighScoreResult result = row.result;
        // The row's choice replaces the default in Result(), and it chooses the file, for example
        // 16 → BATTLE05.HGH.
        result.choice = row.choice;
        Update(134, result);
        if (row.after) {
            EXPECT_EQ(Bytes(row.file), *row.after);
        } else if (row.before) {
            EXPECT_EQ(Bytes(row.file), *row.before);
        } else {
            EXPECT_FALSE(Exists(row.file));
        }
    }
}

TEST_F(HighScoreTest, AFailingWriteKeepsTheOldFileWhole) {
    const Bytes_ old = TrainingScoreFileBytes({{"Ana", 500, 3}});
    int failures = 0;
    // For each kind of DOS fault, the first, second and third such call on drive C fails in turn.
    // A run that prints nothing got past the fault and must hold the new file.
    for (pc::DosFault kind : {pc::DosFault::Write, pc::DosFault::Close, pc::DosFault::Rename}) {
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE(k);
            for (const std::string& n : Names()) std::filesystem::remove(Host(n));
            Put("TRAIN.HGH", old);
            machine->dos().failNth('C', kind, k);
            testing::internal::CaptureStderr();
            Update(123, Result(900));
            const std::string said = testing::internal::GetCapturedStderr();
            // A count of 0 stops failing calls, so the next run and the fixture's later checks see
            // a working drive.
            machine->dos().failNth('C', kind, 0);
            if (said.empty()) {
                EXPECT_EQ(Bytes("TRAIN.HGH"), TrainingScoreFileBytes({{"DEMO", 900, 4}, {"Ana", 500, 3}}));
            } else {
                ++failures;
                EXPECT_NE(said.find("train.hgh"), std::string::npos) << said;
                EXPECT_EQ(Bytes("TRAIN.HGH"), old);
            }
            // Whether the write failed or not, only TRAIN.HGH remains in the folder, with no
            // second file left beside it.
            EXPECT_EQ(Names(), (std::vector<std::string>{"TRAIN.HGH"}));
        }
    }
    // At least one of the nine runs must hit a fault and report it, or the test would prove
    // nothing about the failure path.
    EXPECT_GT(failures, 0);
}

TEST_F(HighScoreTest, TheTrainingScreenKeepsItsRowsWithoutAFile) {
    // With no file, the read returns false and leaves the built-in rows as they were: each named,
    // with score 100 and level 1.
    TrainingScoreTable table = BuiltInTrainingScores();
    bool read = true;
    ASSERT_TRUE(Runs([&] { read = ReadTrainingScores(&table); }));
    EXPECT_FALSE(read);
    for (const TrainingScoreRow& row : table.rows) {
        EXPECT_NE(row.name[0], 0);
        EXPECT_EQ(row.score, 100);
        EXPECT_EQ(row.level, 1);
    }
    // A file with one row replaces the whole table. Its negative score is kept signed, and the
    // rows after it have empty names.
    Put("TRAIN.HGH", TrainingScoreFileBytes({{"Ana", -7, 3}}));
    ASSERT_TRUE(Runs([&] { read = ReadTrainingScores(&table); }));
    EXPECT_TRUE(read);
    EXPECT_STREQ(table.rows[0].name, "Ana");
    EXPECT_EQ(table.rows[0].score, -7);
    EXPECT_EQ(table.rows[1].name[0], 0);
}

TEST_F(HighScoreTest, TheCombatScreensScoresAreReadAgainWhenTheyMayHaveChanged) {
    ASSERT_TRUE(SetMissionName("CONVOY"));
    // Combat group 1 with mission CONVOY reads SHIP02.HGH. The lambda returns the first entry's
    // score, or 0 when there is no record for the mission.
    CurrentPilotRecord.combatGroup = 1;
    Put("SHIP02.HGH", MissionScoreFileBytes({{"CONVOY", {{"A", 900, 5}}}}));
    auto best = [&] {
        uint32_t score = 0;
        EXPECT_TRUE(Runs([&] {
            ReadMissionScores();
            const MissionScoreRecord* record = FindCurrentMissionScores();
            score = record != nullptr ? record->entries[0].score : 0;
        }));
        return score;
    };
    EXPECT_EQ(best(), 900u);
    // The same choice is not read again...
    Put("SHIP02.HGH", MissionScoreFileBytes({{"CONVOY", {{"A", 800, 5}}}}));
    // The file has changed on disk, but the scores already loaded for the same choice are kept.
    EXPECT_EQ(best(), 900u);
    // ...until the scores were freed, the choice changed, or a result was stored.
    ASSERT_TRUE(Runs([] { FreeMissionScores(); }));
    EXPECT_EQ(GetMissionScores().count, 0);
    EXPECT_EQ(best(), 800u);
    // Group 12 reads BATTLE01.HGH, which does not exist, so there is no record, and the limit
    // becomes the battle files' 20.
    CurrentPilotRecord.combatGroup = 12;
    EXPECT_EQ(best(), 0u);
    EXPECT_EQ(GetMissionScores().limit, 20);
    CurrentPilotRecord.combatGroup = 1;
    EXPECT_EQ(best(), 800u);
    // Storing a result for choice 1 makes the next read load the new file, so the new best of 1000
    // shows.
    Update(134, Result(1000, "DEMO", "CONVOY", 1));
    EXPECT_EQ(best(), 1000u);
    // A record past the count is not looked up.
    Put("SHIP02.HGH", MissionScoreFileBytes(0, {{"CONVOY", {{"A", 900, 5}}}}));
    ASSERT_TRUE(Runs([] { FreeMissionScores(); }));
    EXPECT_EQ(best(), 0u);
}

// Reading a high-score file that is not there ends the install files'
// bracket all the same: run from the CD, stream notification is on again.
TEST_F(HighScoreTest, AFileThatIsNotThereLeavesTheStreamNotificationOn) {
    // Kind 0 is the run-from-the-CD case. Each reader is called on a file that does not exist,
    // with notification switched on first, and must still leave it at 1.
    InstallKind = 0;
    const std::pair<const char*, std::function<bool()>> readers[] = {
        {"training", [] {
             TrainingScoreTable table{};
             return ReadTrainingScores(&table);
         }},
        {"a craft's missions", [] {
             MissionScoreFile file;
             return ReadMissionScoreFile(3, &file);
         }},
    };
    for (const auto& [what, read] : readers) {
        SCOPED_TRACE(what);
        bool found = true;
        int16_t notify = -1;
        ASSERT_TRUE(Runs([&] {
            XFileStreamNotifyOn();
            found = read();
            notify = XFileStreamNotify();
        }));
        EXPECT_FALSE(found);
        EXPECT_EQ(notify, 1);
    }
}

TEST(HighScoreNames, FileNamesAndLimitsByChoice) {
    struct Row {
        int16_t choice;
        const char* name;
        int16_t limit;
    };
    // Choices 0–11 name ship01–ship12 with limit 8, and 12–31 name battle01–battle20 with limit
    // 20. Choices outside 0–31, such as 32 or −1, fall back to ship01.hgh with 8.
    const Row rows[] = {{0, "ship01.hgh", 8},    {11, "ship12.hgh", 8},   {12, "battle01.hgh", 20},
                        {31, "battle20.hgh", 20}, {32, "ship01.hgh", 8},  {-1, "ship01.hgh", 8}};
    for (const Row& row : rows) {
        char name[kMissionScoreFileNameSize];
        GetMissionScoreFileName(name, sizeof name, row.choice);
        EXPECT_STREQ(name, row.name) << row.choice;
        EXPECT_EQ(GetMissionScoreLimit(row.choice), row.limit) << row.choice;
    }
}

}  // namespace
