/*
 * Holds the installer's message table and draws and runs its modal boxes: a message group's panel
 * with an OKAY button, and choice boxes of one to three buttons. A group is a run of non-empty
 * table lines after an empty one; FindMessageGroup finds its first line by counting empty lines,
 * and DrawMessageGroupPanel draws from there to the next empty line. Every box saves
 * FocusedMenuItem and openBox, sets its own and restores the outer values before returning, so a
 * box opened from another box's callback hands the outer buttons back. The key handlers reach the
 * open box's buttons only through openBox, and ResetDialogState clears that state together with
 * the message subject.
 */
#include "setup/install/dialog.h"

#include <cstdio>
#include <cstring>

#include "game/front/msgbox.h"
#include "lib/platform/xio.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xremap.h"
#include "lib/present/xstyle.h"
#include "setup/install/instmain.h"
#include "setup/install/instmenu.h"

// The lines not listed are empty.
const char InstallerMessageTable[INST_MSG_LINES][INST_MSG_LINE_SIZE] = {
    /*   0 */ "Install Demo",
    /*   1 */ "Recommended Install",
    /*   2 */ "Maximum Install",
    /*   3 */ "Set Up Sound Card",
    /*   4 */ "View Readme File",
    /*   5 */ "Exit Install",
    /*   6 */ "Uninstall Demo",
    /*   7 */ "Create Bootdisk",
    /*   8 */ "Directory exists.",
    /*   9 */ "Do you want to continue the install?",
    /*  10 */ "Do you wish to abort",
    /*  11 */ "the install process?",
    /*  12 */ "Do you wish to uninstall completely",
    /*  13 */ "or change to a Minimum configuration?",
    /*  14 */ "Press any key to abort.",
    /*  15 */ "the uninstall process?",
    /*  16 */ "Hard disk requirement: ",
    /*  17 */ "Bytes",
    /*  18 */ "Vornax CD Demo Installer",
    /*  19 */ "Center Joystick and Press Button",
    /*  20 */ "Move Joystick to Top/Left and Press Button",
    /*  21 */ "Move Joystick to Bottom/Right and Press Button",
    /*  22 */ "Do you want to play Vornax CD Demo",
    /*  23 */ "or run the install program?",
    /*  24 */ "or exit the install program?",
    /*  25 */ "Megs",
    /*  26 */ "YES",
    /*  27 */ "NO",
    /*  28 */ "CONTINUE",
    /*  29 */ "CANCEL",
    /*  30 */ "OKAY",
    /*  31 */ "COMPLETE",
    /*  32 */ "MINIMUM",
    /*  33 */ "PLAY",
    /*  34 */ "INSTALL",
    /*  35 */ "EXIT",
    /*  36 */ "",
    /*  37 */ "INSTALL DEMO",
    /*  38 */ "Please select the path and drive to install the demo to.",
    /*  39 */ "We recommend that you use the default settings to minimize",
    /*  40 */ "any potential problems.",
    /*  41 */ "",
    /*  42 */ "RECOMMENDED INSTALL",
    /*  43 */ "Please select the path where the Vornax CD executable",
    /*  44 */ "and other relevant files will be placed.",
    /*  45 */ "",
    /*  46 */ "MAXIMUM INSTALL",
    /*  47 */ "Please select the path where the Vornax CD executable",
    /*  48 */ "and other relevant files will be placed.",
    /*  49 */ "",
    /*  50 */ "UNINSTALL DEMO",
    /*  51 */ "Please select the path where Vornax CD Demo was installed.",
    /*  52 */ "In general, you do not have to change the defaults.",
    /*  53 */ "",
    /*  54 */ "MINIMUM UNINSTALL",
    /*  55 */ "Please select the path where the previous install of Vornax CD",
    /*  56 */ "was placed.  All files except pilot and configuration files will",
    /*  57 */ "be deleted from this directory by the uninstall process.",
    /*  58 */ "",
    /*  59 */ "INSTALL UNSUCCESSFUL! INSTALL UNSUCCESSFUL!",
    /*  60 */ "The drive you specified for installing Vornax CD files is",
    /*  61 */ "either non-writable or is full.  Please select another drive.",
    /*  62 */ "",
    /*  63 */ "INSTALL UNSUCCESSFUL! INSTALL UNSUCCESSFUL!",
    /*  64 */ "The path you specified for installing the game executable is invalid.",
    /*  65 */ "Please specify a valid path to install to.",
    /*  66 */ "",
    /*  67 */ "INSTALL ABORTED! INSTALL ABORTED!",
    /*  68 */ "Installation was aborted because the path specified for the",
    /*  69 */ "installation of the game executable already exists.",
    /*  70 */ "",
    /*  71 */ "INSTALL UNSUCCESSFUL! INSTALL UNSUCCESSFUL!",
    /*  72 */ "An error has occurred during the install process.  Check to make",
    /*  73 */ "sure drive you are installing to has enough free space.",
    /*  74 */ "",
    /*  75 */ "Cannot run sound card setup program.  You must first choose one of",
    /*  76 */ "the installation options to install necessary files to your",
    /*  77 */ "hard drive.",
    /*  78 */ "",
    /*  79 */ "INSTALL ABORTED! INSTALL ABORTED!",
    /*  80 */ "Installation was aborted by the user. The install program",
    /*  81 */ "may have already copied files to your hard drive.  Please select the",
    /*  82 */ "Uninstall option to remove these files.  NOTE:  If you have pilots",
    /*  83 */ "that you do not wish deleted, you should only do a minimum Uninstall.",
    /*  84 */ "",
    /*  85 */ "UNINSTALL ABORTED! UNINSTALL ABORTED!",
    /*  86 */ "There was a problem in the uninstallation process.  The most",
    /*  87 */ "likely cause was that an invalid path was specified to where",
    /*  88 */ "the game files are located.",
    /*  89 */ "",
    /*  90 */ "INSTALL UNSUCCESSFUL! INSTALL UNSUCCESSFUL!",
    /*  91 */ "Please run a complete uninstall to remove the previous installation",
    /*  92 */ "before attempting to do a new install.  Alternately, you can select",
    /*  93 */ "the same directory as the previous install.  This will allow you to",
    /*  94 */ "install without running the uninstall first.",
    /*  95 */ "",
    /*  96 */ "PLAY GAME FAILED! PLAY GAME FAILED!",
    /*  97 */ "The program has failed to detect the proper install of",
    /*  98 */ "Vornax CD.  Please reinstall and try again.",
    /*  99 */ "",
    /* 100 */ "UNINSTALL ABORTED! UNINSTALL ABORTED!",
    /* 101 */ "User has chosen to abort the uninstall process.",
    /* 102 */ "",
    /* 103 */ "INSTALL ABORTED! INSTALL ABORTED!",
    /* 104 */ "The path QEN.CD is reserved for program use.  Please select another",
    /* 105 */ "directory to install to.",
    /* 106 */ "",
    /* 107 */ "INSTALL SUCCESSFUL! INSTALL SUCCESSFUL!",
    /* 108 */ "You have successfully installed Vornax CD Demo.",
    /* 109 */ "Please exit the install program to play the game.",
    /* 110 */ "",
    /* 111 */ "You cannot select this install option while running the install",
    /* 112 */ "program from the hard drive.  Please exit the install program and",
    /* 113 */ "run the install program from the CD-ROM drive if you wish to perform",
    /* 114 */ "this install option.",
    /* 115 */ "",
    /* 116 */ "Select this option to install Vornax CD Demo.",
    /* 117 */ "Hard disk requirement:  approx. 40000 BYTES",
    /* 118 */ "",
    /* 119 */ "Recommended install will install the files necessary to run the",
    /* 120 */ "game from either the hard drive or the CD-ROM drive.  This",
    /* 121 */ "install yields the best balance between performance and hard disk",
    /* 122 */ "space requirement.  However, you must still have the CD-ROM in",
    /* 123 */ "the drive for the game to work.",
    /* 124 */ "Hard disk requirement:  approx. 30 MEGS (32,000,000 BYTES)",
    /* 125 */ "",
    /* 126 */ "The maximum install will place everything except speech files on the",
    /* 127 */ "hard disk.  This install uses the most hard disk space and is recommended",
    /* 128 */ "only for those people who have slower CD-ROM drives and cannot get",
    /* 129 */ "animated cutscenes to run smoothly.  You must still have the CD-ROM",
    /* 130 */ "in the drive for the game to work. Consult readme file for more detail.",
    /* 131 */ "Hard disk requirement:  approx. 90 MEGS (95,000,000 BYTES)",
    /* 132 */ "",
    /* 133 */ "The uninstall option will delete all Vornax CD Demo files",
    /* 134 */ "from the hard drive.",
    /* 135 */ "",
    /* 136 */ "Run the KALIXtm sound card setup program.  This will allow you to",
    /* 137 */ "configure the game for your specific sound card.",
    /* 138 */ "",
    /* 139 */ "Create a bootdisk.  Refer to manual for more detail.",
    /* 140 */ "",
    /* 141 */ "View readme file for latest changes or revisions that did not",
    /* 142 */ "make it into the manual.",
    /* 143 */ "",
    /* 144 */ "Exit the install program.",
    /* 145 */ "",
    /* 146 */ "Uninstall successful.  All files related to Vornax CD Demo",
    /* 147 */ "have been removed from your hard disk drives.  To reinstall",
    /* 148 */ "Vornax CD Demo, please run install from the CD-ROM drive.",
    /* 149 */ "",
    /* 150 */ "Uninstall successful.  The only files remaining on your hard",
    /* 151 */ "drive are those necessary to run Vornax CD from the",
    /* 152 */ "CD-ROM drive.  To perform other install-related tasks, please",
    /* 153 */ "run the install program from the CD-ROM drive.",
    /* 154 */ "",
    /* 155 */ "Uninstall successful.  The install directory was kept: it holds",
    /* 156 */ "files that Vornax CD Demo did not put there.  Those files were",
    /* 157 */ "left as they were.  All Vornax CD Demo files have been removed.",
    /* 158 */ "",
    /* 159 */ "INSTALL ABORTED! INSTALL ABORTED!",
    /* 160 */ "The Vornax CD Demo CD could not be read, so nothing was installed and",
    /* 161 */ "your hard drive was not changed.  Please insert the CD and install again.",
    /* 162 */ "",
    /* 163 */ "UNINSTALL ABORTED! UNINSTALL ABORTED!",
    /* 164 */ "The Vornax CD Demo CD could not be read.  It tells the demo's files from",
    /* 165 */ "yours, so nothing was deleted.  Please insert the CD and uninstall again.",
    /* 166 */ "",
    /* 167 */ "The directory you specified holds no install of Vornax CD Demo.",
    /* 168 */ "Only the record that named it was removed.  Nothing in the",
    /* 169 */ "directory was changed.",
    /* 170 */ "",
    /* 171 */ "UNINSTALL UNSUCCESSFUL! UNINSTALL UNSUCCESSFUL!",
    /* 172 */ "Nothing was deleted, because this file of Vornax CD Demo",
    /* 173 */ "%s",
    /* 174 */ "cannot be deleted.  It may be read-only.  Make it writable,",
    /* 175 */ "then uninstall again.",
    /* 176 */ "",
    /* 177 */ "UNINSTALL UNSUCCESSFUL! UNINSTALL UNSUCCESSFUL!",
    /* 178 */ "Some files were removed, but this one could not be deleted:",
    /* 179 */ "%s",
    /* 180 */ "Choose Uninstall Demo again to remove the rest.",
    /* 181 */ "",
    /* 182 */ "The sound card setup did not finish, and Vornax CD Demo needs it",
    /* 183 */ "to start.  Choose Set Up Sound Card to complete the install.",
    /* 184 */ "",
    /* 185 */ "INSTALL ABORTED! INSTALL ABORTED!",
    /* 186 */ "The CD could not be read.  The install had put the CD's pilot in place of",
    /* 187 */ "the damaged pilot file, and kept what it held, over any older copy, as",
    /* 188 */ "%s",
    /* 189 */ "Nothing else was changed.  Please insert the CD and install again.",
    /* 190 */ "",
    /* 191 */ "INSTALL ABORTED! INSTALL ABORTED!",
    /* 192 */ "The Vornax CD Demo CD could not be read.  The install had put the CD's",
    /* 193 */ "pilot in place of this pilot file, which was empty:",
    /* 194 */ "%s",
    /* 195 */ "Nothing else was changed.  Please insert the CD and install again.",
    /* 196 */ "",
    /* 197 */ "The Vornax CD Demo CD could not be read, and the install is unfinished:",
    /* 198 */ "the drive would not let it undo all it did.  Choose Install Demo again.",
    /* 199 */ "",
};

