/*
 * Starts the music engine, answers its requests for sound data and keeps it serviced from the
 * timer. StartSoundSystem loads the engine and puts GetSoundData and GetSoundDataSize into the
 * shared record, so the engine calls them back later. Their answers depend on SoundMode, which the
 * three Enter functions switch together with the engine's load and free callbacks.
 * SoundTimerCallback runs ServiceEngine, which turns the timer's byte clock into MusicClock, and
 * then StepPaletteBlink.
 */
#include "game/sound/gamesnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/flight/installnames.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/front/startenv.h"
#include "game/sound/kalix.h"
#include "game/sound/kxloader.h"
#include "game/sound/sndbank.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xsndobj.h"

uint16_t SoundMode = SOUND_MODE_FLIGHT;
uint32_t MusicClock = 0;
uint16_t SecondSoundDriver = 0;

namespace {

constexpr size_t kConfigPathSize = 64;
constexpr const char* kBundleName = "kalix.exe";

constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
// The DAC's index advances after every three components, so one index write followed by nine data
// writes sets entries 248, 249 and 250.
constexpr uint8_t kFirstBlinkEntry = 248;
constexpr int32_t kBlinkSets = 5;
// Countdown reload values: with 18, the countdown skips 18 calls and steps on the 19th.
constexpr int32_t kBlinkPeriod = 18;
constexpr int32_t kLoadingBlinkPeriod = 36;

// Entry by entry: the five sets (red, green, blue) of entry 248, then those
// of 249, then 250.
constexpr uint8_t kBlinkColours[3][kBlinkSets][3] = {
    {{0, 63, 0}, {0, 48, 0}, {0, 34, 0}, {0, 20, 0}, {0, 6, 0}},
    {{63, 32, 31}, {63, 26, 21}, {63, 20, 14}, {63, 26, 21}, {63, 32, 31}},
    {{26, 57, 63}, {17, 50, 63}, {8, 41, 63}, {17, 50, 63}, {26, 57, 63}},
};

// countdown is the number of calls still to skip before the next step; set is the colour set last
// written, 0..4.
struct BlinkState {
    int32_t countdown = 0;
    int32_t set = 0;
};
BlinkState blink;

void* Allocate(size_t bytes) { return std::malloc(bytes); }
void Release(void* address) { std::free(address); }

// drive ":\" directory "\kalix.ini"; false when it does not fit.
bool ConfigPath(char (&path)[kConfigPathSize]) {
    if (InstallDrive == 0) return false;
    // The directory is copied by its length, which strnlen bounds by the field size.
    const size_t directory = strnlen(InstallDirectory, kInstallDirectorySize);
    // Example: a four-character directory needs 3 + 4 + 1 + the file name's length, and that must
    // stay below 64 to leave room for the NUL.
    const size_t length = 3 + directory + 1 + std::strlen(kSoundConfigFile);
    if (length >= kConfigPathSize) return false;
    path[0] = InstallDrive;
    path[1] = ':';
    path[2] = '\\';
    std::memcpy(path + 3, InstallDirectory, directory);
    path[3 + directory] = '\\';
    std::strcpy(path + 4 + directory, kSoundConfigFile);
    return true;
}

// Example: with 2.5 ticks' worth of bytes on the byte clock, 2 ticks are taken, half a tick stays,
// and MusicClock grows by 8060. At a period of 8060 the service then runs once. A clock holding
// several periods is still serviced only once per call.
void ServiceEngine() {
    auto service = reinterpret_cast<pc::KxServiceRoutine>(KxRecord.slot[pc::KX_SLOT_SERVICE]);
    // Without a service routine the byte clock is left alone and keeps growing.
    if (service == nullptr) return;
    int32_t& byteClock = XTimerByteClock();
    const int32_t bytesPerTick = XStreamBytesPerTick();
    // A tick size of 0 or less skips the conversion, which also keeps the division away from zero.
    if (bytesPerTick > 0) {
        const int32_t ticks = byteClock / bytesPerTick;
        if (ticks > 0) {
            byteClock -= ticks * bytesPerTick;
            MusicClock += kMusicClockPerTick * static_cast<uint32_t>(ticks);
        }
    }
    const uint32_t period = static_cast<uint32_t>(KxRecord.slot[pc::KX_SLOT_PERIOD]);
    if (MusicClock >= period) {
        MusicClock -= period;
        service();
    }
}

// The countdown reloads whether or not the conditions hold, so the steps keep their rhythm. The
// period is chosen at reload, so a change of FlightLoading shows only after the running countdown
// ends.
void StepPaletteBlink() {
    if (blink.countdown != 0) {
        --blink.countdown;
        return;
    }
    blink.countdown = FlightLoading != 0 ? kLoadingBlinkPeriod : kBlinkPeriod;
    if (!((FlightPaletteUp != 0 && PaletteCyclingOption != 0) || FlightLoading != 0)) return;
    blink.set = (blink.set + 1) % kBlinkSets;
    pc::outp(kDacWriteIndex, kFirstBlinkEntry);
    for (const auto& entry : kBlinkColours)
        for (uint8_t component : entry[blink.set]) pc::outp(kDacData, component);
}

// A sound object on the library's list (a front-end sound id), else null.
const XSoundObject* LiveSoundObject(intptr_t sound) {
    // Compares the id with the list's addresses instead of reading through it, so an id that names
    // no live object gives null.
    for (const XSoundObject* o = XSndObjGetList(); o != nullptr; o = o->next)
        if (reinterpret_cast<intptr_t>(o) == sound) return o;
    return nullptr;
}

}  // namespace

