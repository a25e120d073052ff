/*
 * Builds the installer's main menu as an input tree and runs it through RunScreenLoop. The tree
 * holds a full-screen root, a backdrop that takes the menu keys, a description panel, and one push
 * button per kMenuButtons entry. The result returned is the library result set either by the
 * buttons' tick callbacks or by the play prompt shown before the loop. FocusedMenuItem is moved by
 * the keys, and the pointer follows it. DescribedMenuItem is set by whichever button last got
 * input, and the panel describes it. menuButtons holds live nodes only from the build until
 * RunMainMenu ends, so ActivateMenuItem and ShowInstallAvailable do nothing outside a running
 * menu.
 */
#include "setup/install/instmenu.h"

#include "game/front/msgbox.h"
#include "game/front/shell.h"
#include "game/front/startenv.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xremap.h"
#include "lib/present/xview.h"
#include "pc/pc.h"
#include "setup/install/demofiles.h"
#include "setup/install/dialog.h"
#include "setup/install/install.h"
#include "setup/install/instmain.h"
#include "setup/install/marker.h"
#include "setup/install/soundset.h"

// Both start on Install Demo, and RunMainMenu and ResetMenuState put them back there each time.
int16_t FocusedMenuItem = INST_MENU_INSTALL_DEMO;
int16_t DescribedMenuItem = INST_MENU_INSTALL_DEMO;
int16_t RunningFromCd = 0;
char CdDriveLetter = 0;
// RunMainMenu and ResetMenuState rewrite indexes 1 to 3 with these same values, so anything stored
// in them meanwhile does not carry into the next menu.
int32_t InstallRequirement[4] = {0, 40000, 32000000, 95000000};

namespace {

// The six buttons, top to bottom.
struct MenuButton {
    // Also the number of the button's description group, which DrawMenuPanel looks up, and the
    // value ButtonIndex matches.
    int16_t id;
    // The installer line used as the label. Its first character, lower-cased, is also the button's
    // hot key in MenuButtonInput.
    int16_t labelLine;
    XInputTickFn tick;
    int16_t top;       // at scale 1
    int16_t lowTop;    // at scale 2
    int16_t priority;  // at scale 1; every button has 10 at scale 2
};
constexpr int16_t kButtons = 6;
// The index k of an entry is the index MenuPointerPosition, ButtonRect and menuButtons use. Entry
// 0 must stay Install Demo, because ShowInstallAvailable reads menuButtons[0].
const MenuButton kMenuButtons[kButtons] = {
    {INST_MENU_INSTALL_DEMO, INST_LINE_INSTALL_DEMO, OnInstallDemo, 175, 67, 3},
    {INST_MENU_UNINSTALL_DEMO, INST_LINE_UNINSTALL_DEMO, OnUninstallDemo, 189, 76, 6},
    {INST_MENU_SOUND_CARD, INST_LINE_SOUND_CARD, OnSetUpSoundCard, 208, 88, 7},
    {INST_MENU_BOOTDISK, INST_LINE_BOOTDISK, OnCreateBootdisk, 222, 97, 8},
    {INST_MENU_README, INST_LINE_README, OnViewReadmeFile, 236, 106, 9},
    {INST_MENU_EXIT_INSTALL, INST_LINE_EXIT_INSTALL, OnExitInstall, 250, 115, 10},
};

// Logical colours of the panel.
constexpr int16_t kPanelFace = 24;
constexpr int16_t kPanelInk = 36;

constexpr uint16_t kTab = 9;
constexpr uint16_t kEnter = 13;
constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kDown = 0x5000;

// The menu's button nodes while it runs, in the order of kMenuButtons.
XInputNode* menuButtons[kButtons] = {};

// Any DisplayScale other than 2 counts as scale 1.
int16_t Scale() { return DisplayScale == 2 ? 2 : 1; }

// The place of a button id among the six; -1 for another id.
int16_t ButtonIndex(int16_t id) {
    // A linear search of the table. Ids 20 and 21 have no entry and give -1.
    for (int16_t k = 0; k < kButtons; ++k)
        if (kMenuButtons[k].id == id) return k;
    return -1;
}

// Returns the hit rectangle of button k: 120 x 14 at scale 1 and 80 x 9 at scale 2. For example, k
// = 2 at scale 1 is (260, 208)-(380, 222). k must be 0 to 5, since it indexes the table unchecked.
XRect ButtonRect(int16_t k) {
    XRect r{};
    if (Scale() == 1) {
        XRectSet(&r, 260, kMenuButtons[k].top, 380, static_cast<int16_t>(kMenuButtons[k].top + 14));
    } else {
        XRectSet(&r, 120, kMenuButtons[k].lowTop, 200, static_cast<int16_t>(kMenuButtons[k].lowTop + 9));
    }
    return r;
}

// The pointer onto the focused button.
void PointAtFocused() {
    // An id without a button leaves the pointer where it is.
    const int16_t k = ButtonIndex(FocusedMenuItem);
    if (k < 0) return;
    int16_t x = 0, y = 0;
    MenuPointerPosition(k, &x, &y);
    XIoSetPointer(x, y);
}

// The play prompt of an installed demo: "Do you want to play ...", the
// second line, and PLAY with the other two buttons; the button chosen.
int16_t PlayPrompt(int16_t line2, int16_t middle, int16_t third) {
    // Returns ShowChoiceBox's choice. The callers read 1 as PLAY, 2 as the middle button and 3 as
    // the third.
    return ShowChoiceBox(InstallerLine(INST_LINE_PLAY_QUESTION), InstallerLine(line2), InstallerLine(INST_LINE_PLAY),
                         InstallerLine(middle), InstallerLine(third));
}

// Any nonzero value from IsDemoPlayable counts as installed.
bool DemoInstalled() { return IsDemoPlayable() != 0; }

XInputNode* CreatePlainNode(XInputNode* parent, int16_t left, int16_t top, int16_t right, int16_t bottom,
                            int16_t priority) {
    XRect r{};
    XRectSet(&r, left, top, right, bottom);
    // RunMainMenu passes nullptr as the parent for its full-screen root.
    return XInputCreateNode(parent, &r, priority, 0);
}

}  // namespace

