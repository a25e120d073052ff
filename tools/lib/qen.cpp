/*
 * Encodes a mission into the bytes of a QEN file in the older or newer layout. The file holds the
 * header, then the flight groups, messages and goal records as fixed-size records, then the
 * briefing's word block and its texts. QenEncode checks counts and layout limits first and clears
 * `out` on any failure. The remaining helpers build triggers and waypoints for missions made in
 * code.
 */
#include "tools/lib/qen.h"

#include "tools/lib/lebytes.h"

namespace tools {

namespace {

template <class R>
void PutRecord(std::vector<uint8_t>& out, const R& record, size_t size) {
    const size_t at = out.size();
    out.resize(at + size);
    WriteRecord(record, out.data() + at, size);
}

// The newer layout's length-prefixed texts, or the older layout's fixed
// fields (`capacity` bytes, NUL-padded).
bool PutTexts(std::vector<uint8_t>& out, const std::string* texts, size_t count, size_t capacity, QenLayout layout,
              const char* what, std::string& error) {
    for (size_t i = 0; i < count; ++i) {
        const std::string& text = texts[i];
        // A text must be shorter than its capacity, which leaves room for at least one NUL in the
        // older fixed field. Example: capacity 16 and "ALPHA" give 2 + 5 = 7 bytes in the newer
        // layout, and 5 bytes plus 11 zeros in the older one.
        if (text.find('\0') != std::string::npos || text.size() >= capacity) {
            error = std::string(what) + " " + std::to_string(i) + " holds a NUL or is longer than " +
                    std::to_string(capacity - 1) + " bytes";
            return false;
        }
        if (layout == QenLayout::Newer) PutU16(out, static_cast<uint16_t>(text.size()));
        PutBytes(out, text.data(), text.size());
        if (layout == QenLayout::Older) out.resize(out.size() + capacity - text.size());
    }
    return true;
}

}  // namespace

bool QenEncode(const QenMission& mission, QenLayout layout, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (mission.groups.size() > MaxFlightGroups || mission.messages.size() > MaxMissionMessages ||
        mission.goals.size() > MaxMissionGoals) {
        error = "more than 48 flight groups, 16 messages or 4 goal records";
        return false;
    }
    // The newer layout is told apart by its leading 0xFFFF word; an older file with no groups is
    // refused for the reason its message gives.
    if (layout == QenLayout::Older && mission.groups.empty()) {
        error = "an older-layout file needs a flight group (a first word of 0 reads as a layout marker)";
        return false;
    }
    const MissionBriefing& b = mission.briefing;
    if (layout == QenLayout::Older) {
        for (const std::string& answer : b.answers) {
            if (!answer.empty()) {
                error = "the older layout has no answer texts";
                return false;
            }
        }
    }
    // The counts are taken from the vectors and override whatever the given header holds, so the
    // header and the records cannot disagree.
    MissionHeader header = mission.header;
    header.groupCount = static_cast<int16_t>(mission.groups.size());
    header.messageCount = static_cast<int16_t>(mission.messages.size());
    header.goalCount = static_cast<int16_t>(mission.goals.size());
    if (layout == QenLayout::Newer) PutU16(out, 0xFFFF);
    PutRecord(out, header, MissionHeaderSize);
    for (const FlightGroup& group : mission.groups) PutRecord(out, group, FlightGroupSize);
    for (const MissionMessage& message : mission.messages) PutRecord(out, message, MissionMessageSize);
    for (const MissionGoalRecord& goal : mission.goals) PutRecord(out, goal, MissionGoalRecordSize);
    for (int16_t word : b.block) PutU16(out, static_cast<uint16_t>(word));
    if (!PutTexts(out, b.tags.data(), b.tags.size(), BriefingTagSize, layout, "tag", error) ||
        !PutTexts(out, b.strings.data(), b.strings.size(), BriefingStringSize, layout, "string", error) ||
        (layout == QenLayout::Newer &&
         !PutTexts(out, b.answers.data(), b.answers.size(), BriefingAnswerSize, layout, "answer text", error))) {
        // `out` is cleared so that a failure never leaves half a file.
        out.clear();
        return false;
    }
    return true;
}

Trigger QenTrigger(uint8_t condition, uint8_t kind, uint8_t value, uint8_t amount) {
    return Trigger{condition, kind, value, amount};
}

Trigger QenNever() { return QenTrigger(10); }

void QenSetWaypoint(FlightGroup& group, int n, int16_t x, int16_t y, int16_t z) {
    // Waypoint slots run from 0 to 14; any other n is ignored silently.
    if (n < 0 || n >= 15) return;
    group.waypointX[n] = x;
    // Y is stored negated: y = 100 is written as -100.
    group.waypointY[n] = static_cast<int16_t>(-y);
    group.waypointZ[n] = z;
    group.waypointSet[n] = 1;
}

}  // namespace tools
