// Fuzz target: the film reader's checks and the snapshot reader. Whatever
// the bytes, the checks answer without a fault; a film they accept reads
// into the flight state, and that state written again reads back to the
// same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/flight/filmplay.h"
#include "game/flight/filmsnap.h"
#include "game/flight/missionflight.h"
#include "game/render/random.h"
#include "game/sim/explode.h"
#include "game/sim/objtable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t records = 0;
    uint16_t seed = 0;
    if (CheckFilmClip(data, size, records, seed) != nullptr) return 0;
    if (!ReadFlightSnapshot(data + kFilmHeaderBytes, size - kFilmHeaderBytes)) std::abort();
    std::vector<uint8_t> once(kFlightSnapshotBytes), twice(kFlightSnapshotBytes);
    WriteFlightSnapshot(once.data());
    if (!ReadFlightSnapshot(once.data(), once.size())) std::abort();
    WriteFlightSnapshot(twice.data());
    if (once != twice) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    // The state of a program that has a player's craft in slot 0.
    PlayerRefs.slotIndex = 0;
    NextDustSlot = FirstDustSlot;
    std::vector<uint8_t> clip(kFilmHeaderBytes + kFlightSnapshotBytes + 3 * kInputRecordBytes);
    clip[0] = 3;
    clip[4] = static_cast<uint8_t>(0x2357 & 0xFF);
    clip[5] = static_cast<uint8_t>(0x2357 >> 8);
    WriteFlightSnapshot(clip.data() + kFilmHeaderBytes);
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(clip);
    clip.resize(kFilmHeaderBytes + kFlightSnapshotBytes);
    clip[0] = 0;
    seeds.push_back(clip);
    seeds.push_back({1, 0, 0, 0, 0x57, 0x23});
    seeds.push_back({});
    return seeds;
}
