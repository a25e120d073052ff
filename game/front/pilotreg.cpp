/*
 * Runs the pilot registration screen: a roster of the pilot files found in the install directory,
 * a name field, an enter button with a door and hatch animation, a status panel and a delete
 * button with a confirmation dialog. RunPilotRegistration loads the film, builds the input tree
 * and runs the screen loop, and the node and actor callbacks do the rest. On frame 0 the roster
 * tick scans the directory, after finishing any save that was stopped between its renames. On
 * every tick after that, the roster tick matches the typed name against the roster and picks the
 * selection from it. A press on enter is checked by RegistrationPressState. A completed click
 * makes the enter tick create the pilot when no listed pilot has that name, then load it. All
 * state is the single `reg`, which is rebuilt each time the screen starts.
 */
#include "game/front/pilotreg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "game/flight/flightfile.h"
#include "game/flight/installnames.h"
#include "game/flight/pilot.h"
#include "game/flight/safesave.h"
#include "game/front/briefmap.h"
#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "game/front/startenv.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xstyle.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"
#include "pc/pc.h"

namespace {

// The screen's resource file; the same name is given when a resource cannot be found.
constexpr const char* kFileName = "register.pqd";
// Where the pointer is put when the screen opens.
constexpr int16_t kPointerX = 124, kPointerY = 106;
// The front-end voice line the screen plays as its first frame ends ("reg1").
constexpr int16_t kWelcomeVoice = 1;
// The pointer is moved here after each key the name field takes.
constexpr int16_t kTypedPointerX = 280, kTypedPointerY = 115;

// Backspace and Delete both remove the last character of the name field; the calibrate key only
// acts inside the confirmation box.
constexpr uint16_t kKeyBackspace = 8;
constexpr uint16_t kKeyDelete = 0x5300;
constexpr uint16_t kKeyCalibrate = 0x2E00;

// Game text rows.
constexpr int16_t kRowMessageBase = 10;  // + the panel state
// Heading rows typed out at the top of the status panel; row 18 is both the delete button's label
// and the start of the delete question.
constexpr int16_t kRowHeading1 = 13;
constexpr int16_t kRowHeading2 = 14;
constexpr int16_t kRowDelete = 18;
constexpr int16_t kRowYes = 19;
constexpr int16_t kRowNo = 20;

// Colours.
constexpr int16_t kListColour = 240;
// The colour ramp used by TypeOut and DrawRules. Colour 247 is the brightest value either of them
// draws.
constexpr int16_t kRampFirst = 240;  // 240..247, darkest first
constexpr int16_t kRampLast = 247;
constexpr int16_t kPanelColour = 16;
constexpr int16_t kNameColour = 15;
constexpr int16_t kSelectedColour = 14;
constexpr int16_t kLostColour = 4;
constexpr int16_t kShadowColour = 16;
constexpr int16_t kBoxLight = 28, kBoxDark = 18, kBoxFace = 22;
constexpr int16_t kFontSlot = 1;

// Front-end effects.
constexpr int16_t kDoorOpenSound = 1;
constexpr int16_t kDoorClosedSound = 5;
constexpr int16_t kHatchSound = 8;
// The hatch sound plays as the opening hatch reaches cel 3.
constexpr int16_t kHatchSoundCel = 3;
constexpr int16_t kHatchVolume = 64;
constexpr int16_t kPanelSound = 9;
// Step on which the panel sound plays after each change of panel state.
constexpr int16_t kPanelSoundStep = 2;
constexpr int16_t kPanelVolume = 64;
// The panel message shows from step 16 on, and the rule under the headings reaches full width at
// step 16.
constexpr int16_t kMessageStep = 16;
constexpr int16_t kRuleSteps = 16;

// XRect stores top, left, bottom, right. This helper takes left, top, right, bottom, so the
// constants below read as x0, y0, x1, y1.
constexpr XRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

constexpr XRect kWhole = Rect(0, 0, 320, 200);
constexpr XRect kEnterRect = Rect(240, 80, 320, 150);
constexpr XRect kListRect = Rect(75, 102, 127, 174);
constexpr XRect kFieldRect = Rect(75, 176, 127, 186);
constexpr XRect kPreviousRect = Rect(75, 189, 85, 197);
constexpr XRect kNextRect = Rect(117, 189, 127, 197);
constexpr XRect kPanelRect = Rect(149, 102, 201, 188);
constexpr XRect kDeleteRect = Rect(148, 189, 200, 198);
constexpr XRect kIndicatorRect = Rect(92, 192, 111, 196);
// Size of the confirmation box only; ConfirmDelete places it with an alignment.
constexpr XRect kConfirmBox = Rect(0, 0, 180, 46);

// The two page buttons share one tick and are told apart by these ids. The confirmation ids are
// the dialog results that the yes and no buttons set.
constexpr int16_t kPreviousId = 1, kNextId = 2;
constexpr int16_t kConfirmYes = 1, kConfirmNo = 2;

// Everything the screen keeps between callbacks. It is replaced by a default instance when the
// screen starts and by ResetPilotRegistrationState.
struct RegistrationState {
    PilotRoster roster;
    RegistrationText field;
    XActor* back1 = nullptr;
    XActor* back2 = nullptr;
    XActor* door = nullptr;
    XActor* hatch = nullptr;
    XActor* symbols = nullptr;
    XInputNode* enter = nullptr;
    XInputNode* deleteButton = nullptr;
    // Passed to XBtnPushFollow, which keeps the state of the press it is following in it.
    int16_t enterPressed = 0;  // the press is followed (the pilot may be entered)
    // Drives the door and hatch: they open one cel per frame while this is true and close
    // otherwise.
    bool enterHeld = false;    // held over the button
    // Set once a pilot has been loaded, so a later activation of enter does nothing.
    bool entered = false;
    int16_t panelState = PanelIdle;
    // Ticks since the last SetPanelState. Typing, the rules, the message and the sound are all
    // timed by it.
    int16_t panelStep = 0;
    bool deleteShown = false;
    // The frame number last passed to the roster tick; the name field's caret blinks by it.
    int32_t frame = 0;
    char question[2 * kGameTextRowBytes] = {};
};
RegistrationState reg;

// Upper-cases ASCII letters only; every other byte is returned unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }


// The pilot files' extension and directory pattern as the screen names
// them (".KPL", "*.KPL").
std::string PilotExtension() { return UpperName(kPilotFileExtension); }
// The extension with a leading "*", used as the find pattern for pilot files.
std::string PilotPattern() {
    std::string pattern(1, '*');
    pattern += PilotExtension();
    return pattern;
}

// Compares ignoring letter case and is true only when both strings end together. "ace" and "ACE"
// match; "AC" and "ACE" do not.
bool SameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (Upper(*a) != Upper(*b)) return false;
    return *a == *b;
}

