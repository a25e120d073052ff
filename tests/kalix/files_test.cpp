// The engine's files as our writers make them and its readers take them:
// the bundle and its LX modules, sequences, .voc sounds, kalix.ini and the
// search-path rule.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/kalix/kxbundle.h"
#include "pc/kalix/kxmodule.h"
#include "tools/lib/lebytes.h"
#include "tests/kalix/kxfixture.h"

namespace {

using namespace kxtest;

TEST(KalixFiles, TheDemoBundleHoldsModulesThatLoadAndBind) {
    std::vector<uint8_t> exe;
    std::string error;
    ASSERT_TRUE(tools::KxBundleEncode(tools::KxDemoBundle(), exe, error)) << error;
    pc::KxBundleInfo info;
    ASSERT_TRUE(pc::kxReadBundle(exe, info, error)) << error;
    EXPECT_EQ(exe[0], 'M');
    // The little-endian word at bytes 18 and 19 counts 16-byte units. Sixteen times it, plus 56,
    // must equal the offset of the first item minus 20 bytes for each directory entry. The
    // directory therefore ends exactly where the first module begins; with four items it takes 80
    // bytes.
    EXPECT_EQ(uint64_t(exe[18] | (exe[19] << 8)) * 16 + 56, info.items[0].offset - 20 * info.items.size())
        << "the word at 18 leads to the header, followed by the directory";
    EXPECT_EQ(info.newest, "23:59:59 Dec 31 1996");
    EXPECT_EQ(info.oldest, "00:00:00 Jan 01 1995");
    struct Want {
        const char* name;
        const char* magic;
        uint32_t moduleClass;
    };
    const Want wants[] = {{"kalix.eng", pc::kKxEngineMagic, pc::KX_CLASS_ENGINE},
                          {"music.drv", pc::kKxDriverMagic, pc::KX_CLASS_MUSIC},
                          {"digital.drv", pc::kKxDriverMagic, pc::KX_CLASS_DIGITAL},
                          {"speaker.drv", pc::kKxDriverMagic, pc::KX_CLASS_SPEAKER}};
    // The loop indexes `wants` by position, so the directory must hold exactly these four modules
    // in this order. A fifth item would never be checked.
    ASSERT_EQ(info.items.size(), 4u);
    pc::Machine machine;
    for (size_t i = 0; i < 4; ++i) {
        const pc::KxBundleItem& item = info.items[i];
        EXPECT_EQ(item.name, wants[i].name);
        // Each module is cut out of the executable using its directory offset and size. Those two
        // values must stay inside `exe`, or the iterators run past its end.
        std::vector<uint8_t> module(exe.begin() + static_cast<long>(item.offset),
                                    exe.begin() + static_cast<long>(item.offset + item.size));
        std::string magic;
        // It starts at 99, which matches no expected class, so a reader that returns true without
        // writing the class still fails the comparison below. `bound` starts at 99 for the same
        // reason.
        uint32_t moduleClass = 99;
        ASSERT_TRUE(pc::kxReadModuleFile(module.data(), module.size(), magic, moduleClass)) << item.name;
        EXPECT_EQ(magic, wants[i].magic);
        EXPECT_EQ(moduleClass, wants[i].moduleClass);
        tools::LxImage image;
        ASSERT_TRUE(tools::LxLoad(module, image, error)) << item.name << ": " << error;
        uint32_t bound = 99;
        EXPECT_TRUE(pc::kxBindModule(image.address(), wants[i].magic, wants[i].name, bound)) << item.name;
        EXPECT_EQ(bound, wants[i].moduleClass);
        // `kalixBind` answers non-null only for the engine, which is item 0. Every driver must
        // answer null.
        EXPECT_EQ(pc::kalixBind(image.address()) != nullptr, i == 0) << item.name;
    }
}

TEST(KalixFiles, AFixupThatCrossesAPageIsWrittenWholeAndItsTailSkipped) {
    std::vector<uint8_t> module;
    std::string error;
    ASSERT_TRUE(tools::LxEncode(tools::KxModule("kalix.eng", true, 0, 3), module, error)) << error;
    // Page 2's fix-up records: one, with source offset 0xFFFE.
    uint32_t h = tools::GetU32(module.data() + 60);
    // The 32-bit word at 60 gives the header's offset. Relative to the header, the words at 0x68
    // and 0x6C locate the fix-up page table and the fix-up record table.
    uint32_t pagesTable = h + tools::GetU32(module.data() + h + 0x68);
    uint32_t records = h + tools::GetU32(module.data() + h + 0x6C);
    // Consecutive page-table entries bound each page's records. Entries 1 and 2 span page 2's
    // records, which are exactly one 7-byte record here.
    uint32_t from = tools::GetU32(module.data() + pagesTable + 4), to = tools::GetU32(module.data() + pagesTable + 8);
    ASSERT_EQ(to - from, 7u);
    // Read as a signed 16-bit value, 0xFFFE is -2. The record therefore starts two bytes before
    // page 2, in the last two bytes of the page before it.
    EXPECT_EQ(tools::GetU16(module.data() + records + from + 2), 0xFFFE);
    tools::LxImage image;
    ASSERT_TRUE(tools::LxLoad(module, image, error)) << error;
    // Those two bytes sit at LX_PAGE_SIZE - 2 in the loaded block. After loading, the full 32-bit
    // target must be there: the image's address plus object 1's offset.
    uint32_t value = tools::GetU32(image.block.get() + tools::LX_PAGE_SIZE - 2);
    EXPECT_EQ(value, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image.address())) + image.objectOffsets[1]);
    EXPECT_EQ(image.objectOffsets.size(), 3u);
    // Object 1 must start on a 16-byte boundary inside the image.
    EXPECT_EQ(image.objectOffsets[1] % 16, 0u);
}

