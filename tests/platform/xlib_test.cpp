/*
 * Exercises XLib's failure checks, its shutdown callback, its run state and result, and its quit
 * requests, each inside an emulated machine whose stdout is captured. The fixture sets check level
 * 1. Run turns a body into an exit code: 0 when a failing check reported and ended the program,
 * 123 when the body returned normally. The report text is the same fixed message whatever module,
 * line, code or detail the check was given.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/platform/xlib.h"
#include "pc/machine.h"
#include "tests/support/programstate.h"

namespace {

// Every report prints exactly this text. None of the module, line, code or detail given in these
// tests appears in it.
const char kReport[] =
    "An unrecoverable error has occurred.  Please reboot your computer\n"
    "and rerun Vornax CD.\n";

class XLibTest : public ProgramStateTest {
protected:
    // Every test starts from check level 1, because a test may leave the level changed (the first
    // test leaves it at -1).
    XLibTest() : machine(Quiet()) { XLibSetCheckLevel(1); }

    static pc::MachineConfig Quiet() {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }

    // Exit code of the program running `body`: 0 when a check ended it, 123 when it returned.
    int Run(const std::function<void()>& body) {
        // Clears the captured output so that each run's text is compared on its own.
        machine.clearStdout();
        return machine.run([&] {
            body();
            return 123;
        });
    }

    pc::Machine machine;
};

TEST_F(XLibTest, ACheckReportsOnlyWhenItFailsAndItsLevelIsActive) {
    struct Row {
        int16_t checkLevel;
        int16_t level;
        int16_t condition;
        bool reports;
    };
    // A check reports only when its condition is 0 and its level is at or below the check level.
    // So {1, 2, 0} stays quiet because 2 > 1, {0, 0, 0} reports because 0 ≤ 0, {-1, 0, 0} stays
    // quiet, and any non-zero condition, even -1, passes.
    const Row rows[] = {
        {1, -3, 1, false}, {1, 0, 5, false},  {1, 1, -1, false}, {1, 3, 1, false},  {-2, 1, 1, false},
        {1, 2, 0, false},  {1, 3, 0, false},  {1, 0, 0, true},   {1, 1, 0, true},   {1, -7, 0, true},
        {0, 1, 0, false},  {0, 0, 0, true},   {3, 3, 0, true},   {2, 3, 0, false},  {-1, 0, 0, false},
    };
    for (const Row& row : rows) {
        XLibSetCheckLevel(row.checkLevel);
        for (bool withMessage : {false, true}) {
            // Clears the record for each run, so that a quiet row's expected code of 0 is not left
            // over from a reporting row.
            XLibClearFailure();
            const int code = Run([&] {
                if (withMessage)
                    XLibCheckMsg("XTEST", 12, XERR_BOUNDS, row.condition, "detail", row.level);
                else
                    XLibCheck("XTEST", 12, XERR_BOUNDS, row.condition, row.level);
            });
            const std::string name = "check level " + std::to_string(row.checkLevel) + ", level " +
                                     std::to_string(row.level) + ", condition " + std::to_string(row.condition);
            EXPECT_EQ(code, row.reports ? 0 : 123) << name;
            EXPECT_EQ(machine.stdoutText(), row.reports ? kReport : "") << name;
            EXPECT_EQ(XLibLastFailure().code, row.reports ? XERR_BOUNDS : 0) << name;
        }
    }
    // The last row's level of -1 is kept as given, not raised or clamped.
    EXPECT_EQ(XLibGetCheckLevel(), -1);
}

int shutdowns = 0;
void ShutdownThatPrints() {
    ++shutdowns;
    pc::printf("shutting down\n");
}

TEST_F(XLibTest, ReportRunsTheShutdownFirstAndOnlyOnce) {
    shutdowns = 0;
    XLibSetShutdown(ShutdownThatPrints);
    // The detail "ignored" is not printed, and the shutdown's text comes before the report.
    EXPECT_EQ(Run([] { XLibReport("XTEST", 1, XERR_FILE, "ignored"); }), 0);
    EXPECT_EQ(machine.stdoutText(), std::string("shutting down\n") + kReport);
    // A second failure in a new run prints the report again but does not rerun the shutdown, so
    // the count stays at 1.
    EXPECT_EQ(Run([] { XLibCheck("XTEST", 2, XERR_FILE, 0, 1); }), 0);
    EXPECT_EQ(machine.stdoutText(), kReport);
    EXPECT_EQ(XLibLastFailure().code, XERR_FILE);
    EXPECT_EQ(shutdowns, 1);
}

TEST_F(XLibTest, TheCheckThatEndsARunIsRememberedWithItsModuleAndLine) {
    XLibClearFailure();
    // A passing check (condition 1) leaves no record: the code is 0 and the module is null.
    EXPECT_EQ(Run([] { XLibCheck("XTEST", 40, XERR_STRING, 1, 1); }), 123);
    EXPECT_EQ(XLibLastFailure().code, 0);
    EXPECT_EQ(XLibLastFailure().module, nullptr);
    // A check above the level does not end the run and is not remembered.
    EXPECT_EQ(Run([] { XLibCheck("XTEST", 41, XERR_HANDLE, 0, 3); }), 123);
    EXPECT_EQ(XLibLastFailure().code, 0);
    // A failing check stores its module, line and code, which can be read back after the run has
    // ended.
    EXPECT_EQ(Run([] { XLibCheckMsg("XOTHER", 42, XERR_NOT_IN_LIST, 0, "detail", 1); }), 0);
    const XLibFailure failure = XLibLastFailure();
    EXPECT_EQ(failure.code, XERR_NOT_IN_LIST);
    EXPECT_STREQ(failure.module, "XOTHER");
    EXPECT_EQ(failure.line, 42);
    XLibClearFailure();
    EXPECT_EQ(XLibLastFailure().code, 0);
}

void ShutdownThatFailsACheck() {
    ++shutdowns;
    pc::printf("shutting down\n");
    // This check fails inside the shutdown and ends the run, so the next line never prints.
    XLibCheck("XTEST", 3, XERR_HANDLE, 0, 1);
    pc::printf("never\n");
}

TEST_F(XLibTest, ACheckFailingInsideTheShutdownReportsOnceAndEnds) {
    shutdowns = 0;
    XLibSetShutdown(ShutdownThatFailsACheck);
    // Both the outer check and the one inside the shutdown fail. Even so, the report appears once,
    // after the shutdown's text, and the shutdown runs only once.
    EXPECT_EQ(Run([] { XLibCheck("XTEST", 4, XERR_FILE, 0, 1); }), 0);
    EXPECT_EQ(machine.stdoutText(), std::string("shutting down\n") + kReport);
    EXPECT_EQ(shutdowns, 1);
    // The report that ended the run is the inner check's.
    EXPECT_EQ(XLibLastFailure().code, XERR_HANDLE);
    EXPECT_EQ(XLibLastFailure().line, 3);
}

TEST_F(XLibTest, ShutdownGuardIsSpentEvenWithoutACallback) {
    shutdowns = 0;
    // Running the shutdown with nothing registered still uses up the guard, so the callback
    // registered afterwards never runs.
    XLibRunShutdownOnce();
    XLibSetShutdown(ShutdownThatPrints);
    XLibRunShutdownOnce();
    EXPECT_EQ(shutdowns, 0);
}

TEST_F(XLibTest, RunningHoldsOnlyWithoutResultAndWhileRunStateIsOne) {
    struct Row {
        int16_t state;
        int16_t result;
        int16_t running, stopped, resultSet;
    };
    // Running needs state 1 and result -1. Stopped holds for any state other than 1, and
    // result-set holds for any result other than -1; the row -1/3 shows both at once.
    const Row rows[] = {
        {1, -1, 1, 0, 0}, {1, 0, 0, 0, 1}, {1, 7, 0, 0, 1}, {0, -1, 0, 1, 0}, {2, -1, 0, 1, 0}, {-1, 3, 0, 1, 1},
    };
    for (Row row : rows) {
        XLibSetState(row.state);
        XLibSetResult(row.result);
        const std::string name = std::to_string(row.state) + "/" + std::to_string(row.result);
        EXPECT_EQ(XLibRunning(), row.running) << name;
        EXPECT_EQ(XLibStopped(), row.stopped) << name;
        EXPECT_EQ(XLibResultSet(), row.resultSet) << name;
        EXPECT_EQ(XLibGetState(), row.state) << name;
        EXPECT_EQ(XLibGetResult(), row.result) << name;
    }
    // Starting with a reset result puts the program back to running.
    XLibStart();
    XLibResetResult();
    EXPECT_EQ(XLibRunning(), 1);
}

int32_t lastKey = 0;
int16_t HookAnswersSix(int32_t key) {
    lastKey = key;
    return 6;
}
int16_t HookKeepsRunning(int32_t) { return -1; }

TEST_F(XLibTest, QuitRequestTakesTheHookAnswerOrTheQuitValue) {
    EXPECT_EQ(XLibRunning(), 1);
    // No hook is set yet, so the result takes the quit value.
    XLibQuitRequest(27);
    EXPECT_EQ(XLibGetResult(), 0);  // no hook, quit value 0
    EXPECT_EQ(XLibRunning(), 0);

    XLibResetResult();
    XLibSetQuitValue(4);
    XLibQuitRequest(27);
    EXPECT_EQ(XLibGetResult(), 4);

    XLibResetResult();
    // The hook receives the key as passed, and its answer becomes the result in place of the quit
    // value 4.
    XLibSetQuitHook(HookAnswersSix);
    XLibQuitRequest(0x1800);
    EXPECT_EQ(XLibGetResult(), 6);
    EXPECT_EQ(lastKey, 0x1800);
    XLibQuitHook hook = nullptr;
    XLibGetQuitHook(&hook);
    EXPECT_EQ(hook, &HookAnswersSix);

    XLibResetResult();
    XLibSetQuitHook(HookKeepsRunning);
    // A hook that answers -1 leaves the result unset, so the program keeps running.
    XLibQuitRequest(27);
    EXPECT_EQ(XLibRunning(), 1);

    XLibClearQuitHook();
    XLibGetQuitHook(&hook);
    EXPECT_EQ(hook, nullptr);
    // At this point the quit value reads 0, not the 4 set earlier.
    EXPECT_EQ(XLibGetQuitValue(), 0);
}

}  // namespace
