// Sound start-up, the timer callback (engine service and palette blink), the
// engine's sound-data callbacks in each mode.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/front/startenv.h"
#include "game/render/viddrv.h"
#include "game/sound/gamesnd.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xsndobj.h"
#include "pc/vga.h"
#include "tests/sound/sound_fixture.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_sound.h"

namespace {

using namespace soundtest;

// Counts how often the timer callback reaches the service routine; the tests reset it before they
// count.
int serviceCalls = 0;
void CountService() { ++serviceCalls; }

// Drives SoundTimerCallback by hand, with CountService in the engine record's service slot, so the
// byte clock, the music clock and the service calls can be checked without a running engine.
class TimerCallbackTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        serviceCalls = 0;
        // The callback reaches the routine through this slot. The table's rows put 0 here to show
        // that with no routine nothing is drained and neither clock moves.
        KxRecord.slot[pc::KX_SLOT_SERVICE] = reinterpret_cast<intptr_t>(&CountService);
        KxRecord.slot[pc::KX_SLOT_PERIOD] = kServicePeriod;
    }
    // One timer interrupt as the timer module makes it: the byte clock grows
    // by bytes per tick, then the callback runs.
    void Interrupt() {
        // The byte clock must grow before the callback runs, since the callback turns whole
        // multiples of bytes per tick found there into music-clock time.
        XTimerByteClock() += XStreamBytesPerTick();
        pc::Regs regs;
        SoundTimerCallback(regs);
    }
    // The blink owns DAC entries 248, 249 and 250: nine bytes, three RGB triples, read straight
    // from the emulated VGA.
    std::array<uint8_t, 9> Blink() const {
        std::array<uint8_t, 9> rgb{};
        std::memcpy(rgb.data(), machine_->vga().dac() + 248 * 3, 9);
        return rgb;
    }
};

// Each row sets both clocks and runs one callback. In these rows every whole tick of bytes is
// drained from the byte clock and adds 4030 to the music clock. When the music clock reaches 8060,
// one service call is made and 8060 is taken off, at most once per callback. For example, five
// ticks at once give 5 × 4030 = 20150, one call, and 12090 left.
TEST_F(TimerCallbackTest, ClocksAndServiceCallsAsATable) {
    struct Row {
        const char* what;
        int32_t byteClock, bytesPerTick;
        uint32_t musicClock;
        bool service;
        int calls;
        int32_t byteClockAfter;
        uint32_t musicClockAfter;
    };
    // Other cases: 12000 bytes leave the 3808 past one tick. A negative byte clock, or bytes per
    // tick of 0 or below, adds no time, yet a clock already at 8060 or more still calls (8100
    // leaves 40). 0xFFFFFFFF plus 4030 wraps to 4029, which is below 8060, so no call.
    const Row rows[] = {
        {"one tick", 8192, 8192, 0, true, 0, 0, 4030},
        {"the second tick calls", 8192, 8192, 4030, true, 1, 0, 0},
        {"a remainder stays", 12000, 8192, 0, true, 0, 3808, 4030},
        {"five ticks at once: one call", 5 * 8192, 8192, 0, true, 1, 0, 5 * 4030 - 8060},
        {"no whole tick", 100, 8192, 4030, true, 0, 100, 4030},
        {"no whole tick, but clock owed", 100, 8192, 8060, true, 1, 100, 0},
        {"negative byte clock", -8192, 8192, 0, true, 0, -8192, 0},
        {"no bytes per tick", 8192, 0, 4030, true, 0, 8192, 4030},
        {"negative bytes per tick", 8192, -4, 8100, true, 1, 8192, 40},
        {"no service routine: nothing drained", 3 * 8192, 8192, 4030, false, 0, 3 * 8192, 4030},
        {"music clock wraps", 8192, 8192, 0xFFFFFFFFu, true, 0, 0, 4029},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        serviceCalls = 0;
        KxRecord.slot[pc::KX_SLOT_SERVICE] = r.service ? reinterpret_cast<intptr_t>(&CountService) : 0;
        XTimerByteClock() = r.byteClock;
        XStreamBytesPerTick() = r.bytesPerTick;
        MusicClock = r.musicClock;
        pc::Regs regs;
        SoundTimerCallback(regs);
        EXPECT_EQ(serviceCalls, r.calls);
        EXPECT_EQ(XTimerByteClock(), r.byteClockAfter);
        EXPECT_EQ(MusicClock, r.musicClockAfter);
    }
}

