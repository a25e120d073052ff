// Flight start-up resources: the headless start-up and release on the demo
// data set, what a flight loads from the model banks, malformed files
// through the fatal path, moving buffers, and image lists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/flight/resources.h"
#include "game/render/ftext.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/xmemcom.h"
#include "tests/flight/flightstart_fixture.h"
#include "tools/lib/demo_craft.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/model.h"
#include "tools/lib/modelbank.h"
#include "tools/lib/pqd.h"

namespace {

// Prefix that the fatal path prints before a file name; every malformed-file row expects it
// followed by that name and a newline.
constexpr const char* kMissing = "Error! The following file is missing or inaccessible: ";

// Every banked type is needed by the flight (a mission that uses them all).
void NeedEveryBankedType() {
    // Marks every row that takes its shape from a model bank as needed, so the loader reads every
    // banked entry and any spoiled entry is reached.
    for (ObjectTypeRow& row : ObjectType) {
        if ((row.useByte & UseModelBank) != 0) row.flags |= TypeNeeded;
    }
}

// Encodes in directory form; a failed encode is reported as a test failure carrying the encoder's
// error text, and whatever bytes were produced are still returned.
std::vector<uint8_t> Encoded(const tools::PqdContainer& container) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::PqdEncode(container, tools::PqdForm::Directory, bytes, error)) << error;
    return bytes;
}

class FlightResourcesTest : public FlightStartTest {
public:
    // The start-up as the mission flight runs it: resources, the flight
    // palette from vga.pac through the work buffer, then the banks.
    int LoadAll() {
        // The tests expect `RunToEnd` to return 7 when the whole sequence completes and 0 when it
        // stops through the fatal path.
        return RunToEnd([] {
            LoadFlightResources();
            // The file is read into the work buffer, and the number of bytes read sets the palette
            // range: three bytes per entry starting at index 64, so 576 bytes would set 192
            // entries.
            const int32_t bytes = ReadWholeFile("VGA.PAC", FlightGlobals.buffers.workBuffer, FlightGlobals.viewBufferBytes);
            ActiveVideoDriver.setPaletteRange(FlightGlobals.buffers.workBuffer, 64, bytes / 3);
            LoadModelBanks();
        });
    }
};

class FlightStartUpTest : public FlightResourcesTest {
public:
    // One video mode's expectations: the large font file it loads and the size in bytes of the
    // view buffer.
    struct Mode {
        uint16_t mode;
        const char* largeFont;
        int32_t viewBytes;
    };
    void StartsUpAndFreesEverything(const Mode& m);
};

TEST_F(FlightStartUpTest, StartsUpFromTheDemoDataAndFreesEverythingIn320x200) {
    // 320 * 189 gives a 60480-byte view buffer; the 640x480 case below expects 640 * 455 = 291200.
    StartsUpAndFreesEverything({kFlightMode320, "TINY.FNT", 320 * 189});
}

TEST_F(FlightStartUpTest, StartsUpFromTheDemoDataAndFreesEverythingIn640x480) {
    StartsUpAndFreesEverything({kFlightMode640, "TINY64.FNT", 640 * 455});
}

