// The read-me viewer: the file's lines read into the memory manager as DOS
// text mode reads them, and the viewer's panel, keys, scroll bar and OKAY
// at both scales.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "lib/present/xfont.h"
#include "tests/install/installer_fixture.h"

namespace {

using installtest::ColoursIn;
using installtest::kLabelWhite;
using installtest::RunOptions;
using installtest::RunResult;
using installtest::Timed;

// What the memory manager holds; the same after a view as before it.
struct MemoryCounters {
    int16_t handles, pointers, locks;
    int32_t freeBytes;
    bool operator==(const MemoryCounters&) const = default;
};
MemoryCounters Counters() { return {XMemHandleCount, XMemPointerCount, XMemLockCount, XMemHdlTotalFree()}; }
void PrintTo(const MemoryCounters& c, std::ostream* os) {
    *os << c.handles << " handles, " << c.pointers << " pointers, " << c.locks << " locks, " << c.freeBytes
        << " bytes free";
}

// The entries of the index as strings (up to the first empty entry).
std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    for (int32_t entry = 0; entry < TEXT_MAX_LINES; ++entry) {
        const XHandle line = TextLineHandle(entry);
        if (line == 0) break;
        entries.emplace_back(static_cast<const char*>(XMemHdlLock(line)));
        XMemHdlUnlock(line);
    }
    return entries;
}

// `count` lines, line k holding k x's (so that its drawn width tells k).
std::string NumberedLines(int count, const char* end = "\r\n") {
    std::string text;
    for (int k = 1; k <= count; ++k) text += std::string(size_t(k), 'x') + end;
    return text;
}

class ReadmeViewer : public installtest::InstallerFixture {
protected:
    // Where the viewer's text rows lie on the screen: the panel's inner
    // area (the frame centred, the panel 5 in, inset twice by 5, all halved
    // at scale 2) and the rows' step.
    struct Rows {
        int left, right, top, step, count;
    };
    static Rows RowsAt(bool lowRes) { return lowRes ? Rows{18, 288, 16, 7, 22} : Rows{40, 575, 25, 10, 40}; }

    // The line shown in each row, told by the width of its ink in the
    // labels' white; 0 for a row without ink.
    std::vector<int> Shown(const pc::IndexedFrame& frame, bool lowRes) const {
        const Rows rows = RowsAt(lowRes);
        std::vector<int> shown;
        for (int row = 0; row < rows.count; ++row) {
            int left = -1, right = -1;
            for (int y = rows.top + row * rows.step; y < rows.top + (row + 1) * rows.step; ++y)
                for (int x = rows.left; x < rows.right; ++x) {
                    if (frame.palette[frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]] != kLabelWhite)
                        continue;
                    if (left < 0 || x < left) left = x;
                    right = std::max(right, x);
                }
            int line = 0;
            for (size_t k = 1; k < widths.size() && left >= 0; ++k)
                if (widths[k] == right - left + 1) line = int(k);
            EXPECT_TRUE(left < 0 || line != 0) << "row " << row << " has ink of no line's width";
            shown.push_back(line);
        }
        return shown;
    }

    // Lines first to last, then none up to the page's row count.
    static std::vector<int> Lines(int first, int last, bool lowRes) {
        std::vector<int> lines;
        for (int k = first; k <= last; ++k) lines.push_back(k);
        lines.resize(size_t(RowsAt(lowRes).count), 0);
        return lines;
    }

    // The viewer on C:\READ.ME holding `text` (none: no such file), with the
    // script; the pointer placed at x, y first when x is not negative.
    RunResult View(bool lowRes, const std::string& script, const std::string* text, int16_t x = -1,
                   int16_t y = -1) {
        if (text != nullptr) PutHostFile(hd / "READ.ME", *text);
        RunOptions options;
        options.lowRes = lowRes;
        options.script = script;
        return RunBoxes(options, [&] {
            XFontSelect(InstallerTextSlot());
            widths.assign(1, 0);
            for (size_t k = 1; k <= 45; ++k) widths.push_back(XFontStringWidth(std::string(k, 'x').c_str()));
            if (x >= 0) XIoSetPointer(x, y);
            FocusedMenuItem = INST_MENU_README;
            before = Counters();
            const int16_t result = ViewTextFile("C:\\READ.ME");
            after = Counters();
            focusAfter = FocusedMenuItem;
            describedAfter = DescribedMenuItem;
            indexAfter = TextLineIndex();
            return result;
        });
    }

    std::vector<int> widths;  // the drawn width of k x's
    MemoryCounters before{}, after{};
    int16_t focusAfter = 0, describedAfter = 0;
    XHandle indexAfter = 1;
};

