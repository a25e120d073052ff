// Cut-scene streams in the CD's ASTREAM folder: A.WRK (the file the game
// probes for and times the drive with), S20000.WRK of exactly 20000 bytes and
// SHORT.WRK of less than 8 KB. The pictures are a generated animation whose
// parts call for every block coding of the format.
#include <stdexcept>

#include "tools/lib/demo.h"
#include "tools/lib/wrk.h"

namespace tools {

uint8_t DemoNoise(int x, int y, int z) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<uint8_t>(h);
}

namespace {

struct Canvas {
    WrkPicture pixels = WrkPicture(WRK_PICTURE_SIZE, 0);
    uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y * WRK_WIDTH + x)]; }
};

uint8_t Background(int x, int y) { return static_cast<uint8_t>(32 + (y / 6) % 24 + (x >= 160 ? 100 : 0)); }

uint8_t SpriteTexel(int sx, int sy) { return static_cast<uint8_t>(64 + ((sx * 7 + sy * 13) ^ (sx * sy)) % 32); }

struct AnimationSpec {
    int frames;
    bool background;  // banded background (else black)
    bool features;    // the masked, half-scroll, lamp and noise areas
};

// The frames of the animation. Each part is there for a coding:
// - static scenery: unchanged blocks and, in the first frame, fill runs;
// - a textured sprite moving 3 right and 1 down a frame: offset copies inside
//   it, copy and skip runs along its edges;
// - a sprite with holes moving alike over a noise panel: masked copies;
// - a strip whose upper four rows scroll left each frame: copy runs then a
//   skip run;
// - a lamp changing colour: fill runs; a noise patch: literal runs.
std::vector<WrkPicture> Animation(const AnimationSpec& spec) {
    Canvas canvas;
    // The static scenery: bands (or black), and with the features a noise panel.
    auto scenery = [&spec](int x, int y) -> uint8_t {
        if (spec.features && x >= 176 && x < 304 && y >= 96 && y < 192) {
            return static_cast<uint8_t>(128 + DemoNoise(x, y, -1) % 64);
        }
        return spec.background ? Background(x, y) : 0;
    };
    auto paintScenery = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                canvas.At(x, y) = scenery(x, y);
            }
        }
    };
    paintScenery(0, 0, WRK_WIDTH, WRK_HEIGHT);
    if (spec.features) {
        for (int y = 16; y < 24; ++y) {
            for (int x = 160; x < 176; ++x) {
                canvas.At(x, y) = static_cast<uint8_t>(200 + (x * 3 + y) % 13);
            }
        }
    }
    const int spriteW = 48;
    const int spriteH = 40;
    const int holeyW = 32;
    const int holeyH = 24;
    std::vector<WrkPicture> frames;
    for (int f = 0; f < spec.frames; ++f) {
        int sx = 20 + 3 * f;
        int sy = 40 + f;
        int hx = 184 + 3 * f;
        int hy = 104 + f;
        if (f > 0) {
            paintScenery(sx - 3, sy - 1, spriteW, spriteH);
            if (spec.features) {
                paintScenery(hx - 3, hy - 1, holeyW, holeyH);
            }
        }
        for (int y = 0; y < spriteH; ++y) {
            for (int x = 0; x < spriteW; ++x) {
                canvas.At(sx + x, sy + y) = SpriteTexel(x, y);
            }
        }
        if (spec.features) {
            // Its holes line up along its motion, so each pixel is either the
            // same sprite pixel moved or the panel seen through the same hole.
            for (int y = 0; y < holeyH; ++y) {
                for (int x = 0; x < holeyW; ++x) {
                    if ((x - 3 * y + 5 * holeyH) % 5 < 2) {
                        canvas.At(hx + x, hy + y) = static_cast<uint8_t>(192 + DemoNoise(x, y, 1) % 8);
                    }
                }
            }
            const WrkPicture previous = canvas.pixels;
            for (int y = 16; y < 20; ++y) {
                for (int x = 160; x < 176; ++x) {
                    canvas.At(x, y) = previous[static_cast<size_t>(y * WRK_WIDTH + x + 1)];
                }
            }
            for (int y = 16; y < 32; ++y) {
                for (int x = 256; x < 280; ++x) {
                    canvas.At(x, y) = static_cast<uint8_t>(200 + f % 8);
                }
            }
            for (int y = 150; y < 162; ++y) {
                for (int x = 100; x < 112; ++x) {
                    canvas.At(x, y) = DemoNoise(x, y, f);
                }
            }
        }
        frames.push_back(canvas.pixels);
    }
    return frames;
}

std::string Describe(const std::vector<uint8_t>& stream) {
    std::vector<WrkPicture> pictures;
    WrkCounts n;
    std::string error;
    if (!WrkDecodeStream(stream.data(), stream.size(), pictures, &n, error)) {
        throw std::runtime_error("a stream just written does not decode: " + error);
    }
    return std::to_string(pictures.size()) + " frames; blocks: " + std::to_string(n.unchangedBlocks) +
           " unchanged, " + std::to_string(n.offsetCopyBlocks) + " offset copy, " +
           std::to_string(n.maskedCopyBlocks) + " masked copy, " + std::to_string(n.runBlocks) +
           " run-coded; runs: " + std::to_string(n.literalRuns) + " literal, " + std::to_string(n.copyRuns) +
           " copy, " + std::to_string(n.fillRuns) + " fill, " + std::to_string(n.skipRuns) + " skip";
}

void WriteStream(DemoTree& tree, const char* name, const AnimationSpec& spec, size_t fileSize) {
    WrkEncodeOptions options;
    options.fileSize = fileSize;
    std::vector<uint8_t> stream;
    std::string error;
    if (!WrkEncodeStream(Animation(spec), options, stream, error)) {
        throw std::runtime_error(std::string(name) + ": " + error);
    }
    DemoWrite(tree, tree.cd / "ASTREAM" / name, stream, Describe(stream));
}

}  // namespace

void DemoWriteStreams(DemoTree& tree) {
    WriteStream(tree, "A.WRK", {16, true, true}, 0);
    WriteStream(tree, "S20000.WRK", {4, true, false}, 20000);
    WriteStream(tree, "SHORT.WRK", {2, false, false}, 0);
}

}  // namespace tools
