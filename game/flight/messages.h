// The message line, the message queue and the message log.
//
// Every in-flight text the player is told goes through ShowMessage: message
// n is the strings-file text of slot kMessageSlot + n (0..214), composed with
// the parameter words and the four message names, given a class, written to
// the log and shown on the line at the bottom of the screen or queued.
//
// Message texts:
//   first byte 0..7   the class; it stays in the composed text. A text
//                     whose first byte is 8 or more is class 6 and has no
//                     class byte.
//   after class 1     '0'..'3' selects the line's colour (it stays too)
//   '*'               inserts the next parameter word: 0x8000 + i name i
//                     (0..3), v <= 214 the text of message v; anything else
//                     inserts nothing
//   '&' d             the next parameter word as a number of d digits (d
//                     the byte 1..5, clamped into it): leading zeros are
//                     blanks, the last digit always prints, a leading
//                     quotient above 9 prints as 9
//   '[' ']'           the highlight on and off while the line is drawn
// Each '*' and '&' takes the next of the 20 parameter words; codes past
// them insert nothing. A composed text keeps at most 69 characters.
//
// Classes: the line's colour (logical colours), whether the message is
// logged, and its display time when nothing else waits (flight ticks):
//   0  66 not logged  944      4  82 not logged 1888
//   1  74 or by the selector ('0' 74, '1' 82, '2' 70, '3' 86), logged, 1416
//   2  by the side index 0..5: 82 74 70 86 74 86 (others 74), logged, 1416
//   3  78             944      5  69            944
//   6  66             944      7  82            944
// While other messages wait every class but 4 shows for 354 ticks.
//
// The queue: entry 0 is the message on the line (number kNoMessage: none),
// entries 1..9 wait. What a new message does depends on the class of the
// one on the line:
//   on the line 1:        a new 1 or 2 is queued, any other pre-empts
//   on the line 2 or 5:   a new 2 is queued, any other pre-empts
//   on the line 4:        a new 3 is dropped, 1 or 2 queued, others replace
//   on the line 3, 6, 7:  the new one replaces it
//   on the line 0:        the new one is dropped
// Pre-empting puts the shown message back at the head of the queue unless it
// was drawn twice already or has been on the line for a mission second.
// A message arriving while 9 wait is dropped.
//
// The log: 300 entries in the flight's message-log handle, used as a ring,
// each stored in its 84-byte little-endian form; classes 1 and 2 are logged
// unless a film plays back. The log page is in game/flight/msglog.h, the
// builders of recurring reports and the object names in msgbuild.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/flight/missionflight.h"

constexpr uint16_t kNoMessage = 0xFFFF;
constexpr uint16_t kMessageTextSize = 70;  // with the NUL: 69 characters
constexpr uint16_t MessageParamCount = 20;
constexpr uint16_t MessageNameCount = 4;
constexpr uint16_t kMessageNameParam = 0x8000;  // + i: name i
constexpr uint16_t kMessageQueueSize = 11;      // entry 0 and ten more
constexpr uint16_t kMessagesWaitingMost = 9;
constexpr uint16_t kMessageLogEntries = 300;
constexpr uint16_t kMessageLogEmpty = 0xFFFF;
constexpr size_t MessageEntrySize = 84;

// Messages with a speech clip: their entry takes GoalSpeechClip.
constexpr uint16_t kGoalTextMessage = 161;
constexpr uint16_t kMissionMessageMessage = 174;
// Shown when the incoming warhead the warning tracks has gone.
constexpr uint16_t kWarheadGoneMessage = 209;

// One message of the queue and of the log, fields in stored order.
struct MessageEntry {
    uint16_t number = kNoMessage;
    uint16_t speechClip = 0;
    MissionClockRecord clock;  // the mission clock when it was issued
    uint8_t messageClass = 0;
    uint16_t sideIndex = 0;
    uint8_t secondsShown = 0;  // mission seconds on the line
    uint8_t timesShown = 0;    // times drawn on the line
    char text[kMessageTextSize] = {};
    bool operator==(const MessageEntry&) const = default;
};

