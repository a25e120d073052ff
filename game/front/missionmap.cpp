/*
 * Runs four screens that share one state, MissionMap: training results (123), the combat map
 * (133), combat results (134) and form 181, each described by a row of kForms. RunMissionMap
 * enters the form, keeping two values across screens, and loads the actors of its layout. It then
 * makes the button nodes and two window nodes over one rectangle, fades to the palettes, picks the
 * starting page set and runs the view loop. Button input records presses and releases in the
 * node's action fields, and the button's tick then passes them to MissionMapButtonAction. Page set
 * 0 shows the briefing map and steps its script. Sets 1 and 2 show talk-answer entries (with
 * statistics on combat results), paged by linesPerPage and advanced by time while speech is on.
 */
#include "game/front/missionmap.h"

#include <cstring>

#include "game/front/briefing.h"
#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "game/front/highscore.h"
#include "game/front/pilotfile.h"
#include "game/front/talk.h"
#include "game/flight/pilotscore.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/training.h"
#include "game/sound/cdvoice.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xformat.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xpal.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

MissionMapState MissionMap;

namespace {

// A short alias, so that every function here reads and writes the one exported state.
MissionMapState& S = MissionMap;

// The hex column is the button mask: bit b makes button b. Form 123's 0x20 makes only button 5,
// 0x3F makes all six, and form 181's 0x27 makes buttons 0, 1, 2 and 5, the ones that have
// map-layout rectangles. Form 181 uses the map layout, so its null actor names are never loaded.
constexpr MissionMapForm kForms[] = {
    {123, false, 122, 0, 276, 180, 'd', 0x20, "trnmap3", "trnmap1", "trntitle", "brfpnl"},
    {133, false, 132, 3, 240, 180, 'b', 0x3F, "cmbtmap3", "cmbtmap1", "title", "combatvr"},
    {134, false, 132, 3, 250, 180, 'h', 0x3F, "cmbtmap3", "cmbtmap1", "title", "brfpnl"},
    {181, true, 180, 180, 240, 180, 0, 0x27, nullptr, nullptr, nullptr, "brfpnl"},
};
constexpr ScreenId kTrainingResults = 123;
constexpr ScreenId kCombatMap = 133;
constexpr ScreenId kCombatResults = 134;
constexpr int16_t kWonPointerX = 112;
// A training level at or above this one earns the badge line.
constexpr int16_t kLevel4 = 4;
// The number of combatWon columns counted per craft choice.
constexpr int16_t kMarksPerCraft = 8;

// Buttons by id: results layout, map layout (left, top, right, bottom;
// all 0 for none).
constexpr int16_t kButtonRects[kMapButtons][2][4] = {
    {{29, 172, 61, 194}, {100, 175, 132, 196}},
    {{64, 172, 96, 194}, {135, 175, 167, 196}},
    {{99, 172, 131, 194}, {169, 175, 202, 196}},
    {{144, 172, 176, 194}, {0, 0, 0, 0}},
    {{225, 172, 257, 194}, {0, 0, 0, 0}},
    {{260, 172, 292, 194}, {216, 175, 249, 196}},
};
// The map layout's buttons in the order of their pictures.
constexpr int16_t kMapButtonIds[4] = {0, 1, 2, 5};

// The slide-in of the panel by frame; any frame past the last uses the last entry, the rest
// position.
constexpr int16_t kPanelY[kMapPanelFrames] = {43, 29, 14, 10, 11};
constexpr int16_t kHolderY[kMapPanelFrames] = {92, 80, 89, 84, 85};
constexpr int16_t kHolderCel[kMapPanelFrames] = {0, 0, 2, 2, 2};

// This sound is stopped whenever buttons 4 or 5 leave the screen.
constexpr int16_t kTextSound = 17;
constexpr int16_t kFont = 0;
// The heading row is kSetRow + textSet, followed by kOfRow's "entry of count".
constexpr int16_t kSetRow = 115;
constexpr int16_t kOfRow = 119;
constexpr int16_t kPageRow = 120;
constexpr int16_t kPageOfRow = 121;
constexpr int16_t kStatsRow = 143;
constexpr int16_t kHeadingColour = 14;
constexpr int16_t kRuleColour = 24;
constexpr int16_t kTitleColour = 15;
constexpr int16_t kTextColour = 228;
constexpr int16_t kAltColour = 231;
constexpr int16_t kStatusColour = 28;
constexpr int16_t kWindowColour = 0;
// The training results.
constexpr int16_t kTrainingLevelRow = 123;
constexpr int16_t kTrainingScoreRow = 124;
constexpr int16_t kGatesPassedRow = 125;
constexpr int16_t kGatesLeftRow = 126;
constexpr int16_t kTargetsHitRow = 127;
constexpr int16_t kPromotedRow = 153;
constexpr int16_t kBadgeRow = 157;
// The combat results' statistics heading.
constexpr int16_t kCraftMissionRow = 122;
constexpr int16_t kBattleMissionRow = 148;
constexpr int16_t kNewMarkRow = 155;
constexpr int16_t kAnotherMarkRow = 156;
// The results layout's button pictures: ids 0..5 plain, + 6 lit; on the
// page sets previous entry, next page and the map, plain then lit.
constexpr int16_t kResultsLit = 6;
// On page sets, pictures 12 to 14 are the plain previous-entry, next-page and map pictures, and 15
// to 17 are the lit ones.
constexpr int16_t kPagePictures = 12;
constexpr int16_t kPagePicturesLit = 15;

// Built only on entering combat results; entering any form sets its page count back to 0.
FlightStatistics statistics;
constexpr size_t kTextBytes = 1024;

ScreenId CurrentId() { return GetCurrentScreen(); }
// A combatGroup at or past kChoiceCount falls back to choice 0.
int16_t CurrentChoice() {
    const int16_t c = CurrentPilotRecord.combatGroup;
    return c < kChoiceCount ? c : int16_t{0};
}
// The stored mission is zero-based, so the value returned is one-based.
int16_t ChoiceMissionNumber(int16_t choice) {
    return static_cast<int16_t>(CurrentPilotRecord.combatMission[static_cast<size_t>(choice)] + 1);
}
const MissionMapForm* CurrentForm() { return GetMissionMapForm(CurrentId()); }

XRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) { return ScreenRect(left, top, right, bottom); }

