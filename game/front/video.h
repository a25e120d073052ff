// Streamed video of the cut-scenes: full-screen .wrk films read from the
// disc through the stream module while a scene plays, decoded one frame per
// view frame into a 320 x 200 bitmap and drawn by one actor of the scene's
// film.
//
// .wrk file (little-endian): 16 header bytes whose i16 at offset 2 is the
// frame count, then the frames, each a u32 length n and n bytes of frame
// data. Frame data is one record per 8 x 8 block of the picture, 1000 in
// all, row by row from the top left (25 rows of 40 blocks). A record starts
// with an i16 word c:
//   0x7FFD, i16 offset      the previous frame's block that starts offset
//                           bytes from this block's top-left pixel (in the
//                           320-byte-wide picture)
//   0x7FFE                  the block is unchanged
//   0x7FFF, i16 offset, 8 mask bytes
//                           row r, bit i (0 = left): clear copies the pixel
//                           from the previous frame at the offset, set keeps it
//   any other value         runs fill the block's 64 pixels in row order
//                           (a run goes on at the start of the block's next
//                           row); c is the offset of copy runs. A run starts
//                           with a byte b:
//                             b even      literal: b / 2 pixels follow
//                             b & 3 = 3   copy b / 4 pixels at the offset
//                             b = 1       fill: a count and a colour follow
//                             otherwise   skip b / 4 pixels (they stay)
//
// Frames are checked as they are decoded: every record and run within the
// frame data, every run within its block's 64 pixels, every pixel read from
// the previous frame inside the picture, and the frame data used up exactly
// by the 1000 blocks. A frame that fails ends the video as a short read
// does: the actor is switched off and the scene's film plays on.
#pragma once

#include <cstdint>

#include "lib/platform/xbm.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XActor;

constexpr int16_t kVideoWidth = 320;
constexpr int16_t kVideoHeight = 200;
constexpr int32_t kVideoPictureBytes = 64000;
constexpr int32_t kVideoHeaderBytes = 16;
// The largest frame the player takes (the size of its frame handle).
constexpr int32_t kVideoFrameBytes = 128000;
constexpr int16_t kVideoBlocks = 1000;
// The user word A of the film actor that shows the video.
constexpr int16_t kVideoActorA = 123;
constexpr int16_t kVideoActorLayer = 12700;

constexpr uint16_t kVideoOffsetCopy = 0x7FFD;
constexpr uint16_t kVideoUnchanged = 0x7FFE;
constexpr uint16_t kVideoMaskedCopy = 0x7FFF;

// The one video of the running scene. Frames are decoded into the spare
// picture, which then changes places with the one shown.
struct StreamVideo {
    XHandle frame = 0;  // the frame read last (its length, then its data)
    XBitmap shown{};    // the frame shown, which the next one is coded against
    XBitmap next{};     // the spare picture the next frame is decoded into
    int16_t headerRead = 0;
    int16_t framesLeft = 0;
    int16_t on = 0;
};

// Decodes one frame of `size` bytes coded against the previous picture
// `reference` into `output`, a picture of its own (64,000 bytes each), every
// pixel of which is written: from the frame data, or from the previous
// picture where a block or a run keeps it. 1; 0 for a frame that fails the
// checks (then `output` holds no picture to show).
int16_t DecodeStreamFrame(const uint8_t* reference, const uint8_t* data, int32_t size, uint8_t* output);

// Makes the film actor the video actor: the frame handle and both pictures
// (black), the actor's update and draw callbacks, layer 12700, a black
// screen palette and a cleared canvas; the video is on and its header is
// read on the first update. 0, with nothing kept, when memory is short.
int16_t StartStreamVideo(XActor* actor);
// The end of the scene's video: the stream's head entry dropped, the video
// off and its memory freed. Nothing when no video was started.
void StopStreamVideo();
int16_t StreamVideoStarted();

// The video actor's update callback: one frame read and decoded per view
// frame while the actor is visible, the video on and no screen transition
// of the films pending. At the end of the frames, a short read or a frame
// that fails the checks the actor is switched off.
void ReadStreamFrame(XActor* actor);
// The video actor's draw callback: with redraw set, the frame at (0, 0) on
// the canvas and the whole screen marked for redraw (1); else 0.
int16_t DrawStreamFrame(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                        int16_t redraw);

// The video's state, for tests.
const StreamVideo& GetStreamVideo();
// Forgets the video without freeing anything, as the program starts (tests
// call it first).
void ResetVideoState();
