// The engine gate (what reaches the entry point, and the answers without an
// engine) and the host's sound lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/sound/gamesnd.h"
#include "game/sound/kalix.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace soundtest;

// Runs with the fixture's recording entry, reset before each test so its calls and answers start
// empty.
class KalixGateTest : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        Recorder::Reset();
    }
};

// Every wrapper once, with the arguments 1, 2, 3 ... in its places.
std::vector<std::function<intptr_t()>> EveryOperation() {
    static const char text[] = "x";
    return {
        [] { return KxInitialize(nullptr); },
        [] { return KxTerminate(); },
        [] { return KxDebugPrint(text, 2, 3, 4, 5, 6, 7); },
        [] { return KxPause(); },
        [] { return KxResume(); },
        [] { return KxCode5(1, 2); },
        [] { return KxCode6(1); },
        [] { return KxGroupVolume(1, 2); },
        [] { return KxStartSound(1, 2); },
        [] { return KxStopSound(1); },
        [] { return KxStopAllSounds(); },
        [] { return KxNextSound(1); },
        [] { return KxSetParam(1, 2, 3); },
        [] { return KxGetParam(1, 2); },
        [] { return KxFadeParam(1, 2, 3, 4); },
        [] { return KxSetHook(1, 2); },
        [] { return KxCode16(1); },
        [] { return KxSetTrigger(1, 2, 3, {4, 5, 6}); },
        [] { return KxCode18(1, 2, 3); },
        [] { return KxClearTrigger(1, 2, 3); },
        [] { return KxDeferCommand(1, 2, {3, 4}); },
        [] { return KxJump(1, 2, 3, 4, 5, 6); },
        [] { return KxScan(1, 2, 3, 4, 5); },
        [] { return KxCode23(1, 2, 3, 4); },
        [] { return KxSwapSound(1, 2); },
        [] { return KxCode25(1, 2, 3); },
        [] { return KxCode26(1, 2, 3, 4, 5); },
        [] { return KxCode27(); },
        [] { return KxCode28(1, 2, 3, 4); },
    };
}

// With no entry every wrapper answers -1, except code 25, which answers 0. After KxTerminate the
// entry is forgotten, so the second pass must not reach the recorder at all.
TEST_F(KalixGateTest, WithoutAnEngineEveryOperationAnswersMinusOneButCode25) {
    auto ops = EveryOperation();
    ASSERT_EQ(ops.size(), size_t(pc::KX_OP_COUNT));
    for (int op = 0; op < pc::KX_OP_COUNT; ++op) EXPECT_EQ(ops[op](), op == 25 ? 0 : -1) << "operation " << op;
    // After a terminate the engine is gone again.
    KxSetEntry(Recorder::Entry);
    KxTerminate();
    Recorder::calls.clear();
    for (int op = 1; op < pc::KX_OP_COUNT; ++op) EXPECT_EQ(ops[op](), op == 25 ? 0 : -1) << "operation " << op;
    EXPECT_TRUE(Recorder::calls.empty());
}

