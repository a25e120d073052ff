// Polygon models: the colour bands, the per-frame object and markings
// counters with the face-order records, and the ordering of two overlapping
// objects.
#pragma once

#include <cstdint>

// 45 bands of 16 palette indexes; band n (1..45) starts at (n - 1) x 16 and
// holds the indexes for light levels 15 (first) down to 0.
constexpr int32_t kShadeBandCount = 45;
extern uint8_t ShadeRamps[kShadeBandCount * 16];

// ------------------------------------------------------------------ frame counters and records

// The number of the next mesh (the high byte of its faces' keys) and the
// markings attached to faces this frame; BeginSpanFrame sets them to 1 and 0.
extern uint16_t ObjectCounter;
extern uint16_t MarkingsCounter;

// The face-order buffer is the first kFaceOrderBufferBytes of the flight
// work buffer (SpanWorkBuffer, spanfill.h); FaceOrderUsed bytes of it are
// taken (0 at frame start). FaceOrderOffsets holds the offset of each object
// number's face-order record, MarkingOffsets that of each marking index's
// markings record.
constexpr int32_t kFaceOrderBufferBytes = 0xC000;
extern int32_t FaceOrderUsed;
extern int32_t FaceOrderOffsets[129];
extern int32_t MarkingOffsets[128];

// Face-order record: box (six int16: minimum x, y, depth, maximum x, y,
// depth, units of 32), object id, part number, face count F (u16 each), then
// from kFaceOrderPairOffset one (colour byte, face number) pair per draw
// index (draw index 0 unused). It takes 2F + 4E + 536 bytes.
constexpr int32_t kFaceOrderIdOffset = 12;
constexpr int32_t kFaceOrderPartOffset = 14;
constexpr int32_t kFaceOrderCountOffset = 16;
constexpr int32_t kFaceOrderPairOffset = 534;
// Markings record: object number, draw index of the face, one colour per
// marking polygon (layers 1..16), then 16 bytes of layer list (zero).
constexpr int32_t kMarkingsRecordBytes = 34;
constexpr int32_t kMarkingsColourOffset = 2;
constexpr int32_t kMarkingsLayerOffset = 18;

// Which of two overlapping surfaces of different objects is in front:
// surfaceA or surfaceB (object numbers), given each one's current face
// number, object id and part number.
uint16_t CompareObjectSurfaces(uint16_t faceA, uint16_t surfaceA, uint16_t idA, uint16_t partA, uint16_t faceB,
                               uint16_t surfaceB, uint16_t idB, uint16_t partB);
