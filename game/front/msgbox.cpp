/*
 * A modal two-line message box with one or two push buttons, and a CD reinsert prompt built on it.
 * ShowMessageBox builds a centred 150 by 50 root, then a text panel that carries the first line as
 * its label and the second in its data pointer, then buttons with ids 1 and 2 under the panel. It
 * runs the dialog until a button's tick sets the result. Keys reach the panel's handler, which
 * moves the shared MessageBoxFocus with Tab and activates the focused button on Enter; each
 * button's own input handler also presses it on its hot-key letter. The draw functions frame the
 * focused button and underline each hot key.
 */
#include "game/front/msgbox.h"

#include <algorithm>
#include <cstring>

#include "lib/platform/xlib.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xpaint.h"
#include "lib/present/xremap.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xstyle.h"

// The id of the button that Enter activates and that is drawn framed, 1 or 2; ShowMessageBox and
// ResetMessageBoxState set it back to 1.
int16_t MessageBoxFocus = 1;

namespace {

constexpr int16_t kBoxWidth = 150;
constexpr int16_t kBoxHeight = 50;
constexpr int16_t kTextBand = 7;  // the height of a text line's band
constexpr int16_t kTextFont = 1;
constexpr int16_t kLabelFont = 1;
constexpr int16_t kTextColour = 6;         // logical colours
constexpr int16_t kUnavailableColour = 1;
constexpr int16_t kFocusColour = 12;
constexpr int16_t kHotKeyColour = 36;
constexpr uint16_t kKeyTab = 9;
constexpr uint16_t kKeyEnter = 13;
// Alignment per axis: from the start, centred, from the far edge.
constexpr int16_t kStart = 0;
constexpr int16_t kCentre = 1;
constexpr int16_t kFar = 2;
// Labels longer than this are cut when drawn (a button is 40 pixels wide).
constexpr int16_t kLabelBytes = 64;

constexpr const char* kCdLine1 = "Please reinsert Vornax";
constexpr const char* kCdLine2 = "CD into CD-ROM drive.";
constexpr const char* kRetry = "Retry";
constexpr const char* kFail = "Fail";

XRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    XRect r{};
    XRectSet(&r, left, top, right, bottom);
    return r;
}

// The child of the text panel that is button `id`, or none.
XInputNode* Button(const XInputNode* panel, int16_t id) {
    // A linear search of the panel's children; the first child with the id wins.
    for (XInputNode* child = panel->child; child != nullptr; child = child->next)
        if (child->id == id) return child;
    return nullptr;
}

// A button under the text panel with its callbacks, redrawn every frame.
XInputNode* MakeButton(XInputNode* panel, XRect rect, int16_t horizontal, const char* label, int16_t id,
                       XInputTickFn tick, int16_t hotKey) {
    // The hot-key index is kept in the button data's spare field, where ReadLabel finds it; a
    // failed create returns null before any attribute is set.
    XInputNode* button = XBtnPushCreate(panel, &rect, 0, tick, label, id);
    if (button == nullptr) return nullptr;
    XInpAttrSetAlign(button, horizontal, kFar);
    XInpAttrSetDrawFunc(button, DrawMessageBoxButton);
    XInpAttrSetInputFunc(button, MessageBoxButtonInput);
    XInpAttrSetAlwaysRedraw(button);
    if (XBtnPushData* data = XBtnPushGetData(button); data != nullptr) data->spare = hotKey;
    return button;
}

// The button's label as drawn, and its hot-key index.
void ReadLabel(XInputNode* node, char (&label)[kLabelBytes], int16_t* hotKey) {
    // With no button data the label stays empty and the hot key 0, so the draw skips the label.
    label[0] = '\0';
    *hotKey = 0;
    const XBtnPushData* data = XBtnPushGetData(node);
    if (data == nullptr) return;
    XBtnPushReadText(data->label, label, kLabelBytes);
    *hotKey = data->spare;
}

// The width in the selected font of the label's first n letters (all of
// them when it has fewer).
int16_t LeadingWidth(const char* label, int16_t n) {
    char part[kLabelBytes];
    // A negative n counts as 0, and n beyond the label's length is cut to that length, so only
    // existing letters are measured.
    const size_t length = std::min(std::strlen(label), static_cast<size_t>(n < 0 ? 0 : n));
    std::memcpy(part, label, length);
    part[length] = '\0';
    return static_cast<int16_t>(XFontStringWidth(part));
}

