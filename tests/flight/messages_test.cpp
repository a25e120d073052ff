// The message line: composing a message from its text and the parameters,
// its class, the queue's rules, the log, the line's display times and
// colours, the warning state, parking and restoring the line, and the
// stored form of an entry.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/render/ftext.h"
#include "game/render/viddrv.h"
#include "game/sim/goals.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"
#include "tests/flight/messages_fixture.h"
#include "tests/render/span_fixture.h"
#include "tools/lib/demo_missions.h"

namespace {

// Appends s to an empty string n times, so an n of zero or less gives "". One row below uses it to
// write 21 one-digit number codes.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Composes message n into a stack buffer and returns the text up to its first NUL. The buffer is
// first filled with 0x55, so a missing terminator is not hidden by a stray zero byte.
std::string Composed(uint16_t n) {
    char out[kMessageTextSize];
    std::memset(out, 0x55, sizeof(out));
    ComposeMessage(n, out);
    // The std::string built on the next line reads up to the first zero, so this check flags a
    // composition that left no NUL within kMessageTextSize bytes.
    EXPECT_NE(std::memchr(out, 0, sizeof(out)), nullptr);
    return out;
}

// ------------------------------------------------------------------ composing

class ComposeTest : public MessageLineTest {};

TEST_F(ComposeTest, CodesParametersAndTheLimit) {
    const std::string x67(67, 'x');
    struct Row {
        const char* what;
        std::string text;  // message 10's text; message 20 is "word"
        std::vector<uint16_t> params;
        std::vector<std::string> names;
        std::string want;
    };
    // Worked cases from the rows: '&' with count 2 on 1234 gives "94", because the leading
    // quotient is above 9 and prints as 9. With 67 'x' already written, '&' with count 5 on 12345
    // has room for only "1". The text stops at 69 characters, class byte included.
    const std::vector<Row> rows = {
        {"three digits of 7: two blanks", "\x03" "n&\x03.", {7}, {}, "\x03n  7."},
        {"two digits of 1234: the leading quotient prints as 9", "\x03&\x02", {1234}, {}, "\x03" "94"},
        {"one digit of 0", "\x03&\x01", {0}, {}, "\x03" "0"},
        {"zeros after the first digit print", "\x03&\x05", {1005}, {}, "\x03 1005"},
        {"a digit count above 5 is 5", "\x03&\x09", {42}, {}, "\x03   42"},
        {"a count missing at the end is 1", "\x03&", {4}, {}, "\x03" "4"},
        {"names and a message's text", "\x02* * *", {0x8001, 20, 0x8000}, {"Red", "Blue"}, "\x02" "Blue word Red"},
        {"a name index above 3 and a number above 214 insert nothing", "\x02<*><*><*>", {0x8004, 215, 0xFFFF}, {},
         "\x02<><><>"},
        {"class byte, selector and highlight codes stay", "\x01" "2[Go]", {}, {}, "\x01" "2[Go]"},
        {"an inserted text is not read for codes", "\x03*", {0x8000}, {"a*b&\x02"}, "\x03" "a*b&\x02"},
        {"at most 20 parameter words are read", "\x03" + Repeat("&\x01", 21), std::vector<uint16_t>(20, 7), {},
         "\x03" + std::string(20, '7')},
        {"70 characters keep 69", "\x03" + std::string(80, 'y'), {}, {}, "\x03" + std::string(68, 'y')},
        {"a name stops at the limit", "\x03*", {0x8000}, {std::string(69, 'n')}, "\x03" + std::string(68, 'n')},
        {"digits stop at the limit", "\x03" + x67 + "&\x05", {12345}, {}, "\x03" + x67 + "1"},
        {"a first byte of 8 or more has no class byte", "Plain *", {20}, {}, "Plain word"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetMessages({{10, r.text}, {20, "word"}});
        // Parameters are zeroed for each row so that words from an earlier row cannot reach a row
        // that reads fewer. Names are not cleared, and each row sets the names it reads.
        MessageParams.fill(0);
        for (size_t i = 0; i < r.params.size(); ++i) MessageParams[i] = r.params[i];
        for (size_t i = 0; i < r.names.size(); ++i) std::strcpy(MessageNames[i], r.names[i].c_str());
        EXPECT_EQ(Composed(10), r.want);
    }
    // 214 is the highest message number that composes; 215 gives an empty text.
    EXPECT_EQ(Composed(215), "") << "a message number above 214";
}

// The field has no NUL, so the copy is bounded by the given length of 12 and then terminated. The
// parameter word becomes 0x8000 plus the name's index, and a 100-character name is cut to 69.
// Index 4 is above 3, so its word is left alone.
TEST_F(ComposeTest, SetMessageNameCopiesAFieldBoundedAndSetsItsWord) {
    const char field[12] = {'G', 'R', 'E', 'E', 'N', 'L', 'E', 'A', 'D', 'E', 'R', 'S'};  // no NUL
    SetMessageName(2, field, sizeof(field));
    EXPECT_STREQ(MessageNames[2], "GREENLEADERS");
    EXPECT_EQ(MessageParams[2], 0x8002);
    SetMessageName(1, std::string(100, 'z').c_str());
    EXPECT_EQ(std::string(MessageNames[1]), std::string(69, 'z'));
    MessageParams[4] = 9;
    SetMessageName(4, "ignored");
    EXPECT_EQ(MessageParams[4], 9);
}

// ------------------------------------------------------------------ the queue

class MessageQueueTest : public MessageLineTest {
public:
    // Messages 10 + c and 20 + c of class c, and a plain one, 18.
    void SetUp() override {
        // The first byte of message 10 + c and 20 + c is c, which is read as the class byte.
        // "plain" starts with a byte of 8 or more, so message 18 has no class.
        MessageLineTest::SetUp();
        std::map<uint16_t, std::string> texts;
        for (uint16_t c = 0; c < 8; ++c) {
            texts[static_cast<uint16_t>(10 + c)] = std::string(1, char(c)) + "c" + char('0' + c);
            texts[static_cast<uint16_t>(20 + c)] = std::string(1, char(c)) + "d" + char('0' + c);
        }
        texts[18] = "plain";
        SetMessages(texts);
    }
};

TEST_F(MessageQueueTest, WhatANewMessageDoesByTheClassOnTheLine) {
    // Rows: the class on the line; columns: the new class. Q queued,
    // P pre-empted (the old one waits again), R replaced, D dropped.
    const char* const table[8] = {
        "DDDDDDDD",  // 0
        "PQQPPPPP",  // 1
        "PPQPPPPP",  // 2
        "RRRRRRRR",  // 3
        "RQQDRRRR",  // 4
        "PPQPPPPP",  // 5
        "RRRRRRRR",  // 6
        "RRRRRRRR",  // 7
    };
    for (uint16_t shown = 0; shown < 8; ++shown) {
        for (uint16_t next = 0; next < 8; ++next) {
            const std::string what = "class " + std::to_string(shown) + " shown, class " + std::to_string(next) + " new";
            // The queue is cleared for each cell, so every pair starts from an empty line.
            ClearMessageQueue();
            Show(static_cast<uint16_t>(10 + shown));
            Show(static_cast<uint16_t>(20 + next));
            // The outcome is read from slot 0, the line, and slot 1, the first waiting message. A
            // combination none of the four letters describes keeps '?' and fails against the
            // table.
            const bool newOnLine = MessageQueue[0].number == 20 + next;
            const bool oldWaits = MessagesWaiting == 1 && MessageQueue[1].number == 10 + shown;
            const bool newWaits = MessagesWaiting == 1 && MessageQueue[1].number == 20 + next;
            char got = '?';
            if (newOnLine && oldWaits) got = 'P';
            if (newOnLine && MessagesWaiting == 0) got = 'R';
            if (!newOnLine && newWaits) got = 'Q';
            if (!newOnLine && MessagesWaiting == 0 && MessageQueue[0].number == 10 + shown) got = 'D';
            EXPECT_EQ(got, table[shown][next]) << what;
        }
    }
    // A text without a class byte is class 6: replaced by anything.
    ClearMessageQueue();
    Show(18);
    // Message 18 has no class byte and is stored as class 6. Row 6 replaces on every column, so
    // message 10 then takes the line.
    EXPECT_EQ(MessageQueue[0].messageClass, 6);
    Show(10);
    EXPECT_EQ(MessageQueue[0].number, 10);
}

TEST_F(MessageQueueTest, TenMessagesInOneFrame) {
    // By row 2, column 2 of the table, each further class 2 message waits. Once nine wait, the
    // tenth is dropped but still logged, which gives 11 log entries.
    Show(12);  // class 2 on the line
    for (int i = 0; i < 10; ++i) {
        MessageParams[0] = static_cast<uint16_t>(i);
        Show(12);
    }
    EXPECT_EQ(MessagesWaiting, 9) << "nine wait, the tenth is dropped";
    EXPECT_EQ(MessageQueue[0].number, 12);
    EXPECT_EQ(MessageLogCount, 11) << "all ten and the first are logged";
    EXPECT_EQ(Logged().size(), 11u);
    // Pre-empting with nine waiting keeps nine: the last falls off.
    Show(13);
    EXPECT_EQ(MessagesWaiting, 9);
    EXPECT_EQ(MessageQueue[0].number, 13);
    EXPECT_EQ(MessageQueue[1].number, 12);
}

TEST_F(MessageQueueTest, APreemptedMessageWaitsAgainUnlessItHadItsTurn) {
    struct Row {
        const char* what;
        int redraws;  // times drawn again (RestoreMessageLine)
        int seconds;  // mission seconds on the line
        bool requeued;
    };
    // A pre-empted message is queued again only while it has been drawn once and has under one
    // mission second on the line.
    const Row rows[] = {
        {"drawn once, no second yet", 0, 0, true},
        {"drawn twice", 1, 0, false},
        {"a mission second on the line", 0, 1, false},
    };
    for (const Row& r : rows) {
        ClearMessageQueue();
        Show(11);  // class 1
        for (int i = 0; i < r.redraws; ++i) {
            // InitMessageArea parks the line and RestoreMessageLine draws it again. Each redraw
            // adds one to timesShown, as the park test below shows.
            Run([] {
                InitMessageArea();
                RestoreMessageLine();
            });
        }
        for (int i = 0; i < r.seconds; ++i) AgeCurrentMessage();
        Show(13);  // class 3 pre-empts class 1
        EXPECT_EQ(MessageQueue[0].number, 13) << r.what;
        EXPECT_EQ(MessagesWaiting, r.requeued ? 1 : 0) << r.what;
    }
}

TEST_F(MessageQueueTest, OnlyClassesOneAndTwoAreLoggedAndNotDuringPlayback) {
    // Shows classes 0 to 7 in turn. Only messages 11 and 12, of classes 1 and 2, reach the log,
    // and Logged returns them oldest first.
    for (uint16_t c = 0; c < 8; ++c) Show(static_cast<uint16_t>(10 + c));
    const std::vector<MessageEntry> logged = Logged();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].number, 11);
    EXPECT_EQ(logged[1].number, 12);

