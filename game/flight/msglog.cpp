/*
 * Runs the message-log information page over the logged message ring, reading its newest index
 * from MessageLogNewest and its fill from MessageLogCount. RunMessageLog sets up the layout and an
 * off-screen copy of the screen, draws the page with its bottom line on the newest entry, then
 * loops on input and moves MessageLogView through MoveLogView. MoveLogView computes the new view
 * with LogViewAfterMove. It then either scrolls the saved rows by one line and draws the line that
 * came into view, or redraws the whole page, and saves the rows again for the next scroll. The
 * copy is freed when the page ends, so MoveLogView then only computes views until the next run.
 */
#include "game/flight/msglog.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/flight/flightinput.h"
#include "game/flight/messages.h"
#include "game/render/fixmath.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "pc/pc.h"

uint16_t MessageLogView = kMessageLogEmpty;

namespace {

constexpr uint8_t kPageBackground = 68;
constexpr uint8_t kPageText = 67;
constexpr uint8_t kTimeColour = 66;
constexpr int16_t kLineX = 1;

constexpr int32_t kLogSize = kMessageLogEntries;

// The page while it runs: its layout and an off-screen copy of the screen
// that holds the page's rows as last drawn.
struct PageState {
    MessageLogLayout layout;
    std::vector<uint8_t> copy;
};
// The page state lasts for the whole program; only RunMessageLog fills `copy`.
PageState page;

// A newest index outside the ring marks an empty log. A count equal to the ring's size marks it
// full, after which line indices wrap around.
bool LogEmpty() { return MessageLogNewest >= kMessageLogEntries; }
bool LogFull() { return MessageLogCount >= kMessageLogEntries; }

int32_t Width() { return FlightScreen.width; }

void WholeScreenWindow() { SetTextWindow(0, 0, AsInt16(Width()), AsInt16(FlightScreen.height)); }

int16_t LineY(int16_t i) { return AsInt16(page.layout.top + (page.layout.lines - 1 - i) * page.layout.step); }

// How far `view` lies back from the newest entry (0..299).
int32_t Back(uint16_t view) { return ((MessageLogNewest - int32_t{view}) % kLogSize + kLogSize) % kLogSize; }

void DrawClock(const MissionClockRecord& clock, int16_t y) {
    char text[16];
    char* at = text;
    auto digits = [&](uint8_t value, uint16_t forced) {
        FormatMessageDigits(value, 2, forced, at);
        at += 2;
    };
    // The clock is right-aligned on the width of its widest form, not of the actual text, so
    // clocks of the same form start at the same column. Hours appear only when they are non-zero.
    const char* widest = "00:00 ";
    if (clock.hours != 0) {
        widest = "00:00:00 ";
        digits(clock.hours, 1);
        *at++ = ':';
        digits(clock.minutes, 2);
    } else {
        digits(clock.minutes, 1);
    }
    *at++ = ':';
    digits(clock.seconds, 2);
    *at++ = ' ';
    *at = 0;
    SetTextColor(kTimeColour);
    SetTextPos(AsInt16(Width() - FlightTextWidth(widest)), y);
    DrawFlightText(text);
}

// Line i of the page (0 the bottom) showing ring entry `index`.
void DrawLine(int16_t i, uint16_t index) {
    const int16_t y = LineY(i);
    SetTextPos(kLineX, y);
    MessageEntry entry;
    const bool shown = ReadMessageLogEntry(index, entry);
    if (shown) DrawMessageText(entry);
    // The line end goes through the driver in the page background even when no entry was read, and
    // the clock is then drawn at the right edge.
    SetTextBackColor(kPageBackground);
    ActiveVideoDriver.glyph('\n');
    if (shown) DrawClock(entry.clock, y);
}

// The ring index on line i for the page whose bottom line shows `view`; -1
// past the oldest entry of a ring not yet full.
int32_t IndexOnLine(uint16_t view, int16_t i) {
    int32_t k = view - int32_t{i};
    if (k < 0) {
        if (!LogFull()) return -1;
        k += kLogSize;
    }
    return k;
}

void DrawPage(uint16_t view) {
    for (int16_t i = 0; i < page.layout.lines; ++i) {
        const int32_t k = IndexOnLine(view, i);
        // Lines above the oldest entry are left undrawn.
        if (k < 0) break;
        DrawLine(i, static_cast<uint16_t>(k));
    }
}

// The copy spans the whole screen, but only its rows from top to bottom are read and written.
uint8_t* PageRows() { return page.copy.data() + static_cast<size_t>(page.layout.top) * static_cast<size_t>(Width()); }
int32_t PageHeight() { return page.layout.bottom - page.layout.top; }

void SavePageRows() { ActiveVideoDriver.getBlock(PageRows(), 0, page.layout.top, Width(), PageHeight()); }
void PutPageRows() { ActiveVideoDriver.putBlock(PageRows(), 0, page.layout.top, Width(), PageHeight()); }

// Scrolls the page by one line toward `view` and draws the line that came
// into view (the bottom one going newer, the top one going older).
void ScrollOneLine(uint16_t view, bool newer) {
    // The saved rows shift by one step and go back on screen. Then only the band of the new line
    // is redrawn, clipped so its text cannot touch the neighbouring rows; the clip ends at the
    // page bottom.
    ScrollBufferRows(page.copy.data(), page.layout.step, newer ? 1 : 0);
    PutPageRows();
    const int16_t i = newer ? 0 : AsInt16(page.layout.lines - 1);
    const int16_t y = LineY(i);
    const int16_t bandEnd = AsInt16(std::min<int32_t>(y + page.layout.step, page.layout.bottom));
    SetTextWindow(0, y, AsInt16(Width()), bandEnd);
    const int32_t k = IndexOnLine(view, i);
    if (k >= 0) DrawLine(i, static_cast<uint16_t>(k));
    WholeScreenWindow();
}

}  // namespace

