/*
 * Composes the front-end music pieces as KxSeq sequences, one piece per style name in a fixed
 * table. A 32-bit hash of the name seeds a xorshift generator inside Piece, and the seed also
 * chooses instruments and a chord progression, so the same name always gives the same bytes. Piece
 * writes measures of a chosen texture into the chunks: an intro, a looping body, looping sections
 * A, B and C, and endings. Hook points at measure boundaries name the chunk that
 * FrontMusicHookTarget picks for each hook, and KxSeqEncode turns the finished spec into bytes.
 */
#include "tools/lib/frontmusic.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "tools/lib/kxseq.h"

namespace tools {

namespace {

// One measure is 96 times the beats per measure: 384 ticks in 4/4, 288 in 3/4.
constexpr uint16_t kTicksPerBeat = 96;

// Lookups lower-case the name they are given, so an entry is only found if it is written in lower
// case.
constexpr FrontMusicStyle kStyles[] = {
    {"drone", 60, 38, true, 4, false},     {"poink", 132, 45, false, 4, false},
    {"title", 96, 43, true, 4, false},     {"tocity", 112, 40, true, 4, true},
    {"battle", 140, 45, true, 4, true},    {"stately", 80, 41, false, 3, false},
    {"bridge", 90, 43, false, 4, false},   {"briefmap", 100, 38, true, 4, false},
    {"secret", 72, 44, true, 4, false},    {"launch", 126, 40, false, 4, false},
    {"awe", 66, 41, false, 3, false},      {"register", 104, 43, false, 4, false},
    {"mainmen", 108, 45, true, 4, false},  {"sovrank", 84, 39, true, 4, false},
    {"phew", 98, 48, false, 4, false},     {"trainpod", 120, 42, false, 4, false},
    {"fightpod", 136, 40, true, 4, false}, {"evilmonk", 70, 37, true, 3, false},
    {"fightmap", 116, 44, true, 4, false}, {"medals", 92, 48, false, 3, false},
    {"qenshow", 124, 46, false, 4, false}, {"vumbspy", 88, 39, true, 4, false},
    {"vumbtalk", 76, 42, true, 4, false},  {"vumbkill", 144, 38, true, 4, false},
    {"dreskoy", 94, 41, true, 4, false},   {"starlog", 78, 47, false, 4, false},
    {"ceremony", 86, 43, false, 3, true},  {"medical", 68, 45, true, 4, false},
    {"funeral", 56, 36, true, 3, false},   {"bweapon", 128, 40, true, 4, false},
    {"bummer", 64, 38, true, 4, false},    {"vosklogo", 110, 46, false, 4, false},
    {"2battle", 146, 43, true, 4, true},   {"2dreskoy", 102, 39, true, 4, true},
    {"2sovrank", 82, 41, true, 4, false},  {"zvtshort", 118, 44, false, 4, false},
    {"cloaktst", 122, 42, true, 4, true},  {"kablam", 150, 37, true, 4, false},
};

// Pieces the controller moves on with hook 1 while they keep playing.
constexpr const char* kSteeredByFirstHook[] = {"2battle", "2dreskoy", "cloaktst", "kablam"};
// Pieces that change into other pieces after hook 2 as well as hook 1.
constexpr const char* kSecondEnding[] = {"phew", "bummer"};

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The name is lower-cased before the search, so list entries must be lower case to match.
template <size_t N>
bool Among(const std::string& name, const char* const (&names)[N]) {
    const std::string lower = Lower(name);
    return std::find(std::begin(names), std::end(names), lower) != std::end(names);
}

// What a measure plays.
enum class Texture { Intro, Body, SectionA, SectionB, SectionC, Ending };

struct Piece {
    const FrontMusicStyle& style;
    // Must stay nonzero: xorshift leaves a zero state at zero forever, which is why Hash never
    // returns 0.
    uint32_t state;                // the piece's own random numbers
    uint8_t leadProgram, padProgram;
    bool drums;
    int progression[4];            // scale degrees of the chords, measure by measure
    uint32_t measure;              // ticks

    // Three xorshift steps and then a remainder, giving 0 to range - 1; the callers pass 3, 5 or
    // 24.
    uint32_t Draw(uint32_t range) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % range;
    }

    // The key of scale step `step` (0 = the root) `octaves` above the bass.
    uint8_t Pitch(int step, int octaves) const {
        static constexpr int kMajorSteps[7] = {0, 2, 4, 5, 7, 9, 11};
        static constexpr int kMinorSteps[7] = {0, 2, 3, 5, 7, 8, 10};
        // Steps below zero wrap into the octave beneath: step -1 gives degree 6 and octave octaves
        // - 1, and step 9 gives degree 2 and octave octaves + 1.
        const int degree = ((step % 7) + 7) % 7;
        const int octave = octaves + (step - degree) / 7;
        const int semis = (style.minor ? kMinorSteps : kMajorSteps)[degree];
        // The key is clamped to 28..100, so high chord-and-walk steps flatten at the top instead
        // of overflowing the byte.
        return static_cast<uint8_t>(std::clamp(style.root + 12 * octave + semis, 28, 100));
    }