    // While a film plays back, a class 1 message still takes the line, but MessageLogCount stays
    // at 2.
    FilmPlayback = 1;
    ClearMessageQueue();
    Show(11);
    EXPECT_EQ(MessageQueue[0].number, 11) << "shown";
    EXPECT_EQ(MessageLogCount, 2) << "not logged";
}

TEST_F(MessageQueueTest, TheLogIsARingOfThreeHundred) {
    EXPECT_EQ(MessageLogNewest, kMessageLogEmpty);
    for (int i = 0; i < 301; ++i) {
        MessageParams[0] = static_cast<uint16_t>(i);
        // Each entry's clock seconds, i mod 60, tag it so the surviving entries can be told apart.
        MissionClock.seconds = static_cast<uint8_t>(i % 60);
        Run([] { ShowMessage(11); });
    }
    EXPECT_EQ(MessageLogCount, 301);
    // With 301 messages, the newest index is (301 - 1) mod 300 = 0. Entry i = 0 was overwritten,
    // so the oldest left is i = 1 with seconds 1, and the newest is i = 300 with seconds 300 mod
    // 60 = 0.
    EXPECT_EQ(MessageLogNewest, 0) << "299 wraps to 0";
    const std::vector<MessageEntry> logged = Logged();
    ASSERT_EQ(logged.size(), 300u);
    EXPECT_EQ(logged.front().clock.seconds, 1) << "the first entry was overwritten";
    EXPECT_EQ(logged.back().clock.seconds, 300 % 60);
    // The count stops at 65535.
    MessageLogCount = 0xFFFF;
    Show(11);
    EXPECT_EQ(MessageLogCount, 0xFFFF);
    EXPECT_EQ(MessageLogNewest, 1);
}

