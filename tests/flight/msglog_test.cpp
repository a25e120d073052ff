// The message log page: which entries a page shows, the moves of the keys
// and buttons between the newest and the oldest page of a short and of a
// full ring, the page's results, the time column, and a one-line scroll
// drawing what a whole redraw draws, at 320x200 and 640x480.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/messages.h"
#include "game/flight/msglog.h"
#include "game/render/ftext.h"
#include "lib/platform/xmemhdl.h"
#include "tests/flight/messages_fixture.h"

namespace {

// A page row that shows an entry holds this colour and others; a row whose entry is damaged holds
// this colour alone, and a row with no entry holds only colour 0.
constexpr uint8_t kLineBackground = 48;  // colour 68
constexpr uint8_t kTimeColour = 46;      // colour 66

// Every test starts at 320x200 through SetUp and may call Begin again for another mode or entry
// count; each Begin starts a fresh program, so logs, views and the layout never carry over from
// one call to the next.
class MessageLogTest : public MessageLineTest {
public:
    void SetUp() override { Begin(kFlightMode320); }

    // A fresh program in `mode` with the devices and the stick, the screen
    // in colour 0 and `entries` logged messages (entry k at mission time
    // 0:k seconds, hours `hours`).
    void Begin(uint16_t mode, int entries = 0, uint8_t hours = 0) {
        // Message 30 is the only message the program is given; every logged entry is a
        // ShowMessage(30) with its index k in MessageParams[0].
        Start(mode, {{30, "\x01" "1Entry &3"}});
        StartDevices(true);
        for (int k = 0; k < entries; ++k) {
            MessageParams[0] = static_cast<uint16_t>(k);
            // The clock's second and third fields take seconds and minutes: for k = 125 that is 5
            // seconds and 2 minutes, so entries with the same hours never share a time below 3600
            // entries.
            MissionClock = {0, static_cast<uint8_t>(k % 60), static_cast<uint8_t>(k / 60 % 60), hours};
            Run([] { ShowMessage(30); });
        }
        // Cleared after the messages are logged, so every pixel the page leaves alone reads colour
        // 0 in a capture.
        FillScreen(0);
        // The layout is taken once per Begin, after the mode is set; LineY and PageRows depend on
        // it, so a mode change needs a new Begin.
        Run([&] { layout = PrepareMessageLogLayout(); });
    }

    int16_t Page(const std::vector<std::string>& keys) {
        ScriptFromNow(Keys(keys));
        // 99 is no result the page is expected to give, so a run that never assigns it fails every
        // check of the result.
        int16_t result = 99;
        Run([&] { result = RunMessageLog(); });
        return result;
    }

    int32_t Width() const { return FlightScreen.width; }
    int32_t LineY(int i) const { return layout.top + (layout.lines - 1 - i) * layout.step; }

    // The colours of row y of a capture between two columns.
    std::set<uint8_t> RowColours(const std::vector<uint8_t>& s, int32_t y, int32_t x0, int32_t x1) const {
        std::set<uint8_t> c;
        // A capture holds one byte per pixel, row after row, each row Width() bytes long.
        for (int32_t x = x0; x < x1; ++x) c.insert(s[static_cast<size_t>(y * Width() + x)]);
        return c;
    }

    // The page's rows of a capture.
    std::vector<uint8_t> PageRows(const std::vector<uint8_t>& s) const {
        // A capture too short to reach the page's bottom gives an empty result, which the ASSERT
        // in the scroll test turns into a failure instead of a read past its end.
        if (s.size() < static_cast<size_t>(layout.bottom * Width())) return {};
        return {s.begin() + layout.top * Width(), s.begin() + layout.bottom * Width()};
    }

