/*
 * Builds per-row edge records for a span renderer. Points are moved into camera space and
 * projected to screen columns and rows. Each polygon side becomes an edge record whose samples
 * give a 24.8 x and a shade for every view row it covers. Records and samples come from SpanStores
 * and are pushed onto the per-row lists in EdgeRowHeads, keyed by whatever EdgeWalk holds before
 * each walk. Single polygons go through ProjectPolygon and then SubmitPolygon, and take a
 * standalone surface number. Meshes go through BeginMeshEdges, then PrepareFaceEdges and
 * SubmitMeshFace for each face, sharing the MeshWork caches so that an edge used by two faces is
 * built once and stamped with the second face.
 */
#include "game/render/spanedge.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "game/render/blockfill.h"
#include "game/render/camera.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/lebytes.h"

// Added to every projected row, both in ProjectRow and for near-plane clip points in AddClipPoint.
int32_t VerticalViewOffset = 0;
XHandle EdgeStoreHandle = 0;
XHandle SampleStoreHandle = 0;
// Per-row list heads: each holds the newest edge record starting on that row, and NewEdge chains
// the previous head through the record's next field.
int32_t EdgeRowHeads[kEdgeRowHeadCount] = {};
SpanCounters SpanStats;
StandaloneSurface StandaloneSurfaces[kStandaloneSurfaceCount] = {};
// The next standalone surface number; it starts at 1 and AdvanceStandaloneCounter stops it at
// kStandaloneLimit.
uint16_t StandaloneCounter = 1;
uint8_t CurrentSubId = 0;
EdgeWalkState EdgeWalk;
PolygonRecord SpanPolygon;
MeshWorkState MeshWork;
SpanStoreState SpanStores;

namespace {

// The cap on a projected magnitude, also returned when the division would not fit 32 bits.
constexpr int32_t kQuotientLimit = 0x7FFFFF00;
constexpr int32_t kColumnLimit = 0x7F0000;
// Screen columns are clamped to plus or minus kColumnLimit; this is the same bound in 24.8 sample
// units.
constexpr int64_t kSampleXLimit = int64_t{kColumnLimit} * 256;
// The largest integer part kept when Slope24 turns a slope into 24.8.
constexpr int32_t kSlopeLimit = 0x7FFFFF;
// A vertical side's slope (rows per column).
constexpr int64_t kVerticalSlope = 0x7FFFFFFF;

int32_t Saturate32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The fraction multiply: f = 0xFFFF (or 0x10000 and more) leaves v as it is.
uint64_t FractionOf(uint64_t v, uint32_t f) {
    if (f == 0xFFFF) return v;
    // Splits v into 16-bit halves so each product fits 64 bits, rounding only the low half.
    // Example: f = 0x8000 and v = 0x30001 give 0x8000 x 3 = 0x18000 plus (0x8000 + 0x8000) >> 16 =
    // 1, so 0x18001.
    return uint64_t{f} * (v >> 16) + ((uint64_t{f} * (v & 0xFFFF) + 0x8000) >> 16);
}

// Clamped to 0..30 so a 32-bit magnitude shifted left still fits 64 bits.
int32_t FocalShift() { return std::clamp<int32_t>(FlightProjection.focalShift, 0, 30); }

// ((|v| << s) + k) / depth as a magnitude, 0x7FFFFF00 when it does not fit.
uint32_t ProjectedMagnitude(int32_t v, int32_t depth) {
    const uint64_t magnitude = uint64_t(std::llabs(int64_t{v}));
    const uint64_t n = (magnitude << FocalShift()) + uint64_t(uint32_t(FlightProjection.rounding));
    const uint32_t divisor = uint32_t(depth);
    // When the top 32 bits of n already reach the divisor, the quotient needs more than 32 bits. A
    // depth of 0 passes this test for any n, so it returns the cap without dividing.
    if ((n >> 32) >= divisor) return kQuotientLimit;
    const uint64_t quotient = n / divisor;
    return quotient > uint64_t{kQuotientLimit} ? uint32_t{kQuotientLimit} : uint32_t(quotient);
}

int64_t Signed(int32_t v, uint64_t magnitude) { return v < 0 ? -int64_t(magnitude) : int64_t(magnitude); }

int32_t RowCentre() { return FlightViewport.halfHeight; }
int32_t ColumnCentre() { return FlightViewport.halfWidth; }

// A coordinate of a point on the near plane, projected as if at depth 1.
int64_t NearPlaneCoordinate(int32_t v, bool row) {
    uint64_t magnitude = uint64_t(std::llabs(int64_t{v}));
    // Rows are scaled by the aspect fraction before the shift, whereas ProjectRow applies it after
    // the divide.
    if (row && FlightProjection.aspect != 0) magnitude = FractionOf(magnitude, FlightProjection.aspect);
    const int32_t s = FocalShift();
    // The largest magnitude that can be shifted by s without passing 0x7FFFFFFF; anything bigger
    // is pinned below that bound by nearMargin.
    const uint64_t limit = uint64_t{0x7FFFFFFF} >> s;
    const uint64_t projected =
        magnitude > limit ? uint64_t(0x7FFFFFFF - std::max<int32_t>(FlightProjection.nearMargin, 0)) : magnitude << s;
    return Signed(v, projected);
}

// ------------------------------------------------------------------ records and samples

// A new record at `row` with room for `rows` samples (fewer when the sample
// store runs out); kNoEdge when nothing fits.
[[gnu::always_inline]] inline int32_t NewEdge(int32_t row, int32_t& rows) {
    SpanStoreState& s = SpanStores;
    // Zero or negative rows make no record and are not counted as a drop.
    if (rows <= 0) return kNoEdge;
    // A missing or full store, or a row outside the head table, drops the edge and only bumps the
    // counter.
    if (s.edges == nullptr || s.edgeCount >= s.edgeCapacity || s.sampleCount >= s.sampleCapacity ||
        row < 0 || row >= kEdgeRowHeadCount) {
        ++SpanStats.droppedEdges;
        return kNoEdge;
    }
    const int32_t left = s.sampleCapacity - s.sampleCount;
    // When samples run short, the record is kept but shortened, and the caller sees the new count
    // through the reference. Example: with 10 rows asked and 4 left, rows becomes 4 and cutRows
    // grows by 6.
    if (rows > left) {
        SpanStats.cutRows += rows - left;
        rows = left;
    }
    const int32_t index = s.edgeCount++;
    EdgeRecord& e = s.edges[index];
    e.sample = s.sampleCount;
    e.rows = rows;
    // The key and face come from EdgeWalk, so callers set it before walking; faceB starts at 0 and
    // a second mesh face fills it later.
    e.keyHigh = EdgeWalk.keyHigh;
    e.faceA = EdgeWalk.face;
    e.faceB = 0;
    e.keyLow = EdgeWalk.keyLow;
    e.link = kNoEdge;
    // Pushed at the front of the row's list, so later edges on a row come first.
    e.next = EdgeRowHeads[row];
    EdgeRowHeads[row] = index;
    s.sampleCount += rows;
    ++SpanStats.edges;
    SpanStats.samples += rows;
    return index;
}

int32_t ClampSampleX(int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, -kSampleXLimit, kSampleXLimit)); }

