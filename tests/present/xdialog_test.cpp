// XDIALOG: dialogs over a running screen (a result on frame 0, the screen
// frozen and restored pixel for pixel on a double-buffered canvas, redrawn
// on a single-buffered one, nested dialogs, Esc ending the dialog and the
// screen), the stack's checks, and the joystick calibration prompt with a
// virtual stick and a recording sound driver (a held button counts once,
// four presses, the calibration points, pause and resume, Alt+C only while
// allowed).
#include "lib/present/xdialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/platform/xjoy.h"
#include "lib/platform/xupcall.h"
#include "lib/present/xfont.h"
#include "pc/gameport.h"
#include "tests/platform/xio_fixture.h"
#include "tests/present/input_fixture.h"
#include "tools/lib/font.h"

// The prompt's texts of this test program: every request is noted; with
// g_endOnText the request ends the program's loops as Esc would.
std::vector<int16_t> g_textKinds;
bool g_endOnText = false;
void GetCalibrationText(char* buffer, int16_t size, int16_t kind) {
    g_textKinds.push_back(kind);
    // The result is set before the text is written, so the prompt still receives a text on the
    // request that ends it.
    if (g_endOnText) XLibSetResult(9);
    // snprintf writes at most size - 1 characters and a terminator, so the overlong text is cut to
    // whatever size the caller passes, and a size of zero writes nothing.
    std::snprintf(buffer, static_cast<size_t>(size), "kind %d and a text far longer than the prompt's buffer of "
                  "sixty-four bytes", int(kind));
}

namespace {

using inputtest::Do;
using inputtest::Note;
using Log = std::vector<std::string>;

// XRect is filled by aggregate order top, left, bottom, right, so R reorders its arguments: R(100,
// 60, 160, 100) gives left 100, top 60, right 160, bottom 100.
XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

// Tick functions are capture-less lambdas, so they reach the emulated machine through the recorded
// input fixture rather than through the test object.
pc::Machine& Machine() { return *inputtest::Recorded().machine; }

// A dialog box of 100 x 60 in the middle of the canvas, drawn as a panel,
// with the tick.
XInputNode* Dialog(XInputTickFn tick) {
    XRect r = R(0, 0, 100, 60);
    // A parentless node is a root of its own, the form XDialogRun and XDialogPush take; each test
    // frees it with XInputDestroyTree once the run is over.
    XInputNode* d = XInputCreateChild(nullptr, &r, 0, 0);
    d->layout = 0x0011;
    d->draw = XInputDrawPanel;
    d->tick = tick;
    return d;
}

// Notes only the operation code; the prompt test expects operations 1 and 2 around the
// calibration, and the Alt+C test reads any note as the prompt having opened.
int32_t NoteSound(int16_t operation, XSoundObject*, int16_t, int16_t) {
    Note("sound " + std::to_string(operation));
    return 0;
}

class XDialogTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        StandardColours();
        RegisterOne("FONT", "font8", tools::FontBytes(tools::DemoFont8()));
        ASSERT_EQ(XFontLoad("font8", 0), 1);
        // The text record and its flag live at file scope and outlast a test, so both are reset
        // here before each one.
        g_textKinds.clear();
        g_endOnText = false;
    }
    // A screen: a box actor and a recording button at the top left.
    static XActor* MakeScreen() {
        XActor* box = BoxActor(0, R(100, 60, 160, 100), 40);  // partly under the dialogs
        // RecordTick logs the tag 'S', which gives entries such as "2 S tick"; the button is not
        // returned and is checked only through the log.
        XInputNode* s = Node('S', nullptr, R(0, 0, 60, 40), 0);
        s->tick = inputtest::RecordTick;
        s->draw = XInputDrawPanel;
        return box;
    }
    // A virtual stick, found by the input module, in joystick mode.
    void PlugStick() {
        // The stick is connected and given counts of 300, 300 before XIoShutdown and XIoInit, so
        // that the fresh start-up detects it; the prompt test later expects its centre near 300.
        machine->gamePort().hostConnected(0, true);
        machine->gamePort().setCounts(0, 300, 300);
        XIoShutdown();
        XJoyResetState();  // the start-up's detection without a stick moved stick 1 into slot 0
        XIoInit();
        // An ASSERT here only returns from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_NE(XIoJoystickPresent(), 0);
        XIoEnableJoystick();
    }
};