namespace {

// Install Demo shows whether it can run (from the CD).
void ShowInstallAvailable() {
    // Null before the menu is built and after it ends, so nothing changes then. The flag is set
    // off the CD and cleared on it, so a later LookForCd that finds the CD makes the button
    // available again.
    if (XInputNode* install = menuButtons[0]) {
        if (RunningFromCd == 0) install->state |= kMessageButtonUnavailable;
        else install->state &= static_cast<uint16_t>(~kMessageButtonUnavailable);
    }
}

}  // namespace

void LookForCd() {
    CdDriveLetter = FindCdDrive(kCdProbePath);
    unsigned drive = 0;
    pc::dosGetDrive(&drive);
    // The code counts dosGetDrive's drive from 1, so drive 4 gives 'd'. That letter must equal
    // FindCdDrive's lower-case letter for RunningFromCd to be 1. No CD found always gives 0.
    RunningFromCd = CdDriveLetter != 0 && static_cast<char>('a' + drive - 1) == CdDriveLetter ? 1 : 0;
    // What could not be loaded from it while it was out is loaded now; the
    // menu that runs already keeps its backdrop behind its buttons (as its
    // first frame does) and is drawn whole.
    if (CdDriveLetter != 0 && InstallerResourcesMissing()) {
        LoadInstallerResources();
        // Only while a menu runs. Frame 0 of the hook hides the background actor, whose cel the
        // backdrop then draws itself.
        if (menuButtons[0] != nullptr) MenuFrameHook(0);
        XViewRequestRedraw();
        XDirtyUseFull();
    }
    ShowInstallAvailable();
}

// An id without a button, or a call while no menu is up, does nothing.
void ActivateMenuItem(int16_t id) {
    const int16_t k = ButtonIndex(id);
    if (k >= 0 && menuButtons[k] != nullptr) XInpAttrSetActivated(menuButtons[k]);
}

