/*
 * Draws in code the bitmap frames of each object type whose base row carries TypeBitmapFrames, and
 * turns them into BitmapImage records. DemoBitmapFrameCount scans every type's animation words to
 * learn how many frames a type needs. Frames picks a procedural shape for the type and scale and
 * paints one Canvas per frame: planets, fireballs, bursts, specks, dot fields, a comet or the
 * beacon. DemoBitmapFrames checks the type's flag, converts each Canvas and hands the frames run
 * formats in turn, and DemoBitmapSetEntry packs the result into a bank entry. All randomness comes
 * from Noise seeded by type, variant or frame, so every rebuild draws the same frames.
 */
#include "tools/lib/demo_bitmaps.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "game/sim/types.h"

namespace tools {

namespace {

using Rgb = std::array<uint8_t, 3>;

// A picture drawn top row first, with at most 64 colours.
class Canvas {
public:
    // Every pixel starts as kTransparent, so a shape marks only what it draws. px_ holds palette
    // indices rather than colours, row by row from the top.
    Canvas(int32_t w, int32_t h) : w_(w), h_(h), px_(size_t(w) * size_t(h), kTransparent) {}

    int32_t Width() const { return w_; }
    int32_t Height() const { return h_; }

    // Out-of-range coordinates are dropped silently, so rays, halos and tails may run past the
    // edges without checks.
    void Set(int32_t x, int32_t y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        px_[size_t(y) * w_ + x] = Colour(c);
    }
    void Clear(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[size_t(y) * w_ + x] = kTransparent;
    }
    bool Filled(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < w_ && y < h_ && px_[size_t(y) * w_ + x] != kTransparent;
    }

    // The image with its anchor at the picture's centre, stored bottom row
    // first.
    BitmapImage Image(uint8_t format) const {
        BitmapImage image;
        image.width = w_;
        image.height = h_;
        // The origin is minus half the size, rounded toward zero: a 9 x 9 picture gets origin (-4,
        // -4).
        image.originX = static_cast<int16_t>(-w_ / 2);
        image.originY = static_cast<int16_t>(-h_ / 2);
        image.colours = colours_;
        image.runFormat = format;
        image.pixels.reserve(px_.size());
        // Copies the rows from last to first, turning the top-first canvas into the bottom-first
        // image.
        for (int32_t y = h_ - 1; y >= 0; --y)
            image.pixels.insert(image.pixels.end(), px_.begin() + std::ptrdiff_t(y) * w_,
                                px_.begin() + std::ptrdiff_t(y + 1) * w_);
        // A picture with no drawn pixel still gets a one-entry palette, so an image never carries
        // an empty colour list.
        if (image.colours.empty()) image.colours.push_back({0, 0, 0});
        return image;
    }

private:
    // Linear search of the palette: a colour seen before reuses its index and a new one is
    // appended. The 65th distinct colour throws, which is why the shapes keep to few colours.
    int16_t Colour(Rgb c) {
        for (size_t i = 0; i < colours_.size(); ++i)
            if (colours_[i] == c) return static_cast<int16_t>(i);
        if (colours_.size() >= 64) throw std::logic_error("a demo frame needs more than 64 colours");
        colours_.push_back(c);
        return static_cast<int16_t>(colours_.size() - 1);
    }