void Redraw(int16_t button) {
    if (button >= 0 && button < kMapButtons && S.buttons[button] != nullptr) XInpAttrSetRedraw(S.buttons[button]);
}

// Each text set holds five answers, so entry e of set s is answer 5s + e; for example, set 3,
// entry 2 gives answer 17.
void PageText(int16_t entry, char* buffer, size_t size) {
    GetTalkAnswerText(static_cast<int16_t>(5 * S.textSet + entry), buffer, size);
}

// After a change of entry: its pages, the advance and its voice line.
void EntryChanged(int32_t frame) {
    CountEntryPages();
    // The first timed page turn comes kMapPageFrames after the change, and none comes with speech
    // off.
    S.advanceFrame = CurrentFrontOptions.speechOn != 0 ? frame + kMapPageFrames : kMapNever;
    // The voice line follows the entry, one-based.
    CdVoice.lineNumber = static_cast<int16_t>(S.currentEntry + 1);
    PlayCdVoiceLine();
}

// Reports the missing resource and then returns the actor unchanged, null included.
XActor* Need(XActor* actor, const char* type, const char* name) {
    if (actor == nullptr) ScreenResourceMissing("map.pqd", type, name);
    return actor;
}

// An actor only the screen's callbacks draw: off, and kept off by the
// timeline (which would switch it on at frame 0).
void KeepOff(XActor* actor) {
    XActorSwitchOff(actor);
    XActorSetTimeline(actor, -1, -1);
}

// The results layout's actors: the status overlay, the frame, the button
// pictures and the title under a status line.
void LoadResultsActors(const MissionMapForm& form) {
    const XRect whole = Rect(0, 0, 320, 200);
    XActor* overlay = Need(XActDeltLoad(form.overlay, &whole, 0, 0, 0), "DELT", form.overlay);
    XActorSetDrawFunc(overlay, MissionMapStatusDraw);
    XActor* frame = Need(XActDeltLoad(form.frame, &whole, 0, 0, 0), "DELT", form.frame);
    // The frame is drawn only when something marks it, not on every frame.
    XActorClearAlwaysRedraw(frame);
    // Its cels are the button pictures that MissionMapButtonDraw draws, one node at a time.
    S.pictureActor = Need(XActAnimLoad("cmbticns", &whole, 0, 0, 0), "ANIM", "cmbticns");
    KeepOff(S.pictureActor);
    // Drawn only by MissionMapStatusDraw, under the status line.
    S.titleActor = Need(XActDeltLoad(form.title, &whole, 0, 0, 0), "DELT", form.title);
    KeepOff(S.titleActor);
}

// The map layout's actors.
void LoadMapActors() {
    const XRect whole = Rect(0, 0, 320, 200);
    XActor* map1 = Need(XActDeltLoad("brfmap1", &whole, 0, 0, 50), "DELT", "brfmap1");
    XActorClearAlwaysRedraw(map1);
    XActor* map2 = Need(XActDeltLoad("brfmap2", &whole, 0, 0, 50), "DELT", "brfmap2");
    XActorSetDrawFunc(map2, MissionMapStatusDraw);
    // map2 is both the title and a status-drawing actor; MissionMapStatusDraw skips drawing the
    // title when it is drawing the title itself.
    S.titleActor = map2;
    S.panel = Need(XActDeltLoad("brfpnl", &whole, 0, 0, 20), "DELT", "brfpnl");
    // The user word picks the branch of the shared MissionMapPanelTick: 0 for the panel, 1 for the
    // holder.
    S.panel->user = 0;
    XActorSetTickFunc(S.panel, MissionMapPanelTick);
    S.holder = Need(XActAnimLoad("pnlhldr", &whole, 0, 0, 20), "ANIM", "pnlhldr");
    S.holder->user = 1;
    XActorSetTickFunc(S.holder, MissionMapPanelTick);
    S.pictureActor = Need(XActAnimLoad("brfbutns", &whole, 0, 12, 0), "ANIM", "brfbutns");
    KeepOff(S.pictureActor);
}

XPalette* NeedPalette(const char* name) {
    XPalette* palette = XPalLoad(name);
    if (palette == nullptr) ScreenResourceMissing("map.pqd", "PLTT", name);
    return palette;
}

void DrawRule(const XRect* rect, int16_t y) {
    // The rule is inset 8 pixels on each side of the window.
    XPaintHLine(static_cast<int16_t>(rect->left + 8), y, static_cast<int16_t>(rect->right - rect->left - 16),
                kRuleColour);
}

