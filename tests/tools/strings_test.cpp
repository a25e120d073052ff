// The strings manifest and its STRINGS.DAT writer: the repository's manifest
// as the flight reads it, and the manifests the writer refuses.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/flight/strings.h"
#include "game/sim/types.h"
#include "tests/support/manifest.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/strings.h"

namespace {

// Parses the repository manifest and returns its texts in entry order, the order the decoded file
// should have.
std::vector<std::string> ManifestTexts() {
    std::vector<tools::StringsManifestEntry> entries;
    std::string error;
    EXPECT_TRUE(tools::ParseStringsManifest(tools::StringsManifestText(), entries, error)) << error;
    std::vector<std::string> texts;
    for (const auto& e : entries) texts.push_back(e.text);
    return texts;
}

// The repository's manifest with the line of `slot` replaced (or dropped
// when `line` is empty).
std::string WithLine(uint16_t slot, const std::string& line) {
    return manifest_test::WithLine(tools::StringsManifestText(), slot, line);
}

// Encoding the manifest must fit kStringsFileCapacity, and decoding must return exactly
// kStringsSlotCount texts matching the manifest.
TEST(StringsManifest, GivesTheFlightEverySlotItReads) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(tools::StringsFileFromManifest(tools::StringsManifestText(), file, error)) << error;
    EXPECT_LE(file.size(), size_t(kStringsFileCapacity));
    std::vector<std::string> decoded;
    ASSERT_TRUE(tools::StringsFileDecode(file, decoded, error)) << error;
    ASSERT_EQ(decoded.size(), size_t(kStringsSlotCount));
    EXPECT_EQ(decoded, ManifestTexts());

    // The texts the program also holds built in, exactly.
    for (uint16_t slot = kFatalTextSlot; slot <= kDiskErrorTextSlot + 1; ++slot)
        EXPECT_EQ(decoded[slot], StringsFileText(slot)) << slot;
    // Every craft type with a short designation has a display name that
    // begins with it.
    for (uint16_t c = 0; c < CraftTypeCount; ++c) {
        const std::string shortName = GetBaseCraftType(c)->shortName;
        const std::string& name = decoded[kCraftNameSlot + c];
        // rfind with position 0 is a prefix test that an empty shortName always passes. So an
        // empty designation must also go with an empty name.
        EXPECT_EQ(name.empty(), shortName.empty()) << c;
        EXPECT_EQ(name.rfind(shortName, 0), 0u) << c << " " << name;
    }
    // The command menu's keys are wingman and target commands of the key
    // handler (upper-case letters); Enter and button 2 give the same one.
    const std::set<char> commands = {'A', 'B', 'C', 'E', 'G', 'H', 'I', 'R', 'S', 'W'};
    for (uint16_t slot = kCommandMenuSlot; slot < kStringsSlotCount; ++slot) {
        // Characters 6 and 7 of each menu entry are its two keys, and both must be the same
        // command letter.
        EXPECT_TRUE(commands.count(decoded[slot][6])) << slot;
        EXPECT_EQ(decoded[slot][6], decoded[slot][7]) << slot;
    }
    // A message inserted into another ('*') has no class byte.
    for (uint16_t n : {8, 9, 14, 19, 25, 26, 29, 36, 81, 86, 98, 103, 122, 152, 184, 188, 193})
        EXPECT_GE(uint8_t(decoded[kMessageSlot + n][0]), 8) << "message " << n;
}

TEST(StringsManifest, RefusesTextsThatDoNotMatchTheirParameters) {
    struct Row {
        const char* what;
        std::string manifest;
        const char* reason;  // "" when the manifest is good
    };
    // An empty reason means the manifest must be accepted. That includes a matching directive set
    // and a message longer than its line.
    const std::vector<Row> rows = {
        {"a message with more codes than parameters", WithLine(294, "294 text SystemReport \"\\x012* *\""),
         "codes do not match"},
        {"a number where a text is passed",
         WithLine(315, "315 text,text,number AnnounceFlightGroup \"\\x02&1 * arriving, &2 km\""), "codes do not match"},
        {"a digit count outside 1..5", WithLine(469, "469 number FrameSkipKey \"\\x03Frame skip &7\""),
         "digit count"},
        {"a printf directive in a text drawn as it stands", WithLine(12, "12 \"Loading %s\""), "'%'"},
        {"a directive of the other kind", WithLine(12, "12 int Loader \"Loading %s\""), "directives do not match"},
        {"more directives than parameters", WithLine(12, "12 str Loader \"Loading %s %d\""),
         "directives do not match"},
        {"a refused directive", WithLine(12, "12 int Loader \"Loading %n\""), "directives do not match"},
        {"a directive that matches", WithLine(12, "12 str,int Loader \"Loading %s, %d%%\""), ""},
        {"message codes outside a message slot", WithLine(12, "12 text Loader \"Loading *\""),
         "belong to message slots"},
        {"parameters without a caller", WithLine(294, "294 text,text - \"\\x012* *\""), "names its caller"},
        {"an unknown parameter", WithLine(294, "294 text,word SystemReport \"\\x012* *\""), "unknown parameter"},
        {"a slot out of its place", WithLine(3, "") + "3 \"Flight control\"\n", "where slot 3 belongs"},
        {"a slot missing at the end", WithLine(694, ""), "slots 0..694 are needed"},
        {"a NUL byte", WithLine(0, "0 \"Ejection\\x00\""), "NUL"},
        {"an unknown escape", WithLine(0, "0 \"Ejection\\t\""), "unknown escape"},
        {"a message longer than the line (it cuts it)", WithLine(273, "273 \"\\x03" + std::string(70, 'x') + "\""), ""},
        {"a menu entry without its keys", WithLine(685, "685 \"Attack\""), "command keys"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> file;
        std::string error;
        const bool accepted = tools::StringsFileFromManifest(row.manifest, file, error);
        EXPECT_EQ(accepted, std::string(row.reason).empty()) << error;
        if (!accepted) {
            EXPECT_NE(error.find(row.reason), std::string::npos) << error;
            // Each refusal names its line, but for a manifest that stops short.
            if (std::string(row.reason) != "slots 0..694 are needed") {
                EXPECT_NE(error.find("line "), std::string::npos) << error;
            }
        }
    }
}

// 695 texts of 20 characters come to 696 x 4 + 695 x 21 = 17379 bytes, over the 16000 limit the
// error names. Texts of 18 characters give 696 x 4 + 695 x 19 = 15989, which fits. Each text takes
// one byte more than its length, after a table of 696 four-byte words.
TEST(StringsManifest, TextsThatPassTheFlightsBufferAreRefused) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(tools::StringsFileEncode(std::vector<std::string>(695, std::string(20, 'x')), file, error));
    EXPECT_NE(error.find("16000"), std::string::npos) << error;
    EXPECT_TRUE(tools::StringsFileEncode(std::vector<std::string>(695, std::string(18, 'x')), file, error)) << error;
    EXPECT_EQ(file.size(), 696u * 4 + 695u * 19);
}

// Writing the strings produces exactly two files, one STRINGS.DAT in each data directory.
TEST(StringsManifest, LiesInBothDataDirectories) {
    ScratchDir dir;
    tools::DemoTree tree = tools::DemoTreeCreate(dir.path);
    tools::DemoWriteStrings(tree);
    EXPECT_EQ(tree.written.size(), 2u);
    for (const auto& root : {tree.install, tree.cd})
        EXPECT_TRUE(std::filesystem::is_regular_file(root / "STRINGS.DAT")) << root;
}

}  // namespace
