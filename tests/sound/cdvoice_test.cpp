// The CD voice player on the demo's install with voice lines written by
// mkdemo's writer: the file names the parameters give, the first read and
// the per-frame refills of the voice object, and the silent failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/front/career.h"
#include "game/front/screens.h"
#include "game/sim/goals.h"
#include "game/sound/cdvoice.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xsndobj.h"
#include "tests/front/library_fixture.h"
#include "tests/sound/frontengine.h"
#include "tools/lib/demo_cdvoice.h"

namespace {

using frontsoundtest::Engine;

// Tests the CD voice player against VOC files written into the fixture's CD tree by the demo
// tool's writer. Every game call runs inside Runs, and setup starts the program, installs the
// logging sound engine and starts the streamer on source 'D'. OpenCdVoice must come first, since
// it creates the voice object whose data handle is the buffer. PlayCdVoiceLine stops the previous
// line and fills the first read, and RefillCdVoice, the object's update, appends later reads frame
// by frame. CdVoiceViewForTest exposes the object, the read offset and whether more bytes are due,
// and the engine log records starts and stops.
struct NameRow {
    int16_t battle;
    int16_t mission;
    char speaker;
    char kind;
    int16_t line;
    // The mission name and the goal states feed the file name too: a different mission or goal
    // state can change the kind letter or the line number.
    const char* missionName;
    uint8_t primary;
    uint8_t secondary;
    const char* name;
    bool complaint;  // "error with filename" on standard error
};

class CdVoiceTest : public fronttest::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        poolBlockBytes = 0x400000;
        Start();
        Engine::Install();
        ASSERT_TRUE(Runs([&] {
            XSndObjSetDriver(SoundObjectDriver);
            XStreamSetSource(0, 'D');
            ASSERT_EQ(XStreamInit(kSmallRingBytes, kSmallReadAheadBytes), 1);
        }));
    }

    void TearDown() override {
        // Cleanup needs a running program, so it runs only if Start ran and the program has not
        // ended.
        if (started && !ended) {
            EXPECT_TRUE(Runs([&] {
                CloseCdVoice();
                XStreamShutdown();
                XSndObjFreeChain(XSndObjGetList());
                XSndObjSetDriver(nullptr);
            }));
        }
        LibraryFixture::TearDown();
    }

    // A line of that many bytes as D:\QENDEMO\VOICE\2M3\<name>.
    void Line(const std::string& name, uint32_t bytes) {
        // The content is CdVoiceLineVoc(7, bytes), the same call FileBytes makes, so the bytes
        // held by the object can be compared with it.
        const std::filesystem::path path = tree.cd / "VOICE" / "2M3" / name;
        std::filesystem::create_directories(path.parent_path());
        tools::DemoWrite(tree, path, tools::CdVoiceLineVoc(7, bytes), "a test line");
    }

    static void Select(char kind, int16_t line) {
        CdVoice = CdVoiceParameters{2, 3, 'o', static_cast<uint8_t>(kind), line};
    }

    XSoundObject* Object() { return CdVoiceViewForTest().object; }
    // The bytes the object holds.
    std::vector<uint8_t> Held() {
        std::vector<uint8_t> out;
        EXPECT_TRUE(Runs([&] {
            XSoundObject* o = Object();
            // Locks the data handle to copy the first dataSize bytes, then unlocks it.
            const auto* p = static_cast<const uint8_t*>(XMemHdlLock(o->data));
            out.assign(p, p + o->dataSize);
            XMemHdlUnlock(o->data);
        }));
        return out;
    }
    std::vector<uint8_t> FileBytes(const std::string& name) {
        // Rebuilds the expected content from the file's size rather than reading the file back.
        return tools::CdVoiceLineVoc(7, static_cast<uint32_t>(std::filesystem::file_size(tree.cd / "VOICE" / "2M3" / name)));
    }
    // The number of StartSound calls the engine has logged so far.
    size_t Starts() { return Engine::Of("StartSound").size(); }
};

