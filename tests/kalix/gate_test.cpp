// The engine's operations and parameters as the game's gate sees them.
#include <gtest/gtest.h>

#include "tests/kalix/kxfixture.h"

namespace {

using namespace kxtest;

// Chunk 0 runs 96 * 64 ticks before chunk 1 loops, so the sound is still playing throughout these
// tests. The carry of 0x1234 is what a fresh start reports for KX_PARAM_CARRY.
tools::KxSeqSpec LongSequence() {
    tools::KxSeqSpec s;
    s.carry = 0x1234;
    s.chunks.resize(2);
    tools::KxSeqNote(s.chunks[0], 0, 0, 60, 100, 96);
    tools::KxSeqChunkEnd(s.chunks[0], 96 * 64);
    tools::KxSeqLoop(s.chunks[1], 96 * 4, 0);
    return s;
}

// 11025 samples at 11025 Hz: one second of tone.
std::vector<uint8_t> ShortVoc() { return tools::VocEncode16(11025, Tone(11025)); }

class GateTest : public KalixTest {
protected:
    // Handles 1 and 2 are only registered, not started. The base SetUp has already booted and
    // initialised the engine.
    void SetUp() override {
        KalixTest::SetUp();
        AddSound(1, Sequence(LongSequence()));
        AddSound(2, ShortVoc());
    }
};

TEST_F(GateTest, AnUnknownHandleIsNotPlayingAndRefusesChanges) {
    struct Row {
        int32_t op;
        std::vector<intptr_t> args;
        intptr_t expected;
    };
    // Handle 77 is never started. Operations that change a sound answer KX_ERR_NOT_PLAYING, and
    // reads answer 0, or -1 for the position parameters. Handle 0 is also accepted as a read
    // target. Unknown op numbers answer -1.
    const Row rows[] = {
        {pc::KX_OP_STOP_SOUND, {77}, pc::KX_ERR_NOT_PLAYING},
        {pc::KX_OP_SET_PARAM, {77, pc::KX_PARAM_VOLUME, 10}, pc::KX_ERR_NOT_PLAYING},
        {pc::KX_OP_FADE_PARAM, {77, pc::KX_PARAM_VOLUME, 0, 30}, pc::KX_ERR_NOT_PLAYING},
        {pc::KX_OP_SET_HOOK, {77, 3}, pc::KX_ERR_NOT_PLAYING},
        {pc::KX_OP_SET_TRIGGER, {77, 1, pc::KX_OP_STOP_ALL}, pc::KX_ERR_NOT_PLAYING},
        {pc::KX_OP_JUMP, {77, 1, 1, 4, 1, 1}, pc::KX_ERR_NOT_PLAYING},
        {pc::KX_OP_SCAN, {77, 1, 1, 1, 0}, pc::KX_ERR_NOT_PLAYING},
        {pc::KX_OP_GET_PARAM, {77, pc::KX_PARAM_PLAYING}, 0},
        {pc::KX_OP_GET_PARAM, {77, pc::KX_PARAM_BUSY}, 0},
        {pc::KX_OP_GET_PARAM, {77, pc::KX_PARAM_VOLUME}, 0},
        {pc::KX_OP_GET_PARAM, {77, pc::KX_PARAM_CHUNK}, -1},
        {pc::KX_OP_GET_PARAM, {77, pc::KX_PARAM_MEASURE}, -1},
        {pc::KX_OP_GET_PARAM, {77, pc::KX_PARAM_BEAT}, -1},
        {pc::KX_OP_GET_PARAM, {0, pc::KX_PARAM_PLAYING}, 0},
        {pc::KX_OP_NEXT_SOUND, {0}, 0},
        {pc::KX_OP_NEXT_SOUND, {77}, 0},
        {pc::KX_OP_SWAP, {77, 78}, 0},
        {pc::KX_OP_CLEAR_TRIGGER, {-1, -1, -1}, 0},
        {pc::KX_OP_GROUP_VOLUME, {4, 10}, -1},
        {pc::KX_OP_GROUP_VOLUME, {1, -1}, 127},
        {pc::KX_OP_DEFER, {1, 29}, pc::KX_ERR_BAD_VALUE},
        {30, {}, -1},
        {-1, {}, -1},
    };
    for (const Row& r : rows) {
        // This calls `entry_` directly rather than through `Op`, so each row passes exactly its
        // own argument count, including zero.
        EXPECT_EQ(entry_(r.op, r.args.data(), static_cast<int32_t>(r.args.size())), r.expected)
            << "op " << r.op << " first argument " << (r.args.empty() ? 0 : r.args[0]);
    }
    // These op numbers answer 0 whatever five arguments they are given.
    for (int32_t op : {5, 6, 16, 18, 23, 25, 26, 27, 28}) EXPECT_EQ(Op(op, {1, 2, 3, 4, 5}), 0) << "op " << op;
}

TEST_F(GateTest, AfterTerminateEveryOperationAnswersMinusOneAndServiceDoesNothing) {
    ASSERT_EQ(Start(1), 0);
    // The first terminate answers 0, and a second one already answers -1.
    EXPECT_EQ(Op(pc::KX_OP_TERMINATE, {}), 0);
    EXPECT_EQ(Op(pc::KX_OP_TERMINATE, {}), -1);
    for (int32_t op = 1; op < pc::KX_OP_COUNT; ++op) {
        // After terminate every op answers -1, except KX_OP_CODE25, which still answers 0.
        intptr_t expected = op == pc::KX_OP_CODE25 ? 0 : -1;
        EXPECT_EQ(Op(op, {1, pc::KX_PARAM_PLAYING, 0, 0}), expected) << "op " << op;
    }
    // The service routine stays callable after terminate, but neither the engine's call count nor
    // the kept audio may grow.
    uint64_t calls = Engine().serviceCalls();
    size_t frames = Audio().size();
    Service(10);
    EXPECT_EQ(Engine().serviceCalls(), calls);
    EXPECT_EQ(Audio().size(), frames);
    // A new initialisation starts afresh.
    EXPECT_EQ(Op(pc::KX_OP_INITIALIZE, {reinterpret_cast<intptr_t>(&record_)}), 0);
    // Re-initialising with the same record starts empty: the sound started before terminate is
    // gone.
    EXPECT_FALSE(Playing(1));
    EXPECT_EQ(Start(1), 0);
}

TEST_F(GateTest, InitializeRefusesWhatItCannotBind) {
    pc::KxInitRecord good = record_;
    auto init = [&](pc::KxInitRecord* r) { return Op(pc::KX_OP_INITIALIZE, {reinterpret_cast<intptr_t>(r)}); };
    EXPECT_EQ(init(nullptr), -1);
    // `r` copies the record's slots, so `r` and `good` point at the same `entry1_` buffer.
    // `SetEntry` below therefore changes what both of them name.
    pc::KxInitRecord r = good;
    r.slot[pc::KX_SLOT_DRIVER1] = 0;
    EXPECT_EQ(init(&r), -1) << "no first driver";
    r = good;
    SetEntry(entry1_, "other.drv");
    EXPECT_EQ(init(&r), -1) << "the entry names another module";
    // The upper-case entry restores acceptance, and it stays in `entry1_` for the later
    // `init(&good)` calls.
    SetEntry(entry1_, "MUSIC.DRV");
    EXPECT_EQ(init(&r), 0) << "names compare without case";
    // A copy of a module sits where its fix-ups do not point.
    std::vector<uint8_t> copy(music_.block.get(), music_.block.get() + music_.size);
    // The copy has the same bytes at another address, so its resolved fix-ups still point into the
    // original. Both `init` and `kalixBind` must refuse it.
    r.slot[pc::KX_SLOT_DRIVER1] = reinterpret_cast<intptr_t>(copy.data());
    EXPECT_EQ(init(&r), -1) << "a moved module";
    EXPECT_EQ(pc::kalixBind(copy.data()), nullptr);
    r = good;
    r.slot[pc::KX_SLOT_DRIVER2] = reinterpret_cast<intptr_t>(engine_.address());
    EXPECT_EQ(init(&r), -1) << "a bad second driver";
    EXPECT_EQ(pc::kalixBind(music_.address()), nullptr) << "a driver is not an engine";
    // While this fault flag is set the engine refuses to initialise. Clearing it lets the same
    // record succeed.
    Engine().faults.refuseInitialize = true;
    EXPECT_EQ(init(&good), -1);
    Engine().faults.refuseInitialize = false;
    EXPECT_EQ(init(&good), 0);
    // A successful initialise writes the service routine's address into the record. `Service()` in
    // the fixture reads it from there.
    EXPECT_EQ(good.slot[pc::KX_SLOT_SERVICE], reinterpret_cast<intptr_t>(&pc::kalixService));
}

TEST_F(GateTest, StartAnswersByWhatTheDataIs) {
    // Forty bytes of a valid sequence, a .voc with one bit of its check word (byte 24) flipped, a
    // bare RIFF tag, and an empty buffer each map to a different start result.
    std::vector<uint8_t> seq = Sequence(LongSequence());
    std::vector<uint8_t> cut(seq.begin(), seq.begin() + 40);
    std::vector<uint8_t> badVoc = ShortVoc();
    badVoc[24] ^= 1;
    AddSound(3, {'R', 'I', 'F', 'F', 0, 0, 0, 0});
    AddSound(4, cut);
    AddSound(5, badVoc);
    AddSound(6, {});
    EXPECT_EQ(Start(0), pc::KX_START_BAD_HANDLE);
    EXPECT_EQ(Start(-3), pc::KX_START_BAD_HANDLE);
    // Handle 99 was never added, so `SizeOf` answers 0 for it just as it does for the empty sound
    // 6.
    EXPECT_EQ(Start(99), pc::KX_START_NO_DATA);
    EXPECT_EQ(Start(6), pc::KX_START_NO_DATA);
    EXPECT_EQ(Start(3), pc::KX_START_UNKNOWN);
    EXPECT_EQ(Start(4), pc::KX_START_MALFORMED);
    EXPECT_EQ(Start(5), pc::KX_START_MALFORMED);
    Engine().faults.loseData = true;
    EXPECT_EQ(Start(1), pc::KX_START_NO_DATA);
    Engine().faults.loseData = false;
    EXPECT_EQ(Start(1), 0);
    EXPECT_EQ(Start(2), 0);

    // Only the music driver is loaded, so the .voc has no driver to play on while the sequence
    // still starts.
    Boot(true, false);
    EXPECT_EQ(Start(2), pc::KX_START_NO_DRIVER) << "no digital driver";
    EXPECT_EQ(Start(1), 0);
    // With music off, the digital driver takes the first driver slot.
    Boot(false, true);
    EXPECT_EQ(Start(1), pc::KX_START_NO_DRIVER) << "no music driver";
    EXPECT_EQ(Start(2), 0);
}

TEST_F(GateTest, AFullPoolTakesTheLowestPriorityNotAboveTheNewOne) {
    std::vector<uint8_t> voc = ShortVoc();
    // Sixteen starts, all at priority 5 except handle 12 at 3, fill the pool. The refusal of
    // handle 40 at priority 2 shows the pool is full.
    for (intptr_t h = 10; h < 26; ++h) {
        AddSound(h, voc);
        ASSERT_EQ(Start(h, h == 12 ? 3 : 5), 0);
    }
    AddSound(40, voc);
    // Priority 2 is below every playing sound, and a sound is taken only when its priority is not
    // above the new one.
    EXPECT_EQ(Start(40, 2), pc::KX_START_NO_VOICE);
    EXPECT_EQ(Start(40, 4), 0);
    EXPECT_FALSE(Playing(12)) << "priority 3 goes first";
    AddSound(41, voc);
    EXPECT_EQ(Start(41, 5), 0);
    EXPECT_FALSE(Playing(40)) << "then priority 4";
    AddSound(42, voc);
    EXPECT_EQ(Start(42, 5), 0);
    EXPECT_FALSE(Playing(10)) << "then the oldest of the equals";
    EXPECT_TRUE(Playing(11));
    // Three starts took a voice from another sound, and the refused start is not counted.
    EXPECT_EQ(Engine().steals(), 3u);
    // One injected failure makes the next start answer KX_START_NO_VOICE even at priority 127. The
    // retry succeeds.
    Engine().faults.failStarts = 1;
    EXPECT_EQ(Start(40, 127), pc::KX_START_NO_VOICE);
    EXPECT_EQ(Start(40, 127), 0);
}

TEST_F(GateTest, ParametersSetReadAndRefuse) {
    ASSERT_EQ(Start(1, 7), 0);
    ASSERT_EQ(Start(2, 9), 0);
    struct Row {
        intptr_t sound, param, value, result, after;
    };
    // The last column is what Get answers after the Set. Volume is clamped to 0..127 (400 becomes
    // 127, -5 becomes 0). Group 0 is refused and the old group kept. PLAYING, BUSY and CHUNK
    // cannot be set. The .voc refuses HOOK, CARRY and part-enable and reads CHUNK as -1.
    // Part-enable covers indices 0 to 15.
    const Row rows[] = {
        {1, pc::KX_PARAM_VOLUME, 90, 0, 90},
        {1, pc::KX_PARAM_VOLUME, 400, 0, 127},
        {1, pc::KX_PARAM_PAN, -5, 0, 0},
        {1, pc::KX_PARAM_GROUP, 4, 0, 4},
        {1, pc::KX_PARAM_GROUP, 0, pc::KX_ERR_BAD_VALUE, 4},
        {1, pc::KX_PARAM_PRIORITY, 100, 0, 100},
        {1, pc::KX_PARAM_CARRY, 0x50001, 0, 0x50001},
        {1, pc::KX_PARAM_HOOK, 129, 0, 129},
        {1, pc::KX_PARAM_PART_ENABLE + 15, 0, 0, 0},
        {1, pc::KX_PARAM_PART_ENABLE + 16, 0, pc::KX_ERR_BAD_PARAM, 0},
        {1, pc::KX_PARAM_PLAYING, 0, pc::KX_ERR_BAD_PARAM, 1},
        {1, pc::KX_PARAM_BUSY, 1, pc::KX_ERR_BAD_PARAM, 0},
        {1, pc::KX_PARAM_CHUNK, 1, pc::KX_ERR_BAD_PARAM, 0},
        {2, pc::KX_PARAM_BUSY, 0, pc::KX_ERR_BAD_PARAM, 1},
        {2, pc::KX_PARAM_GROUP, 2, 0, 2},
        {2, pc::KX_PARAM_HOOK, 5, pc::KX_ERR_BAD_PARAM, 0},
        {2, pc::KX_PARAM_CARRY, 5, pc::KX_ERR_BAD_PARAM, 0},
        {2, pc::KX_PARAM_PART_ENABLE, 5, pc::KX_ERR_BAD_PARAM, 0},
        {2, pc::KX_PARAM_CHUNK, 5, pc::KX_ERR_BAD_PARAM, -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Set(r.sound, r.param, r.value), r.result) << "sound " << r.sound << " param " << std::hex << r.param;
        EXPECT_EQ(Get(r.sound, r.param), r.after) << "sound " << r.sound << " param " << std::hex << r.param;
    }
    // Defaults of a fresh start, and a restart of a playing handle.
    ASSERT_EQ(Start(1, 3), 0);
    // Restarting handle 1 resets its volume, pan, group and position. It takes the new priority
    // and the carry from its data. Handle 2's group stays 2, and the restart does not add a third
    // playing sound.
    EXPECT_EQ(Get(1, pc::KX_PARAM_VOLUME), 127);
    EXPECT_EQ(Get(1, pc::KX_PARAM_PAN), 64);
    EXPECT_EQ(Get(1, pc::KX_PARAM_GROUP), 3);
    EXPECT_EQ(Get(1, pc::KX_PARAM_PRIORITY), 3);
    EXPECT_EQ(Get(1, pc::KX_PARAM_CARRY), 0x1234);
    EXPECT_EQ(Get(1, pc::KX_PARAM_CHUNK), 0);
    EXPECT_EQ(Get(1, pc::KX_PARAM_MEASURE), 1);
    EXPECT_EQ(Get(1, pc::KX_PARAM_BEAT), 1);
    EXPECT_EQ(Get(2, pc::KX_PARAM_GROUP), 2);
    EXPECT_EQ(Engine().playingSounds(), 2);
}

TEST_F(GateTest, StopsTakeEffectAtOnceAndNextSoundFollowsStartOrder) {
    AddSound(3, ShortVoc());
    ASSERT_EQ(Start(2), 0);
    ASSERT_EQ(Start(1), 0);
    ASSERT_EQ(Start(3), 0);
    EXPECT_EQ(Get(2, pc::KX_PARAM_BUSY), 1);
    // Asking with 0 gives the first sound in start order. Each handle gives the next one, and the
    // last gives 0.
    EXPECT_EQ(Op(pc::KX_OP_NEXT_SOUND, {0}), 2);
    EXPECT_EQ(Op(pc::KX_OP_NEXT_SOUND, {2}), 1);
    EXPECT_EQ(Op(pc::KX_OP_NEXT_SOUND, {1}), 3);
    EXPECT_EQ(Op(pc::KX_OP_NEXT_SOUND, {3}), 0);
    ASSERT_EQ(Start(2), 0);  // a restart goes to the end
    // After the restart, handle 2 follows 3.
    EXPECT_EQ(Op(pc::KX_OP_NEXT_SOUND, {3}), 2);
    // The stop is visible at once, with no service call in between, and a second stop of the same
    // handle answers KX_ERR_NOT_PLAYING.
    EXPECT_EQ(Op(pc::KX_OP_STOP_SOUND, {2}), 0);
    EXPECT_EQ(Get(2, pc::KX_PARAM_PLAYING), 0);
    EXPECT_EQ(Get(2, pc::KX_PARAM_BUSY), 0);
    EXPECT_EQ(Op(pc::KX_OP_STOP_SOUND, {2}), pc::KX_ERR_NOT_PLAYING);
    EXPECT_EQ(Op(pc::KX_OP_STOP_ALL, {}), 0);
    EXPECT_EQ(Engine().playingSounds(), 0);
    EXPECT_EQ(Get(3, pc::KX_PARAM_BUSY), 0);
}

TEST_F(GateTest, GroupVolumeAnswersThePreviousValue) {
    // Each call answers the group's previous volume, and -1 reads the volume without changing it.
    // The 200 is stored as 127, as the next answer shows. Group 3 is unaffected by group 0's
    // changes.
    EXPECT_EQ(Op(pc::KX_OP_GROUP_VOLUME, {0, 0}), 127);
    EXPECT_EQ(Op(pc::KX_OP_GROUP_VOLUME, {0, -1}), 0);
    EXPECT_EQ(Op(pc::KX_OP_GROUP_VOLUME, {0, 200}), 0);
    EXPECT_EQ(Op(pc::KX_OP_GROUP_VOLUME, {0, 64}), 127);
    EXPECT_EQ(Op(pc::KX_OP_GROUP_VOLUME, {3, 5}), 127);
    EXPECT_EQ(Op(pc::KX_OP_GROUP_VOLUME, {3, -1}), 5);
}

TEST_F(GateTest, DebugPrintUsesOnlyItsSixValues) {
    std::string longText(300, 'x');
    // The format has eight conversions, but only the six values after it are used, so the 99 is
    // ignored and g and h print nothing. %s is cut to 255 characters, and %5d pads 42 to width 5.
    const char* format = "a %d b %s c %lx d %u e %c f %5d g %d h %d %%";
    Op(pc::KX_OP_DEBUG_PRINT,
       {reinterpret_cast<intptr_t>(format), -4, reinterpret_cast<intptr_t>(longText.c_str()), 0xBEEF, 7, 'Z', 42, 99});
    // A zero pointer for %s prints "(null)", and the unknown %q prints nothing.
    Op(pc::KX_OP_DEBUG_PRINT, {reinterpret_cast<intptr_t>("%s %q"), 0});
    ASSERT_EQ(Engine().debugLog().size(), 2u);
    EXPECT_EQ(Engine().debugLog()[0], "a -4 b " + std::string(255, 'x') + " c beef d 7 e Z f    42 g  h  %");
    EXPECT_EQ(Engine().debugLog()[1], "(null) ");
}

TEST_F(GateTest, PauseNestsAndNeverGoesBelowZero) {
    ASSERT_EQ(Start(1), 0);
    // Pause is a counter: two pauses and one resume leave it paused, so the beat stays 1 through a
    // second of service.
    Op(pc::KX_OP_PAUSE, {});
    Op(pc::KX_OP_PAUSE, {});
    Op(pc::KX_OP_RESUME, {});
    Run(1.0);
    EXPECT_EQ(Get(1, pc::KX_PARAM_BEAT), 1) << "still paused";
    Op(pc::KX_OP_RESUME, {});
    // The third resume finds the depth at 0 and leaves it there. It is not banked against a later
    // pause.
    Op(pc::KX_OP_RESUME, {});
    EXPECT_EQ(Engine().pauseDepth(), 0);
    Run(0.6);
    EXPECT_EQ(Get(1, pc::KX_PARAM_BEAT), 2);
    Op(pc::KX_OP_PAUSE, {});
    Run(1.0);
    EXPECT_EQ(Get(1, pc::KX_PARAM_BEAT), 2) << "one pause after the extra resume pauses again";
}

}  // namespace