namespace {

// Logical colours of the boxes.
constexpr int16_t kPanelFace = 24;
// Used for panel frames, panel text and the hot-key underline.
constexpr int16_t kPanelInk = 36;
// Ink for button labels and choice-box text.
constexpr int16_t kLabelInk = 6;
// Ink for a button whose state has kMessageButtonUnavailable set.
constexpr int16_t kUnavailableInk = 1;
// Frame drawn around the button whose id equals FocusedMenuItem.
constexpr int16_t kFocusFrame = 12;

// The buttons of the box that is open (a box opened from a callback of
// another keeps the outer box's buttons and gives them back).
struct OpenBox {
    // buttons[n - 1] is button n. A message-group box fills only [0]; a choice box fills all
    // three, including hidden ones.
    XInputNode* buttons[3];
};
// Zero-initialised, so the key handlers find no buttons until a box is opened.
OpenBox openBox{};

// What a message's "%s" line names.
std::string messageSubject;

// The line as a message shows it: "%s" alone names the subject.
const char* ShownLine(const char* line) { return std::strcmp(line, kSubjectLine) == 0 ? messageSubject.c_str() : line; }

// ASCII letters only; every other byte is returned unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The first position of the label whose letter is none of the two (0 for
// none); 0 when there is none.
int16_t FirstOtherLetter(const char* label, char notA, char notB) {
    // A null label answers 0, like a label whose letters are all excluded, so either case falls
    // back to the first letter.
    if (label == nullptr) return 0;
    for (int16_t i = 0; label[i] != 0; ++i) {
        // Compared in lower case: with "CONTINUE" first, "CANCEL" skips 'C' and answers 1 for 'A'.
        const char c = Lower(label[i]);
        if (c != notA && c != notB) return i;
    }
    return 0;
}

// The hot-key letter of the label centred in the rectangle underlined in
// logical colour 36, one pixel above the bottom of the label's text
// rectangle; the slot's font is selected.
void UnderlineHotKey(const char* label, const XRect* rect, int16_t slot, int16_t hotKey) {
    const size_t length = std::strlen(label);
    // A negative index, or one at or past the end, draws no underline.
    if (hotKey < 0 || static_cast<size_t>(hotKey) >= length) return;
    XRect text{};
    XFontStringRect(label, &text);
    // The text rectangle is centred in the button rectangle, so the underline starts at the same
    // left edge as the centred label.
    XRectAlign(&text, rect, 1, 1);
    const std::string leading(label, static_cast<size_t>(hotKey));
    const std::string through(label, static_cast<size_t>(hotKey) + 1);
    const int16_t before = static_cast<int16_t>(XFontStringWidth(leading.c_str()));
    int16_t charSpacing = 0, lineSpacing = 0;
    XFontGetSpacing(slot, &charSpacing, &lineSpacing);
    // The underline starts after the width of the letters before the hot key, plus one character
    // spacing unless the key is the first letter.
    const int16_t offset = static_cast<int16_t>(before + (hotKey != 0 ? charSpacing : 0));
    // The key letter's width is found as a difference. For "CANCEL" with key 1: width of "CA"
    // minus width of "C".
    const int16_t width = static_cast<int16_t>(XFontStringWidth(through.c_str()) - before);
    // A zero or negative width draws nothing.
    if (width <= 0) return;
    XPaintHLine(static_cast<int16_t>(text.left + offset), static_cast<int16_t>(text.bottom - 1), width,
                static_cast<int16_t>(XRemapColour(kPanelInk)));
}

// The choice box's button n (1 to 3) of the box that is open.
XInputNode* ChoiceButton(int16_t n) { return n >= 1 && n <= 3 ? openBox.buttons[n - 1] : nullptr; }

}  // namespace

