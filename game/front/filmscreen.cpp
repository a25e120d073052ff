/*
 * Plays the film viewer's opening film and, once it reaches its last frame, runs a modal dialog in
 * which the player picks a mission film (.CLP) from the install directory. Everything shares the
 * one `state` object, which is reset on each run. ScanFilmList fills the list, and Select and the
 * list's input set the chosen base name. The frame hook then copies that name into FilmName and
 * sends the screen on to the viewer, or back to state 110 when nothing is taken. The dialog is a
 * tree of input nodes whose draw, input and tick functions read and change that state, and Delete
 * opens a second, nested question dialog.
 */
#include "game/front/filmscreen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/front/briefmap.h"
#include "game/front/gametext.h"
#include "game/front/msgbox.h"
#include "game/front/startenv.h"
#include "lib/platform/xfiledir.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xbtntext.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xstyle.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

constexpr int16_t kFirstLabelRow = 262;
// The labels by their number in the game text (1 = row 262).
constexpr int16_t kLabelDelete = 1;
constexpr int16_t kLabelKeep = 2;
constexpr int16_t kLabelOk = 3;
constexpr int16_t kLabelCancel = 4;
constexpr int16_t kLabelReplay = 5;
constexpr const char* kTitle = "Load Mission Film";
constexpr const char* kPattern = ".CLP";
constexpr ScreenId kBackTo = 110;
constexpr uint16_t kKeyCalibrate = 0x2E00;

constexpr int16_t kListFont = 1;
constexpr int16_t kPageFont = 1;
constexpr int16_t kTextColour = 15;
constexpr int16_t kBarColour = 2;
constexpr int16_t kSelectedColour = 16;
constexpr int16_t kShadowColour = 0;
constexpr int16_t kRowHeight = 8;
constexpr int16_t kNameInset = 4;

// Alignment per axis: from the start, centred, from the far edge.
constexpr int16_t kStart = 0;
constexpr int16_t kCentre = 1;
constexpr int16_t kFar = 2;

// A box's offsets in its parent and its alignment on each axis; with kFar, left and top give the
// gap from the parent's right or bottom edge.
struct Part {
    int16_t left, top, right, bottom;
    int16_t horizontal, vertical;
};
constexpr Part kRoot = {0, 14, 180, 148, kStart, kStart};
constexpr Part kListPart = {4, 12, 176, 77, kStart, kStart};
constexpr Part kPageText = {0, 37, 140, 51, kCentre, kFar};
constexpr Part kPreviousArrow = {4, 37, 18, 51, kStart, kFar};
constexpr Part kNextArrow = {4, 37, 18, 51, kFar, kFar};
constexpr Part kOkButton = {4, 4, 88, 18, kFar, kFar};
constexpr Part kCancelButton = {4, 4, 88, 18, kStart, kFar};
constexpr Part kDeleteButton = {4, 20, 88, 34, kStart, kFar};
constexpr Part kReplayButton = {4, 20, 88, 34, kFar, kFar};
constexpr Part kQuestion = {0, 0, 180, 46, kCentre, kCentre};
constexpr Part kQuestionButton = {4, 4, 76, 20, kStart, kFar};

// RunFilmScreen and ResetFilmScreenState replace this state whole, so nothing in it carries over
// between runs.
struct FilmScreenState {
    XFilm* film = nullptr;
    char labels[kFilmLabels][kFilmLabelBytes] = {};
    bool dialogDone = false;
    // The load dialog.
    bool open = false;
    std::vector<XFileListEntry> list;
    int16_t page = 0;
    int16_t pageCount = 1;
    int32_t selected = -1;
    int16_t repeats = 0;  // clicks on the selected entry
    char chosen[kFilmNameSize] = {};
    // The buttons whose visibility follows the list; they are null outside the dialog, which
    // GetFilmDialogView relies on.
    XInputNode* ok = nullptr;
    XInputNode* remove = nullptr;
    XInputNode* replay = nullptr;
    // Holds the delete question's text so that FilmDeleteQuestionDraw can read it while the
    // question dialog runs.
    char question[3 * kFilmLabelBytes] = {};
};
FilmScreenState state;

