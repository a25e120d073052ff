// Mission files: the stored layout, both file layouts, the reader's
// refusals, the load (tables, needed types, the player's group, random
// draws, time limit), the per-mission reset and the clear before the
// hyperspace arrival; the demo missions against a golden dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "game/flight/cockpit.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/flightinput.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/render/frame.h"
#include "game/sim/damage.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "game/sim/weapons.h"
#include "tests/sim/missiontest.h"
#include "tools/lib/demo_missions.h"

namespace {

using tools::QenLayout;
using tools::QenMission;
using tools::QenTrigger;

// Returns the register after n draws from state and puts the global back, so callers can learn a
// draw count without moving the sequence. DrawsFrom(0x1234, 3) is compared with the register after
// a load to prove three draws.
uint16_t DrawsFrom(uint16_t state, int n) {
    const uint16_t saved = RandomState;
    RandomState = state;
    for (int i = 0; i < n; ++i) GetRandom();
    const uint16_t after = RandomState;
    RandomState = saved;
    return after;
}

// ------------------------------------------------------------------ stored layout

TEST(MissionRecords, FieldsLieAtTheirStoredOffsets) {
    // Gives each field a distinct value so its offset can be found in the table below. Signed
    // fields land as two's-complement bytes: -2 at 48 is 0xFE, -71 at 166 is 185 and the header's
    // -8 at 9 is 0xF8.
    FlightGroup g;
    tools::QenSetText(g.name, "N");
    tools::QenSetText(g.cargo, "C");
    tools::QenSetText(g.specialCargo, "S");
    g.specialCraft = -2;
    g.randomSpecial = 3;
    g.craftCode = 4;
    g.craftCount = 5;
    g.statusCode = 6;
    g.warheadCode = 7;
    g.beamCode = 8;
    g.iff = 9;
    g.skill = 10;
    g.colourScheme = 11;
    g.takesOrders = 12;
    g.formation = 13;
    g.formationSpacing = 14;
    g.goalGroupByte = 15;
    g.furtherWaves = 16;
    g.playerPlace = 17;
    g.staticLayout[2] = 18;
    g.persistentLosses = 19;
    g.lossCounterIndex = 20;
    g.difficultyFilter = 21;
    // A trigger takes four bytes: arrival[0] covers 74..77, arrival[1] covers 78..81 and the
    // departure 86..89. Only the first and last byte of each are checked.
    g.arrival[0] = QenTrigger(22, 23, 24, 25);
    g.arrival[1] = QenTrigger(26, 27, 28, 29);
    g.arrivalJoin = 30;
    g.arrivalDelayMinutes = 31;
    g.arrivalDelaySeconds = 32;
    g.departure = QenTrigger(33, 34, 35, 36);
    g.departureMinutes = 37;
    g.departureSeconds = 38;
    g.abortCondition = 39;
    g.arrivalMothership = 40;
    g.arrivesByMothership = 41;
    g.departureMothership = 42;
    g.departsToMothership = 43;
    g.otherMothership = 44;
    g.otherMothershipFlag = 45;
    g.captureMothership = 46;
    g.captureMothershipFlag = 47;
    // Order 1's code is at 122. Orders are 18 bytes apart, so order 0 starts at 104 and order 2's
    // primary join is at 156 as order 1's is at 138.
    FlightGroupOrder& o = g.orders[1];
    o.code = 50;
    o.throttle = 51;
    o.amountA = 52;
    o.amountB = 53;
    o.kind1 = 54;
    o.kind2 = 55;
    o.value1 = 56;
    o.value2 = 57;
    o.secondaryJoin = 58;
    o.kind3 = 59;
    o.value3 = 60;
    o.kind4 = 61;
    o.value4 = 62;
    o.primaryJoin = 63;
    g.orders[2].primaryJoin = 64;
    g.primaryGoal = {65, 66};
    g.secondaryGoal = {67, 68};
    g.bonusGoal = {69, 70};
    g.bonusFlag = -71;
    g.bonusValue = 72;
    // Waypoint words are little-endian and 15 per axis: X starts at 168, so X[14] is at 196. Y
    // starts at 198, with Y[14] at 226. Z starts at 228. The set words start at 258, so set[14] is
    // at 286.
    g.waypointX[0] = 0x1234;
    g.waypointX[14] = -2;
    g.waypointY[14] = 0x0304;
    g.waypointZ[0] = 0x0506;
    g.waypointSet[14] = 0x0708;

    // The buffer is exactly FlightGroupSize. Reading it back must give an equal record, and one
    // byte short is refused in both directions.
    uint8_t bytes[FlightGroupSize] = {};
    ASSERT_TRUE(WriteRecord(g, bytes, sizeof bytes));
    // The offsets as the file format gives them (the front end reads 196,
    // 226 and 286 as waypoint 14).
    const std::pair<size_t, uint8_t> at[] = {
        {0, 'N'},    {24, 'C'},   {36, 'S'},   {48, 0xFE},  {49, 3},     {50, 4},     {51, 5},     {52, 6},
        {53, 7},     {54, 8},     {55, 9},     {56, 10},    {57, 11},    {58, 12},    {60, 13},    {61, 14},
        {62, 15},    {64, 16},    {66, 17},    {69, 18},    {70, 19},    {71, 20},    {73, 21},    {74, 22},
        {77, 25},    {78, 26},    {81, 29},    {82, 30},    {84, 31},    {85, 32},    {86, 33},    {89, 36},
        {90, 37},    {91, 38},    {92, 39},    {96, 40},    {97, 41},    {98, 42},    {99, 43},    {100, 44},
        {101, 45},   {102, 46},   {103, 47},   {122, 50},   {123, 51},   {124, 52},   {125, 53},   {128, 54},
        {129, 55},   {130, 56},   {131, 57},   {132, 58},   {134, 59},   {135, 60},   {136, 61},   {137, 62},
        {138, 63},   {156, 64},   {158, 65},   {159, 66},   {160, 67},   {161, 68},   {164, 69},   {165, 70},
        {166, 185},  {167, 72},   {168, 0x34}, {169, 0x12}, {196, 0xFE}, {197, 0xFF}, {226, 0x04}, {227, 0x03},
        {228, 0x06}, {286, 0x08}, {287, 0x07},
    };
    for (const auto& [offset, value] : at) EXPECT_EQ(bytes[offset], value) << "group offset " << offset;
    FlightGroup back;
    ASSERT_TRUE(ReadRecord(bytes, sizeof bytes, back));
    EXPECT_EQ(back, g);
    EXPECT_FALSE(ReadRecord(bytes, sizeof bytes - 1, back));
    EXPECT_FALSE(WriteRecord(g, bytes, sizeof bytes - 1));

    MissionHeader h;
    // Counts are little-endian words: 0x0102 is stored as 2, then 1.
    h.groupCount = 0x0102;
    h.messageCount = 3;
    h.goalCount = 4;
    h.timeMinutes = 5;
    h.timeSeconds = 6;
    h.flags = 7;
    h.backdropSeed = -8;
    // The goal texts are 128 bytes apart (22, 150, 278). The side names are 12 bytes apart,
    // starting at 408.
    tools::QenSetText(h.goalText[0], "P");
    tools::QenSetText(h.goalText[1], "S");
    tools::QenSetText(h.goalText[2], "B");
    for (int s = 0; s < 4; ++s) h.sideNames[s][0] = static_cast<char>('2' + s);
    uint8_t header[MissionHeaderSize] = {};
    ASSERT_TRUE(WriteRecord(h, header, sizeof header));
    const std::pair<size_t, uint8_t> headerAt[] = {{0, 2},     {1, 1},     {2, 3},     {4, 4},     {6, 5},
                                                   {7, 6},     {8, 7},     {9, 0xF8},  {22, 'P'},  {150, 'S'},
                                                   {278, 'B'}, {408, '2'}, {420, '3'}, {432, '4'}, {444, '5'}};
    for (const auto& [offset, value] : headerAt) EXPECT_EQ(header[offset], value) << "header offset " << offset;

    MissionMessage m;
    // Message text fills bytes 0..63, and the triggers sit at 64 and 68. The delay is at 88, and
    // the join at 89 stores -1 as 0xFF.
    m.text[63] = 'T';
    m.triggers[0] = QenTrigger(1, 2, 3, 4);
    m.triggers[1] = QenTrigger(5, 6, 7, 8);
    m.delay = 9;
    m.join = -1;
    uint8_t message[MissionMessageSize] = {};
    ASSERT_TRUE(WriteRecord(m, message, sizeof message));
    EXPECT_EQ(message[63], 'T');
    EXPECT_EQ(message[64], 1);
    EXPECT_EQ(message[68], 5);
    EXPECT_EQ(message[71], 8);
    EXPECT_EQ(message[88], 9);
    EXPECT_EQ(message[89], 0xFF);

    // Goal record triggers sit at 0 and 4, and the join at 25.
    MissionGoalRecord r;
    r.triggers[0] = QenTrigger(1, 2, 3, 4);
    r.triggers[1] = QenTrigger(5, 6, 7, 8);
    r.join = 9;
    uint8_t goal[MissionGoalRecordSize] = {};
    ASSERT_TRUE(WriteRecord(r, goal, sizeof goal));
    EXPECT_EQ(goal[0], 1);
    EXPECT_EQ(goal[4], 5);
    EXPECT_EQ(goal[7], 8);
    EXPECT_EQ(goal[25], 9);
}

// ------------------------------------------------------------------ layouts

TEST(MissionFile, TheFirstWordTellsTheLayout) {
    // Three groups, as the older layout's first byte shows.
    const QenMission m = FlyableMission(2);
    std::vector<uint8_t> newer;
    std::vector<uint8_t> older;
    std::string error;
    ASSERT_TRUE(tools::QenEncode(m, QenLayout::Newer, newer, error));
    ASSERT_TRUE(tools::QenEncode(m, QenLayout::Older, older, error));
    // The newer layout starts with a 0xFFFF marker before the header. The older one starts
    // directly with the header, whose first word is the group count. Both read to equal tables,
    // and the newer table end is 2 bytes further on.
    EXPECT_EQ(newer[0], 0xFF);  // the marker
    EXPECT_EQ(newer[1], 0xFF);
    EXPECT_EQ(older[0], 3);  // the group count
    MissionFileImage a;
    MissionFileImage b;
    ASSERT_EQ(ReadMissionTables(newer.data(), newer.size(), a), nullptr);
    ASSERT_EQ(ReadMissionTables(older.data(), older.size(), b), nullptr);
    EXPECT_TRUE(a.newerLayout);
    EXPECT_FALSE(b.newerLayout);
    EXPECT_EQ(a.tables, b.tables);
    EXPECT_EQ(a.tablesEnd, 2 + MissionHeaderSize + 3 * FlightGroupSize);
    EXPECT_EQ(b.tablesEnd, MissionHeaderSize + 3 * FlightGroupSize);
    // Any negative word is a marker.
    std::vector<uint8_t> marked = newer;
    // The little-endian word 0x8000 is negative as a signed 16-bit value, so it is read as a
    // marker like 0xFFFF.
    marked[0] = 0x00;
    marked[1] = 0x80;
    ASSERT_EQ(ReadMissionTables(marked.data(), marked.size(), a), nullptr);
    EXPECT_EQ(a.tables, b.tables);
    // A first word of 0 would be a marker to the flight and a count to the
    // briefing: refused.
    std::vector<uint8_t> zero = newer;
    zero[0] = 0;
    zero[1] = 0;
    EXPECT_NE(ReadMissionTables(zero.data(), zero.size(), a), nullptr);
}

TEST(MissionFile, BriefingSectionOfBothLayouts) {
    // Fills texts to their longest accepted lengths: tags of 39, strings of 159, answers of 1023.
    // The older layout cannot carry answers, so it is written from a copy taken before the answer
    // is set.
    QenMission m = FlyableMission();
    m.briefing.block[0] = 300;
    m.briefing.tags[0] = "TAG";
    m.briefing.tags[31] = std::string(39, 't');
    m.briefing.strings[2] = "A string";
    m.briefing.strings[31] = std::string(159, 's');
    const MissionBriefing olderBriefing = m.briefing;
    m.briefing.answers[19] = std::string(1023, 'a');
    for (QenLayout layout : {QenLayout::Newer, QenLayout::Older}) {
        const QenMission& source = m;
        QenMission written = source;
        if (layout == QenLayout::Older) written.briefing = olderBriefing;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::QenEncode(written, layout, bytes, error)) << error;
        MissionFileImage image;
        ASSERT_EQ(ReadMissionTables(bytes.data(), bytes.size(), image), nullptr);
        MissionBriefing read;
        ASSERT_EQ(ReadMissionBriefing(bytes.data(), bytes.size(), image, read), nullptr);
        EXPECT_EQ(read, written.briefing);
        // Cut anywhere in the section: refused, nothing kept.
        for (size_t cut = image.tablesEnd; cut < bytes.size(); cut += 97) {
            EXPECT_NE(ReadMissionBriefing(bytes.data(), cut, image, read), nullptr) << cut;
            EXPECT_EQ(read, MissionBriefing{});
        }
    }
    // Texts longer than the buffers keep what fits; bytes after a NUL are
    // dropped.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::QenEncode(FlyableMission(), QenLayout::Newer, bytes, error));
    MissionFileImage image;
    ASSERT_EQ(ReadMissionTables(bytes.data(), bytes.size(), image), nullptr);
    // Builds a section by hand after the fixed block. First comes a tag with length word 50 and 50
    // 'x', which is kept as 39 characters. Then a 5-byte tag "ab\0cd" is read as "ab". The
    // trailing zero words read as empty entries.
    std::vector<uint8_t> edited(bytes.begin(), bytes.begin() + static_cast<long>(image.tablesEnd + BriefingBlockSize));
    edited.push_back(50);
    edited.push_back(0);
    edited.insert(edited.end(), 50, 'x');
    const uint8_t nul[] = {5, 0, 'a', 'b', 0, 'c', 'd'};
    edited.insert(edited.end(), nul, nul + sizeof nul);
    edited.insert(edited.end(), 2 * 82, 0);
    MissionBriefing read;
    ASSERT_EQ(ReadMissionBriefing(edited.data(), edited.size(), image, read), nullptr);
    EXPECT_EQ(read.tags[0], std::string(39, 'x'));
    EXPECT_EQ(read.tags[1], "ab");
    EXPECT_EQ(EmptyBriefing().block[5], 9999);
    EXPECT_EQ(EmptyBriefing().block[6], 34);
}