void FlightStartUpTest::StartsUpAndFreesEverything(const Mode& m) {
    {
        NeedEveryBankedType();
        TrainingFlight = 1;
        Start(m.mode);
        // On failure the machine's printed output is shown, which holds the fatal text if the
        // start-up ended early.
        ASSERT_EQ(LoadAll(), 7) << machine->stdoutText();

        const FlightGlobalsBlock& g = FlightGlobals;
        EXPECT_EQ(g.viewBufferBytes, m.viewBytes);
        EXPECT_EQ(XMemHdlSize(g.handles.workBuffer), m.viewBytes);
        // The strings, fonts, view, work, input and music store buffers give seven locks once
        // start-up is done.
        EXPECT_EQ(XMemLockCount, 7);  // strings, fonts, view, work, input, music store
        EXPECT_EQ(FlightViewport.viewBuffer, g.buffers.viewBuffer);
        // The pilot file buffer and the span work buffer share the work buffer's memory; they are
        // not separate allocations.
        EXPECT_EQ(g.buffers.pilotFileBuffer, g.buffers.workBuffer);
        EXPECT_EQ(SpanWorkBuffer, g.buffers.workBuffer);
        EXPECT_EQ(SpanWorkBufferBytes, m.viewBytes);
        EXPECT_EQ(XMemHdlSize(SampleStoreHandle), 245760);
        EXPECT_EQ(XMemHdlSize(EdgeStoreHandle), 832000);
        EXPECT_EQ(FlightFonts[0].data, g.buffers.largeFont);
        // The font is loaded whole, so its size matches the file on disk for the mode's large
        // font.
        EXPECT_EQ(FlightFonts[0].size, int32_t(std::filesystem::file_size(tree.install / m.largeFont)));
        EXPECT_EQ(FlightText.font, FlightFonts[0].data);
        EXPECT_STREQ(StringsFileText(kCraftNameSlot), "Dart fighter");
        EXPECT_EQ(CraftType[0].displayName, StringsFileText(kCraftNameSlot));
        EXPECT_STREQ(CraftType[68].displayName, "Keep fortress");
        // This slot is read from the strings file; after the free below, `kFatalTextSlot` still
        // gives the built-in memory text.
        EXPECT_STREQ(StringsFileText(kFatalTextSlot + 1), "Error! The following file is missing or inaccessible: ");

        // The first loading line shows in the middle of the view.
        const std::vector<uint8_t> screen = Screen();
        const int32_t width = FlightScreen.width;
        // Five text lines above the middle of the view, where the first loading line is drawn.
        const int32_t top = FlightScreen.viewHeight / 2 - 5 * FlightText.lineHeight;
        int32_t lit = 0;
        for (int32_t y = top; y < top + FlightText.lineHeight; ++y)
            for (int32_t x = 0; x < width; ++x) lit += screen[size_t(y) * size_t(width) + size_t(x)] == 250;
        EXPECT_GT(lit, 20);

        // Every shape is loaded; the models give the base rows back.
        for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
            const ObjectTypeRow& row = ObjectType[t];
            const ObjectTypeRow& base = *GetBaseObjectType(t);
            // Because every banked type was marked as needed, a handle must exist exactly when the
            // base row uses a model bank.
            EXPECT_EQ(row.shapeHandle != 0, (base.useByte & UseModelBank) != 0) << "type " << t;
            if (row.shapeHandle == 0) continue;
            EXPECT_EQ(row.radius, base.radius) << "type " << t;
            if ((row.flags & TypeBitmapFrames) == 0) {
                // The inner radius is the size word's quarter, unscaled: the
                // base row's for shapes of scale shift 0.
                const uint8_t* shape = static_cast<const uint8_t*>(XMemHdlLock(row.shapeHandle));
                // The byte at 2 + 30 is the scale shift the comment above refers to; only when it
                // is 0 can the loaded inner radius be compared with the base row's.
                if (shape[2 + 30] == 0) {
                    EXPECT_EQ(row.innerRadius, base.innerRadius) << "type " << t;
                }
                XMemHdlUnlock(row.shapeHandle);
                continue;
            }
            EXPECT_EQ(row.innerRadius, base.innerRadius) << "type " << t;
            // A frame set's handle holds a + b bytes; the remap wrote the
            // first frame's palette indexes at a and pointed the frame at
            // them.
            const uint8_t* set = static_cast<const uint8_t*>(XMemHdlLock(row.shapeHandle));
            // The first two words give a and b, and the handle must be at least a + b bytes long.
            const uint32_t a = tools::GetU32(set);
            const uint32_t b = tools::GetU32(set + 4);
            EXPECT_GE(XMemHdlSize(row.shapeHandle), int32_t(a + b));
            // The word at 16 is the offset of the frame table, and the table's first word is the
            // offset of the first frame.
            const uint32_t frame = tools::GetU32(set + tools::GetU32(set + 16));
            // The frame's word at 12 must point from the frame to the indexes at a; for example a
            // = 1000 and frame = 200 give 800.
            EXPECT_EQ(tools::GetU32(set + frame + 12), a - frame) << "type " << t;
            XMemHdlUnlock(row.shapeHandle);
        }
        int muzzles = 0;
        for (uint16_t c = 0; c < CraftTypeCount; ++c) {
            const CraftTypeRow& craft = CraftType[c];
            const CraftTypeRow& base = *GetBaseCraftType(c);
            for (int k = 0; k < 16; ++k) {
                // A turret's muzzle vertex comes from the model (the mouth of
                // its barrel); every other mount has none.
                CraftTypeMount expected = base.mounts[k];
                // A turret mount is one inside group 0's laser mount range, where group 0 has a
                // laser kind and fire kind 2.
                const bool turret = base.laserKind[0] != 0 && base.laserFireKind[0] == 2 &&
                                    k >= base.firstLaserMount[0] && k <= base.lastLaserMount[0];
                if (turret) {
                    // A turret mount whose muzzle vertex is not 0xFF counts as one fed from the
                    // model.
                    muzzles += craft.mounts[k].muzzleVertex != 0xFF;
                    expected.muzzleVertex = craft.mounts[k].muzzleVertex;
                }
                // The turret's muzzle vertex is copied into `expected`, so any other field of the
                // mount that differs from the base row still fails.
                EXPECT_EQ(craft.mounts[k], expected) << "craft " << c << " mount " << k;
            }
            for (int grp = 0; grp < 2; ++grp) {
                EXPECT_EQ(craft.laserKind[grp], base.laserKind[grp]) << c;
                EXPECT_EQ(craft.laserMountCount[grp], base.laserMountCount[grp]) << c;
                EXPECT_EQ(craft.warheadMountCount[grp], base.warheadMountCount[grp]) << c;
            }
            EXPECT_EQ(craft.viewpointForward, base.viewpointForward) << c;
        }
        EXPECT_GT(muzzles, 40) << "turrets fire from their barrels";

        // Freeing must return every handle and lock, clear every shape handle, and detach the
        // font, view and span pointers.
        ASSERT_EQ(RunToEnd([] { FreeFlightResources(); }), 7);
        EXPECT_EQ(XMemHandleCount, 0);
        EXPECT_EQ(XMemLockCount, 0);
        for (const ObjectTypeRow& row : ObjectType) EXPECT_EQ(row.shapeHandle, 0);
        EXPECT_STREQ(StringsFileText(kCraftNameSlot), "");
        // With the strings file gone, the fatal slot falls back to its built-in memory text.
        EXPECT_STREQ(StringsFileText(kFatalTextSlot), "Error! Not Enough Memory!\n");
        EXPECT_EQ(FlightFonts[0].data, nullptr);
        EXPECT_EQ(FlightViewport.viewBuffer, nullptr);
        EXPECT_EQ(SpanWorkBuffer, nullptr);
        EXPECT_EQ(EdgeStoreHandle, 0);
    }
}

