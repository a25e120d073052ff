// The statistics pages of the flight that just ended, as the debriefing's
// talking heads and the mission map's results show them: a result page, a
// goals page, and three list sections (the craft the friendly sides
// destroyed, those the other sides destroyed, the craft captured), each of
// whole pages of 10 lines, 8 list lines a page under a header and a rule.
// Lines that come out empty are left out; a list section with nothing to
// list has no page at all. The digits 1 and 2 of the rows become the
// colour codes 1 and 2 before formatting.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int16_t kStatsLinesPerPage = 10;
constexpr int16_t kStatsListPerPage = 8;
constexpr int16_t kStatsCraftTypes = 69;
constexpr int16_t kStatsOtherKillsName = 84;  // the craft-type name of the unnamed kills
// 2 + three sections of at most ceil(70 / 8) pages.
constexpr int16_t kStatsMostPages = 2 + 3 * 9;
constexpr size_t kStatsLineBytes = 96;

struct StatsLine {
    char text[kStatsLineBytes];
    uint8_t centred;
};

struct StatsPage {
    StatsLine lines[kStatsLinesPerPage];
    int16_t count;
    int16_t expression;  // the talking head's face on this page
};

struct FlightStatistics {
    StatsPage pages[kStatsMostPages];
    int16_t pageCount;
};

// What the result page heads with: the title (the craft or battle text's
// name), the line-2 row (148 with the tour and mission, 122 with the
// mission alone), and the marks row (0 none, else 155 or 156) the combat
// results add.
struct StatsHeading {
    const char* title;
    int16_t row;
    int32_t first;
    int32_t second;
    int16_t marksRow;
};

// hits x 100 / shots in 64 bits; 0 without hits or without shots.
int32_t HitPercentage(uint32_t hits, uint32_t shots);
// Goal level 0..2: the goals done and the goals in all.
void CountLevelGoals(int16_t level, int16_t* done, int16_t* total);
// The pages of the flight's statistics.
void BuildFlightStatistics(FlightStatistics& out, const StatsHeading& heading);
// The row with the digits 1 and 2 made colour codes, formatted.
void FormatStatsRow(char* out, size_t size, int16_t row, const struct XFmtArg* args, size_t count);
