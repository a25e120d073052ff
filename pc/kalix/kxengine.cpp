/*
 * Carries out the music engine's operations for the current machine. kalixEntry and kalixService,
 * the two addresses the game holds, look up the current Machine and forward to its KalixEngine.
 * call copies and pads the arguments and refuses most operations until initialisation; dispatch
 * then routes each operation code. A fixed array of players holds the sounds: sequences in the
 * first kSequencePlayers slots and digital sounds after them. service, driven by the timer,
 * advances every sequence, runs the triggers that markers collected, steps fades and deferred
 * commands, and has render mix synthesiser and digital output into the machine's audio. Triggers
 * and deferred commands re-enter call, so a generation counter lets their loops notice that the
 * engine was reset under them.
 */
#include "pc/kalix/kxengine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "pc/audio.h"
#include "pc/kalix/kxmodule.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Ten milliseconds is the input rate divided by 100 in timer input clocks; counted in hundredths
// of a clock, that is the input rate itself. Fades and deferred delays are counted in these
// hundredths, so no division is needed.
constexpr int64_t kUnitClocks100 = Pit::kInputHz;  // 10 ms in hundredths of a timer input clock
// kFive127 divides out the five 0..127 factors of a sequence part's gain when render scales it to
// Q15; kThree127 does the same for the three factors of a digital sound.
constexpr int64_t kFive127 = 127ll * 127 * 127 * 127 * 127;
constexpr int64_t kThree127 = 127ll * 127 * 127;
// runDue treats trigger actions at or above this value as routine addresses and ignores values
// between the last operation code and this bound.
constexpr intptr_t kLeastRoutine = 65536;

// Indexed by operation code for the trace, so the names must stay in code order, KX_OP_COUNT of
// them.
const char* const kOpNames[KX_OP_COUNT] = {
    "Initialize", "Terminate", "DebugPrint", "Pause",    "Resume",  "Code5",     "Code6",   "GroupVolume",
    "StartSound", "StopSound", "StopAll",    "NextSound", "SetParam", "GetParam", "FadeParam", "SetHook",
    "Code16",     "SetTrigger", "Code18",    "ClearTrigger", "Defer", "Jump",     "Scan",    "Code23",
    "Swap",       "Code25",    "Code26",     "Code27",   "Code28",
};

// Equal-power pan: left and right gains (Q15) of pan 0..127.
struct PanTable {
    int32_t left[128], right[128];
    // Gains follow the cosine and sine of pan/127 of a quarter turn, so left² + right² stays near
    // 32767² at every pan. Pan 0 is full left (32767, 0); pan 64 sits just past the middle, with
    // right slightly above left.
    PanTable() {
        for (int p = 0; p < 128; ++p) {
            double a = p / 127.0 * 1.5707963267948966;
            left[p] = static_cast<int32_t>(std::lround(32767.0 * std::cos(a)));
            right[p] = static_cast<int32_t>(std::lround(32767.0 * std::sin(a)));
        }
    }
};
// Built once, on first use; the engine's constructor calls this so the table exists before the
// service routine needs it.
const PanTable& pans() {
    static const PanTable table;
    return table;
}

// Clamps to the 0..127 range that volumes, pans and priorities share.
int32_t clamp127(intptr_t v) { return static_cast<int32_t>(std::clamp<intptr_t>(v, 0, 127)); }

// Part-enable parameters take up KX_PARAM_PART_ENABLE plus part numbers 0 through kKxSeqParts - 1.
bool isPartParam(intptr_t param) {
    return param >= KX_PARAM_PART_ENABLE && param < KX_PARAM_PART_ENABLE + kKxSeqParts;
}

// The printf-style debug text: only the six values given are used (a
// directive past them prints nothing) and a string is read to at most 255
// characters.
std::string formatDebug(const char* format, const intptr_t* values) {
    std::string out;
    if (format == nullptr) return out;
    int used = 0;
    size_t i = 0;
    // At most 1024 format characters are read, even when the format has no terminating NUL within
    // that length.
    const size_t most = 1024;
    while (i < most && format[i] != 0) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        size_t j = i + 1;
        std::string spec = "%";
        while (j < most && format[j] != 0 && std::strchr("-+ #0", format[j]) != nullptr) spec += format[j++];
        int width = 0;
        while (j < most && std::isdigit(static_cast<unsigned char>(format[j]))) width = std::min(64, width * 10 + (format[j++] - '0'));
        if (width > 0) spec += std::to_string(width);
        if (j < most && format[j] == '.') {
            int precision = 0;
            ++j;
            while (j < most && std::isdigit(static_cast<unsigned char>(format[j]))) precision = std::min(64, precision * 10 + (format[j++] - '0'));
            spec += '.';
            spec += std::to_string(precision);
        }
        while (j < most && (format[j] == 'l' || format[j] == 'h')) ++j;
        // A directive cut off by the end of the format ends the text there.
        if (j >= most || format[j] == 0) break;
        char conv = format[j++];
        i = j;
        if (conv == '%') {
            out += '%';
            continue;
        }
        // An unknown conversion, or any conversion after the sixth value, uses no value and prints
        // nothing. For example, "%f %d" with a first value of 5 prints " 5".
        if (std::strchr("diuxXocsp", conv) == nullptr || used >= 6) continue;
        intptr_t v = values[used++];
        char buffer[400];
        buffer[0] = 0;
        switch (conv) {
        case 'd':
        case 'i':
            spec += 'd';
            std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<int>(static_cast<int32_t>(v)));
            break;
        case 'c':
            spec += 'c';
            std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<int>(static_cast<unsigned char>(v)));
            break;
        case 's': {
            const char* s = reinterpret_cast<const char*>(v);
            std::string text = s == nullptr ? "(null)" : std::string(s, strnlen(s, 255));
            spec += 's';
            std::snprintf(buffer, sizeof buffer, spec.c_str(), text.c_str());
            break;
        }
        case 'p':
            // %p ignores flags and width and prints the value as bare hexadecimal.
            std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(v));
            break;
        default:
            spec += conv;
            std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned>(static_cast<uint32_t>(v)));
            break;
        }
        out += buffer;
    }
    return out;
}

}  // namespace

