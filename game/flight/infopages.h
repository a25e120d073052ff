// The information pages: the full-screen pages that the cockpit keys open
// and that close every mission, paged with Left and Right, and the wingman
// command menu among them.
//
// Pages: 0 goals, 1 tactical map, 2 message log, 3 damage control, 4 the
// wingman command menu, 5 the list page, 6 options. Page p's backdrop is the
// bank of cockpit view 21 + p. A page returns 0 to leave the pages, -1 for
// the previous page, 1 for the next one, anything else (2) to leave them
// without a command. The training course opens only pages 5 and 6.
//
// During film playback nothing is shown: each visit to the pages is read
// back from five 8-byte records of the film (little-endian words):
//   1  previous target, current target, the frame's key, the pages' result
//   2  four words: word k holds the repair priorities of systems 2k (high
//      byte) and 2k + 1 (low byte)
//   3  word 0: the priorities of systems 8 (high) and 9 (low); the rest unread
//   4  spark threshold; word 1 bits 0-3 space dust, 4-7 backdrop, 8-11 star
//      grid step, 12-15 the option-2 word; word 2 bits 0-7 vertex lighting,
//      8-11 markings, 12-15 the detail mode (a signed nibble: 15 is the fine
//      mode 0xFFFF); word 3 low byte star count, high byte detail bias
//   5  word 0 bits 0-3 options-used flag, 4-7 unlimited warheads, 8-11
//      invulnerability, 12-15 collision damage; word 1 low byte effects
//      switch, high byte effects volume; word 2 the same for the music;
//      byte 6 the voice volume; byte 7 unread
// Each record counts as played. An event whose priorities are not the
// numbers 0..9 once each, or whose option values lie outside their
// options' ranges, stops the playback before any of its values is applied;
// an event cut off by the film's end applies what was read and stops it.
#pragma once

#include <array>
#include <cstdint>

#include "game/flight/missionflight.h"

constexpr int16_t kGoalsPage = 0;
constexpr int16_t kMapPage = 1;
constexpr int16_t kLogPage = 2;
constexpr int16_t kDamagePage = 3;
constexpr int16_t kCommandPage = 4;
constexpr int16_t kListPage = 5;
constexpr int16_t kOptionsPage = 6;
constexpr int16_t kPageCount = 7;
constexpr uint16_t kPageBackdropView = 21;

// Page results, and what RunInfoPages returns when the pages were left
// without a command.
constexpr int16_t kPageLeave = 0;
constexpr int16_t kPagePrevious = -1;
constexpr int16_t kPageNext = 1;
constexpr int16_t kPageCancel = 2;
constexpr int16_t kPagesLeftWithoutCommand = -1;  // 0xFFFF

// Where a page's result takes the pages: on to `page` (with the backward
// flag the list page starts in its right column), or out of them with
// `returned`.
struct PageTurn {
    bool leave = false;
    int16_t page = 0;
    uint8_t backward = 0;
    int16_t returned = 0;
    bool operator==(const PageTurn&) const = default;
};
PageTurn TurnInfoPage(int16_t page, int16_t result, bool training);

// Shows the information pages from `page` on: the page they were left on
// (4 with a command of the wingman menu in FlightKey), or 0xFFFF when they
// were left without one (and always in the training course for pages
// 0..4). At the end of a mission exactly one page is shown.
int16_t RunInfoPages(int16_t page);

// ------------------------------------------------------------------ the wingman command menu

constexpr uint16_t kCommandMenuEntries = 10;

// The command key at 1-based position `position` (7 or 8) of a menu text;
// 0 when the text is shorter.
uint16_t CommandMenuKey(const char* text, int position);

// What one poll of the menu does: the selection afterwards, and the result
// (kPageStay: the menu goes on). `takeKey`: 7 or 8 when the selected
// entry's character at that position becomes the command, 0 when FlightKey
// stays as it is.
constexpr int16_t kPageStay = 99;
struct CommandMenuStep {
    int16_t selection = 0;
    int16_t result = kPageStay;
    int takeKey = 0;
    bool operator==(const CommandMenuStep&) const = default;
};
CommandMenuStep CommandMenuInput(int16_t selection, uint16_t key, uint16_t releasedButton);

// The menu page: -1, 1, 0 (with the command in FlightKey) or 2.
int16_t RunOrderMenu();

// ------------------------------------------------------------------ page events of films

constexpr int kPageEventRecords = 5;
constexpr uint32_t kPageEventRecordBytes = 8;

struct PageEvent {
    uint16_t previousTarget = 0;
    uint16_t currentTarget = 0;
    uint16_t flightKey = 0;
    int16_t result = 0;
    std::array<uint8_t, CraftSystemCount> priorities{};
    uint16_t sparkThreshold = 0;
    uint8_t spaceDust = 0;
    uint8_t backdrop = 0;
    uint8_t starPointStep = 0;
    uint8_t optionTwo = 0;
    uint8_t vertexLighting = 0;
    uint8_t markings = 0;
    uint16_t detailMode = 0;
    uint8_t starCount = 0;
    uint8_t detailBias = 0;
    uint8_t optionsUsed = 0;
    uint8_t unlimitedWarheads = 0;
    uint8_t invulnerability = 0;
    uint8_t collisionDamage = 0;
    uint8_t effectsUnmuted = 0;
    uint8_t effectsVolume = 0;
    uint8_t musicUnmuted = 0;
    uint8_t musicVolume = 0;
    uint8_t voiceVolume = 0;
    bool operator==(const PageEvent&) const = default;
};

using PageEventRecords = std::array<std::array<uint8_t, kPageEventRecordBytes>, kPageEventRecords>;

// The event as the flight holds it now (with `result`), for a recording.
PageEvent CurrentPageEvent(int16_t result);
PageEventRecords EncodePageEvent(const PageEvent& event);
// The fields of the first `count` records (the others stay 0).
PageEvent DecodePageEvent(const PageEventRecords& records, int count);
// Whether the fields of the first `count` records can be applied.
bool PageEventValid(const PageEvent& event, int count);
// Sets the variables of the first `count` records (priorities only when
// both records 2 and 3 are there).
void ApplyPageEvent(const PageEvent& event, int count);
// The playback visit: reads the event from the film (FilmRecord on), counts
// its records as played and applies it; the recorded result, or 0xFFFF
// when the film ended before the first record or the event was refused.
int16_t PlayBackInfoPages();
