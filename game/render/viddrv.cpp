/*
 * Implements the flight video driver: the drawing slots of the VideoDriver tables, the draw
 * target, viewport handling, view blits, palette brightness, image colour remapping and the radar
 * dots and marker. Every drawing routine reaches pixels through DrawTargetRow. That returns a row
 * of an off-screen buffer chosen with SelectDrawTarget, or a row of the screen window, first
 * selecting the row's VESA bank and telling the card which rows follow in that bank.
 * SelectDrawTarget must have built FlightScreen.rowOffset before any drawing; DrvReset does this
 * by pointing the target back at the screen. View blits use the viewport that ApplyViewport sets,
 * and PushViewport and PopViewport swap it, together with the camera matrix and the extent arrays,
 * for one nested view.
 */
#include "game/render/viddrv.h"

#include <algorithm>
#include <cstring>

#include "game/render/camera.h"
#include "game/render/ftext.h"
#include "game/render/spanfill.h"
#include "game/render/vesa.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xvideo.h"
#include "pc/pc.h"

namespace {

constexpr uint32_t kVideoWindow = 0xA0000;
constexpr int32_t kWindowBytes = 0x10000;
// Values put in FlightViewport.rowMaskOffset: the main one by PopViewport, the sub one while a
// viewport is pushed.
constexpr uint32_t kMainRowMask = 0xC000;
constexpr uint32_t kSubRowMask = 0xE000;

// The radar marker shapes: (dx, dy) around the centre.
const int8_t kMarker320[10][2] = {{-1, 1}, {-2, 1}, {-2, 0}, {-2, -1}, {-1, -1},
                                  {1, -1}, {2, -1},  {2, 0},  {2, 1},   {1, 1}};
// The 640 shape spans rows -1..2, one row more than the 320 shape; DrvReset picks the shape and
// its point count.
const int8_t kMarker640[12][2] = {{-1, 2}, {-2, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-1, -1},
                                  {1, -1}, {2, -1}, {2, 0},  {2, 1},  {2, 2},   {1, 2}};

// Per-view-row extent arrays: the main pair serves the normal viewport, the sub pair the pushed
// one. Only pointers to them are handed out here.
int32_t mainLeft[kFlightMaxViewRows];
int32_t mainRight[kFlightMaxViewRows];
int32_t subLeft[kFlightMaxViewRows];
int32_t subRight[kFlightMaxViewRows];

// The one saved viewport of PushViewport.
struct SavedViewport {
    // Only one level is kept: PushViewport refuses while this is set.
    bool pushed = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t screenOffset = 0;
    int32_t camera[9] = {};
};
SavedViewport savedViewport;

// The record as the program starts, with the extents on the main arrays, as PopViewport also
// leaves them.
FlightViewportRecord InitialViewport() {
    FlightViewportRecord v;
    v.leftExtent = mainLeft;
    v.rightExtent = mainRight;
    return v;
}

// The 64 KB screen window at 0xA0000; callers check for null.
uint8_t* ScreenWindow() { return pc::linear(kVideoWindow, kWindowBytes); }

// The screen is reached through a movable window in every mode but 13h.
bool ScreenBanked() { return FlightDisplay.currentMode != kFlightMode320; }

// Clamped to 1..64 KB so that the divisions and remainders by it never divide by zero and a bank
// never exceeds the window.
int32_t BankStep() { return std::clamp<int32_t>(FlightDisplay.bankStep, 1, kWindowBytes); }

// Fills every table entry, also those past targetRows, because DrvPixelOffset reads the table for
// any row below kFlightMaxRows.
void BuildRowOffsets(int32_t stride) {
    for (int32_t row = 0; row < kFlightMaxRows; ++row) FlightScreen.rowOffset[row] = row * stride;
}

// Row y of the draw target for writing, or null outside it.
uint8_t* RowAt(int64_t y) {
    // Passes reading=false, so only the write window is placed on the row's bank.
    if (y < 0 || y >= FlightScreen.targetRows) return nullptr;
    return DrawTargetRow(static_cast<int32_t>(y), false);
}

// The byte at (x, y) of the draw target, or null outside it.
uint8_t* PixelAt(int64_t x, int64_t y) {
    // In buffer mode the width checked against is the buffer stride.
    if (x < 0 || x >= DrawTargetWidth()) return nullptr;
    uint8_t* row = RowAt(y);
    return row != nullptr ? row + x : nullptr;
}

// Fills columns x0..x1 - 1 of rows y0..y1 - 1, clipped to the draw target.
void FillArea(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint8_t colour) {
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, DrawTargetWidth());
    y1 = std::min<int64_t>(y1, FlightScreen.targetRows);
    // An empty column range returns at once; an empty row range just skips the loop.
    if (x0 >= x1) return;
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* row = RowAt(y);
        if (row != nullptr) std::memset(row + x0, colour, static_cast<size_t>(x1 - x0));
    }
}

// Fills the rectangle clipped to the text window with the text background.
void FillInTextWindow(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // Intersects with the text window first, then FillArea clips to the draw target; right and
    // bottom edges are exclusive.
    FillArea(std::max<int64_t>(x0, FlightText.left), std::max<int64_t>(y0, FlightText.top),
             std::min<int64_t>(x1, FlightText.right), std::min<int64_t>(y1, FlightText.bottom), FlightText.background);
}

