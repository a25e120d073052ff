// The game's library started on the demo's install directory with the front
// end's sound banks written by mkdemo's writer, and the recording engine of
// frontengine.h as the engine. Music loaded through the host sound lists
// can come from the banks (the front-end sound mode's callbacks) or from
// stand-in callbacks that answer a fixed handle per piece without loading
// anything (UseStandInMusic). TearDown closes the banks, frees the sound
// objects left and expects the library's empty leak report.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/sound/gamesnd.h"
#include "game/sound/kalix.h"
#include "game/sound/musicstate.h"
#include "game/sound/sndbank.h"
#include "lib/present/xsndobj.h"
#include "tests/front/library_fixture.h"
#include "tests/sound/frontengine.h"
#include "tools/lib/demo_frontsound.h"

namespace frontsoundtest {

// The stand-in handle of piece i of the music names (0x10000 + 0x100 i).
inline intptr_t PieceHandle(int index) { return 0x10000 + 0x100 * index; }
inline intptr_t PieceHandle(const char* name) {
    for (int i = 1; i < kFrontMusicNameCount; ++i)
        if (std::strcmp(MusicNames[i], name) == 0) return PieceHandle(i);
    return 0;
}

class FrontSoundFixture : public fronttest::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        tools::DemoWriteFrontSound(tree);
        Engine::Install();
    }

    void TearDown() override {
        if (started && !ended) {
            EXPECT_TRUE(Runs([&] {
                CloseFrontSoundBanks();
                KxSetFileCallbacks(nullptr, nullptr, nullptr, nullptr);
                // Twice: the first free only takes the hold-once flags.
                XSndObjFreeChain(XSndObjGetList());
                XSndObjFreeChain(XSndObjGetList());
            }));
        }
        LibraryFixture::TearDown();
    }

    // The library started and the banks opened with the music flag.
    void Open(int16_t musicFlag = 1) {
        Start();
        ASSERT_TRUE(Runs([&] { OpenFrontSoundBanks(musicFlag); }));
    }

    // Pieces answer their stand-in handles; the engine shows them by name.
    static void UseStandInMusic() {
        for (int i = 1; i < kFrontMusicNameCount; ++i) Engine::Name(PieceHandle(i), MusicNames[i]);
        KxSetFileCallbacks([](const char* name) { return PieceHandle(name); }, [](intptr_t) { return int32_t{1}; },
                           nullptr, nullptr);
    }

    // The host path of a file in the installed RESOURCE folder.
    std::filesystem::path Resource(const std::string& name) const { return tree.install / "RESOURCE" / name; }
};

}  // namespace frontsoundtest