// With no current machine, every operation answers -1.
intptr_t kalixEntry(int32_t op, const intptr_t* args, int32_t count) {
    Machine* m = Machine::currentOrNull();
    return m == nullptr ? -1 : m->kalix().call(op, args, count);
}

// The routine written into the record's service slot; it does nothing when there is no current
// machine.
void kalixService() {
    Machine* m = Machine::currentOrNull();
    if (m != nullptr) m->kalix().service();
}

// ------------------------------------------------------------------ faded values

void KalixEngine::Faded::fadeTo(int32_t target, int64_t duration) {
    // A zero or negative duration sets the value at once. Otherwise the fade starts from the
    // current value, even in the middle of an earlier fade.
    if (duration <= 0) {
        set(target);
        return;
    }
    from = value;
    to = target;
    elapsed = 0;
    total = duration;
    fading = true;
}

void KalixEngine::Faded::step(int64_t d) {
    if (!fading) return;
    elapsed += d;
    if (elapsed >= total) {
        set(to);
        return;
    }
    // Linear in elapsed/total. For example, fading from 127 to 0 with total 1000 and elapsed 250
    // gives 127 + (-127 × 250 / 1000) = 127 - 31 = 96, because the division truncates toward zero.
    value = from + static_cast<int32_t>((int64_t(to) - from) * elapsed / total);
}

// ------------------------------------------------------------------ the gate

KalixEngine::KalixEngine(Machine& machine) : machine_(machine) { (void)pans(); }

void KalixEngine::setTrace(bool keep, bool echo) {
    traceKeep_ = keep;
    traceEcho_ = echo;
}

// Formats only when the trace is kept or echoed; a message longer than 511 characters is cut
// short.
void KalixEngine::note(const char* format, ...) {
    if (!traceKeep_ && !traceEcho_) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (traceKeep_) trace_.emplace_back(buffer);
    if (traceEcho_) std::fprintf(stderr, "kalix: %s\n", buffer);
}

// Arguments are copied into a zeroed local array of 3 + kOperands values. Missing arguments
// therefore read 0, arguments past that size are dropped, and no operation reads the caller's
// array past count. KX_OP_CODE25 is answered before any check; every other operation needs the
// engine initialised, except Initialize itself.
intptr_t KalixEngine::call(int32_t op, const intptr_t* args, int32_t count) {
    intptr_t a[3 + kOperands] = {};
    int32_t n = args == nullptr ? 0 : std::clamp<int32_t>(count, 0, 3 + kOperands);
    for (int32_t i = 0; i < n; ++i) a[i] = args[i];
    intptr_t result = -1;
    if (op == KX_OP_CODE25) {
        result = 0;
    } else if (op < 0 || op >= KX_OP_COUNT) {
        result = -1;
    } else if (!initialized_ && op != KX_OP_INITIALIZE) {
        result = -1;
    } else {
        result = dispatch(op, a);
    }
    // DebugPrint is left out because debugPrint notes its own text. Only the first four arguments
    // appear in the trace.
    if (op != KX_OP_DEBUG_PRINT && (traceKeep_ || traceEcho_)) {
        const char* name = op >= 0 && op < KX_OP_COUNT ? kOpNames[op] : "?";
        note("%s(%ld, %ld, %ld, %ld) -> %ld", name, static_cast<long>(a[0]), static_cast<long>(a[1]),
             static_cast<long>(a[2]), static_cast<long>(a[3]), static_cast<long>(result));
    }
    return result;
}

