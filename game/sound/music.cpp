/*
 * Drives game music from fixed mood tables. The constexpr rows are checked at compile time, copied
 * once into mutable MoodNode tables, and walked at random, so a node's next segment comes from its
 * destinations without repeats until all were used. A mood change loads and starts a segment, or
 * queues one behind the playing one. OnMusicMarker hands over to a pending sting or the queued
 * segment when the engine signals, and ServiceFlightMusic refills the queue from the last chosen
 * node. The shared director state holds the playing, queued and sting handles; in moods 1 and 2 it
 * also switches the segment's 16 parts by intensity.
 */
#include "game/sound/music.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <string_view>

#include "game/sound/kalix.h"

namespace {

// ------------------------------------------------------------------ tables

// A row of a mood table: a named node and its destinations, or an entry
// record (no name) with its entry code and destinations.
struct MoodRow {
    // Empty for entry records; a non-empty name is both the node's name and the segment loaded for
    // it.
    std::string_view name;
    std::array<std::string_view, kMoodDestinations> to;  // the first 1..4 used
    // Meaningful only with an empty name; NodeOf stores it in the node's first sequence byte.
    uint8_t entry = 0;
};

// Builds an entry record: an empty name plus the code EntryRecord matches.
constexpr MoodRow Entry(uint8_t code, std::array<std::string_view, kMoodDestinations> to) { return {"", to, code}; }

// Entry codes of the moods a table is entered from.
constexpr uint8_t kFromTro = 1;
// A code is the number of the mood being left, since SwitchMusicMood passes the previous mood as
// the code. For example, leaving mood 2 for mood 3 matches kFromWait in kKlt and picks "wait-out".
constexpr uint8_t kFromWait = 2;
constexpr uint8_t kFromFail = 10;
constexpr uint8_t kFromSucc = 11;

// 1 tro
constexpr MoodRow kTro[] = {
    {"tro-01", {"tro-02"}}, {"tro-02", {"tro-03"}}, {"tro-03", {"tro-04"}}, {"tro-04", {"tro-05"}},
    {"tro-05", {"tro-06"}}, {"tro-06", {"tro-07"}}, {"tro-07", {"tro-08"}}, {"tro-08", {"tro-01"}},
    {"tro-in", {"tro-01"}}, {"wait-in", {"tro-01"}}, {"wait-seq", {"tro-01"}}, Entry(kEntryFromSilence, {"tro-in"}),
    Entry(kEntryDefault, {"wait-in"}), Entry(kEntryAfterSting, {"wait-seq"}),
};
// 2 wait
constexpr MoodRow kWait[] = {
    {"wait-01", {"wait-02", "wait-05", "wait-06"}}, {"wait-02", {"wait-03", "wait-04", "wait-05", "wait-06"}},
    {"wait-03", {"wait-01", "wait-02", "wait-04", "wait-05"}},
    {"wait-04", {"wait-01", "wait-02", "wait-05", "wait-06"}},
    {"wait-05", {"wait-01", "wait-02", "wait-04", "wait-06"}},
    {"wait-06", {"wait-01", "wait-02", "wait-04", "wait-05"}}, {"wait-in", {"wait-01"}}, {"wait-seq", {"wait-04"}},
    Entry(kEntryFromSilence, {"wait-01"}), Entry(kFromTro, {"wait-01"}), Entry(kEntryDefault, {"wait-in"}),
    Entry(kEntryAfterSting, {"wait-seq"}),
};
// 3 klt
constexpr MoodRow kKlt[] = {
    {"klt-01", {"klt-02", "klt-03", "klt-04", "klt-13"}}, {"klt-02", {"klt-03", "klt-04", "klt-06", "klt-07"}},
    {"klt-03", {"klt-04", "klt-04", "klt-06", "klt-08"}}, {"klt-04", {"klt-03", "klt-03", "klt-06", "klt-11"}},
    {"klt-05", {"klt-01", "klt-04", "klt-06", "klt-08"}}, {"klt-06", {"klt-07", "klt-08", "klt-09", "klt-12"}},
    {"klt-07", {"klt-08", "klt-09", "klt-10", "klt-12"}}, {"klt-08", {"klt-01", "klt-04", "klt-09", "klt-12"}},
    {"klt-09", {"klt-08", "klt-10", "klt-12", "klt-13"}}, {"klt-10", {"klt-01", "klt-04", "klt-11", "klt-13"}},
    {"klt-11", {"klt-04", "klt-06", "klt-13"}}, {"klt-12", {"klt-07", "klt-10"}},
    {"klt-13", {"klt-01", "klt-03", "klt-14", "klt-14"}}, {"klt-14", {"klt-10"}}, {"chal-in", {"klt-01"}},
    {"tro-out", {"klt-01"}}, {"wait-out", {"klt-01"}}, {"succ-out", {"klt-01"}}, {"fail-out", {"klt-01"}},
    Entry(kEntryFromSilence, {"chal-in"}), Entry(kFromTro, {"tro-out"}), Entry(kFromWait, {"wait-out"}),
    Entry(kFromSucc, {"succ-out"}), Entry(kFromFail, {"fail-out"}),
    Entry(kEntryDefault, {"klt-01", "klt-06", "klt-13"}),
};
// 4 pol
constexpr MoodRow kPol[] = {
    {"pol-01", {"pol-02", "pol-02", "pol-04", "pol-09"}}, {"pol-02", {"pol-03"}},
    {"pol-03", {"pol-02", "pol-04", "pol-05", "pol-06"}}, {"pol-04", {"pol-02", "pol-03", "pol-03", "pol-05"}},
    {"pol-05", {"pol-02", "pol-02", "pol-03", "pol-04"}}, {"pol-06", {"pol-07"}},
    {"pol-07", {"pol-01", "pol-08", "pol-09", "pol-09"}}, {"pol-08", {"pol-02", "pol-04", "pol-06"}},
    {"pol-09", {"pol-01", "pol-08"}}, {"chal-in", {"pol-01"}}, {"tro-out", {"pol-01"}}, {"wait-out", {"pol-01"}},
    {"succ-out", {"pol-01"}}, {"fail-out", {"pol-01"}}, Entry(kEntryFromSilence, {"chal-in"}),
    Entry(kFromTro, {"tro-out"}), Entry(kFromWait, {"wait-out"}), Entry(kFromSucc, {"succ-out"}),
    Entry(kFromFail, {"fail-out"}), Entry(kEntryDefault, {"pol-01", "pol-03", "pol-08"}),
};
// 5 intr
constexpr MoodRow kIntr[] = {
    {"intr-01", {"intr-02", "intr-03", "intr-07", "intr-10"}}, {"intr-02", {"intr-03", "intr-04", "intr-09"}},
    {"intr-03", {"intr-04", "intr-08", "intr-10"}}, {"intr-04", {"intr-05", "intr-06", "intr-07", "intr-08"}},
    {"intr-05", {"intr-01", "intr-03", "intr-06", "intr-09"}},
    {"intr-06", {"intr-01", "intr-03", "intr-07", "intr-08"}}, {"intr-07", {"intr-02", "intr-05", "intr-09"}},
    {"intr-08", {"intr-02", "intr-05", "intr-07"}}, {"intr-09", {"intr-01", "intr-04", "intr-10"}},
    {"intr-10", {"intr-02", "intr-04", "intr-06", "intr-07"}}, {"chal-in", {"intr-01"}}, {"tro-out", {"intr-01"}},
    {"wait-out", {"intr-01"}}, {"succ-out", {"intr-01"}}, {"fail-out", {"intr-01"}},
    Entry(kEntryFromSilence, {"chal-in"}), Entry(kFromTro, {"tro-out"}), Entry(kFromWait, {"wait-out"}),
    Entry(kFromSucc, {"succ-out"}), Entry(kFromFail, {"fail-out"}),
    Entry(kEntryDefault, {"intr-01", "intr-04", "intr-07"}),
};
// 6 chal
constexpr MoodRow kChal[] = {
    {"chal-01", {"chal-07", "chal-08", "chal-10", "chal-12"}}, {"chal-02", {"chal-03", "chal-10", "chal-13"}},
    {"chal-03", {"chal-04", "chal-05", "chal-11", "chal-14"}},
    {"chal-04", {"chal-12", "chal-13", "chal-14", "chal-15"}},
    {"chal-05", {"chal-01", "chal-02", "chal-09", "chal-15"}},
    {"chal-06", {"chal-01", "chal-07", "chal-09", "chal-11"}},
    {"chal-07", {"chal-03", "chal-05", "chal-10", "chal-12"}},
    {"chal-08", {"chal-06", "chal-07", "chal-09", "chal-16"}},
    {"chal-09", {"chal-01", "chal-02", "chal-04", "chal-07"}},
    {"chal-10", {"chal-04", "chal-08", "chal-12", "chal-13"}},
    {"chal-11", {"chal-04", "chal-10", "chal-12", "chal-14"}},
    {"chal-12", {"chal-05", "chal-06", "chal-13", "chal-16"}},
    {"chal-13", {"chal-03", "chal-05", "chal-11", "chal-15"}},
    {"chal-14", {"chal-05", "chal-06", "chal-08", "chal-12"}}, {"chal-15", {"chal-01", "chal-08", "chal-16"}},
    {"chal-16", {"chal-02", "chal-06", "chal-11"}}, {"chal-in", {"chal-01"}}, {"tro-out", {"chal-01"}},
    {"wait-out", {"chal-01"}}, {"succ-out", {"chal-01"}}, {"fail-out", {"chal-01"}},
    Entry(kEntryFromSilence, {"chal-in"}), Entry(kFromTro, {"tro-out"}), Entry(kFromWait, {"wait-out"}),
    Entry(kFromSucc, {"succ-out"}), Entry(kFromFail, {"fail-out"}),
    Entry(kEntryDefault, {"chal-01", "chal-08", "chal-12"}),
};
// 7 conf
constexpr MoodRow kConf[] = {
    {"conf-01", {"conf-02", "conf-13"}}, {"conf-02", {"conf-03", "conf-06", "conf-09", "conf-13"}},
    {"conf-03", {"conf-06", "conf-08", "conf-10", "conf-13"}},
    {"conf-04", {"conf-02", "conf-05", "conf-09", "conf-13"}},
    {"conf-05", {"conf-02", "conf-03", "conf-06", "conf-14"}},
    {"conf-06", {"conf-01", "conf-04", "conf-07", "conf-08"}},
    {"conf-07", {"conf-02", "conf-04", "conf-08", "conf-09"}}, {"conf-08", {"conf-09"}},
    {"conf-09", {"conf-01", "conf-10", "conf-13"}}, {"conf-10", {"conf-11", "conf-12"}},
    {"conf-11", {"conf-01", "conf-04", "conf-12"}}, {"conf-12", {"conf-01", "conf-06", "conf-08", "conf-13"}},
    {"conf-13", {"conf-06", "conf-06", "conf-07"}}, {"conf-14", {"conf-02", "conf-09"}}, {"chal-in", {"conf-06"}},
    {"tro-out", {"conf-06"}}, {"wait-out", {"conf-06"}}, {"succ-out", {"conf-06"}}, {"fail-out", {"conf-06"}},
    Entry(kEntryFromSilence, {"chal-in"}), Entry(kFromTro, {"tro-out"}), Entry(kFromWait, {"wait-out"}),
    Entry(kFromSucc, {"succ-out"}), Entry(kFromFail, {"fail-out"}), Entry(kEntryDefault, {"conf-06"}),
};
// 8 panic
constexpr MoodRow kPanic[] = {
    {"panic-01", {"panic-05", "panic-09"}}, {"panic-02", {"panic-01", "panic-03"}},
    {"panic-03", {"panic-05", "panic-09"}}, {"panic-04", {"panic-08", "panic-10"}},
    {"panic-05", {"panic-06", "panic-10"}}, {"panic-06", {"panic-10", "panic-11", "panic-12"}},
    {"panic-07", {"panic-09", "panic-10", "panic-12"}}, {"panic-08", {"panic-05", "panic-12"}},
    {"panic-09", {"panic-04", "panic-07"}}, {"panic-10", {"panic-06", "panic-11"}},
    {"panic-11", {"panic-02", "panic-08"}}, {"panic-12", {"panic-05", "panic-10"}}, {"chal-in", {"panic-06"}},
    {"tro-out", {"panic-06"}}, {"wait-out", {"panic-06"}}, {"succ-out", {"panic-06"}}, {"fail-out", {"panic-06"}},
    Entry(kEntryFromSilence, {"chal-in"}), Entry(kFromTro, {"tro-out"}), Entry(kFromWait, {"wait-out"}),
    Entry(kFromSucc, {"succ-out"}), Entry(kFromFail, {"fail-out"}), Entry(kEntryDefault, {"panic-11"}),
};
// 9 clim
constexpr MoodRow kClim[] = {
    {"clim-01", {"clim-02"}}, {"clim-02", {"clim-03"}}, {"clim-03", {"clim-04"}}, {"clim-04", {"clim-05"}},
    {"clim-05", {"clim-06"}}, {"clim-06", {"clim-07"}}, {"clim-07", {"clim-01"}}, {"chal-in", {"clim-01"}},
    {"tro-out", {"clim-01"}}, {"wait-out", {"clim-01"}}, {"succ-out", {"clim-01"}}, {"fail-out", {"clim-01"}},
    Entry(kEntryFromSilence, {"chal-in"}), Entry(kFromTro, {"tro-out"}), Entry(kFromWait, {"wait-out"}),
    Entry(kFromSucc, {"succ-out"}), Entry(kFromFail, {"fail-out"}), Entry(kEntryDefault, {"clim-01"}),
};
// 10 fail
constexpr MoodRow kFail[] = {
    {"fail-01", {"fail-02", "fail-02", "fail-03", "fail-05"}},
    {"fail-02", {"fail-03", "fail-03", "fail-04", "fail-05"}}, {"fail-03", {"fail-04"}},
    {"fail-04", {"fail-01", "fail-05"}}, {"fail-05", {"fail-06", "fail-07"}}, {"fail-06", {"fail-07"}},
    {"fail-07", {"fail-01"}}, {"fail-in", {"fail-01"}}, Entry(kEntryFromSilence, {"fail-01"}),
    Entry(kEntryDefault, {"fail-in"}),
};
// 11 succ
constexpr MoodRow kSucc[] = {
    {"succ-01", {"succ-02"}}, {"succ-02", {"succ-03", "succ-04"}}, {"succ-03", {"succ-01", "succ-04"}},
    {"succ-04", {"succ-05"}}, {"succ-05", {"succ-01", "succ-06", "succ-08"}}, {"succ-06", {"succ-04", "succ-07"}},
    {"succ-07", {"succ-01", "succ-02", "succ-04", "succ-08"}}, {"succ-08", {"succ-02", "succ-06"}},
    {"succ-in", {"succ-01"}}, Entry(kEntryFromSilence, {"succ-01"}), Entry(kEntryDefault, {"succ-in"}),
};

// Indexed by mood - 1; this order fixes which table each mood number walks.
constexpr std::span<const MoodRow> kMoodRows[kMusicMoodCount] = {kTro,  kWait,  kKlt,  kPol,  kIntr, kChal,
                                                                  kConf, kPanic, kClim, kFail, kSucc};

// Only a strictly higher priority lets a new sting replace a pending one.
struct StingRow {
    const char* name;
    int16_t priority;
};
// Indexed by sting - 1; sting 2 has no name and picks from kSmallWin instead.
constexpr StingRow kStings[kMusicStingCount] = {
    {"s-win-lg", 10}, {nullptr, 2},     {"s-los-lg", 9},  {"s-los-sm", 1},  {"s-ob1-pa", 15}, {"s-ob1-fa", 14},
    {"s-ob2-pa", 13}, {"s-ob2-fa", 12}, {"s-ob3-pa", 11}, {"s-zvt-lg", 8},  {"s-zvt-sm", 5},  {"s-klt-lg", 7},
    {"s-klt-sm", 4},  {"s-neu-lg", 6},  {"s-neu-sm", 3},  {"s-eject", 20},  {"s-hyper", 20},
};
// Sting 2's choice.
constexpr MoodRow kSmallWin = {"s-win", {"s-win-1", "s-win-2", "s-win-3", "s-win-4"}};

// Indexed by mood (1 or 2) and intensity; bit i enables part i. For example, 0x9DC3 turns on parts
// 0, 1, 6, 7, 8, 10, 11, 12 and 15.
constexpr uint16_t kPartMasks[2][kMostMusicIntensity + 1] = {
    {0x9DC3, 0xBDC3, 0xBD47, 0xFF46, 0xFF76, 0xFF7E},
    {0x7D83, 0xFDC3, 0xFDC5, 0xFFC5, 0xFBF5, 0xFBFD},
};

constexpr int kMostNodes = 32;
constexpr int kMostSegments = 160;
constexpr size_t kStoreNameLength = 8;  // a segment's name in the music store
constexpr int kParts = 16;
// Part-enable value for on; 0 is off.
constexpr int32_t kPartOn = 127;
constexpr int32_t kPartFade = 120;  // 1.2 s
// Mood 1 segments get intensity + 128 as their hook parameter.
constexpr int32_t kHookBase = 128;
// Starting values of the two registers MusicRandom steps; InitMusicDirector sets them.
constexpr uint32_t kSeedA = 0x2A6D365B;
constexpr uint32_t kSeedB = 0x1B3C4D5E;

// The destinations a row uses: those before the first empty one.
constexpr int DestinationCount(const MoodRow& row) {
    int count = 0;
    while (count < kMoodDestinations && !row.to[count].empty()) ++count;
    return count;
}

// A table the director can walk: at most kMostNodes rows, the named nodes
// first, every name fitting its field, and 1..4 destinations in each row
// (none after an empty one), each the name of a node of the same table.
constexpr bool MoodTableOk(std::span<const MoodRow> rows) {
    if (rows.empty() || rows.size() > kMostNodes) return false;
    bool entries = false;
    for (const MoodRow& row : rows) {
        entries = entries || row.name.empty();
        if (entries != row.name.empty() || row.name.size() >= kMusicNameSize) return false;
        const int count = DestinationCount(row);
        if (count == 0) return false;
        for (int d = 0; d < kMoodDestinations; ++d) {
            if (d >= count) {
                if (!row.to[d].empty()) return false;
                continue;
            }
            bool found = false;
            // Destinations may name only named nodes, so PickMoodDestination always finds its
            // target in the same table.
            for (const MoodRow& node : rows) found = found || (!node.name.empty() && node.name == row.to[d]);
            if (!found) return false;
        }
    }
    return true;
}

constexpr bool EveryMoodTableOk() {
    for (std::span<const MoodRow> rows : kMoodRows)
        if (!MoodTableOk(rows)) return false;
    return true;
}
static_assert(EveryMoodTableOk(), "a mood table the director cannot walk");

// Every segment the director may load, each once: the mood tables' named
// nodes in mood order, the stings, sting 2's choices.
struct SegmentList {
    // Pointers into the row literals, kept in first-seen order.
    std::array<const char*, kMostSegments> names{};
    int count = 0;
    bool overflow = false;  // a name found no room
    bool tooLong = false;   // a name longer than the store's

