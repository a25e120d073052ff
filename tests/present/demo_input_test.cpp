// The demo data set's input trees through the library: TEST.PQD's INPT
// "test" as mkdemo writes it, its dialog tree run in the view loop with the
// game's fonts and palette, a scripted click on its "Yes" button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xbtnpush.h"
#include "lib/present/xfont.h"
#include "tests/present/input_fixture.h"
#include "tests/support/democache.h"
#include "tools/lib/demo.h"

namespace {

using inputtest::Click;
using inputtest::Do;
using inputtest::MoveTo;
using inputtest::Note;

class DemoInputTest : public inputtest::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        tools::DemoTree tree = tools::DemoTreeCreate(drives.root);
        demo_cache::Build(tree);
        for (const char* path : {"C:\\QENDEMO\\RESOURCE\\DRAVON.PQD", "C:\\QENDEMO\\RESOURCE\\TEST.PQD"}) {
            XResFile* file = XResOpenFile(path);
            ASSERT_NE(file, nullptr) << path;
            registered.push_back(file);
        }
    }
};

XInputNode* dialog = nullptr;

XInputNode* Child(XInputNode* parent, int16_t id, uint32_t tag) {
    for (XInputNode* n = parent->child; n != nullptr; n = n->next)
        if (n->id == id && n->tag == tag) return n;
    return nullptr;
}

TEST_F(DemoInputTest, TheDialogTreeRunsInTheLoopAndItsButtonIsClicked) {
    XPalette* palette = XPalLoad("standard");
    ASSERT_NE(palette, nullptr);
    XPalShow(palette);
    XRemapBuild();
    ASSERT_EQ(XFontLoad("font8", 0), 1);
    ASSERT_EQ(XFontLoad("font6", 1), 1);
    const XHandle handle = XInputLoadResource("test");
    ASSERT_NE(handle, 0);
    dialog = XInputBuildTree(handle, 1);
    XMemHdlFree(handle);
    ASSERT_NE(dialog, nullptr);
    XInputLinkRoot(dialog);
    XViewEraseAllOff();

    // The dialog (200 x 100) is centred: (60, 50) to (260, 150); "Yes" at
    // (80, 120) to (150, 136), the button without a label beside it.
    std::vector<std::string> looks;
    Run({MoveTo(0, 100, 128), Click(1, 1), Do(3, [&looks] {
             looks.push_back(Picture(XCanvasGetFront(), Rect(80, 120, 150, 136)));
             looks.push_back(Picture(XCanvasGetFront(), Rect(170, 120, 240, 136)));
             looks.push_back(Picture(XCanvasGetFront(), Rect(60, 50, 260, 150)));
             XInputNode* yes = Child(dialog, 1, XBTNPUSH_TAG_BUTN);
             XInputNode* blank = Child(dialog, 2, XBTNPUSH_TAG_BUTN);
             Note(std::string("yes ") + (XInpAttrTakeActivated(yes) != 0 ? "clicked" : "not clicked") + ", blank " +
                  (XInpAttrTakeActivated(blank) != 0 ? "clicked" : "not clicked"));
         })});
    EXPECT_EQ(Logged(), (std::vector<std::string>{"3 yes clicked, blank not clicked"}));
    ASSERT_EQ(looks.size(), 3u);
    EXPECT_NE(looks[0], looks[1]) << "a label against none";
    EXPECT_NE(looks[2].find_first_not_of(".\n"), std::string::npos) << "the dialog was drawn";
    // Outside the dialog nothing was drawn.
    const std::vector<uint8_t> screen = Screen();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (x < 60 || x >= 260 || y < 50 || y >= 150) {
                ASSERT_EQ(screen[size_t(y * 320 + x)], 0) << x << "," << y;
            }
    EXPECT_EQ(XInputGetRootList(), nullptr) << "freed with the screen";
}

}  // namespace