// Each row breaks one limit: 48 groups, 16 messages or 4 goal records at most, a tag of 39 or an
// answer of 1023 at most, no NUL in a text, and no answers or empty group lists in the older
// layout. The output starts as {1} to show that a refusal empties it.
TEST(QenWriter, RefusesWhatTheFormatCannotHold) {
    struct Row {
        const char* what;
        std::function<void(QenMission&)> change;
        QenLayout layout;
    };
    const Row rows[] = {
        {"49 groups", [](QenMission& m) { m.groups.resize(49); }, QenLayout::Newer},
        {"17 messages", [](QenMission& m) { m.messages.resize(17); }, QenLayout::Newer},
        {"5 goal records", [](QenMission& m) { m.goals.resize(5); }, QenLayout::Newer},
        {"older without groups", [](QenMission& m) { m.groups.clear(); }, QenLayout::Older},
        {"older with an answer", [](QenMission& m) { m.briefing.answers[0] = "a"; }, QenLayout::Older},
        {"tag of 40", [](QenMission& m) { m.briefing.tags[3] = std::string(40, 't'); }, QenLayout::Newer},
        {"string with a NUL", [](QenMission& m) { m.briefing.strings[1] = std::string("a\0b", 3); }, QenLayout::Older},
        {"answer of 1024", [](QenMission& m) { m.briefing.answers[1] = std::string(1024, 'a'); }, QenLayout::Newer},
    };
    for (const Row& r : rows) {
        QenMission m = FlyableMission();
        r.change(m);
        std::vector<uint8_t> bytes = {1};
        std::string error;
        EXPECT_FALSE(tools::QenEncode(m, r.layout, bytes, error)) << r.what;
        EXPECT_FALSE(error.empty()) << r.what;
        EXPECT_TRUE(bytes.empty()) << r.what;
    }
}

