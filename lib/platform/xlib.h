// XLIB: the library-wide run state and the one check routine.
#pragma once

#include <cstdint>

// Check codes.
constexpr int16_t XERR_POINTER_MEMORY = 2;
constexpr int16_t XERR_HANDLE_MEMORY = 3;
constexpr int16_t XERR_FILE = 4;
constexpr int16_t XERR_PQD = 5;
constexpr int16_t XERR_RESOURCE = 6;
constexpr int16_t XERR_BOUNDS = 7;
constexpr int16_t XERR_STRING = 8;
constexpr int16_t XERR_POINTER = 9;
constexpr int16_t XERR_HANDLE = 10;
constexpr int16_t XERR_NOT_IN_LIST = 11;
constexpr int16_t XERR_CREATE_MODULE = 12;
constexpr int16_t XERR_DESTROY_MODULE = 13;
constexpr int16_t XERR_NOT_CREATED = 14;

using XLibQuitHook = int16_t (*)(int32_t key);
using XLibShutdownFn = void (*)();

// Checks.
void XLibCheck(const char* file, uint16_t line, int16_t code, int16_t condition, int16_t level);
void XLibCheckMsg(const char* file, uint16_t line, int16_t code, int16_t condition, const char* detail,
                  int16_t level);
// Two builds: xlib_game.cpp (game and installer text) and xlib_probe.cpp
// (file, line and message); a program links one of them.
[[noreturn]] void XLibReport(const char* file, uint16_t line, int16_t code, const char* detail);
void XLibSetCheckLevel(int16_t level);
int16_t XLibGetCheckLevel();

// The failed check that ended the run, kept for tests (the reports stay as
// they are): code 0, no module and line 0 until a check fails.
struct XLibFailure {
    int16_t code;
    const char* module;
    uint16_t line;
};
XLibFailure XLibLastFailure();
void XLibClearFailure();

// A check from the calling module: `module` is its name ("XMEMHDL").
// The condition is tested where the check stands; only a failed one calls.
#define XLIB_CHECK(module, code, condition, level) \
    ((condition) ? void(0) : XLibCheck(module, __LINE__, code, 0, level))
// A level-1 check that answers whether the caller may go on: the condition
// (a check level of 0 lets a failed check return to its caller).
#define XLIB_OK(module, code, condition) \
    (XLibCheckOk(module, __LINE__, code, static_cast<int16_t>((condition) ? 1 : 0)) != 0)
int16_t XLibCheckOk(const char* file, uint16_t line, int16_t code, int16_t condition);
// A level-3 validity check: the condition is not even evaluated below level 3.
#define XLIB_CHECK3(module, code, condition)                \
    do {                                                    \
        if (XLibGetCheckLevel() >= 3) {                     \
            XLIB_CHECK(module, code, condition, 3);         \
        }                                                   \
    } while (0)

// Run state.
void XLibStart();
int16_t XLibGetState();
void XLibSetState(int16_t state);
int16_t XLibStopped();
void XLibResetResult();
int16_t XLibGetResult();
void XLibSetResult(int16_t result);
int16_t XLibResultSet();
int16_t XLibRunning();

// Quit hook.
void XLibSetQuitHook(XLibQuitHook hook);
void XLibGetQuitHook(XLibQuitHook* out);
void XLibSetQuitValue(int16_t value);
int16_t XLibGetQuitValue();
void XLibClearQuitHook();
void XLibQuitRequest(int32_t key);

// Shutdown.
void XLibSetShutdown(XLibShutdownFn callback);
void XLibRunShutdownOnce();

// Puts the library's run state, check level, quit hook and shutdown guard back as the program starts (tests call it first).
void XLibResetState();
