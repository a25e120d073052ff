/*
 * Implements the choice screens and the tour desk on top of the pilot record (CurrentPilotRecord)
 * and the career's craft and battle texts. Every Next/Previous function goes through StepUntil: it
 * cycles through the indices modulo their count until an availability test passes, writes the
 * result back into the record or Career, and then refreshes the dependent name, picture or
 * preview. Craft pictures are made on first use and cached per craft in a module-level
 * ChoicesModule. Blueprint catalogue indices 12 and up are mapped onto the loaded shipset texts by
 * ShipsetEntry. Tour selection checks a table of bit-mask rules against the tour statuses.
 */
#include "game/front/choices.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "game/front/career.h"
#include "game/front/pilotfile.h"
#include "game/front/preview.h"
#include "game/front/shell.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xres.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xtext.h"

namespace {

// Choice indices 5 and 6 need more than a loaded text: IsCraftAvailable adds tour and battle
// conditions for them.
constexpr int16_t kCraftTourRule5 = 5;  // craft index 5 and its tours
constexpr int16_t kCraftTourRule6 = 6;
// Used by PreviewNumbers whenever string 2 of a preview group does not parse as exactly three
// numbers.
constexpr int16_t kPreviewFallback[3] = {0, 0, 30};
constexpr int16_t kTextBytes = 128;
// Blueprint lines begin at string 2, after the preview file (string 0) and the model (string 1).
// GetBlueprintLine adds this offset and CountBlueprintLines subtracts it.
constexpr int16_t kBlueprintFirstLine = 2;

// The state this file owns: the shipset handles, which LoadShipsetTexts and FreeShipsetTexts
// manage, and one cached picture actor per craft for each of the two picture sets.
struct ChoicesModule {
    XHandle shipsets[kShipsetTexts] = {};
    XActor* trainingPictures[kCraftTextCount] = {};
    XActor* combatPictures[kCraftTextCount] = {};
};
ChoicesModule choices;

PilotRecord& Record() { return CurrentPilotRecord; }

int16_t Status(int16_t tour) { return Record().tourStatus[tour]; }
bool Complete(int16_t tour) { return Status(tour) == TourComplete; }

// The tour selection rules: a tour needs every tour of `complete` complete,
// or, where `started` is not empty, any tour of `started` complete or open.
struct TourRule {
    // Bit t stands for tour t; an empty mask adds no condition.
    uint32_t complete;
    uint32_t started;
};
// Builds a tour bit mask at compile time. For example, Tours({0, 1}) is 3 and Tours({7, 8}) is
// 384.
constexpr uint32_t Tours(std::initializer_list<int> tours) {
    uint32_t mask = 0;
    for (int t : tours) mask |= 1u << t;
    return mask;
}
// Tours 0..3 have empty masks, so they always pass. Tour 7 (and likewise 8) passes once tour 6 is
// complete, or while tour 7 or 8 is already complete or open.
constexpr TourRule kTourRules[kTourCount] = {
    {0, 0}, {0, 0}, {0, 0}, {0, 0},                  // 0..3
    {Tours({0, 1}), 0},                              // 4
    {Tours({2, 3}), 0},                              // 5
    {Tours({4, 5}), 0},                              // 6
    {Tours({6}), Tours({7, 8})},                     // 7
    {Tours({6}), Tours({7, 8})},                     // 8
    {Tours({7, 8}), 0},                              // 9
    {Tours({9}), 0}, {Tours({9}), 0},                // 10, 11
    {Tours({9, 10, 11}), 0},                         // 12
    {Tours({9}), 0}, {Tours({9}), 0},                // 13, 14
    {Tours({9, 13, 14}), 0},                         // 15
    {Tours({9}), 0}, {Tours({9}), 0}, {Tours({9}), 0}, {Tours({9}), 0},  // 16..19
};

// First checks that every tour in `complete` is complete; an empty mask counts as met. Otherwise
// it passes if any tour in `started` is complete or open. For example, tour 12 fails while tour 10
// is still open, because its `started` mask is empty.
bool RulePasses(const TourRule& rule) {
    bool all = true;
    for (int16_t t = 0; t < kTourCount; ++t)
        if ((rule.complete >> t & 1u) != 0 && !Complete(t)) all = false;
    if (all) return true;
    for (int16_t t = 0; t < kTourCount; ++t)
        if ((rule.started >> t & 1u) != 0 && (Status(t) == TourComplete || Status(t) == TourOpen)) return true;
    return false;
}

// The buffer is emptied before any other check, so a missing text, a negative group or a negative
// string all give "". The size is clamped to 0x7FFF so that it fits the int16_t length the text
// call takes.
void TextString(XHandle text, char* buffer, size_t size, int16_t group, int16_t string) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    if (text == 0 || group < 0 || string < 0) return;
    XTextGetString(text, buffer, static_cast<int16_t>(std::min<size_t>(size, 0x7FFF)), group, string);
}