void MenuPointerPosition(int16_t k, int16_t* x, int16_t* y) {
    // Scale 1 uses fixed points. k = 0 gives (376, 179). k = 2 gives (376, 212): 179 + 28, plus 5
    // for the gap after Uninstall Demo, which lands inside the button at 208 to 222.
    if (Scale() == 1) {
        *x = 376;
        *y = static_cast<int16_t>(179 + 14 * k + (k >= 2 ? 5 : 0));
        return;
    }
    // At scale 2, k = 0 gives (198, 69), taken from the rectangle (120, 67)-(200, 76).
    const XRect r = ButtonRect(k);
    *x = static_cast<int16_t>(r.right - 2);
    *y = static_cast<int16_t>(r.top + 2);
}

int16_t RunMainMenu() {
    FocusedMenuItem = INST_MENU_INSTALL_DEMO;
    DescribedMenuItem = INST_MENU_INSTALL_DEMO;
    // Only a 480-line display runs at scale 1. A 200-line display (the /320 option) and any other
    // height run at scale 2.
    DisplayScale = DisplayHeight == 480 ? 1 : 2;
    const int16_t s = Scale();
    // Runs before the buttons exist, so its ShowInstallAvailable finds no node here. That call is
    // repeated once they are built.
    LookForCd();

    InstallRequirement[1] = 40000;
    InstallRequirement[2] = 32000000;
    InstallRequirement[3] = 95000000;
    ShowInstallerPalettes();
    if (XCursorIsVisible() == 0) XCursorShow();
    XViewEraseAllOff();
    XLibSetQuitValue(-1);

    XInputNode* root = CreatePlainNode(nullptr, 0, 0, DisplayWidth, DisplayHeight, 0);
    // The backdrop is 640 x 480 divided by the scale, so 320 x 240 at scale 2. Its input function
    // handles Tab, the arrows and Enter, and hands every other key to the push-button handler.
    XInputNode* backdrop = CreatePlainNode(root, 0, 0, static_cast<int16_t>(640 / s), static_cast<int16_t>(480 / s), 1);
    XInpAttrSetInputFunc(backdrop, MenuKeyHandler);
    XInpAttrSetDrawFunc(backdrop, DrawMenuBackdrop);

    FinishInterruptedSoundSetup();
    const RecordedDemo demo = TellRecordedDemo();
    // The play prompt is skipped under /norun. Answer 2 (INSTALL) sets no result, and the menu
    // then runs.
    if (NoRunFlag == 0 && demo == RecordedDemo::Playable) {
        const int16_t answer = PlayPrompt(INST_LINE_OR_INSTALL, INST_LINE_INSTALL, INST_LINE_EXIT);
        if (answer == 1) XLibSetResult(INST_RESULT_PLAY);
        if (answer == 3) XLibSetResult(INST_RESULT_EXIT);
    } else if (demo == RecordedDemo::SetUpMissing) {
        // An install whose sound set-up did not finish: the game does not
        // start without it, and the menu's Set Up Sound Card completes it.
        ShowMessageGroup(SOUND_SETUP_MISSING);
    }
    // Under /norun the focus and the description start on Create Bootdisk. The pointer is moved
    // there once the buttons are built.
    if (NoRunFlag != 0) FocusedMenuItem = DescribedMenuItem = INST_MENU_BOOTDISK;
    // The boxes the start showed (the CD asked for, the play prompt, a
    // message) leave nothing under the menu: its first frame is drawn whole.
    XViewRequestRedraw();
    XDirtyUseFull();

    // The panel has priority 2 at scale 1 and priority 0 at scale 2.
    XInputNode* panel = s == 1 ? CreatePlainNode(root, 30, 387, 610, 470, 2) : CreatePlainNode(root, 15, 143, 305, 195, 0);
    XInpAttrSetDrawFunc(panel, DrawMenuPanel);
    XInpAttrSetAlwaysRedraw(panel);

    for (int16_t k = 0; k < kButtons; ++k) {
        const MenuButton& b = kMenuButtons[k];
        const XRect r = ButtonRect(k);
        // The label text comes from the button's installer line.
        XInputNode* button = XBtnPushCreate(root, &r, s == 1 ? b.priority : 10, b.tick, InstallerLine(b.labelLine), b.id);
        button->mode = XIN_MODE_HOVER;
        // A spare of 0 leaves no second hot key. The menu's hot key, the label's first character,
        // is checked in MenuButtonInput.
        XBtnPushGetData(button)->spare = 0;
        XInpAttrSetDrawFunc(button, DrawInstallerButton);
        XInpAttrSetInputFunc(button, MenuButtonInput);
        XInpAttrSetAlwaysRedraw(button);
        menuButtons[k] = button;
    }
    // Now that menuButtons[0] exists, Install Demo is marked available or unavailable.
    ShowInstallAvailable();
    if (NoRunFlag != 0) {
        // Two pixels in from the right and top edges of Create Bootdisk: (378, 224) at scale 1 and
        // (198, 99) at scale 2.
        const XRect r = ButtonRect(ButtonIndex(INST_MENU_BOOTDISK));
        XIoSetPointer(static_cast<int16_t>(r.right - 2), static_cast<int16_t>(r.top + 2));
    }

    // The hook is set only for the loop. Clearing menuButtons afterwards makes ActivateMenuItem,
    // ShowInstallAvailable and LookForCd's hook call see no menu.
    XViewSetFrameHook(MenuFrameHook);
    const int16_t result = RunScreenLoop();
    if (XCursorIsVisible() != 0) XCursorHide();
    XViewClearFrameHook();
    for (XInputNode*& button : menuButtons) button = nullptr;
    return result;
}

