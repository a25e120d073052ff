// The installer's message table, its number formatting and its boxes: the
// message dialog and the choice box with their keys, hot letters and the
// borrowed focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/present/xdialog.h"
#include "lib/present/xfont.h"
#include "setup/install/install.h"
#include "tests/install/installer_fixture.h"

namespace {

using installtest::ColoursIn;
using installtest::RunOptions;
using installtest::RunResult;

class InstallerDialog : public installtest::InstallerFixture {};

TEST_F(InstallerDialog, GroupsStartWhereTheTableSays) {
    const char* const first[39] = {
        "Install Demo",
        "INSTALL DEMO",
        "RECOMMENDED INSTALL",
        "MAXIMUM INSTALL",
        "UNINSTALL DEMO",
        "MINIMUM UNINSTALL",
        "INSTALL UNSUCCESSFUL! INSTALL UNSUCCESSFUL!",
        "INSTALL UNSUCCESSFUL! INSTALL UNSUCCESSFUL!",
        "INSTALL ABORTED! INSTALL ABORTED!",
        "INSTALL UNSUCCESSFUL! INSTALL UNSUCCESSFUL!",
        "Cannot run sound card setup program.  You must first choose one of",
        "INSTALL ABORTED! INSTALL ABORTED!",
        "UNINSTALL ABORTED! UNINSTALL ABORTED!",
        "INSTALL UNSUCCESSFUL! INSTALL UNSUCCESSFUL!",
        "PLAY GAME FAILED! PLAY GAME FAILED!",
        "UNINSTALL ABORTED! UNINSTALL ABORTED!",
        "INSTALL ABORTED! INSTALL ABORTED!",
        "INSTALL SUCCESSFUL! INSTALL SUCCESSFUL!",
        "You cannot select this install option while running the install",
        "Select this option to install Vornax CD Demo.",
        "Recommended install will install the files necessary to run the",
        "The maximum install will place everything except speech files on the",
        "The uninstall option will delete all Vornax CD Demo files",
        "Run the KALIXtm sound card setup program.  This will allow you to",
        "Create a bootdisk.  Refer to manual for more detail.",
        "View readme file for latest changes or revisions that did not",
        "Exit the install program.",
        "Uninstall successful.  All files related to Vornax CD Demo",
        "Uninstall successful.  The only files remaining on your hard",
        "Uninstall successful.  The install directory was kept: it holds",
        "INSTALL ABORTED! INSTALL ABORTED!",
        "UNINSTALL ABORTED! UNINSTALL ABORTED!",
        "The directory you specified holds no install of Vornax CD Demo.",
        "UNINSTALL UNSUCCESSFUL! UNINSTALL UNSUCCESSFUL!",
        "UNINSTALL UNSUCCESSFUL! UNINSTALL UNSUCCESSFUL!",
        "The sound card setup did not finish, and Vornax CD Demo needs it",
        "INSTALL ABORTED! INSTALL ABORTED!",
        "INSTALL ABORTED! INSTALL ABORTED!",
        "The Vornax CD Demo CD could not be read, and the install is unfinished:",
    };
    for (int16_t group = 0; group <= 38; ++group) {
        const int16_t line = FindMessageGroup(group);
        EXPECT_STREQ(InstallerLine(line), first[group]) << "group " << group;
        EXPECT_EQ(line == 0, group == 0) << "group " << group;
    }
    // Group 0's labels, and the last lines of the last groups.
    EXPECT_STREQ(InstallerLine(35), "EXIT");
    EXPECT_STREQ(InstallerLine(36), "");
    EXPECT_STREQ(InstallerLine(FindMessageGroup(29) - 2), "run the install program from the CD-ROM drive.");
    EXPECT_STREQ(InstallerLine(FindMessageGroup(30) - 2), "left as they were.  All Vornax CD Demo files have been removed.");
    EXPECT_STREQ(InstallerLine(FindMessageGroup(36) - 2), "to start.  Choose Set Up Sound Card to complete the install.");
    EXPECT_STREQ(InstallerLine(FindMessageGroup(38) - 2),
                 "Nothing else was changed.  Please insert the CD and install again.");
    EXPECT_STREQ(InstallerLine(INST_MSG_LINES - 2),
                 "the drive would not let it undo all it did.  Choose Install Demo again.");
    // The last line is empty: group 39 would start past the table, so the
    // scan runs out of it.
    EXPECT_EQ(FindMessageGroup(36), 185);
    EXPECT_EQ(FindMessageGroup(37), 191);
    EXPECT_EQ(FindMessageGroup(38), 197);
    EXPECT_STREQ(InstallerLine(INST_MSG_LINES - 1), "");
    for (int16_t group : {int16_t{39}, int16_t{200}, int16_t{-1}}) EXPECT_EQ(FindMessageGroup(group), 0) << group;
}

// The messages added to the table (the folder kept, the CD out, no install
// there, a file that cannot be deleted, the sound set-up missing, the CD out
// after a pilot file was replaced, the CD out and the install unfinished)
// fit the
// message dialog at both scales: each line, and a file's path of the
// longest install path, within its panel, no wider than the widest line of
// the table's own messages, and no group longer than the panel holds.
TEST_F(InstallerDialog, TheAddedMessagesFitTheirBox) {
    for (const bool lowRes : {false, true}) {
        SCOPED_TRACE(lowRes ? "320 x 200" : "640 x 480");
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.lowRes = lowRes;
        int16_t widest = 0, widestOther = 0, longest = 0;
        // The longest path a message names: an install path of the longest
        // length and an 8.3 file name in it.
        const std::string path = "C:\\" + std::string(kLongestInstallPath - 12, 'W') + "\\QENDEMO1\\FILENAME.KPL";
        RunBoxes(options, [&] {
            XFontSelect(static_cast<int16_t>(DisplayScale - 1));
            SetMessageSubject(path.c_str());
            for (int16_t group = 6; group <= INSTALL_NO_CD_UNFINISHED; ++group) {
                int16_t lines = 0;
                for (int16_t line = FindMessageGroup(group); InstallerLine(line)[0] != 0; ++line, ++lines) {
                    const char* text = std::string(InstallerLine(line)) == kSubjectLine ? MessageSubject() : InstallerLine(line);
                    const int16_t width = static_cast<int16_t>(XFontStringWidth(text));
                    int16_t& most = group >= UNINSTALL_FOLDER_KEPT ? widest : widestOther;
                    most = std::max(most, width);
                }
                if (group >= UNINSTALL_FOLDER_KEPT) longest = std::max(longest, lines);
            }
            return 0;
        });
        // The panel holds 6 lines (5 at 320 x 200).
        EXPECT_LE(longest, lowRes ? 5 : 6);
        EXPECT_GT(widest, 0);
        // The panel is 580 pixels wide (290).
        EXPECT_LT(widest, lowRes ? 290 : 580);
        EXPECT_LE(widest, widestOther);
    }
}

TEST_F(InstallerDialog, ThousandsCommasAndRequirementLines) {
    struct Row {
        const char* number;
        const char* text;
    };
    for (const Row& row : {Row{"", ""}, Row{"0", "0"}, Row{"999", "999"}, Row{"1000", "1,000"},
                           Row{"40000", "40,000"}, Row{"95000000", "95,000,000"}}) {
        std::string number = row.number;
        InsertThousandsCommas(number);
        EXPECT_EQ(number, row.text);
    }
    EXPECT_EQ(RequirementLine(1), "approx. Hard disk requirement: 40,000 Bytes");
    EXPECT_EQ(RequirementLine(2), "approx. Hard disk requirement: 30 Megs (32,000,000 Bytes)");
    EXPECT_EQ(RequirementLine(3), "approx. Hard disk requirement: 90 Megs (95,000,000 Bytes)");
    for (int16_t group : {int16_t{0}, int16_t{4}, int16_t{19}}) EXPECT_EQ(RequirementLine(group), "") << group;
}

TEST_F(InstallerDialog, HotLettersOfTheChoiceBox) {
    struct Row {
        const char* labels[3];
        const char* letters;  // of the buttons that have a label
    };
    const Row rows[] = {
        {{"PLAY", "INSTALL", "EXIT"}, "pie"},
        {{"PLAY", "EXIT", "CANCEL"}, "pec"},
        {{"YES", "NO", nullptr}, "yn"},
        // A second label that starts with the first's letter takes its next.
        {{"PLAY", "PASS", nullptr}, "pa"},
        // The third passes over the first's letter and the second's.
        {{"OKAY", "OPEN", "OTHER"}, "opt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.labels[0] + std::string(" ") + row.labels[1]);
        std::string letters;
        for (int16_t n = 1; n <= 3 && row.labels[n - 1] != nullptr; ++n) {
            const int16_t index = ChoiceHotKeyIndex(n, row.labels[0], row.labels[1], row.labels[2]);
            letters += static_cast<char>(std::tolower(static_cast<unsigned char>(row.labels[n - 1][index])));
        }
        EXPECT_EQ(letters, row.letters);
    }
}

TEST_F(InstallerDialog, CalibrationTextsAreTheTablesLines) {
    struct Row {
        int16_t step;
        int16_t size;
        const char* text;
    };
    const Row rows[] = {
        {0, 64, "Center Joystick and Press Button"},
        {1, 64, "Move Joystick to Top/Left and Press Button"},
        {2, 64, "Move Joystick to Bottom/Right and Press Button"},
        {2, 5, "Move"},
        {3, 64, ""},
    };
    for (const Row& row : rows) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        GetCalibrationText(buffer, row.size, row.step);
        EXPECT_STREQ(buffer, row.text) << row.step;
    }
}

// The choice box's keys: Tab moves the frame over the present buttons, Enter
// presses the framed one, a hot letter presses its button; the menu's
// focus comes back when the box closes.
TEST_F(InstallerDialog, ChoiceBoxKeys) {
    struct Row {
        const char* what;
        std::vector<std::string> keys;
        int16_t result;
        std::vector<int16_t> frames;  // the framed button after each key
    };
    const Row rows[] = {
        {"Tab alternates between YES and NO; Enter presses the framed one",
         {"key press Tab", "key press Tab", "key press Tab", "key press Enter"}, 2, {2, 1, 2}},
        {"Enter on YES", {"key press Enter"}, 1, {}},
        {"n answers NO", {"type n"}, 2, {}},
        {"y answers YES", {"type y"}, 1, {}},
        {"N does nothing", {"type N", "type y"}, 1, {1}},
    };
    for (const bool lowRes : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (lowRes ? " at 320 x 200" : ""));
            installtest::ResetInstallerProgramState();
            RunOptions options;
            options.lowRes = lowRes;
            int ms = 3000;
            for (size_t k = 0; k < row.keys.size(); ++k) {
                options.script += std::to_string(ms) + "ms " + row.keys[k] + "\n";
                options.script += std::to_string(ms + 100) + "ms capture key" + std::to_string(k) + "\n";
                ms += 200;
            }
            int16_t focusAfter = 0, describedAfter = 0;
            const RunResult run = RunBoxes(options, [&] {
                FocusedMenuItem = INST_MENU_README;
                const int16_t answer = ShowQuestionBox("Do you wish to abort", "the install process?", "YES", "NO");
                focusAfter = FocusedMenuItem;
                describedAfter = DescribedMenuItem;
                return answer;
            });
            EXPECT_EQ(run.code, row.result);
            for (size_t k = 0; k < row.frames.size(); ++k)
                EXPECT_EQ(run.at.at("key" + std::to_string(k)).focused, row.frames[k]) << "after key " << k;
            EXPECT_EQ(focusAfter, INST_MENU_README);
            EXPECT_EQ(describedAfter, INST_MENU_README);
        }
    }
}

