/*
 * Builds and runs three flight pages: mission goals, damage control and a two-column list.
 * ComposeGoalsPage turns mission triggers and flight-group goals into sentences. Each sentence
 * becomes pieces of text whose x position and colour are fixed as they are appended, wrapping at
 * the screen edge. DrawGoalsPage shows a window of these lines and keeps a screen copy, so a
 * one-line scroll moves the copy and draws one new line. The damage page lists systems sorted by
 * repair group and priority, and the list page colours its rows in bands. Each runner loops on
 * PollInput and MixControls and returns kPagePrevious, kPageNext or kPageLeave.
 */
#include "game/flight/goalpages.h"

#include <algorithm>
#include <cstdio>

#include "game/flight/flightinput.h"
#include "game/flight/msgbuild.h"
#include "game/flight/pilotscore.h"
#include "game/flight/strings.h"
#include "game/render/fixmath.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "pc/pc.h"

GoalPageRecord GoalPage;

namespace {

constexpr uint8_t kPageBackground = 68;
constexpr uint8_t kPageText = 67;
constexpr uint8_t kSelectedBackground = 70;
constexpr uint8_t kHeadingColour = 70;
constexpr uint8_t kNoticeBackground = 64;
constexpr uint8_t kNoticeColour = 78;
constexpr uint8_t kGroupColours[3] = {75, 79, 83};  // failed, pending, complete
// Index 0 is failed, 1 pending, 2 complete. The same index picks the group's colour and its
// heading slot offset.
constexpr uint8_t kGroupStates[3] = {kGoalFailed, kGoalPending, kGoalComplete};
// Levels are 0 primary, 1 secondary and 2 bonus, the order of the goals array in ComposeGroup.
constexpr uint8_t kGoalLevels = 3;
constexpr uint8_t kBonusLevel = 2;

// Layout positions differ between the 640 mode and the others.
bool Wide() { return FlightDisplay.currentMode == kFlightMode640; }
int32_t Width() { return FlightScreen.width; }

void WholeScreenWindow() { SetTextWindow(0, 0, AsInt16(Width()), AsInt16(FlightScreen.height)); }

// The page's rows between y0 and y1 in the background colour.
void ClearRows(int32_t y0, int32_t y1, uint8_t colour) {
    // After clearing the band, the whole-screen window is set back so later drawing is not clipped
    // to it.
    SetTextWindow(0, AsInt16(y0), AsInt16(Width()), AsInt16(y1));
    SetTextBackColor(colour);
    ActiveVideoDriver.clearWindow();
    WholeScreenWindow();
}

const char* Unknown() { return StringsFileText(kGoalUnknownSlot); }

// A slot of a table of `size` entries from `first`, "---" past it.
const char* TableText(uint16_t first, uint32_t index, uint32_t size) {
    // An index at or past `size` gives "---". For example index 9 of a 9-entry table gives "---",
    // and index 3 gives slot first + 3.
    return index < size ? StringsFileText(static_cast<uint16_t>(first + index)) : Unknown();
}

std::string GroupName(const FlightGroup& group) {
    char name[sizeof group.name + 1];
    CopyMissionText(name, sizeof name, group.name, sizeof group.name);
    return name;
}

// The name of side `side` (0..5), "---" beyond.
std::string SideName(uint8_t side) {
    // Sides 0 and 1 come from the strings file. Sides 2 to 5 come from the mission header, so side
    // 3 reads sideNames[1].
    if (side <= 1) return StringsFileText(static_cast<uint16_t>(kSideNameSlot + side));
    if (side > 5) return Unknown();
    const auto& field = Mission.header.sideNames[side - 2];
    char name[sizeof field + 1];
    CopyMissionText(name, sizeof name, field, sizeof field);
    const char* shown = name[0] == '1' ? name + 1 : name;  // the hostility mark is not part of the name
    // A side name left empty after the mark is dropped falls back to the next strings-file slot.
    return shown[0] != 0 ? std::string(shown) : std::string(StringsFileText(kSideNameSlot + 2));
}

// The object phrase of selection kind 8: every group of the goal group
// byte, named one after the other. Whether it names more than one craft.
bool AppendGroupsOfByte(uint8_t value) {
    // The matching groups are collected first so the last one can be joined with the "and" text
    // and not the separator.
    std::vector<uint16_t> groups;
    for (uint16_t g = 0; g < FlightGroupCount(); ++g)
        if (FlightGroupMatches(g, SelectGoalGroupByte, value) != 0) groups.push_back(g);
    if (groups.empty()) {
        AppendGoalText(Unknown());
        return false;
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        const FlightGroup& group = *GetFlightGroup(groups[i]);
        // Three groups read as: group 0, separator, group 1, and, group 2.
        if (i > 0) AppendGoalText(StringsFileText(i + 1 == groups.size() ? kGoalAndSlot : kGoalSeparatorSlot));
        AppendGoalTarget(FlightGroupObjectType(groups[i]), group.craftCount > 1);
        std::string text = " ";
        text += GroupName(group);
        AppendGoalText(text.c_str());
    }
    // The phrase is plural when several groups matched or the one group has more than one craft.
    return groups.size() > 1 || GetFlightGroup(groups[0])->craftCount > 1;
}

// The object phrase of one flight group. Whether it names more than one
// craft.
bool AppendOneGroup(uint8_t value, uint8_t condition) {
    const FlightGroup* group = GetFlightGroup(value);
    // A missing group gives "---" and counts as singular.
    if (group == nullptr) {
        AppendGoalText(Unknown());
        return false;
    }
    const uint16_t type = FlightGroupObjectType(value);
    // Conditions 6 and 7 name a single craft, so the phrase is always singular.
    if (condition == 6 || condition == 7) {
        // One craft of the group: its designation, or '?' without one.
        if (condition == 7) AppendGoalText(StringsFileText(kGoalMetBySlot));
        AppendGoalTarget(type, false);
        // A designation counts only inside 0..craftCount-1; specialCraft 2 shows as '3'.
        const bool designated = group->specialCraft >= 0 && group->specialCraft < group->craftCount;
        const char number = designated ? static_cast<char>('1' + group->specialCraft) : '?';
        std::string text = " ";
        text += GroupName(*group);
        text += ' ';
        text += number;
        AppendGoalText(text.c_str());
        return false;
    }
    // Every other condition names the group's type, plural when it has several craft, followed by
    // the "of" text and the group name.
    const bool plural = group->craftCount > 1;
    AppendGoalTarget(type, plural);
    AppendGoalText((std::string(StringsFileText(kGoalOfSlot)) + GroupName(*group)).c_str());
    return plural;
}

// The object phrase of selection (kind, value); whether it is plural.
bool AppendGoalObjects(uint8_t kind, uint8_t value, uint8_t condition) {
    switch (kind) {
        case SelectGroup: return AppendOneGroup(value, condition);
        // The selection value is one below the craft code that CraftCodeObjectType takes.
        case SelectCraftCode: AppendGoalTarget(CraftCodeObjectType(int16_t{value} + 1), true); return true;
        // The category slots hold two tables back to back: 9 slot-class names, then 12 category
        // names.
        case SelectSlotClass: AppendGoalText(TableText(kGoalCategorySlot, value, 9)); return true;
        case SelectCategory: AppendGoalText(TableText(kGoalCategorySlot + 9, value, 12)); return true;
        case SelectIff: AppendGoalText(SideName(value).c_str()); return true;
        case SelectFirstOrder:
            // Order values 0 to 19 use one range of slots and 20 to 32 use a second range. For
            // example value 25 reads kGoalOrderSlotHigh + 5.
            AppendGoalText(value < 20 ? TableText(kGoalOrderSlot, value, 20)
                                      : TableText(kGoalOrderSlotHigh, value - 20u, 13));
            return true;
        case SelectGoalGroupByte: return AppendGroupsOfByte(value);
        case SelectSkill: AppendGoalText(TableText(kSkillNameSlot, value, 7)); return true;
        case SelectAlways: AppendGoalText(StringsFileText(kGoalAllCraftSlot)); return true;
        // Unknown kinds show "---" and count as plural.
        default: AppendGoalText(Unknown()); return true;
    }
}

// The state word of a goal: pending, complete, failed; one craft or more.
const char* StateWord(uint8_t state, bool plural) {
    // The slots come in singular/plural pairs: pending +0/+1, complete +2/+3, failed +4/+5. So
    // complete and plural reads +3.
    int index = -1;
    if (state == kGoalPending) index = 0;
    if (state == kGoalComplete) index = 1;
    if (state == kGoalFailed) index = 2;
    if (index < 0) return Unknown();
    return StringsFileText(static_cast<uint16_t>(kGoalStateWordSlot + 2 * index + (plural ? 1 : 0)));
}

// Adds the goals of `level` in state `state` under their heading.
void ComposeGroup(uint8_t level, int group) {
    const uint8_t state = kGroupStates[group];
    // In a campaign flight, bonus goals are listed only once complete.
    if (FlightKind == FlightKindCampaign && level == kBonusLevel && state != kGoalComplete) return;
    bool first = true;
    // The heading is added only before the group's first goal, so an empty group leaves no
    // heading. The line the previous sentence left open stays empty, giving a blank row above each
    // heading. The heading slot is level x 3 + group, so secondary complete is +5.
    auto add = [&](uint8_t value, uint8_t condition, uint8_t kind, uint8_t amount) {
        if (first) {
            NewGoalLine();
            GoalPage.lines.back().push_back(
                {0, kHeadingColour, true, StringsFileText(static_cast<uint16_t>(kGoalHeadingSlot + 3 * level + group))});
            NewGoalLine();
            first = false;
        }
        GoalPage.colour = kGroupColours[group];
        DrawGoalSentence(value, condition, kind, state, amount);
    };
    // Mission-level triggers are listed before the flight groups' own goals.
    if (const MissionGoalRecord* record = GetMissionGoal(level); record != nullptr) {
        for (const Trigger& t : record->triggers) {
            if (t.condition == WhenNever) continue;
            // The trigger's evaluated state goes through ShownGoalState before it is compared with
            // this group's state.
            if (ShownGoalState(EvaluateTrigger(t, 0), t.condition, level) == state)
                add(t.value, t.condition, t.kind, t.amount);
        }
    }
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        // Groups absent at the current difficulty are left off the page.
        if (!GroupPresentAtDifficulty(g)) continue;
        const FlightGroup& fg = *GetFlightGroup(g);
        // The goal for this level is picked by index from the group's three goals.
        const FlightGroupGoal goals[kGoalLevels] = {fg.primaryGoal, fg.secondaryGoal, fg.bonusGoal};
        const FlightGroupGoal& goal = goals[level];
        // Always and Never goals are never listed.
        if (goal.condition == WhenAlways || goal.condition == WhenNever) continue;
        if (ShownGoalState(FlightGroupStatus[g].goalStates[level], goal.condition, level) != state) continue;
        add(static_cast<uint8_t>(g), goal.condition, SelectGroup, GroupGoalAmount(goal.amount));
    }
}

