/*
 * Turns each engine operation into a function and keeps the host's reference-counted list of
 * loaded sounds. Every operation passes through Call or CallWithOperands, which forward an
 * argument array to kxEntry; KxInitialize binds that entry point and KxTerminate clears it. The
 * list state lives in one SoundLists record, which KxSetFileCallbacks must fill before loading or
 * releasing does anything. KxLoadSound takes nodes from a fixed pool and links them at the list
 * head. KxFreeIdleSounds gives the sound of an unreferenced, idle node to the free callback and
 * returns the node to the pool.
 */
#include "game/sound/kalix.h"

#include <cstring>

pc::KxInitRecord KxRecord{};

namespace {

constexpr int32_t kListArgError = -5;
constexpr int32_t kNotOnList = -3;
constexpr int kOperands = 10;

pc::KxEntry kxEntry = nullptr;

struct SoundLists {
    bool initialised = false;
    KxLoadCallback load = nullptr;
    KxFreeCallback free = nullptr;
    KxLoadCallback open = nullptr;
    KxFreeCallback close = nullptr;
    // A node is free while its sound is 0; KxLoadSound takes the first free one.
    KxSoundNode nodes[kKxSoundNodes] = {};
    KxSoundList loaded = {nullptr};
};
SoundLists lists;

// Without an engine this answers without calling: 0 for operation 25, -1 for any other. The
// initializer list reaches the engine as a contiguous array with its count.
intptr_t Call(int32_t op, std::initializer_list<intptr_t> args) {
    if (kxEntry == nullptr) return op == pc::KX_OP_CODE25 ? 0 : -1;
    return kxEntry(op, args.begin(), static_cast<int32_t>(args.size()));
}

// An operation with `fixed` arguments followed by ten operands.
intptr_t CallWithOperands(int32_t op, std::initializer_list<intptr_t> fixed, std::initializer_list<intptr_t> operands) {
    // Example: KxSetTrigger's three fixed values fill args[0..2] and two operands fill args[3..4],
    // while args[5..12] stay 0, so the engine gets 13 arguments. KxDeferCommand passes two fixed
    // values, so the engine gets 12. At most three fixed values fit.
    intptr_t args[3 + kOperands] = {};
    int32_t n = 0;
    for (intptr_t v : fixed) args[n++] = v;
    int32_t k = 0;
    for (intptr_t v : operands) {
        if (k == kOperands) break;
        args[n + k++] = v;
    }
    n += kOperands;
    // Unlike Call, this makes no exception for any operation.
    if (kxEntry == nullptr) return -1;
    return kxEntry(op, args, n);
}

intptr_t Address(const void* p) { return reinterpret_cast<intptr_t>(p); }

// Open and close are not needed; load and free must both be set.
bool ListsReady() { return lists.initialised && lists.load != nullptr && lists.free != nullptr; }

KxSoundNode* FindNode(const char* name) {
    // An empty name never matches. Listed names are at most 23 characters, so a longer name never
    // matches either.
    if (name == nullptr || name[0] == '\0') return nullptr;
    for (KxSoundNode* n = lists.loaded.head; n != nullptr; n = n->next)
        if (std::strcmp(n->name, name) == 0) return n;
    return nullptr;
}

// Both steps always run: the group is set even when the start failed, and a failure of either step
// gives -1.
int32_t StartInGroup(intptr_t sound, intptr_t priority, intptr_t group) {
    intptr_t started = KxStartSound(sound, priority);
    intptr_t grouped = KxSetParam(sound, pc::KX_PARAM_GROUP, group);
    return started == 0 && grouped == 0 ? 0 : -1;
}

}  // namespace

// ------------------------------------------------------------------ the gate

intptr_t KxInitialize(pc::KxInitRecord* record) {
    // The record's engine slot must already hold the loaded module.
    if (record == nullptr || record->slot[pc::KX_SLOT_ENGINE] == 0) return -1;
    // An engine module we cannot bind is an engine that refuses.
    pc::KxEntry entry = pc::kalixBind(reinterpret_cast<const void*>(record->slot[pc::KX_SLOT_ENGINE]));
    if (entry == nullptr) return -1;
    // This is set before the initialise operation, which goes through Call and would otherwise
    // answer -1.
    kxEntry = entry;
    return Call(pc::KX_OP_INITIALIZE, {Address(record)});
}

intptr_t KxTerminate() {
    // The result is taken first, because clearing the entry first would turn the terminate itself
    // into a -1.
    intptr_t result = Call(pc::KX_OP_TERMINATE, {});
    kxEntry = nullptr;
    return result;
}

intptr_t KxDebugPrint(const char* format, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f) {
    return Call(pc::KX_OP_DEBUG_PRINT, {Address(format), a, b, c, d, e, f});
}

