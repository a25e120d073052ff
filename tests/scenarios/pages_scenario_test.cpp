// The information pages in the demo mission, headless: every page key opens
// its page and leaving it brings the cockpit back as it was (after the
// tactical map too); 'q' and Space end the mission with the goals page;
// Alt+E ejects and the camera watches the wreck until 'h'. After three
// minutes with no input, the statistics pages of the flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/flightinput.h"
#include "game/flight/infopages.h"
#include "game/flight/missionflight.h"
#include "game/front/flightstats.h"
#include "game/front/gametext.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/viddrv.h"
#include "game/sim/arrival.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"
#include "lib/platform/xres.h"
#include "pc/capture.h"
#include "pc/script.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/demo_scenario.h"
#include "tools/lib/gametext.h"
#include "tools/lib/mapicons.h"

namespace {

// Script events from now, 50 ms apart.
void ScriptKeys(const std::vector<std::string>& commands) {
    std::string text;
    int64_t at = pc::Machine::current().now();
    for (const std::string& c : commands) {
        at += 50'000'000;
        text += std::to_string(at) + "ns " + c + "\n";
    }
    pc::Script script;
    std::string error;
    ASSERT_TRUE(pc::parseScript(text, script, error)) << error;
    pc::Machine::current().setScript(script);
}

// The pixels outside the 3D view, where the panel, the instruments and the
// message line are; the view itself is drawn again by the next frame.
std::vector<uint8_t> OutsideTheView(const std::vector<uint8_t>& screen) {
    std::vector<uint8_t> out;
    const int32_t width = FlightScreen.width;
    const int32_t top = FlightViewport.screenOffset / FlightScreen.pitch;
    const int32_t left = FlightViewport.screenOffset % FlightScreen.pitch;
    for (int32_t y = 0; y < FlightScreen.height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const bool inView = y >= top && y < top + FlightViewport.height && x >= left && x < left + FlightViewport.width;
            if (!inView) out.push_back(screen[static_cast<size_t>(y) * width + x]);
        }
    return out;
}

// The contrast ratio of two colours of a captured palette (0xFFRRGGBB),
// from their relative luminances: 1 for the same colour, 21 for black and
// white.
double Contrast(uint32_t a, uint32_t b) {
    auto luminance = [](uint32_t c) {
        auto channel = [](uint32_t v) {
            const double x = static_cast<double>(v & 0xFF) / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of a page's text colour that touch a background it does not
// stand out from, and how many text pixels there are.
struct TextContrast {
    int32_t textPixels = 0;
    int32_t faint = 0;
};
TextContrast PageTextContrast(const pc::IndexedFrame& f, uint8_t text) {
    TextContrast c;
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < f.width; ++x) {
            if (f.pixels[static_cast<size_t>(y) * f.width + x] != text) continue;
            ++c.textPixels;
            const int32_t around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : around) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= f.width || n[1] >= f.height) continue;
                const uint8_t back = f.pixels[static_cast<size_t>(n[1]) * f.width + n[0]];
                if (back != text && Contrast(f.palette[text], f.palette[back]) < 4.5) {
                    ++c.faint;
                    break;
                }
            }
        }
    return c;
}

// The frame's key handled as the frame loop hands it over.
void Press(uint16_t key) {
    FlightKey = key;
    StickTurn = 0;
    StickPitch = 0;
    ControlButtons = 0;
    HandleFlightKey();
}

class PagesScenario : public MissionFlightTest {
protected:
    void SetUp() override {
        MissionFlightTest::SetUp();
        tools::DemoWriteMapIcons(tree);
        tools::DemoWriteGameText(tree);
    }
};

