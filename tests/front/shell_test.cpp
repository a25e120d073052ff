// The shell: the skip keys of cut-scenes, and the openers of files in the
// resource folder and in the install directory (bounded paths, stream
// notification by install kind, a missing PQD named on standard error).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/front/startenv.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xio.h"
#include "lib/platform/xtimer.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "tests/front/library_fixture.h"

namespace {

// Each test runs against the fixture's machine. SetUp points the global Shell at this fixture's
// own `record`, so a test can reset its fields between rows, as the skip test does with
// `record.skip`.
class ShellTest : public fronttest::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        Start();
        Shell = &record;
    }

    ShellRecord record{};
};

// ------------------------------------------------------------------ skip keys

enum class Input { None, Enter, Space, OtherKey, FirstButton, SecondButton };

// What the player did since the last frame, as the next poll reports it.
void Give(pc::Machine& m, Input input) {
    // Flushing and taking any queued key first keeps an earlier row's input from reaching this
    // row's poll.
    XIoFlush();
    XIoTakeKey();
    // The key goes down and up before the single poll at the end of Give, so that poll sees a
    // finished keystroke rather than a held key.
    const auto key = [&](const char* name) {
        const int32_t code = pc::scriptKeyCode(name);
        m.keyboard().press(code);
        m.keyboard().release(code);
    };
    // The button is held across one frame wait and poll, so that poll sees it down. The release is
    // then seen by the closing poll, which gives a press and a release on two polls.
    const auto click = [&](int button) {
        m.mouse().hostButton(button, true);
        XTimerWaitFrame();
        XIoPoll();
        m.mouse().hostButton(button, false);
    };
    switch (input) {
    case Input::None: break;
    case Input::Enter: key("enter"); break;
    case Input::Space: key("space"); break;
    case Input::OtherKey: key("x"); break;
    case Input::FirstButton: click(1); break;
    case Input::SecondButton: click(2); break;
    }
    // The closing frame wait and poll make the input visible to the next CheckSkipInput, as "the
    // next poll reports it".
    XTimerWaitFrame();
    XIoPoll();
}

// Each row feeds one input, sets the library result, then calls CheckSkipInput once. Enter or the
// second button store the skip id; Space or the first button store the go-on id. Both set the skip
// flag and return 1. Reaching the end with no input stores go-on with the flag left at 0. A result
// of 0 makes the call return 0 and leave `out` alone. Another screen's result such as 180 does
// not.
TEST_F(ShellTest, SkipKeysStoreTheirIdAndTheSkipFlag) {
    // 777 is a sentinel: any row that expects CheckSkipInput to return 0 also expects `out` to
    // still read 777, so the call must not write it.
    constexpr ScreenId kUntouched = 777, kGoOn = 100, kSkip = 110;
    struct Row {
        const char* what;
        Input input;
        int16_t atEnd;
        int16_t result;  // the library result code
        int16_t stored;
        ScreenId out;
        int16_t skipFlag;
    };
    const Row rows[] = {
        {"Enter skips", Input::Enter, 0, -1, 1, kSkip, 1},
        {"the second button skips", Input::SecondButton, 0, -1, 1, kSkip, 1},
        {"Space goes on", Input::Space, 0, -1, 1, kGoOn, 1},
        {"the first button goes on", Input::FirstButton, 0, -1, 1, kGoOn, 1},
        {"the end goes on without the flag", Input::None, 1, -1, 1, kGoOn, 0},
        {"Enter at the end still skips", Input::Enter, 1, -1, 1, kSkip, 1},
        {"nothing", Input::None, 0, -1, 0, kUntouched, 0},
        {"another key", Input::OtherKey, 0, -1, 0, kUntouched, 0},
        {"a quit under way: Enter", Input::Enter, 0, 0, 0, kUntouched, 0},
        {"a quit under way: the first button", Input::FirstButton, 0, 0, 0, kUntouched, 0},
        {"a quit under way: the end", Input::None, 1, 0, 0, kUntouched, 0},
        {"another screen's result does not stop it", Input::Space, 0, 180, 1, kGoOn, 1},
    };
    ASSERT_TRUE(Runs([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            record.skip = 0;
            Give(*machine, row.input);
            // The result is set after Give's polls, so the result CheckSkipInput sees is exactly
            // the row's, with -1 standing for none.
            XLibSetResult(row.result);
            ScreenId out = kUntouched;
            EXPECT_EQ(CheckSkipInput(&out, kGoOn, kSkip, row.atEnd), row.stored);
            EXPECT_EQ(out, row.out);
            EXPECT_EQ(GetSkipFlag(), row.skipFlag);
        }
        // Resetting afterwards keeps the last row's result of 180 from carrying into later tests
        // on the same fixture.
        XLibResetResult();
    }));
}

// ------------------------------------------------------------------ file openers

// "QENDEMO" and "\." up to 99 characters: the install directory at its
// longest, naming C:\QENDEMO.
std::string LongestInstallDirectory() {
    // The loop appends "\." pairs while two more still fit in kInstallDirectorySize - 1. With a
    // size of 100 that is 7 + 46 × 2 = 99 characters. Each "\." names the same folder, so the
    // result still resolves to C:\QENDEMO.
    std::string directory = "QENDEMO";
    while (directory.size() + 2 <= kInstallDirectorySize - 1) directory += "\\.";
    return directory;
}