int16_t CountStrings(XHandle text, int16_t group) { return text != 0 && group >= 0 ? XTextCountStrings(text, group) : 0; }

// Steps `value` by `step` modulo `count` until `ok` holds, trying each
// other value once and the start last; the value stays when none does.
template <class Ok>
int16_t StepUntil(int16_t value, int16_t step, int16_t count, Ok ok) {
    if (count <= 0) return value;
    int16_t candidate = value;
    for (int16_t tries = 0; tries < count; ++tries) {
        candidate = static_cast<int16_t>(((candidate + step) % count + count) % count);
        if (ok(candidate)) return candidate;
    }
    return value;
}

// The picture of a craft: made from its file on first use, the other
// pictures of the set hidden.
void ShowPicture(XActor* (&set)[kCraftTextCount], int16_t craft, const char* format, int16_t layer) {
    // A craft index outside 0..11 changes nothing, not even the hiding of the others.
    if (craft < 0 || craft >= kCraftTextCount) return;
    for (int16_t k = 0; k < kCraftTextCount; ++k)
        if (k != craft && set[k] != nullptr) XActorHide(set[k]);
    if (set[craft] == nullptr) {
        // The craft's resource file is registered only while its DELT loads, then closed. If the
        // file or the load fails, the slot stays null and the load is tried again on the next
        // call.
        XResFile* file = OpenCraftResourceFile(craft);
        if (file == nullptr) return;
        char name[16];
        std::snprintf(name, sizeof name, format, craft + 1);
        XRect whole{};
        // The actor's bounds cover a 320 by 200 area from the origin.
        XRectSet(&whole, 0, 0, 320, 200);
        set[craft] = XActDeltLoad(name, &whole, 0, 0, layer);
        XResCloseFile(file);
    }
    if (set[craft] != nullptr) XActorShow(set[craft]);
}

// Strings 0 and 1 of the group hold the preview file and the model name.
void LoadModelOf(int16_t craft, int16_t group, int16_t slot) {
    char file[kTextBytes];
    char model[kTextBytes];
    GetCraftText(file, sizeof file, craft, group, 0);
    GetCraftText(model, sizeof model, craft, group, 1);
    LoadPreviewModel(file, model, slot);
}

void PreviewNumbers(int16_t craft, int16_t group, int16_t out[3]) {
    char text[kTextBytes];
    GetCraftText(text, sizeof text, craft, group, 2);
    if (!ParseTextNumbers(text, out, 3)) std::copy(kPreviewFallback, kPreviewFallback + 3, out);
}

// ---------------------------------------------------------------- training values
uint8_t& TrainingCraftByte() { return Record().trainingCraft; }
// A stored byte of 12 or more reads as craft 0. The byte itself is replaced only when a step or
// GetTrainingCraft writes it.
int16_t TrainingCraftIndex() { return TrainingCraftByte() < kCraftTextCount ? TrainingCraftByte() : 0; }
// Each craft keeps its own chosen level, so this reference depends on the current training craft.
uint8_t& TrainingLevelByte() { return Record().trainingLevelChosen[TrainingCraftIndex()]; }
int16_t HighestLevel() { return Record().trainingLevel[TrainingCraftIndex()]; }

// The stepped index is written back before the picture and preview are refreshed, because both
// read the craft from the record.
void StepTrainingCraft(int16_t step) {
    TrainingCraftByte() = static_cast<uint8_t>(
        StepUntil(TrainingCraftIndex(), step, kCraftTextCount, [](int16_t c) { return IsCraftAvailable(c); }));
    ShowTrainingPicture();
    LoadTrainingPreview();
}

// ---------------------------------------------------------------- combat values
int16_t ChoiceIndex() { return Record().combatGroup < kChoiceCount ? Record().combatGroup : 0; }
// Each of the 32 choices remembers its own mission index.
uint8_t& MissionByte() { return Record().combatMission[ChoiceIndex()]; }
bool IsBattle(int16_t choice) { return choice >= kCraftTextCount; }

