// The installer's main menu, its only screen: the background picture, six
// buttons, a framed panel that describes the button under the pointer, and
// the keys. Before the menu is shown it may ask whether to play the
// installed demo. Its result code becomes the installer's exit code: 98
// play, 97 create a boot disk, 0 quit.
//
// Layout at scale 1 (640 x 480): buttons of 120 x 14 at x 260 to 380, tops
// 175, 189, 208, 222, 236, 250 (a gap of 5 after Uninstall Demo), the
// panel (30, 387)-(610, 470). At scale 2 (320 x 200): 80 x 9 at x 120 to
// 200, tops 67, 76, 88, 97, 106, 115, the panel (15, 143)-(305, 195).
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

struct XInputNode;

// The button ids, which are also the numbers of their description groups.
enum InstallerMenuItem : int16_t {
    INST_MENU_INSTALL_DEMO = 19,
    INST_MENU_RECOMMENDED = 20,  // no button in this edition
    INST_MENU_MAXIMUM = 21,      // no button in this edition
    INST_MENU_UNINSTALL_DEMO = 22,
    INST_MENU_SOUND_CARD = 23,
    INST_MENU_BOOTDISK = 24,
    INST_MENU_README = 25,
    INST_MENU_EXIT_INSTALL = 26,
};

// The menu's result codes.
constexpr int16_t INST_RESULT_PLAY = 98;
constexpr int16_t INST_RESULT_BOOTDISK = 97;
constexpr int16_t INST_RESULT_EXIT = 0;

// The id of the button with the keyboard focus frame (the open box's own
// button while a box is open).
extern int16_t FocusedMenuItem;
// The id whose description the panel shows; 0 shows none.
extern int16_t DescribedMenuItem;
// 1 when the current drive is the CD drive.
extern int16_t RunningFromCd;
// The lower-case letter of the drive that holds the demo's CD, 0 when none.
extern char CdDriveLetter;
// Required free bytes per install kind 1 to 3 (index 0 unused).
extern int32_t InstallRequirement[4];

// Builds and runs the screen; the library result code.
int16_t RunMainMenu();

// Looks for the CD (FindCdDrive with the probe path): CdDriveLetter and
// RunningFromCd, what could not be loaded from it meanwhile, and Install
// Demo's button shown as available or not. The menu's start does it, and
// so do the CD prompt's RETRY that reads the CD and Install Demo before it
// says that it needs the CD.
void LookForCd();
// Sets the activated flag of the menu's button with that id (its tick
// callback then acts on the next frame); nothing while the menu is not up.
void ActivateMenuItem(int16_t id);

// Where the pointer rests on the focused button k (0 Install Demo to 5 Exit
// Install): at scale 1 x 376 and y 179 + 14k, 5 more from k = 2; at scale 2
// 2 pixels in from the button's top and right edges.
void MenuPointerPosition(int16_t k, int16_t* x, int16_t* y);

// Callbacks of the menu's input tree and its frame hook.
int16_t MenuKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                       int16_t second, int16_t x, int16_t y);
int16_t DrawMenuBackdrop(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t DrawMenuPanel(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t MenuButtonInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                        int16_t second, int16_t x, int16_t y);
void MenuFrameHook(int32_t frame);

// The tick callbacks of the buttons built here; each acts once per
// activation.
int16_t OnCreateBootdisk(XInputNode* node, int32_t frame);
int16_t OnViewReadmeFile(XInputNode* node, int32_t frame);
int16_t OnSetUpSoundCard(XInputNode* node, int32_t frame);
int16_t OnExitInstall(XInputNode* node, int32_t frame);

// Puts the menu's state back as the program starts (tests call it first).
void ResetMenuState();
