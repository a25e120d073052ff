// The shell: what every front-end screen shares. The shell record with the
// front end's common resources and the current and previous screen, the
// openers for files in the resource folder and in the install directory,
// the one call that runs a screen's view loop, and the skip keys of
// cut-scenes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/platform/xrect.h"
#include "lib/platform/xres.h"
#include "lib/present/xview.h"
#include "pc/pc.h"

struct XPalette;
struct XActor;
struct XInputNode;

// A front-end state. 910 as a next id means: take the next id from the
// screen queue.
using ScreenId = int16_t;

// The front end's common resources and the state of the screen chain. The
// record lives in the game driver for the whole run; the shell keeps a
// pointer to it (Shell), which every screen receives.
struct ShellRecord {
    XResFile* resourceFile = nullptr;  // "dravon.pqd"
    XPalette* palette = nullptr;       // "standard"
    XActor* icons = nullptr;           // ANIM "icons" (also the dialog pieces)
    XActor* cursors = nullptr;         // ANIM "cursors"
    int16_t font6Slot = 1;             // font slot of "font6"
    int16_t font8Slot = 0;             // font slot of "font8"
    ScreenId current = 0;
    ScreenId previous = 1;
    int16_t skip = 0;  // set when the player skipped the current screen
};

// The record of the run; null until the driver points it at its record.
extern ShellRecord* Shell;

// The two ids of the record (0 while there is no record).
ScreenId GetCurrentScreen();
ScreenId GetPreviousScreen();
// Sets or reads the skip flag.
void SetSkipFlag();
int16_t GetSkipFlag();

// The longest paths the openers build, terminator included: a resource
// path as long as a resource record keeps, an install path with the install
// directory at its longest (99 characters) and a name of up to 24. A path
// that does not fit fails the open; nothing is cut short.
constexpr size_t kResourcePathSize = XRES_PATH_MAX + 1;
constexpr size_t kInstallPathSize = 128;

// Registers "resource\" + name as a PQD file: its record, or null. A file
// that cannot be registered is named on standard error
// ("RESOURCE\NAME.PQD: missing").
XResFile* OpenResourceFile(const char* name);
// Opens "resource\" + name with the mode; null when it cannot be opened.
pc::File* OpenResourceDirFile(const char* name, const char* mode);
// Switches stream notification off and opens the install directory's file
// (the install drive, ":\", the install directory, "\", the name) with the
// mode; null when it cannot be opened or no install drive is known, the
// notification then switched back on as CloseInstallFile does (so a caller
// whose open failed has nothing to end).
pc::File* OpenInstallFile(const char* name, const char* mode);
// Switches stream notification back on when the game runs from the CD
// (install kind 0), then closes the file.
void CloseInstallFile(pc::File* file);
// The same rule around a whole read or save of install-directory files
// made by other means (the crash-safe pilot and options saves): stream
// notification off, then back on when the game runs from the CD.
void BeginInstallFileAccess();
void EndInstallFileAccess();
// Removes the install directory's file; a failure is ignored.
void DeleteInstallFile(const char* name);

// Runs the current view's loop and returns the result code.
int16_t RunScreenLoop();
// Around the loop of a screen drawn through a frame hook: the hook set, the
// erase step added and erasing off; at the end erasing on again, the hook
// cleared and the cursor hidden if shown.
void BeginHookedScreen(XViewFrameHook hook);
void EndHookedScreen();

// The screen rectangle from its left, top, right and bottom edges.
XRect ScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The screen box an actor's current cel covers when drawn at x, y.
XRect DrawnCelBox(XActor* actor, int16_t x, int16_t y);

// A screen button's pressed state followed through one input call's events
// (XBtnPushFollow) and kept in the node's user flag A; a click activates
// the node. The pressed state after the call; `pressEvent` (may be null) is
// set to whether the call brought a press.
int16_t FollowScreenButton(XInputNode* node, const XRect* rect, int16_t first, int16_t second, int16_t x, int16_t y,
                           bool* pressEvent);

// The skip keys of cut-scenes, read once a frame. Enter or the second
// button: the skip flag set, out := skip. Space or the first button: the
// skip flag set, out := goOn. Otherwise, at the end (atEnd nonzero), out :=
// goOn without the flag. 1 when an id was stored; 0, storing nothing, while
// a quit is under way (result code 0), whatever was pressed.
int16_t CheckSkipInput(ScreenId* out, ScreenId goOn, ScreenId skip, int16_t atEnd);

// Puts the shell pointer back as the program starts (tests call it first).
void ResetShellState();
