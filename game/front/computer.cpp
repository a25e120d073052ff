/*
 * Runs the pilot's computer as a modal dialog on one 320 x 200 input tree whose root draws the
 * arm, sleeve, screen and body and the current page. It also owns the four tabbed pages' next and
 * previous buttons, the backup and restore buttons, and the Done and Quit buttons.
 * RunPilotComputer pauses sound, saves the palette, loads COMPUTER.PQD, AWARDS.PQD and any award
 * set into PilotComputer.art, and builds the tree. It then runs the dialog and tears it all down
 * in reverse. The shared PilotComputer state holds the page, the medal entries, the hovered coin
 * column and the backup summary. The root node's actionFlag holds the sleeve's offset:
 * ComputerInput flags the sleeve corner each frame, and ComputerTick slides the offset.
 */
#include "game/front/computer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "game/flight/installnames.h"
#include "game/flight/pilot.h"
#include "game/front/career.h"
#include "game/front/comppages.h"
#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "game/front/msgbox.h"
#include "game/front/optpage.h"
#include "game/front/pilotfile.h"
#include "game/front/pilotreg.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xstyle.h"
#include "lib/present/xview.h"
#include "pc/pc.h"

// The state that the computer and its pages share; ResetComputerState puts it back to defaults.
PilotComputerState PilotComputer;

