// The CD taken out while the installer starts, before or while it reads its
// fonts, palettes and pictures: the "Please reinsert" prompt and the menu
// can be read with what could be loaded and the installer's own fonts and
// palette; once the CD is back (RETRY, or FAIL and the CD back, then Install
// Demo) the screens are those of a start with the CD in all along, and
// Uninstall Demo ends as from the CD. And the CD taken out while Install
// Demo repairs a damaged pilot file: what FAIL then says is true.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lib/present/xfont.h"
#include "tests/install/installer_fixture.h"

namespace {

using installtest::ColoursIn;
using installtest::kLabelWhite;
using installtest::RunOptions;
using installtest::RunResult;
using installtest::Snapshot;

// What the start had read from the CD when it went out.
struct Loaded {
    bool standard = false;  // the standard palette
    bool back = false;      // the background palette
    bool background = false;
    bool operator==(const Loaded&) const = default;
};

// The instants at which the CD goes out, after power-on, each leaving the
// start with another part of its resources read (the fonts go first, then
// the standard palette, the background palette, the background and the
// dialog pieces), and the prompt's screen then at 640 x 480 and 320 x 200:
// the installer's own fonts draw as the CD's, and its own palette shows the
// logical colours as the CD's does (only the text's shadow, palette entry
// 16, is black instead of the darkest grey).
struct Instant {
    const char* what;
    int ms;
    Loaded loaded;
    const char* prompt[2];
};
const Instant kInstants[] = {
    {"nothing read", 200, {}, {"89ca519e3b77813b", "4455b0e764d41a71"}},
    {"only the fonts read", 720, {}, {"89ca519e3b77813b", "4455b0e764d41a71"}},
    {"the fonts and the standard palette read", 850, {true, false, false}, {"b6c5b571c0323f83", "34be1835af502751"}},
    // Out in the middle of a read: what it was reading is stood in for too.
    {"out while the fonts are read", 550, {}, {"89ca519e3b77813b", "4455b0e764d41a71"}},
    {"out while the dialog pieces are read", 1100, {true, true, true}, {"4f34d3ffbcada2c5", "6d20d7f13ddfd2d5"}},
};

class CdOutAtTheStart : public installtest::InstallerFixture {
protected:
    // A run whose script starts with the CD out at `ms` (none: in all
    // along), noting what the start had loaded at the first capture.
    RunResult RunWithCdOut(int ms, const std::vector<std::string>& events, bool lowRes = false,
                           Loaded* loaded = nullptr) {
        installtest::ResetInstallerProgramState();
        RunOptions options;
        if (lowRes) options.args = {"/320", "/ILAUNCH"};
        if (ms >= 0) options.script = std::to_string(ms) + "ms medium D out\n";
        options.script += installtest::Timed(events, 1500);
        bool noted = false;
        options.onCapture = [&](const std::string&) {
            if (noted || loaded == nullptr) return;
            noted = true;
            *loaded = Loaded{InstallerStandardPalette != nullptr, InstallerBackPalette != nullptr,
                             InstallerBackground != nullptr};
        };
        return Run(options);
    }
};

// The pixels of the rectangle in the colour.
int CountColour(const pc::IndexedFrame& frame, int left, int top, int right, int bottom, uint32_t colour) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (frame.palette[frame.pixels[static_cast<size_t>(y) * frame.width + x]] == colour) ++count;
    return count;
}

// The prompt's two lines and its buttons' labels stand out from its face:
// white text on the box, which is not black, in the box's place at the
// display's scale.
void ExpectReadablePrompt(const Snapshot& prompt, bool lowRes) {
    EXPECT_EQ(prompt.choice, "Please reinsert Vornax");
    const int s = lowRes ? 2 : 1;
    const pc::IndexedFrame& f = prompt.frame;
    // The box, 300 x 100 (150 x 50), in the middle of the display.
    const int left = (f.width - 300 / s) / 2, top = (f.height - 100 / s) / 2;
    const int right = left + 300 / s, bottom = top + 100 / s;
    EXPECT_GT(ColoursIn(f, left, top, right, bottom).size(), 2u) << "the box, its text and its buttons";
    EXPECT_EQ(ColoursIn(f, left + 20 / s, top + 20 / s, left + 30 / s, top + 22 / s).count(0xFF000000), 0u)
        << "the box's face is not black";
    // The text lines in the box's upper half, the labels in its lower.
    const int middle = (top + bottom) / 2;
    EXPECT_GT(CountColour(f, left, top, right, middle, kLabelWhite), 100 / s) << "the prompt's lines";
    EXPECT_GT(CountColour(f, left, middle, (left + right) / 2, bottom, kLabelWhite), 10 / s) << "RETRY";
    EXPECT_GT(CountColour(f, (left + right) / 2, middle, right, bottom, kLabelWhite), 10 / s) << "FAIL";
}

