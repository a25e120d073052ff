// The resource memory dialog: what its list counts and the sizes it gives
// (sound objects owning their data, actors owning their cels, palettes by
// their colour handles), the totals it draws, the slider's range and the
// list it scrolls, OK, and the screen's lists left as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/front/resdlg.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xres.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xbtnsldr.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdialog.h"
#include "lib/present/xfont.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"
#include "tests/front/opening_fixture.h"
#include "tools/lib/demo.h"

namespace {

// Canvas width in pixels; captured rows are copied and indexed at this width, not at the pitch.
constexpr int kW = 320;

// Builds an XRect by value from its four edges through XRectSet.
XRect R(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    XRect r{};
    XRectSet(&r, left, top, right, bottom);
    return r;
}

class ResourceDialogTest : public fronttest::OpeningFixture {
protected:
    void SetUp() override {
        OpeningFixture::SetUp();
        tools::DemoWriteTestResources(tree);
        ASSERT_TRUE(Runs([&] {
            test = OpenResourceFile("test.pqd");
            ASSERT_NE(test, nullptr);
            baseline = CountResourceEntries();
        }));
    }
    // Runs only when the machine started and has not ended; actors and palettes made by a test are
    // freed and the test file closed before the fixture shuts down.
    void TearDown() override {
        if (started && !ended) {
            EXPECT_TRUE(Runs([&] {
                XActorFreeChain(XActorFirst());
                // The fixture frees the list: the program's holds let go first.
                for (XSoundObject* o : made) XSndObjClearGameHold(o);
                XPalFreeChain(XPalGetList());
                XResCloseFile(test);
            }));
        }
        OpeningFixture::TearDown();
    }

    // A sound object of `size` bytes of its own (none for 0), held by the
    // program or not.
    XSoundObject* Sound(const char* name, int32_t size, bool held) {
        // Given a size above 0, a zero-filled handle of that size is attached and marked owned,
        // which is what makes the dialog list the sound and add its size; every object is kept in
        // made for TearDown.
        XSoundObject* o = XSndObjCreate(0);
        XSndObjSetName(o, XSNDOBJ_TYPE_VOIC, name);
        if (size > 0) {
            o->data = XMemHdlAllocZero(size, 0);
            o->dataSize = static_cast<uint32_t>(size);
            o->flags |= XSNDOBJ_OWNS_DATA;
        }
        if (held) XSndObjSetGameHold(o);
        made.push_back(o);
        return o;
    }

    // What the canvas holds (drawn, not yet shown).
    static std::vector<uint8_t> Canvas() {
        // Copies 320 pixels from each of 200 rows, dropping any pitch padding, so two captures
        // compare byte for byte.
        std::vector<uint8_t> pixels(static_cast<size_t>(kW) * 200);
        const uint8_t* canvas = XCanvasActivePixels();
        for (int y = 0; y < 200; ++y)
            std::copy(canvas + y * XCanvasActivePitch(), canvas + y * XCanvasActivePitch() + kW,
                      pixels.begin() + y * kW);
        return pixels;
    }

