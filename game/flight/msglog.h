// The message log page of the information pages: the logged messages, the
// newest at the bottom, each with the mission time it was issued at, paged
// with the keys and the stick or mouse buttons.
//
// Keys (flight key codes): Left leaves backward (-1), Right forward (1);
// Esc, 'Q', 'q', 'l' and F1 leave the pages (0). Up or '8' one line older,
// Down or '2' one line newer, '9' a page older, '3' a page newer, '1' the
// newest page, '7' the oldest. The first button alone moves one line older,
// the second one line newer (on release). A move of one line scrolls the
// page's rows and draws only the line that came into view.
#pragma once

#include <cstdint>

// The page's geometry for the display mode: lines, the step between them,
// the first line's row and the row below the last.
struct MessageLogLayout {
    int16_t lines = 0;
    int16_t step = 0;
    int16_t top = 0;
    int16_t bottom = 0;
};
// Selects flight font 1 (the page's font) and gives its layout.
MessageLogLayout PrepareMessageLogLayout();

// While the page runs: the ring index of the entry on its bottom line.
extern uint16_t MessageLogView;

// Runs the page: -1 previous page, 1 next page, 0 leave the pages.
int16_t RunMessageLog();

// The view `delta` lines newer (negative: older) from `view` for a page of
// `lines` lines, kept between the oldest page and the newest; `view` itself
// while the log is empty.
uint16_t LogViewAfterMove(uint16_t view, int32_t delta, int16_t lines);
// Moves the page by `delta` lines and redraws it; the new view.
uint16_t MoveLogView(uint16_t view, int32_t delta);
