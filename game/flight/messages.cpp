/*
 * Composes numbered message texts from the strings file, fills in parameters, shows one text at a
 * time on the cockpit's message line and keeps a ring log of class 1 and 2 messages. ShowMessage
 * builds an entry and logs it, then Decide weighs the class of the shown entry against the
 * arriving one to queue, pre-empt, replace or drop it. MessageQueue[0] is the line's entry and
 * slots 1..MessagesWaiting wait behind it. UpdateMessages advances or clears the line when display
 * timer 0 reaches zero. InitMessageArea must run before drawing to set the area for the screen
 * mode; it parks the shown number, which RestoreMessageLine puts back.
 */
#include "game/flight/messages.h"

#include <algorithm>
#include <cstring>

#include "game/flight/filmplay.h"
#include "game/flight/flightglobals.h"
#include "game/flight/strings.h"
#include "game/render/fixmath.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/recordio.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"
#include "lib/platform/xmemhdl.h"

// Parameter words, taken in order by the '*' and '&' markers; a word with the kMessageNameParam
// bit refers to a MessageNames entry.
std::array<uint16_t, MessageParamCount> MessageParams{};
char MessageNames[MessageNameCount][kMessageTextSize] = {};
uint16_t MessageSideIndex = 0;
// Slot 0 is the entry on the line and slots 1..MessagesWaiting wait; slot kMessagesWaitingMost + 1
// takes arrivals that overflow the queue.
std::array<MessageEntry, kMessageQueueSize> MessageQueue{};
uint16_t MessagesWaiting = 0;
// The line's message number held by InitMessageArea until RestoreMessageLine.
uint16_t ParkedMessage = kNoMessage;
// Ring index of the latest logged entry; MessageLogCount saturates at 0xFFFF.
uint16_t MessageLogNewest = kMessageLogEmpty;
uint16_t MessageLogCount = 0;
MessageAreaRecord MessageArea;

namespace {

constexpr uint8_t kClassCount = 8;
// A first byte below kFirstNonClassByte is the class; any other first byte means kPlainClass.
constexpr uint8_t kPlainClass = 6;  // a text without a class byte
constexpr uint8_t kFirstNonClassByte = 8;

// Line colours and display times by class; class 1 and 2 take theirs from
// the selector and the side index.
constexpr uint8_t kClassColour[kClassCount] = {66, 74, 74, 78, 82, 69, 66, 82};
// FinishMessageLine loads these into GeneralTimers[kDisplayTimer], indexed like kClassColour.
constexpr uint16_t kClassTime[kClassCount] = {944, 1416, 1416, 944, 1888, 944, 944, 944};
constexpr uint8_t kSelectorColour[4] = {74, 82, 70, 86};
constexpr uint8_t kSideColour[6] = {82, 74, 70, 86, 74, 86};
constexpr uint8_t kUnknownSideColour = 74;
// Used instead of the class time when others wait, except for the prompt class.
constexpr uint16_t kTimeWhileOthersWait = 354;
constexpr uint8_t kPromptClass = 4;

constexpr uint8_t kLineBackground = 44;
constexpr uint8_t kBandAbove = 45;
constexpr uint8_t kShadowColour = 64;
constexpr uint8_t kPlainText = 67;
constexpr uint8_t kFactorLabel = 70;
constexpr uint8_t kFactorDigits = 78;
constexpr int16_t kLineIndent = 2;

// The highlight codes move the painted colour one step; the pair 211/212
// (the remap of colour 86) steps the other way.
constexpr uint8_t kHighlightLow = 211;
constexpr uint8_t kHighlightHigh = 212;

constexpr uint16_t kDisplayTimer = 0;
constexpr uint16_t kWarningTimer = 9;
constexpr uint8_t kIncomingWarhead = 1;
// Object types that still count as an incoming warhead.
constexpr uint8_t kWarheadTypes[3] = {144, 149, 152};

// The line's rows and the time factor's column for the two screen modes.
constexpr MessageAreaRecord kArea320{190, 200, 298};
constexpr MessageAreaRecord kArea640{456, 480, 596};

// LockLog refuses a log handle smaller than this.
constexpr size_t kLogBytes = size_t{kMessageLogEntries} * MessageEntrySize;

// ------------------------------------------------------------------ stored form

template <class V, class R>
constexpr void Layout(V& v, R& e) {
    // The field order is the stored order; the static_assert below ties the total to
    // MessageEntrySize, so a change of fields must keep the size.
    v.field(e.number);
    v.field(e.speechClip);
    v.field(e.clock.ticksToSecond);  // 4
    v.field(e.clock.seconds);
    v.field(e.clock.minutes);
    v.field(e.clock.hours);
    v.field(e.messageClass);  // 9
    v.field(e.sideIndex);     // 10
    v.field(e.secondsShown);
    v.field(e.timesShown);
    v.field(e.text);  // 14
}

constexpr auto kLayout = [](auto& v, auto& record) { Layout(v, record); };
static_assert(StoredSizeOf<MessageEntry>(kLayout) == MessageEntrySize);

// ------------------------------------------------------------------ composing

// Appends to a composed text while it has fewer than kMessageTextSize
// characters.
struct Composer {
    // put stops at kMessageTextSize, so a full buffer has no terminator; ComposeMessage then
    // overwrites its last character with one.
    char* out;
    size_t length = 0;

