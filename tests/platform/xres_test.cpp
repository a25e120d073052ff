// XRES, game build: data positions from the directory, name matching,
// shadowing, files without a directory, empty containers, resources that
// cannot be read, resource streams and the type tags.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lib/platform/xfile.h"
#include "lib/platform/xres.h"
#include "tests/platform/xfile_fixture.h"
#include "tests/platform/xmem_fixture.h"
#include "tools/lib/pqd.h"
#include "tests/support/programstate.h"

namespace {

namespace fs = xfiletest::fs;

// A deterministic pattern that differs by seed and position. The i / 199 term shifts it every 199
// bytes, so the sequence does not repeat every 256 bytes and a cut or misplaced read changes the
// compared contents.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13 + i / 199);
    return bytes;
}

// Packs the first four characters with the first in the high byte, the same layout the TypeTags
// test expects from XResStringToType. The text must hold at least four characters.
uint32_t Type(const char* text) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
           uint8_t(text[3]);
}

// The TypeTags test shows that kPltt turns into the text PLTT and back.
const uint32_t kPltt = 0x504C5454;
const uint32_t kFont = 0x464F4E54;

// Counts calls to the retry callback. The medium test resets it before use and expects exactly one
// call.
int mediaCallbacks = 0;
// Puts the medium back into drive D and returns 0, so the retried read can go ahead.
int32_t PutTheDiscBack() {
    ++mediaCallbacks;
    pc::Machine::current().dos().setMedium('D', true);
    return 0;
}

class XResTest : public XMemFixture {
protected:
    // Mounts the host drives on the fixture's machine and restarts the resource module. A second
    // XResInit fails at the default check level, so Shutdown comes first. Clearing the retry
    // callback keeps one test's callback out of the next.
    void SetUp() override {
        XMemFixture::SetUp();
        drives.Mount(*machine);
        XResShutdown();
        XResInit();
        XFileSetRetry(nullptr, 'd', "");
    }

    // A container of the tools' writer at a host path below the drives.
    void Pack(const std::string& path, const tools::PqdContainer& container,
              tools::PqdForm form = tools::PqdForm::Directory) {
        std::string error;
        fs::create_directories((drives.root / path).parent_path());
        // An ASSERT inside a void helper only returns from Pack. The calling test keeps running
        // and sees the failure when it opens the missing file.
        ASSERT_TRUE(tools::PqdWriteFile(drives.root / path, container, form, error)) << error;
    }
    // Returns the directory-form bytes in memory, so a test can patch header or directory fields
    // before writing the file.
    std::vector<uint8_t> Encode(const tools::PqdContainer& container) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tools::PqdEncode(container, tools::PqdForm::Directory, bytes, error)) << error;
        return bytes;
    }
    void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) { drives.Write(path, bytes); }
    // Runs the body as a program on the emulated machine and is true only if the body runs to its
    // end.
    bool Runs(const std::function<void()>& body) { return xfiletest::RunsToEnd(*machine, body); }

    // Locks the handle to copy n bytes and unlocks it again after the copy.
    std::vector<uint8_t> HandleBytes(XHandle h, size_t n) {
        const auto* p = static_cast<const uint8_t*>(XMemHdlLock(h));
        std::vector<uint8_t> bytes(p, p + n);
        XMemHdlUnlock(h);
        return bytes;
    }

    // A palette of 768 bytes and a font of 1200.
    tools::PqdContainer PaletteAndFont() {
        tools::PqdContainer c;
        tools::PqdAdd(c, "PLTT", "PAL", Bytes(768, 1));
        tools::PqdAdd(c, "FONT", "BIGFONT", Bytes(1200, 2));
        return c;
    }

    xfiletest::Drives drives;
};