void CentredLine(const char* text, const XRect* rect, int16_t y, int16_t colour) {
    // A 10-pixel band from y, across the window, with the text centred in it.
    const XRect band = Rect(rect->left, y, rect->right, static_cast<int16_t>(y + 10));
    XFontDrawInRect(text, &band, kFont, colour);
}

// The training results: the craft and level, a rule, then the score, the
// promotion, the badge, the gates and the targets.
void DrawTrainingResults(const XRect* rect) {
    // Each next() draws the current line at y and moves y down 10, so the optional promotion and
    // badge lines push the gate and target lines lower.
    char line[kTextBytes];
    char part[128];
    GetCraftText(line, sizeof line, GetTrainingCraft(), kCraftNameGroup, 0);
    FormatGameText(part, sizeof part, kTrainingLevelRow, {XFmtInt(TrainingLevel)});
    // The bound leaves room for the terminator after what line already holds.
    std::strncat(line, part, sizeof line - std::strlen(line) - 1);
    int16_t y = static_cast<int16_t>(rect->top + 40);
    CentredLine(line, rect, y, kTitleColour);
    y = static_cast<int16_t>(y + 10);
    // A short rule, inset 48 on each side, 3 pixels above the score line.
    XPaintHLine(static_cast<int16_t>(rect->left + 48), static_cast<int16_t>(y - 3),
                static_cast<int16_t>(rect->right - rect->left - 96), kAltColour);
    const auto next = [&] {
        CentredLine(line, rect, y, kTextColour);
        y = static_cast<int16_t>(y + 10);
    };
    FormatGameText(line, sizeof line, kTrainingScoreRow, {XFmtInt(TrainingScore)});
    next();
    if (NewRank != 0) {
        char rank[64];
        // Rank n's name is on game text row n + 1.
        CopyGameText(rank, sizeof rank, static_cast<int16_t>(NewRank + 1));
        const XFmtArg args[] = {XFmtText(rank)};
        FormatStatsRow(line, sizeof line, kPromotedRow, args, 1);
        next();
    }
    // On this screen the field holds the 0/1 badge flag set by EnterMissionMapForm.
    if (S.reachedLevel4 != 0) {
        FormatStatsRow(line, sizeof line, kBadgeRow, nullptr, 0);
        next();
    }
    FormatGameText(line, sizeof line, kGatesPassedRow, {XFmtInt(GatesPassed)});
    next();
    FormatGameText(line, sizeof line, kGatesLeftRow, {XFmtInt(GatesLeft)});
    next();
    FormatGameText(line, sizeof line, kTargetsHitRow, {XFmtInt(TrainingHits)});
    next();
}

// The combat results' statistics, their result page naming the mission
// and any new completion mark.
void BuildResultStatistics() {
    char title[kStatsLineBytes];
    GetPlayerCraftName(title, sizeof title);
    const int16_t choice = CurrentChoice();
    const int16_t mission = ChoiceMissionNumber(choice);
    // Choices from kCraftTextCount upward are battles; their heading numbers them from 1, so
    // choice kCraftTextCount gives 1.
    const bool battle = choice >= kCraftTextCount;
    // No marks gives no line, one new mark gives the new-mark row, and more gives the other row.
    const int16_t marksRow = S.newMarks == 0 ? int16_t{0} : S.newMarks == 1 ? kNewMarkRow : kAnotherMarkRow;
    const StatsHeading heading{title, battle ? kBattleMissionRow : kCraftMissionRow,
                               battle ? choice - (kCraftTextCount - 1) : mission, mission, marksRow};
    BuildFlightStatistics(statistics, heading);
}

}  // namespace

// A linear search; ids without a form give null, and RunMissionMap then returns at once.
const MissionMapForm* GetMissionMapForm(ScreenId id) {
    for (const MissionMapForm& f : kForms)
        if (f.id == id) return &f;
    return nullptr;
}

bool MissionMapButtonRect(bool mapLayout, int16_t id, XRect* out) {
    if (id < 0 || id >= kMapButtons) return false;
    const int16_t* r = kButtonRects[id][mapLayout ? 1 : 0];
    // A right edge of 0 marks "no button in this layout"; for example, id 3 in the map layout
    // gives false.
    if (r[2] == 0) return false;
    *out = Rect(r[0], r[1], r[2], r[3]);
    return true;
}

void CountEntryPages() {
    S.page = 0;
    S.pageCount = 0;
    // An empty list or an out-of-range entry leaves 0 pages.
    if (S.entryCount <= 0 || S.currentEntry < 0 || S.currentEntry >= S.entryCount) return;
    const int16_t entry = S.entries[S.currentEntry];
    if (entry == kMapStatsEntry) {
        S.pageCount = statistics.pageCount;
        return;
    }
    char text[kTextBytes];
    PageText(entry, text, sizeof text);
    // The line count rounded up to whole pages: 23 lines at 8 per page gives (23 + 7) / 8 = 3.
    S.pageCount = static_cast<int16_t>((AnswerTextLineCount(text) + S.linesPerPage - 1) / S.linesPerPage);
}