int16_t StartSoundSystem() {
    KxRecord = pc::KxInitRecord{};
    char path[kConfigPathSize] = {};
    int16_t code = KX_LOAD_NO_CONFIG;  // a path that does not fit is a failed first attempt
    if (ConfigPath(path)) code = KxLoadEngine("", kBundleName, path, Allocate, Release);
    if (code != KX_LOAD_OK) code = KxLoadEngine("", kBundleName, kSoundConfigFile, Allocate, Release);
    if (code != KX_LOAD_OK) {
        pc::printf("Kalix error code: %d\n", code);
        pc::exit(0);
    }
    KxRecord.slot[pc::KX_SLOT_SOUND_DATA] = reinterpret_cast<intptr_t>(&GetSoundData);
    KxRecord.slot[1] = 0;
    KxRecord.slot[pc::KX_SLOT_SOUND_SIZE] = reinterpret_cast<intptr_t>(&GetSoundDataSize);
    KxRecord.slot[pc::KX_SLOT_PERIOD] = kServicePeriod;
    KxRecord.slot[12] = 1;
    KxRecord.slot[13] = 4;
    if (KxInitialize(&KxRecord) == -1) {
        pc::printf("Error in Sound Config! Run install program to set up \n");
        pc::printf("your sound card for Vornax CD.\n");
        pc::exit(0);
    }
    SecondSoundDriver = KxRecord.slot[pc::KX_SLOT_DRIVER2] != 0 ? 1 : 0;
    return 1;
}

int16_t ShutdownSoundSystem() { return static_cast<int16_t>(KxTerminate()); }

void SoundTimerCallback(pc::Regs&) {
    ServiceEngine();
    StepPaletteBlink();
}

// Example in flight: id 503 is music entry 3, which CacheMusicResource brings into a cache slot
// before its address is taken. The clamp turns ids beyond the int32 range into INT32_MAX.
intptr_t GetSoundData(intptr_t sound) {
    switch (SoundMode) {
    case SOUND_MODE_FLIGHT: {
        if (sound >= kMusicSoundBase) {
            const int32_t index = static_cast<int32_t>(std::min<intptr_t>(sound - kMusicSoundBase, INT32_MAX));
            CacheMusicResource(index);
            return reinterpret_cast<intptr_t>(GetMusicCacheData(index));
        }
        const XHandle handle = SoundSlotHandle(sound);
        if (handle == 0) return 0;
        void* address = XMemHdlLock(handle);
        XMemHdlUnlock(handle);
        return reinterpret_cast<intptr_t>(address);
    }
    case SOUND_MODE_FRONT: {
        const XSoundObject* o = LiveSoundObject(sound);
        return o == nullptr ? 0 : GetResourceSoundData(o->data);
    }
    default: return 0;
    }
}

intptr_t GetSoundDataSize(intptr_t sound) {
    int32_t size = 0;
    switch (SoundMode) {
    case SOUND_MODE_FLIGHT:
        if (sound >= kMusicSoundBase) {
            const int32_t index = static_cast<int32_t>(std::min<intptr_t>(sound - kMusicSoundBase, INT32_MAX));
            return GetMusicCacheSize(index);
        }
        XMemHdlPeek(SoundSlotHandle(sound), &size);
        return size;
    // The smaller of the handle's size and the object's own dataSize; 0 when the object is gone or
    // its handle gives no memory.
    case SOUND_MODE_FRONT: {
        const XSoundObject* o = LiveSoundObject(sound);
        if (o == nullptr || XMemHdlPeek(o->data, &size) == nullptr) return 0;
        return std::min<intptr_t>(size, o->dataSize);
    }
    default: return 0;
    }
}

intptr_t GetResourceSoundData(XHandle handle) {
    XLIB_CHECK("GAMESND", XERR_HANDLE, handle != 0, 1);
    XLIB_CHECK3("GAMESND", XERR_HANDLE, XMemHdlIsValid(handle));
    // Whatever the library's checks do, a zero handle still answers 0 here.
    if (handle == 0) return 0;
    return reinterpret_cast<intptr_t>(XMemHdlPeek(handle, nullptr));
}

// Unlike the switch to flight, this does not stop or release the sounds already playing or listed;
// it only swaps the callbacks while the engine is paused.
void EnterFrontSoundMode() {
    SoundMode = SOUND_MODE_FRONT;
    KxPause();
    KxSetFileCallbacks(LoadFrontMusic, FreeFrontMusic, nullptr, nullptr);
    KxResume();
}

// Sounds are stopped and released while the previous free callback is still installed, so each
// goes back to the host that loaded it.
void EnterFlightSoundMode() {
    KxStopAllSounds();
    KxReleaseAllSounds();
    SoundMode = SOUND_MODE_FLIGHT;
    KxPause();
    KxSetFileCallbacks(FindMusicResource, ReleaseMusicResource, nullptr, nullptr);
    KxResume();
}

// Clears every trigger (-1 matches all). The callbacks stay in place, but in this mode the data
// and size callbacks answer 0.
void EnterSilentSoundMode() {
    KxStopAllSounds();
    KxReleaseAllSounds();
    KxClearTrigger(-1, -1, -1);
    SoundMode = SOUND_MODE_SILENT;
}

void ResetGameSoundState() {
    SoundMode = SOUND_MODE_FLIGHT;
    MusicClock = 0;
    SecondSoundDriver = 0;
    blink = BlinkState{};
}