TEST_F(CdVoiceTest, FileNamesByParameters) {
    const NameRow rows[] = {
        {2, 3, 'o', 'b', 4, "convoy", 0, 0, "\\qendemo\\voice\\2m3\\2m3ob4.voc", false},
        {-2, 3, 'o', 'b', 4, "convoy", 0, 0, "\\qendemo\\voice\\im3\\im3ob4.voc", false},
        {-7, 1, 'p', 'd', 2, "convoy", 0, 0, "\\qendemo\\voice\\mm1\\mm1pd2.voc", false},
        {-9, 3, 'o', 'b', 4, "convoy", 0, 0, "\\qendemo\\voice\\fm3\\fm3ob4.voc", true},
        {2, 5, 'i', 0, 3, "convoy", 0, 0, "\\qendemo\\voice\\2m5\\2m5i3.voc", false},
        {2, 5, 'i', 0, 3, "outlaw", 0, 0, "\\qendemo\\voice\\2m5\\2m5i2.voc", false},
        {1, 1, 'o', 'h', 1, "convoy", 0, 1, "\\qendemo\\voice\\1m1\\1m1od2.voc", false},
        {1, 1, 'o', 'h', 2, "convoy", 0, 1, "\\qendemo\\voice\\1m1\\1m1oh1.voc", false},
        {1, 1, 'o', 'h', 3, "convoy", 0, 1, "\\qendemo\\voice\\1m1\\1m1oh3.voc", false},
        // Only with the primary goals open and the secondary ones done.
        {1, 1, 'o', 'h', 1, "convoy", 1, 1, "\\qendemo\\voice\\1m1\\1m1oh1.voc", false},
        {1, 1, 'o', 'h', 1, "convoy", 0, 2, "\\qendemo\\voice\\1m1\\1m1oh1.voc", false},
        {1, 2, 'o', 'h', 1, "convoy", 0, 1, "\\qendemo\\voice\\1m2\\1m2oh1.voc", false},
    };
    for (const NameRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::string name;
        // Standard error is captured for each row separately, so a complaint is tied to its own
        // row.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Runs([&] {
            ASSERT_TRUE(SetMissionName(row.missionName));
            GoalLevelStates = {row.primary, row.secondary, 0};
            CdVoice = CdVoiceParameters{row.battle, row.mission, static_cast<uint8_t>(row.speaker),
                                        static_cast<uint8_t>(row.kind), row.line};
            char buffer[80];
            ASSERT_TRUE(CdVoiceFileName(buffer, sizeof buffer));
            name = buffer;
        }));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(err.find("error with filename\n") != std::string::npos, row.complaint) << err;
    }
    // A 10-byte buffer cannot hold the full path, so the name call fails.
    ASSERT_TRUE(Runs([&] {
        char small[10];
        Select('b', 4);
        EXPECT_FALSE(CdVoiceFileName(small, sizeof small));
    }));
}

