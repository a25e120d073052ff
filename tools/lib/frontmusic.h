// The composer of the front end's music sequences, in the engine's sequence
// layout (pc/kalix/kxseq.h). Each of the music controller's 38 pieces gets
// a tempo, key, metre and band of its own. Every piece has six chunks:
//
//   0  intro      two measures, then the body
//   1  body       8 measures (60 for the pieces the controller scans far
//                 into), round and round
//   2  section A  two measures, round and round
//   3  ending     two measures, marker 1 at the second, then the piece ends
//   4  section B  two measures, round and round
//   5  section C  as A and B; in "phew" and "bummer" a second ending
//
// Hook points at the end of every measure of chunks 0, 1, 2, 4 (and 5 when
// it is a section) send the piece on to the chunk of its hook (values 1..6
// and 64; FrontMusicHookTarget), except where the piece is already there:
// a hook keeps the piece in its chunk until the hook changes, 64 brings it
// back to the body. Hook 1 leads to the ending, so a change that waits for
// marker 1 after setting hook 1 starts its new piece as the old one ends;
// in the pieces the controller steers with hook 1 without leaving them it
// leads to section A instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr uint8_t kFrontIntroChunk = 0;
constexpr uint8_t kFrontBodyChunk = 1;
constexpr uint8_t kFrontSectionAChunk = 2;
constexpr uint8_t kFrontEndingChunk = 3;
constexpr uint8_t kFrontSectionBChunk = 4;
constexpr uint8_t kFrontSectionCChunk = 5;
constexpr int kFrontMusicChunks = 6;
constexpr uint8_t kFrontEndMarker = 1;
constexpr uint8_t kFrontMusicHooks[] = {1, 2, 3, 4, 5, 6, 64};
constexpr int kFrontShortBody = 8;
constexpr int kFrontLongBody = 60;

// The piece's tempo and manner, by its name as the controller's table has
// it (case does not matter).
struct FrontMusicStyle {
    const char* name;
    uint16_t beatsPerMinute;
    uint8_t root;  // the bass key
    bool minor;
    uint8_t beatsPerMeasure;
    bool longBody;
};
// Null for a name that is none of the 38.
const FrontMusicStyle* FindFrontMusicStyle(const std::string& name);

// The chunk that hook value `hook` leads to in the piece; chunk 1 for values
// that are not hook values.
uint8_t FrontMusicHookTarget(const std::string& name, uint8_t hook);
// Whether chunk 5 of the piece ends it (a second ending).
bool FrontMusicHasSecondEnding(const std::string& name);

// The piece's bytes; throws std::runtime_error for an unknown name or when
// the writer refuses it.
std::vector<uint8_t> ComposeFrontMusic(const std::string& name);

}  // namespace tools
