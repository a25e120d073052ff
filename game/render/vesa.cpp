#include "game/render/vesa.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/front/pcx.h"
#include "game/render/backdrop.h"
#include "game/render/camera.h"
#include "game/render/fixmath.h"
#include "game/render/spanedge.h"
#include "game/render/viddrv.h"
#include "lib/platform/xvideo.h"
#include "pc/pc.h"

FlightDisplayRecord FlightDisplay;
FlightProjectionRecord FlightProjection;
int32_t VesaWindowCache[2] = {-1, -1};
char CockpitFolder[7] = "CP320\\";
uint8_t StarColourOffset = 0;

namespace {

constexpr uint32_t kVideoWindow = 0xA0000;
constexpr int32_t kWindowBytes = 0x10000;
constexpr uint8_t kWindowReadWrite = 0x07;  // supported, readable, writable

// What the card was last told about each window's touches: nothing (the
// window may be touched anywhere), rows, or single bytes.
enum class Promise : uint8_t { None, Rows, Bytes };
struct WindowPromise {
    Promise kind = Promise::None;
    VesaRows rows;
    // The promised row found last and where it starts (callers go down
    // the rows one by one).
    int64_t lastRow = 0;
    int64_t lastStart = 0;
};
WindowPromise promises[2];

// Whether `width` bytes at window offset `at` lie inside the promised rows
// (those the card holds, loaded, in the window).
bool InsidePromise(WindowPromise& p, int64_t at, int64_t width) {
    if (p.kind != Promise::Rows || p.rows.whole || p.rows.pitch <= 0 || at < p.rows.offset) return false;
    int64_t row = p.lastRow, start = p.lastStart;
    if (at < start || at >= start + p.rows.pitch) {
        row = at == start + p.rows.pitch ? row + 1 : (at - p.rows.offset) / p.rows.pitch;
        start = p.rows.offset + row * p.rows.pitch;
        p.lastRow = row;
        p.lastStart = start;
    }
    return row < p.rows.count && at + width <= start + p.rows.width;
}

bool RowsInsidePromise(WindowPromise& p, const VesaRows& rows) {
    for (int32_t r = 0; r < rows.count; ++r) {
        const int64_t at = int64_t{rows.offset} + int64_t{r} * rows.pitch;
        const int64_t from = std::max<int64_t>(at, 0);
        const int64_t to = std::min<int64_t>(at + rows.width, kWindowBytes);
        if (from < to && !InsidePromise(p, from, to - from)) return false;
    }
    return true;
}

// The bank is selected already: a caller that may touch more than the card
// was told makes the window whole again.
template <typename Inside>
void KeepPromise(uint8_t window, Inside inside) {
    WindowPromise& p = promises[window == 1 ? 1 : 0];
    if (p.kind == Promise::None || inside(p)) return;
    p.kind = Promise::None;
    pc::windowWhole(window);
}

// The bank call, unless the bank is selected already.
void CallVesaBank(uint8_t window, int32_t bank) {
    int32_t& cached = VesaWindowCache[window == 1 ? 1 : 0];
    if (cached == bank) return;
    cached = bank;
    pc::Regs regs;
    regs.setAx(0x4F05);
    regs.setBx(window);
    regs.setDx(Wrap16(int64_t{bank} * FlightDisplay.windowMultiplier));
    pc::int86(0x10, regs);
}

// ------------------------------------------------------------------ display set-up

void ApplyModeColumn(bool large) {
    FlightScreen.width = large ? 640 : 320;
    FlightScreen.height = large ? 480 : 200;
    FlightScreen.pitch = large ? 1024 : 320;
    FlightScreen.viewHeight = large ? 455 : 189;
    FlightProjection.focalShift = large ? 9 : 8;
    FlightProjection.rounding = large ? 256 : 128;
    FlightProjection.aspect = large ? 0 : 0xE8BA;
    FlightProjection.nearMargin = large ? 512 : 256;
    FlightProjection.pixelScale = large ? 2 : 1;
    CockpitFolder[2] = large ? '6' : '3';
    CockpitFolder[3] = large ? '4' : '2';
}

// The window position multiplier of a granularity in KB; 0 when it does not
// divide 64 KB.
int32_t MultiplierOf(uint16_t granularityKb) {
    if (granularityKb == 0 || granularityKb > 64 || 64 % granularityKb != 0) return 0;
    return 64 / granularityKb;
}

// Mode 101h is drawn through window A at 0xA0000 in 64 KB steps.
bool VesaModeUsable() {
    const XVideoScreen* screen = XVideoGetScreen();
    const XVideoModeInfo* info = XVideoGetModeInfo();
    return screen->vbeModeActive != 0 && (info->winAAttributes & kWindowReadWrite) == kWindowReadWrite &&
           info->winASegment == kVideoWindow / 16 && MultiplierOf(info->winGranularity) != 0;
}

// ------------------------------------------------------------------ star points

constexpr int32_t kStarListSize = 768;
constexpr int32_t kStarSetSize = 1024;  // more than a frame can draw

struct StarLists {
    int32_t points[2][kStarListSize + 1];  // each ended by -1
    int32_t count[2];
    int current;
    int32_t set[kStarSetSize];  // this frame's offsets; -1 = free
};
StarLists stars;

int32_t* FindInSet(int32_t offset) {
    for (int32_t probe = 0, slot = (offset + 1) & (kStarSetSize - 1); probe < kStarSetSize;
         ++probe, slot = (slot + 1) & (kStarSetSize - 1)) {
        if (stars.set[slot] == offset || stars.set[slot] == -1) return &stars.set[slot];
    }
    return nullptr;
}

bool InSet(int32_t offset) {
    const int32_t* slot = FindInSet(offset);
    return slot != nullptr && *slot == offset;
}

void AddToSet(int32_t offset) {
    int32_t* slot = FindInSet(offset);
    if (slot != nullptr) *slot = offset;
}

// The bytes of the draw target as star offsets see them.
struct StarTarget {
    uint8_t* base = nullptr;
    bool banked = false;
    int32_t step = INT32_MAX;
    int64_t limit = 0;  // offsets below it can be reached
};

StarTarget TargetOfStars() {
    StarTarget t;
    if (FlightScreen.buffer != nullptr) {
        t.base = FlightScreen.buffer;
        t.limit = int64_t{FlightScreen.targetStride} * FlightScreen.targetRows;
        return t;
    }
    t.base = pc::linear(kVideoWindow, kWindowBytes);
    t.banked = FlightDisplay.currentMode != kFlightMode320;
    t.step = t.banked ? std::clamp<int32_t>(FlightDisplay.bankStep, 1, kWindowBytes) : kWindowBytes;
    t.limit = t.banked ? int64_t{FlightScreen.height} * FlightScreen.pitch : kWindowBytes;
    return t;
}

// One list of offsets to visit and what to do with each byte (as index,
// byte).
template <typename Visit>
struct StarVisit {
    const int32_t* offsets;
    int32_t count;
    Visit visit;
    bool Reaches(int32_t i, const StarTarget& t) const { return offsets[i] >= 0 && offsets[i] < t.limit; }
};

// Visits the bytes of the first list, then those of the second. On a banked
// screen both go bank by bank, each bank placed on both windows once: in a
// bank the first list's bytes, then the second's, each in their order. (The
// bytes of different banks are different bytes, so only the order within a
// bank counts.)
template <typename First, typename Second>
void VisitByBank(const StarVisit<First>& first, const StarVisit<Second>& second) {
    const StarTarget t = TargetOfStars();
    if (t.base == nullptr) return;
    if (!t.banked) {
        for (int32_t i = 0; i < first.count; ++i)
            if (first.Reaches(i, t)) first.visit(i, t.base + first.offsets[i]);
        for (int32_t i = 0; i < second.count; ++i)
            if (second.Reaches(i, t)) second.visit(i, t.base + second.offsets[i]);
        return;
    }
    int32_t low = INT32_MAX, high = -1;
    for (int32_t i = 0; i < first.count; ++i) {
        if (!first.Reaches(i, t)) continue;
        low = std::min(low, first.offsets[i] / t.step);
        high = std::max(high, first.offsets[i] / t.step);
    }
    for (int32_t i = 0; i < second.count; ++i) {
        if (!second.Reaches(i, t)) continue;
        low = std::min(low, second.offsets[i] / t.step);
        high = std::max(high, second.offsets[i] / t.step);
    }
    // The bytes of a bank, for the card.
    int32_t within[2 * kStarListSize];
    for (int32_t bank = low; bank <= high; ++bank) {
        bool placed = false;
        const auto place = [&] {
            if (placed) return;
            int32_t n = 0;
            bool listed = true;
            const auto list = [&](const int32_t* offsets, int32_t i) {
                if (offsets[i] < 0 || offsets[i] >= t.limit || offsets[i] / t.step != bank) return;
                if (n == 2 * kStarListSize) listed = false;
                if (listed) within[n++] = offsets[i] % t.step;
            };
            for (int32_t i = 0; i < first.count; ++i) list(first.offsets, i);
            for (int32_t i = 0; i < second.count; ++i) list(second.offsets, i);
            if (listed) {
                SetVesaBankBytes(0, bank, within, n);
            } else {
                SetVesaBank(0, bank);
            }
            SetVesaBank(1, bank);
            placed = true;
        };
        for (int32_t i = 0; i < first.count; ++i) {
            if (!first.Reaches(i, t) || first.offsets[i] / t.step != bank) continue;
            place();
            first.visit(i, t.base + first.offsets[i] % t.step);
        }
        for (int32_t i = 0; i < second.count; ++i) {
            if (!second.Reaches(i, t) || second.offsets[i] / t.step != bank) continue;
            place();
            second.visit(i, t.base + second.offsets[i] % t.step);
        }
    }
}

// ((|v| << s) + k) / depth with the sign of v; 0x7FFFFF00 when the quotient
// does not fit.
int64_t ProjectStar(int64_t v, int64_t depth) {
    const uint64_t n = ((static_cast<uint64_t>(v < 0 ? -v : v)) << FlightProjection.focalShift) +
                       static_cast<uint64_t>(FlightProjection.rounding);
    const uint64_t q = (n >> 32) >= static_cast<uint64_t>(depth) ? 0x7FFFFF00u : n / static_cast<uint64_t>(depth);
    return v < 0 ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

struct StarPoint {
    int32_t offset;
    uint8_t colour;
};

// The target offset of a camera-space star vector, or -1 when it is not in
// the view.
int32_t StarOffset(int64_t x, int64_t y, int64_t depth) {
    if (depth < 0) {
        x = -x;
        y = -y;
        depth = -depth;
    }
    if ((x < 0 ? -x : x) > depth || (y < 0 ? -y : y) > depth) return -1;
    const FlightViewportRecord& v = FlightViewport;
    const int64_t column = ProjectStar(x, depth) + v.halfWidth;
    const int64_t row = ProjectStar(y, depth) + v.halfHeight + VerticalViewOffset;
    if (column < 0 || column >= v.width || row < 0 || row >= v.height) return -1;
    const int64_t targetRow = v.row + row;
    const int64_t targetColumn = v.column + column;
    if (targetRow >= FlightScreen.targetRows || targetColumn >= DrawTargetWidth()) return -1;
    return static_cast<int32_t>(targetRow * FlightScreen.targetStride + targetColumn);
}

// The points of the three layers that fall into the view.
int32_t CollectStarPoints(StarPoint* out) {
    const int32_t* m = CameraMatrix;
    const int64_t start[3] = {-(int64_t{m[0]} + m[6] + m[3]) >> 2, -(int64_t{m[1]} + m[7] + m[4]) >> 2,
                              -(int64_t{m[2]} + m[8] + m[5]) >> 2};
    const int32_t step = std::max<int32_t>(StarPointStep, 1);
    // Row and column tables of each layer: world axes 0 x, 1 y, 2 z.
    const int layers[3][2] = {{1, 0}, {2, 0}, {2, 1}};
    int32_t count = 0;
    for (const auto& layer : layers) {
        const auto& rows = AxisStepTables[layer[0]];
        const auto& columns = AxisStepTables[layer[1]];
        int32_t entry = 0;
        int32_t previousRow = 0;
        for (int32_t r = 0; r < 16; r += step) {
            for (int32_t c = 0; c < 16; c += step) {
                const uint8_t* star = StarFieldTable[entry++ & 0xFF];
                if (star[0] > 124) continue;
                const int32_t* grid = StarGrid[star[0]];
                int64_t v[3];
                for (int k = 0; k < 3; ++k) v[k] = Wrap32(start[k] + rows[previousRow][k] + columns[c][k] + grid[k]);
                const int32_t offset = StarOffset(v[0], v[1], v[2]);
                if (offset < 0) continue;
                const int32_t brightness = std::min<int32_t>(star[1] + StarColourOffset, 3);
                out[count++] = StarPoint{offset, static_cast<uint8_t>(252 + brightness)};
            }
            previousRow = r;
        }
    }
    return count;
}

}  // namespace

// ------------------------------------------------------------------ display

void SetupFlightDisplay() {
    FlightDisplayRecord& d = FlightDisplay;
    // The screen may have left mode 101h behind the record's back (the front
    // end sets its own mode after a flight): then it is set again.
    const bool vesaLost = d.requestedMode == kFlightMode640 && !VesaModeUsable();
    if (d.requestedMode != d.currentMode || vesaLost) {
        d.bytesPerPixel = 1;
        XVideoSetMode(d.requestedMode);
        d.currentMode = d.requestedMode;
    }
    if (d.currentMode == kFlightMode640 && !VesaModeUsable()) {
        // Refused, or a card the flight cannot draw on: mode 13h instead.
        XVideoSetMode(kFlightMode320);
        d.currentMode = kFlightMode320;
    }
    const int32_t multiplier = MultiplierOf(XVideoGetModeInfo()->winGranularity);
    if (multiplier != 0) {
        d.bankStep = kWindowBytes;
        d.windowMultiplier = multiplier;
    }
    if (d.currentMode == kFlightMode640) {
        ApplyModeColumn(true);
        pc::outp(0x3D4, 0x13);
        pc::outp(0x3D5, 0x80);
        SetVesaScanLineLength(1024);
    } else {
        ApplyModeColumn(false);
        if (d.currentMode == kFlightMode320) {
            d.bankStep = kWindowBytes;
            d.windowMultiplier = 1;
        }
    }
    ResetVesaBanks();
}

void ResetVesaBanks() {
    VesaWindowCache[0] = -1;
    VesaWindowCache[1] = -1;
    promises[0] = promises[1] = WindowPromise{};
}

void SetVesaBank(uint8_t window, int32_t bank) {
    WindowPromise& p = promises[window == 1 ? 1 : 0];
    if (VesaWindowCache[window == 1 ? 1 : 0] == bank) {
        KeepPromise(window, [](WindowPromise&) { return false; });
        return;
    }
    p.kind = Promise::None;
    CallVesaBank(window, bank);
}

void SetVesaBankRows(uint8_t window, int32_t bank, const VesaRows& rows) {
    WindowPromise& p = promises[window == 1 ? 1 : 0];
    if (VesaWindowCache[window == 1 ? 1 : 0] == bank) {
        KeepPromise(window, [&](WindowPromise& open) { return RowsInsidePromise(open, rows); });
        return;
    }
    p = WindowPromise{Promise::Rows, rows, 0, rows.offset};
    pc::windowRows(window, rows.offset, static_cast<uint32_t>(std::max(rows.width, 0)),
                   static_cast<uint32_t>(std::max(rows.pitch, 0)), static_cast<uint32_t>(std::max(rows.count, 0)),
                   kWindowBytes, rows.whole);
    CallVesaBank(window, bank);
}

void SetVesaBankBytes(uint8_t window, int32_t bank, const int32_t* offsets, int32_t count) {
    WindowPromise& p = promises[window == 1 ? 1 : 0];
    if (VesaWindowCache[window == 1 ? 1 : 0] == bank) {
        KeepPromise(window, [&](WindowPromise& open) {
            for (int32_t i = 0; i < count; ++i)
                if (!InsidePromise(open, offsets[i], 1)) return false;
            return true;
        });
        return;
    }
    p.kind = Promise::Bytes;
    pc::windowBytes(window, offsets, static_cast<uint32_t>(std::max(count, 0)));
    CallVesaBank(window, bank);
}

void SetVesaScanLineLength(uint16_t pixels) {
    pc::Regs regs;
    regs.setAx(0x4F06);
    regs.setBl(0);
    regs.setCx(pixels);
    pc::int86(0x10, regs);
}

// ------------------------------------------------------------------ star field

void ClearStarPoints() {
    for (auto& list : stars.points) std::fill(std::begin(list), std::end(list), -1);
    stars.count[0] = stars.count[1] = 0;
}

void DrawStarfield() {
    std::fill(std::begin(stars.set), std::end(stars.set), -1);
    stars.current ^= 1;
    const int now = stars.current;
    const int last = now ^ 1;
    if (ViewRedrawFlag != 0) {
        stars.count[last] = 0;
        stars.points[last][0] = -1;
    }

    StarPoint points[kStarListSize];
    const int32_t count = CollectStarPoints(points);
    int32_t offsets[kStarListSize];
    for (int32_t i = 0; i < count; ++i) offsets[i] = points[i].offset;

    // Drawn only over background and other star points; then the last
    // frame's points that are not drawn again are cleared.
    int32_t drawn = 0;
    const auto draw = [&](int32_t i, uint8_t* pixel) {
        if (*pixel < ViewBackgroundColor) return;
        *pixel = points[i].colour;
        AddToSet(points[i].offset);
        stars.points[now][drawn++] = points[i].offset;
    };
    const int32_t* previous = stars.points[last];
    const auto clear = [&](int32_t i, uint8_t* pixel) {
        if (*pixel > ViewBackgroundColor && !InSet(previous[i])) *pixel = ViewBackgroundColor;
    };
    VisitByBank(StarVisit<decltype(draw)>{offsets, count, draw},
                StarVisit<decltype(clear)>{previous, stars.count[last], clear});
    stars.points[now][drawn] = -1;
    stars.count[now] = drawn;
}

// ------------------------------------------------------------------ screenshot

int16_t SaveFlightScreenshot() {
    const int32_t width = FlightScreen.width;
    const int32_t height = FlightScreen.height;
    std::vector<uint8_t> screen(static_cast<size_t>(width) * height);
    ActiveVideoDriver.getBlock(screen.data(), 0, 0, width, height);
    return WritePcxScreenshot(screen.data(), width, height, FlightPalette.entries);
}

void ResetVesaState() {
    FlightDisplay = FlightDisplayRecord{};
    FlightProjection = FlightProjectionRecord{};
    VesaWindowCache[0] = -1;
    VesaWindowCache[1] = -1;
    promises[0] = promises[1] = WindowPromise{};
    std::memcpy(CockpitFolder, "CP320\\", sizeof(CockpitFolder));
    StarColourOffset = 0;
    stars = StarLists{};
}
