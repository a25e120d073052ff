// XACTANIM: loading animations (frames without cel, the extent, refused
// resources), frame stepping and wrapping, drawing frames, created actors
// sharing a loaded one's frames, and the module's checks.
#include "lib/present/xactanim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "tests/present/cel_fixture.h"

namespace {

using celtest::Cel;

// The helpers place every loaded actor at (20, 20) with the whole 320 x 200 screen as its clip,
// and turn rectangles into left, top, right, bottom lists so that gtest can compare and print
// them.
class XActAnimTest : public celtest::CelFixture {
protected:
    // Frames 0 (bounds 0, 0, 9, 9), 1 (no cel) and 2 (bounds 5, 5, 19, 19)
    // as the ANIM "three".
    void RegisterThree() { RegisterOne("ANIM", "three", tools::AnimBytes(tools::DemoTestFrames())); }
    XActor* Load(const char* name) { return XActAnimLoad(name, P(Rect(0, 0, 320, 200)), 20, 20, 0); }
    static std::vector<int16_t> Box(const XRect& r) { return {r.left, r.top, r.right, r.bottom}; }
    // The bounds of the actor's current frame, as the module reports them.
    static std::vector<int16_t> Bounds(XActor* a) {
        XRect r{};
        XActAnimBounds(a, &r);
        return Box(r);
    }
};

TEST_F(XActAnimTest, FramesWithoutCelLoadAndDrawNothing) {
    RegisterThree();
    XActor* a = Load("three");
    ASSERT_NE(a, nullptr);
    // The resource yields four cels, and frames 1 and 3 carry none, as the rows below show.
    EXPECT_EQ(a->celCount, 4);
    EXPECT_NE(XActorOwnsCels(a), 0);
    EXPECT_EQ(XActorGetCelAt(a, 1), 0);
    EXPECT_NE(XActorGetCelAt(a, 2), 0);
    // The name field holds at most 8 characters and need not end in a zero, so strnlen caps the
    // read.
    EXPECT_EQ(std::string(a->name, strnlen(a->name, 8)), "three");
    // The extent is the union of frames 0 and 2; the empty ones add nothing.
    EXPECT_EQ(Box(a->extent), (std::vector<int16_t>{0, 0, 20, 20}));
    // Right after the load the bounds are frame 0's: cel bounds 0..9 inclusive become the
    // half-open 0, 0, 10, 10.
    EXPECT_EQ(Bounds(a), (std::vector<int16_t>{0, 0, 10, 10}));
    EXPECT_EQ((std::vector<int16_t>{a->celWidth, a->celHeight}), (std::vector<int16_t>{10, 10}));

    struct Row {
        int16_t frame;
        std::vector<int16_t> bounds, size;
        int16_t drawn;
    };
    // Frame 0 comes last, so the front canvas ends up showing frame 0 for the pixel check after
    // the loop.
    const Row rows[] = {
        {1, {0, 0, 0, 0}, {0, 0}, 0},      // no cel
        {2, {5, 5, 20, 20}, {15, 15}, 1},  // the larger frame
        {3, {0, 0, 0, 0}, {0, 0}, 0},      // left and top -1
        {0, {0, 0, 10, 10}, {10, 10}, 1},
    };
    for (const Row& row : rows) {
        Fill(Rect(0, 0, 60, 60), 11);
        XActorSetFrame(a, row.frame, 0);
        EXPECT_EQ(Bounds(a), row.bounds) << row.frame;
        EXPECT_EQ((std::vector<int16_t>{a->celWidth, a->celHeight}), row.size) << row.frame;
        // The draw answers 1 only for a frame that has a cel.
        EXPECT_EQ(XActAnimDraw(a, P(Rect(0, 0, 320, 200)), P(Rect(0, 0, 320, 200)), 20, 20, 1), row.drawn)
            << row.frame;
        if (row.drawn == 0) {
            EXPECT_EQ(Front(Rect(20, 20, 40, 40)), Front(Rect(0, 0, 20, 20))) << row.frame;
        }
    }
    // Frame 0 at (20, 20): its border in 2, inside 4.
    EXPECT_EQ(Front(Rect(19, 20, 31, 22)), Expect({"b2222222222b", "b2444444442b"}));
    XActorFree(a);
}

TEST_F(XActAnimTest, TheUpdateStepsAndWrapsTheFrame) {
    RegisterThree();
    struct Row {
        const char* what;
        int16_t start, step, fraction;
        std::vector<int16_t> frames;  // after each update
    };
    // The fraction carries at 256: with 128 per update the index goes 0, 1, 1, 2, 2, 3. From 1
    // with a step of 9 the indices are (1 + 9) mod 4 = 2, then 3, then 12 mod 4 = 0. Stepping back
    // from 0 wraps to 3.
    const Row rows[] = {
        {"forward", 0, 1, 0, {1, 2, 3, 0, 1}},
        {"backward from 0 to the last", 0, -1, 0, {3, 2, 1, 0, 3}},
        {"half a frame each update", 0, 0, 128, {0, 1, 1, 2, 2, 3}},
        {"more than the count at once", 1, 9, 0, {2, 3, 0}},
        {"standing", 2, 0, 0, {2, 2}},
    };
    for (const Row& row : rows) {
        XActor* a = Load("three");
        ASSERT_NE(a, nullptr);
        XActorSetFrame(a, row.start, 0);
        XActorSetFrameStep(a, row.step, row.fraction);
        std::vector<int16_t> seen;
        for (size_t i = 0; i < row.frames.size(); ++i) {
            XActAnimUpdate(a);
            seen.push_back(a->frameIndex);
        }
        EXPECT_EQ(seen, row.frames) << row.what;
        // The cel size follows the frame.
        XRect r{};
        XActAnimBounds(a, &r);
        // The cel width must track the bounds of whatever frame the update reached.
        EXPECT_EQ(a->celWidth, r.right - r.left) << row.what;
        XActorFree(a);
    }
    // The extent stays the union of the load.
    XActor* a = Load("three");
    XActorSetFrameStep(a, 1, 0);
    XActAnimUpdate(a);
    EXPECT_EQ(Box(a->extent), (std::vector<int16_t>{0, 0, 20, 20}));
    XActorFree(a);
}

TEST_F(XActAnimTest, SettingAFrameWrapsItsIndexAndDrawingAnIndexOutsideFails) {
    RegisterThree();
    XActor* a = Load("three");
    // Each pair is a requested index and the index kept, taken modulo the four frames: 6 gives 2,
    // -1 gives 3, -9 gives 3 (-12 + 3), and 3 stays 3.
    const int16_t settings[][2] = {{6, 2}, {-1, 3}, {-9, 3}, {3, 3}};
    for (const auto& s : settings) {
        XActorSetFrame(a, s[0], 77);
        EXPECT_EQ(a->frameIndex, s[1]) << s[0];
        // The fraction is stored as passed, whatever the index.
        EXPECT_EQ(a->frameFraction, 77);
    }
    // Setting the field directly skips the wrapping, so the draw meets index 4 with only cels 0 to
    // 3.
    a->frameIndex = 4;  // as a program writing the field would leave it
    // ExpectCheck runs the draw as a program; the check ends it and marks the test so TearDown
    // skips the leak report.
    ExpectCheck("a frame index past the last", XERR_BOUNDS, "XACTANIM.C",
                [this, a] { XActAnimDraw(a, P(Rect(0, 0, 320, 200)), P(Rect(0, 0, 320, 200)), 0, 0, 1); });
}

TEST_F(XActAnimTest, AnAnimationOfNoFramesHasNoCelArray) {
    RegisterOne("ANIM", "none", tools::AnimBytes({}));
    // An empty animation must allocate no handle, which the count after the load confirms.
    const int16_t handles = XMemHandleCount;
    XActor* a = Load("none");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->celArray, 0);
    EXPECT_EQ(a->celCount, 0);
    EXPECT_EQ(XMemHandleCount, handles);
    XActorSetFrameStep(a, 1, 0);
    XActAnimUpdate(a);
    // With no frames, any requested index ends at 0.
    XActorSetFrame(a, 5, 0);
    EXPECT_EQ(a->frameIndex, 0);
    EXPECT_EQ(XActAnimDraw(a, P(Rect(0, 0, 320, 200)), P(Rect(0, 0, 320, 200)), 0, 0, 1), 0);
    EXPECT_EQ(XRectIsEmpty(&a->extent), 1);
    XActorFree(a);
}