// Each wrapper must pass its own code and a fixed number of argument slots, and return the
// engine's answer unchanged; the answers 100 + op tell the wrappers apart. Terminate, code 1, is
// last in the wants because it forgets the entry, as the final check confirms.
TEST_F(KalixGateTest, EachOperationPassesItsCodeAndItsArguments) {
    KxSetEntry(Recorder::Entry);
    for (int op = 0; op < pc::KX_OP_COUNT; ++op) Recorder::answers[op] = 100 + op;
    struct Want {
        int32_t op;
        size_t count;
    };
    // KxInitialize binds the record's engine first (below); KxTerminate forgets the entry.
    const Want wants[] = {{2, 7},  {3, 0},  {4, 0},  {5, 2},  {6, 1},  {7, 2},  {8, 2},  {9, 1},
                          {10, 0}, {11, 1}, {12, 3}, {13, 2}, {14, 4}, {15, 2}, {16, 1}, {17, 13},
                          {18, 3}, {19, 3}, {20, 12}, {21, 6}, {22, 5}, {23, 4}, {24, 2}, {25, 3},
                          {26, 5}, {27, 0}, {28, 4}, {1, 0}};
    auto ops = EveryOperation();
    for (const Want& w : wants) {
        SCOPED_TRACE(w.op);
        Recorder::calls.clear();
        EXPECT_EQ(ops[w.op](), 100 + w.op);
        ASSERT_EQ(Recorder::calls.size(), 1u);
        const Recorder::Call& c = Recorder::calls[0];
        EXPECT_EQ(c.op, w.op);
        ASSERT_EQ(c.args.size(), w.count);
        // DebugPrint's first argument is the text's address, not 1, so its check starts at index
        // 1.
        for (size_t i = w.op == 2 ? 1 : 0; i < c.args.size(); ++i) {
            // Operands past the ones given are 0.
            intptr_t want = intptr_t(i) + 1;
            // KxSetTrigger fills 13 slots from its six values and KxDeferCommand 12 from its four.
            // Indexes 6 and 4 on are the slots past those values.
            if (w.op == 17 && i >= 6) want = 0;
            if (w.op == 20 && i >= 4) want = 0;
            EXPECT_EQ(c.args[i], want) << "argument " << i;
        }
    }
    EXPECT_EQ(KxGetEntry(), nullptr);
}

// The entry is kept only from a module of the engine class; a driver in the engine slot leaves
// none. The engine itself refuses a record with no driver, yet its entry stays bound. With a
// driver and a 46-byte entry that names music.drv and is zero after it, initialize answers 0 and
// the engine fills the service slot.
TEST_F(KalixGateTest, InitializeBindsOnlyAnEngineModule) {
    pc::Machine machine(QuietMachine());
    pc::KxInitRecord record{};
    EXPECT_EQ(KxInitialize(nullptr), -1);
    EXPECT_EQ(KxInitialize(&record), -1) << "no engine module";
    tools::LxImage engine, driver;
    std::string error;
    ASSERT_TRUE(tools::LxLoad(Module("music.drv", false, pc::KX_CLASS_MUSIC), driver, error)) << error;
    ASSERT_TRUE(tools::LxLoad(Module("kalix.eng", true, pc::KX_CLASS_ENGINE), engine, error)) << error;
    record.slot[pc::KX_SLOT_ENGINE] = reinterpret_cast<intptr_t>(driver.address());
    EXPECT_EQ(KxInitialize(&record), -1) << "a driver is not an engine";
    EXPECT_EQ(KxGetEntry(), nullptr);
    record.slot[pc::KX_SLOT_ENGINE] = reinterpret_cast<intptr_t>(engine.address());
    EXPECT_EQ(KxInitialize(&record), -1) << "the engine refuses a record without a driver";
    EXPECT_NE(KxGetEntry(), nullptr) << "the entry point stays";
    uint8_t entry[46] = {'m', 'u', 's', 'i', 'c', '.', 'd', 'r', 'v'};
    record.slot[pc::KX_SLOT_DRIVER1] = reinterpret_cast<intptr_t>(driver.address());
    record.slot[pc::KX_SLOT_DRIVER1_ENTRY] = reinterpret_cast<intptr_t>(entry);
    ASSERT_EQ(KxInitialize(&record), 0);
    EXPECT_NE(record.slot[pc::KX_SLOT_SERVICE], 0) << "the engine fills in its service routine";
    // Asking group 0 with -1 returns its volume, 127 after start-up. After terminate the gate
    // answers the same query with -1.
    EXPECT_EQ(KxGroupVolume(0, -1), 127);
    EXPECT_EQ(KxTerminate(), 0);
    EXPECT_EQ(KxGroupVolume(0, -1), -1);
}

// ------------------------------------------------------------------ sound lists

