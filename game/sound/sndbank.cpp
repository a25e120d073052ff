/*
 * Connects the presentation library's sound objects to the engine. Opening registers the resource
 * banks and installs SoundObjectDriver, which turns each object operation into an engine call
 * keyed by the object's address. It also hooks OnSoundMemoryMove so the engine pauses while pool
 * memory moves. All state sits in the single FrontSound record: OpenFrontSoundBanks fills it,
 * CloseFrontSoundBanks undoes it, and ResetFrontSoundState restores its initial values. With the
 * music flag, opening also starts the music states and a cue object updated through
 * OnFilmMusicCue, while the effect calls look effects up by table index and load a missing one on
 * demand.
 */
#include "game/sound/sndbank.h"

#include <cstring>

#include "game/front/shell.h"
#include "game/sound/kalix.h"
#include "game/sound/musicstate.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xmemcom.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xres.h"
#include "lib/present/xsndobj.h"

// Indexed by effect index; 1..4 form the door group that PlayFrontSound draws from. Names may
// repeat, so two indexes can find the same object.
const char FrontEffectNames[kFrontEffectCount][kFrontEffectNameSize] = {
    "reg1",     "door-1",   "door-1a",  "door-1b",  "door-1c",  "dr-cls-1", "door-1",
    "dr-cls-1", "guncock",  "log-on-c", "visor-1b", "button-1", "button-2", "target-4",
    "target-5", "door-6",   "vis-clk2", "text-5",   "door-5",   "cannon-1",
};

namespace {

constexpr int kMostMusicName = 8;  // resource names have at most 8 characters
// Zero-filled by LoadFrontMusic, so an accepted name of up to 8 characters always keeps its
// terminator.
constexpr int kMusicNameBuffer = 16;

// Indexes both kBankFiles and front.banks.
enum Bank { MusicBank, EffectsBank, Effects2Bank, SpeechBank, Speech2Bank, Music2Bank, BankCount };
// In the order the banks are opened.
constexpr const char* kBankFiles[BankCount] = {"qenmusic.pqd", "qensfx.pqd",   "qensfx2.pqd",
                                               "qenspch.pqd",  "qenspch2.pqd", "qenmus2.pqd"};
// Banks 0..3 are opened unconditionally; 4 and 5 go through OpenOptionalBank and stay null when
// absent.
constexpr int kFixedBanks = 4;
// The fixed banks are closed in this order, then the optional two.
constexpr Bank kCloseOrder[BankCount] = {SpeechBank, EffectsBank, Effects2Bank, MusicBank, Speech2Bank, Music2Bank};

int16_t OwnRandom();

struct FrontSound {
    int16_t musicFlag = 0;
    bool open = false;
    XResFile* banks[BankCount] = {};
    XSoundObject* cue = nullptr;
    // Nesting count of driver pauses; only the transitions 0->1 and 1->0 touch the master volume.
    int16_t pauseDepth = 0;
    intptr_t savedMasterVolume = 0;
    // Replaced by SetFrontSoundRandom; null there restores this default.
    FrontSoundRandom random = OwnRandom;
    uint32_t seed = 1;
};
FrontSound front;

// The module's own generator (a linear congruence), for a program whose
// front end has not installed its source.
int16_t OwnRandom() {
    // Wraps modulo 2^32. From seed 1: 1*1103515245+12345 = 1103527590, >>16 = 16838, &0x7FFF =
    // 16838; every result is in 0..32767.
    front.seed = front.seed * 1103515245u + 12345u;
    return static_cast<int16_t>((front.seed >> 16) & 0x7FFF);
}

// The listed sound object with that address, else null.
XSoundObject* Listed(intptr_t sound) {
    // Matches by address only, so a handle whose object is no longer listed yields null and
    // FreeFrontMusic then does nothing.
    for (XSoundObject* o = XSndObjGetList(); o != nullptr; o = o->next)
        if (reinterpret_cast<intptr_t>(o) == sound) return o;
    return nullptr;
}

// The engine's sound id for an object is its address.
intptr_t Handle(const XSoundObject* object) { return reinterpret_cast<intptr_t>(object); }

XSoundObject* FindEffect(int16_t index) {
    if (index < 0 || index >= kFrontEffectCount) return nullptr;
    return XSndObjFind(FrontEffectNames[index], XSNDOBJ_TYPE_VOIC);
}

XSoundObject* FindOrLoadEffect(int16_t index) {
    XSoundObject* o = FindEffect(index);
    // The load path indexes the table without FindEffect's range check, so index must be 0..19;
    // both callers check it first.
    return o != nullptr ? o : XSndObjLoadVoice(FrontEffectNames[index]);
}

// An optional bank: registered only when it opens as a plain file.
XResFile* OpenOptionalBank(const char* name) {
    // A plain open probes that the file exists; it is closed at once and only then registered as a
    // resource file.
    pc::File* probe = OpenResourceDirFile(name, "r");
    if (probe == nullptr) return nullptr;
    XFileClose(probe);
    return OpenResourceFile(name);
}

}  // namespace