intptr_t KxPause() { return Call(pc::KX_OP_PAUSE, {}); }
intptr_t KxResume() { return Call(pc::KX_OP_RESUME, {}); }
intptr_t KxCode5(intptr_t a, intptr_t b) { return Call(pc::KX_OP_CODE5, {a, b}); }
intptr_t KxCode6(intptr_t a) { return Call(pc::KX_OP_CODE6, {a}); }
intptr_t KxGroupVolume(intptr_t group, intptr_t volume) { return Call(pc::KX_OP_GROUP_VOLUME, {group, volume}); }
intptr_t KxStartSound(intptr_t sound, intptr_t priority) { return Call(pc::KX_OP_START_SOUND, {sound, priority}); }
intptr_t KxStopSound(intptr_t sound) { return Call(pc::KX_OP_STOP_SOUND, {sound}); }
intptr_t KxStopAllSounds() { return Call(pc::KX_OP_STOP_ALL, {}); }
intptr_t KxNextSound(intptr_t sound) { return Call(pc::KX_OP_NEXT_SOUND, {sound}); }

intptr_t KxSetParam(intptr_t sound, intptr_t param, intptr_t value) {
    return Call(pc::KX_OP_SET_PARAM, {sound, param, value});
}

intptr_t KxGetParam(intptr_t sound, intptr_t param) { return Call(pc::KX_OP_GET_PARAM, {sound, param}); }

intptr_t KxFadeParam(intptr_t sound, intptr_t param, intptr_t target, intptr_t time) {
    return Call(pc::KX_OP_FADE_PARAM, {sound, param, target, time});
}

intptr_t KxSetHook(intptr_t sound, intptr_t hook) { return Call(pc::KX_OP_SET_HOOK, {sound, hook}); }
intptr_t KxCode16(intptr_t a) { return Call(pc::KX_OP_CODE16, {a}); }

intptr_t KxSetTrigger(intptr_t sound, intptr_t marker, intptr_t action, std::initializer_list<intptr_t> operands) {
    return CallWithOperands(pc::KX_OP_SET_TRIGGER, {sound, marker, action}, operands);
}

intptr_t KxCode18(intptr_t a, intptr_t b, intptr_t c) { return Call(pc::KX_OP_CODE18, {a, b, c}); }

intptr_t KxClearTrigger(intptr_t sound, intptr_t marker, intptr_t action) {
    return Call(pc::KX_OP_CLEAR_TRIGGER, {sound, marker, action});
}

intptr_t KxDeferCommand(intptr_t a, intptr_t b, std::initializer_list<intptr_t> more) {
    return CallWithOperands(pc::KX_OP_DEFER, {a, b}, more);
}

intptr_t KxJump(intptr_t sound, intptr_t chunk, intptr_t a, intptr_t b, intptr_t beat, intptr_t c) {
    return Call(pc::KX_OP_JUMP, {sound, chunk, a, b, beat, c});
}

intptr_t KxScan(intptr_t sound, intptr_t chunk, intptr_t measure, intptr_t a, intptr_t b) {
    return Call(pc::KX_OP_SCAN, {sound, chunk, measure, a, b});
}

intptr_t KxCode23(intptr_t a, intptr_t b, intptr_t c, intptr_t d) { return Call(pc::KX_OP_CODE23, {a, b, c, d}); }
intptr_t KxSwapSound(intptr_t current, intptr_t next) { return Call(pc::KX_OP_SWAP, {current, next}); }
intptr_t KxCode25(intptr_t a, intptr_t b, intptr_t c) { return Call(pc::KX_OP_CODE25, {a, b, c}); }

intptr_t KxCode26(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) {
    return Call(pc::KX_OP_CODE26, {a, b, c, d, e});
}

intptr_t KxCode27() { return Call(pc::KX_OP_CODE27, {}); }
intptr_t KxCode28(intptr_t a, intptr_t b, intptr_t c, intptr_t d) { return Call(pc::KX_OP_CODE28, {a, b, c, d}); }

pc::KxEntry KxGetEntry() { return kxEntry; }
void KxSetEntry(pc::KxEntry entry) { kxEntry = entry; }

// ------------------------------------------------------------------ sound lists

void KxSetFileCallbacks(KxLoadCallback load, KxFreeCallback free, KxLoadCallback open, KxFreeCallback close) {
    // Nodes still listed are cleared without going through the free callback, so their sounds need
    // releasing beforehand, as EnterFlightSoundMode does.
    lists.load = load;
    lists.free = free;
    lists.open = open;
    lists.close = close;
    for (KxSoundNode& n : lists.nodes) n = KxSoundNode{};
    lists.loaded.head = nullptr;
    lists.initialised = true;
}

intptr_t KxLoadSound(const char* name) {
    // A listed name is looked up before the pool is searched, so a repeat load only adds a
    // reference, even with the pool full.
    if (!ListsReady() || name == nullptr || name[0] == '\0') return 0;
    if (KxSoundNode* listed = FindNode(name)) {
        ++listed->references;
        return listed->sound;
    }
    KxSoundNode* node = nullptr;
    for (KxSoundNode& n : lists.nodes) {
        if (n.sound == 0) {
            node = &n;
            break;
        }
    }
    if (node == nullptr) {
        KxDebugPrint("Sound List FULL!...");
        return 0;
    }
    // A load that fails leaves the node free.
    intptr_t sound = lists.load(name);
    if (sound == 0) {
        KxDebugPrint("Host couldn't load sound %s...", Address(name));
        return 0;
    }
    // The length is checked only after loading, so an over-long name costs a load and a free.
    // Example: a 24-character name fails, while a 23-character one fits with its NUL.
    if (std::strlen(name) >= static_cast<size_t>(kKxSoundNameSize)) {
        KxDebugPrint("Name too long: %s...", Address(name));
        lists.free(sound);  // the host gets back what it loaded
        return 0;
    }
    std::strcpy(node->name, name);
    node->sound = sound;
    node->references = 1;
    KxListAdd(&lists.loaded, node);
    return sound;
}

