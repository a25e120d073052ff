/*
 * Draws the pilot computer's medal page, service record and pilot file page, and holds the helpers
 * for cels and campaign pictures that the computer's frame also uses. Everything drawn is read
 * from CurrentPilotRecord and from PilotComputer: its art, medal entries, hovered coin column,
 * record page and backup summary. The service record is laid out by one routine, LayServiceRecord,
 * which runs twice through a RecordLayout. One run does not draw and only measures the height that
 * gives the page count. The other draws from a start pushed up by the current page, so both runs
 * agree line for line. Line joins game-text rows, formatted rows and plain strings into one fixed
 * buffer.
 */
#include "game/front/comppages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <initializer_list>

#include "game/flight/pilot.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/computer.h"
#include "game/front/gametext.h"
#include "game/front/optpage.h"
#include "game/front/pilotfile.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcel.h"
#include "lib/present/xfont.h"
#include "lib/present/xpaint.h"

namespace {

constexpr int16_t kTextFont = 0;
constexpr int16_t kSmallFont = 1;
constexpr int16_t kTextColour = 15;
constexpr int16_t kRuleColour = 38;
constexpr int16_t kBackupColour = 90;
// Every Line holds at most this many bytes; further text is cut off, never overflowed.
constexpr size_t kLineBytes = 160;

// Game text rows.
constexpr int16_t kRowRankName = 1;       // + rank
constexpr int16_t kRowFileRankName = 196;  // + rank
constexpr int16_t kRowFileOrder = 201;     // + L
constexpr int16_t kRowScore = 194;
constexpr int16_t kRowPoints = 193;
constexpr int16_t kRowBackupCopy = 195;
constexpr int16_t kRowFileTitle = 190;
constexpr int16_t kRowFirstSwitch = 188;
constexpr int16_t kRowSecondSwitch = 189;
constexpr int16_t kRowTotalScore = 214;
constexpr int16_t kRowRating = 215;
constexpr int16_t kRowLaserHits = 216;
constexpr int16_t kRowWarheadHits = 218;
constexpr int16_t kRowKills = 219;
constexpr int16_t kRowCaptures = 220;
constexpr int16_t kRowLosses = 221;
constexpr int16_t kRowTrainingBadge = 222;
constexpr int16_t kRowTraining = 223;
constexpr int16_t kRowMissionComplete = 224;
constexpr int16_t kRowMission = 225;
constexpr int16_t kRowTour = 226;
constexpr int16_t kRowTourMission = 230;
constexpr int16_t kRowKillsHeading = 231;
constexpr int16_t kRowDecorations = 232;
constexpr int16_t kRowWing = 233;  // + A
constexpr int16_t kRowTourSum = 238;
constexpr int16_t kRowSecondaryTitle = 239;
constexpr int16_t kRowSecondaryCount = 240;
constexpr int16_t kRowBonusTitle = 241;
constexpr int16_t kRowBonusCount = 242;
// Tour medal names use two blocks of rows: tour 3 reads row 246, and tour 8 reads row 276 (268 +
// 8).
constexpr int16_t kRowEarlyMedal = 243;  // + tour, tours 0..6
constexpr int16_t kRowLateMedal = 268;   // + tour, tours 7..12

constexpr uint8_t kBadgeLevel = 4;  // the training level that earns a badge
constexpr int16_t kBadgeCraft = 6;  // craft 0..5 have decoration badges
constexpr int16_t kAwardSetCraft = 6;  // the craft from which the award set's badges are used
// Craft index 7 and above gets an empty title.
constexpr int16_t kCraftTitles = 7;    // the medal page names crafts 0..6
// Coin k sits at column k / 4 and row k % 4: coin 5 is drawn 20 pixels right of the column's left
// and 16 below its top.
constexpr int16_t kCoinsPerColumn = 4;
constexpr int16_t kCoinColumnStep = 20;
constexpr int16_t kCoinRowStep = 16;
// Cels of the coins animation: the left column's coins use cel 2, the right column's use cel 0.
constexpr int16_t kCoinA = 2;
constexpr int16_t kCoinB = 0;
// Each craft and tour section of the record takes at least this many pixels (PadFrom).
constexpr int16_t kSectionPad = 100;
constexpr int16_t kPilotPad = 50;
// The kills heading is repeated before every eleventh kill line.
constexpr int16_t kKillsPerHeading = 11;
// Pictures 0..6 come from kCampaignArt; picture n from 7 on is cel n - 7 of the award set's
// medals.
constexpr int16_t kFirstSetPicture = 7;

// Takes left, top, right, bottom and fills XRect, whose members run top, left, bottom, right.
constexpr XRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }
constexpr XRect kMedalTitle = Rect(92, 7, 273, 15);
constexpr XRect kLeftCoins = Rect(92, 37, 132, 103);
constexpr XRect kRightCoins = Rect(223, 37, 263, 103);
constexpr XRect kFileTitle = Rect(121, 9, 239, 23);
constexpr XRect kFileLabels[2] = {Rect(95, 26, 212, 38), Rect(95, 42, 212, 54)};
constexpr XRect kFilePanel = Rect(95, 76, 265, 117);
// The y of the line that splits the panel: the current pilot above it, the backup copy below.
constexpr int16_t kFilePanelSplit = 99;
// Pixels from one line of the small font to the next on the file page.
constexpr int16_t kFileLine = 7;

