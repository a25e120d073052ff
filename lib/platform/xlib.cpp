/*
 * Keeps one program-wide state record behind free functions: the check level and last failure, the
 * run state and result, the quit hook and value, and a shutdown callback that runs at most once
 * until reset. A failed check at or below the current check level records the failure, then calls
 * XLibReport, which is declared never to return. XLibQuitRequest turns a key into the result
 * through the hook, or through the fixed quit value. XLibRunning is 1 only while no result is set
 * and the run state is 1.
 */
#include "lib/platform/xlib.h"

namespace {

// The library-wide run state, one per program.
struct XLibState {
    XLibShutdownFn shutdown = nullptr;
    XLibQuitHook quitHook = nullptr;
    int16_t quitValue = 0;
    // 1 means running; any other value counts as stopped for XLibStopped and XLibRunning.
    int16_t runState = 1;
    // -1 means no result yet; XLibResultSet and XLibRunning test against it.
    int16_t result = -1;
    // Checks passing a level above this are skipped; with the default 1, level-2 and level-3
    // checks never report.
    int16_t checkLevel = 1;
    int16_t shutdownDone = 0;
    XLibFailure failure{0, nullptr, 0};
};

XLibState xlibState;

}  // namespace

// ------------------------------------------------------------------ checks

void XLibCheck(const char* file, uint16_t line, int16_t code, int16_t condition, int16_t level) {
    XLibCheckMsg(file, line, code, condition, nullptr, level);
}

void XLibCheckMsg(const char* file, uint16_t line, int16_t code, int16_t condition, const char* detail,
                  int16_t level) {
    if (condition != 0) return;
    // Example: at check level 1 a failed level-2 check returns here unrecorded; at level 0 every
    // level-1 check is skipped too.
    if (level > xlibState.checkLevel) return;
    // Stored before reporting, because the report does not return.
    xlibState.failure = XLibFailure{code, file, line};
    XLibReport(file, line, code, detail);
}

int16_t XLibCheckOk(const char* file, uint16_t line, int16_t code, int16_t condition) {
    XLibCheckMsg(file, line, code, condition, nullptr, 1);
    // A failed check reaches this line only when its report was skipped, so the caller gets 0 and
    // can back out.
    return condition != 0 ? 1 : 0;
}

XLibFailure XLibLastFailure() { return xlibState.failure; }
void XLibClearFailure() { xlibState.failure = XLibFailure{0, nullptr, 0}; }

void XLibSetCheckLevel(int16_t level) { xlibState.checkLevel = level; }
int16_t XLibGetCheckLevel() { return xlibState.checkLevel; }

// ------------------------------------------------------------------ run state

void XLibStart() { xlibState.runState = 1; }
int16_t XLibGetState() { return xlibState.runState; }
void XLibSetState(int16_t state) { xlibState.runState = state; }
int16_t XLibStopped() { return xlibState.runState != 1 ? 1 : 0; }
void XLibResetResult() { xlibState.result = -1; }
int16_t XLibGetResult() { return xlibState.result; }
void XLibSetResult(int16_t result) { xlibState.result = result; }
int16_t XLibResultSet() { return xlibState.result != -1 ? 1 : 0; }
int16_t XLibRunning() { return (xlibState.result == -1 && xlibState.runState == 1) ? 1 : 0; }

// ------------------------------------------------------------------ quit hook

void XLibSetQuitHook(XLibQuitHook hook) { xlibState.quitHook = hook; }
void XLibGetQuitHook(XLibQuitHook* out) {
    if (out != nullptr) *out = xlibState.quitHook;
}
void XLibSetQuitValue(int16_t value) { xlibState.quitValue = value; }
int16_t XLibGetQuitValue() { return xlibState.quitValue; }

void XLibClearQuitHook() {
    xlibState.quitHook = nullptr;
    xlibState.quitValue = 0;
}

void XLibQuitRequest(int32_t key) {
    // With no hook the stored quit value becomes the result, which is 0 after XLibClearQuitHook.
    xlibState.result = xlibState.quitHook != nullptr ? xlibState.quitHook(key) : xlibState.quitValue;
}

// ------------------------------------------------------------------ shutdown

void XLibSetShutdown(XLibShutdownFn callback) { xlibState.shutdown = callback; }

void XLibRunShutdownOnce() {
    if (xlibState.shutdownDone != 0) return;
    // The guard is set first: a check failing inside the callback reports
    // without running the callback again.
    xlibState.shutdownDone = 1;
    if (xlibState.shutdown != nullptr) xlibState.shutdown();
}

// Also clears shutdownDone, so the shutdown callback can run again.
void XLibResetState() { xlibState = XLibState{}; }
