#include "game/render/spanfill.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "game/render/blockfill.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/viddrv.h"
#include "lib/platform/lebytes.h"
#include "lib/platform/xmemhdl.h"

uint8_t* SpanWorkBuffer = nullptr;
int32_t SpanWorkBufferBytes = 0;

namespace {

constexpr int32_t kObjectNumbers = 128;
constexpr int32_t kMaxFaces = 256;
constexpr int32_t kNoSurface = 0;
constexpr int32_t kUndetermined = 0xFFFF;
constexpr uint16_t kFrontPosition = 0xFFFF;
constexpr int32_t kMaxMaskRuns = 1024;
constexpr int32_t kUnknownPartner = -2;

// ------------------------------------------------------------------ frame-wide state of the row loop

// The face-order record of each object number (null when it has none that
// lies inside the face-order buffer) and its face count.
uint8_t* objectRecord[kObjectNumbers];
int32_t objectFaces[kObjectNumbers];
// Per object number and draw index: the row at which the face was last
// entered.
int32_t faceStamp[kObjectNumbers][kMaxFaces];
// Per object number, a bit per draw index: set while the face's stamp is
// the current row (the faces the row is inside); cleared at the row end.
constexpr int32_t kFaceWords = kMaxFaces / 64;
uint64_t insideFaces[kObjectNumbers][kFaceWords];
// Per object number and draw index: the last edge crossed on the row that
// bounds the face, and that row.
int32_t faceEdge[kObjectNumbers][kMaxFaces];
int32_t faceEdgeRow[kObjectNumbers][kMaxFaces];

// ------------------------------------------------------------------ per-row state

struct MaskRun {
    int32_t end;  // column where the run ends
    bool visible;
};

struct RowState {
    int32_t row = 0;
    int32_t width = 0;        // view width
    uint8_t* target = nullptr;  // the row's first view pixel in the draw target
    int32_t writable = 0;     // columns of the row the draw target holds
    const uint8_t* view = nullptr;  // the view buffer's row (sprite pixels)
    int32_t spanStart = 0;
    int32_t column = 0;
    int32_t front = kNoSurface;
    // The mask runs of the row and where the crossing pass stands in them.
    MaskRun runs[kMaxMaskRuns + 1];
    int32_t runCount = 0;
    int32_t run = 0;
    int32_t edge = kNoEdge;  // the edge being crossed
    int32_t crossed = 0;       // its place in the active list (the list's length after the pass)
    int32_t active = kNoEdge;  // head of the active list
};
RowState rowState;

// Surfaces other than the front: keys, with a position per key (0
// inactive, kFrontPosition the front one, else stack index + 1).
uint16_t stack[256];
int32_t stackSize = 0;
int32_t inOrder = 0;
uint16_t position[256];

// Per object number.
int32_t insideCount[kObjectNumbers];
int32_t currentFace[kObjectNumbers];
int32_t startEdge[kObjectNumbers];
int32_t partnerEdge[kObjectNumbers];
// Objects whose row state must be cleared at the row end.
int32_t touched[kObjectNumbers];
int32_t touchedCount = 0;
bool isTouched[kObjectNumbers];

// Markings records with active layers.
uint8_t* marked[128];
int32_t markedCount = 0;

EdgeRecord* Edges() { return SpanStores.edges; }
const EdgeSample& Current(int32_t edge) { return SpanStores.samples[Edges()[edge].sample]; }
int32_t ColumnOf(int32_t edge) { return Current(edge).x >> 8; }

bool Visible() {
    const RowState& r = rowState;
    return r.run < r.runCount && r.runs[r.run].visible;
}

// The row's active edges in order (see UpdateActiveEdges).
constexpr int32_t kMaxActiveEdges = kEdgeStoreBytes / int32_t(sizeof(EdgeRecord));
struct ActiveEdge {
    int32_t edge;
    int32_t column;  // the current sample's x (column x 256)
    int32_t rows;    // as the record's
    int32_t sample;  // as the record's
};
ActiveEdge activeEdges[kMaxActiveEdges];
// The row's new edges in the order they join.
ActiveEdge incomingEdges[kMaxActiveEdges];
int32_t activeCount = 0;

// ------------------------------------------------------------------ records

int16_t RecordWord(const uint8_t* record, int32_t at) { return LeI16(record + at); }

uint8_t& FaceColour(int32_t object, int32_t drawIndex) {
    return objectRecord[object][kFaceOrderPairOffset + 2 * drawIndex];
}
uint8_t FaceNumber(int32_t object, int32_t drawIndex) {
    return objectRecord[object][kFaceOrderPairOffset + 2 * drawIndex + 1];
}

int32_t FaceOrderBytes() { return std::min(SpanWorkBufferBytes, kFaceOrderBufferBytes); }

// Finds every object number's record for the frame and clears its stamps.
void LoadObjectRecords() {
    const int32_t limit = FaceOrderBytes();
    for (int32_t n = 0; n < kObjectNumbers; ++n) {
        objectRecord[n] = nullptr;
        objectFaces[n] = 0;
        if (n == 0 || n >= ObjectCounter || SpanWorkBuffer == nullptr) continue;
        const int32_t at = FaceOrderOffsets[n];
        if (at < 0 || at + kFaceOrderPairOffset + 2 > limit) continue;
        uint8_t* record = SpanWorkBuffer + at;
        const int32_t faces = std::min<int32_t>(uint16_t(RecordWord(record, kFaceOrderCountOffset)), kMaxFaces - 1);
        if (at + kFaceOrderPairOffset + 2 * (faces + 1) > limit) continue;
        objectRecord[n] = record;
        objectFaces[n] = faces;
        std::fill(faceStamp[n], faceStamp[n] + faces + 1, -1);
        std::fill(faceEdgeRow[n], faceEdgeRow[n] + faces + 1, -1);
    }
}

// The markings record of a marking index, or null.
uint8_t* MarkingsRecord(int32_t index) {
    if (SpanWorkBuffer == nullptr || index < 0 || index >= 128) return nullptr;
    const int32_t at = MarkingOffsets[index];
    if (at < 0 || at + kMarkingsRecordBytes > FaceOrderBytes()) return nullptr;
    return SpanWorkBuffer + at;
}

// ------------------------------------------------------------------ mask

struct MaskReader {
    const uint8_t* data = nullptr;  // null: no mask, every row visible
    int32_t size = 0;
    int32_t at = 0;
};
MaskReader mask;

void StartMask() {
    mask = MaskReader{};
    const uint32_t offset = FlightViewport.rowMaskOffset;
    if (SpanWorkBuffer == nullptr) return;
    mask.data = SpanWorkBuffer;
    mask.size = SpanWorkBufferBytes;
    mask.at = offset < uint32_t(SpanWorkBufferBytes) ? int32_t(offset) : SpanWorkBufferBytes;
}

// One byte of the mask, or -1 past its end.
int32_t MaskByte() { return mask.at < mask.size ? mask.data[mask.at++] : -1; }

// The next row's runs into rowState (ends limited to the width; a short
// row ends with a covered run).
void ReadMaskRow() {
    RowState& r = rowState;
    r.runCount = 0;
    r.run = 0;
    if (mask.data == nullptr) {
        r.runs[r.runCount++] = {r.width, true};
        return;
    }
    const int32_t state = MaskByte();
    bool visible = state >= 0 && int8_t(state) >= 0;
    int32_t sum = 0;
    while (state >= 0 && sum < r.width && r.runCount < kMaxMaskRuns) {
        int32_t length = MaskByte();
        if (length == 0) {
            length = MaskByte();
            if (length == 0) {
                length = MaskByte();
                if (length >= 0) length += 511;
            } else if (length > 0) {
                length += 255;
            }
        }
        if (length < 0) break;
        sum += length;
        r.runs[r.runCount++] = {std::min(sum, r.width), visible};
        visible = !visible;
    }
    if (sum < r.width) {
        if (r.runCount > 0 && !r.runs[r.runCount - 1].visible) {
            r.runs[r.runCount - 1].end = r.width;
        } else {
            r.runs[r.runCount++] = {r.width, false};
        }
    }
}

// ------------------------------------------------------------------ writing

void WriteSolid(int32_t from, int32_t to, uint8_t colour) {
    RowState& r = rowState;
    to = std::min(to, r.writable);
    if (r.target == nullptr || from >= to) return;
    FillSpanBytes(r.target + from, colour, size_t(to - from));
}

void WriteBackground(int32_t from, int32_t to) {
    if (ViewBackgroundColor != 0) WriteSolid(from, to, ViewBackgroundColor);
}

// Background over the visible runs between two columns.
void BackgroundThroughMask(int32_t from, int32_t to) {
    const RowState& r = rowState;
    int32_t start = 0;
    for (int32_t i = 0; i < r.runCount && start < to; ++i) {
        const int32_t end = r.runs[i].end;
        if (r.runs[i].visible) WriteBackground(std::max(start, from), std::min(end, to));
        start = end;
    }
}

// The first edge after `start` in the row's active list that bounds the
// same face of the object.
int32_t FindPartner(int32_t object, int32_t face, int32_t start) {
    // The start edge was crossed on this row: at or before the crossing
    // pass's place in the list.
    int32_t i = std::min(rowState.crossed, activeCount - 1);
    while (i >= 0 && activeEdges[i].edge != start) --i;
    if (i < 0) i = std::max(rowState.crossed, -1);
    for (++i; i < activeCount; ++i) {
        const EdgeRecord& edge = Edges()[activeEdges[i].edge];
        if (edge.keyHigh == object && (edge.faceA == face || edge.faceB == face)) return activeEdges[i].edge;
    }
    return kNoEdge;
}

// The partner the start edge remembers from an earlier row, while it is
// still active, bounds the same face and lies to the right; else
// kUnknownPartner. (A face that is convex has no other edge on the row.)
int32_t CachedPartner(int32_t object, int32_t face, int32_t start) {
    const int32_t partner = Edges()[start].link;
    if (partner < 0 || partner >= SpanStores.edgeCount) return kUnknownPartner;
    const EdgeRecord& e = Edges()[partner];
    if (e.rows <= 0 || e.keyHigh != object || (e.faceA != face && e.faceB != face)) return kUnknownPartner;
    if (Current(partner).x < Current(start).x) return kUnknownPartner;
    return partner;
}

void WriteShaded(int32_t from, int32_t to, int32_t object, uint8_t colour) {
    RowState& r = rowState;
    const int32_t band = std::clamp<int32_t>(colour, 1, kShadeBandCount);
    const uint8_t* ramp = ShadeRamps + (band - 1) * 16;
    const int32_t start = startEdge[object];
    int32_t xl = from, gl = 0x7E00, xr = from, gr = gl;
    if (start != kNoEdge) {
        xl = ColumnOf(start);
        gl = 0x7E00 - (Current(start).shade & 0x7E00);
        if (partnerEdge[object] == kUnknownPartner) {
            partnerEdge[object] = CachedPartner(object, currentFace[object], start);
            if (partnerEdge[object] == kUnknownPartner) {
                partnerEdge[object] = FindPartner(object, currentFace[object], start);
                Edges()[start].link = partnerEdge[object];
            }
        }
        const int32_t partner = partnerEdge[object];
        if (partner != kNoEdge) {
            xr = ColumnOf(partner);
            gr = 0x7E00 - (Current(partner).shade & 0x7E00);
        } else {
            xr = r.width;
            gr = gl;
        }
    }
    const int32_t step = xr != xl ? (gr - gl) / (xr - xl) : 0;
    int32_t m = xl < from ? Wrap32(gl + int64_t{from - xl} * step) : gl;
    to = std::min(to, r.writable);
    if (r.target == nullptr || from >= to) return;
    if (step == 0 && ((gl >> 11) == 15 || (gl & 0x7FF) == 0)) {
        FillSpanBytes(r.target + from, ramp[std::clamp(gl >> 11, 0, 15)], size_t(to - from));
        return;
    }
    int32_t carry = (r.row & 1) != 0 ? 1024 : 0;
    uint8_t* const target = r.target;
    uint8_t levels[16];
    std::memcpy(levels, ramp, sizeof levels);
    for (int32_t x = from; x < to; ++x) {
        const int32_t v = m + carry;
        target[x] = levels[std::clamp(v >> 11, 0, 15)];
        carry = v & 0x7FF;
        m += step;
    }
}

// ------------------------------------------------------------------ surfaces

void Touch(int32_t object) {
    if (isTouched[object]) return;
    isTouched[object] = true;
    touched[touchedCount++] = object;
}

void Push(uint16_t key) {
    stack[stackSize] = key;
    position[key] = uint16_t(++stackSize);
}

// Takes the entry at stack index i out; the top entry takes its place.
void RemoveAt(int32_t i) {
    const uint16_t key = stack[i];
    position[key] = 0;
    --stackSize;
    if (i != stackSize) {
        stack[i] = stack[stackSize];
        position[stack[i]] = uint16_t(i + 1);
    }
}

// The stack entry in front of all others, taken out; kNoSurface when the
// stack is empty.
int32_t TakeBest() {
    if (stackSize == 0) return kNoSurface;
    int32_t best = stackSize - 1;
    for (int32_t i = stackSize - 2; i >= 0; --i)
        if (CompareSurfaces(stack[i], stack[best]) == stack[i]) best = i;
    const uint16_t key = stack[best];
    RemoveAt(best);
    inOrder = 0;
    return key;
}

void MakeFront(int32_t key) {
    rowState.front = key;
    if (key != kNoSurface && key != kUndetermined) position[key] = kFrontPosition;
}

// Fills the span so far when the mask is visible there.
void FillVisible() {
    if (Visible()) FillSpan();
}

void SurfaceEnters(uint16_t s) {
    RowState& r = rowState;
    if (r.front == kNoSurface) {
        FillVisible();
        MakeFront(s);
    } else if (r.front == kUndetermined || CompareSurfaces(s, uint16_t(r.front)) != s) {
        Push(s);
        inOrder = 0;
    } else {
        FillVisible();
        Push(uint16_t(r.front));
        ++inOrder;
        MakeFront(s);
    }
}

void SurfaceLeaves(uint16_t s) {
    RowState& r = rowState;
    if (r.front != s) {
        if (position[s] != 0 && position[s] != kFrontPosition) RemoveAt(position[s] - 1);
        inOrder = 0;
        return;
    }
    if (inOrder > 0 && stackSize > 0) {
        FillVisible();
        position[s] = 0;
        const uint16_t top = stack[stackSize - 1];
        RemoveAt(stackSize - 1);
        --inOrder;
        MakeFront(top);
    } else if (!Visible()) {
        position[s] = 0;
        r.front = stackSize == 0 ? kNoSurface : kUndetermined;
    } else {
        FillSpan();
        position[s] = 0;
        MakeFront(TakeBest());
    }
}

// The edge where `face` of `object` began: the last active edge left of the
// one being crossed that bounds it (every edge of the object is noted as it
// is crossed).
int32_t EdgeOfFace(int32_t object, int32_t face) {
    return faceEdgeRow[object][face] == rowState.row ? faceEdge[object][face] : kNoEdge;
}

void NoteFaceEdge(int32_t object, int32_t face, int32_t edgeIndex) {
    if (face <= 0 || face > objectFaces[object]) return;
    faceEdge[object][face] = edgeIndex;
    faceEdgeRow[object][face] = rowState.row;
}

void SetCurrentFace(int32_t object, int32_t face, int32_t edge) {
    currentFace[object] = face;
    startEdge[object] = edge;
    partnerEdge[object] = kUnknownPartner;
}

void CrossObjectFaces(int32_t edgeIndex) {
    const EdgeRecord& e = Edges()[edgeIndex];
    const int32_t object = e.keyHigh;
    Touch(object);
    const int32_t row = rowState.row;
    const int32_t before = insideCount[object];
    int32_t entered = 0;  // the lowest face entered here, 0 none
    bool leftCurrent = false;
    const int32_t faces[2] = {e.faceA, e.faceB};
    for (int32_t k = 0; k < 2; ++k) {
        const int32_t f = faces[k];
        if (f <= 0 || f > objectFaces[object] || (k == 1 && f == faces[0])) continue;
        uint64_t& faceBits = insideFaces[object][f >> 6];
        const uint64_t faceBit = uint64_t{1} << (f & 63);
        if (faceStamp[object][f] == row) {
            faceStamp[object][f] = row - 1;
            faceBits &= ~faceBit;
            insideCount[object] = std::max(insideCount[object] - 1, 0);
            if (f == currentFace[object]) leftCurrent = true;
        } else {
            faceStamp[object][f] = row;
            faceBits |= faceBit;
            ++insideCount[object];
            if (entered == 0 || f < entered) entered = f;
        }
    }
    const int32_t after = insideCount[object];
    if (before == 0 && after > 0) {
        SetCurrentFace(object, entered, edgeIndex);
        SurfaceEnters(uint16_t(object));
        return;
    }
    if (before > 0 && after == 0) {
        SurfaceLeaves(uint16_t(object));
        return;
    }
    if (after == 0) return;
    int32_t face = currentFace[object];
    int32_t start = startEdge[object];
    if (leftCurrent) {
        face = 0;
        start = kNoEdge;
        // The lowest face above the current one that the row is inside and
        // whose edge is known on the row.
        const int32_t faces = objectFaces[object];
        for (int32_t f = currentFace[object] + 1; f <= faces;) {
            const int32_t word = f >> 6;
            const uint64_t bits = insideFaces[object][word] & (~uint64_t{0} << (f & 63));
            if (bits == 0) {
                f = (word + 1) << 6;
                continue;
            }
            f = (word << 6) + std::countr_zero(bits);
            if (f > faces) break;
            const int32_t edge = EdgeOfFace(object, f);
            if (edge != kNoEdge) {
                face = f;
                start = edge;
                break;
            }
            ++f;
        }
    }
    if (entered != 0 && (face == 0 || entered < face)) {
        face = entered;
        start = edgeIndex;
    }
    if (face == 0 || (face == currentFace[object] && start == startEdge[object])) return;
    if (rowState.front == object) FillVisible();
    SetCurrentFace(object, face, start);
}

void CrossObject(int32_t edgeIndex) {
    const EdgeRecord& e = Edges()[edgeIndex];
    const int32_t object = e.keyHigh;
    if (object <= 0 || object >= kObjectNumbers || objectRecord[object] == nullptr) return;
    CrossObjectFaces(edgeIndex);
    NoteFaceEdge(object, e.faceA, edgeIndex);
    NoteFaceEdge(object, e.faceB, edgeIndex);
}

void CrossStandalone(uint16_t key) {
    if (position[key] == 0) {
        SurfaceEnters(key);
    } else {
        SurfaceLeaves(key);
    }
}

// The active layers of a markings record: largest first, 0-terminated when
// fewer than 16.
int32_t LargestLayer(const uint8_t* record) { return record[kMarkingsLayerOffset]; }

void ExchangeLayerColour(uint8_t* record, int32_t layer) {
    if (layer <= 0) return;
    uint8_t& face = FaceColour(record[0], record[1]);
    std::swap(face, record[kMarkingsColourOffset + layer - 1]);
}

void CrossMarking(const EdgeRecord& e) {
    uint8_t* record = MarkingsRecord(e.keyLow);
    if (record == nullptr) return;
    const int32_t object = record[0];
    const int32_t drawIndex = record[1];
    if (object <= 0 || object >= kObjectNumbers || objectRecord[object] == nullptr || drawIndex <= 0 ||
        drawIndex > objectFaces[object])
        return;
    const int32_t layer = 256 - e.keyHigh;
    uint8_t* list = record + kMarkingsLayerOffset;
    int32_t count = 0;
    while (count < 16 && list[count] != 0) ++count;
    const int32_t oldLargest = LargestLayer(record);
    const int32_t at = int32_t(std::find(list, list + count, uint8_t(layer)) - list);
    uint8_t next[16] = {};
    int32_t n = 0;
    if (at < count) {
        for (int32_t i = 0; i < count; ++i)
            if (i != at) next[n++] = list[i];
    } else {
        bool placed = false;
        for (int32_t i = 0; i < count; ++i) {
            if (!placed && layer > list[i]) {
                next[n++] = uint8_t(layer);
                placed = true;
            }
            next[n++] = list[i];
        }
        if (!placed) next[n++] = uint8_t(layer);
    }
    const int32_t newLargest = n > 0 ? next[0] : 0;
    if (newLargest != oldLargest) {
        if (rowState.front == object && currentFace[object] == drawIndex) FillVisible();
        ExchangeLayerColour(record, oldLargest);
        ExchangeLayerColour(record, newLargest);
    }
    std::memcpy(list, next, 16);
    if (count == 0 && n > 0 && std::find(marked, marked + markedCount, record) == marked + markedCount &&
        markedCount < 128)
        marked[markedCount++] = record;
}

void CrossEdge(int32_t edgeIndex) {
    const EdgeRecord& e = Edges()[edgeIndex];
    if (e.keyHigh < 128) {
        CrossObject(edgeIndex);
    } else if (e.keyHigh < 240) {
        CrossStandalone(uint16_t(e.keyHigh));
    } else if (e.keyHigh < 256) {
        CrossMarking(e);
    }
}

// ------------------------------------------------------------------ the active list

// The active list of a row: every edge loses a row (edges that have none
// left drop out, the others move to their next sample), the rest are put in
// order of their columns (stably: equal columns keep their order), and the
// edges that start on the row join, each before the first active edge at or
// right of its column, in the order the row lists them. The list is worked
// on as an array of edges with their columns (and the rows and sample they
// are at, kept in step with their records); the records' row-list links are
// not rewritten.

void UpdateActiveEdges(int32_t row) {
    EdgeRecord* const edges = Edges();
    const EdgeSample* const samples = SpanStores.samples;
    int32_t n = 0;
    // The previous row's list is activeEdges[0, activeCount) in its linked
    // order; the kept edges are sorted again in place.
    const int32_t previous = rowState.active == kNoEdge ? 0 : activeCount;
    for (int32_t i = 0; i < previous; ++i) {
        ActiveEdge a = activeEdges[i];
        EdgeRecord& record = edges[a.edge];
        record.rows = --a.rows;
        if (a.rows <= 0) continue;
        record.sample = ++a.sample;
        a.column = samples[a.sample].x;
        int32_t at = n;
        while (at > 0 && activeEdges[at - 1].column > a.column) {
            activeEdges[at] = activeEdges[at - 1];
            --at;
        }
        activeEdges[at] = a;
        ++n;
    }
    // The edges that start on the row, each placed before the first active
    // edge at or right of its column: sorted by column, a later one of the
    // row list before an earlier one of the same column, and merged in
    // before the kept edges of their column.
    int32_t k = 0;
    for (int32_t incoming = EdgeRowHeads[row]; incoming != kNoEdge && n + k < kMaxActiveEdges;) {
        const EdgeRecord& record = edges[incoming];
        const ActiveEdge a{incoming, samples[record.sample].x, record.rows, record.sample};
        incoming = record.next;
        int32_t at = k;
        while (at > 0 && incomingEdges[at - 1].column >= a.column) {
            incomingEdges[at] = incomingEdges[at - 1];
            --at;
        }
        incomingEdges[at] = a;
        ++k;
    }
    if (k > 0) {
        int32_t i = n - 1, j = k - 1;
        for (int32_t to = n + k - 1; j >= 0; --to) {
            if (i >= 0 && activeEdges[i].column >= incomingEdges[j].column) {
                activeEdges[to] = activeEdges[i--];
            } else {
                activeEdges[to] = incomingEdges[j--];
            }
        }
        n += k;
    }
    activeCount = n;
    rowState.active = n > 0 ? activeEdges[0].edge : kNoEdge;
}

// ------------------------------------------------------------------ rows

// Passes the mask runs that end at or before column x.
// Whether a mask run ends at or before column x.
bool RunEndsBy(int32_t x) {
    const RowState& r = rowState;
    return r.run < r.runCount && r.runs[r.run].end <= x;
}

void PassRunsTo(int32_t x) {
    RowState& r = rowState;
    while (RunEndsBy(x)) {
        const MaskRun& run = r.runs[r.run];
        if (run.visible) {
            r.column = run.end;
            FillSpan();
        } else {
            r.spanStart = std::max(r.spanStart, run.end);
        }
        ++r.run;
    }
}

void EndRow() {
    for (int32_t i = 0; i < markedCount; ++i) {
        uint8_t* record = marked[i];
        ExchangeLayerColour(record, LargestLayer(record));
        std::memset(record + kMarkingsLayerOffset, 0, 16);
    }
    markedCount = 0;
    RowState& r = rowState;
    if (r.front != kNoSurface && r.front != kUndetermined) position[r.front] = 0;
    r.front = kNoSurface;
    while (stackSize > 0) position[stack[--stackSize]] = 0;
    inOrder = 0;
    for (int32_t i = 0; i < touchedCount; ++i) {
        const int32_t object = touched[i];
        insideCount[object] = 0;
        isTouched[object] = false;
        std::fill(std::begin(insideFaces[object]), std::end(insideFaces[object]), uint64_t{0});
    }
    touchedCount = 0;
}

void RenderRow(int32_t row, int32_t* leftExtent, int32_t* rightExtent) {
    RowState& r = rowState;
    r.row = row;
    UpdateActiveEdges(row);
    ReadMaskRow();
    if (!r.runs[0].visible && r.runs[0].end >= r.width) return;

    const FlightViewportRecord& v = FlightViewport;
    r.target = DrawTargetRow(v.row + row, false);
    if (r.target != nullptr) r.target += v.column;
    r.writable = std::clamp(DrawTargetWidth() - v.column, 0, r.width);
    r.view = v.viewBuffer != nullptr ? v.viewBuffer + int64_t{row} * r.width : nullptr;

    int32_t left = leftExtent != nullptr ? leftExtent[row] : 0;
    const int32_t right = rightExtent != nullptr ? rightExtent[row] : r.width;
    if (r.active != kNoEdge) {
        const int32_t x0 = activeEdges[0].column >> 8;
        if (x0 > left && left >= 0 && left < r.width) BackgroundThroughMask(left, std::min(x0, r.width));
        left = std::clamp(x0, 0, r.width);
        if (leftExtent != nullptr) leftExtent[row] = left;
    }
    r.spanStart = std::clamp(left, 0, r.width);
    r.front = kNoSurface;
    r.crossed = 0;
    for (int32_t i = 0; i < activeCount; ++i) {
        const int32_t e = activeEdges[i].edge;
        const int32_t x = std::clamp(activeEdges[i].column >> 8, 0, r.width);
        if (RunEndsBy(x)) PassRunsTo(x);
        r.column = x;
        r.edge = e;
        r.crossed = i;
        CrossEdge(e);
    }
    r.edge = kNoEdge;
    r.crossed = activeCount;
    if (r.front != kNoSurface) {
        PassRunsTo(r.width);
        if (rightExtent != nullptr) rightExtent[row] = r.width;
    } else {
        BackgroundThroughMask(r.spanStart, std::min(right, r.width));
        if (rightExtent != nullptr) rightExtent[row] = r.spanStart;
    }
    EndRow();
}

void ReleaseStores() {
    SpanStoreState& s = SpanStores;
    if (s.locked) {
        if (XMemHdlIsValid(EdgeStoreHandle) != 0) XMemHdlUnlock(EdgeStoreHandle);
        if (XMemHdlIsValid(SampleStoreHandle) != 0) XMemHdlUnlock(SampleStoreHandle);
    }
    s.locked = false;
    s.edges = nullptr;
    s.samples = nullptr;
    s.edgeCapacity = 0;
    s.sampleCapacity = 0;
}

// Locks one store; its address and how many items of `itemBytes` it holds
// (at most `limit`).
template <typename T>
T* LockStore(XHandle handle, int32_t limit, int32_t& capacity) {
    capacity = 0;
    if (XMemHdlIsValid(handle) == 0) return nullptr;
    void* address = XMemHdlLock(handle);
    if (address == nullptr) return nullptr;
    capacity = std::clamp<int32_t>(XMemHdlSize(handle) / int32_t(sizeof(T)), 0, limit / int32_t(sizeof(T)));
    return static_cast<T*>(address);
}

}  // namespace

