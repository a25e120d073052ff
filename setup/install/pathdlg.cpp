/*
 * Runs a modal dialog from its own input tree, then tears the tree down. The tree has a heading
 * panel, a four-row list of usable drives with a scroll bar, a drive-letter label, and CONTINUE
 * and CANCEL buttons. The path dialog adds an editable field holding the directory part of the
 * suggested install path. The file-scope openDialog holds the live nodes and the highlighted row;
 * RunDialog fills it and clears it after XDialogRun returns, so the callbacks only work while a
 * dialog runs. FocusedMenuItem is borrowed for the dialog's focus and restored afterwards, and
 * PathFieldEditing decides whether keys type or move the focus. DrawDriveList writes the
 * highlighted drive into DriveSpace.selected, which both the label and the result use.
 */
#include "setup/install/pathdlg.h"

#include <cstring>

#include "game/front/msgbox.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemhdl.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xbtnsldr.h"
#include "lib/present/xbtnstr.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xremap.h"
#include "lib/present/xstyle.h"
#include "pc/pc.h"
#include "setup/install/dialog.h"
#include "setup/install/fileops.h"
#include "setup/install/instmain.h"
#include "setup/install/instmenu.h"
#include "setup/install/marker.h"

// 1 while keys type into the path field. PathDialogKeyHandler then ignores Tab and Enter, and
// DialogButtonHotKey ignores hot keys.
int16_t PathFieldEditing = 0;