TEST_F(MessageQueueTest, AnEntryRecordsItsIssue) {
    MissionClock = {100, 5, 6, 7};
    MessageSideIndex = 3;
    GoalSpeechClip = 125;
    // The goal text and mission message numbers record GoalSpeechClip. Message 30 records 0, as
    // checked below.
    SetMessages({{kGoalTextMessage, "\x01" "1*"}, {kMissionMessageMessage, "\x01" "0*"}, {30, "\x03" "other"}});
    for (uint16_t n : {kGoalTextMessage, kMissionMessageMessage, uint16_t{30}}) {
        ClearMessageQueue();
        SetMessageName(0, "goal");
        Show(n);
        const MessageEntry& e = MessageQueue[0];
        EXPECT_EQ(e.number, n);
        EXPECT_EQ(e.speechClip, n == 30 ? 0 : 125) << n;
        EXPECT_EQ(e.clock, (MissionClockRecord{100, 5, 6, 7})) << n;
        EXPECT_EQ(e.sideIndex, 3) << n;
        EXPECT_EQ(e.secondsShown, 0) << n;
        EXPECT_EQ(e.timesShown, 1) << n << ": drawn once";
    }
}

// ------------------------------------------------------------------ times and the warning

TEST_F(MessageQueueTest, DisplayTimesAndTheNextMessage) {
    struct Row {
        uint16_t message;
        bool othersWait;
        uint16_t time;
    };
    // These are the times expected in GeneralTimers[0]. Classes 1 and 2 get 1416 when alone and a
    // quarter of that, 354, when others wait. Class 4 gets 1888 either way. The other classes, and
    // class 6 through message 18, get 944.
    const Row rows[] = {{10, false, 944},  {11, false, 1416}, {12, false, 1416}, {13, false, 944},
                        {14, false, 1888}, {15, false, 944},  {16, false, 944},  {17, false, 944},
                        {18, false, 944},  {11, true, 354},   {12, true, 354},   {14, true, 1888}};
    for (const Row& r : rows) {
        ClearMessageQueue();
        // MessagesWaiting is set directly, so ShowMessage sees a waiting message when it chooses
        // the time.
        if (r.othersWait) MessagesWaiting = 1;
        Show(r.message);
        EXPECT_EQ(GeneralTimers[0], r.time) << r.message << (r.othersWait ? " with others waiting" : "");
    }

    // Timed out: the next waiting message comes up; after the last the line
    // is empty.
    ClearMessageQueue();
    // 11 (class 1) takes the line. 12 and then 22 (class 2) both wait, by row 1 and row 2, column
    // 2, which gives the order 11, 12, 22.
    Show(11);
    Show(12);
    Show(22);
    ASSERT_EQ(MessagesWaiting, 2);
    const uint16_t order[] = {11, 12, 22};
    for (int i = 0; i < 2; ++i) {
        // With its timer still running, UpdateMessages leaves the current message on the line.
        // Zeroing GeneralTimers[0] then makes the next call move the next waiting message up.
        Run([] { UpdateMessages(); });
        EXPECT_EQ(MessageQueue[0].number, order[i]) << "the time has not run out";
        GeneralTimers[0] = 0;
        Run([] { UpdateMessages(); });
        EXPECT_EQ(MessageQueue[0].number, order[i + 1]);
    }
    // 22 is class 2 and nothing waits behind it, so it gets the full 1416.
    EXPECT_EQ(GeneralTimers[0], 1416) << "the last one shows alone";
    GeneralTimers[0] = 0;
    Run([] { UpdateMessages(); });
    EXPECT_EQ(MessageQueue[0].number, kNoMessage);
    EXPECT_EQ(MessagesWaiting, 0);
}

