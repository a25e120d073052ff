// Span renderer, front half: camera space, projection, near-plane clipping,
// and every surface of a frame turned into edges filed under the row where
// they start.
//
// An edge is one EdgeRecord and one EdgeSample per row it crosses (the x of
// the edge on that row in 24.8 and a shade value). Edges carry the key of
// their surface: the high byte is an object number (1..127, the faces of one
// mesh) or 128 + a standalone surface number (single polygons, lines,
// sprites, marker edges; 112..127 are the layers of face markings); the low
// byte is a mesh edge index, a sub-id or a marking index. The row loop of
// spanfill.h then walks the rows and fills the spans between the edges with
// the front-most surface.
//
// Calling order within a frame: BeginSpanFrame (spanfill.h), any number of
// submissions, RenderSpans.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"

// ------------------------------------------------------------------ camera space and projection

// A projected point: screen column and row of the view.
struct ScreenPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The dot product of a world offset with the camera's side, down and forward
// axes (CameraMatrix): each product formed in 64 bits and shifted right 15
// before the three are added in 32 bits.
int32_t CameraSpaceX(int32_t dx, int32_t dy, int32_t dz);
int32_t CameraSpaceY(int32_t dx, int32_t dy, int32_t dz);
int32_t CameraSpaceZ(int32_t dx, int32_t dy, int32_t dz);

// Screen column and row of a camera-space coordinate at a depth of 0 or
// more: ((|v| << focal shift) + rounding) / depth with the sign put back
// (0x7FFFFF00 when the quotient does not fit 31 bits), the row scaled by the
// aspect fraction, then the half view width (the half view height and the
// vertical view offset) added; sums past 32 bits saturate.
int32_t ProjectX(int32_t x, int32_t depth);
int32_t ProjectY(int32_t y, int32_t depth);

// Moves `point` (camera space, behind the camera) along the segment toward
// the far end (x, y, z; depth 0 or more) until its depth is 1.
void ClipToNearPlane(int32_t point[3], int32_t x, int32_t y, int32_t z);

// Added to every projected row: the projection centre of the cockpit view
// (-30 for the blueprint preview, else 0).
extern int32_t VerticalViewOffset;
void SetVerticalViewOffset(int32_t offset);

// ------------------------------------------------------------------ stores

constexpr int32_t kNoEdge = -1;

struct EdgeRecord {
    int32_t sample;   // index in the sample store of the edge's current sample
    int32_t rows;     // rows still to come, counted down by the row loop
    int32_t keyHigh;  // object number 1..127, or 128 + standalone surface number
    int32_t faceA;    // draw index of the first face that uses the edge (mesh edges)
    int32_t faceB;    // draw index of the second face, 0 when only one does
    int32_t keyLow;   // mesh edge index, sub-id, or marking index
    int32_t link;     // the fill's cache of the edge's partner; kNoEdge when created
    int32_t next;     // next edge of the same row list (later: of the active list)
};
static_assert(sizeof(EdgeRecord) == 32);

struct EdgeSample {
    int32_t x;      // column x 256
    int32_t shade;  // light word (0..0x7FFF); the fill reads bits 9..14
};
static_assert(sizeof(EdgeSample) == 8);

constexpr int32_t kEdgeStoreBytes = 832000;    // 26,000 records
constexpr int32_t kSampleStoreBytes = 245760;  // 30,720 samples
constexpr int32_t kEdgeRowHeadCount = 484;     // the tallest view has 455 rows

// The two work handles, allocated by the flight start-up (or the craft
// preview); BeginSpanFrame locks them for the frame, RenderSpans unlocks
// them. A missing or small handle only means fewer edges (counted drops).
extern XHandle EdgeStoreHandle;
extern XHandle SampleStoreHandle;

// The first edge filed under each view row (kNoEdge for none).
extern int32_t EdgeRowHeads[kEdgeRowHeadCount];

// What the current frame stored and what did not fit. A full edge store
// drops further edges; an edge that would run past the sample store is cut
// to the samples that are left.
struct SpanCounters {
    int32_t edges = 0;            // records made
    int32_t samples = 0;          // samples written
    int32_t droppedEdges = 0;     // edges that found no record or no sample
    int32_t cutRows = 0;          // rows lost by cutting edges at the end of the sample store
    int32_t objectCompares = 0;   // CompareObjectSurfaces calls of the row loop
};
extern SpanCounters SpanStats;

// ------------------------------------------------------------------ standalone surfaces

constexpr int32_t kStandaloneSurfaceCount = 128;
// The producers never take this number or a higher one from the counter:
// SubmitPolygon drops the surface, sprites and brackets reuse 111.
constexpr uint16_t kStandaloneLimit = 111;
// Depth words of surfaces that every object covers.
constexpr int16_t kBehindEveryObject = int16_t(-32768);   // 0x8000
constexpr int16_t kBehindEveryObjectPolygon = -32767;     // 0x8001, SubmitPolygon's