    int32_t w_, h_;
    std::vector<int16_t> px_;
    std::vector<Rgb> colours_;
};

// A repeatable noise value 0..255 of a pixel.
uint8_t Noise(int32_t x, int32_t y, uint32_t seed) {
    // Mixes the coordinates and seed with multiplications and xor-shifts, so the same (x, y, seed)
    // always gives the same byte.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<uint8_t>(h);
}

// `c` at a brightness of level / 8 (level 0..8), four steps kept so that
// each frame keeps few colours.
Rgb Shade(Rgb c, int32_t level) {
    // Clamps the level to 1..8 and rounds it down to even: 7 becomes 6, 5 becomes 4, and 1 becomes
    // 0, which is black. {200, 100, 40} at level 7 gives {150, 75, 30}.
    level = std::clamp(level, 1, 8) / 2 * 2;
    return {uint8_t(c[0] * level / 8), uint8_t(c[1] * level / 8), uint8_t(c[2] * level / 8)};
}

// Squared distance in half pixels from the centre of a w x h picture.
int32_t Distance2(const Canvas& c, int32_t x, int32_t y, int32_t dx = 0, int32_t dy = 0) {
    // Compares pixel centres with the picture centre in half pixels, so even sizes need no
    // rounding. In a 10-wide picture, x 4 gives 2*4+1-10 = -1, half a pixel left of centre. dx and
    // dy move the reference point by whole pixels, and callers compare the result with 4*r*r.
    const int32_t ox = 2 * x + 1 - c.Width() - 2 * dx, oy = 2 * y + 1 - c.Height() - 2 * dy;
    return ox * ox + oy * oy;
}

struct PlanetLook {
    Rgb base;
    Rgb band;      // stripes of another colour, or the base again
    bool ring;     // a ring around it
    bool craters;  // dark spots
    int32_t light; // how far the light comes from the upper left (0 none .. 4)
};

// A lit disc of radius r, with bands, craters and a ring as the look asks.
Canvas Planet(int32_t r, const PlanetLook& look, uint32_t seed) {
    // With a ring, the width grows to the ring's outer radius, 9/5 of the disc's. The height stays
    // the disc's because the ring is flattened.
    const int32_t ringOuter = look.ring ? r * 9 / 5 : r;
    const int32_t w = 2 * ringOuter + 2, h = 2 * r + 2;
    Canvas c(w, h);
    const int32_t rr = 4 * r * r;
    // The ring is split at the horizontal middle. The upper half (oy <= 0) is drawn before the
    // disc, so the disc hides it, and the lower half after, so it crosses in front.
    auto ring = [&](bool front) {
        if (!look.ring) return;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // An ellipse four times wider than tall.
                const int32_t ox = 2 * x + 1 - w, oy = (2 * y + 1 - h) * 4;
                const int32_t d = ox * ox + oy * oy;
                // The ring spans from 13/10 of r out to ringOuter along its long axis: for r 10,
                // from 13 to 18 pixels.
                const bool inRing = d <= 4 * ringOuter * ringOuter && d >= 4 * (r * 13 / 10) * (r * 13 / 10);
                // Every third diagonal is one brightness step darker, which gives the ring a
                // grain.
                if (inRing && (oy > 0) == front) c.Set(x, y, Shade(look.band, (x + y) % 3 == 0 ? 6 : 8));
            }
    };
    ring(false);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const int32_t d = Distance2(c, x, y);
            if (d > rr) continue;
            // Brightness follows the distance to a point moved toward the upper left by r*light/6
            // pixels. At light 3 and r 14 that point is 7 pixels off centre; the level is 8 there
            // and falls toward the far edge.
            const int32_t lit = Distance2(c, x, y, -r * look.light / 6, -r * look.light / 6);
            int32_t level = 8 - 6 * lit / (rr * 2 + 1);
            Rgb colour = look.base;
            // Splits the height into six horizontal stripes and paints the odd ones in the band
            // colour.
            if (((y * 6) / h) % 2 == 1) colour = look.band;
            // Craters are 3 x 3 pixel blocks whose noise is under 40, about one block in six,
            // drawn two levels darker.
            if (look.craters && Noise(x / 3, y / 3, seed) < 40) level -= 2;
            c.Set(x, y, Shade(colour, level));
        }
    ring(true);
    return c;
}

