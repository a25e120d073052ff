// The game text tables: rows from their files, the "*" of a missing file,
// rows formatted only through the checked formatter, and the shipped rows
// checked against the arguments their users pass.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/front/gametext.h"
#include "tests/front/career_fixture.h"
#include "tools/lib/gametext.h"

namespace {

class GameTextTest : public fronttest::CareerFixture {
protected:
    // Runs the load under the fixture's Runs, and the test fails if that run does not complete.
    void Load() { ASSERT_TRUE(Runs([] { LoadGameText(); })); }
    // RESOURCE\QENTEXT0.PQD of the install tree with these rows.
    void WriteRows(const std::vector<std::string>& rows) {
        const std::vector<tools::PqdContainer> files = tools::GameTextContainers(rows, tools::DemoGameTextExtras());
        tools::DemoWritePqd(tree, tree.install / "RESOURCE" / "QENTEXT0.PQD", files[0], tools::PqdForm::Directory, "");
    }
};

// The rows run on across files: file 0 holds rows 0–266, file 1 starts at 267, and file 2 starts
// at 274. For example, file 2's string 13 is row 287.
TEST_F(GameTextTest, RowsComeFromTheirFiles) {
    Load();
    const std::vector<std::string> rows = tools::GameTextRows();
    for (int16_t row = 0; row < kGameTextRows; ++row) EXPECT_EQ(GetGameText(row), rows[size_t(row)]) << row;
    EXPECT_STREQ(GetGameText(266), "Replay");  // file 0, string 266
    EXPECT_STREQ(GetGameText(267), "The Order");  // file 1, string 0
    EXPECT_STREQ(GetGameText(287), "End of the game texts");  // file 2, string 13
    // Any row outside 0 to kGameTextRows−1 gives an empty string, not "*", at both 16-bit
    // extremes.
    for (int16_t outside : {-1, 288, 32767, -32768}) EXPECT_STREQ(GetGameText(outside), "") << outside;
}

// With QENTEXT1.PQD gone, the load reports it on stderr and shows each of its rows 267–273 as "*".
// Files 0 and 2 still load, and the file's handle is 0.
TEST_F(GameTextTest, AMissingFileShowsAStar) {
    std::filesystem::remove(tree.install / "RESOURCE" / "QENTEXT1.PQD");
    testing::internal::CaptureStderr();
    Load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RESOURCE\\QENTEXT1.PQD: missing\n");
    EXPECT_STREQ(GetGameText(266), "Replay");
    for (int16_t row = 267; row <= 273; ++row) EXPECT_STREQ(GetGameText(row), "*") << row;
    EXPECT_STREQ(GetGameText(274), "Campaign medals");
    EXPECT_EQ(GetGameTextHandle(1), 0);
    char out[32];
    // A star row holds no directives, so formatting it with no arguments still counts as matched.
    EXPECT_TRUE(FormatGameText(out, sizeof out, 271, {}).matched);
    EXPECT_STREQ(out, "*");
}

TEST_F(GameTextTest, FormatRowsPrintAWrongDirectiveAsItStands) {
    std::vector<std::string> rows = tools::GameTextRows();
    rows[82] = "%s points";
    rows[216] = "%d of %d (%d%%)";
    WriteRows(rows);
    Load();
    char out[64];
    // "%s" given an unsigned argument does not match; the directive is copied out as it stands and
    // the argument is not used.
    XFmtResult r = FormatGameText(out, sizeof out, 82, {XFmtUnsigned(500)});
    EXPECT_FALSE(r.matched);
    EXPECT_STREQ(out, "%s points");
    // With one argument short, the first two "%d" are filled and the third is left as text, while
    // "%%" still becomes "%".
    r = FormatGameText(out, sizeof out, 216, {XFmtInt(3), XFmtInt(4)});
    EXPECT_FALSE(r.matched);
    EXPECT_STREQ(out, "3 of 4 (%d%)");
    r = FormatGameText(out, sizeof out, 216, {XFmtInt(3), XFmtInt(4), XFmtInt(75)});
    EXPECT_TRUE(r.matched);
    EXPECT_STREQ(out, "3 of 4 (75%)");
    char small[6];
    // Six bytes hold "3 of " and the terminator. The output is cut there and reported as not
    // complete, even though all three arguments matched.
    r = FormatGameText(small, sizeof small, 216, {XFmtInt(3), XFmtInt(4), XFmtInt(75)});
    EXPECT_FALSE(r.complete);
    EXPECT_STREQ(small, "3 of ");
}

// The rows the screens format, with what they pass; every other row is
// shown as it stands and holds no '%'.
TEST_F(GameTextTest, TheShippedRowsTakeTheArgumentsTheirUsersPass) {
    Load();
    using K = XFmtKind;
    // Every numeric directive is expected as Number and every string directive as Text. The map
    // lists, for each formatted row, its directives in order.
    const K n = K::Number, t = K::Text;
    std::map<int16_t, std::vector<K>> formats;
    for (int16_t row : {34, 63, 64, 82, 83, 122, 123, 124, 125, 126, 127, 149, 167, 168, 219, 220, 221, 222, 223,
                        226, 238})
        formats[row] = {n};
    for (int16_t row : {119, 148, 165, 166, 224, 225, 230, 240, 242}) formats[row] = {n, n};
    for (int16_t row : {216, 217, 218}) formats[row] = {n, n, n};
    for (int16_t row : {153, 159, 161, 163}) formats[row] = {t};
    for (int16_t row = 0; row < kGameTextRows; ++row) {
        const std::string text = GetGameText(row);
        EXPECT_FALSE(text.empty()) << row;
        EXPECT_NE(text, "*") << row;
        // Room for eight directive kinds; no shipped row is expected to need more than three.
        K kinds[8];
        const int32_t count = XFormatDirectives(text.c_str(), kinds, 8);
        const auto it = formats.find(row);
        // Rows not in the map must hold no '%', so a stray directive there would reach the screen
        // as raw text.
        if (it == formats.end()) {
            EXPECT_EQ(text.find('%'), std::string::npos) << row << ": " << text;
            continue;
        }
        ASSERT_EQ(count, int32_t(it->second.size())) << row << ": " << text;
        for (int32_t i = 0; i < count; ++i) EXPECT_EQ(kinds[i], it->second[size_t(i)]) << row << " argument " << i;
    }
    // Colour switches: in these rows every '2' opens the alternate colour
    // and a '1' closes it; no other 1 or 2 appears.
    std::vector<int16_t> coloured = {122, 216, 217, 218};
    for (int16_t row = 145; row <= 168; ++row) coloured.push_back(row);
    for (int16_t row : coloured) {
        bool open = false;
        for (const char c : std::string(GetGameText(row))) {
            if (c == '2') {
                EXPECT_FALSE(open) << row;
                open = true;
            } else if (c == '1') {
                EXPECT_TRUE(open) << row;
                open = false;
            }
        }
        EXPECT_FALSE(open) << row;
    }
    // Rows 166 and 167 count by the briefing's friend test: the flight's
    // hostile sides and the others.
    EXPECT_EQ(std::string(GetGameText(166)).find("riendly"), std::string::npos);
    EXPECT_EQ(std::string(GetGameText(167)).find("ostile"), std::string::npos);
}

TEST_F(GameTextTest, CopiesAreCutToTheirBuffers) {
    Load();
    char buffer[12];
    CopyGameText(buffer, sizeof buffer, 43);  // "Briefing:"
    EXPECT_STREQ(buffer, "Briefing:");
    // "Briefing:" is 9 characters, so only "to" fits before the terminator of the 12-byte buffer.
    // A second append adds nothing to the full buffer.
    AppendGameText(buffer, sizeof buffer, 47);  // "tour 2"
    EXPECT_STREQ(buffer, "Briefing:to");
    AppendGameText(buffer, sizeof buffer, 47);
    EXPECT_STREQ(buffer, "Briefing:to");
    // An unknown row copies an empty string, and a one-byte buffer holds only the terminator.
    CopyGameText(buffer, sizeof buffer, 999);
    EXPECT_STREQ(buffer, "");
    CopyGameText(buffer, 1, 43);
    EXPECT_STREQ(buffer, "");
    // With no terminator within the buffer's size, the append has nowhere to start and leaves all
    // four bytes as they are.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    AppendGameText(unterminated, sizeof unterminated, 43);
    EXPECT_EQ(std::string(unterminated, 4), "abcd") << "a buffer without its terminator is left alone";
}

TEST_F(GameTextTest, TheOtherGroupsOfTheFirstFile) {
    Load();
    char buffer[64];
    GetCraftTypeName(buffer, sizeof buffer, 3);
    EXPECT_STREQ(buffer, "Lance fighter");
    // kOtherKillsName is the one index past the craft types that still has a name. Index 200 gives
    // an empty string.
    GetCraftTypeName(buffer, sizeof buffer, kOtherKillsName);
    EXPECT_STREQ(buffer, "Other craft");
    GetCraftTypeName(buffer, sizeof buffer, 200);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(CountGameTextListStrings(), 5);
    GetGameTextListString(buffer, sizeof buffer, 4);
    EXPECT_STREQ(buffer, "Grey");
    // Launch descriptions exist for indexes 0 to 26, and 27 is empty.
    for (int16_t i = 0; i < 27; ++i) {
        GetLaunchDescription(buffer, sizeof buffer, i);
        EXPECT_STRNE(buffer, "") << i;
    }
    GetLaunchDescription(buffer, sizeof buffer, 27);
    EXPECT_STREQ(buffer, "");
    // The calibration prompt's texts fit its box.
    for (int16_t row = 258; row <= 260; ++row) EXPECT_LE(std::strlen(GetGameText(row)), 36u) << row;
    // After the free, the group getters return empty results and a count of 0, but GetGameText
    // shows "*" rather than "".
    ASSERT_TRUE(Runs([] { FreeGameText(); }));
    GetCraftTypeName(buffer, sizeof buffer, 3);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(CountGameTextListStrings(), 0);
    EXPECT_STREQ(GetGameText(0), "*");
}

}  // namespace
