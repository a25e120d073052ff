// The film viewer as the flight's mode 1 on the demo data set: a film that
// is missing or refused ends the viewer at once, as Esc does.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/flight/filmview.h"
#include "game/flight/missionflight.h"
#include "tests/flight/missionflight_fixture.h"

namespace {

class FilmViewerTest : public MissionFlightTest {
public:
    // Whether the install folder holds `name` in any letter case.
    bool Installed(const std::string& name) const {
        for (const auto& entry : std::filesystem::directory_iterator(tree.install)) {
            std::string file = entry.path().filename().string();
            for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (file == name) return true;
        }
        return false;
    }
};

TEST_F(FilmViewerTest, AMissingOrRefusedFilmEndsTheViewerAtOnce) {
    // A file too short for a snapshot, and a name no file has.
    std::ofstream(tree.install / "SHORT.CLP", std::ios::binary) << std::string(100, '\x01');
    for (const char* name : {"SHORT", "NOFILM"}) {
        uint8_t state = 0;
        uint16_t playback = 1;
        const int code = Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
            std::strcpy(FilmName, name);
            MissionState = 3;
            RunMissionFlight(1);
            state = MissionState;
            playback = FilmPlayback;
        });
        EXPECT_EQ(code, 7) << name << machine->stdoutText();
        EXPECT_EQ(state, 16) << name;
        EXPECT_EQ(playback, 0) << name;
        // Nothing is left of the film to play.
        EXPECT_FALSE(Installed("start.rpy")) << name;
        EXPECT_FALSE(Installed("input.spl")) << name;
    }
}

}  // namespace
