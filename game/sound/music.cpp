#include "game/sound/music.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "game/sound/kalix.h"

namespace {

// ------------------------------------------------------------------ tables

// Each mood's named nodes ("node:destination destination ...;") and entry
// records ("code:destination ...;"), in table order.
struct MoodSpec {
    const char* nodes;
    const char* entries;
};

constexpr MoodSpec kMoodSpecs[kMusicMoodCount] = {
    // 1 tro
    {"tro-01:tro-02;tro-02:tro-03;tro-03:tro-04;tro-04:tro-05;tro-05:tro-06;tro-06:tro-07;tro-07:tro-08;"
     "tro-08:tro-01;tro-in:tro-01;wait-in:tro-01;wait-seq:tro-01",
     "0:tro-in;12:wait-in;13:wait-seq"},
    // 2 wait
    {"wait-01:wait-02 wait-05 wait-06;wait-02:wait-03 wait-04 wait-05 wait-06;"
     "wait-03:wait-01 wait-02 wait-04 wait-05;wait-04:wait-01 wait-02 wait-05 wait-06;"
     "wait-05:wait-01 wait-02 wait-04 wait-06;wait-06:wait-01 wait-02 wait-04 wait-05;wait-in:wait-01;"
     "wait-seq:wait-04",
     "0:wait-01;1:wait-01;12:wait-in;13:wait-seq"},
    // 3 klt
    {"klt-01:klt-02 klt-03 klt-04 klt-13;klt-02:klt-03 klt-04 klt-06 klt-07;klt-03:klt-04 klt-04 klt-06 klt-08;"
     "klt-04:klt-03 klt-03 klt-06 klt-11;klt-05:klt-01 klt-04 klt-06 klt-08;klt-06:klt-07 klt-08 klt-09 klt-12;"
     "klt-07:klt-08 klt-09 klt-10 klt-12;klt-08:klt-01 klt-04 klt-09 klt-12;klt-09:klt-08 klt-10 klt-12 klt-13;"
     "klt-10:klt-01 klt-04 klt-11 klt-13;klt-11:klt-04 klt-06 klt-13;klt-12:klt-07 klt-10;"
     "klt-13:klt-01 klt-03 klt-14 klt-14;klt-14:klt-10;"
     "chal-in:klt-01;tro-out:klt-01;wait-out:klt-01;succ-out:klt-01;fail-out:klt-01",
     "0:chal-in;1:tro-out;2:wait-out;11:succ-out;10:fail-out;12:klt-01 klt-06 klt-13"},
    // 4 pol
    {"pol-01:pol-02 pol-02 pol-04 pol-09;pol-02:pol-03;pol-03:pol-02 pol-04 pol-05 pol-06;"
     "pol-04:pol-02 pol-03 pol-03 pol-05;pol-05:pol-02 pol-02 pol-03 pol-04;pol-06:pol-07;"
     "pol-07:pol-01 pol-08 pol-09 pol-09;pol-08:pol-02 pol-04 pol-06;pol-09:pol-01 pol-08;"
     "chal-in:pol-01;tro-out:pol-01;wait-out:pol-01;succ-out:pol-01;fail-out:pol-01",
     "0:chal-in;1:tro-out;2:wait-out;11:succ-out;10:fail-out;12:pol-01 pol-03 pol-08"},
    // 5 intr
    {"intr-01:intr-02 intr-03 intr-07 intr-10;intr-02:intr-03 intr-04 intr-09;intr-03:intr-04 intr-08 intr-10;"
     "intr-04:intr-05 intr-06 intr-07 intr-08;intr-05:intr-01 intr-03 intr-06 intr-09;"
     "intr-06:intr-01 intr-03 intr-07 intr-08;intr-07:intr-02 intr-05 intr-09;intr-08:intr-02 intr-05 intr-07;"
     "intr-09:intr-01 intr-04 intr-10;intr-10:intr-02 intr-04 intr-06 intr-07;"
     "chal-in:intr-01;tro-out:intr-01;wait-out:intr-01;succ-out:intr-01;fail-out:intr-01",
     "0:chal-in;1:tro-out;2:wait-out;11:succ-out;10:fail-out;12:intr-01 intr-04 intr-07"},
    // 6 chal
    {"chal-01:chal-07 chal-08 chal-10 chal-12;chal-02:chal-03 chal-10 chal-13;"
     "chal-03:chal-04 chal-05 chal-11 chal-14;chal-04:chal-12 chal-13 chal-14 chal-15;"
     "chal-05:chal-01 chal-02 chal-09 chal-15;chal-06:chal-01 chal-07 chal-09 chal-11;"
     "chal-07:chal-03 chal-05 chal-10 chal-12;chal-08:chal-06 chal-07 chal-09 chal-16;"
     "chal-09:chal-01 chal-02 chal-04 chal-07;chal-10:chal-04 chal-08 chal-12 chal-13;"
     "chal-11:chal-04 chal-10 chal-12 chal-14;chal-12:chal-05 chal-06 chal-13 chal-16;"
     "chal-13:chal-03 chal-05 chal-11 chal-15;chal-14:chal-05 chal-06 chal-08 chal-12;"
     "chal-15:chal-01 chal-08 chal-16;chal-16:chal-02 chal-06 chal-11;"
     "chal-in:chal-01;tro-out:chal-01;wait-out:chal-01;succ-out:chal-01;fail-out:chal-01",
     "0:chal-in;1:tro-out;2:wait-out;11:succ-out;10:fail-out;12:chal-01 chal-08 chal-12"},
    // 7 conf
    {"conf-01:conf-02 conf-13;conf-02:conf-03 conf-06 conf-09 conf-13;conf-03:conf-06 conf-08 conf-10 conf-13;"
     "conf-04:conf-02 conf-05 conf-09 conf-13;conf-05:conf-02 conf-03 conf-06 conf-14;"
     "conf-06:conf-01 conf-04 conf-07 conf-08;conf-07:conf-02 conf-04 conf-08 conf-09;conf-08:conf-09;"
     "conf-09:conf-01 conf-10 conf-13;conf-10:conf-11 conf-12;conf-11:conf-01 conf-04 conf-12;"
     "conf-12:conf-01 conf-06 conf-08 conf-13;conf-13:conf-06 conf-06 conf-07;conf-14:conf-02 conf-09;"
     "chal-in:conf-06;tro-out:conf-06;wait-out:conf-06;succ-out:conf-06;fail-out:conf-06",
     "0:chal-in;1:tro-out;2:wait-out;11:succ-out;10:fail-out;12:conf-06"},
    // 8 panic
    {"panic-01:panic-05 panic-09;panic-02:panic-01 panic-03;panic-03:panic-05 panic-09;"
     "panic-04:panic-08 panic-10;panic-05:panic-06 panic-10;panic-06:panic-10 panic-11 panic-12;"
     "panic-07:panic-09 panic-10 panic-12;panic-08:panic-05 panic-12;panic-09:panic-04 panic-07;"
     "panic-10:panic-06 panic-11;panic-11:panic-02 panic-08;panic-12:panic-05 panic-10;"
     "chal-in:panic-06;tro-out:panic-06;wait-out:panic-06;succ-out:panic-06;fail-out:panic-06",
     "0:chal-in;1:tro-out;2:wait-out;11:succ-out;10:fail-out;12:panic-11"},
    // 9 clim
    {"clim-01:clim-02;clim-02:clim-03;clim-03:clim-04;clim-04:clim-05;clim-05:clim-06;clim-06:clim-07;"
     "clim-07:clim-01;chal-in:clim-01;tro-out:clim-01;wait-out:clim-01;succ-out:clim-01;fail-out:clim-01",
     "0:chal-in;1:tro-out;2:wait-out;11:succ-out;10:fail-out;12:clim-01"},
    // 10 fail
    {"fail-01:fail-02 fail-02 fail-03 fail-05;fail-02:fail-03 fail-03 fail-04 fail-05;fail-03:fail-04;"
     "fail-04:fail-01 fail-05;fail-05:fail-06 fail-07;fail-06:fail-07;fail-07:fail-01;fail-in:fail-01",
     "0:fail-01;12:fail-in"},
    // 11 succ
    {"succ-01:succ-02;succ-02:succ-03 succ-04;succ-03:succ-01 succ-04;succ-04:succ-05;"
     "succ-05:succ-01 succ-06 succ-08;succ-06:succ-04 succ-07;succ-07:succ-01 succ-02 succ-04 succ-08;"
     "succ-08:succ-02 succ-06;succ-in:succ-01",
     "0:succ-01;12:succ-in"},
};

struct StingRow {
    const char* name;
    int16_t priority;
};
constexpr StingRow kStings[kMusicStingCount] = {
    {"s-win-lg", 10}, {nullptr, 2},     {"s-los-lg", 9},  {"s-los-sm", 1},  {"s-ob1-pa", 15}, {"s-ob1-fa", 14},
    {"s-ob2-pa", 13}, {"s-ob2-fa", 12}, {"s-ob3-pa", 11}, {"s-zvt-lg", 8},  {"s-zvt-sm", 5},  {"s-klt-lg", 7},
    {"s-klt-sm", 4},  {"s-neu-lg", 6},  {"s-neu-sm", 3},  {"s-eject", 20},  {"s-hyper", 20},
};
constexpr const char* kSmallWins[kMoodDestinations] = {"s-win-1", "s-win-2", "s-win-3", "s-win-4"};

constexpr uint16_t kPartMasks[2][kMostMusicIntensity + 1] = {
    {0x9DC3, 0xBDC3, 0xBD47, 0xFF46, 0xFF76, 0xFF7E},
    {0x7D83, 0xFDC3, 0xFDC5, 0xFFC5, 0xFBF5, 0xFBFD},
};

constexpr int kMostNodes = 32;
constexpr int kMostSegments = 160;
constexpr int kParts = 16;
constexpr int32_t kPartOn = 127;
constexpr int32_t kPartFade = 120;  // 1.2 s
constexpr int32_t kHookBase = 128;
constexpr uint32_t kSeedA = 0x2A6D365B;
constexpr uint32_t kSeedB = 0x1B3C4D5E;

struct Tables {
    MoodNode nodes[kMusicMoodCount][kMostNodes];
    int16_t counts[kMusicMoodCount];
    MoodNode smallWin;  // sting 2's choice
    const char* segments[kMostSegments];
    int segmentCount;
};

void CopyName(char (&to)[kMusicNameSize], const char* from, size_t length) {
    std::memset(to, 0, sizeof to);
    std::memcpy(to, from, std::min(length, sizeof to - 1));
}

// Reads "head:word word;..." into nodes; entry records when `entries`.
void ReadSpec(const char* spec, bool entries, MoodNode* nodes, int16_t& count) {
    const char* at = spec;
    while (*at != 0) {
        MoodNode& n = nodes[count++];
        n = MoodNode{};
        const char* colon = std::strchr(at, ':');
        if (entries) {
            n.sequence[0] = static_cast<char>(std::atoi(at));
        } else {
            CopyName(n.name, at, static_cast<size_t>(colon - at));
            CopyName(n.sequence, at, static_cast<size_t>(colon - at));
        }
        at = colon + 1;
        while (*at != 0 && *at != ';') {
            const char* end = at;
            while (*end != 0 && *end != ';' && *end != ' ') ++end;
            CopyName(n.destinations[n.count++], at, static_cast<size_t>(end - at));
            at = *end == ' ' ? end + 1 : end;
        }
        if (*at == ';') ++at;
    }
}

void AddSegment(Tables& t, const char* name) {
    for (int i = 0; i < t.segmentCount; ++i)
        if (std::strcmp(t.segments[i], name) == 0) return;
    t.segments[t.segmentCount++] = name;
}

// Builds the tables in place (the segment list points into them).
void BuildTables(Tables& t) {
    t = Tables{};
    for (int m = 0; m < kMusicMoodCount; ++m) {
        ReadSpec(kMoodSpecs[m].nodes, false, t.nodes[m], t.counts[m]);
        ReadSpec(kMoodSpecs[m].entries, true, t.nodes[m], t.counts[m]);
        for (int i = 0; i < t.counts[m]; ++i)
            if (t.nodes[m][i].name[0] != 0) AddSegment(t, t.nodes[m][i].sequence);
    }
    for (const StingRow& s : kStings)
        if (s.name != nullptr) AddSegment(t, s.name);
    CopyName(t.smallWin.name, "s-win", 5);
    t.smallWin.count = kMoodDestinations;
    for (int i = 0; i < kMoodDestinations; ++i) {
        CopyName(t.smallWin.destinations[i], kSmallWins[i], std::strlen(kSmallWins[i]));
        AddSegment(t, kSmallWins[i]);
    }
}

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
        if (n.name[0] == 0 && (entry == code || (orDefault && entry == kEntryDefault))) return &n;
    }
    return nullptr;
}