// Ten ticks are already waiting at the first interrupt. The callback is expected to pay the owed
// service calls over later interrupts, one call per interrupt.
TEST_F(TimerCallbackTest, LateTicksAreCaughtUpOneCallAnInterrupt) {
    XStreamBytesPerTick() = 8192;
    XTimerByteClock() = 10 * 8192;  // a disc read's bytes: ten ticks late
    std::vector<int> perInterrupt;
    for (int i = 0; i < 30; ++i) {
        int before = serviceCalls;
        Interrupt();
        perInterrupt.push_back(serviceCalls - before);
    }
    // 40 ticks in all make 20 calls: one on each of the first 10 interrupts,
    // then one every second interrupt.
    EXPECT_EQ(serviceCalls, 20);
    // 40 ticks × 4030 = 161200 = 20 × 8060, so nothing is left on the music clock.
    EXPECT_EQ(MusicClock, 0u);
    // The trace behind this: the first interrupt drains eleven ticks, 44330, and calls once. Each
    // later interrupt adds 4030 and pays 8060, so the clock falls by 4030 per interrupt and
    // reaches 0 after the tenth. From then on two interrupts make one call.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(perInterrupt[i], i < 10 ? 1 : i % 2) << i;
}

// The rows expect a step every 19 ticks with the flight palette up and the option on, every 37 in
// both loading rows, and none otherwise. Each step writes the next of the five sets to entries
// 248..250, starting from set 1.
TEST_F(TimerCallbackTest, TheBlinkStepsThroughItsSets) {
    KxRecord.slot[pc::KX_SLOT_SERVICE] = 0;
    const uint8_t sets[5][9] = {{0, 63, 0, 63, 32, 31, 26, 57, 63},
                                {0, 48, 0, 63, 26, 21, 17, 50, 63},
                                {0, 34, 0, 63, 20, 14, 8, 41, 63},
                                {0, 20, 0, 63, 26, 21, 17, 50, 63},
                                {0, 6, 0, 63, 32, 31, 26, 57, 63}};
    struct Row {
        const char* what;
        uint8_t paletteUp, option, loading;
        int period;  // 0: no blink
    };
    const Row rows[] = {{"flight palette up", 1, 1, 0, 19},
                        {"loading", 0, 0, 1, 37},
                        {"loading with the palette up", 1, 1, 1, 37},
                        {"option off", 1, 0, 0, 0},
                        {"palette not up", 0, 1, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from the reset sound state, and its first step is expected on tick 0.
        ResetGameSoundState();
        FlightPaletteUp = r.paletteUp;
        PaletteCyclingOption = r.option;
        FlightLoading = r.loading;
        const uint64_t writesBefore = machine_->vga().counters.dacWrites;
        std::vector<int> steps;
        std::vector<std::array<uint8_t, 9>> shown;
        std::array<uint8_t, 9> last = Blink();
        for (int tick = 0; tick < 200; ++tick) {
            Interrupt();
            // Each step writes nine DAC bytes. So a write count beyond nine for each step seen so
            // far marks a new step at this tick.
            if (machine_->vga().counters.dacWrites != writesBefore + 9 * steps.size()) {
                steps.push_back(tick);
                shown.push_back(last = Blink());
            }
        }
        if (r.period == 0) {
            EXPECT_TRUE(steps.empty());
            continue;
        }
        // Six steps show sets 1, 2, 3, 4, 0, 1, so the check also covers the wrap from set 4 back
        // to set 0.
        ASSERT_GE(steps.size(), 6u);
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i], int(i) * r.period) << "step " << i;
            EXPECT_EQ(0, std::memcmp(shown[i].data(), sets[(i + 1) % 5], 9)) << "step " << i << " shows set " << (i + 1) % 5;
        }
    }
    // The countdown runs while nothing blinks: switching the palette on
    // mid-way steps at the next 19th tick, not at once.
    ResetGameSoundState();
    FlightPaletteUp = 0;
    FlightLoading = 0;
    PaletteCyclingOption = 1;
    const uint64_t writesBefore = machine_->vga().counters.dacWrites;
    for (int tick = 0; tick < 10; ++tick) Interrupt();
    FlightPaletteUp = 1;
    int first = -1;
    // The search stops at the first DAC write. The palette comes up at tick 10, so a write at tick
    // 10 would be a step at once rather than at the running countdown's tick 19.
    for (int tick = 10; tick < 40 && first < 0; ++tick) {
        Interrupt();
        if (machine_->vga().counters.dacWrites != writesBefore) first = tick;
    }
    EXPECT_EQ(first, 19);
}

