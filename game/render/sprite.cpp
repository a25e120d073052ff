#include "game/render/sprite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/render/spanedge.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/xfile.h"

// ------------------------------------------------------------------ slope tables
// Entries from 128 on of the square table and from 121 on of the y-major
// table do not fit 16 bits and hold 65535; the x-major table's entry 127 is
// one above its rounded value. A y-major sub-angle is at most 0x1E00 (entry
// 120) with aspect pixels.

// clang-format off
const uint16_t SquareSlopes[137] = {
    0, 402, 804, 1207, 1609, 2011, 2414, 2817, 3220, 3623,
    4026, 4430, 4834, 5239, 5644, 6049, 6455, 6861, 7268, 7675,
    8083, 8492, 8901, 9311, 9721, 10133, 10545, 10958, 11372, 11786,
    12202, 12618, 13036, 13454, 13874, 14295, 14717, 15140, 15564, 15989,
    16416, 16844, 17273, 17704, 18136, 18570, 19005, 19442, 19880, 20320,
    20762, 21205, 21650, 22097, 22546, 22997, 23449, 23904, 24360, 24819,
    25280, 25743, 26208, 26676, 27146, 27618, 28093, 28570, 29050, 29533,
    30018, 30506, 30996, 31490, 31986, 32486, 32988, 33494, 34002, 34514,
    35030, 35548, 36071, 36596, 37126, 37659, 38196, 38736, 39281, 39829,
    40382, 40939, 41500, 42066, 42636, 43210, 43790, 44374, 44963, 45557,
    46156, 46760, 47369, 47984, 48605, 49231, 49863, 50501, 51145, 51795,
    52451, 53114, 53784, 54460, 55144, 55834, 56532, 57237, 57950, 58670,
    59398, 60135, 60880, 61633, 62395, 63167, 63947, 64737, 65535, 65535,
    65535, 65535, 65535, 65535, 65535, 65535, 65535,
};
const uint16_t AspectXSlopes[137] = {
    0, 366, 731, 1097, 1463, 1828, 2194, 2561, 2927, 3293,
    3660, 4027, 4395, 4762, 5131, 5499, 5868, 6237, 6607, 6977,
    7348, 7720, 8092, 8464, 8838, 9212, 9586, 9962, 10338, 10715,
    11093, 11471, 11851, 12231, 12613, 12995, 13379, 13763, 14149, 14536,
    14924, 15313, 15703, 16095, 16488, 16882, 17277, 17674, 18073, 18473,
    18874, 19277, 19682, 20088, 20496, 20906, 21317, 21731, 22146, 22563,
    22982, 23403, 23826, 24251, 24678, 25107, 25539, 25973, 26409, 26848,
    27289, 27732, 28178, 28627, 29078, 29532, 29989, 30449, 30911, 31377,
    31845, 32317, 32791, 33269, 33751, 34235, 34723, 35215, 35710, 36209,
    36711, 37217, 37727, 38242, 38760, 39282, 39809, 40340, 40875, 41415,
    41960, 42509, 43063, 43622, 44186, 44755, 45330, 45910, 46495, 47086,
    47683, 48286, 48895, 49509, 50131, 50758, 51392, 52033, 52681, 53336,
    53999, 54668, 55345, 56030, 56723, 57424, 58134, 58852, 59578, 60314,
    61059, 61813, 62577, 63351, 64135, 64929, 65535,
};
const uint16_t AspectYSlopes[137] = {
    0, 442, 885, 1327, 1770, 2212, 2655, 3098, 3542, 3985,
    4429, 4873, 5318, 5763, 6208, 6654, 7100, 7547, 7995, 8443,
    8891, 9341, 9791, 10242, 10693, 11146, 11599, 12054, 12509, 12965,
    13422, 13880, 14340, 14800, 15261, 15724, 16188, 16654, 17120, 17588,
    18058, 18528, 19001, 19474, 19950, 20427, 20906, 21386, 21868, 22352,
    22838, 23326, 23815, 24307, 24800, 25296, 25794, 26294, 26796, 27301,
    27808, 28317, 28829, 29344, 29860, 30380, 30902, 31427, 31955, 32486,
    33019, 33556, 34096, 34639, 35185, 35734, 36287, 36843, 37403, 37966,
    38533, 39103, 39678, 40256, 40838, 41425, 42015, 42610, 43209, 43812,
    44420, 45033, 45650, 46272, 46899, 47532, 48169, 48811, 49459, 50112,
    50771, 51436, 52106, 52783, 53465, 54154, 54849, 55551, 56259, 56974,
    57697, 58426, 59162, 59906, 60658, 61417, 62185, 62961, 63744, 64537,
    65338, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535,
    65535, 65535, 65535, 65535, 65535, 65535, 65535,
};
// clang-format on

