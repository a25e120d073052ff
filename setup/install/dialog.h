// DIALOG: the installer's texts and boxes.
//
// Every text of the installer's screens comes from one fixed table, the
// InstallerMessageTable: INST_MSG_LINES lines of INST_MSG_LINE_SIZE
// characters, each zero-terminated. A group is a run of non-empty lines
// ended by an empty line; group 0 starts at line 0 and holds the single
// labels (used line by line), group n starts after the n-th empty line.
// Groups 1 to 29 are the headings of the path dialog, the results of the
// install operations and the descriptions of the menu buttons (whose ids
// 19 to 26 are their group numbers); groups 30 to 38 are more results;
// line 199 is empty.
//
// The boxes are modal library dialogs over the menu, drawn at the display
// scale (coordinates written for 640 x 480 and halved at 320 x 200, text in
// font slot DisplayScale - 1): the message dialog that shows a group with
// OKAY, and the choice box with two lines and up to three buttons. While a
// box is open it borrows FocusedMenuItem for the id of its framed button
// and gives it back when it closes. Texts are drawn only when their font
// slot holds a font; while the installer's resource file cannot be read the
// slots hold the installer's own fonts (instmain.h).
#pragma once

#include <cstdint>
#include <string>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XInputNode;

constexpr int16_t INST_MSG_LINES = 200;
constexpr int16_t INST_MSG_LINE_SIZE = 200;

extern const char InstallerMessageTable[INST_MSG_LINES][INST_MSG_LINE_SIZE];

// Lines of group 0.
constexpr int16_t INST_LINE_INSTALL_DEMO = 0;
constexpr int16_t INST_LINE_SOUND_CARD = 3;
constexpr int16_t INST_LINE_README = 4;
constexpr int16_t INST_LINE_EXIT_INSTALL = 5;
constexpr int16_t INST_LINE_UNINSTALL_DEMO = 6;
constexpr int16_t INST_LINE_BOOTDISK = 7;
constexpr int16_t INST_LINE_ABORT = 10;  // "Do you wish to abort"
constexpr int16_t INST_LINE_ABORT_INSTALL = 11;
constexpr int16_t INST_LINE_PRESS_KEY = 14;  // "Press any key to abort."
constexpr int16_t INST_LINE_ABORT_UNINSTALL = 15;
constexpr int16_t INST_LINE_HARD_DISK = 16;  // "Hard disk requirement: "
constexpr int16_t INST_LINE_BYTES = 17;
constexpr int16_t INST_LINE_MENU_TITLE = 18;
constexpr int16_t INST_LINE_CALIBRATE = 19;  // 19 to 21: the joystick prompt's three steps
constexpr int16_t INST_LINE_PLAY_QUESTION = 22;
constexpr int16_t INST_LINE_OR_INSTALL = 23;
constexpr int16_t INST_LINE_OR_EXIT = 24;
constexpr int16_t INST_LINE_MEGS = 25;
constexpr int16_t INST_LINE_YES = 26;
constexpr int16_t INST_LINE_NO = 27;
constexpr int16_t INST_LINE_CONTINUE = 28;
constexpr int16_t INST_LINE_CANCEL = 29;
constexpr int16_t INST_LINE_OKAY = 30;
constexpr int16_t INST_LINE_PLAY = 33;
constexpr int16_t INST_LINE_INSTALL = 34;
constexpr int16_t INST_LINE_EXIT = 35;

// A line of the table (empty for a number outside it).
const char* InstallerLine(int16_t line);

// The first line of group n: 0 for n = 0, and 0 when the scan for its
// start reaches the end of the table.
int16_t FindMessageGroup(int16_t group);

// "," before every third digit from the right: 95000000 gives 95,000,000.
void InsertThousandsCommas(std::string& number);
// The requirement line of the path dialog's headings 1 to 3 ("approx. Hard
// disk requirement: 40,000 Bytes" for group 1, the megabytes and bytes for
// 2 and 3); empty for any other group.
std::string RequirementLine(int16_t group);

// The display's scale (DisplayScale, 1 or 2), a coordinate written for
// 640 x 480 at that scale, and a rectangle from left, top, right, bottom.
int16_t InstallerScale();
int16_t InstallerScaled(int16_t value);
XRect InstallerRect(int16_t left, int16_t top, int16_t right, int16_t bottom);

