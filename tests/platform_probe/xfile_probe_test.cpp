// XFILE and XRES, the probe's revisions: single stream calls without a
// medium check, close and seek giving the run-time's own result, container
// files opened with the run-time's calls; and the check codes the probe's
// report names.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "lib/platform/xfile.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "pc/machine.h"
#include "tests/platform/xfile_fixture.h"
#include "tests/support/programstate.h"

namespace {

class XFileProbeTest : public ::testing::Test {
protected:
    // Each test gets reset library state, a machine whose output is captured but not echoed,
    // mounted drives, check level 1 and fresh memory pools.
    void SetUp() override {
        ResetLibraryState();
        pc::MachineConfig config;
        config.echoStdout = false;
        machine = std::make_unique<pc::Machine>(config);
        drives.Mount(*machine);
        XLibSetCheckLevel(1);
        ASSERT_EQ(XMemStartup(&pools, 4096, 4096, 0x10000, 1), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
        // Shutdown comes before init because a second XResInit without it is itself a check
        // failure ("Unable to create module" in ChecksNameTheirCode).
        XResShutdown();
        XResInit();
    }
    void TearDown() override {
        // Pools are released while the machine still exists; the machine is destroyed last.
        XMemRelease(&pools);
        machine.reset();
    }

    void Write(const std::string& path, const std::vector<uint8_t>& bytes) { drives.Write(path, bytes); }

    // A container of one "TEXT" resource named T holding `data`.
    void WriteContainer(const std::string& path, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> bytes;
        // Writes one 16-byte record: 4 type bytes, the name padded with zeros to 8 bytes, then the
        // size little-endian; a size of 3 gives 03 00 00 00.
        auto entry = [&](const char* type, const char* name, uint32_t size) {
            bytes.insert(bytes.end(), type, type + 4);
            std::string padded(name);
            padded.resize(8, '\0');
            bytes.insert(bytes.end(), padded.begin(), padded.end());
            for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(size >> (8 * k)));
        };
        // The container is an RMAP record of size 16, two identical TEXT/T records, then the data;
        // 5 data bytes make a file of 3*16+5 = 53 bytes.
        entry("RMAP", "", 16);
        entry("TEXT", "T", uint32_t(data.size()));
        entry("TEXT", "T", uint32_t(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        Write(path, bytes);
    }

    bool Runs(const std::function<void()>& body) { return xfiletest::RunsToEnd(*machine, body); }

    // The report of a check that ended `body`, or "" when it ran to its end.
    std::string CheckReport(const std::function<void()>& body) {
        // Cleared first, so the returned text holds only what this body printed.
        machine->clearStdout();
        // RunsToEnd is false when a check stopped the body; only then is the captured text
        // returned.
        return Runs(body) ? std::string() : machine->stdoutText();
    }

    xfiletest::Drives drives;
    std::unique_ptr<pc::Machine> machine;
    XMemPools pools{};
};

// Used as the resource type in every lookup below, to match the TEXT records WriteContainer
// writes.
const uint32_t kText = 0x54455854;

TEST_F(XFileProbeTest, CloseAndSeekGiveTheRunTimesOwnResult) {
    // C holds 34 12 78 56 34 12, so from offset 0 a little-endian word reads 0x1234 and the next
    // long reads 0x12345678.
    Write("c/DATA.DAT", {0x34, 0x12, 0x78, 0x56, 0x34, 0x12});
    Write("d/DATA.DAT", {1, 2, 3});
    int16_t seek = -1, badSeek = 0, close = -1, closeOut = 0;
    uint16_t word = 0;
    uint32_t lng = 0;
    ASSERT_TRUE(Runs([&] {
        pc::File* f = XFileOpen("C:\\DATA.DAT", "rb");
        seek = XFileSeek(f, 0, SEEK_SET);
        // A negative absolute offset gives a non-zero result, and the word read after it still
        // starts at byte 0.
        badSeek = XFileSeek(f, -1, SEEK_SET);
        XFileReadWord(f, &word);
        XFileReadLong(f, &lng);
        close = XFileClose(f);
        pc::File* cd = XFileOpen("D:\\DATA.DAT", "rb");
        // The D medium is removed while the file is open, so the close returns the run-time's
        // failure, not 0.
        machine->dos().setMedium('D', false);
        closeOut = XFileClose(cd);
    }));
    EXPECT_EQ(seek, 0);
    EXPECT_NE(badSeek, 0);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(lng, 0x12345678u);
    EXPECT_EQ(close, 0);
    EXPECT_NE(closeOut, 0);
}

TEST_F(XFileProbeTest, EveryOperationIsOneCallWithoutAMediumCheck) {
    // The pattern is i*7 truncated to a byte, e.g. byte 40 holds 280 & 0xFF = 24, so a short or
    // shifted read would not compare equal.
    std::vector<uint8_t> big(20000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    Write("d/BIG.DAT", big);
    // The container is registered while D is present, so the later load reaches D only after the
    // medium is gone.
    WriteContainer("d/RES.PQD", {1, 2, 3});
    std::vector<uint8_t> buffer(20000);
    int16_t whole = 0, afterOut = 1;
    // Non-null and non-zero starting values, so the expected null and 0 prove the calls wrote
    // them.
    pc::File* missing = reinterpret_cast<pc::File*>(1);
    XHandle loaded = 1;
    uint64_t readErrors = 0, openErrors = 0, loadErrors = 0;
    ASSERT_TRUE(Runs([&] {
        EXPECT_EQ(XFileStreamNotify(), 0);
        ASSERT_NE(XResOpenFile("D:\\RES.PQD"), nullptr);
        pc::File* f = XFileOpen("D:\\BIG.DAT", "rb");
        // All 20000 bytes come back from one call, which returns 1.
        whole = XFileRead(f, buffer.data(), 20000);
        XFileSeek(f, 0, SEEK_SET);
        machine->dos().setMedium('D', false);
        // Each error count is taken as a difference around a single call, so one critical error
        // means one attempt with no retry and no prior medium check.
        uint64_t before = machine->dos().criticalErrors();
        afterOut = XFileRead(f, buffer.data(), 20000);
        readErrors = machine->dos().criticalErrors() - before;
        before = machine->dos().criticalErrors();
        missing = XFileOpen("D:\\MISSING.DAT", "rb");
        openErrors = machine->dos().criticalErrors() - before;
        before = machine->dos().criticalErrors();
        loaded = XResLoad(kText, "T", XMEM_TYPE_ANY);
        loadErrors = machine->dos().criticalErrors() - before;
    }));
    EXPECT_EQ(whole, 1);
    EXPECT_EQ(buffer, big);
    EXPECT_EQ(afterOut, 0);
    EXPECT_EQ(readErrors, 1u);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(openErrors, 1u);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(loadErrors, 1u);
}

TEST_F(XFileProbeTest, ContainersLoadAndStreamThroughTheRunTimesCalls) {
    // Data AB 34 12 'o' 'k': a byte read gives 0xAB, the following word 0x1234, and bytes 3 and 4
    // of the loaded copy are "ok".
    WriteContainer("c/RES.PQD", {0xAB, 0x34, 0x12, 'o', 'k'});
    XHandle loaded = 0;
    uint8_t byte = 0;
    uint16_t word = 0;
    // Starts at 9 so that the expected 0 shows the count was read inside the run.
    size_t openAfterClose = 9;
    ASSERT_TRUE(Runs([&] {
        ASSERT_NE(XResOpenFile("C:\\RES.PQD"), nullptr);
        loaded = XResLoad(kText, "T", XMEM_TYPE_ANY);
        XResFile* file = XResOpen(kText, "T");
        ASSERT_NE(file, nullptr);
        byte = XResReadByte(file);
        word = XResReadWord(file);
        XResClose(file);
        // Zero open files after the close shows that neither registering, loading nor the stream
        // keeps a DOS file open.
        openAfterClose = machine->dos().openFiles();
    }));
    ASSERT_NE(loaded, 0);
    // The handle is locked only after the run, then unlocked again.
    const auto* p = static_cast<const uint8_t*>(XMemHdlLock(loaded));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p) + 3, 2), "ok");
    XMemHdlUnlock(loaded);
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(openAfterClose, 0u);
}

TEST_F(XFileProbeTest, ChecksNameTheirCode) {
    WriteContainer("c/RES.PQD", {1});
    uint8_t buffer[4];
    struct Row {
        const char* what;
        std::function<void()> body;
        const char* message;
    };
    // Each row pairs a body that must fail a check with the message its report must contain.
    const Row rows[] = {
        {"read past the resource",
         [] {
             // The container holds one data byte, so the byte read succeeds and the word read runs
             // past the resource.
             XResOpenFile("C:\\RES.PQD");
             XResFile* f = XResOpen(kText, "T");
             XResReadByte(f);
             XResReadWord(f);
         },
         "Resource error"},
        {"null stream", [&] { XResStreamRead(nullptr, buffer, 4); }, "File error"},
        {"zero length", [&] { XResStreamReadHandle(XFileOpen("C:\\RES.PQD", "rb"), 0, 0); }, "Value out of bounds"},
        {"empty name", [] { XResFind(kText, ""); }, "String invalid"},
        {"null file", [] { XResFindInFile(nullptr, kText, "T"); }, "Pointer invalid"},
        {"null buffer stream", [&] { XFileRead(nullptr, buffer, 4); }, "Pointer invalid"},
        {"empty path", [] { XFileOpen("", "rb"); }, "String invalid"},
        {"registered before init",
         [] {
             // After shutdown, registering a container reports that the module is not created.
             XResShutdown();
             XResOpenFile("C:\\RES.PQD");
         },
         "Module not created"},
        {"init twice", [] { XResInit(); }, "Unable to create module"},
    };
    for (const Row& row : rows) {
        // Every row starts from a freshly initialised module, so "init twice" fails on its single
        // XResInit and no row sees another's registrations.
        XResShutdown();
        XResInit();
        const std::string report = CheckReport(row.body);
        EXPECT_NE(report.find(row.message), std::string::npos) << row.what << ": " << report;
    }
}

}  // namespace
