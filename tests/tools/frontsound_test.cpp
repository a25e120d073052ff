// The demo's front-end sound banks as the engine and the music controller
// will use them: every piece parses and has the chunks, markers and hook
// points the controller's changes rely on, each with a sound of its own;
// every change that waits for a marker after setting a hook finds that
// marker where the hook leads; the effects and speech are .voc sounds
// under the names the screens ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/sound/musicstate.h"
#include "game/sound/sndbank.h"
#include "pc/kalix/kxseq.h"
#include "pc/kalix/kxvoc.h"
#include "tests/support/programstate.h"
#include "tools/lib/demo_frontsound.h"
#include "tools/lib/frontmusic.h"

namespace {

std::string Upper(std::string s) {
    // The character is cast to unsigned char before toupper, because a negative char value is
    // undefined for toupper.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The pieces of the bank, parsed, by name as the controller's table has it.
const std::map<std::string, pc::KxSequence>& Pieces() {
    // The map is built once, on first use, and shared by all tests. A piece that fails to parse is
    // reported and left out, so the size check in the first test catches it.
    static const std::map<std::string, pc::KxSequence> pieces = [] {
        std::map<std::string, pc::KxSequence> out;
        const tools::PqdContainer bank = tools::DemoFrontMusicBank();
        // The loop starts at index 1, so entry 0 of MusicNames is never looked up. Only GMID
        // resources whose name equals the table name upper-cased are taken.
        for (int i = 1; i < kFrontMusicNameCount; ++i) {
            for (const tools::PqdResource& r : bank.resources) {
                if (r.type != "GMID" || r.name != Upper(MusicNames[i])) continue;
                std::string error;
                pc::KxSequence seq;
                if (pc::kxSeqParse(r.data.data(), r.data.size(), seq, error)) out[MusicNames[i]] = seq;
                else ADD_FAILURE() << r.name << ": " << error;
            }
        }
        return out;
    }();
    return pieces;
}

bool HasMarker(const pc::KxSeqChunk& chunk, uint8_t marker) {
    // Here the marker number is read from e.a.
    return std::any_of(chunk.events.begin(), chunk.events.end(),
                       [&](const pc::KxSeqEvent& e) { return e.kind == pc::KXSQ_MARKER && e.a == marker; });
}

bool EndsThePiece(const pc::KxSeqChunk& chunk) {
    // The chunk must finish with an end-loop whose argument is 0.
    return !chunk.events.empty() && chunk.events.back().kind == pc::KXSQ_END_LOOP && chunk.events.back().a == 0;
}

class FrontSoundBanksTest : public ProgramStateTest {};

TEST_F(FrontSoundBanksTest, EveryPieceHasTheShapeTheControllerSteers) {
    ASSERT_EQ(tools::DemoFrontMusicBank().resources.size(), 38u);
    ASSERT_EQ(Pieces().size(), 38u) << "every name of the table, upper-cased";
    // These pieces need bodies of at least 54 measures, because the cue-list scans reach that far.
    // Every other piece needs at least 4.
    const std::set<std::string> longPieces = {"tocity", "battle", "ceremony", "2battle", "2dreskoy", "cloaktst"};
    std::set<std::tuple<uint32_t, uint32_t, std::string>> sounds;
    for (const auto& [name, seq] : Pieces()) {
        SCOPED_TRACE(name);
        ASSERT_GE(seq.chunks.size(), 4u);
        // The ending chunk must carry the end marker and must itself finish the piece.
        const pc::KxSeqChunk& ending = seq.chunks[tools::kFrontEndingChunk];
        EXPECT_TRUE(HasMarker(ending, tools::kFrontEndMarker));
        EXPECT_TRUE(EndsThePiece(ending));
        // This maps each hook number to the set of chunks (e.b) its hook points name.
        std::map<int, std::set<int>> hookTargets;
        for (const pc::KxSeqChunk& c : seq.chunks)
            for (const pc::KxSeqEvent& e : c.events)
                if (e.kind == pc::KXSQ_HOOK_POINT) hookTargets[e.a].insert(e.b);
        std::set<int> hooks;
        for (const auto& [hook, targets] : hookTargets) {
            hooks.insert(hook);
            EXPECT_EQ(targets.size(), 1u) << "hook " << hook << " always leads to one chunk";
        }
        EXPECT_EQ(hooks, (std::set<int>{1, 2, 3, 4, 5, 6, 64}));
        // The scans of the cue lists reach measure 54 of chunk 1.
        const uint32_t measure = seq.ticksPerBeat * seq.beatsPerMeasure;
        const uint32_t bodyMeasures = seq.chunks[tools::kFrontBodyChunk].length / measure;
        EXPECT_GE(bodyMeasures, longPieces.count(name) != 0 ? 54u : 4u);
        std::string programs(std::begin(seq.programs), std::end(seq.programs));
        // Tempo, beats per measure, programs and body length together form each piece's signature,
        // and all 38 must differ.
        sounds.insert({seq.tempo, seq.beatsPerMeasure, programs + std::to_string(bodyMeasures)});
        std::set<int> parts;
        for (const pc::KxSeqEvent& e : seq.chunks[tools::kFrontBodyChunk].events)
            if (e.kind == pc::KXSQ_NOTE_ON) parts.insert(e.part);
        // The body chunk must play notes on at least five parts.
        EXPECT_GE(parts.size(), 5u) << "a band, not a tone";
    }
    EXPECT_EQ(sounds.size(), 38u) << "no two pieces share tempo, metre and band";
}

// A change that sets the first hook on the playing piece and waits for a
// marker before the new piece starts (types 2 and 6), or jumps on the beat
// to a chunk and waits there (type 7).
struct Wait {
    std::string what, from, to;
    MusicTransition t;
};

// Changes are gathered from three places: each state's ordinary slots up to the first empty
// target, each state's override slots (led to the first cue of that mode's list), and each pair of
// consecutive cues within an override mode. Mode 4 is skipped.
std::vector<Wait> WaitingChanges() {
    std::vector<Wait> out;
    auto add = [&](const std::string& what, int16_t from, int16_t to, const MusicTransition& t) {
        // A change is kept only if both pieces are set and they differ, and only for types 2, 6
        // and 7.
        if (from != 0 && to != 0 && from != to && (t.type == 2 || t.type == 6 || t.type == 7))
            out.push_back({what, MusicNames[from], MusicNames[to], t});
    };
    for (int s = 1; s < kMusicStateCount; ++s) {
        const MusicStateRecord& r = MusicStates[s];
        for (int slot = 0; slot < kMusicOverrideSlot; ++slot) {
            const int16_t target = r.slots[slot].target;
            if (target == 0) break;
            add("state " + std::to_string(s) + " to " + std::to_string(target), r.name, MusicStates[target].name,
                r.slots[slot]);
        }
        for (int slot = kMusicOverrideSlot; slot < kMusicStateSlots; ++slot) {
            // An override slot whose mode has no cue list is passed over.
            const MusicCueList list = GetOverrideCueList(r.slots[slot].target);
            if (list.cues != nullptr)
                add("state " + std::to_string(s) + " into mode " + std::to_string(r.slots[slot].target), r.name,
                    list.cues[0].name, r.slots[slot]);
        }
    }
    for (int16_t mode = 1; mode <= kMusicOverrideModes; ++mode) {
        if (mode == 4) continue;
        const MusicCueList list = GetOverrideCueList(mode);
        // Each cue is paired with the one after it. A list with fewer than two cues adds nothing.
        for (int16_t c = 0; c + 1 < list.count; ++c)
            add("mode " + std::to_string(mode) + " cue " + std::to_string(c), list.cues[c].name,
                list.cues[c + 1].name, list.cues[c].transition);
    }
    return out;
}

TEST_F(FrontSoundBanksTest, EveryChangeThatWaitsForAMarkerFindsItWhereItsHookLeads) {
    const std::vector<Wait> waits = WaitingChanges();
    // At least 20 changes must be found, so an empty or shrunken table cannot pass by checking
    // nothing.
    EXPECT_GE(waits.size(), 20u);
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.what + ": " + w.from + " to " + w.to);
        const pc::KxSequence& old = Pieces().at(w.from);
        // Type 7 names its chunk directly in p1. The other types give a hook in p1, which the
        // piece resolves to a chunk. In both cases the awaited marker is p2.
        const int chunk = w.t.type == 7 ? w.t.p1 : tools::FrontMusicHookTarget(w.from, static_cast<uint8_t>(w.t.p1));
        // The chunk must exist before it is indexed.
        ASSERT_LT(chunk, static_cast<int>(old.chunks.size()));
        EXPECT_TRUE(HasMarker(old.chunks[static_cast<size_t>(chunk)], static_cast<uint8_t>(w.t.p2)))
            << "marker " << w.t.p2 << " in chunk " << chunk;
        // The old piece ends there rather than playing on unheard.
        EXPECT_TRUE(EndsThePiece(old.chunks[static_cast<size_t>(chunk)])) << "chunk " << chunk;
    }
}

