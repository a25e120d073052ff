// The flight music director against an engine that only records and keeps
// which sounds play: the tables, the walk without repeats, mood entries,
// hand-overs at markers, stings by priority, part masks and failed loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>
#include <string>
#include <vector>

#include "game/sound/kalix.h"
#include "game/sound/music.h"
#include "tests/sound/fakeengine.h"
#include "tests/support/programstate.h"

namespace {

using soundtest::FakeEngine;

// The store the load callback serves: every segment the director names, as
// 500 + its index; names in `missing` fail.
std::set<std::string> missing;
intptr_t LoadSegment(const char* name) {
    if (missing.count(name) != 0) return 0;
    for (int i = 0; i < MusicSegmentCount(); ++i)
        if (std::string(MusicSegmentName(i)) == name) return 500 + i;
    return 0;
}
int32_t FreeSegment(intptr_t) { return 1; }

class MusicDirectorTest : public ProgramStateTest {
public:
    void SetUp() override {
        ProgramStateTest::SetUp();
        missing.clear();
        FakeEngine::Install();
        KxSetFileCallbacks(LoadSegment, FreeSegment, nullptr, nullptr);
        InitMusicDirector();
    }
    void TearDown() override { KxSetEntry(nullptr); }

    static const MusicDirectorState& D() { return GetMusicDirectorState(); }
    static intptr_t Id(const char* name) { return LoadSegment(name); }
    static int ListedSounds() {
        int n = 0;
        for (const KxSoundNode* node = KxLoadedSounds().head; node != nullptr; node = node->next) ++n;
        return n;
    }
};

TEST_F(MusicDirectorTest, EveryNameOfTheTablesResolves) {
    EXPECT_EQ(MusicSegmentCount(), 141);
    for (int i = 0; i < MusicSegmentCount(); ++i) {
        EXPECT_LE(std::strlen(MusicSegmentName(i)), 8u) << i;
    }
    for (int16_t mood = 1; mood <= kMusicMoodCount; ++mood) {
        const MoodTable t = GetMoodTable(mood);
        ASSERT_GT(t.count, 0);
        bool entries = false, fromSilence = false;
        for (int16_t i = 0; i < t.count; ++i) {
            const MoodNode& n = t.nodes[i];
            SCOPED_TRACE(std::to_string(mood) + ": node " + std::to_string(i));
            entries = entries || n.name[0] == 0;
            if (n.name[0] != 0) {
                EXPECT_FALSE(entries) << "named nodes come first";
                EXPECT_STREQ(n.sequence, n.name);
                EXPECT_NE(Id(n.sequence), 0) << n.sequence;
            } else {
                fromSilence = fromSilence || n.sequence[0] == kEntryFromSilence;
            }
            ASSERT_GE(n.count, 1);
            ASSERT_LE(n.count, 4);
            for (int d = 0; d < n.count; ++d) {
                bool found = false;
                for (int16_t j = 0; j < t.count; ++j)
                    found = found || (t.nodes[j].name[0] != 0 && std::strcmp(t.nodes[j].name, n.destinations[d]) == 0);
                EXPECT_TRUE(found) << n.destinations[d];
            }
        }
        EXPECT_TRUE(fromSilence);
    }
    for (int16_t s = 1; s <= kMusicStingCount; ++s)
        if (s != 2) {
            EXPECT_NE(Id(MusicStingName(s)), 0) << s;
        }
    EXPECT_EQ(MusicStingName(2), nullptr);
    EXPECT_EQ(MusicStingPriority(16), 20);
    EXPECT_EQ(MusicStingPriority(18), 0);
}

TEST_F(MusicDirectorTest, DestinationsNeverRepeatAndEachCycleTakesTheOthers) {
    for (uint8_t count : {1, 2, 3, 4}) {
        SCOPED_TRACE(int(count));
        MoodNode node{};
        node.count = count;
        std::vector<int32_t> taken;
        for (int i = 0; i < 2000; ++i) taken.push_back(ChooseMoodDestination(node));
        // The first cycle: each once.
        std::set<int32_t> first(taken.begin(), taken.begin() + count);
        EXPECT_EQ(first.size(), count);
        // Later cycles: the count - 1 destinations other than the last one.
        if (count == 1) {
            EXPECT_TRUE(std::all_of(taken.begin(), taken.end(), [](int32_t d) { return d == 0; }));
            continue;
        }
        for (size_t at = count; at + count - 1 <= taken.size(); at += count - 1) {
            std::set<int32_t> cycle(taken.begin() + at, taken.begin() + at + count - 1);
            EXPECT_EQ(cycle.size(), size_t(count - 1)) << at;
            EXPECT_EQ(cycle.count(taken[at - 1]), 0u) << at;
        }
        for (size_t i = 1; i < taken.size(); ++i) {
            ASSERT_NE(taken[i], taken[i - 1]) << i;
        }
    }
    // The registers: fixed seeds, the same draws after every start.
    InitMusicDirector();
    std::vector<int16_t> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(MusicRandom(0, 99));
    InitMusicDirector();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(MusicRandom(0, 99), draws[size_t(i)]);
    }
    EXPECT_TRUE(std::all_of(draws.begin(), draws.end(), [](int16_t r) { return r >= 0 && r <= 99; }));
    EXPECT_EQ(MusicRandom(7, 7), 7);
}