    bool full() const { return length >= kMessageTextSize; }
    void put(char c) {
        if (!full()) out[length++] = c;
    }
    void append(const char* s, size_t limit) {
        for (size_t i = 0; i < limit && s[i] != 0 && !full(); ++i) put(s[i]);
    }
};

const char* MessageSource(uint16_t n) {
    // An out-of-range number gives an empty text, so callers see nothing to compose.
    return n < kMessageCount ? StringsFileText(static_cast<uint16_t>(kMessageSlot + n)) : "";
}

uint8_t ClassOfText(const char* text) {
    // Byte 3 gives class 3 and 'A' gives class 6; an empty text gives class 0.
    const auto first = static_cast<uint8_t>(text[0]);
    return first < kFirstNonClassByte ? first : kPlainClass;
}

// What a '*' inserts for parameter word w.
void InsertParameter(Composer& c, uint16_t w) {
    // A name word inserts at most kMessageTextSize - 1 characters, and a bad name index inserts
    // nothing. A message-number word inserts that message's raw source, class byte and unexpanded
    // markers included.
    if ((w & kMessageNameParam) != 0) {
        const uint16_t i = static_cast<uint16_t>(w - kMessageNameParam);
        if (i < MessageNameCount) c.append(MessageNames[i], kMessageTextSize - 1);
    } else if (w < kMessageCount) {
        c.append(MessageSource(w), kMessageTextSize);
    }
}

// ------------------------------------------------------------------ the log

// The log's memory, locked; null without it.
uint8_t* LockLog() {
    // Null makes callers skip the read or write.
    const XHandle h = FlightGlobals.handles.messageLog;
    if (h == 0 || XMemHdlSize(h) < static_cast<int32_t>(kLogBytes)) return nullptr;
    return static_cast<uint8_t*>(XMemHdlLock(h));
}

void UnlockLog() { XMemHdlUnlock(FlightGlobals.handles.messageLog); }

void LogMessage(const MessageEntry& e) {
    // The count and the ring position advance even when the memory can't be locked; the position
    // wraps to 0 after the last entry.
    if (MessageLogCount < 0xFFFF) ++MessageLogCount;
    MessageLogNewest = MessageLogNewest < kMessageLogEntries - 1 ? static_cast<uint16_t>(MessageLogNewest + 1) : 0;
    if (uint8_t* log = LockLog(); log != nullptr) {
        WriteRecord(e, log + size_t{MessageLogNewest} * MessageEntrySize, MessageEntrySize);
        UnlockLog();
    }
}

// ------------------------------------------------------------------ the queue

enum class Arrival { Queue, PreEmpt, Replace, Drop };

// Shown class 1 queues classes 1 and 2 and is pre-empted by others. Classes 2 and 5 queue only
// class 2. The prompt class 4 drops class 3, queues 1 and 2 and is replaced by the rest. Class 0
// drops everything. For example, shown class 6 with arriving class 1 is replaced.
Arrival Decide(uint8_t shown, uint8_t arriving) {
    const bool logged = arriving == 1 || arriving == 2;
    switch (shown) {
        case 1: return logged ? Arrival::Queue : Arrival::PreEmpt;
        case 2:
        case 5: return arriving == 2 ? Arrival::Queue : Arrival::PreEmpt;
        case 4:
            if (arriving == 3) return Arrival::Drop;
            return logged ? Arrival::Queue : Arrival::Replace;
        case 0: return Arrival::Drop;
        default: return Arrival::Replace;
    }
}

void Enqueue(const MessageEntry& e) {
    // When full, the arrival lands in slot kMessagesWaitingMost + 1, which UpdateMessages never
    // shifts forward.
    if (MessagesWaiting < kMessagesWaitingMost) {
        MessageQueue[++MessagesWaiting] = e;
    } else {
        MessageQueue[kMessagesWaitingMost + 1] = e;  // written behind them and dropped
    }
}

// The message on the line goes back to the head of the queue.
void Requeue() {
    // Waiting entries shift up one, so with 2 waiting, [2]→[3] and [1]→[2], then the shown entry
    // goes to [1] and 3 wait. At the cap, the last waiting entry lands beyond the count and is
    // lost.
    const uint16_t waiting = std::min(MessagesWaiting, kMessagesWaitingMost);
    for (uint16_t k = waiting; k >= 1; --k) MessageQueue[k + 1] = MessageQueue[k];
    MessageQueue[1] = MessageQueue[0];
    MessagesWaiting = std::min<uint16_t>(static_cast<uint16_t>(waiting + 1), kMessagesWaitingMost);
}

// Replaces the line's entry and draws it at once.
void ShowEntry(const MessageEntry& e) {
    MessageQueue[0] = e;
    DisplayCurrentMessage();
}

// ------------------------------------------------------------------ drawing

int16_t ScreenWidth() { return AsInt16(FlightScreen.width); }

void MessageAreaWindow() { SetTextWindow(0, MessageArea.top, ScreenWidth(), AsInt16(FlightScreen.height)); }

}  // namespace

