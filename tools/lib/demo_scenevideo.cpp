// The cut-scene videos of the demo: a sky of bands with a planet drifting
// across it, a latticed ship over a field of static, words scrolling along
// the top, a signal lamp and a flickering screen. Each part is there for a
// coding of the format:
// - the still sky and ground: unchanged blocks, and fill runs in the first
//   frame;
// - the planet, textured and moving one pixel a frame: offset copies inside
//   it, copy and skip runs along its rim;
// - the ship, whose lattice holes lie along its motion (3 right and 1 down,
//   then back), so that each pixel is either the ship's pixel moved or the
//   static seen through the same hole: masked copies;
// - the upper four rows of the word strip scrolling left under four still
//   rows: copy runs, then a skip run;
// - the lamp changing colour: fill runs; the flickering screen: literal runs.
#include <stdexcept>
#include <string>

#include "tools/lib/demo_scenes.h"
#include "pc/glyphart.h"

namespace tools {

namespace {

constexpr int kW = WRK_WIDTH, kH = WRK_HEIGHT;

uint8_t Ramp(int hue, int shade) { return static_cast<uint8_t>(69 + (hue % 17) * 11 + shade); }

// 0, 1, ..., top, top - 1, ..., 1, 0, 1, ...
int Bounce(int f, int top) {
    const int t = f % (2 * top);
    return t <= top ? t : 2 * top - t;
}

// The words in our 5x7 font, repeated: 1 where a glyph has ink at (x, y).
struct WordStrip {
    std::vector<std::string> rows = std::vector<std::string>(7);
    explicit WordStrip(const std::string& words) {
        for (char c : words + "   ") {
            const pc::GlyphBitmap g = pc::GlyphParse(pc::GlyphArt5x7(static_cast<unsigned char>(c), true), 3);
            for (size_t y = 0; y < rows.size(); ++y) {
                std::string piece = y < g.rows.size() ? g.rows[y] : std::string();
                piece.resize(static_cast<size_t>(g.advance), '.');
                rows[y] += piece;
            }
        }
    }
    bool Ink(int x, int y) const {
        const std::string& row = rows[static_cast<size_t>(y)];
        return row[static_cast<size_t>(x) % row.size()] == '#';
    }
};

// Areas of the picture (left, top, width, height).
constexpr int kStripX = 8, kStripY = 8, kStripW = 144;
constexpr int kLampX = 256, kLampY = 16, kLampW = 24, kLampH = 16;
constexpr int kFieldX = 176, kFieldY = 96, kFieldW = 128, kFieldH = 96;
constexpr int kShipW = 32, kShipH = 24;
constexpr int kPlanetR = 16, kPlanetY = 52;
constexpr int kScreenX = 96, kScreenY = 152, kScreenS = 16;

uint8_t Still(const DemoSceneVideo& v, int x, int y) {
    if (x >= kFieldX && x < kFieldX + kFieldW && y >= kFieldY && y < kFieldY + kFieldH)
        return Ramp(v.hue + 8, static_cast<int>(DemoNoise(x, y, v.hue) % 6));
    if (y < 120) return Ramp(v.hue, 1 + y / 20);
    return Ramp(v.hue + 3, 1 + (y - 120) / 16);
}

}  // namespace

const std::vector<DemoSceneVideo>& DemoSceneVideos() {
    static const std::vector<DemoSceneVideo> videos = {
        {"OS1-V3.WRK", 200, 10, "THE HULL OF VORB"},
        {"SWARM.WRK", 80, 1, "THE SWARM GATHERS"},
        {"SCENE9E.WRK", 170, 12, "ON THE BRIDGE"},
        {"SCENE12A.WRK", 60, 4, "THE PLATFORM"},
        {"SCENE13A.WRK", 60, 7, "THE CHASE"},
        {"SCENE15.WRK", 60, 14, "ESCAPE"},
    };
    return videos;
}

std::vector<WrkPicture> DemoSceneVideoPictures(const DemoSceneVideo& v) {
    const WordStrip strip(v.word);
    WrkPicture still(WRK_PICTURE_SIZE);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) still[static_cast<size_t>(y * kW + x)] = Still(v, x, y);
    WrkPicture picture;
    auto at = [&picture](int x, int y) -> uint8_t& { return picture[static_cast<size_t>(y * kW + x)]; };
    std::vector<WrkPicture> frames;
    for (int f = 0; f < v.frames; ++f) {
        picture = still;
        // Scrolling words over still ones.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < kStripW; ++x) {
                const int s = y < 4 ? x + f : x;
                const bool ink = y < 4 ? strip.Ink(s, y + 1) : strip.Ink(s, y - 3);
                at(kStripX + x, kStripY + y) = ink ? Ramp(v.hue + 5, 10) : Ramp(v.hue + 5, 2 + (s / 3) % 4);
            }
        // The planet: its surface moves with it.
        const int cx = 12 + kPlanetR + Bounce(f, 80);
        for (int y = -kPlanetR; y < kPlanetR; ++y)
            for (int x = -kPlanetR; x < kPlanetR; ++x)
                if (x * x + y * y < kPlanetR * kPlanetR)
                    at(cx + x, kPlanetY + y) = Ramp(v.hue + 2, 2 + static_cast<int>(DemoNoise(x / 3, y / 2, 7) % 9));
        // The ship over the static.
        const int t = Bounce(f, 30);
        const int sx = kFieldX + 4 + 3 * t, sy = kFieldY + 4 + t;
        for (int y = 0; y < kShipH; ++y)
            for (int x = 0; x < kShipW; ++x)
                if ((x - 3 * y + 5 * kShipH) % 5 >= 2)
                    at(sx + x, sy + y) = Ramp(v.hue + 11, 4 + static_cast<int>(DemoNoise(x, y, 3) % 7));
        // The lamp and the flickering screen.
        for (int y = 0; y < kLampH; ++y)
            for (int x = 0; x < kLampW; ++x) at(kLampX + x, kLampY + y) = Ramp(f, 9);
        for (int y = 0; y < kScreenS; ++y)
            for (int x = 0; x < kScreenS; ++x)
                at(kScreenX + x, kScreenY + y) = DemoNoise(x, y, f + 1000 * v.hue);
        frames.push_back(picture);
    }
    return frames;
}

std::vector<uint8_t> DemoSceneVideoStream(const DemoSceneVideo& video, const std::vector<WrkPicture>& pictures) {
    WrkEncodeOptions options;
    options.searchRadius = 3;  // nothing moves further in a frame
    std::vector<uint8_t> stream;
    std::string error;
    if (!WrkEncodeStream(pictures, options, stream, error))
        throw std::runtime_error(std::string(video.file) + ": " + error);
    return stream;
}

}  // namespace tools