// Any DisplayScale other than 2 counts as scale 1.
int16_t InstallerScale() { return DisplayScale == 2 ? 2 : 1; }

// Layout numbers are written for scale 1 and divided with integer division: 5 becomes 2 at scale
// 2, and 8 becomes 4.
int16_t InstallerScaled(int16_t value) { return static_cast<int16_t>(value / InstallerScale()); }

XRect InstallerRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    XRect r{};
    XRectSet(&r, left, top, right, bottom);
    return r;
}

int16_t InstallerTextSlot() {
    // Font slot 0 at scale 1, slot 1 at scale 2. The answer is -1 when no font is loaded in that
    // slot, and callers then draw no text.
    const int16_t slot = static_cast<int16_t>(InstallerScale() - 1);
    return XFontGetSlot(slot) != nullptr ? slot : -1;
}

void DrawInstallerText(const char* text, const XRect* band, int16_t colour) {
    const int16_t slot = InstallerTextSlot();
    // Nothing is drawn for a null or empty text, or when no font slot is available.
    if (slot < 0 || text == nullptr || text[0] == 0) return;
    XFontDrawInRect(text, band, slot, static_cast<int16_t>(XRemapColour(colour)));
}

void DrawInstallerPanel(const XRect* rect, int16_t inset) {
    XPaintFillRect(rect, static_cast<int16_t>(XRemapColour(kPanelFace)));
    // The face fills the whole rectangle; the frame is drawn `inset` pixels inside it.
    XRect frame = *rect;
    XRectInset(&frame, inset, inset);
    XPaintFrame(&frame, static_cast<int16_t>(XRemapColour(kPanelInk)));
}