// A block of width x height bytes (rows of `width`) between the buffer and
// the draw target at (x, y), clipped to the draw target; `reading` copies
// from the draw target (with window B on the row's bank too).
void CopyBlock(uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height, bool reading) {
    // Nothing happens on a null buffer or a non-positive size.
    if (buffer == nullptr || width <= 0 || height <= 0) return;
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + width, DrawTargetWidth());
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + height, FlightScreen.targetRows);
    if (x0 >= x1) return;
    for (int64_t row = y0; row < y1; ++row) {
        // With reading set, DrawTargetRow also places window B on the row's bank, so the read goes
        // through it.
        uint8_t* line = DrawTargetRow(static_cast<int32_t>(row), reading);
        if (line == nullptr) continue;
        // The buffer index comes from the unclipped x and y, so clipped-off parts are skipped in
        // the buffer too. With x = -3 and y = -2, the copy starts at buffer row 2, column 3.
        uint8_t* inBuffer = buffer + (row - y) * width + (x0 - x);
        const size_t bytes = static_cast<size_t>(x1 - x0);
        if (reading) {
            std::memcpy(inBuffer, line + x0, bytes);
        } else {
            std::memcpy(line + x0, inBuffer, bytes);
        }
    }
}

// ------------------------------------------------------------------ RLE sprites

struct RleCursor {
    // step is -1 for a mirrored sprite, so runs go leftwards from x. width is the draw target
    // width used for clipping.
    uint8_t* row = nullptr;
    int64_t x = 0;
    int64_t step = 1;
    int32_t width = 0;
};

// n pixels of one colour from the cursor in its direction, clipped.
void PutRun(RleCursor& c, int64_t n, uint8_t colour) {
    // A leftward run covers x - (n - 1) .. x. With x = 10, n = 3 and step -1 it writes columns
    // 8..10 and leaves x at 7.
    const int64_t first = c.step > 0 ? c.x : c.x - (n - 1);
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(first + n, c.width);
    if (c.row != nullptr && from < to) std::memset(c.row + from, colour, static_cast<size_t>(to - from));
    c.x += c.step * n;
}

void PutPixel(RleCursor& c, uint8_t colour) {
    // Row and column are checked per pixel; the cursor moves even when nothing is written.
    if (c.row != nullptr && c.x >= 0 && c.x < c.width) c.row[c.x] = colour;
    c.x += c.step;
}

// The RLE sprite; with `silhouette` every opaque pixel gets `silhouetteColour`
// and the colour base takes no part.
void DrawRle(const uint8_t* data, int32_t size, int32_t x, int32_t y, uint8_t transparent, int32_t mirror,
             bool silhouette, uint8_t silhouetteColour) {
    // Walks the codes until the data ends or code 255 comes; a truncated code stops drawing.
    if (data == nullptr || size <= 0) return;
    RleCursor c;
    c.x = x;
    c.step = mirror != 0 ? -1 : 1;
    c.width = DrawTargetWidth();
    int64_t rowY = y;
    c.row = RowAt(rowY);
    int32_t at = 0;
    auto next = [&](uint8_t& byte) {
        if (at >= size) return false;
        byte = data[at++];
        return true;
    };
    auto run = [&](int64_t n, uint8_t colour) {
        if (colour == transparent) {
            c.x += c.step * n;
        } else {
            PutRun(c, n, silhouette ? silhouetteColour : colour);
        }
    };
    uint8_t base = 0;
    for (;;) {
        uint8_t code = 0;
        if (!next(code)) return;
        // Codes 0..250: colour base + code / 4, run length (code & 3) + 1. Code 13 gives colour
        // base + 3 for 2 pixels. In silhouette mode the transparency test sees code / 4 without
        // the base.
        if (code <= 250) {
            const uint8_t colour = silhouette ? static_cast<uint8_t>(code / 4) : static_cast<uint8_t>(base + code / 4);
            run((code & 3) + 1, colour);
        } else if (code == 251) {
            uint8_t b = 0;
            if (!next(b)) return;
            if (!silhouette) base = b;
        } else if (code == 252) {
            uint8_t colour = 0, n = 0;
            if (!next(colour) || !next(n)) return;
            for (int32_t i = 0; i <= n; ++i)
                PutPixel(c, silhouette ? silhouetteColour : static_cast<uint8_t>(colour + (i & 1)));
        } else if (code == 253) {
            uint8_t n = 0, colour = 0;
            if (!next(n) || !next(colour)) return;
            run(n + 1, colour);
        } else if (code == 254) {
            ++rowY;
            c.x = x;
            c.row = RowAt(rowY);
        } else {
            return;
        }
    }
}

// ------------------------------------------------------------------ view blits