namespace {

// The module name XLIB_OK reports in DrawPathField.
const char* const kModule = "DIALOG";

// FocusedMenuItem while the dialog is openDialog.
constexpr int16_t kFocusField = 0;
// CONTINUE and CANCEL are also the buttons' ids, and one less than each is its index in
// openDialog.buttons.
constexpr int16_t kFocusContinue = 1;
constexpr int16_t kFocusCancel = 2;

// Logical colours.
constexpr int16_t kPanelFace = 24;
constexpr int16_t kPanelInk = 36;
constexpr int16_t kLabelInk = 6;
constexpr int16_t kBarColour = 3;
constexpr int16_t kFocusFrame = 12;
// The colour the caret blinks to between its on phases.
constexpr int16_t kCaretOff = 0;

constexpr uint16_t kTab = 9;
constexpr uint16_t kEnter = 13;
constexpr uint16_t kBackspace = 8;
constexpr uint16_t kDelete = 0x5300;
constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kPageUp = 0x4900;
constexpr uint16_t kDown = 0x5000;
constexpr uint16_t kPageDown = 0x5100;

// Pixels between the text's width and the field's edge that stay free.
constexpr int16_t kFieldMargin = 10;

// The openDialog dialog's nodes and its list position.
struct OpenDialog {
    XInputNode* list = nullptr;
    XInputNode* scroll = nullptr;
    XInputNode* label = nullptr;
    XInputNode* field = nullptr;
    XInputNode* buttons[2] = {nullptr, nullptr};
    // The highlighted row among the four shown, counted from the list's top. The drive it shows is
    // at position ScrollValue() + row.
    int16_t row = 0;
    // The number of usable drives, as RefreshDriveTable returns it.
    int16_t count = 0;
};
OpenDialog openDialog;

// A rectangle given at both scales.
XRect Rect2(const XRect& high, const XRect& low) { return InstallerScale() == 1 ? high : low; }
// The pixel step between list rows at each scale.
int16_t RowStep() { return InstallerScale() == 1 ? 10 : 7; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Both give 0 while the dialog has no scroll bar node.
int16_t ScrollValue() { return openDialog.scroll != nullptr ? XBtnSldrGetValue(openDialog.scroll) : 0; }
int16_t ScrollMaximum() {
    int16_t minimum = 0, maximum = 0;
    if (openDialog.scroll != nullptr) XBtnSldrGetRange(openDialog.scroll, &minimum, &maximum);
    return maximum;
}

// The letter of the usable drive at `position` from C: on; 0 for none.
char UsableDrive(int16_t position) {
    // Letters 2 to 25 are C: to Z:. A drive counts only when it is marked usable and has nonzero
    // free bytes. With C: and E: usable, position 0 is 'C' and position 1 is 'E'.
    int16_t seen = 0;
    for (int16_t letter = 2; letter < 26; ++letter) {
        if (DriveSpace.usable[letter] == 0 || DriveSpace.freeBytes[letter] == 0) continue;
        if (seen++ == position) return static_cast<char>('A' + letter);
    }
    return 0;
}

// The position of the drive among the usable drives; -1 when it is none.
int16_t UsablePosition(char letter) {
    // Searches only positions below openDialog.count, so the count must be set first, as RunDialog
    // does at its start. The letter must be upper case, as UsableDrive returns it.
    for (int16_t position = 0; position < openDialog.count; ++position)
        if (UsableDrive(position) == letter) return position;
    return -1;
}

// The width of the text in the display's font (0 without one).
int16_t TextWidth(const char* text) {
    const int16_t slot = InstallerTextSlot();
    if (slot < 0) return 0;
    const int16_t before = XFontSelect(slot);
    const auto width = static_cast<int16_t>(XFontStringWidth(text));
    // The font that was selected before is selected again when there was one.
    if (before >= 0) XFontSelect(before);
    return width;
}

// The field's text into a 256-byte buffer (empty without one).
void FieldText(XInputNode* field, char (&text)[XBTNSTR_BUFFER]) {
    text[0] = 0;
    if (field != nullptr) XBtnStrGetText(field, text, XBTNSTR_BUFFER);
}

// The field's text handle changed by `change` (given the 256-byte buffer).
template <typename Change>
void EditField(XInputNode* field, Change change) {
    // Edits the stored text in place under the handle's lock. Position XBTNSTR_LONGEST is forced
    // to a terminator first, so `change` always sees a bounded string. A field without data or a
    // text handle is left untouched.
    XBtnStrData* data = XBtnStrGetData(field);
    if (data == nullptr || data->text == 0) return;
    char* text = static_cast<char*>(XMemHdlLock(data->text));
    text[XBTNSTR_LONGEST] = 0;
    change(text);
    XMemHdlUnlock(data->text);
}

void TakeFieldFocus() {
    if (openDialog.field == nullptr) return;
    XInpCallSetFocus(openDialog.field);
}

void DropFieldFocus() {
    if (openDialog.field == nullptr) return;
    // Only the node's key focus flag is cleared here, not through XInpCall.
    openDialog.field->state = static_cast<uint16_t>(openDialog.field->state & ~XIN_KEY_FOCUS);
}

// The push button of the dialog with its id, label and hot-key index.
XInputNode* DialogButton(XInputNode* frame, int16_t id, int16_t labelLine, int16_t hotKey, XInputTickFn tick,
                         int16_t align) {
    // Each button is 80 x 22 at scale 1 and 40 x 11 at scale 2, placed by its alignment. spare
    // holds the label index that DialogButtonHotKey matches.
    XRect r = Rect2(InstallerRect(10, 2, 90, 24), InstallerRect(5, 1, 45, 12));
    XInputNode* button = XBtnPushCreate(frame, &r, 0, tick, InstallerLine(labelLine), id);
    XBtnPushGetData(button)->spare = hotKey;
    XInpAttrSetAlign(button, align, 2);
    XInpAttrSetDrawFunc(button, DrawInstallerButton);
    XInpAttrSetInputFunc(button, DialogButtonHotKey);
    XInpAttrSetAlwaysRedraw(button);
    return button;
}

// Builds and runs the dialog; with a field the suggested path's directory
// goes into it, and `out` receives the path after CONTINUE; without one
// `letter` receives the drive.
int16_t RunDialog(int16_t heading, bool withField, std::string* out, char* letter) {
    openDialog = OpenDialog{};
    // The drive table is refreshed before any node exists, and the count sets the scroll range
    // below.
    openDialog.count = RefreshDriveTable();
    // The menu's focus is saved here and restored at the end.
    const int16_t savedFocus = FocusedMenuItem;
    FocusedMenuItem = withField ? kFocusField : kFocusContinue;
    unsigned rememberedDrive = 0, drives = 0;
    // The current DOS drive is restored after the dialog.
    pc::dosGetDrive(&rememberedDrive);

    XRect whole = InstallerRect(0, 0, DisplayWidth, DisplayHeight);
    XInputNode* root = XInputCreateChild(nullptr, &whole, -20, 0);
    XInpAttrShow(root);
    XRect frameRect = Rect2(InstallerRect(0, 0, 590, 180), InstallerRect(0, 0, 295, 100));
    XInputNode* frame = XInputCreateChild(root, &frameRect, -10, 0);
    XInpAttrSetAlign(frame, 1, 1);
    XInpAttrSetDrawFunc(frame, DrawDialogFrame);
    // The frame's input function handles the arrow, page, Tab and Enter keys for the whole dialog.
    XInpAttrSetInputFunc(frame, PathDialogKeyHandler);

    XRect headingRect = Rect2(InstallerRect(0, 5, 580, 85), InstallerRect(0, 2, 290, 45));
    // The heading number is the panel node's id, and DrawMessageGroupPanel draws that group.
    XInputNode* panel = XBtnPushCreate(frame, &headingRect, 0, nullptr, "", heading);
    XInpAttrSetAlign(panel, 1, 0);
    XInpAttrSetDrawFunc(panel, DrawMessageGroupPanel);

    XRect listRect = Rect2(InstallerRect(210, 5, 410, 50), InstallerRect(80, 3, 220, 33));
    openDialog.list = XBtnPushCreate(frame, &listRect, 0, nullptr, "", 0);
    XInpAttrSetAlign(openDialog.list, 0, 2);
    XInpAttrSetDrawFunc(openDialog.list, DrawDriveList);
    XInpAttrSetInputFunc(openDialog.list, DriveListInput);
    XInpAttrSetAlwaysRedraw(openDialog.list);

    XRect scrollRect = Rect2(InstallerRect(410, 5, 420, 50), InstallerRect(220, 3, 228, 33));
    openDialog.scroll = XBtnSldrCreate(frame, &scrollRect, 0, OnDriveListScroll, 1, 0);
    XInpAttrSetAlign(openDialog.scroll, 0, 2);

    XRect labelRect = Rect2(InstallerRect(-235, 60, -215, 80), InstallerRect(-122, 37, -107, 47));
    openDialog.label = XBtnPushCreate(frame, &labelRect, 0, nullptr, "", 0);
    XInpAttrSetAlign(openDialog.label, 1, 2);
    XInpAttrSetDrawFunc(openDialog.label, DrawDriveLabel);

    char suggested[kMarkerLineSize];
    GetSuggestedInstallPath(suggested);
    // The suggested path's drive letter starts as the selection, upper-cased: 'c' or 'C' both give
    // 'C'.
    DriveSpace.selected = Upper(suggested[0]);
    if (withField) {
        XRect fieldRect = Rect2(InstallerRect(0, 60, 440, 80), InstallerRect(0, 37, 220, 47));
        // suggested + 3 skips the drive, colon and backslash, so the default path puts
        // KWODEMOS\QENDEMO into the field.
        openDialog.field = XBtnStrCreate(frame, &fieldRect, 0, nullptr, suggested + 3, 0, kFocusField);
        XInpAttrSetAlign(openDialog.field, 1, 2);
        XInpAttrSetInputFunc(openDialog.field, PathFieldInput);
        XInpAttrSetDrawFunc(openDialog.field, DrawPathField);
        XInpAttrShowEnable(openDialog.field);
        XInpAttrSetAlwaysRedraw(openDialog.field);
    }
    // CONTINUE uses alignment 0 and hot-key index 0, and CANCEL uses alignment 2 and index 1.
    // RunDialog reads XDialogRun's result 1 as CONTINUE.
    openDialog.buttons[0] = DialogButton(frame, kFocusContinue, INST_LINE_CONTINUE, 0, OnMessageBoxButton1, 0);
    openDialog.buttons[1] = DialogButton(frame, kFocusCancel, INST_LINE_CANCEL, 1, OnMessageBoxButton2, 2);

    // Past four drives the range is count - 4, so six drives give 0 to 2. Four or fewer drives
    // hide and disable the bar.
    if (openDialog.count > kDriveListRows) {
        XBtnSldrSetRange(openDialog.scroll, 0, static_cast<int16_t>(openDialog.count - kDriveListRows));
    } else {
        XBtnSldrSetRange(openDialog.scroll, 0, 0);
        XInpAttrHideDisable(openDialog.scroll);
    }
    int16_t value = 0;
    // Scrolls so that the suggested drive is shown and highlighted. A drive that is not usable
    // starts the list at its top.
    DriveListStart(UsablePosition(DriveSpace.selected), openDialog.count, &value, &openDialog.row);
    XBtnSldrSetValue(openDialog.scroll, value);

    // The field has the key focus (the only one in the dialog that can
    // have it), and editing starts.
    PathFieldEditing = withField ? 1 : 0;
    if (openDialog.field != nullptr) openDialog.field->state |= XIN_KEY_FOCUS | XIN_REDRAW;

    const int16_t result = XDialogRun(root);
    XDialogClearResult();
    // After CONTINUE the field text loses one trailing backslash, then its leading spaces, and
    // gets the selected drive in front. For example, " GAMES\" with D selected gives D:\GAMES.
    if (result == 1 && withField && out != nullptr) {
        char text[XBTNSTR_BUFFER];
        FieldText(openDialog.field, text);
        size_t length = std::strlen(text);
        if (length > 0 && text[length - 1] == '\\') text[--length] = 0;
        const char* start = text;
        while (*start == ' ') ++start;
        *out = std::string(1, DriveSpace.selected) + ":\\" + start;
    }
    // The chosen drive is stored only after CONTINUE.
    if (result == 1 && letter != nullptr) *letter = DriveSpace.selected;
    // The tree goes first. Then openDialog and PathFieldEditing are cleared, so a late callback
    // finds no nodes.
    XInputDestroyTree(root);
    openDialog = OpenDialog{};
    PathFieldEditing = 0;
    pc::dosSetDrive(rememberedDrive, &drives);
    FocusedMenuItem = savedFocus;
    return result;
}

}  // namespace

// Puts the drive at `index` as low in the four shown rows as the scroll range allows. With 6
// drives, index 4 gives value 4 - 3 = 1 and row 3, and index 1 gives value 0 and row 1. An index
// outside 0 to count - 1 counts as 0.
void DriveListStart(int16_t index, int16_t count, int16_t* value, int16_t* row) {
    if (index < 0 || index >= count) index = 0;
    int16_t v = static_cast<int16_t>(index - (kDriveListRows - 1));
    const int16_t most = static_cast<int16_t>(count > kDriveListRows ? count - kDriveListRows : 0);
    if (v > most) v = most;
    if (v < 0) v = 0;
    *value = v;
    *row = static_cast<int16_t>(index - v);
}

int16_t RunPathDialog(std::string& out, char* letter, int16_t heading) {
    (void)letter;
    // Uses the path field. `out` receives the path only after CONTINUE.
    return RunDialog(heading, true, &out, nullptr);
}

// Heading 1 and no field. `letter` is written only after CONTINUE.
int16_t RunDriveDialog(char* letter) { return RunDialog(1, false, nullptr, letter); }

// ---------------------------------------------------------------- input

int16_t PathDialogKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y) {
    (void)node, (void)rect, (void)clip, (void)first, (void)second, (void)x, (void)y;
    // The arrow and page keys move the highlight even while typing. The bar scrolls while it can,
    // and the row moves at its ends. With 6 drives from value 0 and row 0, Down scrolls to 1 and
    // 2, then moves the row to 1, 2 and 3.
    const int16_t value = ScrollValue();
    if (key == kUp || key == kPageUp) {
        if (value == 0) {
            if (openDialog.row > 0) --openDialog.row;
        } else {
            XBtnSldrSetValue(openDialog.scroll, value - 1);
        }
    } else if (key == kDown || key == kPageDown) {
        if (value < ScrollMaximum()) {
            XBtnSldrSetValue(openDialog.scroll, value + 1);
        } else if (value + openDialog.row < openDialog.count - 1) {
            ++openDialog.row;
        }
    }
    // Every path returns 0.
    if (key == 0 || PathFieldEditing != 0) return 0;
    if (key == kTab) {
        ++FocusedMenuItem;
        // From CANCEL, Tab wraps to the field when there is one, and to CONTINUE otherwise.
        if (FocusedMenuItem > kFocusCancel) FocusedMenuItem = openDialog.field != nullptr ? kFocusField : kFocusContinue;
        if (FocusedMenuItem == kFocusField) {
            TakeFieldFocus();
        } else {
            PathFieldEditing = 0;
            DropFieldFocus();
        }
    } else if (key == kEnter) {
        // Enter on the field only stops typing. On a button it sets that button's activated flag.
        if (FocusedMenuItem == kFocusField) {
            PathFieldEditing = 0;
            DropFieldFocus();
        } else if (FocusedMenuItem == kFocusContinue || FocusedMenuItem == kFocusCancel) {
            XInpAttrSetActivated(openDialog.buttons[FocusedMenuItem - 1]);
        }
    }
    return 0;
}