void BuildPageList(int16_t set) {
    // Combat results (134) read the text sets two further on, so set 0 becomes set 2.
    S.textSet = static_cast<int16_t>(set + (CurrentId() == 134 ? 2 : 0));
    S.entryCount = 0;
    S.currentEntry = 0;
    S.pageCount = 0;
    S.page = 0;
    char text[kTextBytes];
    for (int16_t i = 0; i < 5; ++i) {
        PageText(i, text, sizeof text);
        // Each of the five answers is listed only when its talk condition holds.
        if (TalkConditionHolds(TalkCondition(text))) S.entries[S.entryCount++] = i;
    }
    // The combat results list the statistics first: in the fifth text's
    // place when five are listed.
    if (CurrentId() == kCombatResults) {
        if (S.entryCount == 5) S.entries[4] = kMapStatsEntry;
        else S.entries[S.entryCount++] = kMapStatsEntry;
        // The current entry is the statistics entry, so combat results open on it.
        S.currentEntry = static_cast<int16_t>(S.entryCount - 1);
    }
    CountEntryPages();
    // On the briefing map set (speaker 'i'), MissionMapFrameHook plays the lines instead.
    if (CdVoice.speakerLetter != 'i') PlayCdVoiceLine();
}

// Cycles 0→1→2→0, with side 2 skipping set 1 and side 1 skipping set 2. On screen 134, set 0 (the
// map) is never picked. Example: set 1, side 1, id 134 gives 2, which becomes 1, so the set stays
// at 1.
int16_t NextPageSetAfter(int16_t set, int16_t side, ScreenId id) {
    int16_t n = static_cast<int16_t>((set + 1) % 3);
    if (n == 0 && id == 134) n = side == 2 ? int16_t{2} : int16_t{1};
    if (n == 1 && side == 2) n = 2;
    if (n == 2 && side == 1) n = id == 134 ? int16_t{1} : int16_t{0};
    return n;
}

// The game text row shown while the pointer is on a button; it depends on the page set and the
// briefing's play state. It is -1 for any other id, which MissionMapStatusDraw takes as no status.
int16_t MissionMapStatusRow(int16_t id) {
    const bool playing = IsBriefingRunning() != 0;
    const bool sets = S.pageSet != 0;
    switch (id) {
        case 0: return sets ? 129 : playing ? 138 : 141;
        case 1: return sets ? 130 : playing ? 141 : 139;
        case 2: return sets ? 131 : 140;
        case 3: return S.nextPageSet == 0 ? 134 : S.nextPageSet == 1 ? 132 : 133;
        case 4: return CurrentId() == 133 ? 137 : 102;
        case 5: return CurrentId() == 133 ? 135 : 136;
        default: return -1;
    }
}

// Buttons 0 and 1 step entries back or forward, wrapping, in text sets. On the map set they drive
// the briefing script: button 0 pauses a running script or restarts a stopped one, and button 1
// restarts a running script or starts a stopped one.
void MissionMapButtonAction(int16_t id, bool right, int32_t frame) {
    const MissionMapForm* form = CurrentForm();
    switch (id) {
        case 0:
            if (S.pageSet != 0) {
                if (S.entryCount == 0) break;
                // Going back from entry 0 of 3 wraps to entry 2.
                S.currentEntry = static_cast<int16_t>(S.currentEntry > 0 ? S.currentEntry - 1 : S.entryCount - 1);
                EntryChanged(frame);
            } else if (IsBriefingRunning() != 0) {
                ToggleBriefingRunning();
            } else {
                RestartBriefingScript();
            }
            Redraw(1);
            break;
        case 1:
            if (S.pageSet != 0) {
                if (S.entryCount == 0) break;
                S.currentEntry = static_cast<int16_t>((S.currentEntry + 1) % S.entryCount);
                EntryChanged(frame);
            } else if (IsBriefingRunning() != 0) {
                RestartBriefingScript();
                Redraw(1);
            } else {
                ToggleBriefingRunning();
                Redraw(0);
            }
            break;
        case 2:
            if (S.pageSet == 0) {
                SkipToNextBriefingStop();
            } else if (right) {
                // A right click turns back a page (from page 0 to the last, or to 0 when there are
                // none) and stops timed turns.
                S.page = static_cast<int16_t>(S.page > 0 ? S.page - 1 : S.pageCount > 0 ? S.pageCount - 1 : 0);
                S.advanceFrame = kMapNever;
            } else {
                ++S.page;
                // A manual turn also pushes back the next timed turn; passing the last page
                // returns to page 0 and stops the timer.
                if (S.advanceFrame != kMapNever) S.advanceFrame += kMapPageFrames;
                if (S.page >= S.pageCount) {
                    S.page = 0;
                    S.advanceFrame = kMapNever;
                }
            }
            break;
        case 3: {
            // Moves on to the set that button 3 offered and works out the next offer from it.
            S.pageSet = S.nextPageSet;
            S.nextPageSet = NextPageSetAfter(S.nextPageSet, GetMissionSide(), CurrentId());
            if (S.pageSet == 0) {
                // The map set hides the text window, restarts the script and lets the frame hook
                // play its lines again from 0.
                CdVoice.speakerLetter = 'i';
                S.voiceLineShown = 0;
                RestartBriefingScript();
                if (S.mapNode != nullptr) XInpAttrShow(S.mapNode);
                if (S.textNode != nullptr) XInpAttrHide(S.textNode);
                S.advanceFrame = kMapNever;
            } else {
                if (S.mapNode != nullptr) XInpAttrHide(S.mapNode);
                if (S.textNode != nullptr) XInpAttrShow(S.textNode);
                CdVoice.speakerLetter = S.pageSet == 1 ? 'o' : 'p';
                CdVoice.lineNumber = S.isResultScreen != 0 ? int16_t{0} : int16_t{1};
                if (S.isResultScreen != 0)
                    CdVoice.voiceKindLetter = GoalLevelStates[S.pageSet == 1 ? 0 : 1] == 1 ? 'd' : 'h';
                BuildPageList(static_cast<int16_t>(S.pageSet - 1));
                S.advanceFrame = CurrentFrontOptions.speechOn != 0 ? frame + kMapPageFrames : kMapNever;
            }
            // The whole window swaps between map and text, so everything is redrawn.
            XInputRequestRedrawAll();
            break;
        }
        case 4:
            // When the form's fly result is 3, the pilot is saved before leaving.
            if (form != nullptr && form->fly == 3) SaveCurrentPilot();
            if (form != nullptr) XLibSetResult(form->fly);
            StopFrontSound(kTextSound);
            break;
        case 5:
            if (form != nullptr) XLibSetResult(form->back);
            StopFrontSound(kTextSound);
            break;
        default: break;
    }
}