constexpr int16_t kTourPictures[7] = {0, 6, 3, 2, 4, 5, 1};

// A campaign medal picture: a background and a cel of an animation.
struct CampaignArt {
    // Pointers to members, so the constant table is resolved against PilotComputer.art only when
    // drawn.
    XActor* ComputerArt::*back;
    XActor* ComputerArt::*picture;
    int16_t cel;
};
// Indexed by picture number 0..6; the last entry has a background and no picture layer.
constexpr CampaignArt kCampaignArt[kFirstSetPicture] = {
    {&ComputerArt::starsBack, &ComputerArt::star1, 0},
    {&ComputerArt::starsBack, &ComputerArt::star2, 0},
    {&ComputerArt::medalBack1, &ComputerArt::sunrise, 0},
    {&ComputerArt::medalBack2, &ComputerArt::starsNumbers, 0},
    {&ComputerArt::planetsBack, &ComputerArt::planets, 0},
    {&ComputerArt::medalBack1, &ComputerArt::starsNumbers, 1},
    {&ComputerArt::raptorHead, nullptr, 0},
};

// A row chosen by a value: base + value while the value is within
// low..high, else no row (which reads "").
int16_t RowOf(int16_t base, int32_t value, int32_t low, int32_t high) {
    // For example RowOf(1, 3, 0, 5) gives row 4, while a rank byte of 7 gives -1.
    return value >= low && value <= high ? static_cast<int16_t>(base + value) : -1;
}

// Text of a line built from pieces.
struct Line {
    // Starts empty so Row and Add can append at once.
    char text[kLineBytes] = "";
    Line& Row(int16_t row) {
        AppendGameText(text, sizeof text, row);
        return *this;
    }
    Line& Add(const char* more) {
        const size_t used = std::strlen(text);
        // Bounded by the room left; text past kLineBytes - 1 bytes is dropped.
        std::snprintf(text + used, sizeof text - used, "%s", more);
        return *this;
    }
    Line& Format(int16_t row, std::initializer_list<XFmtArg> args) {
        char part[kLineBytes];
        // Formats into a separate buffer first, then appends it, so the row's text never writes
        // over what the line already holds.
        FormatGameText(part, sizeof part, row, args);
        return Add(part);
    }
};