intptr_t KalixEngine::dispatch(int32_t op, const intptr_t* a) {
    switch (op) {
    // The first argument is the record's slot array; initialize writes the service routine's
    // address into it.
    case KX_OP_INITIALIZE: return initialize(reinterpret_cast<intptr_t*>(a[0]));
    case KX_OP_TERMINATE: terminate(); return 0;
    case KX_OP_DEBUG_PRINT: debugPrint(a); return 0;
    case KX_OP_PAUSE: ++pause_; return 0;
    // Resume never takes the count below 0, so an extra resume cannot cancel a pause made later.
    case KX_OP_RESUME: pause_ = std::max(0, pause_ - 1); return 0;
    case KX_OP_GROUP_VOLUME: {
        // The group is checked before it is used as an index. A negative volume only reads: (2,
        // -1) returns speech's volume unchanged, while (2, 200) stores 127 and returns the old
        // value.
        if (a[0] < 0 || a[0] > 3) return -1;
        int32_t before = groupVolume_[a[0]];
        if (a[1] >= 0) groupVolume_[a[0]] = clamp127(a[1]);
        return before;
    }
    case KX_OP_START_SOUND: return start(a[0], a[1]);
    case KX_OP_STOP_SOUND: {
        Player* p = find(a[0]);
        if (p == nullptr) return KX_ERR_NOT_PLAYING;
        stop(*p);
        return 0;
    }
    case KX_OP_STOP_ALL: stopAll(); return 0;
    case KX_OP_NEXT_SOUND: return nextSound(a[0]);
    case KX_OP_SET_PARAM: return setParam(a[0], a[1], a[2]);
    case KX_OP_GET_PARAM: return getParam(a[0], a[1]);
    case KX_OP_FADE_PARAM: return fadeParam(a[0], a[1], a[2], a[3]);
    case KX_OP_SET_HOOK: return setParam(a[0], KX_PARAM_HOOK, a[1]);
    case KX_OP_SET_TRIGGER: return setTrigger(a);
    case KX_OP_CLEAR_TRIGGER: clearTriggers(a[0], a[1], a[2]); return 0;
    case KX_OP_DEFER: return defer(a);
    // Only the sound, the chunk and the beat are used; the other operands are ignored.
    case KX_OP_JUMP: return jump(a[0], a[1], a[4]);
    case KX_OP_SCAN: return scan(a[0], a[1], a[2]);
    // Only the current sound is stopped; the next one is left as it is.
    case KX_OP_SWAP: {
        Player* current = find(a[0]);
        if (current != nullptr) stop(*current);
        return 0;
    }
    default: return 0;  // the codes without a job
    }
}

intptr_t KalixEngine::initialize(intptr_t* record) {
    if (faults.refuseInitialize || record == nullptr) return -1;
    // A running engine is terminated before the drivers are checked, so a re-initialise that then
    // fails leaves the engine uninitialised.
    if (initialized_) terminate();
    uint32_t classes[2] = {0, 0};
    // Driver 1 is required and driver 2 is optional. Each needs its kalix.ini entry, whose first
    // 14 bytes, NUL-terminated, give the name the module must bind under, and each must be of the
    // music or digital class.
    for (int d = 0; d < 2; ++d) {
        intptr_t module = record[KX_SLOT_DRIVER1 + d];
        if (module == 0) {
            if (d == 0) return -1;
            continue;
        }
        const char* entry = reinterpret_cast<const char*>(record[KX_SLOT_DRIVER1_ENTRY + d]);
        if (entry == nullptr) return -1;
        char name[15] = {};
        std::memcpy(name, entry, 14);
        if (!kxBindModule(reinterpret_cast<const void*>(module), kKxDriverMagic, name, classes[d]) ||
            (classes[d] != KX_CLASS_MUSIC && classes[d] != KX_CLASS_DIGITAL))
            return -1;
    }
    // The classes found decide what can start: sequences need a music driver, .voc data a digital
    // one.
    music_ = classes[0] == KX_CLASS_MUSIC || classes[1] == KX_CLASS_MUSIC;
    digital_ = classes[0] == KX_CLASS_DIGITAL || classes[1] == KX_CLASS_DIGITAL;
    dataCallback_ = reinterpret_cast<KxSoundDataCallback>(record[KX_SLOT_SOUND_DATA]);
    sizeCallback_ = reinterpret_cast<KxSoundSizeCallback>(record[KX_SLOT_SOUND_SIZE]);
    record[KX_SLOT_SERVICE] = reinterpret_cast<intptr_t>(&kalixService);
    for (Player& p : players_) p = Player{};
    triggers_.clear();
    deferred_.clear();
    synth_.reset();
    for (auto& owner : gains_)
        for (KxPartGain& g : owner) g = KxPartGain{};
    for (int32_t& v : groupVolume_) v = 127;
    pause_ = 0;
    serial_ = 0;
    sampleAccumulator_ = 0;
    initialized_ = true;
    // The new generation tells any runDue or runFadesAndDeferred loop that re-entered call to
    // stop.
    ++generation_;
    return 0;
}

// Deferred commands are dropped. Group volumes, the pause count and the callbacks are left as they
// are until the next initialise resets them.
void KalixEngine::terminate() {
    if (!initialized_) return;
    stopAll();
    synth_.reset();
    deferred_.clear();
    initialized_ = false;
    ++generation_;
}

void KalixEngine::debugPrint(const intptr_t* a) {
    std::string text = formatDebug(reinterpret_cast<const char*>(a[0]), a + 1);
    // Keeps only the newest kMostDebugLines texts, dropping the oldest first.
    if (debug_.size() >= kMostDebugLines) debug_.erase(debug_.begin());
    debug_.push_back(text);
    note("debug: %s", text.c_str());
}

// ------------------------------------------------------------------ sounds

KalixEngine::Player* KalixEngine::find(intptr_t sound) {
    // Handles 0 and below never match, so a freed player, whose handle is 0, is never found.
    if (sound <= 0) return nullptr;
    for (Player& p : players_)
        if (p.active && p.handle == sound) return &p;
    return nullptr;
}

int KalixEngine::playingSounds() const {
    int n = 0;
    for (const Player& p : players_) n += p.active;
    return n;
}

// Both callbacks must be set, the address must be non-zero and the size positive. The outputs are
// cleared first, so a failure leaves null and 0.
bool KalixEngine::fetch(intptr_t sound, const uint8_t*& data, size_t& size) {
    data = nullptr;
    size = 0;
    if (faults.loseData || dataCallback_ == nullptr || sizeCallback_ == nullptr) return false;
    intptr_t address = dataCallback_(sound);
    if (address == 0) return false;
    intptr_t n = sizeCallback_(sound);
    if (n <= 0) return false;
    data = reinterpret_cast<const uint8_t*>(address);
    size = static_cast<size_t>(n);
    return true;
}