// The install directory as "x:\DIR\" (its files are named after it).
std::string InstallFolder() {
    // InstallDirectory is copied with its last byte forced to a terminator, so the string is
    // always terminated even when the field is full.
    char directory[kInstallDirectorySize];
    std::memcpy(directory, InstallDirectory, sizeof directory - 1);
    directory[sizeof directory - 1] = '\0';
    // Drive 'C' and directory "GAME" give "C:\GAME\".
    return std::string{InstallDrive, ':', '\\'} + directory + "\\";
}

// The install directory's files that match `pattern` ("*.KPL"), by name.
std::vector<std::string> InstallFilesMatching(const std::string& folder, const char* pattern) {
    // Returns names in the order the find calls deliver them; callers sort them when order
    // matters.
    std::vector<std::string> files;
    const std::string wildcard = folder + pattern;
    pc::FindData found{};
    for (unsigned result = pc::dosFindFirst(wildcard.c_str(), 0, &found); result == 0;
         result = pc::dosFindNext(&found)) {
        // Called for each file found, during what can be a long directory walk.
        XTimerUpdate();
        // Bounded by the size of the name field, so a name that fills the field without a
        // terminator is still copied whole.
        files.emplace_back(found.name, strnlen(found.name, sizeof found.name));
    }
    // Called once the walk ends, including when the first find found nothing.
    pc::dosFindClose(&found);
    return files;
}

// The part before the first dot, or the whole name when it has none.
std::string StemOf(const std::string& file) { return file.substr(0, file.find('.')); }

// The copies a pilot's saves leave beside his file: the new and old copies
// of a save ("*.KPN", "*.KPO", named for pilot files alone), and those of
// the earlier naming ("*.NEW", "*.OLD"), which any program's files may
// carry.
std::vector<std::string> SaveCopyPatterns() {
    const std::string pilots = PilotPattern();
    return {NewCopyName(pilots.c_str()), OldCopyName(pilots.c_str()), std::string("*") + kEarlierNewCopyExtension,
            std::string("*") + kEarlierOldCopyExtension};
}

// Every pilot's save that a stop left between its renames is finished, so
// that the roster lists the pilot with his newest whole record.
void FinishInterruptedPilotSaves(const std::string& folder) {
    // Stems are gathered from all four patterns, then sorted and de-duplicated. "ACE.KPN" and
    // "ACE.KPO" therefore finish ACE's save only once.
    std::vector<std::string> stems;
    for (const std::string& pattern : SaveCopyPatterns())
        for (const std::string& copy : InstallFilesMatching(folder, pattern.c_str())) stems.push_back(StemOf(copy));
    std::sort(stems.begin(), stems.end());
    stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
    BeginInstallFileAccess();
    for (const std::string& stem : stems) {
        // The temporary pilot file's stem is skipped, so it is never treated as a pilot.
        if (IsReservedPilotName(stem.c_str())) continue;
        const std::string file = stem + kPilotFileExtension;
        // The save under the current naming is finished first, then any save left under the
        // earlier naming.
        FinishInterruptedSave(file.c_str(), kPilotFileSize);
        FinishEarlierPilotSave(file.c_str());
    }
    EndInstallFileAccess();
}

// Deletes the pilot's side copies: false when one stays.
bool DeletePilotSideCopies(const std::string& stem) {
    const std::string file = stem + kPilotFileExtension;
    // Copies with the earlier extensions are deleted only when IsPilotsEarlierCopy accepts them,
    // since any program's files may carry those extensions.
    const std::string fresh = SaveCopyName(file.c_str(), kEarlierNewCopyExtension);
    const std::string old = SaveCopyName(file.c_str(), kEarlierOldCopyExtension);
    BeginInstallFileAccess();
    std::vector<std::string> copies = {NewCopyName(file.c_str()), OldCopyName(file.c_str())};
    if (IsPilotsEarlierCopy(fresh.c_str())) copies.push_back(fresh);
    if (IsPilotsEarlierCopy(old.c_str())) copies.push_back(old);
    bool gone = true;
    for (const std::string& copy : copies) {
        // Absent copies are skipped. A copy still there after its delete makes the result false,
        // but the remaining copies are still tried.
        if (FlightInstallFileThere(copy.c_str()) == 0) continue;
        DeleteFlightInstallFile(copy.c_str());
        if (FlightInstallFileThere(copy.c_str()) != 0) gone = false;
    }
    EndInstallFileAccess();
    return gone;
}

// Null while nothing is selected (-1) or when the index lies beyond the entries.
const RosterEntry* Selected() {
    const PilotRoster& r = reg.roster;
    if (r.selected < 0 || static_cast<size_t>(r.selected) >= r.entries.size()) return nullptr;
    return &r.entries[static_cast<size_t>(r.selected)];
}