// The message dialog: Enter and "o" close it; the added messages draw their
// text and a group past the messages shows an empty panel; the dialog of group 1 with its requirement line is
// pinned by hash at both scales.
TEST_F(InstallerDialog, MessageDialog) {
    struct Row {
        const char* what;
        bool lowRes;
        int16_t group;
        const char* key;
        const char* hash;  // of the open dialog; "" not pinned
    };
    const Row rows[] = {
        {"Enter closes", false, 1, "key press Enter", "6ae28d9b33bfaf28"},
        {"o closes", true, 1, "type o", "2365a5c1b3ee8e0a"},
        {"the folder-kept message draws its text", false, 29, "type o", ""},
        {"the file-named message draws its text", false, 33, "type o", ""},
        {"the kept-pilot message draws its text", false, 36, "type o", ""},
        {"the empty-pilot message draws its text", false, 37, "type o", ""},
        {"the unfinished-install message draws its text", false, 38, "type o", ""},
        {"group 39 draws no text", false, 39, "type o", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.lowRes = row.lowRes;
        options.script = std::string("3s capture open\n3.2s ") + row.key + "\n";
        int16_t focusAfter = 0;
        const RunResult run = RunBoxes(options, [&] {
            FocusedMenuItem = INST_MENU_SOUND_CARD;
            const int16_t result = ShowMessageGroup(row.group);
            focusAfter = FocusedMenuItem;
            return result;
        });
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(focusAfter, INST_MENU_SOUND_CARD);
        ASSERT_EQ(run.at.count("open"), 1u);
        EXPECT_EQ(run.at.at("open").focused, 1) << "OKAY is framed";
        if (row.hash[0] != 0) {
            EXPECT_EQ(run.at.at("open").hash, row.hash);
        }
        if (row.group >= 29) {
            // Inside the panel's frame only its face (logical colour 24)
            // when the group is empty, its text's ink too when not.
            EXPECT_EQ(ColoursIn(run.at.at("open").frame, 40, 213, 600, 278).size(),
                      row.group <= INSTALL_NO_CD_UNFINISHED ? 2u : 1u);
        }
    }
}

// The messages that name a file, as the player sees them at both scales:
// whole sentences round the file's path, pinned by the screen's hash
// (ORVIK_FRAME_PNG=PREFIX writes them, to look at): a file that cannot be
// deleted, and the CD out after a damaged pilot file was kept aside or an
// empty one replaced.
TEST_F(InstallerDialog, TheMessagesNamingAFileAsShown) {
    struct Row {
        int16_t group;
        const char* subject;
        bool lowRes;
        const char* hash;
    };
    const Row rows[] = {
        {UNINSTALL_NOTHING_DELETED, "C:\\KWODEMOS\\QENDEMO\\READ.ME", false, "c2954bcf90fe6fda"},
        {UNINSTALL_NOTHING_DELETED, "C:\\KWODEMOS\\QENDEMO\\READ.ME", true, "f604c7868af0ef8a"},
        {INSTALL_NO_CD_PILOT_KEPT, "C:\\KWODEMOS\\QENDEMO\\DEMO.BAD", false, "e713ddbe8eca8179"},
        {INSTALL_NO_CD_PILOT_KEPT, "C:\\KWODEMOS\\QENDEMO\\DEMO.BAD", true, "b3723361e9c3c9ff"},
        {INSTALL_NO_CD_EMPTY_PILOT_REPLACED, "C:\\KWODEMOS\\QENDEMO\\DEMO.KPL", false, "e43fb56a71e501e4"},
        {INSTALL_NO_CD_EMPTY_PILOT_REPLACED, "C:\\KWODEMOS\\QENDEMO\\DEMO.KPL", true, "e3fbd7c9a9bbd8d8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("group " + std::to_string(row.group) + (row.lowRes ? " at 320 x 200" : " at 640 x 480"));
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.lowRes = row.lowRes;
        options.script = "3s capture box\n3.5s key press Enter\n";
        const RunResult run = RunBoxes(options, [&] {
            SetMessageSubject(row.subject);
            return ShowMessageGroup(row.group);
        });
        const installtest::Snapshot& box = run.at.at("box");
        EXPECT_EQ(box.group, row.group);
        EXPECT_EQ(box.hash, row.hash);
        if (const char* out = std::getenv("ORVIK_FRAME_PNG"))
            pc::writePng(std::string(out) + "-" + std::to_string(row.group) + (row.lowRes ? "-320.png" : "-640.png"),
                         pc::toImage(box.frame));
    }
}

}  // namespace