const char* InstallerLine(int16_t line) {
    // A line outside the table answers an empty string rather than reading past it.
    return line >= 0 && line < INST_MSG_LINES ? InstallerMessageTable[line] : "";
}

int16_t FindMessageGroup(int16_t group) {
    // Groups count from 1, so 0 or a negative group yields 0, the "no group" answer.
    if (group <= 0) return 0;
    int16_t empties = 0;
    for (int16_t line = 0; line < INST_MSG_LINES; ++line) {
        if (InstallerMessageTable[line][0] != 0) continue;
        // Group n starts after the n-th empty line. The first empty line is 36, so group 1 starts
        // at 37 ("INSTALL DEMO"), group 2 at 42 and group 3 at 46. An empty last line, or too few
        // empty lines, yields 0; a real start can never be 0.
        if (++empties == group) return line + 1 < INST_MSG_LINES ? static_cast<int16_t>(line + 1) : 0;
    }
    return 0;
}

void InsertThousandsCommas(std::string& number) {
    // A comma before every position length - 3, length - 6, ... above 0.
    std::string withCommas;
    const size_t length = number.size();
    for (size_t i = 0; i < length; ++i) {
        // With "32000000" (length 8), commas go before positions 2 and 5, giving "32,000,000".
        if (i > 0 && (length - i) % 3 == 0) withCommas += ',';
        withCommas += number[i];
    }
    number = withCommas;
}

