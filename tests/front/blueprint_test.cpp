// The blueprint screen: the size value of a model and the timing of the
// data sheet text, stepping through the craft and the species sets
// (a set whose file is missing left out), the tilt of the model, the exit
// hatch with its sounds and caption, the arrows' pressed picture, and the
// end of the game when the screen's file is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/front/blueprint.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/preview.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/demo_blueprint.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_preview.h"

namespace {

TEST(BlueprintTables, SizeValues) {
    struct Row {
        uint16_t h;
        uint8_t shift;
        int32_t length;
        bool has;
        int32_t size;
    };
    const Row rows[] = {
        {400, 0, 34, true, 5},            // 4 to a multiple of 5
        {8000, 0, 34, true, 95},          // 97
        {8200, 0, 34, true, 100},         // 100: to a multiple of 50
        {20000, 2, 40, true, 1000},       // 979
        {8000, 0, 33, false, 0},          // too short for the shift byte
        {2, 200, 34, true, 800},          // shift 200 as 15: 802
        {2, 15, 34, true, 800},
        {65535, 15, 34, true, 26295500},  // in 64 bits
        {0, 0, 34, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.h) + " << " + std::to_string(row.shift) + ", " + std::to_string(row.length));
        std::vector<uint8_t> model(static_cast<size_t>(row.length), 0);
        model[12] = static_cast<uint8_t>(row.h & 0xFF);
        model[13] = static_cast<uint8_t>(row.h >> 8);
        if (row.length > 32) model[32] = row.shift;
        int32_t size = -1;
        EXPECT_EQ(BlueprintSizeValue(model.data(), row.length, &size), row.has);
        if (row.has) {
            EXPECT_EQ(size, row.size);
        }
    }
}

// Every craft the blueprint screen shows (the craft texts' models and the
// species sets') reads a length a craft of its kind could have, in the
// size value of the preview's model data.
TEST(BlueprintTables, EveryDemoCraftsLengthIsPlausible) {
    tools::PqdContainer models = tools::DemoSpeciesContainer();
    for (int ship : tools::kDemoShips) tools::DemoAddShipModels(models, ship);
    tools::DemoAddSpeciesModels(models, 2);
    ASSERT_GE(models.resources.size(), 5u);
    for (const tools::PqdResource& r : models.resources) {
        if (r.type != "SHIP") continue;
        SCOPED_TRACE(r.name);
        ASSERT_GT(r.data.size(), 2u + kBlueprintSizeBytes);
        int32_t length = 0;
        ASSERT_TRUE(BlueprintSizeValue(r.data.data() + 2, static_cast<int32_t>(r.data.size() - 2), &length));
        EXPECT_GE(length, 10) << "metres";
        EXPECT_LE(length, 2000) << "metres";
    }
}

TEST(BlueprintTables, TheDataSheetAppearsAndFades) {
    struct Row {
        int16_t line, counter, colour;
    };
    const Row rows[] = {
        {-2, 7, 0},   {-2, 8, 24},  {-2, 15, 31}, {-2, 100, 31},  // the name from 8
        {-1, 9, 0},   {-1, 10, 24}, {-1, 17, 31},                 // the size line from 10
        {0, 15, 0},   {0, 16, 24},  {1, 19, 0},   {1, 20, 24},    // the lines from 16, one every 4
        {3, 30, 26},  {0, 141, 31}, {0, 142, 30}, {-2, 148, 24},  // fading from 142
        {0, 149, 0},  {-2, 149, 0}, {-1, 319, 0}, {40, 148, 0},   // gone at 149
    };
    for (const Row& row : rows)
        EXPECT_EQ(BlueprintTextColour(row.line, row.counter), row.colour) << row.line << " at " << row.counter;
}

class BlueprintScreenTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        tools::DemoWritePreview(tree);
        tools::DemoWriteBlueprint(tree);
        Career.catalogueIndex = 0;
    }
    ScreenId Blueprint(const Script& script) { return RunScripted(RunBlueprintScreen, script, kBlueprintScreen, 110); }
    static std::pair<int, int> At(int16_t id) {
        const XRect r = BlueprintHotSpotRect(id);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static Script ClickOn(int ms, int16_t id) { return Click(ms, At(id).first, At(id).second); }
    static Script Exit(int ms) { return ClickOn(ms, kBlueprintExit); }
    static int Count(const std::vector<std::string>& names, int16_t effect) { return CountEffect(names, effect); }
};

TEST_F(BlueprintScreenTest, StepsGoOverTheCraftAndTheSpeciesSetsBothWays) {
    // The catalogue: the craft with texts, then set 1's three species and
    // set 2's two; SHIPSET3.PQD and SHIPSET4.PQD do not exist.
    std::vector<int16_t> entries;
    int16_t size = 0;
    ASSERT_TRUE(Runs([&] {
        LoadShipsetTexts();
        size = GetCatalogueSize();
        for (int16_t i = 0; i < size; ++i)
            if (IsCatalogueEntry(i)) entries.push_back(i);
        FreeShipsetTexts();
    }));
    ASSERT_EQ(size, 12 + 3 + 2);
    ASSERT_GE(entries.size(), 2u + 5u) << "the craft the career allows and the five species";
    const auto position = [&entries](int16_t index) {
        return static_cast<size_t>(std::find(entries.begin(), entries.end(), index) - entries.begin());
    };
    struct Seen {
        int16_t index;
        std::string name;
        int32_t model;
        int16_t shown;
    };
    std::vector<Seen> seen;
    OnProbe([&] {
        char name[64];
        GetBlueprintName(name, sizeof name);
        seen.push_back({Career.catalogueIndex, name, GetPreviewModelSize(0), GetBlueprintScreenView().shown});
    });
    const size_t n = entries.size();
    Script s = Probe(300);
    int t = 400;
    for (size_t k = 0; k < n; ++k, t += 500) s = Then(Then(s, ClickOn(t, kBlueprintNext)), Probe(t + 450));
    for (size_t k = 0; k < 2; ++k, t += 500) s = Then(Then(s, ClickOn(t, kBlueprintPrevious)), Probe(t + 450));
    EXPECT_EQ(Blueprint(Then(s, Exit(t))), 110);
    ASSERT_EQ(seen.size(), 1 + n + 2);
    for (size_t k = 0; k <= n; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].index, entries[k % n]);
        EXPECT_EQ(seen[k].shown, entries[k % n]) << "the data sheet follows";
        EXPECT_GT(seen[k].model, 0) << "its model in the preview";
        EXPECT_FALSE(seen[k].name.empty());
    }
    EXPECT_EQ(seen[position(12)].name, "Drift Raider");
    EXPECT_EQ(seen[position(16)].name, "Spire Gun") << "set 2's models from SPECIES2.PQD";
    EXPECT_EQ(seen[n + 1].index, entries[n - 1]) << "back over the start";
    EXPECT_EQ(seen[n + 2].index, entries[n - 2]);
    // The texts are freed after the screen.
    ASSERT_TRUE(Runs([&] { EXPECT_EQ(GetCatalogueSize(), 12); }));
}

TEST_F(BlueprintScreenTest, TheTiltArrowsAddAndSubtractAQuarterOfTheNod) {
    ASSERT_TRUE(Runs([] {
        OpenCraftPreview(kPreviewBlueprint);
        const uint16_t start = GetPreviewView(kPreviewBlueprintView).modelAngles[1];
        TiltPreviewModel(kBlueprintTilt);
        EXPECT_EQ(GetPreviewView(kPreviewBlueprintView).modelAngles[1], static_cast<uint16_t>(start + 0x1000));
        TiltPreviewModel(-kBlueprintTilt);
        TiltPreviewModel(-kBlueprintTilt);
        EXPECT_EQ(GetPreviewView(kPreviewBlueprintView).modelAngles[1], static_cast<uint16_t>(start - 0x1000));
        CloseCraftPreview();
    }));
    // The same run three times: a click beside the arrows, on tilt up and
    // on tilt down; the model's nod differs by 0x1000 either way, give or
    // take the nod of one frame (the arrows' sound takes its time).
    std::vector<uint16_t> nod;
    OnProbe([&] { nod.push_back(GetPreviewView(kPreviewBlueprintView).modelAngles[1]); });
    const std::pair<int, int> places[3] = {{200, 100}, At(kBlueprintTiltUp), At(kBlueprintTiltDown)};
    for (const auto& [x, y] : places) {
        Script s = Click(400, x, y);
        s = Then(s, Probe(1000));
        EXPECT_EQ(Blueprint(Then(s, Exit(1100))), 110);
    }
    ASSERT_EQ(nod.size(), 3u);
    EXPECT_NEAR(static_cast<uint16_t>(nod[1] - nod[0]), 0x1000, 64);
    EXPECT_NEAR(static_cast<uint16_t>(nod[0] - nod[2]), 0x1000, 64);
}