// Bounded by kRosterNameBytes, so a full name with no terminator is still read correctly.
std::string EntryName(const RosterEntry& entry) { return std::string(entry.name, strnlen(entry.name, kRosterNameBytes)); }

// Resets the step, so every new state replays the panel's typing, rules and sound from the start.
void SetPanelState(int16_t state) {
    reg.panelState = state;
    reg.panelStep = 0;
}

void ShowDeleteButton(bool shown) {
    // Acts only on a change of visibility. Hiding also marks both backdrop actors changed, so the
    // area under the button is drawn again.
    if (reg.deleteButton == nullptr || shown == reg.deleteShown) return;
    reg.deleteShown = shown;
    if (shown) {
        XInpAttrShowEnable(reg.deleteButton);
        XInpAttrSetRedraw(reg.deleteButton);
    } else {
        XInpAttrHideDisable(reg.deleteButton);
        if (reg.back2 != nullptr) XActorSetChanged(reg.back2);
        if (reg.back1 != nullptr) XActorSetChanged(reg.back1);
    }
}

// Clamps to cels 0 through celCount - 1. Does nothing for a null actor or one without cels.
void SetCel(XActor* actor, int16_t cel) {
    if (actor == nullptr || actor->celCount <= 0) return;
    XActorSetFrame(actor, std::clamp<int16_t>(cel, 0, static_cast<int16_t>(actor->celCount - 1)), 0);
}

// 0 for a null actor; the fractional part of the frame is dropped.
int16_t CelOf(const XActor* actor) {
    if (actor == nullptr) return 0;
    int16_t cel = 0, fraction = 0;
    XActorGetFrame(actor, &cel, &fraction);
    return cel;
}

// Reports a missing actor by its film tag and name, and still returns the null it found.
XActor* FilmActor(uint32_t tag, const char* name) {
    XActor* actor = XActorFind(tag, name);
    if (actor == nullptr) ScreenResourceMissing(kFileName, tag == XACTOR_TAG_ANIM ? "ANIM" : "DELT", name);
    return actor;
}

void Shadowed(const char* text, int32_t x, int32_t y, int16_t colour) {
    XFontShadowOn(kFontSlot);
    XFontDrawAt(text, static_cast<int16_t>(x), static_cast<int16_t>(y), kFontSlot, colour);
    XFontShadowOff(kFontSlot);
}

// Selects the screen's font slot only for the measurement and restores the previously selected
// slot afterwards.
int16_t TextWidth(const std::string& text) {
    const int16_t old = XFontSelect(kFontSlot);
    const auto width = static_cast<int16_t>(XFontStringWidth(text.c_str()));
    XFontSelect(old);
    return width;
}