// ------------------------------------------------------------------ refusals

TEST_F(MissionTest, MalformedFilesAreRefusedAndLeaveNothingLoaded) {
    const std::vector<uint8_t> good = Encode(FlyableMission());
    // Offsets into group g of the newer layout: the 2-byte marker, then the header, then g whole
    // records.
    auto group = [&](size_t g, size_t offset, std::initializer_list<uint8_t> with) {
        return Edited(good, 2 + MissionHeaderSize + g * FlightGroupSize + offset, with);
    };
    auto header = [&](size_t offset, std::initializer_list<uint8_t> with) { return Edited(good, 2 + offset, with); };
    const size_t groupsEnd = 2 + MissionHeaderSize + 2 * FlightGroupSize;
    // Header offset 2 (file byte 4) sets the message count to 2. 180 zero bytes after the groups
    // back those two messages, and the cut 100 bytes in leaves them short.
    const std::vector<uint8_t> withMessages = Edited(Edited(good, 4, {2}), groupsEnd, std::vector<uint8_t>(180, 0));
    // Offset 104 + 36 = 140 is order 2's code, since orders are 18 bytes apart. {10, 0, 27} writes
    // order 0's code, throttle and amount A.
    const Malformed rows[] = {
        {"empty file", {}, "ends before"},
        {"first word 0", Edited(good, 0, {0, 0}), "first word"},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 300), "header"},
        {"cut in the groups", std::vector<uint8_t>(good.begin(), good.begin() + 800), "flight groups"},
        {"cut in the messages",
         std::vector<uint8_t>(withMessages.begin(), withMessages.begin() + static_cast<long>(groupsEnd + 100)),
         "messages"},
        {"cut in the goal records",
         Edited(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(groupsEnd)), 6, {1}),
         "goal records"},
        {"49 groups", header(0, {49, 0}), "flight-group count"},
        {"negative group count", header(0, {0xFF, 0xFF}), "flight-group count"},
        {"17 messages", header(2, {17, 0}), "message count"},
        {"negative message count", header(2, {0xFE, 0xFF}), "message count"},
        {"5 goal records", header(4, {5, 0}), "goal-record count"},
        {"craft code 88", group(1, 50, {88}), "outside 0..87"},
        {"craft code -1", group(1, 50, {0xFF}), "outside 0..87"},
        {"craft code of a type not in use", group(1, 50, {72}), "names no craft"},
        {"craft code of debris", group(1, 50, {85}), "names no craft"},
        {"negative craft count", group(1, 51, {0xFF}), "negative"},
        {"warhead 8", group(1, 53, {8}), "warhead"},
        {"warhead -1", group(1, 53, {0xFF}), "warhead"},
        {"side 6", group(1, 55, {6}), "side"},
        {"skill 6", group(1, 56, {6}), "skill"},
        {"colours 3", group(1, 57, {3}), "colour"},
        {"formation 13", group(1, 60, {13}), "formation"},
        {"filter 6", group(1, 73, {6}), "difficulty"},
        {"filter -1", group(1, 73, {0xFF}), "difficulty"},
        {"order code 33", group(1, 104 + 36, {33}), "order code"},
        {"throttle 12", group(1, 105, {12}), "throttle"},
        {"escort position 27", group(1, 104, {10, 0, 27}), "escort"},
        {"player's place 3 of 2", group(0, 66, {3}), "place"},
    };
    // Each row first loads a good mission, so the checks show that the refused load also clears
    // what was there.
    for (const Malformed& r : rows) {
        ASSERT_EQ(Load(FlyableMission()), 1) << r.what;
        EXPECT_EQ(LoadBytes(r.bytes), 0) << r.what;
        EXPECT_NE(std::strstr(LastMissionError(), r.reason), nullptr) << r.what << ": " << LastMissionError();
        EXPECT_EQ(FlightGroupCount(), 0) << r.what;
        EXPECT_EQ(GetFlightGroup(0), nullptr) << r.what;
        EXPECT_EQ(Mission, MissionTablesRecord{}) << r.what;
        EXPECT_EQ(PlayerRefs.flightGroup, NoFlightGroup) << r.what;
    }
    // The same amount A is no escort position in other orders.
    EXPECT_EQ(LoadBytes(group(1, 104, {7, 0, 27})), 1) << LastMissionError();
}

// Every prefix shorter than the tables is refused by the table reader, and every prefix shorter
// than the briefing by the briefing reader. Only the whole file reads.
TEST(MissionFile, EveryCutOfTheDemoMissionIsRefusedWithoutACrash) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::QenEncode(tools::DemoMissionFiles()[0].mission, QenLayout::Newer, bytes, error));
    MissionFileImage whole;
    ASSERT_EQ(ReadMissionTables(bytes.data(), bytes.size(), whole), nullptr);
    for (size_t n = 0; n < whole.tablesEnd; ++n) {
        MissionFileImage image;
        EXPECT_NE(ReadMissionTables(bytes.data(), n, image), nullptr) << n;
    }
    MissionBriefing briefing;
    for (size_t n = whole.tablesEnd; n < bytes.size(); ++n) {
        EXPECT_NE(ReadMissionBriefing(bytes.data(), n, whole, briefing), nullptr) << n;
    }
    EXPECT_EQ(ReadMissionBriefing(bytes.data(), bytes.size(), whole, briefing), nullptr);
}

// In this two-group mission, numbers 0 and 1 are kept. 2 and 200 become NoFlightGroup, so any
// number at or past the count reads as no group.
TEST_F(MissionTest, GroupNumbersPastTheCountMeanNoGroup) {
    QenMission m = FlyableMission();
    m.groups[1].arrivalMothership = 1;
    m.groups[1].arrivesByMothership = 1;
    m.groups[1].departureMothership = 2;
    m.groups[1].otherMothership = 200;
    m.groups[1].captureMothership = 0;
    ASSERT_EQ(Load(m), 1) << LastMissionError();
    const FlightGroup* g = GetFlightGroup(1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->arrivalMothership, 1);
    EXPECT_EQ(g->departureMothership, NoFlightGroup);
    EXPECT_EQ(g->otherMothership, NoFlightGroup);
    EXPECT_EQ(g->captureMothership, 0);
}

