// Mission files and mission set-up.
//
// A mission file (".QEN", little-endian) holds, in order:
//   an optional layout marker (a negative 16-bit word: the newer layout),
//   the MissionHeader (456 bytes),
//   N FlightGroup records (292 bytes, N = the header's group count <= 48),
//   M MissionMessage records (90 bytes, M <= 16),
//   G MissionGoalRecord records (28 bytes, G <= 4),
//   the briefing block (810 bytes = 405 signed words),
//   32 briefing tags, 32 briefing strings and 20 answer texts: in the newer
//   layout each a 16-bit length and that many bytes; in the older layout the
//   tags are fixed 40-byte fields, the strings fixed 160-byte fields and the
//   answer texts are absent.
// The flight reads everything up to the goal records; the front end's
// briefing reads the rest (ReadMissionBriefing). Both go through the one
// reader below, which refuses a first word of 0 (the flight would take it
// for a marker, the briefing for a group count of 0).
//
// The loaded tables stay as read for the whole flight. Reach groups,
// messages and goal records through the checked accessors: a group number
// or index read from a record never indexes a table directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint16_t MaxFlightGroups = 48;
constexpr uint16_t MaxMissionMessages = 16;
constexpr uint16_t MaxMissionGoals = 4;
constexpr uint16_t CraftCodeCount = 88;  // craft codes 0..87
constexpr uint8_t NoFlightGroup = 0xFF;

constexpr size_t MissionHeaderSize = 456;
constexpr size_t FlightGroupSize = 292;
constexpr size_t MissionMessageSize = 90;
constexpr size_t MissionGoalRecordSize = 28;
constexpr size_t BriefingWordCount = 405;
constexpr size_t BriefingBlockSize = 2 * BriefingWordCount;
// The most the flight reads: marker, header and full tables.
constexpr size_t MissionTablesMaxSize = 2 + MissionHeaderSize + MaxFlightGroups * FlightGroupSize +
                                        MaxMissionMessages * MissionMessageSize +
                                        MaxMissionGoals * MissionGoalRecordSize;

constexpr uint16_t BriefingTagCount = 32;
constexpr uint16_t BriefingStringCount = 32;
constexpr uint16_t BriefingAnswerCount = 20;
// Fixed field sizes of the older layout, which are also the briefing's
// buffers (with their terminator); answer texts keep at most 1023 bytes.
constexpr size_t BriefingTagSize = 40;
constexpr size_t BriefingStringSize = 160;
constexpr size_t BriefingAnswerSize = 1024;

constexpr uint16_t WaypointStart = 0;  // the arrival point
constexpr uint16_t WaypointRoute = 4;  // the first route point; 4..11 the route

// ------------------------------------------------------------------ records

// Condition code, selection kind and value, amount (evaluated by the goals).
struct Trigger {
    uint8_t condition = 0;
    uint8_t kind = 0;
    uint8_t value = 0;
    uint8_t amount = 0;
    bool operator==(const Trigger&) const = default;
};

struct MissionHeader {
    int16_t groupCount = 0;
    int16_t messageCount = 0;
    int16_t goalCount = 0;
    uint8_t timeMinutes = 0;  // 0 means 20 minutes
    uint8_t timeSeconds = 0;
    uint8_t flags = 0;  // bit 0: the player is always rescued; scoring compares the byte with 2 and 3
    int8_t backdropSeed = 0;
    uint8_t unused10[12] = {};
    char goalText[3][128] = {};  // primary, secondary, bonus; may fill the field without a terminator
    uint8_t unused406[2] = {};
    char sideNames[4][12] = {};  // sides 2..5; a first character '1' marks a side hostile to the player
    bool operator==(const MissionHeader&) const = default;
};