SpriteScaleTablesRecord SpriteScaleTables;
RotationPatternRecord RotationPattern;
uint32_t RotationPatternBuilds = 0;
uint8_t SpriteColourMap[256] = {};

namespace {

// ------------------------------------------------------------------ set reading

uint32_t U32At(const uint8_t* p, int64_t at) {
    int32_t offset = static_cast<int32_t>(at);
    return XFileBufGetLong(p, &offset);
}
uint16_t U16At(const uint8_t* p, int64_t at) {
    int32_t offset = static_cast<int32_t>(at);
    return XFileBufGetWord(p, &offset);
}
bool Inside(int64_t at, int64_t length, int64_t size) { return at >= 0 && length >= 0 && at + length <= size; }

// The fields of a frame, read once.
struct FrameFields {
    int64_t header = 0;   // from the set's start
    int64_t palette = 0;  // from the set's start
    int32_t width = 0;
    int32_t height = 0;
    uint32_t format = 0;
    uint32_t colours = 0;
};

FrameFields ReadFrameFields(const BitmapFrame& f) {
    FrameFields r;
    r.header = int64_t{f.offset} + U32At(f.set, int64_t{f.offset} + kBitmapFrameHeader);
    r.palette = int64_t{f.offset} + U32At(f.set, int64_t{f.offset} + kBitmapFramePalette);
    r.width = U16At(f.set, int64_t{f.offset} + kBitmapFrameWidth);
    r.height = U16At(f.set, int64_t{f.offset} + kBitmapFrameHeight);
    r.format = U32At(f.set, int64_t{f.offset} + kBitmapFrameFormat);
    r.colours = U32At(f.set, int64_t{f.offset} + kBitmapFrameColours);
    return r;
}

// ------------------------------------------------------------------ run decoding

struct SpriteRun {
    int32_t start;
    int32_t colour;
    int32_t count;
};

// An image's run codes decoded once into steps and colours, which do not
// depend on the scale: a short code (length and colour offset by the row's
// base colour), a long code (length byte, colour byte) and a gap (steps, no
// run) each become one item. Rows are the rows that end with a row-end code,
// up to the image's end code (or the end of the set's data, where a row left
// unfinished is dropped). The codes read are kept beside the items, so that
// an image drawn again from the same place is reused only while its bytes
// are the same.
struct RunItem {
    uint32_t steps;
    uint8_t colour;
    bool run;  // false for a gap
};

struct DecodedImage {
    const uint8_t* set = nullptr;
    int64_t runData = 0;
    int64_t setSize = 0;
    uint32_t format = 0;
    uint64_t used = 0;  // the draw count when last used, 0 when empty
    std::vector<uint8_t> codes;
    std::vector<RunItem> items;
    std::vector<uint32_t> rowEnds;  // row r's items end at rowEnds[r]
};

void DecodeImage(DecodedImage& image) {
    const uint8_t* const bytes = image.set;
    const int64_t end = image.setSize;
    const uint32_t lengthMask = (1u << image.format) - 1;
    const uint32_t colourShift = image.format;
    image.items.clear();
    image.rowEnds.clear();
    int64_t at = image.runData;
    int64_t stop = end;
    for (;;) {
        if (at >= end) {
            stop = at;
            break;
        }
        if (bytes[at] == kRunImageEnd) {
            stop = at + 1;
            break;
        }
        int64_t i = at;
        uint8_t base = 0;
        bool rowEnded = false;
        while (i < end) {
            const uint8_t code = bytes[i];
            if (code < kRunBase || code == kRunImageEnd) {
                image.items.push_back({code & lengthMask, Wrap8(base + (code >> colourShift)), true});
                ++i;
                continue;
            }
            if (code == kRunRowEnd) {
                ++i;
                rowEnded = true;
                break;
            }
            const int64_t need = code == kRunGap ? 2 : 3;
            if (i + need > end) break;
            if (code == kRunBase) {
                base = bytes[i + 1];
            } else if (code == kRunGap) {
                image.items.push_back({bytes[i + 1], 0, false});
            } else {
                image.items.push_back({bytes[i + 1], bytes[i + 2], true});
            }
            i += need;
        }
        if (!rowEnded) {
            // The data ended inside the row: the row is not drawn.
            image.items.resize(image.rowEnds.empty() ? 0 : image.rowEnds.back());
            stop = end;
            break;
        }
        image.rowEnds.push_back(uint32_t(image.items.size()));
        at = i;
    }
    const int64_t from = std::min(image.runData, stop);
    image.codes.assign(bytes + from, bytes + stop);
}

constexpr size_t kDecodedImageCount = 64;
std::vector<DecodedImage> decodedImages;
uint64_t decodedDraws = 0;

// The decoded form of the image whose run codes start at `runData` in `set`.
const DecodedImage& DecodedImageOf(const uint8_t* set, int64_t runData, int64_t setSize, uint32_t format) {
    if (decodedImages.size() != kDecodedImageCount) decodedImages.assign(kDecodedImageCount, DecodedImage{});
    ++decodedDraws;
    DecodedImage* oldest = &decodedImages[0];
    for (DecodedImage& image : decodedImages) {
        if (image.used != 0 && image.set == set && image.runData == runData && image.setSize == setSize &&
            image.format == format &&
            (image.codes.empty() || std::memcmp(set + runData, image.codes.data(), image.codes.size()) == 0)) {
            image.used = decodedDraws;
            return image;
        }
        if (image.used < oldest->used) oldest = &image;
    }
    DecodedImage& image = *oldest;
    image.set = set;
    image.runData = runData;
    image.setSize = setSize;
    image.format = format;
    image.used = decodedDraws;
    DecodeImage(image);
    return image;
}

// One row's runs (at most kRunListSize) at the current run step.
struct RowDecoder {
    SpriteRun runs[kRunListSize + 1] = {};  // one spare, written and not counted when full
    int32_t count = 0;

