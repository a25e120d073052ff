// The tactical map over the demo mission: the icon file by screen mode, the
// page results of its keys, group labels, the side filters, camera keys and
// the zoom animation, the cockpit after the map, and pinned captures at
// 320x200 and 640x480.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/controls.h"
#include "game/flight/flightglobals.h"
#include "game/flight/flightinput.h"
#include "game/flight/instruments.h"
#include "game/flight/missionflight.h"
#include "game/flight/tacmap.h"
#include "game/flight/targetview.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "pc/capture.h"
#include "pc/keyboard.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/support/programstate.h"
#include "tools/lib/mapicons.h"

namespace {

// Set-1 make codes that Map feeds to the emulated keyboard, each pressed and released before the
// map runs.
constexpr int32_t kEsc = 0x01;
constexpr int32_t kLeft = 0xE04B;
constexpr int32_t kRight = 0xE04D;
constexpr int32_t kF1 = 0x3B;
constexpr int32_t kC = 0x2E;
constexpr int32_t kM = 0x32;
constexpr int32_t kQ = 0x10;
constexpr int32_t kSpace = 0x39;

// The text the map draws into its view, frame by frame: glyphs drawn while
// the draw target is an off-screen buffer; the legend's first fill on the
// screen closes a frame.
std::string Drawing;
// Each entry is the text drawn off-screen between two screen fills. The tests read Frames.back()
// as the map's last frame.
std::vector<std::string> Frames;
// Map sets these only when recording and restores the driver from them afterwards. The Record
// hooks call through them, so they are saved before the hooks go in.
void (*RealGlyph)(uint8_t) = nullptr;
void (*RealFillRect)(int32_t, int32_t, int32_t, int32_t) = nullptr;
// A glyph is recorded only while FlightScreen.buffer is non-null, that is, while the target is
// off-screen. Glyphs drawn on the screen are passed on unrecorded.
void RecordGlyph(uint8_t c) {
    if (FlightScreen.buffer != nullptr) Drawing += static_cast<char>(c);
    RealGlyph(c);
}
// A screen fill with text pending closes a frame. Since Drawing is then empty, further fills add
// no empty frames. The call always reaches the real driver.
void RecordFill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (FlightScreen.buffer == nullptr && !Drawing.empty()) {
        Frames.push_back(Drawing);
        Drawing.clear();
    }
    RealFillRect(x0, y0, x1, y1);
}

// The next search starts one past the last match, so overlapping matches count: "aaa" holds "aa"
// twice.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The images of an image list.
std::vector<std::vector<uint8_t>> Images(const std::vector<uint8_t>& list) {
    // Starts with one open image. Each 0xFF byte ends the current image, kept as its last byte,
    // and opens the next. The final pop drops the open one, so bytes after the last 0xFF are lost:
    // {1,0xFF,2,0xFF} gives {{1,0xFF},{2,0xFF}}, and an empty list gives none.
    std::vector<std::vector<uint8_t>> images(1);
    for (uint8_t b : list) {
        images.back().push_back(b);
        if (b == 0xFF) images.emplace_back();
    }
    images.pop_back();
    return images;
}

class TacMapTest : public MissionFlightTest {
public:
    // Writes the demo icon files into the fixture's tree after the base setup, so the map finds
    // the icons of either screen mode.
    void SetUp() override {
        MissionFlightTest::SetUp();
        tools::DemoWriteMapIcons(tree);
    }


    // The map run with these keys pressed (set-1 make codes); its result.
    static int16_t Map(std::initializer_list<int32_t> keys, bool record = false) {
        // Keys are queued before the map starts, so it reads them in this order.
        for (int32_t k : keys) {
            pc::Machine::current().keyboard().press(k);
            pc::Machine::current().keyboard().release(k);
        }
        // Cleared on every run, recorded or not, so Frames holds only this opening's text.
        Frames.clear();
        Drawing.clear();
        // The hooks are in place only around RunTacticalMap. Later drawing goes straight to the
        // real driver.
        if (record) {
            RealGlyph = ActiveVideoDriver.glyph;
            RealFillRect = ActiveVideoDriver.fillRect;
            ActiveVideoDriver.glyph = RecordGlyph;
            ActiveVideoDriver.fillRect = RecordFill;
        }
        const int16_t result = RunTacticalMap();
        if (record) {
            ActiveVideoDriver.glyph = RealGlyph;
            ActiveVideoDriver.fillRect = RealFillRect;
        }
        return result;
    }

