// The cockpit instruments, brought up to date once per drawn frame on top of
// the panel picture: radar scopes, weapon bars and mount lights, warhead
// counters and lights, shield and hull gauges, speed, throttle, power bars,
// beam energy, the mission clock, system, equipment and threat lights. Each
// sits at an indicator slot of the cockpit layout (cockpit.h) and is drawn
// only when the state it shows changes.
#pragma once

#include <cstdint>

#include "game/flight/cockpit.h"
#include "game/render/viddrv.h"

// The state each slot last drew; kIndicatorRedraw forces a redraw.
constexpr int16_t kIndicatorRedraw = -2;
extern int16_t IndicatorCache[kCockpitIndicators];

// The radar's four blip lists: a toggle picks the pair (front, rear) that
// this frame fills; the other pair holds last frame's dots, erased first.
// A full list takes further blips in its last entry.
constexpr uint16_t kRadarListLength = 48;
struct RadarStateRecord {
    ScopeDot lists[4][kRadarListLength] = {};
    uint16_t counts[4] = {};
    uint8_t toggle = 0;
    uint16_t targetX = 0;  // the current target's blip
    uint16_t targetY = 0;
    uint8_t targetSeen = 0;
    uint8_t markerDrawn = 0;
};
extern RadarStateRecord RadarState;

// Adds object id's blip to this frame's list of the front scope (ahead) or
// the rear one.
void AddRadarBlip(uint16_t id);
// The scope offset (a, b) of a player-relative point: side and down scaled
// by the focal length over the depth, limited to the scope's rim.
void RadarProject(int32_t side, int32_t down, int32_t depth, int32_t& a, int32_t& b);

// Set while RedrawCockpit draws the whole cockpit (the static texts too).
extern uint8_t FullRedraw;

// Invalidates every slot and draws the whole cockpit again.
void RedrawCockpit();
// Once per drawn frame, after the 3D view.
void UpdateCockpit();
// The target camera's read-outs are drawn again at the next update (their
// indicator cache entry forgotten).
void ForgetTargetCameraReadout();

// Slot primitives: nothing is drawn when the state equals the cache.
// Image (base + state) at the slot, the slot's colour transparent.
void DrawIndicatorImage(uint16_t slot, int16_t state);
// The slot's base image with every opaque pixel in `colour`.
void DrawIndicatorSilhouette(uint16_t slot, uint8_t colour);
// A number of the slot's digit count, `forced` trailing digits always.
void DrawIndicatorNumber(uint16_t slot, uint16_t value, uint16_t forced);
// `segments` images upwards from the slot, the first `count` lit (base + 1),
// the rest base + 0.
void DrawIndicatorBar(uint16_t count, uint16_t slot, uint16_t segments, uint16_t step);

// The system lights of the cockpit systems, and the equipment lights of
// equipment the craft lacks switched off (view 0).
void DrawSystemLights();
void ClearEquipmentLights();

// Puts the instruments' state back as the program starts (tests call it first).
void ResetInstrumentsState();
