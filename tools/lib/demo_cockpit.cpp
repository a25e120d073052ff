#include "tools/lib/demo_cockpit.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "game/flight/filmview.h"
#include "game/flight/targetmask.h"
#include "game/sim/types.h"
#include "tools/lib/cockpit.h"

namespace tools {

namespace {

constexpr uint8_t kClear = kPanelTransparent;

// Screen geometry of a size: the view area, and the scale of the 320x200
// design.
struct Geometry {
    int32_t width;
    int32_t height;
    int32_t s;
    bool wide;
};

Geometry GeometryOf(bool large) { return large ? Geometry{640, 455, 2, true} : Geometry{320, 189, 1, false}; }

// A design x, and a design y counted from the bottom of the 189-row view
// (the dashboard keeps to the bottom on either screen).
int32_t X(const Geometry& g, int32_t x) { return x * g.s; }
int32_t Yd(const Geometry& g, int32_t y) { return g.height - (189 - y) * g.s; }

struct Canvas {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> px;
    Canvas(int32_t w, int32_t h, uint8_t fill = kClear) : width(w), height(h), px(size_t(w) * h, fill) {}
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t c) {
        for (int32_t y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int32_t x = std::max(x0, 0); x < std::min(x1, width); ++x) px[size_t(y) * width + x] = c;
    }
    // A filled ellipse.
    void Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t c) {
        for (int32_t y = -ry; y <= ry; ++y)
            for (int32_t x = -rx; x <= rx; ++x)
                if (int64_t{x} * x * ry * ry + int64_t{y} * y * rx * rx <= int64_t{rx} * rx * ry * ry)
                    Fill(cx + x, cy + y, cx + x + 1, cy + y + 1, c);
    }
    // A frame `t` thick around (x0, y0)..(x1, y1).
    void Frame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t t, uint8_t c) {
        Fill(x0, y0, x1, y0 + t, c);
        Fill(x0, y1 - t, x1, y1, c);
        Fill(x0, y0, x0 + t, y1, c);
        Fill(x1 - t, y0, x1, y1, c);
    }
};

// The panel colours, entries 0..63: greys and blue-greys for the metal,
// accents, the scope background 44, dim blips 45..47, the beam bar 48..50,
// and the gauge and blip colours 51..63.
std::array<std::array<uint8_t, 3>, 64> PanelPalette() {
    std::array<std::array<uint8_t, 3>, 64> p{};
    for (uint8_t i = 0; i < 16; ++i) p[i] = {uint8_t(i * 4), uint8_t(i * 4), uint8_t(i * 4 + (i > 0 ? 2 : 0))};
    for (uint8_t i = 0; i < 16; ++i) p[16 + i] = {uint8_t(6 + i * 2), uint8_t(8 + i * 2), uint8_t(12 + i * 3)};
    const std::array<std::array<uint8_t, 3>, 32> rest = {{
        {30, 4, 4},   {55, 8, 8},   {60, 40, 0},  {4, 30, 8},   {10, 58, 16}, {10, 50, 55}, {60, 60, 60},
        {62, 60, 16}, {24, 24, 30}, {32, 32, 40}, {40, 40, 48}, {50, 50, 56}, {0, 12, 6},   {18, 22, 20},
        {26, 30, 28}, {40, 44, 42}, {40, 0, 0},   {50, 30, 0},  {0, 50, 63},  {63, 10, 10}, {0, 30, 10},
        {45, 5, 5},   {60, 20, 0},  {10, 60, 10}, {10, 45, 10}, {60, 40, 0},  {60, 55, 0},  {63, 63, 20},
        {40, 40, 50}, {30, 55, 30}, {20, 63, 20}, {40, 50, 63},
    }};
    for (size_t i = 0; i < rest.size(); ++i) p[32 + i] = rest[i];
    return p;
}

// The page backdrops' colours: the panel's, but entries 44..63, which the
// information pages draw with (their colours 64..83 show entries 44..63),
// give light text on dark bands: 44 the notice and slider frame, 45 the dim
// "not fitted" text, 46 the log's times, 47 the text, 48 the page, 50 the
// selected row and the headings, 52 and 60 the list's and the options'
// bands. The others keep the panel's bright blip and gauge colours, which
// the pages draw as text on the dark page.
std::array<std::array<uint8_t, 3>, 64> PagePalette() {
    std::array<std::array<uint8_t, 3>, 64> p = PanelPalette();
    p[44] = {4, 6, 12};
    p[45] = {30, 32, 34};
    p[46] = {44, 44, 20};
    p[47] = {62, 62, 60};
    p[48] = {18, 2, 4};
    p[50] = {0, 30, 40};
    p[52] = {0, 22, 8};
    p[60] = {8, 10, 26};
    return p;
}

