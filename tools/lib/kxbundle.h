// KALIX.EXE: a small MZ program whose header word at offset 18, times 16,
// is the offset H of the bundle: a 56-byte header ("KLIX", the directory's
// offset from H, the entry count, the newest and the oldest host build the
// bundle accepts, as 20-character build texts "hh:mm:ss Mon dd yyyy"), the
// directory of 20-byte entries (8-character base name, 3-character
// extension, the data's offset from H and size) and the entries' data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct KxBundleFile {
    std::string name;  // "kalix.eng": base name up to 8 characters, extension up to 3
    std::vector<uint8_t> data;
};

struct KxBundle {
    std::string newest = "23:59:59 Dec 31 1996";
    std::string oldest = "00:00:00 Jan 01 1995";
    std::string tag = "KLIX";
    std::vector<KxBundleFile> files;
};

bool KxBundleEncode(const KxBundle& bundle, std::vector<uint8_t>& out, std::string& error);

// The bundle the demo ships: kalix.eng, music.drv, digital.drv and an
// unused driver (speaker.drv), accepting builds from Jan 1 1995 to the end
// of 1996 (the game's own build, "12:36:18 Mar 10 1995", lies inside).
KxBundle KxDemoBundle();

}  // namespace tools