// The missions of the choice: a craft's combat missions, a battle's tour missions.
int16_t MissionCount(int16_t choice) {
    return CountStrings(GetChoiceText(choice), IsBattle(choice) ? kBattleMissionGroup : kCraftMissionGroup);
}
// The count of completed missions of the battle's tour; valid only for choices 12..31.
int16_t BattleMissionsDone(int16_t choice) { return Record().tourMissions[choice - kCraftTextCount]; }

// Wraps modulo the mission count. For a battle, the result must also fall within the completed
// missions. With 5 missions and 2 done: byte 1 stepped up gives 2, which is not done, so it
// becomes 0. Byte 0 stepped down gives 4, which becomes done - 1 = 1.
void StepCombatMission(int16_t step) {
    const int16_t choice = ChoiceIndex();
    const int16_t count = MissionCount(choice);
    // A choice without missions keeps its byte and selects nothing.
    if (count <= 0) return;
    int16_t mission = static_cast<int16_t>(((MissionByte() + step) % count + count) % count);
    if (IsBattle(choice)) {
        const int16_t done = BattleMissionsDone(choice);
        if (mission >= done) mission = step > 0 ? 0 : static_cast<int16_t>(std::max(done - 1, 0));
    }
    MissionByte() = static_cast<uint8_t>(mission);
    SelectCombatMission();
}

// After the choice changes, SelectCombatMission uses that choice's own stored mission byte.
void StepCombatChoice(int16_t step) {
    Record().combatGroup = static_cast<uint8_t>(
        StepUntil(ChoiceIndex(), step, kChoiceCount, [](int16_t c) { return IsCraftAvailable(c); }));
    SelectCombatMission();
}

// ---------------------------------------------------------------- blueprint values
// The shipset and group of catalogue entry 12 and up; false past the end.
bool ShipsetEntry(int16_t index, int16_t& set, int16_t& group) {
    // Walks the loaded shipsets in order, subtracting each one's group count; an unloaded slot
    // counts as 0 groups. With shipsets of 5 and 3 groups, index 12 gives set 0 group 0, index 17
    // gives set 1 group 0, and index 20 is past the end.
    int16_t rest = static_cast<int16_t>(index - kCraftTextCount);
    if (rest < 0) return false;
    for (set = 0; set < kShipsetTexts; ++set) {
        const int16_t groups = choices.shipsets[set] != 0 ? XTextGetGroupCount(choices.shipsets[set]) : 0;
        if (rest < groups) {
            group = rest;
            return true;
        }
        rest = static_cast<int16_t>(rest - groups);
    }
    return false;
}

void StepBlueprint(int16_t step) {
    // The step count comes from the catalogue size, so entries of shipsets that are not loaded are
    // never visited.
    Career.catalogueIndex = StepUntil(Career.catalogueIndex, step, GetCatalogueSize(), IsCatalogueEntry);
    LoadBlueprintPreview();
}

// ---------------------------------------------------------------- tour values
void StepTour(int16_t step) {
    Record().currentTour = static_cast<uint8_t>(
        StepUntil(GetCurrentTour(), step, kTourCount, [](int16_t t) { return IsTourSelectable(t, true); }));
}

// GetCurrentTour keeps the index in 0..19, so this array read stays in bounds.
XHandle TourText() { return Career.battleTexts[GetCurrentTour()]; }

}  // namespace

// ---------------------------------------------------------------- availability and texts

bool IsCraftAvailable(int16_t index) {
    // A battle needs its tour begun and at least one of its missions completed. The index 5 and 6
    // rules apply to craft indices only.
    if (GetChoiceText(index) == 0) return false;
    if (IsBattle(index)) {
        const int16_t tour = static_cast<int16_t>(index - kCraftTextCount);
        if (Status(tour) == TourNone || Record().tourMissions[tour] == 0) return false;
    }
    if (index == kCraftTourRule5) return Complete(5) || HasBattles8To10() || HasBattles11To13();
    if (index == kCraftTourRule6) return Complete(8) || HasBattles11To13();
    return true;
}

void GetCraftText(char* buffer, size_t size, int16_t index, int16_t group, int16_t string) {
    TextString(GetChoiceText(index), buffer, size, group, string);
}

void GetPlayerCraftName(char* buffer, size_t size) {
    GetCraftText(buffer, size, Career.playerCraft, kCraftNameGroup, 0);
}