// A number that names a message (or kNoMessage), a class 0..7 and a text
// that ends within its 70 bytes.
bool Validate(const MessageEntry& entry);
// The stored form (MessageEntrySize bytes); false, with nothing written, when
// `size` is too small. The reader also refuses what Validate refuses and
// then leaves `entry` untouched.
bool WriteRecord(const MessageEntry& entry, uint8_t* out, size_t size);
bool ReadRecord(const uint8_t* in, size_t size, MessageEntry& entry);

// The parameter words ShowMessage reads in order, the four message names and
// the side index of the next class-2 message. Callers fill them first.
extern std::array<uint16_t, MessageParamCount> MessageParams;
extern char MessageNames[MessageNameCount][kMessageTextSize];
extern uint16_t MessageSideIndex;

// The queue, the count of waiting messages (entries 1..count) and the number
// InitMessageArea parked.
extern std::array<MessageEntry, kMessageQueueSize> MessageQueue;
extern uint16_t MessagesWaiting;
extern uint16_t ParkedMessage;

// The log: the index of its newest entry (kMessageLogEmpty when empty) and
// the number of entries ever written (300 or more: the ring is full; it stays
// at 65535 once there). Both are film state.
extern uint16_t MessageLogNewest;
extern uint16_t MessageLogCount;

// The message line's rows (top inclusive, bottom exclusive) and the x of the
// speed indicator, set by InitMessageArea.
struct MessageAreaRecord {
    int16_t top = 190;
    int16_t bottom = 200;
    int16_t speedX = 298;
};
extern MessageAreaRecord MessageArea;

// Name i := text (its first 69 characters, at most `limit` of them: fields
// of data records need not end in a NUL) and parameter word i := 0x8000 + i.
// An index above 3 does nothing.
void SetMessageName(uint16_t i, const char* text, size_t limit = kMessageTextSize - 1);

// Message n's text composed with the current parameters and names into
// `out` (kMessageTextSize bytes): at most 69 characters and the NUL. A
// number above 214 composes an empty text.
void ComposeMessage(uint16_t n, char* out);

// Composes, classifies, logs and shows or queues message n (0..214; a larger
// number does nothing).
void ShowMessage(uint16_t n);
// Draws entry 0 on the line: its colour and highlights, the closing '.',
// the rest of the line cleared, its display time into general timer 0, the
// speed indicator; its times-shown count rises.
void DisplayCurrentMessage();
// Once per flight frame: times the line out and brings up the next waiting
// message (or clears the line); clears the warning state when general timer
// 9 has run out, and when the incoming warhead it tracks is gone (message
// 209).
void UpdateMessages();
// Once per mission second: the message on the line has been there a second
// longer.
void AgeCurrentMessage();
// The geometry for the display mode, the line cleared (and a band in colour
// 45 above it), the speed indicator drawn; the message on the line is parked
// and the line is empty.
void InitMessageArea();
// The line's font, colours and window, the cursor at its start.
void PrepareMessageText();
// The parked message back on the line, drawn again (nothing when none was
// parked or a new message took the line meanwhile).
void RestoreMessageLine();
// No message on the line, none waiting.
void ClearMessageQueue();
// The log empty (the flight start and the mission reset).
void EmptyMessageLog();
// The speed indicator: "T:", the frame-skip factor and 'x' at the right end
// of the line.
void DrawTimeFactor();

// Whether a log position restored from a film can be right: empty (0xFFFF
// and 0), a ring not yet full (newest = count - 1) or a full one (count 300
// or more, newest 0..299).
bool ValidMessageLogPosition(uint16_t newest, uint16_t count);

// The log's entry at ring index i (0..299) into `entry`; false when the log
// memory is missing or the stored entry fails Validate.
bool ReadMessageLogEntry(uint16_t i, MessageEntry& entry);

// Shared by the line and the log page: sets the colour of the entry's class
// and draws its text at the text cursor with the highlight codes, then the
// closing '.' unless the last character drawn is '?', '!', ':' or a blank.
void DrawMessageText(const MessageEntry& entry);
// `value` with `digits` positions (1..5) into `out` (room for 6): blanks for
// leading zeros above the last `forced` positions, a leading quotient above 9
// as '9'.
void FormatMessageDigits(uint16_t value, uint16_t digits, uint16_t forced, char* out);

// Everything above as at program start (tests call it first).
void ResetMessageState();