// The text in lines that fit `width` pixels, broken at blanks (a word
// longer than a line stands alone, cut by the clip).
std::vector<std::string> Wrapped(const char* text, int16_t width) {
    std::vector<std::string> lines;
    std::string line;
    const std::string all = text != nullptr ? text : "";
    size_t at = 0;
    while (at < all.size()) {
        // Runs of blanks produce empty words, which are skipped, so "A  B" wraps exactly like "A
        // B".
        const size_t blank = all.find(' ', at);
        const std::string word = all.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        at = blank == std::string::npos ? all.size() : blank + 1;
        if (word.empty()) continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        // The first word of a line is always taken, however wide. A word moves to a new line only
        // when adding it would make the current line too wide.
        if (!line.empty() && TextWidth(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Draws the first `shown` characters of the text from (x, y), each in the
// ramp by its age: a character typed `age` frames ago has colour 240 + age
// (247 at most). The count of characters in the text.
int16_t TypeOut(const char* text, int32_t x, int32_t y, int32_t shown) {
    // Shown 3 on "ABCDE" draws A, B and C in colours 242, 241 and 240. A shown of 0 or less draws
    // nothing, but the full length is still returned.
    const auto length = static_cast<int16_t>(std::strlen(text));
    for (int32_t i = 0; i < length && i < shown; ++i) {
        const char one[2] = {text[i], '\0'};
        // A character typed shown - 1 - i frames ago gets 240 plus that age, capped at 247.
        const auto colour = static_cast<int16_t>(std::min<int32_t>(kRampFirst + shown - 1 - i, kRampLast));
        XFontDrawAt(one, static_cast<int16_t>(x), static_cast<int16_t>(y), kFontSlot, colour);
        x += TextWidth(one);
    }
    return length;
}

// The rule at top + 17 grows over 16 steps. On a panel 52 wide the usable width is 48, so step 4
// draws 12 pixels.
void DrawRules(const XRect& r, int16_t step) {
    const int32_t width = r.right - r.left - 4;
    const int32_t grown = std::min<int32_t>(step, kRuleSteps) * width / kRuleSteps;
    if (grown > 0) XPaintHLine(static_cast<int16_t>(r.left + 2), static_cast<int16_t>(r.top + 17), static_cast<int16_t>(grown), kRampLast);
    // A sweep of eight lines moving down the panel once, brightest first.
    for (int16_t k = 0; k < kRampLast - kRampFirst + 1; ++k) {
        // Line k of the sweep sits k rows behind its head and gets colour 247 - k. Lines on or
        // above the rule, or on the last two rows, are skipped, so the sweep leaves the 86-row
        // panel from step 74 on.
        const int32_t y = r.top + 18 + step - k;
        if (y <= r.top + 17 || y >= r.bottom - 1) continue;
        XPaintHLine(static_cast<int16_t>(r.left + 2), static_cast<int16_t>(y), static_cast<int16_t>(width),
                    static_cast<int16_t>(kRampLast - k));
    }
}

// The delete confirmation box.
int16_t ConfirmBoxDraw(XInputNode*, const XRect* rect, const XRect*, int16_t redraw) {
    // Nothing is drawn unless a redraw is asked for. When it is, the text is drawn first in the
    // shadow colour, one pixel down and right, and then in the name colour over it.
    if (redraw == 0) return 1;
    XPaintBevelFilled(rect, kBoxLight, kBoxDark, kBoxFace, 0);
    const XRect line = Rect(rect->left, static_cast<int16_t>(rect->top + 4), rect->right, static_cast<int16_t>(rect->top + 16));
    XRect shadow = line;
    XRectOffset(&shadow, 1, 1);
    XFontDrawInRect(reg.question, &shadow, kFontSlot, kShadowColour);
    XFontDrawInRect(reg.question, &line, kFontSlot, kNameColour);
    XDirtyAdd(rect);
    return 1;
}

int16_t ConfirmBoxInput(XInputNode*, const XRect*, const XRect*, uint16_t key, int16_t, int16_t, int16_t, int16_t) {
    // Pointer events are taken. Of the keys, only the calibrate key is taken, and only when a
    // joystick is present; it runs the calibration and then clears the dialog result.
    if (key == 0) return 1;
    if (key != kKeyCalibrate || XIoJoystickPresent() == 0) return 0;
    XJoyCalRun(0);
    XDialogClearResult();
    return 1;
}

int16_t ConfirmButtonTick(XInputNode* node, int32_t) {
    // The activated button's id becomes the dialog result: 1 for yes, 2 for no.
    if (XInpAttrTakeActivated(node) != 0) XDialogSetResult(node->id);
    return 1;
}

bool ConfirmDelete(const std::string& name) {
    // The question reads as row 18's text, then the name, then "?".
    std::snprintf(reg.question, sizeof reg.question, "%s %s?", GetGameText(kRowDelete), name.c_str());
    XInputNode* box = XInputCreateChild(nullptr, &kConfirmBox, 0, 0);
    // Without a box there is no question, and the answer is no, so nothing is deleted.
    if (box == nullptr) return false;
    XInpAttrSetAlign(box, 1, 1);
    box->mode = XIN_MODE_CLICK;
    XInpAttrSetDrawFunc(box, ConfirmBoxDraw);
    XInpAttrSetInputFunc(box, ConfirmBoxInput);
    const XRect yes = Rect(24, 24, 84, 38);
    const XRect no = Rect(96, 24, 156, 38);
    XBtnPushCreate(box, &yes, 0, ConfirmButtonTick, GetGameText(kRowYes), kConfirmYes);
    XBtnPushCreate(box, &no, 0, ConfirmButtonTick, GetGameText(kRowNo), kConfirmNo);
    // The dialog result is cleared both before the run and after it.
    XDialogClearResult();
    const int16_t answer = XDialogRun(box);
    XDialogClearResult();
    XInputDestroyTree(box);
    return answer == kConfirmYes;
}

int16_t ClickInput(XInputNode* node, const XRect*, const XRect*, uint16_t key, int16_t first, int16_t, int16_t, int16_t) {
    // Only pointer events are handled. A press marks the button activated, and the button's tick
    // takes the activation.
    if (key != 0) return 0;
    if (first == XIN_EVENT_PRESS) XInpAttrSetActivated(node);
    return 1;
}

XInputNode* MakeNode(XInputNode* parent, const XRect& rect, uint8_t mode) {
    XInputNode* node = XInputCreateNode(parent, &rect, 0, 0);
    node->mode = mode;
    return node;
}

// A full-screen root holds the enter area, the roster list, the name field, the two page buttons,
// the status panel and the delete button.
void MakeTree() {
    XInputNode* root = XInputCreateNode(nullptr, &kWhole, 0, 0);
    root->mode = XIN_MODE_NONE;
    reg.enter = MakeNode(root, kEnterRect, XIN_MODE_HOVER);
    XInpAttrSetInputFunc(reg.enter, RegistrationEnterInput);
    XInpAttrSetTickFunc(reg.enter, RegistrationEnterTick);

    XInputNode* list = MakeNode(root, kListRect, XIN_MODE_RELEASE);
    XInpAttrSetAlwaysRedraw(list);
    XInpAttrSetInputFunc(list, RosterListInput);
    XInpAttrSetTickFunc(list, RosterListTick);
    XInpAttrSetDrawFunc(list, RosterListDraw);

    XInputNode* field = MakeNode(root, kFieldRect, XIN_MODE_NONE);
    XInpAttrSetAlwaysRedraw(field);
    XInpAttrSetInputFunc(field, NameFieldInput);
    XInpAttrSetDrawFunc(field, NameFieldDraw);

    // Both page buttons use ClickInput and RosterPageTick; the id decides the direction.
    for (const auto& [rect, id] : {std::pair{kPreviousRect, kPreviousId}, std::pair{kNextRect, kNextId}}) {
        XInputNode* button = MakeNode(root, rect, XIN_MODE_CLICK);
        button->id = id;
        XInpAttrSetInputFunc(button, ClickInput);
        XInpAttrSetTickFunc(button, RosterPageTick);
    }

    XInputNode* panel = MakeNode(root, kPanelRect, XIN_MODE_NONE);
    XInpAttrSetAlwaysRedraw(panel);
    XInpAttrSetTickFunc(panel, StatusPanelTick);
    XInpAttrSetDrawFunc(panel, StatusPanelDraw);

    // The delete button starts hidden and disabled, which matches deleteShown false.
    // RosterListTick shows it while a roster entry is selected.
    reg.deleteButton = XBtnPushCreateSmall(root, &kDeleteRect, 0, DeletePilotTick, GetGameText(kRowDelete), 0);
    if (reg.deleteButton != nullptr) {
        // The backdrop under it is drawn every frame: so is the button,
        // while it is shown.
        XInpAttrSetAlwaysRedraw(reg.deleteButton);
        XInpAttrHideDisable(reg.deleteButton);
    }
    reg.deleteShown = false;
}

void LoadArt(ShellRecord* shell) {
    // The "register" film is used for the registration screen, and also when there is no shell;
    // "reg2" is used for any other current screen.
    const ScreenId id = shell != nullptr ? shell->current : kRegistrationScreen;
    const char* name = id == kRegistrationScreen ? "register" : "reg2";
    XFilm* film = XFilmLoad(name, &kWhole, 0, 0, 0);
    if (film == nullptr) ScreenResourceMissing(kFileName, "FILM", name);
    XFilmSetPalette(film, shell != nullptr ? shell->palette : nullptr);
    reg.back1 = FilmActor(XACTOR_TAG_DELT, "reg-bak1");
    XActorClearAlwaysRedraw(reg.back1);
    XActorSetChanged(reg.back1);
    reg.back2 = FilmActor(XACTOR_TAG_DELT, "reg-bak2");
    // This backdrop actor is drawn by PageIndicatorDraw, which draws the delta and then the page
    // numbers over it.
    XActorSetDrawFunc(reg.back2, PageIndicatorDraw);
    reg.door = FilmActor(XACTOR_TAG_ANIM, "reg-dora");
    XActorSetTickFunc(reg.door, RegistrationDoorTick);
    reg.hatch = FilmActor(XACTOR_TAG_ANIM, "reg-trpa");
    XActorSetTickFunc(reg.hatch, RegistrationHatchTick);
    // Loaded apart from the film. Only StatusPanelDraw draws it, as the rank badge.
    reg.symbols = XActAnimLoad("symbols", &kWhole, 0, 0, 0);
    if (reg.symbols == nullptr) ScreenResourceMissing(kFileName, "ANIM", "symbols");
    // Drawn only by the status panel: off from the first frame on.
    XActorSetTimeline(reg.symbols, 0, 0);
    XActorSwitchOff(reg.symbols);
}

// One animation of the enter button: open a cel a frame while the button
// is held, close otherwise. The cel after the step.
int16_t StepAnimation(XActor* actor) {
    const int16_t cel = CelOf(actor);
    if (reg.enterHeld) {
        const int16_t next = static_cast<int16_t>(std::min<int32_t>(cel + 1, actor->celCount - 1));
        SetCel(actor, next);
        return next;
    }
    const auto next = static_cast<int16_t>(std::max(cel - 1, 0));
    SetCel(actor, next);
    return next;
}

}  // namespace

// ---------------------------------------------------------------- the name field
char RegistrationTextChar(uint16_t key, bool fileName) {
    // Only 7-bit keys are accepted, and letters come back upper case. File names also accept
    // digits, '_' and '-'; other text accepts only blank and apostrophe. A refused key gives 0.
    if (key > 0x7F) return 0;
    const char c = static_cast<char>(key);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Upper(c);
    if (fileName) return (c >= '0' && c <= '9') || c == '_' || c == '-' ? c : 0;
    return c == ' ' || c == '\'' ? c : 0;
}

bool RegistrationTextKey(RegistrationText* field, uint16_t key) {
    if (field == nullptr) return false;
    const size_t length = strnlen(field->text, kRegistrationTextLength);
    // Erasing is reported as handled and changed even when the field is already empty.
    if (key == kKeyBackspace || key == kKeyDelete) {
        if (length > 0) field->text[length - 1] = '\0';
        field->changed = true;
        return true;
    }
    const char c = RegistrationTextChar(key, field->fileName);
    if (c == 0) return false;
    // A character past the limit is dropped, but the key still counts as handled and changed. This
    // keeps a full field from passing the key on.
    const size_t limit = field->fileName ? kRegistrationNameLength : kRegistrationTextLength;
    if (length < limit) {
        field->text[length] = c;
        field->text[length + 1] = '\0';
    }
    field->changed = true;
    return true;
}

// ---------------------------------------------------------------- the roster
int16_t RosterPageCount(size_t count) {
    // Rounds up and is never below 1. No pilots give 1 page; kRosterPageSize + 1 pilots give 2.
    const size_t pages = (count + kRosterPageSize - 1) / kRosterPageSize;
    return static_cast<int16_t>(std::clamp<size_t>(pages, 1, INT16_MAX));
}

int16_t RosterRowAt(int16_t y) {
    // y from 1 to the row pitch gives row 0, and pitch + 1 to twice the pitch gives row 1. A y of
    // 0, a negative y or a row beyond the page gives -1.
    const int32_t row = (y + kRosterRowPitch - 1) / kRosterRowPitch - 1;
    return row >= 0 && row < kRosterPageSize && y >= 0 ? static_cast<int16_t>(row) : int16_t{-1};
}

void ScanPilotRoster() {
    PilotRoster& r = reg.roster;
    // The roster is cleared first, so it stays empty when there is no install drive.
    r = PilotRoster{};
    if (InstallDrive == 0) return;
    const std::string folder = InstallFolder();
    // Stopped saves are finished before the listing, so each listed file holds the pilot's newest
    // whole record.
    FinishInterruptedPilotSaves(folder);
    std::vector<std::string> files;
    for (std::string& file : InstallFilesMatching(folder, PilotPattern().c_str())) {
        // The temporary copy of a flown pilot is no pilot of its own.
        if (!IsReservedPilotName(StemOf(file).c_str())) files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end());
    r.entries.resize(files.size());
    uint8_t bytes[kPilotRecordSize];
    for (size_t i = 0; i < files.size(); ++i) {
        XTimerUpdate();
        const std::string& file = files[i];
        const size_t dot = file.find('.');
        // The listed name is the part before the dot, cut to 8 characters.
        const std::string base = file.substr(0, std::min(dot, kPilotNameSize - 1));
        BeginInstallFileAccess();
        // Only one record is read from each file.
        const PilotFileState state = ReadPilotRecords(file.c_str(), bytes, 1);
        EndInstallFileAccess();
        PilotRecord record;
        // An entry whose file cannot be read is left with an empty name. The list's drawing and
        // input, and the delete, skip entries with an empty name.
        if (state != PilotFileState::Read || !ReadRecord(bytes, sizeof bytes, record)) continue;
        RosterEntry& entry = r.entries[i];
        std::memcpy(entry.name, base.data(), base.size());
        entry.status = record.lastOutcome;
        entry.rank = record.rank;
        entry.tour = record.currentTour;
        entry.score = record.scoreTotal;
    }
    r.pageCount = RosterPageCount(r.entries.size());
}

const PilotRoster& GetPilotRoster() { return reg.roster; }

// Selection is by name with letter case ignored; a null or empty name selects nothing.
void SelectRosterName(const char* name) {
    PilotRoster& r = reg.roster;
    int16_t found = -1;
    if (name != nullptr && name[0] != '\0') {
        for (size_t i = 0; i < r.entries.size(); ++i) {
            if (SameName(EntryName(r.entries[i]).c_str(), name)) {
                found = static_cast<int16_t>(i);
                break;
            }
        }
    }
    // The page is turned only when the selection changes, so the player's own page turns survive
    // the per-tick matching.
    if (found == r.selected) return;
    r.selected = found;
    // Shows the page holding the entry: index 9 with 8 rows per page gives page 1.
    if (found >= 0) TurnRosterPage(static_cast<int16_t>(found / kRosterPageSize));
}

void TurnRosterPage(int16_t page) {
    PilotRoster& r = reg.roster;
    const int16_t count = std::max<int16_t>(r.pageCount, 1);
    // Wraps in both directions. With 3 pages, page -1 becomes 2 and page 3 becomes 0.
    r.page = static_cast<int16_t>(((page % count) + count) % count);
    // Index of the first entry on the page.
    r.first = static_cast<int16_t>(r.page * kRosterPageSize);
}

bool DeleteSelectedPilot() {
    PilotRoster& r = reg.roster;
    const RosterEntry* entry = Selected();
    // Returns false, with nothing deleted, when no entry with a name is selected or there is no
    // install drive.
    if (entry == nullptr || entry->name[0] == '\0' || InstallDrive == 0) return false;
    const std::string file = EntryName(*entry) + PilotExtension();
    const std::string path = InstallFolder() + file;
    // The side copies go first: one left behind would bring the pilot back
    // (a save finished) or become a new pilot's backup.
    if (!DeletePilotSideCopies(EntryName(*entry))) {
        pc::eprintf("%s: a copy of it cannot be deleted; the pilot is kept\n", file.c_str());
        return false;
    }
    BeginInstallFileAccess();
    const int failed = pc::remove(path.c_str());
    EndInstallFileAccess();
    // On any failure the entry stays in the roster and the selection is kept.
    if (failed != 0) {
        pc::eprintf("%s: cannot be deleted; the pilot is kept\n", file.c_str());
        return false;
    }
    // The entry goes, the selection is cleared and the page count is recomputed.
    r.entries.erase(r.entries.begin() + r.selected);
    r.selected = -1;
    r.pageCount = RosterPageCount(r.entries.size());
    // The page is kept unless it is now past the last one. On page 1 of 2, dropping to 1 page
    // moves to page 0.
    TurnRosterPage(std::min<int16_t>(r.page, static_cast<int16_t>(r.pageCount - 1)));
    // Clears the current pilot record after every successful delete, whichever pilot was loaded.
    ClearPilotRecord();
    return true;
}

void RosterPilotRestored() {
    PilotRoster& r = reg.roster;
    // Does nothing without a valid selection; otherwise sets the selected entry's rank to 0.
    if (r.selected < 0 || static_cast<size_t>(r.selected) >= r.entries.size()) return;
    r.entries[static_cast<size_t>(r.selected)].rank = 0;
}

// ---------------------------------------------------------------- the screen
ScreenId RunPilotRegistration(ShellRecord* shell) {
    // The temporary pilot file is deleted each time the screen starts.
    DeleteTempPilot();
    XIoSetPointer(kPointerX, kPointerY);
    reg = RegistrationState{};
    // The resource file stays open until the screen loop ends, and the film and actors are loaded
    // from it.
    XResFile* file = OpenScreenResourceFile(kFileName);
    XViewAddErase();
    XViewEraseAllOff();
    LoadArt(shell);
    // Calibration runs here only when enabling the joystick reports non-zero.
    if (XIoEnableJoystick() != 0) XJoyCalRun(0);
    MakeTree();
    XViewSetFrameHook(RegistrationFrameHook);
    RunScreenLoop();
    XInpCallResetCapture();
    XViewClearFrameHook();
    XViewEraseAllOn();
    if (XCursorIsVisible() != 0) XCursorHide();
    XResCloseFile(file);
    // Pointers into the film and the input tree are cleared once the loop ends and the file is
    // closed.
    reg.back1 = reg.back2 = reg.door = reg.hatch = reg.symbols = nullptr;
    reg.enter = reg.deleteButton = nullptr;
    // The result set during the loop, such as kRegistrationResult from the enter tick.
    return XLibGetResult();
}

const char* RegistrationPanelMessage(int16_t state) {
    // These two states have fixed texts; every other state reads game text row 10 + state.
    switch (state) {
    case PanelRefusedName: return "That name is the game's own";
    case PanelNotLoaded: return "This pilot's file cannot be read";
    default: return GetGameText(static_cast<int16_t>(kRowMessageBase + state));
    }
}

int16_t RegistrationPressState(const char* name, const RosterEntry* selected) {
    // Checked in this order: no name, then the reserved name, then a selected pilot's killed or
    // captured status. A name that matches no listed pilot passes as opening.
    if (name == nullptr || name[0] == '\0') return PanelNoName;
    if (IsReservedPilotName(name)) return PanelRefusedName;
    if (selected != nullptr && selected->status == RosterKilled) return PanelKilled;
    if (selected != nullptr && selected->status == RosterCaptured) return PanelCaptured;
    return PanelOpening;
}

int16_t RegistrationEnterInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                               int16_t second, int16_t x, int16_t y) {
    if (key != 0) return 0;
    // A press that is refused sets the panel state and stops, so the button is never followed and
    // enter cannot be activated.
    if (first == XIN_EVENT_PRESS) {
        const int16_t state = RegistrationPressState(reg.field.text, Selected());
        SetPanelState(state);
        if (state == PanelRefusedName)
            pc::eprintf("%s: the name of the temporary pilot file; no pilot is made or entered\n", reg.field.text);
        reg.enterPressed = 0;
        if (state != PanelOpening) return 1;
    } else if (reg.enterPressed == 0 && !reg.enterHeld) {
        return 1;
    }
    const int16_t click = XBtnPushFollow(&reg.enterPressed, rect, first, second, x, y);
    reg.enterHeld = reg.enterPressed != 0;
    // A completed click moves the panel to accepted and activates the node for
    // RegistrationEnterTick.
    if (click != 0) {
        SetPanelState(PanelAccepted);
        XInpAttrSetActivated(node);
    }
    return 1;
}

int16_t RegistrationEnterTick(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) == 0 || reg.entered) return 1;
    // Copies the name before CreatePilot or LoadPilot runs.
    const std::string name = reg.field.text;
    // The pilot before, kept when this one cannot be loaded.
    char before[kPilotNameSize];
    GetPilotName(before, sizeof before);
    const PilotRecord record = CurrentPilotRecord;
    const int16_t difficulty = CurrentFrontOptions.difficulty;
    // No selection means no listed pilot matches the typed name, so a new pilot is created first.
    // A failed create is found by the load that follows.
    if (Selected() == nullptr) CreatePilot(name.c_str());
    // A failed LoadPilot sets the difficulty option to 1. The name, record and difficulty saved
    // above are put back, so the pilot from before stays current.
    if (LoadPilot(name.c_str()) == 0) {
        SetPilotName(before);
        CurrentPilotRecord = record;
        CurrentFrontOptions.difficulty = difficulty;
        pc::eprintf("%s%s: cannot be loaded; the pilot is not entered\n", name.c_str(), kPilotFileExtension);
        SetPanelState(PanelNotLoaded);
        return 1;
    }
    reg.entered = true;
    XLibSetResult(kRegistrationResult);
    return 1;
}