// A stand-in engine for the lists: sounds play or are busy as the test
// says; debug texts are kept with their "%s" filled in.
struct ListEngine {
    // The playing and busy queries answer 1 for handles in these sets and 0 otherwise; every other
    // operation answers 0.
    static inline std::set<intptr_t> playing, busy;
    static inline std::vector<std::string> debug;
    static void Reset() {
        playing.clear();
        busy.clear();
        debug.clear();
    }
    // Only the first "%s" is filled in, with the second argument, so messages that name one sound
    // are kept as they would print.
    static intptr_t Entry(int32_t op, const intptr_t* a, int32_t) {
        if (op == pc::KX_OP_DEBUG_PRINT) {
            std::string text = reinterpret_cast<const char*>(a[0]);
            size_t at = text.find("%s");
            if (at != std::string::npos) text.replace(at, 2, reinterpret_cast<const char*>(a[1]));
            debug.push_back(text);
        }
        if (op == pc::KX_OP_GET_PARAM && a[1] == pc::KX_PARAM_PLAYING) return playing.count(a[0]);
        if (op == pc::KX_OP_GET_PARAM && a[1] == pc::KX_PARAM_BUSY) return busy.count(a[0]);
        return 0;
    }
};

// The host side: handles from 100 on, "bad..." cannot be loaded.
struct Host {
    // Handles count up from 100 in load order, so a row can tell which load a freed handle came
    // from. Names starting with "bad" answer 0, a failed load.
    static inline intptr_t next = 100;
    static inline std::vector<intptr_t> freed;
    static inline int loads = 0;
    static void Reset() {
        next = 100;
        freed.clear();
        loads = 0;
    }
    static intptr_t Load(const char* name) {
        ++loads;
        return std::string(name).rfind("bad", 0) == 0 ? 0 : next++;
    }
    static int32_t Free(intptr_t sound) {
        freed.push_back(sound);
        return 1;
    }
};

// Counts the loaded list's nodes by following next from the head.
int Listed() {
    int n = 0;
    for (const KxSoundNode* node = KxLoadedSounds().head; node != nullptr; node = node->next) ++n;
    return n;
}

class KalixListTest : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        ListEngine::Reset();
        Host::Reset();
        KxSetEntry(ListEngine::Entry);
        KxSetFileCallbacks(Host::Load, Host::Free, nullptr, nullptr);
    }
};