// A segment is the one of that name when the sound list holds it under
// that handle.
bool IsSegment(intptr_t handle, const char* name) { return handle != 0 && handle == KxFindSound(name); }

void ArmMarker(intptr_t segment) { KxSetTrigger(segment, 0, pc::KxRoutineAction(&OnMusicMarker)); }

intptr_t LoadSegment(const char* name) {
    const intptr_t handle = KxLoadSound(name);
    if (handle != 0) KxDebugPrint("Music: %s is sound %d", reinterpret_cast<intptr_t>(name), handle);
    return handle;
}

// Stops every sound and forgets every segment: mood 0.
void StopMusic() {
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

void SetParts(intptr_t segment, uint16_t mask) {
    for (int i = 0; i < kParts; ++i) KxSetParam(segment, pc::KX_PARAM_PART_ENABLE + i, Bit(mask, i) ? kPartOn : 0);
}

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
        director.playingMood = mood;
        ApplyMusicPartMask();
        return;
    }
    MoodNode* entry = EntryRecord(mood, static_cast<uint8_t>(director.mood), true);
    MoodNode* node = PickMoodDestination(*entry, mood);
    if (node == director.lastChosen) node = PickMoodDestination(*node, mood);
    const intptr_t segment = LoadSegment(node->sequence);
    if (segment == 0) return FailLoad(kNoFile, node->sequence);
    QueueSegment(segment, node);
    director.mood = mood;
}

