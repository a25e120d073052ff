#include "tools/lib/demo_cdvoice.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "tools/lib/demo_flightsound.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/pilotrec.h"
#include "tools/lib/voc.h"

namespace tools {

namespace {

// The even layout's overhead; anything smaller leaves no room for samples.
constexpr uint32_t kSmallest = 50;
// The first two talking-head lines are sized against this, one larger and one exactly equal.
constexpr uint32_t kFirstRead = 0x20000;
constexpr double kPi = 3.14159265358979323846;

std::vector<int16_t> Hum(uint32_t seed, size_t count) {
    std::vector<int16_t> samples(count);
    // Seven pitches from 110 to 182 Hz, stepping by 12, chosen by the seed.
    const double pitch = 110.0 + static_cast<double>(seed % 7) * 12.0;
    const size_t syllable = kCdVoiceRate / 5;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kCdVoiceRate;
        const size_t s = i / syllable;
        const double within = static_cast<double>(i % syllable) / static_cast<double>(syllable);
        // Every fourth syllable is a pause; the others swell and fade.
        const double envelope = (s + seed) % 4 == 3 ? 0.0 : std::sin(kPi * within);
        // The second partial cycles through 600, 900, 1200 and 1500 Hz from syllable to syllable.
        const double formant = 600.0 + 300.0 * static_cast<double>((s * 5 + seed) % 4);
        const double v = 0.6 * std::sin(2 * kPi * pitch * t) + 0.25 * std::sin(2 * kPi * formant * t) +
                         0.1 * std::sin(2 * kPi * pitch * 3 * t);
        // The partials' weights sum to 0.95, so samples stay within plus or minus 8550 and fit
        // int16_t.
        samples[i] = static_cast<int16_t>(std::lround(9000.0 * envelope * v));
    }
    return samples;
}

}  // namespace

std::vector<uint8_t> CdVoiceLineVoc(uint32_t seed, uint32_t bytes) {
    if (bytes < kSmallest) throw std::runtime_error("a voice line of fewer than 50 bytes");
    // Header 26, block 9 header 16, end 1: odd; a silence block adds 7.
    const bool even = bytes % 2 == 0;
    // Two bytes per sample leaves an even remainder only after an odd overhead. Example: 30001 -
    // 43 gives 14979 samples; 131072 - 50 gives 65511 samples.
    const uint32_t overhead = even ? 50 : 43;
    VocBlock hum;
    hum.samples = Hum(seed, (bytes - overhead) / 2);
    std::vector<VocBlock> blocks;
    if (even) {
        VocBlock silence;
        silence.type = 3;
        silence.silence = kCdVoiceRate / 20;
        blocks.push_back(silence);
    }
    blocks.push_back(hum);
    std::vector<uint8_t> out = VocEncode(blocks);
    // Guards the overhead arithmetic against VocEncode's actual layout.
    if (out.size() != bytes) throw std::runtime_error("a voice line of the wrong length");
    return out;
}

std::string DemoMissionVoiceFolder() {
    const PilotRecord pilot = DemoPilotRecord();
    // One-based tour, "M", then the one-based mission number within that tour.
    return std::to_string(pilot.currentTour + 1) + "M" + std::to_string(pilot.tourMissions[pilot.currentTour] + 1);
}

const std::vector<DemoCdVoiceLine>& DemoCdVoiceLines() {
    static const std::vector<DemoCdVoiceLine> lines = [] {
        std::vector<DemoCdVoiceLine> out;
        auto add = [&](const char* form, int count) {
            for (int n = 1; n <= count; ++n) {
                // Odd sizes from 30001 to 109999, spread by multiplying the index by 7919. Index 2
                // gives 30000 + 15838 * 2 + 1 = 61677.
                const uint32_t bytes = 30'000 + static_cast<uint32_t>((out.size() * 7919) % 40'000) * 2 + 1;
                out.push_back({DemoMissionVoiceFolder() + form + std::to_string(n) + ".VOC", bytes});
            }
        };
        add("OB", 5);
        add("PB", 5);
        add("OD", 6);
        add("PD", 6);
        add("OH", 6);
        add("PH", 6);
        add("I", 2);
        // Both overrides are even, so these two lines carry the silence block.
        out[0].bytes = kFirstRead + 60'000;  // more than the first read
        out[1].bytes = kFirstRead;           // exactly the first read
        return out;
    }();
    return lines;
}

const std::vector<DemoCdVoiceLine>& DemoCombatVoiceLines() {
    static const std::vector<DemoCdVoiceLine> lines = [] {
        std::vector<DemoCdVoiceLine> out;
        for (const char* name : {"FM1I1", "FM1I2", "FM1OB1", "FM1OB2", "FM1PB1", "FM1OD1", "FM1OD2", "FM1OH1", "FM1OH2"}) {
            // Odd sizes from 24001 to 63999, spread by index times 6007.
            const uint32_t bytes = 24'000 + static_cast<uint32_t>((out.size() * 6007) % 20'000) * 2 + 1;
            out.push_back({std::string(name) + ".VOC", bytes});
        }
        return out;
    }();
    return lines;
}

namespace {

std::filesystem::path VoiceFolder(const DemoTree& tree, const char* name) {
    const std::filesystem::path folder = tree.cd / "VOICE" / name;
    std::error_code ec;
    // The error_code form reports failure through ec, which is then turned into an exception.
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error(folder.string() + ": cannot create: " + ec.message());
    return folder;
}

}  // namespace

void DemoWriteCdVoice(DemoTree& tree) {
    const std::filesystem::path folder = VoiceFolder(tree, DemoMissionVoiceFolder().c_str());
    // Shared by both lists, so the combat lines continue the numbering after the 36 talking-head
    // lines.
    uint32_t seed = 1;
    for (const DemoCdVoiceLine& line : DemoCdVoiceLines())
        DemoWrite(tree, folder / line.name, CdVoiceLineVoc(seed++, line.bytes),
                  "a voice line of the talking heads or the mission map");

    // The combat screen's first craft, first mission (DEMO.QEN).
    const std::filesystem::path combat = VoiceFolder(tree, "FM1");
    // Only DEMO.QEN's bank is written; if no file has that name, no FM1.PQD is made.
    for (const DemoMissionFile& file : DemoMissionFiles()) {
        if (std::string(file.fileName) != "DEMO.QEN") continue;
        DemoWritePqd(tree, combat / "FM1.PQD", DemoVoiceBank(file.mission), PqdForm::Directory,
                     "voice clips of DEMO.QEN's messages and goal texts, flown from the combat screen");
    }
    for (const DemoCdVoiceLine& line : DemoCombatVoiceLines())
        DemoWrite(tree, combat / line.name, CdVoiceLineVoc(seed++, line.bytes),
                  "a voice line of the combat mission map and its results");
}

}  // namespace tools
