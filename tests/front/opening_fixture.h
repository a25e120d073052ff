// The opening screens on a started library: the demo's shell resources,
// career texts, game text, front-end sound banks (on the recording engine
// of tests/sound/frontengine.h) and opening screens' files in the trees,
// the shell record with the standard palette kept off the screens' list,
// the stream module up, the banks open and the game text loaded.
//
// A probe sees every frame of a screen (ProbeEachFrame, library_fixture.h).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/gametext.h"
#include "game/front/startenv.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xstream.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfont.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"
#include "tests/front/library_fixture.h"
#include "tests/sound/frontengine.h"
#include "tests/support/democache.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_frontsound.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/demo_opening.h"

namespace fronttest {

class OpeningFixture : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        demo_cache::Write("opening", tree, [](tools::DemoTree& t) {
            tools::DemoWriteMissions(t);
            tools::DemoWriteFront(t);
            tools::DemoWriteFrontSound(t);
            tools::DemoWriteOpening(t);
        });
        InstallDrive = 'C';
        std::strcpy(InstallDirectory, "QENDEMO");
        InstallKind = 1;
        frontsoundtest::Engine::Install();
        Start();
        LoadShellResources();
        ASSERT_TRUE(Runs([&] {
            palette = XPalGetList();
            XPalRemove(palette);
            XStreamSetSource(0, 'D');
            ASSERT_EQ(XStreamInit(8 * XSTREAM_BLOCK, 4 * XSTREAM_BLOCK), 1);
            OpenFrontSoundBanks(0);
            LoadGameText();
        }));
        record.palette = palette;
        Shell = &record;
    }

    void TearDown() override {
        if (started && !ended) {
            EXPECT_TRUE(Runs([&] {
                CloseFrontSoundBanks();
                // Twice: the first free only takes the hold-once flags.
                XSndObjFreeChain(XSndObjGetList());
                XSndObjFreeChain(XSndObjGetList());
                FreeCraftTexts();
                FreeGameText();
                XStreamShutdown();
                XPalFree(palette);
            }));
        }
        LibraryFixture::TearDown();
    }

    // RESOURCE\NAME of the installed tree with these contents.
    void Pqd(const std::string& name, const tools::PqdContainer& pqd) {
        tools::DemoWritePqd(tree, tree.install / "RESOURCE" / name, pqd, tools::PqdForm::Directory, "");
    }
    // The container without the resource of that type and name.
    static tools::PqdContainer Without(tools::PqdContainer pqd, const std::string& type, const std::string& name) {
        std::erase_if(pqd.resources, [&](const tools::PqdResource& r) { return r.type == type && r.name == name; });
        return pqd;
    }

    // The screen run as the state `id` in a fresh result state.
    ScreenId Run(ScreenId id, ScreenId (*screen)(ShellRecord*)) {
        record.current = id;
        record.skip = 0;
        ScreenId next = 0;
        EXPECT_TRUE(Runs([&] {
            XLibResetResult();
            next = screen(&record);
        }));
        return next;
    }

    // The memory counters, to compare before and after a screen.
    struct Held {
        int16_t pointers, handles, locks;
        bool operator==(const Held&) const = default;
    };
    static Held Counters() { return {XMemPointerCount, XMemHandleCount, XMemLockCount}; }

    // The screen, run as `id` with one of its files or resources taken
    // away, gives `next` at once with `message` on standard error: no frame
    // runs, and nothing is left allocated (a screen that still ran its
    // empty loop freed the probe as well). The crawl's font, kept on
    // purpose, is let go before counting.
    void ExpectGoesOnAtOnce(ScreenId id, ScreenId (*screen)(ShellRecord*), ScreenId next, const std::string& message,
                            bool loop) {
        int frames = 0;
        if (loop) ProbeEachFrame([&frames](int32_t) { ++frames; });
        Held before{}, after{};
        ASSERT_TRUE(Runs([&] { before = Counters(); }));
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(id, screen), next);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
        EXPECT_EQ(frames, 0);
        ASSERT_TRUE(Runs([&] {
            XFontFreeSlot(2);
            after = Counters();
            EXPECT_EQ(XActorFirst(), nullptr);
        }));
        EXPECT_EQ(after.pointers, before.pointers - (loop ? 1 : 0));
        EXPECT_EQ(after.handles, before.handles);
        EXPECT_EQ(after.locks, before.locks);
    }


    ShellRecord record{};
    XPalette* palette = nullptr;
};

}  // namespace fronttest
