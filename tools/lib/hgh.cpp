/*
 * Writes the training and mission high-score tables as fixed-size little-endian records. Each
 * table is padded or cut to eight rows, and each name to a ten-byte field.
 */
#include "tools/lib/hgh.h"

#include "tools/lib/lebytes.h"

namespace tools {

namespace {

constexpr size_t kNameField = 10;
constexpr size_t kRows = 8;

void PutName(std::vector<uint8_t>& out, const std::string& name) {
    // Always writes 10 bytes: "ACE" becomes A, C, E and 7 zeros, and characters past the tenth are
    // dropped.
    for (size_t i = 0; i < kNameField; ++i) PutU8(out, i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

}  // namespace

std::vector<uint8_t> TrainingScoreFileBytes(const std::vector<TrainingScoreLine>& rows) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < kRows; ++i) {
        // Each row is 10 + 4 + 2 = 16 bytes, so the file is always 128 bytes; rows past the eighth
        // are ignored.
        const TrainingScoreLine row = i < rows.size() ? rows[i] : TrainingScoreLine{};
        PutName(out, row.name);
        PutU32(out, static_cast<uint32_t>(row.score));
        PutU16(out, static_cast<uint16_t>(row.level));
    }
    return out;
}

std::vector<uint8_t> MissionScoreFileBytes(int16_t count, const std::vector<MissionScoreBlock>& records) {
    std::vector<uint8_t> out;
    // Written as given, whatever records.size() is; the one-argument overload passes the record
    // count.
    PutU16(out, static_cast<uint16_t>(count));
    for (const MissionScoreBlock& record : records) {
        PutName(out, record.mission);
        for (size_t i = 0; i < kRows; ++i) {
            // Each record is 10 + 8 × 16 = 138 bytes.
            const MissionScoreLine entry = i < record.entries.size() ? record.entries[i] : MissionScoreLine{};
            PutName(out, entry.pilot);
            PutU32(out, entry.score);
            PutU16(out, entry.kills);
        }
    }
    return out;
}

std::vector<uint8_t> MissionScoreFileBytes(const std::vector<MissionScoreBlock>& records) {
    return MissionScoreFileBytes(static_cast<int16_t>(records.size()), records);
}

}  // namespace tools