    static std::string ScreenHash() { return pc::imageHash(pc::captureScreen(pc::Machine::current())); }

    // Writes a PNG only when the variable is set. Its value is a prefix: "out/" gives "out/map"
    // plus the mode number plus ".png".
    static void Png(const char* what, uint16_t mode) {
        if (const char* out = std::getenv("ORVIK_MAP_PNG"))
            pc::writePng(std::string(out) + what + std::to_string(mode) + ".png", pc::captureScreen(pc::Machine::current()));
    }

    // The live craft slots other than the player's.
    static std::vector<uint16_t> Others() {
        // A slot whose objectType is 0 holds no craft.
        std::vector<uint16_t> v;
        for (uint16_t n = 0; n < CraftSlotCount; ++n)
            if (n != PlayerRefs.slotIndex && ObjectTable[n].objectType != 0) v.push_back(n);
        return v;
    }

    static std::string GroupName(uint16_t slot) {
        const FlightGroup* g = GetFlightGroup(ObjectTable[slot].flightGroup);
        // The name field may fill its size with no NUL, so strnlen bounds it. An unknown group
        // reads as an empty name.
        return g != nullptr ? std::string(g->name, strnlen(g->name, sizeof g->name)) : "";
    }
};

TEST_F(TacMapTest, TheIconsComeFromTheFileOfTheScreenMode) {
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        ASSERT_TRUE(FlyDemo(mode, [&] {
            EXPECT_EQ(Map({kEsc}), 0);
            const bool wide = mode == kFlightMode640;
            EXPECT_EQ(TacMapLoaded, 1);
            EXPECT_EQ(CockpitView.loadedPanel, kNoPanel) << "the next view switch loads the panel again";
            const auto images = Images(tools::EncodeMapIcons(wide));
            // The two modes' icon files hold different counts. Only the first, the 66th and the
            // last image are compared byte for byte.
            ASSERT_EQ(images.size(), wide ? 256u : 264u);
            for (size_t k : {size_t(0), size_t(65), images.size() - 1}) {
                ASSERT_NE(SharedImageTable[k], nullptr) << k;
                EXPECT_EQ(std::vector<uint8_t>(SharedImageTable[k], SharedImageTable[k] + images[k].size()), images[k]) << k;
            }
        }));
    }
}

TEST_F(TacMapTest, KeysLeaveThePageWithItsResultAndLeaveMInTheKeyWord) {
    ASSERT_TRUE(FlyDemo(kFlightMode320, [&] {
        const struct {
            int32_t key;
            int16_t result;
        } cases[] = {{kLeft, -1}, {kRight, 1}, {kEsc, 0}, {kQ, 0}, {kM, 0}, {kF1, 0}};
        for (const auto& c : cases) {
            // FlightKey is cleared before each case, so a value left from the last case cannot
            // pass the check.
            FlightKey = 0;
            EXPECT_EQ(Map({c.key}), c.result) << std::hex << c.key;
            EXPECT_EQ(FlightKey, 'm');
        }
    }));
}