// The rows a walk covers, cut to 0..view height: downward `rows` rows from
// `startRow`, upward the `rows` rows above it. `first` is the walk row (0 at
// the start, counted in the walk's direction) of the first kept row.
struct WalkRows {
    int32_t top = 0;    // the kept rows' top row
    int32_t count = 0;  // kept rows
    int64_t first = 0;
};

[[gnu::always_inline]] inline WalkRows CutRows(int64_t startRow, int64_t rows, bool upward) {
    // Also limited to the head table, so no kept row can index past EdgeRowHeads.
    const int64_t h = std::min<int64_t>(SpanStores.viewHeight, kEdgeRowHeadCount);
    const int64_t from = upward ? startRow - rows : startRow;
    const int64_t to = upward ? startRow : startRow + rows;  // exclusive
    const int64_t keptFrom = std::max<int64_t>(from, 0);
    const int64_t keptTo = std::min<int64_t>(to, h);
    WalkRows w;
    if (rows <= 0 || keptFrom >= keptTo) return w;
    w.top = static_cast<int32_t>(keptFrom);
    w.count = static_cast<int32_t>(keptTo - keptFrom);
    // Upward, walk row 0 is startRow - 1, so first counts the rows between startRow and the bottom
    // kept row. Example: h = 8, startRow 12, 10 rows up covers rows 2..11 and keeps 2..7, giving
    // top 2, count 6 and first 4 (walk row 4 is row 7).
    w.first = upward ? to - keptTo : keptFrom - from;
    return w;
}

// One edge of a walk: `column` gives the sample x (24.8) of each kept walk
// row in walk order, starting at w.first; the shade of walk row i is
// shade + i x step. Samples are stored top to bottom.
template <typename Column>
int32_t WriteWalk(int64_t startRow, int64_t rows, bool upward, int32_t shade, int32_t shadeStep, Column column) {
    const WalkRows w = CutRows(startRow, rows, upward);
    int32_t stored = w.count;
    // stored may come back smaller than w.count when the sample store is short; only the first
    // stored samples from the top exist.
    const int32_t edge = NewEdge(w.top, stored);
    if (edge == kNoEdge) return kNoEdge;
    EdgeSample* const samples = SpanStores.samples + SpanStores.edges[edge].sample;
    // shade + i x step, wrapped to 32 bits, stepped along.
    uint32_t shadeAt = uint32_t(Wrap32(int64_t{shade} + int64_t{shadeStep} * w.first));
    const uint32_t shadeBy = uint32_t(shadeStep);
    // Downward walk rows already run top to bottom, so sample j is walk row first + j.
    if (!upward) {
        const int32_t count = std::min(w.count, stored);
        for (int32_t j = 0; j < count; ++j, shadeAt += shadeBy) {
            samples[j].x = ClampSampleX(column(w.first + j));
            samples[j].shade = int32_t(shadeAt);
        }
        return edge;
    }
    // Upward walk rows run bottom to top, so walk row first + j goes to sample count - 1 - j.
    // column is still called for every row in increasing order, because the steep walker's state
    // only moves forward.
    for (int32_t j = 0; j < w.count; ++j, shadeAt += shadeBy) {
        const int64_t x = column(w.first + j);
        const int32_t k = w.count - 1 - j;
        // The rows past a shortened record are the lowest ones; they are skipped, but the shade
        // still steps for them.
        if (k >= stored) continue;
        samples[k].x = ClampSampleX(x);
        samples[k].shade = int32_t(shadeAt);
    }
    return edge;
}

// ------------------------------------------------------------------ sides

struct Slope {
    // A ratio as an integer part plus a 16-bit fraction; Fixed packs it into 16.16.
    int64_t integer = 0;
    int64_t fraction = 0;  // 16 bits
    int64_t Fixed() const { return integer * 65536 + fraction; }
};

Slope Ratio(int64_t a, int64_t b) {
    Slope s;
    // A zero b gives kVerticalSlope with no fraction.
    if (b == 0) {
        s.integer = kVerticalSlope;
        return s;
    }
    s.integer = a / b;
    // Example: Ratio(7, 2) gives integer 3 and fraction (1 << 16) / 2 = 32768, so Fixed is
    // 0x38000.
    s.fraction = ((a % b) << 16) / b;
    return s;
}

// The slope in 24.8 for the walkers.
int32_t Slope24(const Slope& s) {
    // The integer part is capped at kSlopeLimit so that integer x 256 fits 32 bits, and the
    // fraction is dropped when the cap applies. Ratio(7, 2) gives 3 x 256 + 128 = 896.
    const int64_t integer = std::min<int64_t>(s.integer, kSlopeLimit);
    return static_cast<int32_t>(integer * 256 + (integer == s.integer ? (s.fraction >> 8) : 0));
}

// Columns moved over `rows` rows.
int64_t ColumnsOver(int64_t rows, const Slope& s, bool steep) {
    // A shallow slope is columns per row, so columns are rows times the slope. A steep slope is
    // rows per column, so rows are divided by it: only the integer part divides above 0xFFFF,
    // otherwise Fixed (at least 1) does. Example: 10 rows at steep 3.5 give 655360 / 229376 = 2
    // columns.
    if (!steep) return (rows * s.Fixed()) >> 16;
    if (s.integer > 0xFFFF) return rows / s.integer;
    return (rows * 65536) / std::max<int64_t>(s.Fixed(), 1);
}

// The shade step a row for a side of `rows` rows between two light words
// (from the upper end toward the lower end).
int32_t ShadeStep(int32_t upper, int32_t lower, int64_t rows) {
    // Half the light difference is split over the rows and then doubled, so the step is always
    // even; from 256 up, bit 1 is cleared as well, making it a multiple of 4. There is no step
    // when rows is 0 or reaches d. Example: upper 0, lower 1000, 10 rows give d 500, step 50,
    // doubled to 100.
    const int64_t d = std::llabs(int64_t{lower} - upper) / 2;
    if (rows <= 0 || rows >= d) return 0;
    int64_t step = d / rows;
    if (step >= 256) step &= ~int64_t{1};
    step *= 2;
    return static_cast<int32_t>(lower < upper ? -step : step);
}

}  // namespace

