// The game's fatal path: the message as it stands, and exit code 0.
#include <gtest/gtest.h>

#include "game/front/driver.h"
#include "tests/front/hostdisk.h"
#include "tests/support/programstate.h"

namespace {

class FatalExitTest : public ProgramStateTest {};

TEST_F(FatalExitTest, PrintsTheMessageWithoutALineBreakAndEndsWithCodeZero) {
    pc::Machine m(QuietMachine());
    bool returned = false;
    const int code = m.run([&] {
        FatalExit("Error! Not Enough Memory!");
        returned = true;
        return 5;
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(m.stdoutText(), "Error! Not Enough Memory!");
}

}  // namespace