XRect RectOf(const Part& p) { return ScreenRect(p.left, p.top, p.right, p.bottom); }

// Where a part aligned in its parent's box lies.
XRect Placed(const Part& p, const XRect& parent) {
    // Example: the OK button {4,4,88,18,kFar,kFar} in the root box (0,14)-(180,148) gets left 180
    // - 88 = 92 and top 148 - 18 = 130, spanning (92,130)-(176,144), 4 pixels in from the far
    // corner; the centred page text gets left (180 - 140) / 2 = 20.
    const int32_t width = p.right - p.left, height = p.bottom - p.top;
    const int32_t pw = parent.right - parent.left, ph = parent.bottom - parent.top;
    int32_t left = parent.left + p.left, top = parent.top + p.top;
    if (p.horizontal == kCentre) left = parent.left + (pw - width) / 2 + p.left;
    if (p.horizontal == kFar) left = parent.right - p.right;
    if (p.vertical == kCentre) top = parent.top + (ph - height) / 2 + p.top;
    if (p.vertical == kFar) top = parent.bottom - p.bottom;
    return ScreenRect(left, top, left + width, top + height);
}

XInputNode* Node(XInputNode* parent, const Part& p, int16_t id) {
    const XRect r = RectOf(p);
    XInputNode* node = XInputCreateChild(parent, &r, 0, 0);
    if (node == nullptr) return nullptr;
    node->id = id;
    XInpAttrSetAlign(node, p.horizontal, p.vertical);
    return node;
}

XInputNode* Button(XInputNode* parent, const Part& p, int16_t id, const char* label, XInputTickFn tick) {
    const XRect r = RectOf(p);
    XInputNode* node = XBtnPushCreate(parent, &r, 0, tick, label, id);
    if (node == nullptr) return nullptr;
    XInpAttrSetAlign(node, p.horizontal, p.vertical);
    XInpAttrSetAlwaysRedraw(node);
    return node;
}

const char* Label(int16_t n) { return state.labels[n - 1]; }

int32_t Entries() { return static_cast<int32_t>(state.list.size()); }

// Any selection change restarts the click count and empties the chosen name; an index outside the
// list is still stored but leaves the name empty, which OK and Enter both check.
void Select(int32_t index) {
    state.selected = index;
    state.repeats = 0;
    std::memset(state.chosen, 0, sizeof state.chosen);
    if (index < 0 || index >= Entries()) return;
    const XFileListEntry& e = state.list[static_cast<size_t>(index)];
    // The base name: at most the viewer's 8 characters, up to any dot.
    for (size_t i = 0; i + 1 < sizeof state.chosen && i < sizeof e.name && e.name[i] != '\0' && e.name[i] != '.'; ++i)
        state.chosen[i] = e.name[i];
}

// Selects the first entry of the current page, or nothing (-1) when the page starts past the
// list's end.
void SelectPageStart() {
    const int32_t first = int32_t{state.page} * kFilmPageEntries;
    Select(first < Entries() ? first : -1);
}

void ShowButton(XInputNode* node, bool shown) {
    if (node == nullptr) return;
    if (shown) {
        XInpAttrShowEnable(node);
    } else {
        XInpAttrHideDisable(node);
    }
}

}  // namespace

