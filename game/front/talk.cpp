/*
 * Runs the talking-head briefing and debriefing screens: a film with a background and an animated
 * face, a list of questions at the bottom right, and a box above the list that shows the chosen
 * answer page by page. PrepareTalk resets the file-scope state, builds the debrief statistics and
 * the question list, and sets the CD voice fields. RunTalkingHead then wires two input nodes, the
 * box and the list, whose input, tick and draw callbacks share that state. The input callbacks
 * only record hover, press and activation; the ticks act on them, turn pages on a timer while
 * speech is on, and set the result that ends the loop. Answer texts carry one-byte control codes
 * for conditions, expressions and an alternate text mode.
 */
#include "game/front/talk.h"

#include <cstring>

#include "game/flight/pilot.h"
#include "game/front/briefing.h"
#include "game/front/launch.h"
#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/frontopts.h"
#include "game/front/frontrand.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "game/front/shade.h"
#include "game/sim/goals.h"
#include "game/sound/cdvoice.h"
#include "lib/platform/xformat.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

// One row per talking-head screen, found by its screen id. There are two briefing kinds (voice
// kind 'b') and two debriefing kinds ('d'); the kinds marked true are animated through separate
// eyes and mouth actors.
constexpr TalkKind kKinds[kTalkKinds] = {
    {182, "brf_off", "offbak", true, 'b', 'o'},
    {183, "brf_ss", "ssbak", false, 'b', 'p'},
    {191, "dbrf_off", "doffbak", true, 'd', 'o'},
    {192, "dbrf_ss", "dssbak", false, 'd', 'p'},
};

constexpr int16_t kExpressions = 5;
// Cels indexed by expression 0 to 4: the eyes or the whole face, open or blinking, and the
// officer's mouth at rest.
constexpr int16_t kEyesOpen[kExpressions] = {0, 5, 9, 6, 9};
constexpr int16_t kEyesBlink[kExpressions] = {4, 4, 4, 7, 7};
constexpr int16_t kMouthRest[kExpressions] = {0, 2, 1, 3, 0};
constexpr int16_t kFaceOpen[kExpressions] = {0, 5, 5, 6, 5};
constexpr int16_t kFaceBlink[kExpressions] = {4, 5, 5, 7, 5};
// A new open interval is a random number masked to 0 to 95 ticks.
constexpr int16_t kBlinkMask = 0x5F;

constexpr int16_t kFont = 0;
constexpr int16_t kRowHeight = 10;
constexpr int16_t kStatsRow = 143;
constexpr int16_t kExitRow = 144;
constexpr int16_t kPageRow = 120;
constexpr int16_t kPageOfRow = 165;
constexpr int16_t kPressedColour = 14;
constexpr int16_t kHoverColour = 28;
constexpr int16_t kSelectedColour = 9;
constexpr int16_t kRowColour = 24;
constexpr int16_t kLineColour = 9;
constexpr int16_t kPressedLineColour = 1;
constexpr int16_t kFooterLeft = 84;
constexpr int16_t kFooterTop = 100;
// Control bytes inside answer texts: alternate and normal text mode, an expression code followed
// by its byte, and two condition codes, each followed by a number byte.
constexpr char kAlternate = '\2';
constexpr char kNormal = '\1';
constexpr char kExpressionCode = '\3';
constexpr char kConditionA = '\4';
constexpr char kConditionB = '\5';

// Shared by every callback of the screen. PrepareTalk resets it, and RunTalkingHead resets it
// again after the loop.
TalkState state;
FlightStatistics statistics;

XRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) { return ScreenRect(left, top, right, bottom); }

bool IsDebrief() { return GetTalkKind(state.kind).voiceKind == 'd'; }

int16_t SelectedEntry() {
    if (state.selected < 0 || state.selected >= state.count) return -1;
    return state.entries[state.selected];
}

// The answer text of entry k of the kind.
void AnswerText(int16_t k, char* buffer, size_t size) {
    // Each kind has five answer texts: kind 2, entry 3 reads text 13.
    GetTalkAnswerText(static_cast<int16_t>(5 * state.kind + k), buffer, size);
}

