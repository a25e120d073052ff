// The stand-in music engine behind pc/kalix/kalix.h. One lives in every
// pc::Machine (Machine::kalix()); the entry point and the service routine
// that the game holds go to the current machine's engine.
//
// Players: 8 for sequences (the synthesiser's 32 voices are shared among
// them) and 16 for digital sounds. A start with every player of its kind
// busy takes the player of the lowest priority that is not above its own
// (the oldest of equals); with none, the start is refused.
//
// Triggers are one-shot and belong to a playing sound: they are dropped when
// it stops or starts again. A sound that an armed trigger or a deferred
// command will start is busy (KX_PARAM_BUSY): the engine still needs its
// data. A trigger's marker 0 means the next marker the
// sound reaches. Its action is an operation code (0..28) run with the
// trigger's ten operands, or the address of a KxTriggerRoutine, called with
// the marker's notification type. Other actions (29..65535, negative) do
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/kalix/kalix.h"
#include "pc/kalix/kxseq.h"
#include "pc/kalix/kxsynth.h"
#include "pc/kalix/kxvoc.h"

namespace pc {

class Machine;

// The entry point and the service routine (they act on the current machine).
intptr_t kalixEntry(int32_t op, const intptr_t* args, int32_t count);
void kalixService();

// Faults a test can make the engine show.
struct KalixFaults {
    bool refuseInitialize = false;  // KX_OP_INITIALIZE answers -1
    int failStarts = 0;             // the next n starts answer KX_START_NO_VOICE
    bool loseData = false;          // the host's data callback is taken to answer 0
};

class KalixEngine {
public:
    static constexpr int kSequencePlayers = kKxSynthOwners;
    static constexpr int kDigitalPlayers = 16;
    static constexpr int kPlayers = kSequencePlayers + kDigitalPlayers;
    static constexpr size_t kMostTriggers = 64;
    static constexpr size_t kMostDeferred = 32;
    static constexpr size_t kMostDebugLines = 4096;
    static constexpr uint32_t kStarvedEndFrames = 2 * kKxVocOutputRate;  // 2 s
    static constexpr int kOperands = 10;

    explicit KalixEngine(Machine& machine);
    intptr_t call(int32_t op, const intptr_t* args, int32_t count);
    void service();

    // Trace of operations and service calls: kept for tests and/or echoed to
    // the host's standard error (--sound-trace).
    void setTrace(bool keep, bool echo);
    const std::vector<std::string>& trace() const { return trace_; }
    void clearTrace() { trace_.clear(); }
    // Every KX_OP_DEBUG_PRINT text (the newest kMostDebugLines).
    const std::vector<std::string>& debugLog() const { return debug_; }
    KalixFaults faults;

    // State, for tests and tools.
    bool initialized() const { return initialized_; }
    bool hasMusicDriver() const { return music_; }
    bool hasDigitalDriver() const { return digital_; }
    int pauseDepth() const { return pause_; }
    uint64_t serviceCalls() const { return serviceCalls_; }
    int playingSounds() const;
    int synthVoices() const { return synth_.activeVoices(); }
    size_t armedTriggers() const { return triggers_.size(); }
    size_t deferredCommands() const { return deferred_.size(); }
    uint64_t steals() const { return steals_; }
    uint64_t starvedFrames() const { return starvedFrames_; }
    uint64_t starvationEnds() const { return starvationEnds_; }

private:
    struct Faded {
        int32_t value = 0;
        bool fading = false;
        int32_t from = 0, to = 0;
        int64_t elapsed = 0, total = 0;
        void set(int32_t v) {
            value = v;
            fading = false;
        }
        void fadeTo(int32_t target, int64_t duration);
        void step(int64_t d);
    };
    struct Player {
        bool active = false;
        bool sequence = false;
        intptr_t handle = 0;
        uint64_t serial = 0;
        int32_t priority = 0, group = 0;
        Faded volume, pan;
        // sequence
        KxSequence seq;
        uint32_t chunk = 0, tick = 0;
        size_t next = 0;
        uint64_t tickAccumulator = 0;
        int32_t hook = 0;
        int32_t carry = 0;
        uint8_t program[kKxSeqParts] = {};
        int32_t partVolume[kKxSeqParts] = {};
        Faded partEnable[kKxSeqParts];
        bool jumpPending = false;
        uint32_t jumpChunk = 0;
        int32_t jumpBeat = 0;
        // digital
        KxVocReader voc;
        int32_t lastLeft = -1, lastRight = 0;
    };
    struct Trigger {
        intptr_t sound, marker, action;
        intptr_t operands[kOperands];
        intptr_t notification;  // when due: the marker's type
    };
    struct Deferred {
        int64_t elapsed, total;
        intptr_t op;
        intptr_t operands[kOperands];
    };

    intptr_t dispatch(int32_t op, const intptr_t* a);
    intptr_t initialize(intptr_t* record);
    void terminate();
    intptr_t start(intptr_t sound, intptr_t priority);
    void stop(Player& p);
    void stopAll();
    Player* find(intptr_t sound);
    Player* allocate(bool sequence, int32_t priority);
    intptr_t nextSound(intptr_t sound) const;
    intptr_t setParam(intptr_t sound, intptr_t param, intptr_t value);
    intptr_t getParam(intptr_t sound, intptr_t param) const;
    // An armed trigger or a deferred command will start the sound.
    bool startsLater(intptr_t sound) const;
    intptr_t fadeParam(intptr_t sound, intptr_t param, intptr_t target, intptr_t time);
    intptr_t setTrigger(const intptr_t* a);
    void clearTriggers(intptr_t sound, intptr_t marker, intptr_t action);
    intptr_t defer(const intptr_t* a);
    intptr_t jump(intptr_t sound, intptr_t chunk, intptr_t beat);
    intptr_t scan(intptr_t sound, intptr_t chunk, intptr_t measure);
    void debugPrint(const intptr_t* a);

    bool fetch(intptr_t sound, const uint8_t*& data, size_t& size);
    void advance(Player& p, int owner, uint64_t clocks, std::vector<Trigger>& due);
    bool handleEvent(Player& p, int owner, const KxSeqEvent& e, std::vector<Trigger>& due, bool silent);
    void enterChunk(Player& p, int owner, uint32_t chunk);
    void runDue(std::vector<Trigger>& due);
    void runFadesAndDeferred(uint64_t clocks);
    void render(uint64_t clocks);
    int32_t groupVolumeOf(int32_t soundGroup) const;
    void note(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Machine& machine_;
    bool initialized_ = false;
    uint64_t generation_ = 0;  // counts initialisations and terminations
    bool music_ = false, digital_ = false;
    KxSoundDataCallback dataCallback_ = nullptr;
    KxSoundSizeCallback sizeCallback_ = nullptr;
    int pause_ = 0;
    int32_t groupVolume_[4] = {127, 127, 127, 127};
    Player players_[kPlayers];
    uint64_t serial_ = 0;
    std::vector<Trigger> triggers_;
    std::vector<Deferred> deferred_;
    KxSynth synth_;
    KxPartGain gains_[kKxSynthOwners][kKxSynthParts];
    uint64_t sampleAccumulator_ = 0;
    bool inService_ = false;
    uint64_t serviceCalls_ = 0;
    uint64_t steals_ = 0;
    uint64_t starvedFrames_ = 0;
    uint64_t starvationEnds_ = 0;
    std::vector<int32_t> mix_;
    std::vector<int32_t> mono_;
    std::vector<int16_t> out_;
    bool traceKeep_ = false, traceEcho_ = false;
    std::vector<std::string> trace_;
    std::vector<std::string> debug_;
};

}  // namespace pc