    // Row `row` of `image` into `runs`: k steps are k x step << 8 in 16.16,
    // wrapped to 32 bits (the length tables' integer and fraction halves),
    // added to one 16.16 position whose carries go on up.
    void Expand(const DecodedImage& image, size_t row) {
        const uint32_t step = uint32_t{SpriteScaleTables.cachedStep} << 8;
        const RunItem* item = image.items.data() + (row == 0 ? 0 : image.rowEnds[row - 1]);
        const RunItem* const last = image.items.data() + image.rowEnds[row];
        uint64_t position = 0;  // 16.16
        int32_t n = 0;
        // Each item moves the position by less than 2^32: with fewer than
        // 2^14 items the starts stay below 2^30 and no run needs the clamps.
        if (last - item < (1 << 14)) {
            for (; item != last; ++item) {
                const uint32_t start = uint32_t(position >> 16);
                position += uint32_t(item->steps * step);
                runs[n] = {int32_t(start), item->colour, int32_t(uint32_t(position >> 16) - start + 1)};
                n += (item->run && n < kRunListSize) ? 1 : 0;
            }
            count = n;
            return;
        }
        for (; item != last; ++item) {
            const int64_t start = int64_t(position >> 16);
            position += uint32_t(item->steps * step);
            runs[n] = {static_cast<int32_t>(std::clamp<int64_t>(start, INT32_MIN / 2, INT32_MAX / 2)), item->colour,
                       static_cast<int32_t>(std::clamp<int64_t>(int64_t(position >> 16) - start + 1, 0, INT32_MAX / 2))};
            n += (item->run && n < kRunListSize) ? 1 : 0;
        }
        count = n;
    }
};

RowDecoder Decoder;

// ------------------------------------------------------------------ lines
// Each octant's lines are kept in one canonical form: the major coordinate
// of step j counts from the reference edge of the view in the row direction,
// and the canonical minor coordinate c grows by one with every step of the
// line, so that "the line has left the view" is always c >= M.

struct LineState {
    int32_t width = 0;   // W
    int32_t height = 0;  // H
    int32_t minorRange = 0;  // M: H for x-major lines, W for y-major lines
    int32_t maxMinor = 0;    // Y of the pattern (its last run's minor)
    int32_t rise = 1;        // +1 when c grows along the line, -1 when it falls
    int64_t lineStep = 0;    // buffer offset of one line step
    int64_t base = 0;        // buffer offset of the entry point
    int64_t entry = 0;       // canonical minor coordinate of the entry point
    int32_t first = -1;      // first visible step index
    int32_t last = -1;       // exclusive; the line's last visible step is never written
    int64_t rowIndex = 0;    // step index of source position 0
    bool pending = true;
    uint16_t perpAccumulator = 0;
};

LineState Line;

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The minor coordinate of step j of the pattern, the pattern repeated by
// whole lengths beyond its ends.
int64_t MinorOf(int64_t j) {
    const RotationPatternRecord& p = RotationPattern;
    const int64_t n = p.steps;
    const int64_t q = FloorDiv(j, n);
    const int64_t g = j - q * n;
    const uint16_t minor = p.rowKind == 0 ? p.stepY[g] : p.stepX[g];
    return minor + q * (int64_t{p.runCount});
}

bool LineBeyondView() {
    const LineState& l = Line;
    const int64_t lowest = l.rise > 0 ? l.entry : l.entry - l.maxMinor;
    return lowest >= l.minorRange;
}

void FindVisibleSteps() {
    LineState& l = Line;
    const RotationPatternRecord& p = RotationPattern;
    int64_t lo, hi;  // minor coordinates of the steps inside the view
    if (l.rise > 0) {
        lo = -l.entry;
        hi = l.minorRange - 1 - l.entry;
    } else {
        lo = l.entry - (l.minorRange - 1);
        hi = l.entry;
    }
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, l.maxMinor);
    if (lo > hi) {
        l.first = -1;
        l.last = -1;
        return;
    }
    l.first = p.runStart[lo];
    l.last = p.runStart[hi + 1] - 1;
}