    void Measure(std::vector<KxSeqEventIn>& c, uint32_t t, int chord, Texture texture) {
        const uint32_t beat = kTicksPerBeat;
        const uint32_t beats = style.beatsPerMeasure;
        // Bass: the chord's root on the first beat, and half-way in 4/4.
        KxSeqNote(c, t, 1, Pitch(chord, 0), 104, beats == 4 ? 2 * beat - 10 : measure - 10);
        if (beats == 4 && texture != Texture::Intro) KxSeqNote(c, t + 2 * beat, 1, Pitch(chord, 0), 96, 2 * beat - 10);
        // Pad: root and third held through the measure.
        if (texture != Texture::SectionC) {
            // The third is two scale steps above the chord's root.
            KxSeqNote(c, t, 2, Pitch(chord, 1), 58, measure - 6);
            KxSeqNote(c, t, 2, Pitch(chord + 2, 1), 52, measure - 6);
        }
        // The intro plays only the bass and the pad.
        if (texture == Texture::Intro) return;
        // An ending holds the fifth (four steps up) for the whole measure, with a single drum hit
        // when the piece has drums.
        if (texture == Texture::Ending) {
            KxSeqNote(c, t, 0, Pitch(chord + 4, 2), 90, measure - 6);
            if (drums) KxSeqNote(c, t, 4, 36, 110, 30);
            return;
        }
        // The tune: a walk over the chord's scale, an octave up in section A.
        const int octave = texture == Texture::SectionA ? 3 : 2;
        // Section C walks in half-beat steps and drops about one note in three.
        const uint32_t step = texture == Texture::SectionC ? beat / 2 : beat;
        // The walk starts at 0..4 and moves by -2..+2 each step, held within 0..7; Draw runs even
        // for dropped notes, so dropping a note does not shift later random numbers.
        int walk = static_cast<int>(Draw(5));
        for (uint32_t at = 0; at < measure; at += step) {
            walk = std::clamp(walk + static_cast<int>(Draw(5)) - 2, 0, 7);
            if (texture == Texture::SectionC && Draw(3) == 0) continue;
            // Velocity is 78 to 101, and each note stops 8 ticks before the next step.
            KxSeqNote(c, t + at, 0, Pitch(chord + walk, octave), static_cast<uint8_t>(78 + Draw(24)), step - 8);
        }
        // Counter line on the off-beats in the body and section B.
        if (texture == Texture::Body || texture == Texture::SectionB)
            for (uint32_t b = 0; b < beats; ++b)
                KxSeqNote(c, t + b * beat + beat / 2, 3, Pitch(chord + 2 * static_cast<int>(b % 3), 2), 60,
                          beat / 2 - 6);
        // Without drums there is one bell note on beat 2, on the program set to 6 at spec setup.
        if (!drums) {
            KxSeqNote(c, t + beat, 4, Pitch(chord + 7, 3), 44, beat);  // a soft bell instead
            return;
        }
        // Even beats take channel 4 and odd beats channel 5; section B adds a soft hit on every
        // off-beat.
        for (uint32_t b = 0; b < beats; ++b) {
            if (b % 2 == 0) KxSeqNote(c, t + b * beat, 4, 36, 112, 24);
            else KxSeqNote(c, t + b * beat, 5, 50, 92, 24);
            if (texture == Texture::SectionB) KxSeqNote(c, t + b * beat + beat / 2, 5, 86, 56, 12);
        }
    }
};

// Hook points at tick t for every hook value that leads away from `chunk`.
void HookPoints(std::vector<KxSeqEventIn>& c, uint32_t t, const std::string& name, uint8_t chunk) {
    // Hooks that would stay in the current chunk get no point, since the jump would change
    // nothing.
    for (uint8_t hook : kFrontMusicHooks) {
        const uint8_t target = FrontMusicHookTarget(name, hook);
        if (target != chunk) KxSeqHookPoint(c, t, hook, target);
    }
}

// FNV-1a over the name's bytes, with 0 turned into 1 so the xorshift state cannot start at zero.
uint32_t Hash(const std::string& s) {
    uint32_t h = 0x811C9DC5u;
    for (char ch : s) h = (h ^ static_cast<uint8_t>(ch)) * 0x01000193u;
    return h == 0 ? 1 : h;
}

}  // namespace

// Case-insensitive; nullptr for a name missing from the table.
const FrontMusicStyle* FindFrontMusicStyle(const std::string& name) {
    const std::string lower = Lower(name);
    for (const FrontMusicStyle& s : kStyles)
        if (lower == s.name) return &s;
    return nullptr;
}

bool FrontMusicHasSecondEnding(const std::string& name) { return Among(name, kSecondEnding); }