// ---------------------------------------------------------------- the service record
// Lays the record out line by line; draws only when asked, and only the
// lines that reach the window.
class RecordLayout {
public:
    // With draw false only y_ moves, which is how the record is measured; top may lie above the
    // window when a later page is shown.
    RecordLayout(bool draw, int32_t top) : draw_(draw), y_(top) {}

    void Text(const char* text, int16_t x) {
        // A line is drawn when any of its kServiceLine pixel rows overlaps the window; the canvas
        // clip set by DrawServiceRecord trims the part outside.
        if (draw_ && y_ + kServiceLine > kServiceWindow.top && y_ < kServiceWindow.bottom)
            XFontDrawAt(text, x, static_cast<int16_t>(y_), kTextFont, kTextColour);
    }
    void Put(const Line& line) {
        Text(line.text, kServiceWindow.left);
        // y advances whether or not the line was drawn, so measuring and drawing give the same
        // height.
        y_ += kServiceLine;
    }
    // A rule on the last pixel row above the current line.
    void Rule() {
        // The bottom pixel row of the line just put, so Heading underlines its own line.
        const int32_t y = y_ - 1;
        if (draw_ && y >= kServiceWindow.top && y < kServiceWindow.bottom)
            XPaintHLine(static_cast<int16_t>(kServiceWindow.left + 10), static_cast<int16_t>(y),
                        static_cast<int16_t>(kServiceWindow.right - kServiceWindow.left - 20), kRuleColour);
    }
    void Heading(const Line& line) {
        Put(line);
        Rule();
    }
    void Space(int32_t pixels) { y_ += pixels; }
    // A section never shrinks: one that starts at 40 and ends at 70 is padded to 140, and one that
    // ends at 160 stays there.
    void PadFrom(int32_t start) { y_ = std::max(y_, start + kSectionPad); }
    int32_t y() const { return y_; }

private:
    bool draw_;
    int32_t y_;
};

void LayPilot(RecordLayout& out) {
    const PilotRecord& p = CurrentPilotRecord;
    char name[kPilotNameSize];
    GetPilotName(name, sizeof name);
    out.Heading(Line{}.Row(RowOf(kRowRankName, p.rank, 0, kPilotTopRank)).Add(" ").Add(name));
    char numbers[40];
    Line score;
    score.Row(kRowTotalScore);
    std::snprintf(numbers, sizeof numbers, " %lu    ", static_cast<unsigned long>(p.scoreTotal));
    score.Add(numbers).Row(kRowRating);
    std::snprintf(numbers, sizeof numbers, " %u", static_cast<unsigned>(p.bestRating));
    out.Put(score.Add(numbers));
    out.Put(Line{}.Format(kRowLaserHits, {XFmtUnsigned(p.laserHits), XFmtUnsigned(p.laserShots),
                                          XFmtInt(HitPercent(p.laserHits, p.laserShots))}));
    // Dividing by the larger of fired and hit counts keeps the percentage at 100 or below.
    const uint32_t warheads = std::max<uint32_t>(p.warheadsFired, p.warheadHits);
    out.Put(Line{}.Format(kRowWarheadHits, {XFmtUnsigned(p.warheadHits), XFmtUnsigned(warheads),
                                            XFmtInt(HitPercent(p.warheadHits, warheads))}));
    out.Put(Line{}.Format(kRowKills, {XFmtUnsigned(p.totalKills)}));
    out.Put(Line{}.Format(kRowCaptures, {XFmtUnsigned(p.totalCaptures)}));
    out.Put(Line{}.Format(kRowLosses, {XFmtUnsigned(p.craftLost)}));
    out.Space(kPilotPad);
}

