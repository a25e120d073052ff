// The pilot's computer: the overlay that Esc opens on any front-end screen,
// with the pilot's medals, service record, pilot file and options.
//
// It runs as a modal dialog over the frozen screen: a detached root of
// 320 x 200 that draws the whole overlay, with four pages chosen by tabs
// (0 medals, 1 service record, 2 pilot file, 3 options; only the options
// without a current pilot), the page buttons (next, previous; pages 0 and
// 1), the pilot file's backup and restore buttons (page 2) and Done and
// Quit. The pilot's arm lies at the lower left; hovering there slides the
// sleeve out (the frame moves left by a quarter of the sleeve's offset) and
// shows the pilot's secret-order level.
//
// Art: RESOURCE\COMPUTER.PQD (the frame pieces, the buttons, the tab icons,
// the sleeve marks and the computer palettes, which cover entries 32..255:
// entries 0..31 stay the shell's text colours) and RESOURCE\AWARDS.PQD (the
// medal page's pictures and palettes). An award set, AWARDS1.PQD when the
// texts of battles 8..10 are all there, else AWARDS2.PQD when those of
// battles 11..13 are, adds the badges of the later craft, the campaign
// medals of the later tours and more sleeve marks. A missing COMPUTER.PQD
// or AWARDS.PQD, or a resource missing from them, keeps the computer shut:
// a line on standard error names it and the screen goes on.
//
// The screen goes black when the computer opens; on the done button's
// frame 1 entries 0..31 come back from the palette shown before and the
// computer palettes are shown; leaving shows that palette again. Done saves
// the front options (SaveFrontOptions); Quit, after a confirmation, ends
// the game and writes nothing. Sound objects are paused while it is open.
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XInputNode;
struct XPalette;
struct XResFile;

enum ComputerPage : int16_t { ComputerMedalsPage = 0, ComputerRecordPage = 1, ComputerFilePage = 2, ComputerOptionsPage = 3 };
constexpr int16_t kComputerPages = 4;

// Medal entries: the decorations, a craft with at least two completed
// combat-screen missions, a tour with something to show.
enum MedalKind : int16_t { MedalDecorations = 0, MedalCraft = 1, MedalTour = 2 };
constexpr int16_t kMedalEntryMax = 33;
struct MedalEntry {
    int16_t kind;
    int16_t index;   // 1 for the decorations, the craft or the tour
    int16_t countA;  // craft: min(completed, 4) - 2; tour: secondary goals met
    int16_t countB;  // tour: bonus goals met
};

// The node ids.
constexpr int16_t kComputerNextId = 0;
constexpr int16_t kComputerPreviousId = 1;
constexpr int16_t kComputerBackupId = 3;
constexpr int16_t kComputerRestoreId = 4;
constexpr int16_t kComputerQuitId = 1;
constexpr int16_t kComputerDoneId = 2;
// Dialog results.
constexpr int16_t kComputerQuitResult = 1;
constexpr int16_t kComputerDoneResult = 2;
// What Done gives after a restore (outside states 100 and 101).
constexpr ScreenId kComputerRestoredScreen = 110;

constexpr int16_t kSleeveStep = 60;
constexpr int16_t kSleeveOut = 120;
// The corner whose hover slides the sleeve out: x <= 76, y >= 88.
constexpr int16_t kSleeveCornerRight = 76;
constexpr int16_t kSleeveCornerTop = 88;
// The service record's window and its pages.
constexpr XRect kServiceWindow{7, 86, 117, 273};
constexpr int16_t kServicePageHeight = 110;
constexpr int16_t kServiceLine = 10;

