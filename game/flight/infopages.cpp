/*
 * Runs the in-flight information pages and records or replays what they changed. RunInfoPages
 * mutes and pauses the sound, then loops: it draws a page's backdrop, runs the page, and turns to
 * the previous or next page by the page's result until a page leaves; it then restores the cockpit
 * and the sound. The wingman command menu turns keys and released buttons into a result and may
 * leave a command key in FlightKey. During film playback, the pages are replaced by page events:
 * targets, the key, the result, repair priorities and options, packed into up to five fixed-size
 * records. Those records are decoded, checked with PageEventValid and only then written to the
 * shared globals.
 */
#include "game/flight/infopages.h"

#include <algorithm>
#include <cstring>

#include "game/flight/cockpit.h"
#include "game/flight/controls.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightinput.h"
#include "game/flight/goalpages.h"
#include "game/flight/messages.h"
#include "game/flight/msglog.h"
#include "game/flight/options.h"
#include "game/flight/strings.h"
#include "game/flight/tacmap.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/model.h"
#include "game/render/shape.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sound/kalix.h"
#include "lib/platform/lebytes.h"
#include "pc/pc.h"

namespace {

// Index of the last page; paging wraps around at it.
constexpr int16_t kLastPage = kPageCount - 1;
// The cockpit view shown on return when an external view is following the target.
constexpr uint16_t kTargetCameraView = 20;

// ------------------------------------------------------------------ showing a page

bool Training() { return TrainingFlight != 0; }

// Page code draws in this full-screen text window, and ClearScreen clears through it.
void WholeScreenWindow() { SetTextWindow(0, 0, AsInt16(FlightScreen.width), AsInt16(FlightScreen.height)); }

// The whole screen in colour 0, so that nothing of the page before (the
// map's legend, the message line) shows through a backdrop or the cockpit.
void ClearScreen() {
    WholeScreenWindow();
    SetTextBackColor(0);
    ActiveVideoDriver.clearWindow();
}

// The backdrop of page p: its bank's colours in entries 0..63 and its
// picture over the cleared screen.
void ShowBackdrop(int16_t page) {
    ClearScreen();
    // The backdrop is only shown when a cockpit is loaded and the view index is in range;
    // otherwise the screen is just left cleared.
    const uint16_t v = static_cast<uint16_t>(kPageBackdropView + page);
    if (PlayerCockpitLoaded != 0 && v < kCockpitViews) {
        const uint16_t s = CockpitKindSource(PlayerCockpit.views[v].kind, v);
        if (s < kCockpitViews) {
            const CockpitViewBankRecord bank = ViewBankForShowing(s);
            if (bank.palette != nullptr) ActiveVideoDriver.setPaletteRange(bank.palette, 0, 64);
            if (bank.picture != nullptr)
                ActiveVideoDriver.drawRle(bank.picture, bank.pictureBytes, 0, 0, kPanelTransparent, 0);
        }
    }
    // Runs even when no backdrop was drawn.
    RefreshPalette();
}

// The map page; a target picked on the map is selected as any other is,
// so that it is announced.
int16_t RunMapPage() {
    // A target picked on the map is put back to the old one first, so that SelectTarget sees the
    // change from `before`. For example, with target 5 and 9 picked, CurrentTarget returns to 5
    // and then SelectTarget(9) runs.
    const uint16_t before = CurrentTarget;
    const int16_t result = RunTacticalMap();
    if (CurrentTarget != before) {
        const uint16_t picked = CurrentTarget;
        CurrentTarget = before;
        SelectTarget(picked);
    }
    return result;
}

int16_t RunPage(int16_t page, uint8_t backward) {
    // In training, any page before the list page leaves at once.
    if (Training() && page < kListPage) return kPageLeave;
    switch (page) {
        case kGoalsPage: return DrawGoalsPage();
        case kMapPage: return RunMapPage();
        case kLogPage: return RunMessageLog();
        case kDamagePage: return RunDamageControl();
        case kCommandPage: return RunOrderMenu();
        case kListPage: return RunListPage(backward);
        // Any page index not listed above, including the last page, runs the options screen.
        default: return RunOptionsScreen(0);
    }
}

// The cockpit as it was: the view that was shown, drawn afresh with its
// instruments, and the message line.
void RestoreCockpit(uint8_t viewBefore) {
    BlackOutPalette();
    SelectFlightFont(2);
    ClearScreen();
    // The view to restore: for an external view, the target camera when it follows a target, else
    // no panel; for the player's own craft, the view from before the pages; for anything else, no
    // panel.
    uint16_t view = kNoPanelView;
    if (FlightView.externalView != 0) {
        view = FlightView.targetView != 0 ? kTargetCameraView : kNoPanelView;
    } else if (FlightView.viewObjectId == PlayerRefs.slotIndex) {
        view = viewBefore;
    }
    // Marks no view as shown or current, so the selection below starts from none.
    CockpitView.shown = kNoSourceView;
    CockpitView.current = 255;
    // Tries the chosen view, then view 0, and only when both fail shows the view without a panel.
    if (SelectCockpitView(view) == 0 && SelectCockpitView(0) == 0) {
        CockpitView.current = static_cast<uint8_t>(kNoPanelView);
        ShowViewWithoutPanel();
    }
    InitMessageArea();
    RestoreMessageLine();
    ViewRedrawFlag = 1;
}

// ------------------------------------------------------------------ page events

uint16_t Word(const std::array<uint8_t, kPageEventRecordBytes>& r, int at) {
    return LeU16(r.data() + at);
}

void PutWord(std::array<uint8_t, kPageEventRecordBytes>& r, int at, uint32_t value) {
    r[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
    r[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(value >> 8);
}

// Nibble k of a word, k 0 being the lowest; for example, Nibble(0x1234, 1) is 3.
uint8_t Nibble(uint16_t word, int k) { return static_cast<uint8_t>(word >> (4 * k) & 0xF); }

// Packs four nibbles lowest first; for example, Nibbles(1, 0, 2, 4) is 0x4201.
uint32_t Nibbles(uint32_t n0, uint32_t n1, uint32_t n2, uint32_t n3) {
    return (n0 & 0xF) | (n1 & 0xF) << 4 | (n2 & 0xF) << 8 | (n3 & 0xF) << 12;
}

// The fine detail mode as an unsigned word (-1).
constexpr uint16_t kFineDetailMode = 0xFFFF;
constexpr uint8_t kMostVolume = 16;

// An on/off option holds only 0 or 1.
bool Switch(uint8_t v) { return v <= 1; }

}  // namespace

// ------------------------------------------------------------------ paging

PageTurn TurnInfoPage(int16_t page, int16_t result, bool training) {
    // A leave result reports the page itself. Previous from page 0 wraps to the last page, and in
    // training it also skips the command page. Next past the last page wraps to the list page in
    // training, else to the goals page. Any other result leaves with no command.
    PageTurn turn;
    if (result == kPageLeave) {
        turn.leave = true;
        turn.returned = page;
        return turn;
    }
    if (result == kPagePrevious) {
        int16_t p = static_cast<int16_t>(page - 1);
        if (p < 0) p = kLastPage;
        if (training && p == kCommandPage) p = kLastPage;
        turn.page = p;
        turn.backward = 1;
        return turn;
    }
    if (result == kPageNext) {
        int16_t p = static_cast<int16_t>(page + 1);
        if (p > kLastPage) p = training ? kListPage : kGoalsPage;
        turn.page = p;
        return turn;
    }
    turn.leave = true;
    turn.returned = kPagesLeftWithoutCommand;
    return turn;
}

int16_t RunInfoPages(int16_t page) {
    // A page out of range, or a page before the list page in training, leaves without running
    // anything.
    if (page < 0 || page > kLastPage || (Training() && page < kListPage)) {
        ResetVesaBanks();
        return kPagesLeftWithoutCommand;
    }
    if (FilmPlayback != 0) return PlayBackInfoPages();

    // The volume is saved and zeroed and the sound paused; every return path below restores both.
    const int32_t volume = static_cast<int32_t>(KxGetMasterVolume());
    KxSetMasterVolume(0);
    KxPause();
    // Saved before the backdrops replace the screen, so that RestoreCockpit can bring this view
    // back.
    const uint8_t viewBefore = CockpitView.current;
    uint8_t backward = 0;
    int16_t returned = kPagesLeftWithoutCommand;
    for (;;) {
        ShowBackdrop(page);
        const int16_t result = RunPage(page, backward);
        // The cockpit is not restored here, and the page's own index is returned rather than the
        // page's result.
        if (MissionOver != 0) {
            // The pages that close a mission: one page, and the flight ends.
            SelectFlightFont(2);
            KxSetMasterVolume(volume);
            KxResume();
            ResetVesaBanks();
            return page;
        }
        const PageTurn turn = TurnInfoPage(page, result, Training());
        if (turn.leave) {
            returned = turn.returned;
            break;
        }
        page = turn.page;
        backward = turn.backward;
    }
    RestoreCockpit(viewBefore);
    KxSetMasterVolume(volume);
    KxResume();
    ResetVesaBanks();
    return returned;
}

// ------------------------------------------------------------------ the wingman command menu

uint16_t CommandMenuKey(const char* text, int position) {
    // Returns the character at 1-based `position` of the entry text, or 0 when the text ends
    // before it. For example, position 8 in "ABC" finds the terminator at index 3 and gives 0.
    if (text == nullptr || position < 1) return 0;
    for (int i = 0; i < position; ++i)
        if (text[i] == 0) return 0;
    return static_cast<uint8_t>(text[position - 1]);
}

CommandMenuStep CommandMenuInput(int16_t selection, uint16_t key, uint16_t releasedButton) {
    CommandMenuStep step;
    step.selection = selection;
    const int16_t last = kCommandMenuEntries - 1;
    // Keys are checked before buttons; a released button only counts when the key matched nothing.
    switch (key) {
        case kFlightKeyLeft: step.result = kPagePrevious; return step;
        case kFlightKeyRight: step.result = kPageNext; return step;
        case kFlightKeyUp:
        // Up and down wrap: up from entry 0 selects the last entry, and down from the last entry
        // selects entry 0.
        case '8': step.selection = selection == 0 ? last : static_cast<int16_t>(selection - 1); return step;
        case kFlightKeyDown:
        case '2': step.selection = selection == last ? 0 : static_cast<int16_t>(selection + 1); return step;
        case kFlightKeyEnter:
        case ' ':
            step.result = kPageLeave;
            // takeKey is the 1-based position in the selected entry's text of the character that
            // becomes the command key.
            step.takeKey = 8;
            return step;
        case 'A': case 'B': case 'C': case 'E': case 'G':
        case 'H': case 'I': case 'R': case 'S': case 'W':
            step.result = kPageLeave;  // the key itself is the command
            return step;
        case kFlightKeyEsc:
        case 'Q':
        case 'Z':
        case 'q':
        case 'w':
        case kFlightKeyF1: step.result = kPageCancel; return step;
        default: break;
    }
    // Button 1 steps the selection down, with wrap; button 2 picks the entry, taking its 7th
    // character.
    if (releasedButton == 1) step.selection = selection == last ? 0 : static_cast<int16_t>(selection + 1);
    if (releasedButton == 2) {
        step.result = kPageLeave;
        step.takeKey = 7;
    }
    return step;
}

namespace {

constexpr uint8_t kMenuBackground = 68;
constexpr uint8_t kMenuSelected = 70;
constexpr uint8_t kMenuText = 82;

// Menu entries come from consecutive strings-file slots starting at kCommandMenuSlot.
const char* MenuText(int16_t entry) { return StringsFileText(static_cast<uint16_t>(kCommandMenuSlot + entry)); }

void DrawMenuEntry(int16_t entry, bool selected, int16_t top, int16_t pitch) {
    SetTextBackColor(selected ? kMenuSelected : kMenuBackground);
    // Entry rows are `pitch` apart from `top`.
    SetTextPos(1, AsInt16(top + entry * pitch));
    DrawFlightText(MenuText(entry));
    ActiveVideoDriver.glyph('\n');
}

}  // namespace

int16_t RunOrderMenu() {
    SetTextWrap(0);
    SetTextClearToEol(1);
    SelectFlightFont(1);
    WholeScreenWindow();
    SetTextBackColor(kMenuBackground);
    SetTextColor(kMenuText);
    // The top margin depends on the mode, and the remaining height is split evenly between the
    // entries.
    const int16_t top = FlightDisplay.currentMode == kFlightMode640 ? 51 : 21;
    const int16_t pitch = AsInt16((FlightScreen.height - 2 * top) / kCommandMenuEntries);
    int16_t selection = 0;
    for (int16_t e = 0; e < static_cast<int16_t>(kCommandMenuEntries); ++e) DrawMenuEntry(e, e == selection, top, pitch);

    // The previous button state is kept so that PollPageInput can report releases.
    uint16_t previousButtons = ControlButtons;
    for (;;) {
        const uint16_t released = PollPageInput(previousButtons, true);
        const CommandMenuStep step = CommandMenuInput(selection, FlightKey, released);
        if (step.result != kPageStay) {
            // The picked entry's character replaces FlightKey, so the command reaches the flight
            // as a key.
            if (step.takeKey != 0) FlightKey = CommandMenuKey(MenuText(selection), step.takeKey);
            return step.result;
        }
        // With no change, the loop idles and polls again; on a change, only the old row and the
        // new row are redrawn.
        if (step.selection == selection) {
            pc::idle();
            continue;
        }
        DrawMenuEntry(selection, false, top, pitch);
        selection = step.selection;
        DrawMenuEntry(selection, true, top, pitch);
    }
}

// ------------------------------------------------------------------ page events of films

PageEvent CurrentPageEvent(int16_t result) {
    // Snapshot of everything the pages can change, taken for recording into a film.
    PageEvent e;
    e.previousTarget = PreviousTarget;
    e.currentTarget = CurrentTarget;
    e.flightKey = FlightKey;
    e.result = result;
    for (uint16_t i = 0; i < CraftSystemCount; ++i) e.priorities[i] = SystemRepairTable[i].priority;
    e.sparkThreshold = ComponentSparkThreshold;
    e.spaceDust = SpaceDustOption;
    e.backdrop = BackdropOption;
    e.starPointStep = StarPointStep;
    e.optionTwo = static_cast<uint8_t>(OptionTwoWord);
    e.vertexLighting = VertexLightingSwitch;
    e.markings = static_cast<uint8_t>(MarkingsSwitch);
    e.detailMode = DetailMode;
    e.starCount = StarCount;
    e.detailBias = static_cast<uint8_t>(DetailBias);
    e.optionsUsed = OptionsUsedFlag;
    e.unlimitedWarheads = UnlimitedWarheadsOption;
    e.invulnerability = InvulnerabilityOption;
    e.collisionDamage = CollisionDamageOption;
    e.effectsUnmuted = EffectsUnmuted;
    e.effectsVolume = EffectsVolume;
    e.musicUnmuted = MusicUnmuted;
    e.musicVolume = MusicVolume;
    e.voiceVolume = VoiceVolume;
    return e;
}

PageEventRecords EncodePageEvent(const PageEvent& e) {
    // Record 0 holds four words. Records 1 and 2 hold the repair priorities in pairs, even index
    // in the high byte, so the pairs read back as words. Record 3 holds the display options and
    // record 4 the rules and volumes. Unwritten bytes stay zero.
    PageEventRecords r{};
    PutWord(r[0], 0, e.previousTarget);
    PutWord(r[0], 2, e.currentTarget);
    PutWord(r[0], 4, e.flightKey);
    PutWord(r[0], 6, static_cast<uint16_t>(e.result));
    for (uint16_t i = 0; i < CraftSystemCount; i += 2) {
        auto& record = i < 8 ? r[1] : r[2];
        const int at = i < 8 ? i : i - 8;
        record[static_cast<size_t>(at)] = e.priorities[i + 1];
        record[static_cast<size_t>(at) + 1] = e.priorities[i];
    }
    PutWord(r[3], 0, e.sparkThreshold);
    PutWord(r[3], 2, Nibbles(e.spaceDust, e.backdrop, e.starPointStep, e.optionTwo));
    // Detail mode keeps only its low nibble, so the fine mode 0xFFFF is stored as 15.
    PutWord(r[3], 4, e.vertexLighting | (e.markings & 0xFu) << 8 | (e.detailMode & 0xFu) << 12);
    PutWord(r[3], 6, e.starCount | e.detailBias << 8);
    PutWord(r[4], 0, Nibbles(e.optionsUsed, e.unlimitedWarheads, e.invulnerability, e.collisionDamage));
    PutWord(r[4], 2, e.effectsUnmuted | e.effectsVolume << 8);
    PutWord(r[4], 4, e.musicUnmuted | e.musicVolume << 8);
    r[4][6] = e.voiceVolume;
    return r;
}

// Only the first `count` records are read; fields of the records beyond it keep PageEvent's
// defaults.
PageEvent DecodePageEvent(const PageEventRecords& r, int count) {
    PageEvent e;
    if (count >= 1) {
        e.previousTarget = Word(r[0], 0);
        e.currentTarget = Word(r[0], 2);
        e.flightKey = Word(r[0], 4);
        e.result = static_cast<int16_t>(Word(r[0], 6));
    }
    if (count >= 2) {
        for (uint16_t i = 0; i < 8; i += 2) {
            const uint16_t w = Word(r[1], i);
            // The high byte is the even index, matching EncodePageEvent's byte order.
            e.priorities[i] = static_cast<uint8_t>(w >> 8);
            e.priorities[i + 1] = static_cast<uint8_t>(w);
        }
    }
    if (count >= 3) {
        // Record 2 adds priorities 8 and 9 from its first word.
        const uint16_t w = Word(r[2], 0);
        e.priorities[8] = static_cast<uint8_t>(w >> 8);
        e.priorities[9] = static_cast<uint8_t>(w);
    }
    if (count >= 4) {
        e.sparkThreshold = Word(r[3], 0);
        const uint16_t display = Word(r[3], 2);
        e.spaceDust = Nibble(display, 0);
        e.backdrop = Nibble(display, 1);
        e.starPointStep = Nibble(display, 2);
        e.optionTwo = Nibble(display, 3);
        const uint16_t model = Word(r[3], 4);
        e.vertexLighting = static_cast<uint8_t>(model);
        e.markings = Nibble(model, 2);
        // The detail mode's nibble is signed: 15 is the fine mode.
        const uint8_t detail = Nibble(model, 3);
        // For example, nibble 15 becomes 0xFFFF and nibble 1 stays 1.
        e.detailMode = detail >= 8 ? static_cast<uint16_t>(detail | 0xFFF0) : detail;
        // Star count and detail bias are the low and high bytes of the word Encode wrote.
        e.starCount = r[3][6];
        e.detailBias = r[3][7];
    }
    if (count >= 5) {
        const uint16_t rules = Word(r[4], 0);
        e.optionsUsed = Nibble(rules, 0);
        e.unlimitedWarheads = Nibble(rules, 1);
        e.invulnerability = Nibble(rules, 2);
        e.collisionDamage = Nibble(rules, 3);
        e.effectsUnmuted = r[4][2];
        e.effectsVolume = r[4][3];
        e.musicUnmuted = r[4][4];
        e.musicVolume = r[4][5];
        e.voiceVolume = r[4][6];
    }
    return e;
}

bool PageEventValid(const PageEvent& e, int count) {
    // The priorities must be a permutation of the system numbers: each one below the system count
    // and, together, setting every low bit of `seen`. A duplicate leaves one bit clear and fails
    // the check.
    if (count >= 3) {
        uint16_t seen = 0;
        for (uint8_t p : e.priorities) {
            if (p >= CraftSystemCount) return false;
            seen = static_cast<uint16_t>(seen | 1u << p);
        }
        if (seen != (1u << CraftSystemCount) - 1) return false;
    }
    if (count >= 4) {
        const bool detailOk = e.detailMode == 0 || e.detailMode == 1 || e.detailMode == kFineDetailMode;
        if (!Switch(e.spaceDust) || !Switch(e.backdrop) || e.starPointStep < 1 || e.starPointStep > 2 ||
            e.optionTwo < 1 || e.optionTwo > 4 || (e.vertexLighting != 0 && e.vertexLighting != kVertexLightingOn) ||
            !Switch(e.markings) || !detailOk)
            return false;
    }
    if (count >= 5) {
        if (!Switch(e.optionsUsed) || !Switch(e.unlimitedWarheads) || !Switch(e.invulnerability) ||
            !Switch(e.collisionDamage) || e.effectsUnmuted > 2 * kMostVolume || e.effectsVolume > kMostVolume ||
            e.musicUnmuted > kMostVolume || e.musicVolume > kMostVolume || e.voiceVolume > kMostVolume)
            return false;
    }
    return true;
}

void ApplyPageEvent(const PageEvent& e, int count) {
    if (count >= 1) {
        PreviousTarget = e.previousTarget;
        CurrentTarget = e.currentTarget;
        FlightKey = e.flightKey;
    }
    // Priorities are applied only once record 3 is present, since records 2 and 3 together carry
    // them all.
    if (count >= 3)
        for (uint16_t i = 0; i < CraftSystemCount; ++i) SystemRepairTable[i].priority = e.priorities[i];
    if (count >= 4) {
        ComponentSparkThreshold = e.sparkThreshold;
        SpaceDustOption = e.spaceDust;
        BackdropOption = e.backdrop;
        StarPointStep = e.starPointStep;
        OptionTwoWord = e.optionTwo;
        VertexLightingSwitch = e.vertexLighting;
        MarkingsSwitch = e.markings;
        DetailMode = e.detailMode;
        StarCount = e.starCount;
        DetailBias = e.detailBias;
    }
    if (count >= 5) {
        OptionsUsedFlag = e.optionsUsed;
        UnlimitedWarheadsOption = e.unlimitedWarheads;
        InvulnerabilityOption = e.invulnerability;
        CollisionDamageOption = e.collisionDamage;
        EffectsUnmuted = e.effectsUnmuted;
        EffectsVolume = e.effectsVolume;
        MusicUnmuted = e.musicUnmuted;
        MusicVolume = e.musicVolume;
        VoiceVolume = e.voiceVolume;
    }
}

int16_t PlayBackInfoPages() {
    // The records within the film's bounds, each counted as played.
    PageEventRecords records{};
    // Each record copied takes kPageEventRecordBytes, but the film advances by kInputRecordBytes.
    // When a chunk of kInputChunkRecords is used up and records remain, the buffer is refilled
    // from the spool.
    int count = 0;
    while (count < kPageEventRecords && FilmRecord != nullptr && RecordsPlayed < FilmRecordCount) {
        std::memcpy(records[static_cast<size_t>(count)].data(), FilmRecord, kPageEventRecordBytes);
        ++count;
        FilmRecord += kInputRecordBytes;
        ++RecordsPlayed;
        ++RecordsInBuffer;
        if (RecordsPlayed < FilmRecordCount && RecordsInBuffer >= kInputChunkRecords) {
            ReadInputSpool();
            RecordsInBuffer = 0;
            FilmRecord = FilmInputBuffer;
        }
    }
    const PageEvent event = DecodePageEvent(records, count);
    const bool valid = PageEventValid(event, count);
    // An invalid event changes nothing and stops playback; playback also stops when the film has
    // ended.
    if (valid) ApplyPageEvent(event, count);
    if (!valid || RecordsPlayed >= FilmRecordCount || FilmRecord == nullptr) StopPlayback();
    ResetVesaBanks();
    // The recorded result is returned only for a valid event with at least one record; otherwise
    // the pages leave with no command.
    return valid && count >= 1 ? event.result : kPagesLeftWithoutCommand;
}