// Font 1, the cursor at the indent on the line's top row and the plain colour; DrawMessageText
// then sets the class colour.
void PrepareMessageText() {
    SelectFlightFont(1);
    SetTextBackColor(kLineBackground);
    SetTextShadowColor(kShadowColour);
    FlightText.shadow = 0;
    MessageAreaWindow();
    SetTextPos(kLineIndent, MessageArea.top);
    SetTextColor(kPlainText);
}

namespace {

void Glyph(char c) { ActiveVideoDriver.glyph(static_cast<uint8_t>(c)); }

// After the text (and its '.'): the rest of the line erased, the display
// time, the speed indicator, font 2 again.
void FinishMessageLine(const MessageEntry& e) {
    // Clear-to-end-of-line is on only for the newline, so the rest of the line is erased and later
    // text doesn't clear.
    SetTextClearToEol(1);
    Glyph('\n');
    SetTextClearToEol(0);
    const uint8_t c = e.messageClass < kClassCount ? e.messageClass : kPlainClass;
    // A plain-class line takes 944 ticks when nothing waits and 354 with two waiting; the prompt
    // class keeps 1888 either way.
    GeneralTimers[kDisplayTimer] = MessagesWaiting > 0 && c != kPromptClass ? kTimeWhileOthersWait : kClassTime[c];
    DrawTimeFactor();
    SelectFlightFont(2);
}

// Sets from past the class byte and any selector. "\x01" then '2' gives colour 70 with from = 2.
// For class 2 the colour comes from the entry's sideIndex, 74 when that is 6 or more. A first byte
// of 8 or more gives 66 with from = 0.
uint8_t LineColour(const MessageEntry& e, const char* text, size_t& from) {
    const auto first = static_cast<uint8_t>(text[0]);
    from = 0;
    if (first >= kFirstNonClassByte) return kClassColour[kPlainClass];
    if (first == 0) return kClassColour[0];  // an empty text
    from = 1;
    if (first == 1) {
        const char selector = text[1];
        if (selector >= '0' && selector <= '3') {
            from = 2;
            return kSelectorColour[selector - '0'];
        }
        return kClassColour[1];
    }
    if (first == 2) return e.sideIndex < 6 ? kSideColour[e.sideIndex] : kUnknownSideColour;
    return kClassColour[first];
}

}  // namespace