// ------------------------------------------------------------------ camera space and projection

namespace {
int32_t CameraDot(int32_t dx, int32_t dy, int32_t dz, int32_t mx, int32_t my, int32_t mz) {
    // Each product is shifted down 15 bits and wrapped to 32 bits before the wrapped sum, so
    // matrix entries act as values scaled by 2^15.
    const int64_t a = (int64_t{dx} * mx) >> 15;
    const int64_t b = (int64_t{dy} * my) >> 15;
    const int64_t c = (int64_t{dz} * mz) >> 15;
    return Wrap32(Wrap32(a) + int64_t{Wrap32(b)} + Wrap32(c));
}
}  // namespace

int32_t CameraSpaceX(int32_t dx, int32_t dy, int32_t dz) {
    // X takes matrix entries 0, 6 and 3 for dx, dy and dz; Y and Z take the next entries in the
    // same pattern.
    return CameraDot(dx, dy, dz, CameraMatrix[0], CameraMatrix[6], CameraMatrix[3]);
}
int32_t CameraSpaceY(int32_t dx, int32_t dy, int32_t dz) {
    return CameraDot(dx, dy, dz, CameraMatrix[1], CameraMatrix[7], CameraMatrix[4]);
}
int32_t CameraSpaceZ(int32_t dx, int32_t dy, int32_t dz) {
    return CameraDot(dx, dy, dz, CameraMatrix[2], CameraMatrix[8], CameraMatrix[5]);
}

namespace {
// The projections, inlined into the mesh code's vertex loop.
[[gnu::always_inline]] inline int32_t ProjectColumn(int32_t x, int32_t depth) {
    // The magnitude is projected unsigned, given back the sign of x and moved to the column
    // centre; saturation keeps a huge result inside int32.
    return Saturate32(Signed(x, ProjectedMagnitude(x, depth)) + ColumnCentre());
}

[[gnu::always_inline]] inline int32_t ProjectRow(int32_t y, int32_t depth) {
    uint64_t magnitude = ProjectedMagnitude(y, depth);
    // The aspect fraction scales only rows, after the divide, and the vertical offset shifts every
    // projected row.
    if (FlightProjection.aspect != 0) magnitude = FractionOf(magnitude, FlightProjection.aspect);
    return Saturate32(Signed(y, magnitude) + RowCentre() + int64_t{VerticalViewOffset});
}
}  // namespace

int32_t ProjectX(int32_t x, int32_t depth) { return ProjectColumn(x, depth); }

int32_t ProjectY(int32_t y, int32_t depth) { return ProjectRow(y, depth); }

void ClipToNearPlane(int32_t point[3], int32_t x, int32_t y, int32_t z) {
    const int64_t d0 = point[2];
    const int64_t span = int64_t{z} - d0;
    const uint64_t back = uint64_t(-d0);
    // Only a point behind the camera is moved; any other point is left untouched.
    if (d0 >= 0) return;
    auto move = [&](int32_t from, int32_t to) {
        const int64_t difference = int64_t{to} - from;
        // If the other end is no deeper, the coordinates stay as they are, but the depth is still
        // set to 1.
        if (span <= 0) return from;
        // Each coordinate moves the fraction -d0 / span of the way to the other end, computed on
        // magnitudes with the sign put back. Example: d0 = -10, z = 30, x from 0 to 100 give span
        // 40 and step 10 x 100 / 40 = 25.
        const uint64_t step = back * uint64_t(std::llabs(difference)) / uint64_t(span);
        return Saturate32(from + (difference < 0 ? -int64_t(step) : int64_t(step)));
    };
    point[0] = move(point[0], x);
    point[1] = move(point[1], y);
    // Depth 1 puts the point on the plane the projections divide by.
    point[2] = 1;
}

void SetVerticalViewOffset(int32_t offset) { VerticalViewOffset = offset; }

void AdvanceStandaloneCounter() {
    // The counter stops at kStandaloneLimit rather than wrapping.
    if (StandaloneCounter < kStandaloneLimit) ++StandaloneCounter;
}

void FillStandaloneSurface(uint16_t n, uint8_t colour) {
    // Numbers past the surface table are ignored.
    if (n >= kStandaloneSurfaceCount) return;
    StandaloneSurface& s = StandaloneSurfaces[n];
    s.colour = colour;
    s.owner = Wrap8(ObjectCounter);
    s.ownerId = CurrentObjectId;
    // The object's world offset is stored divided by 32 and narrowed to 16 bits.
    s.x = AsInt16(ObjectWorldOffset[0] >> 5);
    s.y = AsInt16(ObjectWorldOffset[1] >> 5);
    s.depth = AsInt16(ObjectWorldOffset[2] >> 5);
}

// ------------------------------------------------------------------ walkers

namespace {
[[gnu::always_inline]] inline int32_t SteepWalk(int32_t startRow, int32_t rows, int32_t startX, int32_t slope,
                                                int32_t columnStep, bool upward, int32_t shade, int32_t shadeStep) {
    // Runs of rows a column: half a step first, then (carried fraction +
    // slope) >> 8 rows each. Run m ends before walk row (slope / 2 + m x
    // slope) >> 8.
    const int64_t step = std::max<int32_t>(slope, 256);
    const int64_t dir = columnStep < 0 ? -1 : 1;
    const int64_t half = step / 2;
    int64_t run = -1;
    int64_t acc = 0;
    // The lambda keeps run and acc between calls and only moves forward, which holds because
    // WriteWalk asks for walk rows in increasing order.
    auto column = [&](int64_t i) {
        if (run < 0) {
            // The run of the first walk row asked for.
            run = std::max<int64_t>(0, (256 * (i + 1) - half + step - 1) / step);
            acc = half + run * step;
        }
        // Example: slope 768 (3 rows a column) and half 384 make run 0 end before row 1, run 1
        // before row 4 and run 2 before row 7, so walk rows 1..3 sit one column over from row 0.
        while ((acc >> 8) <= i) {
            ++run;
            acc += step;
        }
        // Whole columns only: a steep side's sample x has no fractional part.
        return (startX + dir * run) * 256;
    };
    return WriteWalk(startRow, rows, upward, shade, shadeStep, column);
}

[[gnu::always_inline]] inline int32_t ShallowWalk(int32_t startRow, int32_t rows, int32_t startX, int32_t slope,
                                                  int32_t columnStep, bool upward, int32_t shade, int32_t shadeStep) {
    const int64_t dir = columnStep < 0 ? -1 : 1;
    // Starts half a slope along from startX. Example: startX 10, slope 896 (3.5 columns a row) and
    // dir 1 give x0 = 2560 + 448 = 3008, and the next row 3904.
    const int64_t x0 = int64_t{startX} * 256 + dir * (slope / 2);
    // The shade is offset by half a step in the same way.
    const int32_t firstShade = Wrap32(int64_t{shade} + shadeStep / 2);
    return WriteWalk(startRow, rows, upward, firstShade, shadeStep,
                     [&](int64_t i) { return x0 + dir * int64_t{slope} * i; });
}
}  // namespace

