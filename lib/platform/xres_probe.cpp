// XRES, the probe's revision: container files are opened, positioned and
// closed with the run-time's own calls, without a medium check.
#include "lib/platform/xres.h"

pc::File* XResFileOpenStream(const char* path) { return pc::fopen(path, "rb"); }

int16_t XResFileSeekStream(pc::File* stream, int32_t offset, int16_t origin) {
    return pc::fseek(stream, offset, origin) == 0 ? 1 : 0;
}

void XResFileCloseStream(pc::File* stream) { pc::fclose(stream); }