// The line through the row start (column, sprite row); false when it lies
// beyond the view already.
bool BeginOctant(int64_t column, int64_t row) {
    LineState& l = Line;
    const RotationPatternRecord& p = RotationPattern;
    const bool xMajor = p.rowKind == 0;
    const int32_t sx = p.mirror != 0 ? -1 : 1;
    const int32_t sy = p.flip != 0 ? -1 : 1;
    const int32_t minorSign = xMajor ? sy : sx;
    // Lines move up (octants 0, 1), down (2, 3), left (4, 6) or right (5, 7):
    // always toward the turned up direction of the image.
    const int32_t move = xMajor ? (p.mirror != 0 ? -1 : 1) : (p.flip != 0 ? 1 : -1);
    l.minorRange = xMajor ? l.height : l.width;
    l.maxMinor = p.runCount - 1;
    l.rise = move > 0 ? minorSign : -minorSign;
    l.lineStep = xMajor ? -int64_t{move} * l.width : move;

    int64_t major = xMajor ? (p.mirror != 0 ? (l.width - 1) - column : column)
                           : (p.flip != 0 ? (l.height - 1) - row : row);
    int64_t minor = xMajor ? row : column;
    l.rowIndex = major;
    const int64_t periods = FloorDiv(major, p.steps);
    major -= periods * p.steps;
    minor -= int64_t{minorSign} * p.runCount * periods;
    const int64_t e = minor - int64_t{minorSign} * MinorOf(major);
    const int64_t entryColumn = xMajor ? (p.mirror != 0 ? l.width - 1 : 0) : e;
    const int64_t entryRow = xMajor ? e : (p.flip != 0 ? l.height - 1 : 0);
    l.base = ((l.height - 1) - entryRow) * int64_t{l.width} + entryColumn;
    l.entry = move > 0 ? e : (l.minorRange - 1) - e;
    l.pending = true;
    l.perpAccumulator = 0;
    if (LineBeyondView()) return false;
    FindVisibleSteps();
    return true;
}

// The next line, one row or column on; false once it lies beyond the view.
bool StepOctant() {
    LineState& l = Line;
    l.base += l.lineStep;
    l.entry += 1;
    if (LineBeyondView()) return false;
    FindVisibleSteps();
    return true;
}

// Keeps source position 0 of each line on the perpendicular through the
// sprite's origin.
void AdvanceRowIndex() {
    LineState& l = Line;
    const RotationPatternRecord& p = RotationPattern;
    if (l.pending) {
        l.pending = false;
        return;
    }
    const uint32_t sum = uint32_t{l.perpAccumulator} + p.perpSlope;
    l.perpAccumulator = Wrap16(sum);
    const bool carry = sum > 0xFFFF;
    const int32_t moved = p.perpExtra != 0 ? (carry ? 2 : 1) : (carry ? 1 : 0);
    if (moved == 0) return;
    const bool grows = (p.combination == 1) == (p.rowKind == 0);
    const int32_t dir = grows ? 1 : -1;
    const int64_t old = l.rowIndex;
    l.rowIndex += int64_t{dir} * moved;
    if (MinorOf(old) != MinorOf(old + dir)) l.pending = true;
}

// Writes the decoded runs on the current line.
void WriteRuns(uint8_t* buffer, int64_t bufferBytes) {
    const LineState& l = Line;
    const int32_t count = Decoder.count;
    if (count == 0 || l.last < 0) return;
    const int32_t* const offsets = RotationPattern.stepOffset;
    const SpriteRun* const runs = Decoder.runs;
    const int64_t rowIndex = l.rowIndex, first = l.first, last = l.last, base = l.base;
    for (int32_t r = 0; r < count; ++r) {
        const SpriteRun& run = runs[r];
        const int64_t from = std::max<int64_t>(rowIndex + run.start, first);
        const int64_t to = std::min<int64_t>(rowIndex + run.start + run.count, last);
        if (from >= to) continue;
        // The visible steps lie inside the view, so both ends bound the rest.
        const int64_t a = base + offsets[from];
        const int64_t b = base + offsets[to - 1];
        if (a < 0 || a >= bufferBytes || b < 0 || b >= bufferBytes) continue;
        const uint8_t colour = static_cast<uint8_t>(run.colour);
        for (int64_t j = from; j < to; ++j) buffer[base + offsets[j]] = colour;
    }
}