int16_t RosterListInput(XInputNode*, const XRect*, const XRect*, uint16_t key, int16_t first, int16_t, int16_t,
                        int16_t y) {
    if (key != 0) return 0;
    // Acts only on a release that lands on a named entry. It copies that name into the field and
    // selects the entry.
    if (first != XIN_EVENT_RELEASE) return 1;
    const int16_t row = RosterRowAt(y);
    if (row < 0) return 1;
    const PilotRoster& r = reg.roster;
    const size_t index = static_cast<size_t>(r.first + row);
    if (index >= r.entries.size() || r.entries[index].name[0] == '\0') return 1;
    std::snprintf(reg.field.text, sizeof reg.field.text, "%s", EntryName(r.entries[index]).c_str());
    reg.field.changed = true;
    reg.roster.selected = static_cast<int16_t>(index);
    return 1;
}

int16_t RosterListTick(XInputNode*, int32_t frame) {
    reg.frame = frame;
    // The directory is scanned on the screen's first frame only.
    if (frame == 0) ScanPilotRoster();
    // Each tick the selection is rebuilt from the typed text, so typing a listed name selects it
    // and any other text clears the selection.
    SelectRosterName(reg.field.text);
    reg.field.changed = false;
    ShowDeleteButton(Selected() != nullptr);
    return 1;
}