TEST_F(MessageQueueTest, TheWarningEndsWithItsTimerOrItsWarhead) {
    struct Row {
        const char* what;
        uint8_t state;
        uint16_t timer9;
        uint8_t objectType;  // in the tracked slot 40
        uint8_t stateAfter;
        bool gone;  // message 209 shown
    };
    // In state 1 the message line watches ObjectTable[WarningSlot]. Types 144, 149 and 152 keep
    // the warning. Any other type, or a free slot, clears the state and shows kWarheadGoneMessage.
    // Timer 9 at zero clears states 1 and 2 with no message, and state 3 does not watch the slot.
    const Row rows[] = {
        {"timer run out clears a prompt", 2, 0, 0, 0, false},
        {"timer run out clears the warning without a message", 1, 0, 0, 0, false},
        {"warhead of type 144 still there", 1, 100, 144, 1, false},
        {"type 149", 1, 100, 149, 1, false},
        {"type 152", 1, 100, 152, 1, false},
        {"the slot holds something else", 1, 100, 137, 0, true},
        {"the slot is free", 1, 100, 0, 0, true},
        {"a prompt does not watch a slot", 3, 100, 0, 3, false},
    };
    for (const Row& r : rows) {
        ClearMessageQueue();
        WarningState = r.state;
        WarningSlot = 40;
        GeneralTimers[9] = r.timer9;
        ObjectTable[40].objectType = r.objectType;
        Run([] { UpdateMessages(); });
        EXPECT_EQ(WarningState, r.stateAfter) << r.what;
        EXPECT_EQ(MessageQueue[0].number, r.gone ? kWarheadGoneMessage : kNoMessage) << r.what;
    }
    // A slot number outside the table counts as gone.
    WarningState = 1;
    // Slot 500 is outside the table and is handled as a gone warhead, so the state clears.
    WarningSlot = 500;
    Run([] { UpdateMessages(); });
    EXPECT_EQ(WarningState, 0);
}