// Accepted names start with "mission\" and end in ".QEN", both in either case, with a base of
// letters, digits, '-' or '_' of up to eight characters. Rows with nine characters, a space, a
// colon, a dot-dot, a doubled or forward slash, or a drive are refused.
TEST_F(MissionTest, MissionNamesStayInsideTheMissionFolder) {
    Put("DEMO.QEN", Encode(FlyableMission()));
    Put("A-B_9.QEN", Encode(FlyableMission()));
    const std::pair<const char*, uint8_t> rows[] = {
        {"mission\\DEMO.QEN", 1},
        {"MISSION\\demo.qen", 1},
        {"mission\\A-B_9.QEN", 1},
        {"DEMO.QEN", 0},
        {"mission\\.QEN", 0},
        {"mission\\..\\DEMO.QEN", 0},
        {"mission\\ABCDEFGHI.QEN", 0},
        {"mission\\DE MO.QEN", 0},
        {"mission\\DEMO.TXT", 0},
        {"mission\\DEMO.QEN\\", 0},
        {"mission/DEMO.QEN", 0},
        {"c:\\mission\\DEMO.QEN", 0},
        {"mission\\\\DEMO.QEN", 0},
        {"mission\\D:.QEN", 0},
        {"", 0},
    };
    for (const auto& [name, result] : rows) EXPECT_EQ(LoadMissionFile(name), result) << name;
    EXPECT_EQ(LoadMissionFile(nullptr), 0);
    EXPECT_STREQ(MissionFileName, "mission\\DEMO.QEN");
}

TEST_F(MissionTest, MissionsWithoutAPlayerCraftAreRefused) {
    struct Row {
        const char* what;
        std::function<void(QenMission&)> change;
        const char* reason;  // nullptr: accepted
    };
    // Leaves only the player's group and puts groups of up to 8 craft before it. 31 becomes 8, 8,
    // 8 and 7, all present at the start, so they take slots ahead of the player.
    auto fill = [](QenMission& m, int craftBefore) {
        // Groups of craft before the player's group, present at the start.
        m.groups.erase(m.groups.begin() + 1, m.groups.end());
        FlightGroup player = m.groups[0];
        m.groups.clear();
        for (int left = craftBefore; left > 0; left -= 8) {
            m.groups.push_back(TestGroup("FILL", 2, static_cast<int8_t>(std::min(left, 8))));
        }
        m.groups.push_back(player);
    };
    // At the difficulty these loads use, filter 3 leaves the player's group absent while filter 2
    // keeps it. Only a group present at the start with no trigger or delay can carry the player.
    const Row rows[] = {
        {"nobody carries the player", [](QenMission& m) { m.groups[0].playerPlace = 0; }, "no flight group"},
        {"a static group", [](QenMission& m) { m.groups[0].craftCode = 76; }, "not a group of craft"},
        {"a backdrop group", [](QenMission& m) { m.groups[0].craftCode = 87; }, "not a group of craft"},
        {"hard only", [](QenMission& m) { m.groups[0].difficultyFilter = 3; }, "absent"},
        {"medium only", [](QenMission& m) { m.groups[0].difficultyFilter = 2; }, nullptr},
        {"arrives on a trigger", [](QenMission& m) { m.groups[0].arrival[0] = QenTrigger(2, 1, 1, 0); },
         "does not arrive"},
        {"arrives after a delay", [](QenMission& m) { m.groups[0].arrivalDelaySeconds = 5; }, "does not arrive"},
        {"all lost earlier",
         [](QenMission& m) {
             m.groups[0].persistentLosses = 1;
             m.groups[0].lossCounterIndex = 7;
         },
         "does not arrive"},
        {"the player's craft lost earlier",
         [](QenMission& m) {
             m.groups[0].playerPlace = 2;
             m.groups[0].persistentLosses = 1;
             m.groups[0].lossCounterIndex = 9;
         },
         "not among"},
        {"the first craft with one lost",
         [](QenMission& m) {
             m.groups[0].persistentLosses = 1;
             m.groups[0].lossCounterIndex = 9;
         },
         nullptr},
        {"31 craft before the player", [&](QenMission& m) { fill(m, 31); }, nullptr},
        {"32 craft before the player", [&](QenMission& m) { fill(m, 32); }, "no craft slot"},
        {"the player's wingman takes the last slot",
         [&](QenMission& m) {
             fill(m, 31);
             m.groups.back().playerPlace = 2;
         },
         "no craft slot"},
        {"statics and later groups take no slot",
         [&](QenMission& m) {
             fill(m, 24);
             m.groups.insert(m.groups.begin(), TestGroup("GRID", 76, 5));
             m.groups.insert(m.groups.begin(), TestGroup("LATE", 2, 8));
             m.groups[0].arrival[0] = QenTrigger(1, 1, 1, 0);
         },
         nullptr},
    };
    // Counter 7 holds 2, enough to remove both craft of the group. Counter 9 holds 1, which leaves
    // one: place 1 survives but place 2 is refused, so losses are taken from the later places.
    PersistentLossCounters[7] = 2;
    PersistentLossCounters[9] = 1;
    for (const Row& r : rows) {
        QenMission m = FlyableMission();
        r.change(m);
        const uint8_t loaded = Load(m);
        if (r.reason == nullptr) {
            EXPECT_EQ(loaded, 1) << r.what << ": " << LastMissionError();
            // What the load accepts, the reset gives a player's craft.
            ResetMissionState();
            ASSERT_NE(PlayerSlot(), nullptr) << r.what;
            EXPECT_EQ(PlayerSlot()->flightGroup, PlayerRefs.flightGroup) << r.what;
            EXPECT_EQ(PlayerCraftState()->numberInGroup, GetFlightGroup(PlayerRefs.flightGroup)->playerPlace - 1)
                << r.what;
        } else {
            EXPECT_EQ(loaded, 0) << r.what;
            EXPECT_NE(std::strstr(LastMissionError(), r.reason), nullptr) << r.what << ": " << LastMissionError();
            EXPECT_EQ(FlightGroupCount(), 0) << r.what;
        }
    }
}

// ------------------------------------------------------------------ the load

TEST_F(MissionTest, TheLoadDrawsOnceAndOncePerRandomSpecialCraft) {
    // Four groups, two of them with random special craft. The load makes three draws: one
    // discarded, then group 1's draw modulo its 7 craft, then group 3's modulo 5.
    QenMission m = FlyableMission(3);
    m.groups[1].randomSpecial = 1;
    m.groups[1].craftCount = 7;
    m.groups[3].randomSpecial = 1;
    m.groups[3].craftCount = 5;
    RandomState = 0x1234;
    ASSERT_EQ(Load(m), 1) << LastMissionError();
    EXPECT_EQ(RandomState, DrawsFrom(0x1234, 3));
    // The draws in order: one discarded, then group 1's, then group 3's.
    RandomState = 0x1234;
    GetRandom();
    const uint16_t first = GetRandom();
    const uint16_t second = GetRandom();
    EXPECT_EQ(GetFlightGroup(1)->specialCraft, first % 7);
    EXPECT_EQ(GetFlightGroup(3)->specialCraft, second % 5);
    // The same again: the same numbers from the same register.
    RandomState = 0x1234;
    ASSERT_EQ(Load(m), 1);
    EXPECT_EQ(GetFlightGroup(3)->specialCraft, second % 5);
    // No random special craft: a single draw.
    RandomState = 0x4321;
    ASSERT_EQ(Load(FlyableMission()), 1);
    EXPECT_EQ(RandomState, DrawsFrom(0x4321, 1));
}