TEST_F(XActAnimTest, ABadResourceIsRefusedWithNothingLeft) {
    const std::vector<uint8_t> cel = Cel(0, 0, {"12"});
    // A frame is a 4-byte little-endian signed size followed by its bytes; a negative size carries
    // no bytes.
    auto frame = [](int32_t size, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    // An animation is a 2-byte little-endian frame count followed by the frames, written as given
    // even when they do not match the count.
    auto anim = [](int count, std::vector<std::vector<uint8_t>> frames) {
        std::vector<uint8_t> out = {uint8_t(count), uint8_t(count >> 8)};
        for (const auto& f : frames) out.insert(out.end(), f.begin(), f.end());
        return out;
    };
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    const Row rows[] = {
        {"one byte", {1}, false},
        {"a frame size of 9", anim(1, {frame(9, std::vector<uint8_t>(9, 0))}), false},
        {"a frame size of 1", anim(2, {frame(1, {0}), frame(int32_t(cel.size()), cel)}), false},
        {"a size past the end", anim(1, {frame(int32_t(cel.size()) + 1, cel)}), false},
        {"fewer frames than the count", anim(3, {frame(int32_t(cel.size()), cel), frame(0, {})}), false},
        {"a cut size", anim(1, {{5, 0}}), false},
        {"more than 32767 frames", anim(0x8000, {}), false},
        {"negative sizes are frames without cel", anim(2, {frame(-5, {}), frame(int32_t(cel.size()), cel)}), true},
    };
    // Every refused row must give back all the handles and small blocks it took; the loading row
    // frees its actor before the same counts are compared.
    for (const Row& row : rows) {
        RegisterOne("ANIM", "anim", row.bytes);
        const int16_t handles = XMemHandleCount;
        const uint16_t blocks = LiveBlocks();
        XActor* a = Load("anim");
        EXPECT_EQ(a != nullptr, row.loads) << row.what;
        if (a != nullptr) {
            // The negative size turns frame 0 into a frame without cel, and the load still keeps
            // both frames.
            EXPECT_EQ(a->celCount, 2);
            EXPECT_EQ(XActorGetCelAt(a, 0), 0);
            XActorFree(a);
        }
        EXPECT_EQ(XMemHandleCount, handles) << row.what;
        EXPECT_EQ(LiveBlocks(), blocks) << row.what;
    }
    // A name with no resource is refused as well.
    EXPECT_EQ(Load("missing"), nullptr);
}

TEST_F(XActAnimTest, ACreatedActorSharesALoadedOnesFramesAndDrawsThemScaled) {
    RegisterThree();
    const int16_t handles = XMemHandleCount;
    XActor* owner = Load("three");
    // An actor created this way owns no cels and starts with none until it shares another actor's
    // cels.
    XActor* clone = XActAnimCreate(0, P(Rect(0, 0, 320, 200)), 50, 20, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(XActorOwnsCels(clone), 0);
    EXPECT_EQ(clone->celCount, 0);
    // After sharing, the clone sees the owner's four frames; freeing both must return the handle
    // count to its value before the load.
    XActorShareCels(clone, owner);
    EXPECT_EQ(clone->celCount, 4);
    XActorSetFrame(clone, 2, 0);
    // Frame 2 (15 x 15 from (5, 5)) at twice the width: its columns from
    // the origin are doubled, the image placed about the frame's centre.
    XActorSetScale(clone, 512, 256);
    Fill(Rect(0, 0, 120, 60), 11);
    EXPECT_EQ(XActAnimDraw(clone, P(Rect(0, 0, 320, 200)), P(Rect(0, 0, 320, 200)), 50, 20, 1), 1);
    // Left = 50 - (30 - 15) / 2 = 43; source column 5 lands at 43 + 10.
    EXPECT_EQ(Front(Rect(52, 25, 59, 26)), "bddcccc\n");
    EXPECT_EQ(Front(Rect(52, 26, 59, 27)), "bccddcc\n");
    XActorFree(owner);
    XActorFree(clone);
    EXPECT_EQ(XMemHandleCount, handles);
}

TEST_F(XActAnimTest, MisuseFailsTheModulesChecks) {
    const char* const kModule = "XACTANIM.C";
    // The module is already running from SetUp, so a second init fails the check.
    ExpectCheck("second init", XERR_CREATE_MODULE, kModule, [] { XActAnimInit(); });
    ExpectCheck("an empty name", XERR_STRING, kModule, [this] { XActAnimLoad("", P(Rect(0, 0, 1, 1)), 0, 0, 0); });
    ExpectCheck("creating without a clip", XERR_POINTER, kModule, [] { XActAnimCreate(0, nullptr, 0, 0, 0); });
    // After shutdown the ANIM actor type is no longer registered, and a load fails with
    // XERR_NOT_CREATED.
    XActAnimShutdown();
    EXPECT_EQ(XActorFindType(XACTOR_TAG_ANIM), nullptr);
    ExpectCheck("loading before init", XERR_NOT_CREATED, kModule,
                [this] { XActAnimLoad("x", P(Rect(0, 0, 1, 1)), 0, 0, 0); });
}

}  // namespace