// The start of line n after the question (0 the first answer line), and
// its length; false past the last.
bool AnswerLineAt(const char* text, int16_t n, const char** start, size_t* length) {
    const char* p = std::strchr(text, '\n');
    if (p == nullptr) return false;
    ++p;
    for (int16_t i = 0; i < n; ++i) {
        p = std::strchr(p, '\n');
        if (p == nullptr) return false;
        ++p;
    }
    const char* end = std::strchr(p, '\n');
    // A text that ends with a line break has no empty line after it.
    if (*p == '\0') return false;
    *start = p;
    *length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    return true;
}

// Pages turn by themselves only while speech is on.
bool SpeechPagesTurn() { return CurrentFrontOptions.speechOn != 0; }

void RedrawBoth() {
    if (state.box != nullptr) XInpAttrSetRedraw(state.box);
    if (state.list != nullptr) XInpAttrSetRedraw(state.list);
}

// The box draws nothing without a page, and the background is not drawn
// every frame: drawn once more, it covers the box's last page.
void CloseAnswer() {
    state.selected = -1;
    state.page = -1;
    state.pageTimer = kTalkNever;
    if (state.background != nullptr) XActorSetChanged(state.background);
}

void NextPage() {
    ++state.page;
    // Stepping past the last page closes the answer instead of wrapping.
    if (state.page >= state.pageCount) CloseAnswer();
}

// The button events of a step: the left's, or the right's while the left
// is idle; whether that is the right one.
int16_t ButtonState(int16_t first, int16_t second, bool* right) {
    *right = first == XIN_EVENT_NONE && second != XIN_EVENT_NONE;
    return *right ? second : first;
}

}  // namespace

int16_t TalkKindOf(ScreenId id) {
    for (int16_t k = 0; k < kTalkKinds; ++k)
        if (kKinds[k].id == id) return k;
    return -1;
}

// An unknown kind falls back to the first row, so TalkKindOf's -1 needs no check here.
const TalkKind& GetTalkKind(int16_t kind) { return kKinds[kind >= 0 && kind < kTalkKinds ? kind : 0]; }

const TalkState& GetTalkState() { return state; }
TalkState& TalkStateForTest() { return state; }
const FlightStatistics& GetTalkStatistics() { return statistics; }

int16_t TalkCondition(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    // Only the first line, the title, is searched, and the first condition code found decides.
    for (const char* p = text; *p != '\0' && *p != '\n'; ++p) {
        // A code as the very last character has no number byte and is skipped.
        if ((*p == kConditionA || *p == kConditionB) && p[1] != '\0') {
            const int16_t n = static_cast<uint8_t>(p[1]);
            // Code A with byte 1 gives 2 and with byte 2 gives 3; code B with byte 1 gives 4 and
            // with byte 2 gives 5. Code A with byte 0 gives 1, always shown. Any other result is
            // refused by TalkConditionHolds.
            return static_cast<int16_t>(*p == kConditionA ? n + 1 : n + 3);
        }
    }
    // With no code the question is always shown; an empty or null text gave 0 and is never shown.
    return 1;
}

bool TalkConditionHolds(int16_t condition) {
    switch (condition) {
        case 1: return true;
        // Conditions 2 and 3 need goal level 0 or 1 in state 1; conditions 4 and 5 need that level
        // in any other state.
        case 2: return GoalLevelStates[0] == 1;
        case 3: return GoalLevelStates[1] == 1;
        case 4: return GoalLevelStates[0] != 1;
        case 5: return GoalLevelStates[1] != 1;
        default: return false;
    }
}

void BuildTalkQuestions() {
    state.count = 0;
    state.hovered = state.selected = -1;
    state.page = -1;
    state.pageCount = 0;
    char text[kTalkAnswerBytes];
    for (int16_t k = 0; k < 5; ++k) {
        AnswerText(k, text, sizeof text);
        // entries holds the entry numbers of the shown questions, so each row maps to its answer
        // text.
        if (TalkConditionHolds(TalkCondition(text))) state.entries[state.count++] = k;
    }
    if (IsDebrief()) {
        // When all five are shown, the fifth gives way, so the statistics row keeps the list at
        // five rows plus exit.
        if (state.count == 5) --state.count;
        state.entries[state.count++] = kTalkStatsEntry;
        // A debrief opens on the statistics, which are both selected and hovered, at page 0.
        state.hovered = state.selected = static_cast<int16_t>(state.count - 1);
        state.page = 0;
        state.pageCount = statistics.pageCount;
    }
    // The exit row sits just past the counted rows; count does not include it.
    state.entries[state.count] = kTalkExitEntry;
    // There is no automatic page turning while the statistics are shown.
    state.pageTimer = SpeechPagesTurn() && !(IsDebrief() && SelectedEntry() == kTalkStatsEntry) ? kTalkPageFrames
                                                                                               : kTalkNever;
}

