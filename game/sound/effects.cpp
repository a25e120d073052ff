#include "game/sound/effects.h"

#include "lib/platform/notyet.h"

uint8_t SpeechQueueLength = 0;

void PlayObjectSound(uint8_t effect, uint16_t objectId) {
    NOT_YET_BUILT();
    (void)effect;
    (void)objectId;
}

void PlayFlybySounds() { NOT_YET_BUILT(); }

void ServiceSpeechQueue() { NOT_YET_BUILT(); }

uint8_t PlaySpeechClip(uint16_t clip) {
    NOT_YET_BUILT();
    (void)clip;
    return 0;
}

void SpeakSituationMessage(uint16_t slot, uint16_t text, uint8_t wholeGroup) {
    NOT_YET_BUILT();
    (void)slot;
    (void)text;
    (void)wholeGroup;
}

void SpeakGoalMessage(uint16_t clip) {
    NOT_YET_BUILT();
    (void)clip;
}

void PlayWeaponSound(uint16_t shot) {
    NOT_YET_BUILT();
    (void)shot;
}

void SetBeamTone(uint8_t on) {
    NOT_YET_BUILT();
    (void)on;
}

uint8_t SpeakCriticalHitMessage(uint16_t slot, uint16_t clip) {
    NOT_YET_BUILT();
    (void)slot;
    (void)clip;
    return 0;
}

void SpeakCraftCallsign(uint16_t slot, uint16_t phrase) {
    NOT_YET_BUILT();
    (void)slot;
    (void)phrase;
}

void SpeakKillMessage() { NOT_YET_BUILT(); }

uint8_t AnyCraftOfPlayerSide() {
    NOT_YET_BUILT();
    return 0;
}

void ResetEffectsState() { SpeechQueueLength = 0; }

uint8_t SpeakClipPair(uint16_t a, uint16_t b) {
    NOT_YET_BUILT();
    (void)a;
    (void)b;
    return 0;
}
