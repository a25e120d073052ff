/*
 * Performs one change of the front-end music on the engine. PerformMusicTransition checks that the
 * old sequence still plays, clears its hook and every armed trigger, picks the change by type and
 * then drops the caller's reference to the new sequence. The marker and beat jumps arm triggers on
 * the old sequence so that the engine starts the new one by itself, or start it at once when there
 * is no old sequence. ScanMusicToMeasure runs on its own, before a cue change, to move a playing
 * sequence.
 */
#include "game/sound/musictrans.h"

#include "game/sound/kalix.h"

namespace {

// Trigger actions: engine operations run when the marker is reached.
constexpr intptr_t kActionStart = pc::KX_OP_START_SOUND;
constexpr intptr_t kActionSetParam = pc::KX_OP_SET_PARAM;
constexpr intptr_t kActionFade = pc::KX_OP_FADE_PARAM;
constexpr intptr_t kActionSetHook = pc::KX_OP_SET_HOOK;

// The engine lists at most a few dozen playing sounds; a longer walk means
// it answers in a circle.
constexpr int kMostPlayingWalk = 256;

// Engine results are compared on their low 16 bits only, so 0x10000 reads as 0, which is success.
int16_t Low16(intptr_t value) { return static_cast<int16_t>(value); }

void SetHookReported(intptr_t sound, int16_t hook) {
    const int16_t result = Low16(KxSetHook(sound, hook));
    if (result != 0) KxDebugPrint("Hook ERR %lx...", result);
}

bool IsPlaying(intptr_t sound) { return KxGetParam(sound, pc::KX_PARAM_PLAYING) > 0; }

// Walks the engine's list from KxNextSound(0) until it gets a non-positive handle, and answers
// false once 256 steps pass without a match.
bool AlreadyPlaying(intptr_t sound) {
    intptr_t s = KxNextSound(0);
    for (int n = 0; s > 0 && n < kMostPlayingWalk; ++n) {
        if (s == sound) return true;
        s = KxNextSound(s);
    }
    return false;
}

// The new sequence started at once, in the front end's music group, with
// its hook.
void StartWithHook(intptr_t next, int16_t secondHook) {
    KxDebugPrint("Start sound 2 with hook...");
    KxPause();
    KxStartSound(next, 0);
    KxSetParam(next, pc::KX_PARAM_GROUP, kFrontMusicGroup);
    if (secondHook != 0) SetHookReported(next, secondHook);
    KxResume();
}

// Triggers on the old sequence at the marker: start the new one, put it in
// the music group, (fade the old one out,) give the new one its hook.
void ArmAtMarker(intptr_t old, intptr_t next, int16_t marker, int16_t secondHook, bool fadeOld) {
    KxDebugPrint("Set trig %lx...", marker);
    KxPause();
    // All the triggers share one marker, so they fire together; the start comes before the group
    // is set.
    KxSetTrigger(old, marker, kActionStart, {next});
    KxSetTrigger(old, marker, kActionSetParam, {next, pc::KX_PARAM_GROUP, kFrontMusicGroup});
    if (fadeOld) KxSetTrigger(old, marker, kActionFade, {old, pc::KX_PARAM_VOLUME, 0, kMusicFadeOutAtMarker});
    if (secondHook != 0) {
        KxDebugPrint("2nd hook %lx...", secondHook);
        KxSetTrigger(old, marker, kActionSetHook, {next, secondHook});
    }
    KxResume();
}

}  // namespace

// Example: p3 = 0x0210 gives measure limit 16 and chunk limit 2, and p4 = 0x0103 gives chunk 1,
// measure 3. At chunk 2, measure 10 it scans; at chunk 3 it does not. A high byte of 0xFF is a
// chunk limit of -1, which no known chunk can meet.
void ScanMusicToMeasure(const MusicTransition& transition, intptr_t sequence) {
    if (transition.p3 == 0) return;
    const uint16_t limits = static_cast<uint16_t>(transition.p3);
    const uint16_t to = static_cast<uint16_t>(transition.p4);
    const int16_t measureLimit = static_cast<int16_t>(limits & 0xFF);
    const int16_t chunkLimit = static_cast<int8_t>(limits >> 8);
    const int16_t toMeasure = static_cast<int16_t>(to & 0xFF);
    const int16_t toChunk = static_cast<int8_t>(to >> 8);
    const int16_t chunk = Low16(KxGetParam(sequence, pc::KX_PARAM_CHUNK));
    const int16_t measure = Low16(KxGetParam(sequence, pc::KX_PARAM_MEASURE));
    // A negative chunk or measure means the position is unknown, so there is no scan.
    if (chunk < 0 || measure < 0 || chunk > chunkLimit || measure > measureLimit) return;
    // Silenced first so the jump is not heard, then faded back up to 127.
    KxSetParam(sequence, pc::KX_PARAM_VOLUME, 0);
    KxDebugPrint("Scan to chk %lx...", toChunk);
    KxDebugPrint("meas %lx...", toMeasure);
    KxScan(sequence, toChunk, toMeasure, 1, 0);
    KxFadeParam(sequence, pc::KX_PARAM_VOLUME, 127, kMusicScanFadeIn);
}