// Loads a larger mission, marks every object, type and status, then loads a smaller one. Records
// past the new counts read as zero, object slots are cleared and the first 32 slots get iff 0xFF.
// Types in use keep their needed mark, while other marks and the waypoints of the new groups are
// reset.
TEST_F(MissionTest, TheLoadClearsTheObjectsAndTheMissionBefore) {
    QenMission big = FlyableMission(3);
    for (int i = 0; i < 5; ++i) big.messages.push_back(MissionMessage{});
    big.messages[4].text[0] = 'x';
    big.goals.resize(4);
    ASSERT_EQ(Load(big), 1);
    for (ObjectSlot& slot : ObjectTable) {
        slot.objectType = 5;
        slot.lifetime = 9;
        slot.age = 9;
        slot.orientStale = 1;
        slot.iff = 3;
    }
    for (StaticObject& object : StaticObjects) object.objectType = 70;
    GetObjectType(10)->flags |= TypeNeeded;  // not in use
    GetObjectType(3)->flags |= TypeNeeded;   // in use, not in the next mission
    FlightGroupStatus[2].currentWaypoint = 0x8007;
    PlayerRefs.slotIndex = 4;

    QenMission small = FlyableMission(1);
    small.messages.resize(1);
    ASSERT_EQ(Load(small), 1);
    EXPECT_EQ(FlightGroupCount(), 2);
    EXPECT_EQ(GetFlightGroup(2), nullptr);
    EXPECT_EQ(GetMissionMessage(0), &Mission.messages[0]);
    EXPECT_EQ(GetMissionMessage(1), nullptr);
    EXPECT_EQ(GetMissionGoal(0), nullptr);
    EXPECT_EQ(Mission.groups[2], FlightGroup{});
    EXPECT_EQ(Mission.messages[4], MissionMessage{});
    EXPECT_EQ(Mission.goals[3], MissionGoalRecord{});
    for (uint16_t n = 0; n < ObjectSlotCount; ++n) {
        EXPECT_EQ(ObjectTable[n].objectType, 0) << n;
        EXPECT_EQ(ObjectTable[n].lifetime, 0) << n;
        EXPECT_EQ(ObjectTable[n].age, 0) << n;
        EXPECT_EQ(ObjectTable[n].orientStale, 0) << n;
        EXPECT_EQ(ObjectTable[n].iff, n < 32 ? 0xFF : 3) << n;
    }
    for (const StaticObject& object : StaticObjects) EXPECT_EQ(object.objectType, 0);
    EXPECT_EQ(GetObjectType(10)->flags & TypeNeeded, 0);
    EXPECT_NE(GetObjectType(3)->flags & TypeNeeded, 0);  // types in use keep the mark
    EXPECT_EQ(PlayerRefs.slotIndex, 0xFF);
    EXPECT_EQ(PlayerRefs.flightGroup, 0);
    EXPECT_EQ(PlayerRefs.craftType, 0);  // craft code 1 is craft type 0
    EXPECT_EQ(FlightGroupStatus[0].currentWaypoint, 0x8000);
    EXPECT_EQ(FlightGroupStatus[1].currentWaypoint, 0x8000);
    EXPECT_EQ(FlightGroupStatus[2].currentWaypoint, 0x8007);  // not a group of this mission
    EXPECT_EQ(PlayerIff, 1);
}

TEST_F(MissionTest, NeededTypesFollowTheCraftCodes) {
    QenMission m = FlyableMission(0);
    // Each craft code maps to a type (10 to 8, 31 to 26), and code 86 also marks 101..105. A group
    // of code 0 has type 0 and marks nothing. Codes 88 and -1 fall outside the table and give 0.
    m.groups.push_back(TestGroup("ROCKS", 86, 4));  // type 100 brings 101..105
    m.groups.push_back(TestGroup("KITES", 10, 2));  // code 10 flies type 8
    m.groups.push_back(TestGroup("HAUL", 31, 1));   // code 31 flies type 26
    m.groups.push_back(TestGroup("NONE", 0, 0));
    m.groups[0].playerPlace = 1;
    ASSERT_EQ(Load(m), 1) << LastMissionError();
    for (uint16_t t : {1, 8, 26, 100, 101, 102, 103, 104, 105}) EXPECT_NE(GetObjectType(t)->flags & TypeNeeded, 0) << t;
    for (uint16_t t : {2, 10, 31, 106}) EXPECT_EQ(GetObjectType(t)->flags & TypeNeeded, 0) << t;
    EXPECT_EQ(FlightGroupObjectType(2), 8);
    EXPECT_EQ(FlightGroupObjectType(3), 26);
    EXPECT_EQ(FlightGroupObjectType(4), 0);
    EXPECT_EQ(FlightGroupObjectType(5), 0);
    EXPECT_EQ(CraftCodeObjectType(87), 87);
    EXPECT_EQ(CraftCodeObjectType(88), 0);
    EXPECT_EQ(CraftCodeObjectType(-1), 0);
}

TEST_F(MissionTest, TimeLimitAndTheTrainingCourse) {
    struct Row {
        uint8_t minutes, seconds, wantMinutes, wantSeconds;
    };
    // A limit of 0 minutes becomes 20 minutes with the seconds kept. Any other limit is kept, and
    // every load clears the clock.
    const Row rows[] = {{0, 0, 20, 0}, {0, 30, 20, 30}, {5, 0, 5, 0}, {1, 59, 1, 59}};
    for (const Row& r : rows) {
        QenMission m = FlyableMission();
        m.header.timeMinutes = r.minutes;
        m.header.timeSeconds = r.seconds;
        MissionClock = {9, 9, 9, 9};
        ASSERT_EQ(Load(m), 1);
        EXPECT_EQ(MissionCountdown, (MissionCountdownRecord{r.wantMinutes, r.wantSeconds})) << int(r.minutes);
        EXPECT_EQ(MissionClock, MissionClockRecord{});
    }

    // The training course: group 0 flies the training craft; 10 - level
    // minutes and 59 seconds.
    TrainingCraft = 16;
    TrainingLevel = 3;
    QenMission m = FlyableMission();
    m.header.timeMinutes = 5;
    ASSERT_EQ(Load(m), 1) << LastMissionError();
    EXPECT_EQ(TrainingFlight, 16);
    EXPECT_EQ(GetFlightGroup(0)->craftCode, 16);
    EXPECT_NE(GetObjectType(16)->flags & TypeNeeded, 0);
    EXPECT_EQ(MissionCountdown, (MissionCountdownRecord{7, 59}));
    TrainingCraft = 87;  // no craft
    EXPECT_EQ(Load(m), 0);
    // The course's gates take slots 1..12: the player's craft must be the
    // first one created.
    TrainingCraft = 16;
    QenMission second = FlyableMission();
    second.groups[0].playerPlace = 2;
    EXPECT_EQ(Load(second), 0);
    EXPECT_NE(std::strstr(LastMissionError(), "training"), nullptr) << LastMissionError();
    QenMission later = FlyableMission();
    std::swap(later.groups[0], later.groups[1]);
    EXPECT_EQ(Load(later), 0);
    TrainingCraft = 0;
    EXPECT_EQ(Load(second), 1) << LastMissionError();
    ASSERT_EQ(Load(m), 1);
    EXPECT_EQ(TrainingFlight, 0);
}

// ------------------------------------------------------------------ the reset

class MissionResetTest : public ProgramStateTest {};

// Presence is a lookup of the group's filter against Difficulty. Difficulty 3 finds no column, and
// group 1 lies past loadedGroups, so both are absent.
TEST_F(MissionResetTest, PresenceByDifficultyFilter) {
    Mission.loadedGroups = 1;
    // Rows: filter; columns: easy, medium, hard.
    const bool present[6][3] = {
        {true, true, true},   {true, false, false}, {false, true, false},
        {false, false, true}, {false, true, true},  {true, true, false},
    };
    for (int8_t filter = 0; filter < 6; ++filter) {
        Mission.groups[0].difficultyFilter = filter;
        for (uint8_t d = 0; d < 3; ++d) {
            Difficulty = d;
            EXPECT_EQ(GroupPresentAtDifficulty(0), present[filter][d]) << int(filter) << " " << int(d);
        }
    }
    Difficulty = 3;
    Mission.groups[0].difficultyFilter = 0;
    EXPECT_FALSE(GroupPresentAtDifficulty(0));
    Difficulty = 1;
    EXPECT_FALSE(GroupPresentAtDifficulty(1));
}