void MenuFrameHook(int32_t frame) {
    // Acts only on the first frame, and only when the background actor exists. The actor is hidden
    // because the backdrop node draws its cel instead.
    if (frame != 0 || InstallerBackground == nullptr) return;
    XActorDeactivate(InstallerBackground);
    XActorHide(InstallerBackground);
}

int16_t DrawMenuBackdrop(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    (void)node, (void)clip;
    // Every call returns 1. Without a redraw there is nothing to paint.
    if (redraw == 0) return 1;
    const XHandle cel = InstallerBackground != nullptr ? XActorGetCel(InstallerBackground) : 0;
    // Without the background (the CD out while it loaded) the backdrop is
    // black: nothing a box drew before the menu stays behind its buttons.
    if (cel != 0) {
        XActDeltDrawCel(cel, rect->left, rect->top, 1);
        return 1;
    }
    // Logical colour 0, remapped, fills the backdrop's rectangle, which is then marked dirty.
    XPaintFillRect(rect, static_cast<int16_t>(XRemapColour(0)));
    XDirtyAdd(rect);
    return 1;
}

int16_t DrawMenuPanel(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    (void)node, (void)clip;
    if (redraw == 0) return 1;
    const int16_t s = Scale();
    XDirtyAdd(rect);
    // The frame inset is 5 at scale 1 and 2 at scale 2, from integer division.
    DrawInstallerPanel(rect, static_cast<int16_t>(5 / s));
    // The title strip is the panel less 200 on each side at scale 1, which is x 230 to 410 and 10
    // tall. At scale 2 it is the panel less 75, x 90 to 230 and 7 tall.
    const int16_t stripInset = s == 1 ? 200 : 75;
    XRect strip{};
    XRectSet(&strip, static_cast<int16_t>(rect->left + stripInset), rect->top,
             static_cast<int16_t>(rect->right - stripInset), static_cast<int16_t>(rect->top + (s == 1 ? 10 : 7)));
    XPaintFillRect(&strip, static_cast<int16_t>(XRemapColour(kPanelFace)));
    DrawInstallerText(InstallerLine(INST_LINE_MENU_TITLE), &strip, kPanelInk);
    const int16_t first = FindMessageGroup(DescribedMenuItem);
    // DescribedMenuItem 0, or an id with no description group, draws only the title.
    if (DescribedMenuItem == 0 || first == 0) return 1;
    const int16_t step = s == 1 ? 10 : 7;
    XRect band{};
    XRectSet(&band, rect->left, static_cast<int16_t>(rect->top + (s == 1 ? 12 : 7)), rect->right,
             static_cast<int16_t>(rect->top + (s == 1 ? 22 : 14)));
    // Each line is drawn one step below the last, starting from the band 12 to 22 below the
    // panel's top at scale 1. Drawing stops at the first empty line or at INST_MSG_LINES.
    for (int16_t line = first; line < INST_MSG_LINES && InstallerLine(line)[0] != 0; ++line) {
        DrawInstallerText(InstallerLine(line), &band, kPanelInk);
        XRectOffset(&band, 0, step);
    }
    return 1;
}