TEST_F(XDialogTest, AResultSetOnFrameZeroDrawsOneFrame) {
    XInputNode* d = Dialog([](XInputNode*, int32_t frame) -> int16_t {
        Note("tick " + std::to_string(frame));
        if (frame == 0) XDialogSetResult(5);
        return 1;
    });
    d->draw = [](XInputNode*, const XRect*, const XRect*, int16_t redraw) -> int16_t {
        Note("draw " + std::to_string(redraw));
        return 1;
    };
    EXPECT_EQ(XDialogRun(d), 5);
    // The tick runs before the draw within a frame, so a result set on frame 0 still gets one
    // draw, with redraw 1, and no frame 1.
    EXPECT_EQ(Logged(), (Log{"0 tick 0", "0 draw 1"}));
    EXPECT_EQ(XDialogIsOpen(), 0);
    EXPECT_EQ(XInputGetModalRoot(), nullptr);
    // After the run the dialog is off the stack: it is no longer modal and has no sibling left
    // behind.
    EXPECT_EQ(d->next, nullptr);
    XInputDestroyTree(d);
}

TEST_F(XDialogTest, TheScreenUnderADialogIsFrozenAndComesBackPixelForPixel) {
    XActor* box = MakeScreen();
    // Statics, because the capture-less tick must write what it sees for the test body to read
    // afterwards.
    static std::vector<uint8_t> during;
    static int16_t boxDraws = 0;
    static XActor* watched = nullptr;
    watched = box;
    // The dialog: a press and release over the screen's button, a look at
    // the screen, the end on frame 5.
    XInputNode* d = Dialog([](XInputNode*, int32_t frame) -> int16_t {
        Note("dialog tick " + std::to_string(frame));
        if (frame == 1) {
            XIoSetPointer(10, 10);
            // The press happens at (10, 10), inside the screen's button at (0, 0)-(60, 40); the
            // expected log holds no "S tick" during frame 2's dialog ticks, showing that the
            // dialog kept the input.
            Machine().mouse().hostButton(1, true);
        }
        if (frame == 3) Machine().mouse().hostButton(1, false);
        if (frame == 4) {
            during = pc::captureIndexed(Machine()).pixels;
            boxDraws = presenttest::Log(watched).draws;
        }
        if (frame == 5) XDialogSetResult(1);
        return 1;
    });
    std::vector<uint8_t> before, after;
    int16_t drawsBefore = 0;
    // Do(2, ...) runs the action on frame 2 of a 4-frame run; every log entry carries its frame
    // number, so the whole dialog appears as frame 2.
    const Log log = Run({Do(2, [&] {
                             before = Screen();
                             drawsBefore = presenttest::Log(box).draws;
                             Note("result " + std::to_string(XDialogRun(d)));
                             after = Screen();
                             XInputDestroyTree(d);
                         })},
                        4);
    EXPECT_EQ(log, (Log{"0 S tick", "1 S tick", "2 S tick", "2 dialog tick 0", "2 dialog tick 1", "2 dialog tick 2",
                        "2 dialog tick 3", "2 dialog tick 4", "2 dialog tick 5", "2 result 1", "3 S tick",
                        "4 S tick"}))
        << "no press reached the screen's button, nor a tick";
    EXPECT_EQ(boxDraws, drawsBefore) << "the screen's actors were not drawn";
    EXPECT_NE(during, before) << "the dialog showed";
    EXPECT_EQ(after, before);
    EXPECT_NE(XCanvasShadowMaintained(), 0) << "shadow maintenance is back on";
}

TEST_F(XDialogTest, ASingleBufferedCanvasRedrawsTheView) {
    XCanvasShutdown();
    // The canvas is re-created with a final argument of 0 for the single-buffered case; the 1
    // checks that creation succeeded.
    ASSERT_EQ(XCanvasInit(8192, 320, 200, 0), 1);
    XActor* box = MakeScreen();
    XInputNode* d = Dialog([](XInputNode*, int32_t frame) -> int16_t {
        if (frame == 2) XDialogSetResult(3);
        return 1;
    });
    std::vector<uint8_t> before, after, shown;
    int16_t painted = 0;
    XRect clip{};
    Run({Do(2, [&] {
            // The whole view as a redraw paints it.
            XViewAddErase();
            XViewAddDrawAll(1);
            before = Pixels(XCanvasGetFront());
            painted = presenttest::Log(box).painted;
            Note("result " + std::to_string(XDialogRun(d)));
            // The difference of two int16_t values is computed as int, hence the cast; it counts
            // the box's paints made during the dialog run only.
            painted = static_cast<int16_t>(presenttest::Log(box).painted - painted);
            after = Pixels(XCanvasGetFront());
            shown = Screen();
            XViewGetClip(&clip);
            XInputDestroyTree(d);
        })},
        3);
    EXPECT_GE(painted, 2) << "the whole view drawn under the dialog and after it";
    EXPECT_EQ(after, before) << "the view drawn again whole, nothing of the dialog left";
    EXPECT_EQ(shown, after) << "and shown whole";
    EXPECT_TRUE(XRectEqual(&clip, P(R(0, 0, 320, 200))));
}

