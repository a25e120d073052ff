// Fuzz target: the mission file reader (tables, briefing section and the
// flight's checks). A file it accepts must come out of the writer again as
// the same tables and briefing.
#include "tools/lib/qen.h"

#include <cstdint>
#include <cstdlib>

#include "fuzz/driver/seeds.h"
#include "game/sim/mission.h"
#include "game/sim/types.h"
#include "tools/lib/demo_missions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MissionFileImage image;
    // A non-null result from the reader ends the run here, so only accepted files reach the checks
    // below.
    if (ReadMissionTables(data, size, image) != nullptr) return 0;
    // The reader must never report its tables as ending past the bytes it was given.
    if (image.tablesEnd > size) std::abort();
    ResetTypeTables();
    // The checks run on a copy, so image.tables stays as read for the comparison after rewriting.
    MissionTablesRecord checked = image.tables;
    CheckMissionTables(checked);
    MissionBriefing briefing;
    if (ReadMissionBriefing(data, size, image, briefing) != nullptr) return 0;

    tools::QenMission again;
    again.header = image.tables.header;
    // Only each table's loaded prefix (up to loadedGroups, loadedMessages, loadedGoals) is copied
    // into the mission that gets rewritten.
    again.groups.assign(image.tables.groups.begin(), image.tables.groups.begin() + image.tables.loadedGroups);
    again.messages.assign(image.tables.messages.begin(), image.tables.messages.begin() + image.tables.loadedMessages);
    again.goals.assign(image.tables.goals.begin(), image.tables.goals.begin() + image.tables.loadedGoals);
    again.briefing = briefing;
    std::vector<uint8_t> bytes;
    std::string error;
    // Rewriting in the layout the reader found lets the reread tables compare equal to the
    // originals.
    const tools::QenLayout layout = image.newerLayout ? tools::QenLayout::Newer : tools::QenLayout::Older;
    if (!tools::QenEncode(again, layout, bytes, error)) {
        // Only texts a writer refuses: none of the accepted tables.
        if (error.find("bytes") == std::string::npos) std::abort();
        return 0;
    }
    MissionFileImage reread;
    MissionBriefing rereadBriefing;
    // The writer's bytes must read back with equal tables and briefing; any refusal or difference
    // aborts.
    if (ReadMissionTables(bytes.data(), bytes.size(), reread) != nullptr ||
        ReadMissionBriefing(bytes.data(), bytes.size(), reread, rereadBriefing) != nullptr ||
        !(reread.tables == image.tables) || !(rereadBriefing == briefing)) {
        std::abort();
    }
    return 0;
}

// Seeds are demo missions encoded by the writer; any demo it refuses is skipped.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (const tools::DemoMissionFile& file : tools::DemoMissionFiles()) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (tools::QenEncode(file.mission, file.layout, bytes, error)) seeds.push_back(bytes);
    }
    return seeds;
}
