/*
 * Loads a mission file into the global Mission tables, checks it and prepares the flight that
 * follows. LoadMissionFile clears the object tables and Mission first, checks the name, reads the
 * file's bytes through ReadMissionImage and ReadMissionTables, checks ranges with
 * CheckMissionTables, then copies the tables into Mission, marks the object types in use, finds
 * the player's group, builds the backdrop and sets the countdown. Every refusal goes through
 * Refuse, which stores the reason for LastMissionError and leaves Mission empty. ResetMissionState
 * then brings in the groups that arrive at once and clears the flight state. Each stored record is
 * described once by a Layout function, which serves reading, writing and compile-time size checks
 * alike.
 */
#include "game/sim/mission.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/flightfile.h"
#include "game/flight/flightglobals.h"
#include "game/flight/flightinput.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/pilotscore.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/random.h"
#include "game/render/viddrv.h"
#include "game/sim/arrival.h"
#include "game/sim/backdroptable.h"
#include "game/sim/component.h"
#include "game/sim/damage.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "game/sim/objtable.h"
#include "game/sim/recordio.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/sndstore.h"
#include "lib/platform/lebytes.h"
#include "lib/platform/xtimer.h"

// The loaded tables; GetFlightGroup, GetMissionMessage and GetMissionGoal bound their indexes by
// the loaded counts kept here, not by the header's counts.
MissionTablesRecord Mission;
// ResetMissionTables copies the same name back, so both places must change together.
char MissionFileName[MissionFileNameSize] = "mission\\DEMO.QEN";
// LoadMissionFile copies TrainingCraft into this, so a nonzero training craft code is what makes a
// load a training flight.
uint8_t TrainingFlight = 0;
uint8_t TrainingCraft = 0;
uint8_t TrainingLevel = 0;
uint8_t PlayerIff = 1;
uint8_t OptionsUsedFlag = 0;
std::array<std::array<uint8_t, 3>, MaxFlightGroups> FlightGroupFlags{};

