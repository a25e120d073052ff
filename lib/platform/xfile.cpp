// XFILE, the part both revisions share: the argument checks of the stream
// operations, the writes (single stream calls, never retried) and the
// memory buffer helpers.
#include "lib/platform/xfile.h"

#include <cstring>

#include "lib/platform/xlib.h"

namespace {

// The module name that every check in this file reports under.
const char* const kModule = "XFILE";

bool PointerOk(const void* pointer) {
    // A null pointer reports the pointer check at level 1; the caller still gets false and returns
    // its own failure value.
    XLIB_CHECK(kModule, XERR_POINTER, pointer != nullptr, 1);
    return pointer != nullptr;
}

bool LengthOk(int32_t length) {
    // Zero counts as bad too, so an empty read or write reports and fails rather than succeeding
    // with nothing done.
    XLIB_CHECK(kModule, XERR_BOUNDS, length > 0, 1);
    return length > 0;
}

// The && stops at the first null, so a call with both pointers null reports once.
bool StreamOk(pc::File* stream, const void* data) { return PointerOk(stream) && PointerOk(data); }

// A block of n bytes at offset lies inside a buffer of `size` bytes.
bool Inside(int32_t size, int32_t offset, int32_t n) {
    // Summed in 64 bits so that an offset near INT32_MAX cannot wrap: with size 10 and offset 8, n
    // of 2 fits but n of 4 does not.
    return size >= 0 && offset >= 0 && n >= 0 && int64_t{offset} + n <= size;
}

bool BufferOk(const void* buffer, const int32_t* offset) { return PointerOk(buffer) && PointerOk(offset); }

// n (1, 2 or 4) bytes at buffer + offset as a little-endian value; the
// offset moves on.
uint32_t TakeLe(const void* buffer, int32_t* offset, int n) {
    const uint8_t* p = static_cast<const uint8_t*>(buffer) + *offset;
    uint32_t value = 0;
    // Built from the highest byte down: bytes 34 12 give 0x1234.
    for (int i = n - 1; i >= 0; --i) value = (value << 8) | p[i];
    *offset += n;
    return value;
}

void PutLe(void* buffer, int32_t* offset, uint32_t value, int n) {
    uint8_t* p = static_cast<uint8_t*>(buffer) + *offset;
    // Lowest byte first: 0x1234 as two bytes is 34 12.
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
    *offset += n;
}

int16_t TakeLeBounded(const void* buffer, int32_t size, int32_t* offset, int n, uint32_t* value) {
    *value = 0;
    if (!BufferOk(buffer, offset) || !Inside(size, *offset, n)) return 0;
    *value = TakeLe(buffer, offset, n);
    return 1;
}

int16_t PutLeBounded(void* buffer, int32_t size, int32_t* offset, uint32_t value, int n) {
    // A put that would pass the end writes nothing and leaves the offset where it was.
    if (!BufferOk(buffer, offset) || !Inside(size, *offset, n)) return 0;
    PutLe(buffer, offset, value, n);
    return 1;
}

// A value of n bytes from the stream; 0 in `value` when the read failed.
int16_t ReadLe(pc::File* stream, int n, uint32_t* value) {
    uint8_t bytes[4];
    int32_t at = 0;
    // chunked 0 sends a single value through the revision's plain read, not the block path with
    // its chunks and accounting.
    const int16_t ok = XFileDoRead(stream, bytes, n, 0);
    *value = ok != 0 ? TakeLe(bytes, &at, n) : 0;
    return ok;
}

int16_t WriteLe(pc::File* stream, uint32_t value, int n) {
    uint8_t bytes[4];
    int32_t at = 0;
    PutLe(bytes, &at, value, n);
    // XFileWrite checks the stream; n is 1, 2 or 4 here, so its length check passes.
    return XFileWrite(stream, bytes, n);
}

}  // namespace

// ---------------------------------------------------------------- streams

pc::File* XFileOpen(const char* path, const char* mode) {
    if (!PointerOk(path)) return nullptr;
    // path is known non-null here, so its first byte may be read; an empty path or a null mode
    // reports the string check.
    const bool named = path[0] != '\0' && mode != nullptr;
    XLIB_CHECK(kModule, XERR_STRING, named, 1);
    if (!named) return nullptr;
    return XFileDoOpen(path, mode);
}

// A null stream gives 0, the same answer as a failed close.
int16_t XFileClose(pc::File* stream) { return PointerOk(stream) ? XFileDoClose(stream) : 0; }

int16_t XFileSeek(pc::File* stream, int32_t offset, int16_t origin) {
    return PointerOk(stream) ? XFileDoSeek(stream, offset, origin) : 0;
}

// -1 for a null stream keeps it apart from a stream at position 0.
int32_t XFileTell(pc::File* stream) { return PointerOk(stream) ? XFileDoTell(stream) : -1; }

int16_t XFileReadByte(pc::File* stream, uint8_t* out) {
    if (!StreamOk(stream, out)) return 0;
    uint32_t value = 0;
    const int16_t ok = ReadLe(stream, 1, &value);
    *out = static_cast<uint8_t>(value);
    return ok;
}

int16_t XFileReadWord(pc::File* stream, uint16_t* out) {
    if (!StreamOk(stream, out)) return 0;
    uint32_t value = 0;
    const int16_t ok = ReadLe(stream, 2, &value);
    *out = static_cast<uint16_t>(value);
    return ok;
}

int16_t XFileReadLong(pc::File* stream, uint32_t* out) {
    // The 4-byte case needs no narrowing, so ReadLe writes straight into out.
    return StreamOk(stream, out) ? ReadLe(stream, 4, out) : 0;
}