// ------------------------------------------------------------------ interface

void SetSpanWorkBuffer(uint8_t* address, int32_t bytes) {
    SpanWorkBuffer = address;
    SpanWorkBufferBytes = address != nullptr ? std::max(bytes, 0) : 0;
}

void BeginSpanFrame() {
    SpanStoreState& s = SpanStores;
    ReleaseStores();
    s.viewWidth = FlightViewport.width;
    s.viewHeight = std::min<int32_t>(FlightViewport.height, kEdgeRowHeadCount);
    std::fill(std::begin(EdgeRowHeads), std::end(EdgeRowHeads), kNoEdge);
    s.edges = LockStore<EdgeRecord>(EdgeStoreHandle, kEdgeStoreBytes, s.edgeCapacity);
    s.samples = LockStore<EdgeSample>(SampleStoreHandle, kSampleStoreBytes, s.sampleCapacity);
    s.locked = true;
    if (s.edges == nullptr || s.samples == nullptr) {
        s.edgeCapacity = 0;
        s.sampleCapacity = 0;
    }
    s.edgeCount = 0;
    s.sampleCount = 0;
    SpanStats = SpanCounters{};
    StandaloneCounter = 1;
    ObjectCounter = 1;
    CurrentObjectId = 0;
    FaceOrderUsed = 0;
    MarkingsCounter = 0;
    ResetMeshEdgeMemory();
}