void TalkQuestionText(int16_t row, char* buffer, size_t size) {
    if (size == 0) return;
    buffer[0] = '\0';
    if (row < 0 || row > state.count) return;
    const int16_t entry = state.entries[row];
    if (entry == kTalkStatsEntry) return CopyGameText(buffer, size, kStatsRow);
    // Row count is the exit row whatever entries holds there.
    if (entry == kTalkExitEntry || row == state.count) return CopyGameText(buffer, size, kExitRow);
    char text[kTalkAnswerBytes];
    AnswerText(entry, text, sizeof text);
    TalkConditionFreeTitle(text, buffer, size);
}

void TalkConditionFreeTitle(const char* text, char* buffer, size_t size) {
    if (size == 0) return;
    size_t out = 0;
    // Stops at the title's end or one byte short of the buffer's end; the result is always
    // terminated.
    for (const char* p = text; *p != '\0' && *p != '\n' && out + 1 < size; ++p) {
        if (*p == kConditionA || *p == kConditionB) {
            // A condition code and its number byte are dropped from the shown title.
            if (p[1] == '\0') break;
            ++p;
            continue;
        }
        buffer[out++] = *p;
    }
    buffer[out] = '\0';
}

int16_t TalkAnswerLineCount() {
    const int16_t entry = SelectedEntry();
    // Returns 0 without a selection, and for entries from kTalkStatsEntry up, which have no answer
    // text.
    if (entry < 0 || entry >= kTalkStatsEntry) return 0;
    char text[kTalkAnswerBytes];
    AnswerText(entry, text, sizeof text);
    return AnswerTextLineCount(text);
}

int16_t AnswerTextLineCount(const char* text) {
    int16_t n = 0;
    const char* start = nullptr;
    size_t length = 0;
    while (AnswerLineAt(text, n, &start, &length)) ++n;
    return n;
}

void TalkPaginate() {
    const int16_t entry = SelectedEntry();
    if (entry < 0) {
        state.page = -1;
        state.pageCount = 0;
    } else if (entry == kTalkStatsEntry) {
        state.pageCount = statistics.pageCount;
        state.page = 0;
    } else {
        const int16_t lines = TalkAnswerLineCount();
        // The page count rounds up: one line more than two full pages needs three pages. No lines
        // gives no pages and page -1, which the box draws as nothing.
        state.pageCount = static_cast<int16_t>((lines + kTalkLinesPerPage - 1) / kTalkLinesPerPage);
        state.page = lines > 0 ? int16_t{0} : int16_t{-1};
    }
}

bool TalkAnswerLine(int16_t n, char* buffer, size_t size) {
    if (size == 0) return false;
    buffer[0] = '\0';
    const int16_t entry = SelectedEntry();
    if (entry == kTalkStatsEntry) {
        // n counts lines across all pages, so line n is on page n / kTalkLinesPerPage at position
        // n % kTalkLinesPerPage.
        const int16_t page = static_cast<int16_t>(n / kTalkLinesPerPage);
        const int16_t line = static_cast<int16_t>(n % kTalkLinesPerPage);
        if (page < 0 || page >= statistics.pageCount) return false;
        const StatsPage& p = statistics.pages[page];
        // The face takes the statistics page's expression even when the line lies past the page's
        // end.
        SetTalkExpression(p.expression);
        if (line >= p.count) return false;
        std::strncpy(buffer, p.lines[line].text, size - 1);
        buffer[size - 1] = '\0';
        return p.lines[line].centred != 0;
    }
    // Reset first, so a selection without text, or no selection, shows expression 0.
    SetTalkExpression(0);
    if (entry < 0) return false;
    char text[kTalkAnswerBytes];
    AnswerText(entry, text, sizeof text);
    int16_t expression = 0;
    AnswerTextLine(text, n, buffer, size, &expression);
    SetTalkExpression(expression);
    // Answer lines are never centred.
    return false;
}