namespace {

constexpr const char* kComputerFileName = "computer.pqd";
constexpr const char* kAwardsFileName = "awards.pqd";
// Indexed by the set number 1 or 2; set 0 never opens a file.
constexpr const char* kSetFileNames[3] = {"", "awards1.pqd", "awards2.pqd"};
constexpr int16_t kTextColours = 32;  // entries 0..31: the shell's text colours
constexpr uint16_t kKeyEsc = 27;
constexpr uint16_t kKeyCalibrate = 0x2E00;
// On these screens a restored pilot is reported to the roster instead of moving to
// kComputerRestoredScreen.
constexpr ScreenId kRegistrationScreens[2] = {100, 101};

// Game text rows.
constexpr int16_t kRowNext = 212;
constexpr int16_t kRowPrevious = 213;
constexpr int16_t kRowBackup = 191;
constexpr int16_t kRowRestore = 192;
constexpr int16_t kRowQuitQuestion = 209;
constexpr int16_t kRowYes = 210;
constexpr int16_t kRowNo = 211;
constexpr int16_t kRowRestoreQuestion = 236;
constexpr int16_t kRowBackupQuestion = 237;
constexpr int16_t kRowOrderFirst = 249;  // + L for L 1..6
constexpr int16_t kRowOrderLate = 264;   // + L for L 7..9
constexpr int16_t kRowOrderTitle = 256;

// Colours.
constexpr int16_t kBlack = 0;
constexpr int16_t kPanelColour = 1;
constexpr int16_t kLabelColour = 14;
constexpr int16_t kTextColour = 15;
constexpr int16_t kButtonColour = 16;
constexpr int16_t kUnavailableColour = 20;
constexpr int16_t kInkColour = 38;
// The confirmation box's raised panel, in the shell's grey ramp.
constexpr int16_t kConfirmLight = 28;
constexpr int16_t kConfirmDark = 18;
constexpr int16_t kConfirmFace = 22;

constexpr int16_t kMarkCels = 6;  // "tattoo" and the set's "comptat2"
// The current tab's icon is cel tab + 4, so tab 1 shows cel 5.
constexpr int16_t kSelectedIcon = 4;

constexpr XRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

struct Tab {
    XRect rect;
    int16_t row;
};
// Indexed by page number; ComputerTabAt returns the same index.
constexpr Tab kTabs[kComputerPages] = {
    {Rect(160, 146, 190, 188), 177},
    {Rect(194, 146, 224, 188), 178},
    {Rect(227, 146, 257, 188), 179},
    {Rect(260, 146, 290, 188), 176},
};
// The box that DrawSleevePanel fills while the sleeve is out.
constexpr XRect kSleevePanel = Rect(60, 80, 260, 104);
// The same areas as the medal page's coin columns, so hovering over coins picks their column.
constexpr XRect kLeftColumn = Rect(92, 37, 132, 103);
constexpr XRect kRightColumn = Rect(223, 37, 263, 103);
// A 160 x 22 box; its Yes and No buttons sit at its right end.
constexpr XRect kConfirmBox = Rect(0, 0, 160, 22);
// The pointer is moved here when a confirmation box opens.
constexpr int16_t kConfirmPointerX = 189;
constexpr int16_t kConfirmPointerY = 104;

// ---------------------------------------------------------------- the art
enum class ArtKind : uint8_t { Delt, Anim };
// `kind` picks the DELT or the ANIM loader; `slot` is the member of ComputerArt that gets the
// actor.
struct ActorArt {
    ArtKind kind;
    const char* name;
    XActor* ComputerArt::*slot;
};
struct PaletteArt {
    const char* name;
    XPalette* ComputerArt::*slot;
};

// Loaded in this order; the first one missing stops the load.
constexpr ActorArt kComputerActors[] = {
    {ArtKind::Delt, "newtarm", &ComputerArt::arm},       {ArtKind::Delt, "newtslev", &ComputerArt::sleeve},
    {ArtKind::Delt, "newtscrn", &ComputerArt::screen},   {ArtKind::Delt, "computr", &ComputerArt::body},
    {ArtKind::Delt, "medlbak", &ComputerArt::medalBack}, {ArtKind::Anim, "button01", &ComputerArt::buttons},
    {ArtKind::Anim, "compicns", &ComputerArt::tabIcons}, {ArtKind::Anim, "tattoo", &ComputerArt::marks},
};
constexpr PaletteArt kComputerPalettes[] = {
    {"newtarm", &ComputerArt::armPalette},
    {"newtscrn", &ComputerArt::screenPalette},
    {"computr", &ComputerArt::bodyPalette},
    {"medlbak", &ComputerArt::medalPalette},
};
constexpr ActorArt kAwardActors[] = {
    {ArtKind::Anim, "trnships", &ComputerArt::shipBadges},  {ArtKind::Anim, "medls-a", &ComputerArt::craftBadges},
    {ArtKind::Anim, "strsnbrs", &ComputerArt::starsNumbers}, {ArtKind::Anim, "sunrisea", &ComputerArt::sunrise},
    {ArtKind::Anim, "aniplnts", &ComputerArt::planets},     {ArtKind::Anim, "star-1", &ComputerArt::star1},
    {ArtKind::Anim, "star-2", &ComputerArt::star2},         {ArtKind::Anim, "coins", &ComputerArt::coins},
    {ArtKind::Delt, "starsbak", &ComputerArt::starsBack},   {ArtKind::Delt, "mdl-bak1", &ComputerArt::medalBack1},
    {ArtKind::Delt, "mdl-bak2", &ComputerArt::medalBack2},  {ArtKind::Delt, "ani1-sta", &ComputerArt::planetsBack},
    {ArtKind::Delt, "trnships", &ComputerArt::shipsBack},   {ArtKind::Delt, "raptrhed", &ComputerArt::raptorHead},
};
// Entry k fills awardPalettes[k], which TourAwardPalette chooses from.
constexpr const char* kAwardPaletteNames[4] = {"trnshps", "medlbak", "brnzpal", "slvrpal"};
// The award sets' actors: the boat, the badges, the medals, the marks.
constexpr const char* kSetActorNames[3][4] = {
    {"", "", "", ""},
    {"mislboat", "a-medals", "amed-obj", "comptat2"},
    {"mislboat", "b-medals", "bmed-obj", "comptat2"},
};
// Column k of kSetActorNames fills slot k.
constexpr XActor* ComputerArt::*kSetSlots[4] = {&ComputerArt::boat, &ComputerArt::setBadges, &ComputerArt::setMedals,
                                                &ComputerArt::setMarks};

std::string Upper(const char* text) {
    // Only ASCII letters are raised, for the file name in messages.
    std::string s = text;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void ReportMissing(const char* file, const char* type, const char* name) {
    pc::eprintf("RESOURCE\\%s: %s \"%s\" missing; the pilot's computer stays shut\n", Upper(file).c_str(), type, name);
}

// An actor of the art, out of the actor list: the computer draws it itself.
XActor* LoadActor(ArtKind kind, const char* name) {
    XRect clip{};
    // Each actor is loaded against the whole canvas rectangle.
    XCanvasGetRect(&clip);
    XActor* actor = kind == ArtKind::Delt ? XActDeltLoad(name, &clip, 0, 0, 0) : XActAnimLoad(name, &clip, 0, 0, 0);
    if (actor != nullptr) XActorUnlink(actor);
    return actor;
}

// A palette of the art, out of the palette list.
XPalette* LoadPalette(const char* name) {
    XPalette* palette = XPalLoad(name);
    // Taken off the list; FreePalette releases it.
    if (palette != nullptr) XPalRemove(palette);
    return palette;
}

bool LoadActors(const ActorArt* list, size_t count, const char* file) {
    ComputerArt& art = PilotComputer.art;
    for (size_t k = 0; k < count; ++k) {
        // On a missing actor the earlier slots stay filled; the caller frees them through
        // FreeComputerArt.
        art.*list[k].slot = LoadActor(list[k].kind, list[k].name);
        if (art.*list[k].slot == nullptr) {
            ReportMissing(file, list[k].kind == ArtKind::Delt ? "DELT" : "ANIM", list[k].name);
            return false;
        }
    }
    return true;
}

void FreeActor(XActor*& actor) {
    // The pointer is nulled, so freeing twice does nothing.
    if (actor != nullptr) XActorFree(actor);
    actor = nullptr;
}

void FreePalette(XPalette*& palette) {
    if (palette != nullptr) XPalFree(palette);
    palette = nullptr;
}

void CloseFile(XResFile*& file) {
    if (file != nullptr) XResCloseFile(file);
    file = nullptr;
}

void FreeSet() {
    ComputerArt& art = PilotComputer.art;
    for (XActor* ComputerArt::*slot : kSetSlots) FreeActor(art.*slot);
    CloseFile(art.setFile);
    // Set 0 tells the pages that no award set art is there.
    art.set = 0;
}

// The award set the battle texts call for, when its file holds it.
void LoadAwardSet() {
    ComputerArt& art = PilotComputer.art;
    // Battles 8 to 10 choose set 1 before battles 11 to 13 can choose set 2; neither leaves the
    // set out.
    const int16_t set = HasBattles8To10() ? 1 : HasBattles11To13() ? 2 : 0;
    if (set == 0) return;
    art.setFile = OpenResourceFile(kSetFileNames[set]);
    // A missing set file leaves set 0 without a message.
    if (art.setFile == nullptr) return;
    art.set = set;
    for (int16_t k = 0; k < 4; ++k) {
        art.*kSetSlots[k] = LoadActor(ArtKind::Anim, kSetActorNames[set][k]);
        if (art.*kSetSlots[k] == nullptr) {
            pc::eprintf("RESOURCE\\%s: ANIM \"%s\" missing; the set is left out\n", Upper(kSetFileNames[set]).c_str(),
                        kSetActorNames[set][k]);
            // One missing actor drops the whole set, but the computer still opens.
            FreeSet();
            return;
        }
    }
}

// ---------------------------------------------------------------- drawing helpers
int16_t Wrap(int16_t value, int16_t count) {
    // Wraps both ways: Wrap(-1, 5) is 4 and Wrap(5, 5) is 0; a count of zero or less gives 0.
    if (count <= 0) return 0;
    value = static_cast<int16_t>(value % count);
    return value < 0 ? static_cast<int16_t>(value + count) : value;
}

// A zero last outcome counts as active; only then can the pilot be backed up.
bool PilotActive() { return CurrentPilotRecord.lastOutcome == 0; }

void ShowNode(XInputNode* node, bool shown) {
    if (node == nullptr) return;
    if (shown) {
        XInpAttrShowEnable(node);
        XInpAttrSetRedraw(node);
    } else {
        XInpAttrHideDisable(node);
    }
}

// The target palette: the current one with these palettes set over it;
// then a cut with the palette switched at once.
void StartPaletteSwitch(std::initializer_list<const XPalette*> palettes) {
    // The target starts as the whole current palette, so entries no given palette covers keep
    // their values; null palettes are skipped.
    XPalCurrentToTarget(0, 0, XPAL_ENTRIES - 1);
    for (const XPalette* palette : palettes)
        if (palette != nullptr) XPalSetTarget(palette);
    // A cut switches the palette at once, with no fade.
    XFadeStartScreen(XFADE_TYPE_CUT, XFADE_PAL_SWITCH, 1, 0, 0);
}

void StartComputerPalettes() {
    const ComputerArt& art = PilotComputer.art;
    StartPaletteSwitch({art.armPalette, art.screenPalette, art.bodyPalette, art.medalPalette});
}

// The palette of the current medal entry.
void StartMedalPalette() {
    const PilotComputerState& s = PilotComputer;
    // Safe to index because BuildMedalEntries always puts the decorations entry first.
    const MedalEntry& entry = s.medals[s.currentMedal];
    if (entry.kind == MedalCraft) {
        StartPaletteSwitch({s.art.screenPalette});
    } else if (entry.kind == MedalTour) {
        // A tour's medal also needs the award palette of that tour.
        StartPaletteSwitch({s.art.screenPalette, TourAwardPalette(entry.index)});
    } else {
        StartPaletteSwitch({s.art.armPalette});
    }
}

void DrawTabs(const XRect* clip) {
    const PilotComputerState& s = PilotComputer;
    for (int16_t k = 0; k < kComputerPages; ++k) {
        const Tab& tab = kTabs[k];
        const bool current = s.page == k;
        if (s.art.tabIcons != nullptr)
            XStyleDrawActorCentred(s.art.tabIcons, &tab.rect, clip, static_cast<int16_t>(current ? k + kSelectedIcon : k));
        // An unavailable tab is greyed even while it is the current one.
        const int16_t colour = !IsComputerTabAvailable(k) ? kUnavailableColour : current ? kLabelColour : kTextColour;
        XFontDrawAt(GetGameText(tab.row), static_cast<int16_t>(tab.rect.left + 1), static_cast<int16_t>(tab.rect.bottom - 6),
                    1, colour);
    }
}

// The secret-order marks on the sleeve, by the level L: "tattoo" cel
// min(L - 1, 2), cels 3, 4, 5 from L 4, 5, 6 on, and the award set's marks
// L - 7 - s for s 0..5 where not negative.
void DrawSleeveMarks(int16_t shift) {
    const ComputerArt& art = PilotComputer.art;
    const int16_t level = CurrentPilotRecord.orderLevel;
    if (level <= 0) return;
    // Worked through: L 5 draws cel 2, then cels 3 and 4; L 9 draws cels 2, 3, 4 and 5, then the
    // set's cels 2, 1 and 0.
    DrawComputerCel(art.marks, static_cast<int16_t>(std::min<int16_t>(static_cast<int16_t>(level - 1), 2)), shift, 0);
    for (int16_t cel = 3; cel < kMarkCels; ++cel)
        if (level >= cel + 1) DrawComputerCel(art.marks, cel, shift, 0);
    if (art.setMarks == nullptr) return;
    for (int16_t s = 0; s < kMarkCels; ++s) {
        const auto cel = static_cast<int16_t>(level - 7 - s);
        if (cel >= 0) DrawComputerCel(art.setMarks, cel, shift, 0);
    }
}

// While the sleeve is out and L is nonzero: the order's name and title.
void DrawSleevePanel() {
    const int16_t level = CurrentPilotRecord.orderLevel;
    // A zero offset means the sleeve is in.
    if (ComputerSleeveOffset() == 0 || level == 0) return;
    XPaintFillRect(&kSleevePanel, kPanelColour);
    XPaintFrame(&kSleevePanel, kButtonColour);
    int16_t row = -1;
    // Levels 1..6 use rows 250..255 and levels 7..9 use rows 271..273; any other level keeps row
    // -1, an empty line.
    if (level >= 1 && level <= 6) row = static_cast<int16_t>(kRowOrderFirst + level);
    if (level >= 7 && level <= kPilotTopOrderLevel) row = static_cast<int16_t>(kRowOrderLate + level);
    XFontShadowOn(0);
    XRect line = Rect(kSleevePanel.left, static_cast<int16_t>(kSleevePanel.top + 3), kSleevePanel.right,
                      static_cast<int16_t>(kSleevePanel.top + 12));
    XFontDrawInRect(GetGameText(row), &line, 0, kTextColour);
    XRectOffset(&line, 0, 10);
    XFontDrawInRect(GetGameText(kRowOrderTitle), &line, 0, kTextColour);
    XFontShadowOff(0);
}

// ---------------------------------------------------------------- the confirmation box
int16_t OnConfirmButton(XInputNode* node, int32_t) {
    // Yes ends the box's dialog with result 1, No with result 2.
    if (XInpAttrTakeActivated(node) != 0) XDialogSetResult(node->id);
    return 1;
}

int16_t DrawConfirmBox(XInputNode* node, const XRect* rect, const XRect*, int16_t redraw) {
    if (redraw == 0) return 1;
    XPaintBevelFilled(rect, kConfirmLight, kConfirmDark, kConfirmFace, 0);
    // ComputerConfirm stores the question's row in the box's actionCode.
    XFontDrawAt(GetGameText(node->actionCode), static_cast<int16_t>(rect->left + 4), static_cast<int16_t>(rect->top + 7), 0,
                kTextColour);
    XDirtyAdd(rect);
    return 1;
}

XInputNode* MakeButton(XInputNode* parent, const XRect& rect, XInputTickFn tick, int16_t row, int16_t id,
                       XInputDrawFn draw) {
    // A negative row gives no label; the leave buttons draw their art instead.
    XInputNode* button = XBtnPushCreate(parent, &rect, 0, tick, row >= 0 ? GetGameText(row) : nullptr, id);
    if (button != nullptr) XInpAttrSetDrawFunc(button, draw);
    return button;
}

}  // namespace

// ---------------------------------------------------------------- opening and leaving
void ResetComputerVisit() {
    // Each visit opens on the options page with the record back at its first page, and rebuilds
    // the medal entries and the backup summary from the current pilot.
    PilotComputerState& s = PilotComputer;
    s.page = ComputerOptionsPage;
    s.visible = 1;
    s.pilotChanged = 0;
    s.recordPage = 0;
    s.recordPageCount = 1;
    s.hoveredColumn = 0;
    BuildMedalEntries();
    ReadBackupSummary();
}

void ReadBackupSummary() {
    PilotComputerState& s = PilotComputer;
    // Without a pilot or a readable backup, rank and score read 0.
    s.backupRank = 0;
    s.backupScore = 0;
    if (!HasCurrentPilot()) return;
    char name[kPilotNameSize];
    GetPilotName(name, sizeof name);
    const std::string file = std::string(name) + kPilotFileExtension;
    uint8_t bytes[kPilotFileSize];
    BeginInstallFileAccess();
    // Two records are read; the second, at kPilotRecordSize, is the backup copy.
    const PilotFileState state = ReadPilotRecords(file.c_str(), bytes, 2);
    EndInstallFileAccess();
    if (state != PilotFileState::Read) return;
    PilotRecord backup;
    if (!ReadRecord(bytes + kPilotRecordSize, kPilotRecordSize, backup)) return;
    s.backupRank = backup.rank;
    s.backupScore = backup.scoreTotal;
}

bool LoadComputerArt() {
    ComputerArt& art = PilotComputer.art;
    // Every slot starts null, so a failed load frees only what it loaded.
    art = ComputerArt{};
    // The computer's own palette "medlbak" is loaded before AWARDS.PQD,
    // whose palette of that name is the award palette of tour 1.
    bool loaded = (art.computerFile = OpenResourceFile(kComputerFileName)) != nullptr &&
                  LoadActors(kComputerActors, std::size(kComputerActors), kComputerFileName);
    for (const PaletteArt& p : kComputerPalettes) {
        if (!loaded) break;
        art.*p.slot = LoadPalette(p.name);
        if (art.*p.slot == nullptr) {
            ReportMissing(kComputerFileName, "PLTT", p.name);
            loaded = false;
        }
    }
    loaded = loaded && (art.awardsFile = OpenResourceFile(kAwardsFileName)) != nullptr &&
             LoadActors(kAwardActors, std::size(kAwardActors), kAwardsFileName);
    // A failure stops the loop through its condition.
    for (int16_t k = 0; loaded && k < 4; ++k) {
        art.awardPalettes[k] = LoadPalette(kAwardPaletteNames[k]);
        if (art.awardPalettes[k] == nullptr) {
            ReportMissing(kAwardsFileName, "PLTT", kAwardPaletteNames[k]);
            loaded = false;
        }
    }
    // A partial load is freed whole; the caller then leaves without opening.
    if (!loaded) {
        FreeComputerArt();
        return false;
    }
    // The award set is optional and never fails the load.
    LoadAwardSet();
    return true;
}

void FreeComputerArt() {
    ComputerArt& art = PilotComputer.art;
    // The set goes first, then the actors, palettes and files, and last the whole art is cleared.
    FreeSet();
    for (const ActorArt& a : kComputerActors) FreeActor(art.*a.slot);
    for (const ActorArt& a : kAwardActors) FreeActor(art.*a.slot);
    for (const PaletteArt& p : kComputerPalettes) FreePalette(art.*p.slot);
    for (XPalette*& palette : art.awardPalettes) FreePalette(palette);
    CloseFile(art.awardsFile);
    CloseFile(art.computerFile);
    art = ComputerArt{};
}

XInputNode* BuildComputerTree() {
    PilotComputerState& s = PilotComputer;
    const XRect whole = Rect(0, 0, 320, 200);
    XInputNode* root = XInputCreateChild(nullptr, &whole, 0, 0);
    if (root == nullptr) return nullptr;
    s.root = root;
    root->mode = XIN_MODE_HOVER;
    root->actionFlag = 0;  // the sleeve's offset
    root->actionCode = 0;  // the sleeve's corner seen this frame
    XInpAttrSetInputFunc(root, ComputerInput);
    XInpAttrSetTickFunc(root, ComputerTick);
    XInpAttrSetDrawFunc(root, ComputerDraw);
    // Next, previous, backup and restore are labelled buttons drawn by ComputerButtonDraw; Quit
    // and Done draw the buttons animation and share ComputerTick with the root.
    s.nextButton = MakeButton(root, Rect(190, 124, 266, 136), ComputerPageButtonTick, kRowNext, kComputerNextId,
                              ComputerButtonDraw);
    s.previousButton = MakeButton(root, Rect(104, 124, 180, 136), ComputerPageButtonTick, kRowPrevious,
                                  kComputerPreviousId, ComputerButtonDraw);
    s.backupButton = MakeButton(root, Rect(96, 59, 174, 71), ComputerFileButtonTick, kRowBackup, kComputerBackupId,
                                ComputerButtonDraw);
    s.restoreButton = MakeButton(root, Rect(186, 59, 264, 71), ComputerFileButtonTick, kRowRestore, kComputerRestoreId,
                                 ComputerButtonDraw);
    s.quitButton = MakeButton(root, Rect(96, 169, 152, 194), ComputerTick, -1, kComputerQuitId, ComputerLeaveButtonDraw);
    s.doneButton = MakeButton(root, Rect(96, 142, 152, 168), ComputerTick, -1, kComputerDoneId, ComputerLeaveButtonDraw);
    // These start hidden; SelectComputerPage shows them for the pages that use them.
    for (XInputNode* hidden : {s.nextButton, s.previousButton, s.backupButton, s.restoreButton}) ShowNode(hidden, false);
    return root;
}

void DestroyComputerTree() {
    PilotComputerState& s = PilotComputer;
    if (s.root != nullptr) XInputDestroyTree(s.root);
    s.root = s.nextButton = s.previousButton = s.backupButton = s.restoreButton = s.quitButton = s.doneButton = nullptr;
}

ScreenId RunPilotComputer() {
    PilotComputerState& s = PilotComputer;
    // The joystick is calibrated before the computer opens when it is enabled.
    if (XIoEnableJoystick() != 0) XJoyCalRun(0);
    // Sound stays paused while the computer runs, and each way out resumes it.
    XSndObjPauseAll();
    XIoClearKey();
    ResetComputerVisit();
    s.savedPalette = XPalCreate(0, XPAL_ENTRIES);
    // Without a saved palette or the art the computer does not open, and the caller's result is
    // returned.
    if (s.savedPalette == nullptr || !LoadComputerArt()) {
        FreePalette(s.savedPalette);
        XSndObjResumeAll();
        return XLibGetResult();
    }
    XPalCopy(s.savedPalette, XPalGetCurrent(), 0, XPAL_ENTRIES, 0);
    // The whole palette is blacked until a palette switch sets the computer's colours.
    XPalSetColourRange(0, XPAL_ENTRIES - 1, 0, 0, 0);

    // Quit, or any answer other than Done, returns the quit value.
    ScreenId result = XLibGetQuitValue();
    if (XInputNode* root = BuildComputerTree(); root != nullptr) {
        XDialogClearResult();
        const int16_t answer = XDialogRun(root);
        XDialogClearResult();
        // The leaving buttons gave the palette back; a dialog ended
        // otherwise does not leave the computer's on the screen.
        XPalShow(s.savedPalette);
        // Done saves the options; after a restore the pilot is either reported to the roster on
        // the registration screens or sent to kComputerRestoredScreen elsewhere.
        if (answer == kComputerDoneResult) {
            SaveFrontOptions();
            result = XLibGetResult();
            if (s.pilotChanged != 0) {
                const ScreenId current = GetCurrentScreen();
                if (current == kRegistrationScreens[0] || current == kRegistrationScreens[1]) {
                    RosterPilotRestored();
                } else {
                    result = kComputerRestoredScreen;
                }
            }
        }
    } else {
        XPalShow(s.savedPalette);
        result = XLibGetResult();
    }
    // The tree is freed before the art its draw callbacks read.
    DestroyComputerTree();
    FreeComputerArt();
    FreePalette(s.savedPalette);
    ApplySoundVolumes();
    XSndObjResumeAll();
    return result;
}

// ---------------------------------------------------------------- callbacks
int16_t ComputerTick(XInputNode* node, int32_t frame) {
    PilotComputerState& s = PilotComputer;
    // The root's tick moves the sleeve offset by kSleeveStep, up to kSleeveOut while the corner
    // was seen this frame and down to 0 otherwise. It clears the flag so ComputerInput must report
    // the corner again each frame, and redraws only on a change.
    if (node == s.root) {
        const int16_t offset = node->actionFlag;
        const auto next = static_cast<int16_t>(node->actionCode != 0 ? std::min<int>(offset + kSleeveStep, kSleeveOut)
                                                                      : std::max<int>(offset - kSleeveStep, 0));
        node->actionCode = 0;
        if (next != offset) {
            node->actionFlag = next;
            XViewRequestRedraw();
        }
        return 1;
    }
    // On the Done button's tick with frame 1, the first 32 entries of the current palette are
    // copied into the saved palette and loaded, then the computer's palettes are shown.
    if (node == s.doneButton && frame == 1 && s.savedPalette != nullptr) {
        XPalCopy(XPalGetCurrent(), s.savedPalette, 0, kTextColours, 0);
        XPalUpload(0, kTextColours);
        for (const XPalette* palette : {s.art.armPalette, s.art.screenPalette, s.art.bodyPalette, s.art.medalPalette})
            if (palette != nullptr) XPalShow(palette);
    }
    // A leave button activated last tick ends the dialog now, with its id, after the saved palette
    // is shown; the tick between draws the screen blank.
    if (node->actionFlag != 0) {
        if (s.savedPalette != nullptr) XPalShow(s.savedPalette);
        XDialogSetResult(node->id);
        return 1;
    }
    if (XInpAttrTakeActivated(node) != 0) {
        // Quit asks first; a No leaves everything as it was. Done leaves without asking.
        if (node != s.quitButton || ComputerConfirm(kRowQuitQuestion)) {
            s.visible = 0;
            node->actionFlag = 1;
        }
        XViewRequestRedraw();
    }
    return 1;
}

int16_t ComputerInput(XInputNode* node, const XRect*, const XRect*, uint16_t key, int16_t first, int16_t, int16_t x,
                      int16_t y) {
    PilotComputerState& s = PilotComputer;
    if (key != 0) {
        if (key == kKeyCalibrate) {
            // Calibration needs a present joystick in a nonzero mode; otherwise the key goes
            // unhandled.
            if (XIoJoystickPresent() == 0 || XIoJoystickMode() == 0) return 0;
            // Sound plays during calibration and is paused again after it.
            XSndObjResumeAll();
            XJoyCalRun(0);
            XSndObjPauseAll();
            // The computer's dialog does not keep a result from the calibration.
            XDialogClearResult();
            return 1;
        }
        if (key == kKeyEsc) {
            // Escape presses Done.
            if (s.doneButton != nullptr) XInpAttrSetActivated(s.doneButton);
            return 1;
        }
        return 0;
    }
    if (first == XIN_EVENT_NONE) {
        // The pointer in the sleeve's lower-left corner flags the root for this frame's tick.
        if (x <= kSleeveCornerRight && y >= kSleeveCornerTop) node->actionCode = 1;
        if (s.page == ComputerMedalsPage && s.medals[s.currentMedal].kind == MedalTour) {
            const MedalEntry& entry = s.medals[s.currentMedal];
            int16_t column = 0;
            // A column counts only when it has coins; if both matched, the right one would win.
            if (entry.countA != 0 && XRectContains(&kLeftColumn, x, y) != 0) column = 1;
            if (entry.countB != 0 && XRectContains(&kRightColumn, x, y) != 0) column = 2;
            if (column != s.hoveredColumn) {
                s.hoveredColumn = column;
                XViewRequestRedraw();
            }
        }
        return 1;
    }
    // Only presses go on; they first pick a tab, then go to the click handler of the page shown,
    // which may be the page just picked.
    if (first != XIN_EVENT_PRESS) return 1;
    const int16_t tab = ComputerTabAt(x, y);
    if (tab >= 0 && IsComputerTabAvailable(tab)) SelectComputerPage(tab);
    if (s.page == ComputerFilePage) PilotFileSwitchClick(x, y);
    if (s.page == ComputerOptionsPage) OptionsPageClick(x, y);
    return 1;
}

int16_t ComputerDraw(XInputNode*, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    PilotComputerState& s = PilotComputer;
    // The whole rectangle is cleared black and marked dirty before anything is drawn, so a hidden
    // computer shows black.
    XPaintFillRect(rect, kBlack);
    XDirtyAdd(rect);
    if (s.visible == 0) return 1;
    const ComputerArt& art = s.art;
    // A quarter of the sleeve offset moves the art left: an offset of 40 moves it 10 pixels.
    const auto shift = static_cast<int16_t>(-ComputerSleeveOffset() / 4);
    // Craft and tour medals sit on the medal background; decorations and the other pages sit on
    // the screen.
    const bool medalBack = s.page == ComputerMedalsPage && s.medals[s.currentMedal].kind != MedalDecorations;
    DrawComputerCel(art.arm, 0, shift, 0);
    DrawComputerCel(art.sleeve, 0, shift, 0);
    DrawComputerCel(medalBack ? art.medalBack : art.screen, 0, shift, 0);
    DrawComputerCel(art.body, 0, shift, 0);
    DrawSleeveMarks(shift);
    DrawTabs(clip);
    switch (s.page) {
    case ComputerMedalsPage: DrawMedalPage(); break;
    case ComputerRecordPage: DrawServiceRecord(clip); break;
    case ComputerFilePage: DrawPilotFilePage(); break;
    default: DrawOptionsPage(); break;
    }
    // Drawn last, so the sleeve panel lies over the page.
    DrawSleevePanel();
    return 1;
}

int16_t ComputerPageButtonTick(XInputNode* node, int32_t) {
    PilotComputerState& s = PilotComputer;
    if (XInpAttrTakeActivated(node) == 0) return 1;
    // Next steps forward and Previous back, wrapping at either end.
    const int16_t step = node->id == kComputerNextId ? 1 : -1;
    if (s.page == ComputerMedalsPage) {
        s.currentMedal = Wrap(static_cast<int16_t>(s.currentMedal + step), s.medalCount);
        // A new medal starts with no hovered column and brings its own palette.
        s.hoveredColumn = 0;
        StartMedalPalette();
    } else if (s.page == ComputerRecordPage) {
        // The record's page count is taken again before stepping, in case the record changed.
        UpdateServiceRecordPages();
        s.recordPage = Wrap(static_cast<int16_t>(s.recordPage + step), s.recordPageCount);
    }
    XViewRequestRedraw();
    return 1;
}

int16_t ComputerFileButtonTick(XInputNode* node, int32_t) {
    PilotComputerState& s = PilotComputer;
    if (XInpAttrTakeActivated(node) == 0) return 1;
    if (node->id == kComputerBackupId) {
        if (ComputerConfirm(kRowBackupQuestion)) {
            // A written backup becomes the file page's backup summary.
            if (SavePilotWithBackup() != 0) {
                s.backupRank = CurrentPilotRecord.rank;
                s.backupScore = CurrentPilotRecord.scoreTotal;
            } else {
                ShowMessageBox("The pilot file could not be written.", nullptr, "OK", nullptr);
            }
        }
    } else if (node->id == kComputerRestoreId) {
        if (ComputerConfirm(kRowRestoreQuestion)) {
            // A restored pilot needs new medal entries and the first record page. pilotChanged
            // makes RunPilotComputer report the change, and the backup button follows the restored
            // pilot's outcome.
            const PilotRestore restore = RevertPilot();
            if (restore == PilotRestore::Restored) {
                BuildMedalEntries();
                s.recordPage = 0;
                s.pilotChanged = 1;
                ShowNode(s.backupButton, s.page == ComputerFilePage && PilotActive());
            } else if (restore == PilotRestore::NotWritten) {
                ShowMessageBox("The pilot file could not be written.", nullptr, "OK", nullptr);
            } else {
                ShowMessageBox("The pilot file could not be read.", nullptr, "OK", nullptr);
            }
        }
    }
    XViewRequestRedraw();
    return 1;
}

int16_t ComputerButtonDraw(XInputNode* node, const XRect* rect, const XRect*, int16_t redraw) {
    if (redraw == 0 || PilotComputer.visible == 0) return 1;
    const XBtnPushData* data = XBtnPushGetData(node);
    const bool pressed = data != nullptr && data->pressed != 0;
    // A pressed button fills in the ink colour, so its frame no longer shows.
    XPaintFillRect(rect, pressed ? kInkColour : kButtonColour);
    XPaintFrame(rect, kInkColour);
    char label[64] = "";
    if (data != nullptr) XBtnPushReadText(data->label, label, sizeof label);
    // The backup and restore labels are centred in the rectangle one
    // pixel larger all round: the same centre.
    XFontDrawInRect(label, rect, 0, kLabelColour);
    XDirtyAdd(rect);
    return 1;
}

int16_t ComputerLeaveButtonDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    const PilotComputerState& s = PilotComputer;
    if (redraw == 0 || s.visible == 0 || s.art.buttons == nullptr) return 1;
    const XBtnPushData* data = XBtnPushGetData(node);
    const bool pressed = data != nullptr && data->pressed != 0;
    // Done: cels 0 and 2; Quit: cels 1 and 3.
    const int16_t cel = static_cast<int16_t>((node->id == kComputerDoneId ? 0 : 1) + (pressed ? 2 : 0));
    XStyleDrawActorCentred(s.art.buttons, rect, clip, cel);
    XDirtyAdd(rect);
    return 1;
}

