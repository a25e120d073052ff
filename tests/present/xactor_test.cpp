// XACTOR: records and their defaults, names, the type registry, shared
// cels, the list order and its stable re-sort, the timeline, the motion
// operations and the draw pass through the viewports.
#include "lib/present/xactor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/platform/xmemhdl.h"
#include "lib/present/xview.h"
#include "tests/present/present_fixture.h"

namespace {

using presenttest::Log;

// The helpers build unlinked actors and raw cel handles, so the tests can check list order, naming
// and handle counts directly.
class XActorTest : public presenttest::PresentFixture {
protected:
    // The listed actors' names, head first.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        // Names are held in eight bytes with no guaranteed terminator, so strnlen bounds the read.
        for (XActor* a = XActorFirst(); a != nullptr; a = a->next) names.emplace_back(a->name, strnlen(a->name, 8));
        return names;
    }
    static XActor* Named(const char* name, int16_t layer) {
        // Allocated with no extra bytes and left unlinked; each test links it when the order
        // matters.
        XActor* a = XActorAlloc(0);
        XActorSetName(a, XACTOR_TAG_DELT, name);
        XActorSetLayer(a, layer);
        return a;
    }
    // A handle of one byte holding the value.
    static XHandle Cel(uint8_t value) {
        const XHandle h = XMemHdlAlloc(1, XMEM_TYPE_ANY);
        *static_cast<uint8_t*>(XMemHdlLock(h)) = value;
        XMemHdlUnlock(h);
        return h;
    }
    // An array handle of these cel handles.
    static XHandle Array(const std::vector<XHandle>& cels) {
        // Each cel handle takes two bytes, low byte first; this is the layout XActorGetCelAt reads
        // back in the shared-cel test.
        const XHandle h = XMemHdlAlloc(static_cast<int32_t>(2 * cels.size()), XMEM_TYPE_ANY);
        auto* p = static_cast<uint8_t*>(XMemHdlLock(h));
        for (size_t i = 0; i < cels.size(); ++i) {
            p[2 * i] = uint8_t(cels[i] & 0xFF);
            p[2 * i + 1] = uint8_t(cels[i] >> 8);
        }
        XMemHdlUnlock(h);
        return h;
    }
};

TEST_F(XActorTest, ANewActorHasTheDefaultsAndItsExtraBytesWithinTheLimit) {
    XActor* a = XActorAlloc(0);
    ASSERT_NE(a, nullptr);
    // The raw flag value is pinned as a whole; with it the actor is neither visible nor active.
    EXPECT_EQ(a->flags, 0x38);
    EXPECT_EQ(XActorIsVisible(a), 0);
    EXPECT_EQ(XActorIsActive(a), 0);
    // The outputs are seeded with other values, so each getter is seen to write them.
    int32_t start = 9, end = 9;
    XActorGetTimeline(a, &start, &end);
    EXPECT_EQ(start, 0);
    // A start of 0 and an end of -1 are the defaults. The timeline test's default row shows such
    // an actor switched on at frame 0 and never switched off.
    EXPECT_EQ(end, -1);
    int16_t c = 0, c2 = 9, sx = 0, sy = 0;
    XActorGetColours(a, &c, &c2);
    XActorGetScale(a, &sx, &sy);
    EXPECT_EQ(c, 15);
    EXPECT_EQ(c2, 0);
    EXPECT_EQ(sx, 256);
    EXPECT_EQ(sy, 256);
    EXPECT_EQ(a->cel, 0);
    EXPECT_EQ(a->draw, nullptr);
    EXPECT_EQ(XActorExtra(a), nullptr);
    XActorFree(a);

    // A request for 138 extra bytes is the largest accepted, and all of those bytes start zeroed;
    // 139 and -1 fail the bounds check.
    XActor* big = XActorAlloc(138);
    ASSERT_NE(big, nullptr);
    const auto* extra = static_cast<const uint8_t*>(XActorExtra(big));
    ASSERT_NE(extra, nullptr);
    for (int i = 0; i < 138; ++i) ASSERT_EQ(extra[i], 0) << i;
    XActorFree(big);
    ExpectCheck("139 extra bytes", XERR_BOUNDS, "XACTOR.C", [] { XActorAlloc(139); });
    ExpectCheck("negative extra bytes", XERR_BOUNDS, "XACTOR.C", [] { XActorAlloc(-1); });
}