// A fireball frame: it grows over the first third, then thins out and cools.
Canvas Fireball(int32_t radius, int32_t f, int32_t frames, uint32_t seed) {
    const int32_t size = 2 * radius + 2;
    Canvas c(size, size);
    // For 9 frames, grow is 3. Frames 0..2 have radius/3, 2*radius/3 and radius. From frame 2 on,
    // age rises from 0 to 6*256/7 = 219 at frame 8.
    const int32_t grow = std::max(1, frames / 3);
    const int32_t r = std::max(1, radius * std::min(f + 1, grow) / grow);
    const int32_t age = std::max(0, f - grow + 1) * 256 / std::max(1, frames - grow + 1);  // 0..255
    const int32_t rr = 4 * r * r;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const int32_t d = Distance2(c, x, y);
            if (d > rr) continue;
            const uint8_t n = Noise(x, y, seed + uint32_t(f));
            // A pixel whose noise is below age stays empty, so the holes spread as the fireball
            // ages.
            if (n < age) continue;  // burnt-out holes
            // Heat falls outward from the centre and with age, plus 0..3 from the noise's top two
            // bits. Heat picks one of four colours, so a frame uses at most four.
            const int32_t heat = 8 - 8 * d / (rr + 1) - age / 64 + (n >> 6) - 1;
            Rgb colour = heat >= 7 ? Rgb{255, 255, 220} : heat >= 5 ? Rgb{255, 210, 80}
                       : heat >= 3 ? Rgb{240, 120, 30} : Rgb{150, 40, 15};
            c.Set(x, y, colour);
        }
    return c;
}

