// The game text tables: the three TEXT resources "qentext0", "qentext1" and
// "qentext2" (RESOURCE\QENTEXT0.PQD .. QENTEXT2.PQD), whose group 0 strings
// are numbered as the game text rows 0..287, and the other groups of the
// first file that screens read: the craft-type names, a short list and the
// launch screen's weapon descriptions. Group 1 of each file holds the
// captions' texts (game/front/captions.h).
//
// Rows 0..266 are strings 0..266 of file 0, rows 267..273 strings 0..6 of
// file 1 and rows 274..287 strings 0..13 of file 2. A row of a missing
// file reads "*"; a row outside 0..287 reads "".
//
// Rows that carry printf-style directives are formatted only through
// FormatGameText (lib/platform/xformat.h): a directive without its
// argument of the right kind is printed as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "lib/platform/xformat.h"
#include "lib/platform/xmemhdl.h"

constexpr int16_t kGameTextRows = 288;
constexpr int16_t kGameTextFiles = 3;
// The first row of each file, and the end of the rows.
constexpr int16_t kGameTextFirstRow[kGameTextFiles + 1] = {0, 267, 274, kGameTextRows};
// The longest row kept, terminator included; longer strings are cut.
constexpr size_t kGameTextRowBytes = 256;

// Groups of the text files.
constexpr int16_t kGameTextRowGroup = 0;
constexpr int16_t kGameTextCaptionGroup = 1;
constexpr int16_t kGameTextCraftTypeGroup = 2;  // file 0: craft-type names 0..68, 84 the other kills
constexpr int16_t kGameTextListGroup = 3;       // file 0
constexpr int16_t kGameTextLaunchGroup = 4;     // file 0: warheads 1..7 in 0..20, beams 1..2 in 21..26
constexpr int16_t kOtherKillsName = 84;

// The file ("qentext0.pqd") and resource ("qentext0") names of file n.
const char* GameTextFileName(int16_t file);
const char* GameTextResourceName(int16_t file);

// Loads the three texts (a missing file or resource leaves its handle 0)
// and numbers the rows.
void LoadGameText();
void FreeGameText();
// The handle of file n's text; 0 when missing or n is outside 0..2.
XHandle GetGameTextHandle(int16_t file);

// The row's text in the row buffer, which the next call overwrites.
const char* GetGameText(int16_t row);
// The row into `buffer` (`size` bytes), cut to fit.
void CopyGameText(char* buffer, size_t size, int16_t row);
// The row after the text already in `buffer` (`size` bytes), cut to fit.
void AppendGameText(char* buffer, size_t size, int16_t row);
// The row formatted with the arguments into `out`.
XFmtResult FormatGameText(char* out, size_t size, int16_t row, std::initializer_list<XFmtArg> args);

// String `index` of file 0's group 2, group 3 and group 4 ("" past the
// group, "*" when the file is missing), and the number of strings of group 3.
void GetCraftTypeName(char* buffer, size_t size, int16_t index);
void GetGameTextListString(char* buffer, size_t size, int16_t index);
int16_t CountGameTextListStrings();
void GetLaunchDescription(char* buffer, size_t size, int16_t index);

// No text loaded, as the program starts (tests call it first).
void ResetGameTextState();