// The current drive and directory are saved first and put back at the end, so a scan leaves them
// as it found them; with no install drive the list stays empty.
int32_t ScanFilmList() {
    state.list.clear();
    if (InstallDrive == 0) return 0;
    const uint16_t drive = XFileDirGetDrive();
    char directory[XFILEDIR_DIR_BYTES];
    std::memcpy(directory, XFileDirGetDir(), sizeof directory);
    directory[sizeof directory - 1] = '\0';
    XFileList files{};
    if (XFileListCreate(&files, kPattern, 0) == 0 || files.entries != 0) {
        char path[kInstallDirectorySize + 2] = "\\";
        std::strncat(path, InstallDirectory, sizeof path - 2);
        // The drive letter becomes a 1-based drive number, 'c' or 'C' giving 3.
        const auto installDrive = static_cast<uint16_t>(std::tolower(static_cast<unsigned char>(InstallDrive)) - 'a' + 1);
        // Entries are copied only when the list has moved to both the install drive and the
        // directory, the path being a backslash followed by InstallDirectory.
        const bool there = files.entries != 0 && XFileDirSetDrive(&files, installDrive) == 0 &&
                           XFileDirSetDir(&files, path) == 0;
        if (there) {
            const auto* entries = static_cast<const XFileListEntry*>(XMemHdlLock(files.entries));
            if (entries != nullptr) state.list.assign(entries, entries + files.entryCount);
            XMemHdlUnlock(files.entries);
        }
        if (files.entries != 0) {
            XFileDirSelectDrive(&files, drive);
            XFileDirSetDir(&files, directory);
        }
        XFileListFree(&files);
    }
    if (XFileDirGetDrive() != drive) XFileDirTryDrive(drive);
    state.page = 0;
    state.pageCount = FilmPageCount(Entries());
    return Entries();
}

namespace {

// Deletes the chosen film after the question; the list changes only when
// the file is gone.
void DeleteChosen() {
    // Needs a chosen name and a selection inside the list, and goes on only when the question's
    // answer is 1.
    if (state.chosen[0] == '\0' || state.selected < 0 || state.selected >= Entries()) return;
    if (AskFilmDelete() != 1) return;
    char name[kFilmNameSize + 4];
    std::snprintf(name, sizeof name, "%s.clp", state.chosen);
    DeleteInstallFile(name);
    if (pc::File* still = OpenInstallFile(name, "rb"); still != nullptr) {
        CloseInstallFile(still);
        XViewRequestRedraw();
        return;
    }
    state.list.erase(state.list.begin() + state.selected);
    std::memset(state.chosen, 0, sizeof state.chosen);
    state.pageCount = FilmPageCount(Entries());
    // The page is clamped to the new last page, so deleting the only entry on the last page moves
    // back one page; that page's first entry is then selected.
    state.page = std::min<int16_t>(state.page, static_cast<int16_t>(state.pageCount - 1));
    if (Entries() > 0) {
        SelectPageStart();
    } else {
        // With the list empty, OK and Delete are hidden, and Replay is left as it was.
        state.selected = -1;
        ShowButton(state.ok, false);
        ShowButton(state.remove, false);
    }
    XViewRequestRedraw();
}

void TurnPage(int16_t step) {
    // Adding pageCount keeps the sum non-negative, so stepping back from page 0 of 3 gives (0 - 1
    // + 3) % 3 = 2, and stepping forward from the last page wraps to 0.
    state.page = static_cast<int16_t>((state.page + step + state.pageCount) % state.pageCount);
    SelectPageStart();
}

void PageText(char* out, size_t size) {
    std::snprintf(out, size, "Page %d/%d", state.page + 1, static_cast<int>(state.pageCount));
}

void DrawShadowed(const char* text, const XRect& box, int16_t slot, int16_t colour) {
    // The shadow is the same text in the shadow colour, one pixel right and down, drawn first so
    // that the text covers it.
    XRect shadow = box;
    XRectOffset(&shadow, 1, 1);
    XFontDrawInRect(text, &shadow, slot, kShadowColour);
    XFontDrawInRect(text, &box, slot, colour);
}

}  // namespace

int16_t FilmPageCount(int32_t entries) {
    // An empty list still has one page, so TurnPage's modulo never sees zero; otherwise a
    // part-filled page counts as one, so one entry more than a full page gives 2.
    if (entries <= 0) return 1;
    return static_cast<int16_t>((entries + kFilmPageEntries - 1) / kFilmPageEntries);
}

