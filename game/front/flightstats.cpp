/*
 * Builds the statistics pages of the flight that just ended into a FlightStatistics: a result
 * page, a goals page, then the friendly-kill, other-kill and capture list sections. PageFiller
 * opens the pages in order and appends lines to the newest one, quietly dropping lines once the
 * page array or a page is full. Every line comes from a game-text row that FormatStatsRow formats
 * with its arguments. The counts come from the global kill, capture and goal tables and from the
 * player's craft state, which reads as all zeros when there is no player craft.
 */
#include "game/front/flightstats.h"

#include <cstring>

#include "game/flight/flightglobals.h"
#include "game/flight/pilot.h"
#include "game/flight/pilotscore.h"
#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "game/sim/damage.h"
#include "game/sim/goals.h"
#include "game/sim/objtable.h"
#include "lib/platform/xformat.h"

namespace {

// Game-text row numbers; the difficulty's name is row 145 plus the difficulty.
constexpr int16_t kDifficultyRow = 145;
constexpr int16_t kScoreRow = 149;
constexpr int16_t kRuleRow = 150;
constexpr int16_t kWonRow = 151;
constexpr int16_t kLostRow = 152;
constexpr int16_t kPromotedRow = 153;
// Indexed by goal level 0..2: the row for a level whose state is 1, and the row for any other
// level.
constexpr int16_t kGoalDoneRows[3] = {158, 160, 162};
constexpr int16_t kGoalOpenRows[3] = {159, 161, 163};
constexpr int16_t kNoneMetRow = 164;
constexpr int16_t kPartRow = 165;
constexpr int16_t kFriendlyRow = 166;
constexpr int16_t kHostileRow = 167;
constexpr int16_t kCapturedRow = 168;
constexpr int16_t kHitRows[3] = {216, 217, 218};
// The IFF columns of each CraftKillCounters row that are summed.
constexpr int16_t kIffKinds = 8;
constexpr size_t kFormatBytes = 256;
// The talking head's expression for the result page, the goals page and the three list sections,
// in that order.
constexpr int16_t kSectionExpressions[5] = {0, 0, 1, 3, 1};

// A page being filled; lines past the tenth are dropped.
struct PageFiller {
    FlightStatistics& out;
    StatsPage* page = nullptr;