// The prompt at each instant, over an install (the start asks for the CD
// before it offers PLAY): it can be read whatever the start had read, at
// both scales, and its screen is pinned.
TEST_F(CdOutAtTheStart, ThePromptCanBeReadWhateverTheStartHadRead) {
    for (const bool lowRes : {false, true}) {
        for (const Instant& instant : kInstants) {
            SCOPED_TRACE(std::string(instant.what) + (lowRes ? " at 320 x 200" : " at 640 x 480"));
            PutMarker("C:\\GAMES\\DEMO", true);
            Loaded loaded;
            const RunResult run = RunWithCdOut(instant.ms, {"capture prompt", "type f", "type e", "type f"}, lowRes,
                                               &loaded);
            ASSERT_EQ(run.at.count("prompt"), 1u);
            EXPECT_TRUE(loaded == instant.loaded) << "the CD went out in the state the row names";
            ExpectReadablePrompt(run.at.at("prompt"), lowRes);
            EXPECT_EQ(run.code, INST_RESULT_EXIT) << "FAIL, Exit Install asks again, FAIL";
            EXPECT_EQ(run.at.at("prompt").hash, instant.prompt[lowRes ? 1 : 0]) << "the prompt";
        }
    }
}

// The CD back: the prompt can still be read, and after RETRY the play
// question that follows, and the menu after INSTALL, are the screens of a
// start with the CD in all along.
TEST_F(CdOutAtTheStart, RetryWithTheCdBackShowsTheScreensOfAStartWithTheCdIn) {
    PutMarker("C:\\GAMES\\DEMO", true);
    const std::vector<std::string> after = {"capture play", "type i", "capture menu", "type e", "type e"};
    const RunResult in = RunWithCdOut(-1, after);
    ASSERT_EQ(in.at.at("play").choice, InstallerLine(INST_LINE_PLAY_QUESTION));
    for (const Instant& instant : kInstants) {
        SCOPED_TRACE(instant.what);
        std::vector<std::string> events = {"medium D in", "capture back", "type r"};
        events.insert(events.end(), after.begin(), after.end());
        const RunResult run = RunWithCdOut(instant.ms, events);
        ExpectReadablePrompt(run.at.at("back"), false);
        EXPECT_EQ(run.at.at("play").choice, InstallerLine(INST_LINE_PLAY_QUESTION));
        EXPECT_EQ(run.at.at("play").hash, in.at.at("play").hash) << "the play question";
        EXPECT_EQ(run.at.at("menu").hash, in.at.at("menu").hash) << "the menu";
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
    }
}