// Writes the changed 32-bit words of one row (aligned on the destination):
// the unaligned head and tail always, each differing word and the word after
// it, and the last word when the rest of the row is equal.
void DeltaRow(uint8_t* destination, uint32_t destinationAddress, const uint8_t* oldRow, const uint8_t* newRow,
              int32_t width) {
    // Head bytes bring the destination to a 4-byte boundary. Screen address 0xA0003 gives a head
    // of 1, then whole words, then the tail of fewer than 4 bytes.
    const int32_t head = std::min<int32_t>(static_cast<int32_t>((4 - (destinationAddress & 3)) & 3), width);
    std::memcpy(destination, newRow, static_cast<size_t>(head));
    const int32_t words = (width - head) / 4;
    const int32_t tail = width - head - words * 4;
    const uint8_t* o = oldRow + head;
    const uint8_t* n = newRow + head;
    uint8_t* d = destination + head;
    auto word = [](const uint8_t* p, int32_t k) {
        uint32_t v;
        std::memcpy(&v, p + k * 4, 4);
        return v;
    };
    auto copyWord = [&](int32_t k) { std::memcpy(d + k * 4, n + k * 4, 4); };
    int32_t i = 0;
    // Equal words are skipped. When a word differs, it and the word after it are copied without
    // comparing the second, and the scan goes on two words later. A difference only at word 2
    // copies words 2 and 3, then resumes at 4.
    while (i < words) {
        int32_t j = i;
        while (j < words && word(o, j) == word(n, j)) ++j;
        // Once the rest is equal, the last word is still copied and the scan ends.
        if (j == words) {
            copyWord(words - 1);
            break;
        }
        copyWord(j);
        if (j + 1 < words) copyWord(j + 1);
        i = j + 2;
    }
    std::memcpy(d + words * 4, n + words * 4, static_cast<size_t>(tail));
}

// The view's rows to the screen at the viewport's offset, one bank step at
// a time; `oldView` null copies whole rows.
void BlitRows(const uint8_t* oldView, const uint8_t* newView) {
    // Nothing is drawn without a view, a window or a non-empty viewport.
    const int32_t width = FlightViewport.width;
    const int32_t height = FlightViewport.height;
    uint8_t* window = ScreenWindow();
    if (newView == nullptr || window == nullptr || width == 0 || height == 0) return;
    const bool banked = ScreenBanked();
    const int32_t step = banked ? BankStep() : kWindowBytes;
    const int32_t pitch = FlightScreen.pitch;
    // Example: screenOffset 70000 with a 65536 step gives bank 1, window offset 4464.
    int32_t bank = FlightViewport.screenOffset / step;
    int32_t within = FlightViewport.screenOffset % step;
    // The rows from `row` on that this bank takes: whole rows copied write
    // every byte of them; the delta copy writes only some.
    const auto select = [&](int32_t row) {
        if (!banked) return;
        int32_t count = 0;
        for (int64_t at = within; row + count < height && at < step && at + width <= kWindowBytes; at += pitch) ++count;
        SetVesaBankRows(FlightDisplay.writeWindow, bank, VesaRows{within, width, pitch, count, oldView == nullptr});
    };
    select(0);
    for (int32_t row = 0; row < height; ++row) {
        // A row whose start passes the bank step moves to the next bank at the same relative
        // position, and that bank is selected with its own rows.
        if (within >= step) {
            ++bank;
            within -= step;
            select(row);
        }
        // A row that would run past the window's end stops the blit; the rows after it are not
        // drawn.
        if (within + width > kWindowBytes) return;
        const size_t at = static_cast<size_t>(row) * width;
        if (oldView == nullptr) {
            std::memcpy(window + within, newView + at, static_cast<size_t>(width));
        } else {
            // DeltaRow gets the screen address so that its word alignment follows the destination.
            DeltaRow(window + within, kVideoWindow + within, oldView + at, newView + at, width);
        }
        within += pitch;
    }
}

// ------------------------------------------------------------------ viewport

void ApplyViewport(int32_t width, int32_t height, int32_t screenOffset) {
    // The offset is split into row and column by the pitch. With pitch 320, offset 3210 gives row
    // 10, column 10. Width and height are then clamped to the screen, and the height also to the
    // extent arrays.
    const int32_t pitch = std::max<int32_t>(FlightScreen.pitch, 1);
    const int32_t offset = std::max<int32_t>(screenOffset, 0);
    const int32_t row = std::min<int32_t>(offset / pitch, FlightScreen.height);
    const int32_t column = std::min<int32_t>(offset % pitch, FlightScreen.width);
    width = std::clamp<int32_t>(width, 0, FlightScreen.width - column);
    height = std::clamp<int32_t>(height, 0, std::min<int32_t>(FlightScreen.height - row, kFlightMaxViewRows));
    FlightViewportRecord& v = FlightViewport;
    v.width = static_cast<uint16_t>(width);
    v.height = static_cast<uint16_t>(height);
    v.halfWidth = static_cast<uint16_t>(width / 2);
    v.halfHeight = static_cast<uint16_t>(height / 2);
    v.widthMinusOne = static_cast<uint16_t>(width - 1);
    v.heightMinusOne = static_cast<uint16_t>(height - 1);
    v.row = row;
    v.column = column;
    // The offset is rebuilt from the clamped row and column, so it may differ from the argument.
    v.screenOffset = row * pitch + column;
}

// ------------------------------------------------------------------ line clipping

struct LinePoint {
    int64_t x;
    int64_t y;
};

// Bits: 1 left of column 0, 2 right of `right`, 4 above row 0, 8 below `bottom`.
int OutCode(const LinePoint& p, int64_t right, int64_t bottom) {
    return (p.x < 0 ? 1 : 0) | (p.x > right ? 2 : 0) | (p.y < 0 ? 4 : 0) | (p.y > bottom ? 8 : 0);
}