bool ComputerConfirm(int16_t row) {
    // A separate tree run as a nested dialog while the computer's dialog waits.
    XInputNode* box = XInputCreateChild(nullptr, &kConfirmBox, 0, 0);
    if (box == nullptr) return false;
    XInpAttrSetAlign(box, 1, 1);
    box->actionCode = row;
    XInpAttrSetDrawFunc(box, DrawConfirmBox);
    MakeButton(box, Rect(80, 3, 116, 19), OnConfirmButton, kRowYes, 1, ComputerButtonDraw);
    MakeButton(box, Rect(120, 3, 156, 19), OnConfirmButton, kRowNo, 2, ComputerButtonDraw);
    XIoSetPointer(kConfirmPointerX, kConfirmPointerY);
    XDialogClearResult();
    const int16_t answer = XDialogRun(box);
    XDialogClearResult();
    XInputDestroyTree(box);
    // Only No counts as a refusal; any other result counts as Yes.
    return answer != 2;
}

void BuildMedalEntries() {
    PilotComputerState& s = PilotComputer;
    const PilotRecord& p = CurrentPilotRecord;
    s.medalCount = 0;
    s.currentMedal = 0;
    // Decorations are always the first entry, so the list is never empty.
    s.medals[s.medalCount++] = MedalEntry{MedalDecorations, 1, 0, 0};
    for (int16_t craft = 0; craft < kPilotGroups; ++craft) {
        int16_t completed = 0;
        for (uint8_t won : p.combatWon[craft]) completed = static_cast<int16_t>(completed + (won != 0 ? 1 : 0));
        // Crafts with two or more won missions earn a medal whose countA rises with the wins: 2
        // give 0, 3 give 1, and 4 or more give 2.
        if (completed >= 2)
            s.medals[s.medalCount++] = MedalEntry{MedalCraft, craft, static_cast<int16_t>(std::min<int16_t>(completed, 4) - 2), 0};
    }
    for (int16_t tour = 0; tour < kPilotTours; ++tour) {
        const int complete = p.tourStatus[tour] == TourComplete ? 1 : 0;
        // A tour gets an entry once it is complete or has any secondary or bonus bit; its coin
        // counts are the bits set in each mask.
        if (complete + p.secondaryMask[tour] + p.bonusMask[tour] == 0) continue;
        s.medals[s.medalCount++] = MedalEntry{MedalTour, tour, static_cast<int16_t>(std::popcount(p.secondaryMask[tour])),
                                              static_cast<int16_t>(std::popcount(p.bonusMask[tour]))};
    }
}

