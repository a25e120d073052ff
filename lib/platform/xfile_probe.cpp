// XFILE, the probe's older revision: every operation is one stream call,
// without the medium check; close and seek give the run-time's own result
// (0 on success). Stream notification does not exist here: always off.
#include "lib/platform/xfile.h"

int16_t XFileStreamNotify() { return 0; }

void XFileResetState() {}

pc::File* XFileDoOpen(const char* path, const char* mode) { return pc::fopen(path, mode); }

int16_t XFileDoClose(pc::File* stream) { return static_cast<int16_t>(pc::fclose(stream)); }

int16_t XFileDoSeek(pc::File* stream, int32_t offset, int16_t origin) {
    return static_cast<int16_t>(pc::fseek(stream, offset, origin));
}

int32_t XFileDoTell(pc::File* stream) {
    const long position = pc::ftell(stream);
    return position >= 0 ? static_cast<int32_t>(position) : -1;
}

int16_t XFileDoRead(pc::File* stream, void* buffer, int32_t length, int16_t) {
    const size_t n = static_cast<size_t>(length);
    return pc::fread(buffer, 1, n, stream) == n ? 1 : 0;
}