// The hot-key letter of the label underlined: one pixel above the bottom
// of the label's text rectangle centred in the button.
void UnderlineHotKey(const char* label, int16_t hotKey, const XRect* rect) {
    XRect text{};
    XFontStringRect(label, &text);
    XRectAlign(&text, rect, kCentre, kCentre);
    const int16_t before = LeadingWidth(label, hotKey);
    int16_t charSpacing = 0, lineSpacing = 0;
    XFontGetSpacing(kLabelFont, &charSpacing, &lineSpacing);
    // After the first letter, the character spacing is added so the line starts at the hot-key
    // letter itself rather than in the gap before it.
    const int16_t offset = static_cast<int16_t>(before + (hotKey != 0 ? charSpacing : 0));
    const int16_t length = static_cast<int16_t>(LeadingWidth(label, static_cast<int16_t>(hotKey + 1)) - before);
    // A hot key at or past the label's end measures the same width twice, giving length 0 and no
    // underline.
    if (length <= 0) return;
    XPaintHLine(static_cast<int16_t>(text.left + offset), static_cast<int16_t>(text.bottom - 1), length,
                static_cast<int16_t>(XRemapColour(kHotKeyColour)));
}

}  // namespace

// Skips the leading letters of label2 that equal label1's first letter, which is button 1's hot
// key. For "Retry" and "Fail", 'F' differs from 'R', so the index is 0. For "Yes" and "Yank", 'Y'
// is skipped and 'a' at index 1 is chosen. An empty label2, or one made only of that letter, gives
// 1.
int16_t SecondHotKeyIndex(const char* label1, const char* label2) {
    const size_t length1 = std::strlen(label1);
    const size_t length2 = std::strlen(label2);
    size_t i = 0;
    while (i < length1 && i < length2 && label2[i] == label1[0]) ++i;
    if (i >= length2) return 1;
    return static_cast<int16_t>(i);
}

int16_t ShowMessageBox(const char* line1, const char* line2, const char* label1, const char* label2) {
    MessageBoxFocus = 1;
    XRect box = Rect(0, 0, kBoxWidth, kBoxHeight);
    XInputNode* root = XInputCreateChild(nullptr, &box, 0, 0);
    // Returns 0 when the box cannot be built; PromptReinsertCd then answers as for Fail.
    if (root == nullptr) return 0;
    XInpAttrSetAlign(root, kCentre, kCentre);
    XInpAttrShow(root);

    XInputNode* panel = XBtnPushCreateSmall(root, &box, 0, nullptr, line1, 0);
    if (panel == nullptr) {
        XInputDestroyTree(root);
        return 0;
    }
    XInpAttrSetAlign(panel, kStart, kStart);
    XInpAttrSetInputFunc(panel, MessageBoxKeyHandler);
    XInpAttrSetDrawFunc(panel, DrawMessageBoxText);

    const bool two = label2 != nullptr;
    // With two buttons, button 1 sits at the start side and button 2 at the far side of the same
    // rectangle; alone, button 1 is centred.
    MakeButton(panel, two ? Rect(7, 3, 47, 14) : Rect(0, 3, 40, 14), two ? kStart : kCentre, label1, 1,
               OnMessageBoxButton1, 0);
    // Button 2 is always made, so Tab can look it up by id; without label2 it is hidden and
    // disabled below.
    XInputNode* second = MakeButton(panel, Rect(7, 3, 47, 14), kFar, label2, 2, OnMessageBoxButton2,
                                    two ? SecondHotKeyIndex(label1 != nullptr ? label1 : "", label2) : 0);
    // The text panel keeps the second line (not owned).
    panel->data = const_cast<char*>(line2);
    if (second != nullptr) {
        if (two) {
            XBtnPushSetLabel(second, label2);
            XInpAttrShowEnable(second);
        } else {
            XInpAttrHideDisable(second);
        }
    }

    // The result is cleared on both sides of the run, so XDialogRun starts with no result and
    // leaves none behind.
    XDialogClearResult();
    const int16_t result = XDialogRun(root);
    XDialogClearResult();
    XInputDestroyTree(root);
    return result;
}

int32_t PromptReinsertCd() {
    XSndObjPauseAll();
    // The box runs even when the interrupted screen has set its result.
    const int16_t saved = XLibGetResult();
    XLibResetResult();
    const int16_t answer = ShowMessageBox(kCdLine1, kCdLine2, kRetry, kFail);
    XLibSetResult(saved);
    XSndObjResumeAll();
    // Retry (1) gives 0; Fail (2), or a box that could not be built (0), gives 1.
    return answer == 1 ? 0 : 1;
}

int16_t OnMessageBoxButton1(XInputNode* node, int32_t) {
    // Taking the activated flag clears it, so one press sets the result once.
    if (XInpAttrTakeActivated(node) != 0) XDialogSetResult(1);
    return 1;
}