// ------------------------------------------------------------------ drawing the goals page

struct GoalsView {
    GoalsPageLayout layout;
    std::vector<uint8_t> copy;  // the screen as last drawn, for one-line scrolls
};
GoalsView goalsView;

// For example a 640 mode with lineHeight 9 has step 10 and (444 - 44) / 10 = 40 lines, which makes
// 400 rows.
int32_t PageRows() { return goalsView.layout.lines * goalsView.layout.step; }
// The copy holds the whole screen at Width() bytes per row, and the page's part starts at row
// `top`.
uint8_t* PageCopy() { return goalsView.copy.data() + static_cast<size_t>(goalsView.layout.top) * static_cast<size_t>(Width()); }
void SavePage() { ActiveVideoDriver.getBlock(PageCopy(), 0, goalsView.layout.top, Width(), PageRows()); }
void PutPage() { ActiveVideoDriver.putBlock(PageCopy(), 0, goalsView.layout.top, Width(), PageRows()); }

// Page line i (0 the top) showing composed line `index`.
void DrawGoalLine(int32_t i, int32_t index) {
    const int32_t y = goalsView.layout.top + i * goalsView.layout.step;
    SetTextWindow(0, AsInt16(y), AsInt16(Width()), AsInt16(y + goalsView.layout.step));
    SetTextBackColor(kPageBackground);
    ActiveVideoDriver.clearWindow();
    // A line index past the composed lines leaves a blank background row.
    if (index >= 0 && static_cast<size_t>(index) < GoalPage.lines.size()) {
        for (const GoalPiece& piece : GoalPage.lines[static_cast<size_t>(index)]) {
            SetTextColor(piece.colour);
            // Centred pieces start at x 0 because the centring spans the whole window.
            SetTextPos(piece.centred ? 0 : piece.x, AsInt16(y));
            if (piece.centred) DrawFlightTextCentred(piece.text.c_str());
            else DrawFlightText(piece.text.c_str());
        }
    }
    WholeScreenWindow();
}