int16_t RosterListDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    XPaintFillRect(rect, kListColour);
    const PilotRoster& r = reg.roster;
    for (int16_t row = 0; row < kRosterPageSize; ++row) {
        const size_t index = static_cast<size_t>(r.first + row);
        if (index >= r.entries.size() || r.entries[index].name[0] == '\0') continue;
        const RosterEntry& entry = r.entries[index];
        int16_t colour = kNameColour;
        // Killed and captured pilots are drawn in the lost colour. The selected entry's colour
        // overrides it.
        if (entry.status == RosterKilled || entry.status == RosterCaptured) colour = kLostColour;
        if (static_cast<int16_t>(index) == r.selected) colour = kSelectedColour;
        Shadowed(EntryName(entry).c_str(), rect->left + 2, rect->top + 1 + row * kRosterRowPitch, colour);
    }
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    return 1;
}

int16_t NameFieldInput(XInputNode*, const XRect*, const XRect*, uint16_t key, int16_t, int16_t, int16_t, int16_t) {
    // Pointer events and refused keys are left unhandled; an accepted key also moves the pointer.
    if (key == 0 || !RegistrationTextKey(&reg.field, key)) return 0;
    XIoSetPointer(kTypedPointerX, kTypedPointerY);
    return 1;
}

int16_t NameFieldDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    XStyleDrawField(rect);
    const int16_t x = static_cast<int16_t>(rect->left + 2);
    const int16_t y = static_cast<int16_t>(rect->top + 2);
    XFontDrawAt(reg.field.text, x, y, kFontSlot, kNameColour);
    // The caret is drawn during frames 0–7 and hidden during 8–15, and so on. It is drawn only
    // when it fits inside the field.
    if ((reg.frame / 8) % 2 == 0) {
        const auto at = static_cast<int16_t>(x + TextWidth(reg.field.text) + 1);
        if (at < rect->right - 1) XPaintVLine(at, y, static_cast<int16_t>(rect->bottom - rect->top - 4), kNameColour);
    }
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    return 1;
}