// Only the first node holding the handle loses a reference, and the sweep runs even for a handle
// that is not listed.
void KxReleaseSound(intptr_t sound) {
    if (!ListsReady()) return;
    for (KxSoundNode* n = lists.loaded.head; n != nullptr; n = n->next) {
        if (n->sound == sound) {
            if (n->references > 0) --n->references;
            break;
        }
    }
    KxFreeIdleSounds();
}

int32_t KxReleaseAllSounds() {
    if (!ListsReady()) return 0;
    // Sounds still playing or busy stay listed with a count of 0 and are freed by a later sweep.
    for (KxSoundNode* n = lists.loaded.head; n != nullptr; n = n->next) n->references = 0;
    KxFreeIdleSounds();
    return 0;
}

intptr_t KxFindSound(const char* name) {
    const KxSoundNode* n = FindNode(name);
    return n == nullptr ? 0 : n->sound;
}

void KxFreeIdleSounds() {
    KxSoundNode* n = lists.loaded.head;
    while (n != nullptr) {
        // Taken before removal, since KxListRemove clears the node's links.
        KxSoundNode* next = n->next;
        // Without an engine KxGetParam answers -1, never 0, so nothing is freed.
        if (n->references == 0 && KxGetParam(n->sound, pc::KX_PARAM_PLAYING) == 0 &&
            KxGetParam(n->sound, pc::KX_PARAM_BUSY) == 0) {
            if (lists.free != nullptr) lists.free(n->sound);
            // Zeroing the sound returns the node to the pool.
            n->sound = 0;
            KxListRemove(&lists.loaded, n);
        }
        n = next;
    }
}

int32_t KxListAdd(KxSoundList* list, KxSoundNode* node) {
    // The new node goes to the head in constant time; its previous link is already null by this
    // check.
    if (list == nullptr || node == nullptr || node->previous != nullptr || node->next != nullptr) {
        KxDebugPrint("KALIX.C: list arg err when adding...");
        return kListArgError;
    }
    node->next = list->head;
    if (list->head != nullptr) list->head->previous = node;
    list->head = node;
    return 0;
}

int32_t KxListRemove(KxSoundList* list, KxSoundNode* node) {
    if (list == nullptr || node == nullptr || list->head == nullptr) {
        KxDebugPrint("KALIX.C: list arg err when removing...");
        return kListArgError;
    }
    // Membership is proven by walking the list before anything is unlinked, so a node not on the
    // list leaves the list intact.
    KxSoundNode* n = list->head;
    while (n != nullptr && n != node) n = n->next;
    if (n == nullptr) {
        KxDebugPrint("KALIX.C: item not on list...");
        return kNotOnList;
    }
    if (node->previous != nullptr) node->previous->next = node->next;
    else list->head = node->next;
    if (node->next != nullptr) node->next->previous = node->previous;
    // Cleared links let the node pass KxListAdd's check when it is used again.
    node->previous = nullptr;
    node->next = nullptr;
    return 0;
}

const KxSoundList& KxLoadedSounds() { return lists.loaded; }
const KxSoundNode* KxSoundNodePool() { return lists.nodes; }

// ------------------------------------------------------------------ volumes and groups

int32_t KxSetMasterVolume(int32_t volume) {
    KxGroupVolume(pc::KX_VOLUME_MASTER, volume);
    return 0;
}

int32_t KxSetSfxVolume(int32_t volume) {
    KxGroupVolume(pc::KX_VOLUME_EFFECTS, volume);
    return 0;
}

int32_t KxSetVoiceVolume(int32_t volume) {
    KxGroupVolume(pc::KX_VOLUME_SPEECH, volume);
    return 0;
}

int32_t KxSetMusicVolume(int32_t volume) {
    KxGroupVolume(pc::KX_VOLUME_MUSIC, volume);
    return 0;
}

intptr_t KxGetMasterVolume() { return KxGroupVolume(pc::KX_VOLUME_MASTER, -1); }

int32_t KxStartSfx(intptr_t sound, intptr_t priority) { return StartInGroup(sound, priority, 1); }
int32_t KxStartVoice(intptr_t sound, intptr_t priority) { return StartInGroup(sound, priority, 2); }
int32_t KxStartMusic(intptr_t sound, intptr_t priority) { return StartInGroup(sound, priority, 3); }

// Forgets the engine without the terminate operation and drops the lists without calling the free
// callback.
void ResetKalixState() {
    kxEntry = nullptr;
    KxRecord = pc::KxInitRecord{};
    lists = SoundLists{};
}