// ------------------------------------------------------------------ records

bool Validate(const MessageEntry& entry) {
    // The number must be in range or kNoMessage, the class below 8 and the text terminated within
    // its buffer.
    const bool number = entry.number < kMessageCount || entry.number == kNoMessage;
    return number && entry.messageClass < kClassCount && std::memchr(entry.text, 0, kMessageTextSize) != nullptr;
}

bool WriteRecord(const MessageEntry& entry, uint8_t* out, size_t size) { return WriteLaidOut(entry, out, size, kLayout); }

bool ReadRecord(const uint8_t* in, size_t size, MessageEntry& entry) { return ReadLaidOut(in, size, entry, kLayout); }

bool ValidMessageLogPosition(uint16_t newest, uint16_t count) {
    // Before wrapping, newest is count - 1 (3 logged → 2); once count reaches capacity, any
    // in-ring index is valid; the empty marker needs count 0.
    if (newest == kMessageLogEmpty) return count == 0;
    if (count >= kMessageLogEntries) return newest < kMessageLogEntries;
    return count != 0 && newest == count - 1;
}

bool ReadMessageLogEntry(uint16_t i, MessageEntry& entry) {
    // i is a ring slot, not an age; false when it is out of range, the log is unavailable or the
    // record won't read.
    if (i >= kMessageLogEntries) return false;
    uint8_t* log = LockLog();
    if (log == nullptr) return false;
    const bool ok = ReadRecord(log + size_t{i} * MessageEntrySize, MessageEntrySize, entry);
    UnlockLog();
    return ok;
}

// ------------------------------------------------------------------ composing

void SetMessageName(uint16_t i, const char* text, size_t limit) {
    if (i >= MessageNameCount) return;
    CopyMissionText(MessageNames[i], kMessageTextSize, text, limit);
    // Also makes parameter word i refer to this name, so the parameter marker that takes word i
    // inserts it.
    MessageParams[i] = static_cast<uint16_t>(kMessageNameParam + i);
}

void FormatMessageDigits(uint16_t value, uint16_t digits, uint16_t forced, char* out) {
    // Leading zeros become spaces except in the last `forced` places; a value too wide prints '9'
    // first. Value 42 in 4 digits with 1 forced gives "  42", 7 in 3 with 3 forced gives "007",
    // and 123 in 2 gives "93". out needs digits + 1 bytes.
    digits = std::clamp<uint16_t>(digits, 1, 5);
    uint32_t divisor = 1;
    for (uint16_t i = 1; i < digits; ++i) divisor *= 10;
    uint32_t rest = value;
    bool printed = false;
    for (uint16_t position = digits; position >= 1; --position) {
        const uint32_t q = rest / divisor;
        rest %= divisor;
        if (!printed && position > forced && q == 0) {
            *out++ = ' ';
        } else {
            *out++ = static_cast<char>('0' + std::min<uint32_t>(q, 9));
            printed = true;
        }
        divisor /= 10;
    }
    *out = 0;
}

// '*' inserts the next parameter word, and '&' with a count byte prints the next word as a number
// of that many digits. A zero byte after '&' stays unread, so the text ends there. Markers past
// MessageParamCount insert nothing. The class byte is copied like any character.
void ComposeMessage(uint16_t n, char* out) {
    std::memset(out, 0, kMessageTextSize);
    Composer c{out};
    const char* source = MessageSource(n);
    uint16_t next = 0;  // the next parameter word
    while (*source != 0 && !c.full()) {
        const char b = *source++;
        if (b == '*') {
            if (next < MessageParamCount) InsertParameter(c, MessageParams[next++]);
        } else if (b == '&') {
            const auto count = static_cast<uint8_t>(*source);
            if (count != 0) ++source;
            if (next < MessageParamCount) {
                char digits[6];
                FormatMessageDigits(MessageParams[next++], count, 1, digits);
                c.append(digits, sizeof(digits));
            }
        } else {
            c.put(b);
        }
    }
    out[std::min<size_t>(c.length, kMessageTextSize - 1)] = 0;
}