int16_t DriveListInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                       int16_t second, int16_t x, int16_t y) {
    (void)rect, (void)clip, (void)second, (void)x;
    // Only a press without a key picks a row.
    if (key != 0 || first != XIN_EVENT_PRESS) return 0;
    // Rows are 10 pixels apart from y 4 at scale 1, and 7 apart from y 2 at scale 2. y 27 at scale
    // 1 gives (27 - 4) / 10 = row 2.
    const int16_t row = InstallerScale() == 1 ? static_cast<int16_t>((y - 4) / 10) : static_cast<int16_t>((y - 2) / 7);
    // Only the four rows the list draws can be chosen.
    if (row >= 0 && row < kDriveListRows && ScrollValue() + row + 1 <= openDialog.count) openDialog.row = row;
    XInpAttrSetRedraw(node);
    return 0;
}

int16_t OnDriveListScroll(XInputNode* node, int32_t frame) {
    (void)frame;
    // Moving the bar redraws the list, which reads the slider's value.
    if (XInpAttrTakeActivated(node) != 0 && openDialog.list != nullptr) XInpAttrSetRedraw(openDialog.list);
    return 1;
}

int16_t PathFieldInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                       int16_t second, int16_t x, int16_t y) {
    (void)clip, (void)x, (void)y;
    XBtnStrData* data = XBtnStrGetData(node);
    if (data == nullptr || data->text == 0) return 0;
    bool used = false;
    if (key == 0) {
        // A pointer event in which neither state is a press is left unhandled.
        if (first != XIN_EVENT_PRESS && second != XIN_EVENT_PRESS) return 0;
        // A press in the field goes back to typing.
        FocusedMenuItem = kFocusField;
        PathFieldEditing = 1;
        XInpCallSetFocus(node);
        used = true;
    } else if (key == kBackspace || key == kDelete) {
        // Backspace and kDelete both drop the last character, since the field has no caret
        // position.
        EditField(node, [](char* text) {
            const size_t length = std::strlen(text);
            if (length > 0) text[length - 1] = 0;
        });
        used = true;
    } else if (key == kTab || key == kEnter) {
        // Tab or Enter while typing stops editing and moves the focus to CONTINUE. Otherwise it
        // starts typing again.
        if (PathFieldEditing != 0) {
            PathFieldEditing = 0;
            DropFieldFocus();
            FocusedMenuItem = kFocusContinue;
        } else {
            PathFieldEditing = 1;
        }
        used = true;
    } else if (key >= 32 && key <= 126) {
        char text[XBTNSTR_BUFFER];
        FieldText(node, text);
        const auto length = static_cast<int16_t>(std::strlen(text));
        // A printable character is added only below kPathFieldLongest characters, and only while
        // the text's width plus 10 is less than the field's width. A 440-wide field therefore
        // takes text up to 429 pixels wide.
        if (length < kPathFieldLongest && TextWidth(text) + kFieldMargin < rect->right - rect->left) {
            EditField(node, [key](char* stored) { XBtnStrAppendChar(stored, static_cast<int16_t>(key)); });
            used = true;
        }
    }
    // A handled key redraws the field and sets its activated flag, then returns 1. Anything else
    // returns 0.
    if (!used) return 0;
    XInpAttrSetRedraw(node);
    XInpAttrSetActivated(node);
    return 1;
}