TEST_F(BlueprintScreenTest, TheDataSheetWritesItselfOutAndIsGoneAfter149Frames) {
    // Text colours 24..31 in the data sheet's top lines: the name and
    // the size after a step, none once 149 frames have passed.
    struct Look {
        int16_t counter;
        bool hasSize;
        int text;
    };
    std::vector<Look> looks;
    OnProbe([&] {
        const uint8_t* px = XCanvasActivePixels();
        const int32_t pitch = XCanvasActivePitch();
        int text = 0;
        for (int y = 30; y < 46; ++y)
            for (int x = 131; x < 278; ++x) text += px[y * pitch + x] >= 24 && px[y * pitch + x] <= 31;
        const BlueprintScreenView v = GetBlueprintScreenView();
        looks.push_back({v.counter, v.hasSize, text});
    });
    Script s = ClickOn(300, kBlueprintNext);
    s = Then(s, Probe(2500));   // some 25 frames on
    s = Then(s, Probe(13500));  // past 149
    EXPECT_EQ(Blueprint(Then(s, Exit(13600))), 110);
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_GT(looks[0].counter, 16);
    EXPECT_LT(looks[0].counter, 100);
    EXPECT_TRUE(looks[0].hasSize) << "the demo models are long enough";
    EXPECT_GT(looks[0].text, 30) << "the name and the size line";
    EXPECT_GE(looks[1].counter, kBlueprintTextGone);
    EXPECT_EQ(looks[1].text, 0);
}

TEST_F(BlueprintScreenTest, TheDataSheetsLinesEndAboveTheNameStrip) {
    // The lines (colours 24..31) stand above y 160; the name strip
    // (98, 153 .. 257, 161) stays free of them, on a craft and on the
    // species after it.
    struct Look {
        int16_t shown;
        int lines, overStrip;
    };
    std::vector<Look> looks;
    OnProbe([&] {
        const uint8_t* px = XCanvasActivePixels();
        const int32_t pitch = XCanvasActivePitch();
        Look look{GetBlueprintScreenView().shown, 0, 0};
        for (int y = 100; y < 161; ++y)
            for (int x = 98; x < 278; ++x) {
                const uint8_t c = px[y * pitch + x];
                if (c < 24 || c > 31) continue;
                if (y >= 153 && x < 257) ++look.overStrip;
                else ++look.lines;
            }
        looks.push_back(look);
    });
    Script s = Probe(5000);
    s = Then(s, ClickOn(5100, kBlueprintPrevious));  // back over the start: the last species
    s = Then(s, Probe(10100));
    EXPECT_EQ(Blueprint(Then(s, Exit(10200))), 110);
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_EQ(looks[0].shown, 0);
    EXPECT_EQ(looks[1].shown, 16);
    for (const Look& look : looks) {
        SCOPED_TRACE(look.shown);
        EXPECT_GT(look.lines, 100);
        EXPECT_EQ(look.overStrip, 0);
    }
}