void LayCraft(RecordLayout& out) {
    const PilotRecord& p = CurrentPilotRecord;
    for (int16_t craft = 0; craft < kPilotCraft; ++craft) {
        // Crafts without choice text are left out of the record.
        if (GetChoiceText(craft) == 0) continue;
        // Only crafts below kPilotTrainingCraft have a training score.
        const uint32_t training = craft < kPilotTrainingCraft ? p.trainingBest[craft] : 0;
        const bool combat = std::any_of(std::begin(p.combatBest[craft]), std::end(p.combatBest[craft]),
                                        [](uint32_t score) { return score != 0; });
        // A craft with no training score and no combat score gets no section.
        if (training == 0 && !combat) continue;
        const int32_t start = out.y();
        Line title;
        GetCraftText(title.text, sizeof title.text, craft, kCraftNameGroup, 0);
        out.Heading(title);
        if (training != 0)
            out.Put(Line{}.Format(p.trainingLevel[craft] >= kBadgeLevel ? kRowTrainingBadge : kRowTraining,
                                  {XFmtUnsigned(training)}));
        // Missions with no score are skipped; shown mission numbers start at 1.
        for (int16_t m = 0; m < kPilotMissions; ++m) {
            const uint32_t score = p.combatBest[craft][m];
            if (score == 0) continue;
            out.Put(Line{}.Format(p.combatWon[craft][m] != 0 ? kRowMissionComplete : kRowMission,
                                  {XFmtInt(m + 1), XFmtUnsigned(score)}));
        }
        out.PadFrom(start);
    }
}

void LayTours(RecordLayout& out) {
    const PilotRecord& p = CurrentPilotRecord;
    for (int16_t tour = 0; tour < kPilotTours; ++tour) {
        const uint8_t status = p.tourStatus[tour];
        // Tours not begun, or with neither a first score nor a flown mission, get no section.
        if (status == TourNone || (p.tourBest[tour][0] == 0 && p.tourMissions[tour] == 0)) continue;
        const int32_t start = out.y();
        out.Put(Line{}.Format(kRowTour, {XFmtInt(tour + 1)}).Row(RowOf(kRowTour, status, TourOpen, TourComplete)));
        // Shows the missions flown plus the next one, capped by the tour's mission count: with 3
        // flown out of 6 there are 4 lines, or 3 when the tour is open and the fourth has no score
        // yet.
        int32_t n = std::min<int32_t>({p.tourMissions[tour] + 1, GetTourMissionCount(tour), kPilotMissions});
        if (status == TourOpen && n > 0 && p.tourBest[tour][n - 1] == 0) --n;
        // Summed in 64 bits and capped at UINT32_MAX when shown, so many large scores cannot wrap.
        uint64_t sum = 0;
        for (int32_t m = 0; m < n; ++m) {
            sum += p.tourBest[tour][m];
            out.Put(Line{}.Format(kRowTourMission, {XFmtInt(m + 1), XFmtUnsigned(p.tourBest[tour][m])}));
        }
        // A total appears only for two or more lines with some score, under a rule.
        if (sum > 0 && n > 1) {
            out.Rule();
            out.Put(Line{}.Format(kRowTourSum, {XFmtUnsigned(static_cast<uint32_t>(std::min<uint64_t>(sum, UINT32_MAX)))}));
        }
        out.PadFrom(start);
    }
}

void LayKills(RecordLayout& out) {
    const PilotRecord& p = CurrentPilotRecord;
    out.Heading(Line{}.Row(kRowKillsHeading));
    int16_t lines = 0;
    for (int16_t type = 0; type < kPilotCraftTypes; ++type) {
        if (p.kills[type] == 0) continue;
        // `lines` counts kill lines already put, so the heading returns before the 12th, the 23rd
        // and so on.
        if (lines > 0 && lines % kKillsPerHeading == 0) out.Heading(Line{}.Row(kRowKillsHeading));
        Line name;
        GetCraftTypeName(name.text, sizeof name.text, type);
        // The type's name sits 8 pixels in, its count 30 pixels from the right edge, and one line
        // step follows both.
        out.Text(name.text, static_cast<int16_t>(kServiceWindow.left + 8));
        char count[16];
        std::snprintf(count, sizeof count, "%d", static_cast<int>(static_cast<int16_t>(p.kills[type])));
        out.Text(count, static_cast<int16_t>(kServiceWindow.right - 30));
        out.Space(kServiceLine);
        ++lines;
    }
}