void Struts(Canvas& c, const Geometry& g, uint8_t colour) {
    c.Fill(0, 0, c.width, 3 * g.s, colour);
    c.Fill(0, 0, 5 * g.s, c.height, colour);
    c.Fill(c.width - 5 * g.s, 0, c.width, c.height, colour);
    // Braces from the top corners.
    for (int32_t y = 0; y < 24 * g.s; ++y) {
        c.Fill(5 * g.s + y, y, 5 * g.s + y + 2 * g.s, y + 1, colour);
        c.Fill(c.width - 7 * g.s - y, y, c.width - 5 * g.s - y, y + 1, colour);
    }
}

void Scope(Canvas& c, const Geometry& g, int32_t cx, int32_t cy) {
    if (g.wide) {
        c.Ellipse(cx, cy, 47, 47, 40);
        c.Ellipse(cx, cy, 45, 45, 44);
    } else {
        c.Ellipse(cx, cy, 23, 20, 40);
        c.Ellipse(cx, cy, 22, 19, 44);
    }
}

// The dashboard: the scopes at either end; between them an upper band
// (rows 108..140) with the system lights, the weapon bars, the beam, the
// shields, the read-outs and the power bars, and under it the target
// display (56..236 x 142..189), wide and tall enough for the training
// course's panel, with the warhead lights right of it.
constexpr int32_t kDashTop = 108;

void Dashboard(Canvas& c, const Geometry& g, bool scopes) {
    const int32_t top = Yd(g, kDashTop);
    c.Fill(0, top, c.width, c.height, 6);
    c.Fill(0, top, c.width, top + g.s, 12);
    c.Fill(X(g, 56), Yd(g, 142), X(g, 236), Yd(g, 189), 2);    // target display
    c.Fill(X(g, 156), Yd(g, 119), X(g, 190), Yd(g, 140), 3);   // shields
    c.Fill(X(g, 192), Yd(g, 119), X(g, 216), Yd(g, 140), 3);   // read-outs
    c.Fill(X(g, 218), Yd(g, 109), X(g, 244), Yd(g, 141), 4);   // power bars
    if (scopes) {
        Scope(c, g, X(g, 30), Yd(g, 164));
        Scope(c, g, X(g, 290), Yd(g, 164));
    }
}

// The panel picture of a bank.
Canvas Picture(const std::string& bank, const Geometry& g) {
    Canvas c(g.width, g.height);
    if (bank == "FRONT" || bank == "FRONT2") {
        Struts(c, g, bank == "FRONT" ? 18 : 22);
        Dashboard(c, g, true);
        if (bank == "FRONT2") c.Frame(c.width / 2 - 30 * g.s, 40 * g.s, c.width / 2 + 30 * g.s, 80 * g.s, g.s, 36);
    } else if (bank == "HIGH") {
        Struts(c, g, 18);
        c.Fill(0, c.height - 20 * g.s, c.width, c.height, 6);
    } else if (bank == "LEFT") {
        c.Fill(0, 0, 30 * g.s, c.height, 18);
        c.Fill(0, c.height - 60 * g.s, c.width / 2, c.height, 7);
        c.Fill(0, 0, c.width, 4 * g.s, 18);
        for (int32_t y = 0; y < 60 * g.s; ++y) c.Fill(c.width / 2 + y, c.height - 60 * g.s + y, c.width, c.height - 60 * g.s + y + 1, 8);
    } else if (bank == "REAR") {
        Struts(c, g, 20);
        const int32_t top = c.height - 70 * g.s;
        for (int32_t y = top; y < c.height; ++y) {
            const int32_t half = 40 * g.s + (y - top) / 2;
            c.Fill(c.width / 2 - half, y, c.width / 2 + half, y + 1, y == top ? 13 : 9);
        }
    } else if (bank == "UP") {
        c.Fill(c.width / 2 - 3 * g.s, 0, c.width / 2 + 3 * g.s, c.height, 18);
        c.Fill(0, c.height / 2 - 3 * g.s, c.width, c.height / 2 + 3 * g.s, 18);
        c.Frame(0, 0, c.width, c.height, 4 * g.s, 17);
    } else if (bank == "SCREEN") {
        c.Fill(0, 0, c.width, c.height, 16);
        c.Fill(40 * g.s, 20 * g.s, c.width - 40 * g.s, c.height - 40 * g.s, kClear);
        c.Frame(40 * g.s - 2, 20 * g.s - 2, c.width - 40 * g.s + 2, c.height - 40 * g.s + 2, 2, 37);
    } else if (bank == "CAMERA") {
        c.Fill(0, 0, c.width, c.height, 17);
        c.Fill(c.width / 4, c.height / 8, c.width / 4 + c.width / 2, c.height / 8 + c.height / 2, kClear);
        c.Fill(0, Yd(g, 144), c.width, c.height, 6);
    } else {  // the page backdrops: whole, the pages draw over them
        c.Fill(0, 0, c.width, c.height, bank == "PAGE" ? 20 : 24);
        c.Frame(4 * g.s, 4 * g.s, c.width - 4 * g.s, c.height - 4 * g.s, g.s, 29);
    }
    return c;
}