// Sequences use players 0 through kSequencePlayers - 1 and digital sounds the rest. A free player
// is taken at once. Otherwise the victim is the player with the lowest priority not above the new
// one, the oldest (smallest serial) on a tie. For example, with priorities 50, 30 and 30 (serials
// 4, 2 and 7), a start at 40 stops the player with serial 2, and a start at 20 gets no player.
KalixEngine::Player* KalixEngine::allocate(bool sequence, int32_t priority) {
    int first = sequence ? 0 : kSequencePlayers;
    int last = sequence ? kSequencePlayers : kPlayers;
    Player* victim = nullptr;
    for (int i = first; i < last; ++i) {
        Player& p = players_[i];
        if (!p.active) return &p;
        if (p.priority > priority) continue;
        if (victim == nullptr || p.priority < victim->priority ||
            (p.priority == victim->priority && p.serial < victim->serial))
            victim = &p;
    }
    if (victim != nullptr) {
        ++steals_;
        stop(*victim);
    }
    return victim;
}

// All the data checks come before any player is touched, so a sound that fails them does not
// disturb what is playing.
intptr_t KalixEngine::start(intptr_t sound, intptr_t priorityArg) {
    if (sound <= 0) return KX_START_BAD_HANDLE;
    if (faults.failStarts > 0) {
        --faults.failStarts;
        return KX_START_NO_VOICE;
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!fetch(sound, data, size)) return KX_START_NO_DATA;
    bool sequence = kxSeqIsSequence(data, size);
    KxSequence parsed;
    uint32_t firstBlock = 0;
    std::string error;
    if (sequence) {
        if (!music_) return KX_START_NO_DRIVER;
        if (!kxSeqParse(data, size, parsed, error)) {
            note("sound %ld: %s", static_cast<long>(sound), error.c_str());
            return KX_START_MALFORMED;
        }
    } else if (kxVocIsVoc(data, size)) {
        if (!digital_) return KX_START_NO_DRIVER;
        if (!kxVocCheck(data, size, firstBlock, error)) {
            note("sound %ld: %s", static_cast<long>(sound), error.c_str());
            return KX_START_MALFORMED;
        }
    } else {
        return KX_START_UNKNOWN;
    }
    int32_t priority = clamp127(priorityArg);
    // Starting a handle that is already playing restarts it: the old player is stopped first and
    // may be the one that gets allocated.
    if (Player* playing = find(sound)) stop(*playing);
    Player* p = allocate(sequence, priority);
    if (p == nullptr) return KX_START_NO_VOICE;
    // The player's index is its owner number in the synthesiser and in gains_.
    int owner = static_cast<int>(p - players_);
    *p = Player{};
    p->active = true;
    p->sequence = sequence;
    p->handle = sound;
    p->serial = ++serial_;
    p->priority = priority;
    // A sequence starts in sound group 3 and a digital sound in group 1; setParam can change
    // either.
    p->group = sequence ? 3 : 1;
    p->volume.set(127);
    p->pan.set(64);
    if (sequence) {
        synth_.cutOwner(owner);
        p->seq = std::move(parsed);
        p->carry = p->seq.carry;
        std::memcpy(p->program, p->seq.programs, kKxSeqParts);
        for (int i = 0; i < kKxSeqParts; ++i) {
            p->partVolume[i] = 127;
            p->partEnable[i].set(127);
        }
    } else {
        p->voc.start(firstBlock);
    }
    return 0;
}

void KalixEngine::stop(Player& p) {
    if (!p.active) return;
    // The synthesiser releases this owner's notes, triggers on the handle go with it, and the
    // parsed sequence is freed. The other fields stay until start overwrites the whole player.
    if (p.sequence) synth_.releaseOwner(static_cast<int>(&p - players_));
    clearTriggers(p.handle, -1, -1);
    p.active = false;
    p.handle = 0;
    p.seq = KxSequence{};
}

void KalixEngine::stopAll() {
    for (Player& p : players_) stop(p);
}

// Walks the sounds in start order by serial, returning the active sound with the smallest serial
// above the given sound's. For example, serials 3, 5 and 9 step 3, 5, 9 and then 0. A non-zero
// handle that is not playing ends the walk with 0.
intptr_t KalixEngine::nextSound(intptr_t sound) const {
    uint64_t after = 0;
    if (sound != 0) {
        const Player* from = nullptr;
        for (const Player& p : players_)
            if (p.active && p.handle == sound) from = &p;
        if (from == nullptr) return 0;
        after = from->serial;
    }
    const Player* best = nullptr;
    for (const Player& p : players_)
        if (p.active && p.serial > after && (best == nullptr || p.serial < best->serial)) best = &p;
    return best == nullptr ? 0 : best->handle;
}

// ------------------------------------------------------------------ parameters