// The timer runs fast (a tick every 84 microseconds) so that ticks fall due
// inside every upload; the blink must wait for the upload's end.
TEST_F(TimerCallbackTest, AnUploadThatCrossesTicksStaysIntact) {
    // With no service routine each interrupt only runs the blink, and the two palette flags switch
    // the 19-tick blink on.
    KxRecord.slot[pc::KX_SLOT_SERVICE] = 0;
    FlightPaletteUp = 1;
    PaletteCyclingOption = 1;
    machine_->run([&] {
        XTimerInstall(SoundTimerCallback);
        // Programs PIT channel 0 (command 0x36: low byte then high byte, square-wave mode) with
        // divisor 100 from its 1.193182 MHz input.
        pc::outp(0x43, 0x36);
        pc::outp(0x40, 100);
        pc::outp(0x40, 0);
        uint8_t colours[768];
        for (int round = 0; round < 12; ++round) {
            // The pattern changes every round, so a stale or half-written upload from the round
            // before would not match.
            for (int i = 0; i < 768; ++i) colours[i] = static_cast<uint8_t>((i * 7 + round * 13) % 64);
            XVideoSetDac(0, 0, 256, colours);
            const uint8_t* dac = machine_->vga().dac();
            // Entries 248..250 are left out because the blink writes them. Only the 248 entries
            // below and the five above must hold the upload.
            EXPECT_EQ(0, std::memcmp(dac, colours, 248 * 3)) << "round " << round;
            EXPECT_EQ(0, std::memcmp(dac + 251 * 3, colours + 251 * 3, 5 * 3)) << "round " << round;
        }
        XTimerRemove();
        return 0;
    });
    // Twelve uploads of 768 bytes plus one nine-byte blink set fall short of this count, so
    // passing it needs blink writes between uploads.
    EXPECT_GT(machine_->vga().counters.dacWrites, 12u * 768 + 9) << "the blink ran meanwhile";
}

// ------------------------------------------------------------------ start-up

class StartupTest : public SoundTest {
protected:
    // C:\QENDEMO holds the bundle and its configuration, while \GAME, the current directory, holds
    // only a bundle. Rows move or drop these files to steer what StartSoundSystem finds.
    void SetUp() override {
        SoundTest::SetUp();
        InstallDrive = 'c';
        std::strcpy(InstallDirectory, "QENDEMO");
        Put("QENDEMO\\KALIX.EXE", BundleBytes(Bundle()));
        Put("QENDEMO\\KALIX.INI", pc::kxIniEncode(Ini()));
        Put("GAME\\KALIX.EXE", BundleBytes(Bundle()));
        pc::chdir("\\GAME");
    }
};

