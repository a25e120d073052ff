// Fuzz target: the pilot record. Whatever the bytes, a record reads, scores
// (every flight kind, the flight's figures taken from the bytes after the
// record) without reaching outside its tables, and writes back byte for byte
// as read when nothing was scored; the rank and the order level never rise
// by more than one step.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/flight/pilot.h"
#include "game/flight/pilotscore.h"
#include "tools/lib/pilotrec.h"

namespace {

FlightTally TallyFrom(const uint8_t* data, size_t size) {
    FlightTally t;
    auto byte = [&](size_t i) { return i < size ? data[i] : uint8_t{0}; };
    t.laserShots = byte(0) * 256u + byte(1);
    t.laserHits = byte(2);
    t.warheadsFired = byte(3);
    t.warheadHits = byte(4);
    t.unnamedKills = byte(5);
    for (size_t c = 0; c < kPilotCraftTypes; ++c) {
        t.kills[c] = byte(6 + c);
        t.captures[c] = byte(75 + c);
        t.killPoints[c] = byte(144 + c);
    }
    t.goals = {(byte(213) & 1) != 0, (byte(213) & 2) != 0, (byte(213) & 4) != 0};
    t.missionFlags = byte(214);
    t.collisionDamage = byte(215) & 1;
    t.optionsUsed = byte(215) & 2;
    t.groupBonus = static_cast<int8_t>(byte(216));
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PilotRecord record;
    if (!ReadRecord(data, size, record)) {
        if (size >= kPilotRecordSize) std::abort();
        return 0;
    }
    std::vector<uint8_t> back(kPilotRecordSize);
    if (!WriteRecord(record, back.data(), back.size()) || std::memcmp(back.data(), data, kPilotRecordSize) != 0)
        std::abort();

    const FlightTally tally = TallyFrom(data + kPilotRecordSize, size - kPilotRecordSize);
    const uint8_t extra = size > kPilotRecordSize + 217 ? data[kPilotRecordSize + 217] : 0;
    const int32_t score = MissionScore(tally, record.difficulty, (extra & 1) != 0);
    if (score < 0) std::abort();
    for (uint8_t kind : {uint8_t{0}, uint8_t{1}, uint8_t{4}, uint8_t{5}}) {
        PilotRecord scored = record;
        FlightKind = kind;
        if (kind == 0) {
            ApplyTrainingScore(scored, data[0], data[1], score);
        } else {
            ApplyScore(scored, tally, score, extra & 3, (extra & 4) != 0, static_cast<uint8_t>(extra >> 4));
        }
        if (scored.rank > record.rank + 1 || scored.orderLevel > record.orderLevel + 1) std::abort();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(tools::PilotRecordBytes(tools::DemoPilotRecord()));
    seeds.push_back(tools::PilotRecordBytes(NewPilotRecord()));
    std::vector<uint8_t> wild(kPilotRecordSize + 220, 0xFF);
    seeds.push_back(wild);
    seeds.push_back({1, 2, 3});
    return seeds;
}
