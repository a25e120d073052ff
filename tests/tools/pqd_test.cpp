// PQD containers: layout, names, the headerless form, malformed files.
#include <gtest/gtest.h>

#include "tests/tools/toolstest.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/pqd.h"

namespace {

using tools::PqdContainer;
using tools::PqdForm;

// Byte i is i * 7 + seed, wrapping modulo 256. Resources with different seeds differ, so a
// misplaced slice shows up.
std::vector<uint8_t> Filled(size_t n, uint8_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    }
    return bytes;
}

// The sizes 768 and 1200 fix every offset the layout tests check.
PqdContainer PaletteAndFont() {
    PqdContainer c;
    tools::PqdAdd(c, "PLTT", "TEST", Filled(768, 1));
    tools::PqdAdd(c, "FONT", "TEST", Filled(1200, 2));
    return c;
}

// A failed encode is reported through the expectation and returns whatever bytes were produced,
// possibly none.
std::vector<uint8_t> Encode(const PqdContainer& c, PqdForm form) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(tools::PqdEncode(c, form, bytes, error)) << error;
    return bytes;
}

// The ASSERT leaves only this helper, so the calling test continues after a count mismatch.
void ExpectSame(const PqdContainer& a, const PqdContainer& b) {
    ASSERT_EQ(a.resources.size(), b.resources.size());
    for (size_t i = 0; i < a.resources.size(); ++i) {
        EXPECT_EQ(a.resources[i].type, b.resources[i].type) << i;
        EXPECT_EQ(a.resources[i].name, b.resources[i].name) << i;
        EXPECT_EQ(a.resources[i].data, b.resources[i].data) << i;
    }
}

// No bounds check is made; at + n must stay within bytes.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t n) {
    return std::vector<uint8_t>(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
}

// The directory form is a 16-byte RMAP header whose word at 12 holds the directory size (two
// entries x 16 = 32). The directory follows, then each resource preceded by a copy of its entry.
// The palette entry lands at 48 and its data at 64. The font entry is at 64 + 768 = 832, with its
// data at 848.
TEST(Pqd, DirectoryLayoutPutsPaletteDataAt64AndFontDataAt848) {
    PqdContainer c = PaletteAndFont();
    std::vector<uint8_t> bytes = Encode(c, PqdForm::Directory);
    ASSERT_EQ(bytes.size(), 16u + 32u + 16u + 768u + 16u + 1200u);

    std::vector<uint8_t> header = {'R', 'M', 'A', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0};
    EXPECT_EQ(Slice(bytes, 0, 16), header);
    // An entry is a 4-byte type, an 8-byte name padded with NULs, and a little-endian 32-bit size:
    // 0x0300 = 768 and 0x04B0 = 1200.
    std::vector<uint8_t> paletteEntry = {'P', 'L', 'T', 'T', 'T', 'E', 'S', 'T', 0, 0, 0, 0, 0x00, 0x03, 0, 0};
    std::vector<uint8_t> fontEntry = {'F', 'O', 'N', 'T', 'T', 'E', 'S', 'T', 0, 0, 0, 0, 0xB0, 0x04, 0, 0};
    EXPECT_EQ(Slice(bytes, 16, 16), paletteEntry);
    EXPECT_EQ(Slice(bytes, 32, 16), fontEntry);
    // Each resource behind its own entry, identical to the directory's.
    EXPECT_EQ(Slice(bytes, 48, 16), paletteEntry);
    EXPECT_EQ(Slice(bytes, 64, 768), c.resources[0].data);
    EXPECT_EQ(Slice(bytes, 832, 16), fontEntry);
    EXPECT_EQ(Slice(bytes, 848, 1200), c.resources[1].data);

    // PqdDataPosition computes the same offsets from the container alone, without encoding it.
    EXPECT_EQ(tools::PqdDataPosition(c, PqdForm::Directory, 0), 64u);
    EXPECT_EQ(tools::PqdDataPosition(c, PqdForm::Directory, 1), 848u);

    PqdContainer back;
    std::string error;
    ASSERT_TRUE(tools::PqdDecode(bytes.data(), bytes.size(), PqdForm::Directory, back, error)) << error;
    ExpectSame(back, c);
}