namespace {

// Points only at string literals or the empty string, so nothing is freed; it is emptied at the
// start of each load.
const char* missionError = "";

// ------------------------------------------------------------------ stored layouts
// Each lists the record's fields in stored order.

template <class V, class T>
constexpr void TriggerLayout(V& v, T& t) {
    // The same four fields serve the arrival and departure triggers of a group and the triggers of
    // messages and goal records.
    v.field(t.condition);
    v.field(t.kind);
    v.field(t.value);
    v.field(t.amount);
}

// Stripping const lets one Layout overload serve both the reader, which fills a mutable record,
// and WriteLaidOut, which walks a const one.
template <class R, class T>
constexpr bool IsRecord = std::is_same_v<std::remove_const_t<R>, T>;

// The trailing numbers give the stored byte offset of the field they follow; the static_assert
// below checks the total against MissionHeaderSize.
template <class V, class R>
constexpr void Layout(V& v, R& h) requires IsRecord<R, MissionHeader> {
    v.field(h.groupCount);
    v.field(h.messageCount);
    v.field(h.goalCount);
    v.field(h.timeMinutes);  // 6
    v.field(h.timeSeconds);
    v.field(h.flags);
    v.field(h.backdropSeed);
    v.field(h.unused10);
    v.field(h.goalText);  // 22
    v.field(h.unused406);
    v.field(h.sideNames);  // 408
}

// By the offset comments in the group layout, the orders run from 104 to 158, 54 bytes in all.
template <class V, class O>
constexpr void OrderLayout(V& v, O& o) {
    v.field(o.code);
    v.field(o.throttle);
    v.field(o.amountA);
    v.field(o.amountB);
    v.field(o.unused4);
    v.field(o.kind1);  // 6
    v.field(o.kind2);
    v.field(o.value1);
    v.field(o.value2);
    v.field(o.secondaryJoin);
    v.field(o.unused11);
    v.field(o.kind3);  // 12
    v.field(o.value3);
    v.field(o.kind4);
    v.field(o.value4);
    v.field(o.primaryJoin);
    v.field(o.unused17);
}

template <class V, class G>
constexpr void GoalLayout(V& v, G& g) {
    v.field(g.condition);
    v.field(g.amount);
}

// Field order here is the stored order; moving or retyping a field shifts every later offset and
// the group size check below.
template <class V, class R>
constexpr void Layout(V& v, R& g) requires IsRecord<R, FlightGroup> {
    v.field(g.name);
    v.field(g.unused12);
    v.field(g.cargo);  // 24
    v.field(g.specialCargo);
    v.field(g.specialCraft);  // 48
    v.field(g.randomSpecial);
    v.field(g.craftCode);
    v.field(g.craftCount);
    v.field(g.statusCode);
    v.field(g.warheadCode);
    v.field(g.beamCode);
    v.field(g.iff);  // 55
    v.field(g.skill);
    v.field(g.colourScheme);
    v.field(g.takesOrders);
    v.field(g.unused59);
    v.field(g.formation);  // 60
    v.field(g.formationSpacing);
    v.field(g.goalGroupByte);
    v.field(g.unused63);
    v.field(g.furtherWaves);  // 64
    v.field(g.unused65);
    v.field(g.playerPlace);  // 66
    v.field(g.staticLayout);
    v.field(g.persistentLosses);  // 70
    v.field(g.lossCounterIndex);
    v.field(g.unused72);
    v.field(g.difficultyFilter);  // 73
    for (auto& t : g.arrival) TriggerLayout(v, t);
    v.field(g.arrivalJoin);  // 82
    v.field(g.unused83);
    v.field(g.arrivalDelayMinutes);
    v.field(g.arrivalDelaySeconds);
    TriggerLayout(v, g.departure);  // 86
    v.field(g.departureMinutes);
    v.field(g.departureSeconds);
    v.field(g.abortCondition);  // 92
    v.field(g.unused93);
    v.field(g.arrivalMothership);  // 96
    v.field(g.arrivesByMothership);
    v.field(g.departureMothership);
    v.field(g.departsToMothership);
    v.field(g.otherMothership);  // 100
    v.field(g.otherMothershipFlag);
    v.field(g.captureMothership);
    v.field(g.captureMothershipFlag);
    for (auto& o : g.orders) OrderLayout(v, o);  // 104
    GoalLayout(v, g.primaryGoal);                // 158
    GoalLayout(v, g.secondaryGoal);
    v.field(g.unused162);
    GoalLayout(v, g.bonusGoal);  // 164
    v.field(g.bonusFlag);
    v.field(g.bonusValue);
    v.field(g.waypointX);  // 168
    v.field(g.waypointY);
    v.field(g.waypointZ);
    v.field(g.waypointSet);  // 258
    v.field(g.unused288);
}

template <class V, class R>
constexpr void Layout(V& v, R& m) requires IsRecord<R, MissionMessage> {
    v.field(m.text);
    for (auto& t : m.triggers) TriggerLayout(v, t);  // 64
    v.field(m.unused72);
    v.field(m.delay);  // 88
    v.field(m.join);
}

template <class V, class R>
constexpr void Layout(V& v, R& g) requires IsRecord<R, MissionGoalRecord> {
    for (auto& t : g.triggers) TriggerLayout(v, t);
    v.field(g.unused8);
    v.field(g.join);  // 25
    v.field(g.unused26);
}

// A generic lambda, so one object can be handed to StoredSizeOf, WriteLaidOut and the reader, with
// overload resolution on the requires clauses picking the matching Layout.
constexpr auto kLayout = [](auto& v, auto& record) { Layout(v, record); };

// If a field change alters a stored size, the build stops here rather than misreading files.
static_assert(StoredSizeOf<MissionHeader>(kLayout) == MissionHeaderSize);
static_assert(StoredSizeOf<FlightGroup>(kLayout) == FlightGroupSize);
static_assert(StoredSizeOf<MissionMessage>(kLayout) == MissionMessageSize);
static_assert(StoredSizeOf<MissionGoalRecord>(kLayout) == MissionGoalRecordSize);

// Reads into a temporary, so the caller's record is left untouched on a short buffer or a reader
// failure.
template <class R>
bool ReadStored(const uint8_t* in, size_t size, R& record) {
    if (in == nullptr || size < StoredSizeOf<R>(kLayout)) return false;
    R read{};
    RecordReader reader(in, size);
    Layout(reader, read);
    if (!reader.ok()) return false;
    record = read;
    return true;
}

// ------------------------------------------------------------------ tables

// Craft codes 0..87 to object types.
constexpr std::array<uint8_t, CraftCodeCount> kCraftCodeTypes = [] {
    // Codes 0..85 start as themselves, then a few are redirected: codes 10 and 11 both give type
    // 8, and code 86 gives type 100, which LoadMissionFile treats as needing types 101..105 too.
    std::array<uint8_t, CraftCodeCount> t{};
    for (size_t c = 0; c <= 85; ++c) t[c] = static_cast<uint8_t>(c);
    t[10] = 8;
    t[11] = 8;
    t[31] = 26;
    t[36] = 32;
    t[39] = 38;
    t[54] = 53;
    t[86] = 100;
    t[87] = 87;
    return t;
}();

// The difficulties a filter 0..5 lets a group take part in (easy 1, medium
// 2, hard 4).
constexpr uint8_t kFilterBits[6] = {7, 1, 2, 4, 6, 3};

// Each count is one past the largest value CheckMissionTables accepts, so order code 32 passes and
// 33 is refused.
constexpr uint8_t kOrderCodeCount = 33;
constexpr uint8_t kThrottleCodeCount = 12;
constexpr uint8_t kEscortOrder = 10;
constexpr uint8_t kEscortPositions = 27;
constexpr uint8_t kSideCount = 6;
constexpr uint8_t kSkillLevels = 6;
constexpr uint8_t kColourSchemes = 3;
constexpr uint8_t kFormations = 13;
constexpr uint8_t kWarheadCodes = 8;
constexpr uint8_t kFilterCount = 6;

// Returns 0 so that LoadMissionFile can refuse with a single return statement; it also drops the
// player's group, as no tables remain to hold it.
uint8_t Refuse(const char* why) {
    missionError = why;
    Mission = MissionTablesRecord{};
    PlayerRefs.flightGroup = NoFlightGroup;
    return 0;
}

// A type a flight group can bring in: a craft, static objects or a
// backdrop object, with its data in use.
bool IsGroupObjectType(uint8_t type) {
    const ObjectTypeRow* row = GetObjectType(type);
    if (row == nullptr || row->useByte == 0) return false;
    if (row->craftType != NotCraft) return true;
    if ((row->kindBits & KindStaticGroup) != 0) return row->slotClass >= 8 && row->slotClass <= 10;
    return (row->kindBits & KindBackdrop) != 0;
}

// Code 0 is refused; the type must be both a craft type and one a group can bring in.
// LoadMissionFile uses this only for the training craft.
bool IsCraftCode(int16_t code) {
    return code > 0 && code < CraftCodeCount && GetCraftTypeIndex(CraftCodeObjectType(code)) != NotCraft &&
           IsGroupObjectType(CraftCodeObjectType(code));
}

// "mission\" + 1..8 of A-Z a-z 0-9 _ - + ".QEN", letters of the fixed parts
// in either case.
bool IsMissionFileName(const char* name) {
    if (name == nullptr) return false;
    auto sameLetters = [](const char* a, const char* b, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            char x = a[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
            if (x != b[i]) return false;
        }
        return true;
    };
    constexpr const char* kFolder = "mission\\";
    constexpr size_t kFolderLength = 8;
    const size_t length = std::strlen(name);
    if (length < kFolderLength + 1 + 4 || length > kFolderLength + 8 + 4) return false;
    if (!sameLetters(name, kFolder, kFolderLength) || !sameLetters(name + length - 4, ".qen", 4)) return false;
    for (size_t i = kFolderLength; i < length - 4; ++i) {
        const char c = name[i];
        const bool allowed =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

// The craft of group g per wave as the reset counts them: the grid of a
// slot-class-8 group, less the group's persistent losses.
int16_t CraftPerWave(const FlightGroup& group, uint8_t type) {
    int32_t c = group.craftCount;
    const ObjectTypeRow* row = GetObjectType(type);
    if (row != nullptr && row->slotClass == 8) c *= c;
    if (group.persistentLosses != 0) c -= PersistentLossCounters[group.lossCounterIndex];
    const int16_t wrapped = AsInt16(c);
    return wrapped < 0 ? 0 : wrapped;
}

// The per-wave count times the waves, one plus further waves: 2 further waves of 5 give 15; the
// product goes through Wrap8 to fit the uint8_t result.
uint8_t CraftTotal(const FlightGroup& group, uint8_t type) {
    return Wrap8((group.furtherWaves + 1) * CraftPerWave(group, type));
}

// Whether the reset brings the group in at once.
bool ArrivesAtReset(uint16_t g) {
    const FlightGroup* group = GetFlightGroup(g);
    if (group == nullptr || group->craftCode == 0 || !GroupPresentAtDifficulty(g)) return false;
    return CraftTotal(*group, FlightGroupObjectType(g)) != 0 && group->arrival[0].condition == 0 &&
           group->arrivalDelayMinutes == 0 && group->arrivalDelaySeconds == 0;
}

// Craft slots the reset fills for group g (craft are created while their
// number is below the craft count and the group's total).
uint16_t CraftSlotsAtReset(uint16_t g) {
    const uint8_t type = FlightGroupObjectType(g);
    const ObjectTypeRow* row = GetObjectType(type);
    if (!ArrivesAtReset(g) || GetCraftTypeIndex(type) == NotCraft || row == nullptr) return 0;
    const SlotClassRange range = SlotClassRanges[row->slotClass % SlotClassCount];
    if (range.first != 0 || range.limit != CraftSlotCount) return 0;
    const FlightGroup& group = *GetFlightGroup(g);
    return static_cast<uint16_t>(std::min<int32_t>(group.craftCount, CraftTotal(group, type)));
}

// Why the player's craft would not exist after the reset; nullptr when it
// would.
const char* PlayerCraftMissing() {
    const uint16_t g = PlayerRefs.flightGroup;
    const FlightGroup* group = GetFlightGroup(g);
    if (group == nullptr) return "no flight group carries the player";
    if (GetCraftTypeIndex(FlightGroupObjectType(g)) == NotCraft) return "the player's group is not a group of craft";
    if (!GroupPresentAtDifficulty(g)) return "the player's group is absent at this difficulty";
    if (!ArrivesAtReset(g)) return "the player's group does not arrive at the start";
    const uint16_t number = static_cast<uint16_t>(group->playerPlace - 1);
    if (number >= CraftSlotsAtReset(g)) return "the player's craft is not among the craft created at the start";
    uint32_t before = number;
    for (uint16_t earlier = 0; earlier < g; ++earlier) before += CraftSlotsAtReset(earlier);
    if (before >= CraftSlotCount) return "no craft slot is left for the player's craft";
    // The gates take slots 1..12.
    if (TrainingFlight != 0 && before != 0) return "the training course needs the player's craft in the first slot";
    return nullptr;
}

// A type without a row is ignored, so callers may pass any number.
void SetNeeded(uint16_t type) {
    ObjectTypeRow* row = GetObjectType(type);
    if (row != nullptr) row->flags |= TypeNeeded;
}

// Step 2 of the load: every object freed, the craft sides cleared, the
// needed marks of unused types dropped.
void ClearObjectTables() {
    for (ObjectSlot& slot : ObjectTable) {
        slot.objectType = 0;
        slot.lifetime = 0;
        slot.age = 0;
        slot.orientStale = 0;
    }
    for (StaticObject& object : StaticObjects) object.objectType = 0;
    for (uint16_t n = 0; n < CraftSlotCount; ++n) ObjectTable[n].iff = 0xFF;
    for (ObjectTypeRow& row : ObjectType) {
        if (row.useByte == 0) row.flags &= static_cast<uint8_t>(~TypeNeeded);
    }
}

// Reads up to the end of the goal records; nullptr on success, else why.
const char* ReadMissionImage(FlightFile& file, MissionFileImage& image) {
    if (pc::fseek(file.stream, 0, SEEK_END) != 0) return "the file's length cannot be measured";
    const long length = pc::ftell(file.stream);
    if (length < 0 || pc::fseek(file.stream, 0, SEEK_SET) != 0) return "the file's length cannot be measured";
    std::vector<uint8_t> bytes(std::min(static_cast<size_t>(length), MissionTablesMaxSize));
    if (ReadFileWithRetry(file, bytes.data(), 1, bytes.size()) != bytes.size()) return "the file cannot be read";
    return ReadMissionTables(bytes.data(), bytes.size(), image);
}

// Keeps at most capacity - 1 bytes of a text, up to its first NUL.
std::string KeptText(const uint8_t* at, size_t n, size_t capacity) {
    const size_t kept = std::min(n, capacity - 1);
    const uint8_t* end = std::find(at, at + kept, 0);
    return std::string(reinterpret_cast<const char*>(at), static_cast<size_t>(end - at));
}

}  // namespace

// ------------------------------------------------------------------ records

MissionBriefing EmptyBriefing() {
    // Sets four words of the block and leaves the rest as MissionBriefing's default initialisation
    // gives them.
    MissionBriefing briefing;
    briefing.block[0] = 200;
    briefing.block[3] = 2;
    briefing.block[5] = 9999;
    briefing.block[6] = 34;
    return briefing;
}

// Each overload writes through the same layout that ReadRecord reads, so a written record reads
// back field for field.
bool WriteRecord(const MissionHeader& header, uint8_t* out, size_t size) {
    return WriteLaidOut(header, out, size, kLayout);
}
bool WriteRecord(const FlightGroup& group, uint8_t* out, size_t size) {
    return WriteLaidOut(group, out, size, kLayout);
}
bool WriteRecord(const MissionMessage& message, uint8_t* out, size_t size) {
    return WriteLaidOut(message, out, size, kLayout);
}
bool WriteRecord(const MissionGoalRecord& goal, uint8_t* out, size_t size) {
    return WriteLaidOut(goal, out, size, kLayout);
}
bool ReadRecord(const uint8_t* in, size_t size, MissionHeader& header) { return ReadStored(in, size, header); }
bool ReadRecord(const uint8_t* in, size_t size, FlightGroup& group) { return ReadStored(in, size, group); }
bool ReadRecord(const uint8_t* in, size_t size, MissionMessage& message) { return ReadStored(in, size, message); }
bool ReadRecord(const uint8_t* in, size_t size, MissionGoalRecord& goal) { return ReadStored(in, size, goal); }

// ------------------------------------------------------------------ tables

uint16_t FlightGroupCount() {
    return static_cast<uint16_t>(std::clamp<int16_t>(Mission.header.groupCount, 0, MaxFlightGroups));
}

FlightGroup* GetFlightGroup(uint16_t g) {
    return g < std::min<uint16_t>(Mission.loadedGroups, MaxFlightGroups) ? &Mission.groups[g] : nullptr;
}

MissionMessage* GetMissionMessage(uint16_t n) {
    return n < std::min<uint16_t>(Mission.loadedMessages, MaxMissionMessages) ? &Mission.messages[n] : nullptr;
}

MissionGoalRecord* GetMissionGoal(uint16_t n) {
    return n < std::min<uint16_t>(Mission.loadedGoals, MaxMissionGoals) ? &Mission.goals[n] : nullptr;
}

// A code outside 0..87 gives 0, which callers treat as no type.
uint8_t CraftCodeObjectType(int16_t code) {
    return code >= 0 && code < CraftCodeCount ? kCraftCodeTypes[static_cast<size_t>(code)] : 0;
}

uint8_t FlightGroupObjectType(uint16_t g) {
    const FlightGroup* group = GetFlightGroup(g);
    return group != nullptr ? CraftCodeObjectType(group->craftCode) : 0;
}

// A difficulty above 2 gives no bit, so no group is present. Example: difficulty 1 gives bit 2,
// and filter 5 gives 3, so the group is present.
bool GroupPresentAtDifficulty(uint16_t g) {
    const FlightGroup* group = GetFlightGroup(g);
    if (group == nullptr || group->difficultyFilter < 0 || group->difficultyFilter >= kFilterCount) return false;
    const uint8_t difficultyBit = Difficulty <= 2 ? static_cast<uint8_t>(1u << Difficulty) : 0;
    return (kFilterBits[static_cast<size_t>(group->difficultyFilter)] & difficultyBit) != 0;
}

// The outputs are zeroed first, so a caller that ignores the false result still sees 0,0,0.
bool GetFlightGroupWaypoint(uint16_t group, uint16_t n, int16_t& x, int16_t& y, int16_t& z) {
    x = 0;
    y = 0;
    z = 0;
    const FlightGroup* g = GetFlightGroup(group);
    if (g == nullptr || n >= WaypointCount || g->waypointSet[n] == 0) return false;
    x = g->waypointX[n];
    y = g->waypointY[n];
    z = g->waypointZ[n];
    return true;
}

// Copies up to the first NUL, the field's size or one byte short of the output, and zero-fills the
// rest, so the output always ends in NUL. Example: an output of 4 and "ABCDEF" give "ABC".
void CopyMissionText(char* out, size_t outSize, const char* field, size_t fieldSize) {
    if (out == nullptr || outSize == 0) return;
    size_t n = 0;
    if (field != nullptr) {
        while (n < fieldSize && n + 1 < outSize && field[n] != 0) ++n;
        std::memcpy(out, field, n);
    }
    std::memset(out + n, 0, outSize - n);
}

// ------------------------------------------------------------------ reading

const char* ReadMissionTables(const uint8_t* bytes, size_t size, MissionFileImage& image) {
    image = MissionFileImage{};
    if (bytes == nullptr || size < 2) return "the file ends before the header";
    const int16_t first = LeI16(bytes);
    if (first == 0) return "the first word is 0: neither a layout marker nor a group count";
    image.newerLayout = first < 0;
    size_t at = image.newerLayout ? 2 : 0;
    MissionTablesRecord& t = image.tables;
    if (!ReadRecord(bytes + at, size - at, t.header)) return "the file ends inside the header";
    at += MissionHeaderSize;
    const MissionHeader& h = t.header;
    // The counts are checked before any record is read, so the loops below never index past the
    // arrays.
    if (h.groupCount < 0 || h.groupCount > MaxFlightGroups) return "the flight-group count is negative or above 48";
    if (h.messageCount < 0 || h.messageCount > MaxMissionMessages) return "the message count is negative or above 16";
    if (h.goalCount < 0 || h.goalCount > MaxMissionGoals) return "the goal-record count is negative or above 4";
    for (int16_t g = 0; g < h.groupCount; ++g, at += FlightGroupSize) {
        if (!ReadRecord(bytes + at, size - at, t.groups[static_cast<size_t>(g)])) {
            return "the file ends inside the flight groups";
        }
    }
    for (int16_t m = 0; m < h.messageCount; ++m, at += MissionMessageSize) {
        if (!ReadRecord(bytes + at, size - at, t.messages[static_cast<size_t>(m)])) {
            return "the file ends inside the messages";
        }
    }
    for (int16_t n = 0; n < h.goalCount; ++n, at += MissionGoalRecordSize) {
        if (!ReadRecord(bytes + at, size - at, t.goals[static_cast<size_t>(n)])) {
            return "the file ends inside the goal records";
        }
    }
    // The loaded counts are set only once every record has been read; on any earlier return the
    // image stays as reset above, with nothing loaded.
    t.loadedGroups = static_cast<uint16_t>(h.groupCount);
    t.loadedMessages = static_cast<uint16_t>(h.messageCount);
    t.loadedGoals = static_cast<uint16_t>(h.goalCount);
    // Where the briefing block starts; ReadMissionBriefing begins reading here.
    image.tablesEnd = at;
    return nullptr;
}

// The older layout stores each text in a fixed slot of its capacity; the newer one gives each a
// 2-byte length first and adds the answers. Example: a length word of 5 with a capacity of 4
// advances 5 bytes and keeps 3.
const char* ReadMissionBriefing(const uint8_t* bytes, size_t size, const MissionFileImage& image,
                                MissionBriefing& briefing) {
    briefing = MissionBriefing{};
    size_t at = image.tablesEnd;
    if (bytes == nullptr || at > size || size - at < BriefingBlockSize)
        return "the file ends inside the briefing block";
    for (size_t w = 0; w < BriefingWordCount; ++w, at += 2) briefing.block[w] = LeI16(bytes + at);
    auto readTexts = [&](std::string* texts, size_t count, size_t capacity) -> const char* {
        for (size_t i = 0; i < count; ++i) {
            if (!image.newerLayout) {
                if (size - at < capacity) return "the file ends inside the briefing texts";
                texts[i] = KeptText(bytes + at, capacity, capacity);
                at += capacity;
                continue;
            }
            if (size - at < 2) return "the file ends inside the briefing texts";
            // Read as unsigned, so a stored 0xFFFF is a length of 65535, which then fails the
            // remaining-size check unless the file holds that many bytes.
            const size_t length = static_cast<uint16_t>(LeI16(bytes + at));
            at += 2;
            if (size - at < length) return "the file ends inside the briefing texts";
            texts[i] = KeptText(bytes + at, length, capacity);
            at += length;
        }
        return nullptr;
    };
    const char* why = readTexts(briefing.tags.data(), BriefingTagCount, BriefingTagSize);
    if (why == nullptr) why = readTexts(briefing.strings.data(), BriefingStringCount, BriefingStringSize);
    if (why == nullptr && image.newerLayout) {
        why = readTexts(briefing.answers.data(), BriefingAnswerCount, BriefingAnswerSize);
    }
    // Any failure clears the whole briefing, so callers never see a part-filled one.
    if (why != nullptr) briefing = MissionBriefing{};
    return why;
}

// Returns the first range failure it meets. A mothership reference past the loaded groups is not
// refused but changed to NoFlightGroup in the tables, so this changes its input.
const char* CheckMissionTables(MissionTablesRecord& tables) {
    const uint16_t count = tables.loadedGroups;
    for (uint16_t g = 0; g < count && g < MaxFlightGroups; ++g) {
        FlightGroup& group = tables.groups[g];
        if (group.craftCode < 0 || group.craftCode >= CraftCodeCount) return "a craft code lies outside 0..87";
        if (group.craftCode != 0 && !IsGroupObjectType(CraftCodeObjectType(group.craftCode))) {
            return "a craft code names no craft, static or backdrop object";
        }
        if (group.craftCount < 0) return "a craft count is negative";
        if (group.warheadCode < 0 || group.warheadCode >= kWarheadCodes) return "a warhead code lies outside 0..7";
        if (group.iff >= kSideCount) return "a side lies outside 0..5";
        if (group.skill >= kSkillLevels) return "a skill level lies outside 0..5";
        if (group.colourScheme >= kColourSchemes) return "a colour scheme lies outside 0..2";
        if (group.formation >= kFormations) return "a formation lies outside 0..12";
        if (group.difficultyFilter < 0 || group.difficultyFilter >= kFilterCount) {
            return "a difficulty filter lies outside 0..5";
        }
        // A group whose player place is 0 passes; a place of 4 in a group of 3 is refused.
        if (group.playerPlace > group.craftCount) return "the player's place lies past the group's craft count";
        for (const FlightGroupOrder& order : group.orders) {
            if (order.code >= kOrderCodeCount) return "an order code lies outside 0..32";
            if (order.throttle >= kThrottleCodeCount) return "a throttle code lies outside 0..11";
            if (order.code == kEscortOrder && order.amountA >= kEscortPositions) {
                return "an escort position lies outside 0..26";
            }
        }
        for (uint8_t* other :
             {&group.arrivalMothership, &group.departureMothership, &group.otherMothership, &group.captureMothership}) {
            if (*other >= count) *other = NoFlightGroup;
        }
    }
    return nullptr;
}

const char* LastMissionError() { return missionError; }

// ------------------------------------------------------------------ operations

uint8_t LoadMissionFile(const char* name) {
    missionError = "";
    TrainingFlight = TrainingCraft;
    PlayerRefs.slotIndex = 0xFF;
    PlayerIff = 1;
    ClearObjectTables();
    Mission = MissionTablesRecord{};
    PlayerRefs.flightGroup = NoFlightGroup;

    if (!IsMissionFileName(name))
        return Refuse("the mission name is not mission\\ + 1..8 letters, digits, _ or - + .QEN");
    if (TrainingFlight != 0 && !IsCraftCode(TrainingCraft)) return Refuse("the training craft code names no craft");
    FlightFile file;
    if (OpenFileWithRetry(file, name, "rb", 1) == 0) return Refuse("the mission file cannot be opened");
    MissionFileImage image;
    const char* why = ReadMissionImage(file, image);
    if (why == nullptr) why = CheckMissionTables(image.tables);
    if (why != nullptr) {
        CloseFileChecked(file);
        return Refuse(why);
    }
    Mission = image.tables;

    // Advances RandomState once before RandomBelow picks the special craft below, so those picks
    // follow from the state after this draw.
    GetRandom();  // drawn and discarded
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        FlightGroup& group = Mission.groups[g];
        const uint8_t type = FlightGroupObjectType(g);
        if (type != 0) SetNeeded(type);
        if (type == 100) {
            for (uint16_t more = 101; more <= 105; ++more) SetNeeded(more);
        }
        // Only the first group with a nonzero player place carries the player; later ones are
        // ignored.
        if (group.playerPlace != 0 && PlayerRefs.flightGroup == NoFlightGroup) {
            PlayerRefs.flightGroup = static_cast<uint8_t>(g);
            PlayerRefs.craftType = GetCraftTypeIndex(type);
        }
        FlightGroupStatus[g].currentWaypoint = WaypointIdBit;
        if (group.randomSpecial != 0) {
            group.specialCraft = static_cast<int8_t>(RandomBelow(static_cast<uint16_t>(group.craftCount)));
        }
    }
    // A close error refuses the load, even though the tables were already copied into Mission;
    // Refuse empties them again.
    if (CloseFileChecked(file) != 0) return Refuse("closing the mission file reported an error");

    // The backdrop is built from the header's seed with the main random state saved and restored,
    // so the same seed always gives the same backdrop and the main sequence is left where it was.
    const uint16_t savedRandom = RandomState;
    RandomState = static_cast<uint16_t>(static_cast<int16_t>(Mission.header.backdropSeed));
    BuildBackdropTable();
    RandomState = savedRandom;
    PlaceBackdropObjects();

    MissionClock = MissionClockRecord{};
    if (TrainingFlight == 0) {
        // No minutes means 20 (0:30 gives 20:30).
        const uint8_t minutes = Mission.header.timeMinutes;
        MissionCountdown = {static_cast<uint8_t>(minutes == 0 ? 20 : minutes), Mission.header.timeSeconds};
    } else if (FlightGroup* first = GetFlightGroup(0); first != nullptr) {
        first->craftCode = static_cast<int8_t>(TrainingCraft);
        SetNeeded(FlightGroupObjectType(0));
        // Example: training level 3 gives 7 minutes 59 seconds.
        MissionCountdown = {Wrap8(10 - TrainingLevel), 59};
    }
    // Run last because the training branch above can change group 0's craft code, which these
    // checks depend on.
    if (const char* missing = PlayerCraftMissing(); missing != nullptr) return Refuse(missing);
    return 1;
}

// Groups are spawned in index order, the order PlayerCraftMissing assumes when it counts the slots
// filled before the player's group.
void ResetMissionState() {
    NextObjectSerial = 0;
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        const FlightGroup& group = Mission.groups[g];
        FlightGroupStatusRecord& s = FlightGroupStatus[g];
        FlightGroupFlags[g] = {};
        s.arrived = 0;
        s.delayPending = 0;
        s.wavesLeft = 0;
        const bool present = GroupPresentAtDifficulty(g);
        const uint8_t type = FlightGroupObjectType(g);
        // The first counter starts at the craft the group will bring in over all its waves, or 0
        // when it is absent at this difficulty.
        s.countersA[0] = present ? CraftTotal(group, type) : 0;
        // Example: craft count 4 with special craft 2 counts as special; a random special always
        // does.
        const bool special = group.randomSpecial != 0 || group.specialCraft < group.craftCount;
        s.countersB[0] = present && special ? Wrap8(group.furtherWaves + 1) : 0;
        std::fill(s.countersA + 1, s.countersA + EventCounterCount, 0);
        std::fill(s.countersB + 1, s.countersB + EventCounterCount, 0);
        std::fill(std::begin(s.goalStates), std::end(s.goalStates), 4);
        if (ArrivesAtReset(g)) {
            // SpawnFlightGroup takes its group from the arrival context, so this must be set
            // first.
            ArrivalContext.currentGroup = g;
            SpawnFlightGroup(NoWaveNumber);
        }
    }

