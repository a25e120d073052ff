/*
 * Loads the flight's sounds from PQD containers into movable memory handles. LoadMusicStore fills
 * the music store, LoadFlightSoundBanks and LoadMissionVoiceBank fill SoundSlots, and the engine
 * callbacks look sounds up by id. BankReader walks a bank strictly forward: ReadDirectory takes
 * the entry sizes, then ReadEntry must be called for entries 0, 1, 2 and so on in order. Stored
 * music segments are copied on demand into the two cache slots of
 * FlightGlobals.buffers.musicStore, so CacheMusicResource must run before GetMusicCacheData finds
 * a segment. Every allocation unlocks locked flight buffers around itself.
 */
#include "game/sound/sndstore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/flight/flightfile.h"
#include "game/flight/flightglobals.h"
#include "game/flight/pilotscore.h"
#include "game/flight/resources.h"
#include "game/sim/mission.h"
#include "game/sound/kalix.h"
#include "lib/platform/lebytes.h"
#include "pc/pc.h"

uint8_t FlightMusicOn = 1;
uint8_t FlightEffectsOn = 1;
uint8_t FlightSpeechOn = 1;
uint8_t FlightSoundBanksLoaded = 0;
XHandle SoundSlots[kSoundSlotCount] = {};
uint16_t MusicStoreCount = 0;

namespace {

// The first record, each directory entry and each entry header are all 16 bytes, with the 32-bit
// size at offset 12.
constexpr uint32_t kEntryBytes = 16;
constexpr uint32_t kReadPiece = 64;
constexpr int32_t kCacheSlots = 2;
// 127 - 109 + 1 = 19 voice slots.
constexpr int32_t kVoiceSlotCount = kLastVoiceSlot - kFirstVoiceSlot + 1;
// 125 - 109 = 16 message slots; the other 3 hold goal texts.
constexpr int32_t kMessageSlots = kFirstGoalTextSlot - kFirstVoiceSlot;  // messages 0..15
constexpr const char* kDoeBank = "RESOURCE\\SFXDOE.PQD";
// The first character is replaced by FlightCdDrive when the path is built.
constexpr const char* kVoiceFolder = "D:\\QENDEMO\\VOICE\\";
// In battle craft flights, CampaignPlace.group indexes this string.
constexpr const char* kBankLetters = "FIBAGDM";
constexpr uint8_t kFlightKindBattleCraft = 1;
// Keeps every number at one or two digits, so names fit their buffers.
constexpr uint8_t kMostNameNumber = 19;

// Eight name characters plus terminator; size fits 16 bits because larger segments are never
// stored.
struct StoredResource {
    char name[9] = {};
    uint16_t size = 0;
    XHandle handle = 0;
};

struct CacheSlot {
    int32_t index = -1;  // the store entry it holds, -1 none
    uint8_t recent = 0;  // filled most recently
};

// One record so ResetSoundStoreState can clear resources and cache together.
struct MusicStoreRecord {
    StoredResource resources[kMostMusicResources];
    CacheSlot cache[kCacheSlots];
};
MusicStoreRecord store;

bool ReadExact(FlightFile& file, void* destination, size_t bytes) {
    // Zero bytes succeed without calling fread.
    return bytes == 0 || pc::fread(destination, 1, bytes, file.stream) == bytes;
}

bool SeekTo(FlightFile& file, int64_t position) {
    return pc::fseek(file.stream, static_cast<long>(position), SEEK_SET) == 0;
}

// A handle of `bytes` bytes, allocated with the flight buffers unlocked
// around it when they are locked (memory may move); 0 when there is none.
XHandle AllocateSoundHandle(uint32_t bytes) {
    // Zero and sizes beyond int32 are refused because the allocator takes an int32.
    if (bytes == 0 || bytes > uint32_t{INT32_MAX}) return 0;
    const bool locked = FlightGlobals.buffersLocked != 0;
    // Allocation may move memory, so locked flight buffers are unlocked for it and relocked after.
    if (locked) UnlockFlightBuffers();
    const XHandle handle = XMemHdlAlloc(static_cast<int32_t>(bytes), XMEM_TYPE_ANY);
    if (locked) LockFlightBuffers();
    return handle;
}

// Reads `bytes` bytes from the file position into the handle, in pieces of
// 64 bytes; false when the file runs short.
bool ReadIntoHandle(FlightFile& file, XHandle handle, uint32_t bytes) {
    uint8_t* at = static_cast<uint8_t*>(XMemHdlLock(handle));
    bool whole = at != nullptr;
    for (uint32_t done = 0; whole && done < bytes; done += kReadPiece)
        whole = ReadExact(file, at + done, std::min(kReadPiece, bytes - done));
    XMemHdlUnlock(handle);
    return whole;
}

// ------------------------------------------------------------------ banks

// An open bank's length, the sizes of the directory entries taken and the
// file position of the next entry's own header.
struct BankReader {
    FlightFile file;
    int64_t length = 0;
    int64_t next = 0;
    uint32_t entries = 0;  // in the directory
    uint32_t taken = 0;    // sizes read
    // Capped at kBlastSlotCount, the largest number of entries any caller takes.
    uint32_t sizes[kBlastSlotCount] = {};