void StartMusicSting(int16_t sting) {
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

int MusicSegmentCount() { return TheTables().segmentCount; }

const char* MusicSegmentName(int index) {
    return index >= 0 && index < MusicSegmentCount() ? TheTables().segments[index] : nullptr;
}

uint16_t MusicPartMask(int16_t mood, int16_t intensity) {
    if ((mood != 1 && mood != 2) || intensity < 0 || intensity > kMostMusicIntensity) return 0;
    return kPartMasks[mood - 1][intensity];
}

const MusicDirectorState& GetMusicDirectorState() { return director; }

// ------------------------------------------------------------------ choices

int16_t MusicRandom(int16_t lo, int16_t hi) {
    uint32_t a = director.randomA;
    uint32_t b = director.randomB;
    const uint32_t f = ((b >> 29) & 1) == 0 ? 1 : 0;
    for (int i = 0; i < 23; ++i) a = (a << 1) + (((a >> 30) & 1) ^ f);
    const uint32_t g = ((a >> 29) & 1) == 0 ? 1 : 0;
    for (int i = 0; i < 37; ++i) b = (b << 1) + (((b >> 30) & 1) ^ g);
    director.randomA = a;
    director.randomB = b;
    const int64_t r = ((a & 0xFFFF) + (b & 0xFFFF)) & 0xFFFF;
    return static_cast<int16_t>(lo + (((int64_t{hi} - lo + 1) * r) >> 16));
}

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
    const int16_t intensity = director.intensity;
    director = MusicDirectorState{};
    director.intensity = intensity;
    director.randomA = kSeedA;
    director.randomB = kSeedB;
}