struct StandaloneSurface {
    uint8_t colour = 0;     // palette index; 0 = copy the view buffer
    uint8_t owner = 0;      // the object counter when it was made
    uint16_t ownerId = 0;   // CurrentObjectId when it was made
    int16_t x = 0;          // ordering point, units of 32
    int16_t y = 0;
    int16_t depth = 0;
};
extern StandaloneSurface StandaloneSurfaces[kStandaloneSurfaceCount];
// The number of the next standalone surface (1 at frame start).
extern uint16_t StandaloneCounter;
// The key low byte of standalone surfaces.
extern uint8_t CurrentSubId;
// One step of the counter, never past kStandaloneLimit.
void AdvanceStandaloneCounter();
// Standalone surface n (nothing for n of 128 and up) for the object being
// drawn: its colour, the object counter as owner, CurrentObjectId, and
// ObjectWorldOffset / 32 as ordering point.
void FillStandaloneSurface(uint16_t n, uint8_t colour);

// ------------------------------------------------------------------ edge walkers

// The key and face new edges are filed under.
struct EdgeWalkState {
    int32_t keyHigh = 0;
    int32_t keyLow = 0;
    int32_t face = 0;  // draw index of the first face; the second is 0
};
extern EdgeWalkState EdgeWalk;

// One edge of `rows` rows under EdgeWalk's key: downward it starts on
// `startRow`; upward (`upward`) it covers the rows above `startRow` and is
// filed at its top row, its samples computed from the bottom up. Slopes are
// 24.8: rows per column (steep) or columns per row (shallow); `columnStep` is
// -1 or +1. The shade starts at `shade` and moves by `shadeStep` a row. The
// edge is cut at row 0 and at the view height. Answers the record or kNoEdge.
int32_t WalkSteepEdge(int32_t startRow, int32_t rows, int32_t startX, int32_t slope, int32_t columnStep, bool upward,
                      int32_t shade, int32_t shadeStep);
int32_t WalkShallowEdge(int32_t startRow, int32_t rows, int32_t startX, int32_t slope, int32_t columnStep, bool upward,
                        int32_t shade, int32_t shadeStep);
// A record at `row` (0 .. view height - 1) under EdgeWalk's key with room
// for `rows` samples, for callers that write the samples themselves
// (SpanStores.samples + record.sample; record.rows may be fewer when the
// sample store runs out); kNoEdge when nothing fits.
int32_t AddEdge(int32_t row, int32_t rows);
// `count` samples of column x and one shade at `row` (nothing for 0).
int32_t AddConstantEdge(int32_t row, int32_t count, int32_t x, int32_t shade);
// A constant edge of shade 0 under the key of the next standalone surface
// (StandaloneCounter + 128, CurrentSubId); the counter is not advanced and
// the surface's table entry not filled (the caller does both).
int32_t AddVerticalEdge(int32_t x, int32_t firstRow, int32_t rowCount);
// The side from p to q as one edge: steep or shallow by its slope, clipped
// to the view rows, covering rows min(p.y, q.y) up to but not including
// max(p.y, q.y). With `shaded` the samples start at the upper end's light
// word and step toward the lower end's; else the shade is 0.
int32_t AddSideEdge(ScreenPoint p, ScreenPoint q, int32_t lightP, int32_t lightQ, bool shaded);

// ------------------------------------------------------------------ single polygons

constexpr int32_t kPolygonMaxCorners = 255;
constexpr int32_t kPolygonMaxPoints = 2 * kPolygonMaxCorners;

// The projected polygon that SubmitPolygon turns into edges.
struct PolygonRecord {
    ScreenPoint point[kPolygonMaxPoints];
    int32_t count = 0;
    // Indexes of the leftmost, rightmost, top and bottom points.
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    // Points on the leftmost column (on the top row) found so far: equal to
    // count when every point shares one column (one row).
    int32_t sameColumn = 0;
    int32_t sameRow = 0;
    uint8_t colour = 0;
};
extern PolygonRecord SpanPolygon;

// Projects a polygon (camera-space corners, a closed ring of `count`) into
// SpanPolygon: a corner behind the camera is replaced by a point on each of
// its two sides toward a neighbour in front, projected as if at depth 1.
// Answers the number of points.
int32_t ProjectPolygon(const int32_t (*vertices)[3], int32_t count);
// The extreme-point bookkeeping of ProjectPolygon for SpanPolygon.point[i],
// for callers that project the points themselves; i = 0 starts afresh.
void TrackExtremeColumn(int32_t column, int32_t i);
void TrackExtremeRow(int32_t row, int32_t i);
// SpanPolygon as a new standalone surface (colour SpanPolygon.colour, depth
// word 0x8001); nothing when it lies outside the view or the counter stands
// at 111.
void SubmitPolygon();