    // Closes the file on every return path of the loaders.
    ~BankReader() { CloseFileChecked(file); }

    // Opens the bank without the disk-error box: false when it does not open.
    bool Open(const char* path) { return OpenFileWithRetry(file, path, "rb", 0) != 0; }

    // The first record and the sizes of the first `most` directory entries
    // (never more than kBlastSlotCount); false when they are not there.
    bool ReadDirectory(uint32_t most) {
        length = FlightFileLength(file);
        uint8_t first[kEntryBytes];
        if (length < int64_t{kEntryBytes} || !ReadExact(file, first, sizeof first)) return false;
        const uint32_t directoryBytes = LeU32(first + 12);
        entries = directoryBytes / kEntryBytes;
        // A 1600-byte directory has 100 entries; with most 47, 47 sizes are read.
        const uint32_t wanted = std::min({entries, most, uint32_t(kBlastSlotCount)});
        uint8_t directory[kBlastSlotCount * kEntryBytes];
        // Only the wanted part of the directory is read; next still skips past the whole of it.
        if (!ReadExact(file, directory, size_t{wanted} * kEntryBytes)) return false;
        for (taken = 0; taken < wanted; ++taken) sizes[taken] = LeU32(directory + taken * kEntryBytes + 12);
        // File offset of entry 0's header: the first record plus the full directory.
        next = int64_t{kEntryBytes} + directoryBytes;
        return true;
    }