TEST_F(XResTest, DataPositionsFollowFromTheDirectory) {
    Pack("c/RES.PQD", PaletteAndFont());
    int32_t positions[2] = {}, sizes[2] = {};
    int16_t found[2] = {};
    XHandle font = 0;
    ASSERT_TRUE(Runs([&] {
        XResFile* file = XResOpenFile("C:\\RES.PQD");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->entryCount, 2);
        found[0] = XResLocate(file, kPltt, "PAL", &positions[0], &sizes[0]);
        found[1] = XResLocate(file, kFont, "BIGFONT", &positions[1], &sizes[1]);
        font = XResLoad(kFont, "BIGFONT", XMEM_TYPE_ANY);
    }));
    EXPECT_EQ(found[0], 1);
    EXPECT_EQ(found[1], 1);
    // The palette data starts at 64 and the font data at 848.
    EXPECT_EQ(positions[0], 64);
    EXPECT_EQ(sizes[0], 768);
    EXPECT_EQ(positions[1], 848);
    EXPECT_EQ(sizes[1], 1200);
    // The writer's own PqdDataPosition agrees with the position the reader got from the directory,
    // so both sides read the layout the same way.
    EXPECT_EQ(uint64_t(positions[1]), tools::PqdDataPosition(PaletteAndFont(), tools::PqdForm::Directory, 1));
    ASSERT_NE(font, 0);
    // A handle can be larger than its resource, so only the first 1200 bytes are compared.
    EXPECT_GE(XMemHdlSize(font), 1200);
    EXPECT_EQ(HandleBytes(font, 1200), Bytes(1200, 2));
}

TEST_F(XResTest, NamesMatchForAtMostEightCharacters) {
    struct Row {
        const char* search;
        const char* entry;  // 8 bytes, NUL-padded
        uint32_t type;
        int16_t match;
    };
    // Names compare over at most 8 characters and are case-sensitive, and the type must match as
    // well. A shorter search matches only when the entry is NUL-padded right after it. A search
    // longer than 8 matches on its first 8 characters, so EIGHTCHRX finds EIGHTCHR while EIGHTCH
    // does not.
    const Row rows[] = {
        {"ABC", "ABC\0\0\0\0\0", kPltt, 1},
        {"ABC", "ABCDEF\0\0", kPltt, 0},
        {"ABCDEF", "ABC\0\0\0\0\0", kPltt, 0},
        {"abc", "ABC\0\0\0\0\0", kPltt, 0},
        {"ABC", "ABC\0\0\0\0\0", kFont, 0},
        {"EIGHTCHR", "EIGHTCHR", kPltt, 1},
        {"EIGHTCHRX", "EIGHTCHR", kPltt, 1},
        {"EIGHTCH", "EIGHTCHR", kPltt, 0},
        {"EIGHTCHX", "EIGHTCHR", kPltt, 0},
    };
    for (const Row& row : rows) {
        XResEntry entry{kPltt, {}, 10};
        std::memcpy(entry.name, row.entry, 8);
        EXPECT_EQ(XResEntryMatch(&entry, row.type, row.search), row.match) << row.search << " / " << row.entry;
    }
}

TEST_F(XResTest, FindPicksTheEntryWhoseNameEndsWithTheSearchedName) {
    tools::PqdContainer c;
    tools::PqdAdd(c, "PLTT", "ABCDEF", Bytes(10, 1));
    tools::PqdAdd(c, "PLTT", "ABC", Bytes(20, 2));
    tools::PqdAdd(c, "PLTT", "EIGHTCHR", Bytes(30, 3));
    Pack("c/NAMES.PQD", c);
    int32_t position[3] = {}, size[3] = {};
    // ABC finds the 20-byte entry 1, not ABCDEF, and EIGHTCHRX finds the 30-byte entry 2. ABCD
    // matches no entry.
    ASSERT_TRUE(Runs([&] {
        XResFile* file = XResOpenFile("C:\\NAMES.PQD");
        EXPECT_EQ(XResFind(kPltt, "ABC"), file);
        XResLocate(file, kPltt, "ABC", &position[0], &size[0]);
        XResLocate(file, kPltt, "EIGHTCHRX", &position[1], &size[1]);
        XResLocate(file, kPltt, "ABCD", &position[2], &size[2]);
    }));
    EXPECT_EQ(size[0], 20);
    EXPECT_EQ(uint64_t(position[0]), tools::PqdDataPosition(c, tools::PqdForm::Directory, 1));
    EXPECT_EQ(size[1], 30);
    EXPECT_EQ(uint64_t(position[1]), tools::PqdDataPosition(c, tools::PqdForm::Directory, 2));
    EXPECT_EQ(position[2], 0);
    EXPECT_EQ(size[2], 0);
}