int16_t RosterPageTick(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) == 0) return 1;
    // Next adds 1 and previous subtracts 1; TurnRosterPage wraps past either end.
    TurnRosterPage(static_cast<int16_t>(reg.roster.page + (node->id == kNextId ? 1 : -1)));
    return 1;
}

int16_t StatusPanelTick(XInputNode*, int32_t) {
    // Steps count only while a message is shown. The sound plays once, at step 2 after each state
    // change.
    if (reg.panelState == PanelIdle) return 1;
    ++reg.panelStep;
    if (reg.panelStep == kPanelSoundStep) PlayFrontSound(kPanelSound, kPanelVolume);
    return 1;
}

int16_t StatusPanelDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0 || reg.panelState == PanelIdle) return 1;
    const XRect& r = *rect;
    const int16_t step = reg.panelStep;
    XPaintFillRect(&r, kPanelColour);
    // The second heading starts typing once the first has been typed out. With a first heading of
    // 10 characters, step 12 shows 2 characters of the second.
    const int16_t typed = TypeOut(GetGameText(kRowHeading1), r.left + 2, r.top + 2, step);
    TypeOut(GetGameText(kRowHeading2), r.left + 2, r.top + 9, step - typed);
    DrawRules(r, step);
    const RosterEntry* entry = Selected();
    if (entry != nullptr) Shadowed(EntryName(*entry).c_str(), r.left + 2, r.top + 20, kNameColour);
    if (step >= kMessageStep) {
        // The message blinks every 4 steps: steps 16–19 in the name colour, 20–23 in the darkest
        // ramp colour, and so on.
        const int16_t colour = (step / 4) % 2 == 0 ? kNameColour : kRampFirst;
        int32_t y = r.top + 30;
        for (const std::string& line :
             Wrapped(RegistrationPanelMessage(reg.panelState), static_cast<int16_t>(r.right - r.left - 4))) {
            Shadowed(line.c_str(), r.left + 2, y, colour);
            y += 7;
        }
    }
    // The rank badge, drawn from the symbols animation with the selected entry's rank, centred in
    // the panel's last 24 rows.
    if (entry != nullptr && reg.symbols != nullptr) {
        const XRect badge = Rect(r.left, static_cast<int16_t>(r.bottom - 24), r.right, r.bottom);
        XStyleDrawActorCentred(reg.symbols, &badge, clip, entry->rank);
    }
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    return 1;
}

