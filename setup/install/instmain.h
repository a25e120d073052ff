// The installer's driver: the library start-up with the installer's own
// arguments, the display choice, the installer's resources, the one-state
// screen loop and the shut-down. The program's entry (orvinst.cpp) reads
// the command line and runs it.
//
// The launcher INSTALL.EXE starts the installer with its token on the
// command line and acts on the exit code: 98 start the game, 97 create a
// boot disk, 0 nothing.
#pragma once

#include <cstdint>

struct XActor;
struct XPalette;

// The launcher's token, compared exactly and case-sensitively.
constexpr const char* kInstallerToken = "/ILAUNCH";
// The options of the command line (exact and case-sensitive too).
constexpr const char* kNoRunOption = "/norun";
constexpr const char* kLowResOption = "/320";

// The installer's only state, the main menu.
constexpr int32_t INST_STATE_MENU = 10;
// RunInstaller's result when the memory pools cannot be set up.
constexpr int16_t INST_RESULT_NO_MEMORY = 2;

// The memory pools of the installer.
constexpr int32_t kInstallerPointerPoolBytes = 16384;
constexpr int32_t kInstallerLinkTableBytes = 16384;
constexpr int32_t kInstallerBlockBytes = 2097152;
constexpr uint16_t kInstallerBlockCount = 1;

// The driver's screen-state record, owned by RunInstaller for its run.
struct InstallerStateRecord {
    int32_t current;
    int32_t previous;
    int32_t quit;
};
// RunInstaller's record while it runs; none otherwise.
extern InstallerStateRecord* InstallerState;

// The display: 640 x 480 by default, 320 x 200 after "/320" or when VESA
// mode 101h cannot be set. DisplayScale, set by the main menu, is 1 at 480
// lines and 2 otherwise; layout coordinates are written for 640 x 480 and
// divided by it, and text uses font slot DisplayScale - 1.
extern int16_t DisplayWidth;
extern int16_t DisplayHeight;
extern int16_t DisplayScale;
// Set by "/norun": no play prompt, the focus starts on Create Bootdisk.
extern uint8_t NoRunFlag;

// The installer's resources from "install.pqd" (none when it is missing):
// the standard palette (entries 0 to 127), the background palette (128 to
// 255) and the background DELT actor of the display size, and the ANIM
// actor whose frames draw the dialog pieces. The palettes and the
// background belong to the menu's view loop, which frees them.
extern XPalette* InstallerStandardPalette;
extern XPalette* InstallerBackPalette;
extern XActor* InstallerBackground;
extern XActor* InstallerIcons;
// Loads the fonts, palettes, background and dialog pieces from
// "install.pqd" on the CD, each one that is not loaded yet (the start; the
// CD back after it was out while they loaded), then shows the palettes.
// Missing: any of them is not (a font slot that holds the installer's own
// font counts as missing).
//
// What cannot be read is stood in for, so that every prompt and message
// can be read before the CD is back: font slots 0 and 1 hold the
// installer's own fonts (drawn from the glyph art that "font8" and "font6"
// are drawn from), replaced by the resource's once it loads; and while the
// standard palette is not loaded, its entries 0 to 127 show the
// installer's own palette: the VGA's sixteen text colours, then logical
// colours 0 to 36 at their reference colours from entry 16, the rest black.
// Without the background the menu's backdrop is black.
void LoadInstallerResources();
bool InstallerResourcesMissing();
// Shows the standard palette (the installer's own while it is not loaded)
// and the background palette when it is loaded, and builds the logical
// colours from them.
void ShowInstallerPalettes();

// The display mode: VESA 101h at 480 lines, falling back to mode 13h at
// 320 x 200 when it cannot be set; 13h otherwise.
void SetInstallerDisplay();

// The start-up: the break hooks, the library's run state and fatal hook,
// the memory pools (0, with everything undone, when they cannot be set
// up), the display (101h, or 13h at 320 x 200), the library modules with
// the installer's arguments, the resources of "install.pqd", the arrow
// cursor and the screen shadow. 1 when everything is up.
int16_t StartInstaller();
// The shut-down: the dialog pieces' actor freed, the library modules
// stopped in the reverse order, the pools given back, the hooks removed.
void StopInstaller();
// Runs the installer from the first state: the result code of the last
// screen (98, 97 or 0), or INST_RESULT_NO_MEMORY.
int16_t RunInstaller(int32_t firstState);
// Clears the Esc hook, sets the library result to running, stores the
// state as current and clears the quit request.
void EnterInstallerScreen(int32_t state);
// Stores the state as previous and copies the canvas to the screen shadow.
void LeaveInstallerScreen(int32_t state);
// The library's fatal hook: the dialog pieces' actor freed, the library
// shut down, the pools given back and the break hooks removed.
void OnInstallerFatalError();

// Puts the driver's state back as the program starts (tests call it first).
void ResetInstallerState();