int32_t FilmEntryAt(int16_t x, int16_t y, int16_t page, int32_t entries) {
    // x and y are relative to the list box. Entries run down one column of kFilmColumnRows rows
    // and then on into the second column, which starts at half the width (86 of 172). For example,
    // x 100 and y 20 is column 1, row 2, giving index page * kFilmPageEntries + kFilmColumnRows +
    // 2, or -1 when that is past the list's end.
    const int16_t width = kListPart.right - kListPart.left;
    if (x < 0 || x >= width || y < 0) return -1;
    const int16_t row = static_cast<int16_t>(y / kRowHeight);
    if (row >= kFilmColumnRows) return -1;
    const int16_t column = x < width / 2 ? 0 : 1;
    const int32_t index = int32_t{page} * kFilmPageEntries + column * kFilmColumnRows + row;
    return index < entries ? index : -1;
}

// The rectangle a dialog part takes when Placed aligns it in the root's box; unknown ids give an
// empty rectangle.
XRect FilmDialogRect(int16_t id) {
    const XRect root = RectOf(kRoot);
    switch (id) {
        case kFilmOk: return Placed(kOkButton, root);
        case kFilmCancel: return Placed(kCancelButton, root);
        case kFilmDelete: return Placed(kDeleteButton, root);
        case kFilmReplay: return Placed(kReplayButton, root);
        case kFilmPreviousPage: return Placed(kPreviousArrow, root);
        case kFilmNextPage: return Placed(kNextArrow, root);
        case kFilmList: return Placed(kListPart, root);
        default: return XRect{};
    }
}

ScreenId RunFilmScreen(ShellRecord* shell) {
    state = FilmScreenState{};
    state.page = 0;
    state.pageCount = 1;
    // Coming from state 110 forgets the last film, so Replay is offered only when the screen is
    // reached from elsewhere with FilmName set.
    if (shell != nullptr && shell->previous == kBackTo) std::memset(FilmName, 0, sizeof FilmName);
    XResFile* file = OpenScreenResourceFile("filmview.pqd");
    for (int16_t n = 0; n < kFilmLabels; ++n) {
        std::memset(state.labels[n], 0, kFilmLabelBytes);
        // Each label comes from game-text row kFirstLabelRow + n, is cut to kFilmLabelBytes - 1
        // characters and stays terminated.
        std::strncat(state.labels[n], GetGameText(static_cast<int16_t>(kFirstLabelRow + n)), kFilmLabelBytes - 1);
    }
    const XRect whole = ScreenRect(0, 0, 320, 200);
    state.film = XFilmLoad("filmview", &whole, 0, 0, 0);
    if (state.film == nullptr) ScreenResourceMissing("filmview.pqd", "FILM", "filmview");
    XFilmSetPalette(state.film, shell != nullptr ? shell->palette : nullptr);
    XViewSetFrameHook(FilmScreenFrameHook);
    RunScreenLoop();
    XViewClearFrameHook();
    if (XCursorIsVisible() != 0) XCursorHide();
    XResCloseFile(file);
    state.film = nullptr;
    return XLibGetResult();
}

void FilmScreenFrameHook(int32_t) {
    if (state.film == nullptr) return;
    const int32_t length = state.film->length;
    const int32_t frame = state.film->frame;
    // The dialog runs once, modally, from inside the hook when the film reaches its last frame;
    // dialogDone keeps it from running again.
    if (!state.dialogDone && frame + 1 >= length) {
        state.dialogDone = true;
        if (RunFilmLoadDialog() == 1 && state.chosen[0] != '\0') {
            std::memset(FilmName, 0, sizeof FilmName);
            std::memcpy(FilmName, state.chosen, std::min(std::strlen(state.chosen), sizeof FilmName - 1));
        } else {
            XLibSetResult(kBackTo);
        }
        return;
    }
    // After a film is taken, reaching the film's end sends the screen on to the viewer.
    if (state.dialogDone && frame >= length) XLibSetResult(kFilmViewerScreen);
}