TEST_F(MusicDirectorTest, MoodsAreEnteredThroughTheirEntryRecords) {
    // Mood 1 from silence: "tro-in" plays, "tro-01" waits.
    EXPECT_EQ(RequestMusicMood(1), 1);
    EXPECT_EQ(D().playing, Id("tro-in"));
    EXPECT_EQ(D().queued, Id("tro-01"));
    EXPECT_EQ(D().playingMood, 1);
    EXPECT_EQ(FakeEngine::playing, std::set<intptr_t>{Id("tro-in")});
    ASSERT_EQ(FakeEngine::Of(pc::KX_OP_SET_TRIGGER).size(), 1u);
    EXPECT_EQ(FakeEngine::Of(pc::KX_OP_SET_TRIGGER)[0].args[0], Id("tro-in"));
    EXPECT_EQ(FakeEngine::Param(Id("tro-in"), pc::KX_PARAM_GROUP), 3);

    // Mood 2 from mood 1 through "wait-01"; the queue changes with the
    // engine paused; the playing segment goes on.
    FakeEngine::calls.clear();
    EXPECT_EQ(RequestMusicMood(2), 2);
    EXPECT_EQ(D().queued, Id("wait-01"));
    EXPECT_EQ(D().playing, Id("tro-in"));
    const std::vector<int32_t> ops = [] {
        std::vector<int32_t> o;
        for (const FakeEngine::Call& c : FakeEngine::calls)
            if (c.op == pc::KX_OP_PAUSE || c.op == pc::KX_OP_RESUME) o.push_back(c.op);
        return o;
    }();
    EXPECT_EQ(ops, (std::vector<int32_t>{pc::KX_OP_PAUSE, pc::KX_OP_RESUME}));

    // From any other mood through "wait-in"; the same mood again is ignored,
    // and so is a mood past 11.
    RequestMusicMood(0);
    RequestMusicMood(3);
    EXPECT_EQ(D().playing, Id("chal-in"));
    EXPECT_EQ(D().queued, Id("klt-01"));
    RequestMusicMood(2);
    EXPECT_EQ(D().queued, Id("wait-in"));
    FakeEngine::calls.clear();
    EXPECT_EQ(RequestMusicMood(2), 2);
    EXPECT_EQ(RequestMusicMood(12), 2);
    EXPECT_EQ(RequestMusicMood(-1), 2);
    EXPECT_TRUE(FakeEngine::calls.empty());

    // Mood 0 stops everything and forgets every segment.
    EXPECT_EQ(RequestMusicMood(0), 0);
    EXPECT_EQ(FakeEngine::Of(pc::KX_OP_STOP_ALL).size(), 1u);
    EXPECT_EQ(D().playing, 0);
    EXPECT_EQ(D().queued, 0);
    EXPECT_EQ(D().lastChosen, nullptr);
    EXPECT_EQ(ListedSounds(), 0);
}

