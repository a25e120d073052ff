// Backdrop images, star-field tables and the sprite draw list: the flat side
// of the flight scene.
//
// DrawBackdrop runs first in every view: it fills the per-frame tables that
// turn world directions into camera space (the star field reads them) and,
// with the backdrop option on, draws the images of the backdrop table on the
// faces of a cube around the camera, behind every object. Objects whose
// current frame is a bitmap are queued in the sprite draw list and drawn
// farthest first after all models, each as one standalone surface of the
// span renderer (game/render/sprite.h).
//
// Frame words (animation sequences): below 0x8000 a part of the object's
// shape; 0x8000..0xFEFF a bitmap frame, with f = word & 0x7FFF: f >> 7 the
// bitmap object type, f & 0x7F the frame of its set; 0xFF00 and up control
// words. Sprite rows count upwards from the view's bottom.
#pragma once

#include <cstdint>

#include "game/render/fixmath.h"

// One table per world axis (0 x, 1 y, 2 z), 16 entries each: entry k holds
// the camera-space coordinates (side, down, depth) of a world offset of
// 1024 k units along that axis.
extern int32_t AxisStepTables[3][16][3];
// Entry 25 (i + 2) + 5 (j + 2) + (k + 2), i, j, k in -2..2: the camera-space
// coordinates of the world offset (256 i, 256 j, 256 k).
extern int32_t StarGrid[125][3];

// ------------------------------------------------------------------ sprite list

struct SpriteEntry {
    uint16_t id = 0;     // the object
    uint16_t frame = 0;  // a bitmap frame word
    uint16_t scale = 0;  // 256 = natural size
    int16_t x = 0;       // view column of the anchor
    int16_t y = 0;       // sprite row: the view height minus the view row
    int32_t depth = 0;   // the object's camera-space depth
    Angle16 angle = 0;   // screen rotation
};

constexpr int16_t kSpriteListSlots = 33;
constexpr int16_t kSpritesDrawn = 32;
extern SpriteEntry SpriteList[kSpriteListSlots];
// 0 at frame start (the frame render empties the list), -1 after
// DrawQueuedSprites.
extern int16_t SpriteCount;

// Appends a sprite; the 33rd and later of a frame land in the last slot and
// are never drawn. Nothing while the count is negative (the list was drawn).
void QueueSprite(uint16_t id, uint16_t frame, uint16_t scale, int16_t x, int16_t y, int32_t depth, uint16_t angle);
// Sorts the list by depth with bubble passes and draws it deepest first (of
// two at one depth, the later queued first), then the target bracket.
void DrawQueuedSprites();
// One queued sprite at its distance's scale.
void DrawSpriteEntry(const SpriteEntry& entry);

// ------------------------------------------------------------------ objects and backdrop

// The screen rotation of a sprite on the current object: the projected model
// x or y axis (ObjectToCamera), whichever lies flatter to the view.
Angle16 SpriteScreenAngle();

// Draws the object of a slot of classes 11 and 13 whose orientation and view
// position are current: a model part at once, a bitmap frame into the list.
void DrawAnimatedObject(uint16_t slot);
// Queues bitmap frame `word` (0x8000..0xFEFF; any other word queues nothing)
// of object `id` at its view position (ObjectViewPos, current; nothing
// behind the camera or off the 16-bit screen) with the object's screen
// rotation (ObjectToCamera current) and `scale` (256 the frame's own size).
void QueueFrameSprite(uint16_t id, uint16_t word, uint16_t scale);

// Builds both direction tables from CameraMatrix, then draws the backdrop
// images when the backdrop option is on.
void DrawBackdrop();
// One backdrop direction (camera space) projected and drawn; `entry` is the
// backdrop entry number + 1. Nothing outside the view's cone or at depth 0.
void DrawBackdropImage(int32_t x, int32_t y, int32_t depth, Angle16 angle, uint16_t entry);
// Frame 0 of a bitmap type at natural size behind every object.
void DrawBackdropBitmap(uint16_t objectType, int32_t x, int32_t y, Angle16 angle);

// Puts the backdrop's step tables, star grid and sprite list back as the program starts (tests call it first).
void ResetBackdropState();
