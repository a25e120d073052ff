// DIALOG: the read-me viewer, a text file shown in a framed panel with a
// scroll bar and OKAY.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/front/msgbox.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemhdl.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xbtnsldr.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xremap.h"
#include "lib/present/xstyle.h"
#include "pc/pc.h"
#include "setup/install/dialog.h"
#include "setup/install/instmain.h"
#include "setup/install/instmenu.h"

namespace {

const char* const kModule = "DIALOG";

// The index block holds one XHandle per line, TEXT_MAX_LINES of them; entry e starts at byte e *
// sizeof(XHandle), which is the offset SetEntry and TextLineHandle copy to and from with memcpy.
constexpr int32_t kIndexBytes = TEXT_MAX_LINES * int32_t{sizeof(XHandle)};
// Lines moved by PageUp and PageDown, also given to the slider as its page size.
constexpr uint8_t kPageLines = 30;
constexpr int16_t kLineInk = 6;
// The dialog pieces of the scroll bar's arrows.
constexpr int16_t kUpArrowPiece = 0;
constexpr int16_t kDownArrowPiece = 1;

// Keys the viewer's handler acts on; any other key makes it return 0.
constexpr uint16_t kEnter = 13;
constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kPageUp = 0x4900;
constexpr uint16_t kDown = 0x5000;
constexpr uint16_t kPageDown = 0x5100;

// The lines of the file on view and the viewer's nodes while it is open.
struct TextViewer {
    XHandle index;  // TEXT_MAX_LINES handles, 0 for an empty entry; 0 when no file is loaded
    // The three nodes are set by ViewTextFile and set back to null after the dialog ends; the
    // callbacks test them for null before use.
    XInputNode* panel;
    XInputNode* scrollBar;
    XInputNode* okay;
};
TextViewer viewer{};

// A file read as DOS reads it in text mode: a carriage return directly
// before a line feed is dropped, any other one stays.
class TextModeReader {
public:
    // The reader does not close the file; LoadTextLines closes it after the last read.
    explicit TextModeReader(pc::File* file) : file_(file) {}