// FAIL at the prompt (or, from an empty disk, no prompt at all): the menu
// can be read, on black with nothing of the prompt behind its buttons; with
// the CD back, Install Demo's path dialog and the menu after CANCEL are the
// screens of a start with the CD in all along.
TEST_F(CdOutAtTheStart, AfterFailTheMenuCanBeReadAndTheCdBackDrawsItWhole) {
    // Tab ends the path's editing (its caret blinks), Tab and Enter press
    // CANCEL.
    const std::vector<std::string> after = {"medium D in", "type i",          "key press Tab", "capture path",
                                            "key press Tab", "key press Enter", "capture menu",  "type e",
                                            "type e"};
    for (const bool installed : {true, false}) {
        std::filesystem::remove_all(hd);
        std::filesystem::create_directories(hd);
        if (installed) PutMarker("C:\\GAMES\\DEMO", true);
        // With the CD in all along, the play question is answered INSTALL.
        std::vector<std::string> inEvents = after;
        if (installed) inEvents.insert(inEvents.begin(), "type i");
        const RunResult in = RunWithCdOut(-1, inEvents);
        for (const Instant& instant : kInstants) {
            SCOPED_TRACE(std::string(installed ? "an install, " : "an empty disk, ") + instant.what);
            std::vector<std::string> events = {"capture failed"};
            if (installed) events.insert(events.begin(), "type f");
            events.insert(events.end(), after.begin(), after.end());
            const RunResult run = RunWithCdOut(instant.ms, events);
            const Snapshot& failed = run.at.at("failed");
            EXPECT_EQ(failed.choice, "") << "the menu runs";
            // Nothing but black where the prompt's box was, beside the
            // buttons; Uninstall Demo's label in white.
            if (!instant.loaded.background) {
                EXPECT_EQ(ColoursIn(failed.frame, 170, 190, 255, 290).size(), 1u);
                EXPECT_EQ(ColoursIn(failed.frame, 385, 190, 470, 290).size(), 1u);
            }
            EXPECT_EQ(ColoursIn(failed.frame, 261, 190, 379, 202).count(kLabelWhite), 1u);
            EXPECT_EQ(run.at.at("path").hash, in.at.at("path").hash) << "Install Demo's path dialog";
            EXPECT_EQ(run.at.at("menu").hash, in.at.at("menu").hash) << "the menu after CANCEL";
            EXPECT_EQ(run.code, INST_RESULT_EXIT);
        }
    }
}

// FAIL at the start's prompt with the CD put back first: the menu says
// nothing of the sound set-up, which is in place, and is the very screen
// that FAIL with the CD still out leaves; Exit Install, which finds the CD,
// then offers PLAY.
TEST_F(CdOutAtTheStart, FailWithTheCdBackSaysNothingUntrue) {
    PutMarker("C:\\GAMES\\DEMO", true);
    const RunResult out = RunWithCdOut(200, {"type f", "capture menu", "type e", "type f"});
    ASSERT_EQ(out.at.count("menu"), 1u);
    EXPECT_EQ(out.code, INST_RESULT_EXIT);
    const RunResult back =
        RunWithCdOut(200, {"medium D in", "type f", "capture menu", "type e", "capture play", "type e"});
    ASSERT_EQ(back.at.count("menu"), 1u);
    EXPECT_EQ(back.at.at("menu").group, 0) << "no message over the menu";
    EXPECT_EQ(back.at.at("menu").choice, "");
    EXPECT_EQ(back.at.at("menu").hash, out.at.at("menu").hash) << "the menu after FAIL";
    EXPECT_EQ(back.at.at("play").choice, InstallerLine(INST_LINE_PLAY_QUESTION)) << "Exit Install offers PLAY";
    EXPECT_EQ(back.code, INST_RESULT_EXIT);
}

// The CD out as the installer starts and FAIL at its prompt (from an
// install; from an empty disk the start asks nothing), the CD still out:
// Install Demo asks for the CD once its path is given, as it does whenever
// the CD is out (the installer runs from the CD: message 18 is not its
// word), and after FAIL says that nothing was installed.
TEST_F(CdOutAtTheStart, InstallDemoAfterFailAsksForTheCd) {
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "an install" : "an empty disk");
        std::filesystem::remove_all(hd);
        std::filesystem::create_directories(hd);
        if (installed) PutMarker("C:\\GAMES\\DEMO", true);
        std::vector<std::string> events = {"type i",       "key press Enter", "key press Enter", "capture asked",
                                           "type f",       "capture told",    "key press Enter", "type e"};
        if (installed) {
            events.insert(events.begin(), "type f");
            events.push_back("type f");
        }
        const RunResult run = RunWithCdOut(200, events);
        ASSERT_EQ(run.at.count("asked"), 1u);
        EXPECT_NE(run.at.at("asked").group, 18) << "message 18";
        ExpectReadablePrompt(run.at.at("asked"), false);
        EXPECT_EQ(run.at.at("told").group, INSTALL_NO_CD) << "nothing was installed";
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
        EXPECT_FALSE(std::filesystem::exists(hd / "KWODEMOS")) << "nothing was made";
    }
}