// A burst of rays from a hot core.
Canvas Burst(int32_t radius, Rgb colour, int32_t rays, uint32_t seed) {
    const int32_t size = 2 * radius + 1;
    Canvas c(size, size);
    for (int32_t k = 0; k < rays; ++k) {
        // Rays along eight directions and their neighbours.
        static constexpr int32_t kDir[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
        const int32_t* d = kDir[k % 8];
        // Each ray is between 160/256 and 255/256 of the radius long. Beyond eight rays the
        // directions repeat with new lengths, drawn over the earlier rays.
        const int32_t length = radius * (160 + Noise(k, 0, seed) % 96) / 256;
        for (int32_t i = 0; i <= length; ++i)
            c.Set(radius + d[0] * i, radius + d[1] * i, Shade(colour, 8 - 6 * i / (length + 1)));
    }
    // The core takes the 21 points with x*x + y*y <= 5: the 5 x 5 square without its corners.
    for (int32_t y = -2; y <= 2; ++y)
        for (int32_t x = -2; x <= 2; ++x)
            if (x * x + y * y <= 5) c.Set(radius + x, radius + y, {255, 255, 255});
    return c;
}

// A small point of light of `size` pixels across at a brightness.
Canvas Speck(int32_t size, int32_t level, bool streak) {
    // A streak is three times as tall as it is wide and dims by up to three levels down its
    // length.
    Canvas c(size, streak ? size * 3 : size);
    for (int32_t y = 0; y < c.Height(); ++y)
        for (int32_t x = 0; x < size; ++x) {
            // Corners are cut only above size 2, so a 3 x 3 speck becomes a plus sign while sizes
            // 1 and 2 stay full squares.
            const bool corner = size > 2 && (x == 0 || x == size - 1) && (y == 0 || y == c.Height() - 1);
            if (!corner) c.Set(x, y, Shade({230, 230, 255}, level - (streak ? y * 4 / c.Height() : 0)));
        }
    return c;
}

Canvas Dots(int32_t w, int32_t h, int32_t count, Rgb colour, uint32_t seed, bool spiral) {
    Canvas c(w, h);
    for (int32_t i = 0; i < count; ++i) {
        int32_t x, y;
        if (spiral) {
            // Points along two arms: the radius grows with the index.
            const int32_t arm = i % 2, t = i / 2;
            // The radius rises linearly with t, from 1 toward min(w, h)/2 - 1, so later points lie
            // farther out.
            const int32_t r = 1 + t * (std::min(w, h) / 2 - 2) / std::max(1, count / 2);
            static constexpr int32_t kCos[8] = {8, 6, 0, -6, -8, -6, 0, 6}, kSin[8] = {0, 6, 8, 6, 0, -6, -8, -6};
            // The two arms sit four steps (half a turn) apart, and each turns one eighth every two
            // points. kCos and kSin are cos and sin times 8 at 45-degree steps. y is divided by 16
            // rather than 8, squashing the spiral to half height.
            const int32_t a = (t / 2 + arm * 4) % 8;
            x = w / 2 + r * kCos[a] / 8 + int32_t(Noise(i, 1, seed) % 3) - 1;
            y = h / 2 + r * kSin[a] / 16 + int32_t(Noise(i, 2, seed) % 3) - 1;
        } else {
            // Scattered dots take noise modulo the size. Noise is at most 255, so positions stay
            // within the first 256 pixels of a side.
            x = Noise(i, 1, seed) % w;
            y = Noise(i, 2, seed) % h;
        }
        // Levels 4..8 per dot, which Shade rounds to 4, 6 or 8.
        c.Set(x, y, Shade(colour, 4 + Noise(i, 3, seed) % 5));
    }
    return c;
}

Canvas Comet(int32_t length, uint32_t seed) {
    // For length 40 the picture is 40 x 10, and the tail widens from 3 rows at the head to 9 at
    // its far end.
    const int32_t h = std::max(5, length / 4);
    Canvas c(length, h);
    for (int32_t x = 0; x < length; ++x) {
        const int32_t spread = 1 + x * (h / 2 - 1) / length;
        // Column x is mirrored to length - 1 - x, so the head sits at the right edge. The noise
        // threshold rises with x, which thins the tail toward its end.
        for (int32_t y = h / 2 - spread; y <= h / 2 + spread; ++y)
            if (Noise(x, y, seed) > uint8_t(x * 200 / length))
                c.Set(length - 1 - x, y, Shade({200, 230, 255}, 8 - 6 * x / length));
    }
    // A 3 x 3 white head covers the tail's first columns.
    for (int32_t y = -1; y <= 1; ++y)
        for (int32_t x = 0; x < 3; ++x) c.Set(length - 1 - x, h / 2 + y, {255, 255, 255});
    return c;
}

// Two lit discs side by side.
Canvas DoubleStar(int32_t r) {
    Canvas c(5 * r, 2 * r + 2);
    for (int32_t y = 0; y < c.Height(); ++y)
        for (int32_t x = 0; x < c.Width(); ++x) {
            // Draws a radius-r disc 3r/2 pixels left of centre, and a second disc 3r/2 right and
            // r/4 lower. b is compared with r*r in half pixels, so the second disc has radius r/2.
            // The second is drawn last and wins where the two meet.
            const int32_t a = Distance2(c, x, y, -3 * r / 2, 0), b = Distance2(c, x, y, 3 * r / 2, r / 4);
            if (a <= 4 * r * r) c.Set(x, y, Shade({255, 240, 180}, 8 - 4 * a / (4 * r * r + 1)));
            if (b <= r * r) c.Set(x, y, Shade({160, 190, 255}, 8 - 4 * b / (r * r + 1)));
        }
    return c;
}

// A disc lit from the side: only its crescent shows.
Canvas Crescent(int32_t r) {
    Canvas c(2 * r + 2, 2 * r + 2);
    for (int32_t y = 0; y < c.Height(); ++y)
        for (int32_t x = 0; x < c.Width(); ++x) {
            const int32_t d = Distance2(c, x, y);
            if (d > 4 * r * r) continue;
            // The shadow disc has the same radius, moved r/2 right and r/4 up. Pixels under it get
            // a dark colour instead of staying transparent, so the disc stays whole and only its
            // lower-left crescent is lit.
            const int32_t shadow = Distance2(c, x, y, r / 2, -r / 4);
            c.Set(x, y, shadow < 4 * r * r ? Rgb{20, 24, 40} : Shade({230, 220, 200}, 8 - 2 * d / (4 * r * r + 1)));
        }
    return c;
}

// A bright star with a cross-shaped flare.
Canvas Flare(int32_t r) {
    Canvas c(2 * r + 1, 2 * r + 1);
    for (int32_t i = -r; i <= r; ++i) {
        // Brightness falls along each arm from 8 at the centre. For r 9 the tips get 8 - 63/10 =
        // 2.
        const int32_t level = 8 - 7 * std::abs(i) / (r + 1);
        c.Set(r + i, r, Shade({255, 250, 230}, level));
        c.Set(r, r + i, Shade({255, 250, 230}, level));
    }
    for (int32_t y = -2; y <= 2; ++y)
        for (int32_t x = -2; x <= 2; ++x)
            if (x * x + y * y <= 4) c.Set(r + x, r + y, {255, 255, 255});
    return c;
}

// A beacon light: a core and a halo that pulses over four frames.
Canvas Beacon(int32_t f, int32_t scale) {
    // The halo radius over frames 0..3 is 2, 3, 4, 3 times scale. The picture is sized for the
    // largest, 4*scale.
    const int32_t halo = (2 + (f < 2 ? f : 4 - f)) * scale;
    const int32_t size = 2 * 4 * scale + 1;
    Canvas c(size, size);
    const int32_t mid = size / 2;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            const int32_t d2 = (x - mid) * (x - mid) + (y - mid) * (y - mid);
            if (d2 <= scale * scale) {
                c.Set(x, y, {255, 255, 255});
            } else if (d2 <= halo * halo && (x + y + f) % 2 == 0) {
                c.Set(x, y, f % 2 == 0 ? Rgb{255, 60, 40} : Rgb{200, 30, 20});
            }
        }
    return c;
}

