// The pilot registration screen: the roster of the pilot files in the
// install directory, where the player types or picks a pilot's name, enters
// the game with that pilot (a new name makes a new pilot) or deletes a
// pilot. It runs on the states 100 and 101 (the films "register" and
// "reg2" of RESOURCE\REGISTER.PQD) and ends with 110, the main menu.
//
// The screen's parts (rectangles as left, top, right, bottom):
//   enter button   240,80-320,150   pressed: the door opens; released: the
//                                   pilot is loaded (or made) and the screen
//                                   ends
//   roster list    75,102-127,174   10 names a page, 7 pixels apart
//   name field     75,176-127,186   the screen's own text entry
//   page buttons   75,189-85,197 and 117,189-127,197
//   status panel   149,102-201,188  what the last press of the enter
//                                   button found, and the selected pilot
//   delete button  148,189-200,198  while a listed pilot is selected
//
// The roster is read from each pilot file's first record: its outcome
// byte (1 captured, 2 killed: such pilots cannot be entered), rank, tour
// and total score. A file whose record cannot be read whole keeps an empty
// entry; the temporary pilot file ("__temp__.kpl") is not listed. A save
// that a stop left between its renames is finished before the roster is
// listed; of the copies an earlier naming left (".NEW", ".OLD"), which
// other programs' files may carry too, only those that hold a pilot file
// are taken. A pilot's file (with the copies his saves left beside it) is
// deleted only after the player confirms, and the roster changes only when
// it is gone. The screen's voice line starts as its first frame ends, after
// the screen's music.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XInputNode;

constexpr ScreenId kRegistrationScreen = 100;
constexpr ScreenId kRegistrationScreen2 = 101;
constexpr ScreenId kRegistrationResult = 110;

// One roster entry, 20 bytes.
constexpr size_t kRosterNameBytes = 10;
struct RosterEntry {
    char name[kRosterNameBytes] = {};  // the file's base name; empty: the record could not be read
    uint8_t status = 0;                // the record's byte 1 (RosterActive ...)
    uint8_t rank = 0;
    uint8_t tour = 0;                  // the current tour
    uint8_t spare[3] = {};
    uint32_t score = 0;                // the total score
};
static_assert(sizeof(RosterEntry) == 20);

enum : uint8_t { RosterActive = 0, RosterCaptured = 1, RosterKilled = 2 };

constexpr int16_t kRosterPageSize = 10;
constexpr int16_t kRosterRowPitch = 7;

struct PilotRoster {
    std::vector<RosterEntry> entries;  // one per ".kpl" file, in name order
    int16_t selected = -1;             // -1: none
    int16_t first = 0;                 // the page's first entry
    int16_t page = 0;
    int16_t pageCount = 1;             // at least 1
};

// What the enter button found, shown by the status panel (its message is
// game text row 10 + state).
enum : int16_t {
    PanelIdle = 0,
    PanelAccepted = 1,
    PanelOpening = 2,
    PanelNoName = 3,
    PanelKilled = 4,
    PanelCaptured = 5,
    PanelRefusedName = 6,  // the name of a file the game keeps for itself
    PanelNotLoaded = 7,    // the pilot's file cannot be loaded
};
// The panel's message of a state: game text row 10 + state up to
// PanelCaptured, the screen's own texts after it.
const char* RegistrationPanelMessage(int16_t state);

// The name field: at most 8 characters in file-name mode, else 20.
constexpr int16_t kRegistrationNameLength = 8;
constexpr int16_t kRegistrationTextLength = 20;
struct RegistrationText {
    char text[kRegistrationTextLength + 1] = {};
    bool fileName = true;
    bool changed = false;
};
// The character a key stores in the field (letters upper case; in
// file-name mode also digits, '_' and '-', otherwise blank and
// apostrophe), 0 for a key it refuses.
char RegistrationTextChar(uint16_t key, bool fileName);
// A key typed into the field: a character stored (while there is room),
// Backspace (8) or Delete (0x5300) removing the last one. True when the
// field took the key (the text is then marked changed).
bool RegistrationTextKey(RegistrationText* field, uint16_t key);

// ---------------------------------------------------------------- the roster
// Finishes every pilot's save that a stop left between its renames (his
// file then there again under its name), lists the ".kpl" files of the
// install directory and reads each one's first record into the screen's
// roster (selection none, first page).
void ScanPilotRoster();
const PilotRoster& GetPilotRoster();
// ceil(count / 10), at least 1.
int16_t RosterPageCount(size_t count);
// The list's row (0..9) of a point y pixels below the list's top; -1 for none.
int16_t RosterRowAt(int16_t y);
// Selects the entry named `name` (letter case ignored) and turns to its
// page when the selection changes; no such entry clears the selection.
void SelectRosterName(const char* name);
// Turns to page `page` (wrapping).
void TurnRosterPage(int16_t page);
// Deletes the selected pilot's file and the copies his saves left beside it
// (".KPN", ".KPO", and a ".NEW" or ".OLD" that holds a pilot file): true, with
// the entry gone, the pages corrected, the selection and the current pilot
// record cleared; false (the pilot kept) when there is no selection or the
// file or a copy stays.
bool DeleteSelectedPilot();
// After the pilot was restored from its backup (the pilot's computer, on
// this screen's states): the selected entry's byte 11 (its rank) cleared;
// nothing without a selection.
void RosterPilotRestored();

// ---------------------------------------------------------------- the screen
ScreenId RunPilotRegistration(ShellRecord* shell);

// The panel state as the enter button's press leaves it, from the typed
// name and the selected entry (null: none): PanelNoName, PanelRefusedName
// (the name of the temporary pilot file: refused as an empty name is, and
// said on standard error), PanelKilled, PanelCaptured, or PanelOpening when
// the pilot may be entered. The pilot is entered only when its file then
// loads; otherwise the screen stays, the panel showing PanelNotLoaded and
// the pilot before (name, record and difficulty) kept.
int16_t RegistrationPressState(const char* name, const RosterEntry* selected);

// Callbacks of the screen.
int16_t RegistrationEnterInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                               int16_t second, int16_t x, int16_t y);
int16_t RegistrationEnterTick(XInputNode* node, int32_t frame);
int16_t RosterListInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                        int16_t second, int16_t x, int16_t y);
int16_t RosterListTick(XInputNode* node, int32_t frame);
int16_t RosterListDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t NameFieldInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                       int16_t second, int16_t x, int16_t y);
int16_t NameFieldDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t RosterPageTick(XInputNode* node, int32_t frame);
int16_t StatusPanelTick(XInputNode* node, int32_t frame);
int16_t StatusPanelDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t DeletePilotTick(XInputNode* node, int32_t frame);
int16_t PageIndicatorDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                          int16_t redraw);
void RegistrationDoorTick(XActor* actor, int32_t frame);
void RegistrationHatchTick(XActor* actor, int32_t frame);
void RegistrationFrameHook(int32_t frame);

// What a test looks at while the screen runs.
struct PilotRegistrationView {
    int16_t panelState = PanelIdle;
    int16_t panelStep = 0;
    char typed[kRegistrationTextLength + 1] = {};
    int16_t doorCel = 0;
    int16_t hatchCel = 0;
    bool enterPressed = false;
    bool deleteShown = false;
};
PilotRegistrationView GetPilotRegistrationView();

// No screen running, an empty roster (tests call it first).
void ResetPilotRegistrationState();