void DrawGoalLines(int32_t view) {
    for (int32_t i = 0; i < goalsView.layout.lines; ++i) DrawGoalLine(i, view + i);
}

void MoveGoalView(int32_t from, int32_t to) {
    // For a step of one line, the saved copy is scrolled by one line and put back. Only the line
    // that comes into view is then drawn.
    if (to - from == 1 || to - from == -1) {
        const bool on = to > from;
        ScrollBufferRows(goalsView.copy.data(), goalsView.layout.step, on ? 1 : 0);
        PutPage();
        // Moving down draws the bottom line, composed line to + lines - 1; moving up draws the top
        // line.
        const int32_t i = on ? goalsView.layout.lines - 1 : 0;
        DrawGoalLine(i, to + i);
    } else {
        // Any larger jump redraws every line.
        DrawGoalLines(to);
    }
    // The copy is saved again after either path so it matches the screen for the next scroll.
    SavePage();
}

void DrawNotice() {
    // The notice band sits one row below the last page line and is lineHeight + 2 rows tall.
    const int32_t y = goalsView.layout.top + PageRows() + 1;
    ClearRows(y, y + FlightText.lineHeight + 2, kNoticeBackground);
    SetTextBackColor(kNoticeBackground);
    SetTextColor(kNoticeColour);
    SetTextPos(0, AsInt16(y + 1));
    DrawFlightTextCentred(StringsFileText(kGoalsNoticeSlot));
}