int16_t MenuKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                       int16_t second, int16_t x, int16_t y) {
    // Tab and kDown wrap from Exit Install (26) to Install Demo (19). They also skip ids 20 and
    // 21, which have no button: 19 becomes 20 and then 22.
    if (key == kTab || key == kDown) {
        ++FocusedMenuItem;
        if (FocusedMenuItem > INST_MENU_EXIT_INSTALL) FocusedMenuItem = INST_MENU_INSTALL_DEMO;
        if (FocusedMenuItem == INST_MENU_RECOMMENDED || FocusedMenuItem == INST_MENU_MAXIMUM)
            FocusedMenuItem = INST_MENU_UNINSTALL_DEMO;
        PointAtFocused();
        return 1;
    }
    if (key == kUp) {
        // kUp from 22 reaches 21 and lands on 19. From 19 it wraps to 26.
        --FocusedMenuItem;
        if (FocusedMenuItem < INST_MENU_INSTALL_DEMO) FocusedMenuItem = INST_MENU_EXIT_INSTALL;
        if (FocusedMenuItem == INST_MENU_RECOMMENDED || FocusedMenuItem == INST_MENU_MAXIMUM)
            FocusedMenuItem = INST_MENU_INSTALL_DEMO;
        PointAtFocused();
        return 1;
    }
    if (key == kEnter) {
        // Enter sets the focused button's activated flag, and its tick callback acts on it.
        ActivateMenuItem(FocusedMenuItem);
        return 1;
    }
    // Keys the menu does not handle go to the push-button handler for the backdrop node.
    return XBtnPushInput(node, rect, clip, key, first, second, x, y);
}

int16_t MenuButtonInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                        int16_t second, int16_t x, int16_t y) {
    // Every call, whether a key or a pointer event, makes this button the one the panel describes.
    DescribedMenuItem = node->id;
    if (key != 0) {
        const int16_t k = ButtonIndex(node->id);
        // The hot key is the label's first character, lower-cased, compared with the key code. A
        // label beginning with 'I' answers 'i' only, not 'I'.
        const char letter = k >= 0 ? InstallerLine(kMenuButtons[k].labelLine)[0] : 0;
        const char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
        if (lower != 0 && key == static_cast<uint8_t>(lower)) XInpAttrSetActivated(node);
    }
    return XBtnPushInput(node, rect, clip, key, first, second, x, y);
}

int16_t OnCreateBootdisk(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0) XLibSetResult(INST_RESULT_BOOTDISK);
    return 1;
}

int16_t OnViewReadmeFile(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0) ViewTextFile(kReadMeFileName);
    return 1;
}

int16_t OnSetUpSoundCard(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0) RunSoundCardSetup();
    return 1;
}

int16_t OnExitInstall(XInputNode* node, int32_t frame) {
    (void)frame;
    // Acts only on a taken activation. The flag is cleared, so a second frame does nothing.
    if (XInpAttrTakeActivated(node) == 0) return 1;
    // Without a playable demo the menu ends with the exit result at once.
    if (!DemoInstalled()) {
        XLibSetResult(INST_RESULT_EXIT);
        return 1;
    }
    // PLAY (1) plays and EXIT (2) exits. CANCEL (3) sets no result, so the menu keeps running.
    const int16_t answer = PlayPrompt(INST_LINE_OR_EXIT, INST_LINE_EXIT, INST_LINE_CANCEL);
    if (answer == 1) XLibSetResult(INST_RESULT_PLAY);
    if (answer == 2) XLibSetResult(INST_RESULT_EXIT);
    return 1;
}

void ResetMenuState() {
    FocusedMenuItem = DescribedMenuItem = INST_MENU_INSTALL_DEMO;
    RunningFromCd = 0;
    CdDriveLetter = 0;
    InstallRequirement[0] = 0;
    InstallRequirement[1] = 40000;
    InstallRequirement[2] = 32000000;
    InstallRequirement[3] = 95000000;
    // Only the pointers are dropped here; nothing is destroyed through them.
    for (XInputNode*& button : menuButtons) button = nullptr;
}
