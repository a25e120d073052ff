// The mission file writer (.QEN): the game's mission records (game/sim/
// mission.h) in file order, with the briefing section after them.
//
// The newer layout starts with the layout marker 0xFFFF and stores each
// briefing text as a 16-bit length and its bytes; the older layout has no
// marker, fixed 40-byte tags and 160-byte strings, and no answer texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/sim/mission.h"

namespace tools {

enum class QenLayout { Newer, Older };

struct QenMission {
    MissionHeader header;  // the three counts are taken from the lists
    std::vector<FlightGroup> groups;
    std::vector<MissionMessage> messages;
    std::vector<MissionGoalRecord> goals;
    MissionBriefing briefing = EmptyBriefing();
};

// The file's bytes. Refuses, with the reason in `error`, more records than
// the tables hold, an older-layout file without groups (its first word 0
// would read as a marker), answer texts in the older layout, and briefing
// texts that hold a NUL or do not fit the reader's buffers (tags 39 bytes,
// strings 159, answers 1023).
bool QenEncode(const QenMission& mission, QenLayout layout, std::vector<uint8_t>& out, std::string& error);

// Helpers for building missions.

// Copies `text` into a fixed field: at most N bytes, the rest NUL.
template <size_t N>
void QenSetText(char (&field)[N], const std::string& text) {
    for (size_t i = 0; i < N; ++i) field[i] = i < text.size() ? text[i] : '\0';
}
Trigger QenTrigger(uint8_t condition, uint8_t kind = 0, uint8_t value = 0, uint8_t amount = 0);
// A trigger that never holds (condition 10).
Trigger QenNever();
// Sets waypoint n at (x, y, z) in world axes, units of 256 (the file keeps
// y with the opposite sign).
void QenSetWaypoint(FlightGroup& group, int n, int16_t x, int16_t y, int16_t z);

}  // namespace tools