struct ViewPlan {
    uint8_t kind;
    const char* name;
    int32_t window;  // 0 the whole view area, 1 SCREEN's, 2 CAMERA's, 3 a page's, 4 above the dashboard
    int16_t offset;
    const char* caption;
};

// Views 0..27.
const ViewPlan kViews[kCockpitViews] = {
    {1, "FRONT", 4, 0, ""},   {1, "LEFT", 0, 0, ""},    {193, "", 0, 0, ""},      {1, "REAR", 0, 0, ""},
    {131, "", 0, 0, ""},      {193, "", 0, 0, ""},      {129, "", 0, 0, ""},      {128, "", 0, 0, ""},
    {1, "HIGH", 0, 12, ""},   {136, "", 0, 12, ""},     {193, "", 0, 0, ""},      {131, "", 0, 0, ""},
    {200, "", 0, 12, ""},     {129, "", 0, 0, ""},      {193, "", 0, 0, ""},      {136, "", 0, 12, ""},
    {1, "UP", 0, 0, ""},      {1, "SCREEN", 1, 0, "SENSOR FEED"}, {2, "", 0, 0, ""}, {1, "FRONT2", 4, 0, ""},
    {1, "CAMERA", 2, 0, ""},  {1, "PAGE", 3, 0, ""},    {149, "", 3, 0, ""},      {149, "", 3, 0, ""},
    {149, "", 3, 0, ""},      {149, "", 3, 0, ""},      {149, "", 3, 0, ""},      {2, "PAGEX", 3, 0, ""},
};

void Window(const Geometry& g, int32_t which, CockpitViewDef& v) {
    const int32_t w = g.width;
    const int32_t h = g.height;
    int32_t x = 0, y = 0, ww = w, hh = h;
    if (which == 1) {
        x = 40 * g.s, y = 20 * g.s, ww = w - 80 * g.s, hh = h - 60 * g.s;
    } else if (which == 2) {
        x = w / 4, y = h / 8, ww = w / 2, hh = h / 2;
    } else if (which == 3) {
        x = w / 3, y = h / 3, ww = 2 * w / 3 - w / 3, hh = 2 * h / 3 - h / 3;
    } else if (which == 4) {
        hh = Yd(g, kDashTop);  // the 3D view ends where the dashboard begins
    }
    v.x = uint16_t(x);
    v.y = uint16_t(y);
    v.width = uint16_t(ww);
    v.height = uint16_t(hh);
}

// The image list, in table order.
enum Image : uint8_t {
    kWeaponBar = 0,     // +0 empty, +1 charged, +2 charged high
    kPowerBar = 3,      // +0 off, +1 on
    kLight = 5,         // states 0 off, 1 green, 2 amber, 3 red, 4 white
    kSystemLight = 10,  // state 0 working, 13 out
    kShieldGauge = 24,  // silhouette
    kBeamSegment = 25,  // silhouette
    kImageCountA = 26,
    kRecordingLight = 26,  // the one image of count B
};

std::vector<uint8_t> Box(int32_t w, int32_t h, uint8_t colour, uint8_t rim) {
    Canvas c(w, h, colour);
    if (w > 2 && h > 2 && rim != colour) c.Frame(0, 0, w, h, 1, rim);
    return EncodeRleSprite(w, h, c.px, kClear);
}