// FAIL at the start's prompt, then Uninstall Demo with the suggested path:
// with the CD put back before it, its path dialog and the uninstall are
// those of an installer from the CD at any other time (the dialog drawn
// with what the CD holds; no message over the menu after the uninstall,
// and the menu stays: the screens of an uninstall with the CD in all
// along); with the CD still out, it asks for the CD, and FAIL says that
// nothing was deleted. The installer never says "run install from the
// CD-ROM drive", nor ends.
TEST_F(CdOutAtTheStart, UninstallAfterFailEndsAsFromTheCd) {
    // Tab ends the path's editing (its caret blinks), Enter presses
    // CONTINUE.
    const std::vector<std::string> after = {"type u", "key press Tab", "capture path", "key press Enter",
                                            "capture after", "type e"};
    PutMarker("C:\\GAMES\\DEMO", true);
    std::vector<std::string> inEvents = after;
    inEvents.insert(inEvents.begin(), "type i");
    const RunResult in = RunWithCdOut(-1, inEvents);
    ASSERT_EQ(in.at.count("after"), 1u);
    EXPECT_EQ(in.at.at("after").group, 0) << "no message after an uninstall from the CD";
    EXPECT_EQ(in.code, INST_RESULT_EXIT);

    PutMarker("C:\\GAMES\\DEMO", true);
    std::vector<std::string> events = after;
    events.insert(events.begin(), {"medium D in", "type f"});
    const RunResult back = RunWithCdOut(200, events);
    ASSERT_EQ(back.at.count("after"), 1u);
    EXPECT_EQ(back.at.at("after").group, 0) << "a message over the menu";
    EXPECT_EQ(back.at.at("after").choice, "");
    EXPECT_EQ(back.at.at("path").hash, in.at.at("path").hash) << "Uninstall Demo's path dialog";
    EXPECT_EQ(back.at.at("after").hash, in.at.at("after").hash) << "the menu after the uninstall";
    if (const char* out = std::getenv("ORVIK_FRAME_PNG")) {
        pc::writePng(std::string(out) + "-in.png", pc::toImage(in.at.at("after").frame));
        pc::writePng(std::string(out) + "-back.png", pc::toImage(back.at.at("after").frame));
    }
    EXPECT_EQ(back.code, INST_RESULT_EXIT) << "the installer stays until Exit Install";
    EXPECT_FALSE(std::filesystem::exists(hd / "GAMES" / "DEMO")) << "the install was removed";

    PutMarker("C:\\GAMES\\DEMO", true);
    const RunResult out = RunWithCdOut(200, {"type f", "type u", "key press Enter", "key press Enter", "capture asked",
                                             "type f", "capture told", "key press Enter", "capture menu", "type e",
                                             "type f"});
    ASSERT_EQ(out.at.count("asked"), 1u);
    ExpectReadablePrompt(out.at.at("asked"), false);
    EXPECT_EQ(out.at.at("told").group, UNINSTALL_NO_CD) << "nothing was deleted";
    EXPECT_EQ(out.at.at("menu").group, 0);
    EXPECT_EQ(out.at.at("menu").choice, "");
    EXPECT_EQ(out.code, INST_RESULT_EXIT) << "Exit Install asks for the CD, FAIL";
    EXPECT_TRUE(std::filesystem::exists(hd / "GAMES" / "DEMO" / "DEMO.KPL")) << "nothing was deleted";
}