// Clips the segment to columns 0..right and rows 0..bottom by similar
// triangles; false when nothing of it is inside.
bool ClipLine(LinePoint& a, LinePoint& b, int64_t right, int64_t bottom) {
    // Each pass moves one outside endpoint onto one boundary. After eight passes without
    // acceptance the segment counts as outside.
    for (int pass = 0; pass < 8; ++pass) {
        const int ca = OutCode(a, right, bottom);
        const int cb = OutCode(b, right, bottom);
        if ((ca | cb) == 0) return true;
        if ((ca & cb) != 0) return false;
        LinePoint& p = ca != 0 ? a : b;
        const int code = ca != 0 ? ca : cb;
        const LinePoint q = ca != 0 ? b : a;
        if (code & 4) {
            // The denominators are never zero: had both ends shared the bit, the trivial reject
            // above would have returned. The divisions truncate toward zero.
            p = {p.x + (q.x - p.x) * (0 - p.y) / (q.y - p.y), 0};
        } else if (code & 8) {
            p = {p.x + (q.x - p.x) * (bottom - p.y) / (q.y - p.y), bottom};
        } else if (code & 1) {
            p = {0, p.y + (q.y - p.y) * (0 - p.x) / (q.x - p.x)};
        } else {
            p = {right, p.y + (q.y - p.y) * (right - p.x) / (q.x - p.x)};
        }
    }
    return false;
}

// ------------------------------------------------------------------ images

// The int32 field at `at` of a block (the caller has checked that it lies
// inside).
int32_t GetI32(const uint8_t* block, int32_t at) { return static_cast<int32_t>(XFileBufGetLong(block, &at)); }

void PutI32(uint8_t* block, int32_t at, int32_t v) { XFileBufPutLong(block, &at, static_cast<uint32_t>(v)); }

// Computed in 64 bits so offset + length cannot overflow.
bool InBlock(int64_t offset, int64_t length, int32_t size) {
    return offset >= 0 && length >= 0 && offset + length <= size;
}

// The nearest software palette entry among 64..255 to a colour of 8-bit
// components; the first of equally near entries wins. The colours already
// answered are kept (by their 6-bit components): an image's tables repeat
// colours, frame after frame. A search lives while the palette stays.
class NearestColourSearch {
public:
    // Components are reduced to 6 bits before comparing with the palette entries. The
    // multiplicative hash keeps the top kSlotBits bits to pick one of 1024 slots. A colliding
    // colour replaces the slot's answer, and each answer still matches its key.
    uint8_t Nearest(const uint8_t* rgb) {
        const int32_t r = rgb[0] >> 2, g = rgb[1] >> 2, b = rgb[2] >> 2;
        const uint32_t key = static_cast<uint32_t>(r << 12 | g << 6 | b) + 1;
        const uint32_t slot = (key * 2654435761u) >> (32 - kSlotBits);
        if (keys_[slot] != key) {
            keys_[slot] = key;
            answers_[slot] = Search(r, g, b);
        }
        return answers_[slot];
    }

private:
    // Only entries 64..255 are candidates. A strictly smaller distance is needed to replace the
    // best, so ties keep the lower index.
    static uint8_t Search(int32_t r, int32_t g, int32_t b) {
        int32_t best = 64;
        int32_t bestDistance = INT32_MAX;
        for (int32_t i = 64; i < 256; ++i) {
            const uint8_t* e = FlightPalette.entries + i * 3;
            const int32_t dr = r - e[0], dg = g - e[1], db = b - e[2];
            const int32_t distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
                if (distance == 0) break;  // none comes nearer
            }
        }
        return static_cast<uint8_t>(best);
    }

    static constexpr int kSlotBits = 10;
    uint32_t keys_[1u << kSlotBits] = {};  // the colour's components + 1; 0 for none
    uint8_t answers_[1u << kSlotBits] = {};
};

// Remaps `count` colours of the table at `table` into indexes at `*write`
// and advances it; false when either lies outside the block.
bool RemapTable(NearestColourSearch& search, uint8_t* block, int32_t size, int32_t table, int32_t count,
                int32_t* write) {
    // Entries are 4 bytes, of which the first three are read as r, g, b. The count is capped at
    // 256. Both ranges are checked before any write, so on failure nothing changes and *write is
    // not advanced.
    count = std::min<int32_t>(count, 256);
    if (count < 0 || !InBlock(table, int64_t{count} * 4, size) || !InBlock(*write, count, size)) return false;
    for (int32_t i = 0; i < count; ++i) block[*write + i] = search.Nearest(block + table + i * 4);
    *write += count;
    return true;
}

}  // namespace

// ------------------------------------------------------------------ state

const VideoDriver VideoDriver320 = {.reset = DrvReset,
                                    .blackOut = DrvBlackOut,
                                    .refreshPalette = DrvRefreshPalette,
                                    .setPaletteRange = DrvSetPaletteRange,
                                    .getPalette = DrvGetPalette,
                                    .setPalette = DrvSetPalette,
                                    .pixelOffset = DrvPixelOffset,
                                    .drawRle = DrvDrawRle8,
                                    .glyph = DrvGlyph8,
                                    .clearWindow = DrvClearWindow8,
                                    .fillRect = DrvFillRect8,
                                    .getBlock = DrvGetBlock8,
                                    .putBlock = DrvPutBlock8};
// Only the glyph slot differs.
const VideoDriver VideoDriver640 = [] {
    // A copy of the 320 table with the glyph slot replaced.
    VideoDriver driver = VideoDriver320;
    driver.glyph = DrvGlyph32;
    return driver;
}();
// Holds a copy of a table; InstallVideoDriver overwrites it.
VideoDriver ActiveVideoDriver = VideoDriver320;

