// High scores: storing a combat result in a full battle file (20 records,
// the mission's record last, so every store moves entries and writes the
// file the crash-safe way) and the combat screen's reading of that file.
// Goal: under 1 ms of host time each. Reports only; nothing here gates a
// build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/front/career.h"
#include "game/front/highscore.h"
#include "game/front/pilotfile.h"
#include "game/front/startenv.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/hgh.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kBattleChoice = 16;  // battle05.hgh

// A letter and a number, e.g. "M12".
std::string Numbered(char letter, int number) {
    std::string text(1, letter);
    text.append(std::to_string(number));
    return text;
}

struct Setup {
    fs::path root = fs::temp_directory_path() / fs::path("bench_highscore_").concat(std::to_string(::getpid()));
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};

    Setup() {
        fs::remove_all(root);
        fs::create_directories(root / "QENDEMO");
        machine.dos().mount('C', root.string(), pc::DriveKind::HardDisk);
        std::vector<tools::MissionScoreBlock> records;
        for (int r = 0; r < kBattleScoreRecords; ++r) {
            tools::MissionScoreBlock block{r + 1 == kBattleScoreRecords ? std::string("CONVOY") : Numbered('M', r), {}};
            for (int e = 0; e < kMissionScoreEntries; ++e) block.entries.push_back({Numbered('P', e), 800u - 100u * e, 1});
            records.push_back(block);
        }
        const std::vector<uint8_t> bytes = tools::MissionScoreFileBytes(records);
        std::ofstream(root / "QENDEMO" / "BATTLE05.HGH", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~Setup() { fs::remove_all(root); }

    template <typename Body>
    void Run(Body body) {
        machine.run([&] {
            InstallDrive = 'C';
            std::strcpy(InstallDirectory, "QENDEMO");
            body();
            return 0;
        });
    }
};

void BM_StoreCombatResultInAFullBattleFile(benchmark::State& state) {
    Setup setup;
    setup.Run([&] {
        HighScoreResult result{"DEMO", "CONVOY", 1000, 0, kBattleChoice, 3};
        for (auto _ : state) {
            ++result.score;
            UpdateHighScoresFor(134, result);
        }
    });
}
BENCHMARK(BM_StoreCombatResultInAFullBattleFile)->Unit(benchmark::kMicrosecond);

void BM_ReadMissionScoresOfAFullBattleFile(benchmark::State& state) {
    Setup setup;
    setup.Run([&] {
        ResetHighScoreState();
        ResetCareerState();
        SetMissionName("CONVOY");
        CurrentPilotRecord.combatGroup = kBattleChoice;
        for (auto _ : state) {
            FreeMissionScores();
            ReadMissionScores();
            benchmark::DoNotOptimize(FindCurrentMissionScores());
        }
    });
}
BENCHMARK(BM_ReadMissionScoresOfAFullBattleFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
