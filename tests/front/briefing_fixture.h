// The briefing room and the launch screen on a started library: the career
// fixture's demo files (missions, craft and game texts, BRIEF.PQD and
// PLAYER.PQD), the launch screen's pictures in LAUNCH.PQD, the shell's
// resources loaded with its palette kept off the screens' list, CONVOY as
// the mission and a pilot "ACE" saved. The recording engine of the sound
// tests plays the front end's effects, whose names `Played` reads back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "game/sound/kalix.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xlib.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"
#include "tests/front/career_fixture.h"
#include "tests/sound/frontengine.h"
#include "tools/lib/demo_briefing.h"
#include "tools/lib/demo_frontsound.h"
#include "tools/lib/film.h"
#include "tools/lib/pqd.h"

namespace fronttest {

// Whether the briefing map's view has come to rest on its target.
inline bool BriefingViewResting(const BriefingMapState& s) {
    return s.centreX == s.targetX && s.centreY == s.targetY && s.scaleX == s.targetScaleX &&
           s.scaleY == s.targetScaleY;
}

// A label's text as the map shows it: its tag without the highlight marks.
inline std::string BriefingLabelText(const BriefingLabel& label) {
    char tag[BriefingTagSize];
    GetBriefingTag(label.tag, tag, sizeof tag);
    std::string text;
    for (const char* c = tag; *c != 0; ++c)
        if (*c != '[' && *c != ']') text += *c;
    return text;
}

class BriefingFixture : public CareerFixture {
protected:
    void SetUp() override {
        CareerFixture::SetUp();
        tools::PqdContainer launch;
        tools::DemoAddLaunchScreen(launch);
        tools::DemoWritePqd(tree, tree.install / "RESOURCE" / "LAUNCH.PQD", launch, tools::PqdForm::Directory,
                            "the launch screen's pictures");
        tools::DemoWriteFrontSound(tree);
        frontsoundtest::Engine::Install();
        LoadShellResources();
        ASSERT_TRUE(Runs([&] {
            palette = XPalGetList();
            XPalRemove(palette);
            OpenFrontSoundBanks(0);
            LoadCraftTexts();
            LoadGameText();
            ASSERT_TRUE(SetMissionName("CONVOY"));
            ReadPlayerCraft();
            ASSERT_EQ(CreatePilot("ACE"), 1);
            SetPilotName("ACE");
        }));
        record.palette = palette;
        record.current = 180;
        Shell = &record;
    }

    void TearDown() override {
        if (started && !ended) {
            EXPECT_TRUE(Runs([&] {
                FreeBriefingTexts();
                CloseFrontSoundBanks();
                XSndObjFreeChain(XSndObjGetList());
                XSndObjFreeChain(XSndObjGetList());
                XPalFree(palette);
            }));
        }
        CareerFixture::TearDown();
    }

    // The effects started since the engine's lines were cleared, by name.
    static std::vector<std::string> Played() {
        std::vector<std::string> names;
        for (const std::string& line : frontsoundtest::Engine::Of("StartSound(")) {
            const std::string id = line.substr(11, line.find(',') - 11);
            for (XSoundObject* o = XSndObjGetList(); o != nullptr; o = o->next)
                if (id == std::to_string(reinterpret_cast<intptr_t>(o)))
                    names.emplace_back(o->name, strnlen(o->name, 8));
        }
        return names;
    }
    // The engine's lines with the effects' ids by their names.
    static std::vector<std::string> SoundLines() {
        std::vector<std::string> lines;
        for (std::string line : frontsoundtest::Engine::lines) {
            for (XSoundObject* o = XSndObjGetList(); o != nullptr; o = o->next) {
                const std::string id = std::to_string(reinterpret_cast<intptr_t>(o));
                for (size_t at = line.find(id); at != std::string::npos; at = line.find(id))
                    line.replace(at, id.size(), std::string(o->name, strnlen(o->name, 8)));
            }
            lines.push_back(line);
        }
        return lines;
    }

    using Script = std::vector<std::pair<int, std::string>>;

    // The screen `run` in state `current` after `previous` with the script
    // (milliseconds from now; a stop at 30 s ends a screen that never
    // does): the next state, 0 when the stop came first.
    ScreenId RunScripted(ScreenId (*run)(ShellRecord*), Script script, ScreenId current, ScreenId previous) {
        record.current = current;
        record.previous = previous;
        script.emplace_back(30000, "stop 7");
        ScriptFromNow(script);
        ScreenId next = 0;
        if (!Runs([&] {
                XLibResetResult();
                next = run(&record);
            })) {
            ended = true;
            return 0;
        }
        return next;
    }
    // A click of `button` at (x, y) at time `ms`, or where the pointer is
    // when x is below 0.
    static Script Click(int ms, int x, int y, int button = 1) {
        Script s;
        if (x >= 0) s.emplace_back(ms, "mouse at " + std::to_string(x) + " " + std::to_string(y));
        s.emplace_back(ms + 200, "mouse down " + std::to_string(button));
        s.emplace_back(ms + 300, "mouse up " + std::to_string(button));
        return s;
    }
    static Script Then(Script a, const Script& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // `look` called at each "capture probe" of a script (Probe(ms)).
    void OnProbe(std::function<void()> look) {
        machine->onScriptEvent = [look](const pc::ScriptEvent& e) {
            if (e.text == "probe") look();
        };
    }
    static Script Probe(int ms) { return {{ms, "capture probe"}}; }
    // How many of `names` (Played()) are effect `effect`.
    static int CountEffect(const std::vector<std::string>& names, int16_t effect) {
        int n = 0;
        for (const std::string& name : names) n += name == FrontEffectNames[effect];
        return n;
    }
    // The screen's resource file `file` missing, or holding no FILM `film`:
    // `run` ends the game naming it, with the pilot file untouched.
    void ExpectScreenFileNeeded(const std::string& file, const std::string& film, const std::function<ScreenId()>& run) {
        for (const bool present : {false, true}) {
            SCOPED_TRACE(present ? "without the film" : "without the file");
            TearDown();
            machine.reset();
            SetUp();
            const std::vector<uint8_t> pilot = Bytes("ACE.KPL");
            const auto path = tree.install / "RESOURCE" / file;
            std::filesystem::remove(path);
            if (present) {
                tools::PqdContainer other;
                tools::PqdAdd(other, "FILM", "other", tools::FilmBytes(tools::Film{}));
                tools::DemoWritePqd(tree, path, other, tools::PqdForm::Directory, "without the screen's film");
            }
            machine->clearStdout();
            EXPECT_EQ(run(), 0);
            const std::string message = present ? "RESOURCE\\" + file + ": FILM \"" + film + "\" cannot be loaded\n"
                                                : "RESOURCE\\" + file + ": the file cannot be opened\n";
            EXPECT_NE(machine->stdoutText().find(message), std::string::npos) << machine->stdoutText();
            EXPECT_EQ(Bytes("ACE.KPL"), pilot);
        }
    }

    ShellRecord record;
    XPalette* palette = nullptr;
};

}  // namespace fronttest