// Returns the height laid out, which is the same with or without drawing.
int32_t LayServiceRecord(RecordLayout& out) {
    const int32_t start = out.y();
    LayPilot(out);
    LayCraft(out);
    LayTours(out);
    LayKills(out);
    return out.y() - start;
}

// ---------------------------------------------------------------- the medal page
void DrawMedalTitle(const Line& title, const Line& second) {
    XFontShadowOn(kTextFont);
    XRect band = kMedalTitle;
    XFontDrawInRect(title.text, &band, kTextFont, kTextColour);
    // The second band sits right below the first, moved down by the band's own height (8 pixels).
    XRectOffset(&band, 0, static_cast<int16_t>(band.bottom - band.top));
    XFontDrawInRect(second.text, &band, kTextFont, kTextColour);
    XFontShadowOff(kTextFont);
}

void DrawCoins(const XRect& column, int16_t count, int16_t cel) {
    XActor* coins = PilotComputer.art.coins;
    // The cel's x and y come from the coin grid set out by kCoinsPerColumn and the steps.
    for (int16_t k = 0; k < count; ++k)
        DrawComputerCel(coins, cel, static_cast<int16_t>(column.left + (k / kCoinsPerColumn) * kCoinColumnStep),
                        static_cast<int16_t>(column.top + (k % kCoinsPerColumn) * kCoinRowStep));
}

void DrawDecorations() {
    const ComputerArt& art = PilotComputer.art;
    const PilotRecord& p = CurrentPilotRecord;
    DrawMedalTitle(Line{}.Row(kRowDecorations), Line{});
    DrawComputerCel(art.shipsBack, 0, 0, 0);
    // Only crafts 0..5 that reached training level 4 show their badge.
    for (int16_t craft = 0; craft < kBadgeCraft; ++craft) {
        if (p.trainingLevel[craft] < kBadgeLevel) continue;
        // Crafts 3 and 4 use each other's cels; the others use their own number.
        const int16_t cel = craft == 3 ? 4 : craft == 4 ? 3 : craft;
        DrawComputerCel(art.shipBadges, cel, 0, 0);
    }
    // The boat exists only with an award set: cel 0 once craft 6 reached level 4, cel 1 before.
    if (art.boat != nullptr) DrawComputerCel(art.boat, p.trainingLevel[kBadgeCraft] < kBadgeLevel ? 1 : 0, 0, 0);
}

void DrawCraftMedal(const MedalEntry& entry) {
    const ComputerArt& art = PilotComputer.art;
    Line title;
    // Crafts 0..6 are named; the wing row below reads from countA, which BuildMedalEntries keeps
    // within 0..2.
    if (entry.index < kCraftTitles) GetCraftText(title.text, sizeof title.text, entry.index, kCraftNameGroup, 0);
    DrawMedalTitle(title, Line{}.Row(RowOf(kRowWing, entry.countA, 0, 2)));
    // Crafts below 6 use AWARDS.PQD's badges and the others the award set's, each at cel countA.
    DrawComputerCel(entry.index < kAwardSetCraft ? art.craftBadges : art.setBadges, entry.countA, 0, 0);
}

