// The path dialog: the drive it opens on, the field's keys and limits, the
// list's keys and clicks, the path it returns, and its look at both scales.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/present/xbtnstr.h"
#include "lib/present/xfont.h"
#include "pc/dos.h"
#include "tests/install/installer_fixture.h"

namespace {

namespace fs = std::filesystem;
using installtest::RunOptions;
using installtest::RunResult;

// The drive list on the screen at 640 x 480: its first row's text starts
// at y 285, one row every 10 pixels, the bar 2 pixels above the text.
constexpr int kListLeft = 235, kListTop = 280, kListBottom = 325;

// The row (0 to 3) the bar lies on at 640 x 480, -1 for none.
int BarRow(const pc::IndexedFrame& frame) {
    const uint8_t bar = static_cast<uint8_t>(XRemapColour(3));
    for (int y = kListTop; y < kListBottom; ++y)
        if (frame.pixels[static_cast<size_t>(y) * frame.width + kListLeft + 7] == bar) return (y - 283) / 10;
    return -1;
}

class PathDialog : public installtest::InstallerFixture {
protected:
    // What the dialog returned, and the selected drive and the bar's row at
    // every capture.
    struct Outcome {
        int16_t result = -1;
        std::string out;
        std::string selected;  // the selected letter at each capture, in order
        std::vector<int> bars;
        RunResult run;
    };

    // The pending marker of an install that stopped before its first file,
    // naming `path`, with its empty folder on C: or one of the disks.
    void PutUnfinished(const std::string& path) {
        PutPendingMarker(path);
        std::string rest = path.substr(3);
        for (char& c : rest)
            if (c == '\\') c = '/';
        fs::create_directories((path[0] == 'C' ? hd : scratch.path / std::string(1, path[0])) / rest);
    }