// One of a group's three orders. The target selections are (kind, value)
// pairs: kinds 1 and 2 with values 1 and 2 form the secondary selection,
// kinds 3 and 4 with values 3 and 4 the primary one; a join of 1 means
// either pair suffices, any other value that both are needed.
struct FlightGroupOrder {
    uint8_t code = 0;      // 0..32
    uint8_t throttle = 0;  // 0..11
    uint8_t amountA = 0;   // loops, docking count, hold time (5 s), escort position 0..26, deliveries
    uint8_t amountB = 0;   // docking count, or a flight-group number plus 1
    uint8_t unused4[2] = {};
    uint8_t kind1 = 0;
    uint8_t kind2 = 0;
    uint8_t value1 = 0;
    uint8_t value2 = 0;
    uint8_t secondaryJoin = 0;
    uint8_t unused11 = 0;
    uint8_t kind3 = 0;
    uint8_t value3 = 0;
    uint8_t kind4 = 0;
    uint8_t value4 = 0;
    uint8_t primaryJoin = 0;
    uint8_t unused17 = 0;
    bool operator==(const FlightGroupOrder&) const = default;
};

// A group goal: a condition code (0 or 10: no goal of that level) and an
// amount code 0..4 (all, half, at least one, all but one, the special craft).
struct FlightGroupGoal {
    uint8_t condition = 0;
    uint8_t amount = 0;
    bool operator==(const FlightGroupGoal&) const = default;
};

// One group of craft or static objects that arrive together. The comments
// give the stored offsets.
struct FlightGroup {
    char name[12] = {};          // 0
    uint8_t unused12[12] = {};   // 12
    char cargo[12] = {};         // 24
    char specialCargo[12] = {};  // 36
    int8_t specialCraft = 0;     // 48: the special craft's number in the group
    uint8_t randomSpecial = 0;   // 49: nonzero: specialCraft is drawn at load
    int8_t craftCode = 0;        // 50: 0 = no group; the object type through the craft code table
    int8_t craftCount = 0;       // 51: per wave; for slot class 8 the side of a square grid
    int8_t statusCode = 0;       // 52: craft status code; colour variant 0..7 of object type 87
    int8_t warheadCode = 0;      // 53: 0..7
    uint8_t beamCode = 0;        // 54
    uint8_t iff = 0;             // 55: side 0..5
    uint8_t skill = 0;           // 56: AI skill level 0..5
    uint8_t colourScheme = 0;    // 57: 0..2
    uint8_t takesOrders = 0;     // 58: the player may give this group orders
    uint8_t unused59 = 0;
    uint8_t formation = 0;         // 60: 0..12
    uint8_t formationSpacing = 0;  // 61
    uint8_t goalGroupByte = 0;     // 62: read by trigger selections of kind 8
    uint8_t unused63 = 0;
    uint8_t furtherWaves = 0;  // 64
    uint8_t unused65 = 0;
    uint8_t playerPlace = 0;       // 66: n: the player flies craft n - 1; 0: not in this group
    uint8_t staticLayout[3] = {};  // 67: orientation bytes of static objects
    uint8_t persistentLosses = 0;  // 70: losses of earlier flights stay
    uint8_t lossCounterIndex = 0;  // 71: into PersistentLossCounters
    uint8_t unused72 = 0;
    int8_t difficultyFilter = 0;  // 73: 0 all, 1 easy, 2 medium, 3 hard, 4 medium and hard, 5 easy and medium
    Trigger arrival[2];           // 74
    uint8_t arrivalJoin = 0;      // 82: 1 = either trigger, else both
    uint8_t unused83 = 0;
    int8_t arrivalDelayMinutes = 0;  // 84
    int8_t arrivalDelaySeconds = 0;  // 85
    Trigger departure;               // 86
    uint8_t departureMinutes = 0;    // 90
    uint8_t departureSeconds = 0;    // 91
    uint8_t abortCondition = 0;      // 92
    uint8_t unused93[3] = {};
    uint8_t arrivalMothership = 0;      // 96: group whose leader launches this one
    uint8_t arrivesByMothership = 0;    // 97
    uint8_t departureMothership = 0;    // 98
    uint8_t departsToMothership = 0;    // 99
    uint8_t otherMothership = 0;        // 100: a further home group
    uint8_t otherMothershipFlag = 0;    // 101
    uint8_t captureMothership = 0;      // 102: home of a captured craft
    uint8_t captureMothershipFlag = 0;  // 103
    FlightGroupOrder orders[3];         // 104
    FlightGroupGoal primaryGoal;        // 158
    FlightGroupGoal secondaryGoal;      // 160
    uint8_t unused162[2] = {};
    FlightGroupGoal bonusGoal;     // 164
    int8_t bonusFlag = 0;          // 166: negative: a pending bonus goal does not hold up the level
    int8_t bonusValue = 0;         // 167: worth 50 points each when the bonus goal is met
    int16_t waypointX[15] = {};    // 168: units of 256
    int16_t waypointY[15] = {};    // 198: units of 256, the opposite sign to the world y axis
    int16_t waypointZ[15] = {};    // 228: units of 256
    int16_t waypointSet[15] = {};  // 258: nonzero = the waypoint is set
    uint8_t unused288[4] = {};
    bool operator==(const FlightGroup&) const = default;
};