// The headerless form has no header or directory, only each 16-byte entry followed by its data.
// The font entry therefore starts at 16 + 768 = 784 and its data at 800.
TEST(Pqd, HeaderlessFormHasResourcesBackToBack) {
    PqdContainer c = PaletteAndFont();
    std::vector<uint8_t> bytes = Encode(c, PqdForm::Headerless);
    ASSERT_EQ(bytes.size(), 16u + 768u + 16u + 1200u);
    EXPECT_EQ(Slice(bytes, 0, 4), (std::vector<uint8_t>{'P', 'L', 'T', 'T'}));
    EXPECT_EQ(tools::GetU32(bytes.data() + 12), 768u);
    EXPECT_EQ(Slice(bytes, 784, 4), (std::vector<uint8_t>{'F', 'O', 'N', 'T'}));
    EXPECT_EQ(tools::PqdDataPosition(c, PqdForm::Headerless, 0), 16u);
    EXPECT_EQ(tools::PqdDataPosition(c, PqdForm::Headerless, 1), 800u);
    EXPECT_EQ(Slice(bytes, 800, 1200), c.resources[1].data);

    PqdContainer back;
    std::string error;
    ASSERT_TRUE(tools::PqdDecode(bytes.data(), bytes.size(), PqdForm::Headerless, back, error)) << error;
    ExpectSame(back, c);
    // Without an RMAP header it is no directory container.
    EXPECT_FALSE(tools::PqdDecode(bytes.data(), bytes.size(), PqdForm::Directory, back, error));
    EXPECT_NE(error.find("'PLTT', not 'RMAP'"), std::string::npos) << error;
}

// An empty container encodes to a bare header with directory size 0 in the directory form, and to
// no bytes at all headerless. A null pointer with length 0 decodes as an empty headerless
// container.
TEST(Pqd, EmptyContainersAndEmptyResources) {
    PqdContainer none;
    std::vector<uint8_t> bytes = Encode(none, PqdForm::Directory);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'R', 'M', 'A', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    PqdContainer back;
    std::string error;
    EXPECT_TRUE(tools::PqdDecode(bytes.data(), bytes.size(), PqdForm::Directory, back, error)) << error;
    EXPECT_TRUE(back.resources.empty());
    EXPECT_TRUE(Encode(none, PqdForm::Headerless).empty());
    EXPECT_TRUE(tools::PqdDecode(nullptr, 0, PqdForm::Headerless, back, error)) << error;

    PqdContainer zero;
    tools::PqdAdd(zero, "RAW ", "Z", {});
    tools::PqdAdd(zero, "TEXT", "AFTER", {'x'});
    for (PqdForm form : {PqdForm::Directory, PqdForm::Headerless}) {
        bytes = Encode(zero, form);
        ASSERT_TRUE(tools::PqdDecode(bytes.data(), bytes.size(), form, back, error)) << error;
        ExpectSame(back, zero);
        // A zero-length resource contributes only its 16-byte entry, so the next data starts
        // exactly 16 bytes later.
        EXPECT_EQ(tools::PqdDataPosition(zero, form, 1), tools::PqdDataPosition(zero, form, 0) + 16);
    }
}

// The name field starts at 20 (16-byte header plus 4-byte type). An eight-character name fills it,
// so the size word at 28 follows with no NUL. The second entry's name starts at 36.
TEST(Pqd, NamesOfEightCharactersHaveNoTerminator) {
    PqdContainer c;
    tools::PqdAdd(c, "PLTT", "ABCDEFGH", {1});
    tools::PqdAdd(c, "PLTT", "ABC", {2});
    std::vector<uint8_t> bytes = Encode(c, PqdForm::Directory);
    EXPECT_EQ(Slice(bytes, 20, 8), (std::vector<uint8_t>{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}));
    EXPECT_EQ(tools::GetU32(bytes.data() + 28), 1u);  // the size follows at once
    EXPECT_EQ(Slice(bytes, 36, 8), (std::vector<uint8_t>{'A', 'B', 'C', 0, 0, 0, 0, 0}));
    PqdContainer back;
    std::string error;
    ASSERT_TRUE(tools::PqdDecode(bytes.data(), bytes.size(), PqdForm::Directory, back, error)) << error;
    EXPECT_EQ(back.resources[0].name, "ABCDEFGH");
    EXPECT_EQ(back.resources[1].name, "ABC");
}

// The faulty resource is always second after a valid one, so the error must name resource 1. Names
// must be 1 to 8 characters with no NUL or control byte, and types exactly 4 characters with no
// NUL.
TEST(Pqd, WriterRefusesBadTypesAndNames) {
    struct Row {
        const char* what;
        std::string type;
        std::string name;
    };
    const Row rows[] = {
        {"name of 9", "PLTT", "ABCDEFGHI"},
        {"empty name", "PLTT", ""},
        {"NUL in name", "PLTT", std::string("AB\0C", 4)},
        {"control in name", "PLTT", "A\nB"},
        {"type of 3", "RAW", "X"},
        {"type of 5", "PLTTS", "X"},
        {"type with NUL", std::string("PL\0T", 4), "X"},
    };
    for (const Row& row : rows) {
        PqdContainer c;
        tools::PqdAdd(c, "PLTT", "FINE", {});
        tools::PqdAdd(c, row.type, row.name, {1, 2});
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(tools::PqdEncode(c, PqdForm::Directory, bytes, error)) << row.what;
        EXPECT_NE(error.find("resource 1"), std::string::npos) << row.what << ": " << error;
    }
}