TEST_F(MessageQueueTest, ParkRestoreClearAndAge) {
    Show(11);
    AgeCurrentMessage();
    EXPECT_EQ(MessageQueue[0].secondsShown, 1);
    // InitMessageArea moves the line's message number to ParkedMessage and empties the line. The
    // next AgeCurrentMessage has nothing to age.
    Run([] { InitMessageArea(); });
    EXPECT_EQ(ParkedMessage, 11);
    EXPECT_EQ(MessageQueue[0].number, kNoMessage);
    AgeCurrentMessage();  // nothing on the line
    // Restoring keeps the message's secondsShown and counts one more drawing, so timesShown goes
    // to 2.
    Run([] { RestoreMessageLine(); });
    EXPECT_EQ(MessageQueue[0].number, 11);
    EXPECT_EQ(MessageQueue[0].secondsShown, 1);
    EXPECT_EQ(MessageQueue[0].timesShown, 2);
    EXPECT_EQ(ParkedMessage, kNoMessage);

    // A message that took the line meanwhile stays.
    Run([] { InitMessageArea(); });
    // A message shown while another is parked holds the line, and RestoreMessageLine leaves it
    // there.
    Show(13);
    Run([] { RestoreMessageLine(); });
    EXPECT_EQ(MessageQueue[0].number, 13);

    // 14 is class 4 and 11 is class 1, which waits by row 4, column 1. ClearMessageQueue then
    // empties both the line and the waiting list.
    Show(14);
    Show(11);
    ASSERT_EQ(MessagesWaiting, 1);
    ClearMessageQueue();
    EXPECT_EQ(MessageQueue[0].number, kNoMessage);
    EXPECT_EQ(MessagesWaiting, 0);
    for (int i = 0; i < 300; ++i) {
        // The number is set again on each pass because the clear left kNoMessage on the line, and
        // AgeCurrentMessage only counts while a message is there. After 300 seconds the byte has
        // stopped at 255.
        MessageQueue[0].number = 11;
        AgeCurrentMessage();
    }
    EXPECT_EQ(MessageQueue[0].secondsShown, 255) << "the byte stops at 255";
}