TEST_F(TacMapTest, AGroupIsLabelledOnceAtItsLowestSlotWithItsCount) {
    ASSERT_TRUE(FlyDemo(kFlightMode640, [&] {
        const std::vector<uint16_t> others = Others();
        ASSERT_GE(others.size(), 4u);
        // Three craft of one group, a fourth alone in another.
        const uint8_t group = ObjectTable[others[0]].flightGroup;
        // Any group other than the first craft's: 1 when that group is 0, else 0.
        const uint8_t alone = static_cast<uint8_t>(group == 0 ? 1 : 0);
        for (uint16_t n : others) ObjectTable[n].flightGroup = alone;
        for (size_t k = 0; k < 3; ++k) ObjectTable[others[k]].flightGroup = group;
        // The player joins the last loaded group, apart from both test groups, so its label does
        // not add to the counts.
        ObjectTable[PlayerRefs.slotIndex].flightGroup = static_cast<uint8_t>(Mission.loadedGroups - 1);
        for (uint16_t n : others) {
            ObjectTable[n].position = ObjectTable[PlayerRefs.slotIndex].position;
            // Offsets by slot number, 2000 units apart, so no two craft share a position.
            ObjectTable[n].position.x += 2000 * (n + 1);
        }
        EXPECT_TRUE(IsFirstOfFlightGroup(others[0]));
        EXPECT_FALSE(IsFirstOfFlightGroup(others[1]));
        EXPECT_FALSE(IsFirstOfFlightGroup(others[2]));
        // Each of these ids answers true. Only the two later members of the three-craft group
        // answer false.
        for (uint16_t id : {uint16_t(0xFFFF), uint16_t(PlayerRefs.slotIndex), uint16_t(32), uint16_t(0x3800)})
            EXPECT_TRUE(IsFirstOfFlightGroup(id)) << id;
        // With no target, the only label the filters could not hide is the followed object's.
        CurrentTarget = NoObject;
        EXPECT_EQ(Map({kEsc}, true), 0);
        ASSERT_FALSE(Frames.empty());
        const std::string& text = Frames.back();
        const std::string name = GroupName(others[0]);
        ASSERT_FALSE(name.empty());
        // The group's name appears exactly once, with its count, and the two later members draw no
        // label.
        EXPECT_EQ(Count(text, name + " (3)"), 1u) << text;
        EXPECT_EQ(Count(text, name), 1u) << text;
        EXPECT_EQ(Count(text, "(3)"), 1u) << text;
    }));
}

TEST_F(TacMapTest, FiltersHideLabelsButNeverTheFollowedObjectsOrTheTargets) {
    ASSERT_TRUE(FlyDemo(kFlightMode640, [&] {
        const std::vector<uint16_t> others = Others();
        ASSERT_GE(others.size(), 3u);
        // Each craft a group of its own, near the player.
        for (size_t k = 0; k < others.size(); ++k) {
            ObjectTable[others[k]].position = ObjectTable[PlayerRefs.slotIndex].position;
            // Each craft 3000 units further along y than the one before.
            ObjectTable[others[k]].position.y += int32_t(3000 * (k + 1));
        }
        const uint16_t target = others[1];
        SelectTarget(target);
        CurrentTarget = target;
        const std::string own = GroupName(PlayerRefs.slotIndex);
        const std::string targets = GroupName(target);
        // Group names that are neither the player's nor the target's. These are the labels the
        // filters must hide.
        std::set<std::string> rest;
        for (uint16_t n : others)
            if (GroupName(n) != own && GroupName(n) != targets) rest.insert(GroupName(n));
        ASSERT_FALSE(rest.empty());

        // All filters off: every name in rest must be drawn.
        TacMap.filters[0] = TacMap.filters[1] = TacMap.filters[2] = 0;
        Map({kEsc}, true);
        ASSERT_FALSE(Frames.empty());
        for (const std::string& name : rest) EXPECT_GE(Count(Frames.back(), name), 1u) << name;

        // All filters on: only the followed object's and the target's labels may stay.
        TacMap.filters[0] = TacMap.filters[1] = TacMap.filters[2] = 1;
        Map({kEsc}, true);
        ASSERT_FALSE(Frames.empty());
        const std::string& text = Frames.back();
        for (const std::string& name : rest) EXPECT_EQ(Count(text, name), 0u) << name;
        EXPECT_GE(Count(text, own), 1u) << "the followed object keeps its label";
        EXPECT_GE(Count(text, targets), 1u) << "the target keeps its label";
        EXPECT_EQ(TacMap.filters[0], 1) << "the filters are kept between openings";
    }));
}

TEST_F(TacMapTest, CameraKeysFollowTheTargetAndToggleTheZoom) {
    ASSERT_TRUE(FlyDemo(kFlightMode320, [&] {
        const std::vector<uint16_t> others = Others();
        ASSERT_FALSE(others.empty());
        CurrentTarget = others[0];
        // C puts the camera on the current target; Esc then leaves the map so the state can be
        // read.
        Map({kC, kEsc});
        EXPECT_EQ(TacMap.followed, others[0]);
        // A new opening follows the player again. Space starts the zoom from far to near, and the
        // animation is still running when Esc leaves.
        Map({kSpace, kEsc});
        EXPECT_EQ(TacMap.toDistance, kMapNearDistance);
        EXPECT_EQ(TacMap.fromDistance, kMapFarDistance);
        EXPECT_LT(TacMap.step, kMapAnimationSteps);
        EXPECT_EQ(TacMap.followed, PlayerRefs.slotIndex) << "each opening starts on the player";
    }));
}