TEST_F(ReadmeViewer, LinesAreReadAsDosTextModeReadsThem) {
    const std::string x254(254, 'a'), x255(255, 'b'), x300(300, 'c');
    struct Row {
        const char* what;
        std::string text;
        std::vector<std::string> entries;
    };
    std::vector<std::string> numbered;
    for (int k = 1; k <= 45; ++k) numbered.push_back(std::string(size_t(k), 'x') + "\n");
    const Row rows[] = {
        {"45 lines give 45 entries, CR LF read as LF", NumberedLines(45), numbered},
        {"a 254-character line with CR LF is one entry", x254 + "\r\nz", {x254 + "\n", "z"}},
        {"a 255-character line takes two, the second the line feed alone", x255 + "\r\n",
         {x255, "\n"}},
        {"a 300-character line gives 255 and 45", x300 + "\n", {std::string(255, 'c'), std::string(45, 'c') + "\n"}},
        {"empty lines keep their place", "a\n\r\n\nb", {"a\n", "\n", "\n", "b"}},
        {"a lone carriage return stays", "a\rb\r\r\nc\r", {"a\rb\r\n", "c\r"}},
        {"a NUL ends what is kept of its line", std::string("ab\0cd\nef\n", 9), {"ab", "ef\n"}},
        {"an empty file gives no entries", "", {}},
    };
    std::vector<std::string> read[std::size(rows)];
    int16_t counts[std::size(rows)] = {};
    bool indexes[std::size(rows)] = {};
    std::vector<MemoryCounters> counters;
    const RunResult run = RunBoxes(RunOptions{}, [&] {
        counters.push_back(Counters());
        for (size_t i = 0; i < std::size(rows); ++i) {
            PutHostFile(hd / "READ.ME", rows[i].text);
            counts[i] = LoadTextLines("C:\\READ.ME");
            indexes[i] = TextLineIndex() != 0;
            read[i] = Entries();
            FreeTextLines();
            counters.push_back(Counters());
        }
        return 0;
    });
    ASSERT_EQ(run.code, 0);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(read[i], rows[i].entries);
        EXPECT_EQ(counts[i], static_cast<int16_t>(rows[i].entries.size()));
        EXPECT_TRUE(indexes[i]) << "an index exists for a file that opens";
        EXPECT_EQ(counters[i + 1], counters[0]) << "everything freed";
    }
}

