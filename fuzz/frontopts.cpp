// Fuzz target: the front options file, foption.cfg, read at start-up.
// Whatever the bytes, every option comes out inside its range; a file
// shorter than its 26 bytes leaves the defaults, a longer one is read by
// its first 26; a file of in-range values reads back as written, and what
// the reader gives, written again, reads back the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/seeds.h"
#include "game/front/frontopts.h"
#include "game/front/startenv.h"

namespace {

FuzzDrive& Drive() {
    static FuzzDrive drive{"frontopts"};
    return drive;
}

bool InRange(const FrontOptions& o) {
    for (int16_t v : {o.musicOn, o.effectsOn, o.speechOn, o.captions, o.cutScenes, o.backupBeforeMission,
                      o.revertAfterDeath})
        if (v != 0 && v != 1) return false;
    for (int16_t v : {o.musicVolume, o.effectsVolume, o.speechVolume})
        if (v < 0 || v > kFrontVolumeMax) return false;
    return o.difficulty >= 0 && o.difficulty <= 2 && (o.displayChoice == 0 || o.displayChoice == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzDrive& drive = Drive();
    std::filesystem::create_directories(drive.root / "QENDEMO");
    {
        std::ofstream out(drive.root / "QENDEMO" / "FOPTION.CFG", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    drive.machine.run([&] {
        InstallDrive = 'C';
        std::copy_n("QENDEMO", 8, InstallDirectory);
        ResetFrontOptionsState();
        LoadFrontOptions();
        const FrontOptions read = CurrentFrontOptions;
        if (!InRange(read)) std::abort();
        FrontOptions decoded;
        if (DecodeFrontOptions(data, size, decoded) != (size >= kFrontOptionsFileSize)) std::abort();
        if (size < kFrontOptionsFileSize) {
            if (read != FrontOptions{}) std::abort();
            return 0;
        }
        if (read != decoded) std::abort();
        const auto again = EncodeFrontOptions(read);
        FrontOptions twice;
        if (!DecodeFrontOptions(again.data(), again.size(), twice) || twice != read) std::abort();
        // The file's own values, before any is brought into range.
        FrontOptions raw;
        int16_t* fields[] = {&raw.musicOn,    &raw.effectsOn,     &raw.speechOn,     &raw.musicVolume,
                             &raw.effectsVolume, &raw.speechVolume, &raw.captions,    &raw.cutScenes,
                             &raw.difficulty, &raw.backupBeforeMission, &raw.revertAfterDeath};
        size_t at = 0;
        for (int16_t* field : fields) {
            *field = static_cast<int16_t>(data[at] | data[at + 1] << 8);
            at += 2;
        }
        raw.displayChoice = static_cast<int32_t>(static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                                                 static_cast<uint32_t>(data[at + 2]) << 16 |
                                                 static_cast<uint32_t>(data[at + 3]) << 24);
        if (InRange(raw) && (read != raw || !std::equal(again.begin(), again.end(), data))) std::abort();
        return 0;
    });
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    FrontOptions changed;
    changed.musicVolume = 4;
    changed.cutScenes = 0;
    changed.difficulty = 2;
    changed.displayChoice = 0;
    const auto defaults = EncodeFrontOptions(FrontOptions{});
    const auto written = EncodeFrontOptions(changed);
    std::vector<uint8_t> wild(kFrontOptionsFileSize + 4, 0xFF);
    wild[6] = 0x80;  // a negative volume
    return {
        {defaults.begin(), defaults.end()},
        {written.begin(), written.end()},
        wild,
        {written.begin(), written.end() - 1},
        {},
    };
}