std::vector<std::vector<uint8_t>> PanelImages(const Geometry& g) {
    const int32_t s = g.s;
    std::vector<std::vector<uint8_t>> images;
    // Weapon bar segments: 2 x 2 (4 x 4) pixels, 3 (6) apart.
    images.push_back(Box(2 * s, 2 * s, 2, 2));
    images.push_back(Box(2 * s, 2 * s, 36, 36));
    images.push_back(Box(2 * s, 2 * s, 39, 39));
    // Power bar segments: 4 x 1 (8 x 4), 2 (6) apart.
    images.push_back(Box(4 * s, g.wide ? 4 : 1, 3, 3));
    images.push_back(Box(4 * s, g.wide ? 4 : 1, 37, 37));
    // Lights.
    for (uint8_t c : {uint8_t(10), uint8_t(36), uint8_t(34), uint8_t(33), uint8_t(38)}) images.push_back(Box(4 * s, 3 * s, c, 1));
    // System lights: state 0 working, 1..12 as 0, 13 out.
    for (int32_t k = 0; k <= 13; ++k) images.push_back(Box(6 * s, 2 * s, k == 13 ? 33 : 35, k == 13 ? 33 : 35));
    // The shield gauge: an arc 24 x 3 (48 x 6).
    {
        Canvas c(24 * s, 3 * s);
        for (int32_t y = 0; y < 3 * s; ++y) c.Fill(y, y, 24 * s - y, y + 1, 1);
        images.push_back(EncodeRleSprite(c.width, c.height, c.px, kClear));
    }
    // A beam bar segment: 2 x 1 (3 x 3).
    images.push_back(g.wide ? Box(3, 3, 1, 1) : Box(2, 1, 1, 1));
    // Count B: the recording light, off.
    images.push_back(Box(4 * s, 3 * s, 32, 1));
    return images;
}

// Wide window masks have no code for a run of exactly 256 pixels: such a
// run gives its last pixel to the next run.
void AvoidRunsOf256(Canvas& c, const CockpitViewDef& window) {
    for (int32_t y = window.y; y < window.y + window.height; ++y) {
        uint8_t* row = c.px.data() + size_t(y) * c.width;
        for (int32_t x = window.x; x < window.x + window.width;) {
            int32_t n = 1;
            while (x + n < window.x + window.width && (row[x + n] == kClear) == (row[x] == kClear)) ++n;
            if (n == 256) row[x + 255] = row[x] == kClear ? 1 : kClear;
            x += n == 256 ? 255 : n;
        }
    }
}

// The film viewer's camera panel, in the 320 x 200 layout on either
// screen: a frame around the 3D view (rows 8..130), and under it a console
// with the label boxes of the followed and the tracked object, the film
// name and the capacity counter, and the status line's row.
Canvas FilmPanelPicture() {
    Canvas c(320, 200);
    c.Fill(0, 0, 320, 8, 18);
    c.Fill(0, 131, 320, 200, 6);
    c.Fill(0, 131, 320, 133, 12);
    c.Frame(4, 137, 316, 189, 1, 13);
    c.Fill(112, 147, 174, 159, 2);            // capacity counter and film name
    c.Fill(136, 164, 215, 190, 3);            // the labels
    c.Fill(238, 164, 283, 190, 3);            // the status words
    for (int32_t k = 0; k < 4; ++k) c.Fill(16 + 22 * k, 164, 34 + 22 * k, 176, uint8_t(36 + k));  // key caps
    c.Fill(0, 190, 320, 200, 44);             // the status line
    return c;
}

// 38 images of the camera panel: key caps in their states, marks and lamps.
std::vector<std::vector<uint8_t>> FilmPanelImages() {
    std::vector<std::vector<uint8_t>> images;
    for (int32_t k = 0; k < int32_t{kFilmPanelImageCount}; ++k)
        images.push_back(Box(6 + k % 4 * 2, 4 + k % 3, uint8_t(32 + k % 32), uint8_t(1 + k % 15)));
    return images;
}

}  // namespace

