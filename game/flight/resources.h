// Flight start-up resources: the flight's memory handles, the string table,
// the flight fonts, the sound banks and the music store; the model and
// bitmap banks with the hardpoint scan of each craft model; the whole-file
// and image-list readers; the unlock and relock of the flight's buffers
// around allocations; and the release of everything at the end of a flight.
//
// Model banks: "SPECIES", "SPECIES2" and "SPECIES3" (".PQD") in RES640\ in
// mode 101h, RES320\ otherwise; PQD containers read by position: the
// 16-byte header entry whose size is the directory's length, the directory
// (16 bytes per entry: type, name, u32 size), then every entry as its own
// 16-byte entry and its data, in directory order. Which entry an object
// type's shape is comes from its ObjectType row (game/sim/types.h): bank
// number and bank entry, for rows whose use byte has UseModelBank. An entry
// is one of
//   a polygon model (TypePolygonModel): a 16-bit word that is dropped, then
//     the shape (game/render/shape.h), kept in a handle of its own;
//   a set of bitmap frames (TypeBitmapFrames): u32 a, u32 b, then the frame
//     data; the handle holds a + b x bytes per pixel bytes: a, b and the
//     data, the rest for the palette indexes that RemapImageToPalette
//     (game/render/viddrv.h) writes.
// A bank whose directory does not fit the work buffer or is not whole
// entries, an entry that runs past the end of the file, a model of 2 bytes
// or less, or a frame set below 8 bytes or larger than its a + b x bytes per
// pixel ends the flight through fatal text 1 with the bank's name.
#pragma once

#include <cstdint>

// Allocates the flight handles; loads STRINGS.DAT, the flight fonts, the
// sound banks and the music store; draws the first loading line. A handle
// that cannot be had ends the flight through fatal text 0 (the strings
// handle at once, the others once STRINGS.DAT is loaded); a missing
// STRINGS.DAT or font file through fatal text 1. The flight display must be
// set up (SetupFlightDisplay) and the flight palette loaded before.
void LoadFlightResources();

// Unlocks the locked flight handles, frees every flight handle, the music
// store, the sound slots, the cockpit's view banks and every shape handle;
// the string table goes back to its built-in texts.
void FreeFlightResources();

// load 1: reads STRINGS.DAT into the strings handle and binds it; load 0:
// the handle may have moved: relocks it and rebinds. Both then write the
// address of text 615 + c into the display-name column of every CraftType.
void LoadStringsFile(int16_t load);

// Loads the shape of every object type the flight needs from the three
// model banks: the number of banks read (3).
int16_t LoadModelBanks();

// Fills object type t's radii and, unless craftType is NotCraft, craft type
// craftType's extents, scale, docking and viewpoint offsets, weapon kinds
// and mounts from the model's header, components and hardpoints. `model` is
// the shape as its handle holds it (`size` bytes); nothing outside it is
// read, and hardpoint codes outside 0..33 count as nothing.
void ScanModelHardpoints(const uint8_t* model, int32_t size, uint8_t craftType, uint16_t t);

// Unlock the flight music store (music on), the strings, both fonts, the
// view, work and input buffers; relock them and point every user at their
// new addresses. Callers bracket every allocation with them. Each does
// nothing when the buffers already are in that state.
void UnlockFlightBuffers();
void LockFlightBuffers();

// Reads the file `name` of the data directory whole into `destination`
// (room for `capacity` bytes): the bytes read. The name goes into the path
// buffer; a missing file, or one larger than the capacity, ends the flight
// through fatal text 1 with its name. No disc retry.
int32_t ReadWholeFile(const char* name, uint8_t* destination, int32_t capacity);

// Reads the image list `name` (images back to back, each ended by 0xFF):
// drops the first `skip` images, then stores `count` images from the image
// memory at ImageWriteAddress (advanced past each) and their addresses in
// SharedImageTable from index `first`. Past the end of the file, or once an
// image does not fit before ImageMemoryEnd, every further entry is a
// one-byte image (0xFF); entries past the table's end are not stored. The
// file is opened with the disc retry and the disk-error box.
void LoadImageList(const char* name, uint16_t first, uint16_t count, uint16_t skip);
