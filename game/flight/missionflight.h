// Mission flight: set-up, frame loop and teardown. RunMissionFlight is the
// whole in-flight game as one call; RunFlightFrame is one frame of it, with
// every simulation, render and sound pass in a fixed order; the timers, the
// mission clock and the choice of the flight music are passes of the frame.
//
// Flight time: 236 timer ticks make one second of flight time. The frame's
// step is measured, never fixed: a live frame waits for at least 4 ticks and
// takes every tick gathered since the last frame (at most 236); every
// per-second rate of the simulation is divided by FrameRate = 236 /
// FrameTicks.
#pragma once

#include <array>
#include <cstdint>

constexpr uint16_t FlightTicksPerSecond = 236;
constexpr uint16_t MinFrameTicks = 4;

// 256 entries filled at flight start: byte 0 a star grid index 0..124, byte 1
// a brightness 0..3.
extern uint8_t StarFieldTable[256][2];

// 1 while the flight loads its data (and while the disk-error box shows):
// the timer callback then steps palette entries 248 to 250 every 37 ticks.
extern uint8_t FlightLoading;
// The flight palette is on screen: with the palette-cycling option the
// timer callback steps entries 248 to 250 every 19 ticks. One flag with the
// video driver's palette-shown flag, which its palette upload sets and its
// black-out clears.
extern uint8_t& FlightPaletteUp;
// Set by the front end before each mission from its cut-scenes option: it
// allows the hyperspace arrival.
extern uint8_t ArrivalCutScenes;
// 1 while a mission is flown, 0 while only the film viewer runs.
extern uint8_t MissionFlown;

// ------------------------------------------------------------------ frame loop

// The time step of the current frame in flight ticks.
extern uint16_t FrameTicks;
// 236 / FrameTicks, never below 1.
extern uint16_t FrameRate;
// Timer ticks taken but not yet turned into a frame step (the renderer adds
// the ticks its own work took).
extern uint16_t PendingTicks;
// 0: the next live frame keeps the previous step.
extern uint8_t FrameTimingValid;
// One frame in this many is drawn; the others only simulate.
extern uint8_t FrameSkipFactor;
// Frames left until the next drawn frame.
extern uint8_t FrameSkipCountdown;
// 0 while the mission runs; 1 ended; 2 left through hyperspace.
extern uint8_t MissionOver;
// The outcome for the game driver: 3 while flown; 0 killed, 1 captured,
// 2 rescued; 14..16 after the film viewer.
extern uint8_t MissionState;
// Set the first time a hostile craft came within music range.
extern uint8_t CombatStarted;

// Countdown timers in flight ticks, each index with one user: 0 the current
// message, 1 the music-mood interval, 2 the goal pass, 9 the incoming-warhead
// warning, 10 the message pass, 11 to 14 the goal announcements.
constexpr uint16_t GeneralTimerCount = 20;
extern std::array<uint16_t, GeneralTimerCount> GeneralTimers;

// Flight time: ticks left until the next second, then seconds, minutes and
// hours.
struct MissionClockRecord {
    uint16_t ticksToSecond = 0;
    uint8_t seconds = 0;
    uint8_t minutes = 0;
    uint8_t hours = 0;
    bool operator==(const MissionClockRecord&) const = default;
};
extern MissionClockRecord MissionClock;

// The time limit left.
struct MissionCountdownRecord {
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    bool operator==(const MissionCountdownRecord&) const = default;
};
extern MissionCountdownRecord MissionCountdown;

// One entry per craft system: repair priority (lower first), status in
// percent (0 out of order, 100 working), repair time left in seconds.
constexpr uint16_t CraftSystemCount = 10;
struct SystemRepairEntry {
    uint8_t priority = 0;
    uint16_t status = 100;
    uint16_t repairTime = 0;
    bool operator==(const SystemRepairEntry&) const = default;
};
extern std::array<SystemRepairEntry, CraftSystemCount> SystemRepairTable;
// Per system: its bit in the player's working primary-systems mask, and the
// message parameter that names it.
extern const std::array<uint16_t, CraftSystemCount> SystemCapabilityBits;
extern const std::array<uint16_t, CraftSystemCount> SystemNameParams;

// Indicator bits read by the renderer and the cockpit; 0x400 blinks.
extern uint16_t TargetBlinkWord;
constexpr uint16_t TargetBlinkBit = 0x400;
// Ticks until the blink bit toggles next.
extern int16_t TargetBlinkCountdown;
// The blink period without a target (the bit blinks evenly).
constexpr int16_t UntargetedBlinkPeriod = 118;

// ------------------------------------------------------------------ operations

// Mode 0 flies the mission the front end prepared; mode 1 runs the film
// viewer. The caller has set the flight display mode, the mission file name,
// the pilot, the training values and ArrivalCutScenes. On return the display
// is back in the front end's mode and every flight handle is freed; the
// outcome is in MissionState and the goal states.
void RunMissionFlight(int16_t mode);
// RunMissionFlight(0) in its three stages: everything before the first
// frame (display, resources, palette, devices, options, pilot, mission, the
// hyperspace arrival, the mission reset), then RunFlightFrame while
// MissionOver is 0, then the end pages, the scoring and the teardown.
void StartMissionFlight();
void EndMissionFlight();
// RunMissionFlight(1) around the film viewer: everything a flight does
// before its first frame without a mission, and the teardown.
void StartFilmFlight();
void EndFilmFlight();
// The flight's frame loop: RunFlightFrame until MissionOver is set, with the
// mouse steering the craft while it is in use (the machine is told, so that
// a window holds the host's mouse for the loop).
void FlyUntilMissionOver();
// One frame of flight.
void RunFlightFrame();
// The timers, the target blink and the mission clock.
void UpdateFlightTimers();

// The flight music's mood (1..11) and intensity (0..5) for the situation.
struct MusicMoodChoice {
    int16_t mood = 0;
    int16_t intensity = 0;
    bool operator==(const MusicMoodChoice&) const = default;
};
// The choice itself (it may set CombatStarted).
MusicMoodChoice ChooseMusicMood();
// Four times a flight second, while flight music plays: chooses the mood and
// hands it to the music director.
void UpdateMusicMood();

// The tactical map asks it before it moves the map: always 0 (move it).
int16_t MapScrollHook();

// Puts the flight loop's state back as the program starts (tests call it first).
void ResetMissionFlightState();
