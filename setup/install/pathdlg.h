// The path dialog of DIALOG: the modal box in which the user picks the
// drive and types the directory for an install or an uninstall. A heading
// panel with the operation's message group, the list of the hard disks with
// their free bytes and a scroll bar, the chosen drive as its letter, a
// colon and a backslash in front of a text field holding the directory, and
// CONTINUE and CANCEL.
//
// Layout (coordinates for 640 x 480; at 320 x 200 in parentheses where
// they are not simply halved), each node aligned in the frame:
//   frame       (0, 0)-(590, 180); (0, 0)-(295, 100)      centred, centred
//   heading     (0, 5)-(580, 85); (0, 2)-(290, 45)        centred, top
//   drive list  (210, 5)-(410, 50); (80, 3)-(220, 33)     left, bottom
//   scroll bar  (410, 5)-(420, 50); (220, 3)-(228, 33)    left, bottom
//   drive label (-235, 60)-(-215, 80); (-122, 37)-(-107, 47)  centred, bottom
//   text field  (0, 60)-(440, 80); (0, 37)-(220, 47)      centred, bottom
//   CONTINUE    (10, 2)-(90, 24)                          left, bottom
//   CANCEL      (10, 2)-(90, 24)                          right, bottom
// Aligned to the bottom, a rectangle's top and bottom count upwards from
// the frame's bottom edge; to the right, leftwards from its right edge;
// centred, its left is an offset from the centred position.
//
// While the dialog is open it borrows FocusedMenuItem: 0 the text field, 1
// CONTINUE, 2 CANCEL. The text field takes typed characters while the
// editing flag is set; Tab or Enter ends the editing and hands the focus
// to CONTINUE. The list shows four drives at a time; the selected drive is
// the usable drive at position scroll value + selected row, from C: to Z:.
#pragma once

#include <cstdint>
#include <string>

#include "lib/platform/xrect.h"

struct XInputNode;

// The longest directory the text field holds (behind the drive letter,
// the colon and the backslash).
constexpr int16_t kPathFieldLongest = 99;
// Rows the drive list shows.
constexpr int16_t kDriveListRows = 4;

// 1 while the text field takes typed characters.
extern int16_t PathFieldEditing;

// The dialog with the heading group (1 to 3 the install kinds, 4
// uninstall, 5 minimum uninstall): 1 after CONTINUE with `out` holding the
// selected drive letter, ":\" and the field's text (one trailing "\" and
// the leading blanks taken away); 2 after CANCEL; 0 when the dialog ended
// otherwise. The field starts with the suggested install path (the marker's
// or the default), its drive selected in the list. `letter` is not used.
int16_t RunPathDialog(std::string& out, char* letter, int16_t heading);
// The same dialog without the text field (heading group 1): on 1 `letter`
// receives the selected drive letter.
int16_t RunDriveDialog(char* letter);

// Where the list opens on the usable drive at `index` (0 the first) of
// `count`: the scroll value (index - 3, but neither below 0 nor above
// count - 4) and the row (index - value). A drive that is not in the list
// (index -1) opens on the first.
void DriveListStart(int16_t index, int16_t count, int16_t* value, int16_t* row);

// Callbacks of the dialog.
int16_t PathDialogKeyHandler(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y);
int16_t DrawDriveList(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t DriveListInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                       int16_t second, int16_t x, int16_t y);
int16_t OnDriveListScroll(XInputNode* node, int32_t frame);
int16_t DrawDriveLabel(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t PathFieldInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                       int16_t second, int16_t x, int16_t y);
int16_t DrawPathField(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t DialogButtonHotKey(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                           int16_t second, int16_t x, int16_t y);

// Forgets the open dialog (tests call it first).
void ResetPathDialogState();