TEST_F(FrontSoundBanksTest, EffectsAndSpeechAreVocSoundsUnderTheirNames) {
    const tools::PqdContainer first = tools::DemoFrontEffectsBank(false);
    // The two calls build the two variants of the effects bank, each holding nine sounds.
    const tools::PqdContainer second = tools::DemoFrontEffectsBank(true);
    EXPECT_EQ(first.resources.size(), 9u);
    EXPECT_EQ(second.resources.size(), 9u);
    std::set<std::string> names;
    // Collecting the bytes lets the test prove that no two clips share the same sound.
    std::set<std::vector<uint8_t>> bytes;
    const tools::PqdContainer speech = tools::DemoFrontSpeechBank();
    for (const tools::PqdContainer* bank : {&first, &second, &speech}) {
        for (const tools::PqdResource& r : bank->resources) {
            SCOPED_TRACE(r.name);
            EXPECT_EQ(r.type, "VOIC");
            uint32_t firstBlock = 0;
            std::string error;
            EXPECT_TRUE(pc::kxVocCheck(r.data.data(), r.data.size(), firstBlock, error)) << error;
            names.insert(r.name);
            bytes.insert(r.data);
        }
    }
    for (const char* effect : FrontEffectNames) EXPECT_EQ(names.count(effect), 1u) << effect;
    for (const char* clip : tools::kDemoFrontSpeech) EXPECT_EQ(names.count(clip), 1u) << clip;
    // Across the three banks there must be 21 distinct names and 21 distinct byte strings.
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(bytes.size(), 21u) << "each sounds of its own";
}

}  // namespace