FlightScreenRecord FlightScreen;
FlightPaletteRecord FlightPalette;
FlightViewportRecord FlightViewport = InitialViewport();
ScopeMarkerRecord ScopeMarker;

void InstallVideoDriver(const VideoDriver& driver) { ActiveVideoDriver = driver; }

void SelectVideoDriver(uint8_t detailLevel) {
    // Reads currentMode, so it follows SetupFlightDisplay.
    InstallVideoDriver(FlightDisplay.currentMode == kFlightMode640 ? VideoDriver640 : VideoDriver320);
    FlightDisplay.detailLevel = detailLevel;
}

// ------------------------------------------------------------------ draw target

void SelectDrawTarget(uint8_t* buffer, int32_t stride, int32_t rows) {
    // A null buffer means the screen, with the screen pitch as stride and the screen height as row
    // count.
    if (buffer != nullptr) {
        FlightScreen.buffer = buffer;
        // Every row offset (row x stride) stays an int32.
        FlightScreen.targetStride = std::clamp<int32_t>(stride, 0, INT32_MAX / kFlightMaxRows);
        FlightScreen.targetRows = std::clamp<int32_t>(rows, 0, kFlightMaxRows);
    } else {
        FlightScreen.buffer = nullptr;
        FlightScreen.targetStride = FlightScreen.pitch;
        FlightScreen.targetRows = std::clamp<int32_t>(FlightScreen.height, 0, kFlightMaxRows);
    }
    BuildRowOffsets(FlightScreen.targetStride);
}

// Buffer rows are the full stride wide; screen rows only the screen width.
int32_t DrawTargetWidth() { return FlightScreen.buffer != nullptr ? FlightScreen.targetStride : FlightScreen.width; }

uint8_t* DrawTargetRow(int32_t y, bool reading) {
    if (y < 0 || y >= FlightScreen.targetRows) return nullptr;
    const int32_t offset = FlightScreen.rowOffset[y];
    if (FlightScreen.buffer != nullptr) return FlightScreen.buffer + offset;
    uint8_t* window = ScreenWindow();
    if (window == nullptr) return nullptr;
    // Without banks a row is returned only when all its width fits in the 64 KB window.
    if (!ScreenBanked()) return offset + FlightScreen.width <= kWindowBytes ? window + offset : nullptr;
    const int32_t step = BankStep();
    const int32_t within = offset % step;
    const int32_t width = FlightScreen.width;
    // A banked row that would straddle the window's end gives null.
    if (within + width > kWindowBytes) return nullptr;
    // Callers touch the row's first `width` bytes; on a bank call, those
    // of the rows below in the same bank are foretold, for the next calls.
    const int32_t bank = offset / step;
    const int32_t pitch = std::max<int32_t>(FlightScreen.targetStride, 1);
    int32_t count = 1;
    // Rows below are promised only when the bank changes; with the bank already cached, the
    // promise is just this row. Example with step 65536, pitch 1024, width 640 and y = 0: below =
    // 64896 / 1024 = 63, so rows 0..63 are promised, capped by the rows left.
    if (VesaWindowCache[FlightDisplay.writeWindow == 1 ? 1 : 0] != bank) {
        const int64_t below = (std::min<int64_t>(step - 1, kWindowBytes - width) - within) / pitch;
        count = static_cast<int32_t>(std::min<int64_t>(1 + below, FlightScreen.targetRows - y));
    }
    SetVesaBankRows(FlightDisplay.writeWindow, bank, VesaRows{within, width, pitch, count, false});
    // Reading places window B on the same bank with no row promise, so any byte of it may be read.
    if (reading) SetVesaBank(1, bank);
    return window + within;
}

// ------------------------------------------------------------------ slots 0..6

void DrvReset() {
    // Star lists are emptied and the draw target returns to the screen before the screen is
    // cleared to 0.
    ClearStarPoints();
    SelectDrawTarget(nullptr, 0, 0);
    uint8_t* window = ScreenWindow();
    const int64_t total = int64_t{FlightScreen.height} * FlightScreen.pitch;
    if (window != nullptr && !ScreenBanked()) {
        std::memset(window, 0, static_cast<size_t>(std::clamp<int64_t>(total, 0, kWindowBytes)));
    } else if (window != nullptr) {
        // Full banks are each promised whole. In 640 mode, 480 x 1024 = 491520 bytes gives 7 full
        // banks and a rest of 32768 bytes.
        const int32_t step = BankStep();
        const int64_t banks = total / step;
        for (int32_t bank = 0; bank < banks; ++bank) {
            SetVesaBankRows(FlightDisplay.writeWindow, bank, VesaRows{0, step, step, 1, true});
            std::memset(window, 0, static_cast<size_t>(step));
        }
        if (total % step != 0) {
            const auto rest = static_cast<int32_t>(total % step);
            SetVesaBankRows(FlightDisplay.writeWindow, static_cast<int32_t>(banks), VesaRows{0, rest, rest, 1, true});
            std::memset(window, 0, static_cast<size_t>(rest));
        }
    }
    const bool large = FlightDisplay.currentMode == kFlightMode640;
    FlightScreen.marker = large ? kMarker640 : kMarker320;
    FlightScreen.markerPoints = large ? 12 : 10;
}

