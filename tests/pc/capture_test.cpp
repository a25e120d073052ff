// Frame capture of the stand-in PC: the screen through the DAC as an image,
// its hash, PNG files, and the palette conversion of the window back end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/capture.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/vga.h"
#include "tests/pc/pctest.h"
#include "tests/tools/toolstest.h"

namespace {

using pctest::quiet;

using pctest::video;

// A palette of three distinct ramps, uploaded through the DAC ports.
uint8_t paletteComponent(int entry, int component) {
    // Three 6-bit ramps. For example, entry 200 gives 200&63 = 8, (200>>2)&63 = 50 and 63-8 = 55.
    switch (component) {
    case 0: return static_cast<uint8_t>(entry & 63);
    case 1: return static_cast<uint8_t>((entry >> 2) & 63);
    default: return static_cast<uint8_t>(63 - (entry & 63));
    }
}

void uploadPalette() {
    // Writing index 0 to port 3C8h and then 768 values to 3C9h fills all 256 entries in order. The
    // DAC moves to the next entry after each red, green and blue triple.
    pc::outp(0x3C8, 0);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) pc::outp(0x3C9, paletteComponent(i, c));
}

// Wraps to 8 bits. For example, (3, 10) gives (3^10) + (10>>3) = 9 + 1 = 10.
uint8_t pattern(int32_t x, int32_t y) { return static_cast<uint8_t>((x ^ y) + (y >> 3)); }

// The image the pattern must give, built without the machine.
pc::Image expectedImage(int32_t width, int32_t height) {
    pc::Image image;
    image.width = width;
    image.height = height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t p = pattern(x, y);
            for (int c = 0; c < 3; ++c) {
                uint8_t v = paletteComponent(p, c);
                // Widens the 6-bit DAC value to 8 bits the way dacTo8 is expected to: 63 gives 255
                // and 32 gives 128|2 = 130.
                image.rgb.push_back(static_cast<uint8_t>((v << 2) | (v >> 4)));
            }
        }
    }
    return image;
}

// Draws the pattern into a VBE mode through window A, one 64 KB bank at a
// time (bank numbers in granularity units), with rows `pitch` bytes apart.
void drawBanked(int32_t width, int32_t height, uint32_t pitch, uint16_t granularityKb = 64) {
    uint8_t* w = pc::linear(0xA0000, 0x10000);
    int32_t bank = -1;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // The byte's offset in video memory. With pitch 640, (256, 102) is 102*640 + 256 =
            // 65536, the first byte of bank 1.
            uint32_t o = uint32_t(y) * pitch + uint32_t(x);
            // The window is moved only when a pixel falls in another 64 KB bank, not once per
            // pixel.
            if (int32_t(o >> 16) != bank) {
                bank = int32_t(o >> 16);
                // VBE function 4F05h positions window A in granularity units. With 4 KB
                // granularity, 64 KB bank 1 is position 16.
                video(0x4F05, 0, 0, static_cast<uint16_t>(bank * (64 / granularityKb)));
            }
            w[o & 0xFFFF] = pattern(x, y);
        }
    }
}

TEST(Capture, HashIsFnv1aOverSizeAndPixels) {
    pc::Image image;
    image.width = 2;
    image.height = 1;
    image.rgb = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(pc::imageHash(image), "30d6f2017a7ae5e9");
    pc::Image other = image;
    other.width = 1;
    other.height = 2;
    // The same six bytes as 2x1 and 1x2 must hash differently.
    EXPECT_NE(pc::imageHash(other), pc::imageHash(image)) << "the size is part of the hash";
}

TEST(Capture, DacComponentsWidenToEightBits) {
    EXPECT_EQ(pc::dacTo8(0), 0);
    EXPECT_EQ(pc::dacTo8(63), 255);
    EXPECT_EQ(pc::dacTo8(32), 130);
    // (v<<2)|(v>>4): 1 gives 4|0 = 4.
    EXPECT_EQ(pc::dacTo8(1), 4);
}