// The exported form of SteepWalk; callers set EdgeWalk first, since the record takes its key from
// there.
int32_t WalkSteepEdge(int32_t startRow, int32_t rows, int32_t startX, int32_t slope, int32_t columnStep, bool upward,
                      int32_t shade, int32_t shadeStep) {
    return SteepWalk(startRow, rows, startX, slope, columnStep, upward, shade, shadeStep);
}

// The exported form of ShallowWalk, with the same EdgeWalk requirement.
int32_t WalkShallowEdge(int32_t startRow, int32_t rows, int32_t startX, int32_t slope, int32_t columnStep, bool upward,
                        int32_t shade, int32_t shadeStep) {
    return ShallowWalk(startRow, rows, startX, slope, columnStep, upward, shade, shadeStep);
}

int32_t AddEdge(int32_t row, int32_t rows) {
    // rows is cut at the view bottom first; a negative row or nothing left makes no record.
    rows = std::min(rows, SpanStores.viewHeight - row);
    if (row < 0 || rows <= 0) return kNoEdge;
    const int32_t edge = NewEdge(row, rows);
    // Only the rows actually stored are zeroed, since NewEdge may have shortened rows.
    if (edge != kNoEdge) std::fill_n(SpanStores.samples + SpanStores.edges[edge].sample, rows, EdgeSample{0, 0});
    return edge;
}

int32_t AddConstantEdge(int32_t row, int32_t count, int32_t x, int32_t shade) {
    if (count <= 0) return kNoEdge;
    // A vertical run of count rows at one column with one shade; x is clamped before it becomes
    // 24.8.
    const int64_t sampleX = int64_t{std::clamp(x, -kColumnLimit, kColumnLimit)} * 256;
    return WriteWalk(row, count, false, shade, 0, [&](int64_t) { return sampleX; });
}

int32_t AddVerticalEdge(int32_t x, int32_t firstRow, int32_t rowCount) {
    if (StandaloneCounter >= kStandaloneSurfaceCount) return kNoEdge;
    // Standalone surfaces are keyed as their number plus 128, with face 0, the same key
    // SubmitPolygon uses; nothing is made once the counter reaches the table size.
    EdgeWalk.keyHigh = StandaloneCounter + 128;
    EdgeWalk.keyLow = CurrentSubId;
    EdgeWalk.face = 0;
    return AddConstantEdge(firstRow, rowCount, x, 0);
}

int32_t AddSideEdge(ScreenPoint p, ScreenPoint q, int32_t lightP, int32_t lightQ, bool shaded) {
    const int64_t h = SpanStores.viewHeight;
    int64_t y0 = p.y, y1 = q.y;
    int64_t x0 = p.x;
    int64_t dy = y1 - y0;
    int64_t dx = int64_t{q.x} - p.x;
    // A horizontal side covers no rows.
    if (dy == 0) return kNoEdge;
    // Nothing of the side lies on the view rows.
    if (std::max(y0, y1) <= 0 || std::min(y0, y1) >= h) return kNoEdge;
    const int64_t ady = std::llabs(dy), adx = std::llabs(dx);
    bool steep;
    Slope slope;
    // A side is steep when its column extent is under half its row extent, with its slope in rows
    // per column, and shallow when over half, in columns per row; exactly half takes a steep slope
    // of 2. Example: p (0, 0) and q (3, 10) give 3 < 5, so steep with Ratio(10, 3), 24.8 value
    // 853.
    if (adx < ady / 2) {
        steep = true;
        slope = Ratio(ady, adx);
    } else if (adx > ady / 2) {
        steep = false;
        slope = Ratio(adx, ady);
    } else {
        steep = true;
        slope.integer = 2;
    }
    // dir is the column direction from p toward q; it flips when the walk starts at q.
    int64_t dir = dx < 0 ? -1 : 1;
    // Shade as a function of the row: the upper end's light word, stepping
    // toward the lower end's.
    const bool pUpper = y0 < y1;
    const int32_t upperLight = shaded ? (pUpper ? lightP : lightQ) : 0;
    const int32_t lowerLight = shaded ? (pUpper ? lightQ : lightP) : 0;
    const int32_t step = shaded ? ShadeStep(upperLight, lowerLight, ady) : 0;
    const int64_t upperRow = std::min(y0, y1);
    // The shade depends only on the row, so the same formula serves a walk in either direction.
    auto shadeAt = [&](int64_t row) { return Wrap32(int64_t{upperLight} + int64_t{step} * (row - upperRow)); };

    const bool startIn = y0 >= 0 && y0 < h;
    const bool endIn = y1 >= 0 && y1 < h;
    int64_t startRow, rows;
    bool upward;
    // Both ends are in view: the walk goes down from the upper end and excludes the lower end's
    // row. Example: y from 2 to 9 walks rows 2..8.
    if (startIn && endIn) {
        if (y0 > y1) {
            std::swap(y0, y1);
            x0 = q.x;
            dir = -dir;
        }
        startRow = y0;
        rows = y1 - y0;
        upward = false;
    } else if (startIn) {
        upward = y1 < y0;
        startRow = y0;
        rows = upward ? y0 : std::min(y1, h) - y0;
    } else if (endIn) {
        x0 = q.x;
        dir = -dir;
        startRow = y1;
        upward = y0 < 0;
        rows = upward ? y1 : h - y1;
    } else {
        // Across the whole view: move the start onto row 0 (from above) or
        // row h (from below).
        upward = y0 >= h;
        // Neither end is in view, yet the side crosses the view, so one end lies above and the
        // other below; x at the entry row comes from the rows skipped. Example: y0 = -5, shallow
        // slope 2, x0 10 and dir 1 give x0 = 20 at row 0.
        const int64_t skipped = upward ? y0 - h : -y0;
        x0 += dir * ColumnsOver(skipped, slope, steep);
        startRow = upward ? h : 0;
        rows = h;
    }
    // Clamped so that x0 x 256 fits 32 bits.
    x0 = std::clamp<int64_t>(x0, -kColumnLimit, kColumnLimit);
    const int32_t slope24 = Slope24(slope);
    const int32_t walkStep = upward ? -step : step;
    // An upward walk's first row is startRow - 1 and its shade changes by -step per row, so both
    // the start shade and the step follow the walk direction.
    const int32_t firstShade = shadeAt(upward ? startRow - 1 : startRow);
    if (steep)
        return SteepWalk(int32_t(startRow), int32_t(rows), int32_t(x0), slope24, int32_t(dir), upward, firstShade,
                         walkStep);
    return ShallowWalk(int32_t(startRow), int32_t(rows), int32_t(x0), slope24, int32_t(dir), upward, firstShade,
                       walkStep);
}