// ------------------------------------------------------------------ damage control

constexpr uint8_t kNotFittedColour = 65;
constexpr uint8_t kCountdownColour = 74;
constexpr uint8_t kIntactColour = 82;
constexpr uint8_t kDamagedColour = 78;

// The systems share the height left after equal top and bottom margins.
int16_t RepairTop() { return Wide() ? 51 : 21; }
int16_t RepairStep() { return AsInt16((FlightScreen.height - 2 * RepairTop()) / CraftSystemCount); }

// Group 0 is a system with status 0, which shows a countdown. Group 1 is a fitted system with a
// status. Group 2 is a system not fitted. The sort lists the groups in that order.
int RepairGroup(uint8_t system) {
    if (!CraftHasSystem(system)) return 2;
    return SystemRepairTable[system].status == 0 ? 0 : 1;
}

void DrawRepairLines(const std::array<uint8_t, CraftSystemCount>& order, uint8_t selected) {
    for (uint16_t line = 0; line < CraftSystemCount; ++line) {
        SetTextBackColor(order[line] == selected ? kSelectedBackground : kPageBackground);
        DrawRepairLine(order[line], AsInt16(RepairTop() + line * RepairStep()));
    }
}

void DrawRepairLineOf(const std::array<uint8_t, CraftSystemCount>& order, uint8_t system, bool selected) {
    // The system's row is its position in `order`.
    const auto at = std::find(order.begin(), order.end(), system);
    SetTextBackColor(selected ? kSelectedBackground : kPageBackground);
    DrawRepairLine(system, AsInt16(RepairTop() + (at - order.begin()) * RepairStep()));
}

// ------------------------------------------------------------------ the list page

struct ListLayout {
    int16_t top = 0;
    int16_t step = 0;
    int16_t gap = 0;
};

ListLayout ListLayoutOfMode() {
    // The list font is selected before lineHeight is read, so the step fits that font. In 640 mode
    // each colour band is also pushed down by a 12-pixel gap.
    SelectFlightFont(2);
    if (Wide()) return {44, AsInt16(FlightText.lineHeight + 5), 12};
    return {18, AsInt16(FlightText.lineHeight + 2), 0};
}

// The band index of a row within its column (bands change colour).
int16_t BandIndex(int16_t row) {
    // Counts the colour changes from the column's first row up to `row`. For example row 10 in the
    // left column is in band 1, since the colour changes once, at row 9.
    const int16_t first = row < kListColumnRows ? 0 : kListColumnRows;
    int16_t band = 0;
    for (int16_t r = static_cast<int16_t>(first + 1); r <= row; ++r)
        if (ListRowBackground(r) != ListRowBackground(static_cast<int16_t>(r - 1))) ++band;
    return band;
}