    // Entry k (the next in order) into a new handle, the entry's header left
    // out: true with the handle (0 when no memory was to be had, the entry
    // is passed over), false when the entry is not whole in the file or its
    // read falls short (the bank ends).
    bool ReadEntry(uint32_t k, XHandle& handle) {
        handle = 0;
        const uint32_t size = sizes[k];
        // Header plus data: with next 1616 and size 500, end is 2132.
        const int64_t end = next + kEntryBytes + size;
        if (end > length) return false;
        // A failed allocation still returns true and advances next, so only that entry's slot
        // stays empty.
        handle = AllocateSoundHandle(size);
        // Seeks to each entry explicitly, so skipped entries leave the position consistent.
        if (handle != 0 && !(SeekTo(file, next + kEntryBytes) && ReadIntoHandle(file, handle, size))) {
            XMemHdlFree(handle);
            handle = 0;
            return false;
        }
        next = end;
        return true;
    }
};

// Entries of a bank from `firstSlot` on, at most `most`; false when the
// bank does not open.
bool LoadBankIntoSlots(const char* path, int32_t firstSlot, uint32_t most) {
    BankReader bank;
    if (!bank.Open(path)) return false;
    // A bank that opens but has no readable directory still counts as loaded, leaving its slots
    // empty.
    if (!bank.ReadDirectory(most)) return true;
    for (uint32_t k = 0; k < bank.taken; ++k) {
        XHandle handle = 0;
        // Entries after the first one that is not whole stay unloaded.
        if (!bank.ReadEntry(k, handle)) break;
        SoundSlots[firstSlot + static_cast<int32_t>(k)] = handle;
    }
    return true;
}

// Appends 1..19 to the name.
void AppendNumber(char* name, int number) {
    char digits[4];
    // Four bytes hold any number up to three digits; name must have room for the digits.
    std::snprintf(digits, sizeof digits, "%d", number);
    std::strcat(name, digits);
}

bool NameNumber(int number) { return number >= 1 && number <= kMostNameNumber; }

// Whether voice slot 109..127 takes a bank entry in this mission.
bool VoiceSlotWanted(int32_t slot) {
    // Slots 109..124 map to messages 0..15, slots 125..127 to goal texts 0..2.
    if (slot < kFirstGoalTextSlot) {
        const MissionMessage* m = GetMissionMessage(static_cast<uint16_t>(slot - kFirstVoiceSlot));
        return m != nullptr && m->text[0] != 0;
    }
    return Mission.header.goalText[slot - kFirstGoalTextSlot][0] != 0;
}

void FreeStoredResources() {
    // Frees only the first MusicStoreCount entries, last first, and clears each record.
    for (int32_t i = MusicStoreCount - 1; i >= 0; --i) {
        if (store.resources[i].handle != 0) XMemHdlFree(store.resources[i].handle);
        store.resources[i] = StoredResource{};
    }
    MusicStoreCount = 0;
}

// The store's load ends without music: nothing stays stored, no cache.
int16_t FailMusicStore(FlightFile& file) {
    CloseFileChecked(file);
    FreeStoredResources();
    // Clearing the cache pointer makes later LoadMusicStore calls return 0 at once until the
    // pointer is set again.
    FlightGlobals.buffers.musicStore = nullptr;
    return 0;
}

}  // namespace

void ResetSoundStoreState() {
    FlightMusicOn = 1;
    FlightEffectsOn = 1;
    FlightSpeechOn = 1;
    FlightSoundBanksLoaded = 0;
    // Handles are dropped without being freed.
    for (XHandle& h : SoundSlots) h = 0;
    MusicStoreCount = 0;
    store = MusicStoreRecord{};
}

// ------------------------------------------------------------------ music store

void ResetMusicStore() {
    // The count and cache are cleared without freeing handles; callers free first.
    MusicStoreCount = 0;
    for (CacheSlot& slot : store.cache) slot = CacheSlot{};
}