// Called from each button's tick. Pages turn only in text sets once the frame passes advanceFrame;
// after the last page the display returns to page 0 and stops turning.
void AdvanceMissionMapPage(int32_t frame) {
    if (S.pageSet == 0 || S.advanceFrame == kMapNever || frame <= S.advanceFrame) return;
    ++S.page;
    S.advanceFrame += kMapPageFrames;
    if (S.page >= S.pageCount) {
        S.page = 0;
        S.advanceFrame = kMapNever;
    }
}

void MissionMapPanelAt(int32_t frame, int16_t* panelY, int16_t* holderY, int16_t* holderCel) {
    // Example: frame 2 gives panel 14, holder 89, cel 2; frame 7 or a negative frame is clamped to
    // a table end.
    const int32_t f = frame < 0 ? 0 : frame >= kMapPanelFrames ? kMapPanelFrames - 1 : frame;
    *panelY = kPanelY[f];
    *holderY = kHolderY[f];
    *holderCel = kHolderCel[f];
}

// The mission map form takes the code and mission from the current tour. Otherwise battle choices
// give a positive code and craft choices a negative one; for example, choice 0 gives -1.
void SetMissionVoice(ScreenId id) {
    CdVoice.lineNumber = 0;
    if (id == kMissionMapId) {
        const int16_t tour = GetCurrentTour();
        CdVoice.battleCode = static_cast<int16_t>(tour + 1);
        CdVoice.missionNumber = static_cast<int16_t>(CurrentPilotRecord.tourMissions[tour] + 1);
        return;
    }
    const int16_t choice = CurrentChoice();
    CdVoice.battleCode =
        choice >= kCraftTextCount ? static_cast<int16_t>(choice - (kCraftTextCount - 1)) : static_cast<int16_t>(-(choice + 1));
    CdVoice.missionNumber = ChoiceMissionNumber(choice);
}

// The field holds the training level from before the flight until training results replace it with
// the badge flag.
void SetTrainingLevelBefore(int16_t level) { S.reachedLevel4 = level; }
int16_t GetTrainingLevelBefore() { return S.reachedLevel4; }

// Example: before 3 and after 4 gives 1; before 4 and after 5 gives 0.
int16_t ReachedLevel4(int16_t before, int16_t after) { return before < kLevel4 && after >= kLevel4 ? 1 : 0; }

int16_t NewMarksAfter(int16_t before, int16_t after) {
    // Only a rise to 2, 3 or 4 marks counts, giving after - 1; for example, 1→3 gives 2, and any
    // rise to 5 gives 0.
    return after > before && after >= 2 && after <= 4 ? static_cast<int16_t>(after - 1) : int16_t{0};
}

int16_t CountCompletionMarks(int16_t choice) {
    // Battle choices have no marks and give 0.
    if (choice < 0 || choice >= kCraftTextCount) return 0;
    int16_t n = 0;
    for (int16_t m = 0; m < kMarksPerCraft; ++m)
        if (CurrentPilotRecord.combatWon[static_cast<size_t>(choice)][static_cast<size_t>(m)] != 0) ++n;
    return n;
}

// Clears the state for the new form. The level before training and the marks counted on the combat
// map survive, because the results screen compares against them.
void EnterMissionMapForm(ScreenId id) {
    // The kept values stay.
    const int16_t kept = S.reachedLevel4, marks = S.marksBefore;
    S = MissionMapState{};
    S.reachedLevel4 = kept;
    S.marksBefore = marks;
    statistics.pageCount = 0;
    const MissionMapForm* form = GetMissionMapForm(id);
    if (form == nullptr) return;
    int16_t pointerX = form->pointerX;
    CdVoice.voiceKindLetter = form->voiceKind;
    const int16_t choice = CurrentChoice();
    switch (id) {
        case kTrainingResults:
            S.reachedLevel4 = ReachedLevel4(kept, CurrentPilotRecord.trainingLevel[GetTrainingCraft()]);
            S.isResultScreen = 1;
            break;
        case kCombatMap:
            // Marks are counted on entering the map, so the results screen can tell which ones are
            // new.
            if (choice < kCraftTextCount) S.marksBefore = CountCompletionMarks(choice);
            break;
        case kCombatResults: {
            if (choice < kCraftTextCount) {
                const int16_t n = CountCompletionMarks(choice);
                S.newMarks = NewMarksAfter(marks, n);
                S.marksBefore = n;
            }
            S.isResultScreen = 1;
            // A won mission uses voice kind 'd' and moves the pointer to x 112.
            if (IsMissionWon()) {
                CdVoice.voiceKindLetter = 'd';
                pointerX = kWonPointerX;
            }
            BuildResultStatistics();
            break;
        }
        default:
            S.voiceLineShown = 0;
            CdVoice.lineNumber = 0;
            CdVoice.speakerLetter = 'i';
            S.missionVoice = 1;
            break;
    }
    XIoSetPointer(pointerX, form->pointerY);
}