// Each row starts from reset type tables with training off, then sets up only what it names, so a
// type loaded in one row cannot carry into the next.
TEST_F(FlightResourcesTest, LoadsOnlyWhatTheFlightNeedsAndSharesEntries) {
    Start(kFlightMode320);
    struct Row {
        const char* what;
        std::function<void()> setUp;
        std::vector<uint16_t> loaded;
        std::vector<uint16_t> notLoaded;
    };
    const std::vector<Row> rows = {
        {"only the always-loaded types", [] {}, {110, 113, 127, 136, 150}, {1, 5, 70, 87, 98, 99, 114}},
        {"types the mission needs", [] { ObjectType[5].flags |= TypeNeeded; }, {5, 127}, {1, 87}},
        {"training gates in training only", [] { TrainingFlight = 1; }, {98, 99}, {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResetTypeTables();
        TrainingFlight = 0;
        row.setUp();
        ASSERT_EQ(LoadAll(), 7) << machine->stdoutText();
        for (uint16_t t : row.loaded) EXPECT_NE(ObjectType[t].shapeHandle, 0) << "type " << t;
        for (uint16_t t : row.notLoaded) EXPECT_EQ(ObjectType[t].shapeHandle, 0) << "type " << t;
        ASSERT_EQ(RunToEnd([] { FreeFlightResources(); }), 7);
        EXPECT_EQ(XMemHandleCount, 0);
    }

    // Two types pointing at one bank entry share one handle, freed once.
    ResetTypeTables();
    // Copying row 70 into row 72 makes both types refer to the same bank entry.
    ObjectType[72] = ObjectType[70];
    ObjectType[70].flags |= TypeNeeded;
    ObjectType[72].flags |= TypeNeeded;
    ASSERT_EQ(LoadAll(), 7) << machine->stdoutText();
    EXPECT_NE(ObjectType[70].shapeHandle, 0);
    // The second type gets the very same handle, not a second copy of the entry.
    EXPECT_EQ(ObjectType[72].shapeHandle, ObjectType[70].shapeHandle);
    // A shared handle must be freed once only; after the free the handle count is back to zero.
    ASSERT_EQ(RunToEnd([] { FreeFlightResources(); }), 7) << machine->stdoutText();
    EXPECT_EQ(XMemHandleCount, 0);
}

TEST_F(FlightResourcesTest, MalformedFilesEndThroughTheFatalPathWithTheirName) {
    // Each bank built once for the table; the rows spoil copies of it.
    std::map<uint8_t, tools::PqdContainer> banks;
    // Builds each bank once and returns a copy, because the lambda's return type is deduced by
    // value, so a row can spoil its copy without changing the cached bank.
    const auto bank = [&banks](uint8_t b) {
        auto found = banks.find(b);
        if (found == banks.end()) found = banks.emplace(b, tools::ModelBankContainer(b, false)).first;
        return found->second;
    };
    struct Row {
        const char* what;
        std::function<void(FlightResourcesTest&)> spoil;
        std::string printed;
    };
    const std::vector<Row> rows = {
        {"STRINGS.DAT larger than its buffer",
         [](FlightResourcesTest& t) { t.WriteDataFile("STRINGS.DAT", std::vector<uint8_t>(16001, 'x')); },
         std::string(kMissing) + "STRINGS.DAT\n"},
        {"STRINGS.DAT missing",
         [](FlightResourcesTest& t) { std::filesystem::remove(t.tree.install / "STRINGS.DAT"); },
         std::string(kMissing) + "STRINGS.DAT\n"},
        {"a font larger than its buffer",
         [](FlightResourcesTest& t) { t.WriteDataFile("MICRO.FNT", std::vector<uint8_t>(20601, 1)); },
         std::string(kMissing) + "MICRO.FNT\n"},
        {"a bank directory larger than the work buffer",
         [&](FlightResourcesTest& t) {
             std::vector<uint8_t> bytes = Encoded(bank(0));
             // Pads the bank to 16 + 70000 bytes, which is more than the 60480-byte work buffer of
             // the 320 mode; the edit at offset 12 goes with that size.
             bytes.resize(16 + 70000);
             t.WriteDataFile("RES320/SPECIES.PQD", Edited(bytes, 12, {0x70, 0x11, 0x01, 0}));
         },
         std::string(kMissing) + "RES320\\SPECIES.PQD\n"},
        {"a bank directory of part of an entry",
         [&](FlightResourcesTest& t) {
             // Rewrites the word at offset 12 so that the directory ends inside an entry.
             t.WriteDataFile("RES320/SPECIES2.PQD", Edited(Encoded(bank(1)), 12, {0x18, 0, 0, 0}));
         },
         std::string(kMissing) + "RES320\\SPECIES2.PQD\n"},
        {"a model entry too small",
         [&](FlightResourcesTest& t) {
             tools::PqdContainer c = bank(0);
             c.resources[0].data = {0, 0};
             t.WriteDataFile("RES320/SPECIES.PQD", Encoded(c));
         },
         std::string(kMissing) + "RES320\\SPECIES.PQD\n"},
        {"a model entry that the shape validator refuses",
         [&](FlightResourcesTest& t) {
             tools::PqdContainer c = bank(1);
             // The first part's level-of-detail list past the shape's end.
             std::vector<uint8_t>& d = c.resources[0].data;
             // Skips 2 + 2 + 32 bytes of header and then 6 bytes for each count held at 2 + 2 +
             // 29, which reaches the first part.
             const size_t part = 2 + 2 + 32 + 6 * size_t(d[2 + 2 + 29]);
             // Setting the part's bytes 44 and 45 to 0xFF places its level-of-detail list past the
             // end of the shape, so the validator must refuse it.
             d[part + 44] = 0xFF;
             d[part + 45] = 0xFF;
             t.WriteDataFile("RES320/SPECIES2.PQD", Encoded(c));
         },
         std::string(kMissing) + "RES320\\SPECIES2.PQD\n"},
        {"a craft model of 40 parts",
         [&](FlightResourcesTest& t) {
             tools::PqdContainer c = bank(0);
             const auto layout = tools::ModelBankLayout(0);
             const auto& e = layout.at(0);
             ASSERT_NE(GetBaseObjectType(e.objectType)->craftType, NotCraft);
             tools::Model model = tools::DemoModel(e.objectType, false);
             // Repeats the last part until there are 40; the entry is then rebuilt from that
             // model, so it stays well formed apart from the part count.
             model.parts.resize(40, model.parts.back());
             std::string error;
             ASSERT_TRUE(tools::ModelBankEntry(model, c.resources[0].data, error)) << error;
             t.WriteDataFile("RES320/SPECIES.PQD", Encoded(c));
         },
         std::string(kMissing) + "RES320\\SPECIES.PQD\n"},
        {"a frame set entry too small",
         [&](FlightResourcesTest& t) {
             tools::PqdContainer c = bank(2);
             // Seven bytes cannot hold both the a and b words that are read from the start of a
             // frame set.
             c.resources[0].data = {1, 2, 3, 4, 5, 6, 7};
             t.WriteDataFile("RES320/SPECIES3.PQD", Encoded(c));
         },
         std::string(kMissing) + "RES320\\SPECIES3.PQD\n"},
        {"a frame set larger than its a + b",
         [&](FlightResourcesTest& t) {
             tools::PqdContainer c = bank(2);
             // Setting a to 8 and b to 0 makes the entry larger than a + b.
             c.resources[0].data = Edited(c.resources[0].data, 0, {8, 0, 0, 0, 0, 0, 0, 0});
             t.WriteDataFile("RES320/SPECIES3.PQD", Encoded(c));
         },
         std::string(kMissing) + "RES320\\SPECIES3.PQD\n"},
        {"a frame set whose frame count runs past its frame table",
         [&](FlightResourcesTest& t) {
             tools::PqdContainer c = bank(2);
             // The word at 24 becomes a frame count that is too large for the frame table.
             c.resources[0].data = Edited(c.resources[0].data, 24, {0, 0, 0, 0x10});
             t.WriteDataFile("RES320/SPECIES3.PQD", Encoded(c));
         },
         std::string(kMissing) + "RES320\\SPECIES3.PQD\n"},
        {"a frame whose image header lies outside its set",
         [&](FlightResourcesTest& t) {
             tools::PqdContainer c = bank(2);
             const std::vector<uint8_t>& d = c.resources[9].data;  // space dust, always loaded
             const uint32_t frame = tools::GetU32(&d[tools::GetU32(&d[16])]);
             // The frame's word at 8 is given a value that places its image header outside the
             // set.
             c.resources[9].data = Edited(d, frame + 8, {0xF0, 0xFF, 0xFF, 0x7F});
             t.WriteDataFile("RES320/SPECIES3.PQD", Encoded(c));
         },
         std::string(kMissing) + "RES320\\SPECIES3.PQD\n"},
        {"an entry running past the end of the bank",
         [&](FlightResourcesTest& t) {
             std::vector<uint8_t> bytes = Encoded(bank(1));
             // Cutting 10 bytes off the end leaves the last entry running past the end of the
             // bank.
             bytes.resize(bytes.size() - 10);
             t.WriteDataFile("RES320/SPECIES2.PQD", bytes);
         },
         std::string(kMissing) + "RES320\\SPECIES2.PQD\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row spoils files on disk, so data, memory and tables are rebuilt before the next
        // row runs.
        TearDown();  // fresh data, memory and tables
        SetUp();
        NeedEveryBankedType();
        Start(kFlightMode320);
        row.spoil(*this);
        // The fatal path must return 0 and print exactly the missing-file text with the spoiled
        // file's name.
        EXPECT_EQ(LoadAll(), 0);
        EXPECT_EQ(machine->stdoutText(), row.printed);
    }
}

TEST_F(FlightResourcesTest, TooLittleMemoryEndsWithTheMemoryText) {
    // One block of 1.5 MB: the strings handle fits, the span stores do not.
    XMemShutdown();
    XMemRelease(&pools);
    ASSERT_EQ(XMemStartup(&pools, 20480, 20480, 0x180000, 1), 1);
    ASSERT_EQ(XMemInit(&pools), 1);
    Start(kFlightMode640);
    EXPECT_EQ(LoadAll(), 0);
    EXPECT_EQ(machine->stdoutText(), "Error! Not Enough Memory!\n");
}

TEST_F(FlightResourcesTest, RelockedBuffersFollowTheirHandles) {
    Start(kFlightMode320);
    // The hole is allocated before the resources, so freeing it later leaves a gap that compaction
    // closes by moving the flight buffers.
    XHandle hole = 0;
    ASSERT_EQ(RunToEnd([&] {
                  hole = XMemHdlAlloc(100000, XMEM_TYPE_ANY);
                  LoadFlightResources();
              }),
              7);
    const uint8_t* oldStrings = FlightGlobals.buffers.strings;
    const char* oldName = CraftType[3].displayName;
    ASSERT_EQ(RunToEnd([&] {
                  UnlockFlightBuffers();
                  // Doubled unlocks and locks must not stack; the lock count of 7 afterwards shows
                  // that the second call of each did nothing.
                  UnlockFlightBuffers();  // a second unlock changes nothing
                  XMemHdlFree(hole);
                  XMemComCompactAll();
                  LockFlightBuffers();
                  LockFlightBuffers();
              }),
              7);
    EXPECT_EQ(XMemLockCount, 7);
    // Compaction moved the strings buffer, and the display names that point into it were moved
    // along with it.
    EXPECT_NE(FlightGlobals.buffers.strings, oldStrings);
    EXPECT_NE(CraftType[3].displayName, oldName);
    EXPECT_STREQ(CraftType[3].displayName, "Lance fighter");
    EXPECT_EQ(FlightFonts[1].data, FlightGlobals.buffers.smallFont);
    EXPECT_EQ(FlightText.font, FlightFonts[0].data);
    EXPECT_EQ(FlightViewport.viewBuffer, FlightGlobals.buffers.viewBuffer);
    EXPECT_EQ(SpanWorkBuffer, FlightGlobals.buffers.workBuffer);

    // While the buffers are unlocked the built-in texts answer.
    ASSERT_EQ(RunToEnd([] { UnlockFlightBuffers(); }), 7);
    EXPECT_STREQ(StringsFileText(kDiskErrorTextSlot), "Disk Error! Is CD-ROM Inserted?");
    EXPECT_STREQ(StringsFileText(kCraftNameSlot), "");
    ASSERT_EQ(RunToEnd([] { FreeFlightResources(); }), 7);
    EXPECT_EQ(XMemHandleCount, 0);
}

TEST_F(FlightResourcesTest, ImageListsFillTheTableWithinTheirMemory) {
    Start(kFlightMode320);
    // Three images of 2, 0 and 3 bytes; the last one lacks its 0xFF.
    WriteDataFile("LIST.PNL", {1, 2, 0xFF, 0xFF, 7, 8, 9});
    // 0xAA marks memory that was never written.
    std::vector<uint8_t> memory(64, 0xAA);
    struct Row {
        const char* what;
        uint16_t first, count, skip;
        size_t room;
        std::vector<std::vector<uint8_t>> images;  // from `first`, each with its 0xFF
        size_t used;
    };
    // Traces: all three use 3 + 1 + 4 = 8 bytes. Skipping one starts at the empty image and uses 1
    // + 4 = 5, and the entries past the file's images read as a bare 0xFF without adding to that
    // count. A room of 3 holds the first image only. The row starting at 263 checks two entries
    // and uses 3 + 1 = 4.
    const std::vector<Row> rows = {
        {"all three", 0, 3, 0, 64, {{1, 2, 0xFF}, {0xFF}, {7, 8, 9, 0xFF}}, 8},
        {"one skipped, more asked than there are", 10, 4, 1, 64, {{0xFF}, {7, 8, 9, 0xFF}, {0xFF}, {0xFF}}, 5},
        {"memory for the first only", 0, 3, 0, 3, {{1, 2, 0xFF}, {0xFF}, {0xFF}}, 3},
        {"no memory at all", 0, 2, 0, 0, {{0xFF}, {0xFF}}, 0},
        {"the table ends", 263, 3, 0, 64, {{1, 2, 0xFF}, {0xFF}}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The table is cleared so the check that the entry before `first` stays null is
        // meaningful.
        std::fill(std::begin(SharedImageTable), std::end(SharedImageTable), nullptr);
        ImageWriteAddress = memory.data();
        ImageMemoryEnd = memory.data() + row.room;
        ASSERT_EQ(RunToEnd([&] { LoadImageList("LIST.PNL", row.first, row.count, row.skip); }), 7);
        for (size_t i = 0; i < row.images.size(); ++i) {
            const uint8_t* image = SharedImageTable[row.first + i];
            ASSERT_NE(image, nullptr) << i;
            EXPECT_EQ(std::vector<uint8_t>(image, image + row.images[i].size()), row.images[i]) << i;
        }
        EXPECT_EQ(ImageWriteAddress, memory.data() + row.used);
        if (row.first > 0) {
            EXPECT_EQ(SharedImageTable[row.first - 1], nullptr);
        }
        // Each call must close the list file whether or not memory or the table ran out.
        EXPECT_EQ(machine->dos().openFiles(), 0u);
    }
}

}  // namespace