TEST_F(XActorTest, NamesAreStoredLowerCaseInEightCharactersAndFoundWithoutCase) {
    struct Row {
        const char* given;
        const char* stored;
    };
    // Names are lowered and cut to eight characters, and an empty name stays empty.
    const Row rows[] = {{"PILOT", "pilot"}, {"MiXeD12", "mixed12"}, {"NineChars", "ninechar"}, {"", ""}};
    for (const Row& row : rows) {
        XActor* a = XActorAlloc(0);
        XActorSetName(a, XACTOR_TAG_ANIM, row.given);
        EXPECT_EQ(std::string(a->name, strnlen(a->name, 8)), row.stored) << row.given;
        // Every byte after the stored name, up to the eighth, is zero.
        for (size_t i = strlen(row.stored); i < 8; ++i) EXPECT_EQ(a->name[i], '\0') << row.given << " at " << i;
        EXPECT_EQ(a->tag, XACTOR_TAG_ANIM);
        XActorFree(a);
    }

    XActor* pilot = Named("Pilot", 0);
    XActor* pilots = Named("PILOTS", 0);
    XActor* eight = Named("abcdefgh", 0);
    for (XActor* a : {pilot, pilots, eight}) XActorLink(a);
    struct Find {
        uint32_t tag;
        const char* name;
        XActor* found;
    };
    // Lookup ignores case, needs the tag to match, and compares at most eight characters. A longer
    // query matches on its first eight, while a prefix such as pil or abcdefg finds nothing.
    const Find finds[] = {
        {XACTOR_TAG_DELT, "PILOT", pilot},   {XACTOR_TAG_DELT, "pilots", pilots},
        {XACTOR_TAG_DELT, "pil", nullptr},   {XACTOR_TAG_ANIM, "pilot", nullptr},
        {XACTOR_TAG_DELT, "ABCDEFGHIJ", eight}, {XACTOR_TAG_DELT, "abcdefg", nullptr},
    };
    for (const Find& f : finds) EXPECT_EQ(XActorFind(f.tag, f.name), f.found) << f.name;

    ExpectCheck("no name", XERR_STRING, "XACTOR.C", [&] { XActorSetName(pilot, XACTOR_TAG_DELT, nullptr); });
    // At check level 2 an over-long name fails the check instead of being cut; the level is set
    // back to 1 afterwards.
    XLibSetCheckLevel(2);
    ExpectCheck("nine characters at level 2", XERR_STRING, "XACTOR.C",
                [&] { XActorSetName(pilot, XACTOR_TAG_DELT, "NineChars"); });
    XLibSetCheckLevel(1);
}