TEST(Capture, TestPatternInEveryMode) {
    struct Row {
        const char* name;
        uint16_t mode;
        int32_t width, height;
        // Used with the CRTC offset register, which holds the pitch in units of 8 bytes: 1024
        // becomes 128.
        uint32_t pitch;  // set through the CRTC when not the mode's own
        uint16_t granularityKb;
    };
    const Row rows[] = {
        {"13h", 0x13, 320, 200, 320, 64},
        {"101h", 0x101, 640, 480, 640, 64},
        {"101h, 4 KB granularity", 0x101, 640, 480, 640, 4},
        {"101h at pitch 1024", 0x101, 640, 480, 1024, 64},
        {"100h", 0x100, 640, 400, 640, 64},
        {"103h", 0x103, 800, 600, 800, 64},
    };
    for (const Row& row : rows) {
        pc::Machine m(quiet());
        // Set before the run so that the mode set inside it uses this granularity.
        m.vga().options.granularityKb = row.granularityKb;
        pc::Image image;
        m.run([&] {
            if (row.mode == 0x13) {
                video(0x0013);
                uint8_t* w = pc::linear(0xA0000, 64000);
                for (int32_t y = 0; y < 200; ++y)
                    for (int32_t x = 0; x < 320; ++x) w[y * 320 + x] = pattern(x, y);
            } else {
                video(0x4F02, row.mode);
                if (row.pitch != uint32_t(row.width)) {
                    pc::outp(0x3D4, 0x13);
                    pc::outp(0x3D5, static_cast<uint8_t>(row.pitch / 8));
                }
                drawBanked(row.width, row.height, row.pitch, row.granularityKb);
            }
            uploadPalette();
            // The capture itself brings the window's last bank in.
            image = pc::captureScreen(m);
            return 0;
        });
        pc::Image expect = expectedImage(row.width, row.height);
        EXPECT_EQ(image.width, row.width) << row.name;
        EXPECT_EQ(image.height, row.height) << row.name;
        // The capture must equal the image computed from the pattern and palette alone, pixel for
        // pixel by hash.
        EXPECT_EQ(pc::imageHash(image), pc::imageHash(expect)) << row.name;
    }
}

TEST(Capture, PitchChangesWhatIsShown) {
    pc::Machine m(quiet());
    m.run([&] {
        video(0x4F02, 0x101);
        drawBanked(640, 480, 640);
        uploadPalette();
        std::string before = pc::imageHash(pc::captureScreen(m));
        pc::outp(0x3D4, 0x13);
        // 0x80 sets a pitch of 1024 bytes, so rows are read from other offsets. 80 restores 640,
        // and the image equals the first one.
        pc::outp(0x3D5, 0x80);
        EXPECT_NE(pc::imageHash(pc::captureScreen(m)), before);
        pc::outp(0x3D5, 80);
        EXPECT_EQ(pc::imageHash(pc::captureScreen(m)), before);
        return 0;
    });
}

TEST(Capture, TextModeIsABlackScreen) {
    pc::Machine m(quiet());
    m.run([&] {
        // The palette upload does not matter here: in text mode the capture is 720x400 and all
        // black.
        uploadPalette();
        pc::Image image = pc::captureScreen(m);
        EXPECT_EQ(image.width, 720);
        EXPECT_EQ(image.height, 400);
        EXPECT_EQ(image.rgb, std::vector<uint8_t>(720 * 400 * 3, 0));
        return 0;
    });
}

TEST(Capture, IndexedFrameCarriesTheDac) {
    pc::Machine m(quiet());
    m.run([&] {
        video(0x0013);
        pc::linear(0xA0000, 1)[0] = 7;
        pc::outp(0x3C8, 7);
        pc::outp(0x3C9, 63);
        pc::outp(0x3C9, 32);
        pc::outp(0x3C9, 0);
        pc::IndexedFrame frame = pc::captureIndexed(m);
        EXPECT_EQ(frame.pixels[0], 7);
        // DAC values 63, 32 and 0 widen to 255, 130 (0x82) and 0, packed with a full alpha byte as
        // 0xFFFF8200.
        EXPECT_EQ(frame.palette[7], 0xFFFF8200u);
        return 0;
    });
}