int16_t LoadMusicStore(const char* path) {
    if (FlightGlobals.buffers.musicStore == nullptr) return 0;
    FreeStoredResources();
    ResetMusicStore();
    FlightFile file;
    // Opened with the last argument 1, unlike the banks, which pass 0.
    if (OpenFileWithRetry(file, path, "rb", 1) == 0) return FailMusicStore(file);
    const int64_t length = FlightFileLength(file);
    uint8_t header[kEntryBytes];
    if (length < int64_t{kEntryBytes} || !ReadExact(file, header, sizeof header)) return FailMusicStore(file);
    const uint32_t directoryBytes = LeU32(header + 12);
    // Truncated to 16 bits.
    const uint16_t count = static_cast<uint16_t>(directoryBytes / kEntryBytes);
    int64_t position = int64_t{kEntryBytes} + directoryBytes;
    // An empty directory, or one reaching past the file end, fails the load.
    if (count == 0 || position > length || !SeekTo(file, position)) return FailMusicStore(file);

    uint16_t stored = 0;
    for (uint16_t i = 0; i < count; ++i) {
        // Headers are read sequentially; position tracks the file offset for the bounds checks.
        if (position + kEntryBytes > length || !ReadExact(file, header, sizeof header)) return FailMusicStore(file);
        const uint32_t size = LeU32(header + 12);
        position += kEntryBytes;
        // Even a skipped entry must lie whole inside the file.
        if (position + size > length) return FailMusicStore(file);
        // The size cap also keeps the size within 16 bits and within one cache slot.
        if (stored == kMostMusicResources || size == 0 || size > uint32_t{kMusicCacheSlotSize}) {
            // Skipped by its whole size.
            position += size;
            if (!SeekTo(file, position)) return FailMusicStore(file);
            continue;
        }
        StoredResource& r = store.resources[stored];
        // Name is header bytes 4..11, lower-cased: "THEME" is stored as "theme".
        for (int c = 0; c < 8; ++c) {
            const char ch = static_cast<char>(header[4 + c]);
            r.name[c] = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        }
        r.name[8] = 0;
        r.size = static_cast<uint16_t>(size);
        r.handle = AllocateSoundHandle(size);
        // The count excludes r while it has no handle, so a failed allocation frees exactly the
        // earlier entries.
        MusicStoreCount = stored;  // what FailMusicStore frees
        if (r.handle == 0) return FailMusicStore(file);
        ++stored;
        // Now counting r, so a failed read below also frees r's handle.
        MusicStoreCount = stored;
        if (!ReadIntoHandle(file, r.handle, size)) return FailMusicStore(file);
        position += size;
    }
    CloseFileChecked(file);
    // If every entry was skipped, the load fails and the cache pointer is cleared.
    if (stored == 0) return FailMusicStore(file);
    return static_cast<int16_t>(stored);
}

void FreeMusicStore() {
    FreeStoredResources();
    ResetMusicStore();
}

intptr_t FindMusicResource(const char* name) {
    if (name == nullptr) return 0;
    for (uint16_t i = 0; i < MusicStoreCount; ++i)
        if (std::strcmp(store.resources[i].name, name) == 0) return kMusicSoundBase + i;
    return 0;
}

// Stored data stays in the store until FreeMusicStore.
int32_t ReleaseMusicResource(intptr_t) { return 1; }

void CacheMusicResource(int32_t index) {
    uint8_t* cache = FlightGlobals.buffers.musicStore;
    if (index < 0 || index >= MusicStoreCount || cache == nullptr) return;
    for (const CacheSlot& slot : store.cache)
        if (slot.index == index) return;
    int32_t s = 0;
    while (s < kCacheSlots && store.cache[s].index != -1) ++s;
    // With both slots full, the slot not filled last is replaced: if slot 0 is recent, slot 1 is
    // overwritten.
    if (s == kCacheSlots) s = store.cache[0].recent != 0 ? 1 : 0;
    const StoredResource& r = store.resources[index];
    const void* data = XMemHdlLock(r.handle);
    // Only the segment's own size is copied, so a shorter segment leaves an earlier segment's tail
    // behind it.
    if (data != nullptr) std::memcpy(cache + s * kMusicCacheSlotSize, data, r.size);
    XMemHdlUnlock(r.handle);
    // Exactly one slot is marked recent at a time.
    for (CacheSlot& slot : store.cache) slot.recent = 0;
    store.cache[s] = {index, 1};
}

const uint8_t* GetMusicCacheData(int32_t index) {
    const uint8_t* cache = FlightGlobals.buffers.musicStore;
    if (index < 0 || index >= MusicStoreCount || cache == nullptr) return nullptr;
    for (int32_t s = 0; s < kCacheSlots; ++s)
        if (store.cache[s].index == index) return cache + s * kMusicCacheSlotSize;
    return nullptr;
}

int32_t GetMusicCacheSize(int32_t index) {
    // A 3000-byte segment held in a slot reports 3000; an uncached one reports 0.
    return GetMusicCacheData(index) != nullptr ? store.resources[index].size : 0;
}

// ------------------------------------------------------------------ sound slots