int16_t ListRowY(const ListLayout& l, int16_t row) {
    // y = top + (row within the column) x step + band x gap.
    return AsInt16(l.top + (row % kListColumnRows) * l.step + BandIndex(row) * l.gap);
}

// The right column starts one pixel past the middle, so it does not overlap the left.
int16_t ColumnLeft(int16_t row) { return row < kListColumnRows ? 0 : AsInt16(Width() / 2 + 1); }
int16_t ColumnRight(int16_t row) { return row < kListColumnRows ? AsInt16(Width() / 2) : AsInt16(Width()); }

void DrawListBands(const ListLayout& l) {
    for (int16_t row = 0; row < kListRows;) {
        int16_t last = row;
        // A run of rows stops at a change of colour or at the end of a column, so each rectangle
        // stays inside one column.
        while (last + 1 < kListRows && (last + 1) % kListColumnRows != 0 &&
               ListRowBackground(static_cast<int16_t>(last + 1)) == ListRowBackground(row))
            ++last;
        // Each run is cleared from one pixel above its first row to the bottom of its last.
        SetTextWindow(ColumnLeft(row), AsInt16(ListRowY(l, row) - 1), ColumnRight(row), AsInt16(ListRowY(l, last) + l.step));
        SetTextBackColor(ListRowBackground(row));
        ActiveVideoDriver.clearWindow();
        row = static_cast<int16_t>(last + 1);
    }
    WholeScreenWindow();
}

void DrawListRow(const ListLayout& l, int16_t row, bool selected) {
    const int16_t y = ListRowY(l, row);
    // The row window is one pixel shorter than the step.
    SetTextWindow(ColumnLeft(row), y, ColumnRight(row), AsInt16(y + l.step - 1));
    SetTextBackColor(selected ? kSelectedBackground : ListRowBackground(row));
    ActiveVideoDriver.clearWindow();
    SetTextColor(kPageText);
    // The left text starts 2 pixels in, and the right text is right-aligned in the column, each
    // from its own slot table indexed by row.
    SetTextPos(AsInt16(ColumnLeft(row) + 2), y);
    DrawFlightText(StringsFileText(static_cast<uint16_t>(kListPageLeftSlot + row)));
    SetTextPos(ColumnLeft(row), y);
    DrawFlightTextRight(StringsFileText(static_cast<uint16_t>(kListPageRightSlot + row)));
    WholeScreenWindow();
}

}  // namespace

// ------------------------------------------------------------------ the goals page

void StartGoalPage() {
    // The page starts with one empty line so the appenders always have a last line to add to.
    GoalPage = GoalPageRecord{};
    GoalPage.lines.emplace_back();
}

std::string GoalLineText(size_t i) {
    std::string text;
    if (i >= GoalPage.lines.size()) return text;
    for (const GoalPiece& piece : GoalPage.lines[i]) text += piece.text;
    return text;
}

void NewGoalLine() {
    GoalPage.lines.emplace_back();
    // A new line starts back at kGoalLineX.
    GoalPage.x = kGoalLineX;
}

void WrapIfNeeded(const char* text) {
    if (GoalPage.lines.empty()) StartGoalPage();
    // Text that would end past Width() - kWrapMargin moves to a fresh line. A piece too wide for
    // any line is never split.
    if (GoalPage.x + FlightTextWidth(text) > Width() - kWrapMargin) NewGoalLine();
}

void AppendGoalText(const char* text) {
    WrapIfNeeded(text);
    // Position and colour are fixed now, so drawing needs no second layout pass.
    GoalPage.lines.back().push_back({GoalPage.x, GoalPage.colour, false, text});
    GoalPage.x = AsInt16(GoalPage.x + FlightTextWidth(text));
}

void AppendGoalTarget(uint16_t objectType, bool plural) {
    // Object types 143 to 154 show no name, only the plural text when it applies.
    const bool warhead = objectType >= 143 && objectType <= 154;
    std::string name = warhead ? "" : ObjectTypeDisplayName(objectType);
    if (plural) name += StringsFileText(kGoalPluralSlot);
    AppendGoalText(name.c_str());
}