void DrvBlackOut() {
    // Only the DAC goes black; the palette entries stay, so RefreshPalette restores them.
    static const uint8_t black[768] = {};
    XVideoSetDac(0, 0, 256, black);
    FlightPalette.shown = 0;
    FlightPalette.blackOut = 1;
}

// With brightness 256 the colour is copied unchanged. Otherwise it goes to hue sector, position,
// saturation and value on a 0..63 scale. The value is scaled by brightness / 256 and capped at 63,
// then converted back. A grey such as (40, 40, 40) at brightness 128 becomes (20, 20, 20).
void BrightnessTransform(const uint8_t in[3], uint16_t brightness, uint8_t out[3]) {
    const int32_t r = in[0], g = in[1], b = in[2];
    if (brightness == 256) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        return;
    }
    const int32_t hi = std::max({r, g, b});
    const int32_t lo = std::min({r, g, b});
    const int32_t s = hi == 0 ? 0 : (hi - lo) * 63 / hi;
    const int32_t v = std::min<int32_t>((hi * brightness) >> 8, 63);
    if (s == 0) {
        out[0] = out[1] = out[2] = static_cast<uint8_t>(v);
        return;
    }
    int32_t sector = 0, p = 0;
    // A non-zero s means hi > lo, so each divisor below is positive.
    if (r >= g && r >= b) {
        if (g < b) {
            sector = 5;
            p = 63 - (b - g) * 63 / (r - lo);
        } else {
            p = (g - b) * 63 / (r - lo);
        }
    } else if (g >= b) {
        if (b < r) {
            sector = 1;
            p = 63 - (r - b) * 63 / (g - lo);
        } else {
            sector = 2;
            p = (b - r) * 63 / (g - lo);
        }
    } else if (r < g) {
        sector = 3;
        p = 63 - (g - r) * 63 / (hi - lo);
    } else {
        sector = 4;
        p = (r - g) * 63 / (hi - lo);
    }
    const int32_t u = v * (63 - (63 - p) * s / 63) / 63;
    const int32_t n = (63 - s) * v / 63;
    const int32_t f = v * (63 - s * p / 63) / 63;
    const int32_t table[6][3] = {{v, u, n}, {f, v, n}, {n, v, u}, {n, f, v}, {u, n, v}, {v, n, f}};
    for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(table[sector][k]);
}

// The stored entries stay untouched; only the shown DAC takes the brightness.
void DrvRefreshPalette() {
    uint8_t shown[768];
    for (int32_t i = 0; i < 256; ++i)
        BrightnessTransform(FlightPalette.entries + i * 3, FlightPalette.brightness, shown + i * 3);
    XVideoSetDac(0, 0, 256, shown);
    FlightPalette.blackOut = 0;
    FlightPalette.shown = 1;
}

void DrvSetPaletteRange(const uint8_t* rgb, int32_t first, int32_t count) {
    if (rgb == nullptr || first < 0 || first > 255) return;
    // The count is clipped to the palette's end: first 250 with count 10 copies 6 entries.
    count = std::min<int32_t>(count, 256 - first);
    if (count <= 0) return;
    std::memcpy(FlightPalette.entries + first * 3, rgb, static_cast<size_t>(count) * 3);
}

void DrvGetPalette(uint8_t* rgb768) {
    if (rgb768 != nullptr) std::memcpy(rgb768, FlightPalette.entries, sizeof FlightPalette.entries);
}

void DrvSetPalette(const uint8_t* rgb768) {
    if (rgb768 != nullptr) std::memcpy(FlightPalette.entries, rgb768, sizeof FlightPalette.entries);
}

int32_t DrvPixelOffset(int32_t x, int32_t y) {
    // Rows in the table use the target stride's offsets; other rows are multiplied out. x is not
    // checked.
    if (y >= 0 && y < kFlightMaxRows) return static_cast<int32_t>(int64_t{FlightScreen.rowOffset[y]} + x);
    return static_cast<int32_t>(int64_t{y} * FlightScreen.targetStride + x);
}

void BlackOutPalette() { ActiveVideoDriver.blackOut(); }

void RefreshPalette() { ActiveVideoDriver.refreshPalette(); }

// ------------------------------------------------------------------ slots 7, 9..12

void DrvDrawRle8(const uint8_t* data, int32_t size, int32_t x, int32_t y, uint8_t transparent, int32_t mirror) {
    DrawRle(data, size, x, y, transparent, mirror, false, 0);
}

// Never mirrored.
void DrawRleSilhouette(const uint8_t* data, int32_t size, int32_t x, int32_t y, uint8_t transparent, uint8_t colour) {
    DrawRle(data, size, x, y, transparent, 0, true, colour);
}

void DrvClearWindow8() { FillInTextWindow(FlightText.left, FlightText.top, FlightText.right, FlightText.bottom); }