TEST_F(PagesScenario, EveryPageKeyOpensItsPageAndTheCockpitComesBack) {
    struct Page {
        const char* name;
        uint16_t key;
        const char* leave;
    };
    const Page pages[] = {
        {"options", kFlightKeyEsc, "key press Esc"}, {"goals", 'g', "key press G"},
        {"map", 'm', "key press M"},                 {"log", 'l', "key press L"},
        {"damage control", 'd', "key press D"},      {"list", 'k', "key press K"},
        {"command menu", 'Z', "key press Esc"},
    };
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        ASSERT_TRUE(FlyDemo(mode, [&] {
            for (int frame = 0; frame < 60; ++frame) RunFlightFrame();
            for (const Page& p : pages) {
                const uint8_t view = CockpitView.current;
                const std::vector<uint8_t> before = OutsideTheView(Screen());
                ScriptKeys({"capture page", p.leave});
                std::vector<uint8_t> shown;
                machine->onScriptEvent = [&](const pc::ScriptEvent& e) {
                    if (e.kind == pc::ScriptKind::Capture) shown = Screen();
                };
                Press(p.key);
                machine->onScriptEvent = nullptr;
                EXPECT_NE(OutsideTheView(shown), before) << p.name << " was not shown, mode " << mode;
                // No page leaves a black hole over the middle of the view.
                const int32_t w = FlightScreen.width, h = FlightScreen.viewHeight;
                size_t black = 0, middle = 0;
                for (int32_t y = h / 3; y < 2 * h / 3; ++y)
                    for (int32_t x = w / 3; x < 2 * w / 3; ++x, ++middle)
                        black += shown.empty() || shown[static_cast<size_t>(y) * w + x] == 0 ? 1 : 0;
                EXPECT_LT(black, middle / 2) << p.name << ", mode " << mode;
                EXPECT_EQ(CockpitView.current, view) << p.name;
                // The cockpit as before, but for the read-outs that moved on
                // while the page was shown (the dashboard lies outside the
                // 3D view).
                const std::vector<uint8_t> after = OutsideTheView(Screen());
                ASSERT_EQ(after.size(), before.size());
                size_t changed = 0;
                for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i] ? 1 : 0;
                EXPECT_LT(changed, before.size() / 100) << p.name << ", mode " << mode;
                EXPECT_EQ(MissionOver, 0) << p.name;
                RunFlightFrame();
            }
        }));
    }
}

// The key list and the options page draw their text (colour 67) on bands of
// colours 68, 70, 72 and 80 over the page backdrop's palette: every text
// pixel stands out from what it touches.
TEST_F(PagesScenario, TheKeyListAndTheOptionsPageReadOnEveryBand) {
    const uint8_t text = FlightTextColourRemap[67];
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        ASSERT_TRUE(FlyDemo(mode, [&] {
            for (int frame = 0; frame < 30; ++frame) RunFlightFrame();
            for (const auto& [name, key, leave] : {std::tuple{"the key list", uint16_t{'k'}, "key press K"},
                                                   std::tuple{"the options page", kFlightKeyEsc, "key press Esc"}}) {
                ScriptKeys({"capture page", leave});
                pc::IndexedFrame shown;
                machine->onScriptEvent = [&](const pc::ScriptEvent& e) {
                    if (e.kind == pc::ScriptKind::Capture) shown = pc::captureIndexed(*machine);
                };
                Press(key);
                machine->onScriptEvent = nullptr;
                const TextContrast c = PageTextContrast(shown, text);
                EXPECT_GT(c.textPixels, 1000) << name << ", mode " << mode;
                EXPECT_EQ(c.faint, 0) << name << ", mode " << mode << ": " << c.faint << " of " << c.textPixels
                                      << " text pixels hardly stand out";
                RunFlightFrame();
            }
        }));
    }
}

TEST_F(PagesScenario, LeavingTheBattleEndsWithTheGoalsPage) {
    ASSERT_TRUE(FlyDemo(kFlightMode320, [&] {
        for (int frame = 0; frame < 30; ++frame) RunFlightFrame();
        Press('q');
        Press(' ');
        EXPECT_EQ(MissionOver, 1);
        EXPECT_EQ(MissionState, 3);
        // The closing goals page waits for its key; Down scrolls, Enter leaves.
        ScriptKeys({"key press Down", "key press Enter"});
    }));
}