TEST_F(MissionTest, TheResetCountsEachGroupAndBringsInThoseOfTheStart) {
    QenMission m = FlyableMission(0);
    FlightGroup waves = TestGroup("WAVES", 2, 3);  // 1
    waves.furtherWaves = 2;
    waves.specialCraft = 5;                       // not below the count: no special craft
    FlightGroup grid = TestGroup("GRID", 76, 3);  // 2: class 8, a 3 x 3 grid
    grid.furtherWaves = 1;
    grid.specialCraft = 1;
    FlightGroup hard = TestGroup("HARD", 2, 4);  // 3: absent on medium
    hard.difficultyFilter = 3;
    FlightGroup later = TestGroup("LATER", 2, 2);  // 4: arrives on a trigger
    later.arrival[0] = QenTrigger(1, 1, 1, 0);
    later.randomSpecial = 1;
    FlightGroup delayed = TestGroup("DELAYED", 2, 2);  // 5
    delayed.arrivalDelayMinutes = 1;
    FlightGroup lost = TestGroup("LOST", 2, 3);  // 6: one lost earlier
    lost.persistentLosses = 1;
    lost.lossCounterIndex = 200;
    lost.furtherWaves = 1;
    FlightGroup gone = TestGroup("GONE", 2, 1);  // 7: all lost
    gone.persistentLosses = 1;
    gone.lossCounterIndex = 201;
    FlightGroup none = TestGroup("NONE", 0, 2);  // 8: no group
    m.groups.insert(m.groups.end(), {waves, grid, hard, later, delayed, lost, gone, none});
    PersistentLossCounters[200] = 1;
    PersistentLossCounters[201] = 5;
    ASSERT_EQ(Load(m), 1) << LastMissionError();
    // Fills every status with 9 so the checks can tell which fields the reset writes. Group 9,
    // past the mission's groups, keeps its 9.
    for (FlightGroupStatusRecord& s : FlightGroupStatus) {
        s.arrived = 9;
        s.wavesLeft = 9;
        s.delayPending = 9;
        std::fill(std::begin(s.countersA), std::end(s.countersA), 9);
        std::fill(std::begin(s.countersB), std::end(s.countersB), 9);
    }
    FlightGroupFlags[3] = {1, 2, 3};
    NextObjectSerial = 40;
    ResetMissionState();

    // The reset brings in the groups of the start: craft are created (and,
    // of the player's side or fighters, count as inspected), static objects
    // created; craft groups keep their further waves.
    struct Row {
        uint8_t total, specialTotal, arrived, created, specialCreated, inspected, waves;
    };
    // Totals count every wave. Waves: 3 craft × (2 further + 1) = 9. Grid: 3 × 3 per wave × 2
    // waves = 18, all 9 of the first wave created at once. Lost: 3 - 1 = 2 per wave × 2 waves = 4.
    const Row rows[] = {
        {2, 1, 1, 2, 1, 2, 0},   // the player's group: special craft 0 is below the count
        {9, 0, 1, 3, 0, 3, 2},   // 3 x (2 + 1)
        {18, 2, 1, 9, 0, 0, 0},  // 3 x 3 per wave, two waves; static objects have no waves
        {0, 0, 0, 0, 0, 0, 0},   // absent
        {2, 1, 0, 0, 0, 0, 0},   // not at the start
        {2, 1, 0, 0, 0, 0, 0},   //
        {4, 2, 1, 3, 1, 3, 1},   // (3 - 1) x 2, three of them now
        {0, 1, 0, 0, 0, 0, 0},   // nothing left to bring in
        {2, 1, 0, 0, 0, 0, 0},   // no group
    };
    for (uint16_t g = 0; g < 9; ++g) {
        const FlightGroupStatusRecord& s = FlightGroupStatus[g];
        const Row& row = rows[g];
        EXPECT_EQ(s.countersA[EventTotal], row.total) << g;
        EXPECT_EQ(s.countersB[EventTotal], row.specialTotal) << g;
        EXPECT_EQ(s.arrived, row.arrived) << g;
        EXPECT_EQ(s.countersA[EventCreated], row.created) << g;
        EXPECT_EQ(s.countersB[EventCreated], row.specialCreated) << g;
        EXPECT_EQ(s.countersA[EventInspected], row.inspected) << g;
        // Special inspections follow the group's inspections: they equal the specials created when
        // the group has any, otherwise 0.
        EXPECT_EQ(s.countersB[EventInspected], row.inspected != 0 ? row.specialCreated : 0) << g;
        EXPECT_EQ(s.wavesLeft, row.waves) << g;
        EXPECT_EQ(s.delayPending, 0) << g;
        for (uint16_t k = EventDestroyed; k < EventCounterCount; ++k) {
            if (k == EventInspected) continue;
            EXPECT_EQ(s.countersA[k], 0) << g << " " << k;
            EXPECT_EQ(s.countersB[k], 0) << g << " " << k;
        }
        // The reset writes 4 into goal states 0 and 2 of each group of the mission.
        EXPECT_EQ(s.goalStates[0], 4) << g;
        EXPECT_EQ(s.goalStates[2], 4) << g;
        EXPECT_EQ(FlightGroupFlags[g], (std::array<uint8_t, 3>{})) << g;
    }
    EXPECT_EQ(FlightGroupStatus[9].countersA[1], 9);  // past the mission's groups
    // Serials restart at 0 and advance once per created object: 2 + 3 + 9 + 3 = 17.
    EXPECT_EQ(NextObjectSerial, 2 + 3 + 9 + 3);       // from 0, one per craft and static object
}

// Dirties each flight variable the reset owns, then checks its start value. The player's craft is
// created first and so lands in slot 0.
TEST_F(MissionTest, TheResetPreparesTheFlightState) {
    ASSERT_EQ(Load(FlyableMission()), 1);
    NextDustSlot = 117;
    HyperspacePhase = 4;
    CombatStarted = 1;
    FrameSkipFactor = 4;
    ButtonTwoLatch = 1;
    CurrentTarget = 3;
    PreviousTarget = 4;
    IgnoreTarget = 5;
    StoredTargets = {1, 2, 3};
    ReinforcementsRequested = 1;
    PlayerEjected = 1;
    HyperspaceAbortAllowed = 0;
    TargetBlinkWord = 0x400;
    SystemRepairTable[4] = {9, 0, 30};
    GeneralTimers.fill(77);
    FlightView.targetView = 1;
    FlightView.cameraPitch = 0x1234;
    FrameRate = 59;
    FrameTimingValid = 0;
    PendingTicks = 12;
    CraftKillCounters[68][7] = 3;
    MessageFired[15] = 1;
    MessageCountdown[2] = 4;
    MissionState = 0;
    MissionOver = 2;
    GoalLevelStates = {1, 2, 1};
    InvulnerabilityOption = 1;
    UnlimitedWarheadsOption = 0;
    PlayerCockpitLoaded = 1;
    PlayerRefs.slotIndex = 6;

    ResetMissionState();
    EXPECT_EQ(PlayerRefs.slotIndex, 0);  // the player's craft, created again
    EXPECT_EQ(NextDustSlot, 112);
    EXPECT_EQ(HyperspacePhase, 0);
    EXPECT_EQ(CombatStarted, 0);
    EXPECT_EQ(FrameSkipFactor, 1);
    EXPECT_EQ(ButtonTwoLatch, 0);
    EXPECT_EQ(CurrentTarget, 0xFFFF);
    EXPECT_EQ(PreviousTarget, 0xFFFF);
    EXPECT_EQ(IgnoreTarget, 0xFFFF);
    EXPECT_EQ(StoredTargets, (std::array<uint16_t, 3>{0xFFFF, 0xFFFF, 0xFFFF}));
    EXPECT_EQ(ReinforcementsRequested, 0);
    EXPECT_EQ(PlayerEjected, 0);
    EXPECT_EQ(HyperspaceAbortAllowed, 1);
    EXPECT_EQ(TargetBlinkWord, 0);
    for (uint16_t i = 0; i < CraftSystemCount; ++i) {
        // Each system's repair entry is rebuilt as its own index, 100, 0.
        EXPECT_EQ(SystemRepairTable[i], (SystemRepairEntry{static_cast<uint8_t>(i), 100, 0})) << i;
    }
    for (uint16_t t : GeneralTimers) EXPECT_EQ(t, 0);
    EXPECT_EQ(FlightView.viewObjectId, 0);
    EXPECT_EQ(FlightView.chaseDistance, 0x400);
    EXPECT_EQ(FlightView.targetView, 0);
    EXPECT_EQ(FlightView.cameraPitch, 0);
    EXPECT_EQ(FrameRate, 15);
    EXPECT_EQ(FrameTimingValid, 1);
    EXPECT_EQ(PendingTicks, 0);
    EXPECT_EQ(CraftKillCounters[68][7], 0);
    EXPECT_EQ(MessageFired[15], 0);
    EXPECT_EQ(MessageCountdown[2], 0);
    EXPECT_EQ(MissionState, 3);
    EXPECT_EQ(MissionOver, 0);
    EXPECT_EQ(GoalLevelStates, (std::array<uint8_t, 3>{0, 0, 0}));
    // OptionsUsedFlag follows InvulnerabilityOption: set while it is on, cleared on the next reset
    // once it is off.
    EXPECT_EQ(OptionsUsedFlag, 1);
    InvulnerabilityOption = 0;
    ResetMissionState();
    EXPECT_EQ(OptionsUsedFlag, 0);
}

