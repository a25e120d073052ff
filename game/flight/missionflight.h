// Mission flight: set-up, frame loop and teardown; the flight-start state
// that the renderer reads and the frame-loop state that the mission reset
// prepares.
#pragma once

#include <array>
#include <cstdint>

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

// ------------------------------------------------------------------ frame loop

// 236 / FrameTicks, never below 1.
extern uint16_t FrameRate;
// Timer ticks taken but not yet turned into a frame step.
extern uint16_t PendingTicks;
// 0: the next live frame keeps the previous step.
extern uint8_t FrameTimingValid;
// One frame in this many is drawn.
extern uint8_t FrameSkipFactor;
// 0 while the mission runs; 1 ended; 2 left through hyperspace.
extern uint8_t MissionOver;
// The outcome for the game driver: 3 while flown; 0 killed, 1 captured,
// 2 rescued; 14..16 after the film viewer.
extern uint8_t MissionState;
// Set the first time a hostile craft came within music range.
extern uint8_t CombatStarted;

// Countdown timers in flight ticks, each index with one user.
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

// Indicator bits read by the renderer and the cockpit; 0x400 blinks.
extern uint16_t TargetBlinkWord;

// Puts the flight loop's state back as the program starts (tests call it first).
void ResetMissionFlightState();