intptr_t KalixEngine::setParam(intptr_t sound, intptr_t param, intptr_t value) {
    // The group is range-checked, while priority, volume and pan are clamped to 0..127 rather than
    // refused.
    Player* p = find(sound);
    if (p == nullptr) return KX_ERR_NOT_PLAYING;
    switch (param) {
    case KX_PARAM_GROUP:
        if (value < 1 || value > 4) return KX_ERR_BAD_VALUE;
        p->group = static_cast<int32_t>(value);
        return 0;
    case KX_PARAM_PRIORITY: p->priority = clamp127(value); return 0;
    case KX_PARAM_VOLUME: p->volume.set(clamp127(value)); return 0;
    case KX_PARAM_PAN: p->pan.set(clamp127(value)); return 0;
    // Carry, hook and part enables exist only for sequences; digital sounds answer
    // KX_ERR_BAD_PARAM.
    case KX_PARAM_CARRY:
        if (!p->sequence) return KX_ERR_BAD_PARAM;
        p->carry = static_cast<int32_t>(value);
        return 0;
    case KX_PARAM_HOOK:
        if (!p->sequence) return KX_ERR_BAD_PARAM;
        p->hook = static_cast<int32_t>(value);
        return 0;
    default:
        if (isPartParam(param) && p->sequence) {
            p->partEnable[param - KX_PARAM_PART_ENABLE].set(clamp127(value));
            return 0;
        }
        return KX_ERR_BAD_PARAM;
    }
}

intptr_t KalixEngine::getParam(intptr_t sound, intptr_t param) const {
    const Player* p = nullptr;
    if (sound > 0)
        for (const Player& q : players_)
            if (q.active && q.handle == sound) p = &q;
    // A sound that is not playing answers 0, with two exceptions. The position reads answer -1.
    // BUSY answers 1 while a trigger or deferred command would still start the sound.
    bool position = param == KX_PARAM_CHUNK || param == KX_PARAM_MEASURE || param == KX_PARAM_BEAT;
    if (p == nullptr && param == KX_PARAM_BUSY) return startsLater(sound) ? 1 : 0;
    if (p == nullptr) return position ? -1 : 0;
    if (position && !p->sequence) return -1;
    uint32_t tpb = p->seq.ticksPerBeat, bpm = p->seq.beatsPerMeasure;
    switch (param) {
    case KX_PARAM_PLAYING: return 1;
    case KX_PARAM_BUSY: return p->sequence ? 0 : 1;
    case KX_PARAM_GROUP: return p->group;
    case KX_PARAM_PRIORITY: return p->priority;
    case KX_PARAM_VOLUME: return p->volume.value;
    case KX_PARAM_PAN: return p->pan.value;
    case KX_PARAM_CARRY: return p->sequence ? p->carry : 0;
    case KX_PARAM_CHUNK: return p->chunk;
    // Measure and beat count from 1 and are derived from the tick within the chunk. With 96 ticks
    // per beat, 4 beats per measure and tick 500: measure = 500 / 384 + 1 = 2, and beat = 500 / 96
    // % 4 + 1 = 2.
    case KX_PARAM_MEASURE: return p->tick / (tpb * bpm) + 1;
    case KX_PARAM_BEAT: return p->tick / tpb % bpm + 1;
    case KX_PARAM_HOOK: return p->sequence ? p->hook : 0;
    default:
        if (isPartParam(param) && p->sequence) return p->partEnable[param - KX_PARAM_PART_ENABLE].value;
        return 0;
    }
}

bool KalixEngine::startsLater(intptr_t sound) const {
    if (sound <= 0) return false;
    for (const Trigger& t : triggers_)
        if (t.action == KX_OP_START_SOUND && t.operands[0] == sound) return true;
    for (const Deferred& d : deferred_)
        if (d.op == KX_OP_START_SOUND && d.operands[0] == sound) return true;
    return false;
}

// Only volume, pan and a sequence's part enables can fade. The time in 10 ms units becomes
// hundredths of input clocks; a negative time counts as 0, which sets the value at once.
intptr_t KalixEngine::fadeParam(intptr_t sound, intptr_t param, intptr_t target, intptr_t time) {
    Player* p = find(sound);
    if (p == nullptr) return KX_ERR_NOT_PLAYING;
    Faded* f = nullptr;
    if (param == KX_PARAM_VOLUME) f = &p->volume;
    if (param == KX_PARAM_PAN) f = &p->pan;
    if (isPartParam(param) && p->sequence) f = &p->partEnable[param - KX_PARAM_PART_ENABLE];
    if (f == nullptr) return KX_ERR_BAD_PARAM;
    f->fadeTo(clamp127(target), std::max<intptr_t>(time, 0) * kUnitClocks100);
    return 0;
}

// ------------------------------------------------------------------ triggers, defers, jumps

intptr_t KalixEngine::setTrigger(const intptr_t* a) {
    // Marker 0 matches the next marker of any number. A trigger fires once, because handleEvent
    // removes it as it fires. Operands not passed read 0 from call's zeroed array.
    Player* p = find(a[0]);
    if (p == nullptr) return KX_ERR_NOT_PLAYING;
    if (!p->sequence) return KX_ERR_BAD_PARAM;
    if (a[1] < 0 || a[1] > 255) return KX_ERR_BAD_VALUE;
    if (triggers_.size() >= kMostTriggers) return KX_ERR_FULL;
    Trigger t{};
    t.sound = a[0];
    t.marker = a[1];
    t.action = a[2];
    std::copy(a + 3, a + 3 + kOperands, t.operands);
    triggers_.push_back(t);
    return 0;
}