TEST_F(BlueprintScreenTest, TheHatchOpensAndClosesWithOneSoundEachWay) {
    struct Look {
        bool hovered;
        int16_t cel;
        bool caption;
        int opened, closed;
    };
    std::vector<Look> looks;
    OnProbe([&] {
        const BlueprintScreenView v = GetBlueprintScreenView();
        XActor* caption = XActorFind(XACTOR_TAG_DELT, "bpcapt");
        const std::vector<std::string> played = Played();
        // Effect 1 is one of the four door sounds 1..4.
        const int opened = Count(played, 1) + Count(played, 2) + Count(played, 3) + Count(played, 4);
        looks.push_back({v.exitHovered, v.exitCel, caption != nullptr && XActorIsVisible(caption) != 0, opened,
                         Count(played, 5)});
    });
    const auto [x, y] = At(kBlueprintExit);
    Script s = {{300, "mouse at " + std::to_string(x) + " " + std::to_string(y)},
                {400, "mouse at " + std::to_string(x + 1) + " " + std::to_string(y)}};
    s = Then(s, Probe(1600));
    s = Then(s, {{1700, "mouse at 200 100"}});
    s = Then(s, Probe(3000));
    frontsoundtest::Engine::lines.clear();
    EXPECT_EQ(Blueprint(Then(s, Exit(3100))), 110);
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_TRUE(looks[0].hovered);
    EXPECT_EQ(looks[0].cel, 5) << "open: the last of six cels";
    EXPECT_TRUE(looks[0].caption);
    EXPECT_EQ(looks[0].opened, 1);
    EXPECT_EQ(looks[0].closed, 0);
    EXPECT_FALSE(looks[1].hovered);
    EXPECT_EQ(looks[1].cel, 0);
    EXPECT_FALSE(looks[1].caption);
    EXPECT_EQ(looks[1].opened, 1);
    EXPECT_EQ(looks[1].closed, 1);
}

TEST_F(BlueprintScreenTest, AHeldArrowShowsItsPressedPicture) {
    struct Look {
        int16_t pressed;
        bool visible;
        int16_t cel, x;
    };
    std::vector<Look> looks;
    OnProbe([&] {
        XActor* a = XActorFind(XACTOR_TAG_ANIM, "bparrow");
        Look l{GetBlueprintScreenView().pressed, false, -1, 0};
        if (a != nullptr) {
            int16_t fraction = 0, y = 0, fx = 0, fy = 0;
            l.visible = XActorIsVisible(a) != 0;
            XActorGetFrame(a, &l.cel, &fraction);
            XActorGetPosition(a, &l.x, &y, &fx, &fy);
        }
        looks.push_back(l);
    });
    Script s;
    int t = 300;
    for (int16_t id : {kBlueprintPrevious, kBlueprintTiltUp, kBlueprintNext, kBlueprintTiltDown}) {
        const auto [x, y] = At(id);
        s = Then(s, {{t, "mouse at " + std::to_string(x) + " " + std::to_string(y)},
                     {t + 100, "mouse down 1"},
                     {t + 300, "capture probe"},
                     {t + 400, "mouse up 1"},
                     {t + 600, "capture probe"}});
        t += 800;
    }
    frontsoundtest::Engine::lines.clear();
    EXPECT_EQ(Blueprint(Then(s, Exit(t))), 110);
    ASSERT_EQ(looks.size(), 8u);
    const int16_t xs[4] = {-32, -32, 19, 19};
    for (int16_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(looks[2 * k].pressed, k + 1);
        EXPECT_TRUE(looks[2 * k].visible);
        EXPECT_EQ(looks[2 * k].cel, k);
        EXPECT_EQ(looks[2 * k].x, xs[k]);
        EXPECT_FALSE(looks[2 * k + 1].visible) << "hidden on release";
        EXPECT_EQ(looks[2 * k + 1].pressed, 0);
    }
    EXPECT_EQ(Count(Played(), 11), 4) << "a press sound for each arrow, none for the exit";
}

TEST_F(BlueprintScreenTest, AMissingFileOrFilmEndsTheGameNamingIt) {
    ExpectScreenFileNeeded("BLUEPRNT.PQD", "blueprnt", [this] { return Blueprint(Exit(1000)); });
}

}  // namespace