TEST_F(PagesScenario, EjectingWatchesTheWreckUntilH) {
    ASSERT_TRUE(FlyDemo(kFlightMode320, [&] {
        for (int frame = 0; frame < 30; ++frame) RunFlightFrame();
        Press(kKeyAltE);
        ASSERT_EQ(PlayerEjected, 1);
        EXPECT_TRUE(MissionState == 1 || MissionState == 2) << int{MissionState};
        EXPECT_EQ(FlightView.viewObjectId, 0xFFFF);
        EXPECT_EQ(CockpitView.current, 18);
        // The flight runs on with the camera at the wreck until 'h'.
        for (int frame = 0; frame < 10; ++frame) RunFlightFrame();
        EXPECT_EQ(MissionOver, 0);
        ScriptKeys({"key press H"});
        for (int frame = 0; frame < 40 && MissionOver == 0; ++frame) RunFlightFrame();
        EXPECT_EQ(MissionOver, 1);
        ScriptKeys({"key press Esc"});  // the closing goals page
    }));
}

// Three minutes of DEMO.QEN with no input, left with 'q' and Space: the
// statistics pages of the flight head each list of kills with whose kills
// they are (the player's side's, the other sides'), and the convoy's two
// freighters, a formation place apart, never run into each other (a
// collision credits the other craft, of the player's side, with the kill).
TEST_F(PagesScenario, AQuietFlightsStatisticsHeadEachSidesKills) {
    std::vector<std::vector<std::string>> pages;
    machine->stopAfterTicks(200 * 250, 99);
    const int code = Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
        StartMissionFlight();
        while (demo_scenario::Seconds() < 180 && MissionOver == 0) RunFlightFrame();
        EXPECT_EQ(MissionOver, 0) << "the flight went on for three minutes";
        Press('q');
        Press(' ');
        ScriptKeys({"key press Enter"});  // the closing goals page
        EndMissionFlight();
        XResInit();  // as the front end has it
        LoadGameText();
        static FlightStatistics statistics;
        BuildFlightStatistics(statistics, StatsHeading{"Lance", 122, 1, 0, 0});
        for (int16_t p = 0; p < statistics.pageCount; ++p) {
            pages.emplace_back();
            for (int16_t j = 0; j < statistics.pages[p].count; ++j) pages.back().push_back(statistics.pages[p].lines[j].text);
        }
        FreeGameText();
        XResShutdown();
    });
    ASSERT_EQ(code, 7) << machine->stdoutText();
    ASSERT_GE(pages.size(), 2u);
    std::string shown;
    for (const auto& page : pages)
        for (const std::string& line : page) shown += line + "\n";
    SCOPED_TRACE(shown);
    // The list pages after the result and the goals: each heads with the
    // kills of the player's side, the kills of the other sides or the
    // captures.
    const char* const heads[] = {"Your side's kills: ", "Other sides' kills: ", "Craft captured: "};
    bool headed[std::size(heads)] = {};
    for (size_t p = 2; p < pages.size(); ++p) {
        ASSERT_FALSE(pages[p].empty());
        const std::string& head = pages[p][0];
        size_t kind = std::size(heads);
        for (size_t k = 0; k < std::size(heads); ++k)
            if (head.rfind(heads[k], 0) == 0) kind = k;
        ASSERT_LT(kind, std::size(heads)) << "page " << p + 1 << " heads with \"" << head << "\"";
        headed[kind] = true;
        if (kind == 0) {
            for (const std::string& line : pages[p])
                EXPECT_EQ(line.find("Barge freighter"), std::string::npos) << "a freighter killed by the player's side";
        }
    }
    EXPECT_TRUE(headed[0]) << "the kills of the player's side listed";
    EXPECT_TRUE(headed[1]) << "the kills of the other sides listed";
}

}  // namespace