void DrvFillRect8(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { FillInTextWindow(x0, y0, x1, y1); }

// Clears from the text cursor to the right edge, one line tall; nothing when the cursor is at or
// past the right edge.
void EraseToLineEnd() {
    if (FlightText.x >= FlightText.right) return;
    FillInTextWindow(FlightText.x, FlightText.y, FlightText.right, int64_t{FlightText.y} + FlightText.lineHeight);
}

void DrvGetBlock8(uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    CopyBlock(buffer, x, y, width, height, true);
}

void DrvPutBlock8(const uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    // CopyBlock only reads the buffer when it is not reading from the target.
    CopyBlock(const_cast<uint8_t*>(buffer), x, y, width, height, false);
}

// ------------------------------------------------------------------ viewport

void SetViewBuffer(uint8_t* address) { FlightViewport.viewBuffer = address; }

void SetViewport(int32_t width, int32_t height, int32_t screenOffset) { ApplyViewport(width, height, screenOffset); }

// The view buffer is packed at the viewport width with no stride.
void ClearViewBuffer() {
    if (FlightViewport.viewBuffer == nullptr) return;
    std::memset(FlightViewport.viewBuffer, ViewBackgroundColor,
                static_cast<size_t>(FlightViewport.width) * FlightViewport.height);
}

void BlitViewToScreen(const uint8_t* source) { BlitRows(nullptr, source); }

void BlitViewDelta(const uint8_t* oldView, const uint8_t* newView) {
    // The delta blit needs the old view; with none it draws nothing.
    if (oldView == nullptr) return;
    BlitRows(oldView, newView);
}

void DrawViewLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    uint8_t* view = FlightViewport.viewBuffer;
    const int64_t width = FlightViewport.width;
    const int64_t height = FlightViewport.height;
    if (view == nullptr || width == 0 || height == 0) return;
    // Vertical and horizontal lines exclude the larger end: y1 = 2, y2 = 5 fills rows 2..4.
    if (x1 == x2) {
        if (x1 < 0 || x1 >= width) return;
        const int64_t from = std::max<int64_t>(std::min(y1, y2), 0);
        const int64_t to = std::min<int64_t>(std::max(y1, y2), height);
        for (int64_t y = from; y < to; ++y) view[y * width + x1] = colour;
        return;
    }
    if (y1 == y2) {
        if (y1 < 0 || y1 >= height) return;
        const int64_t from = std::max<int64_t>(std::min(x1, x2), 0);
        const int64_t to = std::min<int64_t>(std::max(x1, x2), width);
        if (from < to) std::memset(view + y1 * width + from, colour, static_cast<size_t>(to - from));
        return;
    }
    LinePoint a{x1, y1}, b{x2, y2};
    // Clips to the inclusive last column and row.
    if (!ClipLine(a, b, width - 1, height - 1)) return;
    const int64_t dx = b.x > a.x ? b.x - a.x : a.x - b.x;
    const int64_t dy = b.y > a.y ? b.y - a.y : a.y - b.y;
    const int64_t sx = b.x > a.x ? 1 : -1;
    const int64_t sy = b.y > a.y ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t major = xMajor ? dx : dy;
    const int64_t minor = xMajor ? dy : dx;
    // Steps along the major axis, starting the error at half of it; the final endpoint b is not
    // plotted.
    int64_t error = major / 2;
    int64_t x = a.x, y = a.y;
    for (int64_t i = 0; i < major; ++i) {
        // Checked per pixel because the clipped endpoints are rounded.
        if (x >= 0 && x < width && y >= 0 && y < height) view[y * width + x] = colour;
        error -= minor;
        if (error < 0) {
            error += major;
            if (xMajor) {
                y += sy;
            } else {
                x += sx;
            }
        }
        if (xMajor) {
            x += sx;
        } else {
            y += sy;
        }
    }
}

void PushViewport(int32_t width, int32_t height, int32_t rebuild, int32_t screenOffset) {
    // A second push is reported and then ignored.
    XLIB_CHECK("VIDDRV", XERR_BOUNDS, !savedViewport.pushed, 1);
    if (savedViewport.pushed) return;
    savedViewport.pushed = true;
    savedViewport.width = FlightViewport.width;
    savedViewport.height = FlightViewport.height;
    savedViewport.screenOffset = FlightViewport.screenOffset;
    // The camera matrix is saved so that PopViewport undoes changes made to it for the sub-view.
    std::memcpy(savedViewport.camera, CameraMatrix, sizeof savedViewport.camera);
    ApplyViewport(width, height, screenOffset);
    FlightViewport.rowMaskOffset = kSubRowMask;
    FlightViewport.leftExtent = subLeft;
    FlightViewport.rightExtent = subRight;
    if (rebuild != 0) BuildShadeTables();
}

void PopViewport() {
    // A pop without a push does nothing.
    if (!savedViewport.pushed) return;
    savedViewport.pushed = false;
    ApplyViewport(savedViewport.width, savedViewport.height, savedViewport.screenOffset);
    std::memcpy(CameraMatrix, savedViewport.camera, sizeof savedViewport.camera);
    FlightViewport.rowMaskOffset = kMainRowMask;
    FlightViewport.leftExtent = mainLeft;
    FlightViewport.rightExtent = mainRight;
}

// ------------------------------------------------------------------ images