CockpitLayout DemoCockpitLayout(bool large, bool twoDigitCounts, uint8_t craftType) {
    const Geometry g = GeometryOf(large);
    CockpitLayout layout;
    for (uint16_t v = 0; v < kCockpitViews; ++v) {
        const ViewPlan& plan = kViews[v];
        CockpitViewDef& view = layout.views[v];
        view.kind = plan.kind;
        std::strncpy(view.name, plan.name, kCockpitNameBytes - 1);
        std::strncpy(view.caption, plan.caption, kCockpitCaptionBytes - 1);
        view.verticalOffset = int16_t(plan.offset * g.s);
        Window(g, plan.window, view);
    }
    auto slot = [&](uint16_t i, int32_t x, int32_t y, uint8_t base, uint8_t colour) {
        layout.indicators[i] = {uint16_t(X(g, x)), uint16_t(Yd(g, y)), base, colour};
    };
    slot(0, 30, 164, 0, 0);
    slot(1, 290, 164, 0, 0);
    // The target window, at the left of the target display: its size from
    // the cockpit's target-window mask.
    {
        const TargetWindowMask mask = TargetWindowMaskFor(craftType, g.wide);
        layout.indicators[2] = {uint16_t(X(g, 58)), uint16_t(Yd(g, 158)), mask.width, mask.height};
    }
    // The upper band: two columns of weapon bars with their lights, the
    // first going right, the second left.
    for (uint16_t m = 0; m < 4; ++m) {
        slot(uint16_t(3 + m), 62, 121 + 5 * m, kWeaponBar, 0);
        slot(uint16_t(37 + m), 56, 121 + 5 * m, kLight, kClear);
        slot(uint16_t(7 + m), 132, 121 + 5 * m, kWeaponBar, 1);
        slot(uint16_t(41 + m), 96, 121 + 5 * m, kLight, kClear);
    }
    for (uint16_t i = 0; i < 13; ++i) slot(uint16_t(45 + i), 60 + 8 * i, 113, kSystemLight, kClear);
    slot(91, 136, 121, kLight, kClear);  // the beam: its light and its diagonal bar
    slot(35, 136, 126, kBeamSegment, kClear);
    slot(20, 162, 121, kShieldGauge, kClear);
    slot(19, 162, 125, kShieldGauge, kClear);
    slot(21, 162, 132, kShieldGauge, kClear);
    slot(22, 162, 136, kShieldGauge, kClear);
    slot(23, 188, 128, kLight, kClear);
    slot(24, 196, 121, 3, 80);
    slot(25, 196, 128, 3, 80);
    slot(30, 194, 135, 2, 78);
    for (uint16_t p = 0; p < 4; ++p) slot(uint16_t(26 + p), 220 + 6 * p, 139, kPowerBar, kClear);
    slot(31, 248, 113, kRecordingLight, kClear);
    slot(32, 254, 113, 3, 64);
    layout.indicators[33] = {0, uint16_t(6 * g.s), 0, 0};
    // Right of the target display: the warhead launchers' lights and
    // counts, the lock light and the threat lights.
    for (uint16_t b = 0; b < 4; ++b) {
        slot(uint16_t(11 + b), 252, 146 + 8 * b, kLight, kClear);
        slot(uint16_t(15 + b), 260, 145 + 8 * b, twoDigitCounts ? 2 : 1, 74);
    }
    slot(36, 240, 182, kLight, kClear);
    for (uint16_t k = 0; k < 3; ++k) slot(uint16_t(66 + k), 250 + 6 * k, 182, kLight, kClear);
    // The target display: labels and percentages right of the window, the
    // cargo and second lines and the name line under them.
    for (uint16_t k = 0; k < 4; ++k) slot(uint16_t(86 + k), 92, 144 + 6 * k, 0, 0);
    slot(61, 110, 144, 3, 80);
    slot(62, 110, 150, 3, 80);
    slot(58, 110, 156, 3, 80);
    slot(59, 96, 167, 2, 80);
    slot(60, 106, 167, 2, 80);
    slot(63, 92, 172, 0, 0);
    slot(64, 0, 0, 0, 0);
    slot(65, 92, 178, 0, 0);
    slot(90, 92, 184, 0, 0);
    // The target camera view's read-outs, under its picture.
    slot(69, 8, 150, 0, 0);      // name
    slot(70, 90, 150, 2, 80);    // distance
    slot(71, 99, 150, 2, 80);
    slot(72, 8, 158, 0, 0);      // cargo
    for (uint16_t k = 0; k < 4; ++k) slot(uint16_t(73 + k), 120 + 8 * k, 150, kLight, kClear);
    slot(77, 160, 150, 3, 80);   // shields
    slot(78, 160, 158, 3, 80);   // hull
    slot(79, 56, 158, 0, 0);     // order
    slot(80, 8, 166, 0, 0);      // the target's target
    slot(81, 90, 166, 2, 80);    // time
    slot(82, 99, 166, 2, 80);
    for (uint16_t k = 0; k < 3; ++k) slot(uint16_t(83 + k), 222 + 8 * k, 150, kLight, kClear);
    std::strncpy(layout.panelName, "PANEL", kCockpitNameBytes - 1);
    layout.countA = kImageCountA;
    layout.countB = 1;
    return layout;
}