// Each row runs from fresh engine and host state. It then checks its result, the handles the host
// freed in order, the list length and the last debug text. Together the rows show one reference
// count per name. A sound is given back only when it has no references and is neither playing nor
// busy, and the list holds ten sounds at most.
TEST_F(KalixListTest, EdgeCasesAsATable) {
    struct Row {
        const char* what;
        std::function<intptr_t()> steps;  // its result
        intptr_t result;
        std::vector<intptr_t> freed;
        int listed;
        const char* debug;  // the last debug text, "" for none
    };
    // 23 characters fit. A 24-character name is loaded by the host first and then given back
    // (freed {100}) with a "Name too long" message.
    const std::string name23(23, 'n'), name24(24, 'n');
    const Row rows[] = {
        {"the same name twice: one sound, two references",
         [] {
             intptr_t a = KxLoadSound("theme");
             intptr_t b = KxLoadSound("theme");
             KxReleaseSound(a);
             // The row yields the handle only if the second load got the same handle and one node
             // exists; otherwise -1 fails it.
             return b == a && Listed() == 1 ? a : -1;
         },
         100, {}, 1, ""},
        {"two releases and the sound goes",
         [] {
             intptr_t a = KxLoadSound("theme");
             KxLoadSound("theme");
             KxReleaseSound(a);
             KxReleaseSound(a);
             return a;
         },
         100, {100}, 0, ""},
        {"a release more than loads stays at 0",
         [] {
             intptr_t a = KxLoadSound("theme");
             ListEngine::playing.insert(a);
             KxReleaseSound(a);
             KxReleaseSound(a);
             // Two releases after one load must leave the count at 0, not below. The sound plays,
             // so it stays listed.
             return KxLoadedSounds().head->references;
         },
         0, {}, 1, ""},
        {"released while playing, freed by the first sweep after it stops",
         [] {
             intptr_t a = KxLoadSound("theme");
             ListEngine::playing.insert(a);
             KxReleaseSound(a);
             // The first sweep finds the sound playing and keeps it. The second, after it stops,
             // gives it to the host.
             KxFreeIdleSounds();
             int before = Listed();
             ListEngine::playing.clear();
             KxFreeIdleSounds();
             return before;
         },
         1, {100}, 0, ""},
        {"busy data is kept",
         [] {
             intptr_t a = KxLoadSound("theme");
             ListEngine::busy.insert(a);
             KxReleaseAllSounds();
             return a;
         },
         100, {}, 1, ""},
        {"release all drops every reference",
         [] {
             KxLoadSound("a");
             KxLoadSound("a");
             KxLoadSound("b");
             // Release all answers 0 here. The freed order {101, 100} is the list's order, newest
             // first, since adding puts a node at the head.
             return KxReleaseAllSounds();
         },
         0, {101, 100}, 0, ""},
        {"an eleventh sound",
         [] {
             for (int i = 0; i < 10; ++i) KxLoadSound(("s" + std::to_string(i)).c_str());
             // All ten nodes are taken, so the eleventh load answers 0 and prints "Sound List
             // FULL!".
             return KxLoadSound("s10");
         },
         0, {}, 10, "Sound List FULL!..."},
        {"23 characters", [name23] { return KxLoadSound(name23.c_str()); }, 100, {}, 1, ""},
        {"24 characters: given back", [name24] { return KxLoadSound(name24.c_str()); }, 0, {100}, 0,
         "Name too long: nnnnnnnnnnnnnnnnnnnnnnnn..."},
        {"the host cannot load it", [] { return KxLoadSound("bad1"); }, 0, {}, 0, "Host couldn't load sound bad1..."},
        {"an empty name", [] { return KxLoadSound("") + Host::loads; }, 0, {}, 0, ""},
        {"found by its whole name, with case",
         [] {
             KxLoadSound("Theme");
             // Matching is by the whole name and case-sensitive. Only "Theme" finds 100, while
             // "theme", the prefix "Them" and "" find 0, so the sum is 100 × 1000.
             return KxFindSound("Theme") * 1000 + KxFindSound("theme") + KxFindSound("Them") + KxFindSound("");
         },
         100000, {}, 1, ""},
        {"without an engine nothing is idle: the pool fills",
         [] {
             // With no entry the playing and busy queries answer -1, and the list treats such a
             // sound as not idle. So release all frees nothing and s10 finds no node. The
             // full-list message has no engine to print through, so no debug text is kept.
             KxSetEntry(nullptr);
             for (int i = 0; i < 10; ++i) KxLoadSound(("s" + std::to_string(i)).c_str());
             KxReleaseAllSounds();
             return KxLoadSound("s10");
         },
         0, {}, 10, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ListEngine::Reset();
        Host::Reset();
        KxSetEntry(ListEngine::Entry);
        KxSetFileCallbacks(Host::Load, Host::Free, nullptr, nullptr);
        EXPECT_EQ(row.steps(), row.result);
        EXPECT_EQ(Host::freed, row.freed);
        EXPECT_EQ(Listed(), row.listed);
        EXPECT_EQ(ListEngine::debug.empty() ? std::string() : ListEngine::debug.back(), row.debug);
        int used = 0;
        // Every pool node holding a sound must be on the list, so a failed or given-back load
        // leaves no node taken.
        for (int i = 0; i < kKxSoundNodes; ++i) used += KxSoundNodePool()[i].sound != 0;
        EXPECT_EQ(used, row.listed) << "nodes in use are the listed ones";
    }
}

// Load refuses without asking the host until both the load and the free callbacks are installed.
TEST_F(KalixListTest, NothingWorksBeforeCallbacksAreInstalled) {
    ResetKalixState();
    KxSetEntry(ListEngine::Entry);
    EXPECT_EQ(KxLoadSound("theme"), 0);
    EXPECT_EQ(Host::loads, 0);
    KxSetFileCallbacks(Host::Load, nullptr, nullptr, nullptr);
    EXPECT_EQ(KxLoadSound("theme"), 0) << "no free callback";
    EXPECT_EQ(Host::loads, 0);
    KxSetFileCallbacks(Host::Load, Host::Free, nullptr, nullptr);
    EXPECT_EQ(KxLoadSound("theme"), 100);
    KxSetFileCallbacks(Host::Load, Host::Free, nullptr, nullptr);
    EXPECT_EQ(Listed(), 0) << "installing the callbacks empties the list";
    EXPECT_EQ(KxFindSound("theme"), 0);
}

// The list functions answer -5 for an argument error: an empty list, a null node, or adding a node
// whose next is set. A node not on the list gives -3. Adding puts the node at the head, and
// removing unlinks its neighbour and clears its own links. Each failure prints one message through
// the engine, in the order checked at the end.
TEST_F(KalixListTest, ListArgumentsAreChecked) {
    KxSoundList list{nullptr};
    KxSoundNode a{}, b{};
    EXPECT_EQ(KxListRemove(&list, &a), -5);
    EXPECT_EQ(KxListAdd(&list, nullptr), -5);
    EXPECT_EQ(KxListAdd(&list, &a), 0);
    EXPECT_EQ(KxListAdd(&list, &b), 0);
    EXPECT_EQ(list.head, &b);
    KxSoundNode linked{};
    linked.next = &a;
    EXPECT_EQ(KxListAdd(&list, &linked), -5);
    EXPECT_EQ(KxListRemove(&list, nullptr), -5);
    EXPECT_EQ(KxListRemove(&list, &linked), -3);
    EXPECT_EQ(KxListRemove(&list, &a), 0);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(a.previous, nullptr);
    EXPECT_EQ(KxListRemove(&list, &b), 0);
    EXPECT_EQ(list.head, nullptr);
    const std::vector<std::string> want = {
        "KALIX.C: list arg err when removing...", "KALIX.C: list arg err when adding...",
        "KALIX.C: list arg err when adding...", "KALIX.C: list arg err when removing...",
        "KALIX.C: item not on list..."};
    EXPECT_EQ(ListEngine::debug, want);
}

// Each volume setter sends GROUP_VOLUME with its group (master 0, sfx 1, voice 2, music 3) and
// answers 0 whatever the engine says. The getter asks group 0 with -1 and returns the engine's 77.
TEST_F(KalixListTest, VolumesAndGroupStarts) {
    Recorder::Reset();
    KxSetEntry(Recorder::Entry);
    Recorder::answers[pc::KX_OP_GROUP_VOLUME] = 77;
    EXPECT_EQ(KxSetMasterVolume(10), 0);
    EXPECT_EQ(KxSetSfxVolume(11), 0);
    EXPECT_EQ(KxSetVoiceVolume(12), 0);
    EXPECT_EQ(KxSetMusicVolume(13), 0);
    EXPECT_EQ(KxGetMasterVolume(), 77);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Recorder::calls[i].op, pc::KX_OP_GROUP_VOLUME);
        std::vector<intptr_t> want = {intptr_t(i % 4), i < 4 ? intptr_t(10 + i) : -1};
        EXPECT_EQ(Recorder::calls[i].args, want);
    }
    struct Case {
        int32_t (*start)(intptr_t, intptr_t);
        intptr_t group;
        intptr_t startAnswer, setAnswer;
        int32_t result;
    };
    // Each start sends START_SOUND with both arguments, then SET_PARAM putting the sound in group
    // 1, 2 or 3. The set is sent even when the start answered 6, and a non-zero answer from either
    // call gives -1.
    const Case cases[] = {{KxStartSfx, 1, 0, 0, 0}, {KxStartVoice, 2, 0, 0, 0}, {KxStartMusic, 3, 0, 0, 0},
                          {KxStartSfx, 1, 6, 0, -1}, {KxStartMusic, 3, 0, 2, -1}};
    for (const Case& c : cases) {
        Recorder::calls.clear();
        Recorder::answers[pc::KX_OP_START_SOUND] = c.startAnswer;
        Recorder::answers[pc::KX_OP_SET_PARAM] = c.setAnswer;
        EXPECT_EQ(c.start(42, 126), c.result);
        ASSERT_EQ(Recorder::calls.size(), 2u);
        EXPECT_EQ(Recorder::calls[0].args, (std::vector<intptr_t>{42, 126}));
        EXPECT_EQ(Recorder::calls[1].args, (std::vector<intptr_t>{42, pc::KX_PARAM_GROUP, c.group}));
    }
}