std::string RequirementLine(int16_t group) {
    // Only groups 1 to 3 (Install Demo, Recommended and Maximum) carry a requirement line; every
    // other group gets an empty string, which draws nothing.
    if (group < 1 || group > 3) return "";
    const int32_t bytes = InstallRequirement[group];
    std::string withCommas = std::to_string(bytes);
    InsertThousandsCommas(withCommas);
    char line[INST_MSG_LINE_SIZE];
    // Group 1 shows bytes only. Groups 2 and 3 also show whole megabytes, with integer division by
    // 1048576: 32000000 bytes reads "30 Megs (32,000,000 Bytes)".
    if (group == 1) {
        std::snprintf(line, sizeof line, "approx. %s%s %s", InstallerLine(INST_LINE_HARD_DISK), withCommas.c_str(),
                      InstallerLine(INST_LINE_BYTES));
    } else {
        // snprintf cuts the line to INST_MSG_LINE_SIZE, the size every drawn line shares.
        std::snprintf(line, sizeof line, "approx. %s%ld %s (%s %s)", InstallerLine(INST_LINE_HARD_DISK),
                      static_cast<long>(bytes / 1048576), InstallerLine(INST_LINE_MEGS), withCommas.c_str(),
                      InstallerLine(INST_LINE_BYTES));
    }
    return line;
}

int16_t ChoiceHotKeyIndex(int16_t n, const char* label1, const char* label2, const char* label3) {
    const char first = label1 != nullptr ? Lower(label1[0]) : 0;
    // Button 1's hot key is always its first letter.
    if (n <= 1) return 0;
    // Button 2 takes its first letter that differs from button 1's initial. With "YES" and "NO"
    // that is 'N', at index 0.
    const int16_t second = FirstOtherLetter(label2, first, first);
    if (n == 2) return second;
    const char secondLetter = label2 != nullptr ? Lower(label2[second]) : 0;
    // Button 3 avoids both earlier hot-key letters. With "CONTINUE", "CANCEL" and "EXIT", 'C' and
    // 'A' are excluded and "EXIT" keeps index 0.
    return FirstOtherLetter(label3, first, secondLetter);
}

// ---------------------------------------------------------------- drawing

int16_t DrawInstallerButton(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    (void)clip;
    // With redraw 0 nothing is painted, but the call still answers 1.
    if (redraw == 0) return 1;
    XBtnPushData* data = XBtnPushGetData(node);
    XStyleDrawOutlinedButton(rect, data != nullptr ? data->pressed : 0);
    // Choice buttons have ids 1 to 3 and the OKAY button has id 1, so the focus frame follows
    // FocusedMenuItem.
    if (node->id == FocusedMenuItem) XPaintFrame(rect, static_cast<int16_t>(XRemapColour(kFocusFrame)));
    const int16_t slot = InstallerTextSlot();
    char label[INST_MSG_LINE_SIZE] = "";
    if (data != nullptr) XBtnPushReadText(data->label, label, sizeof label);
    if (slot >= 0 && label[0] != 0) {
        const int16_t colour = (node->state & kMessageButtonUnavailable) != 0 ? kUnavailableInk : kLabelInk;
        XFontShadowOn(slot);
        XFontDrawInRect(label, rect, slot, static_cast<int16_t>(XRemapColour(colour)));
        XFontShadowOff(slot);
        // label[0] is non-empty only when data was found, so data is non-null here. spare holds
        // the hot-key index that ShowChoiceBox stored.
        UnderlineHotKey(label, rect, slot, data->spare);
    }
    XDirtyAdd(rect);
    return 1;
}