// An in-flight message and its triggers.
struct MissionMessage {
    char text[64] = {};  // may fill the field without a terminator
    Trigger triggers[2];
    uint8_t unused72[16] = {};
    uint8_t delay = 0;  // steps of 5 seconds after the triggers are met
    int8_t join = 0;    // 1 = either trigger, else both
    bool operator==(const MissionMessage&) const = default;
};

// Records 0, 1 and 2 hold the mission's primary, secondary and bonus goals.
struct MissionGoalRecord {
    Trigger triggers[2];
    uint8_t unused8[17] = {};
    uint8_t join = 0;  // 1 = either trigger, else both
    uint8_t unused26[2] = {};
    bool operator==(const MissionGoalRecord&) const = default;
};

// The part of the file after the goal records, which only the front end's
// briefing reads. Block words: 0 length, 1 clock, 2 next event, 3 and 4
// spare, 5.. the events.
struct MissionBriefing {
    std::array<int16_t, BriefingWordCount> block{};
    std::array<std::string, BriefingTagCount> tags;
    std::array<std::string, BriefingStringCount> strings;
    std::array<std::string, BriefingAnswerCount> answers;
    bool operator==(const MissionBriefing&) const = default;
};

// The empty briefing: length 200, words 3 and 4 are 2 and 0, one event
// (time 9999, code 34).
MissionBriefing EmptyBriefing();

// Stored forms, for the reader below, the data tools and the film snapshot
// (which keeps the header's first 206 bytes). Writers answer false, writing
// nothing, when `size` is below the record's size; readers refuse a short
// buffer.
bool WriteRecord(const MissionHeader& header, uint8_t* out, size_t size);
bool WriteRecord(const FlightGroup& group, uint8_t* out, size_t size);
bool WriteRecord(const MissionMessage& message, uint8_t* out, size_t size);
bool WriteRecord(const MissionGoalRecord& goal, uint8_t* out, size_t size);
bool ReadRecord(const uint8_t* in, size_t size, MissionHeader& header);
bool ReadRecord(const uint8_t* in, size_t size, FlightGroup& group);
bool ReadRecord(const uint8_t* in, size_t size, MissionMessage& message);
bool ReadRecord(const uint8_t* in, size_t size, MissionGoalRecord& goal);

// ------------------------------------------------------------------ the tables

struct MissionTablesRecord {
    MissionHeader header;
    std::array<FlightGroup, MaxFlightGroups> groups{};
    std::array<MissionMessage, MaxMissionMessages> messages{};
    std::array<MissionGoalRecord, MaxMissionGoals> goals{};
    // The counts as loaded; the accessors use them, so that a group stays
    // reachable while the header's count is 0 (before the hyperspace
    // arrival, during the hyperspace sequence).
    uint16_t loadedGroups = 0;
    uint16_t loadedMessages = 0;
    uint16_t loadedGoals = 0;
    bool operator==(const MissionTablesRecord&) const = default;
};
extern MissionTablesRecord Mission;

// The groups that loops over the mission walk: the header's count (0 after
// ClearObjectsExceptPlayer), within 0..48.
uint16_t FlightGroupCount();
// Group g, message n, goal record n as loaded; nullptr past the loaded count.
FlightGroup* GetFlightGroup(uint16_t g);
MissionMessage* GetMissionMessage(uint16_t n);
MissionGoalRecord* GetMissionGoal(uint16_t n);