bool AnswerTextLine(const char* text, int16_t n, char* buffer, size_t size, int16_t* expression) {
    if (size == 0) return false;
    buffer[0] = '\0';
    *expression = 0;
    bool alternate = false;
    const char* start = nullptr;
    size_t length = 0;
    // Every line up to n is walked, so the alternate mode and the expression set on earlier lines
    // carry into line n.
    for (int16_t i = 0; i <= n; ++i) {
        if (!AnswerLineAt(text, i, &start, &length)) {
            buffer[0] = '\0';
            return false;
        }
        const bool last = i == n;
        // A line that starts inside alternate mode gets a leading alternate code, so drawing it
        // resumes that mode.
        if (last && alternate && size > 1) {
            buffer[0] = kAlternate;
            buffer[1] = '\0';
        }
        size_t out = last ? std::strlen(buffer) : 0;
        for (size_t j = 0; j < length; ++j) {
            const char c = start[j];
            if (c == kExpressionCode) {
                if (j + 1 < length) *expression = static_cast<int16_t>(static_cast<uint8_t>(start[++j]) - 1);
                continue;
            }
            // Mode codes are copied into the line as well as tracked.
            if (c == kAlternate) alternate = true;
            if (c == kNormal) alternate = false;
            // Characters beyond the buffer's room are dropped, and the line stays terminated.
            if (last && out + 1 < size) buffer[out++] = c;
        }
        if (last) buffer[out] = '\0';
    }
    return true;
}

void SetTalkExpression(int16_t expression) {
    // Out-of-range values, such as the -1 from an expression byte 0, show expression 0.
    state.expression = expression >= 0 && expression < kExpressions ? expression : int16_t{0};
}

void SetTalkVoice() {
    const TalkKind& kind = GetTalkKind(state.kind);
    const int16_t tour = GetCurrentTour();
    const int16_t done = CurrentPilotRecord.tourMissions[tour];
    CdVoice.battleCode = static_cast<int16_t>(tour + 1);
    // Voice numbers are 1-based; the mission is the next one after those done.
    CdVoice.missionNumber = static_cast<int16_t>(done + 1);
    CdVoice.voiceKindLetter = static_cast<uint8_t>(kind.voiceKind);
    CdVoice.speakerLetter = static_cast<uint8_t>(kind.speaker);
    if (kind.voiceKind == 'd') {
        const bool won = IsMissionWon();
        // A won debrief speaks of the mission just counted among those done.
        if (won) CdVoice.missionNumber = done;
        // The 'h' voice is used for the officer after a lost mission, and for the other speaker
        // whenever goal level 1 is not in state 1.
        if (kind.officer ? !won : GoalLevelStates[1] != 1) CdVoice.voiceKindLetter = 'h';
    }
}

void PrepareTalk(ScreenId id) {
    const int16_t kind = TalkKindOf(id);
    // A full reset: the selection, pages, actors and nodes of any earlier run are gone before the
    // kind is set. An unknown id gets kind 0.
    state = TalkState{};
    state.kind = kind >= 0 ? kind : int16_t{0};
    LoadBriefingForTalk();
    // Only a debrief has statistics; a briefing keeps 0 pages.
    statistics.pageCount = 0;
    if (IsDebrief()) {
        char title[kStatsLineBytes];
        GetPlayerCraftName(title, sizeof title);
        const int16_t tour = GetCurrentTour();
        const int32_t done = CurrentPilotRecord.tourMissions[tour];
        // The mission number follows the voice's rule: done when won, done + 1 otherwise.
        const StatsHeading heading{title, 148, tour + 1, IsMissionWon() ? done : done + 1, 0};
        BuildFlightStatistics(statistics, heading);
    }
    BuildTalkQuestions();
    SetTalkExpression(0);
    SetTalkVoice();
}

