// The flight's string table: the texts of STRINGS.DAT by slot number.
//
// STRINGS.DAT: a table of unsigned 32-bit little-endian offsets from the
// start of the file, ended by an offset of 0, then NUL-terminated texts;
// entry n of the table is slot n. The flight reads it whole into a buffer
// of kStringsFileCapacity bytes and binds it here. A slot whose offset does
// not lie between the end of the table and the end of the file, or that
// lies past the table's end, reads as an empty text; so does every slot of
// a file whose first offset is 0. The buffer is NUL-terminated within its
// capacity, so no text runs past it.
//
// Until STRINGS.DAT is bound (and while its buffer is unlocked) the slots
// that loading failures and the disk-error box need answer built-in texts:
// slot 10 (fatal text 0) "Error! Not Enough Memory!\n", slot 11 (fatal text
// 1) "Error! The following file is missing or inaccessible: ", slots 12..16
// the loading lines and slots 17 and 18 the two lines of the disk-error box.
// Every other slot answers an empty text then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kStringsFileCapacity = 16000;
constexpr uint16_t kStringsSlotCount = 695;       // slots 0..694 hold the game's texts

// Fixed slot ranges; a user indexes from the first slot of its range.
constexpr uint16_t kSystemNameSlot = 0;           // 0..9 the ten craft systems, by system index
constexpr uint16_t kFatalTextSlot = 10;           // fatal text k is slot 10 + k
constexpr uint16_t kLoadingTextSlot = 12;         // 12..16
constexpr uint16_t kDiskErrorTextSlot = 17;       // 17 and 18
constexpr uint16_t kCalibrationPromptSlot = 19;   // 19..21
constexpr uint16_t kTrainingLabelSlot = 22;       // 22..26
// The goals page (the tables of tools/data/strings.txt).
constexpr uint16_t kGoalsNoticeSlot = 27;         // the mission is over
constexpr uint16_t kGoalCategorySlot = 28;        // selection kind 3 at + value (0..8), kind 4 at + 9 + value (0..11)
constexpr uint16_t kGoalOrderSlot = 49;           // selection kind 6: order codes 0..19 at + code ...
constexpr uint16_t kGoalOrderSlotHigh = 149;      // ... codes 20..32 at + code - 20
constexpr uint16_t kGoalLeadSlot = 69;            // + amount (0..15)
constexpr uint16_t kGoalAndSlot = 85;             // joins the last two groups named
constexpr uint16_t kGoalSeparatorSlot = 86;       // joins the others
constexpr uint16_t kGoalHeadingSlot = 87;         // + 3 x level + group (failed, pending, complete)
constexpr uint16_t kGoalConnectorSlot = 96;       // after the lead
constexpr uint16_t kGoalOfSlot = 97;              // between type name and group name
constexpr uint16_t kGoalMetBySlot = 98;           // the opening of condition 7
constexpr uint16_t kGoalUnknownSlot = 99;         // "---"
constexpr uint16_t kGoalPluralSlot = 100;         // the plural ending
constexpr uint16_t kGoalPlayerSlot = 101;
constexpr uint16_t kGoalAllCraftSlot = 102;       // selection kind 11
constexpr uint16_t kGoalStateWordSlot = 103;      // + 2 x state (pending, complete, failed) + plural
constexpr uint16_t kGoalClosingSlot = 109;        // + trigger condition (0..25)
constexpr uint16_t kSideNameSlot = 139;           // sides 0 and 1, then the others
constexpr uint16_t kSkillNameSlot = 142;          // selection kind 9 at + skill level (0..6)
constexpr uint16_t kListPageLeftSlot = 165;       // 165..212 the left texts of the 48 list rows
constexpr uint16_t kListPageRightSlot = 213;      // 213..260 the right texts
constexpr uint16_t kMapLegendSlot = 261;          // 261..263 the three side groups
constexpr uint16_t kMapStateSlot = 264;           // 264..266 on, off, all
constexpr uint16_t kMapModeSlot = 267;            // 267..269 the camera modes
constexpr uint16_t kMessageSlot = 270;            // message n is slot 270 + n
constexpr uint16_t kMessageCount = 215;           // messages 0..214
constexpr uint16_t kOptionNameSlot = 485;         // 485..498 option i
constexpr uint16_t kOptionValueSlot = 499;        // 499..513 value word j
constexpr uint16_t kTargetLabelSlot = 514;        // 514..529 target display labels and fixed texts
constexpr uint16_t kOrderLineSlot = 530;          // + order code (0..32); + 40 the none text
constexpr uint16_t kFilmStatusSlot = 577;         // 577..585 the film viewer's object status words
constexpr uint16_t kWarheadTypeNameSlot = 586;    // 586..597 object types 143..154
constexpr uint16_t kTargetDisplayTextSlot = 598;
constexpr uint16_t kObjectTypeNameSlot = 599;     // 599..614 object types 70..85
constexpr uint16_t kCraftNameSlot = 615;          // 615..683 craft type c
constexpr uint16_t kCommandMenuSlot = 685;        // 685..694 the wingman command menu

// The text of a slot; never null.
const char* StringsFileText(uint16_t slot);
// The texts of `count` slots from `first` on, as StringsFileText gives them.
void StringsFileTexts(uint16_t first, uint16_t count, const char** texts);
// Entries of the bound table (before its terminating 0); 0 while none is
// bound.
uint16_t StringsFileCount();

// Binds a STRINGS.DAT image of `bytes` bytes held in `buffer`, which has
// room for `capacity` bytes: writes a NUL at min(bytes, capacity - 1) and
// reads the table. The number of entries.
uint16_t BindStringsFile(uint8_t* buffer, int32_t bytes, int32_t capacity);
// The bound image has moved to `buffer` (its handle was relocked); null
// while it is unlocked: the built-in texts answer until it is back.
void RebaseStringsFile(const uint8_t* buffer);
// Back to the built-in texts.
void ResetStringsFile();

// The offset of every entry of a STRINGS.DAT image into `offsets` (room for
// `capacity`), 0 for an entry that names no text inside the image; the
// number of entries. The image is read only within its `bytes`.
uint16_t ReadStringsTable(const uint8_t* image, int32_t bytes, uint32_t* offsets, uint16_t capacity);

// For tests: binds a table of these texts, slot by slot from slot 0, held by
// this module; an empty list goes back to the built-in texts.
void SetStringsFileTexts(const std::vector<std::string>& texts);