int16_t DialogButtonHotKey(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                           int16_t second, int16_t x, int16_t y) {
    XBtnPushData* data = XBtnPushGetData(node);
    // Hot keys work only while not typing. The label character at index spare, lower-cased, is the
    // key: a label "CONTINUE" with index 0 would answer 'c'.
    if (key != 0 && PathFieldEditing == 0 && data != nullptr) {
        char label[INST_MSG_LINE_SIZE] = "";
        XBtnPushReadText(data->label, label, sizeof label);
        const int16_t hotKey = data->spare;
        if (hotKey >= 0 && static_cast<size_t>(hotKey) < std::strlen(label) &&
            key == static_cast<uint8_t>(Lower(label[hotKey]))) {
            // pressed is set first, so the release passed on comes on a pressed button.
            data->pressed = 1;
            return XBtnPushInput(node, rect, clip, 0, XIN_EVENT_RELEASE, XIN_EVENT_NONE, x, y);
        }
    }
    return XBtnPushInput(node, rect, clip, key, first, second, x, y);
}

// ---------------------------------------------------------------- drawing

int16_t DrawDriveList(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    (void)node, (void)clip;
    if (redraw == 0) return 1;
    XPaintFillRect(rect, static_cast<int16_t>(XRemapColour(kPanelFace)));
    XRect inner = *rect;
    // The rows start 5 pixels in at scale 1, scaled by InstallerScaled.
    XRectInset(&inner, InstallerScaled(5), InstallerScaled(5));
    const int16_t step = RowStep();
    const int16_t slot = InstallerTextSlot();
    const int16_t value = ScrollValue();
    for (int16_t row = 0; row < kDriveListRows; ++row) {
        const char letter = UsableDrive(static_cast<int16_t>(value + row));
        // Fewer usable drives than rows leave the rest of the list blank.
        if (letter == 0) break;
        const int16_t top = static_cast<int16_t>(inner.top + row * step);
        // Only the highlighted row draws the bar and writes its drive into DriveSpace.selected, so
        // the selection follows the highlight only when the list is drawn.
        if (row == openDialog.row) {
            XRect bar = InstallerRect(inner.left, static_cast<int16_t>(top - InstallerScaled(2)), inner.right,
                             static_cast<int16_t>(top - InstallerScaled(2) + step));
            XPaintFillRect(&bar, static_cast<int16_t>(XRemapColour(kBarColour)));
            DriveSpace.selected = letter;
        }
        std::string bytes = std::to_string(DriveSpace.freeBytes[letter - 'A']);
        InsertThousandsCommas(bytes);
        // A row reads like C:    1,234,567 BYTES.
        const std::string text = std::string(1, letter) + ":    " + bytes + " BYTES";
        if (slot >= 0) XFontDrawAt(text.c_str(), inner.left, top, slot, static_cast<int16_t>(XRemapColour(kPanelInk)));
    }
    // The label is redrawn so that it shows the selection this draw just made.
    if (openDialog.label != nullptr) XInpAttrSetRedraw(openDialog.label);
    XDirtyAdd(rect);
    return 1;
}