// ---------------------------------------------------------------- training

void NextTrainingCraft() { StepTrainingCraft(1); }
void PreviousTrainingCraft() { StepTrainingCraft(-1); }

int16_t GetTrainingCraft() {
    // The level is cleared before the craft, because TrainingLevelByte indexes by the current
    // craft. In the other order, craft 0's level would be cleared instead.
    if (!IsCraftAvailable(TrainingCraftIndex())) {
        TrainingLevelByte() = 0;
        TrainingCraftByte() = 0;
    }
    return TrainingCraftIndex();
}

void NextTrainingLevel() {
    // Masked to 0..15. With a highest level of 3, a chosen level of 3 becomes 4, which is above 3,
    // so it gives 0.
    int16_t level = static_cast<int16_t>((TrainingLevelByte() + 1) & kTrainingLevelMask);
    if (level > HighestLevel()) level = 0;
    TrainingLevelByte() = static_cast<uint8_t>(level);
}

void PreviousTrainingLevel() {
    // From 0, (0 - 1) & 15 gives 15, which is above the highest level, so the highest open level
    // is chosen instead.
    int16_t level = static_cast<int16_t>((TrainingLevelByte() - 1) & kTrainingLevelMask);
    if (level > HighestLevel()) level = HighestLevel();
    TrainingLevelByte() = static_cast<uint8_t>(level);
}

void ShowTrainingPicture() {
    ShowPicture(choices.trainingPictures, TrainingCraftIndex(), "train%d", kTrainingPictureLayer);
}

void LoadTrainingPreview() { LoadModelOf(TrainingCraftIndex(), kCraftTrainingGroup, 0); }

void LoadTrainingGateModel() { LoadPreviewModel("species.pqd", "obstrt", 1); }

void GetTrainingPreviewNumbers(int16_t out[3]) { PreviewNumbers(TrainingCraftIndex(), kCraftTrainingGroup, out); }

// ---------------------------------------------------------------- combat

void NextCombatChoice() { StepCombatChoice(1); }
void PreviousCombatChoice() { StepCombatChoice(-1); }

int16_t GetCombatChoice() {
    // As in GetTrainingCraft, the mission byte is cleared while the old choice still indexes it.
    if (!IsCraftAvailable(ChoiceIndex())) {
        MissionByte() = 0;
        Record().combatGroup = 0;
    }
    return ChoiceIndex();
}

void NextCombatMission() { StepCombatMission(1); }
void PreviousCombatMission() { StepCombatMission(-1); }

// The mission name is the mission group's string at the stored mission byte; SetMissionName keeps
// the old name if it refuses the new one. The player craft is set before the picture and preview,
// because both read Career.playerCraft. For a battle it comes from the mission file just named.
void SelectCombatMission() {
    const int16_t choice = ChoiceIndex();
    char name[kTextBytes];
    TextString(GetChoiceText(choice), name, sizeof name, IsBattle(choice) ? kBattleMissionGroup : kCraftMissionGroup,
               MissionByte());
    SetMissionName(name);
    if (IsBattle(choice)) {
        ReadPlayerCraft();
    } else {
        Career.playerCraft = choice;
    }
    ShowCombatPicture();
    LoadCombatPreview();
}

void ShowCombatPicture() { ShowPicture(choices.combatPictures, Career.playerCraft, "ship%d", kCombatPictureLayer); }

void LoadCombatPreview() { LoadModelOf(Career.playerCraft, kCraftCombatGroup, 0); }

void GetCombatTextLine(char* buffer, size_t size, int16_t line) {
    const int16_t choice = ChoiceIndex();
    const int16_t first = IsBattle(choice) ? kBattleMissionLinesGroup : kCraftMissionLinesGroup;
    // The mission's lines sit in the group of the first line group plus the mission index. Craft
    // mission 2 reads group 8; battle mission 2 reads group 6.
    TextString(GetChoiceText(choice), buffer, size, static_cast<int16_t>(first + MissionByte()), line);
}

int16_t CountCombatTextLines() {
    const int16_t choice = ChoiceIndex();
    const int16_t first = IsBattle(choice) ? kBattleMissionLinesGroup : kCraftMissionLinesGroup;
    return CountStrings(GetChoiceText(choice), static_cast<int16_t>(first + MissionByte()));
}