TEST(TacMapAnimationTest, ThePitchGoesFromStraightDownToTheTargetIn118Steps) {
    ResetProgramState();
    const struct {
        uint16_t step;
        Angle16 target, pitch;
    } cases[] = {
        {0, 0x4000, 0x7FFF},   {59, 0x4000, 0x5FFF}, {118, 0x4000, 0x4000},
        {200, 0x4000, 0x4000}, {59, 0x7FFF, 0x7FFF}, {0, 0x6000, 0x7FFF}, {59, 0x6000, 0x6FFF},
    };
    // The pitch moves linearly from 0x7FFF to the target over 118 steps, then holds. At step 59 it
    // is halfway: 0x7FFF toward 0x4000 gives 0x5FFF, and toward 0x6000 gives 0x6FFF. A target of
    // 0x7FFF never moves.
    for (const auto& c : cases) EXPECT_EQ(MapAnimationPitch(c.step, c.target), c.pitch) << c.step << " " << c.target;
}

TEST(TacMapTablesTest, IconsAndBlocks) {
    const struct {
        uint16_t type;
        uint8_t icon640, icon320;
    } types[] = {{0, 0, 0}, {2, 1, 1}, {12, 9, 50}, {66, 63, 38}, {69, 54, 65}, {105, 61, 48}, {106, 19, 19}, {255, 19, 19}};
    for (const auto& t : types) {
        // Each row pins the icon index per mode. Types 106 and 255 share index 19 at both sizes.
        EXPECT_EQ(MapIconOf(t.type, true), t.icon640) << t.type;
        EXPECT_EQ(MapIconOf(t.type, false), t.icon320) << t.type;
    }
    EXPECT_EQ(MapIconWidth(63, true), 14);
    EXPECT_EQ(MapIconHeight(63, true), 17);
    EXPECT_EQ(MapIconWidth(65, false), 5);
    EXPECT_EQ(MapIconHeight(65, false), 7);
    // Index 64 lies past the 640 block, so its width reads 0.
    EXPECT_EQ(MapIconWidth(64, true), 0) << "past the block";
    const uint16_t blocks[6] = {0, 2, 3, 1, 2, 1};
    // The icon block chosen for each iff value 0 to 5.
    for (uint8_t iff = 0; iff < 6; ++iff) EXPECT_EQ(MapIconBlock(iff), blocks[iff]) << int(iff);
}

TEST_F(TacMapTest, AfterTheMapAViewSwitchGivesTheCockpitAsBefore) {
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        std::vector<uint8_t> before, after;
        std::string map;
        ASSERT_TRUE(FlyDemo(mode, [&] {
            // Forces a full cockpit redraw: no source view, a view switch, a frame, then the
            // cockpit update.
            auto cockpit = [] {
                CockpitView.shown = kNoSourceView;
                SwitchCockpitView(0);
                RedrawCockpit();
                ClearStarPoints();
                ViewRedrawFlag = 1;
                DrawFlightFrame();
                UpdateCockpit();
                // The cockpit's rows: the message line under them is the
                // information pages' to repaint.
                const pc::IndexedFrame f = pc::captureIndexed(pc::Machine::current());
                // Only the rows above FlightScreen.viewHeight are compared, since the message line
                // below them is repainted by the information pages.
                return std::vector<uint8_t>(f.pixels.begin(), f.pixels.begin() + int64_t{f.width} * FlightScreen.viewHeight);
            };
            // The first call brings the radar lists and craft views to their state after a frame.
            // Only the second is the baseline.
            cockpit();  // the radar's lists and the views of the craft as they stand after a frame
            before = cockpit();
            Png("before", mode);
            Map({kEsc});
            map = ScreenHash();
            Png("map", mode);
            after = cockpit();
            Png("after", mode);
        }));
        // The cockpit after the map must match the one before pixel for pixel. The map's own
        // screen is pinned to a hash per mode.
        EXPECT_TRUE(after == before) << mode;
        EXPECT_GT(before.size(), 0u);
        EXPECT_EQ(map, mode == kFlightMode320 ? "6052f09124899fb1" : "4d360b7882302b34") << mode;
    }
}

}  // namespace