// Entering silent mode sweeps the list while m0 still plays, so one sound survives. Entering
// flight mode after it stopped leaves none. All five loads, three plus two, must reach the host's
// free and leave every pool node empty.
TEST_F(KalixListTest, ARoundTripThroughTheModesLeavesNoNode) {
    // The modes' own callbacks load nothing yet; the test's callbacks stand
    // in for them after each switch, as the banks will.
    auto loadSome = [](int n) {
        KxSetFileCallbacks(Host::Load, Host::Free, nullptr, nullptr);
        for (int i = 0; i < n; ++i) KxLoadSound(("m" + std::to_string(i)).c_str());
        ListEngine::playing.insert(KxFindSound("m0"));
    };
    EnterFrontSoundMode();
    EXPECT_EQ(SoundMode, SOUND_MODE_FRONT);
    loadSome(3);
    EnterSilentSoundMode();  // m0 still plays when the sweep runs
    ListEngine::playing.clear();
    EXPECT_EQ(SoundMode, SOUND_MODE_SILENT);
    EXPECT_EQ(Listed(), 1) << "the sound still playing when the sweep ran";
    EnterFlightSoundMode();
    EXPECT_EQ(SoundMode, SOUND_MODE_FLIGHT);
    EXPECT_EQ(Listed(), 0);
    loadSome(2);
    ListEngine::playing.clear();
    EnterSilentSoundMode();
    EnterFrontSoundMode();
    EXPECT_EQ(Listed(), 0);
    for (int i = 0; i < kKxSoundNodes; ++i) EXPECT_EQ(KxSoundNodePool()[i].sound, 0);
    EXPECT_EQ(Host::freed.size(), 5u) << "every sound loaded was given back";
}

