/*
 * Lays a pilot record into a zero-filled buffer of fixed size, each field at a fixed byte offset,
 * with wider values stored through SetU16 and SetU32. A pilot file is two records back to back,
 * the current one and then the backup. The demo record is a career partway through the second
 * tour.
 */
#include "tools/lib/pilotrec.h"

#include <cstring>

#include "tools/lib/lebytes.h"

namespace tools {

namespace {

template <size_t N>
void PutArray(std::vector<uint8_t>& out, size_t at, const uint8_t (&values)[N]) {
    // Copies all N bytes of the array at offset at; the offsets below must keep each copy inside
    // kPilotRecordSize.
    std::memcpy(out.data() + at, values, N);
}

}  // namespace

std::vector<uint8_t> PilotRecordBytes(const PilotRecord& r) {
    // Starting from zeros leaves every byte that no field writes at 0.
    std::vector<uint8_t> out(kPilotRecordSize, 0);
    out[0] = r.created;
    out[1] = r.lastOutcome;
    out[2] = r.rank;
    out[3] = r.difficulty;
    SetU32(out, 4, r.scoreTotal);
    SetU16(out, 8, r.bestRating);
    out[10] = r.orderLevel;
    PutArray(out, 11, r.front11);
    SetU16(out, 12, r.orderMissions);
    SetU32(out, 14, r.orderScore);
    PutArray(out, 18, r.front18);
    out[28] = r.trainingCraft;
    PutArray(out, 29, r.trainingLevelChosen);
    PutArray(out, 41, r.front41);
    for (size_t k = 0; k < kPilotTrainingCraft; ++k) SetU32(out, 42 + 4 * k, r.trainingBest[k]);
    PutArray(out, 70, r.front70);
    PutArray(out, 90, r.trainingLevel);
    out[102] = r.combatGroup;
    PutArray(out, 103, r.combatMission);
    PutArray(out, 135, r.front135);
    for (size_t t = 0; t < kPilotGroups; ++t) {
        for (size_t m = 0; m < kPilotMissions; ++m) {
            // Bests take 32 bytes per group and 4 per mission; won flags take 8 bytes per group
            // from 520. Group 2, mission 3 has its best at 136 + 64 + 12 = 212 and its flag at 520
            // + 16 + 3 = 539.
            SetU32(out, 136 + 32 * t + 4 * m, r.combatBest[t][m]);
            out[520 + 8 * t + m] = r.combatWon[t][m];
        }
    }
    out[616] = r.currentTour;
    PutArray(out, 617, r.tourStatus);
    PutArray(out, 637, r.tourMissions);
    PutArray(out, 657, r.lossCounters);
    PutArray(out, 913, r.secondaryMask);
    PutArray(out, 933, r.bonusMask);
    PutArray(out, 953, r.front953);
    for (size_t T = 0; T < kPilotTours; ++T) {
        // Tour bests also use 32 bytes per tour: tour 1, mission 2 is at 986 + 32 + 8 = 1026.
        for (size_t m = 0; m < kPilotMissions; ++m) SetU32(out, 986 + 32 * T + 4 * m, r.tourBest[T][m]);
    }
    SetU16(out, 1626, r.totalKills);
    SetU16(out, 1628, r.totalCaptures);
    PutArray(out, 1630, r.front1630);
    for (size_t c = 0; c < kPilotCraftTypes; ++c) {
        // Kills start at 1632 and captures at 1770, two bytes per craft type.
        SetU16(out, 1632 + 2 * c, r.kills[c]);
        SetU16(out, 1770 + 2 * c, r.captures[c]);
    }
    SetU32(out, 1908, r.laserShots);
    SetU32(out, 1912, r.laserHits);
    PutArray(out, 1916, r.front1916);
    SetU16(out, 1920, r.warheadsFired);
    SetU16(out, 1922, r.warheadHits);
    PutArray(out, 1924, r.front1924);
    SetU16(out, 1926, r.craftLost);
    return out;
}

std::vector<uint8_t> PilotFileBytes(const PilotRecord& current, const PilotRecord& backup) {
    // The backup record follows the current one, so the file is twice the record size.
    std::vector<uint8_t> out = PilotRecordBytes(current);
    const std::vector<uint8_t> second = PilotRecordBytes(backup);
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

PilotRecord DemoPilotRecord() {
    PilotRecord r = NewPilotRecord();
    // The front end opens the training levels at 2 for every craft.
    std::memset(r.trainingLevel, 2, sizeof(r.trainingLevel));
    r.tourStatus[0] = TourComplete;
    r.tourMissions[0] = kPilotMissions;
    r.currentTour = 1;
    r.tourStatus[1] = TourOpen;
    r.tourMissions[1] = 4;
    r.secondaryMask[1] = 0x05;  // missions 0 and 2
    const uint32_t scores[4] = {6200, 4800, 7100, 5400};
    for (size_t m = 0; m < 4; ++m) r.tourBest[1][m] = scores[m];
    // Tour 0 scores rise by 100 per mission from 5000.
    for (size_t m = 0; m < kPilotMissions; ++m) r.tourBest[0][m] = 5000 + 100 * static_cast<uint32_t>(m);
    // The career those twelve flights make: 66300 points, past the first two
    // rank thresholds; two missions toward the order.
    r.scoreTotal = 42800 + 23500;
    // The best rating is a quarter of the total: 66300 >> 2 = 16575.
    r.bestRating = static_cast<uint16_t>(r.scoreTotal >> 2);
    r.rank = 2;
    r.orderMissions = 2;
    // 13300 is the sum of the scores of tour 1's missions 0 and 2, the same missions set in
    // secondaryMask.
    r.orderScore = 6200 + 7100;
    return r;
}

std::vector<uint8_t> DemoPilotFileBytes() {
    PilotRecord fresh = NewPilotRecord();
    // The backup is a fresh record with the same training levels opened, so it differs from the
    // current record only in the career it holds.
    std::memset(fresh.trainingLevel, 2, sizeof(fresh.trainingLevel));
    return PilotFileBytes(DemoPilotRecord(), fresh);
}

}  // namespace tools