void RasteriseSprite(const BitmapFrame& frame, int64_t runData, uint32_t format, int64_t startColumn,
                     int64_t startRow) {
    LineState& l = Line;
    l.width = FlightViewport.width;
    l.height = FlightViewport.height;
    uint8_t* buffer = FlightViewport.viewBuffer;
    const int64_t bufferBytes = int64_t{l.width} * l.height;
    if (!BeginOctant(startColumn, startRow)) return;

    const DecodedImage& image = DecodedImageOf(frame.set, runData, frame.setSize, format);
    const uint32_t advance = SpriteScaleTables.rowAdvance;
    uint32_t position = 0;  // 16.8, 24 bits
    for (size_t row = 0; row < image.rowEnds.size(); ++row) {
        Decoder.Expand(image, row);
        uint32_t lines = Wrap16(((position + advance) >> 8) - (position >> 8));
        WriteRuns(buffer, bufferBytes);
        while (lines != 0) {
            if (!StepOctant()) return;
            AdvanceRowIndex();
            if (--lines != 0) WriteRuns(buffer, bufferBytes);
        }
        position = (position + advance) & 0xFFFFFF;
    }
}

// The slope of a sub-angle (0..0x21FF) for x-major (0) or y-major (4) lines.
uint16_t SlopeOf(bool square, uint8_t kind, uint16_t subAngle) {
    const size_t i = std::min<size_t>(subAngle / 64, 136);
    if (square) return SquareSlopes[i];
    return kind == 0 ? AspectXSlopes[i] : AspectYSlopes[i];
}

// ------------------------------------------------------------------ spans

int32_t AddSpriteEdge(int32_t row, int32_t rows, int32_t column) {
    const int32_t edge = AddEdge(row, rows);
    if (edge == kNoEdge) return kNoEdge;
    const EdgeRecord& record = SpanStores.edges[edge];
    for (int32_t i = 0; i < record.rows; ++i) SpanStores.samples[record.sample + i] = EdgeSample{column * 256, 0};
    return edge;
}

void SetSample(int32_t edge, int32_t i, int32_t column) {
    if (edge == kNoEdge) return;
    const EdgeRecord& record = SpanStores.edges[edge];
    if (i < record.rows) SpanStores.samples[record.sample + i].x = column * 256;
}

// Replaces the sprite pixels (below 64) from `x` on by their palette
// colours; the column after the run.
int32_t ReplaceRun(uint8_t* row, int32_t x, int32_t right) {
    while (x < right && row[x] < 64) {
        row[x] = SpriteColourMap[row[x]];
        ++x;
    }
    return x;
}

int32_t SkipBackground(const uint8_t* row, int32_t x, int32_t right) {
    // Eight bytes at a time while each has bit 6 or 7 set (is 64 or more).
    constexpr uint64_t kTopBits = 0x8080808080808080u;
    while (right - x >= 8) {
        uint64_t eight;
        std::memcpy(&eight, row + x, sizeof eight);
        if (((eight | (eight << 1)) & kTopBits) != kTopBits) break;
        x += 8;
    }
    while (x < right && row[x] >= 64) ++x;
    return x;
}

void SubmitSpriteSpans(const SpritePoint corners[4]) {
    const int32_t w = FlightViewport.width, h = FlightViewport.height;
    int64_t top = INT64_MAX, bottom = INT64_MIN, left = INT64_MAX, right = INT64_MIN;
    for (int i = 0; i < 4; ++i) {
        const int64_t row = int64_t{h - 1} - corners[i].y;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min<int64_t>(left, corners[i].x);
        right = std::max<int64_t>(right, corners[i].x);
    }
    top -= 2;
    bottom += 2;
    left -= 2;
    right += 2;
    if (bottom < 0 || top >= h || right < 0 || left >= w) return;
    const int32_t y0 = static_cast<int32_t>(std::max<int64_t>(top, 0));
    const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(bottom, h - 1));
    const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(left, 0));
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(right, w - 1));
    if (StandaloneCounter >= kStandaloneSurfaceCount) return;

    const uint16_t number = StandaloneCounter;
    FillStandaloneSurface(number, 0);  // colour 0: the pixels come from the view buffer
    EdgeWalk.keyHigh = number + 128;
    EdgeWalk.keyLow = CurrentSubId;
    EdgeWalk.face = 0;
    const int32_t rows = y1 - y0;
    const int32_t a = AddSpriteEdge(y0, rows, x1);
    const int32_t b = AddSpriteEdge(y0, rows, x1);
    uint8_t* view = FlightViewport.viewBuffer;
    for (int32_t i = 0; i < rows; ++i) {
        uint8_t* row = view + int64_t{y0 + i} * w;
        int32_t x = SkipBackground(row, x0, x1);
        if (x >= x1) continue;  // an empty span at the right column
        SetSample(a, i, x);
        x = ReplaceRun(row, x, x1);
        SetSample(b, i, x);
        for (x = SkipBackground(row, x, x1); x < x1; x = SkipBackground(row, x, x1)) {
            const int32_t start = x;
            x = ReplaceRun(row, x, x1);
            AddSpriteEdge(y0 + i, 1, start);
            AddSpriteEdge(y0 + i, 1, x);
        }
    }
    AdvanceStandaloneCounter();
}

}  // namespace