TEST_F(XActorTest, TypesGiveTheCelBoundsAndSetTheFrame) {
    // Static so that the captureless lambdas below, which become plain function pointers, can
    // count the calls to the frame setter.
    static int16_t setFrames = 0;
    setFrames = 0;
    // The library's own types stand aside for the test's.
    XActCustShutdown();
    XActDeltShutdown();
    XActAnimShutdown();
    // ANIM gets a bounds callback and a frame setter that wraps the index modulo 4; DELT is
    // registered with no operations at all.
    XActorRegisterType(
        XACTOR_TAG_ANIM, [](XActor*, XRect* out) { *out = XRect{-4, -3, 10, 12}; },
        [](XActor* a, int16_t index, int16_t fraction) {
            ++setFrames;
            a->frameIndex = static_cast<int16_t>(index % 4);
            a->frameFraction = fraction;
        });
    XActorRegisterType(XACTOR_TAG_DELT, nullptr, nullptr);
    ASSERT_NE(XActorFindType(XACTOR_TAG_ANIM), nullptr);
    EXPECT_EQ(XActorFindType(XACTOR_TAG_RAW), nullptr);

    struct Row {
        uint32_t tag;
        int16_t frame, expectedFrame;
        int16_t offsetX, offsetY;
        int16_t setFrameCalls;
    };
    // Worked: frame 6 through the ANIM setter becomes 6 % 4 = 2 with one setter call. The other
    // tags keep 6, report a zero cel offset and make no call. The fraction 77 is stored in every
    // case.
    const Row rows[] = {
        {XACTOR_TAG_ANIM, 6, 2, -3, -4, 1},  // through the type
        {XACTOR_TAG_DELT, 6, 6, 0, 0, 0},    // a type without operations
        {XACTOR_TAG_RAW, 6, 6, 0, 0, 0},     // not registered
    };
    for (const Row& row : rows) {
        setFrames = 0;
        XActor* a = XActorAlloc(0);
        // The tag is set directly, so the type lookup follows the row without the actor being
        // named.
        a->tag = row.tag;
        XActorSetFrame(a, row.frame, 77);
        int16_t index = 0, fraction = 0, x = 9, y = 9;
        XActorGetFrame(a, &index, &fraction);
        XActorGetCelOffset(a, &x, &y);
        EXPECT_EQ(index, row.expectedFrame) << row.tag;
        EXPECT_EQ(fraction, 77) << row.tag;
        EXPECT_EQ(x, row.offsetX) << row.tag;
        EXPECT_EQ(y, row.offsetY) << row.tag;
        EXPECT_EQ(setFrames, row.setFrameCalls) << row.tag;
        XActorFree(a);
    }
    XActorUnregisterType(XACTOR_TAG_ANIM);
    XActorUnregisterType(XACTOR_TAG_DELT);
    EXPECT_EQ(XActorFindType(XACTOR_TAG_ANIM), nullptr);
    // Unregistering a tag that was never registered fails with not-in-list.
    ExpectCheck("unregistering a missing type", XERR_NOT_IN_LIST, "XACTOR.C",
                [] { XActorUnregisterType(XACTOR_TAG_CUST); });
    // After shutdown registering fails. The first init then succeeds, and the second fails as a
    // repeated init.
    XActorShutdown();
    ExpectCheck("registering before init", XERR_NOT_CREATED, "XACTOR.C",
                [] { XActorRegisterType(XACTOR_TAG_CUST, nullptr, nullptr); });
    ExpectCheck("second init", XERR_CREATE_MODULE, "XACTOR.C", [] {
        XActorInit();
        XActorInit();
    });
}

TEST_F(XActorTest, SharedCelsAreFreedOnceWhenTheirLastUserGoes) {
    const int16_t handlesBefore = XMemHandleCount;
    const XHandle single = Cel(41);
    const XHandle frames[] = {Cel(1), Cel(2)};
    // The owner ends up holding four handles: the single cel, this array and the two frames it
    // lists.
    const XHandle array = Array({frames[0], frames[1]});

    XActor* owner = XActorAlloc(0);
    XActorSetName(owner, XACTOR_TAG_ANIM, "ship");
    XActorSetCel(owner, single);
    XActorSetCelArray(owner, array);
    owner->celCount = 2;
    XActorSetSize(owner, 16, 8);
    // Marking ownership is what makes this actor's cels its own; sharers copy the cels but not the
    // flag.
    XActorSetOwnsCels(owner);
    XActor* clone = XActorAlloc(0);
    XActor* second = XActorAlloc(0);
    XActorShareCels(clone, owner);
    XActorShareCels(second, clone);  // a clone of a clone shares the same cels
    for (XActor* a : {clone, second}) {
        EXPECT_EQ(XActorOwnsCels(a), 0);
        EXPECT_EQ(a->tag, XACTOR_TAG_ANIM);
        EXPECT_STREQ(std::string(a->name, strnlen(a->name, 8)).c_str(), "ship");
        EXPECT_EQ(a->cel, single);
        EXPECT_EQ(XActorGetCelAt(a, 1), frames[1]);
        EXPECT_EQ(a->celWidth, 16);
    }
    // Only the owner reports the ownership flag; both sharers report 0.
    EXPECT_EQ(XActorOwnsCels(owner), XACTOR_OWNS_CELS);

    // A sharing actor's cels go without freeing the owner's.
    const int16_t handlesShared = XMemHandleCount;
    // Freeing a sharer's cels clears its own handles, but no handle is freed because it does not
    // own them.
    XActorFreeCels(second);
    EXPECT_EQ(second->cel, 0);
    EXPECT_EQ(second->celArray, 0);
    EXPECT_EQ(XMemHandleCount, handlesShared);

    // The owner freed first: the clone still draws from the cels.
    XActorFree(owner);
    // The owner is gone, yet no handle was freed, because the clone still uses the cels.
    EXPECT_EQ(XMemHandleCount, handlesShared);
    // The callback copies the byte of frame 1, which was created holding 2, into userA, showing
    // the cel can still be read.
    XActorSetDrawFunc(clone, [](XActor* a, const XRect*, const XRect*, int16_t, int16_t, int16_t) -> int16_t {
        const XHandle cel = XActorGetCelAt(a, 1);
        a->userA = *static_cast<const uint8_t*>(XMemHdlLock(cel));
        XMemHdlUnlock(cel);
        return 1;
    });
    // The draw pass calls the callback only for an actor with a clip that is shown and linked;
    // redraw 1 asks for a full pass.
    const XRect r = Rect(0, 0, 10, 10);
    XActorSetClip(clone, &r);
    XActorShow(clone);
    XActorLink(clone);
    XActorDrawAll(1);
    EXPECT_EQ(clone->userA, 2);

    // The last user frees them, once.
    XActorUnlink(clone);
    XActorFree(clone);
    XActorFree(second);
    // With the last sharer gone, all four handles are freed exactly once, and the count is back
    // where it started.
    EXPECT_EQ(XMemHandleCount, handlesBefore);

    // Cels the source does not own (a custom actor's data) are never freed
    // by the library.
    const XHandle data = Cel(9);
    XActor* custom = XActorAlloc(0);
    XActorSetCel(custom, data);
    XActor* copy = XActorAlloc(0);
    XActorShareCels(copy, custom);
    EXPECT_EQ(copy->cel, data);
    XActorFree(custom);
    XActorFree(copy);
    // Only the caller's data handle remains, so the test frees it itself.
    EXPECT_EQ(XMemHandleCount, handlesBefore + 1);
    XMemHdlFree(data);
}