int16_t RunFilmLoadDialog() {
    // The Enter-as-button setting is forced on for the dialog and restored to its earlier state
    // afterwards.
    const int16_t enterWas = XIoEnterAsButton();
    XIoEnterAsButtonOn();
    ScanFilmList();
    state.selected = -1;
    state.repeats = 0;
    std::memset(state.chosen, 0, sizeof state.chosen);

    int16_t result = 0;
    const XRect rootRect = RectOf(kRoot);
    XInputNode* root = XInputCreateChild(nullptr, &rootRect, 0, 0);
    if (root != nullptr) {
        root->id = 0;
        // The root has the list's input function too, but its id is 0, so it acts only on the
        // second-button press and never on list clicks.
        root->mode = XIN_MODE_CLICK;
        XInpAttrShow(root);
        XInpAttrSetInputFunc(root, FilmListInput);
        XInpAttrSetDrawFunc(root, FilmDialogDraw);
        const XRect frame = ScreenRect(2, 2, rootRect.right - rootRect.left - 2, rootRect.bottom - rootRect.top - 2);
        // The frame with the title is drawn only: clicks reach the dialog.
        if (XInputNode* title = XBtnTextCreateFrame(root, &frame, -1, nullptr, kTitle, 0); title != nullptr)
            XInpAttrDisable(title);
        if (XInputNode* list = Node(root, kListPart, kFilmList); list != nullptr) {
            list->mode = XIN_MODE_CLICK;
            XInpAttrSetInputFunc(list, FilmListInput);
            XInpAttrSetDrawFunc(list, FilmListDraw);
            XInpAttrSetAlwaysRedraw(list);
        }
        if (XInputNode* text = Node(root, kPageText, 0); text != nullptr) {
            XInpAttrSetDrawFunc(text, FilmPageTextDraw);
            XInpAttrSetAlwaysRedraw(text);
        }
        Button(root, kPreviousArrow, kFilmPreviousPage, "<", FilmDialogTick);
        Button(root, kNextArrow, kFilmNextPage, ">", FilmDialogTick);
        state.ok = Button(root, kOkButton, kFilmOk, Label(kLabelOk), FilmDialogTick);
        Button(root, kCancelButton, kFilmCancel, Label(kLabelCancel), FilmDialogTick);
        state.remove = Button(root, kDeleteButton, kFilmDelete, Label(kLabelDelete), FilmDialogTick);
        state.replay = Button(root, kReplayButton, kFilmReplay, Label(kLabelReplay), FilmDialogTick);
        // OK and Delete need entries, and Replay needs a film name from an earlier view; the first
        // entry starts selected.
        ShowButton(state.ok, Entries() > 0);
        ShowButton(state.remove, Entries() > 0);
        ShowButton(state.replay, FilmName[0] != '\0');
        if (Entries() > 0) Select(0);

        if (XCursorIsVisible() == 0) XCursorShow();
        state.open = true;
        XDialogClearResult();
        // Runs modally until a button or input sets a result: 1 takes the chosen film and 2
        // cancels.
        result = XDialogRun(root);
        XDialogClearResult();
        state.open = false;
        XInputDestroyTree(root);
    }
    // The node pointers die with the tree and are cleared, and the list's memory is given back
    // because only the dialog uses it.
    state.ok = state.remove = state.replay = nullptr;
    state.list.clear();
    state.list.shrink_to_fit();
    if (enterWas != 0) {
        XIoEnterAsButtonOn();
    } else {
        XIoEnterAsButtonOff();
    }
    // Any result other than 1, including a dialog that could not be built, counts as not taken.
    return result == 1 ? 1 : 0;
}