void RemapImageToPalette(uint16_t handle) {
    // Reads int32 header fields at 0, 12, 16, 20, 24, 44 and 48, which is why 52 bytes are needed.
    // Index tables are written one after another from the offset in field 0. One search serves the
    // whole image, so colours repeated across frames come from its cache.
    if (handle == 0 || XMemHdlIsValid(handle) == 0) return;
    auto* block = static_cast<uint8_t*>(XMemHdlLock(handle));
    const int32_t size = XMemHdlSize(handle);
    if (block == nullptr || size < 52) {
        if (block != nullptr) XMemHdlUnlock(handle);
        return;
    }
    NearestColourSearch search;
    int32_t write = GetI32(block, 0);
    if (GetI32(block, 44) == 24) {
        const int32_t at = write;
        // Only a table remapped in full has its index position stored at field 20.
        if (RemapTable(search, block, size, GetI32(block, 12), GetI32(block, 48), &write)) PutI32(block, 20, at);
    }
    const int32_t frames = GetI32(block, 24);
    const int32_t list = GetI32(block, 16);
    if (frames > 0 && InBlock(list, int64_t{frames} * 4, size)) {
        for (int32_t f = 0; f < frames; ++f) {
            const int32_t frame = GetI32(block, list + f * 4);
            // A frame header is read up to its field at 40, which needs 44 bytes.
            if (!InBlock(frame, 44, size)) continue;
            if (GetI32(block, frame + 36) != 24) continue;
            const int32_t at = write;
            const int64_t table = int64_t{frame} + GetI32(block, frame + 4);
            if (table < 0 || table > size) continue;
            // The frame's index position is stored relative to the frame.
            if (RemapTable(search, block, size, static_cast<int32_t>(table), GetI32(block, frame + 40), &write))
                PutI32(block, frame + 12, at - frame);
        }
    }
    // Every path that locked the handle unlocks it.
    XMemHdlUnlock(handle);
}

// ------------------------------------------------------------------ buffers

void ScrollBufferRows(uint8_t* buffer, int32_t rows, int32_t up) {
    // The buffer is taken as a full screen, width x height bytes. The vacated rows keep their old
    // bytes. memmove is used because source and destination overlap.
    const int32_t width = FlightScreen.width;
    const int32_t height = FlightScreen.height;
    if (buffer == nullptr) return;
    rows = std::clamp<int32_t>(rows, 0, height);
    if (rows == 0 || rows == height) return;
    const size_t moved = static_cast<size_t>(height - rows) * width;
    const size_t by = static_cast<size_t>(rows) * width;
    if (up != 0) {
        std::memmove(buffer, buffer + by, moved);
    } else {
        std::memmove(buffer + by, buffer, moved);
    }
}

// ------------------------------------------------------------------ radar

void DrawScopeDots(ScopeDot* dots, int32_t count) {
    if (dots == nullptr) return;
    const bool tall = FlightDisplay.currentMode == kFlightMode640;
    for (int32_t i = 0; i < count; ++i) {
        ScopeDot& dot = dots[i];
        // The state is reset first. Bit k records that row k was drawn, which happens only over
        // radar background, so EraseScopeDots restores just those pixels.
        dot.state = 0;
        for (int32_t k = 0; k < (tall ? 2 : 1); ++k) {
            uint8_t* p = PixelAt(dot.x, int64_t{dot.y} + k);
            if (p != nullptr && *p == kScopeBackgroundColor) {
                *p = dot.colour;
                dot.state = static_cast<uint8_t>(dot.state | (1 << k));
            }
        }
    }
}

void EraseScopeDots(const ScopeDot* dots, int32_t count) {
    if (dots == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        // Both bits are checked in any mode; bit 1 is only set in 640 mode.
        for (int32_t k = 0; k < 2; ++k) {
            if ((dots[i].state & (1 << k)) == 0) continue;
            uint8_t* p = PixelAt(dots[i].x, int64_t{dots[i].y} + k);
            if (p != nullptr) *p = kScopeBackgroundColor;
        }
    }
}

void DrawScopeMarker() {
    // Capped at 12, the size of the saved arrays. The pixels under the marker are saved, so the
    // marker position must stay unchanged until EraseScopeMarker.
    for (int32_t i = 0; i < FlightScreen.markerPoints && i < 12; ++i) {
        uint8_t* p = PixelAt(int64_t{ScopeMarker.x} + FlightScreen.marker[i][0],
                             int64_t{ScopeMarker.y} + FlightScreen.marker[i][1]);
        ScopeMarker.savedValid[i] = p != nullptr ? 1 : 0;
        if (p == nullptr) continue;
        ScopeMarker.saved[i] = *p;
        *p = kScopeMarkerColor;
    }
}

void EraseScopeMarker() {
    for (int32_t i = 0; i < FlightScreen.markerPoints && i < 12; ++i) {
        if (ScopeMarker.savedValid[i] == 0) continue;
        ScopeMarker.savedValid[i] = 0;
        uint8_t* p = PixelAt(int64_t{ScopeMarker.x} + FlightScreen.marker[i][0],
                             int64_t{ScopeMarker.y} + FlightScreen.marker[i][1]);
        if (p != nullptr) *p = ScopeMarker.saved[i];
    }
}

void ResetVideoDriverState() {
    std::memset(mainLeft, 0, sizeof(mainLeft));
    std::memset(mainRight, 0, sizeof(mainRight));
    std::memset(subLeft, 0, sizeof(subLeft));
    std::memset(subRight, 0, sizeof(subRight));
    savedViewport = SavedViewport{};
    ActiveVideoDriver = VideoDriver320;
    FlightScreen = FlightScreenRecord{};
    FlightPalette = FlightPaletteRecord{};
    FlightViewport = InitialViewport();
    VerticalViewOffset = 0;
    ScopeMarker = ScopeMarkerRecord{};
}
