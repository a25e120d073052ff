// The front end's sound banks in the demo data set (RESOURCE\ of both the
// installed tree and the CD):
//   QENMUSIC.PQD  the music controller's 38 pieces as GMID resources named
//                 in upper case ("DRONE", "POINK", "2BATTLE" ...)
//   QENSFX.PQD    the first nine distinct effect names as VOIC resources in
//   QENSFX2.PQD   lower case ("reg1", "door-1" ...), the other nine
//   QENSPCH.PQD   three speech clips ("speech-1" to "speech-3")
// There is no QENSPCH2.PQD and no QENMUS2.PQD (tests add them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo.h"
#include "tools/lib/film.h"

namespace tools {

// The piece names of the controller's table, upper-cased, in table order.
std::vector<std::string> DemoFrontMusicNames();
PqdContainer DemoFrontMusicBank();
// The effects: `second` false gives QENSFX.PQD, true QENSFX2.PQD.
PqdContainer DemoFrontEffectsBank(bool second);
PqdContainer DemoFrontSpeechBank();
// The speech clips' names, and the clip of a screen's film.
extern const char* const kDemoFrontSpeech[3];

// A sound block for a film: the speech clip `clip` of QENSPCH.PQD started
// as speech at film frame `frame` and held over the film's end once.
FilmBlock DemoFrontSpeechBlock(const char* clip, uint16_t frame);

void DemoWriteFrontSound(DemoTree& tree);

}  // namespace tools