void DrawGoalSentence(uint8_t value, uint8_t condition, uint8_t kind, uint8_t state, uint8_t amount) {
    // Each sentence is: lead text by amount, the connector, the objects, a state word that agrees
    // in number, and closing text by condition. Then a new line starts.
    AppendGoalText(TableText(kGoalLeadSlot, amount, 16));
    AppendGoalText(StringsFileText(kGoalConnectorSlot));
    const bool plural = AppendGoalObjects(kind, value, condition);
    AppendGoalText(StateWord(state, plural));
    AppendGoalText(TableText(kGoalClosingSlot, condition, WhenCodeCount));
    NewGoalLine();
}

uint8_t ShownGoalState(uint8_t state, uint8_t condition, uint8_t level) {
    // A WhenSurviving goal shows complete when its level's state is 1 and pending otherwise, never
    // failed.
    if (condition != WhenSurviving) return state;
    return level < GoalLevelStates.size() && GoalLevelStates[level] == 1 ? kGoalComplete : kGoalPending;
}

void ComposeGoalsPage() {
    // Font 1 is selected before composing because wrapping measures widths in the current font.
    SelectFlightFont(1);
    StartGoalPage();
    // Order: primary, secondary, bonus; within each level, failed, pending, complete.
    for (uint8_t level = 0; level < kGoalLevels; ++level)
        for (int group = 0; group < 3; ++group) ComposeGroup(level, group);
}

GoalsPageLayout GoalsPageLayoutOfMode() {
    SelectFlightFont(1);
    GoalsPageLayout l;
    // In a narrow mode with lineHeight 9, step is 10 and lines is (182 - 19) / 10 = 16.
    l.top = Wide() ? 44 : 19;
    l.bottom = Wide() ? 444 : 182;
    l.step = AsInt16(FlightText.lineHeight + 1);
    l.lines = AsInt16((l.bottom - l.top) / l.step);
    return l;
}

GoalsPageStep GoalsPageInput(int32_t view, uint16_t key, int32_t total, int32_t shown, bool missionOver) {
    GoalsPageStep step;
    step.view = view;
    int32_t delta = 0;
    switch (key) {
        case kFlightKeyLeft: step.result = kPagePrevious; return step;
        case kFlightKeyRight: step.result = kPageNext; return step;
        case kFlightKeyEsc:
        case 'G':
        case 'g':
        case 'Q':
        case 'q':
        case kFlightKeyF1: step.result = kPageLeave; return step;
        case kFlightKeyEnter:
        case ' ':
            // Enter and Space leave only once the mission is over; otherwise they are ignored.
            if (missionOver) step.result = kPageLeave;
            return step;
        case kFlightKeyUp:
        case '8': delta = -1; break;
        case kFlightKeyDown:
        case '2': delta = 1; break;
        // 9 and 3 move by a whole page of shown lines.
        case '9': delta = -shown; break;
        case '3': delta = shown; break;
        default: return step;
    }
    // The view's top stops at total - shown. For example with total 30 and shown 16, view 10 + 16
    // clamps to 14. When total is below shown, the view stays at 0.
    const int32_t last = std::max<int32_t>(0, total - shown);
    step.view = std::clamp<int32_t>(view + delta, 0, last);
    return step;
}

int16_t DrawGoalsPage() {
    goalsView.layout = GoalsPageLayoutOfMode();
    // The copy covers the full screen, zero-filled.
    goalsView.copy.assign(static_cast<size_t>(Width()) * static_cast<size_t>(FlightScreen.height), 0);
    SetTextWrap(0);
    SetTextClearToEol(0);
    SetTextOpaque(1);
    ClearRows(goalsView.layout.top, goalsView.layout.bottom, kPageBackground);
    if (MissionOver != 0) DrawNotice();
    ComposeGoalsPage();
    int32_t view = 0;
    DrawGoalLines(view);
    SavePage();

    const int32_t total = static_cast<int32_t>(GoalPage.lines.size());
    int16_t result = kPageLeave;
    for (;;) {
        PollInput();
        MixControls();
        const GoalsPageStep step = GoalsPageInput(view, FlightKey, total, goalsView.layout.lines, MissionOver != 0);
        if (step.result != kPageStay) {
            result = step.result;
            break;
        }
        // A key that leaves the view in place just idles.
        if (step.view == view) {
            pc::idle();
            continue;
        }
        MoveGoalView(view, step.view);
        view = step.view;
    }
    // The copy's memory is released when the page is left.
    goalsView.copy.clear();
    goalsView.copy.shrink_to_fit();
    return result;
}

