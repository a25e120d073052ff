// The CD voice lines of the demo pilot's next mission (tour 2, mission 5)
// in D:\QENDEMO\VOICE\2M5\: the briefings' answers (2M5OB1..5, 2M5PB1..5),
// the debriefings' answers won and lost (2M5OD1..6, 2M5PD1..6, 2M5OH1..6,
// 2M5PH1..6) and the mission map's captions (2M5I1..2, as many as the
// briefing script has). Each is a .voc of 11,025 Hz 16-bit mono samples: a
// voiced hum in syllables, the pitch by the line's name. 2M5OB1 is longer
// than the first read of 128 KB and 2M5OB2 exactly as long.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo.h"

namespace tools {

constexpr uint32_t kCdVoiceRate = 11'025;

// A .voc of exactly `bytes` bytes (at least 50): one 16-bit block of the
// hum, led by one of silence when the count is even.
std::vector<uint8_t> CdVoiceLineVoc(uint32_t seed, uint32_t bytes);

struct DemoCdVoiceLine {
    std::string name;  // file name in upper case ("2M5OB1.VOC")
    uint32_t bytes;
};
const std::vector<DemoCdVoiceLine>& DemoCdVoiceLines();
// The folder of the demo pilot's next mission, as the game names it from
// the pilot record: its current tour + 1, "M", the missions it has done
// in that tour + 1 ("2M5").
std::string DemoMissionVoiceFolder();
// The combat screen's first craft and mission in D:\QENDEMO\VOICE\FM1\:
// the flight's voice bank FM1.PQD (DEMO.QEN's messages) and the lines of
// the mission map's captions (FM1I1..2), its page sets before the flight
// (FM1OB1..2, FM1PB1) and the results won and lost (FM1OD1..2, FM1OH1..2).
const std::vector<DemoCdVoiceLine>& DemoCombatVoiceLines();

void DemoWriteCdVoice(DemoTree& tree);

}  // namespace tools