    // Opens the next page, reset to empty. Once all kStatsMostPages are used, page is null and
    // every later Add is dropped.
    void Start(int16_t expression) {
        if (out.pageCount >= kStatsMostPages) {
            page = nullptr;
            return;
        }
        page = &out.pages[out.pageCount++];
        *page = StatsPage{};
        page->expression = expression;
    }
    // An empty text is left out.
    void Add(const char* text, bool centred) {
        // A line is dropped without a page, when empty, or when the page already holds 10 lines.
        if (page == nullptr || text[0] == '\0' || page->count >= kStatsLinesPerPage) return;
        StatsLine& line = page->lines[page->count++];
        // Long text is cut to 95 bytes so the terminator still fits in the line.
        const size_t n = strnlen(text, kStatsLineBytes - 1);
        std::memcpy(line.text, text, n);
        line.text[n] = '\0';
        line.centred = centred ? 1 : 0;
    }
};

// Hands the braced argument list to FormatStatsRow as a pointer and a count.
void Row(char* out, size_t size, int16_t row, std::initializer_list<XFmtArg> args) {
    FormatStatsRow(out, size, row, args.begin(), args.size());
}

// The row gets hits, shots and the whole-number percentage as its three arguments.
void HitsLine(char* out, size_t size, int16_t row, uint32_t hits, uint32_t shots) {
    Row(out, size, row, {XFmtUnsigned(hits), XFmtUnsigned(shots), XFmtInt(HitPercentage(hits, shots))});
}

// Lines 1 to 3 of the first two pages.
void HeadLines(PageFiller& f, const StatsHeading& h) {
    char line[kFormatBytes];
    char part[kFormatBytes];
    // A null title counts as empty. strncpy leaves no terminator when the title is too long, so
    // the last byte is set by hand.
    std::strncpy(line, h.title != nullptr ? h.title : "", sizeof line - 1);
    line[sizeof line - 1] = '\0';
    // A difficulty out of range reads as the options read it.
    const int16_t difficulty = ValidFrontDifficulty(CurrentPilotRecord.difficulty);
    AppendGameText(line, sizeof line, static_cast<int16_t>(kDifficultyRow + difficulty));
    f.Add(line, true);
    // Row 148 takes two numbers; any other heading row takes only the first.
    if (h.row == 148) Row(line, sizeof line, h.row, {XFmtInt(h.first), XFmtInt(h.second)});
    else Row(line, sizeof line, h.row, {XFmtInt(h.first)});
    Row(part, sizeof part, kScoreRow, {XFmtInt(FlightScore)});
    // The bound leaves room for the terminator, so a long score part is cut rather than
    // overrunning.
    std::strncat(line, part, sizeof line - std::strlen(line) - 1);
    f.Add(line, true);
    Row(line, sizeof line, kRuleRow, {});
    f.Add(line, true);
}

// One list line: a craft-type name index, its count and an optional number shown in brackets.
struct ListEntry {
    int16_t type;
    int32_t count;
    int32_t extra;  // -1: none
};

// A list section: header, rule, 8 entries a page; nothing without entries.
void ListSection(PageFiller& f, int16_t expression, const char* header, const ListEntry* entries, int16_t n) {
    // A section with no entries adds no page at all.
    if (n == 0) return;
    char rule[kFormatBytes];
    Row(rule, sizeof rule, kRuleRow, {});
    // One page per 8 entries, each holding header, rule and up to 8 lines, which is exactly 10.
    // For example, 20 entries give pages starting at 0, 8 and 16, the last with 4 lines.
    for (int16_t at = 0; at < n; at = static_cast<int16_t>(at + kStatsListPerPage)) {
        f.Start(expression);
        f.Add(header, true);
        f.Add(rule, true);
        for (int16_t i = at; i < n && i < at + kStatsListPerPage; ++i) {
            char name[kFormatBytes];
            char line[kFormatBytes];
            GetCraftTypeName(name, sizeof name, entries[i].type);
            // With extra present the line reads "name: count(extra)", otherwise "name: count".
            if (entries[i].extra >= 0)
                XFormat(line, sizeof line, "  %s: %d(%d)",
                        {XFmtText(name), XFmtInt(entries[i].count), XFmtInt(entries[i].extra)});
            else
                XFormat(line, sizeof line, "  %s: %d", {XFmtText(name), XFmtInt(entries[i].count)});
            f.Add(line, false);
        }
    }
}

}  // namespace

// The product is taken in 64 bits, so it cannot overflow. The result is truncated: 3 hits of 8
// shots give 37.
int32_t HitPercentage(uint32_t hits, uint32_t shots) {
    if (hits == 0 || shots == 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(hits) * 100 / static_cast<int64_t>(shots));
}

// Each nonzero display entry of the level counts toward the total, and a value of 1 also counts as
// done; the level's global goal is counted the same way. A level outside 0..2 gives 0 of 0.
void CountLevelGoals(int16_t level, int16_t* done, int16_t* total) {
    *done = 0;
    *total = 0;
    if (level < 0 || level > 2) return;
    for (uint8_t g : GroupGoalDisplay[static_cast<size_t>(level)]) {
        if (g == 0) continue;
        ++*total;
        if (g == 1) ++*done;
    }
    const uint8_t global = GlobalGoalDisplay[static_cast<size_t>(level)];
    if (global != 0) {
        ++*total;
        if (global == 1) ++*done;
    }
}

// Every character '1' or '2' in the row text, wherever it stands, is turned into byte 1 or 2
// before XFormat reads the text.
void FormatStatsRow(char* out, size_t size, int16_t row, const XFmtArg* args, size_t count) {
    char format[kFormatBytes];
    CopyGameText(format, sizeof format, row);
    for (char* p = format; *p != '\0'; ++p) {
        if (*p == '1') *p = '\1';
        else if (*p == '2') *p = '\2';
    }
    XFormat(out, size, format, args, count);
}