int16_t DrawDriveLabel(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    (void)node, (void)clip;
    if (redraw == 0) return 1;
    XPaintFillRect(rect, static_cast<int16_t>(XRemapColour(XStyleFaceColour())));
    char text[4] = "C:\\";
    // Falls back to C: while there is no selection.
    text[0] = DriveSpace.selected != 0 ? DriveSpace.selected : 'C';
    DrawInstallerText(text, rect, kLabelInk);
    XDirtyAdd(rect);
    return 1;
}

int16_t DrawPathField(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    (void)clip;
    // A null node, or a text handle that is not valid, draws nothing and returns 0.
    XBtnStrData* data = XLIB_OK(kModule, XERR_POINTER, node != nullptr) ? XBtnStrGetData(node) : nullptr;
    if (data == nullptr || !XLIB_OK(kModule, XERR_HANDLE, XMemHdlIsValid(data->text) != 0)) return 0;
    char text[XBTNSTR_BUFFER];
    FieldText(node, text);
    const int16_t slot = InstallerTextSlot();
    const int16_t height = slot >= 0 ? XFontGetHeight(slot) : 0;
    const int16_t left = static_cast<int16_t>(rect->left + 3);
    // Centres the text vertically: a 20-high field with an 8-high font starts 6 below the top.
    const int16_t top = static_cast<int16_t>(rect->top + (rect->bottom - rect->top - height) / 2);
    const int16_t ink = static_cast<int16_t>(XRemapColour(kLabelInk));
    if (redraw != 0) {
        XStyleDrawField(rect);
        // The focus frame appears while FocusedMenuItem equals the field's id, kFocusField.
        if (FocusedMenuItem == node->id) XPaintFrame(rect, static_cast<int16_t>(XRemapColour(kFocusFrame)));
        if (slot >= 0) XFontDrawAt(text, left, top, slot, ink);
    }
    // The caret is drawn on every call, not only on a redraw, so it blinks. It is an underline 4
    // pixels after the text, at the bottom of the font's height, 6 pixels wide at scale 1.
    if (XInpAttrIsShown(node) != 0 && (node->state & XIN_KEY_FOCUS) != 0) {
        const int16_t colour = XIoBlinkSlow() != 0 ? ink : static_cast<int16_t>(XRemapColour(kCaretOff));
        XPaintHLine(static_cast<int16_t>(left + TextWidth(text) + 4), static_cast<int16_t>(top + height), InstallerScaled(6),
                    colour);
    }
    XDirtyAdd(rect);
    return 1;
}

void ResetPathDialogState() {
    // Clears the dialog's nodes, row and count, and stops typing.
    openDialog = OpenDialog{};
    PathFieldEditing = 0;
}