// Exit 7 means the run returned; failing rows end the program with exit 0 and print their message.
// The rows show the following. The configuration is read from the install directory, or from the
// current directory when the install one is missing or its path too long. The bundle comes from
// the current directory: removing GAME's gives code 5 though QENDEMO's remains. SecondSoundDriver
// is 1 only when the configuration names a second driver.
TEST_F(StartupTest, BothAttemptsAndTheirFailures) {
    struct Row {
        const char* what;
        std::function<void(StartupTest&)> setUp;
        int exit;  // 7: returned
        const char* out;
        uint16_t second;
    };
    auto engineRefuses = [](StartupTest&) { pc::Machine::current().kalix().faults.refuseInitialize = true; };
    const Row rows[] = {
        {"the install directory's configuration", [](StartupTest&) {}, 7, "", 1},
        {"one driver", [](StartupTest& t) {
             pc::KxIni ini = Ini();
             ini.second = "";
             t.Put("QENDEMO\\KALIX.INI", pc::kxIniEncode(ini));
         }, 7, "", 0},
        {"the current directory's configuration", [](StartupTest& t) {
             std::filesystem::remove(t.disk_.path / "QENDEMO" / "KALIX.INI");
             t.Put("GAME\\KALIX.INI", pc::kxIniEncode(Ini()));
         }, 7, "", 1},
        {"an install path too long for the buffer", [](StartupTest& t) {
             std::strcpy(InstallDirectory, "QENDEMO\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH");
             t.Put("GAME\\KALIX.INI", pc::kxIniEncode(Ini()));
         }, 7, "", 1},
        {"no configuration", [](StartupTest& t) { std::filesystem::remove(t.disk_.path / "QENDEMO" / "KALIX.INI"); },
         0, "Kalix error code: 1\n", 0},
        {"no bundle", [](StartupTest& t) { std::filesystem::remove(t.disk_.path / "GAME" / "KALIX.EXE"); }, 0,
         "Kalix error code: 5\n", 0},
        {"the engine refuses", engineRefuses, 0,
         "Error in Sound Config! Run install program to set up \nyour sound card for Vornax CD.\n", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from an empty disk and a fresh SetUp, so files one row removes or writes
        // don't carry into the next.
        std::filesystem::remove_all(disk_.path);
        std::filesystem::create_directories(disk_.path);
        SetUp();
        r.setUp(*this);
        // A failing start ends the program inside StartSoundSystem, so only rows that return reach
        // the inner expectation.
        EXPECT_EQ(RunToEnd([] { EXPECT_EQ(StartSoundSystem(), 1); }), r.exit);
        EXPECT_EQ(machine_->stdoutText(), r.out);
        EXPECT_EQ(SecondSoundDriver, r.second);
        if (r.exit != 7) continue;
        EXPECT_TRUE(machine_->kalix().initialized());
        EXPECT_EQ(KxRecord.slot[pc::KX_SLOT_SOUND_DATA], reinterpret_cast<intptr_t>(&GetSoundData));
        EXPECT_EQ(KxRecord.slot[pc::KX_SLOT_SOUND_SIZE], reinterpret_cast<intptr_t>(&GetSoundDataSize));
        // 8060 is the music-clock amount the timer callback pays per service call, two ticks of
        // 4030 as in the clock table.
        EXPECT_EQ(KxRecord.slot[pc::KX_SLOT_PERIOD], 8060);
        EXPECT_EQ(KxRecord.slot[12], 1);
        EXPECT_EQ(KxRecord.slot[13], 4);
        EXPECT_NE(KxRecord.slot[pc::KX_SLOT_SERVICE], 0);
        EXPECT_EQ(ShutdownSoundSystem(), 0);
        EXPECT_FALSE(machine_->kalix().initialized());
        // A second shut-down finds no engine and answers -1.
        EXPECT_EQ(ShutdownSoundSystem(), -1) << "no engine after the shut-down";
    }
}

TEST_F(StartupTest, TheDemoDataStartsTheEngineServicedFromTheTimer) {
    tools::DemoTree tree = tools::DemoTreeCreate(disk_.path / "demo");
    tools::DemoWriteSound(tree);
    // A fresh machine with the demo tree mounted as drive C, so the engine starts on the files
    // written by the demo's sound writer.
    machine_.reset();
    machine_ = std::make_unique<pc::Machine>(QuietMachine());
    machine_->dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
    machine_->run([&] {
        pc::chdir("\\QENDEMO");
        StartSoundSystem();
        EnterFrontSoundMode();
        XTimerInstall(SoundTimerCallback);
        const int64_t start = pc::nowNanos();
        while (pc::nowNanos() - start < 2'000'000'000) pc::idle();
        XTimerRemove();
        return 0;
    });
    EXPECT_EQ(SecondSoundDriver, 1);
    EXPECT_NEAR(double(machine_->kalix().serviceCalls()), 250.0, 3.0) << "about 125 service calls a second";
}

// ------------------------------------------------------------------ sound data

class SoundDataTest : public SoundTest {
protected:
    // Both the sound slots and the sound objects' data are XMem handles, so the memory manager
    // must be up for these tests.
    void SetUp() override {
        SoundTest::SetUp();
        ASSERT_EQ(XMemStartup(&pools_, 20480, 20480, 0x40000, 1), 1);
        ASSERT_EQ(XMemInit(&pools_), 1);
    }
    void TearDown() override {
        // The global slots are zeroed before XMem shuts down, so no handle into this test's pools
        // stays behind in them.
        for (XHandle& h : SoundSlots) h = 0;
        XMemShutdown();
        XMemRelease(&pools_);
        SoundTest::TearDown();
    }
    // Each byte counts up from `first`, so the first byte at an answered address tells which
    // handle it came from.
    XHandle Bytes(int32_t n, uint8_t first) {
        std::vector<uint8_t> b(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) b[size_t(i)] = static_cast<uint8_t>(first + i);
        return XMemHdlAllocCopy(b.data(), n, XMEM_TYPE_ANY);
    }
    XMemPools pools_{};
};

// The rows expect the following. Flight mode answers slot numbers below 128 from SoundSlots, gives
// nothing for negative numbers or 128..499, and answers store entries from 500 on. Front mode
// answers only a live sound object's address, with its handle's size (96) rather than the 500 set
// in dataSize. Silent mode answers nothing.
TEST_F(SoundDataTest, EachModeAnswersForItsOwnSounds) {
    SoundSlots[5] = Bytes(304, 9);
    XSoundObject* object = XSndObjCreate(0);
    ASSERT_NE(object, nullptr);
    object->data = Bytes(96, 40);
    object->dataSize = 500;  // more than the handle holds
    XSndObjSetOwnsData(object);
    XSoundObject* empty = XSndObjCreate(0);
    const intptr_t objectId = reinterpret_cast<intptr_t>(object);
    const intptr_t gone = objectId + 4096;
    struct Row {
        uint16_t mode;
        intptr_t sound;
        int first;  // the first data byte, -1 for no data
        intptr_t size;
    };
    const Row rows[] = {
        {SOUND_MODE_FLIGHT, 5, 9, 304},
        {SOUND_MODE_FLIGHT, 6, -1, 0},    // an empty slot
        {SOUND_MODE_FLIGHT, 127, -1, 0},
        {SOUND_MODE_FLIGHT, 128, -1, 0},  // 128..499: no slot
        {SOUND_MODE_FLIGHT, 499, -1, 0},
        {SOUND_MODE_FLIGHT, -1, -1, 0},
        {SOUND_MODE_FLIGHT, 500, -1, 0},  // store entry 0: none stored
        {SOUND_MODE_FRONT, objectId, 40, 96},
        {SOUND_MODE_FRONT, gone, -1, 0},  // not a live sound object
        {SOUND_MODE_FRONT, 5, -1, 0},
        {SOUND_MODE_SILENT, 5, -1, 0},
        {SOUND_MODE_SILENT, objectId, -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " sound " << r.sound);
        SoundMode = r.mode;
        // Each answer, found or not, must leave XMemLockCount as it was.
        const int16_t locks = XMemLockCount;
        intptr_t address = GetSoundData(r.sound);
        EXPECT_EQ(XMemLockCount, locks) << "no lock left behind";
        if (r.first < 0) {
            EXPECT_EQ(address, 0);
        } else {
            ASSERT_NE(address, 0);
            EXPECT_EQ(*reinterpret_cast<const uint8_t*>(address), r.first);
        }
        EXPECT_EQ(GetSoundDataSize(r.sound), r.size);
    }
    SoundMode = SOUND_MODE_FRONT;
    EXPECT_EQ(GetSoundDataSize(reinterpret_cast<intptr_t>(empty)), 0);
    XSndObjFree(object);
    XSndObjFree(empty);
    EXPECT_EQ(GetSoundData(objectId), 0) << "a freed object is not live";
    XMemHdlFree(SoundSlots[5]);
    // A zero handle fails the library's check.
    EXPECT_EQ(RunToEnd([] { GetResourceSoundData(0); }), 0);
    EXPECT_EQ(XLibLastFailure().code, XERR_HANDLE);
    EXPECT_STREQ(XLibLastFailure().module, "GAMESND");
}

}  // namespace