std::vector<DemoCockpitFile> DemoCockpitFiles(bool large) {
    const Geometry g = GeometryOf(large);
    const CockpitLayout layout = DemoCockpitLayout(large, false, 0);
    const auto palette = PanelPalette();
    const auto pagePalette = PagePalette();
    std::vector<DemoCockpitFile> files;
    for (uint16_t v = 0; v < kCockpitViews; ++v) {
        const ViewPlan& plan = kViews[v];
        if (plan.name[0] == 0) continue;
        Canvas picture = Picture(plan.name, g);
        if (g.wide) AvoidRunsOf256(picture, layout.views[v]);
        const CockpitViewDef& window = layout.views[v];
        std::vector<uint8_t> open(size_t(window.width) * window.height);
        for (int32_t y = 0; y < window.height; ++y)
            for (int32_t x = 0; x < window.width; ++x)
                open[size_t(y) * window.width + x] =
                    picture.px[size_t(window.y + y) * picture.width + window.x + x] == kClear ? 1 : 0;
        const bool page = std::strncmp(plan.name, "PAGE", 4) == 0;
        files.push_back({nullptr, EncodeViewBank(plan.name, EncodeRleSprite(picture.width, picture.height, picture.px, kClear),
                                                 EncodeWindowMask(window.width, window.height, open, g.wide),
                                                 page ? pagePalette : palette)});
        files.back().name = plan.name;
    }
    files.push_back({"PANEL", EncodeImageList(PanelImages(g))});
    {
        const Canvas film = FilmPanelPicture();
        const std::vector<uint8_t> open(size_t(kFilmViewWidth) * kFilmViewHeight, 1);
        files.push_back({"FILM", EncodeViewBank("FILM", EncodeRleSprite(film.width, film.height, film.px, kClear),
                                                EncodeWindowMask(kFilmViewWidth, kFilmViewHeight, open, g.wide),
                                                palette)});
    }
    files.push_back({"CAMERAP", EncodeImageList(FilmPanelImages())});
    return files;
}

void DemoWriteCockpits(DemoTree& tree) {
    // The craft whose four warhead launchers take two-digit counts.
    const ObjectTypeRow* twelve = GetBaseObjectType(12);
    const uint8_t twoDigitCraft = twelve != nullptr ? twelve->craftType : NotCraft;
    for (bool large : {false, true}) {
        const char* folder = large ? "CP640" : "CP320";
        const std::vector<DemoCockpitFile> files = DemoCockpitFiles(large);
        std::set<std::string> written;
        for (const auto& root : {tree.install, tree.cd}) {
            for (const DemoCockpitFile& f : files) {
                const bool list = std::string(f.name) == "PANEL" || std::string(f.name) == "CAMERAP";
                DemoWrite(tree, root / folder / (std::string(f.name) + (list ? ".PNL" : ".PQD")), f.bytes,
                          list ? "cockpit panel images" : "cockpit view bank");
            }
            written.clear();
            for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
                const ObjectTypeRow* row = GetBaseObjectType(t);
                if (row == nullptr || row->craftType == NotCraft) continue;
                const CraftTypeRow* craft = GetBaseCraftType(row->craftType);
                if (craft == nullptr || craft->modelName[0] == 0) continue;
                const std::string name(craft->modelName, strnlen(craft->modelName, sizeof craft->modelName));
                if (!written.insert(name).second) continue;
                DemoWrite(tree, root / folder / (name + ".INT"),
                          EncodeCockpitLayout(DemoCockpitLayout(large, row->craftType == twoDigitCraft, row->craftType)),
                          "cockpit layout of the " + name);
            }
        }
    }
}

}  // namespace tools
