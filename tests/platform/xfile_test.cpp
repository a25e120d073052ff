// XFILE, game build: chunked block reads with their accounting steps, the
// medium check and its retry loops (the disc out at open, between chunks,
// at seek, tell and close), writes, the buffer helpers and the swaps.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/platform/xfile.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xtimer.h"
#include "pc/machine.h"
#include "tests/platform/xfile_fixture.h"
#include "tests/support/checks.h"
#include "tests/support/programstate.h"

namespace {

// Bytes that differ from their neighbours, so that shifted data shows.
std::vector<uint8_t> Pattern(size_t n) {
    // The i / 251 term shifts each run of 251, so data moved by 256 bytes still differs. For
    // example, byte 256 is 1793 mod 256 = 1, while byte 0 is 0.
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// What the accounting hooks and the media callback saw.
struct Record {
    // The stream lets AccountTicks report the file position at each accounting step.
    pc::File* stream = nullptr;
    std::vector<std::string> events;  // "A@pos": accounting step at pos; "R n": n bytes reported
    std::function<void(int)> onAccount;  // called with the step's number (1 = first)
    int accounts = 0;
    // The callback answers 0 to retry. Once the list runs out it answers 1, which in these tests
    // ends the operation with a failure.
    std::vector<int32_t> answers;  // the callback's answers in order (then 1)
    std::function<void(int)> onCallback;
    int callbacks = 0;
};
// The hooks are plain function pointers with no context, so they share this one global record,
// reset in SetUp and per row.
Record rec;

int32_t AccountTicks() {
    // Each step is logged with the stream position it ran at, so the log shows where every chunk
    // began.
    rec.events.push_back("A@" + std::to_string(pc::ftell(rec.stream)));
    if (rec.onAccount) rec.onAccount(++rec.accounts);
    return 0;
}

int32_t AccountRead(int32_t bytes) {
    rec.events.push_back("R " + std::to_string(bytes));
    return 0;
}

int32_t MediaCallback() {
    ++rec.callbacks;
    if (rec.onCallback) rec.onCallback(rec.callbacks);
    const size_t i = static_cast<size_t>(rec.callbacks - 1);
    // The Nth call takes the Nth answer from the list.
    return i < rec.answers.size() ? rec.answers[i] : 1;
}

class XFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from fresh program state and a new machine, with C: and D: mounted on
        // its own temporary folders.
        ResetProgramState();
        rec = Record{};
        pc::MachineConfig config;
        config.echoStdout = false;
        machine = std::make_unique<pc::Machine>(config);
        drives.Mount(*machine);
        // D:\PROBE.DAT is the file that RegisterProbe names as the probe for the disc.
        Write("d/PROBE.DAT", Pattern(16));
        XLibSetCheckLevel(1);
        // Accounting hooks and stream notification start off, and a test turns them on inside its
        // run.
        XFileSetAccountingForTest(nullptr, nullptr);
        XFileStreamNotifyOff();
    }
    void TearDown() override { machine.reset(); }

    void Write(const std::string& path, const std::vector<uint8_t>& bytes) { drives.Write(path, bytes); }

