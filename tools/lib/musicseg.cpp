/*
 * Composes each music segment from its name alone. The name picks a mood style (tempo, bass key,
 * major or minor), or for a sting a style derived from the name's hash. The hash also seeds a
 * linear congruential generator, so a given name always yields the same bytes. Composer writes one
 * measure at a time, each part by its role over a chord from one of four progressions.
 * ComposeMusicSegment chooses the band, arranges the chunks and encodes them with KxSeqEncode,
 * refusing results over the cache slot size.
 */
#include "tools/lib/musicseg.h"

#include <algorithm>
#include <stdexcept>

#include "tools/lib/kxseq.h"

namespace tools {

namespace {

// Sequence time runs at 96 ticks per beat, so a measure of four beats is 384 ticks.
constexpr uint32_t kBeat = 96;
constexpr uint32_t kMeasure = 4 * kBeat;

struct MoodStyle {
    const char* prefix;
    uint32_t tempo;  // microseconds per beat
    uint8_t root;    // key of the bass
    bool minor;
};

// Moods 1..11 in order.
constexpr MoodStyle kStyles[] = {
    {"tro-", 600'000, 50, false},  {"wait-", 666'667, 45, true},  {"klt-", 428'571, 52, true},
    {"pol-", 500'000, 43, false},  {"intr-", 461'538, 48, true},  {"chal-", 400'000, 54, true},
    {"conf-", 413'793, 46, false}, {"panic-", 363'636, 49, true}, {"clim-", 387'097, 50, true},
    {"fail-", 750'000, 41, true},  {"succ-", 521'739, 48, false},
};

// Semitone offsets above the root for scale degrees 0..6.
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
// Chord degrees of the four measures.
constexpr int kProgressions[4][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {5, 3, 0, 4}, {0, 4, 5, 3}};

// Part roles and the timbre (program) each plays.
enum Role : uint8_t { Lead, Bass, PadRoot, PadThird, PadFifth, Counter, Bells, Arp, Organ, Hats, Kick, Snare,
                      High, Stab, Sub, Toms };
// Indexed by Role, so each part's program follows from the role it plays; there are 16 entries for
// the 16 roles.
constexpr uint8_t kRolePrograms[16] = {5, 3, 2, 2, 2, 0, 6, 4, 1, 7, 7, 7, 2, 0, 3, 7};
// The eight-part band of moods 3..11; the six-part sting band follows.
constexpr Role kSmallBand[8] = {Lead, Bass, PadRoot, PadThird, Arp, Hats, Kick, Snare};
constexpr Role kStingBand[6] = {Lead, Bass, PadRoot, PadThird, Bells, Kick};

// A 32-bit FNV-1a hash of the name's bytes; it seeds the composer and shapes the sting styles.
uint32_t Fnv(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

struct Composer {
    const MoodStyle& style;
    uint32_t seed;
    std::vector<Role> roles;  // part i plays roles[i]

    uint32_t Next() {
        // Each call advances the generator and returns bits 16..30, a value in 0..32767; the order
        // in which roles call it therefore shapes the random melody.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    }

    // Key of scale degree d (any integer) above the root, in octave o.
    uint8_t Key(int d, int octave) const {
        const int* scale = style.minor ? kMinor : kMajor;
        // Wraps d into 0..6 and counts whole octaves: d = -1 gives degree 6 one octave down, d = 9
        // gives degree 2 one octave up. With root 50 in major, d = 9 and octave 2 give 50 + 36 + 4
        // = 90. The result is clamped to keys 24..108.
        const int wrapped = ((d % 7) + 7) % 7;
        const int up = (d - wrapped) / 7;
        return static_cast<uint8_t>(std::clamp(style.root + 12 * (octave + up) + scale[wrapped], 24, 108));
    }

    // One measure at t of the chord on `degree`; `drive` 0..5 adds drum
    // and arpeggio notes.
    void Measure(std::vector<KxSeqEventIn>& c, uint32_t t, int degree, int drive) {
        // Part p plays roles[p]; ComposeMusicSegment sets part p's program from the same index.
        for (size_t p = 0; p < roles.size(); ++p) {
            const uint8_t part = static_cast<uint8_t>(p);
            switch (roles[p]) {
            case Lead:
                // Two half-measure notes on beats 1 and 3, each on a random degree 0..4 above the
                // chord, which draws two numbers from the generator per measure.
                for (uint32_t h = 0; h < 2; ++h)
                    KxSeqNote(c, t + h * 2 * kBeat, part, Key(degree + static_cast<int>(Next() % 5), 2), 96,
                              2 * kBeat - 12);
                break;
            case Bass:
                // Notes every two beats (beats 1 and 3), or every beat when drive is above 2.
                for (uint32_t b = 0; b < 4; b += 2 - (drive > 2 ? 1 : 0))
                    KxSeqNote(c, t + b * kBeat, part, Key(degree, 0), 110, kBeat - 8);
                break;
            case PadRoot: KxSeqNote(c, t, part, Key(degree, 1), 64, kMeasure - 8); break;
            case PadThird: KxSeqNote(c, t, part, Key(degree + 2, 1), 60, kMeasure - 8); break;
            case PadFifth: KxSeqNote(c, t, part, Key(degree + 4, 1), 56, kMeasure - 8); break;
            case Counter:
                KxSeqNote(c, t + kBeat, part, Key(degree + 4, 2), 70, kBeat);
                KxSeqNote(c, t + 3 * kBeat, part, Key(degree + 2, 2), 70, kBeat);
                break;
            case Bells: KxSeqNote(c, t + 3 * kBeat / 2, part, Key(degree + 7, 3), 60, kBeat); break;
            case Arp:
                // Four quarter notes, or eight eighths when drive is above 1, cycling through
                // chord degrees +0, +2 and +4.
                for (uint32_t e = 0; e < static_cast<uint32_t>(drive > 1 ? 8 : 4); ++e) {
                    const uint32_t step = drive > 1 ? kBeat / 2 : kBeat;
                    KxSeqNote(c, t + e * step, part, Key(degree + 2 * static_cast<int>(e % 3), 2), 72, step - 6);
                }
                break;
            case Organ: KxSeqNote(c, t, part, Key(degree, 2), 50, kMeasure - 8); break;
            case Hats:
                // Key 88 on four quarters, or eight eighths when drive is above 0; even steps are
                // accented at 80 and odd ones at 50.
                for (uint32_t e = 0; e < static_cast<uint32_t>(4 + (drive > 0 ? 4 : 0)); ++e) {
                    const uint32_t step = drive > 0 ? kBeat / 2 : kBeat;
                    KxSeqNote(c, t + e * step, part, 88, e % 2 ? 50 : 80, 16);
                }
                break;
            case Kick:
                KxSeqNote(c, t, part, 36, 110, 24);
                KxSeqNote(c, t + 2 * kBeat, part, 36, 110, 24);
                break;
            case Snare:
                KxSeqNote(c, t + kBeat, part, 52, 96, 24);
                KxSeqNote(c, t + 3 * kBeat, part, 52, 96, 24);
                break;
            case High: KxSeqNote(c, t + 2 * kBeat, part, Key(degree + 4, 3), 48, 2 * kBeat - 8); break;
            case Stab:
                KxSeqNote(c, t + kBeat / 2, part, Key(degree + 2, 2), 80, 40);
                KxSeqNote(c, t + 5 * kBeat / 2, part, Key(degree + 2, 2), 80, 40);
                break;
            case Sub: KxSeqNote(c, t, part, Key(degree, -1), 90, 2 * kBeat); break;
            case Toms:
                // Eighth notes that end at the bar line, one per drive step, falling by 3 keys.
                // Drive 3 plays at ticks 240, 288 and 336 on keys 48, 45 and 42; drive 0 plays
                // none.
                for (int e = 0; e < drive; ++e)
                    KxSeqNote(c, t + kMeasure - static_cast<uint32_t>(drive - e) * kBeat / 2, part,
                              static_cast<uint8_t>(48 - 3 * e), 100, 30);
                break;
            }
        }
    }
};

// Uses the same prefix search as MusicSegmentMood, so it finds a style whenever that function
// returns a nonzero mood.
const MoodStyle* StyleOf(const std::string& name) {
    for (const MoodStyle& s : kStyles)
        if (name.rfind(s.prefix, 0) == 0) return &s;
    return nullptr;
}

// Stings: wins in a major key, losses slow and minor, the rest by name.
MoodStyle StingStyle(const std::string& name) {
    // Win and loss stings get fixed styles. Any other sting gets a tempo of 400000..520000 in
    // steps of 30000, a root of 43..51, and a minor key when bit 4 of the hash is set.
    if (name.rfind("s-win", 0) == 0) return {"s-", 480'000, 48, false};
    if (name.rfind("s-los", 0) == 0) return {"s-", 750'000, 45, true};
    const uint32_t h = Fnv(name);
    return {"s-", 400'000 + (h % 5) * 30'000, static_cast<uint8_t>(43 + h % 9), (h & 16) != 0};
}

}  // namespace

// The mood is one more than the index of the first matching prefix. Every other name gives 0,
// including names without "s-", and is composed as a sting.
int MusicSegmentMood(const std::string& name) {
    for (int m = 0; m < static_cast<int>(std::size(kStyles)); ++m)
        if (name.rfind(kStyles[m].prefix, 0) == 0) return m + 1;
    return 0;
}

std::vector<uint8_t> ComposeMusicSegment(const std::string& name) {
    const int mood = MusicSegmentMood(name);
    const MoodStyle sting = StingStyle(name);
    // The sting style is always computed but only chosen for mood 0; this local outlives the
    // composer that refers to it.
    const MoodStyle& style = mood != 0 ? *StyleOf(name) : sting;
    Composer composer{style, Fnv(name), {}};
    // In moods 1 and 2 part p plays role p, in the enum's order.
    if (mood == 1 || mood == 2)
        for (int p = 0; p < 16; ++p) composer.roles.push_back(static_cast<Role>(p));
    else if (mood != 0)
        composer.roles.assign(std::begin(kSmallBand), std::end(kSmallBand));
    else
        composer.roles.assign(std::begin(kStingBand), std::end(kStingBand));

    KxSeqSpec spec;
    spec.ticksPerBeat = kBeat;
    spec.beatsPerMeasure = 4;
    spec.tempo = style.tempo;
    for (size_t p = 0; p < composer.roles.size(); ++p) spec.programs[p] = kRolePrograms[composer.roles[p]];
    // The seed is still the bare hash here, because Measure has not yet advanced it; the hash
    // therefore picks the progression.
    const int (&degrees)[4] = kProgressions[composer.seed % 4];
    // Drive is 3 for moods 3..9 and 1 for moods 1, 2, 10, 11 and stings; the mood 1 variants set
    // their own drive below.
    const int drive = mood >= 3 && mood <= 9 ? 3 : 1;

    if (mood == 0) {
        // A sting: one measure, or two for the large ones.
        const uint32_t measures = name.find("-lg") != std::string::npos || name == "s-eject" || name == "s-hyper" ? 2 : 1;
        spec.chunks.resize(1);
        std::vector<KxSeqEventIn>& c = spec.chunks[0];
        // degrees[m * 3 % 4] takes chord 0 for the first measure and chord 3 for the second, so a
        // two-measure sting moves from the first chord to the last.
        for (uint32_t m = 0; m < measures; ++m) composer.Measure(c, m * kMeasure, degrees[m * 3 % 4], drive);
        // The mid marker sits at half the length: tick 192 for one measure, 384 for two.
        KxSeqMarker(c, measures * kMeasure / 2, kSegmentMidMarker, 2);
        KxSeqMarker(c, measures * kMeasure, kSegmentEndMarker, 1);
        KxSeqEnd(c, measures * kMeasure);
    } else {
        // Chunk 0: the first half.
        spec.chunks.resize(1);
        for (uint32_t m = 0; m < 2; ++m) composer.Measure(spec.chunks[0], m * kMeasure, degrees[m], drive);
        // This event lands at tick 192, the middle of the first measure.
        if (name == "tro-04") spec.chunks[0].push_back({kMeasure / 2, pc::KXSQ_CARRY_SET, 0, 1, 0, 0});
        if (mood == 1) {
            // Hooks to the six variants of measure 3, then the shared last
            // measure (chunk 7).
            for (uint8_t i = 0; i < kSegmentHooks; ++i)
                KxSeqHookPoint(spec.chunks[0], 2 * kMeasure, static_cast<uint8_t>(kSegmentFirstHook + i),
                               static_cast<uint8_t>(1 + i));
            KxSeqChunkEnd(spec.chunks[0], 2 * kMeasure);
            for (int i = 0; i < kSegmentHooks; ++i) {
                std::vector<KxSeqEventIn> v;
                KxSeqMarker(v, 0, kSegmentMidMarker, 2);
                // Variant i plays with drive i, so a higher intensity adds hat, arpeggio and bass
                // notes and i tom notes.
                composer.Measure(v, 0, degrees[2], i);
                // Each variant loops on to chunk 1 + kSegmentHooks, which is 7, the shared last
                // measure appended after the variants.
                KxSeqLoop(v, kMeasure, 1 + kSegmentHooks);
                spec.chunks.push_back(std::move(v));
            }
            std::vector<KxSeqEventIn> last;
            composer.Measure(last, 0, degrees[3], 1);
            KxSeqMarker(last, kMeasure, kSegmentEndMarker, 1);
            KxSeqEnd(last, kMeasure);
            spec.chunks.push_back(std::move(last));
        } else {
            // Other moods have one second-half chunk (chunk 1) on chords 2 and 3, opening with the
            // mid marker at tick 0.
            KxSeqChunkEnd(spec.chunks[0], 2 * kMeasure);
            std::vector<KxSeqEventIn> second;
            KxSeqMarker(second, 0, kSegmentMidMarker, 2);
            for (uint32_t m = 0; m < 2; ++m) composer.Measure(second, m * kMeasure, degrees[2 + m], drive);
            KxSeqMarker(second, 2 * kMeasure, kSegmentEndMarker, 1);
            KxSeqEnd(second, 2 * kMeasure);
            spec.chunks.push_back(std::move(second));
        }
    }
    std::vector<uint8_t> out;
    std::string error;
    // An encoder refusal and an oversize result both throw, naming the segment.
    if (!KxSeqEncode(spec, out, error)) throw std::runtime_error("segment " + name + ": " + error);
    if (out.size() > kMostSegmentBytes) throw std::runtime_error("segment " + name + ": over 8,192 bytes");
    return out;
}

}  // namespace tools
