/*
 * Builds the flight's sound banks and writes them into the trees. The music and effects banks are
 * built on first use and kept for the whole program. The DOE bank and each mission's voice bank
 * are built anew on every call. DemoWriteFlightSound writes the three RESOURCE banks into both
 * trees. It writes the DEMO.QEN voice bank only under the CD tree's VOICE\1M1 folder.
 */
#include "tools/lib/demo_flightsound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "game/sound/music.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/musicseg.h"
#include "tools/lib/sfxsynth.h"

namespace tools {

namespace {

// Numbers 4..50 are named SFX and synthesised as effects. Numbers 51..106 are named SAY and
// synthesised as speech.
constexpr int kFirstEffect = 4;
constexpr int kLastEffect = 50;
constexpr int kLastClip = 106;

// Syllables of speech clip 51..106: the callsigns two (MU one), the numbers
// one, the rest two to four.
int ClipSyllables(int clip) {
    // Gives 1 for 57..59 and 2 for 53..56. Any other clip gets 2 + clip % 3, so 51 gives 2, 52
    // gives 3 and 60 gives 2.
    if (clip == 57 || clip == 58 || clip == 59) return 1;
    if (clip >= 53 && clip <= 56) return 2;
    return 2 + clip % 3;
}

// "SFX04", "MSG00": the stem and two digits (n below 100).
std::string Numbered(const char* stem, size_t n) {
    // Writes only the tens and units digits, so Numbered("SFX", 4) gives "SFX04".
    return std::string(stem) + static_cast<char>('0' + n / 10 % 10) + static_cast<char>('0' + n % 10);
}

// About one syllable for every five letters of a text field.
template <size_t N>
int TextSyllables(const char (&text)[N]) {
    // strnlen stops at N, so a field that fills its array without a terminator is still bounded.
    // The count is then clamped to 2..12: 3 letters give 2, 23 give 4 and 80 give 12.
    const size_t length = strnlen(text, N);
    return static_cast<int>(std::clamp<size_t>(length / 5, 2, 12));
}

}  // namespace

// The banks are made once per program (the same bytes every time).
PqdContainer DemoMusicBank() {
    // The lambda runs on the first call only. Each call returns a copy of the stored container.
    static const PqdContainer made = [] {
        PqdContainer bank;
        for (int i = 0; i < MusicSegmentCount(); ++i) {
            const std::string name = MusicSegmentName(i);
        // One KXSQ entry per segment index 0..count - 1, named and composed from that segment's
        // name.
        PqdAdd(bank, "KXSQ", name, ComposeMusicSegment(name));
        }
        return bank;
    }();
    return made;
}

PqdContainer DemoEffectsBank() {
    static const PqdContainer made = [] {
        PqdContainer bank;
        for (int e = kFirstEffect; e <= kLastEffect; ++e)
            PqdAdd(bank, "VOC ", Numbered("SFX", e), SynthEffectVoc(e));
        // Speech clips continue straight after the last effect, at 51. Each clip's syllable count
        // comes from ClipSyllables.
        for (int c = kLastEffect + 1; c <= kLastClip; ++c)
            PqdAdd(bank, "VOC ", Numbered("SAY", c), SynthSpeechVoc(static_cast<uint32_t>(c), ClipSyllables(c)));
        return bank;
    }();
    return made;
}

PqdContainer DemoDoeBank() {
    PqdContainer bank;
    // The speech numbers 107 and 108 follow the last SAY clip.
    PqdAdd(bank, "VOC ", "DOE0", SynthSpeechVoc(107, 2));
    PqdAdd(bank, "VOC ", "DOE1", SynthSpeechVoc(108, 3));
    return bank;
}

PqdContainer DemoVoiceBank(const QenMission& mission) {
    PqdContainer bank;
    // Empty messages get no entry, but names keep the message index. With message 1 empty, the
    // bank holds MSG00 and then MSG02.
    for (size_t m = 0; m < mission.messages.size(); ++m)
        if (mission.messages[m].text[0] != 0)
            PqdAdd(bank, "VOC ", Numbered("MSG", m),
                   SynthSpeechVoc(static_cast<uint32_t>(200 + m), TextSyllables(mission.messages[m].text)));
    // Goals are numbered from 300 and messages from 200, so the two kinds are passed different
    // numbers.
    for (size_t g = 0; g < std::size(mission.header.goalText); ++g)
        if (mission.header.goalText[g][0] != 0)
            PqdAdd(bank, "VOC ", Numbered("GOAL", g),
                   SynthSpeechVoc(static_cast<uint32_t>(300 + g), TextSyllables(mission.header.goalText[g])));
    return bank;
}

void DemoWriteFlightSound(DemoTree& tree) {
    for (const auto& root : {tree.install, tree.cd}) {
        const std::filesystem::path resource = root / "RESOURCE";
        DemoWritePqd(tree, resource / "ADLIB.PQD", DemoMusicBank(), PqdForm::Directory,
                     "flight music: every segment of the moods and the stings");
        DemoWritePqd(tree, resource / "SFXBLAST.PQD", DemoEffectsBank(), PqdForm::Directory,
                     "flight effects 4-50 and radio clips 51-106");
        DemoWritePqd(tree, resource / "SFXDOE.PQD", DemoDoeBank(), PqdForm::Directory, "flight clips 107 and 108");
    }
    // The voice folder exists only under the CD tree.
    const std::filesystem::path voice = tree.cd / "VOICE" / "1M1";
    std::error_code ec;
    // Uses the error_code form so that a failure becomes an exception naming the folder and the
    // system's message.
    std::filesystem::create_directories(voice, ec);
    if (ec) throw std::runtime_error(voice.string() + ": cannot create: " + ec.message());
    // Only the DEMO.QEN entry is used. If no such entry exists, no voice bank is written.
    for (const DemoMissionFile& f : DemoMissionFiles())
        if (std::string(f.fileName) == "DEMO.QEN")
            DemoWritePqd(tree, voice / "1M1.PQD", DemoVoiceBank(f.mission), PqdForm::Directory,
                         "voice clips of DEMO.QEN's messages and goal texts");
}

}  // namespace tools
