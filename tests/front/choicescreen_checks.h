// Checks the training and combat screens share: both are the one choice
// screen on their own films. Scripts are (milliseconds from now, command)
// pairs, as the briefing fixture runs them; a "capture probe" calls the
// test's probe.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/front/choicescreen.h"
#include "lib/platform/xrect.h"
#include "lib/present/xactor.h"

namespace fronttest {

using ChoiceScript = std::vector<std::pair<int, std::string>>;
using CapturedScreen = std::vector<uint8_t>;

// The rectangle's pixels of a captured 320-wide screen.
inline CapturedScreen ScreenRegion(const CapturedScreen& screen, const XRect& r) {
    CapturedScreen out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(screen[size_t(y) * 320 + size_t(x)]);
    return out;
}

// Where the caption plate (the film's actor `tag`) draws; empty while the
// film has none.
inline XRect ChoiceCaptionBox(const char* tag) {
    XActor* plate = XActorFind(XACTOR_TAG_DELT, tag);
    if (plate == nullptr) return XRect{};
    int16_t x = 0, y = 0;
    XActorGetPosition(plate, &x, &y, nullptr, nullptr);
    return DrawnCelBox(plate, x, y);
}

// A point on no button, the display or the caption plate.
inline ChoiceScript PointerAway(int ms) { return {{ms, "mouse at 160 125"}}; }

// From `start`, 1400 ms apart, each arrow (1 to 4) pressed and released
// with three probes: before the press with the pointer away, while held
// (400 ms, so that the held frame is surely drawn), and after the release
// with the pointer away again. `on(ms, id)` puts the pointer on button id.
inline ChoiceScript ArrowPressesWithProbes(int start, const std::function<ChoiceScript(int, int16_t)>& on) {
    ChoiceScript s;
    auto add = [&s](const ChoiceScript& more) { s.insert(s.end(), more.begin(), more.end()); };
    for (int16_t id = 1; id <= kChoiceLastArrow; ++id) {
        const int at = start + 1400 * (id - 1);
        add(PointerAway(at));
        add({{at + 300, "capture probe"}});
        add(on(at + 350, id));
        add({{at + 400, "mouse down 1"}, {at + 800, "capture probe"}, {at + 850, "mouse up 1"}});
        add(PointerAway(at + 900));
        add({{at + 1300, "capture probe"}});
    }
    return s;
}

// The screens probed by ArrowPressesWithProbes: each arrow's area shows its
// pressed frame while held, and after the release what it showed before.
inline void ExpectArrowsReleasedAsBefore(const std::vector<CapturedScreen>& shots,
                                         const std::function<XRect(int16_t)>& rectOf) {
    ASSERT_EQ(shots.size(), 3u * kChoiceLastArrow);
    for (int16_t id = 1; id <= kChoiceLastArrow; ++id) {
        SCOPED_TRACE(id);
        const XRect r = rectOf(id);
        const size_t k = 3 * size_t(id - 1);
        EXPECT_NE(ScreenRegion(shots[k + 1], r), ScreenRegion(shots[k], r)) << "the pressed frame shown while held";
        EXPECT_EQ(ScreenRegion(shots[k + 2], r), ScreenRegion(shots[k], r))
            << "the pressed frame stays after the release";
    }
}

// From `start`, with the pointer on the launch button: probes on it, away,
// on another button (`on` puts the pointer there) and away again.
inline ChoiceScript CaptionProbes(int start, const ChoiceScript& on) {
    ChoiceScript s = {{start, "capture probe"}};
    auto add = [&s](const ChoiceScript& more) { s.insert(s.end(), more.begin(), more.end()); };
    add(PointerAway(start + 100));
    add({{start + 500, "capture probe"}});
    add(on);
    add({{start + 1000, "capture probe"}});
    add(PointerAway(start + 1100));
    add({{start + 1500, "capture probe"}});
    return s;
}

// The caption plate's areas probed by CaptionProbes: a caption while a
// button is hovered, each button's own; the room's plain place (one
// colour) once the pointer has left the buttons.
inline void ExpectCaptionsComeAndGo(const std::vector<CapturedScreen>& plates) {
    ASSERT_EQ(plates.size(), 4u);
    const auto plain = [](const CapturedScreen& v) {
        return !v.empty() && std::count(v.begin(), v.end(), v[0]) == static_cast<std::ptrdiff_t>(v.size());
    };
    for (size_t k = 0; k < plates.size(); ++k) {
        SCOPED_TRACE(k);
        const bool hovering = k % 2 == 0;
        EXPECT_EQ(plain(plates[k]), !hovering) << (hovering ? "no caption shown" : "the last caption stays");
    }
    EXPECT_NE(plates[0], plates[2]) << "the launch's caption, then the other button's";
}

}  // namespace fronttest
