// The briefing screen.
#include <gtest/gtest.h>

#include "game/front/briefing.h"
#include "pc/capture.h"
#include "tests/front/briefing_fixture.h"

namespace {

class BriefingScreenTest : public fronttest::BriefingFixture {};

TEST_F(BriefingScreenTest, Smoke) {
    ScriptFromNow({{1500, "mouse at 210 128"}, {3000, "capture a"}, {3100, "mouse down 1"}, {3200, "mouse up 1"}});
    ScreenId next = 0;
    const bool ran = Runs([&] { next = RunBriefingScreen(&record); });
    const XLibFailure f = XLibLastFailure();
    ASSERT_TRUE(ran) << machine->stdoutText() << " / " << f.code << " " << (f.module ? f.module : "") << " " << f.line;
    EXPECT_EQ(next, 275);
    std::string error;
    pc::writePng("/tmp/h57brief.png", pc::captureScreen(*machine), &error);
}

}  // namespace