TEST_F(XResTest, ALaterFileShadowsAnEarlierOne) {
    tools::PqdContainer older, newer;
    tools::PqdAdd(older, "PLTT", "PAL", Bytes(16, 1));
    tools::PqdAdd(older, "FONT", "ONLYOLD", Bytes(16, 2));
    tools::PqdAdd(newer, "PLTT", "PAL", Bytes(16, 3));
    Pack("c/OLD.PQD", older);
    Pack("c/NEW.PQD", newer);
    XHandle fromNew = 0, fromOld = 0;
    // The registry is searched newest first, so NEW.PQD answers for PAL while ONLYOLD, which only
    // OLD.PQD holds, still comes from the older file. Closing NEW.PQD uncovers the old PAL again.
    ASSERT_TRUE(Runs([&] {
        XResFile* a = XResOpenFile("C:\\OLD.PQD");
        XResFile* b = XResOpenFile("C:\\NEW.PQD");
        EXPECT_EQ(XResFind(kPltt, "PAL"), b);
        EXPECT_EQ(XResFind(kFont, "ONLYOLD"), a);
        fromNew = XResLoad(kPltt, "PAL", XMEM_TYPE_ANY);
        XResCloseFile(b);
        EXPECT_EQ(XResFind(kPltt, "PAL"), a);
        fromOld = XResLoad(kPltt, "PAL", XMEM_TYPE_POOL1);
    }));
    EXPECT_EQ(HandleBytes(fromNew, 16), Bytes(16, 3));
    EXPECT_EQ(HandleBytes(fromOld, 16), Bytes(16, 1));
}

TEST_F(XResTest, FilesWithoutDirectoryAndEmptyContainersHoldNothing) {
    tools::PqdContainer holder, other;
    tools::PqdAdd(holder, "PLTT", "PAL", Bytes(16, 1));
    tools::PqdAdd(other, "PLTT", "PAL", Bytes(16, 2));
    Pack("c/HOLDER.PQD", holder);
    Pack("c/NORMAP.PQD", other, tools::PqdForm::Headerless);
    Pack("c/EMPTY.PQD", tools::PqdContainer{});
    XResFile* holderFile = nullptr;
    // found and the two counts start non-zero, so a null or 0 result has to be written by the
    // calls.
    XResFile* found = reinterpret_cast<XResFile*>(1);
    XResFile* noDirectory = nullptr;
    XResFile* empty = nullptr;
    int16_t inNoDirectory = 1, inEmpty = 1;
    ASSERT_TRUE(Runs([&] {
        // The headerless file and the empty container both register, with a directory of 0, but
        // searches in them find nothing. Once HOLDER.PQD is closed, no file answers for PAL and
        // loading it gives 0.
        holderFile = XResOpenFile("C:\\HOLDER.PQD");
        noDirectory = XResOpenFile("C:\\NORMAP.PQD");
        empty = XResOpenFile("C:\\EMPTY.PQD");
        found = XResFind(kPltt, "PAL");
        inNoDirectory = XResFindInFile(noDirectory, kPltt, "PAL");
        inEmpty = XResFindInFile(empty, kPltt, "PAL");
        XResCloseFile(holderFile);
        EXPECT_EQ(XResFind(kPltt, "PAL"), nullptr);
        EXPECT_EQ(XResLoad(kPltt, "PAL", XMEM_TYPE_ANY), 0);
    }));
    ASSERT_NE(noDirectory, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(found, holderFile);
    EXPECT_EQ(noDirectory->directory, 0);
    EXPECT_EQ(empty->directory, 0);
    EXPECT_EQ(empty->entryCount, 0);
    EXPECT_EQ(inNoDirectory, 0);
    EXPECT_EQ(inEmpty, 0);
}

TEST_F(XResTest, ResourcesThatCannotBeReadGiveNothing) {
    tools::PqdContainer c;
    tools::PqdAdd(c, "PLTT", "FIRST", Bytes(100, 1));
    tools::PqdAdd(c, "PLTT", "EMPTY", {});
    tools::PqdAdd(c, "PLTT", "LAST", Bytes(100, 2));
    const std::vector<uint8_t> whole = Encode(c);
    // Entry i of the directory starts at 16 + 16 i; its size at + 12.
    auto withSize = [&](size_t entry, uint32_t size) {
        std::vector<uint8_t> bytes = whole;
        // Writes the 32-bit size as little-endian bytes, lowest byte first.
        for (int k = 0; k < 4; ++k) bytes[16 + 16 * entry + 12 + k] = uint8_t(size >> (8 * k));
        return bytes;
    };
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        bool firstLoads, lastLoads;
    };
    // Cutting one byte makes LAST end past the file's end, while FIRST still loads. A 2^31 or 2^32
    // - 1 size for LAST stops only LAST. A 2^31 - 1 size for FIRST stops both FIRST and LAST. The
    // zero-byte EMPTY never gives a handle in any row.
    const Row rows[] = {
        {"whole", whole, true, true},
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.end() - 1), true, false},
        {"last of 2^31 bytes", withSize(2, 0x80000000u), true, false},
        {"last of 2^32 - 1 bytes", withSize(2, 0xFFFFFFFFu), true, false},
        {"first of 2^31 - 1 bytes", withSize(0, 0x7FFFFFFFu), false, false},
    };
    int n = 0;
    for (const Row& row : rows) {
        const std::string name = "c/R" + std::to_string(n++) + ".PQD";
        WriteBytes(name, row.bytes);
        // empty starts at 1, so the expected 0 has to come from XResLoad.
        XHandle first = 0, last = 0, empty = 1;
        XResFile* opened = nullptr;
        ASSERT_TRUE(Runs([&] {
            XResFile* file = XResOpenFile(("C:\\" + name.substr(2)).c_str());
            ASSERT_NE(file, nullptr);
            first = XResLoad(kPltt, "FIRST", XMEM_TYPE_ANY);
            last = XResLoad(kPltt, "LAST", XMEM_TYPE_ANY);
            empty = XResLoad(kPltt, "EMPTY", XMEM_TYPE_ANY);
            opened = XResOpen(kPltt, "LAST");
            XResCloseFile(file);
        })) << row.what;
        EXPECT_EQ(first != 0, row.firstLoads) << row.what;
        EXPECT_EQ(last != 0, row.lastLoads) << row.what;
        // Opening LAST as a stream succeeds exactly when loading it does.
        EXPECT_EQ(opened != nullptr, row.lastLoads) << row.what;
        EXPECT_EQ(empty, 0) << row.what;
        // Frees whatever loaded before the next row, so the rows do not pile up handles in the
        // pool.
        if (first != 0) XMemHdlFree(first);
        if (last != 0) XMemHdlFree(last);
    }
}