void EmptySoundSlot(int32_t slot) {
    if (slot < 0 || slot >= kSoundSlotCount || SoundSlots[slot] == 0) return;
    // The slot index is the engine's sound id, so the sound is stopped before its memory is freed.
    KxStopSound(slot);
    XMemHdlFree(SoundSlots[slot]);
    SoundSlots[slot] = 0;
}

// Negative ids and music ids (500 and up) return 0.
XHandle SoundSlotHandle(intptr_t sound) { return sound >= 0 && sound < kSoundSlotCount ? SoundSlots[sound] : 0; }

void LoadFlightSoundBanks(const char* path) {
    // Voice slots 109..127 are emptied too.
    for (int32_t s = 0; s < kSoundSlotCount; ++s) EmptySoundSlot(s);
    FlightSoundBanksLoaded = 0;
    // With speech on, 103 entries fill slots 4..106; with it off, 47 fill 4..50.
    const uint32_t most = FlightSpeechOn != 0 ? kBlastSlotCount : kEffectSlotCount;
    if (!LoadBankIntoSlots(path, kFirstEffectSlot, most)) return;
    // Set once the bank opens, even when no entry could be read.
    FlightSoundBanksLoaded = 1;
    // This bank's result does not affect the loaded flag.
    LoadBankIntoSlots(kDoeBank, kFirstDoeSlot, kDoeSlotCount);
}

void FreeSoundSlots() {
    for (int32_t s = 0; s < kSoundSlotCount; ++s) EmptySoundSlot(s);
    FlightSoundBanksLoaded = 0;
}

bool MissionVoiceBankName(char (&name)[8]) {
    name[0] = 0;
    const int first = CampaignPlace.group;
    const int second = CampaignPlace.mission + 1;
    // Battle craft: group 0, mission 2 gives "FM3".
    if (FlightKind == kFlightKindBattleCraft) {
        if (first >= static_cast<int>(std::strlen(kBankLetters)) || !NameNumber(second)) return false;
        name[0] = kBankLetters[first];
        name[1] = 0;
    } else {
        // Campaign groups count from 1 (group 0, mission 0 gives "1M1"); other kinds count from
        // group 12 (group 12 gives "1").
        const int leading = FlightKind == FlightKindCampaign ? first + 1 : first - 12 + 1;
        if (!NameNumber(leading) || !NameNumber(second)) return false;
        AppendNumber(name, leading);
    }
    // The longest name, "19M19", takes 6 of the 8 bytes.
    std::strcat(name, "M");
    AppendNumber(name, second);
    return true;
}

void LoadMissionVoiceBank() {
    for (int32_t s = kFirstVoiceSlot; s <= kLastVoiceSlot; ++s) EmptySoundSlot(s);
    // The voice slots are emptied even when nothing is loaded.
    if (TrainingFlight != 0 || FlightSpeechOn == 0) return;
    char name[8];
    if (!MissionVoiceBankName(name)) return;
    char path[64];
    std::snprintf(path, sizeof path, "%s%s\\%s.PQD", kVoiceFolder, name, name);
    path[0] = FlightCdDrive;

    int32_t wanted = 0;
    // Counting the wanted slots caps the directory read at the number of entries the mission uses.
    for (int32_t s = kFirstVoiceSlot; s <= kLastVoiceSlot; ++s) wanted += VoiceSlotWanted(s) ? 1 : 0;
    BankReader bank;
    if (!bank.Open(path) || !bank.ReadDirectory(static_cast<uint32_t>(wanted))) return;
    uint32_t k = 0;
    // Entries go to wanted slots in order: with text in messages 0 and 2 and goal text 0, slots
    // 109, 111 and 125 get entries 0, 1 and 2.
    for (int32_t s = kFirstVoiceSlot; s <= kLastVoiceSlot && k < bank.taken; ++s) {
        if (!VoiceSlotWanted(s)) continue;
        XHandle handle = 0;
        if (!bank.ReadEntry(k++, handle)) break;
        SoundSlots[s] = handle;
    }
    static_assert(kMessageSlots == 16 && kVoiceSlotCount == 19);
}