// ------------------------------------------------------------------ on the screen

// The colours of the line's rows between two columns.
std::set<uint8_t> Colours(const std::vector<uint8_t>& s, int32_t width, int32_t top, int32_t bottom, int32_t x0,
                          int32_t x1) {
    // Collects every pixel value in rows [top, bottom) and columns [x0, x1), using width as the
    // row stride.
    std::set<uint8_t> c;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = x0; x < x1; ++x) c.insert(s[static_cast<size_t>(y * width + x)]);
    return c;
}

TEST_F(MessageQueueTest, TheLineOnTheScreen) {
    struct Mode {
        uint16_t mode;
        int32_t width, top, bottom, speedX;
    };
    // The line's rows are 190 to 199 at 320 wide and 456 to 479 at 640, and the speed indicator
    // starts at columns 298 and 596. The row just above the line must come out as 45, and
    // everything above that stays at the fill value 0.
    const Mode modes[] = {{kFlightMode320, 320, 190, 200, 298}, {kFlightMode640, 640, 456, 480, 596}};
    struct Row {
        const char* what;
        std::string text;
        uint16_t side;
        std::set<uint8_t> colours;  // besides the background 44
        bool dot;
    };
    const std::vector<Row> rows = {
        {"class 1 in colour 86 (212): '[' lowers to 211", "\x01" "3[Hi] you", 0, {211, 212}, true},
        {"class 1 without a selector: 74 (54)", "\x01Go [on]", 0, {54, 55}, true},
        {"class 2 by side 2: 70 (50)", "\x02Side two?", 2, {50}, false},
        {"class 2 by a side outside 0..5: 74 (54)", "\x02Side nine:", 9, {54}, false},
        {"class 4: 82 (62), no '.' after a blank", "\x04Prompt ", 0, {62}, false},
        {"a first byte of 8 or more is drawn in 66 (46)", "Plain!", 0, {46}, false},
    };
    for (const Mode& m : modes) {
        for (const Row& r : rows) {
            const std::string what = std::string(r.what) + " at width " + std::to_string(m.width);
            Start(m.mode, {{30, r.text}});
            FillScreen(0);
            // Set to 4 to match the " 4" that the speed indicator check below expects.
            FrameSkipFactor = 4;
            Run([] { InitMessageArea(); });
            MessageSideIndex = r.side;
            Show(30);
            const std::vector<uint8_t> s = Screen();
            EXPECT_EQ(FlightText.fontNumber, 2) << what << ": font 2 again";
            EXPECT_EQ(Colours(s, m.width, m.top - 1, m.top, 0, m.width), (std::set<uint8_t>{45})) << what;
            EXPECT_EQ(Colours(s, m.width, 0, m.top - 1, 0, m.width), (std::set<uint8_t>{0})) << what;
            std::set<uint8_t> text = r.colours;
            text.insert(44);
            EXPECT_EQ(Colours(s, m.width, m.top, m.bottom, 0, m.speedX), text) << what;
            // The text starts at x 2; it ends where its width (and the '.')
            // says.
            Run([] { SelectFlightFont(1); });
            // The expected drawn text drops the class byte. For class 1 with the selector '3' it
            // drops the selector as well, and it adds the trailing '.' in rows that expect one.
            const std::string drawn = (r.text[0] < 8 ? r.text.substr(r.text[0] == 1 && r.text[1] == '3' ? 2 : 1)
                                                     : r.text) + (r.dot ? "." : "");
            // '[' and ']' are left out of the measured text, so the end is computed from the other
            // characters only.
            std::string plain;
            for (char c : drawn)
                if (c != '[' && c != ']') plain += c;
            // The text starts at x 2, so from end up to the indicator only background 44 may
            // appear. The width is measured in font 1, selected just above.
            const int32_t end = 2 + FlightTextWidth(plain.c_str());
            EXPECT_EQ(Colours(s, m.width, m.top, m.bottom, end, m.speedX), (std::set<uint8_t>{44})) << what;
            if (r.dot) {
                const int32_t dot = FlightTextWidth(".");
                // The last dot-width columns before end must hold more than background, which
                // shows the '.' was drawn.
                EXPECT_NE(Colours(s, m.width, m.top, m.bottom, end - dot, end), (std::set<uint8_t>{44})) << what;
            }
            EXPECT_EQ(Colours(s, m.width, m.top, m.bottom, 0, 2), (std::set<uint8_t>{44})) << what;
            // The speed indicator: "T:" in 70 (50), " 4" in 78 (58), 'x' in 67 (47).
            EXPECT_EQ(Colours(s, m.width, m.top, m.bottom, m.speedX, m.width), (std::set<uint8_t>{44, 50, 58, 47}))
                << what;
        }
    }
}

