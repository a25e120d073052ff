// The engine loader over bundles and configurations made by our writers:
// every result code, the module limits, the fix-ups in the loaded block,
// and that a failed load holds nothing.
#include <gtest/gtest.h>

#include <functional>

#include "tests/sound/sound_fixture.h"
#include "tools/lib/lebytes.h"

namespace {

using namespace soundtest;
using tools::LxBreak;

// Adds nothing to SoundTest; each test builds its files with the shared helpers, loads, and checks
// Counting::live and the KxRecord slots afterwards.
class KxLoaderTest : public SoundTest {};

// The module bytes of a bundle entry, for edits.
std::vector<uint8_t>& EntryData(tools::KxBundle& b, const std::string& name) {
    // Finds the first entry whose name matches exactly, with case, and returns its bytes by
    // reference, so assigning to the result replaces the module inside the bundle before it is
    // written.
    for (tools::KxBundleFile& f : b.files)
        if (f.name == name) return f.data;
    // A row that edits an entry the bundle lacks fails loudly here instead of editing nothing.
    throw std::runtime_error("no entry " + name);
}

void SetU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    // Writes v least significant byte first, so 0x10002 becomes 02 00 01 00; at + 3 must lie
    // inside bytes.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Offset of object i's table entry in an LX module made by our writer.
size_t ObjectEntry(const std::vector<uint8_t>& module, uint32_t i) {
    // The 32-bit word at 60 of the leading executable header gives the offset h of the LX header.
    uint32_t h = tools::GetU32(module.data() + 60);
    // The word at 0x40 of the LX header is the object table's offset from h; each table entry is
    // 24 bytes, so object 2 (i = 1) starts 24 bytes after object 1.
    return h + tools::GetU32(module.data() + h + 0x40) + 24 * i;
}

struct Row {
    const char* what;
    // Applied to a fresh bundle and configuration before either is written, so every edit lands in
    // the files the loader reads.
    std::function<void(tools::KxBundle&, pc::KxIni&)> edit;
    // The result Load must return; on any code but KX_LOAD_OK the test checks that nothing is held
    // instead of checking the slots.
    int16_t code;
    // Whether, on success, the second driver and its entry slot must be filled; also selects the
    // expected live count, 6 or 5.
    bool secondDriver = true;
    // Only the low byte at offset 28 of the encoded configuration is replaced; -1 leaves the
    // encoding as it is.
    int32_t iniCount = -1;  // written over the configuration's entry count
};

TEST_F(KxLoaderTest, EveryResultAndLimitAsATable) {
    // Builds an edit that replaces the engine entry with a module from our writer carrying one
    // breakage, so each limit row differs from a good bundle in a single way.
    auto breakEngine = [](LxBreak b) {
        return [b](tools::KxBundle& bundle, pc::KxIni&) {
            tools::LxModule m = tools::KxModule("kalix.eng", true, pc::KX_CLASS_ENGINE);
            m.breakage = b;
            EntryData(bundle, "kalix.eng") = ModuleBytes(m);
        };
    };
    // Always writes a music-class module, which is why the second-driver row below builds its
    // digital-class module by hand.
    auto breakDriver = [](const char* name, LxBreak b) {
        return [name, b](tools::KxBundle& bundle, pc::KxIni&) {
            tools::LxModule m = tools::KxModule(name, false, pc::KX_CLASS_MUSIC, 2);
            m.breakage = b;
            EntryData(bundle, name) = ModuleBytes(m);
        };
    };
    // The build strings beside kKxHostBuild differ from it by one second, so the equal rows and
    // the older and newer rows bracket the comparison exactly.
    const Row rows[] = {
        {"as written", [](tools::KxBundle&, pc::KxIni&) {}, KX_LOAD_OK},
        {"names upper-case in the bundle",
         [](tools::KxBundle& b, pc::KxIni&) {
             // Upper-casing every entry name must still load, so the loader's name matching
             // ignores case.
             for (auto& f : b.files)
                 for (char& c : f.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         },
         KX_LOAD_OK},
        {"newest build equal to ours", [](tools::KxBundle& b, pc::KxIni&) { b.newest = kKxHostBuild; }, KX_LOAD_OK},
        {"oldest build equal to ours", [](tools::KxBundle& b, pc::KxIni&) { b.oldest = kKxHostBuild; }, KX_LOAD_OK},
        {"no configuration", [](tools::KxBundle&, pc::KxIni&) {}, KX_LOAD_NO_CONFIG},
        {"no engine in the bundle", [](tools::KxBundle& b, pc::KxIni&) { b.files.erase(b.files.begin()); },
         KX_LOAD_NO_ENGINE},
        {"first driver missing from the bundle", [](tools::KxBundle& b, pc::KxIni&) { b.files.erase(b.files.begin() + 1); },
         KX_LOAD_NO_DRIVER1},
        {"second driver missing from the bundle", [](tools::KxBundle& b, pc::KxIni&) { b.files.pop_back(); },
         KX_LOAD_NO_DRIVER2},
        {"bundle tag", [](tools::KxBundle& b, pc::KxIni&) { b.tag = "KLIY"; }, KX_LOAD_BAD_TAG},
        {"newest build a second older than ours",
         [](tools::KxBundle& b, pc::KxIni&) { b.newest = "12:36:17 Mar 10 1995"; }, KX_LOAD_TOO_NEW},
        {"oldest build a second newer than ours",
         [](tools::KxBundle& b, pc::KxIni&) { b.oldest = "12:36:19 Mar 10 1995"; }, KX_LOAD_TOO_OLD},
        {"second driver named by no entry",
         [](tools::KxBundle&, pc::KxIni& ini) { ini.second = "nothing.drv"; }, KX_LOAD_OK, false},
        {"no second driver; an entry with an empty name",
         [](tools::KxBundle&, pc::KxIni& ini) {
             // With no second driver named, an entry whose name is empty must be passed over
             // rather than fail the load.
             ini.second = "";
             ini.entries.push_back(IniEntry(""));
         },
         KX_LOAD_OK, false},
        {"entries stop at a short read",
         [](tools::KxBundle&, pc::KxIni& ini) { ini.entries.pop_back(); }, KX_LOAD_OK, false, 5},
        {"engine not LX", breakEngine(LxBreak::NotLx), KX_LOAD_NO_ENGINE},
        {"engine of 10 objects", breakEngine(LxBreak::TooManyObjects), KX_LOAD_NO_ENGINE},
        {"engine of 101 pages", breakEngine(LxBreak::TooManyPages), KX_LOAD_NO_ENGINE},
        {"engine page with more than 4096 fix-up bytes", breakEngine(LxBreak::BigFixupPage), KX_LOAD_NO_ENGINE},
        {"engine fix-up of source type 0", breakEngine(LxBreak::SourceTypeZero), KX_LOAD_NO_ENGINE},
        {"engine fix-up with an additive target", breakEngine(LxBreak::AdditiveTarget), KX_LOAD_NO_ENGINE},
        {"engine fix-up with a source list", breakEngine(LxBreak::SourceList), KX_LOAD_NO_ENGINE},
        {"engine fix-up to object 4 of 3", breakEngine(LxBreak::TargetObjectOutOfRange), KX_LOAD_NO_ENGINE},
        {"engine page past the module's end", breakEngine(LxBreak::PageOutsideModule), KX_LOAD_NO_ENGINE},
        {"engine page shift 32", breakEngine(LxBreak::HugeShift), KX_LOAD_NO_ENGINE},
        {"engine object pages past the page table",
         [](tools::KxBundle& b, pc::KxIni&) {
             std::vector<uint8_t>& m = EntryData(b, "kalix.eng");
             // Offset 12 of an LX object entry is its first page-table index.
             SetU32(m, ObjectEntry(m, 1) + 12, 7);  // object 2 from page 7 of 3
         },
         KX_LOAD_NO_ENGINE},
        {"engine fix-up writing past the block",
         [](tools::KxBundle& b, pc::KxIni&) {
             // Raw bytes from the writer are edited directly here, since the shrink has no
             // breakage flag.
             std::vector<uint8_t> m = Module("kalix.eng", true, pc::KX_CLASS_ENGINE, 2);
             SetU32(m, ObjectEntry(m, 1), 16);  // object 2 shrunk below its fix-up at 128
             EntryData(b, "kalix.eng") = m;
         },
         KX_LOAD_NO_ENGINE},
        {"engine entry cut short",
         [](tools::KxBundle& b, pc::KxIni&) { EntryData(b, "kalix.eng").resize(4200); }, KX_LOAD_NO_ENGINE},
        {"first driver with a bad fix-up", breakDriver("music.drv", LxBreak::SourceTypeZero), KX_LOAD_NO_DRIVER1},
        {"second driver not LX",
         [](tools::KxBundle& b, pc::KxIni&) {
             // Built by hand to keep the digital class that the second driver has.
             tools::LxModule m = tools::KxModule("digital.drv", false, pc::KX_CLASS_DIGITAL, 2);
             m.breakage = LxBreak::NotLx;
             EntryData(b, "digital.drv") = ModuleBytes(m);
         },
         KX_LOAD_NO_DRIVER2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Resets the allocation counters so live counts only what this row's load keeps.
        Counting::Reset();
        tools::KxBundle bundle = Bundle();
        pc::KxIni ini = Ini();
        row.edit(bundle, ini);
        PutBundle(bundle);
        std::vector<uint8_t> iniBytes = pc::kxIniEncode(ini);
        // In the short-read row the count 5 is written after the last entry was removed, and the
        // load must stop at the short read and still succeed.
        if (row.iniCount >= 0) iniBytes[28] = static_cast<uint8_t>(row.iniCount);
        // The missing-configuration row is recognised by its expected code; the file is deleted
        // rather than written, so a configuration from an earlier row cannot be found.
        if (row.code == KX_LOAD_NO_CONFIG) std::filesystem::remove(disk_.path / "KALIX.INI");
        else Put("KALIX.INI", iniBytes);
        EXPECT_EQ(Load(), row.code);
        if (row.code != KX_LOAD_OK) {
            // Every failure path must release each block it allocated and clear every slot it set.
            EXPECT_EQ(Counting::live, 0) << "a failed load gives back all it took";
            for (intptr_t slot : KxRecord.slot) EXPECT_EQ(slot, 0);
            continue;
        }
        EXPECT_NE(KxRecord.slot[pc::KX_SLOT_ENGINE], 0);
        EXPECT_NE(KxRecord.slot[pc::KX_SLOT_DRIVER1], 0);
        EXPECT_EQ(KxRecord.slot[pc::KX_SLOT_DRIVER2] != 0, row.secondDriver);
        EXPECT_EQ(KxRecord.slot[pc::KX_SLOT_DRIVER2_ENTRY] != 0, row.secondDriver);
        // Modules, header, directory and entry states.
        EXPECT_EQ(Counting::live, row.secondDriver ? 6 : 5);
        // Unloading must give back every block, leaving the next row to start from nothing.
        KxUnloadEngine();
        EXPECT_EQ(Counting::live, 0);
    }
}

TEST_F(KxLoaderTest, TheLoadedBlocksCarryTheirFixupsAndTheEntryCopies) {
    PutBundle(Bundle());
    PutIni(Ini());
    ASSERT_EQ(Load(), KX_LOAD_OK);
    // The slot holds the engine block's address as an integer.
    const uint8_t* engine = reinterpret_cast<const uint8_t*>(KxRecord.slot[pc::KX_SLOT_ENGINE]);
    // The descriptor's name field points at the name inside the block.
    EXPECT_EQ(U32At(engine + 16), Low32(engine) + 20);
    EXPECT_STREQ(reinterpret_cast<const char*>(engine + 20), "kalix.eng");
    // The pointer across the first page's end reaches object 2 (placed at
    // 8192); the second page's record for its tail (0xFFFE) was skipped.
    EXPECT_EQ(U32At(engine + tools::LX_PAGE_SIZE - 2), Low32(engine) + 8192);
    // Object 2's own fix-up, and its bytes.
    EXPECT_EQ(U32At(engine + 8192 + 128), Low32(engine) + 64);
    // Byte 5 of object 2 must read 5, so the object's bytes were copied, not only patched.
    EXPECT_EQ(engine[8192 + 5], 5);
    EXPECT_NE(pc::kalixBind(engine), nullptr);
    // Driver slots are consecutive from KX_SLOT_DRIVER1 and KX_SLOT_DRIVER1_ENTRY, first
    // music.drv, then digital.drv.
    for (int d = 0; d < 2; ++d) {
        const uint8_t* entry = reinterpret_cast<const uint8_t*>(KxRecord.slot[pc::KX_SLOT_DRIVER1_ENTRY + d]);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(reinterpret_cast<const char*>(entry), d == 0 ? "music.drv" : "digital.drv");
        // The writer puts d + 1 at byte 20 of each entry, and the loader must copy it unchanged.
        EXPECT_EQ(entry[20], d + 1) << "the settings are copied untouched";
        uint32_t moduleClass = 0;
        const uint8_t* module = reinterpret_cast<const uint8_t*>(KxRecord.slot[pc::KX_SLOT_DRIVER1 + d]);
        EXPECT_EQ(U32At(module + 16), Low32(module) + 20);
        // Binding must accept the loaded driver under its entry's name; moduleClass only receives
        // the output.
        EXPECT_TRUE(pc::kxBindModule(module, pc::kKxDriverMagic, reinterpret_cast<const char*>(entry), moduleClass));
    }
}

TEST_F(KxLoaderTest, ALaterEntryOfTheSameNameReplacesTheEarlierModule) {
    PutBundle(Bundle());
    pc::KxIni ini = Ini();
    // A second music.drv entry whose byte 20 is 9.
    ini.entries.push_back(IniEntry("music.drv", 9));
    PutIni(ini);
    ASSERT_EQ(Load(), KX_LOAD_OK);
    // Same count as a normal load: the later entry's module replaced the earlier one, which was
    // freed, and its entry state, 9, is the one kept.
    EXPECT_EQ(Counting::live, 6) << "the first music.drv load was given back";
    const uint8_t* entry = reinterpret_cast<const uint8_t*>(KxRecord.slot[pc::KX_SLOT_DRIVER1_ENTRY]);
    EXPECT_EQ(entry[20], 9);
}

TEST_F(KxLoaderTest, RunningOutOfMemoryAtEachStepHoldsNothing) {
    PutBundle(Bundle());
    PutIni(Ini());
    // Requests in order: header, directory, entry states, engine, drivers.
    const int16_t codes[] = {KX_LOAD_NO_MEMORY,  KX_LOAD_NO_MEMORY,  KX_LOAD_NO_MEMORY,
                             KX_LOAD_NO_ENGINE, KX_LOAD_NO_DRIVER1, KX_LOAD_NO_DRIVER2};
    // Refusing request n maps to a result: the first three are reported as no memory, a module's
    // failure as that module missing.
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        Counting::Reset();
        // Makes request number n, counted from 0 in the order given above, fail.
        Counting::refuse = n;
        EXPECT_EQ(Load(), codes[n]);
        EXPECT_EQ(Counting::live, 0);
        // The next attempt starts clean and succeeds.
        Counting::refuse = -1;
        // A success right after shows that a refused load leaves no state behind.
        EXPECT_EQ(Load(), KX_LOAD_OK);
        KxUnloadEngine();
    }
}

TEST_F(KxLoaderTest, DirectoriesThatDoNotFitTheFileAreRefused) {
    std::vector<uint8_t> exe = BundleBytes(Bundle());
    // The 16-bit word at 18, counted in 16-byte units, locates the bundle header; its directory
    // offset is at h + 8 and its entry count at h + 12.
    const size_t h = size_t(tools::GetU16(exe.data() + 18)) * 16;
    PutIni(Ini());
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // Each value is refused as no memory before any directory is allocated or read, and nothing
    // stays live.
    const Case cases[] = {
        {"negative entry count", h + 12, 0xFFFFFFFF},
        {"entry count past the file", h + 12, 0x10000000},
        {"directory offset past the file", h + 8, 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits a fresh copy, so only one field is wrong at a time.
        std::vector<uint8_t> bad = exe;
        SetU32(bad, c.at, c.value);
        Put("KALIX.EXE", bad);
        EXPECT_EQ(Load(), KX_LOAD_NO_MEMORY);
        EXPECT_EQ(Counting::live, 0);
    }
    // A file too short to hold the header at all.
    Put("KALIX.EXE", std::vector<uint8_t>(exe.begin(), exe.begin() + 40));
    // A 40-byte file cannot hold the tag, so the tag check fails.
    EXPECT_EQ(Load(), KX_LOAD_BAD_TAG);
    std::filesystem::remove(disk_.path / "KALIX.EXE");
    // With the bundle file gone, the result becomes no bundle instead.
    EXPECT_EQ(Load(), KX_LOAD_NO_BUNDLE);
    EXPECT_EQ(Counting::live, 0);
}

TEST_F(KxLoaderTest, EntriesReadAsFilesWithinTheirBounds) {
    tools::KxBundle b = Bundle();
    b.files.push_back({"note.txt", {'a', 'b', 'c', 'd', 'e'}});
    PutBundle(b);
    // Opening the bundle alone, with an empty search path, routes the handle calls below into its
    // entries.
    ASSERT_EQ(KxOpenBundle(kKxHostBuild, "", "kalix.exe", Counting::Allocate, Counting::Release), KX_LOAD_OK);
    // Handles for entries appear to be the entry's position plus one: music.drv, second, is 2 and
    // note.txt, fourth, is 4.
    EXPECT_EQ(KxHandleOpen("C:\\SOUND\\Note.TXT"), 4) << "base name after the last separator, any case";
    EXPECT_EQ(KxHandleOpen("*.drv"), 2) << "a starred name takes the first of its extension";
    EXPECT_EQ(KxHandleOpen("note"), -1) << "the extension counts";
    EXPECT_EQ(KxHandleOpen(""), -1);
    // Extra leading characters fail: the whole base name must match, not its tail.
    EXPECT_EQ(KxHandleOpen("xxxxxnote.txt"), -1);
    EXPECT_EQ(KxHandleOpen("abcnote.txt"), -1);
    int32_t h = KxHandleOpen("note.txt");
    char buffer[8] = {};
    EXPECT_EQ(KxHandleRead(h, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // A read that would pass the five-byte end returns 0 and does not move the position, still 3.
    EXPECT_EQ(KxHandleRead(h, buffer, 3), 0) << "past the entry's end: nothing";
    EXPECT_EQ(KxHandleRead(h, buffer, 2), 2) << "the position stayed";
    EXPECT_EQ(std::string(buffer, 2), "de");
    // Whence 2 counts from the end: 5 - 2 is 3.
    EXPECT_EQ(KxHandleSeek(h, -2, 2), 3);
    EXPECT_EQ(KxHandleRead(h, buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'd');
    // Whence 1 counts from the current position: after reading 'd' at 3 the position is 4, and 4 -
    // 5 lands before the start, so -1.
    EXPECT_EQ(KxHandleSeek(h, -5, 1), -1);
    EXPECT_EQ(KxHandleSeek(h, 1, 0), 1);
    KxHandleClose(h);
    EXPECT_EQ(KxHandleRead(h, buffer, 1), 0) << "a closed entry reads nothing";
    KxUnloadEngine();
    EXPECT_EQ(Counting::live, 0);
    // With no bundle open the handles are plain files.
    Put("PLAIN.BIN", {1, 2, 3});
    // With no bundle open the name opens the file on disk.
    h = KxHandleOpen("plain.bin");
    ASSERT_GT(h, 0);
    EXPECT_EQ(KxHandleSeek(h, 1, 0), 1);
    // At position 1 of three bytes, three more would pass the end, so the plain file also reads
    // all or nothing.
    EXPECT_EQ(KxHandleRead(h, buffer, 3), 0);
    EXPECT_EQ(KxHandleRead(h, buffer, 2), 2);
    EXPECT_EQ(buffer[1], 3);
    KxHandleClose(h);
}

TEST_F(KxLoaderTest, SearchPathsAndConfigurationPaths) {
    Put("A\\KALIX.EXE", BundleBytes(Bundle()));
    Put("B\\C\\KALIX.INI", pc::kxIniEncode(Ini()));
    Put("KALIX.INI", pc::kxIniEncode(Ini()));
    struct Case {
        const char* path;
        const char* config;
        int16_t code;
    };
    // The bundle is only in A; with "\A" alone the root KALIX.INI is not found, so a configuration
    // is looked up along the search path, and only an empty element reaches the root.
    const Case cases[] = {
        {"X;\\A;\\B\\C", "kalix.ini", KX_LOAD_OK},          // bundle in \A, configuration in \B\C
        {"KALIX=\\Z;\\A\\;\\B\\C/", "kalix.ini", KX_LOAD_OK},  // after the first '='; trailing separators
        {"\\A;", "kalix.ini", KX_LOAD_OK},                      // an empty element: the root
        {"\\Z", "kalix.ini", KX_LOAD_NO_BUNDLE},
        {"\\A", "kalix.ini", KX_LOAD_NO_CONFIG},
        {"\\A", "\\B\\C\\KALIX.INI", KX_LOAD_OK},  // a path: the search path is not used
        {"\\A", "C:KALIX.INI", KX_LOAD_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(KxLoadEngine(c.path, "kalix.exe", c.config, Counting::Allocate, Counting::Release), c.code);
        // Unloading follows every case, failed ones too, and must leave nothing live.
        KxUnloadEngine();
        EXPECT_EQ(Counting::live, 0);
    }
}

TEST(KxBuildValue, FollowsTheBuildDateRule) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    // The value is the days times 65536 plus the seconds of the day, with 372 days to a year since
    // 1994, 31 to a month and the day itself; for Mar 10 1995 that is 372 + 62 + 10 = 444 days and
    // 45378 seconds, and malformed separators give 0.
    const Case cases[] = {
        {"12:36:18 Mar 10 1995", (372u + 2 * 31 + 10) * 65536 + 12 * 3600 + 36 * 60 + 18},
        {"00:00:00 Jan 01 1994", 1 * 65536},
        {"23:59:59 Dec 31 1996", (2 * 372u + 11 * 31 + 31) * 65536 + 86399},
        {"00:00:00 mar 01 1995", (372u + 0 + 1) * 65536},  // months compare with case: January
        {"18:12:16 Jan 01 1995", (372u + 1) * 65536 + 65536},  // the seconds carry into the date
        {"12-36:18 Mar 10 1995", 0},
        {"12:36:18 Mar 10-1995", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KxBuildValue(c.text), c.value) << c.text;
}

}  // namespace