ScreenId RunTalkingHead(ShellRecord* shell) {
    const ScreenId id = GetCurrentScreen();
    const TalkKind& kind = GetTalkKind(TalkKindOf(id));
    XResFile* file = OpenScreenResourceFile("talk.pqd");
    const XRect whole = Rect(0, 0, 320, 200);
    XFilm* film = XFilmLoadEx(kind.film, &whole, 0, 0, 0, nullptr);
    if (film == nullptr) ScreenResourceMissing("talk.pqd", "FILM", kind.film);
    XFilmSetPalette(film, shell != nullptr ? shell->palette : nullptr);

    PrepareTalk(id);
    XActor* background = XActorFind(XACTOR_TAG_DELT, kind.background);
    if (background == nullptr) ScreenResourceMissing("talk.pqd", "DELT", kind.background);
    // The background is not redrawn every frame, so CloseAnswer can make it cover the box by
    // marking it changed once.
    XActorClearAlwaysRedraw(background);
    state.background = background;
    if (kind.officer) {
        state.eyes = XActorFind(XACTOR_TAG_ANIM, "eyes");
        if (state.eyes == nullptr) ScreenResourceMissing("talk.pqd", "ANIM", "eyes");
        state.mouth = XActorFind(XACTOR_TAG_ANIM, "mouth");
        if (state.mouth == nullptr) ScreenResourceMissing("talk.pqd", "ANIM", "mouth");
        // For the officer, the eyes actor is the ticked face. user 0 tells TalkFaceTick it is the
        // officer; 1 marks the whole-face actor.
        state.face = state.eyes;
        state.face->user = 0;
    } else {
        state.face = XActorFind(XACTOR_TAG_ANIM, "ssface");
        if (state.face == nullptr) ScreenResourceMissing("talk.pqd", "ANIM", "ssface");
        state.face->user = 1;
    }
    XActorSetTickFunc(state.face, TalkFaceTick);

    XInputNode* root = XInputCreateNode(nullptr, &whole, 0, 0);
    const XRect boxRect = Rect(122, 6, 318, 116);
    const XRect listRect = Rect(122, 135, 318, 195);
    state.box = XInputCreateNode(root, &boxRect, 0, 0);
    state.list = XInputCreateNode(root, &listRect, 0, 0);
    // Both nodes are redrawn every frame and follow the pointer while it hovers.
    for (XInputNode* node : {state.box, state.list}) {
        node->id = 0;
        node->mode = XIN_MODE_HOVER;
        XInpAttrSetAlwaysRedraw(node);
    }
    XInpAttrSetInputFunc(state.box, TalkAnswerInput);
    XInpAttrSetTickFunc(state.box, TalkAnswerTick);
    XInpAttrSetDrawFunc(state.box, TalkAnswerDraw);
    XInpAttrSetInputFunc(state.list, TalkQuestionInput);
    XInpAttrSetTickFunc(state.list, TalkQuestionTick);
    XInpAttrSetDrawFunc(state.list, TalkQuestionDraw);

    // The list as wide as its widest row, as high as its rows.
    XFontSelect(kFont);
    int16_t widest = 0;
    for (int16_t row = 0; row <= state.count; ++row) {
        char text[kTalkAnswerBytes];
        TalkQuestionText(row, text, sizeof text);
        const int16_t w = static_cast<int16_t>(XFontStringWidth(text));
        if (w > widest) widest = w;
    }
    // The right edge is fixed at 318 and the bottom at 198. With widest 100 and three question
    // rows plus exit, the list spans 212, 155 to 318, 198.
    const XRect fitted = Rect(static_cast<int16_t>(318 - (widest + 6)),
                              static_cast<int16_t>(198 - (kRowHeight * (state.count + 1) + 3)), 318, 198);
    XInpAttrSetRect(state.list, &fitted);

    // The pointer is put on a row. In a briefing, 192 - 10 × count lies 7 pixels below the fitted
    // list's top, in row 0, the first question. In a debrief, 182 lands in row count - 1, the
    // selected statistics row.
    if (IsDebrief()) XIoSetPointer(260, 182);
    else XIoSetPointer(260, static_cast<int16_t>(192 - kRowHeight * state.count));

    // The hook is set before the voice opens, and teardown runs in reverse order. The state is
    // cleared only after the loop, since every callback reads it.
    BeginHookedScreen(BriefingFrameHook);
    OpenCdVoice();
    RunScreenLoop();
    CloseCdVoice();
    EndHookedScreen();
    FreeBriefingTexts();
    XResCloseFile(file);
    state = TalkState{};
    // The result code set by the list's tick, or by a quit, names the next screen.
    return XLibGetResult();
}

