#include "setup/install/soundset.h"

#include <string>

#include "lib/platform/xtimer.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpal.h"
#include "lib/present/xview.h"
#include "pc/kalix/kxsetup.h"
#include "pc/pc.h"
#include "setup/install/demofiles.h"
#include "setup/install/dialog.h"
#include "setup/install/instmain.h"
#include "setup/install/marker.h"

namespace {

constexpr int16_t kNoInstallGroup = 10;
constexpr const char* kSetupProgram = "kalix.exe";
constexpr const char* kConfigName = "\\kalix.ini";

// The screen black, the palettes and the timer gone, the start's video mode.
void LeaveGraphics() {
    XRect whole{};
    XRectSet(&whole, 0, 0, DisplayWidth, DisplayHeight);
    XRect saved{};
    XCanvasGetClip(&saved);
    XCanvasResetClip();
    XCanvasEraseRect(&whole);
    XCanvasShowRect(&whole);
    XCanvasSetClip(&saved);
    XPalShutdown();
    XTimerRemove();
    XVideoRestoreMode();
}

// The installer's display again, with its timer and palettes, the whole
// screen to be redrawn.
void ReturnToGraphics() {
    SetInstallerDisplay();
    XTimerReinstall();
    XPalInit();
    ShowInstallerPalettes();
    XViewRequestRedraw();
    XDirtyUseFull();
}

enum class RecordedInstall : uint8_t { None, Install, NoCd };

// Whether the marker's folder is an install, told with the CD: asked for
// while it is out, and told again when it went out meanwhile.
RecordedInstall TellRecordedInstall(const char* path) {
    const std::string source = DemoSourceFolder(path);
    for (;;) {
        if (IsDemoInstalled() != 0) return RecordedInstall::Install;
        if (SourceReadable(source)) return RecordedInstall::None;
        if (!EnsureSourceReadable(source)) return RecordedInstall::NoCd;
    }
}

bool IsFile(const std::string& path) {
    unsigned attributes = 0;
    return pc::dosGetFileAttr(path.c_str(), &attributes) == 0 && (attributes & pc::A_SUBDIR) == 0;
}

}  // namespace

SoundSetupOutcome RunSoundSetupProgram() {
    const SoundSetupOutcome outcome = RunSoundSetupQuietly();
    TellSoundSetupOutcome(outcome);
    return outcome;
}

void TellSoundSetupOutcome(SoundSetupOutcome outcome) {
    if (outcome == SOUND_SETUP_NO_INSTALL) ShowMessageGroup(kNoInstallGroup);
    if (outcome == SOUND_SETUP_FAILED)
        ShowChoiceBox(kSoundSetupFailedLine1, kSoundSetupFailedLine2, InstallerLine(INST_LINE_OKAY), nullptr, nullptr);
}

SoundSetupOutcome RunSoundSetupQuietly() {
    char path[kMarkerLineSize] = "";
    if (FindInstallMarker() != 0) ReadInstallMarker(path);
    // Only into a folder that is an install: a marker that names a folder of
    // the user's is no place to write. An install is told with the CD,
    // asked for while it is out (FAIL: the set-up does not run), and told
    // again right before the set-up writes.
    if (path[0] != 0) {
        switch (TellRecordedInstall(path)) {
            case RecordedInstall::Install: break;
            case RecordedInstall::NoCd: return SOUND_SETUP_FAILED;
            case RecordedInstall::None: path[0] = 0; break;
        }
    }
    if (path[0] == 0) return SOUND_SETUP_NO_INSTALL;
    const std::string searchPath = std::string(".;") + path;
    const std::string config = std::string(path) + kConfigName;
    const char* const argv[] = {kSetupProgram, searchPath.c_str(), kSetupProgram, config.c_str()};
    LeaveGraphics();
    const int code = pc::spawnlp(kSetupProgram, 4, argv);
    ReturnToGraphics();
    // A set-up that could not write its file kept the last one: not done.
    pc::kxFinishIniSwap(config);
    return code == 0 && IsFile(config) ? SOUND_SETUP_DONE : SOUND_SETUP_FAILED;
}

int16_t IsDemoPlayable() {
    // The configuration first: telling an install costs reads of the CD.
    char path[kMarkerLineSize] = "";
    if (FindInstallMarker() != 0) ReadInstallMarker(path);
    if (path[0] == 0 || !IsFile(std::string(path) + kConfigName)) return 0;
    return TellRecordedInstall(path) == RecordedInstall::Install ? 1 : 0;
}

RecordedDemo TellRecordedDemo() {
    if (IsDemoPlayable() != 0) return RecordedDemo::Playable;
    char path[kMarkerLineSize] = "";
    if (FindInstallMarker() != 0) ReadInstallMarker(path);
    // A configuration in place is no set-up missing, whatever kept PLAY
    // from being offered.
    if (path[0] == 0 || IsFile(std::string(path) + kConfigName)) return RecordedDemo::None;
    return IsDemoInstalled() != 0 ? RecordedDemo::SetUpMissing : RecordedDemo::None;
}

void FinishInterruptedSoundSetup() {
    char path[kMarkerLineSize] = "";
    if (FindInstallMarker() != 0) ReadInstallMarker(path);
    if (path[0] == 0) return;
    const std::string config = std::string(path) + kConfigName;
    if (IsFile(config) || !IsFile(pc::kxIniCopyName(config, 'O')) || !IsInstallFolder(path)) return;
    pc::kxFinishIniSwap(config);
}

int16_t RunSoundCardSetup() {
    RunSoundSetupProgram();
    return 1;
}