TEST(KalixFiles, DamagedModulesAreRefused) {
    using tools::LxBreak;
    // For each kind of damage the encoder still succeeds, so only `LxLoad` stands between the bad
    // bytes and a loaded image. Each kind must make the load fail.
    for (LxBreak b : {LxBreak::NotLx, LxBreak::TooManyObjects, LxBreak::TooManyPages, LxBreak::BigFixupPage,
                      LxBreak::SourceTypeZero, LxBreak::AdditiveTarget, LxBreak::SourceList,
                      LxBreak::TargetObjectOutOfRange, LxBreak::PageOutsideModule, LxBreak::HugeShift}) {
        tools::LxModule m = tools::KxModule("music.drv", false, pc::KX_CLASS_MUSIC, 2);
        // A fresh module is built on each pass, so only one kind of damage is present at a time.
        m.breakage = b;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::LxEncode(m, bytes, error)) << error;
        tools::LxImage image;
        EXPECT_FALSE(tools::LxLoad(bytes, image, error)) << "breakage " << static_cast<int>(b);
    }
}

TEST(KalixFiles, SequencesThatDoNotReadAreRefusedWithAReason) {
    tools::KxSeqSpec spec;
    spec.chunks.resize(2);
    tools::KxSeqNote(spec.chunks[0], 0, 0, 60, 100, 10);
    tools::KxSeqHookPoint(spec.chunks[0], 5, 3, 1);
    tools::KxSeqLoop(spec.chunks[1], 96, 0);
    // Chunk 0 holds a note and a hook point, and chunk 1 holds a loop. The hook's target must name
    // an existing chunk, which the last row breaks.
    std::vector<uint8_t> good = Sequence(spec);
    pc::KxSequence seq;
    std::string error;
    ASSERT_TRUE(pc::kxSeqParse(good.data(), good.size(), seq, error)) << error;
    ASSERT_EQ(seq.chunks.size(), 2u);
    EXPECT_EQ(seq.chunks[0].events.size(), 4u);
    EXPECT_EQ(seq.chunks[0].length, 10u);
    // Byte offsets in the rows below count from the start of the file. Rows marked `first + n`
    // patch bytes inside chunk 0's first event.
    const size_t first = pc::kKxSeqHeaderSize + 8;  // the first event
    struct Row {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Row rows[] = {
        {"version", 4, 2},
        {"ticks per beat 0", 6, 0},
        {"beats per measure 0", 8, 0},
        {"beats per measure 17", 8, 17},
        {"no chunks", 9, 0},
        {"more chunks than the table holds", 9, 60},
        {"tempo too fast", 12, 0},
        {"chunk table past the end", pc::kKxSeqHeaderSize + 3, 0x7F},
        {"unknown event", first + 2, 0xA0},
        {"note 128", first + 3, 128},
        {"velocity 0", first + 4, 0},
        {"hook target past the last chunk", first + 6 + 4, 2},
    };
    // Every row patches a fresh copy of the good bytes, so exactly one field is wrong when
    // `kxSeqParse` runs.
    for (const Row& r : rows) {
        std::vector<uint8_t> bad = good;
        bad[r.at] = r.value;
        EXPECT_FALSE(pc::kxSeqParse(bad.data(), bad.size(), seq, error)) << r.what;
    }
    // Every strict prefix, the empty one included, must be refused. Nothing short of the last byte
    // parses.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(pc::kxSeqParse(good.data(), n, seq, error)) << "cut to " << n;
}

TEST(KalixFiles, VocHeadersAreChecked) {
    std::vector<uint8_t> good = tools::VocEncode16(11025, Tone(100));
    uint32_t first = 0;
    std::string error;
    ASSERT_TRUE(pc::kxVocCheck(good.data(), good.size(), first, error)) << error;
    // The first block begins at byte 26, right after the file header.
    EXPECT_EQ(first, 26u);
    // A 26-byte prefix, the header and nothing more, is accepted. A streamed sound can therefore
    // be checked before any of its sample data has arrived.
    EXPECT_TRUE(pc::kxVocCheck(good.data(), 26, first, error)) << "a stream may start before its first block";
    struct Row {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Bytes 0, 20 and 24 lie in the file header. Byte 26 is the first block's type, and 26 + 8 and
    // 26 + 9 fall inside that block's header.
    const Row rows[] = {{"magic", 0, 'c'}, {"check word", 24, 0},     {"first block in the header", 20, 10},
                        {"block type 5", 26, 5}, {"stereo", 26 + 9, 2}, {"12-bit", 26 + 8, 12}};
    for (const Row& r : rows) {
        std::vector<uint8_t> bad = good;
        bad[r.at] = r.value;
        EXPECT_FALSE(pc::kxVocCheck(bad.data(), bad.size(), first, error)) << r.what;
    }
    // One byte fewer than the header is refused.
    EXPECT_FALSE(pc::kxVocCheck(good.data(), 25, first, error));
}

TEST(KalixFiles, KalixIniRoundTripsAndRefusesAWrongCount) {
    pc::KxIni ini;
    ini.first = "music.drv";
    ini.second = "";
    ini.entries = {{"music.drv", pc::kxIniDefaultSettings(pc::KX_CLASS_MUSIC)},
                   {"a-name-much-too-long.drv", pc::kxIniDefaultSettings(pc::KX_CLASS_DIGITAL)}};
    std::vector<uint8_t> bytes = pc::kxIniEncode(ini);
    // The encoding is a 32-byte header followed by 46 bytes for each entry, so two entries make
    // 124 bytes.
    ASSERT_EQ(bytes.size(), 32u + 2 * 46);
    pc::KxIni back;
    std::string error;
    ASSERT_TRUE(pc::kxIniDecode(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.first, "music.drv");
    EXPECT_EQ(back.second, "");
    ASSERT_EQ(back.entries.size(), 2u);
    // The over-long name comes back cut to 13 characters, as the comment says.
    EXPECT_EQ(back.entries[1].name, "a-name-much-"
                                    "t");  // 13 characters and the NUL
    // The decoded digital defaults carry 5 in `settings[2]`.
    EXPECT_EQ(back.entries[1].settings[2], 5) << "the digital card's interrupt";
    EXPECT_FALSE(pc::kxIniDecode(bytes.data(), bytes.size() - 1, back, error));
    // Byte 31 is the last byte of the 32-byte header. Writing 0x80 there must make the decode
    // fail, which the test's name ties to the entry count.
    bytes[31] = 0x80;
    EXPECT_FALSE(pc::kxIniDecode(bytes.data(), bytes.size(), back, error));
}

TEST(KalixFiles, TheSearchPathRule) {
    struct Row {
        const char* path;
        std::vector<std::string> names;
    };
    // Entries split at ';' and empty pieces are dropped. A leading "PATH=" is removed, and an
    // empty path yields just the bare name. A separator is added only when the entry lacks a
    // trailing '\' or '/', and the entry's own slashes are kept as given.
    const Row rows[] = {
        {"", {"kalix.exe"}},
        {".;C:\\GAMES\\DEMO", {".\\kalix.exe", "C:\\GAMES\\DEMO\\kalix.exe"}},
        {"PATH=C:\\A\\;D:/B/", {"C:\\A\\kalix.exe", "D:/B/kalix.exe"}},
        {"C:\\X;;C:\\Y", {"C:\\X\\kalix.exe", "C:\\Y\\kalix.exe"}},
    };
    for (const Row& r : rows) EXPECT_EQ(pc::kxSearchNames(r.path, "kalix.exe"), r.names) << r.path;
}

}  // namespace