void KalixEngine::clearTriggers(intptr_t sound, intptr_t marker, intptr_t action) {
    // -1 is a wildcard in each position; stop uses (handle, -1, -1) to drop all of a sound's
    // triggers.
    std::erase_if(triggers_, [&](const Trigger& t) {
        return (sound == -1 || t.sound == sound) && (marker == -1 || t.marker == marker) &&
               (action == -1 || t.action == action);
    });
}

// Only the operation's range is checked here; when the command runs, it goes through call and its
// gate. A negative delay counts as 0, so the command runs at the next service.
intptr_t KalixEngine::defer(const intptr_t* a) {
    if (a[1] < 0 || a[1] >= KX_OP_COUNT) return KX_ERR_BAD_VALUE;
    if (deferred_.size() >= kMostDeferred) return KX_ERR_FULL;
    Deferred d{};
    d.total = std::max<intptr_t>(a[0], 0) * kUnitClocks100;
    d.op = a[1];
    std::copy(a + 2, a + 2 + kOperands, d.operands);
    deferred_.push_back(d);
    return 0;
}

// Only arms the jump; advance carries it out at a beat boundary.
intptr_t KalixEngine::jump(intptr_t sound, intptr_t chunk, intptr_t beat) {
    Player* p = find(sound);
    if (p == nullptr) return KX_ERR_NOT_PLAYING;
    if (!p->sequence) return KX_ERR_BAD_PARAM;
    if (chunk < 0 || chunk >= static_cast<intptr_t>(p->seq.chunks.size())) return KX_ERR_BAD_VALUE;
    p->jumpPending = true;
    p->jumpChunk = static_cast<uint32_t>(chunk);
    // A beat outside 1 through the beats per measure makes advance jump at the very next beat
    // boundary.
    p->jumpBeat = static_cast<int32_t>(std::clamp<intptr_t>(beat, -1, 1000));
    return 0;
}

// Runs the events before the target silently, so programs, part volumes and carry follow the new
// position while no notes sound and no triggers fire. For example, with 96 ticks per beat and 4
// beats per measure, measure 3 targets tick 768, capped at the chunk's length.
intptr_t KalixEngine::scan(intptr_t sound, intptr_t chunk, intptr_t measure) {
    Player* p = find(sound);
    if (p == nullptr) return KX_ERR_NOT_PLAYING;
    if (!p->sequence) return KX_ERR_BAD_PARAM;
    if (chunk < 0 || chunk >= static_cast<intptr_t>(p->seq.chunks.size())) return KX_ERR_BAD_VALUE;
    int owner = static_cast<int>(p - players_);
    enterChunk(*p, owner, static_cast<uint32_t>(chunk));
    p->jumpPending = false;
    const KxSeqChunk& c = p->seq.chunks[p->chunk];
    uint64_t measureTicks = uint64_t(p->seq.ticksPerBeat) * p->seq.beatsPerMeasure;
    uint64_t target = uint64_t(std::clamp<intptr_t>(measure, 1, 65536) - 1) * measureTicks;
    target = std::min<uint64_t>(target, c.length);
    std::vector<Trigger> none;
    while (p->next < c.events.size() && c.events[p->next].tick < target)
        handleEvent(*p, owner, c.events[p->next++], none, true);
    p->tick = static_cast<uint32_t>(target);
    // The fractional tick is dropped, so timing restarts exactly at the target tick.
    p->tickAccumulator = 0;
    return 0;
}

// ------------------------------------------------------------------ the sequencer

void KalixEngine::enterChunk(Player& p, int owner, uint32_t chunk) {
    // Releases the owner's notes and restarts at the chunk's tick 0 and first event.
    synth_.releaseOwner(owner);
    p.chunk = chunk;
    p.tick = 0;
    p.next = 0;
}

// One event; true when the sequence left its chunk (or ended).
bool KalixEngine::handleEvent(Player& p, int owner, const KxSeqEvent& e, std::vector<Trigger>& due, bool silent) {
    // Markers collect matching triggers into due instead of running them, so trigger actions run
    // only after every sequence has advanced for this call.
    switch (e.kind) {
    case KXSQ_NOTE_ON:
        if (!silent) synth_.noteOn(owner, e.part, e.a, e.b, p.program[e.part]);
        return false;
    case KXSQ_NOTE_OFF:
        if (!silent) synth_.noteOff(owner, e.part, e.a);
        return false;
    case KXSQ_PROGRAM: p.program[e.part] = e.a; return false;
    case KXSQ_PART_VOLUME: p.partVolume[e.part] = e.a; return false;
    case KXSQ_MARKER:
        if (silent) return false;
        for (auto it = triggers_.begin(); it != triggers_.end();) {
            // The marker's second byte becomes the notification passed to a routine.
            if (it->sound == p.handle && (it->marker == 0 || it->marker == e.a)) {
                Trigger t = *it;
                t.notification = e.b;
                due.push_back(t);
                it = triggers_.erase(it);
            } else {
                ++it;
            }
        }
        return false;
    case KXSQ_HOOK_POINT:
        if (silent || p.hook == 0 || p.hook != e.a) return false;
        enterChunk(p, owner, e.b);
        return true;
    // Carry is a 16-bit word built low byte first: a = 0x34 and b = 0x12 give 0x1234.
    case KXSQ_CARRY_SET: p.carry = e.a | (e.b << 8); return false;
    case KXSQ_CHUNK_END:
        // A chunk end moves on to the next chunk; after the last chunk, the sound ends.
        if (p.chunk + 1 < p.seq.chunks.size()) {
            enterChunk(p, owner, p.chunk + 1);
        } else {
            stop(p);
        }
        return true;
    case KXSQ_END_LOOP:
        // An end-loop with a = 1 goes to chunk b; any other value of a ends the sound.
        if (e.a == 1) {
            enterChunk(p, owner, e.b);
        } else {
            stop(p);
        }
        return true;
    default: return false;
    }
}