TEST_F(XDialogTest, NestedDialogsTakeTurnsAndTheOuterKeepsItsOwnResult) {
    static XInputNode* inner = nullptr;
    static XInputNode* outer = nullptr;
    // Statics let each capture-less tick reach the other dialog, and the " modal" suffix records
    // whether that dialog was the input root on its tick.
    inner = Dialog([](XInputNode* node, int32_t frame) -> int16_t {
        Note("inner " + std::to_string(frame) + (XInputGetRoot() == node ? " modal" : ""));
        if (frame == 2) XDialogSetResult(7);
        return 1;
    });
    outer = Dialog([](XInputNode* node, int32_t frame) -> int16_t {
        Note("outer " + std::to_string(frame) + (XInputGetRoot() == node ? " modal" : ""));
        // The inner dialog runs frames 0 to 2 to completion inside the outer's frame 1 tick, and
        // the outer then carries on with frame 2.
        if (frame == 1) Note("inner result " + std::to_string(XDialogRun(inner)));
        if (frame == 3) XDialogSetResult(2);
        return 1;
    });
    // The outer box reaches past the top-left corner of the canvas, from (-20, -20) to (180, 100),
    // and the screen must still come back unchanged.
    outer->rect = R(-20, -20, 180, 100);
    const std::vector<uint8_t> before = Screen();
    EXPECT_EQ(XDialogRun(outer), 2);
    EXPECT_EQ(Screen(), before);
    EXPECT_EQ(Logged(), (Log{"0 outer 0 modal", "0 outer 1 modal", "0 inner 0 modal", "0 inner 1 modal",
                             "0 inner 2 modal", "0 inner result 7", "0 outer 2 modal", "0 outer 3 modal"}));
    EXPECT_EQ(XDialogIsOpen(), 0);
    XInputDestroyTree(inner);
    XInputDestroyTree(outer);
}

TEST_F(XDialogTest, EscEndsTheDialogAndThenTheScreen) {
    XInputNode* d = Dialog([](XInputNode*, int32_t frame) -> int16_t {
        if (frame == 1) {
            // Scan code 0x01 is Esc in the PC keyboard's scan set; the press and the release both
            // happen on frame 1 of the dialog.
            Machine().keyboard().press(0x01);
            Machine().keyboard().release(0x01);
        }
        return 1;
    });
    const Log log = Run({Do(2,
                            [d] {
                                Note("result " + std::to_string(XDialogRun(d)));
                                XInputDestroyTree(d);
                            }),
                         Do(3, [] { Note("the screen went on"); })},
                        10);
    // Only the result 0 is logged and the frame 3 action never runs, so Esc ended both the dialog
    // and the outer loop.
    EXPECT_EQ(log, (Log{"2 result 0"}));
    EXPECT_EQ(XLibRunning(), 0);
}

TEST_F(XDialogTest, TheStackRefusesWhatItDoesNotHold) {
    XInputNode* a = Dialog(nullptr);
    XInputNode* b = Dialog(nullptr);
    XDialogPush(a);
    XDialogPush(b);
    EXPECT_EQ(XInputGetModalRoot(), b);
    // Popping a root that is not on top leaves b modal and still clears a's link.
    XDialogPop(a);
    EXPECT_EQ(XInputGetModalRoot(), b) << "the last root stays modal";
    EXPECT_EQ(a->next, nullptr);
    XDialogPop(b);
    EXPECT_EQ(XInputGetModalRoot(), nullptr);
    // The sibling link is set only to trigger the check, and is cleared before the next check so
    // that the destroy calls see lone roots.
    a->next = b;
    ExpectCheck("a root with a sibling", XERR_NOT_IN_LIST, "XDIALOG.C", [a] { XDialogPush(a); });
    a->next = nullptr;
    ExpectCheck("not on the stack", XERR_NOT_IN_LIST, "XDIALOG.C", [a] { XDialogPop(a); });
    ExpectCheck("second init", XERR_CREATE_MODULE, "XDIALOG.C", [] { XDialogInit(); });
    XInputDestroyTree(a);
    XInputDestroyTree(b);
    XDialogShutdown();
    EXPECT_EQ(XUpcalls.joyCalRun, nullptr);
    ExpectCheck("run before init", XERR_NOT_CREATED, "XDIALOG.C", [] { XDialogRun(Dialog(nullptr)); });
    // The module is re-initialised so that later checks and the teardown find it created and its
    // upcall restored.
    XDialogInit();
    EXPECT_EQ(XUpcalls.dialogIsOpen, XDialogIsOpen);
}