TEST_F(XResTest, UnreadableDirectoriesAreNotRegistered) {
    const std::vector<uint8_t> whole = Encode(PaletteAndFont());
    auto withDirectorySize = [&](uint32_t size) {
        std::vector<uint8_t> bytes = whole;
        // The directory size sits at byte 12, little-endian.
        for (int k = 0; k < 4; ++k) bytes[12 + k] = uint8_t(size >> (8 * k));
        return bytes;
    };
    // Directory sizes of 0x10000, 2^31 and 0xFFFFFFF0, a 10-byte file and an empty file must all
    // be refused.
    const std::vector<std::vector<uint8_t>> files = {
        withDirectorySize(0x10000),
        withDirectorySize(0x80000000u),
        withDirectorySize(0xFFFFFFF0u),
        std::vector<uint8_t>(whole.begin(), whole.begin() + 10),
        {},
    };
    for (size_t i = 0; i < files.size(); ++i) {
        WriteBytes("c/BAD.PQD", files[i]);
        XResFile* file = reinterpret_cast<XResFile*>(1);
        const int16_t handles = XMemHandleCount;
        ASSERT_TRUE(Runs([&] { file = XResOpenFile("C:\\BAD.PQD"); })) << i;
        EXPECT_EQ(file, nullptr) << i;
        // An unchanged handle count shows that no handle stays behind for a refused directory.
        EXPECT_EQ(XMemHandleCount, handles) << i;
    }
}

