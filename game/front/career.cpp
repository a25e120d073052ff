/*
 * Drives the career between flights. It loads the ship and battle text resources, keeps the
 * current mission name and reads that mission's file for the player craft, advances the pilot's
 * tours, and picks the screens before and after a flight. It also keeps a queue of screens to show
 * next. State is shared through the global Career, the current pilot record and the flight
 * globals. Tours read the battle texts, so LoadCraftTexts must come first; UpdateTourProgress sets
 * the mission name and then reads that mission's file. StartTourMission and BuildAfterMissionQueue
 * fill the queue, which callers drain with PopScreen until it returns 0.
 */
#include "game/front/career.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/installnames.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilot.h"
#include "game/flight/pilotscore.h"
#include "game/front/frontopts.h"
#include "game/front/pilotfile.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xres.h"
#include "lib/present/xtext.h"

CareerState Career;

namespace {

// Longest accepted mission name; Career.missionName receives up to 8 characters plus the
// terminator.
constexpr size_t kMissionNameMax = 8;
constexpr size_t kTextFileNameSize = 16;  // "battle20.pqd"
constexpr size_t kTextNameSize = 12;      // "battle20"
constexpr int16_t kMothershipLow = 60;    // craft codes of the craft that launch without the scene
constexpr int16_t kMothershipHigh = 69;
// Career.missionSide value judged by goal level 1 and answered with screen 192; every other side
// uses level 0 and screen 191.
constexpr int16_t kSecondaryJudgedSide = 2;

// Flight ids and end codes.
constexpr ScreenId kTrainingFlight = 2;
constexpr ScreenId kCombatFlight = 3;
constexpr ScreenId kMissionFlight = 4;
constexpr ScreenId kFilmViewer = 290;
constexpr ScreenId kFilmViewerOnce = 291;
constexpr int16_t kEndKilled = 0;
constexpr int16_t kEndCaptured = 1;
constexpr int16_t kEndRescued = 2;
constexpr int16_t kEndFlown = 3;
// End code after which the film viewer leads to screen 140 instead of 110.
constexpr int16_t kEndFilmLoad = 14;

// Accepted characters are ASCII letters, digits, underscore and hyphen, so no separator or dot can
// enter the path BuildMissionPath makes.
bool IsMissionChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// "ship%d" / "battle%d" with n, and its file name.
void TextNames(int16_t index, char (&file)[kTextFileNameSize], char (&text)[kTextNameSize]) {
    // Indices below kCraftTextCount are ships and the rest are battles, each numbered from 1:
    // index 0 gives ship1 and ship1.pqd, and index kCraftTextCount gives battle1 and battle1.pqd.
    const bool craft = index < kCraftTextCount;
    const int n = craft ? index + 1 : index - kCraftTextCount + 1;
    std::snprintf(text, sizeof text, craft ? "ship%d" : "battle%d", n);
    std::snprintf(file, sizeof file, "%s.pqd", text);
}

// Battle numbers are 1-based, so battle b lives in battleTexts[b - 1]; the result is true only
// when every battle from first to last is loaded.
bool AllLoaded(int16_t firstBattle, int16_t lastBattle) {
    for (int16_t b = firstBattle; b <= lastBattle; ++b)
        if (Career.battleTexts[b - 1] == 0) return false;
    return true;
}

// Returns a reference so callers can both read and replace the handle; callers keep the index
// within 0 to kChoiceCount - 1.
XHandle& TextSlot(int16_t index) {
    return index < kCraftTextCount ? Career.craftTexts[index] : Career.battleTexts[index - kCraftTextCount];
}

// Neither accessor checks the tour; callers pass GetCurrentTour, which stays below kTourCount.
uint8_t& TourStatus(int16_t tour) { return CurrentPilotRecord.tourStatus[tour]; }
uint8_t& ToursDone(int16_t tour) { return CurrentPilotRecord.tourMissions[tour]; }

}  // namespace

// ---------------------------------------------------------------- texts

void LoadCraftTexts() {
    // Every old handle is freed and zeroed first, so a choice whose file is absent, or does not
    // open as a resource, keeps handle 0.
    ResetCareerScratch();
    FreeCraftTexts();
    for (int16_t index = 0; index < kChoiceCount; ++index) {
        char fileName[kTextFileNameSize];
        char textName[kTextNameSize];
        TextNames(index, fileName, textName);
        // The file is opened plainly from the resource directory and closed at once, only to learn
        // whether it exists before it is opened as a resource file.
        pc::File* probe = OpenResourceDirFile(fileName, "rb");
        if (probe == nullptr) continue;
        XFileClose(probe);
        XResFile* file = OpenResourceFile(fileName);
        if (file == nullptr) continue;
        // The text inside the file carries the file's name without its extension.
        TextSlot(index) = XTextLoad(file, textName);
        XResCloseFile(file);
    }
}