TEST_F(ShellTest, InstallPathsFitOrFailWhole) {
    // The host file is upper-case while every row opens "foption.cfg", so the rows that open rely
    // on the opener matching names regardless of case.
    PutHostFile(tree.install / "FOPTION.CFG", "options");
    const std::string longest = LongestInstallDirectory();
    // This assertion catches a parity mismatch: the directory could end one character short of the
    // buffer instead of filling it exactly.
    ASSERT_EQ(longest.size(), kInstallDirectorySize - 1);
    // Cut anywhere, this name would still name the file.
    std::string tooLong = "foption.cfg";
    while (longest.size() + tooLong.size() + 4 < kInstallPathSize) tooLong += "\\.";
    // tooLong grows until the drive letter, colon, two backslashes (the 4) and both parts reach
    // kInstallPathSize, leaving no byte for the terminator. Because the repeated "\." parts name
    // the same folder, a cut-off copy could still open the file. A failure therefore shows that
    // the opener refuses the whole path rather than truncating it.
    struct Row {
        const char* what;
        char drive;
        std::string directory, name;
        bool opens;
    };
    const Row rows[] = {
        {"plain", 'c', "QENDEMO", "foption.cfg", true},
        {"the longest directory", 'c', longest, "foption.cfg", true},
        {"a path that does not fit", 'c', longest, tooLong, false},
        {"no install drive known", 0, "QENDEMO", "foption.cfg", false},
        {"a missing file", 'c', "QENDEMO", "nosuch.cfg", false},
    };
    ASSERT_TRUE(Runs([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // InstallDrive and InstallDirectory are the globals the opener builds its path from; a
            // drive of 0 must make it fail.
            InstallDrive = row.drive;
            std::strcpy(InstallDirectory, row.directory.c_str());
            pc::File* file = OpenInstallFile(row.name.c_str(), "rb");
            EXPECT_EQ(file != nullptr, row.opens);
            if (file == nullptr) continue;
            // The zeroed eighth byte terminates the seven bytes read, so the string comparison
            // below is bounded.
            char text[8] = {};
            EXPECT_EQ(XFileRead(file, text, 7), 1);
            EXPECT_STREQ(text, "options");
            CloseInstallFile(file);
        }
    }));
}

// With notification switched on before each open, it reads 0 while the file is open. After the
// close, or after a failed open, it is back on only for install kind 0; kinds 1 and 2 leave it
// off.
TEST_F(ShellTest, StreamNotificationFollowsTheInstallKind) {
    PutHostFile(tree.install / "FOPTION.CFG", "options");
    ASSERT_TRUE(Runs([&] {
        InstallDrive = 'c';
        std::strcpy(InstallDirectory, "QENDEMO");
        for (uint8_t kind : {0, 1, 2}) {
            SCOPED_TRACE(int(kind));
            InstallKind = kind;
            // Switching it on again before each open makes every check start from the same state,
            // whatever the previous kind left.
            XFileStreamNotifyOn();
            pc::File* file = OpenInstallFile("foption.cfg", "rb");
            ASSERT_NE(file, nullptr);
            EXPECT_EQ(XFileStreamNotify(), 0) << "off while the file is open";
            CloseInstallFile(file);
            EXPECT_EQ(XFileStreamNotify(), kind == 0 ? 1 : 0);
            XFileStreamNotifyOn();
            EXPECT_EQ(OpenInstallFile("nosuch.cfg", "rb"), nullptr);
            EXPECT_EQ(XFileStreamNotify(), kind == 0 ? 1 : 0) << "a failed open ends its bracket as a close does";
        }
    }));
}

// The second call finds the file already gone and the third names a file that never existed. The
// last failure code still being 0 shows that neither case recorded a failure.
TEST_F(ShellTest, DeletingRemovesTheInstallFileAndIgnoresAMissingOne) {
    PutHostFile(tree.install / "__TEMP__.KPL", "pilot");
    ASSERT_TRUE(Runs([&] {
        InstallDrive = 'c';
        std::strcpy(InstallDirectory, "QENDEMO");
        DeleteInstallFile("__temp__.kpl");
        DeleteInstallFile("__temp__.kpl");
        DeleteInstallFile("nosuch.kpl");
    }));
    EXPECT_FALSE(std::filesystem::exists(tree.install / "__TEMP__.KPL"));
    EXPECT_EQ(XLibLastFailure().code, 0);
}

TEST_F(ShellTest, ResourceFilesOpenFromTheResourceFolder) {
    PutHostFile(tree.install / "RESOURCE" / "QENSPCH2.PQD", "x");
    ASSERT_TRUE(Runs([&] {
        // dravon.pqd is not put by this test, so it comes from what the fixture already provides;
        // only QENSPCH2.PQD is added here.
        XResFile* shell = OpenResourceFile("dravon.pqd");
        EXPECT_NE(shell, nullptr);
        XResCloseFile(shell);

        testing::internal::CaptureStderr();
        EXPECT_EQ(OpenResourceFile("nosuch.pqd"), nullptr);
        EXPECT_EQ(OpenResourceFile(std::string(300, 'a').c_str()), nullptr) << "a path that does not fit";
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("RESOURCE\\NOSUCH.PQD: missing\n"), std::string::npos) << errors;

        // OpenResourceDirFile opens a file in the resource folder by plain name and returns null
        // when it is absent. The file is closed only when it opened, so a failed open is never
        // passed to XFileClose.
        pc::File* optional = OpenResourceDirFile("qenspch2.pqd", "rb");
        EXPECT_NE(optional, nullptr);
        if (optional != nullptr) XFileClose(optional);
        EXPECT_EQ(OpenResourceDirFile("qenmus2.pqd", "rb"), nullptr);
    }));
}

}  // namespace