int16_t TalkQuestionInput(XInputNode* node, const XRect*, const XRect*, uint16_t key, int16_t first, int16_t second,
                          int16_t x, int16_t y) {
    // Keys are not handled by the list.
    if (key != 0) return 0;
    bool right = false;
    const int16_t button = ButtonState(first, second, &right);
    if (button != XIN_EVENT_RELEASE) {
        const int16_t row =
            x >= 0 && y >= 0 && y < kRowHeight * (state.count + 1) ? static_cast<int16_t>(y / kRowHeight) : int16_t{-1};
        if (row != state.hovered) {
            state.hovered = row;
            RedrawBoth();
        }
        // actionFlag draws the hovered row in the pressed colour while a button is down.
        if (button == XIN_EVENT_PRESS || button == XIN_EVENT_HELD) node->actionFlag = 1;
    } else {
        if (state.hovered >= 0) {
            // Releasing on the question already selected pages its answer as a click in the box
            // would, backwards with the right button through the box's user flag A. Releasing on
            // another row activates the list, and its tick selects that row.
            if (state.hovered == state.selected) {
                if (right) XInpAttrSetUserFlagA(state.box);
                else XInpAttrClearUserFlagA(state.box);
                XInpAttrSetActivated(state.box);
            } else {
                XInpAttrSetActivated(node);
            }
        }
        RedrawBoth();
        node->actionFlag = 0;
    }
    // Marks that input reached the list this frame; the tick clears the hover when none did.
    node->actionCode = 1;
    return 1;
}

int16_t TalkQuestionTick(XInputNode* node, int32_t frame) {
    if (frame == 0) {
        // Built from the palette that is current on the first frame.
        BuildShadeTable();
        XInpAttrShow(node);
        XInpAttrSetRedraw(node);
    }
    if (XInpAttrTakeActivated(node) != 0 && state.hovered >= 0) {
        // The exit row ends the screen by setting the result to the briefing or debriefing screen
        // id.
        if (state.hovered >= state.count) {
            XLibSetResult(IsDebrief() ? kDebriefScreen : kBriefingScreen);
        } else {
            state.selected = state.hovered;
            // Voice lines are numbered from 1 by row.
            CdVoice.lineNumber = static_cast<int16_t>(state.selected + 1);
            PlayCdVoiceLine();
            // The timer counts from this frame, so the first page gets a full kTalkPageFrames.
            if (!SpeechPagesTurn() || (IsDebrief() && SelectedEntry() == kTalkStatsEntry)) state.pageTimer = kTalkNever;
            else state.pageTimer = frame + kTalkPageFrames;
            TalkPaginate();
            RedrawBoth();
        }
    }
    // No input this frame means the pointer has left the list.
    if (node->actionCode == 0 && state.hovered >= 0) {
        state.hovered = -1;
        RedrawBoth();
    }
    node->actionCode = 0;
    return 1;
}

int16_t TalkQuestionDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    // The panel is shaded under the text on every redraw.
    ShadePanel(rect);
    // The font's shadow setting is saved here and restored after drawing.
    const int16_t shadow = XFontGetShadow(kFont);
    XFontShadowOn(kFont);
    for (int16_t row = 0; row <= state.count; ++row) {
        char text[kTalkAnswerBytes];
        TalkQuestionText(row, text, sizeof text);
        int16_t colour = kRowColour;
        // Hover wins over selection, and a pressed hover shows kPressedColour.
        if (row == state.hovered) colour = node->actionFlag != 0 ? kPressedColour : kHoverColour;
        else if (row == state.selected) colour = kSelectedColour;
        XFontDrawAt(text, static_cast<int16_t>(rect->left + 3), static_cast<int16_t>(rect->top + 2 + kRowHeight * row),
                    kFont, colour);
    }
    if (shadow == 0) XFontShadowOff(kFont);
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    return 1;
}

int16_t TalkAnswerInput(XInputNode* node, const XRect*, const XRect*, uint16_t key, int16_t first, int16_t second,
                        int16_t, int16_t) {
    if (key != 0) return 0;
    // With no answer shown, clicks in the box change nothing but still count as handled.
    if (state.selected < 0) return 1;
    bool right = false;
    const int16_t button = ButtonState(first, second, &right);
    if (button == XIN_EVENT_PRESS) {
        node->actionFlag = 1;
        RedrawBoth();
    } else if (button == XIN_EVENT_RELEASE) {
        node->actionFlag = 0;
        // User flag A records the right button for the tick, which then goes back one page.
        if (right) XInpAttrSetUserFlagA(node);
        else XInpAttrClearUserFlagA(node);
        XInpAttrSetActivated(node);
        RedrawBoth();
    }
    return 1;
}

