#include "setup/probe/vidprobe.h"

#include <cstring>

#include "game/front/hooks.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xdialog.h"
#include "pc/pc.h"

namespace {

constexpr int32_t kPointerPoolBytes = 4096;
constexpr int32_t kLinkTableBytes = 4096;
constexpr int32_t kBlockBytes = 2097152;
constexpr uint16_t kBlockCount = 2;
constexpr uint16_t kProbedMode = 0x101;

XMemPools probePools;

}  // namespace

int16_t ProbeVesaMode() {
    HookBreakVectors();
    XLibStart();
    XMemStartup(&probePools, kPointerPoolBytes, kLinkTableBytes, kBlockBytes, kBlockCount);
    // Without its memory pools the probe tests nothing and answers 0 (mode
    // 101h not available): a yes here would have 640 x 480 chosen on a
    // machine where it was never set.
    int16_t result = 0;
    if (XMemInit(&probePools) != 0) {
        result = XVideoInit(kProbedMode) == 1 ? 1 : 0;
        XVideoRestoreMode();
    }
    XMemShutdown();
    XMemRelease(&probePools);
    RestoreBreakVectors();
    return result;
}

void GetCalibrationText(char* buffer, int16_t size, int16_t kind) {
    static const char* const texts[] = {"Center", "Top/Left", "Bottom/Right"};
    if (buffer == nullptr || size <= 0 || kind < 0 || kind > 2) return;
    std::strncpy(buffer, texts[kind], static_cast<size_t>(size - 1));
    buffer[size - 1] = '\0';
}

int dosMain(int, char*[]) { return ProbeVesaMode(); }