void RenderSpans() {
    RowState& r = rowState;
    r.width = SpanStores.viewWidth;
    r.active = kNoEdge;
    r.edge = kNoEdge;
    activeCount = 0;
    const int32_t rows = SpanStores.viewHeight;
    std::fill(std::begin(position), std::end(position), uint16_t{0});
    std::fill(std::begin(insideCount), std::end(insideCount), 0);
    std::fill(std::begin(isTouched), std::end(isTouched), false);
    std::fill(&insideFaces[0][0], &insideFaces[0][0] + kObjectNumbers * kFaceWords, uint64_t{0});
    stackSize = 0;
    inOrder = 0;
    touchedCount = 0;
    markedCount = 0;
    LoadObjectRecords();
    StartMask();
    int32_t* leftExtent = FlightViewport.leftExtent;
    int32_t* rightExtent = FlightViewport.rightExtent;
    if (r.width > 0) {
        for (int32_t row = 0; row < rows; ++row) RenderRow(row, leftExtent, rightExtent);
    }
    ReleaseStores();
}

void BuildShadeTables() {
    if (FlightViewport.leftExtent == nullptr || FlightViewport.rightExtent == nullptr) return;
    for (int32_t row = 0; row < FlightViewport.height && row < kFlightMaxViewRows; ++row) {
        FlightViewport.leftExtent[row] = 0;
        FlightViewport.rightExtent[row] = FlightViewport.width;
    }
}