// The loaded art.
struct ComputerArt {
    XResFile* computerFile = nullptr;
    XResFile* awardsFile = nullptr;
    XResFile* setFile = nullptr;  // the award set, when one is loaded
    int16_t set = 0;              // 1 or 2; 0 none
    // COMPUTER.PQD
    XActor* arm = nullptr;     // DELT "newtarm"
    XActor* sleeve = nullptr;  // DELT "newtslev"
    XActor* screen = nullptr;  // DELT "newtscrn"
    XActor* body = nullptr;    // DELT "computr"
    XActor* medalBack = nullptr;  // DELT "medlbak"
    XActor* buttons = nullptr;    // ANIM "button01"
    XActor* tabIcons = nullptr;   // ANIM "compicns"
    XActor* marks = nullptr;      // ANIM "tattoo"
    XPalette* armPalette = nullptr;     // "newtarm"
    XPalette* screenPalette = nullptr;  // "newtscrn"
    XPalette* bodyPalette = nullptr;    // "computr"
    XPalette* medalPalette = nullptr;   // "medlbak"
    // AWARDS.PQD
    XActor* shipBadges = nullptr;  // ANIM "trnships"
    XActor* craftBadges = nullptr;  // ANIM "medls-a"
    XActor* starsNumbers = nullptr;  // ANIM "strsnbrs"
    XActor* sunrise = nullptr;     // ANIM "sunrisea"
    XActor* planets = nullptr;     // ANIM "aniplnts"
    XActor* star1 = nullptr;       // ANIM "star-1"
    XActor* star2 = nullptr;       // ANIM "star-2"
    XActor* coins = nullptr;       // ANIM "coins"
    XActor* starsBack = nullptr;   // DELT "starsbak"
    XActor* medalBack1 = nullptr;  // DELT "mdl-bak1"
    XActor* medalBack2 = nullptr;  // DELT "mdl-bak2"
    XActor* planetsBack = nullptr;  // DELT "ani1-sta"
    XActor* shipsBack = nullptr;   // DELT "trnships"
    XActor* raptorHead = nullptr;  // DELT "raptrhed"
    XPalette* awardPalettes[4] = {};  // "trnshps", "medlbak", "brnzpal", "slvrpal"
    // The award set.
    XActor* boat = nullptr;       // "mislboat"
    XActor* setBadges = nullptr;  // "a-medals" or "b-medals"
    XActor* setMedals = nullptr;  // "amed-obj" or "bmed-obj"
    XActor* setMarks = nullptr;   // "comptat2"
};

// The overlay's state, reset on every opening.
struct PilotComputerState {
    int16_t page = ComputerOptionsPage;
    int16_t visible = 0;
    int16_t pilotChanged = 0;
    MedalEntry medals[kMedalEntryMax] = {};
    int16_t medalCount = 0;
    int16_t currentMedal = 0;
    int16_t recordPage = 0;
    int16_t recordPageCount = 1;
    int16_t hoveredColumn = 0;  // 0 none, 1 left, 2 right
    uint8_t backupRank = 0;
    uint32_t backupScore = 0;
    XPalette* savedPalette = nullptr;  // entries 0..255 as shown before
    ComputerArt art;
    // The input tree while it exists: the root (its action flag the sleeve
    // offset, its action code the sleeve hover of the frame) and buttons.
    XInputNode* root = nullptr;
    XInputNode* nextButton = nullptr;
    XInputNode* previousButton = nullptr;
    XInputNode* backupButton = nullptr;
    XInputNode* restoreButton = nullptr;
    XInputNode* quitButton = nullptr;
    XInputNode* doneButton = nullptr;
};
extern PilotComputerState PilotComputer;

// Runs the overlay; the value the shell's quit hook hands to the library:
// the library's quit value (0) after Quit; after Done 110 when the pilot was
// restored during the visit (except on states 100 and 101), else the
// library's current result, so that the screen goes on.
ScreenId RunPilotComputer();

// ---------------------------------------------------------------- the opening's steps
// The state for a new visit (page 3, visible, record page 0 of 1), the
// medal entries and the backup copy's rank and score.
void ResetComputerVisit();
// The backup copy's rank and score: from the pilot file's second record
// when it can be read whole, else 0 and 0.
void ReadBackupSummary();
// The art; false (nothing stays loaded, a line on standard error) when
// COMPUTER.PQD, AWARDS.PQD or one of their resources is missing.
bool LoadComputerArt();
void FreeComputerArt();
// The input tree (not run); the root.
XInputNode* BuildComputerTree();
void DestroyComputerTree();

// ---------------------------------------------------------------- callbacks
int16_t ComputerTick(XInputNode* node, int32_t frame);
int16_t ComputerInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                      int16_t second, int16_t x, int16_t y);
int16_t ComputerDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t ComputerPageButtonTick(XInputNode* node, int32_t frame);
int16_t ComputerFileButtonTick(XInputNode* node, int32_t frame);
// The page and pilot file buttons' look: a panel filled with colour 38
// while pressed (else 16), framed in 38, the label centred in colour 14.
int16_t ComputerButtonDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
// Done and Quit: their "button01" cels.
int16_t ComputerLeaveButtonDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);

// The confirmation box with the game text row as its question: true when
// it was not answered with its second button ("No").
bool ComputerConfirm(int16_t row);

// The medal entries of the current pilot; the current entry becomes 0.
void BuildMedalEntries();
// Selects a page: the transitions, button visibility and redraw of a
// change (nothing when it is the page shown).
void SelectComputerPage(int16_t page);
// A tab is available: tab 3 always, the others with a current pilot.
bool IsComputerTabAvailable(int16_t tab);
// The tab under the point, or -1.
int16_t ComputerTabAt(int16_t x, int16_t y);
// The sleeve's offset (0, 60 or 120).
int16_t ComputerSleeveOffset();

// No visit under way, as the program starts (tests call it first).
void ResetComputerState();