int16_t XFileRead(pc::File* stream, void* buffer, int32_t length) {
    if (!StreamOk(stream, buffer) || !LengthOk(length)) return 0;
    // chunked 1 selects the block read with its chunks and accounting.
    return XFileDoRead(stream, buffer, length, 1);
}

int16_t XFileWriteByte(pc::File* stream, uint8_t value) { return WriteLe(stream, value, 1); }
int16_t XFileWriteWord(pc::File* stream, uint16_t value) { return WriteLe(stream, value, 2); }
int16_t XFileWriteLong(pc::File* stream, uint32_t value) { return WriteLe(stream, value, 4); }

int16_t XFileWrite(pc::File* stream, const void* data, int32_t length) {
    if (!StreamOk(stream, data) || !LengthOk(length)) return 0;
    const size_t n = static_cast<size_t>(length);
    // A short write counts as a failure; nothing is retried here.
    return pc::fwrite(data, 1, n, stream) == n ? 1 : 0;
}

// ---------------------------------------------------------------- memory buffers

uint8_t XFileBufGetByte(const void* buffer, int32_t* offset) {
    // A null buffer or offset gives 0 and leaves the offset alone.
    return BufferOk(buffer, offset) ? static_cast<uint8_t>(TakeLe(buffer, offset, 1)) : 0;
}

uint16_t XFileBufGetWord(const void* buffer, int32_t* offset) {
    return BufferOk(buffer, offset) ? static_cast<uint16_t>(TakeLe(buffer, offset, 2)) : 0;
}

uint32_t XFileBufGetLong(const void* buffer, int32_t* offset) {
    return BufferOk(buffer, offset) ? TakeLe(buffer, offset, 4) : 0;
}

int32_t XFileBufGet(const void* buffer, void* destination, int32_t* offset, int32_t n) {
    if (!BufferOk(buffer, offset) || !PointerOk(destination)) return 0;
    // Only negative n reports; n of 0 returns 0 without a report, and neither moves the offset.
    XLIB_CHECK(kModule, XERR_BOUNDS, n >= 0, 1);
    if (n <= 0) return 0;
    std::memcpy(destination, static_cast<const uint8_t*>(buffer) + *offset, static_cast<size_t>(n));
    *offset += n;
    return n;
}

void XFileBufPutByte(void* buffer, int32_t* offset, uint8_t value) {
    // Nothing is written and the offset stays when either pointer is null.
    if (BufferOk(buffer, offset)) PutLe(buffer, offset, value, 1);
}

void XFileBufPutWord(void* buffer, int32_t* offset, uint16_t value) {
    if (BufferOk(buffer, offset)) PutLe(buffer, offset, value, 2);
}

void XFileBufPutLong(void* buffer, int32_t* offset, uint32_t value) {
    if (BufferOk(buffer, offset)) PutLe(buffer, offset, value, 4);
}

int32_t XFileBufPut(void* buffer, const void* source, int32_t* offset, int32_t n) {
    if (!BufferOk(buffer, offset) || !PointerOk(source)) return 0;
    XLIB_CHECK(kModule, XERR_BOUNDS, n >= 0, 1);
    if (n <= 0) return 0;
    std::memcpy(static_cast<uint8_t*>(buffer) + *offset, source, static_cast<size_t>(n));
    *offset += n;
    return n;
}

// ---------------------------------------------------------------- bounded buffer helpers

int16_t XFileBufGetByteBounded(const void* buffer, int32_t size, int32_t* offset, uint8_t* out) {
    // A null out fails before the buffer is looked at, so the offset stays put.
    if (!PointerOk(out)) return 0;
    uint32_t value = 0;
    const int16_t ok = TakeLeBounded(buffer, size, offset, 1, &value);
    *out = static_cast<uint8_t>(value);
    return ok;
}

int16_t XFileBufGetWordBounded(const void* buffer, int32_t size, int32_t* offset, uint16_t* out) {
    if (!PointerOk(out)) return 0;
    uint32_t value = 0;
    const int16_t ok = TakeLeBounded(buffer, size, offset, 2, &value);
    *out = static_cast<uint16_t>(value);
    return ok;
}

int16_t XFileBufGetLongBounded(const void* buffer, int32_t size, int32_t* offset, uint32_t* out) {
    return PointerOk(out) ? TakeLeBounded(buffer, size, offset, 4, out) : 0;
}

int32_t XFileBufGetBounded(const void* buffer, int32_t size, void* destination, int32_t* offset, int32_t n) {
    // The bounds are tested here; XFileBufGet then repeats the pointer tests and copies. n of 0
    // passes the bounds and yields 0.
    if (!BufferOk(buffer, offset) || !PointerOk(destination) || !Inside(size, *offset, n)) return 0;
    return XFileBufGet(buffer, destination, offset, n);
}

int16_t XFileBufPutByteBounded(void* buffer, int32_t size, int32_t* offset, uint8_t value) {
    return PutLeBounded(buffer, size, offset, value, 1);
}

int16_t XFileBufPutWordBounded(void* buffer, int32_t size, int32_t* offset, uint16_t value) {
    return PutLeBounded(buffer, size, offset, value, 2);
}

int16_t XFileBufPutLongBounded(void* buffer, int32_t size, int32_t* offset, uint32_t value) {
    return PutLeBounded(buffer, size, offset, value, 4);
}

int32_t XFileBufPutBounded(void* buffer, int32_t size, const void* source, int32_t* offset, int32_t n) {
    // Same order as the bounded get: bounds first, then the unbounded copy, which moves the offset
    // by n.
    if (!BufferOk(buffer, offset) || !PointerOk(source) || !Inside(size, *offset, n)) return 0;
    return XFileBufPut(buffer, source, offset, n);
}