void CrossfadeMusic(intptr_t old, intptr_t next, int16_t fadeOutTime, int16_t fadeInTime) {
    KxDebugPrint("chg Xfade...");
    // The same handle changes nothing, not even the fade-out; a zero next still fades the old one
    // out.
    if (old == next) return;
    if (old != 0) KxFadeParam(old, pc::KX_PARAM_VOLUME, 0, fadeOutTime);
    if (next == 0) return;
    KxPause();
    // A failed start is only printed; the group and the fade-in are still applied.
    const int16_t started = Low16(KxStartSound(next, 0));
    if (started != 0) KxDebugPrint("ERR start sound returned %lx...", started);
    KxSetParam(next, pc::KX_PARAM_GROUP, kFrontMusicGroup);
    // With a fade-in time of 0 the sequence starts at its current volume.
    if (fadeInTime != 0) {
        KxSetParam(next, pc::KX_PARAM_VOLUME, 0);
        KxFadeParam(next, pc::KX_PARAM_VOLUME, 127, fadeInTime);
    }
    KxResume();
}

void JumpMusicAtMarker(intptr_t old, intptr_t next, int16_t firstHook, int16_t marker, int16_t secondHook) {
    KxDebugPrint("JumpMrk to %lx...", next);
    if (firstHook != 0) {
        KxDebugPrint("Set 1st hook %lx...", firstHook);
        SetHookReported(old, firstHook);
    }
    // The first hook is set even when there is nothing to change to.
    if (next == 0 || next == old) return;
    if (old == 0) {
        StartWithHook(next, secondHook);
        return;
    }
    ArmAtMarker(old, next, marker, secondHook, true);
    // Checked after arming and only printed; the triggers stay armed.
    if (!IsPlaying(old)) KxDebugPrint("Sound 1 NOT PLAYING!!!!");
}

void JumpMusicOnBeat(intptr_t old, intptr_t next, int16_t chunk, int16_t marker, int16_t secondHook) {
    KxDebugPrint("JumpOnBeat to %lx...", next);
    KxPause();
    const intptr_t beat = KxGetParam(old, pc::KX_PARAM_BEAT);
    KxDebugPrint("Jump to end chunk %lx...", chunk);
    KxJump(old, chunk, 1, 4, beat, 1);
    KxResume();
    if (next == 0 || next == old) return;
    if (old == 0) {
        StartWithHook(next, secondHook);
        return;
    }
    // No fade here: the old sequence was already jumped to its end chunk.
    ArmAtMarker(old, next, marker, secondHook, false);
}

void PerformMusicTransition(const MusicTransition& transition, intptr_t old, intptr_t next) {
    if (transition.type == MUSIC_CHANGE_NONE) {
        KxReleaseSound(next);
        return;
    }
    // An old sequence that has stopped counts as none.
    if (old != 0 && !IsPlaying(old)) {
        KxDebugPrint("ERR: Sound1 not playing...");
        old = 0;
    }
    if (old == 0) {
        // The only path that keeps the caller's reference. Any other case with no old sequence
        // stops every sound first.
        if (AlreadyPlaying(next)) {
            KxDebugPrint("doChange punt...");
            KxSetHook(next, 0);
            return;
        }
        KxStopAllSounds();
    }
    KxSetHook(old, 0);
    // Wildcards for all three fields, so at most one change stays pending.
    KxClearTrigger(-1, -1, -1);
    const MusicTransition& t = transition;
    switch (t.type) {
    case MUSIC_CHANGE_CROSSFADE: CrossfadeMusic(old, next, t.p1, t.p2); break;
    case MUSIC_CHANGE_AT_MARKER: JumpMusicAtMarker(old, next, t.p1, t.p2, 0); break;
    case MUSIC_CHANGE_CROSSFADE_RESET:
        CrossfadeMusic(old, next, t.p1, t.p2);
        KxPause();
        // Armed on the new sequence itself, which clears its own hook at its marker 1.
        KxSetTrigger(next, 1, kActionSetParam, {next, pc::KX_PARAM_HOOK, 0});
        KxResume();
        break;
    case MUSIC_CHANGE_RESUME:
        KxDebugPrint("resume...");
        KxSetParam(old, pc::KX_PARAM_HOOK, kMusicResumeHook);
        break;
    // Here p3 is the new hook, even though the same field also carries the scan limits.
    case MUSIC_CHANGE_AT_MARKER_HOOK: JumpMusicAtMarker(old, next, t.p1, t.p2, t.p3); break;
    case MUSIC_CHANGE_ON_BEAT: JumpMusicOnBeat(old, next, t.p1, t.p2, t.p3); break;
    default:
        // Covers type 3 and any unknown type: a fade-out over 100 and no fade-in.
        KxDebugPrint("Default change!...");
        CrossfadeMusic(old, next, kMusicDefaultFadeOut, 0);
        break;
    }
    KxReleaseSound(next);
}