// The object type of a craft code (0 for codes outside 0..87).
uint8_t CraftCodeObjectType(int16_t code);
// The object type of group g's craft code; 0 for no group.
uint8_t FlightGroupObjectType(uint16_t g);
// Whether group g takes part at the current Difficulty (its filter shares a
// bit with the difficulty's); false for no group.
bool GroupPresentAtDifficulty(uint16_t g);

// Waypoint n (0..14) of flight group `group` as the mission file stores it:
// units of 256 world units, the y axis with the opposite sign to the world's.
// false when the group or the waypoint does not exist.
bool GetFlightGroupWaypoint(uint16_t group, uint16_t n, int16_t& x, int16_t& y, int16_t& z);

// Copies a fixed text field of a record into `out` (outSize bytes): at most
// outSize - 1 characters, up to the field's first NUL, the rest NUL-padded.
void CopyMissionText(char* out, size_t outSize, const char* field, size_t fieldSize);

// ------------------------------------------------------------------ reading

// A mission file image as the shared reader sees it.
struct MissionFileImage {
    bool newerLayout = false;
    size_t tablesEnd = 0;  // offset of the briefing block
    MissionTablesRecord tables;
};

// Reads the marker, header and tables from the first `size` bytes of a
// mission file. Refuses (nullptr reason on success, else why) a first word
// of 0, counts that are negative or above the tables, and a file that ends
// early.
const char* ReadMissionTables(const uint8_t* bytes, size_t size, MissionFileImage& image);
// Reads the briefing section from image.tablesEnd on, by the image's
// layout. Longer texts keep what fits their buffer (the rest is skipped).
const char* ReadMissionBriefing(const uint8_t* bytes, size_t size, const MissionFileImage& image,
                                MissionBriefing& briefing);
// The checks of a mission the flight can fly: every value that indexes a
// table lies inside it (craft codes to a craft, static or backdrop type;
// warhead, IFF, skill, colours, formation, difficulty filter, order and
// throttle codes, escort positions), and the player's place lies within its
// group's craft count. Group numbers at or above the group count are set to
// NoFlightGroup.
const char* CheckMissionTables(MissionTablesRecord& tables);

// ------------------------------------------------------------------ mission globals

constexpr size_t MissionFileNameSize = 24;
// "mission\" + a base name of 1..8 characters of A-Z a-z 0-9 _ - + ".QEN";
// the front end sets it before a flight.
extern char MissionFileName[MissionFileNameSize];

extern uint8_t TrainingFlight;  // nonzero (the training craft's code) while the training course is flown
extern uint8_t TrainingCraft;   // the craft code of the training course's craft, set by the front end
extern uint8_t TrainingLevel;   // set by the front end
extern uint8_t PlayerIff;       // the player's side: 1
// Invulnerability or unlimited warheads was on at the mission's start, or
// when the options were applied since (the options page adds them).
extern uint8_t OptionsUsedFlag;
// Three further per-group flag bytes, cleared by the reset.
extern std::array<std::array<uint8_t, 3>, MaxFlightGroups> FlightGroupFlags;

// Why the last LoadMissionFile answered 0 ("" after a load that succeeded).
const char* LastMissionError();

// ------------------------------------------------------------------ operations

// Clears the object tables and the mission tables, then reads the mission
// file `name` through the flight's file layer, marks the object types the
// mission needs, chooses the player's group, draws the random special craft,
// places the backdrop and sets the time limit. 1 when loaded; 0 when the
// name is refused, the file cannot be opened, is malformed or cannot be
// flown (no player craft would exist after the reset), or closing it
// reports an error. Nothing of an earlier mission survives either way.
uint8_t LoadMissionFile(const char* name);
// Prepares every per-mission counter for a fresh start and brings in the
// groups present from the first moment.
void ResetMissionState();
// The reset, then only the player's craft stays; the header's group count
// becomes 0 (before the hyperspace arrival).
void ClearObjectsExceptPlayer();

// Empty tables and globals as at program start (test fixtures).
void ResetMissionTables();