void GetCombatPreviewNumbers(int16_t out[3]) { PreviewNumbers(Career.playerCraft, kCraftCombatGroup, out); }

// ---------------------------------------------------------------- blueprints

void LoadShipsetTexts() {
    // Any loaded texts are freed first. Each file is probed in the resource directory before it is
    // registered; a missing file leaves its slot 0, and GetCatalogueSize then counts it as 0
    // groups. Text n goes into slot n - 1.
    FreeShipsetTexts();
    for (int16_t n = 1; n <= kShipsetTexts; ++n) {
        char fileName[24];
        char textName[12];
        std::snprintf(textName, sizeof textName, "shipset%d", n);
        std::snprintf(fileName, sizeof fileName, "shipset%d.pqd", n);
        pc::File* probe = OpenResourceDirFile(fileName, "rb");
        if (probe == nullptr) continue;
        XFileClose(probe);
        XResFile* file = OpenResourceFile(fileName);
        if (file == nullptr) continue;
        choices.shipsets[n - 1] = XTextLoad(file, textName);
        XResCloseFile(file);
    }
}

void FreeShipsetTexts() {
    for (XHandle& text : choices.shipsets) {
        XTextFree(text);
        // A cleared slot reads as absent to GetCatalogueSize and ShipsetEntry.
        text = 0;
    }
}

// For example, loaded shipsets of 5 and 3 groups give 12 + 5 + 3 = 20 entries.
int16_t GetCatalogueSize() {
    int16_t size = kCraftTextCount;
    for (XHandle text : choices.shipsets)
        if (text != 0) size = static_cast<int16_t>(size + XTextGetGroupCount(text));
    return size;
}

bool IsCatalogueEntry(int16_t index) {
    // Negative indices are never entries.
    if (index < kCraftTextCount) return index >= 0 && IsCraftAvailable(index);
    int16_t set = 0, group = 0;
    return ShipsetEntry(index, set, group);
}

void NextBlueprintEntry() { StepBlueprint(1); }
void PreviousBlueprintEntry() { StepBlueprint(-1); }

void LoadBlueprintPreview() {
    const int16_t index = Career.catalogueIndex;
    if (index < kCraftTextCount) {
        LoadModelOf(index, kCraftBlueprintGroup, 0);
        return;
    }
    int16_t set = 0, group = 0;
    if (!ShipsetEntry(index, set, group)) return;
    char file[24];
    // Shipset slot 0 uses "species.pqd"; slot s uses the number s + 1, so slot 2 gives
    // "species3.pqd". The model name is string 1 of the entry's shipset group.
    if (set == 0) {
        std::snprintf(file, sizeof file, "species.pqd");
    } else {
        std::snprintf(file, sizeof file, "species%d.pqd", set + 1);
    }
    char model[kTextBytes];
    TextString(choices.shipsets[set], model, sizeof model, group, 1);
    LoadPreviewModel(file, model, 0);
}

void GetBlueprintName(char* buffer, size_t size) {
    const int16_t index = Career.catalogueIndex;
    int16_t set = 0, group = 0;
    if (index < kCraftTextCount) {
        GetCraftText(buffer, size, index, kCraftNameGroup, 0);
    } else if (ShipsetEntry(index, set, group)) {
        TextString(choices.shipsets[set], buffer, size, group, 0);
    } else {
        // Empties the buffer when the index maps to nothing.
        TextString(0, buffer, size, 0, 0);
    }
}

void GetBlueprintLine(char* buffer, size_t size, int16_t line) {
    const int16_t index = Career.catalogueIndex;
    const auto at = static_cast<int16_t>(line + kBlueprintFirstLine);
    int16_t set = 0, group = 0;
    if (index < kCraftTextCount) {
        // A negative line is passed as string -1, which TextString turns into "", instead of line
        // + 2 reaching strings 0 or 1.
        GetCraftText(buffer, size, index, kCraftBlueprintGroup, line < 0 ? -1 : at);
    } else if (ShipsetEntry(index, set, group)) {
        TextString(choices.shipsets[set], buffer, size, group, line < 0 ? -1 : at);
    } else {
        TextString(0, buffer, size, 0, 0);
    }
}