void DrawTourMedal(const MedalEntry& entry) {
    const PilotComputerState& s = PilotComputer;
    const int16_t tour = entry.index;
    const bool complete = CurrentPilotRecord.tourStatus[tour] == TourComplete;
    Line title, second;
    // While the pointer is over a coin column (set by ComputerInput), the two lines give that
    // column's count instead of the tour's name.
    if (s.hoveredColumn == 1) {
        title.Row(kRowSecondaryTitle);
        second.Format(kRowSecondaryCount, {XFmtInt(entry.countA), XFmtInt(tour + 1)});
    } else if (s.hoveredColumn == 2) {
        title.Row(kRowBonusTitle);
        second.Format(kRowBonusCount, {XFmtInt(entry.countB), XFmtInt(tour + 1)});
    } else {
        title.Format(kRowTour, {XFmtInt(tour + 1)});
        // The medal's name appears only once the tour is complete.
        if (complete) second.Row(tour <= 6 ? RowOf(kRowEarlyMedal, tour, 0, 6) : RowOf(kRowLateMedal, tour, 7, 12));
    }
    DrawMedalTitle(title, second);
    if (complete) DrawCampaignPicture(CampaignPictureOfTour(tour));
    DrawCoins(kLeftCoins, entry.countA, kCoinA);
    DrawCoins(kRightCoins, entry.countB, kCoinB);
}

// ---------------------------------------------------------------- the pilot file page
void DrawFileLine(const Line& line, int16_t y, int16_t colour) {
    // Lines start 3 pixels inside the panel in the small font.
    XFontDrawAt(line.text, static_cast<int16_t>(kFilePanel.left + 3), y, kSmallFont, colour);
}

Line ScoreLine(uint32_t score) {
    char number[24];
    std::snprintf(number, sizeof number, " %lu ", static_cast<unsigned long>(score));
    Line line;
    // The score row, the number padded by spaces, then the points row.
    line.Row(kRowScore).Add(number).Row(kRowPoints);
    return line;
}

}  // namespace

void DrawComputerCel(XActor* actor, int16_t cel, int16_t x, int16_t y) {
    if (actor == nullptr) return;
    XHandle handle = 0;
    // An ANIM's cel is picked by index and checked against its cel count; any other actor draws
    // its one current cel.
    if (actor->tag == XACTOR_TAG_ANIM) {
        if (cel < 0 || cel >= actor->celCount) return;
        handle = XActorGetCelAt(actor, cel);
    } else {
        handle = XActorGetCel(actor);
    }
    if (handle == 0) return;
    {
        // The lock only checks that the cel has data and is not empty; the block ends it before
        // the cel is drawn.
        const XCelLock lock(handle);
        if (lock.data() == nullptr || XCelIsEmpty(lock.header()) != 0) return;
    }
    XActDeltDrawCel(handle, x, y, 1);
}

XPalette* TourAwardPalette(int16_t tour) {
    XPalette* const* palettes = PilotComputer.art.awardPalettes;
    // A negative tour uses the first palette; tours 0 and 1 use their own, then 2 takes palette 2
    // and 5 takes palette 3.
    if (tour <= 1) return palettes[tour < 0 ? 0 : tour];
    return palettes[tour % 2 == 0 ? 2 : 3];
}

// Tours outside 0..6 keep their number, so tour 7 shows picture 7, the award set's first medal.
int16_t CampaignPictureOfTour(int16_t tour) { return tour >= 0 && tour < 7 ? kTourPictures[tour] : tour; }

void DrawCampaignPicture(int16_t picture) {
    const ComputerArt& art = PilotComputer.art;
    if (picture < 0) return;
    if (picture >= kFirstSetPicture) {
        // Without an award set the medals actor is null and nothing is drawn.
        DrawComputerCel(art.setMedals, static_cast<int16_t>(picture - kFirstSetPicture), 0, 0);
        return;
    }
    const CampaignArt& a = kCampaignArt[picture];
    DrawComputerCel(art.*a.back, 0, 0, 0);
    // The picture layer is drawn over its background.
    if (a.picture != nullptr) DrawComputerCel(art.*a.picture, a.cel, 0, 0);
}

int32_t HitPercent(uint32_t hits, uint32_t shots) {
    if (shots == 0) return 0;
    // The product is taken in 64 bits so large hit counts cannot overflow: 3 hits of 4 shots give
    // 75.
    return static_cast<int32_t>(static_cast<uint64_t>(hits) * 100 / shots);
}