    MessageLogLayout layout;
};

TEST_F(MessageLogTest, LayoutByMode) {
    EXPECT_EQ(layout.lines, 14);
    EXPECT_EQ(layout.step, 12);
    EXPECT_EQ(layout.top, 18);
    EXPECT_EQ(layout.bottom, 184);
    Begin(kFlightMode640);
    EXPECT_EQ(layout.lines, 15);
    EXPECT_EQ(layout.step, 27);
    EXPECT_EQ(layout.top, 42);
    EXPECT_EQ(layout.bottom, 442);
}

TEST_F(MessageLogTest, FiveEntriesFillTheBottomLinesAndEveryPageIsThatOne) {
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        const std::string what = "mode " + std::to_string(mode);
        Begin(mode, 5);
        // Entry 2 of the ring is damaged: its line stays blank.
        uint8_t* log = static_cast<uint8_t*>(XMemHdlLock(FlightGlobals.handles.messageLog));
        log[2 * MessageEntrySize + 9] = 9;
        XMemHdlUnlock(FlightGlobals.handles.messageLog);

        // With five entries the newest page is also the oldest, so the captures after '7', after
        // '1' and after Up and 9 must all equal the first; Esc gives the result 0.
        EXPECT_EQ(Page({"capture newest", "7", "capture oldest", "1", "capture again", "Up", "9", "capture moved", "Esc"}),
                  0)
            << what;
        // The view is left at entry 4, the newest of entries 0 to 4.
        EXPECT_EQ(MessageLogView, 4) << what;
        const std::vector<uint8_t>& s = captures["newest"];
        EXPECT_TRUE(s == captures["oldest"]) << what << ": '7' shows the same page";
        EXPECT_TRUE(s == captures["again"]) << what;
        EXPECT_TRUE(s == captures["moved"]) << what << ": no move goes past the five";
        for (int i = 0; i < layout.lines; ++i) {
            const std::set<uint8_t> row = RowColours(s, LineY(i), 1, Width());
            const bool text = row.size() > 1 && row.count(kLineBackground) != 0;
            EXPECT_EQ(text, i < 5 && i != 2) << what << " line " << i;
            EXPECT_EQ(row.count(kTimeColour) != 0, i < 5 && i != 2) << what << " line " << i << ": its time";
            if (i >= 5) {
                EXPECT_EQ(row, (std::set<uint8_t>{0})) << what << " line " << i;
            }
        }
        // The damaged line keeps its background band across the width but shows neither text nor
        // time.
        EXPECT_EQ(RowColours(s, LineY(2), 1, Width()), (std::set<uint8_t>{kLineBackground})) << what;
    }
}

TEST_F(MessageLogTest, MovesKeepBetweenTheOldestAndTheNewestPage) {
    struct Row {
        const char* what;
        int entries;
        std::vector<std::string> keys;
        uint16_t view;
    };
    // 40 entries: newest 39, the oldest page ends at 13. 305 entries: newest
    // 4, the oldest page's bottom 18 shows entry 5, just after the newest, on
    // its top line.
    const std::vector<Row> rows = {
        {"starts at the newest", 40, {}, 39},
        {"Up and 8 one line older", 40, {"Up", "8"}, 37},
        {"Down and 2 one line newer", 40, {"Up", "Up", "Up", "Down", "2"}, 38},
        {"never newer than the newest", 40, {"Down", "2", "3"}, 39},
        {"9 a page older", 40, {"9"}, 25},
        {"9 stops at the oldest page", 40, {"9", "9", "9"}, 13},
        {"3 a page newer", 40, {"7", "3"}, 27},
        {"7 the oldest page", 40, {"7"}, 13},
        {"1 the newest page", 40, {"7", "Up", "1"}, 39},
        {"stick button 1 older, button 2 newer, on release", 40,
         {"stick 0 down 1", "stick 0 up 1", "stick 0 down 1", "stick 0 up 1", "stick 0 down 2", "stick 0 up 2"}, 38},
        {"a button held moves nothing yet", 40, {"stick 0 down 1"}, 39},
        {"mouse buttons too", 40, {"mouse down 1", "mouse up 1"}, 38},
        {"a full ring: 7 the oldest page", 305, {"7"}, 18},
        {"a full ring: nothing older than the oldest page", 305, {"7", "Up", "9"}, 18},
        {"a full ring: a page older from the oldest but one", 305, {"7", "Down", "9"}, 18},
        {"a full ring: older past index 0 wraps to 299", 305, {"Up", "Up", "Up", "Up", "Up"}, 299},
        {"a full ring: 9 across index 0", 305, {"9"}, 290},
        {"a full ring: back to the newest", 305, {"7", "3", "1"}, 4},
        {"a full ring: newer than the newest stops", 305, {"Up", "3"}, 4},
        {"an empty log", 0, {"Up", "7", "3"}, kMessageLogEmpty},
    };
    // Each row begins a fresh log, and Esc closes the page so MessageLogView holds the view the
    // moves left, the entry on the bottom line. With 305 entries wrapping at 300 the newest is
    // index 4, and 9 moves a page of 14 older: 4 - 14 = -10, which wraps to 290.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Begin(kFlightMode320, r.entries);
        std::vector<std::string> keys = r.keys;
        keys.push_back("Esc");
        EXPECT_EQ(Page(keys), 0);
        EXPECT_EQ(MessageLogView, r.view);
    }
}