    // Duplicates are kept once; "chal-in", for example, appears in many tables but is listed once.
    // tooLong is checked for every new name before the room check.
    constexpr void Add(std::string_view name) {
        for (int i = 0; i < count; ++i)
            if (name == names[i]) return;
        tooLong = tooLong || name.size() > kStoreNameLength;
        if (count == kMostSegments) {
            overflow = true;
            return;
        }
        names[count++] = name.data();  // a literal, NUL-terminated
    }
};

// Named nodes come first in mood order, then the named stings, then the small-win choices;
// evaluated at compile time for kSegments.
constexpr SegmentList MakeSegmentList() {
    SegmentList list;
    for (std::span<const MoodRow> rows : kMoodRows)
        for (const MoodRow& row : rows)
            if (!row.name.empty()) list.Add(row.name);
    for (const StingRow& s : kStings)
        if (s.name != nullptr) list.Add(s.name);
    for (int d = 0; d < DestinationCount(kSmallWin); ++d) list.Add(kSmallWin.to[d]);
    return list;
}

constexpr SegmentList kSegments = MakeSegmentList();
static_assert(!kSegments.overflow, "more music segments than the list holds");
static_assert(!kSegments.tooLong, "a music segment name longer than the store's");

// The run-time tables: the nodes with their remaining-destination masks.
struct Tables {
    // Mutable copies, so each node's mask of unused destinations persists between choices.
    MoodNode nodes[kMusicMoodCount][kMostNodes];
    // Rows per mood, copied from its constexpr table.
    int16_t counts[kMusicMoodCount];
    MoodNode smallWin;
};

// Truncates to leave room for a NUL and zero-pads the rest; MoodTableOk already guarantees names
// fit.
void CopyName(char (&to)[kMusicNameSize], std::string_view from) {
    std::memset(to, 0, sizeof to);
    from.copy(to, std::min(from.size(), sizeof to - 1));
}

// An entry record keeps its code in sequence[0] with an empty name, which EntryRecord relies on.
// mask starts at 0, which ChooseMoodDestination reads as all destinations available.
MoodNode NodeOf(const MoodRow& row) {
    MoodNode n{};
    if (row.name.empty()) {
        n.sequence[0] = static_cast<char>(row.entry);
    } else {
        CopyName(n.name, row.name);
        CopyName(n.sequence, row.name);
    }
    n.count = static_cast<uint8_t>(DestinationCount(row));
    for (int d = 0; d < n.count; ++d) CopyName(n.destinations[d], row.to[d]);
    return n;
}

// Clearing counts before appending means a rebuild also clears every mask.
void BuildTables(Tables& t) {
    t = Tables{};
    for (int m = 0; m < kMusicMoodCount; ++m)
        for (const MoodRow& row : kMoodRows[m]) t.nodes[m][t.counts[m]++] = NodeOf(row);
    t.smallWin = NodeOf(kSmallWin);
}

// Built on first use; GetMoodTable, StartMusicSting and ResetMusicState all reach the tables
// through here.
Tables& TheTables() {
    static Tables tables;
    static bool built = false;
    if (!built) {
        BuildTables(tables);
        built = true;
    }
    return tables;
}

// ------------------------------------------------------------------ state

MusicDirectorState director;

// The last part-mask update, kept from one flight to the next.
struct LastPartMask {
    int16_t intensity = 0;
    // The handle at the last update. A different handle at the same intensity gets its parts set
    // at once, without a fade.
    intptr_t segment = 0;
};
LastPartMask lastPartMask;

bool Bit(uint16_t mask, int i) { return ((mask >> i) & 1) != 0; }

// The first entry record of the mood's table whose code is `code` or the
// default (either, as they come).
MoodNode* EntryRecord(int16_t mood, uint8_t code, bool orDefault) {
    const MoodTable t = GetMoodTable(mood);
    for (int16_t i = 0; i < t.count; ++i) {
        MoodNode& n = t.nodes[i];
        const uint8_t entry = static_cast<uint8_t>(n.sequence[0]);
        // Named nodes are skipped by their non-empty name. A table that has neither the code nor a
        // default gives null.
        if (n.name[0] == 0 && (entry == code || (orDefault && entry == kEntryDefault))) return &n;
    }
    return nullptr;
}

// A segment is the one of that name when the sound list holds it under
// that handle.
bool IsSegment(intptr_t handle, const char* name) { return handle != 0 && handle == KxFindSound(name); }

// Points trigger 0 of the segment at OnMusicMarker, which re-arms it on each call.
void ArmMarker(intptr_t segment) { KxSetTrigger(segment, 0, pc::KxRoutineAction(&OnMusicMarker)); }

// A result of 0 means the segment did not load; callers then stop the music.
intptr_t LoadSegment(const char* name) {
    const intptr_t handle = KxLoadSound(name);
    if (handle != 0) KxDebugPrint("Music: %s is sound %d", reinterpret_cast<intptr_t>(name), handle);
    return handle;
}

// Stops every sound and forgets every segment: mood 0.
void StopMusic() {
    // Intensity, the random registers and the node masks are kept; only the handles, sting and
    // moods go.
    KxStopAllSounds();
    KxReleaseAllSounds();
    director.mood = 0;
    director.lastChosen = nullptr;
    director.playing = 0;
    director.queued = 0;
    director.sting = 0;
    director.stingNumber = 0;
    director.stingPriority = 0;
    director.playingMood = 0;
}

// A segment that does not load stops the director.
void FailLoad(const char* text, const char* name) {
    KxDebugPrint(text, reinterpret_cast<intptr_t>(name));
    StopMusic();
}
constexpr const char* kNoFile = "Unable to load file %s...";
constexpr const char* kNoSequence = "Unable to load sequence %s...";

// Replaces the queued segment, the engine paused meanwhile.
void QueueSegment(intptr_t segment, MoodNode* node) {
    KxPause();
    // The previous queued segment is released, so at most one waits at a time.
    if (director.queued != 0) KxReleaseSound(director.queued);
    director.queued = segment;
    director.lastChosen = node;
    KxResume();
}

// The next segment takes over from the playing one: at once (type 1) or
// 90 ms later.
void HandOver(intptr_t type, intptr_t from, intptr_t to) {
    if (type == 1) KxSwapSound(from, to);
    else KxDeferCommand(9, pc::KX_OP_STOP_SOUND, {from});
}

// A waiting segment starts and becomes the playing one, its marker armed.
void TakeOver(intptr_t type, intptr_t from, intptr_t to) {
    KxStartMusic(to, 0);
    KxReleaseSound(to);
    HandOver(type, from, to);
    ArmMarker(to);
    director.playing = to;
}

// Sets all 16 parts at once from the mask, with no fade.
void SetParts(intptr_t segment, uint16_t mask) {
    for (int i = 0; i < kParts; ++i) KxSetParam(segment, pc::KX_PARAM_PART_ENABLE + i, Bit(mask, i) ? kPartOn : 0);
}

// Mood 1 segments other than "tro-in" and "wait-seq" get the hook value. When intensity changed,
// they fade from the old mask to the new one; right after "tro-in" they fade from the intensity-0
// mask; a new segment at the same intensity takes the mask directly. For example, intensity 0 to 1
// differs only in bit 13, so part 13 fades on over kPartFade. Mood 2 segments other than "wait-in"
// and "wait-seq" take their mask at once. The update is recorded in every case.
void ApplyMusicPartMask() {
    const intptr_t playing = director.playing;
    const int16_t intensity = director.intensity;
    if (director.playingMood == 1 && !IsSegment(playing, "tro-in") && !IsSegment(playing, "wait-seq")) {
        KxSetParam(playing, pc::KX_PARAM_HOOK, intensity + kHookBase);
        const uint16_t now = MusicPartMask(1, intensity);
        const bool changed = intensity != lastPartMask.intensity;
        if (changed || IsSegment(lastPartMask.segment, "tro-in")) {
            const uint16_t from = MusicPartMask(1, changed ? lastPartMask.intensity : 0);
            for (int i = 0; i < kParts; ++i) {
                // Each part is set to its old state first, so any fade starts from there.
                KxSetParam(playing, pc::KX_PARAM_PART_ENABLE + i, Bit(from, i) ? kPartOn : 0);
                if (Bit(from, i) != Bit(now, i))
                    KxFadeParam(playing, pc::KX_PARAM_PART_ENABLE + i, Bit(now, i) ? kPartOn : 0, kPartFade);
            }
        } else if (playing != lastPartMask.segment) {
            SetParts(playing, now);
        }
    } else if (director.playingMood == 2 && !IsSegment(playing, "wait-in") && !IsSegment(playing, "wait-seq")) {
        SetParts(playing, MusicPartMask(2, intensity));
    }
    lastPartMask = {intensity, playing};
}

void SwitchMusicMood(int16_t mood) {
    if (mood == 0) {
        StopMusic();
        return;
    }
    // From silence, two segments load before anything starts: the entry's node to play and that
    // node's next destination to queue. If either fails, all music stops, including the segment
    // already loaded.
    if (director.mood == 0) {
        MoodNode* entry = EntryRecord(mood, kEntryFromSilence, true);
        MoodNode* node = PickMoodDestination(*entry, mood);
        const intptr_t playing = LoadSegment(node->sequence);
        if (playing == 0) return FailLoad(kNoFile, node->sequence);
        director.playing = playing;
        MoodNode* next = PickMoodDestination(*node, mood);
        const intptr_t queued = LoadSegment(next->sequence);
        if (queued == 0) return FailLoad(kNoFile, next->sequence);
        director.queued = queued;
        director.lastChosen = next;
        director.mood = mood;
        KxStartMusic(playing, 0);
        KxReleaseSound(playing);
        ArmMarker(playing);
        // playingMood follows the segment actually heard, which here matches at once.
        director.playingMood = mood;
        ApplyMusicPartMask();
        return;
    }
    // From another mood, the entry record for the mood being left is used. The new node is only
    // queued, and playingMood keeps the old mood until OnMusicMarker hands over.
    MoodNode* entry = EntryRecord(mood, static_cast<uint8_t>(director.mood), true);
    MoodNode* node = PickMoodDestination(*entry, mood);
    // Avoids queuing the node chosen last by stepping once more along its destinations.
    if (node == director.lastChosen) node = PickMoodDestination(*node, mood);
    const intptr_t segment = LoadSegment(node->sequence);
    if (segment == 0) return FailLoad(kNoFile, node->sequence);
    QueueSegment(segment, node);
    director.mood = mood;
}

void StartMusicSting(int16_t sting) {
    // An equal or lower priority leaves the pending sting in place and drops the new one.
    const int16_t priority = MusicStingPriority(sting);
    KxPause();
    if (director.sting != 0) {
        if (director.stingPriority >= priority) {
            KxResume();
            return;
        }
        KxReleaseSound(director.sting);
        director.sting = 0;
        director.stingNumber = 0;
        director.stingPriority = 0;
    }
    const char* name = MusicStingName(sting);
    // Names come only from kStings, so a null name means sting 2, and one of the four small-win
    // segments is picked, each used once per round.
    if (name == nullptr) name = TheTables().smallWin.destinations[ChooseMoodDestination(TheTables().smallWin)];
    const intptr_t segment = LoadSegment(name);
    if (segment == 0) {
        KxResume();
        return FailLoad(kNoSequence, name);
    }
    director.sting = segment;
    director.stingNumber = sting;
    director.stingPriority = priority;
    KxResume();
    // In moods 1 and 2 the after-sting entry's node replaces the queued segment, with no fallback
    // to the default; other moods keep theirs.
    if (director.mood != 1 && director.mood != 2) return;
    MoodNode* entry = EntryRecord(director.mood, kEntryAfterSting, false);
    if (entry == nullptr) return;
    MoodNode* node = PickMoodDestination(*entry, director.mood);
    const intptr_t next = LoadSegment(node->sequence);
    if (next == 0) return FailLoad(kNoFile, node->sequence);
    QueueSegment(next, node);
}

}  // namespace