uint16_t CompareSurfaces(uint16_t u, uint16_t v) {
    if (u == 128) return v;
    if (v == 128) return u;
    const bool uObject = u < 128, vObject = v < 128;
    if (!uObject && !vObject) return std::max(u, v);
    if (uObject && vObject) {
        const uint8_t* a = objectRecord[u];
        const uint8_t* b = objectRecord[v];
        if (a == nullptr || b == nullptr) return a == nullptr ? v : u;
        const uint16_t idA = uint16_t(RecordWord(a, kFaceOrderIdOffset));
        const uint16_t idB = uint16_t(RecordWord(b, kFaceOrderIdOffset));
        if (idA == idB) return std::min(u, v);
        for (int32_t axis = 0; axis < 3; ++axis) {
            const int16_t uMin = RecordWord(a, 2 * axis), uMax = RecordWord(a, 2 * axis + 6);
            const int16_t vMin = RecordWord(b, 2 * axis), vMax = RecordWord(b, 2 * axis + 6);
            if (vMax <= uMin) {
                if (uMin < 0) return u;
                if (vMax >= 0) return v;
            } else if (vMin >= uMax) {
                if (uMax >= 0) return u;
                if (vMin < 0) return v;
            }
        }
        ++SpanStats.objectCompares;
        const uint16_t winner =
            CompareObjectSurfaces(FaceNumber(u, currentFace[u]), u, idA, uint16_t(RecordWord(a, kFaceOrderPartOffset)),
                                  FaceNumber(v, currentFace[v]), v, idB, uint16_t(RecordWord(b, kFaceOrderPartOffset)));
        return winner == v ? v : u;
    }
    const uint16_t o = uObject ? u : v;
    const uint16_t s = uObject ? v : u;
    const uint8_t* box = objectRecord[o];
    const StandaloneSurface& surface = StandaloneSurfaces[(s - 128) & 0x7F];
    if (box == nullptr) return s;
    if (surface.depth == kBehindEveryObject || surface.depth == kBehindEveryObjectPolygon) return o;
    if (surface.ownerId == uint16_t(RecordWord(box, kFaceOrderIdOffset))) return o < surface.owner ? o : s;
    const int16_t point[3] = {surface.x, surface.y, surface.depth};
    for (int32_t axis = 0; axis < 2; ++axis) {
        const int16_t low = RecordWord(box, 2 * axis), high = RecordWord(box, 2 * axis + 6);
        if (point[axis] <= low) return low >= 0 ? s : o;
        if (point[axis] >= high) return high >= 0 ? o : s;
    }
    const int16_t near = RecordWord(box, 4), far = RecordWord(box, 10);
    if (point[2] <= near) return near >= 0 ? s : o;
    if (point[2] < far) return s;
    return far >= 0 ? o : s;
}

