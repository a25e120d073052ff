// Pilot files for the demo data set and the tests: both records of a pilot
// file laid out byte by byte at their offsets, written independently of the
// game's reader so that each checks the other.
#pragma once

#include <cstdint>
#include <vector>

#include "game/flight/pilot.h"

namespace tools {

// The 1928 bytes of one record.
std::vector<uint8_t> PilotRecordBytes(const PilotRecord& record);
// A pilot file: the current record, then the backup copy.
std::vector<uint8_t> PilotFileBytes(const PilotRecord& current, const PilotRecord& backup);

// The demo pilot "DEMO" part way through the campaign: medium difficulty,
// tour 0 complete, tour 1 open and current with its first 4 missions won.
constexpr const char* kDemoPilotFile = "DEMO.KPL";
PilotRecord DemoPilotRecord();
// The file DEMO.KPL: the demo pilot's record, backed up by the record a new
// pilot starts with (the game makes the demo pilot afresh over this file,
// and a save keeps the file's backup: a restore must not give a career).
std::vector<uint8_t> DemoPilotFileBytes();

}  // namespace tools