TEST_F(ReadmeViewer, TheIndexHoldsAThousandEntriesAndAMissingFileNone) {
    std::string text;
    for (int k = 1; k <= 1005; ++k) text += "line " + std::to_string(k) + "\n";
    PutHostFile(hd / "READ.ME", text);
    int16_t count = 0, missing = -1;
    std::string last;
    XHandle missingIndex = 1, entryAfter = 1;
    const RunResult run = RunBoxes(RunOptions{}, [&] {
        count = LoadTextLines("C:\\READ.ME");
        const XHandle line = TextLineHandle(TEXT_MAX_LINES - 1);
        last = static_cast<const char*>(XMemHdlLock(line));
        XMemHdlUnlock(line);
        entryAfter = TextLineHandle(TEXT_MAX_LINES);
        FreeTextLines();
        missing = LoadTextLines("C:\\NONE.TXT");
        missingIndex = TextLineIndex();
        return 0;
    });
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(last, "line 1000\n");
    EXPECT_EQ(entryAfter, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(missingIndex, 0);
}

// Memory for the lines comes from the memory manager; when it runs out (here
// with room for the index but none for a line) the library's check ends the
// program with its one message.
TEST_F(ReadmeViewer, RunningOutOfMemoryEndsTheProgram) {
    PutHostFile(hd / "READ.ME", NumberedLines(45));
    XLibClearFailure();
    bool returned = false;
    const RunResult run = RunBoxes(RunOptions{}, [&] {
        // Room for the index alone.
        const XHandle index = XMemHdlAlloc(2 * TEXT_MAX_LINES, XMEM_TYPE_ANY);
        for (int32_t size = 65536; size >= 16; size /= 2)
            while (XMemHdlAlloc(size, XMEM_TYPE_ANY) != 0) {
            }
        XMemHdlFree(index);
        LoadTextLines("C:\\READ.ME");
        returned = true;
        return 7;
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.output.find("An unrecoverable error has occurred."), std::string::npos) << run.output;
    EXPECT_EQ(XLibLastFailure().code, XERR_HANDLE_MEMORY);
    EXPECT_STREQ(XLibLastFailure().module, "DIALOG");
    XLibClearFailure();
}

// A 45-line file: 40 lines at scale 1 and 22 at scale 2; Up at the top
// stays there; Down five times shows lines 6 to 45; two PgDn reach the
// range's maximum 45, where no line shows; PgUp goes back 30.
TEST_F(ReadmeViewer, KeysScrollWithinTheRange) {
    const std::string text = NumberedLines(45);
    for (const bool lowRes : {false, true}) {
        SCOPED_TRACE(lowRes ? "320 x 200" : "640 x 480");
        const std::string script = Timed({"capture open", "key press Up", "capture up", "key press Down",
                                          "key press Down", "key press Down", "key press Down", "key press Down",
                                          "capture down", "key press PgDn", "key press PgDn", "capture end",
                                          "key press Down", "capture still", "key press PgUp", "capture back",
                                          "type o"});
        installtest::ResetInstallerProgramState();
        const RunResult run = View(lowRes, script, &text);
        EXPECT_EQ(run.code, 1);
        const int page = RowsAt(lowRes).count;
        EXPECT_EQ(Shown(run.at.at("open").frame, lowRes), Lines(1, page, lowRes));
        EXPECT_EQ(Shown(run.at.at("up").frame, lowRes), Lines(1, page, lowRes));
        EXPECT_EQ(Shown(run.at.at("down").frame, lowRes), Lines(6, std::min(45, 5 + page), lowRes));
        EXPECT_EQ(Shown(run.at.at("end").frame, lowRes), Lines(1, 0, lowRes));
        EXPECT_EQ(Shown(run.at.at("still").frame, lowRes), Lines(1, 0, lowRes));
        EXPECT_EQ(Shown(run.at.at("back").frame, lowRes), Lines(16, std::min(45, 15 + page), lowRes));
        EXPECT_EQ(run.at.at("open").focused, 1) << "OKAY has the focus while the viewer is open";
        EXPECT_EQ(focusAfter, INST_MENU_README);
        EXPECT_EQ(describedAfter, INST_MENU_README);
        EXPECT_EQ(after, before);
        EXPECT_EQ(indexAfter, 0);
    }
}

// The letter o and Enter close the viewer with 1; other keys leave it
// open (the capture after them is taken), and Enter then closes it.
TEST_F(ReadmeViewer, OAndEnterClose) {
    const std::string text = NumberedLines(3);
    struct Row {
        bool lowRes;
        const char* key;
        bool closes;
    };
    for (const Row& row : {Row{false, "type o", true}, Row{true, "key press Enter", true}, Row{false, "type k", false},
                           Row{true, "type O", false}}) {
        SCOPED_TRACE(row.key);
        installtest::ResetInstallerProgramState();
        const RunResult run = View(row.lowRes, Timed({row.key, "capture after", "key press Enter"}), &text);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.at.count("after"), row.closes ? 0u : 1u);
        EXPECT_EQ(after, before);
    }
}

// The scroll bar under the mouse: a click on the lower arrow moves one
// line, a click on the track below the thumb a page.
TEST_F(ReadmeViewer, TheScrollBarTakesTheMouse) {
    const std::string text = NumberedLines(45);
    // The scroll bar is at (590, 15)-(610, 440): its arrows are the 20-pixel
    // squares at its ends, the thumb starts 2 into the track below the upper
    // arrow and is 336 long.
    const RunResult arrow =
        View(false, Timed({"mouse down 1", "mouse up 1", "capture clicked", "type o"}), &text, 600, 430);
    EXPECT_EQ(Shown(arrow.at.at("clicked").frame, false), Lines(2, 41, false));
    installtest::ResetInstallerProgramState();
    const RunResult track =
        View(false, Timed({"mouse down 1", "mouse up 1", "capture clicked", "type o"}), &text, 600, 400);
    EXPECT_EQ(Shown(track.at.at("clicked").frame, false), Lines(31, 45, false));
}

// Without the file the viewer shows the frame's face where the text panel
// is, with no thumb in the scroll bar, and takes no keys that move; after a
// full view it touches none of that view's freed lines.
TEST_F(ReadmeViewer, AMissingFileGivesAnEmptyPanel) {
    const std::string text = NumberedLines(45);
    View(false, Timed({"type o"}), &text);
    ASSERT_EQ(after, before);
    std::filesystem::remove(hd / "READ.ME");
    const RunResult run = View(false, Timed({"key press Down", "key press PgDn", "capture open", "type o"}), nullptr);
    EXPECT_EQ(run.code, 1);
    const pc::IndexedFrame& frame = run.at.at("open").frame;
    EXPECT_EQ(ColoursIn(frame, 30, 15, 585, 440).size(), 1u) << "the panel is the frame's face alone";
    EXPECT_EQ(ColoursIn(frame, 592, 40, 608, 415), ColoursIn(frame, 30, 15, 585, 440))
        << "the track is face without a thumb";
    EXPECT_EQ(after, before);
    EXPECT_EQ(indexAfter, 0);
}

// Lines of 255 characters end at the panel's inner rectangle: right of it,
// over the frame line and the margin up to the panel's edge, the screen is
// what it is with short lines, and the long lines' ink reaches the
// rectangle's right edge.
TEST_F(ReadmeViewer, LongLinesEndAtTheInnerRectangle) {
    const std::string longLines = std::string(255, 'W') + "\n" + "short\n" + std::string(255, 'M') + "\n";
    const std::string shortLines = "W\nshort\nM\n";
    for (const bool lowRes : {false, true}) {
        SCOPED_TRACE(lowRes ? "320 x 200" : "640 x 480");
        const Rows rows = RowsAt(lowRes);
        // The panel's right edge and its top and bottom: the inner
        // rectangle inset twice by 5 (2 at scale 2).
        const int inset = lowRes ? 4 : 10;
        const int panelRight = rows.right + inset, panelTop = rows.top - inset;
        const int panelBottom = lowRes ? 175 : 440;
        std::vector<uint32_t> strips[2];
        const std::string* texts[2] = {&longLines, &shortLines};
        pc::IndexedFrame longFrame;
        for (int k = 0; k < 2; ++k) {
            installtest::ResetInstallerProgramState();
            const RunResult run = View(lowRes, Timed({"capture open", "type o"}), texts[k]);
            ASSERT_EQ(run.at.count("open"), 1u);
            const pc::IndexedFrame& frame = run.at.at("open").frame;
            if (k == 0) longFrame = frame;
            for (int y = panelTop; y < panelBottom; ++y)
                for (int x = rows.right; x < panelRight; ++x)
                    strips[k].push_back(frame.palette[frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]]);
        }
        EXPECT_EQ(strips[0], strips[1]) << "right of the inner rectangle";
        // A line of 255 characters takes two entries, the second its line
        // feed alone: the long lines are rows 0 and 3.
        for (const int row : {0, 3}) {
            const int top = rows.top + row * rows.step;
            EXPECT_EQ(ColoursIn(longFrame, rows.right - 16, top, rows.right, top + rows.step).count(kLabelWhite), 1u)
                << "row " << row << " is drawn up to the edge";
        }
    }
}