    // Like fgets with a buffer of `size` bytes: at most size - 1 characters,
    // ending after a line feed; false when the file had none left.
    bool ReadLine(char* buffer, int32_t size) {
        // With "ab\r\ncd" and an 80-byte buffer, the first call gives "ab\n", the second "cd" and
        // the third returns false with an empty buffer.
        int32_t n = 0;
        while (n < size - 1) {
            const int c = Next();
            if (c == EOF) break;
            buffer[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        buffer[n] = 0;
        return n > 0;
    }

private:
    // A carriage return forces one character of look-ahead; when that character is not a line feed
    // it is held and returned by the next call. "a\r\r\n" yields 'a', '\r', '\n', because the held
    // '\r' goes through the same look-ahead again.
    int Next() {
        int c = EOF;
        if (pending_) {
            pending_ = false;
            c = held_;
        } else {
            c = pc::fgetc(file_);
        }
        if (c != '\r') return c;
        const int after = pc::fgetc(file_);
        if (after == '\n') return '\n';
        pending_ = true;
        held_ = after;
        return '\r';
    }

    pc::File* file_;
    bool pending_ = false;
    int held_ = EOF;
};

// Locks and unlocks the index on each call; entry must be below TEXT_MAX_LINES, which
// LoadTextLines ensures.
void SetEntry(int16_t entry, XHandle line) {
    auto* index = static_cast<uint8_t*>(XMemHdlLock(viewer.index));
    std::memcpy(index + entry * int32_t{sizeof(XHandle)}, &line, sizeof line);
    XMemHdlUnlock(viewer.index);
}

// The arrow piece on its area: on an outlined button, except at 320
// pixels wide, where the area is plain face.
void DrawArrow(int16_t piece, const XRect* area, const XRect* clip, bool pressed) {
    if (DisplayWidth != 320) {
        XStyleDrawOutlinedButton(area, pressed ? 1 : 0);
    } else {
        XPaintFillRect(area, XStyleFaceColour());
    }
    XStyleDrawPiece(piece, area, clip, pressed ? 1 : 0);
}

}  // namespace

// Returns the number of lines stored, or 0 when the file does not open or the index cannot be
// allocated. Reading stops at TEXT_MAX_LINES lines or at the first line whose block cannot be
// allocated, keeping the lines before it. A stored line keeps its line feed, and a line longer
// than the buffer is split across several entries.
int16_t LoadTextLines(const char* name) {
    pc::File* file = pc::fopen(name, "rt");
    if (file == nullptr) return 0;
    // Zeroed so that every entry not written reads as 0, the empty mark that TextLineHandle's
    // callers skip.
    viewer.index = XMemHdlAllocZero(kIndexBytes, XMEM_TYPE_ANY);
    if (!XLIB_OK(kModule, XERR_HANDLE_MEMORY, viewer.index != 0)) {
        pc::fclose(file);
        return 0;
    }
    TextModeReader reader(file);
    char line[TEXT_LINE_BUFFER];
    int16_t count = 0;
    while (count < TEXT_MAX_LINES && reader.ReadLine(line, sizeof line)) {
        const auto length = static_cast<int32_t>(std::strlen(line));
        const XHandle handle = XMemHdlAlloc(length + 2, XMEM_TYPE_ANY);
        if (!XLIB_OK(kModule, XERR_HANDLE_MEMORY, handle != 0)) break;
        std::memcpy(XMemHdlLock(handle), line, static_cast<size_t>(length) + 1);
        XMemHdlUnlock(handle);
        SetEntry(count, handle);
        ++count;
    }
    pc::fclose(file);
    return count;
}

XHandle TextLineIndex() { return viewer.index; }

// Returns 0 when no file is loaded or entry lies outside 0 to TEXT_MAX_LINES - 1.
XHandle TextLineHandle(int32_t entry) {
    if (viewer.index == 0 || entry < 0 || entry >= TEXT_MAX_LINES) return 0;
    XHandle line = 0;
    const auto* index = static_cast<const uint8_t*>(XMemHdlLock(viewer.index));
    std::memcpy(&line, index + entry * int32_t{sizeof(XHandle)}, sizeof line);
    XMemHdlUnlock(viewer.index);
    return line;
}

// A second call returns at once, since the index is set to 0 after it is freed.
void FreeTextLines() {
    if (viewer.index == 0) return;
    for (int32_t entry = 0; entry < TEXT_MAX_LINES; ++entry) {
        const XHandle line = TextLineHandle(entry);
        if (line != 0) XMemHdlFree(line);
    }
    XMemHdlFree(viewer.index);
    viewer.index = 0;
}

// Runs the viewer modally and returns XDialogRun's result. The dialog opens even when the file
// cannot be read; with no index the panel draws nothing and the scroll range is 0 to 0.
int16_t ViewTextFile(const char* name) {
    const int16_t savedFocus = FocusedMenuItem;
    // FocusedMenuItem is borrowed for the dialog; the saved value goes back into both
    // FocusedMenuItem and DescribedMenuItem afterwards.
    FocusedMenuItem = 1;
    const int16_t count = LoadTextLines(name);
    const int16_t s = InstallerScale();
    XInputNode* root = CreateDialogRoot();
    XRect frameRect = s == 1 ? InstallerRect(0, 0, 590, 460) : InstallerRect(0, 0, 295, 180);
    XInputNode* frame = XInputCreateChild(root, &frameRect, -10, 0);
    XInpAttrSetAlign(frame, 1, 1);
    XInpAttrSetDrawFunc(frame, DrawDialogFrame);
    XInpAttrSetInputFunc(frame, TextViewerKeyHandler);

    XRect panelRect = s == 1 ? InstallerRect(5, 5, 560, 430) : InstallerRect(2, 2, 280, 165);
    XInputNode* panel = XBtnPushCreate(frame, &panelRect, 0, nullptr, "", 1);
    XInpAttrSetDrawFunc(panel, DrawTextLines);

    XRect barRect = s == 1 ? InstallerRect(565, 5, 585, 430) : InstallerRect(282, 2, 292, 165);
    XInputNode* bar = XBtnSldrCreate(frame, &barRect, 0, OnTextScroll, kPageLines, 0);
    // The top line can be set as far as count, one past the last line's index, so the page can
    // scroll down to a single blank row.
    XBtnSldrSetRange(bar, 0, count);
    XBtnSldrSetValue(bar, 0);
    XInpAttrSetDrawFunc(bar, DrawTextScrollBar);

    viewer.panel = panel;
    viewer.scrollBar = bar;
    viewer.okay = CreateOkayButton(frame);
    const int16_t result = XDialogRun(root);
    XDialogClearResult();
    // The lines are freed and the node pointers cleared before the tree is destroyed, so no
    // callback can reach freed nodes through viewer.
    FreeTextLines();
    viewer.panel = viewer.scrollBar = viewer.okay = nullptr;
    FocusedMenuItem = savedFocus;
    DescribedMenuItem = savedFocus;
    XInputDestroyTree(root);
    return result;
}

// Up and Down step one line within 0 and the maximum; the page keys step kPageLines and clamp.
// With value 10, PageUp gives max(-20, 0) = 0; with maximum 45 and value 30, PageDown gives
// min(60, 45) = 45. Enter activates OKAY as well as the bar.
int16_t TextViewerKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y) {
    (void)node, (void)rect, (void)clip, (void)first, (void)second, (void)x, (void)y;
    XInputNode* bar = viewer.scrollBar;
    if (bar == nullptr) return 0;
    int16_t minimum = 0, maximum = 0;
    XBtnSldrGetRange(bar, &minimum, &maximum);
    int32_t value = XBtnSldrGetValue(bar);
    switch (key) {
    case kEnter:
        if (viewer.okay != nullptr) XInpAttrSetActivated(viewer.okay);
        XInpAttrSetActivated(bar);
        return 1;
    case kUp:
        if (value > 0) --value;
        break;
    case kPageUp: value = std::max<int32_t>(value - kPageLines, 0); break;
    case kDown:
        if (value < maximum) ++value;
        break;
    case kPageDown: value = std::min<int32_t>(value + kPageLines, maximum); break;
    default: return 0;
    }
    XBtnSldrSetValue(bar, value);
    XInpAttrSetActivated(bar);
    return 1;
}

// Takes the bar's activated flag, so a change redraws the panel once rather than on every frame.
int16_t OnTextScroll(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0 && viewer.panel != nullptr) XInpAttrSetRedraw(viewer.panel);
    return 1;
}