// With GET_PARAM answering 0, every sound counts as idle. Front mode pauses then resumes; silent
// mode stops all, then clears triggers with -1 in all three places; flight mode stops all, pauses
// and resumes, in that order.
TEST_F(KalixListTest, ModeSwitchesCallTheEngineInOrder) {
    Recorder::Reset();
    KxSetEntry(Recorder::Entry);
    Recorder::answers[pc::KX_OP_GET_PARAM] = 0;
    EnterFrontSoundMode();
    EXPECT_EQ(Recorder::Ops(), (std::vector<int32_t>{pc::KX_OP_PAUSE, pc::KX_OP_RESUME}));
    Recorder::calls.clear();
    EnterSilentSoundMode();
    EXPECT_EQ(Recorder::Ops(), (std::vector<int32_t>{pc::KX_OP_STOP_ALL, pc::KX_OP_CLEAR_TRIGGER}));
    EXPECT_EQ(Recorder::calls[1].args, (std::vector<intptr_t>{-1, -1, -1}));
    Recorder::calls.clear();
    EnterFlightSoundMode();
    EXPECT_EQ(Recorder::Ops(), (std::vector<int32_t>{pc::KX_OP_STOP_ALL, pc::KX_OP_PAUSE, pc::KX_OP_RESUME}));
}

}  // namespace