int16_t RequestMusicMood(int16_t mood) {
    if (mood >= 0 && mood <= kMusicMoodCount && mood != director.mood) SwitchMusicMood(mood);
    return director.mood;
}

int16_t MusicIntensity(int16_t index, int16_t value) {
    if (index != 0) return 0;
    if (value >= 0) director.intensity = std::min(value, kMostMusicIntensity);
    return director.intensity;
}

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

int16_t PlayMusicSting(int16_t sting) {
    if (sting > 0 && sting <= kMusicStingCount && director.playing != 0 &&
        KxGetParam(director.playing, pc::KX_PARAM_PLAYING) > 0)
        StartMusicSting(sting);
    return director.stingNumber;
}

void OnMusicMarker(intptr_t notification) {
    const intptr_t playing = director.playing;
    if (playing == 0) return;
    ArmMarker(playing);
    const intptr_t carry = KxGetParam(playing, pc::KX_PARAM_CARRY);
    const bool carried = (carry & 0xFFFF) != 0;
    intptr_t parts[kParts] = {};
    if (carried)
        for (int i = 0; i < kParts; ++i) parts[i] = KxGetParam(playing, pc::KX_PARAM_PART_ENABLE + i);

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

void ResetMusicState() {
    director = MusicDirectorState{};
    lastPartMask = LastPartMask{};
    BuildTables(TheTables());
}