void StartMissionMapPages(ScreenId id, int16_t side) {
    // Result screens open on a text set: set 2 for side 2, set 1 otherwise. Button 3 offers set 2
    // only for side 0.
    if (id == kTrainingResults || id == kCombatResults) {
        if (S.mapNode != nullptr) XInpAttrHide(S.mapNode);
        S.pageSet = side == 2 ? int16_t{2} : int16_t{1};
        S.nextPageSet = side == 0 ? int16_t{2} : S.pageSet;
        CdVoice.speakerLetter = side == 2 ? 'p' : 'o';
        CdVoice.lineNumber = 1;
        return;
    }
    // Other forms open on the map set with the text window hidden.
    if (S.textNode != nullptr) XInpAttrHide(S.textNode);
    S.pageSet = 0;
    S.voiceLineShown = 0;
    CdVoice.speakerLetter = 'i';
    S.nextPageSet = side == 2 ? int16_t{2} : int16_t{1};
}

const FlightStatistics& GetMissionMapStatistics() { return statistics; }

int16_t MissionMapEntryNumber() {
    // On combat results the statistics entry (the last one) is numbered 1 and the texts follow it;
    // with [t0, t1, stats], entry t0 shows 2.
    if (CurrentId() != kCombatResults) return static_cast<int16_t>(S.currentEntry + 1);
    return S.currentEntry == S.entryCount - 1 ? int16_t{1} : static_cast<int16_t>(S.currentEntry + 2);
}

// In the map layout, the cel is the button's place in kMapButtonIds plus 4 when lit; id 5 gives 3,
// or 7 when lit. On the map set, button 0 is lit while the briefing is stopped and button 1 while
// it runs.
int16_t MissionMapButtonCel(int16_t id, bool pressed) {
    const MissionMapForm* form = CurrentForm();
    const bool mapLayout = form == nullptr || form->mapLayout;
    bool lit = pressed;
    if (S.pageSet == 0 && id == 0 && IsBriefingRunning() == 0) lit = true;
    if (S.pageSet == 0 && id == 1 && IsBriefingRunning() != 0) lit = true;
    if (mapLayout) {
        int16_t cel = 0;
        for (int16_t i = 0; i < 4; ++i)
            if (kMapButtonIds[i] == id) cel = i;
        return lit ? static_cast<int16_t>(cel + 4) : cel;
    }
    if (S.pageSet != 0) {
        int16_t picture = -1;
        if (id == 0) picture = 0;
        if (id == 2) picture = 1;
        if (id == 3 && S.nextPageSet == 0) picture = 2;
        if (picture >= 0) return static_cast<int16_t>((lit ? kPagePicturesLit : kPagePictures) + picture);
    }
    // Any other case in the results layout uses picture id, or id + 6 when lit.
    return lit ? static_cast<int16_t>(id + kResultsLit) : id;
}

ScreenId RunMissionMap(ShellRecord* shell) {
    const ScreenId id = GetCurrentScreen();
    const MissionMapForm* form = GetMissionMapForm(id);
    if (form == nullptr) return XLibGetResult();
    EnterMissionMapForm(id);
    UpdateHighScores();

    // Both files stay open only while the actors and palettes load, and are closed once the fade
    // is started.
    XResFile* map = OpenScreenResourceFile("map.pqd");
    XResFile* player = OpenScreenResourceFile("player.pqd");
    if (form->mapLayout) LoadMapActors();
    else LoadResultsActors(*form);

    const int16_t side = GetMissionSide();
    const XRect whole = Rect(0, 0, 320, 200);
    XInputNode* root = XInputCreateNode(nullptr, &whole, 0, 0);
    for (int16_t b = 0; b < kMapButtons; ++b) {
        XRect r{};
        if ((form->buttonMask & (1u << b)) == 0 || !MissionMapButtonRect(form->mapLayout, b, &r)) continue;
        // Combat results for a side other than 0 get no button 3, since the offered set would be
        // the one already shown.
        if (b == 3 && id == kCombatResults && side != 0) continue;
        XInputNode* node = XInputCreateNode(root, &r, 0, 0);
        node->id = b;
        node->mode = XIN_MODE_HOVER;
        XInpAttrSetAlwaysRedraw(node);
        XInpAttrSetInputFunc(node, MissionMapButtonInput);
        XInpAttrSetTickFunc(node, MissionMapButtonTick);
        XInpAttrSetDrawFunc(node, MissionMapButtonDraw);
        S.buttons[b] = node;
    }
    const XRect window = form->mapLayout ? Rect(13, 18, 307, 167) : Rect(13, 6, 307, 155);
    // The map node and the text node share one rectangle; the page-set code always shows one and
    // hides the other.
    S.mapNode = XInputCreateNode(root, &window, 0, 0);
    S.textNode = XInputCreateNode(root, &window, 0, 0);
    XInpAttrSetDrawFunc(S.textNode, MissionMapTextDraw);
    XInpAttrSetAlwaysRedraw(S.textNode);

    // The combat map fades in from a dark grey.
    const bool fromGrey = id == kCombatMap;
    if (fromGrey) {
        // Every palette entry from 1 up to 255 is filled with the same dark grey, and the copy to
        // the current palette makes the fade start from it.
        XPalFillTarget(1, 255, 6, 6, 6);
        XPalTargetToCurrent(1, 1, 255);
    }
    XPalSetTarget(shell != nullptr ? shell->palette : nullptr);
    XPalSetTarget(NeedPalette("range"));
    XPalSetTarget(NeedPalette(form->palette));
    XFadeStartScreen(2, fromGrey ? 5 : 2, 1, 0, fromGrey ? 0 : 1);
    XResCloseFile(player);
    XResCloseFile(map);

    StartMissionMapPages(id, side);

    RunBriefingMap(S.mapNode, nullptr);
    // A text set n uses list n - 1; the map set builds list 0.
    BuildPageList(S.pageSet == 2 ? 1 : 0);

    BeginHookedScreen(MissionMapFrameHook);
    SetMissionVoice(id);
    OpenCdVoice();
    // No timed turns happen until a change of entry or page set sets one.
    S.advanceFrame = kMapNever;
    RunScreenLoop();
    CloseCdVoice();
    EndBriefingMap();
    EndHookedScreen();
    FreeBriefingTexts();
    // Cleared after the loop so that later calls find no nodes or actors from this run.
    S.mapNode = S.textNode = nullptr;
    for (XInputNode*& b : S.buttons) b = nullptr;
    S.titleActor = S.pictureActor = S.panel = S.holder = nullptr;
    return XLibGetResult();
}