TEST_F(XActorTest, TheListKeepsDescendingLayersAndTheResortIsStable) {
    XActor* first5 = Named("first5", 5);
    XActor* ten = Named("ten", 10);
    XActor* second5 = Named("second5", 5);
    // Higher layers come first, and an actor linked later goes ahead of earlier ones on the same
    // layer, hence second5 before first5.
    XActorLink(first5);
    XActorLink(ten);
    XActorLink(second5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"ten", "second5", "first5"}));

    XActor* low = Named("low", -3);
    XActorLink(low);
    XActorResortIfNeeded();  // clears the flag the setters left
    // Changing a layer only flags the list; the order changes at the next XActorResortIfNeeded.
    XActorSetLayer(low, 20);
    EXPECT_EQ(Names(), (std::vector<std::string>{"ten", "second5", "first5", "low"})) << "not before the re-sort";
    XActorResortIfNeeded();
    EXPECT_EQ(Names(), (std::vector<std::string>{"low", "ten", "second5", "first5"}));

    // Many equal layers keep their order through a re-sort.
    std::vector<XActor*> many;
    // Worked: each m goes ahead of its equal-layer peers, so after second5 come first5, m8, m5,
    // m2, m7, m4, m1, m6, m3, m0. When first5 drops to layer 1, the stable re-sort keeps it ahead
    // of m7, m4 and m1, because it already stood before them.
    for (int i = 0; i < 9; ++i) {
        many.push_back(Named(("m" + std::to_string(i)).c_str(), static_cast<int16_t>(i % 3)));
        XActorLink(many.back());
    }
    XActorSetLayer(first5, 1);
    XActorResortIfNeeded();
    EXPECT_EQ(Names(), (std::vector<std::string>{"low", "ten", "second5", "m8", "m5", "m2", "first5", "m7", "m4",
                                                 "m1", "m6", "m3", "m0"}));

    // Linking clears the user word; linking a listed actor moves it.
    ten->user = 99;
    XActorSetLayer(ten, -100);
    // Relinking a listed actor moves it to its new place, the end at layer -100, without adding a
    // second entry: the count stays 13.
    XActorLink(ten);
    EXPECT_EQ(ten->user, 0);
    EXPECT_EQ(Names().back(), "ten");
    EXPECT_EQ(Names().size(), 13u);

    // Freeing a listed actor takes it out of the list.
    XActorFree(second5);
    EXPECT_EQ(Names().size(), 12u);
    // An actor that was never linked cannot be unlinked.
    XActor* stray = Named("stray", 0);
    ExpectCheck("unlinking an actor that is not listed", XERR_NOT_IN_LIST, "XACTOR.C",
                [&] { XActorUnlink(stray); });
}