// ------------------------------------------------------------------ tables

MoodTable GetMoodTable(int16_t mood) {
    // Moods 1..11 only, else an empty table. The nodes are the mutable copies, so callers change
    // their masks.
    if (mood < 1 || mood > kMusicMoodCount) return {nullptr, 0};
    Tables& t = TheTables();
    return {t.nodes[mood - 1], t.counts[mood - 1]};
}

const char* MusicStingName(int16_t sting) {
    return sting >= 1 && sting <= kMusicStingCount ? kStings[sting - 1].name : nullptr;
}

int16_t MusicStingPriority(int16_t sting) {
    return sting >= 1 && sting <= kMusicStingCount ? kStings[sting - 1].priority : 0;
}

int MusicSegmentCount() { return kSegments.count; }

const char* MusicSegmentName(int index) {
    return index >= 0 && index < kSegments.count ? kSegments.names[index] : nullptr;
}

// Only moods 1 and 2 have masks; any other mood, or an intensity outside 0..kMostMusicIntensity,
// gives 0, all parts off.
uint16_t MusicPartMask(int16_t mood, int16_t intensity) {
    if ((mood != 1 && mood != 2) || intensity < 0 || intensity > kMostMusicIntensity) return 0;
    return kPartMasks[mood - 1][intensity];
}