// ------------------------------------------------------------------ the line

void ShowMessage(uint16_t n) {
    if (n >= kMessageCount) return;
    MessageEntry e;
    e.number = n;
    // Only the goal and mission texts carry GoalSpeechClip.
    e.speechClip = n == kGoalTextMessage || n == kMissionMessageMessage ? GoalSpeechClip : 0;
    e.clock = MissionClock;
    e.messageClass = ClassOfText(MessageSource(n));
    e.sideIndex = MessageSideIndex;
    ComposeMessage(n, e.text);

    // Logging comes before the queue decision, so even dropped messages are logged; during film
    // playback nothing is.
    if (FilmPlayback == 0 && (e.messageClass == 1 || e.messageClass == 2)) LogMessage(e);

    MessageEntry& shown = MessageQueue[0];
    if (shown.number == kNoMessage) {
        ShowEntry(e);
        return;
    }
    switch (Decide(shown.messageClass, e.messageClass)) {
        case Arrival::Queue: Enqueue(e); break;
        case Arrival::PreEmpt:
            // The pre-empted entry returns to the queue head only if it was drawn fewer than twice
            // and aged under a second; otherwise it is discarded.
            if (shown.timesShown < 2 && shown.secondsShown < 1) Requeue();
            ShowEntry(e);
            break;
        case Arrival::Replace: ShowEntry(e); break;
        case Arrival::Drop: break;
    }
}

// '[' and ']' aren't drawn but step the colour up or down, so 70 becomes 71 and then 70 again; at
// the 211/212 pair they step the other way. A full stop follows unless the last drawn character is
// '?', '!', ':' or a space, or nothing was drawn.
void DrawMessageText(const MessageEntry& entry) {
    const char* text = entry.text;
    size_t i = 0;
    SetTextColor(LineColour(entry, text, i));
    char last = 0;
    for (; i < kMessageTextSize && text[i] != 0; ++i) {
        const char c = text[i];
        uint8_t& colour = FlightText.foreground;
        if (c == '[') {
            colour = colour == kHighlightHigh ? kHighlightLow : Wrap8(colour + 1);
        } else if (c == ']') {
            colour = colour == kHighlightLow ? kHighlightHigh : Wrap8(colour - 1);
        } else {
            Glyph(c);
            last = c;
        }
    }
    if (last != 0 && last != '?' && last != '!' && last != ':' && last != ' ') Glyph('.');
}

void DisplayCurrentMessage() {
    MessageEntry& e = MessageQueue[0];
    if (e.number == kNoMessage) return;
    PrepareMessageText();
    // The clip plays only on the first drawing, so redraws and restores stay silent.
    if (e.speechClip != 0 && e.timesShown == 0) PlaySpeechClip(e.speechClip);
    DrawMessageText(e);
    FinishMessageLine(e);
    if (e.timesShown < 0xFF) ++e.timesShown;
}