    XResFile* test = nullptr;
    int16_t baseline = 0;
    std::vector<XSoundObject*> made;
};

TEST_F(ResourceDialogTest, EntriesSizesAndTotals) {
    ASSERT_TRUE(Runs([&] {
        const XRect whole = R(0, 0, 320, 200);
        // 300 + 120 gives the sound total of 420 drawn below; held or not, both sounds are listed,
        // and the cue adds 0.
        Sound("boom", 300, false);
        Sound("hum", 120, true);
        Sound("cue", 0, true);  // counted, not listed: it owns no data
        XActor* delt = XActDeltLoad("runs", &whole, 0, 0, 0);
        XActor* anim = XActAnimLoad("frames", &whole, 0, 0, 0);
        XActor* shared = XActDeltCreate(delt->cel, &whole, 0, 0, 0);  // owns nothing: not counted
        ASSERT_NE(delt, nullptr);
        ASSERT_NE(anim, nullptr);
        ASSERT_NE(shared, nullptr);
        XActorShow(delt);
        XPalette* partial = XPalLoad("partial");
        ASSERT_NE(partial, nullptr);
        // Three sounds, two owning actors and one palette above baseline: 3 + 2 + 1.
        EXPECT_EQ(CountResourceEntries(), baseline + 3 + 2 + 1);

        // A delta actor's size is its single cel handle.
        EXPECT_EQ(ResourceActorSize(delt), static_cast<uint32_t>(XMemHdlSize(delt->cel)));
        // An animation's size sums the handles of its cels, skipping empty slots; celCount above 1
        // makes it a real sum.
        uint32_t cels = 0;
        for (int16_t i = 0; i < anim->celCount; ++i)
            if (const XHandle cel = XActorGetCelAt(anim, i); cel != 0) cels += static_cast<uint32_t>(XMemHdlSize(cel));
        EXPECT_GT(anim->celCount, 1);
        EXPECT_EQ(ResourceActorSize(anim), cels);
        // A palette counts its colour handle, not the entries it shows.
        EXPECT_EQ(ResourcePaletteSize(partial), static_cast<uint32_t>(XMemHdlSize(partial->colours)));
        // The size must not be the entries from first to last at 3 bytes each.
        EXPECT_NE(ResourcePaletteSize(partial), static_cast<uint32_t>(3 * (partial->last - partial->first)));

        // The list drawn at the canvas's top-left, and its totals bar drawn
        // again from the sizes worked out here.
        uint32_t palettes = 0;
        // Every palette on the list, those present before the test included, goes into the palette
        // total; the actor total covers only delt and anim, as shared owns nothing.
        for (const XPalette* p = XPalGetList(); p != nullptr; p = p->next) palettes += ResourcePaletteSize(p);
        const uint32_t actors = ResourceActorSize(delt) + ResourceActorSize(anim);
        XRect rect = R(0, 0, 196, 156);
        XInputNode* list = XInputCreateChild(nullptr, &rect, 0, 0);
        XCanvasResetClip();
        // The list is drawn into a 196 by 156 field; its bottom rows 125 to 155 form the totals
        // bar.
        DrawResourceList(list, &rect, &rect, 1);
        std::vector<uint8_t> drawn = Canvas();
        const XRect bar = R(0, 125, 196, 156);
        // The bar is rebuilt by hand, colour 1 with the three totals in colour 15 at x 4 and y
        // 126, 136 and 146, and must match the dialog's bar pixel for pixel.
        XPaintFillRect(&bar, 1);
        const std::string totals[3] = {"sound size 420", "actor size " + std::to_string(actors),
                                       "palette size " + std::to_string(palettes)};
        for (int k = 0; k < 3; ++k) XFontDrawAt(totals[k].c_str(), 4, static_cast<int16_t>(126 + 10 * k), 0, 15);
        std::vector<uint8_t> expected = Canvas();
        for (int y = bar.top; y < bar.bottom; ++y)
            for (int x = bar.left; x < bar.right; ++x)
                ASSERT_EQ(drawn[static_cast<size_t>(y * kW + x)], expected[static_cast<size_t>(y * kW + x)])
                    << x << "," << y;
        // Rows 12 pixels apart from the field's top: the two sounds, the
        // actors (the visible one in yellow), then the palettes.
        const auto colours = [&](int row, int left, int right) {
            std::vector<int> seen(256, 0);
            for (int y = 2 + 12 * row; y < 2 + 12 * row + 10; ++y)
                for (int x = left; x < right; ++x) ++seen[drawn[static_cast<size_t>(y * kW + x)]];
            return seen;
        };
        EXPECT_GT(colours(0, 4, 90)[2], 10) << "a sound's name";
        EXPECT_GT(colours(0, 92, 190)[15], 5) << "its size";
        int yellow = 0;
        // Of rows 2 to 5 only one, the shown actor delt, has colour 14 in its name.
        for (int row = 2; row < 6; ++row) yellow += colours(row, 4, 90)[14] > 10;
        EXPECT_EQ(yellow, 1) << "one visible actor";
        XInputDestroyNode(list);
        XActorFree(shared);
    })) << XLibLastFailure().module << " " << XLibLastFailure().line << " code " << XLibLastFailure().code;
}

// At 10 entries the slider's range tops out at 0 and at 15 at 5; one click on its lower arrow
// moves slider and list together by one row where the range allows.
TEST_F(ResourceDialogTest, TheSliderRangesOverTheRowsAndScrollsTheList) {
    struct Row {
        int entries;
        int16_t maximum;
    };
    for (const Row row : {Row{10, 0}, Row{15, 5}}) {
        SCOPED_TRACE(row.entries);
        ASSERT_TRUE(Runs([&] {
            while (CountResourceEntries() < row.entries) Sound("pad", 16, false);
            // Sounds of 16 bytes pad the count up from baseline; the check catches a baseline
            // already past the target.
            ASSERT_EQ(CountResourceEntries(), row.entries);
        }));
        struct Seen {
            int16_t minimum = -1, maximum = -1, value = -1, scroll = -1;
        };
        std::vector<Seen> seen;
        std::vector<uint8_t> open;
        // Each probe event records the open dialog's screen and, from the modal root's children,
        // the slider's range and value and the list's actionCode, which holds its scroll.
        machine->onScriptEvent = [&](const pc::ScriptEvent& e) {
            if (e.text != "probe") return;
            open = Screen();
            Seen s;
            for (XInputNode* n = XInputGetModalRoot()->child; n != nullptr; n = n->next) {
                if (n->id == kResourceSliderId) {
                    XBtnSldrGetRange(n, &s.minimum, &s.maximum);
                    s.value = XBtnSldrGetValue(n);
                }
                if (n->draw == DrawResourceList) s.scroll = n->actionCode;
            }
            seen.push_back(s);
        };
        // The dialog is centred: its slider's lower arrow at (246, 148) to
        // (266, 168), OK at (140, 168) to (180, 188).
        ScriptFromNow({{300, "capture probe"},
                       {400, "mouse at 256 158"},
                       {500, "mouse down 1"},
                       {550, "mouse up 1"},
                       {800, "capture probe"},
                       {900, "mouse at 160 178"},
                       {1000, "mouse down 1"},
                       {1100, "mouse up 1"},
                       {20000, "stop 7"}});
        // The script captures, clicks the lower arrow, captures again, then clicks OK; the stop at
        // 20000 ends the run if the dialog stays open.
        std::vector<uint8_t> before, after;
        ASSERT_TRUE(Runs([&] {
            before = Screen();
            RunResourceDialog();
            after = Screen();
            // OK leaves result 0 and the dialog closed.
            EXPECT_EQ(XDialogGetResult(), 0);
            EXPECT_EQ(XDialogIsOpen(), 0);
        }));
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].minimum, 0);
        EXPECT_EQ(seen[0].maximum, row.maximum);
        EXPECT_EQ(seen[0].scroll, 0);
        // At range 0 the arrow click cannot move the slider, so both value and scroll stay 0.
        const int16_t stepped = row.maximum > 0 ? 1 : 0;
        EXPECT_EQ(seen[1].value, stepped);
        EXPECT_EQ(seen[1].scroll, stepped) << "the list follows the slider";
        EXPECT_NE(open, before) << "the dialog shown";
        // The dialog restores the screen it covered.
        EXPECT_EQ(after, before) << "the screen put back";
        // The dialog frees no resource it lists.
        ASSERT_TRUE(Runs([&] { EXPECT_EQ(CountResourceEntries(), row.entries) << "nothing freed"; }));
    }
}

}  // namespace
