/*
 * Gives every front-end screen the shared pieces: the pointer to the driver's shell record and the
 * screen ids read through it, path builders and openers for the resource folder and the install
 * directory, wrappers around a hooked screen's view loop, and button and skip-key helpers.
 * Install-directory access is a bracket: BeginInstallFileAccess switches stream notification off
 * and EndInstallFileAccess switches it back on only for install kind 0, so a successful
 * OpenInstallFile must be paired with CloseInstallFile. Every accessor of the record answers 0 or
 * does nothing while Shell is null.
 */
#include "game/front/shell.h"

#include <cctype>
#include <cstring>
#include <string>

#include "game/front/startenv.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactor.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xcursor.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xviewadd.h"

namespace {

constexpr const char* kResourceFolder = "resource\\";
constexpr uint16_t kKeyEnter = 13;
constexpr uint16_t kKeySpace = 32;

// Appends text to the path of `size` bytes; false, with the path left as
// it was, when it does not fit with its terminator.
bool Append(char* path, size_t size, const char* text) {
    const size_t used = std::strlen(path);
    const size_t length = std::strlen(text);
    // size - used is the room left, terminator included: with size 10 and 3 bytes used, a text of
    // 6 fits (3 + 6 + 1 = 10) and one of 7 is refused. The copy takes the text's terminator along.
    if (length >= size - used) return false;
    std::memcpy(path + used, text, length + 1);
    return true;
}

// "resource\" + name.
bool ResourcePath(char (&path)[kResourcePathSize], const char* name) {
    // The path starts empty, so on failure it holds at most the parts that did fit. A null name
    // fails before anything is appended.
    path[0] = '\0';
    return name != nullptr && Append(path, sizeof path, kResourceFolder) && Append(path, sizeof path, name);
}

// The install drive, ":\", the install directory, "\" and the name; false
// when no install drive is known or the path does not fit.
bool InstallPath(char (&path)[kInstallPathSize], const char* name) {
    path[0] = '\0';
    if (InstallDrive == 0 || name == nullptr) return false;
    // Built from the letter as found, so drive 'c' gives "c:\".
    const char drive[] = {InstallDrive, ':', '\\', '\0'};
    char directory[kInstallDirectorySize];
    // The global is copied in full and terminated at the copy's last byte, so at most 99 of its
    // characters reach the path whatever the global holds.
    std::memcpy(directory, InstallDirectory, sizeof directory - 1);
    directory[sizeof directory - 1] = '\0';
    // For drive 'd', directory "GAMES\DEMO" and name "x.dat" the result is "d:\GAMES\DEMO\x.dat".
    // Any part that does not fit in kInstallPathSize fails the whole path.
    return Append(path, sizeof path, drive) && Append(path, sizeof path, directory) && Append(path, sizeof path, "\\") &&
           Append(path, sizeof path, name);
}

}  // namespace

ShellRecord* Shell = nullptr;

ScreenId GetCurrentScreen() { return Shell != nullptr ? Shell->current : 0; }

ScreenId GetPreviousScreen() { return Shell != nullptr ? Shell->previous : 0; }

void SetSkipFlag() {
    if (Shell != nullptr) Shell->skip = 1;
}

int16_t GetSkipFlag() { return Shell != nullptr ? Shell->skip : 0; }

XResFile* OpenResourceFile(const char* name) {
    char path[kResourcePathSize];
    XResFile* file = ResourcePath(path, name) ? XResOpenFile(path) : nullptr;
    if (file == nullptr) {
        // The message is built apart from the path, so it still names the file when the path did
        // not fit. The whole text is upper-cased, and a null name prints only the folder.
        std::string shown = std::string(kResourceFolder) + (name != nullptr ? name : "");
        for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        pc::eprintf("%s: missing\n", shown.c_str());
    }
    return file;
}

pc::File* OpenResourceDirFile(const char* name, const char* mode) {
    char path[kResourcePathSize];
    return ResourcePath(path, name) ? XFileOpen(path, mode) : nullptr;
}

void BeginInstallFileAccess() { XFileStreamNotifyOff(); }

