// XFILE: the library's file layer over the run-time's buffered streams.
//
// The game build checks the medium after every failed open, close, seek,
// tell or read: it reads a probe file known to lie on the removable medium.
// When the probe file reads, the medium is in and the failure is real (a
// missing file, a bad argument): the operation fails. When it does not, the
// media callback (the program's "reinsert the disc" prompt) decides: 0 try
// the operation again, anything else fail. Writes are never retried.
//
// Block reads go in chunks of at most 8192 bytes; before each chunk the
// timer counts the ticks that passed, and while stream notification is on a
// chunk that delivered 4096 bytes or more is reported to the streaming
// module, so that frame time and the streaming byte clock stay current
// during long reads.
//
// A retried read starts again where the request began (the stream's error
// state cleared, the position set back) and reads the whole request again.
// A failed close is never retried: the run-time has released the stream
// whatever the answer; it returns 0.
//
// The probe build links an older revision (xfile_probe.cpp): every
// operation is a single stream call without a medium check, its close and
// seek return the run-time's own result (0 on success), and it has neither
// XFileSetRetry, the notification setters nor the byte swaps.
//
// Argument checks (level 1): a null pointer is check 9, a length below 1 is
// check 7, an empty path or a null mode is check 8.
#pragma once

#include <cstdint>

#include "pc/pc.h"

// Asked when a file operation failed and the probe file cannot be read:
// 0 to try again, non-zero to fail.
using XFileMediaCallback = int32_t (*)();

// Longest probe path: the drive letter, the colon, the path and the
// terminator fill the 80-byte name of the medium check.
constexpr int32_t XFILE_PROBE_PATH_MAX = 77;
// Block reads go in chunks of at most this many bytes ...
constexpr int32_t XFILE_CHUNK = 8192;
// ... and chunks of at least this many are reported to the streaming module.
constexpr int32_t XFILE_STREAM_REPORT_MIN = 4096;

// ---------------------------------------------------------------- registration (game build)
// Stores the callback (null for none), the medium's drive letter and the
// probe file's path without the drive (check 7 when longer than
// XFILE_PROBE_PATH_MAX characters; nothing changes then).
void XFileSetRetry(XFileMediaCallback callback, char drive, const char* probePath);
// The medium check: non-zero "stop" (fail the operation), 0 "try again".
int16_t XFileRetryProbe();
void XFileStreamNotifyOn();
void XFileStreamNotifyOff();
int16_t XFileStreamNotify();

// ---------------------------------------------------------------- streams
pc::File* XFileOpen(const char* path, const char* mode);
// 1 closed; 0 the close failed.
int16_t XFileClose(pc::File* stream);
// origin: SEEK_SET, SEEK_CUR, SEEK_END. 1 on success, 0 on failure.
int16_t XFileSeek(pc::File* stream, int32_t offset, int16_t origin);
// The position, or a negative value on failure.
int32_t XFileTell(pc::File* stream);
// 1, 2 or 4 bytes as they lie in the file (little-endian): 1 or 0.
int16_t XFileReadByte(pc::File* stream, uint8_t* out);
int16_t XFileReadWord(pc::File* stream, uint16_t* out);
int16_t XFileReadLong(pc::File* stream, uint32_t* out);
// 1 when all `length` bytes were read, else 0.
int16_t XFileRead(pc::File* stream, void* buffer, int32_t length);
// The low 1, 2 or 4 bytes, little-endian: 1 on success, 0 on a short write.
int16_t XFileWriteByte(pc::File* stream, uint8_t value);
int16_t XFileWriteWord(pc::File* stream, uint16_t value);
int16_t XFileWriteLong(pc::File* stream, uint32_t value);
int16_t XFileWrite(pc::File* stream, const void* data, int32_t length);

// Test hooks (game build): the tick accounting and the streaming report of
// the block read (XTimerAccountTicks and XStreamAccountRead when null).
using XFileAccountTicksFn = int32_t (*)();
using XFileAccountReadFn = int32_t (*)(int32_t bytes);
void XFileSetAccountingForTest(XFileAccountTicksFn ticks, XFileAccountReadFn read);
// Puts the module back as the program starts: no retry callback, drive d,
// notification off, no test hooks (both builds; tests call it first).
void XFileResetState();

// ---------------------------------------------------------------- memory buffers
// Values at buffer + offset, little-endian; the caller's offset moves on by
// the bytes taken or put. These trust the caller to stay inside the buffer.
uint8_t XFileBufGetByte(const void* buffer, int32_t* offset);
uint16_t XFileBufGetWord(const void* buffer, int32_t* offset);
uint32_t XFileBufGetLong(const void* buffer, int32_t* offset);
// Copies n bytes out; returns n.
int32_t XFileBufGet(const void* buffer, void* destination, int32_t* offset, int32_t n);
void XFileBufPutByte(void* buffer, int32_t* offset, uint8_t value);
void XFileBufPutWord(void* buffer, int32_t* offset, uint16_t value);
void XFileBufPutLong(void* buffer, int32_t* offset, uint32_t value);
// Copies n bytes in; returns n.
int32_t XFileBufPut(void* buffer, const void* source, int32_t* offset, int32_t n);

// The bounded forms, for every reader of file data: they carry the buffer's
// size and fail softly. When the bytes would not lie inside [0, size) they
// return 0, leave the offset and the buffer alone and give 0 in `out`; else
// they return 1 (the block forms n).
int16_t XFileBufGetByteBounded(const void* buffer, int32_t size, int32_t* offset, uint8_t* out);
int16_t XFileBufGetWordBounded(const void* buffer, int32_t size, int32_t* offset, uint16_t* out);
int16_t XFileBufGetLongBounded(const void* buffer, int32_t size, int32_t* offset, uint32_t* out);
int32_t XFileBufGetBounded(const void* buffer, int32_t size, void* destination, int32_t* offset, int32_t n);
int16_t XFileBufPutByteBounded(void* buffer, int32_t size, int32_t* offset, uint8_t value);
int16_t XFileBufPutWordBounded(void* buffer, int32_t size, int32_t* offset, uint16_t value);
int16_t XFileBufPutLongBounded(void* buffer, int32_t size, int32_t* offset, uint32_t value);
int32_t XFileBufPutBounded(void* buffer, int32_t size, const void* source, int32_t* offset, int32_t n);

// Byte swaps (game build).
int16_t XFileSwap16(uint16_t value);
uint32_t XFileSwap32(uint32_t value);

// ---------------------------------------------------------------- the two revisions
// What xfile_game.cpp and xfile_probe.cpp each define behind the checked
// entry points above (arguments already checked). `chunked`: a block read
// (chunks, accounting) rather than a single value.
pc::File* XFileDoOpen(const char* path, const char* mode);
int16_t XFileDoClose(pc::File* stream);
int16_t XFileDoSeek(pc::File* stream, int32_t offset, int16_t origin);
int32_t XFileDoTell(pc::File* stream);
int16_t XFileDoRead(pc::File* stream, void* buffer, int32_t length, int16_t chunked);