int16_t AskFilmDelete() {
    // Builds "<Delete label> <name>?" and copies it, cut to fit, into state.question.
    std::string question(Label(kLabelDelete), strnlen(Label(kLabelDelete), kFilmLabelBytes));
    question += ' ';
    question.append(state.chosen, strnlen(state.chosen, sizeof state.chosen));
    question += '?';
    std::memset(state.question, 0, sizeof state.question);
    question.copy(state.question, sizeof state.question - 1);
    const XRect r = RectOf(kQuestion);
    XInputNode* box = XInputCreateChild(nullptr, &r, 0, 0);
    // A box that cannot be made returns 0, which DeleteChosen treats as keeping the file.
    if (box == nullptr) return 0;
    XInpAttrSetAlign(box, kQuestion.horizontal, kQuestion.vertical);
    XInpAttrShow(box);
    box->mode = XIN_MODE_CLICK;
    XInpAttrSetInputFunc(box, FilmDeleteQuestionInput);
    XInpAttrSetDrawFunc(box, FilmDeleteQuestionDraw);
    Button(box, kQuestionButton, 1, Label(kLabelDelete), OnMessageBoxButton1);
    Part right = kQuestionButton;
    right.horizontal = kFar;
    Button(box, right, 2, Label(kLabelKeep), OnMessageBoxButton2);
    XDialogClearResult();
    const int16_t answer = XDialogRun(box);
    XDialogClearResult();
    XInputDestroyTree(box);
    return answer;
}

int16_t FilmListInput(XInputNode* node, const XRect*, const XRect*, uint16_t key, int16_t first, int16_t second,
                      int16_t x, int16_t y) {
    if (key != 0) return 0;
    // Enter (the second button) on a selected entry takes it.
    if (second == XIN_EVENT_PRESS) {
        if (state.selected >= 0 && state.chosen[0] != '\0') XDialogSetResult(1);
        return 1;
    }
    if (first != XIN_EVENT_PRESS || node->id != kFilmList) return 1;
    const int32_t index = FilmEntryAt(x, y, state.page, Entries());
    if (index < 0) return 1;
    // A click on a new entry selects it and counts as the first click, and a second click on the
    // same entry takes it: clicking entry 5 twice sets the result to 1.
    if (index != state.selected) {
        Select(index);
        state.repeats = 1;
        return 1;
    }
    if (++state.repeats >= 2) XDialogSetResult(1);
    return 1;
}

int16_t FilmListDraw(XInputNode*, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    XStyleDrawField(rect);
    const int16_t half = static_cast<int16_t>((rect->right - rect->left) / 2);
    for (int16_t k = 0; k < kFilmPageEntries; ++k) {
        const int32_t index = int32_t{state.page} * kFilmPageEntries + k;
        if (index >= Entries()) break;
        const XFileListEntry& e = state.list[static_cast<size_t>(index)];
        // Entry k of the page goes to column k / kFilmColumnRows and row k % kFilmColumnRows, the
        // same order FilmEntryAt reads back.
        const auto left = static_cast<int16_t>(rect->left + (k / kFilmColumnRows) * half);
        const auto top = static_cast<int16_t>(rect->top + (k % kFilmColumnRows) * kRowHeight);
        const XRect row = ScreenRect(left, top, left + half, top + kRowHeight);
        int16_t colour = kTextColour;
        if (index == state.selected) {
            XPaintFillRect(&row, kBarColour);
            colour = kSelectedColour;
        }
        // The name is copied into a zero-filled buffer one byte longer than the entry's field, so
        // a name that fills the field is still terminated.
        char name[sizeof e.name + 1] = {};
        std::memcpy(name, e.name, sizeof e.name);
        char size[12];
        std::snprintf(size, sizeof size, "%uK", static_cast<unsigned>(e.size));
        XFontSelect(kListFont);
        XFontSetColour(colour);
        const XRect text = ScreenRect(left + kNameInset, top, left + half - kNameInset, top + kRowHeight);
        XFontDrawAligned(name, &text, kStart, kCentre);
        XFontDrawAligned(size, &text, kFar, kCentre);
    }
    XDirtyAdd(clip);
    return 1;
}