// Converts clocks to ticks and keeps the exact remainder: ticks = clocks × 1,000,000 × ticks per
// beat / (tempo × input rate), so tempo is in microseconds per beat. Tempo 500,000 with 96 ticks
// per beat gives 192 ticks per second.
void KalixEngine::advance(Player& p, int owner, uint64_t clocks, std::vector<Trigger>& due) {
    const uint64_t cost = uint64_t(p.seq.tempo) * Pit::kInputHz;
    p.tickAccumulator += clocks * 1'000'000ull * p.seq.ticksPerBeat;
    uint64_t ticks = p.tickAccumulator / cost;
    p.tickAccumulator %= cost;
    size_t switches = 0;
    for (;;) {
        if (!p.active) return;
        const KxSeqChunk& c = p.seq.chunks[p.chunk];
        bool left = false;
        // Runs every event at or before the current tick. After a chunk change, the loop restarts
        // in the new chunk at tick 0 without using up time.
        while (p.next < c.events.size() && c.events[p.next].tick <= p.tick) {
            const KxSeqEvent e = c.events[p.next++];
            if (handleEvent(p, owner, e, due, false)) {
                left = true;
                break;
            }
        }
        if (left) {
            // Chunks that end where they begin and lead into each other
            // would never let time pass: such a sequence ends.
            if (p.active && ++switches > p.seq.chunks.size() + 1) stop(p);
            continue;
        }
        // Time is spent one tick at a time, so that events and beat-boundary jumps land on their
        // exact tick.
        if (ticks == 0) return;
        --ticks;
        ++p.tick;
        switches = 0;
        // At each beat boundary, a pending jump fires if the beat just ended is the one wanted.
        // With 4 beats per measure and 96 ticks per beat, reaching tick 384 ends beat 4 ((384 - 1)
        // / 96 % 4 + 1), so a jump for beat 4 fires there.
        if (p.jumpPending && p.tick % p.seq.ticksPerBeat == 0) {
            int32_t ended = static_cast<int32_t>((p.tick - 1) / p.seq.ticksPerBeat % p.seq.beatsPerMeasure) + 1;
            if (p.jumpBeat < 1 || p.jumpBeat > static_cast<int32_t>(p.seq.beatsPerMeasure) || ended == p.jumpBeat) {
                p.jumpPending = false;
                enterChunk(p, owner, p.jumpChunk);
                ++switches;
            }
        }
    }
}

void KalixEngine::runDue(std::vector<Trigger>& due) {
    // Each action goes through call, which may stop sounds, terminate or re-initialise. A changed
    // generation, or an engine no longer initialised, ends the loop so the remaining triggers do
    // not act on the new state.
    uint64_t generation = generation_;
    for (const Trigger& t : due) {
        if (!initialized_ || generation_ != generation) return;
        if (t.action >= 0 && t.action < KX_OP_COUNT) {
            call(static_cast<int32_t>(t.action), t.operands, kOperands);
        } else if (t.action >= kLeastRoutine) {
            note("trigger: routine with %ld", static_cast<long>(t.notification));
            reinterpret_cast<KxTriggerRoutine>(t.action)(t.notification);
        }
    }
}

void KalixEngine::runFadesAndDeferred(uint64_t clocks) {
    // A service interval of clocks input clocks is clocks × 100 in the hundredths that fades and
    // delays count in.
    int64_t d = static_cast<int64_t>(clocks) * 100;
    for (Player& p : players_) {
        if (!p.active) continue;
        p.volume.step(d);
        p.pan.step(d);
        for (Faded& f : p.partEnable) f.step(d);
    }
    // Due commands are taken out of the list before any of them runs, because a command can call
    // Defer and change deferred_.
    std::vector<Deferred> ready;
    for (auto it = deferred_.begin(); it != deferred_.end();) {
        it->elapsed += d;
        if (it->elapsed >= it->total) {
            ready.push_back(*it);
            it = deferred_.erase(it);
        } else {
            ++it;
        }
    }
    uint64_t generation = generation_;
    for (const Deferred& r : ready) {
        if (!initialized_ || generation_ != generation) return;
        call(static_cast<int32_t>(r.op), r.operands, kOperands);
    }
}

// ------------------------------------------------------------------ service and mixing

int32_t KalixEngine::groupVolumeOf(int32_t soundGroup) const {
    // Sound group 4 shares the music volume; any other group outside 1..3 plays at full volume.
    if (soundGroup >= 1 && soundGroup <= 3) return groupVolume_[soundGroup];
    if (soundGroup == 4) return groupVolume_[KX_VOLUME_MUSIC];
    return 127;
}