// ------------------------------------------------------------------ single polygons

void TrackExtremeColumn(int32_t column, int32_t i) {
    PolygonRecord& p = SpanPolygon;
    // Point 0 resets the extremes to itself.
    if (i == 0) {
        p.left = p.right = 0;
        p.sameColumn = 1;
        return;
    }
    // sameColumn counts the points added at the current leftmost column. It reaches the point
    // count only when every point shares one column, which SubmitPolygon checks.
    if (column == p.point[p.left].x) {
        ++p.sameColumn;
    } else if (column < p.point[p.left].x) {
        // left and right hold indices into point, not columns; on a tie the earlier point is kept.
        p.left = i;
    } else if (column > p.point[p.right].x) {
        p.right = i;
    }
}

// The same tracking for rows: top, bottom and sameRow.
void TrackExtremeRow(int32_t row, int32_t i) {
    PolygonRecord& p = SpanPolygon;
    if (i == 0) {
        p.top = p.bottom = 0;
        p.sameRow = 1;
        return;
    }
    if (row == p.point[p.top].y) {
        ++p.sameRow;
    } else if (row < p.point[p.top].y) {
        p.top = i;
    } else if (row > p.point[p.bottom].y) {
        p.bottom = i;
    }
}

namespace {

void AddPolygonPoint(int32_t x, int32_t y) {
    PolygonRecord& p = SpanPolygon;
    // Points past kPolygonMaxPoints are dropped silently, so count never exceeds it.
    if (p.count >= kPolygonMaxPoints) return;
    const int32_t i = p.count++;
    p.point[i] = {x, y};
    TrackExtremeColumn(x, i);
    TrackExtremeRow(y, i);
}

// The point where the side from `behind` (depth below 0) to `front` (depth 0
// or more) meets the near plane, projected as if at depth 1.
void AddClipPoint(const int32_t behind[3], const int32_t front[3]) {
    uint64_t t = uint64_t(-int64_t{behind[2]});
    uint64_t d = uint64_t(int64_t{front[2]} - behind[2]);
    // Both depths are halved together until t fits 16 bits, which keeps t / d roughly the same
    // while letting t << 16 fit.
    while (t > 0xFFFF) {
        t >>= 1;
        d >>= 1;
    }
    // f is t / d in 16.16, capped at the whole way; a zero d takes the whole way. Example: behind
    // depth -10 and front 30 give t 10, d 40 and f 0x4000, a quarter of the way from behind to
    // front.
    const uint32_t f = d == 0 ? 0x10000u : uint32_t(std::min<uint64_t>((t << 16) / d, 0x10000));
    auto along = [&](int32_t from, int32_t to) {
        const int64_t difference = int64_t{to} - from;
        const uint64_t part = FractionOf(uint64_t(std::llabs(difference)), f);
        return Saturate32(from + (difference < 0 ? -int64_t(part) : int64_t(part)));
    };
    const int32_t x = along(behind[0], front[0]);
    const int32_t y = along(behind[1], front[1]);
    // The meeting point lies on the near plane, so it is scaled by the focal shift with no divide,
    // not through ProjectX and ProjectY.
    AddPolygonPoint(Saturate32(NearPlaneCoordinate(x, false) + ColumnCentre()),
                    Saturate32(NearPlaneCoordinate(y, true) + RowCentre() + int64_t{VerticalViewOffset}));
}

}  // namespace

// A corner at depth 0 or more is projected. A corner behind is replaced by its meeting points with
// the sides to each neighbour in front, the previous one first, keeping ring order. A corner with
// both neighbours behind adds nothing. Returns the point count.
int32_t ProjectPolygon(const int32_t (*vertices)[3], int32_t count) {
    // Starts a new polygon in SpanPolygon.
    SpanPolygon.count = 0;
    count = std::clamp(count, 0, kPolygonMaxCorners);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t* v = vertices[i];
        if (v[2] >= 0) {
            AddPolygonPoint(ProjectX(v[0], v[2]), ProjectY(v[1], v[2]));
            continue;
        }
        const int32_t* before = vertices[(i + count - 1) % count];
        const int32_t* after = vertices[(i + 1) % count];
        if (before[2] >= 0) AddClipPoint(v, before);
        if (after[2] >= 0) AddClipPoint(v, after);
    }
    return SpanPolygon.count;
}

// Reads the points, extremes and colour already in SpanPolygon.
void SubmitPolygon() {
    const PolygonRecord& p = SpanPolygon;
    const int32_t n = std::clamp(p.count, 0, kPolygonMaxPoints);
    if (n == 0) return;
    const int32_t h = SpanStores.viewHeight;
    const int32_t w = SpanStores.viewWidth;
    const ScreenPoint& top = p.point[p.top];
    const ScreenPoint& bottom = p.point[p.bottom];
    const ScreenPoint& left = p.point[p.left];
    const ScreenPoint& right = p.point[p.right];
    // Culled when the extremes show the polygon wholly above, below, left of or right of the view.
    if (bottom.y < 0 || right.x < 0 || top.y >= h || left.x >= w) return;
    // Counters from kStandaloneLimit up to 112 make nothing, and neither does one past the surface
    // table.
    if (StandaloneCounter >= kStandaloneLimit && StandaloneCounter < 112) return;
    if (StandaloneCounter >= kStandaloneSurfaceCount) return;
    const uint16_t number = StandaloneCounter;
    StandaloneSurface& s = StandaloneSurfaces[number];
    s.colour = p.colour;
    s.owner = Wrap8(ObjectCounter);
    s.ownerId = CurrentObjectId;
    s.x = 0;
    s.y = 0;
    // The surface has no position and takes the kBehindEveryObjectPolygon depth.
    s.depth = kBehindEveryObjectPolygon;
    AdvanceStandaloneCounter();
    EdgeWalk.keyHigh = number + 128;
    EdgeWalk.keyLow = CurrentSubId;
    EdgeWalk.face = 0;
    // All points are in one column: edges at that column and the next cover top to bottom, so the
    // span between them is one column wide.
    if (p.sameColumn == n) {
        const int32_t first = std::max(top.y, 0);
        const int32_t rows = std::min(bottom.y, h) - first;
        const int32_t column = std::clamp(left.x, -kColumnLimit, kColumnLimit - 1);
        AddConstantEdge(first, rows, column, 0);
        AddConstantEdge(first, rows, column + 1, 0);
        return;
    }
    // All points are on one row: one row, with edges at the left and right extremes.
    if (p.sameRow == n) {
        AddConstantEdge(top.y, 1, left.x, 0);
        AddConstantEdge(top.y, 1, right.x, 0);
        return;
    }
    // Otherwise each side is walked unshaded, starting at the top point and going round the ring;
    // the last side closes back to it.
    for (int32_t k = 0; k < n; ++k) {
        const ScreenPoint& a = p.point[(p.top + k) % n];
        const ScreenPoint& b = p.point[(p.top + k + 1) % n];
        AddSideEdge(a, b, 0, 0, false);
    }
}

