// The game text manifest and the game text files: the repository's manifest,
// the manifests the writer refuses, and the three files it writes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/front/captions.h"
#include "game/front/gametext.h"
#include "tests/support/manifest.h"
#include "tools/lib/gametext.h"
#include "tools/lib/pqd.h"

namespace {

// The repository's manifest with the line of `row` replaced (or dropped
// when `line` is empty).
std::string WithLine(uint16_t row, const std::string& line) {
    // This edits the repository's own manifest, so each bad case differs from a good one by a
    // single line.
    return manifest_test::WithLine(tools::GameTextManifestText(), row, line);
}

TEST(GameTextManifest, RefusesRowsThatDoNotMatchTheirParameters) {
    struct Row {
        const char* what;
        std::string manifest;
        // An empty reason marks the manifest that must parse.
        const char* reason;  // "" when the manifest is good
    };
    // Each manifest row reads "row, parameters, user, quoted text". Each bad case breaks one rule:
    // the parameters must agree with the % directives, a plain row holds no '%', the text is never
    // empty, the row names its user, and rows must run unbroken to the last.
    const Row rows[] = {
        {"the repository's", tools::GameTextManifestText(), ""},
        {"a number row given a text", WithLine(82, "82 uint CombatScreen \"%s points\""), "do not match"},
        {"a missing argument", WithLine(148, "148 int MissionMapResults \"Tour %d, mission %d\""), "do not match"},
        {"one argument too many", WithLine(34, "34 int,int BlueprintScreen \"Length: %d\""), "do not match"},
        {"a refused directive", WithLine(34, "34 int BlueprintScreen \"Length: %n\""), "do not match"},
        {"a '%' in a plain row", WithLine(81, "81 - CombatScreen \"100% Mission\""), "cannot hold '%'"},
        {"an escaped '%' in a plain row", WithLine(81, "81 - CombatScreen \"100%% Mission\""), "cannot hold '%'"},
        {"an unknown parameter", WithLine(34, "34 float BlueprintScreen \"%d\""), "unknown parameter"},
        {"an empty row", WithLine(7, "7 - none \"\""), "never empty"},
        {"a row without its user", WithLine(7, "7 - - \"Reserve\""), "names its user"},
        {"the old two-word form", WithLine(7, "7 \"Reserve\""), "expected <row>"},
        {"a row missing", WithLine(7, ""), "row 8 where row 7 belongs"},
        {"the last row missing", WithLine(287, ""), "ends at row 287"},
        {"a bad escape", WithLine(7, "7 - none \"a\\qb\""), "unknown escape"},
        {"text after the quote", WithLine(7, "7 - none \"Reserve\" x"), "follows the text"},
    };
    for (const Row& row : rows) {
        std::vector<tools::GameTextEntry> entries;
        std::string error;
        const bool ok = tools::ParseGameTextManifest(row.manifest, entries, error);
        if (row.reason[0] == '\0') {
            EXPECT_TRUE(ok) << row.what << ": " << error;
            // A good manifest gives exactly one entry per game text row.
            EXPECT_EQ(entries.size(), size_t(kGameTextRows)) << row.what;
        } else {
            EXPECT_FALSE(ok) << row.what;
            EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
            // Only errors about the manifest's end, whose reasons begin "ends", have no line to
            // name. Every other error must begin with "line ".
            const bool atTheEnd = std::string(row.reason).rfind("ends", 0) == 0;
            EXPECT_EQ(error.rfind("line ", 0) == 0, !atTheEnd) << row.what << ": names the line: " << error;
        }
    }
}

TEST(GameTextFiles, SplitTheRowsAtTheFilesFirstRows) {
    const std::vector<std::string> rows = tools::GameTextRows();
    const tools::GameTextExtras extras = tools::DemoGameTextExtras();
    const std::vector<tools::PqdContainer> files = tools::GameTextContainers(rows, extras);
    ASSERT_EQ(files.size(), 3u);
    // Every file starts with its TEXT resource. File 0 also holds a second resource, the credits.
    const size_t resources[3] = {2, 1, 1};  // file 0 also holds the credits
    for (size_t f = 0; f < 3; ++f) {
        ASSERT_EQ(files[f].resources.size(), resources[f]) << f;
        EXPECT_EQ(files[f].resources[0].type, "TEXT");
        EXPECT_EQ(files[f].resources[0].name, GameTextResourceName(int16_t(f)));
        // Each file's caption count is the gap between its caption base and the next one's.
        const size_t captions = size_t(kCaptionFileBase[f + 1] - kCaptionFileBase[f]);
        EXPECT_EQ(extras.captions[f].size(), captions) << f;
    }
    EXPECT_EQ(files[0].resources[1].name, "credits");
    EXPECT_GE(extras.craftTypeNames.size(), 85u);
    EXPECT_EQ(extras.craftTypeNames[kOtherKillsName], "Other craft");
    EXPECT_GE(extras.launchDescriptions.size(), 27u);
    // Every credits page holds one to five lines.
    for (const auto& page : extras.credits) {
        EXPECT_GE(page.size(), 1u);
        EXPECT_LE(page.size(), 5u);
    }
    std::vector<std::string> short287(rows.begin(), rows.end() - 1);
    // Dropping the last row, or emptying one, makes the writer throw rather than write short
    // files.
    EXPECT_THROW(tools::GameTextContainers(short287, extras), std::runtime_error);
    std::vector<std::string> withEmpty = rows;
    withEmpty[5] = "";
    EXPECT_THROW(tools::GameTextContainers(withEmpty, extras), std::runtime_error);
}

}  // namespace
