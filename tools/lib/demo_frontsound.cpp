/*
 * Builds the front end's music, effects and speech banks, and the film block that plays a speech
 * clip. The effects come from the game's effect table with duplicate names removed, in table
 * order. The first nine go to one bank and the rest to a second bank. Each name gets its sound
 * from kEffectSounds. The music, effects and speech banks are each built on first use and kept for
 * the program. DemoWriteFrontSound writes all four banks into both trees.
 */
#include "tools/lib/demo_frontsound.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "game/sound/musicstate.h"
#include "game/sound/sndbank.h"
#include "tools/lib/frontmusic.h"
#include "tools/lib/sfxsynth.h"

namespace tools {

namespace {

// The split point between QENSFX.PQD and QENSFX2.PQD, counted in distinct names.
constexpr size_t kEffectsInFirstBank = 9;

// Each effect's sound: one of the flight's synthesised effects (numbers as
// sfxsynth gives them), or a speech-like clip for the registration voice.
struct EffectSound {
    const char* name;
    int effect;  // 0: speech
};
// Looked up by exact name. An effect number of 0 selects speech in place of a synthesised effect.
constexpr EffectSound kEffectSounds[] = {
    {"reg1", 0},       {"door-1", 42},   {"door-1a", 43},  {"door-1b", 44},  {"door-1c", 45},  {"dr-cls-1", 28},
    {"guncock", 30},   {"log-on-c", 48}, {"visor-1b", 46}, {"button-1", 39}, {"button-2", 40}, {"target-4", 37},
    {"target-5", 38},  {"door-6", 47},   {"vis-clk2", 41}, {"text-5", 49},   {"door-5", 29},   {"cannon-1", 19},
};

// The distinct names of the game's effect table, in table order.
std::vector<std::string> DistinctEffects() {
    // A linear search per name removes later duplicates while keeping the table's first-seen
    // order.
    std::vector<std::string> names;
    for (const auto& name : FrontEffectNames)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    return names;
}

std::vector<uint8_t> EffectBytes(const std::string& name) {
    for (const EffectSound& e : kEffectSounds)
        if (name == e.name) return e.effect == 0 ? SynthSpeechVoc(500, 3) : SynthEffectVoc(e.effect);
    // A name in the game's table with no row here throws, so the table and this list must stay in
    // step.
    throw std::runtime_error("no sound for the front-end effect " + name);
}

// The distinct effects from..to - 1 in a bank.
PqdContainer EffectsBank(size_t from, size_t to) {
    const std::vector<std::string> names = DistinctEffects();
    PqdContainer bank;
    // Entries are named after the effect and typed "VOIC".
    for (size_t i = from; i < to; ++i) PqdAdd(bank, "VOIC", names[i], EffectBytes(names[i]));
    return bank;
}

}  // namespace

const char* const kDemoFrontSpeech[3] = {"speech-1", "speech-2", "speech-3"};

std::vector<std::string> DemoFrontMusicNames() {
    std::vector<std::string> names;
    // Starts at index 1, so MusicNames[0] is never included. Each name is upper-cased before use.
    for (int i = 1; i < kFrontMusicNameCount; ++i) {
        std::string name = MusicNames[i];
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(name);
    }
    return names;
}

PqdContainer DemoFrontMusicBank() {
    static const PqdContainer made = [] {
        PqdContainer bank;
        for (const std::string& name : DemoFrontMusicNames()) PqdAdd(bank, "GMID", name, ComposeFrontMusic(name));
        return bank;
    }();
    return made;
}

// The banks are made once per program (the same bytes every time).
PqdContainer DemoFrontEffectsBank(bool second) {
    // Both banks are built together on the first call. The second bank takes every distinct name
    // from index 9 to the end.
    static const PqdContainer made[2] = {EffectsBank(0, kEffectsInFirstBank),
                                         EffectsBank(kEffectsInFirstBank, DistinctEffects().size())};
    return made[second ? 1 : 0];
}

PqdContainer DemoFrontSpeechBank() {
    static const PqdContainer made = [] {
        PqdContainer bank;
        // Clips speech-1..3 get 6, 4 and 8 syllables and speech numbers 600..602.
        const int syllables[3] = {6, 4, 8};
        for (int i = 0; i < 3; ++i)
            PqdAdd(bank, "VOIC", kDemoFrontSpeech[i], SynthSpeechVoc(600 + static_cast<uint32_t>(i), syllables[i]));
        return bank;
    }();
    return made;
}

FilmBlock DemoFrontSpeechBlock(const char* clip, uint16_t frame) {
    FilmBlock block;
    block.type = "VOIC";
    block.name = clip;
    block.kind = kFilmKindSound;
    // A sound block of type VOIC named after the clip. Its stream sets the given frame with
    // Hold(1) and Speech(1), then Start and End.
    block.stream = FilmStream().Frame(frame).Hold(1).Speech(1).Start().End().Bytes();
    return block;
}

// The same four banks are written into the install tree and the CD tree.
void DemoWriteFrontSound(DemoTree& tree) {
    for (const auto& root : {tree.install, tree.cd}) {
        const std::filesystem::path resource = root / "RESOURCE";
        DemoWritePqd(tree, resource / "QENMUSIC.PQD", DemoFrontMusicBank(), PqdForm::Directory,
                     "front-end music: the 38 pieces of the music states and cue lists");
        DemoWritePqd(tree, resource / "QENSFX.PQD", DemoFrontEffectsBank(false), PqdForm::Directory,
                     "front-end effects reg1 to visor-1b");
        DemoWritePqd(tree, resource / "QENSFX2.PQD", DemoFrontEffectsBank(true), PqdForm::Directory,
                     "front-end effects button-1 to cannon-1");
        DemoWritePqd(tree, resource / "QENSPCH.PQD", DemoFrontSpeechBank(), PqdForm::Directory,
                     "front-end speech clips");
    }
}

}  // namespace tools