// ------------------------------------------------------------------ vertex transforms

namespace {

// Object ids from 0x5000 up use a shift two bits smaller, making their camera coordinates four
// times larger.
bool LargeScale() { return CurrentObjectId >= 0x5000; }

}  // namespace

// Each vertex is three little-endian int16 values, 6 bytes apart. Each is rotated by
// ObjectToCamera, shifted down and moved by ObjectViewPos into MeshWork.vertex. Returns how many
// vertices land at depth 0 or more.
int32_t TransformMeshVertices(const uint8_t* xyz, int32_t count, bool backReferences) {
    if (xyz == nullptr) return 0;
    count = std::clamp(count, 0, kMeshMaxVertices);
    const int shift = LargeScale() ? 14 : 16;
    int32_t inFront = 0;
    if (!backReferences) {
        int32_t m[3][3];
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 3; ++a) m[c][a] = ObjectToCamera[c][a];
        const int32_t origin[3] = {ObjectViewPos[0], ObjectViewPos[1], ObjectViewPos[2]};
        for (int32_t i = 0; i < count; ++i) {
            const int64_t x = LeI16(xyz + i * 6), y = LeI16(xyz + i * 6 + 2), z = LeI16(xyz + i * 6 + 4);
            int32_t* out = MeshWork.vertex[i];
            for (int a = 0; a < 3; ++a) {
                // Each product and the sum are wrapped to 32 bits before the shift, the same as on
                // the back-reference path.
                const int32_t sum = Wrap32(int64_t{Wrap32(x * m[0][a])} + Wrap32(y * m[1][a]) + Wrap32(z * m[2][a]));
                out[a] = Wrap32(int64_t{sum >> shift} + origin[a]);
            }
            if (out[2] >= 0) ++inFront;
        }
        return inFront;
    }
    // The three products of each coordinate of the last 16 vertices.
    int64_t ring[16][3][3] = {};
    for (int32_t i = 0; i < count; ++i) {
        int64_t (&products)[3][3] = ring[i % 16];
        for (int c = 0; c < 3; ++c) {
            const int16_t word = LeI16(xyz + i * 6 + c * 2);
            // A coordinate word with high byte 0x7F refers back: its low byte shifted right once
            // gives j, and the coordinate's three products are copied from j vertices earlier.
            // Example: word 0x7F06 gives j = 3.
            const int32_t j = (uint16_t(word) & 0xFF) >> 1;
            if (backReferences && (uint16_t(word) >> 8) == 0x7F) {
                // Only 1..15 back, and no earlier than vertex 0, can still be in the 16-entry
                // ring; any other j gives zero products.
                if (j >= 1 && j <= 15 && j <= i) {
                    for (int a = 0; a < 3; ++a) products[c][a] = ring[(i - j) % 16][c][a];
                } else {
                    for (int a = 0; a < 3; ++a) products[c][a] = 0;
                }
                continue;
            }
            for (int a = 0; a < 3; ++a) products[c][a] = Wrap32(int64_t{word} * ObjectToCamera[c][a]);
        }
        for (int a = 0; a < 3; ++a) {
            const int32_t sum = Wrap32(products[0][a] + products[1][a] + products[2][a]);
            MeshWork.vertex[i][a] = Wrap32(int64_t{sum >> shift} + ObjectViewPos[a]);
        }
        if (MeshWork.vertex[i][2] >= 0) ++inFront;
    }
    return inFront;
}

// Rotates a box given by two opposite corners, corners[0..2] and corners[3..5], adding per camera
// axis the smaller and the larger product of each coordinate. out[0..2] gets the low corner and
// out[3..5] the high one. Returns how many of the two depths are 0 or more.
int32_t TransformBoundingBox(const int16_t corners[6], int32_t out[6]) {
    const int shift = LargeScale() ? 14 : 16;
    int32_t inFront = 0;
    for (int a = 0; a < 3; ++a) {
        int64_t low = 0, high = 0;
        for (int c = 0; c < 3; ++c) {
            const int64_t p0 = Wrap32(int64_t{corners[c]} * ObjectToCamera[c][a]);
            const int64_t p1 = Wrap32(int64_t{corners[c + 3]} * ObjectToCamera[c][a]);
            low += std::min(p0, p1);
            high += std::max(p0, p1);
        }
        out[a] = Wrap32(int64_t{Wrap32(low) >> shift} + ObjectViewPos[a]);
        out[a + 3] = Wrap32(int64_t{Wrap32(high) >> shift} + ObjectViewPos[a]);
    }
    if (out[2] >= 0) ++inFront;
    if (out[5] >= 0) ++inFront;
    return inFront;
}

void TransformOrderingBox(const int16_t corners[6], const int32_t axes[3][3], const int32_t position[3],
                          int16_t out[6]) {
    const bool large = LargeScale();
    const int64_t half = large ? 0x40000 : 0x100000;
    const int shift = large ? 19 : 21;
    for (int a = 0; a < 3; ++a) {
        int64_t low = 0, high = 0;
        for (int c = 0; c < 3; ++c) {
            const int64_t p0 = Wrap32(int64_t{corners[c]} * axes[c][a]);
            const int64_t p1 = Wrap32(int64_t{corners[c + 3]} * axes[c][a]);
            low += std::min(p0, p1);
            high += std::max(p0, p1);
        }
        // half is half a unit of the shift, so the low edge rounds to nearest and the high edge is
        // lowered by half a unit before shifting.
        out[a] = AsInt16(position[a] + ((int64_t{Wrap32(low)} + half) >> shift));
        out[a + 3] = AsInt16(position[a] + ((int64_t{Wrap32(high)} - half) >> shift));
    }
}