void OpenFrontSoundBanks(int16_t musicFlag) {
    front.musicFlag = musicFlag;
    front.open = true;
    XMemComRegister(OnSoundMemoryMove, XMEM_TYPE_POOL1);
    XSndObjSetDriver(SoundObjectDriver);
    for (int b = 0; b < kFixedBanks; ++b) front.banks[b] = OpenResourceFile(kBankFiles[b]);
    for (int b = kFixedBanks; b < BankCount; ++b) front.banks[b] = OpenOptionalBank(kBankFiles[b]);
    // Without music, no music states or cue object exist, and closing skips their teardown.
    if (musicFlag == 0) return;
    InitMusicStates();
    front.cue = XSndObjCreate(0);
    // A failed create leaves cue null, which closing tolerates.
    if (front.cue == nullptr) return;
    XSndObjSetGameHold(front.cue);
    XSndObjSetKeepUpdate(front.cue);
    XSndObjSetUpdate(front.cue, OnFilmMusicCue);
}

void CloseFrontSoundBanks() {
    // Closing when not open, or twice, does nothing.
    if (!front.open) return;
    for (Bank b : kCloseOrder) {
        if (front.banks[b] != nullptr) XResCloseFile(front.banks[b]);
        front.banks[b] = nullptr;
    }
    if (front.musicFlag != 0) {
        if (front.cue != nullptr) {
            XSndObjClearGameHold(front.cue);
            XSndObjFree(front.cue);
            front.cue = nullptr;
        }
        StopMusicScript();
    }
    XSndObjSetDriver(nullptr);
    XMemComUnregister(OnSoundMemoryMove);
    front.musicFlag = 0;
    front.open = false;
}

int16_t GetFrontMusicFlag() { return front.musicFlag; }

XSoundObject* GetMusicCueObject() { return front.cue; }

int32_t SoundObjectDriver(int16_t operation, XSoundObject* object, int16_t value, int16_t time) {
    const intptr_t sound = Handle(object);
    switch (operation) {
    case XSNDOBJ_OP_PAUSE_ALL: {
        const intptr_t result = KxPause();
        // Only the outermost pause saves the volume: pause, pause, resume, resume moves the depth
        // 1, 2, 1, 0, and only the last resume restores it.
        if (front.pauseDepth++ == 0) front.savedMasterVolume = KxGroupVolume(pc::KX_VOLUME_MASTER, 0);
        return static_cast<int32_t>(result);
    }
    case XSNDOBJ_OP_RESUME_ALL:
        // An unmatched resume does not reach the engine at all.
        if (front.pauseDepth == 0) return 0;
        if (--front.pauseDepth == 0) KxGroupVolume(pc::KX_VOLUME_MASTER, front.savedMasterVolume);
        return static_cast<int32_t>(KxResume());
    case XSNDOBJ_OP_START_MUSIC: return KxStartMusic(sound, 0);
    case XSNDOBJ_OP_START_EFFECT: return KxStartSfx(sound, 0);
    case XSNDOBJ_OP_START_SPEECH: return KxStartVoice(sound, 0);
    case XSNDOBJ_OP_STOP: return static_cast<int32_t>(KxStopSound(sound));
    case XSNDOBJ_OP_SET_VOLUME: return static_cast<int32_t>(KxSetParam(sound, pc::KX_PARAM_VOLUME, value));
    case XSNDOBJ_OP_FADE_VOLUME: return static_cast<int32_t>(KxFadeParam(sound, pc::KX_PARAM_VOLUME, value, time));
    case XSNDOBJ_OP_SET_PAN: return static_cast<int32_t>(KxSetParam(sound, pc::KX_PARAM_PAN, value));
    case XSNDOBJ_OP_FADE_PAN: return static_cast<int32_t>(KxFadeParam(sound, pc::KX_PARAM_PAN, value, time));
    default: return 0;
    }
}

