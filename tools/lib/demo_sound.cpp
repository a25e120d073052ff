/*
 * Builds the music and sound files of the demo tree: the engine bundle executable, its driver
 * configuration, a theme sequence and a synthesised chime. DemoWriteSound drives the rest. It
 * encodes the bundle, writes it, and then reads those same bytes back to derive the INI, so the
 * configuration always matches the bundle just written. It then creates the CD's KXDEMO folder
 * before writing the sequence and the sound into it. Every encoder or reader failure becomes a
 * runtime_error carrying that encoder's message, which stops the build.
 */
#include "tools/lib/demo_sound.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "pc/kalix/kxbundle.h"
#include "pc/kalix/kxsetup.h"
#include "tools/lib/kxbundle.h"
#include "tools/lib/kxseq.h"
#include "tools/lib/voc.h"

namespace tools {

std::vector<uint8_t> DemoKalixExe() {
    std::vector<uint8_t> exe;
    std::string error;
    // The encoder reports failure through its return value and the error string; throwing here
    // keeps a broken bundle from being written.
    if (!KxBundleEncode(KxDemoBundle(), exe, error)) throw std::runtime_error("KALIX.EXE: " + error);
    return exe;
}

std::vector<uint8_t> DemoThemeSequence() {
    KxSeqSpec s;
    s.ticksPerBeat = 96;
    s.beatsPerMeasure = 4;
    s.tempo = 500'000;
    // Part p takes programs[p]; the notes below address the parts by these same indices 0..10.
    const uint8_t programs[11] = {5, 3, 2, 2, 6, 1, 0, 4, 2, 7, 7};
    for (int p = 0; p < 11; ++p) s.programs[p] = programs[p];
    s.chunks.resize(2);
    std::vector<KxSeqEventIn>& c = s.chunks[0];
    // 96 ticks per beat times 4 beats per measure gives 384 ticks, so beat b of a measure starts
    // at b * 96.
    const uint32_t measure = 384;
    // C, A minor, F, G, twice: roots and chord tones.
    const uint8_t roots[8] = {48, 45, 41, 43, 48, 45, 41, 43};
    // Semitones from root to third: 4 (major) for C, F and G, and 3 (minor) for the A roots (45).
    const uint8_t thirds[8] = {4, 3, 4, 4, 4, 3, 4, 4};
    const uint8_t melody[16] = {72, 76, 79, 76, 72, 76, 81, 79, 77, 76, 74, 72, 74, 71, 67, 71};
    for (uint32_t m = 0; m < 8; ++m) {
        // Measure m starts at m * 384, e.g. measure 3 at tick 1152.
        uint32_t t = m * measure;
        uint8_t r = roots[m];
        // Markers are numbered 1..8 by measure; only the eighth (m == 7) gets type 2.
        KxSeqMarker(c, t, static_cast<uint8_t>(m + 1), m == 7 ? 2 : 1);
        // Part 1 plays the root an octave down on every beat, e.g. root 48 gives note 36 at t,
        // t+96, t+192 and t+288.
        for (uint32_t b = 0; b < 4; ++b) KxSeqNote(c, t + b * 96, 1, static_cast<uint8_t>(r - 12), 110, 80);
        // Held notes last 376 ticks, so they end 8 ticks before the next measure's chord starts.
        KxSeqNote(c, t, 2, static_cast<uint8_t>(r + 12), 70, measure - 8);
        KxSeqNote(c, t, 3, static_cast<uint8_t>(r + 12 + thirds[m]), 70, measure - 8);
        // r + 19 is the fifth an octave above the root.
        KxSeqNote(c, t, 8, static_cast<uint8_t>(r + 19), 60, measure - 8);
        // Two melody notes per measure, at t and t + 192; index 2m + h walks the 16 melody notes
        // exactly once over the eight measures.
        for (uint32_t h = 0; h < 2; ++h)
            KxSeqNote(c, t + h * 192, 0, melody[(2 * m + h) % 16], 100, 180);
        KxSeqNote(c, t + 288, 4, static_cast<uint8_t>(r + 36), 60, 90);
        KxSeqNote(c, t + 96, 5, static_cast<uint8_t>(r + 24), 40, 180);
        KxSeqNote(c, t + 48, 6, static_cast<uint8_t>(r + 28), 50, 40);
        KxSeqNote(c, t + 240, 7, static_cast<uint8_t>(r + 31), 60, 40);
        // Eight notes 48 ticks apart on part 9, with velocity alternating 90 on even and 50 on odd
        // steps.
        for (uint32_t e = 0; e < 8; ++e) KxSeqNote(c, t + e * 48, 9, 80, e % 2 ? 50 : 90, 20);
        KxSeqNote(c, t, 10, 40, 110, 30);
        KxSeqNote(c, t + 192, 10, 40, 110, 30);
    }
    // This event is pushed directly at tick 4 * 384 = 1536, the start of the fifth measure.
    c.push_back({4 * measure, pc::KXSQ_CARRY_SET, 0, 1, 0, 0});
    // Chunk 0 ends at 8 * 384 = 3072 ticks, right after the eighth measure.
    KxSeqChunkEnd(c, 8 * measure);
    // The second chunk holds only an end event, at tick 96.
    KxSeqEnd(s.chunks[1], 96);
    std::vector<uint8_t> out;
    std::string error;
    if (!KxSeqEncode(s, out, error)) throw std::runtime_error("theme: " + error);
    return out;
}

std::vector<uint8_t> DemoChimeVoc() {
    const uint32_t rate = 22'050;
    // One second of audio: rate samples at rate samples per second.
    std::vector<int16_t> samples(rate);
    for (uint32_t i = 0; i < rate; ++i) {
        double t = static_cast<double>(i) / rate;
        // Two partials at 880 and 1320 Hz under an exp(-4t) decay; at t = 1 the envelope is about
        // 0.018 of its start.
        double v = std::exp(-4.0 * t) * (std::sin(2 * M_PI * 880 * t) + 0.5 * std::sin(2 * M_PI * 1320 * t));
        // The partials sum to at most 1.5 in magnitude, so scaling by 12000 peaks near 18000,
        // within int16_t range.
        samples[i] = static_cast<int16_t>(std::lround(12000.0 * v));
    }
    return VocEncode16(rate, samples);
}

void DemoWriteSound(DemoTree& tree) {
    std::vector<uint8_t> exe = DemoKalixExe();
    DemoWrite(tree, tree.install / "KALIX.EXE", exe, "music engine bundle: kalix.eng, music, digital, speaker drivers");
    pc::KxBundleInfo info;
    pc::KxIni ini;
    std::string error;
    // The INI is derived by reading back the exe bytes just written; either step failing aborts,
    // with error holding only the reader's message.
    if (!pc::kxReadBundle(exe, info, error) || !pc::kxIniForBundle(exe, info, true, ini))
        throw std::runtime_error("KALIX.INI: the demo bundle does not read: " + error);
    DemoWrite(tree, tree.install / "KALIX.INI", pc::kxIniEncode(ini), "driver configuration: music and digital sound");
    std::error_code ec;
    // The error_code overload does not throw, and an existing folder is not an error; the check
    // below turns a real failure into an exception.
    std::filesystem::create_directories(tree.cd / "KXDEMO", ec);
    if (ec) throw std::runtime_error((tree.cd / "KXDEMO").string() + ": cannot create: " + ec.message());
    DemoWrite(tree, tree.cd / "KXDEMO" / "THEME.KSQ", DemoThemeSequence(), "music sequence for the player (kxplay)");
    DemoWrite(tree, tree.cd / "KXDEMO" / "CHIME.VOC", DemoChimeVoc(), "digital sound for the player (kxplay)");
}

}  // namespace tools