int16_t MissionMapButtonInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                              int16_t second, int16_t x, int16_t y) {
    if (key != 0) return 0;
    // Each input call on a button shows its status line for kMapStatusFrames more draws.
    S.statusCountdown = kMapStatusFrames;
    S.statusRow = MissionMapStatusRow(node->id);
    // A right click shows as no event on the first button and some event on the second.
    const bool right = first == XIN_EVENT_NONE && second != XIN_EVENT_NONE;
    const int16_t button = right ? second : first;
    // The pointer position is relative to the node, so "over" means inside its width and height.
    const bool over = x >= 0 && y >= 0 && x < rect->right - rect->left && y < rect->bottom - rect->top;
    if (button == XIN_EVENT_PRESS || button == XIN_EVENT_HELD) {
        // The button is drawn pressed only while it is held over it; a release over it leaves 1
        // (left) or 2 (right) for the tick.
        node->actionFlag = over ? 1 : 0;
    } else if (button == XIN_EVENT_RELEASE) {
        if (over) node->actionCode = right ? 2 : 1;
        node->actionFlag = 0;
    }
    XInpAttrSetRedraw(node);
    return 1;
}

int16_t MissionMapButtonTick(XInputNode* node, int32_t frame) {
    AdvanceMissionMapPage(frame);
    if (node->actionCode != 0) {
        const bool right = node->actionCode == 2;
        node->actionCode = 0;
        MissionMapButtonAction(node->id, right, frame);
    }
    return 1;
}

int16_t MissionMapButtonDraw(XInputNode* node, const XRect* rect, const XRect*, int16_t redraw) {
    if (redraw == 0 || S.pictureActor == nullptr) return 1;
    // All buttons share one ANIM, so its frame is set before each draw.
    XActorSetFrame(S.pictureActor, MissionMapButtonCel(node->id, node->actionFlag != 0), 0);
    XActAnimDraw(S.pictureActor, rect, rect, rect->left, rect->top, 1);
    return 1;
}