int16_t TalkAnswerTick(XInputNode* node, int32_t frame) {
    // Each time the frame passes the timer, the timer moves on by one interval. Pages therefore
    // turn every kTalkPageFrames frames until NextPage closes the answer.
    if (state.pageTimer != kTalkNever && frame > state.pageTimer) {
        state.pageTimer += kTalkPageFrames;
        NextPage();
        RedrawBoth();
    }
    if (XInpAttrTakeActivated(node) != 0 && state.selected >= 0) {
        if (XInpAttrGetUserFlagA(node) != 0) {
            // Going back stops at page 0 and ends automatic turning.
            if (state.page > 0) --state.page;
            state.pageTimer = kTalkNever;
        } else {
            // A manual step forward also delays the next automatic turn by one interval.
            if (state.pageTimer != kTalkNever) state.pageTimer += kTalkPageFrames;
            NextPage();
        }
        XInpAttrClearUserFlagA(node);
        RedrawBoth();
    }
    return 1;
}

int16_t TalkAnswerDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    // With no page there is no box, and the background redrawn by CloseAnswer stays visible.
    if (redraw == 0 || state.page < 0) return 1;
    ShadePanel(rect);
    const int16_t shadow = XFontGetShadow(kFont);
    XFontShadowOn(kFont);
    const int16_t colour = node->actionFlag != 0 ? kPressedLineColour : kLineColour;
    for (int16_t j = 0; j < kTalkLinesPerPage; ++j) {
        char line[kTalkAnswerBytes];
        const int16_t y = static_cast<int16_t>(rect->top + kRowHeight * j);
        // Line numbers run on across pages: page 2's first line is 2 × kTalkLinesPerPage.
        const bool centred = TalkAnswerLine(static_cast<int16_t>(state.page * kTalkLinesPerPage + j), line, sizeof line);
        if (line[0] == '\0') continue;
        if (centred) {
            // A centred line is drawn within a band one row high that spans the box.
            const XRect band = Rect(rect->left, y, rect->right, static_cast<int16_t>(y + kRowHeight));
            XFontDrawInRect(line, &band, kFont, colour);
        } else {
            XFontDrawAt(line, rect->left, y, kFont, colour);
        }
    }
    char footer[128];
    char pages[64];
    CopyGameText(footer, sizeof footer, kPageRow);
    // Each strncat is given the room left in footer, so the footer is cut at 127 characters.
    std::strncat(footer, " ", sizeof footer - std::strlen(footer) - 1);
    // Pages are shown 1-based: page 0 of 3 reads as 1 and 3.
    FormatGameText(pages, sizeof pages, kPageOfRow, {XFmtInt(state.page + 1), XFmtInt(state.pageCount)});
    std::strncat(footer, pages, sizeof footer - std::strlen(footer) - 1);
    // The footer is placed relative to the box's right edge and top.
    XFontDrawAt(footer, static_cast<int16_t>(rect->right - kFooterLeft), static_cast<int16_t>(rect->top + kFooterTop),
                kFont, colour);
    if (shadow == 0) XFontShadowOff(kFont);
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    return 1;
}

void TalkFaceTick(XActor* actor, int32_t frame) {
    if (XActorIsVisible(actor) == 0) return;
    // user tells the two face actors apart, as RunTalkingHead set it.
    const bool officer = actor->user == 0;
    const int16_t e = state.expression;
    const int16_t reset = officer ? -2 : -3;
    int16_t counter = actor->userA;
    int16_t cel = 0;
    // A positive counter counts the open ticks down. Frame 0 always takes the blink branch.
    if (frame != 0 && counter > 0) {
        --counter;
        cel = officer ? kEyesOpen[e] : kFaceOpen[e];
    } else {
        // During a blink the counter counts down to the reset value, and then a new random open
        // interval of 0 to 95 ticks starts. The blink lasts three ticks for the officer (0, -1,
        // -2) and four for the other face.
        counter = counter == reset ? static_cast<int16_t>(FrontRandom() & kBlinkMask) : static_cast<int16_t>(counter - 1);
        cel = officer ? kEyesBlink[e] : kFaceBlink[e];
    }
    actor->userA = counter;
    XActorSetFrame(actor, cel, 0);
    // The mouth is only ever set to its rest cel for the current expression.
    if (officer && state.mouth != nullptr) XActorSetFrame(state.mouth, kMouthRest[e], 0);
}

void ResetTalkState() {
    state = TalkState{};
    statistics.pageCount = 0;
}
