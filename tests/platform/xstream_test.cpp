// XSTREAM: drive calibration and cdrom.cfg, the ring discipline in the
// background and in the read-ahead, reads and their refusals, waiting,
// the queue, streaming under frame pacing, the medium taken out, and the
// demo CD's streams.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tests/platform/xfile_fixture.h"
#include "tools/lib/demo.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/wrk.h"
#include "tests/support/programstate.h"

namespace {

namespace fs = std::filesystem;

// The stream module's block size; the arithmetic in these tests (a ring of 32768 holding 24576
// ahead, blocks of 8192, 8192 and 3616) takes it as 8192.
constexpr int32_t kBlock = XSTREAM_BLOCK;
// Kept apart from 0, which a failed check gives, and from 1 and 2, which the program bodies return
// when memory startup or the demo's ring cannot be set up.
constexpr int kFinished = 123;  // what a program body that ran to its end returns

// Bytes that differ from their neighbours and from block to block, so that
// a block out of place shows.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(n);
    // Worked values for seed 1: byte 0 is (0 + 0 + 31) ^ 0 = 31 and byte 1 is 38. The i / 251 term
    // shifts the sequence every 251 bytes, and the XOR with i >> 13 changes every 8192 bytes, so
    // no two blocks are equal. The seed offsets the whole sequence, so two files made with
    // different seeds differ.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251 + seed * 31) ^ (i >> 13));
    return bytes;
}

std::vector<uint8_t> HostBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole host file in binary, for comparing against the bytes a program streamed off
    // the CD.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string HostText(const fs::path& path) {
    std::vector<uint8_t> bytes = HostBytes(path);
    // The same bytes as text, so cdrom.cfg can be compared with a string such as "3 2048\n".
    return {bytes.begin(), bytes.end()};
}

// The name of the running test, for a temporary folder of its own.
std::string TestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together keep the temporary folders of different tests apart; the demo
    // test also appends the process id.
    return std::string(info->test_suite_name()) + "_" + info->name();
}

// A machine with C: (hard disk) and D: (CD) over folders of the test's own.
// `Run` runs a program body with handle memory started and returns kFinished
// unless the body ended the program (a failed check exits with 0).
struct Rig {
    // Members are built in declaration order, so the drive folders exist before the machine, and
    // mounting happens in the body, before the CD speed is set. The default speed is double speed,
    // which the calibration bounds below assume.
    explicit Rig(pc::CdSpeed speed = pc::Dos::kDoubleSpeedCd) : machine(Quiet()) {
        drives.Mount(machine);
        machine.dos().setCdSpeed('D', speed);
    }
    // The pools outlive each run, so they are released only once the rig goes away.
    ~Rig() { XMemRelease(&pools); }

    static pc::MachineConfig Quiet() {
        pc::MachineConfig config;
        // Keeps program output off the host's standard output.
        config.echoStdout = false;
        return config;
    }

    // Check level 1 makes a failed check end the program with 0, which skips the teardown below;
    // this is why some tests reset program state. Teardown runs in reverse order of setup:
    // streams, then timer, then memory. The default 0x80000 bytes of handle memory is what the
    // "more than the memory holds" init case must exceed.
    int Run(const std::function<void()>& body, int32_t memoryBytes = 0x80000) {
        return machine.run([&] {
            XLibSetCheckLevel(1);
            if (XMemStartup(&pools, 4096, 8192, memoryBytes, 1) != 1 || XMemInit(&pools) != 1) return 1;
            body();
            XStreamShutdown();
            XTimerRemove();
            XMemShutdown();
            return kFinished;
        });
    }

    // Host path of the program's C:\CDROM.CFG, where calibration reads and writes its result.
    fs::path Config() const { return drives.root / "c" / "CDROM.CFG"; }
    void WriteConfig(const std::string& text) const { drives.Write("c/CDROM.CFG", {text.begin(), text.end()}); }

    // Puts a file on the CD (a path below its root) and gives its bytes back.
    std::vector<uint8_t> Cd(const std::string& path, std::vector<uint8_t> bytes) const {
        // The "d/" folder is the one mounted as the CD drive.
        drives.Write("d/" + path, bytes);
        return bytes;
    }

    // Declared before the machine so the folders are built first.
    xfiletest::Drives drives;
    pc::Machine machine;
    XMemPools pools{};
};

// ---------------------------------------------------------------- helpers inside a program

XHandle NewBuffer(int32_t size, uint8_t fill = 0xEE) {
    // The fill value makes bytes that no read touched recognisable; the refusal tests compare
    // against it.
    XHandle h = XMemHdlAlloc(size, XMEM_TYPE_ANY);
    XMemHdlFill(h, fill);
    return h;
}

std::vector<uint8_t> BufferBytes(XHandle h, int32_t n, int32_t offset = 0) {
    // The handle is locked only for the copy and unlocked before returning, so the caller can hand
    // it to XStreamRead again.
    const uint8_t* p = static_cast<const uint8_t*>(XMemHdlLock(h)) + offset;
    std::vector<uint8_t> bytes(p, p + n);
    XMemHdlUnlock(h);
    return bytes;
}

XStreamEntry Entry(int16_t index) {
    XStreamEntry e{};
    // A missing entry is reported with its index but still yields a zeroed entry, so the test goes
    // on.
    EXPECT_EQ(XStreamEntryForTest(index, &e), 1) << "entry " << index;
    return e;
}

// Short-circuit: the start is not tried when queueing fails.
bool QueueAndStart(const char* name) { return XStreamQueueFile(name) == 1 && XStreamStart(name) == 1; }

