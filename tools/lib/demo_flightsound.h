// The flight's sound banks in the demo data set (the RESOURCE banks both in
// C:\QENDEMO and on the CD in D:\QENDEMO):
//   RESOURCE\ADLIB.PQD      every music segment the flight's music director
//                           can load, named as its tables name them ("KXSQ")
//   RESOURCE\SFXBLAST.PQD   effects 4..50, then speech clips 51..106 ("VOC ")
//   RESOURCE\SFXDOE.PQD     two clips for slots 107 and 108
//   D:\QENDEMO\VOICE\1M1\1M1.PQD   the voice clips of DEMO.QEN (the first
//                           campaign mission): one for each of its messages,
//                           then one for each goal text of its header that
//                           is not empty
#pragma once

#include "tools/lib/demo.h"
#include "tools/lib/qen.h"

namespace tools {

PqdContainer DemoMusicBank();
PqdContainer DemoEffectsBank();
PqdContainer DemoDoeBank();
// The voice bank of a mission: its messages' clips in order, then its
// header's goal texts' (the empty ones take no entry).
PqdContainer DemoVoiceBank(const QenMission& mission);

void DemoWriteFlightSound(DemoTree& tree);

}  // namespace tools