    NextDustSlot = FirstDustSlot;
    HyperspacePhase = 0;
    HyperspaceAbortAllowed = 1;
    CombatStarted = 0;

    // The voice bank and cockpit are loaded only when no cockpit is loaded yet, with the text
    // position set before each, two lines and then one line above the screen's middle.
    if (PlayerCockpitLoaded == 0) {
        const int32_t middle = FlightScreen.height / 2;
        SetTextPos(0, static_cast<int16_t>(middle - 2 * FlightText.lineHeight));
        LoadMissionVoiceBank();
        SetTextPos(0, static_cast<int16_t>(middle - FlightText.lineHeight));
        LoadPlayerCockpit();
    }

    FrameSkipFactor = 1;
    ButtonTwoLatch = 0;
    ClearMessageQueue();
    EmptyMessageLog();
    CurrentTarget = NoObject;
    PreviousTarget = NoObject;
    IgnoreTarget = NoObject;
    StoredTargets.fill(NoObject);
    ReinforcementsRequested = 0;
    PlayerEjected = 0;
    TargetBlinkWord = 0;
    for (uint16_t i = 0; i < CraftSystemCount; ++i) SystemRepairTable[i] = {static_cast<uint8_t>(i), 100, 0};
    GeneralTimers.fill(0);

    FlightView = FlightViewState{};
    // The view follows the player's slot, which is 0xFF when no player craft was placed.
    FlightView.viewObjectId = PlayerRefs.slotIndex;
    FlightView.chaseDistance = 0x400;
    ResetCockpitView();