TEST_F(MusicDirectorTest, MarkersHandOverToTheQueuedSegment) {
    RequestMusicMood(1);
    const intptr_t in = Id("tro-in"), first = Id("tro-01");
    // Type 2 in the same mood and other types: nothing but the re-arming.
    for (intptr_t type : {2, 0, 3}) {
        FakeEngine::calls.clear();
        OnMusicMarker(type);
        EXPECT_EQ(D().playing, in) << type;
        EXPECT_EQ(FakeEngine::Of(pc::KX_OP_SET_TRIGGER).size(), 1u);
        EXPECT_TRUE(FakeEngine::Of(pc::KX_OP_SWAP).empty());
    }
    // Type 1: the queued segment starts and takes over at once.
    OnMusicMarker(1);
    EXPECT_EQ(D().playing, first);
    EXPECT_EQ(D().queued, 0);
    ASSERT_EQ(FakeEngine::Of(pc::KX_OP_SWAP).size(), 1u);
    EXPECT_EQ(FakeEngine::Of(pc::KX_OP_SWAP)[0].args, (std::vector<intptr_t>{in, first}));
    EXPECT_EQ(FakeEngine::calls.back().op, pc::KX_OP_SET_PARAM) << "the part mask after the hand-over";
    EXPECT_EQ(FakeEngine::Of(pc::KX_OP_SET_TRIGGER).back().args[0], first);

    // The service queues the next node; a mood change queues its entry; at
    // a type-2 marker it takes over 90 ms later.
    ServiceFlightMusic();
    EXPECT_EQ(D().queued, Id("tro-02"));
    ServiceFlightMusic();
    EXPECT_EQ(D().queued, Id("tro-02"));
    RequestMusicMood(3);
    EXPECT_EQ(D().queued, Id("tro-out"));
    OnMusicMarker(2);
    EXPECT_EQ(D().playing, Id("tro-out"));
    EXPECT_EQ(D().playingMood, 3);
    ASSERT_EQ(FakeEngine::Of(pc::KX_OP_DEFER).size(), 1u);
    EXPECT_EQ(FakeEngine::Of(pc::KX_OP_DEFER)[0].args[0], 9);
    EXPECT_EQ(FakeEngine::Of(pc::KX_OP_DEFER)[0].args[1], pc::KX_OP_STOP_SOUND);
    EXPECT_EQ(FakeEngine::Of(pc::KX_OP_DEFER)[0].args[2], first);

    // A carry word goes over to the next segment with the part values.
    ServiceFlightMusic();
    const intptr_t from = D().playing, next = D().queued;
    FakeEngine::params[{from, pc::KX_PARAM_CARRY}] = 0x10002;
    for (int i = 0; i < 16; ++i) FakeEngine::params[{from, pc::KX_PARAM_PART_ENABLE + i}] = i * 8;
    OnMusicMarker(1);
    EXPECT_EQ(D().playing, next);
    EXPECT_EQ(FakeEngine::Param(next, pc::KX_PARAM_CARRY), 0x10002);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(FakeEngine::Param(next, pc::KX_PARAM_PART_ENABLE + i), i * 8) << i;
    }
}

TEST_F(MusicDirectorTest, StingsWaitForTheMarkerAndYieldOnlyToHigherPriorities) {
    EXPECT_EQ(PlayMusicSting(1), 0) << "no segment plays";
    RequestMusicMood(1);
    EXPECT_EQ(PlayMusicSting(0), 0);
    EXPECT_EQ(PlayMusicSting(18), 0);
    EXPECT_EQ(D().sting, 0);

    EXPECT_EQ(PlayMusicSting(1), 1);  // priority 10
    EXPECT_EQ(D().sting, Id("s-win-lg"));
    EXPECT_EQ(D().queued, Id("wait-seq")) << "in mood 1 the entry after a sting is queued";
    EXPECT_EQ(PlayMusicSting(3), 1);  // priority 9: dropped
    EXPECT_EQ(D().sting, Id("s-win-lg"));
    EXPECT_EQ(PlayMusicSting(9), 9);  // priority 11: replaces it
    EXPECT_EQ(D().sting, Id("s-ob3-pa"));
    EXPECT_EQ(D().stingPriority, 11);

    // At the next marker of any type the sting takes over.
    const intptr_t before = D().playing;
    OnMusicMarker(2);
    EXPECT_EQ(D().playing, Id("s-ob3-pa"));
    EXPECT_EQ(D().sting, 0);
    EXPECT_EQ(D().playingMood, 0);
    EXPECT_EQ(FakeEngine::Of(pc::KX_OP_DEFER).back().args[2], before);
    // Then, at its end, the mood again; the sting number is cleared then.
    OnMusicMarker(1);
    EXPECT_EQ(D().playing, Id("wait-seq"));
    EXPECT_EQ(D().stingNumber, 0);
    EXPECT_EQ(D().playingMood, 1);

    // Sting 2 is one of the four small wins; with the music stopped no
    // sting starts.
    PlayMusicSting(2);
    const std::set<intptr_t> wins = {Id("s-win-1"), Id("s-win-2"), Id("s-win-3"), Id("s-win-4")};
    EXPECT_EQ(wins.count(D().sting), 1u);
    KxStopAllSounds();
    EXPECT_EQ(PlayMusicSting(17), 2);
}