// ------------------------------------------------------------------ meshes

constexpr int32_t kMeshMaxVertices = 128;
constexpr int32_t kMeshMaxEdges = 256;

// Classes of a mesh edge, set by the first face that reaches it.
enum class EdgeClass : uint8_t { None, Hidden, OffScreen, Left, Crossing, Right };

// The working state of the mesh being drawn (the model renderer fills the
// vertex list, the light words, the crossing flag, the draw index and the
// face's shading before each face).
struct MeshWorkState {
    int32_t vertex[kMeshMaxVertices][3] = {};  // camera space: x, y, depth
    int32_t light[kMeshMaxVertices] = {};      // light words, -1 = not lit yet
    bool projected[kMeshMaxVertices] = {};
    ScreenPoint point[kMeshMaxVertices] = {};
    bool crossing = false;     // the mesh's nearest depth is below 0
    bool faceShaded = false;   // the face being submitted is vertex-shaded
    int32_t drawIndex = 0;     // of the face being submitted (1, 2, 3 ...)
    int32_t edgeCount = 0;     // E of the mesh
    // Per edge index.
    EdgeClass edgeClass[kMeshMaxEdges] = {};
    bool built[kMeshMaxEdges] = {};
    int32_t record[kMeshMaxEdges] = {};
    uint8_t endVertex[kMeshMaxEdges][2] = {};  // in the order of the first face
    ScreenPoint end[kMeshMaxEdges][2] = {};
};
extern MeshWorkState MeshWork;

// Empties the vertex caches (no projections, light words -1) and the edge
// tables before a mesh with `edgeCount` edge indexes.
void BeginMeshEdges(int32_t edgeCount);

// The vertex transforms (ObjectToCamera, origin ObjectViewPos; products
// narrowed to 32 bits; the large-scale forms for CurrentObjectId 0x5000 and
// up). Each answers the number of outputs with depth 0 or more.
//
// Mesh vertices (x, y, z int16 little-endian each) into MeshWork.vertex (at
// most kMeshMaxVertices). With `backReferences`, a coordinate 0x7F00 + 2j
// (j = 1..15) repeats that coordinate of the vertex j places earlier.
int32_t TransformMeshVertices(const uint8_t* xyz, int32_t count, bool backReferences);
// The box of two corners (x0, y0, z0, x1, y1, z1) in camera space: the
// minimum corner, then the maximum corner.
int32_t TransformBoundingBox(const int16_t corners[6], int32_t out[6]);
// The box for ordering, in units of 32: `position` (units of 32) extended by
// the corners turned by `axes` (axes[i] = model axis i in the output
// coordinates, Unit15), each side pulled in by half a unit.
void TransformOrderingBox(const int16_t corners[6], const int32_t axes[3][3], const int32_t position[3],
                          int16_t out[6]);
// A planar polygon's corners (u, v int16 little-endian each) with its scale
// code (0, 8 or 16) into `out`.
int32_t TransformPlanarPolygon(const uint8_t* uv, int32_t count, int32_t scaleCode, int32_t (*out)[3]);

// `corners` points at a face definition's (vertex index, edge index) pairs,
// closed by the first vertex index again. PrepareFaceEdges projects the
// face's vertices and classifies its edges; 4 when the face gives spans, 0
// when not. SubmitMeshFace files the face's edges under (ObjectCounter,
// edge index) with MeshWork.drawIndex, sharing each edge with the face on its
// other side, and closes a face cut by the near plane.
int32_t PrepareFaceEdges(const uint8_t* corners, int32_t vertexCount);
void SubmitMeshFace(const uint8_t* corners, int32_t edgeCount);
// The two ends of a line between two vertices of MeshWork, a behind end
// clipped to the near plane; false when both ends are behind.
bool ProjectEdgeEnds(int32_t first, int32_t second, ScreenPoint ends[2]);
// A face cut by the near plane takes the index of an edge that no face built
// for its closing edge; the last such index is remembered across faces and
// meshes until used. Forgets it (BeginSpanFrame).
void ResetMeshEdgeMemory();

// ------------------------------------------------------------------ frame state

// The stores as the frame holds them (BeginSpanFrame locks and sets them,
// RenderSpans reads and releases them) and the view rows edges are cut to.
struct SpanStoreState {
    EdgeRecord* edges = nullptr;
    int32_t edgeCapacity = 0;
    int32_t edgeCount = 0;
    EdgeSample* samples = nullptr;
    int32_t sampleCapacity = 0;
    int32_t sampleCount = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    bool locked = false;
};
extern SpanStoreState SpanStores;