// ------------------------------------------------------------------ bitmap sets

bool FindBitmapFrame(const uint8_t* set, int32_t setSize, uint32_t n, BitmapFrame& frame) {
    if (set == nullptr || !Inside(0, kBitmapSetFrameCount + 4, setSize)) return false;
    if (n >= U32At(set, kBitmapSetFrameCount)) return false;
    const int64_t entry = int64_t{U32At(set, kBitmapSetFrameTable)} + int64_t{n} * 4;
    if (!Inside(entry, 4, setSize)) return false;
    const int64_t offset = U32At(set, entry);
    if (!Inside(offset, kBitmapFrameFieldBytes, setSize)) return false;
    frame = BitmapFrame{set, setSize, static_cast<int32_t>(offset)};
    return true;
}

const char* CheckBitmapSet(const uint8_t* set, int32_t setSize) {
    if (set == nullptr || !Inside(0, kBitmapSetFrameCount + 4, setSize)) return "the set header is cut off";
    const uint32_t count = U32At(set, kBitmapSetFrameCount);
    if (count == 0) return "the set has no frames";
    if (!Inside(U32At(set, kBitmapSetFrameTable), int64_t{count} * 4, setSize))
        return "the frame table lies outside the set";
    for (uint32_t n = 0; n < count; ++n) {
        BitmapFrame frame;
        if (!FindBitmapFrame(set, setSize, n, frame)) return "a frame lies outside the set";
        const FrameFields f = ReadFrameFields(frame);
        if (f.format > 8) return "a frame's run format is above 8";
        if (f.colours > 256) return "a frame has more than 256 colours";
        if (!Inside(f.palette, f.colours, setSize)) return "a frame's palette indexes lie outside the set";
        if (!Inside(f.header, kBitmapImageRuns, setSize)) return "a frame's image header lies outside the set";
        // The run data must end its image inside the set.
        int64_t at = f.header + kBitmapImageRuns;
        bool rowStart = true;
        for (;;) {
            if (at >= setSize) return "a frame's run data runs past the set";
            const uint8_t code = set[at];
            if (rowStart && code == kRunImageEnd) break;
            rowStart = code == kRunRowEnd;
            at += code == kRunBase || code == kRunLong ? 3 : code == kRunGap ? 2 : 1;
        }
    }
    return nullptr;
}

// ------------------------------------------------------------------ renderer

uint16_t SpriteScale(int32_t depth, uint16_t radius, uint16_t scale) {
    const uint32_t d = static_cast<uint32_t>(std::llabs(int64_t{depth}) >> 8);
    const uint32_t q = d != 0 ? radius / d : 0;
    return static_cast<uint16_t>(std::min<uint32_t>((q * scale) >> 8, 1024));
}