// Each corner is u and v as little-endian int16 values, 4 bytes apart, using only the first two
// rows of ObjectToCamera. Any scaleCode other than 0, 8 or 16 writes nothing and returns 0.
int32_t TransformPlanarPolygon(const uint8_t* uv, int32_t count, int32_t scaleCode, int32_t (*out)[3]) {
    if (uv == nullptr || out == nullptr) return 0;
    if (scaleCode != 0 && scaleCode != 8 && scaleCode != 16) return 0;
    count = std::clamp(count, 0, kPolygonMaxCorners);
    int32_t inFront = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t u = LeI16(uv + i * 4);
        const int64_t v = LeI16(uv + i * 4 + 2);
        for (int a = 0; a < 3; ++a) {
            const int64_t sum = Wrap32(Wrap32(u * ObjectToCamera[0][a]) + int64_t{Wrap32(v * ObjectToCamera[1][a])});
            int64_t value;
            if (scaleCode == 0) {
                // Code 0 divides by 32768 with rounding, code 8 divides by 128, and code 16
                // doubles.
                value = (sum + 0x4000) >> 15;
            } else if (scaleCode == 8) {
                value = sum >> 7;
            } else {
                value = sum * 2;
            }
            out[i][a] = Wrap32(value + ObjectViewPos[a]);
        }
        if (out[i][2] >= 0) ++inFront;
    }
    return inFront;
}

// ------------------------------------------------------------------ meshes

namespace {

// Remembered across faces and meshes: the last hidden or off-screen edge index
// of a face that no face has built, for a closing edge.
int32_t freeEdgeIndex = -1;

bool Behind(int32_t v) { return MeshWork.vertex[v][2] < 0; }

void ProjectVertex(int32_t v) {
    // Each vertex is projected at most once per mesh; a vertex behind the camera never gets a
    // point.
    if (MeshWork.projected[v] || Behind(v)) return;
    MeshWork.point[v] = {ProjectColumn(MeshWork.vertex[v][0], MeshWork.vertex[v][2]),
                         ProjectRow(MeshWork.vertex[v][1], MeshWork.vertex[v][2])};
    MeshWork.projected[v] = true;
}

// `v` (behind) moved toward `toward` (in front) onto the near plane and
// projected.
ScreenPoint ClipEnd(int32_t v, int32_t toward) {
    int32_t p[3] = {MeshWork.vertex[v][0], MeshWork.vertex[v][1], MeshWork.vertex[v][2]};
    const int32_t* far = MeshWork.vertex[toward];
    // A copy is clipped, so the vertex itself stays behind for the other edges that use it.
    ClipToNearPlane(p, far[0], far[1], far[2]);
    return {ProjectX(p[0], p[2]), ProjectY(p[1], p[2])};
}

// Records the edge's ends in a-to-b order and sorts it. Hidden: both ends behind. OffScreen: no
// view row covered, or horizontal. Then by columns: Left if wholly at or left of column 0,
// Crossing if it reaches into the view width, Right otherwise. The tests run in this order, so an
// edge off the rows is OffScreen even if it also lies left.
void ClassifyEdge(int32_t e, int32_t a, int32_t b) {
    MeshWorkState& m = MeshWork;
    m.endVertex[e][0] = uint8_t(a);
    m.endVertex[e][1] = uint8_t(b);
    if (Behind(a) && Behind(b)) {
        m.edgeClass[e] = EdgeClass::Hidden;
        return;
    }
    ProjectVertex(a);
    ProjectVertex(b);
    m.end[e][0] = Behind(a) ? ClipEnd(a, b) : m.point[a];
    m.end[e][1] = Behind(b) ? ClipEnd(b, a) : m.point[b];
    const ScreenPoint& p = m.end[e][0];
    const ScreenPoint& q = m.end[e][1];
    const int32_t h = SpanStores.viewHeight;
    if (std::max(p.y, q.y) <= 0 || std::min(p.y, q.y) >= h || p.y == q.y) {
        m.edgeClass[e] = EdgeClass::OffScreen;
    } else if (std::max(p.x, q.x) <= 0) {
        m.edgeClass[e] = EdgeClass::Left;
    } else if (std::min(p.x, q.x) < SpanStores.viewWidth) {
        m.edgeClass[e] = EdgeClass::Crossing;
    } else {
        m.edgeClass[e] = EdgeClass::Right;
    }
}

bool ValidCorner(int32_t v, int32_t e) { return v < kMeshMaxVertices && e < kMeshMaxEdges; }

// The end of edge e that lies at vertex v.
ScreenPoint EndAt(int32_t e, int32_t v) { return MeshWork.end[e][MeshWork.endVertex[e][0] == v ? 0 : 1]; }

// Mesh edges are keyed by the object counter and an edge index, together with the face's draw
// index.
void SetFaceKey(int32_t edgeIndex) {
    EdgeWalk.keyHigh = ObjectCounter;
    EdgeWalk.keyLow = edgeIndex;
    EdgeWalk.face = MeshWork.drawIndex;
}

int32_t LightOf(int32_t v) { return MeshWork.light[v]; }

// The key low byte for a closing edge.
int32_t ClosingEdgeIndex() {
    // An unbuilt hidden or off-screen index remembered from a face is taken first.
    if (freeEdgeIndex >= 0) return freeEdgeIndex;
    const int32_t count = std::clamp(MeshWork.edgeCount, 1, kMeshMaxEdges);
    // Otherwise the first edge that is unbuilt and neither Left nor Crossing is taken, failing
    // that the last edge; the count is at least 1.
    for (int32_t e = 0; e < count; ++e) {
        const EdgeClass c = MeshWork.edgeClass[e];
        if (!MeshWork.built[e] && c != EdgeClass::Left && c != EdgeClass::Crossing) return e;
    }
    return count - 1;
}

// The edges that close the runs of corners behind the camera.
void CloseFace(const uint8_t* corners, int32_t n) {
    int32_t behindCount = 0;
    for (int32_t i = 0; i < n; ++i) behindCount += Behind(corners[2 * i]) ? 1 : 0;
    // Nothing to close when no corner, or every corner, is behind.
    if (behindCount == 0 || behindCount == n) return;
    for (int32_t i = 0; i < n; ++i) {
        // A run of corners behind starts at i (its predecessor is in front).
        const int32_t before = (i + n - 1) % n;
        if (!Behind(corners[2 * i]) || Behind(corners[2 * before])) continue;
        int32_t last = i;
        while (Behind(corners[2 * ((last + 1) % n)])) last = (last + 1) % n;
        const int32_t after = (last + 1) % n;
        // The side entering the run (before -> i) and the side leaving it
        // (last -> after), each at its end behind the camera.
        const ScreenPoint from = EndAt(corners[2 * before + 1], corners[2 * i]);
        const ScreenPoint to = EndAt(corners[2 * last + 1], corners[2 * last]);
        const int32_t h = SpanStores.viewHeight;
        // A closing side that is horizontal or off the view rows is not built.
        if (from.y == to.y || std::max(from.y, to.y) <= 0 || std::min(from.y, to.y) >= h) continue;
        const int32_t index = ClosingEdgeIndex();
        SetFaceKey(index);
        // Shaded from the lights of the in-front corners on either side of the run.
        const int32_t record = AddSideEdge(from, to, LightOf(corners[2 * before]), LightOf(corners[2 * after]),
                                           MeshWork.faceShaded);
        // The borrowed index is marked built with this record, and the remembered free index is
        // spent.
        MeshWork.built[index] = true;
        MeshWork.record[index] = record;
        freeEdgeIndex = -1;
    }
}

}  // namespace