// The font slot of the display's texts (DisplayScale - 1), or -1 while
// that slot holds no font.
int16_t InstallerTextSlot();
// The text centred in the band in the display's font and a logical colour;
// nothing without a font.
void DrawInstallerText(const char* text, const XRect* band, int16_t colour);
// A panel: filled with logical colour 24, a one-pixel frame in 36 `inset`
// pixels inside its edge.
void DrawInstallerPanel(const XRect* rect, int16_t inset);

// The message dialog: group n and OKAY. The dialog result.
int16_t ShowMessageGroup(int16_t group);
// A line of a group that reads kSubjectLine shows the subject set here (a
// file's path), as it stands.
constexpr const char* kSubjectLine = "%s";
void SetMessageSubject(const char* subject);
const char* MessageSubject();
// Two lines (line2 may be none) and one to three buttons (label2 and label3
// may be none). 1, 2 or 3 for the button chosen; 0 when the dialog ended
// otherwise.
int16_t ShowChoiceBox(const char* line1, const char* line2, const char* label1, const char* label2,
                      const char* label3);
int16_t ShowQuestionBox(const char* line1, const char* line2, const char* label1, const char* label2);

// The hot-key index of the choice box's button `n` (1 to 3): button 1 its
// first letter; button 2 its first letter that differs from label1's
// first; button 3 its first letter that differs from label1's first and
// from button 2's hot letter. Letters are compared without case; 0 when no
// letter qualifies.
int16_t ChoiceHotKeyIndex(int16_t n, const char* label1, const char* label2, const char* label3);

// The drawing and input callbacks of the boxes and of every installer
// button. A button's hot-key index is kept in its data's spare word; its
// unavailable mark is the message box's (drawn in logical colour 1).
int16_t DrawInstallerButton(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t DrawMessageGroupPanel(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t DrawDialogFrame(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t DrawChoiceBoxText(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t ChoiceBoxKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                            int16_t second, int16_t x, int16_t y);
int16_t MessageDialogKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key,
                                int16_t first, int16_t second, int16_t x, int16_t y);
int16_t OnChoiceButton3(XInputNode* node, int32_t frame);

// The parts the boxes share: the detached root of the whole display that a
// box's frame sits in (priority -20, shown), and OKAY (id 1, hot letter o,
// 80 x 22 pixels 2 above the bottom of its frame and 10 right of its
// centre, all halved at scale 2), which ends the dialog with 1.
XInputNode* CreateDialogRoot();
XInputNode* CreateOkayButton(XInputNode* frame);

// ---------------------------------------------------------------- the read-me viewer
// The text file (the menu passes "read.me", found in the current folder on
// the CD) shown in a framed panel with a scroll bar and OKAY, 40 lines at a
// time at scale 1 and 22 at scale 2. Its lines are read into the memory
// manager: an index of TEXT_MAX_LINES handles, one handle per line holding
// the line as read (with its line feed) and a zero. The file is read as DOS
// text mode reads it: a carriage return directly before a line feed is
// dropped. An entry holds at most TEXT_LINE_BUFFER - 1 characters, a
// longer line going on in the next entry; the rest of the file after the
// last entry is not read. Running out of memory ends the program through
// the library's check.
constexpr int16_t TEXT_MAX_LINES = 1000;
constexpr int16_t TEXT_LINE_BUFFER = 256;
constexpr int16_t TEXT_PAGE_LINES = 40;
constexpr int16_t TEXT_PAGE_LINES_LOW = 22;

// Runs the viewer: the dialog result. While it is open it borrows
// FocusedMenuItem (1, OKAY); afterwards DescribedMenuItem takes the value
// given back, and every line and the index are freed.
int16_t ViewTextFile(const char* name);
// Builds the index of the file's lines: the number of entries, 0 (and no
// index) when the file cannot be opened.
int16_t LoadTextLines(const char* name);
// The index (0 when there is none) and the handle of an entry (0 for an
// empty entry or none).
XHandle TextLineIndex();
XHandle TextLineHandle(int32_t entry);
// Frees every line and the index, and forgets the index.
void FreeTextLines();
// The viewer's callbacks: the frame's keys (Enter closes; Up and Down move
// by a line, PgUp and PgDn by 30, within the scroll bar's range), the
// text panel, and the scroll bar's drawing and tick (a change redraws the
// text).
int16_t TextViewerKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y);
int16_t DrawTextLines(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t DrawTextScrollBar(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t OnTextScroll(XInputNode* node, int32_t frame);
// Forgets the viewer's lines and nodes without freeing them.
void ResetTextViewerState();

// Forgets the open boxes and the viewer's state (tests call it first).
void ResetDialogState();
