// Fuzz target: the high-score readers and their update. Whatever the bytes of
// train.hgh and of a craft's and a battle's mission file, the counts read lie
// within the limits, the records past the count are free, and a result
// stored over them leaves a file that reads back within the limits, with the
// flight's entry in it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/seeds.h"
#include "game/front/highscore.h"
#include "game/front/startenv.h"
#include "tools/lib/hgh.h"

namespace {

FuzzDrive& Drive() {
    static FuzzDrive drive{"highscore"};
    return drive;
}

void Put(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(Drive().root / "QENDEMO" / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void CheckFile(int16_t choice) {
    MissionScoreFile file;
    ReadMissionScoreFile(choice, &file);
    if (file.count < 0 || file.count > file.limit || file.limit != GetMissionScoreLimit(choice)) std::abort();
    for (int16_t r = file.count; r < kBattleScoreRecords; ++r)
        if (file.records[r].mission[0] != 0 || file.records[r].entries[0].score != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzDrive& drive = Drive();
    std::filesystem::create_directories(drive.root / "QENDEMO");
    Put("TRAIN.HGH", data, size);
    Put("SHIP01.HGH", data, size);
    Put("BATTLE01.HGH", data, size);
    drive.machine.run([&] {
        InstallDrive = 'C';
        std::strcpy(InstallDirectory, "QENDEMO");
        TrainingScoreTable table = BuiltInTrainingScores();
        ReadTrainingScores(&table);
        for (int16_t choice : {int16_t{0}, int16_t{12}}) {
            CheckFile(choice);
            HighScoreResult result;
            result.pilot = "FUZZ";
            result.mission = "CONVOY";
            result.score = 0x7FFFFFFF;
            result.choice = choice;
            UpdateHighScoresFor(134, result);
            CheckFile(choice);
            MissionScoreFile file;
            ReadMissionScoreFile(choice, &file);
            const int16_t found = FindMissionScoreRecord(&file, "CONVOY", file.count, false);
            // Only a file full of other missions keeps the result out.
            if (found < 0 && file.count < file.limit) std::abort();
        }
        UpdateHighScoresFor(123, HighScoreResult{"FUZZ", "", 0x7FFFFFFF, 1, 0, 0});
        ReadTrainingScores(&table);
        if (table.rows[0].score != 0x7FFFFFFF) std::abort();
        return 0;
    });
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(tools::TrainingScoreFileBytes({{"Ana", 500, 3}, {"Bo", -2, 1}}));
    seeds.push_back(tools::MissionScoreFileBytes({{"CONVOY", {{"A", 900, 5}}}, {"OTHER", {{"B", 5, 1}}}}));
    seeds.push_back(tools::MissionScoreFileBytes(21, {{"M", {{"A", 1, 1}}}}));
    seeds.push_back(tools::MissionScoreFileBytes(3, {{"CONVOYCONV", {}}}));
    seeds.push_back({0xFF, 0xFF});
    seeds.push_back({});
    return seeds;
}