// The remembered free index otherwise carries over from one mesh to the next.
void ResetMeshEdgeMemory() { freeEdgeIndex = -1; }

// Resets the per-mesh caches before any face, so no vertex is projected and every edge is
// unclassified and unbuilt with no record. The static_assert ties the zero and ones fills to
// EdgeClass::None and kNoEdge.
void BeginMeshEdges(int32_t edgeCount) {
    MeshWorkState& m = MeshWork;
    static_assert(kNoEdge == -1 && EdgeClass::None == EdgeClass{0});
    FillFromBlock(m.projected, kZeroBlock);
    FillFromBlock(m.light, kOnesBlock);
    FillFromBlock(m.edgeClass, kZeroBlock);
    FillFromBlock(m.built, kZeroBlock);
    FillFromBlock(m.record, kOnesBlock);
    m.edgeCount = std::clamp(edgeCount, 0, kMeshMaxEdges);
}

int32_t PrepareFaceEdges(const uint8_t* corners, int32_t vertexCount) {
    if (corners == nullptr || vertexCount <= 0) return 0;
    bool allRightOrOff = true, allLeft = true, anyCrossingRightHidden = false, anyBehind = false;
    for (int32_t i = 0; i < vertexCount; ++i) {
        const int32_t a = corners[2 * i];
        const int32_t e = corners[2 * i + 1];
        const int32_t b = corners[2 * i + 2];
        // Any vertex or edge index past the tables stops the scan with 0.
        if (!ValidCorner(a, e) || b >= kMeshMaxVertices) return 0;
        if (MeshWork.edgeClass[e] == EdgeClass::None) ClassifyEdge(e, a, b);
        ProjectVertex(a);
        anyBehind = anyBehind || Behind(a);
        const EdgeClass c = MeshWork.edgeClass[e];
        allRightOrOff = allRightOrOff && (c == EdgeClass::Right || c == EdgeClass::OffScreen);
        allLeft = allLeft && c == EdgeClass::Left;
        anyCrossingRightHidden =
            anyCrossingRightHidden || c == EdgeClass::Crossing || c == EdgeClass::Right || c == EdgeClass::Hidden;
    }
    if (!allRightOrOff && !allLeft && anyCrossingRightHidden) return 4;
    if (MeshWork.crossing && anyBehind) return 4;
    return 0;
}

// Builds each edge of a face once. Hidden and off-screen edges are skipped but remembered as a
// free index. An edge built by an earlier face only gets faceB. Others are walked from this face's
// corner a to b, and CloseFace then adds sides along the near plane.
void SubmitMeshFace(const uint8_t* corners, int32_t edgeCount) {
    if (corners == nullptr || edgeCount <= 0) return;
    for (int32_t i = 0; i < edgeCount; ++i) {
        const int32_t a = corners[2 * i];
        const int32_t e = corners[2 * i + 1];
        const int32_t b = corners[2 * i + 2];
        // A bad index stops the face without closing it.
        if (!ValidCorner(a, e) || b >= kMeshMaxVertices) return;
        if (MeshWork.edgeClass[e] == EdgeClass::None) ClassifyEdge(e, a, b);
        const EdgeClass c = MeshWork.edgeClass[e];
        if (c == EdgeClass::Hidden || c == EdgeClass::OffScreen) {
            if (!MeshWork.built[e]) freeEdgeIndex = e;
            continue;
        }
        if (MeshWork.built[e]) {
            const int32_t record = MeshWork.record[e];
            // faceB is stamped only while the record exists and its keyLow is still this edge, so
            // a record with another key is not touched.
            if (record != kNoEdge && SpanStores.edges != nullptr && record < SpanStores.edgeCount &&
                SpanStores.edges[record].keyLow == e)
                SpanStores.edges[record].faceB = MeshWork.drawIndex;
            continue;
        }
        // Built in this face's order.
        const bool sameOrder = MeshWork.endVertex[e][0] == a;
        const ScreenPoint from = MeshWork.end[e][sameOrder ? 0 : 1];
        const ScreenPoint to = MeshWork.end[e][sameOrder ? 1 : 0];
        SetFaceKey(e);
        // The record index, kNoEdge when dropped, is kept so a later face sharing the edge can
        // find it.
        MeshWork.record[e] = AddSideEdge(from, to, LightOf(a), LightOf(b), MeshWork.faceShaded);
        MeshWork.built[e] = true;
    }
    CloseFace(corners, edgeCount);
}

// Gets the ends of the edge between two vertices, each projected or clipped to the near plane.
// Returns false, leaving ends unwritten, when an index is out of range or both ends are behind.
bool ProjectEdgeEnds(int32_t first, int32_t second, ScreenPoint ends[2]) {
    if (first < 0 || second < 0 || first >= kMeshMaxVertices || second >= kMeshMaxVertices) return false;
    if (Behind(first) && Behind(second)) return false;
    ProjectVertex(first);
    ProjectVertex(second);
    ends[0] = Behind(first) ? ClipEnd(first, second) : MeshWork.point[first];
    ends[1] = Behind(second) ? ClipEnd(second, first) : MeshWork.point[second];
    return true;
}