const MusicDirectorState& GetMusicDirectorState() { return director; }

// ------------------------------------------------------------------ choices

int16_t MusicRandom(int16_t lo, int16_t hi) {
    // Register a steps 23 times and b 37 times. Each shift feeds in bit 30 XOR a bit taken from
    // the other register's bit 29, inverted: b's before b steps, a's after a stepped. The low 16
    // bits of both are added modulo 65536 and scaled into lo..hi. For example, lo 0, hi 3 and r
    // 0x8000 give 4 x 32768 >> 16 = 2.
    uint32_t a = director.randomA;
    uint32_t b = director.randomB;
    const uint32_t f = ((b >> 29) & 1) == 0 ? 1 : 0;
    for (int i = 0; i < 23; ++i) a = (a << 1) + (((a >> 30) & 1) ^ f);
    const uint32_t g = ((a >> 29) & 1) == 0 ? 1 : 0;
    for (int i = 0; i < 37; ++i) b = (b << 1) + (((b >> 30) & 1) ^ g);
    director.randomA = a;
    director.randomB = b;
    const int64_t r = ((a & 0xFFFF) + (b & 0xFFFF)) & 0xFFFF;
    // With hi = lo - 1 the width is 0, so the result is lo.
    return static_cast<int16_t>(lo + (((int64_t{hi} - lo + 1) * r) >> 16));
}