// Every slot but the player's is emptied and the static objects are cleared. The player's craft
// keeps its age and lifetime but is levelled: roll 0, pitch 0x4000, heading 0, pitch command
// 0x4000. The reset also runs.
TEST_F(MissionTest, ClearObjectsExceptPlayerKeepsOnlyThePlayersCraft) {
    ASSERT_EQ(Load(FlyableMission(2)), 1);
    for (uint16_t n = 0; n < ObjectSlotCount; ++n) {
        ObjectTable[n].objectType = 3;
        ObjectTable[n].age = 5;
        ObjectTable[n].lifetime = 100;
    }
    for (StaticObject& object : StaticObjects) object.objectType = 70;
    PlayerRefs.slotIndex = 1;
    ObjectTable[1].roll = 0x1000;
    ObjectTable[1].pitch = 0x2000;
    ObjectTable[1].heading = 0x3000;
    CraftStates[1].pitchCommand = 0x2000;

    ClearObjectsExceptPlayer();
    for (uint16_t n = 0; n < ObjectSlotCount; ++n) {
        EXPECT_EQ(ObjectTable[n].objectType, n == 1 ? 3 : 0) << n;
        EXPECT_EQ(ObjectTable[n].age, n == 1 ? 5 : 0) << n;
        EXPECT_EQ(ObjectTable[n].lifetime, n == 1 ? 100 : 0) << n;
    }
    for (const StaticObject& object : StaticObjects) EXPECT_EQ(object.objectType, 0);
    EXPECT_EQ(ObjectTable[1].roll, 0);
    EXPECT_EQ(ObjectTable[1].pitch, 0x4000);
    EXPECT_EQ(ObjectTable[1].heading, 0);
    EXPECT_EQ(CraftStates[1].pitchCommand, 0x4000);
    EXPECT_EQ(MissionState, 3);  // the reset ran
    // No group loop runs any more, yet the player's group stays readable.
    EXPECT_EQ(FlightGroupCount(), 0);
    EXPECT_EQ(Mission.header.groupCount, 0);
    ASSERT_NE(GetFlightGroup(0), nullptr);
    EXPECT_EQ(GetFlightGroup(0)->playerPlace, 1);
    // Without a player craft nothing is kept.
    PlayerRefs.slotIndex = 0xFF;
    ObjectTable[1].objectType = 3;
    ClearObjectsExceptPlayer();
    EXPECT_EQ(ObjectTable[1].objectType, 0);
}

// Copies up to a NUL or the field size, whichever comes first, and truncates to one less than the
// destination so a terminator fits. The rest is zero-filled. A 12-byte field without a NUL fills
// 12 bytes of a 16-byte buffer, and a 5-byte buffer gets "ABCD". A null source gives "".
TEST(MissionText, CopiesAreBoundedAndPadded) {
    const char field[12] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L'};
    char out[16];
    std::memset(out, 'x', sizeof out);
    CopyMissionText(out, sizeof out, field, sizeof field);  // a full field without a terminator
    EXPECT_EQ(std::string(out), "ABCDEFGHIJKL");
    for (size_t i = 12; i < 16; ++i) EXPECT_EQ(out[i], 0) << i;
    char small[5];
    CopyMissionText(small, sizeof small, field, sizeof field);
    EXPECT_STREQ(small, "ABCD");
    const char shortField[12] = "AB";
    std::memset(out, 'x', sizeof out);
    CopyMissionText(out, sizeof out, shortField, sizeof shortField);
    EXPECT_STREQ(out, "AB");
    EXPECT_EQ(out[15], 0);
    CopyMissionText(out, sizeof out, nullptr, 0);
    EXPECT_STREQ(out, "");
}

// ------------------------------------------------------------------ the demo missions

std::string Quoted(const char* text, size_t size) {
    // strnlen stops at size, so a full field without a NUL is not read past its end.
    std::string s(text, strnlen(text, size));
    return "\"" + s + "\"";
}

std::string TriggerText(const Trigger& t) {
    std::ostringstream out;
    out << "(" << int(t.condition) << " " << int(t.kind) << " " << int(t.value) << " " << int(t.amount) << ")";
    return out.str();
}

