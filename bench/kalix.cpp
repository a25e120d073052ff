// The music engine's service routine: 60 s of audio with a sequence holding
// 16 parts (every voice of the synthesiser busy) and 8 digital sounds, as
// the timer calls it (every second tick of 4773). The counter core_percent
// is the service's CPU time over the audio's length, in percent of one core
// (the goal is under 1%).
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "pc/audio.h"
#include "pc/kalix/kalix.h"
#include "pc/kalix/kxengine.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tools/lib/kxseq.h"
#include "tools/lib/lxmodule.h"
#include "tools/lib/voc.h"

namespace {

constexpr double kSeconds = 60;
// Handle h is g_sounds[h - 1]: handle 1 is the sequence, handles 2 to 9 the eight sounds.
std::vector<std::vector<uint8_t>> g_sounds;

// The engine reaches each sound's bytes and length only through these two callbacks, which the
// init record carries.
intptr_t DataOf(intptr_t h) { return reinterpret_cast<intptr_t>(g_sounds[h - 1].data()); }
intptr_t SizeOf(intptr_t h) { return static_cast<intptr_t>(g_sounds[h - 1].size()); }

// Part p plays program p; each of four beats, 96 apart, sounds one note on all 16 parts, and part
// 15 on beat 3 gets pitch 36 + 45 + 3 = 84.
std::vector<uint8_t> Busy() {
    tools::KxSeqSpec s;
    for (int p = 0; p < 16; ++p) s.programs[p] = static_cast<uint8_t>(p);
    s.chunks.resize(1);
    for (uint32_t beat = 0; beat < 4; ++beat)
        for (uint8_t p = 0; p < 16; ++p) {
            tools::KxSeqNote(s.chunks[0], beat * 96, p, static_cast<uint8_t>(36 + p * 3 + beat), 100, 150);
        }
    // The loop at 384, four beats in, returns to 0, so the sequence keeps every part busy for the
    // whole minute.
    tools::KxSeqLoop(s.chunks[0], 384, 0);
    std::vector<uint8_t> out;
    std::string error;
    tools::KxSeqEncode(s, out, error);
    return out;
}

std::vector<uint8_t> LongVoc(int k) {
    // kSeconds + 1 seconds at 11,025 Hz is 672,525 samples, so each sound outlasts the timed
    // minute.
    std::vector<int16_t> samples(static_cast<size_t>(11025 * (kSeconds + 1)));
    // A sawtooth from -10000 to 9999 whose slope depends on k, so the eight sounds differ.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * (7 + k)) % 20000 - 10000);
    return tools::VocEncode16(11025, samples);
}

void BM_ServiceMinuteOfAudio(benchmark::State& state) {
    g_sounds.clear();
    g_sounds.push_back(Busy());
    for (int k = 0; k < 8; ++k) g_sounds.push_back(LongVoc(k));
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    pc::outp(0x43, 0x36);
    pc::outp(0x40, 4773 & 0xFF);
    pc::outp(0x40, 4773 >> 8);
    tools::LxImage engine, music, digital;
    std::string error;
    std::vector<uint8_t> bytes;
    // The same byte vector is reused for each module; each one is encoded, then loaded into its
    // own image.
    tools::LxEncode(tools::KxModule("kalix.eng", true, pc::KX_CLASS_ENGINE), bytes, error);
    tools::LxLoad(bytes, engine, error);
    tools::LxEncode(tools::KxModule("music.drv", false, pc::KX_CLASS_MUSIC), bytes, error);
    tools::LxLoad(bytes, music, error);
    tools::LxEncode(tools::KxModule("digital.drv", false, pc::KX_CLASS_DIGITAL), bytes, error);
    tools::LxLoad(bytes, digital, error);
    char names[2][46] = {"music.drv", "digital.drv"};
    pc::KxInitRecord record{};
    record.slot[pc::KX_SLOT_SOUND_DATA] = reinterpret_cast<intptr_t>(&DataOf);
    record.slot[pc::KX_SLOT_SOUND_SIZE] = reinterpret_cast<intptr_t>(&SizeOf);
    record.slot[pc::KX_SLOT_DRIVER1] = reinterpret_cast<intptr_t>(music.address());
    record.slot[pc::KX_SLOT_DRIVER2] = reinterpret_cast<intptr_t>(digital.address());
    record.slot[pc::KX_SLOT_DRIVER1_ENTRY] = reinterpret_cast<intptr_t>(names[0]);
    record.slot[pc::KX_SLOT_DRIVER2_ENTRY] = reinterpret_cast<intptr_t>(names[1]);
    // A null entry means the engine did not bind, and the benchmark stops before any call.
    pc::KxEntry entry = pc::kalixBind(engine.address());
    if (entry == nullptr) {
        state.SkipWithError("the engine does not bind");
        return;
    }
    auto call = [&](int32_t op, std::vector<intptr_t> a) { return entry(op, a.data(), static_cast<int32_t>(a.size())); };
    call(pc::KX_OP_INITIALIZE, {reinterpret_cast<intptr_t>(&record)});
    auto service = reinterpret_cast<pc::KxServiceRoutine>(record.slot[pc::KX_SLOT_SERVICE]);
    // Two ticks of 4773 make one call: 60 × 1,193,182 / 9546 is about 7499.6, truncated to 7499
    // calls.
    const int calls = static_cast<int>(kSeconds * 1193182.0 / (2 * 4773));
    int voices = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Starting the nine handles is kept out of the timing.
        for (intptr_t h = 1; h <= 9; ++h) call(pc::KX_OP_START_SOUND, {h, 0});
        state.ResumeTiming();
        // std::clock counts process CPU time, not wall time.
        std::clock_t from = std::clock();
        for (int i = 0; i < calls; ++i) service();
        cpu += static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC;
        state.PauseTiming();
        // Voices are read before the sounds are stopped, so the figure shows what the minute left
        // busy.
        voices = machine.kalix().synthVoices();
        call(pc::KX_OP_STOP_ALL, {});
        state.ResumeTiming();
    }
    // For example, 0.3 s of CPU over one 60 s iteration gives 0.5.
    state.counters["core_percent"] = 100.0 * cpu / (static_cast<double>(state.iterations()) * kSeconds);
    state.counters["synth_voices"] = voices;
}
BENCHMARK(BM_ServiceMinuteOfAudio)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
