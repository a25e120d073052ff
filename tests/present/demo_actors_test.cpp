// The demo data set's images through the library: the test cels of
// TEST.PQD as DELT, ANIM, RAW and CUSTOM actors in the headless view loop,
// drawn plain, clipped, mirrored, in silhouette and scaled; the shell's and
// the installer's image sets and backgrounds.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib/present/xactanim.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xactraw.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"
#include "tests/present/cel_fixture.h"
#include "tests/support/democache.h"
#include "tools/lib/demo.h"

namespace {

class DemoActorsTest : public celtest::CelFixture {
protected:
    void SetUp() override {
        CelFixture::SetUp();
        // As the library runs screens: what a frame erased reaches the
        // screen through the previous frame's rectangles.
        XDirtySetTwoPage();
        tools::DemoTree tree = tools::DemoTreeCreate(drives.root);
        demo_cache::Build(tree);
        for (const tools::DemoCel& cel : tools::DemoTestCels()) pictures[cel.name] = cel.picture;
    }
    XResFile* Open(const char* path) {
        XResFile* file = XResOpenFile(path);
        if (file != nullptr) registered.push_back(file);
        return file;
    }
    const XRect* Whole() { return P(Rect(0, 0, 320, 200)); }
    // The picture as text rows, mirrored across, '.' for 0 and for `key`.
    static std::vector<std::string> Rows(const tools::CelPicture& p, bool mirror = false, int key = 0) {
        std::vector<std::string> rows;
        for (int y = 0; y < p.height; ++y) {
            std::string row;
            for (int x = 0; x < p.width; ++x) {
                const uint8_t v = p.pixels[size_t(y * p.width + (mirror ? p.width - 1 - x : x))];
                row += v == 0 || v == key ? '.' : v < 10 ? char('0' + v) : char('a' + v - 10);
            }
            rows.push_back(row);
        }
        return rows;
    }
    // What the screen shows there, after checking that it shows the canvas.
    std::string Shown(XRect r) {
        EXPECT_EQ(Screen(), Pixels(XCanvasGetFront()));
        return Front(r);
    }
    std::map<std::string, tools::CelPicture> pictures;
};

int32_t endFrame = 0;
void EndAt(int32_t frame) {
    if (frame == endFrame) XLibSetResult(1);
}

TEST_F(DemoActorsTest, TheTestImagesDrawInTheLoopPlainClippedMirroredInSilhouetteAndScaled) {
    ASSERT_NE(Open("C:\\QENDEMO\\RESOURCE\\TEST.PQD"), nullptr);
    XActor* plain = XActDeltLoad("runs", Whole(), 10, 10, 0);
    XActor* clipped = XActDeltLoad("gaps", P(Rect(40, 10, 48, 12)), 40, 10, 0);
    XActor* mirrored = XActDeltLoad("runs", Whole(), 10, 30, 0);
    XActor* silhouette = XActDeltLoad("literal", Whole(), 40, 30, 0);
    XActor* scaled = XActDeltLoad("unpacked", Whole(), 80, 30, 0);
    XActor* cross = XActDeltLoad("negative", Whole(), 100, 10, 0);
    XActor* anim = XActAnimLoad("frames", Whole(), 120, 10, 0);
    XActor* raw = XActRawLoad("rawsrc", Whole(), 160, 10, 0);
    XActor* custom = XActCustCreate(0, Whole(), 200, 10, 0);
    for (XActor* a : {plain, clipped, mirrored, silhouette, scaled, cross, anim, raw, custom}) ASSERT_NE(a, nullptr);
    XActorSetFlip(mirrored, 1, 0);
    XActorSetSilhouette(silhouette, 12);
    XActorSetScale(scaled, 512, 512);
    XActorSetFrameStep(anim, 1, 0);
    XActorSetSize(custom, 6, 4);
    XActorSetColours(custom, 13, 0);
    // Frame 0 switches them on; frames 1 and 2 step the animation to 2.
    endFrame = 2;
    XViewSetFrameHook(EndAt);
    EXPECT_EQ(XViewAddRun(), 1);

    EXPECT_EQ(Shown(Rect(10, 10, 22, 14)), Expect(Rows(pictures["runs"])));
    EXPECT_EQ(Shown(Rect(40, 10, 56, 12)), Expect({"333....5........", "..444444........"}));
    EXPECT_EQ(Shown(Rect(10, 30, 22, 34)), Expect(Rows(pictures["runs"], true)));
    EXPECT_EQ(Shown(Rect(40, 30, 48, 33)), Expect({"cccccccc", "cccccccc", "cccccccc"}));
    EXPECT_EQ(Shown(Rect(77, 29, 89, 35)), Expect({"112233445566", "112233445566", "665544332211", "665544332211",
                                                   "11..11..11..", "11..11..11.."}));
    EXPECT_EQ(Shown(Rect(96, 7, 105, 14)), Expect(Rows(pictures["negative"])));
    EXPECT_EQ(Shown(Rect(125, 15, 140, 30)), Expect(Rows(tools::DemoTestFramePicture(2))));
    EXPECT_EQ(Shown(Rect(160, 10, 170, 15)), Expect(Rows(pictures["rawsrc"])));
    EXPECT_EQ(Shown(Rect(199, 9, 207, 15)),
              Expect({"........", ".dddddd.", ".dddddd.", ".dddddd.", ".dddddd.", "........"}));
    EXPECT_EQ(XActorFirst(), nullptr);
}

TEST_F(DemoActorsTest, TheShellAndInstallerImageSetsAndBackgroundsLoad) {
    ASSERT_NE(Open("C:\\QENDEMO\\RESOURCE\\DRAVON.PQD"), nullptr);
    ASSERT_NE(Open("D:\\QENDEMO\\RESOURCE\\INSTALL.PQD"), nullptr);
    XActor* icons = XActAnimLoad("icons", Whole(), 0, 0, 0);
    XActor* cursors = XActAnimLoad("cursors", Whole(), 0, 0, 0);
    XActor* back = XActDeltLoad("back", Whole(), 0, 0, 0);
    XActor* backlow = XActDeltLoad("backlow", Whole(), 0, 0, 0);
    for (XActor* a : {icons, cursors, back, backlow}) ASSERT_NE(a, nullptr);
    EXPECT_EQ(icons->celCount, 28);
    EXPECT_EQ(cursors->celCount, 3);
    EXPECT_EQ((std::vector<int16_t>{back->celWidth, back->celHeight}), (std::vector<int16_t>{640, 480}));
    EXPECT_EQ((std::vector<int16_t>{backlow->celWidth, backlow->celHeight}), (std::vector<int16_t>{320, 200}));
    // The busy and cross pointers are centred on their origin.
    XActorSetFrame(cursors, 2, 0);
    int16_t x = 0, y = 0;
    XActorGetCelOffset(cursors, &x, &y);
    EXPECT_EQ((std::vector<int16_t>{x, y}), (std::vector<int16_t>{-6, -6}));

    // The low background fills the canvas exactly; piece 13 in state 1
    // (frame 27) sits one pixel further down and right than in state 0.
    EXPECT_EQ(XActDeltDraw(backlow, Whole(), Whole(), 0, 0, 1), 1);
    EXPECT_EQ(Pixels(XCanvasGetFront()), tools::DemoInstallerBackground(320, 200).pixels);
    Fill(Rect(100, 100, 130, 110), 0);
    for (int16_t frame : {26, 27}) {
        XActorSetFrame(icons, frame, 0);
        EXPECT_EQ(XActAnimDraw(icons, Whole(), Whole(), int16_t(100 + (frame - 26) * 10), 100, 1), 1);
    }
    EXPECT_EQ(Front(Rect(100, 100, 120, 104)), Expect({"....................", ".1111111............",
                                                       ".1111111....fffffff.", "............fffffff."}));
    for (XActor* a : {icons, cursors, back, backlow}) XActorFree(a);
}

}  // namespace