// The loaded tables and what the load derived from them, one fact a line.
std::string DumpLoadedMission(const MissionBriefing& briefing) {
    // Prints the loaded tables through the same accessors the game uses, so the golden text also
    // catches changes in what the load derives: group types, presence, current waypoints, needed
    // types and countdown.
    std::ostringstream out;
    const MissionHeader& h = Mission.header;
    out << "header groups " << h.groupCount << " messages " << h.messageCount << " goals " << h.goalCount << " time "
        << int(h.timeMinutes) << ":" << int(h.timeSeconds) << " flags " << int(h.flags) << " seed "
        << int(h.backdropSeed) << "\n";
    for (int i = 0; i < 3; ++i) out << "goal text " << i << " " << Quoted(h.goalText[i], 128) << "\n";
    for (int i = 0; i < 4; ++i) out << "side " << i + 2 << " " << Quoted(h.sideNames[i], 12) << "\n";
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        const FlightGroup& f = *GetFlightGroup(g);
        out << "group " << g << " " << Quoted(f.name, 12) << " code " << int(f.craftCode) << " type "
            << int(FlightGroupObjectType(g)) << " count " << int(f.craftCount) << " waves " << int(f.furtherWaves)
            << " status " << int(f.statusCode) << " warhead " << int(f.warheadCode) << " beam " << int(f.beamCode)
            << " iff " << int(f.iff) << " skill " << int(f.skill) << " colours " << int(f.colourScheme)
            << " orders-taken " << int(f.takesOrders) << " formation " << int(f.formation) << "x"
            << int(f.formationSpacing) << " place " << int(f.playerPlace) << " filter " << int(f.difficultyFilter)
            << "\n";
        out << "  cargo " << Quoted(f.cargo, 12) << " special " << int(f.specialCraft) << " random "
            << int(f.randomSpecial) << " " << Quoted(f.specialCargo, 12) << " static " << int(f.staticLayout[0]) << ","
            << int(f.staticLayout[1]) << "," << int(f.staticLayout[2]) << " losses " << int(f.persistentLosses) << "/"
            << int(f.lossCounterIndex) << "\n";
        out << "  arrival " << TriggerText(f.arrival[0]) << " " << TriggerText(f.arrival[1]) << " join "
            << int(f.arrivalJoin) << " delay " << int(f.arrivalDelayMinutes) << ":" << int(f.arrivalDelaySeconds)
            << " departure " << TriggerText(f.departure) << " at " << int(f.departureMinutes) << ":"
            << int(f.departureSeconds) << " abort " << int(f.abortCondition) << "\n";
        out << "  motherships " << int(f.arrivalMothership) << "/" << int(f.arrivesByMothership) << " "
            << int(f.departureMothership) << "/" << int(f.departsToMothership) << " " << int(f.otherMothership) << "/"
            << int(f.otherMothershipFlag) << " " << int(f.captureMothership) << "/" << int(f.captureMothershipFlag)
            << "\n";
        for (int k = 0; k < 3; ++k) {
            const FlightGroupOrder& o = f.orders[k];
            // Orders equal to a default record are skipped, so empty orders add no lines.
            if (o == FlightGroupOrder{}) continue;
            out << "  order " << k << " code " << int(o.code) << " throttle " << int(o.throttle) << " A "
                << int(o.amountA) << " B " << int(o.amountB) << " secondary (" << int(o.kind1) << " " << int(o.value1)
                << ")(" << int(o.kind2) << " " << int(o.value2) << ") join " << int(o.secondaryJoin) << " primary ("
                << int(o.kind3) << " " << int(o.value3) << ")(" << int(o.kind4) << " " << int(o.value4) << ") join "
                << int(o.primaryJoin) << "\n";
        }
        out << "  goals " << int(f.primaryGoal.condition) << "/" << int(f.primaryGoal.amount) << " "
            << int(f.secondaryGoal.condition) << "/" << int(f.secondaryGoal.amount) << " " << int(f.bonusGoal.condition)
            << "/" << int(f.bonusGoal.amount) << " bonus flag " << int(f.bonusFlag) << " value " << int(f.bonusValue)
            << "\n";
        out << "  waypoints";
        for (uint16_t w = 0; w < 15; ++w) {
            int16_t x, y, z;
            // Only waypoints the accessor reports are printed, each with its index.
            if (GetFlightGroupWaypoint(g, w, x, y, z)) out << " " << w << ":(" << x << " " << y << " " << z << ")";
        }
        // The current waypoint is printed in hex, and groups absent at the present difficulty are
        // marked.
        out << " current 0x" << std::hex << FlightGroupStatus[g].currentWaypoint << std::dec
            << (GroupPresentAtDifficulty(g) ? "" : " absent") << "\n";
    }
    // Messages and goals are printed until the accessor returns nullptr, which happens at the
    // loaded count.
    for (uint16_t n = 0; GetMissionMessage(n) != nullptr; ++n) {
        const MissionMessage& m = *GetMissionMessage(n);
        out << "message " << n << " " << Quoted(m.text, 64) << " " << TriggerText(m.triggers[0]) << " "
            << TriggerText(m.triggers[1]) << " join " << int(m.join) << " delay " << int(m.delay) << "\n";
    }
    for (uint16_t n = 0; GetMissionGoal(n) != nullptr; ++n) {
        const MissionGoalRecord& r = *GetMissionGoal(n);
        out << "goal " << n << " " << TriggerText(r.triggers[0]) << " " << TriggerText(r.triggers[1]) << " join "
            << int(r.join) << "\n";
    }
    out << "player group " << int(PlayerRefs.flightGroup) << " craft type " << int(PlayerRefs.craftType)
        << " countdown " << int(MissionCountdown.minutes) << ":" << int(MissionCountdown.seconds) << "\n";
    out << "needed types";
    for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
        if (GetObjectType(t)->flags & TypeNeeded) out << " " << t;
    }
    // Trailing zero words of the briefing block are trimmed so the line ends at the last word in
    // use.
    size_t words = BriefingWordCount;
    while (words > 0 && briefing.block[words - 1] == 0) --words;
    out << "\nbriefing words";
    for (size_t w = 0; w < words; ++w) out << " " << briefing.block[w];
    out << "\n";
    // Generic over the tag, string and answer lists; only non-empty texts are printed, each with
    // its index.
    auto texts = [&](const char* what, const auto& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].empty()) out << what << " " << i << " \"" << list[i] << "\"\n";
        }
    };
    texts("tag", briefing.tags);
    texts("string", briefing.strings);
    texts("answer", briefing.answers);
    return out.str();
}

TEST_F(MissionTest, TheDemoMissionMatchesItsGoldenDump) {
    const tools::DemoMissionFile demo = tools::DemoMissionFiles()[0];
    ASSERT_STREQ(demo.fileName, "DEMO.QEN");
    const std::vector<uint8_t> bytes = Encode(demo.mission);
    Put("DEMO.QEN", bytes);
    // The golden file holds the load at Difficulty 1. A different difficulty changes the absent
    // marks.
    Difficulty = 1;
    ASSERT_EQ(LoadMissionFile(MissionFileName), 1) << LastMissionError();
    MissionFileImage image;
    ASSERT_EQ(ReadMissionTables(bytes.data(), bytes.size(), image), nullptr);
    MissionBriefing briefing;
    ASSERT_EQ(ReadMissionBriefing(bytes.data(), bytes.size(), image, briefing), nullptr);
    const std::string dump = DumpLoadedMission(briefing);

    // ORVIK_SOURCE_DIR points into the source tree. Setting ORVIK_UPDATE_GOLDEN rewrites the file
    // from this dump before the comparison, which then always passes.
    const std::string path = std::string(ORVIK_SOURCE_DIR) + "/tests/sim/golden/demo_mission.txt";
    if (std::getenv("ORVIK_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << dump;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path << " (ORVIK_UPDATE_GOLDEN=1 writes it)";
    const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dump, golden);
}

TEST_F(MissionTest, EveryDemoMissionLoadsAtEveryDifficulty) {
    for (const tools::DemoMissionFile& file : tools::DemoMissionFiles()) {
        Put(file.fileName, Encode(file.mission, file.layout));
        const std::string name = std::string("mission\\") + file.fileName;
        // TRAIN.QEN loads only with a training craft set, so it is given craft 5; every other file
        // is loaded with none.
        TrainingCraft = std::string(file.fileName) == "TRAIN.QEN" ? 5 : 0;
        for (uint8_t d = 0; d < 3; ++d) {
            Difficulty = d;
            EXPECT_EQ(LoadMissionFile(name.c_str()), 1) << name << " " << int(d) << ": " << LastMissionError();
            EXPECT_NE(PlayerRefs.flightGroup, NoFlightGroup) << name;
        }
    }
    TrainingCraft = 0;
    // The demo mission's groups by difficulty: the bandits on medium and
    // hard, the helpers on easy and medium.
    Difficulty = 0;
    ASSERT_EQ(LoadMissionFile("mission\\DEMO.QEN"), 1);
    EXPECT_FALSE(GroupPresentAtDifficulty(14));
    EXPECT_TRUE(GroupPresentAtDifficulty(15));
    Difficulty = 2;
    EXPECT_TRUE(GroupPresentAtDifficulty(14));
    EXPECT_FALSE(GroupPresentAtDifficulty(15));
    // The older layout reads the same tables as the newer would.
    const tools::DemoMissionFile old = tools::DemoMissionFiles()[3];
    ASSERT_EQ(old.layout, QenLayout::Older);
    ASSERT_EQ(LoadMissionFile("mission\\OLDSTYLE.QEN"), 1);
    const MissionTablesRecord fromOlder = Mission;
    ASSERT_EQ(Load(old.mission, QenLayout::Newer), 1);
    EXPECT_EQ(Mission, fromOlder);
    EXPECT_EQ(PlayerRefs.flightGroup, 0);
}

}  // namespace