int16_t OnMessageBoxButton2(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) != 0) XDialogSetResult(2);
    return 1;
}

int16_t MessageBoxKeyHandler(XInputNode* node, const XRect*, const XRect*, uint16_t key, int16_t, int16_t, int16_t,
                             int16_t) {
    if (key == kKeyTab) {
        ++MessageBoxFocus;
        const XInputNode* second = Button(node, 2);
        // Focus wraps from 2 back to 1, and it stays on 1 when button 2 is missing or disabled.
        if (MessageBoxFocus > 2 || second == nullptr || XInpAttrIsEnabled(second) == 0) MessageBoxFocus = 1;
        return 1;
    }
    if (key == kKeyEnter) {
        // Enter only marks the focused button activated; that button's tick then sets the dialog
        // result.
        if (XInputNode* focused = Button(node, MessageBoxFocus); focused != nullptr) XInpAttrSetActivated(focused);
    }
    return 0;
}

int16_t MessageBoxButtonInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                              int16_t second, int16_t x, int16_t y) {
    if (key != 0) {
        char label[kLabelBytes];
        int16_t hotKey = 0;
        ReadLabel(node, label, &hotKey);
        // The hot key is used only when its index lies inside the label; its letter is lowered, so
        // it matches only the lowercase key code.
        if (hotKey >= 0 && static_cast<size_t>(hotKey) < std::strlen(label)) {
            char letter = label[hotKey];
            if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
            if (key == static_cast<uint8_t>(letter)) {
                // A hot-key match is handled as a press followed by a release event with no key,
                // as if the button had been clicked.
                XBtnPushGetData(node)->pressed = 1;
                return XBtnPushInput(node, rect, clip, 0, XIN_EVENT_RELEASE, XIN_EVENT_NONE, x, y);
            }
        }
    }
    return XBtnPushInput(node, rect, clip, key, first, second, x, y);
}

int16_t DrawMessageBoxText(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    XStyleDrawButton(rect, 0);
    XInputDrawPanel(node, rect, clip, redraw);
    char line1[kLabelBytes * 2];
    line1[0] = '\0';
    if (const XBtnPushData* data = XBtnPushGetData(node); data != nullptr)
        XBtnPushReadText(data->label, line1, sizeof line1);
    const auto* line2 = static_cast<const char*>(node->data);
    const int16_t colour = static_cast<int16_t>(XRemapColour(kTextColour));
    XFontShadowOn(kTextFont);
    const int16_t middle = static_cast<int16_t>((rect->top + rect->bottom) / 2);
    XRect band = *rect;
    // The first line's 7-pixel band starts two font heights above the middle; with the 50-pixel
    // box, the middle is 25. The second line's band sits directly below it.
    band.top = static_cast<int16_t>(middle - 2 * XFontGetHeight(kTextFont));
    band.bottom = static_cast<int16_t>(band.top + kTextBand);
    XFontDrawInRect(line1, &band, kTextFont, colour);
    if (line2 != nullptr) {
        XRectOffset(&band, 0, kTextBand);
        XFontDrawInRect(line2, &band, kTextFont, colour);
    }
    XFontShadowOff(kTextFont);
    return 1;
}

int16_t DrawMessageBoxButton(XInputNode* node, const XRect* rect, const XRect*, int16_t redraw) {
    if (redraw == 0) return 1;
    const XBtnPushData* data = XBtnPushGetData(node);
    XStyleDrawOutlinedButton(rect, data != nullptr ? data->pressed : 0);
    // Drawn every frame, so the frame follows MessageBoxFocus as Tab moves it.
    if (node->id == MessageBoxFocus) XPaintFrame(rect, static_cast<int16_t>(XRemapColour(kFocusColour)));
    char label[kLabelBytes];
    int16_t hotKey = 0;
    ReadLabel(node, label, &hotKey);
    if (label[0] != '\0') {
        // A button whose state has the unavailable bit gets the unavailable colour instead of the
        // text colour.
        const bool unavailable = (node->state & kMessageButtonUnavailable) != 0;
        XFontShadowOn(0);
        XFontShadowOn(kLabelFont);
        XFontDrawInRect(label, rect, kLabelFont,
                        static_cast<int16_t>(XRemapColour(unavailable ? kUnavailableColour : kTextColour)));
        XFontShadowOff(0);
        XFontShadowOff(kLabelFont);
        UnderlineHotKey(label, hotKey, rect);
    }
    // The button's rectangle is marked dirty after each redraw so the change reaches the screen.
    XDirtyAdd(rect);
    return 1;
}

void ResetMessageBoxState() { MessageBoxFocus = 1; }