void BuildRotationPattern(Angle16 angle) {
    RotationPatternRecord& p = RotationPattern;
    ++RotationPatternBuilds;
    const uint16_t threshold = p.squarePixels ? 0x2000 : 0x2200;
    p.angle = angle;
    p.sinSign = angle & 0x8000;
    p.cosSign = Wrap16(angle + 0x4000) & 0x8000;
    const uint16_t a15 = angle & 0x7FFF;
    p.flip = angle >= 0x8000 ? 1 : 0;
    p.mirror = angle >= 0x4000 && angle <= 0xBFFF ? 2 : 0;
    const uint16_t folded = a15 < 0x4000 ? a15 : Wrap16(0x8000 - a15);
    p.sinAbs = SineFrac16(folded);
    p.cosAbs = SineFrac16(Wrap16(folded + 0x4000));

    uint16_t beta;
    if (folded < threshold) {
        p.rowKind = 0;
        beta = folded;
    } else {
        p.rowKind = 4;
        beta = Wrap16(0x4000 - folded);
    }
    p.slope = SlopeOf(p.squarePixels, p.rowKind, beta);
    p.rowCos = SineFrac16(Wrap16(beta + 0x4000));

    // The digital line: the minor coordinate of step i is
    // floor((0x8000 + i s) / 65536).
    const int32_t view = p.rowKind == 0 ? p.viewWidth : p.viewHeight;
    p.steps = std::clamp(view, 1, kRotationPatternSteps);
    const bool xMajor = p.rowKind == 0;
    const uint32_t slope = p.slope;
    // The buffer offset of each step, with the mirror and flip applied.
    const int32_t signX = p.mirror != 0 ? -1 : 1;
    const int32_t signY = p.flip != 0 ? -1 : 1;
    const int32_t stride = p.rowStride;
    const int32_t steps = p.steps;
    for (int32_t i = 0; i < steps; ++i) {
        // The slope is below 65536, so the minor grows by at most one a step.
        const uint16_t minor = static_cast<uint16_t>((0x8000u + uint32_t(i) * slope) >> 16);
        const uint16_t x = xMajor ? static_cast<uint16_t>(i) : minor;
        const uint16_t y = xMajor ? minor : static_cast<uint16_t>(i);
        p.stepX[i] = x;
        p.stepY[i] = y;
        p.stepOffset[i] = signX * x - signY * y * stride;
    }
    // A run is the steps of one minor coordinate: it starts at the first
    // step that has it (written from the last step back, the first stays).
    const uint16_t* const minors = xMajor ? p.stepY : p.stepX;
    for (int32_t i = steps - 1; i >= 0; --i) p.runStart[minors[i]] = i;
    const int32_t runCount = minors[steps - 1] + 1;
    p.runCount = runCount;
    p.runStart[p.runCount] = p.steps;
    for (int32_t r = 0; r < runCount; ++r) p.runLength[r] = static_cast<uint16_t>(p.runStart[r + 1] - p.runStart[r]);

    // The perpendicular, along which the row starts walk.
    uint16_t d = Wrap16(angle + 0x4000) & 0x7FFF;
    if (d >= 0x4000) d = Wrap16(0x8000 - d);
    if (d < threshold) {
        p.perpKind = 0;
        p.perpSlope = SlopeOf(p.squarePixels, 0, d);
    } else {
        p.perpKind = 4;
        p.perpSlope = SlopeOf(p.squarePixels, 4, Wrap16(0x4000 - d));
    }
    p.perpExtra = 0;
    if (p.rowKind != p.perpKind || p.squarePixels) {
        p.overlap = static_cast<uint16_t>((uint64_t{p.slope} * p.perpSlope + 0x800000) >> 24);
    } else if ((angle >= 0x2000 && angle <= 0x5FFF) || (angle >= 0xA000 && angle <= 0xDFFF)) {
        // Within 2.8 degrees of a diagonal the rows overlap by the inverse
        // slope.
        const uint32_t q = p.perpSlope != 0 ? 0x1000000u / p.perpSlope : 0xFFFF;
        p.perpSlope = Wrap16((q & 0xFFFF) << 8);
        p.perpExtra = static_cast<uint16_t>((q & 0xFFFF) >> 8);
        p.overlap = p.slope >> 8;
    } else {
        p.perpSlope = 0x100;
        p.perpExtra = 0x100;
        p.overlap = static_cast<uint16_t>((27u * p.slope) >> 13);
    }
    p.octant = static_cast<uint8_t>(p.rowKind + p.mirror + p.flip);
    p.combination = static_cast<uint8_t>(p.flip + p.mirror / 2);
    p.extentX = std::abs(p.stepX[p.steps - 1] - p.stepX[0]);
    p.extentY = std::abs(p.stepY[p.steps - 1] - p.stepY[0]);
}

void SetSpriteAngle(Angle16 angle) {
    RotationPatternRecord& p = RotationPattern;
    const int32_t w = FlightViewport.width;
    const int32_t h = FlightViewport.height;
    const bool square = FlightProjection.aspect == 0;
    if (p.valid && p.angle == angle && p.viewWidth == w && p.viewHeight == h && p.rowStride == w &&
        p.squarePixels == square)
        return;
    p.viewWidth = w;
    p.viewHeight = h;
    p.rowStride = w;
    p.squarePixels = square;
    BuildRotationPattern(angle);
    p.valid = true;
}

void InvalidateSpritePattern() { RotationPattern.valid = false; }