TEST_F(MessageQueueTest, TimingOutClearsTheTextButNotTheIndicator) {
    FillScreen(0);
    Run([] { InitMessageArea(); });
    // This captures the screen after InitMessageArea alone, with the indicator but no text. After
    // the timeout the screen must match it exactly.
    const std::vector<uint8_t> empty = Screen();
    Show(11);
    EXPECT_NE(Screen(), empty);
    GeneralTimers[0] = 0;
    Run([] { UpdateMessages(); });
    EXPECT_EQ(Screen(), empty);
}

// ------------------------------------------------------------------ stored form

class MessageRecordTest : public ProgramStateTest {};

TEST_F(MessageRecordTest, StoredLittleEndianInItsOrder) {
    MessageEntry e;
    e.number = 200;
    e.speechClip = 0x0304;
    e.clock = {0x0506, 7, 8, 9};
    e.messageClass = 2;
    e.sideIndex = 0x0B0C;
    e.secondsShown = 13;
    e.timesShown = 14;
    std::strcpy(e.text, "\x02Hello");
    uint8_t bytes[MessageEntrySize + 1];
    std::memset(bytes, 0xEE, sizeof(bytes));
    ASSERT_TRUE(WriteRecord(e, bytes, MessageEntrySize));
    // Fields are stored little-endian in order: number, speechClip, the clock's word and three
    // bytes, the class byte, sideIndex, the two counters, then the text at offset 14. For example,
    // 0x0304 is stored as 4, 3.
    const uint8_t head[] = {200, 0, 4, 3, 6, 5, 7, 8, 9, 2, 0x0C, 0x0B, 13, 14, 2, 'H'};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof(head)), 0);
    // The 0xEE guard byte after MessageEntrySize bytes must survive, so the write stays within 84
    // bytes.
    EXPECT_EQ(bytes[MessageEntrySize], 0xEE) << "84 bytes written";
    MessageEntry back;
    ASSERT_TRUE(ReadRecord(bytes, MessageEntrySize, back));
    EXPECT_EQ(back, e);

    // A buffer one byte short makes both the write and the read fail.
    EXPECT_FALSE(WriteRecord(e, bytes, MessageEntrySize - 1));
    EXPECT_FALSE(ReadRecord(bytes, MessageEntrySize - 1, back));

    struct Bad {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    // Offset 9 is the class byte and offset 0 is the number. The high byte is zeroed so the number
    // reads as exactly 215.
    const Bad bad[] = {{"class 8", 9, 8}, {"message 215", 0, 215}};
    for (const Bad& b : bad) {
        uint8_t copy[MessageEntrySize];
        std::memcpy(copy, bytes, sizeof(copy));
        copy[b.offset] = b.value;
        if (b.offset == 0) copy[1] = 0;
        MessageEntry kept = e;
        EXPECT_FALSE(ReadRecord(copy, sizeof(copy), kept)) << b.what;
        // A rejected read leaves the destination entry unchanged.
        EXPECT_EQ(kept, e) << b.what;
    }
    uint8_t unterminated[MessageEntrySize];
    std::memcpy(unterminated, bytes, sizeof(unterminated));
    // Fills all kMessageTextSize text bytes with 'a', leaving no terminator.
    std::memset(unterminated + 14, 'a', kMessageTextSize);
    EXPECT_FALSE(ReadRecord(unterminated, sizeof(unterminated), back)) << "a text without its NUL";
}