// The pages are rebuilt from nothing; any earlier content is overwritten page by page.
void BuildFlightStatistics(FlightStatistics& out, const StatsHeading& heading) {
    out.pageCount = 0;
    PageFiller f{out};
    char line[kFormatBytes];
    const CraftState* player = PlayerCraftState();
    // A default-built state stands in when there is no player craft, so every count below reads as
    // zero.
    const CraftState none{};
    const CraftState& p = player != nullptr ? *player : none;

    // The result page.
    f.Start(kSectionExpressions[0]);
    HeadLines(f, heading);
    Row(line, sizeof line, IsMissionWon() ? kWonRow : kLostRow, {});
    f.Add(line, false);
    // A nonzero NewRank adds the promotion line, naming the rank held in game-text row NewRank +
    // 1.
    if (NewRank != 0) {
        char rank[kFormatBytes];
        CopyGameText(rank, sizeof rank, static_cast<int16_t>(NewRank + 1));
        Row(line, sizeof line, kPromotedRow, {XFmtText(rank)});
        f.Add(line, false);
    }
    // A marks row of 0 adds no line.
    if (heading.marksRow != 0) {
        Row(line, sizeof line, heading.marksRow, {});
        f.Add(line, false);
    }
    Row(line, sizeof line, kRuleRow, {});
    f.Add(line, true);
    HitsLine(line, sizeof line, kHitRows[0], p.laserHits, p.laserShots);
    f.Add(line, false);
    HitsLine(line, sizeof line, kHitRows[1], p.ionHits, p.ionShots);
    f.Add(line, false);
    // Shots are raised to the hit count when fewer were recorded, so the percentage stays at or
    // below 100. For example, 5 hits with 3 fired shows 5 of 5, 100.
    const uint32_t warheadShots = p.warheadsFired < p.warheadHits ? p.warheadHits : p.warheadsFired;
    HitsLine(line, sizeof line, kHitRows[2], p.warheadHits, warheadShots);
    f.Add(line, false);

    // The goals page.
    f.Start(kSectionExpressions[1]);
    HeadLines(f, heading);
    // A level with no goals gets no line. A level whose state is 1 gets its done row. Otherwise
    // its open row gets either the none-met text or "done of total".
    for (int16_t level = 0; level < 3; ++level) {
        int16_t done = 0, total = 0;
        CountLevelGoals(level, &done, &total);
        if (total == 0) continue;
        if (GoalLevelStates[static_cast<size_t>(level)] == 1) {
            Row(line, sizeof line, kGoalDoneRows[level], {});
        } else {
            char part[kFormatBytes];
            if (done == 0) Row(part, sizeof part, kNoneMetRow, {});
            else Row(part, sizeof part, kPartRow, {XFmtInt(done), XFmtInt(total)});
            Row(line, sizeof line, kGoalOpenRows[level], {XFmtText(part)});
        }
        f.Add(line, true);
    }

    // The lists.
    ListEntry entries[kStatsCraftTypes + 1];
    int16_t n = 0;
    int32_t friendly = 0, kills = 0, hostile = 0, captured = 0;
    // The friendly count of a type sums its player-side IFF columns, and the entry's bracketed
    // number is the player's own kills of that type. The player's total also includes types with
    // no friendly kills.
    for (int16_t t = 0; t < kStatsCraftTypes; ++t) {
        int32_t sum = 0;
        for (int16_t iff = 0; iff < kIffKinds; ++iff)
            if (IsPlayerSideIff(iff) != 0) sum += CraftKillCounters[static_cast<size_t>(t)][static_cast<size_t>(iff)];
        friendly += sum;
        kills += p.kills[t];
        if (sum != 0) entries[n++] = ListEntry{t, sum, p.kills[t]};
    }
    // The player's unnamed kills get their own line with no bracketed number.
    if (p.otherKills != 0) entries[n++] = ListEntry{kStatsOtherKillsName, p.otherKills, -1};
    char header[kFormatBytes];
    Row(header, sizeof header, kFriendlyRow, {XFmtInt(friendly), XFmtInt(kills)});
    ListSection(f, kSectionExpressions[2], header, entries, n);

    // The other sides' kills are the IFF columns that are not player-side.
    n = 0;
    for (int16_t t = 0; t < kStatsCraftTypes; ++t) {
        int32_t sum = 0;
        for (int16_t iff = 0; iff < kIffKinds; ++iff)
            if (IsPlayerSideIff(iff) == 0) sum += CraftKillCounters[static_cast<size_t>(t)][static_cast<size_t>(iff)];
        hostile += sum;
        if (sum != 0) entries[n++] = ListEntry{t, sum, -1};
    }
    Row(header, sizeof header, kHostileRow, {XFmtInt(hostile)});
    ListSection(f, kSectionExpressions[3], header, entries, n);

    n = 0;
    for (int16_t t = 0; t < kStatsCraftTypes; ++t) {
        const int32_t c = CapturesByCraftType[static_cast<size_t>(t)];
        captured += c;
        if (c != 0) entries[n++] = ListEntry{t, c, -1};
    }
    Row(header, sizeof header, kCapturedRow, {XFmtInt(captured)});
    ListSection(f, kSectionExpressions[4], header, entries, n);
}
