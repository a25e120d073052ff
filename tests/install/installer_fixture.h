// The installer run in-process on a stand-in PC: C: a hard disk of the
// test's own, D: the demo CD with the installer's resource file and the CD's
// probe file, the current directory D:\QENDEMO. Script events drive it;
// every "capture NAME" event notes the menu's state and the screen's hash
// at that moment.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/platform/xio.h"
#include "lib/platform/xmem.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "pc/capture.h"
#include "pc/cdex.h"
#include "pc/dos.h"
#include "pc/kalix/kxsetup.h"
#include "pc/machine.h"
#include "pc/script.h"
#include "pc/vga.h"
#include "setup/install/dialog.h"
#include "setup/install/fileops.h"
#include "setup/install/install.h"
#include "setup/install/instmain.h"
#include "setup/install/instmenu.h"
#include "setup/install/pathdlg.h"
#include "tests/front/hostdisk.h"
#include "tests/support/machinescript.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_install.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/pilotrec.h"

int dosMain(int argc, char* argv[]);

namespace installtest {

namespace fs = std::filesystem;

// The menu's state at a capture event.
struct Snapshot {
    int16_t focused = 0;
    int16_t described = 0;
    int16_t x = 0, y = 0;  // the pointer
    std::string hash;      // the screen
    int32_t width = 0, height = 0;  // the display mode's
    pc::IndexedFrame frame;
    int16_t group = 0;   // the message group of the open message dialog, 0 for none
    std::string choice;  // the first line of the open choice box, empty for none
};

struct RunResult {
    int code = -1;
    std::string output;
    uint64_t modeSets = 0;  // display modes set during the run
    std::map<std::string, Snapshot> at;
    std::vector<std::string> spawnLog;  // the child programs started
};

// What the CD holds besides the installer's resources and the probe file.
enum class CdFiles {
    Installer,      // what Install Demo copies: DEMO.KPL, READ.ME, KALIX.EXE, INSTREC.CFG, INSTMAX.CFG
    NoSetup,        // the same without KALIX.EXE
    Full,           // the whole demo data set
};

struct RunOptions {
    std::vector<std::string> args = {"/ILAUNCH"};
    std::string script;  // timed events; a run that does not end by itself ends with 99
    bool vbe = true;
    bool refuse101 = false;
    bool pools = true;              // false: the memory pools cannot be had
    bool resources = true;          // false: the CD has no RESOURCE\INSTALL.PQD
    bool cdExtension = true;        // the CD extension answers
    bool probeFile = true;          // the CD holds \QENDEMO\ASTREAM\A.WRK
    CdFiles cdFiles = CdFiles::Installer;
    char cdLetter = 'D';
    std::string cwd = "D:\\QENDEMO";
    bool lowRes = false;  // the boxes: 320 x 200 as after "/320"
    uint64_t tickLimit = 0;  // the timer ticks after which a run ends with 99 (0: about a minute)
    // Called with the machine once its drives are mounted (more drives,
    // free space, the fault switch, child programs).
    std::function<void(pc::Machine&)> prepare;
    // Called at every capture event, after the snapshot was taken.
    std::function<void(const std::string&)> onCapture;
};

// The colours of the frame's pixels in the rectangle (0xFFRRGGBB), each
// once.
inline std::set<uint32_t> ColoursIn(const pc::IndexedFrame& frame, int left, int top, int right, int bottom) {
    std::set<uint32_t> colours;
    for (int y = top; y < bottom && y < frame.height; ++y)
        for (int x = left; x < right && x < frame.width; ++x)
            colours.insert(frame.palette[frame.pixels[static_cast<size_t>(y) * frame.width + x]]);
    return colours;
}

// A host file's bytes ("<none>" when it cannot be read), and its
// modification time.
inline std::string HostBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<none>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::time_t ModifiedAt(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

// Every entry below a host folder, by its path relative to it ("A/B.TXT",
// and "A/" for a folder), in order; none when the folder is missing.
inline std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> entries;
    if (!fs::exists(root)) return entries;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        entries.push_back(e.path().lexically_relative(root).generic_string() + (e.is_directory() ? "/" : ""));
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Script lines from 3 s (the installer is up by then), `step` ms apart (0.2 s
// by default), so that
// each is taken before the next (the input poll runs a few times a second
// and drops a key that follows itself in the keyboard's buffer).
inline std::string Timed(const std::vector<std::string>& events, int step = 200) {
    std::string text;
    int ms = 3000;
    for (const std::string& e : events) {
        text += std::to_string(ms) + "ms " + e + "\n";
        ms += step;
    }
    return text;
}

// The node of the tree below `node` (itself included) drawn by `draw`.
inline XInputNode* FindDrawnBy(XInputNode* node, XInputDrawFn draw) {
    for (; node != nullptr; node = node->next) {
        if (node->draw == draw) return node;
        if (XInputNode* found = FindDrawnBy(node->child, draw)) return found;
    }
    return nullptr;
}

// What the open dialog shows: the message dialog's group, the choice box's
// first line.
inline void NoteOpenBox(Snapshot& s) {
    XInputNode* root = XInputGetModalRoot();
    if (root == nullptr) return;
    if (XInputNode* panel = FindDrawnBy(root->child, DrawMessageGroupPanel)) s.group = panel->id;
    if (XInputNode* text = FindDrawnBy(root->child, DrawChoiceBoxText)) {
        char line[INST_MSG_LINE_SIZE] = "";
        XBtnPushReadText(XBtnPushGetData(text)->label, line, sizeof line);
        s.choice = line;
    }
}

// A pilot file that reads as a pilot's records and is not the CD's: a new
// pilot's, or (career) the demo pilot's with itself as its backup.
inline std::string PilotFile(bool career = false) {
    const PilotRecord record = career ? tools::DemoPilotRecord() : PilotRecord{};
    const std::vector<uint8_t> bytes = tools::PilotFileBytes(record, record);
    return std::string(bytes.begin(), bytes.end());
}

// Logical colour 6, the labels' ink, as the demo palette shows it.
constexpr uint32_t kLabelWhite = 0xFFFFFFFF;

// The tests' answer to the CD prompt: it counts the times it was asked and
// answers RETRY with the CD put back into drive D: of `machine`, or FAIL
// (with the CD put back first when `backBeforeFail`).
struct CdPromptAnswer {
    pc::Machine* machine = nullptr;
    bool retry = false;
    bool backBeforeFail = false;
    int asked = 0;
    std::function<void()> atAnswer;  // called as the player answers
};
inline CdPromptAnswer& TheCdPromptAnswer() {
    static CdPromptAnswer answer;
    return answer;
}
inline bool AnswerTheCdPrompt() {
    CdPromptAnswer& answer = TheCdPromptAnswer();
    ++answer.asked;
    if (answer.atAnswer) answer.atAnswer();
    if ((answer.retry || answer.backBeforeFail) && answer.machine != nullptr) answer.machine->dos().setMedium('D', true);
    return answer.retry;
}

// The installer's program-wide state put back, as the program starts.
inline void ResetInstallerProgramState() {
    TheCdPromptAnswer() = CdPromptAnswer{};
    ResetProgramState();
    ResetInstallerState();
    ResetMenuState();
    ResetDialogState();
    ResetPathDialogState();
    ResetFileOpsState();
    SetCdPrompt(nullptr);
}

class InstallerFixture : public ::testing::Test {
protected:
    // About a minute of the installer's timer.
    static constexpr uint64_t kTickLimit = 15000;

    void SetUp() override {
        ResetInstallerProgramState();
        hd = scratch.path / "hd";
        fs::create_directories(hd);
    }
    void TearDown() override { XMemSetHeapLimit(-1); }

    // The CD as the tests share it: the installer's resources (or none),
    // the probe file (or none) and the files of the variant, built once per
    // variant.
    static fs::path Cd(bool resources, bool probeFile, CdFiles files = CdFiles::Installer) {
        static const fs::path base = fs::temp_directory_path() / ("orvik-install-cd-" + std::to_string(getpid()));
        const char* const kinds[] = {"i", "n", "f"};
        const fs::path root = base / (std::string(resources ? "r" : "-") + (probeFile ? "p" : "-") +
                                      kinds[static_cast<int>(files)]);
        if (!fs::exists(root / "done")) {
            tools::DemoTree tree = tools::DemoTreeCreate(root);
            if (files == CdFiles::Full) {
                tools::DemoBuild(tree);
            } else {
                if (resources) tools::DemoWritePresent(tree);
                tools::DemoWriteInstallCd(tree);
                if (files == CdFiles::NoSetup) fs::remove(tree.cd / "KALIX.EXE");
            }
            if (!resources) fs::remove(tree.cd / "RESOURCE" / "INSTALL.PQD");
            if (probeFile) PutHostFile(tree.cd / "ASTREAM" / "A.WRK", "probe");
            else fs::remove(tree.cd / "ASTREAM" / "A.WRK");
            PutHostFile(root / "done", "");
        }
        return root / "d";
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("orvik-install-cd-" + std::to_string(getpid())), ec);
    }

    // The install marker in the root of C: naming `path`, with DOS
    // attributes; `makeFolder` creates the folder it names on C: as an
    // install leaves it, with the pilot file DEMO.KPL (PilotFile()), the
    // CD's READ.ME and the sound set-up's KALIX.INI.
    void PutMarker(const std::string& path, bool makeFolder, uint8_t attributes = 0) {
        const std::vector<uint8_t> bytes = tools::InstallMarkerBytes(path);
        PutHostFile(hd / "QENDEMO.CD", std::string(bytes.begin(), bytes.end()));
        markerAttributes = attributes;
        if (makeFolder && path.size() > 3) {
            std::string folder = path.substr(3);
            for (char& c : folder)
                if (c == '\\') c = '/';
            fs::create_directories(hd / folder);
            PutHostFile(hd / folder / "DEMO.KPL", PilotFile());
            PutHostFile(hd / folder / "KALIX.INI", "KALIX.INI");
            PutHostFile(hd / folder / "READ.ME", HostBytes(Cd(true, true) / "QENDEMO" / "READ.ME"));
        }
    }

    // The pending marker in the root of C: naming `path`: the record of an
    // install that stopped, which the dialogs suggest while its folder is
    // gone.
    void PutPendingMarker(const std::string& path) {
        const std::vector<uint8_t> bytes = tools::InstallMarkerBytes(path);
        PutHostFile(hd / "QENDEMO.$$$", std::string(bytes.begin(), bytes.end()));
    }

    // The installer's program (its entry with the options' arguments).
    RunResult Run(const RunOptions& options) {
        return RunOn(options, [&](pc::Machine& m) {
            return m.runDosMain(dosMain, options.cwd + "\\ORVINST.EXE", options.args);
        });
    }

    // The boxes over the installer's start-up: `body` runs after
    // StartInstaller with the display scale set and the standard palette's
    // logical colours built; its answer is the run's code.
    RunResult RunBoxes(const RunOptions& options, const std::function<int()>& body) {
        return RunOn(options, [&](pc::Machine& m) {
            return m.run([&] {
                if (options.lowRes) {
                    DisplayWidth = 320;
                    DisplayHeight = 200;
                }
                if (StartInstaller() == 0) return -1;
                DisplayScale = DisplayHeight == 480 ? 1 : 2;
                if (InstallerStandardPalette != nullptr) XPalShow(InstallerStandardPalette);
                XRemapBuild();
                const int code = body();
                StopInstaller();
                return code;
            });
        });
    }

    // A machine set up by the options, on which `program` runs.
    RunResult RunOn(const RunOptions& options, const std::function<int(pc::Machine&)>& program) {
        RunResult result;
        pc::Machine m(QuietMachine());
        m.vga().options.vbe = options.vbe;
        m.vga().options.refuseSetMode = options.refuse101;
        m.cdExtension().present = options.cdExtension;
        m.dos().mount('C', hd.string(), pc::DriveKind::HardDisk);
        m.dos().mount(options.cdLetter, Cd(options.resources, options.probeFile, options.cdFiles).string(),
                      pc::DriveKind::Cd);
        if (markerAttributes != 0) m.dos().setAttributes("C:\\QENDEMO.CD", markerAttributes);
        // The music engine's set-up program, as the host registers it.
        m.registerProgram("kalix", pc::kalixSetupMain);
        if (options.prepare) options.prepare(m);
        machine = &m;
        machinescript::EnterDirectory(m, options.cwd);
        if (!machinescript::SetScript(m, options.script)) return result;
        // A run that does not end by itself ends with 99.
        m.stopAfterTicks(options.tickLimit != 0 ? options.tickLimit : kTickLimit, 99);
        m.onScriptEvent = [&](const pc::ScriptEvent& event) {
            if (event.kind != pc::ScriptKind::Capture) return;
            Snapshot& s = result.at[event.text];
            s.focused = FocusedMenuItem;
            s.described = DescribedMenuItem;
            s.x = XIoPointerX();
            s.y = XIoPointerY();
            s.hash = pc::imageHash(pc::captureScreen(m));
            s.frame = pc::captureIndexed(m);
            s.width = m.vga().width();
            s.height = m.vga().height();
            NoteOpenBox(s);
            if (options.onCapture) options.onCapture(event.text);
        };
        XMemSetHeapLimit(options.pools ? -1 : 0);
        const uint64_t modeSets = m.vga().counters.modeSets;
        result.code = program(m);
        result.modeSets = m.vga().counters.modeSets - modeSets;
        result.output = m.stdoutText();
        result.spawnLog = m.spawnLog;
        XMemSetHeapLimit(-1);
        machine = nullptr;
        return result;
    }

    // A run with these DOS arguments and script.
    RunResult Run(const std::vector<std::string>& args, const std::string& script) {
        RunOptions options;
        options.args = args;
        options.script = script;
        return Run(options);
    }

    ScratchDir scratch;
    fs::path hd;
    uint8_t markerAttributes = 0;
    // The machine of the run in progress.
    pc::Machine* machine = nullptr;
};

}  // namespace installtest