TEST_F(MessageRecordTest, LogPositionsAFilmMayRestore) {
    struct Row {
        uint16_t newest, count;
        bool valid;
    };
    // An empty log is newest 0xFFFF with count 0. Otherwise newest must be below 300, and while
    // the count is under 300 it must equal count - 1. So {4, 5} passes, {5, 5} and {299, 299}
    // fail, and any newest below 300 passes with a count of 300 or more.
    const Row rows[] = {{0xFFFF, 0, true},  {0xFFFF, 1, false}, {0, 1, true},     {4, 5, true},   {5, 5, false},
                        {0, 0, false},      {299, 300, true},   {17, 300, true},  {17, 65535, true},
                        {300, 300, false},  {299, 299, false}};
    for (const Row& r : rows) EXPECT_EQ(ValidMessageLogPosition(r.newest, r.count), r.valid) << r.newest << " " << r.count;
}

}  // namespace

namespace {

// The flight's own messages at its start, with the demo data's texts and
// fonts, captured exactly: the arrival (44), the training level (163) and a
// repaired system (24), each after the one before it timed out.
class FlightStartMessagesTest : public MessageLineTest {};

TEST_F(FlightStartMessagesTest, OnTheLineByteExact) {
    struct Row {
        uint16_t mode;
        uint64_t hashes[3];
    };
    const Row rows[] = {
        {kFlightMode320, {6672937742269224106ull, 6135788386579782076ull, 15871371900693890118ull}},
        {kFlightMode640, {12717798394009492143ull, 12921233499780663135ull, 14305491967056093471ull}},
    };
    for (const Row& r : rows) {
        Start(r.mode);
        FillScreen(0);
        std::vector<uint64_t> got;
        // The parameters each message reads are set just before it is shown. After this body, 44
        // is on the line and 163 and 24 wait.
        Run([] {
            InitMessageArea();
            ShowMessage(44);
            MessageParams[0] = 2;
            ShowMessage(163);
            MessageParams[0] = 27;
            MessageParams[1] = 26;
            ShowMessage(24);
        });
        // Each capture hashes the whole screen and then times the line out, so the next capture
        // shows the next message.
        for (int i = 0; i < 3; ++i) {
            got.push_back(PictureHash(Screen()));
            GeneralTimers[0] = 0;
            Run([] { UpdateMessages(); });
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(got[size_t(i)], r.hashes[i]) << "mode " << r.mode << " capture " << i;
    }
}

// The line ends a text with its own '.', so the demo missions' texts leave
// it out: "Engage at will.", never "Engage at will..".
TEST(DemoMissionMessages, LeaveTheFullStopToTheLine) {
    for (const tools::DemoMissionFile& file : tools::DemoMissionFiles()) {
        for (const MissionMessage& message : file.mission.messages) {
            // The text field need not be NUL-terminated, so its length is bounded by the field's
            // size. An empty text fails the file.
            const std::string text(message.text, strnlen(message.text, sizeof(message.text)));
            ASSERT_FALSE(text.empty()) << file.fileName;
            EXPECT_NE(text.back(), '.') << file.fileName << ": " << text;
        }
    }
}

}  // namespace