void FillSpan() {
    RowState& r = rowState;
    const int32_t to = std::clamp(r.column, 0, r.width);
    const int32_t from = r.spanStart;
    if (to <= from) return;
    r.spanStart = to;
    if (r.front == kUndetermined) MakeFront(TakeBest());
    if (r.front == kNoSurface) {
        WriteBackground(from, to);
        return;
    }
    if (r.front >= 128) {
        const uint8_t colour = StandaloneSurfaces[(r.front - 128) & 0x7F].colour;
        if (colour != 0) {
            WriteSolid(from, to, colour);
        } else if (ViewBackgroundColor != 0 && r.view != nullptr && r.target != nullptr) {
            const int32_t end = std::min(to, r.writable);
            if (from < end) CopySpanBytes(r.target + from, r.view + from, size_t(end - from));
        }
        return;
    }
    const int32_t object = r.front;
    const uint8_t colour = objectRecord[object] != nullptr ? FaceColour(object, currentFace[object]) : 0;
    if (colour >= 64) {
        WriteSolid(from, to, colour);
    } else {
        WriteShaded(from, to, object, colour);
    }
}

void ResetSpanRenderer() {
    ReleaseStores();
    SpanStores = SpanStoreState{};
    EdgeStoreHandle = 0;
    SampleStoreHandle = 0;
    SetSpanWorkBuffer(nullptr, 0);
    SetVerticalViewOffset(0);
    SpanStats = SpanCounters{};
    StandaloneCounter = 1;
    CurrentSubId = 0;
    EdgeWalk = EdgeWalkState{};
    std::fill(std::begin(EdgeRowHeads), std::end(EdgeRowHeads), kNoEdge);
    std::fill(std::begin(StandaloneSurfaces), std::end(StandaloneSurfaces), StandaloneSurface{});
    SpanPolygon = PolygonRecord{};
    MeshWork = MeshWorkState{};
    ResetMeshEdgeMemory();
}