// Reads n bytes of the head entry through `buffer` and appends them to `out`.
uint32_t ReadInto(XHandle buffer, uint32_t n, std::vector<uint8_t>& out, int16_t wait = 0) {
    // Always reads to offset 0 of the buffer. XSTREAM_NOT_READY means nothing was copied, so
    // nothing is appended. Any other value is the count copied, which at the end of a file can be
    // less than n.
    const uint32_t got = XStreamRead(buffer, 0, n, wait);
    if (got != XSTREAM_NOT_READY) {
        std::vector<uint8_t> bytes = BufferBytes(buffer, static_cast<int32_t>(got));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return got;
}

// Background steps on counters of our own, one tick apart.
struct Stepper {
    int32_t total = 0;
    uint16_t frame = 0;
    int32_t Step() {
        // Incremented before each step, so successive calls are exactly one tick apart; the frame
        // counter is handed over as is and never reset here.
        ++total;
        return XStreamStep(&total, &frame);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
};

// ---------------------------------------------------------------- calibration

const char* const kProbeDos = "\\STREAM\\PROBE.WRK";

// What a calibration left.
struct Measured {
    std::string config;  // cdrom.cfg as written (empty when none)
    // -1 marks a field the calibration run never got to set.
    int16_t speedFactor = -1;
    int32_t bytesPerTick = -1;
};

// Calibrates on a 64 KB test file with the timer running.
Measured CalibrateOn(Rig& rig) {
    // A 64 KB probe; the double-speed check below expects at least this many bytes read from D:.
    rig.Cd("STREAM/PROBE.WRK", Pattern(65536));
    Measured result;
    EXPECT_EQ(rig.Run([&] {
                  // The timer is installed first because the measurement runs with the timer
                  // going.
                  XTimerInstall(nullptr);
                  XStreamCalibrate('d', kProbeDos);
                  // Read inside the program, since the module's state lives there.
                  result.speedFactor = XStreamViewForTest().speedFactor;
                  result.bytesPerTick = XStreamBytesPerTick();
              }),
              kFinished);
    // Left empty when calibration wrote no file, which is what the unusable-probe cases expect.
    if (fs::exists(rig.Config())) result.config = HostText(rig.Config());
    return result;
}

class XStreamCalibrateTest : public ProgramStateTest {};

TEST_F(XStreamCalibrateTest, HeadlessMeasurementIsDeterministicAndFollowsTheDrive) {
    Measured first, second, fast;
    {
        Rig rig;
        first = CalibrateOn(rig);
        // bytesRead counts every byte the emulated DOS read from D:.
        EXPECT_GE(rig.machine.dos().bytesRead('D'), 65536u) << "the whole test file is read";
    }
    EXPECT_EQ(first.config,
              std::to_string(first.speedFactor) + " " + std::to_string(first.bytesPerTick) + "\n");
    // A double-speed drive: 300 KB/s, about 27 ms (6.7 ticks) an 8 KB block,
    // about 1229 bytes a tick.
    EXPECT_GE(first.speedFactor, 5);
    EXPECT_LE(first.speedFactor, 8);
    // 1000 to 1700 brackets the roughly 1229 bytes a tick of a 300 KB/s drive.
    EXPECT_GE(first.bytesPerTick, 1000);
    EXPECT_LE(first.bytesPerTick, 1700);
    {
        Rig rig;
        second = CalibrateOn(rig);
    }
    // The emulated drive's timing does not depend on the host, so two fresh machines write the
    // same line.
    EXPECT_EQ(second.config, first.config) << "same machine, same file: same measurement";
    {
        // A drive with no transfer time, to see the measurement's other limit.
        Rig rig(pc::Dos::kFastCd);
        fast = CalibrateOn(rig);
    }
    // A drive without transfer time: no tick per block, and a block read
    // shorter than a tick gives 8202 (no byte-clock corrections).
    EXPECT_EQ(fast.config, "0 8202\n");
    EXPECT_EQ(fast.speedFactor, 0);
    EXPECT_EQ(fast.bytesPerTick, 8202);
}

TEST_F(XStreamCalibrateTest, ValidConfigIsKeptWithoutTouchingDriveOrTimer) {
    Rig rig;
    // A valid config: speed factor 3 and 2048 bytes a tick.
    rig.WriteConfig("3 2048\n");
    rig.Cd("STREAM/PROBE.WRK", Pattern(65536));
    EXPECT_EQ(rig.Run([&] {
                  // Port counters are taken before calibrating; unchanged counts afterwards show
                  // the timer hardware was never programmed.
                  const uint64_t reads = rig.machine.counters.portReads;
                  const uint64_t writes = rig.machine.counters.portWrites;
                  // The drive letter is taken from the call even though the config is kept; 'e' is
                  // not even the CD, and no D: byte is read.
                  XStreamCalibrate('e', kProbeDos);
                  EXPECT_EQ(rig.machine.counters.portReads, reads) << "the stopwatch is not used";
                  EXPECT_EQ(rig.machine.counters.portWrites, writes);
                  EXPECT_EQ(XStreamBytesPerTick(), 2048);
                  EXPECT_EQ(XStreamViewForTest().speedFactor, 3);
                  EXPECT_EQ(XStreamViewForTest().driveLetter, 'e');
                  // The speed factor spaces the background reads.
                  ASSERT_EQ(XStreamInit(4 * kBlock, 0), 1);
                  EXPECT_EQ(XStreamViewForTest().interval, 3);
              }),
              kFinished);
    // Checked after the run: not one byte came from the CD.
    EXPECT_EQ(rig.machine.dos().bytesRead('D'), 0u);
    // The kept config is not rewritten.
    EXPECT_EQ(HostText(rig.Config()), "3 2048\n");
}

TEST_F(XStreamCalibrateTest, InvalidConfigIsMeasuredAgainAndRewritten) {
    Measured reference;
    {
        Rig rig;
        reference = CalibrateOn(rig);
    }
    ASSERT_FALSE(reference.config.empty());
    // Each row is refused as a config: empty, one field, factors 10, -1 and 70003, zero bytes a
    // tick, 9000 bytes a tick, or text that is not a number. Each one leads to a new measurement.
    const char* const rows[] = {"", "3", "10 100", "3 0", "-1 5", "3 9000", "garbage", "3 x", "70003 2048"};
    for (const char* row : rows) {
        Rig rig;
        rig.WriteConfig(row);
        const Measured measured = CalibrateOn(rig);
        // A refused config leads to exactly the measurement of a machine that had none, and that
        // result is written over the bad file.
        EXPECT_EQ(measured.config, reference.config) << "cdrom.cfg \"" << row << "\"";
        EXPECT_EQ(measured.speedFactor, reference.speedFactor) << row;
        EXPECT_EQ(measured.bytesPerTick, reference.bytesPerTick) << row;
        // The probe was read, so a measurement really took place.
        EXPECT_GT(rig.machine.dos().bytesRead('D'), 0u) << "cdrom.cfg \"" << row << "\"";
    }
}

TEST_F(XStreamCalibrateTest, UnusableTestFileGivesTheDefaultsAndWritesNothing) {
    struct Row {
        const char* what;
        const char* path;
        bool mediumIn;
    };
    const Row rows[] = {
        {"missing test file", "\\STREAM\\NONE.WRK", true},
        {"disc out", kProbeDos, false},
        {"path too long", "\\AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                          "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                          "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
         true},
    };
    for (const Row& row : rows) {
        Rig rig;
        rig.Cd("STREAM/PROBE.WRK", Pattern(65536));
        // Taking the medium out makes the probe unreadable even though its file exists.
        rig.machine.dos().setMedium('D', row.mediumIn);
        EXPECT_EQ(rig.Run([&] {
                      XStreamCalibrate('d', row.path);
                      // When the probe cannot be read, the speed factor falls back to 9 and the
                      // rate to 4096, and no cdrom.cfg is written.
                      EXPECT_EQ(XStreamViewForTest().speedFactor, 9) << row.what;
                      EXPECT_EQ(XStreamBytesPerTick(), 4096) << row.what;
                  }),
                  kFinished)
            << row.what;
        EXPECT_FALSE(fs::exists(rig.Config())) << row.what;
    }
}

// ---------------------------------------------------------------- the ring

// Four slots, read slot 0, write slot 2: a block goes into slot 2, then the
// ring is full (slot 3 would be followed by the read slot); a block handed
// out frees a slot for one more.
class XStreamRing : public ProgramStateTest {};

TEST_F(XStreamRing, WriteSlotNeverStepsOntoTheReadSlot) {
    Rig rig;
    const std::vector<uint8_t> file = rig.Cd("BIG.DAT", Pattern(60000, 7));
    EXPECT_EQ(rig.Run([&] {
                  // Four slots and no read-ahead, so every block comes from the background steps.
                  ASSERT_EQ(XStreamInit(4 * kBlock, 0), 1);
                  ASSERT_TRUE(QueueAndStart("\\BIG.DAT"));
                  // Starting moves the machine into its timing state; nothing is read yet.
                  EXPECT_EQ(XStreamGetState(), XSTREAM_START_TIMING);
                  Stepper s;
                  s.Step();  // starts the timing
                  // Two more steps fill slots 0 and 1, which leaves the write slot at 2.
                  s.Steps(2);
                  XStreamView v = XStreamViewForTest();
                  ASSERT_EQ(v.readSlot, 0);
                  ASSERT_EQ(v.writeSlot, 2);
                  s.Step();
                  v = XStreamViewForTest();
                  EXPECT_EQ(v.writeSlot, 3) << "the block went into slot 2";
                  EXPECT_EQ(Entry(0).buffered, 3 * kBlock);
                  EXPECT_EQ(v.state, XSTREAM_READING);
                  // Slot 3 would be followed by read slot 0, so the machine stops as ring-full and
                  // keeps three blocks ahead: the slot count minus one.
                  s.Step();
                  v = XStreamViewForTest();
                  EXPECT_EQ(v.state, XSTREAM_RING_FULL);
                  EXPECT_EQ(v.writeSlot, 3);
                  EXPECT_EQ(Entry(0).buffered, 3 * kBlock) << "three blocks at most lie ahead";
                  s.Steps(10);  // pause, then full again
                  EXPECT_EQ(Entry(0).buffered, 3 * kBlock);

                  const XHandle buffer = NewBuffer(4 * kBlock);
                  std::vector<uint8_t> got;
                  // Handing out one block moves the read slot to 1, which frees slot 0 for the
                  // writer.
                  ASSERT_EQ(ReadInto(buffer, kBlock, got), static_cast<uint32_t>(kBlock));
                  EXPECT_EQ(XStreamViewForTest().readSlot, 1);
                  // Bounded at 10 steps, so a stuck ring fails the check instead of hanging.
                  for (int i = 0; i < 10 && XStreamViewForTest().writeSlot != 0; ++i) s.Step();
                  EXPECT_EQ(XStreamViewForTest().writeSlot, 0) << "slot 3 took the freed room";
                  s.Steps(10);
                  // The write slot stays at 0 because the slot after it is the read slot.
                  EXPECT_EQ(XStreamViewForTest().writeSlot, 0) << "and slot 0 waits for the reader";
                  EXPECT_EQ(Entry(0).buffered, 3 * kBlock);
                  // Three more blocks give 32768 bytes in all; comparing them with the start of
                  // the 60000-byte file shows that no unread block was overwritten.
                  ASSERT_EQ(ReadInto(buffer, 3 * kBlock, got), static_cast<uint32_t>(3 * kBlock));
                  EXPECT_TRUE(std::equal(got.begin(), got.end(), file.begin())) << "no unread block overwritten";
                  XMemHdlFree(buffer);
              }),
              kFinished);
}

// The synchronous read-ahead keeps the same rule: with four slots and a
// read-ahead of the whole ring it stops at three blocks, and the blocks the
// reader gets afterwards are the file's, in order.
TEST_F(XStreamRing, ReadAheadStopsWhenTheRingIsFull) {
    Rig rig;
    const std::vector<uint8_t> file = rig.Cd("BIG.DAT", Pattern(60000, 3));
    EXPECT_EQ(rig.Run([&] {
                  // A read-ahead of 64 blocks is cut to the ring's 4 slots.
                  ASSERT_EQ(XStreamInit(4 * kBlock, 64 * kBlock), 1);
                  EXPECT_EQ(XStreamViewForTest().readAheadBlocks, 4);
                  ASSERT_TRUE(QueueAndStart("\\BIG.DAT"));
                  // Even so, the start stops at 3 blocks, following the ring-full rule.
                  EXPECT_EQ(Entry(0).buffered, 3 * kBlock);
                  EXPECT_EQ(XStreamViewForTest().writeSlot, 3);
                  Stepper s;
                  s.Steps(20);
                  EXPECT_EQ(Entry(0).buffered, 3 * kBlock);

                  // Reading and stepping in turn brings the whole file, intact.
                  const XHandle buffer = NewBuffer(4 * kBlock);
                  std::vector<uint8_t> got;
                  // Each round reads whatever is buffered, then steps three ticks; 40 rounds bound
                  // the loop.
                  for (int round = 0; round < 40 && got.size() < file.size(); ++round) {
                      const int32_t buffered = Entry(0).buffered;
                      if (buffered > 0) ReadInto(buffer, static_cast<uint32_t>(buffered), got);
                      s.Steps(3);
                  }
                  // All 60000 bytes, in order, with no gaps or repeats.
                  EXPECT_EQ(got, file);
                  EXPECT_EQ(Entry(0).endOfFile, 1);
                  XMemHdlFree(buffer);
              }),
              kFinished);
}

TEST_F(XStreamRing, InitAndShutdownKeepNothing) {
    Rig rig;
    EXPECT_EQ(rig.Run([&] {
                  // Baseline of free handle memory; a refused init must leave it exactly the same.
                  const int32_t free = XMemHdlTotalFree();
                  // One byte short of a slot is refused, and the module stays off.
                  EXPECT_EQ(XStreamInit(kBlock - 1, 0), 0) << "below one slot";
                  EXPECT_EQ(XMemHdlTotalFree(), free);
                  EXPECT_EQ(XStreamViewForTest().on, 0);
                  // 0x100000 exceeds the 0x80000 of handle memory that Run sets up.
                  EXPECT_EQ(XStreamInit(0x100000, 0), 0) << "more than the memory holds";
                  EXPECT_EQ(XMemHdlTotalFree(), free);
                  EXPECT_EQ(XStreamQueueFile("\\A.WRK"), 0) << "off";

                  // Both sizes round down: 5 * kBlock + 100 gives 5 slots, and 2 * kBlock + 5
                  // gives 2 blocks of read-ahead.
                  ASSERT_EQ(XStreamInit(5 * kBlock + 100, 2 * kBlock + 5), 1);
                  XStreamView v = XStreamViewForTest();
                  EXPECT_EQ(v.slots, 5);
                  EXPECT_EQ(v.readAheadBlocks, 2);
                  EXPECT_EQ(v.state, XSTREAM_OPEN_NEXT);
                  EXPECT_EQ(XStreamQueueFile("\\A.WRK"), 1);
                  // Building again gives up the old ring first.
                  ASSERT_EQ(XStreamInit(3 * kBlock, 0), 1);
                  // The queue is emptied along with the old ring.
                  EXPECT_EQ(XStreamViewForTest().queued, 0);
                  EXPECT_EQ(XStreamQueueFile("\\A.WRK"), 1);
                  EXPECT_EQ(XStreamQueueFile("\\B.WRK"), 1);
                  XStreamShutdown();
                  // Shutdown gives back all the memory, down to the baseline.
                  EXPECT_EQ(XMemHdlTotalFree(), free);
                  v = XStreamViewForTest();
                  EXPECT_EQ(v.state, XSTREAM_SHUT_DOWN);
                  EXPECT_EQ(v.on, 0);
                  // After shutdown every call refuses, and a step returns 0.
                  EXPECT_EQ(XStreamQueueFile("\\A.WRK"), 0);
                  EXPECT_EQ(XStreamDropHead(), 0);
                  EXPECT_EQ(XStreamStart("\\A.WRK"), 0);
                  Stepper s;
                  EXPECT_EQ(s.Step(), 0);
                  XStreamShutdown();  // nothing to do
              }),
              kFinished);
}

// ---------------------------------------------------------------- reads

class XStreamReadTest : public ProgramStateTest {};

TEST_F(XStreamReadTest, RefusesWhatCannotBeCopied) {
    Rig rig;
    rig.Cd("BIG.DAT", Pattern(60000));
    EXPECT_EQ(rig.Run([&] {
                  const XHandle small = NewBuffer(128, 0x5A);  // a multiple of 16: no rounding up
                  ASSERT_EQ(XMemHdlSize(small), 128);
                  // With the module off, a read copies nothing and returns 0.
                  EXPECT_EQ(XStreamRead(small, 0, 10, 0), 0u) << "module off";
                  // A read-ahead of one block, so the start leaves 8192 bytes buffered.
                  ASSERT_EQ(XStreamInit(4 * kBlock, kBlock), 1);
                  ASSERT_TRUE(QueueAndStart("\\BIG.DAT"));
                  ASSERT_EQ(Entry(0).buffered, kBlock);
                  const XHandle large = NewBuffer(5 * kBlock);
                  struct Row {
                      const char* what;
                      XHandle destination;
                      int32_t offset;
                      uint32_t n;
                  };
                  // Rows: 70 + 60 = 130 runs past 128; 129 bytes exceed 128; a negative offset;
                  // 32769 bytes exceed the ring of 32768; and a count near the 32-bit limit.
                  const Row rows[] = {
                      {"offset + n past the destination", small, 70, 60},
                      {"n past the destination", small, 0, 129},
                      {"negative offset", small, -1, 10},
                      {"n larger than the ring", large, 0, 4 * kBlock + 1},
                      {"a huge n", large, 0, 0xFFFFFFF0u},
                  };
                  for (const Row& row : rows) {
                      // Each is refused with 0 at once, even with waiting asked for, and leaves
                      // the buffered count untouched.
                      EXPECT_EQ(XStreamRead(row.destination, row.offset, row.n, 1), 0u) << row.what;
                      EXPECT_EQ(Entry(0).buffered, kBlock) << row.what;
                  }
                  EXPECT_EQ(BufferBytes(small, 128), std::vector<uint8_t>(128, 0x5A)) << "nothing copied";
                  // 68 + 60 = 128 ends exactly at the buffer's end, so the read is allowed.
                  EXPECT_EQ(XStreamRead(small, 68, 60, 0), 60u) << "exactly to the end";
                  XMemHdlFree(small);
                  XMemHdlFree(large);
              }),
              kFinished);
}

// 100 bytes asked with 50 buffered: not yet (nothing copied) while the file
// goes on; the 50 when it has ended.
TEST_F(XStreamReadTest, FewerBufferedThanAsked) {
    struct Row {
        const char* what;
        size_t fileSize;
        uint32_t expected;
    };
    // With two blocks of read-ahead, a 3-block file has 16384 bytes buffered and is not yet ended.
    // A file of 8242 bytes is read in full, 8192 and then 50, and ends.
    const Row rows[] = {
        {"file not ended", 3 * kBlock, XSTREAM_NOT_READY},
        {"file ended", kBlock + 50, 50},
    };
    for (const Row& row : rows) {
        Rig rig;
        const std::vector<uint8_t> file = rig.Cd("F.DAT", Pattern(row.fileSize, 9));
        EXPECT_EQ(rig.Run([&] {
                      ASSERT_EQ(XStreamInit(8 * kBlock, 2 * kBlock), 1);
                      ASSERT_TRUE(QueueAndStart("\\F.DAT"));
                      const XHandle buffer = NewBuffer(2 * kBlock, 0x11);
                      std::vector<uint8_t> got;
                      // The first read leaves exactly 50 bytes: it takes 16334 bytes in the first
                      // row and 8192 in the second.
                      const uint32_t leaveFifty = static_cast<uint32_t>(Entry(0).buffered - 50);
                      ASSERT_EQ(ReadInto(buffer, leaveFifty, got), leaveFifty);
                      // Refilled so that the next 100 bytes show whether the refused read copied
                      // anything.
                      XMemHdlFill(buffer, 0x11);
                      ASSERT_EQ(Entry(0).buffered, 50) << row.what;
                      // Only the ended file reports end of file at this point.
                      ASSERT_EQ(Entry(0).endOfFile, row.expected == 50 ? 1 : 0) << row.what;
                      const uint32_t answer = ReadInto(buffer, 100, got);
                      EXPECT_EQ(answer, row.expected) << row.what;
                      if (answer == XSTREAM_NOT_READY) {
                          EXPECT_EQ(BufferBytes(buffer, 100), std::vector<uint8_t>(100, 0x11)) << row.what;
                          EXPECT_EQ(Entry(0).buffered, 50) << row.what;
                      } else {
                          EXPECT_EQ(Entry(0).buffered, 0) << row.what;
                      }
                      // Everything read so far is a prefix of the file.
                      EXPECT_TRUE(std::equal(got.begin(), got.end(), file.begin())) << row.what;
                      XMemHdlFree(buffer);
                  }),
                  kFinished);
    }
}

// Waiting reads step the pacer until the bytes are there or the file ends;
// a request the ring cannot hold ahead ends the wait instead of hanging.
TEST_F(XStreamReadTest, WaitingEndsWithTheBytesTheEndOrAFullRing) {
    Rig rig;
    const std::vector<uint8_t> big = rig.Cd("BIG.DAT", Pattern(60000, 5));
    rig.Cd("SMALL.DAT", Pattern(5000, 6));
    EXPECT_EQ(rig.Run([&] {
                  XTimerInstall(nullptr);
                  // No read-ahead, so the start buffers nothing, as the next check confirms.
                  ASSERT_EQ(XStreamInit(4 * kBlock, 0), 1);
                  ASSERT_EQ(XStreamQueueFile("\\BIG.DAT"), 1);
                  ASSERT_EQ(XStreamQueueFile("\\SMALL.DAT"), 1);
                  ASSERT_EQ(XStreamStart("\\BIG.DAT"), 1);
                  ASSERT_EQ(Entry(0).buffered, 0);
                  const XHandle buffer = NewBuffer(4 * kBlock);
                  std::vector<uint8_t> got;

                  // 30000 bytes fit the ring (32768) but not what can lie ahead (24576).
                  const int64_t start = pc::nowNanos();
                  // A waiting read returns NOT_READY once three blocks are buffered and the ring
                  // is full; it does not go on waiting.
                  EXPECT_EQ(ReadInto(buffer, 30000, got, 1), XSTREAM_NOT_READY);
                  EXPECT_EQ(Entry(0).buffered, 3 * kBlock);
                  // Host time well under two seconds, which shows the wait ended rather than
                  // running to a limit.
                  EXPECT_LT(pc::nowNanos() - start, 2'000'000'000) << "the wait ended when the ring was full";

                  // 20000 of the 24576 bytes buffered are taken, which frees slots for the
                  // following waits.
                  ASSERT_EQ(ReadInto(buffer, 20000, got, 1), 20000u);
                  ASSERT_EQ(ReadInto(buffer, 20000, got, 1), 20000u) << "room again: the wait gets the bytes";
                  ASSERT_EQ(ReadInto(buffer, 15000, got, 1), 15000u);
                  // 20000 + 20000 + 15000 = 55000 bytes were read, so only 5000 of the 60000
                  // remain, and the read returns those.
                  EXPECT_EQ(ReadInto(buffer, 20000, got, 1), 5000u) << "the file ended";
                  EXPECT_EQ(got, big);
                  // Dropping BIG.DAT makes SMALL.DAT the head, so it can be started.
                  EXPECT_EQ(XStreamDropHead(), 1);
                  ASSERT_EQ(XStreamStart("\\SMALL.DAT"), 1);
                  got.clear();
                  // Asking for 8000 gives back the whole 5000-byte file.
                  EXPECT_EQ(ReadInto(buffer, 8000, got, 1), 5000u);
                  EXPECT_EQ(got, Pattern(5000, 6));
                  XMemHdlFree(buffer);
              }),
              kFinished);
}

// After the started entry is dropped, the next entry has not been started:
// the read position still lies in the old entry's slots, so a read hands out
// nothing until the consumer starts it.
TEST_F(XStreamReadTest, OnlyTheStartedEntryIsRead) {
    Rig rig;
    rig.Cd("A.DAT", Pattern(3000, 1));
    const std::vector<uint8_t> b = rig.Cd("B.DAT", Pattern(4000, 2));
    EXPECT_EQ(rig.Run([&] {
                  XTimerInstall(nullptr);
                  ASSERT_EQ(XStreamInit(8 * kBlock, 0), 1);
                  ASSERT_EQ(XStreamQueueFile("\\A.DAT"), 1);
                  ASSERT_EQ(XStreamQueueFile("\\B.DAT"), 1);
                  ASSERT_EQ(XStreamStart("\\A.DAT"), 1);
                  Stepper s;
                  // Each file fits in one block, so both are buffered within these eight ticks.
                  s.Steps(8);  // A and B read into the ring
                  ASSERT_EQ(Entry(1).buffered, 4000);
                  const XHandle buffer = NewBuffer(kBlock, 0x11);
                  std::vector<uint8_t> got;
                  ASSERT_EQ(ReadInto(buffer, 1000, got), 1000u);
                  // A is dropped with 2000 of its bytes unread.
                  ASSERT_EQ(XStreamDropHead(), 1);
                  XMemHdlFill(buffer, 0x11);
                  // Neither an immediate nor a waiting read hands out anything until B is started.
                  // The waiting read returns NOT_READY instead of hanging, and B's 4000 buffered
                  // bytes are left untouched.
                  for (int16_t wait : {0, 1}) {
                      EXPECT_EQ(XStreamRead(buffer, 0, 100, wait), XSTREAM_NOT_READY) << wait;
                      EXPECT_EQ(BufferBytes(buffer, 100), std::vector<uint8_t>(100, 0x11)) << wait;
                      EXPECT_EQ(Entry(0).buffered, 4000) << wait;
                  }
                  ASSERT_EQ(XStreamStart("\\B.DAT"), 1);
                  got.clear();
                  // B's whole file arrives in one read, since the file has ended.
                  EXPECT_EQ(ReadInto(buffer, kBlock, got), 4000u);
                  EXPECT_EQ(got, b);
                  XMemHdlFree(buffer);
              }),
              kFinished);
}

// Waits count timer ticks: without the timer they would never end.
TEST_F(XStreamReadTest, WaitsWithoutTheTimerFailTheirCheck) {
    struct Row {
        const char* what;
        int32_t readAhead;
        int16_t wait;
    };
    const Row rows[] = {
        {"read-ahead of a start", kBlock, 0},
        {"waiting read", 0, 1},
    };
    for (const Row& row : rows) {
        for (int16_t level : {1, 0}) {
            ResetProgramState();  // a program of its own: the check left the memory manager started
            Rig rig;
            // With a valid config, calibration takes its values without measuring, so the timer is
            // never needed.
            rig.WriteConfig("3 2048\n");  // three ticks between blocks
            rig.Cd("F.DAT", Pattern(3 * kBlock, 4));
            int16_t failed = 0;
            int16_t started = -1;
            uint32_t read = 0;
            const int end = rig.Run([&] {
                XStreamCalibrate('d', "\\F.DAT");
                // The first row makes the start read ahead one block; the second leaves the start
                // empty and waits in the read.
                ASSERT_EQ(XStreamInit(4 * kBlock, row.readAhead), 1);
                ASSERT_EQ(XStreamQueueFile("\\F.DAT"), 1);
                // The failure record is cleared before the check level changes, so the code read
                // back after the run comes from this start or read.
                XLibClearFailure();
                XLibSetCheckLevel(level);
                started = XStreamStart("\\F.DAT");
                const XHandle buffer = NewBuffer(kBlock);
                read = XStreamRead(buffer, 0, 100, row.wait);
                XMemHdlFree(buffer);
                // Reached only when the body runs to its end, which happens at level 0.
                XLibSetCheckLevel(1);
            });
            // Read on the host after the run, because a failed check ends the program early.
            failed = XLibLastFailure().code;
            if (level == 1) {
                EXPECT_EQ(end, 0) << row.what;
                // At level 1 the wait's check fails with XERR_NOT_CREATED and the program ends
                // with 0.
                EXPECT_EQ(failed, XERR_NOT_CREATED) << row.what;
            } else {
                EXPECT_EQ(end, kFinished) << row.what;
                // At level 0 the start still succeeds, and the read gives NOT_READY instead of
                // waiting.
                EXPECT_EQ(started, 1) << row.what;
                EXPECT_EQ(read, XSTREAM_NOT_READY) << row.what;
            }
        }
    }
}

// ---------------------------------------------------------------- the queue

class XStreamQueue : public ProgramStateTest {};

TEST_F(XStreamQueue, NamesStartsAndFilesThatCannotBeOpened) {
    Rig rig;
    rig.Cd("A.DAT", Pattern(3000, 1));
    rig.Cd("B.DAT", Pattern(4000, 2));
    EXPECT_EQ(rig.Run([&] {
                  ASSERT_EQ(XStreamInit(8 * kBlock, 0), 1);
                  // A backslash and 62 N's make 63 characters, which is accepted; one more makes
                  // 64, which is refused.
                  const std::string longest = "\\" + std::string(62, 'N');
                  EXPECT_EQ(XStreamQueueFile((longest + "N").c_str()), 0) << "64 characters";
                  EXPECT_EQ(XStreamQueueFile(longest.c_str()), 1) << "63 characters";
                  EXPECT_EQ(std::string(Entry(0).name), longest);
                  EXPECT_EQ(XStreamDropHead(), 1);
                  // The queue is empty again, so a second drop is refused.
                  EXPECT_EQ(XStreamDropHead(), 0) << "nothing queued";

                  ASSERT_EQ(XStreamQueueFile("\\NONE.DAT"), 1);
                  ASSERT_EQ(XStreamQueueFile("\\A.DAT"), 1);
                  ASSERT_EQ(XStreamQueueFile("\\B.DAT"), 1);
                  // The current entry is the head, NONE.DAT.
                  EXPECT_EQ(XStreamViewForTest().current, 0);
                  // Only the current entry can be started: A comes after it, NONE cannot be
                  // opened, and X was never queued.
                  EXPECT_EQ(XStreamStart("\\A.DAT"), 0) << "queued after the current entry";
                  EXPECT_EQ(XStreamStart("\\NONE.DAT"), 0) << "cannot be opened";
                  EXPECT_EQ(XStreamStart("\\X.DAT"), 0) << "not queued";
                  Stepper s;
                  // One step tries to open NONE.DAT, fails and drops it, so A becomes the head and
                  // the current entry.
                  s.Step();
                  XStreamView v = XStreamViewForTest();
                  EXPECT_EQ(v.queued, 2) << "the machine dropped the file it could not open";
                  EXPECT_EQ(v.current, 0);
                  EXPECT_STREQ(Entry(0).name, "\\A.DAT");
                  // A's 3000 bytes fit in one block; once A has ended, B is current while A stays
                  // the head.
                  s.Steps(3);  // A opened and read to its end: B is current
                  EXPECT_EQ(XStreamViewForTest().current, 1);
                  EXPECT_EQ(Entry(0).endOfFile, 1);
                  EXPECT_EQ(Entry(0).buffered, 3000);

                  // B is current: starting it drops A before it.
                  ASSERT_EQ(XStreamStart("\\B.DAT"), 1);
                  EXPECT_EQ(XStreamViewForTest().queued, 1);
                  EXPECT_STREQ(Entry(0).name, "\\B.DAT");
                  // A's partial block kept slot 0, so B starts on slot 1.
                  EXPECT_EQ(Entry(0).firstSlot, 1) << "a file starts on a slot of its own";
                  s.Steps(3);
                  const XHandle buffer = NewBuffer(kBlock);
                  std::vector<uint8_t> got;
                  ASSERT_EQ(ReadInto(buffer, 1000, got), 1000u);
                  // Starting the started entry again keeps its read position, so the next read
                  // returns the remaining 3000 of its 4000 bytes.
                  ASSERT_EQ(XStreamStart("\\B.DAT"), 1) << "started again";
                  ASSERT_EQ(ReadInto(buffer, kBlock, got), 3000u) << "from where it stood";
                  EXPECT_EQ(got, Pattern(4000, 2));
                  XMemHdlFree(buffer);
              }),
              kFinished);
}

// The step's return (what the pacer adds to the byte clock and takes off the
// frame) and the spacing of the reads: the speed factor in ticks, 3 for a
// hard disk; none of it with a direct source or a rate above 8192.
class XStreamStepTest : public ProgramStateTest {};

TEST_F(XStreamStepTest, ReturnsTheUncoveredBytesOfEachBlock) {
    struct Row {
        const char* what;
        uint8_t direct;
        int32_t bytesPerTick;
        int16_t interval;
        int32_t returned;
    };
    const Row rows[] = {
        {"CD at 2048 a tick", 0, 2048, 2, kBlock},
        {"CD at 8202 a tick", 0, 8202, 2, 0},
        {"direct source", 1, 2048, 3, 0},
    };
    for (const Row& row : rows) {
        Rig rig;
        // Speed factor 2 in every row; only the rate changes.
        rig.WriteConfig("2 " + std::to_string(row.bytesPerTick) + "\n");
        rig.Cd("BIG.DAT", Pattern(60000));
        EXPECT_EQ(rig.Run([&] {
                      XStreamCalibrate('d', "\\BIG.DAT");
                      // Source selection comes before init, and the direct row's interval comes
                      // out as 3 whatever the speed factor.
                      XStreamSetSource(row.direct, 'd');
                      EXPECT_EQ(XStreamGetDirect(), row.direct);
                      ASSERT_EQ(XStreamInit(8 * kBlock, 0), 1);
                      EXPECT_EQ(XStreamViewForTest().interval, row.interval) << row.what;
                      ASSERT_EQ(XStreamQueueFile("\\BIG.DAT"), 1);
                      Stepper s;
                      s.Steps(2);  // opened, timing started at tick 2
                      std::vector<int32_t> readAt;
                      for (int i = 0; i < 12; ++i) {
                          // Only a step that added bytes to the head entry returns the row's
                          // value; every other step returns 0.
                          const int32_t before = Entry(0).buffered;
                          const int32_t returned = s.Step();
                          if (Entry(0).buffered != before) {
                              readAt.push_back(s.total);
                              EXPECT_EQ(returned, row.returned) << row.what;
                          } else {
                              EXPECT_EQ(returned, 0) << row.what;
                          }
                      }
                      ASSERT_GE(readAt.size(), 2u) << row.what;
                      // The first read lands at tick 2 + interval + 1, which is 5 for the CD rows
                      // and 6 for the direct row. Later reads follow every interval + 1 ticks, so
                      // interval ticks pass idle between blocks.
                      EXPECT_EQ(readAt[0], 2 + row.interval + 1) << row.what;
                      EXPECT_EQ(readAt[1] - readAt[0], row.interval + 1) << row.what;
                  }),
                  kFinished);
    }
}

// A foreground read's bytes that the ticks counted meanwhile do not cover go
// to the byte clock; the ticks go to the pacer.
class XStreamAccountReadTest : public ProgramStateTest {};

TEST_F(XStreamAccountReadTest, AddsTheUncoveredPart) {
    struct Row {
        int32_t bytesPerTick;
        uint64_t ticks;
        int32_t n;
        int32_t added;
    };
    // Worked rows: 1 tick at 2048 covers 2048 of 8192 bytes, so 6144 is added. Four or six ticks
    // cover the block, so nothing is added and the result never goes below 0. With no ticks the
    // whole read is added, up to a rate of 8192. Rates of 8193 and 8202 add nothing.
    const Row rows[] = {
        {2048, 1, 8192, 6144},
        {2048, 4, 8192, 0},
        {2048, 6, 8192, 0},
        {1000, 0, 4096, 4096},
        {8192, 0, 8192, 8192},
        {8193, 0, 8192, 0},
        {8202, 1, 8192, 0},
    };
    for (const Row& row : rows) {
        Rig rig;
        EXPECT_EQ(rig.Run([&] {
                      XTimerInstall(nullptr);
                      // The rate is a reference that can be set directly, skipping calibration.
                      XStreamBytesPerTick() = row.bytesPerTick;
                      // Sets the starting point; the check below shows AccountRead moves exactly
                      // the ticks idled since this call into the total.
                      XTimerAccountTicks();
                      const uint64_t end = rig.machine.counters.timerInterrupts + row.ticks;
                      while (rig.machine.counters.timerInterrupts < end) pc::idle();
                      const int32_t total = XTimerTotalTicks();
                      const int32_t clock = XTimerByteClock();
                      EXPECT_EQ(XStreamAccountRead(row.n), row.added) << row.bytesPerTick << " " << row.ticks;
                      EXPECT_EQ(XTimerByteClock() - clock, row.added);
                      EXPECT_EQ(XTimerTotalTicks() - total, static_cast<int32_t>(row.ticks));
                  }),
                  kFinished);
    }
}

// ---------------------------------------------------------------- streaming under pacing

// Pictures with a square moving across a banded background.
std::vector<tools::WrkPicture> Pictures(int frames) {
    std::vector<tools::WrkPicture> pictures;
    for (int f = 0; f < frames; ++f) {
        tools::WrkPicture p(tools::WRK_PICTURE_SIZE);
        for (int y = 0; y < tools::WRK_HEIGHT; ++y) {
            for (int x = 0; x < tools::WRK_WIDTH; ++x) {
                // A 48-by-48 square whose colours run from 64 to 95 moves 8 pixels right each
                // frame, starting at x = 40 and covering y from 60 to 107. The background bands
                // change every 10 rows, from colour 16 upward.
                const bool square = x >= 40 + 8 * f && x < 88 + 8 * f && y >= 60 && y < 108;
                p[static_cast<size_t>(y * tools::WRK_WIDTH + x)] =
                    static_cast<uint8_t>(square ? 64 + (x ^ y) % 32 : 16 + y / 10);
            }
        }
        pictures.push_back(p);
    }
    return pictures;
}

std::vector<uint8_t> EncodeStream(const std::vector<tools::WrkPicture>& pictures, size_t fileSize) {
    tools::WrkEncodeOptions options;
    // The encoder is asked for an exact file size; the paced test asserts 20000 bytes.
    options.fileSize = fileSize;
    std::vector<uint8_t> stream;
    std::string error;
    EXPECT_TRUE(tools::WrkEncodeStream(pictures, options, stream, error)) << error;
    return stream;
}

// What the pacer's steps did, block by block.
struct BlockLog {
    std::vector<int32_t> sizes;    // bytes each block added to the head entry
    std::vector<int32_t> readAt;   // total ticks after each block
    bool nextOpened = false;       // the entry after the head was opened
};
// Filled by LoggingStep, the step hook the paced .wrk test installs, and read after that test's
// run.
BlockLog g_blocks;

int32_t LoggingStep(int32_t* totalTicks, uint16_t* frameTicks) {
    // The head entry is taken before and after the real step; a growth of its buffered count is
    // logged as one block with the tick it arrived on.
    XStreamEntry before{};
    XStreamEntryForTest(0, &before);
    const int32_t returned = XStreamStep(totalTicks, frameTicks);
    XStreamEntry after{};
    XStreamEntryForTest(0, &after);
    if (after.buffered > before.buffered) {
        g_blocks.sizes.push_back(after.buffered - before.buffered);
        g_blocks.readAt.push_back(*totalTicks);
    }
    XStreamEntry next{};
    // Records that the entry after the head has been opened.
    if (XStreamEntryForTest(1, &next) == 1 && next.opened == 1) g_blocks.nextOpened = true;
    return returned;
}

// Reads n bytes of the head entry, waiting frame by frame while they are not
// there; false after too many frames.
bool ReadPaced(XHandle buffer, uint32_t n, std::vector<uint8_t>& out, int& framesWaited) {
    // At most 500 frames; each NOT_READY waits one frame.
    for (int i = 0; i < 500; ++i) {
        const uint32_t got = ReadInto(buffer, n, out);
        // True only for the full count; a short read at the end of the file counts as failure.
        if (got != XSTREAM_NOT_READY) return got == n;
        XTimerWaitFrame();
        ++framesWaited;
    }
    return false;
}

// A .wrk of 20000 bytes streamed with the background alone (no read-ahead):
// blocks of 8192, 8192 and 3616, each more than the interval apart, then
// the next queued file is opened; the frames read between the frames of
// the pacer are the file's and decode to the pictures.
class XStreamPaced : public ProgramStateTest {};

TEST_F(XStreamPaced, WrkIsReadFrameByFrame) {
    Rig rig;
    const std::vector<tools::WrkPicture> pictures = Pictures(4);
    const std::vector<uint8_t> stream = EncodeStream(pictures, 20000);
    // The encoder must produce exactly 20000 bytes, which splits into 8192 + 8192 + 3616.
    ASSERT_EQ(stream.size(), 20000u);
    rig.Cd("ASTREAM/S20000.WRK", stream);
    rig.Cd("ASTREAM/NEXT.WRK", Pattern(3000));
    // A valid config gives interval 3 and skips measuring.
    rig.WriteConfig("3 2048\n");
    std::vector<uint8_t> got;
    int framesWaited = 0;
    EXPECT_EQ(rig.Run([&] {
                  XStreamCalibrate('d', "\\ASTREAM\\S20000.WRK");
                  XTimerInstall(nullptr);
                  XTimerSetFramePeriod(20);
                  // Every timer step goes through LoggingStep from here on.
                  XTimerSetStreamStepForTest(LoggingStep);
                  // 16 slots, far more than the file needs, so the ring never fills.
                  ASSERT_EQ(XStreamInit(16 * kBlock, 0), 1);
                  ASSERT_EQ(XStreamQueueFile("\\ASTREAM\\S20000.WRK"), 1);
                  ASSERT_EQ(XStreamQueueFile("\\ASTREAM\\NEXT.WRK"), 1);
                  ASSERT_EQ(XStreamStart("\\ASTREAM\\S20000.WRK"), 1);
                  EXPECT_EQ(Entry(0).buffered, 0);
                  const XHandle buffer = NewBuffer(static_cast<int32_t>(tools::WRK_MAX_FRAME_SIZE));
                  ASSERT_TRUE(ReadPaced(buffer, tools::WRK_HEADER_SIZE, got, framesWaited));
                  // The frame count is a little-endian 16-bit value at header bytes 2 and 3.
                  const int frames = got[2] | got[3] << 8;
                  ASSERT_EQ(frames, 4);
                  for (int f = 0; f < frames; ++f) {
                      ASSERT_TRUE(ReadPaced(buffer, 4, got, framesWaited)) << "frame " << f;
                      // Each frame starts with a 4-byte length, taken from the last bytes read.
                      const uint32_t length = tools::GetU32(&got[got.size() - 4]);
                      ASSERT_TRUE(ReadPaced(buffer, length, got, framesWaited)) << "frame " << f;
                      // One frame of waiting per picture, as a player would.
                      XTimerWaitFrame();
                  }
                  EXPECT_EQ(Entry(0).endOfFile, 1);
                  EXPECT_EQ(Entry(0).buffered, 0);
                  // Up to three frames for the background to open the next file.
                  for (int i = 0; i < 3 && !g_blocks.nextOpened; ++i) XTimerWaitFrame();
                  EXPECT_EQ(Entry(1).opened, 1);
                  // The hook is removed before the buffer is freed and the run tears down.
                  XTimerSetStreamStepForTest(nullptr);
                  XMemHdlFree(buffer);
              }),
              kFinished);
    EXPECT_EQ(got, stream);
    EXPECT_GT(framesWaited, 0) << "the reader met the pacer";
    EXPECT_EQ(g_blocks.sizes, (std::vector<int32_t>{8192, 8192, 3616}));
    for (size_t i = 1; i < g_blocks.readAt.size(); ++i) {
        // Every gap between block reads exceeds the interval of 3.
        EXPECT_GT(g_blocks.readAt[i] - g_blocks.readAt[i - 1], 3) << "block " << i;
    }
    EXPECT_TRUE(g_blocks.nextOpened);
    std::vector<tools::WrkPicture> decoded;
    std::string error;
    ASSERT_TRUE(tools::WrkDecodeStream(got.data(), got.size(), decoded, nullptr, error)) << error;
    EXPECT_EQ(decoded, pictures);
}

// The disc taken out while a file streams: the read that fails ends the
// file with what had arrived, the next queued file cannot be opened and is
// dropped, and nothing waits for ever.
TEST_F(XStreamPaced, MediumOutInTheMiddle) {
    Rig rig;
    const std::vector<uint8_t> big = rig.Cd("BIG.DAT", Pattern(60000, 4));
    rig.Cd("NEXT.DAT", Pattern(3000, 8));
    EXPECT_EQ(rig.Run([&] {
                  XTimerInstall(nullptr);
                  // Two blocks of read-ahead are buffered before the medium goes.
                  ASSERT_EQ(XStreamInit(8 * kBlock, 2 * kBlock), 1);
                  ASSERT_EQ(XStreamQueueFile("\\BIG.DAT"), 1);
                  ASSERT_EQ(XStreamQueueFile("\\NEXT.DAT"), 1);
                  ASSERT_EQ(XStreamStart("\\BIG.DAT"), 1);
                  ASSERT_EQ(Entry(0).buffered, 2 * kBlock);
                  rig.machine.dos().setMedium('D', false);
                  const XHandle buffer = NewBuffer(8 * kBlock);
                  std::vector<uint8_t> got;
                  // Asking for 5 blocks while waiting gives back the 2 already buffered: the
                  // failed read ended the file instead of leaving the wait hanging.
                  EXPECT_EQ(ReadInto(buffer, 5 * kBlock, got, 1), static_cast<uint32_t>(2 * kBlock));
                  EXPECT_TRUE(std::equal(got.begin(), got.end(), big.begin()));
                  EXPECT_EQ(Entry(0).endOfFile, 1);
                  // Five frames give the background time to try NEXT.DAT, fail and drop it.
                  for (int i = 0; i < 5; ++i) XTimerWaitFrame();
                  XStreamView v = XStreamViewForTest();
                  EXPECT_EQ(v.queued, 1) << "NEXT.DAT dropped";
                  // -1: no entry is current, and no file is open.
                  EXPECT_EQ(v.current, -1);
                  EXPECT_EQ(v.fileOpen, 0);

                  // The disc back: streaming goes on with new files.
                  rig.machine.dos().setMedium('D', true);
                  // BIG.DAT is dropped, and NEXT.DAT is queued again and started now that the disc
                  // is back.
                  EXPECT_EQ(XStreamDropHead(), 1);
                  ASSERT_TRUE(QueueAndStart("\\NEXT.DAT"));
                  got.clear();
                  EXPECT_EQ(ReadInto(buffer, 4000, got, 1), 3000u);
                  EXPECT_EQ(got, Pattern(3000, 8));
                  XMemHdlFree(buffer);
              }),
              kFinished);
    // The emulated DOS counted at least one critical error for the missing medium.
    EXPECT_GT(rig.machine.dos().criticalErrors(), 0u);
}

// The demo CD: calibration on its probe stream, then its streams played one
// after another through a ring of the size the game uses around missions.
TEST_F(XStreamPaced, DemoStreamsPlayThroughTheRing) {
    // Under the host temporary folder, with test name and process id, so parallel runs do not
    // share a tree.
    const fs::path root =
        fs::temp_directory_path() / ("xstream_" + TestName() + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    tools::DemoTree tree = tools::DemoTreeCreate(root);
    tools::DemoWriteStreams(tree);
    const char* const names[] = {"A.WRK", "S20000.WRK", "SHORT.WRK"};
    {
        // A machine of its own over the demo tree's folders instead of a Rig.
        pc::Machine m(Rig::Quiet());
        m.dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        m.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
        m.dos().setCdSpeed('D', pc::Dos::kDoubleSpeedCd);
        XMemPools pools{};
        std::vector<std::vector<uint8_t>> played(3);
        EXPECT_EQ(m.run([&] {
                      XLibSetCheckLevel(1);
                      // 1 MB of handle memory, enough for a ring of 0x64000 bytes (50 blocks) plus
                      // 0x8000 of read-ahead (4 blocks).
                      if (XMemStartup(&pools, 4096, 8192, 0x100000, 1) != 1 || XMemInit(&pools) != 1) return 1;
                      XTimerInstall(nullptr);
                      XStreamCalibrate('d', "\\qendemo\\astream\\a.wrk");
                      EXPECT_GE(XStreamViewForTest().speedFactor, 5);
                      // The probe stream measures a double-speed drive, below 2000 bytes a tick.
                      EXPECT_LT(XStreamBytesPerTick(), 2000);
                      // 2 marks a ring that could not be built, apart from 1 for memory.
                      if (XStreamInit(0x64000, 0x8000) != 1) return 2;
                      for (const char* name : names) {
                          XStreamQueueFile((std::string("\\QENDEMO\\ASTREAM\\") + name).c_str());
                      }
                      const XHandle buffer = NewBuffer(static_cast<int32_t>(tools::WRK_MAX_FRAME_SIZE));
                      for (size_t i = 0; i < 3; ++i) {
                          // Each stream becomes startable once the one before it has been dropped.
                          EXPECT_EQ(XStreamStart((std::string("\\QENDEMO\\ASTREAM\\") + names[i]).c_str()), 1);
                          std::vector<uint8_t>& got = played[i];
                          EXPECT_EQ(ReadInto(buffer, tools::WRK_HEADER_SIZE, got, 1), tools::WRK_HEADER_SIZE);
                          const int frames = got[2] | got[3] << 8;
                          for (int f = 0; f < frames; ++f) {
                              EXPECT_EQ(ReadInto(buffer, 4, got, 1), 4u);
                              const uint32_t length = tools::GetU32(&got[got.size() - 4]);
                              EXPECT_EQ(ReadInto(buffer, length, got, 1), length);
                              XTimerWaitFrame();
                          }
                          // Drops the played stream so the next one becomes the head.
                          XStreamDropHead();
                      }
                      XMemHdlFree(buffer);
                      XStreamShutdown();
                      XTimerRemove();
                      XMemShutdown();
                      return kFinished;
                  }),
                  kFinished);
        XMemRelease(&pools);
        // Calibration wrote its result into the demo tree's C: folder.
        EXPECT_TRUE(fs::exists(tree.c / "CDROM.CFG"));
        for (size_t i = 0; i < 3; ++i) {
            // Each stream played back byte for byte as it lies on the host.
            EXPECT_EQ(played[i], HostBytes(tree.cd / "ASTREAM" / names[i])) << names[i];
            std::vector<tools::WrkPicture> decoded;
            std::string error;
            EXPECT_TRUE(tools::WrkDecodeStream(played[i].data(), played[i].size(), decoded, nullptr, error))
                << names[i] << ": " << error;
        }
    }
    // The error_code overload, so a failed cleanup does not throw at the end of the test.
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