void FreeCraftTexts() {
    for (int16_t index = 0; index < kChoiceCount; ++index) {
        // Every slot is passed to XTextFree, loaded or not, and zeroed afterwards.
        XTextFree(TextSlot(index));
        TextSlot(index) = 0;
    }
}

// Out-of-range indices give 0, the same as a choice whose text was not loaded.
XHandle GetChoiceText(int16_t index) { return index >= 0 && index < kChoiceCount ? TextSlot(index) : 0; }

// Opens the same ship or battle file that LoadCraftTexts read for this choice; null for an
// out-of-range index or a file that does not open.
XResFile* OpenCraftResourceFile(int16_t index) {
    if (index < 0 || index >= kChoiceCount) return nullptr;
    char fileName[kTextFileNameSize];
    char textName[kTextNameSize];
    TextNames(index, fileName, textName);
    return OpenResourceFile(fileName);
}

// True only when battle texts 8, 9 and 10 are all loaded; HasBattles11To13 checks 11 to 13 the
// same way.
bool HasBattles8To10() { return AllLoaded(8, 10); }

bool HasBattles11To13() { return AllLoaded(11, 13); }

// ---------------------------------------------------------------- career values

void ResetCareerScratch() {
    Career.catalogueIndex = 0;
    Career.pendingAward = 0;
    Career.pendingOrderRank = 0;
}

bool SetMissionName(const char* name) {
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    bool valid = length >= 1 && length <= kMissionNameMax;
    for (size_t i = 0; valid && i < length; ++i) valid = IsMissionChar(name[i]);
    if (!valid) {
        pc::eprintf("mission name \"%.20s\" refused: 1 to 8 of A-Z a-z 0-9 _ -\n", name != nullptr ? name : "");
        return false;
    }
    std::memcpy(Career.missionName, name, length + 1);
    return true;
}

const char* GetMissionName() { return Career.missionName; }