void SelectComputerPage(int16_t page) {
    PilotComputerState& s = PilotComputer;
    // Picking the current page or one out of range does nothing.
    if (page == s.page || page < 0 || page >= kComputerPages) return;
    const int16_t old = s.page;
    // Leaving the medals restores the computer's palettes; each page hides the buttons it showed
    // before the new one shows its own.
    if (old == ComputerMedalsPage) StartComputerPalettes();
    if (old == ComputerMedalsPage || old == ComputerRecordPage) {
        ShowNode(s.nextButton, false);
        ShowNode(s.previousButton, false);
    }
    if (old == ComputerFilePage) {
        ShowNode(s.backupButton, false);
        ShowNode(s.restoreButton, false);
    }
    s.page = page;
    if (page == ComputerMedalsPage) StartMedalPalette();
    if (page == ComputerMedalsPage || page == ComputerRecordPage) {
        ShowNode(s.nextButton, true);
        ShowNode(s.previousButton, true);
    }
    // The record's page count is taken on arrival.
    if (page == ComputerRecordPage) UpdateServiceRecordPages();
    if (page == ComputerFilePage) {
        // Backup is offered only for an active pilot; restore always shows.
        ShowNode(s.backupButton, PilotActive());
        ShowNode(s.restoreButton, true);
    }
    XViewRequestRedraw();
}

// The options tab is always open; the others need a current pilot.
bool IsComputerTabAvailable(int16_t tab) { return tab == ComputerOptionsPage || HasCurrentPilot(); }

int16_t ComputerTabAt(int16_t x, int16_t y) {
    for (int16_t k = 0; k < kComputerPages; ++k)
        if (XRectContains(&kTabs[k].rect, x, y) != 0) return k;
    return -1;
}

// Reads the sleeve offset kept in the root's actionFlag; 0 while no tree exists.
int16_t ComputerSleeveOffset() { return PilotComputer.root != nullptr ? PilotComputer.root->actionFlag : 0; }

void ResetComputerState() { PilotComputer = PilotComputerState{}; }