int16_t DeletePilotTick(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) == 0) return 1;
    const RosterEntry* entry = Selected();
    if (entry == nullptr || entry->name[0] == '\0') return 1;
    // The dialog runs inside this tick, and the pilot is deleted only after a yes.
    if (ConfirmDelete(EntryName(*entry))) DeleteSelectedPilot();
    return 1;
}

int16_t PageIndicatorDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                          int16_t redraw) {
    XActDeltDraw(actor, screen, clip, x, y, redraw);
    // Page numbers show only with 2 or more pages: the second of 3 pages reads "2:3".
    if (redraw == 0 || reg.roster.pageCount < 2) return 1;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%d", reg.roster.page + 1, reg.roster.pageCount);
    XFontDrawInRect(text, &kIndicatorRect, kFontSlot, kNameColour);
    return 1;
}

void RegistrationDoorTick(XActor* actor, int32_t) {
    const int16_t before = CelOf(actor);
    // The open sound plays when a held button starts the door from cel 0. The closed sound plays
    // when the door gets back to 0.
    if (reg.enterHeld && before == 0) PlayFrontSound(kDoorOpenSound, 0);
    const int16_t after = StepAnimation(actor);
    if (before > 0 && after == 0) {
        PlayFrontSound(kDoorClosedSound, 0);
        // Marks the page-indicator backdrop changed as the door shuts, so it is drawn again.
        if (reg.back2 != nullptr) XActorSetChanged(reg.back2);
    }
}

void RegistrationHatchTick(XActor* actor, int32_t) {
    const int16_t before = CelOf(actor);
    const int16_t after = StepAnimation(actor);
    // Plays only when the hatch reaches cel 3 while opening, never while closing.
    if (after == kHatchSoundCel && before < after) PlayFrontSound(kHatchSound, kHatchVolume);
}

void RegistrationFrameHook(int32_t frame) {
    // Runs only on frame 0: shows the cursor and plays the welcome line once.
    if (frame != 0) return;
    if (XCursorIsVisible() == 0) XCursorShow();
    // After the first frame's sounds, where the screen's music starts (and
    // with no music before it, stops every sound): so the line is heard.
    PlayFrontVoice(kWelcomeVoice);
}

PilotRegistrationView GetPilotRegistrationView() {
    PilotRegistrationView v;
    v.panelState = reg.panelState;
    v.panelStep = reg.panelStep;
    std::memcpy(v.typed, reg.field.text, sizeof v.typed);
    v.doorCel = CelOf(reg.door);
    v.hatchCel = CelOf(reg.hatch);
    // Reports whether enter is held, not the follow state of XBtnPushFollow.
    v.enterPressed = reg.enterHeld;
    v.deleteShown = reg.deleteShown;
    return v;
}

// Returns the screen to its start state, clearing the roster, field and panel.
void ResetPilotRegistrationState() { reg = RegistrationState{}; }
