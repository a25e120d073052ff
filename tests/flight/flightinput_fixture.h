// A flight screen with its devices for the tests of the flight input, the
// calibration screen and the options page: the flight display in mode 13h
// (or 101h), the large flight font, the demo data's strings, the
// install directory C:\QENDEMO on a host folder, the timer and the input
// library started, and captures of the screen taken by script.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/flightinput.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/strings.h"
#include "game/front/startenv.h"
#include "game/sim/mission.h"
#include "lib/platform/xio.h"
#include "lib/platform/xjoy.h"
#include "lib/platform/xrect.h"
#include "lib/platform/xtimer.h"
#include "pc/dos.h"
#include "pc/gameport.h"
#include "pc/mouse.h"
#include "pc/script.h"
#include "tests/render/flightvid_fixture.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/flightfont.h"
#include "tools/lib/strings.h"

// The texts of the repository's strings manifest, by slot (the calibration
// prompts and the options page among them).
inline std::vector<std::string> ManifestTexts() {
    std::vector<tools::StringsManifestEntry> entries;
    std::string error;
    EXPECT_TRUE(tools::ParseStringsManifest(tools::StringsManifestText(), entries, error)) << error;
    std::vector<std::string> texts;
    for (const tools::StringsManifestEntry& e : entries) texts.push_back(e.text);
    return texts;
}

// Script events 10 ms apart: a key name is pressed and released; "type",
// "key", "stick", "mouse" and "capture" lines are taken as they are.
inline std::vector<std::pair<double, std::string>> Keys(const std::vector<std::string>& keys) {
    std::vector<std::pair<double, std::string>> events;
    double t = 10;
    for (const std::string& k : keys) {
        bool raw = false;
        for (const char* prefix : {"type ", "key ", "stick ", "mouse ", "capture "}) raw = raw || k.rfind(prefix, 0) == 0;
        events.push_back({t, raw ? k : "key press " + k});
        t += 10;
    }
    return events;
}

class FlightInputTest : public FlightVideoTest {
public:
    void SetUp() override { Fresh(kFlightMode320); }

    void TearDown() override {
        Run([] {
            XIoShutdown();
            XTimerRemove();
        });
    }

    // The program's initial state (FlightVideoTest resets it) with the
    // display in `mode`.
    void Fresh(uint16_t mode) {
        FlightVideoTest::SetUp();
        // A wait that nothing ends stops the run.
        machine->stopAfterTicks(20000, 99);
        std::filesystem::create_directories(dir.path / "c" / "QENDEMO");
        machine->dos().mount('C', (dir.path / "c").string(), pc::DriveKind::HardDisk);
        Display(mode);
        font = tools::FlightFontFile(mode == kFlightMode640 ? tools::FlightFont::Tiny64 : tools::FlightFont::Tiny);
        FlightFonts[0] = {font.data(), static_cast<int32_t>(font.size())};
        InstallDrive = 'c';
        std::strcpy(InstallDirectory, "QENDEMO");
        SetStringsFileTexts(ManifestTexts());
        machine->onScriptEvent = [this](const pc::ScriptEvent& e) {
            if (e.kind == pc::ScriptKind::Capture) captures[e.text] = Screen();
        };
    }

    // The timer and the input library, a stick at the centre when asked,
    // and the flight's device check.
    void StartDevices(bool stick, bool mouse = true) {
        machine->mouse().present = mouse;
        machine->gamePort().hostConnected(0, stick);
        machine->gamePort().setCounts(0, 256, 256);
        Run([] {
            XTimerInstall(nullptr);
            XRect screen{0, 0, 200, 320};
            XIoSetBounds(&screen);
            XIoInit();
            DetectFlightInputDevices();
        });
    }

    // Script events at milliseconds from now.
    void ScriptFromNow(const std::vector<std::pair<double, std::string>>& events) {
        std::string text;
        const int64_t now = machine->now();
        for (const auto& [ms, command] : events)
            text += std::to_string(now + static_cast<int64_t>(ms * 1e6)) + "ns " + command + "\n";
        pc::Script script;
        std::string error;
        ASSERT_TRUE(pc::parseScript(text, script, error)) << error;
        machine->setScript(script);
    }

    std::filesystem::path OptionsFile() const { return dir.path / "c" / "QENDEMO" / "OPTIONS.CFG"; }

    ScratchDir dir;
    std::vector<uint8_t> font;
    std::map<std::string, std::vector<uint8_t>> captures;
};