void DrawMedalPage() {
    const PilotComputerState& s = PilotComputer;
    // The index is clamped into the entry array before it is read.
    const MedalEntry& entry = s.medals[std::clamp<int16_t>(s.currentMedal, 0, kMedalEntryMax - 1)];
    switch (entry.kind) {
    case MedalCraft: DrawCraftMedal(entry); break;
    case MedalTour: DrawTourMedal(entry); break;
    // Decorations and any other kind draw the decorations page.
    default: DrawDecorations(); break;
    }
}

int32_t MeasureServiceRecord() {
    RecordLayout layout(false, 0);
    return LayServiceRecord(layout);
}

void UpdateServiceRecordPages() {
    PilotComputerState& s = PilotComputer;
    const int32_t height = MeasureServiceRecord();
    // Rounds up: a 230-pixel record on 110-pixel pages gives 3 pages, and an empty one gives 1.
    s.recordPageCount = static_cast<int16_t>(std::max<int32_t>(1, (height + kServicePageHeight - 1) / kServicePageHeight));
    // A page past the new count goes back to the first page.
    if (s.recordPage >= s.recordPageCount) s.recordPage = 0;
}

void DrawServiceRecord(const XRect* clip) {
    // Counted again before each draw, so a record changed by a restore cannot leave the page out
    // of range.
    UpdateServiceRecordPages();
    XRect window = kServiceWindow;
    if (clip != nullptr) XRectIntersect(&window, clip);
    XCanvasSetClip(&window);
    // Page n starts n x kServicePageHeight pixels above the window, and RecordLayout::Text skips
    // the lines above it.
    RecordLayout layout(true, kServiceWindow.top - PilotComputer.recordPage * kServicePageHeight);
    LayServiceRecord(layout);
    // The caller's clip is set again; with no clip passed, the window's clip is left in place.
    if (clip != nullptr) XCanvasSetClip(clip);
}

void DrawPilotFilePage() {
    const PilotComputerState& s = PilotComputer;
    const PilotRecord& p = CurrentPilotRecord;
    DrawOptionLabel(kRowFileTitle, kFileTitle);
    DrawOptionLabel(kRowFirstSwitch, kFileLabels[0]);
    DrawOptionLabel(kRowSecondSwitch, kFileLabels[1]);
    DrawPilotFileSwitches();
    XPaintFrame(&kFilePanel, kRuleColour);
    XPaintHLine(kFilePanel.left, kFilePanelSplit, static_cast<int16_t>(kFilePanel.right - kFilePanel.left), kRuleColour);

    char name[kPilotNameSize];
    GetPilotName(name, sizeof name);
    auto y = static_cast<int16_t>(kFilePanel.top + 2);
    DrawFileLine(Line{}.Row(RowOf(kRowFileRankName, p.rank, 0, kPilotTopRank)).Add(" ").Add(name), y, kTextColour);
    // The secret-order line appears only at a nonzero level, and pushes the score line down one
    // line.
    if (p.orderLevel != 0) {
        y = static_cast<int16_t>(y + kFileLine);
        DrawFileLine(Line{}.Row(RowOf(kRowFileOrder, p.orderLevel, 1, kPilotTopOrderLevel)), y, kTextColour);
    }
    y = static_cast<int16_t>(y + kFileLine);
    DrawFileLine(ScoreLine(p.scoreTotal), y, kTextColour);

    // The backup copy's rank and score, read by ReadBackupSummary or set after a backup, go below
    // the split in the backup colour.
    y = static_cast<int16_t>(kFilePanelSplit + 3);
    DrawFileLine(Line{}.Row(kRowBackupCopy).Add(" ").Row(RowOf(kRowFileRankName, s.backupRank, 0, kPilotTopRank)), y,
                 kBackupColour);
    DrawFileLine(ScoreLine(s.backupScore), static_cast<int16_t>(y + kFileLine), kBackupColour);
}
