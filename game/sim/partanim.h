// Part animation: the animation sequences of explosions, dust, debris and
// static objects, the burning sprite of a dying craft, turrets turning to
// their targets or sweeping, sweeping parts, and dying craft shedding debris
// and sparks. The pass runs about eight times a second (general timer 3).
#pragma once

#include <cstdint>

// The pass's working storage: the sequence being stepped (null: none), its
// length in entries, the cursor and the slot class of the object.
struct AnimationWorkRecord {
    const uint16_t* sequence = nullptr;
    uint16_t length = 0;
    uint16_t cursor = 0;
    uint8_t slotClass = 0;
};
extern AnimationWorkRecord AnimationWork;

// The ticks between two walks of the pass.
constexpr uint16_t AnimationStepTicks = 29;

// Once per frame, after the object motion: the training course's update,
// then (when general timer 3 has run out) the walk over every slot and
// static object.
void AnimateObjectParts();
// Advances AnimationWork's cursor by one entry of its sequence for object
// `id` (a slot, or 0x3800 + n for static object n): a jump or restart moves
// the cursor, the end entry (and a cursor past the sequence's end) frees the
// object. Cursors are bytes and wrap as bytes.
void StepAnimationSequence(uint16_t id);

// Empties the working storage (tests call it first).
void ResetPartAnimState();