// mask holds the destinations not yet used this round, and an empty mask is refilled with all of
// them. After taking i, an emptied mask is refilled with all but i, so no destination follows
// itself across rounds. For example, with 3 destinations, taking 1, 0 and 2 leaves 0b101, then
// 0b100, then a refill to 0b011. A name listed twice in a row is weighted double; a single
// destination is always taken.
int32_t ChooseMoodDestination(MoodNode& node) {
    const int count = std::min<int>(node.count, kMoodDestinations);
    const uint8_t full = static_cast<uint8_t>((1u << count) - 1);
    if (node.mask == 0) node.mask = full;
    const int available = std::popcount(static_cast<uint8_t>(node.mask & full));
    int r = MusicRandom(0, static_cast<int16_t>(available - 1));
    for (int i = 0; i < count; ++i) {
        if (!Bit(node.mask, i)) continue;
        if (r-- != 0) continue;
        node.mask = static_cast<uint8_t>(node.mask & ~(1u << i));
        if (node.mask == 0) node.mask = static_cast<uint8_t>(full & ~(1u << i));
        return i;
    }
    KxDebugPrint("Script Err: couldn't find bit");
    return 0;
}

// Returns a node of the mood's own table, so its mask carries over to the next pick. A node
// without destinations, or a name not found, gives back the node passed in.
MoodNode* PickMoodDestination(MoodNode& node, int16_t mood) {
    if (node.count == 0) {
        KxDebugPrint("Script Err: no dest count...");
        return &node;
    }
    const char* name = node.destinations[ChooseMoodDestination(node)];
    const MoodTable t = GetMoodTable(mood);
    for (int16_t i = 0; i < t.count; ++i)
        if (t.nodes[i].name[0] != 0 && std::strcmp(t.nodes[i].name, name) == 0) return &t.nodes[i];
    KxDebugPrint("Unable to find sdp for %s...", reinterpret_cast<intptr_t>(name));
    return &node;
}