// The VALUES bytes are read as the byte 0xAB, then 34 12 as the word 0x1234 and 78 56 34 12 as the
// long 0x12345678 (little-endian), then two text bytes and a 3-byte handle. Opening OTHER on the
// same container replaces the stream, so only one DOS file is open.
TEST_F(XResTest, ResourceStreamReadsValuesAndBlocks) {
    tools::PqdContainer c;
    tools::PqdAdd(c, "TEXT", "VALUES", {0xAB, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 'h', 'i', 1, 2, 3});
    tools::PqdAdd(c, "TEXT", "OTHER", {9, 8, 7});
    Pack("c/STREAM.PQD", c);
    uint8_t byte = 0, other = 0;
    uint16_t word = 0;
    uint32_t lng = 0;
    char text[2] = {};
    int16_t readOk = 0;
    XHandle rest = 0;
    size_t openAfterSecond = 0, openAfterClose = 9, openAfterCloseFile = 9;
    ASSERT_TRUE(Runs([&] {
        XResFile* file = XResOpenFile("C:\\STREAM.PQD");
        EXPECT_EQ(XResReadWord(file), 0);  // nothing open yet: 0, no check
        ASSERT_EQ(XResOpen(Type("TEXT"), "VALUES"), file);
        byte = XResReadByte(file);
        word = XResReadWord(file);
        lng = XResReadLong(file);
        readOk = XResRead(file, text, 2);
        rest = XResReadHandle(file, 3, XMEM_TYPE_POOL1);
        ASSERT_EQ(XResOpen(Type("TEXT"), "OTHER"), file);
        openAfterSecond = machine->dos().openFiles();
        other = XResReadByte(file);
        // XResClose closes the stream's file. Opening again and then calling XResCloseFile also
        // closes that file and unregisters the container, so it no longer answers for OTHER.
        XResClose(file);
        openAfterClose = machine->dos().openFiles();
        XResOpen(Type("TEXT"), "OTHER");
        XResCloseFile(file);
        openAfterCloseFile = machine->dos().openFiles();
        EXPECT_EQ(XResFind(Type("TEXT"), "OTHER"), nullptr);
    }));
    EXPECT_EQ(byte, 0xAB);
    EXPECT_EQ(word, 0x1234);
    EXPECT_EQ(lng, 0x12345678u);
    EXPECT_EQ(readOk, 1);
    EXPECT_EQ(std::string(text, 2), "hi");
    ASSERT_NE(rest, 0);
    EXPECT_EQ(HandleBytes(rest, 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(openAfterSecond, 1u);
    EXPECT_EQ(other, 9);
    EXPECT_EQ(openAfterClose, 0u);
    EXPECT_EQ(openAfterCloseFile, 0u);
}

// The container on D is registered while the disc is in. With the disc out, a name that is not in
// the container is answered from the directory in memory without touching the file. Loading PAL
// needs the file, so the retry callback runs once to put the disc back.
TEST_F(XResTest, ContainerOnTheDiscGoesThroughTheMediumCheck) {
    tools::PqdContainer c;
    tools::PqdAdd(c, "PLTT", "PAL", Bytes(16, 4));
    Pack("d/RES.PQD", c);
    WriteBytes("d/PROBE.DAT", Bytes(8, 0));
    XHandle missing = 1, pal = 0;
    uint64_t errorsForMissing = 99;
    mediaCallbacks = 0;
    ASSERT_TRUE(Runs([&] {
        // The retry callback, its drive and a probe file must be set before the container is
        // opened.
        XFileSetRetry(PutTheDiscBack, 'D', "\\PROBE.DAT");
        ASSERT_NE(XResOpenFile("D:\\RES.PQD"), nullptr);
        machine->dos().setMedium('D', false);
        const uint64_t before = machine->dos().criticalErrors();
        missing = XResLoad(kPltt, "NOSUCH", XMEM_TYPE_ANY);
        errorsForMissing = machine->dos().criticalErrors() - before;
        pal = XResLoad(kPltt, "PAL", XMEM_TYPE_ANY);
    }));
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(errorsForMissing, 0u);  // no file was touched
    ASSERT_NE(pal, 0);
    EXPECT_EQ(mediaCallbacks, 1);
    EXPECT_EQ(HandleBytes(pal, 16), Bytes(16, 4));
}

// A path of more than 50 characters is kept whole in the record's path, and loading through it
// still works.
TEST_F(XResTest, PathsLongerThanFiftyCharactersRegister) {
    const std::string dirs = "LONGNAME/LONGNAME/LONGNAME/LONGNAME/LONGNAME/";
    tools::PqdContainer c;
    tools::PqdAdd(c, "PLTT", "PAL", Bytes(16, 5));
    Pack("c/" + dirs + "RESOURCE.PQD", c);
    const std::string path = "C:\\LONGNAME\\LONGNAME\\LONGNAME\\LONGNAME\\LONGNAME\\RESOURCE.PQD";
    ASSERT_GT(path.size(), 50u);
    XHandle pal = 0;
    std::string kept;
    ASSERT_TRUE(Runs([&] {
        XResFile* file = XResOpenFile(path.c_str());
        ASSERT_NE(file, nullptr);
        kept = file->path;
        pal = XResLoad(kPltt, "PAL", XMEM_TYPE_ANY);
    }));
    EXPECT_EQ(kept, path);
    EXPECT_NE(pal, 0);
}

TEST_F(XResTest, TypeTagsKeepTheFirstLetterInTheHighByte) {
    // XResTypeToString writes four characters and a terminating NUL, overwriting the x fill. A
    // space in the tag stays in the text.
    char text[6] = "xxxxx";
    XResTypeToString(kPltt, text);
    EXPECT_STREQ(text, "PLTT");
    XResTypeToString(0x52415720, text);
    EXPECT_STREQ(text, "RAW ");
    struct Row {
        const char* text;
        uint32_t type;
    };
    // Longer text uses its first four characters. Missing characters become zero low bytes, so A
    // gives 0x41000000.
    const Row rows[] = {{"PLTT", kPltt}, {"RMAP", XRES_TYPE_RMAP}, {"PLTTX", kPltt}, {"RAW", 0x52415700},
                        {"A", 0x41000000}};
    for (const Row& row : rows) {
        // The 0xEE seed means every byte of the tag has to be written for a row to pass.
        uint32_t type = 0xEEEEEEEE;
        XResStringToType(&type, row.text);
        EXPECT_EQ(type, row.type) << row.text;
    }
}

TEST_F(XResTest, MisuseFailsItsCheck) {
    Pack("c/RES.PQD", PaletteAndFont());
    uint8_t buffer[4];
    struct Row {
        const char* what;
        int16_t code;
        std::function<void()> body;
    };
    // Each row covers a separate misuse. Scratch memory cannot be a load target, and reading past
    // the end of a resource's stream fails with XERR_RESOURCE. A record on the stack fails the
    // pointer check at level 3, and a registry that links back to itself is caught with
    // XERR_NOT_IN_LIST.
    const std::vector<Row> rows = {
        {"init twice", XERR_CREATE_MODULE, [] { XResInit(); }},
        {"register before init", XERR_NOT_CREATED,
         [] {
             XResShutdown();
             XResOpenFile("C:\\RES.PQD");
         }},
        {"empty path", XERR_STRING, [] { XResOpenFile(""); }},
        {"empty name", XERR_STRING, [] { XResFind(kPltt, ""); }},
        {"null name", XERR_POINTER, [] { XResLoad(kPltt, nullptr, 0); }},
        {"scratch memory", XERR_BOUNDS, [] { XResOpenFile("C:\\RES.PQD"); XResLoad(kPltt, "PAL", XMEM_TYPE_SCRATCH); }},
        {"block read without a stream", XERR_FILE, [&] { XResRead(XResOpenFile("C:\\RES.PQD"), buffer, 4); }},
        {"null stream", XERR_FILE, [&] { XResStreamRead(nullptr, buffer, 4); }},
        {"empty type text", XERR_STRING, [] { uint32_t t; XResStringToType(&t, ""); }},
        {"null type text", XERR_STRING, [] { XResTypeToString(kPltt, nullptr); }},
        {"read past the resource's end", XERR_RESOURCE,
         [] {
             XResOpenFile("C:\\RES.PQD");
             XResFile* f = XResOpen(kFont, "BIGFONT");
             XResFileSeekStream(f->stream, 0, SEEK_END);
             XResReadByte(f);
         }},
        {"a record outside the pointer pool, at check level 3", XERR_POINTER,
         [] {
             XLibSetCheckLevel(3);
             XResFile outside{};
             XResFindInFile(&outside, kPltt, "PAL");
         }},
        {"circular registry", XERR_NOT_IN_LIST,
         [] {
             XResFile* f = XResOpenFile("C:\\RES.PQD");
             f->next = f;
             XResFind(kPltt, "NOSUCH");
         }},
    };
    // Every row starts from a restarted module at check level 1, so one row's registrations,
    // broken links or check level do not carry into the next.
    for (const Row& row : rows) {
        XResShutdown();
        XResInit();
        XLibSetCheckLevel(1);
        EXPECT_TRUE(FailsCheck(row.code, row.body)) << row.what;
    }
}

// A record is freed by XResCloseFile: using it afterwards reads neither its
// stream nor its directory (at the default level quietly, at level 3 with
// check 9).
TEST_F(XResTest, AClosedFileIsRefused) {
    Pack("c/RES.PQD", PaletteAndFont());
    XResFile* file = nullptr;
    ASSERT_TRUE(Runs([&] {
        file = XResOpenFile("C:\\RES.PQD");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(XResOpen(kFont, "BIGFONT"), file);
        XResCloseFile(file);
    }));
    // The count is taken after the close, so any handle that one of the uses below kept would show
    // up as a difference.
    const int16_t handles = XMemHandleCount;
    uint8_t buffer[4] = {9, 9, 9, 9};
    const std::pair<const char*, std::function<void()>> uses[] = {
        {"byte read", [&] { EXPECT_EQ(XResReadByte(file), 0); }},
        {"long read", [&] { EXPECT_EQ(XResReadLong(file), 0u); }},
        {"block read", [&] { EXPECT_EQ(XResRead(file, buffer, 4), 0); }},
        {"handle read", [&] { EXPECT_EQ(XResReadHandle(file, 4, XMEM_TYPE_ANY), 0); }},
        {"search", [&] { EXPECT_EQ(XResFindInFile(file, kFont, "BIGFONT"), 0); }},
        {"directory", [&] { EXPECT_EQ(XResReadDirectory(file), 0); }},
        {"close", [&] { XResClose(file); }},
        {"close the file", [&] { XResCloseFile(file); }},
    };
    // At the default level each use runs to its end, every read answers 0, the buffer keeps its 9s
    // and no handle is added.
    for (const auto& [what, use] : uses) EXPECT_TRUE(Runs(use)) << what;
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(XMemHandleCount, handles);
    EXPECT_EQ(XResFind(kFont, "BIGFONT"), nullptr);
    XLibSetCheckLevel(3);
    // At level 3 each of the same uses fails with XERR_POINTER.
    for (const auto& [what, use] : uses) EXPECT_TRUE(FailsCheck(XERR_POINTER, use)) << what;
}

// With checks off a second start keeps the registered files.
TEST_F(XResTest, ASecondInitKeepsTheRegistry) {
    Pack("c/RES.PQD", PaletteAndFont());
    XLibSetCheckLevel(0);
    ASSERT_TRUE(Runs([&] {
        XResFile* file = XResOpenFile("C:\\RES.PQD");
        ASSERT_NE(file, nullptr);
        // With checks off this second init does not fail, and the file opened before it is still
        // found.
        XResInit();
        EXPECT_EQ(XResFind(kFont, "BIGFONT"), file);
        XResCloseFile(file);
    }));
}

TEST_F(XResTest, ReadingTheDirectoryAgainReplacesTheOldOne) {
    Pack("c/RES.PQD", PaletteAndFont());
    const int16_t handles = XMemHandleCount;
    ASSERT_TRUE(Runs([&] {
        XResFile* file = XResOpenFile("C:\\RES.PQD");
        ASSERT_NE(file, nullptr);
        // Reading the directory again succeeds with the same two entries. The handle count after
        // the close matches the count before the open, so the replaced directory does not leave a
        // handle behind.
        EXPECT_EQ(XResReadDirectory(file), 1);
        EXPECT_EQ(file->entryCount, 2);
        EXPECT_EQ(XResFind(kFont, "BIGFONT"), file);
        XResCloseFile(file);
    }));
    EXPECT_EQ(XMemHandleCount, handles);
}

TEST_F(XResTest, ShutdownKeepsTheRegistrations) {
    Pack("c/RES.PQD", PaletteAndFont());
    ASSERT_TRUE(Runs([&] {
        XResFile* file = XResOpenFile("C:\\RES.PQD");
        // Shutdown does not drop the registered file, and XResFind still returns it afterwards.
        XResShutdown();
        EXPECT_EQ(XResFind(kPltt, "PAL"), file);
    }));
}

}  // namespace
