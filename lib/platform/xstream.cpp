#include "lib/platform/xstream.h"

#include "lib/platform/notyet.h"

namespace {

struct XStreamSettings {
    int32_t bytesPerTick = 8192;
};

XStreamSettings xstreamSettings;

}  // namespace

int32_t XStreamStep(int32_t*, uint16_t*) {
    NOT_YET_BUILT();
    return 0;  // no stream queued: nothing is read
}

int32_t XStreamAccountRead(int32_t) {
    NOT_YET_BUILT();
    return 0;
}

int32_t& XStreamBytesPerTick() { return xstreamSettings.bytesPerTick; }
