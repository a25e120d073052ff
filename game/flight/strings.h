// The flight's string table: the texts of STRINGS.DAT by slot number.
//
// Until STRINGS.DAT is loaded the slots that loading failures and the
// disk-error box need answer built-in texts: slot 10 (fatal text 0) "Error!
// Not Enough Memory!\n", slot 11 (fatal text 1) "Error! The following file
// is missing or inaccessible: ", slots 12..16 the loading lines and slots 17
// and 18 the two lines of the disk-error box. Every other slot answers an
// empty text until the table is loaded, and so does a slot past the loaded
// table's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kFatalTextSlot = 10;       // fatal text k is slot 10 + k
constexpr uint16_t kLoadingTextSlot = 12;     // 12..16
constexpr uint16_t kDiskErrorTextSlot = 17;   // 17 and 18

// The text of a slot; never null.
const char* StringsFileText(uint16_t slot);

// The loaded table, slot by slot from slot 0 (the loader of STRINGS.DAT
// hands its texts over here; tests give a small table). An empty list goes
// back to the built-in texts.
void SetStringsFileTexts(std::vector<std::string> texts);