// Hook values without a case of their own, 0 among them, lead back to the body.
uint8_t FrontMusicHookTarget(const std::string& name, uint8_t hook) {
    switch (hook) {
    case 1: return Among(name, kSteeredByFirstHook) ? kFrontSectionAChunk : kFrontEndingChunk;
    case 2: return FrontMusicHasSecondEnding(name) ? kFrontSectionCChunk : kFrontSectionAChunk;
    case 3: return kFrontSectionBChunk;
    case 4: return kFrontSectionCChunk;
    case 5: return kFrontSectionBChunk;
    case 6: return kFrontSectionCChunk;
    default: return kFrontBodyChunk;
    }
}

// Throws for a name that FindFrontMusicStyle does not know.
std::vector<uint8_t> ComposeFrontMusic(const std::string& name) {
    const FrontMusicStyle* style = FindFrontMusicStyle(name);
    if (style == nullptr) throw std::runtime_error("no front-end music named " + name);
    static constexpr int kProgressions[4][4] = {{0, 3, 4, 0}, {0, 5, 3, 4}, {0, 4, 5, 3}, {5, 3, 0, 4}};
    static constexpr uint8_t kLeads[5] = {5, 4, 0, 6, 1};
    const uint32_t seed = Hash(style->name);
    // The seed picks the lead program (seed % 5), the pad program (bit 3) and, through seed / 5 %
    // 4, the progression copied in below; the piece has drums from 96 beats per minute up.
    Piece piece{*style, seed, kLeads[seed % 5], static_cast<uint8_t>(seed & 8 ? 1 : 2), style->beatsPerMinute >= 96,
                {}, uint32_t{kTicksPerBeat} * style->beatsPerMeasure};
    std::copy(std::begin(kProgressions[seed / 5 % 4]), std::end(kProgressions[seed / 5 % 4]), piece.progression);

    KxSeqSpec spec;
    spec.ticksPerBeat = kTicksPerBeat;
    spec.beatsPerMeasure = style->beatsPerMeasure;
    // 60,000,000 divided by the beats per minute gives microseconds per beat: 500,000 at 120.
    spec.tempo = 60'000'000u / style->beatsPerMinute;
    // These line up with the channels Measure writes: 0 tune, 1 bass, 2 pad, 3 counter line, 4 and
    // 5 drums; without drums channel 4 carries the bell, so it gets program 6.
    const uint8_t programs[6] = {piece.leadProgram, 3, piece.padProgram, 4, 7, 7};
    std::copy(std::begin(programs), std::end(programs), spec.programs);
    if (!piece.drums) spec.programs[4] = 6;
    // The chunks must exist before run and ending index them.
    spec.chunks.resize(kFrontMusicChunks);
    const uint32_t m = piece.measure;

    // A run of measures of one texture with hook points after each.
    auto run = [&](uint8_t chunk, int measures, Texture texture) {
        std::vector<KxSeqEventIn>& c = spec.chunks[chunk];
        for (int i = 0; i < measures; ++i) {
            if (i > 0) HookPoints(c, static_cast<uint32_t>(i) * m, name, chunk);
            piece.Measure(c, static_cast<uint32_t>(i) * m, piece.progression[(i + chunk) % 4], texture);
        }
        HookPoints(c, static_cast<uint32_t>(measures) * m, name, chunk);
        return static_cast<uint32_t>(measures) * m;
    };
    // Two measures, on scale step 4 and then the root, with the end marker between them and no
    // hook points, so an ending always plays to KxSeqEnd.
    auto ending = [&](uint8_t chunk) {
        std::vector<KxSeqEventIn>& c = spec.chunks[chunk];
        piece.Measure(c, 0, 4, Texture::Ending);
        KxSeqMarker(c, m, kFrontEndMarker, 1);
        piece.Measure(c, m, 0, Texture::Ending);
        KxSeqEnd(c, 2 * m);
    };

    // Only the intro ends without looping; the body and sections A to C each loop back to their
    // own start.
    KxSeqChunkEnd(spec.chunks[kFrontIntroChunk], run(kFrontIntroChunk, 2, Texture::Intro));
    KxSeqLoop(spec.chunks[kFrontBodyChunk], run(kFrontBodyChunk, style->longBody ? kFrontLongBody : kFrontShortBody,
                                                Texture::Body),
              kFrontBodyChunk);
    KxSeqLoop(spec.chunks[kFrontSectionAChunk], run(kFrontSectionAChunk, 2, Texture::SectionA), kFrontSectionAChunk);
    ending(kFrontEndingChunk);
    KxSeqLoop(spec.chunks[kFrontSectionBChunk], run(kFrontSectionBChunk, 2, Texture::SectionB), kFrontSectionBChunk);
    // Pieces with a second ending turn section C into an ending, matching hook 2's target for
    // them.
    if (FrontMusicHasSecondEnding(name))
        ending(kFrontSectionCChunk);
    else
        KxSeqLoop(spec.chunks[kFrontSectionCChunk], run(kFrontSectionCChunk, 2, Texture::SectionC),
                  kFrontSectionCChunk);

    std::vector<uint8_t> bytes;
    std::string error;
    // The encoder's message is prefixed with the piece's name.
    if (!KxSeqEncode(spec, bytes, error)) throw std::runtime_error(name + ": " + error);
    return bytes;
}

}  // namespace tools