// A directory container with its bytes edited, and the reason it must give.
TEST(Pqd, MalformedContainersAreRejected) {
    const std::vector<uint8_t> good = Encode(PaletteAndFont(), PqdForm::Directory);
    auto edited = [&good](size_t at, std::vector<uint8_t> with) { return Edited(good, at, with); };
    // Offsets refer to the encoding above. Byte 12 is the directory size: {0, 0, 1, 0} makes it
    // 65536. Byte 52 is in the palette's own entry name, and byte 60 its size (768 becomes 769).
    // Byte 44 is the font's directory size (0x04B1 = 1201). The last row appends one byte past the
    // end.
    const Malformed rows[] = {
        {"empty", {}, "truncated"},
        {"15 bytes", Slice(good, 0, 15), "truncated"},
        {"not RMAP", edited(0, {'R', 'M', 'A', 'X'}), "not 'RMAP'"},
        {"RMAP size 33", edited(12, {33}), "not a multiple of 16"},
        {"RMAP size 8", edited(12, {8}), "not a multiple of 16"},
        {"directory past the end", edited(12, {0, 0, 1, 0}), "runs past the end"},
        {"header differs", edited(48 + 4, {'X'}), "differs from its directory entry"},
        {"sizes differ", edited(48 + 12, {1}), "differs from its directory entry"},
        {"data past the end", edited(32 + 12, {0xB1, 0x04}), "differs"},
        {"byte after the end", Edited(good, good.size(), {0}), "follow the last resource"},
    };
    for (const Malformed& row : rows) {
        PqdContainer back;
        std::string error;
        EXPECT_FALSE(tools::PqdDecode(row.bytes.data(), row.bytes.size(), PqdForm::Directory, back, error))
            << row.what;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
        // A rejected file leaves no partial resources in the output container.
        EXPECT_TRUE(back.resources.empty()) << row.what;
    }
    // Sizes edited in the directory entry and the resource's own entry alike.
    struct SizeRow {
        std::vector<uint8_t> size;
        const char* reason;
    };
    const SizeRow sizes[] = {
        {{0xB1, 0x04, 0, 0}, "run past the end of the file"},
        {{0, 0, 0, 0x80}, "does not fit in 32 signed bits"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "does not fit in 32 signed bits"},
    };
    for (const SizeRow& row : sizes) {
        // The directory entry and the font's own entry get the same size, so the consistency check
        // passes and the size check itself must fire. 1201 runs one byte past the file; 0x80000000
        // and 0xFFFFFFFF do not fit in a signed 32-bit value.
        std::vector<uint8_t> bytes = edited(32 + 12, row.size);
        std::copy(row.size.begin(), row.size.end(), bytes.begin() + 832 + 12);
        PqdContainer back;
        std::string error;
        EXPECT_FALSE(tools::PqdDecode(bytes.data(), bytes.size(), PqdForm::Directory, back, error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

// Cut at a resource boundary, a headerless file is a shorter valid one;
// every other cut is rejected.
TEST(Pqd, EveryTruncationIsRejectedInBothForms) {
    for (PqdForm form : {PqdForm::Directory, PqdForm::Headerless}) {
        const std::vector<uint8_t> good = Encode(PaletteAndFont(), form);
        for (size_t n = 0; n < good.size(); ++n) {
            // Headerless prefixes of length 0 (empty) and 784 (the palette alone) are themselves
            // valid containers, so they are skipped. The directory form has no such cut, since its
            // header always records both entries.
            if (form == PqdForm::Headerless && (n == 0 || n == 16 + 768)) {
                continue;
            }
            std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
            PqdContainer back;
            std::string error;
            ASSERT_FALSE(tools::PqdDecode(cut.data(), cut.size(), form, back, error)) << n;
            ASSERT_FALSE(error.empty()) << n;
        }
    }
}

// Read errors name the file; reading a headerless file as a directory container reports that it
// has no directory.
TEST(Pqd, FilesRoundTripAndMissingFilesAreNamed) {
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(tools::PqdWriteFile(dir.path / "T.PQD", PaletteAndFont(), PqdForm::Directory, error)) << error;
    PqdContainer back;
    ASSERT_TRUE(tools::PqdReadFile(dir.path / "T.PQD", PqdForm::Directory, back, error)) << error;
    ExpectSame(back, PaletteAndFont());
    EXPECT_FALSE(tools::PqdReadFile(dir.path / "NONE.PQD", PqdForm::Directory, back, error));
    EXPECT_NE(error.find("NONE.PQD"), std::string::npos) << error;
    ASSERT_TRUE(tools::PqdWriteFile(dir.path / "H.PQD", PaletteAndFont(), PqdForm::Headerless, error)) << error;
    EXPECT_FALSE(tools::PqdReadFile(dir.path / "H.PQD", PqdForm::Directory, back, error));
    EXPECT_NE(error.find("H.PQD: no directory"), std::string::npos) << error;
}

}  // namespace