void EndInstallFileAccess() {
    // With install kind 1 or 2, notification stays off after the bracket ends. Only a run from the
    // CD gets it back.
    if (InstallKind == 0) XFileStreamNotifyOn();
}

pc::File* OpenInstallFile(const char* name, const char* mode) {
    // The bracket opens before the path is checked, so even a path that cannot be built goes
    // through the same off-and-on pair.
    BeginInstallFileAccess();
    char path[kInstallPathSize];
    pc::File* file = InstallPath(path, name) ? XFileOpen(path, mode) : nullptr;
    // No file to close: the bracket ends here.
    if (file == nullptr) EndInstallFileAccess();
    return file;
}

void CloseInstallFile(pc::File* file) {
    // Notification returns before the close. This is the end of the bracket that a successful
    // OpenInstallFile left open.
    EndInstallFileAccess();
    XFileClose(file);
}

void DeleteInstallFile(const char* name) {
    char path[kInstallPathSize];
    // Nothing is removed when no install drive is known or the path does not fit.
    if (InstallPath(path, name)) pc::remove(path);
}

int16_t RunScreenLoop() { return XViewAddRun(); }

void BeginHookedScreen(XViewFrameHook hook) {
    // The hook is in place before the erase step is added and whole-screen erasing is switched
    // off. EndHookedScreen undoes these steps in reverse order.
    XViewSetFrameHook(hook);
    XViewAddErase();
    XViewEraseAllOff();
}

void EndHookedScreen() {
    XViewEraseAllOn();
    XViewClearFrameHook();
    if (XCursorIsVisible() != 0) XCursorHide();
}

XRect ScreenRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    XRect r{};
    // Each edge is narrowed to 16 bits without a range check.
    XRectSet(&r, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
             static_cast<int16_t>(bottom));
    return r;
}

XRect DrawnCelBox(XActor* actor, int16_t x, int16_t y) {
    int16_t left = 0, top = 0, width = 0, height = 0;
    XActorGetCelOffset(actor, &left, &top);
    XActorGetSize(actor, &width, &height);
    // The cel offset moves the box away from the drawing point; width and height then give its
    // right and bottom edges.
    return ScreenRect(x + left, y + top, x + left + width, y + top + height);
}

int16_t FollowScreenButton(XInputNode* node, const XRect* rect, int16_t first, int16_t second, int16_t x, int16_t y,
                           bool* pressEvent) {
    // The pressed state lasts between calls only in the node's user flag A. The flag seeds
    // XBtnPushFollow and receives its result.
    int16_t pressed = XInpAttrGetUserFlagA(node) != 0 ? 1 : 0;
    // The second event wins whenever it is not XIN_EVENT_NONE, so pressEvent reports a press of
    // the first only while the second is idle.
    const int16_t event = second != XIN_EVENT_NONE ? second : first;
    if (pressEvent != nullptr) *pressEvent = event == XIN_EVENT_PRESS;
    const int16_t click = XBtnPushFollow(&pressed, rect, first, second, x, y);
    if (pressed != 0) {
        XInpAttrSetUserFlagA(node);
    } else {
        XInpAttrClearUserFlagA(node);
    }
    if (click != 0) XInpAttrSetActivated(node);
    return pressed;
}

int16_t CheckSkipInput(ScreenId* out, ScreenId goOn, ScreenId skip, int16_t atEnd) {
    // The key is taken before the quit check, so a key pressed while a quit is under way is still
    // consumed.
    const uint16_t key = XIoTakeKey();
    if (XLibGetResult() == 0) return 0;
    // Skip is checked before go-on, so pressing both in one frame skips.
    if (XIoReleased2() != 0 || key == kKeyEnter) {
        SetSkipFlag();
        *out = skip;
        return 1;
    }
    if (XIoReleased1() != 0 || key == kKeySpace) {
        SetSkipFlag();
        *out = goOn;
        return 1;
    }
    if (atEnd != 0) {
        *out = goOn;
        return 1;
    }
    return 0;
}

void ResetShellState() { Shell = nullptr; }
