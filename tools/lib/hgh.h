// The high-score files of the install directory (game/front/highscore.h):
// "train.hgh" (8 rows of a 10-byte name, signed 32-bit score, signed 16-bit
// level) and the mission files "shipNN.hgh" / "battleNN.hgh" (a signed
// 16-bit count, then records of a 10-byte mission name and 8 entries of a
// 10-byte pilot name, 32-bit score and 16-bit kills). Names are written as
// given, cut to their field; a name of 10 characters fills it without a
// NUL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct TrainingScoreLine {
    std::string name;
    int32_t score = 0;
    int16_t level = 0;
};
// Up to 8 rows; missing rows are empty (score 0, level 0).
std::vector<uint8_t> TrainingScoreFileBytes(const std::vector<TrainingScoreLine>& rows);

struct MissionScoreLine {
    std::string pilot;
    uint32_t score = 0;
    uint16_t kills = 0;
};
struct MissionScoreBlock {
    std::string mission;
    std::vector<MissionScoreLine> entries;  // up to 8; missing ones empty
};
// The records with `count` as the stored count (the records given, whatever
// the count says).
std::vector<uint8_t> MissionScoreFileBytes(int16_t count, const std::vector<MissionScoreBlock>& records);
std::vector<uint8_t> MissionScoreFileBytes(const std::vector<MissionScoreBlock>& records);

}  // namespace tools