int16_t DrawMessageGroupPanel(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    (void)clip;
    if (redraw == 0) return 1;
    // The frame sits 5 pixels inside the panel at scale 1, and 2 at scale 2.
    DrawInstallerPanel(rect, InstallerScaled(5));
    // The node's id is the group number that ShowMessageGroup gave at creation.
    const int16_t first = FindMessageGroup(node->id);
    if (first == 0) return 1;
    // Line pitch is 12 at scale 1 and 7 at scale 2. The first band starts 8 (4) pixels below the
    // panel's top.
    const int16_t step = InstallerScale() == 1 ? 12 : 7;
    XRect band = InstallerRect(rect->left, static_cast<int16_t>(rect->top + InstallerScaled(8)), rect->right,
                      static_cast<int16_t>(rect->top + InstallerScaled(8) + step));
    // Stops at the group's closing empty line; the table's end is a second bound.
    for (int16_t line = first; line < INST_MSG_LINES && InstallerMessageTable[line][0] != 0; ++line) {
        // ShownLine swaps a line that is only the subject marker for the current message subject.
        DrawInstallerText(ShownLine(InstallerMessageTable[line]), &band, kPanelInk);
        XRectOffset(&band, 0, step);
    }
    // The band has moved past the group's last line, so the requirement line is drawn directly
    // under the group.
    const std::string requirement = RequirementLine(node->id);
    if (!requirement.empty()) DrawInstallerText(requirement.c_str(), &band, kPanelInk);
    return 1;
}

int16_t DrawDialogFrame(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    // Drawn by the library's own panel painter.
    return XInputDrawPanel(node, rect, clip, redraw);
}

int16_t DrawChoiceBoxText(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 1;
    XStyleDrawButton(rect, 0);
    XInputDrawPanel(node, rect, clip, redraw);
    const int16_t slot = InstallerTextSlot();
    if (slot < 0) return 1;
    char line1[INST_MSG_LINE_SIZE] = "";
    XBtnPushData* data = XBtnPushGetData(node);
    if (data != nullptr) XBtnPushReadText(data->label, line1, sizeof line1);
    // The second line is the caller's pointer, stored in node->data by ShowChoiceBox.
    const char* line2 = static_cast<const char*>(node->data);
    const int16_t height = InstallerScale() == 1 ? 10 : 7;
    // The first line starts two font heights above the box's vertical middle.
    const int16_t top = static_cast<int16_t>((rect->top + rect->bottom) / 2 - 2 * XFontGetHeight(slot));
    XRect band = InstallerRect(rect->left, top, rect->right, static_cast<int16_t>(top + height));
    XFontShadowOn(slot);
    DrawInstallerText(line1, &band, kLabelInk);
    if (line2 != nullptr) {
        // The second line is drawn 11 pixels lower at scale 1 (1 + 10) and 7 lower at scale 2 (2 +
        // 5).
        XRectOffset(&band, 0, static_cast<int16_t>(InstallerScale() + InstallerScaled(10)));
        DrawInstallerText(line2, &band, kLabelInk);
    }
    XFontShadowOff(slot);
    return 1;
}

// ---------------------------------------------------------------- input

int16_t ChoiceBoxKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                            int16_t second, int16_t x, int16_t y) {
    (void)node, (void)rect, (void)clip, (void)first, (void)second, (void)x, (void)y;
    // Tab (9) moves focus 1→2→3→1, skipping disabled buttons. After three steps without an enabled
    // button, focus is back where it started.
    if (key == 9) {
        for (int16_t step = 0; step < 3; ++step) {
            FocusedMenuItem = static_cast<int16_t>(FocusedMenuItem % 3 + 1);
            XInputNode* button = ChoiceButton(FocusedMenuItem);
            if (button != nullptr && XInpAttrIsEnabled(button) != 0) break;
        }
        return 1;
    }
    // Enter (13) activates whichever button has focus, but the handler still returns 0 for it.
    if (key == 13) {
        XInputNode* button = ChoiceButton(FocusedMenuItem);
        if (button != nullptr) XInpAttrSetActivated(button);
    }
    return 0;
}