int16_t CountBlueprintLines() {
    const int16_t index = Career.catalogueIndex;
    int16_t set = 0, group = 0;
    int16_t strings = 0;
    if (index < kCraftTextCount) {
        strings = CountStrings(GetChoiceText(index), kCraftBlueprintGroup);
    } else if (ShipsetEntry(index, set, group)) {
        strings = CountStrings(choices.shipsets[set], group);
    }
    // The preview file and model strings are not lines; a group with fewer than 2 strings gives 0.
    return static_cast<int16_t>(std::max(strings - kBlueprintFirstLine, 0));
}

// ---------------------------------------------------------------- tours

bool IsTourSelectable(int16_t tour, bool stepping) {
    if (tour < 0 || tour >= kTourCount || Career.battleTexts[tour] == 0) return false;
    const int16_t status = Status(tour);
    // While stepping, only status TourRepeat is excluded; otherwise every status from TourRepeat
    // up is excluded.
    if (stepping ? status == TourRepeat : status >= TourRepeat) return false;
    return RulePasses(kTourRules[tour]);
}

bool FindFirstOpenTour() {
    const int16_t start = GetCurrentTour();
    int16_t tour = start;
    // Tries each tour once, starting at the current one and wrapping. From 18 the order is 18, 19,
    // 0, 1, ... 17.
    do {
        if (IsTourSelectable(tour, false)) {
            Record().currentTour = static_cast<uint8_t>(tour);
            return true;
        }
        tour = static_cast<int16_t>((tour + 1) % kTourCount);
    } while (tour != start);
    return false;
}

void NextTour() { StepTour(1); }
void PreviousTour() { StepTour(-1); }

void GetTourTitle(char* buffer, size_t size) {
    TextString(TourText(), buffer, size, kBattleTitleGroup, Complete(GetCurrentTour()) ? 1 : 0);
}

void GetTourPageTitle(char* buffer, size_t size, int16_t page) {
    const bool complete = Complete(GetCurrentTour());
    // Page p reads string p + 1 once the tour is complete and p - 1 before. Page 1 gives string 2
    // or 0; page 0 before completion gives -1, so "".
    TextString(TourText(), buffer, size, kBattlePageTitleGroup, static_cast<int16_t>(complete ? page + 1 : page - 1));
}

void GetTourPicture(char* buffer, size_t size) { TextString(TourText(), buffer, size, kBattlePictureGroup, 0); }

void GetTourCaption(char* buffer, size_t size) { TextString(TourText(), buffer, size, kBattlePictureGroup, 1); }

void GetTourRectangle(XRect* out) {
    if (out == nullptr) return;
    // Cleared first, so a missing or malformed text leaves the rectangle empty.
    XRectClear(out);
    char text[kTextBytes];
    TextString(TourText(), text, sizeof text, kBattlePictureGroup, 2);
    int16_t edges[4];
    if (ParseTextNumbers(text, edges, 4)) XRectSet(out, edges[0], edges[1], edges[2], edges[3]);
}

// ---------------------------------------------------------------- numbers

bool ParseTextNumbers(const char* text, int16_t* out, int16_t count) {
    if (text == nullptr || out == nullptr || count <= 0) return false;
    // Parsed values go into a local array, so `out` is written only on full success; at most 8 can
    // be asked for.
    int16_t values[8];
    if (count > 8) return false;
    const char* p = text;
    int16_t n = 0;
    for (;;) {
        while (std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p == '\0') break;
        // A number beyond `count` fails the parse; too few numbers fail at the final count check.
        if (n == count) return false;
        bool negative = false;
        if (*p == '+' || *p == '-') negative = *p++ == '-';
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
        int32_t value = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            value = value * 10 + (*p++ - '0');
            // Growth is capped at 32768 so the int32_t cannot overflow. That limit still lets
            // "-32768" through, while "32768" fails the INT16_MAX check after the sign is applied.
            if (value > 32768) return false;
        }
        // A number must end at white space or at the end of the text, so "12a" fails.
        if (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) return false;
        value = negative ? -value : value;
        if (value > INT16_MAX) return false;
        values[n++] = static_cast<int16_t>(value);
    }
    if (n != count) return false;
    std::copy(values, values + count, out);
    return true;
}

void ForgetChoicePictures() {
    // Only the pointers are cleared; the next ShowPicture makes new actors.
    std::fill(std::begin(choices.trainingPictures), std::end(choices.trainingPictures), nullptr);
    std::fill(std::begin(choices.combatPictures), std::end(choices.combatPictures), nullptr);
}

// Replaces all module state with zeros, including the shipset handles and both picture caches.
void ResetChoicesState() { choices = ChoicesModule{}; }