    FrameRate = 15;
    FrameTimingValid = 1;
    XTimerTakeTicks();
    PendingTicks = 0;

    for (auto& counters : CraftKillCounters) counters.fill(0);
    PlayerFriendlyKills = 0;
    ResetPlayerWeaponState();
    CapturesByCraftType.fill(0);
    MessageFired.fill(0);
    MessageCountdown.fill(0);
    MissionState = 3;
    MissionOver = 0;
    GoalLevelStates.fill(0);
    ClearGoalDisplays();
    // Each reset starts with these two option bits set.
    OptionsUsedFlag = static_cast<uint8_t>(UnlimitedWarheadsOption | InvulnerabilityOption);
}

// The full reset runs first, so groups it brings in are then freed here with everything else but
// the player's slot.
void ClearObjectsExceptPlayer() {
    ResetMissionState();
    for (uint16_t n = 0; n < ObjectSlotCount; ++n) {
        if (n == PlayerRefs.slotIndex) continue;
        ObjectTable[n].objectType = 0;
        ObjectTable[n].age = 0;
        ObjectTable[n].lifetime = 0;
    }
    for (StaticObject& object : StaticObjects) object.objectType = 0;
    if (ObjectSlot* player = PlayerSlot(); player != nullptr) {
        player->roll = 0;
        player->pitch = 0x4000;
        player->heading = 0;
    }
    if (CraftState* craft = PlayerCraftState(); craft != nullptr) craft->pitchCommand = 0x4000;
    // Loops bounded by FlightGroupCount now see no groups, while the loaded tables stay in
    // Mission.
    Mission.header.groupCount = 0;
}

// Puts back the same values the definitions above give at program start.
void ResetMissionTables() {
    Mission = MissionTablesRecord{};
    std::strcpy(MissionFileName, "mission\\DEMO.QEN");
    TrainingFlight = 0;
    TrainingCraft = 0;
    TrainingLevel = 0;
    PlayerIff = 1;
    OptionsUsedFlag = 0;
    FlightGroupFlags = {};
    missionError = "";
}