int16_t MessageDialogKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key,
                                int16_t first, int16_t second, int16_t x, int16_t y) {
    (void)node, (void)rect, (void)clip, (void)first, (void)second, (void)x, (void)y;
    // Only Enter is taken; it activates the OKAY button, which is the message box's only button.
    if (key != 13) return 0;
    if (openBox.buttons[0] != nullptr) XInpAttrSetActivated(openBox.buttons[0]);
    return 1;
}

int16_t OnChoiceButton3(XInputNode* node, int32_t frame) {
    (void)frame;
    // The activation is taken so that it counts once; 3 becomes the box's result. Buttons 1 and 2
    // use OnMessageBoxButton1 and OnMessageBoxButton2.
    if (XInpAttrTakeActivated(node) != 0) XDialogSetResult(3);
    return 1;
}

// ---------------------------------------------------------------- boxes

XInputNode* CreateDialogRoot() {
    // A root the size of the display, under which the message box's frame is built.
    XRect whole = InstallerRect(0, 0, DisplayWidth, DisplayHeight);
    XInputNode* root = XInputCreateChild(nullptr, &whole, -20, 0);
    XInpAttrShow(root);
    return root;
}

XInputNode* CreateOkayButton(XInputNode* frame) {
    // Placement at scale 2 is half that of scale 1.
    XRect okayRect = InstallerScale() == 1 ? InstallerRect(10, 2, 90, 24) : InstallerRect(5, 1, 45, 12);
    // Id 1 lets the focus frame, with FocusedMenuItem set to 1, mark this button.
    XInputNode* okay = XBtnPushCreate(frame, &okayRect, 0, OnMessageBoxButton1, InstallerLine(INST_LINE_OKAY), 1);
    XInpAttrSetAlign(okay, 1, 2);
    XInpAttrSetDrawFunc(okay, DrawInstallerButton);
    XInpAttrSetInputFunc(okay, MessageBoxButtonInput);
    return okay;
}

int16_t ShowMessageGroup(int16_t group) {
    // Saved along with openBox so that a nested box returns the outer box's focus and buttons.
    const int16_t savedFocus = FocusedMenuItem;
    const OpenBox outer = openBox;
    FocusedMenuItem = 1;
    const int16_t s = InstallerScale();
    XInputNode* root = CreateDialogRoot();
    // The frame is 590 by 110 pixels at scale 1, and about half that at scale 2.
    XRect frameRect = s == 1 ? InstallerRect(25, 200, 615, 310) : InstallerRect(12, 100, 307, 159);
    XInputNode* frame = XInputCreateChild(root, &frameRect, -10, 0);
    XInpAttrSetDrawFunc(frame, DrawDialogFrame);
    XInpAttrSetInputFunc(frame, MessageDialogKeyHandler);
    // The height is 85 at scale 1 and 45 at scale 2, not a scaled value.
    XRect panelRect = InstallerRect(0, InstallerScaled(5), InstallerScaled(580), s == 1 ? 85 : 45);
    // A push button with no tick and an empty label, used only to carry the group number as its id
    // and to draw the group.
    XInputNode* panel = XBtnPushCreate(frame, &panelRect, 0, nullptr, "", group);
    XInpAttrSetDrawFunc(panel, DrawMessageGroupPanel);
    XInpAttrSetAlign(panel, 1, 0);
    XInputNode* okay = CreateOkayButton(frame);
    // Only button 1 exists, and Enter in MessageDialogKeyHandler activates it.
    openBox = OpenBox{{okay, nullptr, nullptr}};
    // The result is read first, then cleared, then the tree destroyed, and only after that is the
    // outer state put back.
    const int16_t result = XDialogRun(root);
    XDialogClearResult();
    XInputDestroyTree(root);
    openBox = outer;
    FocusedMenuItem = savedFocus;
    return result;
}