TEST_F(MusicDirectorTest, IntensitySwitchesThePartsOfTheFirstTwoMoods) {
    EXPECT_EQ(MusicIntensity(0, 9), 5);
    EXPECT_EQ(MusicIntensity(0, -1), 5);
    EXPECT_EQ(MusicIntensity(1, 3), 0);
    EXPECT_EQ(MusicIntensity(0, 0), 0);

    RequestMusicMood(1);  // "tro-in": no parts, no hook
    EXPECT_EQ(FakeEngine::Param(Id("tro-in"), pc::KX_PARAM_HOOK), -1);
    OnMusicMarker(1);  // "tro-01" after "tro-in": from intensity 0's mask
    const intptr_t seg = Id("tro-01");
    EXPECT_EQ(FakeEngine::Param(seg, pc::KX_PARAM_HOOK), 128);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(FakeEngine::Param(seg, pc::KX_PARAM_PART_ENABLE + i), (MusicPartMask(1, 0) >> i & 1) * 127) << i;

    // A new intensity fades the parts whose bits differ over 1.2 s.
    FakeEngine::calls.clear();
    MusicIntensity(0, 3);
    OnMusicMarker(3);
    EXPECT_EQ(FakeEngine::Param(seg, pc::KX_PARAM_HOOK), 131);
    const uint16_t changed = MusicPartMask(1, 0) ^ MusicPartMask(1, 3);
    const std::vector<FakeEngine::Call> fades = FakeEngine::Of(pc::KX_OP_FADE_PARAM);
    ASSERT_EQ(fades.size(), size_t(std::popcount(changed)));
    for (const FakeEngine::Call& f : fades) {
        const int part = int(f.args[1] - pc::KX_PARAM_PART_ENABLE);
        EXPECT_TRUE(changed >> part & 1) << part;
        EXPECT_EQ(f.args[2], (MusicPartMask(1, 3) >> part & 1) * 127);
        EXPECT_EQ(f.args[3], 120);
    }
    // Nothing changed: nothing set.
    FakeEngine::calls.clear();
    OnMusicMarker(3);
    EXPECT_TRUE(FakeEngine::Of(pc::KX_OP_FADE_PARAM).empty());
    EXPECT_EQ(FakeEngine::Of(pc::KX_OP_SET_PARAM).size(), 1u) << "the hook only";

    // Mood 2 sets its mask at once, without hook.
    RequestMusicMood(2);
    OnMusicMarker(1);  // "wait-01"
    const intptr_t wait = Id("wait-01");
    EXPECT_EQ(FakeEngine::Param(wait, pc::KX_PARAM_HOOK), -1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(FakeEngine::Param(wait, pc::KX_PARAM_PART_ENABLE + i), (MusicPartMask(2, 3) >> i & 1) * 127) << i;
}

TEST_F(MusicDirectorTest, TheWalkIsKeptAcrossFlightsAndAFailedLoadLeavesNothing) {
    // The masks of the tables stay from one flight to the next.
    MoodNode& node = GetMoodTable(6).nodes[0];
    ChooseMoodDestination(node);
    const uint8_t mask = node.mask;
    EXPECT_NE(mask, 0);
    InitMusicDirector();
    EXPECT_EQ(GetMoodTable(6).nodes[0].mask, mask);

    // A second segment that does not load stops the director: nothing stays
    // listed, the text goes to the debug output, the next request starts
    // from silence again.
    missing = {"tro-01"};
    EXPECT_EQ(RequestMusicMood(1), 0);
    EXPECT_TRUE(FakeEngine::Printed("Unable to load file tro-01..."));
    EXPECT_EQ(ListedSounds(), 0);
    EXPECT_EQ(D().playing, 0);
    missing.clear();
    EXPECT_EQ(RequestMusicMood(1), 1);
    EXPECT_EQ(D().playing, Id("tro-in"));

    // A sting or a queued segment that does not load: the same.
    missing = {"s-eject"};
    PlayMusicSting(16);
    EXPECT_TRUE(FakeEngine::Printed("Unable to load sequence s-eject..."));
    EXPECT_EQ(D().mood, 0);
    EXPECT_EQ(ListedSounds(), 0);
    missing.clear();
    RequestMusicMood(1);
    OnMusicMarker(1);
    missing = {"tro-02"};
    ServiceFlightMusic();
    EXPECT_EQ(D().mood, 0);
    EXPECT_EQ(ListedSounds(), 0);
}

}  // namespace
