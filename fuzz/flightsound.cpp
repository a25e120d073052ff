// Fuzz target: the flight's three sound bank loaders. The first byte of the
// input picks the loader (the music store, the effect banks, the mission
// voice bank); the rest becomes its bank. A bank may load in part or not at
// all, never crash, read outside its buffers or the file, stop at the
// disk-error box, or leave a handle, a lock or a file behind once the store
// and the slots are freed.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/flight/flightglobals.h"
#include "game/flight/pilotscore.h"
#include "game/sim/mission.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo_flightsound.h"
#include "tools/lib/musicseg.h"
#include "tools/lib/pqd.h"
#include "tools/lib/sfxsynth.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFinished = 7;
constexpr int kStopped = 99;  // the disk-error box waited for a key
const char* const kFiles[3] = {"QENDEMO/RESOURCE/ADLIB.PQD", "QENDEMO/RESOURCE/SFXBLAST.PQD",
                               "QENDEMO/VOICE/1M1/1M1.PQD"};

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Encode(const tools::PqdContainer& c) {
    std::vector<uint8_t> bytes;
    std::string error;
    tools::PqdEncode(c, tools::PqdForm::Directory, bytes, error);
    return bytes;
}

// One machine and memory manager for the whole run; C: is a host folder of
// our own, which also serves as the CD of the voice bank.
struct Env {
    fs::path root = fs::temp_directory_path() / ("fuzz_flightsound_" + std::to_string(::getpid()));
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};
    std::vector<uint8_t> cache = std::vector<uint8_t>(32768);
    int16_t handles = 0;

    Env() {
        fs::remove_all(root);
        Write(root / "QENDEMO/RESOURCE/SFXDOE.PQD", Encode(tools::DemoDoeBank()));
        machine.dos().mount('C', root.string(), pc::DriveKind::HardDisk);
        machine.stopAfterTicks(1ull << 40, kStopped);
        XLibSetCheckLevel(1);
        XMemStartup(&pools, 20480, 20480, 0x400000, 2);
        XMemInit(&pools);
        machine.run([] {
            pc::Machine::current().dos().selectDrive(2);
            pc::chdir("\\QENDEMO");
            return kFinished;
        });
        // Every voice slot wanted: 16 messages and three goal texts.
        Mission.loadedMessages = 16;
        for (MissionMessage& m : Mission.messages) m.text[0] = 'm';
        for (auto& text : Mission.header.goalText) text[0] = 'g';
        FlightKind = FlightKindCampaign;
        CampaignPlace = {0, 0};
        FlightCdDrive = 'c';
        handles = XMemHandleCount;
    }
    ~Env() { fs::remove_all(root); }
};

Env& TheEnv() {
    static Env env;
    return env;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    const int loader = size > 0 ? data[0] % 3 : 0;
    Write(env.root / kFiles[loader], size > 0 ? std::vector<uint8_t>(data + 1, data + size) : std::vector<uint8_t>{});
    FlightGlobals.buffers.musicStore = env.cache.data();
    const int code = env.machine.run([loader] {
        if (loader == 0) {
            if (LoadMusicStore("RESOURCE\\ADLIB.PQD") != 0)
                for (int32_t i = 0; i < MusicStoreCount; ++i) CacheMusicResource(i);
            FreeMusicStore();
        } else if (loader == 1) {
            LoadFlightSoundBanks("RESOURCE\\SFXBLAST.PQD");
            FreeSoundSlots();
        } else {
            LoadMissionVoiceBank();
            FreeSoundSlots();
        }
        return kFinished;
    });
    if (code != kFinished) std::abort();
    if (XMemLockCount != 0 || XMemHandleCount != env.handles || env.machine.dos().openFiles() != 0) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    tools::PqdContainer music;
    for (const char* name : {"tro-in", "tro-01", "s-win-1"})
        tools::PqdAdd(music, "KXSQ", name, tools::ComposeMusicSegment(name));
    tools::PqdContainer effects;
    for (int e : {4, 25, 39}) tools::PqdAdd(effects, "VOC ", "SFX" + std::to_string(e), tools::SynthEffectVoc(e));
    tools::PqdContainer voice;
    for (uint32_t c = 0; c < 4; ++c) tools::PqdAdd(voice, "VOC ", "MSG" + std::to_string(c), tools::SynthSpeechVoc(c, 1));
    const tools::PqdContainer* banks[3] = {&music, &effects, &voice};
    for (uint8_t b = 0; b < 3; ++b) {
        std::vector<uint8_t> bytes = Encode(*banks[b]);
        bytes.insert(bytes.begin(), b);
        seeds.push_back(bytes);
    }
    return seeds;
}
