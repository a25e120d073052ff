// The demo's flight sound banks as the engine and the store will read them:
// every segment parses, fits its cache slot and carries the markers (and in
// mood 1 the hooks) the director hands over at; every clip is a .voc.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/sound/music.h"
#include "pc/kalix/kxseq.h"
#include "pc/kalix/kxvoc.h"
#include "tests/support/programstate.h"
#include "tools/lib/demo_flightsound.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/musicseg.h"

namespace {

class FlightSoundBanksTest : public ProgramStateTest {};

TEST_F(FlightSoundBanksTest, EverySegmentParsesFitsAndCarriesItsMarkers) {
    const tools::PqdContainer bank = tools::DemoMusicBank();
    // The bank holds one resource per music segment, in the count MusicSegmentCount gives.
    ASSERT_EQ(bank.resources.size(), size_t(MusicSegmentCount()));
    int carried = 0;
    for (const tools::PqdResource& r : bank.resources) {
        SCOPED_TRACE(r.name);
        // Each segment must fit its 8192-byte cache slot.
        EXPECT_LE(r.data.size(), 8192u);
        pc::KxSequence seq;
        std::string error;
        ASSERT_TRUE(pc::kxSeqParse(r.data.data(), r.data.size(), seq, error)) << error;
        std::set<int> markerTypes, hooks, parts;
        for (const pc::KxSeqChunk& c : seq.chunks) {
            for (const pc::KxSeqEvent& e : c.events) {
                // Marker types are read from e.b and hook numbers from e.a. Parts are counted only
                // from note-on events.
                if (e.kind == pc::KXSQ_MARKER) markerTypes.insert(e.b);
                if (e.kind == pc::KXSQ_HOOK_POINT) hooks.insert(e.a);
                if (e.kind == pc::KXSQ_NOTE_ON) parts.insert(e.part);
                // The carry count runs over the whole bank, not per segment, so it is checked
                // after the loop.
                if (e.kind == pc::KXSQ_CARRY_SET) ++carried;
            }
        }
        EXPECT_EQ(markerTypes, (std::set<int>{1, 2}));
        const int mood = tools::MusicSegmentMood(r.name);
        // The number of parts depends on the mood: moods 1 and 2 need 16, mood 0 needs 6, and
        // every other mood needs 8.
        EXPECT_EQ(parts.size(), mood == 1 || mood == 2 ? 16u : mood == 0 ? 6u : 8u);
        if (mood == 1) {
            // Only mood-1 segments carry hook points, and they must be exactly 128 to 133.
            EXPECT_EQ(hooks, (std::set<int>{128, 129, 130, 131, 132, 133}));
        } else {
            EXPECT_TRUE(hooks.empty());
        }
    }
    EXPECT_EQ(carried, 1) << "one segment sets the carry word";
}

TEST_F(FlightSoundBanksTest, EffectAndVoiceBanksHoldOneVocPerSlot) {
    const tools::PqdContainer effects = tools::DemoEffectsBank();
    EXPECT_EQ(effects.resources.size(), 103u);
    EXPECT_EQ(tools::DemoDoeBank().resources.size(), 2u);
    tools::QenMission demo;
    // If no file is named DEMO.QEN, demo stays default-constructed.
    for (const tools::DemoMissionFile& f : tools::DemoMissionFiles())
        if (std::string(f.fileName) == "DEMO.QEN") demo = f.mission;
    const tools::PqdContainer voice = tools::DemoVoiceBank(demo);
    // The voice bank holds one clip per mission message plus three more.
    EXPECT_EQ(voice.resources.size(), demo.messages.size() + 3);
    for (const tools::PqdContainer* bank : {&effects, &voice}) {
        for (const tools::PqdResource& r : bank->resources) {
            uint32_t first = 0;
            std::string error;
            EXPECT_TRUE(pc::kxVocCheck(r.data.data(), r.data.size(), first, error)) << r.name << ": " << error;
        }
    }
}

}  // namespace