TEST_F(XActorTest, TheTimelineSwitchesActorsAndRunsTheUpdatesOfActiveOnes) {
    struct Row {
        const char* name;
        int32_t start, end;
        int16_t updates;  // after frames 0 to 9
        bool visible;
    };
    const Row rows[] = {
        {"default", 0, -1, 9, true},   // on at 0, updated from 1 on
        {"seven", 7, 7, 0, false},     // on and off at 7, never updated
        {"never", -1, -1, 0, false},   // never switched on
        {"twofive", 2, 5, 2, false},   // on at 2, updated at 3 and 4, off at 5
        {"late", 8, -1, 1, true},      // on at 8, updated at 9
    };
    std::vector<XActor*> actors;
    for (const Row& row : rows) {
        // Each actor counts its updates in userA, which shows the frames after its switch-on in
        // which it was still active.
        XActor* a = Named(row.name, 0);
        XActorSetTimeline(a, row.start, row.end);
        XActorSetUpdateFunc(a, [](XActor* self) { ++self->userA; });
        XActorLink(a);
        actors.push_back(a);
    }
    // Frames are stepped in order from 0 to 9, with one call each.
    for (int32_t frame = 0; frame < 10; ++frame) XActorTimelineStep(frame);
    for (size_t i = 0; i < actors.size(); ++i) {
        EXPECT_EQ(actors[i]->userA, rows[i].updates) << rows[i].name;
        // Visibility and activity go together, in both the on and off cases of the table.
        EXPECT_EQ(XActorIsVisible(actors[i]) != 0, rows[i].visible) << rows[i].name;
        EXPECT_EQ(XActorIsActive(actors[i]) != 0, rows[i].visible) << rows[i].name;
    }
}

TEST_F(XActorTest, MotionAddsVelocitiesWithSignedFractions) {
    struct Row {
        int16_t value, fraction, step, fractionStep;
        int16_t value2, fraction2;
    };
    // A fraction of 256 carries one whole step, and the fraction keeps the sign of the sum. So
    // 200+100 = 300 gives +1 and 44, 0-300 gives -1 and -44, and 1000 gives 3 and 232, while
    // 100-300 = -200 stays a fraction. The last row wraps 32767+1 to -32768.
    const Row rows[] = {
        {10, 200, 0, 100, 11, 44},    {10, 0, 0, -300, 9, -44},   {0, 255, 1, 1, 2, 0},
        {0, -255, -1, -1, -2, 0},     {0, 0, 0, 1000, 3, 232},    {0, 100, 0, -300, 0, -200},
        {32767, 0, 1, 0, -32768, 0},
    };
    for (const Row& row : rows) {
        XActor* a = XActorAlloc(0);
        XActorSetPosition(a, row.value, 5, row.fraction, 0);
        // The y velocity of 1 with no fraction moves y from 5 to 6 in every row.
        XActorSetVelocity(a, row.step, 1, row.fractionStep, 0);
        XActorMove(a);
        int16_t x = 0, y = 0, xf = 0, yf = 0;
        XActorGetPosition(a, &x, &y, &xf, &yf);
        EXPECT_EQ(x, row.value2) << row.value << " " << row.fraction << " " << row.fractionStep;
        EXPECT_EQ(xf, row.fraction2) << row.value << " " << row.fraction << " " << row.fractionStep;
        EXPECT_EQ(y, 6);
        // The same table drives the frame step, which applies the same arithmetic to the frame
        // index and its fraction.
        a->frameIndex = row.value;
        a->frameFraction = row.fraction;
        XActorSetFrameStep(a, row.step, row.fractionStep);
        XActorStepFrame(a);
        EXPECT_EQ(a->frameIndex, row.value2);
        EXPECT_EQ(a->frameFraction, row.fraction2);
        XActorFree(a);
    }
    XActor* a = XActorAlloc(0);
    const XRect clip = Rect(10, 20, 30, 40);
    XActorSetClip(a, &clip);
    // The rect velocity moves each clip edge separately: two steps give 10+2, 20+4, 30+6 and 40+8.
    XActorSetRectVelocity(a, 1, 2, 3, 4);
    XActorMoveRect(a);
    XActorMoveRect(a);
    XRect moved{};
    XActorGetClip(a, &moved);
    EXPECT_EQ(moved.left, 12);
    EXPECT_EQ(moved.top, 24);
    EXPECT_EQ(moved.right, 36);
    EXPECT_EQ(moved.bottom, 48);
    XActorFree(a);
}