void KalixEngine::service() {
    // inService_ makes a re-entered service call, for example from a trigger routine, return at
    // once. While paused, sequences do not advance and fades and deferred commands wait, but
    // render still runs.
    if (!initialized_ || inService_) return;
    inService_ = true;
    ++serviceCalls_;
    // The host calls this every second timer tick, so the interval is twice the counter's divisor
    // in input clocks.
    uint64_t clocks = 2ull * machine_.pit.divisor();
    if (pause_ == 0) {
        std::vector<Trigger> due;
        for (int owner = 0; owner < kSequencePlayers; ++owner) {
            Player& p = players_[owner];
            if (p.active) advance(p, owner, clocks, due);
        }
        runDue(due);
        // A trigger may have paused or terminated the engine; if so, fades and deferred commands
        // do not step this call.
        if (initialized_ && pause_ == 0) runFadesAndDeferred(clocks);
    }
    if (initialized_) render(clocks);
    note("service %llu: paused %d, sounds %d, voices %d", static_cast<unsigned long long>(serviceCalls_), pause_,
         playingSounds(), synth_.activeVoices());
    inService_ = false;
}

void KalixEngine::render(uint64_t clocks) {
    // frames = clocks × output rate / input rate, with the remainder carried to the next call so
    // that no output frame is lost over many calls.
    sampleAccumulator_ += clocks * kKxVocOutputRate;
    size_t frames = static_cast<size_t>(sampleAccumulator_ / Pit::kInputHz);
    sampleAccumulator_ %= Pit::kInputHz;
    mix_.assign(2 * frames, 0);
    const int64_t master = groupVolume_[KX_VOLUME_MASTER];
    const PanTable& pan = pans();
    for (int owner = 0; owner < kSequencePlayers; ++owner) {
        const Player& p = players_[owner];
        if (!p.active) continue;  // notes in their release keep the last gains
        // A part's gain is voice volume × group volume × master × part volume × part enable,
        // scaled from 127^5 to 32768 before pan. With all five at 127, q is exactly 32768.
        int64_t base = int64_t(p.volume.value) * groupVolumeOf(p.group) * master;
        for (int part = 0; part < kKxSeqParts; ++part) {
            int64_t x = base * p.partVolume[part] * p.partEnable[part].value;
            int64_t q = x * 32768 / kFive127;
            gains_[owner][part] = {static_cast<int32_t>(q * pan.left[p.pan.value] >> 15),
                                   static_cast<int32_t>(q * pan.right[p.pan.value] >> 15)};
        }
    }
    bool paused = pause_ > 0;
    // While paused, every synthesiser voice is released so that notes decay, and digital sounds
    // are neither rendered nor advanced.
    if (paused) synth_.releaseAll();
    synth_.render(mix_.data(), frames, gains_);
    if (!paused && frames > 0) {
        mono_.resize(frames);
        for (int i = kSequencePlayers; i < kPlayers; ++i) {
            Player& p = players_[i];
            if (!p.active) continue;
            const uint8_t* data = nullptr;
            size_t size = 0;
            if (!fetch(p.handle, data, size)) {
                note("sound %ld: its data is gone", static_cast<long>(p.handle));
                stop(p);
                continue;
            }
            // The growth of the starved run is added to the total. If the run went down, it
            // restarted, so its new value is added instead.
            uint32_t starvedBefore = p.voc.starvedRun();
            p.voc.render(data, size, mono_.data(), frames);
            uint32_t starvedNow = p.voc.starvedRun();
            starvedFrames_ += starvedNow >= starvedBefore ? starvedNow - starvedBefore : starvedNow;
            // Same product as for sequence parts, with three factors scaled from 127^3, so full
            // volume, group and master give 32768 before pan.
            int64_t q = int64_t(p.volume.value) * groupVolumeOf(p.group) * master * 32768 / kThree127;
            int32_t left = static_cast<int32_t>(q * pan.left[p.pan.value] >> 15);
            int32_t right = static_cast<int32_t>(q * pan.right[p.pan.value] >> 15);
            // A negative last gain is replaced by the target gain, so there is no ramp from it on
            // this call.
            if (p.lastLeft < 0) {
                p.lastLeft = left;
                p.lastRight = right;
            }
            // Gains ramp linearly across the call's frames, in 16.16 fixed point, from the
            // previous call's gains to this call's. A volume or pan change is therefore spread
            // over the call rather than applied at one frame.
            int64_t gl = int64_t(p.lastLeft) << 16, gr = int64_t(p.lastRight) << 16;
            int64_t sl = ((int64_t(left) - p.lastLeft) << 16) / static_cast<int64_t>(frames);
            int64_t sr = ((int64_t(right) - p.lastRight) << 16) / static_cast<int64_t>(frames);
            for (size_t f = 0; f < frames; ++f) {
                mix_[2 * f] += static_cast<int32_t>((mono_[f] * (gl >> 16)) >> 16);
                mix_[2 * f + 1] += static_cast<int32_t>((mono_[f] * (gr >> 16)) >> 16);
                gl += sl;
                gr += sr;
            }
            p.lastLeft = left;
            p.lastRight = right;
            // A sound ends when its data ends, or after kStarvedEndFrames frames in a row without
            // data.
            if (p.voc.ended()) {
                stop(p);
            } else if (p.voc.starvedRun() >= kStarvedEndFrames) {
                ++starvationEnds_;
                note("sound %ld: starved for 2 s", static_cast<long>(p.handle));
                stop(p);
            }
        }
    }
    out_.resize(2 * frames);
    // The 32-bit mix is clamped to 16 bits before it is written to the machine's audio.
    for (size_t i = 0; i < 2 * frames; ++i) out_[i] = static_cast<int16_t>(std::clamp(mix_[i], -32768, 32767));
    machine_.audio().write(out_.data(), frames);
}

}  // namespace pc