    // The dialog of Install Demo with these hard disks (C: and the letters,
    // each with its free bytes; a lower-case letter a full disk) and the keys (from 3 s, `step` ms apart,
    // "capture" noting the state).
    Outcome Open(const std::string& disks, const std::vector<std::string>& keys, bool lowRes = false,
                 int step = 300) {
        Outcome o;
        RunOptions options;
        options.lowRes = lowRes;
        if (disks.find('D') != std::string::npos) {
            options.cdLetter = 'Z';
            options.cwd = "Z:\\QENDEMO";
        }
        options.prepare = [&](pc::Machine& m) {
            m.dos().setFreeSpace('C', 1'000'000);
            int64_t bytes = 2'000'000;
            for (char d : disks) {
                // A lower-case letter: a full disk, which the list leaves out.
                const bool full = d >= 'a' && d <= 'z';
                const char letter = full ? static_cast<char>(d - 'a' + 'A') : d;
                const fs::path folder = scratch.path / std::string(1, letter);
                fs::create_directories(folder);
                m.dos().mount(letter, folder.string(), pc::DriveKind::HardDisk);
                m.dos().setFreeSpace(letter, full ? 0 : bytes);
                bytes += 1'000'000;
            }
        };
        int k = 0;
        options.onCapture = [&](const std::string&) {
            o.selected += DriveSpace.selected;
            if (!lowRes) o.bars.push_back(BarRow(pc::captureIndexed(*machine)));
        };
        int ms = 3000;
        for (const std::string& key : keys) {
            options.script += std::to_string(ms) + "ms " + (key == "capture" ? "capture c" + std::to_string(k++) : key) + "\n";
            ms += step;
        }
        o.run = RunBoxes(options, [&] {
            o.result = RunPathDialog(o.out, nullptr, 1);
            return 0;
        });
        return o;
    }
};

TEST_F(PathDialog, WhereTheListOpens) {
    struct Row {
        int16_t index, count, value, row;
    };
    const Row rows[] = {{0, 2, 0, 0}, {1, 2, 0, 1}, {-1, 2, 0, 0}, {2, 2, 0, 0}, {3, 6, 0, 3},
                        {4, 6, 1, 3}, {5, 6, 2, 3}, {6, 8, 3, 3}, {0, 0, 0, 0}};
    for (const Row& r : rows) {
        int16_t value = -1, row = -1;
        DriveListStart(r.index, r.count, &value, &row);
        EXPECT_EQ(value, r.value) << r.index << " of " << r.count;
        EXPECT_EQ(row, r.row) << r.index << " of " << r.count;
    }
}

// With C: and D: usable and the suggested path (an unfinished install's,
// stopped before its first file) on D:, D: opens highlighted and CONTINUE returns its
// letter with the directory; the look at both scales.
TEST_F(PathDialog, OpensOnTheSuggestedDrive) {
    PutUnfinished("D:\\GAMES\\DEMO");
    struct Row {
        bool lowRes;
        const char* hash;
    };
    for (const Row& row : {Row{false, "2ee7273b25dd7d79"}, Row{true, "86c445b9ce0a0c5b"}}) {
        SCOPED_TRACE(row.lowRes ? "320 x 200" : "640 x 480");
        installtest::ResetInstallerProgramState();
        const Outcome o = Open("D", {"capture", "key press Tab", "type c"}, row.lowRes);
        EXPECT_EQ(o.result, 1);
        EXPECT_EQ(o.out, "D:\\GAMES\\DEMO");
        EXPECT_EQ(o.selected, "D");
        if (!row.lowRes) {
            EXPECT_EQ(o.bars, std::vector<int>{1});
        }
        EXPECT_EQ(o.run.at.at("c0").hash, row.hash);
        EXPECT_EQ(o.run.at.at("c0").focused, 0) << "the field has the focus";
    }
}

// The field's keys: Backspace takes the last character, Tab and Enter end
// the editing (and hand the focus to CONTINUE); while editing c and a are
// characters, afterwards they press CONTINUE and CANCEL; the text is taken
// without one trailing backslash and without leading blanks.
TEST_F(PathDialog, TheFieldsKeys) {
    std::vector<std::string> clear;
    for (int n = 0; n < 16; ++n) clear.push_back("key press Backspace");  // KWODEMOS\QENDEMO
    struct Row {
        const char* what;
        std::vector<std::string> keys;  // after clearing the field, when `cleared`
        bool cleared;
        int16_t result;
        const char* out;
    };
    const Row rows[] = {
        {"an empty field", {"key press Enter", "key press Enter"}, true, 1, "C:\\"},
        {"a blank, a backslash and a trailing one", {"key press Space", "type \\GAMES\\", "key press Tab", "type c"},
         true, 1, "C:\\\\GAMES"},
        {"c and a while typing", {"type ca", "key press Enter", "type c"}, true, 1, "C:\\ca"},
        {"a after Tab", {"key press Tab", "type a"}, false, 2, ""},
        {"c after Tab", {"key press Tab", "type c"}, false, 1, "C:\\KWODEMOS\\QENDEMO"},
        {"Tab to CANCEL and Enter", {"key press Tab", "key press Tab", "key press Enter"}, false, 2, ""},
        {"Tab round to the field, which edits again",
         {"key press Tab", "key press Tab", "key press Tab", "type 2", "key press Enter", "key press Enter"}, false, 1,
         "C:\\KWODEMOS\\QENDEMO2"},
        {"Delete takes the last character too", {"key press Delete", "key press Tab", "type c"}, false, 1,
         "C:\\KWODEMOS\\QENDEM"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        std::vector<std::string> keys = row.cleared ? clear : std::vector<std::string>{};
        keys.insert(keys.end(), row.keys.begin(), row.keys.end());
        const Outcome o = Open("", keys, false, 150);
        EXPECT_EQ(o.result, row.result);
        if (row.result == 1) {
            EXPECT_EQ(o.out, row.out);
        }
    }
}

// Down moves through six usable drives, scrolling first; Up scrolls back
// first. A click selects a visible row, one below the fourth row does
// nothing.
TEST_F(PathDialog, TheDriveListsKeysAndClicks) {
    std::vector<std::string> keys = {"capture"};
    for (int n = 0; n < 6; ++n) {
        keys.push_back("key press Down");
        keys.push_back("capture");
    }
    for (const char* k : {"key press Up", "capture", "key press Up", "capture", "key press Tab", "type c"})
        keys.push_back(k);
    const Outcome keyed = Open("EFGHI", keys);
    EXPECT_EQ(keyed.selected, "CEFGHIIHG");
    EXPECT_EQ(keyed.bars, (std::vector<int>{0, 0, 0, 1, 2, 3, 3, 3, 3}));
    EXPECT_EQ(keyed.out, "G:\\KWODEMOS\\QENDEMO");

    installtest::ResetInstallerProgramState();
    const Outcome clicked =
        Open("EFGHI", {"mouse move -2000 -2000", "mouse move 240 324", "mouse down 1", "mouse up 1", "capture",
                       "mouse move 0 -20", "mouse down 1", "mouse up 1", "capture", "key press Tab", "type c"});
    EXPECT_EQ(clicked.selected, "CF");
    EXPECT_EQ(clicked.bars, (std::vector<int>{0, 2}));
    EXPECT_EQ(clicked.out, "F:\\KWODEMOS\\QENDEMO");
}

// What a record suggests (the pending marker of an install stopped before
// its first file): its drive (scrolled into view), or the default path for a
// line that is no path, or the first usable drive for a drive that is not in
// the list (a full one).
TEST_F(PathDialog, TheSuggestion) {
    struct Row {
        const char* marker;
        const char* disks;
        const char* out;
        const char* selected;
        int bar;
    };
    const Row rows[] = {
        {"C:", "", "C:\\KWODEMOS\\QENDEMO", "C", 0},
        {"XYZ", "", "C:\\KWODEMOS\\QENDEMO", "C", 0},
        {"G:\\GAMES", "EFG", "G:\\GAMES", "G", 3},
        {"J:\\DEMO", "EFGHIJK", "J:\\DEMO", "J", 3},
        {"Q:\\DEMO", "Eq", "C:\\DEMO", "C", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.marker);
        installtest::ResetInstallerProgramState();
        const std::string marker = row.marker;
        if (marker.size() > 3) PutUnfinished(marker);
        else PutPendingMarker(marker);
        const Outcome o = Open(row.disks, {"capture", "key press Tab", "type c"});
        EXPECT_EQ(o.out, row.out);
        EXPECT_EQ(o.selected, row.selected);
        EXPECT_EQ(o.bars, std::vector<int>{row.bar});
    }
}

// The field takes 99 characters, and none that would leave less than 10
// pixels free at its right edge.
TEST_F(PathDialog, TheFieldsLimits) {
    size_t longest = 0, narrow = 0;
    int16_t narrowWidth = 0, narrowerWidth = 0;
    RunBoxes(RunOptions{}, [&] {
        auto type = [](XInputNode* field, XRect rect, uint16_t key) {
            return PathFieldInput(field, &rect, &rect, key, 0, 0, 0, 0);
        };
        auto length = [](XInputNode* field) {
            char text[XBTNSTR_BUFFER];
            XBtnStrGetText(field, text, sizeof text);
            return std::strlen(text);
        };
        PathFieldEditing = 1;
        XRect wide{};
        XRectSet(&wide, 0, 0, 30000, 20);
        XInputNode* field = XBtnStrCreate(nullptr, &wide, 0, nullptr, std::string(97, '.').c_str(), 0, 0);
        for (int n = 0; n < 4; ++n) type(field, wide, '.');
        longest = length(field);
        XInputDestroyTree(field);

        XRect rect{};
        XRectSet(&rect, 0, 0, 60, 20);
        field = XBtnStrCreate(nullptr, &rect, 0, nullptr, "", 0, 0);
        while (type(field, rect, 'W') != 0) {}
        narrow = length(field);
        XFontSelect(0);
        narrowWidth = static_cast<int16_t>(XFontStringWidth(std::string(narrow - 1, 'W').c_str()));
        narrowerWidth = static_cast<int16_t>(XFontStringWidth(std::string(narrow, 'W').c_str()));
        XInputDestroyTree(field);
        return 0;
    });
    EXPECT_EQ(longest, 99u);
    ASSERT_GT(narrow, 1u);
    EXPECT_LT(narrowWidth + 10, 60) << "the last character was taken with room to spare";
    EXPECT_GE(narrowerWidth + 10, 60) << "the next one was refused";
}

// The dialog without the field: the selected drive.
TEST_F(PathDialog, TheDriveOnlyVariant) {
    char letter = 0;
    int16_t result = -1;
    RunOptions options;
    options.script = "3s key press Down\n3.5s key press Enter\n";
    const fs::path e = scratch.path / "e";
    fs::create_directories(e);
    options.prepare = [&](pc::Machine& m) { m.dos().mount('E', e.string(), pc::DriveKind::HardDisk); };
    RunBoxes(options, [&] {
        result = RunDriveDialog(&letter);
        return 0;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(letter, 'E');
}

}  // namespace