TEST_F(CdVoiceTest, ShortLinePlaysFromTheFirstRead) {
    // 40,001 bytes fit in the first read. The object then holds the whole file and has no more
    // reads due, and a refill only leaves the offset at the file's end.
    Line("2M3OB4.VOC", 40'001);
    ASSERT_TRUE(Runs([&] {
        OpenCdVoice();
        XSoundObject* o = Object();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->kind, XSNDOBJ_KIND_VOICE);
        EXPECT_EQ(o->type, XSNDOBJ_TYPE_VOIC);
        // The buffer is allocated at its full size up front, and dataSize tracks how much of it
        // holds file bytes.
        EXPECT_EQ(XMemHdlSize(o->data), kCdVoiceBufferBytes);
        EXPECT_EQ(XSndObjGetUpdate(o), RefillCdVoice);
        Select('b', 4);
        PlayCdVoiceLine();
        EXPECT_EQ(o->dataSize, 40'001u);
        EXPECT_FALSE(CdVoiceViewForTest().more);
        RefillCdVoice(o, 1);
        EXPECT_EQ(CdVoiceViewForTest().offset, 40'001);
    }));
    EXPECT_EQ(Held(), FileBytes("2M3OB4.VOC"));
    EXPECT_EQ(Starts(), 1u);
    const intptr_t sound = reinterpret_cast<intptr_t>(Object());
    EXPECT_EQ((Engine::params[{sound, pc::KX_PARAM_PRIORITY}]), kCdVoicePriority);
}

TEST_F(CdVoiceTest, ExactlyTheFirstReadTakesOneMoreReadThatEndsIt) {
    // A file exactly kCdVoiceFirstRead long looks like a longer one after the first read, so more
    // stays set. The refills then clear it without adding any bytes.
    Line("2M3OB4.VOC", kCdVoiceFirstRead);
    ASSERT_TRUE(Runs([&] {
        OpenCdVoice();
        Select('b', 4);
        PlayCdVoiceLine();
        EXPECT_TRUE(CdVoiceViewForTest().more);
        EXPECT_EQ(Object()->dataSize, kCdVoiceFirstRead);
        for (int frame = 1; frame < 200 && CdVoiceViewForTest().more; ++frame) {
            XTimerWaitFrame();
            RefillCdVoice(Object(), frame);
        }
        EXPECT_FALSE(CdVoiceViewForTest().more);
        EXPECT_EQ(Object()->dataSize, kCdVoiceFirstRead);
    }));
}

TEST_F(CdVoiceTest, LongLineGrowsByTheRefillWhileBufferedAndEndsOnAShortCount) {
    // With ten full refills plus 1000 bytes, every growth step is either 0, a full refill, or the
    // final 1000.
    const uint32_t size = kCdVoiceFirstRead + 10 * kCdVoiceRefillBytes + 1000;
    Line("2M3OB4.VOC", size);
    std::vector<uint32_t> sizes;
    ASSERT_TRUE(Runs([&] {
        OpenCdVoice();
        Select('b', 4);
        PlayCdVoiceLine();
        sizes.push_back(Object()->dataSize);
        for (int frame = 1; frame < 400 && CdVoiceViewForTest().more; ++frame) {
            XTimerWaitFrame();
            RefillCdVoice(Object(), frame);
            sizes.push_back(Object()->dataSize);
        }
    }));
    for (size_t i = 1; i < sizes.size(); ++i) {
        const uint32_t step = sizes[i] - sizes[i - 1];
        // Nothing while the bytes are not buffered yet, else one refill or the short rest.
        EXPECT_TRUE(step == 0 || step == kCdVoiceRefillBytes || (i + 1 == sizes.size() && step == 1000)) << i << ": " << step;
    }
    EXPECT_EQ(sizes.back(), size);
    EXPECT_EQ(Held(), FileBytes("2M3OB4.VOC"));
}

TEST_F(CdVoiceTest, NotBufferedYetChangesNothing) {
    Line("2M3OB4.VOC", kCdVoiceFirstRead + 50'000);
    ASSERT_TRUE(Runs([&] {
        OpenCdVoice();
        Select('b', 4);
        PlayCdVoiceLine();
        // Without a frame between them the ring runs dry.
        for (int i = 0; i < 100; ++i) RefillCdVoice(Object(), 1);
        const CdVoiceView v = CdVoiceViewForTest();
        EXPECT_TRUE(v.more);
        EXPECT_LT(v.offset, static_cast<int32_t>(kCdVoiceFirstRead + 50'000));
        EXPECT_EQ(Object()->dataSize, static_cast<uint32_t>(v.offset));
    }));
}

TEST_F(CdVoiceTest, LineLongerThanTheBufferStopsAtItsEnd) {
    // The file is 30,001 bytes longer than the buffer. Reading stops with the buffer full at
    // kCdVoiceBufferBytes and more cleared, and the rest of the file is never read.
    Line("2M3OB4.VOC", kCdVoiceBufferBytes + 30'001);
    ASSERT_TRUE(Runs([&] {
        OpenCdVoice();
        Select('b', 4);
        PlayCdVoiceLine();
        for (int frame = 1; frame < 5000 && CdVoiceViewForTest().more; ++frame) {
            XTimerWaitFrame();
            RefillCdVoice(Object(), frame);
        }
        EXPECT_FALSE(CdVoiceViewForTest().more);
        EXPECT_EQ(Object()->dataSize, static_cast<uint32_t>(kCdVoiceBufferBytes));
    }));
}

TEST_F(CdVoiceTest, MissingLineOrStreamsOffAreSilent) {
    Line("2M3OB4.VOC", 40'001);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Runs([&] {
        OpenCdVoice();
        Select('b', 4);
        PlayCdVoiceLine();
        ASSERT_EQ(Object()->dataSize, 40'001u);
        // A missing line stops the one before and plays nothing.
        Select('b', 5);
        PlayCdVoiceLine();
        EXPECT_EQ(Object()->dataSize, 0u);
        EXPECT_FALSE(CdVoiceViewForTest().more);
        XStreamShutdown();
        Select('b', 4);
        PlayCdVoiceLine();
        EXPECT_EQ(Object()->dataSize, 0u);
    }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Starts(), 1u);
    EXPECT_EQ(Engine::Of("StopSound").size(), 3u);  // every play stops the line before
}

TEST_F(CdVoiceTest, PlayWithoutTheObjectDoesNothingAndCloseForgetsIt) {
    Line("2M3OB4.VOC", 40'001);
    ASSERT_TRUE(Runs([&] {
        // A play before OpenCdVoice does nothing. After CloseCdVoice the object is forgotten, so a
        // later play does nothing either and no sound ever starts.
        Select('b', 4);
        PlayCdVoiceLine();
        OpenCdVoice();
        CloseCdVoice();
        EXPECT_EQ(Object(), nullptr);
        PlayCdVoiceLine();
    }));
    EXPECT_EQ(Starts(), 0u);
}

}  // namespace