TEST_F(XDialogTest, ThePromptTakesFourPressesAndCountsAHeldButtonOnce) {
    ASSERT_NO_FATAL_FAILURE(PlugStick());
    XSndObjSetDriver(NoteSound);
    const std::vector<uint8_t> before = Screen();
    // The stick sits at 300, 300 for the first press and is then moved to 100, 120, then 900, 800,
    // then back to 300, 300 before each later press; the first press is held across several
    // frames.
    xiotest::scriptFromNow(*machine, {{100, "stick 0 down 1"},   // held for several frames
                                      {700, "stick 0 up 1"},
                                      {750, "stick 0 pos 100 120"},
                                      {900, "stick 0 down 1"},
                                      {1000, "stick 0 up 1"},
                                      {1050, "stick 0 pos 900 800"},
                                      {1200, "stick 0 down 1"},
                                      {1300, "stick 0 up 1"},
                                      {1350, "stick 0 pos 300 300"},
                                      {1500, "stick 0 down 1"},
                                      {1600, "stick 0 up 1"}});
    EXPECT_EQ(XJoyCalRun(0), 1);
    EXPECT_EQ(Logged(), (Log{"0 sound 1", "0 sound 2"})) << "sound paused and resumed";
    EXPECT_EQ(g_textKinds, (std::vector<int16_t>{0, 1, 2, 0, 0})) << "one step a press";
    // The prompt leaves the pointer at (160, 100), the middle of the 320 x 200 screen.
    EXPECT_EQ(XIoPointerX(), 160);
    EXPECT_EQ(XIoPointerY(), 100);
    XJoyCalib c{};
    XJoyGetCalib(0, &c);
    EXPECT_NEAR(c.centreX, 300, 8);
    EXPECT_NEAR(c.centreY, 300, 8);
    // The deltas are stored relative to the centre, so 300 minus a minimum delta of about 200
    // gives the 100 pressed; the tolerance is 8 counts.
    EXPECT_NEAR(c.centreX - c.deltaMinX, 100, 8);
    EXPECT_NEAR(c.centreY - c.deltaMinY, 120, 8);
    EXPECT_NEAR(c.centreX + c.deltaMaxX, 900, 8);
    EXPECT_NEAR(c.centreY + c.deltaMaxY, 800, 8);
    EXPECT_EQ(XDialogGetResult(), 0) << "cleared";
    EXPECT_EQ(XCursorIsVisible(), 1);
    EXPECT_EQ(Screen(), before);
}

TEST_F(XDialogTest, AltCOpensThePromptOnlyWithAStickAndNoDialogOpen) {
    // The prompt is ended by the library result (as Esc would) once it has
    // asked for its first text; the cursor it hid comes back.
    g_endOnText = true;
    struct Row {
        const char* what;
        bool stick;
        bool inDialog;
        bool opens;
    } rows[] = {
        {"a stick in joystick mode", true, false, true},
        {"while a dialog is open", true, true, false},
        {"without a stick", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        inputtest::Recorded().log.clear();
        g_textKinds.clear();
        if (row.stick) {
            ASSERT_NO_FATAL_FAILURE(PlugStick());
        }
        XSndObjSetDriver(NoteSound);
        // The outer lambda can capture this to reach machine; the tick inside the dialog row
        // cannot, so it uses Machine() instead.
        const auto altC = [this] {
            xiotest::scriptFromNow(*machine, {{1, "key down Alt"}, {2, "key press C"}, {3, "key up Alt"}});
        };
        if (row.inDialog) {
            XInputNode* d = Dialog([](XInputNode*, int32_t frame) -> int16_t {
                if (frame == 1) {
                    xiotest::scriptFromNow(Machine(), {{1, "key down Alt"}, {2, "key press C"}, {3, "key up Alt"}});
                }
                if (frame == 6) XDialogSetResult(1);
                return 1;
            });
            EXPECT_EQ(XDialogRun(d), 1);
            XInputDestroyTree(d);
        } else {
            altC();
            // The loop allows up to 5 frames and stops once the library stops running, which
            // happens when the prompt's text request sets the result.
            for (int i = 0; i < 5 && XLibRunning() != 0; ++i) {
                XTimerWaitFrame();
                XIoPoll();
            }
        }
        // The sound driver notes only when the prompt pauses the sound, so an empty log means that
        // Alt+C opened nothing.
        EXPECT_EQ(Logged().empty(), !row.opens);
        EXPECT_EQ(g_textKinds.empty(), !row.opens);
        EXPECT_EQ(XCursorIsVisible(), 1);
        // The result is reset, the stick unplugged and input restarted, so each row begins with
        // the library running and with no stick unless the row plugs one in.
        XLibResetResult();
        machine->gamePort().hostConnected(0, false);
        XIoShutdown();
        XIoInit();
    }
}

}  // namespace