int16_t FilmPageTextDraw(XInputNode*, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    XStyleDrawField(rect);
    char text[24];
    PageText(text, sizeof text);
    XFontDrawInRect(text, rect, kPageFont, kTextColour);
    XDirtyAdd(clip);
    return 1;
}

int16_t FilmDialogTick(XInputNode* node, int32_t) {
    // Acts only when the button was activated since the last tick, and takes that activation.
    if (XInpAttrTakeActivated(node) == 0) return 1;
    switch (node->id) {
        case kFilmOk:
            // OK needs a chosen name; Cancel always ends the dialog with 2.
            if (state.chosen[0] != '\0') XDialogSetResult(1);
            break;
        case kFilmCancel: XDialogSetResult(2); break;
        case kFilmDelete: DeleteChosen(); break;
        case kFilmReplay:
            // Replay takes the film last viewed, cut to fit chosen, and needs no selection.
            if (FilmName[0] != '\0') {
                std::memset(state.chosen, 0, sizeof state.chosen);
                std::memcpy(state.chosen, FilmName, strnlen(FilmName, sizeof state.chosen - 1));
                XDialogSetResult(1);
            }
            break;
        case kFilmPreviousPage: TurnPage(-1); break;
        case kFilmNextPage: TurnPage(1); break;
        default: break;
    }
    return 1;
}

int16_t FilmDeleteQuestionInput(XInputNode*, const XRect*, const XRect*, uint16_t key, int16_t, int16_t, int16_t,
                                int16_t) {
    // The question box handles only the calibration key, and runs the joystick calibration only
    // when a joystick is present.
    if (key != kKeyCalibrate) return 0;
    if (XIoJoystickPresent() != 0) XJoyCalRun(0);
    return 1;
}

int16_t FilmDialogDraw(XInputNode*, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    XStyleDrawButton(rect, 0);
    XDirtyAdd(clip);
    return 1;
}

int16_t FilmDeleteQuestionDraw(XInputNode*, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    XStyleDrawButton(rect, 0);
    const int16_t height = XFontGetHeight(kPageFont);
    const XRect top = ScreenRect(rect->left, rect->top + 4, rect->right, rect->top + 4 + height + 2);
    DrawShadowed(state.question, top, kPageFont, kTextColour);
    XDirtyAdd(clip);
    return 1;
}

FilmDialogView GetFilmDialogView() {
    FilmDialogView v;
    v.open = state.open;
    v.entries = Entries();
    v.page = state.page;
    v.pageCount = state.pageCount;
    v.selected = state.selected;
    std::memcpy(v.chosen, state.chosen, sizeof v.chosen);
    PageText(v.pageText, sizeof v.pageText);
    // The button flags read false whenever the dialog is not open, because the node pointers are
    // then null.
    v.okShown = state.ok != nullptr && XInpAttrIsShown(state.ok) != 0;
    v.deleteShown = state.remove != nullptr && XInpAttrIsShown(state.remove) != 0;
    v.replayShown = state.replay != nullptr && XInpAttrIsShown(state.replay) != 0;
    return v;
}

int32_t GetFilmListName(int32_t index, char* out, int32_t size) {
    // Leaves out terminated whenever it has room; an index outside the list gives 0 and an empty
    // string, and a long name is cut to size - 1 characters.
    if (out == nullptr || size <= 0) return 0;
    out[0] = '\0';
    if (index < 0 || index >= Entries()) return 0;
    const XFileListEntry& e = state.list[static_cast<size_t>(index)];
    const size_t n = std::min(strnlen(e.name, sizeof e.name), static_cast<size_t>(size - 1));
    std::memcpy(out, e.name, n);
    out[n] = '\0';
    return 1;
}

void ResetFilmScreenState() { state = FilmScreenState{}; }
