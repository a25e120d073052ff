// The mission map and results screen. One screen function serves the
// briefing map of the current tour mission (181: the briefing map player in
// a window with its play controls) and the results forms of the training
// and combat flights (123, 133, 134). Its state record is kept from one
// visit to the next.
//
// Each form has an entry in a table by id: its layout (map or results),
// actors, buttons and the state it returns to. Page sets show the
// mission's page texts (the answer texts, four sets of five); the page
// list holds the texts whose condition holds, and on the combat results
// the flight's statistics first.
#pragma once

#include <cstdint>

#include "game/front/flightstats.h"
#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XInputNode;

constexpr ScreenId kMissionMapId = 181;
constexpr int16_t kMapLinesPerPage = 10;
constexpr int32_t kMapNever = 2147483647;
constexpr int32_t kMapPageFrames = 264;
constexpr int16_t kMapStatusFrames = 12;
constexpr int16_t kMapStatsEntry = 5;
constexpr int16_t kMapButtons = 6;  // ids 0..5
constexpr int16_t kMapPanelFrames = 5;

struct MissionMapState {
    int16_t pageSet = 0;
    int16_t nextPageSet = 0;
    int16_t textSet = 0;
    int16_t entries[6] = {};
    int16_t entryCount = 0;
    int16_t currentEntry = 0;
    int16_t page = 0;
    int16_t pageCount = 0;
    int16_t linesPerPage = kMapLinesPerPage;
    int16_t statusRow = -1;
    int16_t statusCountdown = 0;
    int32_t advanceFrame = kMapNever;
    uint8_t isResultScreen = 0;
    int16_t centreLine = 0;
    int16_t reachedLevel4 = 0;  // kept
    int16_t marksBefore = 0;    // kept
    int16_t newMarks = 0;
    int16_t voiceLineShown = 0;
    uint8_t missionVoice = 0;
    // Handles for the loop.
    XInputNode* mapNode = nullptr;
    XInputNode* textNode = nullptr;
    XInputNode* buttons[kMapButtons] = {};
    XActor* titleActor = nullptr;
    XActor* pictureActor = nullptr;
    XActor* panel = nullptr;
    XActor* holder = nullptr;
};
extern MissionMapState MissionMap;

// One form of the screen.
struct MissionMapForm {
    ScreenId id;
    bool mapLayout;   // the map layout (181), else the results layout
    ScreenId back;    // what button 5 gives
    ScreenId fly;     // what button 4 gives (0: no button 4)
    int16_t pointerX, pointerY;  // 134: where a lost mission puts it
    uint8_t voiceKind;           // the voice kind letter at entry (0: none)
    uint8_t buttonMask;          // bit n: button n is made (3 on 134 by side)
    // The results layout's pictures: the status overlay, the frame, the
    // title drawn under a status line, and the palette over "range".
    const char* overlay;
    const char* frame;
    const char* title;
    const char* palette;
};
// The form of the id, or none.
const MissionMapForm* GetMissionMapForm(ScreenId id);
// A button's rectangle in a layout; false when the layout has no such
// button.
bool MissionMapButtonRect(bool mapLayout, int16_t id, XRect* out);

// The page list of set 0 or 1 (text set + 2 on 134): the texts whose
// condition holds, in order; the first entry's pages; its voice line unless
// the speaker is 'i'.
void BuildPageList(int16_t set);
// The pages of the current entry, page 0.
void CountEntryPages();
// The set the page-set button offers after `set` on a side and id.
int16_t NextPageSetAfter(int16_t set, int16_t side, ScreenId id);
// Button `id` was released (right: the right button) at frame f.
void MissionMapButtonAction(int16_t id, bool right, int32_t frame);
// The status row of an input event on button `id`.
int16_t MissionMapStatusRow(int16_t id);
// The automatic page advance at frame f.
void AdvanceMissionMapPage(int32_t frame);
// The panel slide at frame f: the panel's and the holder's y and the
// holder's cel.
void MissionMapPanelAt(int32_t frame, int16_t* panelY, int16_t* holderY, int16_t* holderCel);
// The mission's voice selectors of the form.
void SetMissionVoice(ScreenId id);

// The training screen keeps the craft's best level here before a training
// flight; the training results (123) turn it into `reachedLevel4`.
void SetTrainingLevelBefore(int16_t level);
int16_t GetTrainingLevelBefore();
// 1 when a best level of `before` and now `after` crossed from below 4 to
// 4 or more.
int16_t ReachedLevel4(int16_t before, int16_t after);
// The combat results' new-mark value: marks after - 1 when they rose and
// lie within 2..4, else 0.
int16_t NewMarksAfter(int16_t before, int16_t after);
// The nonzero completion marks of a craft choice (0..11); 0 for another.
int16_t CountCompletionMarks(int16_t choice);
// Entry steps 1 and 2 of the form: the state by id (the kept values taken
// on), the voice letters, the pointer; on 134 the statistics entry's pages.
void EnterMissionMapForm(ScreenId id);
// The page-set start: the set shown and offered, the speaker and line, the
// map or text node hidden.
void StartMissionMapPages(ScreenId id, int16_t side);
// The statistics of the combat results, as built at entry.
const FlightStatistics& GetMissionMapStatistics();
// The nodes' text numbering: the entry's number in the heading.
int16_t MissionMapEntryNumber();
// The picture cel of button `id` (pressed: its pressed state).
int16_t MissionMapButtonCel(int16_t id, bool pressed);

ScreenId RunMissionMap(ShellRecord* shell);
int16_t MissionMapButtonInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                              int16_t second, int16_t x, int16_t y);
int16_t MissionMapButtonTick(XInputNode* node, int32_t frame);
int16_t MissionMapButtonDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t MissionMapTextDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
void MissionMapPanelTick(XActor* actor, int32_t frame);
int16_t MissionMapStatusDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                             int16_t redraw);
void MissionMapFrameHook(int32_t frame);

// The state as the program starts (tests call it first).
void ResetMissionMapState();