int16_t ShowChoiceBox(const char* line1, const char* line2, const char* label1, const char* label2,
                      const char* label3) {
    const int16_t savedFocus = FocusedMenuItem;
    const OpenBox outer = openBox;
    FocusedMenuItem = 1;
    const int16_t s = InstallerScale();
    XRect boxRect = s == 1 ? InstallerRect(0, 0, 300, 100) : InstallerRect(0, 0, 150, 50);
    XInputNode* root = XInputCreateChild(nullptr, &boxRect, 0, 0);
    XInpAttrSetAlign(root, 1, 1);
    XInpAttrShow(root);
    // At scale 2 the small push-button variant holds the first line.
    XInputNode* text = s == 1 ? XBtnPushCreate(root, &boxRect, 0, nullptr, line1, 0)
                              : XBtnPushCreateSmall(root, &boxRect, 0, nullptr, line1, 0);
    // Only the pointer is stored and it is read at every redraw, so line2 must stay valid until
    // the box returns.
    text->data = const_cast<char*>(line2);
    XInpAttrSetInputFunc(text, ChoiceBoxKeyHandler);
    XInpAttrSetDrawFunc(text, DrawChoiceBoxText);

    // Three buttons need both label2 and label3; one button means label2 is null. Anything else
    // gives two.
    const bool three = label2 != nullptr && label3 != nullptr;
    const bool one = label2 == nullptr;
    const int16_t width = s == 1 ? 80 : 40, middleWidth = s == 1 ? 85 : 42;
    const int16_t height = s == 1 ? 22 : 11, bottom = s == 1 ? 7 : 3, side = s == 1 ? 15 : 7;
    const char* labels[3] = {label1, label2, label3};
    const XInputTickFn ticks[3] = {OnMessageBoxButton1, OnMessageBoxButton2, OnChoiceButton3};
    // Per button: its left offset, width and horizontal alignment.
    struct Place {
        int16_t offset, width, align;
    };
    // One button is centred. With two, button 1 sits `side` from the left and button 2 `side` from
    // the right. With three, a wider middle button is centred between them.
    const Place places[3] = {
        one ? Place{0, width, 1} : Place{side, width, 0},
        three ? Place{0, middleWidth, 1} : Place{side, width, 2},
        Place{side, width, 2},
    };
    // All three buttons are created whatever the labels, so Tab and Enter always find a node in
    // each openBox slot.
    for (int16_t n = 0; n < 3; ++n) {
        XRect r = InstallerRect(places[n].offset, bottom, static_cast<int16_t>(places[n].offset + places[n].width),
                       static_cast<int16_t>(bottom + height));
        // Created without a label; labels are set below, once the buttons are placed.
        XInputNode* button = XBtnPushCreate(text, &r, 0, ticks[n], nullptr, static_cast<int16_t>(n + 1));
        XInpAttrSetAlign(button, places[n].align, 2);
        XInpAttrSetDrawFunc(button, DrawInstallerButton);
        XInpAttrSetInputFunc(button, MessageBoxButtonInput);
        XInpAttrSetAlwaysRedraw(button);
        openBox.buttons[n] = button;
    }
    // The pointer 8 pixels (4) inside button 1's lower right corner.
    XRect placed{}, clip{};
    XInpCallPlaceRoot(root, &placed, &clip);
    XRect first = InstallerRect(places[0].offset, bottom, static_cast<int16_t>(places[0].offset + width),
                       static_cast<int16_t>(bottom + height));
    // Button 1's rectangle is aligned inside the placed root rectangle, so the pointer lands on
    // the button where it is actually drawn.
    XRectAlign(&first, &placed, places[0].align, 2);
    XIoSetPointer(static_cast<int16_t>(first.right - InstallerScaled(8)), static_cast<int16_t>(first.bottom - InstallerScaled(8)));

    for (int16_t n = 0; n < 3; ++n) {
        XInputNode* button = openBox.buttons[n];
        // A missing label, or a third label given without a second, hides and disables the button,
        // so Tab's enabled check skips it.
        if (labels[n] == nullptr || (n == 2 && label2 == nullptr)) {
            XInpAttrHideDisable(button);
            continue;
        }
        XBtnPushSetLabel(button, labels[n]);
        // Read by DrawInstallerButton for the underline; computed from all three labels so that
        // the hot keys do not clash.
        XBtnPushGetData(button)->spare =
            ChoiceHotKeyIndex(static_cast<int16_t>(n + 1), label1, label2, label3);
        XInpAttrShowEnable(button);
    }
    const int16_t result = XDialogRun(root);
    XDialogClearResult();
    XInputDestroyTree(root);
    openBox = outer;
    FocusedMenuItem = savedFocus;
    // Both focus variables are set back to the focus saved on entry.
    DescribedMenuItem = savedFocus;
    return result;
}

int16_t ShowQuestionBox(const char* line1, const char* line2, const char* label1, const char* label2) {
    // With label2 null this becomes a one-button box.
    return ShowChoiceBox(line1, line2, label1, label2, nullptr);
}

// Copied into a std::string, so the caller's buffer need not outlive the call. A null subject
// becomes an empty one.
void SetMessageSubject(const char* subject) { messageSubject = subject != nullptr ? subject : ""; }

// The pointer stays valid until the next SetMessageSubject or ResetDialogState.
const char* MessageSubject() { return messageSubject.c_str(); }

void ResetDialogState() {
    // Drops any open box's buttons and the subject, then resets the text viewer's state.
    openBox = OpenBox{};
    messageSubject.clear();
    ResetTextViewerState();
}