bool BuildMissionPath(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return false;
    // The backslash is written as is, giving mission\b1m3.qen for name b1m3; a buffer too small
    // for the whole path gets an empty string and false, never a cut path.
    const int length = std::snprintf(buffer, size, "mission\\%s.qen", Career.missionName);
    if (length < 0 || static_cast<size_t>(length) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

// Maps a mission file's craft code to a player craft choice index; unlisted codes give -1, which
// ReadPlayerCraft ignores.
int16_t PlayerCraftOfCode(int16_t code) {
    switch (code) {
        case 5: return 0;
        case 6: return 1;
        case 7: return 2;
        case 8: return 3;
        case 9: return 5;
        case 10: return 7;
        case 11: return 8;
        case 12: return 6;
        case 13: return 10;
        case 16: return 4;
        default: return -1;
    }
}

// Reads the current mission's file, capped at MissionTablesMaxSize bytes, and parses its tables;
// XFileSeek is treated as returning nonzero on success. On any failure the reason is printed and
// missionSide, playerCraft and launchScene keep their old values.
void ReadPlayerCraft() {
    char path[MissionFileNameSize];
    if (!BuildMissionPath(path, sizeof path)) return;
    pc::File* file = XFileOpen(path, "rb");
    if (file == nullptr) return;
    int32_t length = -1;
    if (XFileSeek(file, 0, SEEK_END) != 0) length = XFileTell(file);
    std::vector<uint8_t> bytes(length > 0 ? std::min<size_t>(static_cast<size_t>(length), MissionTablesMaxSize) : 0);
    const bool read = length > 0 && XFileSeek(file, 0, SEEK_SET) != 0 &&
                      XFileRead(file, bytes.data(), static_cast<int32_t>(bytes.size())) != 0;
    XFileClose(file);
    auto image = std::make_unique<MissionFileImage>();
    const char* refused = read ? ReadMissionTables(bytes.data(), bytes.size(), *image) : "the file cannot be read";
    if (refused != nullptr) {
        pc::eprintf("%s: %s; the player craft stays\n", path, refused);
        return;
    }
    const MissionTablesRecord& tables = image->tables;
    // The header flags hold the side plus one: flags 3 gives side 2, the side judged by goal level
    // 1.
    Career.missionSide = static_cast<int16_t>(tables.header.flags - 1);
    // Defaults for a parsed file (craft 0, launch scene on), kept unless the player's group says
    // otherwise.
    Career.playerCraft = 0;
    Career.launchScene = 1;
    int16_t reference = -1;
    // Only the first group with a player place is examined; its arrival mothership is preferred
    // over its departure one.
    for (uint16_t g = 0; g < tables.loadedGroups; ++g) {
        const FlightGroup& group = tables.groups[g];
        if (group.playerPlace == 0) continue;
        const int16_t craft = PlayerCraftOfCode(group.craftCode);
        if (craft >= 0) Career.playerCraft = craft;
        if (group.arrivesByMothership != 0) {
            reference = group.arrivalMothership;
        } else if (group.departsToMothership != 0) {
            reference = group.departureMothership;
        }
        break;
    }
    // The reference is checked against the groups loaded before the referenced group's craft code
    // is read.
    if (reference >= 0 && reference < tables.loadedGroups) {
        const int16_t code = tables.groups[static_cast<size_t>(reference)].craftCode;
        if (code >= kMothershipLow && code <= kMothershipHigh) Career.launchScene = 0;
    }
}

// ---------------------------------------------------------------- tours

int16_t GetCurrentTour() {
    // A stored tour outside 0 to kTourCount - 1 reads as tour 0.
    const uint8_t tour = CurrentPilotRecord.currentTour;
    return tour < kTourCount ? tour : 0;
}

int16_t GetTourMissionCount(int16_t tour) {
    if (tour < 0 || tour >= kTourCount) return 0;
    const XHandle text = Career.battleTexts[tour];
    // Tour t's missions are the strings of the mission group in battle text t, from file
    // battle(t+1); an unloaded text counts 0 missions.
    return text != 0 ? XTextCountStrings(text, kBattleMissionGroup) : 0;
}

void GetNextTourMission(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    const int16_t tour = GetCurrentTour();
    const XHandle text = Career.battleTexts[tour];
    if (text == 0) return;
    // The count of missions done is the index of the next one: with 2 done, string 2 is returned.
    // The size is clamped to 0x7FFF for the 16-bit parameter; with no text the buffer stays empty.
    XTextGetString(text, buffer, static_cast<int16_t>(std::min<size_t>(size, 0x7FFF)), kBattleMissionGroup,
                   ToursDone(tour));
}

bool IsTourFinished() {
    const int16_t tour = GetCurrentTour();
    // A tour whose battle text is not loaded counts 0 missions and so reads as finished.
    return ToursDone(tour) >= GetTourMissionCount(tour);
}

// A tour seen for the first time is opened with 0 missions done. Returns 0 after marking a
// finished tour complete and saving, or 1 after setting the next mission's name and reading its
// player craft.
int16_t UpdateTourProgress() {
    const int16_t tour = GetCurrentTour();
    if (TourStatus(tour) == TourNone) {
        TourStatus(tour) = TourOpen;
        ToursDone(tour) = 0;
    }
    // A record that counts more missions than the tour has is taken as
    // complete too.
    if (ToursDone(tour) >= GetTourMissionCount(tour)) {
        TourStatus(tour) = TourComplete;
        SaveCurrentPilot();
        return 0;
    }
    char name[kMissionNameSize + 8];
    GetNextTourMission(name, sizeof name);
    SetMissionName(name);
    ReadPlayerCraft();
    return 1;
}

void UndoTourMission() {
    const int16_t tour = GetCurrentTour();
    // The count never goes below 0, and the pilot is saved either way.
    if (ToursDone(tour) > 0) --ToursDone(tour);
    SaveCurrentPilot();
}

void CloseFinishedTour() {
    // Needs a current pilot; only an open tour whose missions are all done becomes complete and is
    // saved.
    if (!HasCurrentPilot()) return;
    const int16_t tour = GetCurrentTour();
    if (TourStatus(tour) == TourOpen && IsTourFinished()) {
        TourStatus(tour) = TourComplete;
        SaveCurrentPilot();
    }
}

ScreenId StartTourMission() {
    const int16_t tour = GetCurrentTour();
    // Returns screen 180 while the tour is not complete. Otherwise the queue is cleared and 500 +
    // 10 × tour is returned with 160 queued, so tour 2 gives 520; tour 6 instead returns 281 and
    // queues 560, 257 and 160 in that order.
    if (TourStatus(tour) != TourComplete) return 180;
    ClearScreenQueue();
    ScreenId next = static_cast<ScreenId>(500 + 10 * tour);
    if (tour == 6) {
        PushScreen(560);
        PushScreen(257);
        next = 281;
    }
    PushScreen(160);
    return next;
}

// ---------------------------------------------------------------- the flight's end

bool AreMissionGoalsMet() {
    // Goal level 1 judges side 2 and level 0 every other side; the goals count as met when that
    // state equals 1.
    return GoalLevelStates[Career.missionSide == kSecondaryJudgedSide ? 1 : 0] == 1;
}

// Every end code other than killed (0) and captured (1) counts as a return, rescued and flown
// alike.
bool DidPilotReturn() { return MissionState != kEndKilled && MissionState != kEndCaptured; }

bool IsMissionWon() { return DidPilotReturn() && AreMissionGoalsMet(); }

int16_t GetMissionSide() { return Career.missionSide; }

// Training globals are set for the training flight only and zeroed for every other id. FlightKind
// is set for the three flight ids and left unchanged for any other. Every id then rebuilds
// MissionFileName from the current mission name and PilotFileName from the pilot name.
void PrepareFlight(ScreenId id) {
    if (id == kTrainingFlight) {
        static constexpr uint8_t kTrainingCraftCodes[kCraftTextCount] = {5, 6, 7, 8, 16, 9, 12, 7, 8, 9, 10, 11};
        // An out-of-range craft choice falls back to 0; choice 4 gives craft code 16, and a chosen
        // level of 0 becomes TrainingLevel 1.
        const uint8_t craft = CurrentPilotRecord.trainingCraft < kCraftTextCount ? CurrentPilotRecord.trainingCraft : 0;
        TrainingCraft = kTrainingCraftCodes[craft];
        TrainingLevel = static_cast<uint8_t>(CurrentPilotRecord.trainingLevelChosen[craft] + 1);
        Loadout = LoadoutRecord{};
        SetMissionName("train");
    } else {
        TrainingLevel = 0;
        TrainingCraft = 0;
    }
    if (id == kTrainingFlight) {
        FlightKind = FlightKindTraining;
    } else if (id == kCombatFlight) {
        const uint8_t choice = CurrentPilotRecord.combatGroup < kChoiceCount ? CurrentPilotRecord.combatGroup : 0;
        // Combat choices from kCraftTextCount up are battles and give kind 5; ship choices give
        // kind 1.
        FlightKind = choice >= kCraftTextCount ? 5 : 1;
    } else if (id == kMissionFlight) {
        FlightKind = FlightKindCampaign;
    }
    // The return value is not checked; a path that does not fit leaves MissionFileName empty.
    BuildMissionPath(MissionFileName, sizeof MissionFileName);
    char name[kPilotNameSize];
    GetPilotName(name, sizeof name);
    std::snprintf(PilotFileName, sizeof PilotFileName, "%s%s", name, kPilotFileExtension);
    // With no pilot name, the file name is emptied rather than left as the bare extension.
    if (name[0] == '\0') PilotFileName[0] = '\0';
}

// Reloads the current pilot from its file before choosing. End codes 10 to 13 decide regardless of
// the flight (10 gives 292, 11 gives 294, 12 gives 293, 13 gives 295); otherwise the flight id
// decides, with 131 for ids not listed.
ScreenId FinishFlight(ScreenId id, int16_t endCode) {
    char name[kPilotNameSize];
    GetPilotName(name, sizeof name);
    LoadPilot(name);
    switch (endCode) {
        case 10:
        case 13: return static_cast<ScreenId>(282 + endCode);
        case 11: return 294;
        case 12: return 293;
        default: break;
    }
    switch (id) {
        case kTrainingFlight: return 123;
        case kCombatFlight: return 134;
        case kFilmViewer: return endCode == kEndFilmLoad ? 140 : 110;
        case kFilmViewerOnce: return 110;
        case kMissionFlight: return 300;
        default: return 131;
    }
}

// ---------------------------------------------------------------- the screen queue

void ClearScreenQueue() {
    // Only the two indices are reset; old entries stay and are overwritten by later pushes from
    // slot 0.
    Career.queue.write = 0;
    Career.queue.read = 0;
}

// Pushes past kScreenQueueSize are dropped silently, and slots read by PopScreen are not reused
// until ClearScreenQueue.
void PushScreen(ScreenId id) {
    ScreenQueue& q = Career.queue;
    if (q.write >= kScreenQueueSize) return;
    q.entries[q.write++] = id;
}

ScreenId PopScreen() {
    ScreenQueue& q = Career.queue;
    // Screens come back in the order they were pushed, then 0 once all have been read.
    if (q.read >= q.write) return 0;
    return q.entries[q.read++];
}

// Always 0, so QueueAfterMissionScreens builds the queue as for scene 0.
int16_t GetTourSceneNumber() { return 0; }

void QueueAfterMissionScreens() {
    ClearScreenQueue();
    // The rank is taken from NewOrderLevel before the queue is built, because
    // BuildAfterMissionQueue reads Career.pendingOrderRank.
    Career.pendingOrderRank = NewOrderLevel;
    BuildAfterMissionQueue(MissionState, GetTourSceneNumber());
}

void BuildAfterMissionQueue(int16_t endCode, int16_t scene) {
    // Killed or captured queues a loss screen (240 or 210) and a pilot screen, then stops before
    // the goal screens. Rescued and flown go on, with rescued adding 280 when the scene is 0; any
    // other end code queues nothing.
    if (endCode == kEndKilled || endCode == kEndCaptured) {
        PushScreen(endCode == kEndKilled ? 240 : 210);
        if (CurrentFrontOptions.backupBeforeMission != 0 && CurrentFrontOptions.revertAfterDeath != 0) {
            // The pilot is his backup from here on, also when the disk
            // refused the restore: the next save (the launch's) writes it.
            PilotRecord restored;
            // Only the NotWritten result copies the restored record into the current pilot; any
            // other result leaves it as it is.
            if (RevertPilot(&restored) == PilotRestore::NotWritten) CurrentPilotRecord = restored;
            PushScreen(179);
        } else {
            PushScreen(101);
        }
        return;
    }
    if (endCode == kEndRescued) {
        if (scene == 0) PushScreen(280);
    } else if (endCode != kEndFlown) {
        return;
    }
    const int16_t award = Career.pendingAward;
    const int16_t rank = Career.pendingOrderRank;
    // Scene 7 queues 281, 560 and 257 and skips the scene and award screens.
    if (scene == 7) {
        PushScreen(281);
        PushScreen(560);
        PushScreen(257);
    } else {
        // Scenes 1 to 20 map to 500, 510, up to 690. Scenes above 20 queue 25 first, except scene
        // 25 itself, and then 700 + 10 × (scene - 21), so scene 22 gives 25 and 710.
        if (scene >= 1 && scene <= 20) {
            PushScreen(static_cast<ScreenId>(500 + 10 * (scene - 1)));
        } else if (scene > 20) {
            if (scene != 25) PushScreen(25);
            PushScreen(static_cast<ScreenId>(700 + 10 * (scene - 21)));
        }
        // For example, flown with scene 0, award 2, rank 1 and goals met on side 0 queues 285,
        // 250, 252, then 390, 400 and finally 191.
        if (award != 0) {
            PushScreen(rank != 0 ? 285 : 283);
            PushScreen(250);
            PushScreen(static_cast<ScreenId>(250 + award));
        } else if (rank != 0) {
            PushScreen(284);
        }
    }
    if (rank != 0) {
        PushScreen(390);
        PushScreen(static_cast<ScreenId>(399 + rank));
    }
    if (scene == 13) PushScreen(91);
    // Past the losses: the pilot came back, so the goals decide.
    if (!AreMissionGoalsMet()) {
        PushScreen(190);
    } else {
        PushScreen(Career.missionSide == kSecondaryJudgedSide ? 192 : 191);
    }
}

// ---------------------------------------------------------------- the player craft

void GetLaunchFilmName(char* buffer, size_t size) {
    // Reads string 0 of the film group in the player craft's choice text; the buffer stays empty
    // when that text is not loaded.
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    const XHandle text = GetChoiceText(Career.playerCraft);
    if (text != 0) XTextGetString(text, buffer, static_cast<int16_t>(std::min<size_t>(size, 0x7FFF)), kCraftFilmGroup, 0);
}

// Opens the resource file of the player craft's choice, or returns null for an out-of-range choice
// or a file that does not open.
XResFile* OpenPlayerCraftFile() { return OpenCraftResourceFile(Career.playerCraft); }

void ResetCareerState() { Career = CareerState{}; }