// ------------------------------------------------------------------ operations

void InitMusicDirector() {
    // Keeps intensity and restarts the random sequence from the same seeds; node masks are not
    // reset here.
    const int16_t intensity = director.intensity;
    director = MusicDirectorState{};
    director.intensity = intensity;
    director.randomA = kSeedA;
    director.randomB = kSeedB;
}

// Out-of-range moods and the current mood change nothing. Returns the mood in effect, which is 0
// after a load failure.
int16_t RequestMusicMood(int16_t mood) {
    if (mood >= 0 && mood <= kMusicMoodCount && mood != director.mood) SwitchMusicMood(mood);
    return director.mood;
}

// Only index 0 exists. A negative value just reads; larger values are capped at
// kMostMusicIntensity and take effect at the next ApplyMusicPartMask.
int16_t MusicIntensity(int16_t index, int16_t value) {
    if (index != 0) return 0;
    if (value >= 0) director.intensity = std::min(value, kMostMusicIntensity);
    return director.intensity;
}

// Refills the queue after OnMusicMarker consumed it, continuing the walk from the node last
// queued. Nothing is queued while a segment waits or no mood is set; always returns 0.
int16_t ServiceFlightMusic() {
    if (director.mood != 0 && director.queued == 0 && director.lastChosen != nullptr) {
        MoodNode* node = PickMoodDestination(*director.lastChosen, director.mood);
        const intptr_t segment = LoadSegment(node->sequence);
        if (segment == 0) FailLoad(kNoFile, node->sequence);
        else QueueSegment(segment, node);
    }
    KxFreeIdleSounds();
    return 0;
}