// A file in the test's own scratch folder.
std::string tempPath(const ScratchDir& dir, const char* name) { return (dir.path / name).string(); }

TEST(Png, WrittenAndReadBack) {
    ScratchDir dir;
    // Rows of 37*3 = 111 bytes are not a multiple of four.
    pc::Image image = expectedImage(37, 11);  // odd sizes: no row padding assumed
    std::string path = tempPath(dir, "capture_roundtrip.png");
    std::string error;
    ASSERT_TRUE(pc::writePng(path, image, &error)) << error;
    pc::Image back;
    ASSERT_TRUE(pc::readPng(path, back, &error)) << error;
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 11);
    EXPECT_EQ(back.rgb, image.rgb);
}

TEST(Png, FailuresAreReportedNotCrashed) {
    ScratchDir dir;
    std::string error;
    pc::Image image = expectedImage(4, 4);
    EXPECT_FALSE(pc::writePng("/nonexistent-dir/x.png", image, &error));
    EXPECT_FALSE(error.empty());
    pc::Image bad = image;
    bad.rgb.pop_back();
    EXPECT_FALSE(pc::writePng(tempPath(dir, "bad.png"), bad, &error)) << "pixels do not match the size";
    EXPECT_FALSE(pc::writePng(tempPath(dir, "empty.png"), pc::Image{}, &error));

    pc::Image back;
    EXPECT_FALSE(pc::readPng(tempPath(dir, "missing.png"), back, &error));
    // Not a PNG, and a PNG cut short.
    std::string path = tempPath(dir, "notpng.png");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("this is not an image", f);
    std::fclose(f);
    EXPECT_FALSE(pc::readPng(path, back, &error));
    EXPECT_FALSE(error.empty());

    std::string good = tempPath(dir, "cut.png");
    ASSERT_TRUE(pc::writePng(good, expectedImage(64, 64), &error));
    f = std::fopen(good.c_str(), "rb");
    // Reads up to 64 KB of the 64x64 image's file and then keeps only what was read.
    std::vector<uint8_t> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    // Cuts at 8 and 40 bytes, at half the file and 13 bytes short of the end must all be refused.
    for (size_t keep : {size_t(8), size_t(40), bytes.size() / 2, bytes.size() - 13}) {
        f = std::fopen(good.c_str(), "wb");
        std::fwrite(bytes.data(), 1, keep, f);
        std::fclose(f);
        EXPECT_FALSE(pc::readPng(good, back, &error)) << "cut to " << keep << " bytes";
    }
}

TEST(Presentation, PaletteConversionHonoursBothPitches) {
    // Both pitches are wider than the width of 5, so each source row has 3 unused bytes and each
    // target row has 2 unused words.
    const int32_t w = 5, h = 3, sourcePitch = 8, targetPitch = 7;
    std::vector<uint8_t> source(sourcePitch * h, 0xEE);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) source[y * sourcePitch + x] = static_cast<uint8_t>(y * 10 + x);
    uint32_t table[256];
    // Entry i maps to 0xFF000000 | i*0x010203. For example, 12 gives 0xFF0C1824.
    for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | uint32_t(i) * 0x010203u;
    std::vector<uint32_t> target(targetPitch * h, 0xDEADBEEFu);
    pc::convertPalette(source.data(), sourcePitch, w, h, table, target.data(), targetPitch);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < targetPitch; ++x) {
            // Words past the width in each target row must keep their 0xDEADBEEF fill; only the
            // first five are written.
            uint32_t want = x < w ? table[y * 10 + x] : 0xDEADBEEFu;
            EXPECT_EQ(target[y * targetPitch + x], want) << x << "," << y;
        }
    }
}

}  // namespace