// ------------------------------------------------------------------ damage control

bool CraftHasSystem(uint8_t system) {
    // A system counts as fitted when the player craft's primaryPresent holds its capability bit.
    // It is false with no player craft or an out-of-range system.
    const CraftState* craft = PlayerCraftState();
    return system < CraftSystemCount && craft != nullptr && (craft->primaryPresent & SystemCapabilityBits[system]) != 0;
}

std::array<uint8_t, CraftSystemCount> RepairPageOrder() {
    std::array<uint8_t, CraftSystemCount> order{};
    for (uint8_t i = 0; i < CraftSystemCount; ++i) order[i] = i;
    // The stable sort keeps index order for systems with equal group and priority.
    std::stable_sort(order.begin(), order.end(), [](uint8_t a, uint8_t b) {
        const int ga = RepairGroup(a);
        const int gb = RepairGroup(b);
        if (ga != gb) return ga < gb;
        return SystemRepairTable[a].priority < SystemRepairTable[b].priority;
    });
    return order;
}

uint8_t MoveRepairSelection(uint8_t system, int8_t direction) {
    const std::array<uint8_t, CraftSystemCount> order = RepairPageOrder();
    const auto found = std::find(order.begin(), order.end(), system);
    // A system not found in the order starts the search from position 0.
    int32_t at = found != order.end() ? static_cast<int32_t>(found - order.begin()) : 0;
    for (uint16_t n = 0; n < CraftSystemCount; ++n) {
        // Adding CraftSystemCount keeps the modulus from seeing a negative value, so -1 from
        // position 0 wraps to the last. The first fitted system is returned, and with none fitted
        // the selection stays.
        at = (at + direction + CraftSystemCount) % CraftSystemCount;
        if (CraftHasSystem(order[static_cast<size_t>(at)])) return order[static_cast<size_t>(at)];
    }
    return system;
}

// Every priority below the chosen one goes up by one and the chosen one becomes 0. For example
// with priorities 0, 1, 2, 3, choosing the 2 gives 1, 2, 0, 3.
void MakeSystemFirst(uint8_t system) {
    if (system >= CraftSystemCount) return;
    const uint8_t priority = SystemRepairTable[system].priority;
    for (SystemRepairEntry& entry : SystemRepairTable)
        if (entry.priority < priority) ++entry.priority;
    SystemRepairTable[system].priority = 0;
}

RepairState RepairStateOf(uint8_t system) {
    if (!CraftHasSystem(system)) return {"N/A", kNotFittedColour};
    const SystemRepairEntry& entry = SystemRepairTable[system];
    char text[16];
    if (entry.status == 0) {
        // Minutes are capped at 99: 125 seconds gives "02:05" and 7,000 seconds gives "99:40".
        const unsigned minutes = std::min<unsigned>(entry.repairTime / 60u, 99u);
        std::snprintf(text, sizeof text, "%02u:%02u", minutes, entry.repairTime % 60u);
        return {text, kCountdownColour};
    }
    // A status of 100 or more shows "100%", and 7 shows "07%".
    if (entry.status >= 100) return {"100%", kIntactColour};
    std::snprintf(text, sizeof text, "%02u%%", static_cast<unsigned>(entry.status));
    return {text, kDamagedColour};
}

void DrawRepairLine(uint8_t system, int16_t y) {
    SetTextColor(kPageText);
    SetTextPos(1, y);
    DrawFlightText(StringsFileText(static_cast<uint16_t>(kSystemNameSlot + system)));
    ActiveVideoDriver.glyph('\n');
    const RepairState state = RepairStateOf(system);
    SetTextColor(state.colour);
    SetTextPos(1, y);
    DrawFlightTextRight(state.text.c_str());
}