TEST_F(XActorTest, TheDrawPassMapsActorsThroughEveryViewportThatShowsThem) {
    // Viewport 1 covers the right half from x 160, shows layers 0 to 10 and is scrolled by (10,5).
    XViewSetRect(1, P(Rect(160, 0, 320, 100)));
    XViewSetLayerRange(1, 0, 10);
    XViewSetScroll(1, 10, 5);
    // The first argument is the layer, as the comments on these lines show. hidden is never shown,
    // so no viewport draws it.
    XActor* both = BoxActor(5, Rect(20, 20, 30, 30), 3);          // in 0 and in 1
    XActor* onlyZero = BoxActor(-5, Rect(40, 40, 50, 50), 4);     // a layer viewport 1 does not show
    XActor* outside = BoxActor(0, Rect(400, 300, 410, 310), 5);   // outside every viewport
    XActor* hidden = BoxActor(0, Rect(0, 0, 5, 5), 6);
    for (XActor* a : {both, onlyZero, outside}) XActorShow(a);

    XActorDrawAll(0);
    EXPECT_EQ(Log(both).draws, 2);
    EXPECT_EQ(Log(onlyZero).draws, 1);
    EXPECT_EQ(Log(outside).draws, 0);
    EXPECT_EQ(Log(hidden).draws, 0);
    // The last call was viewport 1's: moved by its corner less its scroll.
    EXPECT_EQ(Log(both).x, 170);
    // Worked: x = 160 + 20 - 10 = 170 and y = 0 + 20 - 5 = 15. The clip bottom moves the same way:
    // 0 + 30 - 5 = 25.
    EXPECT_EQ(Log(both).y, 15);
    EXPECT_EQ(P(Log(both).screen)->left, 170);
    EXPECT_EQ(Log(both).clip.bottom, 25);
    // A pass clears every actor's changed flag, whether or not that actor was drawn.
    for (XActor* a : {both, onlyZero, outside, hidden}) EXPECT_EQ(XActorIsChanged(a), 0);
    // The box's corner lands at (170,15), so only the lower right 2 by 2 of this 4 by 4 patch
    // shows colour 3.
    EXPECT_EQ(Picture(XCanvasGetFront(), Rect(168, 13, 172, 17)), "....\n....\n..33\n..33\n");
}

TEST_F(XActorTest, AStaticActorIsDrawnFirstThenOnlyWhenRedrawnOrChanged) {
    XActor* picture = BoxActor(0, Rect(0, 0, 10, 10), 7);
    // Without always-redraw the actor paints only on a full redraw or after being marked changed.
    XActorClearAlwaysRedraw(picture);
    XActorShow(picture);
    struct Step {
        const char* what;
        int16_t redraw;
        bool setChanged;
        bool painted;
    };
    const Step steps[] = {
        {"first pass (changed at creation)", 0, false, true},
        {"second pass", 0, false, false},
        {"full redraw", 1, false, true},
        {"after XActorSetChanged", 0, true, true},
        {"after that", 0, false, false},
    };
    int16_t painted = 0;
    for (const Step& s : steps) {
        if (s.setChanged) XActorSetChanged(picture);
        XActorDrawAll(s.redraw);
        if (s.painted) ++painted;
        EXPECT_EQ(Log(picture).painted, painted) << s.what;
    }
    // The callback is still called on all five passes; only the painting is skipped.
    EXPECT_EQ(Log(picture).draws, 5);
}

}  // namespace