int16_t MissionMapTextDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    // The map set draws nothing here.
    if (redraw == 0 || S.pageSet == 0) return 1;
    // Drawn afresh every frame: the window is shown whole.
    XPaintFillRect(rect, kWindowColour);
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    // The font's shadow setting is saved so that both return paths can turn it off again if it was
    // off.
    const int16_t shadow = XFontGetShadow(kFont);
    XFontShadowOn(kFont);
    if (CurrentId() == kTrainingResults) {
        const int16_t alt = XFontSetAltColour(kFont, kAltColour);
        DrawTrainingResults(rect);
        XFontSetAltColour(kFont, alt);
        if (shadow == 0) XFontShadowOff(kFont);
        return 1;
    }
    char line[kTextBytes];
    char part[128];
    CopyGameText(line, sizeof line, static_cast<int16_t>(kSetRow + S.textSet));
    FormatGameText(part, sizeof part, kOfRow, {XFmtInt(MissionMapEntryNumber()), XFmtInt(S.entryCount)});
    std::strncat(line, part, sizeof line - std::strlen(line) - 1);
    int16_t y = static_cast<int16_t>(rect->top + 2);
    XRect band = Rect(rect->left, y, rect->right, static_cast<int16_t>(y + 12));
    XFontDrawInRect(line, &band, kFont, kHeadingColour);
    y = static_cast<int16_t>(y + 12);
    DrawRule(rect, y);
    y = static_cast<int16_t>(y + 2);
    if (S.entryCount > 0) {
        const int16_t entry = S.entries[S.currentEntry];
        char text[kTextBytes];
        if (entry == kMapStatsEntry) {
            CopyGameText(line, sizeof line, kStatsRow);
        } else {
            PageText(entry, text, sizeof text);
            TalkConditionFreeTitle(text, line, sizeof line);
        }
        band = Rect(rect->left, y, rect->right, static_cast<int16_t>(y + 10));
        XFontDrawInRect(line, &band, kFont, kTitleColour);
        y = static_cast<int16_t>(y + 11);
        DrawRule(rect, y);
        y = static_cast<int16_t>(y + 3);
        const int16_t alt = XFontSetAltColour(kFont, kAltColour);
        for (int16_t j = 0; j < S.linesPerPage; ++j) {
            const int16_t n = static_cast<int16_t>(S.page * S.linesPerPage + j);
            S.centreLine = 0;
            if (entry == kMapStatsEntry) {
                const FlightStatistics& stats = statistics;
                // Statistics lines come from the built pages, each with its own centred flag.
                if (S.page >= stats.pageCount || j >= stats.pages[S.page].count) break;
                std::strncpy(line, stats.pages[S.page].lines[j].text, sizeof line - 1);
                line[sizeof line - 1] = '\0';
                S.centreLine = stats.pages[S.page].lines[j].centred;
            } else {
                int16_t expression = 0;
                if (!AnswerTextLine(text, n, line, sizeof line, &expression)) break;
            }
            const int16_t ly = static_cast<int16_t>(y + 10 * j);
            if (S.centreLine != 0) {
                band = Rect(rect->left, ly, rect->right, static_cast<int16_t>(ly + 10));
                XFontDrawInRect(line, &band, kFont, kTextColour);
            } else {
                XFontDrawAt(line, static_cast<int16_t>(rect->left + 8), ly, kFont, kTextColour);
            }
        }
        XFontSetAltColour(kFont, alt);
    }
    char footer[128];
    char pageOf[64];
    CopyGameText(footer, sizeof footer, kPageRow);
    CopyGameText(pageOf, sizeof pageOf, kPageOfRow);
    XFormat(line, sizeof line, "%s %d %s %d",
            {XFmtText(footer), XFmtInt(S.page + 1), XFmtText(pageOf), XFmtInt(S.pageCount)});
    // The "page n of m" footer goes near the window's bottom right.
    XFontDrawAt(line, static_cast<int16_t>(rect->right - 80), static_cast<int16_t>(rect->bottom - 10), kFont,
                kRuleColour);
    if (shadow == 0) XFontShadowOff(kFont);
    return 1;
}

void MissionMapPanelTick(XActor* actor, int32_t frame) {
    int16_t panelY = 0, holderY = 0, holderCel = 0;
    MissionMapPanelAt(frame, &panelY, &holderY, &holderCel);
    // The holder only follows its table row.
    if (actor->user == 1) {
        XActorSetPosition(actor, actor->x, holderY, 0, 0);
        XActorSetFrame(actor, holderCel, 0);
        return;
    }
    // The buttons follow the panel: by its change from the frame before
    // (frame 0 from where it rests).
    int16_t before = 0, unused = 0;
    MissionMapPanelAt(frame <= 0 ? kMapPanelFrames - 1 : frame - 1, &before, &unused, &unused);
    // Frame 0 compares against the rest position (11), giving a drop of 32. The later changes
    // (-14, -15, -4, +1) sum with it to 0, so the buttons end at their own rectangles.
    const int16_t dy = static_cast<int16_t>(panelY - before);
    XActorSetPosition(actor, actor->x, panelY, 0, 0);
    // After the slide-in frames, or with no change, the buttons stay where they are.
    if (dy == 0 || frame >= kMapPanelFrames) return;
    for (XInputNode* b : S.buttons) {
        if (b == nullptr) continue;
        XRect r{};
        XInpAttrGetRect(b, &r);
        XRectOffset(&r, 0, dy);
        XInpAttrSetRect(b, &r);
    }
}

int16_t MissionMapStatusDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                             int16_t redraw) {
    const int16_t drawn = XActDeltDraw(actor, screen, clip, x, y, redraw);
    // With no status active, only the actor is drawn.
    if (S.statusRow == -1) return drawn;
    if (S.titleActor != nullptr && S.titleActor != actor) XActDeltDraw(S.titleActor, screen, clip, x, y, 1);
    const XRect band = Rect(60, 158, 260, 170);
    const int16_t shadow = XFontGetShadow(kFont);
    XFontShadowOn(kFont);
    XFontDrawInRect(GetGameText(S.statusRow), &band, kFont, kStatusColour);
    if (shadow == 0) XFontShadowOff(kFont);
    // The countdown drops once per draw of this actor; at 0 the status row is cleared.
    if (S.statusCountdown > 0) --S.statusCountdown;
    if (S.statusCountdown == 0) S.statusRow = -1;
    return 1;
}

void MissionMapFrameHook(int32_t frame) {
    // While the briefing map set is shown, each new line number plays once.
    if (CdVoice.speakerLetter == 'i' && CdVoice.lineNumber != S.voiceLineShown) {
        PlayCdVoiceLine();
        S.voiceLineShown = CdVoice.lineNumber;
    }
    if (frame == 0 && XCursorIsVisible() == 0) XCursorShow();
}

void ResetMissionMapState() {
    // Also clears the two values that EnterMissionMapForm would otherwise carry over.
    S = MissionMapState{};
    statistics.pageCount = 0;
}