int16_t RunDamageControl() {
    SelectFlightFont(1);
    SetTextOpaque(1);
    SetTextWrap(0);
    SetTextClearToEol(1);
    WholeScreenWindow();
    SetTextBackColor(kPageBackground);
    SetTextColor(kPageText);
    std::array<uint8_t, CraftSystemCount> order = RepairPageOrder();
    // The first row of the sorted order starts selected.
    uint8_t selected = order[0];
    DrawRepairLines(order, selected);

    // Seeded with the buttons at entry, so the first poll compares against them.
    uint16_t previousButtons = ControlButtons;
    for (;;) {
        const uint16_t released = PollPageInput(previousButtons);
        uint8_t next = selected;
        bool first = false;
        switch (FlightKey) {
            case kFlightKeyLeft: return kPagePrevious;
            case kFlightKeyRight: return kPageNext;
            case kFlightKeyEsc:
            case 'Q':
            case 'd':
            case 'q':
            case kFlightKeyF1: return kPageLeave;
            case kFlightKeyUp:
            case '8': next = MoveRepairSelection(selected, -1); break;
            case kFlightKeyDown:
            case '2': next = MoveRepairSelection(selected, 1); break;
            case kFlightKeyEnter:
            case ' ': first = true; break;
            default:
                // Releasing button 1 moves the selection down; releasing button 2 makes the
                // selected system first.
                if (released == 1) next = MoveRepairSelection(selected, 1);
                if (released == 2) first = true;
                break;
        }
        if (first) {
            // Promoting a system reorders the rows, so the order is rebuilt and every line
            // redrawn.
            MakeSystemFirst(selected);
            order = RepairPageOrder();
            DrawRepairLines(order, selected);
        } else if (next != selected) {
            // A selection move redraws only the old row and the new row.
            DrawRepairLineOf(order, selected, false);
            selected = next;
            DrawRepairLineOf(order, selected, true);
        } else {
            pc::idle();
        }
    }
}

// ------------------------------------------------------------------ the list page

uint8_t ListRowBackground(int16_t row) {
    struct Band {
        int16_t last;
        uint8_t colour;
    };
    static constexpr Band kBands[] = {{8, 80},  {10, 68}, {16, 72}, {23, 80},
                                      {32, 72}, {35, 68}, {40, 80}, {47, 72}};
    // A row takes the colour of the first band whose last row it does not pass: row 9 gives 68 and
    // row 24 gives 72. Rows past 47 use the page background.
    for (const Band& band : kBands)
        if (row <= band.last) return band.colour;
    return kPageBackground;
}

ListPageStep ListPageInput(int16_t selection, uint16_t key, uint16_t releasedButton) {
    ListPageStep step;
    step.selection = selection;
    const bool right = selection >= kListColumnRows;
    // Moves wrap over all rows, so Down from the last left row goes to the first right row.
    auto move = [&](int16_t by) { step.selection = static_cast<int16_t>((selection + by + kListRows) % kListRows); };
    switch (key) {
        case kFlightKeyLeft:
        case '4':
            // Left in the right column moves to the same row of the left column; in the left
            // column it goes to the previous page.
            if (right) step.selection = static_cast<int16_t>(selection - kListColumnRows);
            else step.result = kPagePrevious;
            return step;
        case kFlightKeyRight:
        case '6':
            if (!right) step.selection = static_cast<int16_t>(selection + kListColumnRows);
            else step.result = kPageNext;
            return step;
        case kFlightKeyUp:
        case '8': move(-1); return step;
        case kFlightKeyDown:
        case '2': move(1); return step;
        case kFlightKeyEsc:
        case 'Q':
        case 'k':
        case 'q':
        case kFlightKeyF1: step.result = kPageLeave; return step;
        default: break;
    }
    // Releasing button 1 moves down; releasing button 2 moves up.
    if (releasedButton == 1) move(1);
    if (releasedButton == 2) move(-1);
    return step;
}

int16_t RunListPage(uint8_t startRight) {
    const ListLayout layout = ListLayoutOfMode();
    SetTextOpaque(1);
    SetTextWrap(0);
    SetTextClearToEol(0);
    WholeScreenWindow();
    DrawListBands(layout);
    // A nonzero startRight selects the first row of the right column.
    int16_t selection = startRight != 0 ? kListColumnRows : 0;
    for (int16_t row = 0; row < kListRows; ++row) DrawListRow(layout, row, row == selection);

    uint16_t previousButtons = ControlButtons;
    for (;;) {
        const uint16_t released = PollPageInput(previousButtons);
        const ListPageStep step = ListPageInput(selection, FlightKey, released);
        if (step.result != kPageStay) return step.result;
        if (step.selection == selection) {
            pc::idle();
            continue;
        }
        DrawListRow(layout, selection, false);
        selection = step.selection;
        DrawListRow(layout, selection, true);
    }
}

void ResetGoalPagesState() {
    GoalPage = GoalPageRecord{};
    goalsView = GoalsView{};
}