// Example for the VGA modes with a line height of 8: 14 lines, step 11, top 16, and bottom 13 x 11
// + 16 + 8 + 1 = 168.
MessageLogLayout PrepareMessageLogLayout() {
    SelectFlightFont(1);
    const bool vga = FlightDisplay.currentMode != kFlightMode640;
    MessageLogLayout l;
    const int16_t height = FlightText.lineHeight;
    l.lines = vga ? 14 : 15;
    l.step = AsInt16(height + (vga ? 3 : 6));
    l.top = AsInt16(2 * height);
    l.bottom = AsInt16((l.lines - 1) * l.step + l.top + height + 1);
    return l;
}

uint16_t LogViewAfterMove(uint16_t view, int32_t delta, int16_t lines) {
    if (LogEmpty()) return view;
    if (!LogFull()) {
        // In a ring not yet full, the view is kept between lines - 1 (so the oldest page still
        // fills every line) and the newest entry. Example: 14 lines, newest 40, and a move of -100
        // from 40 give 13.
        const int32_t moved = std::min<int32_t>(std::max<int32_t>(view + delta, lines - 1), MessageLogNewest);
        return static_cast<uint16_t>(moved);
    }
    // In a full ring, the move is made as a distance back from the newest entry, clamped to
    // 0..kLogSize - lines. Example: newest 5, view 5 and delta -14 give back 14 and view 291.
    const int32_t back = std::clamp<int32_t>(Back(view) - delta, 0, kLogSize - lines);
    return static_cast<uint16_t>((MessageLogNewest - back + kLogSize) % kLogSize);
}

uint16_t MoveLogView(uint16_t view, int32_t delta) {
    const uint16_t moved = LogViewAfterMove(view, delta, page.layout.lines);
    // Outside RunMessageLog the copy is empty, so only the view is computed and nothing is drawn.
    if (moved == view || page.copy.empty()) return moved;
    const int32_t lines = Back(view) - Back(moved);  // positive: newer
    // A move of more than one line, including one shortened by the clamp, redraws the whole page.
    if (std::abs(lines) == 1) {
        ScrollOneLine(moved, lines > 0);
    } else {
        DrawPage(moved);
    }
    // The rows are saved as drawn, so the next one-line scroll starts from what is on screen.
    SavePageRows();
    return moved;
}

int16_t RunMessageLog() {
    page.layout = PrepareMessageLogLayout();
    page.copy.assign(static_cast<size_t>(Width()) * static_cast<size_t>(FlightScreen.height), 0);
    WholeScreenWindow();
    SetTextBackColor(kPageBackground);
    SetTextColor(kPageText);
    SetTextClearToEol(1);
    SetTextWrap(0);

    MessageLogView = LogEmpty() ? kMessageLogEmpty : MessageLogNewest;
    if (!LogEmpty()) DrawPage(MessageLogView);
    SavePageRows();

    const int32_t lines = page.layout.lines;
    uint16_t previousButtons = ControlButtons;
    int16_t result = 0;
    bool leave = false;
    while (!leave) {
        const uint16_t released = PollPageInput(previousButtons);
        int32_t delta = 0;
        switch (FlightKey) {
            case kFlightKeyLeft:
                result = -1;
                leave = true;
                break;
            case kFlightKeyRight:
                result = 1;
                leave = true;
                break;
            case kFlightKeyEsc:
            case 'Q':
            case 'q':
            case 'l':
            case kFlightKeyF1: leave = true; break;
            case kFlightKeyUp:
            case '8': delta = -1; break;
            case kFlightKeyDown:
            case '2': delta = 1; break;
            case '9': delta = -lines; break;
            case '3': delta = lines; break;
            // A move of a whole ring newer or older is clamped by LogViewAfterMove to the newest
            // or the oldest page.
            case '1': delta = kLogSize; break;
            case '7': delta = -kLogSize; break;
            default:
                // Button releases move the page only when no key came in the same poll.
                if (released == 1) delta = -1;
                if (released == 2) delta = 1;
                break;
        }
        if (leave) break;
        if (delta == 0) {
            pc::idle();  // nothing to do until the next tick or input
            continue;
        }
        MessageLogView = MoveLogView(MessageLogView, delta);
    }
    // Freeing the copy returns its memory and makes later MoveLogView calls skip drawing.
    page.copy.clear();
    page.copy.shrink_to_fit();
    return result;
}
