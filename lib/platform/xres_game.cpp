// XRES, the game's revision: container files go through XFILE, so a disc
// taken out while a container is opened or positioned brings up the
// program's prompt.
#include "lib/platform/xfile.h"
#include "lib/platform/xres.h"

pc::File* XResFileOpenStream(const char* path) { return XFileOpen(path, "rb"); }

int16_t XResFileSeekStream(pc::File* stream, int32_t offset, int16_t origin) {
    return XFileSeek(stream, offset, origin);
}

void XResFileCloseStream(pc::File* stream) { XFileClose(stream); }