// The inset is 5 / s in integer division: 5 at scale 1, 2 at scale 2, and the text starts twice
// the inset inside the panel. Row i is drawn from line value + i, 10 pixels apart at scale 1 and 7
// otherwise.
int16_t DrawTextLines(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    (void)node;
    if (redraw == 0 || viewer.index == 0) return 1;
    const int16_t s = InstallerScale();
    const auto inset = static_cast<int16_t>(5 / s);
    DrawInstallerPanel(rect, inset);
    XRect inner = *rect;
    XRectInset(&inner, static_cast<int16_t>(2 * inset), static_cast<int16_t>(2 * inset));
    const int16_t slot = InstallerTextSlot();
    if (slot >= 0 && viewer.scrollBar != nullptr) {
        // A long line ends at the inner rectangle, short of the frame line
        // and the margin.
        XRect saved{};
        // The canvas clip is saved and restored so the narrower text clip does not stay in force
        // for the later drawing.
        XCanvasGetClip(&saved);
        XRect lineClip = inner;
        if (clip != nullptr) XRectIntersect(&lineClip, clip);
        XCanvasSetClip(&lineClip);
        const int32_t top = XBtnSldrGetValue(viewer.scrollBar);
        const int16_t lines = s == 1 ? TEXT_PAGE_LINES : TEXT_PAGE_LINES_LOW;
        const int16_t step = s == 1 ? 10 : 7;
        const auto colour = static_cast<int16_t>(XRemapColour(kLineInk));
        // An empty entry is skipped but keeps its row, so the rows below it stay in place.
        for (int16_t i = 0; i < lines && top + i < TEXT_MAX_LINES; ++i) {
            const XHandle line = TextLineHandle(top + i);
            if (line == 0) continue;
            XFontDrawAt(static_cast<const char*>(XMemHdlLock(line)), inner.left,
                        static_cast<int16_t>(inner.top + i * step), slot, colour);
            XMemHdlUnlock(line);
        }
        XCanvasSetClip(&saved);
    }
    XDirtyAdd(rect);
    return 1;
}

// The arrows are drawn pressed while the slider reports that part pressed. The thumb is drawn only
// when the range is not empty, so with 0 to 0 only the arrows and track appear.
int16_t DrawTextScrollBar(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (XInputNodeOk(kModule, node) == 0) return 0;
    XBtnSldrData* data = XBtnSldrGetData(node);
    if (redraw == 0 || data == nullptr) return 1;
    XRect decrement{}, increment{}, track{}, thumb{};
    XBtnSldrLayout(node, rect, &decrement, &increment, &track, &thumb);
    DrawArrow(kUpArrowPiece, &decrement, clip, data->pressed == XBTNSLDR_DECREMENT);
    DrawArrow(kDownArrowPiece, &increment, clip, data->pressed == XBTNSLDR_INCREMENT);
    XPaintFillRect(&track, XStyleFaceColour());
    if (data->minimum < data->maximum) {
        XStyleDrawOutlinedButton(&thumb, data->pressed == XBTNSLDR_THUMB ? 1 : 0);
        XRect face = thumb;
        XStyleButtonInterior(&face);
        XPaintFillRect(&face, XStyleFaceColour());
    }
    // The rectangle is marked dirty only when the node carries the dirty mark.
    if ((node->state & XIN_MARK_DIRTY) != 0) XDirtyAdd(rect);
    return 1;
}

// Drops the handle and pointers without freeing them.
void ResetTextViewerState() { viewer = TextViewer{}; }