void OnSoundMemoryMove(int16_t phase) {
    if (phase == 0) KxPause();
    else KxResume();
}

intptr_t LoadFrontMusic(const char* name) {
    if (name == nullptr) return 0;
    // Bounded at 9 so the scan never runs far past the limit; a length of 9 means too long.
    // "theme" is loaded as "THEME".
    const size_t length = strnlen(name, kMostMusicName + 1);
    if (length == 0 || length > kMostMusicName) return 0;
    char upper[kMusicNameBuffer] = {};
    for (size_t i = 0; i < length; ++i)
        upper[i] = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    XSoundObject* o = XSndObjLoadMusic(upper);
    if (o == nullptr) return 0;
    XSndObjSetGameHold(o);
    return Handle(o);
}

int32_t FreeFrontMusic(intptr_t sound) {
    XSoundObject* o = Listed(sound);
    if (o != nullptr) {
        XSndObjClearGameHold(o);
        XSndObjFree(o);
    }
    // Reports 1 whether or not the handle named a listed object.
    return 1;
}

void PlayFrontSound(int16_t index, int16_t volume) {
    // Index 0 is refused here, though FadeFrontSound and StopFrontSound accept it.
    if (index < 1 || index >= kFrontEffectCount) return;
    if (index == kFrontDoorSound) {
        const int16_t drawn = front.random();
        // Maps any draw to 1..4: a draw of 7 gives 1 + 7 % 4 = 4; a negative draw is first made
        // positive in int, so -32768 cannot overflow.
        index = static_cast<int16_t>(kFrontDoorSound + (drawn < 0 ? -drawn : drawn) % kFrontDoorSounds);
    }
    XSoundObject* o = FindOrLoadEffect(index);
    if (o == nullptr) return;
    XSndObjStartEffect(o);
    XSndObjSetHold(o);
    // A volume of 0 keeps the object's current volume.
    if (volume != 0) XSndObjSetVolume(o, volume);
}

void FadeFrontSound(int16_t index, int16_t target, int16_t time) {
    // Only an object already found is faded; nothing is loaded.
    if (XSoundObject* o = FindEffect(index)) XSndObjFadeVolume(o, target, time);
}

void StopFrontSound(int16_t index) {
    if (XSoundObject* o = FindEffect(index)) XSndObjStop(o);
}

void PlayFrontVoice(int16_t index) {
    // One-based: index 1..20 plays table entry 0..19.
    if (index < 1 || index > kFrontEffectCount) return;
    XSoundObject* o = FindOrLoadEffect(static_cast<int16_t>(index - 1));
    if (o == nullptr) return;
    XSndObjStartSpeech(o);
    // The priority is set on the engine after the start, using the object's address as the sound
    // id.
    KxSetParam(Handle(o), pc::KX_PARAM_PRIORITY, kFrontVoicePriority);
}

void SetFrontSoundRandom(FrontSoundRandom source) { front.random = source != nullptr ? source : OwnRandom; }

// Restores every field, seed 1 included, without closing banks or removing the driver.
void ResetFrontSoundState() { front = FrontSound{}; }
