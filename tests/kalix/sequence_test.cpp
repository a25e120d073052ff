// The sequencer: markers and triggers, hooks, jumps, scans, fades, defers,
// carry and the ends of a sequence. Beats last 0.5 s (96 ticks at 500,000
// microseconds a beat), four to a measure.
#include <gtest/gtest.h>

#include <vector>

#include "tests/kalix/kxfixture.h"

namespace {

using namespace kxtest;

// Types passed to the routine actions, in firing order. They are global because a routine action
// is a plain function that receives only the marker's type.
std::vector<intptr_t> g_notes;
// The engine entry point, set in SetUp and cleared in TearDown, so that RecordAndRearm can arm a
// new trigger from inside a routine.
pc::KxEntry g_entry = nullptr;

void Record(intptr_t type) { g_notes.push_back(type); }
void RecordAndRearm(intptr_t type) {
    g_notes.push_back(type);
    // Arms sound 1, marker 0 (the next marker), with this same routine.
    // ARoutineThatRearmsHearsEachMarkerOnce relies on exactly one trigger being armed after each
    // firing.
    intptr_t args[] = {1, 0, pc::KxRoutineAction(RecordAndRearm)};
    g_entry(pc::KX_OP_SET_TRIGGER, args, 3);
}

// Chunk 0: markers 1, 2, 3 (types 1, 2, 7) on beats 2, 3, 4, a hook point
// (129 -> chunk 2) at tick 48 and a carry set on beat 3; chunk 1 four
// measures long with a marker on measure 2; chunk 2 loops to chunk 0.
tools::KxSeqSpec Song() {
    // At 96 ticks a beat and four beats a measure, one measure is 384 ticks. Markers at ticks 96,
    // 192 and 288 pass at 0.5 s, 1.0 s and 1.5 s, and chunk 0 ends at 2 s.
    tools::KxSeqSpec s;
    // The header's carry, which the sound starts with; CarryComesFromTheHeaderAndCarrySetEvents
    // reads it back as 0x77.
    s.carry = 0x0077;
    s.chunks.resize(3);
    auto& c0 = s.chunks[0];
    tools::KxSeqNote(c0, 0, 0, 60, 100, 90);
    tools::KxSeqHookPoint(c0, 48, 129, 2);
    tools::KxSeqMarker(c0, 96, 1, 1);
    tools::KxSeqMarker(c0, 192, 2, 2);
    // The carry is set from the low byte 0x02 and the high byte 0x01, giving 0x0102 once 1.0 s has
    // passed.
    c0.push_back({192, pc::KXSQ_CARRY_SET, 0, 0x02, 0x01, 0});
    tools::KxSeqMarker(c0, 288, 3, 7);
    tools::KxSeqChunkEnd(c0, 384);
    auto& c1 = s.chunks[1];
    tools::KxSeqMarker(c1, 384, 9, 9);
    // Tick 500 lies inside measure 2 of chunk 1 (ticks 384 to 767). A scan to measure 3 therefore
    // passes it and picks up carry 0x1234.
    c1.push_back({500, pc::KXSQ_CARRY_SET, 0, 0x34, 0x12, 0});
    tools::KxSeqNote(c1, 384 * 2, 1, 64, 100, 50);
    tools::KxSeqChunkEnd(c1, 384 * 4);
    // At tick 384 chunk 2 sends play back to chunk 0, whose hook point can send it to chunk 2
    // again.
    tools::KxSeqLoop(s.chunks[2], 384, 0);
    return s;
}

class SequenceTest : public KalixTest {
protected:
    void SetUp() override {
        KalixTest::SetUp();
        g_notes.clear();
        g_entry = entry_;
        // Sound 2 gets the same song so that tests can start it, swap to it or trigger on it
        // beside sound 1.
        AddSound(1, Sequence(Song()));
        AddSound(2, Sequence(Song()));
        ASSERT_EQ(Start(1), 0);
    }
    void TearDown() override {
        g_entry = nullptr;
        KalixTest::TearDown();
    }
    // Lays out sound, marker and action, followed by the operands, then zero-fills to 13 values.
    // For example, a fade with four operands gives 7 values and 6 zeros.
    intptr_t Trigger(intptr_t sound, intptr_t marker, intptr_t action, std::vector<intptr_t> operands = {}) {
        std::vector<intptr_t> a = {sound, marker, action};
        a.insert(a.end(), operands.begin(), operands.end());
        while (a.size() < 13) a.push_back(0);
        return entry_(pc::KX_OP_SET_TRIGGER, a.data(), 13);
    }
};

TEST_F(SequenceTest, ATriggerFiresOnceAtItsMarkerWithTheMarkersType) {
    ASSERT_EQ(Trigger(1, 2, pc::KxRoutineAction(Record)), 0);
    // 0.75 s passes only marker 1 (0.5 s). The next 0.35 s reaches 1.1 s and passes marker 2 at
    // 1.0 s.
    Run(0.75);
    EXPECT_TRUE(g_notes.empty()) << "marker 1 is not marker 2";
    Run(0.35);
    EXPECT_EQ(g_notes, std::vector<intptr_t>({2}));
    Run(4.0);  // the song comes round to marker 2 again
    EXPECT_EQ(g_notes, std::vector<intptr_t>({2}));
    // The trigger fired once and is not armed any more.
    EXPECT_EQ(Engine().armedTriggers(), 0u);
}

TEST_F(SequenceTest, MarkerZeroIsTheNextMarker) {
    // At 0.6 s the next marker is marker 2 at 1.0 s. It is not passed by 0.9 s but is passed by
    // 1.1 s.
    Run(0.6);
    ASSERT_EQ(Trigger(1, 0, pc::KxRoutineAction(Record)), 0);
    Run(0.3);
    EXPECT_TRUE(g_notes.empty());
    Run(0.2);
    EXPECT_EQ(g_notes, std::vector<intptr_t>({2}));
}

TEST_F(SequenceTest, ARoutineThatRearmsHearsEachMarkerOnce) {
    ASSERT_EQ(Trigger(1, 0, pc::KxRoutineAction(RecordAndRearm)), 0);
    Run(1.9);
    EXPECT_EQ(g_notes, std::vector<intptr_t>({1, 2, 7}));
    EXPECT_EQ(Engine().armedTriggers(), 1u);
}

// All four actions wait for marker 1 at 0.5 s, so the checks fall at 0.45 s, before it, and at
// 0.55 s, after it.
TEST_F(SequenceTest, AnOperationActionRunsWithItsOperands) {
    EXPECT_EQ(Get(2, pc::KX_PARAM_BUSY), 0);
    ASSERT_EQ(Trigger(1, 1, pc::KX_OP_START_SOUND, {2}), 0);
    ASSERT_EQ(Trigger(1, 1, pc::KX_OP_SET_PARAM, {2, pc::KX_PARAM_GROUP, 4}), 0);
    ASSERT_EQ(Trigger(1, 1, pc::KX_OP_FADE_PARAM, {1, pc::KX_PARAM_VOLUME, 0, 60}), 0);
    ASSERT_EQ(Trigger(1, 1, 1000), 0);  // neither an operation nor a routine: nothing
    Run(0.45);
    EXPECT_FALSE(Playing(2));
    EXPECT_EQ(Get(2, pc::KX_PARAM_BUSY), 1) << "a start is armed: its data must stay";
    Run(0.1);
    EXPECT_TRUE(Playing(2));
    EXPECT_EQ(Get(2, pc::KX_PARAM_GROUP), 4);
    // The fade of 60 (0.6 s, since 100 is 1 s) starts at 0.5 s and ends at 1.1 s, before the 1.15
    // s reached here.
    Run(0.6);
    EXPECT_EQ(Get(1, pc::KX_PARAM_VOLUME), 0);
}

TEST_F(SequenceTest, TriggersGoWithTheirSoundAndClearByPattern) {
    ASSERT_EQ(Start(2), 0);
    ASSERT_EQ(Trigger(1, 1, pc::KxRoutineAction(Record)), 0);
    ASSERT_EQ(Trigger(1, 2, pc::KxRoutineAction(Record)), 0);
    ASSERT_EQ(Trigger(2, 1, pc::KX_OP_STOP_ALL), 0);
    ASSERT_EQ(Trigger(2, 2, pc::KX_OP_STOP_ALL), 0);
    EXPECT_EQ(Trigger(99, 1, pc::KX_OP_STOP_ALL), pc::KX_ERR_NOT_PLAYING);
    // -1 matches any action, so both sound 2 triggers on marker 1 are cleared, whatever their
    // action. Four armed triggers leave three.
    Op(pc::KX_OP_CLEAR_TRIGGER, {2, 1, -1});
    EXPECT_EQ(Engine().armedTriggers(), 3u);
    Op(pc::KX_OP_STOP_SOUND, {2});
    EXPECT_EQ(Engine().armedTriggers(), 2u) << "a stopped sound's triggers go";
    ASSERT_EQ(Start(1), 0);
    EXPECT_EQ(Engine().armedTriggers(), 0u) << "and so do those of a restarted one";
    ASSERT_EQ(Trigger(1, 1, pc::KxRoutineAction(Record)), 0);
    Op(pc::KX_OP_CLEAR_TRIGGER, {-1, -1, -1});
    Run(2.0);
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(SequenceTest, SwapStopsTheCurrentAndDeferStopsAfterItsDelay) {
    ASSERT_EQ(Start(2), 0);
    EXPECT_EQ(Op(pc::KX_OP_SWAP, {1, 2}), 0);
    EXPECT_FALSE(Playing(1));
    EXPECT_TRUE(Playing(2));
    // A deferred start keeps the sound busy until it runs.
    EXPECT_EQ(Op(pc::KX_OP_DEFER, {2, pc::KX_OP_START_SOUND, 1}), 0);
    EXPECT_EQ(Get(1, pc::KX_PARAM_BUSY), 1);
    Service(3);
    EXPECT_TRUE(Playing(1));
    // (9, 9, sound): stop it after 90 ms; a call is 8 ms.
    EXPECT_EQ(Op(pc::KX_OP_DEFER, {9, pc::KX_OP_STOP_SOUND, 2}), 0);
    // 11 calls are 88 ms, short of 90 ms; the twelfth reaches 96 ms.
    Service(11);
    EXPECT_TRUE(Playing(2));
    Service(1);
    EXPECT_FALSE(Playing(2));
    EXPECT_EQ(Engine().deferredCommands(), 0u);
}

TEST_F(SequenceTest, FadesMoveOverTheirTimeAndHoldWhilePaused) {
    ASSERT_EQ(Op(pc::KX_OP_FADE_PARAM, {1, pc::KX_PARAM_VOLUME, 0, 100}), 0);  // 1 s
    ASSERT_EQ(Op(pc::KX_OP_FADE_PARAM, {1, pc::KX_PARAM_PART_ENABLE + 3, 0, 40}), 0);
    EXPECT_EQ(Op(pc::KX_OP_FADE_PARAM, {1, pc::KX_PARAM_GROUP, 1, 50}), pc::KX_ERR_BAD_PARAM);
    Run(0.5);
    // Halfway through the one-second fade the volume is about half of where it started.
    EXPECT_NEAR(Get(1, pc::KX_PARAM_VOLUME), 63, 2);
    // The part's 0.4 s fade has already ended by 0.5 s.
    EXPECT_EQ(Get(1, pc::KX_PARAM_PART_ENABLE + 3), 0);
    Op(pc::KX_OP_PAUSE, {});
    Run(1.0);
    EXPECT_NEAR(Get(1, pc::KX_PARAM_VOLUME), 63, 2);
    Op(pc::KX_OP_RESUME, {});
    // With the pause skipped, fading time totals 0.5 s + 0.6 s = 1.1 s, past the fade's 1 s.
    Run(0.6);
    EXPECT_EQ(Get(1, pc::KX_PARAM_VOLUME), 0);
    // A set ends a fade; a fade of time 0 is a set.
    ASSERT_EQ(Op(pc::KX_OP_FADE_PARAM, {1, pc::KX_PARAM_PAN, 127, 100}), 0);
    Set(1, pc::KX_PARAM_PAN, 10);
    Run(0.2);
    EXPECT_EQ(Get(1, pc::KX_PARAM_PAN), 10);
    ASSERT_EQ(Op(pc::KX_OP_FADE_PARAM, {1, pc::KX_PARAM_PAN, 100, 0}), 0);
    EXPECT_EQ(Get(1, pc::KX_PARAM_PAN), 100);
}

TEST_F(SequenceTest, JumpActsWhenTheGivenBeatEnds) {
    EXPECT_EQ(Op(pc::KX_OP_JUMP, {1, 7, 1, 4, 2, 1}), pc::KX_ERR_BAD_VALUE);
    // The jump is due when beat 2 ends at 1.0 s. That puts 0.95 s before it and 1.05 s after it.
    ASSERT_EQ(Op(pc::KX_OP_JUMP, {1, 1, 1, 4, 2, 1}), 0);
    Run(0.95);
    EXPECT_EQ(Get(1, pc::KX_PARAM_CHUNK), 0);
    EXPECT_EQ(Get(1, pc::KX_PARAM_BEAT), 2);
    Run(0.1);
    EXPECT_EQ(Get(1, pc::KX_PARAM_CHUNK), 1);
    EXPECT_EQ(Get(1, pc::KX_PARAM_MEASURE), 1);
    EXPECT_EQ(Get(1, pc::KX_PARAM_BEAT), 1);
}

TEST_F(SequenceTest, ScanMovesSilentlyAndKeepsTheStateOnTheWay) {
    ASSERT_EQ(Trigger(1, 9, pc::KxRoutineAction(Record)), 0);
    Run(0.1);
    // Notes must be sounding before the scan moves the position.
    ASSERT_GT(Engine().synthVoices(), 0);
    ASSERT_EQ(Op(pc::KX_OP_SCAN, {1, 1, 3, 1, 0}), 0);
    EXPECT_EQ(Get(1, pc::KX_PARAM_CHUNK), 1);
    EXPECT_EQ(Get(1, pc::KX_PARAM_MEASURE), 3);
    EXPECT_EQ(Get(1, pc::KX_PARAM_BEAT), 1);
    EXPECT_EQ(Get(1, pc::KX_PARAM_CARRY), 0x1234) << "the carry set on the way applies";
    Run(0.01);
    EXPECT_TRUE(g_notes.empty()) << "the marker passed over does not fire";
    EXPECT_EQ(Op(pc::KX_OP_SCAN, {1, 9, 1, 1, 0}), pc::KX_ERR_BAD_VALUE);
    // A measure past the chunk's end stops at the end.
    ASSERT_EQ(Op(pc::KX_OP_SCAN, {1, 1, 60, 1, 0}), 0);
    // Chunk 1 is 1536 ticks, four measures of 384, so its end is measure 5, beat 1.
    EXPECT_EQ(Get(1, pc::KX_PARAM_MEASURE), 5);
}

TEST_F(SequenceTest, AHookPointJumpsOnlyWhenTheHookMatches) {
    // The hook point at tick 48 (0.25 s) is passed with no hook set.
    Run(0.3);
    EXPECT_EQ(Get(1, pc::KX_PARAM_CHUNK), 0);
    ASSERT_EQ(Start(1), 0);
    ASSERT_EQ(Op(pc::KX_OP_SET_HOOK, {1, 130}), 0);
    Run(0.3);
    EXPECT_EQ(Get(1, pc::KX_PARAM_CHUNK), 0);
    ASSERT_EQ(Start(1), 0);
    EXPECT_EQ(Get(1, pc::KX_PARAM_HOOK), 0) << "a start clears the hook";
    ASSERT_EQ(Op(pc::KX_OP_SET_HOOK, {1, 129}), 0);
    Run(0.3);
    EXPECT_EQ(Get(1, pc::KX_PARAM_CHUNK), 2);
    EXPECT_EQ(Get(1, pc::KX_PARAM_HOOK), 129) << "the hook stays until it is cleared";
    // Chunk 2 runs from 0.25 s to 2.25 s and then loops to chunk 0. At 2.5 s the hook point, still
    // matching 129, jumps back, so at 2.6 s the sound is in chunk 2.
    Run(2.3);  // chunk 2 loops to chunk 0, whose hook point sends it back
    EXPECT_EQ(Get(1, pc::KX_PARAM_CHUNK), 2);
}

TEST_F(SequenceTest, CarryComesFromTheHeaderAndCarrySetEvents) {
    EXPECT_EQ(Get(1, pc::KX_PARAM_CARRY), 0x77);
    Run(1.1);
    EXPECT_EQ(Get(1, pc::KX_PARAM_CARRY), 0x0102);
}

TEST_F(SequenceTest, SequencesEndAtTheirEndAndEmptyLoopsEndToo) {
    tools::KxSeqSpec once;
    once.chunks.resize(2);
    tools::KxSeqNote(once.chunks[0], 0, 0, 60, 100, 10);
    tools::KxSeqEnd(once.chunks[1], 96);
    AddSound(5, Sequence(once));
    tools::KxSeqSpec spin;
    spin.chunks.resize(2);
    // A chunk end at tick 0 and a loop back at tick 0 let no time pass, so sound 6 stops without
    // playing.
    tools::KxSeqChunkEnd(spin.chunks[0], 0);
    tools::KxSeqLoop(spin.chunks[1], 0, 0);
    AddSound(6, Sequence(spin));
    ASSERT_EQ(Start(5), 0);
    ASSERT_EQ(Start(6), 0);
    // The end event at tick 96 is 0.5 s in, between the checks at 0.45 s and 0.6 s.
    Run(0.45);
    EXPECT_TRUE(Playing(5));
    EXPECT_FALSE(Playing(6));
    Run(0.15);
    EXPECT_FALSE(Playing(5));
    EXPECT_TRUE(Playing(1));
}

}  // namespace
