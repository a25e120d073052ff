// A flight view with the span renderer ready and the view buffer holding
// background colours, bitmap sets built with the tools' writer and laid out
// as the bank loader leaves them, and helpers that draw sprites in a frame of
// their own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/render/sprite.h"
#include "game/sim/types.h"
#include "tests/render/span_fixture.h"
#include "tools/lib/bitmapset.h"

constexpr uint8_t kViewBackground = 251;
// Colour number n of a test set shows as palette index kFirstIndex + n.
constexpr uint8_t kFirstIndex = 100;

// A w x h image of colour numbers (kTransparent for none), stored order.
inline tools::BitmapImage TestImage(int32_t w, int32_t h, std::vector<int16_t> pixels, uint8_t format = 4,
                                    int16_t originX = 0, int16_t originY = 0) {
    tools::BitmapImage image;
    image.width = w;
    image.height = h;
    image.originX = originX;
    image.originY = originY;
    image.pixels = std::move(pixels);
    image.runFormat = format;
    int16_t top = 0;
    for (int16_t p : image.pixels) top = std::max(top, p);
    for (int16_t c = 0; c <= top; ++c)
        image.colours.push_back({uint8_t(c * 4), uint8_t(255 - c * 4), uint8_t(c * 2)});
    return image;
}

// A filled w x h rectangle of colour 1 centred on the anchor.
inline tools::BitmapImage FilledImage(int32_t w, int32_t h, uint8_t format = 4) {
    return TestImage(w, h, std::vector<int16_t>(size_t(w) * size_t(h), 1), format, int16_t(-w / 2), int16_t(-h / 2));
}

class SpriteTest : public SpanTest {
public:
    // The view, its buffer all background.
    void SpriteView(uint16_t mode, int32_t w, int32_t h) {
        View(mode, 64, w, h);
        std::fill(viewBuffer.begin(), viewBuffer.end(), kViewBackground);
    }

    // The entry with its palette-index area as the load leaves it: colour
    // number n of every frame becomes firstIndex + n.
    static std::vector<uint8_t> LoadedSet(const std::vector<tools::BitmapImage>& frames,
                                          uint8_t firstIndex = kFirstIndex) {
        std::vector<uint8_t> set = tools::BitmapSetEntry(frames);
        for (const tools::BitmapImage& f : frames)
            for (size_t c = 0; c < f.colours.size(); ++c) set.push_back(uint8_t(firstIndex + c));
        return set;
    }

    // A loaded set in a handle of its own as the shape of `objectType`.
    static void InstallSet(uint16_t objectType, const std::vector<uint8_t>& set) {
        const XHandle handle = XMemHdlAlloc(int32_t(set.size()), XMEM_TYPE_ANY);
        ASSERT_NE(handle, 0);
        std::copy(set.begin(), set.end(), static_cast<uint8_t*>(XMemHdlLock(handle)));
        XMemHdlUnlock(handle);
        GetObjectType(objectType)->shapeHandle = handle;
    }

    static BitmapFrame FrameOf(const std::vector<uint8_t>& set, uint32_t n = 0) {
        BitmapFrame frame;
        EXPECT_TRUE(FindBitmapFrame(set.data(), int32_t(set.size()), n, frame)) << "frame " << n;
        return frame;
    }

    // One sprite as the sprite list draws it, inside `frame` (a span frame).
    static void Sprite(const BitmapFrame& f, Angle16 angle, int32_t x, int32_t y, uint16_t scale) {
        SetSpriteAngle(angle);
        SetSpriteColours(f);
        DrawRotatedSprite(x, y, scale, f);
    }

    // A span frame with the sprites `draw` submits; the view pixels.
    std::vector<uint8_t> SpriteFrame(const std::function<void()>& draw) {
        Frame(draw);
        return ViewPixels();
    }

    // The view pixels that are not background, as (column, view row).
    static std::vector<std::pair<int32_t, int32_t>> Drawn(const std::vector<uint8_t>& pixels, int32_t w) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i] != kViewBackground) out.push_back({int32_t(i % size_t(w)), int32_t(i / size_t(w))});
        return out;
    }
};