// The installed demo whose pilot file the game cannot read (cut to 100
// bytes), installed again: the CD taken out while Install Demo copies, and
// FAIL. Before the CD's pilot was put in place the message says that
// nothing was installed, and the disk is as it was, with its marker; after,
// the message names DEMO.BAD, which holds the damaged bytes (over an older
// DEMO.BAD, which the message tells of), and DEMO.KPL holds the CD's pilot.
// The drive refusing the marker's rename back once changes none of this
// (it is tried again); refusing it for good (the drive stopped) leaves the
// install unfinished, pending, and the message says so. The message as the
// player sees it is pinned (ORVIK_FRAME_PNG=PREFIX writes it, to look at).
TEST_F(CdOutAtTheStart, FailDuringTheRepairOfAPilotSaysWhatIsTrue) {
    struct Row {
        int ms;  // the CD out
        bool older;            // an older DEMO.BAD beside the damaged pilot
        const char* refused;   // how the drive refuses the way back's renames
        int16_t group;
        const char* hash;  // of the message
    };
    const std::filesystem::path folder = hd / "KWODEMOS" / "QENDEMO";
    const std::string damaged(100, 'x');
    for (const Row& row : {Row{4150, false, "", INSTALL_NO_CD, "5c8be12d78a2aed1"},
                           Row{4275, false, "", INSTALL_NO_CD_PILOT_KEPT, "583907d90b9a4e06"},
                           Row{4275, true, "", INSTALL_NO_CD_PILOT_KEPT, "583907d90b9a4e06"},
                           Row{4150, false, "1", INSTALL_NO_CD, "5c8be12d78a2aed1"},
                           Row{4275, true, "1", INSTALL_NO_CD_PILOT_KEPT, "583907d90b9a4e06"},
                           Row{4275, true, "1 crash", INSTALL_NO_CD_UNFINISHED, "7a1e1b34e2e0fa51"}}) {
        SCOPED_TRACE("the CD out at " + std::to_string(row.ms) + " ms" + (row.older ? ", an older DEMO.BAD" : "") +
                     (row.refused[0] != 0 ? std::string(", the rename back refused: ") + row.refused : ""));
        std::filesystem::remove_all(hd);
        std::filesystem::create_directories(hd);
        PutMarker("C:\\KWODEMOS\\QENDEMO", true);
        PutHostFile(folder / "DEMO.KPL", damaged);
        if (row.older) PutHostFile(folder / "DEMO.BAD", "an older DEMO.BAD");
        const std::string marker = installtest::HostBytes(hd / "QENDEMO.CD");
        installtest::ResetInstallerProgramState();
        RunOptions options;
        // INSTALL at the play question, Install Demo, CONTINUE with the
        // suggested path, the CD out while it copies, FAIL at the prompt.
        options.script = "2000ms type i\n3000ms key press Enter\n3400ms key press Enter\n" + std::to_string(row.ms) +
                         "ms medium D out\n6500ms capture asked\n" +
                         (row.refused[0] != 0 ? std::string("6650ms fail C rename ") + row.refused + "\n" : "") +
                         "6700ms type f\n7000ms capture told\n7500ms key press Enter\n8000ms type e\n8500ms type f\n";
        const RunResult run = Run(options);
        ASSERT_EQ(run.at.count("told"), 1u);
        ExpectReadablePrompt(run.at.at("asked"), false);
        EXPECT_EQ(run.at.at("told").group, row.group);
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
        if (row.group == INSTALL_NO_CD_UNFINISHED) {
            EXPECT_FALSE(std::filesystem::exists(hd / "QENDEMO.CD"));
            EXPECT_EQ(installtest::HostBytes(hd / "QENDEMO.$$$"), marker) << "the install is unfinished";
        } else {
            EXPECT_EQ(installtest::HostBytes(hd / "QENDEMO.CD"), marker) << "the record is as it was";
            EXPECT_FALSE(std::filesystem::exists(hd / "QENDEMO.$$$"));
        }
        if (row.group == INSTALL_NO_CD) {
            EXPECT_EQ(installtest::HostBytes(folder / "DEMO.KPL"), damaged) << "the pilot file is as it was";
            EXPECT_FALSE(std::filesystem::exists(folder / "DEMO.BAD"));
        } else {
            EXPECT_EQ(installtest::HostBytes(folder / "DEMO.KPL"),
                      installtest::HostBytes(Cd(true, true) / "QENDEMO" / "DEMO.KPL"))
                << "the CD's pilot";
            EXPECT_EQ(installtest::HostBytes(folder / "DEMO.BAD"), damaged) << "the damaged bytes kept";
        }
        EXPECT_EQ(run.at.at("told").hash, row.hash);
        if (const char* out = std::getenv("ORVIK_FRAME_PNG"))
            pc::writePng(std::string(out) + "-" + std::to_string(row.group) + (row.older ? "-older" : "") + ".png",
                         pc::toImage(run.at.at("told").frame));
    }
}

}  // namespace
