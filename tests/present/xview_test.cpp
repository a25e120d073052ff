// XVIEW: the defaults of a reset, the accessors' checks, scrolling and
// tracking, the erase flags, the upcall entries the input poll counts down,
// and what freeing the contents frees.
#include "lib/present/xview.h"

#include <gtest/gtest.h>

#include "lib/platform/xio.h"
#include "lib/platform/xupcall.h"
#include "lib/present/xactor.h"
#include "lib/present/xsndobj.h"
#include "tests/present/present_fixture.h"

namespace {

// Tests the viewport module through the current view that XViewGetCurrent returns, mixing accessor
// calls with direct reads of the view's fields such as tracking, flags, paused and stepCountdown.
// Viewports are numbered 0 to 3, and indices outside that range are bounds checks. Tests that shut
// the module down call XViewInit again before ending, so they leave the module initialised as they
// found it.
class XViewTest : public presenttest::PresentFixture {
protected:
    static XView* View() { return XViewGetCurrent(); }
};

TEST_F(XViewTest, ResetGivesTheDefaultsAndKeepsTheTrackingSettings) {
    XView* v = View();
    ASSERT_NE(v, nullptr);
    // Everything changed first.
    for (int16_t i = 0; i < 4; ++i) {
        XViewSetRect(i, P(Rect(1, 2, 3, 4)));
        XViewSetLayerRange(i, 7, 8);
        XViewSetScroll(i, 5, 6);
        XViewSetScrollVelocity(i, 1, -1);
        XViewSetScrollBounds(i, P(Rect(0, 0, 99, 88)));
        XViewSetMaxScrollStep(i, 3, 2);
        XViewSetTrackOffset(i, 11, 12);
        XViewTrackOn(i);
        XViewTransitionsOff(i);
    }
    XViewEraseAllOff();
    XViewSetClip(P(Rect(0, 0, 10, 10)));
    XViewRequestRedraw();
    XViewSetFrameHook([](int32_t) {});
    // Frame and paused are set directly on the struct so the test can show that the reset zeroes
    // them too.
    v->frame = 40;
    v->paused = 1;

    // The reset restores rect, layer range, scroll, velocity, tracking and flags. It keeps the max
    // step, track offset and scroll bounds that were set before.
    XViewReset(v);
    for (int16_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        XRect r{};
        XViewGetRect(i, &r);
        int16_t min = 0, max = 0, x = 9, y = 9;
        XViewGetLayerRange(i, &min, &max);
        // Only viewport 0 gets the full 320 x 200 screen and the layer range -32000 to 32000; the
        // others get an empty rect with both ends at -32767.
        if (i == 0) {
            EXPECT_EQ(P(r)->right, 320);
            EXPECT_EQ(r.bottom, 200);
            EXPECT_EQ(min, -32000);
            EXPECT_EQ(max, 32000);
        } else {
            EXPECT_EQ(XRectIsEmpty(&r), 1);
            EXPECT_EQ(r.right, 0);
            EXPECT_EQ(min, -32767);
            EXPECT_EQ(max, -32767);
        }
        XViewGetScroll(i, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        XViewGetScrollVelocity(i, &x, &y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(v->tracking[i], 0);
        EXPECT_EQ(v->flags[i], 3);
        // Left for XViewTrackActor.
        XViewGetMaxScrollStep(i, &x, &y);
        EXPECT_EQ(x, 3);
        XViewGetTrackOffset(i, &x, &y);
        EXPECT_EQ(y, 12);
        XViewGetScrollBounds(i, &r);
        EXPECT_EQ(r.right, 99);
    }
    XRect clip{};
    XViewGetClip(&clip);
    // The clip goes back to the full screen width, undoing the 10 x 10 clip set before.
    EXPECT_EQ(clip.right, 320);
    EXPECT_EQ(v->eraseScreen, 1);
    EXPECT_EQ(v->redrawAll, 0);
    EXPECT_EQ(v->paused, 0);
    EXPECT_EQ(XViewGetFrame(), 0);
    EXPECT_EQ(XViewGetFrameHook(), nullptr);
}

// Erase all on and off change every viewport's erase flag and eraseScreen but not the transitions
// flag: viewport 2 keeps transitions off through both calls and viewport 3 keeps them on.
TEST_F(XViewTest, EraseAllTogglesErasingAndLeavesTheTransitionsBit) {
    XViewTransitionsOff(2);
    XViewEraseAllOff();
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(XViewGetErase(i), 0) << i;
    EXPECT_EQ(View()->eraseScreen, 0);
    EXPECT_EQ(XViewGetTransitions(1), XVIEW_TRANSITIONS);
    XViewEraseAllOn();
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(XViewGetErase(i), XVIEW_ERASE) << i;
    EXPECT_EQ(View()->eraseScreen, 1);
    EXPECT_EQ(XViewGetTransitions(2), 0);
    EXPECT_EQ(XViewGetTransitions(3), XVIEW_TRANSITIONS);
}

TEST_F(XViewTest, ScrollingMovesByTheVelocityAndPointsFollowTheScroll) {
    // Adding velocity 10 to 32760 overflows 16 bits, giving 32770 - 65536 = -32766; y goes -5 - 2
    // = -7.
    XViewSetScroll(1, 32760, -5);
    XViewSetScrollVelocity(1, 10, -2);
    XViewScrollAll();
    int16_t x = 0, y = 0;
    XViewGetScroll(1, &x, &y);
    EXPECT_EQ(x, -32766);  // 16-bit, wrapping
    EXPECT_EQ(y, -7);
    int16_t px = 100, py = 100;
    // Scrolling a point adds the scroll: 100 + (-7) = 93 and 100 + (-32766) = -32666. Unscrolling
    // subtracts it back to (100, 100).
    XViewScrollPoint(1, &px, &py);
    EXPECT_EQ(px, int16_t(100 - 32766));
    EXPECT_EQ(py, 93);
    XViewUnscrollPoint(1, &px, &py);
    EXPECT_EQ(px, 100);
    EXPECT_EQ(py, 100);
}

TEST_F(XViewTest, TrackingStepsTowardsTheActorWithinTheBounds) {
    // The box is 20 x 10, so XViewTrackActor sets the track offset to its half size, (10, 5).
    XActor* ship = BoxActor(0, Rect(500, 300, 520, 310), 4);  // 20 x 10
    // The bounds are 1000 square, and the max step is 4 across and 3 down.
    XViewTrackActor(0, ship, P(Rect(0, 0, 1000, 1000)), 4, 3);
    int16_t x = 0, y = 0;
    XViewGetTrackOffset(0, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 5);
    // The actor's centre in the viewport's centre: 500 - 160 + 10, 300 - 100 + 5.
    struct Row {
        int16_t x, y;
    };
    // The target is (350, 205), and each scroll moves at most the max step towards it, so from (0,
    // 0) the scroll goes 4, 8, 12 and 3, 6, 9.
    const Row steps[] = {{4, 3}, {8, 6}, {12, 9}};
    for (const Row& s : steps) {
        XViewScrollAll();
        XViewGetScroll(0, &x, &y);
        EXPECT_EQ(x, s.x);
        EXPECT_EQ(y, s.y);
    }
    // Following with 1 jumps straight to the target instead of stepping.
    XViewFollow(0, 1);  // snap
    XViewGetScroll(0, &x, &y);
    EXPECT_EQ(x, 350);
    EXPECT_EQ(y, 205);
    // Backwards by at most the max step too.
    XActorSetPosition(ship, 160, 100, 0, 0);
    XViewScrollAll();
    XViewGetScroll(0, &x, &y);
    EXPECT_EQ(x, 346);
    EXPECT_EQ(y, 202);

    // Bounds of (0, 0, 0, 0): the scroll goes to (0, 0) and stays.
    XViewSetScrollBounds(0, P(Rect(0, 0, 0, 0)));
    XViewSetScroll(0, 7, 5);
    XActorSetPosition(ship, 900, 900, 0, 0);
    // Two steps already cover 7 and 5 at max steps 4 and 3; the later steps show the scroll stays
    // at (0, 0).
    for (int i = 0; i < 4; ++i) XViewScrollAll();
    XViewGetScroll(0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // An actor that goes stops being tracked.
    XActorFree(ship);
    EXPECT_EQ(View()->tracked[0], nullptr);
    EXPECT_EQ(View()->tracking[0], 0);
    XViewSetScrollVelocity(0, 2, 1);
    XViewScrollAll();
    XViewGetScroll(0, &x, &y);
    EXPECT_EQ(x, 2);
}

TEST_F(XViewTest, TheInputPollCountsTheStepCountdownIntoThePause) {
    // The view gives the upcall table pointers to its paused and stepCountdown fields, so the
    // input poll can reach them.
    EXPECT_EQ(XUpcalls.viewPause, &View()->paused);
    EXPECT_EQ(XUpcalls.viewStep, &View()->stepCountdown);
    View()->stepCountdown = 2;
    // Each poll lowers a nonzero countdown by one, and reaching zero pauses the view; a countdown
    // already at zero stays at zero.
    XIoPoll();
    EXPECT_EQ(View()->stepCountdown, 1);
    EXPECT_EQ(View()->paused, 0);
    XIoPoll();
    EXPECT_EQ(View()->stepCountdown, 0);
    EXPECT_EQ(View()->paused, 1);
    XIoPoll();
    EXPECT_EQ(View()->stepCountdown, 0);
    // Shutdown removes both pointers, and init runs again so the module stays initialised.
    XViewShutdown();
    EXPECT_EQ(XUpcalls.viewPause, nullptr);
    EXPECT_EQ(XUpcalls.viewStep, nullptr);
    XViewInit();
}

// Freeing the contents frees every actor and palette and every sound object except the one held
// for the game, which is left as the only list entry.
TEST_F(XViewTest, FreeingTheContentsEmptiesTheListsButKeepsHeldSounds) {
    BoxActor(3, Rect(0, 0, 4, 4), 1);
    BoxActor(1, Rect(0, 0, 4, 4), 1);
    XPalette* palette = XPalCreate(0, 16);
    XPalAppend(palette);
    XSoundObject* plain = XSndObjCreate(0);
    XSoundObject* held = XSndObjCreate(4);
    XSndObjSetGameHold(held);
    ASSERT_NE(plain, nullptr);
    const uint16_t before = LiveBlocks();

    XViewFreeContents(View());
    EXPECT_EQ(XActorFirst(), nullptr);
    EXPECT_EQ(XPalGetList(), nullptr);
    EXPECT_EQ(XSndObjGetList(), held);
    EXPECT_EQ(held->next, nullptr);
    // Two actors with their extra bytes, a palette and a sound object.
    EXPECT_EQ(LiveBlocks(), before - 6);
    // XViewFreeContents kept the held sound, so it is released and freed here.
    XSndObjClearGameHold(held);
    XSndObjFree(held);
}

// Each call must end in a check naming XVIEW.C. After shutdown, reset and the accessors fail as
// not created, and XViewInit restores the module at the end.
TEST_F(XViewTest, ChecksNameTheModule) {
    ExpectCheck("viewport 4", XERR_BOUNDS, "XVIEW.C", [] { XViewSetScroll(4, 0, 0); });
    ExpectCheck("viewport -1", XERR_BOUNDS, "XVIEW.C", [] { XViewEraseOn(-1); });
    ExpectCheck("an inverted layer range", XERR_BOUNDS, "XVIEW.C", [] { XViewSetLayerRange(0, 5, 4); });
    ExpectCheck("no rectangle", XERR_POINTER, "XVIEW.C", [] { XViewSetRect(0, nullptr); });
    ExpectCheck("tracking no actor", XERR_POINTER, "XVIEW.C",
                [&] { XViewTrackActor(0, nullptr, P(Rect(0, 0, 1, 1)), 1, 1); });
    ExpectCheck("second init", XERR_CREATE_MODULE, "XVIEW.C", [] { XViewInit(); });
    // The view pointer is taken before shutdown so reset can still be called with it afterwards.
    XView* v = View();
    XViewShutdown();
    ExpectCheck("reset before init", XERR_NOT_CREATED, "XVIEW.C", [&] { XViewReset(v); });
    ExpectCheck("an accessor before init", XERR_NOT_CREATED, "XVIEW.C", [] { XViewRequestRedraw(); });
    XViewInit();
}

}  // namespace