constexpr Rgb kPlanetHues[8] = {{70, 110, 230}, {220, 140, 60},  {90, 200, 110}, {200, 80, 70},
                                {180, 180, 200}, {150, 90, 200}, {220, 200, 90},  {80, 200, 210}};

Canvas PlanetVariant(uint8_t variant, int32_t scale) {
    // Variant 5, for example, takes hue {150, 90, 200}, band {112, 67, 150} and radius 16*scale.
    // Since 5 % 3 is 2, it gets craters but no ring.
    const Rgb base = kPlanetHues[variant % 8];
    const Rgb band = {uint8_t(base[0] * 3 / 4), uint8_t(base[1] * 3 / 4), uint8_t(base[2] * 3 / 4)};
    return Planet((14 + 2 * (variant % 4)) * scale, {base, band, variant % 3 == 1, variant % 3 == 2, 3}, variant);
}

// The frames of a type at scale 1 (320x200) or 2.
std::vector<Canvas> Frames(uint16_t type, uint8_t variant, int32_t s) {
    // The count comes from the animation sequences; the single-frame cases below ignore it.
    const int32_t count = DemoBitmapFrameCount(type);
    std::vector<Canvas> frames;
    switch (type) {
        case 82:  // the beacon light
            for (int32_t f = 0; f < count; ++f) frames.push_back(Beacon(f, s));
            break;
        case 87:
            frames.push_back(PlanetVariant(variant, s));
            break;
        case 110:
        case 111:
        case 112:
        case 113:  // dust: specks that twinkle
            for (int32_t f = 0; f < count; ++f)
                frames.push_back(Speck((type == 112 ? 3 : type == 111 ? 2 : 1) * s, 4 + (f * 3) % 5, type == 113));
            break;
        case 114:
        case 115:
        case 116:
            frames.push_back(PlanetVariant(uint8_t(type - 114), s));
            break;
        case 117:
            frames.push_back(Planet(10 * s, {{170, 170, 170}, {170, 170, 170}, false, true, 4}, 117));
            break;
        case 118:
            frames.push_back(Planet(22 * s, {{220, 150, 80}, {180, 100, 60}, false, false, 3}, 118));
            break;
        case 119:
            frames.push_back(Planet(13 * s, {{210, 190, 140}, {160, 140, 110}, true, false, 3}, 119));
            break;
        case 120:
            frames.push_back(Dots(44 * s, 28 * s, 160 * s, {120, 150, 255}, 120, false));
            break;
        case 121:
            frames.push_back(Comet(40 * s, 121));
            break;
        case 122:
            frames.push_back(DoubleStar(5 * s));
            break;
        case 123:
            frames.push_back(Crescent(16 * s));
            break;
        case 124:
            frames.push_back(Dots(40 * s, 40 * s, 120 * s, {230, 200, 255}, 124, true));
            break;
        case 125:
            frames.push_back(Dots(30 * s, 30 * s, 40 * s, {255, 255, 230}, 125, false));
            break;
        case 126:
            frames.push_back(Flare(9 * s));
            break;
        case 131:  // sparks
            // Each spark frame is larger and has one more ray: frame 0 has radius 3 and 5 rays,
            // frame 2 has radius 5 and 7 rays.
            for (int32_t f = 0; f < count; ++f) frames.push_back(Burst((3 + f) * s, {255, 220, 120}, 5 + f, 131 + f));
            break;
        case 133:
        case 134:  // the blast of a destroyed object: one frame
            frames.push_back(Burst((type == 133 ? 26 : 30) * s, {255, 200, 90}, 16, type));
            break;
        default: {  // fireballs and flames
            // The table is indexed by type - 127, so this case expects a type in 127..136.
            static constexpr int32_t kRadius[10] = {20, 24, 28, 32, 5, 6, 0, 0, 10, 8};
            for (int32_t f = 0; f < count; ++f) frames.push_back(Fireball(kRadius[type - 127] * s, f, count, type));
            break;
        }
    }
    return frames;
}

}  // namespace