TEST_F(MessageLogTest, Results) {
    const std::pair<const char*, int16_t> rows[] = {{"Left", -1}, {"Right", 1}, {"Esc", 0}, {"type Q", 0},
                                                    {"Q", 0},     {"L", 0},     {"F1", 0}};
    for (const auto& [key, result] : rows) {
        Begin(kFlightMode320, 3);
        // Space and Enter come first and must not close the page, since the result checked is the
        // one for the key after them; only Left gives -1, only Right gives 1.
        EXPECT_EQ(Page({"Space", "Enter", key}), result) << key;
    }
}

TEST_F(MessageLogTest, TheTimeStandsAtTheRightEdge) {
    for (uint8_t hours : {0, 3}) {
        Begin(kFlightMode320, 2, hours);
        Page({"capture page", "Esc"});
        const std::vector<uint8_t>& s = captures["page"];
        // Widths are measured in font 1, the font the expected time columns are reckoned in.
        Run([] { SelectFlightFont(1); });
        const int32_t shortStart = Width() - FlightTextWidth("00:00 ");
        const int32_t longStart = Width() - FlightTextWidth("00:00:00 ");
        const int32_t y = LineY(0) + 3;  // through the digits
        // Minutes and seconds fill the last "00:00 " width whatever the hours.
        EXPECT_EQ(RowColours(s, y, shortStart, Width()).count(kTimeColour), 1u) << int(hours);
        // The span between the two starts holds the hours, so it shows the time colour only when
        // hours is 3.
        EXPECT_EQ(RowColours(s, y, longStart, shortStart).count(kTimeColour), hours != 0 ? 1u : 0u) << int(hours);
        // The eight columns before the long start carry no time colour, so the time starts no
        // further left than its own width.
        EXPECT_EQ(RowColours(s, y, longStart - 8, longStart).count(kTimeColour), 0u) << int(hours);
    }
}

TEST_F(MessageLogTest, AOneLineScrollDrawsWhatAWholeRedrawDraws) {
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        for (int entries : {40, 305}) {
            const std::string what = "mode " + std::to_string(mode) + ", " + std::to_string(entries) + " entries";
            Begin(mode, entries);
            // Up scrolls one line older and is captured; 9 then 3 come back to that same view by a
            // whole redraw; Up then Down scroll one line each way and end there again. Only the
            // page's rows are compared, so anything drawn outside them does not count.
            Page({"Up", "capture scrolled", "9", "3", "capture redrawn", "Up", "Down", "capture back", "Esc"});
            const std::vector<uint8_t> redrawn = PageRows(captures["redrawn"]);
            ASSERT_FALSE(redrawn.empty()) << what;
            EXPECT_TRUE(PageRows(captures["scrolled"]) == redrawn) << what << ": one line older";
            EXPECT_TRUE(PageRows(captures["back"]) == redrawn) << what << ": and one newer";
        }
    }
}

}  // namespace