void SetSpriteScale(uint16_t scale) {
    SpriteScaleTablesRecord& t = SpriteScaleTables;
    const RotationPatternRecord& p = RotationPattern;
    t.scale = scale;
    t.aspectY = p.squarePixels ? 256 : 233;
    t.aspectV = p.squarePixels ? 256 : 282;
    // Rounded: the cosine table's largest value is 65534, and an unturned
    // sprite at natural size must step exactly one pixel per source pixel.
    const uint32_t v = (uint32_t{scale} * p.rowCos + 0x8000) >> 16;
    const uint32_t step = p.rowKind == 4 ? (v * t.aspectY) >> 8 : v;
    uint32_t advance = v + ((uint32_t{p.overlap} * v) >> 8);
    if (p.perpKind == 0) advance = (advance * t.aspectV) >> 8;
    t.runStep = Wrap16(step);
    t.rowAdvance = Wrap16(advance);
    if (t.runStep == t.cachedStep) return;
    t.cachedStep = t.runStep;
    for (uint32_t k = 0; k < 256; ++k) {
        const uint32_t product = k * (uint32_t{t.runStep} << 8);
        t.fracTable[k] = Wrap16(product);
        t.intTable[k] = Wrap16(product >> 16);
    }
}

SpritePoint RotateSpritePoint(int32_t u, int32_t v) {
    const SpriteScaleTablesRecord& t = SpriteScaleTables;
    const RotationPatternRecord& p = RotationPattern;
    const int64_t c = t.scale;
    const int64_t au = std::llabs(int64_t{u}), av = std::llabs(int64_t{v});
    const int64_t bigU = (au * c + 0x80) >> 8;
    const int64_t bigV = ((((av * t.aspectV + 0x80) >> 8) * c) + 0x80) >> 8;
    const int64_t su = u < 0 ? -1 : 1, sv = v < 0 ? -1 : 1;
    const int64_t sinS = p.sinSign != 0 ? -1 : 1, cosS = p.cosSign != 0 ? -1 : 1;
    const int64_t uCos = su * cosS * bigU * p.cosAbs;
    const int64_t vSin = sv * sinS * bigV * p.sinAbs;
    const int64_t uSin = su * sinS * bigU * p.sinAbs;
    const int64_t vCos = sv * cosS * bigV * p.cosAbs;
    const int64_t x = (uCos + vSin + 0x8000) >> 16;
    const int64_t y0 = (uSin - vCos + 0x8000) >> 16;
    const int64_t y = (y0 < 0 ? -1 : 1) * ((std::llabs(y0) * t.aspectY + 0x80) >> 8);
    return {static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN / 4, INT32_MAX / 4)),
            static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN / 4, INT32_MAX / 4))};
}

void SetSpriteColours(const BitmapFrame& frame) {
    if (frame.set == nullptr) return;
    const FrameFields f = ReadFrameFields(frame);
    const int64_t count = std::min<int64_t>(f.colours, 256);
    if (!Inside(f.palette, count, frame.setSize)) return;
    std::memcpy(SpriteColourMap, frame.set + f.palette, static_cast<size_t>(count));
}

void DrawRotatedSprite(int32_t x, int32_t y, uint16_t c, const BitmapFrame& frame) {
    const RotationPatternRecord& p = RotationPattern;
    if (frame.set == nullptr || FlightViewport.viewBuffer == nullptr || p.steps <= 0) return;
    if (FlightViewport.width != p.viewWidth || FlightViewport.height != p.viewHeight) return;
    if (FlightViewport.width <= 0 || FlightViewport.height <= 0) return;
    const FrameFields f = ReadFrameFields(frame);
    if (f.format > 8 || !Inside(f.header, kBitmapImageRuns, frame.setSize)) return;
    const int32_t originX = static_cast<int16_t>(U16At(frame.set, f.header));
    const int32_t originY = static_cast<int16_t>(U16At(frame.set, f.header + 4));
    const int32_t u = originX;
    const int32_t v = -originY;

    SetSpriteScale(std::min<uint16_t>(c, 1024));
    const SpritePoint o = RotateSpritePoint(u, v);
    const SpritePoint start{x + o.x, y + o.y};
    RasteriseSprite(frame, f.header + kBitmapImageRuns, f.format, start.x, start.y);

    const SpritePoint a = RotateSpritePoint(u + f.width, v);
    const SpritePoint b = RotateSpritePoint(u + f.width, v - f.height);
    const SpritePoint d = RotateSpritePoint(u, v - f.height);
    const SpritePoint corners[4] = {start, {x + a.x, y + a.y}, {x + b.x, y + b.y}, {x + d.x, y + d.y}};
    SubmitSpriteSpans(corners);
}

void ResetSpriteState() {
    SpriteScaleTables = SpriteScaleTablesRecord{};
    RotationPattern = RotationPatternRecord{};
    RotationPatternBuilds = 0;
    std::memset(SpriteColourMap, 0, sizeof SpriteColourMap);
    Decoder = RowDecoder{};
    decodedImages.clear();
    decodedDraws = 0;
    Line = LineState{};
}