uint8_t DemoBitmapFrameCount(uint16_t objectType) {
    int32_t last = 0;
    for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
        const uint16_t* sequence = GetBaseObjectType(t)->animation;
        for (uint16_t i = 0; i < AnimationLength(t); ++i) {
            const uint16_t word = sequence[i];
            // Words from 0x8000 up to (not including) 0xFF00 name a bitmap frame: bits 7..14 give
            // the type and bits 0..6 the frame. 0xA903 is type 82, frame 3. The result is the
            // highest frame named plus one, so 1 when no word names the type.
            if (word < 0x8000 || word >= 0xFF00) continue;
            if (((word & 0x7FFF) >> 7) == objectType) last = std::max<int32_t>(last, word & 0x7F);
        }
    }
    return static_cast<uint8_t>(last + 1);
}

std::vector<BitmapImage> DemoBitmapFrames(uint16_t objectType, uint8_t variant, bool large) {
    const ObjectTypeRow* row = GetBaseObjectType(objectType);
    // Only types whose base row carries TypeBitmapFrames get frames; a missing row or an unflagged
    // type throws before any drawing.
    if (row == nullptr || (row->flags & TypeBitmapFrames) == 0)
        throw std::invalid_argument("object type " + std::to_string(objectType) + " has no bitmap frames");
    std::vector<BitmapImage> images;
    // The run format starts at (type + variant) % 9 and advances by one per frame. Type 131,
    // variant 0 starts at 5 and goes 5, 6, 7, 8, 0.
    uint8_t format = static_cast<uint8_t>((objectType + variant) % 9);
    for (const Canvas& c : Frames(objectType, variant, large ? 2 : 1)) {
        images.push_back(c.Image(format));
        format = static_cast<uint8_t>((format + 1) % 9);  // every run format in use
    }
    return images;
}

std::vector<uint8_t> DemoBitmapSetEntry(uint16_t objectType, uint8_t variant, bool large) {
    return BitmapSetEntry(DemoBitmapFrames(objectType, variant, large));
}

}  // namespace tools