// The demo CD's READ.ME as the menu opens it ("read.me" in the current
// folder D:\QENDEMO): its first page and the next, pinned at both scales
// (ORVIK_FRAME_PNG=PREFIX writes them, to look at).
TEST_F(ReadmeViewer, TheDemoReadMeAtBothScales) {
    struct Row {
        bool lowRes;
        const char* first;
        const char* next;
    };
    for (const Row& row : {Row{false, "726194f01b0b66be", "b84c16da57b6ba3a"},
                           Row{true, "24b7093c70cf41a5", "fafdfd6bb066c169"}}) {
        SCOPED_TRACE(row.lowRes ? "320 x 200" : "640 x 480");
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.lowRes = row.lowRes;
        options.script = Timed({"capture first", "key press PgDn", "capture next", "type o"});
        int16_t count = 0;
        const RunResult run = RunBoxes(options, [&] {
            const int16_t result = ViewTextFile("read.me");
            count = LoadTextLines("read.me");
            FreeTextLines();
            return result;
        });
        EXPECT_EQ(run.code, 1);
        EXPECT_GT(count, RowsAt(row.lowRes).count + 30) << "the read-me is longer than two pages";
        ASSERT_EQ(run.at.count("next"), 1u);
        EXPECT_NE(run.at.at("first").hash, run.at.at("next").hash);
        EXPECT_EQ(run.at.at("first").hash, row.first);
        EXPECT_EQ(run.at.at("next").hash, row.next);
        if (const char* out = std::getenv("ORVIK_FRAME_PNG"))
            for (const char* page : {"first", "next"})
                pc::writePng(std::string(out) + "-" + page + (row.lowRes ? "-320.png" : "-640.png"),
                             pc::toImage(run.at.at(page).frame));
    }
}

}  // namespace