    std::vector<uint8_t> HostBytes(const std::string& path) {
        std::ifstream in(drives.root / path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Whether the body ran to its end is ignored; the tests check the values it stored.
    void Run(const std::function<void()>& body) { xfiletest::RunsToEnd(*machine, body); }

    // Success when a failed check with `code` ended `body`.
    ::testing::AssertionResult FailsCheck(int16_t code, const std::function<void()>& body) {
        machine->clearStdout();
        return checktest::EndsWithCheck(*machine, code, body);
    }

    // The callback is asked when drive D fails to show \PROBE.DAT.
    void RegisterProbe() { XFileSetRetry(MediaCallback, 'd', "\\PROBE.DAT"); }
    void SetMedium(bool in) { machine->dos().setMedium('D', in); }

    xfiletest::Drives drives;
    std::unique_ptr<pc::Machine> machine;
};

TEST_F(XFileTest, BlockReadGoesInChunksEachAfterAnAccountingStep) {
    struct Row {
        int32_t length;
        bool notify;
        std::vector<std::string> events;
    };
    const Row rows[] = {
        {20000, true, {"A@0", "R 8192", "A@8192", "R 8192", "A@16384"}},
        {20000, false, {"A@0", "A@8192", "A@16384"}},
        {4095, true, {"A@0"}},
        {4096, true, {"A@0", "R 4096"}},
        {8192, true, {"A@0", "R 8192"}},
        {8193, true, {"A@0", "R 8192", "A@8192"}},
        {1, true, {"A@0"}},
    };
    Write("c/BIG.DAT", Pattern(20000));
    for (const Row& row : rows) {
        rec = Record{};
        std::vector<uint8_t> buffer(static_cast<size_t>(row.length));
        int16_t ok = 0;
        Run([&] {
            XFileSetAccountingForTest(AccountTicks, AccountRead);
            row.notify ? XFileStreamNotifyOn() : XFileStreamNotifyOff();
            rec.stream = XFileOpen("C:\\BIG.DAT", "rb");
            ok = XFileRead(rec.stream, buffer.data(), row.length);
            XFileClose(rec.stream);
        });
        EXPECT_EQ(ok, 1) << row.length;
        EXPECT_EQ(rec.events, row.events) << row.length << (row.notify ? " notify on" : " notify off");
        std::vector<uint8_t> expected = Pattern(20000);
        // The buffer must match the first length bytes of the file.
        expected.resize(buffer.size());
        EXPECT_EQ(buffer, expected) << row.length;
    }
}

TEST_F(XFileTest, BlockReadMovesThePendingTicksIntoTheFrame) {
    Write("c/SMALL.DAT", Pattern(100));
    uint16_t before = 1, after = 0;
    Run([&] {
        XTimerInstall(nullptr);
        // The machine's count of emulated timer interrupts is used to wait out exactly three
        // ticks.
        const uint64_t end = machine->counters.timerInterrupts + 3;
        while (machine->counters.timerInterrupts < end) pc::idle();
        before = XTimerFrameTicks();
        pc::File* f = XFileOpen("C:\\SMALL.DAT", "rb");
        uint8_t buffer[100];
        XFileRead(f, buffer, 100);
        XFileClose(f);
        after = XTimerFrameTicks();
        XTimerRemove();
    });
    // The three ticks are pending, not yet in the frame count, before the read.
    EXPECT_EQ(before, 0);
    // The read moved the pending ticks into the frame count.
    EXPECT_GE(after, 3);
}

TEST_F(XFileTest, ShortReadAtTheEndFailsWithoutAPromptWhileTheDiscIsIn) {
    Write("d/SMALL.DAT", Pattern(100));
    std::vector<uint8_t> buffer(200);
    int16_t ok = 1;
    uint8_t byte = 0xEE;
    int16_t byteOk = 1;
    Run([&] {
        RegisterProbe();
        pc::File* f = XFileOpen("D:\\SMALL.DAT", "rb");
        ok = XFileRead(f, buffer.data(), 200);
        byteOk = XFileReadByte(f, &byte);
        XFileClose(f);
    });
    // 200 bytes asked of a 100-byte file fail, and so does the byte read at the end.
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(byteOk, 0);
    // The failed byte read still stores 0 in its output.
    EXPECT_EQ(byte, 0);
    // With the disc in, a short read is a plain failure and the callback is never asked.
    EXPECT_EQ(rec.callbacks, 0);
}

TEST_F(XFileTest, MissingFileOpensOnceWhenTheDiscIsInAndAsksFirstWhenItIsOut) {
    struct Row {
        const char* what;
        bool registered;
        bool discIn;
        int callbacks;
    };
    const Row rows[] = {
        {"disc in", true, true, 0},
        {"disc out", true, false, 1},
        {"nothing registered", false, false, 0},
    };
    for (const Row& row : rows) {
        rec = Record{};
        SetMedium(row.discIn);
        // The non-null start value shows that the open really wrote nullptr.
        pc::File* f = reinterpret_cast<pc::File*>(1);
        Run([&] {
            // Without a callback there is nothing to ask, even with the disc out.
            row.registered ? RegisterProbe() : XFileSetRetry(nullptr, 'd', "");
            f = XFileOpen("C:\\MISSING.DAT", "rb");
        });
        EXPECT_EQ(f, nullptr) << row.what;
        EXPECT_EQ(rec.callbacks, row.callbacks) << row.what;
    }
}

TEST_F(XFileTest, EveryRetryAnswerTriesTheOpenAgain) {
    // Three answers of 0 retry; the fourth, 1, gives up.
    rec.answers = {0, 0, 0, 1};
    SetMedium(false);
    pc::File* f = reinterpret_cast<pc::File*>(1);
    Run([&] {
        RegisterProbe();
        f = XFileOpen("D:\\MISSING.DAT", "rb");
    });
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(rec.callbacks, 4);
    // Each attempt and each probe met the disc out once: four of each.
    EXPECT_EQ(machine->dos().criticalErrors(), 8u);
}

TEST_F(XFileTest, OpenSucceedsOnceTheDiscIsBack) {
    Write("d/FILM.DAT", Pattern(10));
    rec.answers = {0, 0};
    // The first call leaves the disc out and answers 0, and the retry fails again. The second call
    // puts the disc in, and its 0 retry opens the file.
    rec.onCallback = [&](int n) { SetMedium(n == 2); };
    SetMedium(false);
    pc::File* f = nullptr;
    Run([&] {
        RegisterProbe();
        f = XFileOpen("D:\\FILM.DAT", "rb");
        XFileClose(f);
    });
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(rec.callbacks, 2);
}

// The disc goes out before the second chunk; the callback puts it back
// (at its first or second call). The retry must start over where the
// request began: no data shifted by the 8192 bytes the first attempt got.
TEST_F(XFileTest, DiscOutInTheMiddleOfABlockReadIsReadWholeAgainAfterTheRetry) {
    for (int backAt : {1, 2}) {
        rec = Record{};
        SetMedium(true);
        Write("d/BIG.DAT", Pattern(30000));
        rec.onAccount = [&](int n) {
            // Step 2 runs just before the second chunk, which starts at 8292, and takes the disc
            // out.
            if (n == 2) SetMedium(false);
        };
        // Both answers retry. With backAt 2, the first retry still finds the disc out and asks
        // again.
        rec.answers = {0, 0};
        rec.onCallback = [&](int n) {
            if (n == backAt) SetMedium(true);
        };
        std::vector<uint8_t> buffer(20000);
        int16_t ok = 0;
        int32_t after = -1;
        Run([&] {
            RegisterProbe();
            XFileSetAccountingForTest(AccountTicks, nullptr);
            rec.stream = XFileOpen("D:\\BIG.DAT", "rb");
            XFileSeek(rec.stream, 100, SEEK_SET);
            ok = XFileRead(rec.stream, buffer.data(), 20000);
            after = XFileTell(rec.stream);
            XFileClose(rec.stream);
        });
        std::vector<uint8_t> expected = Pattern(30000);
        expected = std::vector<uint8_t>(expected.begin() + 100, expected.begin() + 20100);
        EXPECT_EQ(ok, 1) << backAt;
        EXPECT_TRUE(buffer == expected) << backAt;
        // After the retry the position is the request's end, 100 + 20000, not 8192 further on.
        EXPECT_EQ(after, 20100) << backAt;
        EXPECT_EQ(rec.callbacks, backAt);
        // The retry's chunks start at the request's start again.
        EXPECT_EQ(rec.events[2], "A@100") << backAt;
    }
}

TEST_F(XFileTest, FailAnswerEndsTheBlockReadWithZero) {
    Write("d/BIG.DAT", Pattern(20000));
    // The disc goes out before the second chunk. The empty answer list makes the first call answer
    // 1, so the read fails after one ask.
    rec.onAccount = [&](int n) {
        if (n == 2) SetMedium(false);
    };
    std::vector<uint8_t> buffer(20000);
    int16_t ok = 1;
    Run([&] {
        RegisterProbe();
        XFileSetAccountingForTest(AccountTicks, nullptr);
        rec.stream = XFileOpen("D:\\BIG.DAT", "rb");
        ok = XFileRead(rec.stream, buffer.data(), 20000);
    });
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(rec.callbacks, 1);
}

TEST_F(XFileTest, SeekTellAndWordReadsRetryWhileCloseNeverDoes) {
    Write("d/DATA.DAT", {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB});
    rec.answers = {0, 0, 0, 0};
    // Every call puts the disc back and answers 0, so each of the first four operations retries
    // once and succeeds.
    rec.onCallback = [&](int) { SetMedium(true); };
    int16_t seek = 0, word = 0, lng = 0, closed = 1;
    int32_t tell = -1;
    uint16_t w = 0;
    uint32_t l = 0;
    Run([&] {
        RegisterProbe();
        pc::File* f = XFileOpen("D:\\DATA.DAT", "rb");
        SetMedium(false);
        word = XFileReadWord(f, &w);
        SetMedium(false);
        lng = XFileReadLong(f, &l);
        SetMedium(false);
        seek = XFileSeek(f, 0, SEEK_END);
        SetMedium(false);
        tell = XFileTell(f);
        SetMedium(false);
        closed = XFileClose(f);
    });
    EXPECT_EQ(word, 1);
    // Bytes 0x34 0x12 read as the little-endian word 0x1234. The long comes from the next four
    // bytes.
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(lng, 1);
    EXPECT_EQ(l, 0x12345678u);
    EXPECT_EQ(seek, 1);
    // The tell met the disc out, asked and read again; the close after it
    // failed (the disc still out) without asking.
    EXPECT_EQ(tell, 7);
    EXPECT_EQ(closed, 0);
    // The word, long, seek and tell each asked once; the close did not ask.
    EXPECT_EQ(rec.callbacks, 4);
    // Even though the close returned 0, the emulated DOS holds no open file afterwards.
    EXPECT_EQ(machine->dos().openFiles(), 0u);
}

TEST_F(XFileTest, FailedTellAndSeekReportFailure) {
    Write("d/DATA.DAT", Pattern(8));
    int32_t tell = 0;
    int16_t seek = 1, badSeek = 1;
    Run([&] {
        RegisterProbe();
        pc::File* f = XFileOpen("D:\\DATA.DAT", "rb");
        // With the disc in, seeking to -1 fails outright without asking.
        badSeek = XFileSeek(f, -1, SEEK_SET);  // disc in: a real failure
        SetMedium(false);
        // With the disc out and no answers left, the tell asks once and gets 1. The seek after it
        // does the same, which makes two calls in all.
        tell = XFileTell(f);
        seek = XFileSeek(f, 0, SEEK_SET);
        XFileClose(f);
    });
    EXPECT_EQ(badSeek, 0);
    EXPECT_LT(tell, 0);
    EXPECT_EQ(seek, 0);
    EXPECT_EQ(rec.callbacks, 2);
}

TEST_F(XFileTest, WritesAreLittleEndianAndNeverAsk) {
    int16_t results[4] = {};
    int16_t cdWrite = 1;
    Run([&] {
        RegisterProbe();
        pc::File* f = XFileOpen("C:\\OUT.DAT", "wb");
        results[0] = XFileWriteByte(f, 0xAB);
        results[1] = XFileWriteWord(f, 0x1234);
        results[2] = XFileWriteLong(f, 0x12345678);
        const uint8_t tail[2] = {1, 2};
        results[3] = XFileWrite(f, tail, 2);
        XFileClose(f);
        pc::File* cd = XFileOpen("D:\\PROBE.DAT", "rb");
        // Writing to a file opened read-only on the CD fails without asking the callback.
        cdWrite = XFileWriteByte(cd, 1);
        XFileClose(cd);
    });
    for (int16_t r : results) EXPECT_EQ(r, 1);
    EXPECT_EQ(HostBytes("c/OUT.DAT"), (std::vector<uint8_t>{0xAB, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 1, 2}));
    EXPECT_EQ(cdWrite, 0);
    EXPECT_EQ(rec.callbacks, 0);
}

TEST_F(XFileTest, ProbePathOfMoreThan77CharactersFailsCheck) {
    // A probe path of exactly XFILE_PROBE_PATH_MAX characters is accepted; one more fails its
    // bounds check.
    const std::string longest(XFILE_PROBE_PATH_MAX, 'A');
    EXPECT_TRUE(xfiletest::RunsToEnd(*machine, [&] { XFileSetRetry(nullptr, 'd', longest.c_str()); }));
    EXPECT_TRUE(FailsCheck(XERR_BOUNDS, [&] { XFileSetRetry(nullptr, 'd', (longest + "A").c_str()); }));
}

TEST_F(XFileTest, BadArgumentsFailTheirChecks) {
    uint8_t buffer[4];
    uint8_t byte = 0;
    struct Row {
        const char* what;
        int16_t code;
        std::function<void()> body;
    };
    const std::vector<Row> rows = {
        {"null path", XERR_POINTER, [] { XFileOpen(nullptr, "rb"); }},
        {"empty path", XERR_STRING, [] { XFileOpen("", "rb"); }},
        {"null mode", XERR_STRING, [] { XFileOpen("C:\\X.DAT", nullptr); }},
        {"null stream: close", XERR_POINTER, [] { XFileClose(nullptr); }},
        {"null stream: seek", XERR_POINTER, [] { XFileSeek(nullptr, 0, SEEK_SET); }},
        {"null stream: tell", XERR_POINTER, [] { XFileTell(nullptr); }},
        {"null stream: read", XERR_POINTER, [&] { XFileRead(nullptr, buffer, 4); }},
        {"null out: read byte", XERR_POINTER, [&] { XFileReadByte(XFileOpen("D:\\PROBE.DAT", "rb"), nullptr); }},
        {"null stream: read byte", XERR_POINTER, [&] { XFileReadByte(nullptr, &byte); }},
        {"zero length read", XERR_BOUNDS, [&] { XFileRead(XFileOpen("D:\\PROBE.DAT", "rb"), buffer, 0); }},
        {"negative length write", XERR_BOUNDS, [&] { XFileWrite(XFileOpen("C:\\W.DAT", "wb"), buffer, -1); }},
        {"null buffer", XERR_POINTER, [] { int32_t at = 0; XFileBufGetWord(nullptr, &at); }},
        {"negative buffer copy", XERR_BOUNDS, [&] { int32_t at = 0; XFileBufGet(buffer, buffer, &at, -1); }},
    };
    for (const Row& row : rows) EXPECT_TRUE(FailsCheck(row.code, row.body)) << row.what;
}

class XFileBuffer : public ProgramStateTest {};

TEST_F(XFileBuffer, HelpersTakeAndPutLittleEndianValuesAtARunningOffset) {
    const uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB, 'x', 'y'};
    int32_t at = 0;
    EXPECT_EQ(XFileBufGetWord(bytes, &at), 0x1234);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(XFileBufGetLong(bytes, &at), 0x12345678u);
    EXPECT_EQ(at, 6);
    EXPECT_EQ(XFileBufGetByte(bytes, &at), 0xAB);
    char two[2];
    // XBufGet returns the number of bytes copied and moves the offset past them.
    EXPECT_EQ(XFileBufGet(bytes, two, &at, 2), 2);
    EXPECT_EQ(std::string(two, 2), "xy");
    EXPECT_EQ(at, 9);

    uint8_t out[9] = {};
    at = 0;
    XFileBufPutWord(out, &at, 0x1234);
    XFileBufPutLong(out, &at, 0x12345678);
    XFileBufPutByte(out, &at, 0xAB);
    EXPECT_EQ(XFileBufPut(out, "xy", &at, 2), 2);
    EXPECT_EQ(at, 9);
    // Putting the same values back produces the original nine bytes, so put and get are inverses.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 9), std::vector<uint8_t>(bytes, bytes + 9));
}

// What one bounded get and one bounded put of the same place did.
struct Bounded {
    // Results and final offsets of the get and the put are kept apart, so each can be compared
    // with the row's expectations.
    int32_t getResult, putResult;
    int32_t getAt, putAt;
    uint32_t got;
    std::vector<uint8_t> store;  // the put's 8-byte buffer afterwards
};

template <typename T>
Bounded TryValue(int16_t (*get)(const void*, int32_t, int32_t*, T*), int16_t (*put)(void*, int32_t, int32_t*, T),
                 const uint8_t* bytes, int32_t size, int32_t offset) {
    Bounded b{0, 0, offset, offset, 0, std::vector<uint8_t>(8, 0)};
    // The preset shows whether a failed get writes its output: a failed get ends with 0, while
    // 0xEE bytes would mean the output was left alone.
    T value = static_cast<T>(0xEEEEEEEE);
    b.getResult = get(bytes, size, &b.getAt, &value);
    b.got = value;
    // The put writes into a zeroed 8-byte store bounded by the same size, so a refused put leaves
    // all zeros.
    b.putResult = put(b.store.data(), size, &b.putAt, static_cast<T>(0x99999999));
    return b;
}

Bounded TryCopy(const uint8_t* bytes, int32_t size, int32_t offset) {
    Bounded b{0, 0, offset, offset, 0, std::vector<uint8_t>(8, 0)};
    // The copy's destination starts as 0xEE, so a refused copy is seen to leave it alone.
    uint8_t copy[3] = {0xEE, 0xEE, 0xEE};
    b.getResult = XFileBufGetBounded(bytes, size, copy, &b.getAt, 3);
    b.got = copy[0];
    b.putResult = XFileBufPutBounded(b.store.data(), size, "\x99\x99\x99", &b.putAt, 3);
    return b;
}

TEST_F(XFileBuffer, BoundedHelpersFailSoftlyOutsideTheBuffer) {
    struct Row {
        int32_t size;
        int32_t offset;
        int width;  // 1, 2, 4 or a copy of 3
        bool fits;
    };
    // A value fits when offset + width does not exceed size. For example, 5 + 4 = 9 fails in 8
    // while 5 + 3 = 8 fits. Offsets near INT32_MAX, where offset + width would pass the int32_t
    // range, must also fail.
    const Row rows[] = {
        {8, 0, 4, true},           {8, 4, 4, true},     {8, 5, 4, false},   {8, 6, 2, true},
        {8, 7, 2, false},          {8, 7, 1, true},     {8, 8, 1, false},   {8, -1, 1, false},
        {0, 0, 1, false},          {8, 5, 3, true},     {8, 6, 3, false},   {8, INT32_MAX, 4, false},
        {8, INT32_MAX - 1, 3, false},
    };
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Row& row : rows) {
        const Bounded b =
            row.width == 1   ? TryValue<uint8_t>(XFileBufGetByteBounded, XFileBufPutByteBounded, bytes, row.size,
                                                 row.offset)
            : row.width == 2 ? TryValue<uint16_t>(XFileBufGetWordBounded, XFileBufPutWordBounded, bytes, row.size,
                                                  row.offset)
            : row.width == 4 ? TryValue<uint32_t>(XFileBufGetLongBounded, XFileBufPutLongBounded, bytes, row.size,
                                                  row.offset)
                             : TryCopy(bytes, row.size, row.offset);
        const std::string where = std::to_string(row.offset) + "+" + std::to_string(row.width) + " in " +
                                  std::to_string(row.size);
        // The value helpers return 1 on success; a copy returns its byte count, 3.
        const int32_t taken = row.width == 3 ? 3 : 1;
        EXPECT_EQ(b.getResult, row.fits ? taken : 0) << where;
        EXPECT_EQ(b.putResult, row.fits ? taken : 0) << where;
        // The offset advances by the width only when the access fits; otherwise it stays where it
        // was.
        EXPECT_EQ(b.getAt, row.fits ? row.offset + row.width : row.offset) << where;
        EXPECT_EQ(b.putAt, b.getAt) << where;
        if (row.fits) {
            EXPECT_EQ(b.got & 0xFF, bytes[row.offset]) << where;
            // Every width puts 0x99 in its first byte, so the store at the offset shows the put
            // happened.
            EXPECT_EQ(b.store[size_t(row.offset)], 0x99) << where;
        } else {
            // A failed get gives 0 (a copy leaves its destination alone).
            EXPECT_EQ(b.got, row.width == 3 ? 0xEEu : 0u) << where;
            EXPECT_EQ(b.store, std::vector<uint8_t>(8, 0)) << where;
        }
    }
}

TEST_F(XFileBuffer, SwapsReverseTheBytes) {
    EXPECT_EQ(XFileSwap16(0x1234), 0x3412);
    // XFileSwap16 returns int16_t, so 0xFF80 is compared as a negative value.
    EXPECT_EQ(XFileSwap16(0x80FF), static_cast<int16_t>(0xFF80));  // a signed result
    EXPECT_EQ(XFileSwap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(XFileSwap32(0xFF000001u), 0x010000FFu);
}

}  // namespace