void UpdateMessages() {
    // Once the timer runs out, the next waiting entry moves to slot 0 and is drawn, which reloads
    // the timer. With none waiting, the line is erased up to the time factor's column and marked
    // empty, so this runs once.
    if (GeneralTimers[kDisplayTimer] == 0 && MessageQueue[0].number != kNoMessage) {
        if (MessagesWaiting > 0) {
            const uint16_t waiting = std::min(MessagesWaiting, kMessagesWaitingMost);
            for (uint16_t k = 1; k <= waiting; ++k) MessageQueue[k - 1] = MessageQueue[k];
            MessagesWaiting = static_cast<uint16_t>(waiting - 1);
            DisplayCurrentMessage();
        } else {
            MessageAreaWindow();
            SetTextBackColor(kLineBackground);
            ActiveVideoDriver.fillRect(0, MessageArea.top, MessageArea.speedX, MessageArea.bottom);
            MessageQueue[0].number = kNoMessage;
        }
    }

    // The expired warning timer ends any warning. An incoming-warhead warning also ends, with a
    // message, when its slot is gone or no longer holds a warhead type.
    if (GeneralTimers[kWarningTimer] == 0) WarningState = 0;
    if (WarningState == kIncomingWarhead) {
        const ObjectSlot* slot = GetObjectSlot(WarningSlot);
        const uint8_t type = slot != nullptr ? slot->objectType : 0;
        if (std::find(std::begin(kWarheadTypes), std::end(kWarheadTypes), type) == std::end(kWarheadTypes)) {
            WarningState = 0;
            ShowMessage(kWarheadGoneMessage);
        }
    }
}

void AgeCurrentMessage() {
    MessageEntry& e = MessageQueue[0];
    // The seconds count saturates at 255 and feeds the pre-empt rule in ShowMessage.
    if (e.number != kNoMessage && e.secondsShown < 0xFF) ++e.secondsShown;
}

void DrawTimeFactor() {
    MessageAreaWindow();
    SetTextBackColor(kLineBackground);
    // Clears from the speed column to the screen's right and draws "T:", the two-digit
    // FrameSkipFactor and 'x', so a factor of 3 gives "T: 3x".
    ActiveVideoDriver.fillRect(MessageArea.speedX, MessageArea.top, ScreenWidth(), MessageArea.bottom);
    SetTextPos(MessageArea.speedX, MessageArea.top);
    SetTextColor(kFactorLabel);
    DrawFlightText("T:");
    char digits[6];
    FormatMessageDigits(FrameSkipFactor, 2, 1, digits);
    SetTextColor(kFactorDigits);
    DrawFlightText(digits);
    SetTextColor(kPlainText);
    Glyph('x');
}

void InitMessageArea() {
    // Paints a one-row band above the line, clears the line and draws the time factor.
    MessageArea = FlightDisplay.currentMode == kFlightMode640 ? kArea640 : kArea320;
    SetTextWrap(0);
    SetTextClearToEol(0);
    SelectFlightFont(1);
    SetTextWindow(0, 0, ScreenWidth(), AsInt16(FlightScreen.height));
    SetTextBackColor(kBandAbove);
    ActiveVideoDriver.fillRect(0, MessageArea.top - 1, ScreenWidth(), MessageArea.top);
    SetTextBackColor(kLineBackground);
    ActiveVideoDriver.fillRect(0, MessageArea.top, ScreenWidth(), MessageArea.bottom);
    DrawTimeFactor();
    SetTextColor(kPlainText);
    // Only the number is parked; the entry's text stays in slot 0 for RestoreMessageLine.
    ParkedMessage = MessageQueue[0].number;
    MessageQueue[0].number = kNoMessage;
}

void RestoreMessageLine() {
    // Restores only when nothing has been shown since InitMessageArea.
    if (ParkedMessage == kNoMessage || MessageQueue[0].number != kNoMessage) return;
    MessageQueue[0].number = ParkedMessage;
    ParkedMessage = kNoMessage;
    DisplayCurrentMessage();
}

void ClearMessageQueue() {
    // Neither the screen nor ParkedMessage is touched.
    MessageQueue[0].number = kNoMessage;
    MessagesWaiting = 0;
}

void EmptyMessageLog() {
    // Only the position and count reset; the log memory keeps its old records.
    MessageLogNewest = kMessageLogEmpty;
    MessageLogCount = 0;
}

void ResetMessageState() {
    MessageParams.fill(0);
    std::memset(MessageNames, 0, sizeof(MessageNames));
    MessageSideIndex = 0;
    MessageQueue.fill(MessageEntry{});
    MessagesWaiting = 0;
    ParkedMessage = kNoMessage;
    EmptyMessageLog();
    MessageArea = MessageAreaRecord{};
}