// A sting starts only when it is in range and the playing segment reports a positive playing
// parameter. Returns the sting number in effect, which OnMusicMarker clears when a queued segment
// takes over.
int16_t PlayMusicSting(int16_t sting) {
    if (sting > 0 && sting <= kMusicStingCount && director.playing != 0 &&
        KxGetParam(director.playing, pc::KX_PARAM_PLAYING) > 0)
        StartMusicSting(sting);
    return director.stingNumber;
}

// Runs on each marker of the playing segment; notification is the handover type passed to
// TakeOver. When the old segment carried (carry's low 16 bits non-zero), its part values are
// copied onto the new playing segment; otherwise the part masks are applied afresh. A pending
// sting wins over the queued segment and sets playingMood 0, which ApplyMusicPartMask leaves
// alone. A queued segment takes over on notification 1, or on 2 only once the mood has changed.
void OnMusicMarker(intptr_t notification) {
    const intptr_t playing = director.playing;
    if (playing == 0) return;
    ArmMarker(playing);
    const intptr_t carry = KxGetParam(playing, pc::KX_PARAM_CARRY);
    const bool carried = (carry & 0xFFFF) != 0;
    intptr_t parts[kParts] = {};
    if (carried)
        for (int i = 0; i < kParts; ++i) parts[i] = KxGetParam(playing, pc::KX_PARAM_PART_ENABLE + i);

    // A marker from the sting while it is the playing segment releases it and clears the pending
    // sting.
    if (director.sting != 0 && director.sting == playing) {
        KxReleaseSound(director.sting);
        director.sting = 0;
        director.stingPriority = 0;
    }
    if (director.sting != 0) {
        TakeOver(notification, playing, director.sting);
        director.sting = 0;
        director.stingPriority = 0;
        director.playingMood = 0;
    } else if (director.queued != 0 && director.queued == playing) {
        KxReleaseSound(director.queued);
        director.queued = 0;
    } else if (director.queued != 0 &&
               (notification == 1 || (notification == 2 && director.playingMood != director.mood))) {
        TakeOver(notification, playing, director.queued);
        director.queued = 0;
        director.stingNumber = 0;
        director.playingMood = director.mood;
    }

    if (carried) {
        KxSetParam(director.playing, pc::KX_PARAM_CARRY, carry);
        for (int i = 0; i < kParts; ++i) KxSetParam(director.playing, pc::KX_PARAM_PART_ENABLE + i, parts[i]);
    } else {
        ApplyMusicPartMask();
    }
}

// Clears everything, including the random registers and the kept part-mask update, and rebuilds
// the tables so every mask starts empty.
void ResetMusicState() {
    director = MusicDirectorState{};
    lastPartMask = LastPartMask{};
    BuildTables(TheTables());
}
